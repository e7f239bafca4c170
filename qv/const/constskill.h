// Skill records: one per skill id below SKILLS (SKILLS itself means none),
// the energy steps of their costs, and the checks of a skill bar.
#pragma once
#include <stdint.h>

enum : unsigned {
    SKILLS = 3433,
    SKILL_ENERGY_STEPS = 19,
    SKILL_BAR_SLOTS = 8,
    SKILL_FLAG_SECOND_COST = 0x1,    // the tool tip shows the second cost
    SKILL_FLAG_ELITE = 0x4,          // at most one on a bar; its own image frame
    SKILL_FLAG_REPEATABLE = 0x10,    // may stand on a bar more than once
    SKILL_FLAG_LIMIT_THREE = 0x80000,// at most three on a bar
    SKILL_VALUE_MAINTAINED = 0x20000,// in valuePair1[0]: a maintained skill
    SKILL_TITLE_NONE = 48,
    SKILL_ATTRIBUTE_NONE = 51,
    SKILL_EFFECT_NONE = 2077,
};

struct ConstSkill {
    uint32_t id;                 // equals the index
    uint32_t data1;
    uint32_t data2;
    uint32_t type;               // 0..29
    uint32_t flags;              // SKILL_FLAG_*
    uint32_t flagWords[4];
    uint32_t data3;
    uint8_t profession;          // 0..10
    uint8_t attribute;           // SKILL_ATTRIBUTE_NONE = none
    uint8_t title;               // SKILL_TITLE_NONE = none
    uint8_t reserved;
    uint32_t relatedSkill;       // SKILLS = none
    uint8_t dataBytes[4];
    uint8_t secondCost;
    uint8_t energyIndex;         // index into the energy steps
    uint8_t healthSacrifice;     // per cent
    uint8_t data4;
    uint16_t adrenaline;
    uint16_t data5;
    float activation;            // seconds, 0 = instant
    float afterCast;
    uint32_t valuePair1[2];      // at attribute level 0 and 15
    uint32_t recharge;           // seconds; 0 and 0x7FFFFFFF: none
    uint32_t contentKeys[2];
    uint32_t data6;
    uint32_t valuePair2[2];
    uint32_t valuePair3[2];
    float dataValues[2];
    uint32_t effects[6];         // SKILL_EFFECT_NONE = none
    uint32_t artFileId;          // the skill's art
    uint32_t artFileIdAlt;       // its alternative art, 0 = none
    uint32_t nameTextId;
    uint32_t conciseTextId;
    uint32_t descriptionTextId;
};
static_assert(sizeof(ConstSkill) == 160, "skill record layout");

// The record of a skill; asserts the id and answers skill 0's record for an
// id out of range.
const ConstSkill* ConstSkillGet(unsigned skill);
// The energy of an energy cost index (asserts; step 0 out of range).
const uint32_t* ConstSkillGetEnergy(unsigned index);
// lo + round((hi - lo) x level / 15); 0 when that is negative.
unsigned ConstSkillScaleValue(unsigned level, unsigned lo, unsigned hi);
// The mask of bar slots (bit i = slot i) whose skill conflicts with `skill`
// placed at `slot` of the bar's SKILL_BAR_SLOTS skill ids.
unsigned ConstSkillCheckBar(unsigned skill, unsigned slot, const uint32_t* bar);
// True for skill types 3, 15, 16 and 20.
bool ConstSkillIsTypeA(unsigned type);
