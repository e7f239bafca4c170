// Installation tasks.
//
// The program installs, updates, repairs and uninstalls itself.  An install
// is a list of tasks (folders, the program image, registry values,
// shortcuts, the uninstall entry) built in one fixed order by
// InstallBuildTasks.  Scoped tasks come in pairs, one for all users
// (HKEY_LOCAL_MACHINE, common folders) and one for the current user; the run
// does the all-users ones while it can, and the first all-users failure
// switches it to the current user for good.  Any other failure of a required
// task undoes every task done so far, last first.  Uninstalling builds the
// same list for the installed program and undoes it in the scope where the
// install's "Path" was found.  Images are started only through self-patching
// (ospatch.h), which checks them first.
#include "base/os/win32/install/osinstall.h"

#include <shlobj.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/install/installtask.h"
#include "base/os/win32/ospatch.h"
#include "base/os/win32/ospath.h"
#include "base/os/win32/osreg.h"
#include "base/os/win32/oswindow.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "base/rtl/str.h"

#ifndef SM_MEDIACENTER
#define SM_MEDIACENTER 87
#endif

namespace {

const wchar_t REGISTRY_ROOT[] = L"Software\\Orvellis\\";
const wchar_t UNINSTALL_ROOT[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const wchar_t GAME_EXPLORER_PATH[] = L"\\Microsoft\\Windows\\GameExplorer\\";
const wchar_t GAMES_TO_FIND_ALL[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\GameUX\\GamesToFindOnWindowsUpgrade";
const wchar_t GAMES_TO_FIND_USER[] =
    L"Software\\Classes\\Software\\Microsoft\\Windows\\CurrentVersion\\GameUX\\GamesToFindOnWindowsUpgrade";
const unsigned TEXT_CHARS = 1024;

wchar_t s_registryFolder[PATH_CHARS];
char s_installStrings[INSTR_COUNT][TEXT_CHARS];
wchar_t s_gameName[TEXT_CHARS];
GUID s_gameId;
bool s_elevationRequested;

bool IsWin9x() {
    return (GetVersion() & 0x80000000u) != 0;
}

unsigned MajorVersion() {
    return GetVersion() & 0xFF;
}

HKEY RootOf(unsigned scope) {
    return scope == INSTALL_ALL_USERS ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

bool RegistryFolderSet() {
    ASSERT_MSG(s_registryFolder[0], "s_registryFolder[0]");
    return s_registryFolder[0] != 0;
}

// Reads a string value of the install key: current user first.
bool ReadInstallString(const wchar_t* value, unsigned chars, wchar_t* buffer, unsigned* scope) {
    buffer[0] = 0;
    if (!RegistryFolderSet())
        return false;
    const unsigned scopes[] = {INSTALL_CURRENT_USER, INSTALL_ALL_USERS};
    for (unsigned s : scopes) {
        HKEY key = OsRegKeyOpen(RootOf(s), s_registryFolder, KEY_READ);
        if (!key)
            continue;
        OsRegValueReadString(key, value, chars, buffer);
        OsRegKeyClose(key);
        if (buffer[0]) {
            if (scope)
                *scope = s;
            return true;
        }
    }
    return false;
}

// Runs one registry task in the install's scope and destroys it.
bool RunInScope(CInstallTask* (*make)(unsigned scope, const void* arg), const void* arg) {
    wchar_t path[PATH_CHARS];
    unsigned scope = 0;
    if (!InstallGetPath(PATH_CHARS, path, &scope))
        return false;
    CInstallTask* task = make(scope, arg);
    bool ok = task->run();
    delete task;
    return ok;
}

void AddPair(InstallTaskList* list, CInstallTask* allUsers, CInstallTask* currentUser) {
    list->Add(allUsers);
    list->Add(currentUser);
}

void FolderOf(const wchar_t* path, wchar_t* folder) {
    StrCopy(folder, path, PATH_CHARS);
    *PathFindFilename(folder) = 0;
    unsigned length = StrLen(folder);
    if (length > 1 && folder[length - 1] == L'\\' && folder[length - 2] != L':')
        folder[length - 1] = 0;
}

void GuidText(wchar_t* text, unsigned chars) {
    if (!StringFromGUID2(s_gameId, text, (int)chars))
        text[0] = 0;
}

void AddGameExplorerTasks(InstallTaskList* list, const wchar_t* programPath) {
    bool preVista = MajorVersion() < 6;
    wchar_t id[64];
    GuidText(id, 64);
    struct {
        int folder;
        unsigned flags;
    } rows[] = {{CSIDL_COMMON_APPDATA, 13}, {CSIDL_LOCAL_APPDATA, 14}};
    for (auto& row : rows) {
        wchar_t base[PATH_CHARS];
        if (!InstallGetFolderPath(row.folder | CSIDL_FLAG_CREATE, PATH_CHARS, base))
            continue;
        wchar_t g[PATH_CHARS];
        StrPrintf(g, PATH_CHARS, L"%s%s%s", base, GAME_EXPLORER_PATH, id);
        if (!preVista)
            list->Add(InstallTaskGameExplorer(row.flags, s_gameId));
        wchar_t folder[PATH_CHARS];
        StrPrintf(folder, PATH_CHARS, L"%s\\PlayTasks\\0\\", g);
        list->Add(InstallTaskFolder(row.flags, folder, false));
        list->Add(InstallTaskShortcut(row.flags, folder, L"Play", programPath, nullptr));
        wchar_t name[TEXT_CHARS], url[TEXT_CHARS];
        for (unsigned k = 0; k < 2; ++k) {
            StrPrintf(folder, PATH_CHARS, k ? L"%s\\SupportTasks\\1\\" : L"%s\\SupportTasks\\0\\", g);
            list->Add(InstallTaskFolder(row.flags, folder, false));
            InStrGetWide(k ? INSTR_SUPPORT_NAME : INSTR_WEB_SITE_NAME, TEXT_CHARS, name);
            InStrGetWide(k ? INSTR_SUPPORT_URL : INSTR_WEB_SITE_URL, TEXT_CHARS, url);
            list->Add(InstallTaskShortcut(row.flags, folder, name, url, nullptr));
        }
    }

    if (GetSystemMetrics(SM_MEDIACENTER)) {
        wchar_t m[PATH_CHARS] = L"";
        wchar_t base[PATH_CHARS];
        if (InstallGetFolderPath(preVista ? CSIDL_COMMON_STARTMENU : CSIDL_COMMON_APPDATA, PATH_CHARS, base))
            StrPrintf(m, PATH_CHARS,
                      preVista ? L"%s\\Programs\\Accessories\\Media Center\\Media Center Programs"
                               : L"%s\\Media Center Programs",
                      base);
        if (m[0]) {
            wchar_t programFolder[PATH_CHARS], file[PATH_CHARS];
            FolderOf(programPath, programFolder);
            list->Add(InstallTaskFolder(5, m, false));
            list->Add(InstallTaskShortcut(5, programFolder, s_gameName, programPath, L"-mce"));
            // The application file and its picture; their run steps are never
            // reached (only lists without an image hold these tasks, and
            // those are only undone), so they carry no content.
            StrPrintf(file, PATH_CHARS, L"%s\\%s.mcl", m, s_gameName);
            list->Add(InstallTaskWriteFile(5, file, "", 0));
            StrPrintf(file, PATH_CHARS, L"%s\\%s.jpg", m, s_gameName);
            list->Add(InstallTaskWriteFile(5, file, "", 0));
        }
    }
    if (preVista) {
        wchar_t key[PATH_CHARS], programFolder[PATH_CHARS];
        FolderOf(programPath, programFolder);
        StrPrintf(key, PATH_CHARS, L"%s\\%s", GAMES_TO_FIND_ALL, id);
        list->Add(InstallTaskRegString(INSTALL_ALL_USERS, HKEY_LOCAL_MACHINE, key, L"GDFBinaryPath", programPath));
        list->Add(InstallTaskRegString(INSTALL_ALL_USERS, HKEY_LOCAL_MACHINE, key, L"GameInstallPath", programFolder));
        StrPrintf(key, PATH_CHARS, L"%s\\%s", GAMES_TO_FIND_USER, id);
        list->Add(InstallTaskRegString(INSTALL_CURRENT_USER, HKEY_CURRENT_USER, key, L"GDFBinaryPath", programPath));
        list->Add(InstallTaskRegString(INSTALL_CURRENT_USER, HKEY_CURRENT_USER, key, L"GameInstallPath",
                                       programFolder));
    }
}

// Whether the skip rule passes a task over given the scopes done.
bool Skipped(unsigned done, unsigned flags) {
    return ((done & INSTALL_ALL_USERS) && (flags & INSTALL_CURRENT_USER)) ||
           ((done & INSTALL_CURRENT_USER) && (flags & INSTALL_ALL_USERS));
}

void DestroyTasks(InstallTaskList* list) {
    for (unsigned i = 0; i < list->Count(); ++i)
        delete (*list)[i];
    list->Clear();
}

}  // namespace

// ---- texts -------------------------------------------------------------------------

void InstallInit(const char* const texts[INSTR_COUNT], const GUID& gameId) {
    ASSERT_MSG(!s_registryFolder[0], "!s_registryFolder[0]");
    for (unsigned i = 0; i < INSTR_COUNT; ++i)
        StrCopyA(s_installStrings[i], texts && texts[i] ? texts[i] : "", TEXT_CHARS);
    if (!MultiByteToWideChar(CP_ACP, 0, s_installStrings[INSTR_PRODUCT_NAME], -1, s_gameName, TEXT_CHARS))
        s_gameName[0] = 0;
    s_gameId = gameId;
    StrPrintf(s_registryFolder, PATH_CHARS, L"%s%s", REGISTRY_ROOT, ProductGetName());
}

bool InstallIsInitialized() {
    return s_registryFolder[0] != 0;
}

void InstallReset() {
    s_registryFolder[0] = 0;
    memset(s_installStrings, 0, sizeof s_installStrings);
    s_gameName[0] = 0;
    s_gameId = GUID{};
    s_elevationRequested = false;
}

const char* InStrGet(unsigned index) {
    if (index >= INSTR_COUNT) {
        AssertFail("index < arrsize(s_installStrings)", __FILE__, __LINE__);
        return "";
    }
    return s_installStrings[index];
}

const wchar_t* InStrGetWide(unsigned index, unsigned chars, wchar_t* buffer) {
    if (index >= INSTR_COUNT) {
        AssertFail("index < arrsize(s_installStrings)", __FILE__, __LINE__);
        if (buffer && chars)
            buffer[0] = 0;
        return buffer;
    }
    if (!buffer || !chars)
        return buffer;
    if (!MultiByteToWideChar(CP_ACP, 0, s_installStrings[index], -1, buffer, (int)chars))
        buffer[chars - 1] = 0;
    return buffer;
}

void InStrSetDialogTexts(HWND dialog, unsigned count, const int* controls, const unsigned* texts) {
    for (unsigned i = 0; i < count; ++i) {
        HWND control = controls[i] ? GetDlgItem(dialog, controls[i]) : dialog;
        SetWindowTextA(control, InStrGet(texts[i]));
    }
}

const wchar_t* IInStrGetLocalizedGameName() {
    return s_gameName;
}

// ---- registry values -------------------------------------------------------------------

bool InstallGetPath(unsigned chars, wchar_t* buffer, unsigned* scope) {
    wchar_t stored[PATH_CHARS];
    if (!ReadInstallString(L"Path", PATH_CHARS, stored, scope) || !PathFromString(buffer, stored, chars)) {
        if (buffer && chars)
            buffer[0] = 0;
        return false;
    }
    return true;
}

void InstallGetCdPath(wchar_t* buffer, unsigned chars) {
    ReadInstallString(L"CD", chars, buffer, nullptr);
}

int InstallGetTerritory() {
    if (!RegistryFolderSet())
        return -1;
    const unsigned scopes[] = {INSTALL_CURRENT_USER, INSTALL_ALL_USERS};
    for (unsigned s : scopes) {
        HKEY key = OsRegKeyOpen(RootOf(s), s_registryFolder, KEY_READ);
        DWORD value = 0;
        bool found = key && OsRegValueReadDword(key, L"Territory", &value);
        OsRegKeyClose(key);
        if (found)
            return (int)value;
    }
    return -1;
}

bool InstallSetTerritory(int value) {
    return RunInScope(
        [](unsigned scope, const void* arg) {
            return InstallTaskRegDword(scope, RootOf(scope), s_registryFolder, L"Territory",
                                       (DWORD) * static_cast<const int*>(arg));
        },
        &value);
}

bool InstallSetChapterInstalled(unsigned chapter) {
    return RunInScope(
        [](unsigned scope, const void* arg) {
            wchar_t name[64];
            StrPrintf(name, 64, L"%s %d", L"Chapter", (int)*static_cast<const unsigned*>(arg));
            return InstallTaskRegString(scope, RootOf(scope), s_registryFolder, name, L"1");
        },
        &chapter);
}

// ---- folders ---------------------------------------------------------------------------

void InstallGetUserDataPath(wchar_t* buffer, unsigned chars) {
    ASSERT_MSG(buffer, "userDataPath");
    ASSERT_MSG(chars, "chars");
    if (!buffer || !chars)
        return;
    if (MajorVersion() < 6) {
        PathGetProgramFile(buffer, chars);
        *PathFindFilename(buffer) = 0;
        return;
    }
    wchar_t documents[PATH_CHARS];
    if (!PathGetPersonalDir(documents, PATH_CHARS) || !documents[0]) {
        buffer[0] = 0;
        return;
    }
    unsigned length = StrLen(documents);
    StrPrintf(buffer, chars, L"%s%s%s", documents, length && documents[length - 1] == L'\\' ? L"" : L"\\",
              s_gameName);
}

bool InstallGetFolderPath(int folder, unsigned chars, wchar_t* buffer) {
    buffer[0] = 0;
    wchar_t path[MAX_PATH];
    if (SUCCEEDED(SHGetFolderPathW(nullptr, folder, nullptr, 0, path))) {
        StrCopy(buffer, path, chars);
        return buffer[0] != 0;
    }
    LPITEMIDLIST list = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, folder & ~CSIDL_FLAG_MASK, &list)))
        return false;
    bool ok = SHGetPathFromIDListW(list, path) != FALSE;
    CoTaskMemFree(list);
    if (ok)
        StrCopy(buffer, path, chars);
    return ok;
}

