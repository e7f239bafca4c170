// The download indicator of the preview doll: not built yet.  Its frame
// logs so and refuses its creation.
#include "qv/ui/game/charcreate/crdownload.h"

#include "base/rtl/log.h"

int CrDownloadProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE) {
        LogMsg(LOG_SEVERITY_WARNING, "CrDownload: the download indicator is not built");
        return 0;
    }
    return FrameDefProc(hdr, param1, param2);
}
