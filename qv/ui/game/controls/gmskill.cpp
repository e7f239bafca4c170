// Skill texts and slot use.  The prefix tables are the string files' ids
// of the type texts, one row per skill type, and of the attack texts, one
// row per (weapon mask, combo state) pair.
#include "qv/ui/game/controls/gmskill.h"

#include <stdint.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "engine/text/text.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avselect.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliattrib.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliobserver.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/char/cli/charcliskill.h"
#include "qv/const/constattrib.h"
#include "qv/const/constchar.h"
#include "qv/const/constmission.h"
#include "qv/const/constsealeddeck.h"
#include "qv/const/constskill.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmchat.h"

namespace {

// Turns constant skill records into encoded texts, ranks and slot actions for the interface. A
// description is put together from three values scaled by rank, a body text, a type prefix chosen
// through the two tables below, and an attribute or title requirement. The rank query instead
// reads the character client's attributes or titles. Entry points look a record up through one
// bounds-checked function and fall back to an empty text, no prefix, zero or a refusal when it
// gives null. The last functions decide whether the current mission admits a skill and send a
// slot's skill with a chosen target. Nothing is cached here, so results follow the client state
// and preferences at each call.
enum : unsigned {
    GMSK_SKILLFLAG_TOUCH = 0x2,
    GMSK_SKILLFLAG_ELITE = 0x4,
    GMSK_SKILLFLAG_HALF_RANGE = 0x8,
    // These bits may take part in choosing a type text. Two masks are needed because they are
    // cleared on different conditions: all three when the caller ignores qualifiers, the two
    // ranges whenever the concise preference is off.
    GMSK_SKILLFLAG_QUALIFIERS = GMSK_SKILLFLAG_TOUCH | GMSK_SKILLFLAG_ELITE | GMSK_SKILLFLAG_HALF_RANGE,
    GMSK_SKILLFLAG_RANGES = GMSK_SKILLFLAG_TOUCH | GMSK_SKILLFLAG_HALF_RANGE,
    GMSK_SKILLFLAG_BARRED_A = 0x80000,
    GMSK_SKILLFLAG_ALTERNATE = 0x400000,
    GMSK_SKILLFLAG_SECOND_WORDING = 0x800000,
    GMSK_SKILLFLAG_BARRED_B = 0x2000000,
    GMSK_MISSION_FLAG_BARS_SKILLS = 0x40000,
    GMSK_MISSION_TYPE_ELITE_AREA = 1,
    GMSK_MISSION_ELITE_LEVEL = 20,

    GMSK_SKILL_TYPE_ATTACK = 14,
    GMSK_SKILL_TYPE_NO_PREFIX_A = 17,
    GMSK_SKILL_TYPE_NO_PREFIX_B = 18,
    GMSK_SKILL_TYPE_GLOBAL = 22,
    GMSK_SKILL_TYPE_MAP_PREFIX = 29,
    GMSK_SKILL_TYPE_NO_REQUIREMENT = 8,
    GMSK_SKILL_TYPE_SECOND_WORDING = 6,

    GMSK_TEXT_EMPTY = 1,
    GMSK_TEXT_NUMBER = 4,
    GMSK_TEXT_LITERAL = 8,
    GMSK_TEXT_RANGE = 859,
    GMSK_TEXT_WITH_PREFIX = 876,
    GMSK_TEXT_WITHOUT_PREFIX = 877,
    GMSK_TEXT_ATTRIBUTE_REQUIREMENT = 878,
    GMSK_TEXT_TITLE_REQUIREMENT = 97702,

    GMSK_GLOBAL_TITLE = 40,
    GMSK_TITLE_RANK_FACTOR = 30,
    GMSK_TITLE_TIER_TENTHS = 0x1,
    GMSK_TITLE_ENTRY_DIVISOR_WORD = 5,        // the entry's last word
    GMSK_TITLE_ENTRY_TIER_WORD = 0,           // the entry's current tier

