// Class chains, the default procedure and notifications.
#include "frametest.h"

#include "tests/support/testsupport.h"

namespace {

// Three classes: C names base B, B names base A, A has none.  Each logs
// every message (class-wide ones as "X:4", "X:5", "X:6") and passes it on.
int ClassA(const FrameMsgHdr* hdr, uintptr_t p1, uintptr_t p2);
int ClassB(const FrameMsgHdr* hdr, uintptr_t p1, uintptr_t p2);
int ClassC(const FrameMsgHdr* hdr, uintptr_t p1, uintptr_t p2);

std::vector<unsigned> g_reserved;       // header.reserved of each logged call
// Starts at a value the test never expects, so a creation that skipped the base class cannot pass
// for the expected 9.
int g_defProcInCreate = -100;

// Shared body of the three classes. It logs before anything else, so messages answered right here
// show in the log too. Apart from the class query, messages end in FrameDefProc, which finds the
// next class of the chain.
int LogClass(const char* name, FRAMEPROC base, const FrameMsgHdr* hdr, uintptr_t p1, uintptr_t p2) {
    g_frameLog.push_back(FrameLogLine(name, hdr, p1));
    g_reserved.push_back(hdr->reserved);
    // The answer names the next class down and does not go through FrameDefProc. For a ClassC
    // frame the query goes to C, B and A, and the null base from A ends the walk.
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameClassQuery* query = reinterpret_cast<FrameClassQuery*>(p1);
        query->baseProc = base;
        query->baseFlags = base ? 0x5 : 0;
        return 0;
    }
    // During creation the base class calls the default procedure here to record its result and
    // again at the return. The log still holds a single line per class, because message 9 is not
    // forwarded down the chain.
    if (hdr->msgId == FRAME_MSG_CREATE && base == nullptr)
        g_defProcInCreate = FrameDefProc(hdr, p1, p2);
    return FrameDefProc(hdr, p1, p2);
}

int ClassA(const FrameMsgHdr* hdr, uintptr_t p1, uintptr_t p2) { return LogClass("A", nullptr, hdr, p1, p2); }
int ClassB(const FrameMsgHdr* hdr, uintptr_t p1, uintptr_t p2) { return LogClass("B", ClassA, hdr, p1, p2); }
int ClassC(const FrameMsgHdr* hdr, uintptr_t p1, uintptr_t p2) { return LogClass("C", ClassB, hdr, p1, p2); }

// Does not call FrameDefProc, so a message stops here and the classes below never see it: 71
// returns 42 and is logged by X alone.
int ClassAnswer(const FrameMsgHdr* hdr, uintptr_t p1, uintptr_t) {
    g_frameLog.push_back(FrameLogLine("X", hdr, p1));
    return hdr->msgId == 71 ? 42 : 0;
}

class FrameClasses : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // The vector is a global and would otherwise keep entries from the previous test.
        g_reserved.clear();
    }
};

}  // namespace

TEST_F(FrameClasses, ChainCreatesBaseFirstAndDestroysDerivedFirst) {
    unsigned id = FrameCreate(0, 0, 7, ClassC, nullptr, nullptr);
    ASSERT_EQ(2u, id);
    // Registration (5) and query (4) from the derived class down, creation
    // from the base up; notification 2 and message 10 go down the chain
    // through the default procedure.
    EXPECT_EQ("C:5 C:4 B:5 B:4 A:5 A:4 A:9 B:9 C:9 C:47:2 B:47:2 A:47:2 C:10 B:10 A:10", FrameLogTake());
    EXPECT_EQ(9, g_defProcInCreate);
    EXPECT_TRUE(FrameHasClass(id, ClassA));
    EXPECT_TRUE(FrameHasClass(id, ClassC));

    // Creation has already added its own entries, and the comparison below is for one message.
    g_reserved.clear();
    EXPECT_EQ(0, FrameSendMessage(id, 70, 1, 0));
    EXPECT_EQ("C:70:1 B:70:1 A:70:1", FrameLogTake());
    // The field holds the position of the running class: C is entry 2, B entry 1 and the base A
    // entry 0, the same order as in m_classes.
    EXPECT_EQ((std::vector<unsigned>{2, 1, 0}), g_reserved);

    // A second frame of the same classes registers nothing again.
    unsigned second = FrameCreate(id, 0, 1, ClassC, nullptr, nullptr);
    // The queries (4) are repeated for the new frame and only the registrations (5) drop out. The
    // parent is a ClassC frame too, so it gets notification 2 as message 46 down its own chain,
    // before the child gets message 10.
    EXPECT_EQ("C:4 B:4 A:4 A:9 B:9 C:9 C:47:2 B:47:2 A:47:2 C:46:2 B:46:2 A:46:2 C:10 B:10 A:10",
              FrameLogTake());
    // The child goes first and its log is dropped, or its messages would mix with those of its
    // parent below.
    FrameDestroy(second);
    FrameLogTake();

    FrameDestroy(id);
    EXPECT_EQ("C:47:3 B:47:3 A:47:3 C:11 B:11 A:11", FrameLogTake());
}

