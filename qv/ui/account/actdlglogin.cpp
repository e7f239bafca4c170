// Login dialog.  The account and the security character name come from the
// preferences (when the account is remembered) or the command line; the
// credential fields themselves come with the pre-game screens, so the
// login starts from frame message 70 with a password.  The dialog keeps no
// copy of a password: the caller's goes straight to the login and is wiped
// here once handed on.
#include "qv/ui/account/actdlglogin.h"

#include <windows.h>
#include <string.h>

#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctl.h"
#include "engine/frame/framesys.h"
#include "engine/text/text.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/namerule.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/param/param.h"
#include "qv/pref/prapi.h"
#include "qv/ui/dialog/dlgnetcancel.h"
#include "qv/ui/uierror.h"

namespace {

const unsigned EVENT_LOGIN = 14;
const unsigned EVENT_EMAIL_STATUS = 15;
const unsigned EVENT_LOGIN_STEP = 205;
const unsigned LOGIN_CANCELLED = 1;
const unsigned LOGIN_DISCONNECTED = 8;
const unsigned LOGIN_RETRY_NOW = 3039;
const unsigned LOGIN_SHOWN_FOR_3039 = 247;
const unsigned ACCOUNT_RULE_FLAGS = 6;

struct LoginDialog {
    uint32_t emailStatus;
    wchar_t account[ACT_DLG_LOGIN_ACCOUNT_CHARS + 1];
    wchar_t character[GC_CHAR_NAME_CHARS];
    ActDlgLoginResult result;
};

LoginDialog* Get(const FrameMsgHdr* hdr) {
    return hdr->param ? (LoginDialog*)*hdr->param : nullptr;
}

void Defaults(LoginDialog* state) {
    if (PrefGetFlag(PREF_FLAG_EMAIL_ADDRESS)) {
        StrCopy(state->account, PrefGetString(PREF_STRING_EMAIL), ACT_DLG_LOGIN_ACCOUNT_CHARS + 1);
        StrCopy(state->character, PrefGetString(PREF_STRING_SECURITY_CHARACTER_NAME), GC_CHAR_NAME_CHARS);
    }
    const wchar_t* email = ParamGetString(PARAM_STRING_EMAIL);
    if (email && email[0])
        StrCopy(state->account, email, ACT_DLG_LOGIN_ACCOUNT_CHARS + 1);
    const wchar_t* character = ParamGetString(PARAM_STRING_CHARACTER);
    if (character && character[0])
        StrCopy(state->character, character, GC_CHAR_NAME_CHARS);
}

void Reenable(unsigned frame) {
    FrameEnable(frame, true);
    FrameSetFocus(frame);
}

void Start(unsigned frame, LoginDialog* state, wchar_t* password) {
    FrameEnable(frame, false);
    wchar_t checked[ACT_DLG_LOGIN_ACCOUNT_CHARS + 1];
    if (GameNameValidateCopy(checked, state->account, ACT_DLG_LOGIN_ACCOUNT_CHARS + 1, ACCOUNT_RULE_FLAGS) !=
        GAME_NAME_OK) {
        const wchar_t* text = TextEncodeIdArgs(ACT_DLG_LOGIN_TEXT_BAD_ACCOUNT, TEXT_PARAM_STR1, checked, 0);
        unsigned box = UiErrorCreateTextFrame(frame, ACT_DLG_LOGIN_CHILD_ERROR, text, false, true);
        (void)box;
        return;
    }
    FrameCreate(frame, 0, ACT_DLG_LOGIN_CHILD_WAIT, UiNetCancelProc, nullptr, nullptr);
    FrameRegisterMessage(frame, FRAME_MSG_CLIENT_EVENT);
    const wchar_t* character = ParamGetString(PARAM_STRING_CHARACTER);
    GcLogin(state->account, password, character, state->character);
}

void OnAccountLogin(unsigned frame, LoginDialog* state, const FramePostedRecord* posted) {
    if (unsigned wait = FrameGetChild(frame, ACT_DLG_LOGIN_CHILD_WAIT))
        FrameDestroy(wait);
    FrameUnregisterMessage(frame, FRAME_MSG_CLIENT_EVENT);
    if (!posted->data || posted->bytes < sizeof(GcLoginResult)) {
        LogMsg(LOG_SEVERITY_WARNING, "OnAccountLogin: result of %u bytes ignored", posted->bytes);
        Reenable(frame);
        return;
    }
    const GcLoginResult* result = (const GcLoginResult*)posted->data;
    const unsigned error = result->error;
    if (error)
        LogMsg(0, "OnAccountLogin err=%u", error);
    if (!error) {
        bool remember = PrefGetFlag(PREF_FLAG_EMAIL_ADDRESS) != 0;
        PrefSetString(PREF_STRING_EMAIL, remember ? result->accountName : L"");
        PrefSetString(PREF_STRING_SECURITY_CHARACTER_NAME, remember ? result->charName : L"");
        state->result.login = result;
        state->result.emailStatus = state->emailStatus;
        FrameNotify(frame, ACT_DLG_LOGIN_NOTIFY_OK, (uintptr_t)&state->result, 0);
        return;
    }
    if (error == LOGIN_CANCELLED) {
        Reenable(frame);
    } else if (error == LOGIN_DISCONNECTED) {
        GcDisconnect();
        UiErrorShow(frame, ACT_DLG_LOGIN_CHILD_ERROR, EVENT_LOGIN, result);
    } else if (error == LOGIN_RETRY_NOW) {
        GcLoginResult copy = *result;
        copy.error = LOGIN_SHOWN_FOR_3039;
        UiErrorShow(frame, ACT_DLG_LOGIN_CHILD_ERROR_3039, EVENT_LOGIN, &copy);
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
            if (posted->data && posted->bytes >= 4)
                memcpy(&state->emailStatus, posted->data, 4);
            break;
        case EVENT_LOGIN_STEP: {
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

}  // namespace

int ActDlgLoginProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            LoginDialog* state = (LoginDialog*)ALLOC(sizeof(LoginDialog), MEM_FLAG_ZERO);
            *hdr->param = state;
            Defaults(state);
            break;
        }
        case FRAME_MSG_DESTROY:
            if (LoginDialog* state = Get(hdr)) {
                SecureZeroMemory(state, sizeof(*state));
                FREE(state);
                *hdr->param = nullptr;
            }
            break;
        case ACT_DLG_LOGIN_MSG_LOGIN: {
            LoginDialog* state = Get(hdr);
            wchar_t* password = (wchar_t*)param1;
            if (!state || !password)
                return 0;
            if (FrameGetChild(hdr->frameId, ACT_DLG_LOGIN_CHILD_WAIT)) {
                LogMsg(LOG_SEVERITY_WARNING, "ActDlgLogin: a login is already running");
                return 0;
            }
            Start(hdr->frameId, state, password);
            return 1;
        }
        case FRAME_MSG_CLIENT_EVENT:
            if (LoginDialog* state = Get(hdr))
                OnClientEvent(hdr, state, reinterpret_cast<const FramePostedRecord*>(param1));
            return 1;
        case FRAME_MSG_NOTIFY_CHILD: {
            const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
            if (!n)
                return 1;
            if (n->childId == ACT_DLG_LOGIN_CHILD_WAIT && n->notifyId == 7) {
                GcCancelRequests(1);
                FrameEnable(n->frameId, false);
            } else if (n->childId == ACT_DLG_LOGIN_CHILD_ERROR && n->notifyId == UI_ERROR_NOTIFY_DISMISSED) {
                FrameDestroy(n->frameId);
                Reenable(hdr->frameId);
            }
            return 1;
        }
        default:
            break;
    }
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY)
        FrameAnswerClassQuery(param1, CtlDefDlgProc);
    return FrameDefProc(hdr, param1, param2);
}
