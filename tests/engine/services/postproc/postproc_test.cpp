// Post-processing.  The channel maths (springs, fades, the update's
// outputs and active bits) is checked without a device; the passes run on
// the real device under Wine: each pass's output is read back from the
// back buffer and compared, with a tolerance, with its computation on the
// colours the sources were cleared to.  A whole frame of a small scene
// with bloom and tint is kept as "postproc.bmp" in the build folder.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>

#include <algorithm>

#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmatconst.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "engine/services/postproc/postproc.h"
#include "engine/services/postproc/postprocmanager.h"
#include "support/testbmp.h"
#include "tests/engine/gr/dx9/dx9proxytest.h"

namespace {

// Back to a quiet state: no channel, fade settled at 0, defaults.
void QuietChannels() {
    PostProcResetEffects();
    PostProcSetScalarNow(0, false);
    PostProcFadeOut(0);
    PostProcUpdate(0.016f);
}

// Runs the update for seconds in steps of dt.
void RunUpdates(float seconds, float dt = 0.02f) {
    for (float t = 0; t < seconds; t += dt)
        PostProcUpdate(dt);
}

} // namespace

// ---- channels ----

TEST(MdlPostProcSpring, StepIsTheDampedSeriesInSinglePrecision) {
    PostProcSpring spring = {1.0f, {0, 0, 0}, {0.5f, 0, 0}, {0, 0, 0}};
    PostProcSpringStep(&spring, 1, 0.1f);
    EXPECT_EQ(0.00873363f, spring.current[0]);
    EXPECT_GT(spring.velocity[0], 0.0f);
    // Three components move independently; a settled one stays.
    PostProcSpring three = {1.0f, {1, 0, 2}, {0, 0, 2}, {0, 0, 0}};
    for (int i = 0; i < 100; ++i)
        PostProcSpringStep(&three, 3, 0.1f);
    EXPECT_NEAR(0.0f, three.current[0], 1e-3f);
    EXPECT_EQ(0.0f, three.current[1]);
    EXPECT_EQ(2.0f, three.current[2]);
}

TEST(MdlPostProcChannels, FadesStartAndStopTheChannels) {
    QuietChannels();
    PostProcFadeIn(1);
    PostProcSetScalarTarget(0.5f);
    EXPECT_EQ(POSTPROC_CHANNEL_BLOOM, PostProcGetOutputs().channels);
    // The bloom eases from 0 toward 0.5 over about a second, active once
    // above 1/512.
    PostProcUpdate(0.02f);
    PostProcOutputs o = PostProcGetOutputs();
    EXPECT_GT(o.bloom, 0.0f);
    EXPECT_LT(o.bloom, 0.05f);
    RunUpdates(3);
    o = PostProcGetOutputs();
    EXPECT_NEAR(0.5f, o.bloom, 0.01f);
    EXPECT_EQ(POSTPROC_CHANNEL_BLOOM, o.active & POSTPROC_CHANNEL_BLOOM);

    // Fading out over 2 s eases the effect out; it is still there after
    // one frame.
    PostProcFadeOut(2);
    PostProcUpdate(0.02f);
    o = PostProcGetOutputs();
    EXPECT_GT(o.bloom, 0.4f);
    RunUpdates(10);
    o = PostProcGetOutputs();
    EXPECT_EQ(0.0f, o.bloom);
    EXPECT_EQ(0u, o.channels);
    EXPECT_EQ(0u, o.active);

    // Fading out in no time switches the effects off in the same frame.
    PostProcFadeIn(1);
    PostProcSetScalarTarget(1);
    RunUpdates(2);
    ASSERT_NE(0u, PostProcGetOutputs().active);
    PostProcFadeOut(0);
    PostProcUpdate(0.02f);
    o = PostProcGetOutputs();
    EXPECT_EQ(0.0f, o.bloom);
    EXPECT_EQ(0u, o.channels);
    EXPECT_EQ(0u, o.active);
    QuietChannels();
}

