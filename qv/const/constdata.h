// The generated constant tables (the *data.cpp sources written by
// tools/gen_consttables.py) as the accessors of qv/const/ see them.
#pragma once
#include <stdint.h>
#include <wchar.h>

#include "qv/const/constaccount.h"
#include "qv/const/constattrib.h"
#include "qv/const/constchar.h"
#include "qv/const/constcolor.h"
#include "qv/const/constcomposite.h"
#include "qv/const/constcostume.h"
#include "qv/const/consteula.h"
#include "qv/const/constfont.h"
#include "qv/const/constfx.h"
#include "qv/const/constguild.h"
#include "qv/const/constitem.h"
#include "qv/const/constitemcolor.h"
#include "qv/const/constitempvp.h"
#include "qv/const/constkey.h"
#include "qv/const/constmanifest.h"
#include "qv/const/constmission.h"
#include "qv/const/constskill.h"
#include "qv/const/conststore.h"
#include "qv/const/consttxtstyle.h"

// Declares the generated tables for the accessors, which read them directly by index. The arrays
// carry their bounds, often an enum constant from the header of their group, so sizeof and range
// loops work from the declarations. The tables are constant and check nothing themselves: an
// accessor must bound an index before it reads. The macro counts elements and needs a true array;
// on a pointer it would compile and give a wrong number.
#define CONST_ARRSIZE(a) (sizeof(a) / sizeof((a)[0]))

// Skills and missions.
extern const uint32_t g_constEnergy[19];
extern const ConstSkill g_constSkill[SKILLS];
extern const ConstMission g_constMission[MISSIONS];
extern const ConstWorldMissions g_constWorldMissions[WORLD_MISSION_LISTS];
extern const ConstMissionChapter g_constMissionChapter[CHAPTERS];
extern const ConstWorld g_constWorld[WORLDS];
// The three map tables share one bound, so an index valid in one is valid in the others. That
// bound is WORLD_MAP_WORLDS, not WORLDS: an index checked for g_constWorld still has to be checked
// for these.
extern const ConstWorldMapFiles g_constWorldMapChunks[WORLD_MAP_WORLDS];
extern const ConstWorldMapFiles g_constWorldMapParchment[WORLD_MAP_WORLDS];
extern const ConstWorldMapFiles g_constWorldMapSatellite[WORLD_MAP_WORLDS];
extern const uint32_t g_constChapterText1[CHAPTERS];
extern const uint32_t g_constChapterText2[CHAPTERS];
extern const uint32_t g_constChapterText3[CHAPTERS];
extern const uint32_t g_constSealedDeckMaps[15];
extern const uint32_t g_constGroup721Maps[5];

// Each of the four lists is a count followed by its own pointer; the pointer alone does not tell
// the length. SKILLS can mark an empty place in fixed because it is one past the last index of
// g_constSkill, so test for it before using the value as an index.
struct ConstSealedDeckProfession {
    uint32_t fixed[2];           // SKILLS = none
    uint32_t mainCount;
    const uint32_t* main;
    uint32_t forcedACount;
    const uint32_t* forcedA;
    uint32_t forcedBCount;
    const uint32_t* forcedB;
    uint32_t eliteCount;
    const uint32_t* elite;
    uint32_t mainPick20;         // the main and elite counts of a 20-skill pool
    uint32_t elitePick20;
};
// Bounded by a literal 10, not by CHAR_PROFESSIONS: take the limit from the array itself.
extern const ConstSealedDeckProfession g_constSealedDeck[10];
extern const uint32_t g_constSealedDeckOrder[10];
extern const uint32_t g_constSealedDeckCommon[2];

