// Notify texts: text items of the game view's "NotifyText" queue (UI
// message 0x100000A0 with the coded text) that fade in when the queue
// makes them current, stay max(4, reading time + 1) seconds and fade out.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    GM_NOTIFY_TEXT_CHILD_TEXT = 0,
    GM_NOTIFY_TEXT_TIMER = 0,
};
const float GM_NOTIFY_TEXT_MIN_SECONDS = 4.0f;

// Create parameter: the coded text (not empty).
int GmNotifyTextProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The item's time in seconds (0 while unknown), for the tests.
float GmNotifyTextGetSeconds(unsigned frameId);
