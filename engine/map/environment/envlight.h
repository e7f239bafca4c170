// Environment light: the renderer's lights that the environment's light
// settings drive.  A directional sun light with its ambient term in no zone,
// a copy of it in a sun zone of its own, and a camera fill light in a fill
// zone whose direction follows the view, turned by pi/3 off it.  The map
// makes the sun zone the renderer's default while its models draw; game
// code may select a zone through the map (EnvLightSetZone).
#pragma once
#include <stdint.h>
#include "base/rtl/mathutil.h"
#include "engine/map/mapparams.h"

struct HGrLight__;
typedef HGrLight__* HGrLight;
struct HGrLightZone__;
typedef HGrLightZone__* HGrLightZone;

// The light group of a settings record: colours blue, green, red.
struct EnvLightGroup {
    uint8_t diffuseColor[3];
    float diffuseIntensity;
    uint8_t ambientColor[3];
    float ambientIntensity;
    float sunAngle;
};

struct EnvLightSet {
    HGrLight fillLight = nullptr;
    HGrLightZone fillZone = nullptr;
    HGrLight sunLight = nullptr;
    MathVec3 sunDirection = {0, 0, 1};
    HGrLight sunZoneLight = nullptr;
    HGrLightZone sunZone = nullptr;
    // The fill light's last direction: a view straight up or down has no
    // axis to turn about and keeps it.
    MathVec3 fillDirection = {0, 0, 1};
};

void EnvLightInit(EnvLightSet* light, const EnvLightGroup* group, const MapRect* rect);
void EnvLightUpdate(EnvLightSet* light, const MathVec3* viewDir, const EnvLightGroup* previous,
                    const EnvLightGroup* next);
// 0: the renderer's first zone is the default again; 1: the fill zone;
// 2: the sun zone (of the light set built last).
void EnvLightSetZone(unsigned zone);
void EnvLightGetSunDirection(const EnvLightSet* light, MathVec3* out);
void EnvLightDestroy(EnvLightSet* light);
