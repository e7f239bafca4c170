// Start-up windows and the update flow.
#include "qv/download/dnsplash.h"

#include "base/rtl/log.h"

unsigned DownloadRunSplash(const wchar_t* path, bool uninstall, bool cafe) {
    (void)path;
    (void)uninstall;
    (void)cafe;
    LogMsg(LOG_SEVERITY_WARNING, "DownloadRunSplash: not built");
    return DNSPLASH_CLOSED;
}

void DownloadCloseSplash() {}

bool DnSplashUpdate(bool installing, bool image, bool updateOrRepair, uint32_t patchArgument) {
    (void)installing;
    (void)image;
    (void)updateOrRepair;
    (void)patchArgument;
    LogMsg(LOG_SEVERITY_WARNING, "DnSplashUpdate: not built");
    return false;
}
