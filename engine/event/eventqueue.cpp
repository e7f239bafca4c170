// Event queues: records appended from any thread into blocks of 8 KiB, taken
// by the stepping thread a whole queue at a time.
#include <string.h>

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/log.h"
#include "engine/event/eventint.h"

namespace {

inline uint8_t* Align4(uint8_t* base, uint8_t* ptr) {
    return base + (((size_t)(ptr - base) + 3) & ~(size_t)3);
}

inline size_t Align4(size_t bytes) {
    return (bytes + 3) & ~(size_t)3;
}

void BlockFree(EventQueueNode* node) {
    node->~EventQueueNode();
    FREE(node);
}

void BlocksFree(EventQueueBlocks* list) {
    while (EventQueueNode* node = list->Head()) {
        list->Unlink(node);
        BlockFree(node);
    }
}

// Under the queue's lock: a block with room for totalBytes, appended to the
// queue's block list.  Spare blocks are reused first fit.
EventQueueNode* BlockObtain(EventQueue* queue, size_t totalBytes) {
    EventQueueNode* node = nullptr;
    for (EventQueueNode* it = queue->spare.Head(); it; it = queue->spare.Next(it)) {
        if (it->dataSize >= totalBytes) {
            node = it;
            queue->spare.Unlink(node);
            break;
        }
    }
    if (!node) {
        size_t dataSize = EVENT_QUEUE_BLOCK_BYTES;
        if (totalBytes > dataSize)
            dataSize = (totalBytes + EVENT_QUEUE_LARGE_ROUND - 1) & ~(size_t)(EVENT_QUEUE_LARGE_ROUND - 1);
        void* mem = ALLOC(sizeof(EventQueueNode) + dataSize, 0);
        node = new (mem) EventQueueNode;
        node->dataSize = (unsigned)dataSize;
    }
    ASSERT_MSG(node->dataSize >= totalBytes, "ptr->dataSize >= totalBytes");
    node->curr = node->term = node->Data();
    queue->blocks.LinkTail(node);
    return node;
}

inline bool BlockHasRoom(EventQueueNode* node, size_t totalBytes) {
    return node && (size_t)(node->Data() + node->dataSize - node->term) >= totalBytes;
}

// A fully read block of a reader goes back to its queue's spare list, or is
// freed when the reader no longer belongs to a queue.
void BlockRecycle(EventQueueReader* reader, EventQueueNode* node) {
    reader->blocks.Unlink(node);
    EventQueue* queue = reader->queue;
    if (queue) {
        EnterCriticalSection(&queue->lock);
        if (reader->link.IsLinked()) {
            queue->spare.LinkTail(node);
            node = nullptr;
        }
        LeaveCriticalSection(&queue->lock);
    }
    if (node)
        BlockFree(node);
}

bool RecordTooLarge(unsigned id, size_t bytes) {
    if (bytes <= EVENT_QUEUE_MAX_RECORD)
        return false;
    LogMsg(LOG_SEVERITY_WARNING, "Event: record of %u bytes for event %u is too large to queue",
           bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : (unsigned)bytes, id);
    return true;
}

}  // namespace

EventQueue::EventQueue() {
    readers.SetLinkOffset(LINK_OFFSET(EventQueueReader, link));
    InitializeCriticalSection(&lock);
}

EventQueue::~EventQueue() {
    ASSERT(readers.IsEmpty());
    BlocksFree(&blocks);
    BlocksFree(&spare);
    DeleteCriticalSection(&lock);
}

namespace {

// Appends one record; a quit closes the queue unless it is a replayed
// record, which the replay skips and which a recording follows with the
// closing step's period record.
unsigned QueueAppend(EventQueue* queue, unsigned id, unsigned bytes, const void* data,
                     unsigned bytes2, const void* data2, bool live, bool quitCloses) {
    ASSERT(queue);
    ASSERT(!bytes || data);
    ASSERT(!bytes2 || data2);
    ASSERT_MSG(id < EVENT_SOURCE_FLAG, "hdr.id < SOURCE_FLAG");
    if (!queue || (bytes && !data) || (bytes2 && !data2) || id >= EVENT_SOURCE_FLAG)
        return 0;
    size_t recordBytes = (size_t)bytes + bytes2;
    if (RecordTooLarge(id, recordBytes))
        return 0;
    size_t totalBytes = sizeof(EventQueueHdr) + recordBytes;

    EnterCriticalSection(&queue->lock);
    if (queue->flags & EVENT_QUEUE_FLAG_CLOSED) {
        LeaveCriticalSection(&queue->lock);
        return 0;
    }
    if (id == EVENT_QUIT && quitCloses)
        queue->flags |= EVENT_QUEUE_FLAG_CLOSED;

    EventQueueNode* node = queue->blocks.Tail();
    if (!BlockHasRoom(node, totalBytes))
        node = BlockObtain(queue, totalBytes);

    EventQueueHdr hdr = {(uint16_t)(live ? (id | EVENT_SOURCE_FLAG) : id), (uint16_t)recordBytes};
    uint8_t* ptr = node->term;
    memcpy(ptr, &hdr, sizeof(hdr));
    ptr += sizeof(hdr);
    if (bytes)
        memcpy(ptr, data, bytes);
    ptr += bytes;
    if (bytes2)
        memcpy(ptr, data2, bytes2);
    ptr += bytes2;
    node->term = Align4(node->Data(), ptr);
    LeaveCriticalSection(&queue->lock);
    return 1;
}

}  // namespace

