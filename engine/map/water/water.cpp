// Water (see water.h).
//
// Techniques, by the textures they use (reflection, colour, noise,
// perturbation, fresnel, specular):
//   0 the pattern alone;
//   1 reflection, colour, pattern and one of 32 noise textures (one
//     material per noise texture, stepped through by a clock);
//   2 reflection, colour, pattern and the perturbation;
//   3 reflection, perturbation, fresnel and pattern through programs;
//   4 as 3 with an additive specular pass.
// The wish comes from the settings; a technique the device's caps or its
// validation refuse is disabled for the water's life and the next lower
// one tried; technique 0 always remains.  Textures, materials and the
// model are built once and again only on a technique change, a texture
// name change or a new reflection-target size; per frame only transforms,
// a colour, constants and (technique 1) the material change.
#include "engine/map/water/water.h"

#include <math.h>
#include <string.h>
#include <wchar.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grmatconst.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtrans.h"
#include "engine/map/water/waterint.h"
#include "engine/map/water/watershaders.h"

namespace {

const float WATER_TWO_PI = 6.2831855f;
const unsigned WATER_FVF = GR_FVF_POSITION | GR_FVF_NORMAL;   // 5
// Marks a constant index not looked up yet. WaterCreate puts it in all four index fields and
// WaterFindConstants tests for it.
const unsigned WATER_NO_CONSTANT = 0xFFFFFFFFu;

// Columns: reflection, colour, noise, perturbation, fresnel, specular.
const bool kUses[WATER_TECHNIQUES][6] = {
    {false, false, false, false, false, false}, {true, true, true, false, false, false},
    {true, true, false, true, false, false},    {true, false, false, true, true, false},
    {true, false, false, true, true, true},
};
// Column numbers of kUses, so the order here must match the table's columns. The pattern has no
// column because each technique draws it.
enum { USE_REFLECTION, USE_COLOR, USE_NOISE, USE_PERTURBATION, USE_FRESNEL, USE_SPECULAR };

// Process-wide animation, shared by every map.
struct WaterClock {
    float phase[4];
    float patternU, patternV;
    float noiseU, noiseV;
    float noiseClock;
    unsigned noiseIndex;
};
// Starts at zero as static data. WaterReleaseAll leaves it alone, so the wave phases and scroll
// offsets run on across a rebuild instead of jumping back.
WaterClock s_clock;

// Radians per unit of dt, one speed for each phase; WaterUpdate advances the phases and wraps them
// at a full turn.
const float kWaveSpeed[4] = {4.586267f, 2.3271058f, 0.9336085f, 0.2861196f};

// The names the programs are made with (the program-material path); pixel
// programs read their five in their own register order.
const char* const kVertexNames[25] = {
    "grWorldViewProjT0", "grWorldViewProjT1", "grWorldViewProjT2", "grWorldViewProjT3", "grWorldViewT0",
    "grWorldViewT1",     "grWorldViewT2",     "grZhot",            "grTexTrans0T0",     "grTexTrans0T1",
    "grTexTrans1T0",     "grTexTrans1T1",     "grTexTrans1T2",     "grTexTrans3T0",     "grTexTrans3T1",
    "grWorldT0",         "grWorldT1",         "grWorldT2",         "grCamera",          "waterFresnel",
    "waterPattern",      "waterAbsorption",   "grFogColor",        "grOne",             "waterSpecularColor",
};
const char* const kPixelNames[5] = {"waterAbsorption", "waterPattern", "grFogColor", "grOne", "waterSpecularColor"};

bool WaterHasDevice() {
    return GrDeviceHasDefault();
}

// Reads as no capability at all when there is no device, which makes WaterBuildAll disable
// techniques 1 to 4 and settle on 0.
unsigned WaterCaps() {
    return WaterHasDevice() ? GrDeviceGetMetric(nullptr, GR_METRIC_CAPS) : 0;
}

// The handle is nulled as well as closed, because WaterBuildAll asserts that its slots are empty
// and WaterReleaseAll may run twice in a row.
void WaterClose(HGrTexture* texture) {
    HandleCloseSafe(*texture);
    *texture = nullptr;
}

// Walks the whole array whatever the technique: technique 1 fills a slot per noise texture, the
// others slot 0 alone, and the rest hold null.
void WaterReleaseMaterials(IWater* w) {
    for (HGrMaterial& m : w->m_material) {
        HandleCloseSafe(m);
        m = nullptr;
    }
}

// The model, every material and texture (the reflection target is kept:
// its size decides alone whether it is remade).
void WaterReleaseAll(IWater* w) {
    HandleCloseSafe(w->m_model);
    w->m_model = nullptr;
    WaterReleaseMaterials(w);
    WaterClose(&w->textureColor);
    WaterClose(&w->m_textureFresnel);
    for (HGrTexture& t : w->m_textureNoise)
        WaterClose(&t);
    WaterClose(&w->m_texturePattern);
    WaterClose(&w->m_texturePerturbation);
    WaterClose(&w->m_textureSpecular);
}

// Packs byte by byte, so the result does not depend on the machine's byte order: {0x10, 0x20,
// 0x30, 0xFF} becomes 0xFF302010.
uint32_t WaterColorWord(const uint8_t bgra[4]) {
    return (uint32_t)bgra[0] | (uint32_t)bgra[1] << 8 | (uint32_t)bgra[2] << 16 | (uint32_t)bgra[3] << 24;
}

// A texture of a full chain, each level made by make(level w, h, k, bits).
template <typename Make>
HGrTexture WaterProceduralTexture(unsigned format, unsigned width, unsigned height, Make make) {
    const Coord2u dims = {width, height};
    const unsigned levels = GrImageCalcLevelCount(dims);
    void** bits = GrImageAlloc(format, dims, levels, nullptr);
    if (!bits)
        return nullptr;
    for (unsigned k = 0; k < levels; ++k) {
        unsigned w = width >> k, h = height >> k;
        // A side that has shifted down to 0 counts as 1. For the 256 x 4 fresnel texture, level 3
        // is 32 wide and 4 >> 3 = 0 high, so it is made as 32 x 1.
        make(w ? w : 1, h ? h : 1, k, bits[k]);
    }
    HGrTexture texture = GrTextureCreate(bits, format, dims, levels, 0);
    GrImageFree(bits);
    return texture;
}

// Walks a packed list of names, each with its own terminator. WaterImport stores either all 32
// names or none, so any layer below 32 stays inside the list; with none stored the answer is null.
const wchar_t* WaterNoiseName(const IWater* w, unsigned layer) {
    if (!w->noiseNames.Count())
        return nullptr;
    const wchar_t* p = w->noiseNames.Ptr();
    for (unsigned i = 0; i < layer; ++i)
        p += wcslen(p) + 1;
    return p;
}

// The terminator is counted, so the empty name has a count of 1 and L"ab" a count of 3;
// WaterBuildAll tells a real name by Count() > 1. A null name is stored as the empty one.
void WaterSetName(TArray<wchar_t>* out, const wchar_t* name) {
    out->SetCount(0);
    if (name)
        out->Append(name, (unsigned)wcslen(name));
    out->Add(0);
}

// Validation is refused while drawing commands are queued: what was queued
// goes out first (the map's update may run inside a frame's drawing).
bool WaterValidated(HGrMaterial material) {
    if (!material)
        return false;
    // With no device there is nothing to ask, so any material that was created passes.
    if (!WaterHasDevice())
        return true;
    GrDeviceFlush(nullptr);
    return GrDeviceValidateMaterial(nullptr, material);
}

// ---- materials ----

HGrMaterial WaterMaterial0(IWater* w) {
    const unsigned op = 8;
    const uint32_t state = 0xE12;
    const int further = -1, transform = 0;
    return GrMaterialCreate(1, &w->m_texturePattern, &op, &state, &further, &transform, 0, 5);
}

// Two passes of two stages: reflection with colour, then pattern with noise. The arrays run in
// parallel, one entry per stage. The transforms are the slots WaterPerFrame stores (0 pattern, 1
// reflection, 2 noise or perturbation, 3 sun), with -1 for the colour texture, which has no
// matrix. Moving a texture means moving its entry in each array.
HGrMaterial WaterMaterial1(IWater* w, unsigned layer) {
    const unsigned bufferOp[2] = {7, 7}, stageCount[2] = {2, 2};
    const uint32_t words[4] = {0x9, 0x3, 0x109, 0x9};
    const HGrTexture textures[4] = {w->textureReflection, w->textureColor, w->m_texturePattern,
                                    w->m_textureNoise[layer]};
    const unsigned colorOps[4] = {0, 0xD, 0xD, 0xE}, alphaOps[4] = {0, 0, 0, 0};
    const uint32_t flags[4] = {0x1980, 0x600, 0xE00, 0xE00};
    const int further[4] = {-1, -2, -1, -1}, transforms[4] = {1, -1, 0, 2};
    return GrMaterialCreateMultiPass(2, bufferOp, stageCount, 4, words, textures, colorOps, alphaOps, flags, further,
                                     transforms, 0, 5);
}

HGrMaterial WaterMaterial2(IWater* w) {
    // The first pass takes three stages (perturbation, reflection, colour) and the second two
    // (perturbation again, pattern), hence five entries in each stage array.
    const unsigned bufferOp[2] = {7, 7}, stageCount[2] = {3, 2};
    const uint32_t words[5] = {0x9, 0x9, 0x3, 0x1, 0x303};
    const HGrTexture textures[5] = {w->m_texturePerturbation, w->textureReflection, w->textureColor,
                                    w->m_texturePerturbation, w->m_texturePattern};
    const unsigned colorOps[5] = {0x17, 0, 0xD, 0x17, 0xD}, alphaOps[5] = {0x10, 0, 0, 0x10, 0xD};
    const uint32_t flags[5] = {0xE00, 0x1980, 0x600, 0xE00, 0xE00};
    const int further[5] = {-1, -1, -2, -1, -1}, transforms[5] = {2, 1, -1, 2, 0};
    return GrMaterialCreateMultiPass(2, bufferOp, stageCount, 5, words, textures, colorOps, alphaOps, flags, further,
                                     transforms, 0, 5);
}

// Programs belong to the water and outlive WaterReleaseAll; WaterDestroy closes them. Only empty
// slots are filled, so a rebuild reuses what exists and tries again what is still null. Sizes are
// passed in bytes, four to a token.
void WaterCreatePrograms(IWater* w) {
    if (!w->pixelA)
        w->pixelA = GrMaterialProgramCreate(0, s_psWaterA_TOKENS * 4, s_psWaterA, 5, kPixelNames);
    if (!w->pixelB)
        w->pixelB = GrMaterialProgramCreate(0, s_psWaterB_TOKENS * 4, s_psWaterB, 5, kPixelNames);
    if (!w->vertexA)
        w->vertexA = GrMaterialProgramCreate(1, s_vsWaterA_TOKENS * 4, s_vsWaterA, 25, kVertexNames);
    if (!w->vertexB)
        w->vertexB = GrMaterialProgramCreate(1, s_vsWaterB_TOKENS * 4, s_vsWaterB, 25, kVertexNames);
}

// Techniques 3 and 4.
HGrMaterial WaterMaterialPrograms(IWater* w, unsigned technique) {
    const bool specular = technique == 4;
    if (WaterCaps() & WATER_CAP_PROGRAMS) {
        // A null return here is a refusal: WaterValidated turns down a null material, and the
        // caller moves on to a lower technique.
        if (!w->pixelA || !w->vertexA || (specular && (!w->pixelB || !w->vertexB)))
            return nullptr;
        const HGrMaterialProgram pixel[2] = {w->pixelA, w->pixelB}, vertex[2] = {w->vertexA, w->vertexB};
        // The stage arrays hold both passes end to end: four entries for the first, three for the
        // second. Technique 3 asks for one pass, technique 4 for two.
        const unsigned counts[2] = {4, 3};
        const HGrTexture textures[7] = {w->m_texturePerturbation, w->textureReflection, w->m_textureFresnel,
                                        w->m_texturePattern,      w->m_texturePerturbation, w->m_textureSpecular,
                                        w->m_textureFresnel};
        const uint32_t flags[7] = {0xE00, 0x801980, 0x180, 0x800E00, 0xE00, 0x801980, 0x180};
        const int further[7] = {-1, -1, -1, -1, -1, -1, -1};
        const int transforms[7] = {2, 1, -1, 0, 2, 3, -1};
        const unsigned blend[2] = {0xB, 0x3};
        return GrMaterialCreateProgram(specular ? 2 : 1, pixel, vertex, counts, textures, flags, further, transforms,
                                       blend, 1, 5);
    }
    // Without program support the material comes from prepared data instead. Its texture order
    // differs from the list above: each texture appears once, with the specular one last, so
    // technique 3 leaves out that texture and its transform slot just by passing smaller counts.
    unsigned bytes = 0;
    const uint8_t* data = WaterMaterialData(technique, &bytes);
    const HGrTexture textures[5] = {w->m_texturePerturbation, w->textureReflection, w->m_textureFresnel,
                                    w->m_texturePattern, w->m_textureSpecular};
    const int transforms[4] = {2, 1, 0, 3};
    return GrMaterialCreateFromData(bytes, data, specular ? 5 : 4, textures, specular ? 4 : 3, transforms, 1);
}

// ---- textures ----

HGrTexture WaterMakeFresnel() {
    return WaterProceduralTexture(GR_FORMAT_A_8, 256, 4, [](unsigned w, unsigned h, unsigned, void* bits) {
        WaterFresnelLevel(w, h, static_cast<uint8_t*>(bits));
    });
}

HGrTexture WaterMakePerturbation() {
    return WaterProceduralTexture(GR_FORMAT_VU_88, 256, 256, [](unsigned w, unsigned h, unsigned k, void* bits) {
        WaterPerturbationLevel(w, h, k, static_cast<int8_t*>(bits));
    });
}

HGrTexture WaterMakeSpecular() {
    return WaterProceduralTexture(GR_FORMAT_L_8, 256, 256, [](unsigned w, unsigned h, unsigned, void* bits) {
        WaterSpecularLevel(w, h, static_cast<uint8_t*>(bits));
    });
}

HGrTexture WaterMakeColor(const uint8_t key[4]) {
    const uint32_t argb = WaterColorWord(key);
    return GrTextureCreateSolidEx(&argb, 64);
}

// Remakes the reflection target when its size changed; true when it did.
bool WaterUpdateReflectionTarget(IWater* w) {
    unsigned quality = w->m_reflectQuality;
    // WaterCreate and WaterImport store only 0 or 1; any other value asserts and is then treated
    // as 0.
    if (quality > 1) {
        AssertFail("No valid case for switch variable 'm_reflectQuality'", __FILE__, __LINE__);
        quality = 0;
    }
    unsigned width = 0, height = 0;
    if (WaterHasDevice()) {
        // Lowers the local copy alone. The field keeps the quality asked for, and the metric is
        // read again at the next call.
        if (quality == 1 && GrDeviceGetMetric(nullptr, GR_METRIC_VIDEO_MEMORY) < 0x4000000u)
            quality = 0;
        WaterReflectionSize(GrDeviceGetMetric(nullptr, GR_METRIC_WIDTH), GrDeviceGetMetric(nullptr, GR_METRIC_HEIGHT),
                            quality, &width, &height);
    }
    // The handle is tested too, so a target that is missing although its size is unchanged is
    // attempted again, and the function then returns true.
    if (w->textureReflection && w->reflectionWidth == width && w->reflectionHeight == height)
        return false;
    // Materials are built over this handle, so after a true result they have to be made again.
    // WaterBuildAll calls this before it makes any, and WaterTechniqueAndResources follows it with
    // WaterRebuildMaterials.
    WaterClose(&w->textureReflection);
    w->reflectionWidth = width;
    w->reflectionHeight = height;
    if (width && height) {
        w->textureReflection = GrTextureCreateRenderTarget(Coord2u{width, height}, true);
        if (w->textureReflection && WaterHasDevice())
            GrDevicePreloadTextures(nullptr, 1, &w->textureReflection);
    }
    return true;
}

void WaterBuildModel(IWater* w) {
    // Static because of their size, so two threads must not build a model at once. Six floats to a
    // vertex, position then normal, as WATER_FVF says.
    static float vertices[WATER_VERTICES * 6];
    static uint16_t indices[WATER_INDICES];
    WaterSurfaceBuild(w->size, vertices, indices);
    HGrGeoset geoset = GrGeosetCreate(WATER_VERTICES, WATER_FVF, vertices, WATER_INDICES, indices, 0);
    // The model stays null on failure. WaterUpdate then skips the per-frame work, and its next
    // call builds everything again.
    if (!geoset)
        return;
    const void* geometry = geoset;
    // Reads material slot 0, so the technique must have been chosen and its materials made before
    // this is called.
    w->m_model = GrModelCreate(1, &geometry, &w->m_material[0], nullptr, nullptr);
    HandleClose(geoset);
    if (w->m_model)
        GrModelSetFlags(w->m_model, 7);
}

// A technique that may be tried: enabled, and with a reflection target
// when it draws one.
bool WaterUsable(const IWater* w, unsigned t) {
    // The range test comes first because it guards the array read after it; WATER_TECHNIQUE_NONE
    // may also be passed in.
    return t < WATER_TECHNIQUES && w->techniqueEnabled[t] &&
           !(w->waitingForTarget && WaterTechniqueUsesReflection(t));
}

// Builds and validates the material of technique t (all 32 for 1); false
// when refused.
bool WaterTryTechnique(IWater* w, unsigned t) {
    // The old materials go first, so a refusal leaves the water with none and the caller has to
    // fill slot 0 itself. Technique 0 must not be passed: anything other than 1 or 2 takes the
    // program path.
    WaterReleaseMaterials(w);
    HGrMaterial m = nullptr;
    if (t == 1)
        m = WaterMaterial1(w, 0);
    else if (t == 2)
        m = WaterMaterial2(w);
    else
        m = WaterMaterialPrograms(w, t);
    if (!WaterValidated(m)) {
        HandleCloseSafe(m);
        return false;
    }
    w->m_material[0] = m;
    // Only the first of the 32 is validated, as the others differ from it in the noise texture
    // alone.
    if (t == 1)
        for (unsigned i = 1; i < WATER_NOISE_LAYERS; ++i)
            w->m_material[i] = WaterMaterial1(w, i);
    return true;
}

// The technique's materials again over the current textures.
void WaterRebuildMaterials(IWater* w) {
    // The model was created over the old material, so it is dropped here and made again at the
    // end, once slot 0 is filled.
    HandleCloseSafe(w->m_model);
    w->m_model = nullptr;
    const unsigned t = w->m_technique;
    if (!w->textureReflection) {
        // The back buffer shrank under 2 x 2: technique 0 until it grows.
        w->waitingForTarget = 1;
        WaterReleaseMaterials(w);
        w->m_technique = 0;
        w->m_material[0] = WaterMaterial0(w);
    } else if (t == 0 || !WaterTryTechnique(w, t)) {
        if (t != 0) {
            // Clearing the flag keeps WaterTechniqueAndResources from asking for this technique
            // again at every later update.
            w->techniqueEnabled[t] = 0;
            LogMsg(LOG_SEVERITY_NOTE, "Water technique %u refused with the new reflection target; technique 0 used.",
                   t);
        }
        WaterReleaseMaterials(w);
        w->m_technique = 0;
        w->m_material[0] = WaterMaterial0(w);
    }
    WaterBuildModel(w);
}

// Expects WaterReleaseAll to have run; the assertions check that for most slots. All textures are
// made before the technique is known, because a refusal can lead to a lower technique that needs a
// different set. Once the choice is made, those it does not use are closed again.
void WaterBuildAll(IWater* w, unsigned wish) {
    w->textureColor = WaterMakeColor(w->colorKey);
    ASSERT_MSG(!w->m_textureFresnel, "!m_textureFresnel");
    w->m_textureFresnel = WaterMakeFresnel();
    for (unsigned layer = 0; layer < WATER_NOISE_LAYERS; ++layer) {
        ASSERT_MSG(!w->m_textureNoise[layer], "!m_textureNoise[layer]");
        const wchar_t* name = WaterNoiseName(w, layer);
        // Both no list at all (null) and an empty name lead to a solid grey layer.
        if (name && name[0]) {
            w->m_textureNoise[layer] = GrTextureCreateFromFile(name, 0);
        } else {
            const uint32_t grey = 0xFF808080u;
            w->m_textureNoise[layer] = GrTextureCreateSolidEx(&grey, 0);
        }
    }
    ASSERT_MSG(!w->m_texturePattern, "!m_texturePattern");
    if (w->texture0.Count() > 1) {
        w->m_texturePattern = GrTextureCreateFromFile(w->texture0.Ptr(), 0);
    } else {
        const uint32_t black = 0xFF000000u;
        w->m_texturePattern = GrTextureCreateSolidEx(&black, 0);
    }
    ASSERT_MSG(!w->m_texturePerturbation, "!m_texturePerturbation");
    w->m_texturePerturbation =
        w->texture1.Count() > 1 ? GrTextureCreateFromFile(w->texture1.Ptr(), 0) : WaterMakePerturbation();
    WaterUpdateReflectionTarget(w);
    // Has to be set before the loop below, since WaterUsable reads it. A missing target rules the
    // reflecting techniques out for now without clearing their enabled flags, so they can come
    // back.
    w->waitingForTarget = w->textureReflection ? 0 : 1;
    ASSERT_MSG(!w->m_textureSpecular, "!m_textureSpecular");
    w->m_textureSpecular = WaterMakeSpecular();
    WaterCreatePrograms(w);

    const unsigned caps = WaterCaps();
    if (!(caps & WATER_CAP_MULTIPASS))
        w->techniqueEnabled[1] = w->techniqueEnabled[2] = w->techniqueEnabled[3] = w->techniqueEnabled[4] = 0;
    if (!(caps & WATER_CAP_SHADERS) || !(caps & WATER_CAP_PIXEL))
        w->techniqueEnabled[3] = w->techniqueEnabled[4] = 0;

    unsigned m = WATER_TECHNIQUE_NONE;
    // Goes down from 4 but never above the wish. With a wish of 3 whose material is refused, flag
    // 3 is cleared, then 2 and 1 are tried. A technique that is merely unusable is skipped with
    // its flag untouched.
    for (unsigned t = 4; t >= 1 && m == WATER_TECHNIQUE_NONE; --t) {
        if (wish < t || !WaterUsable(w, t))
            continue;
        if (WaterTryTechnique(w, t))
            m = t;
        else
            w->techniqueEnabled[t] = 0;
    }
    if (m == WATER_TECHNIQUE_NONE) {
        // Technique 0 is taken without validation, as there is nothing lower to fall back on.
        WaterReleaseMaterials(w);
        w->m_material[0] = WaterMaterial0(w);
        m = 0;
    }
    w->m_technique = m;

    // Textures the technique does not use.
    const bool* uses = kUses[m];
    if (!uses[USE_REFLECTION]) {
        WaterClose(&w->textureReflection);
        // The stored size goes with the handle, so the two agree the next time
        // WaterUpdateReflectionTarget compares them.
        w->reflectionWidth = w->reflectionHeight = 0;
    }
    if (!uses[USE_COLOR])
        WaterClose(&w->textureColor);
    if (!uses[USE_NOISE])
        for (HGrTexture& t : w->m_textureNoise)
            WaterClose(&t);
    if (!uses[USE_PERTURBATION])
        WaterClose(&w->m_texturePerturbation);
    if (!uses[USE_FRESNEL])
        WaterClose(&w->m_textureFresnel);
    if (!uses[USE_SPECULAR])
        WaterClose(&w->m_textureSpecular);
    WaterBuildModel(w);
}

void WaterTechniqueAndResources(IWater* w, const WaterParams* p) {
    const unsigned wish = WaterWishedTechnique(p->values);
    // Without a reflection target only a back buffer grown to 2 x 2 brings
    // the reflecting techniques back.
    if (w->waitingForTarget && WaterHasDevice()) {
        // Quality 0 is enough for this test: at either quality the size is non-zero exactly when
        // both back-buffer sides are at least 2.
        unsigned width = 0, height = 0;
        WaterReflectionSize(GrDeviceGetMetric(nullptr, GR_METRIC_WIDTH), GrDeviceGetMetric(nullptr, GR_METRIC_HEIGHT),
                            0, &width, &height);
        if (width && height) {
            w->waitingForTarget = 0;
            if (WaterTechniqueUsesReflection(wish))
                w->m_technique = WATER_TECHNIQUE_NONE;
        }
    }
    // A wish that is disabled must not count as a change; without the WaterUsable test it would
    // differ from the running technique at every update and rebuild the water each time. The far
    // distance is the radius baked into the vertices, so a new one also needs a new model.
    if ((wish != w->m_technique && WaterUsable(w, wish)) || p->farDistance != w->size) {
        WaterReleaseAll(w);
        w->m_technique = WATER_TECHNIQUE_NONE;
        w->size = p->farDistance;
    }
    // The usual path: with a model in place only the reflection target's size is checked.
    if (w->m_model) {
        if (WaterTechniqueUsesReflection(w->m_technique) && WaterUpdateReflectionTarget(w))
            WaterRebuildMaterials(w);
        return;
    }
    // Reached with no model: at the first update, after a change above or in WaterSetTexture0 and
    // WaterSetTexture1, or after a failed build. In the last case textures are still held, and
    // they must go before WaterBuildAll asserts empty slots.
    WaterReleaseAll(w);
    WaterBuildAll(w, wish);
}

void WaterFindConstants(IWater* w) {
    // The four indices are looked up together, so testing one of them is enough.
    if (w->waterAbsorption == WATER_NO_CONSTANT) {
        w->waterAbsorption = GrMatConstLookup("waterAbsorption", 1);
        w->waterFresnel = GrMatConstLookup("waterFresnel", 1);
        w->waterPattern = GrMatConstLookup("waterPattern", 1);
        w->waterSpecularColor = GrMatConstLookup("waterSpecularColor", 1);
    }
}

void WaterSetConstant(unsigned index, float a, float b, float c, float d) {
    const float v[4] = {a, b, c, d};
    if (WaterHasDevice())
        GrDeviceSetConstant(nullptr, index, v);
}

// The projection's rectangle onto the texture's, projective, on the
// texture stack.
void WaterRemapProjection(const float offset[2], const float scale[2]) {
    float s[2];
    GrTransformGetProjectionScale(s);
    const GrRect src = {-s[0], -s[1], s[0], s[1]}, dst = {0.0f, 0.0f, 1.0f, 1.0f};
    GrTransformRemapRect(GR_TRANSFORM_TEXTURE, &src, &dst, offset, scale, 1);
}

void WaterPerFrame(IWater* w, float dt, const MathVec3* focus, const MathVec3* sun, const uint8_t ambient[3],
                   const WaterParams* p) {
    const unsigned m = w->m_technique;
    const float* v = p->values;
    uint32_t colour1 = WaterColorWord(p->colour1);
    GrModelSetSubmodelColor(w->m_model, 0, &colour1);
    // Hidden only when both alphas are 0. The early return leaves the stored transforms and the
    // scroll offsets as they are; WaterRender tests the same flag, so the stale model is not
    // drawn.
    w->visible = (p->colour0[3] != 0 || p->colour1[3] != 0) ? 1 : 0;
    if (!w->visible)
        return;

    // The vertices lie at z = 0, so the wave height is applied as a translation and the geometry
    // need not be rebuilt.
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    const MathVec3 lift = {0.0f, 0.0f, w->height};
    GrTransformTranslate(GR_TRANSFORM_WORLD, &lift);
    GrModelStoreWorldTransform(w->m_model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);

    GrTransformPush(GR_TRANSFORM_TEXTURE);
    // Pattern (slot 0).
    const float ps = v[WATER_PATTERN_SPEED] * dt * 0.01f;
    // Offsets add up step by step, so a change of wind or speed bends the path from where it is
    // instead of jumping. With speed 10, dt 0.02 and wind (1, 0), U grows by 10 * 0.02 * 0.01 =
    // 0.002.
    s_clock.patternU += ps * p->windX;
    s_clock.patternV += ps * p->windY;
    GrTransformLoadIdentity(GR_TRANSFORM_TEXTURE);
    const MathVec3 patternShift = {s_clock.patternU, s_clock.patternV, 0.0f};
    GrTransformTranslate(GR_TRANSFORM_TEXTURE, &patternShift);
    GrTransformScaleUniform(GR_TRANSFORM_TEXTURE, v[WATER_PATTERN_SCALE] * 0.00025f);
    // The inverse view cancels the camera, so the pattern is laid out by world position and does
    // not slide along when the view moves.
    GrTransformMultiplyInverseView(GR_TRANSFORM_TEXTURE);
    GrModelStoreTextureTransform(w->m_model, 0);

    // Reflection (slot 1).
    if (m >= 1) {
        GrTransformLoadIdentity(GR_TRANSFORM_TEXTURE);
        const float offset[2] = {0.0f, 0.0f}, scale[2] = {1.0f, 1.0f};
        WaterRemapProjection(offset, scale);
        GrModelStoreTextureTransform(w->m_model, 1);
    }

    // Sun (slot 3): the point far along the sun, mirrored in the surface.
    if (m == 4) {
        // The sun vector is subtracted, so it is taken to point from the sun towards the scene.
        MathVec3 point = {focus->x - w->size * sun->x, focus->y - w->size * sun->y,
                          focus->z - w->size * sun->z};
        // Mirrors the point in the plane z = height: with height -10, a z of -500 becomes -20 +
        // 500 = 480.
        point.z = 2.0f * w->height - point.z;
        GrTransformPoints(GR_TRANSFORM_VIEW, 0, 1, &point);
        float projected[1][4] = {{point.x, point.y, point.z, 1.0f}};
        GrTransformProjectPoints(1, projected);
        float x = 0.0f, y = 0.0f;
        // A w of 0 cannot be divided by; x and y then stay 0, the middle of the view.
        if (projected[0][3] != 0.0f) {
            x = projected[0][0] / projected[0][3];
            y = projected[0][1] / projected[0][3];
        }
        const float size = v[WATER_SPECULAR_SIZE];
        // The scale is the inverse of twice the size: size 0.25 gives k = 2, and with x = 0.5 the
        // offset is -0.5 * 2 * 0.5 = -0.5. Size 0 gives k = 0.
        const float k = size != 0.0f ? 1.0f / (2.0f * size) : 0.0f;
        // Identity is loaded first because the remap below is skipped for a k of 0 or a value that
        // is not finite, such as from a tiny size; slot 3 then still gets a usable matrix.
        GrTransformLoadIdentity(GR_TRANSFORM_TEXTURE);
        const float offset[2] = {-0.5f * k * x, -0.5f * k * y}, scale[2] = {k, k};
        if (k != 0.0f && isfinite(k) && isfinite(offset[0]) && isfinite(offset[1]))
            WaterRemapProjection(offset, scale);
        GrModelStoreTextureTransform(w->m_model, 3);
    }

    // Noise or perturbation (slot 2) and the bump matrices.
    GrTransformLoadIdentity(GR_TRANSFORM_TEXTURE);
    if (m >= 2) {
        const float l = v[WATER_NOISE_SPEED] * dt * 0.02f;
        // Subtracted where the pattern's offsets are added, so the two layers scroll in opposite
        // senses along the wind.
        s_clock.noiseU -= l * p->windX;
        s_clock.noiseV -= l * p->windY;
        const MathVec3 noiseShift = {s_clock.noiseU, s_clock.noiseV, 0.0f};
        GrTransformTranslate(GR_TRANSFORM_TEXTURE, &noiseShift);
        GrTransformScaleUniform(GR_TRANSFORM_TEXTURE, v[WATER_NOISE_SCALE] * 0.0005f);
        GrTransformMultiplyInverseView(GR_TRANSFORM_TEXTURE);
        GrModelStoreTextureTransform(w->m_model, 2);
        GrTransformPush(GR_TRANSFORM_BUMP);
        GrTransformLoadIdentity(GR_TRANSFORM_BUMP);
        // A strength of 0 (techniques 3 and 4 are wished by the fresnel
        // strength alone) is a valid bump scale: the vector form takes it.
        const float bump = v[WATER_PERTURB_STRENGTH] * 0.04f;
        const MathVec3 bumpScale = {bump, bump, bump};
        GrTransformScale(GR_TRANSFORM_BUMP, &bumpScale);
        if (m >= 3) {
            GrModelStoreTransform(w->m_model, 1);
            GrModelStoreTransform(w->m_model, 0);
        } else {
            GrModelStoreTransform(w->m_model, 2);
        }
        if (m == 4)
            GrModelStoreTransform(w->m_model, 3);
        GrTransformPop(GR_TRANSFORM_BUMP, 1);
    } else {
        // No scroll offset here: technique 1 gets its motion from stepping through the noise
        // materials at the end of this function.
        GrTransformScaleUniform(GR_TRANSFORM_TEXTURE, v[WATER_NOISE_SCALE] * 0.001f);
        GrTransformMultiplyInverseView(GR_TRANSFORM_TEXTURE);
        GrModelStoreTextureTransform(w->m_model, 2);
    }
    GrTransformPop(GR_TRANSFORM_TEXTURE, 1);

    // Colour texture.
    uint8_t a = p->colour0[3];
    // Alpha is held within 1 to 254. Both the colour texture and the waterAbsorption constant take
    // this value, so an alpha of 0 arrives there as 1/255.
    if (a == 0)
        a = 1;
    else if (a == 255)
        a = 254;
    const uint8_t key[4] = {p->colour0[0], p->colour0[1], p->colour0[2], a};
    // The key is followed only while the technique draws a colour texture. After a switch to such
    // a technique WaterBuildAll starts from the old key, and this test corrects it within the same
    // update.
    if (kUses[m][USE_COLOR] && memcmp(key, w->colorKey, 4) != 0) {
        memcpy(w->colorKey, key, 4);
        if (w->textureColor) {
            HGrTexture fresh = WaterMakeColor(w->colorKey);
            if (fresh) {
                // The new colour is copied into the existing texture because the materials were
                // built over that handle; replacing it would mean building them again.
                GrTextureBlt(w->textureColor, Coord2u{0, 0}, fresh, 0);
                HandleClose(fresh);
            }
        }
    }

    // Constants.
    if (m >= 3) {
        WaterFindConstants(w);
        // Colours are stored blue first while the constant wants red first, hence the indices 2,
        // 1, 0: bytes {0, 128, 255} become (1.0, 0.502, 0.0).
        WaterSetConstant(w->waterAbsorption, p->colour0[2] / 255.0f, p->colour0[1] / 255.0f, p->colour0[0] / 255.0f,
                         a / 255.0f);
        WaterSetConstant(w->waterPattern, p->colour1[2] / 255.0f, p->colour1[1] / 255.0f, p->colour1[0] / 255.0f,
                         p->colour1[3] / 255.0f);
        const float f = v[WATER_FRESNEL_STRENGTH];
        WaterSetConstant(w->waterFresnel, f, f, f, f);
        if (m == 4) {
            const float s = v[WATER_SPECULAR_STRENGTH];
            WaterSetConstant(w->waterSpecularColor, s * ambient[0] / 255.0f, s * ambient[1] / 255.0f,
                             s * ambient[2] / 255.0f, 1.0f);
        }
    }

    // Noise animation.
    if (m == 1 && v[WATER_NOISE_SCALE] != 0.0f) {
        // Runs through all 32 layers in 3 units of dt and wraps. From 31.5 a dt of 0.1 adds 1.067,
        // giving 32.567, which wraps to 0.567 and so layer 0.
        s_clock.noiseClock = fmodf(s_clock.noiseClock + dt * 32.0f / 3.0f, 32.0f);
        // Written as a negation so that it catches a NaN as well as a negative clock; converting
        // either to unsigned is undefined.
        if (!(s_clock.noiseClock >= 0.0f))
            s_clock.noiseClock = 0.0f;
        const unsigned layer = (unsigned)floorf(s_clock.noiseClock) % WATER_NOISE_LAYERS;
        // The index is kept so that the model's material is set only when the layer changes, not
        // at every update.
        if (layer != s_clock.noiseIndex) {
            s_clock.noiseIndex = layer;
            ASSERT_MSG(w->m_material[layer], "m_material[layer]");
            if (w->m_material[layer])
                GrModelSetMaterial(w->m_model, 0, w->m_material[layer]);
        }
    }
}

}  // namespace

