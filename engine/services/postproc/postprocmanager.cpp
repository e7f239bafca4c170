// Post-processing manager: the effect channels, the per-frame update and
// the frame flow.
//
// Channels: bloom (bit 1), distortion (bit 2), motion blur (bit 4) and
// tint (bit 8).  Setting a channel's target starts it; a started channel
// eases toward its targets with springs of one second and its output is
// its default blended toward the spring by the master fade.  When the
// fade has settled at 0 every output returns to its default and every
// channel stops.  An output far enough from its default makes its
// channel active for the frame.
//
// Frame flow (PostProcRender): without an active channel, without device
// support or when the targets cannot be had, the scene is drawn straight
// into the back buffer, with a grey full-screen rectangle standing in for
// the bloom.  Otherwise the scene goes into target 3 (or into the back
// buffer and then copied there, when multisampling or motion blur needs
// the back buffer), is downsampled into target 1, blurred between 1 and
// 2, and composited with the blurred copy onto the back buffer; then the
// second list, models that sample target 3, is drawn over the result.
//
// All state is module-level and belongs to the render thread.
#include "engine/services/postproc/postprocmanager.h"

#include <initializer_list>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "engine/services/postproc/postproc.h"

namespace {

// What the device must report: render-target textures that work with the
// depth buffer (0x80000) and textures of any side (0x4000), without 0x200;
// and at least 32 MiB of video memory.
const unsigned CAPS_MASK = 0x84200;
const unsigned CAPS_NEEDED = 0x84000;
const unsigned VIDEO_MEMORY_NEEDED = 0x2000000;

const float SETTLED = 1.0f / 512;
const float COLOUR_SCALE = 0.003921569f;

// Render modes of GrDeviceRenderModels.
const unsigned RENDER_SCENE = 0;
const unsigned RENDER_SECOND = 2;

struct State {
    PostProcSpring fade = {1.0f, {}, {}, {}};
    float bloomBase = 0;
    bool bloomAddSmooth = false;
    PostProcSpring bloom = {1.0f, {}, {}, {}};
    float bloomOut = 0;
    PostProcSpring wave = {1.0f, {}, {}, {}};
    float phase = 0;
    float pairDefault[2] = {0, 1};
    PostProcSpring pair = {1.0f, {}, {}, {}};
    float pairOut[2] = {0, 1};
    float tintDefault[2] = {0, 1};
    float colourDefault[3] = {1, 1, 1};
    PostProcSpring tint = {1.0f, {}, {}, {}};
    PostProcSpring colour = {1.0f, {}, {}, {}};
    float tintOut[2] = {0, 1};
    float colourOut[3] = {1, 1, 1};
    unsigned channels = 0;
    unsigned active = 0;
};

State s;
unsigned s_enabledMask;
bool s_initialized;
HGrModel s_fallbackOverlay;

void ColourOf(uint32_t colour, float out[3]) {
    out[0] = (float)((colour >> 16) & 0xFF) * COLOUR_SCALE;
    out[1] = (float)((colour >> 8) & 0xFF) * COLOUR_SCALE;
    out[2] = (float)(colour & 0xFF) * COLOUR_SCALE;
}

// The channels as PostProcResetEffects leaves them.
void ResetChannels() {
    s.fade.current[0] = 0;
    s.fade.target[0] = 0;
    s.bloomBase = 0;
    s.pairDefault[0] = 0;
    s.pairDefault[1] = 1;
    s.bloomAddSmooth = false;
    s.channels = 0;
    s.tintDefault[0] = 0;
    s.tintDefault[1] = 1;
    for (float& c : s.colourDefault)
        c = 1;
}

// The full-screen rectangle drawn for the bloom when nothing is
// post-processed: white texture times the model colour, over the unit
// square under its own orthographic projection.
HGrModel FallbackOverlay() {
    if (s_fallbackOverlay)
        return s_fallbackOverlay;
    const uint32_t white = 0xFFFFFFFF;
    HGrTexture texture = GrTextureCreateSolid(&white);
    if (!texture)
        return nullptr;
    const unsigned op = 14;
    const uint32_t flags = 26;
    const int array = 0, transform = -1;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, &flags, &array, &transform, 0x3E0, 15);
    HandleClose(texture);
    if (!material)
        return nullptr;
    const GrRect unit = {0, 0, 1, 1};
    s_fallbackOverlay = GrBuildRectModel(&unit, 0.5f, 1, material);
    HandleClose(material);
    if (!s_fallbackOverlay)
        return nullptr;
    for (unsigned stack : {GR_TRANSFORM_WORLD, GR_TRANSFORM_VIEW, GR_TRANSFORM_PROJECTION}) {
        GrTransformPush(stack);
        GrTransformLoadIdentity(stack);
    }
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, &unit, 1.0f);
    GrModelStoreWorldTransform(s_fallbackOverlay, 0);
    GrModelBindTransform(s_fallbackOverlay);
    for (unsigned stack : {GR_TRANSFORM_WORLD, GR_TRANSFORM_VIEW, GR_TRANSFORM_PROJECTION})
        GrTransformPop(stack, 1);
    return s_fallbackOverlay;
}

