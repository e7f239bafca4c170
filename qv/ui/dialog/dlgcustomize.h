// The layout-customization page of the Options window: one placement frame
// over every customizable window of the game view, a check button per
// window for its visibility, restore-defaults and undo.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    // Global messages: collect the customizable windows; customization ended.
    UI_MSG_CUSTOMIZE_COLLECT = 0x10000169,
    UI_MSG_CUSTOMIZE_ENDED = 0x10000174,
};

int UiOptCustomizeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
