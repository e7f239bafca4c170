// Self-patching: writing, checking and starting patch images, and the copy
// of an image over the program file.
#include "base/os/win32/ospatch.h"

#include <windows.h>
#include <stdint.h>
#include <wctype.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/ospath.h"
#include "base/os/win32/ostrust.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"

namespace {

const char PATCH_MUTEX[] = "OV-Mutex-OsPatch";
const unsigned WRITE_PIECE = 0x10000;
const unsigned MOVE_ASIDE_NAMES = 100;
const unsigned IMAGE_NAMES = 1000;
const wchar_t IMAGE_ARGUMENT[] = L" -image";

HANDLE s_mutex;
wchar_t s_imageHash[OS_TRUST_SHA256_CHARS + 1];

bool PatchIsWin9x() {
    return (GetVersion() & 0x80000000u) != 0;
}

// path with its extension replaced by ext (which includes the dot).
void ReplaceExtension(wchar_t* path, unsigned chars, const wchar_t* ext) {
    wchar_t* dot = PathFindExtension(path);
    unsigned used = (unsigned)(dot - path);
    if (used < chars)
        StrCopy(dot, ext, chars - used);
}

void NumberedExtension(wchar_t* path, unsigned chars, unsigned n) {
    wchar_t ext[8];
    StrPrintf(ext, 8, L".%03u", n);
    ReplaceExtension(path, chars, ext);
}

HANDLE OpenOnce(const wchar_t* path, bool write) {
    if (!write)
        return CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    // A new image takes the program-file access list at creation; the
    // writer sets it again on an old one (WRITE_DAC, when granted).
    ACL* acl = nullptr;
    SECURITY_DESCRIPTOR descriptor;
    SECURITY_ATTRIBUTES attributes;
    OsTrustProgramFileAttributes(&attributes, &descriptor, &acl);
    HANDLE file = CreateFileW(path, GENERIC_WRITE | WRITE_DAC, 0, &attributes, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED)
        file = CreateFileW(path, GENERIC_WRITE, 0, &attributes, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD error = GetLastError();
    if (acl)
        MemFree(acl);
    SetLastError(error);
    return file;
}

// The arguments of this process's own command line: everything from the
// first blank after the program name.  A " -image" that started this process
// as a patch image is not passed on.
const wchar_t* OwnArguments(wchar_t* buffer, unsigned chars) {
    const wchar_t* line = OsGetCommandLine();
    if (!line)
        line = L"";
    const wchar_t* p = line;
    if (*p == L'"') {
        ++p;
        while (*p && *p != L'"')
            ++p;
        if (*p)
            ++p;
    }
    while (*p && *p != L' ' && *p != L'\t')
        ++p;
    StrCopy(buffer, p, chars);
    unsigned length = StrLen(buffer);
    const unsigned imageChars = (unsigned)(sizeof(IMAGE_ARGUMENT) / sizeof(wchar_t) - 1);
    while (length && (buffer[length - 1] == L' ' || buffer[length - 1] == L'\t'))
        buffer[--length] = 0;
    if (length >= imageChars && StrCmpI(buffer + length - imageChars, IMAGE_ARGUMENT) == 0)
        buffer[length - imageChars] = 0;
    return buffer;
}

// Starts path only when it passes the trust check, reading it through a
// handle that denies writes until the process has started.  A refused file
// is deleted when deleteRefused is set.
enum RunResult { RUN_STARTED, RUN_REFUSED, RUN_FAILED };

RunResult RunVerified(const wchar_t* path, bool withImage, bool deleteRefused) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        LogMsg(LOG_SEVERITY_WARNING, "OsPatch: cannot open image '%S' [%u]", path, (unsigned)GetLastError());
        return RUN_FAILED;
    }
    if (!OsTrustCheckFile(file, path, s_imageHash)) {
        CloseHandle(file);
        LogMsg(LOG_SEVERITY_WARNING, "OsPatch: image '%S' is not signed and does not have the expected hash",
               path);
        if (deleteRefused)
            PathDeleteFile(path);
        return RUN_REFUSED;
    }
    bool started = OsPatchLaunch(path, withImage);
    CloseHandle(file);
    return started ? RUN_STARTED : RUN_FAILED;
}

void RaisePathAssert(const char* format, const wchar_t* path) {
    char text[PATH_CHARS + 64];
    StrPrintfA(text, sizeof(text), format, path);
    AssertFail(text, __FILE__, __LINE__);
}

}  // namespace

void OsPatchSetImageHash(const wchar_t* sha256Hex) {
    StrCopy(s_imageHash, sha256Hex ? sha256Hex : L"", OS_TRUST_SHA256_CHARS + 1);
}

