// Grouping strategies of the skill list: for each sort method, the group a
// skill falls in (its code), the order of the groups (sort code, then
// title) and the group's title.  Skill records come from the constant
// tables, skill ids from server records: an id without a record has no
// group, and a record whose bytes contradict each other is logged and put
// in group 0xFFFFFFFF.
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "engine/text/text.h"
#include "qv/char/cli/charcliobserver.h"
#include "qv/char/cli/charcliprof.h"
#include "qv/const/constchar.h"
#include "qv/const/constmission.h"
#include "qv/const/constskill.h"
#include "qv/ui/game/controls/gmctlskilllist.h"
#include "qv/ui/game/controls/gmctlskillstat.h"
#include "qv/ui/game/controls/gmskill.h"

namespace {

enum : unsigned {
    // Marks records whose bytes contradict each other. By attribute such a group keeps sort code 2
    // and stands beside the "neither" group; by chapter its sort code is this value too, so it
    // comes last.
    SKILL_SORT_GROUP_INVALID = 0xFFFFFFFFu,
    SKILL_SORT_TEXT_NEITHER = 886,
    SKILL_SORT_TEXT_CHAPTER_NONE = 888,
    SKILL_SORT_TEXT_NO_COST = 892,
    SKILL_SORT_TEXT_ADRENALINE = 58915,
    SKILL_SORT_TEXT_ENERGY = 58916,
    SKILL_SORT_TEXT_NO_RECHARGE = 58917,
    SKILL_SORT_TEXT_MAX_RECHARGE = 58918,
    SKILL_SORT_TEXT_RECHARGE = 58919,
    SKILL_SORT_TEXT_NO_ACTIVATION = 58920,
    SKILL_SORT_TEXT_ACTIVATION = 58921,
    SKILL_SORT_TEXT_ELITE = 59869,
    SKILL_SORT_TEXT_NOT_ELITE = 59870,
    SKILL_SORT_TEXT_PROF_NONE = 57818,
    SKILL_SORT_TEXT_PROF_OTHER = 57819,
    SKILL_SORT_TEXT_PROF_PRIMARY = 57820,
    SKILL_SORT_TEXT_PROF_NO_AGENT = 57821,
    SKILL_SORT_TEXT_PROF_SECONDARY = 57822,
    SKILL_SORT_CHAPTERS = 6,                  // chapter bytes below this
    SKILL_SORT_ENERGY_BASE = 0x20000,
    SKILL_SORT_ADRENALINE_BASE = 0x10000,
    SKILL_SORT_ADRENALINE_STRIKE = 25,
    SKILL_SORT_NO_RECHARGE = 0x7FFFFFFF,
    SKILL_SORT_TYPE_ATTACK = 14,
    SKILL_SORT_TYPE_STANCE = 6,
    SKILL_SORT_TYPE_COUNTED_AS_10 = 16,
    SKILL_SORT_TYPE_BY_PROFESSION = 22,
};

// Fills all three fields at once, so a strategy that calls it leaves nothing stale from an earlier
// use of the same info.
void SkillSortSet(GmSkillListGroupInfo* info, uint32_t code, uint32_t sortCode, const wchar_t* title) {
    info->groupCode = code;
    info->sortCode = sortCode;
    info->title = title;
}

// A valid record has an attribute, a title, or neither. Having both, or an attribute byte above
// SKILL_ATTRIBUTE_NONE, matches none of the first three branches and ends in the logged one.
void SkillSortByAttribute(const ConstSkill* r, GmSkillListGroupInfo* info) {
    const bool attribute = r->attribute < SKILL_ATTRIBUTE_NONE;
    const bool title = r->title != SKILL_TITLE_NONE;
    if (attribute && !title) {
        SkillSortSet(info, r->attribute, 0, GmSkillGetAttributeText(r->id));
    } else if (!attribute && r->attribute == SKILL_ATTRIBUTE_NONE && title) {
        const ConstTitle* record = ConstTitleGet(r->title);
        // Title groups are numbered from SKILL_ATTRIBUTE_NONE + 1, so title 0 cannot collide with
        // an attribute's code or with the "neither" group. Text id 1 stands in when the title has
        // no record.
        SkillSortSet(info, r->title + SKILL_ATTRIBUTE_NONE + 1, 1, TextEncodeId(record ? record->nameTextId : 1));
    } else if (r->attribute == SKILL_ATTRIBUTE_NONE && !title) {
        SkillSortSet(info, SKILL_ATTRIBUTE_NONE, 2, TextEncodeId(SKILL_SORT_TEXT_NEITHER));
    } else {
        LogMsg(LOG_SEVERITY_WARNING, "Skill list: skill %u has attribute %u and title %u; no valid group", r->id,
               r->attribute, r->title);
        SkillSortSet(info, SKILL_SORT_GROUP_INVALID, 2, TextEncodeId(SKILL_SORT_TEXT_NEITHER));
    }
}

void SkillSortByChapter(const ConstSkill* r, GmSkillListGroupInfo* info) {
    // The chapter is just the low byte of data2: 0x0103 gives chapter 3. Values 0 to 5 pass the
    // check below.
    const unsigned chapter = r->data2 & 0xFF;
    if (chapter >= SKILL_SORT_CHAPTERS) {
        LogMsg(LOG_SEVERITY_WARNING, "Skill list: skill %u has chapter %u; no valid group", r->id, chapter);
        SkillSortSet(info, SKILL_SORT_GROUP_INVALID, SKILL_SORT_GROUP_INVALID,
                     TextEncodeId(SKILL_SORT_TEXT_CHAPTER_NONE));
        return;
    }
    // Chapter 0 is a valid group with its own text, so the chapter table is not asked for it.
    SkillSortSet(info, chapter, chapter,
                 TextEncodeId(chapter ? ConstChapterGetTextId2(chapter) : (unsigned)SKILL_SORT_TEXT_CHAPTER_NONE));
}

// Group and sort code are the same number. No cost is 0, adrenaline starts at 0x10000 and energy
// at 0x20000, which lists the groups in that order and keeps 5 energy (0x20005) apart from 5
// strikes (0x10005). A skill with both costs counts as an energy skill.
void SkillSortByCost(const ConstSkill* r, GmSkillListGroupInfo* info) {
    if (const uint32_t energy = GmCtlSkillStatGetEnergy(r->id)) {
        const uint32_t code = SKILL_SORT_ENERGY_BASE + energy;
        SkillSortSet(info, code, code, TextEncodeIdArgs(SKILL_SORT_TEXT_ENERGY, TEXT_PARAM_NUM1, energy, 0));
    } else if (r->adrenaline) {
        // Rounds up to whole strikes of 25: 80 gives (80 + 24) / 25 = 4, 100 also gives 4, and 101
        // gives 5.
        const uint32_t strikes = (r->adrenaline + SKILL_SORT_ADRENALINE_STRIKE - 1) / SKILL_SORT_ADRENALINE_STRIKE;
        const uint32_t code = SKILL_SORT_ADRENALINE_BASE + strikes;
        SkillSortSet(info, code, code, TextEncodeIdArgs(SKILL_SORT_TEXT_ADRENALINE, TEXT_PARAM_NUM1, strikes, 0));
    } else {
        SkillSortSet(info, 0, 0, TextEncodeId(SKILL_SORT_TEXT_NO_COST));
    }
}

void SkillSortByElite(const ConstSkill* r, GmSkillListGroupInfo* info) {
    if (r->flags & SKILL_FLAG_ELITE)
        SkillSortSet(info, 0, 0, TextEncodeId(SKILL_SORT_TEXT_ELITE));
    else
        SkillSortSet(info, 1, 1, TextEncodeId(SKILL_SORT_TEXT_NOT_ELITE));
}

// The group code is the profession, while the sort code is its relation to the agent: none 0,
// primary 1, secondary 2, other 3. Other professions share sort code 3 and one title, so the group
// code alone tells them apart.
void SkillSortByProfession(const ConstSkill* r, uint32_t agent, GmSkillListGroupInfo* info) {
    const unsigned profession = r->profession;
    if (!profession) {
        SkillSortSet(info, profession, 0, TextEncodeId(SKILL_SORT_TEXT_PROF_NONE));
    } else if (!agent) {
        // Without an agent there is no primary or secondary to compare with, so the title carries
        // the profession's name, itself an encoded text nested as a parameter. With sort code 4
        // shared by these groups, the names set their order.
        const wchar_t* name = TextEncodeId(ConstCharGetProfessionName(profession));
        SkillSortSet(info, profession, 4,
                     TextEncodeIdArgs(SKILL_SORT_TEXT_PROF_NO_AGENT, TEXT_PARAM_CODED1, name, 0));
    } else if (profession == CharCliGetPrimaryProfession(agent)) {
        SkillSortSet(info, profession, 1, TextEncodeId(SKILL_SORT_TEXT_PROF_PRIMARY));
    } else if (profession == CharCliGetSecondaryProfession(agent)) {
        SkillSortSet(info, profession, 2, TextEncodeId(SKILL_SORT_TEXT_PROF_SECONDARY));
    } else {
        SkillSortSet(info, profession, 3, TextEncodeId(SKILL_SORT_TEXT_PROF_OTHER));
    }
}

// The recharge in seconds is both codes, so groups run from no recharge upwards. The value
// 0x7FFFFFFF gets a fixed title instead of being printed as a number, and sorts after shorter
// times.
void SkillSortByRecharge(const ConstSkill* r, GmSkillListGroupInfo* info) {
    const uint32_t seconds = r->recharge;
    const wchar_t* title;
    if (!seconds)
        title = TextEncodeIdArgs(SKILL_SORT_TEXT_NO_RECHARGE, TEXT_PARAM_NUM1, 0u, 0);
    else if (seconds == SKILL_SORT_NO_RECHARGE)
        title = TextEncodeId(SKILL_SORT_TEXT_MAX_RECHARGE);
    else
        title = TextEncodeIdArgs(SKILL_SORT_TEXT_RECHARGE, TEXT_PARAM_NUM1, seconds, 0);
    SkillSortSet(info, seconds, seconds, title);
}

void SkillSortByActivation(const ConstSkill* r, GmSkillListGroupInfo* info) {
    const float activation = GmSkillGetActivationTime(r->id);
    const float millis = activation * 1000.0f;
    // Whole milliseconds make a stable integer key from a float: 0.75 s becomes 750. Negative and
    // NaN times fail the comparison and give 0, which keeps them out of the unsigned conversion
    // and puts them in the "no activation" group.
    const uint32_t code = millis > 0.0f ? MathRoundToUnsigned(millis) : 0u;
    const wchar_t* title =
        code ? TextEncodeIdArgs(SKILL_SORT_TEXT_ACTIVATION, TEXT_PARAM_CODED1, GmSkillFormatQuarters(activation), 0)
             : TextEncodeId(SKILL_SORT_TEXT_NO_ACTIVATION);
    SkillSortSet(info, code, code, title);
}

}  // namespace

