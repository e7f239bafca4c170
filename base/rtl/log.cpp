// Log, log sinks and log queues.
#include "base/rtl/log.h"

#include <windows.h>
#include <new>
#include <stddef.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/osstr.h"
#include "base/rtl/list.h"
#include "base/rtl/rtltime.h"

namespace {

const unsigned LOG_CHARS = 1024;            // formatted message, terminator included
const int LOG_SEVERITY_MARKER = 4;          // queue markers inside the line list
const unsigned LOG_SINKS = 4;
const int LOG_ONCE_PERIOD_MS = 10000;

typedef void (*LogSinkProc)(int severity, const wchar_t* text);

// A line of the line list, or a queue marker (severity 4, no text).
struct LogNode {
    TLink<LogNode> link;
    int severity;
    bool handedOut;     // marker: the line just after it was the last one read
    wchar_t text[1];    // allocated to the text's length
};

// A message of the once-variant, kept for 10 seconds.
struct LogRecent {
    TLink<LogRecent> link;
    const char* sourcePath;
    int line;
    unsigned timeMs;
    wchar_t text[1];
};

struct LogState {
    CRITICAL_SECTION lock;
    LogSinkProc sinks[LOG_SINKS] = {};
    TList<LogNode> lines;
    TList<LogRecent> recent;
    unsigned queueCount = 0;

    LogState() : lines(offsetof(LogNode, link)), recent(offsetof(LogRecent, link)) {
        InitializeCriticalSection(&lock);
    }
    ~LogState();
};

// Set once the state is gone at exit: later messages are dropped.
bool s_logDestroyed;

LogState& State() {
    static LogState s_state;
    return s_state;
}

void FreeLine(LogNode* node) {
    node->~LogNode();
    FREE(node);
}

void FreeRecent(LogRecent* node) {
    node->~LogRecent();
    FREE(node);
}

LogState::~LogState() {
    EnterCriticalSection(&lock);
    while (LogRecent* node = recent.Head()) {
        recent.Unlink(node);
        FreeRecent(node);
    }
    // Queues still open own their markers: only unlink what remains.
    lines.UnlinkAll();
    s_logDestroyed = true;
    LeaveCriticalSection(&lock);
    DeleteCriticalSection(&lock);
}

// Under the lock: frees the lines that every open queue has passed.
void Trim(LogState& state) {
    while (LogNode* node = state.lines.Head()) {
        if (state.queueCount && node->severity == LOG_SEVERITY_MARKER)
            break;
        state.lines.Unlink(node);
        if (node->severity != LOG_SEVERITY_MARKER)
            FreeLine(node);
    }
}

// The sink behind the log queues: keeps the line in the line list.
void ListSink(int severity, const wchar_t* text) {
    unsigned chars = StrLen(text) + 1;
    void* block = ALLOC(offsetof(LogNode, text) + chars * sizeof(wchar_t), 0);
    if (!block)
        return;
    LogNode* node = new (block) LogNode;
    node->severity = severity;
    node->handedOut = false;
    StrCopy(node->text, text, chars);

    LogState& state = State();
    EnterCriticalSection(&state.lock);
    // The last queue may have closed since the sink was chosen.
    bool keep = state.queueCount != 0;
    if (keep)
        state.lines.LinkTail(node);
    LeaveCriticalSection(&state.lock);
    if (!keep)
        FreeLine(node);
}

void CallSinks(int severity, const wchar_t* text) {
    if (s_logDestroyed)
        return;
    LogState& state = State();
    LogSinkProc sinks[LOG_SINKS];
    EnterCriticalSection(&state.lock);
    for (unsigned i = 0; i < LOG_SINKS; ++i)
        sinks[i] = state.sinks[i];
    LeaveCriticalSection(&state.lock);
    for (LogSinkProc sink : sinks) {
        if (sink)
            sink(severity, text);
    }
}

bool LogCheckArgs(int severity, const void* format) {
    if (!format) {
        AssertFail("format", __FILE__, __LINE__);
        return false;
    }
    if (!(severity >= 0 && severity < LOG_NUM_LOGTYPES)) {
        AssertFail("severity >= 0 && severity < LOG_NUM_LOGTYPES", __FILE__, __LINE__);
        return false;
    }
    return true;
}

void VFormatAnsi(wchar_t* text, const char* format, va_list args) {
    char narrow[LOG_CHARS];
    StrVPrintfA(narrow, LOG_CHARS, format, args);
    StrAnsiToWide(text, narrow, LOG_CHARS);
}

// The once-variant's repeat test and delivery of an already formatted text.
void LogOnce(const char* sourcePath, int line, const wchar_t* text) {
    if (s_logDestroyed)
        return;
    LogState& state = State();
    EnterCriticalSection(&state.lock);
    unsigned now = TimeGetMs();
    // Every node of 10 s or more is freed, not only a leading run: a thread
    // with an event context logs on its context's time and another on the
    // clock, so the list is not in time order, and a younger node at its
    // front must not keep older ones (and their lines suppressed) forever.
    for (LogRecent* node = state.recent.Head(); node;) {
        LogRecent* next = state.recent.Next(node);
        if ((int)(now - node->timeMs) >= LOG_ONCE_PERIOD_MS) {
            state.recent.Unlink(node);
            FreeRecent(node);
        }
        node = next;
    }
    bool repeated = false;
    for (LogRecent* node = state.recent.Head(); node; node = state.recent.Next(node)) {
        if (node->sourcePath == sourcePath && node->line == line && !StrCmp(node->text, text)) {
            repeated = true;
            break;
        }
    }
    if (!repeated) {
        unsigned chars = StrLen(text) + 1;
        void* block = ALLOC(offsetof(LogRecent, text) + chars * sizeof(wchar_t), 0);
        if (block) {
            LogRecent* node = new (block) LogRecent;
            node->sourcePath = sourcePath;
            node->line = line;
            node->timeMs = now;
            StrCopy(node->text, text, chars);
            state.recent.LinkTail(node);
        }
    }
    LeaveCriticalSection(&state.lock);
    if (!repeated)
        CallSinks(LOG_SEVERITY_NOTE, text);
}

}  // namespace

