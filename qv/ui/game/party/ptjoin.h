// The join panel of the formation: the invitations the player's party
// received, in an incoming-invitations roster that keeps one selected, with
// accept and decline buttons for the party's leader.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    PT_JOIN_CHILD_VIEW = 0,
    PT_JOIN_CHILD_ACCEPT = 1,
    PT_JOIN_CHILD_DECLINE = 2,
};

int PtJoinProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