// Packs what separates the type groups into one number: c from bit 28, d from bit 16, the type
// from bit 8 and b at the bottom. An ordinary type 5 gives 0x4000050B from the defaults c = 4, d =
// 0, b = 11.
uint32_t GmCtlSkillListTypeGroupCode(unsigned type, unsigned combo, uint32_t weaponMask, uint32_t flags,
                                     unsigned profession) {
    // Types 16 and 10 share a group: both give 0x40000A0B.
    uint32_t t = type == SKILL_SORT_TYPE_COUNTED_AS_10 ? 10u : type;
    uint32_t b = 11, c = 4, d = 0;
    if (type == SKILL_SORT_TYPE_STANCE) {
        // Flag bit 23 splits the stances into two groups, 0x4000060B when clear and 0x4001060B
        // when set.
        d = (flags >> 23) & 1;
    } else if (type == SKILL_SORT_TYPE_ATTACK) {
        // Attacks are split by combo state and weapon mask: combo 0 with mask 1 gives 0x00010E0B.
        c = combo;
        d = weaponMask & 0xFFFF;
    } else if (type == SKILL_SORT_TYPE_BY_PROFESSION) {
        // One group for each profession: profession 3 gives 0x40001603.
        b = profession;
    }
    return (c << 28) + (d << 16) + (t << 8) + b;
}

