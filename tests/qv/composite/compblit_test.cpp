// The composite texture cache (keys, provisional textures from reduced
// files, the swap once the full file has arrived) and the blits: bounds,
// the tinted blit's work size, and tabards painted into a texture.
#include <gtest/gtest.h>

#include "qv/composite/compint.h"
#include "qv/const/constcomposite.h"
#include "qv/const/constguild.h"
#include "support/testcompdata.h"
#include "engine/gr/grimage.h"
#include "tests/engine/gr/grddstest.h"
#include "tests/engine/gr/grtextest.h"

namespace {

class QvCompositeCache : public GrTextureTest {
protected:
    void SetUp() override {
        // Windows painted tabards earlier in the process.
        CompositeCacheClear();
        GrTextureTest::SetUp();
    }
    void TearDown() override {
        CompositeCacheClear();
        CompositeParseData(nullptr, 0);
        GrTextureTest::TearDown();
    }
    CIGrTexture* Object(HGrTexture t) { return IGrTextureFromHandle(t); }
    // A one-level DXT5 file of a solid colour.
    static std::string SolidDxt5(unsigned width, unsigned height, uint32_t rgb) {
        const unsigned r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
        const unsigned c565 = (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
        const uint8_t block[16] = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, (uint8_t)c565, (uint8_t)(c565 >> 8),
                                   (uint8_t)c565, (uint8_t)(c565 >> 8), 0, 0, 0, 0};
        GrTestDdsFace face;
        face.levels.emplace_back();
        for (unsigned i = 0; i < (width / 4) * (height / 4); ++i)
            face.levels[0].insert(face.levels[0].end(), block, block + 16);
        std::string dds = GrTestDds(width, height, true, false, {face});
        dds.replace(84, 4, "DXT5");
        return dds;
    }
    // A pixel of a DXT5 texture's level 0 as ARGB.
    static uint32_t Dxt5Pixel(HGrTexture t, unsigned x, unsigned y) {
        CIGrTexture2dData* data = GrTestData(t);
        void** argb = GrImageAlloc(GR_FORMAT_ARGB_8888, data->m_dims, 1, nullptr);
        GrImageBlt(argb, nullptr, GR_FORMAT_ARGB_8888, data->m_bits, nullptr, data->m_format, data->m_dims, 1, 0);
        const uint32_t pixel = static_cast<const uint32_t*>(argb[0])[y * data->m_dims.x + x];
        GrImageFree(argb);
        return pixel;
    }
};

}  // namespace

TEST_F(QvCompositeCache, ProvisionalTexturesAndHalfResolutionKeys) {
    const unsigned file = 0x600;
    Arrive(file + 1, GrTestSolidBmp(4, 4, 0xFF0000));   // the reduced file only

    bool provisional = false;
    HGrTexture first = Keep(CompositeCacheGetTexture(file, COMPOSITE_CACHE_PROVISIONAL, &provisional));
    ASSERT_NE(nullptr, first);
    EXPECT_TRUE(provisional);
    // Twice the reduced size, its own level kept below the scaled one.
    EXPECT_EQ(8u, GrTestData(first)->m_dims.x);
    EXPECT_EQ(8u, GrTestData(first)->m_dims.y);
    EXPECT_GE(GrTestData(first)->m_levels, 2u);
    EXPECT_EQ(1u, CompositeCacheCount());

    // The same request shares the texture while the full file is missing.
    HGrTexture again = Keep(CompositeCacheGetTexture(file, COMPOSITE_CACHE_PROVISIONAL, &provisional));
    EXPECT_TRUE(provisional);
    EXPECT_EQ(Object(first), Object(again));

    // Half resolution is another key (bit 31): a second entry.
    {
        TestLogLines log;
        HGrTexture half = Keep(CompositeCacheGetTexture(file, 3, &provisional));
        EXPECT_FALSE(provisional);
        EXPECT_NE(Object(first), Object(half));
        EXPECT_TRUE(log.Saw(L"Composite texture file 1536 missing."));
    }
    EXPECT_EQ(2u, CompositeCacheCount());
    // Flags 1 read the reduced file under the half-resolution key.
    Keep(CompositeCacheGetTexture(file, COMPOSITE_CACHE_HALF, &provisional));
    EXPECT_EQ(2u, CompositeCacheCount());

    // The full file arrives: a refresh (flags 0) swaps it in; the holders
    // of the provisional texture keep theirs.
    Arrive(file, GrTestSolidBmp(8, 8, 0x00FF00));
    HGrTexture full = Keep(CompositeCacheGetTexture(file, 0, &provisional));
    EXPECT_FALSE(provisional);
    EXPECT_NE(Object(first), Object(full));
    EXPECT_NE(nullptr, Object(first));
    HGrTexture later = Keep(CompositeCacheGetTexture(file, COMPOSITE_CACHE_PROVISIONAL, &provisional));
    EXPECT_FALSE(provisional);
    EXPECT_EQ(Object(full), Object(later));

    // Neither file: a texture of the missing path, final.
    {
        TestLogLines log;
        Keep(CompositeCacheGetTexture(0x700, COMPOSITE_CACHE_PROVISIONAL, &provisional));
        EXPECT_FALSE(provisional);
        EXPECT_TRUE(log.Saw(L"Composite texture file 1792 missing."));
    }
    CompositeCacheClear();
    EXPECT_EQ(0u, CompositeCacheCount());

    AssertCapture asserts;
    EXPECT_EQ(nullptr, CompositeCacheGetTexture(0, 0, nullptr));
    EXPECT_EQ(1u, asserts.count());
}

