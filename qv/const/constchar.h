// Character tables: professions, the numbering of appearance choices, the
// small character text tables, titles, heroes, hair and skin colours and
// the two weekly rotations.
#pragma once
#include <stdint.h>

enum : unsigned {
    CHAR_PROFESSIONS = 11,          // 0 = none, 1..10
    CHAR_APPEARANCES = 8,           // appearance properties
    CHAR_APPEARANCE_FACE = 0,
    CHAR_APPEARANCE_HAIR_COLOR = 1,
    CHAR_APPEARANCE_HAIR_STYLE = 2,
    CHAR_APPEARANCE_SKIN_COLOR = 7,
    CHAR_APPEARANCE_CHAPTERS = 3,   // chapter indexes (races) of appearance
    CHAR_APPEARANCE_SEXES = 2,
    CHAR_APPEARANCE_VALUES = 32,    // stored values of 32 or more count as 0
    CHAR_MISSION_MEDAL_NONE = 0,
    CHAR_RACES = 4,
    CHAR_HAIR_COLORS = 243,
    CHAR_SKIN_COLORS = 161,
    TITLES = 48,
    HEROES = 38,
};

// A 5-byte colour entry (the stored form of a colour transform).
struct ConstColorEntry {
    uint8_t b[5];
};

struct ConstColorSlice {
    uint32_t first, count;
};

struct ConstTitle {
    uint32_t id;                 // equals the index
    uint32_t nameTextId;
};

struct ConstHero {
    uint32_t id;                 // equals the index; 0 = none
    uint32_t value;
    uint32_t fileId;
    uint32_t textIds[3];
};

// The hero id of mercenary slot 0-7 (28-35); asserts "id < 8" for any
// other slot and answers the id it would have (38) all the same.
enum : unsigned { CONST_CHAR_MERCENARY_SLOTS = 8, CONST_CHAR_MERCENARY_FIRST_HERO = 28 };
unsigned ConstCharGetMercenaryHeroId(unsigned slot);

unsigned ConstCharGetProfessionName(unsigned profession);
unsigned ConstCharGetProfessionText(unsigned profession);
unsigned ConstCharGetProfessionAbbrev(unsigned profession);
// 0: available in every chapter.
unsigned ConstCharGetProfessionChapter(unsigned profession);

unsigned ConstCharGetHairColorTotal(unsigned profession);
unsigned ConstCharGetSkinColorTotal(unsigned profession);
unsigned ConstCharGetHairStyleTotal(unsigned profession, unsigned sex);
unsigned ConstCharGetAppearanceCount(unsigned appearance, unsigned chapter, unsigned profession, unsigned sex);
// Choice of a chapter index -> the value stored in the appearance word.
unsigned ConstCharMapHairColor(unsigned choice, unsigned chapter, unsigned profession);
unsigned ConstCharMapSkinColor(unsigned choice, unsigned chapter, unsigned profession);
unsigned ConstCharMapHairStyle(unsigned choice, unsigned chapter, unsigned profession, unsigned sex);
// Stored value -> choice and chapter index (the first chapter offering it).
void ConstCharUnmapHairColor(unsigned value, unsigned profession, unsigned* choice, unsigned* chapter);
void ConstCharUnmapSkinColor(unsigned value, unsigned profession, unsigned* choice, unsigned* chapter);
void ConstCharUnmapHairStyle(unsigned value, unsigned profession, unsigned sex, unsigned* choice,
                             unsigned* chapter);

unsigned ConstCharGetConditionTextId(unsigned condition);
unsigned ConstCharGetDamageTextId(unsigned damage);
unsigned ConstCharGetDamageTextId2(unsigned damage);
unsigned ConstCharGetFactionName(unsigned faction);
unsigned ConstCharGetKindTextId(unsigned kind);
unsigned ConstCharGetKindSlayingTextId(unsigned kind);
unsigned ConstCharGetMissionMedal(unsigned missionMedal);
unsigned ConstCharGetSlotTextId(unsigned id);

const ConstTitle* ConstTitleGet(unsigned title);
const ConstHero* ConstHeroGet(unsigned hero);

// The first entry of the slice of (race, profession) in the list of the sex,
// and its count.
const ConstColorEntry* ConstColorHairGet(unsigned race, unsigned sex, unsigned profession, unsigned* count);
const ConstColorEntry* ConstColorSkinGet(unsigned race, unsigned sex, unsigned profession, unsigned* count);
// Flags of a list entry (bit 0: chosen by random appearances).
const uint32_t* ConstColorHairGetFlags(unsigned index);
const uint32_t* ConstColorSkinGetFlags(unsigned index);

// The values of the current week.
unsigned ConstCharDateWindowA();
unsigned ConstCharDateWindowB();
