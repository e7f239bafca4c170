// Portal login library binding: storing, checking, loading and calling the
// portal library.
#include "net/gamelib/gcportal.h"

#include <windows.h>
#include <wctype.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/install/osinstall.h"
#include "base/os/win32/ospath.h"
#include "base/os/win32/ossysteminfo.h"
#include "base/os/win32/ostrust.h"
#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/param.h"
#include "base/rtl/prop.h"
#include "base/rtl/str.h"
#include "base/services/netaddr.h"

namespace {

const wchar_t PORTAL_DLL_NAME[] = L"RoRevodOrivoz.dll";
const wchar_t PORTAL_TEMP_PREFIX[] = L"QvA";
const unsigned PORTAL_READ_CHUNK = 0x10000;

// The exports in binding order.
enum PortalEntry : unsigned {
    ENTRY_INITIALIZE,
    ENTRY_INITIALIZE_WITH_PARAMS,
    ENTRY_START_CLEANUP,
    ENTRY_DESTROY,
    ENTRY_REGISTER_NOTIFY,
    ENTRY_LOGIN,
    ENTRY_LOGIN_SECONDARY_AUTH,
    ENTRY_GET_USER_ID,
    ENTRY_LIST_GAME_ACCOUNTS,
    ENTRY_REQUEST_GAME_TOKEN,
    ENTRY_CANCEL_LOGIN,
    ENTRY_GET_GAME_ACCOUNT_LIST,
    PORTAL_ENTRIES,
};

const char* const s_entryNames[PORTAL_ENTRIES] = {
    "PortalInitialize",
    "PortalInitializeWithParams",
    "PortalStartCleanup",
    "PortalDestroy",
    "PortalRegisterNotify",
    "PortalLogin",
    "PortalLoginSecondaryAuth",
    "PortalGetUserId",
    "PortalListGameAccounts",
    "PortalRequestGameToken",
    "PortalCancelLogin",
    "PortalGetGameAccountList",
};

struct PortalState {
    HMODULE module;
    bool loaded;
    FARPROC entries[PORTAL_ENTRIES];
    wchar_t path[PATH_CHARS];                   // of the loaded library
    wchar_t folder[PATH_CHARS];                 // setting; empty: the program's folder
    wchar_t hash[PORTAL_SHA256_CHARS + 1];      // setting; empty: signed copies only
};

PortalState s_portal;

template <class F>
F Entry(PortalEntry entry) {
    if (!s_portal.loaded)
        return nullptr;
    return (F)(void*)s_portal.entries[entry];
}

// ---- Files ----------------------------------------------------------------------

// True when the file at path holds exactly these bytes.
bool FileHoldsBytes(const wchar_t* path, const void* data, unsigned bytes) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool same = false;
    LARGE_INTEGER size;
    if (GetFileSizeEx(file, &size) && size.QuadPart == (LONGLONG)bytes) {
        uint8_t* chunk = (uint8_t*)ALLOC(PORTAL_READ_CHUNK, 0);
        const uint8_t* expected = (const uint8_t*)data;
        unsigned done = 0;
        same = true;
        while (same && done < bytes) {
            DWORD want = bytes - done < PORTAL_READ_CHUNK ? bytes - done : PORTAL_READ_CHUNK;
            DWORD got = 0;
            if (!ReadFile(file, chunk, want, &got, nullptr) || !got ||
                memcmp(chunk, expected + done, got) != 0)
                same = false;
            done += got;
        }
        MemFree(chunk);
    }
    CloseHandle(file);
    return same;
}

// Copies an earlier version of the program left in the temporary folder.
void DeleteTemporaryCopies() {
    wchar_t folder[PATH_CHARS];
    PathGetTempDir(folder, PATH_CHARS);
    unsigned length = StrLen(folder);
    if (length && (folder[length - 1] == L'\\' || folder[length - 1] == L'/'))
        folder[length - 1] = 0;
    wchar_t pattern[PATH_CHARS];
    StrPrintf(pattern, PATH_CHARS, L"%s\\%s*.dll", folder, PORTAL_TEMP_PREFIX);
    TArray<PathFindEntry> found;
    PathFindFiles(&found, pattern, PATH_FIND_FILES);
    for (unsigned i = 0; i < found.Count(); ++i)
        PathDeleteFile(found[i].path);
}

