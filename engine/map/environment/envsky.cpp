// Sky, haze and sun (see envsky.h).
//
// Materials are built per selection: each selected record gives a colour
// ramp (skyTexture0, cached for the whole map since regions share few
// ramps), a cloud texture (skyTexture1) and an upper-layer texture
// (skyTexture2); a missing name is the transparent placeholder.  The
// fixed-function dome lays the cloud over the ramp in a second stage and,
// for two records, the second record's stages over the first by the model's
// colour, whose bytes are 255 - weight0 x 255.
#include "engine/map/environment/envsky.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmatconst.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "engine/map/environment/env.h"
#include "engine/map/environment/skyshaders.h"

namespace {

// Draws the sky from a dome, an optional upper dome and a sun quad, and rebuilds the dome
// materials when the selected settings records change. Callers collect records with
// EnvSkyAddWeight; EnvSkyUpdate then sorts and trims them, rebuilds if needed and advances the
// scrolls, and EnvSkyRender sets the frame's values and lists the models. The first EnvSkyUpdate
// runs EnvSkyInit, which takes its radius from EnvSkyAttach. Programmed and fixed-function domes
// get their weights and scroll in different ways, and domeProgrammed tells later steps which one
// is in use.
const float ENV_SKY_TWO_PI = 6.2831855f;
const unsigned ENV_SKY_FVF = GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORD0;  // 0x109

// Rows {height, radius, v} of the dome's rings.
const float ENV_SKY_RING_ROWS[ENV_SKY_RINGS][3] = {
    {0, 1, 1},          {0.03125f, 1, 0.96875f}, {0.0625f, 1, 0.9375f},    {0.125f, 1, 0.875f},
    {0.25f, 1, 0.75f},  {1, 1, 0.25f},           {1, 0.5f, 0.125f},        {1, 0.25f, 0.0625f},
    {1, 0.125f, 0.03125f}, {1, 0.0625f, 0.015625f}, {1, 0, 0.001953f},
};

// True only if every requested bit is present. Without a device the answer is false, which leads
// to the fixed-function path.
bool EnvSkyCaps(uint32_t bits) {
    return GrDeviceHasDefault() && (GrDeviceGetMetric(nullptr, GR_METRIC_CAPS) & bits) == bits;
}

// Returns a duplicate handle, so callers can close it like a texture they loaded themselves.
HGrTexture EnvSkyPlaceholder(EnvSky* sky) {
    return sky->m_placeHolderTexture ? GrTextureDuplicate(sky->m_placeHolderTexture) : nullptr;
}

// A key beyond the array falls back to the global record, so a stale key does not index out of
// range.
const EnvSettings* EnvSkySettingsOf(const Environment* env, uint32_t key) {
    if (key == ENV_KEY_GLOBAL || key >= env->envArray.Count())
        return &env->envGlobal.settings;
    return &env->envArray[key]->settings;
}

// The result points into the cache array, so use it before the cache is added to or emptied.
EnvSkyCacheEntry* EnvSkyCacheFind(EnvSky* sky, const wchar_t* name) {
    for (EnvSkyCacheEntry& e : sky->cache)
        if (!StrCmp(e.name, name))
            return &e;
    return nullptr;
}

// A ramp image as an RGB 565 texture (fixed-function path).
HGrTexture EnvSkyLoadRamp565(EnvSky* sky, const wchar_t* name) {
    void** bits = nullptr;
    uint32_t* palette = nullptr;
    unsigned format = 0, levels = 0;
    Coord2u dims = {0, 0};
    if (!GrImageLoadFile(name, &bits, &palette, &format, &dims, &levels) || !bits) {
        GrImageFree(bits);
        return EnvSkyPlaceholder(sky);
    }
    void** converted = GrImageAlloc(GR_FORMAT_RGB_565, dims, levels, nullptr);
    GrImageBlt(converted, nullptr, GR_FORMAT_RGB_565, bits, palette, format, dims, levels, 0);
    GrImageFree(bits);
    HGrTexture texture = GrTextureCreate(converted, GR_FORMAT_RGB_565, dims, levels, 1);
    // The converted image is freed here only when no texture was made from it. On success it is
    // left with the texture.
    if (!texture) {
        GrImageFree(converted);
        return EnvSkyPlaceholder(sky);
    }
    return texture;
}

// An empty name and a file that does not load end alike, with the placeholder. The result can
// still be null when there is no placeholder, so callers check it.
HGrTexture EnvSkyLoadByName(EnvSky* sky, const wchar_t* name) {
    if (!name || !name[0])
        return EnvSkyPlaceholder(sky);
    HGrTexture texture = GrTextureCreateFromFile(name, 0);
    return texture ? texture : EnvSkyPlaceholder(sky);
}

// The six programs, for devices with program materials; each names its
// constants in register order (vertex: the projection rows, both scrolls,
// the haze scale and the fog colour; pixel: the blend weights).
const char* const kSkyVertexNames[8] = {"grWorldViewProjT0", "grWorldViewProjT1", "grWorldViewProjT2",
                                        "grWorldViewProjT3", "skyCloudScroll1",   "skyHazeScale",
                                        "skyCloudScroll2",   "grFogColor"};
const char* const kSkyPixelNames[1] = {"skyBlendWeights0"};

// Fills only empty slots, so a repeated call keeps the programs that exist. The order of the pixel
// programs, dome for one and two records and then upper dome for one and two, is what
// EnvSkyHavePrograms and the material builders index by.
void EnvSkyCreatePrograms(EnvSky* sky) {
    const uint32_t* pixel[4] = {s_psSkyDome1, s_psSkyDome2, s_psSkyUpper1, s_psSkyUpper2};
    const unsigned pixelTokens[4] = {s_psSkyDome1_TOKENS, s_psSkyDome2_TOKENS, s_psSkyUpper1_TOKENS,
                                     s_psSkyUpper2_TOKENS};
    for (unsigned i = 0; i < 4; ++i)
        if (!sky->pixelPrograms[i])
            sky->pixelPrograms[i] = GrMaterialProgramCreate(0, 4 * pixelTokens[i], pixel[i], 1, kSkyPixelNames);
    if (!sky->vertexPrograms[0])
        sky->vertexPrograms[0] = GrMaterialProgramCreate(1, 4 * s_vsSkyDome_TOKENS, s_vsSkyDome, 8, kSkyVertexNames);
    if (!sky->vertexPrograms[1])
        sky->vertexPrograms[1] =
            GrMaterialProgramCreate(1, 4 * s_vsSkyUpper_TOKENS, s_vsSkyUpper, 8, kSkyVertexNames);
}

// The built-in material of the dome (2n textures) or the upper dome (n).
HGrMaterial EnvSkyMaterialFromBuiltIn(bool upper, unsigned n, const HGrTexture* textures) {
    unsigned bytes = 0;
    const uint8_t* data = EnvSkyMaterialData(upper, n, &bytes);
    if (!data)
        return nullptr;
    return GrMaterialCreateFromData(bytes, data, upper ? n : 2 * n, textures, 0, nullptr, upper ? 0x1C1 : 0xC0);
}

bool EnvSkyHavePrograms(const EnvSky* sky, unsigned n, bool upper) {
    // n is 1 or 2: the upper dome with two records gives 2 + 2 - 1 = 3, the last pixel program.
    const unsigned p = (upper ? 2 : 0) + n - 1;
    return sky->pixelPrograms[p] && sky->vertexPrograms[upper ? 1 : 0];
}

// Picks the fewest stages that show the selection: the ramp alone, ramp and cloud, two ramps, or
// two ramps with two clouds. Stages after the first are laid over the ones before, so the order of
// the textures is the order of drawing.
HGrMaterial EnvSkyFixedDome(unsigned n, const HGrTexture* ramps, const HGrTexture* clouds, const bool* cloudIsPlaceholder) {
    unsigned layers;
    HGrTexture textures[4];
    unsigned ops[4];
    uint32_t states[4];
    int transforms[4] = {-1, 0, -1, 0};
    const int* transformSlots = nullptr;
    const int further[4] = {0, 0, 0, 0};
    if (n == 1 && cloudIsPlaceholder[0]) {
        layers = 1;
        textures[0] = ramps[0];
        ops[0] = 0;
        states[0] = 0x300;
    } else if (n == 1) {
        layers = 2;
        textures[0] = ramps[0];
        textures[1] = clouds[0];
        ops[0] = 0, ops[1] = 7;
        states[0] = 0x300, states[1] = 0xB00;
    } else if (cloudIsPlaceholder[0] && cloudIsPlaceholder[1]) {
        layers = 2;
        textures[0] = ramps[0];
        textures[1] = ramps[1];
        ops[0] = 0, ops[1] = 7;
        states[0] = 0x300, states[1] = 0x312;
    } else {
        layers = 4;
        textures[0] = ramps[0], textures[1] = clouds[0], textures[2] = ramps[1], textures[3] = clouds[1];
        ops[0] = 0, ops[1] = 7, ops[2] = 7, ops[3] = 7;
        states[0] = 0x300, states[1] = 0xB00, states[2] = 0x312, states[3] = 0xB12;
        transformSlots = transforms;
    }
    return GrMaterialCreate(layers, textures, ops, states, layers > 1 ? further : nullptr, transformSlots, 0x1C0, 3);
}

HGrMaterial EnvSkyDomeMaterial(EnvSky* sky, unsigned n, const HGrTexture* ramps, const HGrTexture* clouds,
                               const bool* cloudIsPlaceholder) {
    ASSERT_MSG(n, "count");
    ASSERT_MSG(ramps[0], "ramps[0]");
    // Reset first and set only once a programmed material exists. EnvSkyUpdate and EnvSkyRender
    // read it to decide whether weights go into the model colour and scroll into the texture
    // transform.
    sky->domeProgrammed = 0;
    if (sky->m_useShaders) {
        HGrMaterial material = nullptr;
        if (!EnvSkyCaps(0x200)) {
            HGrTexture textures[4];
            // Ramps and clouds alternate: two records give ramp 0, cloud 0, ramp 1, cloud 1.
            for (unsigned i = 0; i < n; ++i) {
                textures[2 * i] = ramps[i];
                textures[2 * i + 1] = clouds[i];
            }
            material = EnvSkyMaterialFromBuiltIn(false, n, textures);
        } else if (EnvSkyHavePrograms(sky, n, false)) {
            HGrTexture textures[4];
            uint32_t flags[4];
            for (unsigned i = 0; i < n; ++i) {
                textures[2 * i] = ramps[i];
                textures[2 * i + 1] = clouds[i];
            }
            for (unsigned i = 0; i < 2 * n; ++i)
                flags[i] = 0x300;
            const unsigned count = 2 * n, blend = 0;
            material = GrMaterialCreateProgram(1, &sky->pixelPrograms[n - 1], &sky->vertexPrograms[0], &count,
                                               textures, flags, nullptr, nullptr, &blend, 0xC0, 3);
            // A material the device does not accept is closed again, and the dome falls through to
            // the fixed-function version.
            if (material && !GrDeviceValidateMaterial(nullptr, material)) {
                HandleClose(material);
                material = nullptr;
            }
        }
        if (material) {
            sky->domeProgrammed = 1;
            return material;
        }
    }
    return EnvSkyFixedDome(n, ramps, clouds, cloudIsPlaceholder);
}

// Has no fixed-function fallback: a null result makes EnvSkyBuildMaterials switch the upper layer
// off.
HGrMaterial EnvSkyUpperMaterial(EnvSky* sky, unsigned n, const HGrTexture* uppers) {
    if (!EnvSkyCaps(0x200))
        return EnvSkyMaterialFromBuiltIn(true, n, uppers);
    if (!EnvSkyHavePrograms(sky, n, true))
        return nullptr;
    const uint32_t flags[2] = {0x300, 0x300};
    const unsigned blend = 0xB;
    return GrMaterialCreateProgram(1, &sky->pixelPrograms[2 + n - 1], &sky->vertexPrograms[1], &n, uppers, flags,
                                   nullptr, nullptr, &blend, 0x1C1, 7);
}

void EnvSkyBuildSun(EnvSky* sky, const EnvSettings* s, const MathVec3* sunDirection) {
    // The old sun goes first, so settings with no texture or a size of zero leave the sky without
    // one.
    HandleCloseSafe(sky->sun);
    sky->sun = nullptr;
    if (!s->sunTexture || s->sunSize == 0.0f)
        return;
    // The sun direction is the way the light travels, so the sun itself stands the opposite way.
    const MathVec3 d = {-sunDirection->x, -sunDirection->y, -sunDirection->z};
    // This is half the edge, since the quad reaches this far to both sides: sunSize 0.1 gives 2500
    // and a quad 5000 wide.
    const float size = s->sunSize * 25000.0f;
    HGrGeoset geoset = EnvSkySunQuad(d, sky->radius, size, size);
    HGrTexture texture = GrTextureCreateFromFile(s->sunTexture, 0);
    const unsigned op = 7;
    const uint32_t state = 0x180;
    HGrMaterial material = texture ? GrMaterialCreate(1, &texture, &op, &state, nullptr, nullptr, 0x1C0, 4) : nullptr;
    if (geoset && material) {
        const void* geometry = geoset;
        sky->sun = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
        if (sky->sun) {
            GrModelSetFlags(sky->sun, 4);
            GrTransformPush(GR_TRANSFORM_WORLD);
            GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
            GrModelStoreWorldTransform(sky->sun, 0);
            GrTransformPop(GR_TRANSFORM_WORLD, 1);
        }
    }
    // Reached on success and failure alike. Only the model is kept, and these handles are given
    // up.
    HandleCloseSafe(material);
    HandleCloseSafe(texture);
    HandleCloseSafe(geoset);
}

HGrModel EnvSkyCreateDomeModel(float radius) {
    HGrGeoset geoset = EnvSkyDome(radius, false);
    const uint32_t clear = 0;
    HGrMaterial material = GrMaterialCreateSolid(&clear);
    HGrModel model = nullptr;
    if (geoset && material) {
        const void* geometry = geoset;
        model = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
        if (model) {
            GrModelSetFlags(model, 4);
            GrModelStoreWorldTransform(model, 0);
        }
    }
    HandleCloseSafe(material);
    HandleCloseSafe(geoset);
    return model;
}

// The materials of the selection (one or two entries).
void EnvSkyBuildMaterials(EnvSky* sky) {
    const Environment* env = sky->m_env;
    const unsigned n = sky->m_selectArray.Count() < 2 ? 1 : 2;
    HGrTexture ramps[2] = {}, clouds[2] = {}, uppers[2] = {};
    bool cloudIsPlaceholder[2] = {true, true};
    bool anyUpper = false;
    for (unsigned i = 0; i < n; ++i) {
        const EnvSettings* s = EnvSkySettingsOf(env, sky->m_selectArray[i].key);
        const EnvSkyCacheEntry* cached = s->skyTexture0 ? EnvSkyCacheFind(sky, s->skyTexture0) : nullptr;
        // The cached ramp is duplicated, so the closing loop at the end does not take the cache's
        // own handle.
        ramps[i] = cached && cached->texture ? GrTextureDuplicate(cached->texture) : EnvSkyLoadByName(sky, s->skyTexture0);
        // Goes by the name, not by the load: a named cloud that fails to load still gets its own
        // stage, filled with the placeholder.
        cloudIsPlaceholder[i] = !s->skyTexture1 || !s->skyTexture1[0];
        clouds[i] = EnvSkyLoadByName(sky, s->skyTexture1);
        if (!clouds[i])
            cloudIsPlaceholder[i] = true;
        if (s->skyTexture2 && s->skyTexture2[0])
            anyUpper = true;
        uppers[i] = EnvSkyLoadByName(sky, s->skyTexture2);
    }
    sky->upperEnabled = anyUpper ? 1 : 0;
    if (ramps[0]) {
        HGrMaterial dome = EnvSkyDomeMaterial(sky, n, ramps, clouds, cloudIsPlaceholder);
        // If no material could be built, the dome keeps the one it had.
        if (dome && sky->dome)
            GrModelSetAllMaterials(sky->dome, dome);
        HandleCloseSafe(dome);
    } else {
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "Sky: no ramp texture; the dome keeps its material");
    }
    if (sky->upperDome) {
        // With two records both upper textures must be there, as the two-record program reads
        // both. One alone gives no material.
        HGrMaterial upper = uppers[0] && (n == 1 || uppers[1]) ? EnvSkyUpperMaterial(sky, n, uppers) : nullptr;
        if (upper) {
            GrModelSetAllMaterials(sky->upperDome, upper);
            HandleClose(upper);
        } else {
            // Without a material of its own the upper layer is not drawn.
            sky->upperEnabled = 0;
        }
    }
    for (unsigned i = 0; i < n; ++i) {
        HandleCloseSafe(ramps[i]);
        HandleCloseSafe(clouds[i]);
        HandleCloseSafe(uppers[i]);
    }
}

