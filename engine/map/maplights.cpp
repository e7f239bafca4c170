// Map lights (see maplights.h).
#include "engine/map/maplights.h"

#include "base/rtl/handle.h"

namespace {

const uint32_t LIGHTS_MAGIC = 0x4554494C;
const uint8_t LIGHTS_VERSION = 2;
const unsigned LIGHTS_RECORD_BYTES = 24;

// Assembling the value byte by byte, low byte first, works at any alignment, which matters because
// the records start 7 bytes into the data.
uint32_t LightsU32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// The record is added even if the renderer gives no light; a null handle then fills the same index
// so the two arrays stay parallel.
void LightsAdd(MapLightSet* set, const MapLight& light) {
    const unsigned index = set->lights.Add(light);
    const uint32_t colour = (uint32_t)light.colour[0] | (uint32_t)light.colour[1] << 8 | (uint32_t)light.colour[2] << 16;
    HGrLight handle = GrLightCreate(GR_LIGHT_OMNI, &colour, light.intensity);
    *set->handles.GrowToIndex(index) = handle;
    if (!handle)
        return;
    GrLightSetAmbient(handle, &colour, light.intensity);
    GrLightSetPosition(handle, &light.position, 0);
    GrLightSetRange(handle, light.nearDist, light.farDist);
}

}  // namespace

MapLightSet* MapLightsCreate() {
    return new MapLightSet();
}

bool MapLightsLoad(MapLightSet* set, unsigned size, const uint8_t* data) {
    if (!set || !data || size < 5 || LightsU32(data) != LIGHTS_MAGIC || data[4] != LIGHTS_VERSION)
        return false;
    // The earlier size test keeps this subtraction from wrapping below zero.
    if (size - 5 < 2)
        return false;
    const unsigned count = (unsigned)data[5] | (unsigned)data[6] << 8;
    // All records must fit before the first is added, so a false return leaves the set unchanged.
    // Two lights need 48 bytes after the count; extra bytes are ignored.
    if ((size_t)(size - 7) < (size_t)count * LIGHTS_RECORD_BYTES)
        return false;
    const uint8_t* p = data + 7;
    for (unsigned i = 0; i < count; ++i, p += LIGHTS_RECORD_BYTES) {
        MapLight light;
        light.position = {(float)(int32_t)LightsU32(p), (float)(int32_t)LightsU32(p + 4),
                          (float)(int32_t)LightsU32(p + 8)};
        light.nearDist = (float)LightsU32(p + 12);
        light.farDist = (float)LightsU32(p + 16);
        light.colour[0] = p[20];
        light.colour[1] = p[21];
        light.colour[2] = p[22];
        // Code 0 gives -30, 128 gives 0 and 255 gives 29.765625, so intensity can be negative.
        light.intensity = (float)p[23] * 0.234375f - 30.0f;
        LightsAdd(set, light);
    }
    return true;
}

void MapLightsDestroy(MapLightSet* set) {
    if (!set)
        return;
    // Handles are closed before the delete, which takes the array holding them.
    for (HGrLight handle : set->handles)
        if (handle)
            HandleClose(handle);
    delete set;
}
