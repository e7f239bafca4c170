// The zone map: the groundcover props around the camera.
//
// Each of the five levels keeps a square window of cells centred on the
// eye, 2 H(L) cells wide, in a ring buffer: cell (x, y) lives at
// ((ringX + x - originX) mod width, (ringY + y - originY) mod height), so
// moving the window releases the strips that leave and populates the
// strips that enter without touching the overlap.  A cell word holds the
// index of the cell's first prop in pool k (bits 0-23), the slot mask
// (bits 24-28) and the prop count k (bits 29-31); the k props lie
// consecutively in pool k, and released runs are kept on a free list per
// pool (linked through the first prop's lastFrame word) for the next cell
// of the same count.
//
// When the eye, the target or a window changes, the visible lists are
// rebuilt from the map's visibility data; the render then draws the
// visible props (the time step varied a little per prop so that identical
// props do not sway in step, and advanced once per frame), fades them with
// distance, fades large props standing between the camera and its target,
// and hands over the level-0 clusters (zoneclusters.cpp).
#include "engine/map/zones/zonesint.h"

#include <math.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "engine/gr/grmodel.h"
#include "engine/map/mapvis.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdldraw.h"

namespace {

// The factors differ from 1 by at most one percent and average 1.00125. ZoneMapRender starts its
// index at the frame number's low byte, so a prop that keeps its place in the sequence meets all
// four factors over four successive frames and its drift evens out.
const float kSpeedFactor[4] = {1.0f, 1.01f, 0.99f, 1.005f};

// One subtraction is enough only for 0 <= v < 2n. The ring lookups meet this because the ring
// start and the offset into the window are both below the ring's width.
int32_t Wrap(int32_t v, int32_t n) {
    return v < n ? v : v - n;
}

// The % operator keeps the sign of the dividend, so a window moving left or down needs the
// correction: with n = 16, -3 becomes 13.
int32_t Mod(int32_t v, int32_t n) {
    v %= n;
    return v < 0 ? v + n : v;
}

// Rectangles are half open, {x0, y0, x1, y1}. An inverted one counts as empty too, which
// ZoneMapMoveWindow relies on when it intersects two windows that do not meet.
bool RectEmpty(const int32_t r[4]) {
    return r[0] >= r[2] || r[1] >= r[3];
}

// Cell of a world coordinate, floor(v / 96), kept within int range.
int32_t CellOf(float v) {
    const float c = floorf(v / 96.0f);
    // The negated comparison also catches NaN, which would otherwise reach the conversion to int,
    // where a value out of range is undefined.
    if (!(c > -1073741824.0f))
        return -1073741824;
    if (!(c < 1073741824.0f))
        return 1073741824;
    return (int32_t)c;
}

float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// F: the model's drawing distance in the layer when finite and beyond the
// layer's view distance, else the view distance.
float FadeStart(const IZones::Prop* prop) {
    const IZones::Layer* layer = prop->layer;
    const float d = layer->drawDistances[prop->modelIndex];
    return isfinite(d) && d > layer->viewDistance ? d : layer->viewDistance;
}

// Visibility bit of a cell, from its column and row counted from the map's
// left and top edges in cells of perChunk cells a chunk; false outside the
// 25-chunk area.
bool VisBit(const uint32_t* bits, const uint32_t* term, unsigned wordsPerRow, unsigned perChunkLog2, int32_t c,
            int32_t r, int32_t vcx, int32_t vcy) {
    if (!bits || c < 0 || r < 0)
        return false;
    // Example with perChunkLog2 = 3: column 19 is cell 3 of chunk 2. With the camera in chunk 2
    // (vcx = 2) it lands in bit column 3 + 8 * CAMERA_CHUNK_X, so the bitmap travels with the
    // camera's chunk and not with the map.
    const int32_t per = 1 << perChunkLog2;
    const int32_t bc = (c & (per - 1)) + ((c >> perChunkLog2) - vcx + (int32_t)CAMERA_CHUNK_X) * per;
    const int32_t br = (r & (per - 1)) + ((r >> perChunkLog2) - vcy + (int32_t)CAMERA_CHUNK_Y) * per;
    if (bc < 0 || br < 0 || bc >= 25 * per || br >= 25 * per)
        return false;
    // Bit column 40 is bit 8 of the row's second word. The check against term keeps a bitmap
    // shorter than 25 chunks from being read past its end; such cells count as not visible.
    const uint32_t* word = bits + (bc >> 5) + (size_t)br * wordsPerRow;
    if (word >= term)
        return false;
    return (*word >> (bc & 31)) & 1;
}

// Fills both views' lists from the current windows; the caller empties the lists first. A cell or
// cluster visible in both views is added to both lists, and ZoneMapRender then uses lastFrame to
// avoid advancing the prop twice.
void CollectVisible(IZones* zones, int32_t vcx, int32_t vcy) {
    IZones::CZoneMap& map = zones->map;
    for (unsigned level = 1; level < ZONE_LEVEL_COUNT; ++level) {
        const IZones::LevelWindow& lw = map.levels[level];
        if (RectEmpty(lw.window))
            continue;
        const unsigned v = level - 1;
        const uint32_t *normalEnd = nullptr, *reflectEnd = nullptr;
        const uint32_t* normal = MapVisGetLevel(MAP_VIS_CONTENT, v, &normalEnd);
        const uint32_t* reflect = MapVisGetLevel(MAP_VIS_WATER, v, &reflectEnd);
        // The visibility area is 400 bits wide at level 0 and halves with each level, rounded up
        // to whole words: 13 words a row for v = 0, 2 words for v = 3. It matches the 25 chunks of
        // 1 << perLog2 cells that VisBit tests.
        const unsigned words = ((400u >> v) + 31) / 32;
        const unsigned perLog2 = 5 - level;
        for (int32_t y = lw.window[3] - 1; y >= lw.window[1]; --y)
            for (int32_t x = lw.window[0]; x < lw.window[2]; ++x) {
                // Window rows count upward, visibility rows count down from the map's top edge.
                // With bounds[3] = 64, cell row 63 gives r = 0.
                const int32_t c = x - lw.bounds[0], r = lw.bounds[3] - 1 - y;
                const bool n = VisBit(normal, normalEnd, words, perLog2, c, r, vcx, vcy);
                const bool f = VisBit(reflect, reflectEnd, words, perLog2, c, r, vcx, vcy);
                if (!n && !f)
                    continue;
                unsigned count = 0;
                // The lists keep plain pointers into the pools. They hold only until a cell is
                // released or populated, which is why the code that changes a window sets
                // m_propsInvalid.
                IZones::Prop* props = ZoneMapGetCellProps(zones, level, x, y, &count, nullptr);
                for (unsigned i = 0; i < count; ++i) {
                    if (n)
                        map.visibleProps[0].Add(props + i);
                    if (f)
                        map.visibleProps[1].Add(props + i);
                }
            }
    }
    const IZones::LevelWindow& lw = map.levels[0];
    if (RectEmpty(lw.window) || !map.clusters.Count())
        return;
    const uint32_t *normalEnd = nullptr, *reflectEnd = nullptr;
    // A cluster spans four level-0 cells each way, the same size as one level-2 cell, so it reads
    // the visibility level that level 2 uses, with 8 clusters to a chunk.
    const uint32_t* normal = MapVisGetLevel(MAP_VIS_CONTENT, 1, &normalEnd);
    const uint32_t* reflect = MapVisGetLevel(MAP_VIS_WATER, 1, &reflectEnd);
    const unsigned words = ((400u >> 1) + 31) / 32;
    for (int32_t by = lw.window[3] - 4; by >= lw.window[1]; by -= 4)
        for (int32_t bx = lw.window[0]; bx < lw.window[2]; bx += 4) {
            // The cluster's top row is by + 3, so its distance from the map's top is bounds[3] -
            // by - 4 cells. With bounds[3] = 64, by = 60 gives row 0 and by = 56 gives row 1.
            const int32_t c = (bx - lw.bounds[0]) >> 2, r = (lw.bounds[3] - by - 4) >> 2;
            const bool n = VisBit(normal, normalEnd, words, 3, c, r, vcx, vcy);
            const bool f = VisBit(reflect, reflectEnd, words, 3, c, r, vcx, vcy);
            IZones::Cluster* cluster = ZoneMapCluster(zones, bx, by);
            if (!cluster || !cluster->model)
                continue;
            if (n)
                map.visibleClusters[0].Add(cluster);
            if (f)
                map.visibleClusters[1].Add(cluster);
        }
}

// Distance decides first; only a prop closer than F, and of a level above 1, can fade for standing
// in the way. It runs after ModelDraw because the ray test needs the n models that call added to
// the list.
void UpdateOpacity(IZones* zones, IZones::Prop* prop, float t, const HGrModel* drawn, unsigned n) {
    IZones::CZoneMap& map = zones->map;
    const float R = ZoneMapDrawRadius(zones, prop->mipLevel);
    const float F = FadeStart(prop);
    const float dx = prop->position.x - map.eye.x, dy = prop->position.y - map.eye.y;
    const float d2 = dx * dx + dy * dy;
    const float before = prop->opacity;
    if (d2 > F * F) {
        // Falls in a straight line from 1 at F to 0 at R: with F = 1000 and R = 1500, a prop at
        // 1250 gets 0.5. ZoneMapRender has already skipped props at R or beyond, so here R is
        // greater than F and the divisor is positive.
        prop->opacity = Clamp((R - sqrtf(d2)) / (R - F), 0.0f, 1.0f);
    } else if (prop->mipLevel == 1) {
        prop->opacity = 1.0f;
    } else {
        bool blocked = false;
        const IZones::ModelInfo* info = prop->layer->models[prop->modelIndex];
        if (n > 0 && !map.viewFadeDisabled && info && info->flag == 0 && info->height > 36.0f) {
            // A cheap test in the ground plane: if the line from eye to target misses the prop's
            // circle, the costlier ray tests against the drawn models are left out and the prop
            // counts as not blocking.
            const MathCircle circle = {prop->position.x, prop->position.y, prop->layer->radius};
            const MathVec2 from = {map.eye.x, map.eye.y};
            const MathVec2 along = {map.target.x - map.eye.x, map.target.y - map.eye.y};
            float t1, t2;
            if (MathIntersectLineCircle(circle, from, along, &t1, &t2))
                for (unsigned i = 0; i < n && !blocked; ++i) {
                    // The limit is set again for each model to the target's distance, since only
                    // something between the eye and the target should make the prop fade.
                    float nearest = map.targetDistance;
                    blocked = GrModelIntersectRay(drawn[i], &map.eye, &map.viewDir, 0.0f, &nearest, 0) != 0;
                }
        }
        // The timer delays fading in both directions, so a brief crossing of the view line causes
        // no flicker. From 1.5 it must run down to 0 before the prop starts to fade, and after
        // blocking ends it must climb back to 0.5 before the prop returns.
        float& timer = prop->fadeTimer;
        if (blocked) {
            if (timer == 0.0f) {
                if (prop->opacity > 0.2f) {
                    // Two units of opacity per unit of t: from 1 down to the floor of 0.2 takes
                    // 0.4. The return below runs at twice that rate and takes 0.2.
                    prop->opacity -= 2.0f * t;
                    if (prop->opacity < 0.2f)
                        prop->opacity = 0.2f;
                }
            } else {
                timer = timer - t > 0.0f ? timer - t : 0.0f;
            }
        } else if (timer < 0.5f) {
            timer = timer + t < 0.5f ? timer + t : 0.5f;
        } else if (prop->opacity < 1.0f) {
            prop->opacity += 4.0f * t;
            if (prop->opacity >= 1.0f) {
                prop->opacity = 1.0f;
                // Only a completed return restores the full delay of 1.5. If blocking ends before
                // the prop has begun to fade, a timer below 0.5 climbs just to 0.5, and a higher
                // one stays where it is.
                timer = 1.5f;
            }
        }
    }
    ASSERT_MSG(prop->opacity >= 0.0f, "prop->opacity >= 0.0f");
    // The model is told only when the value has moved, so a prop at rest costs no call.
    if (prop->opacity != before && prop->model)
        ModelSetOpacity(prop->model, (uint8_t)lrintf(Clamp(prop->opacity, 0.0f, 1.0f) * 255.0f));
}

// The list end, -1, survives the trip through the unsigned lastFrame word and back. The run's
// models must be closed before this, as the next cell with k props overwrites the run.
void FreeRun(IZones::CZoneMap& map, unsigned k, uint32_t index) {
    map.pools[k - 1][index].lastFrame = (uint32_t)map.freeRuns[k - 1];
    map.freeRuns[k - 1] = (int32_t)index;
}

}  // namespace

