// Water: the surface's rings and triangles, the procedural textures'
// texels, the technique asked for, the reflection target's size, the
// built-in material files read back; the layer on a bare device (import
// and its names, heights, visibility, the caps that disable techniques and
// the validation that walks down to technique 0, rebuilds on a texture
// name); on the game window's real device every technique accepted, the
// reflection wanted and its target sized from the back buffer.
#include <gtest/gtest.h>

#include <math.h>
#include <string>

#include "base/rtl/handle.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmatfile.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtrans.h"
#include "engine/map/water/waterint.h"
#include "tests/engine/gr/grtextest.h"
#include "tests/support/screentest.h"
#include "tests/support/testbmp.h"
#include "tests/support/testsupport.h"

namespace {

// Default-like settings: amplitude, noise scale, perturbation, noise
// speed, pattern scale and speed, fresnel, specular strength and size.
WaterParams WaterTestParams(float perturb, float fresnel, float specular) {
    WaterParams p;
    p.level = -10.0f;
    p.farDistance = 33941.0f;
    const float values[9] = {0.0f, 1.0f, perturb, 1.0f, 1.0f, 1.0f, fresnel, specular, 0.1f};
    memcpy(p.values, values, sizeof(values));
    p.windX = 1.0f;
    p.windY = 0.0f;
    const uint8_t c0[4] = {0x40, 0x30, 0x20, 0x80}, c1[4] = {0x10, 0x20, 0x30, 0x60};
    memcpy(p.colour0, c0, 4);
    memcpy(p.colour1, c1, 4);
    return p;
}

std::wstring WaterTestNames(unsigned count, bool emptyFirst = false) {
    std::wstring list;
    for (unsigned i = 0; i < count; ++i) {
        if (!(emptyFirst && i == 0))
            list += L"noise" + std::to_wstring(i) + L".dds";
        list.push_back(0);
    }
    list.push_back(0);
    return list;
}

struct WaterTestRun {
    IWater* w;
    explicit WaterTestRun(IWater* water) : w(water) {}
    ~WaterTestRun() { WaterDestroy(w); }
    uint32_t Update(const WaterParams& p, float dt = 0.1f) {
        const MathVec3 focus = {0, 0, 0}, sun = {0.3f, 0.2f, 0.9f};
        const uint8_t ambient[3] = {100, 150, 200};
        uint32_t wanted = 7;
        WaterUpdate(w, dt, &focus, &sun, ambient, &p, &wanted);
        return wanted;
    }
};

}  // namespace

TEST(MapWaterPieces, SurfaceRingsAndTriangles) {
    static float v[WATER_VERTICES * 6];
    static uint16_t ix[WATER_INDICES];
    WaterSurfaceBuild(900.0f, v, ix);
    EXPECT_EQ(0.0f, v[0]);
    for (unsigned k = 0; k < WATER_VERTICES; ++k)
        EXPECT_EQ(-1.0f, v[6 * k + 5]) << k;
    // Ring a at radius (a / 15)^2 x size; vertex 23 of a ring repeats 0.
    const unsigned rings[3] = {1, 8, 15};
    for (unsigned a : rings) {
        const float* first = v + 6 * (1 + 24 * a);
        EXPECT_NEAR(900.0f * (a / 15.0f) * (a / 15.0f), first[0], 1e-3f) << a;
        EXPECT_EQ(first[0], first[6 * 23]);
        EXPECT_EQ(first[1], first[6 * 23 + 1]);
        const float* third = first + 12;
        EXPECT_NEAR(atan2f(third[1], third[0]), 2 * 6.2831855f / 23, 1e-5f);
    }
    const uint16_t fan[6] = {0, 2, 1, 0, 3, 2};
    for (unsigned k = 0; k < 6; ++k)
        EXPECT_EQ(fan[k], ix[k]);
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 24}), std::vector<uint16_t>(ix + 69, ix + 72));
    // Ring 0 to ring 1, i = 0: (1, 2, 26), (1, 26, 25); the last index
    // closes ring 14 to ring 15 (c + i with b = 336, i = 22).
    EXPECT_EQ((std::vector<uint16_t>{1, 2, 26, 1, 26, 25}), std::vector<uint16_t>(ix + 72, ix + 78));
    EXPECT_EQ(336 + 25 + 22, ix[WATER_INDICES - 1]);
    for (unsigned k = 0; k < WATER_INDICES; ++k)
        ASSERT_LT(ix[k], WATER_VERTICES);
}

