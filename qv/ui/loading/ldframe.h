// Loading screen: the frame shown while the client enters a map.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// Create parameter (the owner's record starts with these words).
struct LdFrameParam {
    uint32_t mapId;
    uint32_t snapshot;      // a rendered picture of the map is allowed
    uint32_t waiting;       // handed to the download tracker
};

enum : unsigned {
    LD_FRAME_MSG_FADE_OUT = 70,
    LD_MAP_NONE = 855,              // never gets a snapshot
    LD_REGION_PICTURES = 27,
};

// Children of the loading frame.
enum : unsigned {
    LD_CHILD_TITLE = 0,
    LD_CHILD_SERVER = 1,
    LD_CHILD_PROGRESS = 2,
    LD_CHILD_MISSION = 3,
    LD_CHILD_STATUS = 4,
    LD_CHILD_FILES = 5,
    LD_CHILD_PICTURE = 6,
    LD_CHILD_DECORATION = 8,
};

// Lines change at most this often.
enum : unsigned { LD_LINE_MIN_MS = 100 };

int LdFrameProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// Archive file id of a region's picture (entry 0 for unknown regions).
unsigned LdRegionPicture(unsigned region);