// ---- pure pieces ----

unsigned WaterWishedTechnique(const float values[9]) {
    // The wish is never 0; that technique is purely a fallback. Fresnel outranks perturbation:
    // with perturbation 0, fresnel 0.5 and specular 0 the result is 3, and any non-zero specular
    // strength makes it 4.
    unsigned wish = 1;
    if (values[WATER_PERTURB_STRENGTH] > 0.0f)
        wish = 2;
    if (values[WATER_FRESNEL_STRENGTH] > 0.0f)
        wish = values[WATER_SPECULAR_STRENGTH] != 0.0f ? 4 : 3;
    return wish;
}

bool WaterTechniqueUsesReflection(unsigned technique) {
    return technique < WATER_TECHNIQUES && kUses[technique][USE_REFLECTION];
}

void WaterReflectionSize(unsigned backWidth, unsigned backHeight, unsigned quality, unsigned* width,
                         unsigned* height) {
    unsigned w = 0, h = 0;
    // A side of 0 would never end the loops below, and a side of 1 would make the shift by hbW - 1
    // or hbH - 1 wrap. Both cases give 0 x 0, which callers read as no target.
    if (backWidth >= 2 && backHeight >= 2) {
        unsigned hbW = 31, hbH = 31;
        while (!(backWidth >> hbW))
            --hbW;
        while (!(backHeight >> hbH))
            --hbH;
        // Each side becomes the power of two at or below the back buffer's, or half that at
        // quality 0, and is then capped. For 1920 x 1080 both powers are 1024: quality 1 gives
        // 1024 x 512, quality 0 gives 512 x 256.
        if (quality) {
            w = 1u << hbW;
            h = 1u << hbH;
            w = w < 1024 ? w : 1024;
            h = h < 512 ? h : 512;
        } else {
            w = 1u << (hbW - 1);
            h = 1u << (hbH - 1);
            w = w < 512 ? w : 512;
            h = h < 256 ? h : 256;
        }
        // The target is never taller than wide nor more than eight times as wide as high: 1024 x
        // 16 at quality 1 becomes 128 x 16. The height is settled first because the width limit
        // depends on it.
        h = h < w ? h : w;
        w = w < 8 * h ? w : 8 * h;
    }
    *width = w;
    *height = h;
}

