// One step of a context on a driven clock: the order of its events, the
// elapsed-time clamp, posted events and event timers.
#include <string.h>

#include <algorithm>

#include <string>
#include <vector>

#include "base/rtl/rtltime.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"

namespace {

// Shared by the tests of both suites: handlers append to it during a step, so a test has to clear
// it, directly or through RecordAll, before it compares the contents.
std::vector<unsigned> s_ids;
std::vector<unsigned> s_elapsed;

void Record(const EventHdr& hdr, const void* data) {
    s_ids.push_back(hdr.id);
    if (hdr.id == EVENT_TICK)
        s_elapsed.push_back(*(const unsigned*)data);
}

// Hooks Record into the handler chains of a context. EVENT_TIMER is left out because Timer logs
// its own firings, and EVENT_START because the first-step test counts it with a handler of its
// own. Clearing comes last, so the lists begin empty whatever an earlier test left there.
void RecordAll(EventContext* context) {
    for (unsigned id = 0; id < EVENTS; ++id) {
        if (id != EVENT_TIMER && id != EVENT_START)
            EventChainAdd(&context->m_handler[id], Record, 0);
    }
    s_ids.clear();
    s_elapsed.clear();
}

// Adds two entries per firing, the event id and then the timer's param, so a timer set with 7
// shows up in s_ids as EVENT_TIMER, 7.
void Timer(const EventHdr& hdr, const void* data) {
    s_ids.push_back(hdr.id);
    EventTimerRecord rec;
    memcpy(&rec, data, sizeof(rec));
    s_ids.push_back(rec.param);
}

}  // namespace

// Builds the context by hand, since the constructor of EventTestContext already dispatches the
// start event, which has to come out of the queue here.
TEST(EventStep, FirstStepRunsOnlyTheStartEvent) {
    PropContext* prop = PropContextCreate(PROP_CREATE_INTERACTIVE);
    EventContext* context = EventContextFromProp(prop);
    // Static because the handler lambda captures nothing; the counter is reset below since statics
    // outlive one run of the test.
    static unsigned startMs;
    static unsigned startCalls;
    startCalls = 0;
    EventChainAdd(&context->m_handler[EVENT_START], [](const EventHdr& hdr, const void* data) {
        EventStartRecord rec;
        memcpy(&rec, data, sizeof(rec));
        startMs = rec.ms;
        ++startCalls;
        EXPECT_EQ(hdr.bytes, sizeof(rec) + 3);
        EXPECT_EQ(memcmp((const char*)data + sizeof(rec), "abc", 3), 0);
    }, 0);
    RecordAll(context);
    // The last field is the number of bytes that follow the record, here the 3 of "abc"; the
    // handler above expects them directly behind it.
    EventStartRecord start = {0x01D0000000000000ull, 5000, 3};
    EventQueuePost(&context->m_posted, EVENT_START, sizeof(start), &start, 3, "abc", true);

    // Ten ms before the step, so the check below can tell the sources apart: the context clock
    // takes 5000 from the start record and does not add the 10 ms.
    context->m_lastStepMs = 4990;
    ASSERT_EQ(EventContextStep(context, 5000), 1u);
    EXPECT_EQ(startCalls, 1u);
    EXPECT_EQ(startMs, 5000u);
    EXPECT_TRUE(s_ids.empty());                 // no tick, no frame
    EXPECT_TRUE(context->m_flags & CONTEXT_FLAG_STARTED);
    EXPECT_EQ(context->m_contextMs, 5000u);
    EXPECT_EQ(TimeGetMs(), 5000u);              // the context's own clock

    ASSERT_EQ(EventContextStep(context, 5016), 1u);
    EXPECT_EQ(s_ids, (std::vector<unsigned>{EVENT_TICK, EVENT_FRAME}));
    EXPECT_EQ(context->m_contextMs, 5016u);
    EXPECT_EQ(TimeGetMs(), 5016u);
    PropContextDestroy(prop);
    PropContextSet(nullptr);
}

TEST(EventStep, OrderOfOneStep) {
    EventTestContext context;
    RecordAll(context.Get());
    EventSetTimer(0.0f, Timer, 7);
    EventPost(context.Get(), 0, 1, nullptr, 0);
    EventContextSignal(context.Get(), 3);
    ASSERT_TRUE(context.Step(1010));
    // Tick, the posted events in order (the signal is never dispatched), the
    // timer at the frame event, then the frame.
    EXPECT_EQ(s_ids, (std::vector<unsigned>{EVENT_TICK, EVENT_POSTED, EVENT_TIMER, 7, EVENT_FRAME}));
}

