// Terrain texturing state, lighting and chunk materials (see terraintex.h).
#include "engine/map/terrain/terraintex.h"

#include <math.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmatconst.h"
#include "engine/gr/grtex.h"
#include "engine/map/map.h"
#include "engine/map/terrain/terrainint.h"

namespace {

// Shared by all terrains, since it is file-wide and not part of TerrainTexMgr. Materials take the
// value current when they are made, so a later change reaches a chunk only when its material is
// made again.
uint32_t s_materialFlags = 0x180;

// Kinds of renderer objects that chunks and the update invalidate.
enum : uint32_t {
    INVALIDATE_TEXTURES = 0,
    INVALIDATE_LIGHTING = SCHEDULE_LIGHT,
};

// Remakes every built chunk's textures (and lighting) after a change.
void Invalidate(ITerrain* terrain, uint32_t flags) {
    if (!terrain)
        return;
    const uint32_t* r = terrain->updateMgr.activeRect;
    // The far bounds are exclusive: equal bounds, such as 4 and 4, mean an empty rectangle.
    if (r[0] >= r[2] || r[1] >= r[3])
        return;         // no chunk yet: nothing to remake
    TerrainUpdateRefresh(terrain, terrain->updateMgr.activeRect, flags);
}

// Flushes queued tasks so that none is left halfway across a change of state. With nothing queued,
// or no terrain, it does nothing.
void FinishWork(ITerrain* terrain) {
    if (terrain && terrain->taskMgr.taskCount)
        TerrainUpdateFlush(terrain);
}

bool DeviceReady() {
    return PropIsInteractive() && GrDeviceHasDefault();
}

void SetNamedConstant(const char* name, float x, float y, float z, float w) {
    const float v[4] = {x, y, z, w};
    GrDeviceSetConstant(nullptr, GrMatConstFind(name), v);
}

}  // namespace

// Sets the starting state directly, without the setters that would schedule work on chunks. The
// raster buffer allocated here belongs to the manager until TerrainTexDestroy.
void TerrainTexInit(TerrainTexMgr* texMgr) {
    texMgr->m_displayMode = 0;
    texMgr->shaderVariant = 0;
    texMgr->m_overlayTexture = nullptr;
    texMgr->solidTexture = nullptr;
    TerrainSetTexQuality(texMgr, TerrainGetPref(TERRAIN_PREF_TEX_QUALITY));
    texMgr->ambientIntensity = 0.55f;
    texMgr->diffuseIntensity = 0.7f;
    texMgr->lightAzimuth = 0.0f;
    // In radians, about 40 degrees. The direction below follows from it as (0.766, 0, 0.643), a
    // unit vector, and must be kept in step with the angle as TerrainSetLightAngle does.
    texMgr->lightAngle = 0.6981317f;
    texMgr->lightDir[0] = cosf(texMgr->lightAngle);
    texMgr->lightDir[1] = 0.0f;
    texMgr->lightDir[2] = sinf(texMgr->lightAngle);
    texMgr->shadowColor = 0;
    memset(&texMgr->atlas, 0, sizeof(texMgr->atlas));
    RandInit(&texMgr->random, 0);
    texMgr->cornerOrderChunk[0] = texMgr->cornerOrderChunk[1] = -1;
    memset(texMgr->cornerOrder, 0, sizeof(texMgr->cornerOrder));
    memset(texMgr->shadowBuffer, 0, sizeof(texMgr->shadowBuffer));
    texMgr->rasterBuffer = static_cast<uint8_t*>(ALLOC(TERRAIN_RASTER_BYTES, MEM_FLAG_ZERO));
    // These two images exist only between the steps that fill them and the step that turns them
    // into textures; null means there is none.
    texMgr->m_lightMap = nullptr;
    texMgr->m_loResBuffer = nullptr;
    // 1 means not tried yet. Validated turns it into 2 when the device accepts the material, or 0
    // when it refuses.
    texMgr->nearProgramState = texMgr->nearPassState = texMgr->farProgramState = 1;
    texMgr->shinyNormalScale = 1.0f;
    texMgr->shinyHeight = 0.0f;
    texMgr->normalTexture = nullptr;
    texMgr->shinyScale = 0.0f;
    texMgr->shinyStrength = 0.0f;
    // Textures are made only in an interactive run, so solidTexture stays null otherwise. The
    // material steps test the same property before they use it.
    if (PropIsInteractive()) {
        const uint32_t clear = 0x00000000;
        texMgr->solidTexture = GrTextureCreateSolid(&clear);
    }
}

