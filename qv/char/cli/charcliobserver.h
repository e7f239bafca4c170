// Observed characters: the scheduling of the character client's elements on
// the agent engine's server clock.
#pragma once
#include <stdint.h>

class CAgentTimer;

// Schedules the element at the earliest of times[i] whose bit i is set in
// mask (i below count; times compared with wrap-around), or takes it out of
// its timer queue when mask is 0.
void AgentTimerSetEarliest(CAgentTimer* element, uint32_t mask, unsigned count, const uint32_t* times);

// The primary profession of an agent; CHAR_PROFESSIONS (11) without a
// record.
uint32_t CharCliGetPrimaryProfession(uint32_t agent);
