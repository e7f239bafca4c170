// Condition dots of an agent status bar (its child 5): up to four dots for
// conditions of the agent's character view and one combo image, drawn from
// the right edge leftward.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    GM_AGENT_DOT_CHILD_COMBO = 0,       // children 1-4: dots 0-3
    GM_AGENT_DOTS = 4,
    GM_AGENT_DOT_MSG_SET_AGENT = 70,    // param1 agent id
    GM_AGENT_DOT_STATUS_MASK = 0x8882,  // the view flags behind the dots
    GM_AGENT_DOT_COMBO_STATES = 4,      // combo states 1-3 have an image
    GM_AGENT_DOT_SIDE = 16,
    GM_AGENT_DOT_ART = 143004,          // 4 dots of 16 x 16
    GM_AGENT_DOT_COMBO_ART = 164481,    // 3 combo images of 16 x 16
};

int GmAgentStatusDotProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The view status flag of a dot (0-3): 0x80, 0x2, 0x800, 0x8000.
uint32_t GmAgentStatusDotFlag(unsigned dot);
// The combo image of a combo state: -1 for none (state 0, and states of 4
// or more, which no image belongs to).
int GmAgentStatusComboImage(unsigned comboState);