void TerrainTexDestroy(TerrainTexMgr* texMgr) {
    TerrainTexFreeBuffers(texMgr);
    HandleCloseSafe(texMgr->m_overlayTexture);
    HandleCloseSafe(texMgr->solidTexture);
    HandleCloseSafe(texMgr->normalTexture);
    texMgr->m_overlayTexture = texMgr->solidTexture = texMgr->normalTexture = nullptr;
    FREE(texMgr->rasterBuffer);
    texMgr->rasterBuffer = nullptr;
    // The array holds plain pointers, so each tile is destroyed before Clear drops the pointers to
    // it.
    for (TerrainTile* tile : texMgr->tiles)
        TerrainTileDestroy(tile);
    texMgr->tiles.Clear();
    texMgr->tileList.Clear();
    TerrainAtlasDestroy(&texMgr->atlas);
    texMgr->tileColors.Clear();
}

// Affects materials made from now on and does not remake any. Quality 3 and above adds 0x2000 to
// the flags, and the same threshold lets ShinyMaterial try its full form.
void TerrainSetTexQuality(TerrainTexMgr* texMgr, uint32_t quality) {
    texMgr->texQuality = quality;
    s_materialFlags = quality >= 3 ? 0x2180 : 0x180;
}

uint32_t TerrainTexMaterialFlags() {
    return s_materialFlags;
}

// ---- setters ----

void TerrainSetDisplayMode(ITerrain* terrain, unsigned mode) {
    if (!TerrainCheck(terrain))
        return;
    TerrainTexMgr* tex = &terrain->texMgr;
    if (tex->m_displayMode == mode)
        return;
    // Tasks already queued choose their materials by m_displayMode, so they are finished under the
    // old mode before it changes.
    FinishWork(terrain);
    tex->m_displayMode = mode;
    Invalidate(terrain, INVALIDATE_TEXTURES);
    // Runs the tasks that Invalidate has just queued, so the change does not wait for later
    // updates.
    FinishWork(terrain);
}

// The manager keeps its own duplicate of the handle, so the caller still owns and closes the one
// passed in. Null removes the overlay. Unlike a change of display mode this does not flush; the
// remade textures come with later work.
void TerrainSetOverlayTexture(ITerrain* terrain, HGrTexture texture) {
    if (!TerrainCheck(terrain))
        return;
    TerrainTexMgr* tex = &terrain->texMgr;
    HandleCloseSafe(tex->m_overlayTexture);
    tex->m_overlayTexture = texture ? static_cast<HGrTexture>(HandleDuplicate(texture)) : nullptr;
    Invalidate(terrain, INVALIDATE_TEXTURES);
}

// Same order as TerrainSetDisplayMode: finish under the old value, change it, remake. The variant
// is passed to every built-in material, so a chunk shows it only after its material is made again.
void TerrainSetShaderVariant(TerrainTexMgr* texMgr, ITerrain* terrain, uint32_t value) {
    if (texMgr->shaderVariant == value)
        return;
    FinishWork(terrain);
    texMgr->shaderVariant = value;
    Invalidate(terrain, INVALIDATE_TEXTURES);
    FinishWork(terrain);
}

// There is no test for an unchanged value here or in the other light setters, so each call
// schedules the lighting of the built chunks again.
void TerrainSetAmbientIntensity(TerrainTexMgr* texMgr, ITerrain* terrain, float value) {
    texMgr->ambientIntensity = value;
    Invalidate(terrain, INVALIDATE_LIGHTING);
}

void TerrainSetDiffuseIntensity(TerrainTexMgr* texMgr, ITerrain* terrain, float value) {
    texMgr->diffuseIntensity = value;
    Invalidate(terrain, INVALIDATE_LIGHTING);
}

