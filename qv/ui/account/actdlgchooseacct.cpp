// Game-account choice and secondary authentication.  The account rows copy
// their names when they are made: the portal library's list may change
// while the dialog is open.  The secondary-authentication code is wiped from
// the dialog's buffer once handed to the portal library.
#include "qv/ui/account/actdlgchooseacct.h"

#include <windows.h>
#include <string.h>
#include <wchar.h>

#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "base/services/url.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/text/text.h"
#include "net/gamelib/gcapi.h"
#include "qv/char/cli/charcli.h"
#include "qv/ui/account/actlayout.h"
#include "qv/ui/game/controls/gmctlselection.h"
#include "qv/ui/game/vendor/vnacctnameset.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlborder.h"
#include "qv/ui/uictlskin.h"

namespace {

enum : unsigned {
    STR_CHOOSE_TEXT = 88097,
    CHOOSEACCT_STR_CANCEL = 24,
    STR_CHOOSE = 173,
    STR_AUTH_TEXT = 88922,
    STR_AUTH_TEXT_4 = 99707,
    STR_AUTH_LINK = 100278,
    STR_AUTH_LABEL = 100276,
    STR_AUTH_REMEMBER = 100277,
    URL_ACCOUNT = 10,
    CHOOSEACCT_URL_CHARS = 256,
    LINK_ANCHOR = 1,
    MARKUP_STYLES = 0x100,
    CHOOSEACCT_VIEW_STYLES = 0x20000,
    LIST_STYLES = 0x18000,
    CHOOSEACCT_BTN_STYLES = 0x20100,
    ROW_TEXT_STYLES = 0x20300,
    ROW_TEXT_STYLE = 64,
    NAME_CHUNK = 128,
    AUTH_EDIT_STYLES = 0xC00100,
    AUTH_CHECK_STYLES = 0x8000,
    AUTH_SEND_STYLES = 0x24100,
    AUTH_CANCEL_STYLES = 0x22100,
    AUTH_CODE_BUFFER = 16,
    AUTH_WORD_ALTERNATE = 4,
    AUTH_WIDTH = 400,
    AUTH_HEIGHT = 200,
    CHOOSEACCT_EVENT_LOGIN = 14,
    CHOOSEACCT_BUTTON_WIDTH = 120,
    ROW_TEXT_INDENT = 8,
};
// RowSetSelected switches the name of a row between these two colours.
const uint32_t ROW_COLOR = 0xFFF0F0F0u;
const uint32_t ROW_COLOR_SELECTED = 0xFFFFEAB8u;
// Login results after which the further step ends with the cancel button
// left as it was.
const uint32_t AUTH_QUIET_ERRORS[] = {42, 49, 241, 244};

// param1 of a create message points to a slot that holds the pointer given at creation. A null
// param1 yields null. The row takes the result as an address, while CSecondaryAuth takes it as a
// plain number.
void* ChooseAcctCreateParam(uintptr_t param1) {
    void* const* slot = reinterpret_cast<void* const*>(param1);
    return slot ? *slot : nullptr;
}

// Returns the frame id, or 0 when the button could not be made, so that callers can go on setting
// it up only when it exists.
unsigned CreateButton(unsigned parent, unsigned styles, unsigned childId, unsigned label) {
    const unsigned button = FrameCreate(parent, styles, childId, UiCtlBtnProc, nullptr, nullptr);
    if (button)
        CtlBtnSetCodedText(button, TextEncodeId(label));
    return button;
}

unsigned CreateMarkup(unsigned parent, unsigned childId, const wchar_t* codedText) {
    const unsigned text = FrameCreate(parent, MARKUP_STYLES, childId, CtlTextMlProc, nullptr, nullptr);
    if (text)
        CtlTextMlSetCodedText(text, codedText);
    return text;
}

// ---- account row ----

void RowSetSelected(unsigned row, bool selected) {
    // Changes only the look of the row: the colour of the name and the state of the highlight. The
    // selection itself is kept by the frame list, which reaches this function through the row's
    // select and deselect messages.
    if (unsigned text = FrameGetChild(row, ACT_DLG_CHOOSE_ACCT_ROW_CHILD_NAME))
        FrameSendMessage(text, CTLTEXT_MSG_SET_COLOR, selected ? ROW_COLOR_SELECTED : ROW_COLOR, 0);
    if (unsigned highlight = FrameGetChild(row, ACT_DLG_CHOOSE_ACCT_ROW_CHILD_HIGHLIGHT))
        FrameSendMessage(highlight, GM_CTL_SELECTION_MSG_SELECTED, selected ? 1 : 0, 0);
}

// namePointer is the address of an entry in the portal library's list, not the name itself. It is
// followed only here, while the row is being made; later reads of the name go to the text child.
void RowCreate(unsigned row, const wchar_t* const* namePointer) {
    const wchar_t* name = namePointer ? *namePointer : nullptr;
    if (!name) {
        LogMsg(LOG_SEVERITY_WARNING, "ActDlgChooseAcctRow: a row without a name");
        name = L"";
    }
    const unsigned highlight = FrameCreate(row, FRAME_STYLE_FILL_PARENT, ACT_DLG_CHOOSE_ACCT_ROW_CHILD_HIGHLIGHT,
                                           GmCtlSelectionProc, nullptr, nullptr);
    if (highlight)
        FrameSetLayer(highlight, -1);
    if (unsigned text = FrameCreate(row, ROW_TEXT_STYLES, ACT_DLG_CHOOSE_ACCT_ROW_CHILD_NAME, CtlTextProc, nullptr,
                                    nullptr)) {
        FrameSendMessage(text, CTLTEXT_MSG_SET_STYLE, ROW_TEXT_STYLE, 0);
        CtlTextSetText(text, name);
        FrameSetMouseFlags(text, 0, ~0u);
    }
    // A new row starts with the unselected look and keeps it until a select message arrives.
    RowSetSelected(row, false);
}

// ---- choice dialog ----

class CChooseAcct : public CUiCtl {
public:
    // FLAG_TRANSACTION_ISSUED is set by Choose and cleared nowhere in this class, so one dialog
    // instance reports at most one choice.
    enum : unsigned { FLAG_BUSY = 0x1, FLAG_TRANSACTION_ISSUED = 0x2 };

