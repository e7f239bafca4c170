// Sky, haze and sun: the sky dome of the environment.
//
// The environment's update hands the sky its selection of sky records
// ({key, weight} pairs: the envArray index, or ENV_KEY_GLOBAL for the
// map-wide record) and the blended settings.  The sky keeps the two
// heaviest, builds the dome's material from their colour ramps and cloud
// textures (rebuilt only when the selected records change; the signature
// -2 forces it) and cross-fades them by a colour (fixed function) or two
// constants (programs); the cloud texture scrolls, and a sun sprite sits on
// the dome in the sun's direction.  The dome lies on the far plane, so it
// is drawn from a camera moved to the origin.
//
// Programmable shading is chosen when the device reports both shader
// capabilities: the dome and its upper layer then draw with the sky's
// programs (skyshaders.psh), as program materials when the device has
// them, else from the built-in material files (envskymat.cpp) that carry
// the same programs; a dome material the device refuses falls back to
// texture stages.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/mathutil.h"

struct Environment;
struct EnvSettings;
struct HGrModel__;
typedef HGrModel__* HGrModel;
struct HGrTexture__;
typedef HGrTexture__* HGrTexture;
struct HGrMaterial__;
typedef HGrMaterial__* HGrMaterial;
struct HGrMaterialProgram__;
typedef HGrMaterialProgram__* HGrMaterialProgram;
struct HGrGeoset__;
typedef HGrGeoset__* HGrGeoset;

enum : unsigned {
    ENV_SKY_RINGS = 11,
    ENV_SKY_RING_VERTICES = 24,
    ENV_SKY_VERTICES = ENV_SKY_RINGS * ENV_SKY_RING_VERTICES,               // 264
    ENV_SKY_TRIANGLES = (ENV_SKY_RINGS - 1) * (ENV_SKY_RING_VERTICES - 1) * 2,  // 460
    ENV_SKY_MAX_LAYERS = 2,
};

struct EnvSelection {
    uint32_t key;
    float weight;
};

// Heaviest first; equal weights keep their order.
inline void EnvSelectionSortHeavierFirst(EnvSelection* s, unsigned count) {
    for (unsigned i = 1; i < count; ++i) {
        const EnvSelection e = s[i];
        unsigned j = i;
        for (; j > 0 && s[j - 1].weight < e.weight; --j)
            s[j] = s[j - 1];
        s[j] = e;
    }
}

// A dome vertex (position, diffuse, one texture-coordinate pair).
struct EnvSkyVertex {
    float x, y, z;
    uint32_t diffuse;
    float u, v;
};
static_assert(sizeof(EnvSkyVertex) == 24, "sky vertex");

struct EnvSkyCacheEntry {
    wchar_t* name;
    HGrTexture texture;
};

struct EnvSky {
    unsigned skyBlendWeights0 = 0, skyBlendWeights1 = 0;
    int32_t signature = -2;
    unsigned skyCloudScroll1 = 0, skyCloudScroll2 = 0;
    uint32_t upperEnabled = 1;
    Environment* m_env = nullptr;
    float radius = 0.0f;
    float m_farDist = 0.0f;
    unsigned skyHazeScale = 0;
    uint32_t initialised = 0;
    HGrModel dome = nullptr;
    HGrModel upperDome = nullptr;
    // Dome for one and two settings, upper dome for one and two.
    HGrMaterialProgram pixelPrograms[4] = {};
    HGrTexture m_placeHolderTexture = nullptr;
    TArray<EnvSkyCacheEntry> cache{8};
    float scroll1 = 0.0f, scroll2 = 1.5707964f;
    TArray<EnvSelection> m_selectArray{32};
    HGrModel sun = nullptr;
    uint32_t m_useShaders = 0;
    // Dome and upper dome.
    HGrMaterialProgram vertexPrograms[2] = {};
    // The keys the materials were built for: the selection is compared key
    // by key, since a folded word cannot tell {region, map-wide} from
    // {map-wide} alone.
    uint32_t builtKeys[ENV_SKY_MAX_LAYERS] = {};
    unsigned builtCount = 0;
    // The dome draws with its programs (else with texture stages, whose
    // cross-fade is the model colour and whose scroll the texture matrix).
    uint32_t domeProgrammed = 0;
};

void EnvSkyAddWeight(EnvSky* sky, uint32_t key, float weight);
void EnvSkyNormalise(EnvSky* sky, float total);
void EnvSkyInvalidate(EnvSky* sky);
// At the environment's attach: the owner and the far distance.
void EnvSkyAttach(EnvSky* sky, Environment* environment, float farDistance);
// First use (from the first update): dome models, programs, constants, the
// sun and the texture cache.
void EnvSkyInit(EnvSky* sky, float radius, const EnvSettings* settings, const MathVec3* sunDirection);
void EnvSkyUpdate(EnvSky* sky, float dt, Environment* environment, const EnvSettings* working);
void EnvSkyRender(EnvSky* sky, const EnvSettings* current, TArray<HGrModel>* models);
void EnvSkyCacheTexture(EnvSky* sky, const wchar_t* name);
void EnvSkyDestroy(EnvSky* sky);

// The dome geoset: 11 rings of 24 vertices (6 rings with sixRings), the
// dome's radius r.
HGrGeoset EnvSkyDome(float r, bool sixRings);
// Fills the dome's vertices and 16-bit indices (sizes ENV_SKY_VERTICES and
// ENV_SKY_TRIANGLES * 3 for eleven rings); returns the vertex count.
unsigned EnvSkyDomeBuild(float r, bool sixRings, EnvSkyVertex* vertices, uint16_t* indices, unsigned* indexCount);
// The sun quad around direction d (unit) at distance r, half sizes sA, sB.
HGrGeoset EnvSkySunQuad(const MathVec3& d, float r, float sA, float sB);
void EnvSkySunQuadBuild(const MathVec3& d, float r, float sA, float sB, EnvSkyVertex out[4]);

// Built-in material data of the dome (upper false: textures ramp, cloud per
// setting) or the upper dome (one texture per setting) for n = 1 or 2
// settings; null for another n.
const uint8_t* EnvSkyMaterialData(bool upper, unsigned n, unsigned* bytes);
