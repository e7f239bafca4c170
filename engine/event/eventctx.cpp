// Event contexts and the scheduler.
//
// The platform layer's workers call EventWorkerProc as an idle procedure; it
// steps the context that is due, outside the global event lock, and puts it
// back into the run queue.  The OS/input context is pinned to the worker that
// steps it first and paced by the frame-rate cap.
#include <string.h>

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exe.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/exe/exetime.h"
#include "base/os/win32/ostime.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "base/rtl/rtltime.h"
#include "base/rtl/str.h"
#include "engine/event/eventint.h"

namespace {

// Exception code of a thrown C++ exception (GCC's unwinder): never a crash
// of the step.
const DWORD CXX_EXCEPTION_CODE = 0x20474343;

// Ordered through each context's run link, which holds a due time and a ticket. EventWorkerProc
// examines only the head of the queue on each turn of its loop.
typedef TPriQueue<EventContext, EventRunOrder> EventRunQueue;

// The global event lock: the run queue, the context count, the quitting flag,
// every context's run link and the frame-rate cap.
struct EventGlobals {
    // The queue links contexts through the m_runLink inside them, so a context has to leave the
    // queue before its memory is freed.
    EventGlobals() : runQueue(LINK_OFFSET(EventContext, m_runLink), 16) {
        InitializeCriticalSection(&lock);
    }
    CRITICAL_SECTION lock;
    EventRunQueue runQueue;
    // Raised by EventPropCreate and lowered by EventPropDestroy. The steps from 0 to 1 and from 1
    // to 0 switch the worker procedure and the context time on and off.
    unsigned contextCount = 0;
    // Goes from false to true once and stays there. From then on a step dispatches event 6, and
    // ContextCreate destroys a new context instead of queueing it.
    bool quitting = false;
    unsigned frameRateLimit = 0;
    // Kept in step with frameRateLimit by EventSetFrameRateLimit; 0 turns pacing off.
    unsigned framePeriodUs = 0;
    EventCloseProc closeProc = nullptr;
    LPTOP_LEVEL_EXCEPTION_FILTER prevFilter = nullptr;
    bool filterInstalled = false;
};

// A function-local static is built on first use, so code that runs during static initialisation
// can reach the globals whatever the order of the source files.
EventGlobals& G() {
    static EventGlobals s_globals;
    return s_globals;
}

volatile LONG s_ticket;

// Marks the thread while it steps a context, for the crash filter.
thread_local EventContext* t_stepContext;

// Tickets are compared by the sign of their difference, so the order of two nearby tickets
// survives the counter's wrap-around.
inline unsigned NewTicket() {
    return (unsigned)InterlockedIncrement(&s_ticket);
}

// Holds the global event lock until the end of the enclosing block; the inner braces in this file
// keep that time short.
struct EventLockScope {
    EventLockScope() { EnterCriticalSection(&G().lock); }
    ~EventLockScope() { LeaveCriticalSection(&G().lock); }
};

// Microseconds of the frame period still to go (negative when overdue).
int64_t FrameRemainingUs(const EventContext* context, unsigned periodUs) {
    // With a period of 16666, 10000 us since the frame start leave 6666, and 20000 us give -3334.
    // Both operands are made signed before subtracting, so an overdue frame comes out negative
    // instead of huge.
    uint64_t elapsed = OsGetPerfCounter() - context->m_frameStart;
    return (int64_t)periodUs - (int64_t)OsPerfCounterToUs(elapsed);
}

// Under the lock: sets a context's due time, restoring its place when queued.
void SetDue(EventContext* context, unsigned due) {
    EventRunQueue& queue = G().runQueue;
    // A context that is being stepped is out of the queue. Then only its key changes, and
    // EventWorkerProc sets that key again after the step.
    bool queued = context->m_runLink.Owner() == &queue;
    if (queued)
        queue.PriQRemoveAt(context->m_runLink.Index());
    // The queue is ordered by this key, so it is changed only while the context is out of the
    // queue.
    context->m_runLink.SetKey(due);
    if (queued)
        queue.PriQInsert(context);
}

// Under the lock: every queued context becomes due at the given time.
void MakeAllDue(unsigned due) {
    EventRunQueue& queue = G().runQueue;
    TArray<EventContext*> contexts;
    // The queue is emptied completely before anything goes back; reinserting inside this loop
    // would pop the same contexts again without end. A context being stepped is not in the queue
    // and is not touched here.
    while (EventContext* context = queue.PriQPop())
        contexts.Add(context);
    for (EventContext* context : contexts) {
        context->m_runLink.SetKey(due);
        queue.PriQInsert(context);
    }
}

// The crash filter of a step: the "Game Context" section joins the report;
// the exception goes on to the outer handlers.
LONG EventCrashFilter(EXCEPTION_POINTERS* info) {
    // When the breakpoint check answers that execution continues, the program resumes and no
    // report is made.
    LONG result = CrashIsBreakpoint(info);
    if (result == EXCEPTION_CONTINUE_EXECUTION)
        return result;
    EventContext* context = EventContextActive();
    if (context && (context->m_flags & CONTEXT_FLAG_OS)) {
        // The longest text just fits: 19 characters for the map line, 19 for the flags and 25 for
        // the time (hours reach 1193 at most) make 63, plus the terminator. A longer format needs
        // a larger buffer.
        char text[64];
        EventFormatGameContext(context, text, sizeof(text));
        CrashTextSection("Game Context", text);
    }
    return CrashReportException(info);
}

// Unhandled exceptions of a thread that is stepping a context go through the
// step's crash filter; everything else to the filter installed before.
LONG WINAPI EventTopLevelFilter(EXCEPTION_POINTERS* info) {
    if (t_stepContext && info->ExceptionRecord->ExceptionCode != CXX_EXCEPTION_CODE)
        return EventCrashFilter(info);
    // With no earlier filter the search goes on, which leaves the exception to the system's
    // default handling.
    LPTOP_LEVEL_EXCEPTION_FILTER prev = G().prevFilter;
    return prev ? prev(info) : EXCEPTION_CONTINUE_SEARCH;
}

unsigned StepGuarded(EventContext* context, unsigned nowMs) {
    // EventTopLevelFilter tests this mark, so it has to be set before the step and cleared after
    // it; otherwise exceptions of unrelated work on this worker would be reported as a step's.
    t_stepContext = context;
    unsigned result = EventContextStep(context, nowMs);
    t_stepContext = nullptr;
    return result;
}

// ---------------------------------------------------------------------------
// Property slot 3
// ---------------------------------------------------------------------------

uintptr_t EventPropCreate() {
    {
        EventLockScope lock;
        EventGlobals& g = G();
        // The first context starts the context time and hands EventWorkerProc to the platform
        // layer. This happens under the lock, so two threads creating contexts cannot both see a
        // count of 0.
        if (g.contextCount++ == 0) {
            TimeEnableContextTime();
            ExeTimerRegisterProc(EventWorkerProc);
        }
        // Installed once and kept across later contexts. A second installation would store
        // EventTopLevelFilter as its own predecessor, and the filter would then call itself
        // without end.
        if (!g.filterInstalled) {
            g.filterInstalled = true;
            g.prevFilter = SetUnhandledExceptionFilter(EventTopLevelFilter);
        }
    }
    // The constructor runs in a block from ALLOC that was zeroed first, so EventPropDestroy has to
    // call the destructor itself and then FREE the block.
    EventContext* context = new (ALLOC(sizeof(EventContext), MEM_FLAG_ZERO)) EventContext;
    context->m_prop = PropContextGet();
    context->m_frameStart = OsGetPerfCounter();
    return (uintptr_t)context;
}

void EventPropDestroy(uintptr_t value) {
    EventContext* context = (EventContext*)value;
    EventGlobals& g = G();

    // The end of the OS/input context takes the rest of the program with it: after the close
    // procedure, every queued context is made due so that its next step sees the quitting flag.
    if (context->m_flags & CONTEXT_FLAG_OS) {
        EventCloseProc closeProc;
        {
            EventLockScope lock;
            // Taken and cleared under the lock but called outside it, so the procedure runs at
            // most once for each time it is set and does not hold up the other threads.
            closeProc = g.closeProc;
            g.closeProc = nullptr;
        }
        if (closeProc)
            closeProc();
        EventLockScope lock;
        if (!g.quitting) {
            g.quitting = true;
            MakeAllDue(context->m_lastStepMs);
        }
    }

    if (context->m_reader) {
        context->m_reader->Destroy();
        context->m_reader = nullptr;
    }
    EventRecorderDiscard(&context->m_recorder);
    {
        EventLockScope lock;
        // Has to come before FREE below, because the queue's link lies inside the context.
        g.runQueue.PriQRemove(context);
    }
    EventTimersFree(&context->m_timers);
    EventChainsFree(context->m_handler);
    context->~EventContext();
    FREE(context);

    bool last = false;
    {
        EventLockScope lock;
        ASSERT(g.contextCount);
        // The test for zero keeps the unsigned count from wrapping should the assertion above not
        // stop the program. The shutdown signal itself waits until the lock is released.
        if (g.contextCount && --g.contextCount == 0) {
            ExeTimerUnregisterProc(EventWorkerProc);
            TimeDisableContextTime();
            last = true;
        }
    }
    // The last context ends the program's main wait.
    if (last)
        ExeShutdownSignal();
}

// The comma expression registers both procedures during static initialisation; the constant exists
// only to make that happen. ContextCreate relies on it, since creating a property context is what
// fills slot 3.
const unsigned s_propSlot = (PropRegisterCreate(PROP_SLOT_EVENT, EventPropCreate),
                             PropRegisterDestroy(PROP_SLOT_EVENT, EventPropDestroy));

// Ends a context: a context that records writes its recording first.
void EventContextDestroy(EventContext* context) {
    // The recording is saved first because destroying the property context leads to
    // EventPropDestroy, which discards the recorder. An empty path means that nothing is recorded
    // or that the recording was dropped at its limit.
    if (context->m_recordFile[0])
        EventRecorderSave(&context->m_recorder, context->m_recordFile);
    PropContextDestroy(context->m_prop);
}

void ContextCreate(unsigned flags, EventHandler createHandler, unsigned startBytes,
                   const void* startData, const wchar_t* recordFile, EventReader* reader) {
    // Creating the property context makes the event context as well, through EventPropCreate. This
    // function owns the reader until it is stored in m_reader, so each early return destroys it.
    PropContext* prop = PropContextCreate((flags & CONTEXT_FLAG_OS) ? (unsigned)PROP_CREATE_INTERACTIVE : 0u);
    ASSERT_MSG(prop, "property");
    if (!prop) {
        if (reader)
            reader->Destroy();
        return;
    }
    PropContext* saved = PropContextGet();
    // Made current while the context is set up; the caller's property context is put back on each
    // way out from here.
    PropContextSet(prop);
    EventContext* context = EventContextFromProp(prop);
    ASSERT(context);
    if (!context) {
        if (reader)
            reader->Destroy();
        PropContextSet(saved);
        return;
    }

    bool live = !(flags & CONTEXT_FLAG_PLAYBACK);
    context->m_prop = prop;
    context->m_period = {0, 0, EVENT_PERIOD_DEFAULT_MS};
    context->m_flags = flags;
    context->m_lastStepMs = context->m_createMs = TimeGetRealMs();
    EventQueueSetLive(&context->m_posted, live);
    // Keyed with the present time, so the context is due as soon as it is queued.
    context->m_runLink.SetKey(context->m_lastStepMs);
    // A worker call already under way holds an older ticket and leaves the new context to a later
    // call.
    context->m_runLink.ticket = NewTicket();
    if (recordFile) {
        StrCopy(context->m_recordFile, recordFile, EVENT_RECORD_PATH_CHARS);
        context->m_recorder.limit = EVENT_RECORD_LIMIT;
    }
    if (reader) {
        context->m_reader = reader;
        reader->Attach(context);
    }

    EventChainAdd(&context->m_handler[EVENT_START], createHandler, 0);
    // A playback context gets no start event here. Event 4 is part of what a recording context
    // records, so the replayed stream brings it with the recorded time and start data.
    if (live) {
        EventStartRecord start = {ExeTimeGetFileTime(), context->m_lastStepMs, startBytes};
        EventQueuePost(&context->m_posted, EVENT_START, sizeof(start), &start, startBytes, startData,
                       live);
    }
    PropContextSet(saved);

    bool destroy;
    {
        EventLockScope lock;
        // The flag is read and the context queued under one hold of the lock, so EventQuit cannot
        // fall between the two and miss the new context.
        destroy = G().quitting;
        if (!destroy)
            G().runQueue.PriQInsert(context);
    }
    // Created while the program quits: it never runs.
    if (destroy)
        EventContextDestroy(context);
}

}  // namespace

