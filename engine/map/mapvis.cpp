// Map visibility (see mapvis.h for the design).
#include "engine/map/mapvis.h"

#include <float.h>
#include <math.h>
#include <string.h>

#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grcull.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grmodel.h"
#include "engine/map/mapdata.h"
#include "engine/map/terrain/terrain.h"

// Works out from heights which map cells around the camera can be seen; z grows downward, so a
// smaller value is higher. FillEntry reduces terrain and VisData to a top and a bottom per cell,
// BuildGrid copies cached chunks into a window around the camera, and Cast marks the cells its
// rays reach. ClipSpans and BuildLevels then cut the marks to the current view and fold them into
// coarser bit levels. MapVisUpdate runs these steps in that order, skipping the grid or the cast
// while its result still holds. All state is shared through s_vis and s_level, so there is one
// window per process. On a map change, MapVisResetCache must come before MapVisDataLoad, because
// the reset also discards the loaded bias.
struct MapVisData {
    // chunksX is also the row width of the offset table: chunk (cx, cy) has its entry at index cy
    // * chunksX + cx.
    uint32_t chunksX, chunksY;
    TArray<uint8_t> heights;        // offset table, then each chunk's base, scale and codes
};

namespace {

// World size of a cell's side. A cell is two terrain tiles wide, which is why tile offsets are
// halved to get cell indices.
const float CELL = 192.0f;
// Chunks are stored by their coordinates modulo this, so the window must not span more chunks than
// this in either direction, or two of its chunks would share a slot.
const unsigned CACHE_SIDE = 26;
const unsigned GRID_STRIDE = 416;
const unsigned CELLS_PER_CHUNK = BLOCKS_PER_CHUNK_X * BLOCKS_PER_CHUNK_Y;

// The cells of one chunk, kept across window moves. The terrain, VisData and bias are baked in
// when it is filled, so a change to any of them needs the entry invalidated.
struct CacheEntry {
    MapVisCell cells[CELLS_PER_CHUNK];
    float top;
    bool valid;
    // Map chunk held here; compared on lookup because chunks 3 and 29, for example, fall on the
    // same slot.
    uint32_t cx, cy;
};

struct VisState {
    // Row 0 is the window's top edge (largest world y). -FLT_MAX marks cells off the map,
    // -INFINITY the outermost ring that stops rays.
    MapVisCell grid[MAP_CY][GRID_STRIDE];
    CacheEntry cache[CACHE_SIDE * CACHE_SIDE];
    // One bit per cell, 32 cells to a word, with rows in the same order as grid. Not yet cut to
    // the view.
    uint32_t cast[MAP_VIS_TYPES][MAP_CY * MAP_CX_DWORDS];
    int originX = 0, originY = 0;           // window origin chunk
    float worldX = 0, worldY = 0;           // window's left edge and top edge
    // The part of the window that lies on the map, as x0, y0, x1, y1 with exclusive ends.
    unsigned intersection[4] = {};          // tiles
    unsigned cameraX = 0, cameraY = 0;
    // Eye height used by the last cast. An eye above it (smaller z) forces a new cast; INFINITY
    // forces one for any finite eye.
    float recastThreshold = INFINITY;
    // NAN compares unequal to everything, so the first update sees the water as changed, and no
    // ray counts as reaching water while it is NAN.
    float waterZ = NAN;
    // INFINITY doubles as the mark that the grid has to be built again.
    float windowTop = INFINITY;
    float bias = MAP_VIS_BIAS;
    bool useVisData = true;
    // First and end column (exclusive) for each row, counted from the bottom row up, the reverse
    // of grid and cast.
    int spans[MAP_CY * 2];
};

// The parentheses zero the members that have no initialiser, so the cache entries start out
// invalid.
VisState* s_vis = new VisState();           // process-wide; lives as long as the program
// Maps 16 cell bits to 8, each output bit being the OR of two neighbours.
uint8_t s_collapse[65536];
TArray<uint32_t> s_level[MAP_VIS_TYPES][MAP_VIS_LEVELS];

unsigned LevelRows(unsigned level) { return MAP_CY >> level; }
unsigned LevelWords(unsigned level) { return ((MAP_CX >> level) + 31) / 32; }

// Fills the collapse table and sizes the levels during static initialisation. Its object has to
// stay defined below s_level, because objects in one source file are constructed in order of
// definition.
struct VisInit {
    VisInit() {
        for (unsigned i = 0; i < 65536; ++i) {
            uint8_t out = 0;
            // 0x31 has bits 0, 4 and 5 set, which touch pairs 0 and 2, so the entry becomes 0x05.
            for (unsigned k = 0; k < 8; ++k)
                if (i >> (2 * k) & 3)
                    out |= (uint8_t)(1u << k);
            s_collapse[i] = out;
        }
        for (unsigned type = 0; type < MAP_VIS_TYPES; ++type)
            for (unsigned level = 0; level < MAP_VIS_LEVELS; ++level) {
                const unsigned cols = MAP_CX >> level, rows = MAP_CY >> level;
                // The window must halve evenly down to the coarsest level, or the last row or
                // column would have no parent cell.
                ASSERT_MSG(cols << level == MAP_CX, "cols << level == MAP_CX");
                ASSERT_MSG(rows << level == MAP_CY, "rows << level == MAP_CY");
                s_level[type][level].SetCount(rows * LevelWords(level));
                // Until the first update everything counts as visible.
                memset(s_level[type][level].Ptr(), 0xFF, s_level[type][level].Bytes());
            }
    }
} s_visInit;

uint32_t ReadU32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

float VisReadF32(const uint8_t* p) {
    uint32_t u = ReadU32(p);
    float f;
    memcpy(&f, &u, 4);
    return f;
}

// Decodes one chunk's 256 cell codes; false unless the stream covers
// exactly 256 cells within the data.
bool DecodeCodes(const uint8_t* p, const uint8_t* end, uint8_t codes[CELLS_PER_CHUNK]) {
    unsigned cell = 0;
    // -1 matches no byte, so the first code can't be taken for a repeat.
    int previous = -1;
    while (cell < CELLS_PER_CHUNK) {
        if (p >= end)
            return false;
        const uint8_t d = *p++;
        codes[cell++] = d;
        if (d == previous) {
            if (p >= end)
                return false;
            const unsigned count = *p++;
            // A run may end exactly at the last cell but not pass it, which keeps the writes below
            // inside codes.
            if (cell + count > CELLS_PER_CHUNK)
                return false;
            for (unsigned i = 0; i < count; ++i)
                codes[cell++] = d;
            // Forgetting the value after a run lets the same value start again as a fresh literal:
            // 7 7 0 7 is three cells, not the start of another count.
            previous = -1;
        } else {
            previous = d;
        }
    }
    return true;
}

// The chunk's VisData codes with base and scale; false when it has none.
bool ChunkCodes(const MapVisData* vis, uint32_t cx, uint32_t cy, float* base, float* scale,
                uint8_t codes[CELLS_PER_CHUNK]) {
    if (!vis || cx >= vis->chunksX || cy >= vis->chunksY)
        return false;
    const uint8_t* data = vis->heights.Ptr();
    const uint32_t offset = ReadU32(data + 4 * (cy * vis->chunksX + cx));
    // This offset marks a chunk without codes.
    if (offset == 0xFFFFFFFFu)
        return false;
    *base = VisReadF32(data + offset);
    *scale = VisReadF32(data + offset + 4);
    return DecodeCodes(data + offset + 8, data + vis->heights.Count(), codes);
}

void FillEntry(Map* map, CacheEntry* entry, uint32_t cx, uint32_t cy) {
    // A chunk is 32 tiles wide and so has 33 vertices a side; the last row and column belong to
    // the neighbouring chunks' edges as well.
    float z[33][33];
    if (map->terrain) {
        const uint32_t rect[4] = {cx * MAP_CHUNK_SIZE, cy * MAP_CHUNK_SIZE, cx * MAP_CHUNK_SIZE + 33,
                                  cy * MAP_CHUNK_SIZE + 33};
        TerrainCursor cursor;
        TerrainCursorInit(&cursor, map->terrain, rect);
        for (unsigned y = 0; y < 33; ++y)
            for (unsigned x = 0; x < 33; ++x) {
                const float* h = TerrainCursorNext(&cursor);
                // Vertices the cursor has no height for count as ground at 0.
                z[y][x] = h ? *h : 0.0f;
            }
    } else {
        memset(z, 0, sizeof(z));
    }
    entry->top = INFINITY;
    for (unsigned j = 0; j < BLOCKS_PER_CHUNK_Y; ++j)
        for (unsigned i = 0; i < BLOCKS_PER_CHUNK_X; ++i) {
            float lo = INFINITY, hi = -INFINITY;
            // Each cell takes the 3 x 3 vertices of its two by two tiles. Neighbouring cells share
            // their edge vertices, so no ground falls between them.
            for (unsigned dy = 0; dy < 3; ++dy)
                for (unsigned dx = 0; dx < 3; ++dx) {
                    float v = z[2 * j + dy][2 * i + dx];
                    if (v > 0.0f)
                        v = 0.0f;           // nothing counts as lower than z = 0
                    if (v < lo)
                        lo = v;
                    if (v > hi)
                        hi = v;
                }
            MapVisCell& cell = entry->cells[j * BLOCKS_PER_CHUNK_X + i];
            // The two heights err toward visible: the highest point, raised by the bias, decides
            // whether the cell is hidden, while the lowest point decides what it hides behind it.
            // Vertices at -100 and -40 with a bias of 50 give top -150 and bottom -40.
            cell.top = lo - s_vis->bias;
            cell.bottom = hi;
            if (cell.top < entry->top)
                entry->top = cell.top;
        }
    float base, scale;
    uint8_t codes[CELLS_PER_CHUNK];
    if (s_vis->useVisData && ChunkCodes(map->visData, cx, cy, &base, &scale, codes))
        for (unsigned c = 0; c < CELLS_PER_CHUNK; ++c)
            if (codes[c]) {
                const float height = base + (float)codes[c] * scale;
                // Codes can only raise a top. With base 0 and scale -10, code 30 means -300, which
                // replaces a top of -150 but not one of -400.
                if (height < entry->cells[c].top)
                    entry->cells[c].top = height;
            }
    entry->valid = true;
    entry->cx = cx;
    entry->cy = cy;
}

// Rebuilds the whole window from the cache, filling only chunks it doesn't hold yet. Expects
// intersection and the origin to be set for the new window.
void BuildGrid(Map* map) {
    for (unsigned y = 0; y < MAP_CY; ++y)
        for (unsigned x = 0; x < MAP_CX; ++x)
            s_vis->grid[y][x] = {-FLT_MAX, -FLT_MAX};
    s_vis->windowTop = INFINITY;
    const unsigned* in = s_vis->intersection;
    for (unsigned cy = in[1] / MAP_CHUNK_SIZE; cy < in[3] / MAP_CHUNK_SIZE; ++cy)
        for (unsigned cx = in[0] / MAP_CHUNK_SIZE; cx < in[2] / MAP_CHUNK_SIZE; ++cx) {
            CacheEntry& entry = s_vis->cache[(cy % CACHE_SIDE) * CACHE_SIDE + cx % CACHE_SIDE];
            if (!entry.valid || entry.cx != cx || entry.cy != cy)
                FillEntry(map, &entry, cx, cy);
            // The origin is negative when the window hangs over the map's left or top edge, hence
            // the signed arithmetic: with origin -3, chunk 0 lands three chunks into the grid.
            const int col = ((int)cx - s_vis->originX) * (int)BLOCKS_PER_CHUNK_X;
            const int row = ((int)cy - s_vis->originY) * (int)BLOCKS_PER_CHUNK_Y;
            for (unsigned j = 0; j < BLOCKS_PER_CHUNK_Y; ++j)
                memcpy(&s_vis->grid[row + j][col], &entry.cells[j * BLOCKS_PER_CHUNK_X],
                       BLOCKS_PER_CHUNK_X * sizeof(MapVisCell));
            if (entry.top < s_vis->windowTop)
                s_vis->windowTop = entry.top;
        }
    // Done after the chunks are copied, since they would overwrite the ring. CastRay has no other
    // bound on its length. One index serves both rows and columns, so the window must be square.
    for (unsigned i = 0; i < MAP_CX; ++i) {
        s_vis->grid[0][i] = s_vis->grid[MAP_CY - 1][i] = {-INFINITY, -INFINITY};
        s_vis->grid[i][0] = s_vis->grid[i][MAP_CX - 1] = {-INFINITY, -INFINITY};
    }
}

// ---- cast ----

struct Ray {
    // h is the height the ray starts from, s the height at which it gives up once its line has
    // risen that far.
    float h, s, waterZ;
};

void SetBit(unsigned type, unsigned x, unsigned y) {
    s_vis->cast[type][y * MAP_CX_DWORDS + (x >> 5)] |= 1u << (x & 31);
}

unsigned Clamp399(int v) {
    // The cast to unsigned turns a negative index into a huge one, so both sides land on the last
    // cell, which is in the ring and ends the ray.
    return (unsigned)v > MAP_CX - 1 ? MAP_CX - 1 : (unsigned)v;
}

// Walks grid corners from (x, y) toward (ex, ey); the number of major steps
// at which it first met a hidden cell, +infinity when none.
float CastRay(const Ray& ray, int x, int y, int ex, int ey) {
    const int dx = ex - x, dy = ey - y;
    const int adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const bool majorX = ady <= adx;
    // A corner touches four cells; these offsets pick the one just entered after a major and after
    // a minor step. From (10, 10) with dx 5 and dy 2, the steps test cells (10, 10), (11, 10),
    // (12, 10) and then, as y moves on, (12, 11).
    int mainX, mainY, minorX, minorY;
    if (dx > 0 && dy >= 0) {
        mainX = adx < ady ? 0 : -1, mainY = adx < ady ? -1 : 0;
        minorX = -1, minorY = 0;
    } else if (dx <= 0 && dy > 0) {
        mainX = adx < ady ? -1 : 0, mainY = adx < ady ? -1 : 0;
        minorX = -1, minorY = -1;
    } else if (dx < 0 && dy <= 0) {
        mainX = adx < ady ? -1 : 0, mainY = adx < ady ? 0 : -1;
        minorX = 0, minorY = -1;
    } else {
        mainX = adx < ady ? 0 : -1, mainY = adx < ady ? 0 : -1;
        minorX = 0, minorY = 0;
    }
    const int sx = dx > 0 ? 1 : dx < 0 ? -1 : 0, sy = dy > 0 ? 1 : dy < 0 ? -1 : 0;
    const int majorDelta = majorX ? adx : ady, minorDelta = majorX ? ady : adx;
    // Start and end coincide: there is no direction to walk, and the loop below would never
    // advance.
    if (!majorDelta)
        return INFINITY;
    // The infinite slope puts the line infinitely low on the first step, so the first cell always
    // sets the real line and slope or ends the ray.
    float line = ray.h, slope = INFINITY, firstHidden = INFINITY;
    bool underWater = false;
    int n = 0, error = 0;
    // Tests one cell; false when the ray ends.
    auto test = [&](unsigned cx, unsigned cy) -> bool {
        const MapVisCell& c = s_vis->grid[cy][cx];
        // Even the cell's highest point is under the line. The ray goes on, because a taller cell
        // farther out may show again.
        if (line <= c.top) {
            if (firstHidden == INFINITY)
                firstHidden = (float)n;
            return true;
        }
        // Ground wholly above the line lifts it. From h = -1050, a bottom of -1200 at step 4 gives
        // slope (-1200 + 1050) / 4 = -37.5, so at step 5 the line is at -1237.5 and a cell with
        // top -300 is hidden.
        if (c.bottom < line) {
            if (c.bottom <= ray.s) {
                // Off the map there is no ground, but a line still heading down when it gets there
                // marks water in that cell. The ring's -INFINITY fails this test and only ends the
                // ray.
                if (c.bottom == -FLT_MAX && slope > 0.0f)
                    SetBit(MAP_VIS_WATER, cx, cy);
                return false;
            }
            line = c.bottom;
            slope = (c.bottom - ray.h) / (float)n;
        }
        // Once the line has come down to the water's height, this and each later visible cell on
        // the ray count as water too.
        if (line >= ray.waterZ)
            underWater = true;
        SetBit(MAP_VIS_CONTENT, cx, cy);
        if (underWater)
            SetBit(MAP_VIS_WATER, cx, cy);
        return true;
    };
    for (;;) {
        if (majorX)
            x += sx;
        else
            y += sy;
        ++n;
        line = line + slope;
        if (line <= ray.s)
            return firstHidden;
        if (!test(Clamp399(x + mainX), Clamp399(y + mainY)))
            return firstHidden;
        // Accumulates the minor distance; each overflow is one minor step, which enters a second
        // cell that has to be tested as well.
        error += minorDelta;
        if (error >= majorDelta) {
            error -= majorDelta;
            if (majorX)
                y += sy;
            else
                x += sx;
            if (!test(Clamp399(x + minorX), Clamp399(y + minorY)))
                return firstHidden;
        }
    }
}

// Sends rays to each cell of the window's outer ring. Needs a current grid, windowTop, camera cell
// and recastThreshold.
void Cast() {
    memset(s_vis->cast, 0, sizeof(s_vis->cast));
    Ray ray;
    ray.h = s_vis->recastThreshold;
    ray.s = fminf(s_vis->windowTop - 1.0f, ray.h);
    ray.waterZ = s_vis->waterZ;
    const int cx = (int)s_vis->cameraX, cy = (int)s_vis->cameraY;
    const int last = MAP_CX - 1;
    bool previousNeeded = false;
    auto border = [&](int bx, int by) {
        // Picks opposite corners of the camera cell and the border cell, so that the two possible
        // rays run along the two sides of the strip between them.
        const int ox = by < cy || (by == cy && bx < cx) ? 1 : 0;
        const int oy = cx < bx || (bx == cx && by < cy) ? 1 : 0;
        const float first = CastRay(ray, cx - ox + 1, cy - oy + 1, bx + ox, by + oy);
        // The second ray is worth its cost only where the first met something hidden within ten
        // steps, or did so for the neighbouring border cell. A ray that met nothing returns
        // INFINITY and asks for none.
        const bool needed = first < 10.0f;
        if (needed || previousNeeded)
            CastRay(ray, cx + ox, cy + oy, bx - ox + 1, by - oy + 1);
        previousNeeded = needed;
    };
    // These loops go once round the ring from the camera's row and back to it, without repeating a
    // cell. Consecutive calls must be neighbours for previousNeeded to mean anything.
    for (int y = cy; y <= last; ++y)
        border(last, y);
    for (int x = last - 1; x >= 0; --x)
        border(x, last);
    for (int y = last - 1; y >= 0; --y)
        border(0, y);
    for (int x = 1; x <= last; ++x)
        border(x, 0);
    for (int y = 1; y < cy; ++y)
        border(last, y);
}

// ---- clip and pyramid ----

void ClipSpans() {
    // Without a renderer there is no view: every row is whole.
    if (!GrDeviceHasDefault()) {
        for (unsigned s = 0; s < MAP_CY; ++s) {
            s_vis->spans[2 * s] = 0;
            s_vis->spans[2 * s + 1] = MAP_CX;
        }
        return;
    }
    // The renderer's grid lines are anchored at the world origin; the
    // window's rows and columns map onto them with a shift, widened by one
    // cell when the window is not aligned to them.
    const float gridStep[2] = {CELL, CELL};
    const float bottomY = s_vis->worldY - CELL * MAP_CY;
    const float fx = s_vis->worldX / CELL, fy = bottomY / CELL;
    const int colShift = (int)floorf(fx), rowShift = (int)floorf(fy);
    const bool alignedX = (float)colShift == fx, alignedY = (float)rowShift == fy;
    static int world[(MAP_CY + 1) * 2];
    // One row more than the window has, since a window off the grid lines touches an extra world
    // row.
    const int range[2] = {rowShift, rowShift + (int)MAP_CY + 1};
    memset(world, 0, sizeof(world));
    GrCullGridLines(gridStep, range, world, nullptr);
    for (unsigned s = 0; s < MAP_CY; ++s) {
        int a = world[2 * s], b = world[2 * s + 1];
        // A shifted window row overlaps two world rows, so it takes the union of their ranges. An
        // empty range (equal ends) is left out, or its zeros would stretch the result.
        if (!alignedY) {
            const int a2 = world[2 * s + 2], b2 = world[2 * s + 3];
            if (a2 != b2) {
                if (a == b)
                    a = a2, b = b2;
                else
                    a = a < a2 ? a : a2, b = b > b2 ? b : b2;
            }
        }
        int first = 0, end = 0;
        if (a != b) {
            // A shifted window column overlaps two world columns, so the range starts one earlier.
            // With colShift 10, world columns 15 to 20 become 4 to 10 when unaligned and 5 to 10
            // when aligned.
            first = a - colShift - (alignedX ? 0 : 1);
            end = b - colShift;
            // An empty row stays 0, 0, and no range passes the window's width, so BuildLevels
            // leaves the padding bits clear.
            first = first < 0 ? 0 : first > (int)MAP_CX ? (int)MAP_CX : first;
            end = end < 0 ? 0 : end > (int)MAP_CX ? (int)MAP_CX : end;
        }
        s_vis->spans[2 * s] = first;
        s_vis->spans[2 * s + 1] = end;
    }
}

// Writes level 0 as the cast cut to the view, then makes each level from the one before. A coarse
// bit is set when any of its four finer cells is.
void BuildLevels(unsigned type) {
    uint32_t* dest = s_level[type][0].Ptr();
    for (unsigned y = 0; y < MAP_CY; ++y) {
        ASSERT((unsigned)(dest - s_level[type][0].Ptr()) == y * MAP_CX_DWORDS);
        // Spans count rows from the bottom, cast rows from the top, hence the mirrored index.
        const unsigned first = (unsigned)s_vis->spans[2 * (MAP_CY - 1 - y)];
        const unsigned end = (unsigned)s_vis->spans[2 * (MAP_CY - 1 - y) + 1];
        const uint32_t* src = &s_vis->cast[type][y * MAP_CX_DWORDS];
        for (unsigned w = 0; w < MAP_CX_DWORDS; ++w) {
            uint32_t mask = 0;
            for (unsigned b = 0; b < 32; ++b) {
                const unsigned x = 32 * w + b;
                if (x >= first && x < end)
                    mask |= 1u << b;
            }
            *dest++ = src[w] & mask;
        }
    }
    ASSERT(dest == s_level[type][0].end());
    for (unsigned level = 1; level < MAP_VIS_LEVELS; ++level) {
        const unsigned inWords = LevelWords(level - 1);
        const uint32_t* in = s_level[type][level - 1].Ptr();
        // Each 32-bit input word shrinks to 16 bits, so output goes in halves; the lower columns
        // land in the low half on a little-endian machine.
        uint16_t* target = reinterpret_cast<uint16_t*>(s_level[type][level].Ptr());
        for (unsigned r = 0; r < LevelRows(level); ++r) {
            const uint32_t* a = in + 2 * r * inWords;
            const uint32_t* b = a + inWords;
            for (unsigned w = 0; w < inWords; ++w)
                *target++ = (uint16_t)(s_collapse[a[w] & 0xFFFF] | s_collapse[b[w] & 0xFFFF] |
                                       (s_collapse[a[w] >> 16] | s_collapse[b[w] >> 16]) << 8);
            // Rows start on a whole word: 13 input words give 13 halves, and one zero half fills
            // up the seventh word.
            if (inWords & 1)
                *target++ = 0;
        }
        ASSERT(target == reinterpret_cast<uint16_t*>(s_level[type][level].end()));
    }
}

}  // namespace

