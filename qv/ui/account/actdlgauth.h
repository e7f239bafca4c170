// The re-authentication dialog "ActDlgAuth": logs the current account in
// again when a request needs a renewed login.  Its owner gets notification
// 6 once logged in again and 7 when the player cancels.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    ACT_DLG_AUTH_STYLE = 48,                 // style its owner creates it with
    ACT_DLG_AUTH_NOTIFY_DONE = 6,
    ACT_DLG_AUTH_NOTIFY_CANCEL = 7,
};

int ActDlgAuthProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
