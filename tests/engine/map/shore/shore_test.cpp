// Shore lines: the layer's bytes (written here from the format) and damaged
// copies refused by result, an open 2-point chain's strip (4 vertices, 6
// indices, inner alphas 0), a loop's orientation, the cut at a cell edge,
// the wave phases, the shore colour, the window moving over the map
// without rebuilding the cells it keeps, and the multi-pass material
// accepted by the real device.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/map/services/mschunk.h"
#include "engine/map/shore/shore.h"
#include "tests/support/screentest.h"
#include "tests/support/testfuzz.h"
#include "tests/support/testsupport.h"

namespace {

const MapParams SHORE_TEST_PARAMS = {{0.0f, 0.0f, 30720.0f * 2, 30720.0f * 2}, 0, {}};   // 20 x 20 cells
const wchar_t SHORE_TEST_DEPS[] = L"surf.dds\0foam.dds\0";

struct ShoreTestChain {
    uint32_t flags = 0;
    float height = -10.0f, alpha = 0.5f, frequency = 0.5f;
    std::vector<MathVec2> points;
    uint32_t texture = 0;
};

std::vector<uint8_t> ShoreTestBytes(const std::vector<ShoreTestChain>& chains) {
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) { out.insert(out.end(), (uint8_t*)&v, (uint8_t*)&v + 4); };
    auto f32 = [&](float v) { out.insert(out.end(), (uint8_t*)&v, (uint8_t*)&v + 4); };
    u32(SHORE_SIGNATURE);
    u32(SHORE_VERSION);
    u32((uint32_t)chains.size());
    for (const ShoreTestChain& c : chains) {
        u32(c.flags);
        f32(c.height);
        f32(c.alpha);
        f32(c.frequency);
        u32((uint32_t)c.points.size());
        for (const MathVec2& p : c.points) {
            f32(p.x);
            f32(p.y);
        }
        u32(c.texture);
    }
    TArray<uint8_t> end(8);
    MsChunkWrite(MAP_STAGE_BLOAT, MS_CHUNK_END_TAG, 0, nullptr, &end);
    out.insert(out.end(), end.Ptr(), end.Ptr() + end.Count());
    return out;
}

IShore* ShoreTestImport(const std::vector<uint8_t>& bytes) {
    return ShoreImport(&SHORE_TEST_PARAMS, (unsigned)bytes.size(), bytes.data(), SHORE_TEST_DEPS);
}

ShoreChain ShoreTestChainOf(std::initializer_list<MathVec2> points, bool loop) {
    ShoreChain c;
    for (const MathVec2& p : points)
        c.points.Add(p);
    c.loop = loop;
    c.alpha = 0.5f;
    c.height = -9.0f;
    return c;
}

}  // namespace

TEST(MapShoreData, ImportAndDamagedData) {
    AssertCapture asserts;
    ShoreTestChain a;
    a.points = {{100, 100}, {500, 100}, {900, 300}};
    ShoreTestChain b;
    b.flags = 1;
    b.points = {{5000, 5000}, {6000, 5000}, {6000, 6000}};
    b.texture = 1;
    const std::vector<uint8_t> good = ShoreTestBytes({a, b});
    IShore* shore = ShoreTestImport(good);
    ASSERT_NE(nullptr, shore);
    ASSERT_EQ(2u, shore->chains.Count());
    EXPECT_STREQ(L"foam.dds", shore->chains[1]->texture);
    EXPECT_EQ(1u, shore->chains[1]->loop);
    EXPECT_EQ(900.0f, shore->chains[0]->bounds[2]);
    EXPECT_EQ(300.0f, shore->chains[0]->bounds[3]);
    EXPECT_EQ(20, shore->gridDims[0]);
    ShoreDestroy(shore);

    struct Case {
        const char* what;
        ShoreTestChain chain;
    } bad[] = {{"alpha above 1", a}, {"one point", a}, {"texture beyond the list", a}};
    bad[0].chain.alpha = 1.5f;
    bad[1].chain.points = {{1, 1}};
    bad[2].chain.texture = 2;
    for (const Case& k : bad)
        EXPECT_EQ(nullptr, ShoreTestImport(ShoreTestBytes({k.chain}))) << k.what;
    std::vector<uint8_t> version = good;
    version[4] = 2;
    EXPECT_EQ(nullptr, ShoreTestImport(version));
    EXPECT_TRUE(ImgFuzzCases(good, 17, 200, [](const uint8_t* data, unsigned size) {
        ShoreDestroy(ShoreImport(&SHORE_TEST_PARAMS, size, data, SHORE_TEST_DEPS));
    }));
    EXPECT_EQ(0u, asserts.count());
}

