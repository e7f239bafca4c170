// Event recording: the record file format, the in-memory recorder and the
// record parser.
//
// A record file is an 8-byte header {u32 magic "rtve", u32 build id} followed
// by records back to back: one id byte (bits 0-6 the event id, bit 7 set
// when the event was live), a u16 byte count for ids of variable size, then
// the record's bytes.  Everything is little-endian and unaligned.  The same
// encoding without the header is the stream that EventContextPostStream
// takes.
//
// The recorder keeps a context's stream in blocks of 8 KiB until the context
// ends; a record file is outside input when it is read back, so the parser
// checks the lengths that variable records carry inside before any of them
// reaches a handler.
#include <string.h>

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/osansi.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "engine/event/eventint.h"

const unsigned g_eventRecordSize[EVENT_RECORD_IDS] = {
    4, 4, 4,                                        // 0-2: active, tick, frame
    12,                                             // 3: character
    EVENT_RECORD_VARIABLE,                          // 4: start record
    4,                                              // 5: mouse-look
    0,                                              // 6: quit
    16,                                             // 7: period-record mismatch
    0, 0,                                           // 8, 9: device error, reset
    4, 4, 28, 8, 8,                                 // 10-14
    EVENT_RECORD_VARIABLE,                          // 15: candidates
    0,                                              // 16
    EVENT_RECORD_VARIABLE,                          // 17: open candidates
    12, 12,                                         // 18, 19
    EVENT_RECORD_VARIABLE,                          // 20: reading
    0,                                              // 21
    12,                                             // 22
    EVENT_RECORD_VARIABLE,                          // 23: composition
    4,                                              // 24
    12, 12,                                         // 25, 26: keys
    0,                                              // 27
    24, 24,                                         // 28, 29
    0,                                              // 30
    24, 24, 24,                                     // 31-33
    8,                                              // 34
    EVENT_RECORD_VARIABLE,                          // 35: posted event
    0,                                              // 36
    8,                                              // 37
    0,                                              // 38
    8,                                              // 39: timer
    4,                                              // 40: signal
    8,                                              // 41: period record
};

namespace {

inline unsigned ReadU32(const uint8_t* p) {
    return (unsigned)p[0] | ((unsigned)p[1] << 8) | ((unsigned)p[2] << 16) | ((unsigned)p[3] << 24);
}

inline void WriteU32(uint8_t* p, unsigned value) {
    p[0] = (uint8_t)value;
    p[1] = (uint8_t)(value >> 8);
    p[2] = (uint8_t)(value >> 16);
    p[3] = (uint8_t)(value >> 24);
}

// Whether the count word at word index countWord of a record with
// headerWords words of header says exactly the bytes that follow the header.
bool CountAgrees(const uint8_t* data, unsigned bytes, unsigned headerWords, unsigned countWord) {
    unsigned headerBytes = headerWords * 4;
    return bytes >= headerBytes && ReadU32(data + countWord * 4) == bytes - headerBytes;
}

// The lengths inside a variable record against its byte count.
bool LengthsAgree(unsigned id, const uint8_t* data, unsigned bytes) {
    switch (id) {
        case EVENT_START:                   // {file time, ms, start bytes} + start data
            return CountAgrees(data, bytes, 4, 3);
        case EVENT_POSTED:                  // {code, word, n} + n bytes
            return CountAgrees(data, bytes, 3, 2);
        case EVENT_IME_CANDIDATES:          // 8 words, word 7 the data bytes
        case EVENT_IME_OPEN_CANDIDATES:
            return CountAgrees(data, bytes, 8, 7);
        case EVENT_IME_READING:             // 4 words, word 3 the data bytes
            return CountAgrees(data, bytes, 4, 3);
        case EVENT_IME_COMPOSITION:         // 9 words, word 8 = word 6 + word 7
            return CountAgrees(data, bytes, 9, 8) &&
                   (uint64_t)ReadU32(data + 24) + ReadU32(data + 28) == ReadU32(data + 32);
        default:
            return true;
    }
}

EventParseResult Invalid() {
    LogMsgW(LOG_SEVERITY_WARNING, L"Event log file invalid");
    return EVENT_PARSE_INVALID;
}

bool WriteAll(HANDLE file, const void* data, unsigned bytes) {
    DWORD written = 0;
    return WriteFile(file, data, bytes, &written, nullptr) && written == bytes;
}

}  // namespace

// ---------------------------------------------------------------------------
// Recorder
// ---------------------------------------------------------------------------

EventRecorder::~EventRecorder() {
    EventRecorderDiscard(this);
}

