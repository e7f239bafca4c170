// Frame cursors.
#pragma once

struct Frame;
struct FrameCursor;

inline void FrameCursorDestruct(Frame*) {}

// Cursor art, the device cursor and the software cursor are not built yet:
// these calls log "not built" once and change nothing.
// The cursor position, in fractions of the screen.
void FrameCursorMoved(float x, float y);
// Shows the cursor of the mouse focus frame (null: the default cursor).
void FrameCursorActivate(FrameCursor* cursor);
// Adds 1 (show) or -1 to the show count; returns show.
bool FrameCursorSetVisible(bool show);
// Once per rendered frame: sends dirty art to the device; draws the
// software cursor after the interface.
void FrameCursorUpdate(float elapsed);
void FrameCursorDraw(float elapsed);
// Rebuilds the software cursor for a new device or pixel size.
void FrameCursorDeviceReset();
