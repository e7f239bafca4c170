#include "base/os/win32/ospath.h"

#include <windows.h>
#include <wchar.h>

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

static void CreateFolderPath(const wchar_t* path) {
    wchar_t part[MAX_PATH];
    for (size_t i = 0; path[i] && i < MAX_PATH - 1; ++i) {
        part[i] = path[i];
        if ((path[i + 1] == L'\\' || path[i + 1] == L'/' || path[i + 1] == 0) && i > 2) {
            part[i + 1] = 0;
            CreateDirectoryW(part, nullptr);
        }
    }
}

void OsSetAppFolder(const wchar_t* path) {
    EnterCriticalSection(AppFolderLock());
    if (!s_appFolder[0] && path && path[0]) {
        wcsncpy(s_appFolder, path, MAX_PATH - 1);
        s_appFolder[MAX_PATH - 1] = 0;
        CreateFolderPath(s_appFolder);
    }
    LeaveCriticalSection(AppFolderLock());
}

void OsGetAppFolder(unsigned chars, wchar_t* dst) {
    EnterCriticalSection(AppFolderLock());
    if (!s_appFolder[0]) {
        wchar_t self[MAX_PATH];
        DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
        if (n && n < MAX_PATH) {
            wchar_t* slash = wcsrchr(self, L'\\');
            if (slash)
                *slash = 0;
            wcsncpy(s_appFolder, self, MAX_PATH - 1);
        }
    }
    if (chars) {
        wcsncpy(dst, s_appFolder, chars - 1);
        dst[chars - 1] = 0;
    }
    LeaveCriticalSection(AppFolderLock());
}
