// The party window: heads-up element 89 ("Party") of the game view, and its
// observer-mode copies (child 134).
//
// PtFrameProc is a shell: on creation it picks, from where the player
// stands, one content panel (observer mode: the observed party; a game
// map: the own party's roster in a scrolling view; otherwise, an outpost:
// the formation panel), and from then on keeps the window's title and
// tint up to date and refits the window whenever a party changes.  The
// content is never switched: a change of map kind makes the game view
// build the window again.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    // Content children of the party window.
    PT_FRAME_CHILD_ROSTER_VIEW = 0,     // game map: view control with the roster page
    PT_FRAME_CHILD_FORMATION = 1,       // outpost
    PT_FRAME_CHILD_OBSERVE = 2,         // observer mode

    // Class messages of the party window.
    PT_FRAME_MSG_PLACEMENT = 70,        // param2 = int*: 0 none, 1 observer, 2-4 formation
    PT_FRAME_MSG_ENTER_MISSION = 71,    // param1 = const PtEnterMission*
    PT_FRAME_MSG_SHOW_PARTY = 72,       // param1 = observed party id
    PT_FRAME_MSG_SELECTION_OPEN = 73,   // param1 = 1 open, 0 closed

    // Messages of the content panels.
    PT_FORMATION_MSG_PLACEMENT = 70,    // param2 = int*
    PT_FORMATION_MSG_HEADER = 71,       // param2 = float*: the header height
    PT_FORMATION_MSG_ENTER_MISSION = 72,// param1 = const PtEnterMission*
    PT_FORMATION_MSG_SELECTION_OPEN = 73,
    PT_OBSERVE_MSG_HEADER = 70,         // param2 = float*
    PT_OBSERVE_MSG_SHOW_PARTY = 71,     // param1 = party id

    // Notifications of the party window to the game view.
    PT_FRAME_NOTIFY_CLOSE = 6,          // param1 = the close record
    PT_FRAME_NOTIFY_SPAWN = 7,          // param1 = party id
    PT_FRAME_NOTIFY_SELECT_MISSION = 8, // param1 = the formation's record

    // Dialog styles.
    PT_FRAME_DLG_GAME = 0x5B,
    PT_FRAME_DLG_OUTPOST = 0x58,
    PT_FRAME_DLG_NO_PARTIES = 0x40,

    PT_FRAME_MIN_WIDTH = 200,
    PT_FRAME_BASE_HEIGHT = 50,
    PT_FRAME_HEADER_PAD = 100,
    PT_FRAME_FIXED_WIDTH = 150,         // outposts without parties
    PT_FRAME_FIXED_HEIGHT = 50,
    PT_FRAME_TINT_ALPHA = 0xBE,
    PT_FRAME_TEXT_TITLE = 1207,
    PT_FRAME_TEXT_SIZE_TITLE = 52068,   // (number 1: size, number 2: limit)
    PT_FRAME_KEY_PARTY = 191,           // the key action shown as the hot key
};

// Message 71: the mission chosen in the mission selection window.
struct PtEnterMission {
    uint32_t mission;
    uint32_t value;
};

int PtFrameProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// Fits a party window (or the minion window) to its panel: at least 200
// wide and as high as the panel below its header plus 100.
void PtFrameFit(unsigned frame);
