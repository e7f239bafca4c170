// Account creation wizard (its first page only: Cancel).
#include "qv/ui/account/actcreate.h"

#include "base/rtl/log.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlbtn.h"
#include "qv/ui/uictlskin.h"

namespace {

const unsigned CHILD_BTN = 1;
const unsigned NOTIFY = 6;

}  // namespace

int ActCreateProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            LogMsg(LOG_SEVERITY_WARNING, "ActCreate: the screen's pages are not built");
            FrameCreate(hdr->frameId, CTL_BTN_STYLE_CANCEL, CHILD_BTN, UiCtlBtnProc, nullptr, L"BtnCancel");
            break;
        case FRAME_MSG_NOTIFY_CHILD: {
            const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
            if (n && n->childId == CHILD_BTN && n->notifyId == 6) {
                FrameNotify(hdr->frameId, NOTIFY, 0, 0);
                return 1;
            }
            break;
        }
        default:
            break;
    }
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY)
        if (FrameClassQuery* query = reinterpret_cast<FrameClassQuery*>(param1))
            query->baseProc = CtlDefDlgProc;
    return FrameDefProc(hdr, param1, param2);
}
