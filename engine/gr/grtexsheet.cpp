// Texture sheets: the packing tree, the sheet's shared texture and the
// rectangles handed out as texture objects.
//
// The tree.  Every node covers a rectangle of the sheet; a leaf is free or
// used, a split node has exactly two children that tile it.  A request
// descends to a free leaf at least as large, cuts it in two (vertically
// when the request is as high as the leaf, or when the leaf is the left
// half of its parent and the widths differ; horizontally otherwise) and
// keeps cutting the first half until it fits exactly.  Where the request's
// height differs from the first child's, the second child is tried first,
// which keeps rows of equal height together.  Freeing a leaf merges it with
// its sibling while both are free leaves, so an empty sheet is one node.
//
// The texture.  The sheet's texture data is created on the first
// rectangle; each rectangle is a texture object of its own on that data.
// The object's release gives the rectangle back through its allocation
// record.  A sheet destroyed before its rectangles clears their records'
// sheet pointers: their textures keep the data alive, and their release
// then frees only the record.
#include "engine/gr/grtexsheet.h"
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/list.h"
#include "base/rtl/mem.h"
#include "base/rtl/prop.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grtexint.h"
#include "engine/gr/img/imgblt.h"
#include "engine/gr/img/imgcalc.h"

struct GrTextureSheetAlloc {
    TLink<GrTextureSheetAlloc> link;
    CIGrRectangleSheet::Node* node;
    CIGrTextureSheet* sheet;        // null once the sheet is gone
};

class CIGrTextureSheet : public CRefObject {
public:
    CIGrTextureSheet(const Coord2u& dims, unsigned format, unsigned flags)
        : m_flags(flags), m_format(format), m_rects(dims.x, dims.y), m_spare(64), m_texture(nullptr) {}
    ~CIGrTextureSheet() override;

    CIGrTexture* EnsureTexture();
    CIGrTexture* Allocate(const Coord2u& dims, Rect2u* rect, const Coord2u* dataDims, void* const* bits,
                          unsigned format, const Coord2u* imageDims, unsigned levels);

    TList<GrTextureSheetAlloc> m_live{LINK_OFFSET(GrTextureSheetAlloc, link)};
    unsigned m_flags;
    unsigned m_format;
    CIGrRectangleSheet m_rects;
    TArray<GrTextureSheetAlloc*> m_spare;
    CIGrTexture* m_texture;
};

namespace {

const unsigned GRTS_KEY = HandleKey("grts");

CIGrTextureSheet* SheetFromHandle(HGrTextureSheet sheet) {
    CIGrTextureSheet* ptr = sheet ? static_cast<CIGrTextureSheet*>(HandleGetObject(sheet, GRTS_KEY)) : nullptr;
    if (!ptr)
        AssertFail("ptr", __FILE__, __LINE__);
    return ptr;
}

void ReleaseRectangle(CIGrTexture* texture, void* userData) {
    (void)texture;
    IGrTextureSheetFree(static_cast<GrTextureSheetAlloc*>(userData));
}

} // namespace

// ---------------------------------------------------------------------------
// The packing tree

CIGrRectangleSheet::CIGrRectangleSheet(unsigned width, unsigned height)
    : m_rootWidth(width), m_rootHeight(height), m_freeTexels(width * height), m_root(nullptr) {
    m_root = NewNode(nullptr, 0, 0, width, height);
}

CIGrRectangleSheet::~CIGrRectangleSheet() {
    if (m_root)
        FreeTree(m_root);
    m_root = nullptr;
    BlockPoolClear(&m_pool);
}

void CIGrRectangleSheet::FreeTree(Node* node) {
    if (!CheckGuard(node))
        return;
    if (node->child[0])
        FreeTree(node->child[0]);
    if (node->child[1])
        FreeTree(node->child[1]);
    DeleteNode(node);
}

CIGrRectangleSheet::Node* CIGrRectangleSheet::NewNode(Node* parent, unsigned x0, unsigned y0, unsigned x1,
                                                      unsigned y1) {
    Node* node = static_cast<Node*>(BlockPoolAlloc(&m_pool, sizeof(Node), "CIGrRectangleSheet::Node"));
    if (!node)
        return nullptr;
    node->guardValue = Node::GUARD_VALUE;
    node->parent = parent;
    node->child[0] = node->child[1] = nullptr;
    node->used = 0;
    node->x0 = x0;
    node->y0 = y0;
    node->x1 = x1;
    node->y1 = y1;
    return node;
}

