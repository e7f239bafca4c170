// Frame timers.
#include "frametest.h"

#include <math.h>

#include "tests/support/testsupport.h"

namespace {

class FrameTimer : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        m_elapsed.clear();
    }
    // Records code=elapsed of every message 55 of frame name.
    void Record(const char* name) {
        Script(name)->handler = [this](const FrameMsgHdr* hdr, uintptr_t p1, uintptr_t, int*) {
            if (hdr->msgId == FRAME_MSG_TIMER) {
                const FrameTimerRecord* record = reinterpret_cast<const FrameTimerRecord*>(p1);
                char text[32];
                snprintf(text, sizeof(text), "%u=%.2f", record->code, record->elapsed);
                m_elapsed.push_back(text);
            }
            return false;
        };
    }
    std::vector<std::string> m_elapsed;
};

}  // namespace

TEST_F(FrameTimer, FiresOnceWhenThePeriodHasPassed) {
    unsigned id = Make("F");
    Record("F");
    FrameLogTake();
    FrameSetTimer(id, 1, 0.0f);
    FrameSetTimer(id, 2, 1.0f);
    FrameTimersUpdate(0.4f);
    EXPECT_EQ("F:55:1", FrameLogTake());        // 0 s: at the next update
    FrameTimersUpdate(0.4f);
    EXPECT_EQ("", FrameLogTake());
    FrameTimersUpdate(0.4f);
    EXPECT_EQ("F:55:2", FrameLogTake());        // third update, elapsed 1.2
    FrameTimersUpdate(5.0f);
    EXPECT_EQ("", FrameLogTake());              // one-shot
    EXPECT_EQ((std::vector<std::string>{"1=0.40", "2=1.20"}), m_elapsed);
}

TEST_F(FrameTimer, SameCodeTwiceAndKill) {
    unsigned id = Make("F");
    FrameLogTake();
    FrameSetTimer(id, 7, 0.5f);
    FrameSetTimer(id, 7, 0.1f);
    FrameSetTimer(id, 8, 0.1f);
    FrameTimersUpdate(1.0f);
    EXPECT_EQ("F:55:8 F:55:7 F:55:7", FrameLogTake());     // newest first

    FrameSetTimer(id, 7, 0.5f);
    FrameSetTimer(id, 7, 0.1f);
    FrameSetTimer(id, 8, 0.1f);
    FrameKillTimer(id, 7);
    FrameTimersUpdate(1.0f);
    EXPECT_EQ("F:55:8", FrameLogTake());
}

TEST_F(FrameTimer, HandlersSettingKillingAndDestroying) {
    unsigned a = Make("A");
    unsigned b = Make("B");
    unsigned c = Make("C");
    FrameLogTake();
    // A sets its code again: it fires one period later, not in this update.
    Script("A")->handler = [&](const FrameMsgHdr* hdr, uintptr_t p1, uintptr_t, int*) {
        if (hdr->msgId == FRAME_MSG_TIMER && reinterpret_cast<const FrameTimerRecord*>(p1)->code == 1)
            FrameSetTimer(a, 1, 0.5f);
        return false;
    };
    // B destroys itself at its first timer: its other timer never fires.
    Script("B")->handler = [&](const FrameMsgHdr* hdr, uintptr_t, uintptr_t, int*) {
        if (hdr->msgId == FRAME_MSG_TIMER)
            FrameDestroy(b);
        return false;
    };
    FrameSetTimer(c, 3, 0.5f);
    FrameSetTimer(b, 5, 0.5f);
    FrameSetTimer(b, 6, 0.5f);
    FrameSetTimer(a, 1, 0.5f);
    // Frames most recently given a timer first; B's newest timer first.
    FrameTimersUpdate(0.5f);
    EXPECT_EQ("A:55:1 B:55:6 B:47:3 B:11 C:55:3", FrameLogTake());
    FrameTimersUpdate(0.25f);
    EXPECT_EQ("", FrameLogTake());
    FrameTimersUpdate(0.25f);
    EXPECT_EQ("A:55:1", FrameLogTake());
    FrameKillTimer(a, 1);
    FrameTimersUpdate(1.0f);
    EXPECT_EQ("", FrameLogTake());
}

TEST_F(FrameTimer, KillingAnotherFramesTimerDuringTheUpdate) {
    unsigned a = Make("A");
    unsigned b = Make("B");
    FrameLogTake();
    Script("A")->handler = [&](const FrameMsgHdr* hdr, uintptr_t, uintptr_t, int*) {
        if (hdr->msgId == FRAME_MSG_TIMER)
            FrameKillTimer(b, 2);
        return false;
    };
    FrameSetTimer(b, 2, 0.1f);
    FrameSetTimer(a, 1, 0.1f);
    FrameTimersUpdate(0.1f);
    EXPECT_EQ("A:55:1", FrameLogTake());
}

TEST_F(FrameTimer, BadPeriodsAreRefused) {
    unsigned id = Make("F");
    FrameLogTake();
    AssertCapture capture;
    FrameSetTimer(id, 1, -1.0f);
    EXPECT_TRUE(capture.saw("seconds >= 0"));
    FrameSetTimer(id, 2, (float)HUGE_VAL);
    EXPECT_TRUE(capture.saw("seconds < (float)((double)((float)(1e+300 * 1e+300)))"));
    FrameSetTimer(id, 3, NAN);
    FrameSetTimer(0, 4, 1.0f);
    EXPECT_TRUE(capture.saw("frameId"));
    FrameTimersUpdate(1e30f);
    EXPECT_EQ("", FrameLogTake());
}

// A timer set again from its own handler fires at most once per update, at
// its new time, whatever else the frame and the other frames hold.
TEST_F(FrameTimer, SetAgainFromItsHandlerFiresOncePerUpdate) {
    struct Case {
        const char* name;
        bool otherTimer;        // the frame holds a second, later timer
        bool otherFrame;        // another frame with a timer is set after it
        bool killFirst;         // the handler kills the code before setting it
        float period;
    } cases[] = {
        {"alone", false, false, false, 0.1f},
        {"alone, zero period", false, false, false, 0.0f},
        {"beside a later timer", true, false, false, 0.1f},
        {"behind another frame", false, true, false, 0.1f},
        {"killed first", true, true, true, 0.1f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        unsigned a = Make("A");
        unsigned b = Make("B");
        FrameLogTake();
        unsigned fired = 0;
        Script("A")->handler = [&](const FrameMsgHdr* hdr, uintptr_t p1, uintptr_t, int*) {
            if (hdr->msgId == FRAME_MSG_TIMER && reinterpret_cast<const FrameTimerRecord*>(p1)->code == 1) {
                ++fired;
                if (k.killFirst)
                    FrameKillTimer(a, 1);
                FrameSetTimer(a, 1, k.period);
            }
            return false;
        };
        FrameSetTimer(a, 1, k.period);
        if (k.otherTimer)
            FrameSetTimer(a, 2, 100.0f);
        if (k.otherFrame)
            FrameSetTimer(b, 3, 100.0f);
        for (unsigned update = 1; update <= 3; ++update) {
            FrameTimersUpdate(1.0f);
            EXPECT_EQ(update, fired) << "update " << update;
        }
        FrameDestroy(a);
        FrameDestroy(b);
        Tick();
    }
}
