// The root frame "Root": the one top-level frame of the client.  It holds
// the title-bar buttons of the borderless window and the frame "Game" (the
// UI state machine); it drives the per-frame work of the download manager
// and the text cache while no game view does, follows the window's size
// and position into the preferences, applies the UI scale when the screen
// changes, opens web links, and takes the global keys: screenshots, the
// performance display, hiding the interface and the alternate language.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    // Key actions.
    UI_ROOT_KEY_PERF = 41,                  // with Shift
    UI_ROOT_KEY_HIDE_INTERFACE = 72,        // with Ctrl and Shift
    UI_ROOT_KEY_SCREENSHOT = 174,
    UI_ROOT_KEY_ALT_LANGUAGE = 187,         // while held

    // Children.
    UI_ROOT_CHILD_GAME = 2,
    UI_ROOT_CHILD_BTN_EXIT = 3,
    UI_ROOT_CHILD_BTN_RESTORE = 4,
    UI_ROOT_CHILD_BTN_MIN = 5,
    UI_ROOT_CHILD_RATING = 6,
    UI_ROOT_CHILD_URL_WARNING = 8,
    UI_ROOT_CHILD_NOTICE = 9,

    // Styles of the title-bar buttons.
    UI_ROOT_BTN_STYLE = 0x20000,
    UI_ROOT_BTN_STYLE_RESTORE = 0x1000000,
    UI_ROOT_BTN_STYLE_MIN = 0x800000,
    // The title-bar buttons' art: 21 x 21 cells in 128 x 32, two per button.
    UI_ROOT_ART_TITLE_BUTTONS = 143762,

    // Global messages: the game view takes the per-frame work over, and
    // gives it back.
    UI_MSG_GAME_VIEW_STARTED = 0x10000013,
    UI_MSG_CHAT_SPOKEN = 0x1000007F,            // {channel, text, sender (coded)}
    UI_MSG_CHAT_SPOKEN_PREFIXED = 0x10000080,   // {channel, text, sender, prefix}
    UI_MSG_CHAT_PLAYER = 0x10000081,            // {channel, text, player id}
    UI_MSG_GAME_VIEW_STARTED_2 = 0x1000006F,
    UI_MSG_GAME_VIEW_LEFT = 0x1000009B,
    // A web link was opened (param2: its UTF-8 text); the warning before it
    // was confirmed (the same).
    UI_MSG_URL_OPENED = 0x1000017D,
    UI_MSG_URL_CONFIRMED = 0x1000017C,
    // The notice dialog: show it (param1: a value, 0 = none); its answer.
    UI_MSG_NOTICE_SHOW = 0x1000017E,
    UI_MSG_NOTICE_ANSWER = 0x10000180,
    // The hourly rating notice: start its timer, stop it.
    UI_MSG_RATING_START = 0x10000142,
    UI_MSG_RATING_STOP = 0x10000143,

    // Strings of the web-link warning and the notice dialog.
    UI_ROOT_STR_URL_WARNING = 68604,
    UI_ROOT_STR_URL_WIKI = 69099,
    UI_ROOT_STR_URL_DONT_ASK = 68605,
    UI_ROOT_STR_NOTICE = 87737,
    UI_ROOT_STR_OK = 23,
    UI_ROOT_STR_CANCEL = 24,
    UI_ROOT_STR_NEW_LINE = 7,
};

int UiRootProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The hourly age-rating notice (child 6 "RatingKorea"): the rating art over
// the frame for 3.5 s, then a fade out and its end.
int UiRatingProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The title-bar buttons "BtnExit", "BtnRestore" and "BtnMin".
int UiRootButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// Opens a web link (UTF-8) in the system's browser; a full-screen game
// window is minimised first.  Then broadcasts UI_MSG_URL_OPENED.
void UiRootOpenUrl(const char* url);
