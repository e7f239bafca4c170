// The in-game map window "MapWindow" and the world map's inset.
//
// The window shows the area the character is in, either on the world
// picture of its continent (world-picture mode, through a CMapView) or as
// the area's own picture (mission-image mode: while observing, or when the
// area's mission record names a picture and its map flags hold 0x40000
// outside an outpost).  Over it lie the party and hero flags, the
// character client's map markers, the agents of an observed match and an
// arrow for the point the map follows.
//
// The window is a stack of layers (IMapLayer) owned by the frame procedure
// GmMapWindowProc together with its camera.  A frame created with style
// bit GM_MAP_WINDOW_STYLE_INSET is the world map's inset: a fixed 1:1
// camera on the middle of the area and a callout from its frame to the
// anchor point set by GM_MAP_WINDOW_MSG_SET_ANCHOR.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    GM_MAP_WINDOW_STYLE_INSET = 0x1000,     // the world map's inset camera
    GM_MAP_WINDOW_MSG_SET_ANCHOR = 70,      // param1 -> two floats, the parent's coordinates
    GM_MAP_WINDOW_NOTIFY_DROP = 6,          // param1 -> the dropped world point (two floats)
    GM_MAP_WINDOW_MSG_FIRST = 0x10000000,   // global UI messages forwarded to every layer
    GM_MAP_WINDOW_MSG_LAST = 0x10000166,
};

// The map window's frame procedure (the game view's window row "MapWindow",
// and the world map's inset with style GM_MAP_WINDOW_STYLE_INSET).
int GmMapWindowProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// Whether the current area is shown as its own picture: while observing;
// otherwise when the current mission record names a picture, the current
// map's flags hold 0x40000 and the map is not an outpost.
bool GmMapTestMissionFlag();