// The angle is the elevation in radians within the x-z plane: 0 gives a light along x, and pi/2
// one straight along z. The z part also serves TerrainSetLighting when no sun is given.
void TerrainSetLightAngle(TerrainTexMgr* texMgr, ITerrain* terrain, float angle) {
    texMgr->lightAngle = angle;
    texMgr->lightDir[0] = cosf(angle);
    texMgr->lightDir[1] = 0.0f;
    texMgr->lightDir[2] = sinf(angle);
    Invalidate(terrain, INVALIDATE_LIGHTING);
}

void TerrainSetShadowColor565(TerrainTexMgr* texMgr, ITerrain* terrain, uint16_t color) {
    // The 16-bit colour is repeated in both halves of the word: 0x28A1 becomes 0x28A128A1.
    texMgr->shadowColor = (uint32_t)color | (uint32_t)color << 16;
    Invalidate(terrain, INVALIDATE_LIGHTING);
}

// Limits the brightest channel to 0.15 and packs the colour as 565; alpha is ignored. For
// 0xFF804020 the channels 128, 64 and 32 are scaled by about 0.299 to 38, 19 and 10, which pack as
// 5, 5 and 1, or 0x28A1.
void TerrainSetShadowColor(TerrainTexMgr* texMgr, ITerrain* terrain, uint32_t argb) {
    unsigned c[3] = {argb >> 16 & 0xFF, argb >> 8 & 0xFF, argb & 0xFF};   // r, g, b
    unsigned top = c[0] > c[1] ? c[0] : c[1];
    top = top > c[2] ? top : c[2];
    const float m = (float)top / 255.0f;
    // One factor for all three channels keeps their proportions, so the hue stays. The test also
    // keeps black, where m is 0, away from the division.
    if (m > 0.15f)
        for (unsigned& v : c)
            v = MathRoundToUnsigned((float)v * (0.15f / m));
    // Adding 128 before dividing by 255 rounds to the nearest step instead of down.
    const unsigned r5 = (c[0] * 31 + 128) / 255, g6 = (c[1] * 63 + 128) / 255, b5 = (c[2] * 31 + 128) / 255;
    TerrainSetShadowColor565(texMgr, terrain, (uint16_t)(r5 << 11 | g6 << 5 | b5));
}

// Stores the settings first, so they are kept even when no device is ready for the constants. A
// strength of 0 turns the shiny materials off in ChooseMaterial.
void TerrainSetShinySurface(TerrainTexMgr* texMgr, ITerrain*, const wchar_t* normalTexture, float strength,
                            float scale, float normalScale, float height) {
    HandleCloseSafe(texMgr->normalTexture);
    // Without a file name, or in a run that is not interactive, the texture is null. ShinyMaterial
    // then makes a flat one when it first needs it.
    texMgr->normalTexture = normalTexture && PropIsInteractive() ? GrTextureCreateFromFile(normalTexture, 0) : nullptr;
    texMgr->shinyStrength = strength;
    texMgr->shinyScale = scale;
    texMgr->shinyNormalScale = normalScale;
    texMgr->shinyHeight = height;
    if (!DeviceReady())
        return;
    // The program gets the reciprocal: a scale of 4 is sent as 0.25. A scale of 0 is sent as 0 and
    // not as infinity.
    const float s = scale != 0.0f ? 1.0f / scale : 0.0f;
    // A height of 0 would give -infinity: 0, as for the scale.
    const float h = height != 0.0f ? -1.0f / (2.0f * height) : 0.0f;
    SetNamedConstant("trnShinyScale", s, s, s, s);
    SetNamedConstant("trnShinyStrength", strength, strength, strength, strength);
    SetNamedConstant("trnShinyHeight", h, 0.0f, 0.0f, 0.0f);
    SetNamedConstant("trnNScale", normalScale, 0.0f, 0.0f, 0.0f);
    SetNamedConstant("trnConst0", 1.0f, 0.0f, 0.0f, 0.0f);
    SetNamedConstant("trnShinyStep", -0.472f, 17.857141f, -2.0f, 3.0f);
}

