// File-system and window-text wrappers: the narrow system functions (after
// converting UTF-16 with the system code page) on the Windows 9x family, the
// wide ones otherwise.
#pragma once
#include <windows.h>
#include <stdint.h>

// Set at load when the system's version word marks the Windows 9x family.
// Process-wide; tests may switch it to exercise the narrow calls.
extern unsigned g_osWin9x;

HANDLE OsCreateFile(const wchar_t* name, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                    DWORD creation, DWORD flags, HANDLE templateFile);
BOOL OsDeleteFile(const wchar_t* name);
BOOL OsCreateDirectory(const wchar_t* path, SECURITY_ATTRIBUTES* security);
BOOL OsRemoveDirectory(const wchar_t* path);
BOOL OsMoveFile(const wchar_t* from, const wchar_t* to);
DWORD OsGetFileAttributes(const wchar_t* name);
BOOL OsSetFileAttributes(const wchar_t* name, DWORD attributes);
// The search handle keeps the system's handle; narrow results are converted
// into the wide record.
HANDLE OsFindFirstFile(const wchar_t* pattern, WIN32_FIND_DATAW* data);
BOOL OsFindNextFile(HANDLE find, WIN32_FIND_DATAW* data);

// Current directory: as GetCurrentDirectory (characters needed when too small).
DWORD GetDir(DWORD chars, wchar_t* dst);
BOOL OsSetCurrentDir(const wchar_t* dir);
// As GetFullPathName; *filePart (when asked for) points into dst.
DWORD OsGetFullPathName(const wchar_t* path, DWORD chars, wchar_t* dst, wchar_t** filePart);
// File name of a module (null: the program), as GetModuleFileName.
DWORD GetModuleName(HMODULE module, wchar_t* dst, DWORD chars);
// The user's personal (documents) folder, created when missing; chars must be
// at least MAX_PATH.
BOOL GetPersonalDir(wchar_t* dst, unsigned chars);
DWORD OsGetTempPath(DWORD chars, wchar_t* dst);
int OsGetWindowText(HWND window, wchar_t* dst, int chars);
BOOL OsSetWindowText(HWND window, const wchar_t* text);
// Text of a system error number, line breaks turned into blanks; returns the
// characters written.
unsigned OsFormatSystemMessage(DWORD error, wchar_t* dst, unsigned chars);
// Free bytes of the disk that holds path (the smaller of the caller's quota
// and the total free bytes); 0 when unknown.
uint64_t OsGetDiskFree(const wchar_t* path);
