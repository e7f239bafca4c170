// The Options window: the options class of the root frame (the keys and
// messages that open the window and the quit confirmation), the window
// itself with its five tabs, and the general page.  Every control applies
// its setting at once and stores it in the preferences.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    // Key actions.
    UI_OPTIONS_KEY_QUIT = 135,
    UI_OPTIONS_KEY_TOGGLE = 141,
    UI_OPTIONS_KEY_CUSTOMIZE = 193,

    // Children of the root that the class owns.
    UI_OPTIONS_CHILD_WINDOW = 0,
    UI_OPTIONS_CHILD_QUIT = 1,

    // Global messages.
    UI_MSG_OPTIONS_CLOSE = 0x1000010F,     // close the window and the quit box
    UI_MSG_OPTIONS_QUIT = 0x1000016C,      // ask to quit
    UI_MSG_OPTIONS_TOGGLE = 0x1000016D,    // open or close the Options window
    UI_MSG_OPTIONS_CUSTOMIZING = 0x10000175,    // param1 1 while the customize tab shows, else 0
    UI_MSG_CHAT_FILTER_CHANGED = 0x1000013D,    // param1 the chat filter level
    UI_MSG_LEAVE_REQUEST = 0x1000009B,          // param2 &{1, 0 quit / 1 leave to the login}

    // Frame styles of the window.
    UI_OPTIONS_STYLE = 0x20,
    UI_OPTIONS_STYLE_PREGAME = 0x1000,     // no key-binding and customize pages
    UI_OPTIONS_STYLE_CUSTOMIZE = 0x2000,   // opens on the customize tab
    UI_OPTIONS_DLG_STYLE = 89,

    // Children of the window.
    UI_OPTIONS_CHILD_VERSION = 0,
    UI_OPTIONS_CHILD_TABS = 1,

    // Tabs (page codes of the tab control).
    UI_OPTIONS_TAB_GENERAL = 0,
    UI_OPTIONS_TAB_GRAPHICS = 1,
    UI_OPTIONS_TAB_SOUND = 2,
    UI_OPTIONS_TAB_KEYS = 3,
    UI_OPTIONS_TAB_CUSTOMIZE = 4,
    UI_OPTIONS_TABS = 5,
    // Item code of the page in the frame list that a scrolling tab holds.
    UI_OPTIONS_PAGE_ITEM = 0,

    // Window preferences of the placement.
    UI_OPTIONS_PREF_WINDOW = 69,
    UI_OPTIONS_PREF_WINDOW_PREGAME = 70,

    // Strings.
    UI_OPTIONS_STR_TITLE = 1345,
    UI_OPTIONS_STR_VERSION = 1346,
    UI_OPTIONS_STR_QUIT = 1145,
    UI_OPTIONS_STR_QUIT_YES = 25,
    UI_OPTIONS_STR_QUIT_NO = 26,
    UI_OPTIONS_STR_QUIT_LOGIN = 58772,
    UI_OPTIONS_STR_LANG_REFUSED = 1382,
    UI_OPTIONS_STR_LANG_STORE = 40930,
    UI_OPTIONS_STR_LANG_NATIVE = 71289,
    UI_OPTIONS_STR_AUDIO_FOLLOWS = 56291,

    // Quit box styles: the two-choice set kept open, plus button 2 in the
    // game view.
    UI_OPTIONS_QUIT_STYLE = 3489792,
    UI_OPTIONS_QUIT_STYLE_GAME = 4096,

    // General page children.
    UI_OPTGEN_CHILD_LANG_LIST = 30,
    UI_OPTGEN_CHILD_AUDIO_LIST = 31,
    UI_OPTGEN_CHILD_FILTER_LIST = 32,
    UI_OPTGEN_CHILD_CLOCK_LIST = 4,
    UI_OPTGEN_CHILD_FLOATER_SLIDER = 33,
    UI_OPTGEN_CHILD_FOV_SLIDER = 34,
    UI_OPTGEN_CHILD_ROTATE_SLIDER = 35,
    UI_OPTGEN_LANGUAGES = 11,              // text languages with a native name
    UI_OPTGEN_AUDIO_FOLLOWS = 0xFFFF,      // data of the audio list's first item
};

// Pushed on the root frame.
int UiOptionsRootProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The Options window (child 0 of the root).
int UiOptionsProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The general page.  Create parameter: null, or a pointer to a u32 that
// disables the chat filter list when non-zero.
int UiOptGeneralProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The tab shown last (kept while the program runs).
unsigned UiOptionsGetRememberedTab();
