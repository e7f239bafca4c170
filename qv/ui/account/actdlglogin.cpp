// Login dialog.  The account, password and security character name come
// from the credentials control (the account login control as the one page
// of a page control); its defaults are the remembered account (preference
// flag 45) or the command line's.  The Login button reads the credentials
// into a record on the stack, empties the password field, hands the record
// to the login and wipes it: no copy of a password outlives the call that
// starts the login.  Message 70 logs in with the caller's password instead
// (the command line's login); its owner wipes that copy.
//
// While the login runs the dialog is disabled under the network-wait box
// (child 11); the result comes as client event 14 (OnAccountLogin).  A
// portal account with several game accounts (error 245) goes to the login
// frame's game-account chooser and keeps the dialog waiting for the result.
#include "qv/ui/account/actdlglogin.h"

#include <windows.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/install/osinstall.h"
#include "base/os/win32/ospath.h"
#include "base/rtl/log.h"
#include "base/rtl/param.h"
#include "base/rtl/str.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctlpage.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextbtn.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/sound/sound.h"
#include "engine/text/text.h"
#include "net/diag/diag.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/namerule.h"
#include "qv/friend/friendapi.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/account/actctlloginlegacy.h"
#include "qv/ui/account/actfrlogin.h"
#include "qv/ui/dialog/dlgnetcancel.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uictllook.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uictlsmall.h"
#include "qv/ui/uictlurl.h"
#include "qv/ui/uierror.h"

