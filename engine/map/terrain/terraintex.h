// Terrain texturing state, lighting and chunk materials.
//
// Built so far: the texturing state's values that the rest of the terrain
// reads (texture quality with the module's material flags, the lighting
// values of the default intensities, the shader variant, the shadow colour
// word and the chunk whose corner orders are current).  Textures, tiles,
// the light maps, the colour blending and the materials come with the rest
// of texturing: their calls are interims that log once that they are not
// built and leave the chunk without a material.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"

struct ITerrain;
struct HGrTexture__;

struct TerrainTexMgr {
    uint32_t m_displayMode;
    uint32_t shaderVariant;
    HGrTexture__* m_overlayTexture;
    HGrTexture__* solidTexture;
    uint32_t texQuality;
    float ambientIntensity;
    float diffuseIntensity;
    float lightAzimuth;
    float lightAngle;
    float lightDir[3];
    uint32_t shadowColor;
    float shinyStrength, shinyScale, shinyNormalScale, shinyHeight;
    TArray<uint16_t> tileColors;
    int32_t cornerOrderChunk[2];
    uint8_t cornerOrder[1024];          // per tile of that chunk, row by row
};

void TerrainTexInit(TerrainTexMgr* texMgr);
void TerrainTexDestroy(TerrainTexMgr* texMgr);
// Stores the texture quality and sets the module's material flags.
void TerrainSetTexQuality(TerrainTexMgr* texMgr, uint32_t quality);
uint32_t TerrainTexMaterialFlags();
void TerrainSetShaderVariant(TerrainTexMgr* texMgr, ITerrain* terrain, uint32_t value);
void TerrainSetShadowColor(TerrainTexMgr* texMgr, ITerrain* terrain, uint32_t argb);
// The lighting values the layer data give.  Built so far: the values are
// stored (lightDir = (cos angle, 0, sin angle), the 565 colour doubled into
// both halves); the chunks' lighting is remade with the rest of texturing.
void TerrainSetAmbientIntensity(TerrainTexMgr* texMgr, ITerrain* terrain, float value);
void TerrainSetDiffuseIntensity(TerrainTexMgr* texMgr, ITerrain* terrain, float value);
void TerrainSetLightAngle(TerrainTexMgr* texMgr, ITerrain* terrain, float angle);
void TerrainSetShadowColor565(TerrainTexMgr* texMgr, ITerrain* terrain, uint16_t color);
// Stores the four values; the normal texture and the shader constants come
// with the rest of texturing (logged as not built).
void TerrainSetShinySurface(TerrainTexMgr* texMgr, ITerrain* terrain, const wchar_t* normalTexture, float strength,
                            float scale, float normalScale, float height);
// Drops the texture work in progress of an abandoned Texture task.
void TerrainTexFreeBuffers(TerrainTexMgr* texMgr);
// Phase 5 of the Texture task: false when the budget did not suffice.
bool TerrainTexMaterialsNear(ITerrain* terrain, int64_t* budget);
bool TerrainTexMaterialsFar(ITerrain* terrain, int64_t* budget);

// ---- tiles (terraintile.cpp) ----
void TerrainSetTileTextures(ITerrain* terrain, unsigned count, const wchar_t* const* names);
