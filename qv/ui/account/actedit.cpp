// Account edit wizard.
//
// The wizard shows, per state of its 24-state graph, the children of one
// table.  The chooser states give the current state a next link by the
// button pressed; Next into a web state (2-11) opens the account page on
// the web site and stays.  Requests to the login server register the
// wizard for client events only while one runs; each password copy the
// wizard makes is wiped as soon as the request is sent.
#include "qv/ui/account/actedit.h"

#include <string.h>

#include "base/rtl/log.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framesys.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "net/gamelib/gcaccount.h"
#include "net/gamelib/gcapi.h"
#include "qv/ui/account/actcraddress.h"
#include "qv/ui/account/actcremail.h"
#include "qv/ui/account/actedcontent.h"
#include "qv/ui/dialog/dlgnetcancel.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uierror.h"
#include "qv/ui/uiinterfacestate.h"
#include "qv/ui/uipage.h"

namespace {

// Runs a wizard as a graph of numbered states: the current state picks, through EDIT_ROWS, which
// child frames are shown, and its next link decides which buttons are enabled. Notifications from
// the children set that link, open a web page or start a login-server request. StartRequest
// disables the controls, puts up a wait frame and registers for client events; the answer comes
// back through OnPostedEvent to Answer, which shows the result and undoes this. Whatever changes
// m_state must call ShowState afterwards, or the children keep showing the old state. The web
// pages hold no link to the wizard and ask for its state by notification.
enum : unsigned {
    EDIT_MSG_GET_STATE = 70,            // param1: uint32_t* state, param2: uint32_t* next
    EDIT_STR_CHANGE = 33,
    EDIT_STR_RESET = 31,
    EDIT_STR_TYPE_EXPLAIN = 136,
    EDIT_STR_TYPE_ACCOUNT_NAME = 137,
    EDIT_STR_TYPE_PASSWORD = 140,
    EDIT_STR_TYPE_ADDRESS = 138,
    EDIT_STR_EXPLAIN = 41047,
    EDIT_STR_EMAIL_CHANGED = 314,
    EDIT_STR_RESET_SENT = 341,
    EDIT_STR_PASSWORD_CHANGED = 323,
    EDIT_STR_WEB_TITLE = 97913,
    EDIT_BTN_STYLES = 0x4000,
    EDIT_NAME_BTN_STYLES = 0x40000,
    EDIT_TEXT_STYLE = 8,
    EDIT_WEB_TITLE_STYLES = 0x24000,
    EDIT_TYPE_BACKGROUND = 8,
    EDIT_WEB_BACKGROUND = 9,
    EDIT_ANSWER_RESET_ELSEWHERE = 84,
    EDIT_FLAG_FOCUS = 1,
    EDIT_FLAG_NEEDS_RETURN = 2,
    EDIT_FLAG_NEEDS_NEXT = 4,
    EDIT_WEB_CHILD_TITLE = 1,
    EDIT_WEB_CHILD_CLOSE = 0,
};
const float EDIT_FADE_SECONDS = 0.25f;

constexpr unsigned EditBit(unsigned state) { return 1u << state; }
// Sets the bits first to last, both included: EditRange(4, 10) is 0x7FF without 0xF, or 0x7F0. A
// last of 31 is handled apart because the shift would otherwise be by 32, which is undefined.
constexpr unsigned EditRange(unsigned first, unsigned last) {
    return ((last >= 31 ? 0xFFFFFFFFu : ((1u << (last + 1)) - 1)) & ~((1u << first) - 1));
}
const unsigned EDIT_STATES_ALL = EditRange(0, ACT_EDIT_STATES - 1);
// State 16 is left out: it shows the content page, not the type buttons.
const unsigned EDIT_STATES_CHOOSER = EditBit(15) | EditRange(17, 21);

// A button class that differs from UiCtlBtnProc only in extra styles and a default caption. The
// styles are added to those already asked for, and the caption is used only if the creator passed
// no parameter, as ShowState does.
template <unsigned Styles, unsigned Caption>
int EditButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        if (FrameClassQuery* query = reinterpret_cast<FrameClassQuery*>(param1)) {
            query->baseProc = UiCtlBtnProc;
            if (query->styles)
                *query->styles |= Styles;
            query->baseCreateParam = query->createParam ? query->createParam : (void*)TextEncodeId(Caption);
        }
        return 0;
    }
    return FrameDefProc(hdr, param1, param2);
}

int EditTypeExplainProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        if (FrameClassQuery* query = reinterpret_cast<FrameClassQuery*>(param1)) {
            query->baseProc = CtlTextProc;
            query->baseCreateParam = (void*)TextEncodeId(EDIT_STR_TYPE_EXPLAIN);
        }
        return 0;
    case FRAME_MSG_CREATE: {
        // The default handling of the creation runs first; the style and background are put on
        // afterwards, and its result is returned unchanged.
        const int result = FrameDefProc(hdr, param1, param2);
        FrameSetTextStyle(hdr->frameId, EDIT_TEXT_STYLE);
        FramePushClass(hdr->frameId, ActPageBackgroundProc, EDIT_TYPE_BACKGROUND);
        return result;
    }
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}

int EditExplainProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, CtlTextMlProc);
        return 0;
    }
    if (hdr->msgId == FRAME_MSG_CREATE) {
        const int result = FrameDefProc(hdr, param1, param2);
        // The text is set after the default creation, not through the create parameter as in
        // EditTypeExplainProc.
        CtlTextMlSetCodedText(hdr->frameId, TextEncodeId(EDIT_STR_EXPLAIN));
        return result;
    }
    return FrameDefProc(hdr, param1, param2);
}

// One child frame of the wizard and the states it belongs to. A new child needs only a row here,
// plus a case in OnChildNotify if it reports anything.
struct EditRow {
    unsigned code;
    const wchar_t* name;
    FRAMEPROC proc;
    // Bit s set means the child is shown in state s.
    unsigned states;
    int layer;
    // EDIT_FLAG_FOCUS moves the focus into the child when it is shown; EDIT_FLAG_NEEDS_NEXT keeps
    // it disabled while the current state has no next link.
    unsigned flags;
    // Whether UiCtlPanelProc is pushed onto the frame, once, right after its creation.
    bool panel;
};
// Reading a column of bits gives a page: state 13 shows BottomBar, BtnReset, TopBarText and
// PasswordReset. States 0, 1, 12 and 22 show only the two bars. ShowState walks the rows in this
// order, so it is also the order in which the children of one state are created.
const EditRow EDIT_ROWS[] = {
    {ACT_EDIT_CHILD_WEB, L"AccountEditWeb", ActEditWebProc, EditRange(4, 10), 0, 0, true},
    {ACT_EDIT_CHILD_ADDRESS, L"Address", ActCrAddressProc, EditBit(2), 0, EDIT_FLAG_FOCUS, true},
    {ACT_EDIT_CHILD_BOTTOM_BAR, L"BottomBar", ActBottomBarProc, EDIT_STATES_ALL, -1, 0, false},
    {ACT_EDIT_CHILD_CHANGE, L"BtnChange", EditButtonProc<EDIT_BTN_STYLES, EDIT_STR_CHANGE>,
     EditBit(2) | EditBit(3) | EditBit(11), 1, EDIT_FLAG_NEEDS_NEXT, false},
    {ACT_EDIT_CHILD_NEXT, L"BtnNext", UiPageBtnNextProc, EditBit(14) | EDIT_STATES_CHOOSER, 1, EDIT_FLAG_NEEDS_NEXT,
     false},
    {ACT_EDIT_CHILD_RESET, L"BtnReset", EditButtonProc<EDIT_BTN_STYLES, EDIT_STR_RESET>, EditBit(13), 1,
     EDIT_FLAG_NEEDS_NEXT, false},
    {ACT_EDIT_CHILD_TOP_BAR, L"TopBarText", ActTopBarTextProc, EDIT_STATES_ALL, 1, 0, false},
    {ACT_EDIT_CHILD_EMAIL, L"Email", ActEditWebProc, EditBit(11), 1, EDIT_FLAG_FOCUS, true},
    {ACT_EDIT_CHILD_PASSWORD, L"Password", ActEditWebProc, EditBit(3), 1, EDIT_FLAG_FOCUS, true},
    {ACT_EDIT_CHILD_PASSWORD_RESET, L"PasswordReset", ActEditWebProc, EditBit(13) | EditBit(14), 0, EDIT_FLAG_FOCUS,
     true},
    {ACT_EDIT_CHILD_TYPE_EXPLAIN, L"TypeExplainText", EditTypeExplainProc, EDIT_STATES_CHOOSER, -1, 0, true},
    {ACT_EDIT_CHILD_TYPE_ACCOUNT_NAME, L"TypeAccountNameBtn",
     EditButtonProc<EDIT_NAME_BTN_STYLES, EDIT_STR_TYPE_ACCOUNT_NAME>, EditBit(15) | EditBit(17), 0, 0, false},
    {ACT_EDIT_CHILD_TYPE_PASSWORD, L"TypePasswordBtn", EditButtonProc<0, EDIT_STR_TYPE_PASSWORD>,
     EDIT_STATES_CHOOSER, 0, 0, false},
    {ACT_EDIT_CHILD_TYPE_ADDRESS, L"TypeAddressBtn", EditButtonProc<0, EDIT_STR_TYPE_ADDRESS>, EDIT_STATES_CHOOSER,
     0, 0, false},
    {ACT_EDIT_CHILD_EXPLAIN, L"LumoraExplain", EditExplainProc, EDIT_STATES_CHOOSER, 1, 0, false},
    {ACT_EDIT_CHILD_CONTENT, L"Content", ActEdContentProc, EditBit(16) | EditBit(23), 0, 0, true},
};

