// Network-wait box.  It is the game's message box with one button (the
// Cancel button 2) and a text saying that the game waits for the server.
// It is created hidden with a three-second frame timer; when the timer
// fires the request is still pending, and the box shows and takes the
// keyboard focus.  Its caller destroys it when the answer comes.
#include "qv/ui/dialog/dlgnetcancel.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/text/text.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"

namespace {

const unsigned NET_CANCEL_STYLES = FRAME_STYLE_HIDDEN | DLG_MSG_STYLE_BTN_CANCEL | DLG_MSG_STYLE_KEEP_OPEN;

}  // namespace

int UiNetCancelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, UiMsgBoxProc, NET_CANCEL_STYLES);
        return 0;
    case FRAME_MSG_CREATE: {
        int result = FrameDefProc(hdr, param1, param2);
        FrameSendMessage(hdr->frameId, DLG_MSG_MSG_LABEL_2, (uintptr_t)TextEncodeId(UI_NET_CANCEL_STR_CANCEL), 0);
        FrameSendMessage(hdr->frameId, DLG_MSG_MSG_SET_TEXT, (uintptr_t)TextEncodeId(UI_NET_CANCEL_STR_TEXT), 0);
        FramePushClass(hdr->frameId, UiCtlDlgProc, 0);
        FrameShow(hdr->frameId, 0);
        FrameSetTimer(hdr->frameId, 0, UI_NET_CANCEL_DELAY);
        return result;
    }
    case FRAME_MSG_TIMER: {
        const FrameTimerRecord* timer = reinterpret_cast<const FrameTimerRecord*>(param1);
        if (!timer || timer->code != 0) {
            AssertFail("((FrameMsgTimer const *)msg)->code == 0", __FILE__, __LINE__);
            return 0;
        }
        FrameShow(hdr->frameId, 1);
        FrameSetFocus(hdr->frameId);
        return 0;
    }
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}
