// Mouse dispatch: hit testing, capture, roles, drag and drop, ephemeral
// frames, the wheel and the extra buttons.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "frametest.h"
#include "engine/frame/framemouse.h"
#include "tests/support/testsupport.h"

namespace {

class FrameMouseTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // Points are given in frame units; the root covers the whole root
        // size of an 800 x 600 back buffer.
        FrameRectComputeRootSize(800, 600);
        s_root = FrameGetRootSize();
        Place(FrameGetRoot(), 0, 0, s_root.w, s_root.h);
        m_held = 0;
    }
    void TearDown() override {
        FrameDragCancel();
        // Leave no button captured and no focus for the next test.
        for (unsigned button = 0; button < 3; ++button) {
            if (m_held & (1u << button))
                Up(button, 1000, 1000);
        }
        Send(FrameMouseOnLeave, EVENT_MOUSE_LEAVE, EventMouseRecord{});
        FrameTest::TearDown();
    }

    static void Place(Frame* frame, float x0, float y0, float x1, float y1) {
        frame->m_rect.m_frameRect = FrameRectF{x0, y0, x1, y1};
        frame->m_rect.m_clientRect = frame->m_rect.m_frameRect;
        frame->m_rect.m_clipRect = frame->m_rect.m_frameRect;
    }
    unsigned MakeAt(const char* name, float x0, float y0, float x1, float y1, unsigned parent = 0,
                    unsigned styles = 0) {
        unsigned id = Make(name, parent, styles);
        Place(FrameGetRecord(id), x0, y0, x1, y1);
        return id;
    }

    void Send(EventHandler handler, unsigned id, EventMouseRecord evt) {
        unsigned stop = 0;
        EventHdr hdr = {0, id, sizeof(evt), &stop, nullptr};
        handler(hdr, &evt);
    }
    void Down(unsigned button, float x, float y) {
        m_held |= 1u << button;
        Send(FrameMouseOnButtonDown, EVENT_BUTTON_DOWN, EventMouseRecord{button, 0, x / s_root.w, y / s_root.h, m_held, 0});
    }
    void Up(unsigned button, float x, float y) {
        m_held &= ~(1u << button);
        Send(FrameMouseOnButtonUp, EVENT_BUTTON_UP, EventMouseRecord{button, 0, x / s_root.w, y / s_root.h, m_held, 0});
    }
    void Move(float x, float y) {
        Send(FrameMouseOnMove, EVENT_MOUSE_MOVE,
             EventMouseRecord{EVENT_BUTTON_NONE, 0, x / s_root.w, y / s_root.h, m_held, 0});
    }

    // Logs the "over" word of mouse messages as name:msg:over.
    void LogOver(const char* name) {
        Script(name)->handler = [](const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t, int*) {
            unsigned msg = hdr->msgId;
            if (msg == FRAME_MSG_BUTTON_DOWN || msg == FRAME_MSG_MOUSE_MOVE || msg == FRAME_MSG_BUTTON_UP) {
                const FrameMouseRecord* record = reinterpret_cast<const FrameMouseRecord*>(param1);
                g_frameLog.back() += ":" + std::to_string(record->over);
            }
            return false;
        };
    }
    // Only the listed messages stay in the log.
    static std::string Only(const std::string& log, std::initializer_list<int> msgs) {
        std::string out;
        size_t pos = 0;
        while (pos < log.size()) {
            size_t end = log.find(' ', pos);
            if (end == std::string::npos)
                end = log.size();
            std::string line = log.substr(pos, end - pos);
            size_t colon = line.find(':');
            int msg = atoi(line.c_str() + colon + 1);
            for (int keep : msgs) {
                if (msg == keep) {
                    out += (out.empty() ? "" : " ") + line;
                    break;
                }
            }
            pos = end + 1;
        }
        return out;
    }

    unsigned m_held = 0;
    static FrameSizeF s_root;
};

FrameSizeF FrameMouseTest::s_root;

