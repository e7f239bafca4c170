// Model textures and material sets.
//
// Not built yet: no model builds a material set or loads its textures, so
// there is never a set to release and nothing shared to drop.  A set handed
// in here can only be a fault of the caller, and is reported.
#include "engine/model/mdltex.h"

#include "base/rtl/log.h"

void MdlMtlsRelease(ModelGeometry*, MdlMtls* mtls) {
    if (mtls)
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "MdlMtlsRelease: not built");
}

void MdlTexShutdown() {
    LogMsgOnceA(LOG_SEVERITY_NOTE, __FILE__, __LINE__, "MdlTexShutdown: not built");
}