TEST(MapWaterPieces, ProceduralTexels) {
    uint8_t fresnel[256 * 4];
    WaterFresnelLevel(256, 4, fresnel);
    EXPECT_EQ(255, fresnel[0]);
    EXPECT_EQ(247, fresnel[1]);
    EXPECT_EQ(99, fresnel[32]);
    EXPECT_EQ(fresnel[32], fresnel[3 * 256 + 32]);        // every row alike
    uint8_t small[2];
    WaterFresnelLevel(2, 1, small);                       // level 7: j / w = 0.5
    EXPECT_EQ((uint8_t)floor(255.0 / pow(1.5, 8)), small[1]);

    // Specular: r = 0.1 gives 59, the centre 255, r >= 0.6 nothing.
    uint8_t specular[10 * 10];
    WaterSpecularLevel(10, 10, specular);
    EXPECT_EQ(255, specular[5 * 10 + 5]);
    EXPECT_EQ(59, specular[5 * 10 + 6]);
    EXPECT_EQ(0, specular[0]);

    // Perturbation: at the centre every angle is 0, so the first byte is
    // (32 + 32 + 24 + 24) e and the second 0; level k scales by 0.75^k.
    static int8_t vu[256 * 256 * 2];
    WaterPerturbationLevel(256, 256, 0, vu);
    EXPECT_EQ(112, vu[2 * (128 * 256 + 128)]);
    EXPECT_EQ(0, vu[2 * (128 * 256 + 128) + 1]);
    WaterPerturbationLevel(4, 4, 6, vu);
    EXPECT_EQ((int8_t)lround(112 * pow(0.75, 6)), vu[2 * (2 * 4 + 2)]);
}

TEST(MapWaterPieces, WishAndReflectionSize) {
    struct Wish {
        float perturb, fresnel, specular;
        unsigned want;
    } wishes[] = {{0, 0.5f, 0, 3}, {0, 0, 0, 1}, {0.3f, 0, 0, 2}, {0.3f, 0.5f, 2, 4}, {-1, 0, 0, 1}, {0, -1, 5, 1}};
    for (const Wish& k : wishes)
        EXPECT_EQ(k.want, WaterWishedTechnique(WaterTestParams(k.perturb, k.fresnel, k.specular).values))
            << k.perturb << " " << k.fresnel << " " << k.specular;
    struct Size {
        unsigned w, h, quality, wantW, wantH;
    } sizes[] = {
        {1920, 1080, 1, 1024, 512}, {1920, 1080, 0, 512, 256}, {1024, 64, 1, 512, 64}, {1024, 64, 0, 256, 32},
        {640, 480, 1, 512, 256},    {1, 480, 1, 0, 0},         {2, 2, 0, 1, 1},        {4000, 3, 1, 16, 2},
    };
    for (const Size& k : sizes) {
        unsigned w = 9, h = 9;
        WaterReflectionSize(k.w, k.h, k.quality, &w, &h);
        EXPECT_EQ(k.wantW, w) << k.w << " x " << k.h << " q" << k.quality;
        EXPECT_EQ(k.wantH, h) << k.w << " x " << k.h << " q" << k.quality;
    }
}

TEST(MapWaterPieces, BuiltInFilesRead) {
    for (unsigned technique : {3u, 4u}) {
        SCOPED_TRACE(technique);
        unsigned bytes = 0;
        const uint8_t* data = WaterMaterialData(technique, &bytes);
        ASSERT_NE(nullptr, data);
        EXPECT_EQ((unsigned)ZMAT_HEADER_OK, ZmatCheckHeader(data, bytes));
        ZmatParams params;
        ASSERT_TRUE(ZmatReadParams(data, bytes, &params));
        EXPECT_EQ(technique == 4 ? 5u : 4u, params.textureCount);
        EXPECT_EQ(technique == 4 ? 4u : 3u, params.texTransformRange);
        EXPECT_EQ(5u, params.sortOrder);
        ZmatLayers layers;
        EXPECT_TRUE(ZmatReadLayers(data, bytes, &layers));
        EXPECT_TRUE(ZmatValidateShaderChunk(ZmatFindChunk(data, bytes, ZMAT_CHUNK_DX9S)));
        EXPECT_EQ(data, WaterMaterialData(technique, &bytes));   // made once
    }
    unsigned bytes = 1;
    EXPECT_EQ(nullptr, WaterMaterialData(2, &bytes));
    EXPECT_EQ(0u, bytes);
}

