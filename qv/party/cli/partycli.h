// Party client senders: the travel orders that go to the game server while
// the player is connected to one.
#pragma once
#include <stdint.h>

enum : unsigned {
    PARTY_MSG_TRAVEL_GUILD_HALL = 184,  // {16-byte guild id, value (1 byte)}
    PARTY_MSG_TRAVEL_MAP = 185,         // {map (2), territory (1), district (2), language (1), value (1)}
    PARTY_MSG_TRAVEL_NO_PLACE = 186,    // {value (1)}
};

// Each sends its message on the game connection; without one nothing is
// sent and false is returned.
bool PartyCliSendMsg184(const uint8_t guildId[16], unsigned value);
bool PartyCliSendMsg185(unsigned mapId, unsigned territory, unsigned district, unsigned language, unsigned value);
bool PartyCliSendMsg186(unsigned value);

// The party client's state on leaving a game server.  Not built yet: logs
// "not built" and changes nothing.
void PartyCliReset();
// The id of the player's own party (0: none).  Not built yet: logs "not
// built" and answers 0.
uint32_t PartyCliGetOwnPartyId();
