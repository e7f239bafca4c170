// Account creation wizard.
//
// State 1 shows the first page with Next and Cancel; Next stays disabled
// until the page's create button gives state 1 its next state.  State 2
// shows the e-mail page with Create and Back; the page's validity sets or
// clears state 2's next link (a marker, never entered), which is what
// enables Create.  Create reads the page into a record, sends the creation
// request and wipes the record at once; the answer (client event 13) shows
// the confirmation, re-enables the wizard or shows the error box.
#include "qv/ui/account/actcreate.h"

#include <string.h>

#include "base/rtl/file.h"
#include "base/rtl/log.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framesys.h"
#include "engine/text/text.h"
#include "net/gamelib/gcaccount.h"
#include "net/gamelib/gcapi.h"
#include "qv/ui/account/actcremail.h"
#include "qv/ui/dialog/dlgnetcancel.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uierror.h"
#include "qv/ui/uiinterfacestate.h"
#include "qv/ui/uipage.h"

namespace {

enum : unsigned {
    // The account pages answer the same number 70 by filling the record in param1.
    // ActCreateGetState therefore checks the frame's class before it sends this message.
    ACT_CREATE_MSG_GET_STATE = 70,      // param2: uint32_t*
    CREATE_STR_BTN_CREATE = 447,
    CREATE_STR_LOGIN_CREATE = 162,
    CREATE_STR_LOGIN_HEADER = 160,
    CREATE_STR_TITLE_FIRST = 78,
    CREATE_STR_TITLE_EMAIL = 76,
    CREATE_BTN_STYLES = 0x4000 | 0x20000,
    CREATE_LOGIN_BTN_STYLES = 0x40000,
    CREATE_HEADER_TEXT_STYLE = 8,
    CREATE_BANNER_TEX_OP = 7,
    CREATE_BANNER_TEX_FLAGS = 26,
    CREATE_CANCEL_ALL = 0,
};
const float CREATE_FADE_SECONDS = 0.25f;

// Turns a state number into its bit in the masks of CREATE_ROWS: state 1 gives 2, state 2 gives 4.
constexpr unsigned CreateBit(unsigned state) { return 1u << state; }
// Bits 1 to 6. State 0 and the marker 7 have no bit here, so no row is meant for either of them.
const unsigned CREATE_STATES_ALL = 0x7Eu;

// Answers the class query so that the frame becomes a UiCtlBtnProc button with extra styles. The
// styles are added to those the creator asked for. The caption is the creator's parameter or, when
// that is null as it is in ShowState, text 447.
int CreateBtnCreateProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        if (FrameClassQuery* query = reinterpret_cast<FrameClassQuery*>(param1)) {
            query->baseProc = UiCtlBtnProc;
            if (query->styles)
                *query->styles |= CREATE_BTN_STYLES;
            query->baseCreateParam =
                query->createParam ? query->createParam : (void*)TextEncodeId(CREATE_STR_BTN_CREATE);
        }
        return 0;
    }
    return FrameDefProc(hdr, param1, param2);
}

