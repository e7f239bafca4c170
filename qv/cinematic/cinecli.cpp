#include "qv/cinematic/cinecli.h"

#include "base/rtl/log.h"

void CineCliReset() {
    LogMsg(LOG_SEVERITY_WARNING, "CineCliReset: not built");
}