unsigned EventQueuePost(EventQueue* queue, unsigned id, unsigned bytes, const void* data,
                        unsigned bytes2, const void* data2, bool live) {
    return QueueAppend(queue, id, bytes, data, bytes2, data2, live, true);
}

unsigned EventQueuePostParts(EventQueue* queue, unsigned word, unsigned code, unsigned count,
                             const unsigned* sizes, const void* const* datas) {
    ASSERT(queue);
    ASSERT(!count || (sizes && datas));
    if (!queue || (count && (!sizes || !datas)))
        return 0;
    size_t total = 0;
    for (unsigned i = 0; i < count; ++i) {
        ASSERT(!sizes[i] || datas[i]);
        if (sizes[i] && !datas[i])
            return 0;
        total += sizes[i];
    }
    if (RecordTooLarge(EVENT_POSTED, sizeof(EventPostedRecord) + total))
        return 0;

    EnterCriticalSection(&queue->lock);
    if (queue->flags & EVENT_QUEUE_FLAG_CLOSED) {
        LeaveCriticalSection(&queue->lock);
        return 0;
    }
    bool live = (queue->flags & EVENT_QUEUE_FLAG_LIVE) != 0;

    size_t msgSize = sizeof(EventQueueHdr) + sizeof(EventPostedRecord);
    EventQueueNode* node = queue->blocks.Tail();
    if (!BlockHasRoom(node, msgSize)) {
        node = BlockObtain(queue, msgSize);
        ASSERT_MSG(node->dataSize >= msgSize, "node->dataSize >= totalBytes");
    }

    uint8_t* record = node->term;
    EventQueueHdr hdr = {(uint16_t)(live ? (EVENT_POSTED | EVENT_SOURCE_FLAG) : EVENT_POSTED), 0};
    EventPostedRecord posted = {code, word, 0};
    memcpy(record, &hdr, sizeof(hdr));
    memcpy(record + sizeof(hdr), &posted, sizeof(posted));

    for (unsigned i = 0; i < count; ++i) {
        unsigned bytes = sizes[i];
        if ((size_t)(node->Data() + node->dataSize - record) < msgSize + bytes) {
            // Move the record written so far to a block with room for it and
            // the piece; the old block goes back when that leaves it empty.
            EventQueueNode* nextNode = BlockObtain(queue, msgSize + bytes);
            ASSERT_MSG(nextNode->dataSize >= msgSize + bytes, "nextNode->dataSize >= msgSize + bytes");
            memcpy(nextNode->term, record, msgSize);
            if (record == node->Data()) {
                queue->blocks.Unlink(node);
                queue->spare.LinkTail(node);
            }
            node = nextNode;
            record = node->term;
        }
        ASSERT_MSG(record + msgSize + bytes <= node->Data() + node->dataSize,
                   "node->term + bytes <= node->data + node->dataSize");
        if (bytes)
            memcpy(record + msgSize, datas[i], bytes);
        msgSize += bytes;
    }

    posted.bytes = (unsigned)total;
    hdr.bytes = (uint16_t)(sizeof(EventPostedRecord) + total);
    memcpy(record, &hdr, sizeof(hdr));
    memcpy(record + sizeof(hdr), &posted, sizeof(posted));
    node->term = Align4(node->Data(), record + msgSize);
    LeaveCriticalSection(&queue->lock);
    return 1;
}

void EventQueueTake(EventQueue* queue, EventQueueReader* reader) {
    ASSERT(queue && reader);
    if (!queue || !reader)
        return;
    EnterCriticalSection(&queue->lock);
    if (!queue->blocks.IsEmpty() && !queue->spare.IsEmpty())
        BlocksFree(&queue->spare);
    reader->queue = queue;
    queue->readers.LinkTail(reader);
    reader->blocks.Splice(&queue->blocks, nullptr, nullptr, LIST_LINK_BEFORE, nullptr);
    LeaveCriticalSection(&queue->lock);
}