// Draws the scene plainly, with the grey overlay for a bloom above 0.
void RenderPlain(unsigned count, const HGrModel* models, unsigned clear, uint32_t colour, bool overlay) {
    TArray<HGrModel> list;
    for (unsigned i = 0; i < count; ++i)
        list.Add(models[i]);
    if (overlay && s.bloomOut > 0) {
        if (HGrModel model = FallbackOverlay()) {
            unsigned g = PostProcFallbackGrey(s.bloomOut, s.bloomAddSmooth);
            uint32_t grey = g | g << 8 | g << 16 | g << 24;
            GrModelSetSubmodelColor(model, 0, &grey);
            list.Add(model);
        }
    }
    GrDeviceClear(nullptr, clear, &colour);
    if (list.Count())
        GrDeviceRenderModels(nullptr, list.Count(), list.Ptr(), RENDER_SCENE);
    GrDeviceFlush(nullptr);
}

} // namespace

// ---- springs ----

void PostProcSpringStep(PostProcSpring* spring, unsigned components, float dt) {
    // Each component is its own spring of the shared smooth time.
    for (unsigned i = 0; i < components && i < 3; ++i) {
        MathSpring one = {spring->time, spring->current[i], spring->target[i], spring->velocity[i]};
        MathSpringDamp1(&one, dt);
        spring->current[i] = one.current;
        spring->velocity[i] = one.velocity;
    }
}

// ---- control ----

void PostProcFadeIn(float time) {
    s.fade.target[0] = 1;
    // A fade of no time (or of a time that is not a positive number) is
    // complete at once; the spring has no step for it.
    if (!(time > 0)) {
        s.fade.current[0] = 1;
        s.fade.velocity[0] = 0;
        return;
    }
    s.fade.time = time;
}

void PostProcFadeOut(float time) {
    s.fade.target[0] = 0;
    if (!(time > 0)) {
        s.fade.current[0] = 0;
        s.fade.velocity[0] = 0;
        return;
    }
    s.fade.time = time;
}

void PostProcSetScalarNow(float base, bool addSmooth) {
    s.bloomBase = base;
    s.bloomAddSmooth = addSmooth;
}

void PostProcSetScalarTarget(float value) {
    s.bloom.target[0] = value;
    if (!(s.channels & POSTPROC_CHANNEL_BLOOM)) {
        s.bloom.current[0] = s.bloomBase;
        s.channels |= POSTPROC_CHANNEL_BLOOM;
    }
}

void PostProcSetWaveTarget(float amount, float frequency, float speed) {
    s.wave.target[0] = amount;
    s.wave.target[1] = frequency;
    s.wave.target[2] = speed;
    if (!(s.channels & POSTPROC_CHANNEL_WAVE)) {
        s.wave.current[0] = 0;
        s.wave.current[1] = frequency;
        s.wave.current[2] = speed;
        s.phase = 0;
        s.channels |= POSTPROC_CHANNEL_WAVE;
    }
}

void PostProcSetPairTarget(float a, float b) {
    s.pair.target[0] = a;
    s.pair.target[1] = b;
    if (!(s.channels & POSTPROC_CHANNEL_MOTION_BLUR)) {
        s.pair.current[0] = a;
        s.pair.current[1] = b;
        s.channels |= POSTPROC_CHANNEL_MOTION_BLUR;
    }
}

void PostProcSetTintTarget(float a, uint32_t colour, float b) {
    s.tint.target[0] = a;
    s.tint.target[1] = b;
    ColourOf(colour, s.colour.target);
    if (!(s.channels & POSTPROC_CHANNEL_TINT)) {
        s.tint.current[0] = a;
        s.tint.current[1] = b;
        for (unsigned i = 0; i < 3; ++i)
            s.colour.current[i] = s.colour.target[i];
        s.channels |= POSTPROC_CHANNEL_TINT;
    }
}

