// Account client: what the game server says about the account as a whole
// (features and their counts, promotions, unlocks, account flags).
#pragma once

// Unlocks of an account feature still to use: count - used, or 0.
unsigned AcctCliGetUnlockRemaining(unsigned feature);

// The account client's map state (on connecting to a game server) and its
// whole state (on leaving it).  Not built yet: each logs "not built" and
// changes nothing.
void AcctCliForwardReset();
void AcctCliReset();
