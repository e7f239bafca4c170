// Effect overlay models.
//
// An overlay is a renderer model drawn with its model (m_grEffectModel):
// the collision planes, paths and meshes of the model's file, its normals
// or vertex groups, its size spheres, its light range or its sound
// emitters.  What depends only on the file (plane polygons, path strips,
// normal lines, group colours) is made once and kept with the geometry
// (MdlOverlayGeometry), released with the geometry's renderer objects; the
// overlay model is made per model from it.
//
// Everything here is drawn from file data: a plane that is no unit normal,
// a path that ends without its end mark or runs past the last record, and
// a size record that makes no sphere are logged and left out, never
// asserted.
#include "engine/model/mdloverlay.h"

#include <math.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtrans.h"
#include "engine/model/intern.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdlload.h"
#include "engine/model/mdlmtl.h"
#include "engine/model/mdlquery.h"

// Turns a numbered overlay type into one renderer model hung on the CModel. MdlTexSetEffectModel
// stores the type and MdlTexRebuildEffectModel reuses it; both close the old model and end in
// MdlTexBuildEffectModel, which refuses to run while one is still set. There a helper either
// collects geosets, materials and colours in a Parts list for a single GrModelCreate call or
// builds the model directly. Geosets that can be shared come from this struct, which Cache()
// attaches to the ModelGeometry on first use and MdlTexReleaseOverlay closes and detaches, so that
// a later overlay makes them afresh.
struct MdlOverlayGeometry {
    // Set as soon as the collision file has been tried, even when it gave nothing, so a geometry
    // without planes does not open the file again for each model.
    bool planesMade = false;
    TArray<HGrGeoset> planes{8};
    // Runs parallel to planes: entry i colours geoset i, so the two must grow together.
    TArray<uint32_t> planeColors{8};
    bool pathsMade = false;
    // Entry 0 holds the segments of kind 0, entry 1 those of every other kind; an entry stays null
    // when it has no segments.
    HGrGeoset paths[2] = {};
    bool flatPathsMade = false;
    // Split by kind like paths, with the squares of the single points in entry 2.
    HGrGeoset flatPaths[3] = {};
    HGrGeoset* normalLines = nullptr;     // per geoset, made with the first type-5 overlay
    HGrGeoset* groupColors = nullptr;     // per geoset, made with the first type-6 overlay
    // Length of both tables above. The release loop indexes them with it, so it has to be the
    // count they were allocated with.
    unsigned geosetCount = 0;
};

namespace {

// Callers pass these types as plain numbers. The two size types must stay adjacent, because the
// record number is type - OVERLAY_SIZE_0, and OVERLAY_SOUNDS must stay the highest type, because
// MdlTexSetEffectModel turns away anything above it.
enum : unsigned {
    OVERLAY_PLANES = 1,
    OVERLAY_PATHS = 2,
    OVERLAY_PATHS_AND_PLANES = 3,
    OVERLAY_FLAT_PATHS = 4,
    OVERLAY_NORMALS = 5,
    OVERLAY_GROUPS = 6,
    OVERLAY_SIZE_0 = 7,
    OVERLAY_SIZE_1 = 8,
    OVERLAY_LIGHTS = 9,
    OVERLAY_SOUNDS = 10,

    // Path point flags and kinds.
    PATH_SINGLE_POINT = 0x1,
    MODEL_FLAG_COLLISION_END = 0x2,