// One child frame of the wizard: how ShowState creates it and in which states it is visible.
struct CreateRow {
    unsigned code;
    const wchar_t* name;
    FRAMEPROC proc;
    // Mask of CreateBit values; the child is hidden in a state whose bit is clear.
    unsigned states;
    int layer;
    bool focus;
    // The child is enabled only while the current state has a next link. This drives Next in state
    // 1 and Create in state 2.
    bool enableByNext;
    // The child gets UiCtlPanelProc pushed on it once, right after it is created.
    bool panel;
};
// The wait, error and confirmation frames are not rows, so ShowState and EnableAll leave them
// alone. A new page needs a row here with its state's bit set.
const CreateRow CREATE_ROWS[] = {
    {ACT_CREATE_CHILD_BOTTOM_BAR, L"BottomBar", ActBottomBarProc, CREATE_STATES_ALL, -1, false, false, false},
    {ACT_CREATE_CHILD_EMAIL, L"Email", ActCrEmailProc, CreateBit(ACT_CREATE_STATE_EMAIL), 0, true, false, true},
    {ACT_CREATE_CHILD_CANCEL, L"BtnCancel", UiPageBtnCancelProc, CreateBit(ACT_CREATE_STATE_FIRST), 1, false, false,
     false},
    {ACT_CREATE_CHILD_CREATE, L"BtnCreate", CreateBtnCreateProc, CreateBit(ACT_CREATE_STATE_EMAIL), 1, false, true,
     false},
    {ACT_CREATE_CHILD_LOGIN, L"Login", ActCreateLoginProc, CreateBit(ACT_CREATE_STATE_FIRST), 0, false, false, true},
    {ACT_CREATE_CHILD_NEXT, L"BtnNext", UiPageBtnNextProc, CreateBit(ACT_CREATE_STATE_FIRST), 1, false, true, false},
    {ACT_CREATE_CHILD_PREV, L"BtnPrev", UiPageBtnPrevProc, CreateBit(ACT_CREATE_STATE_EMAIL), 1, false, false, false},
    {ACT_CREATE_CHILD_TOP_BAR, L"TopBarText", ActTopBarTextProc, CREATE_STATES_ALL, 1, false, false, false},
};

unsigned CreateTitle(unsigned state) {
    return state == ACT_CREATE_STATE_EMAIL ? CREATE_STR_TITLE_EMAIL : CREATE_STR_TITLE_FIRST;
}

// Drives the wizard from the state graph: notifications from the children change the state or its
// next link, and ShowState then brings the children into line with it.
class CActCreate : public CUiCtl {
public:
    CActCreate() { UiStateGraphInit(&m_state, ACT_CREATE_STATES, ACT_CREATE_STATE_FIRST); }

    void OnCreate(uintptr_t param) override;
    void OnChildNotify(uintptr_t param) override;
    void OnPostedEvent(uintptr_t param) override;
    // The title is encoded again from its text id in ShowState, which is why a language change
    // runs the whole refresh.
    void OnLanguageChanged(uintptr_t) override { ShowState(); }
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

private:
    unsigned Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    bool HasNext() const { return UiStateGetNext(&m_state) != UI_STATE_LINK_NONE; }
    void ShowState();
    void EnableAll(bool enable);
    // Changes the link of the current state only, so callers check which state is current first.
    // The refresh afterwards is what enables or disables Next or Create.
    void SetNext(unsigned next) {
        UiStateSetNext(&m_state, next);
        ShowState();
    }
    void Create();
    void Close();

    // Holds the current state and the links from it. ShowState must run after each change, since
    // the frames do not follow the graph by themselves.
    UiInterfaceState m_state;
    bool m_createMode = true;
    int m_territory = 0;
};

void CActCreate::OnCreate(uintptr_t param) {
    // Message 9 carries the address of the create parameter, itself the
    // address of the territory word.
    const int32_t* territory = param ? *reinterpret_cast<const int32_t* const*>(param) : nullptr;
    m_territory = territory ? *territory : 0;
    if (m_territory == -1)
        m_territory = 0;
    FrameRegisterMessage(m_frameId, FRAME_MSG_CLIENT_EVENT);
    FrameRegisterMessage(m_frameId, FRAME_MSG_LANGUAGE);
    ShowState();
}