// State 5 has its own case and so gets 148 instead of the 80 that the rest of 4 to 10 share.
// States without a title, such as 12, give 0.
unsigned EditTitle(unsigned state) {
    switch (state) {
    case 2: return 147;
    case 3: return 146;
    case 5: return 148;
    case 11: return 148;
    case 13:
    case 14: return 339;
    case 15:
    case 17: return 149;
    case 16: return 47370;
    case 18: return 151;
    case 19: return 150;
    case 20: return 152;
    case 21: return 153;
    case 23: return 154;
    default: return state >= 4 && state <= 10 ? 80 : 0;
    }
}

class CActEdit : public CUiCtl {
public:
    // The chooser is only a first value; OnCreate sets the real start state before anything is
    // shown.
    CActEdit() { UiStateGraphInit(&m_state, ACT_EDIT_STATES, ACT_EDIT_STATE_CHOOSER); }

    void OnCreate(uintptr_t) override;
    void OnChildNotify(uintptr_t param) override;
    void OnPostedEvent(uintptr_t param) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

private:
    unsigned Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    unsigned State() const { return m_state.GetState(); }
    // The link belongs to the current state, so the answer may change with the state as well as
    // with SetNext.
    bool HasNext() const { return UiStateGetNext(&m_state) != UI_STATE_LINK_NONE; }
    void ShowState();
    void EnableAll(bool enable);
    // Changes the link of the current state only, then refreshes, so that the buttons depending on
    // the link are enabled or disabled at once.
    void SetNext(unsigned next) {
        UiStateSetNextOf(&m_state, State(), next);
        ShowState();
    }
    // Does not refresh the children; the callers follow it with SetNext or ShowState. Asking for
    // the current state does nothing.
    void ChangeTo(unsigned state) {
        if (State() != state)
            UiStateChange(&m_state, state);
    }
    void Next();
    void Close();
    void StartRequest(unsigned waitChild);
    void SendChange();
    void SendReset();
    void OnResetPage(unsigned notifyId);
    void Answer(unsigned waitChild, const FramePostedRecord* posted);

    UiInterfaceState m_state;
};

// The styles and the account type are read once, here; later changes to either do not move the
// wizard.
void CActEdit::OnCreate(uintptr_t) {
    const unsigned styles = FrameTestStyles(m_frameId, ACT_EDIT_STYLE_CONTENT | ACT_EDIT_STYLE_RESET);
    UiStateSet(&m_state, ActEditStartState(styles, GcGetAccountType()));
    ShowState();
}

// Brings the children in line with the current state and may be called at any time. Children are
// created when a state first needs them and only hidden afterwards, so a page keeps its frame when
// the wizard leaves it and returns.
void CActEdit::ShowState() {
    const unsigned state = State();
    // Checked before the state is used as a shift count in EditBit.
    if (!m_state.ValidateState(state)) {
        AssertFail("m_state.ValidateState(state)", __FILE__, __LINE__);
        return;
    }
    const bool haveNext = HasNext();
    const bool haveReturn = UiStateGetReturn(&m_state) != UI_STATE_LINK_NONE;
    for (const EditRow& row : EDIT_ROWS) {
        unsigned child = Child(row.code);
        const bool shown = (row.states & EditBit(state)) && (!(row.flags & EDIT_FLAG_NEEDS_RETURN) || haveReturn);
        if (shown) {
            if (!child) {
                // If creation fails the row is skipped. Child still gives 0 for it, so the next
                // call tries again.
                child = FrameCreate(m_frameId, 0, row.code, row.proc, nullptr, row.name);
                if (!child)
                    continue;
                if (row.panel)
                    FramePushClass(child, UiCtlPanelProc, 0);
                FrameSetLayer(child, row.layer);
            }
            FrameShow(child, 1);
            if (row.flags & EDIT_FLAG_FOCUS) {
                // The focus is moved only if it lies outside the child. SetNext brings control
                // here whenever a page reports valid or invalid input, and moving the focus each
                // time would take it from the field being typed in.
                const unsigned focus = FrameGetFocus();
                if (focus != child && !FrameIsAncestor(child, focus))
                    FrameSetFocus(child);
            }
            if (row.flags & EDIT_FLAG_NEEDS_NEXT)
                FrameEnable(child, haveNext);
        } else if (child) {
            FrameShow(child, 0);
        }
    }
    if (unsigned top = Child(ACT_EDIT_CHILD_TOP_BAR))
        CtlTextSetCodedText(top, TextEncodeId(EditTitle(state)));
    // The base form goes first and the state's own form, if it has one, is applied over it.
    FrameApplyForm(m_frameId, L"ActEdit-Base");
    if (const wchar_t* form = ActEditStateForm(state))
        FrameApplyForm(m_frameId, form);
}

