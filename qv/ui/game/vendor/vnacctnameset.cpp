// The account name page (vnacctnameset.h), its name entries and its
// confirmation dialog.
//
// The list is filled once: one entry per character summary of the account
// (code = its index), then the played character's name (code = one past
// the summaries) unless a summary carries it.  Names are compared whole
// and case-sensitively everywhere: "Ann" is not the current "Anna", in
// Accept as in the sort.  Accept opens the dialog (confirming) and the
// dialog's OK sends the request (issued); the request counts as issued
// only when it went out (a dead character sends nothing).
#include "qv/ui/game/vendor/vnacctnameset.h"

#include <wchar.h>

#include <algorithm>
#include <string>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "net/gamelib/gcapi.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliobj.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/chat/ctchatlog.h"
#include "qv/comm/commcli.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/controls/gmctlselection.h"
#include "qv/ui/game/vendor/vnframe.h"
#include "qv/ui/uiart.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"

namespace {

// Runs a page on which the player picks one of the account's character names as the account name,
// retypes it in a dialog and has it sent. Three frame procedures share the work: the page owns the
// flags and the transaction, each list entry owns its name, and the dialog owns the name to be
// retyped. Entries and dialog report upward by notifications, and the page reads names back from
// the entries by message. The Accept button is recomputed after each change of selection or flags.
// A request stays open until the transaction answers: failure reopens the choice, success posts a
// chat line and leaves the page.
enum : unsigned {
    ACCT_TEXT_STYLES = 0x100,
    ACCT_BUTTON_STYLES = 0x20100,
    ACCT_VIEW_STYLES = 0x20000,
    ACCT_LIST_STYLES = 0x18000,
    ACCT_CONFIRM_STYLES = 0x30,
    ACCT_ENTRY_TEXT_STYLES = 0x20300,
    ACCT_TEXT_HEADER = 58767,
    ACCT_TEXT_ACCEPT = 58766,
    ACCT_TEXT_CLOSE = 967,
    ACCT_TEXT_PROMPT = 58768,
    ACCT_TEXT_CANCEL = 24,
    ACCT_FLAG_CONFIRMING = 0x1,
    ACCT_FLAG_ISSUED = 0x2,
    ACCT_COLOR = 0xFFF0F0F0,
    ACCT_COLOR_SELECTED = 0xFFFFEAB8,
    ACCT_CHAT = 10,
    ACCT_NOTIFY_CONFIRMED = 6,
    ACCT_NOTIFY_CANCELLED = 7,
    ACCT_ITEM_NOTIFY_DOUBLE = 8,
    ACCT_TIMER_DROP = 0,
};
const float ACCT_BUTTON_WIDTH = 100.0f;
const float ACCT_DIALOG_BUTTON_WIDTH = 120.0f;
const float ACCT_BUTTON_HEIGHT = 24.0f;
const float ACCT_ENTRY_HEIGHT = 32.0f;
const float ACCT_GAP = 4.0f;

// Gives every name the same form before it is stored or compared: null becomes empty, and anything
// beyond VN_ACCT_NAME_CHARS is cut. Without the same cut on both sides, an overlong name would
// never equal its own listed entry.
std::wstring AcctCut(const wchar_t* text) {
    std::wstring s(text ? text : L"");
    if (s.size() > VN_ACCT_NAME_CHARS)
        s.resize(VN_ACCT_NAME_CHARS);
    return s;
}

std::wstring AcctEntryName(unsigned entry) {
    TArray<wchar_t> name;
    FrameSendMessage(entry, VN_ACCT_NAME_MSG_GET_NAME, 0, reinterpret_cast<uintptr_t>(&name));
    // The entry answers with the bare characters, so the terminator is added here. An entry that
    // writes nothing thus yields an empty string.
    name.Add(0);
    return name.Ptr();
}

// The account's name now; empty when it has none.
std::wstring AcctCurrentName() {
    const AcctNameData* data = CharCliGetContext()->acctNameData;
    return data && data->name ? AcctCut(data->name) : std::wstring();
}

// State of one page, allocated on its create message and deleted on its destroy message. The name
// sent is kept in requested because the chat line is written only when the answer comes, and the
// list's selection may have moved by then.
struct AcctPage {
    unsigned frameId;
    unsigned flags;
    std::wstring requested;
    VnPageTransaction transaction;
};

AcctPage* AcctPageGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<AcctPage*>(*hdr->param) : nullptr;
}

