// Agent shadows.  The shadow layer (blob textures, the silhouette render
// target and the per-mode group tables) is not built yet; the mode is kept so
// that the options and the screenshot code read back what they set.
#include "qv/agentview/avshadow.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"

namespace {

unsigned s_mode;

}  // namespace

void AvShadowSetMode(unsigned mode) {
    if (mode > 4) {
        AssertFail("No valid case for switch variable 'value'", __FILE__, __LINE__);
        return;
    }
    s_mode = mode;
}

unsigned AvShadowGetMode() {
    return s_mode;
}

void AvShadowFinishTransition() {
    LogMsg(LOG_SEVERITY_WARNING, "AvShadowFinishTransition: not built");
}

void AvShadowInitialize() {
    LogMsg(LOG_SEVERITY_WARNING, "AvShadowInitialize: not built");
}

void AvShadowShutdown() {
    LogMsg(LOG_SEVERITY_WARNING, "AvShadowShutdown: not built");
}

void AvShadowProximityUpdate(unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "AvShadowProximityUpdate: not built");
}

HShadow AvShadowCreate(HModel, const MathVec3&, bool) {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "AvShadowCreate: not built");
    return nullptr;
}

bool AvShadowUpdate(HShadow, HModel, const MathVec3&, uint32_t, float, float, float) {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "AvShadowUpdate: not built");
    return false;
}

void AvShadowClose(HShadow shadow) {
    if (shadow)
        LogMsg(LOG_SEVERITY_WARNING, "AvShadowClose: not built");
}

void AvShadowFadeOut(HShadow shadow, float) {
    if (shadow)
        LogMsg(LOG_SEVERITY_WARNING, "AvShadowFadeOut: not built");
}
