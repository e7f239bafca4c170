// Character data tables and value pools: small, stateless pieces of
// character arithmetic shared by the character client, the character views,
// character creation and the windows.  The packed appearance word holds a
// character's eight appearance properties; the attribute table gives the
// point cost of each rank; the experience curve gives the experience of each
// skill point; the step table prices skills; a value pool is a health-like
// quantity that regenerates or degenerates on the agent engine's clock.
#pragma once
#include <stdint.h>

#include "qv/const/constchar.h"

enum : unsigned {
    CHAR_SLOT_FACE = 0,
    CHAR_SLOT_HAIR_COLOR = 1,
    CHAR_SLOT_HAIR_STYLE = 2,
    CHAR_SLOT_PROFESSION = 3,
    CHAR_SLOT_RACE = 4,
    CHAR_SLOT_HEIGHT = 5,
    CHAR_SLOT_SEX = 6,
    CHAR_SLOT_SKIN_COLOR = 7,
    CHAR_SLOTS = 8,
    CHAR_APPEARANCE_PROFESSION = CHAR_SLOT_PROFESSION,
    CHAR_APPEARANCE_RACE = CHAR_SLOT_RACE,
    CHAR_APPEARANCE_SEX = CHAR_SLOT_SEX,

    CHAR_ATTRIB_RANKS = 13,         // entries of the attribute point table
    CHAR_STEP_VALUES = 21,
};
// The appearance word's slots are the appearance properties of the tables.
static_assert((unsigned)CHAR_APPEARANCES == (unsigned)CHAR_SLOTS, "one slot per appearance property");

// ---- appearance word ----
// The value (masked to the slot's width) at the slot's position; a slot
// above 7 asserts and gives 0.
uint32_t CharDataAppearancePack(unsigned slot, uint32_t value);
// The slot's field of a packed word; a slot above 7 asserts and gives 0.
uint32_t CharDataAppearanceGet(unsigned slot, uint32_t appearance);
// The character queries' reader of a slot (the same as CharDataAppearanceGet).
unsigned CharDataGetSlotValue(unsigned slot, unsigned appearance);

// ---- attribute points ----
// The points that reaching the rank cost from the rank below (0 for rank 0).
uint32_t CharDataAttribPointsForRank(unsigned level);
// The points the next rank costs (0xFFFFFFFF at the top rank 12).
uint32_t CharDataAttribPointsNextRank(unsigned level);

// ---- experience and skill points ----
// The experience at which the s-th skill point is reached (64 bits: the
// curve passes 32 bits near s = 286,000).
uint64_t CharDataExperienceGetSkillRequirement(uint64_t skills);
// The experience range of the skill point the experience lies in: its
// requirement and the next one (0xFFFFFFFF when that lies past 32 bits).
void CharDataExperienceGetSkillRange(uint32_t experience, uint32_t* current, uint32_t* next);

// ---- step table ----
// Entry index of the 21-step price table; above 20 the last (1000).
uint32_t CharDataGetStepValue(unsigned index);
// The same table as the character client reads it: the skill trainer's
// gold price of the next skill, indexed by the skill points gained but
// unspent.
uint32_t CharDataGetLevelValue(unsigned index);

// ---- value pools ----
// A pool's value was true at time (milliseconds of the agent clock) and
// changes by rate units a second, capped by the maximum.
struct CharPool {
    float value;
    float maximum;
    float rate;
    uint32_t time;
};
static_assert(sizeof(CharPool) == 16, "value pool layout");

void CharPoolInit(CharPool* pool);
// Advances the pool to t (the unsigned difference from its time: a t
// before it counts as a very long time) and returns the value.
float CharPoolUpdate(CharPool* pool, uint32_t t);
// The value CharPoolUpdate(t) would give, the pool unchanged.
float CharPoolGetValue(const CharPool* pool, uint32_t t);
// Sets the value to base + delta at t, capped by the maximum; with floor, a
// result below the floor of base (0 when base is positive, else base) is
// raised to it.  Returns the new value.
float CharPoolSetDelta(CharPool* pool, uint32_t t, float base, float delta, bool floor);
// The value becomes the fraction of the maximum at t.  A fraction above 1
// or not a number is refused (logged): it comes from the server.
void CharPoolSetFraction(CharPool* pool, uint32_t t, float fraction);
// The value becomes v (at most the maximum) at t.
void CharPoolSetValue(CharPool* pool, uint32_t t, float v);
// A new maximum from t; with carry the value follows its change (growing
// at most to the new maximum).  0 when the maximum was already range (or,
// logged, when range is 0), else 1.
int CharPoolSetMax(CharPool* pool, uint32_t t, uint32_t range, bool carry);
// A new rate from t; 0 when it was already the rate, else 1.
int CharPoolSetRate(CharPool* pool, uint32_t t, float rate);
