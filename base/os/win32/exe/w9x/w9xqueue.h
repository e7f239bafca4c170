// Worker queue of the worker back end: file operations queued to the two
// "W9xWorker" threads, run in queue order per file, with waiters.
#pragma once
#include <stdint.h>
#include <windows.h>

// Operation kinds.
enum : unsigned {
    IO_OP_FLUSH = 0,
    IO_OP_READ = 1,
    IO_OP_MARKER = 2,
    IO_OP_WRITE = 3,
};
enum : uint64_t { IO_FILE_DONT_TRUNCATE = ~(uint64_t)0 };

// Operation record, allocated per queued operation and freed by the worker
// after the run.  The notify procedure receives it from `param` on.
struct IoOp {
    unsigned kind;          // IO_OP_*
    unsigned notify;        // non-zero: call the file's notify procedure when run
    unsigned param;         // the caller's
    unsigned id;            // stored just before the notify call
    union {
        struct {
            unsigned result;        // error code of the flush
            uint64_t truncateSize;  // IO_FILE_DONT_TRUNCATE: no truncation
        } flush;
        struct {
            uint64_t offset;
            void* buffer;
            unsigned bytes;
            unsigned result;        // error code of the read or write (0: done in full)
        } rw;
    };
};

// What the queue needs of the object its operations belong to (the back
// end's file object).  References change by interlocked operations; the
// queue adds and drops its references under the worker lock.
class W9xQueueTarget {
public:
    virtual void QueueAddRef() = 0;
    virtual void QueueRelease() = 0;        // the last release destroys the object
    // Runs one operation on a worker.  Entered with the worker lock held: the
    // run enters the object's own lock first, then leaves `workerLock`.
    virtual void QueueRunOp(IoOp* op, CRITICAL_SECTION* workerLock, unsigned id) = 0;
    virtual void QueueFreeOp(IoOp* op) = 0;
protected:
    ~W9xQueueTarget() {}
};

// Queues an operation (the entry holds one reference of the target until the
// operation has run) and wakes a worker.  Returns the operation id (never 0).
unsigned W9xQueueOp(W9xQueueTarget* target, IoOp* op);
// True when the operation is no longer queued or running; time-out 0 only
// tests.  With a target, also waits until every earlier operation of that
// target has let go of it, so that a close that follows is the last.
bool W9xQueueWait(unsigned opId, unsigned timeoutMs, W9xQueueTarget* target = nullptr);
// The id that follows lastId (ids are never 0).
inline unsigned W9xQueueNextId(unsigned lastId) { return lastId + 1 ? lastId + 1 : 1; }
// Drops a reference under the worker lock.
void W9xQueueRelease(W9xQueueTarget* target);
