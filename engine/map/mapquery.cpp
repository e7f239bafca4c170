// Map queries (see mapquery.h).  A layer the map does not hold answers as
// its owner would without data: no hit, no path, no altitude.
#include "engine/map/mapquery.h"

#include <math.h>
#include <string.h>

#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/path/path.h"
#include "engine/map/pathengine/pe.h"
#include "engine/map/props/props.h"
#include "engine/map/sight/sight.h"
#include "engine/map/terrain/terrain.h"
#include "engine/model/mdlquery.h"

namespace {

// Answers questions about the current map's ground, paths, sight lines and props by passing them
// to the layer that holds the data. A layer pointer may be null, so it is tested before use. Where
// the path engine has a mesh, altitude and walking queries go to it and not to the terrain or path
// layer. Up is negative z, so of two surfaces the one with the smaller altitude is on top. Plane 0
// is the terrain; PlaneProp turns other planes into a prop and layer, and MapIntersectSegment goes
// the opposite way.
const unsigned FIND_PATH_POINTS = 20;

// The assertion does not replace a check: the result can still be null, and callers have to test
// it.
Map* Current() {
    Map* map = MapGetCurrent();
    ASSERT(map);
    return map;
}

float FastSqrt(float v) {
    MathSqrtEstimate(&v);
    return v;
}

bool HasMesh(Map* map) {
    return map->pathEngine && PeHasMesh(map->pathEngine);
}

// The prop and collision layer of a path plane.  The planes' prop numbers
// come from the map file's path layer: one the props layer does not hold
// is logged and answered as no prop.
bool PlaneProp(Map* map, unsigned plane, unsigned* propIndex, unsigned* layer) {
    // Both outputs may already be written when the answer is false, so they count just after a
    // true result.
    if (!map->path || !map->props || !PathGetProp(map->path, plane, propIndex, layer))
        return false;
    if (*propIndex < PropsGetCount(map->props))
        return true;
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "Map: path plane %u stands on prop %u, which the map does not hold",
                plane, *propIndex);
    return false;
}

}  // namespace

// Finds the height of the ground, or of the prop surface when the point lies on a prop's plane.
// False does not mean that outAltitude is untouched: it then holds the terrain's height or 0.
bool MapQueryAltitude(const MapPoint* point, float radius, float* outAltitude, MathVec3* outNormal) {
    Map* map = Current();
    if (!map)
        return false;
    if (HasMesh(map)) {
        // With a mesh the normal is plainly up and not measured.
        if (outNormal)
            *outNormal = {0.0f, 0.0f, -1.0f};
        if (PeGetAltitude(map->pathEngine, point, outAltitude))
            return true;
        if (outAltitude)
            *outAltitude = 0.0f;
        return false;
    }
    const MapRect& r = map->params.rect;
    float x = point->x, y = point->y;
    if (x < r.x0 || x > r.x1 || y < r.y0 || y > r.y1) {
        LogMsg(LOG_SEVERITY_WARNING, "MapQueryAltitude() invalid params point=(%f,%f,%u) mapRect=(%f,%f,%f,%f)",
               (double)x, (double)y, (unsigned)point->plane, (double)r.x0, (double)r.y0, (double)r.x1,
               (double)r.y1);
        // A point outside the map is logged and then moved to one unit inside the nearest edge: in
        // a map from 0 to 3072, x = 4000 becomes 3071.
        const float mx = fminf(r.x1 - r.x0, 1.0f), my = fminf(r.y1 - r.y0, 1.0f);
        x = fminf(fmaxf(x, r.x0 + mx), r.x1 - mx);
        y = fminf(fmaxf(y, r.y0 + my), r.y1 - my);
    }
    const MathCircle circle = {x, y, radius};
    float terrainAltitude = 0.0f;
    bool found = map->terrain && TerrainQueryAltitude(map->terrain, &circle, &terrainAltitude, outNormal);
    // Replaces whatever a failed query may have left.
    if (!found)
        terrainAltitude = 0.0f;
    if (point->plane == 0) {
        if (outAltitude)
            *outAltitude = terrainAltitude;
        return found;
    }
    // On a prop's plane the terrain's normal does not apply, so up takes its place.
    if (outNormal)
        *outNormal = {0.0f, 0.0f, -1.0f};
    // Without an altitude to fill, the prop is not asked and the answer is the terrain's.
    if (!outAltitude)
        return found;
    *outAltitude = terrainAltitude;
    // The terrain height has been stored by now, so the failures below return false but leave it
    // as a usable fallback.
    unsigned propIndex = 0, layer = 0;
    if (!PlaneProp(map, point->plane, &propIndex, &layer))
        return false;
    const MathVec3 at = {x, y, terrainAltitude};
    // The smaller altitude wins: terrain at -10 under a prop surface at -50 gives -50.
    float propAltitude = 0.0f;
    if (!PropsQueryAltitude(map->props, propIndex, layer, &at, radius, &propAltitude))
        return false;
    *outAltitude = fminf(terrainAltitude, propAltitude);
    return true;
}