// Elapsed time is measured from the previous step's given time, not from the clamped clock. The
// stall of 700000 counts as 600000, the jump back from 701016 to 1000 counts as 0, and 1010 is
// then 10 ms after 1000. The context clock adds up the clamped values.
TEST(EventStep, ElapsedTimeIsClamped) {
    EventTestContext context(1000);
    RecordAll(context.Get());
    ASSERT_TRUE(context.Step(1016));
    ASSERT_TRUE(context.Step(1016 + 700000));     // a long stall
    ASSERT_TRUE(context.Step(1000));              // a clock that went backwards
    ASSERT_TRUE(context.Step(1010));
    EXPECT_EQ(s_elapsed, (std::vector<unsigned>{16, 600000, 0, 10}));
    EXPECT_EQ(context->m_contextMs, 1000u + 16 + 600000 + 0 + 10);
}

// The handler posts the next code while the queue is being run. Each step may run only what was
// queued before it, otherwise a handler that keeps posting would never let the step finish. Code 3
// posts nothing and ends the chain.
TEST(EventStep, EventPostedDuringAStepRunsInTheNext) {
    EventTestContext context;
    static std::vector<unsigned> codes;
    codes.clear();
    EventSetHandler(EVENT_POSTED, [](const EventHdr&, const void* data) {
        EventPostedRecord rec;
        memcpy(&rec, data, sizeof(rec));
        codes.push_back(rec.code);
        if (rec.code < 3)
            EventPost(EventContextGetActive(), 0, rec.code + 1, nullptr, 0);
    }, 0);
    EventPost(context.Get(), 0, 1, nullptr, 0);
    ASSERT_TRUE(context.Step(1010));
    EXPECT_EQ(codes, (std::vector<unsigned>{1}));
    ASSERT_TRUE(context.Step(1020));
    EXPECT_EQ(codes, (std::vector<unsigned>{1, 2}));
    ASSERT_TRUE(context.Step(1030));
    EXPECT_EQ(codes, (std::vector<unsigned>{1, 2, 3}));
}

TEST(EventStep, PostedQuitEndsTheContextWithoutAFrame) {
    EventTestContext context;
    RecordAll(context.Get());
    // Joins the chain beside Record, which is why EVENT_FRAME still appears in the expected ids.
    // The quit is posted in the first step's frame, so it takes effect in the second step, after
    // the tick and in place of the frame.
    EventSetHandler(EVENT_FRAME, [](const EventHdr&, const void*) { EventContextPostQuit(); }, 0);
    ASSERT_TRUE(context.Step(1010));
    EXPECT_EQ(EventPost(context.Get(), 0, 1, nullptr, 0), 0u);     // refused after the quit
    EXPECT_FALSE(context.Step(1020));
    EXPECT_EQ(s_ids, (std::vector<unsigned>{EVENT_TICK, EVENT_FRAME, EVENT_TICK, EVENT_QUIT}));
    EXPECT_TRUE(PropIsDefault());
}

TEST(EventStep, PeriodRecordMismatchDispatchesEvent7) {
    EventTestContext context;
    RecordAll(context.Get());
    static unsigned mismatch[4];
    EventSetHandler(EVENT_RECORD_MISMATCH, [](const EventHdr& hdr, const void* data) {
        // A wrong size leaves the handler here, before the copy below could read past the event's
        // data.
        ASSERT_EQ(hdr.bytes, sizeof(mismatch));
        EXPECT_EQ(hdr.flags, 0u);
        memcpy(mismatch, data, sizeof(mismatch));
    }, 0);
    EventSetHandler(EVENT_FRAME, [](const EventHdr& hdr, const void*) {
        // The frame event hands out the running period through extra; the words written here are
        // the ones the period record is compared with when the step closes the period.
        EventPeriod* period = (EventPeriod*)hdr.extra;
        ASSERT_TRUE(period);
        EXPECT_EQ(period->periodMs, 600000u);
        period->word0 = 5;
        period->word1 = 6;
    }, 0);
    ASSERT_TRUE(context.Step(1010));
    // The live run records its own words: no mismatch.
    EXPECT_EQ(std::count(s_ids.begin(), s_ids.end(), (unsigned)EVENT_RECORD_MISMATCH), 0);

    // Word 1 differs from the 6 the frame handler stored. The mismatch event carries the recorded
    // pair first and the context's own pair after it: 5, 8, 5, 6.
    unsigned recorded[2] = {5, 8};
    EventContextDispatch(context.Get(), EVENT_PERIOD_RECORD, sizeof(recorded), recorded, true, false);
    EXPECT_EQ(mismatch[0], 5u);
    EXPECT_EQ(mismatch[1], 8u);
    EXPECT_EQ(mismatch[2], 5u);
    EXPECT_EQ(mismatch[3], 6u);
}

