// File-system and window-text wrappers: narrow system calls on the
// Windows 9x family, wide ones otherwise.
#include "base/os/win32/osansi.h"

#include <shlobj.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/osstr.h"
#include "base/rtl/str.h"

unsigned g_osWin9x = (GetVersion() & 0x80000000u) ? 1 : 0;

namespace {

// A UTF-16 path in the narrow code page, in MAX_PATH bytes.  A path that does
// not fit fails (ERROR_FILENAME_EXCED_RANGE) instead of naming a shorter one.
struct AnsiPath {
    char text[MAX_PATH];
    bool ok;
    explicit AnsiPath(const wchar_t* path) : ok(false) {
        text[0] = 0;
        if (!path) {
            ok = true;
            return;
        }
        int needed = WideCharToMultiByte(CP_ACP, 0, path, -1, nullptr, 0, nullptr, nullptr);
        if (needed <= 0 || needed > MAX_PATH) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return;
        }
        StrWideToAnsi(text, path, MAX_PATH);
        ok = true;
    }
    const char* get() const { return text; }
};

void FindDataToWide(const WIN32_FIND_DATAA& in, WIN32_FIND_DATAW* out) {
    out->dwFileAttributes = in.dwFileAttributes;
    out->ftCreationTime = in.ftCreationTime;
    out->ftLastAccessTime = in.ftLastAccessTime;
    out->ftLastWriteTime = in.ftLastWriteTime;
    out->nFileSizeHigh = in.nFileSizeHigh;
    out->nFileSizeLow = in.nFileSizeLow;
    out->dwReserved0 = in.dwReserved0;
    out->dwReserved1 = in.dwReserved1;
    StrAnsiToWide(out->cFileName, in.cFileName, MAX_PATH);
    StrAnsiToWide(out->cAlternateFileName, in.cAlternateFileName, 14);
}

// Narrow result text of `length` bytes back into the caller's wide buffer.
// Returns as the wide call would: characters written, or the size needed
// (terminator included) when the buffer is too small.
DWORD NarrowResultToWide(const char* text, DWORD length, wchar_t* dst, DWORD chars) {
    if (!length)
        return 0;
    int needed = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (needed <= 0)
        return 0;
    if ((DWORD)needed > chars || !dst)
        return (DWORD)needed;
    return StrAnsiToWide(dst, text, chars);
}

}  // namespace

HANDLE OsCreateFile(const wchar_t* name, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                    DWORD creation, DWORD flags, HANDLE templateFile) {
    if (!g_osWin9x)
        return CreateFileW(name, access, share, security, creation, flags, templateFile);
    AnsiPath path(name);
    if (!path.ok)
        return INVALID_HANDLE_VALUE;
    return CreateFileA(path.get(), access, share, security, creation, flags, templateFile);
}

BOOL OsDeleteFile(const wchar_t* name) {
    if (!g_osWin9x)
        return DeleteFileW(name);
    AnsiPath path(name);
    return path.ok && DeleteFileA(path.get());
}

BOOL OsCreateDirectory(const wchar_t* dir, SECURITY_ATTRIBUTES* security) {
    if (!g_osWin9x)
        return CreateDirectoryW(dir, security);
    AnsiPath path(dir);
    return path.ok && CreateDirectoryA(path.get(), security);
}

BOOL OsRemoveDirectory(const wchar_t* dir) {
    if (!g_osWin9x)
        return RemoveDirectoryW(dir);
    AnsiPath path(dir);
    return path.ok && RemoveDirectoryA(path.get());
}

BOOL OsMoveFile(const wchar_t* from, const wchar_t* to) {
    if (!g_osWin9x)
        return MoveFileW(from, to);
    AnsiPath source(from);
    AnsiPath dest(to);
    return source.ok && dest.ok && MoveFileA(source.get(), dest.get());
}

