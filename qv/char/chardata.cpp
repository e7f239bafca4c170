// Character data tables and value pools (chardata.h).
#include "qv/char/chardata.h"

#include <math.h>
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"

namespace {

// Packs and reads appearance bits, looks up attribute and skill costs, and keeps values that drift
// with time. The appearance functions all reach the bit layout through Slot and Mask. The skill
// range inverts the experience curve, then checks its answer against the curve itself. A pool
// holds a value and the time it was true, and changes of maximum or rate first settle it through
// CharPoolUpdate.
struct AppearanceSlot {
    unsigned slot;
    unsigned shift;
    unsigned width;
};
// The fields fill all 32 bits without overlap, from sex in bit 0 to race in bits 30 and 31, so
// widening one means shrinking another. Rows stand in slot order because Slot uses the slot as the
// index.
const AppearanceSlot s_appearanceSlot[CHAR_APPEARANCES] = {
    {0, 15, 5},     // face
    {1, 10, 5},     // hair colour
    {2, 24, 6},     // hair style
    {3, 20, 4},     // profession
    {4, 30, 2},     // race
    {5, 1, 4},      // height
    {6, 0, 1},      // sex
    {7, 5, 5},      // skin colour
};

// Entry r is the cost of going from rank r to r + 1; the last entry marks that rank 12 has no next
// rank.
const uint32_t s_attribPoints[CHAR_ATTRIB_RANKS] = {1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 16, 20, 0xFFFFFFFFu};

const uint32_t s_stepValues[CHAR_STEP_VALUES] = {50,  60,  70,  80,  90,  100, 125, 150, 175, 200, 250,
                                                 300, 350, 400, 475, 550, 625, 700, 800, 900, 1000};

const AppearanceSlot* Slot(unsigned slot) {
    if (slot >= CHAR_APPEARANCES) {
        AssertFail("slot < arrsize(s_appearanceSlot)", __FILE__, __LINE__);
        return nullptr;
    }
    const AppearanceSlot* data = &s_appearanceSlot[slot];
    ASSERT_MSG(data->slot == slot, "data.slot == slot");
    return data;
}

uint32_t Mask(unsigned width) {
    return (1u << width) - 1;
}

// The experience of the first skill point past the quadratic part.
const uint64_t kCurveJoin = 182600;

}  // namespace

// ---- appearance word ----

uint32_t CharDataAppearancePack(unsigned slot, uint32_t value) {
    const AppearanceSlot* data = Slot(slot);
    return data ? (value & Mask(data->width)) << data->shift : 0;
}

uint32_t CharDataAppearanceGet(unsigned slot, uint32_t appearance) {
    const AppearanceSlot* data = Slot(slot);
    return data ? (appearance >> data->shift) & Mask(data->width) : 0;
}

unsigned CharDataGetSlotValue(unsigned slot, unsigned appearance) {
    return CharDataAppearanceGet(slot, appearance);
}

// ---- attribute points ----

uint32_t CharDataAttribPointsForRank(unsigned level) {
    if (!(level < CHAR_ATTRIB_RANKS)) {
        AssertFail("level < arrsize(s_attribPoints)", __FILE__, __LINE__);
        return 0xFFFFFFFFu;
    }
    return level ? s_attribPoints[level - 1] : 0;
}

uint32_t CharDataAttribPointsNextRank(unsigned level) {
    if (!(level < CHAR_ATTRIB_RANKS)) {
        AssertFail("level < arrsize(s_attribPoints)", __FILE__, __LINE__);
        return 0xFFFFFFFFu;
    }
    return s_attribPoints[level];
}

// ---- experience ----

uint64_t CharDataExperienceGetSkillRequirement(uint64_t skills) {
    // Both formulas give 182600 at 22, so the curve joins without a jump. From there each point
    // costs a flat 15000.
    if (skills < 22)
        return (300 * skills + 1700) * skills;
    return 15000 * skills - 147400;
}

