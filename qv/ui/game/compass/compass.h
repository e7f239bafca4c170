// The compass: child 13 ("Compass") of the game view, the round map in the
// corner of the screen with the command flags of the party and its heroes.
// Its control messages below are what the game view, the key commands and
// the map window send it.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    COMPASS_FLAGS = 8,                  // flag 0 the party, 1-7 the heroes in list order
    COMPASS_FLAG_NONE = 8,
};

// Control messages (frame messages of the compass).
enum : unsigned {
    COMPASS_MSG_DROP_WORLD = 70,        // param1 &float[2] normalised screen point; param2 bool* out
    COMPASS_MSG_FLAG_AT = 71,           // param1 &float[2] world point
    COMPASS_MSG_HAS_FLAG = 72,          // param1 bool* out
    COMPASS_MSG_ROUTE = 73,             // param1 knot count, param2 const CharKnot*
    COMPASS_MSG_FLAG_KEY = 74,          // param1 flag 0-7 or 8
    COMPASS_MSG_CLEAR_FLAGS = 75,
    COMPASS_MSG_CURRENT_FLAG = 76,      // param1 int* out
    COMPASS_MSG_FLAG_PLACED = 77,       // param1 flag; param2 bool* out
};

int GmCompassProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The quest burst child (child 0 of the compass).
int GmCompassQuestEffectProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