    OVERLAY_USER_VALUE = 0xD0000000,
    SPHERE_RINGS = 30,
    // Geosets are indexed with uint16_t, so a builder that checks this limit stops before a vertex
    // number could wrap round to the start.
    MAX_VERTICES = 0xFFFF,
};

// Each plane starts as a square reaching this far from its foot point and is then cut down by its
// neighbours. A side that no other plane cuts keeps this extent.
const float PLANE_HALF_SIDE = 100000.0f;
const float CLIP_EPSILON = 1e-8f;
const float NORMAL_LINE_LENGTH = 4.0f;

// Overlay colour n (1-9) is shared material n - 1.
HGrMaterial OverlayMaterial(unsigned n) {
    // The shared materials are set up on demand, since an overlay may be the first thing to ask
    // for one.
    if (!MdlTexIsInitialized())
        MdlTexInitialize();
    // n counts from 1; a 0 would wrap to the largest unsigned index.
    return MdlTexGetSharedMaterial(n - 1);
}
HGrMaterial WhiteMaterial() {
    return OverlayMaterial(MDLMTL_SHARED_WHITE + 1);
}

MdlOverlayGeometry* Cache(ModelGeometry* g) {
    if (!g->m_overlay)
        g->m_overlay = new MdlOverlayGeometry;
    return g->m_overlay;
}

// ---- collision planes ----

MathVec3 Add(const MathVec3& a, const MathVec3& b, float s) {
    return MathVec3{a.x + s * b.x, a.y + s * b.y, a.z + s * b.z};
}
float Dot(const MathVec3& a, const MathVec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
MathVec3 Cross(const MathVec3& a, const MathVec3& b) {
    return MathVec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Scales v to length 1. A zero or NaN length fails the comparison, returns false and leaves v as
// it was, so callers can use the result to drop degenerate input.
bool Unit(MathVec3* v) {
    float len = sqrtf(Dot(*v, *v));
    if (!(len > 0))
        return false;
    v->x /= len, v->y /= len, v->z /= len;
    return true;
}

// Keeps the part of the polygon on the inner side of the plane (where
// -(n . x + d) > 0); points on the plane stay.
void ClipPolygon(TArray<MathVec3>& poly, const MdlPlane& plane) {
    const MathVec3 n = {plane.normal[0], plane.normal[1], plane.normal[2]};
    TArray<float> e(16);
    // Points within CLIP_EPSILON of the plane count as neither in nor out, so a polygon that only
    // touches the plane is returned whole by the first early exit.
    bool anyIn = false, anyOut = false;
    for (const MathVec3& p : poly) {
        float v = -(Dot(n, p) + plane.distance);
        e.Add(v);
        anyIn = anyIn || v > CLIP_EPSILON;
        anyOut = anyOut || v < -CLIP_EPSILON;
    }
    if (!anyOut)
        return;
    if (!anyIn) {
        poly.SetCount(0);
        return;
    }
    TArray<MathVec3> out(16);
    const unsigned count = poly.Count();
    // Walks the edges in order, so the output keeps the winding of the input. With distances 3, 3,
    // -1, -1 the first two points are kept, edge 1-2 adds a point at t = 3/4 and edge 3-0 one at t
    // = -1/-4 = 1/4, which makes four points again.
    for (unsigned i = 0; i < count; ++i) {
        const unsigned j = (i + 1) % count;
        const float ei = e[i], ej = e[j];
        if (ei >= -CLIP_EPSILON)
            out.Add(poly[i]);
        // Both ends must lie clearly on opposite sides. An end on the plane is already kept as a
        // point of its own, and a crossing there would add it twice; the test also keeps ei - ej
        // away from zero.
        const bool crosses = (ei > CLIP_EPSILON && ej < -CLIP_EPSILON) || (ei < -CLIP_EPSILON && ej > CLIP_EPSILON);
        if (crosses) {
            float t = ei / (ei - ej);
            out.Add(MathVec3{poly[i].x + t * (poly[j].x - poly[i].x), poly[i].y + t * (poly[j].y - poly[i].y),
                             poly[i].z + t * (poly[j].z - poly[i].z)});
        }
    }
    poly.SetCount(0);
    for (const MathVec3& p : out)
        poly.Add(p);
}

// The first match wins, so the order matters: 12 has bits 0x4 and 0x8 set and must be tested
// before either of them. A value of 5 is caught by bit 0x1, and 16 falls through to the last
// colour. The top byte is alpha; only a value of 0 gives an opaque colour.
uint32_t PlaneLayerColor(uint32_t f) {
    if (!f)
        return 0xFF000000;
    if (f & 0x1)
        return 0x6000FF00;
    if (f & 0x2)
        return 0x600000FF;
    if (f == 12)
        return 0x60CF6060;
    if (f & 0x4)
        return 0x60FFFF00;
    if (f & 0x8)
        return 0x6000FFFF;
    return 0x60000000;
}

struct PlaneVertex {
    float pos[3], normal[3], uv[2];
};
static_assert(sizeof(PlaneVertex) == 32, "vertex format 0x105 is 32 bytes");

// The polygons of one layer of planes as one geoset; null when none is left.
HGrGeoset PlaneLayerGeoset(const ModelGeometry* g, const MdlPlane* planes, unsigned count) {
    TArray<PlaneVertex> vertices(64);
    TArray<uint16_t> indices(64);
    for (unsigned i = 0; i < count; ++i) {
        MathVec3 n = {planes[i].normal[0], planes[i].normal[1], planes[i].normal[2]};
        const float d = planes[i].distance;
        // Any vector not parallel to n will do for the cross product. The z axis serves until n
        // comes close to it, then the x axis takes over: n = (0, 0, 1) gives t1 = (0, 1, 0) and t2
        // = (-1, 0, 0).
        const MathVec3 u = fabsf(n.z) > 0.95f ? MathVec3{1, 0, 0} : MathVec3{0, 0, -1};
        MathVec3 t1 = Cross(n, u);
        MathVec3 t2;
        // The foot point of the origin on the plane. It lies on the plane only for a unit normal,
        // since n . p + d equals d * (1 - |n|^2); a squared length of 1.001 with d = 100 misses by
        // 0.1 and is dropped below.
        const MathVec3 p = {-d * n.x, -d * n.y, -d * n.z};
        const float tdist = Dot(n, p) + d;
        // The distance test is written as a negated less-than so that a NaN is dropped as well.
        if (!Unit(&t1) || !(fabsf(tdist) < 1e-2f) || !isfinite(d)) {
            LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__,
                        "Model: '%S': collision plane %u is no unit normal, left out", g->m_name, i);
            continue;
        }
        t2 = Cross(n, t1);
        Unit(&t2);
        TArray<MathVec3> poly(16);
        // Corners run from t1 towards t2, and t1 x t2 is n, so the polygon winds counter-clockwise
        // when seen from the side n points to.
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (auto& c : corners)
            poly.Add(Add(Add(p, t1, PLANE_HALF_SIDE * c[0]), t2, PLANE_HALF_SIDE * c[1]));
        // What survives the cuts by all other planes of the layer is the face this plane gives to
        // the volume they enclose. A plane lying wholly outside that volume loses all its points,
        // which ends the loop early.
        for (unsigned j = 0; j < count && poly.Count(); ++j)
            if (j != i)
                ClipPolygon(poly, planes[j]);
        if (poly.Count() < 3)
            continue;
        // A polygon is added whole or not at all; when the next one does not fit, the geoset is
        // made from those already collected.
        if (vertices.Count() + poly.Count() > MAX_VERTICES)
            break;
        const unsigned first = vertices.Count();
        for (const MathVec3& q : poly) {
            // Texture coordinates come from the position relative to the foot point, so they do
            // not depend on the clipping: the foot point maps to 0.5, 0.5 and a point 1000 units
            // along t1 to 0.505.
            MathVec3 r = {q.x - p.x, q.y - p.y, q.z - p.z};
            PlaneVertex v = {{q.x, q.y, q.z},
                             {n.x, n.y, n.z},
                             {Dot(r, t1) / (2 * PLANE_HALF_SIDE) + 0.5f, Dot(r, t2) / (2 * PLANE_HALF_SIDE) + 0.5f}};
            vertices.Add(v);
        }
        // A fan around the first point, which is valid because clipping a square by planes leaves
        // it convex. Five points give 0-1-2, 0-2-3 and 0-3-4.
        for (unsigned k = 2; k < poly.Count(); ++k) {
            indices.Add((uint16_t)first);
            indices.Add((uint16_t)(first + k - 1));
            indices.Add((uint16_t)(first + k));
        }
    }
    if (!indices.Count())
        return nullptr;
    return GrGeosetCreate(vertices.Count(), GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORD0, vertices.Ptr(),
                          indices.Count(), indices.Ptr(), 0);
}

// Opens the collision file of fileName; null (the opener logs) when there is none.
HFile OpenCollision(const wchar_t* fileName) {
    if (!fileName || !fileName[0])
        return nullptr;
    unsigned error = 0;
    return ModelOpenCollisionFile(fileName, &error);
}

// ---- paths ----

struct PathPoint {
    uint8_t flags, kind;
    MathVec3 pos;
};

// Appends one point per collision record: flags in byte 0, kind in byte 1 and the position as
// three floats from byte 4. When the file cannot be opened the array stays as it was, and the
// callers then end up with null geosets.
void ReadPathPoints(const wchar_t* fileName, TArray<PathPoint>* points) {
    HFile file = OpenCollision(fileName);
    if (!file)
        return;
    uint32_t skelFlags, geomFlags;
    TArray<MdlCollisionRecord> records(16);
    TArray<MdlCylinder> cylinders(4);
    ModelReadCollisionData(file, &skelFlags, &geomFlags, &records, &cylinders);
    HandleClose(file);
    for (const MdlCollisionRecord& r : records) {
        PathPoint p;
        p.flags = r.bytes[0];
        p.kind = r.bytes[1];
        memcpy(&p.pos, r.bytes + 4, 12);
        points->Add(p);
    }
}

struct PathMesh {
    TArray<MathVec3> vertices{64};
    TArray<uint16_t> indices{64};
    bool AddQuad(const MathVec3 q[4]) {
        // Refuses the quad before anything is added, so vertices and indices stay consistent.
        // 16383 quads use 65532 vertices and the next one no longer fits; the path builders go on
        // without the quads that were refused.
        if (vertices.Count() + 4 > MAX_VERTICES)
            return false;
        const uint16_t f = (uint16_t)vertices.Count();
        for (int i = 0; i < 4; ++i)
            vertices.Add(q[i]);
        const uint16_t order[6] = {0, 1, 2, 0, 2, 3};
        for (uint16_t o : order)
            indices.Add((uint16_t)(f + o));
        return true;
    }
    HGrGeoset Make() {
        if (!indices.Count())
            return nullptr;
        return GrGeosetCreate(vertices.Count(), GR_FVF_POSITION, vertices.Ptr(), indices.Count(), indices.Ptr(), 0);
    }
};

// Calls segment(a, b) for every segment of the paths: single points are
// passed to single(p); a path runs until a point with the end mark.
template <class Segment, class Single>
void WalkPaths(const ModelGeometry* g, const TArray<PathPoint>& points, Segment segment, Single single) {
    // For points A, B, C(end), D, E(end) this yields AB, BC and DE: an inner point is visited
    // again as the start of the next segment, while an end point is stepped over so that no
    // segment joins C to D.
    const unsigned n = points.Count();
    for (unsigned i = 0; i < n;) {
        const PathPoint& curr = points[i];
        if (curr.flags & PATH_SINGLE_POINT) {
            single(curr);
            ++i;
            continue;
        }
        // A segment needs a successor, and a point with the end mark that is reached as a start
        // has none in its own path. Stepping on by one point keeps the walk going after such data.
        if (i + 1 >= n || (curr.flags & MODEL_FLAG_COLLISION_END)) {
            LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__,
                        "Model: '%S': path point %u starts no segment, left out", g->m_name, i);
            ++i;
            continue;
        }
        const PathPoint& next = points[i + 1];
        segment(curr, next);
        i += (next.flags & MODEL_FLAG_COLLISION_END) ? 2 : 1;
    }
}

void BuildPathGeosets(ModelGeometry* g, const wchar_t* fileName, MdlOverlayGeometry* c) {
    // Set before the file is read, so a missing file or an empty path list also counts as done.
    c->pathsMade = true;
    TArray<PathPoint> points(16);
    ReadPathPoints(fileName, &points);
    PathMesh mesh[2];
    WalkPaths(
        g, points,
        [&](const PathPoint& a, const PathPoint& b) {
            const bool main = a.kind == 0;
            // The quad stands upright on the segment. For kind 0 it spans z - 100 to z + 100; for
            // other kinds it spans z - 25 to z, so the path itself is one edge.
            const float h = main ? 100.0f : 25.0f, w = main ? 100.0f : 0.0f;
            const MathVec3 q[4] = {{a.pos.x, a.pos.y, a.pos.z - h},
                                   {a.pos.x, a.pos.y, a.pos.z + w},
                                   {b.pos.x, b.pos.y, b.pos.z + w},
                                   {b.pos.x, b.pos.y, b.pos.z - h}};
            mesh[main ? 0 : 1].AddQuad(q);
        },
        [](const PathPoint&) {});
    c->paths[0] = mesh[0].Make();
    c->paths[1] = mesh[1].Make();
}

void BuildFlatPathGeosets(ModelGeometry* g, const wchar_t* fileName, MdlOverlayGeometry* c) {
    c->flatPathsMade = true;
    TArray<PathPoint> points(16);
    ReadPathPoints(fileName, &points);
    PathMesh mesh[3];
    WalkPaths(
        g, points,
        [&](const PathPoint& a, const PathPoint& b) {
            // Only the horizontal direction matters for the width. A segment that runs straight
            // along z, or has two equal ends, has none and is skipped.
            MathVec3 d = {b.pos.x - a.pos.x, b.pos.y - a.pos.y, 0};
            if (!Unit(&d))
                return;
            const float hw = a.kind == 0 ? 10.0f : 5.0f;
            // The direction turned by a quarter in the xy plane. A segment along +x of kind 0 gets
            // side = (0, 10, 0), hence a strip 20 wide; other kinds are 10 wide.
            const MathVec3 side = {-d.y * hw, d.x * hw, 0};
            const MathVec3 q[4] = {{a.pos.x + side.x, a.pos.y + side.y, a.pos.z},
                                   {a.pos.x - side.x, a.pos.y - side.y, a.pos.z},
                                   {b.pos.x - side.x, b.pos.y - side.y, b.pos.z},
                                   {b.pos.x + side.x, b.pos.y + side.y, b.pos.z}};
            mesh[a.kind == 0 ? 0 : 1].AddQuad(q);
        },
        [&](const PathPoint& p) {
            const MathVec3 q[4] = {{p.pos.x - 20, p.pos.y - 20, p.pos.z},
                                   {p.pos.x + 20, p.pos.y - 20, p.pos.z},
                                   {p.pos.x + 20, p.pos.y + 20, p.pos.z},
                                   {p.pos.x - 20, p.pos.y + 20, p.pos.z}};
            mesh[2].AddQuad(q);
        });
    for (int i = 0; i < 3; ++i)
        c->flatPaths[i] = mesh[i].Make();
}

// ---- normals and groups ----

// The byte offset of a part in a vertex of format fvf.
unsigned PartOffset(unsigned fvf, unsigned part) {
    // Masks off the part's own bit and those above it, then asks for the size of a vertex made of
    // what is left. This relies on parts being stored in the order of their bits and on part being
    // a single bit.
    return GrFvfGetVertexSize(fvf & (part - 1) & 0xFF);
}

HGrGeoset GroupedGeoset(const MdlGeoset& s, unsigned vertexCount, unsigned fvf, void* vertices,
                        TArray<uint16_t>& indices) {
    // A geoset without groups is passed as having one. The matrix tables come straight from the
    // source geoset, so the group numbers in the new vertices must be the source's own.
    return GrGeosetCreateGroups(vertexCount, fvf, vertices, indices.Count(), indices.Ptr(),
                                s.head.groupCount ? s.head.groupCount : 1, s.matrixCounts, s.head.matrixIndexCount,
                                s.matrixIndices, 0);
}

HGrGeoset NormalLineGeoset(const MdlGeoset& s) {
    if (!s.vertices || !(s.fvf & GR_FVF_POSITION))
        return nullptr;
    const unsigned parts[3] = {GR_FVF_NORMAL, GR_FVF_TANGENT, GR_FVF_BITANGENT};
    // One line for the normal, drawn whether or not the format has one, plus one each for a
    // tangent and a bitangent. The loop below must skip exactly the parts not counted here,
    // because the output is sized from this.
    unsigned lines = 1 + ((s.fvf & GR_FVF_TANGENT) ? 1 : 0) + ((s.fvf & GR_FVF_BITANGENT) ? 1 : 0);
    const unsigned count = s.head.vertexCount * 2 * lines;
    // With all three parts a geoset of 10922 vertices still fits (65532) and one of 10923 does
    // not. The null result makes AddGeosetViews draw the geoset's own geometry instead.
    if (!count || count > MAX_VERTICES)
        return nullptr;
    TArray<uint8_t> out(4096);
    out.GrowZero(count * s.stride);
    TArray<uint16_t> indices(256);
    unsigned at = 0;
    for (unsigned v = 0; v < s.head.vertexCount; ++v) {
        const uint8_t* src = s.vertices + (size_t)v * s.stride;
        for (unsigned k = 0; k < 3; ++k) {
            // Stands in for a missing normal, so such a vertex still gets a line, along -x.
            MathVec3 dir = {-1, 0, 0};
            if (k > 0 && !(s.fvf & parts[k]))
                continue;
            if (s.fvf & parts[k])
                memcpy(&dir, src + PartOffset(s.fvf, parts[k]), 12);
            uint8_t* a = out.Ptr() + (size_t)at * s.stride;
            // Both ends start as full copies of the source vertex, so they share its group and any
            // other parts; only the position of the far end is then moved.
            memcpy(a, src, s.stride);
            memcpy(a + s.stride, src, s.stride);
            MathVec3 p;
            memcpy(&p, src, 12);
            p = Add(p, dir, NORMAL_LINE_LENGTH);
            memcpy(a + s.stride, &p, 12);
            // The line is stored as a triangle whose last two corners are the same vertex, which
            // fits it into a triangle index list.
            indices.Add((uint16_t)at);
            indices.Add((uint16_t)(at + 1));
            indices.Add((uint16_t)(at + 1));
            at += 2;
        }
    }
    return GroupedGeoset(s, at, s.fvf, out.Ptr(), indices);
}

HGrGeoset GroupColorGeoset(const MdlGeoset& s) {
    if (!s.vertices || !(s.fvf & GR_FVF_POSITION) || !s.head.vertexCount)
        return nullptr;
    // Written out as raw vertex data, so the fields have to match the position, group and diffuse
    // format passed at the end in order and size.
    struct Vertex {
        float pos[3];
        uint32_t group;
        uint32_t color;
    };
    TArray<Vertex> out(256);
    const unsigned groupOffset = PartOffset(s.fvf, GR_FVF_GROUP);
    for (unsigned v = 0; v < s.head.vertexCount; ++v) {
        const uint8_t* src = s.vertices + (size_t)v * s.stride;
        Vertex x;
        memcpy(x.pos, src, 12);
        x.group = 0;
        if (s.fvf & GR_FVF_GROUP)
            memcpy(&x.group, src + groupOffset, 4);
        // The group number comes from file data and is checked before it indexes the table. A
        // number out of range, or a geoset without matrix counts, is coloured as 0 matrices.
        uint32_t value = s.matrixCounts && x.group < s.head.groupCount ? s.matrixCounts[x.group] : 0;
        x.color = MdlTexGroupColor(value);
        out.Add(x);
    }
    TArray<uint16_t> indices(256);
    for (unsigned i = 0; i < s.head.indexCount[0] && s.indices[0]; ++i)
        indices.Add(s.indices[0][i]);
    return GroupedGeoset(s, out.Count(), GR_FVF_POSITION | GR_FVF_GROUP | GR_FVF_DIFFUSE, out.Ptr(), indices);
}

// ---- the overlay's parts ----

struct Parts {
    TArray<const void*> geosets{16};       // geosets or effect objects
    TArray<HGrMaterial> materials{16};
    TArray<uint32_t> colors{16};
    void Add(const void* g, HGrMaterial m, uint32_t c = 0xFFFFFFFF) {
        if (!g)
            return;
        geosets.Add(g);
        materials.Add(m);
        colors.Add(c);
    }
};

void AddPlanes(CModel* model, Parts& parts) {
    ModelGeometry* g = model->m_geom;
    MdlOverlayGeometry* c = Cache(g);
    if (!c->planesMade) {
        c->planesMade = true;
        if (HFile file = OpenCollision(model->m_skel ? model->m_skel->m_name : nullptr)) {
            TArray<uint32_t> flags(8), counts(8);
            TArray<MdlPlane> planes(32);
            ModelReadPlanes(file, &flags, &counts, &planes);
            HandleClose(file);
            unsigned first = 0;
            for (unsigned layer = 0; layer < counts.Count() && layer < flags.Count(); ++layer) {
                unsigned n = counts[layer];
                // The layers lie one after another in planes. first never exceeds the plane count,
                // so the subtraction cannot wrap. With counts 6 and 4 but only 8 planes, layer 0
                // is drawn and layer 1, which finds 2 left, ends the loop.
                if (n > planes.Count() - first)
                    break;
                if (HGrGeoset s = n ? PlaneLayerGeoset(g, planes.Ptr() + first, n) : nullptr) {
                    c->planes.Add(s);
                    c->planeColors.Add(PlaneLayerColor(flags[layer]));
                }
                // Advances even when the layer left no polygons, or the following layers would
                // read the wrong planes.
                first += n;
            }
        }
    }
    for (unsigned i = 0; i < c->planes.Count(); ++i)
        parts.Add(c->planes[i], WhiteMaterial(), c->planeColors[i]);
}

void AddPaths(CModel* model, Parts& parts) {
    ModelGeometry* g = model->m_geom;
    for (unsigned i = 0; i < g->m_collisionCount && g->m_collisions; ++i)
        parts.Add(g->m_collisions[i].geoset, OverlayMaterial(8));
    MdlOverlayGeometry* c = Cache(g);
    if (!c->pathsMade)
        BuildPathGeosets(g, model->m_skel ? model->m_skel->m_name : nullptr, c);
    parts.Add(c->paths[0], OverlayMaterial(6));
    parts.Add(c->paths[1], OverlayMaterial(7));
}

// Type 5 or 6: every geoset as its normal lines or group colours, then the
// model's effects with their own materials.
void AddGeosetViews(CModel* model, Parts& parts, bool normals) {
    ModelGeometry* g = model->m_geom;
    MdlOverlayGeometry* c = Cache(g);
    // A reference to the cache field, so the table allocated below is stored there and found again
    // by the next model with this geometry.
    HGrGeoset*& table = normals ? c->normalLines : c->groupColors;
    if (!table && g->m_geosetCount) {
        // Zeroed so that every entry can be tested. If the allocation fails the table stays null,
        // and each geoset below falls back to its own geometry.
        table = static_cast<HGrGeoset*>(MemAlloc(g->m_geosetCount * sizeof(HGrGeoset), MEM_FLAG_ZERO, __FILE__, __LINE__));
        c->geosetCount = g->m_geosetCount;
        for (unsigned i = 0; table && i < g->m_geosetCount; ++i)
            table[i] = normals ? NormalLineGeoset(g->m_geosets[i]) : GroupColorGeoset(g->m_geosets[i]);
    }
    const MdlMtls* set = model->m_mtls;
    // Material indices come from the file, so an index beyond the model's material set, or a model
    // without one, gives null.
    auto material = [set](unsigned m) { return set && m < set->mtlCount ? set->mtls[m] : nullptr; };
    for (unsigned i = 0; i < g->m_geosetCount; ++i) {
        if (table && table[i]) {
            parts.Add(table[i], OverlayMaterial(normals ? 4 : 5));
            continue;
        }
        // No view of this geoset: its own geometry and material.
        unsigned m = g->m_geosets[i].head.mtlIndex;
        if (g->m_grGeosets && g->m_grGeosets[i] && material(m))
            parts.Add(g->m_grGeosets[i], material(m));
    }
    // The effect objects belong to the model and not to the shared geometry, so they are gathered
    // anew for each build instead of being cached.
    for (unsigned i = 0; model->m_clouds && i < g->m_sClouds.cloudCount; ++i)
        parts.Add(model->m_clouds[i].cloud, material(g->m_sClouds.clouds[i].mtlIndex));
    for (unsigned i = 0; model->m_iCloths && g->m_clothMtls && i < g->m_cloths.count; ++i)
        parts.Add(model->m_iCloths[i], material(g->m_clothMtls[i]));
    for (unsigned i = 0; model->m_lightnings && i < g->m_lightningCount; ++i)
        parts.Add(model->m_lightnings[i], material(g->m_lightnings[i].rec.mtlIndex));
    for (unsigned i = 0; model->m_streaks && i < g->m_streakCount; ++i)
        parts.Add(model->m_streaks[i], material(g->m_streaks[i].word4));
}

bool AddSizeSphere(CModel* model, unsigned record, HGrModel* out) {
    const float* r = model->m_skel ? model->m_skel->boundingCylinders[record] : nullptr;
    if (!r)
        return false;
    const float x = r[0], y = r[1], z = r[2];
    float heights[2];
    // Both values are negated. With y = 30 and z = 80 the heights are -30 and -80, and a negative
    // z counts as 0; with y = -40 they are 0 and 40 and z is not used.
    if (y >= 0) {
        heights[0] = -y;
        heights[1] = -(z > 0 ? z : 0);
    } else {
        heights[0] = 0;
        heights[1] = -y;
    }
    const uint32_t grey = 0x80808080;
    HGrMaterial material = GrMaterialCreateSolid(&grey);
    const MathVec3 centre = {0, 0, 0};
    *out = GrBuildCylinderModel(&centre, x, heights, SPHERE_RINGS, material);
    HandleCloseSafe(material);
    if (!*out) {
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "Model: '%S': size record %u makes no sphere",
                    model->m_skel->m_name, record);
        return false;
    }
    // The model is built around the origin, so an identity is stored as its world transform
    // whatever the stack holds at this moment; the pop restores the caller's matrix.
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    GrModelStoreWorldTransform(*out, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    return true;
}

// The same shape for every model, whatever its lights: centred on the origin, with heights from
// -5000 to 5000. The caller asks for it only when the geometry has lights.
HGrModel LightRange() {
    const uint32_t colour = 0xA8FFFF00;
    HGrMaterial material = GrMaterialCreateSolidEx(&colour, 256, 0);
    const MathVec3 centre = {0, 0, 0};
    const float heights[2] = {-5000, 5000};
    HGrModel model = GrBuildCylinderModel(&centre, 100, heights, SPHERE_RINGS, material);
    HandleCloseSafe(material);
    return model;
}

// The skeleton's sound emitters (the sound events of no sequence): a box
// at each and a sphere of its range.
HGrModel SoundMarkers(CModel* model) {
    const ModelSkeleton* skel = model->m_skel;
    if (!skel || !skel->m_soundEventCount || !skel->m_soundEventSequences)
        return nullptr;
    unsigned first = skel->m_soundEventCount;
    // Searches back from the end, so it relies on the events of no sequence being stored last.
    // With 3 sequences and event sequences 0, 2, 3, 3 the search stops at index 2, and events 2
    // and 3 are the emitters.
    while (first && skel->m_soundEventSequences[first - 1] >= skel->m_sequenceCount)
        --first;
    if (first == skel->m_soundEventCount)
        return nullptr;
    const uint32_t boxColour = 0xA80000FF, sphereColour = 0x7F00FF00;
    HGrMaterial boxMaterial = GrMaterialCreateSolidEx(&boxColour, 384, 0);
    HGrMaterial sphereMaterial = GrMaterialCreateSolidEx(&sphereColour, 320, 0);
    Parts parts;
    TArray<HGrGeoset> made(16);
    for (unsigned i = first; i < skel->m_soundEventCount; ++i) {
        const MdlSoundEvent& e = skel->m_soundEvents[i];
        const float x = e.x, y = e.y, z = e.z;
        const MathVec3 lo = {x - 5, y - 5, z - 5}, hi = {x + 5, y + 5, z + 5};
        HGrGeoset box = GrBuildBoxGeoset(&lo, &hi);
        // The centre has no z because the heights below already carry it.
        const MathVec3 centre = {x, y, 0};
        const float heights[2] = {z, z - 50};
        // An emitter with a volume of 0 is drawn with 1080 instead.
        HGrGeoset sphere = GrBuildCylinderGeoset(&centre, e.volume != 0 ? e.volume : 1080.0f, heights, SPHERE_RINGS);
        if (box)
            made.Add(box);
        if (sphere)
            made.Add(sphere);
        parts.Add(box, boxMaterial);
        parts.Add(sphere, sphereMaterial);
    }
    HGrModel out = nullptr;
    if (parts.geosets.Count())
        out = GrModelCreate(parts.geosets.Count(), parts.geosets.Ptr(),
                            parts.materials.Ptr(), nullptr, parts.colors.Ptr());
    // The handles made here are closed on every way out, also when no model came of them. Parts
    // holds only plain pointers and releases nothing itself.
    for (HGrGeoset s : made)
        HandleClose(s);
    HandleCloseSafe(boxMaterial);
    HandleCloseSafe(sphereMaterial);
    return out;
}

} // namespace

