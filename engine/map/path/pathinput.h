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

// What the terrain's walkable outline is made from.
struct PathOutlineInput {
    unsigned contentLevel;                  // the top byte of the map flags
    const float* altitudes;                 // tilesX x tilesY, rows from the top, z down
    unsigned tilesX, tilesY;
    float x0, y1;                           // the map's upper-left corner
    bool levelAboveZeroWalkable;            // bit 0 of the map flags
    unsigned startCount;
    const MathVec2* starts;
    unsigned portalPointCount;              // pairs; an odd last point is dropped
    const MathVec2* portalPoints;
};
// Appends the walls of plane 0 (map 0, no portal), shuffled; false (logged)
// when the terrain is too small or a loop cannot be traced.
bool PathTerrainOutline(const PathOutlineInput& in, TArray<PathSegment>* segments);
// The seeded shuffle of the outline: from the last position down to the
// first, a swap with the element at RandNext() mod n (seed 0).
void PathShuffleSegments(PathSegment* segments, unsigned n);

// What the plane inputs are gathered from (already copied out of the
// terrain, the collision layer and the props).
struct PropCollisionPoint;
struct PathGatherSources {
    unsigned contentLevel;
    uint32_t mapFlags;
    const float* altitudes;
    unsigned tilesX, tilesY;
    float x0, y1;                           // the map's upper-left corner
    unsigned startCount;
    const MathVec2* starts;
    unsigned portalPointCount;
    const MathVec2* portalPoints;
    unsigned pointCount;                    // the collision layer's, then the props'
    const PropCollisionPoint* points;
};
// Plane 0's walls from the outline, the start points as anchors of plane
// 0, then the collision points' walls, anchors and portal definitions;
// false (logged) for a start point beyond +-131071, a terrain without an
// outline or plane numbers the lists cannot hold.
bool PathGatherInputs(const PathGatherSources& src, TArray<PathSegment>* segments, TArray<PathPortalDef>* portalDefs,
                      TArray<PathAnchor>* anchors);
// The payload of sub-chunk 8 from gathered lists (each grouped by plane in
// increasing order): planes 0, 1, ... built in turn; false (logged) when a
// plane fails, the numbering has a gap, or fewer than expectedPlanes are
// built.
bool PathWriteGathered(const TArray<PathSegment>& segments, const TArray<PathPortalDef>& portalDefs,
                       const TArray<PathAnchor>& anchors, unsigned expectedPlanes, MsProgress* progress,
                       TArray<uint8_t>* buffer);