TEST(MdlPostProcChannels, FadeInOfNoTimeIsCompleteAtOnce) {
    QuietChannels();
    PostProcFadeIn(0);
    PostProcSetScalarTarget(0.5f);
    PostProcUpdate(0.02f);
    PostProcOutputs o = PostProcGetOutputs();
    EXPECT_EQ(1.0f, o.fade);
    EXPECT_FALSE(std::isnan(o.bloom));
    QuietChannels();
}

TEST(MdlPostProcChannels, TintActivityAndColour) {
    struct {
        float t0, t1;
        bool active;
    } cases[] = {{0, 1, false}, {0, 0.97f, true}, {0.01f, 1, true}, {0, 0.99f, false}};
    for (auto& k : cases) {
        QuietChannels();
        PostProcFadeIn(0);
        PostProcSetTintTarget(k.t0, 0xFF336699, k.t1);
        PostProcUpdate(0.02f);
        PostProcOutputs o = PostProcGetOutputs();
        EXPECT_EQ(k.active, (o.active & POSTPROC_CHANNEL_TINT) != 0) << k.t0 << " " << k.t1;
        EXPECT_FLOAT_EQ(0x33 * 0.003921569f, o.colour[0]);
        EXPECT_FLOAT_EQ(0x66 * 0.003921569f, o.colour[1]);
        EXPECT_FLOAT_EQ(0x99 * 0.003921569f, o.colour[2]);
    }
    // While the channel is not started, the defaults of PostProcSetTintNow
    // are the outputs; a reset brings back (0, 1) and white.
    QuietChannels();
    PostProcFadeIn(0);
    PostProcSetTintNow(0.25f, 0xFF000000, 0.5f);
    PostProcUpdate(0.02f);
    PostProcOutputs o = PostProcGetOutputs();
    EXPECT_EQ(0.25f, o.tint[0]);
    EXPECT_EQ(0.5f, o.tint[1]);
    EXPECT_EQ(0.0f, o.colour[0]);
    QuietChannels();
    o = PostProcGetOutputs();
    EXPECT_EQ(0.0f, o.tint[0]);
    EXPECT_EQ(1.0f, o.tint[1]);
    EXPECT_EQ(1.0f, o.colour[2]);
}

TEST(MdlPostProcChannels, WaveAndPairStartAtTheirFirstTargets) {
    QuietChannels();
    PostProcFadeIn(0);
    PostProcSetWaveTarget(0.5f, 4, 2);
    PostProcSetPairTarget(0.6f, 1.1f);
    PostProcUpdate(0.1f);
    PostProcOutputs o = PostProcGetOutputs();
    EXPECT_GT(o.wave[0], 0.0f);           // amount eases in from 0
    EXPECT_LT(o.wave[0], 0.5f);
    EXPECT_EQ(4.0f, o.wave[1]);
    EXPECT_NEAR(0.2f, o.wave[2], 1e-6f);  // phase = seconds x speed
    EXPECT_EQ(0.6f, o.pair[0]);
    EXPECT_EQ(1.1f, o.pair[1]);
    EXPECT_EQ(POSTPROC_CHANNEL_MOTION_BLUR, o.active);   // a wave alone is never active
    QuietChannels();
}

TEST(MdlPostProcChannels, FallbackGrey) {
    EXPECT_EQ(191u, PostProcFallbackGrey(1, false));
    EXPECT_EQ(159u, PostProcFallbackGrey(1, true));
    EXPECT_EQ(128u, PostProcFallbackGrey(0, false));
    EXPECT_EQ(255u, PostProcFallbackGrey(10, false));
}

// ---- the real device ----

