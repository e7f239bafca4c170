// Map data: the layer catalogue and loader.
//
// A map file is a chunk container whose chunks hold the map's layers; a
// layer's chunk id is its row in the catalogue (s_chunkInfo, mapdata.cpp),
// the chunk kind (0 data, 1 dependency list) and the stage (Raw, Stripped,
// Bloated).  Each row names the handlers of one layer's owner: create (the
// chunk is absent, or the map is empty), load, destroy and bloat.  A map
// type lists the layers it holds in the order they load; unloading runs the
// list backwards.
//
// Loading runs the type's list over the container: the dependency list and
// the data of each layer go to its load handler, an absent layer is created
// empty, and the first corrupt or missing chunk destroys what was loaded,
// logs the chunk and makes nothing.  Bloating converts a stored (Stripped)
// file into its working (Bloated) form, layer by layer, through a bloat
// state that hands the terrain, props, zones and collision of earlier layers
// to later ones.  MapOpen loads a file and, for an archive file whose
// working form fails, re-bloats it once from its stored form (stream 0 into
// stream 1) and tries again.
//
// Every byte of a file is data: nothing read reaches an assertion; a layer
// that cannot use its data says so by result and the loader logs the chunk.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/mathutil.h"
#include "engine/map/mapmission.h"
#include "engine/map/mapoverlay.h"
#include "engine/map/mapparams.h"
#include "engine/map/services/mschunk.h"
#include "engine/map/services/msprogress.h"

#if !defined(__SSE2_MATH__)
#error "The map computes its floats in SSE registers (-msse2 -mfpmath=sse): x87 gives other sums"
#endif

struct HGrModel__;
typedef HGrModel__* HGrModel;

struct ITerrain;
struct IZones;
struct IProps;
struct IPath;
struct IPathEngine;
struct IWater;
struct ISight;
struct IShore;
struct IOccluders;
struct ICubeMap;
struct ILocations;
struct ICollision;
struct Environment;
struct MapLightSet;
struct MapSoundSet;
struct MapVisData;

enum : unsigned {
    MAP_LAYER_HEADER = 0,
    MAP_LAYER_TERRAIN = 2,
    MAP_LAYER_ZONES = 3,
    MAP_LAYER_PROPS = 4,
    MAP_LAYER_WATER = 6,
    MAP_LAYER_MISSION = 7,
    MAP_LAYER_PATH = 8,
    MAP_LAYER_ENVIRONMENT = 9,
    MAP_LAYER_LOCATIONS = 10,
    MAP_LAYER_PARAMS = 12,
    MAP_LAYER_COLLISION = 14,
    MAP_LAYER_LIGHT = 15,
    MAP_LAYER_SHORE = 16,
    MAP_LAYER_SIGHT = 17,
    MAP_LAYER_SOUND = 18,
    MAP_LAYER_CUBEMAP = 19,
    MAP_LAYER_VISDATA = 20,
    MAP_LAYER_OCCLUDERS = 21,
    MAP_LAYER_PATHENGINE = 22,
    MAP_LAYERS = 23,

    MAP_CHUNK_DATA = 0,
    MAP_CHUNK_DEPENDENCIES = 1,
    MAP_TYPE_SHIFT = 24,
    MAP_STAGE_SHIFT = 28,

    MAP_TYPE_CLIENT = 0,
    MAP_TYPE_EDIT = 1,
    MAP_TYPE_SERVER = 2,
    MAP_TYPE_FULL = 3,
    MAP_TYPES = 4,

    // Views the layers draw for.
    MAP_VIEW_MAIN = 0,
    MAP_VIEW_REFLECTION = 1,

    // Map::updateState bits.
    MAP_UPDATE_CAMERA = 0x1,
    MAP_UPDATE_DEVICE = 0x2,
    // Map::renderFlags bits.
    MAP_RENDER_OVERLAYS = 0x1,
    MAP_RENDER_WATER = 0x2,
};

inline uint32_t MapChunkId(unsigned layer, unsigned stage, unsigned kind) {
    return layer | kind << MAP_TYPE_SHIFT | stage << MAP_STAGE_SHIFT;
}