// Returns false and leaves info untouched for skill 0, an id without a record or an unknown sort
// method, so callers must test the result before reading info. The agent matters to the profession
// sort alone.
bool GmCtlSkillListGetGroup(unsigned sortMethod, unsigned skill, uint32_t agent, GmSkillListGroupInfo* info) {
    const ConstSkill* r = skill ? GmSkillGetRecord(skill, "GmCtlSkillListGetGroup") : nullptr;
    if (!r)
        return false;
    switch (sortMethod) {
    case SKILL_LIST_SORT_ATTRIBUTE: SkillSortByAttribute(r, info); return true;
    case SKILL_LIST_SORT_CHAPTER: SkillSortByChapter(r, info); return true;
    case SKILL_LIST_SORT_COST: SkillSortByCost(r, info); return true;
    case SKILL_LIST_SORT_ELITE: SkillSortByElite(r, info); return true;
    case SKILL_LIST_SORT_PROFESSION: SkillSortByProfession(r, agent, info); return true;
    case SKILL_LIST_SORT_RECHARGE: SkillSortByRecharge(r, info); return true;
    case SKILL_LIST_SORT_TYPE:
        // Sort code 0 throughout leaves the order of the type groups to their titles.
        SkillSortSet(info,
                     GmCtlSkillListTypeGroupCode(r->type, GmSkillGetComboState(r), GmSkillGetAttackCompat(r), r->flags,
                                                 r->profession),
                     0, GmSkillGetTypeText(skill));
        return true;
    case SKILL_LIST_SORT_ACTIVATION: SkillSortByActivation(r, info); return true;
    default:
        AssertFail("No valid case for switch variable 'sortMethod'", __FILE__, __LINE__);
        return false;
    }
}
