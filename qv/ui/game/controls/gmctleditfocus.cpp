// Focus-releasing edit box.
#include "qv/ui/game/controls/gmctleditfocus.h"

#include "qv/ui/uictlskin.h"

// Answers the class query with UiCtlEditProc as the base, clears the focus on three of the frame's
// own notifications, and still passes each notification on to FrameDefProc.
int GmCtlEditReleaseFocusProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, UiCtlEditProc);
        return 0;
    case FRAME_MSG_NOTIFY_SELF: {
        const FrameNotifyRecord* record = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (!record || !hdr->frameId)
            break;
        unsigned keep = 0;
        switch (record->notifyId) {
        case 9: keep = GM_CTL_EDIT_KEEP_FOCUS_ON_9; break;
        case 10: keep = GM_CTL_EDIT_KEEP_FOCUS_ON_10; break;
        case 11: keep = GM_CTL_EDIT_KEEP_FOCUS_ON_11; break;
        default: break;
        }
        // Other notifications leave keep at 0. Notification 10 with class flags 0x1: keep is 0x2,
        // no bit matches, focus goes.
        if (keep && !(hdr->classFlags & keep))
            FrameSetFocus(0);
        break;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
