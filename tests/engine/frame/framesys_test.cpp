// Frame system: time-step smoothing, the rendering switch, posted client
// events and the interface show count.
#include "engine/event/event.h"
#include "engine/frame/framesys.h"
#include "tests/engine/frame/frametest.h"

namespace {

class FrameSystem : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        FrameSystemReset();
    }
    void TearDown() override {
        FrameSystemReset();
        FrameTest::TearDown();
    }

    // A frame that records the records of the broadcasts it registers for.
    unsigned Listener(std::initializer_list<unsigned> messages) {
        FrameScript* script = Script("L");
        script->handler = [this](const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t, int*) {
            if (hdr->msgId == FRAME_MSG_TICK || hdr->msgId == FRAME_MSG_TIME_STEP)
                m_steps.push_back(*(const FrameTimeStepRecord*)param1);
            if (hdr->msgId == FRAME_MSG_CLIENT_EVENT) {
                const FramePostedRecord* r = (const FramePostedRecord*)param1;
                m_posted.push_back(std::to_string(r->code) + "/" + std::to_string(r->word) + "/" +
                                   std::string((const char*)r->data, r->bytes));
            }
            return false;
        };
        unsigned f = Make("L");
        for (unsigned msg : messages)
            FrameRegisterMessage(f, msg);
        return f;
    }

    static void Send(EventHandler handler, unsigned id, const void* data, unsigned bytes) {
        unsigned stop = 0;
        EventPeriod period = {0, 0, 600000};
        EventHdr hdr = {EVENT_HDR_FLAG_LIVE, id, bytes, &stop, id == EVENT_FRAME ? &period : nullptr};
        handler(hdr, data);
    }
    static void Tick(unsigned ms) { Send(FrameOnTick, EVENT_TICK, &ms, sizeof(ms)); }
    static void Screen(unsigned w, unsigned h) {
        EventScreenSize size = {w, h};
        Send(FrameOnScreenSize, EVENT_SCREEN_SIZE, &size, sizeof(size));
    }

    std::vector<FrameTimeStepRecord> m_steps;
    std::vector<std::string> m_posted;
};

// Steps are kept in 32-bit floats: the first 16 ms tick gives 0.02825 s
// and leaves -0.01225 s behind, which a long tick then takes up whole.
TEST_F(FrameSystem, TickSmoothing) {
    Listener({FRAME_MSG_TICK});
    Tick(16);
    ASSERT_EQ(1u, m_steps.size());
    float average = 0.03f + (0.016f - 0.03f) * 0.125f;
    EXPECT_EQ(average, m_steps[0].step);
    EXPECT_NEAR(0.02825f, m_steps[0].step, 1e-7f);
    EXPECT_EQ(0.016f, m_steps[0].raw);

    Tick(300);
    ASSERT_EQ(2u, m_steps.size());
    float remainder = 0.016f - average;
    EXPECT_NEAR(-0.01225f, remainder, 1e-7f);
    EXPECT_EQ(0.3f + remainder, m_steps[1].step);
    EXPECT_EQ(0.3f, FrameGetRawTimeStep());

    // Nothing carried over any more: a second long tick is taken as it is.
    Tick(400);
    EXPECT_EQ(0.4f, m_steps[2].step);

    // A record of the wrong size is ignored.
    unsigned short shortRecord = 16;
    Send(FrameOnTick, EVENT_TICK, &shortRecord, sizeof(shortRecord));
    EXPECT_EQ(3u, m_steps.size());
}

// While the back buffer has no size the frame event only gathers the time;
// frames still get their time step.
TEST_F(FrameSystem, NoRenderingWithoutABackBuffer) {
    Listener({FRAME_MSG_TIME_STEP, FRAME_MSG_RENDER});
    unsigned period = 0;
    Send(FrameOnFrame, EVENT_FRAME, &period, sizeof(period));
    EXPECT_TRUE(m_steps.empty());       // no step yet

    Tick(16);
    Screen(0, 0);
    EXPECT_FALSE(FrameIsRendering());
    FrameLogTake();
    Send(FrameOnFrame, EVENT_FRAME, &period, sizeof(period));
    Send(FrameOnFrame, EVENT_FRAME, &period, sizeof(period));
    EXPECT_EQ("L:60 L:60", FrameLogTake());
    ASSERT_EQ(2u, m_steps.size());
    EXPECT_NE(nullptr, m_steps[0].period);

    Screen(640, 0);
    EXPECT_FALSE(FrameIsRendering());
    Screen(640, 480);
    EXPECT_TRUE(FrameIsRendering());
}

TEST_F(FrameSystem, PostedEventsReachFrames) {
    Listener({FRAME_MSG_CLIENT_EVENT});
    struct {
        EventPostedRecord header;
        char data[3];
    } posted = {{7, 9, 3}, {'a', 'b', 'c'}};
    Send(FrameOnPostedEvent, EVENT_POSTED, &posted, sizeof(posted));
    // A record that claims more data than it carries is dropped.
    posted.header.bytes = 40;
    Send(FrameOnPostedEvent, EVENT_POSTED, &posted, sizeof(posted));
    ASSERT_EQ(1u, m_posted.size());
    EXPECT_EQ("7/9/abc", m_posted[0]);
}

TEST_F(FrameSystem, InterfaceShowCount) {
    EXPECT_TRUE(FrameIsInterfaceShown());
    FrameShowInterface(false);
    FrameShowInterface(false);
    FrameShowInterface(true);
    EXPECT_FALSE(FrameIsInterfaceShown());
    FrameShowInterface(true);
    EXPECT_TRUE(FrameIsInterfaceShown());
}

}  // namespace