unsigned EventRecorderAppend(EventRecorder* recorder, unsigned id, unsigned bytes, const void* data,
                             bool live) {
    ASSERT_MSG(id < EVENT_RECORD_IDS, "id < arrsize(s_sizeof)");
    if (id >= EVENT_RECORD_IDS)
        return 0;
    unsigned fixed = g_eventRecordSize[id];
    bool variable = fixed == EVENT_RECORD_VARIABLE;
    ASSERT_MSG(variable || fixed == bytes, "s_sizeof[id] == (unsigned)-1 || s_sizeof[id] == bytes");
    if (!variable && fixed != bytes)
        return 0;
    // The u16 count holds every record an event queue can carry.
    if (variable && bytes > 0xFFFF)
        return 0;
    ASSERT(!bytes || data);
    if (bytes && !data)
        return 0;

    unsigned size = bytes + 1 + (variable ? 2 : 0);
    if ((uint64_t)recorder->bytes + size > recorder->limit)
        return 0;

    EventRecorderBlock* block = recorder->blocks.Tail();
    if (!block || block->capacity - block->used < size) {
        unsigned capacity = EVENT_RECORD_BLOCK_BYTES;
        if (size > capacity)
            capacity = (size + EVENT_RECORD_LARGE_ROUND - 1) & ~(EVENT_RECORD_LARGE_ROUND - 1);
        block = new (ALLOC(sizeof(EventRecorderBlock) + capacity, 0)) EventRecorderBlock;
        block->used = 0;
        block->capacity = capacity;
        recorder->blocks.LinkTail(block);
    }

    ASSERT_MSG(id < EVENT_RECORD_ID_FLAG_SOURCE, "id < HDR_ID_FLAG_SOURCE");
    uint8_t* p = block->Data() + block->used;
    *p++ = (uint8_t)(live ? (id | EVENT_RECORD_ID_FLAG_SOURCE) : id);
    if (variable) {
        *p++ = (uint8_t)bytes;
        *p++ = (uint8_t)(bytes >> 8);
    }
    if (bytes)
        memcpy(p, data, bytes);
    block->used += size;
    recorder->bytes += size;
    return 1;
}

void EventRecorderDiscard(EventRecorder* recorder) {
    while (EventRecorderBlock* block = recorder->blocks.Head()) {
        recorder->blocks.Unlink(block);
        block->~EventRecorderBlock();
        FREE(block);
    }
    recorder->bytes = 0;
}

unsigned EventRecorderSave(EventRecorder* recorder, const wchar_t* path) {
    ASSERT_MSG(path, "filename");
    if (!path)
        return 0;
    HANDLE file = OsCreateFile(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        LogMsgW(LOG_SEVERITY_WARNING, L"Event: cannot create the record file '%s' (error %u)", path,
                (unsigned)GetLastError());
        return 0;
    }
    uint8_t header[EVENT_RECORD_HEADER_BYTES];
    WriteU32(header, EVENT_RECORD_MAGIC);
    WriteU32(header + 4, AppGetBuild());
    bool ok = WriteAll(file, header, sizeof(header));
    for (EventRecorderBlock* block = recorder->blocks.Head(); ok && block;
         block = recorder->blocks.Next(block))
        ok = WriteAll(file, block->Data(), block->used);
    DWORD error = ok ? 0 : GetLastError();
    if (!CloseHandle(file) && ok) {
        ok = false;
        error = GetLastError();
    }
    if (!ok) {
        LogMsgW(LOG_SEVERITY_WARNING, L"Event: cannot write the record file '%s' (error %u)", path,
                (unsigned)error);
        return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Parser
// ---------------------------------------------------------------------------

EventParseResult EventRecordParse(const uint8_t** curr, const uint8_t* term, unsigned* id,
                                  unsigned* bytes, bool* live, const void** data) {
    ASSERT_MSG(curr && *curr, "ptr");
    ASSERT_MSG(term, "term");
    ASSERT_MSG(id, "id");
    ASSERT_MSG(bytes, "bytes");
    if (!curr || !*curr || !term || !id || !bytes)
        return EVENT_PARSE_INCOMPLETE;
    const uint8_t* p = *curr;
    if (p >= term)
        return EVENT_PARSE_INCOMPLETE;
    unsigned recordId = p[0] & ~EVENT_RECORD_ID_FLAG_SOURCE;
    bool recordLive = (p[0] & EVENT_RECORD_ID_FLAG_SOURCE) != 0;
    if (recordId >= EVENT_RECORD_IDS)
        return Invalid();
    ++p;
    unsigned size = g_eventRecordSize[recordId];
    if (size == EVENT_RECORD_VARIABLE) {
        if (term - p < 2)
            return EVENT_PARSE_INCOMPLETE;
        size = (unsigned)p[0] | ((unsigned)p[1] << 8);
        p += 2;
    }
    if ((size_t)(term - p) < size)
        return EVENT_PARSE_INCOMPLETE;
    if (!LengthsAgree(recordId, p, size))
        return Invalid();
    *id = recordId;
    *bytes = size;
    if (live)
        *live = recordLive;
    if (data)
        *data = p;
    *curr = p + size;
    return EVENT_PARSE_RECORD;
}

bool EventRecordCheckHeader(const void* data, unsigned bytes, unsigned* buildId) {
    if (buildId)
        *buildId = 0;
    if (!data || bytes < EVENT_RECORD_HEADER_BYTES)
        return false;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (buildId)
        *buildId = ReadU32(p + 4);
    return ReadU32(p) == EVENT_RECORD_MAGIC;
}
