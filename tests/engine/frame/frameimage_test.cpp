// Image lists: where images lie on their pages, the texel-inset texture
// rectangles, index allocation from the free stack, lazily made page
// textures and the materials rebuilt after them, and the lists refused or
// asserted on.
#include <vector>

#include "base/rtl/handle.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemodel.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grid.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtexint.h"
#include "framegrtest.h"
#include "tests/support/testsupport.h"

namespace {

// Texture ids of a material, in layer order (invalid ids for missing ones).
std::vector<unsigned> MaterialTextures(HGrMaterial material) {
    unsigned shaderId = 0, textureSetId = 0, sortOrder = 0;
    uint32_t shaderFlags = 0, materialFlags = 0;
    // Five values come back from the material, but only the texture set id is used; the others are
    // there because the call fills them.
    IGrMaterialGetInfo(IGrMaterialResolve(material), &shaderId, &shaderFlags, &textureSetId, &materialFlags,
                       &sortOrder);
    unsigned count = 0;
    const unsigned* ids = nullptr;
    GrDdiMaterialGetTextures(textureSetId, &count, &ids);
    std::vector<unsigned> out;
    // Layers without a valid texture are dropped, so the size of the result counts textures, not
    // layers. A result index equals the layer number only when no earlier layer is missing.
    for (unsigned i = 0; i < count; ++i)
        if (DdiTextureIsValid(ids[i]))
            out.push_back(ids[i]);
    return out;
}

}  // namespace

// Lists handed to Keep stay open until TearDown, so a test may leave early through an ASSERT
// without closing them itself.
class FrameImageListTest : public FrameGrTest {
protected:
    // The lists are closed before the base class runs, because FrameGrTest::TearDown releases the
    // device and destroys the property context.
    void TearDown() override {
        for (HFrameImageList list : m_lists)
            HandleClose(list);
        m_lists.clear();
        FrameGrTest::TearDown();
    }
    // A null list fails the expectation here but is still returned, so the caller's own ASSERT can
    // end the test. It is not stored, which leaves only real handles for TearDown to close.
    HFrameImageList Keep(HFrameImageList list) {
        EXPECT_NE(nullptr, list);
        if (list)
            m_lists.push_back(list);
        return list;
    }
    // The image's texture position in texels of a page (inset removed).
    static void Where(HFrameImageList list, unsigned index, float pageW, float pageH, float* x, float* y,
                      std::vector<unsigned>* textures = nullptr) {
        // Positions come back as fractions of the page, half a texel inside the image. For image 5
        // of the art list, 56.5 / 256 times 256 less 0.5 gives 56.
        FramePointF dims = {0, 0}, pos = {0, 0};
        HGrMaterial material = FrameImageListGetImage(list, index, &dims, &pos);
        // A failed ASSERT leaves only this helper, not the test. Callers therefore preset x and y
        // to -1, a position none of them expects.
        ASSERT_NE(nullptr, material);
        *x = pos.x * pageW - 0.5f;
        *y = pos.y * pageH - 0.5f;
        if (textures)
            *textures = MaterialTextures(material);
        // The handle belongs to the caller of FrameImageListGetImage, so each lookup closes its
        // own. A later lookup then shows the material as it is at that time.
        HandleClose(material);
    }
    std::vector<HFrameImageList> m_lists;
};

TEST_F(FrameImageListTest, ArtImagesFillAPageLeftToRightThenDown) {
    // A 256 x 128 page holds four whole 56-texel columns and two rows, eight images in all; the
    // texels left over at the right and bottom stay unused.
    HFrameImageList list = Keep(FrameImageListCreate(GR_FORMAT_ARGB_8888, 7, 0, {56, 56}, {256, 128},
                                                     L"art\\skills.bmp", 8));
    ASSERT_NE(nullptr, list);
    FrameSizeF dims = FrameImageListGetImageDims(list);
    EXPECT_EQ(56.0f, dims.w);
    EXPECT_EQ(56.0f, dims.h);
    // Column is index % 4 and row is index / 4: index 7 gives column 3, row 1, so (168, 56).
    // Indices 3 and 4 lie on either side of the row change.
    struct {
        unsigned index;
        float x, y;
    } cases[] = {{0, 0, 0}, {3, 168, 0}, {4, 0, 56}, {5, 56, 56}, {7, 168, 56}};
    for (auto& k : cases) {
        float x = -1, y = -1;
        Where(list, k.index, 256, 128, &x, &y);
        EXPECT_NEAR(k.x, x, 1e-3f) << k.index;
        EXPECT_NEAR(k.y, y, 1e-3f) << k.index;
    }
    // The texture rectangle stays inside the image's own texels.
    FramePointF size = {0, 0}, pos = {0, 0};
    // Image 5 starts at (56, 56). Half a texel comes off each side, so the rectangle starts at
    // 56.5 and is 55 texels long, which keeps filtering from reaching the neighbouring images.
    HGrMaterial material = FrameImageListGetImage(list, 5, &size, &pos);
    ASSERT_NE(nullptr, material);
    EXPECT_FLOAT_EQ(56.5f / 256, pos.x);
    EXPECT_FLOAT_EQ(56.5f / 128, pos.y);
    EXPECT_FLOAT_EQ(55.0f / 256, size.x);
    EXPECT_FLOAT_EQ(55.0f / 128, size.y);
    // Page 0 is the art file's texture.
    EXPECT_EQ(1u, MaterialTextures(material).size());
    HandleClose(material);
    // The file's images are taken: the next index is the count.
    EXPECT_EQ(8u, FrameImageListAllocImage(list));
    // Image 8 starts page 1, which has no texture until a blit reaches it.
    float x = -1, y = -1;
    std::vector<unsigned> textures;
    // A page without a texture still yields a material, and its position is still valid; only the
    // texture list is empty.
    Where(list, 8, 256, 128, &x, &y, &textures);
    EXPECT_NEAR(0.0f, x, 1e-3f);
    EXPECT_NEAR(0.0f, y, 1e-3f);
    EXPECT_TRUE(textures.empty());
}

