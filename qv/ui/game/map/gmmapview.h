// World map view: the picture of one world of the world map, drawn through
// the renderer in map units (y down, drawn negated).  Layers from the back:
// a background with two slowly drifting animated layers, the parchment
// tiles, the satellite tiles that show only where the character has
// explored, the detail chunk pages paged in from the archive while they are
// in view, the faction frontier, the character's footprints, an edge frame
// that masks everything outside the world's bounds, and two quest markers.
//
// The view is a plain object owned by the world map and by the map
// window's view layer.  They feed it the visible rectangle, the current
// map's rectangle, the focus point and the quest markers, call Update once
// per frame and Draw inside their render message.  Chunk page files are
// opened when a page comes into view and polled by Update, which builds at
// most one page per call; nothing waits for file data.
//
// The explored area is the character client's explored bits (one bit per
// 32 x 32 map units, one DXT block of the satellite tiles).  It reaches the
// satellite tiles as alpha only: power-of-two DXT3 pieces blitted into the
// modifiable tiles with the colour kept, so a change rewrites only the
// blocks around it.
#pragma once
#include <stdint.h>

#include <unordered_map>
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/mathutil.h"
#include "engine/gr/grdyn.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "qv/ui/game/map/gmmaphelpers.h"
#include "qv/ui/game/map/gmmapfrontier.h"

enum : unsigned {
    MAP_VIEW_FLAG_ANIMATED = 0x1,

    DXT_BLOCK_SIZE = 4,
    MAP_CHUNK_UNITS = 512,          // map units of one chunk page
    MAP_CELL_UNITS = 32,            // map units of one explored cell
    MAP_CHUNK_CELLS = 16,           // explored cells across a chunk page
    MAP_CHUNK_VERTICES = MAP_CHUNK_CELLS * MAP_CHUNK_CELLS * 4,
    MAP_CHUNK_INDICES = MAP_CHUNK_CELLS * MAP_CHUNK_CELLS * 6,

    // m_materialFlags of the chunk cache.
    MAP_CHUNK_MATERIAL_REFUSED = 0,
    MAP_CHUNK_MATERIAL_UNTESTED = 1,
    MAP_CHUNK_MATERIAL_ACCEPTED = 2,

    // Archive files of the view's own art.
    MAP_VIEW_FILE_BACKGROUND = 72168,
    MAP_VIEW_FILE_LAYER_A0 = 78881,
    MAP_VIEW_FILE_LAYER_A1 = 78880,
    MAP_VIEW_FILE_LAYER_B = 72304,
    MAP_VIEW_FILE_FOOTPRINT = 66630,
    MAP_VIEW_FILE_MARKERS = 111829,
    MAP_VIEW_FILE_EXPLORED_RAMP = 52024,
};

// The explored grid as the view reads it: words of bits (bit x + y * dims.x,
// least significant first) and the grid's size in cells.  Words past count
// read as unexplored.
struct MapExploredBits {
    const uint32_t* words;
    unsigned count;
    unsigned dims[2];
};

// The character client's explored grid.
MapExploredBits MapGetExploredBits();

// One chunk page.
struct MapChunk {
    uint32_t key[2];            // column, row
    HFile file = nullptr;       // its picture's archive file, open while cached
    HGrModel model = nullptr;
    float fade = 0.25f;         // seconds of fade-in left
    float lastVisible = 0;      // view clock when last in the visible window
    bool loading = false;       // in the loading list
    bool fading = false;        // in the fading list
};

struct MapChunkKeyHash {
    size_t operator()(uint64_t key) const;     // HashMix of the 8-byte key
};

class CMapChunkCache {
public:
    std::unordered_map<uint64_t, MapChunk*, MapChunkKeyHash> m_table{8};
    std::vector<MapChunk*> m_loading;           // file open, model not built
    std::vector<MapChunk*> m_fading;            // built after coming into view
    HGrTexture m_ramp = nullptr;                // shared explored ramp
    unsigned m_materialFlags = MAP_CHUNK_MATERIAL_UNTESTED;
    unsigned m_world = 0;

    static uint64_t Key(unsigned column, unsigned row) { return (uint64_t)row << 32 | column; }
    MapChunk* Find(unsigned column, unsigned row) const;
    void Initialize(unsigned world);
    void Destroy();
    void DestroyChunk(MapChunk* chunk);
};

struct MapViewMarker {
    MathVec2 pos;               // both infinite: not set
    float angle;
    HGrModel model;
};

class CMapView {
public:
    CMapView() = default;
    ~CMapView();
    CMapView(const CMapView&) = delete;
    CMapView& operator=(const CMapView&) = delete;

    void Initialize(unsigned world, unsigned flags);
    void Destroy();
    void Update(float dt);
    void Draw();
    void DrawMarker();