// One cell less than the half window, because the eye can stand anywhere in its centre cell. On
// levels 1 to 4, with H = 8, the upper edge may be little more than 7 cells away, so a radius of 7
// cells never shows the edge of the populated area.
float ZoneMapDrawRadius(const IZones* zones, unsigned level) {
    return (float)(ZoneCellSize(level) * (ZoneWindowHalf(zones->map.detail, level) - 1));
}

// Without full, the windows stay empty and no cells are allocated; ZoneMapUpdate, ZoneMapRefill
// and ZoneMapRender then return at once.
void ZoneMapInit(IZones* zones, const MapRect& rect, uint32_t flags, bool full) {
    IZones::CZoneMap& map = zones->map;
    map.rect = rect;
    map.flags = flags;
    map.full = full;
    map.viewFadeDisabled = false;
    map.atlas = nullptr;
    map.materialState = 1;
    map.afsIndex = 0;
    map.swayPhase = 0.0f;
    for (unsigned k = 0; k < SLOTS_PER_CHUNK; ++k) {
        map.freeRuns[k] = -1;
        map.pools[k].SetAlloc(0);
    }
    for (unsigned level = 0; level < ZONE_LEVEL_COUNT; ++level) {
        IZones::LevelWindow& lw = map.levels[level];
        memset(lw.window, 0, sizeof(lw.window));
        memset(lw.bounds, 0, sizeof(lw.bounds));
        lw.width = lw.height = 0;
        lw.originX = lw.originY = lw.ringX = lw.ringY = 0;
    }
    map.eye = {0, 0, 0};
    map.target = {0, 0, 0};
    map.viewDir = {0, 0, 0};
    map.targetDistance = 0;
    map.m_propsInvalid = false;
    if (!full)
        return;
    for (unsigned level = 0; level < ZONE_LEVEL_COUNT; ++level) {
        IZones::LevelWindow& lw = map.levels[level];
        const float s = (float)ZoneCellSize(level);
        lw.bounds[0] = (int32_t)lrintf(rect.x0 / s);
        lw.bounds[1] = (int32_t)lrintf(rect.y0 / s);
        lw.bounds[2] = (int32_t)lrintf(rect.x1 / s);
        lw.bounds[3] = (int32_t)lrintf(rect.y1 / s);
        // map.detail is read here but not set, so it must hold its value before a full init.
        // ZoneMapMoveWindow derives H from it again, so changing it later without resizing the
        // rings would let a window outgrow its ring.
        lw.width = lw.height = 2 * ZoneWindowHalf(map.detail, level);
        lw.cells.SetCount((unsigned)(lw.width * lw.height));
        // A zero word means an empty cell. The code keeps this true for every ring position
        // outside the window, so entering cells can be populated without being cleared first.
        memset(lw.cells.Ptr(), 0, lw.cells.Bytes());
    }
    const IZones::LevelWindow& l0 = map.levels[0];
    // One cluster for every 4 by 4 level-0 cells: a 64 by 64 window needs 256. This takes a ring
    // width divisible by four.
    map.clusters.SetCount((unsigned)((l0.width / 4) * (l0.height / 4)));
    memset(map.clusters.Ptr(), 0, map.clusters.Bytes());
    // The eye starts one map width left of the map and one map height above it, so that the first
    // update normally sees it change cell and fills the windows.
    map.eye = {rect.x0 - (rect.x1 - rect.x0), rect.y1 + (rect.y1 - rect.y0), 0.0f};
    map.target = {0, 0, 0};
    const MathVec3 d = {map.target.x - map.eye.x, map.target.y - map.eye.y, map.target.z - map.eye.z};
    map.targetDistance = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
    if (map.targetDistance > 0.0f)
        map.viewDir = {d.x / map.targetDistance, d.y / map.targetDistance, d.z / map.targetDistance};
    map.m_propsInvalid = true;
}

