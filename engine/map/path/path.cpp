// Path layer: the path object of a map and its public operations.
//
// Concepts.  A path object holds the map's read-only path data (the planes,
// the obstacle set, the plane-to-prop table, the consistency flag: see
// pathdata.cpp for the stored format) and the mutable search state beside
// it: the planes switched off by props, the per-trapezoid node pointers,
// the open list, a node pool and the scratch arrays of point location and
// string pulling.  A created object has no planes and answers "not found"
// to every query; a loaded one is sized to its data once and never grows
// again, so a search allocates nothing once its arrays have grown.
//
// Data flow.  The layer catalogue creates, loads, bloats and destroys the
// object; the map's queries ask for routes (pathfind.cpp), straight walks
// with sliding along walls (pathwalk.cpp), obstacles (pathobstacles.cpp),
// whether a point is on the path or pathable, and switch the planes of
// props.  Two debug aids draw plane 0's outline and give the terrain a
// tile map of the walkable area.
//
// Invariants.  Between two calls the open list, the created nodes, the
// crossings and the node cache are empty and every node pointer is null:
// a search resets exactly the nodes it created.  Trapezoid and node
// references were checked when the data were read; a plane number from
// outside (an agent's position) is checked at every entry point.
//
// What it does not do: it never changes the planes after the load, and it
// keeps no route between calls.
#include "engine/map/path/path.h"

#include <math.h>
#include <string.h>

#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "engine/event/event.h"
#include "base/rtl/handle.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtrans.h"
#include "engine/map/map.h"
#include "engine/map/mapquery.h"
#include "engine/map/path/pathint.h"

// ---- helpers ----

bool PathLogAllowed() {
    return !EventIsPlayback();
}

MapRect PathCurrentRect() {
    if (Map* map = MapGetCurrent())
        return map->params.rect;
    return {-INFINITY, -INFINITY, INFINITY, INFINITY};
}

int PathMissionId() {
    return MapGetCurrent() ? MapGetMissionId() : 0;
}

uint32_t PathFloatBits(float value) {
    uint32_t bits;
    memcpy(&bits, &value, 4);
    return bits;
}

unsigned PathPlaneOfTrapezoid(const IPath* path, const IPath::Trapezoid* t) {
    if (!t)
        return PATH_NONE;
    const IPath::StaticData* data = path->staticData;
    for (unsigned i = 0; i < data->mapCount; ++i) {
        const IPath::PathMap& m = data->map[i];
        if (t >= m.trapezoids && t < m.trapezoids + m.trapezoidCount)
            return i;
    }
    return PATH_NONE;
}

IPath* PathNewObject(const uint32_t guid[4]) {
    IPath* path = new IPath();
    path->staticData = new IPath::StaticData();
    memcpy(path->staticData->guid, guid, sizeof(path->staticData->guid));
    path->debugModel = nullptr;
    path->open.SetLinkOffset(LINK_OFFSET(IPath::PathNode, link));
    return path;
}

void PathSizeState(IPath* path) {
    IPath::StaticData* data = path->staticData;
    path->mapFlags.SetCount(data->mapCount);
    for (uint32_t& f : path->mapFlags)
        f = 0;
    path->nodeOfTrapezoid.SetCount(data->totalTrapezoidCount);
    for (IPath::PathNode*& n : path->nodeOfTrapezoid)
        n = nullptr;
    path->nodeCache.IdSetInit(512);
}

// ---- lifecycle ----

IPath* PathCreate(const uint32_t guid[4], unsigned startCount, const MapPoint* starts) {
    ASSERT_MSG(!startCount || starts, "!startCount || startPoints");
    static const uint32_t NO_GUID[4] = {};
    IPath* path = PathNewObject(guid ? guid : NO_GUID);
    if (starts)
        for (unsigned i = 0; i < startCount; ++i)
            path->staticData->startPoints.Add({starts[i].x, starts[i].y});
    PathSizeState(path);
    return path;
}

void PathDestroy(IPath* path) {
    ASSERT_MSG(path, "path");
    if (!path)
        return;
    PathSetDebugDisplay(path, false, 0);
    path->open.PriQClear();
    BlockPoolClear(&path->nodePool);
    PathFreeStaticData(path->staticData);
    delete path;
}

