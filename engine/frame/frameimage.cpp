// Image lists.
//
// A list keeps, per texture layer, an array of page textures (null where a
// page has no texture yet) and one array of page materials shared by the
// layers.  Indices are handed out from a counter and a stack of released
// indices, so the most recently released index is reused first; the list
// never moves images.  A blit that reaches a page without a texture makes
// an empty modifiable texture for it and drops the page's material, which
// the next GetImage rebuilds from every layer's page texture.
//
// A list over an art file draws nothing until the art is loaded: a file
// still downloading, or missing, would otherwise draw as the renderer's
// clear block, which a list's modulating op (the skill icons' idle and
// state overlays) turns into an opaque black square over what lies below.
// Art that is in the archive is read at once when an image is asked for
// (as the renderer would when it first draws it), so it does not wait.
#include "engine/frame/frameimage.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grtex.h"

namespace {

enum : unsigned {
    PAGE_CHUNK = 64,
    PAGE_TEXTURE_FLAGS = 0x70,        // full detail, one level, modifiable
    // The three flag sets go to different calls: PAGE_TEXTURE_FLAGS to the creation of textures,
    // these to the per-texture flags of a material, and LIST_MATERIAL_FLAGS to the material
    // itself.
    LAYER_TEXTURE_FLAGS = 0x180,
    LIST_MATERIAL_FLAGS = 0x3E0,
};

// format is used only when a blank page is made. texOp and texFlags are read only when a page
// material is built, so changing them later has no effect on a material already cached.
struct ImageLayer {
    unsigned format = 0;
    unsigned texOp = 0;
    uint32_t texFlags = 0;
    TArray<HGrTexture> pages{PAGE_CHUNK};
};

// Both creators set the image and page dimensions before handing out the list, with each page side
// at least as long as the image side. The index arithmetic relies on this, since it divides by
// values derived from them.
class CFrameImageList : public CRefObject {
public:
    ~CFrameImageList() override;

    unsigned m_layerCount = 1;
    ImageLayer m_layers[FRAME_IMAGE_LIST_LAYERS];
    // Indexed by page number, like each layer's pages. A null entry means the material has to be
    // built on the next request.
    TArray<HGrMaterial> m_materials{PAGE_CHUNK};
    Coord2u m_imgDims = {0, 0};
    Coord2u m_pageDims = {0, 0};
    // One past the highest index in use so far. An index is live when it is below this and not in
    // m_freeIndices.
    unsigned m_nextIndex = 0;
    TArray<unsigned> m_freeIndices{PAGE_CHUNK};
    uint32_t m_materialFlags = 0;
    unsigned m_sortOrder = 0;
    bool m_waitForArt = false;      // made over an art file