    void OnCreate(uintptr_t param) override;
    void OnChildNotify(uintptr_t record) override;
    void OnResized(uintptr_t record) override;
    void OnSizeQuery(uintptr_t query) override;

private:
    unsigned List() const;
    bool ReadSelection(TArray<wchar_t>* name) const;
    void UpdateChoose();
    void Choose();

    unsigned m_flags = 0;
    // A member and not a local of Choose, because the owner gets a pointer into it with the
    // notification. Choose does not get as far as writing it again once a choice was issued, so
    // the text stays unchanged as long as this object lives.
    TArray<wchar_t> m_name{NAME_CHUNK};
};

// The list is not a direct child: it is the page inside the view. Returns 0 when the view is
// missing, which the callers treat as no list.
unsigned CChooseAcct::List() const {
    const unsigned view = FrameGetChild(m_frameId, ACT_DLG_CHOOSE_ACCT_CHILD_LIST);
    return view ? CtlViewGetPage(view) : 0;
}

// Makes the children first, then fills the list and preselects a row. The choose button has to
// exist before the end of this method, since both ways out set its enabled state.
void CChooseAcct::OnCreate(uintptr_t) {
    const unsigned id = m_frameId;
    CreateMarkup(id, ACT_DLG_CHOOSE_ACCT_CHILD_TEXT, TextEncodeId(STR_CHOOSE_TEXT));
    CtlViewCreate page = {LIST_STYLES, CtlFrameListSelectableProc, nullptr};
    if (unsigned view = FrameCreate(id, CHOOSEACCT_VIEW_STYLES, ACT_DLG_CHOOSE_ACCT_CHILD_LIST, UiCtlViewProc, &page, nullptr))
        FramePushClass(view, UiCtlBorderProc, UI_CTL_BORDER_PLAIN);
    CreateButton(id, CHOOSEACCT_BTN_STYLES, ACT_DLG_CHOOSE_ACCT_CHILD_CANCEL, CHOOSEACCT_STR_CANCEL);
    CreateButton(id, CHOOSEACCT_BTN_STYLES, ACT_DLG_CHOOSE_ACCT_CHILD_CHOOSE, STR_CHOOSE);
    const unsigned list = List();
    const unsigned choose = FrameGetChild(id, ACT_DLG_CHOOSE_ACCT_CHILD_CHOOSE);
    if (!list) {
        FrameEnable(choose, false);
        return;
    }
    // The sort function is set before the first item is added, so the rows are ordered by it from
    // the start.
    CtlFrameListSetSortFunc(list, VnAcctNameSortFunc);
    const GcGameAccountList accounts = GcPortalGetGameAccountList();
    // The index in the portal's list serves as the item code. An entry without a name is skipped
    // and its index is not reused: of the three entries A, null and B, A gets code 0 and B gets
    // code 2.
    for (unsigned i = 0; accounts.names && i < accounts.count; ++i) {
        if (!accounts.names[i]) {
            LogMsg(LOG_SEVERITY_WARNING, "ActDlgChooseAcct: game account %u has no name", i);
            continue;
        }
        // The row gets the address of the list entry, which RowCreate reads during this call. The
        // casts are there only because the create parameter is an untyped, non-const pointer.
        CtlFrameListAddItem(list, 0, i, ActDlgChooseAcctRowProc,
                            const_cast<void*>(static_cast<const void*>(&accounts.names[i])));
    }
    unsigned first = 0, code = 0;
    // Asks the list for its first item and does not assume code 0, because sorting may put another
    // item at the top and entry 0 may have been skipped. An empty list leaves first at 0 and the
    // choose button disabled.
    CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_FIRST, 0, &first, &code);
    if (first) {
        CtlFrameListSelectItem(list, code);
        UpdateChoose();
    } else {
        FrameEnable(choose, false);
    }
}