void CIGrRectangleSheet::DeleteNode(Node* node) {
    node->guardValue = 0;
    BlockPoolFree(&m_pool, node);
}

bool CIGrRectangleSheet::CheckGuard(const Node* node) const {
    if (node && node->guardValue == Node::GUARD_VALUE)
        return true;
    AssertFail("node->guardValue == Node::GUARD_VALUE", __FILE__, __LINE__);
    return false;
}

CIGrRectangleSheet::Node* CIGrRectangleSheet::Insert(unsigned w, unsigned h, Node* node, bool test) {
    if (!CheckGuard(node))
        return nullptr;
    if (node->child[0] || node->child[1]) {
        if (!node->child[0] || !node->child[1]) {
            AssertFail("node->child[1]", __FILE__, __LINE__);
            return nullptr;
        }
        const Node* first = node->child[0];
        const unsigned order = h != first->y1 - first->y0 ? 1 : 0;
        if (Node* leaf = Insert(w, h, node->child[order], test))
            return leaf;
        return Insert(w, h, node->child[order ^ 1], test);
    }
    const unsigned width = node->x1 - node->x0;
    const unsigned height = node->y1 - node->y0;
    if (node->used || width < w || height < h)
        return nullptr;
    if (width == w && height == h) {
        if (!test)
            node->used = 1;
        return node;
    }
    const bool isFirstChild = node->parent && node->parent->child[0] == node;
    Node* a;
    Node* b;
    if (h == height || (isFirstChild && w != width)) {
        a = NewNode(node, node->x0, node->y0, node->x0 + w, node->y1);
        b = NewNode(node, node->x0 + w, node->y0, node->x1, node->y1);
    } else {
        a = NewNode(node, node->x0, node->y0, node->x1, node->y0 + h);
        b = NewNode(node, node->x0, node->y0 + h, node->x1, node->y1);
    }
    if (!a || !b) {
        if (a)
            DeleteNode(a);
        if (b)
            DeleteNode(b);
        return nullptr;
    }
    node->child[0] = a;
    node->child[1] = b;
    return Insert(w, h, a, test);
}

void CIGrRectangleSheet::Free(Node* leaf) {
    if (!CheckGuard(leaf))
        return;
    if (leaf->child[0] || leaf->child[1]) {
        AssertFail("!node->child[0] && !node->child[1]", __FILE__, __LINE__);
        return;
    }
    if (leaf->used) {
        const uint64_t total = (uint64_t)m_rootWidth * m_rootHeight;
        const uint64_t freed = (uint64_t)m_freeTexels + (uint64_t)(leaf->x1 - leaf->x0) * (leaf->y1 - leaf->y0);
        if (freed > total) {
            AssertFail("m_freeTexels <= rootWidth * rootHeight", __FILE__, __LINE__);
            m_freeTexels = (unsigned)total;
        } else {
            m_freeTexels = (unsigned)freed;
        }
        leaf->used = 0;
    }
    Node* node = leaf;
    while (Node* parent = node->parent) {
        Node* a = parent->child[0];
        Node* b = parent->child[1];
        if (!CheckGuard(a) || !CheckGuard(b))
            return;
        if (a->used || b->used || a->child[0] || a->child[1] || b->child[0] || b->child[1])
            break;
        DeleteNode(a);
        DeleteNode(b);
        parent->child[0] = parent->child[1] = nullptr;
        node = parent;
    }
}

CIGrRectangleSheet::Node* CIGrRectangleSheet::Alloc(unsigned w, unsigned h) {
    if (!w || !h || (uint64_t)w * h > m_freeTexels)
        return nullptr;
    Node* leaf = Insert(w, h, m_root, false);
    if (!leaf)
        return nullptr;
    m_freeTexels -= w * h;
    return leaf;
}

