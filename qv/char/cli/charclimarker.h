// Map markers, the party's command flag, compass drawings and pings, data
// files the server asks for, and the map-entry reset: the records the
// character client broadcasts for them (valid only during the broadcast).
#pragma once
#include <stdint.h>

#include "qv/char/charclimsg.h"

enum : unsigned {
    CHAR_UI_MAP_RESET = 0x10000013,         // no parameters
    CHAR_UI_MARKER = 0x1000008F,            // the marker id as first parameter
    CHAR_UI_MINIMAP_DRAW = 0x1000009C,      // CharUiMinimapDraw
    CHAR_UI_MINIMAP_PING = 0x1000009D,      // CharUiMinimapPing
    CHAR_UI_PARTY_FLAG = 0x1000009F,        // CharPosition (charcliint.h), a copy
    // Data files the server asks for go to the download manager at high
    // priority, without the files they depend on.
    CHAR_FILE_NEEDED_FLAGS = 0x14,
};

struct CharUiMinimapDraw {
    uint32_t word;
    uint32_t value;
    uint32_t count;
    const CharKnot* knots;
};
struct CharUiMinimapPing {
    int32_t x;
    int32_t y;
    uint32_t value;
};
