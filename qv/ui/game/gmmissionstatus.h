// The heads-up element "MissionStatus": the item (key 0) of the game view's
// placement container 85.  It stacks up to three status panels (redirect,
// party wait, game clock) above the score boxes of the current match.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    MISSION_STATUS_CHILD_BOXES = 0,
    MISSION_STATUS_CHILD_REDIRECT = 1,
    MISSION_STATUS_CHILD_PARTY_WAIT = 2,
    MISSION_STATUS_CHILD_CLOCK = 3,

    MISSION_STATUS_MSG_LEADER = 70,         // element: param1 the leader notice's value
    MISSION_STATUS_PANEL_MSG_UPDATE = 70,   // panel: param1 const MissionStatusPanelRecord*

    // Panel children.
    MISSION_STATUS_PANEL_CHILD_BTN_READY = 0,   // text 1210
    MISSION_STATUS_PANEL_CHILD_BTN_LEAVE = 1,   // text 24
    MISSION_STATUS_PANEL_CHILD_BTN_TOURN = 2,   // text 63139
    MISSION_STATUS_PANEL_CHILD_CLOCK = 3,
    MISSION_STATUS_PANEL_CHILD_TEXT = 4,

    // Panel flags.
    MISSION_STATUS_FLAG_RED = 0x01,
    MISSION_STATUS_FLAG_BTN_READY = 0x02,
    MISSION_STATUS_FLAG_ATTENTION = 0x04,
    MISSION_STATUS_FLAG_BTN_LEAVE = 0x08,
    MISSION_STATUS_FLAG_TIP_LOOK = 0x10,
    MISSION_STATUS_FLAG_BTN_TOURN = 0x40,

    // Timer types.
    TIMER_TYPE_NONE = 0,
    TIMER_TYPE_COUNT_DOWN = 1,
    TIMER_TYPE_COUNT_UP = 2,
    TIMER_TYPE_MISSION_CLOCK = 3,

    MISSION_STATUS_UI_CLOCK_SHOWN = 0x10000092,     // param2 const MsnClockShown*
    MISSION_STATUS_UI_CLOCK_REMOVED = 0x10000091,
    MISSION_STATUS_UI_PARTY_NOTICE = 0x1000012B,    // param1 const uintptr_t[3] {text, leave flag, seconds}
    MISSION_STATUS_UI_TOURN_NOTICE = 0x1000013B,    // param1 const uintptr_t[4] {text, flags, id, seconds}
    MISSION_STATUS_UI_PARTY_SELECTION = 0x10000116, // param1 const uint32_t[1]
    MISSION_STATUS_UI_PARTY_STATE = 0x1000012E,     // param1 const uint32_t[1]
    MISSION_STATUS_UI_TOURN_QUERY = 0x10000186,     // param2 uint32_t*: 1 while the window is open
    MISSION_STATUS_UI_TOURN_OPEN = 0x10000187,      // param1 const uint32_t* panel id
    MISSION_STATUS_UI_TOURN_SHOWN = 0x10000188,     // param1 1 opened, 0 closed
    MISSION_STATUS_UI_READY = 0x100001A2,           // param1 const uint32_t* panel id
};

// Class message 70 of a panel: what it shows.
struct MissionStatusPanelRecord {
    uint32_t clockSeconds;
    uint32_t reserved;
    uint32_t flags;
    const wchar_t* text;        // coded; empty or null for none
    uint32_t timerType;
    uint32_t panelId;
};

// The panel flags for the tournament notice's flags word.
uint32_t GmMissionStatusTournFlags(uint32_t flags);

int GmMissionStatusProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int MissionStatusPanelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
