// The observe panel: the party window's content in observer mode, showing
// one observed party.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

int PtObserveProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
