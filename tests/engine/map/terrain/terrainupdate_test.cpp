// The terrain's update and work queues, read from the managers' records:
// the scheduler's order, the active rectangle following the eye (strips,
// teleports, a changed radius, an eye beside the map), the allowance and
// the costs of the steps, the generations and their installs in batches,
// the release of a chunk in the middle of its Build, the near and far
// geosets, and the visibility rows read through the window's own origin.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/handle.h"
#include "engine/gr/grgeo.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapvis.h"
#include "engine/map/terrain/terrainint.h"
#include "tests/support/testsupport.h"

namespace {

const unsigned WORK_GRID = 40;      // chunks a side

class MapTerrainWork : public ::testing::Test {
protected:
    void SetUp() override {
        TerrainSetDetailFactor(1);
        const float rect[4] = {0, 0, WORK_GRID * 3072.0f, WORK_GRID * 3072.0f};
        t = TerrainCreate(rect, 0);
    }
    void TearDown() override {
        TerrainDestroy(t);
        TerrainSetDetailFactor(1);
    }
    // The eye at fractional chunk coordinates (columns east, rows south).
    void Move(float cx, float cy, bool doWork = false) {
        const MathVec3 eye = {3072.0f * cx, WORK_GRID * 3072.0f - 3072.0f * cy, -500.0f};
        TerrainUpdate(t, &eye, &eye, doWork);
    }
    TerrainChunk* At(uint32_t x, uint32_t y) {
        const uint32_t c[2] = {x, y};
        return ChunkMgrGet(&t->chunkMgr, c);
    }
    unsigned Records() {
        unsigned n = 0;
        for (TerrainChunk* c : t->chunkMgr.grid)
            n += c != nullptr;
        return n;
    }
    bool RecordsOnlyIn(const uint32_t r[4]) {
        for (uint32_t y = 0; y < WORK_GRID; ++y)
            for (uint32_t x = 0; x < WORK_GRID; ++x) {
                const bool inside = x >= r[0] && x < r[2] && y >= r[1] && y < r[3];
                if ((At(x, y) != nullptr) != inside)
                    return false;
            }
        return true;
    }
    void ExpectRect(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
        const uint32_t* r = t->updateMgr.activeRect;
        EXPECT_EQ(x0, r[0]);
        EXPECT_EQ(y0, r[1]);
        EXPECT_EQ(x1, r[2]);
        EXPECT_EQ(y1, r[3]);
    }
    // Counts agree with the queues, heads with their priorities.
    void ExpectQueuesConsistent() {
        unsigned total = 0;
        for (const TerrainTaskQueue& q : t->taskMgr.m_queue) {
            EXPECT_EQ(q.list.Count(), q.count);
            EXPECT_EQ(q.list.Head() ? q.list.Head()->priority : 0u, q.headPriority);
            total += q.count;
        }
        EXPECT_EQ(total, t->taskMgr.taskCount);
    }
    bool QueueHolds(unsigned queue, uint32_t x, uint32_t y) {
        for (TerrainTask* task = t->taskMgr.m_queue[queue].list.Head(); task;
             task = t->taskMgr.m_queue[queue].list.Next(task)) {
            const uint32_t* c = queue == TASK_BUILD   ? static_cast<ITerrain::BuildTask*>(task)->coord
                                : queue == TASK_LIGHT ? static_cast<ITerrain::LightTask*>(task)->coord
                                : queue == TASK_TEXTURE ? static_cast<ITerrain::TextureTask*>(task)->coord
                                : queue == TASK_PREDECIMATE ? static_cast<ITerrain::PredecimateTask*>(task)->coord
                                                            : nullptr;
            if (c && c[0] == x && c[1] == y)
                return true;
        }
        return false;
    }
    // Chunks through both Build phases: their geoset was made (the model
    // itself waits for a material).
    unsigned Modeled() {
        unsigned n = 0;
        for (TerrainChunk* c : t->chunkMgr.grid)
            n += c && (c->geoset || c->nextGeoset);
        return n;
    }
    // Settles the eye's burst so the next runs get the standing allowance.
    void CalmBurst() { t->updateMgr.burst = TERRAIN_BURST_DEFAULT; }