void ZoneMapDestroy(IZones* zones) {
    IZones::CZoneMap& map = zones->map;
    for (unsigned level = 0; level < ZONE_LEVEL_COUNT; ++level)
        if (map.full)
            ZoneMapSetWindow(zones, level, nullptr);
    ZoneClustersRelease(zones);
    for (unsigned k = 0; k < SLOTS_PER_CHUNK; ++k)
        map.pools[k].Clear();
    for (unsigned level = 0; level < ZONE_LEVEL_COUNT; ++level)
        map.levels[level].cells.Clear();
    map.clusters.Clear();
    for (unsigned v = 0; v < 2; ++v) {
        map.visibleProps[v].Clear();
        map.visibleClusters[v].Clear();
    }
}

uint32_t* ZoneMapCellWord(IZones* zones, unsigned level, int32_t x, int32_t y) {
    if (level >= ZONE_LEVEL_COUNT)
        return nullptr;
    IZones::LevelWindow& lw = zones->map.levels[level];
    if (x < lw.window[0] || x >= lw.window[2] || y < lw.window[1] || y >= lw.window[3])
        return nullptr;
    // The origin equals the window's lower corner, so the offset is never negative. With width 16,
    // ringX 14 and originX 100, cell 105 gives 19 and wraps to column 3.
    const int32_t i = Wrap(lw.ringX + x - lw.originX, lw.width);
    const int32_t j = Wrap(lw.ringY + y - lw.originY, lw.height);
    return &lw.cells[(unsigned)(i + lw.width * j)];
}