    // This index counts 32-bit words, while the two after it count bytes: word 9 covers bytes 36
    // to 39 of the record, and bytes 48 and 49 are single fields.
    GMSK_ATTACK_COMPAT_WORD = 9,
    GMSK_COMBO_STATE_BYTE = 48,
    GMSK_TARGET_KIND_BYTE = 49,
};

// Wrapped around a value that changes with rank. The opening and closing tags are appended as
// separate literals around the encoded number, so both must be present for the colour to end.
const wchar_t GM_SKILL_GROW_OPEN[] = L"<c=#8fff8f>";
const wchar_t GM_SKILL_GROW_CLOSE[] = L"</c>";
// Indexed by the quarters left over after whole units (0 to 3). The entries are the Unicode signs
// for one quarter, one half and three quarters; 0 means no sign is added.
const wchar_t GM_SKILL_FRACTION_WCHAR_LUT[4] = {0, 0x00BC, 0x00BD, 0x00BE};

// Type table: the prefix by qualifiers; 0 where the combination has no text.
struct GmSkillTypeRow {
    unsigned type;
    // A zero in elite, touch or half makes the lookup drop that qualifier. The combined columns
    // are not tested: a row that fills both touch and elite must fill eliteTouch too, and likewise
    // half, elite and eliteHalf, or the lookup returns text id 0.
    unsigned plain, elite, touch, eliteTouch, half, eliteHalf;
};
const GmSkillTypeRow GM_SKILL_TYPE_ROWS[] = {
    {1, 34036, 0, 0, 0, 0, 0},
    {2, 931, 0, 0, 0, 0, 0},
    {3, 956, 957, 0, 0, 0, 0},
    {4, 948, 949, 64891, 64889, 64890, 71977},
    {5, 946, 947, 64888, 64886, 64887, 71976},
    {6, 950, 951, 950, 951, 0, 0},
    {7, 936, 937, 64885, 64884, 82819, 82818},
    {8, 940, 941, 0, 0, 0, 0},
    {9, 32224, 32225, 0, 0, 0, 0},
    {10, 960, 961, 64895, 64894, 71979, 71978},
    {11, 32222, 32223, 0, 0, 0, 0},
    {12, 952, 953, 0, 0, 0, 0},
    {13, 52243, 0, 0, 0, 0, 0},
    {15, 944, 945, 0, 0, 0, 0},
    {16, 942, 943, 0, 0, 0, 0},
    {19, 923, 924, 0, 0, 0, 0},
    {20, 938, 939, 0, 0, 0, 0},
    {21, 958, 959, 0, 0, 0, 0},
    {23, 32219, 0, 0, 0, 0, 0},
    {24, 32220, 32221, 0, 0, 0, 0},
    {25, 954, 955, 0, 0, 0, 0},
    {26, 38863, 39729, 0, 0, 0, 0},
    {27, 36382, 36383, 0, 0, 0, 0},
    {28, 18450, 18451, 0, 0, 0, 0},
    {29, 51773, 0, 0, 0, 0, 0},
};
// Type 6's second wording (flag 0x800000).
const unsigned GM_SKILL_TYPE6_SECOND_PLAIN = 92313;
const unsigned GM_SKILL_TYPE6_SECOND_ELITE = 92312;

// Attack table.
enum GmSkillAttackQualifier : unsigned {
    GMSK_ATTACK_QUALIFIERS_NONE,       // touch and half range both fail
    // The qualifier says which range flag switches to the row's qualified texts. Flags that fail
    // are logged and dropped, whereas an ignored one is passed over without a log line.
    GMSK_ATTACK_QUALIFIER_HALF,        // half range has its texts; touch fails
    GMSK_ATTACK_QUALIFIER_TOUCH,       // touch has its texts; half range fails
    GMSK_ATTACK_QUALIFIER_HALF_IGNORED,// half range is ignored; touch fails
};
struct GmSkillAttackRow {
    // Compared for equality with the skill's whole mask, not tested bit by bit, so a mask such as
    // 70 needs its own row even though its bits also occur in other rows.
    unsigned compat;
    // Inclusive bounds on the combo state; equal bounds accept a single state.
    unsigned comboLow, comboHigh;
    unsigned plain, elite;
    GmSkillAttackQualifier qualifier;
    // Read only when the row's qualifier is the half range or touch kind and the skill has that
    // flag, so the other rows leave them 0.
    unsigned qualified, eliteQualified;
};
// The first matching row wins, and no two rows overlap at present, so their order is free. Mask 8
// is split by combo states 1, 2 and 3 and has no row for state 0; such a skill ends in the warning
// and the unknown text.
const GmSkillAttackRow GM_SKILL_ATTACK_ROWS[] = {
    {255, 0, 0, 911, 912, GMSK_ATTACK_QUALIFIERS_NONE, 0, 0},
    {1, 0, 0, 913, 914, GMSK_ATTACK_QUALIFIERS_NONE, 0, 0},
    {2, 0, 0, 915, 916, GMSK_ATTACK_QUALIFIER_HALF, 64883, 71973},
    {16, 0, 0, 917, 918, GMSK_ATTACK_QUALIFIERS_NONE, 0, 0},
    {185, 0, 3, 919, 920, GMSK_ATTACK_QUALIFIER_HALF_IGNORED, 0, 0},
    {128, 0, 0, 921, 922, GMSK_ATTACK_QUALIFIERS_NONE, 0, 0},
    {32, 0, 0, 36630, 36631, GMSK_ATTACK_QUALIFIERS_NONE, 0, 0},
    {64, 0, 0, 36632, 36633, GMSK_ATTACK_QUALIFIER_TOUCH, 71975, 71974},
    {70, 0, 0, 40705, 40706, GMSK_ATTACK_QUALIFIERS_NONE, 0, 0},
    {8, 1, 1, 927, 928, GMSK_ATTACK_QUALIFIERS_NONE, 0, 0},
    {8, 2, 2, 929, 930, GMSK_ATTACK_QUALIFIERS_NONE, 0, 0},
    {8, 3, 3, 925, 926, GMSK_ATTACK_QUALIFIERS_NONE, 0, 0},
};

bool GmSkillConcisePref() { return PrefGetFlag(GM_SKILL_PREF_FLAG_CONCISE) != 0; }

// The skill data holds a qualifier that its row has no text for: the text
// goes without it (logged; the constant tables are not checked elsewhere).
unsigned GmSkillDropQualifier(unsigned skill, unsigned flags, unsigned qualifier, const char* expression) {
    LogMsg(LOG_SEVERITY_WARNING, "GmSkillGetTypeTextId: skill %u fails %s; its type text goes without it", skill,
           expression);
    // Only the returned copy changes, so a caller must assign it back. Dropping touch (0x2) from
    // 0x6 leaves 0x4, and the text is still an elite one.
    return flags & ~qualifier;
}

// Reduces the flags to a combination the row has a text for, then picks the column. The conflict
// between the two ranges is settled first, in favour of touch. For type 4 with flags 0xE, half
// range is dropped, 0x6 remains and the result is 64889.
unsigned GmSkillTypeRowText(unsigned skill, const ConstSkill* record, const GmSkillTypeRow& row, unsigned f) {
    if ((f & GMSK_SKILLFLAG_HALF_RANGE) && (f & GMSK_SKILLFLAG_TOUCH))
        f = GmSkillDropQualifier(skill, f, GMSK_SKILLFLAG_HALF_RANGE,
                                 "!((skillFlags & SKILLFLAG_HALF_RANGE) && (skillFlags & SKILLFLAG_TOUCH))");
    // Type 8 has no touch text, for example: a skill of that type flagged 0x2 loses the flag here
    // and gets the plain 940.
    if ((f & GMSK_SKILLFLAG_TOUCH) && !row.touch)
        f = GmSkillDropQualifier(skill, f, GMSK_SKILLFLAG_TOUCH, "!(skillFlags & SKILLFLAG_TOUCH)");
    if ((f & GMSK_SKILLFLAG_HALF_RANGE) && !row.half)
        f = GmSkillDropQualifier(skill, f, GMSK_SKILLFLAG_HALF_RANGE, "!(skillFlags & SKILLFLAG_HALF_RANGE)");
    if ((f & GMSK_SKILLFLAG_ELITE) && !row.elite)
        f = GmSkillDropQualifier(skill, f, GMSK_SKILLFLAG_ELITE, "!(skillFlags & SKILLFLAG_ELITE)");
    // Taken after the drops above; reading it earlier could select an elite column that holds 0.
    const bool elite = (f & GMSK_SKILLFLAG_ELITE) != 0;
    // Comes before the range columns, so a type 6 skill with the second wording gets 92313 or
    // 92312 even when its touch flag is still set.
    if (row.type == GMSK_SKILL_TYPE_SECOND_WORDING && (record->flags & GMSK_SKILLFLAG_SECOND_WORDING))
        return elite ? GM_SKILL_TYPE6_SECOND_ELITE : GM_SKILL_TYPE6_SECOND_PLAIN;
    if (f & GMSK_SKILLFLAG_TOUCH)
        return elite ? row.eliteTouch : row.touch;
    if (f & GMSK_SKILLFLAG_HALF_RANGE)
        return elite ? row.eliteHalf : row.half;
    return elite ? row.elite : row.plain;
}

// Picks an attack skill's text by its mask and combo state, then by the row's qualifier rule. With
// mask 2, state 0 and flags 0xC (elite, half range), the third row matches, half range qualifies
// and the result is 71973; with flags 0x4 it is 916.
unsigned GmSkillAttackText(unsigned skill, const ConstSkill* record, unsigned f) {
    const unsigned compat = GmSkillGetAttackCompat(record);
    const unsigned combo = GmSkillGetComboState(record);
    for (const GmSkillAttackRow& row : GM_SKILL_ATTACK_ROWS) {
        if (row.compat != compat || combo < row.comboLow || combo > row.comboHigh)
            continue;
        bool qualified = false;
        switch (row.qualifier) {
        case GMSK_ATTACK_QUALIFIERS_NONE:
            if (f & GMSK_SKILLFLAG_TOUCH)
                f = GmSkillDropQualifier(skill, f, GMSK_SKILLFLAG_TOUCH, "!(skillFlags & SKILLFLAG_TOUCH)");
            if (f & GMSK_SKILLFLAG_HALF_RANGE)
                f = GmSkillDropQualifier(skill, f, GMSK_SKILLFLAG_HALF_RANGE, "!(skillFlags & SKILLFLAG_HALF_RANGE)");
            break;
        case GMSK_ATTACK_QUALIFIER_HALF:
            if (f & GMSK_SKILLFLAG_TOUCH)
                f = GmSkillDropQualifier(skill, f, GMSK_SKILLFLAG_TOUCH, "!(skillFlags & SKILLFLAG_TOUCH)");
            qualified = (f & GMSK_SKILLFLAG_HALF_RANGE) != 0;
            break;
        case GMSK_ATTACK_QUALIFIER_TOUCH:
            if (f & GMSK_SKILLFLAG_HALF_RANGE)
                f = GmSkillDropQualifier(skill, f, GMSK_SKILLFLAG_HALF_RANGE, "!(skillFlags & SKILLFLAG_HALF_RANGE)");
            qualified = (f & GMSK_SKILLFLAG_TOUCH) != 0;
            break;
        // The half range bit stays set but qualified stays false, so the plain or elite text is
        // returned for mask 185 whatever the range.
        case GMSK_ATTACK_QUALIFIER_HALF_IGNORED:
            if (f & GMSK_SKILLFLAG_TOUCH)
                f = GmSkillDropQualifier(skill, f, GMSK_SKILLFLAG_TOUCH, "!(skillFlags & SKILLFLAG_TOUCH)");
            break;
        }
        const bool elite = (f & GMSK_SKILLFLAG_ELITE) != 0;
        if (qualified)
            return elite ? row.eliteQualified : row.qualified;
        return elite ? row.elite : row.plain;
    }
    // Reached when no row matched. State 0 means the skill provides no combo, so the shorter
    // message leaves the state out.
    if (!combo)
        LogMsg(LOG_SEVERITY_WARNING,
               "There is no string to describe an attack skill with attackCompat flags of 0x%04x. (skill %u)", compat,
               skill);
    else
        LogMsg(LOG_SEVERITY_WARNING,
               "There is no string to describe an attack skill that provides combo state %u and has attackCompat "
               "flags of 0x%04x. (skill %u)",
               combo, compat, skill);
    return GM_SKILL_TEXT_UNKNOWN;
}

// The value of a (rank 0, rank 15) pair at a rank: the step in single
// precision, rounded to the nearest integer; 0 below zero.  Ranks beyond
// the top (attribute bonuses) keep growing the same way.
unsigned GmSkillTextScale(unsigned rank, uint32_t base, uint32_t top) {
    // Both ends are stored unsigned but read as signed, and the difference is taken in 64 bits so
    // that falling or negative pairs work. For the pair 10, 40 at rank 12 the step is 30 * 12 / 15
    // = 24, giving 34; for 40, 10 it is -24, giving 16.
    const float q = (float)(((int64_t)(int32_t)top - (int32_t)base) * (int64_t)rank) / (float)GM_SKILL_RANK_TOP;
    // MathRoundToInt takes |x| <= 0x1FFFFF; larger steps (ranks far past
    // any the server gives) saturate instead of asserting.
    const float limit = (float)0x1FFFFF;
    // The limit is tested before the conversion because the rounding function asserts beyond it;
    // testing the rounded result would be too late.
    const int step = q > limit ? 0x1FFFFF : q < -limit ? -0x1FFFFF : MathRoundToInt(q);
    const int64_t value = (int64_t)(int32_t)base + step;
    // A falling pair can pass zero at high ranks. Clamping here keeps a negative sum from turning
    // into a huge unsigned number.
    return value < 0 ? 0 : (unsigned)value;
}

// One scaled value's text for the ranks low..high.
const wchar_t* GmSkillValueText(const uint32_t pair[2], unsigned low, unsigned high) {
    const unsigned a = GmSkillTextScale(low, pair[0], pair[1]);
    const unsigned b = GmSkillTextScale(high, pair[0], pair[1]);
    // Decided from the stored pair, not from the two results. The pair 10, 40 shown at rank 12
    // alone yields the single number 34, yet it is still coloured because it would change with
    // rank.
    const bool grows = pair[0] != pair[1];
    // Equal ends collapse to one number, which covers constant pairs, a single requested rank and
    // spans whose ends round to the same value.
    const wchar_t* number = a == b ? TextEncodeIdArgs(GMSK_TEXT_NUMBER, TEXT_PARAM_NUM1, b, 0)
                                   : TextEncodeIdArgs(GMSK_TEXT_RANGE, TEXT_PARAM_NUM1, a, TEXT_PARAM_NUM1 + 1, b, 0);
    if (!grows)
        return number;
    const wchar_t* text = TextEncodeIdArgs(GMSK_TEXT_LITERAL, TEXT_PARAM_STR1, GM_SKILL_GROW_OPEN, 0);
    text = TextConcatCoded(text, number);
    return TextAppendIdArgs(text, GMSK_TEXT_LITERAL, TEXT_PARAM_STR1, GM_SKILL_GROW_CLOSE, 0);
}

// The title decides first, so a skill with a title names that title even if it also has an
// attribute. Without a title, a skill with no attribute, or of type 8, has an empty requirement.
const wchar_t* GmSkillRequirementText(const ConstSkill* record) {
    if (record->title == SKILL_TITLE_NONE) {
        if (record->attribute >= SKILL_ATTRIBUTE_NONE || record->type == GMSK_SKILL_TYPE_NO_REQUIREMENT)
            return TextEncodeId(GMSK_TEXT_EMPTY);
        return TextEncodeIdArgs(GMSK_TEXT_ATTRIBUTE_REQUIREMENT, TEXT_PARAM_CODED1,
                                TextEncodeId(ConstAttribGetNameTextId(record->attribute)), 0);
    }
    return TextEncodeIdArgs(GMSK_TEXT_TITLE_REQUIREMENT, TEXT_PARAM_CODED1,
                            TextEncodeId(ConstTitleGet(record->title)->nameTextId), 0);
}

// Upper end of the rank span shown in a general description: skills without a title use the
// general limit, title skills stop at the top rank, which is also the cap of the computed title
// rank.
unsigned GmSkillTopRank(const ConstSkill* record) {
    return record->title == SKILL_TITLE_NONE ? GM_SKILL_RANK_GENERAL : GM_SKILL_RANK_TOP;
}

// The rank of a title skill for the controlled character.
unsigned GmSkillTitleRank(unsigned skill, unsigned title) {
    unsigned cursor = 0;
    // The enumeration ends with a negative index, so the sign is tested before the cast to
    // unsigned. A title that is never listed falls through to rank 0.
    for (int index; (index = CharCliEnumTitles(&cursor)) >= 0;) {
        if ((unsigned)index != title)
            continue;
        const TitleEntry* entry = CharCliGetTitleEntry((unsigned)index);
        if (!entry)
            return 0;
        const uint32_t tierIndex = entry->words[GMSK_TITLE_ENTRY_TIER_WORD];
        const uint32_t divisor = entry->words[GMSK_TITLE_ENTRY_DIVISOR_WORD];
        // The entry and its tier are the server's: a divisor of 0 or a
        // tier counted in tenths gives no rank rather than a division by
        // zero or an assertion.
        if (!divisor) {
            LogMsg(LOG_SEVERITY_WARNING, "GmSkillGetRank(skill %u): title %u has divisor 0; rank 0", skill, title);
            return 0;
        }
        const TitleTier* tier = CharCliGetTitleTierEntry(tierIndex);
        if (!tier)
            return 0;
        if (tier->flags & GMSK_TITLE_TIER_TENTHS) {
            LogMsg(LOG_SEVERITY_WARNING, "GmSkillGetRank(skill %u): title %u's tier %u is flagged 1; rank 0", skill,
                   title, tierIndex);
            return 0;
        }
        // The product is formed in 64 bits so that a large tier rank cannot wrap. The division
        // truncates: tier rank 3 with divisor 8 gives 90 / 8 = 11, while tier rank 5 with divisor
        // 10 gives 150 / 10 = 15.
        const uint64_t rank = (uint64_t)tier->rank * GMSK_TITLE_RANK_FACTOR / divisor;
        return rank > GM_SKILL_RANK_TOP ? GM_SKILL_RANK_TOP : (unsigned)rank;
    }
    return 0;
}

}  // namespace

