// Cube-map samples (see cubemap.h).
#include "engine/map/cubemap/cubemap.h"

#include <string.h>

#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grtex.h"

namespace {

// The record holds a plain handle, so copying it takes no new reference. Once a sample is in the
// layer's array, that array's entry is the one CubeMapDestroy closes.
struct CubeMapSample {
    float x, y, z;
    HGrTextureCube texture;
    uint32_t flags;
};

bool IsPow2(unsigned v) {
    // Clearing the lowest set bit leaves zero only for a power of two: 8 & 7 is 0, but 6 & 5 is 4.
    // Zero is ruled out first.
    return v && !(v & (v - 1));
}

// The cube texture of a DDS cube-map file; null when it does not decode
// into square faces the renderer takes.
HGrTextureCube DecodeCube(unsigned size, const uint8_t* data) {
    void*** faces = nullptr;
    unsigned format = 0, levels = 0;
    Coord2u dims{0, 0};
    if (!GrImageDecodeCube(size, data, &faces, &format, &dims, &levels))
        return nullptr;
    // Faces must be square, at least 4 wide and a power of two, with at least one level: 64x64
    // passes, 48x48 does not. The decoded faces still belong to this function here, so a rejection
    // frees them.
    if (dims.x != dims.y || dims.x < 4 || !IsPow2(dims.x) || !levels) {
        GrImageFree(faces);
        return nullptr;
    }
    // The transfer flag hands the faces to the texture, which is why they are not freed after this
    // call.
    return GrTextureCubeCreate(faces, format, dims, levels, GR_TEXTURE_TRANSFER_OWNERSHIP);
}

}  // namespace

struct ICubeMap {
    TArray<CubeMapSample> samples{12};
    HGrTextureCube defaultTexture = nullptr;
};

ICubeMap* CubeMapCreate() {
    return new ICubeMap;
}

void CubeMapDestroy(ICubeMap* cubeMap) {
    if (!cubeMap)
        return;
    for (CubeMapSample& s : cubeMap->samples)
        HandleCloseSafe(s.texture);
    HandleCloseSafe(cubeMap->defaultTexture);
    delete cubeMap;
}

ICubeMap* CubeMapImport(unsigned size, const uint8_t* data, const wchar_t*) {
    if (!data)
        return nullptr;
    const uint8_t* at = data;
    const uint8_t* end = data + size;
    uint32_t head[2];
    if (size < 8)
        return nullptr;
    memcpy(head, at, 8);
    at += 8;
    // The order of the tests matters: the room for the count is measured after MsChunkRead has
    // worked on the read position.
    if (head[0] != CUBEMAP_SIGNATURE || head[1] != CUBEMAP_VERSION ||
        !MsChunkRead(MAP_STAGE_STRIP, &at, end, 0, nullptr) || end - at < 2)
        return nullptr;
    uint16_t count;
    memcpy(&count, at, 2);
    at += 2;
    ICubeMap* cubeMap = CubeMapCreate();
    cubeMap->samples.Reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        uint32_t s, flags;
        float p[3];
        // Each sample starts with 20 fixed bytes: size at 0, position at 4, flags at 16.
        if (end - at < 20) {
            CubeMapDestroy(cubeMap);
            return nullptr;
        }
        memcpy(&s, at, 4);
        memcpy(p, at + 4, 12);
        memcpy(&flags, at + 16, 4);
        at += 20;
        // The check above keeps end - at from being negative, so the cast to size_t is sound.
        if ((size_t)(end - at) < s) {
            CubeMapDestroy(cubeMap);
            return nullptr;
        }
        CubeMapSample sample = {p[0], p[1], p[2], DecodeCube(s, at), flags};
        // The position moves by the stored size whether or not the image decoded, so the next
        // sample is still found.
        at += s;
        if (!sample.texture) {
            LogMsg(LOG_SEVERITY_WARNING, "Failed to load cubeMap sample cube texture data.");
            const uint32_t white = 0xFFFFFFFF;
            sample.texture = GrTextureCubeCreateSolid(&white, 0);
        }
        cubeMap->samples.Add(sample);
    }
    if (!MsChunkRead(MAP_STAGE_STRIP, &at, end, MS_CHUNK_END_TAG, nullptr)) {
        CubeMapDestroy(cubeMap);
        return nullptr;
    }
    return cubeMap;
}

unsigned CubeMapGetCount(const ICubeMap* cubeMap) {
    return cubeMap ? cubeMap->samples.Count() : 0;
}

HGrTextureCube CubeMapGetTexture(ICubeMap* cubeMap, unsigned kind) {
    // Only sample 0 is examined; a main flag on a later sample has no effect.
    if (!cubeMap || kind != 1 || !cubeMap->samples.Count() || !(cubeMap->samples[0].flags & CUBEMAP_FLAG_MAIN) ||
        !cubeMap->samples[0].texture)
        return nullptr;
    return static_cast<HGrTextureCube>(HandleDuplicate(cubeMap->samples[0].texture));
}

HGrTextureCube CubeMapFindNearest(ICubeMap* cubeMap, const MathVec3* point) {
    if (!cubeMap || !point)
        return nullptr;
    const CubeMapSample* best = nullptr;
    float bestD = 0.0f;
    for (const CubeMapSample& s : cubeMap->samples) {
        const float dx = s.x - point->x, dy = s.y - point->y, dz = s.z - point->z;
        const float d = dx * dx + dy * dy + dz * dz;
        // Squared distances order the same as true ones, so no root is needed.
        if (!best || d < bestD) {
            best = &s;
            bestD = d;
        }
    }
    if (best)
        return best->texture;
    if (!cubeMap->defaultTexture) {
        const uint32_t grey = 0xFF808080;
        cubeMap->defaultTexture = GrTextureCubeCreateSolid(&grey, 0);
    }
    return cubeMap->defaultTexture;
}