namespace {

const unsigned W = 163, H = 123;

struct Rgb {
    float r, g, b;
};

Rgb Unpack(uint32_t c) {
    return {(float)((c >> 16) & 0xFF) / 255.0f, (float)((c >> 8) & 0xFF) / 255.0f, (float)(c & 0xFF) / 255.0f};
}

float Lum(const Rgb& c) {
    return 0.2125f * c.r + 0.7154f * c.g + 0.0721f * c.b;
}

float Clamp(float v) {
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

class MdlPostProcDevice : public Dx9ProxyDeviceTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenDevice(W, H));
        GrDeviceSetDefault(m_device);
        QuietChannels();
        PostProcInitialize();
    }
    void TearDown() override {
        PostProcShutdown();
        for (void* h : m_handles)
            HandleClose(h);
        m_handles.clear();
        Dx9ProxyDeviceTest::TearDown();
    }

    std::vector<uint32_t> Read() {
        std::vector<uint32_t> pixels(W * H, 0xDEADBEEF);
        EXPECT_TRUE(GrDeviceReadPixels(m_device, GR_FORMAT_ARGB_8888, Coord2u{W, H}, pixels.data()));
        return pixels;
    }

    // The middle pixel of the back buffer after a frame was built.
    uint32_t Middle() {
        PostProcEndTarget();
        GrDeviceFlush(m_device);
        std::vector<uint32_t> p = Read();
        EXPECT_TRUE(GrDeviceEndFrame(m_device));
        return p[(H / 2) * W + W / 2];
    }

    static void ExpectNear(const Rgb& want, uint32_t got, const char* what) {
        Rgb g = Unpack(got);
        const float TOL = 4.0f / 255;
        EXPECT_NEAR(Clamp(want.r), g.r, TOL) << what << std::hex << " 0x" << got;
        EXPECT_NEAR(Clamp(want.g), g.g, TOL) << what << std::hex << " 0x" << got;
        EXPECT_NEAR(Clamp(want.b), g.b, TOL) << what << std::hex << " 0x" << got;
    }

    std::vector<void*> m_handles;
};

} // namespace

TEST_F(MdlPostProcDevice, WineReportsWhatPostProcessingNeeds) {
    unsigned caps = GrDeviceGetMetric(nullptr, GR_METRIC_CAPS);
    EXPECT_EQ(0x184000u, caps & 0x184200u) << std::hex << caps;
    EXPECT_GE(GrDeviceGetMetric(nullptr, GR_METRIC_VIDEO_MEMORY), 0x2000000u);
    ASSERT_TRUE(PostProcIsEnabled());
    EXPECT_EQ(0xFFFFFFFFu, PostProcGetOutputs().enabledMask);

    // Targets 1 and 2 at a quarter of the back buffer, 3 at its size; none
    // for the back buffer or target 4.
    EXPECT_EQ(nullptr, PostProcGetRenderTarget(0));
    EXPECT_EQ(nullptr, PostProcGetRenderTarget(4));
    for (unsigned t = 1; t <= 3; ++t)
        EXPECT_NE(nullptr, PostProcGetRenderTarget(t)) << t;
    EXPECT_EQ(W >> 2, PostProcGetTargetDims(1).x);
    EXPECT_EQ(H >> 2, PostProcGetTargetDims(2).y);
    EXPECT_EQ(W, PostProcGetTargetDims(3).x);
    EXPECT_EQ(6u, PostProcGeometryIndexCount(POSTPROC_QUAD));
    for (unsigned i = 0; i < POSTPROC_CONSTANTS; ++i)
        EXPECT_EQ(GrMatConstFind(POSTPROC_CONSTANT_NAMES[i]), PostProcConstantIndex(i)) << i;

    // A device reset with the same size keeps the targets and re-validates
    // them.
    HGrTexture before = PostProcGetRenderTarget(3);
    GrDeviceApplySettings(m_device);
    EXPECT_TRUE(PostProcBeginFrame());
    EXPECT_EQ(before, PostProcGetRenderTarget(3));
    EXPECT_FALSE(PostProcTargetsFailed());
}

