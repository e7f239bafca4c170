// Geosets: creation and checks, shared contents, index replacement, output
// for merged buffers, texture fills, group bounds, picking and the back-end
// data callbacks.
#include "engine/gr/grgeo.h"
#include <math.h>
#include <string.h>
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grtrans.h"

namespace {

// Creating and resolving a handle pass the same key; the two uses in GeoMakeHandle and
// GeoResolveHandle must stay in step.
const unsigned GEO_GRGM_KEY = HandleKey("grgm");
// Slack, in units of distance along the ray, that CheckHit grants before it calls a hit wrong.
const float GEO_TOLERANCE = 0.1f;
// 16-bit indices reach this many vertices.
const unsigned INDEX_REACH = 65536;

// ---- contents ----

// Geoset vertex size: the texture part counts every set up to the highest.
unsigned GeosetVertexSize(unsigned fvf) {
    // The low byte sizes everything before the texture sets, and each set up to the highest adds 8
    // bytes, named or not. Format 0x505 (position, normal, sets 0 and 2) has a set count of 3, so
    // a vertex takes 24 + 8 * 3 = 48 bytes.
    return GrFvfGetVertexSize(fvf & 0xFF) + 8 * GR_FVF_TEXCOORD_COUNT(fvf);
}

// Takes over or copies count elements; a taken block too small for them is
// a caller's error.
template <class T>
bool FillArray(TGeoArray<T>* array, void* data, unsigned count, bool takeOver) {
    if (takeOver) {
        // When Adopt refuses, the block still belongs to the caller of FillArray, and both callers
        // then free it themselves.
        if (!array->Adopt(static_cast<T*>(data), count)) {
            AssertFail("m_alloc >= m_count", __FILE__, __LINE__);
            return false;
        }
        return true;
    }
    // An array that cannot be sized is a failure unless nothing was asked for: an empty list
    // counts as filled.
    if (!array->SetAlloc(count) || !array->SetCount(count))
        return count == 0;
    if (count)
        memcpy(array->Ptr(), data, (size_t)count * sizeof(T));
    return true;
}

template <class T>
bool CopyArray(TArray<T>* dst, const TArray<T>& src) {
    // Same rule as FillArray: a failed allocation matters when src has elements, while copying an
    // empty array succeeds.
    dst->Clear();
    if (!dst->SetAlloc(src.Count()) || !dst->SetCount(src.Count()))
        return src.Count() == 0;
    if (src.Count())
        memcpy(dst->Ptr(), src.Ptr(), src.Bytes());
    return true;
}

// Every index below limit; logs the first one that is not.
bool IndicesInRange(const uint16_t* indices, unsigned count, unsigned limit) {
    // Stops at the first bad entry, so a broken list costs one log line. An empty list passes,
    // even with a limit of 0.
    for (unsigned i = 0; i < count; ++i) {
        if (indices[i] >= limit) {
            LogMsg(LOG_SEVERITY_WARNING, "Geoset index %u (entry %u) reaches past its %u vertices.\n", indices[i], i,
                   limit);
            return false;
        }
    }
    return true;
}

// Frees the blocks the caller handed over, when the geoset is refused.
void FreeTaken(void* vertices, void* indices, unsigned flags) {
    // Part of the ownership rule of the creating and index-replacing functions: a block passed
    // with a TAKE flag is gone after the call, whether it succeeded or not. Each early refusal
    // therefore comes through here before it returns.
    if (flags & GR_GEOSET_TAKE_VERTICES)
        MemFree(vertices);
    if (flags & GR_GEOSET_TAKE_INDICES)
        MemFree(indices);
}

// New contents: a copy of src with the index list replaced.
GrGeosetData* CopyWithIndices(const GrGeosetData& src, unsigned indexCount, void* indices, unsigned flags) {
    GrGeosetData* dst = new GrGeosetData;
    ASSERT(dst != &src);
    ASSERT(dst->GetRefCount() == 0);
    // Indices go first, because theirs is the one block that may be taken over. If taking it fails
    // it is freed here; if a later copy fails it already belongs to dst and goes with it. Callers
    // must not free it again after a null return.
    bool ok = FillArray(&dst->m_index, indices, indexCount, (flags & GR_GEOSET_TAKE_INDICES) != 0);
    if (!ok && (flags & GR_GEOSET_TAKE_INDICES))
        MemFree(indices);
    ok = ok && CopyArray<uint8_t>(&dst->m_vertex, src.m_vertex) &&
         CopyArray(&dst->m_groupVertexCount, src.m_groupVertexCount) &&
         CopyArray(&dst->groupTransformCount, src.groupTransformCount) &&
         CopyArray(&dst->m_groupTransform, src.m_groupTransform);
    if (!ok) {
        // The reference count is still 0 here, as the destructor demands, so a plain delete is
        // right. Callers add the first reference after a successful return.
        delete dst;
        return nullptr;
    }
    dst->m_activeGroupCount = src.m_activeGroupCount;
    dst->m_usedVertexCount = src.m_usedVertexCount;
    dst->m_vertexFvf = src.m_vertexFvf;
    dst->m_vertexCount = src.m_vertexCount;
    dst->m_vertexSize = src.m_vertexSize;
    dst->m_transformCount = src.m_transformCount;
    return dst;
}

// Turns a handle into the object without adding a reference, so the pointer is good as long as
// something else holds the geoset. Anyone keeping it longer must call AddRef, as IGrGeosetCreate
// does. nullText is the assertion text for a handle that resolves to nothing.
GrGeoset* GeoResolveHandle(HGrGeoset geoset, const char* nullText) {
    GrIdObject* ptr = static_cast<GrIdObject*>(HandleGetObject(geoset, GEO_GRGM_KEY));
    if (!ptr) {
        AssertFail(nullText, __FILE__, __LINE__);
        return nullptr;
    }
    // The type is checked before the downcast at the end, since the cast itself checks nothing.
    if (ptr->m_type != DDI_TYPE_GEOSET) {
        LogMsg(LOG_SEVERITY_WARNING, "Unexpected type on id object.  Expected %u, got %u.\n", DDI_TYPE_GEOSET,
               ptr->m_type);
        AssertFail("ptr->m_type == type", __FILE__, __LINE__);
        return nullptr;
    }
    return static_cast<GrGeoset*>(ptr);
}

// Consumes the reference the creating function took: after Release the geoset lives on through its
// handle. The pointer should not be used after this call.
HGrGeoset GeoMakeHandle(GrGeoset* ptr) {
    if (!ptr)
        return nullptr;
    HGrGeoset handle = static_cast<HGrGeoset>(HandleCreate(ptr, "HGrGeoset", GEO_GRGM_KEY));
    ptr->Release();
    return handle;
}

// ---- picking ----

enum PickVolume { PICK_RAY, PICK_CONE, PICK_CYLINDER };

// Outcode bits; NOT_FINITE marks a vertex no test may use.
enum : uint8_t {
    // The six sides fill the low six bits, which is the mask 0x3F in Pick. Two corners with the
    // same bit lie beyond the same side, so a triangle whose three codes share a bit cannot touch
    // the volume.
    OUT_LEFT = 0x1,
    OUT_RIGHT = 0x2,
    OUT_BELOW = 0x4,
    OUT_ABOVE = 0x8,
    OUT_BEHIND = 0x10,
    OUT_BEYOND = 0x20,
    OUT_NOT_FINITE = 0x40,
};

// Scratch shared by every picking call: positions in ray space and their
// outcodes, grown to the used vertex count and never shrunk.
TArray<MathVec3> s_pickPositions(256);
// Because this scratch is shared, two picking calls must not overlap, and its contents mean
// nothing after a call returns.
TArray<uint8_t> s_pickCodes(256);

// What the tests need to know of one query. For PICK_RAY param is not read. raySpace takes world
// space to a space where the ray starts at the origin and runs along +z, so a z there is a
// distance along the ray.
struct PickQuery {
    PickVolume volume;
    float param;                      // cone slope or cylinder radius
    GrMatrix raySpace;
};

MathVec3 GeoSub(const MathVec3& a, const MathVec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

float GeoDot(const MathVec3& a, const MathVec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

MathVec3 CrossOf(const MathVec3& a, const MathVec3& b) {
    MathVec3 out;
    MathCross(&out, &a, &b);
    return out;
}

// Divides by the length with no check for zero, so the caller must pass a vector that has one.
// RaySpace sees to this by its choice of up, VolumeTriangle by testing the squared length first.
MathVec3 GeoUnitExact(const MathVec3& v) {
    float len = sqrtf(GeoDot(v, v));
    return {v.x / len, v.y / len, v.z / len};
}

// z of ((b - a) x (p - a)): <= 0 when p lies on the inner side of the edge.
float EdgeSide(const MathVec3& a, const MathVec3& b, float px, float py) {
    // Inner means to the right of the edge, so corners must run clockwise in x, y. With a = (0, 0)
    // and b = (0, 1), the point (1, 0) gives 0 * 0 - 1 * 1 = -1 and is inside. Pick drops
    // triangles of the other winding before this is used.
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

// Rows (s, -s.o), (t, -t.o), (d, -d.o): the ray becomes the positive z axis.
void RaySpace(GrMatrix* out, const MathVec3& o, const MathVec3& d) {
    // up is the axis d leans on less, x or y, which keeps the cross product away from zero. For d
    // = (0, 1, 0) up is x, giving s = (0, 0, 1) and t = (1, 0, 0). For d = (0, 0, 1) up is y and
    // the rows are the plain x, y and z axes. s, t, d form a right-handed set, so winding survives
    // the change of space.
    MathVec3 up = fabsf(d.y) > fabsf(d.x) ? MathVec3{1, 0, 0} : MathVec3{0, 1, 0};
    MathVec3 s = GeoUnitExact(CrossOf(up, d));
    MathVec3 t = GeoUnitExact(CrossOf(d, s));
    // s and t are made unit length but d is used as given, so z equals distance only when the
    // caller passes a unit direction.
    const MathVec3* rows[3] = {&s, &t, &d};
    for (unsigned r = 0; r < 3; ++r) {
        out->m[r][0] = rows[r]->x;
        out->m[r][1] = rows[r]->y;
        out->m[r][2] = rows[r]->z;
        out->m[r][3] = -GeoDot(*rows[r], o);
    }
    out->flags = GR_MATRIX_ROTATION;
}

// Sorts a ray-space point against a box-like hull of the volume. limit is the farthest distance of
// interest; with +infinity no point is marked OUT_BEYOND.
uint8_t Outcode(const PickQuery& q, const MathVec3& p, float limit) {
    if (!isfinite(p.x) || !isfinite(p.y) || !isfinite(p.z))
        return OUT_NOT_FINITE;
    uint8_t code = 0;
    switch (q.volume) {
        case PICK_RAY:
            // The ray has no width, so every point is on one side in x and one in y, and 0 counts
            // as right or above. Corners at x = -1, -2 and -3 all carry OUT_LEFT, and Pick drops
            // the triangle.
            code = (p.x < 0 ? OUT_LEFT : OUT_RIGHT) | (p.y < 0 ? OUT_BELOW : OUT_ABOVE);
            if (p.z < 0)
                code |= OUT_BEHIND;
            if (p.z > limit)
                code |= OUT_BEYOND;
            break;
        case PICK_CONE:
            if (p.z > 0) {
                // Half width of the cone at this depth: slope 0.5 at z = 10 gives 5. The test uses
                // the square around the circle, so a point with no bits may still lie outside the
                // cone; VolumeTriangle settles that.
                float e = q.param * p.z;
                if (p.x < -e)
                    code |= OUT_LEFT;
                if (p.x > e)
                    code |= OUT_RIGHT;
                if (p.y < -e)
                    code |= OUT_BELOW;
                if (p.y > e)
                    code |= OUT_ABOVE;
                if (p.z > limit)
                    code |= OUT_BEYOND;
            } else {
                // Behind the apex the side bits still matter. A point with x < 0 and z <= 0 also
                // satisfies x < -slope * z, the same half-space that OUT_LEFT means in front, so a
                // triangle reaching across the apex plane can still be rejected by its sides.
                code = OUT_BEHIND | (p.x < 0 ? OUT_LEFT : OUT_RIGHT) | (p.y < 0 ? OUT_BELOW : OUT_ABOVE);
            }
            break;
        case PICK_CYLINDER: {
            float r = q.param;
            if (p.x < -r)
                code |= OUT_LEFT;
            if (p.x > r)
                code |= OUT_RIGHT;
            if (p.y < -r)
                code |= OUT_BELOW;
            if (p.y > r)
                code |= OUT_ABOVE;
            if (p.z < 0)
                code |= OUT_BEHIND;
            else if (p.z > limit)
                code |= OUT_BEYOND;
            break;
        }
    }
    return code;
}

// The ray test: lowers *nearest to the hit distance.
void RayTriangle(const MathVec3* p, float* nearest) {
    // The axis is the point (0, 0) in x, y, so it must be on the inner side of all three edges.
    // Zero counts as inside, so a ray through an edge or corner hits.
    if (EdgeSide(p[0], p[1], 0, 0) > 0 || EdgeSide(p[1], p[2], 0, 0) > 0 || EdgeSide(p[2], p[0], 0, 0) > 0)
        return;
    MathVec3 n = CrossOf(GeoSub(p[2], p[1]), GeoSub(p[0], p[1]));
    float zmin = fminf(fminf(p[0].z, p[1].z), p[2].z);
    float zmax = fmaxf(fmaxf(p[0].z, p[1].z), p[2].z);
    float z;
    if (n.z != 0.0f) {
        // The plane is n . X = n . p[0]; at x = y = 0 that leaves z = n . p[0] / n.z. Seen nearly
        // edge-on, n.z is tiny and the quotient can land far off, so it is clamped to the depth
        // range of the corners.
        z = GeoDot(n, p[0]) / n.z;
        if (isnan(z))
            return;                                 // degenerate triangle: skipped
        z = fminf(fmaxf(z, zmin), zmax);
    } else {
        if (n.x == 0.0f && n.y == 0.0f)
            return;                                 // no area: skipped
        // The triangle is seen exactly edge-on, so the ray runs within its plane and the nearest
        // corner's depth stands for the hit.
        z = zmin;
    }
    if (z < *nearest)
        *nearest = z;
}

// The hit may not come before the triangle's nearest corner; beyond
// rounding, the data is broken and the corner is taken.
void CheckHit(float zmin, float* nearest) {
    // Written as a negated comparison so that a NaN in *nearest also fails it and is replaced by
    // the corner's depth.
    if (!(zmin <= *nearest + GEO_TOLERANCE)) {
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "Geoset pick: hit %f before the nearest corner %f.\n",
                    *nearest, zmin);
        *nearest = zmin;
    }
}

// Exact circle test at the depth of p, surface included. The cone's radius is squared, so the sign
// of p.z makes no difference here.
bool InsideVolume(const PickQuery& q, const MathVec3& p) {
    float r2 = p.x * p.x + p.y * p.y;
    if (q.volume == PICK_CONE) {
        float e = q.param * p.z;
        return r2 <= e * e;
    }
    return r2 <= q.param * q.param;
}

// Cone and cylinder: lowers *nearest to the first touching distance.
void VolumeTriangle(const PickQuery& q, const MathVec3* p, float* nearest) {
    const bool cone = q.volume == PICK_CONE;
    const float k = q.param, r = q.param;
    float zmin = fminf(fminf(p[0].z, p[1].z), p[2].z);
    // No point of a triangle is nearer than its nearest corner, so one that starts at or past the
    // best hit needs no further work.
    if (zmin >= *nearest)
        return;
    // A triangle with all corners inside is inside as a whole, so its first contact is its nearest
    // corner. Past this point at least one corner is outside, and the edge loop relies on that.
    if (InsideVolume(q, p[0]) && InsideVolume(q, p[1]) && InsideVolume(q, p[2])) {
        *nearest = zmin;
        return;
    }

    MathVec3 n = CrossOf(GeoSub(p[2], p[1]), GeoSub(p[0], p[1]));
    float len2 = GeoDot(n, n);
    if (!(len2 > 0.0f) || !isfinite(len2))
        return;                                     // no area: skipped
    n = GeoUnitExact(n);
    // With n of unit length the plane is n . X + d = 0. Pick has dropped triangles with n.z > 0,
    // so n.z is negative or 0 here, which fixes the direction of the touching point below.
    float d = -GeoDot(n, p[0]);
    if (n.z != 0.0f) {
        float L = sqrtf(n.x * n.x + n.y * n.y);
        float x = 0, y = 0, t;
        if (L != 0.0f) {
            if (cone) {
                // t0 is where the plane crosses the axis, A its slope per unit of radius and B the
                // radius at first contact, where B = k * t. For n = (0.6, 0, -0.8), d = 8 and k =
                // 1/3: t0 = 10, A = -0.75, B = 3.33 / 1.25 = 2.67 and t = 10 - 2 = 8, and 8 / 3 is
                // again 2.67.
                float t0 = -d / n.z, A = L / n.z;
                float B = t0 * k / (1.0f - A * k);
                t = t0 + A * B;
                x = -B * n.x / L;
                y = -B * n.y / L;
            } else {
                // The plane comes nearest on the side of the circle opposite to n's x, y part. For
                // n = (0.6, 0, -0.8), d = 8 and r = 1 that is x = -1, and t = -(-0.6 + 8) / -0.8 =
                // 9.25, against 10 on the axis.
                x = -r * n.x / L;
                y = -r * n.y / L;
                t = -(n.x * x + n.y * y + d) / n.z;
            }
        } else {
            // The plane is square to the axis, so n.z is 1 or -1 and multiplying by it equals
            // dividing by it. Contact is taken on the axis itself, x = y = 0.
            t = -n.z * d;
        }
        // t is the first depth at which the whole plane meets the volume, so the triangle can do
        // no better. The negated form also ends the test when t is NaN.
        if (!(t < *nearest))
            return;
        // The plane's contact point counts if the triangle covers it. If not, the first contact
        // lies on the triangle's border, and the edges are tried one by one.
        if (EdgeSide(p[0], p[1], x, y) <= 0 && EdgeSide(p[1], p[2], x, y) <= 0 && EdgeSide(p[2], p[0], x, y) <= 0) {
            *nearest = t;
            CheckHit(zmin, nearest);
            return;
        }
    }

    // Each edge is P + s * D with s from 0 to 1. Putting it into the surface equation gives a *
    // s^2 + b * s + c = 0, where c <= 0 means that P is inside the volume.
    for (unsigned e = 0; e < 3; ++e) {
        const MathVec3& P = p[e];
        MathVec3 D = GeoSub(p[(e + 1) % 3], P);
        float a, b, c;
        if (cone) {
            a = D.x * D.x + D.y * D.y - k * k * D.z * D.z;
            b = 2 * (P.x * D.x + P.y * D.y - k * k * P.z * D.z);
            c = P.x * P.x + P.y * P.y - k * k * P.z * P.z;
        } else {
            a = D.x * D.x + D.y * D.y;
            b = 2 * (P.x * D.x + P.y * D.y);
            c = P.x * P.x + P.y * P.y - r * r;
        }
        // A negative discriminant means that the edge's line does not meet the surface at all.
        float disc = b * b - 4 * a * c;
        if (disc < 0)
            continue;
        float root = sqrtf(disc);
        float z;
        if (a == 0.0f && !cone) {
            // An edge along the axis touches only from inside the cylinder.
            if (c > 0)
                continue;
            z = D.z > 0 ? P.z : P.z + D.z;
        } else {
            float s1, s2;
            if (a == 0.0f) {
                // With a = 0 the equation is linear and the usual formula would divide by zero.
                // This form gives -c / b for either sign of b: root is |b|, so the divisor is -2 *
                // b. If b is 0 too, the result is not finite and both range checks below fail.
                s1 = s2 = 2 * c / ((b > 0 ? -root : root) - b);
            } else {
                s1 = (-b - root) / (2 * a);
                s2 = (-b + root) / (2 * a);
                // For a cone a can be negative, which swaps the two roots; the cases below need s1
                // <= s2.
                if (s1 > s2) {
                    float tmp = s1;
                    s1 = s2;
                    s2 = tmp;
                }
            }
            // In a cylinder of radius 1, P = (-3, 0, 4) and D = (6, 0, 3) give a = 36, b = -36, c
            // = 8, so s1 = 1/3 and s2 = 2/3. Both are on the edge and z rises, so the hit is 4 +
            // 1/3 * 3 = 5. An edge wholly inside the cylinder has neither root in range and is
            // passed over; its corners are covered by the two neighbouring edges, which leave the
            // cylinder.
            bool in1 = s1 >= 0 && s1 <= 1, in2 = s2 >= 0 && s2 <= 1;
            if (in1 && in2)
                z = P.z + (D.z > 0 ? s1 : s2) * D.z;
            else if (in1)
                z = D.z < 0 ? P.z + D.z : P.z + s1 * D.z;
            else if (in2)
                z = D.z < 0 ? P.z + s2 * D.z : P.z;
            else
                continue;
        }
        if (z < *nearest)
            *nearest = z;
    }
    CheckHit(zmin, nearest);
}

// The common picking walk.  groupMatrices null: the world matrix places
// every group.  hits non-null collects triangles (limit +infinity per
// triangle); otherwise *nearest is lowered.  Returns whether it was.
int Pick(GrGeoset* geoset, const GrMatrix* groupMatrices, const MathVec3* origin, const MathVec3* direction,
         PickVolume volume, float param, float* nearest, TArray<MathVec3>* hits) {
    // Three passes: place the used vertices in ray space, give each an outcode and stop if they
    // all share one, then test the remaining triangles exactly. On entry *nearest is the farthest
    // distance wanted, so a caller without a limit passes +infinity.
    const GrGeosetData* data = geoset->m_data;
    PickQuery q;
    q.volume = volume;
    q.param = param;
    RaySpace(&q.raySpace, *origin, *direction);

    unsigned used = data->m_usedVertexCount;
    if (!s_pickPositions.Reserve(used) || !s_pickCodes.Reserve(used))
        return 0;
    // Taken after Reserve, since growing an array may move its block.
    MathVec3* pos = s_pickPositions.Ptr();
    uint8_t* codes = s_pickCodes.Ptr();
    const GrMatrix* world = GrTransformGetMatrix(GR_TRANSFORM_WORLD);
    unsigned n = 0;
    const uint8_t* vertex = data->m_vertex.Ptr();
    // Vertices are taken in group order: the first m_groupVertexCount[0] belong to group 0, the
    // next run to group 1, and so on. The group index stored in the vertex is not read here, so
    // the vertex array must be sorted by group.
    for (unsigned g = 0; g < data->m_activeGroupCount && n < used; ++g) {
        GrMatrix placed;
        // One product per group takes its vertices straight to ray space, so each vertex is
        // transformed once.
        GrMatrixMultiply(&placed, &q.raySpace, groupMatrices ? &groupMatrices[g] : world);
        unsigned end = n + data->m_groupVertexCount[g];
        if (end > used)
            end = used;
        for (; n < end; ++n) {
            MathVec3 p;
            memcpy(&p, vertex + (size_t)n * data->m_vertexSize, 12);
            GrMatrixTransformPoint(&pos[n], &placed, &p);
        }
    }

    // The outcodes use the limit as it stood on entry. When collecting hits it is +infinity, so
    // depth excludes nothing.
    float start = hits ? INFINITY : *nearest;
    uint8_t all = 0xFF;
    for (unsigned i = 0; i < n; ++i) {
        codes[i] = Outcode(q, pos[i], start);
        all &= codes[i];
    }
    // A bit left in all means that every vertex lies beyond the same side, or that none is finite,
    // and no triangle can be hit.
    if (all || !n)
        return 0;

    const uint16_t* index = data->m_index.Ptr();
    unsigned triangles = data->m_index.Count() / 3;
    for (unsigned t = 0; t < triangles; ++t) {
        unsigned i0 = index[3 * t], i1 = index[3 * t + 1], i2 = index[3 * t + 2];
        if (i0 >= n || i1 >= n || i2 >= n)
            continue;                               // past the vertices placed
        // The mask leaves OUT_NOT_FINITE out of the shared-side test because the second half is
        // stricter: one such corner is enough to drop the triangle.
        if ((codes[i0] & codes[i1] & codes[i2] & 0x3F) || ((codes[i0] | codes[i1] | codes[i2]) & OUT_NOT_FINITE))
            continue;
        const MathVec3 p[3] = {pos[i0], pos[i1], pos[i2]};
        // This is the z of the normal that RayTriangle and VolumeTriangle compute, so what passes
        // has n.z <= 0 and runs clockwise in x, y, as EdgeSide needs. Edge-on triangles give 0 and
        // are kept.
        if ((p[0].y - p[1].y) * (p[2].x - p[1].x) - (p[2].y - p[1].y) * (p[0].x - p[1].x) > 0)
            continue;                               // faces away
        // When collecting, every triangle starts from +infinity, so a near one does not hide those
        // behind it. Otherwise each hit lowers the limit for the triangles that follow.
        float limit = hits ? INFINITY : *nearest;
        if (volume == PICK_RAY)
            RayTriangle(p, &limit);
        else
            VolumeTriangle(q, p, &limit);
        if (hits) {
            if (isfinite(limit)) {
                for (unsigned c = 0; c < 3; ++c) {
                    MathVec3 own;
                    // Hits are reported as the stored positions, not the ray-space ones: three
                    // entries per triangle, appended to whatever hits already holds.
                    memcpy(&own, vertex + (size_t)index[3 * t + c] * data->m_vertexSize, 12);
                    hits->Add(own);
                }
            }
        } else {
            *nearest = limit;
        }
    }
    // A hit exactly at the entry distance does not count as nearer. When collecting, the result is
    // 0 even if triangles were found; the caller looks at hits.
    return !hits && *nearest < start ? 1 : 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Contents and objects

GrGeosetData::GrGeosetData()
    : m_refCount(0),
      m_index(256),
      m_activeGroupCount(1),
      m_usedVertexCount(0),
      m_vertex(1024),
      m_groupVertexCount(4),
      groupTransformCount(4),
      m_groupTransform(4),
      m_vertexFvf(0),
      m_vertexCount(0),
      m_vertexSize(0),
      m_transformCount(1) {}

// Contents must be deleted through Release, or before anyone has added a reference.
GrGeosetData::~GrGeosetData() {
    ASSERT(!m_refCount);
}

void GrGeosetData::AddRef() {
    InterlockedIncrement(&m_refCount);
}

// The count starts at 0, so whoever stores the contents in a geoset must call AddRef first; the
// Release that brings it back to 0 deletes them.
void GrGeosetData::Release() {
    if (!InterlockedDecrement(&m_refCount))
        delete this;
}

GrGeoset::GrGeoset() : GrIdObject(DDI_TYPE_GEOSET), m_data(nullptr) {}

GrGeoset::~GrGeoset() {
    if (m_data)
        m_data->Release();
    m_data = nullptr;
}

// ---------------------------------------------------------------------------
// Creation

HGrGeoset GrGeosetCreateGroups(unsigned vertexCount, unsigned fvf, void* vertices, unsigned indexCount,
                               void* indices, unsigned groupCount, const unsigned* groupTransformCounts,
                               unsigned transformListLength, const unsigned* transformList, unsigned flags) {
    ASSERT(PropIsInteractive());
    // The shape of the data: refused with a log line, as it comes from files.
    const char* refusal = nullptr;
    // The position bit is required because later code reads 12 bytes at the start of each vertex
    // without asking the format. More than one group needs the index in the vertex to tell the
    // groups apart.
    if (!(fvf & GR_FVF_POSITION))
        refusal = "no positions";
    else if (!((groupCount <= 1) || (fvf & GR_FVF_GROUP)))
        refusal = "groups without group indices";
    if (refusal) {
        LogMsg(LOG_SEVERITY_WARNING, "Geoset refused: %s (format 0x%x, %u groups).\n", refusal, fvf, groupCount);
        FreeTaken(vertices, indices, flags);
        return nullptr;
    }

    GrGeosetData* data = new GrGeosetData;
    data->m_vertexFvf = fvf;
    data->m_vertexCount = data->m_usedVertexCount = vertexCount;
    data->m_vertexSize = GeosetVertexSize(fvf);
    // Computed as size_t and checked before the cast to unsigned, so where size_t is wider an
    // oversized array is refused and not cut to a small byte count.
    size_t vertexBytes = (size_t)vertexCount * data->m_vertexSize;
    bool ok = vertexBytes <= 0xFFFFFFFFu;
    bool vertsOk = ok && FillArray(&data->m_vertex, vertices, (unsigned)vertexBytes,
                                   (flags & GR_GEOSET_TAKE_VERTICES) != 0);
    // Run even when the vertices have failed, so that each handed-over block is either adopted by
    // data or freed just below.
    bool indexOk = FillArray(&data->m_index, indices, indexCount, (flags & GR_GEOSET_TAKE_INDICES) != 0);
    if (!vertsOk && (flags & GR_GEOSET_TAKE_VERTICES))
        MemFree(vertices);
    if (!indexOk && (flags & GR_GEOSET_TAKE_INDICES))
        MemFree(indices);
    ok = vertsOk && indexOk && IndicesInRange(data->m_index.Ptr(), indexCount, vertexCount);

    // Bounds and picking assume real coordinates.
    for (unsigned i = 0; ok && i < vertexCount; ++i) {
        float p[3];
        memcpy(p, data->m_vertex.Ptr() + (size_t)i * data->m_vertexSize, 12);
        if (!isfinite(p[0]) || !isfinite(p[1]) || !isfinite(p[2])) {
            LogMsg(LOG_SEVERITY_WARNING, "Geoset refused: vertex %u has no finite position.\n", i);
            ok = false;
        }
    }

    // A group count of 0 is treated as one group holding everything.
    unsigned g = groupCount ? groupCount : 1;
    data->m_activeGroupCount = g;
    ok = ok && data->m_groupVertexCount.GrowZero(g);
    if (ok && (fvf & GR_FVF_GROUP) && vertexCount) {
        // The group index follows the position directly, at byte 12. It is checked against g
        // before it is used to count, and the counts it builds are what picking and the bounds
        // later walk by.
        const uint8_t* v = data->m_vertex.Ptr() + 12;
        for (unsigned i = 0; i < vertexCount && ok; ++i, v += data->m_vertexSize) {
            uint32_t group;
            memcpy(&group, v, 4);
            if (group >= g) {
                LogMsg(LOG_SEVERITY_WARNING, "Geoset refused: vertex %u names group %u of %u.\n", i, group, g);
                ok = false;
            } else {
                ++data->m_groupVertexCount[group];
            }
        }
    } else if (ok) {
        // Without group indices there is a single group, as checked at the top, and it holds all
        // vertices.
        data->m_groupVertexCount[0] = vertexCount;
    }

    for (unsigned group = 0; ok && group < g; ++group) {
        // Without a table each group is bound to one transform.
        unsigned count = groupTransformCounts ? groupTransformCounts[group] : 1;
        if (!count) {
            LogMsg(LOG_SEVERITY_WARNING, "Geoset refused: group %u is bound to no transform.\n", group);
            ok = false;
        }
        ok = ok && data->groupTransformCount.Add(count) != 0xFFFFFFFFu;
    }
    // The list has at least one entry per group, and entries the caller did not supply stay 0.
    // With no list at all, every entry names transform 0.
    unsigned listLength = transformListLength > g ? transformListLength : g;
    ok = ok && data->m_groupTransform.GrowZero(listLength);
    if (ok && transformList)
        memcpy(data->m_groupTransform.Ptr(), transformList, (size_t)transformListLength * 4);
    // One more than the highest transform named, and at least 1: a list of 0, 3, 1 gives 4.
    unsigned transformCount = 1;
    for (unsigned i = 0; ok && i < listLength; ++i)
        if (data->m_groupTransform[i] + 1 > transformCount)
            transformCount = data->m_groupTransform[i] + 1;
    data->m_transformCount = transformCount;

    if (!ok) {
        delete data;
        return nullptr;
    }
    GrGeoset* geoset = new GrGeoset;
    geoset->AddRef();
    data->AddRef();
    geoset->m_data = data;
    return GeoMakeHandle(geoset);
}

HGrGeoset GrGeosetCreate(unsigned vertexCount, unsigned fvf, void* vertices, unsigned indexCount, void* indices,
                         unsigned flags) {
    // One group, no tables: everything is bound to transform 0.
    return GrGeosetCreateGroups(vertexCount, fvf, vertices, indexCount, indices, 1, nullptr, 0, nullptr, flags);
}

GrGeoset* IGrGeosetCreate(unsigned vertexCount, unsigned fvf, void* vertices, unsigned indexCount, void* indices,
                          unsigned flags) {
    HGrGeoset handle = GrGeosetCreate(vertexCount, fvf, vertices, indexCount, indices, flags);
    if (!handle)
        return nullptr;
    GrGeoset* geoset = GeoResolveHandle(handle, "ptr");
    // The caller's own reference has to be taken before the handle closes, or closing could free
    // the geoset that is about to be returned.
    geoset->AddRef();
    HandleClose(handle);
    return geoset;
}

GrGeoset* IGrGeosetResolve(HGrGeoset geoset) {
    return GeoResolveHandle(geoset, "ptr");
}

HGrGeoset GrGeosetCreateCopy(HGrGeoset source, unsigned indexCount, void* indices, unsigned flags) {
    ASSERT(PropIsInteractive());
    GrGeoset* sourcePtr = GeoResolveHandle(source, "sourcePtr");
    if (!sourcePtr) {
        FreeTaken(nullptr, indices, flags);
        return nullptr;
    }
    const GrGeosetData* src = sourcePtr->m_data;
    // The limit is the used count, not the full one, since the copy takes over the source's used
    // count as well.
    if (!IndicesInRange(static_cast<const uint16_t*>(indices), indexCount, src->m_usedVertexCount)) {
        FreeTaken(nullptr, indices, flags);
        return nullptr;
    }
    // From here on CopyWithIndices answers for the index block, so a null result needs no
    // FreeTaken.
    GrGeosetData* data = CopyWithIndices(*src, indexCount, indices, flags);
    if (!data)
        return nullptr;
    GrGeoset* geoset = new GrGeoset;
    geoset->AddRef();
    data->AddRef();
    geoset->m_data = data;
    return GeoMakeHandle(geoset);
}

bool GrGeosetSetIndices(HGrGeoset geoset, unsigned indexCount, void* indices, unsigned usedVertexCount,
                        unsigned flags) {
    GrGeoset* ptr = GeoResolveHandle(geoset, "ptr");
    if (!ptr) {
        FreeTaken(nullptr, indices, flags);
        return false;
    }
    GrGeosetData* old = ptr->m_data;
    // Measured against all stored vertices, not the current used count, so a later call may raise
    // the count again after an earlier one lowered it.
    if (usedVertexCount > old->m_vertexCount) {
        LogMsg(LOG_SEVERITY_WARNING, "Geoset indices refused: %u used vertices of %u.\n", usedVertexCount,
               old->m_vertexCount);
        FreeTaken(nullptr, indices, flags);
        return false;
    }
    if (!IndicesInRange(static_cast<const uint16_t*>(indices), indexCount, usedVertexCount)) {
        FreeTaken(nullptr, indices, flags);
        return false;
    }
    GrGeosetData* data = CopyWithIndices(*old, indexCount, indices, flags);
    if (!data)
        return false;
    data->m_usedVertexCount = usedVertexCount;
    unsigned groups = data->m_groupVertexCount.Count();
    unsigned active = 0, before = 0;
    // Recounts the active groups from all groups. With 10, 20 and 30 vertices and 15 used, before
    // goes 0, 10, 30 and the loop ends with 2 active groups. At least one group stays active even
    // when no vertex is used.
    while (active < groups && before <= usedVertexCount)
        before += data->m_groupVertexCount[active++];
    data->m_activeGroupCount = active;

    // The new contents are complete and referenced before they replace the old ones, and the old
    // ones are released last. Pointers into the old index or vertex arrays may be dead after that.
    data->AddRef();
    ptr->m_data = data;
    old->Release();
    // Comes after the swap, so a back end that asks for the data again by id gets the new list.
    GrIdReleaseDevices(DDI_TYPE_GEOSET, ptr->m_id);
    return true;
}

// ---------------------------------------------------------------------------
// Output for merged buffers and texture fills

bool IGrGeosetOutputVertices(GrGeoset* geoset, void* dest, unsigned destFvf, uint16_t* destIndices,
                             unsigned* vertexBase, unsigned* indexBase, const GrMatrix* matrices,
                             const GrMatrix* textureMatrix) {
    const GrGeosetData* data = geoset->m_data;
    // Checking the base first keeps the subtraction from wrapping. A base of 65000 leaves room for
    // 536 vertices, whose last index is 65535; 537 are refused. On refusal neither the buffers nor
    // the two bases have been touched.
    if (*vertexBase > INDEX_REACH || data->m_vertexCount > INDEX_REACH - *vertexBase) {
        LogMsg(LOG_SEVERITY_WARNING, "Geoset merge refused: %u vertices after %u pass the 16-bit index range.\n",
               data->m_vertexCount, *vertexBase);
        return false;
    }
    // All stored vertices are written, not just the used ones. Null matrices ask for no transform.
    ConvertFvf(dest, *vertexBase, destFvf, data->m_vertex.Ptr(), data->m_vertexFvf, data->m_vertexCount, matrices,
               matrices != nullptr);
    // Runs on the converted vertices, because the texture matrix applies to set 0 as it lies in
    // dest.
    if (GR_FVF_TEXCOORD_COUNT(destFvf) && textureMatrix)
        GrFvfTransformTexCoords(dest, *vertexBase, destFvf, 0, data->m_vertexCount, textureMatrix);
    // Indices are shifted by the base as it was before this geoset; both bases move on afterwards,
    // so calls in a row pack geosets one behind the other.
    const uint16_t* index = data->m_index.Ptr();
    for (unsigned i = 0; i < data->m_index.Count(); ++i)
        destIndices[*indexBase + i] = (uint16_t)(*vertexBase + index[i]);
    *vertexBase += data->m_vertexCount;
    *indexBase += data->m_index.Count();
    return true;
}

static void WriteTexCoords(GrGeoset* geoset, void* dest, unsigned destFvf, unsigned stride, const float uv[2],
                           unsigned texCoord) {
    const GrGeosetData* data = geoset->m_data;
    // A set the geoset has itself is left alone; the constant fills in for sets that its own
    // format lacks.
    if (texCoord < GR_FVF_TEXCOORD_COUNT(data->m_vertexFvf))
        return;
    unsigned texCount = GR_FVF_TEXCOORD_COUNT(destFvf);
    if (!(texCoord < texCount)) {
        AssertFail("texCoord < texCount", __FILE__, __LINE__);
        return;
    }
    // Start of the set in the first vertex: the parts before the texture sets, then 8 bytes per
    // earlier set. With position, diffuse and two sets, set 1 begins at 12 + 4 + 8 = 24. dest must
    // already point at this geoset's first vertex, as no base is added.
    uint8_t* curr = static_cast<uint8_t*>(dest) + GrFvfGetVertexSize(destFvf & 0x7F) + 8 * texCoord;
    for (unsigned i = 0; i < data->m_vertexCount; ++i, curr += stride)
        memcpy(curr, uv, 8);
}

void IGrGeosetFillTexCoords(GrGeoset* geoset, void* dest, unsigned destFvf, unsigned stride, const float uv[2],
                            unsigned texCoord) {
    WriteTexCoords(geoset, dest, destFvf, stride, uv, texCoord);
}

void IGrGeosetZeroTexCoords(GrGeoset* geoset, void* dest, unsigned destFvf, unsigned stride, unsigned texCoord) {
    static const float zero[2] = {0, 0};
    WriteTexCoords(geoset, dest, destFvf, stride, zero, texCoord);
}

// ---------------------------------------------------------------------------
// Queries

void IGrGeosetGetGroupBounds(GrGeoset* geoset, GrBound* out) {
    // Fills one bound per stored group, active or not, so out needs room for all of them and not
    // just for IGrGeosetGetGroupCount entries. Like picking, it takes the vertices as sorted by
    // group.
    const GrGeosetData* data = geoset->m_data;
    unsigned first = 0;
    for (unsigned g = 0; g < data->m_groupVertexCount.Count(); ++g) {
        unsigned count = data->m_groupVertexCount[g];
        GrBoundFromPoints(&out[g], count,
                          reinterpret_cast<const MathVec3*>(data->m_vertex.Ptr() + (size_t)first * data->m_vertexSize),
                          data->m_vertexSize);
        first += count;
    }
}

void IGrGeosetGetGroupTransforms(GrGeoset* geoset, const uint32_t** counts, const uint32_t** list) {
    *counts = geoset->m_data->groupTransformCount.Ptr();
    *list = geoset->m_data->m_groupTransform.Ptr();
}

unsigned IGrGeosetGetGroupCount(GrGeoset* geoset) {
    return geoset->m_data->m_activeGroupCount;
}

unsigned IGrGeosetGetIndexCount(GrGeoset* geoset) {
    return geoset->m_data->m_index.Count();
}

unsigned IGrGeosetGetTransformCount(GrGeoset* geoset) {
    return geoset->m_data->m_transformCount;
}

unsigned IGrGeosetGetVertexCount(GrGeoset* geoset) {
    // The used count, which can be lower than the full count that IGrGeosetGetVertexData hands
    // out.
    return geoset->m_data->m_usedVertexCount;
}

// The pointer leads into the geoset's own contents and no reference is taken, so it must not be
// kept across GrGeosetSetIndices. An id that finds no geoset yields zeros and a null pointer.
void IGrGeosetGetIndexData(unsigned id, unsigned* indexCount, const uint16_t** indices, unsigned* usedVertexCount) {
    GrGeoset* geoset = static_cast<GrGeoset*>(GrIdLookup(DDI_TYPE_GEOSET, id));
    if (!geoset) {
        *indexCount = *usedVertexCount = 0;
        *indices = nullptr;
        return;
    }
    *indexCount = geoset->m_data->m_index.Count();
    *indices = geoset->m_data->m_index.Ptr();
    *usedVertexCount = geoset->m_data->m_usedVertexCount;
}

void IGrGeosetGetVertexData(unsigned id, unsigned* vertexCount, const void** vertices, unsigned* vertexFvf) {
    GrGeoset* geoset = static_cast<GrGeoset*>(GrIdLookup(DDI_TYPE_GEOSET, id));
    if (!geoset) {
        *vertexCount = *vertexFvf = 0;
        *vertices = nullptr;
        return;
    }
    *vertexCount = geoset->m_data->m_vertexCount;
    *vertices = geoset->m_data->m_vertex.Ptr();
    *vertexFvf = geoset->m_data->m_vertexFvf;
}

// ---------------------------------------------------------------------------
// Picking

MathVec3* MathCross(MathVec3* out, const MathVec3* a, const MathVec3* b) {
    // Built in a local first, so out may be the same vector as a or b.
    MathVec3 r = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
    *out = r;
    return out;
}

int IGrGeosetIntersect(GrGeoset* geoset, const GrMatrix* groupMatrices, const MathVec3* origin,
                       const MathVec3* direction, float slope, float* nearest) {
    // A slope of 0 is a cone without width, so the plain ray test is used. On entry *nearest holds
    // the farthest distance wanted.
    return Pick(geoset, groupMatrices, origin, direction, slope != 0.0f ? PICK_CONE : PICK_RAY, slope, nearest,
                nullptr);
}

void GrGeosetIntersectRay(HGrGeoset geoset, const MathVec3* origin, const MathVec3* direction, float radius,
                          TArray<MathVec3>* hits) {
    GrGeoset* ptr = GeoResolveHandle(geoset, "ptr");
    if (!ptr)
        return;
    // Pick leaves the distance alone when it collects hits, so this just fills the parameter.
    float unused = INFINITY;
    Pick(ptr, nullptr, origin, direction, radius != 0.0f ? PICK_CYLINDER : PICK_RAY, radius, &unused, hits);
}

int GrGeosetIntersectRayNearest(HGrGeoset geoset, const MathVec3* origin, const MathVec3* direction, float slope,
                                float* nearest) {
    GrGeoset* ptr = GeoResolveHandle(geoset, "ptr");
    if (!ptr)
        return 0;
    return IGrGeosetIntersect(ptr, nullptr, origin, direction, slope, nearest);
}

int GrGeosetIntersectCylinderNearest(HGrGeoset geoset, const MathVec3* origin, const MathVec3* direction,
                                     float radius, float* nearest) {
    GrGeoset* ptr = GeoResolveHandle(geoset, "ptr");
    if (!ptr)
        return 0;
    // Same contract as the cone form: 1 if a hit nearer than the incoming *nearest was found, and
    // a radius of 0 falls back to the plain ray.
    return Pick(ptr, nullptr, origin, direction, radius != 0.0f ? PICK_CYLINDER : PICK_RAY, radius, nearest, nullptr);
}