// Can be run any number of times: children are looked up by code, created only if missing, and
// hidden instead of destroyed. The e-mail page therefore stays in place, with its edits, when the
// player goes back to state 1.
void CActCreate::ShowState() {
    const unsigned state = m_state.GetState();
    if (!m_state.ValidateState(state)) {
        AssertFail("m_state.ValidateState(state)", __FILE__, __LINE__);
        return;
    }
    const bool haveNext = HasNext();
    for (const CreateRow& row : CREATE_ROWS) {
        unsigned child = Child(row.code);
        if (row.states & CreateBit(state)) {
            if (!child) {
                child = FrameCreate(m_frameId, 0, row.code, row.proc, nullptr, row.name);
                // A child that could not be created is skipped and the other rows are still
                // handled; the next refresh tries it again.
                if (!child)
                    continue;
                if (row.panel)
                    FramePushClass(child, UiCtlPanelProc, 0);
                FrameSetLayer(child, row.layer);
            }
            FrameShow(child, 1);
            if (row.focus) {
                // The e-mail page reports after every edit, and each report ends up here. Focus is
                // moved only if it lies outside the page; otherwise each typed character would
                // take the focus away from the edit in use.
                const unsigned focus = FrameGetFocus();
                if (focus != child && !FrameIsAncestor(child, focus))
                    FrameSetFocus(child);
            }
            if (row.enableByNext)
                FrameEnable(child, haveNext);
        } else if (child) {
            FrameShow(child, 0);
        }
    }
    if (unsigned top = Child(ACT_CREATE_CHILD_TOP_BAR))
        CtlTextSetCodedText(top, TextEncodeId(CreateTitle(state)));
    // Applied after the loop so that children created in this pass are already there.
    FrameApplyForm(m_frameId, L"ActCreate-Base");
}

// Enabling does not override the next link. With enable true and no link in state 2, Create stays
// disabled while the other children come back; with enable false every existing row child is
// disabled.
void CActCreate::EnableAll(bool enable) {
    const bool haveNext = HasNext();
    for (const CreateRow& row : CREATE_ROWS)
        if (unsigned child = Child(row.code))
            FrameEnable(child, enable && (!row.enableByNext || haveNext));
}

void CActCreate::Create() {
    // One request at a time: the wait frame exists from the request until its answer. The test is
    // needed besides the disabled button, because a ShowState during the wait, for example after a
    // language change, sets the button from the next link again.
    if (Child(ACT_CREATE_CHILD_WAIT) || !HasNext())
        return;
    const unsigned page = Child(ACT_CREATE_CHILD_EMAIL);
    if (!page) {
        LogMsg(LOG_SEVERITY_WARNING, "ActCreate: create without the e-mail page");
        return;
    }
    // The controls are disabled before the wait frame is created. Both stay that way until
    // OnPostedEvent gets the answer.
    EnableAll(false);
    FrameCreate(m_frameId, 0, ACT_CREATE_CHILD_WAIT, UiNetCancelProc, nullptr, nullptr);
    // The page clears and fills this record while handling the message. It lives on the stack and
    // is wiped below, so its pointers are good only for the duration of the request call.
    ActCrEmailRecord record;
    FrameSendMessage(page, ACT_PAGE_MSG_READ, reinterpret_cast<uintptr_t>(&record), 0);
    GcAccountRequest00(record.email, record.password);
    ActWipe(&record, sizeof(record));
}

// Shared by Cancel and by the dismissed confirmation, so the connection is dropped after a
// successful creation as well as after a cancelled one.
void CActCreate::Close() {
    FrameFadeOpacity(m_frameId, 1, 0, CREATE_FADE_SECONDS, FRAME_FADE_DESTROY);
    FrameNotify(m_frameId, ACT_CREATE_NOTIFY_CLOSED, 0, 0);
    GcDisconnect();
}

