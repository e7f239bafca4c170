// Inside the terrain: the full terrain record with its tile map, chunk
// manager, task manager, texturing state and update manager, the chunk
// record and its flags, and the operations the terrain's files call in one
// another.  Nothing outside engine/map/terrain (and its tests) includes it.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/blockpool.h"
#include "base/rtl/list.h"
#include "base/rtl/mathutil.h"
#include "engine/map/terrain/terrain.h"
#include "engine/map/terrain/terraintables.h"
#include "engine/map/terrain/terraintex.h"
#include "engine/map/terrain/terraintri.h"

struct HGrGeoset__;
typedef HGrGeoset__* HGrGeoset;
struct HGrMaterial__;
typedef HGrMaterial__* HGrMaterial;
struct HGrTexture__;
typedef HGrTexture__* HGrTexture;

enum : unsigned {
    TERRAIN_CHUNK_UNITS = XY_DIST * CHUNK_SIZE,  // 3072 world units
    CHUNK_VERTICES = 33 * 33,
    NEAR_VERTICES = 4096,
    NEAR_INDICES = 6144,
    TERRAIN_SHADOW_BLOCK = 128,         // dark-tile bits of a chunk
    TERRAIN_STACK_BYTES = 16376,
    TERRAIN_STACK_SLOTS = 4,
    TERRAIN_PEAK_BYTES = 1023,          // peak field (682) then error field (341)
    TERRAIN_ERROR_BYTES = 341,
};

// Chunk flags.
enum : uint32_t {
    CHUNK_FLAG_NEAR_PENDING = 0x1,
    CHUNK_FLAG_AWAITING_TRIANGULATION = 0x2,
    CHUNK_FLAG_AWAITING_MODELING = 0x4,
    CHUNK_FLAG_AWAITING_INSTALL = 0x8,
    CHUNK_FLAG_BUILT = 0x10,
    CHUNK_FLAG_BUILDING = 0x20,
    CHUNK_FLAG_LIGHTING = 0x40,
    CHUNK_FLAG_TEXTURING = 0x80,
    CHUNK_FLAG_DESTROYED = 0x100,
    CHUNK_FLAG_NEEDS_BOXES = 0x200,
    CHUNK_FLAG_MODEL_NEAR = 0x400,
    CHUNK_FLAG_UNTRIANGULATED = 0x800,
    CHUNK_FLAG_MODELED = 0x1000,
    CHUNK_FLAG_NEAR = 0x2000,
    CHUNK_FLAG_FULL_RES = 0x4000,
    CHUNK_FLAG_GEOSET_NEAR = 0x8000,
    CHUNK_FLAG_MATERIAL_NEAR = 0x10000,
    CHUNK_FLAG_QUEUED_BUILD = 0x20000,
    CHUNK_FLAG_QUEUED_LIGHT = 0x40000,
    CHUNK_FLAG_QUEUED_PREDECIMATE = 0x80000,
    CHUNK_FLAG_QUEUED_TEXTURE = 0x100000,
    CHUNK_FLAGS_RESET = CHUNK_FLAG_UNTRIANGULATED | CHUNK_FLAG_NEEDS_BOXES,
    CHUNK_FLAGS_QUEUED = CHUNK_FLAG_QUEUED_BUILD | CHUNK_FLAG_QUEUED_LIGHT | CHUNK_FLAG_QUEUED_PREDECIMATE |
                         CHUNK_FLAG_QUEUED_TEXTURE,
};

// Task types, one queue each, in index order.
enum : unsigned {
    TASK_BUILD = 0,
    TASK_PREDECIMATE = 1,
    TASK_DECIMATE = 2,
    TASK_LIGHT = 3,
    TASK_TEXTURE = 4,
    TASKS = 5,
    TASK_NONE = 5,
};

// Update manager flags.
enum : uint32_t {
    UPDATE_FLAG_NEAR_PENDING = 0x1,     // the eye is over a chunk becoming near
    UPDATE_FLAG_OFF = 0x2,              // updating switched off
    UPDATE_FLAG_RESCHEDULE = 0x4,       // the visible chunks are to be rescheduled
    UPDATE_FLAG_NO_WORK = 0x8,          // the last update ran no work
};

// Scheduling and refreshing flags.
enum : uint32_t {
    SCHEDULE_NEEDS_BOXES = 0x1,
    SCHEDULE_LIGHT = 0x2,
};

