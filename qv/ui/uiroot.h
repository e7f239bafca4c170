// The root frame "Root": the one top-level frame of the client.  It drives
// the per-frame work of the download manager and the text cache while no
// game view does, follows the window's size into the preferences, applies
// the UI scale when the screen changes, and takes screenshots on the
// screenshot key.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    UI_ROOT_KEY_SCREENSHOT = 174,           // key action
    UI_ROOT_CHILD_BTN_EXIT = 3,
    UI_ROOT_CHILD_BTN_RESTORE = 4,
    UI_ROOT_CHILD_BTN_MIN = 5,
    // Global messages: the game view takes the per-frame work over, and
    // gives it back.
    UI_MSG_GAME_VIEW_STARTED = 0x10000013,
    UI_MSG_GAME_VIEW_STARTED_2 = 0x1000006F,
    UI_MSG_GAME_VIEW_LEFT = 0x1000009B,
};

int UiRootProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
