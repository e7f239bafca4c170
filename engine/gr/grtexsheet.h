// Texture sheets.
//
// A texture sheet is one power-of-two texture whose area is handed out in
// rectangles.  Each rectangle reaches its user as a texture object of its
// own that shares the sheet's texture data and gives the rectangle back to
// the sheet when it is released.  Fonts keep their glyph pages on
// 256 x 256 ARGB 4444 sheets; render-target sheets (GrTextureSheetCreate)
// take images rendered into their rectangles.
//
// The rectangles are packed by a binary tree of free and used areas
// (CIGrRectangleSheet) whose freed neighbours merge back into their parent.
#pragma once
#include <stdint.h>
#include "base/rtl/blockpool.h"
#include "engine/gr/grtex.h"

struct HGrTextureSheet__;
typedef HGrTextureSheet__* HGrTextureSheet;

// ---------------------------------------------------------------------------
// Public functions (handles of type "HGrTextureSheet", key 'grts')

// A render-target sheet: ARGB 8888, flags DDI_TEXTURE_RENDER_TARGET |
// GR_TEXTURE_FORCE_MIP_LEVELS | GR_TEXTURE_FULL_DETAIL.
HGrTextureSheet GrTextureSheetCreate(const Coord2u& dims);
// A new handle on the sheet's texture (created on first need).
HGrTexture GrTextureSheetGetTexture(HGrTextureSheet sheet);
// A texture for a new rectangle of dims, with the rectangle in rect
// ({x0, y0, x1, y1}, exclusive ends); null when it does not fit.
HGrTexture GrTextureSheetAllocTexture(HGrTextureSheet sheet, const Coord2u& dims, Rect2u* rect);
// Whether a rectangle of dims would be accepted now.
bool GrTextureSheetCanFit(HGrTextureSheet sheet, const Coord2u& dims);
// Whether no texel is free.
bool GrTextureSheetIsFull(HGrTextureSheet sheet);

// ---------------------------------------------------------------------------
// Renderer internals

// The packing tree of a sheet.
class CIGrRectangleSheet {
public:
    struct Node {
        enum : uint32_t { GUARD_VALUE = 0x52454354u };
        uint32_t guardValue;
        Node* parent;
        Node* child[2];
        uint32_t used;
        uint32_t x0, y0, x1, y1;
    };

    CIGrRectangleSheet(unsigned width, unsigned height);
    ~CIGrRectangleSheet();
    CIGrRectangleSheet(const CIGrRectangleSheet&) = delete;
    CIGrRectangleSheet& operator=(const CIGrRectangleSheet&) = delete;

    // A used leaf of w x h, or null when none fits.
    Node* Alloc(unsigned w, unsigned h);
    // Gives a leaf back; free neighbours merge upward.
    void Free(Node* leaf);
    bool CanFit(unsigned w, unsigned h);
    bool IsFull() const { return m_freeTexels == 0; }
    unsigned FreeTexels() const { return m_freeTexels; }
    const Node* Root() const { return m_root; }
    unsigned Width() const { return m_rootWidth; }
    unsigned Height() const { return m_rootHeight; }

private:
    Node* NewNode(Node* parent, unsigned x0, unsigned y0, unsigned x1, unsigned y1);
    void DeleteNode(Node* node);
    bool CheckGuard(const Node* node) const;
    Node* Insert(unsigned w, unsigned h, Node* node, bool test);
    void FreeTree(Node* node);

    unsigned m_rootWidth;
    unsigned m_rootHeight;
    unsigned m_freeTexels;
    Node* m_root;
    CBlockPool m_pool;
};

class CIGrTextureSheet;
struct GrTextureSheetAlloc;

// A new sheet owned by the caller (fonts use flags GR_TEXTURE_NO_MIPMAPS).
CIGrTextureSheet* IGrTextureSheetCreate(const Coord2u& dims, unsigned format, unsigned flags);
// Destroys a sheet at once; null is accepted.  Rectangles still in use keep
// their texture data; releasing them later frees only their records.
void IGrTextureSheetDestroy(CIGrTextureSheet* sheet);
// Places the dataDims part (from the top left) of an image of dims and
// levels in format on a new rectangle of dataDims; returns the rectangle's
// texture object with one reference, or null when it does not fit.
CIGrTexture* IGrTextureSheetAllocBits(CIGrTextureSheet* sheet, const Coord2u& dataDims, void* const* bits,
                                      unsigned format, const Coord2u& dims, unsigned levels, Rect2u* rect);
// Gives an allocation record's rectangle back (what the rectangle's texture
// object does when it is released).
void IGrTextureSheetFree(GrTextureSheetAlloc* alloc);