// Sets the two light constants on the device. It changes neither the manager's own light settings
// nor any chunk, so nothing is scheduled.
void TerrainSetLighting(ITerrain* terrain, const uint32_t light[5], const MathVec3* sunDir) {
    if (!TerrainCheck(terrain) || !light || !DeviceReady())
        return;
    // light: diffuse ARGB, diffuse intensity, ambient ARGB, ambient
    // intensity (floats as their bits), and the sun from the environment.
    float diffuseIntensity, ambientIntensity;
    // Copying the bytes reads the float behind the integer's bits; a plain conversion would turn
    // the bit pattern into a huge number.
    memcpy(&diffuseIntensity, &light[1], 4);
    memcpy(&ambientIntensity, &light[3], 4);
    const float z = sunDir ? sunDir->z : terrain->texMgr.lightDir[2];
    // Looked up on the first call that gets this far and then kept for all terrains; 0 means not
    // found yet. Both are filled together, so testing one is enough.
    static unsigned s_ambient = 0, s_diffuse = 0;
    if (!s_ambient) {
        s_ambient = GrMatConstFind("lightAmbient");
        s_diffuse = GrMatConstFind("lightDiffusePlusAmbient");
    }
    float ambient[4], sum[4];
    for (unsigned c = 0; c < 3; ++c) {
        // The shift runs 16, 8, 0 and so takes red, green and blue; the alpha byte is ignored. For
        // red with an ambient byte of 128 at intensity 0.5, a diffuse byte of 255 at intensity 1
        // and z of 0.643, a is 0.251 and the sum 0.894.
        const float a = (float)(light[2] >> (16 - 8 * c) & 0xFF) / 255.0f * ambientIntensity;
        const float d = (float)(light[0] >> (16 - 8 * c) & 0xFF) / 255.0f;
        ambient[c] = a;
        const float v = a + z * diffuseIntensity * d;
        // Only the sum is capped at 1; the ambient part is sent as computed.
        sum[c] = v < 1.0f ? v : 1.0f;
    }
    ambient[3] = sum[3] = 1.0f;
    GrDeviceSetConstant(nullptr, s_ambient, ambient);
    GrDeviceSetConstant(nullptr, s_diffuse, sum);
}

// Drops images that will not become textures. The pointers are cleared so that a second call, or
// the next task, does not meet freed memory. Once an image has been handed to a texture, its
// pointer must already be null here.
void TerrainTexFreeBuffers(TerrainTexMgr* texMgr) {
    GrImageFree(texMgr->m_lightMap);
    GrImageFree(texMgr->m_loResBuffer);
    texMgr->m_lightMap = nullptr;
    texMgr->m_loResBuffer = nullptr;
}

void TerrainToggleDebug(ITerrain* terrain) {
    if (!TerrainCheck(terrain))
        return;
    terrain->mapMgr.debugDisplay = !terrain->mapMgr.debugDisplay;
}

// ---- phase 5: textures and materials ----

