// Cloud layers: the disc, the alpha byte by camera altitude (at the layer's
// height nothing, 500 units off the full opacity), alpha textures from the
// terrain's heights (one per distinct height, at most five), the selection
// rebuilt when a region joins the map-wide record, and drawing that stops
// at the first invisible layer.
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grimage.h"

#include "engine/gr/grmodel.h"
#include "engine/gr/grtex.h"
#include "engine/map/environment/env.h"
#include "engine/map/terrain/terrain.h"
#include "tests/engine/gr/grtextest.h"
#include "tests/support/testsupport.h"

namespace {

const MapParams ENVCLOUD_TEST_PARAMS = {{0.0f, 0.0f, 3072.0f, 3072.0f}, 0, {}};

EnvRecord* EnvCloudTestRecord(Environment* env, float height, float fade) {
    EnvRecord* rec = new EnvRecord;
    rec->flags = ENV_OVERRIDE_CLOUDS;
    rec->settings.cloudTexture = EnvNameIntern(L"clouds.dds");
    rec->settings.cloudHeight = height;
    rec->settings.cloudFade = fade;
    rec->settings.cloudOpacity = 1.0f;
    rec->index = env->envArray.Count();
    env->envArray.Add(rec);
    return rec;
}

}  // namespace

TEST(MapEnvCloud, DiscGeometry) {
    static EnvSkyVertex vertices[ENV_CLOUD_VERTICES];
    static uint16_t indices[ENV_CLOUD_TRIANGLES * 3];
    ASSERT_EQ(169u, (unsigned)ENV_CLOUD_VERTICES);
    ASSERT_EQ(300u * 3, EnvCloudDiscBuild(vertices, indices));
    EXPECT_EQ(0xFFFFFFFFu, vertices[0].diffuse);
    EXPECT_EQ(0.0f, vertices[1].x);                         // ring 0 on the centre
    EXPECT_EQ(0xFFFFFFFFu, vertices[1].diffuse);
    EXPECT_FLOAT_EQ(28072.0f, vertices[1 + 6 * 24].x);      // the rim
    EXPECT_EQ(0x00FFFFFFu, vertices[1 + 6 * 24].diffuse);
    EXPECT_FLOAT_EQ(0.5f, vertices[1 + 6 * 24].u);
    EXPECT_EQ((uint32_t)lroundf((1 - 0.25f) * 255) << 24 | 0xFFFFFFu, vertices[1 + 3 * 24].diffuse);
    const uint16_t fan[6] = {0, 1, 2, 0, 2, 3};
    for (unsigned k = 0; k < 6; ++k)
        EXPECT_EQ(fan[k], indices[k]);
    EXPECT_EQ(0, indices[69]);
    EXPECT_EQ(24, indices[70]);
    EXPECT_EQ(1, indices[71]);
    const uint16_t ring[6] = {1, 26, 2, 1, 25, 26};
    for (unsigned k = 0; k < 6; ++k)
        EXPECT_EQ(ring[k], indices[72 + k]);
}

TEST(MapEnvCloud, AlphaByteByCameraAltitude) {
    struct Case {
        float altitude, height, opacity, weight;
        unsigned alpha;
    } cases[] = {
        {1000, 1000, 0.8f, 1, 0},           // at the layer's height
        {1250, 1000, 0.8f, 1, 51},          // 250 above: t = 0.5
        {750, 1000, 0.8f, 1, 51},
        {1500, 1000, 0.8f, 1, 204},         // 500 off: the full opacity
        {-9000, 1000, 0.8f, 0.5f, 102},
        {5000, 1000, 1, 1, 255},
    };
    for (const Case& k : cases)
        EXPECT_EQ(k.alpha, EnvCloudAlphaByte(k.altitude, k.height, k.opacity, k.weight)) << k.altitude;
}

