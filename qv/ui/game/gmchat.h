// The chat window of the game view: heads-up element 12 ("Chat").
//
// One frame (GmChatProc) holding the state button, the two edit lines
// ("EditMessage" and "EditName", the whisper partner), the filter bar, the
// chat log and the tab bar.  The window has three display states: 0
// collapsed (only the log's fresh lines show), 1 open with the filter bar
// and 2 open for typing.  The state and the selected tab live in the
// preferences (values 1 and 2) and the unsent text in the chat client's
// edit-line store, so the window comes back as it was when the game view
// builds its heads-up display again.
//
// What other windows ask of it: whether the player holds the chat announce
// key (skills, effects and status bars announce the action to the party),
// and the class messages below, which the game view sends.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    CHAT_KEY_ANNOUNCE = 148,            // the key action of the announce key
    CHAT_KEY_COMMAND = 0xC0,            // the key action that opens the line with "/"

    // Class messages of the chat frame.
    GM_CHAT_MSG_COLLAPSE = 70,
    GM_CHAT_MSG_FOCUS_INPUT = 71,
    GM_CHAT_MSG_IS_COLLAPSED = 72,      // param2 = int*: 1 when collapsed
    GM_CHAT_MSG_OPEN = 73,              // when collapsed: state 1
    GM_CHAT_MSG_OPEN_TYPING = 74,       // when collapsed: state 2
    GM_CHAT_MSG_WHISPER = 75,           // param1 = const wchar_t* name, or null

    // Global UI messages the chat frame follows.
    GM_CHAT_UI_GUILD_JOINED = 0x100000C9,
    GM_CHAT_UI_GUILD_LEFT = 0x100000CA,
    GM_CHAT_UI_INSERT_TEXT = 0x10000189,    // param1 = const wchar_t* text
};

// The chat frame's procedure (heads-up element 12).
int GmChatProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// False while observing; otherwise true when any key the key map binds to
// the announce action is held down.  This is also what callers that ask
// whether the chat input is active get: one function for all of them.
bool ChatIsAnnounceKeyDown();
