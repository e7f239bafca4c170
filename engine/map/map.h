// The current map: its public front for the game (see map.cpp for the
// design).  Loading and closing, the frame update and drawing, the map
// preferences, the reduced state of cinematics, debug displays and the
// forwards to the layers; the queries are in mapquery.h.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/mathutil.h"
#include "engine/map/services/msprogress.h"

struct Map;
struct TerrainCursor;
struct HGrModel__;
typedef HGrModel__* HGrModel;
struct HGrTexture__;
typedef HGrTexture__* HGrTexture;
struct HGrTextureCube__;
typedef HGrTextureCube__* HGrTextureCube;

enum : unsigned {
    MAP_PREF_VIS_DEBUG = 0,     // 1 shows the visibility debug display
    MAP_PREF_REFLECTIONS = 1,   // water reflection content, 0..3
    MAP_PREF_TEX_QUALITY = 2,   // terrain texture quality
    MAP_PREF_FULL_DETAIL = 3,   // full-detail mode (set only)
};

// ---- lifecycle ----
// Loads a map file (archive pseudo-path, disk path or "(null)") as the
// current map; a file that fails gives the default empty map of
// 6144 x 6144.  The previous map goes only after the new one exists.
bool MapLoad(const wchar_t* fileName, uintptr_t loadArg, MapProgressCallback callback, void* user);
// Whether the current map is the one its file gave (false for the default
// map that stands in for a file that could not be opened).
bool MapIsFromFile();
// Stops every sound with a 500 ms fade and unloads the current map.
void MapClose();
// Whether a current map exists.
bool MapIsCreated();
Map* MapGetCurrent();
void MapSetMissionId(int32_t id);
int32_t MapGetMissionId();

// ---- frame ----
void MapUpdate(float dt, const MathVec3* eye, const MathVec3* target, const MathVec3* up, MathVec3* outViewDir);
// Appends and queues the map's models for the main view; outClear (with
// outClearColor) tells whether the view is to be cleared to the fog colour.
void MapRender(float dt, TArray<HGrModel>* models, TArray<HGrModel>* screenModels, bool* outClear,
               uint32_t* outClearColor);
void MapRenderReflection(float dt, unsigned count, const HGrModel* models);
// Draws the map once for the loading screen, into renderTarget when given,
// else through post-processing.
void MapRenderLoadingView(const MathVec3* eye, const MathVec3* target, const MathVec3* up, HGrTexture renderTarget);

// ---- preferences and modes ----
// 0 and 1 from the map module, 2 from the terrain; another id asserts and
// answers 0.
unsigned MapGetPref(unsigned pref);
// 0, 1, 2 store the value (1 and 2 for the terrain too, applied by
// MapApplyTerrainPrefs); 3 switches the full-detail mode when the value's
// truth differs from the current mode.
void MapSetPref(unsigned pref, unsigned value);
// Re-applies the terrain preferences to the current map's terrain; nothing
// without a current map.
void MapApplyTerrainPrefs();
// Cinematics: the listener at the eye, the terrain's larger budget, no
// prop fading, no groundcover, only the blend group of map sounds.
void MapDisableLayers();
void MapEnableLayers();

// ---- debug displays ----
// The path planes' outline in an ARGB colour, on or off.
void MapPathToggleDisplay(uint32_t argbColour);
// The walkable tiles of plane 0 shown on the terrain, on or off.
void MapTogglePathOverlay();
void MapToggleTerrainDebug();
void MapPropsCycleDisplay();
void MapLogOcclusionDev();

// ---- forwards ----
void MapEnvFade(unsigned fromTag, unsigned toTag, float seconds);
// type 0: the current five light words, 1: the map-wide ones.
void MapGetEnvironmentValues(unsigned type, uint32_t out[5]);
void MapSetEnvironmentLight(unsigned zone);
uint32_t MapGetEnvironmentFlags();
float MapGetWaterHeight();
// A cursor over the current terrain's vertex heights; false without one.
bool MapTerrainCursorInit(TerrainCursor* cursor, const uint32_t tileRect[4]);
int MapPropFindKey(unsigned key);
const wchar_t* MapPropGetFileName(unsigned index);
void MapPropPlaySequence(unsigned key, unsigned sequenceId, unsigned flags);
void MapPropRestoreBlitTexture(unsigned key, unsigned slot);
// The tint (five floats) of the keyed prop.
void MapPropSetRecord(unsigned key, const float tint[5]);
// The painter of the keyed prop: called as painter(texture, parameter,
// isSecondSlot); parameter 0 takes the painter away.
typedef void (*MapPropPainterProc)(HGrTexture texture, uint32_t parameter, bool secondSlot);
void MapPropSetPair(unsigned key, uint32_t parameter, MapPropPainterProc painter);
// Fireworks over the current map: four texture names, the sky texture
// name, the sound name (or none) and the palette.
void MapStartFireworks(const wchar_t* const textures[4], const wchar_t* skyTexture, const wchar_t* sound,
                       unsigned palette);
void MapStopFireworks();
// The cube texture of the sample nearest to point (not a new reference);
// none without a current map or its cube-map layer.
HGrTextureCube MapGetCubeMap(const MathVec3* point);
// The cube texture of a kind; none without a current map.
HGrTextureCube MapGetCubeMapTexture(unsigned kind);
const uint32_t* MapGetTerrainTileIds(uint32_t* outCount);
const uint16_t* MapGetTerrainTileColors(uint32_t* outCount);
bool MapTerrainRectCursorInit(TerrainCursor* cursor, const uint32_t tileRect[4]);
// A new reference to the light texture of the terrain chunk holding a tile
// (null when none) and its texture level.
HGrTexture MapGetTerrainLightTexture(const uint32_t tileCoord[2], int* outLevel);
// The terrain's vertex rectangle (0, 0, dims.x + 1, dims.y + 1); false
// without a terrain.
bool MapGetTerrainVertexRect(uint32_t out[4]);
// The terrain vertex rectangle of a world rectangle snapped to the sample
// grid (centre and size optional); false when it holds no vertex.
bool MapGetTerrainVertices(const float worldRect[4], unsigned alignment, uint32_t vertexRect[4], uint32_t centre[2],
                           uint32_t size[2]);
void MapSetTerrainBudget(unsigned index);
void MapSetTerrainUpdates(bool on);
