// World map view on the real device over a test archive of world 2's
// pictures (parchment and satellite tiles, chunk pages of which one is no
// picture, the explored ramp and the marker atlas): the explored grid's
// alpha as DXT3 words in the modifiable satellite tiles (a lone cell, a
// pair, the soft edge, pieces moved in from the picture's edge, a grid that
// does not fit the picture), chunk pages polled and built one per update
// with their fade-in, eviction and the device's answer to the two-stage
// chunk material, and the whole picture at detail blend 0.5 kept as
// "map_view.bmp".  The explored grid is the character client's.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/frame/frame.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grtexint.h"
#include "qv/char/cli/charcliint.h"
#include "qv/const/constmission.h"
#include "qv/ui/game/map/gmmapview.h"
#include "tests/engine/gr/grddstest.h"
#include "tests/engine/gr/grtextest.h"
#include "tests/support/screentest.h"
#include "tests/support/testbmp.h"
#include "tests/support/teststrings.h"

namespace {

// ---- explored grid without a device ---------------------------------------------

struct MvGrid {
    unsigned dims[2];
    std::vector<uint32_t> words;
    MvGrid(unsigned w, unsigned h) : dims{w, h}, words((size_t)w * h / 32) {}
    void Set(unsigned x, unsigned y) {
        const unsigned n = x + y * dims[0];
        words[n >> 5] |= 1u << (n & 31);
    }
    MapExploredBits Bits() const { return {words.data(), (unsigned)words.size(), {dims[0], dims[1]}}; }
};

TEST(QvMapViewExplored, NeighbourhoodsAndBlockAlpha) {
    MvGrid grid(64, 8);
    grid.Set(10, 3);                    // alone
    grid.Set(20, 3);                    // a pair
    grid.Set(21, 3);
    grid.Set(0, 0);                     // at the grid's corner
    struct {
        int x, y;
        unsigned mask;
        uint32_t alpha[2];
    } cases[] = {
        {10, 3, 0x010, {0x33333333, 0x33333333}},   // every corner 1/4
        {20, 3, 0x030, {0x65436543, 0x65436543}},   // right half shared with the neighbour
        {11, 3, 0x008, {0x01230123, 0x01230123}},   // beside the lone cell
        {10, 2, 0x080, {0x00000000, 0x22221111}},   // above it: the lower rows only
        {0, 0, 0x010, {0x33333333, 0x33333333}},    // cells outside the grid are unexplored
        {63, 7, 0x000, {0, 0}},
        {-1, -1, 0x100, {0, 0x21001000}},           // outside: the corner cell below right
    };
    for (const auto& k : cases) {
        EXPECT_EQ(k.mask, MapExploredNeighbourhood(grid.Bits(), k.x, k.y)) << k.x << "," << k.y;
        uint32_t alpha[2];
        MapExploredBlockAlpha(k.mask, alpha);
        EXPECT_EQ(k.alpha[0], alpha[0]) << std::hex << k.mask;
        EXPECT_EQ(k.alpha[1], alpha[1]) << std::hex << k.mask;
    }
    float corners[4];
    MapExploredCorners(0x1FF, corners);
    for (float c : corners)
        EXPECT_EQ(1.0f, c);
}

TEST(QvMapViewExplored, ReadsStayInsideTheServersWords) {
    // A grid whose words stop early: the missing rows read as unexplored.
    MvGrid grid(64, 8);
    grid.Set(5, 1);
    MapExploredBits bits = grid.Bits();
    bits.count = 4;                     // rows 0 and 1 only
    EXPECT_EQ(0x010u, MapExploredNeighbourhood(bits, 5, 1));
    EXPECT_EQ(0x002u, MapExploredNeighbourhood(bits, 5, 2));
    EXPECT_EQ(0u, MapExploredNeighbourhood(bits, 5, 6));
    bits.count = 0;
    EXPECT_EQ(0u, MapExploredNeighbourhood(bits, 5, 1));
    bits.words = nullptr;
    bits.count = 4;
    EXPECT_EQ(0u, MapExploredNeighbourhood(bits, 5, 1));
}

// ---- the view on the device ----------------------------------------------------

const unsigned MV_WORLD = 2;
const uint32_t MV_PARCHMENT = 0xFFC8A878u;
const uint32_t MV_SATELLITE = 0x2E8B57u;
const uint32_t MV_CHUNK = 0xFF2850C8u;
const uint32_t MV_BACKGROUND = 0xFF302010u;
const unsigned MV_BAD_CHUNK[2] = {2, 2};

unsigned MvFileId(const wchar_t* path) { return path ? ExtractArchiveFileId(path, nullptr) : 0; }

class QvMapView : public SceneWindowTest {
protected:
    QvMapView() : SceneWindowTest(1024, 768) {}
    void SetUp() override {
        SceneWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_archive.Open(m_dir.file(L"Qv.dat")));
        const ConstWorld* w = ConstWorldGet(MV_WORLD);
        for (unsigned y = 0; y < w->parchmentCY; ++y)
            for (unsigned x = 0; x < w->parchmentCX; ++x)
                Write(MvFileId(ConstWorldMapGetParchmentFile(MV_WORLD, {x, y})), GrTestSolidBmp(16, 16, MV_PARCHMENT));
        for (unsigned y = 0; y < w->satelliteCY; ++y)
            for (unsigned x = 0; x < w->satelliteCX; ++x)
                Write(MvFileId(ConstWorldMapGetSatelliteFile(MV_WORLD, {x, y})),
                      GrTestDdsSolidDxt3(512, 512, MV_SATELLITE));
        for (unsigned y = 0; y < w->chunkCY; ++y) {
            for (unsigned x = 0; x < w->chunkCX; ++x) {
                const unsigned id = MvFileId(ConstWorldMapGetChunkFile(MV_WORLD, {x, y}));
                if (x == MV_BAD_CHUNK[0] && y == MV_BAD_CHUNK[1])
                    Write(id, std::string("this is no picture at all, only words"));
                else
                    Write(id, GrTestSolidBmp(16, 16, MV_CHUNK));
            }
        }
        // The explored ramp: white, alpha rising along u (the pages index it
        // by (a, a)).
        GrTestDdsFace ramp;
        ramp.levels.emplace_back(32 * 32 * 4);
        for (unsigned y = 0; y < 32; ++y)
            for (unsigned x = 0; x < 32; ++x) {
                const uint32_t argb = (255 * x / 31) << 24 | 0xFFFFFF;
                memcpy(&ramp.levels[0][(y * 32 + x) * 4], &argb, 4);
            }
        Write(MAP_VIEW_FILE_EXPLORED_RAMP, GrTestDds(32, 32, false, false, {ramp}));
        // Markers: marker 1 the left half (yellow), marker 0 the right (red).
        GrTestDdsFace markers;
        markers.levels.emplace_back(64 * 32 * 4);
        for (unsigned y = 0; y < 32; ++y)
            for (unsigned x = 0; x < 64; ++x) {
                const uint32_t argb = x < 32 ? 0xFFFFE020u : 0xFFE02020u;
                memcpy(&markers.levels[0][(y * 64 + x) * 4], &argb, 4);
            }
        Write(MAP_VIEW_FILE_MARKERS, GrTestDds(64, 32, false, false, {markers}));
        Write(MAP_VIEW_FILE_BACKGROUND, GrTestSolidBmp(16, 16, MV_BACKGROUND));
        Write(MAP_VIEW_FILE_FOOTPRINT, GrTestSolidBmp(8, 8, 0xFFFFFFFF));
        // World 2's explored grid: the satellite picture is 1024 texels
        // across, 256 cells.
        SetExplored(256, 192, {});
    }
    void TearDown() override {
        m_view.Destroy();
        CharClientContext* c = CharCliGetContext();
        if (c) {
            c->mapBits.Clear();
            c->mapDims[0] = c->mapDims[1] = 0;
        }
        SceneWindowTest::TearDown();
        m_archive.Close();
    }
    void Write(unsigned id, const std::string& bytes) {
        ASSERT_NE(0u, id);
        HFile file = FileOpenDefaultArchive(id, FILE_OPEN_WRITE, nullptr);
        ASSERT_NE(nullptr, file);
        FileWrite(file, bytes.data(), (unsigned)bytes.size());
        HandleClose(file);
    }
    // The character client's explored grid: w x h cells, the listed ones set.
    void SetExplored(unsigned w, unsigned h, const std::vector<std::pair<unsigned, unsigned>>& cells,
                     unsigned words = ~0u) {
        CharClientContext* c = CharCliGetContext();
        c->mapDims[0] = w;
        c->mapDims[1] = h;
        std::vector<uint32_t> bits((size_t)w * h / 32);
        for (const auto& cell : cells) {
            const unsigned n = cell.first + cell.second * w;
            bits[n >> 5] |= 1u << (n & 31);
        }
        if (words < bits.size())
            bits.resize(words);
        c->mapBits.Set(bits.data(), (unsigned)bits.size());
    }
    // The two alpha words of the block of explored cell (x, y), read from
    // its satellite tile once the tile's modifications are done.
    std::pair<uint32_t, uint32_t> Alpha(unsigned x, unsigned y, uint32_t* colour = nullptr) {
        const unsigned S = m_view.m_satelliteTexels, blocks = S / 4;
        const unsigned tx = x * 4 / S, ty = y * 4 / S;
        HGrTexture tile = m_view.m_satelliteTiles[ty * m_view.m_satelliteCX + tx];
        IGrTextureFinish(IGrTextureFromHandle(tile));
        const uint32_t* words = static_cast<const uint32_t*>(GrTestData(tile)->m_bits[0]);
        const unsigned block = (y % blocks) * blocks + (x % blocks);
        if (colour)
            *colour = words[block * 4 + 2];
        return {words[block * 4], words[block * 4 + 1]};
    }
    void DrawScene() override {
        GrDeviceClear(m_device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, &m_clear);
        if (!m_view.m_initialized)
            return;
        m_view.Update(m_dt);
        m_view.Draw();
        m_view.DrawMarker();
    }
    // Updates without drawing until no chunk is loading (at most n).
    unsigned Settle(unsigned n) {
        unsigned updates = 0;
        while (!m_view.m_chunks.m_loading.empty() && updates < n) {
            const size_t before = m_view.m_chunks.m_loading.size();
            m_view.Update(0.01f);
            ++updates;
            EXPECT_LE(before - m_view.m_chunks.m_loading.size(), 1u) << "one chunk per update";
            TestSleepMs(1);
        }
        return updates;
    }
    unsigned Models() const {
        unsigned n = 0;
        for (const auto& entry : m_view.m_chunks.m_table)
            n += entry.second->model ? 1 : 0;
        return n;
    }