// Drops the success flag, so 0 can be a real height or stand for no ground.
float MapGetAltitude(const MapPoint* point, float radius) {
    float altitude = 0.0f;
    MapQueryAltitude(point, radius, &altitude, nullptr);
    return altitude;
}

float MapGetTerrainAltitude(const MathVec2* xy, float radius) {
    Map* map = Current();
    float altitude = 0.0f;
    const MathCircle circle = {xy->x, xy->y, radius};
    bool found = map && map->terrain && TerrainQueryAltitude(map->terrain, &circle, &altitude, nullptr);
    ASSERT(found);
    return found ? altitude : 0.0f;
}

MathVec2 MapQueryElement(unsigned element) {
    ASSERT(element < MAP_ELEMENTS);
    if (element >= MAP_ELEMENTS)
        return {0.0f, 0.0f};
    float dims[2];
    TerrainElementDims(element, dims);
    return {dims[0], dims[1]};
}

void MapGetRect(MapRect* out) {
    Map* map = Current();
    if (map)
        *out = map->params.rect;
    else
        memset(out, 0, sizeof(*out));
}

// Returns the path's length, capped at maxDistance + 1. With a maxDistance of 100, a result of 101
// therefore means too far, no path or no map.
float MapFindPath(const MapPoint* a, const MapPoint* b, float maxDistance, bool straight) {
    Map* map = Current();
    const float limit = maxDistance + 1.0f;
    if (!map)
        return limit;
    // The same search whichever way round: the start is the point on the
    // higher plane, then the one with the greater y.
    const MapPoint* start = a;
    const MapPoint* end = b;
    // If a is on plane 0 and b on plane 3, the search starts from b, whichever of them the caller
    // named first.
    if (b->plane > a->plane || (b->plane == a->plane && b->y > a->y)) {
        start = b;
        end = a;
    }
    const float dx = end->x - start->x, dy = end->y - start->y;
    const float d2 = dx * dx + dy * dy;
    float distance;
    // Two points of one plane within a unit of each other need no search.
    if (straight || (start->plane == end->plane && d2 <= 1.0f)) {
        distance = FastSqrt(d2);
    } else {
        PathPoint points[FIND_PATH_POINTS];
        unsigned n = 0;
        // The search gets 500 units more than the caller's limit; the cap at the end still applies
        // to what it finds.
        if (map->path)
            PathFind(map->path, start, end, maxDistance + 500.0f, FIND_PATH_POINTS, &n, points);
        if (!n) {
            distance = limit;
        } else {
            distance = 0.0f;
            MapPoint previous = *start;
            // Runs one step past the found points to add the leg from the last of them to the end.
            // That leg has no length if the path already ends there.
            for (unsigned i = 0; i <= n; ++i) {
                const MapPoint& next = i < n ? points[i].point : *end;
                const float sx = next.x - previous.x, sy = next.y - previous.y;
                distance += FastSqrt(sx * sx + sy * sy);
                previous = next;
            }
        }
    }
    return distance < limit ? distance : limit;
}

// The length of dir is the distance to walk. The count is set to 0 first, so a map without mesh or
// path data gives an empty result.
void MapPathWalk(const MapPoint* start, const MathVec2* dir, unsigned flags, unsigned maxCount, unsigned* outCount,
                 PathPoint* outPath) {
    ASSERT(maxCount);
    ASSERT_MSG(outCount, "pathCount");
    ASSERT_MSG(outPath, "pathArray");
    if (!maxCount || !outCount || !outPath)
        return;
    *outCount = 0;
    Map* map = Current();
    if (!map)
        return;
    if (HasMesh(map)) {
        PeWalk(map->pathEngine, start, dir, flags, maxCount, outCount, outPath);
    } else {
        const float d = sqrtf(dir->x * dir->x + dir->y * dir->y);
        // No movement gives the start as the single point, and it keeps the division below from
        // dividing by zero.
        if (d == 0.0f) {
            outPath[0].point = *start;
            outPath[0].trapezoid = nullptr;
            *outCount = 1;
        } else if (map->path) {
            const MathVec2 unit = {dir->x / d, dir->y / d};
            PathWalk(map->path, start, &unit, d + 0.5f, flags, maxCount, outCount, outPath);
        }
    }
    ASSERT(*outCount <= maxCount);
}

