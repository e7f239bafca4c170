// Slider: picks an integer in a range {min, max} by dragging a thumb,
// clicking (and holding) the track or pressing the arrow keys.  The slider
// keeps its value as a fraction 0..1 of the range and rounds it to the
// nearest integer wherever a value leaves it; the thumb snaps to integers.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// Frame style of the slider.
enum : unsigned { CTL_SLIDER_STYLE_VERTICAL = 0x2000 };

// Control messages of the slider.
enum : unsigned {
    CTL_SLIDER_MSG_SET_RANGE = 70,  // param1 = const CtlSliderRange*
    CTL_SLIDER_MSG_SET_VALUE = 71,  // param1 = value (CtlSetValue71)
    CTL_SLIDER_MSG_GET_VALUE = 72,  // param1 = int32_t* result
    CTL_SLIDER_MSG_METRICS = 73,    // param1 = float[3] {track thickness, thumb height, thumb width}
};

// Notifications of the slider.
enum : unsigned {
    CTL_SLIDER_NOTIFY_PRESSED = 6,
    CTL_SLIDER_NOTIFY_CHANGED = 7,  // value 1 = the new integer value
    CTL_SLIDER_NOTIFY_RELEASED = 8, // value 1 = the final integer value
};

// Standard elements the slider draws through message 1 (a skin may draw them).
enum : unsigned {
    CTL_SLIDER_ELEMENT_TRACK = 1,
    CTL_SLIDER_ELEMENT_THUMB = 2,
};

struct CtlSliderRange {
    int32_t min, max;
};

// Create parameter: null ({0, 0}) or a pointer to a CtlSliderRange.
int CtlSliderProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

void CtlSliderSetRange(unsigned frameId, const CtlSliderRange* range);
// The integer value (message 72).
int32_t CtlSliderGetValue(unsigned frameId);