DWORD OsGetFileAttributes(const wchar_t* name) {
    if (!g_osWin9x)
        return GetFileAttributesW(name);
    AnsiPath path(name);
    return path.ok ? GetFileAttributesA(path.get()) : INVALID_FILE_ATTRIBUTES;
}

BOOL OsSetFileAttributes(const wchar_t* name, DWORD attributes) {
    if (!g_osWin9x)
        return SetFileAttributesW(name, attributes);
    AnsiPath path(name);
    return path.ok && SetFileAttributesA(path.get(), attributes);
}

HANDLE OsFindFirstFile(const wchar_t* pattern, WIN32_FIND_DATAW* data) {
    if (!g_osWin9x)
        return FindFirstFileW(pattern, data);
    AnsiPath path(pattern);
    if (!path.ok)
        return INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(path.get(), &found);
    if (find != INVALID_HANDLE_VALUE)
        FindDataToWide(found, data);
    return find;
}

BOOL OsFindNextFile(HANDLE find, WIN32_FIND_DATAW* data) {
    if (!g_osWin9x)
        return FindNextFileW(find, data);
    WIN32_FIND_DATAA found;
    if (!FindNextFileA(find, &found))
        return FALSE;
    FindDataToWide(found, data);
    return TRUE;
}

DWORD GetDir(DWORD chars, wchar_t* dst) {
    if (!g_osWin9x)
        return GetCurrentDirectoryW(chars, dst);
    char dir[MAX_PATH];
    DWORD length = GetCurrentDirectoryA(MAX_PATH, dir);
    if (!length || length >= MAX_PATH)
        return length;
    return NarrowResultToWide(dir, length, dst, chars);
}

BOOL OsSetCurrentDir(const wchar_t* dir) {
    ASSERT(dir);
    if (!dir)
        return FALSE;
    if (!g_osWin9x)
        return SetCurrentDirectoryW(dir);
    AnsiPath path(dir);
    return path.ok && SetCurrentDirectoryA(path.get());
}

DWORD OsGetFullPathName(const wchar_t* name, DWORD chars, wchar_t* dst, wchar_t** filePart) {
    if (!g_osWin9x)
        return GetFullPathNameW(name, chars, dst, filePart);
    AnsiPath path(name);
    if (!path.ok)
        return 0;
    char full[MAX_PATH];
    DWORD length = GetFullPathNameA(path.get(), MAX_PATH, full, nullptr);
    if (!length)
        return 0;
    if (length >= MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    DWORD result = NarrowResultToWide(full, length, dst, chars);
    if (filePart && result && result < chars) {
        // The file part starts after the last separator, as the system sets it.
        wchar_t* part = nullptr;
        for (wchar_t* c = dst; *c; ++c)
            if (*c == L'\\' || *c == L'/')
                part = c + 1;
        *filePart = (part && *part) ? part : nullptr;
    }
    return result;
}

DWORD GetModuleName(HMODULE module, wchar_t* dst, DWORD chars) {
    if (!g_osWin9x)
        return GetModuleFileNameW(module, dst, chars);
    char name[MAX_PATH];
    DWORD length = GetModuleFileNameA(module, name, MAX_PATH);
    if (!length || length >= MAX_PATH)
        return 0;
    DWORD result = NarrowResultToWide(name, length, dst, chars);
    if (result >= chars) {
        // As the system does: cut and terminated.
        StrAnsiToWide(dst, name, chars);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return chars;
    }
    return result;
}

BOOL GetPersonalDir(wchar_t* dst, unsigned chars) {
    ASSERT_MSG(chars >= MAX_PATH, "chars>=MAX_PATH");
    if (!dst || chars < MAX_PATH)
        return FALSE;
    dst[0] = 0;
    HRESULT hr;
    if (!g_osWin9x) {
        hr = SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, dst);
    } else {
        char dir[MAX_PATH];
        hr = SHGetFolderPathA(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, dir);
        if (SUCCEEDED(hr))
            StrAnsiToWide(dst, dir, chars);
    }
    if (FAILED(hr)) {
        dst[0] = 0;
        SetLastError((DWORD)hr);
        return FALSE;
    }
    return TRUE;
}

