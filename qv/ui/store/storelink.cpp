// Store account link page (sign in to an existing store account or create one).
// Until it is built the page is an empty frame that logs so once and leaves
// the sign-in buffer as the store frame zeroed it.
#include "qv/ui/store/storeapi.h"

#include "base/rtl/log.h"

int StoreLinkExistingProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsgOnceA(LOG_SEVERITY_NOTE, __FILE__, __LINE__, "Store: the account link page is not built");
    return FrameDefProc(hdr, param1, param2);
}
