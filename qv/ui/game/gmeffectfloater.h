// Effect floater: a small frame that draws one textured image model and
// animates its opacity, position and size along three key tracks; when the
// animation has run its course it tells its parent once (notification 6)
// and keeps drawing its last state until the parent destroys it.  The
// effect icons pop with it; the damage monitor entries show their skill
// icon with it.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

struct HGrModel__;
typedef HGrModel__* HGrModel;

enum : unsigned {
    // Position and size are fractions of the floater's own viewport.
    GM_EFFECT_FLOATER_STYLE_RELATIVE = 0x1000,
    GM_EFFECT_FLOATER_CONTENT_LAYER = 1,
    GM_EFFECT_FLOATER_NOTIFY_DONE = 6,

    // Interpolation codes from the previous key's value to this key's.
    GM_EFFECT_FLOATER_HOLD = 0,
    GM_EFFECT_FLOATER_LINEAR = 1,
    GM_EFFECT_FLOATER_CUBIC = 2,       // slow at first
    GM_EFFECT_FLOATER_CUBE_ROOT = 3,   // fast at first
};

// A key: the seconds since the previous key (the first key's is 0), the
// interpolation that reaches it, its value.
struct GmEffectFloaterKey {
    float duration;
    uint32_t interpolation;
    float value;
};
static_assert(sizeof(GmEffectFloaterKey) == 12, "scalar key: three words");
struct GmEffectFloaterPointKey {
    float duration;
    uint32_t interpolation;
    float x, y;
};
static_assert(sizeof(GmEffectFloaterPointKey) == 16, "point key: four words");

// Create record (the tracks are copied; the model gets a reference of the
// floater's own).
struct GmEffectFloaterCreate {
    HGrModel model;
    float x0, y0, x1, y1;     // the image's rectangle in the model
    float sx, sy;             // size at scale 1
    const GmEffectFloaterKey* opacity;
    unsigned opacityCount;
    const GmEffectFloaterPointKey* position;
    unsigned positionCount;
    const GmEffectFloaterKey* scale;
    unsigned scaleCount;
};

int GmEffectFloaterProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The floater's state for tests and for its parents: seconds run, and the
// current opacity, position and scale; false for a frame that is no
// floater.
struct GmEffectFloaterState {
    float time, total;
    float opacity, x, y, scale;
    bool done;
};
bool GmEffectFloaterGetState(unsigned frameId, GmEffectFloaterState* out);

// Evaluates a track at t seconds (key durations as in the create record).
float GmEffectFloaterEvalTrack(const GmEffectFloaterKey* keys, unsigned count, float t);

// The tracks in use.  The effect pop (style 0x1080, size (1, 1)): opacity
// 0 to 1 in 0.2 s; centred; scale 0.25 up to the peak in 0.2 s and back to
// 1 in 0.3 s.  Peak 4.0, or 1.6 for small icons.
enum : unsigned { GM_EFFECT_FLOATER_POP_STYLES = 0x1080 };
void GmEffectFloaterPopTracks(bool small, GmEffectFloaterCreate* create);
// The damage-monitor icon (style 0x100, absolute units, size (1, 1)):
// opaque, at (16, 16) for 2.25 s, scale 8 to 48 in 0.05 s, then 32.
enum : unsigned { GM_EFFECT_FLOATER_DAMAGE_STYLES = 0x100 };
void GmEffectFloaterDamageTracks(GmEffectFloaterCreate* create);
