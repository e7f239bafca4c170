// Interim: the page's controls are being built.
#include "qv/ui/dialog/dlgoptsound.h"

#include "base/rtl/log.h"

int UiOptSoundProc(const FrameMsgHdr* hdr, uintptr_t, uintptr_t) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsg(LOG_SEVERITY_WARNING, "UiOptSoundProc: not built");
    return 0;
}

int UiMusicStatusProc(const FrameMsgHdr* hdr, uintptr_t, uintptr_t) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsg(LOG_SEVERITY_WARNING, "UiMusicStatusProc: not built");
    return 0;
}