// ---------------------------------------------------------------------------
// Contexts
// ---------------------------------------------------------------------------

EventContext::EventContext()
    : m_timers(LINK_OFFSET(EventTimer, link), 16), m_arrived(64) {
    InitializeCriticalSection(&m_arrivedLock);
}

EventContext::~EventContext() {
    DeleteCriticalSection(&m_arrivedLock);
}

EventContext* EventContextFromProp(PropContext* prop) {
    // The slot's value is the pointer returned by EventPropCreate; a null property context gives
    // null.
    return prop ? (EventContext*)prop->slots[PROP_SLOT_EVENT] : nullptr;
}

EventContext* EventContextActive() {
    return EventContextFromProp(PropContextGet());
}

void EventContextCreate(EventHandler createHandler, unsigned startBytes, const void* startData,
                        const wchar_t* recordFile) {
    ASSERT(createHandler);
    ASSERT(!PropContextGet());
    if (!createHandler || PropContextGet())
        return;
    // An empty path counts as none, in line with m_recordFile, whose first character tells whether
    // the context records.
    if (recordFile && !recordFile[0])
        recordFile = nullptr;
    // A cut path would name another file: such a run is not recorded.
    if (recordFile && StrLen(recordFile) >= EVENT_RECORD_PATH_CHARS) {
        LogMsgW(LOG_SEVERITY_WARNING, L"Event: record file path too long, not recording: '%s'",
                recordFile);
        recordFile = nullptr;
    }
    ContextCreate(CONTEXT_FLAG_OS, createHandler, startBytes, startData, recordFile, nullptr);
}

