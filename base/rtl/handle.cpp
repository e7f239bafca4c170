// Handles and reference-counted objects.
#include "base/rtl/handle.h"

#include <windows.h>
#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/list.h"
#include "base/rtl/str.h"

// Hands out handles that are pointers to table records, each holding one reference to a counted
// object. Creating a handle takes a record from a free list, or from a new chunk, and fills it;
// lookups read the record without a lock and check its access key; closing clears the record,
// drops the reference and returns the record to the table. The table lock covers the lists and
// counts, not the contents of a record. The last release destroys the object.
#define marrsize(type, member) (sizeof(((type*)0)->member) / sizeof(((type*)0)->member[0]))

namespace {

const unsigned HANDLE_KEY_CLOSED = 0xFFFFFFFFu;

struct HandleChunk {
    HandleRec rec[256];
    TLink<HandleChunk> link;
};

// The handle table.  Chunks are kept once allocated, even when the last
// handle closes: lookups take no lock, so a stale handle must always point
// at a record that still exists (and fails its "rec->object" check).
struct HandleTable {
    CRITICAL_SECTION lock;
    TList<HandleChunk> chunks;
    unsigned chunkCount = 0;
    unsigned allocCount = 0;
    // One list supplies new handles while the other collects closed ones, and they swap when the
    // supply runs out. This delays reuse: after the first handle of a fresh chunk closes, 255 more
    // creations pass before its record returns.
    HandleRec* freeList[2] = {nullptr, nullptr};
    unsigned selector = 0;   // the list that receives closed records

    HandleTable() : chunks(offsetof(HandleChunk, link)) { InitializeCriticalSection(&lock); }
    ~HandleTable();
};

volatile LONG s_shuttingDown;

HandleTable& Table() {
    // Built on first use, so static initializers in other source files can already create handles.
    static HandleTable s_table;
    return s_table;
}

HandleTable::~HandleTable() {
    // Handles left open (or a run time going down on a crash) may still be
    // looked up by code that runs after us: leave everything in place then.
    if (allocCount || s_shuttingDown)
        return;
    while (HandleChunk* chunk = chunks.Head()) {
        // Unlinked first, so the list never refers to a freed chunk. The explicit destructor call
        // matches the placement new in HandleCreate.
        chunks.Unlink(chunk);
        chunk->~HandleChunk();
        FREE(chunk);
    }
    chunkCount = 0;
    freeList[0] = freeList[1] = nullptr;
    DeleteCriticalSection(&lock);
}

inline void HandlePush(HandleRec** list, HandleRec* rec) {
    rec->nextFree = *list;
    *list = rec;
}

}  // namespace

// CRefObject -----------------------------------------------------------------

CRefObject::~CRefObject() {
    ASSERT(!m_refCount);
}

long CRefObject::AddRef() {
    return InterlockedIncrement((volatile LONG*)&m_refCount);
}

long CRefObject::Release() {
    LONG count = InterlockedDecrement((volatile LONG*)&m_refCount);
    LONG prevCount = count + 1;
    // The count was already 0, so this release has no matching reference. The decrement is undone
    // and nothing is deleted.
    if (!prevCount) {
        AssertFail("prevCount", __FILE__, __LINE__);
        InterlockedIncrement((volatile LONG*)&m_refCount);
        return 0;
    }
    if (prevCount == 1)
        delete this;
    // Returns the local copy, because the object may no longer exist at this point.
    return count;
}

void* CRefObject::operator new(size_t bytes) {
    // Derived classes inherit this pair, so their objects come from and return to the same heap.
    return ALLOC(bytes, 0);
}

void CRefObject::operator delete(void* block) {
    FREE(block);
}

// Handles ------------------------------------------------------------------