bool CIGrRectangleSheet::CanFit(unsigned w, unsigned h) {
    const uint64_t area = (uint64_t)w * h;
    if (!area || area > m_freeTexels)
        return false;
    // Large rectangles are answered from the free count alone.
    if (area >= (uint64_t)m_rootWidth * m_rootHeight / 4)
        return true;
    Node* trial = Insert(w, h, m_root, true);
    if (!trial)
        return false;
    Free(trial);
    return true;
}

// ---------------------------------------------------------------------------
// Sheets

CIGrTextureSheet::~CIGrTextureSheet() {
    if (m_texture)
        IGrTextureRelease(m_texture);
    m_texture = nullptr;
    for (GrTextureSheetAlloc* record : m_spare)
        delete record;
    m_spare.Clear();
    // Rectangles still in use outlive the sheet; their release frees only
    // their records.
    while (GrTextureSheetAlloc* record = m_live.Head()) {
        record->link.Unlink();
        record->sheet = nullptr;
        record->node = nullptr;
    }
}

CIGrTexture* CIGrTextureSheet::EnsureTexture() {
    if (m_texture)
        return m_texture;
    CIGrTexture2dData* data = new CIGrTexture2dData(m_flags | GR_TEXTURE_ENABLE_MODIFICATION);
    data->AddRef();
    const Coord2u dims = {m_rects.Width(), m_rects.Height()};
    const unsigned levels = (data->m_flags & GR_TEXTURE_NO_MIPMAPS) ? 1 : 0;
    bool rejected = false;
    data->SetBits(nullptr, m_format, dims, 0, levels, false, &rejected);
    m_texture = new CIGrTexture(data, false);
    m_texture->AddRef();
    data->Release();
    return m_texture;
}

CIGrTexture* CIGrTextureSheet::Allocate(const Coord2u& dims, Rect2u* rect, const Coord2u* dataDims,
                                        void* const* bits, unsigned format, const Coord2u* imageDims,
                                        unsigned levels) {
    CIGrRectangleSheet::Node* leaf = m_rects.Alloc(dims.x, dims.y);
    if (!leaf)
        return nullptr;
    if (rect)
        *rect = Rect2u{leaf->x0, leaf->y0, leaf->x1, leaf->y1};
    CIGrTexture* sheetTexture = EnsureTexture();
    CIGrTexture2dData* data = static_cast<CIGrTexture2dData*>(sheetTexture->m_data);

    if (bits && !data->IsRenderTarget()) {
        bool allocated = false;
        if (!data->m_bits) {
            // The whole sheet goes to the device at once, so the area no
            // rectangle covers yet must read as clear, not as the heap's
            // leftovers (drawn as light boxes until their glyphs arrive).
            data->m_bits = GrImageAlloc(data->m_format, data->m_dims, data->m_levels, nullptr);
            for (unsigned level = 0; data->m_bits && level < data->m_levels; ++level)
                MemSet(data->m_bits[level], 0, ImgCalcFormatLevelSize(data->m_format, data->m_dims, level));
            allocated = true;
        }
        if (data->m_bits) {
            const unsigned copy = levels < data->m_levels ? levels : data->m_levels;
            const Rect2u source = {0, 0, dataDims->x, dataDims->y};
            ImgBlt(data->m_bits, nullptr, data->m_format, Coord2u{leaf->x0, leaf->y0}, data->m_dims, nullptr, bits,
                   nullptr, format, source, *imageDims, nullptr, copy, 0, nullptr);
            if (allocated)
                data->MarkChanged();
            else
                data->AddDirtyRect(Rect2u{leaf->x0, leaf->y0, leaf->x0 + dataDims->x, leaf->y0 + dataDims->y});
        }
    }

    GrTextureSheetAlloc* record;
    if (m_spare.Count())
        record = m_spare.Pop();
    else
        record = new GrTextureSheetAlloc;
    record->node = leaf;
    record->sheet = this;
    m_live.LinkTail(record);

    CIGrTexture* texture = new CIGrTexture(data, false);
    texture->AddRef();
    IGrTextureSetReleaseCallback(texture, &ReleaseRectangle, record);
    return texture;
}