TEST_F(MdlPostProcDevice, MaterialsAreValidOnTheDevice) {
    HGrTexture texture = PostProcGetRenderTarget(3);
    HGrTexture two[2] = {texture, PostProcGetRenderTarget(1)};
    for (unsigned m = 0; m < POSTPROC_MTLS; ++m) {
        unsigned bytes = 0;
        const uint8_t* data = PostProcMaterialData(m, &bytes);
        ASSERT_NE(nullptr, data);
        EXPECT_EQ(0, memcmp(data, "ZMAT\x04\0\0\0", 8));
        HGrMaterial material =
            GrMaterialCreateFromData(bytes, data, m <= POSTPROC_MTL_DISTORT ? 2 : 1, two, 0, nullptr, 0x3E0);
        ASSERT_NE(nullptr, material) << m;
        EXPECT_TRUE(GrDeviceValidateMaterial(m_device, material)) << m;
        HandleClose(material);
    }
    // The same data, geometry and textures reuse the slot's model.
    unsigned bytes = 0;
    const uint8_t* copy = PostProcMaterialData(POSTPROC_MTL_COPY, &bytes);
    HGrModel a = PostProcPassModel(POSTPROC_SLOT_COPY, bytes, copy, 1, &texture, POSTPROC_QUAD);
    ASSERT_NE(nullptr, a);
    GrMaterial* first = IGrModelResolve(a)->m_submodel[0].material;
    EXPECT_EQ(a, PostProcPassModel(POSTPROC_SLOT_COPY, bytes, copy, 1, &texture, POSTPROC_QUAD));
    EXPECT_EQ(first, IGrModelResolve(a)->m_submodel[0].material);
    // Another source texture: the same model with a new material.
    EXPECT_EQ(a, PostProcPassModel(POSTPROC_SLOT_COPY, bytes, copy, 1, &two[1], POSTPROC_QUAD));
    EXPECT_NE(first, IGrModelResolve(a)->m_submodel[0].material);
}

// Device resets, a lost device, a new back-buffer size and targets that
// cannot be made, through the Direct3D proxy.
TEST_F(MdlPostProcDevice, ResetsResizesAndFailedTargets) {
    const uint32_t SCENE = 0xFF4080C0;
    auto copyFrame = [&](const char* when) {
        EXPECT_TRUE(PostProcBeginFrame()) << when;
        PostProcClearTarget(3, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, SCENE);
        PostProcCopy(3, 0);
        ExpectNear(Unpack(SCENE), Middle(), when);
    };
    copyFrame("first");

    // BlurParams: the texel size of the quarter target and the scale.
    PostProcBlurPassH(1, 2, 0.5f);
    const GrVector4& blur = IGrDeviceResolve(m_device)->m_constants[PostProcConstantIndex(1)];
    EXPECT_EQ(1.0f / (W >> 2), blur.x);
    EXPECT_EQ(1.0f / (H >> 2), blur.y);
    EXPECT_EQ(0.0f, blur.z);
    EXPECT_EQ(0.5f, blur.w);
    PostProcEndTarget();
    GrDeviceEndFrame(m_device);

    // New device settings (a reset): the targets are re-validated, keep
    // their handles and are drawn into again; the reset found none of their
    // device textures held.
    HGrTexture target3 = PostProcGetRenderTarget(3);
    unsigned resets = GrDeviceGetResetCount(m_device);
    GrDeviceApplySettings(m_device);
    EXPECT_NE(resets, GrDeviceGetResetCount(m_device));
    copyFrame("after new settings");
    EXPECT_EQ(target3, PostProcGetRenderTarget(3));
    EXPECT_EQ(0u, g_dx9Proxy.heldAtReset);

    // A new back-buffer size: the targets keep their handles and take the
    // new size and its quarters.
    GrDeviceSetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 128);
    GrDeviceSetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, 96);
    GrDeviceApplySettings(m_device);
    ASSERT_EQ(128u, GrDeviceGetMetric(m_device, GR_METRIC_WIDTH));
    EXPECT_TRUE(PostProcBeginFrame());
    EXPECT_EQ(target3, PostProcGetRenderTarget(3));
    EXPECT_EQ(32u, PostProcGetTargetDims(1).x);
    EXPECT_EQ(24u, PostProcGetTargetDims(2).y);
    EXPECT_EQ(96u, PostProcGetTargetDims(3).y);
    GrDeviceEndFrame(m_device);

    // A device lost at present: the back end resets it in the next frame
    // (that frame is not judged) and the one after is whole again.
    Dx9ProxyFail(DX9P_PRESENT, D3DERR_DEVICELOST, 1);
    unsigned deviceResets = g_dx9Proxy.calls[DX9P_RESET];
    GrDeviceEndFrame(m_device);
    EXPECT_TRUE(PostProcBeginFrame());
    PostProcClearTarget(3, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, SCENE);
    PostProcCopy(3, 0);
    Middle();
    EXPECT_EQ(deviceResets + 1, g_dx9Proxy.calls[DX9P_RESET]);
    copyFrame("after the loss");
    EXPECT_EQ(0u, g_dx9Proxy.heldAtReset);

    // Targets that cannot be made: the set is marked failed, frames are
    // plain, and only new resources try again.
    PostProcShutdown();
    Dx9ProxyFail(DX9P_CREATE_TEXTURE, D3DERR_OUTOFVIDEOMEMORY, 100);
    PostProcInitialize();
    EXPECT_TRUE(PostProcTargetsFailed());
    EXPECT_FALSE(PostProcBeginFrame());
    EXPECT_EQ(nullptr, PostProcGetRenderTarget(3));
    Dx9ProxyFail(DX9P_CREATE_TEXTURE, S_OK, 0);
    EXPECT_FALSE(PostProcBeginFrame());
    PostProcCreateResources(POSTPROC_TARGET_1 | POSTPROC_TARGET_2 | POSTPROC_TARGET_3);
    EXPECT_FALSE(PostProcTargetsFailed());
    copyFrame("made again");
}

