// Store account creation pages (personal details, then the login).
// Until they are built each page is an empty frame that logs so once and
// leaves the account record as the store frame zeroed it.
#include "qv/ui/store/storeapi.h"

#include "base/rtl/log.h"

int StoreCreateNewProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsgOnceA(LOG_SEVERITY_NOTE, __FILE__, __LINE__, "Store: the account details page is not built");
    return FrameDefProc(hdr, param1, param2);
}

int StoreCreateLoginProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsgOnceA(LOG_SEVERITY_NOTE, __FILE__, __LINE__, "Store: the account login page is not built");
    return FrameDefProc(hdr, param1, param2);
}