TEST_F(FrameClasses, QueryPassesFlagsAndCreateParams) {
    struct Seen { unsigned flags[3]; void* params[3]; } seen = {};
    // Functions of a local class cannot use the automatic variables around them, so they reach
    // seen through a static pointer, set again on each run.
    static Seen* s_seen;
    s_seen = &seen;
    struct Local {
        static int Base(const FrameMsgHdr* hdr, uintptr_t p1, uintptr_t p2) {
            if (hdr->msgId == FRAME_MSG_CREATE) {
                s_seen->flags[0] = hdr->classFlags;
                s_seen->params[0] = *reinterpret_cast<void**>(p1);
            }
            return FrameDefProc(hdr, p1, p2);
        }
        static int Derived(const FrameMsgHdr* hdr, uintptr_t p1, uintptr_t p2) {
            // The query arrives with defaults: no base, and the frame's own create parameter for
            // the base. Derived replaces both, and adds a style bit through the pointer to the
            // styles of the frame being created.
            if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
                FrameClassQuery* query = reinterpret_cast<FrameClassQuery*>(p1);
                EXPECT_EQ(nullptr, query->baseProc);
                EXPECT_EQ(query->createParam, query->baseCreateParam);
                // FrameCreate was given parent 0; the query already carries the root's id.
                EXPECT_EQ(1u, query->parentId);
                *query->styles |= 0x1000;
                query->baseProc = Base;
                query->baseFlags = 0x30;
                query->baseCreateParam = reinterpret_cast<void*>(0xB0);
            }
            if (hdr->msgId == FRAME_MSG_CREATE) {
                s_seen->flags[1] = hdr->classFlags;
                s_seen->params[1] = *reinterpret_cast<void**>(p1);
                // Derived is entry 1 but reads 0 here, so this field does not give the class
                // position during creation.
                EXPECT_EQ(0u, hdr->reserved);
                EXPECT_EQ(0x1001u, hdr->styles);
            }
            return FrameDefProc(hdr, p1, p2);
        }
    };
    unsigned id = FrameCreate(0, 0x1, 0, Local::Derived, reinterpret_cast<void*>(0xD0), nullptr);
    // Slot 0 is Base and slot 1 is Derived. Base sees the 0x30 and 0xB0 of the query's answer,
    // Derived no flags and the caller's 0xD0.
    EXPECT_EQ(0x30u, seen.flags[0]);
    EXPECT_EQ(reinterpret_cast<void*>(0xB0), seen.params[0]);
    EXPECT_EQ(0u, seen.flags[1]);
    EXPECT_EQ(reinterpret_cast<void*>(0xD0), seen.params[1]);
    EXPECT_EQ(0x1000u, FrameTestStyles(id, 0x1000));
    EXPECT_FALSE(FrameIsShown(id));             // style 0x1: hidden from the start

    // The third argument is set and the fourth cleared, so 0x30 becomes 0x2. The dispatchable bit
    // was never passed in and survives.
    FrameSetSubclassFlags(id, Local::Base, 0x2, 0x30);
    EXPECT_EQ(0x2u | CLASS_FLAG_DISPATCHABLE, FrameGetRecord(id)->m_classChain.m_classes[0].flags);
    {
        AssertCapture capture;
        FrameSetSubclassFlags(id, Local::Base, CLASS_FLAG_DISPATCHABLE, 0);
        FrameSetSubclassFlags(id, nullptr, 0, 0);
        EXPECT_TRUE(capture.saw("!(set & CLASS_FLAG_DISPATCHABLE)"));
        EXPECT_TRUE(capture.saw("subclassFrameProc"));
    }
}

TEST_F(FrameClasses, ClassesAreReleasedWithTheLastFrameAndRegisteredAgain) {
    FrameCreate(0, 0, 0, ClassC, nullptr, nullptr);
    FrameLogTake();
    FrameDestroy(m_root);
    std::string log = FrameLogTake();
    // Every procedure gets message 6 once (registry order is by address).
    for (const char* line : {"A:6", "B:6", "C:6"})
        EXPECT_NE(std::string::npos, log.find(line)) << log;
    // The search for a prefix also rules out messages numbered 50 to 59.
    EXPECT_EQ(std::string::npos, log.find(":5"));
    // Ids freed in one tick are given out again only after the next, so the new root could not be
    // 1 without this.
    Tick();

    m_root = FrameCreateRoot();
    EXPECT_EQ(1u, m_root);
    FrameCreate(0, 0, 0, ClassB, nullptr, nullptr);
    EXPECT_EQ("B:5 B:4 A:5 A:4 A:9 B:9 B:47:2 A:47:2 B:10 A:10", FrameLogTake());
}