// Compares keys in order, so the same two records with their weights reversed count as a change:
// the heavier one is the first layer. Weights are not compared because EnvSkyUpdate passes them on
// without a rebuild.
bool EnvSkySameSelection(const EnvSky* sky) {
    const unsigned n = sky->m_selectArray.Count();
    if (n != sky->builtCount)
        return false;
    for (unsigned i = 0; i < n; ++i)
        if (sky->m_selectArray[i].key != sky->builtKeys[i])
            return false;
    return true;
}

// Darkens towards the horizon, where v is 1, and never goes below 1: v = 0.5 gives 63.75, rounded
// to 64, and v = 1 gives 0, raised to 1.
uint8_t EnvSkyGrey(float v) {
    const float g = (1.0f - v) * (1.0f - v) * 255.0f;
    const int rounded = (int)lroundf(g);
    return (uint8_t)(rounded < 1 ? 1 : rounded > 255 ? 255 : rounded);
}

}  // namespace

// ---- geometry ----

unsigned EnvSkyDomeBuild(float r, bool sixRings, EnvSkyVertex* vertices, uint16_t* indices, unsigned* indexCount) {
    const unsigned rings = sixRings ? 6u : (unsigned)ENV_SKY_RINGS;
    for (unsigned j = 0; j < rings; ++j) {
        const float height = ENV_SKY_RING_ROWS[j][0], radius = ENV_SKY_RING_ROWS[j][1];
        // The six lower rings end at v = 0.25, so their range is stretched to end at 0: 1 stays 1,
        // 0.75 becomes 0.667 and 0.25 becomes 0.
        const float v = sixRings ? (ENV_SKY_RING_ROWS[j][2] - 0.25f) / 0.75f : ENV_SKY_RING_ROWS[j][2];
        const uint32_t g = EnvSkyGrey(v);
        for (unsigned i = 0; i < ENV_SKY_RING_VERTICES; ++i) {
            // The last vertex of a ring repeats the first position but not its u. With 24
            // vertices, i = 23 gives k = 0 and u = 0 where the first has u = 1, so the texture
            // closes without running backwards across one quad.
            const unsigned k = i % (ENV_SKY_RING_VERTICES - 1);
            const float a = ENV_SKY_TWO_PI * (float)k / 23.0f;
            EnvSkyVertex& out = vertices[j * ENV_SKY_RING_VERTICES + i];
            out.x = cosf(a) * radius * r;
            out.y = sinf(a) * radius * r;
            out.z = -height * r;
            out.diffuse = 0xFF000000u | g << 16 | g << 8 | g;
            out.u = 1.0f - (float)i / 23.0f;
            out.v = v;
        }
    }
    unsigned n = 0;
    for (unsigned j = 0; j + 1 < rings; ++j) {
        const unsigned b0 = ENV_SKY_RING_VERTICES * j, b1 = b0 + ENV_SKY_RING_VERTICES;
        for (unsigned i = 0; i < ENV_SKY_RING_VERTICES - 1; ++i) {
            // Two triangles per quad, both using the diagonal from b0 + i to b1 + i + 1. On the
            // full dome the top ring has radius 0, so there the second triangle has no area.
            const uint16_t tri[6] = {(uint16_t)(b0 + i), (uint16_t)(b1 + i + 1), (uint16_t)(b0 + i + 1),
                                     (uint16_t)(b0 + i), (uint16_t)(b1 + i),     (uint16_t)(b1 + i + 1)};
            memcpy(indices + n, tri, sizeof(tri));
            n += 6;
        }
    }
    *indexCount = n;
    return rings * ENV_SKY_RING_VERTICES;
}