TEST_F(FrameMouseTest, HitTestWalksDownTheDrawOrder) {
    unsigned a = MakeAt("a", 0, 0, 60, 60);
    unsigned b = MakeAt("b", 40, 40, 100, 100);
    FrameLogTake();

    // The topmost frame is asked first: non-client test, then client test.
    Move(50, 50);
    EXPECT_EQ("b:21 b:20 b:35", Only(FrameLogTake(), {20, 21, 35}));
    EXPECT_EQ(b, FrameGetMouseFrame());
    EXPECT_TRUE(FrameIsMouseOver(b));

    // A client test answering element 0 lets the search go on below.
    Script("b")->handler = [](const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t, int*) {
        if (hdr->msgId == FRAME_MSG_HIT_CLIENT)
            *reinterpret_cast<const FrameHitRecord*>(param1)->element = 0;
        return false;
    };
    Move(51, 51);
    EXPECT_EQ("b:21 b:20 a:21 a:20 b:35 a:35", Only(FrameLogTake(), {20, 21, 35}));
    EXPECT_EQ(a, FrameGetMouseFrame());
    EXPECT_FALSE(FrameIsMouseOver(b));

    // Outside every frame the root is under the mouse; the point outside
    // the screen hits nothing.
    Move(80, 20);
    EXPECT_EQ(1u, FrameGetMouseFrame());
    unsigned element = 7;
    EXPECT_EQ(nullptr, FrameMouseHitTest(FRAME_MOUSE_HOVER, INFINITY, 0.5f, &element));
    EXPECT_EQ(0u, element);
}

TEST_F(FrameMouseTest, ModalFrameStopsTheSearchAndClipRectLimitsChildren) {
    MakeAt("a", 0, 0, 50, 50);
    unsigned m = MakeAt("m", 60, 60, 90, 90, 0, FRAME_STYLE_MODAL);
    Move(10, 10);
    EXPECT_EQ(0u, FrameGetMouseFrame());
    Move(70, 70);
    EXPECT_EQ(m, FrameGetMouseFrame());
    FrameDestroy(m);

    // A child sticking out of its parent is hit only inside the parent.
    unsigned p = MakeAt("p", 0, 0, 50, 50);
    unsigned c = MakeAt("c", 40, 40, 80, 80, p);
    Move(45, 45);
    EXPECT_EQ(c, FrameGetMouseFrame());
    Move(70, 70);
    EXPECT_EQ(1u, FrameGetMouseFrame());

    // Frames without the hover flag are passed over by moves.
    FrameSetMouseFlags(c, 0, FRAME_MOUSE_HOVER);
    Move(45, 45);
    EXPECT_EQ(p, FrameGetMouseFrame());
}

TEST_F(FrameMouseTest, CaptureKeepsThePressingFrame) {
    unsigned a = MakeAt("a", 0, 0, 50, 50);
    MakeAt("b", 50, 0, 100, 50);
    LogOver("a");
    LogOver("b");
    Move(10, 10);
    FrameLogTake();

    Down(0, 10, 10);
    EXPECT_EQ("a:34:1 a:47:5", Only(FrameLogTake(), {34, 47}));
    // Held and moved off: the moves and the release still reach it, over 0.
    Move(70, 10);
    EXPECT_EQ("a:42:0", Only(FrameLogTake(), {42, 35}));
    // A second button while one is held: the focus stays, a captures it.
    Down(2, 70, 10);
    EXPECT_EQ("a:34:1", Only(FrameLogTake(), {34, 35}));
    EXPECT_EQ(a, FrameGetMouseFrame());
    Up(0, 70, 10);
    EXPECT_EQ("a:44:0", Only(FrameLogTake(), {44}));
    Up(2, 70, 10);
    EXPECT_EQ("a:44:0", Only(FrameLogTake(), {44}));
    EXPECT_EQ(0u, FrameGetRecord(a)->m_mouse.m_buttonState);
    // With no button held the focus follows the mouse again.
    Move(70, 10);
    EXPECT_EQ("a:35 b:35 b:42:1", Only(FrameLogTake(), {35, 42}));
}

// The last mouse event outlives a release; the frame system's end forgets
// it: a press at a new place without a move since then is not re-evaluated
// with the old place and its held button (the pressed frame would hear the
// pointer leave it and take no click).
TEST_F(FrameMouseTest, ResetForgetsTheLastMouseEvent) {
    MakeAt("a", 0, 0, 50, 50);
    MakeAt("b", 50, 0, 100, 50);
    LogOver("a");
    Down(0, 70, 10);
    Move(80, 10);
    Up(0, 80, 10);
    FrameMouseReset();
    FrameLogTake();
    Down(0, 10, 10);
    FrameMouseInvalidate();
    FrameMouseUpdate();
    Up(0, 10, 10);
    EXPECT_EQ("a:34:1 a:44:1", Only(FrameLogTake(), {34, 42, 44}));
}

