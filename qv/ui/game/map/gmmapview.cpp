// World map view.  See gmmapview.h for the layers and the data flow.
//
// Coordinates: the view works in world-map units with y growing downwards
// and draws a point (x, y) at (x, -y, 0).  Rectangles that hold drawing
// coordinates (the frame and bounds rectangles, the tile grids) are kept
// with y already negated: (x0, -y1, x1, -y0).
//
// Explored area: the corner values of an explored cell are the share of
// explored cells among the four cells meeting at that corner, so the edge
// of the explored area fades over one cell.  The satellite alpha (one DXT3
// block per cell) and the chunk pages' second texture coordinate (which
// indexes the explored ramp) are both built from these values.
//
// Chunk pages: a page gets a MapChunk when it first comes into view; its
// file is opened then and polled by Update, which completes at most one
// page per call.  A page out of view for 10 s is dropped with its file.
// When the device refuses the two-stage chunk material once, the view makes
// no further pages for the rest of its life and draws parchment and
// satellite alone.
#include "qv/ui/game/map/gmmapview.h"

#include <math.h>
#include <string.h>

#include <algorithm>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/hashmix.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grrender.h"
#include "engine/gr/img/imgblt.h"
#include "qv/agentview/avapi.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/const/constmission.h"

namespace {

enum : unsigned {
    MAPVIEW_FVF_TEX1 = GR_FVF_POSITION | GR_FVF_TEXCOORD0,
    MAPVIEW_FVF_TEX2 = GR_FVF_POSITION | GR_FVF_TEXCOORDS(2),
    MAPVIEW_MATERIAL_FLAGS = 0x3E0,
    MAPVIEW_TILE_TEXTURE_FLAGS = 0x170,
    MAPVIEW_PIECE_TEXTURE_FLAGS = 0x32,
    // The edge frame's ramp texture is this many texels wide and high, and the texture coordinates
    // of the frame quads are worked out from the same number, so row centres lie at (n + 0.5) /
    // 32.
    MAPVIEW_RAMP_SIZE = 32,
    MAPVIEW_FOOTPRINT_UNITS = 12,       // map units per footprint cell
    MAPVIEW_MODEL_FLAGS = 6,
};

// Seconds a new page takes to fade in. Draw turns the remaining time into an opacity with the
// factor 4, which is 1 / 0.25, so the two have to change together.
const float MAPVIEW_CHUNK_FADE = 0.25f;
const float MAPVIEW_CHUNK_KEEP = 10.0f;
const float MAPVIEW_PI = 3.14159265358979f;

// These vertices go to the geometry calls as raw memory described by MAPVIEW_FVF_TEX1, so the
// field order and the absence of padding matter. The same holds for MapViewVertex2 with
// MAPVIEW_FVF_TEX2.
struct MapViewVertex1 {
    float x, y, z, u, v;
};
static_assert(sizeof(MapViewVertex1) == 20, "position and one texture coordinate pair");

// a0 and a1 are the second texture coordinate pair. MapBuildChunkCells puts the same explored
// share in both, so the ramp is read along its diagonal.
struct MapViewVertex2 {
    float x, y, z, u, v, a0, a1;
};
static_assert(sizeof(MapViewVertex2) == 28, "position and two texture coordinate pairs");

void MapViewPath(unsigned fileId, wchar_t path[3]) { ArchiveFileIdToPath(fileId, path); }

HGrTexture MapViewTexture(unsigned fileId, unsigned flags) {
    wchar_t path[3];
    MapViewPath(fileId, path);
    return GrTextureCreateFromFile(path, flags);
}

HGrMaterial MapViewMaterial(HGrTexture texture, unsigned op, uint32_t layerFlags, unsigned sortOrder) {
    return GrMaterialCreate(1, &texture, &op, &layerFlags, nullptr, nullptr, MAPVIEW_MATERIAL_FLAGS, sortOrder);
}

// A model of one material over one texture; the model keeps both.
HGrModel MapViewTexturedQuad(const GrRect& rect, unsigned fileId, unsigned op, uint32_t layerFlags,
                             const MathVec2& uvScale) {
    HGrTexture texture = MapViewTexture(fileId, 0x10);
    HGrMaterial material = MapViewMaterial(texture, op, layerFlags, 0);
    HGrModel model = MapBuildQuad(rect, material, uvScale);
    HandleCloseSafe(material);
    HandleCloseSafe(texture);
    return model;
}

// Scales all four channels together, for layers whose colour has to fade along with their alpha:
// 128 gives 0x80808080. MapViewWhite leaves the colour at full and varies the alpha alone.
uint32_t MapViewGrey(unsigned v) { return v << 24 | v << 16 | v << 8 | v; }
uint32_t MapViewWhite(unsigned alpha) { return alpha << 24 | 0xFFFFFF; }
// Rounds down and clamps, so 0.5 gives 127 and values outside 0 to 1 end at 0 or 255 instead of
// wrapping into another channel when they are shifted.
unsigned MapViewByte(float value) {
    const float v = floorf(255.0f * value);
    return v <= 0 ? 0 : v >= 255 ? 255 : (unsigned)v;
}

// Smallest power of two, from one DXT block upwards, that holds n, capped at maximum. 3 gives 4,
// and 20 with a maximum of 256 gives 32, so the result can be larger than n.
unsigned MapViewPow2Within(unsigned n, unsigned maximum) {
    unsigned p = DXT_BLOCK_SIZE;
    while (p < n && p < maximum)
        p <<= 1;
    return p < maximum ? p : maximum;
}

// An unset position has both coordinates infinite. One finite coordinate is enough for the
// position to count as set.
bool MapViewIsSet(const MathVec2& p) { return !isinf(p.x) || !isinf(p.y); }

void MapViewQuadIndices(uint16_t* out, unsigned first, const unsigned pattern[6]) {
    for (unsigned i = 0; i < 6; ++i)
        out[i] = (uint16_t)(first + pattern[i]);
}

// Two quads of the edge frame: one rectangle, ramp row v0 along its edge
// (x0 when vertical is false, else y0) running to v1 at the opposite edge.
void MapViewFrameQuad(std::vector<MapViewVertex1>* v, std::vector<uint16_t>* idx, float x0, float y0, float x1,
                      float y1, float vAt0, float vAt1, bool alongX) {
    // The index of the quad's first vertex must be taken before the four are appended. With alongX
    // the ramp row changes from vAt0 at x0 to vAt1 at x1, otherwise it changes from y0 to y1. The
    // corners may be given in descending order, which is how the inner bands run inwards from the
    // top and right edges.
    const unsigned first = (unsigned)v->size();
    const float u = 0.5f / MAPVIEW_RAMP_SIZE;
    // Corners: (x0, y0), (x1, y0), (x0, y1), (x1, y1).
    const float vx0y0 = vAt0, vx1y0 = alongX ? vAt1 : vAt0, vx0y1 = alongX ? vAt0 : vAt1, vx1y1 = vAt1;
    v->push_back({x0, y0, 0, u, vx0y0});
    v->push_back({x1, y0, 0, u, vx1y0});
    v->push_back({x0, y1, 0, u, vx0y1});
    v->push_back({x1, y1, 0, u, vx1y1});
    static const unsigned pattern[6] = {0, 1, 2, 2, 1, 3};
    idx->resize(idx->size() + 6);
    MapViewQuadIndices(idx->data() + idx->size() - 6, first, pattern);
}

// Rectangles that merely touch do not overlap: with a.x1 equal to b.x0 the strict comparison
// fails. Both rectangles must use the same sign of y.
bool MapViewRectsOverlap(const GrRect& a, const GrRect& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

bool MapViewRectEqual(const GrRect& a, const GrRect& b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

// The draw rectangle (map units, y down) over the whole target: view and
// projection of the view's drawing, the world transform the identity.  The
// models lie at z 0; the view puts them half-way into the depth range, since
// the renderer culls what lies on the near plane.
void MapViewPushTransforms(const GrRect& drawRect) {
    const float width = drawRect.x1 - drawRect.x0, height = drawRect.y1 - drawRect.y0;
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformPush(GR_TRANSFORM_VIEW);
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    // Drawn points have y negated, so adding the rectangle's y1 (y0 + height) puts its bottom edge
    // at 0 and its top edge at height. For y from 100 to 300, a point on the top edge is drawn at
    // -100 and moves to 200, which is the height.
    const MathVec3 shift = {-drawRect.x0, drawRect.y0 + height, 0.5f};
    GrTransformTranslate(GR_TRANSFORM_VIEW, &shift);
    const GrRect target = {0, 0, width, height};
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, &target, 1.0f);
}

// Must pair with MapViewPushTransforms. It drops one level from each of the three stacks, in the
// reverse order of the pushes, so the caller's transforms come back.
void MapViewPopTransforms() {
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
}

}  // namespace

// ---- explored bits -------------------------------------------------------------

MapExploredBits MapGetExploredBits() {
    const TArray<uint32_t>* words = static_cast<const TArray<uint32_t>*>(CharCliGetMapBits());
    const uint32_t* dims = CharCliGetMapDims();
    MapExploredBits bits = {words->Ptr(), words->Count(), {dims[0], dims[1]}};
    return bits;
}

// Gathers the 3 x 3 cells around (x, y) into nine bits, row by row: bit 0 is the upper left
// neighbour, bit 4 the cell itself and bit 8 the lower right one. Cells outside the grid count as
// unexplored, so callers may pass cells on or beyond the border, and the explored area also fades
// out at the edge of the grid.
unsigned MapExploredNeighbourhood(const MapExploredBits& bits, int x, int y) {
    if (!bits.count || !bits.words)
        return 0;
    unsigned mask = 0;
    for (int dy = 0; dy < 3; ++dy) {
        for (int dx = 0; dx < 3; ++dx) {
            const int cx = x - 1 + dx, cy = y - 1 + dy;
            // The signs are tested before the casts, since a negative coordinate turned unsigned
            // would become a huge one.
            if (cx < 0 || cy < 0 || (unsigned)cx >= bits.dims[0] || (unsigned)cy >= bits.dims[1])
                continue;
            // The cells are packed row by row, 32 to a word with the lowest bit first. In a grid
            // 64 cells wide, cell (5, 1) has number 69 and lies in word 2, bit 5. The 64-bit
            // product keeps large dimensions from wrapping round to a valid word.
            const uint64_t n = (uint64_t)cx + (uint64_t)cy * bits.dims[0];
            if ((n >> 5) >= bits.count)
                continue;   // past the words the server sent: unexplored
            if (bits.words[n >> 5] >> (n & 31) & 1)
                mask |= 1u << (3 * dy + dx);
        }
    }
    return mask;
}

// Corners come in the order upper left, upper right, lower left, lower right. With only the cell
// itself explored (m = 0x10) all four are 0.25. With bits 0, 1, 3 and 4 set (0x1B) they are 1,
// 0.5, 0.5 and 0.25. Neighbouring cells work out a shared corner from the same four cells and get
// the same value, so no seam shows between them.
void MapExploredCorners(unsigned m, float corners[4]) {
    auto b = [m](unsigned i) { return (float)(m >> i & 1); };
    corners[0] = (b(0) + b(1) + b(3) + b(4)) / 4;
    corners[1] = (b(1) + b(2) + b(4) + b(5)) / 4;
    corners[2] = (b(3) + b(4) + b(6) + b(7)) / 4;
    corners[3] = (b(4) + b(5) + b(7) + b(8)) / 4;
}

// Writes the 64-bit alpha half of a DXT3 block: 4 bits per texel, row by row, the first texel in
// the lowest bits. For m = 0x10 all the corners are 0.25, so every texel gets floor(15 * 0.25) =
// 3. A fully explored neighbourhood gives 15 throughout.
void MapExploredBlockAlpha(unsigned m, uint32_t alpha[2]) {
    alpha[0] = alpha[1] = 0;
    if (!m)
        return;
    float c[4];
    MapExploredCorners(m, c);
    for (unsigned r = 0; r < 4; ++r) {
        // Rows and columns are sampled at 0, 1/4, 1/2 and 3/4, never at 1. The value at the far
        // corner belongs to the first texel of the next block, so the ramp carries on evenly from
        // block to block.
        const float fy = r / 4.0f;
        const float left = c[0] * (1 - fy) + c[2] * fy;
        const float right = c[1] * (1 - fy) + c[3] * fy;
        for (unsigned col = 0; col < 4; ++col) {
            const float value = left + (right - left) * (col / 4.0f);
            const uint32_t a = (uint32_t)floorf(15 * value);
            const unsigned texel = r * 4 + col;
            // Texels 0 to 7 go to the first word and 8 to 15 to the second. Texel 9, for example,
            // lands in alpha[1], shifted by 4 bits.
            alpha[texel >> 3] |= (a & 0xF) << (4 * (texel & 7));
        }
    }
}

// ---- geometry builders -----------------------------------------------------------

HGrModel MapBuildTileGrid(const GrRect& rect, const unsigned grid[2], const unsigned tileTexels[2], bool shareEdge,
                          const HGrMaterial* materials) {
    const unsigned count = grid[0] * grid[1];
    if (!count || !tileTexels[0] || !tileTexels[1])
        return nullptr;
    // Map units per texel, taken from the width alone and used for both axes, so texels stay
    // square whatever the height of the rectangle.
    const float t = (rect.x1 - rect.x0) / (float)(grid[0] * tileTexels[0]);
    const unsigned e = shareEdge ? 1 : 0;
    // With shareEdge each tile is drawn one texel narrower and lower than its picture, and the
    // grid ends short of the rectangle. Two tiles of 256 texels over 512 units have t = 1 and w =
    // 255, so the second starts at 255 and the grid ends at 510.
    const float w = (float)(tileTexels[0] - e) * t, h = (float)(tileTexels[1] - e) * t;
    // The texture coordinates run from the centre of the first texel to the centre of the last, so
    // filtering at a tile's border does not reach past its picture.
    const float u0 = 0.5f / tileTexels[0], v0 = 0.5f / tileTexels[1];
    const float u1 = 1 - u0, v1 = 1 - v0;
    static const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    std::vector<HGrGeoset> geosets(count);
    for (unsigned row = 0; row < grid[1]; ++row) {
        for (unsigned col = 0; col < grid[0]; ++col) {
            // The rectangle has y negated, so row 0 starts at y1, its top, and later rows go down
            // from there.
            const float x = rect.x0 + col * w, y = rect.y1 - row * h;
            MapViewVertex1 v[4] = {{x, y, 0, u0, v0}, {x + w, y, 0, u1, v0}, {x, y - h, 0, u0, v1},
                                   {x + w, y - h, 0, u1, v1}};
            uint16_t idx[6];
            memcpy(idx, indices, sizeof(idx));
            // Geosets are stored row by row. The materials array must hold grid[0] * grid[1]
            // entries in the same order, since GrModelCreate receives the two side by side.
            geosets[row * grid[0] + col] = GrGeosetCreate(4, MAPVIEW_FVF_TEX1, v, 6, idx, 0);
        }
    }
    HGrModel model = GrModelCreate(count, (const void* const*)geosets.data(), materials, nullptr, nullptr);
    for (HGrGeoset g : geosets)
        HandleCloseSafe(g);
    return model;
}

HGrModel MapBuildQuad(const GrRect& rect, HGrMaterial material, const MathVec2& uvScale) {
    // The rectangle holds drawing coordinates, so y1 is the top edge and gets v = 0. The uvScale
    // gives the coordinates at the far edges; values above 1 repeat the picture where the material
    // allows it.
    MapViewVertex1 v[4] = {{rect.x0, rect.y1, 0, 0, 0},
                           {rect.x1, rect.y1, 0, uvScale.x, 0},
                           {rect.x0, rect.y0, 0, 0, uvScale.y},
                           {rect.x1, rect.y0, 0, uvScale.x, uvScale.y}};
    uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
    HGrGeoset geoset = GrGeosetCreate(4, MAPVIEW_FVF_TEX1, v, 6, idx, 0);
    const void* geometry = geoset;
    HGrModel model = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
    HandleCloseSafe(geoset);
    return model;
}

// Builds the geometry of one page. Only rect.x0 and rect.y1 are read, as the page's upper left
// corner in map units with y downwards, and the negation happens here. That differs from the tile
// grid and the quad, which expect y already negated. The cellOrigin is the page's first cell in
// the explored grid of the whole world.
HGrGeoset MapBuildChunkCells(const GrRect& rect, const MapExploredBits& bits, const int cellOrigin[2]) {
    std::vector<MapViewVertex2> v(MAP_CHUNK_VERTICES);
    std::vector<uint16_t> idx(MAP_CHUNK_INDICES);
    static const unsigned pattern[6] = {0, 3, 2, 0, 1, 3};
    const float x0 = rect.x0, y0 = rect.y1;     // the page's top-left in map units
    const float step = 1.0f / MAP_CHUNK_CELLS;
    for (unsigned i = 0; i < MAP_CHUNK_CELLS; ++i) {
        for (unsigned j = 0; j < MAP_CHUNK_CELLS; ++j) {
            const unsigned m =
                MapExploredNeighbourhood(bits, cellOrigin[0] + (int)j, cellOrigin[1] + (int)i);
            float c[4];
            MapExploredCorners(m, c);
            const float x = x0 + (float)(MAP_CELL_UNITS * j), y = y0 + (float)(MAP_CELL_UNITS * i);
            const float u = j * step, t = i * step;
            // Every cell has four vertices of its own, so its vertices begin at cell number * 4
            // and its indices at cell number * 6. The quad is split along the diagonal from upper
            // left to lower right.
            const unsigned first = (i * MAP_CHUNK_CELLS + j) * 4;
            v[first + 0] = {x, -y, 0, u, t, c[0], c[0]};
            v[first + 1] = {x + MAP_CELL_UNITS, -y, 0, u + step, t, c[1], c[1]};
            v[first + 2] = {x, -(y + MAP_CELL_UNITS), 0, u, t + step, c[2], c[2]};
            v[first + 3] = {x + MAP_CELL_UNITS, -(y + MAP_CELL_UNITS), 0, u + step, t + step, c[3], c[3]};
            MapViewQuadIndices(idx.data() + (i * MAP_CHUNK_CELLS + j) * 6, first, pattern);
        }
    }
    return GrGeosetCreate(MAP_CHUNK_VERTICES, MAPVIEW_FVF_TEX2, v.data(), MAP_CHUNK_INDICES, idx.data(), 0);
}

// ---- chunk cache ------------------------------------------------------------------

size_t MapChunkKeyHash::operator()(uint64_t key) const {
    uint8_t bytes[8];
    for (unsigned i = 0; i < 8; ++i)
        bytes[i] = (uint8_t)(key >> (8 * i));
    return HashMix(bytes, 8).Value();
}

MapChunk* CMapChunkCache::Find(unsigned column, unsigned row) const {
    auto it = m_table.find(Key(column, row));
    return it == m_table.end() ? nullptr : it->second;
}

// The material state starts as untested, so the first page that gets as far as a material asks the
// device, and its answer then holds for all later pages. Initializing the view again asks anew.
void CMapChunkCache::Initialize(unsigned world) {
    m_world = world;
    m_materialFlags = MAP_CHUNK_MATERIAL_UNTESTED;
    m_ramp = MapViewTexture(MAP_VIEW_FILE_EXPLORED_RAMP, 0x10);
}

// The one place where a page is freed. The loading and fading flags must match the membership of
// the two lists exactly: a flag set without an entry would erase at end(), and an entry without
// its flag would leave a dangling pointer for CompleteChunks. The table entry goes too, so the
// caller must not be iterating over m_table.
void CMapChunkCache::DestroyChunk(MapChunk* chunk) {
    HandleCloseSafe(chunk->file);
    HandleCloseSafe(chunk->model);
    if (chunk->loading)
        m_loading.erase(std::find(m_loading.begin(), m_loading.end(), chunk));
    if (chunk->fading)
        m_fading.erase(std::find(m_fading.begin(), m_fading.end(), chunk));
    m_table.erase(Key(chunk->key[0], chunk->key[1]));
    delete chunk;
}

void CMapChunkCache::Destroy() {
    // Each call erases its entry from the table, so the loop takes the first entry anew instead of
    // advancing an iterator.
    while (!m_table.empty())
        DestroyChunk(m_table.begin()->second);
    m_loading.clear();
    m_fading.clear();
    HandleCloseSafe(m_ramp);
    m_ramp = nullptr;
}

// ---- view: lifecycle ------------------------------------------------------------

CMapView::~CMapView() {
    if (m_initialized)
        Destroy();
}

void CMapView::Initialize(unsigned world, unsigned flags) {
    // A bad world number is turned away before anything is torn down, so a view that was already
    // initialized keeps its world.
    if (!(world < WORLDS)) {
        AssertFail("world < WORLDS", __FILE__, __LINE__);
        return;
    }
    if (m_initialized)
        Destroy();
    m_chunks.Initialize(world);
    m_frontier.Initialize(world);
    // Set before the layers are built because the closing Update, and the RefreshChunks it calls,
    // return at once on a view that is not initialized.
    m_initialized = true;
    m_world = world;
    m_flags = flags;
    m_transparency = 0;
    m_amount = 1;
    m_markerScale = 1;
    m_footprintsShown = false;
    m_clock = 0;
    m_mapRect = GmMapRect{0, 0, 0, 0};
    // The origin also stands for a focus not given yet. SetFocus recomputes the marker angle when
    // it replaces this value.
    m_focus = MathVec2{0, 0};
    m_markerIndex = -1;
    for (MapViewMarker& marker : m_markers)
        marker = MapViewMarker{{INFINITY, INFINITY}, 0, nullptr};
    m_lastVisibleW = m_lastVisibleH = -1;
    m_chunkX0 = m_chunkY0 = 0;
    m_chunkCols = m_chunkRows = 0;
    // No real cell is negative, so the first UpdateFootprints that finds a grid always builds the
    // geometry.
    m_footCell[0] = m_footCell[1] = -1;
    m_exploredMismatchLogged = false;

    // The world record.  Its last four words are the bounds' origin and
    // size: the bounds end at origin + size.
    const ConstWorld* record = ConstWorldGet(world);
    m_chunkCX = record->chunkCX;
    m_chunkCY = record->chunkCY;
    m_parchmentCX = record->parchmentCX;
    m_parchmentCY = record->parchmentCY;
    m_parchmentTexels = record->tileSize;
    m_satelliteCX = record->satelliteCX;
    m_satelliteCY = record->satelliteCY;
    // The satellite picture has 64 texels to a chunk page. A world 32 pages wide with 4 tiles
    // across gets tiles of 32 * 64 / 4 = 512 texels. A world without satellite tiles gets 0, which
    // the explored area code takes as nothing to update.
    m_satelliteTexels = m_satelliteCX ? m_chunkCX * 64 / m_satelliteCX : 0;
    m_worldBounds = GrRect{(float)record->offsetX, (float)record->offsetY, (float)(record->offsetX + record->width),
                           (float)(record->offsetY + record->height)};
    const float extentX = (float)(m_chunkCX * MAP_CHUNK_UNITS), extentY = (float)(m_chunkCY * MAP_CHUNK_UNITS);
    const GrRect whole = {0, -extentY, extentX, 0};

    // Background and the animated layers.
    const MathVec2 uvScale = {1, m_chunkCX ? (float)m_chunkCY / (float)m_chunkCX : 1};
    if (m_flags & MAP_VIEW_FLAG_ANIMATED) {
        HGrTexture textures[2] = {MapViewTexture(MAP_VIEW_FILE_LAYER_A0, 0x10),
                                  MapViewTexture(MAP_VIEW_FILE_LAYER_A1, 0x10)};
        const unsigned ops[2] = {7, 7};
        const uint32_t layerFlags[2] = {3610, 3610};
        // Both textures read the same coordinates but have a transform each, so Update can let
        // them drift at different speeds over one quad.
        const int sets[2] = {0, 0};
        const int transforms[2] = {0, 1};
        HGrMaterial material =
            GrMaterialCreate(2, textures, ops, layerFlags, sets, transforms, MAPVIEW_MATERIAL_FLAGS, 0);
        m_layerA = MapBuildQuad(whole, material, uvScale);
        HandleCloseSafe(material);
        HandleCloseSafe(textures[0]);
        HandleCloseSafe(textures[1]);
        m_layerB = MapViewTexturedQuad(whole, MAP_VIEW_FILE_LAYER_B, 15, 3610, uvScale);
    }
    m_background = MapViewTexturedQuad(whole, MAP_VIEW_FILE_BACKGROUND, 15, 3610, uvScale);
    if (m_background) {
        // The picture repeats every 192 units.
        GrTransformPush(GR_TRANSFORM_TEXTURE);
        GrTransformLoadIdentity(GR_TRANSFORM_TEXTURE);
        GrTransformScaleUniform(GR_TRANSFORM_TEXTURE,
                                (float)(std::min(m_chunkCX, m_chunkCY) * MAP_CHUNK_UNITS) / 192.0f);
        GrModelStoreTextureTransform(m_background, 0);
        GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
    }

    // Edge frame from the world's bounds.
    m_boundsRect = m_frameRect = GrRect{m_worldBounds.x0, -m_worldBounds.y1, m_worldBounds.x1, -m_worldBounds.y0};
    m_drawRect = GrRect{0, 0, 0, 0};
    BuildEdgeFrame();

    // Parchment grid.
    {
        const unsigned count = m_parchmentCX * m_parchmentCY;
        std::vector<HGrMaterial> materials(count);
        for (unsigned row = 0; row < m_parchmentCY; ++row) {
            for (unsigned col = 0; col < m_parchmentCX; ++col) {
                const wchar_t* path = ConstWorldMapGetParchmentFile(world, ConstWorldMapTile{col, row});
                HGrTexture texture = nullptr;
                if (path) {
                    texture = GrTextureCreateFromFile(path, 0x30);
                } else {
                    // A tile without a file becomes solid black, so that the grid still has a
                    // texture for each tile and the material indices stay aligned with the
                    // geometry.
                    const uint32_t black = 0xFF000000u;
                    texture = GrTextureCreateSolid(&black);
                }
                materials[row * m_parchmentCX + col] = MapViewMaterial(texture, 7, 410, 0);
                HandleCloseSafe(texture);
            }
        }
        const unsigned grid[2] = {m_parchmentCX, m_parchmentCY};
        const unsigned texels[2] = {m_parchmentTexels, m_parchmentTexels};
        m_parchment = MapBuildTileGrid(whole, grid, texels, true, materials.data());
        for (HGrMaterial m : materials)
            HandleCloseSafe(m);
    }

    // Satellite tiles: modifiable DXT3, the picture blitted in whole, the
    // alpha written from the explored grid.
    {
        const unsigned count = m_satelliteCX * m_satelliteCY;
        const unsigned S = m_satelliteTexels;
        // The view keeps the tile handles, because MapUpdateExploredTexture writes new alpha into
        // these textures later. Destroy closes them. Parchment textures never change, so their
        // handles are closed as soon as the material is made.
        m_satelliteTiles.assign(count, nullptr);
        std::vector<HGrMaterial> materials(count);
        for (unsigned row = 0; row < m_satelliteCY; ++row) {
            for (unsigned col = 0; col < m_satelliteCX; ++col) {
                HGrTexture tile =
                    GrTextureCreateEmpty(GR_FORMAT_DXT3, Coord2u{S, S}, 1, MAPVIEW_TILE_TEXTURE_FLAGS);
                const wchar_t* path = ConstWorldMapGetSatelliteFile(world, ConstWorldMapTile{col, row});
                if (tile && path) {
                    HGrTexture source = GrTextureCreateFromFile(path, 0x2);
                    if (source) {
                        GrTextureBlt(tile, Coord2u{0, 0}, source, 0);
                        HandleClose(source);
                    }
                }
                m_satelliteTiles[row * m_satelliteCX + col] = tile;
                materials[row * m_satelliteCX + col] = tile ? MapViewMaterial(tile, 7, 410, 0) : nullptr;
            }
        }
        // Runs after the loop because it needs the tiles in place, and after the picture blits
        // because they copy whole pictures and would overwrite alpha written earlier.
        MapUpdateExploredTexture(0, 0, m_satelliteCX * S, m_satelliteCY * S);
        const unsigned grid[2] = {m_satelliteCX, m_satelliteCY};
        const unsigned texels[2] = {S, S};
        bool complete = true;
        // One missing tile leaves the world without a satellite model, and Draw skips a null
        // model. An empty list passes this test, but MapBuildTileGrid then returns null for the
        // zero count.
        for (HGrMaterial m : materials)
            complete = complete && m;
        if (complete)
            m_satellite = MapBuildTileGrid(whole, grid, texels, false, materials.data());
        for (HGrMaterial m : materials)
            HandleCloseSafe(m);
    }

    m_frontier.BuildModels(&m_frontierModels);

    // Footprints: dynamic geometry over the whole map.
    {
        m_footprintGeometry = GrDynasetCreate(MAPVIEW_FVF_TEX1, 0);
        HGrTexture texture = MapViewTexture(MAP_VIEW_FILE_FOOTPRINT, 0x10);
        HGrMaterial material = MapViewMaterial(texture, 7, 402, 15);
        const void* geometry = m_footprintGeometry;
        m_footprints = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
        if (m_footprints)
            GrModelSetFlags(m_footprints, MAPVIEW_MODEL_FLAGS);
        HandleCloseSafe(material);
        HandleCloseSafe(texture);
    }

    // Markers: unit squares over the two halves of the marker atlas.
    {
        HGrTexture texture = MapViewTexture(MAP_VIEW_FILE_MARKERS, 0x10);
        HGrMaterial material = MapViewMaterial(texture, 7, 2458, 0);
        // The square measures one unit, so the scale DrawMarker applies is the marker's size in
        // map units.
        const GrRect unit = {-0.5f, -0.5f, 0.5f, 0.5f};
        for (MapViewMarker& marker : m_markers) {
            marker.model = GrBuildRectModel(&unit, 0, 1, material);
            if (marker.model) {
                GrModelSetFlags(marker.model, MAPVIEW_MODEL_FLAGS);
                GrModelSetSubmodelsValue(marker.model, 0);
            }
        }
        HandleCloseSafe(material);
        HandleCloseSafe(texture);
    }

    // Gives the animated layers their first texture transforms before anything is drawn. No pages
    // are requested, since the visible page counts are still 0.
    Update(0);
}

void CMapView::Destroy() {
    if (!m_initialized)
        return;
    HGrModel* models[] = {&m_background, &m_layerA,    &m_layerB,          &m_parchment,       &m_satellite,
                          &m_edgeFrame,  &m_footprints, &m_markers[0].model, &m_markers[1].model};
    for (HGrModel* model : models) {
        // The handles are set to null as well as closed. BuildEdgeFrame depends on it: a null edge
        // frame makes it create a model with its ramp, while a leftover handle would be given new
        // geometry.
        HandleCloseSafe(*model);
        *model = nullptr;
    }
    HandleCloseSafe(m_footprintGeometry);
    m_footprintGeometry = nullptr;
    for (HGrTexture tile : m_satelliteTiles)
        HandleCloseSafe(tile);
    m_satelliteTiles.clear();
    for (HGrModel model : m_frontierModels)
        HandleCloseSafe(model);
    m_frontierModels.Clear();
    m_frontier.Destroy();
    m_chunks.Destroy();
    m_renderList.clear();
    m_groups.clear();
    m_footPositions.clear();
    m_initialized = false;
}

// ---- view: settings -----------------------------------------------------------

void CMapView::SetTransparency(float t) {
    if (!(t >= 0.0f && t <= 1.0f)) {
        AssertFail("m_transparency >= 0.0f && m_transparency <= 1.0f", __FILE__, __LINE__);
        return;
    }
    m_transparency = t;
}

// The blend between the two pictures of the land: 0 draws the satellite alone, 1 the chunk pages
// alone, and values between draw both. NaN is turned away here too.
void CMapView::SetDetailBlend(float amount) {
    if (!(amount >= 0.0f && amount <= 1.0f)) {
        AssertFail("amount >= 0.0f && amount <= 1.0f", __FILE__, __LINE__);
        return;
    }
    m_amount = amount;
}

void CMapView::SetMapRect(const GmMapRect& rect) { m_mapRect = rect; }

void CMapView::SetViewRect(const GrRect& rect) {
    // The draw rectangle is kept with y downwards, as MapViewPushTransforms expects, while the
    // frame rectangle is negated. The frame only ever grows here: a frame from x 0 to 1000 and a
    // view from -100 to 500 give -100 to 1000. Moving about inside it therefore rebuilds no
    // geometry.
    m_drawRect = rect;
    const GrRect frame = {std::min(m_frameRect.x0, rect.x0), std::min(m_frameRect.y0, -rect.y1),
                          std::max(m_frameRect.x1, rect.x1), std::max(m_frameRect.y1, -rect.y0)};
    if (MapViewRectEqual(frame, m_frameRect))
        return;
    m_frameRect = frame;
    BuildEdgeFrame();
}

void CMapView::SetBounds(const GrRect& rect) {
    const GrRect bounds = {rect.x0, -rect.y1, rect.x1, -rect.y0};
    // The frame is compared as well, so giving the same bounds again after the view has widened
    // the frame brings it back to the bounds. A view reaching outside needs SetViewRect afterwards
    // to be covered again.
    if (MapViewRectEqual(bounds, m_boundsRect) && MapViewRectEqual(bounds, m_frameRect))
        return;
    m_boundsRect = m_frameRect = bounds;
    BuildEdgeFrame();
}

void CMapView::ClearMarkers() {
    const MathVec2 unset = {INFINITY, INFINITY};
    SetMarkers(-1, unset, unset);
}

void CMapView::SetMarkers(int index, const MathVec2& pos0, const MathVec2& pos1) {
    m_markerIndex = index;
    m_markers[0].pos = pos0;
    m_markers[1].pos = pos1;
    m_markers[0].angle = 0;
    // The angle is worked out here from the map rectangle and the focus as they are now. Setting a
    // new map rectangle does not refresh it, so SetMapRect belongs before this call. With an empty
    // map rectangle the angle stays 0.
    if (MapViewIsSet(pos0) && m_mapRect.x0 < m_mapRect.x1 && m_mapRect.y0 < m_mapRect.y1) {
        const MathVec2 centre = {((float)m_mapRect.x0 + (float)m_mapRect.x1) / 2,
                                 ((float)m_mapRect.y0 + (float)m_mapRect.y1) / 2};
        const MathVec2 d = {pos0.x - centre.x, pos0.y - centre.y};
        const MathVec2 e = {pos0.x - m_focus.x, pos0.y - m_focus.y};
        // The direction normally runs from the middle of the map rectangle to the target. If the
        // target lies on opposite sides of the middle and of the focus (negative dot product), the
        // direction from the focus is used instead, so the marker does not point away from where
        // the focus must go.
        const MathVec2 dir = d.x * e.x + d.y * e.y < 0 ? e : d;
        // Map y grows downwards, so it is negated for the angle. A target straight up, with dir
        // (0, -5), gives atan2(5, 0), a quarter turn.
        m_markers[0].angle = atan2f(-dir.y, dir.x);
    }
    for (unsigned i = 0; i < 2; ++i) {
        MapViewMarker& marker = m_markers[i];
        if (!marker.model)
            continue;
        if (!MapViewIsSet(marker.pos)) {
            GrModelSetSubmodelsValue(marker.model, 0);
            continue;
        }
        GrModelSetSubmodelsValue(marker.model, 1);
        GrTransformPush(GR_TRANSFORM_TEXTURE);
        GrTransformLoadIdentity(GR_TRANSFORM_TEXTURE);
        // Marker 0 shows the right half of the atlas, u from 0.5 to 1, and marker 1 the left half,
        // u from 0 to 0.5. The transform is stored in the model, and the push and pop leave the
        // texture stack as it was.
        const MathVec3 offset = {i == 0 ? 0.5f : 0.0f, 0, 0};
        const MathVec3 half = {0.5f, 1, 1};
        GrTransformTranslate(GR_TRANSFORM_TEXTURE, &offset);
        GrTransformScale(GR_TRANSFORM_TEXTURE, &half);
        GrModelStoreTextureTransform(marker.model, 0);
        GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
    }
}

void CMapView::SetFocus(const MathVec2& point) {
    // While the focus is still at the origin, a marker's angle was computed without a real focus,
    // so the first real one computes it again. Later moves of the focus leave the angle alone
    // until the next SetMarkers.
    const bool wasOrigin = m_focus.x == 0 && m_focus.y == 0;
    m_focus = point;
    if (wasOrigin) {
        const MathVec2 pos0 = m_markers[0].pos, pos1 = m_markers[1].pos;
        SetMarkers(m_markerIndex, pos0, pos1);
    }
}

// ---- edge frame -----------------------------------------------------------------

void CMapView::BuildEdgeFrame() {
    // Pulls the frame's inner edge in by 4 units for each parchment tile after the first, counted
    // along the longer side. The parchment tiles share their edge texels, so the grid ends short
    // of its rectangle. Three tiles give 8 units.
    const float shrink = 4.0f * (float)(std::max(m_parchmentCX, m_parchmentCY) - 1);
    const GrRect R = {m_boundsRect.x0 + shrink, m_boundsRect.y0 + shrink, m_boundsRect.x1 - shrink,
                      m_boundsRect.y1 - shrink};
    const GrRect worldDrawn = {m_worldBounds.x0, -m_worldBounds.y1, m_worldBounds.x1, -m_worldBounds.y0};
    // Bounds that overlap the world get a wide soft edge of 85 units, and bounds lying wholly
    // outside it a narrow one of 16. Both rectangles are in negated y for the test.
    const float W = MapViewRectsOverlap(m_boundsRect, worldDrawn) ? 85.0f : 16.0f;
    MapBuildEdgeFrame(R, W, m_frameRect, &m_edgeFrame);
}

// R is the inner rectangle, W the width of the soft band and F the outer rectangle, all in drawing
// coordinates. Four quads fill the space between R and F, and four bands fade inwards from R. The
// model is created on the first call and only given new geometry afterwards, so it must be null or
// a frame model made here.
void MapBuildEdgeFrame(const GrRect& R, float W, const GrRect& F, HGrModel* model) {
    // The centres of the ramp's first and last rows, so filtering cannot blend in anything from
    // beyond the texture's ends.
    const float full = 0.5f / MAPVIEW_RAMP_SIZE, none = 31.5f / MAPVIEW_RAMP_SIZE;
    std::vector<MapViewVertex1> v;
    std::vector<uint16_t> idx;
    // Outside R: full coverage.
    MapViewFrameQuad(&v, &idx, F.x0, R.y1, F.x1, F.y1, full, full, false);
    MapViewFrameQuad(&v, &idx, F.x0, F.y0, F.x1, R.y0, full, full, false);
    MapViewFrameQuad(&v, &idx, F.x0, R.y0, R.x0, R.y1, full, full, false);
    MapViewFrameQuad(&v, &idx, R.x1, R.y0, F.x1, R.y1, full, full, false);
    // Inside R: bands running from full coverage at R's edge to none W inside.
    MapViewFrameQuad(&v, &idx, R.x0, R.y1, R.x1, R.y1 - W, full, none, false);   // top
    MapViewFrameQuad(&v, &idx, R.x0, R.y0, R.x1, R.y0 + W, full, none, false);   // bottom
    MapViewFrameQuad(&v, &idx, R.x0, R.y0, R.x0 + W, R.y1, full, none, true);    // left
    MapViewFrameQuad(&v, &idx, R.x1, R.y0, R.x1 - W, R.y1, full, none, true);    // right
    HGrGeoset geoset =
        GrGeosetCreate((unsigned)v.size(), MAPVIEW_FVF_TEX1, v.data(), (unsigned)idx.size(), idx.data(), 0);
    // Without new geometry the previous frame stays in use unchanged.
    if (!geoset)
        return;
    if (*model) {
        GrModelSetGeometry(*model, 0, geoset);
    } else {
        std::vector<uint8_t> ramp(MAPVIEW_RAMP_SIZE * MAPVIEW_RAMP_SIZE);
        // Row 0 is 255 and row 31 is 0, each row a single value: row 16 gets 255 - 4080 / 31 =
        // 124. The same value across a row is why the quads can use one fixed u.
        for (unsigned i = 0; i < MAPVIEW_RAMP_SIZE; ++i)
            memset(ramp.data() + i * MAPVIEW_RAMP_SIZE, 255 - (255 * i) / 31, MAPVIEW_RAMP_SIZE);
        void* bits[1] = {ramp.data()};
        HGrTexture texture =
            GrTextureCreate(bits, GR_FORMAT_L_8, Coord2u{MAPVIEW_RAMP_SIZE, MAPVIEW_RAMP_SIZE}, 1,
                            GR_TEXTURE_NO_MIPMAPS);
        HGrMaterial material = MapViewMaterial(texture, 15, 154, 15);
        const void* geometry = geoset;
        *model = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
        HandleCloseSafe(material);
        HandleCloseSafe(texture);
    }
    HandleClose(geoset);
}

// ---- explored area ----------------------------------------------------------------

void CMapView::MapUpdateExploredTexture(unsigned x0, unsigned y0, unsigned x1, unsigned y1) {
    const unsigned S = m_satelliteTexels;
    if (!S || m_satelliteTiles.empty())
        return;
    MapExploredBits bits = MapGetExploredBits();
    const unsigned worldMapDimsX = m_satelliteCX * S;
    // One explored cell covers one block of 4 texels, so a picture 1024 texels wide needs a grid
    // 256 cells wide. Only the width is compared. The warning is logged once per Initialize, since
    // updates can come often.
    if (bits.count && worldMapDimsX != bits.dims[0] * DXT_BLOCK_SIZE) {
        // Server data that does not fit the picture: the alpha stays.
        if (!m_exploredMismatchLogged)
            LogMsg(LOG_SEVERITY_WARNING,
                   "Map view: explored grid %u x %u does not fit the satellite picture of world %u (%u texels)",
                   bits.dims[0], bits.dims[1], m_world, worldMapDimsX);
        m_exploredMismatchLogged = true;
        return;
    }
    if (!bits.count)
        bits.words = nullptr;   // nothing explored yet
    const unsigned pictureW = m_satelliteCX * S, pictureH = m_satelliteCY * S;
    // A DXT block cannot be written in part, so the start moves back to a block boundary: 18
    // becomes 16. The far ends need no rounding, as the piece sizes are rounded up further down.
    x0 -= x0 % DXT_BLOCK_SIZE;
    y0 -= y0 % DXT_BLOCK_SIZE;
    for (unsigned row = 0; row < m_satelliteCY; ++row) {
        for (unsigned col = 0; col < m_satelliteCX; ++col) {
            HGrTexture tile = m_satelliteTiles[row * m_satelliteCX + col];
            const unsigned tx = col * S, ty = row * S;
            unsigned ix = std::max(x0, tx), iy = std::max(y0, ty);
            const unsigned ex = std::min(x1, tx + S), ey = std::min(y1, ty + S);
            if (!tile || ix >= ex || iy >= ey)
                continue;
            if (ix % DXT_BLOCK_SIZE) {
                AssertFail("updateRect.x0 % DXT_BLOCK_SIZE == 0", __FILE__, __LINE__);
                continue;
            }
            if (iy % DXT_BLOCK_SIZE) {
                AssertFail("updateRect.y0 % DXT_BLOCK_SIZE == 0", __FILE__, __LINE__);
                continue;
            }
            const unsigned w = MapViewPow2Within(ex - ix, S), h = MapViewPow2Within(ey - iy, S);
            if (ix + w > pictureW)
                ix = pictureW - w;
            if (iy + h > pictureH)
                iy = pictureH - h;
            void** image = GrImageAlloc(GR_FORMAT_DXT3, Coord2u{w, h}, 1, nullptr);
            if (!image)
                continue;
            uint32_t* blocks = static_cast<uint32_t*>(image[0]);
            const unsigned bw = w / DXT_BLOCK_SIZE, bh = h / DXT_BLOCK_SIZE;
            // Each block is 16 bytes, the alpha half first and the colour half after it. The
            // colour half stays zero and never reaches the tile, because the blit keeps the
            // colours already there.
            memset(blocks, 0, (size_t)bw * bh * 16);
            for (unsigned by = 0; by < bh; ++by) {
                for (unsigned bx = 0; bx < bw; ++bx) {
                    const unsigned m = MapExploredNeighbourhood(bits, (int)(ix / DXT_BLOCK_SIZE + bx),
                                                                (int)(iy / DXT_BLOCK_SIZE + by));
                    // Four words per block, of which MapExploredBlockAlpha fills the first two.
                    MapExploredBlockAlpha(m, blocks + (by * bw + bx) * 4);
                }
            }
            HGrTexture piece = GrTextureCreate(image, GR_FORMAT_DXT3, Coord2u{w, h}, 1, MAPVIEW_PIECE_TEXTURE_FLAGS);
            if (piece) {
                GrTextureBlt(tile, Coord2u{ix - tx, iy - ty}, piece, GR_BLT_PRESERVE_DEST_RGB);
                HandleClose(piece);
            }
            // The image is freed whether or not the texture was created.
            GrImageFree(image);
        }
    }
}

// The rectangle is in map units with y downwards. Pages that have a model get new cell geometry
// with fresh corner values, and the satellite alpha is rewritten over the same area. Pages still
// loading need nothing, because BuildChunkModel reads the explored bits when it completes them.
void CMapView::OnExploredAreaChanged(const GrRect& rect) {
    if (!m_initialized)
        return;
    const MapExploredBits bits = MapGetExploredBits();
    // The margin is there because a cell's corner values depend on its neighbours, so a change
    // also alters cells just outside the rectangle, perhaps on the next page. The lower limits are
    // clamped to 0. The upper ones need no clamp, as Find returns null for pages that were never
    // made.
    const int c0 = std::max(0, (int)floorf((rect.x0 - 128) / MAP_CHUNK_UNITS));
    const int c1 = (int)ceilf((rect.x1 + 128) / MAP_CHUNK_UNITS);
    const int r0 = std::max(0, (int)floorf((rect.y0 - 128) / MAP_CHUNK_UNITS));
    const int r1 = (int)ceilf((rect.y1 + 128) / MAP_CHUNK_UNITS);
    for (int r = r0; r < r1; ++r) {
        for (int c = c0; c < c1; ++c) {
            MapChunk* chunk = m_chunks.Find((unsigned)c, (unsigned)r);
            if (!chunk || !chunk->model)
                continue;
            const float x = (float)(c * MAP_CHUNK_UNITS), y = (float)(r * MAP_CHUNK_UNITS);
            // The y values are in the order MapBuildChunkCells expects: y1 holds the page's top in
            // map units.
            const GrRect page = {x, y + MAP_CHUNK_UNITS, x + MAP_CHUNK_UNITS, y};
            const int origin[2] = {c * (int)MAP_CHUNK_CELLS, r * (int)MAP_CHUNK_CELLS};
            HGrGeoset geoset = MapBuildChunkCells(page, bits, origin);
            if (geoset) {
                GrModelSetGeometry(chunk->model, 0, geoset);
                HandleClose(geoset);
            }
        }
    }
    if (!m_satelliteTexels || !m_satelliteCX)
        return;
    // Map units per satellite texel. The 16 texels added on each side below are four blocks, and
    // so four explored cells, which covers the neighbours whose alpha changes.
    const float k = (float)(m_chunkCX * MAP_CHUNK_UNITS) / (float)(m_satelliteTexels * m_satelliteCX);
    const float tx0 = floorf(rect.x0 / k) - 16, ty0 = floorf(rect.y0 / k) - 16;
    const float tx1 = ceilf(rect.x1 / k) + 16, ty1 = ceilf(rect.y1 / k) + 16;
    // Stops before the casts, since converting a negative float to unsigned is undefined. For the
    // same reason the lower ends are set to 0 when they are negative.
    if (tx1 <= 0 || ty1 <= 0)
        return;
    MapUpdateExploredTexture(tx0 > 0 ? (unsigned)tx0 : 0, ty0 > 0 ? (unsigned)ty0 : 0, (unsigned)tx1,
                             (unsigned)ty1);
}

// ---- chunk pages ------------------------------------------------------------------

void CMapView::SetVisibleArea(const GrRect& rect) {
    const float w = rect.x1 - rect.x0, h = rect.y1 - rect.y0;
    // The page counts depend on the size alone and are kept while it changes by no more than 0.01,
    // so that rounding noise while scrolling cannot make them flicker. The -1 from Initialize
    // forces the first computation.
    if (fabsf(w - m_lastVisibleW) > 0.01f || fabsf(h - m_lastVisibleH) > 0.01f) {
        // The extra page covers an area that starts within a page. An area 1.5 pages wide starting
        // at 0.9 reaches 2.4 and touches pages 0, 1 and 2, and the count is 2 + 1 = 3.
        m_chunkCols = (unsigned)std::max(0.0f, ceilf(w / MAP_CHUNK_UNITS)) + 1;
        m_chunkRows = (unsigned)std::max(0.0f, ceilf(h / MAP_CHUNK_UNITS)) + 1;
        m_lastVisibleW = w;
        m_lastVisibleH = h;
    }
    // floorf rounds towards the upper left for negative positions too: half a page left of the
    // world gives column -1, which RefreshChunks skips.
    m_chunkX0 = (int)floorf(rect.x0 / MAP_CHUNK_UNITS);
    m_chunkY0 = (int)floorf(rect.y0 / MAP_CHUNK_UNITS);
    RefreshChunks();
}

// Marks the visible pages as seen at the current clock and creates those still missing.
// SetVisibleArea calls it when the view moves and Update on each frame, so pages that stay in view
// do not age.
void CMapView::RefreshChunks() {
    if (!m_initialized)
        return;
    for (unsigned r = 0; r < m_chunkRows; ++r) {
        const int row = m_chunkY0 + (int)r;
        if (row < 0 || (unsigned)row >= m_chunkCY)
            continue;
        for (unsigned c = 0; c < m_chunkCols; ++c) {
            const int col = m_chunkX0 + (int)c;
            if (col < 0 || (unsigned)col >= m_chunkCX)
                continue;
            if (MapChunk* chunk = m_chunks.Find((unsigned)col, (unsigned)row)) {
                chunk->lastVisible = m_clock;
                continue;
            }
            if (m_chunks.m_materialFlags == MAP_CHUNK_MATERIAL_REFUSED)
                continue;
            MapChunk* chunk = new MapChunk;
            chunk->key[0] = (uint32_t)col;
            chunk->key[1] = (uint32_t)row;
            chunk->fade = MAPVIEW_CHUNK_FADE;
            chunk->lastVisible = m_clock;
            // The page enters the table even if it has no file or the file does not open. Find
            // then returns it on later frames, and the open is not tried again until the page has
            // been evicted.
            m_chunks.m_table[CMapChunkCache::Key((unsigned)col, (unsigned)row)] = chunk;
            const wchar_t* path =
                ConstWorldMapGetChunkFile(m_world, ConstWorldMapTile{(unsigned)col, (unsigned)row});
            if (path)
                chunk->file = FileOpen(path, FILE_OPEN_READ, nullptr);
            if (chunk->file) {
                chunk->loading = true;
                m_chunks.m_loading.push_back(chunk);
            }
        }
    }
}

// Returns true when the page is finished with, even if that left it without a model, so the caller
// can take it off the loading list. False means the file is not loaded yet or the material has
// been refused, and the page stays on the list.
bool CMapView::BuildChunkModel(MapChunk* chunk) {
    if (chunk->model) {
        AssertFail("!chunk->model", __FILE__, __LINE__);
        return true;
    }
    if (!chunk->file) {
        AssertFail("chunk->file", __FILE__, __LINE__);
        return true;
    }
    if (m_chunks.m_materialFlags == MAP_CHUNK_MATERIAL_REFUSED || !FileIsLoaded(chunk->file))
        return false;
    unsigned bytes = 0;
    // The file data stays locked until the texture and geometry are made. Each return after this
    // point has to release it first, except when there was no data to lock.
    const void* data = FileReadLock(chunk->file, &bytes);
    void** bits = nullptr;
    unsigned format = 0, levels = 0;
    Coord2u dims = {0, 0};
    if (!data || !GrImageDecode(bytes, data, &bits, nullptr, &format, &dims, &levels)) {
        LogMsg(LOG_SEVERITY_WARNING, "Map view: chunk page (%u, %u) of world %u is no picture", chunk->key[0],
               chunk->key[1], m_world);
        if (data)
            FileReadRelease(chunk->file, data);
        // A page that cannot be decoded gives up its file but stays in the table without a model,
        // so it is not decoded again on later frames.
        HandleClose(chunk->file);
        chunk->file = nullptr;
        return true;
    }
    HGrTexture texture = GrTextureCreate(bits, format, dims, 1, 0x21);
    const unsigned bufferOp = 7, stageCount = 2;
    const uint32_t argFlags[2] = {9, 0x202};
    // The first stage is the page's picture, read with the ordinary coordinates, and the second
    // the explored ramp, read with the corner values in the second pair. The sets array ties each
    // stage to its pair.
    const HGrTexture textures[2] = {texture, m_chunks.m_ramp};
    const unsigned colorOps[2] = {0, 0}, alphaOps[2] = {16, 13};
    const uint32_t stageFlags[2] = {384, 384};
    const int sets[2] = {0, 1};
    HGrMaterial material = GrMaterialCreateMultiPass(1, &bufferOp, &stageCount, 2, argFlags, textures, colorOps,
                                                     alphaOps, stageFlags, sets, nullptr, MAPVIEW_MATERIAL_FLAGS, 0);
    if (!m_chunks.m_materialFlags)
        AssertFail("m_materialFlags", __FILE__, __LINE__);
    // Only the first page to get this far asks the device. A material that could not be created
    // counts as refused too. The page itself then ends without a model, and RefreshChunks stops
    // making new ones.
    if (m_chunks.m_materialFlags == MAP_CHUNK_MATERIAL_UNTESTED) {
        const bool accepted = material && GrDeviceValidateMaterial(nullptr, material);
        m_chunks.m_materialFlags = accepted ? MAP_CHUNK_MATERIAL_ACCEPTED : MAP_CHUNK_MATERIAL_REFUSED;
        if (!accepted) {
            LogMsg(LOG_SEVERITY_WARNING, "Map view: the device refuses the chunk page material; no chunk pages");
            HandleCloseSafe(texture);
            HandleCloseSafe(material);
            FileReadRelease(chunk->file, data);
            return true;
        }
    }
    // The key is column and row, so these products are the page's upper left corner in map units.
    const float x = (float)(chunk->key[0] * MAP_CHUNK_UNITS), y = (float)(chunk->key[1] * MAP_CHUNK_UNITS);
    const GrRect page = {x, y + MAP_CHUNK_UNITS, x + MAP_CHUNK_UNITS, y};
    const int origin[2] = {(int)(chunk->key[0] * MAP_CHUNK_CELLS), (int)(chunk->key[1] * MAP_CHUNK_CELLS)};
    HGrGeoset geoset = MapBuildChunkCells(page, MapGetExploredBits(), origin);
    if (geoset && material) {
        const void* geometry = geoset;
        // The file handle stays open after success and is closed by DestroyChunk. The local
        // handles below are closed in any case.
        chunk->model = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
    }
    HandleCloseSafe(geoset);
    HandleCloseSafe(texture);
    HandleCloseSafe(material);
    FileReadRelease(chunk->file, data);
    return true;
}

void CMapView::CompleteChunks(float dt) {
    for (size_t i = 0; i < m_chunks.m_loading.size(); ++i) {
        MapChunk* chunk = m_chunks.m_loading[i];
        if (!FileIsLoaded(chunk->file))
            continue;
        if (!BuildChunkModel(chunk))
            break;
        // Erasing shifts the list under the index, which does no harm because the loop ends right
        // after it. Stopping after one page also spreads the cost of decoding over several frames.
        m_chunks.m_loading.erase(m_chunks.m_loading.begin() + i);
        chunk->loading = false;
        if (chunk->model) {
            chunk->fading = true;
            m_chunks.m_fading.push_back(chunk);
        }
        break;
    }
    // The index advances only when nothing was erased, since erasing moves the next page into the
    // current place.
    for (size_t i = 0; i < m_chunks.m_fading.size();) {
        MapChunk* chunk = m_chunks.m_fading[i];
        chunk->fade -= dt;
        if (chunk->fade <= 0) {
            chunk->fade = 0;
            chunk->fading = false;
            m_chunks.m_fading.erase(m_chunks.m_fading.begin() + i);
        } else {
            ++i;
        }
    }
}

void CMapView::EvictChunks() {
    // The pages are collected first because DestroyChunk erases from the table, which would
    // invalidate the iterator of the loop.
    std::vector<MapChunk*> old;
    for (const auto& entry : m_chunks.m_table)
        if (m_clock - entry.second->lastVisible >= MAPVIEW_CHUNK_KEEP)
            old.push_back(entry.second);
    for (MapChunk* chunk : old)
        m_chunks.DestroyChunk(chunk);
}

// ---- per frame ------------------------------------------------------------------

void CMapView::Update(float dt) {
    if (!m_initialized)
        return;
    m_clock += dt;
    CompleteChunks(dt);
    // Must come after the clock has moved on and before EvictChunks. The visible pages then carry
    // the current time, so even a single step of more than 10 seconds cannot evict a page that is
    // in view.
    RefreshChunks();
    EvictChunks();
    if ((m_flags & MAP_VIEW_FLAG_ANIMATED) && m_layerA && m_layerB) {
        const float t = m_clock;
        // Ties the pattern's scale to the shorter side of the world, so small and large worlds
        // show it at a similar size. A shorter side of 6144 units gives 1.
        const float g = (float)(std::min(m_chunkCX, m_chunkCY) * MAP_CHUNK_UNITS) / 6144.0f;
        GrTransformPush(GR_TRANSFORM_TEXTURE);
        const MathVec3 drift = {-0.01f * t, 0.01f * t, 0}, slow = {-0.005f * t, 0.005f * t, 0};
        GrTransformLoadIdentity(GR_TRANSFORM_TEXTURE);
        GrTransformTranslate(GR_TRANSFORM_TEXTURE, &drift);
        GrTransformScaleUniform(GR_TRANSFORM_TEXTURE, g);
        GrModelStoreTextureTransform(m_layerA, 0);
        GrTransformLoadIdentity(GR_TRANSFORM_TEXTURE);
        GrTransformTranslate(GR_TRANSFORM_TEXTURE, &drift);
        GrTransformScaleUniform(GR_TRANSFORM_TEXTURE, 3 * g);
        GrModelStoreTextureTransform(m_layerB, 0);
        GrTransformLoadIdentity(GR_TRANSFORM_TEXTURE);
        // The second texture of layer A drifts at half the speed of the first and at 1.5 times its
        // scale, so the two slide over each other.
        GrTransformTranslate(GR_TRANSFORM_TEXTURE, &slow);
        GrTransformScaleUniform(GR_TRANSFORM_TEXTURE, 1.5f * g);
        GrModelStoreTextureTransform(m_layerA, 1);
        GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
    }
    if (MapViewIsSet(m_markers[1].pos)) {
        // An eighth of a half turn per second, so a full turn takes 16 seconds. The angle is
        // brought back above 0 so that it does not grow without limit.
        m_markers[1].angle -= dt * MAPVIEW_PI / 8;
        if (m_markers[1].angle < 0)
            m_markers[1].angle += 2 * MAPVIEW_PI;
    }
}

void CMapView::UpdateFootprints() {
    unsigned size[2] = {0, 0};
    // The grid belongs to the agent view. Each non-zero entry is one footprint, whose position
    // within its cell is packed into the low 12 bits.
    const uint16_t* grid = AgentViewGetMinimapBuffer(size);
    if (!grid || !size[0] || !size[1] || !m_footprintGeometry)
        return;
    const float cell = (float)MAPVIEW_FOOTPRINT_UNITS;
    const float x0 = (float)m_mapRect.x0, y1 = (float)m_mapRect.y1;
    // The factor 96 / 1152 is 1 / 12, one cell per 12 map units: a focus 100 units right of x0 is
    // in column 8. Rows count from the map rectangle's y1 towards smaller y, as in the loop below.
    int fx = (int)floorf((m_focus.x - x0) * 96 / 1152), fy = (int)floorf((y1 - m_focus.y) * 96 / 1152);
    fx = std::max(0, std::min(fx, (int)size[0] - 1));
    fy = std::max(0, std::min(fy, (int)size[1] - 1));
    // The geometry is rebuilt only when the focus enters another cell, which keeps the whole grid
    // from being scanned on each frame.
    if (fx == m_footCell[0] && fy == m_footCell[1])
        return;
    m_footCell[0] = fx;
    m_footCell[1] = fy;
    m_footPositions.clear();
    for (unsigned row = 0; row < size[1]; ++row) {
        for (unsigned col = 0; col < size[0]; ++col) {
            const unsigned v = grid[row * size[0] + col];
            if (!v)
                continue;
            // The low 6 bits are the x fraction and the next 6 the y fraction, each over 63. The
            // value 1407 is 63 + 21 * 64, so in column 2 of row 0 it lies at x0 + 12 * 3 = x0 + 36
            // and y1 - 12 * 21 / 63 = y1 - 4.
            m_footPositions.push_back(MathVec2{x0 + cell * (col + (float)(v & 63) / 63),
                                               y1 - cell * (row + (float)((v >> 6) & 63) / 63)});
        }
    }
    // 16-bit indices: at most 16384 squares.
    const unsigned count = (unsigned)std::min<size_t>(m_footPositions.size(), 0x10000 / 4);
    MapViewVertex1* v = static_cast<MapViewVertex1*>(GrDynasetLockVertices(m_footprintGeometry, count * 4));
    if (v) {
        for (unsigned i = 0; i < count; ++i) {
            const float x = m_footPositions[i].x, y = -m_footPositions[i].y;
            v[i * 4 + 0] = {x - 4, y + 4, 0, 0, 0};
            v[i * 4 + 1] = {x + 4, y + 4, 0, 1, 0};
            v[i * 4 + 2] = {x - 4, y - 4, 0, 0, 1};
            v[i * 4 + 3] = {x + 4, y - 4, 0, 1, 1};
        }
        // The bounds passed on are those of the whole map, in negated y, and do not have to follow
        // the footprints from one rebuild to the next.
        const MathVec3 lo = {0, -(float)(m_chunkCY * MAP_CHUNK_UNITS), -1};
        const MathVec3 hi = {(float)(m_chunkCX * MAP_CHUNK_UNITS), 0, 1};
        GrDynasetUnlockVertices(m_footprintGeometry, &lo, &hi);
    }
    std::vector<uint16_t> idx(count * 6);
    static const unsigned pattern[6] = {0, 3, 2, 0, 1, 3};
    for (unsigned i = 0; i < count; ++i)
        MapViewQuadIndices(idx.data() + i * 6, i * 4, pattern);
    GrDynasetSetIndices(m_footprintGeometry, count * 6, idx.data());
}

void CMapView::AddGroup() {
    // A boundary is recorded only when something was added since the last one. If the parchment
    // model is missing, the list is still empty and no empty group is made.
    if (m_groups.empty() || m_groups.back() != m_renderList.size())
        m_groups.push_back((unsigned)m_renderList.size());
}

void CMapView::Draw() {
    if (!m_initialized)
        return;
    if (m_footprintsShown)
        UpdateFootprints();
    m_renderList.clear();
    // Each entry is the index in the render list where a group starts, and the first starts at 0.
    // Draw renders from one entry to the next, so the last AddGroup is needed to close the final
    // group.
    m_groups.assign(1, 0);
    const float T = m_transparency;
    auto add = [this](HGrModel model, uint32_t colour) {
        if (!model)
            return;
        // Sets the colour as the model joins the list. Null models are skipped, so a layer that
        // could not be created is simply left out.
        GrModelSetColor(model, &colour);
        m_renderList.push_back(model);
    };

    add(m_parchment, MapViewWhite(MapViewByte(T)));
    AddGroup();
    if (m_amount == 0) {
        add(m_satellite, MapViewWhite(MapViewByte(T)));
        AddGroup();
        m_drawMarker = 1;
        m_drawMarkerAlpha = MapViewByte(T);
    } else {
        // The fourth root brings the pages in early in the blend: at an amount of 0.0625 they
        // already have half their opacity, while the satellite picture is still at 0.9375 of its
        // own.
        const float w = powf(m_amount, 0.25f);
        for (unsigned r = 0; r < m_chunkRows; ++r) {
            for (unsigned c = 0; c < m_chunkCols; ++c) {
                const int col = m_chunkX0 + (int)c, row = m_chunkY0 + (int)r;
                // Only negative positions have to be skipped, as the casts would turn them into
                // large numbers. Past the world's far edges Find returns null, because
                // RefreshChunks never makes pages there.
                if (col < 0 || row < 0)
                    continue;
                MapChunk* chunk = m_chunks.Find((unsigned)col, (unsigned)row);
                if (!chunk || !chunk->model)
                    continue;
                // The remaining fade time runs from 0.25 down to 0, so the factor runs from 0 to
                // 1: at 0.125 seconds left it is 0.5.
                const float f = chunk->fade > 0 ? 1 - 4 * chunk->fade : 1;
                add(chunk->model, MapViewWhite(MapViewByte(T * w * f)));
            }
        }
        AddGroup();
        // Chooses what DrawMarker will show. With the pages in full, marker 0 is shown if it has a
        // position and otherwise marker 1. As soon as the satellite picture is blended in, marker
        // 1 takes over with that picture's alpha.
        m_drawMarker = MapViewIsSet(m_markers[0].pos) ? 0 : 1;
        m_drawMarkerAlpha = MapViewByte(T * w);
        if (m_amount < 1) {
            add(m_satellite, MapViewWhite(MapViewByte(T * (1 - m_amount))));
            AddGroup();
            m_drawMarker = 1;
            m_drawMarkerAlpha = MapViewByte(T * (1 - m_amount));
        }
    }
    for (HGrModel model : m_frontierModels)
        add(model, MapViewWhite(MapViewByte(T)));
    AddGroup();
    const unsigned v = MapViewByte(m_amount * T);
    add(m_background, MapViewGrey(v));
    if (m_flags & MAP_VIEW_FLAG_ANIMATED) {
        add(m_layerB, MapViewGrey(v));
        // Layer A stays in full up to an amount of 0.75 and is gone at 0.95: 0.85 gives 1 - 0.1 /
        // 0.2 = 0.5.
        const float fade = std::max(0.0f, std::min(1.0f, 1 - (m_amount - 0.75f) / 0.2f));
        add(m_layerA, MapViewWhite(MapViewByte(T * fade)));
    }
    if (m_footprintsShown)
        add(m_footprints, MapViewGrey(v));
    add(m_edgeFrame, MapViewGrey(MapViewByte(T)));
    AddGroup();

    // The draw rectangle fills the target.
    MapViewPushTransforms(m_drawRect);
    // Every layer sits in map units: the identity world transform.
    for (HGrModel model : m_renderList)
        GrModelStoreWorldTransform(model, 0);
    // The world transforms stored just before are bound for the whole list in one call, ahead of
    // the rendering of the groups.
    if (!m_renderList.empty())
        GrModelBindTransforms((unsigned)m_renderList.size(), m_renderList.data());
    for (size_t g = 0; g + 1 < m_groups.size(); ++g) {
        const unsigned first = m_groups[g], end = m_groups[g + 1];
        if (end > first)
            GrDeviceRenderModels(nullptr, end - first, m_renderList.data() + first, 0);
    }
    MapViewPopTransforms();
    // The list only borrows the model handles, and any of them may be closed before the next Draw.
    m_renderList.clear();
}

// Uses the marker number and alpha that Draw left behind, so it has to be called after Draw. The
// test for more than 1 guards the array of two markers.
void CMapView::DrawMarker() {
    if (!m_initialized || m_drawMarker > 1)
        return;
    MapViewMarker& marker = m_markers[m_drawMarker];
    if (!marker.model || !MapViewIsSet(marker.pos))
        return;
    unsigned alpha = m_drawMarkerAlpha;
    if (m_amount == 1) {
        const float dx = marker.pos.x - m_focus.x, dy = marker.pos.y - m_focus.y;
        const float d2 = dx * dx + dy * dy;
        // Fades the marker out as the focus comes within 36 units of it; 1296 is 36 squared, which
        // avoids the root for distant markers. At 18 units the alpha is halved, and on the marker
        // itself it is 0.
        if (d2 <= 1296)
            alpha = (unsigned)floorf(alpha * sqrtf(d2) / 36);
    }
    const uint32_t colour = MapViewWhite(alpha);
    GrModelSetColor(marker.model, &colour);
    MapViewPushTransforms(m_drawRect);
    const MathVec3 at = {marker.pos.x, -marker.pos.y, 0};
    const MathVec3 axis = {0, 0, -1};
    // The calls apply to the vertices in reverse: the unit square is turned about its centre,
    // scaled to 24 units times the marker scale, and then moved to its place.
    GrTransformTranslate(GR_TRANSFORM_WORLD, &at);
    GrTransformScaleUniform(GR_TRANSFORM_WORLD, 24 * m_markerScale);
    GrTransformRotateAxis(GR_TRANSFORM_WORLD, marker.angle, &axis);
    GrModelStoreWorldTransform(marker.model, 0);
    GrModelBindTransform(marker.model);
    GrDeviceRenderModels(nullptr, 1, &marker.model, 0);
    MapViewPopTransforms();
}

// Replaces the frontier models. The old handles are closed and the list cleared before BuildModels
// fills it again, otherwise they would be lost or drawn twice.
void CMapView::RebuildFrontier() {
    if (!m_initialized)
        return;
    for (HGrModel model : m_frontierModels)
        HandleCloseSafe(model);
    m_frontierModels.Clear();
    m_frontier.Reset();
    m_frontier.BuildModels(&m_frontierModels);
}
