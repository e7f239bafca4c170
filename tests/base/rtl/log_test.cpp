/*
 * Exercises the process log through its queues: the tests write lines with LogMsg, LogMsgW and the
 * once variants, drain them with ReadAll and compare text and severity. The log is shared by the
 * whole process and keeps lines only while some queue is open, so the order in which queues are
 * opened, read and closed decides what each test sees. Tests close the queues they open, or their
 * lines would stay for the tests that follow. DrivenClock replaces the tick so that the ten second
 * window can be stepped by hand.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>

#include "base/os/win32/exe/exetime.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "support/testsupport.h"

namespace {

struct Line {
    int severity;
    std::wstring text;
};

// Drains the queue and copies each text into a string, so the result does not depend on later
// reads. The read that returns null must also report LOG_SEVERITY_NONE, even when the queue was
// empty from the start.
std::vector<Line> ReadAll(LogQueue* queue) {
    std::vector<Line> lines;
    int severity = -1;
    while (const wchar_t* text = LogQueueRead(queue, &severity))
        lines.push_back({severity, text});
    EXPECT_EQ(LOG_SEVERITY_NONE, severity);
    return lines;
}

// A millisecond tick the test drives.
unsigned s_tick = 1000;
unsigned TestTick() { return s_tick; }
// Only the tick is driven; the counter and its frequency still come from the system, so anything
// timed by them sees real time.
int TestCounter(uint64_t* value) {
    LARGE_INTEGER v;
    QueryPerformanceCounter(&v);
    *value = (uint64_t)v.QuadPart;
    return 1;
}
int TestFrequency(uint64_t* value) {
    LARGE_INTEGER v;
    QueryPerformanceFrequency(&v);
    *value = (uint64_t)v.QuadPart;
    return 1;
}
const ExeTimeSource s_testSource = {TestCounter, TestFrequency, TestTick};

// Scope guard around the time source and the current property context; both go back to their old
// values when it is destroyed. The tick itself is not reset, so a later instance goes on from
// where the last one stopped.
class DrivenClock {
public:
    // While it drives the clock no property context is current: the client
    // suites leave the main thread's context with its event time, which the
    // log would read instead of the clock.
    DrivenClock() {
        m_prop = PropContextGet();
        PropContextSet(nullptr);
        m_previous = ExeTimeSetSource(&s_testSource);
    }
    ~DrivenClock() {
        ExeTimeSetSource(m_previous);
        PropContextSet(m_prop);
    }
    void Advance(unsigned ms) { s_tick += ms; }
private:
    const ExeTimeSource* m_previous;
    PropContext* m_prop;
};

}  // namespace

// Needs every queue of earlier tests to be closed, since one left open would have kept the line.
TEST(RtlLog, NothingIsKeptWithoutQueue) {
    LogMsg(1, "lost %d", 1);
    LogQueue* front = LogQueueOpen(LOG_QUEUE_FROM_FRONT);
    ASSERT_NE(nullptr, front);
    EXPECT_TRUE(ReadAll(front).empty());
    LogQueueClose(front);
}

TEST(RtlLog, QueuesFromFrontAndEnd) {
    // Held open so that the first three lines are kept; without it there would be nothing for the
    // front queue to find.
    LogQueue* keeper = LogQueueOpen(0);
    LogMsg(0, "first %s", "line");
    // The wide form reads %s as wide and %S as narrow text; in the narrow form below, %S is the
    // wide one.
    LogMsgW(2, L"second %s %S", L"wide", "narrow");
    LogMsg(3, "third %S", L"wide");
    LogQueue* end = LogQueueOpen(0);
    LogQueue* front = LogQueueOpen(LOG_QUEUE_FROM_FRONT);
    LogMsg(1, "fourth");

    std::vector<Line> all = ReadAll(front);
    // A front queue may also return older lines that were still kept, so only the last four are
    // compared.
    ASSERT_GE(all.size(), 4u);
    size_t n = all.size();
    EXPECT_EQ(L"first line", all[n - 4].text);
    EXPECT_EQ(0, all[n - 4].severity);
    EXPECT_EQ(L"second wide narrow", all[n - 3].text);
    EXPECT_EQ(2, all[n - 3].severity);
    EXPECT_EQ(L"third wide", all[n - 2].text);
    EXPECT_EQ(3, all[n - 2].severity);
    EXPECT_EQ(L"fourth", all[n - 1].text);

    std::vector<Line> fromEnd = ReadAll(end);
    // This queue was opened after the third line and starts behind it.
    ASSERT_EQ(1u, fromEnd.size());
    EXPECT_EQ(L"fourth", fromEnd[0].text);
    EXPECT_EQ(1, fromEnd[0].severity);
    // Read to the end: nothing more until a new line comes.
    int severity = 0;
    EXPECT_EQ(nullptr, LogQueueRead(end, &severity));
    LogMsg(1, "fifth");
    const wchar_t* text = LogQueueRead(end, &severity);
    ASSERT_NE(nullptr, text);
    EXPECT_STREQ(L"fifth", text);

    LogQueueClose(front);
    LogQueueClose(end);
    LogQueueClose(keeper);
}

// The text a queue read last must stay valid until that queue reads again, however far the others
// have moved on. The fillers stay as well, because the slow queue has not passed them.
TEST(RtlLog, ReadTextOutlivesTrimmingByOthers) {
    LogQueue* slow = LogQueueOpen(0);
    LogQueue* fast = LogQueueOpen(0);
    LogMsg(1, "kept line");
    int severity = 0;
    const wchar_t* held = LogQueueRead(slow, &severity);
    ASSERT_NE(nullptr, held);
    for (int i = 0; i < 50; ++i) {
        LogMsg(1, "filler %d", i);
        ReadAll(fast);
    }
    EXPECT_STREQ(L"kept line", held);
    EXPECT_EQ(50u, ReadAll(slow).size());
    LogQueueClose(slow);
    LogQueueClose(fast);
}

// A line goes once every queue has moved past it: a has read both and b stands on "two", so a new
// front queue finds only that one.
TEST(RtlLog, LinesPassedByEveryQueueAreTrimmed) {
    LogQueue* a = LogQueueOpen(0);
    LogQueue* b = LogQueueOpen(0);
    LogMsg(1, "one");
    LogMsg(1, "two");
    EXPECT_EQ(2u, ReadAll(a).size());
    int severity = 0;
    LogQueueRead(b, &severity);
    LogQueueRead(b, &severity);   // b holds "two"
    LogQueue* front = LogQueueOpen(LOG_QUEUE_FROM_FRONT);
    std::vector<Line> kept = ReadAll(front);
    ASSERT_EQ(1u, kept.size());
    EXPECT_EQ(L"two", kept[0].text);
    LogQueueClose(front);
    LogQueueClose(a);
    LogQueueClose(b);
}

// Closing one of two queues must not stop the log; closing the last one does.
TEST(RtlLog, SinkFollowsOpenQueues) {
    LogQueue* a = LogQueueOpen(0);
    LogQueue* b = LogQueueOpen(0);
    LogQueueClose(a);
    LogMsg(1, "still kept");
    std::vector<Line> lines = ReadAll(b);
    ASSERT_EQ(1u, lines.size());
    LogQueueClose(b);
    // No queue: lost.
    LogMsg(1, "lost");
    LogQueue* c = LogQueueOpen(LOG_QUEUE_FROM_FRONT);
    EXPECT_TRUE(ReadAll(c).empty());
    // Reopened: kept again, once per message (one sink entry only).
    LogMsg(1, "again");
    lines = ReadAll(c);
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(L"again", lines[0].text);
    LogQueueClose(c);
}

TEST(RtlLog, LongMessageIsCut) {
    LogQueue* q = LogQueueOpen(0);
    std::string text(2000, 'x');
    LogMsg(1, "%s", text.c_str());
    std::wstring wtext(2000, L'y');
    LogMsgW(1, L"%s", wtext.c_str());
    std::vector<Line> lines = ReadAll(q);
    ASSERT_EQ(2u, lines.size());
    // Both forms keep 1023 of the 2000 characters and drop the rest without failing.
    EXPECT_EQ(std::wstring(1023, L'x'), lines[0].text);
    EXPECT_EQ(std::wstring(1023, L'y'), lines[1].text);
    LogQueueClose(q);
}

TEST(RtlLog, OnceVariantSuppressesRepeatsFor10Seconds) {
    DrivenClock clock;
    LogQueue* q = LogQueueOpen(0);
    // Only this test's lines: threads left by earlier tests may log too.
    auto ReadOwn = [](LogQueue* queue) {
        std::vector<Line> own;
        // compare returns 0 on a match, so each negated term means "starts with".
        for (const Line& line : ReadAll(queue))
            if (!line.text.compare(0, 5, L"disk ") || !line.text.compare(0, 5, L"rate ") ||
                !line.text.compare(0, 4, L"100%"))
                own.push_back(line);
        return own;
    };
    static const char* const path = "once_source.cpp";
    static const char* const other = "other_source.cpp";
    for (int i = 0; i < 2; ++i)
        LogMsgOnceW(3, path, 10, L"disk %d low", 1);
    LogMsgOnceW(3, path, 11, L"disk %d low", 1);     // other line
    LogMsgOnceW(3, path, 10, L"disk %d low", 2);     // other text
    LogMsgOnceW(3, other, 10, L"disk %d low", 1);    // other source
    std::vector<Line> lines = ReadOwn(q);
    // Source, line and text together make a message the same. Of the five calls only the second
    // one in the loop is a repeat, which leaves four.
    ASSERT_EQ(4u, lines.size());
    for (const Line& line : lines)
        EXPECT_EQ(1, line.severity);   // always a note

    // The repeat at 9999 ms is dropped and does not restart the window, or the call 1 ms later
    // would be dropped too. The line let through at 10000 ms starts a new window.
    clock.Advance(9999);
    LogMsgOnceW(3, path, 10, L"disk %d low", 1);
    EXPECT_TRUE(ReadOwn(q).empty());
    clock.Advance(1);
    LogMsgOnceW(3, path, 10, L"disk %d low", 1);
    lines = ReadOwn(q);
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(L"disk 1 low", lines[0].text);
    LogMsgOnceW(3, path, 10, L"disk %d low", 1);
    EXPECT_TRUE(ReadOwn(q).empty());

    // The narrow form formats once: a percent sign in the text stays.
    for (int i = 0; i < 2; ++i)
        LogMsgOnceA(0, path, 20, "rate %s", "50%d %s");
    LogMsgOnceA(0, path, 21, "100%% sure");
    lines = ReadOwn(q);
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(L"rate 50%d %s", lines[0].text);
    EXPECT_EQ(L"100% sure", lines[1].text);
    // Old entries do not suppress after the clock moved on.
    clock.Advance(10000);
    LogQueueClose(q);
}

TEST(RtlLog, MisuseIsCaught) {
    AssertCapture capture;
    LogMsg(1, nullptr);
    EXPECT_TRUE(capture.saw("format"));
    capture.clear();
    // Severity 3 is accepted further up and 4 is refused here, so the valid range is 0 to 3.
    LogMsgW(4, L"x");
    EXPECT_TRUE(capture.saw("severity >= 0 && severity < LOG_NUM_LOGTYPES"));
    capture.clear();
    LogMsgOnceA(-1, "p", 1, "x");
    EXPECT_TRUE(capture.saw("severity >= 0 && severity < LOG_NUM_LOGTYPES"));
    capture.clear();
    LogQueueClose(nullptr);
    EXPECT_TRUE(capture.saw("logQ"));
}
