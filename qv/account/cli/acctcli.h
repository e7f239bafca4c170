// Account client: what the game server says about the account as a whole
// (features and their counts, promotions, unlocks, account flags).
#pragma once

// Unlocks of an account feature still to use: count - used, or 0.
unsigned AcctCliGetUnlockRemaining(unsigned feature);