TEST_F(FrameMouseTest, DisablingOrDestroyingReleasesCapture) {
    unsigned a = MakeAt("a", 0, 0, 50, 50);
    LogOver("a");
    Down(0, 10, 10);
    FrameLogTake();
    FrameEnable(a, 0);
    EXPECT_EQ("a:44:0 a:35", Only(FrameLogTake(), {44, 35}));
    EXPECT_EQ(0u, FrameGetRecord(a)->m_mouse.m_buttonState);
    EXPECT_EQ(0u, FrameGetMouseFrame());
    Up(0, 10, 10);
    EXPECT_EQ("", Only(FrameLogTake(), {44}));

    // A frame destroyed while holding a button and the mouse focus goes
    // without an assertion and leaves no role behind.
    unsigned b = MakeAt("b", 50, 50, 100, 100);
    Down(0, 60, 60);
    EXPECT_EQ(b, FrameGetMouseFrame());
    AssertCapture capture;
    FrameDestroy(b);
    EXPECT_EQ(0u, capture.count());
    EXPECT_EQ(0u, FrameGetMouseFrame());
    Up(0, 60, 60);
}

TEST_F(FrameMouseTest, EphemeralFrameClosesOnOutsideClick) {
    unsigned p = MakeAt("p", 0, 0, 50, 50);
    unsigned e = MakeAt("e", 10, 10, 30, 30, p, FRAME_STYLE_EPHEMERAL);
    unsigned q = MakeAt("q", 50, 50, 100, 100);
    // A click on its parent leaves it open.
    Down(0, 40, 40);
    Up(0, 40, 40);
    EXPECT_TRUE(FrameIsValid(e));
    // A click elsewhere closes it and still reaches the frame clicked.
    FrameLogTake();
    Down(0, 60, 60);
    std::string log = Only(FrameLogTake(), {11, 34});
    EXPECT_EQ("e:11 q:34", log);
    EXPECT_FALSE(FrameIsValid(e));
    Up(0, 60, 60);

    // Escape closes the ephemeral frame; a nested one hands the role to
    // its ephemeral ancestor.
    unsigned outer = MakeAt("outer", 0, 0, 40, 40, 0, FRAME_STYLE_EPHEMERAL);
    unsigned inner = MakeAt("inner", 0, 0, 20, 20, outer, FRAME_STYLE_EPHEMERAL);
    EXPECT_TRUE(FrameIsValid(outer));
    EXPECT_TRUE(FrameMouseTakeKey(FRAME_KEY_ESCAPE));
    EXPECT_FALSE(FrameIsValid(inner));
    EXPECT_TRUE(FrameIsValid(outer));
    EXPECT_TRUE(FrameMouseTakeKey(FRAME_KEY_ESCAPE));
    EXPECT_FALSE(FrameIsValid(outer));
    EXPECT_FALSE(FrameMouseTakeKey(FRAME_KEY_ESCAPE));
    (void)p;
    (void)q;
}

// Drag source s and target t; t accepts drops.
struct DragLog {
    unsigned kind = 0;
    int data = 0;
    intptr_t endResult = 99;
};

TEST_F(FrameMouseTest, DragAndDrop) {
    static DragLog log;
    log = DragLog{};
    unsigned s = MakeAt("s", 0, 0, 50, 50);
    unsigned t = MakeAt("t", 50, 0, 100, 50);
    FrameSetMouseFlags(t, FRAME_MOUSE_DROP, 0);
    Script("t")->handler = [](const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t, int*) {
        const FrameDragRecord* record = reinterpret_cast<const FrameDragRecord*>(param1);
        if (hdr->msgId == FRAME_MSG_DRAG_OVER)
            *reinterpret_cast<int*>(record->dropResult) = 1;
        if (hdr->msgId == FRAME_MSG_DROP) {
            log.kind = record->kind;
            log.data = *static_cast<const int*>(record->data);
        }
        return false;
    };
    Script("s")->handler = [](const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t, int*) {
        if (hdr->msgId == FRAME_MSG_DRAG_END)
            log.endResult = reinterpret_cast<const FrameDragRecord*>(param1)->dropResult;
        return false;
    };

    // Mode 0: dropped on the release; the data was copied.
    Move(10, 10);
    Down(0, 10, 10);
    int value = 1234;
    FrameDragStart(s, 0, 0, 77, &value, sizeof(value));
    value = 0;
    FrameLogTake();
    Move(60, 10);
    EXPECT_EQ("t:39 t:40 s:37", Only(FrameLogTake(), {36, 37, 38, 39, 40}));
    EXPECT_TRUE(FrameGetRecord(t)->state.Test(FRAME_STATE_DRAG_TARGET));
    Up(0, 60, 10);
    EXPECT_EQ("t:40 t:38 s:36 t:39", Only(FrameLogTake(), {36, 37, 38, 39, 40}));
    EXPECT_EQ(77u, log.kind);
    EXPECT_EQ(1234, log.data);
    EXPECT_EQ(1, log.endResult);
    EXPECT_FALSE(FrameGetRecord(t)->state.Test(FRAME_STATE_DRAG_TARGET));

    // Mode 1: the release of the starting button does not drop, the next
    // press does.
    log = DragLog{};
    Move(10, 10);
    Down(0, 10, 10);
    value = 5;
    FrameDragStart(s, 0, 1, 3, &value, 0);
    Move(60, 10);
    Up(0, 60, 10);
    EXPECT_EQ(0u, log.kind);
    FrameLogTake();
    Down(0, 60, 10);
    EXPECT_EQ("t:40 t:38 s:36 t:39", Only(FrameLogTake(), {36, 38, 39, 40}));
    EXPECT_EQ(3u, log.kind);
    EXPECT_EQ(5, log.data);
    Up(0, 60, 10);

    // Escape cancels: the source hears result 0 and the target no drop.
    log = DragLog{};
    Down(0, 10, 10);
    FrameDragStart(s, 0, 0, 1, &value, 0);
    Move(60, 10);
    FrameLogTake();
    FrameKeyPress(FRAME_KEY_ESCAPE, 0, 0);
    EXPECT_EQ("s:36 t:39", Only(FrameLogTake(), {36, 38, 39}));
    EXPECT_EQ(0, log.endResult);
    Up(0, 60, 10);
}