    TempDir m_dir;
    TestStringArchive m_archive;
    CMapView m_view;
    float m_dt = 0.0f;
    uint32_t m_clear = 0xFF000000u;     // what lies behind the map
};

TEST_F(QvMapView, ExploredAlphaInTheSatelliteTiles) {
    SetExplored(256, 192, {{10, 10}, {20, 20}, {21, 20}, {255, 100}});
    m_view.Initialize(MV_WORLD, 0);
    ASSERT_EQ(512u, m_view.m_satelliteTexels);
    ASSERT_EQ(4u, m_view.m_satelliteTiles.size());
    uint32_t colour = 0;
    EXPECT_EQ(std::make_pair(0x33333333u, 0x33333333u), Alpha(10, 10, &colour));
    // The colour half is the satellite picture's (written first, kept by the
    // alpha blits).
    const unsigned c565 = (0x2E >> 3) << 11 | (0x8B >> 2) << 5 | (0x57 >> 3);
    EXPECT_EQ(c565 | c565 << 16, colour);
    EXPECT_EQ(std::make_pair(0x01230123u, 0x01230123u), Alpha(11, 10));
    EXPECT_EQ(std::make_pair(0x65436543u, 0x65436543u), Alpha(20, 20));
    EXPECT_EQ(std::make_pair(0u, 0u), Alpha(100, 100));
    // The last column: in the right tile, its piece moved in from the
    // picture's edge.
    EXPECT_EQ(std::make_pair(0x33333333u, 0x33333333u), Alpha(255, 100));

    // A change rewrites the blocks around it only.
    SetExplored(256, 192, {{10, 10}, {20, 20}, {21, 20}, {255, 100}, {130, 60}});
    m_view.OnExploredAreaChanged(GrRect{130 * 32, 60 * 32, 131 * 32, 61 * 32});
    EXPECT_EQ(std::make_pair(0x33333333u, 0x33333333u), Alpha(130, 60));
    EXPECT_EQ(std::make_pair(0x33333333u, 0x33333333u), Alpha(10, 10));

    // A piece that starts off the block grid starts at the block before:
    // texels 46 to 58 rewrite cells 11 to 14 of row 10, not cell 10.
    SetExplored(256, 192, {{10, 10}, {11, 10}, {20, 20}, {21, 20}, {255, 100}, {130, 60}});
    m_view.MapUpdateExploredTexture(46, 42, 58, 44);
    EXPECT_EQ(std::make_pair(0x45674567u, 0x45674567u), Alpha(11, 10));
    EXPECT_EQ(std::make_pair(0x33333333u, 0x33333333u), Alpha(10, 10)) << "outside the piece";

    // The server's grid that does not fit the picture leaves the alpha as
    // it is, with one log line.
    TestLogLines log;
    SetExplored(128, 192, {});
    m_view.OnExploredAreaChanged(GrRect{0, 0, 8192, 6144});
    m_view.OnExploredAreaChanged(GrRect{0, 0, 8192, 6144});
    EXPECT_EQ(std::make_pair(0x33333333u, 0x33333333u), Alpha(130, 60));
    EXPECT_TRUE(log.Saw(L"does not fit the satellite picture"));
    unsigned lines = 0;
    for (const std::wstring& line : log.lines)
        lines += line.find(L"does not fit") != std::wstring::npos ? 1 : 0;
    EXPECT_EQ(1u, lines);
    // Words missing at the end read as unexplored.
    SetExplored(256, 192, {{10, 10}, {200, 150}}, 100);
    m_view.OnExploredAreaChanged(GrRect{0, 0, 8192, 6144});
    EXPECT_EQ(std::make_pair(0x33333333u, 0x33333333u), Alpha(10, 10));
    EXPECT_EQ(std::make_pair(0u, 0u), Alpha(200, 150));
}