// Makes the next update build and cast everything again. Needed when the map or its terrain
// changes, as cache entries are told apart by chunk coordinates alone.
void MapVisResetCache() {
    for (CacheEntry& entry : s_vis->cache)
        entry.valid = false;
    s_vis->recastThreshold = INFINITY;
    s_vis->windowTop = INFINITY;
    s_vis->bias = MAP_VIS_BIAS;
}

void MapToggleVisData() {
    s_vis->useVisData = !s_vis->useVisData;
    // Saved because MapVisResetCache puts the default back, and the loaded value is only set by
    // MapVisDataLoad.
    const float bias = s_vis->bias;
    MapVisResetCache();
    s_vis->bias = bias;     // the map's allowance stays; only the cells are read again
}

void MapVisUpdate(Map* map, float eyeX, float eyeY, float eyeZ, float waterZ, bool* outChanged,
                  bool* outWaterVisible) {
    const MapRect& rect = map->params.rect;
    // An eye outside the map is treated as standing on its edge.
    eyeX = fminf(fmaxf(eyeX, rect.x0), rect.x1);
    eyeY = fminf(fmaxf(eyeY, rect.y0), rect.y1);
    const int tx = (int)floorf((eyeX - rect.x0) / XY_DIST);
    // Tile rows count from the top edge, so they grow as y falls.
    const int ty = (int)floorf((rect.y1 - eyeY) / XY_DIST);
    // Places the window so that the camera's chunk is always the same chunk within it; the window
    // moves only when the camera crosses a chunk border.
    const int wcx = tx / (int)MAP_CHUNK_SIZE - (int)CAMERA_CHUNK_X;
    const int wcy = ty / (int)MAP_CHUNK_SIZE - (int)CAMERA_CHUNK_Y;
    const int mapTilesX = (int)((rect.x1 - rect.x0) / XY_DIST), mapTilesY = (int)((rect.y1 - rect.y0) / XY_DIST);
    const int windowTiles = (int)(MAP_CX * 2);
    unsigned* in = s_vis->intersection;
    in[0] = (unsigned)(32 * wcx > 0 ? 32 * wcx : 0);
    in[1] = (unsigned)(32 * wcy > 0 ? 32 * wcy : 0);
    in[2] = (unsigned)(mapTilesX < 32 * wcx + windowTiles ? mapTilesX : 32 * wcx + windowTiles);
    in[3] = (unsigned)(mapTilesY < 32 * wcy + windowTiles ? mapTilesY : 32 * wcy + windowTiles);
    // BuildGrid walks whole chunks, so the map's size has to be a multiple of the chunk size.
    for (unsigned i = 0; i < 4; ++i)
        ASSERT_MSG(!(in[i] % MAP_CHUNK_SIZE), "s_intersection % MAP_CHUNK_SIZE == 0");
    *outChanged = false;
    if (wcx != s_vis->originX || wcy != s_vis->originY || s_vis->windowTop == INFINITY) {
        s_vis->originX = wcx;
        s_vis->originY = wcy;
        s_vis->worldX = rect.x0 + (float)wcx * CHUNK_DIMS;
        s_vis->worldY = rect.y1 - (float)wcy * CHUNK_DIMS;
        *outChanged = true;
        BuildGrid(map);
        // The old cast belongs to the old cells, so it has to be redone even if the camera cell
        // index stays the same.
        s_vis->recastThreshold = INFINITY;
    }
    // Tile 500 is in chunk 15, 20 tiles in, so the camera cell is the tenth past the start of the
    // camera's chunk in the window.
    int bx = (tx - 32 * wcx) / 2, by = (ty - 32 * wcy) / 2;
    // Keeps the camera off the outer ring, whose cells would end the rays at once.
    bx = bx < 1 ? 1 : bx > (int)MAP_CX - 2 ? (int)MAP_CX - 2 : bx;
    by = by < 1 ? 1 : by > (int)MAP_CY - 2 ? (int)MAP_CY - 2 : by;
    ASSERT_MSG(bx >= (int)(CAMERA_CHUNK_X * BLOCKS_PER_CHUNK_X), "cameraBlock.x >= CAMERA_CHUNK_X * BLOCKS_PER_CHUNK_X");
    ASSERT_MSG(by >= (int)(CAMERA_CHUNK_Y * BLOCKS_PER_CHUNK_Y), "cameraBlock.y >= CAMERA_CHUNK_Y * BLOCKS_PER_CHUNK_Y");
    ASSERT_MSG(bx < (int)((CAMERA_CHUNK_X + 1) * BLOCKS_PER_CHUNK_X),
               "cameraBlock.x < (CAMERA_CHUNK_X + 1) * BLOCKS_PER_CHUNK_X");
    ASSERT_MSG(by < (int)((CAMERA_CHUNK_Y + 1) * BLOCKS_PER_CHUNK_Y),
               "cameraBlock.y < (CAMERA_CHUNK_Y + 1) * BLOCKS_PER_CHUNK_Y");
    const bool waterChanged = !(waterZ == s_vis->waterZ);
    if ((unsigned)bx != s_vis->cameraX || (unsigned)by != s_vis->cameraY || eyeZ < s_vis->recastThreshold ||
        waterChanged) {
        s_vis->waterZ = waterZ;
        // Casting from 50 above the eye leaves a margin: after a cast at eye height -1000 the
        // result serves until the eye passes -1050. A sinking eye needs no new cast, as it sees no
        // more than the higher point did.
        s_vis->recastThreshold = eyeZ - 50.0f;
        s_vis->cameraX = (unsigned)bx;
        s_vis->cameraY = (unsigned)by;
        *outChanged = true;
        Cast();
    }
    // Runs on each call, since the view can turn without the camera leaving its cell. Such a
    // change is not reported through outChanged.
    ClipSpans();
    for (unsigned type = 0; type < MAP_VIS_TYPES; ++type)
        BuildLevels(type);
    bool water = false;
    // The coarsest level holds the OR of all finer bits, so a few words answer for the whole
    // window.
    for (uint32_t word : s_level[MAP_VIS_WATER][MAP_VIS_LEVELS - 1])
        water |= word != 0;
    *outWaterVisible = water;
}