// Each pass's output for sources of one colour.
TEST_F(MdlPostProcDevice, PassOutputs) {
    const uint32_t SCENE = 0xFF4080C0, BLUR = 0xFF604020, BACK = 0xFF102030;
    const Rgb S = Unpack(SCENE), B = Unpack(BLUR), K = Unpack(BACK);
    auto prepare = [&]() {
        ASSERT_TRUE(PostProcBeginFrame());
        PostProcClearTarget(3, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, SCENE);
        PostProcClearTarget(1, DDI_CLEAR_COLOR, BLUR);
        PostProcClearTarget(0, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, BACK);
    };

    prepare();
    PostProcCopy(3, 0);
    ExpectNear(S, Middle(), "copy");

    {
        const float bloom = 0.5f;
        float a = 2 * (bloom * 0.98f + 0.008f);
        prepare();
        PostProcCompositeBloom(3, 1, 0, bloom);
        ExpectNear({S.r + a * B.r, S.g + a * B.g, S.b + a * B.b}, Middle(), "bloom");

        prepare();
        PostProcCompositeBloomAdd(3, 1, 0, bloom);
        auto screen = [&](float s, float b) { return 1 - (1 - a * b) * (1 - s); };
        ExpectNear({screen(S.r, B.r), screen(S.g, B.g), screen(S.b, B.b)}, Middle(), "add-smooth");
    }

    for (float sat : {0.0f, 1.0f}) {
        prepare();
        PostProcCompositeSaturation(3, 1, 0, 0, sat);
        float s = Clamp(sat * 0.98f + 0.008f), a = 2 * 0.008f, l = Lum(S);
        ExpectNear({s * S.r + (1 - s) * l + a * B.r, s * S.g + (1 - s) * l + a * B.g, s * S.b + (1 - s) * l + a * B.b},
                   Middle(), sat ? "saturation 1" : "saturation 0");
    }

    {
        const float colour[3] = {1.0f, 0.5f, 0.25f}, amount = 0.75f, sat = 0.5f, bloom = 0.25f;
        prepare();
        PostProcCompositeTint(3, 1, 0, bloom, amount, sat, colour);
        float s = sat * 0.98f + 0.008f, a = 2 * (bloom * 0.98f + 0.008f), l = Lum(S), w = l * l;
        const float sc[3] = {S.r, S.g, S.b}, bc[3] = {B.r, B.g, B.b};
        float out[3];
        for (int i = 0; i < 3; ++i) {
            float d = s * sc[i] + (1 - s) * l;
            float t = w * (1 - (1 - d) * (1 - colour[i])) + (1 - w) * d * colour[i];
            out[i] = amount * t + (1 - amount) * d + a * bc[i];
        }
        ExpectNear({out[0], out[1], out[2]}, Middle(), "tint");

        // Without waves the distortion composite computes the same.
        prepare();
        PostProcCompositeDistort(3, 1, 0, bloom, amount, sat, colour, 0, 2, 0);
        ExpectNear({out[0], out[1], out[2]}, Middle(), "distortion, still");
        EXPECT_EQ(9126u, PostProcGeometryIndexCount(POSTPROC_GRID));
    }

    // Downsample and blur of a uniform source into the back buffer.
    prepare();
    PostProcDownsample(3, 0);
    float l = Lum(S);
    ExpectNear({S.r * l, S.g * l, S.b * l}, Middle(), "downsample");
    for (int dir = 0; dir < 2; ++dir) {
        prepare();
        if (dir) {
            PostProcBlurPassV(1, 0, 1);
        } else {
            PostProcBlurPassH(1, 0, 1);
        }
        ExpectNear(B, Middle(), dir ? "blur v" : "blur h");
    }

    // Motion blur keeps m0 of the previous frame over the current one.
    prepare();
    PostProcMotionBlurPass(3, 0, 0.5f, 1);
    ExpectNear({0.5f * S.r + 0.5f * K.r, 0.5f * S.g + 0.5f * K.g, 0.5f * S.b + 0.5f * K.b}, Middle(), "motion blur");
}

