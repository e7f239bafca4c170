// Path helpers composed from the platform's path splitter and joiner
// (base/os/win32/ospath.h).  Every result is written into `dstChars`
// characters and terminated.
#pragma once

// Directory joined with the file name; dst may be either source.
void PathAppend(wchar_t* dst, const wchar_t* dir, const wchar_t* file, unsigned dstChars);
// Drive and directory of the program file.
void PathGetProgramDir(wchar_t* dst, unsigned dstChars);
// File name and extension.
void PathGetFileName(wchar_t* dst, const wchar_t* src, unsigned dstChars);
// Drive, directory and file name.
void PathRemoveExtension(wchar_t* dst, const wchar_t* src, unsigned dstChars);
// Drive and directory.
void PathRemoveFilename(wchar_t* dst, const wchar_t* src, unsigned dstChars);
// Drive, directory, file name and the given extension.
void PathReplaceExtension(wchar_t* dst, const wchar_t* src, const wchar_t* ext, unsigned dstChars);
// The path with its own extension when it has one, else with the given one.
void PathDefaultExtension(wchar_t* dst, const wchar_t* src, const wchar_t* ext, unsigned dstChars);