// One loaded map: the layer objects, each owned from its create or load
// handler to its destroy handler.
struct Map {
    unsigned type;
    MapParams params;
    ILocations* locations;
    MapMission mission;
    int32_t missionId;
    IPath* path;
    IPathEngine* pathEngine;
    IProps* props;
    ISight* sight;
    ITerrain* terrain;
    ICollision* collision;
    uint32_t frameCount;
    MathVec3 eye, target, up;
    bool listenerAtEye;
    uint32_t updateState;
    ICubeMap* cubeMap;
    bool pathOverlayShown;
    Environment* environment;
    MapLightSet* light;
    MapOverlaySet overlays;
    uint32_t renderFlags;
    TArray<HGrModel> renderModels{64};
    IOccluders* occluders;
    IShore* shore;
    MapSoundSet* sound;
    MapVisData* visData;
    IWater* water;
    IZones* zones;
    MathVec3 viewDir;           // the latest view direction (kept while the eye is on its target)
};

// What the bloat handlers of earlier layers hand to later ones.
struct MapBloatState {
    MapParams params;
    IProps* props;
    IZones* zones;
    ITerrain* terrain;
    ICollision* collision;
};

typedef void (*ChunkCreateProc)(const float dims[2], unsigned mapType, unsigned stage, MsProgress* progress,
                                Map* map);
typedef int (*ChunkDestroyProc)(unsigned stage, Map* map);
typedef int (*ChunkLoadProc)(unsigned stage, const wchar_t* fileName, unsigned mapType, uintptr_t loadArg,
                             unsigned dataSize, const uint8_t* data, const wchar_t* deps, MsProgress* progress,
                             Map* map);
typedef int (*ChunkWriteProc)(unsigned stage, unsigned mapType, const Map* map, TArray<uint8_t>* bytes);
typedef int (*ChunkBloatProc)(unsigned targetStage, unsigned mapType, unsigned dataSize, const uint8_t* data,
                              const wchar_t* deps, MapBloatState* state, MsProgress* progress,
                              TArray<uint8_t>* dst);

// A row of the layer catalogue.
struct ChunkInfo {
    ChunkCreateProc create;
    ChunkDestroyProc destroy;
    ChunkLoadProc load;
    void* unused0;
    ChunkWriteProc write;
    void* unused1;
    ChunkBloatProc bloat;
    void* unused2;
    float weight;
    const wchar_t* name;
};

struct MapTypeLayer {
    unsigned id;
    unsigned flags;         // bit 0: the bloat skips the layer's dependency list
};

struct MapTypeInfo {
    unsigned count;
    const MapTypeLayer* layers;
    unsigned loadStage;
    unsigned bloatRiffType;
};

extern const ChunkInfo s_chunkInfo[MAP_LAYERS];
extern const MapTypeInfo s_mapTypes[MAP_TYPES];

// A map from a container in memory (read in place); null on failure.
Map* MapDataLoad(unsigned mapType, const wchar_t* fileName, uintptr_t loadArg, unsigned dataBytes,
                 const void* data, MsProgress* progress);
// An empty map of dims (multiples of 3072).
Map* MapDataCreate(unsigned mapType, const float dims[2], MsProgress* progress);
void MapDataUnload(Map* map);

// Maps a dependency name: writes the new name into out (outChars
// characters) and returns it.
typedef const wchar_t* (*MapRenameProc)(const wchar_t* name, unsigned outChars, wchar_t* out, void* param);
// Converts a map file into stage; the new file in dst.
bool MapDataBloat(const wchar_t* fileName, unsigned dataBytes, const void* data, unsigned mapType,
                  unsigned stage, MsProgress* progress, TArray<uint8_t>* dst, MapRenameProc rename,
                  void* renameParam);
// Loads a map file (archive pseudo-path or disk path, "(null)" for an empty
// map).  copyBuffer: with bytes, the map is loaded from them; empty, it
// receives the file's bytes.
Map* MapOpen(const wchar_t* fileName, unsigned mapType, uintptr_t loadArg, TArray<uint8_t>* copyBuffer,
             MsProgress* progress);
// Bloats the stored form of an archive map file into dst and writes it as
// the file's working form (stream 1).
bool MapBloatStore(unsigned fileId, unsigned mapType, unsigned dataBytes, const void* data, TArray<uint8_t>* dst,
                   MsProgress* progress);
// For the download module: MapBloatStore of a client map; dst may be null.
bool MapBloatFile(unsigned fileId, unsigned dataBytes, const void* data, TArray<uint8_t>* dst,
                  MapProgressCallback callback, void* user);
// Expands a downloaded terrain texture (a "ZTTX" file) into dst; dst left
// empty keeps the file as it came.
bool MapBloatTerrainTexture(unsigned dataBytes, const void* data, TArray<uint8_t>* dst);
// "Map '%s' %s chunk '%s %s %s'".
void MapDataLogChunk(int level, const wchar_t* fileName, const wchar_t* problem, const wchar_t* layerName,
                     unsigned stage, unsigned chunkKind);