void EventContextCreatePlayback(EventHandler createHandler, const wchar_t* recordFilename) {
    ASSERT_MSG(PropIsDefault(), "PropIsDefault()");
    ASSERT(createHandler);
    ASSERT(recordFilename);
    if (!PropIsDefault() || !createHandler || !recordFilename)
        return;
    // Ownership of the reader passes to ContextCreate. The quit-at-end flag makes the step
    // dispatch event 6 once the reader is gone and the replay stream is empty.
    ContextCreate(CONTEXT_FLAG_OS | CONTEXT_FLAG_PLAYBACK | CONTEXT_FLAG_QUIT_AT_END, createHandler, 0,
                  nullptr, nullptr, EventFileReaderCreate(recordFilename));
}

EventContext* EventContextGetActive() {
    ASSERT(PropContextGet());
    return EventContextActive();
}

unsigned EventIsPlayback() {
    // Uses the lookup without an assertion, so a thread with no current context gets 0; EventQuit
    // depends on that.
    EventContext* context = EventContextActive();
    return (context && (context->m_flags & CONTEXT_FLAG_PLAYBACK)) ? 1 : 0;
}

void EventContextSetMapId(unsigned mapId) {
    EventContext* context = EventContextGetActive();
    if (context)
        context->m_mapId = mapId;
}

