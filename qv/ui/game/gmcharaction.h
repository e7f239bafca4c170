// The character action menu: a small button that drops a menu of the
// actions the player can take on another character.  The owner (the
// friends list puts one on each entry) gives the actions its state allows
// as a mask and the character's name; the player clicks an entry, or holds
// the button, drags onto an entry and releases.  The chosen action reaches
// the owner as notification 9 with the action number; the menu itself
// sends nothing to the server.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    CHAR_ACTIONS = 6,
    GM_CHAR_ACTION_NAME_CHARS = 20,
    GM_CHAR_ACTION_CHILD_MENU = 0,          // the open menu: a frame list, entry child id = action
    GM_CHAR_ACTION_NOTIFY_CHOSEN = 9,       // param1: the action
    GM_CHAR_ACTION_ITEM_MSG_HOVER = 70,     // param1: 1 hovered, 0 not
    GM_CHAR_ACTION_NORMAL_COLOR = 0xFFF0F0F0u,
    GM_CHAR_ACTION_HOVER_COLOR = 0xFFFFEAB8u,
    GM_CHAR_ACTION_DRAG_UNITS = 4,          // a press must move this far to become a drag
};

// The create parameter of GmCharActionProc: bits 0-5 of mask, one per
// action; the name is copied (20 characters at most).
struct GmCharActionCreate {
    uint32_t mask;
    const wchar_t* name;
};

// The text id of an action's menu entry (the name is its literal 1);
// 0 for an action beyond CHAR_ACTIONS.
unsigned GmCharActionTextId(unsigned action);

int GmCharActionProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmCharActionItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