// Routes each notification by child code first, because the meaning of a notification number
// depends on the child that sent it.
void CActCreate::OnChildNotify(uintptr_t param) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param);
    if (!n)
        return;
    switch (n->childId) {
    case ACT_CREATE_CHILD_LOGIN:
        if (n->notifyId == ACT_CREATE_LOGIN_NOTIFY_MODE) {
            m_createMode = n->param1 != 0;
            // SetNext works on the current state. Without this test, a notification arriving in
            // state 2 would give that state a link and enable Create whatever the page's fields
            // contain.
            if (m_state.GetState() == ACT_CREATE_STATE_FIRST)
                SetNext(ACT_CREATE_STATE_EMAIL);
        }
        break;
    case ACT_CREATE_CHILD_NEXT:
        // The target is validated before the graph moves, so a click without a usable next state
        // changes nothing.
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED && m_state.ValidateState(UiStateGetNext(&m_state))) {
            UiStateAdvance(&m_state);
            ShowState();
        }
        break;
    case ACT_CREATE_CHILD_PREV:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED && m_state.ValidateState(UiStateGetReturn(&m_state))) {
            UiStateReturn(&m_state);
            ShowState();
        }
        break;
    case ACT_CREATE_CHILD_EMAIL:
        // A report that arrives in another state is dropped; it would otherwise replace the link
        // of state 1 and disable or redirect Next.
        if (m_state.GetState() != ACT_CREATE_STATE_EMAIL)
            break;
        if (n->notifyId == ACT_PAGE_NOTIFY_VALID)
            SetNext(ACT_CREATE_NEXT_READY);
        else if (n->notifyId == ACT_PAGE_NOTIFY_INVALID)
            SetNext(UI_STATE_LINK_NONE);
        break;
    case ACT_CREATE_CHILD_CREATE:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            Create();
        break;
    case ACT_CREATE_CHILD_CANCEL:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            Close();
        break;
    case ACT_CREATE_CHILD_CONFIRM:
        if (n->notifyId == UI_ERROR_NOTIFY_DISMISSED)
            Close();
        break;
    case ACT_CREATE_CHILD_ERROR:
        // Undoes the EnableAll(false) made in Create, so the player can correct the fields and try
        // again.
        if (n->notifyId == UI_ERROR_NOTIFY_DISMISSED)
            EnableAll(true);
        break;
    case ACT_CREATE_CHILD_WAIT:
        // Only asks for the cancellation. The wait frame and the disabled controls are dealt with
        // in OnPostedEvent.
        if (n->notifyId == 7)
            GcCancelRequests(CREATE_CANCEL_ALL);
        break;
    default:
        break;
    }
}

void CActCreate::OnPostedEvent(uintptr_t param) {
    const FramePostedRecord* posted = reinterpret_cast<const FramePostedRecord*>(param);
    if (!posted || posted->code != GC_CODE_ACCOUNT_CREATE)
        return;
    // Removed for every kind of answer, since Create refuses to start while this child exists.
    if (unsigned wait = Child(ACT_CREATE_CHILD_WAIT))
        FrameDestroy(wait);
    uint32_t code = 0;
    // Four bytes are enough to read the result code. An answer of 3 bytes, or one without data, is
    // logged and treated as a failure without an error box.
    if (!posted->data || posted->bytes < sizeof(code)) {
        LogMsg(LOG_SEVERITY_WARNING, "ActCreate: creation answer of %u bytes", posted->bytes);
        EnableAll(true);
        return;
    }
    memcpy(&code, posted->data, sizeof(code));
    if (code == 0) {
        // The controls stay disabled behind the confirmation, as dismissing it closes the wizard.
        UiErrorCreateTextFrame(m_frameId, ACT_CREATE_CHILD_CONFIRM, TextEncodeId(ACT_CREATE_STR_CONFIRM), true, false);
    } else if (code == 1) {
        // Code 1 gives the wizard back without showing any message.
        EnableAll(true);
    } else {
        // The error texts read the whole result record: a short one is
        // shown from a zero-filled copy.
        GcAccountCreateResult result;
        memset(&result, 0, sizeof(result));
        // Copies no more than the answer holds and no more than the record can take: a 4-byte
        // answer sets the first 4 bytes and leaves the rest zero.
        memcpy(&result, posted->data, posted->bytes < sizeof(result) ? posted->bytes : sizeof(result));
        // A full-length answer may fill the name without a terminator, so the last character is
        // forced to zero.
        result.name[GC_ACCOUNT_NAME_CHARS - 1] = 0;
        // If no box was shown, no dismissal will arrive to enable the controls, so it is done
        // here.
        if (!UiErrorShow(m_frameId, ACT_CREATE_CHILD_ERROR, GC_CODE_ACCOUNT_CREATE, &result))
            EnableAll(true);
    }
}