// ---- task lists ----------------------------------------------------------------------------

void InstallBuildTasks(InstallTaskList* list, const wchar_t* programPath, const wchar_t* imagePath,
                       const void* imageData, unsigned imageSize) {
    if (!RegistryFolderSet())
        return;
    wchar_t programFolder[PATH_CHARS], running[PATH_CHARS];
    FolderOf(programPath, programFolder);
    PathGetProgramFile(running, PATH_CHARS);

    // 1-2: the program's folder and its image.
    list->Add(InstallTaskFolder(0, programFolder, false));
    list->Add(InstallTaskImageFile(0, imagePath, imageData, imageSize));
    // 3-4: the install key with "Path" and "Src", all users and current user.
    AddPair(list, InstallTaskRegString(INSTALL_ALL_USERS, HKEY_LOCAL_MACHINE, s_registryFolder, L"", L""),
            InstallTaskRegString(INSTALL_CURRENT_USER, HKEY_CURRENT_USER, s_registryFolder, L"", L""));
    AddPair(list, InstallTaskRegString(INSTALL_ALL_USERS, HKEY_LOCAL_MACHINE, s_registryFolder, L"Path", programPath),
            InstallTaskRegString(INSTALL_CURRENT_USER, HKEY_CURRENT_USER, s_registryFolder, L"Path", programPath));
    AddPair(list, InstallTaskRegString(INSTALL_ALL_USERS, HKEY_LOCAL_MACHINE, s_registryFolder, L"Src", running),
            InstallTaskRegString(INSTALL_CURRENT_USER, HKEY_CURRENT_USER, s_registryFolder, L"Src", running));
    // 5: Game Explorer and Media Center entries only take part through their
    // undo steps (lists with an image only install).
    if (!imageSize)
        AddGameExplorerTasks(list, programPath);
    // 6: shortcut folders.
    struct {
        int folder;
        unsigned flags;
        unsigned options;
    } ntRows[] = {{CSIDL_COMMON_PROGRAMS | CSIDL_FLAG_CREATE, 5, 3},
                  {CSIDL_PROGRAMS | CSIDL_FLAG_CREATE, 6, 3},
                  {CSIDL_COMMON_DESKTOPDIRECTORY | CSIDL_FLAG_CREATE, 13, 0},
                  {CSIDL_DESKTOPDIRECTORY | CSIDL_FLAG_CREATE, 14, 0}},
      w9xRows[] = {{CSIDL_PROGRAMS, 5, 3}, {CSIDL_DESKTOPDIRECTORY, 13, 0}};
    bool w9x = IsWin9x();
    unsigned rows = w9x ? 2 : 4;
    for (unsigned r = 0; r < rows; ++r) {
        auto& row = w9x ? w9xRows[r] : ntRows[r];
        wchar_t folder[PATH_CHARS];
        if (!InstallGetFolderPath(row.folder, PATH_CHARS, folder))
            continue;
        if (row.options & 2) {
            unsigned length = StrLen(folder);
            StrPrintf(folder + length, PATH_CHARS - length, L"\\%s", s_gameName);
        }
        list->Add(InstallTaskFolder(row.flags, folder, true));
        list->Add(InstallTaskShortcut(row.flags, folder, s_gameName, programPath, nullptr));
        if (row.options & 1) {
            wchar_t name[TEXT_CHARS];
            list->Add(InstallTaskInternetShortcut(row.flags, folder, InStrGetWide(INSTR_WEB_SITE_NAME, TEXT_CHARS, name),
                                                  InStrGet(INSTR_WEB_SITE_URL)));
            list->Add(InstallTaskInternetShortcut(row.flags, folder, InStrGetWide(INSTR_SUPPORT_NAME, TEXT_CHARS, name),
                                                  InStrGet(INSTR_SUPPORT_URL)));
        }
    }
    // 7: the uninstall entry.
    wchar_t key[PATH_CHARS], command[PATH_CHARS * 2];
    StrPrintf(key, PATH_CHARS, L"%s%s", UNINSTALL_ROOT, ProductGetName());
    StrPrintf(command, PATH_CHARS * 2, L"\"%s\" -uninstall", programPath);
    AddPair(list, InstallTaskRegString(INSTALL_ALL_USERS, HKEY_LOCAL_MACHINE, key, L"", L""),
            InstallTaskRegString(INSTALL_CURRENT_USER, HKEY_CURRENT_USER, key, L"", L""));
    AddPair(list, InstallTaskRegString(INSTALL_ALL_USERS, HKEY_LOCAL_MACHINE, key, L"DisplayName", s_gameName),
            InstallTaskRegString(INSTALL_CURRENT_USER, HKEY_CURRENT_USER, key, L"DisplayName", s_gameName));
    AddPair(list, InstallTaskRegString(INSTALL_ALL_USERS, HKEY_LOCAL_MACHINE, key, L"UninstallString", command),
            InstallTaskRegString(INSTALL_CURRENT_USER, HKEY_CURRENT_USER, key, L"UninstallString", command));
    // 8: files the program leaves beside itself.
    if (!imageData) {
        wchar_t pattern[PATH_CHARS];
        const wchar_t* exts[] = {L".dat", L".tmp"};
        for (const wchar_t* ext : exts) {
            StrCopy(pattern, programPath, PATH_CHARS);
            wchar_t* dot = PathFindExtension(pattern);
            StrCopy(dot, ext, PATH_CHARS - (unsigned)(dot - pattern));
            list->Add(InstallTaskDeleteFiles(0, pattern));
        }
        StrPrintf(pattern, PATH_CHARS, L"%s\\*.log", programFolder);
        list->Add(InstallTaskDeleteFiles(0, pattern));
    }
}

