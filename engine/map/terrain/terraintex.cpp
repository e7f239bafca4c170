// Terrain texturing state (see terraintex.h): the values the rest of the
// terrain reads are built; textures, setters that remake chunks and the
// material phase are interims.
#include "engine/map/terrain/terraintex.h"

#include <math.h>
#include <string.h>

#include "engine/map/services/msinterim.h"
#include "engine/map/terrain/terrainint.h"

namespace {

uint32_t s_materialFlags = 0x180;

}  // namespace

void TerrainTexInit(TerrainTexMgr* texMgr) {
    texMgr->m_displayMode = 0;
    texMgr->shaderVariant = 0;
    texMgr->m_overlayTexture = nullptr;
    texMgr->solidTexture = nullptr;
    TerrainSetTexQuality(texMgr, TerrainGetPref(TERRAIN_PREF_TEX_QUALITY));
    texMgr->ambientIntensity = 0.55f;
    texMgr->diffuseIntensity = 0.7f;
    texMgr->lightAzimuth = 0.0f;
    texMgr->lightAngle = 0.6981317f;
    texMgr->lightDir[0] = cosf(texMgr->lightAngle);
    texMgr->lightDir[1] = 0.0f;
    texMgr->lightDir[2] = sinf(texMgr->lightAngle);
    texMgr->shadowColor = 0;
    texMgr->shinyStrength = texMgr->shinyScale = texMgr->shinyNormalScale = texMgr->shinyHeight = 0.0f;
    texMgr->cornerOrderChunk[0] = texMgr->cornerOrderChunk[1] = -1;
    memset(texMgr->cornerOrder, 0, sizeof(texMgr->cornerOrder));
}

void TerrainTexDestroy(TerrainTexMgr* texMgr) {
    texMgr->tileColors.Clear();
}

void TerrainSetTexQuality(TerrainTexMgr* texMgr, uint32_t quality) {
    texMgr->texQuality = quality;
    s_materialFlags = quality >= 3 ? 0x2180 : 0x180;
}

uint32_t TerrainTexMaterialFlags() {
    return s_materialFlags;
}

void TerrainSetAmbientIntensity(TerrainTexMgr* texMgr, ITerrain*, float value) {
    texMgr->ambientIntensity = value;
}

void TerrainSetDiffuseIntensity(TerrainTexMgr* texMgr, ITerrain*, float value) {
    texMgr->diffuseIntensity = value;
}

void TerrainSetLightAngle(TerrainTexMgr* texMgr, ITerrain*, float angle) {
    texMgr->lightAngle = angle;
    texMgr->lightDir[0] = cosf(angle);
    texMgr->lightDir[1] = 0.0f;
    texMgr->lightDir[2] = sinf(angle);
}

void TerrainSetShadowColor565(TerrainTexMgr* texMgr, ITerrain*, uint16_t color) {
    texMgr->shadowColor = (uint32_t)color | (uint32_t)color << 16;
}

void TerrainSetShinySurface(TerrainTexMgr* texMgr, ITerrain*, const wchar_t*, float strength, float scale,
                            float normalScale, float height) {
    texMgr->shinyStrength = strength;
    texMgr->shinyScale = scale;
    texMgr->shinyNormalScale = normalScale;
    texMgr->shinyHeight = height;
    MS_NOT_BUILT("TerrainSetShinySurface: normal texture and shader constants");
}

// ---- interims ----

void TerrainSetShaderVariant(TerrainTexMgr*, ITerrain*, uint32_t) {
    MS_NOT_BUILT("TerrainSetShaderVariant");
}

void TerrainSetShadowColor(TerrainTexMgr*, ITerrain*, uint32_t) {
    MS_NOT_BUILT("TerrainSetShadowColor");
}

void TerrainTexFreeBuffers(TerrainTexMgr*) {
    MS_NOT_BUILT("TerrainTexFreeBuffers");
}

// No material is made: the task ends (never "budget too small", which
// would hold the queue) and the chunk goes on without one.
bool TerrainTexMaterialsNear(ITerrain*, int64_t*) {
    MS_NOT_BUILT("TerrainTexMaterialsNear");
    return true;
}

bool TerrainTexMaterialsFar(ITerrain*, int64_t*) {
    MS_NOT_BUILT("TerrainTexMaterialsFar");
    return true;
}

void TerrainToggleDebug(ITerrain* terrain) {
    if (!TerrainCheck(terrain))
        return;
    terrain->mapMgr.debugDisplay = !terrain->mapMgr.debugDisplay;
}
