// Map manifest download and manifest cache.  Not built yet: each entry
// logs "not built" and does nothing.
#include "qv/mission/cli/missionmanifest.h"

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