TEST(MapShore, Strips) {
    TArray<ShoreVertex> v(16);
    TArray<uint16_t> idx(16);
    // An open chain of two points: one quad, the inner vertices transparent.
    ShoreChain open = ShoreTestChainOf({{100, 100}, {1000, 100}}, false);
    ASSERT_TRUE(ShoreBuildStrip(&open, 0, 0, 128, 112, &v, &idx));
    ASSERT_EQ(4u, v.Count());
    ASSERT_EQ(6u, idx.Count());
    unsigned inner = 0;
    for (const ShoreVertex& x : v)
        if (x.v == 0.0f) {
            ++inner;
            EXPECT_EQ(0u, x.argb >> 24);
            EXPECT_EQ(-10.0f, x.z);
        } else {
            EXPECT_EQ(-5.0f, x.z);
            EXPECT_EQ(0x00FFFFFFu, x.argb);
        }
    EXPECT_EQ(2u, inner);
    // The strip lies 96 units (112 texels) off the line, to its left.
    float outerY = 0;
    for (const ShoreVertex& x : v)
        if (x.v == 1.0f)
            outerY = x.y;
    EXPECT_FLOAT_EQ(196.0f, outerY);
    EXPECT_FLOAT_EQ(900.0f * 112.0f / (96.0f * 128.0f), fmaxf(v[0].u, fmaxf(v[1].u, fmaxf(v[2].u, v[3].u))));

    // A three-point open chain: the middle point has the chain's alpha.
    ShoreChain three = ShoreTestChainOf({{100, 100}, {500, 100}, {900, 100}}, false);
    ASSERT_TRUE(ShoreBuildStrip(&three, 0, 0, 128, 112, &v, &idx));
    EXPECT_EQ(6u, v.Count());
    EXPECT_EQ(12u, idx.Count());
    unsigned opaque = 0;
    for (const ShoreVertex& x : v)
        if (x.argb >> 24 == 127)
            ++opaque;
    EXPECT_EQ(1u, opaque);

    // A chain crossing the cell's edge at x = 3072: the cell holds the
    // segments starting inside it plus the closing pair.
    ShoreChain crossing = ShoreTestChainOf({{2000, 100}, {2800, 100}, {3500, 100}, {4000, 100}}, false);
    ASSERT_TRUE(ShoreBuildStrip(&crossing, 0, 0, 128, 112, &v, &idx));
    EXPECT_EQ(6u, v.Count());
    EXPECT_EQ(12u, idx.Count());
    ASSERT_TRUE(ShoreBuildStrip(&crossing, 3072, 0, 128, 112, &v, &idx));
    EXPECT_EQ(4u, v.Count());
    EXPECT_FALSE(ShoreBuildStrip(&crossing, 6144, 0, 128, 112, &v, &idx));

    // A loop of five points orients each point by one segment on each
    // side, and closes: five quads.
    ShoreChain loop = ShoreTestChainOf({{1000, 1000}, {2000, 1000}, {2000, 2000}, {1500, 2500}, {1000, 2000}}, true);
    ASSERT_TRUE(ShoreBuildStrip(&loop, 0, 0, 128, 112, &v, &idx));
    EXPECT_EQ(30u, idx.Count());
    EXPECT_EQ(12u, v.Count());
    for (const ShoreVertex& x : v) {
        if (x.v == 0.0f) {
            EXPECT_EQ(127u, x.argb >> 24);
        }
    }
}

TEST(MapShore, PhasesAndColour) {
    struct Case {
        float c, alpha, s;
    } cases[] = {{0.0f, 0.5f, 0.0f}, {0.5f, 0.9f, 1.0f}, {0.25f, 0.5015625f, 0.70710677f}, {1.0f - 1e-6f, 0.0f, 0.70710677f}};
    for (const Case& k : cases) {
        float alpha, s;
        ShorePhase(k.c, &alpha, &s);
        EXPECT_NEAR(k.alpha, alpha, 1e-4f) << k.c;
        EXPECT_NEAR(k.s, s, 1e-4f) << k.c;
    }
    // Bytes: c = 0 gives 127, c = 0.5 gives 229.
    float alpha, s;
    ShorePhase(0.0f, &alpha, &s);
    EXPECT_EQ(127, (int)floorf(alpha * 255.0f));
    ShorePhase(0.5f, &alpha, &s);
    EXPECT_EQ(229, (int)floorf(alpha * 255.0f));

    IShore* shore = ShoreCreate(&SHORE_TEST_PARAMS);
    const float di = 1.0f, ai = 0.5f;
    uint32_t light[5] = {0x0080FF40, 0, 0x00FF0000, 0, 0};
    memcpy(&light[1], &di, 4);
    memcpy(&light[3], &ai, 4);
    const MathVec3 dir = {0, 0, 0.5f};
    ShoreSetLighting(shore, light, &dir);
    EXPECT_NEAR(32, shore->colour[0], 1);   // floor(255 x 0.5 x 64 / 255)
    EXPECT_EQ(127, shore->colour[1]);
    EXPECT_EQ(191, shore->colour[2]);       // 0.5 x 128 / 255 + 0.5 x 1
    // A light from below gives no negative bytes.
    const MathVec3 below = {0, 0, -1};
    const uint32_t dark[5] = {0x00FFFFFF, light[1], 0, light[3], 0};
    ShoreSetLighting(shore, dark, &below);
    EXPECT_EQ(0, shore->colour[0]);
    ShoreDestroy(shore);
}