enum : uint32_t {
    TERRAIN_BURST_TELEPORT = 5000,      // thousands of units
    TERRAIN_BURST_NEAR = 10,
    TERRAIN_BURST_DEFAULT = 3,
    TERRAIN_FLUSH_VALUE = 5000,
    MAP_TERRAIN_BUDGETS = 3,
    TERRAIN_MAX_RADIUS = 12,
};

struct TerrainCoord {
    uint32_t x, y;
};
struct TerrainStitch {
    uint32_t x, y, direction;
};

struct TerrainFarVertex {
    float pos[3];
    float normal[3];
    float uv[2];
};
struct TerrainNearVertex {
    float pos[3];
    float normal[3];
    float uv[4][2];
};
static_assert(sizeof(TerrainFarVertex) == 32, "far vertex: position, normal, one set");
static_assert(sizeof(TerrainNearVertex) == 56, "near vertex: position, normal, four sets");

struct TerrainChunk {
    uint32_t coord[2];
    float origin[2];                    // left edge x, top edge y
    TerrainChunk* neighbors[4];         // left, right, up, down
    float lodDistance;
    float cornerAltitudes[4];
    uint8_t* m_errorField;
    struct {
        uint32_t count;
        uint32_t vertexCount;
        uint16_t* indices;
    } indexBuffer;
    uint8_t* m_peakField;
    float heightMax, heightMin;
    TerrainChunkBox boxes[2];
    TerrainChunkBox* currentBoxes;
    uint32_t flags;
    int32_t lodLevel;
    int32_t texLodLevel;
    uint32_t triangleCount;
    TerrainEdgeList edgeSplits[4];
    uint8_t edgeRequests;
    uint8_t m_splitsToBeSent;
    HGrGeoset geoset;
    HGrGeoset nextGeoset;
    HGrMaterial material;
    HGrMaterial nextMaterial;
    HGrModel model;
    HGrTexture lightTexture;
    HGrModel debugModel;
    TLink<TerrainChunk> freeLink;

    bool FlagTest(uint32_t f) const { return (flags & f) != 0; }
};

inline bool ChunkIsBuilt(const TerrainChunk* chunk) {
    return (chunk->flags & CHUNK_FLAG_BUILT) != 0;
}

struct TerrainShadowEntry {
    uint32_t bytes;
    const uint8_t* data;                // into m_shadowData
    uint8_t* darkTiles;                 // 128 bytes
};

struct TerrainMap {
    uint32_t dims[2];
    TerrainBlockGrid heights;           // floats
    TArray<float> chunkAltitudes;       // min, max per chunk
    TerrainBlockGrid tileMap;           // bytes
    TArray<uint32_t> tileAttributes;
    TArray<uint8_t> tileTypes;
    TerrainBlockGrid intensity;         // bytes
    TArray<TerrainShadowEntry> shadows;
    TArray<uint8_t> m_shadowData;
    TArray<uint8_t> m_shadowBlocks;     // the 128-byte blocks
    TArray<uint8_t> tileVariations;
    uint32_t debugDisplay;

    unsigned GetTileCount() const { return tileTypes.Count(); }
};

struct TerrainChunkMgr {
    TerrainChainPool m_chunkBuffer;
    TArray<TerrainChunk*> grid;
    uint32_t m_gridDims[2];
    TList<TerrainChunk> freeList;
};

struct TerrainTask {
    uint32_t priority;
    TLink<TerrainTask> link;
};

struct TerrainTaskQueue {
    TList<TerrainTask> list;
    uint32_t count;
    uint32_t headPriority;
};

struct TerrainTaskMgr {
    TerrainTaskQueue m_queue[TASKS];
    CBlockPool buildPool, decimatePool, lightPool, predecimatePool, texturePool;
    uint32_t bestPriority;
    uint32_t m_activeTask;
    uint32_t taskCount;
};

struct TerrainUpdateMgr {
    uint32_t installPriority;
    uint32_t activeRect[4];
    uint32_t generation;
    uint32_t burst;
    uint32_t budget;
    int32_t vertexChunk[2];
    MathVec3 eye;
    MathVec3 target;
    int32_t eyeChunk[2];
    int32_t eyeHalfCell[2];
    uint32_t flags;
    uint32_t modelIndex, stitchIndex, triangulateIndex;
    TArray<TerrainCoord> installList{32};
    TArray<TerrainCoord> modelList{32};
    TArray<TerrainStitch> stitchList{21};
    TArray<TerrainCoord> triangulateList{32};
    TerrainFarVertex farVertices[CHUNK_VERTICES];
    TerrainNearVertex* nearVertices;
    uint32_t viewChunks;
    uint32_t activeRadius;              // r of activeRect (0 before the first)
};

