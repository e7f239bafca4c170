// The frame system on a real window and Direct3D 9 device, driven by the
// event engine's own steps: start-up and its handler tables, the rendering
// switch and pending time, the per-frame sequence, and whole interfaces read
// back with GrDeviceReadPixels and compared with the software reference of
// dx9ref.h (nested element colours, a clipped child, a half-opaque child, a
// modal popup over its darkener, an overlay), also across a device loss and
// reset.  The compared frame is written to the build folder as
// "frame_screen.bmp" (the reference beside it as "frame_screen_ref.bmp").
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/osinput.h"
#include "engine/event/eventint.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameint.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framerel.h"
#include "engine/frame/framesys.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grdev.h"
#include "support/testbmp.h"
#include "tests/engine/frame/framedraw.h"
#include "tests/engine/frame/frametest.h"
#include "tests/engine/gr/dx9/dx9proxytest.h"
#include "tests/engine/gr/dx9/dx9ref.h"

namespace {

class DxFrameSystem : public Dx9ProxyDeviceTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        g_frameLog.clear();
        // The interactive property context holds the event context the
        // frame system binds to; the test steps it with times it chooses.
        m_event = EventContextFromProp(m_prop);
        ASSERT_NE(nullptr, m_event);
        EventQueueSetLive(&m_event->m_posted, true);
        // Started as event 4 would (whose clock GrTest has already set).
        m_event->m_lastStepMs = m_event->m_createMs = m_now;
        m_event->m_contextMs = m_event->m_startMs = m_now;
        m_event->m_flags |= CONTEXT_FLAG_STARTED;
        EventOsResetInput();
        FrameSystemReset();
        ASSERT_NO_FATAL_FAILURE(OpenDevice(FRAME_DRAW_WIDTH, FRAME_DRAW_HEIGHT));
    }

    void TearDown() override {
        if (FrameIsInitialized()) {
            FrameShutdown();
            // The event engine's own handle of the device.
            if (EventCloseProc close = EventGetCloseCallback())
                close();
        }
        FrameReleasePendingIds();
        FrameContentShutdown();
        EventSetCloseCallback(nullptr);
        OsMsg msg = {};
        while (OsInputGetMessage(&msg)) {
            if (msg.data)
                MemFree(msg.data);
            msg = {};
        }
        EventOsResetInput();
        Dx9ProxyDeviceTest::TearDown();
        MSG quit;
        while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }

    void Step(unsigned ms) {
        m_now += ms;
        ASSERT_EQ(1u, EventContextStep(m_event, m_now));
    }

    // Event 37 as the game window reports it, run with the next step.
    void PostScreenSize(unsigned width, unsigned height) {
        unsigned size[2] = {width, height};
        ASSERT_EQ(1u, EventQueuePost(&m_event->m_posted, EVENT_SCREEN_SIZE, sizeof(size), size, 0, nullptr, true));
    }

    // A frame that logs every message and keeps the records of messages 60
    // and 67 and, when asked, the back buffer as message 68 finds it; with
    // a layer it draws its element there.  At message 67, where the game
    // view draws the world, it clears the back buffer as the world would.
    unsigned Probe(unsigned styles = 0, int layer = -1) {
        FrameScript* script = Script("P");
        script->handler = [this, layer](const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t, int*) {
            if (hdr->msgId == FRAME_MSG_CONTENT && layer >= 0) {
                const FrameContentRecord* rec = (const FrameContentRecord*)param1;
                if (rec->layerMask & 1u << layer) {
                    FrameElementRecord element = {0, 0, rec->clientRect, (unsigned)layer, nullptr};
                    FrameMsgHdr h = *hdr;
                    h.msgId = FRAME_MSG_DRAW_ELEMENT;
                    FrameElementProc(&h, (uintptr_t)&element, 0);
                }
                return true;
            }
            if (hdr->msgId == FRAME_MSG_TIME_STEP)
                m_steps.push_back(((const FrameTimeStepRecord*)param1)->step);
            if (hdr->msgId == FRAME_MSG_RENDER) {
                m_renders.push_back(((const FrameRenderRecord*)param1)->elapsed);
                uint32_t clear = FRAME_DRAW_CLEAR;
                GrDeviceClear(m_device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH | DDI_CLEAR_STENCIL, &clear);
            }
            if (hdr->msgId == FRAME_MSG_AFTER_RENDER && m_readBack) {
                m_pixels.assign(FRAME_DRAW_WIDTH * FRAME_DRAW_HEIGHT, 0xDEADBEEF);
                EXPECT_TRUE(GrDeviceReadPixels(m_device, GR_FORMAT_ARGB_8888,
                                               Coord2u{FRAME_DRAW_WIDTH, FRAME_DRAW_HEIGHT}, m_pixels.data()));
                m_readBack = false;
            }
            return false;
        };
        unsigned id = FrameCreate(0, styles, 0, TestProc, script, nullptr);
        for (unsigned msg : {FRAME_MSG_TIME_STEP, FRAME_MSG_RENDER, FRAME_MSG_AFTER_RENDER})
            FrameRegisterMessage(id, msg);
        return id;
    }

    // The frame's messages of the per-frame sequence, in order.
    static std::string Sequence() {
        std::string text;
        for (const std::string& line : g_frameLog) {
            for (const char* msg : {":60", ":51", ":48", ":67", ":8", ":49", ":68"}) {
                if (line.size() > 2 && line.compare(1, std::string::npos, msg) == 0)
                    text += (text.empty() ? "" : " ") + line;
            }
        }
        g_frameLog.clear();
        return text;
    }

    FrameScript* Script(const char* name) {
        m_scripts.push_back(std::unique_ptr<FrameScript>(new FrameScript));
        m_scripts.back()->name = name;
        return m_scripts.back().get();
    }

    // The pixel of the last read-back, without alpha.
    uint32_t Rgb(unsigned x, unsigned y) const { return m_pixels[y * FRAME_DRAW_WIDTH + x] & 0xFFFFFF; }

    // The Direct3D clears since the nth.
    static std::vector<DWORD> ClearsSince(unsigned n) {
        std::vector<DWORD> flags;
        for (unsigned i = n; i < g_dx9Proxy.calls[DX9P_CLEAR] && i < DX9P_DRAW_LOG; ++i)
            flags.push_back(g_dx9Proxy.clearFlags[i]);
        return flags;
    }

    // Draws a frame once more and reads it back.
    std::vector<uint32_t> ReadFrame(unsigned ms) {
        m_readBack = true;
        Step(ms);
        EXPECT_FALSE(m_readBack) << "message 68 was not sent";
        return m_pixels;
    }

    EventContext* m_event = nullptr;
    unsigned m_now = 5000;
    std::vector<std::unique_ptr<FrameScript>> m_scripts;
    std::vector<float> m_steps, m_renders;
    bool m_readBack = false;
    std::vector<uint32_t> m_pixels;
};

