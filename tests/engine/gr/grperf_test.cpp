// Performance counters, their periods and the performance graphs.
#include "engine/gr/grperf.h"
#include "engine/gr/grperfgraph.h"

#include "base/rtl/handle.h"
#include "support/testsupport.h"
#include "tests/engine/gr/grtest.h"

namespace {

// These tests drive the draw-call counter through simulated frames and check what each reporting
// period answers, then check the descriptions that performance graphs hand to the back end. Counts
// go in first, the clock moves next, and the frame end takes a snapshot; a period is then the
// difference between snapshots, or between the running counter and the newest one. Counters and
// snapshots outlive a single test, so tests start from a fresh window or compare with a value read
// beforehand. The state before any frame end needs a child process.
class GrPerf : public GrTest {
protected:
    // A frame end after a long pause: the window then holds the previous
    // snapshot and this one.
    void FreshWindow() {
        // Two frame ends are needed because a process that has ended no frame yet has no previous
        // snapshot, and one call would leave a single record.
        TimeAdvance(5000);
        GrPerfEndFrame();
        TimeAdvance(5000);
        GrPerfEndFrame();
        // A failed ASSERT here leaves this helper but not the calling test, which goes on with its
        // own checks.
        ASSERT_EQ(GrPerfGetFrameRecordCount(), 2u);
    }
    unsigned Draws(unsigned period) { return GrPerfGetCounter(GR_COUNTER_DRAW_CALLS, period); }
    // The draws are added before the frame end so that they fall into the frame it closes; ms is
    // the age the previous snapshot reaches at that moment.
    void Frame(unsigned draws, unsigned ms) {
        GrPerfAddCounter(GR_COUNTER_DRAW_CALLS, draws);
        TimeAdvance(ms);
        GrPerfEndFrame();
    }
};

} // namespace

TEST_F(GrPerf, PeriodsAreDifferencesOfFrameSnapshots) {
    FreshWindow();
    // The counter is never reset between tests, so the total is kept as a baseline.
    unsigned total = Draws(GR_PERIOD_TOTAL);
    EXPECT_EQ(Draws(GR_PERIOD_LAST_FRAME), 0u);

    // After a pause the average runs over the one frame since it.
    Frame(7, 3000);
    // The snapshot from 3000 ms ago is older than a second and starts the window; the one before
    // it is dropped.
    EXPECT_EQ(GrPerfGetFrameRecordCount(), 2u);
    EXPECT_EQ(Draws(GR_PERIOD_FRAME_AVERAGE), 7u);
    EXPECT_EQ(Draws(GR_PERIOD_LAST_FRAME), 7u);
    EXPECT_EQ(Draws(GR_PERIOD_WINDOW_TOTAL), 7u);

    // A window of three frames (the snapshot that starts it is 1000 ms old):
    // the average rounds to the nearest value.
    FreshWindow();
    Frame(3, 1000);
    Frame(3, 10);
    Frame(4, 10);
    EXPECT_EQ(GrPerfGetFrameRecordCount(), 4u);
    EXPECT_EQ(Draws(GR_PERIOD_WINDOW_TOTAL), 10u);
    // 10 draws over 3 frames are 3.33, which rounds down.
    EXPECT_EQ(Draws(GR_PERIOD_FRAME_AVERAGE), 3u);
    EXPECT_EQ(Draws(GR_PERIOD_LAST_FRAME), 4u);
    EXPECT_EQ(Draws(GR_PERIOD_TOTAL), total + 7 + 10);

    // The same window with 11 draws gives 3.67, which must round up to 4; truncation would pass
    // the previous block but fail here.
    FreshWindow();
    Frame(3, 1000);
    Frame(3, 10);
    Frame(5, 10);
    EXPECT_EQ(Draws(GR_PERIOD_FRAME_AVERAGE), 4u);
    // The unfinished frame counts from the newest snapshot.
    GrPerfAddCounter(GR_COUNTER_DRAW_CALLS, 2);
    EXPECT_EQ(Draws(GR_PERIOD_CURRENT_FRAME), 2u);
    // The two pending draws leave the last finished frame at 5.
    EXPECT_EQ(Draws(GR_PERIOD_LAST_FRAME), 5u);
}