namespace {

class MapWaterLayer : public GrTextureTest {
protected:
    void SetUp() override {
        GrTextureTest::SetUp();
        GrDeviceSetDefault(m_handle);
    }
    void TearDown() override {
        GrDeviceSetDefault(nullptr);
        GrTextureTest::TearDown();
    }
    void Caps(unsigned caps) {
        GrDeviceSetModeMetric(m_handle, 0, GR_METRIC_CAPS, caps);
        GrDeviceSetModeMetric(m_handle, 0, GR_METRIC_WIDTH, 800);
        GrDeviceSetModeMetric(m_handle, 0, GR_METRIC_HEIGHT, 600);
        GrDeviceSetModeMetric(m_handle, 0, GR_METRIC_VIDEO_MEMORY, 0x8000000);
        GrDeviceSetMode(m_handle, 0);
    }
};

}  // namespace

TEST_F(MapWaterLayer, ImportQualityAndNames) {
    const uint8_t v1high[5] = {1, 0, 0, 0, 7}, v1low[5] = {1, 0, 0, 0, 0}, v2[5] = {2, 0, 0, 0, 1};
    struct Case {
        unsigned size;
        const uint8_t* data;
        unsigned quality;
    } cases[] = {{0, nullptr, 1}, {5, v1high, 1}, {5, v1low, 0}, {5, v2, 0}, {4, v1high, 0}};
    const std::wstring names = WaterTestNames(32);
    for (const Case& k : cases) {
        WaterTestRun run(WaterImport(k.size, k.data, names.c_str()));
        EXPECT_EQ(k.quality, run.w->m_reflectQuality) << k.size;
        EXPECT_EQ(names.size(), (size_t)run.w->noiseNames.Count());
        EXPECT_EQ(WATER_TECHNIQUE_NONE, run.w->m_technique);
        EXPECT_EQ(28072.0f, run.w->size);
    }
    // A short list, an empty name or none: logged, the plain noise.
    TestLogLines log;
    for (const std::wstring& list : {WaterTestNames(31), WaterTestNames(32, true), std::wstring(2, L'\0')}) {
        WaterTestRun run(WaterImport(0, nullptr, list.c_str()));
        EXPECT_EQ(0u, run.w->noiseNames.Count());
    }
    EXPECT_TRUE(log.Saw(L"31 of 32 noise texture names"));
    EXPECT_TRUE(log.Saw(L"0 of 32 noise texture names"));
    WaterTestRun none(WaterImport(0, nullptr, nullptr));
    EXPECT_EQ(0u, none.w->noiseNames.Count());
}