TEST_F(QvMapView, ChunkPagesArePolledBuiltOnePerUpdateFadedAndEvicted) {
    m_view.Initialize(MV_WORLD, 0);
    // Nothing in view yet.
    EXPECT_TRUE(m_view.m_chunks.m_table.empty());
    m_view.SetVisibleArea(GrRect{0, 0, 1500, 1000});       // 4 x 3 pages from (0, 0)
    EXPECT_EQ(4u, m_view.m_chunkCols);
    EXPECT_EQ(3u, m_view.m_chunkRows);
    EXPECT_EQ(12u, m_view.m_chunks.m_table.size());
    EXPECT_EQ(12u, m_view.m_chunks.m_loading.size());
    EXPECT_EQ(0u, Models());
    Settle(200);
    EXPECT_TRUE(m_view.m_chunks.m_loading.empty());
    const bool accepted = m_view.m_chunks.m_materialFlags == MAP_CHUNK_MATERIAL_ACCEPTED;
    printf("[ map view ] the device %s the two-stage chunk page material\n", accepted ? "took" : "REFUSED");
    RecordProperty("ChunkMaterial", accepted ? "accepted" : "refused");
    if (accepted) {
        // Every page but the undecodable one, which closed its file and stays
        // cached without a picture.
        EXPECT_EQ(11u, Models());
        MapChunk* bad = m_view.m_chunks.Find(MV_BAD_CHUNK[0], MV_BAD_CHUNK[1]);
        ASSERT_NE(nullptr, bad);
        EXPECT_EQ(nullptr, bad->model);
        EXPECT_EQ(nullptr, bad->file);
        // The last page built is still fading in; 0.25 s later none is.
        EXPECT_FALSE(m_view.m_chunks.m_fading.empty());
        m_view.Update(0.25f);
        EXPECT_TRUE(m_view.m_chunks.m_fading.empty());
    } else {
        // Refused: no page gets a model and no new page is made.
        EXPECT_EQ(0u, Models());
        m_view.SetVisibleArea(GrRect{3000, 3000, 4000, 4000});
        EXPECT_EQ(nullptr, m_view.m_chunks.Find(7, 7));
    }
    EXPECT_EQ(MAP_CHUNK_MATERIAL_ACCEPTED, m_view.m_chunks.m_materialFlags)
        << "the chunk pages fell back to parchment and satellite only";

    // Out of view for 10 s: dropped with their files.  Pages in view stay.
    m_view.SetVisibleArea(GrRect{4096, 4096, 5000, 5000});
    const size_t inView = m_view.m_chunkCols * m_view.m_chunkRows;
    m_view.Update(9.9f);
    EXPECT_NE(nullptr, m_view.m_chunks.Find(0, 0));
    m_view.Update(0.2f);
    EXPECT_EQ(nullptr, m_view.m_chunks.Find(0, 0));
    EXPECT_EQ(inView, m_view.m_chunks.m_table.size());
}

