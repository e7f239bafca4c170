// The download-error window.
#include "qv/download/dnerror.h"

#include "base/rtl/log.h"

void DnErrorShow(const char* text) {
    LogMsg(LOG_SEVERITY_WARNING, "DnErrorShow: not built: %s", text);
}
