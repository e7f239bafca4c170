// The pre-game scene "UiPregame", child 5 of the Game frame: it owns the
// login frame (child 0), character select (child 1) and the play-style page
// (child 2), relays their notifications to the Game frame and answers the
// UI state while the player is not in the game.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// Create parameter: the stored account text, or null.
struct UiPregameParam {
    const wchar_t* accountText;
};

// Frame message 79 (param2): the command line's login.
struct UiPregameAutoLogin {
    const wchar_t* account;
    const wchar_t* password;
    const wchar_t* character;
};

enum : unsigned {
    PREGAME_CHILD_LOGIN = 0,
    PREGAME_CHILD_SELECT = 1,
    PREGAME_CHILD_PLAYSTYLE = 2,

    // Notifications to the Game frame.
    PREGAME_NOTIFY_CREATE_ACCOUNT = 6,
    PREGAME_NOTIFY_LOGOUT = 7,
    PREGAME_NOTIFY_EDIT_RESET = 9,
    PREGAME_NOTIFY_STORE = 10,
    PREGAME_NOTIFY_ACCOUNT_DATA = 11,
    PREGAME_NOTIFY_PLAY = 12,
    PREGAME_NOTIFY_ACCOUNT_TEXT = 13,
    PREGAME_NOTIFY_TRANSFER = 14,
};

int PregameSceneProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
