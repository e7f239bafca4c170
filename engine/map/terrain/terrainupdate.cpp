// Terrain update: the active rectangle of chunks around the eye, the work
// loop over the five queues within an allowance of work units, every
// task's phases with their costs, and the installs in batches.
//
// Every frame TerrainUpdate finds the eye's half-chunk cell.  A new
// half-cell starts a generation (the priority of what is queued now) and
// asks for the visible chunks to be rescheduled; a new chunk cell moves the
// active rectangle: chunks leaving it are released (their tasks dropped,
// their records to the free list), chunks entering it are scheduled (a
// Build, a Predecimate and a Texture task each, one Decimate task per
// call).  The work loop then runs the head task of the best queue while
// its allowance lasts; a step that costs more than what is left waits for
// the next update.  Chunks finished within one generation are installed
// together, when the first task of a later generation is about to run or
// when the queues ran empty, so neighbours never show half-stitched.
//
// Allowances are counted in thousands of work units (the burst of the
// eye's movement, the standing budget) and multiplied out in 64 bits.
#include <math.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/handle.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/map/mapvis.h"
#include "engine/map/terrain/terrainint.h"

namespace {

// Turns the eye's position into queued work on terrain chunks and finished work into installed
// models. TerrainUpdate, TerrainUpdateRebuild and TerrainUpdateRefresh raise the generation and
// queue tasks, and TerrainUpdateWork runs them through RunTask. Chunk flags record which queue or
// phase holds a chunk. The triangulate, stitch, model and install lists in updateMgr pass
// coordinates, not pointers, from step to step, and each entry is looked up in the grid again
// before use. TerrainUpdateInit has to run first, since the other calls compare against the cells,
// flags and priorities it sets.
uint32_t s_detailFactor = 1;

const float HALF_CELL = 1536.0f;
// Compared with a squared distance, which saves the square root. An eye that moved 1600 units
// gives 2560000 and counts as a teleport; 1500 units gives 2250000 and does not.
const float TELEPORT_D2 = 2359296.0f;       // 1536 squared
// Five thousand times the 1000-unit ceiling of one triangulation. ReleaseRect renews it before
// each further step of the Decimate task.
const int64_t UNLIMITED_UNITS = 5000000;

// The eye-neighbourhood table: the chunks to test per quarter, own last.
const int kNearOffsets[4][4][2] = {
    {{-1, -1}, {0, -1}, {-1, 0}, {0, 0}},
    {{0, -1}, {1, -1}, {1, 0}, {0, 0}},
    {{-1, 0}, {-1, 1}, {0, 1}, {0, 0}},
    {{1, 0}, {0, 1}, {1, 1}, {0, 0}},
};

// Rectangles are {x0, y0, x1, y1} with the ends excluded. Inverted ones count as empty too, so
// MoveActiveRect can form intersections and strips without checking them first.
bool RectEmpty(const uint32_t r[4]) {
    return r[0] >= r[2] || r[1] >= r[3];
}

// A null rectangle contains nothing, so a caller that passes no exception list excludes no chunk.
bool RectHas(const uint32_t* r, uint32_t x, uint32_t y) {
    return r && x >= r[0] && x < r[2] && y >= r[1] && y < r[3];
}

// Floor of a world difference over a cell size, kept in int range.
int32_t CellOf(float d, float cell) {
    float f = floorf(d / cell);
    // Written as a negated comparison so that a NaN also lands here and becomes the lowest cell;
    // converting it to an integer directly would be undefined.
    if (!(f > -1073741824.0f))
        f = -1073741824.0f;
    if (f > 1073741824.0f)
        f = 1073741824.0f;
    return (int32_t)f;
}

// The upper bound itself is a legal result because the values are used as excluded ends. The
// 64-bit argument lets callers subtract a radius from a cell near zero without wrapping.
uint32_t Clamp(int64_t v, uint32_t hi) {
    return v < 0 ? 0 : v > (int64_t)hi ? hi : (uint32_t)v;
}

// Returns null for a place outside the grid as well as for one with no record. Callers rely on the
// unsigned test: a column of 0 minus 1 wraps to 4294967295 and is rejected here.
TerrainChunk* Chunk(ITerrain* terrain, const uint32_t coord[2]) {
    if (coord[0] >= terrain->gridDims[0] || coord[1] >= terrain->gridDims[1])
        return nullptr;
    return terrain->chunkMgr.grid[coord[1] * terrain->gridDims[0] + coord[0]];
}

// Adds the tasks but sets no chunk flags. The caller sets the matching queued flags first, since
// ReleaseRect uses them to know which queues to search.
void QueueChunk(ITerrain* terrain, const uint32_t coord[2], bool light) {
    TerrainTaskMgr* tasks = &terrain->taskMgr;
    const uint32_t gen = terrain->updateMgr.generation;
    TaskMgrAdd(tasks, TASK_BUILD, gen, coord);
    TaskMgrAdd(tasks, TASK_PREDECIMATE, gen, coord);
    TaskMgrAdd(tasks, TASK_TEXTURE, gen, coord);
    if (light)
        TaskMgrAdd(tasks, TASK_LIGHT, gen, coord);
}

// The awaiting flag keeps a chunk on the list once, however many of its tasks finish before the
// next InstallAll. A chunk that is not built is ignored.
void AddInstall(TerrainUpdateMgr* u, TerrainChunk* chunk) {
    if (ChunkIsBuilt(chunk) && !chunk->FlagTest(CHUNK_FLAG_AWAITING_INSTALL)) {
        chunk->flags |= CHUNK_FLAG_AWAITING_INSTALL;
        u->installList.Add({chunk->coord[0], chunk->coord[1]});
    }
}

// Triangulation and several stitches may all touch one chunk. The flag lets it onto the list once,
// so its indices are built after the splits are done and not after each of them.
void AddModel(TerrainUpdateMgr* u, TerrainChunk* chunk) {
    if (!chunk->FlagTest(CHUNK_FLAG_AWAITING_MODELING)) {
        chunk->flags |= CHUNK_FLAG_AWAITING_MODELING;
        u->modelList.Add({chunk->coord[0], chunk->coord[1]});
    }
}

// ---- scheduling ----

// Schedules the chunks of rect not in except.
void ScheduleRect(ITerrain* terrain, const uint32_t rect[4], uint32_t flags, const uint32_t* except = nullptr) {
    if (RectEmpty(rect))
        return;
    bool queued = false;
    ChunkRectWalk walk;
    ChunkRectWalkInit(&walk, &terrain->chunkMgr, rect);
    TerrainChunk* slot;
    uint32_t coord[2];
    while (ChunkRectWalkNext(&walk, &slot, coord)) {
        if (RectHas(except, coord[0], coord[1]))
            continue;
        // The walk can yield an empty slot for a place that has no record yet, so the record is
        // taken from the manager here. A chunk whose Build is already waiting is passed over,
        // which keeps overlapping requests from queueing it twice.
        TerrainChunk* chunk = ChunkMgrAcquire(&terrain->chunkMgr, coord);
        if (!chunk || chunk->FlagTest(CHUNK_FLAG_QUEUED_BUILD))
            continue;
        chunk->flags |= CHUNK_FLAG_QUEUED_BUILD | CHUNK_FLAG_QUEUED_PREDECIMATE | CHUNK_FLAG_QUEUED_TEXTURE;
        if (flags & SCHEDULE_LIGHT)
            chunk->flags |= CHUNK_FLAG_QUEUED_LIGHT;
        if (flags & SCHEDULE_NEEDS_BOXES)
            chunk->flags |= CHUNK_FLAG_NEEDS_BOXES;
        QueueChunk(terrain, coord, (flags & SCHEDULE_LIGHT) != 0);
        queued = true;
    }
    // One Decimate task serves all chunks queued by this call, because it works from the shared
    // lists and not from a single coordinate. If nothing was queued, none is added.
    if (queued)
        TaskMgrAddDecimate(&terrain->taskMgr, TASK_DECIMATE, terrain->updateMgr.generation);
}

// Touches only chunks that are already built and takes no new records, unlike ScheduleRect. Near
// chunks may get a whole rebuild, others just a new texture.
void RefreshRect(ITerrain* terrain, const uint32_t rect[4], uint32_t flags) {
    if (RectEmpty(rect))
        return;
    const uint32_t gen = terrain->updateMgr.generation;
    bool rebuilt = false;
    ChunkRectWalk walk;
    ChunkRectWalkInit(&walk, &terrain->chunkMgr, rect);
    TerrainChunk* chunk;
    uint32_t coord[2];
    while (ChunkRectWalkNext(&walk, &chunk, coord)) {
        if (!chunk || !ChunkIsBuilt(chunk))
            continue;
        if (flags & SCHEDULE_LIGHT)
            TaskMgrAdd(&terrain->taskMgr, TASK_LIGHT, gen, coord);
        // Masking both flags and comparing with the near flag alone tests two things at once: the
        // chunk is near, and no Build is waiting for it. A near chunk with a queued Build falls
        // through to the texture branch.
        if ((flags & SCHEDULE_NEEDS_BOXES) &&
            (chunk->flags & (CHUNK_FLAG_QUEUED_BUILD | CHUNK_FLAG_NEAR)) == CHUNK_FLAG_NEAR) {
            chunk->flags |= CHUNK_FLAG_QUEUED_BUILD | CHUNK_FLAG_QUEUED_PREDECIMATE | CHUNK_FLAG_QUEUED_TEXTURE;
            QueueChunk(terrain, coord, false);
            rebuilt = true;
        } else if (!chunk->FlagTest(CHUNK_FLAG_QUEUED_TEXTURE)) {
            chunk->flags |= CHUNK_FLAG_QUEUED_TEXTURE;
            TaskMgrAdd(&terrain->taskMgr, TASK_TEXTURE, gen, coord);
        }
    }
    if (rebuilt)
        TaskMgrAddDecimate(&terrain->taskMgr, TASK_DECIMATE, gen);
}

// Declared ahead of its body because ReleaseRect has to drive the Decimate task itself.
bool RunDecimate(ITerrain* terrain, int64_t* allowance);

// Searches linearly, then overwrites the entry with the last one and drops the last. This changes
// the order, which does no harm because InstallAll takes the whole list at once.
void RemoveFromInstallList(TerrainUpdateMgr* u, const uint32_t coord[2]) {
    TerrainCoord* ptr = u->installList.begin();
    TerrainCoord* term = u->installList.end();
    while (ptr != term && !(ptr->x == coord[0] && ptr->y == coord[1]))
        ++ptr;
    ASSERT_MSG(ptr != term, "ptr != term");
    if (ptr == term)
        return;
    *ptr = u->installList.Top();
    u->installList.Pop();
}

// Releases the chunks of rect not in except.
void ReleaseRect(ITerrain* terrain, const uint32_t rect[4], const uint32_t* except = nullptr) {
    if (RectEmpty(rect))
        return;
    TerrainTaskMgr* tasks = &terrain->taskMgr;
    TerrainUpdateMgr* u = &terrain->updateMgr;
    // The Decimate task owns lists that may name these chunks: finish it.
    int64_t allowance = UNLIMITED_UNITS;
    // Each turn runs one phase, so a task takes up to three turns: triangulate, stitch, build
    // indices. The loop ends when Decimate is no longer the active task or a step reports that it
    // could not go on.
    while (tasks->m_activeTask == TASK_DECIMATE && RunDecimate(terrain, &allowance))
        allowance = UNLIMITED_UNITS;
    // A negative x means that no chunk is remembered. A remembered chunk that is about to leave is
    // forgotten here, unless the exception rectangle keeps it.
    if (u->vertexChunk[0] >= 0 && RectHas(rect, (uint32_t)u->vertexChunk[0], (uint32_t)u->vertexChunk[1]) &&
        !RectHas(except, (uint32_t)u->vertexChunk[0], (uint32_t)u->vertexChunk[1]))
        u->vertexChunk[0] = -1;
    int32_t* corner = terrain->texMgr.cornerOrderChunk;
    if (corner[0] >= 0 && RectHas(rect, (uint32_t)corner[0], (uint32_t)corner[1]) &&
        !RectHas(except, (uint32_t)corner[0], (uint32_t)corner[1]))
        corner[0] = -1;

    ChunkRectWalk walk;
    ChunkRectWalkInit(&walk, &terrain->chunkMgr, rect);
    TerrainChunk* chunk;
    uint32_t coord[2];
    while (ChunkRectWalkNext(&walk, &chunk, coord)) {
        if (!chunk || RectHas(except, coord[0], coord[1]))
            continue;
        // A chunk marked as building or texturing has a started task, which is the head of its
        // queue and whose queued flag was cleared on starting. It is therefore dropped as the head
        // and not searched for by coordinate; the texture buffers are given back first.
        if (chunk->FlagTest(CHUNK_FLAG_BUILDING)) {
            TaskMgrRemoveHead(tasks, TASK_BUILD);
            chunk->flags &= ~CHUNK_FLAG_BUILDING;
        } else if (chunk->FlagTest(CHUNK_FLAG_TEXTURING)) {
            TerrainTexFreeBuffers(&terrain->texMgr);
            TaskMgrRemoveHead(tasks, TASK_TEXTURE);
            chunk->flags &= ~CHUNK_FLAG_TEXTURING;
        }
        static const struct {
            uint32_t flag;
            unsigned queue;
        } queued[4] = {{CHUNK_FLAG_QUEUED_BUILD, TASK_BUILD},
                       {CHUNK_FLAG_QUEUED_PREDECIMATE, TASK_PREDECIMATE},
                       {CHUNK_FLAG_QUEUED_LIGHT, TASK_LIGHT},
                       {CHUNK_FLAG_QUEUED_TEXTURE, TASK_TEXTURE}};
        // Tasks that have not started can be anywhere in their queue, so they are found by
        // coordinate. The flags spare a search in queues that hold nothing for this chunk.
        for (const auto& q : queued)
            if (chunk->FlagTest(q.flag))
                TaskMgrRemoveChunk(tasks, q.queue, coord);
        chunk->flags &= ~CHUNK_FLAGS_QUEUED;
        if (chunk->FlagTest(CHUNK_FLAG_AWAITING_INSTALL))
            RemoveFromInstallList(u, coord);
        // Sides are paired as 0 with 1 and 2 with 3, so side ^ 1 is the same edge seen from the
        // neighbour. For side 2 the neighbour clears its link 3 and request bit 8. Without this it
        // would keep a pointer to a record that may be reused for another place.
        for (unsigned side = 0; side < 4; ++side)
            if (TerrainChunk* n = chunk->neighbors[side]) {
                n->neighbors[side ^ 1] = nullptr;
                n->edgeRequests &= (uint8_t)~(1u << (side ^ 1));
            }
        ChunkMgrRelease(&terrain->chunkMgr, coord);
    }
}

// Evaluates the level of each built chunk in the active rectangle for the stored eye, so u->eye
// has to be current. The request flag is cleared on entry, so one request gives one pass.
void RescheduleVisible(ITerrain* terrain) {
    TerrainUpdateMgr* u = &terrain->updateMgr;
    u->flags &= ~UPDATE_FLAG_RESCHEDULE;
    if (RectEmpty(u->activeRect))
        return;
    const uint32_t gen = u->generation;
    bool visited = false;
    ChunkRectWalk walk;
    ChunkRectWalkInit(&walk, &terrain->chunkMgr, u->activeRect);
    TerrainChunk* chunk;
    uint32_t coord[2];
    while (ChunkRectWalkNext(&walk, &chunk, coord)) {
        if (!chunk || !ChunkIsBuilt(chunk))
            continue;
        visited = true;
        unsigned change = 0;
        TerrainChunkEvalLevel(chunk, terrain, &u->eye, &change);
        // A change of 1 leads to a full rebuild and 2 to a new texture only. Either is skipped
        // when the same work is already queued.
        if (change == 1 && !chunk->FlagTest(CHUNK_FLAG_QUEUED_BUILD)) {
            chunk->flags |= CHUNK_FLAG_QUEUED_BUILD | CHUNK_FLAG_QUEUED_PREDECIMATE | CHUNK_FLAG_QUEUED_TEXTURE;
            QueueChunk(terrain, coord, false);
        } else if (change == 2 && !chunk->FlagTest(CHUNK_FLAG_QUEUED_TEXTURE)) {
            chunk->flags |= CHUNK_FLAG_QUEUED_TEXTURE;
            TaskMgrAdd(&terrain->taskMgr, TASK_TEXTURE, gen, coord);
        }
        // Box selection depends on the eye, so even a chunk whose level did not change gets it
        // again. The test comes after the branches above because a rebuild has already set this
        // flag and queued the task.
        if (!chunk->FlagTest(CHUNK_FLAG_QUEUED_PREDECIMATE)) {
            chunk->flags |= CHUNK_FLAG_QUEUED_PREDECIMATE;
            TaskMgrAdd(&terrain->taskMgr, TASK_PREDECIMATE, gen, coord);
        }
    }
    if (visited)
        TaskMgrAddDecimate(&terrain->taskMgr, TASK_DECIMATE, gen);
}

// Links run both ways, and only to built neighbours; a neighbour built later makes the link from
// its own side. Sides are 0 for x - 1, 1 for x + 1, 2 for y - 1 and 3 for y + 1.
void LinkNeighbours(ITerrain* terrain, TerrainChunk* chunk) {
    const int32_t dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
    for (unsigned side = 0; side < 4; ++side) {
        const uint32_t c[2] = {chunk->coord[0] + (uint32_t)dx[side], chunk->coord[1] + (uint32_t)dy[side]};
        TerrainChunk* n = Chunk(terrain, c);
        if (!n || !ChunkIsBuilt(n)) {
            chunk->neighbors[side] = nullptr;
            continue;
        }
        chunk->neighbors[side] = n;
        n->neighbors[side ^ 1] = chunk;
        // Splits waiting on either side of the shared edge are announced to the other chunk by a
        // request bit. For side 0, this chunk's splits set bit 1 (value 2) in the neighbour, and
        // the neighbour's set bit 0 here.
        if (chunk->edgeSplits[side].m_count)
            n->edgeRequests |= (uint8_t)(1u << (side ^ 1));
        if (n->edgeSplits[side ^ 1].m_count)
            chunk->edgeRequests |= (uint8_t)(1u << side);
    }
}

// The active rectangle for an eye in chunk cell (kx, ky).
void MoveActiveRect(ITerrain* terrain, int32_t kx, int32_t ky) {
    TerrainUpdateMgr* u = &terrain->updateMgr;
    uint32_t r = u->viewChunks * s_detailFactor;
    if (r > TERRAIN_MAX_RADIUS)
        r = TERRAIN_MAX_RADIUS;
    const uint32_t gx = terrain->gridDims[0], gy = terrain->gridDims[1];
    // The rectangle spans 2r + 1 cells before clamping. With r = 8, a cell of 10 gives columns 2
    // up to but not including 19, and a cell of 3 gives 0 up to 12. An eye far outside the map
    // gives an empty rectangle.
    const uint32_t n[4] = {Clamp((int64_t)kx - r, gx), Clamp((int64_t)ky - r, gy), Clamp((int64_t)kx + r + 1, gx),
                           Clamp((int64_t)ky + r + 1, gy)};
    uint32_t o[4];
    memcpy(o, u->activeRect, sizeof(o));
    const uint32_t oldRadius = u->activeRadius;
    // Stored before the early return, since near the map's borders a new radius can clamp to the
    // same rectangle.
    u->activeRadius = r;
    if (!memcmp(n, o, sizeof(o)))
        return;
    // Intersection of the old and the new rectangle. Chunks inside it stay as they are.
    const uint32_t in[4] = {o[0] > n[0] ? o[0] : n[0], o[1] > n[1] ? o[1] : n[1], o[2] < n[2] ? o[2] : n[2],
                            o[3] < n[3] ? o[3] : n[3]};
    // No overlap, so the old rectangle goes completely and the new one is scheduled completely.
    if (RectEmpty(in)) {
        ReleaseRect(terrain, o);
        ScheduleRect(terrain, n, 0);
    } else if (oldRadius != r) {
        // A changed radius can grow or shrink both sides of an axis, which
        // the strips below do not cover: take the whole differences.
        ReleaseRect(terrain, o, n);
        ScheduleRect(terrain, n, 0, o);
    } else {
        uint32_t s[4];
        // Column strip of O, then its row strip between I.x0 and I.x1.
        if (in[0] == o[0]) {
            const uint32_t a[4] = {in[2], o[1], o[2], o[3]};
            memcpy(s, a, sizeof(s));
        } else {
            const uint32_t a[4] = {o[0], o[1], in[0], o[3]};
            memcpy(s, a, sizeof(s));
        }
        ReleaseRect(terrain, s);
        if (in[1] == o[1]) {
            const uint32_t a[4] = {in[0], in[3], in[2], o[3]};
            memcpy(s, a, sizeof(s));
        } else {
            const uint32_t a[4] = {in[0], o[1], in[2], in[1]};
            memcpy(s, a, sizeof(s));
        }
        ReleaseRect(terrain, s);
        // The same split for the new rectangle. In the example of columns 4 to 21, the left edge
        // equals the intersection's, so columns 19 to 21 are scheduled. The row strip stops at the
        // intersection's columns so that the corner is not handled twice.
        if (in[0] == n[0]) {
            const uint32_t a[4] = {in[2], n[1], n[2], n[3]};
            memcpy(s, a, sizeof(s));
        } else {
            const uint32_t a[4] = {n[0], n[1], in[0], n[3]};
            memcpy(s, a, sizeof(s));
        }
        ScheduleRect(terrain, s, 0);
        if (in[1] == n[1]) {
            const uint32_t a[4] = {in[0], in[3], in[2], n[3]};
            memcpy(s, a, sizeof(s));
        } else {
            const uint32_t a[4] = {in[0], n[1], in[2], in[1]};
            memcpy(s, a, sizeof(s));
        }
        ScheduleRect(terrain, s, 0);
    }
    // Empty rectangles are stored in a single form, all zeros, whichever side of the map the eye
    // is on.
    if (RectEmpty(n))
        memset(u->activeRect, 0, sizeof(u->activeRect));
    else
        memcpy(u->activeRect, n, sizeof(u->activeRect));
}

// Installs whatever is waiting in one pass and empties the list. An entry whose chunk is gone,
// unbuilt or no longer flagged is reported by the assertion and skipped.
void InstallAll(ITerrain* terrain) {
    TerrainUpdateMgr* u = &terrain->updateMgr;
    for (unsigned i = 0; i < u->installList.Count(); ++i) {
        const uint32_t coord[2] = {u->installList[i].x, u->installList[i].y};
        TerrainChunk* chunk = Chunk(terrain, coord);
        const bool ok = chunk && ChunkIsBuilt(chunk) && chunk->FlagTest(CHUNK_FLAG_AWAITING_INSTALL);
        ASSERT_MSG(ok, "ChunkIsBuilt(chunk) && chunk->FlagTest(CHUNK_FLAG_AWAITING_INSTALL)");
        if (ok)
            TerrainChunkInstall(chunk, terrain);
    }
    u->installList.SetCount(0);
}

// ---- task handlers: false when the allowance left is too small ----

bool RunBuild(ITerrain* terrain, int64_t* allowance) {
    TerrainTaskMgr* tasks = &terrain->taskMgr;
    TerrainUpdateMgr* u = &terrain->updateMgr;
    auto* task = static_cast<ITerrain::BuildTask*>(TaskMgrHead(tasks, TASK_BUILD));
    TerrainChunk* chunk = Chunk(terrain, task->coord);
    switch (task->phase) {
        case 0: {
            ASSERT_MSG(chunk, "chunk");
            if (!chunk) {
                TaskMgrRemoveHead(tasks, TASK_BUILD);
                return true;
            }
            // The cost is compared before anything is changed, here and in the other handlers. A
            // step that is refused can thus be started again from the same state later.
            const int64_t cost = chunk->FlagTest(CHUNK_FLAG_NEAR) ? 1000 : 120;
            if (*allowance < cost)
                return false;
            *allowance -= cost;
            // Only a chunk's first Build places and links it; a rebuild keeps its position and
            // neighbours. The built flag comes last because the other handlers take it as leave to
            // use the chunk.
            if (!ChunkIsBuilt(chunk)) {
                ChunkSetPosition(chunk, task->coord, terrain->mapRect);
                LinkNeighbours(terrain, chunk);
                TerrainBlockGrid* h = &terrain->mapMgr.heights;
                // A chunk covers 32 height cells a side and shares its border points with its
                // neighbours. Chunk (2, 1) starts at (64, 32) and reads the corners (64, 32), (96,
                // 32), (64, 64) and (96, 64).
                const uint32_t x = 32 * task->coord[0], y = 32 * task->coord[1];
                ChunkSetCornerAltitudes(chunk, *TerrainHeightAt(h, x, y), *TerrainHeightAt(h, x + 32, y),
                                        *TerrainHeightAt(h, x, y + 32), *TerrainHeightAt(h, x + 32, y + 32));
                unsigned change = 0;
                TerrainChunkEvalLevel(chunk, terrain, &u->eye, &change);
                chunk->flags |= CHUNK_FLAG_BUILT;
            }
            if (chunk->FlagTest(CHUNK_FLAG_NEAR))
                TerrainChunkBuildGeometry(u, terrain, task->coord);
            else
                TerrainChunkBuildFarGeometry(u, terrain, task->coord);
            // Moves the chunk from waiting to started. ReleaseRect depends on this exchange to
            // choose between dropping the queue's head and searching for the task.
            chunk->flags = (chunk->flags & ~CHUNK_FLAG_QUEUED_BUILD) | CHUNK_FLAG_BUILDING;
            task->phase = 1;
            return true;
        }
        case 1: {
            const bool built = chunk && ChunkIsBuilt(chunk);
            ASSERT_MSG(built, "ChunkIsBuilt(chunk)");
            if (!built) {
                TaskMgrRemoveHead(tasks, TASK_BUILD);
                return true;
            }
            const bool isNear = chunk->FlagTest(CHUNK_FLAG_NEAR);
            const bool boxes = chunk->FlagTest(CHUNK_FLAG_NEEDS_BOXES);
            // Building the error and peak boxes dominates the price: a far chunk costs 970 with
            // them and 100 without, a near one 1000 and 130.
            const int64_t cost = boxes ? (isNear ? 1000 : 970) : (isNear ? 130 : 100);
            if (*allowance < cost)
                return false;
            *allowance -= cost;
            if (boxes) {
                TerrainChunkErrorBuild(terrain, task->coord);
                TerrainChunkPeakBuild(terrain, task->coord);
                chunk->flags &= ~CHUNK_FLAG_NEEDS_BOXES;
            }
            HGrGeoset geoset = nullptr;
            if (isNear) {
                ASSERT_MSG(u->nearVertices, "vertex");
                if (u->nearVertices) {
                    uint16_t* indices = static_cast<uint16_t*>(ALLOC(NEAR_INDICES * sizeof(uint16_t), 0));
                    // Each group of four vertices becomes two triangles that share an edge. Group
                    // 1 starts at vertex 4 and gives 4, 5, 6 and 6, 5, 7. Six indices are written
                    // per four vertices, so NEAR_INDICES must be at least one and a half times
                    // NEAR_VERTICES, and the vertex numbers must fit in 16 bits.
                    for (unsigned k = 0; k < NEAR_VERTICES / 4; ++k) {
                        uint16_t* q = indices + 6 * k;
                        const uint16_t v = (uint16_t)(4 * k);
                        q[0] = v;
                        q[1] = (uint16_t)(v + 1);
                        q[2] = (uint16_t)(v + 2);
                        q[3] = (uint16_t)(v + 2);
                        q[4] = (uint16_t)(v + 1);
                        q[5] = (uint16_t)(v + 3);
                    }
                    geoset = GrGeosetCreate(NEAR_VERTICES, GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORDS(4),
                                            u->nearVertices, NEAR_INDICES, indices,
                                            GR_GEOSET_TAKE_VERTICES | GR_GEOSET_TAKE_INDICES);
                    // The take flags hand both arrays to the geoset, so the pointer is dropped
                    // here; otherwise TerrainUpdateDestroy would free the vertices a second time.
                    u->nearVertices = nullptr;
                }
            } else {
                // The far vertices are a fixed array inside the update manager, so no take flags
                // are passed. The geoset starts without indices.
                geoset = GrGeosetCreate(CHUNK_VERTICES, GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORDS(1),
                                        u->farVertices, 0, nullptr, 0);
            }
            ChunkSetGeoset(chunk, geoset);
            // The local handle is closed only after the chunk has been given the geoset. It is
            // null when a near chunk had no vertices to hand over.
            if (geoset)
                HandleClose(geoset);
            chunk->flags = (chunk->flags & ~CHUNK_FLAG_BUILDING) | CHUNK_FLAG_MODELED;
            AddInstall(u, chunk);
            TaskMgrRemoveHead(tasks, TASK_BUILD);
            return true;
        }
        default:
            AssertFail("No valid case for switch variable 'task->phase'", __FILE__, __LINE__);
            TaskMgrRemoveHead(tasks, TASK_BUILD);
            return true;
    }
}

// Lets the chunk select its boxes for the current eye and passes it the triangulate list, which
// the Decimate task works through later. A chunk that is missing or not built loses its task at no
// cost.
bool RunPredecimate(ITerrain* terrain, int64_t* allowance) {
    TerrainTaskMgr* tasks = &terrain->taskMgr;
    auto* task = static_cast<ITerrain::PredecimateTask*>(TaskMgrHead(tasks, TASK_PREDECIMATE));
    TerrainChunk* chunk = Chunk(terrain, task->coord);
    if (chunk && ChunkIsBuilt(chunk)) {
        if (*allowance < 45)
            return false;
        *allowance -= 45;
        chunk->flags &= ~CHUNK_FLAG_QUEUED_PREDECIMATE;
        TerrainChunkSelectBoxes(chunk, &terrain->updateMgr.eye, &terrain->updateMgr.triangulateList);
    }
    TaskMgrRemoveHead(tasks, TASK_PREDECIMATE);
    return true;
}

// A fixed 200 units plus about 1.4 per leaf of the root box, in integer arithmetic. No leaves cost
// 200, 100 leaves cost 348100 / 1024 = 339, and from 572 leaves on the cap of 1000 applies.
int64_t TriangulateCost(const TerrainChunk* chunk) {
    const int64_t q = chunk->boxes[0].leafCount;
    const int64_t cost = (q * 1433 + 204800) / 1024;
    return cost < 1000 ? cost : 1000;
}

// Works through three shared lists in three phases. The positions live in the update manager and
// advance only after an entry is done, so a refusal for lack of allowance resumes at the same
// entry in a later update.
bool RunDecimate(ITerrain* terrain, int64_t* allowance) {
    TerrainTaskMgr* tasks = &terrain->taskMgr;
    TerrainUpdateMgr* u = &terrain->updateMgr;
    auto* task = static_cast<ITerrain::DecimateTask*>(TaskMgrHead(tasks, TASK_DECIMATE));
    switch (task->phase) {
        case 0:
            // The count is read again on every turn and the entry is copied out, because
            // TerrainChunkTriangulate receives this same list and may extend it while it is being
            // walked.
            while (u->triangulateIndex < u->triangulateList.Count()) {
                const TerrainCoord c = u->triangulateList[u->triangulateIndex];
                const uint32_t coord[2] = {c.x, c.y};
                TerrainChunk* chunk = Chunk(terrain, coord);
                if (chunk && ChunkIsBuilt(chunk)) {
                    const int64_t cost = TriangulateCost(chunk);
                    if (*allowance < cost)
                        return false;
                    *allowance -= cost;
                    TerrainChunkTriangulate(chunk, terrain->gridDims, &u->triangulateList, &u->stitchList);
                    TerrainChunkPostStitch(chunk, &u->stitchList);
                    AddModel(u, chunk);
                    AddInstall(u, chunk);
                }
                ++u->triangulateIndex;
            }
            // The stitching phase is skipped when no chunk asked for it.
            task->phase = u->stitchList.Count() ? 1 : 2;
            return true;
        case 1:
            while (u->stitchIndex < u->stitchList.Count()) {
                const TerrainStitch e = u->stitchList[u->stitchIndex];
                const uint32_t coord[2] = {e.x, e.y};
                TerrainChunk* chunk = Chunk(terrain, coord);
                const int32_t dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
                TerrainChunk* n = nullptr;
                // The direction indexes the offset tables, so values of 4 and above are kept out.
                // They leave the neighbour null and the entry is passed over.
                if (e.direction < 4) {
                    const uint32_t nc[2] = {e.x + (uint32_t)dx[e.direction], e.y + (uint32_t)dy[e.direction]};
                    n = Chunk(terrain, nc);
                }
                if (chunk && ChunkIsBuilt(chunk) && n && ChunkIsBuilt(n)) {
                    if (*allowance < 5)
                        return false;
                    *allowance -= 5;
                    TerrainChunkStitchEdge(chunk, terrain->gridDims, n, e.direction, &u->stitchList);
                    // It is the neighbour across the edge that is queued for new indices and
                    // installation here; the chunk named by the entry was queued when it was
                    // triangulated.
                    AddModel(u, n);
                    AddInstall(u, n);
                }
                ++u->stitchIndex;
            }
            task->phase = 2;
            return true;
        case 2:
            while (u->modelIndex < u->modelList.Count()) {
                const TerrainCoord c = u->modelList[u->modelIndex];
                const uint32_t coord[2] = {c.x, c.y};
                TerrainChunk* chunk = Chunk(terrain, coord);
                if (chunk && ChunkIsBuilt(chunk)) {
                    const int64_t q = chunk->boxes[0].leafCount;
                    // A hundred units plus one per leaf, capped at 1000: 300 leaves cost 400.
                    const int64_t cost = q + 100 < 1000 ? q + 100 : 1000;
                    if (*allowance < cost)
                        return false;
                    *allowance -= cost;
                    TerrainChunkBuildIndices(chunk);
                }
                ++u->modelIndex;
            }
            TaskMgrRemoveHead(tasks, TASK_DECIMATE);
            // The lists and positions are reset together, only after the last phase. A position
            // left over would make the next Decimate task skip the first entries of its lists.
            u->stitchList.SetCount(0);
            u->triangulateList.SetCount(0);
            u->modelList.SetCount(0);
            u->stitchIndex = u->triangulateIndex = u->modelIndex = 0;
            return true;
        default:
            AssertFail("No valid case for switch variable 'phase'", __FILE__, __LINE__);
            TaskMgrRemoveHead(tasks, TASK_DECIMATE);
            return true;
    }
}

// Done in a single step at a flat 1000 units. The lighting flag is therefore set only while
// TerrainIntensityUpdate runs.
bool RunLight(ITerrain* terrain, int64_t* allowance) {
    TerrainTaskMgr* tasks = &terrain->taskMgr;
    auto* task = static_cast<ITerrain::LightTask*>(TaskMgrHead(tasks, TASK_LIGHT));
    TerrainChunk* chunk = Chunk(terrain, task->coord);
    if (chunk && ChunkIsBuilt(chunk)) {
        if (*allowance < 1000)
            return false;
        *allowance -= 1000;
        chunk->flags = (chunk->flags & ~CHUNK_FLAG_QUEUED_LIGHT) | CHUNK_FLAG_LIGHTING;
        const uint32_t x = 32 * task->coord[0], y = 32 * task->coord[1];
        // Thirty-two cells have 33 grid points across, so the far border is included. Chunk (1, 0)
        // gives {32, 0, 65, 33}.
        const uint32_t rect[4] = {x, y, x + 33, y + 33};
        TerrainIntensityUpdate(terrain, rect);
        chunk->flags &= ~CHUNK_FLAG_LIGHTING;
    }
    TaskMgrRemoveHead(tasks, TASK_LIGHT);
    return true;
}

// Only phase 0 advances the task here. The steps of phases 1 to 4 have to move it on themselves,
// and TerrainUpdateTextureHead gives them the task to do so.
bool RunTexture(ITerrain* terrain, int64_t* allowance) {
    TerrainTaskMgr* tasks = &terrain->taskMgr;
    auto* task = static_cast<ITerrain::TextureTask*>(TaskMgrHead(tasks, TASK_TEXTURE));
    TerrainChunk* chunk = Chunk(terrain, task->coord);
    switch (task->phase) {
        case 0:
            if (chunk && ChunkIsBuilt(chunk)) {
                // The level is recorded when the task starts, so the texture keeps a fixed level
                // even if the chunk is evaluated again before the last phase.
                chunk->texLodLevel = chunk->lodLevel;
                chunk->flags = (chunk->flags & ~CHUNK_FLAG_QUEUED_TEXTURE) | CHUNK_FLAG_TEXTURING;
                TerrainTexCornerOrder(terrain, task->coord);
                task->phase = 1;
            } else {
                TaskMgrRemoveHead(tasks, TASK_TEXTURE);
            }
            return true;
        case 1:
            return TerrainTexShadowStep(terrain, allowance);
        case 2:
            return TerrainTexLightStep(terrain, allowance);
        case 3:
            return TerrainBlendLoStep(terrain, allowance);
        case 4:
            return TerrainBlendLoMips(terrain, allowance);
        case 5: {
            ASSERT_MSG(chunk, "chunk");
            if (chunk) {
                // Only the last phase differs between near and far chunks. Until it reports
                // completion the task stays at the head with the texturing flag set, so it can be
                // continued or dropped by ReleaseRect.
                const bool done = chunk->FlagTest(CHUNK_FLAG_NEAR) ? TerrainTexMaterialsNear(terrain, allowance)
                                                                   : TerrainTexMaterialsFar(terrain, allowance);
                if (!done)
                    return false;
                AddInstall(&terrain->updateMgr, chunk);
                chunk->flags &= ~CHUNK_FLAG_TEXTURING;
            }
            TaskMgrRemoveHead(tasks, TASK_TEXTURE);
            return true;
        }
        default:
            AssertFail("No valid case for switch variable 'task->phase'", __FILE__, __LINE__);
            TaskMgrRemoveHead(tasks, TASK_TEXTURE);
            return true;
    }
}

// Passes on the handler's answer: true means that progress was made or the task was removed, false
// ends the work loop for this call. An unknown task type also gives false, so it cannot spin.
bool RunTask(ITerrain* terrain, int64_t* allowance) {
    switch (terrain->taskMgr.m_activeTask) {
        case TASK_BUILD:
            return RunBuild(terrain, allowance);
        case TASK_PREDECIMATE:
            return RunPredecimate(terrain, allowance);
        case TASK_DECIMATE:
            return RunDecimate(terrain, allowance);
        case TASK_LIGHT:
            return RunLight(terrain, allowance);
        case TASK_TEXTURE:
            return RunTexture(terrain, allowance);
        default:
            AssertFail("No valid case for switch variable 'taskType'", __FILE__, __LINE__);
            return false;
    }
}

}  // namespace

