// The compass's arithmetic and its minimap.  The arithmetic cases come
// straight from the layout's numbers: the size fitted to 1 : 1.1, the flag
// buttons' ring with its strict bounds (points built to fall exactly on a
// bound), the marker fade, the stroke geometry's counts and their 16-bit
// cut, and the disc projection against its inverse.  The minimap is driven
// without a device: tiles of all-different blocks (in memory, or DDS and
// BMP files the test writes into the archive at the world tiles' ids) and
// the wrapped image checked block by block, including what one step east
// rewrites.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <set>
#include <vector>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/gr/grimage.h"
#include "qv/const/constmission.h"
#include "qv/ui/game/compass/compassint.h"
#include "support/screentest.h"
#include "support/testsupport.h"
#include "support/testterrainwriter.h"

namespace {

// ---- arithmetic ----

TEST(QvUiGameCompassMath, SizeQueryKeepsTheAspect) {
    struct {
        float w, h, outW, outH;
    } cases[] = {
        {100, 100, 100 / 1.1f, 100}, {100, 200, 100, 110}, {100, 110, 100, 110}, {300, 100, 100 / 1.1f, 100},
    };
    for (auto& k : cases) {
        float out[2];
        CompassFitSize(k.w, k.h, out);
        EXPECT_NEAR(k.outW, out[0], 1e-3f) << k.w << " x " << k.h;
        EXPECT_NEAR(k.outH, out[1], 1e-3f) << k.w << " x " << k.h;
    }
    EXPECT_NEAR(90.909f, 100 / 1.1f, 1e-3f);
    // The disc takes the top a x a of the frame.
    const FrameRectF disc = CompassDiscRect(100, 110);
    EXPECT_FLOAT_EQ(10, disc.y0);
    EXPECT_FLOAT_EQ(110, disc.y1);
    EXPECT_NEAR(100, disc.x1, 1e-3f);
}

// The cosine the ring test computes for a point, in single precision.
float CompassTestCosine(float x, float y) {
    volatile float u = x / 256.0f;
    u = u - 0.5f;
    volatile float v = y / 256.0f;
    v = v - 0.5f;
    volatile float uu = u * u, vv = v * v;
    volatile float d = uu + vv;
    volatile float r = sqrtf(d);
    volatile float c = u / r;
    return c;
}

TEST(QvUiGameCompassMath, FlagButtonRingHasStrictBounds) {
    const float size[2] = {256, 256};
    bool clear = false, onRing = false;
    // Directions inside each row: buttons 0-3, then the clear button.
    const float r = 0.42f;
    const float cosines[] = {-0.4f, -0.1f, 0.2f, 0.5f};
    for (unsigned b = 0; b < 4; ++b) {
        const float c = cosines[b], s = sqrtf(1 - c * c);
        const float x = (0.5f + r * c) * 256, y = (0.5f - r * s) * 256;
        EXPECT_EQ(b, CompassButtonsRingTest(size, x, y, false, &clear, &onRing)) << c;
        EXPECT_TRUE(onRing);
        // Mirrored below the centre line (v > 0): nothing.
        EXPECT_EQ(8u, CompassButtonsRingTest(size, x, 256 - y, false, &clear, &onRing));
        EXPECT_FALSE(onRing);
    }
    // Inside and outside the band.
    EXPECT_EQ(8u, CompassButtonsRingTest(size, 128 - 0.2f * 256 * 0.1f, 128 - 0.2f * 256, false, &clear, &onRing));
    EXPECT_EQ(8u, CompassButtonsRingTest(size, 128, 1, false, &clear, &onRing));
    // The clear button counts only while a flag is placed.
    const float c = 0.75f, s = sqrtf(1 - c * c);
    const float cx = (0.5f + r * c) * 256, cy = (0.5f - r * s) * 256;
    EXPECT_EQ(8u, CompassButtonsRingTest(size, cx, cy, false, &clear, &onRing));
    EXPECT_FALSE(clear);
    EXPECT_EQ(8u, CompassButtonsRingTest(size, cx, cy, true, &clear, &onRing));
    EXPECT_TRUE(clear);

    // A point whose cosine is exactly a bound belongs to no button.
    const float bounds[] = {-0.251113f, 0.0528229f, 0.337979f};
    for (unsigned k = 0; k < 3; ++k) {
        const float bound = bounds[k];
        float x = (0.5f + 0.42f * bound) * 256, y = (0.5f - 0.42f * sqrtf(1 - bound * bound)) * 256;
        // Walk the float grid around the point until the cosine is the bound.
        bool found = false;
        float startX = x, ty = y;
        for (int i = 0; i < 300; ++i) {
            startX = nextafterf(startX, 0.0f);
            ty = nextafterf(ty, 1000.0f);
        }
        for (int dy = 0; dy < 600 && !found; ++dy, ty = nextafterf(ty, 0.0f)) {
            float tx = startX;
            for (int dx = 0; dx < 600 && !found; ++dx, tx = nextafterf(tx, 1000.0f))
                if (CompassTestCosine(tx, ty) == bound) {
                    x = tx;
                    y = ty;
                    found = true;
                }
        }
        ASSERT_TRUE(found) << "no point on bound " << bound;
        EXPECT_EQ(8u, CompassButtonsRingTest(size, x, y, true, &clear, &onRing)) << bound;
        EXPECT_FALSE(clear);
        EXPECT_EQ(k, CompassButtonsRingTest(size, x - 0.01f, y, true, &clear, &onRing));
        EXPECT_EQ(k + 1, CompassButtonsRingTest(size, x + 0.01f, y, true, &clear, &onRing));
    }
}

TEST(QvUiGameCompassMath, FlagButtonImages) {
    struct {
        unsigned i;
        bool usable, hovered, placed, current;
        unsigned image;
    } cases[] = {
        {0, true, false, false, false, 0},  {1, true, false, true, false, 9},   {2, true, false, false, true, 18},
        {2, true, false, true, true, 18},   {1, true, true, false, false, 5},   {1, true, true, true, false, 13},
        {0, true, true, false, true, 12},   {3, false, false, false, false, 23}, {3, false, true, true, true, 23},
    };
    for (auto& k : cases)
        EXPECT_EQ(k.image, CompassButtonImage(k.i, k.usable, k.hovered, k.placed, k.current)) << k.i;
}

TEST(QvUiGameCompassMath, MarkersFadeWithDistance) {
    struct {
        float units;
        unsigned alpha;
    } cases[] = {{0, 0}, {500, 70}, {1000, 140}, {2000, 158}, {4000, 172}, {4500, 191}, {9000, 191}};
    for (auto& k : cases)
        EXPECT_EQ(k.alpha, CompassMarkerAlpha(CompassToDisc(k.units), false)) << k.units;
    EXPECT_EQ(255u, CompassMarkerAlpha(CompassToDisc(9000), true));
    EXPECT_EQ(255u, CompassMarkerAlpha(0, true));
}

TEST(QvUiGameCompassMath, StrokeGeometryCounts) {
    unsigned v, i, n;
    const unsigned ten[] = {10};
    CompassStrokeCounts(ten, 1, &v, &i, &n);
    EXPECT_EQ(74u, v);
    EXPECT_EQ(216u, i);
    EXPECT_EQ(1u, n);
    const unsigned mixed[] = {2, 5, 16};
    CompassStrokeCounts(mixed, 3, &v, &i, &n);
    EXPECT_EQ(8u * 23 - 6 * 3, v);
    EXPECT_EQ(24u * (23 - 3), i);
    // 16-knot strokes take 122 vertices: 537 fit under 65536, the 538th
    // is left out rather than wrapping the indices.
    std::vector<unsigned> many(600, 16);
    CompassStrokeCounts(many.data(), (unsigned)many.size(), &v, &i, &n);
    EXPECT_EQ(537u, n);
    EXPECT_EQ(537u * 122, v);
    EXPECT_LE(v, 65536u);
    const unsigned huge[] = {8193};
    CompassStrokeCounts(huge, 1, &v, &i, &n);
    EXPECT_EQ(0u, n);
    EXPECT_EQ(0u, v);
}

TEST(QvUiGameCompassMath, ProjectionAndItsInverse) {
    const FrameRectF rect = {0, 20, 200, 220};
    const float rotations[][2] = {{0, 1}, {1, 0}, {0.6f, 0.8f}, {-0.8f, 0.6f}};
    for (auto& r : rotations) {
        const CompassDisc disc = {rect, 1000, -2000, r[0], r[1]};
        const float points[][2] = {{1000, -2000}, {3000, -1500}, {-500, 1000}};
        for (auto& p : points) {
            const CompassProjection at = CompassProject(disc, p[0], p[1], 10, false);
            float back[2];
            CompassScreenToWorldAt(rect, at.x, at.y + rect.y0, 1000, -2000, r[0], r[1], back);
            EXPECT_NEAR(p[0], back[0], 0.5f);
            EXPECT_NEAR(p[1], back[1], 0.5f);
        }
        // 4500 units is on the rim, 4501 outside; clamping keeps the direction.
        EXPECT_TRUE(CompassProject(disc, 1000 + 4500, -2000, COMPASS_DISC_RADIUS, false).inside);
        EXPECT_FALSE(CompassProject(disc, 1000 + 4501, -2000, COMPASS_DISC_RADIUS, false).inside);
        const CompassProjection outside = CompassProject(disc, 1000 + 9000, -2000, COMPASS_DISC_RADIUS, true);
        const CompassProjection rim = CompassProject(disc, 1000 + 4500, -2000, COMPASS_DISC_RADIUS, true);
        EXPECT_NEAR(rim.x, outside.x, 1e-3f);
        EXPECT_NEAR(rim.y, outside.y, 1e-3f);
    }
    // North up: east is to the right, north up.
    const CompassDisc north = {rect, 0, 0, 0, 1};
    EXPECT_GT(CompassProject(north, 1000, 0, 1, false).x, 100);
    EXPECT_GT(CompassProject(north, 0, 1000, 1, false).y, 100);
}

// ---- minimap ----

// World tile (tx, ty) block (bx, by) of the in-memory world: every block
// differs from every other.
uint64_t CompassTestBlock(int tx, int ty, int bx, int by) {
    return 0x5A00000000000000ull | (uint64_t)(uint32_t)tx << 40 | (uint64_t)(uint32_t)ty << 32 |
           (uint64_t)(uint32_t)by << 16 | (uint32_t)bx;
}

bool CompassTestTiles(unsigned, int tx, int ty, CompassDxtImage* out) {
    if (tx < 0 || ty < 0 || tx >= 16 || ty >= 16)
        return false;
    out->w = out->h = COMPASS_CHUNK_SIZE;
    out->blocks.resize(128 * 128);
    for (int by = 0; by < 128; ++by)
        for (int bx = 0; bx < 128; ++bx)
            out->blocks[by * 128 + bx] = CompassTestBlock(tx, ty, bx, by);
    return true;
}

class QvUiGameCompassMinimap : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        m_map.headless = true;
        m_map.tileLoader = CompassTestTiles;
        // A map 4096 texels a side placed at (1024, 512) in the world picture.
        m_source.wx0 = -100000;
        m_source.wy0 = -50000;
        m_source.wx1 = m_source.wx0 + 4096 * 96;
        m_source.wy1 = m_source.wy0 + 4096 * 96;
        m_source.W = {1024, 512, 1024 + 4096, 512 + 4096};
    }
    // The block a texel of the map should show.
    uint64_t Expected(int x, int y) const {
        if (x < 0 || y < 0 || x >= 4096 || y >= 4096)
            return ~0ull;
        const int wx = x + m_source.W.x0, wy = y + m_source.W.y0;
        return CompassTestBlock(wx / 512, wy / 512, (wx % 512) / 4, (wy % 512) / 4);
    }
    // Every block of the valid window is what the map shows there.
    void CheckWindow() {
        const CompassTexelRect& w = m_map.validWindow;
        ASSERT_LT(w.x0, w.x1);
        ASSERT_LE(w.x1 - w.x0, (int)COMPASS_MINIMAP_N);
        ASSERT_LE(w.y1 - w.y0, (int)COMPASS_MINIMAP_N);
        for (int y = w.y0; y < w.y1; y += 4)
            for (int x = w.x0; x < w.x1; x += 4)
                ASSERT_EQ(Expected(x, y), *CompassMinimapBlockAt(&m_map, x, y)) << x << ", " << y;
    }
    // A world point at a texel of the map.
    float WorldX(float tx) const { return m_source.wx0 + tx * 96; }
    float WorldY(float ty) const { return m_source.wy1 - ty * 96; }

    CompassMinimap m_map;
    CompassMinimapSource m_source;
};

