// The chat log ("Log", child 4 of the chat window), the tab bar's class
// ("Tabs") and the state button ("BtnStateSwitch").
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    GM_CHAT_LOG_UI_FILTER_LEVEL = 0x1000013D,   // the chat filter level changed: lines decode again
    GM_CHAT_STATE_ART = 0x010231A5,             // 64 x 64: the state button's two 40 x 32 images
    GM_CHAT_TAB_ART = 0x01021163,               // 32 x 32: the tab buttons' art
    GM_CHAT_TAB_MARGIN = 8,                     // units left and right of a tab's label
};

// The log frame: message 70 with 1 while the window is open with filters.
int GmChatLogProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// One line of the log (an item of the log's frame list).
int GmChatLineProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The class of the log view's page: a left margin for the scroll bar.
int GmChatLogPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The state button over the game's check button: message 81 with the
// window's state; a click reaches the window as notification 6.
int GmChatStateButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The tab bar over the game's page control: message 79 with the state.
int GmChatPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The tab bar's buttons: the tab art instead of the button's background.
int GmChatTabButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
