// Event recording and playback: the record file written byte for byte, the
// recorder's blocks and limit, the parser against malformed records written
// by hand from the format, and the replay step of a playback context.
#include <windows.h>
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"

namespace {

// Records of the record file format, written from its description: one id
// byte (bit 7 live), a u16 byte count for the variable ids, the data.
struct StreamWriter {
    std::string bytes;

    static bool Variable(unsigned id) {
        return id == 4 || id == 15 || id == 17 || id == 20 || id == 23 || id == 35;
    }
    StreamWriter& Rec(unsigned id, bool live, const void* data, unsigned n) {
        bytes += (char)(live ? (id | 0x80) : id);
        if (Variable(id)) {
            bytes += (char)(n & 0xFF);
            bytes += (char)(n >> 8);
        }
        if (n)
            bytes.append((const char*)data, n);
        return *this;
    }
    // The start record every recording begins with: {file time, ms, 0}.
    StreamWriter& Start(unsigned ms = 2000, uint64_t fileTime = 0x01D0000000000000ull) {
        unsigned words[4] = {(unsigned)fileTime, (unsigned)(fileTime >> 32), ms, 0};
        return Rec(4, true, words, 16);
    }
    StreamWriter& Words(unsigned id, bool live, std::vector<unsigned> words, const char* tail = "") {
        std::string data((const char*)words.data(), words.size() * 4);
        data += tail;
        return Rec(id, live, data.data(), (unsigned)data.size());
    }
};

std::string Hex(const std::string& bytes) {
    std::string out;
    char text[4];
    for (unsigned char c : bytes) {
        snprintf(text, sizeof(text), "%02X ", c);
        out += text;
    }
    return out;
}

struct Seen {
    unsigned id;
    unsigned flags;
    std::vector<unsigned> words;
};
std::vector<Seen> s_seen;

void Trace(const EventHdr& hdr, const void* data) {
    std::vector<unsigned> words(hdr.bytes / 4);
    if (!words.empty())
        memcpy(words.data(), data, words.size() * 4);
    s_seen.push_back({hdr.id, hdr.flags, words});
}

void TraceAll(EventContext* context) {
    for (unsigned id = 0; id < EVENTS; ++id) {
        if (id != EVENT_TIMER)
            EventChainAdd(&context->m_handler[id], Trace, 0);
    }
    s_seen.clear();
}

std::vector<unsigned> Ids() {
    std::vector<unsigned> ids;
    for (auto& seen : s_seen)
        ids.push_back(seen.id);
    s_seen.clear();
    return ids;
}

// A playback context of the test's thread, fed with streams by the test and
// stepped with times it chooses.
class PlaybackContext {
public:
    explicit PlaybackContext(unsigned flags = CONTEXT_FLAG_UNPACED) {
        m_prop = PropContextCreate(PROP_CREATE_INTERACTIVE);
        m_context = EventContextFromProp(m_prop);
        PropContextSet(m_prop);
        m_context->m_flags = CONTEXT_FLAG_PLAYBACK | CONTEXT_FLAG_QUIT_AT_END | flags;
        EventQueueSetLive(&m_context->m_posted, false);
        m_context->m_lastStepMs = m_context->m_createMs = 1000;
        TraceAll(m_context);
    }
    ~PlaybackContext() {
        if (m_prop) {
            PropContextSet(m_prop);
            PropContextDestroy(m_prop);
        }
        PropContextSet(nullptr);
    }
    EventContext* Get() const { return m_context; }
    EventContext* operator->() const { return m_context; }
    unsigned Post(const std::string& stream) {
        unsigned bytes = (unsigned)stream.size();
        EXPECT_TRUE(EventContextPostStream(m_context, stream.data(), &bytes));
        return bytes;
    }
    bool Step(unsigned nowMs) {
        bool kept = m_prop && EventContextStep(m_context, nowMs) != 0;
        if (!kept)
            m_prop = nullptr;
        return kept;
    }

private:
    PropContext* m_prop;
    EventContext* m_context;
};

const unsigned REPLAYED = EVENT_HDR_FLAG_REPLAYED;
const unsigned LIVE = EVENT_HDR_FLAG_LIVE;

}  // namespace

