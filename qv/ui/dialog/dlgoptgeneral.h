// The options class of the root frame: the keys and messages that open the
// Options window and the quit confirmation.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    // Key actions.
    UI_OPTIONS_KEY_QUIT = 135,
    UI_OPTIONS_KEY_TOGGLE = 141,
    UI_OPTIONS_KEY_CUSTOMIZE = 193,

    // Children of the root that the class owns.
    UI_OPTIONS_CHILD_WINDOW = 0,
    UI_OPTIONS_CHILD_QUIT = 1,

    // Global messages.
    UI_MSG_OPTIONS_CLOSE = 0x1000010F,     // close the window and the quit box
    UI_MSG_OPTIONS_QUIT = 0x1000016C,      // ask to quit
    UI_MSG_OPTIONS_TOGGLE = 0x1000016D,    // open or close the Options window
};

// Pushed on the root frame.
int UiOptionsRootProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
