// Cube-map samples (the CubeMap layer, layer 19).
// Not built yet: every call below is an interim that logs once that it is
// not built and fails; a create makes no object and data cannot be read.
#pragma once
#include <stdint.h>
#include "engine/map/mapdata.h"

ICubeMap* CubeMapCreate();
ICubeMap* CubeMapImport(unsigned size, const uint8_t* data, const wchar_t* deps);
void CubeMapDestroy(ICubeMap* cubeMap);
struct HGrTextureCube__;
typedef HGrTextureCube__* HGrTextureCube;
HGrTextureCube CubeMapGetTexture(ICubeMap* cubeMap, unsigned kind);
struct MathVec3;
// The texture of the sample nearest to point (not a new reference).
HGrTextureCube CubeMapFindNearest(ICubeMap* cubeMap, const MathVec3* point);