void* HandleCreate(CRefObject* object, const char* typeName, unsigned accessKey,
                   HandleCloseProc closeProc, HandleDuplicateProc duplicateProc) {
    if (!object) {
        AssertFail("object", __FILE__, __LINE__);
        return nullptr;
    }
    // Taken before the record can be seen, so a handle never refers to an object without a
    // reference of its own.
    object->AddRef();

    HandleTable& table = Table();
    EnterCriticalSection(&table.lock);
    HandleRec* rec = table.freeList[table.selector ^ 1];
    if (!rec) {
        // Swaps the roles of the lists: the closed records become the supply and the empty list
        // collects from now on.
        table.selector ^= 1;
        rec = table.freeList[table.selector ^ 1];
    }
    if (rec) {
        table.freeList[table.selector ^ 1] = rec->nextFree;
    } else {
        // Both lists are empty here, so every record must be in use: with two chunks, 512 handles.
        ASSERT_MSG(table.allocCount == table.chunkCount * marrsize(HandleChunk, rec),
                   "s_allocCount == s_chunkCount * marrsize(HandleChunk, rec)");
        void* block = ALLOC(sizeof(HandleChunk), 0);
        if (!block) {
            LeaveCriticalSection(&table.lock);
            // Release would delete an object whose only reference was the one just added; the
            // caller still owns it after a failure.
            InterlockedDecrement((volatile LONG*)&object->m_refCount);   // undo, never destroy
            return nullptr;
        }
        HandleChunk* chunk = new (block) HandleChunk;
        ++table.chunkCount;
        table.chunks.LinkTail(chunk);
        // Starts at 1 because record 0 goes straight to this caller. The null object makes a
        // lookup on an unused record fail.
        for (unsigned i = 1; i < marrsize(HandleChunk, rec); ++i) {
            HandleRec* freeRec = &chunk->rec[i];
            freeRec->object = nullptr;
            freeRec->accessKey = HANDLE_KEY_CLOSED;
            freeRec->closeProc = nullptr;
            freeRec->duplicateProc = nullptr;
            HandlePush(&table.freeList[table.selector ^ 1], freeRec);
        }
        rec = &chunk->rec[0];
    }
    ++table.allocCount;
    ASSERT_MSG(table.allocCount, "s_allocCount");
    LeaveCriticalSection(&table.lock);

    rec->typeName = typeName;
    rec->accessKey = accessKey;
    rec->closeProc = closeProc;
    rec->duplicateProc = duplicateProc;
    // Stored last, since lookups take no lock and test the object first. The record is on no free
    // list by now, so it can be filled outside the lock.
    rec->object = object;
    return rec;
}

CRefObject* HandleGetObject(const void* handle, unsigned accessKey) {
    if (!handle)
        return nullptr;
    const HandleRec* rec = (const HandleRec*)handle;
    CRefObject* object = rec->object;
    if (!object) {
        AssertFail("rec->object", __FILE__, __LINE__);
        return nullptr;
    }
    // A record key of 0 accepts any caller's key. Otherwise a mismatch exposes a handle of another
    // kind, including an old handle whose record was reused under a different key. No reference is
    // added for the returned object.
    if (rec->accessKey && rec->accessKey != accessKey) {
        // Three values of up to 10 characters and 48 of fixed text make 78, plus the terminator.
        char text[80];
        StrPrintfA(text, sizeof(text), "accessKey (0x%x) != rec->accessKey (0x%x),  recObject (0x%x)",
                   accessKey, rec->accessKey, (unsigned)(uintptr_t)object);
        AssertFail(text, __FILE__, __LINE__);
        return nullptr;
    }
    return object;
}

void* HandleDuplicate(void* handle) {
    if (!handle) {
        AssertFail("handle", __FILE__, __LINE__);
        return nullptr;
    }
    HandleRec* rec = (HandleRec*)handle;
    if (!rec->object) {
        AssertFail("rec->object", __FILE__, __LINE__);
        return nullptr;
    }
    // The new handle has its own record and reference, so either handle can be closed without
    // ending the other.
    void* newHandle = HandleCreate(rec->object, rec->typeName, rec->accessKey, rec->closeProc,
                                   rec->duplicateProc);
    if (rec->duplicateProc)
        rec->duplicateProc(rec, newHandle);
    return newHandle;
}

void HandleClose(void* handle) {
    if (!handle) {
        AssertFail("handle", __FILE__, __LINE__);
        return;
    }
    HandleRec* rec = (HandleRec*)handle;
    CRefObject* object = rec->object;
    if (!object) {
        AssertFail("rec->object", __FILE__, __LINE__);
        return;
    }
    // The record is closed before the object can go, so no lookup hands out
    // an object that is being destroyed.
    rec->object = nullptr;
    rec->accessKey = HANDLE_KEY_CLOSED;
    object->Release();
    // Runs after the release, with the record's object already null. The record joins a free list
    // only afterwards, so no new handle can overwrite it during the call.
    if (rec->closeProc)
        rec->closeProc(rec);

    HandleTable& table = Table();
    EnterCriticalSection(&table.lock);
    HandlePush(&table.freeList[table.selector], rec);
    if (table.allocCount)
        --table.allocCount;
    else
        AssertFail("s_allocCount", __FILE__, __LINE__);
    LeaveCriticalSection(&table.lock);
}

bool HandleCloseSafe(void* handle) {
    // Null is an ordinary case here and is not asserted, unlike in HandleClose.
    if (!handle)
        return false;
    HandleClose(handle);
    return true;
}

void RtlSetShuttingDown() {
    // Nothing here resets the flag; once set, the table's destructor leaves chunks and lock in
    // place.
    InterlockedExchange(&s_shuttingDown, 1);
}

bool RtlIsShuttingDown() {
    return s_shuttingDown != 0;
}