// ---- record fields ----

uint32_t GmSkillGetAttackCompat(const ConstSkill* record) {
    // Read by position in the raw record, as are the two getters below. A change to the layout of
    // ConstSkill moves these fields without a compile error, so the indices must be changed with
    // it.
    return reinterpret_cast<const uint32_t*>(record)[GMSK_ATTACK_COMPAT_WORD];
}

unsigned GmSkillGetComboState(const ConstSkill* record) {
    return reinterpret_cast<const uint8_t*>(record)[GMSK_COMBO_STATE_BYTE];
}

unsigned GmSkillGetTargetKind(const ConstSkill* record) {
    return reinterpret_cast<const uint8_t*>(record)[GMSK_TARGET_KIND_BYTE];
}

// Bounds check in front of the constant table; caller only names the function in the log line. Id
// 0 passes, so functions that treat 0 as an empty slot or an error must test for it themselves.
const ConstSkill* GmSkillGetRecord(unsigned skill, const char* caller) {
    if (skill >= SKILLS) {
        LogMsg(LOG_SEVERITY_WARNING, "%s: no skill %u (ids stay below %u); nothing shown", caller, skill,
               (unsigned)SKILLS);
        return nullptr;
    }
    return ConstSkillGet(skill);
}

// ---- descriptions ----