TEST_F(QvCompositeCache, BlitTexturesBoundsAndWorkSizes) {
    struct {
        unsigned blitId, resolution, width, height, format;
    } cases[] = {
        {COMPOSITE_BLIT_SKIN, 0, 512, 256, GR_FORMAT_DXT1},
        {COMPOSITE_BLIT_ARMOR, 1, 256, 256, GR_FORMAT_DXT5},
        {COMPOSITE_BLIT_EMBLEM, 1, 128, 64, GR_FORMAT_DXT5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blitId);
        HGrTexture t = Keep(CompositeCreateBlitTexture(c.blitId, c.resolution, GR_TEXTURE_ENABLE_MODIFICATION));
        ASSERT_NE(nullptr, t);
        EXPECT_EQ(c.width, GrTestData(t)->m_dims.x);
        EXPECT_EQ(c.height, GrTestData(t)->m_dims.y);
        EXPECT_EQ(c.format, GrTestData(t)->m_format);
    }
    {
        TestLogLines log;
        EXPECT_EQ(nullptr, CompositeCreateBlitTexture(4, 0, 0));
        EXPECT_TRUE(log.Saw(L"blit 4 is not painted"));
    }

    // The bounds enclose every rectangle of the component.
    for (unsigned blitId = 0; blitId < 2; ++blitId) {
        for (unsigned component = 0; component < COMPOSITE_COMPONENTS; ++component) {
            unsigned count = 0;
            const ConstCompositeBlit* blits = ConstCompositeGetBlits(1, 0, blitId, component, &count);
            const Rect2u bounds = CompositeBlitBounds(1, 0, blitId, component);
            if (!count) {
                EXPECT_GT(bounds.x0, bounds.x1);
                continue;
            }
            for (unsigned i = 0; i < count; ++i) {
                EXPECT_LE(bounds.x0, blits[i].x);
                EXPECT_LE(bounds.y0, blits[i].y);
                EXPECT_GE(bounds.x1, (unsigned)blits[i].x + blits[i].width);
                EXPECT_GE(bounds.y1, (unsigned)blits[i].y + blits[i].height);
            }
        }
    }

    struct {
        unsigned w, h, workW, workH;
    } sizes[] = {{100, 20, 128, 32}, {64, 64, 64, 64}, {16, 100, 128, 128}, {1, 3, 4, 4}};
    for (const auto& s : sizes) {
        const Coord2u work = Composite::MaskWorkSize(s.w, s.h);
        EXPECT_EQ(s.workW, work.x) << s.w << " x " << s.h;
        EXPECT_EQ(s.workH, work.y) << s.w << " x " << s.h;
    }
}

// A tabard: the shape's base tinted by the team colour or the background,
// and the emblem at x = 104 (52 at half resolution).
TEST_F(QvCompositeCache, TabardBaseAndEmblem) {
    const ConstGuildPattern* shape = ConstGuildPatternGetFileIds(0);
    const uint32_t emblemFile = *ConstGuildEmblemGetFileId(1);
    ASSERT_NE(0u, emblemFile);
    ASSERT_NE(shape->fileIds[0], emblemFile);
    Arrive(shape->fileIds[0], SolidDxt5(256, 128, 0x806040));
    Arrive(emblemFile, SolidDxt5(64, 64, 0xFFFFFF));
    // Pattern 0 has a texture: one covering the whole tabard.
    Arrive(*ConstGuildPatternGetVariantFileId(0), SolidDxt5(256, 128, 0x404040));

    struct {
        unsigned resolution, emblemX;
    } cases[] = {{0, 104}, {1, 52}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resolution);
        const unsigned s = c.resolution ? 2 : 1;
        HGrTexture dest = Keep(CompositeCreateTabardTexture(c.resolution));
        ASSERT_EQ(256 / s, GrTestData(dest)->m_dims.x);
        // Pattern 0, no finish; emblem 1 in a bright colour.
        const uint32_t tabard[7] = {0x05, 0x38, 0xF8, 0, 0, 1, 0};
        CompositeApplyTabard(dest, c.resolution, 0, tabard);
        ASSERT_TRUE(WaitUntil([&] {
            Frames(1);
            return GrTestData(dest)->m_modHead == nullptr;
        }));
        const uint32_t background = Dxt5Pixel(dest, 2, 2);
        EXPECT_NE(0u, background & 0xFFFFFF) << "the base was painted";
        EXPECT_EQ(background, Dxt5Pixel(dest, c.emblemX - 1, 2));
        EXPECT_NE(background, Dxt5Pixel(dest, c.emblemX + 1, 2)) << "the emblem starts here";
        Close(dest);
    }

    // The team colour alone: the base, tinted, and no emblem.
    HGrTexture dest = Keep(CompositeCreateTabardTexture(0));
    CompositeApplyTabard(dest, 0, 1, nullptr);
    ASSERT_TRUE(WaitUntil([&] {
        Frames(1);
        return GrTestData(dest)->m_modHead == nullptr;
    }));
    const uint32_t teamPixel = Dxt5Pixel(dest, 2, 2);
    EXPECT_NE(0u, teamPixel & 0xFFFFFF);
    EXPECT_NE(Dxt5Pixel(dest, 2, 2) & 0xFFFFFF, 0x806040u);
    EXPECT_EQ(teamPixel, Dxt5Pixel(dest, 110, 2));

    AssertCapture asserts;
    CompositeApplyTabard(dest, 0, 0, nullptr);
    EXPECT_EQ(1u, asserts.count());
}