// A live context's recording as it reaches the disk: header, then ticks,
// frames, period records, a posted event and the quit, byte for byte.
TEST(EventRecord, FileIsWrittenByteForByte) {
    TempDir dir;
    std::wstring path = dir.file(L"run.rec");
    {
        EventTestContext context(1000);
        wcscpy(context->m_recordFile, path.c_str());
        context->m_recorder.limit = EVENT_RECORD_LIMIT;
        ASSERT_TRUE(context.Step(1016));
        ASSERT_EQ(EventPost(context.Get(), 0, 0x1234, "ABCDEFGH", 8), 1u);
        ASSERT_TRUE(context.Step(1032));
        EventContextPostQuit();
        ASSERT_FALSE(context.Step(1048));       // saved and destroyed
    }
    const std::string tick("\x81\x10\x00\x00\x00", 5);
    const std::string frame("\x82\x10\x00\x00\x00", 5);
    const std::string period("\xA9\x00\x00\x00\x00\x00\x00\x00\x00", 9);
    std::string expected("\x72\x74\x76\x65\xC4\x90\x00\x00", 8);
    expected += tick + frame + period;
    expected += tick;
    expected += std::string("\xA3\x14\x00" "\x34\x12\x00\x00" "\x00\x00\x00\x00" "\x08\x00\x00\x00", 15) +
                "ABCDEFGH";
    expected += frame + period;
    expected += tick + std::string("\x86", 1) + period;     // no frame in the closing step
    EXPECT_EQ(Hex(TestReadFile(path)), Hex(expected));
}

// Blocks of 8192 bytes, larger records in blocks rounded up to 1024; the
// limit counts every record byte, and an append past it changes nothing.
TEST(EventRecord, RecorderBlocksAndLimit) {
    EventRecorder recorder;
    recorder.limit = 100000;
    std::vector<uint8_t> big(9000 - 12, 0x5A);
    std::vector<uint8_t> posted(12 + big.size());
    unsigned header[3] = {1, 0, (unsigned)big.size()};
    memcpy(posted.data(), header, sizeof(header));
    memcpy(posted.data() + 12, big.data(), big.size());
    ASSERT_EQ(EventRecorderAppend(&recorder, EVENT_POSTED, 9000, posted.data(), true), 1u);
    EXPECT_EQ(recorder.blocks.Tail()->capacity, 9216u);
    EXPECT_EQ(recorder.blocks.Tail()->used, 9003u);
    unsigned ms = 7;
    for (int i = 0; i < 43; ++i)        // 215 bytes: 2 more than the block holds
        ASSERT_EQ(EventRecorderAppend(&recorder, EVENT_TICK, 4, &ms, false), 1u);
    EXPECT_EQ(recorder.blocks.Tail()->capacity, 8192u);
    EXPECT_EQ(recorder.bytes, 9003u + 215u);

    EventRecorder small;
    small.limit = 20;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(EventRecorderAppend(&small, EVENT_TICK, 4, &ms, true), 1u);
    EXPECT_EQ(EventRecorderAppend(&small, EVENT_QUIT, 0, nullptr, true), 0u);     // 21 > 20
    EXPECT_EQ(small.bytes, 20u);
}