// Fills name with the zero-terminated name of the selected row. On false, when there is no list,
// no selection or no row frame, name is left empty and without a terminator, so its text must not
// be used then.
bool CChooseAcct::ReadSelection(TArray<wchar_t>* name) const {
    name->Clear();
    const unsigned list = List();
    unsigned code = 0;
    if (!list || !CtlFrameListGetSelection(list, &code))
        return false;
    const unsigned row = CtlFrameListGetItemFrameId(list, code);
    if (!row)
        return false;
    FrameSendMessage(row, ACT_DLG_CHOOSE_ACCT_ROW_MSG_GET_NAME, 0, reinterpret_cast<uintptr_t>(name));
    // The row delivers the characters without a terminator. This one makes Ptr() usable as a C
    // string for wcscmp in UpdateChoose and for the owner.
    name->Add(0);
    return true;
}

// Works out the state of the choose button from scratch, so it can be called after any change. It
// is enabled only when neither flag is set, a row is selected, and its name differs from the
// controlled player's name.
void CChooseAcct::UpdateChoose() {
    bool enable = !(m_flags & (FLAG_BUSY | FLAG_TRANSACTION_ISSUED));
    if (enable) {
        TArray<wchar_t> selected;
        enable = ReadSelection(&selected);
        const wchar_t* current = enable ? CharCliGetControlledName() : nullptr;
        // The comparison is exact, upper and lower case included. When no current name is known,
        // any selected row may be chosen.
        if (current && current[0])
            enable = wcscmp(selected.Ptr(), current) != 0;
    }
    FrameEnable(FrameGetChild(m_frameId, ACT_DLG_CHOOSE_ACCT_CHILD_CHOOSE), enable);
}

void CChooseAcct::Choose() {
    if (m_flags & FLAG_TRANSACTION_ISSUED) {
        LogMsg(LOG_SEVERITY_WARNING, "ActDlgChooseAcct: a game account was chosen already");
        return;
    }
    // Leaves before the flag is set when nothing is selected, so the player can still choose
    // afterwards.
    if (!ReadSelection(&m_name))
        return;
    // The flag comes first: UpdateChoose disables the button because of it, and a click that
    // arrives while the owner handles the notification is stopped by the check at the top.
    m_flags |= FLAG_TRANSACTION_ISSUED;
    UpdateChoose();
    FrameNotify(m_frameId, ACT_DLG_CHOOSE_ACCT_NOTIFY_CHOSEN, reinterpret_cast<uintptr_t>(m_name.Ptr()), 0);
}

