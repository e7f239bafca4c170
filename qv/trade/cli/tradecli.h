// Trade client: the trade window's session with another player.
#pragma once

// Ends every trade session on leaving a game server.  Not built yet: logs
// "not built" and changes nothing.
void TradeCliReset();
