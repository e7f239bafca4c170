// Login frame.  The login sequence's further dialogs (agreement, security
// card, e-mail validation, game-account choice) and the frame's panels come
// with the pre-game screens; a successful login is passed on at once.
#include "qv/ui/account/actfrlogin.h"

#include <windows.h>
#include <string.h>

#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/log.h"
#include "engine/controls/ctl.h"
#include "net/gamelib/gcapi.h"
#include "qv/ui/account/actdlglogin.h"

namespace {

struct LoginFrame {
    GcLoginResult login;
    const GcLoginResult* loginAddress;
    uint32_t emailStatus;
    uint32_t rating;
};

LoginFrame* Get(const FrameMsgHdr* hdr) {
    return hdr->param ? (LoginFrame*)*hdr->param : nullptr;
}

void ShowLogin(unsigned frame) {
    if (unsigned dialog = FrameGetChild(frame, ACT_FR_LOGIN_CHILD_LOGIN)) {
        FrameShow(dialog, true);
        FrameEnable(dialog, true);
        FrameSetFocus(dialog);
    }
}

void OnLoginNotify(const FrameMsgHdr* hdr, LoginFrame* state, const FrameNotifyRecord* n) {
    switch (n->notifyId) {
        case ACT_DLG_LOGIN_NOTIFY_OK: {
            const ActDlgLoginResult* result = (const ActDlgLoginResult*)n->param1;
            if (!result || !result->login) {
                LogMsg(LOG_SEVERITY_WARNING, "ActFrLogin: login success without a result ignored");
                return;
            }
            state->login = *result->login;
            state->emailStatus = result->emailStatus;
            state->loginAddress = &state->login;
            FrameEnable(hdr->frameId, false);
            FrameNotify(hdr->frameId, ACT_FR_LOGIN_NOTIFY_LOGGED_IN, (uintptr_t)&state->loginAddress, 0);
            break;
        }
        case ACT_DLG_LOGIN_NOTIFY_CREATE:
            FrameNotify(hdr->frameId, ACT_FR_LOGIN_NOTIFY_CREATE_ACCOUNT, (uintptr_t)&state->rating, 0);
            break;
        case 8:
            FrameNotify(hdr->frameId, ACT_FR_LOGIN_NOTIFY_PASSED_ON, 0, 0);
            break;
        default:
            break;
    }
}

}  // namespace

int ActFrLoginProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            if (Get(hdr)) {
                LogMsg(LOG_SEVERITY_WARNING, "ActFrLogin: created twice");
                break;
            }
            LoginFrame* state = (LoginFrame*)ALLOC(sizeof(LoginFrame), MEM_FLAG_ZERO);
            *hdr->param = state;
            // Until the dialog has its credential fields (and its form a
            // size), it is an invisible frame over the whole login screen,
            // so the wait and error boxes it opens stand in the middle.
            FrameCreate(hdr->frameId, FRAME_STYLE_FILL_PARENT, ACT_FR_LOGIN_CHILD_LOGIN, ActDlgLoginProc, (void*)param1,
                        L"Login");
            ShowLogin(hdr->frameId);
            break;
        }
        case FRAME_MSG_DESTROY:
            if (LoginFrame* state = Get(hdr)) {
                SecureZeroMemory(state, sizeof(*state));
                FREE(state);
                *hdr->param = nullptr;
            }
            break;
        case FRAME_MSG_NOTIFY_CHILD: {
            const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
            LoginFrame* state = Get(hdr);
            if (n && state && n->childId == ACT_FR_LOGIN_CHILD_LOGIN)
                OnLoginNotify(hdr, state, n);
            return 1;
        }
        case FRAME_MSG_SHOWN:
            if (param1)
                ShowLogin(hdr->frameId);
            break;
        default:
            break;
    }
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY)
        FrameAnswerClassQuery(param1, CtlDefDlgProc);
    return FrameDefProc(hdr, param1, param2);
}