// The record that would pass 5,242,880 bytes drops the whole recording: no
// file at the end, and nothing more is recorded.
TEST(EventRecord, RecordingPastTheLimitIsDropped) {
    TempDir dir;
    std::wstring path = dir.file(L"big.rec");
    {
        EventTestContext context(1000);
        wcscpy(context->m_recordFile, path.c_str());
        context->m_recorder.limit = EVENT_RECORD_LIMIT;
        std::vector<uint8_t> data(65000, 1);
        // 81 records of 65,015 bytes pass the limit; 80 do not.
        for (int i = 0; i < 80; ++i)
            ASSERT_EQ(EventPost(context.Get(), 0, 1, data.data(), (unsigned)data.size()), 1u);
        ASSERT_TRUE(context.Step(1016));
        EXPECT_EQ(context->m_recordFile[0], path[0]);
        EXPECT_EQ(context->m_recorder.bytes, 80u * 65015u + 2u * 5u + 9u);
        ASSERT_EQ(EventPost(context.Get(), 0, 1, data.data(), (unsigned)data.size()), 1u);
        ASSERT_TRUE(context.Step(1032));
        EXPECT_EQ(context->m_recordFile[0], L'\0');
        EXPECT_EQ(context->m_recorder.bytes, 0u);
        EXPECT_TRUE(context->m_recorder.blocks.IsEmpty());
        EventContextPostQuit();
        ASSERT_FALSE(context.Step(1048));
    }
    bool exists = true;
    TestReadFile(path, &exists);
    EXPECT_FALSE(exists);
}

// A save that cannot create its file says so, with the path.
TEST(EventRecord, FailedSaveIsLogged) {
    LogQueue* log = LogQueueOpen(0);
    EventRecorder recorder;
    TempDir dir;
    std::wstring path = dir.file(L"no-such-folder\\run.rec");
    EXPECT_EQ(EventRecorderSave(&recorder, path.c_str()), 0u);
    bool logged = false;
    int severity;
    while (const wchar_t* line = LogQueueRead(log, &severity))
        logged |= wcsstr(line, path.c_str()) != nullptr;
    LogQueueClose(log);
    EXPECT_TRUE(logged);
}

// Records written by hand: complete, incomplete and invalid ones.  Lengths
// inside variable records must agree with the record's byte count.
TEST(EventRecord, ParserChecksEveryRecord) {
    struct Case {
        const char* name;
        std::string bytes;
        EventParseResult result;
    };
    auto words = [](unsigned id, std::vector<unsigned> w, const char* tail = "") {
        return StreamWriter().Words(id, true, w, tail).bytes;
    };
    std::string composition = words(23, {0, 0, 0, 0, 0, 0, 1, 2, 3}, "abc");
    std::string badComposition = words(23, {0, 0, 0, 0, 0, 0, 1, 1, 3}, "abc");
    std::string wrapComposition = words(23, {0, 0, 0, 0, 0, 0, 0xFFFFFFFFu, 4, 3}, "abc");
    const Case cases[] = {
        {"tick", std::string("\x81\x10\x00\x00\x00", 5), EVENT_PARSE_RECORD},
        {"quit", std::string("\x06", 1), EVENT_PARSE_RECORD},
        {"period record", std::string("\x29\x01\x00\x00\x00\x02\x00\x00\x00", 9), EVENT_PARSE_RECORD},
        {"empty", std::string(), EVENT_PARSE_INCOMPLETE},
        {"tick cut short", std::string("\x81\x10\x00\x00", 4), EVENT_PARSE_INCOMPLETE},
        {"count cut short", std::string("\xA3\x14", 2), EVENT_PARSE_INCOMPLETE},
        {"posted data cut short", words(35, {1, 0, 2}, "ab").substr(0, 3 + 13), EVENT_PARSE_INCOMPLETE},
        {"id 42", std::string("\x2A\x00\x00\x00\x00", 5), EVENT_PARSE_INVALID},
        {"id 127 live", std::string("\xFF", 1), EVENT_PARSE_INVALID},
        {"posted", words(35, {1, 0, 2}, "ab"), EVENT_PARSE_RECORD},
        {"posted count too large", words(35, {1, 0, 3}, "ab"), EVENT_PARSE_INVALID},
        {"posted count too small", words(35, {1, 0, 1}, "ab"), EVENT_PARSE_INVALID},
        {"posted shorter than its header", words(35, {1, 0}), EVENT_PARSE_INVALID},
        {"start", words(4, {0, 0, 500, 3}, "xyz"), EVENT_PARSE_RECORD},
        {"start data count wrong", words(4, {0, 0, 500, 0xFFFF}, "xyz"), EVENT_PARSE_INVALID},
        {"start shorter than its header", words(4, {0, 0}), EVENT_PARSE_INVALID},
        {"candidates", words(15, {0, 0, 0, 0, 0, 0, 0, 2}, "ab"), EVENT_PARSE_RECORD},
        {"candidates count wrong", words(15, {0, 0, 0, 0, 0, 0, 0, 9}, "ab"), EVENT_PARSE_INVALID},
        {"open candidates count wrong", words(17, {0, 0, 0, 0, 0, 0, 0, 0}, "ab"), EVENT_PARSE_INVALID},
        {"reading", words(20, {0, 0, 0, 2}, "ab"), EVENT_PARSE_RECORD},
        {"reading count wrong", words(20, {0, 0, 0, 3}, "ab"), EVENT_PARSE_INVALID},
        {"composition", composition, EVENT_PARSE_RECORD},
        {"composition sum wrong", badComposition, EVENT_PARSE_INVALID},
        {"composition sum wraps", wrapComposition, EVENT_PARSE_INVALID},
    };
    for (const Case& k : cases) {
        const uint8_t* start = (const uint8_t*)k.bytes.data();
        const uint8_t* curr = start;
        unsigned id = 99, bytes = 99;
        bool live = false;
        const void* data = nullptr;
        EventParseResult result =
            EventRecordParse(&curr, start + k.bytes.size(), &id, &bytes, &live, &data);
        EXPECT_EQ(result, k.result) << k.name;
        if (result == EVENT_PARSE_RECORD)
            EXPECT_EQ(curr, start + k.bytes.size()) << k.name;
        else
            EXPECT_EQ(curr, start) << k.name;
    }
}

