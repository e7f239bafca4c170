// Bounding volumes.
//
// A GrBound is a sphere and an axis-aligned box about one centre.  Geosets,
// dynasets, effects and models compute theirs with the builders below; the
// model renderer culls with GrBoundTestFrustum, which rejects on sphere
// distances first and tests the box only against the planes the sphere
// straddles.  Radii use the table root estimates of the foundation library,
// which overestimate, so a radius never falls short of the extents.
#pragma once
#include "base/rtl/mathutil.h"

struct GrBound {
    MathVec3 m_center;
    float m_sphereRadius;
    MathVec3 m_boxExtent;                 // half sizes of the box
};

// Sphere: centre and radius.
struct GrSphere {
    float x, y, z, radius;
};

void GrBoundClear(GrBound* bound);
void GrBoundFromBox(GrBound* bound, const MathVec3* min, const MathVec3* max);
// As GrBoundFromBox; a box reaching outside +-1000000 clears the bound.
void GrBoundSetBox(GrBound* bound, const MathVec3* min, const MathVec3* max);
void GrBoundFromPoints(GrBound* bound, unsigned count, const MathVec3* first, unsigned stride);
void GrBoundFromSpheres(GrBound* bound, unsigned count, const GrSphere* spheres);
float GrBoundPlaneDistance(const GrBound* bound, const MathPlane* plane);
bool GrBoundOverlapsBox(const GrBound* bound, const MathVec3* min, const MathVec3* max);
// planes: left, bottom, right, top, far with outward normals; cullPlanes in
// groups of 5 per occluder.  *depthKey receives the near surface of the
// sphere mapped like device depth.
bool GrBoundTestFrustum(const GrBound* bound, const MathPlane planes[5], float depthExtent, unsigned cullPlaneCount,
                        const MathPlane* cullPlanes, float* depthKey);
// Ray (spread 0) or widening cone against a sphere; direction is unit.
bool GrSphereHitsRay(const GrSphere* sphere, const MathVec3* origin, const MathVec3* direction, float spread);
// Entry distance along the ray, +infinity on a miss, 0 from inside.
float GrSphereRayDistance(const GrSphere* sphere, const MathVec3* origin, const MathVec3* direction);

struct HGrModel__;
typedef HGrModel__* HGrModel;
// Frames models: over the world spheres of all their submodels (radius 0
// skipped), reach = the largest radius + distance from point in the x-y
// plane, zRange = (lowest z - radius, highest z + radius).  No sphere: reach
// 0, zRange (+infinity, -infinity).
void GrBoundModelsAroundPoint(unsigned count, const HGrModel* models, const MathVec3* point, float* reach,
                              float zRange[2]);
