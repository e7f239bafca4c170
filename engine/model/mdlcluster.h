// Cluster geometry: the instancing data of groundcover, taken from model
// files simple enough to be drawn as instances.
#pragma once
#include <stdint.h>

struct HGrGeoset__;
typedef HGrGeoset__* HGrGeoset;
struct HGrTexture__;
typedef HGrTexture__* HGrTexture;

enum : uint32_t {
    MODEL_CLUSTER_FLAG_CLASS_1000 = 0x1,    // geometry flag 0x20
    MODEL_CLUSTER_FLAG_FVF_300 = 0x2,       // the first geoset's vertex format has a bit of 0x300
};

// For each of fileNameCount model files: geosets[i] a new handle of its one
// geoset and textureIndices[i] its texture in textures[] (distinct textures
// by name, ignoring case, within one folder), or none and 0 for a file that
// does not open or does not qualify (one geoset, one material, no slot
// textures, a layered material drawing its first layer with op 7).
// clusterFlags[i] gets the file's MODEL_CLUSTER_FLAG_* bits.  *textureCount
// receives the number of distinct textures; the entries after them are
// none.  The caller owns every handle returned.
void ModelGetClusterInfo(uint32_t fileNameCount, const wchar_t* const* fileNames, HGrGeoset* geosets,
                         uint32_t* textureCount, uint32_t* textureIndices, HGrTexture* textures,
                         uint32_t* clusterFlags);
