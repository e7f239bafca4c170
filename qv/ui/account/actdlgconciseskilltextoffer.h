// The offer of concise skill descriptions, child 7 of the Game frame.  Until
// its skill texts are built the dialog holds a button that closes it.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

int ActDlgSkillTextOfferProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
