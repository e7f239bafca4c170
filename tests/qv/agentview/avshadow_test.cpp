// Agent shadows on a real device: the texture groups of each quality, new
// shadows staying blobs until a proximity transition hands the textures
// to the nearest, the fade-out/swap/fade-in of a transition, mode 2's one
// silhouette, large models and devices without render targets (withdrawn
// through the Direct3D proxy) keeping blobs, the silhouette extents growing
// by the margin at once and shrinking after 500 steady frames over the
// light's rectangle, and the fade and colour by camera distance and
// ambient light.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "engine/gr/grdev.h"
#include "engine/map/map.h"
#include "engine/map/mapoverlay.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdlplace.h"
#include "qv/agentview/avshadow.h"
#include "qv/pref/prapi.h"
#include "tests/engine/model/mdltest.h"
#include "tests/qv/agentview/avcharscene.h"
#include "tests/qv/agentview/avmaptest.h"

namespace {

class QvAvShadow : public MdlTest {
protected:
    void SetUp() override {
        MdlTest::SetUp();
        PrefInitialize();
        m_mode = AvShadowGetMode();
    }
    void TearDown() override {
        for (HShadow s : m_shadows)
            AvShadowClose(s);
        m_shadows.clear();
        for (HModel m : m_models)
            HandleCloseSafe(m);
        m_models.clear();
        AvShadowShutdown();
        AvShadowSetMode(m_mode);
        MapClose();
        MdlTest::TearDown();
    }
    // The device through the proxy, with capabilities withdrawn as asked,
    // and the flat map.
    void Open(bool renderTargets = true) {
        Dx9ProxyClear();
        g_dx9Proxy.noRenderTargets = !renderTargets;
        m_previousCreate = Dx9BindSetCreateProc(Dx9ProxyCreate);
        m_device = GrDeviceCreate(GR_INTERFACE_DX9, 0, nullptr);
        ASSERT_NE(nullptr, m_device);
        GrDeviceSetMode(m_device, GR_MODE_WINDOWED);
        GrDeviceSetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 64);
        GrDeviceSetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, 64);
        ASSERT_TRUE(GrDeviceValidate(m_device));
        ASSERT_TRUE(m_map.Load(AvTestMap::Flat));
    }
    // A box model of the given half width and height standing at p.
    HModel Box(float half, float height, const MathVec3& p) {
        TestMdlFile f;
        f.textures = {L"t.dds"};
        TestMdlLayeredMtl mtl;
        mtl.layers.push_back(TestMdlLayer());
        f.geometry.layered = {mtl};
        f.geometry.geosets = {AvCharSceneBox(half, height)};
        f.skeleton.cylinders = {{0, 2 * half, height, 0}, {1, half, height, 0}, {2, half, height, 0}};
        const std::wstring path = m_dir.file((L"box" + std::to_wstring(++m_files) + L".mdl").c_str());
        {
            const std::vector<uint8_t> bytes = f.Bytes();
            FILE* out = _wfopen(path.c_str(), L"wb");
            if (out) {
                fwrite(bytes.data(), 1, bytes.size(), out);
                fclose(out);
            }
        }
        HModel m = ModelCreate(path.c_str(), &p, MODEL_CREATE_NO_IMPOSTOR, nullptr);
        if (m)
            m_models.push_back(m);
        return m;
    }
    HShadow Shadow(HModel model, const MathVec3& p, bool keepFirst = false) {
        HShadow s = AvShadowCreate(model, p, keepFirst);
        if (s)
            m_shadows.push_back(s);
        return s;
    }
    static AvShadowInfo Info(HShadow s) {
        AvShadowInfo info = {};
        EXPECT_TRUE(AvShadowGetInfo(s, &info));
        return info;
    }
    // One frame of every shadow at its model's place.
    void Frame(float dt, float distance = 500.0f) {
        for (size_t i = 0; i < m_shadows.size(); ++i)
            AvShadowUpdate(m_shadows[i], m_models[i], m_points[i], 0, dt, 1.0f, distance);
        AvShadowFinishTransition();
    }
    // Shadows of n boxes in a row along x, 100 apart from the origin.
    void Row(unsigned n) {
        for (unsigned i = 0; i < n; ++i) {
            const MathVec3 p = {100.0f * (float)(i + 1), 0.0f, 0.0f};
            m_points.push_back(p);
            HModel m = Box(20.0f, 100.0f, p);
            ASSERT_NE(nullptr, m);
            ASSERT_NE(nullptr, Shadow(m, p));
        }
    }
    unsigned Silhouettes() {
        unsigned n = 0;
        for (HShadow s : m_shadows)
            n += Info(s).textureIndex >= 0;
        return n;
    }

    AvTestMap m_map;
    unsigned m_mode = 0;
    unsigned m_files = 0;
    std::vector<HModel> m_models;
    std::vector<HShadow> m_shadows;
    std::vector<MathVec3> m_points;
};

}  // namespace