// Tries a straight walk first and searches for a path when the walk does not reach the target. A
// map with a mesh leaves the whole task to the path engine.
void MapPathWalkToward(const MapPoint* start, const MapPoint* target, float maxDistance, unsigned maxCount,
                       unsigned* outCount, PathPoint* outPath) {
    ASSERT(maxCount);
    ASSERT_MSG(outCount, "pathCount");
    ASSERT_MSG(outPath, "pathArray");
    if (!maxCount || !outCount || !outPath)
        return;
    *outCount = 0;
    Map* map = Current();
    if (!map)
        return;
    const float dx = target->x - start->x, dy = target->y - start->y;
    const float d2 = dx * dx + dy * dy;
    // The comparison is on the squared distance, so this covers points within about 0.00035 units
    // of each other.
    if (d2 <= 1.1920929e-7f) {
        outPath[0].point = *target;
        outPath[0].trapezoid = nullptr;
        *outCount = 1;
        return;
    }
    if (HasMesh(map)) {
        PeFindPath(map->pathEngine, start, target, 0, maxDistance, maxCount, outCount, outPath);
        return;
    }
    if (!map->path)
        return;
    const float d = sqrtf(d2);
    const MathVec2 unit = {dx / d, dy / d};
    // A local count, so that a rejected walk leaves *outCount at 0 for the search that follows.
    unsigned count = 0;
    PathWalk(map->path, start, &unit, d + 0.5f, 1, maxCount, &count, outPath);
    if (count) {
        PathPoint& last = outPath[count - 1];
        const float lx = last.point.x - start->x, ly = last.point.y - start->y;
        // The walk is accepted if it got at least as far as the target, ended on the target's
        // plane and the target itself is pathable.
        if (sqrtf(lx * lx + ly * ly) >= d && last.point.plane == target->plane && MapIsPointPathable(target)) {
            const float px = last.point.x, py = last.point.y;
            // The walk may run up to half a unit too far, so its end is set to the exact target;
            // the old end was saved above for the comparison below.
            last.point = *target;
            // Drops earlier copies of the old end, or the path would overshoot and step back.
            // Points A, B, E, E with target T become A, B, T.
            while (count > 1 && outPath[count - 2].point.x == px && outPath[count - 2].point.y == py) {
                outPath[count - 2] = last;
                --count;
            }
            *outCount = count;
            return;
        }
    }
    // Writes over the points of the rejected walk.
    PathFind(map->path, start, target, maxDistance, maxCount, outCount, outPath);
}

float MapPathFindObstacle(const MapPoint* point, const MathVec2* move, float distance, const void* other,
                          MathVec2* outCenter, float* outRadius) {
    Map* map = Current();
    if (!map || !map->path) {
        // No path data, no obstacles: an empty obstacle set's answer.
        if (outCenter)
            *outCenter = MathVec2{INFINITY, INFINITY};
        if (outRadius)
            *outRadius = 0.0f;
        return INFINITY;
    }
    // The untyped other argument is read as a MapRect, so that is what a caller has to pass.
    return PathFindObstacle(map->path, &map->params.rect, point, move, distance, static_cast<const MapRect*>(other),
                            outCenter, outRadius);
}

bool MapIsPointPathable(const MapPoint* point) {
    Map* map = Current();
    return map && map->path && PathIsPointPathable(map->path, &map->params.rect, point);
}

bool MapIsPositionOnPath(const MapPoint* point) {
    Map* map = Current();
    return map && map->path && PathIsPositionOnPath(map->path, point);
}

bool MapPathIsDataInSync() {
    Map* map = Current();
    return map && map->path && PathIsDataInSync(map->path);
}

void MapSetPathPlaneEnabled(unsigned propKey, unsigned layer, bool enable) {
    Map* map = Current();
    if (!map || !map->props || !map->path)
        return;
    const int index = PropsFindKey(map->props, propKey);
    if (index == -1)
        return;
    const unsigned plane = PathGetPlaneIndex(map->path, (unsigned)index, layer);
    // Plane 0 is the terrain and here means that the prop has no such plane, so the terrain is not
    // switched off by mistake.
    if (!plane)
        return;
    if (enable)
        PathEnablePlane(map->path, plane);
    else
        PathDisablePlane(map->path, plane);
}

bool MapQueryLineOfSight(const MathVec3* from, const MathVec3* to, unsigned flags, float* inOutT, float radius) {
    // A line without length is not blocked by anything.
    if (from->x == to->x && from->y == to->y && from->z == to->z)
        return false;
    Map* map = Current();
    if (!map)
        return false;
    bool result = map->sight && SightQueryLine(map->sight, from, to, flags, inOutT, radius);
    // Flag 0x10 adds the terrain to the test. It replaces the sight layer's answer when nearer:
    // with a sight hit at 0.6, terrain at 0.4 gives 0.4, while terrain at 0.8 leaves 0.6.
    if ((flags & 0x10) && map->terrain) {
        float t = 0.0f;
        if (TerrainIntersectSegmentNear(map->terrain, from, to, &t) && (!result || t < *inOutT)) {
            *inOutT = t;
            return true;
        }
    }
    return result;
}