HGrGeoset EnvSkyDome(float r, bool sixRings) {
    // Sized for the full dome, so the six-ring version fits as well.
    EnvSkyVertex vertices[ENV_SKY_VERTICES];
    uint16_t indices[ENV_SKY_TRIANGLES * 3];
    unsigned indexCount = 0;
    const unsigned count = EnvSkyDomeBuild(r, sixRings, vertices, indices, &indexCount);
    return GrGeosetCreate(count, ENV_SKY_FVF, vertices, indexCount, indices, 0);
}

void EnvSkySunQuadBuild(const MathVec3& d, float r, float sA, float sB, EnvSkyVertex out[4]) {
    const MathVec3 c = {d.x * r, d.y * r, d.z * r};
    MathVec3 a, b;
    // a is horizontal and b stands across both a and d, so the quad faces the dome's centre with
    // its upper and lower edges level.
    MathNormalize3(&a, {d.y, -d.x, 0.0f});                                 // d x (0, 0, 1)
    MathNormalize3(&b, {a.y * d.z - a.z * d.y, a.z * d.x - a.x * d.z, a.x * d.y - a.y * d.x});
    const float sx[4] = {-sA, sA, -sA, sA}, sy[4] = {sB, sB, -sB, -sB};
    const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (unsigned k = 0; k < 4; ++k) {
        out[k].x = c.x + sx[k] * a.x + sy[k] * b.x;
        out[k].y = c.y + sx[k] * a.y + sy[k] * b.y;
        out[k].z = c.z + sx[k] * a.z + sy[k] * b.z;
        out[k].diffuse = 0xFFFFFFFFu;
        out[k].u = uv[k][0];
        out[k].v = uv[k][1];
    }
}

