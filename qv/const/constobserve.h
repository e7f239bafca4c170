// Observer categories and tournament tickets and types.
#pragma once
#include <stdint.h>
#include <wchar.h>

enum : unsigned {
    OBSERVE_CATEGORIES = 10,
    TOURNAMENT_TICKETS = 32,
};

// What the type text reads of a tournament record.
struct ConstTournamentRecord {
    uint32_t type;
    uint32_t values[2];
};

unsigned ConstObserveGetCategoryName(unsigned category);
unsigned ConstObserveGetCategoryText(unsigned category);
unsigned ConstTournamentGetTicketName(unsigned ticketType);
const wchar_t* ConstTournamentGetTypeText(const ConstTournamentRecord* record);