DWORD OsGetTempPath(DWORD chars, wchar_t* dst) {
    if (!g_osWin9x)
        return GetTempPathW(chars, dst);
    char dir[MAX_PATH + 1];
    DWORD length = GetTempPathA(MAX_PATH + 1, dir);
    if (!length || length > MAX_PATH)
        return 0;
    return NarrowResultToWide(dir, length, dst, chars);
}

int OsGetWindowText(HWND window, wchar_t* dst, int chars) {
    if (!g_osWin9x)
        return GetWindowTextW(window, dst, chars);
    if (!dst || chars <= 0)
        return 0;
    char text[1024];
    int length = GetWindowTextA(window, text, sizeof(text));
    if (length <= 0) {
        dst[0] = 0;
        return 0;
    }
    return (int)StrAnsiToWide(dst, text, (unsigned)chars);
}

BOOL OsSetWindowText(HWND window, const wchar_t* text) {
    if (!g_osWin9x)
        return SetWindowTextW(window, text);
    char narrow[1024];
    StrWideToAnsi(narrow, text, sizeof(narrow));
    return SetWindowTextA(window, narrow);
}

unsigned OsFormatSystemMessage(DWORD error, wchar_t* dst, unsigned chars) {
    ASSERT(chars);
    if (!dst || !chars)
        return 0;
    char text[1024];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                                  0, text, sizeof(text), nullptr);
    if (!length) {
        dst[0] = 0;
        return 0;
    }
    unsigned written = StrAnsiToWide(dst, text, chars);
    for (unsigned i = 0; i < written; ++i)
        if (dst[i] == L'\r' || dst[i] == L'\n')
            dst[i] = L' ';
    return written;
}

uint64_t OsGetDiskFree(const wchar_t* path) {
    ASSERT(path);
    if (!path)
        return 0;
    // With a trailing separator; a path too long for that is unknown.
    unsigned length = StrLen(path);
    if (length + 1 >= MAX_PATH)
        return 0;
    wchar_t root[MAX_PATH];
    StrCopy(root, path, MAX_PATH);
    if (!length || (root[length - 1] != L'\\' && root[length - 1] != L'/')) {
        root[length] = L'\\';
        root[length + 1] = 0;
    }
    AnsiPath narrow(root);

    // The extended query where the system has it.
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    if (kernel) {
        typedef BOOL(WINAPI * FreeExW)(const wchar_t*, ULARGE_INTEGER*, ULARGE_INTEGER*, ULARGE_INTEGER*);
        typedef BOOL(WINAPI * FreeExA)(const char*, ULARGE_INTEGER*, ULARGE_INTEGER*, ULARGE_INTEGER*);
        ULARGE_INTEGER caller, total, free;
        BOOL ok = FALSE;
        if (!g_osWin9x) {
            if (FreeExW proc = (FreeExW)(void*)GetProcAddress(kernel, "GetDiskFreeSpaceExW"))
                ok = proc(root, &caller, &total, &free);
        } else if (narrow.ok) {
            if (FreeExA proc = (FreeExA)(void*)GetProcAddress(kernel, "GetDiskFreeSpaceExA"))
                ok = proc(narrow.get(), &caller, &total, &free);
        }
        if (ok)
            return caller.QuadPart < free.QuadPart ? caller.QuadPart : free.QuadPart;
    }

    DWORD sectorsPerCluster, bytesPerSector, freeClusters, clusters;
    BOOL ok;
    if (!g_osWin9x)
        ok = GetDiskFreeSpaceW(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters);
    else
        ok = narrow.ok && GetDiskFreeSpaceA(narrow.get(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters);
    if (!ok)
        return 0;
    return (uint64_t)sectorsPerCluster * bytesPerSector * freeClusters;
}