// Mode 3: nine textures, all promised at first, so twelve new shadows are
// blobs; a proximity transition around the origin fades the nine nearest
// out in 0.25 s, then swaps and fades them in; a nearer newcomer later
// takes a place in the next transition and the farthest gives its up.
TEST_F(QvAvShadow, TransitionsHandTexturesToTheNearest) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_TRUE(GrDeviceGetMetric(m_device, GR_METRIC_CAPS) & 0x80000);
    AvShadowSetMode(3);
    AvShadowInitialize();
    EXPECT_EQ(9u, AvShadowGetTextureCount());
    EXPECT_NE(nullptr, AvShadowGetRenderTarget());
    ASSERT_NO_FATAL_FAILURE(Row(12));
    EXPECT_EQ(12u, AvShadowGetShadowCount());
    EXPECT_EQ(0u, Silhouettes());

    AvShadowProximityUpdate(0);
    for (unsigned i = 0; i < 12; ++i) {
        const AvShadowInfo info = Info(m_shadows[i]);
        EXPECT_EQ(i < 9, info.inTransition) << i;
        EXPECT_EQ(i < 9 ? 0 : -1, info.pendingGroup) << i;
    }
    AvShadowProximityUpdate(0);                 // ignored while one runs
    Frame(0.125f);
    EXPECT_EQ(0u, Silhouettes());               // still fading out
    EXPECT_FLOAT_EQ(0.5f, Info(m_shadows[0]).alpha);
    Frame(0.125f);                              // faded out: swapped
    EXPECT_EQ(9u, Silhouettes());
    for (unsigned i = 0; i < 12; ++i) {
        const AvShadowInfo info = Info(m_shadows[i]);
        EXPECT_EQ(i < 9 ? 0 : -1, info.group) << i;
        if (i < 9) {
            EXPECT_EQ(0.0f, info.alpha);
            EXPECT_EQ(-4.0f, info.alphaRate);
        }
    }
    Frame(0.3f);
    EXPECT_EQ(1.0f, Info(m_shadows[0]).alpha);
    EXPECT_EQ(0.0f, Info(m_shadows[0]).alphaRate);

    // A newcomer at 50 is a blob (every texture is held) until the next
    // transition, which swaps it with the farthest silhouette.
    const MathVec3 close = {50.0f, 0.0f, 0.0f};
    m_points.push_back(close);
    ASSERT_NE(nullptr, Shadow(Box(20.0f, 100.0f, close), close));
    EXPECT_EQ(-1, Info(m_shadows[12]).group);
    AvShadowProximityUpdate(0);
    EXPECT_TRUE(Info(m_shadows[12]).inTransition);
    EXPECT_TRUE(Info(m_shadows[8]).inTransition);
    EXPECT_FALSE(Info(m_shadows[7]).inTransition);
    Frame(0.3f);
    EXPECT_EQ(0, Info(m_shadows[12]).group);
    EXPECT_EQ(-1, Info(m_shadows[8]).group);
    EXPECT_EQ(9u, Silhouettes());
}

