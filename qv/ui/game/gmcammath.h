// Camera geometry over the terrain: the swept-sphere test of one triangle
// and the clearance that keeps a sphere around the eye out of the terrain.
#pragma once
#include "base/rtl/mathutil.h"

struct GmCamSphere {
    MathVec3 centre;
    float radius;
};

// The sphere moving from its centre along the unit direction for at most
// maxT: true with *t when it touches the triangle (V0, V1, V2) from the
// side its normal ((V2 - V1) x (V0 - V1)) points to.
bool GmCamSweptSphereTriangle(const GmCamSphere& sphere, const MathVec3& direction, float maxT, const MathVec3& v0,
                              const MathVec3& v1, const MathVec3& v2, float* t);
// p lifted so that a sphere of radius r around it stays above the terrain
// (unchanged outside the map, over no terrain or when already clear).
MathVec3 GmCamTerrainClearance(const MathVec3& p, float r);
