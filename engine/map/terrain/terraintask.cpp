// The terrain's five work queues and their scheduler.
//
// Each task type has a FIFO queue and a block pool of its records.  The
// scheduler works on the queue whose head has the lowest priority (the
// generation it was queued in; unsigned, ties to the lower index) and
// stays on it while its head keeps that priority, then moves on to the
// next queue headed by the same priority, and selects again when none is
// left.  So within a generation every Build task runs first, then the
// Predecimate, Decimate, Light and Texture tasks, and a task keeps the head
// of its queue through all its phases.
#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/map/terrain/terrainint.h"

namespace {

// What NewTask needs to carve one task of a type from its block pool: the record size and the tag
// handed to the allocator with it.
struct TaskKind {
    unsigned size;
    const char* tag;
};
// Indexed by the task type number, so the rows must stay in the same order as the TASK_ constants.
// A swapped row would give a block of the wrong size to the constructor that NewTask picks.
const TaskKind kKinds[TASKS] = {
    {sizeof(ITerrain::BuildTask), "ITerrain::BuildTask"},
    {sizeof(ITerrain::PredecimateTask), "ITerrain::PredecimateTask"},
    {sizeof(ITerrain::DecimateTask), "ITerrain::DecimateTask"},
    {sizeof(ITerrain::LightTask), "ITerrain::LightTask"},
    {sizeof(ITerrain::TextureTask), "ITerrain::TextureTask"},
};

// Allocation and release both go through this mapping, so a block goes back to the pool it came
// from as long as the caller passes the type it was queued under. The default case stands for
// TASK_TEXTURE.
CBlockPool* PoolOf(TerrainTaskMgr* mgr, unsigned type) {
    switch (type) {
        case TASK_BUILD:
            return &mgr->buildPool;
        case TASK_PREDECIMATE:
            return &mgr->predecimatePool;
        case TASK_DECIMATE:
            return &mgr->decimatePool;
        case TASK_LIGHT:
            return &mgr->lightPool;
        default:
            return &mgr->texturePool;
    }
}

// The coord of a task of a type that has one.
const uint32_t* TaskCoord(TerrainTask* task, unsigned type) {
    // Decimate tasks have no coord and give null. TaskMgrRemoveChunk relies on that to pass over
    // them.
    switch (type) {
        case TASK_BUILD:
            return static_cast<ITerrain::BuildTask*>(task)->coord;
        case TASK_PREDECIMATE:
            return static_cast<ITerrain::PredecimateTask*>(task)->coord;
        case TASK_LIGHT:
            return static_cast<ITerrain::LightTask*>(task)->coord;
        case TASK_TEXTURE:
            return static_cast<ITerrain::TextureTask*>(task)->coord;
        default:
            return nullptr;
    }
}

// Builds the task in a pool block, appends it to its queue and counts it. The scheduler's choice
// is left alone, and a coord is for the caller to fill in.
TerrainTask* NewTask(TerrainTaskMgr* mgr, unsigned type, uint32_t priority) {
    void* block = BlockPoolAlloc(PoolOf(mgr, type), kKinds[type].size, kKinds[type].tag);
    TerrainTask* task;
    switch (type) {
        case TASK_BUILD: {
            auto* t = new (block) ITerrain::BuildTask();
            t->phase = 0;
            task = t;
            break;
        }
        case TASK_PREDECIMATE:
            task = new (block) ITerrain::PredecimateTask();
            break;
        case TASK_DECIMATE: {
            auto* t = new (block) ITerrain::DecimateTask();
            t->phase = 0;
            task = t;
            break;
        }
        case TASK_LIGHT:
            task = new (block) ITerrain::LightTask();
            break;
        default: {
            auto* t = new (block) ITerrain::TextureTask();
            t->phase = 0;
            t->step = 0;
            task = t;
            break;
        }
    }
    task->priority = priority;
    TerrainTaskQueue& queue = mgr->m_queue[type];
    // headPriority caches the priority of the head, so only a task entering an empty queue may set
    // it: with a head of 5, adding a 6 leaves it at 5. The test must come before LinkTail, after
    // which the list is no longer empty.
    if (queue.list.IsEmpty())
        queue.headPriority = priority;
    queue.list.LinkTail(task);
    ++queue.count;
    ++mgr->taskCount;
    return task;
}

// Removes a task from anywhere in its queue and destroys it. It does not move the scheduler on;
// callers do that afterwards, once the queue has its final state.
void FreeTask(TerrainTaskMgr* mgr, unsigned type, TerrainTask* task) {
    TerrainTaskQueue& queue = mgr->m_queue[type];
    queue.list.Unlink(task);
    --queue.count;
    TerrainTask* head = queue.list.Head();
    // An empty queue gets 0, which is also a valid priority, so readers of headPriority test
    // IsEmpty first.
    queue.headPriority = head ? head->priority : 0;
    task->~TerrainTask();
    BlockPoolFree(PoolOf(mgr, type), task);
    --mgr->taskCount;
}

}  // namespace

