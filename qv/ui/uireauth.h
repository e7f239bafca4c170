// Re-authentication frame: a line asking the player to log in again and a
// button that opens the account-credentials dialog.  The friends window
// shows it while its login-server data needs a fresh login.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    UI_REAUTH_CHILD_BUTTON = 0,
    UI_REAUTH_CHILD_TEXT = 1,
    UI_REAUTH_CHILD_DIALOG = 2,
};

int UiReauthProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
