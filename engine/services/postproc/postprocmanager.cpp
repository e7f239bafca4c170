// Post-processing manager.  The effect channels, render targets and passes
// are not built yet: initialising logs "not built" once and leaves the
// service off, so every caller draws the scene plainly, as on a device
// without support.
#include "engine/services/postproc/postprocmanager.h"

#include "base/rtl/log.h"

namespace {
bool s_enabled;
}

void PostProcInitialize() {
    LogMsgOnceA(LOG_SEVERITY_NOTE, __FILE__, __LINE__, "Post-processing: not built, the scene is drawn plainly");
    s_enabled = false;
}

void PostProcShutdown() {
    s_enabled = false;
}

bool PostProcIsEnabled() {
    return s_enabled;
}
