// Texture sheets: the packing tree's placement and cut rules, merging of
// freed leaves, the can-fit answer and its trial, the sheet's texture that
// receives placed images, and rectangles that outlive their sheet.
#include "engine/gr/grtexsheet.h"

#include <string.h>

#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/gr/grimage.h"
#include "support/testsupport.h"
#include "tests/engine/gr/grtextest.h"

namespace {

class GrTextureSheet : public GrTextureTest {};

// The tree as text: a leaf is its rectangle (with '*' when used), a split
// node its two children in brackets.
std::string Dump(const CIGrRectangleSheet::Node* node) {
    if (!node->child[0]) {
        return std::to_string(node->x0) + "," + std::to_string(node->y0) + "," + std::to_string(node->x1) + "," +
               std::to_string(node->y1) + (node->used ? "*" : "");
    }
    return "[" + Dump(node->child[0]) + " " + Dump(node->child[1]) + "]";
}

bool SameRect(const CIGrRectangleSheet::Node* n, unsigned x0, unsigned y0, unsigned x1, unsigned y1) {
    return n && n->x0 == x0 && n->y0 == y0 && n->x1 == x1 && n->y1 == y1;
}

} // namespace

TEST_F(GrTextureSheet, PlacementFollowsTheCutRulesAndFreedLeavesMergeBack) {
    CIGrRectangleSheet sheet(256, 256);
    // A full-height strip cuts vertically; a lower rectangle then goes to
    // the second child first, cut across, then along its row.
    CIGrRectangleSheet::Node* strip = sheet.Alloc(64, 256);
    CIGrRectangleSheet::Node* square = sheet.Alloc(64, 64);
    EXPECT_TRUE(SameRect(strip, 0, 0, 64, 256));
    EXPECT_TRUE(SameRect(square, 64, 0, 128, 64));
    EXPECT_EQ(sheet.FreeTexels(), 65536u - 64 * 256 - 64 * 64);
    // Another 64 x 64 fills the same row.
    CIGrRectangleSheet::Node* second = sheet.Alloc(64, 64);
    EXPECT_TRUE(SameRect(second, 128, 0, 192, 64));

    // Freeing in any order merges the tree back to its root alone.
    sheet.Free(square);
    sheet.Free(strip);
    EXPECT_NE(sheet.Root()->child[0], nullptr);
    sheet.Free(second);
    EXPECT_EQ(Dump(sheet.Root()), "0,0,256,256");
    EXPECT_EQ(sheet.FreeTexels(), 65536u);

    // The whole sheet is one rectangle; then it is full.
    CIGrRectangleSheet::Node* all = sheet.Alloc(256, 256);
    EXPECT_TRUE(SameRect(all, 0, 0, 256, 256));
    EXPECT_TRUE(sheet.IsFull());
    EXPECT_EQ(sheet.Alloc(4, 4), nullptr);
    sheet.Free(all);
    EXPECT_EQ(Dump(sheet.Root()), "0,0,256,256");

    // Rows: a lower rectangle at the root cuts across first; equal heights
    // share the row, other heights go below it.
    const struct {
        unsigned w, h, x0, y0, x1, y1;
    } rows[] = {
        {100, 32, 0, 0, 100, 32}, {100, 32, 100, 0, 200, 32}, {30, 16, 0, 32, 30, 48}, {30, 16, 30, 32, 60, 48},
        {56, 32, 200, 0, 256, 32}, {10, 300, 0, 0, 0, 0},
    };
    for (const auto& r : rows) {
        CIGrRectangleSheet::Node* n = sheet.Alloc(r.w, r.h);
        if (!r.x1)
            EXPECT_EQ(n, nullptr);
        else
            EXPECT_TRUE(SameRect(n, r.x0, r.y0, r.x1, r.y1)) << r.w << "x" << r.h << " -> " << Dump(sheet.Root());
    }
}

TEST_F(GrTextureSheet, CanFitTakesLargeRectanglesOnTheFreeCountAndTrialsLeaveTheTreeAsItWas) {
    CIGrRectangleSheet sheet(256, 256);
    EXPECT_TRUE(sheet.CanFit(16, 16));
    EXPECT_EQ(Dump(sheet.Root()), "0,0,256,256");

    // 200 x 200 leaves 25536 texels in two strips no 128 x 128 fits in.
    ASSERT_TRUE(SameRect(sheet.Alloc(200, 200), 0, 0, 200, 200));
    const std::string before = Dump(sheet.Root());
    EXPECT_TRUE(sheet.CanFit(128, 128));            // a quarter of the sheet: no trial
    EXPECT_EQ(sheet.Alloc(128, 128), nullptr);
    EXPECT_FALSE(sheet.CanFit(64, 64));             // tried, and it does not fit
    EXPECT_TRUE(sheet.CanFit(50, 50));              // tried in a strip, and merged back
    EXPECT_EQ(Dump(sheet.Root()), before);
    EXPECT_FALSE(sheet.CanFit(256, 256));           // more than is free
    EXPECT_FALSE(sheet.CanFit(0, 8));
}