namespace {

// Budget cost of the far material step by texture level, 0 to 3. Each level halves the side of the
// colour texture, from 1024 down to 128, and the cost falls with it.
const unsigned kFarCost[4] = {1300, 900, 90, 50};

// A single-pass material with one operation and one flag word per texture; the arrays must hold at
// least n entries. It does not go through Validated.
HGrMaterial FixedMaterial(unsigned n, const HGrTexture* textures, const unsigned* ops, const uint32_t* flags,
                          const int* sets) {
    return GrMaterialCreate(n, textures, ops, flags, sets, nullptr, 0, 1);
}

// A programmable material is checked on its first use; a refusal is kept.
HGrMaterial Validated(HGrMaterial material, uint32_t* state) {
    if (!material)
        return nullptr;
    // Only an untried state asks the device. The answer is kept per manager and kind, so the first
    // chunk's result decides for later chunks too. A null material leaves the state untouched, and
    // the next chunk tries again.
    if (*state & 1) {
        if (GrDeviceValidateMaterial(nullptr, material)) {
            *state = 2;
        } else {
            *state = 0;
            HandleClose(material);
            return nullptr;
        }
    }
    return material;
}

// Without a device this is 0, so every capability test fails.
unsigned Caps() {
    return GrDeviceHasDefault() ? GrDeviceGetMetric(nullptr, GR_METRIC_CAPS) : 0;
}

// The textures one chunk's material may use. Near chunks fill atlas and light, far ones colour and
// light; ChooseMaterial adds the cube map only for a shiny chunk. The struct owns nothing: Finish
// closes the handles made for the task.
struct ChunkTextures {
    HGrTexture atlas;
    HGrTexture colour;
    HGrTexture light;
    HGrTextureCube cube;
};

// Tries the forms from best to simplest. Near chunks go from the program to the four-stage pass
// and then to three plain stages; far chunks go from the program to the colour texture alone.
// Without TERRAIN_CAP_PROGRAMS the built-in form is returned at once, even if it is null.
HGrMaterial PlainMaterial(TerrainTexMgr* tex, bool nearKind, const ChunkTextures& t) {
    const unsigned caps = Caps();
    const uint32_t mf = s_materialFlags;
    if (nearKind) {
        const HGrTexture four[4] = {t.atlas, t.atlas, t.atlas, t.light};
        if (!(caps & TERRAIN_CAP_PROGRAMS))
            return TerrainMaterialBuiltin(TERRAIN_MAT_NEAR, tex->shaderVariant, 4, four);
        // After a refusal the state is 0, so the program is not made again just to be refused for
        // every chunk.
        if (tex->nearProgramState && (caps & 0x8000) && (caps & 0x400000))
            if (HGrMaterial m = Validated(TerrainMaterialProgram(TERRAIN_MAT_NEAR, 4, four), &tex->nearProgramState))
                return m;
        if (tex->nearPassState) {
            const unsigned bufferOp = 0, stages = 4;
            const uint32_t arg[4] = {0, 0, 0, 0x20};
            // The fourth stage has no texture; this form does not use the chunk's light texture.
            const HGrTexture textures[4] = {t.atlas, t.atlas, t.atlas, nullptr};
            const unsigned colorOp[4] = {0, 7, 7, 3}, alphaOp[4] = {0, 7, 7, 3};
            const uint32_t flags[4] = {mf, mf, mf, mf};
            const int sets[4] = {0, 1, 2, 3};
            HGrMaterial m = GrMaterialCreateMultiPass(1, &bufferOp, &stages, 4, arg, textures, colorOp, alphaOp, flags,
                                                      sets, nullptr, 0, 1);
            if (HGrMaterial v = Validated(m, &tex->nearPassState))
                return v;
        }
        // Last resort for near chunks: the three atlas layers without light, returned without
        // asking the device.
        const HGrTexture three[3] = {t.atlas, t.atlas, t.atlas};
        const unsigned ops[3] = {0, 7, 7};
        const uint32_t flags[3] = {mf | 0x62, mf | 0x62, mf | 0x62};
        const int sets[3] = {0, 1, 2};
        return FixedMaterial(3, three, ops, flags, sets);
    }
    const HGrTexture two[2] = {t.colour, t.light};
    if (!(caps & TERRAIN_CAP_PROGRAMS))
        return TerrainMaterialBuiltin(TERRAIN_MAT_DISTANT, tex->shaderVariant, 2, two);
    if (tex->farProgramState && (caps & 0x8000) && (caps & 0x400000))
        if (HGrMaterial m = Validated(TerrainMaterialProgram(TERRAIN_MAT_DISTANT, 2, two), &tex->farProgramState))
            return m;
    // Last resort for far chunks: just the colour texture, without the separate light texture.
    const unsigned op = 0;
    const uint32_t flags = mf | 0x62;
    return FixedMaterial(1, &t.colour, &op, &flags, nullptr);
}

// The shiny material: the full form (with the normal texture) at texture
// quality above 2, else or failing that the basic form; null when neither
// can be made.
HGrMaterial ShinyMaterial(TerrainTexMgr* tex, bool nearKind, const ChunkTextures& t) {
    const unsigned caps = Caps();
    // Null is an ordinary answer here and sends ChooseMaterial on to PlainMaterial.
    if (!(caps & 0x800000) || !(caps & 0x8000) || !t.cube)
        return nullptr;
    // Material texture lists take HGrTexture, so the cube map's handle is passed under that type;
    // no new reference is made.
    const HGrTexture cube = reinterpret_cast<HGrTexture>(t.cube);
    if (tex->texQuality > 2) {
        if (!tex->normalTexture && PropIsInteractive()) {
            // The level normal in the programs' coding (x and y 0..1 as
            // -1..1) for either kind: the texture is kept for both, and a
            // near-first 0xFF0000FF would tilt every reflection of the map.
            const uint32_t flat = 0xFF8080FF;
            // The manager owns this texture from now on and uses it for all later chunks, until
            // TerrainSetShinySurface replaces it or TerrainTexDestroy closes it. In the coding
            // above, 0x80 is 128 / 255 * 2 - 1, about 0.004, so x and y are nearly 0 and z is 1.
            tex->normalTexture = GrTextureCreateSolid(&flat);
        }
        if (tex->normalTexture) {
            HGrMaterial m;
            if (nearKind) {
                const HGrTexture six[6] = {t.atlas, t.atlas, t.atlas, t.light, tex->normalTexture, cube};
                m = caps & TERRAIN_CAP_PROGRAMS ? TerrainMaterialProgram(TERRAIN_MAT_NEAR_SHINY_FULL, 6, six)
                                                : TerrainMaterialBuiltin(TERRAIN_MAT_NEAR_SHINY_FULL,
                                                                         tex->shaderVariant, 6, six);
            } else {
                const HGrTexture four[4] = {t.colour, t.light, tex->normalTexture, cube};
                m = caps & TERRAIN_CAP_PROGRAMS ? TerrainMaterialProgram(TERRAIN_MAT_DISTANT_SHINY_FULL, 4, four)
                                                : TerrainMaterialBuiltin(TERRAIN_MAT_DISTANT_SHINY_FULL,
                                                                         tex->shaderVariant, 4, four);
            }
            // If the full form could not be made, control falls through to the basic form, which
            // needs no normal texture.
            if (m)
                return m;
        }
    }
    if (nearKind) {
        const HGrTexture five[5] = {t.atlas, t.atlas, t.atlas, t.light, cube};
        return caps & TERRAIN_CAP_PROGRAMS ? TerrainMaterialProgram(TERRAIN_MAT_NEAR_SHINY, 5, five)
                                           : TerrainMaterialBuiltin(TERRAIN_MAT_NEAR_SHINY, tex->shaderVariant, 5,
                                                                    five);
    }
    const HGrTexture three[3] = {t.colour, t.light, cube};
    return caps & TERRAIN_CAP_PROGRAMS ? TerrainMaterialProgram(TERRAIN_MAT_DISTANT_SHINY, 3, three)
                                       : TerrainMaterialBuiltin(TERRAIN_MAT_DISTANT_SHINY, tex->shaderVariant, 3,
                                                                three);
}

// The chunk's colours under the solid texture laid on by operation 13
// (display modes 2 and 3).
HGrMaterial SolidOverlayMaterial(const TerrainTexMgr* tex, bool nearKind, const ChunkTextures& t) {
    // Only the chunk's own layers follow the quality flags; the solid stage has a fixed flag word.
    // The light texture is left out for both kinds.
    const uint32_t mf = s_materialFlags;
    if (nearKind) {
        const HGrTexture four[4] = {t.atlas, t.atlas, t.atlas, tex->solidTexture};
        const unsigned ops[4] = {0, 7, 7, 13};
        const uint32_t flags[4] = {mf, mf, mf, 0x400180};
        const int sets[4] = {0, 1, 2, 3};
        return FixedMaterial(4, four, ops, flags, sets);
    }
    const HGrTexture two[2] = {t.colour, tex->solidTexture};
    const unsigned ops[2] = {0, 13};
    const uint32_t flags[2] = {mf, 0x400180};
    return FixedMaterial(2, two, ops, flags, nullptr);
}

// Maps the display mode to a material for one chunk. The caller owns the result and passes it to
// Finish, null included.
HGrMaterial ChooseMaterial(ITerrain* terrain, TerrainChunk* chunk, bool nearKind, const ChunkTextures& given) {
    TerrainTexMgr* tex = &terrain->texMgr;
    // A copy, so that the cube map can be added without changing the caller's set.
    ChunkTextures t = given;
    const uint32_t mf = s_materialFlags;
    switch (tex->m_displayMode) {
        case 0:
        case 2: {
            // Shiny needs a nonzero strength and a chunk that reaches high enough. With a
            // heightMax of 20, a shinyHeight of -10 passes, as -10 is not below -20, while -30
            // fails and the chunk gets the plain material.
            if (tex->shinyStrength != 0.0f && !(tex->shinyHeight < -chunk->heightMax)) {
                // Modes 0 and 2 differ only here: in mode 2 the chunks that would be shiny get the
                // solid overlay, and the others look as in mode 0.
                if (tex->m_displayMode == 2) {
                    return SolidOverlayMaterial(tex, nearKind, t);
                }
                // The cube map is looked up for the chunk's origin at its greatest height, so the
                // whole chunk shares one.
                const MathVec3 at = {chunk->origin[0], chunk->origin[1], chunk->heightMax};
                t.cube = MapGetCubeMap(&at);
                if (HGrMaterial m = ShinyMaterial(tex, nearKind, t))
                    return m;
            }
            return PlainMaterial(tex, nearKind, t);
        }
        case 1: {
            ASSERT_MSG(tex->m_overlayTexture, "m_overlayTexture");
            if (nearKind) {
                const HGrTexture four[4] = {t.atlas, t.atlas, t.atlas, tex->m_overlayTexture};
                const unsigned ops[4] = {0, 7, 7, 3};
                const uint32_t flags[4] = {mf, mf, mf, 0x980};
                const int sets[4] = {0, 1, 2, 3};
                // Without an overlay the count drops to 3, so the null entry at the end of the
                // list is not used. The far form below does the same with 2 and 1.
                return FixedMaterial(tex->m_overlayTexture ? 4 : 3, four, ops, flags, sets);
            }
            const HGrTexture two[2] = {t.colour, tex->m_overlayTexture};
            const unsigned ops[2] = {0, 3};
            const uint32_t flags[2] = {mf, 0x980};
            return FixedMaterial(tex->m_overlayTexture ? 2 : 1, two, ops, flags, nullptr);
        }
        case 3:
            return SolidOverlayMaterial(tex, nearKind, t);
        // This mode uses the built-in materials whatever the device can do, and has no fallback if
        // one cannot be made.
        case 4: {
            if (nearKind) {
                const HGrTexture four[4] = {t.atlas, t.atlas, t.atlas, t.light};
                return TerrainMaterialBuiltin(TERRAIN_MAT_MODE4_NEAR, tex->shaderVariant, 4, four);
            }
            const HGrTexture two[2] = {t.colour, t.light};
            return TerrainMaterialBuiltin(TERRAIN_MAT_MODE4_DISTANT, tex->shaderVariant, 2, two);
        }
        default:
            AssertFail("No valid case for switch variable 'm_displayMode'", __FILE__, __LINE__);
            return nullptr;
    }
}

// Hands the textures and the material to the chunk; drops the task's own
// references.
void Finish(TerrainChunk* chunk, HGrTexture light, HGrTexture colour, HGrMaterial material) {
    ChunkSetTexture(chunk, light);
    ChunkSetMaterial(chunk, material);
    HandleCloseSafe(light);
    HandleCloseSafe(colour);
    HandleCloseSafe(material);
}

}  // namespace

