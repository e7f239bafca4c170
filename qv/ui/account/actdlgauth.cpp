// The re-authentication dialog.
#include "qv/ui/account/actdlgauth.h"

#include "base/rtl/log.h"
#include "engine/controls/ctl.h"

int ActDlgAuthProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsg(LOG_SEVERITY_WARNING, "ActDlgAuth: not built");
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY)
        if (FrameClassQuery* query = reinterpret_cast<FrameClassQuery*>(param1))
            query->baseProc = CtlDefDlgProc;
    return FrameDefProc(hdr, param1, param2);
}