// ---- the frame flow ----

namespace {

class MdlPostProcFrame : public MdlPostProcDevice {
protected:
    void TearDown() override {
        QuietChannels();
        for (HGrModel m : m_scene)
            HandleClose(m);
        for (HGrModel m : m_second)
            HandleClose(m);
        m_scene.clear();
        m_second.clear();
        MdlPostProcDevice::TearDown();
    }

    // A rectangle of one colour in back-buffer pixels (x0, y0)-(x1, y1),
    // y downward, drawn by a white texture times the model colour; in sort
    // order 16 (the second list) it is blended over the frame.
    HGrModel Rect(float x0, float y0, float x1, float y1, uint32_t colour, unsigned sortOrder) {
        const uint32_t white = 0xFFFFFFFF;
        HGrTexture texture = GrTextureCreateSolid(&white);
        const unsigned op = sortOrder == 16 ? 14 : 0;
        const uint32_t flags = 26;
        const int array = 0, transform = -1;
        HGrMaterial material = GrMaterialCreate(1, &texture, &op, &flags, &array, &transform, 0x80, sortOrder);
        HandleClose(texture);
        const GrRect r = {x0, (float)H - y1, x1, (float)H - y0};
        HGrModel model = GrBuildRectModel(&r, 0.5f, 1, material);
        HandleClose(material);
        EXPECT_NE(nullptr, model);
        if (!model)
            return nullptr;
        GrModelSetSubmodelColor(model, 0, &colour);
        for (unsigned stack : {GR_TRANSFORM_WORLD, GR_TRANSFORM_VIEW, GR_TRANSFORM_PROJECTION}) {
            GrTransformPush(stack);
            GrTransformLoadIdentity(stack);
        }
        const GrRect screen = {0, 0, (float)W, (float)H};
        GrTransformOrtho(GR_TRANSFORM_PROJECTION, &screen, 1.0f);
        GrModelStoreWorldTransform(model, 0);
        GrModelBindTransform(model);
        for (unsigned stack : {GR_TRANSFORM_WORLD, GR_TRANSFORM_VIEW, GR_TRANSFORM_PROJECTION})
            GrTransformPop(stack, 1);
        return model;
    }