// Characters.
extern const uint32_t g_constCharProfessionName[CHAR_PROFESSIONS];
extern const uint32_t g_constCharProfessionText[CHAR_PROFESSIONS];
extern const uint32_t g_constCharProfessionAbbrev[CHAR_PROFESSIONS];
extern const uint32_t g_constCharProfessionChapter[CHAR_PROFESSIONS];
extern const uint32_t g_constCharHairColorTotal[CHAR_PROFESSIONS];
extern const uint32_t g_constCharSkinColorTotal[CHAR_PROFESSIONS];
extern const uint32_t g_constCharCondition[9];
extern const uint32_t g_constCharDamage[14];
extern const uint32_t g_constCharDamage2[14];
extern const uint32_t g_constCharFaction[4];
extern const uint32_t g_constCharKind[12];
extern const uint32_t g_constCharKindSlaying[12];
extern const uint32_t g_constCharMissionMedal[4];
extern const uint32_t g_constCharSlotText[8];
extern const ConstAttrib g_constAttrib[CHAR_ATTRIBS];
extern const ConstTitle g_constTitle[TITLES];
extern const ConstHero g_constHero[HEROES];
extern const ConstColorEntry g_constColorHair0[CHAR_HAIR_COLORS];
extern const ConstColorEntry g_constColorHair1[CHAR_HAIR_COLORS];
extern const uint32_t g_constColorHairFlags[CHAR_HAIR_COLORS];
// Race comes first, then profession. Swapped subscripts still compile, but read another cell or
// run past the table.
extern const ConstColorSlice g_constColorHairInfo[CHAR_RACES][CHAR_PROFESSIONS];
extern const ConstColorEntry g_constColorSkin0[CHAR_SKIN_COLORS];
extern const ConstColorEntry g_constColorSkin1[CHAR_SKIN_COLORS];
extern const uint32_t g_constColorSkinFlags[CHAR_SKIN_COLORS];
extern const ConstColorSlice g_constColorSkinInfo[CHAR_RACES][CHAR_PROFESSIONS];
extern const uint8_t g_constCharAppearanceCount[CHAR_APPEARANCES][CHAR_APPEARANCE_CHAPTERS][2][10];
extern const uint8_t g_constCharHairColorMap[10][3][32];
extern const uint8_t g_constCharSkinColorMap[10][3][32];
extern const uint8_t g_constCharHairStyleMap[10][2][3][32];
extern const uint8_t g_constCharHairStyleTotal[10][2];
extern const ConstCostumeBody g_constCostumeBody[COSTUME_BODY_COUNT];
extern const ConstCostumeHat g_constCostumeHat[COSTUME_HAT_COUNT];
extern const uint32_t g_constCharWeekA[6];
extern const uint32_t g_constCharWeekB[9];
extern const uint32_t g_constCharWeekOrigin;

// Colours.
struct ConstDyeField {
    // The field takes width bits of the packed code, starting at lowBit. The width must be 1 to
    // 31, because the step is divided by (1 << width) - 1 in 32-bit arithmetic.
    uint32_t lowBit, width;
    // The values for raw 0 and for the largest raw number, with the others evenly spaced between.
    // A 3-bit field from 0 to 14 has a step of 2, so raw 5 means 10.
    float min, max;
};
struct ConstGuildColor {
    float contrast, hue, saturation, luminance;
    float low, high;
};
struct ConstTeamColor {
    uint32_t argb;
    uint32_t light;
    uint32_t textId;
    // Stored as a finished transform, so it needs no unpacking, unlike the byte entries.
    ConstColorTransform info;
};
extern const uint32_t g_constItemColorName[ITEM_COLORS];
// Material is the first subscript and colour the second, the reverse of the parameters of
// ConstItemGetColorMaterial.
extern const ConstColorEntry g_constItemColor[ITEM_MATERIALS][ITEM_COLORS];
// Used by position: DecodeCode gives field 0 to the first member of ConstColorTransform and so on,
// so the order here must follow that struct.
extern const ConstDyeField g_constDyeField[5];
extern const uint32_t g_constItemSlotColor[ITEM_COLOR_SLOT_COLORS];
extern const ConstGuildColor g_constGuildColor[COLOR_COUNT_GUILD];
extern const ConstTeamColor g_constTeamColor[COLOR_ID_LAST];
extern const uint32_t g_constCompositeComponent[COMPOSITE_COMPONENT_TYPES];
extern const ConstCompositeDims g_constCompositeDims[MODEL_NUM_TEX_BLITIDS];
extern const uint32_t g_constCompositeFormat[MODEL_NUM_TEX_BLITIDS];
// Declared without a bound, so CONST_ARRSIZE and range loops do not compile on it; code that walks
// it must get its limits elsewhere.
extern const ConstCompositeBlit g_constCompositeBlit[];
extern const uint16_t g_constCompositeFirst[11][2][MODEL_NUM_TEX_BLITIDS][COMPOSITE_COMPONENTS + 1];

