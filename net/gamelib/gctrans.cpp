// Client-API transactions: the pending list, the state machine and the pump.
#include "net/gamelib/gctrans.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/log.h"
#include "engine/event/event.h"
#include "net/gamelib/gcconn.h"
#include "net/gamelib/gcrouter.h"

namespace {

// Runs queued requests one at a time, oldest first. GcTransactionInit numbers a transaction and
// appends it to s_pending; GcTransactionPump then calls Step on the head, which connects, sends
// and waits, and returns when nothing more can happen yet. Replies and cancellations only change
// m_state or m_error, through GcTransactionAnswer and GcTransactionCancel, so a later pump has to
// carry the transaction on to Complete and deletion. Results leave through GcPostResult, which
// needs the context set by GcTransactionStartup.
TList<GcTransaction> s_pending(LINK_OFFSET(GcTransaction, m_link));
unsigned s_lastTransId;
EventContext* s_context;
bool s_pumping;

// Status of the transaction's protocol: 0 (connection up or being made for
// the game protocol), NET_PENDING or an error code.  connId: the current
// login connection's id (0 for the game protocol).
int QueryStatus(unsigned protocol, unsigned* connId) {
    const GcServices* services = GcGetServices();
    *connId = 0;
    if (protocol == GC_PROTOCOL_AUTH) {
        if (services->authGetStatus)
            return services->authGetStatus(connId);
        return GcAuthServerStatus();
    }
    // connId stays 0 on this path, so the id comparison in Step cannot fail for a game
    // transaction.
    if (services->gameGetStatus)
        return (int)services->gameGetStatus();
    return GC_ERROR_GAME_CONNECT;
}

void TransPostConnState(unsigned loggedIn) {
    GcPostResult(GC_CODE_CONN_STATE, 0, &loggedIn, sizeof(loggedIn));
}

}  // namespace

void* GcTransaction::operator new(size_t bytes) {
    return ALLOC(bytes, MEM_FLAG_ZERO);
}

void GcTransaction::operator delete(void* block) {
    FREE(block);
}

GcTransaction::GcTransaction()
    : m_type(0), protocol(0), m_state(GC_TRANS_NEW), m_error(0), m_connId(0), m_transId(0) {}

GcTransaction::~GcTransaction() {
    m_link.Unlink();
}

void GcTransaction::Delete(unsigned flags) {
    // The destructor unlinks again, so both paths rely on Unlink being harmless for a link that is
    // already out of the list.
    m_link.Unlink();
    if (flags & 1)
        delete this;
    else
        this->~GcTransaction();
}

bool GcTransaction::Connect() {
    if (protocol == GC_PROTOCOL_AUTH) {
        NetAddr cached;
        memset(&cached, 0, sizeof(cached));
        if (GcGetServices()->authGetCachedAddress)
            GcGetServices()->authGetCachedAddress(&cached);
        GcAuthServerConnect(GC_AUTH_SET_DEFAULT, &cached);
    }
    return true;
}

void GcTransaction::Send() {}

void GcTransaction::RecvText(const wchar_t* text) {
    LogMsg(0, "GcApi: %#x received '%S'", m_type, text ? text : L"");
}

void GcTransaction::RecvAddress(const uint32_t[GC_ADDRESS_WORDS], unsigned) {}

void GcTransaction::PostResult(unsigned code, void* record, unsigned bytes) {
    // A null record, or one shorter than four bytes, is posted without the error word.
    if (record && bytes >= sizeof(uint32_t))
        memcpy(record, &m_error, sizeof(uint32_t));
    GcPostResult(code, 0, record, bytes);
}

void GcTransaction::Step() {
    if (protocol != GC_PROTOCOL_GAME && protocol != GC_PROTOCOL_AUTH) {
        AssertFail("No valid case for switch variable 'protocol'", __FILE__, __LINE__);
        TransPostConnState(0);
        Delete(1);
        return;
    }
    while (!m_error) {
        unsigned oldState = m_state;
        if (m_state == GC_TRANS_ANSWERED)
            break;
        if (m_state == GC_TRANS_NEW) {
            // The state is still GC_TRANS_NEW here, so the next pump calls Connect again.
            if (!Connect())
                return;
            m_state = GC_TRANS_READY;
        } else if (m_state == GC_TRANS_READY) {
            unsigned connId;
            int status = QueryStatus(protocol, &connId);
            m_connId = connId;
            if (!status) {
                // The state becomes GC_TRANS_SENT only after Send returns, so GcTransactionAnswer
                // refuses an answer given from inside Send. An m_error set by Send ends the loop
                // and completes the transaction at once.
                Send();
                m_state = GC_TRANS_SENT;
            } else if (status == NET_PENDING) {
                return;
            } else {
                m_error = (unsigned)status;
            }
        } else {
            unsigned connId;
            int status = QueryStatus(protocol, &connId);
            if (!status) {
                // The reply can only come on the connection that carried the request. A login
                // connection that is up again under another id will not bring it, so the wait ends
                // with an error.
                if (connId == m_connId)
                    return;                     // still waiting for the reply
                m_error = GC_ERROR_CONN_CHANGED;
            } else if (status == NET_PENDING) {
                m_error = GC_ERROR_CONN_CHANGED;
            } else {
                m_error = (unsigned)status;
            }
        }
        // Each pass that does not return must set an error or change the state; otherwise the loop
        // would spin forever.
        if (!(m_error || (m_state != oldState))) {
            AssertFail("m_error || (m_state != oldState)", __FILE__, __LINE__);
            return;
        }
    }

    // The transaction is still linked and is read again below, so Complete must not delete it. A
    // record it posts is queued ahead of the connection state.
    Complete();
    if (m_error == GC_ERROR_STATE_NOTICE || (m_type & GC_TRANS_STATE_NOTICE)) {
        const GcServices* services = GcGetServices();
        TransPostConnState(services->isLoggedIn && services->isLoggedIn() ? 1 : 0);
    }
    Delete(1);
}

