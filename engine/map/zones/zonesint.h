// The parts of IZones among themselves: definitions and model catalogue
// (zonedefs.cpp), the zone set (zoneset.cpp), the zone map (zonemap.cpp),
// population (zonepopulate.cpp) and clusters (zoneclusters.cpp).
#pragma once
#include "engine/map/zones/zones.h"

// ---- levels ----
// D(L): the level distance with the detail factor.
int ZoneLevelDistance(unsigned detail, unsigned level);
// H(L): the window half-size in cells of the level.
int ZoneWindowHalf(unsigned detail, unsigned level);
inline int ZoneCellSize(unsigned level) {
    return 96 << level;
}

// ---- definitions and model catalogue (zonedefs.cpp) ----
void ZoneDefsInit(IZones* zones);
// Purges, then frees the definitions (every zone must have released its
// reference).
void ZoneDefsDestroy(IZones* zones);
// The arrays of one definition as the layer data holds them.
struct ZoneDefArrays {
    unsigned n, m;
    const uint32_t* fadeClass;
    const float* radius;
    const float* exclusion;
    const float* density;
    const float* scaleRange;
    const uint8_t* pattern;
    const uint32_t* modelCount;
    const float* weights;
    const uint32_t* flags;
    const wchar_t* const* names;
};
// The new definition stored at id (0: a free one), or null (logged) when
// the arrays cannot make one: m unequal to the layers' model counts, a
// layer of 256 models or more, a scale range outside 0..0.5, a pattern
// above 4, an id taken or too large.
IZones::Def* ZoneDefCreate(IZones* zones, uint32_t id, const wchar_t* name, const ZoneDefArrays& arrays);
IZones::Def* ZoneDefFind(IZones* zones, uint32_t id);
void ZoneDefAddRef(IZones::Def* def);
void ZoneDefRelease(IZones::Def* def);
void ZoneDefsPurge(IZones* zones);
void ZoneDefsCollectLevel0Names(IZones* zones, bool onlyReferenced, TArray<const wchar_t*>* out);
IZones::ModelInfo* ZoneModelFind(IZones* zones, const wchar_t* fileName);
struct ZoneTextureSize {
    unsigned width, height;
};
void ZoneTextureListSet(IZones* zones, unsigned count, const wchar_t* const* names, const ZoneTextureSize* sizes);
IZones::TextureEntry* ZoneTextureFind(IZones* zones, const wchar_t* fileName);
void ZoneCatalogueDestroy(IZones* zones);

// ---- zone set (zoneset.cpp) ----
void ZoneSetInit(IZones* zones, const MapRect& rect, bool full);
void ZoneSetDestroy(IZones* zones);
// coverageOffset 0xFFFFFFFF computes the coverage; otherwise the offset and
// rectangle are stored.  Null when v < 3.
IZones::Zone* ZoneSetAddZone(IZones* zones, IZones::Def* def, unsigned v, const MathVec2* vertices, uint8_t seed,
                             float height, uint32_t coverageOffset, const int32_t coverageRect[4]);
void ZoneSetInsert(IZones* zones, IZones::Zone* zone);
void ZoneSetTrim(IZones* zones);
// Whether a stored coverage location lies within the coverage bytes.
bool ZoneCoverageFits(const IZones* zones, const IZones::Zone* zone);
unsigned ZoneClassifyCell(const IZones* zones, const IZones::Zone* zone, unsigned level, int32_t cx, int32_t cy);
// The stored code of coverage cell (i, j), 0 outside the zone's grid.
unsigned ZoneCoverageCode(const IZones* zones, const IZones::Zone* zone, int32_t i, int32_t j);
bool ZonePointInside(const IZones* zones, const IZones::Zone* zone, const MathVec2& p);
bool ZoneDiskInside(IZones* zones, const IZones::Zone* zone, const MathVec2& p, float r);
void ZoneSegmentTest(IZones* zones, const IZones::Zone* zone, const MathVec2& o, const MathVec2& d, bool* someInside,
                     bool* allInside);