// ---- the update manager ----

void TerrainUpdateInit(ITerrain* terrain) {
    TerrainUpdateMgr* u = &terrain->updateMgr;
    u->installPriority = 0;
    memset(u->activeRect, 0, sizeof(u->activeRect));
    u->generation = 0;
    u->burst = TERRAIN_BURST_DEFAULT;
    u->budget = TERRAIN_BURST_DEFAULT;
    u->vertexChunk[0] = u->vertexChunk[1] = -1;
    u->eye = {-50000.0f, 50000.0f, 0.0f};
    u->target = {0.0f, 0.0f, 0.0f};
    // CellOf never returns less than -1073741824, so these values match no real cell. The first
    // TerrainUpdate therefore always sees a new cell and sets up the active rectangle.
    u->eyeChunk[0] = u->eyeChunk[1] = INT32_MIN;
    u->eyeHalfCell[0] = u->eyeHalfCell[1] = INT32_MIN;
    u->flags = 0;
    u->modelIndex = u->stitchIndex = u->triangulateIndex = 0;
    memset(u->farVertices, 0, sizeof(u->farVertices));
    u->nearVertices = nullptr;
    u->viewChunks = 8;
    u->activeRadius = 0;
}

// Near vertices are still held here if a Build task stopped between its two phases, before a
// geoset took them over.
void TerrainUpdateDestroy(ITerrain* terrain) {
    TerrainUpdateMgr* u = &terrain->updateMgr;
    u->installList.Clear();
    u->modelList.Clear();
    u->stitchList.Clear();
    u->triangulateList.Clear();
    if (u->nearVertices)
        FREE(u->nearVertices);
    u->nearVertices = nullptr;
}

