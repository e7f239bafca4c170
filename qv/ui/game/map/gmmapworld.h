// The world map: one world (continent) of the game as a picture with a
// location tag for every mission and outpost the character may see, the
// character's arrow, the active quest's markers and the explored area.
//
// Two zoom levels: detail (one map unit per pixel, panned by dragging) and
// overview (the world's bounds fitted to the frame), with an animated
// transition between them on large worlds (bounds over 2048 map units).  A
// tag click opens the map information window beside the tag; its Travel,
// or a double click on a tag, asks the UI state machine to travel and the
// world map closes itself half a second later.  When the current area lies
// outside the world picture's bounds an inset with the local map can be
// shown beside the area's place.
//
// The game view creates the frame as its child 133 (style 0xA0) with the
// world index as create parameter.
//
// Units: map units of the world picture (x right, y down).  Frame pixels
// (px, py): px from the left edge, py from the bottom edge.
#pragma once
#include <math.h>
#include <stdint.h>

#include "base/rtl/array.h"
#include "base/rtl/mathutil.h"
#include "engine/frame/frame.h"
#include "engine/gr/grtrans.h"
#include "qv/ui/game/map/gmmaphelpers.h"

class CMapView;

// States of the world map.
enum : unsigned {
    MAP_WORLD_STATE_PAN = 0,
    MAP_WORLD_STATE_PAN_UNUSED = 1,     // treated like PAN, never entered
    MAP_WORLD_STATE_DETAIL = 2,
    MAP_WORLD_STATE_OVERVIEW = 3,
    MAP_WORLD_STATE_ZOOM_IN = 4,
    MAP_WORLD_STATE_ZOOM_OUT = 5,
    MAP_WORLD_STATE_CREATED = 6,
};

// Children of the world-map frame.
enum : unsigned {
    GM_MAP_WORLD_CHILD_CLOSE = 0,
    GM_MAP_WORLD_CHILD_LEAVE_HALL = 1,
    GM_MAP_WORLD_CHILD_INSET_BUTTON = 2,
    GM_MAP_WORLD_CHILD_DIALOG = 3,      // another window's mission dialog
    GM_MAP_WORLD_CHILD_ARROW = 4,
    GM_MAP_WORLD_CHILD_INFO = 5,
    GM_MAP_WORLD_CHILD_INSET = 6,
    GM_MAP_WORLD_CHILD_CAPTION = 7,
    GM_MAP_WORLD_CHILD_TAG_FIRST = 8,   // + mission

    GM_MAP_WORLD_MSG_MOUSE_ENABLE = 70,     // param1: non-zero takes the mouse
    GM_MAP_WORLD_DIALOG_MSG_GET_MISSION = 80,   // to child 3: param1 -> four words
    GM_MAP_WORLD_DIALOG_NOTIFY_CHOSEN = 11,
    GM_MAP_WORLD_NOTIFY_CLOSE = 6,

    GM_MAP_WORLD_TIMER_CLOSE = 0,
    GM_MAP_WORLD_TIMER_ZOOM_OUT = 1,

    GM_MAP_WORLD_KEY_MOVE = 84,
    GM_MAP_WORLD_KEY_INSET = 182,
    GM_MAP_WORLD_PREF_INSET = 70,       // preference flag: the inset is shown

    GM_MAP_WORLD_CURSOR_ZOOM_OUT = 52795,   // detail view of a large world
    GM_MAP_WORLD_CURSOR_ZOOM_IN = 52793,    // overview
    GM_MAP_WORLD_CURSOR_HOT = 11,
    GM_MAP_WORLD_LARGE = 2048,              // map units
    GM_MAP_WORLD_ARROW_SIZE = 32,
};

const float GM_MAP_WORLD_CLICK_SECONDS = 0.2f;      // a press this long zooms out
const float GM_MAP_WORLD_PAN_DISTANCE2 = 9.0f;      // pixels squared of movement that pan instead
const float GM_MAP_WORLD_ZOOM_SECONDS = 0.4f;
const float GM_MAP_WORLD_CLOSE_SECONDS = 0.5f;

// The object of one world-map frame (in the frame's class data slot); open
// for the tests.
struct CMapWorld {
    unsigned frameId = 0;
    unsigned world = 0;
    bool large = false;
    float press[2] = {INFINITY, INFINITY};
    MathSpring2 spring = {0.25f, {0, 0}, {0, 0}, {0, 0}};
    float width = 1, height = 1;
    float m = 1;                        // detail blend: 1 detail, 0 overview
    GrRect visible = {};
    bool visibleValid = false;
    float worldSize[2] = {0, 0};
    GmMapRect bounds = {};
    float lastMouse[2] = {INFINITY, INFINITY};
    CMapView* view = nullptr;
    bool outsideBounds = false;
    bool hasPoint = false;
    unsigned state = MAP_WORLD_STATE_CREATED;
    float progress = 1;
    unsigned phase = 3;
    GmMapRect areaRect = {};
    bool sized = false;                 // a size message with both dimensions arrived
};

// Whether the world map wants a tag for a mission, before the margin test:
// ports (the world's port list is not empty) and restricted (world 3
// without ports and without the character's flag 11) as the tag refresh
// computes them.
bool GmMapWorldTagWanted(unsigned mission, bool ports, bool restricted);
// The inset's rectangle in map units for the area's world-map point (px,
// py), the area's size in map units and the world's bounds: beside the
// point on the side facing the bounds' centre.
GmMapRect GmMapWorldInsetRect(const MathVec2& point, float areaWidth, float areaHeight, const GmMapRect& bounds);
// The eased detail blend of an animation at progress p (0..1):
// 3p^2 - 2p^3.
float GmMapWorldEase(float p);
// The world map of a frame (null when the frame is not one).
const CMapWorld* GmMapWorldGet(unsigned frameId);

int GmMapWorldProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
