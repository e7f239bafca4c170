// Start-up windows of the download subsystem: the choice window shown when
// the program starts from an installed copy (run, reinstall, uninstall) and
// the start-up update flow with its install and update windows (connecting,
// choosing the install folder, downloading the program file and the start-up
// files).
#pragma once
#include <stdint.h>

// Answers of DownloadRunSplash.
enum : unsigned {
    DNSPLASH_RUN = 0,
    DNSPLASH_REINSTALL = 1,
    DNSPLASH_UNINSTALL = 2,
    DNSPLASH_CLOSED = 3,
};

// Shows the choice window modally for the installed copy at path and
// returns one of the DNSPLASH_* answers.
unsigned DownloadRunSplash(const wchar_t* path, bool uninstall, bool cafe);
// Deletes the update flow's window when one is open.
void DownloadCloseSplash();
// The start-up update flow, run in the client context: checks the program
// against the file server, installs or updates it (then the program must
// end), copies the installation discs and fetches the start-up files.
// False means the program must end.
bool DnSplashUpdate(bool installing, bool image, bool updateOrRepair, uint32_t patchArgument);

// ---- the flow's windows (also for tests) -------------------------------------------
class DnDialog;

// One report of the download tracker, as the windows show it.
struct DnSplashReport {
    uint32_t signature;
    uint32_t percent;
    uint32_t fraction;
    uint32_t phase;
    uint32_t bytes;
    uint32_t rate;
    int32_t remaining;
};

// Control ids of the install window.
enum : unsigned {
    DNINSTALL_ID_GLINT = 1,
    DNINSTALL_ID_CHANGE = 2,
    DNINSTALL_ID_OK = 3,
    DNINSTALL_ID_ERROR_OK = 4,
    DNINSTALL_ID_BAR = 5,
};
// States of the install window.
enum : int {
    DNINSTALL_NEW = 0,
    DNINSTALL_CONNECTING = 1,
    DNINSTALL_CHOOSING = 2,
    DNINSTALL_CHOSEN = 3,
    DNINSTALL_DOWNLOADING = 4,
    DNINSTALL_CONNECT_ERROR = 5,
    DNINSTALL_INSTALL_ERROR = 6,
    DNINSTALL_CANCELLED = 7,
};
// Control ids and states of the update window.
enum : unsigned {
    DNUPDATE_ID_PROGRESS = 2,
    DNUPDATE_ID_STATUS = 3,
    DNUPDATE_ID_REMAINING = 4,
    DNUPDATE_ID_ERROR_OK = 6,
};
enum : int {
    DNUPDATE_NEW = 0,
    DNUPDATE_PROGRESS = 1,
    DNUPDATE_ERROR = 2,
    DNUPDATE_CANCELLED = 3,
};

DnDialog* DnSplashCreateInstallWindow();
DnDialog* DnSplashCreateUpdateWindow();
// Shows the error view of either window with an embedded text (8: connect
// error, 9: install error); OK then ends the flow.
void DnSplashShowError(DnDialog* window, unsigned textEmb);
// The update window's progress step for a tracker report: nothing within
// 200 ms of the last change (unless at 100 %) or for an unchanged signature.
void DnSplashShowProgress(DnDialog* window, const DnSplashReport& report);
// The connecting bar at elapsedMs after the connecting view was first
// animated, held below full while not connected.
uint32_t DnSplashConnectingValue(unsigned elapsedMs, bool connected);
// The install folder of the flow (first the default one).
const wchar_t* DnSplashGetInstallFolder();
void DnSplashSetInstallFolder(const wchar_t* folder);