// The zones of partition chunks {x0, y0, x1, y1} into m_reusableZoneArray.
void ZoneSetGatherZones(IZones* zones, const PartitionChunkRect& chunks);
// The order of a zone's edges before insertion (the shuffled v - 1 edges,
// then the closing one).
void ZoneBspEdgeOrder(unsigned v, TArray<unsigned>* order);

// ---- zone map (zonemap.cpp) ----
void ZoneMapInit(IZones* zones, const MapRect& rect, uint32_t flags, bool full);
void ZoneMapDestroy(IZones* zones);
void ZoneMapUpdate(IZones* zones, const MathVec3* eye, const MathVec3* target);
void ZoneMapRender(IZones* zones, unsigned view, float t, float wind, uint32_t frame, TArray<HGrModel>* models);
void ZoneMapMoveWindow(IZones* zones, unsigned level, int32_t cx, int32_t cy);
void ZoneMapFillRect(IZones* zones, unsigned level, const int32_t rect[4]);
void ZoneMapClearRect(IZones* zones, unsigned level, const int32_t rect[4]);
// Empties every window (levels 4 down to 0) and refills them.
void ZoneMapRefill(IZones* zones);
// Releases the level's window and fills rect instead (null or empty: none).
void ZoneMapSetWindow(IZones* zones, unsigned level, const int32_t* rect);
uint32_t ZoneMapAllocProps(IZones* zones, unsigned k);
void ZoneMapStoreCell(IZones* zones, unsigned level, int32_t x, int32_t y, unsigned k, const bool slots[SLOTS_PER_CHUNK],
                      const IZones::Prop* props);
// The props of a cell inside the level's window (null and 0 outside it).
IZones::Prop* ZoneMapGetCellProps(IZones* zones, unsigned level, int32_t x, int32_t y, unsigned* count,
                                  unsigned* slotMask);
uint32_t* ZoneMapCellWord(IZones* zones, unsigned level, int32_t x, int32_t y);
void ZonePropUpdateFade(IZones* zones, IZones::Prop* prop);
// R(L) = s(L) (H(L) - 1).
float ZoneMapDrawRadius(const IZones* zones, unsigned level);

// ---- population (zonepopulate.cpp) ----
void ZonesPopulateCell(IZones* zones, unsigned level, int32_t cx, int32_t cy);
float ZoneNoise(int32_t px, int32_t py, float f);
float ZoneNoiseTableAt(unsigned y, unsigned x);
uint32_t ZoneCellSeed(int32_t cx, int32_t cy, unsigned level, uint8_t seed);
// 2 rejected, else bit 0 set when fully lit; normal handed back.
unsigned ZoneTerrainTest(IZones* zones, float x, float y, float r, float h, uint32_t flags, MathVec3* normal);
void ZoneOrientation(IZones* zones, float x, float y, float a, uint32_t flags, MathVec3 normal, MathVec3* forward,
                     MathVec3* up);
void ZonesCollectBegin(IZones* zones, TArray<IZones::Placement>* array, bool nonzeroRadiusOnly);
void ZonesCollectEnd(IZones* zones);

// ---- clusters (zoneclusters.cpp) ----
void ZoneClustersPrepare(IZones* zones);
void ZoneClusterBuild(IZones* zones, int32_t bx, int32_t by, IZones::Cluster* cluster);
void ZoneClusterFree(IZones::Cluster* cluster);
void ZoneClusterFade(IZones* zones, IZones::Cluster* cluster);
void ZoneClusterSetTextureTransform(IZones::Cluster* cluster);
void ZoneClustersAdvance(IZones* zones, float t, float wind);
void ZoneClustersRelease(IZones* zones);
// The cluster of the level-0 block starting at cell (bx, by) of the window.
IZones::Cluster* ZoneMapCluster(IZones* zones, int32_t bx, int32_t by);
// Packs textures of the sizes into the buddy layout: positions and the
// atlas size; false (every position 0, atlas 2048 x 2048) when they need
// more than one 2048 x 2048 block.
bool ZoneAtlasPack(unsigned count, const ZoneTextureSize* sizes, unsigned* outX, unsigned* outY, unsigned* atlasW,
                   unsigned* atlasH);