IZones::Cluster* ZoneMapCluster(IZones* zones, int32_t bx, int32_t by) {
    IZones::LevelWindow& lw = zones->map.levels[0];
    if (!zones->map.clusters.Count() || bx < lw.window[0] || bx >= lw.window[2] || by < lw.window[1] ||
        by >= lw.window[3])
        return nullptr;
    // Any cell of a block finds its cluster, as the shift drops the position inside the block.
    // This works only while ring start and origin stay aligned to blocks, which is why level 0 is
    // centred on multiples of four.
    const int32_t i = Wrap(lw.ringX + bx - lw.originX, lw.width) >> 2;
    const int32_t j = Wrap(lw.ringY + by - lw.originY, lw.height) >> 2;
    return &zones->map.clusters[(unsigned)(i + (lw.width >> 2) * j)];
}

// Takes a released run of exactly k props if there is one, else extends the pool. The run's
// contents are undefined for the caller, who must write all k props. The index has to fit in the
// 24 bits the cell word gives it.
uint32_t ZoneMapAllocProps(IZones* zones, unsigned k) {
    ASSERT_MSG(k >= 1 && k <= SLOTS_PER_CHUNK, "propCount");
    IZones::CZoneMap& map = zones->map;
    TArray<IZones::Prop>& pool = map.pools[k - 1];
    if (map.freeRuns[k - 1] != -1) {
        const uint32_t index = (uint32_t)map.freeRuns[k - 1];
        map.freeRuns[k - 1] = (int32_t)pool[index].lastFrame;
        return index;
    }
    const uint32_t index = pool.Count();
    pool.Grow(k);
    return index;
}

