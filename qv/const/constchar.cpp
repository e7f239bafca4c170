// Character tables: professions, appearance numbering, character texts,
// titles, heroes, hair and skin colours and the weekly rotations.  The
// tables are generated (constchardata.cpp).
#include "qv/const/constchar.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/rtltime.h"
#include "qv/const/constdata.h"

namespace {

const unsigned MINUTES_PER_WEEK = 7 * 24 * 60;

// Reports a bad id but does not correct it. The caller chooses the fallback, which is entry 0 in
// ProfessionValue and an answer of 0 or an empty slice elsewhere.
bool CharCheckProfession(unsigned profession) {
    if (!(profession < CHAR_PROFESSIONS)) {
        AssertFail("profession < CHAR_PROFESSIONS", __FILE__, __LINE__);
        return false;
    }
    return true;
}

// Professions 1..10 (the appearance tables have no row for none).
bool CheckRealProfession(unsigned profession) {
    // Callers that index rows with profession - 1 depend on this test, because 0 - 1 would wrap to
    // a huge unsigned index.
    if (!profession) {
        AssertFail("profession", __FILE__, __LINE__);
        return false;
    }
    return CharCheckProfession(profession);
}

bool CheckChapter(unsigned chapter) {
    if (!(chapter < CHAR_APPEARANCE_CHAPTERS)) {
        AssertFail("chapter < 3", __FILE__, __LINE__);
        return false;
    }
    return true;
}

bool CheckSex(unsigned sex) {
    if (!(sex <= 1)) {
        AssertFail("sex <= 1", __FILE__, __LINE__);
        return false;
    }
    return true;
}

// Profession 0 is valid here and reads entry 0 without an assertion; an id of 11 or more asserts
// and then gets the same entry.
unsigned ProfessionValue(const uint32_t* table, unsigned profession) {
    return CharCheckProfession(profession) ? table[profession] : table[0];
}

// Shared lookup of the small text tables. The bound string is only the text handed to AssertFail;
// the test itself uses count, so the two have to be kept in step by the caller.
unsigned TextOf(const uint32_t* table, unsigned count, unsigned index, const char* bound) {
    if (!(index < count)) {
        AssertFail(bound, __FILE__, __LINE__);
        index = 0;
    }
    return table[index];
}

// The stored value of a choice of a chapter index (the map row of the
// profession), with the choice counted against that chapter's choices.
unsigned MapValue(const uint8_t (*map)[32], unsigned count, unsigned choice, unsigned chapter) {
    // The limit is the chapter's own count rather than the 32 columns of the row, so columns past
    // that count are never answered as choices.
    if (!(choice < count)) {
        AssertFail("choice < count", __FILE__, __LINE__);
        return 0;
    }
    return map[chapter][choice];
}

// Reverse search of MapValue. The counts pointer addresses the cell of chapter 0 for one
// profession and sex, and countStride is the distance to the same cell of the next chapter: with a
// stride of 20, chapter 2 is read at counts[40].
void UnmapValue(const uint8_t (*map)[32], const uint8_t* counts, unsigned countStride, unsigned value,
                unsigned* choice, unsigned* chapter) {
    // A value such as 40 is searched as 0 and so yields the first choice that stores 0.
    if (value >= CHAR_APPEARANCE_VALUES)
        value = 0;
    // Chapters are tried in ascending order, so a value offered by several chapters comes back
    // with the lowest one. Mapping a choice of chapter 2 and unmapping the result can therefore
    // answer a different chapter.
    for (unsigned c = 0; c < CHAR_APPEARANCE_CHAPTERS; ++c) {
        const unsigned n = counts[c * countStride];
        for (unsigned k = 0; k < n; ++k) {
            // When nothing matches, the outputs become choice 0 of chapter 0, which a caller
            // cannot tell from a real match at that place.
            if (map[c][k] == value) {
                *choice = k;
                *chapter = c;
                return;
            }
        }
    }
    *choice = 0;
    *chapter = 0;
}

// The appearance count of a property, chapter index, profession and sex
// without checks (the callers checked them).
unsigned Count(unsigned appearance, unsigned chapter, unsigned profession, unsigned sex) {
    // The table has sex before profession and no column for profession 0, so profession 1 is
    // column 0 and profession 10 is column 9.
    return g_constCharAppearanceCount[appearance][chapter][sex][profession - 1];
}

// Shared by hair and skin. Sex picks the list, while race and profession pick the slice. The count
// is cleared first, so each refused argument leaves an empty slice with a pointer to the start of
// list 0; callers must go by the count, not by a null test.
const ConstColorEntry* ColorSlice(const ConstColorEntry* const lists[2], const ConstColorSlice (*info)[11],
                                  unsigned race, unsigned sex, unsigned profession, unsigned* count) {
    *count = 0;
    if (!(race < CHAR_RACES)) {
        AssertFail("race < arrsize(s_colorInfo)", __FILE__, __LINE__);
        return lists[0];
    }
    if (!CheckSex(sex) || !CharCheckProfession(profession))
        return lists[0];
    // The slice does not depend on sex: the same first and count apply to both lists, which must
    // therefore be laid out alike. A slice with first 12 and count 5 covers entries 12 to 16.
    const ConstColorSlice& slice = info[race][profession];
    *count = slice.count;
    return lists[sex] + slice.first;
}

// The index counts from the start of the whole flag table, not from the start of a slice returned
// by ColorSlice.
const uint32_t* FlagsOf(const uint32_t* flags, unsigned count, unsigned index) {
    if (!(index < count)) {
        AssertFail("index < arrsize(s_flags)", __FILE__, __LINE__);
        index = 0;
    }
    return &flags[index];
}

// Whole weeks since the origin. The division drops the remainder, so 10079 minutes give week 0,
// 10080 give week 1 and 25000 give week 2. The result is unsigned, which lets the callers use it
// with a modulo as a table index.
unsigned WeekNumber() {
    return (unsigned)(TimeGetMinutes() - g_constCharWeekOrigin) / MINUTES_PER_WEEK;
}

}  // namespace