// ---- Content check -------------------------------------------------------------

// The open file may be loaded: its hash is the one set, or it is signed.
bool IsTrustedLibrary(HANDLE file, const wchar_t* path) {
    if (OsTrustCheckFile(file, path, s_portal.hash))
        return true;
    LogMsg(LOG_SEVERITY_WARNING, "Portal .dll '%S' is not signed and does not have the expected hash", path);
    return false;
}

// The expected hash from the setting QV_PORTAL_SHA256 when it holds
// exactly 64 hex digits (anything else is logged and changes nothing): for
// unsigned builds of the library, as QV_IMAGE_SHA256 is for the program.
void ApplyHashSetting() {
    wchar_t hex[PORTAL_SHA256_CHARS + 2];
    DWORD length = GetEnvironmentVariableW(PORTAL_HASH_SETTING, hex, PORTAL_SHA256_CHARS + 2);
    if (!length)
        return;
    bool valid = length == PORTAL_SHA256_CHARS;
    for (unsigned i = 0; valid && i < PORTAL_SHA256_CHARS; ++i)
        valid = iswxdigit(hex[i]) != 0;
    if (!valid) {
        LogMsg(LOG_SEVERITY_WARNING, "Portal: %S is not a SHA-256 of 64 hex digits", PORTAL_HASH_SETTING);
        return;
    }
    StrCopy(s_portal.hash, hex, PORTAL_SHA256_CHARS + 1);
}

// ---- Loading ---------------------------------------------------------------------

// The archive's copy of the library into path when it differs.  False when
// it had to be written and could not be.
bool InstallArchiveCopy(const wchar_t* path, bool* needsElevation) {
    wchar_t archivePath[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(PORTAL_ARCHIVE_FILE_ID, archivePath);
    HFile file = FileOpen(archivePath, FILE_OPEN_READ | FILE_OPEN_READ_SHARED, nullptr);
    if (!file) {
        LogMsg(LOG_SEVERITY_NOTE, "Portal .dll not in the archive, using '%S'", path);
        return true;
    }
    bool written = false;
    unsigned bytes = 0;
    if (const void* data = FileReadLock(file, &bytes)) {
        written = GcPortalWriteLibrary(path, data, bytes, needsElevation);
        FileReadRelease(file, data);
    }
    HandleClose(file);
    return written;
}

bool BindEntries(HMODULE module) {
    for (unsigned i = 0; i < PORTAL_ENTRIES; ++i) {
        s_portal.entries[i] = GetProcAddress(module, s_entryNames[i]);
        if (!s_portal.entries[i]) {
            LogMsg(LOG_SEVERITY_WARNING, "Portal function %s not found in DLL", s_entryNames[i]);
            return false;
        }
    }
    return true;
}

void Initialize(const wchar_t* server) {
    unsigned portValue = ParamGetValue(PORTAL_PARAM_PORT);
    if (server && server[0]) {
        unsigned programId = AppGetProgramId();
        LogMsg(LOG_SEVERITY_NOTE, "Using Portal DLL %S with %u, %u, %S", s_portal.path, programId, 0u,
               server);
        unsigned port = portValue ? portValue : PORTAL_DEFAULT_SERVER_PORT;
        NetAddr address;
        NetAddrParse(&address, server, port);
        Entry<PortalInitializeWithParamsFunc>(ENTRY_INITIALIZE_WITH_PARAMS)(programId, 0, &address, port,
                                                                             ProductGetCode());
    } else {
        Entry<PortalInitializeFunc>(ENTRY_INITIALIZE)(portValue ? portValue : PORTAL_DEFAULT_PORT);
    }
}

}  // namespace

// ---- Public ------------------------------------------------------------------------

bool GcPortalCheckWindowsVersion(unsigned major, unsigned minor) {
    if (major < 5 || (major == 5 && minor == 0)) {
        LogMsg(LOG_SEVERITY_WARNING, "Portal not supported on this version of Windows (%u)", major);
        return false;
    }
    return true;
}

