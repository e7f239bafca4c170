// Screenshots: one picture of the game window written to a numbered file
// "qv001.jpg" .. "qv999.jpg" (or ".bmp") in the folder "Screens" of the user
// data folder.  The root frame prepares a shot on the screenshot key and
// takes it on the next frame message 68, after the interface is drawn.
#pragma once

enum : unsigned {
    UI_SCREEN_TEXT_WRITTEN = 1862,      // "%str1%" is the path written
    UI_SCREEN_TEXT_FAILED = 1863,
};

// Hides the cursor (and, without keepInterface, the interface and the
// selection markers), suppresses impostors and raises terrain, reflection,
// shadow and texture detail for the shot.  A second call before the shot is
// taken does nothing.
void UiScreenPrepare(bool keepInterface);
// Writes the shot, reports it as a system chat line and puts everything
// back.  Only after UiScreenPrepare (asserts otherwise).
void UiScreenCapture();
// Whether a shot is prepared and not yet taken.
bool UiScreenIsPrepared();
// The full path of the next screenshot into path (pathChars characters);
// false when the folder cannot be made or every number is taken.
bool UiScreenMakePath(unsigned pathChars, wchar_t* path);
// Reads the back buffer and writes it to path as a JPEG, or as a 24-bit BMP
// (path's extension then becomes ".bmp") with the "bmp" switch or when the
// JPEG cannot be written.  False on failure.
bool UiScreenWriteFile(unsigned pathChars, wchar_t* path);