// Shows everything, padding bits included, until the next MapVisUpdate rewrites the levels.
void MapVisFillVisible() {
    for (unsigned type = 0; type < MAP_VIS_TYPES; ++type)
        for (unsigned level = 0; level < MAP_VIS_LEVELS; ++level)
            memset(s_level[type][level].Ptr(), 0xFF, s_level[type][level].Bytes());
}

// Returns the level's rows of whole words. The storage is sized once at start-up, so the pointer
// stays good, but each update rewrites what it points to. Outside the ranges it returns null and
// leaves outEnd alone.
const uint32_t* MapVisGetLevel(unsigned visType, unsigned level, const uint32_t** outEnd) {
    ASSERT(visType < MAP_VIS_TYPES && level < MAP_VIS_LEVELS);
    if (visType >= MAP_VIS_TYPES || level >= MAP_VIS_LEVELS)
        return nullptr;
    if (outEnd)
        *outEnd = s_level[visType][level].end();
    return s_level[visType][level].Ptr();
}

// Takes window cell coordinates, not map ones, and returns null outside the window. The cell is
// overwritten when the window is rebuilt.
const MapVisCell* MapVisGetCell(unsigned x, unsigned y) {
    return x < MAP_CX && y < MAP_CY ? &s_vis->grid[y][x] : nullptr;
}

