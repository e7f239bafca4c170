// Skill records, energy steps and the skill-bar checks.  The records are
// generated (constskilldata.cpp).
#include "qv/const/constskill.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "qv/const/constdata.h"

namespace {

// Reads the skill and energy tables, scales skill values by level and finds the conflicts on a
// skill bar. The getters assert an index out of range and go on with entry 0. ConstSkillCheckBar
// gets its own skill that way but tests the bar's ids itself, as skill 0 in place of a bad id
// could mark a false conflict.
const unsigned TITLE_EXCLUSIVE_A = 5;
const unsigned TITLE_EXCLUSIVE_B = 6;
const unsigned LIMIT_THREE_MAX = 3;

}  // namespace

const ConstSkill* ConstSkillGet(unsigned skill) {
    if (!(skill < CONST_ARRSIZE(g_constSkill))) {
        AssertFail("index < arrsize(s_skill)", __FILE__, __LINE__);
        skill = 0;
    }
    return &g_constSkill[skill];
}

const uint32_t* ConstSkillGetEnergy(unsigned index) {
    if (!(index < CONST_ARRSIZE(g_constEnergy))) {
        AssertFail("index < arrsize(s_energyTable)", __FILE__, __LINE__);
        index = 0;
    }
    return &g_constEnergy[index];
}

unsigned ConstSkillScaleValue(unsigned level, unsigned lo, unsigned hi) {
    const long long d = ((long long)(int)hi - (int)lo) * (long long)level;
    // Division truncates towards zero, so a negative difference is rounded on its absolute value.
    // From 20 down to 10 at level 5, d is -50, the step -(57 / 15) = -3 and the result 17.
    const long long step = d >= 0 ? (d + 7) / 15 : -((-d + 7) / 15);
    const long long result = (int)lo + step;
    if (result < 0) {
        AssertFail("(int)result >= 0", __FILE__, __LINE__);
        return 0;
    }
    return (unsigned)result;
}

unsigned ConstSkillCheckBar(unsigned skill, unsigned slot, const uint32_t* bar) {
    const ConstSkill* own = ConstSkillGet(skill);
    unsigned mask = 0;
    unsigned limitThree = 0;
    for (unsigned i = SKILL_BAR_SLOTS; i-- > 0;) {
        if (!(bar[i] < CONST_ARRSIZE(g_constSkill))) {
            // A bar from the server may name anything: such a slot conflicts
            // with nothing.
            AssertFail("hotkeySkills[hotkey] < arrsize(s_skill)", __FILE__, __LINE__);
            continue;
        }
        const ConstSkill* other = &g_constSkill[bar[i]];
        bool marked = false;
        // The slot itself is not left out here: if it already holds the skill, it is marked too.
        if (bar[i] == skill && !(own->flags & SKILL_FLAG_REPEATABLE))
            marked = true;
        if (i != slot && (own->flags & other->flags & SKILL_FLAG_ELITE))
            marked = true;
        // Counting runs down from slot 7 and marks from the third match on: with matches in slots
        // 6, 4 and 1, this rule marks only slot 1.
        if (i != slot && (own->flags & other->flags & SKILL_FLAG_LIMIT_THREE) && ++limitThree >= LIMIT_THREE_MAX)
            marked = true;
        if ((own->title == TITLE_EXCLUSIVE_A && other->title == TITLE_EXCLUSIVE_B) ||
            (own->title == TITLE_EXCLUSIVE_B && other->title == TITLE_EXCLUSIVE_A))
            marked = true;
        if (marked)
            mask |= 1u << i;
    }
    return mask;
}

bool ConstSkillIsTypeA(unsigned type) {
    return type == 3 || type == 15 || type == 16 || type == 20;
}