    // Whole images only: a page 250 texels wide with images 64 wide holds 3 per row, and the 58
    // texels left over stay unused.
    unsigned PerRow() const { return m_pageDims.x / m_imgDims.x; }
    unsigned PerPage() const { return PerRow() * (m_pageDims.y / m_imgDims.y); }
    unsigned Page(unsigned index) const { return index / PerPage(); }
    // Top-left corner of an image on its page, in texels.
    Coord2u Pos(unsigned index) const {
        // Slots run left to right, then down. With 64 x 64 images on a 256 x 256 page there are 4
        // per row and 16 per page, so index 21 is slot 5 of page 1, at column 1, row 1, texel (64,
        // 64).
        unsigned slot = index % PerPage();
        return {m_imgDims.x * (slot % PerRow()), m_imgDims.y * (slot / PerRow())};
    }
    bool CheckIndex(unsigned index) const;
    HGrTexture PageTexture(unsigned layer, unsigned page) const;
    HGrTexture PageForBlit(unsigned layer, unsigned page);
    void DropMaterial(unsigned page);
    HGrMaterial Material(unsigned page);
    void BlitInto(unsigned index, unsigned layer, const Coord2u& offset, HGrTexture source, const Rect2u& rect,
                  unsigned levelOffset, unsigned bltFlags);
};

CFrameImageList::~CFrameImageList() {
    if (m_refCount)
        AssertFail("!m_refCount", __FILE__, __LINE__);
    // Goes over every layer slot, not just m_layerCount of them; a slot that was never set up has
    // no pages to close.
    for (ImageLayer& layer : m_layers)
        for (HGrTexture texture : layer.pages)
            HandleCloseSafe(texture);
    for (HGrMaterial material : m_materials)
        HandleCloseSafe(material);
}

// Besides stray indices this catches a second release of the same index, which would otherwise be
// handed out to two owners. The scan is linear in the number of released indices and runs on each
// image call.
bool CFrameImageList::CheckIndex(unsigned index) const {
    if (!(index < m_nextIndex)) {
        AssertFail("index < m_nextIndex", __FILE__, __LINE__);
        return false;
    }
    for (const unsigned* ptr = m_freeIndices.begin(); ptr != m_freeIndices.end(); ++ptr) {
        if (!(index != *ptr)) {
            AssertFail("index != *ptr", __FILE__, __LINE__);
            return false;
        }
    }
    return true;
}

// Returns the list's own handle, not a duplicate, so callers here must not close it. Null covers
// both a page past the end of the array and one that nothing has been drawn to.
HGrTexture CFrameImageList::PageTexture(unsigned layer, unsigned page) const {
    const TArray<HGrTexture>& pages = m_layers[layer].pages;
    return page < pages.Count() ? pages[page] : nullptr;
}

HGrTexture CFrameImageList::PageForBlit(unsigned layer, unsigned page) {
    ImageLayer& l = m_layers[layer];
    // The array may have to grow by several pages at once: reaching page 3 with one entry present
    // adds 3, and the pages skipped over stay null until a blit needs them.
    if (page >= l.pages.Count() && !l.pages.GrowZero(page + 1 - l.pages.Count()))
        return nullptr;
    if (!l.pages[page]) {
        // On failure the slot stays null, so the next blit to this page tries again.
        l.pages[page] = GrTextureCreateEmpty(l.format, m_pageDims, 0, PAGE_TEXTURE_FLAGS);
        if (!l.pages[page]) {
            LogMsg(LOG_SEVERITY_WARNING, "Image list: cannot create a page of %u x %u", m_pageDims.x, m_pageDims.y);
            return nullptr;
        }
        // A cached material was built while this layer had no texture here and would go on drawing
        // without it. Later blits change the texture in place and need no rebuild.
        DropMaterial(page);
    }
    return l.pages[page];
}

void CFrameImageList::DropMaterial(unsigned page) {
    if (page < m_materials.Count() && m_materials[page]) {
        HandleClose(m_materials[page]);
        m_materials[page] = nullptr;
    }
}

// Builds the page's material on first request and caches it; the handle returned still belongs to
// the list. If creation fails the entry stays null and the next request tries again.
HGrMaterial CFrameImageList::Material(unsigned page) {
    if (page >= m_materials.Count() && !m_materials.GrowZero(page + 1 - m_materials.Count()))
        return nullptr;
    if (!m_materials[page]) {
        HGrTexture textures[FRAME_IMAGE_LIST_LAYERS];
        unsigned ops[FRAME_IMAGE_LIST_LAYERS];
        uint32_t flags[FRAME_IMAGE_LIST_LAYERS];
        unsigned count = 0;
        for (unsigned layer = 0; layer < m_layerCount; ++layer) {
            HGrTexture texture = PageTexture(layer, page);
            // Layers without a texture are left out and the rest packed together, so a texture's
            // place in the material can differ from its layer number. If only layer 1 has this
            // page, count is 1 and entry 0 carries layer 1's op and flags.
            if (!texture)
                continue;
            textures[count] = texture;
            ops[count] = m_layers[layer].texOp;
            flags[count] = m_layers[layer].texFlags;
            ++count;
        }
        if (!count) {
            // No layer has this page yet: a material without textures.
            textures[0] = nullptr;
            ops[0] = m_layers[0].texOp;
            flags[0] = m_layers[0].texFlags;
            count = 1;
        }
        m_materials[page] = GrMaterialCreate(count, textures, ops, flags, nullptr, nullptr,
                                             m_materialFlags | LIST_MATERIAL_FLAGS |
                                                 (m_waitForArt ? GR_MATERIAL_WAIT_TEXTURES : 0u),
                                             m_sortOrder);
    }
    return m_materials[page];
}

// Common end of the blit, draw and copy calls, which check the index first. Only the starting
// corner is tested against the page, so the caller keeps the rectangle inside the image's cell: at
// offset 16 in a 64-texel image, at most 48 texels wide.
void CFrameImageList::BlitInto(unsigned index, unsigned layer, const Coord2u& offset, HGrTexture source,
                               const Rect2u& rect, unsigned levelOffset, unsigned bltFlags) {
    if (!(layer < m_layerCount)) {
        AssertFail("layer < m_layerCount", __FILE__, __LINE__);
        return;
    }
    Coord2u pos = Pos(index);
    pos.x += offset.x;
    pos.y += offset.y;
    if (!(pos.x < m_pageDims.x)) {
        AssertFail("pos->x < m_pageDims.x", __FILE__, __LINE__);
        return;
    }
    if (!(pos.y < m_pageDims.y)) {
        AssertFail("pos->y < m_pageDims.y", __FILE__, __LINE__);
        return;
    }
    HGrTexture page = PageForBlit(layer, Page(index));
    if (page)
        GrTextureBltTexture(page, pos, source, rect, levelOffset, bltFlags);
}

// name is the caller's parameter name, used as the assertion text. After a null handle the public
// calls return null, zero or nothing.
CFrameImageList* ImageResolve(HFrameImageList list, const char* name) {
    if (!list) {
        AssertFail(name, __FILE__, __LINE__);
        return nullptr;
    }
    return static_cast<CFrameImageList*>(HandleGetObject(list, 0));
}

HFrameImageList MakeHandle(CFrameImageList* list) {
    return static_cast<HFrameImageList>(HandleCreate(list, "HFrameImageList", 0));
}

unsigned RoundUpPow2(unsigned value) {
    unsigned result = 1;
    // The second test stops the shift before the top bit is lost; otherwise result would become 0
    // and the loop would never end. 48 gives 64, 64 stays 64, and 0 gives 1.
    while (result < value && result < 0x80000000u)
        result <<= 1;
    return result;
}

// Leaves the layer's pages alone, so it can be called before any are added.
void InitLayer(ImageLayer* layer, unsigned format, unsigned texOp, unsigned texFlags) {
    layer->format = format;
    layer->texOp = texOp;
    layer->texFlags = texFlags | LAYER_TEXTURE_FLAGS;
}

}  // namespace