void CChooseAcct::OnChildNotify(uintptr_t param) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param);
    if (!n)
        return;
    switch (n->childId) {
    case ACT_DLG_CHOOSE_ACCT_CHILD_TEXT:
        if (n->notifyId == CTL_TEXTML_NOTIFY_ANCHOR_CLICK && n->param1 == LINK_ANCHOR)
            UiOpenUrl(URL_ACCOUNT);
        break;
    case ACT_DLG_CHOOSE_ACCT_CHILD_LIST:
        if (n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM) {
            // The list wraps the notification of a row: param1 points to the row's own record.
            // Notification 8 is what ActDlgChooseAcctRowProc sends for a button press with flag
            // 0x1, and it presses the choose button here, so the request takes the same path as a
            // click on it.
            const FrameNotifyRecord* item = reinterpret_cast<const FrameNotifyRecord*>(n->param1);
            if (item && item->notifyId == 8)
                FrameSendMessage(FrameGetChild(m_frameId, ACT_DLG_CHOOSE_ACCT_CHILD_CHOOSE), CTL_BTN_MSG_CLICK, 0, 0);
        } else if (n->notifyId == CTL_FRAMELIST_NOTIFY_SELECTED) {
            UpdateChoose();
        }
        break;
    case ACT_DLG_CHOOSE_ACCT_CHILD_CHOOSE:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            Choose();
        break;
    case ACT_DLG_CHOOSE_ACCT_CHILD_CANCEL:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            FrameNotify(m_frameId, ACT_DLG_CHOOSE_ACCT_NOTIFY_CANCEL, 0, 0);
        break;
    default:
        break;
    }
}

// The text at the top, the two buttons (120 wide) at the bottom right, the
// list between them.
void CChooseAcct::OnResized(uintptr_t param) {
    const FrameClientChangedRecord* record = reinterpret_cast<const FrameClientChangedRecord*>(param);
    if (!record)
        return;
    const unsigned id = m_frameId;
    // Half the font height is the gap between all parts. Coordinates grow upwards from the bottom,
    // so the text sits at h - textH and the buttons at 0.
    const float m = FrameGetFontHeight(id) / 2;
    const float w = record->clientWidth, h = record->clientHeight;
    const unsigned text = FrameGetChild(id, ACT_DLG_CHOOSE_ACCT_CHILD_TEXT);
    const float textH = ActNaturalHeight(text, w);
    ActPlace(text, 0, h - textH, w, textH);
    const unsigned choose = FrameGetChild(id, ACT_DLG_CHOOSE_ACCT_CHILD_CHOOSE);
    const unsigned cancel = FrameGetChild(id, ACT_DLG_CHOOSE_ACCT_CHILD_CANCEL);
    const float buttonH = ActNaturalHeight(choose, CHOOSEACCT_BUTTON_WIDTH);
    ActPlace(cancel, w - CHOOSEACCT_BUTTON_WIDTH, 0, CHOOSEACCT_BUTTON_WIDTH, buttonH);
    // With w = 400 and m = 8 the cancel button starts at 280 and this one at 152; it ends at 272,
    // which leaves the gap of 8.
    ActPlace(choose, w - 2 * CHOOSEACCT_BUTTON_WIDTH - m, 0, CHOOSEACCT_BUTTON_WIDTH, buttonH);
    // The list gets what is left between text and buttons. With h = 300, textH = 40, buttonH = 24
    // and m = 8 it runs from 32 to 252, a height of 220. In a dialog too low for all parts the
    // height is held at 0 instead of going negative.
    const float top = h - textH - m, bottom = buttonH + m;
    ActPlace(FrameGetChild(id, ACT_DLG_CHOOSE_ACCT_CHILD_LIST), 0, bottom, w, top > bottom ? top - bottom : 0);
}