// Mode 2 gives exactly one silhouette, to the keep-first shadow at once; a
// model at least 150 wide or 200 high stays a blob even so; changing the
// mode back and forth leaves every shadow a blob.
TEST_F(QvAvShadow, ModesAndLargeModels) {
    ASSERT_NO_FATAL_FAILURE(Open());
    AvShadowSetMode(2);
    AvShadowInitialize();
    EXPECT_EQ(1u, AvShadowGetTextureCount());
    ASSERT_NO_FATAL_FAILURE(Row(3));
    const MathVec3 distant = {900.0f, 0.0f, 0.0f};
    m_points.push_back(distant);
    ASSERT_NE(nullptr, Shadow(Box(20.0f, 100.0f, distant), distant, true));
    EXPECT_EQ(1u, Silhouettes());
    EXPECT_EQ(0, Info(m_shadows[3]).group);
    AvShadowProximityUpdate(0);                 // the keep-first shadow stays first
    Frame(0.3f);
    EXPECT_EQ(1u, Silhouettes());
    EXPECT_GE(Info(m_shadows[3]).textureIndex, 0);

    struct {
        float half, height;
    } large[] = {{75.0f, 100.0f}, {20.0f, 200.0f}};
    for (auto& k : large) {
        const MathVec3 p = {0.0f, 0.0f, 0.0f};
        HShadow s = Shadow(Box(k.half, k.height, p), p, true);
        m_points.push_back(p);
        EXPECT_EQ(-1, Info(s).group) << k.half << " " << k.height;
        EXPECT_NE(nullptr, Info(s).overlay);
    }
    EXPECT_EQ(4u, AvShadowGetShadowCount());    // large ones are never regrouped

    AvShadowSetMode(4);
    EXPECT_EQ(32u, AvShadowGetTextureCount());
    AvShadowSetMode(1);
    EXPECT_EQ(0u, AvShadowGetTextureCount());
    EXPECT_EQ(nullptr, AvShadowGetRenderTarget());
    AvShadowSetMode(3);
    EXPECT_EQ(9u, AvShadowGetTextureCount());
    EXPECT_NE(nullptr, AvShadowGetRenderTarget());
    Frame(0.1f);
    EXPECT_EQ(0u, Silhouettes());

    AssertCapture asserts;
    AvShadowSetMode(5);
    EXPECT_TRUE(asserts.saw("No valid case for switch variable 'value'"));
    EXPECT_EQ(3u, AvShadowGetMode());
}

// A large model created as the focus keeps its blob, but its creation
// still regroups the other shadows around it at once: the nine nearest to
// it take the nine textures.
TEST_F(QvAvShadow, LargeFocusRegroupsTheOthers) {
    ASSERT_NO_FATAL_FAILURE(Open());
    AvShadowSetMode(3);
    AvShadowInitialize();
    ASSERT_NO_FATAL_FAILURE(Row(12));
    EXPECT_EQ(0u, Silhouettes());
    const MathVec3 p = {1200.0f, 0.0f, 0.0f};
    HShadow focus = Shadow(Box(20.0f, 200.0f, p), p, true);
    ASSERT_NE(nullptr, focus);
    m_points.push_back(p);
    EXPECT_EQ(-1, Info(focus).group);
    for (unsigned i = 0; i < 12; ++i)
        EXPECT_EQ(i >= 3 ? 0 : -1, Info(m_shadows[i]).group) << i;
    EXPECT_EQ(9u, Silhouettes());
}

// Without render targets (withdrawn by the proxy) there are no groups at
// any quality: every shadow is a blob, the focus agent's too.
TEST_F(QvAvShadow, WithoutRenderTargetsOnlyBlobs) {
    ASSERT_NO_FATAL_FAILURE(Open(false));
    EXPECT_FALSE(GrDeviceGetMetric(m_device, GR_METRIC_CAPS) & 0x80000);
    AvShadowSetMode(4);
    AvShadowInitialize();
    EXPECT_EQ(0u, AvShadowGetTextureCount());
    EXPECT_EQ(nullptr, AvShadowGetRenderTarget());
    ASSERT_NO_FATAL_FAILURE(Row(2));
    const MathVec3 p = {0.0f, 0.0f, 0.0f};
    m_points.push_back(p);
    ASSERT_NE(nullptr, Shadow(Box(20.0f, 100.0f, p), p, true));
    AvShadowProximityUpdate(0);
    Frame(0.3f);
    EXPECT_EQ(0u, Silhouettes());
    float radius = 0.0f, extents[4], scale[2];
    MapOverlayGetShape(Info(m_shadows[2]).overlay, &radius, extents, scale);
    EXPECT_FLOAT_EQ(15.0f, radius);             // scale 1 x record 1's 20 x 0.75
}

