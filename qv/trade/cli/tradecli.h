// Trade client: the trade window's session with another player.
#pragma once

// Ends every trade session on leaving a game server.  Not built yet: logs
// "not built" and changes nothing.
void TradeCliReset();

// Whether the name is the current trade partner's.  Not built yet: logs
// "not built" and answers false.
bool TradeCliIsPartnerName(const wchar_t* name);