// Goes from the list's selected code to the entry's frame and asks that frame for its name. On
// false, name is left untouched: there is no list, no selection, or no frame for the code.
bool AcctSelected(const AcctPage* p, std::wstring* name) {
    const unsigned list = VnAcctNameList(p->frameId);
    unsigned code = 0;
    if (!list || !CtlFrameListGetSelection(list, &code))
        return false;
    const unsigned entry = CtlFrameListGetItemFrameId(list, code);
    if (!entry)
        return false;
    *name = AcctEntryName(entry);
    return true;
}

void AcctUpdateAccept(AcctPage* p) {
    const unsigned accept = FrameGetChild(p->frameId, VN_ACCT_CHILD_ACCEPT);
    std::wstring name;
    const bool selected = AcctSelected(p, &name);
    const std::wstring current = AcctCurrentName();
    // Accept needs a selection, no open dialog and no pending request, and the name must differ
    // from the current one. With current name "Anna", selecting "Anna" disables the button and
    // "Ann" enables it; an account without a name may take any entry.
    FrameEnable(accept, !(p->flags & (ACCT_FLAG_CONFIRMING | ACCT_FLAG_ISSUED)) && selected &&
                            (current.empty() || name != current));
}

void AcctFill(unsigned page) {
    const unsigned list = VnAcctNameList(page);
    if (!list)
        return;
    // The sort function is set before the first entry is added.
    CtlFrameListSetSortFunc(list, VnAcctNameSortFunc);
    const std::wstring current = AcctCurrentName();
    wchar_t played[VN_ACCT_NAME_CHARS + 1] = {};
    // The name is copied up to its bracket, and the buffer holds VN_ACCT_NAME_CHARS characters
    // plus the terminator, the same limit AcctCut applies to the summaries. It stays empty when
    // there is no played character's name.
    if (const wchar_t* name = CharCliGetPlayerAltName2(MissionCliGetPlayerId()))
        ChatCopyUntilBracket(played, name, VN_ACCT_NAME_CHARS + 1);
    bool playedListed = false;
    unsigned index = 0;
    GcCharSummary summary;
    for (; GcGetCharSummaryAt(index, &summary); ++index) {
        // Skipped summaries still use up their index, so codes can have gaps. With summaries 0, 1
        // and 2 and number 1 skipped, the entries get codes 0 and 2, and the played character's
        // own entry would get 3.
        if (summary.status != 0)
            continue;
        const std::wstring name = AcctCut(summary.name);
        if (name.empty())
            continue;
        VnAcctNameEntryCreate create = {name == current ? 1u : 0u, name.c_str()};
        CtlFrameListAddItem(list, 0, index, VnAcctNameEntryProc, &create);
        playedListed |= name == played;
    }
    // The second test keeps an empty entry out of the list when no played name was found.
    if (!playedListed && played[0]) {
        VnAcctNameEntryCreate create = {current == played ? 1u : 0u, played};
        CtlFrameListAddItem(list, 0, index, VnAcctNameEntryProc, &create);
    }
    // The list is sorted, so the first item need not have code 0; its code has to be asked for. In
    // an empty list first stays 0 and nothing is selected.
    unsigned first = 0, code = 0;
    CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_FIRST, 0, &first, &code);
    if (first)
        CtlFrameListSelectItem(list, code);
}

// The dialog asks to go from inside its own buttons' notifications: it is
// hidden now and destroyed on the page's next timer.
void AcctDropDialog(unsigned page) {
    if (const unsigned dialog = FrameGetChild(page, VN_ACCT_CHILD_CONFIRM)) {
        FrameShow(dialog, 0);
        FrameSetTimer(page, ACCT_TIMER_DROP, 0.0f);
    }
}

// A request needs a controlled character that exists and does not have the dead bit set in its
// status.
bool AcctCanSend() {
    const CharClientBase* character = CharCliGetContext()->playerControlledChar;
    return character && !(character->m_status & CHAR_STATUS_DEAD);
}

