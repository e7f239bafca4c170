// Location tags and markers (being built).
#include "qv/ui/game/map/gmmapctllocationtag.h"

#include "base/rtl/log.h"

const GmMapTagLayout* GmMapTagGetLayout(unsigned) { return nullptr; }
const GmMapTagListDesc* GmMapTagGetListDesc(unsigned) { return nullptr; }

void GmMapTagBuildImageSet(unsigned, bool, bool, TArray<GmMapImageToken>* imageSet) {
    LogMsg(LOG_SEVERITY_WARNING, "GmMapTagBuildImageSet: not built");
    if (imageSet)
        imageSet->Truncate(0);
}

int GmMapCtlLocationTagProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsg(LOG_SEVERITY_WARNING, "GmMapCtlLocationTagProc: not built");
    return FrameDefProc(hdr, param1, param2);
}

int GmMapLocationMarkerProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsg(LOG_SEVERITY_WARNING, "GmMapLocationMarkerProc: not built");
    return FrameDefProc(hdr, param1, param2);
}