struct ITerrain {
    struct Task : TerrainTask {};
    struct BuildTask : TerrainTask {
        uint32_t coord[2];
        uint32_t phase;
    };
    struct PredecimateTask : TerrainTask {
        uint32_t coord[2];
    };
    struct DecimateTask : TerrainTask {
        uint32_t phase;
    };
    struct LightTask : TerrainTask {
        uint32_t coord[2];
    };
    struct TextureTask : TerrainTask {
        uint32_t coord[2];
        uint32_t phase;
        uint32_t step;
    };

    uint32_t type;
    uint32_t dims[2];
    uint32_t gridDims[2];
    uint32_t createFlags;
    float mapRect[4];
    TerrainMap mapMgr;
    TerrainChunkMgr chunkMgr;
    TerrainTaskMgr taskMgr;
    TerrainTexMgr texMgr;
    TerrainUpdateMgr updateMgr;
};

// ---- terrain.cpp ----
bool TerrainCheck(const ITerrain* terrain);
void TerrainMapInit(TerrainMap* map, const uint32_t dims[2]);
void TerrainMapDestroy(TerrainMap* map);
void TerrainMapComputeAltitudes(ITerrain* terrain, const uint32_t chunkRect[4]);
// {x0, y0, x1, y1, zmin, zmax}.
void TerrainMapChunkBounds(ITerrain* terrain, const uint32_t coord[2], float box[6]);
void TerrainMapSetTileTypes(TerrainMap* map, unsigned n, const uint8_t* types);
void TerrainMapSetTileAttributes(TerrainMap* map, unsigned n, const uint32_t* attributes);
// The chunk's coded shadow mask decoded into 272 rows of 34 bytes.
bool TerrainMapDecodeShadow(ITerrain* terrain, const uint32_t coord[2], uint8_t* dst);
// The terrain record made empty for the given rectangle and dims (the
// create and import paths share it).
ITerrain* TerrainAllocate(const float mapRect[4], const uint32_t dims[2], uint32_t createFlags);
// The shared scratch of the terrain's modules.
void TerrainReleaseSharedScratch();
unsigned TerrainLiveCount();

// ---- terrainchunk.cpp ----
void ChunkMgrInit(TerrainChunkMgr* mgr, const uint32_t gridDims[2]);
void ChunkMgrDestroy(TerrainChunkMgr* mgr);
TerrainChunk* ChunkMgrGet(TerrainChunkMgr* mgr, const uint32_t coord[2]);
TerrainChunk* ChunkMgrAcquire(TerrainChunkMgr* mgr, const uint32_t coord[2]);
void ChunkMgrRelease(TerrainChunkMgr* mgr, const uint32_t coord[2]);
// Walk of a chunk rectangle {x0, y0, x1, y1}, row by row.
struct ChunkRectWalk {
    TerrainChunkMgr* m_mgr;
    uint32_t rect[4];
    uint32_t x, y;
};
void ChunkRectWalkInit(ChunkRectWalk* walk, TerrainChunkMgr* mgr, const uint32_t rect[4]);
// The next slot (the chunk or null) and its coordinate; false at the end.
bool ChunkRectWalkNext(ChunkRectWalk* walk, TerrainChunk** chunk, uint32_t coord[2]);
void ChunkReset(TerrainChunk* chunk, TerrainChunkMgr* mgr);
void ChunkSetPosition(TerrainChunk* chunk, const uint32_t coord[2], const float mapRect[4]);
void ChunkSetCornerAltitudes(TerrainChunk* chunk, float a0, float a1, float a2, float a3);
void ChunkSetGeoset(TerrainChunk* chunk, HGrGeoset geoset);
void ChunkSetMaterial(TerrainChunk* chunk, HGrMaterial material);
HGrTexture ChunkSetTexture(TerrainChunk* chunk, HGrTexture texture);
void ChunkDestroyContents(TerrainChunk* chunk);
void* TerrainStackAlloc(unsigned index);
void* TerrainStackGet(unsigned index);
void TerrainStackFree(unsigned index);

