// Teams of a game map: their look-ups.
#pragma once
#include <stdint.h>

struct MsnTeamParty;
MsnTeamParty* MsnTeamFind(uint32_t teamToken, unsigned n);
MsnTeamParty* MsnTeamGetByIndex(uint32_t partyId);