uint8_t MapVisCollapseEntry(unsigned i) {
    return i < 65536 ? s_collapse[i] : 0;
}

void MapVisGetCameraCell(unsigned* x, unsigned* y) {
    *x = s_vis->cameraX;
    *y = s_vis->cameraY;
}

void MapVisGetWindowOrigin(float* x, float* y) {
    *x = s_vis->worldX;
    *y = s_vis->worldY;
}

// ---- VisData ----

MapVisData* MapVisDataLoad(const MapParams* params, unsigned dataSize, const uint8_t* data) {
    const uint32_t chunksX = (uint32_t)ceilf((params->rect.x1 - params->rect.x0) / CHUNK_DIMS);
    const uint32_t chunksY = (uint32_t)ceilf((params->rect.y1 - params->rect.y0) / CHUNK_DIMS);
    const char* problem = nullptr;
    uint32_t n = 0;
    float bias = 0.0f;
    if (!data || dataSize < 16 || ReadU32(data) != MAP_VIS_MAGIC)
        problem = "header";
    else {
        bias = VisReadF32(data + 8);
        n = ReadU32(data + 12);
        // The 64-bit product can't wrap, so once this passes, the offset table fits in the data
        // and the 32-bit products used later are exact.
        if (!isfinite(bias) || n > dataSize - 16 || (uint64_t)chunksX * chunksY * 4 > n)
            problem = "size";
    }
    // Every chunk's stream must lie within the data and cover exactly its
    // 256 cells: checked once here, so the window build trusts them.
    const uint8_t* heights = data ? data + 16 : nullptr;
    for (uint32_t i = 0; !problem && i < chunksX * chunksY; ++i) {
        const uint32_t offset = ReadU32(heights + 4 * i);
        uint8_t codes[CELLS_PER_CHUNK];
        if (offset == 0xFFFFFFFFu)
            continue;
        // Testing the offset first keeps n - offset from wrapping; 8 is the room for base and
        // scale.
        if (offset > n || n - offset < 8 || !DecodeCodes(heights + offset + 8, heights + n, codes))
            problem = "chunk";
    }
    if (problem) {
        LogMsg(LOG_SEVERITY_WARNING, "Map VisData unusable (%s): the map goes without", problem);
        return nullptr;
    }
    MapVisData* vis = new MapVisData();
    vis->chunksX = chunksX;
    vis->chunksY = chunksY;
    vis->heights.Set(heights, n);
    // Set only on success, so unusable data leaves the bias as it was. Cells already cached keep
    // the bias they were filled with.
    s_vis->bias = bias;
    return vis;
}