// ---- queries ----

void PathWalk(IPath* path, const MapPoint* start, const MathVec2* dir, float distance, unsigned flags,
              unsigned maxCount, unsigned* pathCount, PathPoint* pathArray) {
    ASSERT_MSG(pathCount, "pathCount");
    ASSERT_MSG(pathArray, "pathArray");
    if (!pathCount || !pathArray || !path || !start || !dir)
        return;
    const PathPoint from = {*start, nullptr};
    PathDir(path, from, *dir, distance, flags, maxCount, pathCount, pathArray);
}

float PathFindObstacle(IPath* path, const MapRect* rect, const MapPoint* start, const MathVec2* move,
                       float agentRadius, const MapRect* clip, MathVec2* outCenter, float* outRadius) {
    ASSERT_MSG(outCenter, "obstacleCenter");
    ASSERT_MSG(outRadius, "obstacleRadius");
    if (!outCenter || !outRadius || !path || !rect || !start || !move)
        return INFINITY;
    return PathObstaclesFindNearest(&path->staticData->obstacles, *rect, {start->x, start->y}, *move, agentRadius,
                                    clip ? *clip : *rect, outCenter, outRadius);
}

bool PathIsPositionOnPath(IPath* path, const MapPoint* point) {
    PathPoint out;
    return path && point && PathLocateGoal(path, *point, &out) != nullptr;
}

bool PathIsPointPathable(IPath* path, const MapRect* rect, const MapPoint* point) {
    if (!path || !rect || !point)
        return false;
    PathPoint out;
    if (!PathLocateGoal(path, *point, &out) || out.point.x != point->x || out.point.y != point->y)
        return false;
    return !PathObstaclesContain(&path->staticData->obstacles, *rect, {point->x, point->y});
}

bool PathIsDataInSync(IPath* path) {
    return path && !path->staticData->dataChanged;
}

// ---- planes of props ----

unsigned PathGetPlaneIndex(IPath* path, unsigned propIndex, unsigned propLayer) {
    if (!path)
        return 0;
    const IPath::PlaneRecord* rec = path->staticData->planeTable.Find(propIndex << 16 | propLayer);
    return rec ? rec->mapIndex : 0;
}

void PathEnablePlane(IPath* path, unsigned plane) {
    if (!path)
        return;
    ASSERT_MSG(plane < path->mapFlags.Count(), "index < m_count");
    if (plane < path->mapFlags.Count())
        path->mapFlags[plane] &= ~PATH_PLANE_DISABLED;
}

void PathDisablePlane(IPath* path, unsigned plane) {
    if (!path)
        return;
    ASSERT_MSG(plane < path->mapFlags.Count(), "index < m_count");
    if (plane < path->mapFlags.Count())
        path->mapFlags[plane] |= PATH_PLANE_DISABLED;
}

bool PathGetProp(IPath* path, unsigned plane, unsigned* outPropIndex, unsigned* outLayer) {
    ASSERT_MSG(outPropIndex && outLayer, "propIndex && propLayer");
    if (!path || !outPropIndex || !outLayer)
        return false;
    const IPath::StaticData* data = path->staticData;
    if (plane >= data->mapCount) {
        // Agent positions come from the server: a plane the data do not
        // hold is logged and answered as no prop, so callers take the
        // terrain.
        LogMsg(LOG_SEVERITY_NOTE, "PathGetProp: Map=%d (guid=%08x-%08x-%08x-%08x)", (int)plane, data->guid[0],
               data->guid[1], data->guid[2], data->guid[3]);
        LogMsg(LOG_SEVERITY_NOTE, "PathGetProp: mission=%d map=%d", PathMissionId(), (int)plane);
        return false;
    }
    *outPropIndex = data->map[plane].propIndex;
    *outLayer = data->map[plane].propLayer;
    return plane != 0;
}

// ---- tile map ----

