// The account edit wizard, child 2 of the Game frame.  Until its pages are
// built it holds a Cancel button that returns to the login (its owner's
// notification 6).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

int ActEditProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
