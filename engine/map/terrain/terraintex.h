// Terrain texturing state, lighting and chunk materials.
//
// texMgr holds what the chunks' Texture tasks share: the display mode and
// overlay, the lighting values and shadow colour, the shiny surface, the
// tile table (terraintile.cpp) with the tile atlas, the generator of random
// tile variants, the current chunk's corner orders (terrainblend.cpp), the
// shadow and raster buffers of the light maps (terrainlight.cpp), the
// images being built, and the validation words of the programmable
// materials (terraintex.cpp).  Textures and materials exist only in the
// interactive property context.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/random.h"

struct ITerrain;
struct HGrTexture__;
struct HGrTextureCube__;
struct HGrMaterial__;
struct HFile__;

enum : unsigned {
    HTILE_TEXEL_CX = 256,
    HTILE_TEXEL_CY = 256,
    LTILE_TEXEL_CX = 128,
    LTILE_TEXEL_CY = 128,
    MAP_TILE_MAX_COUNT = 63,
    TILE_LEVELS = 4,
    TILE_HI_LEVELS = 9,
    TERRAIN_SHADOW_PITCH = 34,
    TERRAIN_SHADOW_ROWS = 272,
    TERRAIN_RASTER_BYTES = 65536,
    TERRAIN_ATLAS_LEVELS = 6,
    TERRAIN_ZTTX_TAG = 0x5A545458,      // "ZTTX", first character most significant
    TERRAIN_TILE_RIFF_TYPE = 7,
};

// One terrain texture: its 128 x 128 low-detail image of sixteen corner
// pieces (4 levels), its 256 x 256 high-detail image (9 levels) and its
// average colour.
struct TerrainTile {
    virtual ~TerrainTile();
    wchar_t* name = nullptr;
    void** loImage = nullptr;
    void** hiImage = nullptr;
    float atlasPos[2] = {0.0f, 0.0f};
    uint16_t color = 0xFFFF;
};

struct TerrainAtlas {
    HGrTexture__* atlasTexture;
    uint32_t m_tileDims[2];             // cols, rows
    uint32_t m_advTilePos[2];
    float advUV[2];
    float blankUV[2];
    float blankCenter[2];
    float tileUV[2];
    float texelUV[2];
    float quadExtent[2];
    float quadOrigin[4][2];
};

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
    TArray<uint16_t> tileColors;
    TArray<TerrainTile*> tiles;         // every tile loaded for this terrain (owned)
    TArray<TerrainTile*> tileList;      // by tile id
    TerrainAtlas atlas;
    CRandomPm random;
    int32_t cornerOrderChunk[2];
    uint8_t cornerOrder[1024];          // per tile of that chunk, row by row
    uint8_t shadowBuffer[TERRAIN_SHADOW_ROWS * TERRAIN_SHADOW_PITCH];
    uint8_t* rasterBuffer;
    void** m_lightMap;
    void** m_loResBuffer;
    uint32_t nearProgramState, nearPassState, farProgramState;
    float shinyNormalScale;             // nScale
    float shinyHeight;
    HGrTexture__* normalTexture;
    float shinyScale;
    float shinyStrength;
};

void TerrainTexInit(TerrainTexMgr* texMgr);
void TerrainTexDestroy(TerrainTexMgr* texMgr);
// Stores the texture quality and sets the module's material flags.
void TerrainSetTexQuality(TerrainTexMgr* texMgr, uint32_t quality);
uint32_t TerrainTexMaterialFlags();
void TerrainSetShaderVariant(TerrainTexMgr* texMgr, ITerrain* terrain, uint32_t value);
// From an ARGB colour: scaled down to at most 0.15 of full brightness,
// stored as a 565 pair.
void TerrainSetShadowColor(TerrainTexMgr* texMgr, ITerrain* terrain, uint32_t argb);
// Lighting values: each remakes the lighting of every built chunk.
void TerrainSetAmbientIntensity(TerrainTexMgr* texMgr, ITerrain* terrain, float value);
void TerrainSetDiffuseIntensity(TerrainTexMgr* texMgr, ITerrain* terrain, float value);
void TerrainSetLightAngle(TerrainTexMgr* texMgr, ITerrain* terrain, float angle);
void TerrainSetShadowColor565(TerrainTexMgr* texMgr, ITerrain* terrain, uint16_t color);
// The shiny surface: its normal texture (none for a null name), the values
// and the six shader constants on the default device.
void TerrainSetShinySurface(TerrainTexMgr* texMgr, ITerrain* terrain, const wchar_t* normalTexture, float strength,
                            float scale, float normalScale, float height);
