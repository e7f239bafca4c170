// The layout-customization page of the Options window: one placement frame
// over every customizable window of the game view, a check button per
// window for its visibility, restore-defaults and undo.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"
#include "qv/ui/uictlplace.h"

enum : unsigned {
    // Global message: collect the customizable windows; param2 is the
    // UiCustomizeLayout the game view fills.  (The end of customization,
    // UI_MSG_CUSTOMIZE_ENDED, is the placement frames'.)
    UI_MSG_CUSTOMIZE_COLLECT = 0x10000169,

    // Children of the page.
    UI_CUSTOMIZE_CHILD_DEFAULTS = 0,    // restore defaults
    UI_CUSTOMIZE_CHILD_UNDO = 1,        // back to the placements the page opened with
    UI_CUSTOMIZE_CHILD_TEXT_A = 2,
    UI_CUSTOMIZE_CHILD_TEXT_B = 3,
    UI_CUSTOMIZE_CHILD_HEADING = 4,
    UI_CUSTOMIZE_CHILD_WINDOWS = 5,     // scrolling list of the windows' check buttons

    // Strings.
    UI_CUSTOMIZE_STR_DEFAULTS = 41930,
    UI_CUSTOMIZE_STR_UNDO = 41982,
    UI_CUSTOMIZE_STR_TEXT_A = 758,
    UI_CUSTOMIZE_STR_TEXT_B = 760,
    UI_CUSTOMIZE_STR_HEADING = 38704,
};

// What the game view answers to UI_MSG_CUSTOMIZE_COLLECT: its customizable
// windows, as parallel tables of `count` entries that stay valid while the
// game view lives.  The placement frames go under `frameId` (the windows'
// parent) with child ids placeBase, placeBase + 1, ...  A window marked
// always visible gets a placement frame but no visibility check button.
struct UiCustomizeLayout {
    uint32_t frameId;
    uint32_t count;
    const uint32_t* codes;          // child codes of the windows under frameId
    const bool* alwaysVisible;
    const uint32_t* prefs;          // window preference indices
    uint32_t placeBase;
};

int UiOptCustomizeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