HFrameImageList FrameImageListCreate(unsigned format, unsigned texOp, unsigned texFlags, const Coord2u& imgDims,
                                     const Coord2u& artDims, const wchar_t* artFilename, unsigned imageCount) {
    const char* failed = !artFilename ? "artFilename"
                         : !imgDims.x ? "imgDims.x"
                         : !imgDims.y ? "imgDims.y"
                         : !(artDims.x >= imgDims.x) ? "artDims.x >= imgDims.x"
                         : !(artDims.y >= imgDims.y) ? "artDims.y >= imgDims.y"
                                                     : nullptr;
    if (failed) {
        AssertFail(failed, __FILE__, __LINE__);
        return nullptr;
    }
    HGrTexture art = GrTextureCreateFromFile(artFilename, PAGE_TEXTURE_FLAGS);
    if (!art) {
        LogMsg(LOG_SEVERITY_WARNING, "Image list: cannot load the art file");
        return nullptr;
    }
    CFrameImageList* list = new CFrameImageList;
    InitLayer(&list->m_layers[0], format, texOp, texFlags);
    // The art becomes page 0 of layer 0. Pages after it, and pages of other layers, start out
    // blank when a blit first reaches them.
    list->m_layers[0].pages.Add(art);
    list->m_waitForArt = true;
    list->m_imgDims = imgDims;
    // The grid comes from the size the caller passes, not from the loaded file.
    list->m_pageDims = artDims;
    // The images in the art count as allocated from the start, so new ones follow them. With 16
    // images filling a page of 16, the first index allocated is 16, on page 1.
    list->m_nextIndex = imageCount;
    return MakeHandle(list);
}

HFrameImageList FrameImageListCreateFromTexture(unsigned format, unsigned texOp, unsigned texFlags,
                                                const Coord2u& imgDims, unsigned) {
    if (!imgDims.x || !imgDims.y) {
        AssertFail(!imgDims.x ? "imgDims.x" : "imgDims.y", __FILE__, __LINE__);
        return nullptr;
    }
    // A page holds one image and is at most 512 texels a side: a larger
    // image would fit no page.
    if (imgDims.x > FRAME_IMAGE_LIST_MAX_PAGE || imgDims.y > FRAME_IMAGE_LIST_MAX_PAGE) {
        LogMsg(LOG_SEVERITY_WARNING, "Image list: images of %u x %u exceed the largest page (%u)", imgDims.x,
               imgDims.y, (unsigned)FRAME_IMAGE_LIST_MAX_PAGE);
        return nullptr;
    }
    CFrameImageList* list = new CFrameImageList;
    InitLayer(&list->m_layers[0], format, texOp, texFlags);
    list->m_imgDims = imgDims;
    // Rounding up gives less than twice the image size, so exactly one image fits: 48 x 20 gets a
    // 64 x 32 page, and index and page number are the same.
    list->m_pageDims = {RoundUpPow2(imgDims.x), RoundUpPow2(imgDims.y)};
    return MakeHandle(list);
}

