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
