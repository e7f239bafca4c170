// Fireworks: the fade of a particle's life, the launchers firing at the
// first update, the bound on live effects, the light going to one particle
// at a time, camera-facing quads, and the map-wide settings darkened while
// a show runs and restored after it.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include "base/rtl/handle.h"
#include "engine/gr/grdyn.h"
#include "engine/map/environment/env.h"
#include "engine/map/environment/envfireworks.h"
#include "tests/support/testsupport.h"

namespace {

const MapParams FIREWORKS_TEST_PARAMS = {{-6144.0f, -6144.0f, 6144.0f, 6144.0f}, 0, {}};
const wchar_t* const FIREWORKS_TEST_TEXTURES[4] = {L"fw0.dds", L"fw1.dds", L"fw2.dds", L"fw3.dds"};

class FireworksTestIdle : public FwEffect {
public:
    bool Update(Fireworks*, float) override { return true; }
};

}  // namespace

TEST(MapFireworks, Fade) {
    struct Case {
        float j, fade;
    } cases[] = {{0.0f, 0.0f}, {0.05f, 0.5f}, {0.1f, 1.0f}, {0.39f, 1.0f}, {0.7f, 0.5f}, {1.0f, 0.0f}};
    for (const Case& k : cases)
        EXPECT_NEAR(k.fade, FireworksFade(k.j, 0.1f, 0.3f), 1e-5f) << k.j;
}

TEST(MapFireworks, LaunchersLightAndQuads) {
    AssertCapture asserts;
    const unsigned before = FireworksLiveEffects();
    Fireworks* show = FireworksCreate(FIREWORKS_TEST_TEXTURES, nullptr, 0);
    ASSERT_NE(nullptr, show);
    ASSERT_NE(nullptr, show->model);
    // A particle of the unused row, to see its quad.
    FwParticle p;
    memset(&p, 0, sizeof(p));
    p.position = {0, 0, -1000};
    p.lifetime = 10.0f;
    p.size0 = p.size1 = 100.0f;
    p.colour[0] = 1, p.colour[1] = 2, p.colour[2] = 3, p.colour[3] = 255;
    p.hold = 1.0f;
    FireworksAddParticle(show, 3, p, false);

    const MathVec3 focus = {0, 0, 0}, view = {1, 0, 0};
    FireworksUpdate(show, 0.01f, &focus, &view);
    // All three launchers fired: the flash ended in the same update, the
    // two shells fly on; the flash's particle holds the light.
    EXPECT_EQ(2u, show->effects.Count());
    EXPECT_EQ(before + 2, FireworksLiveEffects());
    ASSERT_EQ(1u, show->particles[0].Count());
    EXPECT_EQ(1u, show->particles[0][0].lightFlag);
    EXPECT_EQ(1u, show->lightBusy);
    for (unsigned k = 0; k < 3; ++k)
        EXPECT_GT(show->launchTimers[k], 0.0f);
    // A second light request waits while the light is taken.
    FireworksAddParticle(show, 1, p, true);
    EXPECT_EQ(0u, show->particles[1][0].lightFlag);

    // The quad: A = (0, 0.5, 0), B = (0, 0, 0.5) for a view along +x.
    GrDynaset* row = static_cast<GrDynaset*>(HandleGetObject(show->rows[3], HandleKey("grgm")));
    if (row) {
        ASSERT_GE(row->m_vertex.Count(), 24u * 4);
        float corner[3];
        memcpy(corner, row->m_vertex.Ptr(), sizeof(corner));
        EXPECT_FLOAT_EQ(0.0f, corner[0]);
        EXPECT_FLOAT_EQ(-50.0f, corner[1]);
        EXPECT_FLOAT_EQ(-950.0f, corner[2]);
        uint32_t diffuse;
        memcpy(&diffuse, row->m_vertex.Ptr() + 12, 4);
        EXPECT_EQ(0xFF030201u, diffuse);
    }

    // At 19 live effects a new one is destroyed at once.
    TArray<FwEffect*> fillers(32);
    while (FireworksLiveEffects() < FIREWORKS_MAX_EFFECTS)
        fillers.Add(new FireworksTestIdle);
    const unsigned flying = show->effects.Count();
    for (float& t : show->launchTimers)
        t = 0.0f;
    FireworksUpdate(show, 0.01f, &focus, &view);
    EXPECT_LE(show->effects.Count(), flying);
    EXPECT_EQ((unsigned)FIREWORKS_MAX_EFFECTS - (flying - show->effects.Count()), FireworksLiveEffects());
    for (FwEffect* e : fillers)
        delete e;
    FireworksDestroy(show);
    EXPECT_EQ(before, FireworksLiveEffects());
    for (const auto& e : asserts.entries())
        ADD_FAILURE() << e.expression << " " << e.path << ":" << e.line;
}