    // A row of coloured boxes on a dark ground, with a bright bar.
    void Scene() {
        const uint32_t colours[] = {0xFFE04020, 0xFF20C040, 0xFF3050E0, 0xFFE0C020, 0xFFC040C0};
        for (unsigned i = 0; i < 5; ++i) {
            float x = 8.0f + 31.0f * (float)i;
            m_scene.push_back(Rect(x, 40, x + 24, 90, colours[i], 2));
        }
        m_scene.push_back(Rect(20, 100, 143, 108, 0xFFFFFFFF, 2));
    }

    std::vector<uint32_t> Frame(uint32_t clear = 0xFF181018) {
        PostProcRender((unsigned)m_scene.size(), m_scene.data(), (unsigned)m_second.size(), m_second.data(), true,
                       clear);
        std::vector<uint32_t> pixels = Read();
        EXPECT_TRUE(GrDeviceEndFrame(m_device));
        return pixels;
    }

    static uint32_t At(const std::vector<uint32_t>& p, unsigned x, unsigned y) { return p[y * W + x]; }

    static int Channel(uint32_t c, int shift) { return (int)((c >> shift) & 0xFF); }

    static int Distance(uint32_t a, uint32_t b) {
        int d = 0;
        for (int shift : {0, 8, 16})
            d = std::max(d, abs(Channel(a, shift) - Channel(b, shift)));
        return d;
    }

    std::vector<HGrModel> m_scene;
    std::vector<HGrModel> m_second;
};

} // namespace

TEST_F(MdlPostProcFrame, BloomAndTintOverTheScene) {
    Scene();
    std::vector<uint32_t> plain = Frame();
    EXPECT_EQ(0xFFE04020u, At(plain, 20, 60) | 0xFF000000u);
    EXPECT_EQ(0xFF181018u, At(plain, 2, 2) | 0xFF000000u);

    // Saturation 0 without tint or bloom: every pixel is its luminance.
    PostProcFadeIn(0);
    PostProcSetTintTarget(0, 0xFFFFFFFF, 0);
    PostProcUpdate(0.02f);
    ASSERT_EQ(POSTPROC_CHANNEL_TINT, PostProcGetOutputs().active);
    std::vector<uint32_t> grey = Frame();
    uint32_t red = At(grey, 20, 60);
    EXPECT_LE(Distance(red, (red & 0xFF) * 0x010101u), 6) << std::hex << red;
    float l = 0.2125f * 0xE0 + 0.7154f * 0x40 + 0.0721f * 0x20;
    EXPECT_NEAR(l, (float)Channel(red, 8), 6.0f) << std::hex << red;

    // Bloom and an orange tint: "postproc.bmp".
    QuietChannels();
    PostProcFadeIn(0);
    PostProcSetScalarTarget(1.0f);
    PostProcSetTintTarget(0.6f, 0xFFFF9020, 0.7f);
    for (int i = 0; i < 60; ++i)
        PostProcUpdate(0.05f);
    ASSERT_EQ(POSTPROC_CHANNEL_BLOOM | POSTPROC_CHANNEL_TINT, PostProcGetOutputs().active);
    std::vector<uint32_t> shot = Frame();
    std::string path = TestBmpPath("postproc.bmp");
    if (!path.empty()) {
        EXPECT_TRUE(TestBmpWriteArgb(path, shot.data(), W, H)) << path;
    }
    // The bloom spreads light past the edges of the bright bar; the blue
    // box takes the tint's warmth.
    EXPECT_GT(Channel(At(shot, 80, 112), 8), Channel(At(plain, 80, 112), 8) + 8);
    uint32_t blue = At(shot, 75, 60);
    EXPECT_GT(Channel(blue, 16), Channel(At(plain, 75, 60), 16) + 20) << std::hex << blue;
}

