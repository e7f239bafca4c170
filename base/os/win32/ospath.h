// Paths of the platform layer and the application folder.
#pragma once

// The first call sets the application folder and creates it; later calls do
// nothing.
void OsSetAppFolder(const wchar_t* path);
// Copies the application folder (at most `chars` characters, terminated);
// when none was set it becomes the program's folder.
void OsGetAppFolder(unsigned chars, wchar_t* dst);