TEST_F(FrameImageListTest, ReleasedIndicesComeBackLastFirst) {
    HFrameImageList list = Keep(FrameImageListCreateFromTexture(GR_FORMAT_ARGB_8888, 7, 0, {32, 32}, 0));
    ASSERT_NE(nullptr, list);
    // With nothing released, indices are handed out in order from 0.
    for (unsigned i = 0; i < 10; ++i)
        EXPECT_EQ(i, FrameImageListAllocImage(list));
    FrameImageListRelease(list, 3);
    FrameImageListRelease(list, 7);
    // The free indices form a stack: 7 was released last and comes back first, then 3. Once the
    // stack is empty the running count goes on at 10.
    EXPECT_EQ(7u, FrameImageListAllocImage(list));
    EXPECT_EQ(3u, FrameImageListAllocImage(list));
    EXPECT_EQ(10u, FrameImageListAllocImage(list));

    // A released index or one never handed out is refused.
    FrameImageListRelease(list, 4);
    // Index 4 was handed out but now lies on the free stack. Index 11 equals the running count,
    // since 0 to 10 have been handed out, so it is the lowest index that fails the range check.
    struct {
        unsigned index;
        const char* expression;
    } cases[] = {{4, "index != *ptr"}, {11, "index < m_nextIndex"}};
    for (auto& k : cases) {
        // A new capture for each case makes the count exact: one assertion from
        // FrameImageListGetImage and one from FrameImageListRelease.
        AssertCapture capture;
        FramePointF size = {0, 0}, pos = {0, 0};
        EXPECT_EQ(nullptr, FrameImageListGetImage(list, k.index, &size, &pos)) << k.index;
        FrameImageListRelease(list, k.index);
        EXPECT_TRUE(capture.saw(k.expression)) << k.index;
        EXPECT_EQ(2u, capture.count()) << k.index;
    }
    // The refused releases must leave the free stack alone. Had 4 been pushed twice, the second
    // allocation would give 4 again instead of 11.
    EXPECT_EQ(4u, FrameImageListAllocImage(list));
    EXPECT_EQ(11u, FrameImageListAllocImage(list));
}

