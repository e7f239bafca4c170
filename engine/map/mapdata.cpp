// Map data, expansion of downloaded files.
//
// The map core is not built yet.  A downloaded map file or terrain texture
// stays in its stored form, which the map loader and the terrain texturing
// expand the first time they open it; so both expansions succeed with no
// new data.
#include "engine/map/mapdata.h"

bool MapBloatFile(unsigned, unsigned, const void*, TArray<uint8_t>* dst, MapProgressCallback, void*) {
    if (dst)
        dst->Clear();
    return true;
}

bool MapBloatTerrainTexture(unsigned, const void*, TArray<uint8_t>* dst) {
    dst->Clear();
    return true;
}