// A device with every cap but one that validates nothing: techniques 3,
// 2 and 1 are tried in turn and disabled; technique 0 draws, without a
// reflection.  Caps that are missing disable without a try.
TEST_F(MapWaterLayer, CapsAndValidationWalkDownToTechniqueZero) {
    AssertCapture asserts;
    struct Case {
        unsigned caps;
        float perturb, fresnel, specular;
        uint32_t enabled[5];
    } cases[] = {
        {0x80000 | 0x8000 | 0x800000, 0, 0.5f, 0, {1, 0, 0, 0, 1}},   // wish 3: 4 never tried
        {0x80000 | 0x8000 | 0x800000, 0.3f, 0.5f, 1, {1, 0, 0, 0, 0}},
        {0x80000, 0.3f, 0.5f, 1, {1, 0, 0, 0, 0}},
        {0x8000 | 0x800000, 0, 0, 0, {1, 0, 0, 0, 0}},
        {0, 0.3f, 0, 0, {1, 0, 0, 0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.caps);
        Caps(k.caps);
        WaterTestRun run(WaterImport(0, nullptr, nullptr));
        EXPECT_EQ(0u, run.Update(WaterTestParams(k.perturb, k.fresnel, k.specular)));
        EXPECT_EQ(0u, run.w->m_technique);
        for (unsigned t = 0; t < 5; ++t)
            EXPECT_EQ(k.enabled[t], run.w->techniqueEnabled[t]) << t;
        // Technique 0 keeps only the pattern.
        EXPECT_NE(nullptr, run.w->m_texturePattern);
        EXPECT_EQ(nullptr, run.w->textureReflection);
        EXPECT_EQ(nullptr, run.w->m_textureFresnel);
        EXPECT_EQ(nullptr, run.w->m_textureNoise[0]);
        EXPECT_EQ(nullptr, run.w->m_texturePerturbation);
        EXPECT_EQ(nullptr, run.w->m_textureSpecular);
        ASSERT_NE(nullptr, run.w->m_model);
        GrModel* model = IGrModelResolve(run.w->m_model);
        ASSERT_NE(nullptr, model);
        EXPECT_EQ(1u, model->m_submodel.Count());
        EXPECT_EQ(0x60302010u, model->m_submodel[0].color);
        // Stable: the next frame rebuilds nothing.
        const HGrModel before = run.w->m_model;
        run.Update(WaterTestParams(k.perturb, k.fresnel, k.specular));
        EXPECT_EQ(before, run.w->m_model);
    }
    EXPECT_EQ(0u, asserts.count());
}

TEST_F(MapWaterLayer, HeightVisibilityAndRebuilds) {
    Caps(0);
    WaterTestRun run(WaterCreate());
    WaterParams p = WaterTestParams(0, 0, 0);
    run.Update(p);
    EXPECT_EQ(10.0f, WaterGetHeight(run.w));               // no waves: minus the level
    EXPECT_EQ(33941.0f, run.w->size);
    TArray<HGrModel> models;
    WaterRender(run.w, &models);
    ASSERT_EQ(1u, models.Count());
    EXPECT_EQ(run.w->m_model, models[0]);

    // Waves: 2 x amplitude x (0.25 sin p2 + 0.5 sin p3 + 0.75 sin p4) - level,
    // the phases sharing one clock: the height stays within the sum.
    p.values[WATER_WAVE_AMPLITUDE] = 4.0f;
    for (unsigned i = 0; i < 10; ++i) {
        run.Update(p, 0.37f);
        EXPECT_LE(fabsf(WaterGetHeight(run.w) - 10.0f), 2 * 4.0f * 1.5f + 1e-4f);
    }

    // Both alphas 0: not drawn.
    p.colour0[3] = p.colour1[3] = 0;
    EXPECT_EQ(0u, run.Update(p));
    EXPECT_EQ(0u, run.w->visible);
    models.Truncate(0);
    WaterRender(run.w, &models);
    EXPECT_EQ(0u, models.Count());
    p.colour1[3] = 255;
    EXPECT_EQ(0u, run.Update(p));
    EXPECT_EQ(1u, run.w->visible);

    // A pattern name drops everything; the next update builds again.
    const HGrModel before = run.w->m_model;
    WaterSetTexture0(run.w, L"pattern.dds");
    EXPECT_EQ(nullptr, run.w->m_model);
    EXPECT_EQ(WATER_TECHNIQUE_NONE, run.w->m_technique);
    EXPECT_EQ(std::wstring(L"pattern.dds"), std::wstring(run.w->texture0.Ptr()));
    run.Update(p);
    EXPECT_NE(nullptr, run.w->m_model);
    EXPECT_EQ(0u, run.w->m_technique);
    (void)before;
    // Another far distance rebuilds at that radius.
    p.farDistance = 1000.0f;
    run.Update(p);
    EXPECT_EQ(1000.0f, run.w->size);
    EXPECT_NE(nullptr, run.w->m_model);
}

namespace {

const unsigned WATER_W = 160, WATER_H = 120;
const uint32_t WATER_CLEAR = 0xFF303030;
const uint32_t WATER_FOG = 0xFF00C000;

// The game window's real device.  The scene (when a water is set): the
// water at height 0 seen from (0, -400, -150) toward the origin (z grows
// downward), a red box standing above it beyond the origin; the box is
// drawn into the reflection target from the mirrored camera first.
class MapWaterDevice : public SceneWindowTest {
protected:
    MapWaterDevice() : SceneWindowTest(WATER_W, WATER_H) {}
    void TearDown() override {
        HandleCloseSafe(m_box);
        HandleCloseSafe(m_mirrorBox);
        HandleCloseSafe(m_sky);
        WaterDestroy(m_water);
        m_water = nullptr;
        SceneWindowTest::TearDown();
    }
    void MakeBox() {
        const uint32_t red = 0xFFFF0000;
        HGrMaterial material = GrMaterialCreateSolidEx(&red, GR_MATERIAL_DISABLE_CULLING, 0);
        const MathVec3 lo = {-60, 60, -140}, hi = {60, 160, -30};
        HGrGeoset geoset = GrBuildBoxGeoset(&lo, &hi);
        const void* geometry = geoset;
        m_box = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
        m_mirrorBox = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
        HandleClose(geoset);
        HandleClose(material);
        // A blue sky high above, seen only in the reflection.
        const uint32_t blue = 0xFF2040C0;
        HGrMaterial skyMaterial = GrMaterialCreateSolidEx(&blue, GR_MATERIAL_DISABLE_CULLING, 0);
        const GrRect skyRect = {-6000, -6000, 6000, 6000};
        m_sky = GrBuildRectModel(&skyRect, -1500.0f, 0, skyMaterial);
        HandleClose(skyMaterial);
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
        GrModelStoreWorldTransform(m_box, 0);
        GrModelStoreWorldTransform(m_mirrorBox, 0);
        if (m_sky)
            GrModelStoreWorldTransform(m_sky, 0);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
    }
    void DrawScene() override {
        MapWaterDevice* t = this;
        if (!t->m_water) {
            GrDeviceClear(t->m_device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, &WATER_CLEAR);
            return;
        }
        t->Camera(false);
        const MathVec3 eye = {0, -400, -150}, target = {0, 0, 0};
        // The reflection, from the camera mirrored in the surface (its up
        // kept, as the map draws it: the picture comes out upside down).
        GrTransformPush(GR_TRANSFORM_VIEW);
        GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
        const MathVec3 mirrorEye = {eye.x, eye.y, -eye.z}, mirrorUp = {0, 0, -1};
        GrTransformLookAt(GR_TRANSFORM_VIEW, &mirrorEye, &target, &mirrorUp);
        TArray<HGrModel> reflected;
        if (t->m_mirrorBox)
            reflected.Add(t->m_mirrorBox);
        if (t->m_sky)
            reflected.Add(t->m_sky);
        GrModelBindTransforms(reflected.Count(), reflected.Ptr());
        WaterRenderReflection(t->m_water, 0, &reflected);
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        // The scene, over the reflection's depths (as the game view clears
        // after the reflection).
        GrDeviceClear(t->m_device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, &WATER_CLEAR);
        const unsigned fog = t->m_fog ? WATER_FOG : 0;
        GrDeviceSetFog(t->m_device, &fog, t->m_fog ? 100.0f : 0.0f, t->m_fog ? 700.0f : 0.0f);
        TArray<HGrModel> models;
        if (t->m_box)
            models.Add(t->m_box);
        WaterRender(t->m_water, &models);
        GrModelBindTransforms(models.Count(), models.Ptr());
        GrDeviceRenderModels(t->m_device, models.Count(), models.Ptr(), 0);
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
        const unsigned none = 0;
        GrDeviceSetFog(t->m_device, &none, 0.0f, 0.0f);
    }
    // The camera's transforms pushed and, outside a frame, the water updated
    // for them (as the map's update does before drawing).
    void Camera(bool update) {
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        GrTransformPush(GR_TRANSFORM_VIEW);
        GrTransformSetPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 5000.0f, (float)WATER_W / WATER_H,
                                  GR_PERSPECTIVE_VERTICAL);
        const MathVec3 eye = {0, -400, -150}, target = {0, 0, 0}, up = {0, 0, -1};
        GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
        GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
        const MathVec3 sun = {0.0f, -0.7f, 0.7f};
        const uint8_t ambient[3] = {255, 255, 255};
        if (update) {
            m_wanted = 7;
            WaterUpdate(m_water, 0.0f, &target, &sun, ambient, &m_params, &m_wanted);
        }
    }
    std::vector<uint32_t> Frame() {
        Camera(true);
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
        for (unsigned i = 0; i < 3; ++i)
            Step();
        m_readBack = true;
        Step();
        EXPECT_FALSE(m_readBack) << "the frame was not drawn";
        return m_pixels;
    }

    IWater* m_water = nullptr;
    WaterParams m_params = {};
    uint32_t m_wanted = 0;
    HGrModel m_box = nullptr, m_mirrorBox = nullptr, m_sky = nullptr;
    bool m_fog = false;
};

int WaterRed(uint32_t c) { return (int)((c >> 16) & 0xFF); }
int WaterGreen(uint32_t c) { return (int)((c >> 8) & 0xFF); }

}  // namespace