namespace {

// These codes arrive in the posted record of FRAME_MSG_CLIENT_EVENT. Start registers the dialog
// for that message just before it calls GcLogin, and OnAccountLogin drops the registration when
// the result comes, so a status or step event is expected between those two points.
const unsigned EVENT_LOGIN = 14;
const unsigned EVENT_EMAIL_STATUS = 15;
const unsigned EVENT_LOGIN_STEP = 205;
// Values of GcLoginResult::error with their own branch in OnAccountLogin. Another nonzero error,
// except GC_LOGIN_ERROR_SEVERAL_ACCOUNTS, gets the plain error box.
const unsigned LOGIN_CANCELLED = 1;
const unsigned LOGIN_DISCONNECTED = 8;
const unsigned LOGIN_RETRY_NOW = 3039;
const unsigned LOGIN_SHOWN_FOR_3039 = 247;
const unsigned LOGIN_ACCOUNT_RULE_FLAGS = 6;

enum : unsigned {
    STYLE_BTN_LOGIN = 0x224002,
    STYLE_PAGES = 0x22300,
    // The bits of the credentials control's own styles that it passes down to its page.
    STYLE_PAGE_MASK = 0x17000,
    TEXT_LOGIN = 173,
    TEXT_CREATE = 174,
    TEXT_FORGOT = 177,
    TEXT_NET_DIAG = 82770,
    TEXT_TERRITORY = 47364,
    TEXT_PAGE = 89218,
    LINK_COLOUR = 0xFFFFEAB8,
    LINK_HOVER_COLOUR = 0xFFFFF5DF,
    ERROR_BOX_SIDE = 500,
    SOUND_FADE_MS = 100,
};

// Territory list: item -> login territory (its data) and text.
struct TerritoryItem {
    unsigned text;
    uint32_t data;
};
// The position in this table is also the drop-list item number: LoginCreate adds the items in this
// order and SetTerritory uses the result of ActDlgLoginTerritoryItem (0 to 2) as an index here.
// Reordering or shortening the table means changing that function too.
const TerritoryItem s_territories[] = {{47369, 0}, {47368, 1}, {47759, 2}};

// State of one dialog, allocated zeroed on create and kept in the frame's param slot. The result
// record lives here rather than on the stack, and its address is what the owner receives with
// ACT_DLG_LOGIN_NOTIFY_OK.
struct LoginDialog {
    uint32_t emailStatus;
    ActDlgLoginResult result;
};

// Gives null both for a frame without a param slot and for one whose state is not yet created or
// already freed, so callers test the result.
LoginDialog* LoginGet(const FrameMsgHdr* hdr) {
    return hdr->param ? (LoginDialog*)*hdr->param : nullptr;
}

unsigned Credentials(unsigned frame) {
    return FrameGetChild(frame, ACT_DLG_LOGIN_CHILD_CREDENTIALS);
}

// The control writes its answer through the pointer. With the answer preset to 0, a missing
// control counts as incomplete and the Login button stays disabled.
bool CredentialsComplete(unsigned frame) {
    uint32_t complete = 0;
    if (unsigned id = Credentials(frame))
        FrameSendMessage(id, ACT_CTL_LOGIN_MSG_COMPLETE, (uintptr_t)&complete, 0);
    return complete != 0;
}

void EnableLoginButton(unsigned frame, bool enable) {
    if (unsigned button = FrameGetChild(frame, ACT_DLG_LOGIN_CHILD_BTN_LOGIN))
        FrameEnable(button, enable);
}

// Without a credentials control this does nothing, so a record passed for reading keeps what the
// caller put in it.
void SendCredentials(unsigned frame, unsigned msgId, uintptr_t param1 = 0) {
    if (unsigned id = Credentials(frame))
        FrameSendMessage(id, msgId, param1, 0);
}

// The dialog and its fields usable again after a login ended.
void Reenable(unsigned frame) {
    // Looked up once and checked before anything is enabled, because each later step needs the
    // control.
    const unsigned credentials = Credentials(frame);
    if (!credentials) {
        AssertFail("loginId", __FILE__, __LINE__);
        return;
    }
    FrameEnable(frame, true);
    FrameEnable(credentials, true);
    EnableLoginButton(frame, CredentialsComplete(frame));
    FrameSendMessage(credentials, ACT_CTL_LOGIN_MSG_CLEAR_PASSWORD, 0, 0);
    // The focus goes last, when the dialog and its fields take input again.
    FrameSendMessage(credentials, ACT_CTL_LOGIN_MSG_FOCUS, 0, 0);
}

// Common end of both login routes. The password is a parameter of its own because message 70
// brings one from outside, so credentials.password is not read here. Callers first check that no
// wait box exists; the dialog is then disabled before anything else happens, so that the button
// can't start a second login.
void Start(unsigned frame, const ActLoginCredentials& credentials, const wchar_t* password) {
    FrameEnable(frame, false);
    if (unsigned id = Credentials(frame))
        FrameEnable(id, false);
    // The checked copy serves only the error text below; GcLogin gets the account as it was read.
    wchar_t checked[ACT_DLG_LOGIN_ACCOUNT_CHARS + 1];
    if (GameNameValidateCopy(checked, credentials.account, ACT_DLG_LOGIN_ACCOUNT_CHARS + 1, LOGIN_ACCOUNT_RULE_FLAGS) !=
        GAME_NAME_OK) {
        const wchar_t* text = TextEncodeIdArgs(ACT_DLG_LOGIN_TEXT_BAD_ACCOUNT, TEXT_PARAM_STR1, checked, 0);
        // On this path there is no wait box and no event registration, so no event will end it.
        // The dialog stays disabled under the error box until its dismissal reaches LoginOnNotify,
        // which calls Reenable.
        if (unsigned box = UiErrorCreateTextFrame(frame, ACT_DLG_LOGIN_CHILD_ERROR, text, false, true)) {
            const FrameSizeF size = {ERROR_BOX_SIDE, ERROR_BOX_SIDE};
            FrameSetSize(box, &size);
        }
        return;
    }
    // The wait box is also the mark that a login is running: the Login button, message 70 and the
    // focus handling look for this child instead of a flag.
    FrameCreate(frame, 0, ACT_DLG_LOGIN_CHILD_WAIT, UiNetCancelProc, nullptr, nullptr);
    // Registered before GcLogin is called, so that a result posted early finds the dialog
    // listening.
    FrameRegisterMessage(frame, FRAME_MSG_CLIENT_EVENT);
    FriendTableReset();
    // The field's copy goes now: every way out of the login clears it.
    SendCredentials(frame, ACT_CTL_LOGIN_MSG_CLEAR_PASSWORD);
    // The password points into the caller's record or string, not into the field, so emptying the
    // field above leaves it intact for this call.
    GcLogin(credentials.account, password, ParamGetString(PARAM_STRING_CHARACTER), credentials.character);
}

void LoginTyped(unsigned frame) {
    ActLoginCredentials credentials;
    // Zeroed first, so that without a credentials control Start sees empty strings rather than
    // leftover stack contents.
    SecureZeroMemory(&credentials, sizeof(credentials));
    SendCredentials(frame, ACT_CTL_LOGIN_MSG_READ, (uintptr_t)&credentials);
    Start(frame, credentials, credentials.password);
    // Reached on each way out of Start, including a rejected account.
    ActLoginCredentialsWipe(&credentials);
}

// Takes the account and character from the fields but the password from the caller. The read can
// also bring a typed password into the record, which is why the record is wiped here as well.
void LoginWith(unsigned frame, const wchar_t* password) {
    ActLoginCredentials credentials;
    SecureZeroMemory(&credentials, sizeof(credentials));
    SendCredentials(frame, ACT_CTL_LOGIN_MSG_READ, (uintptr_t)&credentials);
    Start(frame, credentials, password);
    ActLoginCredentialsWipe(&credentials);
}

void OnAccountLogin(unsigned frame, LoginDialog* state, const FramePostedRecord* posted) {
    // Wait box and registration go first, whatever the outcome. A branch that expects a further
    // result has to register again, as the one for several accounts does.
    if (unsigned wait = FrameGetChild(frame, ACT_DLG_LOGIN_CHILD_WAIT))
        FrameDestroy(wait);
    FrameUnregisterMessage(frame, FRAME_MSG_CLIENT_EVENT);
    // A missing or short record can't be read as a result. The login then counts as ended, and the
    // player gets the dialog back without an error box.
    if (!posted->data || posted->bytes < sizeof(GcLoginResult)) {
        LogMsg(LOG_SEVERITY_WARNING, "OnAccountLogin: result of %u bytes ignored", posted->bytes);
        Reenable(frame);
        return;
    }
    // Points into the posted record. On success the same pointer goes to the owner in
    // state->result.login without a copy being made here.
    const GcLoginResult* result = (const GcLoginResult*)posted->data;
    const unsigned error = result->error;
    if (error)
        LogMsg(0, "OnAccountLogin err=%u", error);
    if (!error) {
        // With the preference off, empty strings overwrite what is stored, so an account
        // remembered earlier doesn't stay in the preferences after a login.
        bool remember = PrefGetFlag(PREF_FLAG_EMAIL_ADDRESS) != 0;
        PrefSetString(PREF_STRING_EMAIL, remember ? result->accountName : L"");
        PrefSetString(PREF_STRING_SECURITY_CHARACTER_NAME, remember ? result->charName : L"");
        MissionCliResetComputedValues();
        state->result.login = result;
        // The status was put aside by event 15, so that event has to come before this one to
        // count.
        state->result.emailStatus = state->emailStatus;
        // Reenable is not called on success: the dialog stays disabled and the owner decides what
        // follows.
        FrameNotify(frame, ACT_DLG_LOGIN_NOTIFY_OK, (uintptr_t)&state->result, 0);
        return;
    }
    if (error == LOGIN_CANCELLED) {
        Reenable(frame);
    } else if (error == GC_LOGIN_ERROR_SEVERAL_ACCOUNTS) {
        // The portal account holds several game accounts: no error box; the
        // login frame's chooser names one (GcSetAccountName), the login goes
        // on and its result comes here again as client event 14.
        FrameRegisterMessage(frame, FRAME_MSG_CLIENT_EVENT);
        // The dialog stays disabled while the chooser is in use, which keeps its Login button out
        // of reach until the next result arrives.
        FrameNotify(frame, ACT_DLG_LOGIN_NOTIFY_CHOOSE_ACCOUNT, 0, 0);
    } else if (error == LOGIN_DISCONNECTED) {
        // The connection is closed before the box appears. The dialog stays disabled until the
        // player dismisses the box.
        GcDisconnect();
        UiErrorShow(frame, ACT_DLG_LOGIN_CHILD_ERROR, EVENT_LOGIN, result);
    } else if (error == LOGIN_RETRY_NOW) {
        // The posted record is const, so the error number is exchanged in a copy: a result with
        // error 3039 is displayed as 247, with its other fields unchanged.
        GcLoginResult copy = *result;
        copy.error = LOGIN_SHOWN_FOR_3039;
        // This box leaves the dialog usable, so it may still be open when a second login ends with
        // 3039. The old one is removed first to keep the child number unique.
        if (unsigned old = FrameGetChild(frame, ACT_DLG_LOGIN_CHILD_ERROR_3039))
            FrameDestroy(old);
        UiErrorShow(frame, ACT_DLG_LOGIN_CHILD_ERROR_3039, EVENT_LOGIN, &copy);
        // Called at once instead of on dismissal, unlike for the other error boxes: the player can
        // log in again while this one is still showing.
        Reenable(frame);
    } else {
        UiErrorShow(frame, ACT_DLG_LOGIN_CHILD_ERROR, EVENT_LOGIN, result);
    }
}

void OnClientEvent(const FrameMsgHdr* hdr, LoginDialog* state, const FramePostedRecord* posted) {
    if (!posted)
        return;
    switch (posted->code) {
        case EVENT_LOGIN:
            OnAccountLogin(hdr->frameId, state, posted);
            break;
        case EVENT_EMAIL_STATUS:
            // Kept until the login result arrives. A missing or short record leaves the previous
            // value, and memcpy makes no demand on the alignment of the data.
            if (posted->data && posted->bytes >= 4)
                memcpy(&state->emailStatus, posted->data, 4);
            break;
        case EVENT_LOGIN_STEP: {
            // A record without a full word is still reported, as step value 0.
            uint32_t value = 0;
            if (posted->data && posted->bytes >= 4)
                memcpy(&value, posted->data, 4);
            FrameNotify(hdr->frameId, ACT_DLG_LOGIN_NOTIFY_STEP, value, 0);
            break;
        }
        default:
            break;
    }
}

// Runs on creation and on each language change. It works out the territory afresh both times, so a
// language change replaces what the player had picked in the list.
void SetTerritory(unsigned frame, unsigned language) {
    // The preset is neither 5 nor 6, so if GcGetAuthStatus leaves it alone,
    // ActDlgLoginTerritoryItem falls back to item 0 unless the language is 7.
    unsigned serverTerritory = 0xFFFFFFFF;
    GcGetAuthStatus(&serverTerritory);
    const unsigned item = ActDlgLoginTerritoryItem(language, serverTerritory);
    // Sent to the credentials control directly, so the login has its territory even when the list
    // is hidden or could not be created.
    SendCredentials(frame, ACT_CTL_LOGIN_MSG_TERRITORY, s_territories[item].data);
    const unsigned list = FrameGetChild(frame, ACT_DLG_LOGIN_CHILD_TERRITORY);
    if (list)
        CtlDropListSetSelection(list, item);
    // Screens built without the installation's settings (tool and test
    // frames) count as installed for no territory.
    const int installed = InstallIsInitialized() ? InstallGetTerritory() : -1;
    const bool shown = ActDlgLoginTerritoryShown(installed, language);
    // List and label are shown or hidden together; hiding them doesn't take back the territory
    // already sent.
    if (list)
        FrameShow(list, shown);
    if (unsigned label = FrameGetChild(frame, ACT_DLG_LOGIN_CHILD_TXT_TERRITORY))
        FrameShow(label, shown);
}

void RunNetDiag() {
    SoundStopAll(SOUND_FADE_MS);
    wchar_t path[PATH_CHARS];
    InstallGetUserDataPath(path, PATH_CHARS);
    // Must come before the file name is appended, while the path still names the directory.
    PathCreateDirectory(path, PATH_CREATE_PARENTS);
    const unsigned length = StrLen(path);
    // A separator is added only where none ends the path: "D:\data" becomes "D:\data\", while
    // "D:\data\" and "D:/data/" stay as they are. The length test also keeps an empty path from
    // being read at index -1.
    if (length && path[length - 1] != L'\\' && path[length - 1] != L'/')
        StrAppend(path, L"\\", PATH_CHARS);
    StrAppend(path, DiagGetLogFileName(), PATH_CHARS);
    DiagDialogRun(path);
}

// Builds one link-like button. If the frame can't be created it returns 0 before any message is
// sent, and the rest of the dialog is built without it.
unsigned TextButton(unsigned frame, unsigned child, unsigned textId, const wchar_t* name) {
    const unsigned id = FrameCreate(frame, 0, child, CtlTextBtnProc, nullptr, name);
    if (!id)
        return 0;
    CtlTextBtnSetCodedText(id, TextEncodeId(textId));
    FrameSendMessage(id, CTL_TEXTBTN_MSG_SET_COLOR, LINK_COLOUR, 0);
    FrameSendMessage(id, CTL_TEXTBTN_MSG_SET_HOVER_COLOR, LINK_HOVER_COLOUR, 0);
    FramePushClass(id, UiCtlBulletProc, 0);
    return id;
}

void LoginCreate(unsigned frame, const ActFrLoginParam* param) {
    // Defaults: the remembered account, else none; the account the screen
    // was opened with, then the command line's, win.
    const wchar_t* account = L"";
    const wchar_t* character = L"";
    if (PrefGetFlag(PREF_FLAG_EMAIL_ADDRESS)) {
        account = PrefGetString(PREF_STRING_EMAIL);
        character = PrefGetString(PREF_STRING_SECURITY_CHARACTER_NAME);
    }
    if (param && param->accountText && param->accountText[0])
        account = param->accountText;
    const wchar_t* email = ParamGetString(PARAM_STRING_EMAIL);
    // An absent or empty option leaves the earlier default in place. With "a" remembered, "b" from
    // the screen and "c" on the command line, the account is "c"; without the option it is "b".
    if (email && email[0])
        account = email;
    const wchar_t* commandCharacter = ParamGetString(PARAM_STRING_CHARACTER);
    if (commandCharacter && commandCharacter[0])
        character = commandCharacter;
    // Travels through ActDlgLoginCredentialsProc to the account login control, as the parameter of
    // its page.
    ActCtlLoginCreate defaults = {account, character};

    if (unsigned credentials = FrameCreate(frame, 0, ACT_DLG_LOGIN_CHILD_CREDENTIALS, ActDlgLoginCredentialsProc,
                                           &defaults, L"Login"))
        FrameSetLayer(credentials, -1);
    if (unsigned button = FrameCreate(frame, STYLE_BTN_LOGIN, ACT_DLG_LOGIN_CHILD_BTN_LOGIN, UiCtlBtnProc, nullptr,
                                      L"BtnLogin")) {
        CtlBtnSetCodedText(button, TextEncodeId(TEXT_LOGIN));
        FrameSetTextStyle(button, 1);
    }
    if (unsigned label = FrameCreate(frame, 0, ACT_DLG_LOGIN_CHILD_TXT_TERRITORY, CtlTextProc, nullptr,
                                     L"TxtTerritory")) {
        CtlTextSetCodedText(label, TextEncodeId(TEXT_TERRITORY));
        FrameSetLayer(label, 1);
    }
    if (unsigned list = FrameCreate(frame, CTL_STYLE_TABSTOP, ACT_DLG_LOGIN_CHILD_TERRITORY, UiCtlDropListProc,
                                    nullptr, L"DrpTerritory")) {
        FrameSetLayer(list, 1);
        // Table order fixes the item numbers that SetTerritory selects by.
        for (const TerritoryItem& item : s_territories)
            CtlDropListAddItem(list, TextEncodeId(item.text), item.data);
        CtlDropListSetMaxHeight(list, 100.0f);
    }
    TextButton(frame, ACT_DLG_LOGIN_CHILD_BTN_CREATE, TEXT_CREATE, L"BtnCreate");
    TextButton(frame, ACT_DLG_LOGIN_CHILD_BTN_FORGOT, TEXT_FORGOT, L"BtnForgot");
    TextButton(frame, ACT_DLG_LOGIN_CHILD_BTN_NET_DIAG, TEXT_NET_DIAG, L"BtnNetDiag");
    if (unsigned url = FrameCreate(frame, 0, ACT_DLG_LOGIN_CHILD_URL_SUPPORT, UiCtlUrlProc,
                                   (void*)(uintptr_t)ACT_DLG_LOGIN_URL_SUPPORT, L"UrlSupport"))
        FramePushClass(url, UiCtlBulletProc, 0);
    // Needs the credentials control, label and list from above, since it finds them by child
    // number and skips what is missing.
    SetTerritory(frame, TextGetLanguage());
    // The control is asked for its state here, so the button is right from the start and doesn't
    // depend on a change notification.
    EnableLoginButton(frame, CredentialsComplete(frame));
    FrameApplyForm(frame, L"ActDlgLogin");
    FrameRegisterMessage(frame, FRAME_MSG_LANGUAGE);
}

void LoginOnNotify(unsigned frame, const FrameNotifyRecord* n) {
    switch (n->childId) {
        case ACT_DLG_LOGIN_CHILD_CREDENTIALS:
            // The control sends its completeness along as param1, so it need not be asked again.
            if (n->notifyId == ACT_CTL_LOGIN_NOTIFY_CHANGED)
                EnableLoginButton(frame, n->param1 != 0);
            break;
        case ACT_DLG_LOGIN_CHILD_BTN_LOGIN:
            // The wait box test drops a click that arrives while a login is running.
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED && !FrameGetChild(frame, ACT_DLG_LOGIN_CHILD_WAIT))
                LoginTyped(frame);
            break;
        case ACT_DLG_LOGIN_CHILD_BTN_CREATE:
            if (n->notifyId == CTL_TEXTBTN_NOTIFY_CLICKED)
                FrameNotify(frame, ACT_DLG_LOGIN_NOTIFY_CREATE, 0, 0);
            break;
        case ACT_DLG_LOGIN_CHILD_TERRITORY:
            // The notification carries the item number, and the territory is that item's data. The
            // choice goes to the credentials control and is not stored in the dialog.
            if (n->notifyId == CTL_DROPLIST_NOTIFY_SELECTED)
                if (unsigned list = FrameGetChild(frame, ACT_DLG_LOGIN_CHILD_TERRITORY))
                    SendCredentials(frame, ACT_CTL_LOGIN_MSG_TERRITORY,
                                    CtlDropListGetItemData(list, (unsigned)n->param1));
            break;
        case ACT_DLG_LOGIN_CHILD_BTN_FORGOT:
            if (n->notifyId == CTL_TEXTBTN_NOTIFY_CLICKED)
                UiOpenUrl(ACT_DLG_LOGIN_URL_FORGOT);
            break;
        case ACT_DLG_LOGIN_CHILD_BTN_NET_DIAG:
            if (n->notifyId == CTL_TEXTBTN_NOTIFY_CLICKED)
                RunNetDiag();
            break;
        case ACT_DLG_LOGIN_CHILD_WAIT:
            // The player cancelled the wait. The box is only disabled, so it can't report a second
            // cancel, and it stays as the mark of a running login until event 14 arrives and
            // OnAccountLogin destroys it.
            if (n->notifyId == 7) {
                GcCancelRequests(1);
                FrameEnable(n->frameId, false);
            }
            break;
        case ACT_DLG_LOGIN_CHILD_ERROR:
            // Serves the rejected account as well as failed logins, since both use this child
            // number and both left the dialog disabled.
            if (n->notifyId == UI_ERROR_NOTIFY_DISMISSED) {
                FrameDestroy(n->frameId);
                Reenable(frame);
            }
            break;
        case ACT_DLG_LOGIN_CHILD_ERROR_3039:
            // No Reenable here: the dialog became usable when the box opened, and a second call
            // would empty a password typed since.
            if (n->notifyId == UI_ERROR_NOTIFY_DISMISSED)
                FrameDestroy(n->frameId);
            break;
        default:
            break;
    }
}

