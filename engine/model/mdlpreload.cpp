// Model preloading.
//
// Not built yet: no file is ever preloaded, so the update and the
// shutdown have no entry to work on; they log "not built" once.
#include "engine/model/mdlpreload.h"

#include "base/rtl/log.h"

void ModelPreloadUpdate() {
    LogMsgOnceA(LOG_SEVERITY_NOTE, __FILE__, __LINE__, "ModelPreloadUpdate: not built");
}

void ModelPreloadShutdown() {
    LogMsgOnceA(LOG_SEVERITY_NOTE, __FILE__, __LINE__, "ModelPreloadShutdown: not built");
}
