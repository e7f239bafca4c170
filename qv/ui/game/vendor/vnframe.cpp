// The merchant window: one page per announced service, and the page
// protocol every page shares.
//
// The window is a controller (VnFrame) with one child, the page control.
// Class message 70 brings a service record; the record's kind picks the
// row of the page table, and the page control creates the page as its
// page of code n (the n-th page added) with the row's procedure and the
// record as create parameter; the window is laid out again at once so the
// new tab shows.  The kind is server data: kind 7 (no service) and kinds
// past the table are refused with a log line before the table is read.
//
// The page control tells the window when the player chose another page
// (notification 6): every page hears class message 70 then and refreshes
// what another page may have changed.  A page's own notification 6 (its
// exit button) comes relayed as notification 7 and destroys the window.
//
// The page protocol (VnPageTransaction) keeps the one request a page may
// have outstanding.  The page is pending only once the character client
// has sent the request; an answer counts only for the page's own kind and
// only while the page is pending, so pages never react to each other's
// answers or to answers nobody waits for.  A failure replaces the page's
// one error text; a completion plays the page's sound.
#include "qv/ui/game/vendor/vnframe.h"

#include <string.h>

#include "base/rtl/file.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlpage.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/item/cli/itemcli.h"
#include "qv/ui/game/vendor/vnacctnameset.h"
#include "qv/ui/game/vendor/vnbuy.h"
#include "qv/ui/game/vendor/vncollect.h"
#include "qv/ui/game/vendor/vncraft.h"
#include "qv/ui/game/vendor/vncustomize.h"
#include "qv/ui/game/vendor/vnguildaddservice.h"
#include "qv/ui/game/vendor/vnguildadjustfaction.h"
#include "qv/ui/game/vendor/vnguildregister.h"
#include "qv/ui/game/vendor/vnguildtabard.h"
#include "qv/ui/game/vendor/vnlearnskill.h"
#include "qv/ui/game/vendor/vnsell.h"
#include "qv/ui/game/vendor/vntradebuy.h"
#include "qv/ui/game/vendor/vntradesell.h"
#include "qv/ui/game/vendor/vnunlockhero.h"
#include "qv/ui/game/vendor/vnunlockitem.h"
#include "qv/ui/game/vendor/vnunlockskill.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictllook.h"
#include "qv/ui/uierror.h"

static_assert(sizeof(VnTransactionFailed) == sizeof(CharUiMerchantValue), "record of a failed transaction");

namespace {

// Indexed by the service kind.
const VnPageDesc s_vnPages[VN_SERVICE_KINDS] = {
    {VnAcctNameSetProc, 58765},         // 0 account name
    {VnBuyPageProc, 964},               // 1 CHAR_TRANSACTION_BUY
    {VnCollectPageProc, 968},           // 2 CHAR_TRANSACTION_COLLECT
    {VnCraftPageProc, 972},             // 3 CHAR_TRANSACTION_CRAFT
    {VnCustomizeProc, 977},             // 4 CHAR_TRANSACTION_CUSTOMIZE
    {VnGuildAddServiceProc, 980},       // 5 CHAR_TRANSACTION_GUILD_ADD_SERVICE
    {VnGuildAdjustFactionProc, 1008},   // 6 CHAR_TRANSACTION_GUILD_ADJUST_FACTION
    {nullptr, VN_TITLE_NONE},           // 7 no service
    {VnGuildRegisterProc, 1023},        // 8 CHAR_TRANSACTION_GUILD_REGISTER
    {VnGuildTabardProc, 1036},          // 9 CHAR_TRANSACTION_GUILD_TABARD
    {VnLearnSkillProc, 1038},           // 10 CHAR_TRANSACTION_LEARN_SKILL
    {VnSellPageProc, 1045},             // 11 CHAR_TRANSACTION_SELL
    {VnTradeBuyPageProc, 1049},         // 12 CHAR_TRANSACTION_TRADE_BUY
    {VnTradeSellPageProc, 1056},        // 13 CHAR_TRANSACTION_TRADE_SELL
    {VnUnlockHeroProc, 36206},          // 14 hero unlock
    {VnUnlockItemProc, 1071},           // 15 CHAR_TRANSACTION_UNLOCK_ITEM
    {VnUnlockSkillProc, 1077},          // 16 CHAR_TRANSACTION_UNLOCK_SKILL
};

FRAMEPROC s_vnTestPages[VN_SERVICE_KINDS];

// Error texts by code; 0 where the code has none (text 1084).
const unsigned s_vnErrorTexts[] = {
    0,     0,    0,    1083, 0,    1085, 1086, 1088, 1089, 1087,
    1055,  1064, 1035, 0,    1034, 1091, 0,    1090, 1092, 1093,
};

enum : unsigned {
    VN_ERROR_CODE_NAME = 1,
    VN_ERROR_CODE_REFUSED = 2,
    VN_ERROR_TEXT_NAME = 58771,
    VN_ERROR_TEXT_REFUSED_NAME = 58770,     // kind 0
    VN_ERROR_TEXT_REFUSED_GUILD = 1033,     // kind 8
};

class VnFrame : public CUiCtl {
public:
    void OnCreate(uintptr_t) override;
    void OnChildNotify(uintptr_t record) override;
    void OnSizeQuery(uintptr_t query) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t);

