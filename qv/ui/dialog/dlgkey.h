// The key-binding page of the Options window: edits the table that maps
// each keyboard key to the key action it triggers.  Every change is stored
// in the preferences at once; undo reaches back to when the page opened.
// The Options window creates the page as one of its tabs with
// UiOptKeysProc as the page frame's procedure.  One page at a time.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    UI_OPT_KEYS_CHILD_HEADING = 0,
    UI_OPT_KEYS_CHILD_ACTIONS = 2,       // scrolling view of the action list, one item per action
    UI_OPT_KEYS_CHILD_ACTION_NAME = 3,
    UI_OPT_KEYS_CHILD_KEYS = 5,          // keys bound to the selected action
    UI_OPT_KEYS_CHILD_BINDING = 7,       // what the captured key triggers now
    UI_OPT_KEYS_CHILD_CAPTURE = 8,
    UI_OPT_KEYS_CHILD_BIND = 9,
    UI_OPT_KEYS_CHILD_UNBIND = 10,
    UI_OPT_KEYS_CHILD_DEFAULTS = 11,
    UI_OPT_KEYS_CHILD_UNDO = 12,

    // Raised by the capture field with the captured key code, or -1.
    UI_KEY_CAPTURE_NOTIFY = 12,
};

// Frame procedure of the key page.
int UiOptKeysProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// Frame procedure of the key capture field (a game edit box underneath).
int UiKeyCaptureProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
