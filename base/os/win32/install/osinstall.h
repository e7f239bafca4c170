// Installation tasks: the per-install registry key and its values, the
// user-data folder, the list of install tasks that is run in order with a
// fallback from all users to the current user and rolled back on failure,
// the reverse run that uninstalls, the administrator check with an elevated
// relaunch, the installer's texts and the install-folder dialog with its
// folder checks.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include "base/rtl/array.h"

// Installer texts handed over by the client (InstallInit).
enum : unsigned {
    INSTR_PRODUCT_NAME = 0,         // the localized game name
    INSTR_FOLDER_LABEL = 1,
    INSTR_TREE_LABEL = 2,
    INSTR_DIALOG_TITLE = 3,
    INSTR_INVALID_FOLDER = 4,
    INSTR_FOLDER_ERROR = 5,         // also the administrator message
    INSTR_OK = 6,
    INSTR_CANCEL = 7,
    INSTR_PROGRAM_FILES = 8,
    INSTR_WEB_SITE_NAME = 9,
    INSTR_SUPPORT_NAME = 10,
    INSTR_WEB_SITE_URL = 11,
    INSTR_SUPPORT_URL = 12,
    INSTR_LOW_DISK_SPACE = 13,      // two "%u MB" fields: required, available
    INSTR_UNINSTALLED = 14,
    INSTR_COUNT = 15,
};

// Scope and behaviour bits of an install task.
enum : unsigned {
    INSTALL_ALL_USERS = 0x1,        // HKEY_LOCAL_MACHINE, common folders
    INSTALL_CURRENT_USER = 0x2,     // HKEY_CURRENT_USER, per-user folders
    INSTALL_OPTIONAL = 0x4,         // a failure does not stop the run
    INSTALL_NOTIFY = 0x8,           // tell the shell after creating a shortcut
};

// One step of an install: run does it, undo takes it back.  Tasks whose run
// failed leave their target alone in undo.
class CInstallTask {
public:
    explicit CInstallTask(unsigned flags) : m_flags(flags) {}
    virtual ~CInstallTask() {}
    virtual bool run() = 0;
    virtual void undo() = 0;
    unsigned flags() const { return m_flags; }

private:
    unsigned m_flags;
};
typedef TArray<CInstallTask*> InstallTaskList;

// Takes the 15 texts and the game identifier (a GUID); sets the registry
// folder "Software\Orvellis\<product name>".
void InstallInit(const char* const texts[INSTR_COUNT], const GUID& gameId);
// Test access: forgets what InstallInit set (the texts, the game's name,
// whose folder below the documents folder is the user data folder, its
// identifier and the registry folder).
void InstallReset();
// Whether InstallInit ran (the install key's folder is known).
bool InstallIsInitialized();

const char* InStrGet(unsigned index);
const wchar_t* InStrGetWide(unsigned index, unsigned chars, wchar_t* buffer);
void InStrSetDialogTexts(HWND dialog, unsigned count, const int* controls, const unsigned* texts);
const wchar_t* IInStrGetLocalizedGameName();

// "Path" of the install (current user first, then all users) as a full
// path; false and empty when missing.  *scope (when given) receives where it
// was found.
bool InstallGetPath(unsigned chars, wchar_t* buffer, unsigned* scope = nullptr);
void InstallGetCdPath(wchar_t* buffer, unsigned chars);
int InstallGetTerritory();
bool InstallSetTerritory(int value);
bool InstallSetChapterInstalled(unsigned chapter);
void InstallGetUserDataPath(wchar_t* buffer, unsigned chars);
bool InstallGetFolderPath(int folder, unsigned chars, wchar_t* buffer);

// Appends the install tasks in their order (see osinstall.cpp).
void InstallBuildTasks(InstallTaskList* list, const wchar_t* programPath, const wchar_t* imagePath,
                       const void* imageData, unsigned imageSize);
// Runs a task list: scope fallback, optional tasks passed over, rollback of
// every earlier task on a failure.  Returns the scope bits done, or -1 when
// the run stopped (everything was undone).
int InstallRunTasks(InstallTaskList* list);
// Installs or updates: runs the tasks for programPath and then writes and
// starts the image (self-patching).  False when a task failed or the image
// was refused; both roll back.
bool InstallApplyUpdate(const void* imageData, unsigned imageSize, const wchar_t* programPath, bool withImage);
// Reverses the install found in the registry and shows the confirmation.
void InstallUninstall();

// Administrator check; when the program must be elevated instead, requests
// the relaunch that InstallRelaunchElevated performs at shutdown.
bool OsIsAdmin();
// Test access: 0 or 1 answers OsIsAdmin instead of the system; -1 asks the
// system again.
void OsSetIsAdminAnswer(int answer);
bool InstallElevationRequested();
void InstallRelaunchElevated();
bool OsShellExecuteEx(SHELLEXECUTEINFOW* info);

// The install-folder dialog (resource 102) owned by the current native
// window; true with the chosen folder on OK.
bool InstallBrowseFolder(unsigned chars, wchar_t* folder);
void InstallGetDefaultFolder(unsigned chars, wchar_t* buffer);
// Creates the folder (and its parents) and proves it writable; 0, 3 for an
// empty name, else the system error.  folder becomes the full path.
unsigned InstallPrepareFolder(unsigned chars, wchar_t* folder, wchar_t* fullPath);
// Checks a folder for installing: writable and with enough free space;
// otherwise shows the reason in a message box and returns false.
bool InstallCheckFolder(HWND owner, unsigned chars, wchar_t* folder);
bool InstallProbeFolder(unsigned chars, const wchar_t* folder);

// Free space needed for an install, in units of 1,000,000 bytes.
enum : unsigned { INSTALL_REQUIRED_MB = 3600, INSTALL_REQUIRED_MB_9X = 2000 };
// Whether freeBytes suffice for an install (the 9x family needs less);
// *requiredMb and *availableMb receive the figures of the message.
bool InstallHasFreeSpace(unsigned long long freeBytes, unsigned* requiredMb, unsigned* availableMb);