void ZoneMapStoreCell(IZones* zones, unsigned level, int32_t x, int32_t y, unsigned k,
                      const bool slots[SLOTS_PER_CHUNK], const IZones::Prop* props) {
    ASSERT_MSG(k <= SLOTS_PER_CHUNK, "propCount <= SLOTS_PER_CHUNK");
    ASSERT_MSG(k, "propCount");
    // The cell must lie in the window and be empty: an old word is overwritten and its run is not
    // released. The copied props take their model handles with them, so the pool's copy becomes
    // the owner.
    uint32_t* word = ZoneMapCellWord(zones, level, x, y);
    if (!word || !k || k > SLOTS_PER_CHUNK)
        return;
    const uint32_t index = ZoneMapAllocProps(zones, k);
    memcpy(&zones->map.pools[k - 1][index], props, k * sizeof(IZones::Prop));
    // Example: two props in slots 0 and 2, stored at index 5, give mask 5 and the word 0x45000005.
    uint32_t mask = 0;
    for (unsigned i = 0; i < SLOTS_PER_CHUNK; ++i)
        mask |= slots[i] ? 1u << i : 0u;
    *word = index | mask << 24 | (uint32_t)k << 29;
}

IZones::Prop* ZoneMapGetCellProps(IZones* zones, unsigned level, int32_t x, int32_t y, unsigned* count,
                                  unsigned* slotMask) {
    *count = 0;
    if (slotMask)
        *slotMask = 0;
    const uint32_t* word = ZoneMapCellWord(zones, level, x, y);
    if (!word)
        return nullptr;
    *count = *word >> 29;
    ASSERT_MSG(*count <= SLOTS_PER_CHUNK, "*propCount <= SLOTS_PER_CHUNK");
    if (slotMask)
        *slotMask = (*word >> 24) & 31;
    // Three bits can hold 6 or 7, more than there are pools, so such a count is reported as an
    // empty cell and not used as an index.
    if (!*count || *count > SLOTS_PER_CHUNK) {
        *count = 0;
        return nullptr;
    }
    return &zones->map.pools[*count - 1][*word & 0xFFFFFF];
}

