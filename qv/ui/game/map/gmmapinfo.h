// Map information window: what the world map opens beside a mission or
// outpost the player picked.  It shows the place's thumbnail, name and
// description, the alliance holding a faction-held place, a district
// picker (or, for places reached through ports, the list of ports) and
// Travel and Cancel; a translucent pointer runs from the window to the
// place.  Travel raises notification 6 to the world map, which reads the
// chosen destination with message 70 and closes the window.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"
#include "engine/frame/framerect.h"

// Create parameter (the anchor: the place's point in the parent's
// coordinates).
struct GmMapInfoCreate {
    uint32_t mission;
    float anchorX, anchorY;
};

// Message 70: the travel destination.
struct GmMapTravelDestination {
    uint32_t language;
    int32_t district;                       // the district number; -1 before one is chosen
    uint32_t mission;
    uint32_t territory;
};

enum : unsigned {
    GM_MAP_INFO_MSG_GET_DESTINATION = 70,   // param1 GmMapTravelDestination*
    GM_MAP_INFO_NOTIFY_TRAVEL = 6,
    GM_MAP_INFO_CHILD_CODE = 5,             // the world map's child code of the window
    GM_MAP_INFO_DLG_STYLES = 0x28,

    // Children.
    GM_MAP_INFO_CHILD_BORDER_THUMB = 0,
    GM_MAP_INFO_CHILD_CANCEL = 1,
    GM_MAP_INFO_CHILD_TRAVEL = 2,
    GM_MAP_INFO_CHILD_DISTRICT = 3,
    GM_MAP_INFO_CHILD_GAP_PORTS = 4,
    GM_MAP_INFO_CHILD_LIST_PORTS = 5,
    GM_MAP_INFO_CHILD_THUMB = 6,
    GM_MAP_INFO_CHILD_TABARD = 7,
    GM_MAP_INFO_CHILD_DESC = 8,
    GM_MAP_INFO_CHILD_TXT_PORTS = 9,
    GM_MAP_INFO_CHILD_TITLE = 10,

    GM_MAP_INFO_POINTER_COLOR = 0x60000000,
    GM_MAP_INFO_TABARD_ART = 175175,
};

// The pointer from the window's content rectangle (y upwards) to the
// anchor (in the window's coordinates): the triangles' vertices, three per
// triangle; returns how many vertices (0, 3 or 6).
unsigned GmMapInfoPointerTriangles(const FrameRectF& content, const FramePointF& anchor, FramePointF out[6]);

int GmMapInfoProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The tabard of the holding alliance with the window's frame art.
int GmMapInfoTabardProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
