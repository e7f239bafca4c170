// Post-processing: the frame's scene rendered into textures and full-screen
// effects composited over it (bloom, feedback motion blur, tint with
// desaturation, screen-space distortion).  Game code drives four effect
// channels and one master fade; each channel eases toward its targets
// with critically damped springs.  The service runs only when the device
// supports it; otherwise the scene is drawn plainly, with a grey
// full-screen rectangle standing in for the bloom.
#pragma once
#include <stdint.h>

struct HGrModel__;
typedef HGrModel__* HGrModel;

// Channel bits.
enum : unsigned {
    POSTPROC_CHANNEL_BLOOM = 0x1,
    POSTPROC_CHANNEL_WAVE = 0x2,          // distortion; in PostProcRender's flags: the second list
    POSTPROC_CHANNEL_MOTION_BLUR = 0x4,
    POSTPROC_CHANNEL_TINT = 0x8,
};

// A spring of one to three components that eases its values toward its
// targets over the smoothing time (seconds).
struct PostProcSpring {
    float time;
    float current[3];
    float target[3];
    float velocity[3];
};
void PostProcSpringStep(PostProcSpring* spring, unsigned components, float dt);

// Control.
void PostProcFadeIn(float time);
void PostProcFadeOut(float time);
void PostProcSetScalarNow(float base, bool addSmooth);
void PostProcSetScalarTarget(float value);
void PostProcSetWaveTarget(float amount, float frequency, float speed);
void PostProcSetPairTarget(float a, float b);
void PostProcSetTintTarget(float a, uint32_t colour, float b);
void PostProcSetTintNow(float a, uint32_t colour, float b);
void PostProcResetEffects();

// Frame.
void PostProcUpdate(float seconds);
// Renders the frame: the scene models, post-processed when an effect is
// active, then the second list (models that sample the scene through
// target 3, sort group 16).
void PostProcRender(unsigned count, const HGrModel* models, unsigned secondCount, const HGrModel* second,
                    bool clearColour, uint32_t colour);

// Lifetime.  PostProcInitialize switches post-processing on when the
// device supports it; whether it is on afterwards is PostProcIsEnabled.
void PostProcInitialize();
void PostProcShutdown();
bool PostProcIsEnabled();

// What the last update computed, for the frame and for tests.
struct PostProcOutputs {
    float fade;
    float bloom;
    float wave[3];          // amount x fade, frequency, phase
    float pair[2];          // motion blur m0, m1
    float tint[2];          // amount t0, saturation t1
    float colour[3];
    unsigned channels;      // started since the last full fade-out
    unsigned active;        // active bits of the last update
    unsigned enabledMask;
};
PostProcOutputs PostProcGetOutputs();
// The grey of the stand-in overlay for a bloom value.
unsigned PostProcFallbackGrey(float bloom, bool addSmooth);
