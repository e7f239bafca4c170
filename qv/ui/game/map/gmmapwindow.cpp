// The map window: see gmmapwindow.h.
#include "qv/ui/game/map/gmmapwindow.h"

#include "base/rtl/log.h"
#include "qv/const/constmission.h"
#include "qv/mission/cli/missioncli.h"

enum : uint32_t { GM_MAP_MISSION_FLAG_OWN_PICTURE = 0x40000 };

bool GmMapTestMissionFlag() {
    if (MissionCliIsObserver())
        return true;
    uint32_t mission = MissionCliGetMissionId();
    if (mission >= MISSIONS)
        return false;
    if (ConstMissionGet(mission)->thumbnailFileId == 0)
        return false;
    if (!(MissionCliGetCurrentMapFlags() & GM_MAP_MISSION_FLAG_OWN_PICTURE))
        return false;
    return MissionCliGetMap() != 0;
}

int GmMapWindowProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == 9)
        LogMsg(LOG_SEVERITY_WARNING, "GmMapWindowProc: the map window is not built");
    return FrameDefProc(hdr, param1, param2);
}
