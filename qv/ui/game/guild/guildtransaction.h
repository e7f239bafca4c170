// Guild transactions: every guild request of the guild window goes through
// GuildTransactionStart, which keeps a record of it until the guild
// client reports the result (UI message 0x100000DD {id, result code}); the
// window then calls GuildTransactionComplete, which posts the success text
// to the chat or shows the failure's error text.
#pragma once
#include <stdint.h>

enum : unsigned {
    TRANSACTION_NONE = 0,
    TRANSACTION_DEMOTE = 1,
    TRANSACTION_PASS_LEADERSHIP = 2,
    TRANSACTION_DISBAND = 3,
    TRANSACTION_ACCEPT_INVITE = 4,
    TRANSACTION_ACCEPT_MEMBERSHIP = 5,
    TRANSACTION_INVITE_GUILD = 6,
    TRANSACTION_DECLINE_INVITE = 7,
    TRANSACTION_DECLINE_MEMBERSHIP = 8,
    TRANSACTION_INVITE_GUEST = 9,
    TRANSACTION_INVITE_MEMBER = 10,
    TRANSACTION_REMOVE_GUEST = 11,
    TRANSACTION_REMOVE_GUILD = 12,
    TRANSACTION_KICK_MEMBER = 13,
    TRANSACTION_LEAVE_ALLIANCE = 14,
    TRANSACTION_LEAVE_GUILD = 15,
    TRANSACTION_PROMOTE = 16,
    TRANSACTION_CANCEL_GUILD_INVITE = 17,
    TRANSACTION_CANCEL_MEMBER_INVITE = 18,
    TRANSACTIONS = 19,
};

enum : unsigned {
    GUILD_TRANSACTION_NAME_CHARS = 32,
    GUILD_TRANSACTION_STR_GENERIC = 617,    // {10: kind text, 8: name, 1: code}
    GUILD_TRANSACTION_STR_CODE_11 = 71292,  // {7: name}
    GUILD_TRANSACTION_SOUND_MEMBERSHIP = 134892,
};

// A pending request; kept by value.
struct GuildTransaction {
    uint32_t type;
    uint32_t id;
    wchar_t name[GUILD_TRANSACTION_NAME_CHARS];     // always terminated
};

// The manager exists while a guild window exists (asserts
// "!s_transactionMgr" when created twice).  Transaction ids come from one
// counter for the program's run, so that a late result of a closed
// window's request never completes a request of the next window.
void GuildTransactionMgrCreate();
void GuildTransactionMgrDestroy();

// Starts a request of a kind.  operand: the member or typed name
// (const wchar_t*), the invitation index or the guild index as the kind
// asks, 0 for kinds 3, 14 and 15; name: what the texts name (null for
// none).  Returns the transaction id, or 0 when the request was refused
// (or answered) while it was being made, or could not be made.
unsigned GuildTransactionStart(unsigned type, uintptr_t operand, const wchar_t* name);
// The result of a request: code 0 posts the kind's success text to the
// chat, any other code shows the failure's error text.  Ids without a
// pending record are ignored.
void GuildTransactionComplete(unsigned id, unsigned code);

// The pending records (for the window's tests): count and record i.
unsigned GuildTransactionPendingCount();
const GuildTransaction* GuildTransactionPendingAt(unsigned index);

// Texts of the kinds: the success text, the text naming the kind, and
// the error text of a failed request (GUILD_TRANSACTION_STR_GENERIC when
// the pair has none of its own).
unsigned GuildTransactionSuccessTextId(unsigned type);
unsigned GuildTransactionKindTextId(unsigned type);
unsigned GuildTransactionErrorTextId(unsigned type, unsigned code);