TEST_F(QvUiGameCompassMinimap, WalkingEastRewritesOneStrip) {
    CompassMinimapStart(&m_map, m_source);
    const float x = WorldX(1000), y = WorldY(1500);
    CompassMinimapUpdate(&m_map, x, y, 0, 1);
    CheckWindow();
    const CompassTexelRect before = m_map.validWindow;
    const std::vector<uint64_t> image = m_map.image;

    CompassMinimapUpdate(&m_map, x + 3072, y, 0, 1);
    const CompassTexelRect after = m_map.validWindow;
    EXPECT_EQ(before.x0 + 32, after.x0);
    EXPECT_EQ(before.x1 + 32, after.x1);
    EXPECT_EQ(before.y0, after.y0);
    const unsigned height = (unsigned)(after.y1 - after.y0);
    EXPECT_EQ(8 * height / 4, m_map.blocksWritten);
    // Only the blocks of the new strip changed, in their wrapped places.
    std::set<size_t> strip;
    for (int ty = after.y0; ty < after.y1; ty += 4)
        for (int tx = before.x1; tx < after.x1; tx += 4)
            strip.insert((size_t)(CompassMinimapBlockAt(&m_map, tx, ty) - m_map.image.data()));
    for (size_t i = 0; i < image.size(); ++i) {
        if (!strip.count(i)) {
            ASSERT_EQ(image[i], m_map.image[i]) << "block " << i << " outside the strip changed";
        }
    }
    CheckWindow();

    // A step inside the window rebuilds nothing.
    const unsigned rebuilds = m_map.rebuilds, loads = m_map.tileLoads;
    CompassMinimapUpdate(&m_map, x + 3072 + 40, y - 40, 0.6f, 0.8f);
    EXPECT_EQ(0u, m_map.blocksWritten);
    EXPECT_EQ(rebuilds, m_map.rebuilds);
    EXPECT_EQ(loads, m_map.tileLoads);
}

