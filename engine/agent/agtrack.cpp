// The client world's track (interims until the track is built): each call
// logs once that it is not built and has no effect.
#include "engine/agent/agtrack.h"

#include "base/rtl/log.h"

namespace {

void TrackNotBuilt(bool* logged, const char* name) {
    if (*logged)
        return;
    *logged = true;
    LogMsg(LOG_SEVERITY_NOTE, "%s: not built", name);
}

}  // namespace

void AgentTrackAddAgent(uint32_t) {
    static bool s_logged;
    TrackNotBuilt(&s_logged, "AgentTrackAddAgent");
}

void AgentTrackRemoveAgent(uint32_t) {
    static bool s_logged;
    TrackNotBuilt(&s_logged, "AgentTrackRemoveAgent");
}

void AgentTrackOnChange(CAgent*) {
    static bool s_logged;
    TrackNotBuilt(&s_logged, "AgentTrackOnChange");
}

void AgentTrackSetControlled(uint32_t) {
    static bool s_logged;
    TrackNotBuilt(&s_logged, "AgentTrackSetControlled");
}

void AgentTrackClearControlled(uint32_t) {
    static bool s_logged;
    TrackNotBuilt(&s_logged, "AgentTrackClearControlled");
}

void AgentTrackReconcile() {
    static bool s_logged;
    TrackNotBuilt(&s_logged, "AgentTrackReconcile");
}