// Reaches children that exist but are hidden too. Enabling respects the next link: a button with
// EDIT_FLAG_NEEDS_NEXT stays disabled without one. Wait frames and message boxes have no row and
// are not touched.
void CActEdit::EnableAll(bool enable) {
    const bool haveNext = HasNext();
    for (const EditRow& row : EDIT_ROWS)
        if (unsigned child = Child(row.code))
            FrameEnable(child, enable && (!(row.flags & EDIT_FLAG_NEEDS_NEXT) || haveNext));
}

void CActEdit::Next() {
    const unsigned next = UiStateGetNext(&m_state);
    // These states have their page on the web site, so the wizard opens it and keeps its state and
    // link; pressing Next again opens it again. The links set by the type buttons all fall in this
    // range: state 18 with the password button gives 7.
    if (next >= 2 && next <= 11) {
        UiOpenUrl(ACT_EDIT_URL_ACCOUNT);
        return;
    }
    // Reached with no link, or with one that is not a state of the graph; the wizard then stays
    // where it is.
    if (!m_state.ValidateState(next)) {
        LogMsg(LOG_SEVERITY_WARNING, "ActEdit: no page follows state %u", State());
        return;
    }
    UiStateAdvance(&m_state);
    ShowState();
}

void CActEdit::Close() {
    // The fade destroys the frame when it ends. The owner is notified right after the fade starts,
    // while the frame still exists.
    FrameFadeOpacity(m_frameId, 1, 0, EDIT_FADE_SECONDS, FRAME_FADE_DESTROY);
    FrameNotify(m_frameId, ACT_EDIT_NOTIFY_CLOSED, 0, 0);
}

// Must run before the request is sent, so that the wizard is already registered when the answer
// arrives. The wait frame's code carries the request type: OnChildNotify subtracts
// ACT_EDIT_CHILD_WAIT_BASE from it to cancel. Answer undoes all three steps.
void CActEdit::StartRequest(unsigned waitChild) {
    EnableAll(false);
    FrameCreate(m_frameId, 0, waitChild, UiNetCancelProc, nullptr, nullptr);
    FrameRegisterMessage(m_frameId, FRAME_MSG_CLIENT_EVENT);
}

