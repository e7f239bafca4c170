// Event playback: the reader of record files and the replay step.
//
// A playback context gets its events from its stream queue instead of the
// window and the clock.  The file reader reads the whole record file at
// attach, checks its header and hands every complete record to the stream
// queue at the first refill; the replay step then dispatches the queued
// records, at most one frame event per step, and the context quits when the
// stream is exhausted.  Records of an asynchronous job's signal (event 40)
// hold the replay until the same signal arrives in the playback run.
#include <stdarg.h>
#include <string.h>

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "base/rtl/str.h"
#include "engine/event/eventint.h"

namespace {

// A fault of the playback file ends the program: the message is raised as a
// failed assertion of this file.
void Fatal(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    StrVPrintfA(text, sizeof(text), format, args);
    va_end(args);
    AssertFail(text, __FILE__, __LINE__);
}

class EventFileReader final : public EventReader {
public:
    explicit EventFileReader(const wchar_t* path) {
        m_pathFits = StrLen(path) < EVENT_RECORD_PATH_CHARS;
        StrCopy(m_path, path, EVENT_RECORD_PATH_CHARS);
    }

    void Destroy() override {
        if (m_file) {
            if (m_data)
                FileReadRelease(m_file, m_data);
            HandleClose(m_file);
        }
        this->~EventFileReader();
        FREE(this);
    }

    void Attach(EventContext* context) override {
        ASSERT_MSG(!m_context, "!m_context");
        ASSERT_MSG(!m_file, "!m_file");
        if (m_context || m_file)
            return;
        m_context = context;
        // A cut path would name another file.
        if (m_pathFits)
            m_file = FileOpen(m_path, FILE_OPEN_READ, nullptr);
        if (!m_file) {
            Fatal("Failed to open playback file '%S'", m_path);
            return;
        }
        unsigned bytes = 0;
        m_data = static_cast<const uint8_t*>(FileReadLock(m_file, &bytes));
        if (!m_data)
            bytes = 0;
        m_curr = m_data;
        m_term = m_data + bytes;

        unsigned buildId = 0;
        if (!EventRecordCheckHeader(m_data, bytes, &buildId)) {
            m_curr = m_term;
            Fatal("Invalid playback file '%S'", m_path);
            return;
        }
        if (buildId != AppGetBuild()) {
            m_curr = m_term;
            Fatal("Incorrect build id for playback file '%S': found %u, expected %u", m_path, buildId,
                  AppGetBuild());
            return;
        }
        m_curr += EVENT_RECORD_HEADER_BYTES;
        // Recorded ticks are replayed as fast as the context is stepped.
        context->m_flags |= CONTEXT_FLAG_UNPACED;
    }

    unsigned Refill(unsigned) override {
        ASSERT_MSG(m_context, "m_context");
        ASSERT_MSG(m_file, "m_file");
        if (!m_context || !m_file || m_curr == m_term)
            return 0;
        unsigned bytes = (unsigned)(m_term - m_curr);
        EventContextPostStream(m_context, m_curr, &bytes);
        m_curr += bytes;
        ASSERT_MSG(m_curr <= m_term, "m_curr <= m_term");
        return bytes != 0;
    }

private:
    ~EventFileReader() = default;

    EventContext* m_context = nullptr;
    const uint8_t* m_curr = nullptr;
    const uint8_t* m_data = nullptr;
    HFile m_file = nullptr;
    wchar_t m_path[EVENT_RECORD_PATH_CHARS];
    bool m_pathFits = false;
    const uint8_t* m_term = nullptr;
};

unsigned ReadWord(const void* data, unsigned bytes) {
    unsigned value = 0;
    if (bytes >= sizeof(value))
        memcpy(&value, data, sizeof(value));
    return value;
}

// Records a replay cannot take in the context's state: the context clock
// runs only from the start record on, and it starts once, at a real time.
bool FitsTheContext(const EventContext* context, unsigned id, unsigned bytes, const void* data) {
    bool started = (context->m_flags & CONTEXT_FLAG_STARTED) != 0;
    if (id == EVENT_TICK)
        return started;
    if (id == EVENT_START) {
        EventStartRecord start;
        if (started || bytes < sizeof(start))
            return false;
        memcpy(&start, data, sizeof(start));
        return start.fileTime != 0;
    }
    return true;
}

bool SignalArrived(EventContext* context, unsigned signalId) {
    EnterCriticalSection(&context->m_arrivedLock);
    bool arrived = BitArrayTest(&context->m_arrived, signalId);
    LeaveCriticalSection(&context->m_arrivedLock);
    return arrived;
}

}  // namespace