void TerrainUpdateWork(ITerrain* terrain, uint32_t value) {
    TerrainUpdateMgr* u = &terrain->updateMgr;
    TerrainTaskMgr* tasks = &terrain->taskMgr;
    if (u->flags & UPDATE_FLAG_OFF)
        return;
    if (!tasks->taskCount) {
        // A reschedule can fill the empty queues, which is why the task count is tested again
        // below before giving up.
        if (u->flags & UPDATE_FLAG_RESCHEDULE)
            RescheduleVisible(terrain);
        if (!tasks->taskCount) {
            // The last task of a generation may have used up the allowance
            // before its chunks were installed.
            if (u->installList.Count())
                InstallAll(terrain);
            return;
        }
    }
    // A value of 0 selects the larger of the standing budget and the eye's burst. No step priced
    // in this code costs more than 1000 units, so even a value of 1 is enough to pay for one.
    const uint32_t thousands = value ? value : (u->budget > u->burst ? u->budget : u->burst);
    int64_t allowance = 1000 * (int64_t)thousands;
    // A teleport burst serves one call. Other raised bursts sink by one per call until they reach
    // the default.
    u->burst = u->burst == TERRAIN_BURST_TELEPORT ? TERRAIN_BURST_DEFAULT
               : u->burst > TERRAIN_BURST_DEFAULT + 1 ? u->burst - 1
                                                      : TERRAIN_BURST_DEFAULT;
    if (allowance <= 0)
        return;
    bool ok = true;
    while (ok && allowance > 0) {
        const uint32_t p = TaskMgrBestPriority(tasks);
        // A different priority means that the tasks of the previous generation are through. With
        // priorities 4, 4, 5 the installs happen before the task of 5 runs, and only then are the
        // levels evaluated again.
        if (p != u->installPriority) {
            InstallAll(terrain);
            u->installPriority = p;
            if (u->flags & UPDATE_FLAG_RESCHEDULE)
                RescheduleVisible(terrain);
        }
        if (tasks->m_activeTask == TASK_NONE)
            break;
        ok = RunTask(terrain, &allowance);
        if (!tasks->taskCount) {
            // With nothing queued, no task carries an old priority and the generations can restart
            // at zero. The stored priority is set to the largest value so that the next task's
            // differs from it and waiting chunks are installed first.
            u->generation = 0;
            u->installPriority = 0xFFFFFFFFu;
        }
    }
}