void PathGetTileMap(IPath* path, uint32_t tileDims[2], TArray<uint8_t>* tileMap) {
    ASSERT_MSG(tileDims, "tileDims");
    ASSERT_MSG(tileMap, "tileMap");
    if (!path || !tileDims || !tileMap)
        return;
    const IPath::StaticData* data = path->staticData;
    ASSERT_MSG(data->mapCount, "path.staticData->map.Count()");
    const MapRect rect = PathCurrentRect();
    if (!isfinite(rect.x0)) {
        tileDims[0] = tileDims[1] = 0;
        tileMap->Clear();
        return;
    }
    tileDims[0] = (uint32_t)lround((double)((rect.x1 - rect.x0) / 96.0f));
    tileDims[1] = (uint32_t)lround((double)((rect.y1 - rect.y0) / 96.0f));
    const uint32_t w = tileDims[0], h = tileDims[1];
    tileMap->SetCount(w * h);
    memset(tileMap->Ptr(), 1, w * h);
    if (!data->mapCount)
        return;
    uint8_t* tiles = tileMap->Ptr();
    const IPath::PathMap& m = data->map[0];
    for (uint32_t i = 0; i < m.trapezoidCount; ++i) {
        const IPath::Trapezoid& t = m.trapezoids[i];
        const float height = t.upperEdge.y - t.lowerEdge.y;
        if (height == 0.0f)
            continue;
        const float stepLeft = 96.0f * (t.lowerEdge.xLeft - t.upperEdge.xLeft) / height;
        const float stepRight = 96.0f * (t.lowerEdge.xRight - t.upperEdge.xRight) / height;
        float u = t.upperEdge.xLeft - rect.x0, v = t.upperEdge.xRight - rect.x0;
        const float cEnd = rect.y1 - t.lowerEdge.y;
        for (float c = rect.y1 - t.upperEdge.y; c < cEnd; c += 96.0f, u += stepLeft, v += stepRight) {
            // A trapezoid beyond the rectangle is clipped to the tile map.
            const double row = floor((double)c / 96.0);
            if (row < 0.0 || row >= (double)h)
                continue;
            const double firstColumn = floor((double)u / 96.0);
            double span = (double)v - (double)u;
            for (double col = firstColumn; span >= 0.0; col += 1.0, span -= 96.0)
                if (col >= 0.0 && col < (double)w)
                    tiles[(uint32_t)row * w + (uint32_t)col] = 0;
        }
    }
}

// ---- outline display ----

namespace {

struct PathSegment2 {
    MathVec2 a, b;
};

// The stretches of a horizontal edge [x0, x1] that no opening covers.
void UncoveredStretches(float x0, float x1, float y, const IPath::Edge* const* openings, unsigned count,
                        TArray<PathSegment2>* out) {
    float at = x0;
    for (unsigned i = 0; i < count; ++i) {
        const float a = fmaxf(x0, openings[i]->xLeft), b = fminf(x1, openings[i]->xRight);
        if (a > at)
            out->Add({{at, y}, {a, y}});
        if (b > at)
            at = b;
    }
    if (x1 > at)
        out->Add({{at, y}, {x1, y}});
}

void CollectOutline(const IPath::PathMap& m, TArray<PathSegment2>* out) {
    for (uint32_t i = 0; i < m.trapezoidCount; ++i) {
        const IPath::Trapezoid& t = m.trapezoids[i];
        const MathVec2 ul = {t.upperEdge.xLeft, t.upperEdge.y}, ur = {t.upperEdge.xRight, t.upperEdge.y};
        const MathVec2 ll = {t.lowerEdge.xLeft, t.lowerEdge.y}, lr = {t.lowerEdge.xRight, t.lowerEdge.y};
        if (t.portalLeft == PATH_NO_PORTAL && (ul.x != ll.x || ul.y != ll.y))
            out->Add({ll, ul});
        if (t.portalRight == PATH_NO_PORTAL && (ur.x != lr.x || ur.y != lr.y))
            out->Add({ur, lr});
        const IPath::Edge* up[2];
        unsigned n = 0;
        for (const IPath::Trapezoid* nb : t.upper)
            if (nb)
                up[n++] = &nb->lowerEdge;
        UncoveredStretches(t.upperEdge.xLeft, t.upperEdge.xRight, t.upperEdge.y, up, n, out);
        n = 0;
        for (const IPath::Trapezoid* nb : t.lower)
            if (nb)
                up[n++] = &nb->upperEdge;
        UncoveredStretches(t.lowerEdge.xLeft, t.lowerEdge.xRight, t.lowerEdge.y, up, n, out);
    }
}

struct PathBandVertex {
    float x, y, z;
};

}  // namespace