void MapVisDataFree(MapVisData* visData) {
    delete visData;
}

// ---- debug display ----

namespace {

HGrModel s_debugBoxes = nullptr;
HGrModel s_debugOverview = nullptr;
// No camera cell has this index, so the first update can't match it.
unsigned s_debugCamera[2] = {~0u, ~0u};
TArray<uint32_t> s_debugLevel;              // the level 0 the boxes show
HGrMaterial s_debugMaterials[4] = {};

enum { DEBUG_VISIBLE, DEBUG_HIDDEN, DEBUG_CAMERA, DEBUG_WATER };

// Creates each material on first use and keeps it for later boxes. A failed creation stays null
// and is tried again on the next call.
HGrMaterial DebugMaterial(unsigned kind) {
    static const uint32_t colours[4] = {0xFF00FF00u, 0xFFFF0000u, 0xFFFFFF00u, 0xFF0000FFu};
    if (!s_debugMaterials[kind])
        s_debugMaterials[kind] = GrMaterialCreateSolidEx(&colours[kind], GR_MATERIAL_DISABLE_CULLING, 0);
    return s_debugMaterials[kind];
}

bool LevelBit(unsigned type, unsigned level, unsigned x, unsigned y) {
    const uint32_t* row = s_level[type][level].Ptr() + y * LevelWords(level);
    return row[x >> 5] >> (x & 31) & 1;
}

// Closes the geosets whether or not a model results, so the caller's array must be emptied before
// it is used again. The materials stay open, as s_debugMaterials owns them. No geosets means a
// null model.
HGrModel BuildModel(TArray<HGrGeoset>& geosets, TArray<HGrMaterial>& materials) {
    HGrModel model = nullptr;
    if (geosets.Count())
        model = GrModelCreate(geosets.Count(), reinterpret_cast<const void* const*>(geosets.Ptr()),
                              materials.Ptr(), nullptr, nullptr);
    for (HGrGeoset g : geosets)
        HandleClose(g);
    if (model) {
        // World coordinates: the identity world transform.
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
        GrModelStoreWorldTransform(model, 0);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
    }
    return model;
}

void AddBox(TArray<HGrGeoset>& geosets, TArray<HGrMaterial>& materials, const MathVec3& lo, const MathVec3& hi,
            unsigned kind) {
    HGrGeoset geoset = GrBuildBoxGeoset(&lo, &hi);
    HGrMaterial material = DebugMaterial(kind);
    if (!geoset || !material) {
        // Only the geoset is closed here; the material is shared with other boxes.
        HandleCloseSafe(geoset);
        return;
    }
    geosets.Add(geoset);
    materials.Add(material);
}

}  // namespace

