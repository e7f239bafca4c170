// Traffic counters on a driven clock.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "base/os/win32/exe/exetime.h"
#include "base/os/win32/exe/faketime.h"
#include "net/msg/msgperf.h"
#include "support/testsupport.h"

namespace {

// Drives the clock so that ExeTimeGetMs lands on chosen slot times, far
// beyond anything an earlier test left in the counters.
class SvcMsgPerf : public ::testing::Test {
protected:
    void SetUp() override {
        static unsigned s_epoch = 0;
        s_epoch += 1u << 24;
        // The platform tick has a fixed offset from the source's tick.
        FakeTime::SetTick(0);
        const unsigned offset = ExeTimeGetMs();
        m_offset = offset;
        m_base = ((s_epoch + offset) & ~511u) + 512;
        At(0);
    }
    // Sets the platform time to base + ms.
    void At(unsigned ms) { FakeTime::SetTick(m_base + ms - m_offset); }

    FakeTime m_time;
    unsigned m_offset = 0;
    unsigned m_base = 0;
};

TEST_F(SvcMsgPerf, FirstAddInANewSlotHasNoRate) {
    MsgPerfAdd(MSGPERF_RECV, 1000);
    EXPECT_EQ(0u, MsgPerfGetRate(MSGPERF_RECV));
    At(511);                    // same slot
    MsgPerfAdd(MSGPERF_RECV, 1000);
    EXPECT_EQ(0u, MsgPerfGetRate(MSGPERF_RECV));
}

TEST_F(SvcMsgPerf, RateOverTheSlotsOfTheWindow) {
    MsgPerfAdd(MSGPERF_SEND, 100);
    At(512);
    MsgPerfAdd(MSGPERF_SEND, 256);
    MsgPerfAdd(MSGPERF_SEND, 256);
    // Bytes since the end of the slot 512 ms ago.
    EXPECT_EQ(1000u, MsgPerfGetRate(MSGPERF_SEND));
    EXPECT_EQ(1000u, MsgPerfGetRate(MSGPERF_SEND));    // reading changes nothing

    // Ten busy slots: the window is the oldest slot kept (7 x 512 ms back).
    for (unsigned slot = 2; slot < 12; ++slot) {
        At(slot * 512 + 17);
        MsgPerfAdd(MSGPERF_SEND, 1024);
    }
    EXPECT_EQ(7u * 1024 * 1000 / 3584, MsgPerfGetRate(MSGPERF_SEND));

    // The ring keeps busy slots only: after 1 s of silence the slot 4096 ms
    // back is the oldest in the window (the one 4608 ms back is out).
    At(14 * 512);
    MsgPerfAdd(MSGPERF_SEND, 3072);
    EXPECT_EQ((5u * 1024 + 3072) * 1000 / 4096, MsgPerfGetRate(MSGPERF_SEND));
}

TEST_F(SvcMsgPerf, OldSlotsLeaveTheWindow) {
    MsgPerfAdd(MSGPERF_RECV, 5000);
    At(4096);
    MsgPerfAdd(MSGPERF_RECV, 4096);
    EXPECT_EQ(1000u, MsgPerfGetRate(MSGPERF_RECV));     // 4096 ms back: still in
    At(4096 + 512);
    EXPECT_EQ(0u, MsgPerfGetRate(MSGPERF_RECV));        // 4608 ms back: out
    MsgPerfAdd(MSGPERF_RECV, 512);
    // The slot at 0 is now 4608 ms back; the slot at 4096 is 512 ms back.
    EXPECT_EQ(1000u, MsgPerfGetRate(MSGPERF_RECV));
    At(4096 + 512 + 5120);
    EXPECT_EQ(0u, MsgPerfGetRate(MSGPERF_RECV));
}

TEST_F(SvcMsgPerf, ConcurrentAddsAreAllCounted) {
    MsgPerfAdd(MSGPERF_RECV, 0);
    At(512);
    MsgPerfAdd(MSGPERF_RECV, 0);    // the slot the threads add to
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 5000; ++i)
                MsgPerfAdd(MSGPERF_RECV, 1);
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(20000u * 1000 / 512, MsgPerfGetRate(MSGPERF_RECV));
}

TEST_F(SvcMsgPerf, UnknownCounter) {
    AssertCapture capture;
    MsgPerfAdd(MSGPERF_COUNTERS, 10);
    EXPECT_EQ(0u, MsgPerfGetRate(MSGPERF_COUNTERS));
    EXPECT_EQ(2u, capture.count());
    EXPECT_TRUE(capture.saw("counter < arrsize(s_tables)"));
}

}  // namespace