// Last texture step of a near chunk. True means the step is over, also when there was nothing to
// make; false means there is no task or too little budget, and the step has to be called again.
bool TerrainTexMaterialsNear(ITerrain* terrain, int64_t* budget) {
    TerrainTexMgr* tex = &terrain->texMgr;
    ITerrain::TextureTask* task = TerrainUpdateTextureHead(terrain);
    if (!task)
        return false;
    TerrainChunk* chunk = ChunkMgrGet(&terrain->chunkMgr, task->coord);
    // The chunk can be gone by the time its task gets here; the step then counts as done and costs
    // nothing.
    if (!chunk)
        return true;
    // Tested before anything is touched, so a refused call leaves the light map in place for the
    // next one. A budget of 499 is refused unchanged; 500 passes and leaves 0.
    if (*budget < 500)
        return false;
    *budget -= 500;
    if (!PropIsInteractive() || !tex->m_lightMap) {
        TerrainTexFreeBuffers(tex);
        return true;
    }
    // 9 levels are the full chain from 256 down to 1. The texture takes over the image, which is
    // why the pointer is cleared right after: TerrainTexFreeBuffers would otherwise free it a
    // second time.
    HGrTexture light = GrTextureCreate(tex->m_lightMap, GR_FORMAT_DXT5, Coord2u{256, 256}, 9,
                                       GR_TEXTURE_TRANSFER_OWNERSHIP);
    tex->m_lightMap = nullptr;
    ChunkTextures t = {tex->atlas.atlasTexture, nullptr, light, nullptr};
    Finish(chunk, light, nullptr, ChooseMaterial(terrain, chunk, true, t));
    return true;
}

