// The in-game store as the shell sees it: the store frame, child 4 of the
// Game frame, created with a record of three words; its notification 6
// returns to the pre-game.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    STORE_NOTIFY_DONE = 6,
};

// Create parameter of the store frame.
struct StoreCreateRecord {
    uint32_t words[3];
};

int StoreFrameProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The store's click sound.
void StorePlaySound();