void EventFormatGameContext(const EventContext* context, char* buffer, unsigned chars) {
    // 3725000 ms print as 01:02:05: one whole hour, 125000 ms left for the minutes and 5000 ms for
    // the seconds.
    unsigned ms = context->m_lastStepMs - context->m_createMs;
    StrPrintfA(buffer, chars, "MapId: %u\r\nFlags: 0x%x\r\nElapsedTime: %02u:%02u:%02u\r\n",
               context->m_mapId, context->m_flags, ms / 3600000, ms % 3600000 / 60000,
               ms % 60000 / 1000);
}

// ---------------------------------------------------------------------------
// The step
// ---------------------------------------------------------------------------

void EventContextDispatch(EventContext* context, unsigned id, unsigned bytes, const void* data,
                          bool replayed, bool live) {
    void* extra = nullptr;
    // Runs ahead of the timers and handlers, so their queries about keys and buttons already
    // reflect this event.
    EventOsUpdateDispatchState(id, bytes, data);
    switch (id) {
        case EVENT_TICK: {
            ASSERT(bytes == sizeof(unsigned));
            // A tick of the wrong size leaves the clock alone, but the event still goes on to the
            // recorder and the handlers.
            if (bytes == sizeof(unsigned))
                context->m_contextMs = TimeAdvance(*(const unsigned*)data);
            break;
        }
        case EVENT_FRAME:
            // Timers run before the frame handlers, on the clock that the preceding tick advanced.
            // The period is reset after them, so only frame handlers' words reach the period
            // record.
            EventTimersRun(&context->m_timers, context->m_contextMs);
            context->m_period = {0, 0, EVENT_PERIOD_DEFAULT_MS};
            extra = &context->m_period;
            break;
        case EVENT_START: {
            ASSERT(bytes >= sizeof(EventStartRecord));
            if (bytes < sizeof(EventStartRecord))
                break;
            EventStartRecord start;
            memcpy(&start, data, sizeof(start));
            // The context clock starts from the record instead of the machine's clock, so a replay
            // runs on the recorded time.
            TimeSetContextTime(start.fileTime, start.ms);
            context->m_flags |= CONTEXT_FLAG_STARTED;
            context->m_contextMs = context->m_startMs = start.ms;
            break;
        }
        case EVENT_QUIT:
            // Only marks the context. The rest of this dispatch still uses it, and
            // EventContextStep destroys it at the end of the step.
            context->m_flags |= CONTEXT_FLAG_CLOSING;
            break;
        case EVENT_PERIOD_RECORD: {
            ASSERT(bytes == 2 * sizeof(unsigned));
            if (bytes != 2 * sizeof(unsigned))
                break;
            const unsigned* words = (const unsigned*)data;
            // A live step passes the words of m_period itself, so they match. In a replay they
            // come from the recording, and a difference means that the frame handlers stored other
            // words than in the recorded run.
            if (words[0] != context->m_period.word0 || words[1] != context->m_period.word1) {
                unsigned mismatch[4] = {words[0], words[1], context->m_period.word0,
                                        context->m_period.word1};
                EventContextDispatch(context, EVENT_RECORD_MISMATCH, sizeof(mismatch), mismatch, false,
                                     false);
            }
            break;
        }
        default:
            break;
    }

    // Recording comes before the handlers and before the return for bookkeeping ids, so ids 40 and
    // 41 are in the recording too.
    if (context->m_recordFile[0] &&
        !EventRecorderAppend(&context->m_recorder, id, bytes, data, live)) {
        // Past the limit: the whole recording is dropped and nothing saved.
        EventRecorderDiscard(&context->m_recorder);
        context->m_recordFile[0] = 0;
    }

    if (id >= EVENTS)
        return;
    // Dispatches can nest, as event 7 does above. Just the replayed and live bits are saved and
    // put back, so a closing or started flag set by a handler or an inner dispatch survives.
    unsigned saved = context->m_flags & (CONTEXT_FLAG_REPLAYED | CONTEXT_FLAG_LIVE);
    context->m_flags &= ~(CONTEXT_FLAG_REPLAYED | CONTEXT_FLAG_LIVE);
    unsigned hdrFlags = 0;
    if (replayed) {
        context->m_flags |= CONTEXT_FLAG_REPLAYED;
        hdrFlags |= EVENT_HDR_FLAG_REPLAYED;
    }
    if (live) {
        context->m_flags |= CONTEXT_FLAG_LIVE;
        hdrFlags |= EVENT_HDR_FLAG_LIVE;
    }
    EventDispatch(context->m_handler, hdrFlags, id, bytes, data, extra);
    context->m_flags = (context->m_flags & ~(CONTEXT_FLAG_REPLAYED | CONTEXT_FLAG_LIVE)) | saved;
}

