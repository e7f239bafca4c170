// Path plane inputs and the plane writer (see pathinput.h).
//
// A bloat gathers, in a fixed order: the terrain's altitudes; the collision
// and portal points of the collision layer, then of the props; the walls of
// plane 0 from the terrain's walkable outline; the start points as anchors
// of plane 0; then the collision points walked as polylines into walls,
// anchors and portal definitions of their planes.  The writer then builds
// every plane in turn from its runs of the three lists (grouped by plane)
// and appends it to sub-chunk 8.
#include "engine/map/path/pathinput.h"

#include <math.h>
#include <string.h>

#include "base/rtl/log.h"
#include "engine/map/collision/collision.h"
#include "engine/map/path/pathbuild.h"
#include "engine/map/props/props.h"
#include "engine/map/terrain/terrain.h"

namespace {

const float kStartLimit = 131071.0f;

const char kTooFewPlanes[] =
    "This map has %u pathable props but only %u pathing maps were built. This can happen when there are props "
    "that have nothing but degenerate pathing segments. Check for props that have been placed in ways that "
    "would invalidate their pathing.  For example a horizontal walkable plane that has been rotated making it "
    "vertical would cause this error.Check MapEdit.log for the locations of the degenerate pathing data.";

// A start point's anchor coordinate: rounded (half to even), quartered
// toward zero as a 16-bit value, times 4.
double AnchorCoordinate(float v) {
    const long rounded = lrintf(v);
    const int16_t quarter = (int16_t)(rounded / 4);
    return (double)(quarter * 4);
}

}  // namespace

bool PathGatherInputs(const PathGatherSources& src, TArray<PathSegment>* segments, TArray<PathPortalDef>* portalDefs,
                      TArray<PathAnchor>* anchors) {
    // 2. Plane 0's walls.
    PathOutlineInput outline = {};
    outline.contentLevel = src.contentLevel;
    outline.altitudes = src.altitudes;
    outline.tilesX = src.tilesX;
    outline.tilesY = src.tilesY;
    outline.x0 = src.x0;
    outline.y1 = src.y1;
    outline.levelAboveZeroWalkable = (src.mapFlags & 1) != 0;
    outline.startCount = src.startCount;
    outline.starts = src.starts;
    outline.portalPointCount = src.portalPointCount;
    outline.portalPoints = src.portalPoints;
    // 3. Start points: within +-131071 (file data, refused rather than
    // asserted), checked before anything is built from them.
    for (unsigned i = 0; i < src.startCount; ++i) {
        const MathVec2& s = src.starts[i];
        if (!(s.x < kStartLimit && s.x > -kStartLimit && s.y < kStartLimit && s.y > -kStartLimit)) {
            LogMsg(LOG_SEVERITY_WARNING, "Path: start point %u at (%g, %g) lies beyond +-131071", i, s.x, s.y);
            return false;
        }
    }
    if (!PathTerrainOutline(outline, segments))
        return false;
    if (!segments->Count()) {
        LogMsg(LOG_SEVERITY_WARNING, "Path: the terrain has no walkable outline");
        return false;
    }
    for (unsigned i = 0; i < src.startCount; ++i)
        anchors->Add({AnchorCoordinate(src.starts[i].x), AnchorCoordinate(src.starts[i].y), 0});
    // 4. The collision points as polylines.
    uint32_t previousMap = 0;
    unsigned base = 0;
    for (unsigned i = 0; i < src.pointCount; ++i) {
        const PropCollisionPoint& a = src.points[i];
        if (!i || a.plane != previousMap) {
            base = portalDefs->Count();
            previousMap = a.plane;
        }
        if (a.plane > 0xFFFF) {
            LogMsg(LOG_SEVERITY_WARNING, "Path: collision point %u names plane %u", i, a.plane);
            return false;
        }
        if (a.flags & 0x1) {
            anchors->Add({a.x, a.y, a.plane});
            continue;
        }
        if (a.flags & 0x2)
            continue;
        if (i + 1 == src.pointCount) {
            // The producers end every polyline with 0x2.
            LogMsg(LOG_SEVERITY_NOTE, "Path: the last collision point does not end its polyline");
            break;
        }
        const PropCollisionPoint& b = src.points[i + 1];
        const bool bFirst = b.y > a.y || (b.y == a.y && b.x >= a.x);
        const PropCollisionPoint& s = bFirst ? b : a;
        const PropCollisionPoint& e = bFirst ? a : b;
        PathSegment seg;
        seg.x0 = s.x;
        seg.y0 = s.y;
        seg.x1 = e.x;
        seg.y1 = e.y;
        seg.dx = (double)e.x - (double)s.x;
        seg.dy = (double)e.y - (double)s.y;
        if (seg.dx == 0.0 && seg.dy == 0.0) {
            LogMsg(0, "Degenerate pathing segment at (%g, %g)", seg.x0, seg.y0);
            continue;
        }
        seg.map = (uint16_t)a.plane;
        seg.portal = -1;
        if (a.flags & 0x4) {
            const unsigned index = portalDefs->Count() - base;
            if (index > 0x7FFF) {
                LogMsg(LOG_SEVERITY_WARNING, "Path: plane %u has more than 32767 portals", a.plane);
                return false;
            }
            seg.portal = (int16_t)index;
            PathPortalDef def = {};
            def.map = (uint16_t)a.plane;
            def.otherMap = a.portalPlane;
            def.pairId = a.portal;
            def.sides = (uint8_t)(((a.flags & 0x8) ? (bFirst ? 2 : 1) : 0) | ((a.flags & 0x10) ? (bFirst ? 1 : 2) : 0));
            portalDefs->Add(def);
        }
        segments->Add(seg);
    }
    return true;
}