TEST_F(GrPerf, WindowKeepsTheLastSecondAndOneOlderSnapshot) {
    FreshWindow();
    // Until the tenth frame the snapshot at 0 is younger than 1000 ms, so the one taken 5000 ms
    // before it is still kept as the window's start.
    for (unsigned i = 0; i < 10; ++i)
        Frame(1, 100);
    // Snapshots at 0, 100, ..., 1000 ms: the one at 0 is exactly 1000 ms old
    // and starts the window on its own.
    EXPECT_EQ(GrPerfGetFrameRecordCount(), 11u);
    Frame(1, 50);       // 1050: the snapshot at 100 is younger than 1000 ms
    EXPECT_EQ(GrPerfGetFrameRecordCount(), 12u);
    Frame(1, 50);       // 1100: the one at 100 starts the window now
    EXPECT_EQ(GrPerfGetFrameRecordCount(), 12u);
    // The snapshot at 100 is the base, so its own draw is not counted: nine frames from 200 to
    // 1000, plus those at 1050 and 1100, make 11.
    EXPECT_EQ(Draws(GR_PERIOD_WINDOW_TOTAL), 11u);
    EXPECT_EQ(Draws(GR_PERIOD_FRAME_AVERAGE), 1u);
}

TEST_F(GrPerf, OnlyBackEndCountersMayBeAddedThroughTheCallback) {
    unsigned before = g_grCounter[GR_COUNTER_MODELS];
    {
        AssertCapture capture;
        // This counter is not one the callback may change, so the call asserts, yet the addition
        // still takes place.
        GrPerfAddCounter(GR_COUNTER_MODELS, 3);
        EXPECT_EQ(capture.count(), 1u);
        GrPerfAddCounter(GR_COUNTERS, 3);        // out of range: nothing is written
        EXPECT_EQ(capture.count(), 2u);
    }
    // Exactly 3 more shows that the out-of-range call did not spill into this counter.
    EXPECT_EQ(g_grCounter[GR_COUNTER_MODELS], before + 3);

    AssertCapture capture;
    EXPECT_EQ(GrPerfGetCounter(GR_COUNTERS, 0), 0u);
    EXPECT_TRUE(capture.saw("counter < GR_COUNTERS"));
    EXPECT_EQ(GrPerfGetCounter(0, GR_PERIODS), 0u);
    EXPECT_TRUE(capture.saw("period < GR_PERIODS"));
}

// The exit code tells which check failed: 2 for the last frame, 3 for the average or its missing
// assertion.
CHILD_SCENARIO(GrPerfBeforeFirstFrame) {
    (void)argc;
    (void)argv;
    AssertCapture capture;
    if (GrPerfGetCounter(GR_COUNTER_DRAW_CALLS, GR_PERIOD_LAST_FRAME) != 0)
        return 2;
    // The average is queried first because the capture can see the "frames" assertion only after
    // that call.
    if (GrPerfGetCounter(GR_COUNTER_DRAW_CALLS, GR_PERIOD_FRAME_AVERAGE) != 0 || !capture.saw("frames"))
        return 3;
    return 0;
}

TEST_F(GrPerf, PeriodsBeforeTheFirstFrameEndAnswerZero) {
    // Other tests in this process may already have ended frames, so the empty state is checked in
    // a new process.
    ChildResult result = RunChild("GrPerfBeforeFirstFrame");
    EXPECT_EQ(result.exitCode, 0u) << result.output;
}

