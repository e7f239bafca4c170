// The store frame as far as the shell needs it.  The store's pages and its
// purchase road come with the store itself; until then the frame holds a
// back button that returns to the pre-game.
#include "qv/ui/store/storeapi.h"

#include "base/rtl/log.h"
#include "qv/ui/uictlskin.h"

namespace {

const unsigned CHILD_BTN_BACK = 1;

}  // namespace

int StoreFrameProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            LogMsg(LOG_SEVERITY_WARNING, "Store: the store's pages are not built");
            FrameCreate(hdr->frameId, 0, CHILD_BTN_BACK, UiCtlBtnProc, nullptr, L"BtnBack");
            break;
        case FRAME_MSG_NOTIFY_CHILD: {
            const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
            if (n && n->childId == CHILD_BTN_BACK && n->notifyId == 6) {
                StorePlaySound();
                FrameNotify(hdr->frameId, STORE_NOTIFY_DONE, 0, 0);
                return 1;
            }
            break;
        }
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

void StorePlaySound() {
    LogMsgOnceA(LOG_SEVERITY_NOTE, __FILE__, __LINE__, "StorePlaySound: the store's sounds are not built");
}
