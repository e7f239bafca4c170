// The party formation panel: the party window's content in an outpost,
// from which a party is built, invited, joined and sent into a mission.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

int PtFormationProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