void MapVisDebugUpdate(Map*) {
    // Rebuilt only when the camera cell or the visible cells changed.
    const TArray<uint32_t>& level = s_level[MAP_VIS_CONTENT][0];
    // Without a box model the comparison is skipped and the models are built again.
    if (s_debugBoxes && s_debugCamera[0] == s_vis->cameraX && s_debugCamera[1] == s_vis->cameraY &&
        s_debugLevel.Count() == level.Count() && !memcmp(s_debugLevel.Ptr(), level.Ptr(), level.Bytes()))
        return;
    HandleCloseSafe(s_debugBoxes);
    HandleCloseSafe(s_debugOverview);
    s_debugBoxes = s_debugOverview = nullptr;
    s_debugCamera[0] = s_vis->cameraX;
    s_debugCamera[1] = s_vis->cameraY;
    s_debugLevel.Set(level.Ptr(), level.Count());
    TArray<HGrGeoset> geosets(256);
    TArray<HGrMaterial> materials(256);
    const int radius = 16, inset = 24;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const int x = (int)s_vis->cameraX + dx, y = (int)s_vis->cameraY + dy;
            if (x < 1 || y < 1 || x >= (int)MAP_CX - 1 || y >= (int)MAP_CY - 1)
                continue;
            const MapVisCell& c = s_vis->grid[y][x];
            // Leaves out cells off the map and the outer ring, which have no finite heights to
            // draw.
            if (!(c.top > -FLT_MAX) || !(c.bottom >= c.top))
                continue;
            // The lower corner takes the cell's top and row y + 1, because z grows downward and
            // rows run toward smaller y. The inset leaves boxes 144 wide with gaps of 48 between
            // them.
            const MathVec3 lo = {s_vis->worldX + CELL * x + inset, s_vis->worldY - CELL * (y + 1) + inset, c.top};
            const MathVec3 hi = {s_vis->worldX + CELL * (x + 1) - inset, s_vis->worldY - CELL * y - inset,
                                 c.bottom};
            const unsigned kind = !dx && !dy ? DEBUG_CAMERA
                                  : LevelBit(MAP_VIS_CONTENT, 0, (unsigned)x, (unsigned)y) ? DEBUG_VISIBLE
                                                                                            : DEBUG_HIDDEN;
            AddBox(geosets, materials, lo, hi, kind);
        }
    s_debugBoxes = BuildModel(geosets, materials);
    geosets.Truncate(0);
    materials.Truncate(0);
    // The overview draws the coarsest level, where one bit stands for side by side window cells.
    // Water wins over content when both are set.
    const unsigned cells = MAP_CX >> (MAP_VIS_LEVELS - 1), side = 1u << (MAP_VIS_LEVELS - 1);
    for (unsigned y = 0; y < cells; ++y)
        for (unsigned x = 0; x < cells; ++x) {
            const bool water = LevelBit(MAP_VIS_WATER, MAP_VIS_LEVELS - 1, x, y);
            if (!water && !LevelBit(MAP_VIS_CONTENT, MAP_VIS_LEVELS - 1, x, y))
                continue;
            const MathVec3 lo = {s_vis->worldX + CELL * side * x + inset, s_vis->worldY - CELL * side * (y + 1) + inset,
                                 -1.0f};
            const MathVec3 hi = {s_vis->worldX + CELL * side * (x + 1) - inset, s_vis->worldY - CELL * side * y - inset,
                                 0.0f};
            AddBox(geosets, materials, lo, hi, water ? DEBUG_WATER : DEBUG_VISIBLE);
        }
    s_debugOverview = BuildModel(geosets, materials);
}

// The handle stays owned here: the next rebuild or MapVisDebugRelease closes it, so the list
// should be collected again after either.
void MapVisDebugAppendBoxes(TArray<HGrModel>* models) {
    if (s_debugBoxes)
        models->Add(s_debugBoxes);
}

void MapVisDebugAppendOverview(TArray<HGrModel>* models) {
    if (s_debugOverview)
        models->Add(s_debugOverview);
}

// Resets the camera marks and handles too, so a later MapVisDebugUpdate starts over and creates
// its materials anew.
void MapVisDebugRelease() {
    HandleCloseSafe(s_debugBoxes);
    HandleCloseSafe(s_debugOverview);
    s_debugBoxes = s_debugOverview = nullptr;
    s_debugCamera[0] = s_debugCamera[1] = ~0u;
    s_debugLevel.Clear();
    for (HGrMaterial& material : s_debugMaterials) {
        HandleCloseSafe(material);
        material = nullptr;
    }
}