void TaskMgrInit(TerrainTaskMgr* mgr) {
    for (TerrainTaskQueue& queue : mgr->m_queue) {
        // The list finds its links inside the task through this offset, so it must be set before
        // the first LinkTail.
        queue.list.SetLinkOffset(LINK_OFFSET(TerrainTask, link));
        queue.count = 0;
        queue.headPriority = 0;
    }
    mgr->bestPriority = 0;
    mgr->taskCount = 0;
    mgr->m_activeTask = TASK_NONE;
}

void TaskMgrDestroy(TerrainTaskMgr* mgr) {
    for (unsigned type = 0; type < TASKS; ++type) {
        // The tasks live in the pool's blocks, so each queue is drained before its pool is
        // cleared. FreeTask also brings taskCount down to 0 on the way.
        while (TerrainTask* task = mgr->m_queue[type].list.Head())
            FreeTask(mgr, type, task);
        BlockPoolClear(PoolOf(mgr, type));
        ASSERT_MSG(!mgr->m_queue[type].list.Head(), "!m_queue.Head()");
    }
    mgr->bestPriority = 0;
    mgr->m_activeTask = TASK_NONE;
}

// Queues a task that belongs to one chunk. Decimate is refused here, before anything is allocated,
// because it has no coord to fill; it goes through TaskMgrAddDecimate.
TerrainTask* TaskMgrAdd(TerrainTaskMgr* mgr, unsigned taskType, uint32_t priority, const uint32_t coord[2]) {
    switch (taskType) {
        case TASK_BUILD:
        case TASK_PREDECIMATE:
        case TASK_LIGHT:
        case TASK_TEXTURE:
            break;
        default:
            AssertFail("No valid case for switch variable 'taskType'", __FILE__, __LINE__);
            return nullptr;
    }
    TerrainTask* task = NewTask(mgr, taskType, priority);
    // The cast is sound because the task was just made and is not const. The pointer is not null,
    // as the switch above let through only types with a coord.
    uint32_t* c = const_cast<uint32_t*>(TaskCoord(task, taskType));
    c[0] = coord[0];
    c[1] = coord[1];
    return task;
}

TerrainTask* TaskMgrAddDecimate(TerrainTaskMgr* mgr, unsigned taskType, uint32_t priority) {
    ASSERT_MSG(taskType == TASK_DECIMATE, "taskType == TASK_DECIMATE");
    if (taskType != TASK_DECIMATE)
        return nullptr;
    return NewTask(mgr, TASK_DECIMATE, priority);
}