int InstallRunTasks(InstallTaskList* list) {
    unsigned done = 0;
    unsigned count = list->Count();
    for (unsigned i = 0; i < count; ++i) {
        CInstallTask* task = (*list)[i];
        unsigned flags = task->flags();
        if (Skipped(done, flags))
            continue;
        if (task->run()) {
            done |= flags & (INSTALL_ALL_USERS | INSTALL_CURRENT_USER);
            continue;
        }
        unsigned scope = flags & (INSTALL_ALL_USERS | INSTALL_CURRENT_USER);
        if (scope && !(done & (INSTALL_ALL_USERS | INSTALL_CURRENT_USER))) {
            done |= (scope & INSTALL_ALL_USERS) ? INSTALL_CURRENT_USER : INSTALL_ALL_USERS;
            LogMsg(LOG_SEVERITY_NOTE, "Install: task %u failed, going on in the other scope", i);
            continue;
        }
        if (flags & INSTALL_OPTIONAL)
            continue;
        LogMsg(LOG_SEVERITY_WARNING, "Install: task %u failed, rolling back", i);
        for (unsigned j = i + 1; j-- > 0;) {
            CInstallTask* back = (*list)[j];
            if (!Skipped(done, back->flags()))
                back->undo();
        }
        return -1;
    }
    return (int)done;
}