// Handles the dialog's OK. The confirming flag is cleared before anything can fail, so each early
// return leaves the page ready for another try, with Accept recomputed. A request that is already
// pending blocks a second one.
void AcctConfirmed(AcctPage* p) {
    AcctDropDialog(p->frameId);
    p->flags &= ~ACCT_FLAG_CONFIRMING;
    std::wstring name;
    if (!AcctSelected(p, &name) || (p->flags & ACCT_FLAG_ISSUED)) {
        AcctUpdateAccept(p);
        return;
    }

    if (!AcctCanSend()) {
        LogMsg(LOG_SEVERITY_WARNING, "VnAcctNameSet: no living character to send the name");
        AcctUpdateAccept(p);
        return;
    }
    // The name, the flag and the transaction are set before the send. The answer handlers ignore
    // any answer that arrives while ACCT_FLAG_ISSUED is clear, so the page has to be waiting
    // before the request goes out.
    p->requested = name;
    p->flags |= ACCT_FLAG_ISSUED;
    p->transaction.MarkIssued();
    AcctUpdateAccept(p);
    CharCliSendAccountNameText(0, name.c_str());
}

unsigned AcctButton(unsigned parent, unsigned styles, unsigned child, unsigned text, const wchar_t* name) {
    const unsigned button = FrameCreate(parent, styles, child, UiCtlBtnProc, nullptr, name);
    if (button)
        CtlBtnSetCodedText(button, TextEncodeId(text));
    return button;
}

