// Pre-game scene: its children, the relay of their notifications and the
// scene messages of the UI state machine.  The stage, the character slots
// and character select come with the pre-game screens themselves; messages
// that need them log that they are not built.  Until the stage draws the
// scene, the scene is a black backdrop over the whole screen, so that
// nothing stays on the screen after the frames in front of it close.
#include "qv/ui/char/chpregame.h"

#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framemodel.h"
#include "engine/gr/grbuild.h"
#include "qv/ui/account/actdlglogin.h"
#include "qv/ui/account/actfrlogin.h"
#include "qv/ui/uigame.h"

namespace {

const unsigned STYLE_LOGIN = 128;
const unsigned MSG_SELECT_REFRESH = 73;
const unsigned MSG_CREATION_HEIGHT = 72;
const unsigned MSG_CREATION_SLOT = 77;
const unsigned NONE = 0xFFFFFFFFu;

unsigned GetUiState(unsigned frame) {
    if (FrameGetChild(frame, PREGAME_CHILD_SELECT))
        return UI_STATE_PREGAME_CHAR_SELECT;
    if (FrameGetChild(frame, PREGAME_CHILD_PLAYSTYLE))
        return UI_STATE_PREGAME_CHAR_CREATE_PREPARE;
    return UI_STATE_PREGAME_LOGIN;
}

void CreateLogin(unsigned frame, const wchar_t* accountText) {
    ActFrLoginParam param = {accountText};
    FrameCreate(frame, STYLE_LOGIN, PREGAME_CHILD_LOGIN, ActFrLoginProc, &param, L"ActFrLogin");
}

void Backdrop(unsigned frame, const FrameContentRecord* record) {
    if (!record || !(record->layerMask & 1))
        return;
    const uint32_t black = 0xFF000000u;
    HGrMaterial material = GrMaterialCreateSolidEx(&black, 0x3E0, 0);
    if (!material)
        return;
    FramePointF size = {1, 1}, pos = {0, 0};
    FrameSetContentModel(frame, &record->frameRect, material, &size, &pos, 0, nullptr);
    HandleClose(material);
}

void Relay(unsigned frame, const FrameNotifyRecord* n) {
    struct Row {
        unsigned child, notify, out;
        bool withParam;
    };
    static const Row rows[] = {
        {PREGAME_CHILD_LOGIN, 6, PREGAME_NOTIFY_ACCOUNT_DATA, true},
        {PREGAME_CHILD_LOGIN, 7, PREGAME_NOTIFY_CREATE_ACCOUNT, true},
        {PREGAME_CHILD_LOGIN, 8, PREGAME_NOTIFY_EDIT_RESET, false},
        {PREGAME_CHILD_SELECT, 6, PREGAME_NOTIFY_LOGOUT, false},
        {PREGAME_CHILD_SELECT, 12, PREGAME_NOTIFY_STORE, true},
        {PREGAME_CHILD_SELECT, 14, PREGAME_NOTIFY_PLAY, true},
        {PREGAME_CHILD_SELECT, 16, PREGAME_NOTIFY_ACCOUNT_TEXT, true},
        {PREGAME_CHILD_PLAYSTYLE, 7, PREGAME_NOTIFY_TRANSFER, true},
    };
    for (const Row& row : rows)
        if (row.child == n->childId && row.notify == n->notifyId) {
            FrameNotify(frame, row.out, row.withParam ? n->param1 : 0, 0);
            return;
        }
}

void AutoLogin(unsigned frame, const UiPregameAutoLogin* login) {
    if (FrameGetChild(frame, PREGAME_CHILD_SELECT)) {
        LogMsg(LOG_SEVERITY_WARNING, "UiPregame: automatic login while character select is up ignored");
        return;
    }
    unsigned loginFrame = FrameGetChild(frame, PREGAME_CHILD_LOGIN);
    unsigned dialog = loginFrame ? FrameGetChild(loginFrame, ACT_FR_LOGIN_CHILD_LOGIN) : 0;
    if (!dialog || !login || !login->password) {
        LogMsg(LOG_SEVERITY_WARNING, "UiPregame: automatic login without a login dialog ignored");
        return;
    }
    FrameSendMessage(dialog, ACT_DLG_LOGIN_MSG_LOGIN, (uintptr_t)login->password, 0);
}

}  // namespace

int PregameSceneProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned frame = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            // Message 9 carries the address of the create parameter.
            const UiPregameParam* param = param1 ? *reinterpret_cast<const UiPregameParam* const*>(param1) : nullptr;
            CreateLogin(frame, param ? param->accountText : nullptr);
            FrameRegisterMessage(frame, UI_MSG_PLAY_ENDED);
            return 1;
        }
        case FRAME_MSG_CONTENT:
            Backdrop(frame, reinterpret_cast<const FrameContentRecord*>(param1));
            break;
        case FRAME_MSG_NOTIFY_CHILD:
            if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1))
                Relay(frame, n);
            return 1;
        case UI_PREGAME_MSG_CREATE_ENDED:
        case UI_PREGAME_MSG_BEGIN_CREATION:
            LogMsg(LOG_SEVERITY_WARNING, "UiPregame: character creation's stage is not built (message %u)",
                   hdr->msgId);
            return 1;
        case MSG_CREATION_HEIGHT:
            if (param2)
                *(float*)param2 = 0.0f;
            return 1;
        case MSG_CREATION_SLOT:
            if (param2)
                *(uint32_t*)param2 = NONE;
            return 1;
        case UI_PREGAME_MSG_GET_STATE:
            if (param2)
                *(uint32_t*)param2 = GetUiState(frame);
            return 1;
        case UI_PREGAME_MSG_AUTO_LOGIN:
            AutoLogin(frame, reinterpret_cast<const UiPregameAutoLogin*>(param2));
            return 1;
        case UI_PREGAME_MSG_LOGIN_DONE:
            if (unsigned select = FrameGetChild(frame, PREGAME_CHILD_SELECT))
                FrameDestroy(select);
            if (unsigned login = FrameGetChild(frame, PREGAME_CHILD_LOGIN))
                FrameEnable(login, false);
            LogMsg(LOG_SEVERITY_WARNING, "UiPregame: character select is not built");
            return 1;
        case UI_PREGAME_MSG_REFRESH:
            if (unsigned select = FrameGetChild(frame, PREGAME_CHILD_SELECT))
                FrameSendMessage(select, MSG_SELECT_REFRESH, 0, 0);
            return 1;
        case UI_PREGAME_MSG_SHOW: {
            unsigned state = GetUiState(frame);
            unsigned child = state == UI_STATE_PREGAME_LOGIN         ? PREGAME_CHILD_LOGIN
                             : state == UI_STATE_PREGAME_CHAR_SELECT ? PREGAME_CHILD_SELECT
                                                                     : PREGAME_CHILD_PLAYSTYLE;
            if (unsigned id = FrameGetChild(frame, child))
                FrameShow(id, param1 != 0);
            return 1;
        }
        case UI_MSG_PLAY_ENDED: {
            uint32_t words[2] = {0, 0};
            FrameBroadcastMessage(UI_MSG_LEAVE, 0, (uintptr_t)words);
            return 1;
        }
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}
