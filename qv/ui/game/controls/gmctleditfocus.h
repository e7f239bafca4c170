// The focus-releasing edit box: the client's edit box that gives up the
// keyboard focus when its own frame reports Enter, Escape or Tab
// (notifications 9, 10 and 11), so that the game's keys work again.  A
// window keeps one of them focused by setting the class flag of that
// notification (0x1, 0x2 or 0x4) when it installs the class.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    GM_CTL_EDIT_KEEP_FOCUS_ON_9 = 0x1,
    GM_CTL_EDIT_KEEP_FOCUS_ON_10 = 0x2,
    GM_CTL_EDIT_KEEP_FOCUS_ON_11 = 0x4,
};

int GmCtlEditReleaseFocusProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