// Components: flags by kind, the sex's files, and provisional textures
// swapped one by one as their full files arrive.
TEST_F(QvCompositeCache, ComponentsAndTheirProvisionalTextures) {
    TestCompositeDataWriter w;
    w.Lists();
    w.Entry(0, {});
    // 1: a body part with files for both sexes (geometry, armour, mask).
    w.Entry(4u << 22 | 0x1 | 0x2 | 0x4 | 0x20 | 0x40, {0x800, 0x810, 0x820, 0x900, 0x910});
    // 2: an overlay item with a skin texture, no masks, tinted by header bit 11.
    w.Entry(15u << 22 | 0x4000 | 0x800 | 0x1 | 0x8, {0xA00, 0xA10});
    // 3: an item with its armour texture only.
    w.Entry(16u << 22 | 0x1 | 0x2, {0xB00, 0xB10});
    ASSERT_TRUE(CompositeParseData(w.bytes.data(), (unsigned)w.bytes.size()));

    struct {
        unsigned id, sex;
        uint32_t flags, geometry;
        bool overlay;
    } cases[] = {
        {1, 0, 0x3, 0x800, false},
        {1, 1, 0x3, 0x900, false},
        {2, 0, 0x2 | 0x10, 0xA00, true},
        {3, 0, 0x0, 0xB00, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id << " sex " << c.sex);
        CCompositeComponent component;
        bool provisional = true;
        TestLogLines log;   // the texture files are missing
        component.SetId(c.id, c.sex, 0, &provisional);
        EXPECT_FALSE(provisional);
        EXPECT_EQ(c.flags, component.Flags());
        bool overlay = !c.overlay;
        EXPECT_EQ(c.geometry, component.GetGeometry(&overlay));
        EXPECT_EQ(c.overlay, overlay);
    }

    // Reduced files only: both textures of body part 1 (sex 0) provisional.
    Arrive(0x811, GrTestSolidBmp(4, 4, 0x0000FF));
    Arrive(0x821, GrTestSolidBmp(4, 4, 0xFFFFFF));
    CompositeCacheClear();
    CCompositeComponent body;
    bool provisional = false;
    body.SetId(1, 0, 0, &provisional);
    EXPECT_TRUE(provisional);
    EXPECT_EQ(0x3u | 0x20 | 0x40, body.Flags());
    bool pending = false;
    body.RefreshTextures(&pending);
    EXPECT_TRUE(pending);

    Arrive(0x810, GrTestSolidBmp(8, 8, 0x0000FF));
    body.RefreshTextures(&pending);
    EXPECT_TRUE(pending);
    EXPECT_EQ(0x3u | 0x40, body.Flags()) << "the armour texture swapped, the mask still provisional";
    Arrive(0x820, GrTestSolidBmp(8, 8, 0xFFFFFF));
    body.RefreshTextures(&pending);
    EXPECT_FALSE(pending);
    EXPECT_EQ(0x3u, body.Flags());

    // Half resolution reads the reduced files: never provisional.
    CCompositeComponent half;
    half.SetId(1, 0, 1, &provisional);
    EXPECT_FALSE(provisional);
    EXPECT_EQ(0x3u | 0x8, half.Flags());

    body.SetColors(ConstColorTransform{0.1f, 1, 0, 1, 1});
    ASSERT_NE(nullptr, body.ArmorColor());
    EXPECT_FLOAT_EQ(0.1f, body.SkinColor()->Params().offset);
    body.Clear();
    EXPECT_EQ(0u, body.Id());
    EXPECT_EQ(nullptr, body.Texture(0));
    EXPECT_EQ(nullptr, body.ArmorColor());
    half.Clear();
    CompositeCacheClear();
}
