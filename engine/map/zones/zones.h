// Groundcover (the Zones layer, layer 3): grass, flowers, rocks, bushes and
// small trees scattered over a map at run time instead of being stored.
//
// The map file stores only zones (polygons, each naming a definition) and
// the definitions (layers of model lists with density, radius, scatter
// pattern and placement rules).  IZones holds one map's groundcover in four
// parts, created in this order and destroyed in the reverse one:
//   1. the definitions (zonedefs.cpp), stored by id;
//   2. the model catalogue (zonedefs.cpp): collision radius, height and
//      drawing distance of every model of levels 1 to 4, read on first use,
//      and the texture list of the level-0 models that clusters draw;
//   3. the zone map (zonemap.cpp): for each of five levels a window of
//      cells around the eye in a ring buffer, the prop pools, the visible
//      lists, fading and drawing, and the level-0 clusters
//      (zoneclusters.cpp);
//   4. the zone set (zoneset.cpp): the zones with their vertices, 2-D BSP
//      trees and coverage grids, a partition of the zones, the terrain, and
//      the population's working state (zonepopulate.cpp).
//
// A cell of level L is a square of 96 << L units; it holds at most five
// props, one per slot.  Population is deterministic: every random number
// comes from a generator seeded from the cell, the level and the zone, so
// the same place always grows the same props.  That is a contract, not a
// nicety: the placements with a radius become path obstacles whose bytes
// enter the path checksum stored in the map file, so the floats are
// computed in the stated order with the foundation's generator and
// estimates.
//
// Layer data (little-endian, map sub-chunks): the Bloated stage that the
// import reads (signature 0x59220320, u32 version 10, definitions, texture
// list, zones with their coverage locations, coverage bytes, end) and the
// Stripped stage that the bloat expands (byte version, named definitions,
// quantised zone heights, no coverage: the bloat computes it).  Every byte
// is data: a damaged layer fails its import or bloat by result and never
// reaches an assertion.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/hashtable.h"
#include "base/rtl/mathutil.h"
#include "base/rtl/random.h"
#include "engine/map/mapdata.h"
#include "engine/services/partition.h"

struct HModel__;
typedef HModel__* HModel;
struct HGrTexture__;
typedef HGrTexture__* HGrTexture;
struct HGrGeoset__;
typedef HGrGeoset__* HGrGeoset;
struct HGrMaterial__;
typedef HGrMaterial__* HGrMaterial;
struct MdlCylinder;

enum : uint32_t {
    ZONES_SIGNATURE = 0x59220320,
    ZONES_VERSION = 10,
    ZONE_LEVEL_COUNT = 5,
    SLOTS_PER_CHUNK = 5,
    ZONE_MAX_VERTICES = 100,
    ZONE_MAX_LAYER_MODELS = 256,        // a prop keeps its model index in a byte
    ZONE_MAX_DEF_ID = 0x10000,          // ids index an array: larger ones are refused
    ZONE_COVERAGE_CELL = 192,

    // Model placement flags (a definition's modelFlags).
    ZONE_MODEL_ANY_HEIGHT = 0x1,
    ZONE_MODEL_NO_PLACEMENT = 0x2,
    ZONE_MODEL_ALIGN = 0x4,
    ZONE_MODEL_STEEP = 0x8,
    ZONE_MODEL_GENTLE = 0x10,
    ZONE_MODEL_LEAN = 0x20,
    ZONE_MODEL_AT_ZONE_HEIGHT = 0x40,
    ZONE_MODEL_BEYOND_HEIGHT = 0x80,
    ZONE_MODEL_FAR_BEYOND_HEIGHT = 0x100,
    ZONE_MODEL_ANY_TILE = 0x200,
    ZONE_MODEL_TILE_40 = 0x400,
    ZONE_MODEL_SHRINK_ONLY = 0x800,

    // Coverage codes.
    ZONE_COVER_OUTSIDE = 0,
    ZONE_COVER_PARTLY = 1,
    ZONE_COVER_INSIDE = 3,

    // Cluster flags.
    CLUSTER_FLAG_SECOND_PROGRAM = 0x1,
    CLUSTER_FLAG_MULTITEXTURED = 0x2,
};

struct IZones {
    // A groundcover object handed to the path and sight builders.
    struct Placement {
        const wchar_t* fileName;        // owned by the definition
        MathVec3 position, forward, up;
        float radius;                   // collision radius times scale
        float scale;
    };

    // What population needs of a model file of levels 1 to 4.
    struct ModelInfo : THashTableNode<ModelInfo, CHashKeyStrI> {
        float radius = 0, height = 0, drawDistance = 3000;
        uint32_t flag = 0;              // bit 6 of the collision flags word
    };
    // A level-0 model of the texture list.
    struct TextureEntry : THashTableNode<TextureEntry, CHashKeyStrI> {
        unsigned number = 0;            // 1, 2, ... in list order
        unsigned width = 0, height = 0;
    };

    struct Layer {
        unsigned level;
        uint32_t fadeClass;
        float viewDistance;
        float radius, exclusion, density, scale;
        uint8_t pattern;
        unsigned modelCount;
        const float* weights;
        const uint32_t* flags;
        const wchar_t* const* names;
        ModelInfo** models;             // levels 1 to 4, null until first needed
        TextureEntry** textures;        // level 0, null until first needed
        float* drawDistances;           // 0 until first needed
    };

    struct Def : THashTableNode<Def, CHashKeyStrI> {
        uint32_t id = 0;
        bool named = false;
        uint32_t refCount = 0;
        TArray<Layer> layers{4};
        TArray<float> weights{8};
        TArray<uint32_t> flags{8};
        TArray<const wchar_t*> names{8};
        TArray<wchar_t> nameChars{64};
        TArray<ModelInfo*> models{8};
        TArray<TextureEntry*> textures{8};
        TArray<float> drawDistances{8};
    };

