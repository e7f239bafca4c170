// Character delete dialog: the player types the character's name before
// the Delete button works; the name goes back to the character select
// screen, which sends the delete request.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"
#include "qv/ui/game/gmmercenaryroster.h"

enum : unsigned {
    UI_CHAR_DELETE_CHILD_TEXT = GM_NAME_DIALOG_CHILD_TEXT,      // text 469 with the name
    UI_CHAR_DELETE_CHILD_EDIT = GM_NAME_DIALOG_CHILD_EDIT,
    UI_CHAR_DELETE_CHILD_DELETE = GM_NAME_DIALOG_CHILD_ACCEPT,  // caption 448
    UI_CHAR_DELETE_CHILD_CANCEL = GM_NAME_DIALOG_CHILD_CANCEL,  // caption 24
    UI_CHAR_DELETE_STR_TEXT = 469,
    UI_CHAR_DELETE_STR_DELETE = 448,
    UI_CHAR_DELETE_STR_CANCEL = 24,
    UI_CHAR_DELETE_NOTIFY_DELETE = 6,       // param1: the character's name
    UI_CHAR_DELETE_NOTIFY_CANCEL = 7,
};

// Create parameter: the character's name (copied).
int UiCharDeleteProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
