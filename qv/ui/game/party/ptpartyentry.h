// The roster row of one invitation, naming the other party by its leader.
// Not built yet: the roster makes no row of this kind while PtInviteRowIsBuilt answers
// false.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

int PtInviteRowProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// Whether the row control exists; logs "not built" and answers false.
bool PtInviteRowIsBuilt();