    struct BspNode {
        float x, y, dx, dy;
        int32_t front, back;
    };

    struct Zone {
        uint32_t coverageOffset;
        int32_t coverageRect[4];        // x0, y0, x1, y1 in 192-unit cells
        int32_t bspRoot;
        Def* def;
        IPartition::Entry entry;
        int32_t stamp;
        uint8_t seed;
        float height;
        uint32_t vertexCount;
        uint32_t firstVertex;
    };

    struct LayerEntry {
        Zone* zone;
        const Layer* layer;
        unsigned code;
    };

    // A cell whose placements were reported (collecting mode).
    struct CPlacementChunk : THashTableNode<CPlacementChunk, THashKeyVal<uint32_t>> {
        uint32_t level = 0;
        int32_t cx = 0, cy = 0;
    };

    struct Prop {
        HModel model;                   // levels 1 to 4 outside collecting mode
        uint32_t texture;               // level 0: the texture entry number
        uint8_t mipLevel;
        uint8_t modelIndex;
        MathVec3 position, forward, up;
        float fadeTimer;
        float opacity;
        const Layer* layer;
        uint32_t lastFrame;
    };

    struct Cluster {
        float x, y;                     // centre
        float height;
        float texOffsetX, texOffsetY;
        HGrModel model;
        uint8_t alpha;
        uint8_t flags;
    };

    struct ClusterTexture {
        HGrGeoset geoset;
        float row0[3], row1[3];         // the texture matrix into the atlas
        uint32_t flag;
    };

    struct LevelWindow {
        int32_t window[4];              // cells, x1 and y1 exclusive; all 0 when empty
        int32_t bounds[4];              // the map in cells of the level
        TArray<uint32_t> cells{64};
        int32_t width, height;
        int32_t originX, originY;
        int32_t ringX, ringY;
    };

    struct CZoneMap {
        MapRect rect;
        uint32_t flags;
        bool full;
        LevelWindow levels[ZONE_LEVEL_COUNT];
        MathVec3 eye, target, viewDir;
        float targetDistance;
        bool viewFadeDisabled;
        unsigned detail;
        // Clusters (zoneclusters.cpp).
        HGrTexture atlas;
        TArray<ClusterTexture> clusterTextures{8};
        TArray<Cluster> clusters{16};
        uint32_t materialState;         // bit 0 not yet validated, bit 1 validated
        unsigned afsIndex;              // znAfs, 0 until looked up
        float swayPhase;
        // Visible lists: props normal, reflection; clusters normal, reflection.
        TArray<Prop*> visibleProps[2];
        TArray<Cluster*> visibleClusters[2];
        TArray<Prop> pools[SLOTS_PER_CHUNK];
        int32_t freeRuns[SLOTS_PER_CHUNK];
        bool m_propsInvalid;
    };

    struct CZoneSet {
        TArray<uint8_t> coverage{16384};
        TArray<BspNode> nodes{16384};
        Environment* environment;
        IPartition partition;
        bool hasPartition;
        // Population.
        bool collecting;
        TArray<Placement>* placementArray;
        bool nonzeroRadiusOnly;
        THashTable<CPlacementChunk, THashKeyVal<uint32_t>> collected;
        TArray<LayerEntry> m_reusableLayerArray{16};
        TArray<int32_t> bspStack{32};
        TArray<Zone*> m_reusableZoneArray{16};
        ITerrain* terrain;
        TArray<MathVec2> vertices{16384};
        TArray<Zone*> zones{64};
        int32_t stamp;
    };

    // Definitions.
    TArray<Def*> m_defArray{64};
    THashTable<Def, CHashKeyStrI> defNames;
    TArray<uint32_t> freeIds{64};
    // Model catalogue.
    TArray<MdlCylinder>* parts;         // scratch of the collision parts
    THashTable<ModelInfo, CHashKeyStrI> modelInfos;
    THashTable<TextureEntry, CHashKeyStrI> textureEntries;
    CZoneMap map;
    CZoneSet set;
};

// ---- the layer (zones.cpp) ----
IZones* ZonesCreate(const MapParams* params, uint32_t flags);
IZones* ZonesImport(const MapParams* params, uint32_t flags, unsigned size, const uint8_t* data, const wchar_t* deps);
void ZonesDestroy(IZones* zones);
// Appends the Bloated form of the Stripped data; the state's first member
// is the map rectangle.
bool ZonesBloatData(MapBloatState* state, uint32_t flags, unsigned size, const uint8_t* data, TArray<uint8_t>* dst);
void ZonesSetTerrain(IZones* zones, ITerrain* terrain);
void ZonesSetEnvironment(IZones* zones, Environment* environment);
void ZonesUpdate(IZones* zones, const MathVec3* eye, const MathVec3* target);
void ZonesRender(IZones* zones, unsigned view, float dt, float wind, uint32_t frame, TArray<HGrModel>* models);
// Process-wide; 0 is taken as 1.  Read when a zones object is created.
void ZonesSetDetailFactor(unsigned factor);
unsigned ZonesGetDetailFactor();
// Off holds the see-through fading of props between camera and target.
void ZonesSetEnabled(IZones* zones, bool on);
// Appends every groundcover object of levels minMipLevel to 4 over the
// whole map; with nonzeroRadiusOnly only those with a collision radius.
void ZonesGetPlacements(IZones* zones, unsigned minMipLevel, int nonzeroRadiusOnly,
                        TArray<IZones::Placement>* placementArray);
