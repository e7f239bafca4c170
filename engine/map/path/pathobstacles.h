// Path obstacles: the groundcover objects of a map as circles in a grid of
// 1024-unit cells over the map rectangle (row 0 along its top edge), stored
// as sub-chunk 13 of the path layer.  A circle touching several cells
// (widened by 100 units) is stored in each of them.
//
// Sub-chunk payload, little-endian: u16 width, u16 height, u16 count; per
// cell in row-major order a byte count and a u16 first entry; count entries
// of f32 x, y, radius.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/mathutil.h"

struct MapRect;
struct IZones;

enum : unsigned {
    PATH_OBSTACLE_CELL = 1024,
};

struct PathObstacleCell {
    uint32_t count;
    const MathCircle* first;
};

struct ObstacleSet {
    uint32_t width, height;
    TArray<PathObstacleCell> cells;
    TArray<MathCircle> obstacles;
};

// Reads the payload at *cursor; false when it ends early or a cell names
// entries the set does not hold.  The cursor is left after the payload.
bool PathObstaclesRead(ObstacleSet* set, const uint8_t** cursor, const uint8_t* end);
void PathObstaclesClear(ObstacleSet* set);
// Whether the point lies strictly inside an obstacle.
bool PathObstaclesContain(const ObstacleSet* set, const MapRect& rect, const MathVec2& point);
// The fraction t of vector at which a circle of agentRadius moving from
// start first touches an obstacle (+infinity when none), with the
// obstacle's centre and radius; only the first crossed cell yielding one
// counts.
float PathObstaclesFindNearest(const ObstacleSet* set, const MapRect& rect, const MathVec2& start,
                               const MathVec2& vector, float agentRadius, const MapRect& clipRect,
                               MathVec2* centre, float* radius);

// The build from groundcover placements and the writer.  A build past the
// stored form's limits (255 circles a cell, 65535 in all, 65535 cells a
// side) or with a negative or undefined radius fails with a log line.
struct PathObstaclePlacement {
    float x, y, radius;
};
bool PathObstaclesBuild(const MapRect& rect, unsigned placementCount, const PathObstaclePlacement* placements,
                        ObstacleSet* set);
bool PathObstaclesWrite(const ObstacleSet* set, TArray<uint8_t>* buffer);
// Bloat step of the obstacles: the groundcover placements of the zones
// (minimum level 2, with a radius) built into a set and written as the
// payload of sub-chunk 13 into buffer.
bool PathObstaclesBloat(const MapRect& rect, IZones* zones, TArray<uint8_t>* buffer);
