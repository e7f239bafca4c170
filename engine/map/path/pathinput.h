// Path plane inputs and the plane writer: during a bloat, the walls,
// anchors and portal definitions of every plane are gathered from the
// terrain's walkable outline, the collision layer and the props, and each
// plane's trapezoid map is built and written into sub-chunk 8.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/mathutil.h"
#include "engine/map/mapdata.h"

// One wall of one plane.  The start (x0, y0) is the endpoint with the
// greater y, or the greater x when both have the same y; dx, dy run from
// start to end.
struct PathSegment {
    double x0, y0, x1, y1, dx, dy;
    uint16_t map;
    int16_t portal;             // index among the plane's portal definitions, -1 none
};

// A point inside a walkable region of a plane.
struct PathAnchor {
    double x, y;
    uint32_t map;
};

// A portal of a plane: where it leads, its pair id and the sides (bits 0x1
// and 0x2) it was drawn with.
struct PathPortalDef {
    uint16_t map, otherMap, pairId;
    uint8_t sides;
    uint32_t reserved[2];
};

// Appends the payload of sub-chunk 8 (the u32 plane count, then every
// plane's sub-chunks) to buffer and fills planeProps with one prop index
// per plane (entry 0 for plane 0); false when a plane cannot be built.
bool PathWritePlanes(unsigned contentLevel, MapBloatState* state, uint32_t mapFlags, unsigned startCount,
                     const MathVec2* starts, ITerrain* terrain, IProps* props, ICollision* collision,
                     MsProgress* progress, TArray<uint8_t>* buffer, TArray<uint16_t>* planeProps);