void OsPatchApplyImageHashSetting() {
    wchar_t hex[OS_TRUST_SHA256_CHARS + 2];
    DWORD length = GetEnvironmentVariableW(OS_PATCH_HASH_SETTING, hex, OS_TRUST_SHA256_CHARS + 2);
    if (!length)
        return;
    bool valid = length == OS_TRUST_SHA256_CHARS;
    for (unsigned i = 0; valid && i < OS_TRUST_SHA256_CHARS; ++i)
        valid = iswxdigit(hex[i]) != 0;
    if (!valid) {
        LogMsg(LOG_SEVERITY_WARNING, "OsPatch: %S is not a SHA-256 of 64 hex digits", OS_PATCH_HASH_SETTING);
        return;
    }
    OsPatchSetImageHash(hex);
}

void OsPatchLock() {
    while (!s_mutex) {
        s_mutex = CreateMutexA(nullptr, TRUE, PATCH_MUTEX);
        if (!s_mutex) {
            AssertFail("s_mutex", __FILE__, __LINE__);
            return;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return;
        if (WaitForSingleObject(s_mutex, INFINITE) != WAIT_ABANDONED)
            return;
        // Its holder died: this thread now owns the old mutex.  Give it up
        // before closing the handle, so that nobody is left waiting on an
        // owner that never releases it, and create a fresh one.
        ReleaseMutex(s_mutex);
        CloseHandle(s_mutex);
        s_mutex = nullptr;
        Sleep(100);
    }
}

void* OsPatchOpenFile(const wchar_t* path, bool write, unsigned waitMs) {
    HANDLE file = OpenOnce(path, write);
    if (file != INVALID_HANDLE_VALUE)
        return file;

    // Move the existing file out of the way once.
    for (unsigned n = 0; n < MOVE_ASIDE_NAMES; ++n) {
        wchar_t aside[PATH_CHARS];
        StrCopy(aside, path, PATH_CHARS);
        NumberedExtension(aside, PATH_CHARS, n);
        DeleteFileW(aside);
        if (MoveFileW(path, aside))
            break;
    }
    DWORD start = GetTickCount();
    for (;;) {
        file = OpenOnce(path, write);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION)
            return file;
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= waitMs)
            return INVALID_HANDLE_VALUE;
        DWORD remaining = waitMs - elapsed;
        Sleep(remaining < 50 ? remaining : 50);
    }
}

bool OsPatchWriteFile(const wchar_t* path, const void* data, unsigned size, unsigned waitMs) {
    DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesW(path, attributes & ~FILE_ATTRIBUTE_READONLY);
    HANDLE file = (HANDLE)OsPatchOpenFile(path, true, waitMs);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const uint8_t* source = static_cast<const uint8_t*>(data);
    for (unsigned done = 0; done < size;) {
        DWORD want = size - done < WRITE_PIECE ? size - done : WRITE_PIECE;
        DWORD wrote = 0;
        if (!WriteFile(file, source + done, want, &wrote, nullptr) || wrote != want) {
            LogMsg(LOG_SEVERITY_WARNING, "OsPatch: write failed [%u]", (unsigned)GetLastError());
            CloseHandle(file);
            return false;
        }
        done += want;
    }
    bool ok = SetEndOfFile(file) != FALSE;
    if (!OsTrustSetProgramFileAccess(file) && !PatchIsWin9x())
        LogMsg(LOG_SEVERITY_NOTE, "OsPatch: could not restrict access to '%S'", path);
    if (!CloseHandle(file)) {
        LogMsg(LOG_SEVERITY_WARNING, "OsPatch: close failed [%u]", (unsigned)GetLastError());
        ok = false;
    }
    return ok;
}

