// Store checkout page: cart, totals, payment and billing address.
// Until it is built the page is an empty frame that logs so once and leaves
// the order record as the store frame zeroed it.
#include "qv/ui/store/storeapi.h"

#include "base/rtl/log.h"

int StoreCheckoutProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsgOnceA(LOG_SEVERITY_NOTE, __FILE__, __LINE__, "Store: the checkout page is not built");
    return FrameDefProc(hdr, param1, param2);
}
