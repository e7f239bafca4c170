// The advertisement page of the chapter page: created as child
// "Advertisement" with the parameter of the carousel's notification 8 (a
// card asking for its advertisement).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

int CrAdvertisementProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
