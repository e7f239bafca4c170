// Interface hiding and window placement controls.
//
// The hide-interface button is a check button on the game's button skin:
// while it is checked, the interface and the mouse cursor go away ten
// seconds after the last mouse or keyboard input, the label counting the
// seconds down, and come back at the next input.  At most one exists.
//
// The placement frame lies over one customizable window (its sibling) on the
// customize page of the options: an outline with the window's title and
// eight sizing handles.  Dragging or sizing it moves and sizes the window,
// the arrow keys nudge it one screen pixel, and each result is stored in the
// window's placement preference.  A double click on its body puts the window
// back where it was when the frame was made.
//
// The place label is a text control with text style 3.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// ---- hide-interface button ----
enum : unsigned {
    UI_HIDE_UI_TIMER_COUNTDOWN_DELAY = 1,   // frame timer code: the one-second wait
    UI_HIDE_UI_STRING_LABEL = 50513,        // the button's label
    UI_HIDE_UI_STRING_JOIN = 8,             // joins the label and the count, literal argument " "
    UI_HIDE_UI_COUNTDOWN_SECONDS = 10,
};
int UiCtlHideUiProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The button's frame (0 when none exists) and whether it has the interface
// shown; for the game view and tests.
unsigned UiCtlHideUiGetFrame();
bool UiCtlHideUiInterfaceShown();

// ---- placement frame ----
// Create parameter of UiCtlPlaceProc.
struct UiCtlPlaceParam {
    uint32_t targetChildId;     // the window: a sibling of the placement frame
    uint32_t windowPref;        // its window preference index
};
// Global messages the placement frames subscribe to (besides the window
// preference change, PREF_MSG_WINDOW_CHANGED).
enum : unsigned {
    UI_MSG_CUSTOMIZE_ENDED = 0x10000174,        // every placement frame destroys itself
    UI_MSG_CUSTOMIZE_SHOW = 0x10000175,         // param1: shown
};
// Frame style bit a placement frame adds in its class query (an overlay).
enum : unsigned { UI_CTL_PLACE_STYLE_OVERLAY = FRAME_STYLE_OVERLAY };
// Frame style bit of a window anchored by its centre (passed on to the anchor flags).
enum : unsigned { UI_CTL_PLACE_TARGET_STYLE_CENTERED = 0x800 };
// Outline colours (ARGB).
enum : uint32_t {
    UI_CTL_PLACE_COLOR_FOCUS = 0xFFFFFF00,
    UI_CTL_PLACE_COLOR_HOVER = 0xFFFFFFFF,
    UI_CTL_PLACE_COLOR_IDLE = 0xFFC8C8C8,
    UI_CTL_PLACE_COLOR_FRAME = 0x0F0F0F0F,
};
int UiCtlPlaceProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// Handle rectangle of non-client part `part` (4..11 handles, 12 the body) of
// rect {x0, y0, x1, y1}; any other part gives the empty rectangle.
void UiCtlPlacePartRect(unsigned part, const float rect[4], float out[4]);

// ---- place label ----
int UiCtlPlaceLabelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
