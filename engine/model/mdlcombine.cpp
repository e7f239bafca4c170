// Model combination.
//
// Not built yet: the parts are not joined, the target geometry stays empty
// and the composite model is drawn as the placeholder.
#include "engine/model/mdlcombine.h"

#include "base/rtl/log.h"

bool MdlCombine(ModelGeometry*, unsigned count, ModelGeometry* const*, ModelSkeleton*, const uint32_t*,
                uint32_t* classFlags) {
    if (classFlags)
        for (unsigned i = 0; i < count; ++i)
            classFlags[i] = 0;
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "MdlCombine: not built");
    return false;
}