// Coordinates count from the parent's lower left corner, so a larger y is higher up. Negative
// sizes become 0, which lets the layouts subtract freely in a frame that is too small. A missing
// child is skipped.
void AcctPlace(unsigned child, float x, float y, float w, float h) {
    if (!child)
        return;
    const FramePointF at = {x, y};
    const FrameSizeF size = {std::max(0.0f, w), std::max(0.0f, h)};
    FrameSetPlacementEx(child, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
}

// Stacks header, list and buttons from the top down. In a 400 x 300 page with a 16 high header,
// the header sits at y 284, Close at x 300, Accept at x 196, and the list at y 28 with height 300
// - 16 - 4 - 28 = 252. That leaves a gap of 4 on both sides of the list, and an open dialog is
// centred at 50, 50.
void AcctPageLayout(unsigned page, float w, float h) {
    const unsigned text = FrameGetChild(page, VN_ACCT_CHILD_TEXT);
    const FrameSizeF limits = {w, 0};
    const float th = text ? std::max(16.0f, FrameCalcDims(text, &limits).h) : 0.0f;
    AcctPlace(text, 0, h - th, w, th);
    AcctPlace(FrameGetChild(page, VN_ACCT_CHILD_CLOSE), w - ACCT_BUTTON_WIDTH, 0, ACCT_BUTTON_WIDTH, ACCT_BUTTON_HEIGHT);
    AcctPlace(FrameGetChild(page, VN_ACCT_CHILD_ACCEPT), w - 2 * ACCT_BUTTON_WIDTH - ACCT_GAP, 0, ACCT_BUTTON_WIDTH,
          ACCT_BUTTON_HEIGHT);
    const float bottom = ACCT_BUTTON_HEIGHT + ACCT_GAP;
    AcctPlace(FrameGetChild(page, VN_ACCT_CHILD_LIST), 0, bottom, w, h - th - ACCT_GAP - bottom);
    if (const unsigned dialog = FrameGetChild(page, VN_ACCT_CHILD_CONFIRM))
        AcctPlace(dialog, std::max(0.0f, (w - 300) / 2), std::max(0.0f, (h - 200) / 2), 300, 200);
}

void AcctPageCreate(const FrameMsgHdr* hdr) {
    // The page goes into the frame's slot before any child is created, so a child's notification
    // during creation already finds it.
    AcctPage* p = new AcctPage{hdr->frameId, 0, L"", {}};
    *hdr->param = p;
    const unsigned id = hdr->frameId;
    // The page does not read its record; the transaction binds kind 0.
    VnServiceRecord record = {};
    record.service = CHAR_MERCHANT_NAME_CHANGE;
    p->transaction.Begin(id, &record, CHAR_MERCHANT_NAME_CHANGE, VN_ACCT_CHILD_ERROR, 0);
    FrameCreate(id, ACCT_TEXT_STYLES, VN_ACCT_CHILD_TEXT, CtlTextProc,
                const_cast<wchar_t*>(TextEncodeId(ACCT_TEXT_HEADER)), L"TxtHeader");
    AcctButton(id, ACCT_BUTTON_STYLES, VN_ACCT_CHILD_ACCEPT, ACCT_TEXT_ACCEPT, L"BtnAccept");
    AcctButton(id, ACCT_BUTTON_STYLES, VN_ACCT_CHILD_CLOSE, ACCT_TEXT_CLOSE, L"BtnClose");
    CtlViewCreate content = {ACCT_LIST_STYLES, CtlFrameListSelectableProc, nullptr};
    if (const unsigned view =
            FrameCreate(id, ACCT_VIEW_STYLES, VN_ACCT_CHILD_LIST, UiCtlViewProc, &content, L"List"))
        FramePushClass(view, UiArtInsetProc, 0);
    AcctFill(id);
    // Brings Accept in line with the selection AcctFill has just made, whether or not selecting
    // sent a notification.
    AcctUpdateAccept(p);
}

// ---- the confirmation dialog ----

struct AcctConfirm {
    // The name to be retyped, copied because the page passes a pointer into a local string that
    // ends with its handler.
    std::wstring name;
};

void AcctConfirmCreate(const FrameMsgHdr* hdr, uintptr_t param1) {
    // The create message's param1 points at the pointer given to FrameCreate, hence the extra
    // step; a null at either level ends up as an empty name.
    const wchar_t* name = param1 ? *reinterpret_cast<const wchar_t* const*>(param1) : nullptr;
    AcctConfirm* c = new AcctConfirm{AcctCut(name)};
    *hdr->param = c;
    const unsigned id = hdr->frameId;
    if (const unsigned prompt = FrameCreate(id, 0x300, VN_ACCT_CONFIRM_CHILD_PROMPT, CtlTextMlProc, nullptr, nullptr))
        CtlTextMlSetCodedText(prompt, TextEncodeIdArgs(ACCT_TEXT_PROMPT, TEXT_PARAM_STR1, c->name.c_str(), 0));
    if (const unsigned edit =
            FrameCreate(id, 0x92E300, VN_ACCT_CONFIRM_CHILD_EDIT, UiCtlEditProc, nullptr, L"EditName")) {
        FrameSendMessage(edit, CTL_EDIT_MSG_SET_MAX_CHARS, VN_ACCT_NAME_CHARS + 1, 0);
        FrameSetFocus(edit);
    }
    // The edit starts without text, so OK starts disabled. The edit's change notification is what
    // enables it.
    if (const unsigned ok = AcctButton(id, 0x24300, VN_ACCT_CONFIRM_CHILD_OK, ACCT_TEXT_ACCEPT, L"BtnOk"))
        FrameEnable(ok, false);
    AcctButton(id, 0x22300, VN_ACCT_CONFIRM_CHILD_CANCEL, ACCT_TEXT_CANCEL, L"BtnCancel");
}

// In a 300 x 200 dialog the edit lies at y 28, and the prompt starts at 28 + 22 + 4 = 54 with the
// remaining height of 146. Cancel starts at x 180 and OK at x 56, which leaves a gap of 4 between
// them.
void AcctConfirmLayout(unsigned dialog, float w, float h) {
    // The buttons at the bottom, the edit right above them, the prompt in
    // the rest at the top.
    const float editY = ACCT_BUTTON_HEIGHT + ACCT_GAP;
    AcctPlace(FrameGetChild(dialog, VN_ACCT_CONFIRM_CHILD_EDIT), 0, editY, w, 22);
    AcctPlace(FrameGetChild(dialog, VN_ACCT_CONFIRM_CHILD_PROMPT), 0, editY + 22 + ACCT_GAP, w,
          h - editY - 22 - ACCT_GAP);
    AcctPlace(FrameGetChild(dialog, VN_ACCT_CONFIRM_CHILD_CANCEL), w - ACCT_DIALOG_BUTTON_WIDTH, 0,
          ACCT_DIALOG_BUTTON_WIDTH, ACCT_BUTTON_HEIGHT);
    AcctPlace(FrameGetChild(dialog, VN_ACCT_CONFIRM_CHILD_OK), w - 2 * ACCT_DIALOG_BUTTON_WIDTH - ACCT_GAP, 0,
          ACCT_DIALOG_BUTTON_WIDTH, ACCT_BUTTON_HEIGHT);
}

}  // namespace

