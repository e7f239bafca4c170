// Character rename dialogs of the character select screen.
//
// The rename dialog opens when the login server wants a character renamed
// before it is played; the paid rename dialog spends one of the account's
// purchased renames (account feature 89) after the player retyped the
// current name and confirmed once more.  Each sends its own request and
// raises notification 6 with UiCharRenameRecord when the server agreed.
//
// Create parameter of both: the character's current name.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"
#include "qv/ui/char/uicharname.h"

enum : unsigned {
    // Children of both dialogs.
    UI_CHAR_RENAME_CHILD_CANCEL = 0,        // caption 444
    UI_CHAR_RENAME_CHILD_ACCEPT = 1,        // caption 445
    UI_CHAR_RENAME_CHILD_WAIT = 2,          // network wait while the request runs
    UI_CHAR_RENAME_CHILD_ERROR = 3,
    // The rename dialog.
    UI_CHAR_RENAME_CHILD_CREATOR = 4,       // the new name
    UI_CHAR_RENAME_CHILD_TEXT = 5,          // text 446 with the old name
    // The paid rename dialog.
    UI_CHAR_PAID_CHILD_RETYPE = 4,          // the current name, retyped
    UI_CHAR_PAID_CHILD_CREATOR = 5,
    UI_CHAR_PAID_CHILD_TEXT = 6,            // text 87530: old name and renames left
    UI_CHAR_PAID_CHILD_RETYPE_LABEL = 7,    // text 87531
    UI_CHAR_PAID_CHILD_NEW_LABEL = 8,       // text 87532
    UI_CHAR_PAID_CHILD_LEFT_MARK = 9,
    UI_CHAR_PAID_CHILD_LEFT_TEXT = 10,      // 87734 with renames left, else 87733
    UI_CHAR_PAID_CHILD_MATCH_MARK = 11,
    UI_CHAR_PAID_CHILD_MATCH_TEXT = 12,     // 87736 matched, else 87735
    UI_CHAR_PAID_CHILD_CONFIRM = 13,        // message box, text 87755

    UI_CHAR_RENAME_NOTIFY_RENAMED = 6,      // param1: const UiCharRenameRecord*
    UI_CHAR_RENAME_NOTIFY_CANCELLED = 7,

    UI_CHAR_PAID_ART_MARKS = 157942,        // 64 x 64: four 32 x 32 marks
    UI_CHAR_PAID_MARK_MATCH = 1,
    UI_CHAR_PAID_MARK_WARNING = 3,
    UI_CHAR_PAID_FEATURE_RENAMES = 89,      // account feature: renames bought
};

struct UiCharRenameRecord {
    wchar_t oldName[UI_CHAR_NAME_CHARS];
    wchar_t newName[UI_CHAR_NAME_CHARS];
};

// Renames left: bought (feature 89) minus used, 0 when more were used.
unsigned UiCharPaidRenamesLeft();

int UiCharRenameProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiCharPaidRenameProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