unsigned ConstCharGetProfessionName(unsigned profession) {
    return ProfessionValue(g_constCharProfessionName, profession);
}
unsigned ConstCharGetProfessionText(unsigned profession) {
    return ProfessionValue(g_constCharProfessionText, profession);
}
unsigned ConstCharGetProfessionAbbrev(unsigned profession) {
    return ProfessionValue(g_constCharProfessionAbbrev, profession);
}
unsigned ConstCharGetProfessionChapter(unsigned profession) {
    return ProfessionValue(g_constCharProfessionChapter, profession);
}

unsigned ConstCharGetHairColorTotal(unsigned profession) {
    // The two colour totals are indexed by the profession itself, unlike the hair style totals,
    // whose rows start at profession 1.
    return CheckRealProfession(profession) ? g_constCharHairColorTotal[profession] : 0;
}

unsigned ConstCharGetSkinColorTotal(unsigned profession) {
    return CheckRealProfession(profession) ? g_constCharSkinColorTotal[profession] : 0;
}

unsigned ConstCharGetHairStyleTotal(unsigned profession, unsigned sex) {
    if (!CheckRealProfession(profession) || !CheckSex(sex))
        return 0;
    // Row 0 belongs to profession 1, so the check against profession 0 has to come before this
    // line.
    return g_constCharHairStyleTotal[profession - 1][sex];
}

unsigned ConstCharGetAppearanceCount(unsigned appearance, unsigned chapter, unsigned profession, unsigned sex) {
    if (!(appearance < CHAR_APPEARANCES)) {
        AssertFail("appearance < CHAR_APPEARANCES", __FILE__, __LINE__);
        return 0;
    }
    // The tests stop at the first failure, so one bad call raises one assertion. Count relies on
    // all of them having passed.
    if (!CheckChapter(chapter) || !CheckRealProfession(profession) || !CheckSex(sex))
        return 0;
    return Count(appearance, chapter, profession, sex);
}