TEST_F(QvMapView, SettingsOutsideTheirRangeAreRefused) {
    m_view.Initialize(MV_WORLD, 0);
    AssertCapture asserts;
    m_view.SetTransparency(0.5f);
    m_view.SetTransparency(1.5f);
    EXPECT_EQ(0.5f, m_view.m_transparency);
    EXPECT_TRUE(asserts.saw("m_transparency >= 0.0f && m_transparency <= 1.0f"));
    m_view.SetDetailBlend(-0.1f);
    EXPECT_EQ(1.0f, m_view.m_amount);
    EXPECT_TRUE(asserts.saw("amount >= 0.0f && amount <= 1.0f"));
    // The bounds are the world record's origin and size: (0, 0) to (6144, 4608).
    EXPECT_EQ(6144.0f, m_view.m_worldBounds.x1);
    EXPECT_EQ(4608.0f, m_view.m_worldBounds.y1);
    EXPECT_EQ(-4608.0f, m_view.m_boundsRect.y0);
    m_view.SetViewRect(GrRect{-100, -50, 7000, 5000});
    EXPECT_EQ(-100.0f, m_view.m_frameRect.x0);
    EXPECT_EQ(-5000.0f, m_view.m_frameRect.y0);
    EXPECT_EQ(7000.0f, m_view.m_frameRect.x1);
    EXPECT_EQ(50.0f, m_view.m_frameRect.y1);

    // Marker 0 points away from the map's middle, or from the focus when
    // the two disagree; marker 1 turns once in 16 s.
    m_view.SetMapRect(GmMapRect{0, 0, 100, 100});
    const MathVec2 unset = {INFINITY, INFINITY};
    struct {
        MathVec2 focus, pos;
        float angle;
    } cases[] = {
        {{60, 50}, {100, 50}, 0.0f},
        {{60, 50}, {0, 50}, 3.14159265f},
        {{60, 50}, {55, 50}, 3.14159265f},      // middle and focus disagree: from the focus
        {{60, 50}, {50, 0}, 1.5707963f},        // up on the map (y grows downwards)
    };
    for (const auto& k : cases) {
        m_view.SetFocus(k.focus);
        m_view.SetMarkers(0, k.pos, unset);
        EXPECT_NEAR(k.angle, fabsf(m_view.m_markers[0].angle), 1e-4f) << k.pos.x << "," << k.pos.y;
    }
    m_view.SetMarkers(1, unset, MathVec2{10, 10});
    EXPECT_EQ(0.0f, m_view.m_markers[1].angle);
    m_view.Update(4.0f);
    EXPECT_NEAR(1.5f * 3.14159265f, m_view.m_markers[1].angle, 1e-4f);
    m_view.ClearMarkers();
    EXPECT_EQ(-1, m_view.m_markerIndex);
    EXPECT_TRUE(isinf(m_view.m_markers[1].pos.x));
}

}  // namespace

