// The re-authentication dialog "ActDlgAuth": logs the current account in
// again when a request needs a renewed login.  The client shell's error box
// shows it for event code 14.  It holds the login screens' credentials
// control with the account fixed; the security character name is the
// controlled player's name (cut before a bracketed suffix, then fixed too)
// or else the remembered one (editable).  Its owner gets notification 6
// once logged in again and 7 when the player cancels.
//
// The password goes from the field into a record on the stack, from there
// to the login, and the record is wiped at once; the field is emptied as
// the login starts.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    ACT_DLG_AUTH_STYLE = 48,                 // style its owner creates it with
    ACT_DLG_AUTH_NOTIFY_DONE = 6,
    ACT_DLG_AUTH_NOTIFY_CANCEL = 7,

    ACT_DLG_AUTH_CHILD_TITLE = 0,
    ACT_DLG_AUTH_CHILD_LOGIN = 1,            // the credentials control
    ACT_DLG_AUTH_CHILD_BTN_LOGIN = 2,
    ACT_DLG_AUTH_CHILD_BTN_CANCEL = 3,
    ACT_DLG_AUTH_CHILD_WAIT = 4,             // network wait while the login runs
    ACT_DLG_AUTH_CHILD_ERROR_RETRY = 5,      // error 11: closing focuses the first empty field
    ACT_DLG_AUTH_CHILD_ERROR_3039 = 6,       // shown as 247; the dialog stays usable
    ACT_DLG_AUTH_CHILD_ERROR = 7,            // any other error

    // Credentials-control styles: the account always fixed and no remember
    // button; the security name fixed too when it is the controlled player's.
    ACT_DLG_AUTH_LOGIN_STYLE_PLAYER = 0x7000,
    ACT_DLG_AUTH_LOGIN_STYLE_PREF = 0x5000,
};

int ActDlgAuthProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The security character name of a player name: the text before the first
// opening square bracket, at most chars - 1 characters (out is always
// terminated); false when that is empty.
bool ActDlgAuthSecurityName(const wchar_t* playerName, wchar_t* out, unsigned chars);
