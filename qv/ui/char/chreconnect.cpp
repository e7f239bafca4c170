// Reconnect dialog: the offer's text and its two answers.  The countdown of
// the offer comes with the game server's reconnect record.
#include "qv/ui/char/chreconnect.h"

#include "engine/controls/ctl.h"
#include "engine/controls/ctlbtn.h"
#include "qv/ui/uictlskin.h"

// Builds the two answer buttons on create and turns a click on either into the dialog's own
// notification to its owner. Create and the class query still run on into FrameDefProc after their
// own work; a handled answer does not.
int UiReconnectProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            const UiReconnectParam* param = reinterpret_cast<const UiReconnectParam*>(param1);
            FrameSetUserData(hdr->frameId, param ? param->textId : 0);
            FrameCreate(hdr->frameId, CTL_BTN_STYLE_DEFAULT, UI_RECONNECT_CHILD_YES, UiCtlBtnProc, nullptr, L"BtnYes");
            FrameCreate(hdr->frameId, CTL_BTN_STYLE_CANCEL, UI_RECONNECT_CHILD_NO, UiCtlBtnProc, nullptr, L"BtnNo");
            break;
        }
        case FRAME_MSG_NOTIFY_CHILD: {
            const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
            // Both buttons raise the same id 6, so childId tells them apart: 6 from child 1 goes
            // out as 6, 6 from child 2 as 7. Returning 1 ends the handling here.
            if (n && n->notifyId == 6 && n->childId == UI_RECONNECT_CHILD_YES) {
                FrameNotify(hdr->frameId, UI_RECONNECT_NOTIFY_YES, 0, 0);
                return 1;
            }
            if (n && n->notifyId == 6 && n->childId == UI_RECONNECT_CHILD_NO) {
                FrameNotify(hdr->frameId, UI_RECONNECT_NOTIFY_NO, 0, 0);
                return 1;
            }
            break;
        }
        default:
            break;
    }
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY)
        FrameAnswerClassQuery(param1, CtlDefDlgProc);
    return FrameDefProc(hdr, param1, param2);
}