TEST_F(FrameMouseTest, WheelAndExtraButtons) {
    unsigned a = MakeAt("a", 0, 0, 50, 50);
    Script("a")->handler = [](const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t, int*) {
        if (hdr->msgId == FRAME_MSG_WHEEL)
            g_frameLog.back() += ":" + std::to_string((int)reinterpret_cast<const FrameMouseRecord*>(param1)->button);
        return false;
    };
    FrameLogTake();
    Send(FrameMouseOnWheel, EVENT_WHEEL, EventMouseRecord{(unsigned)-120, 0, 10 / s_root.w, 10 / s_root.h, 0, 0});
    EXPECT_EQ("", Only(FrameLogTake(), {45}));
    FrameSetMouseFlags(a, FRAME_MOUSE_WHEEL, 0);
    Send(FrameMouseOnWheel, EVENT_WHEEL, EventMouseRecord{(unsigned)-120, 0, 10 / s_root.w, 10 / s_root.h, 0, 0});
    EXPECT_EQ("a:45:-120", Only(FrameLogTake(), {45}));

    // Buttons 3 and 4 are keys 110 and 111 to the key focus, never mouse
    // messages.
    FrameSetFocus(a);
    FrameLogTake();
    Down(3, 10, 10);
    Up(3, 10, 10);
    Down(4, 10, 10);
    Up(4, 10, 10);
    std::string log = FrameLogTake();
    EXPECT_EQ("a:30:110 a:32:110 a:30:111 a:32:111", Only(log, {30, 32, 34, 44}));
}

TEST_F(FrameMouseTest, BadEventsAreDropped) {
    unsigned a = MakeAt("a", 0, 0, 50, 50);
    Down(0, 10, 10);
    FrameLogTake();
    AssertCapture capture;
    // Short record, relative motion without a held button, a button number
    // no bit exists for.
    unsigned stop = 0;
    EventMouseRecord evt = {0, 0, 0.1f, 0.1f, 1, 0};
    EventHdr hdr = {0, EVENT_BUTTON_DOWN, 8, &stop, nullptr};
    FrameMouseOnButtonDown(hdr, &evt);
    Send(FrameMouseOnDelta, EVENT_MOUSE_DELTA, EventMouseRecord{0, 0, 0.5f, 0.5f, 0, 0});
    Send(FrameMouseOnButtonDown, EVENT_BUTTON_DOWN, EventMouseRecord{40, 0, 0.1f, 0.1f, 1, 0});
    EXPECT_EQ(0u, capture.count());
    EXPECT_EQ("", Only(FrameLogTake(), {34, 43, 44}));
    // Relative motion goes to the capturing frame in frame units.
    Script("a")->handler = [](const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t, int*) {
        if (hdr->msgId == FRAME_MSG_MOUSE_DELTA) {
            const FrameMouseRecord* r = reinterpret_cast<const FrameMouseRecord*>(param1);
            g_frameLog.back() += ":" + std::to_string((int)r->x) + "," + std::to_string((int)r->y);
        }
        return false;
    };
    Send(FrameMouseOnDelta, EVENT_MOUSE_DELTA, EventMouseRecord{EVENT_BUTTON_NONE, 0, 0.25f, -0.5f, 1, 0});
    EXPECT_EQ("a:43:" + std::to_string((int)(0.25f * s_root.w)) + "," + std::to_string((int)(-0.5f * s_root.h)),
              Only(FrameLogTake(), {43}));
    (void)a;
}

}  // namespace
