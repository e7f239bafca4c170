// The merchant window and the page protocol its pages share.
//
// When the player talks to a merchant, trader, crafter, collector or
// service character, the server names the character (game message 0xC5)
// and announces each service it offers; the character client broadcasts
// every announcement as CHAR_UI_MERCHANT_OPEN with a service record, the
// game view opens the window of row 54 "Vendor" (row 55 "NPCInteract" for
// kind 6) and hands it the record with class message 70.  The window adds
// one page per record, in announcement order, to its page control: the
// page procedure and tab title come from the page table by the service
// kind.
//
// A page issues its transaction through the character client, keeps one
// request pending and learns the outcome from the answers the client
// broadcasts (VN_MSG_TRANSACTION_FAILED from game message 0xC7,
// VN_MSG_TRANSACTION_DONE from 0xCD).  VnPageTransaction is that protocol
// as shared code: every page holds one and hands it the answers.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"
#include "qv/char/charclimsg.h"
#include "qv/char/cli/charclimerchant.h"

// The service record: the create parameter of every page (the record of
// CHAR_UI_MERCHANT_OPEN; its shape after the four header words depends on
// the game message that announced the service).
typedef CharMerchantOpenRecord VnServiceRecord;

enum : unsigned {
    VN_SERVICE_KINDS = CHAR_MERCHANT_SERVICES,          // rows of the page table (17)
    VN_SERVICE_NONE = CHAR_MERCHANT_NO_SERVICE,          // kind 7: no page
    VN_MAX_TRANSACT_ITEMS = CHAR_MAX_TRANSACT_ITEM_COUNT, // items on each side of a transaction

    // The window.
    VN_FRAME_CHILD_PAGES = 0,           // the page control (CTL_PAGE)
    VN_FRAME_PAGES_STYLES = 0x2280,     // one tab hides its row; fills the window
    VN_FRAME_MSG_ADD_PAGE = 70,         // param1 const VnServiceRecord*

    // Pages.
    VN_PAGE_MSG_SWITCHED = 70,          // sent to every page when the player chose another page
    VN_PAGE_NOTIFY_EXIT = 6,            // a page's exit: the whole window goes

    // Answers of the character client.
    VN_MSG_TRANSACTION_FAILED = CHAR_UI_MERCHANT_VALUE,  // param1 const VnTransactionFailed*
    VN_MSG_TRANSACTION_DONE = CHAR_UI_MERCHANT_CODE,     // param1 const uint32_t* kind

    // The title of row 7 and the error text of codes without one.
    VN_TITLE_NONE = 100298,
    VN_ERROR_TEXT_DEFAULT = 1084,

    // VnPageTransaction::Transact's own refusal (more items than a
    // transaction carries); the character client's results are below it.
    VN_TRANSACT_REFUSED = 0xFFFFFFFFu,
};

struct VnTransactionFailed {
    uint32_t kind;
    uint32_t code;
};

// A row of the page table.
struct VnPageDesc {
    FRAMEPROC proc;             // null for kind 7
    unsigned titleTextId;
};

// The page table's row of a kind; null for kind 7 and for kinds past the
// table.
const VnPageDesc* VnGetPageDesc(uint32_t kind);
// The text id shown for a failed transaction of a kind.
unsigned VnTransactionErrorTextId(uint32_t kind, uint32_t code);

// Frame procedure of the window (rows 54 and 55 of the window table).
int GmVendorProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The gold the player carries, 0 while the player's inventory is not there
// yet (the item client asserts on it).
uint32_t VnGoldCarried();

// Tests: the page procedure used for a kind in place of the table's (null
// puts the table's back).
void VnFrameSetTestPageProc(uint32_t kind, FRAMEPROC proc);

// ---- the page protocol ----
// One per page.  Begin on the page's creation; Transact (or MarkIssued
// after a request of the page's own) when the player confirms; OnMessage
// with every global message the page receives.
class VnPageTransaction {
public:
    enum Answer : unsigned {
        ANSWER_NONE = 0,        // not an answer for this page (or nothing pending)
        ANSWER_FAILED = 1,      // the error text is shown, nothing pending
        ANSWER_DONE = 2,        // the completion sound played, nothing pending
    };

    // Registers the page for the answers and binds it to its kind, its
    // error child id and its completion sound (archive file id, 0 none).
    // False, with a log line, when the record is missing or of another kind.
    bool Begin(unsigned pageFrame, const VnServiceRecord* record, uint32_t kind, unsigned errorChildId,
               unsigned doneSound);
    // Sends the transaction (game message 81, or 84 with counts); the page
    // is pending only when it went out.  More than VN_MAX_TRANSACT_ITEMS
    // items on a side is refused with a log line.  Returns the character
    // client's result (0 sent, CHAR_CMD_NO_CHARACTER, CHAR_CMD_DEAD), or
    // VN_TRANSACT_REFUSED when refused here.
    uint32_t Transact(uint32_t goldGiven, unsigned giveCount, const uint32_t* giveIds, const uint32_t* giveCounts,
                      uint32_t goldReceived, unsigned recvCount, const uint32_t* recvIds,
                      const uint32_t* recvCounts);
    // A request of the page's own went out.
    void MarkIssued() { m_pending = true; }
    bool IsPending() const { return m_pending; }
    // Answers of the page's kind while pending: an error text replaces the
    // previous one (VN_MSG_TRANSACTION_FAILED), or the completion sound
    // plays (VN_MSG_TRANSACTION_DONE).  Anything else changes nothing.
    Answer OnMessage(unsigned msgId, uintptr_t param1);
    // Replaces the page's error text with the text of an id.
    void ShowError(unsigned textId);
    // Removes the page's error text.
    void ClearError();

    uint32_t Kind() const { return m_kind; }

private:
    unsigned m_frameId = 0;
    uint32_t m_kind = VN_SERVICE_KINDS;
    unsigned m_errorChildId = 0;
    unsigned m_doneSound = 0;
    bool m_pending = false;
};
