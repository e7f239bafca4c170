// Registry access: the narrow system functions (names and string data
// converted with the system code page) on the Windows 9x family, the wide
// ones otherwise.  Every function accepts a null key: reading then gives
// nothing and writing does nothing.
#pragma once
#include <windows.h>

// Set at load when the system's version word marks the Windows 9x family.
// Process-wide; tests may switch it to exercise the narrow calls.
extern unsigned g_osRegWin9x;

// Open or create (non-volatile) root\subKey; null on failure.
HKEY OsRegKeyOpen(HKEY root, const wchar_t* subKey, REGSAM access);
HKEY OsRegKeyCreate(HKEY root, const wchar_t* subKey, REGSAM access);
void OsRegKeyClose(HKEY key);
// Deletes root\subKey (a key without sub-keys); false on failure.
bool OsRegKeyDelete(HKEY root, const wchar_t* subKey);
bool OsRegValueDelete(HKEY key, const wchar_t* value);

// A REG_SZ value into dst, always terminated (cut to chars - 1 characters);
// empty when missing or of another type.
void OsRegValueReadString(HKEY key, const wchar_t* value, unsigned chars, wchar_t* string);
// A REG_DWORD value; 0 and false when missing or of another type.
bool OsRegValueReadDword(HKEY key, const wchar_t* value, DWORD* result);
bool OsRegValueWriteString(HKEY key, const wchar_t* value, const wchar_t* string);
bool OsRegValueWriteDword(HKEY key, const wchar_t* value, DWORD data);

// The string value valueName of "Software\<programName>" under the local
// machine, else (when that key does not open) under the current user; empty
// when neither opens.
void OsRegGetProgramString(const wchar_t* programName, const wchar_t* valueName, wchar_t* dest,
                           unsigned chars);