void PathSetDebugDisplay(IPath* path, bool on, uint32_t argbColour) {
    if (!path)
        return;
    if (!on) {
        if (path->debugModel)
            HandleClose(path->debugModel);
        path->debugModel = nullptr;
        return;
    }
    // Bands are seen from both sides.
    HGrMaterial material = GrMaterialCreateSolidEx(&argbColour, GR_MATERIAL_DISABLE_CULLING, 0);
    if (path->debugModel) {
        GrModelSetAllMaterials(path->debugModel, material);
        HandleCloseSafe(material);
        return;
    }
    TArray<HGrGeoset> geosets;
    TArray<PathBandVertex> vertices;
    TArray<uint16_t> indices;
    auto flush = [&]() {
        if (indices.Count())
            if (HGrGeoset g = GrGeosetCreate(vertices.Count(), GR_FVF_POSITION, vertices.Ptr(), indices.Count(),
                                             indices.Ptr(), 0))
                geosets.Add(g);
        vertices.Clear();
        indices.Clear();
    };
    TArray<PathSegment2> outline;
    if (path->staticData->mapCount)
        CollectOutline(path->staticData->map[0], &outline);
    const bool haveMap = MapGetCurrent() != nullptr;
    for (const PathSegment2& s : outline) {
        // A vertical band from 100 below to 100 above the ground at both
        // ends (z grows downward).
        const MapPoint pa = {s.a.x, s.a.y, 0}, pb = {s.b.x, s.b.y, 0};
        const float za = haveMap ? -MapGetAltitude(&pa, 0.0f) : 0.0f;
        const float zb = haveMap ? -MapGetAltitude(&pb, 0.0f) : 0.0f;
        const uint16_t base = (uint16_t)vertices.Count();
        vertices.Add({s.a.x, s.a.y, za + 100.0f});
        vertices.Add({s.a.x, s.a.y, za - 100.0f});
        vertices.Add({s.b.x, s.b.y, zb - 100.0f});
        vertices.Add({s.b.x, s.b.y, zb + 100.0f});
        const uint16_t quad[6] = {base, (uint16_t)(base + 1), (uint16_t)(base + 2),
                                  base, (uint16_t)(base + 2), (uint16_t)(base + 3)};
        indices.Append(quad, 6);
        if (indices.Count() > 60000)
            flush();
    }
    flush();
    const ObstacleSet& set = path->staticData->obstacles;
    for (const MathCircle& o : set.obstacles) {
        const MapPoint p = {o.x, o.y, 0};
        const float z = haveMap ? -MapGetAltitude(&p, 0.0f) : 0.0f;
        const MathVec3 centre = {o.x, o.y, z};
        const float zRange[2] = {z - o.radius, z + o.radius};
        if (HGrGeoset g = GrBuildCylinderGeoset(&centre, o.radius, zRange, 16))
            geosets.Add(g);
    }
    TArray<HGrMaterial> materials;
    for (unsigned i = 0; i < geosets.Count(); ++i)
        materials.Add(material);
    path->debugModel = geosets.Count() ? GrModelCreate(geosets.Count(), (const void* const*)geosets.Ptr(), materials.Ptr(),
                                                                nullptr, nullptr) : nullptr;
    for (HGrGeoset g : geosets)
        HandleClose(g);
    HandleCloseSafe(material);
    if (path->debugModel) {
        // World coordinates: the identity world transform.
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
        GrModelStoreWorldTransform(path->debugModel, 0);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
    }
}

void PathToggleDebugDisplay(IPath* path, uint32_t argbColour) {
    if (path)
        PathSetDebugDisplay(path, !path->debugModel, argbColour);
}

void PathAddDebugModel(IPath* path, TArray<HGrModel>* models) {
    if (path && models && path->debugModel)
        models->Add(path->debugModel);
}
