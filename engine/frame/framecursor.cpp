// Frame cursors and the drag frame.
#include "engine/frame/framecursor.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"

static void NotBuilt(int line) {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, line, "frame cursors: not built");
}

void FrameCursorMoved(float, float) {
    NotBuilt(__LINE__);
}

void FrameCursorActivate(FrameCursor*) {
    NotBuilt(__LINE__);
}

bool FrameCursorSetVisible(bool show) {
    NotBuilt(__LINE__);
    return show;
}

void FrameCursorUpdate(float) {
    NotBuilt(__LINE__);
}

void FrameCursorDraw(float) {
    NotBuilt(__LINE__);
}

void FrameCursorDeviceReset() {
    NotBuilt(__LINE__);
}

// The frame that follows the cursor during a drag is not built yet: no frame
// is made.
unsigned FrameDragCreateFrame(unsigned, FRAMEPROC, void*, float, float, float, float) {
    LogMsg(LOG_SEVERITY_WARNING, "FrameDragCreateFrame: not built");
    return 0;
}
