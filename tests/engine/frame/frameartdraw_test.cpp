// Frame drawing calls on a real device: a frame whose content layers hold a
// nine-slice panel and an art quad cut from art files the test writes, an
// icon blitted into an empty image list and a dashed outline, drawn by the
// render cache at one frame unit per pixel and read back.  The textured
// models are compared with the software reference rasterising the same
// geometry and sampling the art as the device samples it; the outline,
// drawn as lines, is checked dash by dash along its edges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/frame/framedevtest.h"

TEST_F(FrameDrawDevice, ArtNineSliceImageListIconAndOutline) {
    std::wstring panel = Art(L"panel.bmp", 64, 64);
    std::wstring icons = Art(L"icons.bmp", 128, 64);

    // An empty list of 32 x 32 icons; icon 0 is blitted from a texture of
    // the test, which makes the list's first page.
    HFrameImageList list = Keep(FrameImageListCreateFromTexture(GR_FORMAT_ARGB_8888, 7, 0x12, {32, 32}, 0));
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(0u, FrameImageListAllocImage(list));
    std::vector<uint32_t> source = ArtTexels(64, 64);
    void* bits[1] = {source.data()};
    HGrTexture sourceTexture = Keep(GrTextureCreate(bits, GR_FORMAT_ARGB_8888, {64, 64}, 1,
                                                    GR_TEXTURE_ENABLE_MODIFICATION));
    FrameImageListDraw(list, 0, sourceTexture, {16, 8}, 0, 0);
    // The blit into the new page runs with the next device frame.
    GrDeviceEndFrame(m_device);

    m_scripts.emplace_back(new FrameScript);
    FrameScript* script = m_scripts.back().get();
    script->name = "W";
    script->logBroadcasts = false;
    HGrModel models[3] = {};
    script->handler = [&](const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t, int*) {
        if (hdr->msgId != FRAME_MSG_CONTENT)
            return false;
        const FrameContentRecord* rec = reinterpret_cast<const FrameContentRecord*>(param1);
        if (rec->layerMask & 1u << 1) {
            FrameRectF body = {40, 300, 340, 700};
            FrameSetContentArtRect(hdr->frameId, &body, {16, 12, 20, 24}, panel.c_str(), {64, 64}, 7, 0, 1,
                                   &models[0]);
            // Twice the size of its 16 x 16 source, so that filtering
            // between the texels shows.
            FrameRectF quad = {400, 500, 432, 532};
            FrameSetContentArt(hdr->frameId, &quad, icons.c_str(), {128, 64}, {32, 16}, {16, 16}, 7, 0, 1,
                               &models[1]);
        }
        if (rec->layerMask & 1u << 2) {
            FrameRectF icon = {400, 400, 432, 432};
            FrameAddContentModel(hdr->frameId, &icon, list, 0, 2, &models[2]);
        }
        if (rec->layerMask & 1u << 3) {
            FrameRectF box = {600, 100, 728, 164};
            FrameOutlineRecord outline = {hdr->frameId, &box, 0xFFFFFF00u, 0xF0F0F0F0u, 3, nullptr};
            FrameAddContentModelEx(&outline);
        }
        return true;
    };
    unsigned w = FrameCreate(0, 0, 0, TestProc, script, nullptr);
    ASSERT_NE(0u, w);
    Place(w, {0, 0, (float)WIDTH, (float)HEIGHT});

    std::vector<uint32_t> pixels = Render();
    for (HGrModel model : models)
        ASSERT_NE(nullptr, model);
    EXPECT_EQ(2u, FrameArtCacheCount());

    RefTexture panelRef, iconsRef, pageRef;
    panelRef.width = panelRef.height = 64;
    panelRef.texels = ArtTexels(64, 64);
    iconsRef.width = 128;
    iconsRef.height = 64;
    iconsRef.texels = ArtTexels(128, 64);
    pageRef.width = pageRef.height = 32;
    for (unsigned y = 0; y < 32; ++y)
        for (unsigned x = 0; x < 32; ++x)
            pageRef.texels.push_back(source[(8 + y) * 64 + 16 + x]);
    for (RefTexture* t : {&panelRef, &iconsRef, &pageRef})
        t->clampU = t->clampV = true;
    RefTarget reference(WIDTH, HEIGHT, CLEAR);
    AddReference(&reference, models[0], &panelRef);
    AddReference(&reference, models[1], &iconsRef);
    AddReference(&reference, models[2], &pageRef);
    for (HGrModel model : models)
        HandleClose(model);

    // The outline is no triangle of the reference: take its pixels out of
    // the comparison and check them apart.
    std::vector<uint32_t> compared = pixels;
    for (unsigned y = 600; y <= 670; ++y)
        for (unsigned x = 598; x <= 730; ++x)
            compared[y * WIDTH + x] = reference.pixels[y * WIDTH + x];
    RefComparison c = RefCompare(reference, compared.data());
    EXPECT_TRUE(c.Passed()) << c.Describe();
    EXPECT_GT(c.referenceCovered, 100000u);

    EXPECT_EQ(0u, DashErrors(pixels, {600, 100, 728, 164}, 0xFFFFFF00u));

    std::string path = TestBmpPath("frame_draw.bmp");
    if (!path.empty()) {
        EXPECT_TRUE(TestBmpWriteArgb(path, pixels.data(), WIDTH, HEIGHT)) << path;
        EXPECT_TRUE(TestBmpWriteArgb(TestBmpPath("frame_draw_ref.bmp"), reference.pixels.data(), WIDTH, HEIGHT));
    }
}