    ITerrain* t = nullptr;
};

TEST(MapTerrainTasks, SchedulerOrder) {
    TerrainTaskMgr m{};
    TaskMgrInit(&m);
    const uint32_t c[5][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};
    TaskMgrAdd(&m, TASK_TEXTURE, 1, c[0]);
    TaskMgrAdd(&m, TASK_BUILD, 2, c[1]);
    TaskMgrAdd(&m, TASK_PREDECIMATE, 1, c[2]);
    TaskMgrAdd(&m, TASK_PREDECIMATE, 1, c[3]);
    TaskMgrAddDecimate(&m, TASK_DECIMATE, 2);
    TaskMgrAdd(&m, TASK_LIGHT, 0xFFFFFFFFu, c[4]);
    EXPECT_EQ(6u, m.taskCount);
    EXPECT_EQ(TASK_NONE, m.m_activeTask);

    // Lowest head first, ties to the lower index, FIFO within a queue, the
    // queue kept while its head keeps the priority.
    struct {
        unsigned active;
        uint32_t best;
    } steps[] = {{TASK_PREDECIMATE, 1}, {TASK_PREDECIMATE, 1}, {TASK_TEXTURE, 1}, {TASK_BUILD, 2},
                 {TASK_DECIMATE, 2}};
    EXPECT_EQ(1u, TaskMgrBestPriority(&m));
    for (auto& s : steps) {
        EXPECT_EQ(s.active, m.m_activeTask);
        EXPECT_EQ(s.best, m.bestPriority);
        if (m.m_activeTask == TASK_PREDECIMATE) {
            EXPECT_EQ(m.m_queue[TASK_PREDECIMATE].count == 2 ? 2u : 3u,
                      static_cast<ITerrain::PredecimateTask*>(TaskMgrHead(&m, TASK_PREDECIMATE))->coord[0]);
        }
        AssertCapture asserts;      // the last removal finds only the never-chosen head
        TaskMgrRemoveHead(&m, m.m_activeTask);
        if (m.taskCount == 1) {
            EXPECT_TRUE(asserts.saw("bestTask != TASK_NONE"));
        } else {
            EXPECT_EQ(0u, asserts.count());
        }
    }
    EXPECT_EQ(1u, m.m_queue[TASK_LIGHT].count);

    AssertCapture asserts;
    EXPECT_EQ(nullptr, TaskMgrAdd(&m, TASK_DECIMATE, 1, c[0]));
    EXPECT_TRUE(asserts.saw("No valid case for switch variable 'taskType'"));
    EXPECT_EQ(nullptr, TaskMgrAddDecimate(&m, TASK_BUILD, 1));
    EXPECT_TRUE(asserts.saw("taskType == TASK_DECIMATE"));
    // Removing a chunk's tasks from a queue that is not being worked on.
    TaskMgrAdd(&m, TASK_TEXTURE, 3, c[2]);
    TaskMgrAdd(&m, TASK_TEXTURE, 3, c[1]);
    TaskMgrAdd(&m, TASK_TEXTURE, 4, c[2]);
    TaskMgrRemoveChunk(&m, TASK_TEXTURE, c[2]);
    EXPECT_EQ(1u, m.m_queue[TASK_TEXTURE].count);
    EXPECT_EQ(3u, m.m_queue[TASK_TEXTURE].headPriority);
    TaskMgrDestroy(&m);
    EXPECT_EQ(0u, m.taskCount);
}

TEST_F(MapTerrainWork, ActiveRectangleFollowsTheEye) {
    Move(20.25f, 20.25f);
    ExpectRect(12, 12, 29, 29);
    EXPECT_EQ(289u, Records());
    EXPECT_EQ(289u * 3 + 1, t->taskMgr.taskCount);
    EXPECT_EQ(1u, t->updateMgr.generation);
    EXPECT_EQ(0xA00u | CHUNK_FLAG_QUEUED_BUILD | CHUNK_FLAG_QUEUED_PREDECIMATE | CHUNK_FLAG_QUEUED_TEXTURE,
              At(20, 20)->flags);
    EXPECT_EQ(40, t->updateMgr.eyeHalfCell[0]);
    EXPECT_EQ(20, t->updateMgr.eyeChunk[1]);
    EXPECT_TRUE(t->updateMgr.flags & UPDATE_FLAG_RESCHEDULE);
    ExpectQueuesConsistent();

    // Less than a half-cell: nothing new; another half-cell: a generation.
    Move(20.45f, 20.4f);
    EXPECT_EQ(1u, t->updateMgr.generation);
    Move(20.6f, 20.4f);
    EXPECT_EQ(2u, t->updateMgr.generation);
    EXPECT_EQ(289u * 3 + 1, t->taskMgr.taskCount);

    // One chunk east: the west column goes, 17 chunks come at the east.
    Move(21.25f, 20.4f);
    ExpectRect(13, 12, 30, 29);
    EXPECT_TRUE(RecordsOnlyIn(t->updateMgr.activeRect));
    EXPECT_TRUE(t->chunkMgr.freeList.IsEmpty());     // the released records were taken again
    EXPECT_EQ(289u * 3 + 2, t->taskMgr.taskCount);
    unsigned newest = 0;
    for (TerrainTask* task = t->taskMgr.m_queue[TASK_BUILD].list.Head(); task;
         task = t->taskMgr.m_queue[TASK_BUILD].list.Next(task))
        newest += task->priority == 3;
    EXPECT_EQ(17u, newest);
    EXPECT_FALSE(QueueHolds(TASK_TEXTURE, 12, 20));
    ExpectQueuesConsistent();

    // A diagonal step: a column and a row strip each way.
    Move(22.25f, 21.4f);
    ExpectRect(14, 13, 31, 30);
    EXPECT_TRUE(RecordsOnlyIn(t->updateMgr.activeRect));
    EXPECT_EQ(289u * 3 + 4, t->taskMgr.taskCount);   // two calls, a Decimate task each
    ExpectQueuesConsistent();
}

TEST_F(MapTerrainWork, AllowanceByBudget) {
    // Build costs 120 + 970 a far chunk that needs its boxes.
    struct {
        unsigned index;
        unsigned modeled;
    } cases[] = {{0, 2}, {1, 4}, {2, 289}};
    for (auto& k : cases) {
        TearDown();
        SetUp();
        Move(20.25f, 20.25f);
        CalmBurst();
        TerrainSetBudget(t, k.index);
        TerrainUpdateWork(t, 0);
        EXPECT_EQ(k.modeled, Modeled()) << k.index;
        if (k.modeled < 289) {
            EXPECT_TRUE(At(12 + k.modeled, 12)->FlagTest(CHUNK_FLAG_BUILDING)) << k.index;
        } else {
            EXPECT_EQ(0u, t->taskMgr.taskCount);
        }
        EXPECT_EQ((uint32_t)TERRAIN_BURST_DEFAULT, t->updateMgr.burst);
    }
    AssertCapture asserts;
    TerrainSetBudget(t, 3);
    EXPECT_TRUE(asserts.saw("budget < MAP_TERRAIN_BUDGETS"));
    EXPECT_EQ(5000u, t->updateMgr.budget);
}

TEST_F(MapTerrainWork, BurstFromTheEyesMovement) {
    // The first update jumps from the starting eye: a teleport.
    Move(20.25f, 20.25f);
    EXPECT_EQ((uint32_t)TERRAIN_BURST_TELEPORT, t->updateMgr.burst);
    // No work ran: the next update keeps the larger burst and gets all.
    Move(20.3f, 20.25f, true);
    EXPECT_EQ(0u, t->taskMgr.taskCount);
    EXPECT_EQ(289u, Modeled());
    EXPECT_EQ((uint32_t)TERRAIN_BURST_DEFAULT, t->updateMgr.burst);
    for (TerrainChunk* c : t->chunkMgr.grid)
        if (c) {
            ASSERT_FALSE(c->FlagTest(CHUNK_FLAG_AWAITING_INSTALL));    // all installed
        }
    // Ten chunks east at once: everything new is built in that update.
    Move(30.3f, 20.25f, true);
    ExpectRect(22, 12, 39, 29);
    EXPECT_TRUE(RecordsOnlyIn(t->updateMgr.activeRect));
    EXPECT_EQ(0u, t->taskMgr.taskCount);
    EXPECT_EQ(289u, Modeled());
    EXPECT_EQ((uint32_t)TERRAIN_BURST_DEFAULT, t->updateMgr.burst);

    // Over a chunk becoming near: 10.
    At(30, 20)->flags |= CHUNK_FLAG_NEAR_PENDING;
    Move(30.35f, 20.25f);
    EXPECT_TRUE(t->updateMgr.flags & UPDATE_FLAG_NEAR_PENDING);
    EXPECT_EQ((uint32_t)TERRAIN_BURST_NEAR, t->updateMgr.burst);
    At(30, 20)->flags &= ~CHUNK_FLAG_NEAR_PENDING;
}

TEST_F(MapTerrainWork, EyeBesideTheMap) {
    // Left of and above the map: odd negative half-cells still pick a row
    // of the neighbourhood table (here the bottom-right quarter's).
    Move(-0.3f, -0.3f);
    ExpectRect(0, 0, 8, 8);
    EXPECT_EQ(-1, t->updateMgr.eyeChunk[0]);
    At(1, 1)->flags |= CHUNK_FLAG_NEAR_PENDING;
    Move(-0.35f, -0.35f);
    EXPECT_TRUE(t->updateMgr.flags & UPDATE_FLAG_NEAR_PENDING);
    At(1, 1)->flags &= ~CHUNK_FLAG_NEAR_PENDING;
    Move(-0.35f, -0.36f);
    EXPECT_FALSE(t->updateMgr.flags & UPDATE_FLAG_NEAR_PENDING);
    // Far outside: nothing active, nothing left.
    Move(-30.0f, 5.0f);
    ExpectRect(0, 0, 0, 0);
    EXPECT_EQ(0u, Records());
    EXPECT_EQ(t->taskMgr.m_queue[TASK_DECIMATE].count, t->taskMgr.taskCount);     // only the chunkless Decimate
}

TEST_F(MapTerrainWork, RadiusAndItsChange) {
    TerrainSetDetailFactor(2);      // 8 x 2, limited to 12
    Move(20.25f, 20.25f);
    ExpectRect(8, 8, 33, 33);
    EXPECT_EQ(625u, Records());
    TearDown();
    SetUp();
    Move(20.25f, 20.25f);
    ExpectRect(12, 12, 29, 29);
    // Grown on a live terrain: every chunk of the new rectangle scheduled.
    TerrainSetDetailFactor(2);
    Move(21.25f, 20.25f);
    ExpectRect(9, 8, 34, 33);
    EXPECT_TRUE(RecordsOnlyIn(t->updateMgr.activeRect));
    for (TerrainChunk* c : t->chunkMgr.grid)
        if (c) {
            ASSERT_TRUE(c->FlagTest(CHUNK_FLAG_QUEUED_BUILD));
        }
    ExpectQueuesConsistent();
    // Shrunk again: nothing left outside it.
    TerrainSetDetailFactor(0);      // counts as 1
    Move(20.25f, 20.25f);
    ExpectRect(12, 12, 29, 29);
    EXPECT_TRUE(RecordsOnlyIn(t->updateMgr.activeRect));
    ExpectQueuesConsistent();
    TerrainUpdateSetViewDistance(t, 5 * 3072.0f + 1000.0f);
    EXPECT_EQ(5u, t->updateMgr.viewChunks);
    TerrainUpdateSetViewDistance(t, 1000.0f);
    EXPECT_EQ(3u, t->updateMgr.viewChunks);
}

TEST_F(MapTerrainWork, ReleaseDuringABuild) {
    Move(20.25f, 20.25f);
    CalmBurst();
    TerrainUpdateWork(t, 1);        // 1000 units: phase 0 (120), then 970 does not fit
    TerrainChunk* first = At(12, 12);
    ASSERT_TRUE(first->FlagTest(CHUNK_FLAG_BUILDING));
    EXPECT_EQ(1u, static_cast<ITerrain::BuildTask*>(TaskMgrHead(&t->taskMgr, TASK_BUILD))->phase);
    EXPECT_EQ((unsigned)TASK_BUILD, t->taskMgr.m_activeTask);
    Move(21.25f, 20.25f);           // column 12 leaves
    EXPECT_TRUE(first->FlagTest(CHUNK_FLAG_DESTROYED) || At(29, 12) == first);
    for (unsigned q = 0; q < TASKS; ++q)
        EXPECT_FALSE(QueueHolds(q, 12, 12)) << q;
    ExpectQueuesConsistent();
    // Tasks for a coordinate without a chunk are dropped without cost.
    const uint32_t gone[2] = {12, 12};
    TaskMgrAdd(&t->taskMgr, TASK_LIGHT, t->updateMgr.generation, gone);
    TaskMgrAdd(&t->taskMgr, TASK_PREDECIMATE, t->updateMgr.generation, gone);
    AssertCapture asserts;
    TerrainUpdateWork(t, TERRAIN_FLUSH_VALUE);
    EXPECT_EQ(0u, asserts.count());
    EXPECT_EQ(0u, t->taskMgr.taskCount);
    EXPECT_EQ(289u, Modeled());
}

TEST_F(MapTerrainWork, InstallsInBatchesPerGeneration) {
    Move(20.25f, 20.25f);
    CalmBurst();
    // A task of the next generation waits behind the whole first one.
    const uint32_t c[2] = {20, 20};
    TaskMgrAdd(&t->taskMgr, TASK_LIGHT, 2, c);
    unsigned runs = 0;
    bool installedEarly = false, sawWaiting = false;
    while (t->taskMgr.taskCount && runs < 1000) {
        TerrainUpdateWork(t, 0);
        ++runs;
        bool firstLeft = false;
        for (const TerrainTaskQueue& q : t->taskMgr.m_queue)
            for (TerrainTask* task = q.list.Head(); task; task = q.list.Next(task))
                firstLeft |= task->priority == 1;
        for (TerrainChunk* chunk : t->chunkMgr.grid) {
            if (!chunk || !ChunkIsBuilt(chunk))
                continue;
            if (chunk->FlagTest(CHUNK_FLAG_AWAITING_INSTALL))
                sawWaiting = true;
            else if (chunk->FlagTest(CHUNK_FLAG_MODELED))
                installedEarly |= firstLeft;
        }
    }
    EXPECT_GT(runs, 50u);
    EXPECT_TRUE(sawWaiting);
    EXPECT_FALSE(installedEarly);
    EXPECT_EQ(0u, t->updateMgr.installList.Count());
    for (TerrainChunk* chunk : t->chunkMgr.grid)
        if (chunk) {
            ASSERT_FALSE(chunk->FlagTest(CHUNK_FLAG_AWAITING_INSTALL));
        }
    EXPECT_EQ(0u, t->updateMgr.generation);
}

TEST_F(MapTerrainWork, WaitingInstallsFlushedWhenTheQueuesRanEmpty) {
    Move(20.25f, 20.25f);
    TerrainUpdateWork(t, TERRAIN_FLUSH_VALUE);
    ASSERT_EQ(0u, t->taskMgr.taskCount);
    CalmBurst();
    // A last Decimate task whose two steps use up exactly 1000 units
    // (608 to triangulate and 392 to model a chunk of 292 quads).
    TerrainChunk* chunk = At(20, 20);
    chunk->boxes[0].leafCount = 292;
    chunk->flags |= CHUNK_FLAG_AWAITING_TRIANGULATION;
    t->updateMgr.triangulateList.Add({20, 20});
    TaskMgrAddDecimate(&t->taskMgr, TASK_DECIMATE, ++t->updateMgr.generation);
    TerrainUpdateWork(t, 1);
    EXPECT_EQ(0u, t->taskMgr.taskCount);
    EXPECT_TRUE(chunk->FlagTest(CHUNK_FLAG_AWAITING_INSTALL));
    EXPECT_EQ(1u, t->updateMgr.installList.Count());
    // The next update finds empty queues and installs what waits.
    Move(20.3f, 20.25f, true);
    EXPECT_FALSE(chunk->FlagTest(CHUNK_FLAG_AWAITING_INSTALL));
    EXPECT_EQ(0u, t->updateMgr.installList.Count());
}

TEST_F(MapTerrainWork, DecimateCosts) {
    Move(20.25f, 20.25f);
    TerrainUpdateWork(t, TERRAIN_FLUSH_VALUE);
    CalmBurst();
    // q = 256: 558 to triangulate, 356 to model.
    for (uint32_t x : {20u, 21u}) {
        At(x, 20)->boxes[0].leafCount = 256;
        At(x, 20)->flags |= CHUNK_FLAG_AWAITING_TRIANGULATION;
        t->updateMgr.triangulateList.Add({x, 20});
    }
    TaskMgrAddDecimate(&t->taskMgr, TASK_DECIMATE, ++t->updateMgr.generation);
    struct {
        uint32_t triangulated, phase, modeled;
    } runs[] = {{1, 0, 0}, {2, 2, 1}, {0, 0, 0}};
    for (auto& r : runs) {
        TerrainUpdateWork(t, 1);
        EXPECT_EQ(r.triangulated, t->updateMgr.triangulateIndex);
        EXPECT_EQ(r.modeled, t->updateMgr.modelIndex);
        if (t->taskMgr.taskCount) {
            EXPECT_EQ(r.phase, static_cast<ITerrain::DecimateTask*>(TaskMgrHead(&t->taskMgr, TASK_DECIMATE))->phase);
        }
    }
    EXPECT_EQ(0u, t->taskMgr.taskCount);
    EXPECT_EQ(0u, t->updateMgr.modelList.Count());
    EXPECT_FALSE(At(21, 20)->FlagTest(CHUNK_FLAG_AWAITING_MODELING));
}

TEST_F(MapTerrainWork, NearAndFarGeosets) {
    Move(20.25f, 20.25f);
    CalmBurst();
    // The first chunk built is far; made near between its phases, its
    // geoset finds no near vertices: a fault of the geometry build.
    TerrainChunk* first = At(12, 12);
    TerrainUpdateWork(t, 1);
    ASSERT_TRUE(first->FlagTest(CHUNK_FLAG_BUILDING));
    EXPECT_FALSE(first->FlagTest(CHUNK_FLAG_NEAR));
    first->flags |= CHUNK_FLAG_NEAR;
    {
        AssertCapture asserts;
        TerrainUpdateWork(t, 2);
        EXPECT_TRUE(asserts.saw("vertex"));
    }
    first->flags &= ~CHUNK_FLAG_NEAR;

    TerrainSetBudget(t, 2);
    TerrainUpdateWork(t, TERRAIN_FLUSH_VALUE);
    EXPECT_EQ(0u, t->taskMgr.taskCount);
    // The eye's chunk is level 0 at texture quality 2: near, its vertices
    // adopted by the geoset with two triangles a tile.
    // (Installed with its material: the geoset is current.)
    TerrainChunk* nearChunk = At(20, 20);
    HGrGeoset nearGeoset = nearChunk->nextGeoset ? nearChunk->nextGeoset : nearChunk->geoset;
    ASSERT_NE(nullptr, nearGeoset);
    EXPECT_TRUE(nearChunk->FlagTest(CHUNK_FLAG_GEOSET_NEAR));
    EXPECT_EQ(nullptr, t->updateMgr.nearVertices);
    GrGeosetData* data = IGrGeosetResolve(nearGeoset)->m_data;
    EXPECT_EQ(4096u, data->m_vertexCount);
    EXPECT_EQ(0xF05u, data->m_vertexFvf);
    ASSERT_EQ(6144u, data->m_index.Count());
    const uint16_t firstIndices[12] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
    for (unsigned i = 0; i < 12; ++i)
        EXPECT_EQ(firstIndices[i], data->m_index[i]) << i;
    EXPECT_EQ(4095u, data->m_index[6143]);
    EXPECT_EQ(4096u, nearChunk->indexBuffer.count);
    EXPECT_EQ(nullptr, nearChunk->indexBuffer.indices);

    // Three chunks east is level 2: far, the shared buffer copied; with its
    // material the model took the geoset and the index list went to it.
    TerrainChunk* farChunk = At(23, 20);
    HGrGeoset farGeoset = farChunk->nextGeoset ? farChunk->nextGeoset : farChunk->geoset;
    ASSERT_NE(nullptr, farGeoset);
    EXPECT_FALSE(farChunk->FlagTest(CHUNK_FLAG_GEOSET_NEAR));
    EXPECT_EQ(2, farChunk->lodLevel);
    data = IGrGeosetResolve(farGeoset)->m_data;
    EXPECT_EQ(1089u, data->m_vertexCount);
    EXPECT_EQ(0x105u, data->m_vertexFvf);
    EXPECT_NE(reinterpret_cast<uint8_t*>(t->updateMgr.farVertices), data->m_vertex.Ptr());     // copied
    if (farChunk->model) {
        EXPECT_EQ(nullptr, farChunk->indexBuffer.indices);
        EXPECT_EQ(farChunk->indexBuffer.count, data->m_index.Count());
    } else {
        EXPECT_EQ(0u, data->m_index.Count());
        EXPECT_NE(nullptr, farChunk->indexBuffer.indices);
    }
    EXPECT_FALSE(farChunk->FlagTest(CHUNK_FLAG_AWAITING_INSTALL));
}

TEST_F(MapTerrainWork, UpdatingOffAndEnsureChunk) {
    Move(20.25f, 20.25f);
    TerrainSetUpdating(t, false);
    const unsigned queued = t->taskMgr.taskCount;
    Move(20.3f, 20.25f, true);
    TerrainUpdateFlush(t);
    EXPECT_EQ(queued, t->taskMgr.taskCount);
    // A query that needs a chunk's mesh still gets the work done, up to the
    // chunk's triangulation.
    CalmBurst();
    TerrainUpdateEnsureChunk(t, At(20, 20), 3);
    EXPECT_FALSE(At(20, 20)->FlagTest(CHUNK_FLAG_UNTRIANGULATED));
    EXPECT_GT(t->taskMgr.taskCount, 0u);
    EXPECT_TRUE(t->updateMgr.flags & UPDATE_FLAG_OFF);
    TerrainSetUpdating(t, true);
    EXPECT_FALSE(t->updateMgr.flags & UPDATE_FLAG_OFF);
}

// TerrainRender reads the visibility rows where the window lies, not around
// the eye's own chunk: the window follows the eye clamped into the map.
TEST(MapTerrainRender, VisibilityThroughTheWindowsOrigin) {
    ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));      // 2 x 2 chunks
    ITerrain* t = MapGetCurrent()->terrain;
    ASSERT_NE(nullptr, t);
    // Five chunks west of the map.
    const MathVec3 eye = {-3072.0f * 6 + 100, 100, -500}, target = {0, 100, 0}, up = {0, 0, -1};
    MathVec3 dir;
    MapUpdate(0.016f, &eye, &target, &up, &dir);
    TerrainUpdateFlush(t);
    EXPECT_EQ(-5, t->updateMgr.eyeChunk[0]);
    const uint32_t* r = t->updateMgr.activeRect;
    ASSERT_EQ(0u, r[0]);
    ASSERT_EQ(2u, r[2]);
    ASSERT_EQ(2u, r[3]);
    for (TerrainChunk* c : t->chunkMgr.grid) {
        ASSERT_TRUE(c && ChunkIsBuilt(c));
        c->model = reinterpret_cast<HGrModel>(c);      // stands for the installed model
    }
    float wx, wy;
    MapVisGetWindowOrigin(&wx, &wy);
    const int ox = (int)((wx - t->mapRect[0]) / 3072), oy = (int)((t->mapRect[3] - wy) / 3072);
    uint32_t* rows = const_cast<uint32_t*>(MapVisGetLevel(MAP_VIS_CONTENT, 4, nullptr));
    std::vector<uint32_t> saved(rows, rows + 25);
    struct {
        int originX, originY;       // where the visible bits are put
        unsigned models;
    } cases[] = {{ox, oy, 4}, {t->updateMgr.eyeChunk[0] - 12, t->updateMgr.eyeChunk[1] - 12, 0}};
    for (auto& k : cases) {
        for (unsigned i = 0; i < 25; ++i)
            rows[i] = 0;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                rows[y - k.originY] |= 1u << (x - k.originX);
        TArray<HGrModel> models;
        TerrainRender(t, MAP_VIEW_MAIN, &models);
        EXPECT_EQ(k.models, models.Count());
    }
    std::copy(saved.begin(), saved.end(), rows);
    for (TerrainChunk* c : t->chunkMgr.grid)
        c->model = nullptr;
    MapClose();
}

}  // namespace