    void AddPage(const VnServiceRecord* record);
    void PagesSwitched();

    unsigned m_pageCount = 0;
};

void VnFrame::OnCreate(uintptr_t) {
    FrameCreate(m_frameId, VN_FRAME_PAGES_STYLES, VN_FRAME_CHILD_PAGES, UiCtlPageProc, nullptr, L"Pages");
}

void VnFrame::AddPage(const VnServiceRecord* record) {
    if (!record) {
        LogMsg(LOG_SEVERITY_WARNING, "GmVendorProc: a page without a service record, ignored");
        return;
    }
    const VnPageDesc* desc = VnGetPageDesc(record->service);
    if (!desc || !desc->proc) {
        LogMsg(LOG_SEVERITY_WARNING, "GmVendorProc: service %u has no page, ignored", record->service);
        return;
    }
    const FRAMEPROC proc = s_vnTestPages[record->service] ? s_vnTestPages[record->service] : desc->proc;
    const unsigned pages = FrameGetChild(m_frameId, VN_FRAME_CHILD_PAGES);
    if (!pages)
        return;
    const CtlPageItem item = {TextEncodeId(desc->titleTextId), 0, (int)m_pageCount, proc,
                              const_cast<VnServiceRecord*>(record)};
    if (!CtlPageAdd(pages, &item)) {
        LogMsg(LOG_SEVERITY_WARNING, "GmVendorProc: the page of service %u could not be made", record->service);
        return;
    }
    ++m_pageCount;
    FrameRelayout(m_frameId);
}

void VnFrame::PagesSwitched() {
    const unsigned pages = FrameGetChild(m_frameId, VN_FRAME_CHILD_PAGES);
    for (unsigned code = 0; pages && code < m_pageCount; ++code) {
        unsigned page = 0;
        FrameSendMessage(pages, CTL_PAGE_MSG_FRAME, code, reinterpret_cast<uintptr_t>(&page));
        if (page)
            FrameSendMessage(page, VN_PAGE_MSG_SWITCHED, 0, 0);
    }
}

void VnFrame::OnChildNotify(uintptr_t record) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(record);
    // Only the page control speaks to the window; the frame system's own
    // notifications (1-5) pass.
    if (!n || n->childId != VN_FRAME_CHILD_PAGES)
        return;
    if (n->notifyId == CTL_PAGE_NOTIFY_SELECTED) {
        PagesSwitched();
    } else if (n->notifyId == CTL_PAGE_NOTIFY_PAGE) {
        const CtlPageNotify* relayed = reinterpret_cast<const CtlPageNotify*>(n->param1);
        if (relayed && relayed->notifyId == VN_PAGE_NOTIFY_EXIT)
            FrameDestroy(m_frameId);
    }
}

void VnFrame::OnSizeQuery(uintptr_t query) {
    const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(query);
    const unsigned pages = FrameGetChild(m_frameId, VN_FRAME_CHILD_PAGES);
    if (q && q->result && pages) {
        const FrameSizeF limits = {q->availWidth, q->availHeight};
        *q->result = FrameCalcDims(pages, &limits);
    }
}

bool VnFrame::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    switch (hdr->msgId) {
    case VN_FRAME_MSG_ADD_PAGE:
        AddPage(reinterpret_cast<const VnServiceRecord*>(param1));
        return true;
    default:
        return false;
    }
}

}  // namespace

// ---- the page table and the error texts ----

const VnPageDesc* VnGetPageDesc(uint32_t kind) {
    return kind < VN_SERVICE_KINDS && kind != VN_SERVICE_NONE ? &s_vnPages[kind] : nullptr;
}

