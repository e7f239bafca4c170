// The unlock notice: a small framed pop-up of the game view's frame queue
// "UnlockBlurb" that announces a hero, an item, a mission or a skill the
// account or the character has gained.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    GM_UNLOCK_TYPE_HERO = 0,
    GM_UNLOCK_TYPE_ITEM = 1,
    GM_UNLOCK_TYPE_MISSION = 2,
    GM_UNLOCK_TYPE_SKILL = 3,
    GM_UNLOCK_TYPES = 4,

    // Children of a notice.
    GM_UNLOCK_CHILD_ICON = 0,           // item icon
    GM_UNLOCK_CHILD_DOLL = 1,           // hero figure
    GM_UNLOCK_CHILD_SKILL = 2,          // skill image
    GM_UNLOCK_CHILD_MISSION = 3,        // mission picture
    GM_UNLOCK_CHILD_TITLE = 4,
    GM_UNLOCK_CHILD_NAME = 5,           // user data: the unlock type
    GM_UNLOCK_CHILD_DESCRIPTION = 6,

    GM_UNLOCK_TIMER = 0,
    GM_UNLOCK_COMM_CHANNEL = 10,
};

// The notice's create parameter; `data` points to the parameter record of
// the broadcast (AccountUiFlagSet for a hero, AccountUiUnlockSet for an
// item, CharUiProgressBit for a mission, {skill id, 0} for a skill).  The
// notice reads it while it is created and keeps no pointer to it.
struct GmUnlock {
    uint32_t type;
    const void* data;
};

// Seconds a notice of a decoded description stays up (the 1 s fade-in
// allowance not counted): 1 + 0.075 per character, at least 6.
float GmUnlockDisplaySeconds(const wchar_t* description);

// The notice; the game view enqueues it in its queue "UnlockBlurb".
int GmUnlockBlurbProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
