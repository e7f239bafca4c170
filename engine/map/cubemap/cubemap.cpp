// Cube-map samples (the CubeMap layer, layer 19).
// Interims until the layer is built (see cubemap.h).
#include "engine/map/cubemap/cubemap.h"
#include "engine/map/services/msinterim.h"

ICubeMap* CubeMapCreate() {
    MS_NOT_BUILT("CubeMapCreate");
    return nullptr;
}

ICubeMap* CubeMapImport(unsigned, const uint8_t*, const wchar_t*) {
    MS_NOT_BUILT("CubeMapImport");
    return nullptr;
}

void CubeMapDestroy(ICubeMap*) {}

HGrTextureCube CubeMapGetTexture(ICubeMap*, unsigned) {
    MS_NOT_BUILT("CubeMapGetTexture");
    return nullptr;
}

HGrTextureCube CubeMapFindNearest(ICubeMap*, const MathVec3*) {
    MS_NOT_BUILT("CubeMapFindNearest");
    return nullptr;
}
