// Mercenary roster: the name-confirmation dialog's shared routines.  A
// name-entry dialog (the roster's dismissal, the character delete dialog)
// asks the player to type a name before its confirm button works; both
// dialogs hand their notifications and size query to these routines.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"
#include "engine/frame/framerect.h"

// Children of a name-confirmation dialog.
enum : unsigned {
    GM_NAME_DIALOG_CHILD_TEXT = 0,      // the message
    GM_NAME_DIALOG_CHILD_EDIT = 1,      // the typed name
    GM_NAME_DIALOG_CHILD_ACCEPT = 2,    // enabled while the typed name matches
    GM_NAME_DIALOG_CHILD_CANCEL = 3,
    GM_NAME_DIALOG_TEXT_WIDTH = 300,    // width the text and the edit are measured at
    GM_NAME_DIALOG_BUTTON_WIDTH = 120,
    GM_NAME_DIALOG_MIN_WIDTH = 240,
    GM_NAME_DIALOG_NOTIFY_ACCEPTED = 6, // param1: the expected name
    GM_NAME_DIALOG_NOTIFY_CANCELLED = 7,
};

// Handles a notification of one of the dialog's children: the edit's
// change (6) enables the accept button exactly when the typed text,
// normalised (GameNameNormalize), equals expectedName; accept raises
// notification 6 with expectedName and cancel notification 7 with 0 at
// the dialog's parent, each then destroying the dialog while it is still
// valid.  True when the notification was one of these.
bool GmNameDialogNotify(unsigned dialog, const FrameNotifyRecord* notification, const wchar_t* expectedName);

// Answers the dialog's size query: the text and the edit measured at width
// 300, the buttons at 120; the width is the larger of the first two, at
// least 240; the height both heights, two font heights and the taller
// button.
void GmNameDialogLayout(unsigned dialog, const FrameSizeQuery* query);

// ---- the roster window ----
// Children of the window ("MercenaryRoster", row 24; form
// "GmView-MercenaryRoster").
enum : unsigned {
    GM_MERC_CHILD_APPLY = 0,            // dismiss the selected mercenary (asks the name)
    GM_MERC_CHILD_CANCEL = 1,
    GM_MERC_CHILD_RANDOM = 2,           // hire: the current character becomes the slot's mercenary
    GM_MERC_CHILD_PREVIEW = 3,
    GM_MERC_CHILD_SPINNER = 4,          // the chatter choice
    GM_MERC_CHILD_COST = 5,             // the chatter's text
    GM_MERC_CHILD_INFO = 6,
    GM_MERC_CHILD_PICKER = 7,
    GM_MERC_CHILD_DIALOG = 8,           // the name confirmation, made on demand
    GM_MERC_CHATTERS = 14,
    GM_MERC_ACCOUNT_VALUE_FIRST = 119,  // account values 119-121 count the slots
    GM_MERC_ACCOUNT_VALUES = 3,
    GM_MERC_TEXT_NAME = 93646,          // the dialog's message, %str1% the name
    GM_MERC_TEXT_ALREADY = 93733,       // the character already is a mercenary
    GM_MERC_TEXT_HIRE = 93734,
    GM_MERC_MSG_SELECT = 85,            // picker and preview: param1 the slot
    GM_MERC_MSG_ICON_COUNT = 86,        // picker
    GM_MERC_MSG_REFRESH = 87,           // picker
    GM_MERC_MSG_ICON_SELECTED = 84,     // icon: param1 selected
    GM_MERC_NOTIFY_SLOT = 8,            // picker to window, icon to picker: param1 the slot
    GM_MERC_MSG_STATE = 90,             // window: param2 GmMercenaryRosterState* (tests)
};

struct GmMercenaryRosterState {
    int selected;
    unsigned chatter;
    unsigned slotCount;
};

// The number of mercenary slots: the account values 119-121 added, at
// most 8.
unsigned GmMercenaryRosterSlotCount();
// Chatter text of an index, the index wrapped into 0-13.
unsigned GmMercenaryRosterChatterText(int chatter);

int GmMercenaryRosterProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmMercenaryRosterPickerProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmMercenaryRosterIconProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmMercenaryRosterPreviewProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The name confirmation dialog: create parameter the expected name (copied).
int GmNameDialogProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
