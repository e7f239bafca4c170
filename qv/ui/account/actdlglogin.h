// The login dialog "Login", child 11 of the login frame: starts the login
// with the account, password and security character name and reports its
// result to the login frame.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

struct GcLoginResult;

enum : unsigned {
    ACT_DLG_LOGIN_CHILD_WAIT = 11,          // network wait while a login runs
    ACT_DLG_LOGIN_CHILD_ERROR = 12,         // error box of a failed login
    ACT_DLG_LOGIN_CHILD_ERROR_3039 = 10,

    // Frame message 70 (param1: the password): logs in with it.
    ACT_DLG_LOGIN_MSG_LOGIN = 70,

    ACT_DLG_LOGIN_NOTIFY_OK = 6,            // param1: ActDlgLoginResult*
    ACT_DLG_LOGIN_NOTIFY_CREATE = 7,
    ACT_DLG_LOGIN_NOTIFY_STEP = 10,

    ACT_DLG_LOGIN_ACCOUNT_CHARS = 64,
    ACT_DLG_LOGIN_TEXT_BAD_ACCOUNT = 1276,
};

struct ActDlgLoginResult {
    const GcLoginResult* login;
    uint32_t emailStatus;
};

int ActDlgLoginProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