// Start-up: the handlers in the engine's tables, the root built directly,
// rendering off until event 37 brings a size, the time that passed handed
// to the first rendered frame (at most 1 s) and one clear after each size.
TEST_F(DxFrameSystem, StartsOffAndRendersOnceTheWindowHasASize) {
    FrameInitialize(m_device);
    ASSERT_TRUE(FrameIsInitialized());

    struct Bound {
        unsigned id;
        EventHandler handler;
    };
    const Bound bound[] = {
        {EVENT_TICK, FrameOnTick},
        {EVENT_FRAME, FrameOnFrame},
        {EVENT_CHAR, FrameKeyOnChar},
        {EVENT_MOUSE_LOOK, FrameOnCursorVisible},
        {EVENT_IME_CLOSE_CANDIDATES, FrameKeyOnImeEvent},
        {EVENT_IME_CANDIDATES, FrameKeyOnImeEvent},
        {EVENT_IME_OPEN_CANDIDATES, FrameKeyOnImeEvent},
        {EVENT_IME_CHAR, FrameKeyOnImeChar},
        {EVENT_IME_STATE, FrameOnInputState},
        {EVENT_IME_READING, FrameKeyOnImeEvent},
        {EVENT_IME_READING_END, FrameKeyOnImeEvent},
        {EVENT_IME_SELECTION, FrameKeyOnImeEvent},
        {EVENT_IME_COMPOSITION, FrameKeyOnImeEvent},
        {EVENT_KEY_DOWN, FrameKeyOnKeyDown},
        {EVENT_KEY_UP, FrameKeyOnKeyUp},
        {EVENT_BUTTON_DOWN, FrameMouseOnButtonDown},
        {EVENT_MOUSE_LEAVE, FrameMouseOnLeave},
        {EVENT_MOUSE_MOVE, FrameMouseOnMove},
        {EVENT_MOUSE_DELTA, FrameMouseOnDelta},
        {EVENT_BUTTON_UP, FrameMouseOnButtonUp},
        {EVENT_WHEEL, FrameMouseOnWheel},
        {EVENT_POSTED, FrameOnPostedEvent},
        {EVENT_SCREEN_SIZE, FrameOnScreenSize},
    };
    for (unsigned id = 0; id < EVENTS; ++id) {
        if (id == EVENT_TIMER)
            continue;
        std::vector<EventHandler> expected;
        for (const Bound& b : bound)
            if (b.id == id)
                expected.push_back(b.handler);
        std::vector<EventHandler> found;
        EventChain& chain = m_event->m_handler[id];
        for (EventHandlerNode* node = chain.Head(); node; node = chain.Next(node))
            found.push_back(node->handler);
        EXPECT_EQ(expected, found) << "event " << id;
    }

    // The root: id 1, no parent, state 0x4104, sized for 1024 x 768.
    Frame* root = FrameGetRecord(1);
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(root, FrameRelationRoot());
    EXPECT_EQ(nullptr, root->Parent());
    EXPECT_EQ(0x4104u, root->state.Get());
    EXPECT_EQ(1024.0f, FrameGetRootSize().w);
    EXPECT_EQ(768.0f, FrameGetRootSize().h);
    EXPECT_FALSE(FrameIsRendering());

    // A frame with its own clipping (message 49 comes from the cache draw)
    // that draws a white element.
    unsigned probe = Probe(FRAME_STYLE_CLIP, 3);
    FramePointF at = {100, 100};
    FrameSizeF size = {200, 100};
    FrameSetPlacement(probe, &at, &size);
    g_frameLog.clear();

    // No size yet: frames get their time step and nothing is drawn.
    for (unsigned ms : {16, 40, 25})
        Step(ms);
    EXPECT_EQ("P:60 P:60 P:60", Sequence());
    ASSERT_EQ(3u, m_steps.size());
    float pending = m_steps[0] + m_steps[1] + m_steps[2];
    EXPECT_TRUE(m_renders.empty());

    // The size arrives: the root follows it, and the first frame lays out,
    // renders with the pending time, rebuilds, draws (49) and ends (68).
    PostScreenSize(FRAME_DRAW_WIDTH, FRAME_DRAW_HEIGHT);
    unsigned clears = g_dx9Proxy.calls[DX9P_CLEAR];
    ReadFrame(16);
    EXPECT_TRUE(FrameIsRendering());
    EXPECT_NEAR(792.0f, FrameGetRootSize().w, 1e-3f);
    EXPECT_NEAR(594.0f, FrameGetRootSize().h, 1e-3f);
    EXPECT_EQ("P:60 P:51 P:48 P:67 P:8 P:49 P:68", Sequence());
    ASSERT_EQ(1u, m_renders.size());
    EXPECT_EQ(pending, m_renders[0]);
    // The game view's clear (message 67), then the depth clear after the
    // size change.
    const DWORD all = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
    EXPECT_EQ((std::vector<DWORD>{all, D3DCLEAR_ZBUFFER}), ClearsSince(clears));
    EXPECT_EQ(FRAME_DRAW_CLEAR & 0xFFFFFF, Rgb(600, 20));
    // The probe's white element, placed 100 units from the bottom left.
    EXPECT_EQ(0xFFFFFFu, Rgb(unsigned(150 / FRAME_DRAW_UNIT), FRAME_DRAW_HEIGHT - unsigned(150 / FRAME_DRAW_UNIT)));

    // The next frame renders its own step, without a clear; nothing is laid
    // out or rebuilt again.
    clears = g_dx9Proxy.calls[DX9P_CLEAR];
    ReadFrame(16);
    EXPECT_EQ(std::vector<DWORD>{all}, ClearsSince(clears));
    EXPECT_EQ("P:60 P:67 P:49 P:68", Sequence());
    ASSERT_EQ(2u, m_renders.size());
    EXPECT_EQ(m_steps.back(), m_renders[1]);

    // Minimised for 1.5 s: the first frame after gets 1 s, and a clear.
    m_steps.clear();
    PostScreenSize(0, 0);
    Step(16);
    EXPECT_FALSE(FrameIsRendering());
    for (int i = 0; i < 5; ++i)
        Step(300);
    EXPECT_GT(m_steps[1] + m_steps[2] + m_steps[3] + m_steps[4] + m_steps[5], 1.0f);
    PostScreenSize(FRAME_DRAW_WIDTH, FRAME_DRAW_HEIGHT);
    clears = g_dx9Proxy.calls[DX9P_CLEAR];
    ReadFrame(16);
    ASSERT_EQ(3u, m_renders.size());
    EXPECT_EQ(1.0f, m_renders[2]);
    EXPECT_EQ((std::vector<DWORD>{all, D3DCLEAR_ZBUFFER}), ClearsSince(clears));
}

