// Fireworks shows over the map.
//
// A show is a self-running particle display: three launchers fire flashes,
// ring shells and sphere shells at random intervals; shells rise from the
// ground to a random point of the sky, leave trails and burst into sparks
// of the show's palette.  Particles live in four rows (flashes and ring
// sparks, sphere sparks, trails, and an unused fourth), each drawn as
// camera-facing quads from one dynamic geoset with its own material.  One
// particle at a time holds the show's light, which takes its colour.  The
// number of live effects is counted for the whole process and bounded.
// While a show runs the environment keeps the map-wide settings darkened
// (EnvStartFireworks, EnvStopFireworks in this file).
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/mathutil.h"

struct HGrModel__;
typedef HGrModel__* HGrModel;
struct HGrDynaset__;
typedef HGrDynaset__* HGrDynaset;
struct HGrLight__;
typedef HGrLight__* HGrLight;
struct HSound__;
typedef HSound__* HSound;

enum : unsigned {
    FIREWORKS_ROWS = 4,
    FIREWORKS_MAX_EFFECTS = 19,
    FIREWORKS_LAUNCHERS = 3,
};

struct FwParticle {
    MathVec3 position, velocity, acceleration;
    float age, lifetime, size0, size1;
    uint8_t colour[4];              // blue, green, red, alpha
    uint32_t lightFlag;
    float fadeIn, hold;
};

struct Fireworks;

class FwEffect {
public:
    FwEffect();
    virtual ~FwEffect();
    // False when the effect has ended.
    virtual bool Update(Fireworks* show, float dt) = 0;
};

struct Fireworks {
    HGrDynaset rows[FIREWORKS_ROWS] = {};
    TArray<FwEffect*> effects{8};
    HGrLight light = nullptr;
    uint32_t lightBusy = 0;
    HGrModel model = nullptr;
    float launchTimers[FIREWORKS_LAUNCHERS] = {};
    TArray<FwParticle> particles[FIREWORKS_ROWS] = {TArray<FwParticle>(3), TArray<FwParticle>(3),
                                                    TArray<FwParticle>(3), TArray<FwParticle>(3)};
    HSound sound = nullptr;
    uint32_t palette = 0;
    // The billboards' horizontal axis, kept while the view points straight
    // up or down (which has none of its own).
    MathVec3 side = {0.0f, 1.0f, 0.0f};
};

Fireworks* FireworksCreate(const wchar_t* const textures[4], const wchar_t* sound, unsigned palette);
void FireworksDestroy(Fireworks* show);
void FireworksUpdate(Fireworks* show, float dt, const MathVec3* focus, const MathVec3* viewDir);
void FireworksRender(Fireworks* show, TArray<HGrModel>* models);
// The live effects of every show.
unsigned FireworksLiveEffects();
// Adds a particle to a row; with wantLight it takes the light when free.
void FireworksAddParticle(Fireworks* show, unsigned row, const FwParticle& particle, bool wantLight);
// The fade of a particle at life fraction j.
float FireworksFade(float j, float fadeIn, float hold);