// World 2 at detail blend 0.5 with an explored patch (cells 40-79 across
// and down), the chunk pages built, both frontier ribbons (a border between
// points of side 0 in the west and side 1 in the east) and a quest marker;
// kept as "map_view.bmp".  The explored patch's alpha is read at its
// middle, at its soft edge and outside it; on screen the patch differs from
// the unexplored parchment around it.
TEST_F(QvMapView, PictureAtHalfDetail) {
    std::vector<std::pair<unsigned, unsigned>> cells;
    for (unsigned y = 40; y < 80; ++y)
        for (unsigned x = 40; x < 80; ++x)
            cells.push_back({x, y});
    SetExplored(256, 192, cells);
    Write(265588, GrTestSolidBmp(16, 16, 0xFFE08020u));
    Write(265590, GrTestSolidBmp(16, 16, 0xFF8040E0u));
    m_view.Initialize(MV_WORLD, MAP_VIEW_FLAG_ANIMATED);
    const GrRect all = {0, 0, 6144, 4608};     // 6 map units a pixel
    m_view.SetViewRect(all);
    m_view.SetVisibleArea(all);
    m_view.SetTransparency(1.0f);
    m_view.SetDetailBlend(0.5f);

    // The frontier: three points a side, 160 units apart, the border at
    // x 2880, off the field's 25-unit samples (a sample of exactly 0 crosses
    // nothing); the ribbons show where the other side's influence passes
    // 0.17.
    const float points[][3] = {{0, 2800, 1800}, {0, 2800, 2000}, {0, 2800, 2200},
                               {1, 2960, 1800}, {1, 2960, 2000}, {1, 2960, 2200}};
    // The world's own missions all hold side 0 in the tables: they make way
    // for a border of the test's points.
    for (unsigned mission = 0; mission < MISSIONS; ++mission)
        m_view.m_frontier.RemoveControlPoint(mission);
    unsigned id = 100000;
    for (const auto& p : points)
        m_view.m_frontier.SetControlPoint(id++, (unsigned)p[0], p[1], -p[2]);
    for (HGrModel model : m_view.m_frontierModels)
        HandleCloseSafe(model);
    m_view.m_frontierModels.Clear();
    m_view.m_frontier.BuildModels(&m_view.m_frontierModels);
    EXPECT_EQ(2u, m_view.m_frontierModels.Count()) << "both ribbons";
    for (unsigned side = 0; side < 2; ++side) {
        const unsigned kind = m_view.m_frontier.MaterialKind(side);
        printf("[ map view ] frontier side %u: %s material\n", side,
               kind == MAP_FRONTIER_MATERIAL_TWO_STAGE  ? "the device took the two-stage"
               : kind == MAP_FRONTIER_MATERIAL_ONE_LAYER ? "REFUSED two-stage, one-layer fallback"
                                                         : "no");
    }

    // A quest marker, the focus away from it.
    m_view.SetMapRect(GmMapRect{2900, 2900, 3000, 3000});
    m_view.SetFocus(MathVec2{2950, 2950});
    m_view.SetMarkers(0, MathVec2{1800, 1500}, MathVec2{1800, 1500});

    Settle(400);
    EXPECT_TRUE(m_view.m_chunks.m_loading.empty());
    EXPECT_EQ(MAP_CHUNK_MATERIAL_ACCEPTED, m_view.m_chunks.m_materialFlags);
    EXPECT_GT(Models(), 100u);
    m_dt = 0.1f;
    for (unsigned i = 0; i < 8; ++i)
        Step();
    EXPECT_TRUE(m_view.m_chunks.m_fading.empty());
    m_readBack = true;
    Step();
    ASSERT_FALSE(m_readBack) << "the frame was not drawn";
    const std::string path = TestBmpPath("map_view.bmp");
    if (!path.empty()) {
        EXPECT_TRUE(TestBmpWriteArgb(path, m_pixels.data(), 1024, 768));
    }

    // Alpha: full in the middle, the soft edge on both sides of the patch's
    // west border, none far outside.
    EXPECT_EQ(std::make_pair(0xFFFFFFFFu, 0xFFFFFFFFu), Alpha(60, 60));
    EXPECT_EQ(std::make_pair(0xDB97DB97u, 0xDB97DB97u), Alpha(40, 60));
    EXPECT_EQ(std::make_pair(0x53105310u, 0x53105310u), Alpha(39, 60));     // just outside, fading in
    EXPECT_EQ(std::make_pair(0u, 0u), Alpha(150, 100));
    // On screen: cell (60, 60) at pixel (320, 320), cell (150, 100) at
    // (800, 533).
    auto at = [&](unsigned x, unsigned y) { return m_pixels[y * 1024 + x]; };
    const uint32_t explored = at(320, 320), unexplored = at(800, 533);
    printf("[ map view ] explored %08x, unexplored %08x\n", explored, unexplored);
    EXPECT_FALSE(TestColourNear(explored, unexplored, 24)) << std::hex << explored << " " << unexplored;
}

