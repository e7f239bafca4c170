// Render cache.
#include "engine/frame/framecache.h"
#include "engine/frame/frame.h"

static unsigned s_frameCount;
static bool s_orderValid;

void FrameCacheConstruct(Frame*) {
    ++s_frameCount;
    s_orderValid = false;
}

void FrameCacheDestruct(Frame*) {
    if (s_frameCount)
        --s_frameCount;
    s_orderValid = false;
}

void FrameCacheStateChanged(Frame*, unsigned state, unsigned changed) {
    // Hiding or showing a frame changes what is drawn.
    unsigned old = state ^ changed;
    if (!(old & FRAME_STATE_HIDING) != !(state & FRAME_STATE_HIDING))
        s_orderValid = false;
}

void FrameCacheDropOrder() {
    s_orderValid = false;
}

bool FrameCacheIsOrderValid() {
    return s_orderValid;
}

unsigned FrameCacheFrameCount() {
    return s_frameCount;
}
