// Frame cursors.
#pragma once
#include "base/rtl/log.h"

struct Frame;
struct FrameCursor;

inline void FrameCursorDestruct(Frame*) {}

// Cursor art and the software cursor are not built yet.
// The cursor position, in fractions of the screen.
inline void FrameCursorMoved(float /*x*/, float /*y*/) {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "frame cursors: not built");
}
// Shows the cursor of the mouse focus frame (null: the default cursor).
inline void FrameCursorActivate(FrameCursor*) {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "frame cursors: not built");
}