TEST_F(FrameClasses, PushReplaceAndPop) {
    unsigned id = FrameCreate(0, 0, 0, ClassA, nullptr, nullptr);
    FrameLogTake();
    unsigned index = FramePushClass(id, ClassAnswer, 0x4);
    EXPECT_EQ(1u, index);
    // There is no message 4: a pushed class is not asked for its base.
    EXPECT_EQ("X:5 X:9", FrameLogTake());
    EXPECT_EQ(42, FrameSendMessage(id, 71, 0, 0));
    EXPECT_EQ("X:71:0", FrameLogTake());

    // Replacing destroys the old class and creates the new one.
    FrameReplaceClass(id, index, ClassC, 0);
    // ClassC is not queried here either, so ClassB never joins and the chain is C directly over A.
    EXPECT_EQ("X:11 C:5 C:9", FrameLogTake());
    FrameSendMessage(id, 72, 0, 0);
    EXPECT_EQ("C:72:0 A:72:0", FrameLogTake());

    {
        AssertCapture capture;
        // Entry 1 lies above entry 0, and only the top may go. Entry 0 stays in place, as message
        // 73 shows below.
        FramePopClass(id, 0);
        EXPECT_TRUE(capture.saw("index == m_classes.Count() - 1"));
    }
    FramePopClass(id, index);                   // no message
    EXPECT_EQ("", FrameLogTake());
    FrameSendMessage(id, 73, 0, 0);
    EXPECT_EQ("A:73:0", FrameLogTake());

    // An empty entry is skipped by sending.
    FrameReplaceClass(id, FramePushClass(id, nullptr, 0), nullptr, 0);
    FrameSendMessage(id, 74, 0, 0);
    EXPECT_EQ("A:74:0", FrameLogTake());
}

TEST_F(FrameClasses, SendChecksItsArguments) {
    unsigned id = Make("F");
    FrameLogTake();
    AssertCapture capture;
    EXPECT_EQ(0, FrameSendMessage(id, FRAME_MSG_BUFFER_SIZE, 0, 0));
    EXPECT_TRUE(capture.saw("msgId >= FRAME_MSG_EX"));
    EXPECT_EQ(0, FrameSendMessage(0, 70, 0, 0));
    EXPECT_TRUE(capture.saw("frameId"));
    EXPECT_EQ(0, FrameSendMessage(99, 70, 0, 0));
    EXPECT_TRUE(capture.saw("Validate(id)"));
    EXPECT_EQ(0, FrameSendInternal(FrameGetRecord(id), FRAME_MSG_CREATE, 0, 0));
    EXPECT_TRUE(capture.saw("msgId != FRAME_MSG_CREATE"));
    EXPECT_EQ("", FrameLogTake());

    // A message unknown to every class goes down the chain and returns 0.
    EXPECT_EQ(0, FrameSendMessage(id, 0x7FFFFFFF, 0, 0));
}

TEST_F(FrameClasses, NotificationsReachTheFrameThenItsParent) {
    unsigned parent = Make("P");
    unsigned child = Make("C", parent, 0, 5);
    FrameLogTake();
    Script("P")->handler = [](const FrameMsgHdr* hdr, uintptr_t p1, uintptr_t, int* result) {
        if (hdr->msgId != FRAME_MSG_NOTIFY_CHILD)
            return false;
        const FrameNotifyRecord* record = reinterpret_cast<const FrameNotifyRecord*>(p1);
        *result = (int)(record->childId * 100 + record->param1);
        return true;
    };
    // The parent's handler computes 5 * 100 + 7 from the child id and the first parameter.
    EXPECT_EQ(507, FrameNotify(child, 6, 7, 0));
    EXPECT_EQ("C:47:6 P:46:6", FrameLogTake());

    // A frame that sets the handled word keeps it from the parent.
    Script("C")->handler = [](const FrameMsgHdr* hdr, uintptr_t, uintptr_t p2, int*) {
        if (hdr->msgId == FRAME_MSG_NOTIFY_SELF)
            *reinterpret_cast<int*>(p2) = 1;
        return false;
    };
    // The parent's handler would have returned 5 * 100 + 0 = 500.
    EXPECT_EQ(0, FrameNotify(child, 8, 0, 0));
    EXPECT_EQ("C:47:8", FrameLogTake());

    AssertCapture capture;
    EXPECT_EQ(0, FrameNotify(child, FRAME_NOTIFY_LAYOUT, 0, 0));
    EXPECT_TRUE(capture.saw("notifyId >= FRAME_NOTIFY_EX"));
    EXPECT_EQ(0, FrameNotify(0, 6, 0, 0));
    EXPECT_TRUE(capture.saw("childId"));
    EXPECT_EQ("", FrameLogTake());
}

TEST_F(FrameClasses, DefProcOfAGoneFrame) {
    unsigned id = Make("F");
    FrameMsgHdr hdr = {id, 70, nullptr, 0, 0, 0};
    FrameDestroy(id);
    // The result tells the two stages apart: -1 while the id is still held back, 0 once the tick
    // has released it.
    EXPECT_EQ(-1, FrameDefProc(&hdr, 0, 0));    // destroyed in this tick
    Tick();
    EXPECT_EQ(0, FrameDefProc(&hdr, 0, 0));
    hdr.frameId = 0;
    EXPECT_EQ(0, FrameDefProc(&hdr, 0, 0));
}