// Fills each row with 255 / (1 + j/w)^8, rounded down. At a width of 256, column 0 holds 255,
// column 128 holds 255 / 25.63 = 9 and the last column 1.
void WaterFresnelLevel(unsigned w, unsigned h, uint8_t* out) {
    for (unsigned j = 0; j < w; ++j) {
        const double base = 1.0 + (double)j / (double)w;
        const double b2 = base * base, b4 = b2 * b2;
        const uint8_t value = (uint8_t)floor(255.0 / (b4 * b4));
        for (unsigned row = 0; row < h; ++row)
            out[row * w + j] = value;
    }
}

void WaterPerturbationLevel(unsigned w, unsigned h, unsigned k, int8_t* out) {
    // Each smaller level is a quarter weaker than the one before: the largest possible offset is
    // 112 at level 0 and 84 at level 1. At the centre all angles are 0, so level 0 holds (112, 0)
    // there.
    const double e = pow(0.75, (double)k);
    for (unsigned y = 0; y < h; ++y) {
        const double t = (double)y / (double)h - 0.5;
        for (unsigned x = 0; x < w; ++x) {
            const double u = (double)x / (double)w - 0.5;
            const double A = (t + u) * 55.0, B = (0.85 * t - u) * 80.0, C = (t + u) * 140.0,
                         D = (0.85 * u - t) * 150.0;
            const double du = 32 * e * cos(A) + 32 * e * cos(B) + 24 * e * cos(C) + 24 * e * cos(D);
            const double dv = 32 * e * sin(A) + 32 * e * sin(B) + 24 * e * sin(C) + 24 * e * sin(D);
            // |du|, |dv| <= 112: inside a signed byte.
            out[2 * (y * w + x)] = (int8_t)lround(du);
            out[2 * (y * w + x) + 1] = (int8_t)lround(dv);
        }
    }
}