// The state decides which page is read and which request goes out. The controls are disabled only
// once the page has given both fields; with one empty, the wizard stays usable.
void CActEdit::SendChange() {
    if (State() == ACT_EDIT_STATE_PASSWORD) {
        struct {
            wchar_t current[ACT_PASSWORD_CHARS];
            wchar_t changed[ACT_PASSWORD_CHARS];
        } record;
        // Cleared first because the page may be absent or leave the record unfilled; the tests
        // below would otherwise read indeterminate memory.
        memset(&record, 0, sizeof(record));
        if (unsigned page = Child(ACT_EDIT_CHILD_PASSWORD))
            FrameSendMessage(page, ACT_PAGE_MSG_READ, reinterpret_cast<uintptr_t>(&record), 0);
        // Ends both strings whatever the page wrote, before they are read as text.
        record.current[ACT_PASSWORD_CHARS - 1] = record.changed[ACT_PASSWORD_CHARS - 1] = 0;
        if (!record.current[0] || !record.changed[0]) {
            // The page showing is the web page, which fills no record:
            // nothing to send.
            LogMsg(LOG_SEVERITY_WARNING, "ActEdit: the password page gave no passwords");
        } else {
            StartRequest(ACT_EDIT_CHILD_WAIT_PASSWORD);
            GcAccountRequestEdit05(record.current, record.changed);
        }
        // Placed after the branches so that it runs both when the request was sent and when it was
        // not.
        ActWipe(&record, sizeof(record));
    } else if (State() == ACT_EDIT_STATE_EMAIL) {
        // Holds a password beside the address, so it is cleared, ended and wiped like the record
        // above.
        ActCrEmailRecord record;
        memset(&record, 0, sizeof(record));
        if (unsigned page = Child(ACT_EDIT_CHILD_EMAIL))
            FrameSendMessage(page, ACT_PAGE_MSG_READ, reinterpret_cast<uintptr_t>(&record), 0);
        record.email[ACT_CR_EMAIL_CHARS - 1] = record.password[ACT_PASSWORD_CHARS - 1] = 0;
        if (!record.email[0] || !record.password[0]) {
            LogMsg(LOG_SEVERITY_WARNING, "ActEdit: the e-mail page gave no address or password");
        } else {
            StartRequest(ACT_EDIT_CHILD_WAIT_EMAIL);
            GcAccountRequest02(record.email, record.password);
        }
        ActWipe(&record, sizeof(record));
    }
}

// The address is read into a zeroed buffer, so an unanswered message leaves it empty. In that case
// nothing is disabled or registered and the page stays as it is.
void CActEdit::SendReset() {
    wchar_t email[ACT_CR_EMAIL_CHARS] = {};
    if (unsigned page = Child(ACT_EDIT_CHILD_PASSWORD_RESET))
        FrameSendMessage(page, ACT_PAGE_MSG_READ, reinterpret_cast<uintptr_t>(email), 0);
    email[ACT_CR_EMAIL_CHARS - 1] = 0;
    if (!email[0]) {
        LogMsg(LOG_SEVERITY_WARNING, "ActEdit: the reset page gave no address");
        return;
    }
    StartRequest(ACT_EDIT_CHILD_WAIT_RESET);
    GcAccountRequest04(email);
}

// Turns the reset page's notifications into a state and a next link; ids outside 6 to 11 are
// ignored.
void CActEdit::OnResetPage(unsigned notifyId) {
    if (notifyId < 6 || notifyId > 11)
        return;
    // Going back to the reset state first makes 7 and 8 act on that state's link, even if an
    // earlier notification had moved the wizard on. Number 7 thereby enables BtnReset and 8
    // disables it.
    ChangeTo(ACT_EDIT_STATE_RESET);
    switch (notifyId) {
    case 6:
        ChangeTo(ACT_EDIT_STATE_RESET_NEXT);
        SetNext(4);
        break;
    case 7: SetNext(ACT_EDIT_NEXT_READY); break;
    case 8: SetNext(UI_STATE_LINK_NONE); break;
    default:
        // Only 9, 10 and 11 get here, and they lead to states 6, 7 and 8.
        ChangeTo(ACT_EDIT_STATE_RESET_NEXT);
        SetNext(notifyId - 3);
        break;
    }
}

