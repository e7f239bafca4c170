// Mouse input through the game window, end to end: mouse messages posted to
// the device's window are pumped by the OS/input context's step, become
// mouse events (normalised, y upwards) and reach the frames under the
// pointer through the frame system's handlers.  The back buffer is 900 x 600,
// so the root is 1000 x 666.67 units on a grid of 1.111 units per pixel: a
// point that lands on the right frame has been scaled and flipped right.
#include <math.h>
#include <stdlib.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/osinput.h"
#include "base/rtl/handle.h"
#include "engine/event/eventint.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framenc.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/gr/dx9/dx9int.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grint.h"
#include "tests/engine/event/eventtest.h"
#include "tests/engine/frame/frametest.h"
#include "support/screentest.h"

namespace {

const int MOUSEWIN_WIDTH = 900, MOUSEWIN_HEIGHT = 600;

class DxFrameMouse : public GameWindowTest {
protected:
    DxFrameMouse() : GameWindowTest(MOUSEWIN_WIDTH, MOUSEWIN_HEIGHT) {}

    void SetUp() override {
        g_frameLog.clear();
        GameWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NEAR(1000.0f, m_root.w, 0.01f);
        ASSERT_NEAR(666.67f, m_root.h, 0.01f);

        m_watch = Make("watch", {0, 0, 0, 0});
        FrameSetMouseFlags(m_watch, 0, 0xFF);
        FrameRegisterMessage(m_watch, FRAME_MSG_MOUSE_FOCUS);
    }

    void TearDown() override {
        GameWindowTest::TearDown();
        g_frameLog.clear();
    }