void CChooseAcct::OnSizeQuery(uintptr_t param) {
    const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param);
    if (!query || !query->result)
        return;
    const float f = FrameGetFontHeight(m_frameId);
    // Without an offered width the two buttons and the gap between them decide: with a font height
    // of 16 that is 240 + 8 = 248. The text height is then measured for that width, since wrapping
    // depends on it.
    const float w = query->availWidth > 0 ? query->availWidth : 2 * CHOOSEACCT_BUTTON_WIDTH + f / 2;
    const float textH = ActNaturalHeight(FrameGetChild(m_frameId, ACT_DLG_CHOOSE_ACCT_CHILD_TEXT), w);
    // The height asked for is the text, the buttons, one font height for the two gaps that
    // OnResized leaves, and room for four account rows.
    const float buttonH = ActNaturalHeight(FrameGetChild(m_frameId, ACT_DLG_CHOOSE_ACCT_CHILD_CHOOSE), CHOOSEACCT_BUTTON_WIDTH);
    *query->result = {w, textH + buttonH + f + 4 * ACT_DLG_CHOOSE_ACCT_ROW_HEIGHT};
}

// ---- secondary authentication ----

class CSecondaryAuth : public CUiCtl {
public:
    void OnCreate(uintptr_t param) override;
    void OnChildNotify(uintptr_t record) override;
    void OnPostedEvent(uintptr_t record) override;
    void OnResized(uintptr_t record) override;
    void OnSizeQuery(uintptr_t query) override;

private:
    void Send();
    void Done(bool disableCancel);
};

void CSecondaryAuth::OnCreate(uintptr_t param) {
    const unsigned id = m_frameId;
    // The create parameter is a number carried in a pointer and is never followed. The value 4
    // picks the alternate text; any other value, 0 included, picks the usual one.
    const uintptr_t word = reinterpret_cast<uintptr_t>(ChooseAcctCreateParam(param));
    CreateMarkup(id, ACT_DLG_SECONDARY_AUTH_CHILD_TEXT,
                 TextEncodeId(word == AUTH_WORD_ALTERNATE ? STR_AUTH_TEXT_4 : STR_AUTH_TEXT));
    char url[CHOOSEACCT_URL_CHARS] = {};
    wchar_t wideUrl[CHOOSEACCT_URL_CHARS] = {};
    // When no address is found the zeroed buffer is used as it is, so the link text is still made,
    // with an empty argument.
    if (UrlGet(URL_ACCOUNT, CHOOSEACCT_URL_CHARS, url))
        StrUtf8ToWide(wideUrl, url, CHOOSEACCT_URL_CHARS);
    CreateMarkup(id, ACT_DLG_SECONDARY_AUTH_CHILD_LINK,
                 TextEncodeIdArgs(STR_AUTH_LINK, TEXT_PARAM_STR1, wideUrl, 0));
    if (unsigned label = FrameCreate(id, 0, ACT_DLG_SECONDARY_AUTH_CHILD_LABEL, CtlTextProc, nullptr, nullptr))
        CtlTextSetCodedText(label, TextEncodeId(STR_AUTH_LABEL));
    if (unsigned edit = FrameCreate(id, AUTH_EDIT_STYLES, ACT_DLG_SECONDARY_AUTH_CHILD_CODE, UiCtlEditProc, nullptr,
                                    nullptr)) {
        FrameSendMessage(edit, CTL_EDIT_MSG_SET_MAX_CHARS, ACT_DLG_SECONDARY_AUTH_CODE_CHARS + 1, 0);
        FrameSetFocus(edit);
    }
    // The remember box starts checked; the player has to clear it to send 0.
    if (unsigned check = CreateButton(id, AUTH_CHECK_STYLES, ACT_DLG_SECONDARY_AUTH_CHILD_REMEMBER, STR_AUTH_REMEMBER))
        FrameSendMessage(check, CTL_BTN_MSG_SET_CHECKED, 1, 0);
    CreateButton(id, AUTH_SEND_STYLES, ACT_DLG_SECONDARY_AUTH_CHILD_SEND, STR_CHOOSE);
    CreateButton(id, AUTH_CANCEL_STYLES, ACT_DLG_SECONDARY_AUTH_CHILD_CANCEL, CHOOSEACCT_STR_CANCEL);
    // Registered at creation and not in Send, so a login event that arrives before any code was
    // sent ends this dialog too.
    FrameRegisterMessage(id, FRAME_MSG_CLIENT_EVENT);
    // Centred on the root frame.
    const FrameSizeF root = FrameGetRootSize();
    const unsigned parentId = FrameGetParentId(id);
    const FrameRectF parent = FrameGetRect(parentId), insets = FrameGetClientRect(parentId);
    // The position counts from the parent's client area, so the parent's origin and its client
    // inset are taken off. With a root width of 1000, a parent at 50 and an inset of 10, x is 300
    // - 50 - 10 = 240. The size used is the fixed one that OnSizeQuery reports.
    const FramePointF at = {(root.w - AUTH_WIDTH) / 2 - parent.x0 - insets.x0,
                            (root.h - AUTH_HEIGHT) / 2 - parent.y0 - insets.y0};
    FrameSetPosition(id, &at);
}

