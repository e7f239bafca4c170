// Sky, haze and sun: the sky dome of the environment.
//
// The environment's update hands the sky its selection of sky records
// ({key, weight} pairs: the envArray index, or ENV_KEY_GLOBAL for the
// map-wide record) and the blended settings; the signature -2 asks for a
// rebuild at the next update.  The selection list is built here; the dome
// itself is not built yet: its calls are interims that log "not built".
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/mathutil.h"

struct Environment;
struct EnvSettings;
struct HGrModel__;
typedef HGrModel__* HGrModel;

struct EnvSelection {
    uint32_t key;
    float weight;
};

struct EnvSky {
    TArray<EnvSelection> m_selectArray{8};
    int32_t signature = -2;
    float farDistance = 33941.0f;
};

void EnvSkyAddWeight(EnvSky* sky, uint32_t key, float weight);
void EnvSkyNormalise(EnvSky* sky, float total);
void EnvSkyInvalidate(EnvSky* sky);
// Interims (not built yet).
void EnvSkyInit(EnvSky* sky, Environment* environment, float radius);
void EnvSkyUpdate(EnvSky* sky, float dt, Environment* environment, const EnvSettings* working);
void EnvSkyRender(EnvSky* sky, const EnvSettings* current, TArray<HGrModel>* models);
void EnvSkyCacheTexture(EnvSky* sky, const wchar_t* name);
void EnvSkyDestroy(EnvSky* sky);