TEST(MapShore, WindowFollowsTheCamera) {
    AssertCapture asserts;
    // One chain in cell (2, 2) and one in cell (12, 2).
    ShoreTestChain a, b;
    a.points = {{2 * 3072 + 100.0f, 2 * 3072 + 100.0f}, {2 * 3072 + 900.0f, 2 * 3072 + 100.0f}};
    a.frequency = 0.0f;
    b.points = {{12 * 3072 + 100.0f, 2 * 3072 + 100.0f}, {12 * 3072 + 900.0f, 2 * 3072 + 100.0f}};
    IShore* shore = ShoreTestImport(ShoreTestBytes({a, b}));
    ASSERT_NE(nullptr, shore);
    const MathVec3 eye = {3 * 3072 + 10.0f, 3 * 3072 + 10.0f, -500};
    ShoreUpdate(shore, 0.1f, 0.0f, &eye);
    EXPECT_EQ(0, shore->active[0]);
    EXPECT_EQ(0, shore->active[1]);
    EXPECT_EQ(8, shore->active[2]);
    EXPECT_EQ(8, shore->active[3]);
    ShoreCell& cell = shore->cells[2 * SHORE_GRID + 2];
    ASSERT_EQ(1u, cell.count);
    ASSERT_NE(nullptr, cell.models[0]);
    ASSERT_NE(nullptr, cell.models[1]);
    EXPECT_EQ(0.0f, cell.periods[0]);
    const HGrModel kept = cell.models[0];
    // One cell east: the window shifts by one; the kept cell moves, its
    // models with it.
    const MathVec3 east = {4 * 3072 + 10.0f, 3 * 3072 + 10.0f, -500};
    ShoreUpdate(shore, 0.1f, 0.0f, &east);
    EXPECT_EQ(0, shore->active[0]);
    EXPECT_EQ(9, shore->active[2]);
    EXPECT_EQ(kept, shore->cells[2 * SHORE_GRID + 2].models[0]);
    // Far east: the first chain leaves, the second comes in.
    const MathVec3 distant = {13 * 3072 + 10.0f, 3 * 3072 + 10.0f, -500};
    ShoreUpdate(shore, 0.1f, 0.0f, &distant);
    EXPECT_EQ(8, shore->active[0]);
    EXPECT_EQ(18, shore->active[2]);
    ShoreCell& second = shore->cells[2 * SHORE_GRID + (12 - 8)];
    ASSERT_NE(nullptr, second.models[0]);
    EXPECT_FLOAT_EQ(2.0f, second.periods[0]);
    // A camera outside the map is clamped into it.
    const MathVec3 outside = {-1e6f, -1e6f, 0};
    ShoreUpdate(shore, 0.1f, 0.0f, &outside);
    EXPECT_EQ(0, shore->active[0]);
    EXPECT_EQ(5, shore->active[2]);
    EXPECT_EQ(0.0f, shore->camera.x);
    TArray<HGrModel> models(8);
    ShoreRender(shore, &models);
    ShoreDestroy(shore);
    EXPECT_EQ(0u, asserts.count());
}

namespace {

class MapShoreDevice : public SceneWindowTest {
protected:
    MapShoreDevice() : SceneWindowTest(64, 64) {}
};

}  // namespace

// The multi-pass material on the game window's real device: validated once,
// accepted, and used for every strip after it; without a device (the tests
// above) the fixed-function material stands in for good.
TEST_F(MapShoreDevice, MultiPassMaterialAccepted) {
    AssertCapture asserts;
    ShoreTestChain a, b;
    a.points = {{2 * 3072 + 100.0f, 2 * 3072 + 100.0f}, {2 * 3072 + 900.0f, 2 * 3072 + 100.0f}};
    b.points = {{2 * 3072 + 100.0f, 2 * 3072 + 1500.0f}, {2 * 3072 + 900.0f, 2 * 3072 + 1500.0f}};
    b.texture = 1;
    IShore* shore = ShoreTestImport(ShoreTestBytes({a, b}));
    ASSERT_NE(nullptr, shore);
    EXPECT_EQ(1u, shore->materialState);
    const MathVec3 eye = {3 * 3072 + 10.0f, 3 * 3072 + 10.0f, -500};
    ShoreUpdate(shore, 0.1f, 0.0f, &eye);
    EXPECT_EQ(2u, shore->materialState);
    ShoreCell& cell = shore->cells[2 * SHORE_GRID + 2];
    ASSERT_EQ(2u, cell.count);
    GrModel* model = IGrModelResolve(cell.models[0]);
    ASSERT_NE(nullptr, model);
    ASSERT_EQ(2u, model->m_submodel.Count());
    // Strip i reads its texture transform from slot i (the fixed-function
    // material reads none).
    for (unsigned i = 0; i < 2; ++i) {
        ASSERT_NE(nullptr, model->m_submodel[i].material);
        EXPECT_EQ(i + 1, IGrMaterialGetTexTransformRange(model->m_submodel[i].material)) << i;
    }
    ShoreDestroy(shore);
    EXPECT_EQ(0u, asserts.count());
}
