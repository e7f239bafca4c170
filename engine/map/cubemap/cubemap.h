// Cube-map samples (the CubeMap layer, layer 19): environment cube maps
// placed at points of the map.  Reflective surfaces ask for the sample
// nearest to a point and use its cube texture.
//
// Layer data (sub-chunk headers of the Stripped form): u32 signature
// 0x45425543, u32 version 2; sub-chunk 0: u16 sample count, per sample
// {u32 data size s, float x, y, z, u32 flags} and s bytes of a DDS cube-map
// file; sub-chunk 255.  A sample whose image does not decode keeps its
// place with a white cube.
#pragma once
#include <stdint.h>
#include "engine/map/mapdata.h"

enum : unsigned {
    CUBEMAP_SIGNATURE = 0x45425543,
    CUBEMAP_VERSION = 2,
    CUBEMAP_FLAG_MAIN = 0x1,            // the map's main cube map
};

ICubeMap* CubeMapCreate();
// Null (the partial layer destroyed) for data that do not read.
ICubeMap* CubeMapImport(unsigned size, const uint8_t* data, const wchar_t* deps);
void CubeMapDestroy(ICubeMap* cubeMap);
unsigned CubeMapGetCount(const ICubeMap* cubeMap);
struct HGrTextureCube__;
typedef HGrTextureCube__* HGrTextureCube;
// A new reference for kind 1 only: the first sample's texture when that
// sample is the map's main cube map; null otherwise (also for no layer).
HGrTextureCube CubeMapGetTexture(ICubeMap* cubeMap, unsigned kind);
struct MathVec3;
// The texture of the sample nearest to point (not a new reference; the
// earlier sample on equal distances); with no sample, a grey cube made
// once.
HGrTextureCube CubeMapFindNearest(ICubeMap* cubeMap, const MathVec3* point);
