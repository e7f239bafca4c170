// Environment (the Environment layer, layer 9): the atmosphere of a map.
//
// One map-wide settings record (envGlobal) and any number of regional ones
// (envArray), each a circle or a polygon with a soft edge, plus tags by
// which game code names records.  Every frame the regions around the
// camera's focus point are blended with envGlobal into the current
// settings, which go on to the graphics device (fog, haze), the screen
// effects (tint), the cloth simulation and the clouds (wind), the light
// set, the sky and the water.  See env.cpp for the update and envdata.cpp
// for the layer's bytes.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/hashtable.h"
#include "base/rtl/mathutil.h"
#include "engine/map/environment/envcloud.h"
#include "engine/map/environment/envlight.h"
#include "engine/map/environment/envsky.h"
#include "engine/map/mapdata.h"
#include "engine/services/partition.h"

enum : unsigned {
    ENV_SIGNATURE = 0x92991030,
    ENV_FORMAT = 16,
    ENV_NO_NAME = 0xFFFF,
    ENV_KEY_GLOBAL = 0xFFFFFFFF,

    // EnvRecord::flags: the groups a region overrides.
    ENV_OVERRIDE_CLOUDS = 0x1,
    ENV_OVERRIDE_TINT = 0x2,
    ENV_OVERRIDE_FOG = 0x4,
    ENV_OVERRIDE_LIGHT = 0x8,
    ENV_OVERRIDE_EXTRA = 0x20,
    ENV_OVERRIDE_SKY = 0x40,
    ENV_OVERRIDE_WATER = 0x80,
    ENV_OVERRIDE_WIND = 0x100,
};

#define ENV_SKY_FAR 33941.0f

// The settings proper of a record: what a region blends, a fade copies and
// a fireworks show saves.  Colours are bytes blue, green, red (alpha);
// names are interned strings (EnvNameIntern), one reference each.
struct EnvSettings {
    float cloudOpacity, cloudFade, cloudHeight, cloudScale, cloudSpeed;
    const wchar_t* cloudTexture;
    float screenEffect, tintScale, tintAmount;
    uint8_t tintColor[3];
    uint8_t fogColor[3];
    float fogStart, fogEnd, hazeNear, hazeFar;
    uint8_t diffuseColor[3];
    float diffuseIntensity;
    uint8_t ambientColor[3];
    float ambientIntensity;
    float sunAngle;
    const wchar_t* extraName;
    float skyValue0, skyValue1, skyValue2;
    const wchar_t* skyTexture0;
    const wchar_t* skyTexture1;
    const wchar_t* skyTexture2;
    float cloudScrollX, cloudScrollY, sunSize;
    const wchar_t* sunTexture;
    uint32_t waterTechnique, waterFlags;
    float waterLevel, waterValues[9];
    uint8_t waterColor0[4], waterColor1[4];
    const wchar_t* waterTexture0;
    const wchar_t* waterTexture1;
    float windHeading, windPitch, windGust, windStrength;
};

struct EnvTag : THashTableNode<EnvTag, THashKeyVal<uint32_t>> {
    uint32_t index = ENV_KEY_GLOBAL;    // envArray index, ENV_KEY_GLOBAL for envGlobal
    uint32_t disabled = 0;              // bit 0 of the stored flags
    uint32_t Tag() const { return GetValue(); }
};

struct EnvRecord {
    float x = 0, y = 0, innerRadiusSq = 0, outerRadiusSq = 0;
    uint32_t flags = 0;
    EnvSettings settings = {};
    uint32_t index = 0;
    IPartition::Entry entry;
    uint32_t queryStamp = 0;
    EnvTag* tag = nullptr;
    TArray<MathVec2> polygon{8};
};

struct IWater;
struct Fireworks;

struct Environment {
    EnvCloudState clouds;
    Fireworks* fireworks = nullptr;
    EnvLightSet light;
    EnvSky sky;
    EnvSettings current = {};
    uint32_t reflectionWanted = 0;
    float fogScaleSent = 1.0f;
    MathVec3 windDirection = {1, 0, 0};
    bool windSent = false;              // the cloth wind given since the attach
    EnvRecord envGlobal;
    TArray<EnvRecord*> envArray{64};
    EnvSettings saved = {};
    IPartition partition;
    uint32_t queryCounter = 0;
    THashTable<EnvTag, THashKeyVal<uint32_t>> tags;
    MapRect rect = {0, 0, 0, 0};
};

// ---- data (envdata.cpp) ----
// The default map-wide record (names none, flags 0xFFFFFFFF).
void EnvDefaultRecord(EnvRecord* record);
Environment* EnvCreate(const MapParams* params);
Environment* EnvImport(const MapParams* params, unsigned size, const uint8_t* data, const wchar_t* deps,
                       ITerrain* terrain, IWater* water);
// Interned names: equal names in any letter case share one string, spelled
// as first interned; each holder owns one reference.  Null stays null.
const wchar_t* EnvNameIntern(const wchar_t* name);
const wchar_t* EnvNameAddRef(const wchar_t* name);
void EnvNameRelease(const wchar_t* name);
// The references held on a name (0 when it is not interned).
unsigned EnvNameRefs(const wchar_t* name);
// Every name of the settings, released (AddRef: one more reference each).
void EnvSettingsReleaseNames(EnvSettings* settings);
void EnvSettingsAddRefNames(const EnvSettings* settings);
// Releases the tags, regions and names (before and after an attach).
void EnvFreeContents(Environment* environment);

// ---- state (env.cpp) ----
// After create or import: current settings, light, sky, clouds, the
// region partition, the water's textures and the fog.
void EnvAttach(Environment* environment, const MapParams* params, ITerrain* terrain, IWater* water);
void EnvDestroy(Environment* environment);
void EnvUpdate(Environment* environment, IWater* water, float dt, const MathVec3* target, const MathVec3* viewDir);
void EnvRender(Environment* environment, const MathVec3* eye, const MathVec3* target, const MathVec3* up,
               TArray<HGrModel>* models);
void EnvFade(Environment* environment, unsigned fromTag, unsigned toTag, float seconds);
void EnvSetFogScale(float scale);
float EnvGetFogScale();
float EnvGetFogDistance(Environment* environment);
// The fog colour of the current settings as 0x00RRGGBB.
uint32_t EnvGetFogColor(Environment* environment);
void EnvGetLightValues(Environment* environment, uint32_t out[5]);
void EnvGetBaseLightValues(Environment* environment, uint32_t out[5]);
void EnvGetSunDirection(Environment* environment, MathVec3* out);
void EnvSetLightZone(unsigned zone);
float EnvGetWaterLevel(Environment* environment);
uint32_t EnvGetWaterTechnique(Environment* environment);
uint32_t EnvGetWaterFlags(Environment* environment);
bool EnvNeedsReflection(Environment* environment);
float EnvGetWindFactor(Environment* environment);
// The process-wide wind clock (seconds of gusting wind so far).
float EnvGetWindClock();
// The region weight of a record at a point; false when the record is no
// candidate there.
bool EnvRegionWeight(const EnvRecord* record, float x, float y, float* weight);

// ---- fireworks (envfireworks.cpp) ----
void EnvStartFireworks(Environment* environment, const wchar_t* const textures[4], const wchar_t* skyTexture,
                       const wchar_t* sound, unsigned palette);
void EnvStopFireworks(Environment* environment);
