// Guild invitation list: the waiting invitations of one type (create parameter: the type).
// Until it is built the page logs that once and stays empty.
#include "qv/ui/game/guild/guildinvitationlist.h"

#include "base/rtl/log.h"

int GuildInvitationListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "GuildInvitationListProc: not built");
    return FrameDefProc(hdr, param1, param2);
}