// An invalid record ends the stream: the records before it are queued, the
// byte count says where it stopped, and the log names the fault.
TEST(EventRecord, StreamStopsAtAnInvalidRecord) {
    LogQueue* log = LogQueueOpen(0);
    PlaybackContext context;
    unsigned ms = 16;
    StreamWriter stream;
    stream.Start().Rec(EVENT_TICK, true, &ms, 4).Rec(EVENT_FRAME, true, &ms, 4);
    size_t good = stream.bytes.size();
    stream.Words(EVENT_POSTED, true, {1, 0, 60000}, "ab").Rec(EVENT_TICK, true, &ms, 4);
    EXPECT_EQ(context.Post(stream.bytes), good);
    EXPECT_TRUE(context.Step(1016));
    EXPECT_EQ(Ids(), (std::vector<unsigned>{EVENT_START, EVENT_TICK, EVENT_FRAME}));
    EXPECT_FALSE(context.Step(1032));       // exhausted: quit
    EXPECT_EQ(Ids(), (std::vector<unsigned>{EVENT_QUIT}));
    bool logged = false;
    int severity;
    while (const wchar_t* line = LogQueueRead(log, &severity))
        logged |= wcscmp(line, L"Event log file invalid") == 0 && severity == 2;
    LogQueueClose(log);
    EXPECT_TRUE(logged);
}