const wchar_t* GmSkillFormatDescription(unsigned skill, unsigned rankLow, unsigned rankHigh, bool concise) {
    // Builds the coded parts first and nests them in a frame text. The body takes the three values
    // as its coded parameters in record order, and its parameter positions must match those used
    // in the string files.
    const ConstSkill* record = GmSkillGetRecord(skill, "GmSkillFormatDescription");
    if (!record)
        return TextEncodeId(GMSK_TEXT_EMPTY);
    const wchar_t* value1 = GmSkillValueText(record->valuePair1, rankLow, rankHigh);
    const wchar_t* value2 = GmSkillValueText(record->valuePair2, rankLow, rankHigh);
    const wchar_t* value3 = GmSkillValueText(record->valuePair3, rankLow, rankHigh);
    const wchar_t* requirement = GmSkillRequirementText(record);
    const wchar_t* body = TextEncodeIdArgs(concise ? record->conciseTextId : record->descriptionTextId,
                                           TEXT_PARAM_CODED1, value1, TEXT_PARAM_CODED1 + 1, value2,
                                           TEXT_PARAM_CODED1 + 2, value3, 0);
    // Without a prefix a different frame text is used, in which body and requirement each move
    // down one parameter position.
    const unsigned prefix = GmSkillGetTypeTextId(skill, false);
    if (prefix == GM_SKILL_TEXT_NO_PREFIX)
        return TextEncodeIdArgs(GMSK_TEXT_WITHOUT_PREFIX, TEXT_PARAM_CODED1, body, TEXT_PARAM_CODED1 + 1, requirement, 0);
    return TextEncodeIdArgs(GMSK_TEXT_WITH_PREFIX, TEXT_PARAM_CODED1, TextEncodeId(prefix), TEXT_PARAM_CODED1 + 1, body,
                            TEXT_PARAM_CODED1 + 2, requirement, 0);
}