// Queues the rectangle under a new generation, then refreshes a strip up to two columns wide to
// its right, cut to the active rectangle. A rectangle ending at column 5 refreshes columns 5 and
// 6. Near chunks in the strip are rebuilt, the others retextured.
void TerrainUpdateRebuild(ITerrain* terrain, const uint32_t rect[4], uint32_t flags) {
    TerrainUpdateMgr* u = &terrain->updateMgr;
    ++u->generation;
    ScheduleRect(terrain, rect, flags);
    const uint32_t* a = u->activeRect;
    if (rect[2] < a[2]) {
        const uint32_t strip[4] = {rect[2] > a[0] ? rect[2] : a[0], rect[1] > a[1] ? rect[1] : a[1],
                                   rect[2] + 2 < a[2] ? rect[2] + 2 : a[2], rect[3] < a[3] ? rect[3] : a[3]};
        RefreshRect(terrain, strip, SCHEDULE_NEEDS_BOXES);
    }
}

void TerrainUpdateRefresh(ITerrain* terrain, const uint32_t rect[4], uint32_t flags) {
    ++terrain->updateMgr.generation;
    RefreshRect(terrain, rect, flags);
}

// Makes one call with the flush allowance and does not loop. It does nothing while updating is
// switched off, because TerrainUpdateWork returns at once.
void TerrainUpdateFlush(ITerrain* terrain) {
    if (terrain->taskMgr.taskCount)
        TerrainUpdateWork(terrain, TERRAIN_FLUSH_VALUE);
}

