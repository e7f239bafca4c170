// The login frame "ActFrLogin", child 0 of the pre-game scene: it owns the
// login dialog and, once the login succeeded, tells its parent
// (notification 6 with the address of a word holding the address of its
// copy of the login result).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// Create parameter, handed on to the login dialog.
struct ActFrLoginParam {
    const wchar_t* accountText;
};

enum : unsigned {
    ACT_FR_LOGIN_CHILD_LOGIN = 11,          // the login dialog
    ACT_FR_LOGIN_NOTIFY_LOGGED_IN = 6,
    ACT_FR_LOGIN_NOTIFY_CREATE_ACCOUNT = 7,
    ACT_FR_LOGIN_NOTIFY_PASSED_ON = 8,
};

int ActFrLoginProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
