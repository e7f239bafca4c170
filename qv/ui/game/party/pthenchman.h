// The roster row of one henchman of a party: a status bar that reports
// its selection.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// Create parameter: {party id, const PartyHenchman*} (pointer-sized words).
int PtHenchmanRowProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
