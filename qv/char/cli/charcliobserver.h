// Observed characters: the ranking of the teams of a watched match, and the
// scheduling of the character client's elements on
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

enum : uint32_t {
    // {CharUiObservedTeams}: the observed teams, best placed first.
    CHAR_UI_OBSERVED_TEAMS = 0x1000010C,
    CHAR_OBSERVER_PERIOD_MS = 5000,
};

struct CharUiObservedTeams {
    uint32_t count;
    const uint32_t* teamTokens;
};

// Watch an agent (its view gets the focus) or a map marker (an index into
// the markers), and rank the teams around it at once.
void ObserverSetAgent(uint32_t agent);
void ObserverSetMarker(uint32_t marker);
// Ranks the teams of the players in the map around the observed agent or
// marker and announces their order; again in 5 seconds.  With nothing
// observed nothing is announced and the rankings stop.
void ObserverRecompute();
void CharCliBuildObservedParties();