uint32_t MdlTexGroupColor(uint32_t value) {
    // The shift is taken modulo 32: 0 - 1 wraps to a shift of 24.
    uint32_t shift = (8u * (value - 1u)) % 32u;
    // For 2 the shift is 8 and gives 0xFFFF0000, for 3 it is 16 and gives 0xFF00FF00. For 1 and 5
    // it is 0, which leaves plain opaque black, and the next line turns that into white.
    uint32_t c = (0xFF000000u >> shift) | 0xFF000000u;
    return c == 0xFF000000u ? 0xFFFFFFFFu : c;
}

void MdlTexReleaseOverlay(ModelGeometry* geom) {
    MdlOverlayGeometry* c = geom->m_overlay;
    if (!c)
        return;
    for (HGrGeoset s : c->planes)
        HandleCloseSafe(s);
    for (HGrGeoset s : c->paths)
        HandleCloseSafe(s);
    for (HGrGeoset s : c->flatPaths)
        HandleCloseSafe(s);
    // The tables are filled independently, so either may be null while the other exists; their
    // entries have to be closed before the tables are freed.
    for (unsigned i = 0; i < c->geosetCount; ++i) {
        if (c->normalLines)
            HandleCloseSafe(c->normalLines[i]);
        if (c->groupColors)
            HandleCloseSafe(c->groupColors[i]);
    }
    MemFree(c->normalLines);
    MemFree(c->groupColors);
    delete c;
    geom->m_overlay = nullptr;
}

