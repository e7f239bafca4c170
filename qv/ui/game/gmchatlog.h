// The chat log ("Log", child 4 of the chat window), the tab bar's class
// ("Tabs") and the state button ("BtnStateSwitch").
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// The log frame: message 70 with 1 while the window is open with filters.
int GmChatLogProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The state button over the game's check button: message 81 with the
// window's state; a click reaches the window as notification 6.
int GmChatStateButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The tab bar over the game's page control: message 79 with the state.
int GmChatPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