unsigned ConstCharMapHairColor(unsigned choice, unsigned chapter, unsigned profession) {
    if (!CheckChapter(chapter) || !CheckRealProfession(profession))
        return 0;
    // The colour map has no index for sex, so the count of sex 0 is used for both sexes.
    // ConstCharMapHairStyle passes the real sex because its map has a row for each.
    return MapValue(g_constCharHairColorMap[profession - 1], Count(CHAR_APPEARANCE_HAIR_COLOR, chapter, profession, 0),
                    choice, chapter);
}

unsigned ConstCharMapSkinColor(unsigned choice, unsigned chapter, unsigned profession) {
    if (!CheckChapter(chapter) || !CheckRealProfession(profession))
        return 0;
    return MapValue(g_constCharSkinColorMap[profession - 1], Count(CHAR_APPEARANCE_SKIN_COLOR, chapter, profession, 0),
                    choice, chapter);
}

unsigned ConstCharMapHairStyle(unsigned choice, unsigned chapter, unsigned profession, unsigned sex) {
    if (!CheckChapter(chapter) || !CheckRealProfession(profession) || !CheckSex(sex))
        return 0;
    // Sex selects both the map and the count here; the two must use the same value or the choice
    // would be checked against the wrong limit.
    return MapValue(g_constCharHairStyleMap[profession - 1][sex],
                    Count(CHAR_APPEARANCE_HAIR_STYLE, chapter, profession, sex), choice, chapter);
}

void ConstCharUnmapHairColor(unsigned value, unsigned profession, unsigned* choice, unsigned* chapter) {
    *choice = *chapter = 0;
    // Both outputs are already 0 at this point, so a refused profession still leaves them defined.
    if (!CheckRealProfession(profession))
        return;
    // The address is that of the count for chapter 0 and sex 0, the sex ConstCharMapHairColor also
    // counts by. The stride 2 * 10 is one chapter of the count table, two sexes by ten
    // professions, and has to change with those dimensions.
    UnmapValue(g_constCharHairColorMap[profession - 1],
               &g_constCharAppearanceCount[CHAR_APPEARANCE_HAIR_COLOR][0][0][profession - 1], 2 * 10, value, choice,
               chapter);
}

void ConstCharUnmapSkinColor(unsigned value, unsigned profession, unsigned* choice, unsigned* chapter) {
    *choice = *chapter = 0;
    if (!CheckRealProfession(profession))
        return;
    UnmapValue(g_constCharSkinColorMap[profession - 1],
               &g_constCharAppearanceCount[CHAR_APPEARANCE_SKIN_COLOR][0][0][profession - 1], 2 * 10, value, choice,
               chapter);
}

void ConstCharUnmapHairStyle(unsigned value, unsigned profession, unsigned sex, unsigned* choice,
                             unsigned* chapter) {
    *choice = *chapter = 0;
    if (!CheckRealProfession(profession) || !CheckSex(sex))
        return;
    // Starting at the cell of the given sex is enough to stay with that sex, since the stride
    // skips a whole chapter at a time.
    UnmapValue(g_constCharHairStyleMap[profession - 1][sex],
               &g_constCharAppearanceCount[CHAR_APPEARANCE_HAIR_STYLE][0][sex][profession - 1], 2 * 10, value, choice,
               chapter);
}

unsigned ConstCharGetConditionTextId(unsigned condition) {
    return TextOf(g_constCharCondition, CONST_ARRSIZE(g_constCharCondition), condition,
                  "condition < arrsize(s_charCondition)");
}
unsigned ConstCharGetDamageTextId(unsigned damage) {
    return TextOf(g_constCharDamage, CONST_ARRSIZE(g_constCharDamage), damage, "damage < arrsize(s_charDamage)");
}
unsigned ConstCharGetDamageTextId2(unsigned damage) {
    return TextOf(g_constCharDamage2, CONST_ARRSIZE(g_constCharDamage2), damage, "damage < arrsize(s_charDamage)");
}
unsigned ConstCharGetFactionName(unsigned faction) {
    return TextOf(g_constCharFaction, CONST_ARRSIZE(g_constCharFaction), faction,
                  "faction < arrsize(s_charFaction)");
}
unsigned ConstCharGetKindTextId(unsigned kind) {
    return TextOf(g_constCharKind, CONST_ARRSIZE(g_constCharKind), kind, "kind < arrsize(s_charKind)");
}
unsigned ConstCharGetKindSlayingTextId(unsigned kind) {
    return TextOf(g_constCharKindSlaying, CONST_ARRSIZE(g_constCharKindSlaying), kind,
                  "kind < arrsize(s_charKindSlaying)");
}