// A round spot, 255 at the centre and falling with the eighth power of 1 - r/0.6. At r = 0.06 that
// is 0.9^8 * 255, stored as 109; at the edges and corners it rounds down to 0, so the spot fades
// out inside the texture.
void WaterSpecularLevel(unsigned w, unsigned h, uint8_t* out) {
    for (unsigned y = 0; y < h; ++y) {
        const double t = (double)y / (double)h - 0.5;
        for (unsigned x = 0; x < w; ++x) {
            const double u = (double)x / (double)w - 0.5;
            const double r = sqrt(u * u + t * t);
            const double q = 1.0 - r / 0.6;
            const double q2 = q * q, q4 = q2 * q2;
            double value = 255.0 * q4 * q4;
            value = value < 0.0 ? 0.0 : value > 255.0 ? 255.0 : value;
            out[y * w + x] = (uint8_t)floor(value);
        }
    }
}

// Builds a flat disc: a centre vertex and 16 rings of 24, 385 vertices in all, with 72 indices for
// the middle and 2070 for the bands between rings. The caller's buffers must hold that many, at
// six floats to a vertex.
void WaterSurfaceBuild(float size, float* vertices, uint16_t* indices) {
    float* v = vertices;
    auto put = [&v](float x, float y) {
        v[0] = x, v[1] = y, v[2] = 0.0f;
        v[3] = 0.0f, v[4] = 0.0f, v[5] = -1.0f;
        v += 6;
    };
    put(0.0f, 0.0f);
    for (unsigned a = 0; a < 16; ++a) {
        const float f = (float)a / 15.0f;
        // Squaring packs the rings near the centre: with size 1500, ring 3 lies at 0.04 * 1500 =
        // 60 and ring 15 at the full 1500. Ring 0 has radius 0, so its vertices coincide with the
        // centre.
        const float radius = f * f * size;
        for (unsigned i = 0; i < 24; ++i) {
            // The last vertex of a ring repeats the first angle exactly, as computing it from a
            // full turn would round differently and could leave a crack at the seam.
            const unsigned k = i == 23 ? 0 : i;
            const float angle = WATER_TWO_PI * (float)k / 23.0f;
            put(radius * cosf(angle), radius * sinf(angle));
        }
    }
    uint16_t* o = indices;
    for (unsigned i = 0; i <= 22; ++i) {
        *o++ = 0, *o++ = (uint16_t)(i + 2), *o++ = (uint16_t)(i + 1);
    }
    *o++ = 0, *o++ = 1, *o++ = 24;
    for (unsigned a = 0; a <= 14; ++a) {
        // Vertex i of ring a is b + i + 1 and vertex i of the next ring is c + i. For a = 0, i = 0
        // the two triangles are 1, 2, 26 and 1, 26, 25; the highest index reached is 361 + 23 =
        // 384, the last vertex.
        const unsigned b = 24 * a, c = b + 25;
        for (unsigned i = 0; i <= 22; ++i) {
            const unsigned n = (i + 1) % 24;
            *o++ = (uint16_t)(b + i + 1), *o++ = (uint16_t)(b + n + 1), *o++ = (uint16_t)(c + n);
            *o++ = (uint16_t)(b + i + 1), *o++ = (uint16_t)(c + n), *o++ = (uint16_t)(c + i);
        }
    }
}