TEST(MapEnvCloud, AlphaTexturesPerHeight) {
    AssertCapture asserts;
    TestLogLines log;
    const float rect[4] = {0, 0, 3072, 3072};
    ITerrain* terrain = TerrainCreate(rect, 0);                 // flat, altitude 100
    ASSERT_NE(nullptr, terrain);
    Environment* env = EnvCreate(&ENVCLOUD_TEST_PARAMS);
    ASSERT_NE(nullptr, env);
    // Height 200, fade 0.5: band 200 from altitude 0, so 100 gives 0.5.
    EnvCloudTestRecord(env, 200, 0.5f);
    EnvCloudTestRecord(env, 200, 0.25f);                        // the same height: shared
    EnvCloudTestRecord(env, 1000, 0.1f);                        // far above the ground
    EnvCloudTestRecord(env, 100, 0.25f);                        // at the ground: 0
    EnvCloudTestRecord(env, 300, 0.0f);                         // no fade: none
    EnvCloudTestRecord(env, 400, 0.1f);
    EnvCloudTestRecord(env, 500, 0.1f);
    EnvCloudTestRecord(env, 600, 0.1f);                         // a sixth height
    EnvCloudBuildAlphaTextures(&env->clouds, terrain);
    const float heights[5] = {200, 1000, 100, 400, 500};
    const unsigned alphas[3] = {128, 255, 0};
    for (unsigned k = 0; k < 5; ++k) {
        ASSERT_NE(nullptr, env->clouds.alphaTextures[k]) << k;
        EXPECT_EQ(heights[k], env->clouds.alphaHeights[k]);
    }
    for (unsigned k = 0; k < 3; ++k) {
        const unsigned a = GrTextureSampleAlpha(env->clouds.alphaTextures[k], {0.5f, 0.5f}, 0);
        EXPECT_NEAR((int)alphas[k], (int)a, 1) << k;
    }
    EXPECT_TRUE(log.Saw(L"Maps can have a maximum of 5 cloud alpha textures."));

    // Layers: the region at 200 with its alpha texture, then the map-wide
    // record (no cloud texture: no model).
    env->clouds.m_selectArray.Truncate(0);
    env->clouds.m_selectArray.Add({ENV_KEY_GLOBAL, 1.0f});
    const MathVec3 wind = {1, 0, 0};
    EnvCloudUpdate(&env->clouds, 0.1f, &wind);
    EXPECT_EQ(nullptr, env->clouds.models[0]);
    env->clouds.m_selectArray.Truncate(0);
    env->clouds.m_selectArray.Add({0, 0.8f});
    env->clouds.m_selectArray.Add({ENV_KEY_GLOBAL, 0.2f});
    EnvCloudUpdate(&env->clouds, 0.1f, &wind);               // folds to the same word: rebuilt all the same
    ASSERT_NE(nullptr, env->clouds.models[0]);
    EXPECT_EQ(1u, env->clouds.hasAlpha[0]);
    TArray<HGrModel> models(4);
    const MathVec3 above = {0, 0, -450};                        // 250 above the layer
    EnvCloudRender(&env->clouds, &above, &models);
    ASSERT_EQ(1u, models.Count());
    GrModel* m = IGrModelResolve(models[0]);
    ASSERT_NE(nullptr, m);
    EXPECT_EQ((uint32_t)lroundf(0.25f * 0.8f * 255) << 24 | 0xFFFFFFu, m->m_submodel[0].color);
    models.Truncate(0);
    const MathVec3 inside = {0, 0, -200};
    EnvCloudRender(&env->clouds, &inside, &models);
    EXPECT_EQ(0u, models.Count());
    EnvDestroy(env);
    TerrainDestroy(terrain);
    EXPECT_EQ(0u, asserts.count());
}

namespace {

// A device that validates no material (no back end behind its queues).
class MapEnvCloudBare : public GrTextureTest {
protected:
    void SetUp() override {
        GrTextureTest::SetUp();
        GrDeviceSetDefault(m_handle);
        GrDeviceSetModeMetric(m_handle, 0, GR_METRIC_CAPS, 0x80000 | 0x8000 | 0x800000);
        GrDeviceSetMode(m_handle, 0);
    }
    void TearDown() override {
        GrDeviceSetDefault(nullptr);
        GrTextureTest::TearDown();
    }
};

}  // namespace

// The layer's material with its alpha texture refused, then the plain one
// refused too: no model, no alpha, nothing drawn, nothing asserted.
TEST_F(MapEnvCloudBare, RefusedMaterialsLeaveNoLayer) {
    AssertCapture asserts;
    const float rect[4] = {0, 0, 3072, 3072};
    ITerrain* terrain = TerrainCreate(rect, 0);                 // flat, altitude 100
    ASSERT_NE(nullptr, terrain);
    Environment* env = EnvCreate(&ENVCLOUD_TEST_PARAMS);
    ASSERT_NE(nullptr, env);
    // A cloud texture that loads, so the materials are made and offered.
    const std::wstring file = m_dir.file(L"cloudbare.dds");
    std::vector<uint32_t> white(8 * 8, 0xFFFFFFFFu);
    const void* levels[1] = {white.data()};
    ASSERT_TRUE(GrImageSaveFile(file.c_str(), levels, nullptr, GR_FORMAT_ARGB_8888, Coord2u{8, 8}, 1));
    EnvRecord* rec = EnvCloudTestRecord(env, 200, 0.5f);
    EnvNameRelease(rec->settings.cloudTexture);
    rec->settings.cloudTexture = EnvNameIntern(file.c_str());
    EnvCloudBuildAlphaTextures(&env->clouds, terrain);
    ASSERT_NE(nullptr, env->clouds.alphaTextures[0]);
    HGrTexture probe = GrTextureCreateFromFile(file.c_str(), 0);
    ASSERT_NE(nullptr, probe);
    HandleClose(probe);
    env->clouds.m_selectArray.Truncate(0);
    env->clouds.m_selectArray.Add({0, 1.0f});
    const MathVec3 wind = {1, 0, 0};
    EnvCloudUpdate(&env->clouds, 0.1f, &wind);
    EXPECT_EQ(nullptr, env->clouds.models[0]);
    EXPECT_EQ(0u, env->clouds.hasAlpha[0]);
    TArray<HGrModel> models(4);
    const MathVec3 above = {0, 0, -450};
    EnvCloudRender(&env->clouds, &above, &models);
    EXPECT_EQ(0u, models.Count());

    EnvDestroy(env);
    TerrainDestroy(terrain);
    EXPECT_EQ(0u, asserts.count());
}
