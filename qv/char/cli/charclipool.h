// Agent pools and player statistics: the three value pools of every agent,
// which regenerate or degenerate on the agent clock between the server's
// messages, and the player's statistics, published to the windows once the
// character view has played what was queued before their change.
#pragma once
#include <stdint.h>

struct AgentPools;

enum : uint32_t {
    CHAR_UI_STAT_CHANGED = 0x10000066,      // (stat index)
    CHAR_STAT_CHAT_TEXT = 84410,
    CHAR_STAT_CHAT_STAT = 9,
};

// The agent's pools, the table grown to it (new elements full and
// resting); null (logged) for an id at or past the agent id limit.
AgentPools* AgentPoolsGet(uint32_t agent, bool zero);
// Value types 32, 41 and 42 (other types: nothing).  A maximum of 0 is
// refused with a log line.
void AgentPoolsApplyValue(AgentPools* pools, unsigned type, uint32_t value);
// Float types 16, 33, 34, 43, 44, 52, 55 and 62 (other types: nothing).  A
// value that is not finite, or a fraction above 1, is refused with a log
// line.
void AgentPoolsApplyFloat(AgentPools* pools, unsigned type, float x);
// Pool 1's value and rate as fractions of its maximum.
void AgentPoolsSetFractions(AgentPools* pools, float valueFraction, float rateFraction);
// The status word; the dead bit empties pools 2, 0 and 1 and stops them.
void AgentPoolsSetStatus(AgentPools* pools, uint32_t flags);

// Statistics: the 15 values the server sets (each broadcast whose published
// value was not 0 and changes), an increment (published after the pending
// actions), and the publication itself.
void CharCliStatsSet(const uint32_t values[15]);
void CharCliStatIncrement(unsigned stat, int32_t amount);
void CharCliStatPublishCallback();
