// The roster row of one henchman of a party.
// Not built yet: the roster makes no row of this kind while PtHenchmanRowIsBuilt answers
// false.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

int PtHenchmanRowProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// Whether the row control exists; logs "not built" and answers false.
bool PtHenchmanRowIsBuilt();
