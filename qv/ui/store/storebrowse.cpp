// Store browsing pages: the product page, the category tabs and the cart bar.
// Until they are built each page is an empty frame that logs so once.
#include "qv/ui/store/storeapi.h"

#include "base/rtl/log.h"

int StoreStoreProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsgOnceA(LOG_SEVERITY_NOTE, __FILE__, __LINE__, "Store: the product page is not built");
    return FrameDefProc(hdr, param1, param2);
}

int StoreCategoriesProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsgOnceA(LOG_SEVERITY_NOTE, __FILE__, __LINE__, "Store: the category tab page is not built");
    return FrameDefProc(hdr, param1, param2);
}

int StoreNavBarProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsgOnceA(LOG_SEVERITY_NOTE, __FILE__, __LINE__, "Store: the cart bar is not built");
    return FrameDefProc(hdr, param1, param2);
}