// Wine's device: shaders, pixel shaders and multi-pass materials, no
// program materials; every technique's material is accepted (3 and 4 from
// the built-in files), the reflection wanted and its target sized from the
// back buffer.
TEST_F(MapWaterDevice, EveryTechniqueOnTheRealDevice) {
    const unsigned caps = GrDeviceGetMetric(nullptr, GR_METRIC_CAPS);
    EXPECT_TRUE(caps & WATER_CAP_SHADERS);
    EXPECT_TRUE(caps & WATER_CAP_PIXEL);
    EXPECT_TRUE(caps & WATER_CAP_MULTIPASS);
    EXPECT_FALSE(caps & WATER_CAP_PROGRAMS);
    unsigned width = 0, height = 0;
    const bool memory = GrDeviceGetMetric(nullptr, GR_METRIC_VIDEO_MEMORY) >= 0x4000000u;
    WaterReflectionSize(WATER_W, WATER_H, memory ? 1 : 0, &width, &height);
    struct Wish {
        float perturb, fresnel, specular;
        unsigned technique;
    } wishes[] = {{0, 0, 0, 1}, {0.3f, 0, 0, 2}, {0.3f, 0.5f, 0, 3}, {0.3f, 0.5f, 1, 4}};
    for (const Wish& k : wishes) {
        SCOPED_TRACE(k.technique);
        WaterTestRun run(WaterImport(0, nullptr, nullptr));
        EXPECT_EQ(1u, run.Update(WaterTestParams(k.perturb, k.fresnel, k.specular)));
        EXPECT_EQ(k.technique, run.w->m_technique);
        EXPECT_EQ(width, run.w->reflectionWidth);
        EXPECT_EQ(height, run.w->reflectionHeight);
        EXPECT_NE(nullptr, run.w->textureReflection);
        EXPECT_EQ(k.technique == 1, run.w->m_textureNoise[0] != nullptr);
        EXPECT_EQ(k.technique >= 3, run.w->m_textureFresnel != nullptr);
        EXPECT_EQ(k.technique == 4, run.w->m_textureSpecular != nullptr);
        if (k.technique == 1) {
            EXPECT_NE(nullptr, run.w->m_material[31]);
        }
        // Colour 1 opaque: drawn, no reflection wanted.
        WaterParams opaque = WaterTestParams(k.perturb, k.fresnel, k.specular);
        opaque.colour1[3] = 255;
        EXPECT_EQ(0u, run.Update(opaque));
    }
}

