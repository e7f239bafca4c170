// Download progress tracker: interim functions until the tracker is built;
// they report nothing downloaded.
#include "qv/download/dnapi.h"

#include "base/rtl/log.h"
#include "net/filecli/fcapi.h"

void DownloadTrackUpdate(bool waitForRequests, bool loadingScreen) {
    (void)waitForRequests;
    (void)loadingScreen;
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "DownloadTrackUpdate: not built");
}

void DownloadTrackReset() {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "DownloadTrackReset: not built");
}

void DownloadTrackReport(unsigned state, const FileCliProgress& progress, uint32_t* signature, uint32_t* percent,
                         uint32_t* fraction, uint32_t* phase, uint32_t* bytes, uint32_t* rate, int32_t* remaining) {
    (void)progress;
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "DownloadTrackReport: not built");
    *signature = state == FILECLI_STATE_CONNECT_FAILURE ? (uint32_t)DOWNLOAD_PHASE_FAILED : 0u;
    if (percent)
        *percent = 0;
    if (fraction)
        *fraction = 0;
    *phase = state == FILECLI_STATE_CONNECT_FAILURE ? DOWNLOAD_PHASE_FAILED : DOWNLOAD_PHASE_CONNECTING;
    *bytes = 0;
    *rate = 0;
    *remaining = -1;
}
