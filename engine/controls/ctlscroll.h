// Scroll bar: an integer-position bar, vertical or horizontal, with two
// arrows, a track and a thumb.  The bar never moves itself: it raises line,
// page and position notifications and its owner sets the new position.
#pragma once
#include <stdint.h>
#include "engine/frame/frame.h"

// Frame styles of the scroll bar.
enum : unsigned {
    CTL_SCROLL_STYLE_HORIZONTAL = 0x2000,
    CTL_SCROLL_STYLE_REVERSED = 0x4000,     // positions run the other way
    CTL_SCROLL_STYLE_ARROWS_ONLY = 0x8000,  // a spin control: arrows only, never stretched
};

// Control messages of the scroll bar.
enum : unsigned {
    CTL_SCROLL_MSG_METRICS = 70,        // param1 = float[2] {thickness, arrow length}, zeroed; 0 = default
    CTL_SCROLL_MSG_GET_ELEMENT = 71,    // param2 = unsigned*
    CTL_SCROLL_MSG_GET_SIZE = 72,       // param2 = int*
    CTL_SCROLL_MSG_GET_POS = 73,        // param2 = int*
    CTL_SCROLL_MSG_GET_RANGE = 74,      // param2 = CtlScrollRange*
    CTL_SCROLL_MSG_SMOOTH = 75,         // param1 = delta in positions
    CTL_SCROLL_MSG_SHOW_SPAN = 76,      // param1 = const CtlScrollRange* {first, last}
    CTL_SCROLL_MSG_SET_SIZE = 77,       // param1 = size
    CTL_SCROLL_MSG_SET_POS = 78,        // param1 = position
    CTL_SCROLL_MSG_SET_RANGE = 79,      // param1 = const CtlScrollRange*
};

// Notifications of the scroll bar (values 0 unless said).
enum : unsigned {
    CTL_SCROLL_NOTIFY_LINE_FWD = 6,
    CTL_SCROLL_NOTIFY_LINE_BACK = 7,
    CTL_SCROLL_NOTIFY_PAGE_FWD = 8,
    CTL_SCROLL_NOTIFY_PAGE_BACK = 9,
    CTL_SCROLL_NOTIFY_POS = 10,         // value 1 = the new position
};

// Hit-test elements (the pressed element of message 71).
enum : unsigned {
    CTL_SCROLL_HIT_NONE = 0,
    CTL_SCROLL_HIT_END_ARROW = 1,
    CTL_SCROLL_HIT_START_ARROW = 2,
    CTL_SCROLL_HIT_TRACK_AFTER = 3,
    CTL_SCROLL_HIT_TRACK_BEFORE = 4,
    CTL_SCROLL_HIT_THUMB = 5,
};

// Standard elements the bar draws through message 1 (a skin may draw them).
enum : unsigned {
    CTL_SCROLL_ELEMENT_END_ARROW = 1,
    CTL_SCROLL_ELEMENT_START_ARROW = 2,
    CTL_SCROLL_ELEMENT_TRACK = 3,
    CTL_SCROLL_ELEMENT_THUMB = 4,
};

// {min, max}, max inclusive; also a span {first, last} for message 76.
struct CtlScrollRange {
    int32_t min, max;
};

int CtlScrollProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

void CtlScrollGetRange(unsigned frameId, CtlScrollRange* range);
