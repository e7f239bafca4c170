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
