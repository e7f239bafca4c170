// Client shell: the installation decision.  Runs once on the main thread
// before the data archive opens.  With no registered installation the
// program runs where it is (the download start installs it); the registered
// copy itself, or any program with its data archive beside it, is the
// installed copy.  Any other ".exe" copy asks the user through the choice
// window, which needs an administrator.
#include "qv/main/maininst.h"

#include <windows.h>

#include "base/os/win32/install/osinstall.h"
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/ospatch.h"
#include "base/rtl/log.h"
#include "base/rtl/param.h"
#include "base/rtl/str.h"
#include "qv/const/consttextemb.h"
#include "qv/download/dnsplash.h"

namespace {

// The game's identifier under which the installation registers the game
// with the system's game list.
const GUID MAIN_INST_GAME_ID = {0x6b1e2f3a, 0x54c7, 0x4d0e, {0x9a, 0x31, 0x7c, 0x52, 0x0f, 0xe4, 0xb8, 0x19}};

// First of the installer's fifteen embedded texts.
const unsigned MAIN_INST_FIRST_TEXT = 27;

bool s_installedCopy;

bool FileExists(const wchar_t* path) {
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

void MainInstInit() {
    const char* texts[INSTR_COUNT];
    for (unsigned i = 0; i < INSTR_COUNT; ++i)
        texts[i] = ConstTextEmbGet(MAIN_INST_FIRST_TEXT + i);
    InstallInit(texts, MAIN_INST_GAME_ID);
}

bool MainInstGetInstalledCopy() {
    return s_installedCopy;
}

void MainInstReset() {
    s_installedCopy = false;
}

bool MainInstCheck(int) {
    wchar_t installPath[MAX_PATH];
    if (!InstallGetPath(MAX_PATH, installPath) || !installPath[0])
        return true;

    bool uninstall = ParamGetFlag(PARAM_FLAG_UNINSTALL) != 0;
    wchar_t programPath[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, programPath, MAX_PATH);
    if (!length || length >= MAX_PATH) {
        LogMsg(LOG_SEVERITY_WARNING, "MainInst: the program's path is too long");
        return false;
    }
    const wchar_t* extension = wcsrchr(programPath, L'.');
    if (!extension || wcschr(extension, L'\\') || _wcsicmp(extension, L".exe") != 0)
        return true;

    if (!uninstall) {
        if (_wcsicmp(programPath, installPath) == 0) {
            s_installedCopy = true;
            return true;
        }
        wchar_t archivePath[MAX_PATH];
        StrCopy(archivePath, programPath, MAX_PATH);
        wchar_t* slash = wcsrchr(archivePath, L'\\');
        wchar_t* name = slash ? slash + 1 : archivePath;
        StrCopy(name, L"Qv.dat", (unsigned)(MAX_PATH - (name - archivePath)));
        if (FileExists(archivePath)) {
            s_installedCopy = true;
            return true;
        }
    }

    if (!OsIsAdmin())
        return false;

    unsigned answer = DownloadRunSplash(installPath, uninstall, false);
    switch (answer) {
    case DNSPLASH_RUN:
        if (!FileExists(installPath))
            return true;
        OsPatchWriteAndRun(nullptr, 0, installPath, false);
        return false;
    case DNSPLASH_REINSTALL:
        s_installedCopy = false;
        return true;
    case DNSPLASH_UNINSTALL:
        InstallUninstall();
        return false;
    case DNSPLASH_CLOSED:
        return false;
    default:
        ASSERT_MSG(false, "No valid case for switch variable 'inst'");
        return false;
    }
}
