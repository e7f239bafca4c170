// Scratch-space pool.
#include "base/services/space.h"

#include <new>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/hashmix.h"

namespace {

// Recycles heap buffers through two structures that share the same records. A hash table keyed by
// address knows each buffer, in use or released, and a priority queue keyed by size holds the
// released ones. Alloc pops the largest released buffer or makes a new record; Free finds the
// record by address and either queues it or frees it. One critical section guards both structures,
// and Find and FreeSpace rely on the caller holding it.
CSpacePool& Pool() {
    static CSpacePool s_pool;
    return s_pool;
}

// Holds a critical section for a scope.
class CSpaceLock {
public:
    explicit CSpaceLock(CRITICAL_SECTION* lock) : m_lock(lock) { EnterCriticalSection(m_lock); }
    ~CSpaceLock() { LeaveCriticalSection(m_lock); }
private:
    CRITICAL_SECTION* m_lock;
};

inline unsigned KeyOf(size_t bytes) {
    return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : (unsigned)bytes;
}

} // namespace

void* SpaceAlloc(size_t bytes, bool zero) {
    return Pool().Alloc(bytes, zero);
}

void SpaceFree(void* buffer) {
    Pool().Free(buffer);
}

CSpacePool::CSpacePool() : m_released(LINK_OFFSET(Space, priority), 64) {
    InitializeCriticalSection(&m_lock);
    m_table.Init();
}

CSpacePool::~CSpacePool() {
    // Entered by hand because a CSpaceLock would leave the section only after it had been deleted.
    EnterCriticalSection(&m_lock);
    for (Space* space = m_table.Head(); space; space = m_table.Next(space)) {
        if (!space->priority.IsLinked())
            AssertFail("spaceReleased", __FILE__, __LINE__);
    }
    m_released.PriQClear();
    while (Space* space = m_table.Head())
        FreeSpace(space);
    m_table.Destroy();
    LeaveCriticalSection(&m_lock);
    DeleteCriticalSection(&m_lock);
}

unsigned CSpacePool::PtrHash(const void* data) {
    // Hashes the address itself, not the bytes it points to.
    return HashMix(&data, sizeof(data));
}

CSpacePool::Space* CSpacePool::Find(const void* data) {
    return m_table.Find(PtrHash(data), (uintptr_t)data);
}

// Frees the block and the record (which leaves the table and the queue).
void CSpacePool::FreeSpace(Space* space) {
    m_released.PriQRemove(space);
    m_table.Unlink(space);
    FREE(space->data);
    space->~Space();
    FREE(space);
}

void* CSpacePool::Alloc(size_t bytes, bool zero) {
    if (!(bytes > 0)) {
        AssertFail("bytes > 0", __FILE__, __LINE__);
        return nullptr;
    }
    CSpaceLock lock(&m_lock);
    Space* space = nullptr;
    if (m_released.Count() && bytes <= SPACE_MAX_POOLED_BYTES) {
        space = m_released.PriQPop();
        // The popped buffer is the largest, so if it is too small no other would do. With 100 and
        // 4000 bytes released, a request for 200 takes the 4000 and still records 4000; a request
        // for 5000 grows it.
        if (space->bytes < bytes) {
            // Grow it: in place when the heap allows, else a new block.
            m_table.Unlink(space);
            // The record is out of the table here because its key, the address, may change.
            void* grown = REALLOC(space->data, bytes, MEM_FLAG_IN_PLACE);
            if (!grown) {
                // Scratch contents need not survive, so the old block goes first and the two are
                // not held together.
                FREE(space->data);
                grown = ALLOC(bytes, 0);
                if (!grown) {
                    // The record is already out of both queue and table, so freeing it leaves no
                    // trace in the pool.
                    AssertFail("Ptr() != NULL", __FILE__, __LINE__);
                    space->~Space();
                    FREE(space);
                    return nullptr;
                }
            }
            space->data = grown;
            space->SetValue((uintptr_t)grown);
            space->bytes = bytes;
            space->priority.SetKey(KeyOf(bytes));
            m_table.Add(space, PtrHash(grown));
        }
    } else {
        void* record = ALLOC(sizeof(Space), 0);
        void* data = record ? ALLOC(bytes, 0) : nullptr;
        if (!data) {
            if (record)
                FREE(record);
            return nullptr;
        }
        space = new (record) Space;
        space->data = data;
        space->SetValue((uintptr_t)data);
        space->bytes = bytes;
        space->priority.SetKey(KeyOf(bytes));
        m_table.Add(space, PtrHash(data));
    }
    if (zero)
        memset(space->data, 0, bytes);
    return space->data;
}

void CSpacePool::Free(void* buffer) {
    CSpaceLock lock(&m_lock);
    Space* space = Find(buffer);
    if (!space) {
        AssertFail("space", __FILE__, __LINE__);
        return;
    }
    // Tests the recorded capacity, which can exceed the last request.
    if (space->bytes <= SPACE_MAX_POOLED_BYTES)
        m_released.PriQInsert(space);
    else
        FreeSpace(space);
}

unsigned CSpacePool::Buffers() {
    CSpaceLock lock(&m_lock);
    return m_table.Count();
}

unsigned CSpacePool::Released() {
    CSpaceLock lock(&m_lock);
    return m_released.Count();
}

size_t CSpacePool::BufferBytes(void* buffer) {
    CSpaceLock lock(&m_lock);
    Space* space = Find(buffer);
    return space ? space->bytes : 0;
}