// A view straight up has no horizontal axis of its own: the quads keep
// the last one (here the side of a view along +x) instead of collapsing.
TEST(MapFireworks, ViewStraightUpKeepsTheQuads) {
    AssertCapture asserts;
    Fireworks* show = FireworksCreate(FIREWORKS_TEST_TEXTURES, nullptr, 0);
    ASSERT_NE(nullptr, show);
    FwParticle p;
    memset(&p, 0, sizeof(p));
    p.position = {0, 0, -1000};
    p.lifetime = 10.0f;
    p.size0 = p.size1 = 100.0f;
    p.colour[3] = 255;
    p.hold = 1.0f;
    const MathVec3 focus = {0, 0, 0}, along = {1, 0, 0}, up = {0, 0, -1};
    FireworksUpdate(show, 0.01f, &focus, &along);
    show->particles[3].Truncate(0);
    FireworksAddParticle(show, 3, p, false);
    FireworksUpdate(show, 0.01f, &focus, &up);
    GrDynaset* row = static_cast<GrDynaset*>(HandleGetObject(show->rows[3], HandleKey("grgm")));
    ASSERT_NE(nullptr, row);
    {
        ASSERT_GE(row->m_vertex.Count(), 24u * 4);
        float c0[3], c2[3];
        memcpy(c0, row->m_vertex.Ptr(), sizeof(c0));
        memcpy(c2, row->m_vertex.Ptr() + 2 * 24, sizeof(c2));
        // Opposite corners 100 units apart along y and along x (the up
        // view's second axis), none of them NaN.
        EXPECT_FLOAT_EQ(100.0f, fabsf(c2[1] - c0[1]));
        EXPECT_FLOAT_EQ(100.0f, fabsf(c2[0] - c0[0]));
        EXPECT_FLOAT_EQ(-1000.0f, c0[2]);
    }
    FireworksDestroy(show);
    EXPECT_EQ(0u, asserts.count());
}

TEST(MapFireworks, EnvironmentShowDarkensAndRestores) {
    AssertCapture asserts;
    Environment* env = EnvCreate(&FIREWORKS_TEST_PARAMS);
    ASSERT_NE(nullptr, env);
    EnvSettings& g = env->envGlobal.settings;
    g.skyTexture1 = EnvNameIntern(L"fwclouds.dds");
    g.diffuseIntensity = 0.9f;
    g.fogColor[2] = 77;
    env->sky.signature = 5;
    EnvStartFireworks(env, FIREWORKS_TEST_TEXTURES, L"fwsky.dds", nullptr, 1);
    ASSERT_NE(nullptr, env->fireworks);
    Fireworks* first = env->fireworks;
    EXPECT_EQ(0.2f, g.diffuseIntensity);
    EXPECT_EQ(0, g.fogColor[2]);
    EXPECT_EQ(nullptr, g.skyTexture1);
    EXPECT_EQ(105, g.diffuseColor[2]);
    EXPECT_EQ(255, g.ambientColor[0]);
    EXPECT_EQ(-2, env->sky.signature);
    EXPECT_EQ(1u, EnvNameRefs(L"fwclouds.dds"));          // held by the saved copy
    EnvStartFireworks(env, FIREWORKS_TEST_TEXTURES, L"fwsky.dds", nullptr, 0);
    EXPECT_EQ(first, env->fireworks);                       // a second start is ignored
    const MathVec3 focus = {0, 0, 0}, view = {0, 1, 0};
    EnvUpdate(env, nullptr, 0.05f, &focus, &view);
    TArray<HGrModel> models(8);
    EnvRender(env, &focus, &focus, &focus, &models);
    EXPECT_EQ(first->model, models[models.Count() - 1]);
    EnvStopFireworks(env);
    EXPECT_EQ(nullptr, env->fireworks);
    EXPECT_EQ(0.9f, g.diffuseIntensity);
    EXPECT_EQ(77, g.fogColor[2]);
    EXPECT_STREQ(L"fwclouds.dds", g.skyTexture1);
    EXPECT_EQ(1u, EnvNameRefs(L"fwclouds.dds"));
    EnvDestroy(env);
    EXPECT_EQ(0u, EnvNameRefs(L"fwclouds.dds"));
    EXPECT_EQ(0u, asserts.count());
}