// ---- the layer ----

IWater* WaterCreate() {
    // Touches no device: textures, materials and the model wait for the first WaterUpdate, so the
    // null handles set here are what WaterReleaseAll and WaterBuildAll first meet.
    IWater* w = new IWater;
    w->waterAbsorption = w->waterFresnel = w->waterPattern = w->waterSpecularColor = WATER_NO_CONSTANT;
    for (uint32_t& e : w->techniqueEnabled)
        e = 1;
    memset(w->colorKey, 0xC0, 4);
    // Only a starting value; the first update replaces it with the far distance when the two
    // differ.
    w->size = 28072.0f;
    for (HGrMaterial& m : w->m_material)
        m = nullptr;
    w->m_model = nullptr;
    WaterSetName(&w->texture0, L"");
    WaterSetName(&w->texture1, L"");
    w->pixelA = w->pixelB = w->vertexA = w->vertexB = nullptr;
    w->m_reflectQuality = 0;
    w->height = 0.0f;
    w->m_technique = WATER_TECHNIQUE_NONE;
    w->textureColor = w->m_textureFresnel = w->m_texturePattern = w->m_texturePerturbation = nullptr;
    w->textureReflection = w->m_textureSpecular = nullptr;
    for (HGrTexture& t : w->m_textureNoise)
        t = nullptr;
    w->reflectionWidth = w->reflectionHeight = 0;
    w->visible = 1;
    w->waitingForTarget = 0;
    return w;
}