// Routes by child code, since notification numbers are reused between children: 7 is valid input
// from the reset page but a cancel from a wait frame.
void CActEdit::OnChildNotify(uintptr_t param) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param);
    if (!n)
        return;
    const unsigned state = State();
    switch (n->childId) {
    case ACT_EDIT_CHILD_WEB:
    case ACT_EDIT_CHILD_EMAIL:
    case ACT_EDIT_CHILD_PASSWORD:
        if (n->notifyId == ACT_EDIT_WEB_NOTIFY_GET_STATE) {
            // The page passes the address of its own variable and reads it as soon as the
            // notification returns, so the state has to be written here and now.
            if (uint32_t* out = reinterpret_cast<uint32_t*>(n->param1))
                *out = state;
        } else if (n->notifyId == ACT_EDIT_WEB_NOTIFY_CLOSE && n->childId == ACT_EDIT_CHILD_WEB) {
            // Only the AccountEditWeb child closes the wizard; the same notification from the
            // Email or Password child does nothing.
            Close();
        }
        break;
    case ACT_EDIT_CHILD_PASSWORD_RESET:
        // Tested before OnResetPage, so that the question for the state is not taken for one of
        // the page's own notifications.
        if (n->notifyId == ACT_EDIT_WEB_NOTIFY_GET_STATE) {
            if (uint32_t* out = reinterpret_cast<uint32_t*>(n->param1))
                *out = state;
        } else {
            OnResetPage(n->notifyId);
        }
        break;
    case ACT_EDIT_CHILD_ADDRESS:
        if (n->notifyId == ACT_PAGE_NOTIFY_VALID)
            SetNext(ACT_EDIT_NEXT_READY);
        else if (n->notifyId == ACT_PAGE_NOTIFY_INVALID)
            SetNext(UI_STATE_LINK_NONE);
        break;
    case ACT_EDIT_CHILD_CHANGE:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED && HasNext())
            SendChange();
        break;
    case ACT_EDIT_CHILD_RESET:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED && HasNext())
            SendReset();
        break;
    case ACT_EDIT_CHILD_NEXT:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            Next();
        break;
    case ACT_EDIT_CHILD_TYPE_ACCOUNT_NAME:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            SetNext(state == 17 ? 5 : 11);
        break;
    case ACT_EDIT_CHILD_TYPE_PASSWORD:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            // The current chooser state selects the target: state 20 gives 9, while states without
            // a case of their own, such as 15, 17 and 21, give 3. The click only sets the link;
            // the page opens when Next is pressed.
            const unsigned next = state == 16 ? 4 : state == 18 ? 7 : state == 19 ? 6 : state == 20 ? 9 : 3;
            SetNext(next);
        }
        break;
    case ACT_EDIT_CHILD_TYPE_ADDRESS:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            // Works like the password button with other targets: state 20 gives 8, state 21 gives
            // 10, and 15 and 17 give 2.
            const unsigned next =
                state == 16 ? 4 : state == 18 ? 7 : state == 19 ? 6 : state == 20 ? 8 : state == 21 ? 10 : 2;
            SetNext(next);
        }
        break;
    case ACT_EDIT_CHILD_EXPLAIN:
        if (n->notifyId == CTL_TEXTML_NOTIFY_ANCHOR_CLICK && n->param1 == 1)
            UiOpenUrl(ACT_EDIT_URL_EXPLAIN);
        break;
    case ACT_EDIT_CHILD_CONTENT:
        if (n->notifyId == ACT_CONTENT_NOTIFY_STORE)
            FrameNotify(m_frameId, ACT_EDIT_NOTIFY_STORE, 0, 0);
        break;
    case ACT_EDIT_CHILD_ERROR:
        if (n->notifyId == UI_ERROR_NOTIFY_DISMISSED) {
            // The controls stayed disabled while the box was up. EnableAll frees them, and
            // clearing the link afterwards disables the buttons that need one, so a new choice or
            // valid input is required before another try.
            FrameDestroy(n->frameId);
            EnableAll(true);
            SetNext(UI_STATE_LINK_NONE);
        }
        break;
    case ACT_EDIT_CHILD_MESSAGE:
        // Answer uses this box only for success, so dismissing it ends the wizard.
        if (n->notifyId == UI_ERROR_NOTIFY_DISMISSED)
            Close();
        break;
    default:
        // A wait dialog's cancel ends the requests of its type.  Only the
        // cancel: the frame system's own notifications of the box (created,
        // destroyed) must not cancel the request it waits for.
        if (n->childId >= ACT_EDIT_CHILD_WAIT_BASE && n->notifyId == 7)
            GcCancelRequests(n->childId - ACT_EDIT_CHILD_WAIT_BASE);
        break;
    }
}

// A result record of at least `bytes` bytes: a shorter one is copied into
// a zero-filled buffer, which the caller passes on.
template <class R>
bool EditRecord(const FramePostedRecord* posted, R* out) {
    // Zeroed so that fields beyond the end of a short answer read as 0.
    memset(out, 0, sizeof(*out));
    // An answer without data or under four bytes is refused. The caller then shows no message but
    // still removes its wait frame.
    if (!posted->data || posted->bytes < sizeof(uint32_t)) {
        LogMsg(LOG_SEVERITY_WARNING, "ActEdit: answer %u of %u bytes", posted->code, posted->bytes);
        return false;
    }
    // Copies the smaller of both sizes, so a record longer than R cannot run past out.
    memcpy(out, posted->data, posted->bytes < sizeof(*out) ? posted->bytes : sizeof(*out));
    return true;
}

