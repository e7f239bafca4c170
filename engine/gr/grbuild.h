// Shape and solid builders: ready-made geometry and single-colour surfaces.
//
// Shapes use vertex format 0x105 (position, normal, one texture-coordinate
// pair: 8 floats a vertex) with 16-bit indices listed as triangles.  A
// builder that makes a model closes its own geoset handle; the model keeps
// its reference.  Single-colour textures are 4 x 4 images of 3 levels that
// all point at one compressed block: transparent DXT1 for alpha 0, solid
// DXT1 for alpha 255 and DXT5 for any other alpha.
#pragma once
#include <stdint.h>
#include "base/rtl/mathutil.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"

enum : unsigned {
    GR_BUILD_FVF = 0x105,
    GR_BUILD_BOX_VERTICES = 26,
    GR_BUILD_BOX_INDICES = 48,
};

// An axis-aligned box; none when a maximum is below its minimum.
HGrGeoset GrBuildBoxGeoset(const MathVec3* minPoint, const MathVec3* maxPoint);
// A flat disc of rings rim points in the plane z = centre->z (texLayout 1:
// the texture fills the disc; otherwise cos, sin); none below 3 rings.
HGrModel GrBuildDiscModel(const MathVec3* centre, float radius, unsigned rings, int texLayout, HGrMaterial material);
// A capped cylinder around (centre->x, centre->y) from zRange[0] (bottom)
// to zRange[1] (top): 4 rings + 6 vertices, 12 rings indices; none below 3.
HGrGeoset GrBuildCylinderGeoset(const MathVec3* centre, float radius, const float zRange[2], unsigned rings);
HGrModel GrBuildCylinderModel(const MathVec3* centre, float radius, const float zRange[2], unsigned rings,
                              HGrMaterial material);
// A quad in the plane z (texLayout 1: the texture upright, v from 1 at y0
// to 0 at y1; otherwise -1 to 1 both ways).
HGrGeoset GrBuildQuadGeoset(const GrRect* r, float z, int texLayout);
HGrModel GrBuildRectModel(const GrRect* r, float z, int texLayout, HGrMaterial material);

// Single-colour textures and materials of an ARGB colour.
HGrTexture GrTextureCreateSolid(const uint32_t* color);
HGrTexture GrTextureCreateSolidEx(const uint32_t* color, unsigned textureFlags);
HGrTextureCube GrTextureCubeCreateSolid(const uint32_t* color, unsigned flags);
HGrMaterial GrMaterialCreateSolid(const uint32_t* color);
HGrMaterial GrMaterialCreateSolidEx(const uint32_t* color, unsigned materialFlags, unsigned textureFlags);
