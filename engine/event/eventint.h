// Event engine internals shared by its source files (and its tests).
#pragma once
#include <windows.h>
#include <stdint.h>

#include "base/rtl/bitarray.h"
#include "base/rtl/list.h"
#include "base/rtl/priqueue.h"
#include "engine/event/event.h"

struct PropContext;

// ---------------------------------------------------------------------------
// Handler chains
// ---------------------------------------------------------------------------

// A chain holds handler nodes (cursor 0) ordered by descending priority and
// the cursors of the dispatches running on it (cursor 1).
struct EventHandlerNode {
    unsigned cursor;
    EventHandler handler;
    int priority;
    TLink<EventHandlerNode> link;
};

struct EventChain : TList<EventHandlerNode> {
    EventChain() : TList<EventHandlerNode>(LINK_OFFSET(EventHandlerNode, link)) {}
};

void EventChainsFree(EventChain* chains);
void EventChainAdd(EventChain* chain, EventHandler handler, int priority);
void EventChainRemove(EventChain* chain, EventHandler handler);
// Calls the handlers of chain id with a header {flags, id, bytes, &stop, extra}.
void EventDispatch(EventChain* chains, unsigned flags, unsigned id, unsigned bytes, const void* data,
                   void* extra);

// ---------------------------------------------------------------------------
// Event queues (posted events from any thread)
// ---------------------------------------------------------------------------

enum : unsigned {
    EVENT_QUEUE_FLAG_CLOSED = 0x1,     // event 6 appended: every further append is refused
    EVENT_QUEUE_FLAG_LIVE = 0x2,       // appended records carry the live bit

    EVENT_QUEUE_BLOCK_BYTES = 8192,    // data bytes of a standard block
    EVENT_QUEUE_LARGE_ROUND = 1024,    // a larger block is rounded up to this
    EVENT_QUEUE_MAX_RECORD = 0xFFFF,   // data bytes of one record (16-bit field)
};

// Record header inside a block; bit 15 of id marks a live event.
struct EventQueueHdr {
    uint16_t id;
    uint16_t bytes;
};
enum : unsigned { EVENT_SOURCE_FLAG = 0x8000 };

struct EventQueueNode {
    TLink<EventQueueNode> link;
    uint8_t* curr;          // read position
    uint8_t* term;          // write position
    unsigned dataSize;      // capacity of data
    uint8_t* Data() { return reinterpret_cast<uint8_t*>(this + 1); }
};

struct EventQueueBlocks : TList<EventQueueNode> {
    EventQueueBlocks() : TList<EventQueueNode>(LINK_OFFSET(EventQueueNode, link)) {}
};

struct EventQueue;

// A consumer's hold on every block that was queued when it took the queue.
struct EventQueueReader {
    EventQueue* queue = nullptr;
    EventQueueBlocks blocks;
    TLink<EventQueueReader> link;      // in the queue's list of readers
};

struct EventQueue {
    EventQueue();
    ~EventQueue();                      // frees every block, queued and spare
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    unsigned flags = 0;
    EventQueueBlocks blocks;
    EventQueueBlocks spare;
    TList<EventQueueReader> readers;
    CRITICAL_SECTION lock;
};

// Appends a record {id, bytes + bytes2} of data followed by data2.  Returns
// 1, or 0 when the queue is closed or the record is too large.
unsigned EventQueuePost(EventQueue* queue, unsigned id, unsigned bytes, const void* data,
                        unsigned bytes2, const void* data2, bool live);
// Appends event 35 {code, word, total} followed by count pieces of data.
unsigned EventQueuePostParts(EventQueue* queue, unsigned word, unsigned code, unsigned count,
                             const unsigned* sizes, const void* const* datas);
void EventQueueTake(EventQueue* queue, EventQueueReader* reader);
// Next record of the reader, or null at the end.
const void* EventQueueNext(EventQueueReader* reader, unsigned* id, unsigned* bytes, bool* live);
// Puts the record just read back, so the next EventQueueNext returns it again.
void EventQueueUnread(EventQueueReader* reader, unsigned id, unsigned bytes, bool live);
// Returns unread records to the front of the queue and detaches the reader.
void EventQueueFinish(EventQueueReader* reader);
bool EventQueueIsEmpty(EventQueue* queue);
unsigned EventQueueUnreadBytes(EventQueue* queue);
void EventQueueSetLive(EventQueue* queue, bool on);
bool EventQueueIsLive(EventQueue* queue);

