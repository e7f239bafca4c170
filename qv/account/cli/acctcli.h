// Account client: what the game server says about the account as a whole
// (features and their counts, time-limited promotions, the PvP unlocks the
// account owns with their own modifier codes, unlocked skills, account flag
// bits) and the player's templates (accttemplate.h).  Its state lives in
// property slot 10; every change is announced to the interface.
#pragma once
#include <stdint.h>
#include <wchar.h>

#include "base/rtl/array.h"
#include "base/rtl/bitarray.h"

enum : unsigned {
    ACCT_PVP_UNLOCKS = 390,          // unlock indices stay below this
    ACCT_PROMOTION_WARNINGS = 6,
    ACCT_PROMOTION_NONE = 10,        // AcctCliGetPromotionCount without one

    // Interface messages.
    ACCT_UI_FEATURE = 0x10000001,
    ACCT_UI_FLAG_CLEARED = 0x100000A5,
    ACCT_UI_UNLOCK_REMOVED = 0x100000A6,
    ACCT_UI_SKILL_LOCKED = 0x100000A7,
    ACCT_UI_FLAG_SET = 0x100000BC,
    ACCT_UI_FLAGS_REPLACED = 0x100000BD,
    ACCT_UI_UNLOCK_SET = 0x100000BE,
    ACCT_UI_SKILL_UNLOCKED = 0x100000C1,
    ACCT_UI_SKILLS_REPLACED = 0x100000C2,
    ACCT_UI_TEXT = 0x100000C4,
    ACCT_UI_UNLOCKS_COMMITTED = 0x100000FA,
    ACCT_UI_PROMOTION_REMOVED = 0x10000144,
    ACCT_UI_PROMOTION_RUNNING = 0x10000145,
    ACCT_UI_PROMOTION_WARNING = 0x10000146,
};

struct AccountFeature {
    uint32_t id;
    uint32_t count;
    uint32_t used;
};

// Times are seconds of TimeGetSeconds.
struct AccountPromotion {
    uint32_t kind;
    uint32_t duration;
    uint32_t startDeadline;   // when the running entry ends
    uint32_t expiry;          // absolute end of the entry
    uint32_t warned;          // bit i: warning i done
};

struct AccountUnlockEntry {
    uint32_t unlockIndex;
    uint32_t firstCode;       // index in the code array
    uint32_t codeCount;
};

struct AccountUnlockSet {
    TArray<uint32_t> codes{64};
    TArray<AccountUnlockEntry> entries{21};   // ascending by unlock index
    TBitArray owned{16};
};

// Interface records (valid during the broadcast).
struct AccountUiFlagSet {
    uint32_t bit, value1, value2, value3;
};
struct AccountUiUnlockSet {
    uint32_t unlockIndex;
    const wchar_t* text;
    const wchar_t* value;
    uint32_t recordWord;      // the first word of the unlock's constant record
};
struct AccountUiPromotion {
    uint32_t kind;
    uint32_t remaining;
    uint32_t expiryFromNow;
    uint32_t expiry;
};
struct AccountUiPromotionWarning {
    uint32_t kind;
    uint32_t remaining;
    uint32_t zero;
};

// The promotion warning thresholds in seconds.
extern const uint32_t g_acctPromotionWarnings[ACCT_PROMOTION_WARNINGS];

// The feature's count, 0 without an entry.
unsigned AcctCliGetUnlockSlot(unsigned feature);
// Unlocks of an account feature still to use: count - used, or 0.
unsigned AcctCliGetUnlockRemaining(unsigned feature);
// The kind of the running promotion; ACCT_PROMOTION_NONE without one.
unsigned AcctCliGetPromotionCount();
// The unlock's display text and value composed by the item client from the
// account's own codes when it owns the unlock, else the constant codes.
void AcctCliGetUnlockInfo(unsigned unlockIndex, unsigned mode, const wchar_t** text, const wchar_t** value);
// The owned-unlock bits (committed) and the unlocked-skill bits.
void AcctCliGetData2(const TBitArray** out);
void AcctCliGetData(const TBitArray** out);
bool AcctCliTestFlagBit(unsigned bit);
// A pending unlock list has been committed.
bool AcctCliTestFlag();
// The account's features in id order (tests and windows).
const TArray<AccountFeature>& AcctCliGetFeatures();
const TArray<AccountPromotion>& AcctCliGetPromotions();
// The committed and the pending unlock data.
const AccountUnlockSet& AcctCliGetUnlocks();
const AccountUnlockSet& AcctCliGetPendingUnlocks();

// Drops the per-connection state (features, promotions, an unfinished
// pending unlock list) when the game-server connection ends; committed
// unlocks, the bit sets and the templates stay.
void AcctCliReset();
// Called when the game-server connection is made: nothing to do.
void AcctCliForwardReset();

// Handlers of the server's messages 16-30.
int AcctCliRecv16(const void* msg, void* user);
int AcctCliRecv17(const void* msg, void* user);
int AcctCliRecv18(const void* msg, void* user);
int AcctCliRecv19(const void* msg, void* user);
int AcctCliRecv20(const void* msg, void* user);
int AcctCliRecv21(const void* msg, void* user);
int AcctCliRecv22(const void* msg, void* user);
int AcctCliRecv23(const void* msg, void* user);
int AcctCliRecv24(const void* msg, void* user);
int AcctCliRecv25(const void* msg, void* user);
int AcctCliRecv26(const void* msg, void* user);
int AcctCliRecv27(const void* msg, void* user);
int AcctCliRecv28(const void* msg, void* user);
int AcctCliRecv29(const void* msg, void* user);
int AcctCliRecv30(const void* msg, void* user);
