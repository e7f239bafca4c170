// Network-wait box: a message box with one Cancel button that callers
// create as a child while a server request is pending and destroy when its
// result arrives.  It stays hidden for its first three seconds, so a request
// answered quickly never shows it.  Cancel raises the box's notification 7
// (DLG_MSG_NOTIFY_BTN_2) to the caller, which then cancels the request.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    UI_NET_CANCEL_STR_TEXT = 342,
    UI_NET_CANCEL_STR_CANCEL = 24,
};

// Seconds before the box shows.
constexpr float UI_NET_CANCEL_DELAY = 3.0f;

int UiNetCancelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