TEST(EventTimer, FireOnTheContextClock) {
    EventTestContext context(1000);
    s_ids.clear();
    static EventTimerRecord fired[4];
    static unsigned firedCount;
    firedCount = 0;
    // Kept in a variable because EventKillTimer finds a timer by handler and param together; all
    // four timers share this handler and differ only in param.
    EventHandler record = [](const EventHdr& hdr, const void* data) {
        EXPECT_EQ(hdr.id, (unsigned)EVENT_TIMER);
        EXPECT_EQ(hdr.bytes, sizeof(EventTimerRecord));
        EXPECT_EQ(hdr.stop, nullptr);
        // The mask keeps an unexpected extra firing inside the four-element array; firedCount
        // still goes up, so the count checks catch it.
        memcpy(&fired[firedCount++ & 3], data, sizeof(EventTimerRecord));
    };
    EventSetTimer(1.0f, record, 1);
    EventSetTimer(0.25f, record, 2);
    EventSetTimer(0.0005f, record, 3);       // due at once: fires at the next frame
    EventSetTimer(2.0f, record, 4);
    EventKillTimer(record, 4);

    ASSERT_TRUE(context.Step(1000));
    ASSERT_EQ(firedCount, 1u);
    EXPECT_EQ(fired[0].param, 3u);
    EXPECT_FLOAT_EQ(fired[0].seconds, 0.0f);
    EventKillTimer(record, 3);               // already fired: nothing happens

    // One ms short of 1000 + 250, so timer 2 has to wait for the next step.
    ASSERT_TRUE(context.Step(1249));
    EXPECT_EQ(firedCount, 1u);
    ASSERT_TRUE(context.Step(1250));
    ASSERT_EQ(firedCount, 2u);
    EXPECT_EQ(fired[1].param, 2u);
    EXPECT_FLOAT_EQ(fired[1].seconds, 0.25f);

    // A late frame reports the time actually elapsed since the timer was set.
    ASSERT_TRUE(context.Step(1300));
    // Timer 1 was due at 2000 but the first frame after that is at 2100, 1100 ms after it was set,
    // hence 1.1 seconds and not 1.0.
    ASSERT_TRUE(context.Step(2100));
    ASSERT_EQ(firedCount, 3u);
    EXPECT_EQ(fired[2].param, 1u);
    EXPECT_FLOAT_EQ(fired[2].seconds, 1.1f);
    ASSERT_TRUE(context.Step(4000));
    EXPECT_EQ(firedCount, 3u);               // the killed timer never fires
    EXPECT_EQ(context->m_timers.Count(), 0u);
}

TEST(EventTimer, TimerSetByAHandlerThatIsDueRunsInTheSameFrame) {
    EventTestContext context(1000);
    static std::string order;
    order.clear();
    EventHandler chain = [](const EventHdr&, const void* data) {
        EventTimerRecord rec;
        memcpy(&rec, data, sizeof(rec));
        order += (char)('0' + rec.param);
        if (rec.param < 3) {
            EventSetTimer(0.0f, [](const EventHdr&, const void* d) {
                EventTimerRecord r;
                memcpy(&r, d, sizeof(r));
                order += (char)('a' + r.param);
            }, rec.param);
        }
    };
    // Params 1 and 2 add the digits '1' and '2', and each sets an inner timer that adds 'a' +
    // param, giving 'b' and 'c'. The string is sorted before the comparison, so the test does not
    // depend on the order of firing within the frame.
    EventSetTimer(0.1f, chain, 1);
    EventSetTimer(0.1f, chain, 2);
    ASSERT_TRUE(context.Step(1100));
    // Both timers and the two they set (due at once) ran in the one frame.
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, "12bc");
}

TEST(EventTimer, MisuseAsserts) {
    AssertCapture capture;
    // Has to run before the context below exists: the first misuse is setting a timer on a thread
    // without a context, the second is a null handler. Neither may leave a timer behind.
    EventSetTimer(1.0f, Timer, 1);
    EXPECT_TRUE(capture.saw("context"));
    EventTestContext context;
    EventSetTimer(1.0f, nullptr, 1);
    EXPECT_TRUE(capture.saw("handler"));
    EXPECT_EQ(context->m_timers.Count(), 0u);
}

TEST(EventStep, GameContextCrashSection) {
    EventTestContext context(1000);
    context->m_mapId = 42;
    context->m_flags = CONTEXT_FLAG_OS | CONTEXT_FLAG_STARTED;
    // Elapsed time is the last step minus the creation time of 1000: 3600000 + 120000 + 3500 ms is
    // one hour, two minutes and 3.5 seconds, and the half second is dropped in 01:02:03.
    context->m_lastStepMs = 1000 + 3600000 + 2 * 60000 + 3500;
    char text[64];
    EventFormatGameContext(context.Get(), text, sizeof(text));
    EXPECT_STREQ(text, "MapId: 42\r\nFlags: 0x41\r\nElapsedTime: 01:02:03\r\n");
    // Takes back the flags set by hand before the destructor destroys the context.
    context->m_flags = 0;
}
