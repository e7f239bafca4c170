// Bounding volumes: builders, the frustum test and the ray tests.
#include "engine/gr/grbound.h"
#include <math.h>
#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/gr/grmodel.h"

namespace {

// Builds sphere-and-box bounds from boxes, points or spheres, and tests them against frusta,
// occluders, boxes and rays. The builders give box and sphere one shared centre, and the frustum
// test relies on the radius being no smaller than the smallest box extent. Planes have outward
// normals, so a positive distance means outside. The ray tests share RayOffset and expect a unit
// direction.
const float TOLERANCE = 1.0f;
const float SET_BOX_LIMIT = 1000000.0f;

float BoundEstimateSqrt(float x) {
    MathSqrtEstimate(&x);
    return x;
}

void CheckTolerance(const GrBound* b) {
    if (!((b->m_sphereRadius + TOLERANCE >= b->m_boxExtent.x) || (b->m_sphereRadius + TOLERANCE >= b->m_boxExtent.y) ||
          (b->m_sphereRadius + TOLERANCE >= b->m_boxExtent.z)))
        AssertFail("(m_sphereRadius + TOLERANCE >= m_boxExtent.x) || (m_sphereRadius + TOLERANCE >= m_boxExtent.y) || "
                   "(m_sphereRadius + TOLERANCE >= m_boxExtent.z)",
                   __FILE__, __LINE__);
}

float Dot(const MathPlane& p, const MathVec3& c) {
    return p.nx * c.x + p.ny * c.y + p.nz * c.z + p.w;
}

// Distance to the plane of the box corner that lies farthest inside.
float InnerCornerDistance(const GrBound* b, const MathPlane& p) {
    // Each axis steps against the normal. For normal (1, 0, 0), w -10, centre x 12 and extent 3
    // the corner is at x 9, distance -1, so the box still reaches inside.
    MathVec3 corner = {b->m_center.x + (p.nx > 0.0f ? -b->m_boxExtent.x : b->m_boxExtent.x),
                       b->m_center.y + (p.ny > 0.0f ? -b->m_boxExtent.y : b->m_boxExtent.y),
                       b->m_center.z + (p.nz > 0.0f ? -b->m_boxExtent.z : b->m_boxExtent.z)};
    return Dot(p, corner);
}

// e = centre - origin, t = e . direction, and the offset of the closest
// approach (or of the origin when the sphere lies behind it).
float RayOffset(const GrSphere* s, const MathVec3* o, const MathVec3* d, MathVec3* offset) {
    MathVec3 e = {s->x - o->x, s->y - o->y, s->z - o->z};
    float t = e.x * d->x + e.y * d->y + e.z * d->z;
    // With the centre 5 ahead and 3 to the side, t is 5 and the offset has length 3. A centre
    // behind the origin keeps t at 0, so the origin itself is the closest point.
    if (t > 0.0f) {
        offset->x = e.x - t * d->x;
        offset->y = e.y - t * d->y;
        offset->z = e.z - t * d->z;
    } else {
        t = 0.0f;
        *offset = e;
    }
    return t;
}

} // namespace

void GrBoundClear(GrBound* bound) {
    bound->m_center = {0.0f, 0.0f, 0.0f};
    // Radius 0 also marks an empty bound: GrBoundModelsAroundPoint skips it.
    bound->m_sphereRadius = 0.0f;
    bound->m_boxExtent = {0.0f, 0.0f, 0.0f};
}

void GrBoundFromBox(GrBound* bound, const MathVec3* min, const MathVec3* max) {
    bound->m_center = {(min->x + max->x) * 0.5f, (min->y + max->y) * 0.5f, (min->z + max->z) * 0.5f};
    bound->m_boxExtent = {(max->x - min->x) * 0.5f, (max->y - min->y) * 0.5f, (max->z - min->z) * 0.5f};
    const MathVec3& e = bound->m_boxExtent;
    // Half the box diagonal: extents 3, 4, 12 give about 13, so the sphere holds all eight
    // corners.
    bound->m_sphereRadius = BoundEstimateSqrt(e.x * e.x + e.y * e.y + e.z * e.z);
    CheckTolerance(bound);
}

void GrBoundSetBox(GrBound* bound, const MathVec3* min, const MathVec3* max) {
    // Written so that a NaN corner fails the test as well and clears the bound.
    if (!(min->x >= -SET_BOX_LIMIT && min->y >= -SET_BOX_LIMIT && min->z >= -SET_BOX_LIMIT &&
          max->x <= SET_BOX_LIMIT && max->y <= SET_BOX_LIMIT && max->z <= SET_BOX_LIMIT)) {
        GrBoundClear(bound);
        return;
    }
    GrBoundFromBox(bound, min, max);
}