void PostProcSetTintNow(float a, uint32_t colour, float b) {
    s.tintDefault[0] = a;
    s.tintDefault[1] = b;
    ColourOf(colour, s.colourDefault);
}

void PostProcResetEffects() {
    ResetChannels();
}

// ---- frame ----

void PostProcUpdate(float dt) {
    s.active = 0;
    PostProcSpringStep(&s.fade, 1, dt);
    if (s.fade.current[0] <= SETTLED && s.fade.target[0] <= 0) {
        s.bloomOut = s.bloomBase;
        s.pairOut[0] = s.pairDefault[0];
        s.pairOut[1] = s.pairDefault[1];
        s.tintOut[0] = s.tintDefault[0];
        s.tintOut[1] = s.tintDefault[1];
        for (unsigned i = 0; i < 3; ++i)
            s.colourOut[i] = s.colourDefault[i];
        s.channels = 0;
    } else {
        PostProcSpringStep(&s.fade, 1, dt);
        float fade = s.fade.current[0];
        if (s.channels & POSTPROC_CHANNEL_WAVE) {
            PostProcSpringStep(&s.wave, 3, dt);
            s.phase += dt * s.wave.current[2];
        }
        if (s.channels & POSTPROC_CHANNEL_BLOOM) {
            PostProcSpringStep(&s.bloom, 1, dt);
            s.bloomOut = s.bloomBase + (s.bloom.current[0] - s.bloomBase) * fade;
        } else {
            s.bloomOut = s.bloomBase;
        }
        if (s.channels & POSTPROC_CHANNEL_MOTION_BLUR) {
            PostProcSpringStep(&s.pair, 2, dt);
            for (unsigned i = 0; i < 2; ++i)
                s.pairOut[i] = s.pairDefault[i] + (s.pair.current[i] - s.pairDefault[i]) * fade;
        } else {
            s.pairOut[0] = s.pairDefault[0];
            s.pairOut[1] = s.pairDefault[1];
        }
        if (s.channels & POSTPROC_CHANNEL_TINT) {
            PostProcSpringStep(&s.tint, 2, dt);
            PostProcSpringStep(&s.colour, 3, dt);
            for (unsigned i = 0; i < 2; ++i)
                s.tintOut[i] = s.tintDefault[i] + (s.tint.current[i] - s.tintDefault[i]) * fade;
            for (unsigned i = 0; i < 3; ++i)
                s.colourOut[i] += (s.colour.current[i] - s.colourOut[i]) * fade;
        } else {
            s.tintOut[0] = s.tintDefault[0];
            s.tintOut[1] = s.tintDefault[1];
            for (unsigned i = 0; i < 3; ++i)
                s.colourOut[i] = s.colourDefault[i];
        }
    }
    if (s.bloomOut > SETTLED)
        s.active |= POSTPROC_CHANNEL_BLOOM;
    if (s.pairOut[0] > SETTLED)
        s.active |= POSTPROC_CHANNEL_MOTION_BLUR;
    if (s.tintOut[0] > SETTLED || s.tintOut[1] < 0.98f)
        s.active |= POSTPROC_CHANNEL_TINT;
}

