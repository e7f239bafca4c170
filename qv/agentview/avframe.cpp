// Interims of the per-frame steps of modules not built yet.
#include "qv/agentview/avframe.h"

#include "base/rtl/log.h"

void CharViewRetryPendingGhosts() {
    LogMsg(LOG_SEVERITY_WARNING, "CharViewRetryPendingGhosts: not built");
}

void CharDataAdvanceAll(float) {
    LogMsg(LOG_SEVERITY_WARNING, "CharDataAdvanceAll: not built");
}

bool CharViewSequenceCongested() {
    LogMsg(LOG_SEVERITY_WARNING, "CharViewSequenceCongested: not built");
    return false;
}

void AvDecalUpdate(float) {
    LogMsg(LOG_SEVERITY_WARNING, "AvDecalUpdate: not built");
}

void AvMusicUpdate(float) {
    LogMsg(LOG_SEVERITY_WARNING, "AvMusicUpdate: not built");
}