TEST_F(FrameImageListTest, EmptyListPagesAreMadeOnFirstBlitAndMaterialsRebuilt) {
    HFrameImageList list = Keep(FrameImageListCreateFromTexture(GR_FORMAT_ARGB_8888, 7, 0, {40, 40}, 0));
    ASSERT_NE(nullptr, list);
    // Indices have to be handed out before they can be looked up or drawn to; this makes 0 to 3
    // valid.
    for (unsigned i = 0; i < 4; ++i)
        FrameImageListAllocImage(list);
    // 40 x 40 images on 64 x 64 pages, one per page: image 3 at (0, 0).
    float x = -1, y = -1;
    std::vector<unsigned> before;
    Where(list, 3, 64, 64, &x, &y, &before);
    EXPECT_NEAR(0.0f, x, 1e-3f);
    EXPECT_NEAR(0.0f, y, 1e-3f);
    EXPECT_TRUE(before.empty());
    FramePointF size = {0, 0}, pos = {0, 0};
    HGrMaterial material = FrameImageListGetImage(list, 3, &size, &pos);
    EXPECT_FLOAT_EQ(39.0f / 64, size.x);
    HandleClose(material);

    std::vector<uint32_t> pixels(64 * 64, 0xFF336699u);
    void* levels[1] = {pixels.data()};
    HGrTexture source = GrTextureCreate(levels, GR_FORMAT_ARGB_8888, {64, 64}, 1, GR_TEXTURE_ENABLE_MODIFICATION);
    ASSERT_NE(nullptr, source);
    // This is the first draw to reach image 3's page, and it makes the page's texture. The
    // material has to be fetched again to see it, hence the second Where.
    FrameImageListDraw(list, 3, source, {8, 8}, 0, 0);
    std::vector<unsigned> after;
    Where(list, 3, 64, 64, &x, &y, &after);
    ASSERT_EQ(1u, after.size());
    Coord2u dims = {0, 0};
    unsigned levelCount = 0, flags = 0;
    // The texture has the size of the page, 64 x 64, not that of the 40 x 40 image.
    DdiTextureGetDesc(after[0], &dims, &levelCount, &flags);
    EXPECT_EQ(64u, dims.x);
    EXPECT_EQ(64u, dims.y);
    // Other pages are still without textures; the second layer joins the
    // page's material once a blit reaches its page.
    std::vector<unsigned> other;
    // Image 2 has a page to itself, so drawing image 3 must not have given it a texture.
    Where(list, 2, 64, 64, &x, &y, &other);
    EXPECT_TRUE(other.empty());
    // The call takes no image index: it adds a second layer to the whole list. Its texture appears
    // on a page only after a blit with FRAME_IMAGE_BLIT_LAYER1.
    FrameImageListSetImage(list, GR_FORMAT_ARGB_8888, 7, 0);
    FrameImageListBlit(list, 3, {4, 4}, source, {0, 0, 8, 8}, 0, FRAME_IMAGE_BLIT_LAYER1);
    std::vector<unsigned> both;
    Where(list, 3, 64, 64, &x, &y, &both);
    ASSERT_EQ(2u, both.size());
    // The first layer keeps its texture when the material is rebuilt with two, so what was drawn
    // earlier is not lost.
    EXPECT_EQ(after[0], both[0]);

    // A copy of the image in a texture of its own: 64 x 64, texel-inset.
    HGrTexture copy = FrameImageListGetDims(list, 3, &size, &pos);
    ASSERT_NE(nullptr, copy);
    // The image starts at the copy's corner, so half a texel in is 0.5 / 64, and 40 texels less
    // half a texel at either end leave 39.
    EXPECT_FLOAT_EQ(0.5f / 64, pos.x);
    EXPECT_FLOAT_EQ(39.0f / 64, size.y);
    HandleClose(copy);
    HandleClose(source);
}

TEST_F(FrameImageListTest, ListsThatCannotHoldTheirImagesAreRefused) {
    // No image of more than 512 texels fits an empty list's page.
    EXPECT_EQ(nullptr, FrameImageListCreateFromTexture(GR_FORMAT_ARGB_8888, 7, 0, {600, 40}, 0));
    EXPECT_EQ(nullptr, FrameImageListCreateFromTexture(GR_FORMAT_ARGB_8888, 7, 0, {40, 513}, 0));
    // A side of exactly 512 is still accepted, while 513 above is refused.
    HFrameImageList largest = Keep(FrameImageListCreateFromTexture(GR_FORMAT_ARGB_8888, 7, 0, {512, 300}, 0));
    ASSERT_NE(nullptr, largest);
    FrameImageListAllocImage(largest);
    FramePointF size = {0, 0}, pos = {0, 0};
    HGrMaterial material = FrameImageListGetImage(largest, 0, &size, &pos);
    // The page is 512 texels both ways although the image is only 300 high, so the height is 299 /
    // 512.
    EXPECT_FLOAT_EQ(511.0f / 512, size.x);
    EXPECT_FLOAT_EQ(299.0f / 512, size.y);
    HandleClose(material);

    // Each row breaks one condition and keeps the others valid, so the expected check is the one
    // that fires. The strings are matched against the assertion's own text, so renaming a
    // parameter there means changing them here.
    struct {
        Coord2u img, art;
        const wchar_t* file;
        const char* expression;
    } cases[] = {
        {{16, 16}, {64, 64}, nullptr, "artFilename"},
        {{0, 16}, {64, 64}, L"a.bmp", "imgDims.x"},
        {{16, 0}, {64, 64}, L"a.bmp", "imgDims.y"},
        {{128, 16}, {64, 64}, L"a.bmp", "artDims.x >= imgDims.x"},
        {{16, 128}, {64, 64}, L"a.bmp", "artDims.y >= imgDims.y"},
    };
    for (auto& k : cases) {
        // With a capture for each row, an assertion caught for an earlier row can't satisfy a
        // later one.
        AssertCapture capture;
        EXPECT_EQ(nullptr, FrameImageListCreate(GR_FORMAT_ARGB_8888, 7, 0, k.img, k.art, k.file, 4)) << k.expression;
        EXPECT_TRUE(capture.saw(k.expression)) << k.expression;
    }
}