void TerrainUpdateEnsureChunk(ITerrain* terrain, TerrainChunk* chunk, uint32_t budget) {
    TerrainUpdateMgr* u = &terrain->updateMgr;
    const uint32_t off = u->flags & UPDATE_FLAG_OFF;
    // The off flag is lifted for the duration and restored at the end. With it set,
    // TerrainUpdateWork would return without progress and the loop below would never finish.
    u->flags &= ~UPDATE_FLAG_OFF;
    if (u->burst == TERRAIN_BURST_TELEPORT) {
        TerrainUpdateWork(terrain, TERRAIN_FLUSH_VALUE);
    } else {
        // Empty queues leave nothing that could triangulate the chunk.
        while (chunk->FlagTest(CHUNK_FLAG_UNTRIANGULATED) && terrain->taskMgr.taskCount)
            TerrainUpdateWork(terrain, budget);
    }
    u->flags |= off;
}

// Rounds to whole chunks and keeps 3 to 4096; a NaN fails the first comparison and gives 3. The
// active rectangle does not change here but when the eye next enters another chunk cell, where
// TERRAIN_MAX_RADIUS limits it further.
void TerrainUpdateSetViewDistance(ITerrain* terrain, float distance) {
    const float chunks = nearbyintf(distance / (float)TERRAIN_CHUNK_UNITS);
    terrain->updateMgr.viewChunks = chunks > 3.0f ? (chunks < 4096.0f ? (uint32_t)chunks : 4096u) : 3u;
}