CIGrTextureSheet* IGrTextureSheetCreate(const Coord2u& dims, unsigned format, unsigned flags) {
    if (!(format < GR_FORMATS)) {
        AssertFail("format < GR_FORMATS", __FILE__, __LINE__);
        return nullptr;
    }
    if (CIGrTexture2dData::CheckDimsError(dims)) {
        AssertFail("!CIGrTexture2dData::CheckDimsError(dims)", __FILE__, __LINE__);
        return nullptr;
    }
    CIGrTextureSheet* sheet = new CIGrTextureSheet(dims, format, flags);
    sheet->AddRef();
    return sheet;
}

void IGrTextureSheetDestroy(CIGrTextureSheet* sheet) {
    if (sheet)
        sheet->Release();
}

CIGrTexture* IGrTextureSheetAllocBits(CIGrTextureSheet* sheet, const Coord2u& dataDims, void* const* bits,
                                      unsigned format, const Coord2u& dims, unsigned levels, Rect2u* rect) {
    if (!sheet || !bits) {
        AssertFail(sheet ? "bits" : "sheet", __FILE__, __LINE__);
        return nullptr;
    }
    if (!(dataDims.x <= dims.x && dataDims.y <= dims.y)) {
        AssertFail("dataDims.x <= dims.x && dataDims.y <= dims.y", __FILE__, __LINE__);
        return nullptr;
    }
    if ((sheet->m_flags & GR_TEXTURE_NO_MIPMAPS) && levels != 1) {
        AssertFail("!mipLevels || levels == 1", __FILE__, __LINE__);
        return nullptr;
    }
    if (!(format < GR_FORMATS)) {
        AssertFail("format < GR_FORMATS", __FILE__, __LINE__);
        return nullptr;
    }
    return sheet->Allocate(dataDims, rect, &dataDims, bits, format, &dims, levels ? levels : 1);
}

void IGrTextureSheetFree(GrTextureSheetAlloc* alloc) {
    if (!alloc)
        return;
    CIGrTextureSheet* sheet = alloc->sheet;
    alloc->link.Unlink();
    if (!sheet) {
        delete alloc;
        return;
    }
    sheet->m_rects.Free(alloc->node);
    alloc->node = nullptr;
    alloc->sheet = nullptr;
    sheet->m_spare.Add(alloc);
}

// ---------------------------------------------------------------------------
// Handle functions

HGrTextureSheet GrTextureSheetCreate(const Coord2u& dims) {
    if (!PropIsInteractive()) {
        AssertFail("PropIsInteractive()", __FILE__, __LINE__);
        return nullptr;
    }
    CIGrTextureSheet* sheet = IGrTextureSheetCreate(
        dims, GR_FORMAT_ARGB_8888, DDI_TEXTURE_RENDER_TARGET | GR_TEXTURE_FORCE_MIP_LEVELS | GR_TEXTURE_FULL_DETAIL);
    if (!sheet)
        return nullptr;
    HGrTextureSheet handle = static_cast<HGrTextureSheet>(HandleCreate(sheet, "HGrTextureSheet", GRTS_KEY));
    sheet->Release();
    return handle;
}

HGrTexture GrTextureSheetGetTexture(HGrTextureSheet sheet) {
    CIGrTextureSheet* ptr = SheetFromHandle(sheet);
    if (!ptr)
        return nullptr;
    return IGrTextureCreateHandle(ptr->EnsureTexture());
}

HGrTexture GrTextureSheetAllocTexture(HGrTextureSheet sheet, const Coord2u& dims, Rect2u* rect) {
    CIGrTextureSheet* ptr = SheetFromHandle(sheet);
    if (!ptr)
        return nullptr;
    CIGrTexture* texture = ptr->Allocate(dims, rect, nullptr, nullptr, GR_FORMATS, nullptr, 0);
    if (!texture)
        return nullptr;
    HGrTexture handle = IGrTextureCreateHandle(texture);
    texture->Release();
    return handle;
}

bool GrTextureSheetCanFit(HGrTextureSheet sheet, const Coord2u& dims) {
    CIGrTextureSheet* ptr = SheetFromHandle(sheet);
    return ptr && ptr->m_rects.CanFit(dims.x, dims.y);
}

bool GrTextureSheetIsFull(HGrTextureSheet sheet) {
    CIGrTextureSheet* ptr = SheetFromHandle(sheet);
    return !ptr || ptr->m_rects.IsFull();
}
