// Skill records: one per skill id below SKILLS (SKILLS itself means none).
#pragma once
#include <stdint.h>

enum : unsigned {
    SKILLS = 3433,
    SKILL_FLAG_ELITE = 0x4,
};

struct ConstSkill {
    uint32_t id;                 // equals the index
    uint32_t data1;
    uint32_t data2;
    uint32_t type;               // 0..29
    uint32_t flags;              // SKILL_FLAG_ELITE and others
    uint32_t flagWords[4];
    uint32_t data3;
    uint8_t profession;          // 0..10
    uint8_t attribute;           // 51 = none
    uint8_t title;               // 48 = none
    uint8_t reserved;
    uint32_t relatedSkill;       // SKILLS = none
    uint8_t dataBytes[4];
    uint8_t secondCost;
    uint8_t energyIndex;
    uint8_t healthSacrifice;
    uint8_t data4;
    uint16_t adrenaline;
    uint16_t data5;
    float activation;
    float afterCast;
    uint32_t valuePair1[2];
    uint32_t recharge;
    uint32_t contentKeys[2];
    uint32_t data6;
    uint32_t valuePair2[2];
    uint32_t valuePair3[2];
    float dataValues[2];
    uint32_t effects[6];         // 2077 = none
    uint32_t artFileId;          // the skill's art
    uint32_t artFileIdAlt;       // its alternative art, 0 = none
    uint32_t nameTextId;
    uint32_t conciseTextId;
    uint32_t descriptionTextId;
};

// The record of a skill; asserts the id and answers skill 0's record for an
// id out of range.
const ConstSkill* ConstSkillGet(unsigned skill);