const wchar_t* GmSkillGetDescriptionMode(unsigned skill, bool concise) {
    const ConstSkill* record = GmSkillGetRecord(skill, "GmSkillGetDescriptionMode");
    // Tested here although the formatter looks the record up again, because the top rank is read
    // from the record before that call.
    if (!record)
        return TextEncodeId(GMSK_TEXT_EMPTY);
    return GmSkillFormatDescription(skill, 0, GmSkillTopRank(record), concise);
}

const wchar_t* GmSkillGetDescription(unsigned skill) {
    return GmSkillGetDescriptionMode(skill, GmSkillConcisePref());
}

const wchar_t* GmSkillGetDescriptionAtRank(unsigned skill, unsigned rank) {
    // Passing the same rank as both ends makes each value a single number instead of a range.
    return GmSkillFormatDescription(skill, rank, rank, GmSkillConcisePref());
}

// Attribute skills work for any agent whose attributes are known. Title skills give a rank only
// for the controlled character, since the title lookup takes no agent and reads that character's
// titles.
unsigned GmSkillGetRank(unsigned skill, uint32_t agent) {
    if (!skill) {
        AssertFail("skillId", __FILE__, __LINE__);
        return 0;
    }
    if (!agent) {
        AssertFail("agentId", __FILE__, __LINE__);
        return 0;
    }
    const ConstSkill* record = GmSkillGetRecord(skill, "GmSkillGetRank");
    if (!record)
        return 0;
    if (record->title == SKILL_TITLE_NONE) {
        if (record->attribute >= SKILL_ATTRIBUTE_NONE)
            return 0;
        // The server reports an agent's attributes when it likes: an agent
        // without them yet is at rank 0.
        if (!AttribHasState(agent))
            return 0;
        const AttribEntry* entry = CharCliGetAttribute(agent, record->attribute);
        // Zero and negative values both become 0; casting a negative one directly would give an
        // enormous rank.
        return entry && entry->value > 0 ? (unsigned)entry->value : 0;
    }
    // Must stay ahead of the assertion below: a hero is a legitimate argument that simply has no
    // title rank, and it would otherwise fail the test for the controlled agent.
    if (CharCliFindHeroByAgent(agent))
        return 0;
    if (CharCliAgentGetControlled() != agent) {
        AssertFail("CharCliAgentGetControlled() == agentId", __FILE__, __LINE__);
        return 0;
    }
    return GmSkillTitleRank(skill, record->title);
}