bool OsPatchLaunch(const wchar_t* application, bool withImage) {
    wchar_t arguments[OS_PATCH_COMMAND_CHARS + 1];
    OwnArguments(arguments, OS_PATCH_COMMAND_CHARS + 1);
    const wchar_t* image = withImage ? IMAGE_ARGUMENT : L"";
    // Quotes, path, arguments and flag; refused rather than cut when too long.
    unsigned needed = 2 + StrLen(application) + StrLen(arguments) + StrLen(image);
    if (needed > OS_PATCH_COMMAND_CHARS) {
        LogMsg(LOG_SEVERITY_WARNING, "OsPatch: command line for '%S' is too long (%u characters)", application,
               needed);
        return false;
    }
    wchar_t command[OS_PATCH_COMMAND_CHARS + 1];
    StrPrintf(command, OS_PATCH_COMMAND_CHARS + 1, L"\"%s\"%s%s", application, arguments, image);

    PROCESS_INFORMATION pi = {};
    BOOL created;
    if (PatchIsWin9x()) {
        char appA[PATH_CHARS * 2], commandA[OS_PATCH_COMMAND_CHARS * 2 + 1];
        WideCharToMultiByte(CP_ACP, 0, application, -1, appA, sizeof(appA), nullptr, nullptr);
        WideCharToMultiByte(CP_ACP, 0, command, -1, commandA, sizeof(commandA), nullptr, nullptr);
        STARTUPINFOA si = {};
        si.cb = sizeof(si);
        created = CreateProcessA(appA, commandA, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    } else {
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        created = CreateProcessW(application, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    }
    if (created) {
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        return true;
    }
    DWORD error = GetLastError();
    LogMsg(LOG_SEVERITY_WARNING, "CreateProcess(%S) failed [%u]", command, (unsigned)error);
    char commandA[OS_PATCH_COMMAND_CHARS * 2 + 1];
    WideCharToMultiByte(CP_ACP, 0, command, -1, commandA, sizeof(commandA), nullptr, nullptr);
    UINT result = WinExec(commandA, SW_SHOW);
    if (result < 32) {
        LogMsg(LOG_SEVERITY_WARNING, "WinExec(%S) failed [%u, %u]", command, result, (unsigned)GetLastError());
        return false;
    }
    return true;
}

bool OsPatchWriteAndRun(const void* image, unsigned size, const wchar_t* target, bool withImage) {
    OsPatchLock();
    wchar_t path[PATH_CHARS];
    if (target && target[0] && PathFileExists(target))
        StrCopy(path, target, PATH_CHARS);
    else
        PathGetProgramFile(path, PATH_CHARS);

    if (!size) {
        if (!OsPatchLaunch(path, withImage)) {
            RaisePathAssert("Unable to execute patch file '%S'", path);
            return false;
        }
        return true;
    }

    ReplaceExtension(path, PATH_CHARS, L".tmp");
    for (unsigned n = 0; !OsPatchWriteFile(path, image, size, 0); ++n) {
        if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES || n >= IMAGE_NAMES) {
            RaisePathAssert("Unable to write patch file '%S'", path);
            return false;
        }
        NumberedExtension(path, PATH_CHARS, n);
    }
    switch (RunVerified(path, withImage, true)) {
        case RUN_STARTED:
            return true;
        case RUN_REFUSED:
            return false;
        default:
            RaisePathAssert("Unable to execute patch file '%S'", path);
            return false;
    }
}

int OsPatchApply() {
    OsPatchLock();
    wchar_t self[PATH_CHARS];
    PathGetProgramFile(self, PATH_CHARS);
    if (StrCmpI(PathFindExtension(self), L".exe") != 0) {
        // A patch image: copy this file over the program and start it.
        HANDLE file = OpenOnce(self, false);
        if (file != INVALID_HANDLE_VALUE) {
            bool trusted = OsTrustCheckFile(file, self, s_imageHash);
            if (!trusted)
                LogMsg(LOG_SEVERITY_WARNING,
                       "OsPatch: image '%S' is not signed and does not have the expected hash", self);
            DWORD size = GetFileSize(file, nullptr);
            uint8_t* data = nullptr;
            DWORD read = 0;
            if (trusted && size != INVALID_FILE_SIZE && SetFilePointer(file, 0, nullptr, FILE_BEGIN) == 0) {
                data = (uint8_t*)ALLOC(size ? size : 1, 0);
                if (!ReadFile(file, data, size, &read, nullptr))
                    read = 0;
            }
            CloseHandle(file);
            if (data && read == size) {
                wchar_t exe[PATH_CHARS];
                StrCopy(exe, self, PATH_CHARS);
                ReplaceExtension(exe, PATH_CHARS, L".exe");
                bool written = OsPatchWriteFile(exe, data, size, 2000);
                if (!written)
                    LogMsg(LOG_SEVERITY_WARNING, "OsPatch: cannot write '%S' [%u]", exe, (unsigned)GetLastError());
                bool started = written && RunVerified(exe, false, false) == RUN_STARTED;
                MemFree(data);
                if (started)
                    return 0;
            } else {
                if (trusted)
                    LogMsg(LOG_SEVERITY_WARNING, "OsPatch: cannot read image '%S' [%u]", self,
                           (unsigned)GetLastError());
                if (data)
                    MemFree(data);
            }
        } else {
            LogMsg(LOG_SEVERITY_WARNING, "OsPatch: cannot open image '%S' [%u]", self, (unsigned)GetLastError());
        }
    } else {
        // The program: empty the ".tmp" name and delete the numbered images.
        wchar_t name[PATH_CHARS];
        StrCopy(name, self, PATH_CHARS);
        ReplaceExtension(name, PATH_CHARS, L".tmp");
        HANDLE tmp = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (tmp != INVALID_HANDLE_VALUE)
            CloseHandle(tmp);
        for (unsigned n = 0; n < MOVE_ASIDE_NAMES; ++n) {
            NumberedExtension(name, PATH_CHARS, n);
            if (!DeleteFileW(name))
                break;
        }
    }
    if (s_mutex) {
        BOOL result = ReleaseMutex(s_mutex);
        ASSERT(result);
        CloseHandle(s_mutex);
        s_mutex = nullptr;
    }
    return 1;
}
