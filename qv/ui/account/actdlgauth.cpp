// The re-authentication dialog.  Its credential fields come with the login
// screens' credentials control; until then the dialog offers only Cancel,
// and its login button says that the login is not built.
#include "qv/ui/account/actdlgauth.h"

#include "base/rtl/log.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlbtn.h"
#include "qv/ui/uictlskin.h"

namespace {

const unsigned CHILD_BTN_LOGIN = 2;
const unsigned CHILD_BTN_CANCEL = 3;
const unsigned STYLE_DIALOG_BITS = 0x30;

}  // namespace

int ActDlgAuthProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_QUERY:
            FrameAnswerClassQuery(param1, CtlDefDlgProc, STYLE_DIALOG_BITS);
            return 0;
        case FRAME_MSG_CREATE:
            FrameCreate(hdr->frameId, CTL_BTN_STYLE_DEFAULT, CHILD_BTN_LOGIN, UiCtlBtnProc, nullptr, L"BtnLogin");
            FrameCreate(hdr->frameId, CTL_BTN_STYLE_CANCEL, CHILD_BTN_CANCEL, UiCtlBtnProc, nullptr, L"BtnCancel");
            break;
        case FRAME_MSG_NOTIFY_CHILD: {
            const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
            if (!n || n->notifyId != 6)
                return 1;
            if (n->childId == CHILD_BTN_CANCEL)
                FrameNotify(hdr->frameId, ACT_DLG_AUTH_NOTIFY_CANCEL, 0, 0);
            else if (n->childId == CHILD_BTN_LOGIN)
                LogMsg(LOG_SEVERITY_WARNING, "ActDlgAuth: the credential fields are not built");
            return 1;
        }
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}