void CSecondaryAuth::Send() {
    const unsigned id = m_frameId;
    // Disabled before the code goes out and not enabled again in this class, so each dialog
    // instance sends one code.
    FrameEnable(FrameGetChild(id, ACT_DLG_SECONDARY_AUTH_CHILD_SEND), false);
    // Zeroed so that it is an empty string when the edit is missing.
    wchar_t code[AUTH_CODE_BUFFER] = {};
    if (unsigned edit = FrameGetChild(id, ACT_DLG_SECONDARY_AUTH_CHILD_CODE))
        CtlEditGetText(edit, AUTH_CODE_BUFFER, code);
    int remember = 0;
    if (unsigned check = FrameGetChild(id, ACT_DLG_SECONDARY_AUTH_CHILD_REMEMBER))
        FrameSendMessage(check, CTL_BTN_MSG_GET_CHECKED, 0, reinterpret_cast<uintptr_t>(&remember));
    // The check state is reduced to exactly 1 or 0 for the portal library.
    GcPortalCall2(code, remember ? 1 : 0);
    SecureZeroMemory(code, sizeof(code));
}

// The owner gets the same notification for a cancel and for a login event, so it cannot tell them
// apart by this alone. Disabling the cancel button first keeps a further click from sending it
// again.
void CSecondaryAuth::Done(bool disableCancel) {
    if (disableCancel)
        FrameEnable(FrameGetChild(m_frameId, ACT_DLG_SECONDARY_AUTH_CHILD_CANCEL), false);
    FrameNotify(m_frameId, ACT_DLG_SECONDARY_AUTH_NOTIFY_DONE, 0, 0);
}

void CSecondaryAuth::OnChildNotify(uintptr_t param) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param);
    if (!n)
        return;
    if (n->childId == ACT_DLG_SECONDARY_AUTH_CHILD_LINK && n->notifyId == CTL_TEXTML_NOTIFY_ANCHOR_CLICK &&
        n->param1 == LINK_ANCHOR)
        UiOpenUrl(URL_ACCOUNT);
    else if (n->childId == ACT_DLG_SECONDARY_AUTH_CHILD_SEND && n->notifyId == CTL_BTN_NOTIFY_CLICKED)
        Send();
    else if (n->childId == ACT_DLG_SECONDARY_AUTH_CHILD_CANCEL && n->notifyId == CTL_BTN_NOTIFY_CLICKED)
        Done(true);
}

void CSecondaryAuth::OnPostedEvent(uintptr_t param) {
    const FramePostedRecord* posted = reinterpret_cast<const FramePostedRecord*>(param);
    if (!posted || posted->code != CHOOSEACCT_EVENT_LOGIN)
        return;
    // Only the first four bytes of the data are needed, and memcpy reads them whatever their
    // alignment. Missing or short data leaves error at 0, which is not a quiet code and so ends
    // the step with the cancel button disabled.
    uint32_t error = 0;
    if (posted->data && posted->bytes >= sizeof(error))
        memcpy(&error, posted->data, sizeof(error));
    bool quiet = false;
    // For example error 49 is in the list, so Done gets false and the cancel button stays as it
    // was; error 0 is not, so Done gets true.
    for (uint32_t code : AUTH_QUIET_ERRORS)
        quiet = quiet || error == code;
    Done(!quiet);
}