void GcPortalGetLibraryPath(wchar_t* dst, unsigned chars) {
    ASSERT(dst && chars);
    if (!dst || !chars)
        return;
    wchar_t folder[PATH_CHARS];
    if (s_portal.folder[0]) {
        StrCopy(folder, s_portal.folder, PATH_CHARS);
    } else {
        PathGetProgramFile(folder, PATH_CHARS);
        *PathFindFilename(folder) = 0;
    }
    unsigned length = StrLen(folder);
    bool separator = length && (folder[length - 1] == L'\\' || folder[length - 1] == L'/');
    StrPrintf(dst, chars, L"%s%s%s", folder, separator || !length ? L"" : L"\\", PORTAL_DLL_NAME);
}

bool GcPortalWriteLibrary(const wchar_t* path, const void* data, unsigned bytes, bool* needsElevation) {
    ASSERT(path && (data || !bytes));
    if (!path || (!data && bytes))
        return false;
    if (FileHoldsBytes(path, data, bytes))
        return true;

    // A new file takes the access list at creation; an old one is replaced
    // so that it does too.
    PathDeleteFile(path);
    ACL* acl = nullptr;
    SECURITY_DESCRIPTOR descriptor;
    SECURITY_ATTRIBUTES attributes;
    bool secured = OsTrustProgramFileAttributes(&attributes, &descriptor, &acl);
    HANDLE file = CreateFileW(path, GENERIC_WRITE | WRITE_DAC, FILE_SHARE_READ, &attributes, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_MSG(file, "dllFile");
    bool restricted = file != INVALID_HANDLE_VALUE;
    if (!restricted && GetLastError() == ERROR_ACCESS_DENIED) {
        // An old file that may be written but whose access list may not be
        // changed; the content check before loading still applies.
        file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        if (acl)
            MemFree(acl);
        if (error == ERROR_ACCESS_DENIED && !OsIsAdmin()) {
            if (needsElevation)
                *needsElevation = true;
            return false;
        }
        LogMsg(LOG_SEVERITY_WARNING, "Failed to write Portal .dll '%S' err=%u", path, (unsigned)error);
        return false;
    }
    if (restricted && secured && !OsTrustSetProgramFileAccess(file))
        LogMsg(LOG_SEVERITY_NOTE, "Could not restrict access to Portal .dll '%S'", path);
    if (acl)
        MemFree(acl);

    const uint8_t* source = (const uint8_t*)data;
    unsigned done = 0;
    while (done < bytes) {
        DWORD wrote = 0;
        if (!WriteFile(file, source + done, bytes - done, &wrote, nullptr) || !wrote)
            break;
        done += wrote;
    }
    DWORD error = GetLastError();
    CloseHandle(file);
    if (done < bytes) {
        LogMsg(LOG_SEVERITY_WARNING, "Failed to write Portal .dll '%S' err=%u", path, (unsigned)error);
        PathDeleteFile(path);
        return false;
    }
    return true;
}

bool GcPortalLoad(const wchar_t* server, bool* needsElevation) {
    if (!s_portal.hash[0])
        ApplyHashSetting();
    bool elevation = false;
    if (needsElevation)
        *needsElevation = false;
    if (s_portal.loaded)
        return true;

    OsSystemInfo info;
    OsGetSystemInfo(&info);
    if (!GcPortalCheckWindowsVersion(info.osMajor, info.osMinor))
        return false;
    DeleteTemporaryCopies();

    wchar_t path[PATH_CHARS];
    GcPortalGetLibraryPath(path, PATH_CHARS);
    if (!InstallArchiveCopy(path, &elevation)) {
        if (needsElevation)
            *needsElevation = elevation;
        return false;
    }

    // The file stays open without write sharing from the check to the load,
    // so the checked content is the loaded one.
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        LogMsg(LOG_SEVERITY_WARNING, "Failed to load Portal .dll '%S' err=%u", path, (unsigned)GetLastError());
        return false;
    }
    if (!IsTrustedLibrary(file, path)) {
        CloseHandle(file);
        return false;
    }
    HMODULE module = LoadLibraryW(path);
    DWORD error = GetLastError();
    CloseHandle(file);
    if (!module) {
        LogMsg(LOG_SEVERITY_WARNING, "Failed to load Portal .dll '%S' err=%u", path, (unsigned)error);
        return false;
    }
    s_portal.module = module;
    StrCopy(s_portal.path, path, PATH_CHARS);
    if (!BindEntries(module))
        return false;
    s_portal.loaded = true;
    Initialize(server);
    return true;
}