void MapSightSetValue(unsigned key, unsigned value) {
    Map* map = Current();
    if (map && map->sight)
        SightSetValue(map->sight, key, value);
}

bool MapIntersectSegment(const MathVec3* origin, const MathVec3* dir, MathVec3* outPoint, uint32_t* outPlane) {
    Map* map = Current();
    // The reach of the search, counted in lengths of dir.
    float t = 25000.0f;
    bool hit = false;
    unsigned plane = 0;
    if (map && map->props) {
        unsigned index = 0, layer = 0;
        if (PropsIntersectSegment(map->props, origin, dir, &t, &index, &layer)) {
            // Layers from the props test count from 1 and those of the path data from 0. Layer 0
            // has no path plane and is reported as plane 0.
            plane = map->path && layer ? PathGetPlaneIndex(map->path, index, layer - 1) : 0;
            hit = true;
        }
    }
    // Runs after the props with the t they left, and a hit here sets the plane back to the
    // terrain's.
    if (map && map->terrain && TerrainIntersectSegment(map->terrain, origin, dir, &t)) {
        plane = 0;
        hit = true;
    }
    if (hit)
        *outPoint = {origin->x + dir->x * t, origin->y + dir->y * t, origin->z + dir->z * t};
    else
        *outPoint = {0.0f, 0.0f, 0.0f};
    *outPlane = hit ? plane : 0;
    return hit;
}

bool MapPropsIntersectRay(const MathVec3* origin, const MathVec3* dir, float* inOutT, unsigned* outIndex) {
    *outIndex = 0;
    Map* map = Current();
    if (!map || !map->props)
        return false;
    bool hit = false;
    const unsigned count = PropsGetCount(map->props);
    for (unsigned i = 0; i < count; ++i) {
        // The drawn model is tested only where the ray meets the prop's
        // cylinder: most props are far from most rays, and a drawn-model
        // hit outside the cylinder is not a hit on the prop.
        float t = *inOutT;
        // Works on a copy of the distance, so that meeting a cylinder does not shorten inOutT;
        // that is left to a hit on the drawn model.
        if (!PropsIntersectCylinder(map->props, i, origin, dir, &t))
            continue;
        if (PropsIntersectDrawn(map->props, i, origin, dir, inOutT)) {
            *outIndex = i;
            hit = true;
        }
    }
    return hit;
}

bool MapIntersectTerrain(const MathVec3* origin, const MathVec3* dir, float* inOutT) {
    Map* map = Current();
    return map && map->terrain && TerrainIntersectSegment(map->terrain, origin, dir, inOutT);
}

bool MapQueryTerrainLine(const MathVec2* from, const MathVec2* to, TArray<MathVec3>* out) {
    Map* map = Current();
    const MathVec3 a = {from->x, from->y, 0.0f}, b = {to->x, to->y, 0.0f};
    if (map && map->terrain)
        return TerrainQueryLine(map->terrain, &a, &b, out);
    // Callers draw along the result: the two end points at least.
    out->Truncate(0);
    out->Add(a);
    out->Add(b);
    return false;
}

uint32_t MapGetSurfaceKind(const MapPoint* point) {
    Map* map = Current();
    if (!map)
        return 0;
    if (point->plane > 0) {
        unsigned propIndex = 0, layer = 0;
        if (!PlaneProp(map, point->plane, &propIndex, &layer))
            return 0;
        HModel model = PropsGetModel(map->props, propIndex);
        if (!model)
            return 0;
        const uint32_t flags = ModelGetDataFlags(model);
        // Closed after the flags are read, since the handle is not needed for the choice below.
        HandleClose(model);
        // The order decides when several bits are set: flags 0x110 give 28, not 40.
        return flags & 0x100 ? 28 : flags & 0x10 ? 40 : flags & 0x80 ? 12 : 0;
    }
    uint32_t coord[2];
    if (!map->terrain || !TerrainGetTileCoord(map->terrain, point->x, point->y, coord))
        return 0;
    // Keeps bits 2 to 5 of the tile's value: 0x4B gives 8. If none of them is set, as in 0x43, the
    // kind is 4, so 0 remains the answer for no tile.
    const uint32_t kind = TerrainGetTileAt(map->terrain, coord) & 0x3C;
    return kind ? kind : 4;
}

void MapGetSurfaceNormal(const MapPoint* point, float radius, MathVec3* outNormal) {
    *outNormal = {0.0f, 0.0f, -1.0f};
    // Points on props get the upward normal set above; the terrain is asked just for plane 0.
    if (point->plane != 0)
        return;
    Map* map = Current();
    if (!map || !map->terrain)
        return;
    const MathCircle circle = {point->x, point->y, radius};
    TerrainQueryGeometry(map->terrain, &circle, outNormal);
}
