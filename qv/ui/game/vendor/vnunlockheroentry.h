// A hero entry of the hero unlock page's list: the hero's name and
// profession and its price (red when the unlock points fall short) or its
// unlocked state.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"
#include "qv/ui/game/vendor/vnunlockhero.h"

// Create parameter: the hero offer record (const CharHeroUnlockEntry*).
int VnUnlockHeroEntryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