void EventContextRunPosted(EventContext* context, bool replayed) {
    EventQueueReader reader;
    EventQueueTake(&context->m_posted, &reader);
    unsigned id, bytes;
    bool live;
    // The live flag was stored with each event when it was posted, while the replayed flag is the
    // same for the whole batch.
    while (const void* data = EventQueueNext(&reader, &id, &bytes, &live))
        EventContextDispatch(context, id, bytes, data, replayed, live);
    EventQueueFinish(&reader);
}

unsigned EventContextStep(EventContext* context, unsigned nowMs) {
    // The signed difference survives the wrap of the millisecond counter: from 0xFFFFFFF0 to 0x10
    // is 32. A time that went backwards counts as 0, and a long stall is cut to the maximum, the
    // excess being lost.
    int elapsed = (int)(nowMs - context->m_lastStepMs);
    if (elapsed < 0)
        elapsed = 0;
    else if (elapsed > (int)EVENT_ELAPSED_MAX_MS)
        elapsed = EVENT_ELAPSED_MAX_MS;
    context->m_lastStepMs = nowMs;

    // Handlers and the functions they call find their context through the thread's current
    // property context, so this precedes the pump and all dispatching.
    PropContextSet(context->m_prop);
    if (context->m_flags & CONTEXT_FLAG_OS)
        EventOsPump(&context->m_posted);

    bool live = !(context->m_flags & CONTEXT_FLAG_PLAYBACK);
    bool quitting;
    {
        // Only a copy is taken under the lock; the handlers run without it.
        EventLockScope lock;
        quitting = G().quitting;
    }

    // The order of these cases matters: quitting overrides everything, and replayed events come
    // before a live start or frame.
    if (quitting) {
        EventContextDispatch(context, EVENT_QUIT, 0, nullptr, false, live);
    } else if (context->m_reader || !EventQueueIsEmpty(&context->m_stream)) {
        EventContextReplay(context, (unsigned)elapsed);
    } else if (context->m_flags & CONTEXT_FLAG_QUIT_AT_END) {
        // The recording is exhausted.
        EventContextDispatch(context, EVENT_QUIT, 0, nullptr, false, live);
    } else if (!(context->m_flags & CONTEXT_FLAG_STARTED)) {
        // The first step runs event 4 (and whatever was posted with it).
        EventContextRunPosted(context, false);
    } else {
        unsigned ms = (unsigned)elapsed;
        // Tick, posted events, frame, period record: the clock moves first, input and posts are
        // handled on the new time, and the frame sees their effects. A quit among them skips the
        // frame.
        EventContextDispatch(context, EVENT_TICK, sizeof(ms), &ms, false, live);
        EventContextRunPosted(context, false);
        if (!(context->m_flags & CONTEXT_FLAG_CLOSING))
            EventContextDispatch(context, EVENT_FRAME, sizeof(ms), &ms, false, live);
        // Read after the frame event, because frame handlers write these words through the
        // header's extra pointer.
        unsigned words[2] = {context->m_period.word0, context->m_period.word1};
        EventContextDispatch(context, EVENT_PERIOD_RECORD, sizeof(words), words, false, live);
    }

    if (context->m_flags & CONTEXT_FLAG_CLOSING) {
        // The context is freed here. The 0 returned tells EventWorkerProc not to touch the pointer
        // again.
        EventContextDestroy(context);
        return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// The worker procedure
// ---------------------------------------------------------------------------

unsigned EventWorkerProc(unsigned nowMs, unsigned workerNumber) {
    // Worker numbers start above 0 because m_ownerThread uses 0 for a context that no worker has
    // stepped yet.
    ASSERT_MSG(workerNumber, "threadId");
    EventGlobals& g = G();
    // A context requeued during this call gets a newer ticket than this one, which ends the loop
    // when it reaches the head; so no context is stepped twice in one call.
    unsigned ticket0 = NewTicket();
    unsigned result = EXE_IDLE_NO_LIMIT;
    bool interactive = false;
    unsigned now = nowMs;

    EnterCriticalSection(&g.lock);
    while (EventContext* context = g.runQueue.Top()) {
        if (context->m_flags & CONTEXT_FLAG_OS) {
            // Pinned to the worker that stepped it first.
            if (context->m_ownerThread && context->m_ownerThread != workerNumber) {
                result = 1;
                break;
            }
            context->m_ownerThread = workerNumber;
            interactive = true;
            result = 0;
            now = nowMs;
        }

        unsigned due = context->m_runLink.GetKey();
        // For a due time of 5000 and a present time of 4990 the idle time becomes 10 ms, except
        // with the OS/input context and no frame-rate cap, where it is 0 and the worker comes
        // straight back.
        if ((int32_t)(ticket0 - context->m_runLink.ticket) <= 0 || (int32_t)(now - due) < 0) {
            // Not due (or already stepped during this call).
            if ((int32_t)(due - now) <= 0)
                result = 0;
            else if (!interactive || g.framePeriodUs)
                result = due - now;
            else
                result = 0;
            break;
        }

        if (g.framePeriodUs && interactive) {
            int64_t remaining = FrameRemainingUs(context, g.framePeriodUs);
            // With more than 250 us to go the worker gives up the lock and returns. A shorter rest
            // is spun away while holding the lock, so other threads wait for it no longer than
            // about that.
            if (remaining >= 251) {
                result = 1;     // yield and come back
                break;
            }
            while (remaining > 0) {
                YieldProcessor();
                remaining = FrameRemainingUs(context, g.framePeriodUs);
            }
            // The new frame period counts from here, before the step, so the time the step takes
            // is part of the period.
            context->m_frameStart = OsGetPerfCounter();
        }

        // Taken out of the queue before the lock is released, so no other worker can step the same
        // context meanwhile.
        g.runQueue.PriQRemoveAt(0);
        LeaveCriticalSection(&g.lock);
        unsigned keep = StepGuarded(context, now);
        EnterCriticalSection(&g.lock);

        if (keep) {
            unsigned last = context->m_lastStepMs;
            // With a period of 16666 us and 5000 us used, 11666 remain and the context is due 11
            // ms after its last step. The fraction dropped is waited out by the pacing above.
            unsigned nextDue = last;
            if (g.framePeriodUs) {
                int64_t remaining = FrameRemainingUs(context, g.framePeriodUs);
                if (remaining > 0)
                    nextDue = last + (unsigned)(remaining / 1000);
            }
            context->m_runLink.ticket = NewTicket();
            context->m_runLink.SetKey(nextDue);
            g.runQueue.PriQInsert(context);
        }
        if (!keep || !g.framePeriodUs)
            continue;
        int64_t remaining = FrameRemainingUs(context, g.framePeriodUs);
        if (remaining > 0)
            result = (unsigned)(remaining / 1000);
    }
    LeaveCriticalSection(&g.lock);
    // The step left its own property context current on this worker, and that one may already be
    // destroyed.
    PropContextSet(nullptr);

    // A worker that met the OS/input context sleeps here and reports 0, so it is called again
    // without delay: 1 yields with a sleep of 0, and 11 sleeps 1 ms only.
    if (interactive && result != 0) {
        ExeSleep(result == 1 ? 0 : 1);
        result = 0;
    }
    ASSERT_MSG(!interactive || !result, "!isInteractive || !sleep");
    return result;
}

// ---------------------------------------------------------------------------
// Posting, signals, quitting, frame-rate cap
// ---------------------------------------------------------------------------

unsigned EventPost(EventContext* context, unsigned word, unsigned code, const void* data,
                   unsigned bytes) {
    ASSERT_MSG(context, "contextPtr");
    if (!context)
        return 0;
    // In a playback context a post with word 0 is dropped but reported as accepted; other words
    // are queued as usual.
    if ((context->m_flags & CONTEXT_FLAG_PLAYBACK) && !word)
        return 1;
    const void* datas[1] = {data};
    return EventQueuePostParts(&context->m_posted, word, code, 1, &bytes, datas);
}

void EventContextSignal(EventContext* context, unsigned signalId) {
    ASSERT(context);
    if (!context)
        return;
    // In a replay the arrival is only noted in a bit set, under its own lock because any thread
    // may signal. A live context queues event 40 instead, which is recorded but not given to
    // handlers.
    if (context->m_flags & CONTEXT_FLAG_PLAYBACK) {
        EnterCriticalSection(&context->m_arrivedLock);
        BitArraySet(&context->m_arrived, signalId);
        LeaveCriticalSection(&context->m_arrivedLock);
        return;
    }
    EventQueuePost(&context->m_posted, EVENT_SIGNAL, sizeof(signalId), &signalId, 0, nullptr,
                   EventQueueIsLive(&context->m_posted));
}

void EventQuit() {
    if (EventIsPlayback())
        return;
    bool signal = false;
    {
        EventLockScope lock;
        EventGlobals& g = G();
        g.quitting = true;
        // The flag and the count are handled under one hold of the lock, so either a remaining
        // context ends the main wait when it is destroyed or this call does.
        if (g.contextCount)
            MakeAllDue(TimeGetRealMs());
        else
            signal = true;
    }
    // No context: nothing will end the main wait but this.
    if (signal)
        ExeShutdownSignal();
}

void EventContextPostQuit() {
    EventContext* context = EventContextGetActive();
    if (!context)
        return;
    EventQueuePost(&context->m_posted, EVENT_QUIT, 0, nullptr, 0, nullptr,
                   EventQueueIsLive(&context->m_posted));
    EventLockScope lock;
    // The event is queued first, then the due time is moved back to the last step so that a
    // waiting context runs at the next chance.
    SetDue(context, context->m_lastStepMs);
}

void EventSetFrameRateLimit(unsigned fps) {
    EventLockScope lock;
    G().frameRateLimit = fps;
    // 60 frames per second give 16666 us. A limit of 0, or one above 1000000, gives 0 and so no
    // pacing.
    G().framePeriodUs = fps ? 1000000 / fps : 0;
}

unsigned EventGetFrameRateLimit() {
    EventLockScope lock;
    return G().frameRateLimit;
}

void EventSetCloseCallback(EventCloseProc proc) {
    EventLockScope lock;
    G().closeProc = proc;
}

EventCloseProc EventGetCloseCallback() {
    EventLockScope lock;
    // Null when none was set or when EventPropDestroy has already taken it.
    return G().closeProc;
}