// The silhouette's extents: the margin of 10 at once, the rectangle
// (-W, -W, W + H cot θ, W) with θ the map's sun elevation clamped to 40-85
// degrees; drawn with a smaller model, the extents stay for 499 frames
// after the last growth and shrink at the 500th; the larger model again
// grows them at once.
TEST_F(QvAvShadow, ExtentsGrowAtOnceAndShrinkAfterSteadyFrames) {
    ASSERT_NO_FATAL_FAILURE(Open());
    AvShadowSetMode(2);
    AvShadowInitialize();
    uint32_t light[5];
    MapGetEnvironmentValues(1, light);
    float sun;
    memcpy(&sun, &light[4], 4);
    EXPECT_FLOAT_EQ(fminf(fmaxf(sun, 0.69813174f), 1.4835298f), AvShadowGetLightAngle());
    const MathVec3 p = {0.0f, 0.0f, 0.0f};
    m_points.push_back(p);
    HModel model = Box(20.0f, 100.0f, p);
    HModel small = Box(10.0f, 50.0f, p);
    ASSERT_NE(nullptr, model);
    ASSERT_NE(nullptr, small);
    HShadow s = Shadow(model, p, true);
    ASSERT_EQ(0, Info(s).group);                // a blob made, then handed the texture
    AvShadowUpdate(s, model, p, 0, 0.016f, 1.0f, 500.0f);
    const AvShadowInfo grown = Info(s);         // fitted afresh: grown
    // The box's bounding sphere reaches past its corners (20 √2) and its
    // top (100 up).
    EXPECT_GT(grown.maxWidth, 20.0f * sqrtf(2.0f) + 10.0f);
    EXPECT_LE(grown.maxWidth, 150.0f + 10.0f);
    EXPECT_GE(grown.maxHeight, 110.0f);
    EXPECT_LE(grown.maxHeight, 200.0f + 10.0f);
    ASSERT_NE(nullptr, grown.overlay);
    float radius = 0.0f, extents[4], scale[2];
    MapOverlayGetShape(grown.overlay, &radius, extents, scale);
    const float W = grown.maxWidth, H = grown.maxHeight, theta = AvShadowGetLightAngle();
    EXPECT_NEAR(-W, extents[0], 0.01f);
    EXPECT_NEAR(-W, extents[1], 0.01f);
    EXPECT_NEAR(W + H * cosf(theta) / sinf(theta), extents[2], 0.05f);
    EXPECT_NEAR(W, extents[3], 0.01f);

    for (unsigned i = 0; i < 499; ++i)
        AvShadowUpdate(s, small, p, 0, 0.016f, 1.0f, 500.0f);
    EXPECT_EQ(W, Info(s).maxWidth);
    EXPECT_EQ(H, Info(s).maxHeight);
    AvShadowUpdate(s, small, p, 0, 0.016f, 1.0f, 500.0f);
    EXPECT_LT(Info(s).maxWidth, W * 0.6f);
    EXPECT_LT(Info(s).maxHeight, H * 0.6f);
    MapOverlayGetShape(grown.overlay, &radius, extents, scale);
    EXPECT_NEAR(Info(s).maxWidth, extents[3], 0.01f);
    AvShadowUpdate(s, model, p, 0, 0.016f, 1.0f, 500.0f);
    EXPECT_EQ(W, Info(s).maxWidth);
    EXPECT_EQ(H, Info(s).maxHeight);
}