// Filters the flags before any table is consulted. For a type 4 skill flagged 0x6, the concise
// preference gives 64889, full texts give 949, and ignoring the qualifiers gives 948.
unsigned GmSkillGetTypeTextId(unsigned skill, bool ignoreQualifiers) {
    const ConstSkill* record = GmSkillGetRecord(skill, "GmSkillGetTypeTextId");
    if (!record)
        return GM_SKILL_TEXT_NO_PREFIX;
    if (record->type == GMSK_SKILL_TYPE_NO_PREFIX_A || record->type == GMSK_SKILL_TYPE_NO_PREFIX_B)
        return GM_SKILL_TEXT_NO_PREFIX;
    if (record->type == GMSK_SKILL_TYPE_MAP_PREFIX && MissionCliIsCurrentMapType5())
        return GM_SKILL_TEXT_NO_PREFIX;
    unsigned f = record->flags;
    if (ignoreQualifiers)
        f &= ~(unsigned)GMSK_SKILLFLAG_QUALIFIERS;
    // The range qualifiers are named only in concise texts.
    if (!GmSkillConcisePref())
        f &= ~(unsigned)GMSK_SKILLFLAG_RANGES;
    if (record->type == GMSK_SKILL_TYPE_ATTACK)
        return GmSkillAttackText(skill, record, f);
    const bool elite = (f & GMSK_SKILLFLAG_ELITE) != 0;
    // This type has no table row; title and profession name it instead. The title is tested first,
    // so a skill with title 40 gets that wording whatever its profession.
    if (record->type == GMSK_SKILL_TYPE_GLOBAL) {
        if (record->title == GMSK_GLOBAL_TITLE)
            return elite ? 73527 : 73526;
        if (record->profession == 2)
            return elite ? 933 : 932;
        if (record->profession == 8)
            return elite ? 935 : 934;
        LogMsg(LOG_SEVERITY_WARNING,
               "There is no string to describe a global skill that is associated with profession %u and title %u. "
               "(skill %u)",
               (unsigned)record->profession, (unsigned)record->title, skill);
        return GM_SKILL_TEXT_UNKNOWN;
    }
    // Types 14, 17, 18 and 22 have returned by now, which is why the table has no rows for them.
    for (const GmSkillTypeRow& row : GM_SKILL_TYPE_ROWS)
        if (row.type == record->type)
            return GmSkillTypeRowText(skill, record, row, f);
    LogMsg(LOG_SEVERITY_WARNING, "There is no string to describe skill %u's type.", skill);
    return GM_SKILL_TEXT_UNKNOWN;
}