    void SetVisibleArea(const GrRect& rect);
    void SetViewRect(const GrRect& rect);
    void SetBounds(const GrRect& rect);
    void SetMapRect(const GmMapRect& rect);
    void SetTransparency(float t);
    void SetDetailBlend(float amount);
    void SetMarkerScale(float scale) { m_markerScale = scale; }
    void ShowFootprints(bool on) { m_footprintsShown = on; }
    void SetMarkers(int index, const MathVec2& pos0, const MathVec2& pos1);
    void ClearMarkers();
    void SetFocus(const MathVec2& point);
    void OnExploredAreaChanged(const GrRect& rect);
    void RebuildFrontier();
    // Rewrites the satellite alpha of a texel rectangle (end exclusive).
    void MapUpdateExploredTexture(unsigned x0, unsigned y0, unsigned x1, unsigned y1);

    // ---- state, open for the world map and the tests ----
    bool m_initialized = false;
    unsigned m_world = 0, m_flags = 0;
    unsigned m_chunkCX = 0, m_chunkCY = 0;
    unsigned m_parchmentCX = 0, m_parchmentCY = 0, m_parchmentTexels = 0;
    unsigned m_satelliteCX = 0, m_satelliteCY = 0;
    unsigned m_satelliteTexels = 0;             // S: texels across one satellite tile
    GrRect m_worldBounds = {};                  // map units x0, y0, x1, y1 of the world record

    CMapChunkCache m_chunks;
    CMapFrontier m_frontier;
    HGrModel m_background = nullptr, m_layerA = nullptr, m_layerB = nullptr;
    HGrModel m_parchment = nullptr, m_satellite = nullptr, m_edgeFrame = nullptr;
    HGrModel m_footprints = nullptr;
    HGrDynaset m_footprintGeometry = nullptr;
    MapViewMarker m_markers[2] = {};
    int m_markerIndex = -1;
    TArray<HGrModel> m_frontierModels;
    std::vector<HGrTexture> m_satelliteTiles;   // row by row

    float m_transparency = 0, m_amount = 1, m_markerScale = 1;
    bool m_footprintsShown = false;
    GrRect m_frameRect = {}, m_boundsRect = {};  // (x0, -y1, x1, -y0)
    GrRect m_drawRect = {};
    int m_chunkX0 = 0, m_chunkY0 = 0;
    unsigned m_chunkCols = 0, m_chunkRows = 0;
    float m_lastVisibleW = -1, m_lastVisibleH = -1;
    GmMapRect m_mapRect = {};
    MathVec2 m_focus = {0, 0};
    float m_clock = 0;
    std::vector<HGrModel> m_renderList;
    std::vector<unsigned> m_groups;             // boundaries, starting with 0
    int m_footCell[2] = {-1, -1};
    std::vector<MathVec2> m_footPositions;
    unsigned m_drawMarker = 1, m_drawMarkerAlpha = 0;
    bool m_exploredMismatchLogged = false;

private:
    void BuildEdgeFrame();
    void RefreshChunks();
    void CompleteChunks(float dt);
    void EvictChunks();
    bool BuildChunkModel(MapChunk* chunk);
    void UpdateFootprints();
    void AddGroup();
};

// ---- free functions ----

// A model of grid.x x grid.y quads (one material per tile, row by row from
// the top left of rect, which is given with y negated: x0, -bottom, x1, -top).
HGrModel MapBuildTileGrid(const GrRect& rect, const unsigned grid[2], const unsigned tileTexels[2], bool shareEdge,
                          const HGrMaterial* materials);
// The edge frame: a ring of quads over the luminance ramp, full coverage
// between outer and inner and fading out over width inside inner (both
// rectangles in drawing coordinates, y negated).  Builds *model when it is
// null, else replaces its geometry.
void MapBuildEdgeFrame(const GrRect& inner, float width, const GrRect& outer, HGrModel* model);
// One quad over rect with texture coordinates (0, 0) to uvScale.
HGrModel MapBuildQuad(const GrRect& rect, HGrMaterial material, const MathVec2& uvScale);
// The 9-bit explored mask around cell (x, y): bit 3 dy + dx is cell
// (x - 1 + dx, y - 1 + dy); cells outside the grid are unexplored.
unsigned MapExploredNeighbourhood(const MapExploredBits& bits, int x, int y);
// The four corner values (top-left, top-right, bottom-left, bottom-right)
// of a cell with explored mask m.
void MapExploredCorners(unsigned m, float corners[4]);
// The two 32-bit alpha words of the DXT3 block of a cell with mask m.
void MapExploredBlockAlpha(unsigned m, uint32_t alpha[2]);
// The geometry of one chunk page over rect (x0, y0 + 512, x0 + 512, y0) with
// the explored values of cells from cellOrigin on.
HGrGeoset MapBuildChunkCells(const GrRect& rect, const MapExploredBits& bits, const int cellOrigin[2]);