bool MdlTexBuildEffectModel(CModel* model, unsigned type) {
    // Replacing a model that is still set would lose its handle, so callers close it and clear the
    // pointer first.
    if (model->m_grEffectModel) {
        AssertFail("!m_grEffectModel", __FILE__, __LINE__);
        return false;
    }
    ModelGeometry* g = model->m_geom;
    if (!g || !model->m_skel)
        return false;
    HGrModel overlay = nullptr;
    Parts parts;
    switch (type) {
    case OVERLAY_PLANES:
        AddPlanes(model, parts);
        break;
    case OVERLAY_PATHS:
        AddPaths(model, parts);
        break;
    case OVERLAY_PATHS_AND_PLANES:
        AddPaths(model, parts);
        AddPlanes(model, parts);
        break;
    case OVERLAY_FLAT_PATHS: {
        MdlOverlayGeometry* c = Cache(g);
        if (!c->flatPathsMade)
            BuildFlatPathGeosets(g, model->m_skel->m_name, c);
        for (unsigned i = 0; i < 3; ++i)
            parts.Add(c->flatPaths[i], OverlayMaterial(i + 1));
        break;
    }
    case OVERLAY_NORMALS:
    case OVERLAY_GROUPS:
        AddGeosetViews(model, parts, type == OVERLAY_NORMALS);
        break;
    case OVERLAY_SIZE_0:
    case OVERLAY_SIZE_1:
        AddSizeSphere(model, type - OVERLAY_SIZE_0, &overlay);
        break;
    case OVERLAY_LIGHTS:
        if (g->m_lightCount)
            overlay = LightRange();
        break;
    case OVERLAY_SOUNDS:
        overlay = SoundMarkers(model);
        break;
    default:
        return false;
    }
    // The size, light and sound types have already set overlay or left Parts empty, so this
    // applies to the types that collect geosets.
    if (!overlay && parts.geosets.Count())
        overlay = GrModelCreate(parts.geosets.Count(), parts.geosets.Ptr(),
                                parts.materials.Ptr(), nullptr, parts.colors.Ptr());
    // Nothing to draw: returns before any state of the model is touched.
    if (!overlay)
        return false;
    model->m_grEffectModel = overlay;
    // Only these two types use geosets made with vertex groups and matrix tables. The flag has to
    // be cleared again when the overlay is closed, as both callers do.
    if (type == OVERLAY_NORMALS || type == OVERLAY_GROUPS)
        model->m_state |= MODEL_STATE_EFFECT_BONES;
    model->m_state |= MODEL_STATE_CHANGED;
    // A name that yields no file id counts as 0, so the user value is then just the marker bits;
    // an id of 0x1234 gives 0xD0001234.
    uint32_t fileId = 0;
    if (!ExtractArchiveFileId(g->m_name, &fileId))
        fileId = 0;
    GrModelSetUserValue(overlay, fileId | OVERLAY_USER_VALUE);
    return true;
}

bool MdlTexSetEffectModel(CModel* model, unsigned type) {
    if (model->m_overlayType) {
        HandleCloseSafe(model->m_grEffectModel);
        model->m_grEffectModel = nullptr;
        model->m_state &= ~MODEL_STATE_EFFECT_BONES;
    }
    // The type is stored before the build and kept even if the build finds nothing to draw, so a
    // later MdlTexRebuildEffectModel tries it again.
    model->m_overlayType = type;
    if (!type || type > OVERLAY_SOUNDS)
        return false;
    MdlTexBuildEffectModel(model, type);
    // True means the type is a valid one, not that an overlay was made; m_grEffectModel tells
    // that.
    return true;
}

void MdlTexRebuildEffectModel(CModel* model) {
    if (!model->m_overlayType)
        return;
    // Closing and clearing come first because the build refuses a model that still has an overlay,
    // and it sets the bones flag again only if the type needs it.
    HandleCloseSafe(model->m_grEffectModel);
    model->m_grEffectModel = nullptr;
    model->m_state &= ~MODEL_STATE_EFFECT_BONES;
    MdlTexBuildEffectModel(model, model->m_overlayType);
}