const wchar_t* GmSkillGetTypeText(unsigned skill) {
    return TextEncodeId(GmSkillGetTypeTextId(skill, true));
}

const wchar_t* GmSkillGetAttributeText(unsigned skill) {
    const ConstSkill* record = GmSkillGetRecord(skill, "GmSkillGetAttributeText");
    if (!record || record->attribute >= SKILL_ATTRIBUTE_NONE)
        return TextEncodeId(GMSK_TEXT_EMPTY);
    return TextEncodeId(ConstAttribGetNameTextId(record->attribute));
}

float GmSkillGetActivationTime(unsigned skill) {
    const ConstSkill* record = GmSkillGetRecord(skill, "GmSkillGetActivationTime");
    return record ? record->activation : 0.0f;
}

const wchar_t* GmSkillFormatQuarters(float value) {
    // Written as a negated comparison so that a NaN is caught as well as a negative value; both
    // are then shown like 0.
    if (!(value >= 0.0f)) {
        AssertFail("value >= 0", __FILE__, __LINE__);
        value = 0.0f;
    }
    unsigned q = 0;
    if (value != 0.0f) {
        q = MathRoundToUnsigned(value * 4.0f);
        // A small nonzero value must not vanish: 0.1 * 4 rounds to 0 quarters and is raised to 1,
        // shown as one quarter. Only an exact 0 yields the empty text.
        if (q < 1)
            q = 1;
    }
    const unsigned whole = q / 4;
    // The whole part is left out when it is 0, so 0.5 shows just the half sign, while 2.75 becomes
    // 11 quarters: a whole 2 followed by the three-quarters sign.
    const wchar_t* text =
        whole ? TextEncodeIdArgs(GMSK_TEXT_NUMBER, TEXT_PARAM_NUM1, whole, 0) : TextEncodeId(GMSK_TEXT_EMPTY);
    if (const wchar_t fraction = GM_SKILL_FRACTION_WCHAR_LUT[q % 4]) {
        const wchar_t literal[2] = {fraction, 0};
        text = TextAppendIdArgs(text, GMSK_TEXT_LITERAL, TEXT_PARAM_STR1, literal, 0);
    }
    return text;
}

// ---- use ----

