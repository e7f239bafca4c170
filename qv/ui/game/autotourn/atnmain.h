// The automated tournament window's rules that do not depend on its
// frames: the tournament state, the generated name's parts, the instance
// shown for a tournament and the order of the tournament list.
#pragma once
#include <stdint.h>

#include <vector>

enum : unsigned {
    ATN_TEXT_NONE = 100298,
    ATN_TYPES = 2,
    ATN_PERIODS = 6,
    ATN_MSG_SHOWN_QUERY = 0x10000186,   // {out: shown}
    ATN_MSG_SHOWN = 0x10000188,         // {1} created, {0} destroyed
    ATN_REQUEST_SECONDS = 5,
};

// 0 when the period is 1; else 1 when the progress is 0, 2 while it is
// below the limit, 3 when it is not.
unsigned AtnTournamentState(uint32_t period, uint32_t limit, uint32_t progress);

// The parts of a generated name: the name format gets {A, Q, P}; Q is
// text 88057 {C, S, R} for type 1 (the month of the second time choosing
// P, R, S, A and C; months outside 1-12 all 10666) and text 76873 for
// type 0.  An unknown type gives no parts (false, logged).
struct AtnNameParts {
    unsigned a;         // text id
    unsigned q;         // text id of Q
    unsigned qArgs[3];  // C, S, R (type 1), else 0
    unsigned p;         // text id
};
bool AtnGeneratedNameParts(uint32_t type, unsigned month, AtnNameParts* out);

// The instance shown for a tournament chosen without one: the remembered
// one while it is below the instance count, else the player's own, else 1.
uint32_t AtnChooseInstance(uint32_t remembered, uint32_t instanceCount, uint32_t playerInstance);

// The list order: start time ascending, equal start times by id.
struct AtnListKey {
    uint32_t id;
    uint64_t start;
};
void AtnSortList(std::vector<AtnListKey>* keys);

// The text of a tournament type (59856 or 61748) and of a period's line
// (62465's parameter); unknown values give neutral text (100298, logged).
unsigned AtnTypeText(uint32_t type);
unsigned AtnPeriodText(uint32_t period);