// Text side.
struct ConstKeyInfo {
    // Both texts go through the same number expansion in constkey.cpp, so either may take the
    // number of its key range.
    uint32_t displayTextId;
    uint32_t nameTextId;
};
struct ConstKeyRange {
    // first and last are both inclusive. The number shown is key - base: with first 200 and base
    // 199, key 203 shows 4. A base above first would make the unsigned difference wrap. A second
    // other than 0 is passed as another number for actions; the key code lookup does not use it.
    uint32_t first, last, base, second;
};
extern const wchar_t* const g_constTextFile[18][99];
// The size rounds up to whole 32-bit words: 100298 bits need 3135 words, which hold 100320. Bit
// 100298 itself falls among the 22 spare bits of the last word.
extern const uint32_t g_constSecureStrings[(100298 + 31) / 32];
extern const ConstFontRange g_constFontRange[CONST_FONT_RANGES];
extern const ConstFontRecord g_constFont[CONST_FONTS];
extern const ConstTextStyleRecord g_constTextStyle[CONST_TEXT_STYLES];
// Holds actions only, so the subscript is key - CONST_KEY_FIRST. CONST_KEY_TERM is one past the
// last action.
extern const ConstKeyInfo g_constKeyInfo[CONST_KEY_TERM - CONST_KEY_FIRST];
extern const uint32_t g_constKeyCodeDisplay[CONST_KEY_CODES];
extern const uint32_t g_constKeyNoKeyText;   // the codes without a key
extern const uint32_t g_constKeyDefaultBindings[CONST_KEY_CODES];
extern const ConstKeyRange g_constKeyRange[12];
extern const ConstKeyRange g_constKeyCodeRange[3];
extern const uint32_t g_constMonthShort[13];
extern const uint32_t g_constMonthLong[13];
extern const uint32_t g_constWeekday[7];
extern const uint32_t g_constTimeUnit[7];
// Two letters and a closing zero per row, so a row can be returned as a C string. The literal
// count must stay equal to CONST_COUNTRIES, which is what the accessor checks; the same holds for
// the states and CONST_STATES.
extern const char g_constCountryCode[196][3];
extern const char g_constStateCode[61][3];
// The name of country i has the text id first + i, so the texts must stay contiguous and in the
// order of g_constCountryCode.
extern const uint32_t g_constCountryTextFirst;
extern const uint32_t g_constStateTextFirst;
extern const char* const g_constTextEmb[72][11];

// Items, store and others.
extern const ConstItemPvp g_constItemPvp[ITEM_PVP_ITEM_COUNT];
extern const ConstItemPvpUnlock g_constItemPvpUnlock[ITEM_PVP_UNLOCK_COUNT];
extern const uint32_t g_constItemAttributeText[ITEM_ATTRIBUTES];
extern const ConstItemBook g_constItemBook[ITEM_BOOKS];
extern const uint32_t g_constItemDescriptionText[ITEM_DESCRIPTIONS];
extern const ConstItemElement g_constItemElement[ITEM_ELEMENTS];
extern const ConstItemFormula g_constItemFormula[ITEM_FORMULAS];
// A flat [chapter][type][profession] table of 6 * 6 * 11 = 396 places. Chapters count from 1, so
// ConstItemGetStarter does not read the first 66 places, those of chapter 0.
extern const uint32_t g_constItemStarter[(MISSION_CHAPTER_COUNT + 1) * ITEM_STARTER_TYPES * 11];
extern const uint32_t g_constItemStarter2[(MISSION_CHAPTER_COUNT + 1) * ITEM_STARTER_TYPES * 11];
extern const ConstStoreItem g_constStore[CONST_STORE_ITEMS];
extern const ConstAccountPromotion g_constAccountPromotion[ACCOUNT_PROMOTIONS];
extern const uint32_t g_constAccountFeature[ACCOUNT_FEATURES];
extern const uint32_t g_constObserveName[10];
extern const uint32_t g_constObserveText[25];
extern const uint32_t g_constObserveTextHigh[3];
extern const uint32_t g_constTicketName[32];
extern const uint32_t g_constGuildService[GUILD_SERVICES];
extern const uint32_t g_constGuildEmblem[GUILD_EMBLEMS];
extern const ConstGuildPattern g_constGuildPattern[GUILD_PATTERNS];
extern const uint32_t g_constGuildPatternVariant[GUILD_PATTERN_VARIANTS];
extern const ConstGlow g_constGlow[CONST_GLOWS];
extern const ConstNpcBang g_constNpcBang[CONST_NPC_BANGS];
extern const ConstEffect g_constEffect[EFFECTS];
extern const ConstAura g_constAura[CONST_AURAS];
extern const ConstStreak g_constStreak[CONST_STREAKS];
extern const ConstFeat g_constFeat[CONST_FEATS];
extern const ConstSoundEffect g_constSoundEffect[CONST_SOUND_EFFECTS];
extern const ConstManifestList g_constManifest[3];
extern const ConstManifestRecord g_constManifestLookup[209];
// ConstEulaGet takes its bound from this declaration and expects record i to carry territory i.
extern const ConstEula g_constEula[CONST_EULA_TERRITORIES];
extern const uint32_t g_constManifestDefault;