void GrBoundFromPoints(GrBound* bound, unsigned count, const MathVec3* first, unsigned stride) {
    if (!count) {
        GrBoundClear(bound);
        return;
    }
    const char* base = reinterpret_cast<const char*>(first);
    MathVec3 lo = *first, hi = *first;
    for (unsigned i = 1; i < count; ++i) {
        // The stride is in bytes, so positions can be read out of larger vertices.
        const MathVec3* p = reinterpret_cast<const MathVec3*>(base + (size_t)i * stride);
        lo.x = fminf(lo.x, p->x), lo.y = fminf(lo.y, p->y), lo.z = fminf(lo.z, p->z);
        hi.x = fmaxf(hi.x, p->x), hi.y = fmaxf(hi.y, p->y), hi.z = fmaxf(hi.z, p->z);
    }
    MathVec3 c = {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f};
    bound->m_center = c;
    bound->m_boxExtent = {hi.x - c.x, hi.y - c.y, hi.z - c.z};
    float best = 0.0f;
    // A second pass measures the points themselves, which can give a smaller sphere than the box
    // diagonal: points at 1 and -1 on the x and y axes need radius 1, not 1.41. It has to wait
    // until the centre is known.
    for (unsigned i = 0; i < count; ++i) {
        const MathVec3* p = reinterpret_cast<const MathVec3*>(base + (size_t)i * stride);
        float dx = p->x - c.x, dy = p->y - c.y, dz = p->z - c.z;
        float d2 = dx * dx + dy * dy + dz * dz;
        if (d2 > best)
            best = d2;
    }
    // Comparing squares above leaves a single root to take.
    bound->m_sphereRadius = BoundEstimateSqrt(best);
    CheckTolerance(bound);
}

void GrBoundFromSpheres(GrBound* bound, unsigned count, const GrSphere* spheres) {
    if (!count) {
        AssertFail("count", __FILE__, __LINE__);
        GrBoundClear(bound);
        return;
    }
    MathVec3 lo = {spheres[0].x - spheres[0].radius, spheres[0].y - spheres[0].radius, spheres[0].z - spheres[0].radius};
    MathVec3 hi = {spheres[0].x + spheres[0].radius, spheres[0].y + spheres[0].radius, spheres[0].z + spheres[0].radius};
    for (unsigned i = 1; i < count; ++i) {
        const GrSphere& s = spheres[i];
        lo.x = fminf(lo.x, s.x - s.radius), lo.y = fminf(lo.y, s.y - s.radius), lo.z = fminf(lo.z, s.z - s.radius);
        hi.x = fmaxf(hi.x, s.x + s.radius), hi.y = fmaxf(hi.y, s.y + s.radius), hi.z = fmaxf(hi.z, s.z + s.radius);
    }
    // The result encloses the box around the spheres, so it is looser than its input: one sphere
    // of radius 2 comes back with a radius of about 3.46.
    GrBoundFromBox(bound, &lo, &hi);
}

float GrBoundPlaneDistance(const GrBound* bound, const MathPlane* plane) {
    return Dot(*plane, bound->m_center);
}

bool GrBoundOverlapsBox(const GrBound* bound, const MathVec3* min, const MathVec3* max) {
    const float c[3] = {bound->m_center.x, bound->m_center.y, bound->m_center.z};
    const float e[3] = {bound->m_boxExtent.x, bound->m_boxExtent.y, bound->m_boxExtent.z};
    const float lo[3] = {min->x, min->y, min->z};
    const float hi[3] = {max->x, max->y, max->z};
    for (unsigned i = 0; i < 3; ++i) {
        // The shared interval on this axis; one axis without overlap separates the two boxes. A
        // bound from 0 to 2 against a box from 2 to 5 gives a = b = 2 and is rejected, while a
        // flat bound at 2 passes.
        float a = fmaxf(c[i] - e[i], lo[i]);
        float b = fminf(c[i] + e[i], hi[i]);
        // Touching is no overlap, but a bound flat on an axis (a floor, a
        // wall, a sprite) has no inside there: it overlaps where it lies
        // within the box, or no light would ever reach flat geometry.
        if (!(a < b) && !(e[i] == 0.0f && a <= b))
            return false;
    }
    return true;
}