unsigned ConstCharGetMissionMedal(unsigned missionMedal) {
    // Medal 0 lies within the table and would pass the range test in TextOf, so it is refused
    // separately. The caller still gets entry 0 after the assertion.
    if (missionMedal == CHAR_MISSION_MEDAL_NONE) {
        AssertFail("missionMedal != CHAR_MISSION_MEDAL_NONE", __FILE__, __LINE__);
        return g_constCharMissionMedal[0];
    }
    return TextOf(g_constCharMissionMedal, CONST_ARRSIZE(g_constCharMissionMedal), missionMedal,
                  "missionMedal < arrsize(s_charMissionMedal)");
}

unsigned ConstCharGetSlotTextId(unsigned id) {
    return TextOf(g_constCharSlotText, CONST_ARRSIZE(g_constCharSlotText), id, "id < 8");
}

const ConstTitle* ConstTitleGet(unsigned title) {
    // A bad id ends at record 0, so the pointer is never null; ConstHeroGet does the same, where
    // record 0 stands for no hero.
    if (!(title < TITLES)) {
        AssertFail("index < arrsize(s_titleClientData)", __FILE__, __LINE__);
        title = 0;
    }
    return &g_constTitle[title];
}

const ConstHero* ConstHeroGet(unsigned hero) {
    if (!(hero < HEROES)) {
        AssertFail("index < arrsize(s_heroClientData)", __FILE__, __LINE__);
        hero = 0;
    }
    return &g_constHero[hero];
}

const ConstColorEntry* ConstColorHairGet(unsigned race, unsigned sex, unsigned profession, unsigned* count) {
    // The position in this array is the sex, which ColorSlice checks before using it as an index.
    static const ConstColorEntry* const lists[2] = {g_constColorHair0, g_constColorHair1};
    return ColorSlice(lists, g_constColorHairInfo, race, sex, profession, count);
}

const ConstColorEntry* ConstColorSkinGet(unsigned race, unsigned sex, unsigned profession, unsigned* count) {
    static const ConstColorEntry* const lists[2] = {g_constColorSkin0, g_constColorSkin1};
    return ColorSlice(lists, g_constColorSkinInfo, race, sex, profession, count);
}

const uint32_t* ConstColorHairGetFlags(unsigned index) {
    return FlagsOf(g_constColorHairFlags, CHAR_HAIR_COLORS, index);
}

const uint32_t* ConstColorSkinGetFlags(unsigned index) {
    return FlagsOf(g_constColorSkinFlags, CHAR_SKIN_COLORS, index);
}

unsigned ConstCharDateWindowA() {
    // The modulo makes the rotation repeat after its last entry: with a table of 5 entries, week
    // 12 reads entry 2.
    return g_constCharWeekA[WeekNumber() % CONST_ARRSIZE(g_constCharWeekA)];
}

unsigned ConstCharDateWindowB() {
    // Both rotations advance at the same moment, but each wraps at its own table length.
    return g_constCharWeekB[WeekNumber() % CONST_ARRSIZE(g_constCharWeekB)];
}

unsigned ConstCharGetMercenaryHeroId(unsigned slot) {
    if (!(slot < CONST_CHAR_MERCENARY_SLOTS)) {
        AssertFail("id < 8", __FILE__, __LINE__);
        // The answer 38 equals HEROES and so lies just past the hero table; handing it to
        // ConstHeroGet asserts again and gives hero 0. Slot 3 gives 31.
        return CONST_CHAR_MERCENARY_FIRST_HERO + 10;
    }
    return CONST_CHAR_MERCENARY_FIRST_HERO + slot;
}
