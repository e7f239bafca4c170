// Model floaters: agent texts drawn as renderer models (floating numbers and
// floating model texts) whose size, opacity and height follow fixed sets of
// key-frame curves, scaled by the FloaterScale preference, the font scale
// and the agent's distance from the camera.
#pragma once
#include <stdint.h>

#include "qv/ui/game/agenttext/atfloat.h"

struct HGrModel__;
typedef HGrModel__* HGrModel;

// ---- curves ----

struct AtCurveKey {
    float time;     // seconds
    float value;
};
struct AtCurve {
    const AtCurveKey* keys;
    unsigned count;
    bool cubic;     // Catmull-Rom between the keys, else linear
};
// A curve set: its duration is the largest last-key time of its curves.
struct AtCurveSet {
    float duration;
    AtCurve scale;
    AtCurve opacity;
    AtCurve height;
};
// Set 0: numbers above 0; 1: numbers of 0 and below; 2: model texts.
enum : unsigned { FLOATER_SPLINES = 3 };
enum : unsigned { AT_SPLINE_NUMBER_UP = 0, AT_SPLINE_NUMBER_DOWN = 1, AT_SPLINE_TEXT = 2 };

// The value of a curve at time t (seconds).
float AtCurveEval(const AtCurve& curve, float t);
// The curve sets (built by FloatersStartup).
const AtCurveSet& AtCurveSetGet(unsigned set);

// The base scale of a model floater: the FloaterScale preference (0-100),
// at most the inverse of the font scale, and the squared distance of the
// agent from the camera (negative: no agent); never below 0.5.
float AtModelFloatBaseScale(unsigned floaterScale, float fontScale, float distanceSq);

// Builds the curve sets once (part of AgentTextStartup and NumbersStartup).
void FloatersStartup();

// ---- the object ----

// Uniform scale of a model before its first time step.
const float AT_MODEL_FLOAT_START_SCALE = 0.0025f;
// Content layer of the model.
enum : unsigned { AT_MODEL_FLOAT_LAYER = 1 };

class AtModelFloat : public AtFloat {
public:
    explicit AtModelFloat(unsigned frameId);
    ~AtModelFloat() override;

    // Slot 0: the rectangle from the box times the base scale.
    void UpdateRect() override;
    // The curve step (frame message 60); may destroy the frame and this
    // object with it.
    void Update(float dt) override;
    FrameSizeF SizeQuery(const FrameSizeQuery* query) override;

    // The common end of every model floater's create step: base scale,
    // placement, sideways step, float list, time steps.
    void RegisterAndPlace();
    // Gives the model a world transform of uniform scale.
    void SetModelScale(float scale);

    FrameSizeF m_box = {0, 0};              // unscaled extent of the model
    FramePointF m_startOffset = {0, 0};     // the offset after placement
    HGrModel m_model = nullptr;
    float m_opacity = 0.0f;
    unsigned m_sourceAgent = 0;
    unsigned m_spline = 0;
    float m_elapsed = 0.0f;
    float m_baseScale = 1.0f;
};

// The common part of the model floaters' procedures: 8 draws the model, 52
// answers the size, 60 steps the curves; the rest goes to the floating
// texts' common procedure (11 deletes the object) and the base.
int AtModelFloatProc(AtModelFloat* object, const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