TEST_F(GrPerf, GraphsKeepTheirDescriptionForTheBackEnd) {
    const wchar_t* series[] = {L"A", L"B", L"C"};
    const unsigned colors[] = {1, 2, 3};
    const wchar_t* toggles[] = {L"x", L"y"};
    const float range[2] = {-1.0f, 5.0f};
    HGrPerfGraph graph = GrPerfGraphCreate(L"Test graph", 3, series, colors, range, 2, toggles);
    ASSERT_NE(graph, nullptr);
    GrPerfGraph* object = static_cast<GrPerfGraph*>(HandleGetObject(graph, HandleKey("grpg")));
    // The id is copied now because it is used again after the handle is closed, when the object
    // may no longer be read.
    unsigned id = object->m_id;

    const wchar_t* title = nullptr;
    unsigned seriesCount = 0, toggleCount = 0, toggleState = 0;
    const wchar_t* const* names = nullptr;
    const wchar_t* const* toggleNames = nullptr;
    const unsigned* seriesColors = nullptr;
    float outRange[2] = {};
    GrDdiPerfGraphGetInfo(id, &title, &seriesCount, &names, &seriesColors, outRange, &toggleCount, &toggleNames,
                          &toggleState);
    EXPECT_STREQ(title, L"Test graph");
    ASSERT_EQ(seriesCount, 3u);
    EXPECT_STREQ(names[2], L"C");
    EXPECT_EQ(seriesColors[1], 2u);
    EXPECT_EQ(outRange[0], -1.0f);
    EXPECT_EQ(outRange[1], 5.0f);
    ASSERT_EQ(toggleCount, 2u);
    EXPECT_STREQ(toggleNames[1], L"y");
    // A new graph starts with all 32 toggle bits set, although it has just two toggles.
    EXPECT_EQ(toggleState, 0xFFFFFFFFu);

    GrDdiPerfGraphSetToggles(id, 0x2);
    EXPECT_EQ(object->m_toggleState, 0x2u);
    const float values[3] = {1.5f, 2.5f, 3.5f};
    GrPerfGraphSetValues(graph, values);
    EXPECT_EQ(object->m_values[2], 3.5f);
    HandleClose(graph);

    // A released id names no graph: only the counts are written.
    title = L"kept";
    // Nonzero values make the zeros written by the call visible.
    seriesCount = toggleCount = 9;
    GrDdiPerfGraphGetInfo(id, &title, &seriesCount, nullptr, nullptr, nullptr, &toggleCount, nullptr, nullptr);
    EXPECT_EQ(seriesCount, 0u);
    EXPECT_EQ(toggleCount, 0u);
    EXPECT_STREQ(title, L"kept");
}

TEST_F(GrPerf, GraphCreationRefusesIncompleteDescriptions) {
    const wchar_t* series[] = {L"A"};
    const wchar_t* missing[] = {nullptr};
    const unsigned colors[] = {1};
    // One entry more than the 32 toggles a graph accepts, which lets the last case exceed the
    // limit with valid names.
    const wchar_t* toggles[33];
    for (const wchar_t*& toggle : toggles)
        toggle = L"t";
    struct Case {
        const wchar_t* title;
        unsigned seriesCount;
        const wchar_t* const* names;
        const unsigned* colors;
        unsigned toggleCount;
        const char* assertion;
    };
    // Each row breaks one requirement and keeps the rest valid, so the named assertion can be
    // traced to that argument.
    const Case cases[] = {
        {nullptr, 1, series, colors, 0, "title"},
        {L"T", 0, series, colors, 0, "seriesCount"},
        {L"T", 1, missing, colors, 0, "seriesName"},
        {L"T", 1, series, nullptr, 0, "seriesColor"},
        {L"T", 1, series, colors, 33, "toggleCount <= 32"},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps an assertion from an earlier row from satisfying this
        // one.
        AssertCapture capture;
        EXPECT_EQ(GrPerfGraphCreate(c.title, c.seriesCount, c.names, c.colors, nullptr, c.toggleCount, toggles),
                  nullptr);
        EXPECT_TRUE(capture.saw(c.assertion)) << c.assertion;
    }
    // Exactly 32 toggles are accepted, and so is a null range.
    HGrPerfGraph graph = GrPerfGraphCreate(L"T", 1, series, colors, nullptr, 32, toggles);
    EXPECT_NE(graph, nullptr);
    HandleClose(graph);

    AssertCapture capture;
    GrDdiPerfGraphSetToggles(0x7FFFFF, 1);
    EXPECT_TRUE(capture.saw("ptr"));
}
