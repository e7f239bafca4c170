// Start menu: the button of the heads-up display (StartMenuBar, code 110)
// and its pop-up list (child 0 of the button) with one item frame per
// shown item and separators between the groups.  The game view receives
// from the button notification 9 (an item dragged out of the list, with a
// GmStartMenuDrop) and 10 (an item chosen, param1 the item).
//
// The rules of the items (shown, usable, enabled, key, action) and the
// icons are gmstartmenubase's; the icon control is gmstartmenuicon's.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"
#include "qv/ui/game/gmstartmenubase.h"

enum : unsigned {
    GM_START_MENU_BAR_WIDTH = 84,
    GM_START_MENU_BAR_HEIGHT = 21,
    GM_START_MENU_BAR_ART = 143780,
    GM_START_MENU_BAR_STYLE = 0x20,
    GM_START_MENU_BAR_LAYER = 7,
    GM_START_MENU_BAR_TITLE = 749,
    GM_START_MENU_BAR_TIP = 842,
    GM_START_MENU_CHILD_LIST = 0,
    GM_START_MENU_MSG_TOGGLE = 81,          // to the button: opens or closes the list (key 303)
    GM_START_MENU_LIST_MSG_CHOOSE = 70,     // to the list: param1 &FramePointF in the list
    GM_START_MENU_LIST_MSG_HOVER = 71,      // to the list: param1 &FramePointF in the list
    GM_START_MENU_ITEM_MSG_HOVER = 70,      // to an item: param1 1 hovered, 0 not
    GM_START_MENU_LIST_MIN_WIDTH = 180,
    GM_START_MENU_LIST_OVERLAP = 15,
    GM_START_MENU_ITEM_HEIGHT = 24,
    GM_START_MENU_SEPARATOR_HEIGHT = 8,
    GM_START_MENU_SEPARATOR_ID = 100,       // separators' child ids from here
    // Children of a list item.
    GM_START_MENU_ITEM_CHILD_ICON = 0,
    GM_START_MENU_ITEM_CHILD_HIGHLIGHT = 1,
    GM_START_MENU_ITEM_CHILD_LABEL = 2,
    GM_START_MENU_ITEM_CHILD_KEY = 3,
    // Notifications to the game view.
    GM_START_MENU_NOTIFY_DRAGGED_OUT = 9,   // param1: &GmStartMenuDrop
    GM_START_MENU_NOTIFY_CHOSEN = 10,       // param1: the item
};

int GmStartMenuBarProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmStartMenuListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmStartMenuItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The heads-up element: creates the button (code 110, style 0x20, title
// 749, layer 7) unless it exists, and the placed icons.
void GmStartMenuCreateHud(unsigned view);
// Opens or closes the list of the view's start-menu button (key 303).
void GmStartMenuToggle(unsigned view);
// The open list of a button (0 when closed).
unsigned GmStartMenuGetList(unsigned bar);