void FrameImageListSetImage(HFrameImageList imgList, unsigned format, unsigned texOp, unsigned texFlags) {
    CFrameImageList* list = ImageResolve(imgList, "imgList");
    if (!list)
        return;
    // The creators fill layer 0, so the first call here sets up layer 1. The new layer has no
    // pages until something is blitted to it.
    unsigned layer = list->m_layerCount;
    if (!(layer < FRAME_IMAGE_LIST_LAYERS)) {
        AssertFail("layer < LAYERS", __FILE__, __LINE__);
        return;
    }
    InitLayer(&list->m_layers[layer], format, texOp, texFlags);
    list->m_layerCount = layer + 1;
    // Materials built so far lack the new layer.
    for (unsigned page = 0; page < list->m_materials.Count(); ++page)
        list->DropMaterial(page);
}

// Both values are read when a page material is built, so this belongs before the first GetImage;
// materials already cached keep the earlier values.
void FrameImageListSetImageSize(HFrameImageList imgList, unsigned materialFlags, unsigned sortOrder) {
    CFrameImageList* list = ImageResolve(imgList, "imgList");
    if (!list)
        return;
    list->m_materialFlags = materialFlags;
    list->m_sortOrder = sortOrder;
}

unsigned FrameImageListAllocImage(HFrameImageList imgList) {
    CFrameImageList* list = ImageResolve(imgList, "imgList");
    if (!list)
        return 0;
    if (list->m_freeIndices.Count())
        return list->m_freeIndices.Pop();
    return list->m_nextIndex++;
}

void FrameImageListRelease(HFrameImageList imgList, unsigned index) {
    CFrameImageList* list = ImageResolve(imgList, "imgList");
    if (!list || !list->CheckIndex(index))
        return;
    // The texels and the page's material stay as they are, so an index that is reused shows the
    // old image until it is drawn over.
    list->m_freeIndices.Add(index);
}

FrameSizeF FrameImageListGetImageDims(HFrameImageList imgList) {
    CFrameImageList* list = ImageResolve(imgList, "imgList");
    if (!list)
        return {0.0f, 0.0f};
    return {(float)list->m_imgDims.x, (float)list->m_imgDims.y};
}

HGrMaterial FrameImageListGetImage(HFrameImageList imgList, unsigned index, FramePointF* texDims,
                                   FramePointF* texPos) {
    CFrameImageList* list = ImageResolve(imgList, "imgList");
    if (!list)
        return nullptr;
    if (!texDims || !texPos) {
        AssertFail(!texDims ? "texDims" : "texPos", __FILE__, __LINE__);
        return nullptr;
    }
    if (!list->CheckIndex(index))
        return nullptr;
    // Only page 0 of layer 0 comes from the file, so it is the only texture to finish before the
    // material is used.
    if (list->m_waitForArt && list->m_layers[0].pages.Count() && list->m_layers[0].pages[0])
        IGrTextureFinish(IGrTextureFromHandle(list->m_layers[0].pages[0]));
    HGrMaterial material = list->Material(list->Page(index));
    if (!material)
        return nullptr;
    float pw = (float)list->m_pageDims.x, ph = (float)list->m_pageDims.y;
    Coord2u pos = list->Pos(index);
    // The coordinates run between the centres of the edge texels, so that filtering does not pick
    // up the neighbouring image. For 64-texel images on a 256-texel page, texel 64 gives a
    // position of 64.5/256 and a size of 63/256, ending at 127.5/256.
    texPos->x = pos.x / pw + 0.5f / pw;
    texPos->y = pos.y / ph + 0.5f / ph;
    texDims->x = list->m_imgDims.x / pw - 1.0f / pw;
    texDims->y = list->m_imgDims.y / ph - 1.0f / ph;
    // The caller gets a handle of its own to close, which stays valid when the list later drops
    // its cached one.
    return static_cast<HGrMaterial>(HandleDuplicate(material));
}

