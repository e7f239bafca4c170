// Texture modification queue: what runs at once and what waits, the order
// of queued work across the textures it involves, the per-frame budget,
// and the warnings of blits and level removal.
#include "engine/gr/grtex.h"

#include <stdio.h>
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/gr/grimage.h"
#include "engine/gr/img/imgblt.h"
#include "tests/engine/gr/grtextest.h"

namespace {

bool IsGrey(uint32_t c) {
    return (c & 0xFF) == ((c >> 8) & 0xFF) && (c & 0xFF) == ((c >> 16) & 0xFF) && (c & 0xFF);
}

class GrTextureMod : public GrTextureTest {
protected:
    // Until the texture is loaded and its queued work has run: loading ends
    // on the reader's thread, so a frame may see it ready with work left.
    bool FramesUntil(HGrTexture t) {
        return FramesUntilReady(t) && WaitUntil([&] {
                   Frames(1);
                   return GrTestData(t)->m_modHead == nullptr;
               });
    }
};

} // namespace

TEST_F(GrTextureMod, QueuedWorkKeepsItsOrderAcrossTextures) {
    // A blit from a source still loading waits; a later adjustment of the
    // ready destination waits behind it.
    HGrTexture source = Pending(0x501, 0);
    HGrTexture dest = Solid(16, 16, 0xFF0000FF);
    GrTextureBlt(dest, Coord2u{0, 0}, source, 0);
    GrTextureAdjustColors(dest, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(GrTestPixel(dest, 1, 1), 0xFF0000FFu);
    EXPECT_NE(GrTestData(dest)->m_modHead, nullptr);
    Arrive(0x501, GrTestSolidBmp(16, 16, 0xFF0000));
    ASSERT_TRUE(FramesUntil(source));
    ASSERT_TRUE(FramesUntil(dest));
    EXPECT_TRUE(IsGrey(GrTestPixel(dest, 1, 1))) << std::hex << GrTestPixel(dest, 1, 1);

    // A blit from A into B followed by a change of A: B gets A as it was.
    HGrTexture a = Pending(0x502, GR_TEXTURE_ENABLE_MODIFICATION);
    HGrTexture b = Solid(16, 16, 0xFF000000);
    GrTextureBlt(b, Coord2u{0, 0}, a, 0);
    GrTextureAdjustColors(a, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f);
    Arrive(0x502, GrTestSolidBmp(16, 16, 0x00FF00));
    ASSERT_TRUE(FramesUntil(a));
    EXPECT_EQ(GrTestPixel(b, 2, 2), 0xFF00FF00u);
    EXPECT_TRUE(IsGrey(GrTestPixel(a, 2, 2)));
    EXPECT_EQ(IGrTextureModule().modList.Head(), nullptr);
}

TEST_F(GrTextureMod, TheBackEndNeedingATextureRunsItsWholeQueue) {
    HGrTexture source = Pending(0x503, 0);
    HGrTexture dest = Solid(16, 16, 0xFF000000);
    GrTextureBlt(dest, Coord2u{0, 0}, source, 0);
    GrTextureUnpack(dest, 1);
    Arrive(0x503, GrTestSolidBmp(16, 16, 0x0000FF));
    Coord2u dims;
    unsigned levels, flags;
    DdiTextureGetDesc(IGrTextureGetId(IGrTextureFromHandle(dest)), &dims, &levels, &flags);
    EXPECT_EQ(GrTestData(dest)->m_modHead, nullptr);
    EXPECT_EQ(GrTestPixel(dest, 0, 0) & 0xFFFFFF, 0x0000FFu);
}

TEST_F(GrTextureMod, BlitsClipToBothTexturesAndWarnWhenNothingIsLeft) {
    // The top-left 64 x 64 of a 128 x 128 source fills a 64 x 64 target.
    std::vector<uint32_t> pixels(128 * 128, 0xFFFFFFFF);
    for (unsigned y = 0; y < 64; ++y)
        for (unsigned x = 0; x < 64; ++x)
            pixels[y * 128 + x] = 0xFF123456;
    void* levels[1] = {pixels.data()};
    HGrTexture big = Keep(GrTextureCreate(levels, GR_FORMAT_ARGB_8888, Coord2u{128, 128}, 1, 0));
    HGrTexture dest = Solid(64, 64, 0xFF000000);
    GrTextureBlt(dest, Coord2u{0, 0}, big, 0);
    EXPECT_EQ(GrTestPixel(dest, 0, 0), 0xFF123456u);
    EXPECT_EQ(GrTestPixel(dest, 63, 63), 0xFF123456u);

    TestLogLines log;
    HGrTexture small = Solid(32, 32, 0xFFFFFFFF, 0);
    GrTextureBlt(dest, Coord2u{100, 100}, small, 0);
    EXPECT_TRUE(log.Saw(L"ProcessBlt(): Rectangle entirely outside bounds"));
    GrTextureBltTexture(dest, Coord2u{0, 0}, small, Rect2u{0, 0, 32, 32}, 6, 0);
    EXPECT_TRUE(log.Saw(L"ProcessBlt(): Level offset beyond available level data"));
    EXPECT_EQ(GrTestPixel(dest, 0, 0), 0xFF123456u);

    // A first blit into an empty texture clears what it does not cover.
    HGrTexture empty = Keep(GrTextureCreateEmpty(GR_FORMAT_ARGB_8888, Coord2u{64, 64}, 0, 0));
    GrTextureBlt(empty, Coord2u{32, 32}, small, 0);
    EXPECT_EQ(GrTestPixel(empty, 0, 0), 0u);
    EXPECT_EQ(GrTestPixel(empty, 40, 40), 0xFFFFFFFFu);

    AssertCapture capture;
    GrTextureBlt(dest, Coord2u{0, 0}, dest, 0);
    EXPECT_TRUE(capture.saw("target != source"));
}

TEST_F(GrTextureMod, RemovingLevelsStopsAtTheBlockSize) {
    void** bits = GrImageAlloc(GR_FORMAT_DXT5, Coord2u{256, 256}, 1, nullptr);
    HGrTexture t = Keep(GrTextureCreate(bits, GR_FORMAT_DXT5, Coord2u{256, 256}, 1,
                                        GR_TEXTURE_ENABLE_MODIFICATION | GR_TEXTURE_TRANSFER_OWNERSHIP));
    EXPECT_EQ(GrTestData(t)->m_levels, 9u);
    TestLogLines log;
    for (unsigned i = 0; i < 6; ++i)
        GrTextureRemoveLevel(t, true);
    EXPECT_EQ(GrTestData(t)->m_dims.x, 4u);
    EXPECT_EQ(GrTestData(t)->m_levels, 3u);
    EXPECT_FALSE(log.Saw(L"Attempted to remove last level"));
    GrTextureRemoveLevel(t, true);
    EXPECT_TRUE(log.Saw(L"ProcessRemoveLevel(): Attempted to remove last level"));
    EXPECT_EQ(GrTestData(t)->m_levels, 3u);
}

TEST_F(GrTextureMod, TheFrameBudgetQueuesTheRestUntilTheFrameStep) {
    HGrTexture t = Solid(16, 16, 0xFF808080);
    for (unsigned i = 0; i < 60; ++i)
        GrTextureAdjustColors(t, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(GrTestData(t)->m_modHead, nullptr);
    GrTextureAdjustColors(t, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_NE(GrTestData(t)->m_modHead, nullptr);
    // Level removal ignores the budget.
    GrTextureRemoveLevel(t, true);
    EXPECT_EQ(GrTestData(t)->m_dims.x, 16u);
    GrDeviceEndFrame(m_handle);
    EXPECT_EQ(GrTestData(t)->m_modHead, nullptr);
    EXPECT_EQ(GrTestData(t)->m_dims.x, 8u);

    // A blending blit from a source over 64 counts 10, other blits nothing.
    IGrTextureResetModifyCount();
    HGrTexture big = Solid(128, 128, 0xFF000000, 0);
    HGrTexture dest = Solid(64, 64, 0xFF000000);
    GrTextureBlt(dest, Coord2u{0, 0}, big, 0);
    EXPECT_EQ(IGrTextureModule().modCount, 0u);
    GrTextureBlt(dest, Coord2u{0, 0}, big, GR_BLT_BLEND);
    EXPECT_EQ(IGrTextureModule().modCount, 10u);

    // Without the limit everything runs at once.
    GrTextureSetModifyLimit(false);
    for (unsigned i = 0; i < 80; ++i)
        GrTextureAdjustColors(dest, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(GrTestData(dest)->m_modHead, nullptr);
    GrTextureSetModifyLimit(true);
}

TEST_F(GrTextureMod, PlaceholdersAndEmptyTexturesIgnoreModifications) {
    const std::wstring missing = m_dir.file(L"Gone.bmp");
    HGrTexture failed = Keep(GrTextureCreateFromFile(missing.c_str(), GR_TEXTURE_ENABLE_MODIFICATION));
    HGrTexture white = Solid(16, 16, 0xFFFFFFFF, 0);
    GrTextureAdjustColors(failed, 0.5f, 1.0f, 0.0f, 1.0f, 1.0f);
    GrTextureBlt(failed, Coord2u{0, 0}, white, 0);
    const uint8_t* block = static_cast<const uint8_t*>(GrTestData(failed)->m_bits[0]);
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_EQ(block[i], 0xFF);
    EXPECT_EQ(GrTestData(failed)->m_format, GR_FORMAT_DXT1);

    // Adjusting or unpacking a texture without bits is a no-op.
    HGrTexture empty = Keep(GrTextureCreateEmpty(GR_FORMAT_ARGB_8888, Coord2u{16, 16}, 0, 0));
    GrTextureAdjustColors(empty, 0.5f, 1.0f, 0.0f, 1.0f, 1.0f);
    GrTextureUnpack(empty, 0);
    EXPECT_EQ(GrTestData(empty)->m_bits, nullptr);
    EXPECT_EQ(GrTestData(empty)->m_modHead, nullptr);
}

TEST_F(GrTextureMod, WorkNobodyCanSeeIsDroppedWithTheLastOwner) {
    HGrTexture source = Pending(0x504, 0);
    HGrTexture dest = Solid(16, 16, 0xFF000000);
    GrTextureBlt(dest, Coord2u{0, 0}, source, 0);
    CIGrTexture2dData* sourceData = GrTestData(source);
    EXPECT_NE(sourceData->m_modHead, nullptr);
    Close(dest);
    EXPECT_EQ(sourceData->m_modHead, nullptr);

    // A duplicate of data with queued work is a queued copy that still sees
    // the work queued before it.
    HGrTexture a = Pending(0x505, GR_TEXTURE_ENABLE_MODIFICATION);
    GrTextureAdjustColors(a, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f);
    HGrTexture b = Keep(GrTextureDuplicate(a));
    GrTextureRemoveLevel(b, true);  // b takes its own copy now
    EXPECT_NE(GrTestData(a), GrTestData(b));
    EXPECT_FALSE(IGrTextureIsReady(IGrTextureFromHandle(b)));
    Arrive(0x505, GrTestSolidBmp(16, 16, 0x0000FF));
    ASSERT_TRUE(FramesUntil(a));
    ASSERT_TRUE(FramesUntil(b));
    // Both are grey (the file is RGB 888: every byte of a grey image alike).
    EXPECT_TRUE(IsGrey(GrTestPixel(a, 0, 0)));
    EXPECT_TRUE(IsGrey(GrTestPixel(b, 0, 0)));
    EXPECT_EQ(GrTestData(b)->m_dims.x, 8u);
    EXPECT_EQ(GrTestData(a)->m_dims.x, 16u);
}