// The replay step: one frame per step, ids 6, 24 and 38 skipped, the
// recorded live bit beside the replayed mark, event 7 for a period record
// that differs, event 40 holding the replay until its signal arrives, and the
// quit when the stream is exhausted.
TEST(EventRecord, ReplayStep) {
    PlaybackContext context;
    unsigned ms = 16, zero = 0;
    unsigned periodOk[2] = {0, 0}, periodOff[2] = {7, 8}, signal = 77;
    StreamWriter stream;
    stream.Start()
        .Rec(EVENT_TICK, true, &ms, 4)
        .Words(EVENT_POSTED, true, {5, 0, 2}, "hi")
        .Rec(EVENT_QUIT, true, nullptr, 0)
        .Rec(24, false, &zero, 4)
        .Rec(38, false, nullptr, 0)
        .Rec(EVENT_FRAME, true, &ms, 4)
        .Rec(EVENT_PERIOD_RECORD, true, periodOk, 8)
        .Rec(EVENT_TICK, false, &ms, 4)
        .Rec(EVENT_FRAME, true, &ms, 4)
        .Rec(EVENT_PERIOD_RECORD, true, periodOff, 8)
        .Rec(EVENT_SIGNAL, true, &signal, 4)
        .Rec(EVENT_TICK, true, &ms, 4)
        .Rec(EVENT_FRAME, true, &ms, 4);
    EXPECT_EQ(context.Post(stream.bytes), stream.bytes.size());

    ASSERT_TRUE(context.Step(1100));
    EXPECT_EQ(Ids(), (std::vector<unsigned>{EVENT_START, EVENT_TICK, EVENT_POSTED, EVENT_FRAME}));
    ASSERT_TRUE(context->m_flags & CONTEXT_FLAG_STARTED);
    EXPECT_EQ(context->m_contextMs, 2016u);     // the start record's time, then one tick

    ASSERT_TRUE(context.Step(1200));
    ASSERT_EQ(s_seen.size(), 2u);
    EXPECT_EQ(s_seen[0].id, EVENT_TICK);
    EXPECT_EQ(s_seen[0].flags, REPLAYED);        // recorded without the live bit
    EXPECT_EQ(s_seen[1].id, EVENT_FRAME);
    EXPECT_EQ(s_seen[1].flags, REPLAYED | LIVE);
    s_seen.clear();

    ASSERT_TRUE(context.Step(1300));
    ASSERT_EQ(s_seen.size(), 1u);
    EXPECT_EQ(s_seen[0].id, EVENT_RECORD_MISMATCH);
    EXPECT_EQ(s_seen[0].words, (std::vector<unsigned>{7, 8, 0, 0}));
    EXPECT_EQ(s_seen[0].flags, 0u);
    s_seen.clear();
    EXPECT_EQ(context->m_awaited, 77u);

    ASSERT_TRUE(context.Step(1400));            // still waiting
    EXPECT_TRUE(Ids().empty());
    EventContextSignal(context.Get(), 76);
    ASSERT_TRUE(context.Step(1500));
    EXPECT_TRUE(Ids().empty());
    EventContextSignal(context.Get(), 77);
    ASSERT_TRUE(context.Step(1600));
    EXPECT_EQ(Ids(), (std::vector<unsigned>{EVENT_TICK, EVENT_FRAME}));
    EXPECT_EQ(context->m_awaited, 0u);

    ASSERT_FALSE(context.Step(1700));
    EXPECT_EQ(Ids(), (std::vector<unsigned>{EVENT_QUIT}));
}

// Replayed events carry the replayed mark and the live bit they were
// recorded with.
TEST(EventRecord, ReplayedEventsCarryTheirFlags) {
    PlaybackContext context;
    unsigned ms = 16;
    StreamWriter stream;
    stream.Start()
        .Rec(EVENT_TICK, true, &ms, 4)
        .Words(EVENT_POSTED, false, {5, 0, 2}, "hi")
        .Rec(EVENT_FRAME, true, &ms, 4);
    context.Post(stream.bytes);
    ASSERT_TRUE(context.Step(1100));
    ASSERT_EQ(s_seen.size(), 4u);
    const unsigned flags[4] = {REPLAYED | LIVE, REPLAYED | LIVE, REPLAYED, REPLAYED | LIVE};
    const unsigned ids[4] = {EVENT_START, EVENT_TICK, EVENT_POSTED, EVENT_FRAME};
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(s_seen[i].id, ids[i]) << i;
        EXPECT_EQ(s_seen[i].flags, flags[i]) << i;
    }
    EXPECT_EQ(s_seen[2].words[0], 5u);
    s_seen.clear();
}

