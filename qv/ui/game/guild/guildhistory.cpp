// Guild status page: page 1 of the guild window's navigation frame (message of the day and history).
// Until it is built the page logs that once and stays empty.
#include "qv/ui/game/guild/guildhistory.h"

#include "base/rtl/log.h"

int GuildStatusProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "GuildStatusProc: not built");
    return FrameDefProc(hdr, param1, param2);
}
