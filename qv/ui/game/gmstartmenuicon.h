// Start-menu icon: the image of a start-menu item as a 24 x 24 button.  It
// stands on the game view (codes 114-130, the item an icon of the player's
// placing) and at the left of each item of the start-menu list.  A click
// raises notification 6; dragging it by 8 units or more carries it away
// (drag kind 10): dropped on the game view it raises notification 11 with
// the new lower-left corner, dropped elsewhere notification 9 (removed).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"
#include "engine/frame/framerect.h"

enum : unsigned {
    GM_START_MENU_ICON_SIZE = 24,
    GM_START_MENU_ICON_IMAGES = 72,
    GM_START_MENU_ICON_ART = 143781,
    GM_START_MENU_ICON_STYLE_NO_TIP = 0x800000,
    GM_START_MENU_ICON_STYLE_CURSOR = 0x1000000,
    GM_START_MENU_ICON_MSG_HIGHLIGHT = 82,      // param1: 1 highlighted (the list's hover)
    GM_START_MENU_DRAG_ITEM = 9,                // a list item dragged out of the list
    GM_START_MENU_DRAG_ICON = 10,               // an icon dragged off its place
    GM_START_MENU_NOTIFY_CLICKED = 6,
    GM_START_MENU_NOTIFY_REMOVED = 9,
    GM_START_MENU_NOTIFY_OVER = 10,             // param1: the pointer's over state
    GM_START_MENU_NOTIFY_MOVED = 11,            // param1: &FramePointF in the game view
};

// An item dragged out of the list, as the button reports it to the game
// view (notification 9): the item and the icon's corner in view units.
struct GmStartMenuDrop {
    unsigned item;
    FramePointF point;
};

// Create parameter: the item.
int GmStartMenuIconProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The image list index an icon draws now (tests).
unsigned GmStartMenuIconImage(unsigned frameId);
