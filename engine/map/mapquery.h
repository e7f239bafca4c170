// Map queries: the questions the game asks of the current map (altitudes,
// walking distances and walks, line of sight, intersections, surface kinds
// and normals, the rectangle and element sizes).  Each resolves the current
// map and combines the answers of the layers that own the data: the
// PathEngine mesh when the map carries one, else the path planes, the
// terrain, the props and the sight layer.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/mathutil.h"
#include "engine/map/mapparams.h"

enum : unsigned {
    MAP_ELEMENT_CHUNK = 0,
    MAP_ELEMENT_TILE = 1,
    MAP_ELEMENTS = 2,
};

bool MapQueryAltitude(const MapPoint* point, float radius, float* outAltitude, MathVec3* outNormal);
float MapGetAltitude(const MapPoint* point, float radius);
float MapGetTerrainAltitude(const MathVec2* xy, float radius);
MathVec2 MapQueryElement(unsigned element);
void MapGetRect(MapRect* out);
// Walking distance between two points, at most maxDistance + 1.
float MapFindPath(const MapPoint* a, const MapPoint* b, float maxDistance, bool straight);
void MapPathWalk(const MapPoint* start, const MathVec2* dir, unsigned flags, unsigned maxCount, unsigned* outCount,
                 PathPoint* outPath);
void MapPathWalkToward(const MapPoint* start, const MapPoint* target, float maxDistance, unsigned maxCount,
                       unsigned* outCount, PathPoint* outPath);
float MapPathFindObstacle(const MapPoint* point, const MathVec2* move, float distance, const void* other,
                          MathVec2* outCenter, float* outRadius);
bool MapIsPointPathable(const MapPoint* point);
bool MapIsPositionOnPath(const MapPoint* point);
bool MapPathIsDataInSync();
void MapSetPathPlaneEnabled(unsigned propKey, unsigned layer, bool enable);
bool MapQueryLineOfSight(const MathVec3* from, const MathVec3* to, unsigned flags, float* inOutT, float radius);
void MapSightSetValue(unsigned key, unsigned value);
bool MapIntersectSegment(const MathVec3* origin, const MathVec3* dir, MathVec3* outPoint, uint32_t* outPlane);
// The nearest prop whose collision cylinder and drawn model the ray meets.
bool MapPropsIntersectRay(const MathVec3* origin, const MathVec3* dir, float* inOutT, unsigned* outIndex);
bool MapIntersectTerrain(const MathVec3* origin, const MathVec3* dir, float* inOutT);
// The terrain's profile along from -> to (x and y), appended to out in order
// from the start: at least the two end points (at height 0 when the query
// fails); false when the map has no terrain or the segment misses it.
bool MapQueryTerrainLine(const MathVec2* from, const MathVec2* to, TArray<MathVec3>* out);
uint32_t MapGetSurfaceKind(const MapPoint* point);
void MapGetSurfaceNormal(const MapPoint* point, float radius, MathVec3* outNormal);
