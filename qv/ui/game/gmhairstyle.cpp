// The stylist's rules (see gmhairstyle.h).
//
// Counts come from the constant tables for the profession and sex of the
// current word.  That word is the server's: its profession may be 0 or
// past the table, and a row may be missing.  Such a part has no choice:
// its highest index is -1, a choice of it stays as it is, the random draw
// leaves it (no modulo by 0) and no panel would get tiles for it.
#include "qv/ui/game/gmhairstyle.h"

#include "qv/char/chardata.h"
#include "qv/const/constchar.h"

namespace {

const unsigned HAIR_CHAPTERS = 3;

struct HairTileRow {
    uint8_t profession, sex, style, shown;
};
const HairTileRow s_hairTileRows[] = {
    {4, 0, 19, 15}, {3, 0, 0, 3},  {3, 0, 4, 3},  {3, 0, 5, 3},  {3, 0, 6, 3},  {3, 0, 7, 3},
    {3, 0, 8, 3},   {3, 0, 17, 3}, {3, 0, 18, 3}, {3, 0, 19, 3}, {3, 1, 4, 3},  {1, 0, 0, 3},
    {1, 0, 1, 3},   {1, 0, 21, 3}, {1, 1, 20, 10}, {2, 0, 17, 4}, {2, 0, 20, 4}, {2, 1, 22, 2},
    {10, 0, 1, 0},  {10, 1, 6, 3}, {8, 0, 2, 3},  {9, 0, 3, 2},
};
static_assert(sizeof(s_hairTileRows) / sizeof(s_hairTileRows[0]) == 22, "22 substitution rows");

bool HairProfessionKnown(uint32_t profession) {
    return profession >= 1 && profession < CHAR_PROFESSIONS;
}

// The choices of an appearance part over the three chapters; 0 without a
// known profession.
unsigned HairChoices(unsigned part, uint32_t profession, uint32_t sex) {
    if (!HairProfessionKnown(profession) || sex > 1)
        return 0;
    unsigned count = 0;
    for (unsigned chapter = 0; chapter < HAIR_CHAPTERS; ++chapter)
        count += ConstCharGetAppearanceCount(part, chapter, profession, sex);
    return count;
}

int HairHighest(unsigned count) {
    return count ? (int)count - 1 : -1;
}

}  // namespace

GmHairStyleParts GmHairStyleReadParts(uint32_t appearance) {
    GmHairStyleParts parts;
    parts.face = (int)CharDataAppearanceGet(CHAR_SLOT_FACE, appearance);
    parts.hairColor = (int)CharDataAppearanceGet(CHAR_SLOT_HAIR_COLOR, appearance);
    parts.hairStyle = (int)CharDataAppearanceGet(CHAR_SLOT_HAIR_STYLE, appearance);
    parts.skinColor = (int)CharDataAppearanceGet(CHAR_SLOT_SKIN_COLOR, appearance);
    parts.height = (int)((CharDataAppearanceGet(CHAR_SLOT_HEIGHT, appearance) + 8) % 16);
    return parts;
}

uint32_t GmHairStyleProfession(uint32_t appearance) {
    return CharDataAppearanceGet(CHAR_SLOT_PROFESSION, appearance);
}

uint32_t GmHairStyleSex(uint32_t appearance) {
    return CharDataAppearanceGet(CHAR_SLOT_SEX, appearance);
}

uint32_t GmHairStyleComposeAppearance(uint32_t current, unsigned hairStyle, unsigned hairColor, unsigned skinColor,
                                      unsigned face, unsigned height, bool sexToggle) {
    uint32_t word = current;
    auto put = [&word](unsigned slot, unsigned value) {
        word = (word & ~CharDataAppearancePack(slot, 0xFFFFFFFFu)) | CharDataAppearancePack(slot, value);
    };
    if (hairStyle < 64)
        put(CHAR_SLOT_HAIR_STYLE, hairStyle);
    if (hairColor < 32)
        put(CHAR_SLOT_HAIR_COLOR, hairColor);
    if (skinColor < 32)
        put(CHAR_SLOT_SKIN_COLOR, skinColor);
    if (face < 32)
        put(CHAR_SLOT_FACE, face);
    if (height <= GM_HAIR_HEIGHT_MAX)
        put(CHAR_SLOT_HEIGHT, (height - 8) & 0xF);
    if (sexToggle)
        put(CHAR_SLOT_SEX, CharDataAppearanceGet(CHAR_SLOT_SEX, current) ^ 1);
    return word;
}

