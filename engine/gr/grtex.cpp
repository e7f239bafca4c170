// Texture objects and handles, copy on write, and the callbacks through
// which the back end reads a texture by its id.
//
// A handle names a texture object; the object names its data, and the
// data's id is what command records carry.  Copy on write replaces an
// object's data (and so the id its holders send); the change count tells
// holders of ids when to look again.
#include "engine/gr/grtex.h"
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "engine/gr/grtexint.h"
#include "engine/gr/img/imgblt.h"

namespace {

// Maps handles to texture objects and device-dependent ids to texture data. The renderer comes in
// with a handle and works on an object, whose data supplies the id; the back end comes in with
// that id and asks for the type, size, format candidates and pixels. An id without data gets a
// harmless default or nothing, and data without bits is drawn as a small transparent DXT1 image.
// The copy and change counters live in the single module object.
const unsigned GRTX_KEY = HandleKey("grtx");

IGrTextureData* LookupData(unsigned id) {
    return static_cast<IGrTextureData*>(GrIdLookup(DDI_TYPE_TEXTURE, id));
}

// The 2-D data of an id; asserts "data.GetType() == DDI_TEXTURE_2D".
CIGrTexture2dData* Lookup2d(unsigned id) {
    IGrTextureData* data = LookupData(id);
    if (!data)
        return nullptr;
    if (data->GetType() != DDI_TEXTURE_2D) {
        AssertFail("data.GetType() == DDI_TEXTURE_2D", __FILE__, __LINE__);
        return nullptr;
    }
    return static_cast<CIGrTexture2dData*>(data);
}

// The formats the back end may try for a texture of format, best first.
unsigned BuildFormatList(unsigned format, unsigned* list) {
    if (format >= GR_FORMATS)
        return 0;
    // The format itself comes first, followed by nine fallbacks at the very most, so the caller's
    // array of 16 entries is long enough.
    unsigned count = 0;
    auto add = [&](unsigned f) { list[count++] = f; };
    add(format);
    const unsigned cls = ImgFmtClassify(format);
    if (cls & IMG_FMT_VU)
        return count;
    if (cls & IMG_FMT_PACKED_LUMINANCE)
        add(GR_FORMAT_AL_88);
    // The list order is the order of preference, so the nearest relative goes in before the
    // general fallbacks.
    if (format == GR_FORMAT_RGB_888)
        add(GR_FORMAT_ARGB_8888);
    else if (format == GR_FORMAT_RGB_555)
        add(GR_FORMAT_ARGB_1555);
    else if (format == GR_FORMAT_DXTA)
        add(GR_FORMAT_DXT5);
    else if (format == GR_FORMAT_DXT1)
        add(GR_FORMAT_DXT3);
    // Only formats without alpha may fall back to the opaque 16-bit formats; others would lose
    // their alpha there.
    const bool noAlpha = !(cls & IMG_FMT_ALPHA);
    if (noAlpha) {
        if (format != GR_FORMAT_RGB_565)
            add(GR_FORMAT_RGB_565);
        if (format != GR_FORMAT_RGB_555)
            add(GR_FORMAT_RGB_555);
    }
    // A single alpha bit will do unless the format has several. RGB_555 already added ARGB_1555
    // above and must not list it twice.
    if (!(cls & IMG_FMT_ALPHA_MULTIBIT) && format != GR_FORMAT_RGB_555 && format != GR_FORMAT_ARGB_1555)
        add(GR_FORMAT_ARGB_1555);
    if (format != GR_FORMAT_ARGB_4444)
        add(GR_FORMAT_ARGB_4444);
    if (noAlpha) {
        // RGB_888, classified as having no alpha, ends here with six entries: RGB_888, ARGB_8888,
        // RGB_565, RGB_555, ARGB_1555, ARGB_4444.
        if (format == GR_FORMAT_RGB_888)
            return count;
        add(GR_FORMAT_RGB_888);
        if (format != GR_FORMAT_XRGB_8888)
            add(GR_FORMAT_XRGB_8888);
    }
    if (format != GR_FORMAT_RGB_888 && format != GR_FORMAT_ARGB_8888)
        add(GR_FORMAT_ARGB_8888);
    return count;
}

// The transparent 4 x 4 DXT1 block a texture without bits shows.
const uint8_t s_clearBlock[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

} // namespace

GrTextureModule& IGrTextureModule() {
    static GrTextureModule s_module;
    return s_module;
}

// ---------------------------------------------------------------------------
// Texture objects

CIGrTexture::CIGrTexture(IGrTextureData* data, bool readOnly)
    : m_data(data), m_releaseCallback(nullptr), m_releaseUserData(nullptr) {
    // Ownership goes through AddOwner, which takes the reference that RemoveOwner gives back in
    // the destructor.
    data->AddOwner(this, readOnly);
}

CIGrTexture::~CIGrTexture() {
    // The callback runs before the data is let go, so it can still read the texture's id and type.
    if (m_releaseCallback)
        m_releaseCallback(this, m_releaseUserData);
    m_data->RemoveOwner(this);
}

CIGrTexture* IGrTextureFromHandle(HGrTexture texture) {
    CIGrTexture* ptr = texture ? static_cast<CIGrTexture*>(HandleGetObject(texture, GRTX_KEY)) : nullptr;
    if (!ptr)
        AssertFail("texturePtr", __FILE__, __LINE__);
    return ptr;
}

HGrTexture IGrTextureCreateHandle(CIGrTexture* texture) {
    if (!texture)
        return nullptr;
    if (!PropIsInteractive()) {
        AssertFail("PropIsInteractive()", __FILE__, __LINE__);
        return nullptr;
    }
    // Both kinds share one key, so IGrTextureFromHandle accepts either; code that needs a 2-D
    // texture has to test the type itself.
    const char* typeName = texture->m_data->GetType() == DDI_TEXTURE_CUBE ? "HGrTextureCube" : "HGrTexture";
    return static_cast<HGrTexture>(HandleCreate(texture, typeName, GRTX_KEY));
}

void IGrTextureAddRef(CIGrTexture* texture) {
    texture->AddRef();
}

void IGrTextureRelease(CIGrTexture* texture) {
    texture->Release();
}

unsigned IGrTextureGetType(CIGrTexture* texture) {
    return texture->m_data->GetType();
}

unsigned IGrTextureGetId(CIGrTexture* texture) {
    return texture->m_data->m_id;
}

bool IGrTextureIsReady(CIGrTexture* texture) {
    return texture->m_data->IsReady();
}

void IGrTextureFinish(CIGrTexture* texture) {
    texture->m_data->Finish();
}

void IGrTextureSetReleaseCallback(CIGrTexture* texture, GrTextureReleaseProc callback, void* userData) {
    texture->m_releaseCallback = callback;
    texture->m_releaseUserData = userData;
}

void IGrTextureMakeUnique(CIGrTexture* texture) {
    IGrTextureData* data = texture->m_data;
    // True means that this object may change its data in place, so the id stays and no counter
    // moves.
    if (data->MakeUnique())
        return;
    IGrTextureData* copy = data->Duplicate(data->GetFlags());
    // Data that cannot be duplicated stays shared and the object keeps its old id.
    if (!copy)
        return;
    // The copy is complete or queued by now, so the old data may lose this owner. The copy arrives
    // with one reference, AddOwner makes it two and the Release below leaves one.
    data->RemoveOwner(texture);
    texture->m_data = copy;
    copy->AddOwner(texture, false);
    copy->Release();                 // the owner's reference stays
    GrTextureModule& module = IGrTextureModule();
    ++module.copyCount;
    ++module.changeCount;
}

unsigned IGrTextureGetCopyCount() {
    return IGrTextureModule().copyCount;
}

unsigned IGrTextureGetChangeCount() {
    return IGrTextureModule().changeCount;
}

HGrTexture GrTextureDuplicate(HGrTexture texture) {
    CIGrTexture* ptr = IGrTextureFromHandle(texture);
    if (!ptr)
        return nullptr;
    // Nobody can modify this texture, so a further handle on the same object is enough.
    if (!(ptr->m_data->GetFlags() & GR_TEXTURE_ENABLE_MODIFICATION))
        return IGrTextureCreateHandle(ptr);
    // A modifiable texture gets a second object on the same data. Pixels and id stay shared until
    // IGrTextureMakeUnique separates the two.
    CIGrTexture* second = new CIGrTexture(ptr->m_data, false);
    second->AddRef();
    HGrTexture handle = IGrTextureCreateHandle(second);
    // Drops the creation reference. The handle keeps the object alive; if no handle was made, the
    // object is freed here and null is returned.
    second->Release();
    return handle;
}

// ---------------------------------------------------------------------------
// Back-end callbacks

bool DdiTextureIsValid(unsigned id) {
    return GrIdManagerIsValid(GrIdGetManager(DDI_TYPE_TEXTURE), id);
}

unsigned DdiTextureGetType(unsigned id) {
    IGrTextureData* data = LookupData(id);
    return data ? data->GetType() : DDI_TEXTURE_2D;
}

void DdiTextureGetDesc(unsigned id, Coord2u* dims, unsigned* levels, unsigned* flags) {
    IGrTextureData* data = LookupData(id);
    if (!data) {
        *dims = Coord2u{4, 4};
        *levels = 1;
        *flags = 0;
        return;
    }
    data->GetDesc(dims, levels, flags);
}

unsigned DdiTextureGetFormat(unsigned id, unsigned index, unsigned* format, unsigned* bitsPerPixel) {
    IGrTextureData* data = LookupData(id);
    if (!data)
        return 0;
    unsigned list[16];
    // The list is rebuilt at each call, so a caller can walk index 0, 1, 2 and so on until it gets
    // 0.
    unsigned count = BuildFormatList(data->GetFormat(), list);
    if (index >= count)
        return 0;
    *format = list[index];
    *bitsPerPixel = ImgFmtGetBitsPerPixel(list[index]);
    return 1;
}

void DdiTextureReleaseBits(unsigned id) {
    if (IGrTextureData* data = LookupData(id))
        data->ReleaseBits();
}

void DdiTextureBlt(unsigned id, void* destBits, unsigned destFormat, unsigned destPitch, unsigned level) {
    CIGrTexture2dData* data = Lookup2d(id);
    if (!data)
        return;
    // Device-transfer textures may have dropped their bits after the last upload, so they are read
    // back before the test below.
    data->ReloadIfNeeded();
    void* dest[1] = {destBits};
    unsigned pitch[1] = {destPitch};
    if (!data->m_bits) {
        // No bits: the transparent block, on a level of at most 4 x 4.
        const Coord2u top = data->m_dims.x && data->m_dims.y ? data->m_dims : Coord2u{4, 4};
        // Each side is shifted down to the level and clamped to 1 to 4: a 64 x 64 texture gives 4
        // x 4 at level 0 and 2 x 2 at level 5.
        Coord2u dims = {top.x >> level, top.y >> level};
        dims.x = dims.x < 1 ? 1 : dims.x > 4 ? 4 : dims.x;
        dims.y = dims.y < 1 ? 1 : dims.y > 4 ? 4 : dims.y;
        const void* source[1] = {s_clearBlock};
        ImgBltLevels(dest, nullptr, destFormat, pitch, source, nullptr, GR_FORMAT_DXT1, nullptr, dims, 1, 0,
                     nullptr);
        return;
    }
    // A level beyond the chain leaves the destination untouched.
    if (level >= data->m_levels)
        return;
    // The shorter side reaches 0 before the longer one and is held at 1: 16 x 4 at level 3 is 2 x
    // 1.
    Coord2u dims = {data->m_dims.x >> level, data->m_dims.y >> level};
    dims.x = dims.x ? dims.x : 1;
    dims.y = dims.y ? dims.y : 1;
    const void* source[1] = {data->m_bits[level]};
    ImgBltLevels(dest, nullptr, destFormat, pitch, source, nullptr, data->m_format, nullptr, dims, 1, 0, nullptr);
}

void DdiTextureBltRect(unsigned id, void* const* destBits, unsigned destFormat, const unsigned* destPitches,
                       const Coord2u& destPos, const Coord2u& destDims, const Rect2u& sourceRect, unsigned levels) {
    if (!DdiTextureIsValid(id))
        return;
    CIGrTexture2dData* data = Lookup2d(id);
    if (!data)
        return;
    if (data->IsRenderTarget()) {
        AssertFail("!(m_flags & DDI_TEXTURE_RENDER_TARGET)", __FILE__, __LINE__);
        return;
    }
    data->ReloadIfNeeded();
    if (!data->m_bits)
        return;
    // Levels the texture does not have are left out of the blit rather than read past the level
    // table.
    if (levels > data->m_levels)
        levels = data->m_levels;
    ImgBlt(destBits, nullptr, destFormat, destPos, destDims, destPitches, data->m_bits, nullptr, data->m_format,
           sourceRect, data->m_dims, nullptr, levels, 0, nullptr);
}