TEST_F(MdlPostProcFrame, SecondListAndMotionBlur) {
    Scene();
    m_second.push_back(Rect(60, 10, 100, 30, 0xFF00FFFF, 16));
    // No channel active: the scene goes through target 3 and the copy pass
    // onto the back buffer, then the second list is drawn over it (its
    // colour doubled times the ground: 0x181018 gives 0x002030).
    std::vector<uint32_t> p = Frame();
    EXPECT_EQ(0u, PostProcGetOutputs().active);
    EXPECT_LE(Distance(At(p, 20, 60), 0xFFE04020), 2) << std::hex << At(p, 20, 60);
    EXPECT_LE(Distance(At(p, 80, 20), 0xFF002030), 2) << std::hex << At(p, 80, 20);
    m_second.clear();

    // Motion blur alone: each frame keeps half of the previous result
    // (red ground, then blue ground).
    PostProcFadeIn(0);
    PostProcSetPairTarget(0.5f, 1.0f);
    PostProcUpdate(0.02f);
    ASSERT_EQ(POSTPROC_CHANNEL_MOTION_BLUR, PostProcGetOutputs().active);
    uint32_t previous = At(Frame(0xFFFF0000), 2, 2);
    EXPECT_NEAR((0x18 + 0xFF) / 2, Channel(previous, 16), 4) << std::hex << previous;
    p = Frame(0xFF0000FF);
    uint32_t ground = At(p, 2, 2);
    EXPECT_NEAR(Channel(previous, 16) / 2, Channel(ground, 16), 4) << std::hex << ground;
    EXPECT_NEAR((Channel(previous, 0) + 0xFF) / 2, Channel(ground, 0), 4) << std::hex << ground;
}

TEST_F(MdlPostProcFrame, DistortionMovesTheInsideOnly) {
    Scene();
    PostProcFadeIn(0);
    PostProcSetTintTarget(0, 0xFFFFFFFF, 0.9f);
    PostProcUpdate(0.02f);
    std::vector<uint32_t> still = Frame();
    PostProcSetWaveTarget(0.3f, 3, 1);
    for (int i = 0; i < 40; ++i)
        PostProcUpdate(0.05f);
    ASSERT_NE(0u, PostProcGetOutputs().channels & POSTPROC_CHANNEL_WAVE);
    std::vector<uint32_t> wavy = Frame();
    EXPECT_EQ(9126u, PostProcGeometryIndexCount(POSTPROC_GRID));
    unsigned inside = 0, border = 0;
    for (unsigned y = 0; y < H; ++y)
        for (unsigned x = 0; x < W; ++x) {
            bool edge = x == 0 || y == 0 || x == W - 1 || y == H - 1;
            bool differs = Distance(At(still, x, y), At(wavy, x, y)) > 8;
            if (differs && edge)
                ++border;
            if (differs && !edge)
                ++inside;
        }
    // The border vertices stay: the corners keep their pixels and the edges
    // change only where a neighbouring inner vertex pulls a triangle.
    EXPECT_GT(inside, 200u);
    EXPECT_LT(border * 10, inside);
    for (unsigned corner : {0u, W - 1, (H - 1) * W, H * W - 1})
        EXPECT_LE(Distance(still[corner], wavy[corner]), 2) << corner;
}

TEST_F(MdlPostProcFrame, WithoutSupportTheSceneIsPlainWithTheGreyOverlay) {
    Scene();
    m_second.push_back(Rect(60, 10, 100, 30, 0xFF00FFFF, 16));
    PostProcShutdown();
    EXPECT_FALSE(PostProcIsEnabled());
    PostProcFadeIn(0);
    PostProcSetScalarTarget(1.0f);
    for (int i = 0; i < 60; ++i)
        PostProcUpdate(0.05f);
    ASSERT_NEAR(1.0f, PostProcGetOutputs().bloom, 0.05f);
    std::vector<uint32_t> p = Frame(0xFF404040);
    // The second list is not drawn; the overlay, grey 191, brightens the
    // ground by 191 / 128.
    EXPECT_GT(Distance(At(p, 80, 20), 0xFF00FFFF), 64) << std::hex << At(p, 80, 20);
    EXPECT_NEAR(0x40 * 191 / 128, Channel(At(p, 2, 2), 8), 4) << std::hex << At(p, 2, 2);
}
