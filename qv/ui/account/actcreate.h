// The account creation wizard, child 1 of the Game frame.  Until its pages
// are built it holds a Cancel button that returns to the login (its
// owner's notification 6).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

int ActCreateProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