ITerrain::TextureTask* TerrainUpdateTextureHead(ITerrain* terrain) {
    return static_cast<ITerrain::TextureTask*>(TaskMgrHead(&terrain->taskMgr, TASK_TEXTURE));
}

uint32_t TerrainGetDetailFactor() {
    return s_detailFactor;
}

// ---- public operations ----

void TerrainUpdate(ITerrain* terrain, const MathVec3* eye, const MathVec3* target, bool doWork) {
    if (!TerrainCheck(terrain))
        return;
    TerrainUpdateMgr* u = &terrain->updateMgr;
    const float* rect = terrain->mapRect;
    // Rows count downwards from the map's top edge, so y is subtracted from the upper bound while
    // x is measured from the left.
    const int32_t hy = CellOf(rect[3] - eye->y, HALF_CELL);
    const int32_t hx = CellOf(eye->x - rect[0], HALF_CELL);
    const int32_t cx = hx / 2, cy = hy / 2;
    // Parities by floor modulo, so an eye left of or above the map still
    // picks a row of the table.
    const unsigned q = 2 * (unsigned)(hy & 1) + (unsigned)(hx & 1);
    bool isNear = false;
    for (unsigned k = 0; k < 4 && !isNear; ++k) {
        const int64_t x = (int64_t)cx + kNearOffsets[q][k][0], y = (int64_t)cy + kNearOffsets[q][k][1];
        if (x < 0 || y < 0 || x >= terrain->gridDims[0] || y >= terrain->gridDims[1])
            continue;
        const uint32_t c[2] = {(uint32_t)x, (uint32_t)y};
        TerrainChunk* chunk = Chunk(terrain, c);
        isNear = chunk && chunk->FlagTest(CHUNK_FLAG_NEAR_PENDING);
    }
    u->flags = isNear ? u->flags | UPDATE_FLAG_NEAR_PENDING : u->flags & ~UPDATE_FLAG_NEAR_PENDING;

    const float dx = u->eye.x - eye->x, dy = u->eye.y - eye->y;
    const float d2 = dx * dx + dy * dy;
    // Distance outranks a pending near chunk, which in turn outranks the default.
    uint32_t burst = d2 > TELEPORT_D2 ? TERRAIN_BURST_TELEPORT
                     : isNear           ? TERRAIN_BURST_NEAR
                                      : TERRAIN_BURST_DEFAULT;
    // The previous call did no work, so its burst was never spent. Keeping the larger of the two
    // stops a teleport seen in such a call from being lost.
    if (u->flags & UPDATE_FLAG_NO_WORK) {
        burst = burst > u->burst ? burst : u->burst;
        u->flags &= ~UPDATE_FLAG_NO_WORK;
    }
    u->burst = burst;
    if (!doWork)
        u->flags |= UPDATE_FLAG_NO_WORK;

    if (hx != u->eyeHalfCell[0] || hy != u->eyeHalfCell[1]) {
        ++u->generation;
        u->eyeHalfCell[0] = hx;
        u->eyeHalfCell[1] = hy;
        // Computed by flooring over the whole chunk size, so an eye 100 units left of the map is
        // in cell -1 and not in cell 0.
        const int32_t kx = CellOf(eye->x - rect[0], (float)TERRAIN_CHUNK_UNITS);
        const int32_t ky = CellOf(rect[3] - eye->y, (float)TERRAIN_CHUNK_UNITS);
        if (kx != u->eyeChunk[0] || ky != u->eyeChunk[1]) {
            u->eyeChunk[0] = kx;
            u->eyeChunk[1] = ky;
            MoveActiveRect(terrain, kx, ky);
        }
        // Only a request: TerrainUpdateWork carries it out at a change of priority or when its
        // queues are empty.
        u->flags |= UPDATE_FLAG_RESCHEDULE;
    }
    u->eye = *eye;
    u->target = *target;
    if (doWork)
        TerrainUpdateWork(terrain, 0);
}