// Cells come before clusters, since a cluster is built over cells that must already be populated.
// The window must be in place first, because storing a cell looks it up there.
void ZoneMapFillRect(IZones* zones, unsigned level, const int32_t rect[4]) {
    for (int32_t y = rect[1]; y < rect[3]; ++y)
        for (int32_t x = rect[0]; x < rect[2]; ++x)
            ZonesPopulateCell(zones, level, x, y);
    if (level == 0 && !zones->set.collecting)
        for (int32_t by = rect[1] & ~3; by < rect[3]; by += 4)
            for (int32_t bx = rect[0] & ~3; bx < rect[2]; bx += 4)
                if (IZones::Cluster* cluster = ZoneMapCluster(zones, bx, by))
                    ZoneClusterBuild(zones, bx, by, cluster);
}

// Must run while the old window is still set, because ZoneMapCellWord refuses cells outside it and
// their models would stay open.
void ZoneMapClearRect(IZones* zones, unsigned level, const int32_t rect[4]) {
    IZones::CZoneMap& map = zones->map;
    for (int32_t y = rect[1]; y < rect[3]; ++y)
        for (int32_t x = rect[0]; x < rect[2]; ++x) {
            uint32_t* word = ZoneMapCellWord(zones, level, x, y);
            if (!word || !*word)
                continue;
            const unsigned k = *word >> 29;
            const uint32_t index = *word & 0xFFFFFF;
            if (k >= 1 && k <= SLOTS_PER_CHUNK) {
                IZones::Prop* props = &map.pools[k - 1][index];
                for (unsigned i = 0; i < k; ++i)
                    if (props[i].mipLevel != 0 && props[i].model) {
                        HandleClose(props[i].model);
                        props[i].model = nullptr;
                    }
                FreeRun(map, k, index);
            }
            *word = 0;
        }
    if (level == 0)
        for (int32_t by = rect[1] & ~3; by < rect[3]; by += 4)
            for (int32_t bx = rect[0] & ~3; bx < rect[2]; bx += 4)
                if (IZones::Cluster* cluster = ZoneMapCluster(zones, bx, by))
                    ZoneClusterFree(cluster);
    map.m_propsInvalid = true;
}

// Replaces the whole window without keeping any overlap; nullptr or an empty rectangle just
// empties it. A rectangle larger than the ring is cut at its upper edges: with width 16, columns
// 10 to 30 become 10 to 26.
void ZoneMapSetWindow(IZones* zones, unsigned level, const int32_t* rect) {
    IZones::LevelWindow& lw = zones->map.levels[level];
    if (!RectEmpty(lw.window))
        ZoneMapClearRect(zones, level, lw.window);
    memset(lw.window, 0, sizeof(lw.window));
    lw.ringX = lw.ringY = 0;
    if (!rect || RectEmpty(rect))
        return;
    lw.window[0] = rect[0];
    lw.window[1] = rect[1];
    lw.window[2] = rect[2] - rect[0] <= lw.width ? rect[2] : rect[0] + lw.width;
    lw.window[3] = rect[3] - rect[1] <= lw.height ? rect[3] : rect[1] + lw.height;
    lw.originX = rect[0];
    lw.originY = rect[1];
    ZoneMapFillRect(zones, level, lw.window);
    zones->map.m_propsInvalid = true;
}

void ZoneMapRefill(IZones* zones) {
    if (!zones->map.full)
        return;
    // Coarsest level first, because a finer prop is refused near a coarser one that already
    // stands.
    for (unsigned level = ZONE_LEVEL_COUNT; level-- > 0;) {
        int32_t window[4];
        // A copy is needed, as ZoneMapSetWindow zeroes the level's own window before it would read
        // the rectangle.
        memcpy(window, zones->map.levels[level].window, sizeof(window));
        ZoneMapSetWindow(zones, level, nullptr);
        ZoneMapSetWindow(zones, level, window);
    }
}