// Technique 3 over a red box: its mirror image shows in the water below
// it, the water beside it reflects the blue sky and does not turn red;
// with fog on, the far water takes the fog colour.  Kept as "water.bmp".
TEST_F(MapWaterDevice, TechniqueThreeMirrorsTheBox) {
    m_water = WaterImport(0, nullptr, nullptr);
    m_params = WaterTestParams(0.0f, 0.05f, 0.0f);
    m_params.level = 0.0f;
    const uint8_t absorb[4] = {255, 255, 255, 255}, pattern[4] = {0, 0, 0, 8};
    memcpy(m_params.colour0, absorb, 4);
    memcpy(m_params.colour1, pattern, 4);
    MakeBox();
    std::vector<uint32_t> pixels = Frame();
    ASSERT_EQ(WATER_W * WATER_H, pixels.size());
    EXPECT_EQ(3u, m_water->m_technique);
    EXPECT_EQ(1u, m_wanted);
    const std::string path = TestBmpPath("water.bmp");
    if (!path.empty()) {
        EXPECT_TRUE(TestBmpWriteArgb(path, pixels.data(), WATER_W, WATER_H));
    }
    // The box: the red rows of the middle column.
    const unsigned cx = WATER_W / 2;
    int top = -1, bottom = -1;
    for (unsigned y = 0; y < WATER_H; ++y)
        if ((pixels[y * WATER_W + cx] & 0xFFFFFF) == 0xFF0000) {
            if (top < 0)
                top = (int)y;
            bottom = (int)y;
        }
    ASSERT_GE(top, 0) << "no box";
    // Below it, its mirror image: red over green.
    unsigned mirrored = 0;
    for (int y = bottom + 2; y < (int)WATER_H && y < bottom + 2 + (bottom - top); ++y) {
        const uint32_t c = pixels[y * WATER_W + cx];
        mirrored += WaterRed(c) > 100 && WaterRed(c) > 2 * WaterGreen(c) + 20;
    }
    EXPECT_GT(mirrored, 3u);
    // Beside it, at the same rows, none.
    for (int y = bottom + 2; y < (int)WATER_H && y < bottom + 2 + (bottom - top); ++y) {
        const uint32_t c = pixels[y * WATER_W + 5];
        EXPECT_FALSE(WaterRed(c) > 100 && WaterRed(c) > 2 * WaterGreen(c) + 20) << y << std::hex << " " << c;
    }

    // Fog from 100 to 700 units: the far water (just below the horizon,
    // well beyond 700 units) takes the fog colour, the near water (the
    // bottom row, under 300 units away) keeps most of its own.
    const unsigned farRow = (unsigned)top + 4, nearRow = WATER_H - 1;
    const uint32_t farClear = pixels[farRow * WATER_W + 5], nearClear = pixels[nearRow * WATER_W + cx];
    m_fog = true;
    std::vector<uint32_t> fogged = Frame();
    m_fog = false;
    ASSERT_EQ(WATER_W * WATER_H, fogged.size());
    const uint32_t farFog = fogged[farRow * WATER_W + 5], nearFog = fogged[nearRow * WATER_W + cx];
    EXPECT_TRUE(TestColourNear(WATER_FOG, farFog, 24)) << std::hex << farClear << " -> " << farFog;
    EXPECT_FALSE(TestColourNear(WATER_FOG, nearFog, 60)) << std::hex << nearClear << " -> " << nearFog;
    EXPECT_GT(WaterGreen(nearFog), WaterGreen(nearClear)) << std::hex << nearClear << " -> " << nearFog;
}

