// UI texture cache.  Records live in an intrusive hash table keyed by the
// archive file id; the table's list of all nodes doubles as the use order
// (least recently used first): a caller that takes a texture handle moves
// its record to the end, and a trim walks from the front.  Loading only
// creates the renderer's texture object for the file's pseudo-path; the
// renderer fills it in when the file is (or becomes) present in the
// archive, so a file still downloading is not a failure here (nor is it
// converted: its texture keeps the file's own format and size).
#include "qv/ui/game/controls/gmctltexcache.h"

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/hashmix.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/hashtable.h"
#include "base/rtl/log.h"
#include "engine/gr/grtex.h"

namespace {

enum : unsigned { TEX_CACHE_TEXTURE_FLAGS = 0x30 };

unsigned TexCacheHash(unsigned fileId) {
    return HashMixBytes(0, &fileId, sizeof(fileId));
}

}  // namespace

struct UiTextureRecord : THashTableNode<UiTextureRecord, THashKeyVal<unsigned>> {
    HGrTexture texture = nullptr;
    unsigned m_referenceCount = 0;
    unsigned GetReferenceCount() const { return m_referenceCount; }
};

struct UiTextureCache {
    THashTable<UiTextureRecord, THashKeyVal<unsigned>> m_textureTable;
    unsigned m_textureCount = 0;
    UiTextureConversion* conversion = nullptr;
};

namespace {

UiTextureRecord* TexCacheFind(const UiTextureCache* cache, unsigned fileId) {
    return cache->m_textureTable.Find(TexCacheHash(fileId), fileId);
}

void TexCacheFreeRecord(UiTextureCache* cache, UiTextureRecord* record) {
    cache->m_textureTable.Unlink(record);
    if (record->texture)
        HandleClose(record->texture);
    delete record;
    --cache->m_textureCount;
}

UiTextureRecord* TexCacheLoad(UiTextureCache* cache, unsigned fileId) {
    if (UiTextureRecord* record = TexCacheFind(cache, fileId))
        return record;
    UiTextureRecord* record = new (std::nothrow) UiTextureRecord;
    if (!record) {
        LogMsg(LOG_SEVERITY_WARNING, "TextureCache: no memory for the texture of file %#x", fileId);
        return nullptr;
    }
    record->SetValue(fileId);
    wchar_t path[4];
    ArchiveFileIdStreamToPath(fileId, 0, path);
    HGrTexture loaded = GrTextureCreateFromFile(path, TEX_CACHE_TEXTURE_FLAGS);
    // A conversion copies the file's image as it is now: a file still
    // downloading keeps its own texture, which the renderer fills in when
    // the file arrives (a copy would stay empty).
    if (loaded && cache->conversion && ArchiveFileExists(nullptr, fileId, 0)) {
        const Coord2u dims = {cache->conversion->width, cache->conversion->height};
        HGrTexture converted = GrTextureCreateEmpty(cache->conversion->format, dims, 0, TEX_CACHE_TEXTURE_FLAGS);
        if (converted) {
            GrTextureBlt(converted, Coord2u{0, 0}, loaded, 0);
            HandleClose(loaded);
            loaded = converted;
        }
    }
    record->texture = loaded;
    cache->m_textureTable.Add(record, TexCacheHash(fileId));
    ++cache->m_textureCount;
    return record;
}

}  // namespace

UiTextureCache* TextureCacheCreate() {
    UiTextureCache* cache = new (std::nothrow) UiTextureCache;
    if (cache)
        cache->m_textureTable.Init();
    return cache;
}

void TextureCacheDestroy(UiTextureCache* cache) {
    if (!cache)
        return;
    while (UiTextureRecord* record = cache->m_textureTable.Head()) {
        if (record->GetReferenceCount())
            AssertFail("!imageRecord->GetReferenceCount()", __FILE__, __LINE__);
        if (!cache->m_textureCount) {
            AssertFail("m_textureCount", __FILE__, __LINE__);
            ++cache->m_textureCount;
        }
        TexCacheFreeRecord(cache, record);
    }
    if (cache->m_textureCount)
        AssertFail("!m_textureCount", __FILE__, __LINE__);
    delete cache->conversion;
    delete cache;
}

void TextureCacheSetConversion(UiTextureCache* cache, const UiTextureConversion* conversion) {
    delete cache->conversion;
    cache->conversion = nullptr;
    if (conversion)
        cache->conversion = new (std::nothrow) UiTextureConversion(*conversion);
}

void TextureCacheAddRef(UiTextureCache* cache, unsigned fileId, HGrTexture* texture) {
    UiTextureRecord* record = TexCacheLoad(cache, fileId);
    if (!record) {
        if (texture)
            *texture = nullptr;
        return;
    }
    ++record->m_referenceCount;
    if (texture) {
        *texture = record->texture ? (HGrTexture)HandleDuplicate(record->texture) : nullptr;
        cache->m_textureTable.FullList()->LinkTail(record);
    }
}

void TextureCacheAcquire(UiTextureCache* cache, unsigned fileId, HGrTexture* texture) {
    UiTextureRecord* record = TexCacheFind(cache, fileId);
    if (!record) {
        AssertFail("textureRecord", __FILE__, __LINE__);
        return;
    }
    if (!record->GetReferenceCount()) {
        AssertFail("textureRecord->GetReferenceCount()", __FILE__, __LINE__);
        return;
    }
    if (!texture) {
        AssertFail("texture", __FILE__, __LINE__);
        return;
    }
    *texture = record->texture ? (HGrTexture)HandleDuplicate(record->texture) : nullptr;
    cache->m_textureTable.FullList()->LinkTail(record);
}

void TextureCacheRelease(UiTextureCache* cache, unsigned fileId) {
    UiTextureRecord* record = TexCacheFind(cache, fileId);
    if (!record) {
        AssertFail("textureRecord", __FILE__, __LINE__);
        return;
    }
    if (!record->m_referenceCount) {
        AssertFail("m_referenceCount", __FILE__, __LINE__);
        return;
    }
    --record->m_referenceCount;
}

UiTextureRecord* TextureCachePreload(UiTextureCache* cache, unsigned fileId) {
    return TexCacheLoad(cache, fileId);
}

void TextureCacheTrim(UiTextureCache* cache, unsigned limit) {
    if (cache->m_textureCount <= limit)
        return;
    unsigned excess = cache->m_textureCount - limit;
    UiTextureRecord* record = cache->m_textureTable.Head();
    while (record && excess) {
        UiTextureRecord* next = cache->m_textureTable.Next(record);
        if (!record->GetReferenceCount()) {
            TexCacheFreeRecord(cache, record);
            --excess;
        }
        record = next;
    }
}

unsigned TextureCacheGetCount(const UiTextureCache* cache) {
    return cache ? cache->m_textureCount : 0;
}

unsigned TextureCacheGetOrder(const UiTextureCache* cache, unsigned* fileIds, unsigned capacity) {
    unsigned count = 0;
    for (UiTextureRecord* r = cache->m_textureTable.Head(); r; r = cache->m_textureTable.Next(r)) {
        if (count < capacity)
            fileIds[count] = r->GetValue();
        ++count;
    }
    return count;
}

unsigned TextureCacheGetReferenceCount(const UiTextureCache* cache, unsigned fileId) {
    const UiTextureRecord* record = TexCacheFind(cache, fileId);
    return record ? record->m_referenceCount : ~0u;
}