// The parchment drawn at full strength is opaque and its stretched tiles
// meet without a band: each 64-texel tile (stretched over 512 of the
// world's texels) is paper with an 8-texel strip of ink along its right
// edge.  Over two different colours behind it the map's pixels are the
// same; right of every strip the next tile starts with paper at once (its
// left edge does not borrow the strip's ink from the opposite side).  The
// picture is kept as "map_parchment.bmp".
TEST_F(QvMapView, ParchmentOpaqueAndTilesMeetWithoutABand) {
    const uint32_t paper = 0xFFD8C090u, ink = 0xFF304060u;
    const ConstWorld* w = ConstWorldGet(MV_WORLD);
    std::vector<uint32_t> tile(64 * 64);
    for (unsigned y = 0; y < 64; ++y)
        for (unsigned x = 0; x < 64; ++x)
            tile[y * 64 + x] = x >= 56 ? ink : paper;
    for (unsigned y = 0; y < w->parchmentCY; ++y)
        for (unsigned x = 0; x < w->parchmentCX; ++x)
            Write(MvFileId(ConstWorldMapGetParchmentFile(MV_WORLD, {x, y})), GrTestBmp(64, 64, tile));
    m_view.Initialize(MV_WORLD, 0);
    const GrRect all = {0, 0, 6144, 4608};
    m_view.SetViewRect(all);
    m_view.SetVisibleArea(all);
    m_view.SetTransparency(1.0f);
    m_view.SetDetailBlend(0.0f);
    std::vector<uint32_t> pictures[2];
    const uint32_t behind[2] = {0xFF20C020u, 0xFFE02020u};
    for (unsigned k = 0; k < 2; ++k) {
        m_clear = behind[k];
        for (unsigned i = 0; i < 4; ++i)
            Step();
        m_readBack = true;
        Step();
        ASSERT_FALSE(m_readBack) << "the frame was not drawn";
        pictures[k] = m_pixels;
    }
    const std::string path = TestBmpPath("map_parchment.bmp");
    if (!path.empty()) {
        EXPECT_TRUE(TestBmpWriteArgb(path, pictures[0].data(), 1024, 768));
    }
    // Inside the edge frame's margin, one row in the middle.
    unsigned differing = 0;
    for (size_t i = 0; i < pictures[0].size(); ++i)
        differing += (i % 1024 >= 40 && i % 1024 < 984 && i / 1024 >= 40 && i / 1024 < 728) &&
                     pictures[0][i] != pictures[1][i];
    EXPECT_EQ(0u, differing) << "the map shows what lies behind it";
    const unsigned y = 300;
    auto at = [&](unsigned x) { return pictures[0][y * 1024 + x]; };
    unsigned seams = 0;
    for (unsigned x = 40; x + 4 < 984; ++x) {
        if (!TestColourNear(at(x), ink, 8) || TestColourNear(at(x + 1), ink, 8))
            continue;
        ++seams;
        for (unsigned d = 1; d <= 3; ++d)
            EXPECT_TRUE(TestColourNear(at(x + d), paper, 8)) << "seam at " << x << ": " << std::hex << at(x + d);
    }
    EXPECT_GE(seams, 2u);
}
