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
// Appends every complete record of a recorded stream (the record file's
// encoding, each with its own live bit).  *bytes: in, the stream's size; out,
// the bytes consumed.  False when an append was refused.
bool EventQueuePostStream(EventQueue* queue, const void* stream, unsigned* bytes);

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
// Recording and playback (eventrecord.cpp, eventplay.cpp)
// ---------------------------------------------------------------------------

enum : unsigned {
    EVENT_RECORD_IDS = 42,                  // ids 0-41 have a record size
    EVENT_RECORD_VARIABLE = 0xFFFFFFFFu,    // size table: a u16 byte count follows the id
    EVENT_RECORD_MAGIC = 0x65767472,        // "rtve"
    EVENT_RECORD_HEADER_BYTES = 8,          // magic, build id
    EVENT_RECORD_ID_FLAG_SOURCE = 0x80,     // id byte: the event was live
    EVENT_RECORD_LIMIT = 5242880,           // bytes a file recording may hold
    EVENT_RECORD_BLOCK_BYTES = 8192,
    EVENT_RECORD_LARGE_ROUND = 1024,
    EVENT_RECORD_PATH_CHARS = 260,
};

// Bytes of each id's record, or EVENT_RECORD_VARIABLE.
extern const unsigned g_eventRecordSize[EVENT_RECORD_IDS];

struct EventRecorderBlock {
    TLink<EventRecorderBlock> link;
    unsigned used;
    unsigned capacity;
    uint8_t* Data() { return reinterpret_cast<uint8_t*>(this + 1); }
};

struct EventRecorderBlocks : TList<EventRecorderBlock> {
    EventRecorderBlocks() : TList<EventRecorderBlock>(LINK_OFFSET(EventRecorderBlock, link)) {}
};

// An event stream kept in memory: the records of the file after its header.
struct EventRecorder {
    ~EventRecorder();
    unsigned bytes = 0;         // bytes used by every block together
    unsigned limit = 0;         // an append past it is refused
    EventRecorderBlocks blocks;
};

// Appends one record; 0 when it would pass the limit (nothing is written).
unsigned EventRecorderAppend(EventRecorder* recorder, unsigned id, unsigned bytes, const void* data,
                             bool live);
// Frees every block; the recorder is empty again.
void EventRecorderDiscard(EventRecorder* recorder);
// Writes the header and the records to a new file at path; 1 when the file
// was written and closed without error (a failure is logged).
unsigned EventRecorderSave(EventRecorder* recorder, const wchar_t* path);

enum EventParseResult : unsigned {
    EVENT_PARSE_RECORD,         // a record; *curr moved past it
    EVENT_PARSE_INCOMPLETE,     // the rest is shorter than the next record
    EVENT_PARSE_INVALID,        // a bad id or record: "Event log file invalid" logged
};

// Parses the record at *curr (before term).  Records with lengths of their
// own (start record, posted events, input-method blocks) must agree with the
// record's byte count, or the record is invalid.  *curr stays unless a
// record is returned.
EventParseResult EventRecordParse(const uint8_t** curr, const uint8_t* term, unsigned* id,
                                  unsigned* bytes, bool* live, const void** data);
// Whether bytes hold a record file header; *buildId gets the file's build id
// (0 when there are fewer than 8 bytes).
bool EventRecordCheckHeader(const void* data, unsigned bytes, unsigned* buildId);

struct EventContext;

// A source of replayed events: attached to a context at its creation, asked
// for more after every replay step.
struct EventReader {
    virtual void Destroy() = 0;
    virtual void Attach(EventContext* context) = 0;
    // unreadBytes: what the stream queue still holds.  Non-zero when bytes
    // were delivered.
    virtual unsigned Refill(unsigned unreadBytes) = 0;
protected:
    ~EventReader() = default;
};

// The reader of a record file (path of at most 259 characters).
EventReader* EventFileReaderCreate(const wchar_t* path);

// The replay step of a context that has a reader or replayed records
// (Part of EventContextStep).
void EventContextReplay(EventContext* context, unsigned elapsed);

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
    EventQueue m_stream;                // replayed records
    EventTimerHeap m_timers;
    EventRunLink m_runLink;
    EventPeriod m_period = {0, 0, EVENT_PERIOD_DEFAULT_MS};
    unsigned m_lastStepMs = 0;
    unsigned m_createMs = 0;
    unsigned m_contextMs = 0;
    unsigned m_startMs = 0;
    uint64_t m_frameStart = 0;
    unsigned m_mapId = 0;
    EventReader* m_reader = nullptr;
    EventRecorder m_recorder;
    wchar_t m_recordFile[EVENT_RECORD_PATH_CHARS] = {};   // empty: not recording
    unsigned m_replayMs = 0;            // real time not yet spent on paced ticks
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
