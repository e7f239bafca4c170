// Frame cursors and the drag frame.
//
// The mouse cursor of the game window is drawn by the frame system: six
// system cursor kinds, and any frame may carry a cursor of its own that is
// active while the frame is the mouse focus.  A cursor picture is a 32 x 32
// modifiable texture with a hot spot.  On a hardware device (adapter flag
// 0x40) the device cursor shows the active picture; otherwise a software
// cursor model is drawn on top of the interface every frame.  The drag
// frame is a popup that follows the cursor while something is dragged.
#pragma once
#include "engine/frame/frame.h"

struct Frame;
struct FrameCursor;             // a frame's own cursor art
struct HGrTexture__;
typedef HGrTexture__* HGrTexture;
struct HGrModel__;
typedef HGrModel__* HGrModel;

enum : unsigned {
    FRAME_CURSORS = 6,
    FRAME_CURSOR_ARROW = 0,         // hot spot (0, 0)
    FRAME_CURSOR_HAND = 1,          // clickable text, hot spot (8, 0)
    FRAME_CURSOR_SIZE_WE = 2,       // resize pointers, hot spot (16, 16)
    FRAME_CURSOR_SIZE_NS = 3,
    FRAME_CURSOR_SIZE_NESW = 4,
    FRAME_CURSOR_SIZE_NWSE = 5,
    FRAME_CURSOR_DRAG_CHILD_ID = 0xFFFFFFFEu,
    FRAME_CURSOR_DIM = 32,          // pictures are 32 x 32 texels
};

// ---- frame API ----
// Picture and hot spot of a system cursor kind (loaded through the cursor
// texture cache).
void FrameSetSystemCursorArt(unsigned kind, const wchar_t* filename, int hotX, int hotY);
// The frame shows a system kind's picture as its own cursor.
void FrameSetCursorKind(unsigned frameId, unsigned kind);
// The frame's own cursor from a file; the frame becomes the cursor frame.
void FrameSetCursorFile(unsigned frameId, const wchar_t* filename, int hotX, int hotY);
// A new picture on the frame's cursor (created from kind 0 when missing).
void FrameSetCursorFileName(unsigned frameId, const wchar_t* filename);
void FrameSetCursorTexture(unsigned frameId, HGrTexture texture);
// Drops the frame's own cursor.
void FrameReleaseCursor(unsigned frameId);
// Adds 1 (show) or -1 to the show count (shown while >= 0); returns show.
bool FrameCursorSetVisible(bool show);
// Destroys the drag frame when there is one.
void FrameDragDestroyFrame();
// Shows the cursor of the current cursor frame again (its own art, or the
// system kind without one): after a drag, whose pictures replaced it.
void FrameCursorRefresh();

// ---- frame system ----
// The cursor position, in fractions of the screen.
void FrameCursorMoved(float x, float y);
// The cursor frame changed (the mouse focus): its own art, system kind 0
// when it has none, or with null the current system kind.
void FrameCursorActivate(Frame* cursorFrame);
// The kind the non-client code chose; shown while no cursor frame is active.
void FrameCursorSetSystemKind(unsigned kind);
unsigned FrameCursorGetSystemKind();
// Once per rendered frame: sends dirty art to the device; draws the
// software cursor after the interface.
void FrameCursorUpdate(float elapsed);
void FrameCursorDraw(float elapsed);
// Rebuilds the software cursor for a new device or pixel size.
void FrameCursorDeviceReset();
// Frame parts: the first frame creates the cursor state, the last one
// destroys it.
void FrameCursorConstruct(Frame* frame);
void FrameCursorDestruct(Frame* frame);
// The drag frame, or null.
Frame* FrameCursorGetDragFrame();
// The software cursor model, null when the device cursor is used.
HGrModel FrameCursorGetSoftwareModel();