// Appends to the caller's list without emptying it. A chunk is drawn if it lies in the active
// rectangle, is built, and has its bit set in the coarsest visibility level.
void TerrainRender(ITerrain* terrain, unsigned view, TArray<HGrModel>* models) {
    if (!TerrainCheck(terrain))
        return;
    ASSERT_MSG(models, "models");
    if (!models)
        return;
    const uint32_t* rect = terrain->updateMgr.activeRect;
    ASSERT_MSG(rect[0] <= rect[2] && rect[1] <= rect[3], "MathRectIsValid(rect)");
    if (RectEmpty(rect))
        return;
    // Two places per chunk, one for the model and one for the debug model.
    models->Reserve(models->Count() + 2 * (rect[2] - rect[0]) * (rect[3] - rect[1]));
    // The visibility window's own origin: it follows the eye clamped into
    // the map, which the eye's chunk does not.
    float wx = 0, wy = 0;
    MapVisGetWindowOrigin(&wx, &wy);
    const int32_t ox = (int32_t)nearbyintf((wx - terrain->mapRect[0]) / (float)TERRAIN_CHUNK_UNITS);
    const int32_t oy = (int32_t)nearbyintf((terrain->mapRect[3] - wy) / (float)TERRAIN_CHUNK_UNITS);
    const uint32_t* end = nullptr;
    // An unknown view falls back to the content map. The last level is used because one of its
    // bits corresponds to one chunk.
    const uint32_t* rows = MapVisGetLevel(view < MAP_VIS_TYPES ? view : MAP_VIS_CONTENT, MAP_VIS_LEVELS - 1, &end);
    const int32_t side = (int32_t)(MAP_CX >> (MAP_VIS_LEVELS - 1));
    ChunkRectWalk walk;
    ChunkRectWalkInit(&walk, &terrain->chunkMgr, rect);
    TerrainChunk* chunk;
    uint32_t coord[2];
    while (ChunkRectWalkNext(&walk, &chunk, coord)) {
        // Turns map coordinates into window coordinates. With the origin at chunk (8, 5), chunk
        // (12, 9) is row 4, bit 4 and tests rows[4] against 16. Rows and bits outside the window
        // are rejected first, since a negative shift would be undefined.
        const int32_t row = (int32_t)coord[1] - oy, bit = (int32_t)coord[0] - ox;
        if (row < 0 || bit < 0 || row >= side || bit >= side || !rows || rows + row >= end)
            continue;
        if (!(rows[row] & (1u << bit)) || !chunk || !ChunkIsBuilt(chunk))
            continue;
        // Has to come before debugModel is read below, since it may change it.
        TerrainChunkUpdateDebugModel(chunk, terrain);
        if (chunk->model)
            models->Add(chunk->model);
        if (chunk->debugModel)
            models->Add(chunk->debugModel);
    }
}