// ---- terraintask.cpp ----
void TaskMgrInit(TerrainTaskMgr* mgr);
void TaskMgrDestroy(TerrainTaskMgr* mgr);
TerrainTask* TaskMgrAdd(TerrainTaskMgr* mgr, unsigned taskType, uint32_t priority, const uint32_t coord[2]);
TerrainTask* TaskMgrAddDecimate(TerrainTaskMgr* mgr, unsigned taskType, uint32_t priority);
void TaskMgrRemoveHead(TerrainTaskMgr* mgr, unsigned queue);
void TaskMgrRemoveChunk(TerrainTaskMgr* mgr, unsigned queue, const uint32_t coord[2]);
uint32_t TaskMgrBestPriority(TerrainTaskMgr* mgr);
void TaskMgrSelect(TerrainTaskMgr* mgr);
void TaskMgrAdvance(TerrainTaskMgr* mgr);
inline TerrainTask* TaskMgrHead(TerrainTaskMgr* mgr, unsigned queue) {
    return mgr->m_queue[queue].list.Head();
}

// ---- terrainupdate.cpp ----
void TerrainUpdateInit(ITerrain* terrain);
void TerrainUpdateDestroy(ITerrain* terrain);
void TerrainUpdateRebuild(ITerrain* terrain, const uint32_t rect[4], uint32_t flags);
void TerrainUpdateRefresh(ITerrain* terrain, const uint32_t rect[4], uint32_t flags);
void TerrainUpdateFlush(ITerrain* terrain);
void TerrainUpdateEnsureChunk(ITerrain* terrain, TerrainChunk* chunk, uint32_t budget);
void TerrainUpdateSetViewDistance(ITerrain* terrain, float distance);
// One run of the work loop with a value in thousands of units (0: the
// default allowance).
void TerrainUpdateWork(ITerrain* terrain, uint32_t value);
// The head Texture task (null when that queue is empty).
ITerrain::TextureTask* TerrainUpdateTextureHead(ITerrain* terrain);
uint32_t TerrainGetDetailFactor();

// ---- terrainlod.cpp (level of detail) ----
void TerrainChunkEvalLevel(TerrainChunk* chunk, ITerrain* terrain, const MathVec3* eye, unsigned* change);
void TerrainChunkSelectBoxes(TerrainChunk* chunk, const MathVec3* eye, TArray<TerrainCoord>* triangulateList);
// The box walk: the new selection in boxes[0], the chunk edges whose boxes
// changed split state and whether the selection differs from boxes[1].
void TerrainChunkEvalBoxes(TerrainChunk* chunk, const MathVec3* eye, unsigned* edgeMask, bool* changed);
// The error of a chunk corner seen from the eye.
float TerrainLodError(const MathVec3* point, const MathVec3* eye);
// The reciprocal of the level-of-detail bias.
float TerrainLodFactor();

// ---- terraingeo.cpp (geometry) ----
void TerrainChunkBuildGeometry(TerrainUpdateMgr* updateMgr, ITerrain* terrain, const uint32_t coord[2]);
void TerrainChunkBuildFarGeometry(TerrainUpdateMgr* updateMgr, ITerrain* terrain, const uint32_t coord[2]);
void TerrainChunkPeakBuild(ITerrain* terrain, const uint32_t coord[2]);
// The unnormalised normal of a sample {x, y} of the terrain.
void TerrainVertexNormal(ITerrain* terrain, const uint32_t sample[2], float normal[3]);

// ---- terraininstall.cpp (index lists, installation, debug model) ----
void TerrainChunkBuildIndices(TerrainChunk* chunk);
// Appends one leaf box's triangles (chunk vertex numbers); returns the count.
unsigned TerrainBoxEmitTriangles(TerrainChunk* chunk, unsigned box, uint16_t* out);
void TerrainChunkInstall(TerrainChunk* chunk, ITerrain* terrain);
void TerrainChunkUpdateDebugModel(TerrainChunk* chunk, ITerrain* terrain);

// ---- terrainlight.cpp (intensity, shadows, light maps) ----
void TerrainChunkErrorBuild(ITerrain* terrain, const uint32_t coord[2]);
void TerrainIntensityUpdate(ITerrain* terrain, const uint32_t vertexRect[4]);
// The intensity bytes of a dims.x x dims.y vertex grid whose heights are
// given chunk by chunk, appended to out in the same order (lightDir.y 0).
void TerrainIntensityBuild(const uint32_t dims[2], const float lightDir[3], const float* heights,
                           TArray<uint8_t>* out);