TEST_F(QvUiGameCompassMinimap, WalksAcrossTilesAndKeepsFourSlots) {
    CompassMinimapStart(&m_map, m_source);
    // Diagonally across several tile corners and back.
    for (float t = 400; t < 1700; t += 37)
        CompassMinimapUpdate(&m_map, WorldX(t), WorldY(t * 0.7f), 0, 1);
    CheckWindow();
    for (float t = 1700; t > 300; t -= 53)
        CompassMinimapUpdate(&m_map, WorldX(t), WorldY(2000 - t), 0, 1);
    CheckWindow();
    unsigned held = 0;
    for (const CompassChunkSlot& slot : m_map.chunks)
        held += slot.loaded;
    EXPECT_LE(held, 4u);
}

TEST_F(QvUiGameCompassMinimap, EdgesAndMissingSourcesShowTheFallback) {
    CompassMinimapStart(&m_map, m_source);
    // At the map's top-left corner half the window lies off the map.
    CompassMinimapUpdate(&m_map, WorldX(10), WorldY(10), 0, 1);
    EXPECT_LT(m_map.validWindow.x0, 0);
    EXPECT_LT(m_map.validWindow.y0, 0);
    CheckWindow();
    // At the far corner too.
    CompassMinimapUpdate(&m_map, WorldX(4090), WorldY(4090), 0, 1);
    CheckWindow();

    // Neither a picture of its own nor a place in the world picture.
    CompassMinimap none;
    none.headless = true;
    none.tileLoader = CompassTestTiles;
    CompassMinimapSource s = m_source;
    s.W = {0, 0, 0, 0};
    CompassMinimapStart(&none, s);
    CompassMinimapUpdate(&none, WorldX(1000), WorldY(1000), 0, 1);
    for (uint64_t block : none.image)
        EXPECT_EQ(~0ull, block);
    EXPECT_EQ(0u, none.tileLoads);
}