void ZoneMapMoveWindow(IZones* zones, unsigned level, int32_t cx, int32_t cy) {
    IZones::CZoneMap& map = zones->map;
    IZones::LevelWindow& lw = map.levels[level];
    const int32_t H = ZoneWindowHalf(map.detail, level);
    // The window reaches from H cells below the centre up to, but not including, H cells above it,
    // cut to the map. When nothing is left it becomes all zeros, so two empty windows compare
    // equal and the call ends early.
    int32_t next[4] = {cx - H > lw.bounds[0] ? cx - H : lw.bounds[0], cy - H > lw.bounds[1] ? cy - H : lw.bounds[1],
                       cx + H < lw.bounds[2] ? cx + H : lw.bounds[2], cy + H < lw.bounds[3] ? cy + H : lw.bounds[3]};
    if (RectEmpty(next))
        memset(next, 0, sizeof(next));
    if (!memcmp(next, lw.window, sizeof(next)))
        return;
    int32_t old[4];
    memcpy(old, lw.window, sizeof(old));
    const int32_t ov[4] = {old[0] > next[0] ? old[0] : next[0], old[1] > next[1] ? old[1] : next[1],
                           old[2] < next[2] ? old[2] : next[2], old[3] < next[3] ? old[3] : next[3]};
    map.m_propsInvalid = true;
    if (!RectEmpty(old) && !RectEmpty(next) && !RectEmpty(ov)) {
        // The side strips take the full height and the other two only the overlap's columns, so no
        // cell is visited twice. Moving {0, 0, 16, 16} to {4, 2, 20, 18} releases {0, 0, 4, 16}
        // and {4, 0, 16, 2}, then fills {16, 2, 20, 18} and {4, 16, 16, 18}.
        const int32_t strips[4][4] = {{old[0], old[1], ov[0], old[3]},
                                      {ov[2], old[1], old[2], old[3]},
                                      {ov[0], old[1], ov[2], ov[1]},
                                      {ov[0], ov[3], ov[2], old[3]}};
        for (const int32_t* s : strips)
            if (!RectEmpty(s))
                ZoneMapClearRect(zones, level, s);
        lw.originX += next[0] - old[0];
        lw.originY += next[1] - old[1];
        // Ring start and origin shift by the same amount, so a cell that stays keeps its position.
        // With width 16, ringX 14 and a move of 4 from origin 0, ringX becomes 2; cell 5 was at 19
        // mod 16 = 3 and is now at 2 + 5 - 4 = 3.
        lw.ringX = Mod(lw.ringX + next[0] - old[0], lw.width);
        lw.ringY = Mod(lw.ringY + next[1] - old[1], lw.height);
        memcpy(lw.window, next, sizeof(next));
        const int32_t fills[4][4] = {{next[0], next[1], ov[0], next[3]},
                                     {ov[2], next[1], next[2], next[3]},
                                     {ov[0], next[1], ov[2], ov[1]},
                                     {ov[0], ov[3], ov[2], next[3]}};
        for (const int32_t* s : fills)
            if (!RectEmpty(s))
                ZoneMapFillRect(zones, level, s);
        return;
    }
    ZoneMapSetWindow(zones, level, RectEmpty(next) ? nullptr : next);
}

void ZoneMapUpdate(IZones* zones, const MathVec3* eye, const MathVec3* target) {
    IZones::CZoneMap& map = zones->map;
    if (!map.full)
        return;
    if (eye->x != map.eye.x || eye->y != map.eye.y) {
        const int32_t ox = CellOf(map.eye.x), oy = CellOf(map.eye.y);
        const int32_t nx = CellOf(eye->x), ny = CellOf(eye->y);
        map.eye = *eye;
        map.m_propsInvalid = true;
        if (nx != ox || ny != oy) {
            const bool jump = nx - ox > 32 || ox - nx > 32 || ny - oy > 32 || oy - ny > 32;
            // Levels go from coarse to fine for the sake of the exclusion test. A level moves only
            // when the eye enters another cell of that level; the shift rounds down, so negative
            // cells group correctly too.
            for (unsigned level = ZONE_LEVEL_COUNT - 1; level >= 1; --level)
                if (jump || (nx >> level) != (ox >> level) || (ny >> level) != (oy >> level))
                    ZoneMapMoveWindow(zones, level, nx >> level, ny >> level);
            // Level 0 moves in steps of four cells to keep whole clusters in the window: an eye in
            // cell 13 centres it on cell 12.
            if (jump || (nx >> 2) != (ox >> 2) || (ny >> 2) != (oy >> 2))
                ZoneMapMoveWindow(zones, 0, (nx >> 2) << 2, (ny >> 2) << 2);
        }
    }
    // The target is kept in every update, also one that moves the eye: a
    // walking camera would otherwise fade props against a stale target.
    if (target->x != map.target.x || target->y != map.target.y || target->z != map.target.z) {
        map.target = *target;
        map.m_propsInvalid = true;
    }
    if (!map.m_propsInvalid)
        return;
    const MathVec3 d = {map.target.x - map.eye.x, map.target.y - map.eye.y, map.target.z - map.eye.z};
    map.targetDistance = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
    if (map.targetDistance > 0.0f)
        map.viewDir = {d.x / map.targetDistance, d.y / map.targetDistance, d.z / map.targetDistance};
    else
        map.viewDir = {0.0f, 0.0f, 0.0f};
    const MapRect& r = map.rect;
    // A visibility chunk is 32 cells of 96 units: an eye 7000 units from the left edge is in cell
    // 72 and chunk 2. Rows count from the top, hence the reversed y.
    const int32_t vcx = CellOf(Clamp(map.eye.x, r.x0, r.x1) - r.x0) >> 5;
    const int32_t vcy = CellOf(r.y1 - Clamp(map.eye.y, r.y0, r.y1)) >> 5;
    map.visibleProps[0].Truncate(0);
    map.visibleProps[1].Truncate(0);
    map.visibleClusters[0].Truncate(0);
    map.visibleClusters[1].Truncate(0);
    CollectVisible(zones, vcx, vcy);
    map.m_propsInvalid = false;
}

