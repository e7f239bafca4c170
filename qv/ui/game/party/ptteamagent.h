// The roster row of one minion of a party: a status bar and, for a minion
// with a commander record (a pet), the commander button that opens and
// closes its pet commander window.  Minions are numbered after the heroes.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    PT_TEAM_AGENT_CHILD_STATUS = 0,
    PT_TEAM_AGENT_CHILD_COMMANDER = 1,
    PT_TEAM_AGENT_MSG_GET_NUMBER = 0x100001A4,  // {agent id, unsigned* out}
    PT_TEAM_AGENT_CLOSE = 0x100001AA,           // {agent id, 0}: close its pet window
    PT_TEAM_AGENT_CLOSED = 0x100001AB,          // agent id: its pet window closed
    PT_TEAM_AGENT_IS_OPEN = 0x100001AC,         // {agent id, int* out}
    PT_TEAM_AGENT_OPEN = 0x100001AD,            // {agent id, 0}: open its pet window
    PT_TEAM_AGENT_OPENED = 0x100001AE,          // agent id: its pet window opened
};

// Create parameter: {party id, const uint32_t* agent id} (pointer-sized words).
int PtTeamAgentRowProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