// Drops the texture work in progress of an abandoned Texture task.
void TerrainTexFreeBuffers(TerrainTexMgr* texMgr);
// Phase 5 of the Texture task: false when the budget did not suffice.
bool TerrainTexMaterialsNear(ITerrain* terrain, int64_t* budget);
bool TerrainTexMaterialsFar(ITerrain* terrain, int64_t* budget);

// ---- tiles (terraintile.cpp) ----
// Makes names 0 to count - 1 the terrain's tile list (tiles of earlier
// lists reused by name, without regard to case) and rebuilds the atlas.
// Lists longer than MAP_TILE_MAX_COUNT are refused with a log line.
void TerrainSetTileTextures(ITerrain* terrain, unsigned count, const wchar_t* const* names);
// A tile of the open file (null: none), the solid tile when it does not
// load; writable says whether the file was opened for writing (a plain
// file is then rewritten into its working form).
TerrainTile* TerrainTileCreate(const wchar_t* name, HFile__* file, bool writable = true);
TerrainTile* TerrainTileCreateSolid();
bool TerrainTileLoad(TerrainTile* tile, HFile__* file, bool writable = true);
void TerrainTileMakeSolid(TerrainTile* tile);
void TerrainTileDestroy(TerrainTile* tile);
// Rewrites a plain 256 x 256 DXT3 texture file into its working form
// (into out, reset first); false for anything else.
bool TerrainTextureBloat(const uint8_t* data, unsigned bytes, TArray<uint8_t>* out);
// Step 2 of the load: the parts of a working form read into the tile
// (false, the tile unchanged, for data that do not read).
bool TerrainTileLoadData(TerrainTile* tile, const uint8_t* data, unsigned bytes);
// A DXT3 block turned by 180 degrees.
void TerrainTileRotateBlock(const uint8_t* in, uint8_t* out);
// Whether tile file data are in their working form.
bool TerrainTextureIsBloated(const uint8_t* data, unsigned bytes);

// ---- atlas (terrainblend.cpp) ----
void TerrainAtlasReset(TerrainAtlas* atlas, unsigned count);
void TerrainAtlasPlaceTile(TerrainAtlas* atlas, TerrainTile* tile);
void TerrainAtlasDestroy(TerrainAtlas* atlas);

// ---- kernels (terrainkernel.cpp) ----
// layers: count (2 or 3) DXT3 blocks, the base first; out: a DXT1 block.
void TerrainBlendLayers(const uint8_t* const* layers, unsigned count, uint8_t* out);
// The 2 x 2 group of DXT1 blocks at topLeft (pitch in blocks) into one.
void TerrainReduceBlocks(const uint8_t* topLeft, unsigned pitchInBlocks, uint8_t* out);
// Four rows of four intensities (pitch bytes apart) into a DXT5 block of
// the colour word; half receives the 2 x 2 averages at half[0], half[1],
// half[pitch], half[pitch + 1].
void TerrainEncodeIntensityBlock(const uint8_t* rows, unsigned pitch, uint32_t colourWord, uint8_t* out,
                                 uint8_t* half);
// Three DXT3 layers {A, B, C} into one DXT1 block, skipping what is hidden.
void TerrainBlendBlock(const uint8_t* const layers[3], uint8_t* out);
