// Paths of the platform layer, the application folder, critical sections and
// the single-instance check.
#include "base/os/win32/ospath.h"

#include <windows.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/osansi.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"

static_assert(PATH_CHARS == MAX_PATH, "paths are MAX_PATH characters");

static inline bool IsSlash(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// Length of the drive part: a UNC prefix (two separators, the server name and
// the share name, up to the next separator) or a drive letter and ':'.
static unsigned DriveLength(const wchar_t* path) {
    if (IsSlash(path[0]) && IsSlash(path[1])) {
        unsigned i = 2;
        while (path[i] && !IsSlash(path[i]))
            ++i;    // server
        if (IsSlash(path[i])) {
            ++i;
            while (path[i] && !IsSlash(path[i]))
                ++i;    // share
        }
        return i;
    }
    if (path[0] && path[1] == L':')
        return 2;
    return 0;
}

// Copies count characters of src into dst of `chars` characters, cut and
// terminated.
static void CopyPart(wchar_t* dst, const wchar_t* src, unsigned count, unsigned chars) {
    if (dst)
        StrCopy(dst, src, (count < chars ? count : chars - 1) + 1);
}

// ---- full paths and special folders -----------------------------------------
bool PathFromString(wchar_t* dst, const wchar_t* src, unsigned dstChars) {
    ASSERT(dst);
    ASSERT(src);
    ASSERT(dstChars);
    if (!dst || !src || !dstChars) {
        if (dst && dstChars)
            dst[0] = 0;
        return false;
    }
    // src and dst may be the same buffer.
    wchar_t full[MAX_PATH];
    DWORD length = OsGetFullPathName(src, MAX_PATH, full, nullptr);
    if (!length || length >= MAX_PATH || length >= dstChars || !full[0]) {
        if (length >= MAX_PATH || length >= dstChars)
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
        dst[0] = 0;
        return false;
    }
    memcpy(dst, full, (length + 1) * sizeof(wchar_t));
    return true;
}

bool PathGetFullPathFrom(wchar_t* dst, const wchar_t* path, unsigned dstChars, const wchar_t* baseFolder) {
    ASSERT(baseFolder);
    wchar_t saved[MAX_PATH];
    DWORD savedLength = GetDir(MAX_PATH, saved);
    bool restore = savedLength && savedLength < MAX_PATH;
    if (!restore)
        LogMsg(LOG_SEVERITY_WARNING, "GetDir() failed %#x", (unsigned)GetLastError());

    bool result;
    if (baseFolder && !OsSetCurrentDir(baseFolder)) {
        // Not relative to the wrong folder: a failure.
        if (dst && dstChars)
            dst[0] = 0;
        result = false;
    } else {
        result = PathFromString(dst, path, dstChars);
    }
    if (restore) {
        DWORD error = GetLastError();
        OsSetCurrentDir(saved);
        SetLastError(error);
    }
    return result;
}

void PathGetModuleFile(void* module, wchar_t* dst, unsigned chars) {
    ASSERT(dst);
    ASSERT(chars);
    if (!dst || !chars)
        return;
    dst[0] = 0;
    wchar_t name[MAX_PATH];
    DWORD length = GetModuleName((HMODULE)module, name, MAX_PATH);
    if (!length || length >= MAX_PATH) {
        LogMsg(LOG_SEVERITY_WARNING, "GetModuleName() failed %#x", (unsigned)GetLastError());
        return;
    }
    wchar_t full[MAX_PATH];
    length = OsGetFullPathName(name, MAX_PATH, full, nullptr);
    if (!length || length >= MAX_PATH || length >= chars) {
        LogMsg(LOG_SEVERITY_WARNING, "GetFullPathName() failed %#x", (unsigned)GetLastError());
        return;
    }
    memcpy(dst, full, (length + 1) * sizeof(wchar_t));
}

void PathGetProgramFile(wchar_t* dst, unsigned chars) {
    PathGetModuleFile(nullptr, dst, chars);
}

unsigned PathGetPersonalDir(wchar_t* dst, unsigned chars) {
    ASSERT(dst);
    ASSERT(chars);
    if (!dst || !chars)
        return 0;
    wchar_t dir[MAX_PATH];
    if (!GetPersonalDir(dir, MAX_PATH)) {
        LogMsg(LOG_SEVERITY_WARNING, "GetPersonalDir() failed %#x", (unsigned)GetLastError());
        dst[0] = 0;
        return 0;
    }
    unsigned length = StrLen(dir);
    if (length >= chars) {
        dst[0] = 0;
        return 0;
    }
    memcpy(dst, dir, (length + 1) * sizeof(wchar_t));
    return length;
}

void PathGetTempDir(wchar_t* dst, unsigned chars) {
    ASSERT(dst);
    ASSERT(chars);
    if (!dst || !chars)
        return;
    DWORD length = OsGetTempPath(chars, dst);
    if (!length || length >= chars)
        StrCopy(dst, L"C:\\temp\\", chars);
}

// ---- path parts -------------------------------------------------------------
bool PathIsRelative(const wchar_t* src) {
    ASSERT(src);
    if (!src)
        return false;
    if (!src[0])
        return true;
    if (IsSlash(src[0]))
        return false;
    return src[1] != L':';
}

const wchar_t* PathFindFilename(const wchar_t* path) {
    ASSERT(path);
    if (!path)
        return nullptr;
    const wchar_t* name = path + DriveLength(path);
    for (const wchar_t* c = name; *c; ++c)
        if (IsSlash(*c) || *c == L':')
            name = c + 1;
    return name;
}

const wchar_t* PathFindExtension(const wchar_t* path) {
    const wchar_t* name = PathFindFilename(path);
    if (!name)
        return nullptr;
    const wchar_t* ext = nullptr;
    const wchar_t* c = name;
    for (; *c; ++c)
        if (*c == L'.')
            ext = c;
    return ext ? ext : c;
}

void PathSplit(const wchar_t* path, wchar_t* drive, wchar_t* dir, wchar_t* fname, wchar_t* ext) {
    ASSERT(path);
    ASSERT(path != drive);
    ASSERT(path != dir);
    ASSERT(path != fname);
    ASSERT(path != ext);
    if (!path || path == drive || path == dir || path == fname || path == ext)
        return;

    unsigned driveLength = DriveLength(path);
    CopyPart(drive, path, driveLength, PATH_CHARS);

    const wchar_t* dirStart = path + driveLength;
    const wchar_t* nameStart = dirStart;
    for (const wchar_t* c = dirStart; *c; ++c)
        if (IsSlash(*c))
            nameStart = c + 1;
    CopyPart(dir, dirStart, (unsigned)(nameStart - dirStart), PATH_CHARS);

    const wchar_t* end = nameStart;
    const wchar_t* dot = nullptr;
    for (; *end; ++end)
        if (*end == L'.')
            dot = end;
    if (!dot)
        dot = end;
    CopyPart(fname, nameStart, (unsigned)(dot - nameStart), PATH_PART_CHARS);
    CopyPart(ext, dot, (unsigned)(end - dot), PATH_PART_CHARS);
}

namespace {

// Appends into a bounded buffer, turning '/' into '\'; always terminated.
struct PathWriter {
    wchar_t* out;
    unsigned chars;
    unsigned length = 0;
    PathWriter(wchar_t* o, unsigned c) : out(o), chars(c) {
        if (chars)
            out[0] = 0;
    }
    void Put(wchar_t c) {
        if (length + 1 < chars) {
            out[length++] = c == L'/' ? L'\\' : c;
            out[length] = 0;
        }
    }
    void Put(const wchar_t* text) {
        for (; *text; ++text)
            Put(*text);
    }
    wchar_t Last() const { return length ? out[length - 1] : 0; }
};

}  // namespace

void PathJoinParts(wchar_t* path, unsigned pathChars, const wchar_t* drive, const wchar_t* dir,
                   const wchar_t* fname, const wchar_t* ext) {
    ASSERT(path);
    ASSERT(pathChars);
    ASSERT(path != drive);
    ASSERT(path != dir);
    ASSERT(path != fname);
    ASSERT(path != ext);
    if (!path || !pathChars)
        return;
    if (path == drive || path == dir || path == fname || path == ext) {
        path[0] = 0;
        return;
    }

    PathWriter writer(path, pathChars);
    if (drive && drive[0]) {
        writer.Put(drive);
        ASSERT_MSG(!IsSlash(writer.Last()), "!IsSlash(path[-1])");
    }
    if (dir && dir[0]) {
        writer.Put(dir);
        if (!IsSlash(writer.Last()))
            writer.Put(L'\\');
    }
    if (fname && fname[0]) {
        // No doubled separator where a directory ends in one.
        if (IsSlash(fname[0]) && IsSlash(writer.Last()))
            ++fname;
        writer.Put(fname);
    }
    if (ext && ext[0]) {
        if (ext[0] != L'.')
            writer.Put(L'.');
        writer.Put(ext);
    }
}

// ---- relative paths ---------------------------------------------------------
bool PathMakeRelative(wchar_t* dst, unsigned fromFlags, const wchar_t* from, unsigned toFlags,
                      const wchar_t* to, unsigned dstChars) {
    (void)toFlags;  // `to` is taken as given, its file name included
    ASSERT(dst);
    ASSERT(from);
    ASSERT(to);
    ASSERT(dstChars);
    if (!dst || !dstChars)
        return false;
    dst[0] = 0;
    if (!from || !to)
        return false;

    // Without the directory flag the file name of `from` does not count.
    unsigned fromLength = (fromFlags & PATH_REL_DIRECTORY) ? StrLen(from) : (unsigned)(PathFindFilename(from) - from);

    // Common prefix: whole components of equal length, equal ignoring case.
    unsigned pos = 0;
    unsigned prefix = 0;
    bool found = false;
    for (;;) {
        unsigned fromEnd = pos, toEnd = pos;
        while (fromEnd < fromLength && !IsSlash(from[fromEnd]))
            ++fromEnd;
        while (to[toEnd] && !IsSlash(to[toEnd]))
            ++toEnd;
        if (fromEnd != toEnd || StrCmpI(from + pos, to + pos, fromEnd - pos) != 0)
            break;
        // A trailing separator of `from` leaves an empty last component.
        if (fromEnd == pos && fromEnd >= fromLength && to[toEnd])
            break;
        found = true;
        prefix = fromEnd;
        if (fromEnd >= fromLength || !to[toEnd])
            break;
        pos = fromEnd + 1;
    }
    if (!found)
        return false;

    // A drive-only prefix counts with its separator: both must have one.
    if (prefix == 2 && from[1] == L':' && !(prefix < fromLength && IsSlash(from[prefix]) && IsSlash(to[prefix])))
        return false;

    // One ".." per remaining component of `from`.
    unsigned up = 0;
    for (unsigned i = prefix; i < fromLength;) {
        while (i < fromLength && IsSlash(from[i]))
            ++i;
        if (i >= fromLength)
            break;
        ++up;
        while (i < fromLength && !IsSlash(from[i]))
            ++i;
    }

    PathWriter writer(dst, dstChars);
    if (!up)
        writer.Put(L'.');
    for (unsigned i = 0; i < up; ++i) {
        writer.Put(L"..");
        if (i + 1 < up)
            writer.Put(L'\\');
    }
    if (to[prefix]) {
        ASSERT(IsSlash(to[prefix]));
        writer.Put(to + prefix);
    }
    // A cut path would name another file.
    unsigned needed = (up ? up * 3 - 1 : 1) + (to[prefix] ? StrLen(to + prefix) : 0);
    if (needed >= dstChars) {
        dst[0] = 0;
        return false;
    }
    return true;
}

// ---- directories and files --------------------------------------------------
// Cuts trailing separators, keeping a root's own ("C:\", "\").
static void TrimTrailingSlashes(wchar_t* path) {
    unsigned keep = DriveLength(path) + 1;
    unsigned length = StrLen(path);
    while (length > keep && IsSlash(path[length - 1]))
        path[--length] = 0;
}

unsigned PathCreateDirectory(const wchar_t* path, unsigned flags) {
    ASSERT(path);
    wchar_t full[MAX_PATH];
    if (!path || !PathFromString(full, path, MAX_PATH)) {
        DWORD error = GetLastError();
        if (!(flags & PATH_CREATE_SYSTEM_ERROR))
            return PATH_CREATE_ERROR;
        return error ? error : ERROR_BAD_PATHNAME;
    }
    if (flags & PATH_CREATE_STRIP_FILE)
        *PathFindFilename(full) = 0;
    TrimTrailingSlashes(full);

    unsigned length = StrLen(full);
    if (flags & PATH_CREATE_PARENTS) {
        // Skip the leading separators and the first component (the drive or
        // the server), then create every level.
        unsigned i = 0;
        while (IsSlash(full[i]))
            ++i;
        while (full[i] && !IsSlash(full[i]))
            ++i;
        for (++i; i < length; ++i) {
            if (!IsSlash(full[i]) || IsSlash(full[i - 1]))
                continue;
            full[i] = 0;
            OsCreateDirectory(full, nullptr);
            full[i] = L'\\';
        }
    }

    if (OsCreateDirectory(full, nullptr))
        return PATH_CREATE_OK;
    DWORD error = GetLastError();
    bool exists = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
    DWORD attributes = exists ? OsGetFileAttributes(full) : INVALID_FILE_ATTRIBUTES;
    bool isDir = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (flags & PATH_CREATE_SYSTEM_ERROR)
        return (isDir && !(flags & PATH_CREATE_FAIL_EXISTING)) ? (unsigned)PATH_CREATE_OK : (unsigned)error;
    if (error == ERROR_ACCESS_DENIED)
        return PATH_CREATE_ACCESS_DENIED;
    if (!exists)
        return PATH_CREATE_ERROR;
    if (!isDir)
        return PATH_CREATE_NOT_DIRECTORY;
    return (flags & PATH_CREATE_FAIL_EXISTING) ? PATH_CREATE_EXISTS : PATH_CREATE_OK;
}

void PathRemoveDirectoryTree(const wchar_t* path, unsigned flags) {
    ASSERT(path);
    wchar_t full[MAX_PATH];
    if (!path || !PathFromString(full, path, MAX_PATH))
        return;
    if (flags & PATH_REMOVE_STRIP_FILE)
        *PathFindFilename(full) = 0;
    TrimTrailingSlashes(full);

    unsigned length = StrLen(full);
    for (;;) {
        DWORD attributes = OsGetFileAttributes(full);
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
            (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return;
        if (!OsRemoveDirectory(full) || !(flags & PATH_REMOVE_PARENTS))
            return;
        // On with the parent: cut the last component and its separators.
        unsigned cut = length;
        while (cut && IsSlash(full[cut - 1]))
            --cut;
        while (cut && !IsSlash(full[cut - 1]))
            --cut;
        while (cut && IsSlash(full[cut - 1]))
            --cut;
        if (cut >= length || !cut)
            return;
        full[cut] = 0;
        length = cut;
    }
}

bool PathFileExists(const wchar_t* path) {
    ASSERT(path);
    if (!path)
        return false;
    DWORD attributes = OsGetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool PathDeleteFile(const wchar_t* path) {
    ASSERT(path);
    return path && OsDeleteFile(path);
}

// ---- file search ------------------------------------------------------------
static bool IsDotName(const wchar_t* name) {
    return name[0] == L'.' && (!name[1] || (name[1] == L'.' && !name[2]));
}

static bool PassesAttributeFlags(DWORD attributes, unsigned flags) {
    if ((attributes & FILE_ATTRIBUTE_HIDDEN) && !(flags & PATH_FIND_HIDDEN))
        return false;
    if ((attributes & FILE_ATTRIBUTE_SYSTEM) && !(flags & PATH_FIND_SYSTEM))
        return false;
    return true;
}

// Joins drive + dir + name; false when it does not fit (a cut path would
// name another file).
static bool JoinFits(wchar_t* out, const wchar_t* drive, const wchar_t* dir, const wchar_t* name) {
    if (StrLen(drive) + StrLen(dir) + StrLen(name) + 2 >= MAX_PATH)
        return false;
    PathJoinParts(out, MAX_PATH, drive, dir, name, nullptr);
    return true;
}

static void FindFilesIn(TArray<PathFindEntry>* array, const wchar_t* drive, const wchar_t* dir,
                        const wchar_t* name, unsigned flags) {
    wchar_t pattern[MAX_PATH];
    if (!JoinFits(pattern, drive, dir, name))
        return;

    WIN32_FIND_DATAW data;
    HANDLE find = OsFindFirstFile(pattern, &data);
    if (find == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
            LogMsgW(LOG_SEVERITY_WARNING, L"PathFindFiles(%s) failed %#x", pattern, (unsigned)error);
            SetLastError(error);
        }
    } else {
        do {
            if (IsDotName(data.cFileName) || !PassesAttributeFlags(data.dwFileAttributes, flags))
                continue;
            bool isDir = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            if (!(flags & (isDir ? PATH_FIND_DIRS : PATH_FIND_FILES)))
                continue;
            wchar_t full[MAX_PATH];
            if (!JoinFits(full, drive, dir, data.cFileName))
                continue;
            if (array->Count() == array->Alloc() && !array->Reserve(array->Count() + 64))
                break;
            PathFindEntry* entry = array->Grow(1);
            if (!entry)
                break;
            entry->flags = (isDir ? PATH_FIND_DIRS : PATH_FIND_FILES) |
                           ((data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) ? (unsigned)PATH_FIND_HIDDEN : 0u) |
                           ((data.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM) ? (unsigned)PATH_FIND_SYSTEM : 0u);
            entry->reserved = 0;
            entry->size = ((uint64_t)data.nFileSizeHigh << 32) | data.nFileSizeLow;
            entry->lastWrite = ((uint64_t)data.ftLastWriteTime.dwHighDateTime << 32) |
                               data.ftLastWriteTime.dwLowDateTime;
            memcpy(entry->path, full, sizeof(full));
        } while (OsFindNextFile(find, &data));
        FindClose(find);
    }

    if (!(flags & PATH_FIND_RECURSE))
        return;
    // Depth first through the subdirectories that pass the hidden and system
    // flags.
    wchar_t all[MAX_PATH];
    if (!JoinFits(all, drive, dir, L"*"))
        return;
    find = OsFindFirstFile(all, &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || IsDotName(data.cFileName) ||
            !PassesAttributeFlags(data.dwFileAttributes, flags))
            continue;
        wchar_t subdir[MAX_PATH];
        if (StrLen(dir) + StrLen(data.cFileName) + 2 >= MAX_PATH)
            continue;
        PathJoinParts(subdir, MAX_PATH, nullptr, dir, data.cFileName, nullptr);
        StrAppend(subdir, L"\\", MAX_PATH);
        FindFilesIn(array, drive, subdir, name, flags);
    } while (OsFindNextFile(find, &data));
    FindClose(find);
}

void PathFindFiles(TArray<PathFindEntry>* array, const wchar_t* pattern, unsigned flags) {
    ASSERT(array);
    ASSERT(pattern);
    if (!array || !pattern)
        return;
    if (StrStr(pattern, L"**"))
        flags |= PATH_FIND_RECURSE;
    wchar_t drive[MAX_PATH], dir[MAX_PATH], name[PATH_PART_CHARS], ext[PATH_PART_CHARS];
    PathSplit(pattern, drive, dir, name, ext);
    wchar_t fileName[MAX_PATH];
    StrCopy(fileName, name, MAX_PATH);
    StrAppend(fileName, ext, MAX_PATH);
    FindFilesIn(array, drive, dir, fileName, flags);
}

// ---- program folder, application folder, command line -----------------------
void OsSetCurrentDirToProgram() {
    wchar_t dir[MAX_PATH];
    PathGetProgramDir(dir, MAX_PATH);
    if (dir[0])
        OsSetCurrentDir(dir);
}

static wchar_t s_appFolder[MAX_PATH];
static CRITICAL_SECTION* AppFolderLock() {
    static CRITICAL_SECTION s_lock;
    static LONG s_init;
    if (InterlockedCompareExchange(&s_init, 1, 0) == 0) {
        InitializeCriticalSection(&s_lock);
        InterlockedExchange(&s_init, 2);
    }
    while (s_init != 2)
        Sleep(0);
    return &s_lock;
}

void OsSetAppFolder(const wchar_t* path) {
    EnterCriticalSection(AppFolderLock());
    if (!s_appFolder[0] && path && path[0]) {
        StrCopy(s_appFolder, path, MAX_PATH);
        PathCreateDirectory(s_appFolder, PATH_CREATE_PARENTS);
    }
    LeaveCriticalSection(AppFolderLock());
}

void OsGetAppFolder(unsigned chars, wchar_t* dst) {
    EnterCriticalSection(AppFolderLock());
    if (!s_appFolder[0]) {
        // The program's folder, without its trailing separator.
        PathGetProgramDir(s_appFolder, MAX_PATH);
        TrimTrailingSlashes(s_appFolder);
        if (s_appFolder[0])
            PathCreateDirectory(s_appFolder, PATH_CREATE_PARENTS);
    }
    if (dst && chars)
        StrCopy(dst, s_appFolder, chars);
    LeaveCriticalSection(AppFolderLock());
}

static const wchar_t* s_commandLine = GetCommandLineW();

const wchar_t* OsGetCommandLine() {
    return s_commandLine ? s_commandLine : GetCommandLineW();
}

// ---- critical sections -------------------------------------------------------
void CritSectInit(_RTL_CRITICAL_SECTION* section) {
    InitializeCriticalSection(section);
}
void CritSectDestroy(_RTL_CRITICAL_SECTION* section) {
    DeleteCriticalSection(section);
}
void CritSectEnter(_RTL_CRITICAL_SECTION* section) {
    EnterCriticalSection(section);
}
void CritSectLeave(_RTL_CRITICAL_SECTION* section) {
    LeaveCriticalSection(section);
}

// ---- single-instance check ---------------------------------------------------
namespace {

enum : unsigned {
    INSTANCE_WAIT_MS = 60000,
    INSTANCE_STEP_MS = 250,
};

// The mutex stays owned by the running instance until the process ends.
HANDLE s_instanceMutex;

// Security attributes that give the current user (only) full access to the
// mutex, so that a second instance of the same user finds it.  Null when the
// user cannot be read: the system's default then applies.
struct UserOnlySecurity {
    SECURITY_ATTRIBUTES attributes = {sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
    SECURITY_DESCRIPTOR descriptor;
    void* user = nullptr;
    ACL* acl = nullptr;

    UserOnlySecurity() {
        HANDLE token;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
            return;
        DWORD bytes = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &bytes);
        if (bytes) {
            user = ALLOC(bytes, 0);
            if (!GetTokenInformation(token, TokenUser, user, bytes, &bytes)) {
                FREE(user);
                user = nullptr;
            }
        }
        CloseHandle(token);
        if (!user)
            return;
        PSID sid = ((TOKEN_USER*)user)->User.Sid;
        DWORD aclBytes = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(sid);
        acl = (ACL*)ALLOC(aclBytes, MEM_FLAG_ZERO);
        if (InitializeAcl(acl, aclBytes, ACL_REVISION) &&
            AddAccessAllowedAce(acl, ACL_REVISION, MUTEX_ALL_ACCESS, sid) &&
            InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
            SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE))
            attributes.lpSecurityDescriptor = &descriptor;
    }
    ~UserOnlySecurity() {
        FREE(acl);
        FREE(user);
    }
};

struct WindowSearch {
    const char* title;
    HWND found;
};

BOOL CALLBACK FindInstanceWindow(HWND window, LPARAM param) {
    WindowSearch* search = (WindowSearch*)param;
    char className[256], title[256];
    if (!GetClassNameA(window, className, sizeof(className)) || strncmp(className, "Orvellis", 8) != 0)
        return TRUE;
    GetWindowTextA(window, title, sizeof(title));
    if (strcmp(title, search->title) != 0)
        return TRUE;
    search->found = window;
    return FALSE;
}

}  // namespace

