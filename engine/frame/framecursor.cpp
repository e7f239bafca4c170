// Frame cursors and the drag frame.
#include "engine/frame/framecursor.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"

// The frame that follows the cursor during a drag is not built yet: no frame
// is made.
unsigned FrameDragCreateFrame(unsigned, FRAMEPROC, void*, float, float, float, float) {
    LogMsg(LOG_SEVERITY_WARNING, "FrameDragCreateFrame: not built");
    return 0;
}