TEST_F(FrameImageListTest, ContentModelOfAnImage) {
    HFrameImageList list = Keep(FrameImageListCreate(GR_FORMAT_ARGB_8888, 7, 0, {56, 56}, {256, 128},
                                                     L"art\\skills.bmp", 8));
    ASSERT_NE(nullptr, list);
    unsigned a = Make("A");
    SetRect(a, {0, 0, 200, 200});
    HGrModel model = nullptr;
    // The handler captures locals of this test by reference. It uses them only for a content
    // message, which FrameContentUpdate provokes while they still exist; any other message returns
    // first.
    Script("A")->handler = [&](const FrameMsgHdr* hdr, uintptr_t, uintptr_t, int*) {
        if (hdr->msgId != FRAME_MSG_CONTENT)
            return false;
        // The rectangle is 56 units a side, the same as the image, and lies inside frame A's 200 x
        // 200.
        FrameRectF r = {10, 10, 66, 66};
        FrameAddContentModel(hdr->frameId, &r, list, 5, 2, &model);
        return true;
    };
    // The update sends the content message before it returns, so the model is set by the next
    // line.
    FrameContentUpdate(0.0f);
    ASSERT_NE(nullptr, model);
    GrModel* object = IGrModelResolve(model);
    unsigned count = 0, fvf = 0;
    const void* data = nullptr;
    IGrGeosetGetVertexData(object->m_submodel[0].geosetId, &count, &data, &fvf);
    ASSERT_EQ(4u, count);
    // Each vertex is read as five floats, with the texture coordinates at offsets 3 and 4. A
    // change of vertex format would move them.
    const float* v = static_cast<const float*>(data);
    // Top-left corner (vertex 2) at the image's first texel centre, the
    // bottom-right (vertex 1) at its last.
    EXPECT_FLOAT_EQ(56.5f / 256, v[2 * 5 + 3]);
    EXPECT_FLOAT_EQ(56.5f / 128, v[2 * 5 + 4]);
    // The far edge is the start plus the inset length: 56.5 + 55 = 111.5.
    EXPECT_FLOAT_EQ(111.5f / 256, v[1 * 5 + 3]);
    EXPECT_FLOAT_EQ(111.5f / 128, v[1 * 5 + 4]);
    HandleClose(model);
}

TEST_F(FrameImageListTest, CopyBetweenListsOfOneImageSize) {
    HFrameImageList src = Keep(FrameImageListCreate(GR_FORMAT_ARGB_8888, 7, 0, {32, 32}, {128, 64},
                                                    L"art\\items.bmp", 8));
    HFrameImageList dst = Keep(FrameImageListCreateFromTexture(GR_FORMAT_ARGB_8888, 7, 0, {32, 32}, 0));
    HFrameImageList other = Keep(FrameImageListCreateFromTexture(GR_FORMAT_ARGB_8888, 7, 0, {16, 32}, 0));
    ASSERT_TRUE(src && dst && other);
    // Copies go only to indices already handed out: dst gets 0 and 1, other gets 0. That makes
    // index 5 of dst invalid further down.
    FrameImageListAllocImage(dst);
    FrameImageListAllocImage(dst);
    FrameImageListAllocImage(other);
    float x = -1, y = -1;
    std::vector<unsigned> before, after, second;
    // Only the textures matter in this test. The page size passed here affects x and y alone, and
    // those are not checked.
    Where(dst, 1, 32, 32, &x, &y, &before);
    EXPECT_TRUE(before.empty());
    // The copy makes the destination's page and its material takes it; the
    // second layer takes a copy once the list has one.
    FrameImageListCopy(dst, 1, src, 6, 0);
    Where(dst, 1, 32, 32, &x, &y, &after);
    EXPECT_EQ(1u, after.size());
    FrameImageListSetImage(dst, GR_FORMAT_ARGB_8888, 7, 0);
    FrameImageListCopy(dst, 1, src, 6, FRAME_IMAGE_BLIT_LAYER1);
    Where(dst, 1, 32, 32, &x, &y, &second);
    EXPECT_EQ(2u, second.size());

    // One capture serves three refused copies, because each is recognised by a different
    // expression.
    AssertCapture capture;
    FrameImageListCopy(other, 0, src, 6, 0);
    EXPECT_TRUE(capture.saw("m_imgDims == srcList.m_imgDims"));
    FrameImageListCopy(dst, 0, nullptr, 0, 0);
    EXPECT_TRUE(capture.saw("srcList"));
    FrameImageListCopy(dst, 5, src, 6, 0);
    EXPECT_TRUE(capture.saw("index < m_nextIndex"));
    // The refused copy must fail before it makes a page for the destination, so its material still
    // has no texture.
    std::vector<unsigned> untouched;
    Where(other, 0, 16, 32, &x, &y, &untouched);
    EXPECT_TRUE(untouched.empty());
}
