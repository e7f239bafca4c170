// The item-name composer.  Not built yet: a composition makes no texts, so
// items keep no name or description until the composer exists.
#include "qv/item/cli/itemname.h"

#include "base/rtl/log.h"

const wchar_t* ItemNameCompose(const wchar_t*, unsigned, unsigned, unsigned, unsigned, uint32_t,
                               uint32_t, uint32_t, unsigned, const uint32_t*, const wchar_t** outName,
                               const wchar_t** outSingle, const wchar_t** outDesc) {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "ItemNameCompose: not built");
    if (outName)
        *outName = nullptr;
    if (outSingle)
        *outSingle = nullptr;
    if (outDesc)
        *outDesc = nullptr;
    return nullptr;
}