// Returns true once the message is recognised, even when the caller passed no place for the state.
bool CActCreate::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t, uintptr_t param2) {
    if (hdr->msgId != ACT_CREATE_MSG_GET_STATE)
        return false;
    if (uint32_t* out = reinterpret_cast<uint32_t*>(param2))
        *out = m_state.GetState();
    return true;
}

// ---- first page ----

int CreateBannerProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Draws the banner when layer 0 is asked for, then lets the default handler see the message
    // too.
    if (hdr->msgId == FRAME_MSG_CONTENT) {
        const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
        if (record && (record->layerMask & 1)) {
            wchar_t path[ARCHIVE_PATH_CHARS];
            ArchiveFileIdToPath(ACT_CREATE_BANNER_ART, path);
            FrameSetContentArt(hdr->frameId, &record->frameRect, path, Coord2u{512, 64}, FramePointF{0, 0},
                               FramePointF{512, 64}, CREATE_BANNER_TEX_OP, CREATE_BANNER_TEX_FLAGS, 0, nullptr);
        }
    } else if (hdr->msgId == FRAME_MSG_CREATE) {
        // The default creation runs first and its result is returned directly, so it is not run a
        // second time below.
        const int result = FrameDefProc(hdr, param1, param2);
        FrameSetMouseFlags(hdr->frameId, 0, ~0u);
        return result;
    }
    return FrameDefProc(hdr, param1, param2);
}

// The first page. It keeps no state: it builds its children and passes a click on its create
// button to the wizard as a mode notification.
class CActCreateLogin : public CUiCtl {
public:
    void OnCreate(uintptr_t) override {
        const unsigned id = m_frameId;
        ActCreateBorder(id, ACT_CREATE_LOGIN_CHILD_BORDER, L"BorderCreate");
        if (unsigned btn = FrameCreate(id, CREATE_LOGIN_BTN_STYLES, ACT_CREATE_LOGIN_CHILD_CREATE, UiCtlBtnProc,
                                       nullptr, L"BtnCreate"))
            CtlBtnSetCodedText(btn, TextEncodeId(CREATE_STR_LOGIN_CREATE));
        ActCreateText(id, 0, ACT_CREATE_LOGIN_CHILD_HEADER, L"Header", TextEncodeId(CREATE_STR_LOGIN_HEADER),
                      CREATE_HEADER_TEXT_STYLE);
        if (unsigned banner = FrameCreate(id, 0, ACT_CREATE_LOGIN_CHILD_BANNER, CreateBannerProc, nullptr,
                                          L"ImgBanner"))
            FrameSetLayer(banner, 1);
        FrameApplyForm(id, L"ActCreate-CreateLogin");
    }
    void OnChildNotify(uintptr_t param) override {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param);
        // The wizard answers by linking state 1 to the e-mail state, which enables Next; the page
        // changes only when the player then presses Next.
        if (n && n->childId == ACT_CREATE_LOGIN_CHILD_CREATE && n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            FrameNotify(m_frameId, ACT_CREATE_LOGIN_NOTIFY_MODE, 1, 0);
    }
};

}  // namespace

int ActCreateProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Only the class query is answered here, naming CtlDefDlgProc as the base; all other messages
    // go to the frame's CActCreate object.
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, CtlDefDlgProc, 0x80);
        return 0;
    }
    return UiCtlInstance<CActCreate>(hdr, param1, param2);
}

int ActCreateLoginProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CActCreateLogin>(hdr, param1, param2);
}

bool ActCreateOnWebSite(unsigned textLanguage, int installedTerritory) {
    return textLanguage == 7 && (installedTerritory == 5 || installedTerritory == 6);
}

unsigned ActCreateGetState(unsigned frameId) {
    // Stays 0 when the frame id is 0 or the frame has another class, because then no message is
    // sent.
    uint32_t state = 0;
    if (frameId && FrameHasClass(frameId, ActCreateProc))
        FrameSendMessage(frameId, ACT_CREATE_MSG_GET_STATE, 0, reinterpret_cast<uintptr_t>(&state));
    return state;
}