GmHairStyleParts GmHairStyleGetLimits(uint32_t current, bool sexToggle) {
    const uint32_t profession = GmHairStyleProfession(current);
    const uint32_t sex = GmHairStyleSex(current) ^ (sexToggle ? 1u : 0u);
    GmHairStyleParts limits;
    const bool known = HairProfessionKnown(profession);
    limits.hairColor = HairHighest(known ? ConstCharGetHairColorTotal(profession) : 0);
    limits.hairStyle = HairHighest(known ? ConstCharGetHairStyleTotal(profession, sex) : 0);
    limits.skinColor = HairHighest(known ? ConstCharGetSkinColorTotal(profession) : 0);
    limits.face = HairHighest(HairChoices(CHAR_SLOT_FACE, profession, sex));
    limits.height = GM_HAIR_HEIGHT_MAX;
    return limits;
}

int GmHairStyleLimit(int v, int highest, int old) {
    if (highest < 0)
        return old;
    if (v == highest + 1)
        return 0;
    if (v > highest)
        return highest;
    return v < 0 ? 0 : v;
}

uint32_t GmHairStyleAdjustForColorTile(uint32_t appearance) {
    const uint32_t profession = GmHairStyleProfession(appearance);
    const uint32_t sex = GmHairStyleSex(appearance);
    const uint32_t style = CharDataAppearanceGet(CHAR_SLOT_HAIR_STYLE, appearance);
    for (const HairTileRow& row : s_hairTileRows) {
        if (row.profession == profession && row.sex == sex && row.style == style)
            return (appearance & ~CharDataAppearancePack(CHAR_SLOT_HAIR_STYLE, 0xFFFFFFFFu)) |
                   CharDataAppearancePack(CHAR_SLOT_HAIR_STYLE, row.shown);
    }
    return appearance;
}

unsigned GmHairStyleCostKind(bool sexChange, unsigned remaining101) {
    return sexChange || !remaining101 ? GM_HAIR_KIND_SEX : GM_HAIR_KIND_STYLE;
}

unsigned GmHairStyleCostText(bool changed, bool sexChange, unsigned remaining101, unsigned remaining102) {
    if (!changed)
        return GM_HAIR_TEXT_NONE;
    return sexChange || (!remaining101 && remaining102) ? GM_HAIR_TEXT_COST_SEX : GM_HAIR_TEXT_COST;
}

unsigned GmHairStyleApplyText(bool sexChange, unsigned remaining101, unsigned remaining102, bool playerFlag) {
    const unsigned kind = GmHairStyleCostKind(sexChange, remaining101);
    const unsigned remaining = kind == GM_HAIR_KIND_STYLE ? remaining101 : remaining102;
    if (remaining || playerFlag)
        return kind == GM_HAIR_KIND_STYLE ? GM_HAIR_TEXT_CONFIRM : GM_HAIR_TEXT_CONFIRM_SEX;
    return GM_HAIR_TEXT_NO_USES;
}

GmHairStyleParts GmHairStyleRandom(uint32_t current, bool sexToggle, const GmHairStyleParts& chosen,
                                   unsigned (*draw)()) {
    const uint32_t profession = GmHairStyleProfession(current);
    const uint32_t sex = GmHairStyleSex(current) ^ (sexToggle ? 1u : 0u);
    GmHairStyleParts parts = chosen;
    struct {
        unsigned slot;
        int* part;
    } order[] = {{CHAR_SLOT_FACE, &parts.face},
                 {CHAR_SLOT_HAIR_COLOR, &parts.hairColor},
                 {CHAR_SLOT_HAIR_STYLE, &parts.hairStyle},
                 {CHAR_SLOT_SKIN_COLOR, &parts.skinColor}};
    for (const auto& o : order) {
        const unsigned count = HairChoices(o.slot, profession, sex);
        if (count)
            *o.part = (int)(draw() % count);
    }
    return parts;
}
