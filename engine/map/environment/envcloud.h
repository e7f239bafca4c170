// Cloud layers of the environment.
//
// Up to two flat cloud discs below the sky dome, at the cloud height of the
// records the focus point lies in (the two heaviest of the selection the
// environment's update hands over), drifting with the wind, fading as the
// camera nears their height, and thinned above high terrain by an alpha
// texture made from the terrain's heights, one per distinct cloud height
// (at most five a map).  The models are rebuilt when the selected records
// change (compared key by key) or after EnvFade (signature -2).
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/mathutil.h"
#include "engine/map/environment/envsky.h"

struct Environment;
struct ITerrain;

enum : unsigned {
    ENV_CLOUD_ALPHA_TEXTURES = 5,
    ENV_CLOUD_LAYERS = 2,
    ENV_CLOUD_RINGS = 7,
    ENV_CLOUD_RING_VERTICES = 24,
    ENV_CLOUD_VERTICES = 1 + ENV_CLOUD_RINGS * ENV_CLOUD_RING_VERTICES,        // 169
    ENV_CLOUD_TRIANGLES = 24 + (ENV_CLOUD_RINGS - 1) * 23 * 2,                  // 300
};

#define ENV_CLOUD_DISC_RADIUS 28072.0f
#define ENV_CLOUD_DISC_DIAMETER 56144.0f

struct EnvCloudState {
    HGrTexture alphaTextures[ENV_CLOUD_ALPHA_TEXTURES] = {};
    float alphaHeights[ENV_CLOUD_ALPHA_TEXTURES] = {};
    int32_t signature = -2;
    float offsetU = 0.0f, offsetV = 0.0f;
    Environment* environment = nullptr;
    HGrGeoset disc = nullptr;
    HGrModel models[ENV_CLOUD_LAYERS] = {};
    TArray<EnvSelection> m_selectArray{32};
    uint32_t hasAlpha[ENV_CLOUD_LAYERS] = {};
    // The keys the models were built for.
    uint32_t builtKeys[ENV_CLOUD_LAYERS] = {};
    unsigned builtCount = 0;
};

void EnvCloudAddWeight(EnvCloudState* clouds, uint32_t key, float weight);
void EnvCloudNormalise(EnvCloudState* clouds, float total);
void EnvCloudBuildAlphaTextures(EnvCloudState* clouds, ITerrain* terrain);
void EnvCloudUpdate(EnvCloudState* clouds, float dt, const MathVec3* windDirection);
void EnvCloudRender(EnvCloudState* clouds, const MathVec3* eye, TArray<HGrModel>* models);
void EnvCloudDestroy(EnvCloudState* clouds);

// The disc's vertices and 16-bit indices (ENV_CLOUD_VERTICES and
// ENV_CLOUD_TRIANGLES * 3); returns the index count.
unsigned EnvCloudDiscBuild(EnvSkyVertex* vertices, uint16_t* indices);
// The alpha byte of a layer for a camera altitude (-cam.z).
unsigned EnvCloudAlphaByte(float cameraAltitude, float cloudHeight, float opacity, float weight);