// The whole interface read back and compared with the reference, written
// as the screenshot; after a device loss and reset the same pixels return.
TEST_F(DxFrameSystem, DrawsTheInterfaceAsTheReferenceAndAfterAReset) {
    FrameInitialize(m_device);
    PostScreenSize(FRAME_DRAW_WIDTH, FRAME_DRAW_HEIGHT);
    Probe();
    FrameDrawScene scene = FrameDrawDescribe();
    FrameDrawBuildScene(&scene);
    RefTarget reference = FrameDrawReference(scene);

    // Two long frames: the darkener has faded in (0.25 s) and stays.
    Step(300);
    Step(300);
    std::vector<uint32_t> pixels = ReadFrame(300);
    ASSERT_EQ(pixels.size(), reference.pixels.size());
    std::string path = TestBmpPath("frame_screen.bmp");
    if (!path.empty()) {
        EXPECT_TRUE(TestBmpWriteArgb(path, pixels.data(), FRAME_DRAW_WIDTH, FRAME_DRAW_HEIGHT)) << path;
        EXPECT_TRUE(TestBmpWriteArgb(TestBmpPath("frame_screen_ref.bmp"), reference.pixels.data(), FRAME_DRAW_WIDTH,
                                     FRAME_DRAW_HEIGHT));
        std::vector<uint32_t> back;
        unsigned w = 0, h = 0;
        ASSERT_TRUE(TestBmpRead(path, &back, &w, &h));
        ASSERT_EQ(FRAME_DRAW_WIDTH * FRAME_DRAW_HEIGHT, back.size());
        for (size_t i = 0; i < back.size(); ++i)
            ASSERT_EQ(pixels[i] & 0xFFFFFF, back[i]) << "pixel " << i;
    }
    RefComparison c = RefCompare(reference, pixels.data());
    EXPECT_TRUE(c.Passed()) << c.Describe();

    // Present reports the loss; the next frame resets the device and the
    // interface draws the same pixels again.
    Dx9ProxyFail(DX9P_PRESENT, D3DERR_DEVICELOST, 1);
    Step(16);
    ASSERT_TRUE(m_context->devLost);
    std::vector<uint32_t> after = ReadFrame(16);
    EXPECT_FALSE(m_context->devLost);
    EXPECT_EQ(1u, g_dx9Proxy.calls[DX9P_RESET]);
    RefComparison r = RefCompare(reference, after.data());
    EXPECT_TRUE(r.Passed()) << r.Describe();
    unsigned differ = 0;
    for (size_t i = 0; i < after.size(); ++i)
        differ += (after[i] & 0xFFFFFF) != (pixels[i] & 0xFFFFFF);
    EXPECT_EQ(0u, differ) << "pixels changed by the reset";
}

}  // namespace
