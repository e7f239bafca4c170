// Agent doll and the agent name and profession label.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// Messages of the agent name label.
enum : unsigned {
    GM_AGENT_NAME_MSG_AGENT = 70,       // param1 agent id
    GM_AGENT_NAME_MSG_COLOR = 71,       // param1 ARGB of both lines
    GM_AGENT_NAME_MSG_FREEZE = 72,      // param1 0 freezes
    GM_AGENT_NAME_MSG_FORMAT = 73,      // param1 format flags of both lines
    GM_AGENT_NAME_MSG_PLAYER = 74,      // param1 player id
};

// The agent name and profession label.  Not built yet: the label logs so
// once and shows nothing (no size, hidden).
int GmAgentNameProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
