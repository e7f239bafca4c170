// Professions of character agents: primary, secondary, the secondary
// profession bits and the server's value, kept per agent.
#pragma once
#include <stdint.h>

enum : unsigned {
    PROFESSION_NONE = 11,                      // the professions' count, also "none"
    CHAR_UI_PROFESSION_BITS = 0x1000004d,      // CharUiProfession {agent, bits}
    CHAR_UI_PROFESSION = 0x1000004e,           // CharUiProfession {agent, primary, secondary}
};

struct CharUiProfession { uint32_t agent; uint32_t primary; uint32_t secondary; };

void ProfessionSet(uint32_t agent, uint32_t primary, uint32_t secondary, uint32_t value);
void OnProfessionSecondaryBits(uint32_t agent, uint32_t bits);
void ProfessionRemove(uint32_t agent);
// 1 when the profession is the agent's primary or secondary one.
unsigned ProfessionHas(uint32_t agent, uint32_t profession);
// PROFESSION_NONE without a record.
uint32_t ProfessionGetPrimary(uint32_t agent);
uint32_t CharCliGetSecondaryProfession(uint32_t agent);
// 0 without a record.
uint32_t CharCliFindSkillEntry3(uint32_t agent);
uint32_t ProfessionGetValue(uint32_t agent);
// The chapter a profession belongs to (0: every chapter).
unsigned ProfessionGetChapter(uint32_t profession);