unsigned VnTransactionErrorTextId(uint32_t kind, uint32_t code) {
    if (code == VN_ERROR_CODE_NAME)
        return VN_ERROR_TEXT_NAME;
    if (code == VN_ERROR_CODE_REFUSED)
        return kind == CHAR_MERCHANT_NAME_CHANGE        ? (unsigned)VN_ERROR_TEXT_REFUSED_NAME
               : kind == CHAR_TRANSACTION_GUILD_REGISTER ? (unsigned)VN_ERROR_TEXT_REFUSED_GUILD
                                                         : (unsigned)VN_ERROR_TEXT_DEFAULT;
    const unsigned text = code < sizeof(s_vnErrorTexts) / sizeof(s_vnErrorTexts[0]) ? s_vnErrorTexts[code] : 0;
    return text ? text : (unsigned)VN_ERROR_TEXT_DEFAULT;
}

void VnFrameSetTestPageProc(uint32_t kind, FRAMEPROC proc) {
    if (kind < VN_SERVICE_KINDS)
        s_vnTestPages[kind] = proc;
}

// ---- the window ----

int GmVendorProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<VnFrame>(hdr, param1, param2);
}

uint32_t VnGoldCarried() {
    return ItemCliHasLocalInventory() ? ItemCliGetGold() : 0;
}

// ---- the page protocol ----

bool VnPageTransaction::Begin(unsigned pageFrame, const VnServiceRecord* record, uint32_t kind,
                              unsigned errorChildId, unsigned doneSound) {
    m_frameId = pageFrame;
    m_kind = kind;
    m_errorChildId = errorChildId;
    m_doneSound = doneSound;
    m_pending = false;
    FrameRegisterMessage(pageFrame, VN_MSG_TRANSACTION_FAILED);
    FrameRegisterMessage(pageFrame, VN_MSG_TRANSACTION_DONE);
    if (!record || record->service != kind) {
        LogMsg(LOG_SEVERITY_WARNING, "merchant page of service %u: created for service %d", kind,
               record ? (int)record->service : -1);
        return false;
    }
    return true;
}

uint32_t VnPageTransaction::Transact(uint32_t goldGiven, unsigned giveCount, const uint32_t* giveIds,
                                     const uint32_t* giveCounts, uint32_t goldReceived, unsigned recvCount,
                                     const uint32_t* recvIds, const uint32_t* recvCounts) {
    if (giveCount > VN_MAX_TRANSACT_ITEMS || recvCount > VN_MAX_TRANSACT_ITEMS) {
        LogMsg(LOG_SEVERITY_WARNING, "merchant page of service %u: %u and %u items are more than %u, not sent", m_kind,
               giveCount, recvCount, (unsigned)VN_MAX_TRANSACT_ITEMS);
        return VN_TRANSACT_REFUSED;
    }
    const uint32_t result = CharCliSendTransaction(m_kind, goldGiven, giveCount, giveIds, giveCounts, goldReceived,
                                                   recvCount, recvIds, recvCounts);
    if (result == 0)
        m_pending = true;
    return result;
}

VnPageTransaction::Answer VnPageTransaction::OnMessage(unsigned msgId, uintptr_t param1) {
    if (msgId == VN_MSG_TRANSACTION_FAILED) {
        const VnTransactionFailed* failed = reinterpret_cast<const VnTransactionFailed*>(param1);
        if (!failed || failed->kind != m_kind || !m_pending)
            return ANSWER_NONE;
        m_pending = false;
        ShowError(VnTransactionErrorTextId(failed->kind, failed->code));
        return ANSWER_FAILED;
    }
    if (msgId == VN_MSG_TRANSACTION_DONE) {
        const uint32_t* kind = reinterpret_cast<const uint32_t*>(param1);
        if (!kind || *kind != m_kind || !m_pending)
            return ANSWER_NONE;
        m_pending = false;
        if (m_doneSound) {
            wchar_t path[ARCHIVE_PATH_CHARS];
            ArchiveFileIdToPath(m_doneSound, path);
            UiPlaySound(path, false);
        }
        return ANSWER_DONE;
    }
    return ANSWER_NONE;
}

void VnPageTransaction::ClearError() {
    if (unsigned error = m_frameId ? FrameGetChild(m_frameId, m_errorChildId) : 0)
        FrameDestroy(error);
}

void VnPageTransaction::ShowError(unsigned textId) {
    if (!m_frameId)
        return;
    ClearError();
    UiErrorCreateTextFrame(m_frameId, m_errorChildId, TextEncodeId(textId), false, false);
}