bool InstallApplyUpdate(const void* imageData, unsigned imageSize, const wchar_t* programPath, bool withImage) {
    wchar_t running[PATH_CHARS], imagePath[PATH_CHARS];
    PathGetProgramFile(running, PATH_CHARS);
    StrCopy(imagePath, programPath, PATH_CHARS);
    if (StrCmpI(programPath, running) == 0) {
        wchar_t* dot = PathFindExtension(imagePath);
        StrCopy(dot, L".tmp", PATH_CHARS - (unsigned)(dot - imagePath));
    }
    InstallTaskList list;
    InstallBuildTasks(&list, programPath, imagePath, imageData, imageSize);
    int done = InstallRunTasks(&list);
    if (done < 0) {
        DestroyTasks(&list);
        return false;
    }
    // The image is started only when it passes the trust check; a refused
    // image takes the whole install back.
    if (!OsPatchWriteAndRun(imageData, imageSize, imagePath, withImage)) {
        for (unsigned j = list.Count(); j-- > 0;)
            if (!Skipped((unsigned)done, list[j]->flags()))
                list[j]->undo();
        DestroyTasks(&list);
        return false;
    }
    DestroyTasks(&list);
    return true;
}

void InstallUninstall() {
    wchar_t path[PATH_CHARS];
    unsigned scope = 0;
    if (!InstallGetPath(PATH_CHARS, path, &scope))
        return;
    InstallTaskList list;
    InstallBuildTasks(&list, path, path, nullptr, 0);
    for (unsigned j = list.Count(); j-- > 0;)
        if (!Skipped(scope, list[j]->flags()))
            list[j]->undo();
    DestroyTasks(&list);
    OsRegKeyDelete(HKEY_LOCAL_MACHINE, s_registryFolder);
    OsRegKeyDelete(HKEY_CURRENT_USER, s_registryFolder);
    MessageBoxA(OsWindowGetCurrent(), InStrGet(INSTR_UNINSTALLED), InStrGet(INSTR_PRODUCT_NAME), MB_OK);
}