// Gives a new prop its opacity from distance alone, without the blocking test or the timer. The
// first test takes every distance of R or more, so the ramp is reached only when R is greater than
// F.
void ZonePropUpdateFade(IZones* zones, IZones::Prop* prop) {
    ASSERT_MSG(prop->mipLevel > 0, "level > 0");
    const IZones::CZoneMap& map = zones->map;
    const float R = ZoneMapDrawRadius(zones, prop->mipLevel);
    const float F = FadeStart(prop);
    const float dx = prop->position.x - map.eye.x, dy = prop->position.y - map.eye.y;
    const float d2 = dx * dx + dy * dy;
    if (d2 >= R * R)
        prop->opacity = 0.0f;
    else if (d2 > F * F)
        prop->opacity = Clamp((R - sqrtf(d2)) / (R - F), 0.0f, 1.0f);
    else
        prop->opacity = 1.0f;
}

// ZoneMapUpdate has to run first, as the lists may point at released props while m_propsInvalid is
// set. The reflection view skips the distance cut and the opacity update, and draws props with the
// opacity the other view last gave them.
void ZoneMapRender(IZones* zones, unsigned view, float t, float wind, uint32_t frame, TArray<HGrModel>* models) {
    IZones::CZoneMap& map = zones->map;
    ASSERT_MSG(!map.m_propsInvalid, "!m_propsInvalid");
    if (map.m_propsInvalid || !map.full)
        return;
    const unsigned v = view == MAP_VIEW_REFLECTION ? 1 : 0;
    uint32_t e = frame & 0xFF;
    for (IZones::Prop* prop : map.visibleProps[v]) {
        if (!prop->model)
            continue;
        if (v == 0) {
            ASSERT_MSG(prop->mipLevel > 0, "prop->mipLevel > 0");
            const float R = ZoneMapDrawRadius(zones, prop->mipLevel);
            const float dx = prop->position.x - map.eye.x, dy = prop->position.y - map.eye.y;
            if (!(dx * dx + dy * dy < R * R))
                continue;
        }
        float step = 0.0f;
        // A prop already drawn this frame, as when it shows in both views, gets a step of 0, so
        // its animation advances once. The factor index moves on only for props that do step.
        if (prop->lastFrame != frame)
            step = t * kSpeedFactor[++e & 3];
        // The count before the draw marks where this prop's models begin. The pointer is formed
        // after ModelDraw, because adding to the array may move it.
        const unsigned before = models->Count();
        ModelDraw(prop->model, step, models, v ? (unsigned)MODEL_DRAW_NO_DETAIL : 0u);
        if (v == 0)
            UpdateOpacity(zones, prop, t, models->Ptr() + before, models->Count() - before);
        prop->lastFrame = frame;
    }
    for (IZones::Cluster* cluster : map.visibleClusters[v]) {
        ZoneClusterFade(zones, cluster);
        if (cluster->flags & CLUSTER_FLAG_MULTITEXTURED)
            ZoneClusterSetTextureTransform(cluster);
        if (cluster->alpha && cluster->model)
            models->Add(cluster->model);
    }
    ZoneClustersAdvance(zones, t, wind);
}
