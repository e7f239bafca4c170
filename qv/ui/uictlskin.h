// The game's control skins.
//
// Engine controls draw plain shapes; a skin is a frame procedure that names
// an engine control as its base (or is pushed on top of one) and, being the
// most derived class, answers the control's element, label and metrics
// requests with the game's art.  Skins hold no per-frame state; image lists
// shared by every frame of a skin are made when the frame system registers
// the skin (message 5) and closed when it releases it (message 6).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// Art files of the skins (archive file ids).
enum : unsigned {
    UI_ART_BTN_CHECK = 134699,          // 128 x 32: six 21 x 21 check-box images
    UI_ART_BTN_HOVER = 134700,
    UI_ART_BTN_BACK = 134702,
    UI_ART_BTN_BACK_DISABLED = 134703,
    UI_ART_BTN_BACK_LIT = 134704,
    UI_ART_BTN_BACK_PLAIN = 134705,
    UI_ART_BTN_COMPACT_DISABLED = 134707,
    UI_ART_BTN_COMPACT_LIT = 134708,
    UI_ART_BTN_COMPACT = 134709,
    UI_ART_BTN_BACK_DEFAULT_LIT = 195338,
    UI_ART_EXPAND_BTN = 193142,         // 32 x 32: four 16 x 16 images
    UI_ART_SCROLL_ARROWS_V = 134723,    // 64 x 16: four 16 x 16 arrows
    UI_ART_SCROLL_ARROWS_H = 134724,
    UI_ART_SCROLL_THUMB_V = 134725,
    UI_ART_SCROLL_THUMB_H = 134726,
    UI_ART_SCROLL_TRACK_V = 134727,
    UI_ART_SCROLL_TRACK_H = 134728,
    UI_ART_SLIDER_TRACK = 134729,
    UI_ART_SLIDER_THUMB = 134730,
    UI_ART_SLIDER_TRACK_DISABLED = 205451,
    UI_ART_SLIDER_THUMB_DISABLED = 205452,
    UI_ART_TITLE_BANNER = 164469,       // 512 x 32
    UI_ART_DROPLIST_BOX = 134713,
    UI_ART_DROPLIST_ITEMS = 134714,
    UI_ART_DROPLIST_OPEN = 134715,
    UI_ART_DROPLIST_DISABLED = 300838,
    UI_ART_PANEL = 134698,
    UI_ART_PANEL_2 = 134696,
    UI_ART_PANEL_4 = 134697,
    UI_ART_PANEL_8 = 156340,
    UI_ART_PANEL_10 = 191395,
    UI_ART_PANEL_OVERLAY = 144524,
    UI_ART_AUTOCOMPLETE_LIST = 142998,
};

// Class flags of the button skin.
enum : unsigned {
    UI_CTL_BTN_COMPACT = 0x01,          // its own background art and smaller insets
    UI_CTL_BTN_WIDTH_100 = 0x02,        // preferred width at least 100
    UI_CTL_BTN_WIDTH_120 = 0x04,        // preferred width at least 120
};

// Class flags of the panel skin.
enum : unsigned {
    UI_CTL_PANEL_OVERLAY = 0x01,        // art on layer 9 only, no insets
    UI_CTL_PANEL_LOOK_2 = 0x02,
    UI_CTL_PANEL_LOOK_4 = 0x04,
    UI_CTL_PANEL_LOOK_8 = 0x08,
    UI_CTL_PANEL_LOOK_10 = 0x10,
    UI_CTL_PANEL_HALF_CLEAR = 0x20,     // the art at half opacity
};

int UiCtlBtnProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiCtlExpandBtnProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiMsgBoxProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiCtlViewProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiCtlScrollProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The game's spinner arrows: the scroll bar's look in its arrows-only form
// (the style is added on creation, so the arrows never stretch).  The down
// arrow raises notification 6, the up arrow 7; message 79 takes a pointer
// to the pair {first, step} (the bar's range).
int UiCtlSpinProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiCtlSliderProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiCtlTitleProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiCtlDropListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiCtlDropItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiCtlListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The game's edit and auto-complete edit: the engine controls with the
// game's edit-box look pushed on creation.
int UiCtlEditProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiCtlAutoCompleteEditProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiCtlPanelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The pop-up list of the game's auto-complete edit: the view skin with the
// list's own background; it opens upwards when its centre lies above its
// parent's.
int UiCtlAutoCompleteListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
bool UiCtlAutoCompleteListOpensUp(unsigned frameId);