// ---- administrator rights ------------------------------------------------------------------

namespace {
typedef BOOL(WINAPI* CheckTokenMembershipFunc)(HANDLE token, PSID sid, PBOOL isMember);
// Set by tests: -1 asks the system.
int s_isAdminAnswer = -1;
}

void OsSetIsAdminAnswer(int answer) {
    s_isAdminAnswer = answer;
}

bool OsIsAdmin() {
    if (s_isAdminAnswer >= 0)
        return s_isAdminAnswer != 0;
    DWORD version = GetVersion();
    if ((version & 0xFF) <= 5)
        return true;

    HMODULE advapi = LoadLibraryW(L"Advapi32.dll");
    if (!advapi)
        advapi = LoadLibraryW(L"Advapi.dll");
    if (!advapi)
        return true;
    CheckTokenMembershipFunc checkMembership =
        (CheckTokenMembershipFunc)(void*)GetProcAddress(advapi, "CheckTokenMembership");
    if (!checkMembership) {
        FreeLibrary(advapi);
        return true;
    }

    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    PSID adminGroup = nullptr;
    BOOL member = FALSE;
    if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0,
                                  0, 0, &adminGroup)) {
        LogMsg(LOG_SEVERITY_WARNING, "AllocateAndInitializeSid failed: %#x", (unsigned)GetLastError());
    } else {
        if (!checkMembership(nullptr, adminGroup, &member)) {
            LogMsg(LOG_SEVERITY_WARNING, "Failed to check if member of the Administrators group: %#x",
                   (unsigned)GetLastError());
            member = FALSE;
        }
        FreeSid(adminGroup);
    }
    FreeLibrary(advapi);
    if (member)
        return true;

    // Not a member: elevate where user account control can, else say why.
    DWORD lua = 0;
    if ((version & 0xFF) >= 6) {
        const wchar_t policies[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
        HKEY key = OsRegKeyOpen(HKEY_LOCAL_MACHINE, policies, KEY_READ);
        if (!key) {
            LogMsg(0, "Failed to open registry key (%u): %S", (unsigned)GetLastError(), policies);
        } else {
            if (!OsRegValueReadDword(key, L"EnableLUA", &lua)) {
                LogMsg(0, "Failed to read registry value(%u): %S", (unsigned)GetLastError(),
                       L"EnableLUA");
                lua = 0;
            }
            OsRegKeyClose(key);
        }
    }
    unsigned minor = (version >> 8) & 0xFF;
    wchar_t self[PATH_CHARS];
    PathGetProgramFile(self, PATH_CHARS);
    if ((lua || minor > 1) && StrCmpI(PathFindExtension(self), L".exe") == 0) {
        s_elevationRequested = true;
        return false;
    }
    MessageBoxA(nullptr, InStrGet(INSTR_FOLDER_ERROR), InStrGet(INSTR_PRODUCT_NAME), MB_ICONERROR);
    return false;
}