IWater* WaterImport(unsigned size, const uint8_t* data, const wchar_t* deps) {
    IWater* w = WaterCreate();
    // No data at all means quality 1. Otherwise the data needs a four-byte version of 1 followed
    // by a quality byte; a short block or another version keeps WaterCreate's quality 0. The
    // import itself does not fail on any of these.
    if (size == 0) {
        w->m_reflectQuality = 1;
    } else if (data && size >= 5) {
        uint32_t version;
        memcpy(&version, data, 4);
        if (version == 1)
            w->m_reflectQuality = data[4] != 0 ? 1 : 0;
    }
    // The 32 noise names; a short list or an empty name keeps the solid
    // noise textures.
    unsigned count = 0, chars = 0;
    bool complete = deps != nullptr;
    if (deps) {
        const wchar_t* p = deps;
        // Reads at most 32 names and stops early at an empty one, so a shorter list must end with
        // an extra terminator.
        for (; count < WATER_NOISE_LAYERS; ++count) {
            const size_t n = wcslen(p);
            if (!n)
                break;
            // Terminators are counted, so that the names can be copied as one block: L"a" and
            // L"bc" make 2 + 3 = 5.
            chars += (unsigned)n + 1;
            p += n + 1;
        }
        complete = count == WATER_NOISE_LAYERS;
    }
    if (complete) {
        w->noiseNames.Append(deps, chars);
        w->noiseNames.Add(0);
    } else {
        LogMsg(LOG_SEVERITY_WARNING, "Water: %u of 32 noise texture names; plain noise textures are used.", count);
    }
    return w;
}