const void* EventQueueNext(EventQueueReader* reader, unsigned* id, unsigned* bytes, bool* live) {
    ASSERT(reader);
    ASSERT(id);
    ASSERT(bytes);
    if (!reader || !id || !bytes)
        return nullptr;
    for (;;) {
        EventQueueNode* node = reader->blocks.Head();
        if (!node)
            return nullptr;
        ASSERT(node->curr != NULL);
        if (!node->curr)
            return nullptr;
        if (node->curr == node->term) {
            BlockRecycle(reader, node);
            continue;
        }
        size_t remaining = (size_t)(node->term - node->curr);
        EventQueueHdr hdr;
        ASSERT_MSG(remaining >= sizeof(hdr), "hdr");
        if (remaining < sizeof(hdr))
            return nullptr;
        memcpy(&hdr, node->curr, sizeof(hdr));
        uint8_t* data = node->curr + sizeof(hdr);
        ASSERT_MSG((size_t)(node->term - data) >= hdr.bytes, "data");
        if ((size_t)(node->term - data) < hdr.bytes)
            return nullptr;
        node->curr = Align4(node->Data(), data + hdr.bytes);
        *id = hdr.id & ~EVENT_SOURCE_FLAG;
        *bytes = hdr.bytes;
        if (live)
            *live = (hdr.id & EVENT_SOURCE_FLAG) != 0;
        return data;
    }
}

void EventQueueUnread(EventQueueReader* reader, unsigned id, unsigned bytes, bool live) {
    EventQueueNode* node = reader ? reader->blocks.Head() : nullptr;
    ASSERT(node);
    if (!node)
        return;
    size_t recordBytes = Align4(sizeof(EventQueueHdr) + bytes);
    ASSERT_MSG((int)(bytes + sizeof(EventQueueHdr)) <= node->curr - node->Data(),
               "(int)(bytes + sizeof(Hdr)) <= node->curr - node->data");
    if ((size_t)(node->curr - node->Data()) < recordBytes)
        return;
    uint8_t* record = node->curr - recordBytes;
    EventQueueHdr hdr;
    memcpy(&hdr, record, sizeof(hdr));
    ASSERT_MSG(hdr.id == (live ? (id | EVENT_SOURCE_FLAG) : id),
               "((Hdr *)node->curr)->id == source ? id & SOURCE_FLAG : id");
    node->curr = record;
}

void EventQueueFinish(EventQueueReader* reader) {
    ASSERT(reader);
    if (!reader)
        return;
    EventQueueNode* node = reader->blocks.Head();
    if (node && node->curr == node->term)
        BlockRecycle(reader, node);

    EventQueue* queue = reader->queue;
    if (!queue) {
        BlocksFree(&reader->blocks);
        return;
    }
    // Unread records go back in front of whatever was appended meanwhile.
    EnterCriticalSection(&queue->lock);
    queue->blocks.Splice(&reader->blocks, nullptr, nullptr, LIST_LINK_AFTER, nullptr);
    queue->readers.Unlink(reader);
    reader->queue = nullptr;
    LeaveCriticalSection(&queue->lock);
}

bool EventQueueIsEmpty(EventQueue* queue) {
    return EventQueueUnreadBytes(queue) == 0;
}

unsigned EventQueueUnreadBytes(EventQueue* queue) {
    ASSERT(queue);
    if (!queue)
        return 0;
    unsigned bytes = 0;
    EnterCriticalSection(&queue->lock);
    for (EventQueueNode* node = queue->blocks.Head(); node; node = queue->blocks.Next(node))
        bytes += (unsigned)(node->term - node->curr);
    LeaveCriticalSection(&queue->lock);
    return bytes;
}

void EventQueueSetLive(EventQueue* queue, bool on) {
    EnterCriticalSection(&queue->lock);
    if (on)
        queue->flags |= EVENT_QUEUE_FLAG_LIVE;
    else
        queue->flags &= ~EVENT_QUEUE_FLAG_LIVE;
    LeaveCriticalSection(&queue->lock);
}

bool EventQueueIsLive(EventQueue* queue) {
    return (queue->flags & EVENT_QUEUE_FLAG_LIVE) != 0;
}

bool EventQueuePostStream(EventQueue* queue, const void* stream, unsigned* bytes) {
    ASSERT(queue);
    ASSERT_MSG(stream, "data");
    ASSERT_MSG(bytes, "bytes");
    if (!queue || !stream || !bytes)
        return false;
    const uint8_t* start = static_cast<const uint8_t*>(stream);
    const uint8_t* curr = start;
    const uint8_t* term = start + *bytes;
    bool accepted = true;
    EnterCriticalSection(&queue->lock);
    for (;;) {
        const uint8_t* next = curr;
        unsigned id, recordBytes;
        bool live;
        const void* data;
        if (EventRecordParse(&next, term, &id, &recordBytes, &live, &data) != EVENT_PARSE_RECORD)
            break;
        if (!QueueAppend(queue, id, recordBytes, data, 0, nullptr, live, false)) {
            accepted = false;
            break;
        }
        curr = next;
    }
    LeaveCriticalSection(&queue->lock);
    *bytes = (unsigned)(curr - start);
    return accepted;
}