// ---------------------------------------------------------------------------
// Timers
// ---------------------------------------------------------------------------

struct EventTimer {
    EventHandler handler;
    unsigned param;
    unsigned start;                 // context ms when set
    CPriQueueLink link;             // key: due time (context ms)
};

typedef TPriQueue<EventTimer> EventTimerHeap;

// Runs every timer due at context time now (first effect of event 2).
void EventTimersRun(EventTimerHeap* timers, unsigned now);
void EventTimersFree(EventTimerHeap* timers);

// ---------------------------------------------------------------------------
// Contexts
// ---------------------------------------------------------------------------

enum : unsigned {
    CONTEXT_FLAG_OS = 0x1,
    CONTEXT_FLAG_PLAYBACK = 0x4,
    CONTEXT_FLAG_QUIT_AT_END = 0x10,
    CONTEXT_FLAG_STARTED = 0x40,
    CONTEXT_FLAG_CLOSING = 0x80,
    CONTEXT_FLAG_REPLAYED = 0x100,
    CONTEXT_FLAG_LIVE = 0x200,
    CONTEXT_FLAG_UNPACED = 0x1000,

    EVENT_PERIOD_DEFAULT_MS = 600000,
    EVENT_ELAPSED_MAX_MS = 600000,
};

// The context's place in the run queue: due time (the key) and ticket.
struct EventRunLink : CPriQueueLink {
    unsigned ticket = 0;
};

// Run-queue order: earlier due first, then the older ticket.
struct EventRunOrder {
    typedef unsigned Key;
    template <class T>
    static bool Precedes(const T* a, Key dueA, const T* b, Key dueB) {
        int diff = (int32_t)(dueA - dueB);
        if (diff)
            return diff < 0;
        return (int32_t)(a->m_runLink.ticket - b->m_runLink.ticket) < 0;
    }
};

struct EventContext {
    EventContext();
    ~EventContext();

    unsigned m_flags = 0;
    PropContext* m_prop = nullptr;
    EventChain m_handler[EVENTS];
    EventQueue m_posted;
    EventTimerHeap m_timers;
    EventRunLink m_runLink;
    EventPeriod m_period = {0, 0, EVENT_PERIOD_DEFAULT_MS};
    unsigned m_lastStepMs = 0;
    unsigned m_createMs = 0;
    unsigned m_contextMs = 0;
    unsigned m_startMs = 0;
    uint64_t m_frameStart = 0;
    unsigned m_mapId = 0;
    TBitArray m_arrived;
    CRITICAL_SECTION m_arrivedLock;
    unsigned m_awaited = 0;
    unsigned m_ownerThread = 0;
};

// The event context of the thread's current property context, or null (no
// assertion).
EventContext* EventContextActive();
// The event context held by a property context (slot 3), or null.
EventContext* EventContextFromProp(PropContext* prop);

// One step at millisecond time nowMs.  Returns 1 to keep the context, 0 when
// it has ended (it is then destroyed).
unsigned EventContextStep(EventContext* context, unsigned nowMs);
// Dispatches one event of a step with its effects on the context.
void EventContextDispatch(EventContext* context, unsigned id, unsigned bytes, const void* data,
                          bool replayed, bool live);
// Runs the posted events queued at the start of the call.
void EventContextRunPosted(EventContext* context, bool replayed);

// Pumps the window messages of the OS/input context's thread; a quit message
// appends event 6 to the posted queue.
void EventOsPump(EventQueue* posted);

// Text of the "Game Context" crash section.
void EventFormatGameContext(const EventContext* context, char* buffer, unsigned chars);

// ---------------------------------------------------------------------------
// Input from the operating system
// ---------------------------------------------------------------------------

struct OsMsg;

// Translates one input message into events appended to the posted queue;
// a data block of the message is freed.
void EventOsTranslate(EventQueue* posted, OsMsg* msg);
// Dispatch state: updated from every dispatched event before its handlers.
void EventOsUpdateDispatchState(unsigned id, unsigned bytes, const void* data);
// Empties the translation and dispatch states (tests and shut-down).
void EventOsResetInput();

// The procedure set with EventSetCloseCallback (tests).
EventCloseProc EventGetCloseCallback();
