// Store phone payment page.
// Until it is built the page is an empty frame that logs so once.
#include "qv/ui/store/storeapi.h"

#include "base/rtl/log.h"

int StorePhonePaymentProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsgOnceA(LOG_SEVERITY_NOTE, __FILE__, __LINE__, "Store: the phone payment page is not built");
    return FrameDefProc(hdr, param1, param2);
}
