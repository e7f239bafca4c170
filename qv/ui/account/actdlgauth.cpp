// The re-authentication dialog (see actdlgauth.h).
//
// Login: the credentials are read into a record on the stack, the field's
// copy is emptied, the login starts with the account, the password, no
// character to play and the security name, and the record is wiped.  The
// answer is client event 14: success tells the owner; a cancelled login
// gives the dialog back; errors show the shell's error box, whose closing
// gives the dialog back and puts the focus into the credentials.
#include "qv/ui/account/actdlgauth.h"

#include <windows.h>
#include <string.h>

#include "base/rtl/log.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framesys.h"
#include "engine/frame/frametext.h"
#include "engine/text/text.h"
#include "net/gamelib/gcapi.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/account/actctlloginlegacy.h"
#include "qv/ui/dialog/dlgnetcancel.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uierror.h"

namespace {

// AUTH_EVENT_LOGIN is used twice: it filters the client events in ActDlgAuthProc and it is the
// event code handed to UiErrorShow. The login values are those of GcLoginResult::error that get a
// branch of their own in AuthOnLoginResult; any other value takes the default branch there.
enum : unsigned {
    AUTH_STYLE_DIALOG_BITS = 0x30,
    AUTH_STYLE_BTN_LOGIN = 0x224002,
    AUTH_STYLE_BTN_CANCEL = 0x222000,
    AUTH_TEXT_TITLE = 343,
    AUTH_TEXT_LOGIN = 344,
    AUTH_TEXT_CANCEL = 345,
    AUTH_TITLE_TEXT_STYLE = 1,
    AUTH_EVENT_LOGIN = 14,
    AUTH_LOGIN_OK = 0,
    AUTH_LOGIN_CANCELLED = 1,
    AUTH_LOGIN_DISCONNECTED = 8,
    AUTH_LOGIN_RETRY = 11,
    AUTH_LOGIN_RETRY_NOW = 3039,
    AUTH_SHOWN_FOR_3039 = 247,
    AUTH_CANCEL_LOGIN = 1,
};

unsigned AuthChild(unsigned frame, unsigned child) {
    return FrameGetChild(frame, child);
}

// Finds the credentials control anew for each message and sends nothing when it does not exist, so
// callers need no check of their own.
void AuthToCredentials(unsigned frame, unsigned msgId, uintptr_t param1 = 0) {
    if (unsigned login = AuthChild(frame, ACT_DLG_AUTH_CHILD_LOGIN))
        FrameSendMessage(login, msgId, param1, 0);
}

// Gathers both default texts before any child is made. The two arrays live on this stack and the
// control gets only pointers to them, so the pointers must not be used after this function
// returns.
void AuthCreate(unsigned frame) {
    wchar_t account[ACT_LOGIN_ACCOUNT_CHARS] = {};
    GcGetAccountName(account, ACT_LOGIN_ACCOUNT_CHARS);
    account[ACT_LOGIN_ACCOUNT_CHARS - 1] = 0;
    wchar_t character[ACT_LOGIN_SECURITY_CHARS] = {};
    // The controlled player's own name as the server gave it; without one
    // the player's plain name (the display name is a coded text).
    const uint32_t player = MissionCliGetPlayerId();
    const wchar_t* playerName = player ? CharCliGetControlledName() : nullptr;
    // A controlled name that is null or empty falls back to the alternative name. Without a player
    // id playerName stays null, ActDlgAuthSecurityName then returns false, and the remembered name
    // is used.
    if (player && (!playerName || !playerName[0]))
        playerName = CharCliGetPlayerAltName(player);
    const bool fromPlayer = ActDlgAuthSecurityName(playerName, character, ACT_LOGIN_SECURITY_CHARS);
    if (!fromPlayer) {
        const wchar_t* remembered = PrefGetString(PREF_STRING_SECURITY_CHARACTER_NAME);
        // wcsncpy writes no terminator when the source fills the count, so at most 19 characters
        // are copied and the next line sets the last one to zero.
        wcsncpy(character, remembered ? remembered : L"", ACT_LOGIN_SECURITY_CHARS - 1);
        character[ACT_LOGIN_SECURITY_CHARS - 1] = 0;
    }

    if (unsigned title = FrameCreate(frame, 0, ACT_DLG_AUTH_CHILD_TITLE, CtlTextProc, nullptr, L"TxtTitle")) {
        CtlTextSetCodedText(title, TextEncodeId(AUTH_TEXT_TITLE));
        FrameSetTextStyle(title, AUTH_TITLE_TEXT_STYLE);
    }
    ActCtlLoginCreate defaults = {account, character};
    // The two styles differ in the bit that disables the security field: 0x7000 is 0x1000 + 0x2000
    // + 0x4000, while 0x5000 leaves out 0x2000 so that a remembered name can still be edited.
    FrameCreate(frame, fromPlayer ? ACT_DLG_AUTH_LOGIN_STYLE_PLAYER : ACT_DLG_AUTH_LOGIN_STYLE_PREF,
                ACT_DLG_AUTH_CHILD_LOGIN, ActCtlLoginProc, &defaults, L"CtlLogin");
    if (unsigned button = FrameCreate(frame, AUTH_STYLE_BTN_LOGIN, ACT_DLG_AUTH_CHILD_BTN_LOGIN, UiCtlBtnProc, nullptr,
                                      L"BtnLogin"))
        CtlBtnSetCodedText(button, TextEncodeId(AUTH_TEXT_LOGIN));
    if (unsigned button = FrameCreate(frame, AUTH_STYLE_BTN_CANCEL, ACT_DLG_AUTH_CHILD_BTN_CANCEL, UiCtlBtnProc,
                                      nullptr, L"BtnCancel"))
        CtlBtnSetCodedText(button, TextEncodeId(AUTH_TEXT_CANCEL));
    FrameApplyForm(frame, L"ActDlgAuth");
    SecureZeroMemory(character, sizeof(character));
}

// Starts one login. The order matters: the credentials are read before the password field is
// cleared, and the client event is registered before GcLogin so that the answer finds the dialog
// listening. The dialog stays disabled until AuthOnLoginResult or a closing error box enables it.
void AuthLogin(unsigned frame) {
    // The wait child doubles as the mark of a running login. AuthOnLoginResult destroys it, which
    // lets the next login start.
    if (AuthChild(frame, ACT_DLG_AUTH_CHILD_WAIT))
        return;     // a login runs already
    ActLoginCredentials credentials;
    // Zeroed first so that the fields are valid empty strings even when no credentials control is
    // there to answer the read.
    SecureZeroMemory(&credentials, sizeof(credentials));
    AuthToCredentials(frame, ACT_CTL_LOGIN_MSG_READ, (uintptr_t)&credentials);
    FrameCreate(frame, 0, ACT_DLG_AUTH_CHILD_WAIT, UiNetCancelProc, nullptr, nullptr);
    FrameRegisterMessage(frame, FRAME_MSG_CLIENT_EVENT);
    FrameEnable(frame, false);
    AuthToCredentials(frame, ACT_CTL_LOGIN_MSG_CLEAR_PASSWORD);
    GcLogin(credentials.account, credentials.password, nullptr, credentials.character);
    ActLoginCredentialsWipe(&credentials);
}

// An error box closed: the dialog back, the focus into the credentials.
void AuthBoxClosed(unsigned frame, unsigned box, unsigned focusMsg) {
    FrameDestroy(box);
    FrameEnable(frame, true);
    AuthToCredentials(frame, focusMsg);
}

// Removes a box left under the same child id first, so the id that AuthOnNotify switches on stands
// for one box at a time.
void AuthShowError(unsigned frame, unsigned child, const GcLoginResult* result) {
    if (unsigned old = AuthChild(frame, child))
        FrameDestroy(old);
    UiErrorShow(frame, child, AUTH_EVENT_LOGIN, result);
}

// Undoes what AuthLogin set up, the wait child and the event registration, whatever the result is.
// Enabling the dialog is left to each case, because an error box has to be closed first in most of
// them.
void AuthOnLoginResult(unsigned frame, const FramePostedRecord* posted) {
    if (unsigned wait = AuthChild(frame, ACT_DLG_AUTH_CHILD_WAIT))
        FrameDestroy(wait);
    FrameUnregisterMessage(frame, FRAME_MSG_CLIENT_EVENT);
    // The size is checked before the cast, since the cases below read the data as a whole
    // GcLoginResult. A short or missing result counts as a failed try: the player gets the dialog
    // and the focus back without an error box.
    if (!posted->data || posted->bytes < sizeof(GcLoginResult)) {
        LogMsg(LOG_SEVERITY_WARNING, "ActDlgAuth: login result of %u bytes ignored", posted->bytes);
        FrameEnable(frame, true);
        AuthToCredentials(frame, ACT_CTL_LOGIN_MSG_FOCUS);
        return;
    }
    const GcLoginResult* result = static_cast<const GcLoginResult*>(posted->data);
    switch (result->error) {
    case AUTH_LOGIN_OK:
        MissionCliResetComputedValues();
        // The dialog is not enabled again here; what happens to it next is up to the owner.
        FrameNotify(frame, ACT_DLG_AUTH_NOTIFY_DONE, 0, 0);
        break;
    case AUTH_LOGIN_CANCELLED:
        FrameEnable(frame, true);
        break;
    case AUTH_LOGIN_DISCONNECTED:
        LogMsg(0, "ActDlgAuth: login err=%u", result->error);
        GcDisconnect();
        AuthShowError(frame, ACT_DLG_AUTH_CHILD_ERROR, result);
        break;
    // Shown under its own child id so that closing it sends ACT_CTL_LOGIN_MSG_FOCUS, whereas the
    // general error box puts the focus into the account.
    case AUTH_LOGIN_RETRY:
        LogMsg(0, "ActDlgAuth: login err=%u", result->error);
        AuthShowError(frame, ACT_DLG_AUTH_CHILD_ERROR_RETRY, result);
        break;
    case AUTH_LOGIN_RETRY_NOW: {
        LogMsg(0, "ActDlgAuth: login err=%u", result->error);
        // The posted result is read-only here, so the shown code is changed in a copy: error 3039
        // becomes 247 and the other fields stay as they came. The log line above still names 3039.
        GcLoginResult copy = *result;
        copy.error = AUTH_SHOWN_FOR_3039;
        AuthShowError(frame, ACT_DLG_AUTH_CHILD_ERROR_3039, &copy);
        FrameEnable(frame, true);
        AuthToCredentials(frame, ACT_CTL_LOGIN_MSG_FOCUS);
        break;
    }
    default:
        LogMsg(0, "ActDlgAuth: login err=%u", result->error);
        AuthShowError(frame, ACT_DLG_AUTH_CHILD_ERROR, result);
        break;
    }
}

void AuthOnNotify(unsigned frame, const FrameNotifyRecord* n) {
    switch (n->childId) {
    case ACT_DLG_AUTH_CHILD_LOGIN:
        // param1 carries the control's completeness flag, so the login button follows the fields
        // as the player types.
        if (n->notifyId == ACT_CTL_LOGIN_NOTIFY_CHANGED)
            if (unsigned button = AuthChild(frame, ACT_DLG_AUTH_CHILD_BTN_LOGIN))
                FrameEnable(button, n->param1 != 0);
        break;
    case ACT_DLG_AUTH_CHILD_BTN_LOGIN:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            AuthLogin(frame);
        break;
    case ACT_DLG_AUTH_CHILD_BTN_CANCEL:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            FrameNotify(frame, ACT_DLG_AUTH_NOTIFY_CANCEL, 0, 0);
        break;
    case ACT_DLG_AUTH_CHILD_WAIT:
        // Cancelling only asks for the end of the request and disables the wait frame against a
        // second cancel. The wait child stays until the login event arrives; with error 1 that
        // event enables the dialog again.
        if (n->notifyId == 7) {
            GcCancelRequests(AUTH_CANCEL_LOGIN);
            FrameEnable(n->frameId, false);
        }
        break;
    case ACT_DLG_AUTH_CHILD_ERROR_RETRY:
        if (n->notifyId == UI_ERROR_NOTIFY_DISMISSED || n->notifyId == UI_ERROR_NOTIFY_ACCEPTED)
            AuthBoxClosed(frame, n->frameId, ACT_CTL_LOGIN_MSG_FOCUS);
        break;
    case ACT_DLG_AUTH_CHILD_ERROR:
        if (n->notifyId == UI_ERROR_NOTIFY_DISMISSED || n->notifyId == UI_ERROR_NOTIFY_ACCEPTED)
            AuthBoxClosed(frame, n->frameId, ACT_CTL_LOGIN_MSG_FOCUS_ACCOUNT);
        break;
    case ACT_DLG_AUTH_CHILD_ERROR_3039:
        // The dialog was given back when the box came; closing only closes.
        if (n->notifyId == UI_ERROR_NOTIFY_DISMISSED || n->notifyId == UI_ERROR_NOTIFY_ACCEPTED)
            FrameDestroy(n->frameId);
        break;
    default:
        break;
    }
}

}  // namespace