// Makes a separate texture holding one image with its layers combined, and passes its ownership to
// the caller. It is a snapshot: later blits to the list do not show in it.
HGrTexture FrameImageListGetDims(HFrameImageList imgList, unsigned index, FramePointF* texDims,
                                 FramePointF* texPos) {
    CFrameImageList* list = ImageResolve(imgList, "imgList");
    if (!list)
        return nullptr;
    if (!texDims || !texPos) {
        AssertFail(!texDims ? "texDims" : "texPos", __FILE__, __LINE__);
        return nullptr;
    }
    if (!list->CheckIndex(index))
        return nullptr;
    Coord2u dims = {RoundUpPow2(list->m_imgDims.x), RoundUpPow2(list->m_imgDims.y)};
    HGrTexture result = GrTextureCreateEmpty(GR_FORMAT_ARGB_8888, dims, 0, PAGE_TEXTURE_FLAGS);
    if (!result) {
        LogMsg(LOG_SEVERITY_WARNING, "Image list: cannot create an image texture of %u x %u", dims.x, dims.y);
        return nullptr;
    }
    unsigned page = list->Page(index);
    Coord2u pos = list->Pos(index);
    Rect2u rect = {pos.x, pos.y, pos.x + list->m_imgDims.x, pos.y + list->m_imgDims.y};
    for (unsigned layer = 0; layer < list->m_layerCount; ++layer) {
        HGrTexture source = list->PageTexture(layer, page);
        if (!source)
            continue;
        HGrTexture scratch = GrTextureCreateEmpty(GR_FORMAT_ARGB_8888, dims, 0, PAGE_TEXTURE_FLAGS);
        if (!scratch)
            continue;
        // Each layer is first cut out of its page into a scratch texture of the result's size and
        // format, then put onto the result in layer order. A layer without a page or scratch
        // texture is skipped and the others still go in.
        GrTextureBltTexture(scratch, {0, 0}, source, rect, 0, layer);
        GrTextureBlt(result, {0, 0}, scratch, layer);
        HandleClose(scratch);
    }
    // Same half-texel inset as in GetImage, but against the rounded-up size: a 48-texel image in a
    // 64-texel texture gives 0.5/64 and 47/64.
    texPos->x = 0.5f / dims.x;
    texPos->y = 0.5f / dims.y;
    texDims->x = (list->m_imgDims.x - 1.0f) / dims.x;
    texDims->y = (list->m_imgDims.y - 1.0f) / dims.y;
    return result;
}

void FrameImageListBlit(HFrameImageList imgList, unsigned index, const Coord2u& offset, HGrTexture source,
                        const Rect2u& sourceRect, unsigned levelOffset, unsigned flags) {
    CFrameImageList* list = ImageResolve(imgList, "imgList");
    if (!list || !list->CheckIndex(index))
        return;
    // On a list with a single layer the layer 1 flag ends in BlitInto's assertion and nothing is
    // drawn. Of the flags, only the lowest bit is passed on to the texture blit.
    list->BlitInto(index, (flags & FRAME_IMAGE_BLIT_LAYER1) ? 1 : 0, offset, source, sourceRect, levelOffset,
                   flags & 1);
}

void FrameImageListDraw(HFrameImageList imgList, unsigned index, HGrTexture source, const Coord2u& srcPos,
                        unsigned levelOffset, unsigned flags) {
    CFrameImageList* list = ImageResolve(imgList, "imgList");
    if (!list || !list->CheckIndex(index))
        return;
    // Always fills a whole image cell. The right and bottom edges are exclusive: a 64-texel image
    // taken from x = 10 covers 10 to 73.
    Rect2u rect = {srcPos.x, srcPos.y, srcPos.x + list->m_imgDims.x, srcPos.y + list->m_imgDims.y};
    list->BlitInto(index, (flags & FRAME_IMAGE_BLIT_LAYER1) ? 1 : 0, {0, 0}, source, rect, levelOffset, flags & 1);
}

void FrameImageListCopy(HFrameImageList dstList, unsigned dstIndex, HFrameImageList srcList, unsigned srcIndex,
                        unsigned flags) {
    CFrameImageList* dst = ImageResolve(dstList, "dstList");
    CFrameImageList* src = dst ? ImageResolve(srcList, "srcList") : nullptr;
    if (!dst || !src)
        return;
    // Equal image sizes let the source cell fill the destination cell exactly; the page sizes of
    // the two lists may differ.
    if (!(dst->m_imgDims.x == src->m_imgDims.x && dst->m_imgDims.y == src->m_imgDims.y)) {
        AssertFail("m_imgDims == srcList.m_imgDims", __FILE__, __LINE__);
        return;
    }
    if (!dst->CheckIndex(dstIndex) || !src->CheckIndex(srcIndex))
        return;
    // The source is always layer 0; the layer flag chooses only the destination layer.
    HGrTexture source = src->PageTexture(0, src->Page(srcIndex));
    if (!source)
        return;     // nothing was ever drawn there
    Coord2u pos = src->Pos(srcIndex);
    Rect2u rect = {pos.x, pos.y, pos.x + src->m_imgDims.x, pos.y + src->m_imgDims.y};
    dst->BlitInto(dstIndex, (flags & FRAME_IMAGE_BLIT_LAYER1) ? 1 : 0, {0, 0}, source, rect, 0, flags & 1);
}