EventReader* EventFileReaderCreate(const wchar_t* path) {
    return new (ALLOC(sizeof(EventFileReader), 0)) EventFileReader(path);
}

unsigned EventContextPostStream(EventContext* context, const void* data, unsigned* bytes) {
    ASSERT_MSG(context, "contextPtr");
    ASSERT_MSG(data, "streamData");
    ASSERT_MSG(bytes, "streamBytes");
    if (!context || !data || !bytes)
        return 0;
    return EventQueuePostStream(&context->m_stream, data, bytes) ? 1 : 0;
}

void EventContextReplay(EventContext* context, unsigned elapsed) {
    // Without CONTEXT_FLAG_UNPACED a recorded tick waits until as much real
    // time has passed in this run.
    bool paced = !(context->m_flags & CONTEXT_FLAG_UNPACED);
    if (paced) {
        context->m_replayMs += elapsed;
        if (context->m_replayMs > EVENT_ELAPSED_MAX_MS)
            context->m_replayMs = EVENT_ELAPSED_MAX_MS;
    }

    EventQueueReader reader;
    EventQueueTake(&context->m_stream, &reader);
    unsigned id, bytes;
    bool live;
    bool more = true;
    while (more) {
        const void* data = EventQueueNext(&reader, &id, &bytes, &live);
        if (!data)
            break;
        if (!FitsTheContext(context, id, bytes, data)) {
            // The stream ends here, as at a record the parser refuses.
            LogMsgW(LOG_SEVERITY_WARNING, L"Event log file invalid");
            while (EventQueueNext(&reader, &id, &bytes, &live)) {
            }
            if (context->m_reader) {
                context->m_reader->Destroy();
                context->m_reader = nullptr;
            }
            break;
        }
        switch (id) {
            case EVENT_TICK:
                if (paced) {
                    unsigned ms = ReadWord(data, bytes);
                    if (context->m_replayMs < ms) {
                        EventQueueUnread(&reader, id, bytes, live);
                        more = false;
                        break;
                    }
                    context->m_replayMs -= ms;
                }
                EventContextDispatch(context, id, bytes, data, true, live);
                break;
            case EVENT_FRAME:
                // One frame per step; what was posted meanwhile runs before it.
                EventContextRunPosted(context, false);
                if (context->m_flags & CONTEXT_FLAG_CLOSING)
                    EventQueueUnread(&reader, id, bytes, live);
                else
                    EventContextDispatch(context, id, bytes, data, true, live);
                more = false;
                break;
            case EVENT_QUIT:
            case 24:
            case 38:
                break;
            case EVENT_SIGNAL: {
                unsigned signalId = ReadWord(data, bytes);
                if (!SignalArrived(context, signalId)) {
                    context->m_awaited = signalId;
                    EventQueueUnread(&reader, id, bytes, live);
                    more = false;
                    break;
                }
                context->m_awaited = 0;
                EventContextDispatch(context, id, bytes, data, true, live);
                break;
            }
            default:
                EventContextDispatch(context, id, bytes, data, true, live);
                break;
        }
    }
    EventQueueFinish(&reader);

    if (context->m_reader &&
        !context->m_reader->Refill(EventQueueUnreadBytes(&context->m_stream))) {
        context->m_reader->Destroy();
        context->m_reader = nullptr;
    }
}