bool ActDlgAuthSecurityName(const wchar_t* playerName, wchar_t* out, unsigned chars) {
    if (!out || !chars)
        return false;
    unsigned length = 0;
    // The test length + 1 < chars keeps one place for the terminator. With chars = 20 at most 19
    // characters are taken; "Mira[ab]" stops at the bracket with length 4, while "[ab]" or a null
    // name gives length 0, an empty out and false.
    if (playerName)
        while (length + 1 < chars && playerName[length] && playerName[length] != L'[')
            ++length;
    if (length)
        memcpy(out, playerName, length * sizeof(wchar_t));
    out[length] = 0;
    return length != 0;
}

int ActDlgAuthProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned frame = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlDefDlgProc, AUTH_STYLE_DIALOG_BITS);
        return 0;
    case FRAME_MSG_CREATE: {
        // The default handling of the create message runs before the children are made, and its
        // result is what the caller gets back.
        const int result = FrameDefProc(hdr, param1, param2);
        AuthCreate(frame);
        return result;
    }
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1))
            AuthOnNotify(frame, n);
        return 1;
    case FRAME_MSG_CLIENT_EVENT: {
        const FramePostedRecord* posted = reinterpret_cast<const FramePostedRecord*>(param1);
        // Client events with another code are dropped here and still answered with 1, without
        // reaching FrameDefProc.
        if (posted && posted->code == AUTH_EVENT_LOGIN)
            AuthOnLoginResult(frame, posted);
        return 1;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