// The two texts at the top, the label with the code field, the check box,
// and the two buttons (120 wide) at the bottom right.
void CSecondaryAuth::OnResized(uintptr_t param) {
    const FrameClientChangedRecord* record = reinterpret_cast<const FrameClientChangedRecord*>(param);
    if (!record)
        return;
    const unsigned id = m_frameId;
    const float f = FrameGetFontHeight(id), m = f / 2;
    const float w = record->clientWidth;
    // y is the upper edge of the space still free and moves down as each part is placed. With a
    // height of 200, a gap of 8 and a first text 32 high, that text sits at 168 and y becomes 160
    // for the next one.
    float y = record->clientHeight;
    for (unsigned child : {ACT_DLG_SECONDARY_AUTH_CHILD_TEXT, ACT_DLG_SECONDARY_AUTH_CHILD_LINK}) {
        const unsigned frame = FrameGetChild(id, child);
        const float h = ActNaturalHeight(frame, w);
        ActPlace(frame, 0, y - h, w, h);
        y -= h + m;
    }
    const unsigned label = FrameGetChild(id, ACT_DLG_SECONDARY_AUTH_CHILD_LABEL);
    const unsigned edit = FrameGetChild(id, ACT_DLG_SECONDARY_AUTH_CHILD_CODE);
    // The label takes its own natural width and the code field follows after one gap. Without a
    // label the width is 0 and the field starts at the gap.
    const float labelW = label ? FrameCalcDims(label, nullptr).w : 0;
    // A natural height not above the font height is replaced by the font height plus 8: with a
    // font of 16, a field reporting 20 stays at 20, and one reporting 0 becomes 24.
    const float editH = ActNaturalHeight(edit, w) > f ? ActNaturalHeight(edit, w) : f + 8;
    ActPlace(label, 0, y - editH, labelW, editH);
    ActPlace(edit, labelW + m, y - editH, CHOOSEACCT_BUTTON_WIDTH, editH);
    y -= editH + m;
    const unsigned check = FrameGetChild(id, ACT_DLG_SECONDARY_AUTH_CHILD_REMEMBER);
    const float checkH = ActNaturalHeight(check, w);
    ActPlace(check, 0, y - checkH, w, checkH);
    const unsigned send = FrameGetChild(id, ACT_DLG_SECONDARY_AUTH_CHILD_SEND);
    const unsigned cancel = FrameGetChild(id, ACT_DLG_SECONDARY_AUTH_CHILD_CANCEL);
    const float buttonH = ActNaturalHeight(send, CHOOSEACCT_BUTTON_WIDTH);
    // The buttons are fixed to the bottom edge and do not use y, so their place does not depend on
    // how tall the parts above them are.
    ActPlace(cancel, w - CHOOSEACCT_BUTTON_WIDTH, 0, CHOOSEACCT_BUTTON_WIDTH, buttonH);
    ActPlace(send, w - 2 * CHOOSEACCT_BUTTON_WIDTH - m, 0, CHOOSEACCT_BUTTON_WIDTH, buttonH);
}

// Ignores the offered space. The size must stay the one that OnCreate used to centre the dialog.
void CSecondaryAuth::OnSizeQuery(uintptr_t param) {
    const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param);
    if (query && query->result)
        *query->result = {(float)AUTH_WIDTH, (float)AUTH_HEIGHT};
}

}  // namespace

int ActDlgChooseAcctProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // The class query is answered here without going to a CChooseAcct object; all other messages
    // go through UiCtlInstance.
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, CtlDefDlgProc);
        return 0;
    }
    return UiCtlInstance<CChooseAcct>(hdr, param1, param2);
}

