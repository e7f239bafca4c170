// The roster row of one player of a party: the player's status bar and,
// below it, one hero row per hero the player brought.  The local player's
// row in an outpost also carries the mark menu; every row shows the assist
// button while its player has called a target.
//
// PtAgentStatusProc is the status bar every roster row uses: the agent
// status bar, a little taller on screens with large pixels.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    PT_PLAYER_CHILD_STATUS = 0,
    PT_PLAYER_CHILD_MARK_MENU = 1,
    PT_PLAYER_CHILD_ASSIST = 2,
    PT_PLAYER_CHILD_HERO_ADD = 3,
    PT_PLAYER_HERO_CHILD_BASE = 4,      // hero rows: hero agent id + 4
    PT_PLAYER_HEROES = 7,
    PT_PLAYER_MARK_SET = 1,             // mark menu items
    PT_PLAYER_MARK_CLEAR = 2,
    PT_PLAYER_MSG_CALL = 0x10000113,    // {caller, called agent, cleared player}
    PT_PLAYER_MSG_GET_HERO = 84,        // param1 slot; param2 uint32_t*: hero agent id (0 = free)
    PT_PLAYER_MAP_NO_HEROES = 0x4000000,    // mission flag: no heroes added here
};

// Create parameter: {party id, const PartyMember*} (pointer-sized words).
int PtPlayerRowProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The hero-add list of the local player's row in an outpost: a drop list
// whose first item (50539) adds nothing, then the player's idle heroes by
// primary profession; choosing one sends game message 33.  It shows while
// the party has room and fewer heroes than min(pool, 7).
int PtHeroAddProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// Create parameter (optional): pointer to the agent id.
int PtAgentStatusProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
