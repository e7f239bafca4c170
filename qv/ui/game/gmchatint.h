// The chat window's object and tables, shared by the window (gmchat.cpp),
// its input line (gmchatinput.cpp) and its log (gmchatlog.cpp).
//
// The window object lives in the chat frame's class data from frame message
// 9 to 11.  GmChatSetState is the only writer of m_state and m_tab; the
// input line reads them and calls the operations below.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    CHAT_TABS = 6,                      // tabs 0-5; 6 = none yet
    CHAT_TAB_WHISPER = 5,
    CHAT_STATES = 3,                    // 0 collapsed, 1 filters, 2 typing; 3 = none yet
    CHAT_STATE_COLLAPSED = 0,
    CHAT_STATE_FILTERS = 1,
    CHAT_STATE_TYPING = 2,

    // Children of the chat frame.
    GM_CHAT_CHILD_STATE_BUTTON = 0,     // "BtnStateSwitch"
    GM_CHAT_CHILD_EDIT_MESSAGE = 1,     // "EditMessage"
    GM_CHAT_CHILD_EDIT_NAME = 2,        // "EditName"
    GM_CHAT_CHILD_FILTERS = 3,          // "Filters"
    GM_CHAT_CHILD_LOG = 4,              // "Log"
    GM_CHAT_CHILD_TABS = 5,             // "Tabs"

    // Tab flags.
    GM_CHAT_TAB_NOT_OBSERVING = 0x1,    // disabled while observing
    GM_CHAT_TAB_GUILD = 0x2,            // disabled outside a guild

    GM_CHAT_FILTER_BUTTONS = 6,
    GM_CHAT_MESSAGE_LIMIT = 121,        // "EditMessage"; whisper tab: 120 minus the name
    GM_CHAT_NAME_LIMIT = 20,            // "EditName"
    GM_CHAT_TEXT_NONE = 100298,

    // Preferences.
    GM_CHAT_PREF_VALUE_STATE = 1,
    GM_CHAT_PREF_VALUE_TAB = 2,
    GM_CHAT_PREF_FLAG_OUTPOST_HINT = 47,

    // Texts.
    GM_CHAT_TEXT_HINT_OUTPOST = 728,
    GM_CHAT_TEXT_HINT_WHISPER = 729,
    GM_CHAT_TEXT_HINT_NAME = 730,

    // Messages to the children.
    GM_CHAT_LOG_MSG_ACTIVE = 70,            // "Log": param1 = 1 in state 1
    GM_CHAT_PAGE_MSG_STATE = 79,            // "Tabs": param1 = state
    GM_CHAT_STATE_BTN_MSG_STATE = 81,       // "BtnStateSwitch": param1 = state
    GM_CHAT_INPUT_MSG_REDRAW = 84,          // an edit line with the input-line class
    GM_CHAT_INPUT_MSG_WARNING = 85,         // param1 = text id, 100298 removes the tip

    // Key registration flags of the frame system.
    GM_CHAT_KEY_FLAG_TAB = 0x20,
    GM_CHAT_KEY_FLAG_COMMAND = 4,
    GM_CHAT_KEY_FLAG_ALL = 5,           // the all-keys registration after a tab hot key
};

// A row of the tab table, in the order the tabs are added.
struct GmChatTab {
    int pageCode;
    unsigned flags;             // GM_CHAT_TAB_*
    unsigned title;             // text id
    unsigned titleObserving;    // text id while observing, GM_CHAT_TEXT_NONE = the title
    unsigned hotKey;            // frame key code
    unsigned commType;          // the channel written to
    wchar_t designator;         // the channel's first character
};
extern const GmChatTab GM_CHAT_TABS[CHAT_TABS];
// The row of a tab (page code), null for another value.
const GmChatTab* GmChatTabRow(int tab);

// A channel (comm type) as the window and the log show it.
struct GmChatChannel {
    int tab;                    // -1 none
    wchar_t designator;         // 0 none
    int filterButton;           // -1 none
    unsigned filterLabel;       // text id
    unsigned filterLabelObserving;
    unsigned textColor;         // ARGB
    unsigned nameColor;         // ARGB
};
extern const GmChatChannel GM_CHAT_CHANNELS[];      // COMM_TYPES rows

struct GmChat {
    unsigned m_frameId;
    bool m_sent;                // a text was sent by this window (preference value 2 stored)
    int m_state;                // CHAT_STATE_*, CHAT_STATES before the first
    int m_tab;                  // 0-5, CHAT_TABS before the first
    unsigned m_swapIndex;       // class slot whose procedure follows the state
    uint32_t m_failureFlags;    // character check of the input text
    bool m_inGuild;
};

// The filter bar ("Filters"): six check buttons that show or hide channels.
int GmChatFiltersProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The only writer of m_state and m_tab (see gmchat.cpp).
void GmChatSetState(GmChat* chat, int state, int tab);
// A tab chosen by the player: the whisper tab starts a whisper, another tab
// opens the window (state 2 when collapsed), clears the message line and
// focuses it.  Nothing for a missing or disabled tab.
void GmChatSelectTab(GmChat* chat, int tab);
// Starts a whisper (name null: the last partner when the name line is
// empty); false when the whisper tab is not available.
bool GmChatStartWhisper(GmChat* chat, const wchar_t* name);
// The tab itself when the tab bar has it enabled, else the first that is.
int GmChatChooseTab(const GmChat* chat, int tab);
// Whether the tab bar has the page and its button is enabled.
bool GmChatIsTabAvailable(const GmChat* chat, int tab);
// Re-sets the limit of "EditMessage": 121, in the whisper tab 120 minus
// the length of the whisper name.
void GmChatUpdateMessageLimit(GmChat* chat);
// The tab whose hot key is key, -1 when none.
int GmChatTabOfHotKey(unsigned key);
// A child of the chat frame (GM_CHAT_CHILD_*), 0 when missing.
unsigned GmChatChild(const GmChat* chat, unsigned child);