void WaterDestroy(IWater* water) {
    if (!water)
        return;
    // WaterReleaseAll spares the reflection target and the programs so that rebuilds can reuse
    // them, so they are closed separately here.
    WaterReleaseAll(water);
    WaterClose(&water->textureReflection);
    HandleCloseSafe(water->pixelA);
    HandleCloseSafe(water->pixelB);
    HandleCloseSafe(water->vertexA);
    HandleCloseSafe(water->vertexB);
    delete water;
}

float WaterGetHeight(IWater* water) {
    return water ? water->height : 0.0f;
}

// A water never updated (a map whose environment layer is missing) has no
// model yet: nothing to draw, no assertion.
void WaterRender(IWater* water, TArray<HGrModel>* models) {
    if (!water || !water->visible || !water->m_model)
        return;
    // The water keeps ownership and takes no extra reference for the list. A later rebuild or
    // WaterDestroy closes the model, so the list should be drawn before then.
    models->Add(water->m_model);
}

// The count argument is ignored; the list's own count is used. An empty or null list still clears
// the target, so no old picture stays in it.
void WaterRenderReflection(IWater* water, unsigned, TArray<HGrModel>* models) {
    if (!water || !water->textureReflection || !WaterHasDevice())
        return;
    // The target changes only between sub-frames: what was queued so far
    // goes out first.
    GrDeviceFlush(nullptr);
    GrDeviceSetRenderTarget(nullptr, water->textureReflection, true);
    // The plane is not negative while z is at most height + 1: a height of -20 keeps z up to -19.
    // That is the side the surface normal (0, 0, -1) faces, plus one unit of overlap at the
    // waterline.
    const float planes[1][4] = {{0.0f, 0.0f, -1.0f, water->height + 1.0f}};
    GrDeviceSetClipPlanes(nullptr, 1, planes);
    const unsigned black = 0;
    GrDeviceClear(nullptr, 2, &black);
    if (models && models->Count())
        GrDeviceRenderModels(nullptr, models->Count(), models->Ptr(), 0);
    // The queued models must be drawn while the target and the clip plane are still set, so this
    // comes before both are put back.
    GrDeviceFlush(nullptr);
    GrDeviceSetRenderTarget(nullptr, nullptr, true);
    GrDeviceSetClipPlanes(nullptr, 0, nullptr);
}