bool InstallElevationRequested() {
    return s_elevationRequested;
}

void InstallRelaunchElevated() {
    if (!s_elevationRequested)
        return;
    wchar_t self[PATH_CHARS];
    PathGetProgramFile(self, PATH_CHARS);
    const wchar_t* line = OsGetCommandLine();
    const wchar_t* args = line ? line : L"";
    if (*args == L'"') {
        ++args;
        while (*args && *args != L'"')
            ++args;
        if (*args)
            ++args;
    } else {
        while (*args && *args != L' ' && *args != L'\t')
            ++args;
    }
    while (*args == L' ' || *args == L'\t')
        ++args;
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_UNICODE;
    info.lpVerb = L"runas";
    info.lpFile = self;
    info.lpParameters = args;
    info.nShow = SW_SHOWNORMAL;
    OsShellExecuteEx(&info);
}

bool OsShellExecuteEx(SHELLEXECUTEINFOW* info) {
    ASSERT_MSG(info, "cmd");
    if (!info)
        return false;
    ASSERT_MSG(info->lpVerb, "cmd->lpVerb");
    ASSERT_MSG(info->fMask & SEE_MASK_UNICODE, "cmd->fMask & SEE_MASK_UNICODE");
    if (!IsWin9x())
        return ShellExecuteExW(info) != FALSE;
    char verb[64], file[PATH_CHARS * 2], folder[PATH_CHARS * 2], params[PATH_CHARS * 4];
    auto narrow = [](const wchar_t* text, char* out, int bytes) -> const char* {
        if (!text)
            return nullptr;
        if (!WideCharToMultiByte(CP_ACP, 0, text, -1, out, bytes, nullptr, nullptr))
            out[0] = 0;
        return out;
    };
    SHELLEXECUTEINFOA a = {};
    a.cbSize = sizeof(a);
    a.fMask = info->fMask & ~SEE_MASK_UNICODE;
    a.hwnd = info->hwnd;
    a.lpVerb = narrow(info->lpVerb, verb, sizeof(verb));
    a.lpFile = narrow(info->lpFile, file, sizeof(file));
    a.lpParameters = narrow(info->lpParameters, params, sizeof(params));
    a.lpDirectory = narrow(info->lpDirectory, folder, sizeof(folder));
    a.nShow = info->nShow;
    BOOL ok = ShellExecuteExA(&a);
    info->hInstApp = a.hInstApp;
    info->hProcess = a.hProcess;
    return ok != FALSE;
}