// ---- the credentials control ----

unsigned CurrentPage(unsigned wrapper) {
    // Finding the page takes two questions: the page control gives the code of its current page,
    // then the frame for that code. The result is 0 if there is no page control, no current page
    // or no answer.
    const unsigned pages = FrameGetChild(wrapper, 0);
    if (!pages)
        return 0;
    int code = -1;
    FrameSendMessage(pages, CTL_PAGE_MSG_CURRENT, 0, (uintptr_t)&code);
    unsigned page = 0;
    if (code >= 0)
        FrameSendMessage(pages, CTL_PAGE_MSG_FRAME, (uintptr_t)code, (uintptr_t)&page);
    return page;
}

}  // namespace

unsigned ActDlgLoginTerritoryItem(unsigned language, unsigned serverTerritory) {
    // Language 7 decides before the server's answer: language 7 with server territory 6 gives 5
    // and so item 1. In another language, server territory 5 gives item 1, 6 gives item 2, and
    // anything else becomes 7 and gives item 0.
    const unsigned c = language == 7 ? 5 : (serverTerritory == 5 || serverTerritory == 6) ? serverTerritory : 7;
    return c == 5 ? 1 : c == 6 ? 2 : 0;
}

bool ActDlgLoginTerritoryShown(int installedTerritory, unsigned language) {
    // An installed territory of -1, used when the installation settings are not set up, shows the
    // list only for language 7.
    return installedTerritory == 5 || installedTerritory == 6 || language == 7;
}