TEST_F(GrTextureSheet, PlacedImagesLandInTheSheetTextureAndRectanglesReturnOnRelease) {
    CIGrTextureSheet* sheet = IGrTextureSheetCreate(Coord2u{64, 64}, GR_FORMAT_ARGB_8888, GR_TEXTURE_NO_MIPMAPS);
    ASSERT_NE(sheet, nullptr);
    // A 16 x 8 image of which the top-left 12 x 4 is placed.
    std::vector<uint32_t> image(16 * 8);
    for (unsigned i = 0; i < image.size(); ++i)
        image[i] = 0xFF000000u | i;
    void* bits[1] = {image.data()};
    Rect2u first{}, second{};
    CIGrTexture* a = IGrTextureSheetAllocBits(sheet, Coord2u{12, 4}, bits, GR_FORMAT_ARGB_8888, Coord2u{16, 8}, 1, &first);
    CIGrTexture* b = IGrTextureSheetAllocBits(sheet, Coord2u{12, 4}, bits, GR_FORMAT_ARGB_8888, Coord2u{16, 8}, 1, &second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(first.x0, 0u);
    EXPECT_EQ(first.x1, 12u);
    EXPECT_EQ(first.y1, 4u);
    EXPECT_EQ(second.x0, 12u);
    EXPECT_EQ(second.y0, 0u);

    // Both rectangles share the sheet's one texture data and its id.
    CIGrTexture2dData* data = static_cast<CIGrTexture2dData*>(a->m_data);
    EXPECT_EQ(a->m_data, b->m_data);
    EXPECT_EQ(data->m_levels, 1u);
    EXPECT_TRUE(data->IsReady());
    const uint32_t* texels = static_cast<const uint32_t*>(data->m_bits[0]);
    for (unsigned y = 0; y < 4; ++y)
        for (unsigned x = 0; x < 12; ++x) {
            ASSERT_EQ(texels[y * 64 + x], image[y * 16 + x]) << x << "," << y;
            ASSERT_EQ(texels[y * 64 + 12 + x], image[y * 16 + x]) << x << "," << y;
        }
    // The first placement allocated the bits (a whole change); the second
    // one is a dirty rectangle, swallowed by the pending whole change.
    EXPECT_EQ(data->m_changed, 1u);

    // Releasing a rectangle gives its area back; the same place is reused.
    IGrTextureRelease(a);
    Rect2u again{};
    CIGrTexture* c = IGrTextureSheetAllocBits(sheet, Coord2u{12, 4}, bits, GR_FORMAT_ARGB_8888, Coord2u{16, 8}, 1, &again);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(again.x0, 0u);
    EXPECT_EQ(again.y0, 0u);

    // The sheet goes first: the rectangles keep the texture data, and
    // releasing them afterwards frees only their records.
    data->AddRef();
    IGrTextureSheetDestroy(sheet);
    EXPECT_EQ(static_cast<const uint32_t*>(data->m_bits[0])[0], image[0]);
    IGrTextureRelease(b);
    IGrTextureRelease(c);
    EXPECT_EQ(data->m_refCount, 1);
    data->Release();
    IGrTextureSheetDestroy(nullptr);
}

// The whole sheet goes to the device with its first rectangle: what no
// rectangle covers reads as clear, not as whatever the heap held (a block
// of the same size, filled and freed just before, is what the heap hands
// out next).
TEST_F(GrTextureSheet, TheSheetOutsideItsRectanglesIsClear) {
    void** stale = GrImageAlloc(GR_FORMAT_ARGB_8888, Coord2u{64, 64}, 1, nullptr);
    ASSERT_NE(stale, nullptr);
    memset(stale[0], 0xFF, 64 * 64 * 4);
    GrImageFree(stale);
    CIGrTextureSheet* sheet = IGrTextureSheetCreate(Coord2u{64, 64}, GR_FORMAT_ARGB_8888, GR_TEXTURE_NO_MIPMAPS);
    ASSERT_NE(sheet, nullptr);
    std::vector<uint32_t> image(8 * 8, 0xFFFFFFFFu);
    void* bits[1] = {image.data()};
    Rect2u r{};
    CIGrTexture* a = IGrTextureSheetAllocBits(sheet, Coord2u{8, 8}, bits, GR_FORMAT_ARGB_8888, Coord2u{8, 8}, 1, &r);
    ASSERT_NE(a, nullptr);
    const uint32_t* texels = static_cast<const uint32_t*>(static_cast<CIGrTexture2dData*>(a->m_data)->m_bits[0]);
    unsigned lit = 0;
    for (unsigned y = 0; y < 64; ++y)
        for (unsigned x = 0; x < 64; ++x) {
            const bool inside = x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
            if (inside)
                ASSERT_EQ(texels[y * 64 + x], 0xFFFFFFFFu) << x << "," << y;
            else
                lit += texels[y * 64 + x] != 0;
        }
    EXPECT_EQ(lit, 0u) << "texels outside the rectangle";
    IGrTextureRelease(a);
    IGrTextureSheetDestroy(sheet);
}

TEST_F(GrTextureSheet, LaterPlacementsSendDirtyRectangles) {
    CIGrTextureSheet* sheet = IGrTextureSheetCreate(Coord2u{32, 32}, GR_FORMAT_ARGB_8888, GR_TEXTURE_NO_MIPMAPS);
    std::vector<uint32_t> image(8 * 8, 0xFF00FF00);
    void* bits[1] = {image.data()};
    CIGrTexture* a = IGrTextureSheetAllocBits(sheet, Coord2u{8, 8}, bits, GR_FORMAT_ARGB_8888, Coord2u{8, 8}, 1, nullptr);
    ASSERT_NE(a, nullptr);
    CIGrTexture2dData* data = static_cast<CIGrTexture2dData*>(a->m_data);
    Coord2u dims{};
    unsigned levels = 0, flags = 0;
    data->GetDesc(&dims, &levels, &flags);          // the back end took the whole texture
    EXPECT_EQ(flags & GR_TEXTURE_ENABLE_MODIFICATION, GR_TEXTURE_ENABLE_MODIFICATION);
    Rect2u r{};
    CIGrTexture* b = IGrTextureSheetAllocBits(sheet, Coord2u{4, 8}, bits, GR_FORMAT_ARGB_8888, Coord2u{8, 8}, 1, &r);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(data->m_changed, 0u);
    EXPECT_EQ(data->m_dirty[0], r.x0);
    EXPECT_EQ(data->m_dirty[1], r.y0);
    EXPECT_EQ(data->m_dirty[2], r.x0 + 4);
    EXPECT_EQ(data->m_dirty[3], r.y0 + 8);
    IGrTextureFlushUpdates();
    IGrTextureRelease(a);
    IGrTextureRelease(b);
    IGrTextureSheetDestroy(sheet);
}

TEST_F(GrTextureSheet, HandleSheetsAreRenderTargetsAndClosingARectangleFreesIt) {
    HGrTextureSheet sheet = GrTextureSheetCreate(Coord2u{128, 128});
    ASSERT_NE(sheet, nullptr);
    Rect2u rect{};
    HGrTexture whole = GrTextureSheetAllocTexture(sheet, Coord2u{128, 128}, &rect);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(rect.x1, 128u);
    EXPECT_TRUE(GrTextureSheetIsFull(sheet));
    EXPECT_FALSE(GrTextureSheetCanFit(sheet, Coord2u{4, 4}));
    EXPECT_EQ(GrTextureSheetAllocTexture(sheet, Coord2u{4, 4}, &rect), nullptr);

    HGrTexture texture = GrTextureSheetGetTexture(sheet);
    CIGrTexture2dData* data = GrTestData(texture);
    EXPECT_EQ(GrTestData(whole), data);
    EXPECT_EQ(data->GetFlags(), 0x10172u);          // render target, modifiable, one level
    EXPECT_EQ(data->m_format, (unsigned)GR_FORMAT_ARGB_8888);
    EXPECT_EQ(data->m_levels, 1u);
    EXPECT_EQ(data->m_bits, nullptr);

    HandleClose(whole);
    EXPECT_FALSE(GrTextureSheetIsFull(sheet));
    EXPECT_TRUE(GrTextureSheetCanFit(sheet, Coord2u{128, 128}));
    HandleClose(sheet);
    HandleClose(texture);
}