HGrGeoset EnvSkySunQuad(const MathVec3& d, float r, float sA, float sB) {
    EnvSkyVertex vertices[4];
    EnvSkySunQuadBuild(d, r, sA, sB, vertices);
    // Vertices run row by row, not around the edge, so the triangles share the diagonal from 1 to
    // 2.
    uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    return GrGeosetCreate(4, ENV_SKY_FVF, vertices, 6, indices, 0);
}

// ---- selection ----

void EnvSkyAddWeight(EnvSky* sky, uint32_t key, float weight) {
    // A key met again adds to its entry, so each key stands in the selection once and one record
    // cannot fill both layers.
    for (EnvSelection& s : sky->m_selectArray)
        if (s.key == key) {
            s.weight += weight;
            return;
        }
    sky->m_selectArray.Add({key, weight});
}

// The total must not be zero: weights 0.5 and 0.3 with total 0.8 become 0.625 and 0.375.
void EnvSkyNormalise(EnvSky* sky, float total) {
    const float scale = 1.0f / total;
    for (EnvSelection& s : sky->m_selectArray)
        s.weight *= scale;
}

void EnvSkyInvalidate(EnvSky* sky) {
    // -2 is kept as the mark for "rebuild". It is needed when a record's textures change while the
    // selected keys stay the same.
    sky->signature = -2;
}