void CharDataExperienceGetSkillRange(uint32_t experience, uint32_t* current, uint32_t* next) {
    // Widened to 64 bits because adding 147400 below can pass 32 bits.
    const uint64_t e = experience;
    uint64_t skills;
    if (e >= kCurveJoin) {
        skills = (e + 147400) / 15000;
    } else {
        // Solves 300 s² + 1700 s = e for s; 2890000 is 1700 squared. Rounding can land one too
        // high: e = 1999 gives about 599.74, which rounds to 600 and yields 1, but point 1 needs
        // 2000, so the check below steps back to 0.
        const double root = sqrt(1200.0 * (double)e + 2890000.0) - 1700.0;
        skills = (uint64_t)floor(root + 0.5) / 600;
        if (e < CharDataExperienceGetSkillRequirement(skills))
            --skills;
        else if (e >= CharDataExperienceGetSkillRequirement(skills + 1))
            ++skills;
    }
    const uint64_t low = CharDataExperienceGetSkillRequirement(skills);
    const uint64_t high = CharDataExperienceGetSkillRequirement(skills + 1);
    ASSERT_MSG(e >= low, "experience >= CharDataExperienceGetSkillRequirement(skills)");
    ASSERT_MSG(e < high, "experience < CharDataExperienceGetSkillRequirement(skills + 1)");
    *current = (uint32_t)low;
    *next = high > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)high;
}

// ---- step table ----

uint32_t CharDataGetStepValue(unsigned index) {
    return s_stepValues[index < CHAR_STEP_VALUES ? index : CHAR_STEP_VALUES - 1];
}

uint32_t CharDataGetLevelValue(unsigned index) {
    return CharDataGetStepValue(index);
}

// ---- value pools ----

void CharPoolInit(CharPool* pool) {
    *pool = CharPool{1.0f, 1.0f, 0.0f, 0};
}

float CharPoolUpdate(CharPool* pool, uint32_t t) {
    // The unsigned difference stays right when the clock wraps: from 0xFFFFFF9C to 100 is 200 ms,
    // or 0.2 s.
    const float elapsed = (float)(uint32_t)(t - pool->time) * 0.001f;
    pool->time = t;
    const float old = pool->value;
    const float next = old + pool->rate * elapsed;
    // A degenerating pool stops at 0; one already at or below 0 sinks no
    // further.
    const float floor = old > 0.0f ? 0.0f : old;
    if (next > pool->maximum)
        pool->value = pool->maximum;
    else if (next < floor)
        pool->value = floor;
    else
        pool->value = next;
    return pool->value;
}

float CharPoolGetValue(const CharPool* pool, uint32_t t) {
    CharPool copy = *pool;
    return CharPoolUpdate(&copy, t);
}

float CharPoolSetDelta(CharPool* pool, uint32_t t, float base, float delta, bool floor) {
    // Time restarts at t and the pool's earlier value is not read, so drift since the last update
    // is dropped in favour of the caller's base.
    pool->time = t;
    float next = base + delta;
    if (next > pool->maximum) {
        next = pool->maximum;
    } else if (floor) {
        const float least = base > 0.0f ? 0.0f : base;
        if (next < least)
            next = least;
    }
    pool->value = next;
    return next;
}

void CharPoolSetFraction(CharPool* pool, uint32_t t, float fraction) {
    // Written as a negated comparison so that a NaN, which compares false, is refused too.
    if (!(fraction <= 1.0f)) {
        LogMsg(LOG_SEVERITY_WARNING, "CharPoolSetFraction: fraction %f refused: above 1", (double)fraction);
        return;
    }
    pool->value = fraction * pool->maximum;
    pool->time = t;
}

void CharPoolSetValue(CharPool* pool, uint32_t t, float v) {
    pool->value = v < pool->maximum ? v : pool->maximum;
    pool->time = t;
}

int CharPoolSetMax(CharPool* pool, uint32_t t, uint32_t range, bool carry) {
    if (!range) {
        LogMsg(LOG_SEVERITY_WARNING, "CharPoolSetMax: range 0 refused");
        return 0;
    }
    const float maximum = (float)range;
    if (pool->maximum == maximum)
        return 0;
    // Settles the elapsed time under the old maximum first; otherwise growth that the old cap had
    // stopped would be counted.
    CharPoolUpdate(pool, t);
    const float change = maximum - pool->maximum;
    pool->maximum = maximum;
    // Raising 100 to 120 with carry turns a value of 80 into 100. Without carry, a value above a
    // lowered maximum stays until the next CharPoolUpdate caps it.
    if (carry) {
        pool->value += change;
        if (pool->value > maximum)
            pool->value = maximum;
    }
    return 1;
}

int CharPoolSetRate(CharPool* pool, uint32_t t, float rate) {
    if (pool->rate == rate)
        return 0;
    // The time up to t must be counted at the old rate before the new one is stored.
    CharPoolUpdate(pool, t);
    pool->rate = rate;
    return 1;
}