bool SkillIsUsableHere(unsigned skill) {
    // Skill 0 stands for an empty slot, which no mission rule can forbid. An id out of range, in
    // contrast, is refused below.
    if (!skill)
        return true;
    const ConstSkill* record = GmSkillGetRecord(skill, "SkillIsUsableHere");
    if (!record)
        return false;
    const uint32_t mission = MissionCliGetMissionId();
    // Guards the constant table against a mission id that has no entry; the two rules inside are
    // then skipped. They come before the early acceptance below, so that acceptance cannot
    // override them.
    if (mission < MISSIONS) {
        const ConstMission* m = ConstMissionGet(mission);
        if ((record->flags & (GMSK_SKILLFLAG_BARRED_A | GMSK_SKILLFLAG_BARRED_B)) && (m->flags & GMSK_MISSION_FLAG_BARS_SKILLS))
            return false;
        // Elite skills are barred in missions of this type unless the minimum level is exactly 20.
        if ((record->flags & GMSK_SKILLFLAG_ELITE) && m->type == GMSK_MISSION_TYPE_ELITE_AREA &&
            m->levelMin != GMSK_MISSION_ELITE_LEVEL)
            return false;
    }
    if (ConstMapIsGroup721(mission))
        return true;
    if (ConstMapIsSealedDeck(mission)) {
        // An alternate version is judged as its related skill: id and record are replaced
        // together, so flags, profession and deck pick below all belong to the same skill. The
        // bound is tested here because the table is read directly.
        if ((record->flags & GMSK_SKILLFLAG_ALTERNATE) && record->relatedSkill < SKILLS) {
            skill = record->relatedSkill;
            record = ConstSkillGet(skill);
        }
        // Seed 0 means no deck has been set, and the function then falls through to accept the
        // skill.
        if (const unsigned seed = PrefGetValue(PREF_VALUE_SEALED_SEED)) {
            const bool elite = (record->flags & GMSK_SKILLFLAG_ELITE) != 0;
            if (elite && record->profession != CharCliGetPrimaryProfession(CharCliAgentGetControlled()))
                return false;
            // A skill passes if the seed picks it for its own profession or in the draw for
            // profession 0. Elite skills have already been limited to the character's primary
            // profession.
            return ConstSealedDeckPickSkills(skill, seed, record->profession, elite) ||
                   ConstSealedDeckPickSkills(skill, seed, 0, elite);
        }
    }
    return true;
}

void GmSkillUseSlot(uint32_t agent, unsigned hotKey) {
    if (!agent) {
        AssertFail("agentId", __FILE__, __LINE__);
        return;
    }
    if (hotKey >= CHAR_SKILL_HOTKEYS) {
        AssertFail("hotkeyIndex < CHAR_SKILL_HOTKEYS", __FILE__, __LINE__);
        return;
    }
    if (CharCliAgentGetControlled() != agent) {
        AssertFail("CharCliAgentGetControlled() == agentId", __FILE__, __LINE__);
        return;
    }
    uint32_t skill = 0, copy = 0;
    // An empty slot leaves skill at 0, and the use then ends quietly without an assertion.
    CharCliGetSkillBarSlot(agent, hotKey, &skill, &copy);
    if (!skill)
        return;
    const ConstSkill* record = GmSkillGetRecord(skill, "GmSkillUseSlot");
    if (!record)
        return;
    // A skill used while the announce key is held is announced.
    const uint32_t announce = ChatIsAnnounceKeyDown() ? 1 : 0;
    const unsigned kind = GmSkillGetTargetKind(record);
    // Target kind 0 needs no target, so the skill is sent with target 0 and the current selection
    // is neither read nor changed.
    if (!kind) {
        CharCliTryUseHotKeySkill(agent, hotKey, 0, announce);
        return;
    }
    const unsigned manual = AgentViewGetManualTarget();
    const bool manualValid = manual && AgentViewIsAgentValid(manual);
    uint32_t target = manualValid ? manual : 0;
    // Candidates are tried in a fixed order: the manual target, the caster, then the automatic
    // target. A skill that accepts the caster but not the selected agent is therefore used on the
    // caster, and the automatic target is not consulted.
    if (manualValid && CharCliCheckSkillTarget(kind, manual)) {
        target = manual;
    } else if (CharCliCheckSkillTarget(kind, agent)) {
        target = agent;
    } else {
        const unsigned autoTarget = AgentViewGetAutoTarget();
        if (autoTarget && AgentViewIsAgentValid(autoTarget) && CharCliCheckSkillTarget(kind, autoTarget)) {
            target = autoTarget;
            // The automatic choice also becomes the manual target, so the selection matches the
            // agent the skill is used on and later uses start from it.
            AgentViewSetManualTarget(autoTarget);
        }
    }
    // With no fitting candidate the manual target goes unchanged: the
    // character client and the server refuse it.
    CharCliTryUseHotKeySkill(agent, hotKey, target, announce);
}