// The far counterpart of TerrainTexMaterialsNear, with the same meaning of the result. It makes
// the chunk's own colour texture as well, in place of the shared atlas.
bool TerrainTexMaterialsFar(ITerrain* terrain, int64_t* budget) {
    TerrainTexMgr* tex = &terrain->texMgr;
    ITerrain::TextureTask* task = TerrainUpdateTextureHead(terrain);
    if (!task)
        return false;
    TerrainChunk* chunk = ChunkMgrGet(&terrain->chunkMgr, task->coord);
    if (!chunk)
        return true;
    // Clamps the level to 0..3, the range of kFarCost: -1 becomes 0 and 5 becomes 3.
    const unsigned L = chunk->texLodLevel > 0 ? (chunk->texLodLevel < 3 ? (unsigned)chunk->texLodLevel : 3u) : 0u;
    const unsigned cost = kFarCost[L];
    // The entry threshold stops at 1000 but the full cost is charged. A level 0 chunk can thus
    // start on a budget of 1000 and leave -300, so the budget must be signed; further steps are
    // refused until it is positive again.
    if (*budget < (int64_t)(cost < 1000 ? cost : 1000))
        return false;
    *budget -= cost;
    // Both images are needed. If one is missing, the other is freed here and the step ends without
    // a material.
    if (!PropIsInteractive() || !tex->m_lightMap || !tex->m_loResBuffer) {
        TerrainTexFreeBuffers(tex);
        return true;
    }
    // Side of the colour texture: 1024, 512, 256 or 128 for levels 0 to 3.
    const unsigned s = 1024 >> L;
    const unsigned levels = GrImageCalcLevelCount(Coord2u{s, s});
    HGrTexture colour = GrTextureCreate(tex->m_loResBuffer, GR_FORMAT_DXT1, Coord2u{s, s}, levels, 0x11);
    // The light texture has a quarter of the colour's side, two halvings less, hence levels - 2.
    // At level 0 that is 1024 with 11 levels against 256 with 9; at level 3 it is 128 with 8
    // against 32 with 6.
    HGrTexture light = GrTextureCreate(tex->m_lightMap, GR_FORMAT_DXT5, Coord2u{s / 4, s / 4}, levels - 2,
                                       GR_TEXTURE_TRANSFER_OWNERSHIP);
    // Cleared before anything else can reach TerrainTexFreeBuffers, as the images are no longer
    // the manager's to free.
    tex->m_loResBuffer = nullptr;
    tex->m_lightMap = nullptr;
    ChunkTextures t = {nullptr, colour, light, nullptr};
    Finish(chunk, light, colour, ChooseMaterial(terrain, chunk, false, t));
    return true;
}