// Each case shows its result, then all of them meet at the end, where the wait frame goes and the
// controls come back. Error 0 is success and brings the message box; error 1 shows nothing and
// only returns control to the user; other errors open the error box.
void CActEdit::Answer(unsigned waitChild, const FramePostedRecord* posted) {
    const unsigned wait = Child(waitChild);
    switch (posted->code) {
    case GC_CODE_ACCOUNT_EMAIL: {
        GcAccountEmailResult r;
        if (!EditRecord(posted, &r))
            break;
        // Both names are ended before they are put into the text.
        r.oldName[GC_ACCOUNT_NAME_CHARS - 1] = r.newName[GC_ACCOUNT_NAME_CHARS - 1] = 0;
        if (r.error == 0)
            UiErrorCreateTextFrame(m_frameId, ACT_EDIT_CHILD_MESSAGE,
                                   TextEncodeIdArgs(EDIT_STR_EMAIL_CHANGED, TEXT_PARAM_STR1, r.oldName,
                                                    TEXT_PARAM_STR1 + 1, r.newName, 0),
                                   true, false);
        else if (r.error != 1)
            UiErrorShow(m_frameId, ACT_EDIT_CHILD_ERROR, GC_CODE_ACCOUNT_EMAIL, &r);
        break;
    }
    case GC_CODE_ACCOUNT_04: {
        GcAccountTextResult r;
        if (!EditRecord(posted, &r))
            break;
        r.text[GC_ACCOUNT_TEXT_CHARS - 1] = 0;
        if (r.error == 0) {
            UiErrorCreateTextFrame(m_frameId, ACT_EDIT_CHILD_MESSAGE,
                                   TextEncodeIdArgs(EDIT_STR_RESET_SENT, TEXT_PARAM_STR1, r.text, 0), true, false);
        } else if (r.error == EDIT_ANSWER_RESET_ELSEWHERE) {
            // This answer sends the user to the web site: with the link at 10, Next finds a web
            // state, opens the account page and leaves the wizard in ACT_EDIT_STATE_RESET_NEXT.
            // The link has to be set before Next reads it.
            ChangeTo(ACT_EDIT_STATE_RESET_NEXT);
            UiStateSetNextOf(&m_state, State(), 10);
            ShowState();
            Next();
        } else if (r.error != 1) {
            UiErrorShow(m_frameId, ACT_EDIT_CHILD_ERROR, GC_CODE_ACCOUNT_04, &r);
        }
        break;
    }
    case GC_CODE_ACCOUNT_PASSWORD: {
        GcAccountTextResult r;
        if (!EditRecord(posted, &r))
            break;
        r.text[GC_ACCOUNT_TEXT_CHARS - 1] = 0;
        if (r.error == 0) {
            UiErrorCreateTextFrame(m_frameId, ACT_EDIT_CHILD_MESSAGE, TextEncodeId(EDIT_STR_PASSWORD_CHANGED), true,
                                   false);
        } else if (r.error != 1) {
            // Shown as the e-mail change's error box, from this answer's
            // own 132-byte record: that formatter reads only its first
            // name field, which lies where this record's text does.
            static_assert(offsetof(GcAccountTextResult, text) == offsetof(GcAccountEmailResult, oldName),
                          "the first text of both records");
            static_assert(sizeof(GcAccountTextResult::text) == sizeof(GcAccountEmailResult::oldName),
                          "the first text of both records");
            UiErrorShow(m_frameId, ACT_EDIT_CHILD_ERROR, GC_CODE_ACCOUNT_EMAIL, &r);
        }
        break;
    }
    default:
        break;
    }
    if (wait)
        FrameDestroy(wait);
    if (wait) {
        // Done only if a wait frame was found, which pairs it with the registration in
        // StartRequest.
        FrameUnregisterMessage(m_frameId, FRAME_MSG_CLIENT_EVENT);
        // With an error box open the controls stay disabled; dismissing the box enables them in
        // OnChildNotify.
        if (!Child(ACT_EDIT_CHILD_ERROR))
            EnableAll(true);
    }
}

// Each answer code has its own wait child, so an answer removes only the wait frame of its own
// request. Other client events are ignored.
void CActEdit::OnPostedEvent(uintptr_t param) {
    const FramePostedRecord* posted = reinterpret_cast<const FramePostedRecord*>(param);
    if (!posted)
        return;
    switch (posted->code) {
    case GC_CODE_ACCOUNT_EMAIL: Answer(ACT_EDIT_CHILD_WAIT_EMAIL, posted); break;
    case GC_CODE_ACCOUNT_04: Answer(ACT_EDIT_CHILD_WAIT_RESET, posted); break;
    case GC_CODE_ACCOUNT_PASSWORD: Answer(ACT_EDIT_CHILD_WAIT_PASSWORD, posted); break;
    default: break;
    }
}