void TerrainSetBudget(ITerrain* terrain, unsigned index) {
    if (!TerrainCheck(terrain))
        return;
    ASSERT_MSG(index < MAP_TERRAIN_BUDGETS, "budget < MAP_TERRAIN_BUDGETS");
    // Thousands of units, as the eye's burst: 3000, 5000 and unlimited.
    static const uint32_t kBudgets[MAP_TERRAIN_BUDGETS] = {3, 5, 5000};
    // An index out of range leaves the previous budget in force. The budget acts as a floor:
    // TerrainUpdateWork still uses the eye's burst when that is larger.
    if (index < MAP_TERRAIN_BUDGETS)
        terrain->updateMgr.budget = kBudgets[index];
}

// Stops only the work loop. TerrainUpdate goes on following the eye, moving the active rectangle
// and queueing tasks, which wait until updating is switched on again.
void TerrainSetUpdating(ITerrain* terrain, bool on) {
    if (!TerrainCheck(terrain))
        return;
    if (on)
        terrain->updateMgr.flags &= ~UPDATE_FLAG_OFF;
    else
        terrain->updateMgr.flags |= UPDATE_FLAG_OFF;
}

// Shared by all terrains. It multiplies the view radius, so 0 is replaced by 1 to keep the radius
// from vanishing, and it takes effect when the eye next changes its chunk cell.
void TerrainSetDetailFactor(unsigned factor) {
    s_detailFactor = factor ? factor : 1;
}
