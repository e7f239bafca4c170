// The roster row of one player of a party, with the rows of its heroes.
// Not built yet: the roster makes no row of this kind while PtPlayerRowIsBuilt answers
// false.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

int PtPlayerRowProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// Whether the row control exists; logs "not built" and answers false.
bool PtPlayerRowIsBuilt();
