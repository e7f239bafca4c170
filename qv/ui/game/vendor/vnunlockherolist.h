// The hero list of the hero unlock page: the hero detail (doll, name,
// profession, description) on top and the hero entries in a scrolling
// list below; the selection is told to the page.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"
#include "qv/ui/game/vendor/vnunlockhero.h"

int VnUnlockHeroListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int VnUnlockHeroDetailProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