// Tiles and pictures from the archive: a DXT1 tile used as it is, a BMP
// tile converted, a tile of the wrong size and a missing one replaced by
// the pattern; a map picture repeated over the map; a picture whose side
// is no multiple of 4 refused.
TEST_F(QvUiGameCompassMinimap, ArchiveTilesAndPictures) {
    auto put = [](const wchar_t* path, const std::vector<uint8_t>& bytes) {
        HFile file = FileOpenDefaultArchive(ExtractArchiveFileId(path, nullptr), FILE_OPEN_WRITE, nullptr);
        ASSERT_NE(nullptr, file);
        FileWrite(file, bytes.data(), (unsigned)bytes.size());
        HandleClose(file);
    };
    auto dxt = [](unsigned w, unsigned h, uint32_t tag) {
        return TestTerrainTileDds(w, h, [tag](unsigned bx, unsigned by, uint8_t* b) {
            const uint64_t v = (uint64_t)tag << 40 | (uint64_t)by << 16 | bx;
            memcpy(b, &v, 8);
        }, true);
    };
    const wchar_t* t00 = ConstWorldMapGetChunkFile(0, ConstWorldMapTile{0, 0});
    const wchar_t* t10 = ConstWorldMapGetChunkFile(0, ConstWorldMapTile{1, 0});
    const wchar_t* t01 = ConstWorldMapGetChunkFile(0, ConstWorldMapTile{0, 1});
    ASSERT_TRUE(t00 && t10 && t01);
    put(t00, dxt(512, 512, 0x77));
    put(t01, dxt(256, 256, 0x78));
    ASSERT_TRUE(TestWriteArt(ExtractArchiveFileId(t10, nullptr), 512, 512,
                             [](unsigned x, unsigned y) { return 0xFF000000u | (x * 7919 + y * 104729) % 0xFFFFFF; }));

    TestLogLines log;
    CompassMinimap m;
    m.headless = true;
    CompassMinimapSource s;
    s.wx1 = 1024 * 96;
    s.wy1 = 1024 * 96;
    s.W = {0, 0, 1024, 1024};
    CompassMinimapStart(&m, s);
    // The window around texel (512, 512) touches all four tiles.
    CompassMinimapUpdate(&m, 512 * 96, s.wy1 - 512 * 96, 0, 1);
    EXPECT_EQ(4u, m.tileLoads);
    const uint64_t fallback = ~0ull;
    const uint64_t first = *CompassMinimapBlockAt(&m, 480, 480);
    EXPECT_EQ((uint64_t)0x77 << 40 | (uint64_t)(480 / 4) << 16 | (480 / 4), first);
    EXPECT_NE(fallback, *CompassMinimapBlockAt(&m, 540, 480));     // converted
    EXPECT_EQ(fallback, *CompassMinimapBlockAt(&m, 480, 540));     // wrong size
    EXPECT_EQ(fallback, *CompassMinimapBlockAt(&m, 540, 540));     // no file
    EXPECT_TRUE(log.Saw(L"Converting world minimap texture to DXT1."));
    EXPECT_TRUE(log.Saw(L"not 512 x 512"));

    // The map's own picture, 64 x 64 texels, repeated.
    const unsigned picture = 0x7A10, odd = 0x7A11;
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(picture, path);
    put(path, dxt(64, 64, 0x79));
    CompassMinimap p;
    p.headless = true;
    s.mapImageFile = picture;
    CompassMinimapStart(&p, s);
    CompassMinimapUpdate(&p, 512 * 96, s.wy1 - 512 * 96, 0, 1);
    EXPECT_EQ(0u, p.tileLoads);
    EXPECT_EQ((uint64_t)0x79 << 40 | (uint64_t)((500 % 64) / 4) << 16 | (480 % 64) / 4,
              *CompassMinimapBlockAt(&p, 480, 500));

    // A picture of 6 x 6 texels cannot be cut into blocks: the pattern.
    ASSERT_TRUE(TestWriteArt(odd, 6, 6, [](unsigned, unsigned) { return 0xFF336699u; }));
    CompassMinimap q;
    q.headless = true;
    s.mapImageFile = odd;
    CompassMinimapStart(&q, s);
    CompassMinimapUpdate(&q, 512 * 96, s.wy1 - 512 * 96, 0, 1);
    EXPECT_EQ(fallback, *CompassMinimapBlockAt(&q, 480, 500));
    EXPECT_TRUE(log.Saw(L"multiples of 4"));
}

}  // namespace