// The intensity byte of a vertex of height h from its neighbours at 96
// units (lightDir.y 0).
uint8_t TerrainIntensityOf(float h, float up, float left, float right, float down, const float lightDir[3]);
bool TerrainTexShadowStep(ITerrain* terrain, int64_t* budget);
bool TerrainTexLightStep(ITerrain* terrain, int64_t* budget);

// ---- terrainblend.cpp (blending) ----
// The corner-order code of corner ranks t0..t3: the corners from the lowest
// rank to the highest, two bits each.
unsigned TerrainCornerOrderCode(const unsigned t[4]);
void TerrainTexCornerOrder(ITerrain* terrain, const uint32_t coord[2]);
// Seeds the generator of random tile variants for one near chunk.
void TerrainTexSeedChunk(TerrainTexMgr* texMgr, uint32_t seed);
// Writes coordinate sets 0 to 2 of one near tile's four vertices.
void TerrainBlendHiTile(TerrainTexMgr* texMgr, ITerrain* terrain, const uint8_t cornerTileIds[4], unsigned code,
                        unsigned variation, TerrainNearVertex* vertices);
bool TerrainBlendLoStep(ITerrain* terrain, int64_t* budget);
bool TerrainBlendLoMips(ITerrain* terrain, int64_t* budget);

// ---- terrainmat.cpp (built-in materials) ----
enum : unsigned {
    TERRAIN_CAP_PROGRAMS = 0x200,       // device capability: program materials
};
enum : unsigned {
    TERRAIN_MAT_NEAR,                   // atlas x 3, light
    TERRAIN_MAT_DISTANT,                // colour, light
    TERRAIN_MAT_NEAR_SHINY,             // atlas x 3, light, cube
    TERRAIN_MAT_DISTANT_SHINY,          // colour, light, cube
    TERRAIN_MAT_NEAR_SHINY_FULL,        // atlas x 3, light, normal, cube
    TERRAIN_MAT_DISTANT_SHINY_FULL,     // colour, light, normal, cube
    TERRAIN_MAT_MODE4_NEAR,             // atlas x 3, light
    TERRAIN_MAT_MODE4_DISTANT,          // colour, light
    TERRAIN_MAT_KINDS,
};
// A material of the program's own built-in material file of that kind
// (variant 0 or 1) over the textures; null when it cannot be made.
HGrMaterial TerrainMaterialBuiltin(unsigned kind, unsigned variant, unsigned count, const HGrTexture* textures);
// A pixel-program material of that kind (devices with program materials).
HGrMaterial TerrainMaterialProgram(unsigned kind, unsigned count, const HGrTexture* textures);
// The bytes of the built-in material file of a kind and variant.
const uint8_t* TerrainMaterialData(unsigned kind, unsigned variant, unsigned* bytes);

// ---- terrainquery.cpp (altitude queries) ----
// The tile and chunk rectangles (ends exclusive) under a circle's bounding
// square; false when it does not overlap the terrain.
bool TerrainCircleTileRect(ITerrain* terrain, const MathCircle* circle, uint32_t tileRect[4], uint32_t chunkRect[4]);
// The tiles of tileRect inside one chunk against the circle; requests bit 1
// lowers altitude, bit 2 adds the unit normals of the triangles met.
bool TerrainChunkQueryTiles(ITerrain* terrain, const uint32_t chunk[2], const uint32_t tileRect[4],
                            const MathCircle* circle, unsigned requests, float* altitude, MathVec3* normal);

// The highest ground inside the circle on the chunks' drawn meshes (their
// triangulation finished first; chunks without a record by their tiles).
bool TerrainQueryMeshAltitude(ITerrain* terrain, const MathCircle* circle, float* outAltitude);

// ---- terraindata.cpp (layer data) ----
ITerrain* TerrainDataImport(const float mapRect[4], uint32_t createFlags, uint32_t dataLength, const uint8_t* data,
                            const wchar_t* deps, MsProgress* progress);

// ---- terraincodec.cpp (codecs) ----
// Run-length coding of shadow masks, row by row (rows pitchBytes apart);
// coded bytes past capacity are dropped.
bool TerrainShadowEncode(const uint8_t* bits, uint32_t widthBits, uint32_t pitchBytes, uint32_t rows,
                         uint32_t capacity, uint8_t* out, uint32_t* outCount);
bool TerrainShadowDecode(const uint8_t* coded, uint32_t codedCount, uint8_t* bits, uint32_t widthBits,
                         uint32_t pitchBytes, uint32_t rows);
