// The download-error window: one message and an OK button, shown before the
// game window exists (the archive cannot be opened, another copy runs).
#pragma once

// Shows the window with text and returns when OK is pressed or the window
// is closed.
void DnErrorShow(const char* text);
