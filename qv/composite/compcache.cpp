// The composite texture cache: component and tabard textures shared by
// every composite, keyed by file id with bit 31 for half resolution.  A
// full-resolution texture whose file has not arrived yet is made at once
// from its reduced file (file id + 1) scaled up, and marked provisional; a
// later request that may wait for the full file swaps it in.
#include "qv/composite/compint.h"

#include <unordered_map>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grtex.h"

namespace {

struct CompCacheEntry {
    bool provisional;
    HGrTexture texture;   // the cache's own reference
};

std::unordered_map<uint32_t, CompCacheEntry> s_textureCache;

enum : unsigned { CACHE_TEXTURE_FLAGS = GR_TEXTURE_ENABLE_MODIFICATION };

// A texture of twice the reduced image's size: level 0 scaled up, the
// reduced image's levels below it unchanged.  Null when the reduced file
// cannot be read.
HGrTexture CompCacheFromReduced(unsigned reducedId) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(reducedId, path);
    void** source = nullptr;
    unsigned format = 0, levels = 0;
    Coord2u dims = {};
    if (!GrImageLoadFile(path, &source, nullptr, &format, &dims, &levels) || !source || !levels)
        return nullptr;
    const Coord2u doubled = {dims.x * 2, dims.y * 2};
    void** image = GrImageAlloc(format, doubled, levels + 1, nullptr);
    if (!image) {
        LogMsg(LOG_SEVERITY_WARNING, "Composite texture file %u: no memory for the provisional texture", reducedId);
        GrImageFree(source);
        return nullptr;
    }
    GrImageScale(image[0], nullptr, format, doubled, source[0], nullptr, format, dims, 0.0f);
    GrImageBlt(image + 1, nullptr, format, source, nullptr, format, dims, levels, 0);
    HGrTexture texture = GrTextureCreate(image, format, doubled, levels + 1, CACHE_TEXTURE_FLAGS);
    GrImageFree(image);
    GrImageFree(source);
    return texture;
}

}  // namespace

HGrTexture CompositeCacheGetTexture(unsigned fileId, unsigned cacheFlags, bool* provisional) {
    if (provisional)
        *provisional = false;
    if (!fileId || (fileId & COMPOSITE_FILE_ID_RESERVED_BIT)) {
        AssertFail("fileId", __FILE__, __LINE__);
        return nullptr;
    }
    const bool half = (cacheFlags & COMPOSITE_CACHE_HALF) != 0;
    const uint32_t key = fileId | (half ? COMPOSITE_FILE_ID_RESERVED_BIT : 0u);
    const bool reducedOnly = (cacheFlags & 3) == COMPOSITE_CACHE_HALF;
    const unsigned readId = reducedOnly ? fileId + 1 : fileId;
    const bool present = ArchiveFileExists(nullptr, readId, 0);

    auto found = s_textureCache.find(key);
    if (found != s_textureCache.end()) {
        if (!found->second.provisional || half || !present) {
            if (provisional)
                *provisional = found->second.provisional;
            return (HGrTexture)HandleDuplicate(found->second.texture);
        }
        // The full file has arrived: it replaces the provisional texture.
        HandleClose(found->second.texture);
        s_textureCache.erase(found);
    }

    HGrTexture texture = nullptr;
    bool made = false;
    if ((cacheFlags & 3) == COMPOSITE_CACHE_PROVISIONAL && !present) {
        texture = CompCacheFromReduced(fileId + 1);
        made = texture != nullptr;
    }
    if (!texture) {
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdToPath(readId, path);
        if (!present)
            LogMsg(LOG_SEVERITY_WARNING, "Composite texture file %u missing.", readId);
        texture = GrTextureCreateFromFile(path, CACHE_TEXTURE_FLAGS);
        if (!texture) {
            AssertFail("texture", __FILE__, __LINE__);
            return nullptr;
        }
        // A half-resolution request of a full file drops its largest level.
        if ((cacheFlags & 3) == 3)
            GrTextureRemoveLevel(texture, true);
    }
    s_textureCache[key] = CompCacheEntry{made, texture};
    if (provisional)
        *provisional = made;
    return (HGrTexture)HandleDuplicate(texture);
}

void CompositeCacheClear() {
    for (auto& entry : s_textureCache)
        HandleClose(entry.second.texture);
    s_textureCache.clear();
    MonsterCacheClear();
}

unsigned CompositeCacheCount() {
    return (unsigned)s_textureCache.size();
}