// Cheap sphere tests come first, then box corners for the marked planes, then the occluders. A
// rejected bound leaves the depth key at 0.
bool GrBoundTestFrustum(const GrBound* bound, const MathPlane planes[5], float depthExtent, unsigned cullPlaneCount,
                        const MathPlane* cullPlanes, float* depthKey) {
    enum { LEFT, BOTTOM, RIGHT, TOP, FAR_PLANE };
    *depthKey = 0.0f;
    const float r = bound->m_sphereRadius;
    const MathVec3& c = bound->m_center;
    // The box contains a ball of this radius. A centre no farther than this outside a plane
    // therefore means the box reaches the plane, and the corner test could not reject it; only
    // planes beyond it are marked.
    float minBoxDist = fminf(fminf(bound->m_boxExtent.x, bound->m_boxExtent.y), bound->m_boxExtent.z);
    if (!(minBoxDist <= r))
        AssertFail("minBoxDist <= m_sphereRadius", __FILE__, __LINE__);
    unsigned marked = 0;

    float v = Dot(planes[FAR_PLANE], c);
    // The visible depth runs from -depthExtent at the near end to 0 at the far plane, widened by
    // the radius at both ends.
    if (v > r || v < -depthExtent - r)
        return false;
    if (v > minBoxDist)
        marked |= 1u << FAR_PLANE;

    // Left then right, bottom then top: the second plane of a pair only
    // matters when the sphere lies wholly inside the first.
    static const unsigned pairs[2][2] = {{LEFT, RIGHT}, {BOTTOM, TOP}};
    for (const auto& pair : pairs) {
        float g = Dot(planes[pair[0]], c);
        if (g > r)
            return false;
        // A sphere that straddles the first plane of a pair is not tested against the second.
        if (g < -r) {
            float h = Dot(planes[pair[1]], c);
            if (h > r)
                return false;
            if (h > minBoxDist)
                marked |= 1u << pair[1];
        } else if (g > minBoxDist) {
            marked |= 1u << pair[0];
        }
    }

    for (unsigned plane = LEFT; plane <= FAR_PLANE; ++plane)
        if ((marked & (1u << plane)) && InnerCornerDistance(bound, planes[plane]) > 0.0f)
            return false;

    // Only complete groups of five are used. A bound is hidden when its sphere lies wholly inside
    // all five planes of one group; partial cover by several groups does not count.
    for (unsigned group = 0; group + 5 <= cullPlaneCount; group += 5) {
        unsigned i = 0;
        while (i < 5 && Dot(cullPlanes[group + i], c) <= -r)
            ++i;
        if (i == 5)
            return false;
    }

    // Depth of the sphere's nearest point as a fraction of the extent, scaled by 1023/1024 and
    // raised by 1/1024. With depthExtent 1000, v -600 and r 100 the fraction is 0.3 and the key
    // about 0.3007. A NaN, as from 0 / 0, becomes 1/1024.
    float key = ((v + depthExtent - r) / depthExtent) * 0.9990234375f + 0.0009765625f;
    *depthKey = isnan(key) ? 0.0009765625f : key;
    return true;
}

bool GrSphereHitsRay(const GrSphere* sphere, const MathVec3* origin, const MathVec3* direction, float spread) {
    MathVec3 offset;
    float t = RayOffset(sphere, origin, direction, &offset);
    float len = BoundEstimateSqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
    // The cone widens with distance: spread 0.1 at t 50 adds 5 to the radius. For a sphere behind
    // the origin t is 0, so it is hit only if it reaches the origin.
    return len <= sphere->radius + t * spread;
}

float GrSphereRayDistance(const GrSphere* sphere, const MathVec3* origin, const MathVec3* direction) {
    MathVec3 offset;
    float t = RayOffset(sphere, origin, direction, &offset);
    float off2 = offset.x * offset.x + offset.y * offset.y + offset.z * offset.z;
    float r2 = sphere->radius * sphere->radius;
    // Comparing squares settles a miss without a root and keeps the root below from taking a
    // negative number.
    if (off2 > r2)
        return INFINITY;
    // Steps back from the closest approach by half the chord: t 10, offset 3 and radius 5 give 10
    // - 4 = 6. From inside the sphere the result is zero or negative and is clamped.
    float dist = t - BoundEstimateSqrt(r2 - off2);
    return dist > 0.0f ? dist : 0.0f;
}

void GrBoundModelsAroundPoint(unsigned count, const HGrModel* models, const MathVec3* point, float* reach,
                              float zRange[2]) {
    *reach = 0.0f;
    // The range starts inverted so that the first sphere replaces both ends.
    zRange[0] = INFINITY;
    zRange[1] = -INFINITY;
    for (unsigned i = 0; i < count; ++i) {
        GrModel* model = IGrModelResolve(models[i]);
        if (!model)
            continue;
        // A pending combiner update has to run before the submodel bounds are read.
        if (IGrCombinerNeedsUpdate(&model->m_combiner))
            IGrModelUpdateCombiner(model);
        for (const GrSubmodel& sub : model->m_submodel) {
            const GrBound& b = sub.bound;
            if (b.m_sphereRadius == 0.0f)
                continue;
            float dx = b.m_center.x - point->x, dy = b.m_center.y - point->y;
            // The sphere's farthest reach in the x-y plane: a centre 3 and 4 away with radius 2
            // gives 7.
            float r = b.m_sphereRadius + BoundEstimateSqrt(dx * dx + dy * dy);
            if (r > *reach)
                *reach = r;
            if (b.m_center.z - b.m_sphereRadius < zRange[0])
                zRange[0] = b.m_center.z - b.m_sphereRadius;
            if (b.m_center.z + b.m_sphereRadius > zRange[1])
                zRange[1] = b.m_center.z + b.m_sphereRadius;
        }
    }
}