// The row has no object of its own: its name is kept in the text child and its look in the two
// children, which are looked up by id for each message.
int ActDlgChooseAcctRowProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned row = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const wchar_t* const* namePointer = static_cast<const wchar_t* const*>(ChooseAcctCreateParam(param1));
        if (!namePointer)
            LogMsg(LOG_SEVERITY_WARNING, "ActDlgChooseAcctRow: no create parameter");
        RowCreate(row, namePointer);
        break;
    }
    case FRAME_MSG_BUTTON_DOWN: {
        const FrameMouseRecord* mouse = reinterpret_cast<const FrameMouseRecord*>(param1);
        // Only button 0 counts. With flag 0x1 the row reports 8, which the dialog turns into a
        // press of the choose button; otherwise it asks the list to select it.
        if (mouse && mouse->button == 0)
            FrameNotify(row, (mouse->flag & 0x1) ? 8u : (unsigned)CTL_FRAMELIST_ITEM_NOTIFY_SELECT, 0, 0);
        break;
    }
    case FRAME_MSG_MOUSE_OVER:
        // The hover state goes to the highlight unchanged, and the message then still reaches the
        // default handling.
        if (unsigned highlight = FrameGetChild(row, ACT_DLG_CHOOSE_ACCT_ROW_CHILD_HIGHLIGHT))
            FrameSendMessage(highlight, GM_CTL_SELECTION_MSG_HOVER, param1, 0);
        break;
    case ACT_DLG_CHOOSE_ACCT_ROW_MSG_DESELECT:
        RowSetSelected(row, false);
        return 1;
    case ACT_DLG_CHOOSE_ACCT_ROW_MSG_SELECT:
        RowSetSelected(row, true);
        return 1;
    // Answers ReadSelection: param2 is the array to fill, and the name is read back from the text
    // child, so it is the copy made at creation even if the portal's list has changed since.
    case ACT_DLG_CHOOSE_ACCT_ROW_MSG_GET_NAME: {
        TArray<wchar_t>* name = reinterpret_cast<TArray<wchar_t>*>(param2);
        if (!name) {
            LogMsg(LOG_SEVERITY_WARNING, "ActDlgChooseAcctRow: no buffer for the name");
            return 0;
        }
        TArray<wchar_t> text;
        if (unsigned child = FrameGetChild(row, ACT_DLG_CHOOSE_ACCT_ROW_CHILD_NAME))
            CtlTextGetText(child, &text);
        name->Clear();
        // Stops at the first zero so that the caller's array holds characters only. ReadSelection
        // adds the single terminator itself.
        for (wchar_t c : text) {
            if (!c)
                break;
            name->Add(c);
        }
        return 1;
    }
    case FRAME_MSG_CLIENT_CHANGED: {
        const FrameClientChangedRecord* record = reinterpret_cast<const FrameClientChangedRecord*>(param1);
        // The name is indented by 8 and its width shrinks by the same amount: a row 200 wide gives
        // it 192. A row of 8 or less gives it width 0, never a negative one.
        if (record)
            ActPlace(FrameGetChild(row, ACT_DLG_CHOOSE_ACCT_ROW_CHILD_NAME), ROW_TEXT_INDENT, 0,
                  record->clientWidth > ROW_TEXT_INDENT ? record->clientWidth - ROW_TEXT_INDENT : 0,
                  record->clientHeight);
        break;
    }
    case FRAME_MSG_SIZE_QUERY: {
        // The default handling runs first, so that the size written below replaces whatever it put
        // there. The row takes the full offered width and the fixed height that
        // CChooseAcct::OnSizeQuery also counts with.
        int result = FrameDefProc(hdr, param1, param2);
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (query && query->result)
            *query->result = {query->availWidth, (float)ACT_DLG_CHOOSE_ACCT_ROW_HEIGHT};
        return result;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// As with the choice dialog, the class query is answered directly and the rest goes to the
// CSecondaryAuth object of the frame.
int ActDlgSecondaryAuthProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, CtlDefDlgProc);
        return 0;
    }
    return UiCtlInstance<CSecondaryAuth>(hdr, param1, param2);
}