// The colour: f (255 - k c) per byte with k = min(1 - l / 255 + term,
// 0.75); the overlay follows the camera distance (fading from 1000 to
// 1500, or 2500 at the highest shadow quality) and a fade-out.
TEST_F(QvAvShadow, FadeAndColour) {
    struct {
        uint32_t shadow, ambient;
        float term, intensity, f;
        uint32_t rgba;
    } colours[] = {
        {0x00646464, 0xFF808080, 0.0f, 1.0f, 1.0f, 0xFFCDCDCD},      // c 100 -> 205
        {0x00C8C8C8, 0xFF101010, 0.0f, 1.0f, 1.0f, 0xFF696969},      // dark: k 0.75, c 200 -> 105
        {0x00C8C8C8, 0xFFFFFFFF, 0.5f, 1.0f, 1.0f, 0xFF9B9B9B},      // term 0.5: k 0.5 -> 155
        {0x00000000, 0xFF808080, 0.0f, 1.0f, 0.5f, 0xFF808080},      // half fade of 255
        {0x00C80064, 0xFFFFFFFF, 0.0f, 0.0f, 1.0f, 0xFFB4FF69},      // red 200 in the low byte, blue 100
    };
    for (auto& k : colours) {
        uint32_t light[5] = {k.shadow, 0, k.ambient, 0, 0};
        memcpy(&light[1], &k.term, 4);
        memcpy(&light[3], &k.intensity, 4);
        EXPECT_EQ(k.rgba, AvShadowColor(light, k.f)) << std::hex << k.shadow << " " << k.ambient;
    }

    ASSERT_NO_FATAL_FAILURE(Open());
    AvShadowSetMode(1);
    AvShadowInitialize();
    const MathVec3 p = {0.0f, 0.0f, 0.0f};
    m_points.push_back(p);
    HModel model = Box(20.0f, 100.0f, p);
    HShadow s = Shadow(model, p);
    ASSERT_NE(nullptr, Info(s).overlay);
    // The map's light decides k and the colour bytes; the fade scales them.
    uint32_t light[5];
    MapGetEnvironmentValues(0, light);
    struct {
        int quality;
        float distance, f;
    } fades[] = {{0, 900, 1}, {0, 1250, 0.5f}, {0, 1500, 0}, {4, 1500, 2.0f / 3}, {4, 1750, 0.5f}, {4, 2500, 0}};
    for (auto& k : fades) {
        PrefSetEnum(PREF_ENUM_SHADOW_QUALITY, k.quality);
        EXPECT_FALSE(AvShadowUpdate(s, model, p, 0, 0.016f, 1.0f, k.distance));
        const uint32_t rgba = AvShadowColor(light, k.f);
        const uint32_t argb = 0xFF000000u | (rgba & 0xFF) << 16 | (rgba & 0xFF00) | (rgba >> 16 & 0xFF);
        EXPECT_EQ(argb, MapOverlayGetModelColor(Info(s).overlay)) << k.quality << " " << k.distance;
    }
    EXPECT_EQ(0xFF000000u, MapOverlayGetModelColor(Info(s).overlay));
    PrefSetEnum(PREF_ENUM_SHADOW_QUALITY, 0);
    AvShadowFadeOut(s, 2.0f);
    AvShadowUpdate(s, model, p, 0, 0.5f, 1.0f, 500.0f);
    EXPECT_EQ(0.75f, Info(s).alpha);
    const uint32_t threeQuarters = AvShadowColor(light, 0.75f), whole = AvShadowColor(light, 1.0f);
    EXPECT_EQ(threeQuarters & 0xFF, MapOverlayGetModelColor(Info(s).overlay) >> 16 & 0xFF);
    AvShadowUpdate(s, model, p, 0, 2.0f, 1.0f, 500.0f);
    EXPECT_EQ(0xFF000000u, MapOverlayGetModelColor(Info(s).overlay));
    EXPECT_EQ(0.0f, Info(s).alphaRate);
    AvShadowFadeOut(s, 0.0f);                    // opaque again
    AvShadowUpdate(s, model, p, 0, 0.5f, 1.0f, 500.0f);
    EXPECT_EQ(whole & 0xFF, MapOverlayGetModelColor(Info(s).overlay) >> 16 & 0xFF);
}