// Answers the question sent by ActEditGetState and ActEditGetNext. Either pointer may be null:
// each of the two passes just the one it wants. Returns false for messages it does not handle.
bool CActEdit::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId != EDIT_MSG_GET_STATE)
        return false;
    if (uint32_t* state = reinterpret_cast<uint32_t*>(param1))
        *state = State();
    if (uint32_t* next = reinterpret_cast<uint32_t*>(param2))
        *next = UiStateGetNext(&m_state);
    return true;
}

// ---- account web page ----

class CEditWeb : public CUiCtl {
public:
    void OnCreate(uintptr_t) override {
        if (unsigned title = FrameCreate(m_frameId, EDIT_WEB_TITLE_STYLES, EDIT_WEB_CHILD_TITLE, CtlTextProc, nullptr,
                                         L"Title")) {
            CtlTextSetCodedText(title, TextEncodeId(EDIT_STR_WEB_TITLE));
            FrameSetTextStyle(title, EDIT_TEXT_STYLE);
        }
        FramePushClass(m_frameId, ActPageBackgroundProc, EDIT_WEB_BACKGROUND);
        // The wizard creates this page from within ShowState, when its state is already the new
        // one, so the answer is current.
        AskState();
    }
    // The wizard hides the page instead of destroying it, so its state may have changed by the
    // time the page shows again.
    void OnShowChanged(uintptr_t shown) override {
        if (shown)
            AskState();
    }
    void OnChildNotify(uintptr_t param) override {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param);
        if (n && n->childId == EDIT_WEB_CHILD_CLOSE && n->notifyId == 6)
            FrameNotify(m_frameId, ACT_EDIT_WEB_NOTIFY_CLOSE, 0, 0);
    }

private:
    void AskState() {
        uint32_t state = 0;
        // The owner writes into the local variable during the call. It stays 0 if nobody answers.
        FrameNotify(m_frameId, ACT_EDIT_WEB_NOTIFY_GET_STATE, reinterpret_cast<uintptr_t>(&state), 0);
        m_state = state;
    }
    unsigned m_state = 0;
};

}  // namespace

// The styles outrank the account type, and the content style outranks the reset style. Without
// either, type 13 starts at 19 and type 8 at 21, while an unlisted type such as 5 starts at the
// chooser.
unsigned ActEditStartState(unsigned styles, unsigned accountType) {
    if (styles & ACT_EDIT_STYLE_CONTENT)
        return ACT_EDIT_STATE_CONTENT_FIRST;
    if (styles & ACT_EDIT_STYLE_RESET)
        return ACT_EDIT_STATE_RESET;
    switch (accountType) {
    case 4:
    case 13: return 19;
    case 8: return 21;
    case 9: return 18;
    case 10:
    case 12: return ACT_EDIT_STATE_CONTENT;
    default: return ACT_EDIT_STATE_CHOOSER;
    }
}

// Null means the state has no form of its own, and ShowState then leaves it at the base form.
const wchar_t* ActEditStateForm(unsigned state) {
    switch (state) {
    case 15:
    case 17: return L"ActEdit-TypeDefault";
    case 18:
    case 19:
    case 20: return L"ActEdit-TypeVantri";
    case 21: return L"ActEdit-TypeLumora";
    default: return nullptr;
    }
}

int ActEditProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, CtlDefDlgProc, 0x80);
        return 0;
    }
    return UiCtlInstance<CActEdit>(hdr, param1, param2);
}

// Four rows of EDIT_ROWS share this class; the wizard tells their frames apart by child code.
int ActEditWebProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, CtlDefDlgProc);
        return 0;
    }
    return UiCtlInstance<CEditWeb>(hdr, param1, param2);
}

// The class check keeps the private message away from frames that are not a wizard. The result is
// 0 for those and for a frame id of 0.
unsigned ActEditGetState(unsigned frameId) {
    uint32_t state = 0;
    if (frameId && FrameHasClass(frameId, ActEditProc))
        FrameSendMessage(frameId, EDIT_MSG_GET_STATE, reinterpret_cast<uintptr_t>(&state), 0);
    return state;
}

// A frame that is not a wizard gives UI_STATE_LINK_NONE, the same answer as a wizard whose current
// state has no next link.
unsigned ActEditGetNext(unsigned frameId) {
    uint32_t next = UI_STATE_LINK_NONE;
    if (frameId && FrameHasClass(frameId, ActEditProc))
        FrameSendMessage(frameId, EDIT_MSG_GET_STATE, 0, reinterpret_cast<uintptr_t>(&next));
    return next;
}