// A quit posted during the replay ends the context before the next frame:
// the frame record is put back, never dispatched.
TEST(EventRecord, QuitPostedDuringReplayEndsBeforeTheFrame) {
    PlaybackContext context;
    unsigned ms = 16;
    StreamWriter stream;
    stream.Start().Rec(EVENT_TICK, true, &ms, 4).Rec(EVENT_FRAME, true, &ms, 4).Rec(EVENT_TICK, true, &ms, 4);
    context.Post(stream.bytes);
    EventContextPostQuit();
    EXPECT_FALSE(context.Step(1100));
    EXPECT_EQ(Ids(), (std::vector<unsigned>{EVENT_START, EVENT_TICK, EVENT_QUIT}));
}

// Without CONTEXT_FLAG_UNPACED a recorded tick waits until as much time has
// passed in this run.
TEST(EventRecord, PacedReplayWaitsForTheRecordedTime) {
    PlaybackContext context(0);
    unsigned ms = 50;
    StreamWriter stream;
    stream.Start().Rec(EVENT_TICK, true, &ms, 4).Rec(EVENT_FRAME, true, &ms, 4);
    context.Post(stream.bytes);
    ASSERT_TRUE(context.Step(1020));
    EXPECT_EQ(Ids(), (std::vector<unsigned>{EVENT_START}));
    ASSERT_TRUE(context.Step(1040));
    EXPECT_TRUE(Ids().empty());
    ASSERT_TRUE(context.Step(1060));            // 60 ms have passed
    EXPECT_EQ(Ids(), (std::vector<unsigned>{EVENT_TICK, EVENT_FRAME}));
}

// Records the context cannot take end the stream like a refused record,
// before they reach the clock: a tick before the start record, a second
// start record, a start record without a time.
TEST(EventRecord, ReplayEndsAtRecordsTheContextCannotTake) {
    unsigned ms = 16;
    struct Case {
        const char* name;
        std::string stream;
        std::vector<unsigned> ids;
    };
    const Case cases[] = {
        {"tick before the start", StreamWriter().Rec(EVENT_TICK, true, &ms, 4).Start().bytes, {}},
        {"second start", StreamWriter().Start().Rec(EVENT_TICK, true, &ms, 4).Start().Rec(EVENT_FRAME, true, &ms, 4).bytes,
         {EVENT_START, EVENT_TICK}},
        {"start without a time", StreamWriter().Start(2000, 0).Rec(EVENT_FRAME, true, &ms, 4).bytes, {}},
    };
    for (const Case& k : cases) {
        LogQueue* log = LogQueueOpen(0);
        {
            PlaybackContext context;
            context.Post(k.stream);
            EXPECT_TRUE(context.Step(1100)) << k.name;
            EXPECT_EQ(Ids(), k.ids) << k.name;
            EXPECT_FALSE(context.Step(1200)) << k.name;       // nothing left: quit
            EXPECT_EQ(Ids(), (std::vector<unsigned>{EVENT_QUIT})) << k.name;
        }
        bool logged = false;
        int severity;
        while (const wchar_t* line = LogQueueRead(log, &severity))
            logged |= wcscmp(line, L"Event log file invalid") == 0;
        LogQueueClose(log);
        EXPECT_TRUE(logged) << k.name;
    }
}

// The header: magic "rtve" and the build id; anything shorter is no header.
TEST(EventRecord, HeaderCheck) {
    unsigned build = 1;
    EXPECT_TRUE(EventRecordCheckHeader("rtve\xC4\x90\x00\x00", 8, &build));
    EXPECT_EQ(build, 37060u);
    EXPECT_TRUE(EventRecordCheckHeader("rtve\xC3\x90\x00\x00", 8, &build));
    EXPECT_EQ(build, 37059u);
    EXPECT_FALSE(EventRecordCheckHeader("rtvf\xC4\x90\x00\x00", 8, &build));
    EXPECT_FALSE(EventRecordCheckHeader("rtve\xC4\x90\x00", 7, &build));
    EXPECT_EQ(build, 0u);
}
