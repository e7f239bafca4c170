// Client-API transactions: every request of the client to the login server
// (and the wait for the game-server connection) is a heap object queued on
// one pending list and carried from new through connected and sent to
// answered, then completed, which posts its result record to the client
// context as an event-35 code.  Only the oldest pending transaction runs.
//
// Everything here runs on the thread of the client context.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "base/rtl/list.h"

struct EventContext;

enum : unsigned {
    // Type code bits.
    GC_TRANS_TYPE = 0x80000000,          // every client-API transaction
    GC_TRANS_PLAY = 0x40000000,          // the play family
    GC_TRANS_CLOSE_GAME = 0x20000000,    // cancel masks only: also close the game connection
    GC_TRANS_STATE_NOTICE = 0x10000000,  // post code 43 after completion
    GC_TRANS_NUMBER_MASK = 0xFFFF,

    // Cancel masks.
    GC_CANCEL_ALL = 0xFFFFFFFF,
    GC_CANCEL_ALL_KEEP_GAME = 0xDFFFFFFF,
    GC_CANCEL_PLAY_AND_GAME = 0x60000000,
    GC_CANCEL_PLAY = 0x40000000,

    // m_state
    GC_TRANS_NEW = 0,
    GC_TRANS_ANSWERED = 1,
    GC_TRANS_READY = 2,                  // the connection is up or being made
    GC_TRANS_SENT = 3,

    // m_error
    GC_ERROR_NONE = 0,
    GC_ERROR_CANCELLED = 1,
    GC_ERROR_GAME_CONNECT = 5,
    GC_ERROR_CONN_CHANGED = 7,
    GC_ERROR_SHOP_ITEMS = 10,
    GC_ERROR_STATE_NOTICE = 14,          // an error that also asks for code 43
    GC_ERROR_NO_ADDRESS = 26,
    GC_ERROR_NO_CONNECTION = 58,

    GC_CODE_CONN_STATE = 43,             // data: u32 1 when logged in, else 0
    GC_ADDRESS_WORDS = 6,
};

class GcTransaction {
public:
    // Transactions live on the heap front, zero-filled.
    static void* operator new(size_t bytes);
    static void operator delete(void* block);

    GcTransaction();

    // Unlinks the transaction from the pending list; bit 0 of flags also
    // frees it.
    virtual void Delete(unsigned flags);
    // Makes sure the connection of the protocol exists or is being made;
    // false to be called again later.  Login protocol: the login-server
    // connection of address set 1 with the cached address.
    virtual bool Connect();
    // Sends the request; may set GC_TRANS_STATE_NOTICE in m_type.
    virtual void Send();
    // Posts the result record (first word m_error) with the type's code.
    virtual void Complete() = 0;
    // A reply carried a text for this transaction (default: traced only).
    virtual void RecvText(const wchar_t* text);
    // A reply carried a server address record (default: ignored).
    virtual void RecvAddress(const uint32_t words[GC_ADDRESS_WORDS], unsigned value);

    // Runs the state machine as far as it can go now.
    void Step();

    TLink<GcTransaction> m_link;
    unsigned m_type;
    unsigned protocol;       // 0 game, 3 login
    unsigned m_state;
    unsigned m_error;
    unsigned m_connId;       // login connection the request went out on
    unsigned m_transId;

protected:
    virtual ~GcTransaction();
    // Stores m_error into the first word of record and posts it.
    void PostResult(unsigned code, void* record, unsigned bytes);
};

// Client start-up: results go to context (the active one when null).
// Shut-down deletes every pending transaction without completing it.
void GcTransactionStartup(EventContext* context);
void GcTransactionShutdown();
EventContext* GcTransactionGetContext();

// Posts event 35 {code, word} + data to the client context; false when there
// is none or the post was refused.
bool GcPostResult(unsigned code, unsigned word, const void* data, unsigned bytes);

// Sets the fields (state 0, error 0), takes a new id and appends the
// transaction to the pending list.
void GcTransactionInit(GcTransaction* transaction, unsigned type, unsigned protocol);
// Steps the oldest pending transaction while the one before completes.
void GcTransactionPump();
// Marks pending transactions cancelled: those sharing a high bit with mask,
// and, for a 16-bit mask, those of type number mask.  Bit 29 also closes
// the game connection.
void GcTransactionCancel(unsigned mask);
// The pending transaction with this id, or null.
GcTransaction* GcTransactionFind(unsigned transId);
// Answers the transaction transId when it waits for its reply (state 3):
// state 1 with error; true when the error is 0.  False and nothing done
// otherwise.
bool GcTransactionAnswer(unsigned transId, unsigned error);
// Number of pending transactions.
unsigned GcTransactionCount();
// Tests: the id counter (the next transaction takes counter + 1, never 0).
void GcTransactionSetLastId(unsigned id);