    // A test frame placed at rect (units, relative to the parent's client
    // area) by the layout pass of the next step.
    unsigned Make(const char* name, FrameRectF rect, unsigned parent = 0, unsigned styles = 0) {
        m_scripts.push_back(std::unique_ptr<FrameScript>(new FrameScript));
        FrameScript* script = m_scripts.back().get();
        script->name = name;
        script->logBroadcasts = false;
        script->handler = [this, name](const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2, int* result) {
            return Handle(name, hdr, param1, param2, result);
        };
        unsigned id = FrameCreate(parent, styles, 0, TestProc, script, nullptr);
        FramePointF at = {rect.x0, rect.y0};
        FrameSizeF size = {rect.x1 - rect.x0, rect.y1 - rect.y0};
        FrameSetPlacementEx(id, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
        return id;
    }

    // Every test frame: the over word of mouse messages, the parameter of
    // role messages and the wheel delta join the log line; the last mouse
    // record is kept; the scripted answers below run.
    bool Handle(const std::string& name, const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t, int*) {
        unsigned msg = hdr->msgId;
        if (msg == FRAME_MSG_MOUSE_FOCUS) {
            const FrameMouseFocusRecord* r = reinterpret_cast<const FrameMouseFocusRecord*>(param1);
            m_focusChanges.push_back({r->newId, r->oldId});
            return false;
        }
        if (msg == FRAME_MSG_BUTTON_DOWN || msg == FRAME_MSG_MOUSE_MOVE || msg == FRAME_MSG_BUTTON_UP) {
            const FrameMouseRecord* r = reinterpret_cast<const FrameMouseRecord*>(param1);
            g_frameLog.back() += ":" + std::to_string(r->over);
            m_last[name] = *r;
        } else if (msg == FRAME_MSG_WHEEL) {
            g_frameLog.back() += ":" + std::to_string((int)reinterpret_cast<const FrameMouseRecord*>(param1)->button);
        } else if (msg == FRAME_MSG_MOUSE_OVER || msg == FRAME_MSG_DRAG_TARGET) {
            g_frameLog.back() += ":" + std::to_string((unsigned)param1);
        } else if (msg == FRAME_MSG_HIT_NONCLIENT && name == m_window20) {
            // A 20-unit title bar on top with a close box at its right end.
            const FrameHitRecord* hit = reinterpret_cast<const FrameHitRecord*>(param1);
            if (*hit->element == 1 && hit->y >= hit->height - 20)
                *hit->element = hit->x >= hit->width - 20 ? FRAME_NC_CLOSE : FRAME_NC_TITLE;
        } else if (msg == FRAME_MSG_HIT_CLIENT && name == m_transparent) {
            *reinterpret_cast<const FrameHitRecord*>(param1)->element = 0;
        } else if (msg == FRAME_MSG_DRAG_OVER && name == m_dropTarget) {
            *reinterpret_cast<int*>(reinterpret_cast<const FrameDragRecord*>(param1)->dropResult) = 1;
        } else if (msg == FRAME_MSG_DROP) {
            const FrameDragRecord* r = reinterpret_cast<const FrameDragRecord*>(param1);
            m_dropped = {r->kind, *static_cast<const int*>(r->data)};
        } else if (msg == FRAME_MSG_DRAG_END) {
            m_endResult = reinterpret_cast<const FrameDragRecord*>(param1)->dropResult;
        }
        return false;
    }

    // Only the listed messages of the log, which is cleared.
    static std::string Only(std::initializer_list<int> msgs) {
        std::string out;
        for (const std::string& line : g_frameLog) {
            int msg = atoi(line.c_str() + line.find(':') + 1);
            for (int keep : msgs) {
                if (msg == keep) {
                    out += (out.empty() ? "" : " ") + line;
                    break;
                }
            }
        }
        g_frameLog.clear();
        return out;
    }

    unsigned m_watch = 0;
    std::vector<std::unique_ptr<FrameScript>> m_scripts;
    std::map<std::string, FrameMouseRecord> m_last;
    std::vector<std::pair<unsigned, unsigned>> m_focusChanges;
    std::string m_transparent, m_dropTarget, m_window20;
    std::pair<unsigned, int> m_dropped = {0, 0};
    intptr_t m_endResult = 99;
};

TEST_F(DxFrameMouse, WindowPixelsReachTheFramesUnderThem) {
    unsigned top = Make("top", {0, 566, 200, 666.67f});
    unsigned a = Make("a", {100, 100, 400, 300});
    unsigned b = Make("b", {300, 200, 600, 400});
    Step();
    g_frameLog.clear();

    // The top-left corner of the window is the top of the root: y is
    // flipped and scaled, and the point reaches the frame relative to its
    // client origin.
    MouseMove(50, 620);
    EXPECT_EQ("b:21 a:21 top:21 top:20 top:35:1", Only({20, 21, 35}));
    EXPECT_EQ(top, FrameGetMouseFrame());
    EXPECT_TRUE(FrameIsMouseOver(top));
    FramePointF p = Units(Pixel(50, 620));
    FrameRectF client = FrameGetRecord(top)->m_rect.m_clientRect;
    EXPECT_NEAR(p.x - client.x0, m_last["top"].x, 0.01f);
    EXPECT_NEAR(p.y - client.y0, m_last["top"].y, 0.01f);
    EXPECT_NEAR(50.0f, m_last["top"].x, 1.2f);
    EXPECT_NEAR(54.0f, m_last["top"].y, 1.2f);
    ASSERT_FALSE(m_focusChanges.empty());
    EXPECT_EQ(top, m_focusChanges.back().first);

    // The bottom-left corner is the root itself.
    MouseMove(20, 20);
    EXPECT_EQ("b:21 a:21 top:21 top:35:0", Only({20, 21, 35}));
    EXPECT_EQ(1u, FrameGetMouseFrame());
    EXPECT_EQ(std::make_pair(1u, top), m_focusChanges.back());

    // Where a and b overlap the later frame, drawn on top, is asked first
    // and takes the mouse.
    MouseMove(350, 250);
    EXPECT_EQ("b:21 b:20 b:35:1", Only({20, 21, 35}));
    EXPECT_EQ(b, FrameGetMouseFrame());
    EXPECT_NEAR(50.0f, m_last["b"].x, 1.2f);
    EXPECT_NEAR(50.0f, m_last["b"].y, 1.2f);

    // A client test answering element 0 lets the search go on to a.
    m_transparent = "b";
    MouseMove(360, 260);
    EXPECT_EQ("b:21 b:20 a:21 a:20 b:35:0 a:35:1", Only({20, 21, 35}));
    EXPECT_EQ(a, FrameGetMouseFrame());
    EXPECT_EQ(std::make_pair(a, b), m_focusChanges.back());
    m_transparent.clear();

    // A modal frame stops the search though it is not hit: nothing below
    // it takes the mouse, the root included.
    unsigned m = Make("m", {700, 450, 900, 600}, 0, FRAME_STYLE_MODAL);
    Step();
    g_frameLog.clear();
    MouseMove(150, 150);
    EXPECT_EQ(0u, FrameGetMouseFrame());
    EXPECT_EQ("m:21", Only({20, 21}));
    MouseMove(800, 500);
    EXPECT_EQ(m, FrameGetMouseFrame());
    FrameDestroy(m);
    Step();
    MouseMove(150, 150);
    EXPECT_EQ(a, FrameGetMouseFrame());
}

TEST_F(DxFrameMouse, EachButtonIsCapturedByTheFrameThatTookItsPress) {
    unsigned a = Make("a", {100, 100, 400, 300});
    unsigned b = Make("b", {500, 100, 800, 300});
    Step();
    MouseMove(150, 150);
    g_frameLog.clear();

    MouseDownMsg(WM_LBUTTONDOWN, MK_LBUTTON, 150, 150);
    EXPECT_EQ("a:34:1 a:47:5", Only({34, 47}));
    EXPECT_EQ(1u, m_last["a"].buttonState);
    EXPECT_TRUE(FrameIsButtonDown(0));

    // Dragged over b with the button held: a keeps the moves, over 0, and
    // b does not become the mouse focus.
    MouseMove(600, 200);
    EXPECT_EQ("a:42:0", Only({35, 42}));
    EXPECT_EQ(a, FrameGetMouseFrame());

    // The right button pressed over b while the left is held: a captures it
    // too, the focus stays.
    MouseDownMsg(WM_RBUTTONDOWN, MK_RBUTTON, 600, 200);
    EXPECT_EQ("a:34:1", Only({34, 35}));
    EXPECT_EQ(5u, m_last["a"].buttonState);
    EXPECT_EQ(a, FrameGetMouseFrame());

    MouseUpMsg(WM_LBUTTONUP, MK_LBUTTON, 600, 200);
    EXPECT_EQ("a:44:0", Only({44}));
    EXPECT_EQ(4u, m_last["a"].buttonState);
    MouseUpMsg(WM_RBUTTONUP, MK_RBUTTON, 610, 210);
    EXPECT_EQ("a:44:0", Only({44}));
    EXPECT_EQ(0u, FrameGetRecord(a)->m_mouse.m_buttonState);

    // Nothing held: the focus follows the pointer again.
    MouseMove(620, 220);
    EXPECT_EQ("a:35:0 b:35:1 b:42:1", Only({35, 42}));
    EXPECT_EQ(b, FrameGetMouseFrame());

    // A double click is a press with the flag word 1.
    MouseDownMsg(WM_LBUTTONDBLCLK, MK_LBUTTON, 620, 220);
    EXPECT_EQ("b:34:1", Only({34}));
    EXPECT_EQ(1u, m_last["b"].flag);
    MouseUpMsg(WM_LBUTTONUP, MK_LBUTTON, 620, 220);
    EXPECT_EQ("b:44:1", Only({44}));

    // The pointer leaving the window takes the mouse focus away.
    MouseLeave();
    EXPECT_EQ("b:35:0", Only({35}));
    EXPECT_EQ(0u, FrameGetMouseFrame());
    // Something under the old point changing does not bring the focus
    // back while the pointer is outside; the next move into the window does.
    FrameSetMouseFlags(b, FRAME_MOUSE_WHEEL, 0);
    Step();
    EXPECT_EQ("", Only({35, 42}));
    EXPECT_EQ(0u, FrameGetMouseFrame());
    MouseMove(630, 230);
    EXPECT_EQ("b:35:1 b:42:1", Only({35, 42}));
}

TEST_F(DxFrameMouse, DragAndDropBetweenFrames) {
    unsigned s = Make("s", {100, 100, 400, 300});
    unsigned t = Make("t", {500, 100, 800, 300});
    FrameSetMouseFlags(t, FRAME_MOUSE_DROP, 0);
    m_dropTarget = "t";
    Step();

    // Mode 0: the source starts the drag on its press; dropped on release.
    MouseMove(150, 150);
    MouseDownMsg(WM_LBUTTONDOWN, MK_LBUTTON, 150, 150);
    int value = 1234;
    FrameDragStart(s, 0, 0, 77, &value, sizeof(value));
    value = 0;
    g_frameLog.clear();
    MouseMove(600, 200);
    EXPECT_EQ("t:39:1 t:40 s:37", Only({36, 37, 38, 39, 40}));
    EXPECT_TRUE(FrameGetRecord(t)->state.Test(FRAME_STATE_DRAG_TARGET));
    MouseUpMsg(WM_LBUTTONUP, MK_LBUTTON, 600, 200);
    EXPECT_EQ("t:40 t:38 s:36 t:39:0 s:44:0", Only({36, 37, 38, 39, 40, 44}));
    EXPECT_EQ(std::make_pair(77u, 1234), m_dropped);
    EXPECT_EQ(1, m_endResult);
    EXPECT_FALSE(FrameGetRecord(t)->state.Test(FRAME_STATE_DRAG_TARGET));

    // Mode 1: the release of the button that started it does not drop, the
    // next press does and reaches no frame as a press.
    m_dropped = {0, 0};
    m_endResult = 99;
    MouseMove(150, 150);
    MouseDownMsg(WM_LBUTTONDOWN, MK_LBUTTON, 150, 150);
    value = 5;
    FrameDragStart(s, 0, 1, 3, &value, 0);
    MouseMove(600, 200);
    MouseUpMsg(WM_LBUTTONUP, MK_LBUTTON, 600, 200);
    EXPECT_EQ(0u, m_dropped.first);
    g_frameLog.clear();
    MouseDownMsg(WM_LBUTTONDOWN, MK_LBUTTON, 610, 210);
    EXPECT_EQ("t:40 t:38 s:36 t:39:0", Only({34, 36, 38, 39, 40}));
    EXPECT_EQ(std::make_pair(3u, 5), m_dropped);
    EXPECT_EQ(1, m_endResult);
    MouseUpMsg(WM_LBUTTONUP, MK_LBUTTON, 610, 210);

    // A drop where no frame takes drops: the source hears result 0.
    m_dropped = {0, 0};
    MouseMove(150, 150);
    MouseDownMsg(WM_LBUTTONDOWN, MK_LBUTTON, 150, 150);
    FrameDragStart(s, 0, 0, 9, &value, 0);
    MouseMove(450, 350);
    g_frameLog.clear();
    MouseUpMsg(WM_LBUTTONUP, MK_LBUTTON, 450, 350);
    EXPECT_EQ("s:36", Only({36, 38, 39, 40}));
    EXPECT_EQ(0, m_endResult);
    EXPECT_EQ(0u, m_dropped.first);
}

TEST_F(DxFrameMouse, EphemeralFrameWheelAndExtraButtons) {
    unsigned p = Make("p", {100, 100, 400, 300});
    unsigned e = Make("e", {20, 20, 120, 120}, p, FRAME_STYLE_EPHEMERAL);
    unsigned q = Make("q", {500, 100, 800, 300});
    Step();

    // A click on its parent leaves it open; one elsewhere closes it and
    // still reaches the frame clicked.
    MouseMove(350, 250);
    MouseDownMsg(WM_LBUTTONDOWN, MK_LBUTTON, 350, 250);
    MouseUpMsg(WM_LBUTTONUP, MK_LBUTTON, 350, 250);
    EXPECT_TRUE(FrameIsValid(e));
    g_frameLog.clear();
    MouseMove(600, 200);
    MouseDownMsg(WM_LBUTTONDOWN, MK_LBUTTON, 600, 200);
    EXPECT_EQ("e:11 q:34:1", Only({11, 34}));
    EXPECT_FALSE(FrameIsValid(e));
    MouseUpMsg(WM_LBUTTONUP, MK_LBUTTON, 600, 200);

    // The wheel reaches only frames that take it, with the signed delta.
    g_frameLog.clear();
    PostMouse(WM_MOUSEWHEEL, 610, 210, MAKEWPARAM(0, (WORD)(short)-120));
    EXPECT_EQ("", Only({45}));
    FrameSetMouseFlags(q, FRAME_MOUSE_WHEEL, 0);
    PostMouse(WM_MOUSEWHEEL, 620, 220, MAKEWPARAM(0, (WORD)(short)-120));
    PostMouse(WM_MOUSEWHEEL, 200, 200, MAKEWPARAM(0, 240));
    EXPECT_EQ("q:45:-120", Only({45}));

    // Buttons 3 and 4 are keys 110 and 111 of the key focus, never mouse
    // messages.
    FrameSetFocus(q);
    MouseMove(630, 230);
    g_frameLog.clear();
    PostMouse(WM_XBUTTONDOWN, 630, 230, MAKEWPARAM(MK_XBUTTON1, XBUTTON1));
    PostMouse(WM_XBUTTONUP, 630, 230, MAKEWPARAM(0, XBUTTON1));
    PostMouse(WM_XBUTTONDOWN, 630, 230, MAKEWPARAM(MK_XBUTTON2, XBUTTON2));
    PostMouse(WM_XBUTTONUP, 630, 230, MAKEWPARAM(0, XBUTTON2));
    EXPECT_EQ("q:30:110 q:32:110 q:30:111 q:32:111", Only({30, 32, 34, 44}));
}

// The title bar and close box of a window frame, pressed and dragged
// through the game window: the title follows the pointer past the drag
// threshold, the close box closes only when released over itself.
TEST_F(DxFrameMouse, TitleDragAndCloseBoxThroughTheWindow) {
    unsigned w = Make("w", {100, 100, 400, 300});
    m_window20 = "w";
    Step();

    MouseMove(200, 290);
    MouseDownMsg(WM_LBUTTONDOWN, MK_LBUTTON, 200, 290);
    unsigned click = 0, track = 0;
    FrameNonClientGetElements(FrameGetRecord(w), &click, &track);
    EXPECT_EQ(FRAME_NC_TITLE, click);
    MouseMove(210, 280);
    EXPECT_TRUE(FrameGetRecord(w)->state.Test(FRAME_STATE_MOVING));
    MouseUpMsg(WM_LBUTTONUP, MK_LBUTTON, 210, 280);
    EXPECT_FALSE(FrameGetRecord(w)->state.Test(FRAME_STATE_MOVING));
    Step();
    const FrameRectF& moved = FrameGetRecord(w)->m_rect.m_frameRect;
    EXPECT_NEAR(110.0f, moved.x0, 0.5f);
    EXPECT_NEAR(90.0f, moved.y0, 0.5f);
    EXPECT_NEAR(410.0f, moved.x1, 0.5f);
    EXPECT_NEAR(290.0f, moved.y1, 0.5f);

    // Released away from the close box: still open.
    MouseMove(400, 280);
    MouseDownMsg(WM_LBUTTONDOWN, MK_LBUTTON, 400, 280);
    FrameNonClientGetElements(FrameGetRecord(w), &click, &track);
    EXPECT_EQ(FRAME_NC_CLOSE, click);
    MouseMove(200, 200);
    MouseUpMsg(WM_LBUTTONUP, MK_LBUTTON, 200, 200);
    EXPECT_TRUE(FrameIsValid(w));

    // Released over it: closed.
    MouseMove(400, 280);
    MouseDownMsg(WM_LBUTTONDOWN, MK_LBUTTON, 400, 280);
    g_frameLog.clear();
    MouseUpMsg(WM_LBUTTONUP, MK_LBUTTON, 400, 280);
    EXPECT_FALSE(FrameIsValid(w));
    EXPECT_EQ("w:7", Only({7}));
}

}  // namespace