void GcPortalUnload() {
    if (!s_portal.loaded)
        return;
    Entry<PortalDestroyFunc>(ENTRY_DESTROY)();
    s_portal.loaded = false;
    for (unsigned i = 0; i < PORTAL_ENTRIES; ++i)
        s_portal.entries[i] = nullptr;
    HMODULE module = s_portal.module;
    s_portal.module = nullptr;
    if (!FreeLibrary(module)) {
        DWORD error = GetLastError();
        if (error) {
            char text[PATH_CHARS + 64];
            StrPrintfA(text, sizeof(text), "Failed to unload Portal .dll '%S' err=%u\n", s_portal.path,
                       (unsigned)error);
            OutputDebugStringA(text);
            LogMsg(LOG_SEVERITY_WARNING, "Failed to unload Portal .dll '%S' err=%u", s_portal.path,
                   (unsigned)error);
        }
    }
}

bool GcPortalIsLoaded() {
    return s_portal.loaded;
}

void GcPortalSetLibraryFolder(const wchar_t* folder) {
    StrCopy(s_portal.folder, folder ? folder : L"", PATH_CHARS);
}

void GcPortalSetLibraryHash(const wchar_t* sha256Hex) {
    StrCopy(s_portal.hash, sha256Hex ? sha256Hex : L"", PORTAL_SHA256_CHARS + 1);
}

// ---- Thin callers -------------------------------------------------------------------

bool PortalLibStartCleanup() {
    PortalStartCleanupFunc call = Entry<PortalStartCleanupFunc>(ENTRY_START_CLEANUP);
    if (call)
        call();
    return call != nullptr;
}

bool PortalLibRegisterNotify(PortalNotifyProc proc, void* param) {
    PortalRegisterNotifyFunc call = Entry<PortalRegisterNotifyFunc>(ENTRY_REGISTER_NOTIFY);
    if (call)
        call(proc, param);
    return call != nullptr;
}

bool PortalLibLogin(const wchar_t* accountName, const wchar_t* password, const wchar_t* languageCode) {
    PortalLoginFunc call = Entry<PortalLoginFunc>(ENTRY_LOGIN);
    if (call)
        call(accountName, password, languageCode);
    return call != nullptr;
}

bool PortalLibLoginSecondaryAuth(const wchar_t* code, unsigned remember) {
    PortalLoginSecondaryAuthFunc call = Entry<PortalLoginSecondaryAuthFunc>(ENTRY_LOGIN_SECONDARY_AUTH);
    if (call)
        call(code, remember);
    return call != nullptr;
}

const uint8_t* PortalLibGetUserId() {
    PortalGetUserIdFunc call = Entry<PortalGetUserIdFunc>(ENTRY_GET_USER_ID);
    return call ? call() : nullptr;
}

bool PortalLibListGameAccounts(const wchar_t* productCode) {
    PortalListGameAccountsFunc call = Entry<PortalListGameAccountsFunc>(ENTRY_LIST_GAME_ACCOUNTS);
    if (call)
        call(productCode);
    return call != nullptr;
}

bool PortalLibRequestGameToken(const wchar_t* productCode, const wchar_t* gameAccount) {
    PortalRequestGameTokenFunc call = Entry<PortalRequestGameTokenFunc>(ENTRY_REQUEST_GAME_TOKEN);
    if (call)
        call(productCode, gameAccount);
    return call != nullptr;
}

bool PortalLibCancelLogin() {
    PortalCancelLoginFunc call = Entry<PortalCancelLoginFunc>(ENTRY_CANCEL_LOGIN);
    if (call)
        call();
    return call != nullptr;
}

bool PortalLibGetGameAccountList(PortalGameAccountList* list) {
    ASSERT(list);
    PortalGetGameAccountListFunc call = Entry<PortalGetGameAccountListFunc>(ENTRY_GET_GAME_ACCOUNT_LIST);
    if (!call || !list)
        return false;
    call(list);
    return true;
}
