// Native dialog-style windows of the platform layer, and the application
// title and flag word that they and the crash report use.
#pragma once

// Stores the application title (at most 255 characters are kept; initially
// "The application") and the application flag word.
void OsSetAppTitle(const char* title, unsigned flags);
// The application flag word (0 until OsSetAppTitle sets it).
unsigned OsGetAppFlags();