bool PathWriteGathered(const TArray<PathSegment>& segments, const TArray<PathPortalDef>& portalDefs,
                       const TArray<PathAnchor>& anchors, unsigned expectedPlanes, MsProgress* progress,
                       TArray<uint8_t>* buffer) {
    const unsigned countAt = buffer->Count();
    const uint8_t zero[4] = {0, 0, 0, 0};
    buffer->Append(zero, 4);
    PathBuildEdgeTable* table = PathBuildEdgeTableCreate();
    unsigned si = 0, pi = 0, ai = 0, built = 0;
    bool ok = true;
    for (unsigned mapIndex = 0;; ++mapIndex) {
        if (mapIndex > 0xFFFF) {
            ok = false;
            break;
        }
        unsigned sj = si, pj = pi, aj = ai;
        while (sj < segments.Count() && segments[sj].map == mapIndex)
            ++sj;
        while (pj < portalDefs.Count() && portalDefs[pj].map == mapIndex)
            ++pj;
        while (aj < anchors.Count() && anchors[aj].map == mapIndex)
            ++aj;
        if (!PathBuildMap(MAP_STAGE_BLOAT, (uint16_t)mapIndex, sj - si, segments.Ptr() + si, pj - pi,
                          portalDefs.Ptr() + pi, aj - ai, anchors.Ptr() + ai, mapIndex ? nullptr : progress, table,
                          buffer)) {
            LogMsg(LOG_SEVERITY_WARNING, "Failed to build path map for map index %d", (int)mapIndex);
            ok = false;
            break;
        }
        ++built;
        si = sj;
        pi = pj;
        ai = aj;
        if (si == segments.Count())
            break;
        // A plane whose walls were all degenerate leaves a gap in the
        // numbering: the planes after it cannot be numbered.
        if (segments[si].map != mapIndex + 1) {
            LogMsg(LOG_SEVERITY_WARNING, kTooFewPlanes, expectedPlanes, built);
            ok = false;
            break;
        }
    }
    PathBuildEdgeTableDestroy(table);
    if (!ok)
        return false;
    if (built < expectedPlanes) {
        LogMsg(LOG_SEVERITY_WARNING, kTooFewPlanes, expectedPlanes, built);
        return false;
    }
    const uint8_t count[4] = {(uint8_t)built, (uint8_t)(built >> 8), (uint8_t)(built >> 16), (uint8_t)(built >> 24)};
    memcpy(buffer->Ptr() + countAt, count, 4);
    return true;
}

bool PathWritePlanes(unsigned contentLevel, MapBloatState* state, uint32_t mapFlags, unsigned startCount,
                     const MathVec2* starts, ITerrain* terrain, IProps* props, ICollision* collision,
                     MsProgress* progress, TArray<uint8_t>* buffer, TArray<uint16_t>* planeProps) {
    // 1. Altitudes, then the collision layer's points and the props'.
    uint32_t dims[2] = {0, 0};
    TArray<float> altitudes;
    TerrainCopyAltitudes(terrain, dims, &altitudes);
    TArray<PropCollisionPoint> points;
    TArray<PropPortalPoint> portals;
    CollisionGetOutlines(collision, &points, &portals);
    PropsGetCollision(props, &points, &portals);
    static_assert(sizeof(PropPortalPoint) == sizeof(MathVec2), "portal points are point pairs");
    PathGatherSources src = {};
    src.contentLevel = contentLevel;
    src.mapFlags = mapFlags;
    src.altitudes = altitudes.Ptr();
    src.tilesX = dims[0];
    src.tilesY = dims[1];
    src.x0 = state->params.rect.x0;
    src.y1 = state->params.rect.y1;
    src.startCount = startCount;
    src.starts = starts;
    src.portalPointCount = portals.Count();
    src.portalPoints = reinterpret_cast<const MathVec2*>(portals.Ptr());
    src.pointCount = points.Count();
    src.points = points.Ptr();
    TArray<PathSegment> segments;
    TArray<PathPortalDef> portalDefs;
    TArray<PathAnchor> anchors;
    if (!PathGatherInputs(src, &segments, &portalDefs, &anchors))
        return false;
    // 5. The plane-to-prop table.
    unsigned tableCount = 0;
    const uint16_t* table = PropsGetPlaneTable(props, &tableCount);
    planeProps->Truncate(0);
    planeProps->Append(table, tableCount);
    return PathWriteGathered(segments, portalDefs, anchors, tableCount, progress, buffer);
}
