// Global UI messages.
#include "frametest.h"

#include "tests/support/testsupport.h"

namespace {

// Checks who receives a global message, in which order, and what becomes of a delivery when a
// handler changes the subscribers halfway through. The tests create frames, subscribe them, empty
// the log, broadcast and compare the text from FrameLogTake, which also clears the log. Emptying
// it just before the broadcast matters, because creating and destroying frames writes lines of its
// own.
class FrameBroadcast : public FrameTest {
protected:
    // The log prints ids in decimal, so 0x10000001 shows up below as 268435457 and 0x20000005 as
    // 536870917. The number after the id is the first parameter of the broadcast.
    static const unsigned MSG = 0x10000001;
    static const unsigned OTHER = 0x20000005;
};

}  // namespace

TEST_F(FrameBroadcast, SubscribersInOrderOfSubscription) {
    unsigned a = Make("A");
    unsigned b = Make("B");
    unsigned c = Make("C");
    FrameLogTake();
    FrameRegisterMessage(b, MSG);
    FrameRegisterMessage(a, MSG);
    FrameRegisterMessage(c, MSG);
    // A second entry would show as another B line in the log, and a move to the end would put B
    // after C.
    FrameRegisterMessage(b, MSG);               // twice: no change
    FrameRegisterMessage(c, OTHER);
    FrameBroadcastMessage(MSG, 5, 0);
    EXPECT_EQ("B:268435457:5 A:268435457:5 C:268435457:5", FrameLogTake());

    // Subscribing again moves a frame to the end.
    FrameUnregisterMessage(b, MSG);
    FrameUnregisterMessage(b, OTHER);           // not subscribed: nothing
    FrameRegisterMessage(b, MSG);
    FrameBroadcastMessage(MSG, 6, 0);
    EXPECT_EQ("A:268435457:6 C:268435457:6 B:268435457:6", FrameLogTake());
    FrameBroadcastMessage(OTHER, 7, 0);
    EXPECT_EQ("C:536870917:7", FrameLogTake());

    // A destroyed subscriber is gone from the list.
    FrameDestroy(a);
    // Drops the lines that the destruction of A logged, so that the next comparison sees the
    // broadcast alone.
    FrameLogTake();
    FrameBroadcastMessage(MSG, 8, 0);
    EXPECT_EQ("C:268435457:8 B:268435457:8", FrameLogTake());

    FrameBroadcastMessage(0x10000099, 0, 0);    // nobody subscribed
    EXPECT_EQ("", FrameLogTake());
}

TEST_F(FrameBroadcast, ChangesDuringADelivery) {
    struct Case {
        const char* what;
        const char* action;                     // what A's handler does
        const char* log;
    };
    // Each log starts with A, the first subscriber, whose handler acts before B and C have had
    // their turn.
    const Case cases[] = {
        // B, destroyed by A's handler, receives nothing; C still does.
        {"subscriber destroyed", "destroy B", "A:268435457:1 B:47:3 B:11 C:268435457:1"},
        // D, subscribed by A's handler, waits for the next broadcast.
        {"subscriber added", "add D", "A:268435457:1 B:268435457:1 C:268435457:1"},
        // The inner broadcast reaches A only: B and C still wait in the
        // outer delivery and receive only that one.
        {"nested broadcast", "nest", "A:268435457:1 A:268435457:2 B:268435457:1 C:268435457:1"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        unsigned a = Make("A");
        unsigned b = Make("B");
        unsigned c = Make("C");
        unsigned d = Make("D");
        for (unsigned id : {a, b, c})
            FrameRegisterMessage(id, MSG);
        FrameLogTake();
        std::string action = test.action;
        Script("A")->handler = [&](const FrameMsgHdr* hdr, uintptr_t p1, uintptr_t, int*) {
            // Reacts to the outer broadcast only, which carries 1. The nested one carries 2 and is
            // let through here, otherwise A would broadcast again without end.
            if (hdr->msgId != MSG || p1 != 1)
                return false;
            if (action == "destroy B")
                FrameDestroy(b);
            else if (action == "add D")
                FrameRegisterMessage(d, MSG);
            else if (action == "nest")
                FrameBroadcastMessage(MSG, 2, 0);
            return true;
        };
        FrameBroadcastMessage(MSG, 1, 0);
        EXPECT_EQ(test.log, FrameLogTake());
        // The handler holds references to this iteration's locals, so it must be gone before they
        // are.
        Script("A")->handler = nullptr;
        if (action == "add D") {
            // D joined the list while B and C were out of it for delivery.
            FrameBroadcastMessage(MSG, 3, 0);
            EXPECT_EQ("A:268435457:3 D:268435457:3 B:268435457:3 C:268435457:3", FrameLogTake());
        }
        // Destroyed frames lose their subscriptions, so the next case starts with an empty list
        // and can reuse the names.
        FrameDestroyChildren(m_root);
        FrameLogTake();
    }
}

TEST_F(FrameBroadcast, FrameSystemMessagesOnlyInternally) {
    unsigned a = Make("A");
    // Never subscribed, so it must not appear in the log.
    Make("B");
    FrameRegisterMessage(a, FRAME_MSG_BUFFER_SIZE);
    FrameLogTake();
    {
        AssertCapture capture;
        FrameBroadcastMessage(FRAME_MSG_BUFFER_SIZE, 0, 0);
        EXPECT_TRUE(capture.saw("msgId >= FRAME_MSG_EX"));
    }
    // The refused broadcast reached nobody, not even the subscribed A.
    EXPECT_EQ("", FrameLogTake());
    FrameBroadcastInternal(FRAME_MSG_BUFFER_SIZE, 0, 0);
    EXPECT_EQ("A:69", FrameLogTake());
}

TEST_F(FrameBroadcast, OnlyTheMostDerivedDispatchableClassIsCalled) {
    struct Local {
        static int Base(const FrameMsgHdr* hdr, uintptr_t p1, uintptr_t p2) {
            // Messages without a frame id are not logged.
            if (hdr->frameId)
                g_frameLog.push_back(FrameLogLine("base", hdr, p1));
            return FrameDefProc(hdr, p1, p2);
        }
        static int Top(const FrameMsgHdr* hdr, uintptr_t p1, uintptr_t p2) {
            // Names Base as the class below Top, which is how FrameDefProc finds it when Top
            // passes a message down.
            if (hdr->msgId == FRAME_MSG_CLASS_QUERY)
                reinterpret_cast<FrameClassQuery*>(p1)->baseProc = Base;
            if (hdr->frameId)
                g_frameLog.push_back(FrameLogLine("top", hdr, p1));
            if (hdr->msgId == FRAME_MSG_EX + 1)
                return 0;                       // handled without passing down
            return FrameDefProc(hdr, p1, p2);
        }
    };
    unsigned id = FrameCreate(0, 0, 0, Local::Top, nullptr, nullptr);
    FrameRegisterMessage(id, FRAME_MSG_EX + 1);
    FrameRegisterMessage(id, FRAME_MSG_EX + 2);
    FrameLogTake();
    FrameBroadcastMessage(FRAME_MSG_EX + 1, 0, 0);
    // FRAME_MSG_EX is 70, so the two messages are 71 and 72. Top returns 0 for 71 without calling
    // FrameDefProc, and Base never sees it.
    EXPECT_EQ("top:71:0", FrameLogTake());
    FrameBroadcastMessage(FRAME_MSG_EX + 2, 0, 0);
    // Base is reached once, through Top's FrameDefProc call. If the broadcast called both classes
    // itself, a second base line would follow.
    EXPECT_EQ("top:72:0 base:72:0", FrameLogTake());
}
