// Mouse part of a frame: buttons captured by it, the mouse roles, hit
// testing and drag and drop.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include "base/rtl/list.h"
#include "engine/event/event.h"
#include "engine/frame/frame.h"

struct Frame;

// Frame messages of the mouse part.
enum : unsigned {
    FRAME_MSG_HIT_CLIENT = 20,              // &FrameHitRecord
    FRAME_MSG_HIT_NONCLIENT = 21,           // &FrameHitRecord
    FRAME_MSG_BUTTON_DOWN = 34,             // &FrameMouseRecord
    FRAME_MSG_MOUSE_OVER = 35,              // 1 became the mouse focus, 0 lost it
    FRAME_MSG_DRAG_END = 36,                // &FrameDragRecord, to the source
    FRAME_MSG_DRAG_MOVE = 37,               // &FrameDragRecord, to the source
    FRAME_MSG_DROP = 38,                    // &FrameDragRecord, to the target
    FRAME_MSG_DRAG_TARGET = 39,             // 1 became the drag target, 0 lost it
    FRAME_MSG_DRAG_OVER = 40,               // &FrameDragRecord, to the target
    FRAME_MSG_MOUSE_MOVE = 42,              // &FrameMouseRecord
    FRAME_MSG_MOUSE_DELTA = 43,             // &FrameMouseRecord, deltas in frame units
    FRAME_MSG_BUTTON_UP = 44,               // &FrameMouseRecord
    FRAME_MSG_WHEEL = 45,                   // &FrameMouseRecord, button = the wheel delta
};

// m_mouseFlags: the input a frame is hit-tested for.
enum : unsigned {
    FRAME_MOUSE_BUTTON0 = 0x1,
    FRAME_MOUSE_BUTTON1 = 0x2,
    FRAME_MOUSE_BUTTON2 = 0x4,
    FRAME_MOUSE_DROP = 0x8,
    FRAME_MOUSE_HOVER = 0x10,
    FRAME_MOUSE_WHEEL = 0x20,
    FRAME_MOUSE_FLAGS_INITIAL = FRAME_MOUSE_BUTTON0 | FRAME_MOUSE_HOVER,
};

// Key codes the extra mouse buttons 3 and 4 are handed on as.
enum : unsigned { FRAME_KEY_BUTTON_BASE = 107, FRAME_KEY_ESCAPE = 9 };

// Messages 20 and 21: the point relative to the rectangle's origin, the
// rectangle's size and the element under the point (1 inside, 0 outside;
// the procedure may change it).
struct FrameHitRecord {
    float x, y;
    float width, height;
    unsigned* element;
};

// Messages 34, 42, 43, 44 and 45.
struct FrameMouseRecord {
    unsigned button;
    unsigned flag;              // bit 0 of the event's second word
    float x, y;                 // relative to the client origin (-1..1 with style 0x40)
    unsigned over;              // 1 when the frame is the one under the mouse
    unsigned buttonState;       // the frame's captured buttons after the change
    unsigned modifiers;
};

// Messages 36, 37, 38 and 40.
struct FrameDragRecord {
    float x, y;
    unsigned kind;
    void* data;
    intptr_t dropResult;        // to the source its value, to the target &result (int*)
    unsigned modifiers;
    unsigned flag;
};

// Broadcast 65.
struct FrameMouseFocusRecord {
    unsigned newId;
    unsigned oldId;
};

// One button a frame captured: in the global list in capture order and in
// the frame's own list.
struct FrameMouseButtonNode {
    unsigned button;
    Frame* frame;
    TLink<FrameMouseButtonNode> globalLink;
    TLink<FrameMouseButtonNode> frameLink;
};

struct FrameMouse {
    unsigned m_buttonState;                 // bit per captured button
    unsigned m_mouseFlags;
    TList<FrameMouseButtonNode> m_dispatchList;
};

void FrameMouseConstruct(FrameMouse* mouse);
// Asserts that the frame holds no button and no role.
void FrameMouseDestruct(FrameMouse* mouse);
// Gives up capture, drag and mouse roles of a frame that goes; the
// ephemeral role passes to its nearest ephemeral ancestor.
void FrameMouseReleaseRoles(Frame* frame);
void FrameMouseStateChanged(Frame* frame, unsigned state, unsigned changed);
// A class was pushed onto a frame: a frame with style 0x8 becomes the
// ephemeral frame.
void FrameMouseClassPushed(Frame* frame);
// A key press seen by the mouse part first (Escape ends a drag or closes
// the ephemeral frame); true when it took the key.
bool FrameMouseTakeKey(unsigned key);
// Something under the mouse may have changed.
void FrameMouseInvalidate();
// Per displayed frame: re-evaluates with the last mouse event when needed.
void FrameMouseUpdate();
// The drag frame, or null when no drag frame exists.
Frame* FrameMouseGetDragFrame();
// The frame system stops: the last mouse event and the flags kept with it
// go back to none, so that a later start knows no pointer until its first
// move (the roles went with the frames).
void FrameMouseReset();

// Event handlers of the mouse events (28 to 33).
void FrameMouseOnDelta(const EventHdr& hdr, const void* data);
void FrameMouseOnButtonDown(const EventHdr& hdr, const void* data);
void FrameMouseOnLeave(const EventHdr& hdr, const void* data);
void FrameMouseOnMove(const EventHdr& hdr, const void* data);
void FrameMouseOnButtonUp(const EventHdr& hdr, const void* data);
void FrameMouseOnWheel(const EventHdr& hdr, const void* data);

// The frame under the point (normalised 0..1, y upwards) among the frames
// whose mouse flags hold every bit of mask; *element: its element, 0 when
// nothing was hit.
Frame* FrameMouseHitTest(unsigned mask, float x, float y, unsigned* element);
