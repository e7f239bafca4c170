// Agent doll and the agent name and profession label.  Not built yet: the
// label logs so and stays an empty hidden frame.
#include "qv/ui/game/gmagentdoll.h"

#include "base/rtl/log.h"
#include "engine/frame/framerect.h"

int GmAgentNameProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "Agent name label not built");
        FrameShow(hdr->frameId, 0);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1)) {
            if (query->result) {
                *query->result = FrameSizeF{0, 0};
                return 1;
            }
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
