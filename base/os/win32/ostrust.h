// Trust in program files: the access list that program images and libraries
// written by the program get, and the one check that decides whether such a
// file may be run or loaded.
//
// A file is trusted when it carries a valid Authenticode signature, or when
// its SHA-256 equals the hex digest configured for it by the caller.  The
// check reads the file through the caller's handle, so a caller that opened
// it without write sharing runs or loads exactly what was checked.
#pragma once
#include <windows.h>

enum : unsigned { OS_TRUST_SHA256_CHARS = 64 };     // hex digits of a digest setting

// Access list of a program file: the current user, the administrators and
// the system may change it; everyone else may read and run it.  Null when it
// cannot be built (Windows 9x, no token).  Free with MemFree.
ACL* OsTrustBuildProgramAcl();

// Security attributes that give a new file the program-file access list.
// Fills *attributes and *descriptor; *acl receives the list, which the
// caller frees with MemFree after the file is created.  False (and *acl
// null) when the list cannot be built: the file then gets the folder's
// default access.
bool OsTrustProgramFileAttributes(SECURITY_ATTRIBUTES* attributes, SECURITY_DESCRIPTOR* descriptor, ACL** acl);

// Replaces the access list of an open file (opened with WRITE_DAC) by the
// program-file list.  False when that failed.
bool OsTrustSetProgramFileAccess(HANDLE file);

// True when the open file carries a valid Authenticode signature or its
// SHA-256 equals sha256Hex (64 hex digits, either case; empty or null: only
// signed files pass).  The file position is moved.
bool OsTrustCheckFile(HANDLE file, const wchar_t* path, const wchar_t* sha256Hex);

// SHA-256 of the open file as 64 lower-case hex digits into hex (65 units).
// False when the file cannot be read.
bool OsTrustHashFile(HANDLE file, wchar_t* hex);
