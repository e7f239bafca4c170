// Non-client elements: titles and hot-key labels (coded strings decoded by
// the text system), the close button, the title bar that moves a frame and
// the edges and corners that resize it.  The part's address keys the
// frame's entry in the non-client table.
#pragma once
#include "engine/event/event.h"

struct Frame;

struct FrameNonClient {};

// Elements of the non-client hit test (message 21).
enum : unsigned {
    FRAME_NC_NONE = 0,
    FRAME_NC_CLIENT = 1,
    FRAME_NC_CLOSE = 2,
    FRAME_NC_TOP_LEFT = 4,
    FRAME_NC_TOP_RIGHT = 5,
    FRAME_NC_BOTTOM_RIGHT = 6,
    FRAME_NC_BOTTOM_LEFT = 7,
    FRAME_NC_TOP = 8,
    FRAME_NC_RIGHT = 9,
    FRAME_NC_BOTTOM = 10,
    FRAME_NC_LEFT = 11,
    FRAME_NC_TITLE = 12,
};

// Messages sent to the tracked frame.
enum : unsigned {
    FRAME_MSG_NONCLIENT = 41,       // param1 = &FrameNonClientRecord
    FRAME_MSG_MOVE_START = 56,
    FRAME_MSG_MOVE_END = 57,
    FRAME_MSG_SIZE_START = 58,
    FRAME_MSG_SIZE_END = 59,
};

struct FrameNonClientRecord {
    unsigned flag;                  // the mouse event's flag word
    unsigned changed;               // bit per element that was or became click or track
    unsigned click;
    unsigned track;
};

// ---- frame API ----
void FrameSetTitle(unsigned frameId, const wchar_t* encodedTitle);
void FrameSetHotkey(unsigned frameId, const wchar_t* encodedHotkey);
// Display texts; empty until decoded.
const wchar_t* FrameGetTitle(unsigned frameId);
const wchar_t* FrameGetHotkey(unsigned frameId);

// ---- frame system ----
// Presses, moves and releases the mouse part hands the non-client focus.
void FrameNonClientPress(Frame* frame, const EventMouseRecord& evt, unsigned element);
void FrameNonClientMove(Frame* frame, const EventMouseRecord& evt, unsigned element);
void FrameNonClientRelease(Frame* frame, const EventMouseRecord& evt, unsigned element);
// Ends the tracking of the frame that stops being the non-client focus.
void FrameNonClientEnd(Frame* frame);
// Click and track elements of a frame (0 unless it is tracked).
void FrameNonClientGetElements(const Frame* frame, unsigned* click, unsigned* track);
// Decodes every title again in the new language.
void FrameNonClientLanguageChanged();
// Removes the frame's entry (destruction).
void FrameNonClientDestruct(Frame* frame);
