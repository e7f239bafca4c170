// Render cache: the draw order of the interface and the command list
// compiled from it.
//
// The draw order (frames sorted by depth) is rebuilt only when the tree, a
// frame's visibility or a layer order changes; the command list (runs of
// models, viewport changes and custom-render calls) is recompiled whenever
// a frame's models change.  An unchanged interface is drawn by one pass
// over the command list.
#pragma once
#include "base/rtl/array.h"
#include "engine/frame/frame.h"

struct Frame;
struct HGrModel__;
typedef HGrModel__* HGrModel;

// Command types of the command list.
enum : unsigned {
    FRAME_CACHE_CMD_MODELS = 0,         // index, count into the cached models
    FRAME_CACHE_CMD_CUSTOM = 1,         // message 49 to a command frame
    FRAME_CACHE_CMD_CLIENT_VIEWPORT = 2,
    FRAME_CACHE_CMD_FRAME_VIEWPORT = 3,
};

struct FrameCacheCommand {
    unsigned type;
    unsigned index;
    unsigned count;
};

// Message 49 (style 0x40): the render time step and the normalised viewport
// of the last viewport command.
struct FrameCustomRenderRecord {
    float dt;
    float x0, y0, x1, y1;
};
enum : unsigned { FRAME_MSG_CUSTOM_RENDER = 49 };

// A frame record is constructed or torn down: the cache counts its frames
// and drops its draw order; the last one frees every array.
void FrameCacheConstruct(Frame* frame);
void FrameCacheDestruct(Frame* frame);
// A frame's state word changed (changed = old ^ new).
void FrameCacheStateChanged(Frame* frame, unsigned state, unsigned changed);

// Draws the interface: rebuilds and compiles what is stale, then executes.
void FrameCacheDraw(float dt);
// Frames in draw order (rebuilt first when stale); asserts "count".
Frame** FrameCacheGetOrder(unsigned* count);
int FrameCacheGetDepth(Frame* frame);
// Releases the cached models and empties the command list.
void FrameCacheDropModels();
// Empties the draw order (and marks the mouse's hit-test data dirty).
void FrameCacheInvalidateOrder();
void FrameCacheDropOrder();
// The interface show count crossed zero: while it is hidden, frames with
// state 0x4000 are left out of the order (their children are not).
void FrameCacheSetInterfaceHidden(bool hidden);
// Whether the draw order is current, and the number of frame records.
bool FrameCacheIsOrderValid();
unsigned FrameCacheFrameCount();
// The compiled commands (empty when stale).
const FrameCacheCommand* FrameCacheGetCommands(unsigned* count);

// Rectangles the cache and the content layers place and clip by, in frame
// units: the screen (the root size) and a layer group's rectangle (client
// false: the parent's clip rectangle, the screen for the root, popups and
// overlays; true: the frame's own), snapped outward to the pixel grid.
FrameRectF FrameCacheScreenRect();
FrameRectF FrameCacheGroupRect(const Frame* frame, bool client);
