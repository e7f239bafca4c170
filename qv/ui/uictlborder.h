// The border class: a thin line drawn around a control (lists in
// scrolling views, panels, icons).  It is pushed on a frame with
// FramePushClass(frame, UiCtlBorderProc, look) or used as the class of a
// frame of its own; the look chosen by the class parameter sets the
// border's colour.  The control's client area shrinks by the border width,
// so its children never cover the border.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    UI_CTL_BORDER_WIDTH = 3,            // client inset on every side
    UI_CTL_BORDER_LINE = 2,             // the drawn line
    UI_CTL_BORDER_LAYER = 8,

    // Looks (class parameter); any other value draws the plain look.
    UI_CTL_BORDER_PLAIN = 0,
    UI_CTL_BORDER_BRIGHT = 1,
    UI_CTL_BORDER_GOLD = 2,
    UI_CTL_BORDER_DARK = 4,
};

// The border colour (ARGB) of a look.
uint32_t UiCtlBorderColor(unsigned look);
int UiCtlBorderProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