void LogForgetRepeats() {
    if (s_logDestroyed)
        return;
    LogState& state = State();
    EnterCriticalSection(&state.lock);
    while (LogRecent* node = state.recent.Head()) {
        state.recent.Unlink(node);
        FreeRecent(node);
    }
    LeaveCriticalSection(&state.lock);
}

struct LogQueue {
    LogNode marker;
};

void LogMsg(int severity, const char* format, ...) {
    if (!LogCheckArgs(severity, format))
        return;
    wchar_t text[LOG_CHARS];
    va_list args;
    va_start(args, format);
    VFormatAnsi(text, format, args);
    va_end(args);
    CallSinks(severity, text);
}

void LogMsgW(int severity, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    LogMsgV(severity, format, args);
    va_end(args);
}

void LogMsgV(int severity, const wchar_t* format, va_list args) {
    const void* argListPtr = (const void*)args;
    if (!argListPtr) {
        AssertFail("argListPtr", __FILE__, __LINE__);
        return;
    }
    if (!LogCheckArgs(severity, format))
        return;
    wchar_t text[LOG_CHARS];
    StrVPrintf(text, LOG_CHARS, format, args);
    CallSinks(severity, text);
}

void LogMsgOnceA(int severity, const char* sourcePath, int line, const char* format, ...) {
    if (!LogCheckArgs(severity, format))
        return;
    wchar_t text[LOG_CHARS];
    va_list args;
    va_start(args, format);
    VFormatAnsi(text, format, args);
    va_end(args);
    LogOnce(sourcePath, line, text);
}

void LogMsgOnceW(int severity, const char* sourcePath, int line, const wchar_t* format, ...) {
    if (!LogCheckArgs(severity, format))
        return;
    wchar_t text[LOG_CHARS];
    va_list args;
    va_start(args, format);
    StrVPrintf(text, LOG_CHARS, format, args);
    va_end(args);
    LogOnce(sourcePath, line, text);
}

LogQueue* LogQueueOpen(unsigned flags) {
    if (s_logDestroyed)
        return nullptr;
    void* block = ALLOC(sizeof(LogQueue), 0);
    if (!block)
        return nullptr;
    LogQueue* queue = new (block) LogQueue;
    queue->marker.severity = LOG_SEVERITY_MARKER;
    queue->marker.handedOut = false;
    queue->marker.text[0] = 0;

    LogState& state = State();
    EnterCriticalSection(&state.lock);
    if (flags & LOG_QUEUE_FROM_FRONT)
        state.lines.LinkHead(&queue->marker);
    else
        state.lines.LinkTail(&queue->marker);
    if (++state.queueCount == 1) {
        for (LogSinkProc& sink : state.sinks) {
            if (!sink) {
                sink = ListSink;
                break;
            }
        }
    }
    LeaveCriticalSection(&state.lock);
    return queue;
}

const wchar_t* LogQueueRead(LogQueue* queue, int* severity) {
    if (!queue) {
        AssertFail("logQ", __FILE__, __LINE__);
        if (severity)
            *severity = LOG_SEVERITY_NONE;
        return nullptr;
    }
    LogState& state = State();
    EnterCriticalSection(&state.lock);
    LogNode* marker = &queue->marker;
    bool skipHandedOut = marker->handedOut;
    LogNode* result = nullptr;
    for (LogNode* node = state.lines.Next(marker); node; node = state.lines.Next(node)) {
        if (node->severity == LOG_SEVERITY_MARKER)
            continue;
        if (skipHandedOut) {
            skipHandedOut = false;
            continue;
        }
        result = node;
        break;
    }
    // The marker goes just before the result, so the result outlives
    // trimming until the next read.
    if (result)
        state.lines.Link(marker, LIST_LINK_BEFORE, result);
    else
        state.lines.LinkTail(marker);
    Trim(state);
    const wchar_t* text = nullptr;
    int resultSeverity = LOG_SEVERITY_NONE;
    if (result) {
        marker->handedOut = true;
        resultSeverity = result->severity;
        text = result->text;
    } else {
        marker->handedOut = false;
    }
    LeaveCriticalSection(&state.lock);
    if (severity)
        *severity = resultSeverity;
    return text;
}

void LogQueueClose(LogQueue* logQ) {
    if (!logQ) {
        AssertFail("logQ", __FILE__, __LINE__);
        return;
    }
    LogState& state = State();
    EnterCriticalSection(&state.lock);
    state.lines.Unlink(&logQ->marker);
    if (state.queueCount)
        --state.queueCount;
    if (!state.queueCount) {
        for (LogSinkProc& sink : state.sinks) {
            if (sink == ListSink)
                sink = nullptr;
        }
    }
    Trim(state);
    LeaveCriticalSection(&state.lock);
    logQ->~LogQueue();
    FREE(logQ);
}