namespace {

void AcctRowName(unsigned row, TArray<wchar_t>* name) {
    name->Clear();
    FrameSendMessage(row, VN_ACCT_NAME_MSG_GET_NAME, 0, reinterpret_cast<uintptr_t>(name));
    name->Add(0);
}

}  // namespace

// Answers 1 only when the first row belongs after the second; smaller and equal names both give 0.
// wcscmp goes by character code, so "Zoe" comes before "adam".
int VnAcctNameSortFunc(unsigned rowA, unsigned rowB) {
    TArray<wchar_t> a, b;
    AcctRowName(rowA, &a);
    AcctRowName(rowB, &b);
    return wcscmp(a.Ptr(), b.Ptr()) > 0 ? 1 : 0;
}

// The child with the list's id is the scrolling view, and the list itself is the page inside it,
// so the view has to be asked. The result is 0 while the view is missing.
unsigned VnAcctNameList(unsigned page) {
    const unsigned view = FrameGetChild(page, VN_ACCT_CHILD_LIST);
    unsigned list = 0;
    if (view)
        FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, 0, (uintptr_t)&list);
    return list;
}

int VnAcctNameSetProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    AcctPage* p = AcctPageGet(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        // A second create message must not replace the page that is already stored, since the
        // first one would leak.
        if (*hdr->param) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        AcctPageCreate(hdr);
        break;
    case FRAME_MSG_DESTROY:
        delete p;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (r->clientWidth > 0 && r->clientHeight > 0)
                AcctPageLayout(hdr->frameId, r->clientWidth, r->clientHeight);
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (!n || !p)
            break;
        if (n->childId == VN_ACCT_CHILD_LIST) {
            // The list forwards an entry's notification wrapped in its own, with the entry's
            // record in param1. A double click is turned into a click on Accept, so both ways run
            // through the same branch below.
            if (n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM && n->param1 &&
                reinterpret_cast<const FrameNotifyRecord*>(n->param1)->notifyId == ACCT_ITEM_NOTIFY_DOUBLE)
                FrameSendMessage(FrameGetChild(hdr->frameId, VN_ACCT_CHILD_ACCEPT), CTL_BTN_MSG_CLICK, 0, 0);
            else if (n->notifyId == CTL_FRAMELIST_NOTIFY_SELECTED || n->notifyId == CTL_FRAMELIST_NOTIFY_DESELECTED)
                AcctUpdateAccept(p);
        } else if (n->childId == VN_ACCT_CHILD_CLOSE && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            FrameNotify(hdr->frameId, VN_PAGE_NOTIFY_EXIT, 0, 0);
        } else if (n->childId == VN_ACCT_CHILD_ACCEPT && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            std::wstring name;
            if ((p->flags & ACCT_FLAG_CONFIRMING) || !AcctSelected(p, &name))
                break;
            // Set before the dialog exists, so that another Accept during its creation is turned
            // away by the test above.
            p->flags |= ACCT_FLAG_CONFIRMING;
            // A dialog dismissed a moment ago may still be hidden under this id, waiting for the
            // timer. It has to go before a new one takes the same id.
            if (const unsigned old = FrameGetChild(hdr->frameId, VN_ACCT_CHILD_CONFIRM))
                FrameDestroy(old);
            if (const unsigned dialog = FrameCreate(hdr->frameId, ACCT_CONFIRM_STYLES, VN_ACCT_CHILD_CONFIRM,
                                                    VnAcctNameConfirmProc, (void*)name.c_str(), L"Confirm"))
            {
                FramePushClass(dialog, UiCtlDlgProc, 0);
                // A popup: placed over the page's middle at once.
                const FrameRectF r = FrameGetClientRect(hdr->frameId);
                AcctPlace(dialog, std::max(0.0f, (r.x1 - r.x0 - 300) / 2), std::max(0.0f, (r.y1 - r.y0 - 200) / 2),
                          300, 200);
            }
            FrameRelayout(hdr->frameId);
            AcctUpdateAccept(p);
        } else if (n->childId == VN_ACCT_CHILD_CONFIRM && n->notifyId == ACCT_NOTIFY_CANCELLED) {
            // Cancel keeps the selection and sends nothing; it only removes the dialog and lets
            // Accept come back.
            AcctDropDialog(hdr->frameId);
            p->flags &= ~ACCT_FLAG_CONFIRMING;
            AcctUpdateAccept(p);
        } else if (n->childId == VN_ACCT_CHILD_CONFIRM && n->notifyId == ACCT_NOTIFY_CONFIRMED) {
            AcctConfirmed(p);
        }
        break;
    }
    case FRAME_MSG_TIMER:
        if (const FrameTimerRecord* t = reinterpret_cast<const FrameTimerRecord*>(param1))
            if (t->code == ACCT_TIMER_DROP) {
                // The timer is stopped first, so one dismissal gives one pass.
                FrameKillTimer(hdr->frameId, ACCT_TIMER_DROP);
                const unsigned dialog = FrameGetChild(hdr->frameId, VN_ACCT_CHILD_CONFIRM);
                // Only a hidden dialog is destroyed. If a new one was opened and shown between the
                // dismissal and this timer, it is left alone.
                if (dialog && !FrameIsShown(dialog))
                    FrameDestroy(dialog);
            }
        return 0;
    case VN_MSG_TRANSACTION_FAILED:
        // The flag is tested first, so the transaction sees the message only while a request is
        // pending. It must also recognise the answer as a failure before the page gives up the
        // request and lets the player choose again.
        if (p && (p->flags & ACCT_FLAG_ISSUED) &&
            p->transaction.OnMessage(hdr->msgId, param1) == VnPageTransaction::ANSWER_FAILED) {
            p->flags &= ~ACCT_FLAG_ISSUED;
            p->requested.clear();
            AcctUpdateAccept(p);
        }
        return 0;
    case VN_MSG_TRANSACTION_DONE:
        if (p && (p->flags & ACCT_FLAG_ISSUED) &&
            p->transaction.OnMessage(hdr->msgId, param1) == VnPageTransaction::ANSWER_DONE) {
            p->flags &= ~ACCT_FLAG_ISSUED;
            // The chat line uses the name that was sent, not the present selection. The exit
            // notification comes last, and nothing reads the page's state after it.
            CommCliPostCodedText(ACCT_CHAT, TextEncodeIdArgs(VN_ACCT_TEXT_DONE, TEXT_PARAM_STR1,
                                                             p->requested.c_str(), 0));
            FrameNotify(hdr->frameId, VN_PAGE_NOTIFY_EXIT, 0, 0);
        }
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int VnAcctNameEntryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    std::wstring* name = hdr->param ? static_cast<std::wstring*>(*hdr->param) : nullptr;
    const unsigned id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const VnAcctNameEntryCreate* create =
            param1 ? *reinterpret_cast<const VnAcctNameEntryCreate* const*>(param1) : nullptr;
        // The entry keeps its own copy of the name. AcctFill passes pointers to locals, and those
        // end with each pass of its loop or with the function.
        name = new std::wstring(AcctCut(create ? create->name : nullptr));
        *hdr->param = name;
        // Layer -1 puts the highlight behind the entry's texts.
        if (const unsigned highlight =
                FrameCreate(id, 0, VN_ACCT_ENTRY_CHILD_HIGHLIGHT, GmCtlSelectionProc, nullptr, nullptr))
            FrameSetLayer(highlight, -1);
        if (const unsigned text =
                FrameCreate(id, ACCT_ENTRY_TEXT_STYLES, VN_ACCT_ENTRY_CHILD_NAME, CtlTextProc, nullptr, nullptr)) {
            FrameSendMessage(text, CTLTEXT_MSG_SET_STYLE, 64, 0);
            CtlTextSetText(text, name->c_str());
            CtlTextSetColor(text, ACCT_COLOR);
        }
        if (create && create->isCurrent)
            if (const unsigned current = FrameCreate(id, ACCT_ENTRY_TEXT_STYLES, VN_ACCT_ENTRY_CHILD_CURRENT,
                                                     CtlTextProc,
                                                     const_cast<wchar_t*>(TextEncodeId(VN_ACCT_TEXT_CURRENT)),
                                                     nullptr)) {
                FrameSendMessage(current, CTLTEXT_MSG_SET_STYLE, 64, 0);
                FrameSetTextStyle(current, 2);
            }
        break;
    }
    case FRAME_MSG_DESTROY:
        delete name;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1)) {
            const float w = r->clientWidth, h = r->clientHeight;
            // The highlight fills the whole entry, with the texts over it. In an entry 300 wide,
            // the mark of the current name starts at 180 and is 114 wide, which leaves a margin of
            // 6 at the right.
            AcctPlace(FrameGetChild(id, VN_ACCT_ENTRY_CHILD_HIGHLIGHT), 0, 0, w, h);
            AcctPlace(FrameGetChild(id, VN_ACCT_ENTRY_CHILD_NAME), 6, 0, w * 0.6f, h);
            AcctPlace(FrameGetChild(id, VN_ACCT_ENTRY_CHILD_CURRENT), w * 0.6f, 0, w * 0.4f - 6, h);
        }
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                *q->result = {q->availWidth, ACCT_ENTRY_HEIGHT};
                return 1;
            }
        break;
    case FRAME_MSG_BUTTON_DOWN:
        if (const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1))
            if (m->button == 0)
                FrameNotify(id, m->flag ? (unsigned)ACCT_ITEM_NOTIFY_DOUBLE : 7u, 0, 0);
        break;
    case FRAME_MSG_MOUSE_OVER:
        // Message 70 means mouse-over to the highlight child, while the same number sent to the
        // entry means deselected.
        FrameSendMessage(FrameGetChild(id, VN_ACCT_ENTRY_CHILD_HIGHLIGHT), 70, param1, 0);
        break;
    case 70:
    case 71:
        // The entry gets two messages, 71 for selected and 70 for deselected. The highlight gets
        // 71 for both, with 1 or 0 as the state, and the name's colour follows.
        FrameSendMessage(FrameGetChild(id, VN_ACCT_ENTRY_CHILD_HIGHLIGHT), 71, hdr->msgId == 71 ? 1 : 0, 0);
        CtlTextSetColor(FrameGetChild(id, VN_ACCT_ENTRY_CHILD_NAME),
                        hdr->msgId == 71 ? ACCT_COLOR_SELECTED : ACCT_COLOR);
        return 1;
    case VN_ACCT_NAME_MSG_GET_NAME:
        // The characters are copied without a terminator, so whoever asks has to append one before
        // using the array as a string. An entry without a name leaves the array as it was.
        if (TArray<wchar_t>* out = reinterpret_cast<TArray<wchar_t>*>(param2)) {
            if (name)
                out->Set(name->c_str(), (unsigned)name->size());
        } else {
            AssertFail("name", __FILE__, __LINE__);
        }
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int VnAcctNameConfirmProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    AcctConfirm* c = hdr->param ? static_cast<AcctConfirm*>(*hdr->param) : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        AcctConfirmCreate(hdr, param1);
        break;
    case FRAME_MSG_DESTROY:
        delete c;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (r->clientWidth > 0 && r->clientHeight > 0)
                AcctConfirmLayout(hdr->frameId, r->clientWidth, r->clientHeight);
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (!n || !c)
            break;
        if (n->childId == VN_ACCT_CONFIRM_CHILD_EDIT && n->notifyId == CTL_EDIT_NOTIFY_CHANGED) {
            wchar_t typed[VN_ACCT_NAME_CHARS + 1] = {};
            CtlEditGetText(FrameGetChild(hdr->frameId, VN_ACCT_CONFIRM_CHILD_EDIT), VN_ACCT_NAME_CHARS + 1, typed);
            // OK follows each change of the edit and is enabled only on an exact match. For
            // "Anna", typing "Ann" or "anna" leaves it disabled, and deleting a letter after a
            // match disables it again. An empty name can never be confirmed.
            FrameEnable(FrameGetChild(hdr->frameId, VN_ACCT_CONFIRM_CHILD_OK), !c->name.empty() && c->name == typed);
        } else if (n->childId == VN_ACCT_CONFIRM_CHILD_OK && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            // The page hides this dialog while the call is still running but destroys it later, so
            // the frame is still there on return. Returning 0 keeps the click from the default
            // handling.
            FrameNotify(hdr->frameId, ACCT_NOTIFY_CONFIRMED, 0, 0);
            return 0;
        } else if (n->childId == VN_ACCT_CONFIRM_CHILD_CANCEL && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            FrameNotify(hdr->frameId, ACCT_NOTIFY_CANCELLED, 0, 0);
            return 0;
        }
        break;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