bool OsSingleInstanceCheck(const char* name, bool* timedOut) {
    ASSERT(name);
    ASSERT(timedOut);
    bool dummy;
    if (!timedOut)
        timedOut = &dummy;
    *timedOut = false;
    if (!name)
        name = "";

    char mutexName[256];
    StrPrintfA(mutexName, sizeof(mutexName), "OV-Mutex-Window-%s", name);

    HANDLE mutex;
    {
        UserOnlySecurity security;
        mutex = CreateMutexA(&security.attributes, TRUE, mutexName);
    }
    if (mutex) {
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            s_instanceMutex = mutex;     // the only instance
            return false;
        }
    } else {
        LogMsg(LOG_SEVERITY_WARNING, "CreateMutexA() failed with GetLastError() %x", (unsigned)GetLastError());
        mutex = OpenMutexA(SYNCHRONIZE, FALSE, mutexName);
        if (!mutex)
            LogMsg(LOG_SEVERITY_WARNING, "OpenMutexA() failed with GetLastError() %x", (unsigned)GetLastError());
    }

    if (mutex) {
        DWORD start = GetTickCount();
        for (;;) {
            WindowSearch search = {name, nullptr};
            EnumWindows(FindInstanceWindow, (LPARAM)&search);
            if (search.found) {
                HWND popup = GetLastActivePopup(search.found);
                if (!popup)
                    popup = search.found;
                SetForegroundWindow(popup);
                if (IsWindowVisible(popup))
                    ShowWindow(popup, SW_SHOW);
                CloseHandle(mutex);
                return true;
            }
            DWORD wait = WaitForSingleObject(mutex, INSTANCE_STEP_MS);
            if (wait == WAIT_ABANDONED || wait == WAIT_OBJECT_0) {
                // The other instance died (or let the mutex go): this one
                // now owns it and goes on.
                s_instanceMutex = mutex;
                return false;
            }
            if (wait != WAIT_TIMEOUT)
                Sleep(INSTANCE_STEP_MS);
            if (GetTickCount() - start >= INSTANCE_WAIT_MS)
                break;
        }
        CloseHandle(mutex);
    }
    *timedOut = true;
    return true;
}