// Takes effect at the next WaterUpdate, which rebuilds everything but the reflection target; until
// then there is no model and WaterRender adds nothing. The name is not compared with the old one,
// so setting the same name again costs a rebuild too.
void WaterSetTexture0(IWater* water, const wchar_t* name) {
    if (!water)
        return;
    WaterSetName(&water->texture0, name);
    WaterReleaseAll(water);
    water->m_technique = WATER_TECHNIQUE_NONE;
}

void WaterSetTexture1(IWater* water, const wchar_t* name) {
    if (!water)
        return;
    // An empty name makes WaterBuildAll compute the perturbation texture itself instead of loading
    // one.
    WaterSetName(&water->texture1, name);
    WaterReleaseAll(water);
    water->m_technique = WATER_TECHNIQUE_NONE;
}

void WaterUpdate(IWater* water, float dt, const MathVec3* focus, const MathVec3* sunDirection,
                 const uint8_t ambient[3], const WaterParams* params, uint32_t* reflectionWanted) {
    if (!water || !params)
        return;
    for (int k = 3; k >= 0; --k) {
        // One turn at most is taken off per call, which is enough while dt times the speed stays
        // below a full turn. A phase of 6.2 with dt 0.1 at the first speed goes to 6.659 and wraps
        // to 0.375.
        s_clock.phase[k] += dt * kWaveSpeed[k];
        if (s_clock.phase[k] >= WATER_TWO_PI)
            s_clock.phase[k] -= WATER_TWO_PI;
    }
    const float amplitude = params->values[WATER_WAVE_AMPLITUDE];
    // The three weights add up to 1.5, so the surface stays within three amplitudes of -level:
    // with amplitude 2 and level 100 the height lies between -106 and -94.
    water->height = 2.0f * amplitude *
                        (0.25f * sinf(s_clock.phase[1]) + 0.5f * sinf(s_clock.phase[2]) +
                         0.75f * sinf(s_clock.phase[3])) -
                    params->level;
    // Comes before the per-frame step, which needs the model and the technique settled here and
    // the height computed above.
    WaterTechniqueAndResources(water, params);
    if (water->m_model)
        WaterPerFrame(water, dt, focus, sunDirection, ambient, params);
    // Tells the caller whether a reflection pass is worth drawing. It is not when the technique
    // has no reflection, when colour0's alpha is 0 or when colour1's alpha is 255. The technique
    // in use is asked, not the wish, so a fallback to 0 turns the pass off.
    if (reflectionWanted)
        *reflectionWanted = WaterTechniqueUsesReflection(water->m_technique) && params->colour0[3] != 0 &&
                                    params->colour1[3] != 255
                                ? 1
                                : 0;
}
