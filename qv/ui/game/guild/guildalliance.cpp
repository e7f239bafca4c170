// Guild alliance page: page 3 of the guild window's navigation frame.
// Until it is built the page logs that once and stays empty.
#include "qv/ui/game/guild/guildalliance.h"

#include "base/rtl/log.h"

int GuildAllianceProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "GuildAllianceProc: not built");
    return FrameDefProc(hdr, param1, param2);
}