// Picks the queue whose head has the lowest priority. With Build headed by 7 and Light and Texture
// both by 5, it picks Light and sets bestPriority to 5.
void TaskMgrSelect(TerrainTaskMgr* mgr) {
    if (!mgr->taskCount) {
        mgr->bestPriority = 0;
        return;
    }
    unsigned bestTask = TASK_NONE;
    uint32_t best = 0xFFFFFFFFu;
    for (unsigned type = 0; type < TASKS; ++type) {
        const TerrainTaskQueue& queue = mgr->m_queue[type];
        // The strict comparison leaves a tie with the lower index, which gives the fixed order of
        // task types within a generation.
        if (!queue.list.IsEmpty() && queue.headPriority < best) {
            best = queue.headPriority;
            bestTask = type;
        }
    }
    ASSERT_MSG(bestTask != TASK_NONE, "bestTask != TASK_NONE");
    mgr->m_activeTask = bestTask;
    mgr->bestPriority = bestTask == TASK_NONE ? 0 : best;
}

// Looks only at queues after the active one. With Build done at priority 5, Predecimate headed by
// 6 and Light by 5, it skips to Light. Earlier queues are considered again only through
// TaskMgrSelect.
void TaskMgrAdvance(TerrainTaskMgr* mgr) {
    ASSERT_MSG(mgr->m_activeTask < TASKS, "m_activeTask < TASKS");
    if (mgr->m_activeTask >= TASKS)
        mgr->m_activeTask = TASKS - 1;
    do {
        ++mgr->m_activeTask;
    } while (mgr->m_activeTask < TASK_NONE && (mgr->m_queue[mgr->m_activeTask].list.IsEmpty() ||
                                               mgr->m_queue[mgr->m_activeTask].headPriority != mgr->bestPriority));
    ASSERT_MSG(mgr->m_activeTask <= TASK_NONE, "m_activeTask <= TASK_NONE");
    if (mgr->m_activeTask == TASK_NONE) {
        // With no task left the active queue stays TASK_NONE, and TaskMgrBestPriority selects
        // again once something has been queued.
        if (!mgr->taskCount)
            mgr->bestPriority = 0;
        else
            TaskMgrSelect(mgr);
    }
}

// Ends the task at the head of a queue; pointers to it are dead afterwards. An empty queue is left
// as it is.
void TaskMgrRemoveHead(TerrainTaskMgr* mgr, unsigned queueIndex) {
    TerrainTaskQueue& queue = mgr->m_queue[queueIndex];
    TerrainTask* head = queue.list.Head();
    if (!head)
        return;
    FreeTask(mgr, queueIndex, head);
    // Only the queue being worked on moves the scheduler on.
    if (mgr->m_activeTask == queueIndex && (queue.list.IsEmpty() || queue.headPriority != mgr->bestPriority))
        TaskMgrAdvance(mgr);
}

void TaskMgrRemoveChunk(TerrainTaskMgr* mgr, unsigned queueIndex, const uint32_t coord[2]) {
    TerrainTaskQueue& queue = mgr->m_queue[queueIndex];
    bool removed = false;
    for (TerrainTask* task = queue.list.Head(); task;) {
        // Fetched before FreeTask can unlink and destroy the current task.
        TerrainTask* next = queue.list.Next(task);
        const uint32_t* c = TaskCoord(task, queueIndex);
        if (c && c[0] == coord[0] && c[1] == coord[1]) {
            FreeTask(mgr, queueIndex, task);
            removed = true;
        }
        task = next;
    }
    // Done once after the loop, so the scheduler judges the queue after all matching tasks are
    // gone. If the head still has bestPriority, the queue stays active.
    if (removed && mgr->m_activeTask == queueIndex &&
        (queue.list.IsEmpty() || queue.headPriority != mgr->bestPriority))
        TaskMgrAdvance(mgr);
}

// Selects lazily: tasks added while nothing was active are first looked at here. An active queue
// is kept, even if a lower priority has since been queued elsewhere.
uint32_t TaskMgrBestPriority(TerrainTaskMgr* mgr) {
    if (mgr->taskCount && mgr->m_activeTask == TASK_NONE)
        TaskMgrSelect(mgr);
    return mgr->bestPriority;
}