void GcTransactionStartup(EventContext* context) {
    s_context = context ? context : EventContextGetActive();
}

void GcTransactionShutdown() {
    // Delete unlinks the head, which is what ends this loop.
    while (GcTransaction* transaction = s_pending.Head())
        transaction->Delete(1);
    s_context = nullptr;
}

EventContext* GcTransactionGetContext() {
    return s_context;
}

bool GcPostResult(unsigned code, unsigned word, const void* data, unsigned bytes) {
    if (!s_context)
        return false;
    return EventPost(s_context, word, code, data, bytes) != 0;
}

void GcTransactionInit(GcTransaction* transaction, unsigned type, unsigned protocol) {
    if (!transaction) {
        AssertFail("transaction", __FILE__, __LINE__);
        return;
    }
    transaction->m_type = type;
    transaction->protocol = protocol;
    transaction->m_state = GC_TRANS_NEW;
    transaction->m_error = 0;
    transaction->m_connId = 0;
    // Id 0 is skipped on wrap-around: after 0xFFFFFFFF the sum is 0 and the transaction gets 1.
    unsigned id = s_lastTransId + 1;
    if (!id)
        id = 1;
    s_lastTransId = id;
    transaction->m_transId = id;
    s_pending.LinkTail(transaction);
}

void GcTransactionPump() {
    // A completion that starts a request pumps from inside the pump: the
    // outer loop reaches the new transaction in turn.
    if (s_pumping)
        return;
    s_pumping = true;
    while (GcTransaction* first = s_pending.Head()) {
        // Step may free the transaction, and a new one may get the same address. The id is
        // therefore saved first and compared as well: the same pointer with the same id means that
        // the head is waiting, anything else that the pump can go on.
        unsigned transId = first->m_transId;
        first->Step();
        GcTransaction* head = s_pending.Head();
        if (head == first && head->m_transId == transId)
            break;
    }
    s_pumping = false;
}

void GcTransactionCancel(unsigned mask) {
    for (GcTransaction* t = s_pending.Head(); t; t = s_pending.Next(t)) {
        // The type number counts only for a mask of a type number alone: a
        // family mask has a type number of 0 and must not cancel type 0.
        bool family = (mask & 0xFFFF0000u & t->m_type) != 0;
        // Mask 5 hits type 0x80000005 by number; GC_CANCEL_PLAY hits by family each type with bit
        // 0x40000000. A mask of 0 counts as type number 0.
        bool number = !(mask & 0xFFFF0000u) &&
                      (mask & GC_TRANS_NUMBER_MASK) == (t->m_type & GC_TRANS_NUMBER_MASK);
        if (family || number)
            t->m_error = GC_ERROR_CANCELLED;
    }
    if (mask & GC_TRANS_CLOSE_GAME) {
        if (GcGetServices()->gameClose)
            GcGetServices()->gameClose();
    }
}

GcTransaction* GcTransactionFind(unsigned transId) {
    for (GcTransaction* t = s_pending.Head(); t; t = s_pending.Next(t)) {
        if (t->m_transId == transId)
            return t;
    }
    return nullptr;
}

bool GcTransactionAnswer(unsigned transId, unsigned error) {
    GcTransaction* t = GcTransactionFind(transId);
    if (!t || t->m_state != GC_TRANS_SENT)
        return false;
    // Leaving GC_TRANS_SENT makes a second answer with the same id fail the test above. The
    // transaction completes at its next Step.
    t->m_state = GC_TRANS_ANSWERED;
    t->m_error = error;
    return error == 0;
}

unsigned GcTransactionCount() {
    return s_pending.Count();
}

void GcTransactionSetLastId(unsigned id) {
    s_lastTransId = id;
}
