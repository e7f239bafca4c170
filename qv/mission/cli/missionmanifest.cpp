// Map manifest download and manifest cache.  Not built yet: each entry
// logs "not built" and does nothing.
#include "qv/mission/cli/missionmanifest.h"
#include "qv/mission/cli/missionclimsg.h"

#include "base/rtl/log.h"

void MissionManifestCancel() {
    LogMsg(LOG_SEVERITY_WARNING, "MissionManifestCancel: not built");
}

void MissionManifestBuildSkillFileSet() {
    LogMsg(LOG_SEVERITY_WARNING, "MissionManifestBuildSkillFileSet: not built");
}

void MissionManifestStartBackground() {
    LogMsg(LOG_SEVERITY_WARNING, "MissionManifestStartBackground: not built");
}

int MissionCliRecv412(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 412: not built");
    return 1;
}

int MissionCliRecv413(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 413: not built");
    return 1;
}

int MissionCliRecv414(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 414: not built");
    return 1;
}

int MissionCliRecv421(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 421: not built");
    return 1;
}