// Stands between the dialog and the page: requests go down to the current page, and the page's
// notifications come up as this control's own, so the dialog needs to know only one child.
int ActDlgLoginCredentialsProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned frame = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_QUERY:
            FrameAnswerClassQuery(param1, CtlDefProc);
            return 0;
        case FRAME_MSG_CREATE: {
            const int result = FrameDefProc(hdr, param1, param2);
            // Child 0 is the page control. CurrentPage and the notification handling below rely on
            // that number.
            const unsigned pages = FrameCreate(frame, STYLE_PAGES | FRAME_STYLE_FILL_PARENT, 0, UiCtlPageProc,
                                               nullptr, nullptr);
            if (pages) {
                // param1 points to a slot that holds the create parameter. The pointer inside is
                // passed on as the page's own parameter, or null if there is no slot.
                CtlPageItem item = {TextEncodeId(TEXT_PAGE), hdr->styles & STYLE_PAGE_MASK, 0, ActCtlLoginProc,
                                    param1 ? *reinterpret_cast<void* const*>(param1) : nullptr};
                CtlPageAdd(pages, &item);
            }
            return result;
        }
        case FRAME_MSG_NOTIFY_CHILD: {
            const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
            if (!n || n->childId != 0)
                return 1;
            if (n->notifyId == CTL_PAGE_NOTIFY_SELECTED) {
                // After a page change the page's password field is emptied first and its
                // completeness asked afterwards, so the value reported to the Login button matches
                // the emptied field.
                if (unsigned page = CurrentPage(frame)) {
                    FrameSendMessage(page, ACT_CTL_LOGIN_MSG_CLEAR_PASSWORD, 0, 0);
                    uint32_t complete = 0;
                    FrameSendMessage(page, ACT_CTL_LOGIN_MSG_COMPLETE, (uintptr_t)&complete, 0);
                    FrameNotify(frame, ACT_CTL_LOGIN_NOTIFY_CHANGED, complete, 0);
                }
            } else if (n->notifyId == CTL_PAGE_NOTIFY_PAGE) {
                // Notifications of the page arrive wrapped in one from the page control. Only
                // numbers above 5 are unwrapped and passed on; the rest stop here.
                const CtlPageNotify* relayed = reinterpret_cast<const CtlPageNotify*>(n->param1);
                if (relayed && relayed->notifyId > 5)
                    FrameNotify(frame, relayed->notifyId, relayed->param1, 0);
            }
            return 1;
        }
        default:
            break;
    }
    // The forwarded messages are one unbroken range, so a new control message has to lie between
    // these two to reach the page. Without a page the answer is 0 and output parameters keep the
    // caller's presets.
    if (hdr->msgId >= ACT_CTL_LOGIN_MSG_READ && hdr->msgId <= ACT_CTL_LOGIN_MSG_TERRITORY) {
        const unsigned page = CurrentPage(frame);
        return page ? FrameSendMessage(page, hdr->msgId, param1, param2) : 0;
    }
    return FrameDefProc(hdr, param1, param2);
}

int ActDlgLoginProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned frame = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_QUERY:
            FrameAnswerClassQuery(param1, CtlDefDlgProc);
            return 0;
        case FRAME_MSG_CREATE: {
            const int result = FrameDefProc(hdr, param1, param2);
            // A second create message keeps the existing state and children instead of building
            // them twice.
            if (LoginGet(hdr)) {
                AssertFail("!obj", __FILE__, __LINE__);
                return result;
            }
            *hdr->param = ALLOC(sizeof(LoginDialog), MEM_FLAG_ZERO);
            // The state exists before the children are made, so it is there for whatever message
            // their creation causes.
            LoginCreate(frame, param1 ? *reinterpret_cast<const ActFrLoginParam* const*>(param1) : nullptr);
            return result;
        }
        case FRAME_MSG_DESTROY:
            if (LoginDialog* state = LoginGet(hdr)) {
                SecureZeroMemory(state, sizeof(*state));
                FREE(state);
                *hdr->param = nullptr;
            }
            break;
        case FRAME_MSG_KEY_FOCUS:
        case FRAME_MSG_SHOWN:
            // Fields are left alone while a login runs. Otherwise a zero param1 empties the
            // password, for lost focus as for hiding, and a nonzero one sets the focus and brings
            // the Login button up to date.
            if (!FrameGetChild(frame, ACT_DLG_LOGIN_CHILD_WAIT)) {
                if (!param1) {
                    SendCredentials(frame, ACT_CTL_LOGIN_MSG_CLEAR_PASSWORD);
                } else {
                    SendCredentials(frame, ACT_CTL_LOGIN_MSG_FOCUS);
                    EnableLoginButton(frame, CredentialsComplete(frame));
                }
            }
            break;
        case FRAME_MSG_LANGUAGE:
            // The new language comes with the message and is used as given.
            SetTerritory(frame, (unsigned)param1);
            break;
        case ACT_DLG_LOGIN_MSG_LOGIN: {
            const wchar_t* password = (const wchar_t*)param1;
            // Returns 1 once the login was handed to Start, even if Start rejects the account with
            // an error box; 0 means that nothing was started.
            if (!LoginGet(hdr) || !password)
                return 0;
            if (FrameGetChild(frame, ACT_DLG_LOGIN_CHILD_WAIT)) {
                LogMsg(LOG_SEVERITY_WARNING, "ActDlgLogin: a login is already running");
                return 0;
            }
            LoginWith(frame, password);
            return 1;
        }
        case ACT_DLG_LOGIN_MSG_CLEAR:
            SendCredentials(frame, ACT_CTL_LOGIN_MSG_CLEAR);
            return 1;
        case ACT_DLG_LOGIN_MSG_CLEAR_PASSWORD:
            SendCredentials(frame, ACT_CTL_LOGIN_MSG_CLEAR_PASSWORD);
            return 1;
        case ACT_DLG_LOGIN_MSG_READ:
            // The caller's record is filled with the password included, so wiping it is up to the
            // caller.
            SendCredentials(frame, ACT_CTL_LOGIN_MSG_READ, param1);
            return 1;
        case FRAME_MSG_CLIENT_EVENT:
            // An event without state is dropped but still counts as handled.
            if (LoginDialog* state = LoginGet(hdr))
                OnClientEvent(hdr, state, reinterpret_cast<const FramePostedRecord*>(param1));
            return 1;
        case FRAME_MSG_NOTIFY_CHILD:
            if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1))
                LoginOnNotify(frame, n);
            return 1;
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}
