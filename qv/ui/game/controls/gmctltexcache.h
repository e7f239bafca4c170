// UI texture cache: textures that many interface controls show at once,
// loaded once per archive file and shared by reference count.  Records
// whose count falls to 0 stay cached (reopening a window costs no reload)
// until a trim frees them, least recently used first.
//
// The cache hands out new texture handles and never closes a caller's:
// whoever receives a handle closes it.
#pragma once
#include <stdint.h>

struct HGrTexture__;
typedef HGrTexture__* HGrTexture;

struct UiTextureCache;
struct UiTextureRecord;

// Every texture loaded while a conversion is set is copied into a new
// texture of this format and size.
struct UiTextureConversion {
    uint32_t format;
    uint32_t width;
    uint32_t height;
};

UiTextureCache* TextureCacheCreate();
// Frees every record; each must be unreferenced by now.
void TextureCacheDestroy(UiTextureCache* cache);
// A copy of conversion, or none for null; applies to later loads only.
void TextureCacheSetConversion(UiTextureCache* cache, const UiTextureConversion* conversion);
// Finds or loads the file's record and adds a reference; with texture,
// also a new handle to it, and the record becomes the most recently used.
void TextureCacheAddRef(UiTextureCache* cache, unsigned fileId, HGrTexture* texture);
// A new handle to a record the caller already holds a reference to; the
// record becomes the most recently used.
void TextureCacheAcquire(UiTextureCache* cache, unsigned fileId, HGrTexture* texture);
// Drops one reference; the record stays cached.
void TextureCacheRelease(UiTextureCache* cache, unsigned fileId);
// Finds or loads the record without a reference and without touching the
// use order of a record that was already cached.
UiTextureRecord* TextureCachePreload(UiTextureCache* cache, unsigned fileId);
// Frees unreferenced records, least recently used first, until at most
// limit remain or none unreferenced is left.
void TextureCacheTrim(UiTextureCache* cache, unsigned limit);

// Inspection (tests and diagnostics).
unsigned TextureCacheGetCount(const UiTextureCache* cache);
// The file ids in use order (least recently used first); returns the count.
unsigned TextureCacheGetOrder(const UiTextureCache* cache, unsigned* fileIds, unsigned capacity);
// The record's reference count, ~0u when the file is not cached.
unsigned TextureCacheGetReferenceCount(const UiTextureCache* cache, unsigned fileId);