// A back buffer under 2 x 2: no target, technique 0, and the reflecting
// techniques neither tried nor disabled until the back buffer grows.
TEST_F(MapWaterLayer, TinyBackBufferWaitsForItsTarget) {
    AssertCapture asserts;
    Caps(0x80000 | 0x8000 | 0x800000);
    GrDeviceSetModeMetric(m_handle, 0, GR_METRIC_WIDTH, 1);
    GrDeviceSetMode(m_handle, 0);
    WaterTestRun run(WaterImport(0, nullptr, nullptr));
    const WaterParams p = WaterTestParams(0.3f, 0.5f, 0);
    EXPECT_EQ(0u, run.Update(p));
    EXPECT_EQ(0u, run.w->m_technique);
    EXPECT_EQ(nullptr, run.w->textureReflection);
    EXPECT_EQ(1u, run.w->waitingForTarget);
    for (unsigned t = 0; t < 5; ++t)
        EXPECT_EQ(1u, run.w->techniqueEnabled[t]) << t;
    const HGrModel before = run.w->m_model;
    run.Update(p);
    EXPECT_EQ(before, run.w->m_model);          // no rebuild while waiting
    // Grown: built again, and this device refuses 3, 2 and 1 in turn.
    Caps(0x80000 | 0x8000 | 0x800000);
    run.Update(p);
    EXPECT_EQ(0u, run.w->waitingForTarget);
    EXPECT_EQ(0u, run.w->m_technique);
    const uint32_t after[5] = {1, 0, 0, 0, 1};
    for (unsigned t = 0; t < 5; ++t)
        EXPECT_EQ(after[t], run.w->techniqueEnabled[t]) << t;
    EXPECT_EQ(0u, asserts.count());
}

// A water that no update reached (a map without an environment) draws
// nothing and asserts nothing.
TEST(MapWaterPieces, NeverUpdatedDrawsNothing) {
    AssertCapture asserts;
    WaterTestRun run(WaterCreate());
    TArray<HGrModel> models;
    WaterRender(run.w, &models);
    EXPECT_EQ(0u, models.Count());
    EXPECT_EQ(0u, asserts.count());
}