// ---- lifecycle ----

void EnvSkyAttach(EnvSky* sky, Environment* environment, float farDistance) {
    sky->m_env = environment;
    sky->m_farDist = farDistance;
}

void EnvSkyCacheTexture(EnvSky* sky, const wchar_t* name) {
    if (!name || EnvSkyCacheFind(sky, name))
        return;
    EnvSkyCacheEntry entry;
    // The cache owns this copy of the name and EnvSkyDestroy frees it, so the caller's string may
    // go away.
    entry.name = StrDup(name);
    // A null texture is cached too, so this name is not tried here again. EnvSkyBuildMaterials
    // then loads it by name. The format depends on m_useShaders, which must therefore be settled
    // before.
    entry.texture = sky->m_useShaders ? GrTextureCreateFromFile(name, 0) : EnvSkyLoadRamp565(sky, name);
    sky->cache.Add(entry);
}

void EnvSkyInit(EnvSky* sky, float radius, const EnvSettings* settings, const MathVec3* sunDirection) {
    ASSERT_MSG(radius != 0.0f, "m_farDist != 0");
    sky->radius = radius;
    sky->initialised = 1;
    const uint32_t clear = 0;
    // Made before any ramp is cached below, since a ramp that fails to load on the fixed-function
    // path is replaced by a duplicate of this texture.
    sky->m_placeHolderTexture = GrTextureCreateSolid(&clear);
    sky->m_useShaders = EnvSkyCaps(0x800000 | 0x8000) ? 1 : 0;

    sky->dome = EnvSkyCreateDomeModel(radius);
    // Only devices with programs get an upper dome. Elsewhere it stays null, and the later steps
    // test for that.
    if (sky->m_useShaders) {
        sky->upperDome = EnvSkyCreateDomeModel(radius);
        EnvSkyCreatePrograms(sky);
    }
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    if (sky->dome)
        GrModelStoreWorldTransform(sky->dome, 0);
    if (sky->upperDome)
        GrModelStoreWorldTransform(sky->upperDome, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    if (sky->m_useShaders) {
        sky->skyHazeScale = GrMatConstFind("skyHazeScale");
        sky->skyBlendWeights0 = GrMatConstFind("skyBlendWeights0");
        sky->skyBlendWeights1 = GrMatConstFind("skyBlendWeights1");
        sky->skyCloudScroll1 = GrMatConstFind("skyCloudScroll1");
        sky->skyCloudScroll2 = GrMatConstFind("skyCloudScroll2");
    }
    EnvSkyBuildSun(sky, settings, sunDirection);
    // Loads the ramps of the global record and of records that override the sky up front, so a
    // change of region finds them in the cache.
    if (const Environment* env = sky->m_env) {
        EnvSkyCacheTexture(sky, env->envGlobal.settings.skyTexture0);
        for (const EnvRecord* rec : env->envArray)
            if (rec->flags & ENV_OVERRIDE_SKY)
                EnvSkyCacheTexture(sky, rec->settings.skyTexture0);
    }
}

void EnvSkyUpdate(EnvSky* sky, float dt, Environment* env, const EnvSettings* working) {
    sky->m_env = env;
    if (!sky->initialised) {
        MathVec3 sun;
        EnvLightGetSunDirection(&env->light, &sun);
        EnvSkyInit(sky, sky->m_farDist, working, &sun);
    }
    const EnvSettings& current = env->current;
    // env->current must still hold the previous state here, as it is what the sun was last built
    // from. Textures are compared by pointer, so another string with the same text also rebuilds
    // the sun.
    if (working->sunSize != current.sunSize || working->sunTexture != current.sunTexture ||
        env->envGlobal.settings.sunAngle != current.sunAngle) {
        MathVec3 sun;
        EnvLightGetSunDirection(&env->light, &sun);
        EnvSkyBuildSun(sky, working, &sun);
    }

    TArray<EnvSelection>& sel = sky->m_selectArray;
    ASSERT_MSG(sel.Count(), "m_selectArray.Count()");
    if (!sel.Count())
        return;
    // The heaviest record must come first: it becomes the lower layer, and the cut below drops
    // from the end.
    if (sel.Count() > 1)
        EnvSelectionSortHeavierFirst(sel.Ptr(), sel.Count());
    if (sel.Count() > ENV_SKY_MAX_LAYERS) {
        sel.Truncate(ENV_SKY_MAX_LAYERS);
        // The kept weights are scaled back to a sum of 1: 0.5, 0.3 and 0.2 lose the last and
        // become 0.625 and 0.375.
        const float total = sel[0].weight + sel[1].weight;
        if (total > 0.0f)
            EnvSkyNormalise(sky, total);
    }

    uint32_t word = 0;
    // Packs the keys, first key highest: 3 and 5 give 0x305.
    for (const EnvSelection& s : sel)
        word = word << 8 | s.key;
    if (sky->signature == -2 || !EnvSkySameSelection(sky)) {
        EnvSkyBuildMaterials(sky);
        sky->builtCount = sel.Count();
        for (unsigned i = 0; i < sel.Count(); ++i)
            sky->builtKeys[i] = sel[i].key;
        // A packed word that happens to equal -2 is stored as 0. It would otherwise read as an
        // invalidation and rebuild the materials at every update.
        sky->signature = (int32_t)word == -2 ? 0 : (int32_t)word;
    }

    if (sel.Count() == 2) {
        if (!sky->domeProgrammed) {
            // The second layer's share goes into all four bytes of the model colour: a first
            // weight of 0.75 gives 255 - 191 = 64.
            const uint32_t b = 255u - (uint32_t)floorf(sel[0].weight * 255.0f);
            const uint32_t colour = b << 24 | b << 16 | b << 8 | b;
            if (sky->dome)
                GrModelSetColor(sky->dome, &colour);
        }
        if (sky->m_useShaders && GrDeviceHasDefault()) {
            // Each weight sits in the fourth component, with the other three zero.
            const float w0[4] = {0, 0, 0, sel[0].weight}, w1[4] = {0, 0, 0, sel[1].weight};
            GrDeviceSetConstant(nullptr, sky->skyBlendWeights0, w0);
            GrDeviceSetConstant(nullptr, sky->skyBlendWeights1, w1);
        }
    }
    // The two scrolls belong to different layers: cloudScrollX moves the dome's cloud and
    // cloudScrollY the upper dome. Both grow without wrapping here; EnvSkyRender wraps them.
    sky->scroll1 += current.cloudScrollX * dt * 0.03125f;
    sky->scroll2 += current.cloudScrollY * dt * 0.03125f;
}

void EnvSkyRender(EnvSky* sky, const EnvSettings* current, TArray<HGrModel>* models) {
    if (!sky->initialised || !sky->dome)
        return;
    // One full turn of 2 pi is one texture width, and whole widths are dropped: 7.0 gives 1.114,
    // then 0.114. The sign is kept, so a negative scroll stays negative.
    const float t1 = fmodf(sky->scroll1 / ENV_SKY_TWO_PI, 1.0f);
    if (sky->m_useShaders && GrDeviceHasDefault()) {
        // The scale is the inverse square, so skyValue2 = 0.5 gives 4. Zero would divide by zero
        // and gets a very large scale instead.
        const float h = current->skyValue2 == 0.0f ? 1e8f : 1.0f / (current->skyValue2 * current->skyValue2);
        const float haze[4] = {h, -current->skyValue1, 0, 0};
        GrDeviceSetConstant(nullptr, sky->skyHazeScale, haze);
        const float scroll1[4] = {t1, 0, 0, 0};
        GrDeviceSetConstant(nullptr, sky->skyCloudScroll1, scroll1);
        if (sky->upperDome) {
            const float scroll2[4] = {fmodf(sky->scroll2 / ENV_SKY_TWO_PI, 1.0f), 0, 0, 0};
            GrDeviceSetConstant(nullptr, sky->skyCloudScroll2, scroll2);
        }
    }
    // The fixed-function dome cannot read the scroll constant, so the same shift is stored as a
    // texture transform.
    if (!sky->domeProgrammed) {
        GrTransformPush(GR_TRANSFORM_TEXTURE);
        GrTransformLoadIdentity(GR_TRANSFORM_TEXTURE);
        const MathVec3 shift = {t1, 0, 0};
        GrTransformTranslate(GR_TRANSFORM_TEXTURE, &shift);
        GrModelStoreTextureTransform(sky->dome, 0);
        GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
    }
    models->Add(sky->dome);
    if (sky->upperDome && sky->upperEnabled) {
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
        // Both domes are built with the same radius, so the scale keeps the upper one inside:
        // skyValue0 = 0 gives 0.5, and the cap at 0.95 gives at most 0.975.
        GrTransformScaleUniform(GR_TRANSFORM_WORLD, 0.5f + 0.5f * fminf(current->skyValue0, 0.95f));
        GrModelStoreWorldTransform(sky->upperDome, 0);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
        models->Add(sky->upperDome);
    }
    if (sky->sun)
        models->Add(sky->sun);
}

void EnvSkyDestroy(EnvSky* sky) {
    HandleCloseSafe(sky->dome);
    HandleCloseSafe(sky->upperDome);
    HandleCloseSafe(sky->sun);
    HandleCloseSafe(sky->m_placeHolderTexture);
    sky->dome = sky->upperDome = sky->sun = nullptr;
    sky->m_placeHolderTexture = nullptr;
    for (HGrMaterialProgram& p : sky->pixelPrograms) {
        HandleCloseSafe(p);
        // Emptied slots let EnvSkyCreatePrograms build the programs again after a new EnvSkyInit.
        p = nullptr;
    }
    for (HGrMaterialProgram& p : sky->vertexPrograms) {
        HandleCloseSafe(p);
        p = nullptr;
    }
    for (EnvSkyCacheEntry& e : sky->cache) {
        HandleCloseSafe(e.texture);
        MemFree(e.name);
    }
    sky->cache.Truncate(0);
    sky->m_selectArray.Truncate(0);
    // The next EnvSkyUpdate runs EnvSkyInit again, with the far distance still stored from
    // EnvSkyAttach.
    sky->initialised = 0;
}