void PostProcRender(unsigned count, const HGrModel* models, unsigned secondCount, const HGrModel* second,
                    bool clearColour, uint32_t colour) {
    if (!models)
        count = 0;
    if (!second)
        secondCount = 0;
    unsigned flags = s.active | (secondCount ? (unsigned)POSTPROC_CHANNEL_WAVE : 0u);
    flags &= s_enabledMask;
    unsigned debugMode = GrDeviceHasDefault() ? GrDeviceGetDebugMode(nullptr) : 0;
    bool plainDebug = debugMode <= 1;
    if (!plainDebug || !GrDeviceHasDefault() || GrDeviceGetMetric(nullptr, GR_METRIC_SHADER_QUALITY) == 0)
        flags = 0;
    else if (flags && !PostProcBeginFrame())
        flags = 0;
    unsigned clear = clearColour ? DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH : DDI_CLEAR_DEPTH;

    if (!flags) {
        if (GrDeviceHasDefault())
            RenderPlain(count, models, clear, colour, plainDebug);
        return;
    }

    if (GrDeviceGetMetric(nullptr, GR_METRIC_ANTIALIAS) || (flags & POSTPROC_CHANNEL_MOTION_BLUR)) {
        PostProcClearTarget(0, clear, colour);
        PostProcRenderScene(0, count, models);
        if (flags & POSTPROC_CHANNEL_MOTION_BLUR)
            PostProcMotionBlurPass(3, 0, s.pairOut[0], s.pairOut[1]);
        PostProcCopy(0, 3);
    } else {
        PostProcClearTarget(3, clear, colour);
        PostProcRenderScene(3, count, models);
    }

    if (flags & (POSTPROC_CHANNEL_BLOOM | POSTPROC_CHANNEL_TINT)) {
        PostProcDownsample(3, 1);
        PostProcBlurPassH(1, 2, 1);
        PostProcBlurPassV(2, 1, 1);
        PostProcBlurPassH(1, 2, 1);
        PostProcBlurPassV(2, 1, 1);
        if (s.channels & POSTPROC_CHANNEL_WAVE) {
            PostProcCompositeDistort(3, 1, 0, s.bloomOut, s.tintOut[0], s.tintOut[1], s.colourOut,
                                     s.wave.current[0] * s.fade.current[0], s.wave.current[1], s.phase);
        } else if (flags & POSTPROC_CHANNEL_TINT) {
            if (s.bloomAddSmooth)
                AssertFail("!s_bloomAddSmooth", __FILE__, __LINE__);
            if (s.tintOut[0] > 0)
                PostProcCompositeTint(3, 1, 0, s.bloomOut, s.tintOut[0], s.tintOut[1], s.colourOut);
            else
                PostProcCompositeSaturation(3, 1, 0, s.bloomOut, s.tintOut[1]);
        } else if (s.bloomAddSmooth) {
            PostProcCompositeBloomAdd(3, 1, 0, s.bloomOut);
        } else {
            PostProcCompositeBloom(3, 1, 0, s.bloomOut);
        }
    } else if (flags & POSTPROC_CHANNEL_WAVE) {
        PostProcCopy(3, 0);
    }

    PostProcEndTarget();
    if (secondCount)
        GrDeviceRenderModels(nullptr, secondCount, second, RENDER_SECOND);
    GrDeviceFlush(nullptr);
}

// ---- lifetime ----

void PostProcInitialize() {
    s_enabledMask = 0;
    if (!GrDeviceHasDefault()) {
        LogMsgOnceA(LOG_SEVERITY_NOTE, __FILE__, __LINE__, "Post-processing: no device, the scene is drawn plainly");
    } else {
        unsigned caps = GrDeviceGetMetric(nullptr, GR_METRIC_CAPS);
        unsigned memory = GrDeviceGetMetric(nullptr, GR_METRIC_VIDEO_MEMORY);
        if ((caps & CAPS_MASK) == CAPS_NEEDED && memory >= VIDEO_MEMORY_NEEDED) {
            s_enabledMask = 0xFFFFFFFFu;
            PostProcCreateResources(POSTPROC_TARGET_1 | POSTPROC_TARGET_2 | POSTPROC_TARGET_3);
        } else {
            LogMsg(LOG_SEVERITY_NOTE,
                   "Post-processing: the device does not support it (capabilities 0x%x, video memory %u bytes)",
                   caps, memory);
        }
    }
    s_initialized = true;
}

void PostProcShutdown() {
    PostProcReleaseResources();
    ResetChannels();
    s_enabledMask = 0;
    s_initialized = false;
    HandleCloseSafe(s_fallbackOverlay);
    s_fallbackOverlay = nullptr;
}

bool PostProcIsEnabled() {
    return s_initialized;
}

PostProcOutputs PostProcGetOutputs() {
    PostProcOutputs o;
    o.fade = s.fade.current[0];
    o.bloom = s.bloomOut;
    o.wave[0] = s.wave.current[0] * s.fade.current[0];
    o.wave[1] = s.wave.current[1];
    o.wave[2] = s.phase;
    for (unsigned i = 0; i < 2; ++i) {
        o.pair[i] = s.pairOut[i];
        o.tint[i] = s.tintOut[i];
    }
    for (unsigned i = 0; i < 3; ++i)
        o.colour[i] = s.colourOut[i];
    o.channels = s.channels;
    o.active = s.active;
    o.enabledMask = s_enabledMask;
    return o;
}

unsigned PostProcFallbackGrey(float bloom, bool addSmooth) {
    unsigned g = MathFloorToUnsigned(bloom * (addSmooth ? 0.125f : 0.25f) * 255.0f + 128.0f);
    return g < 255 ? g : 255;
}
