// Frame rectangles: the root size and pixel grid from the back buffer,
// snapping, placement read and written for every anchor combination
// against a parent that resizes, the layout pass's message order, the
// popup kept on the screen and the guards of the point mappings.
#include "frametest.h"

#include "engine/frame/framefont.h"
#include "engine/frame/framerect.h"
#include "tests/support/testsupport.h"

namespace {

class FrameRect : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        FrameRectComputeRootSize(1024, 768);
    }
    void TearDown() override {
        FrameTest::TearDown();
        FrameRectReset();
    }
    void Layout() {
        FrameRectLayoutPass();
    }
    static void Place(unsigned id, float x, float y, float w, float h) {
        FramePointF at = {x, y};
        FrameSizeF size = {w, h};
        FrameSetPlacement(id, &at, &size);
    }
    static void Move(unsigned id, float x, float y) {
        FramePointF at = {x, y};
        FrameSetPosition(id, &at);
    }
    static void Resize(unsigned id, float w, float h) {
        FrameSizeF size = {w, h};
        FrameSetSize(id, &size);
    }
    static void Offset(unsigned id, float x, float y) {
        FramePointF at = {x, y};
        FrameSetChildOffset(id, &at);
    }
    static FrameRectF Screen(unsigned id) { return FrameGetRecord(id)->m_rect.m_frameRect; }
};

void ExpectRect(const FrameRectF& want, const FrameRectF& got, const char* what) {
    EXPECT_NEAR(want.x0, got.x0, 0.01f) << what;
    EXPECT_NEAR(want.y0, got.y0, 0.01f) << what;
    EXPECT_NEAR(want.x1, got.x1, 0.01f) << what;
    EXPECT_NEAR(want.y1, got.y1, 0.01f) << what;
}

}  // namespace

TEST_F(FrameRect, RootSizeAndGridFollowTheBackBuffer) {
    struct {
        unsigned w, h;
        float rootW, rootH, grid;
    } cases[] = {
        {640, 480, 792.0f, 594.0f, 1.0f},           // k = min(480 / 536, 640 / 792)
        {800, 600, 888.889f, 666.667f, 1.11111f},   // below 1280 on the diagonal: scale 0.9
        {1024, 768, 1024.0f, 768.0f, 1.0f},         // exactly 1280: unchanged
        {1920, 1080, 1920.0f, 1080.0f, 1.0f},
        {400, 1000, 792.0f, 1980.0f, 1.0f},         // narrow: the width decides
    };
    for (auto& k : cases) {
        FrameRectComputeRootSize(k.w, k.h);
        FrameSizeF root = FrameGetRootSize();
        EXPECT_NEAR(k.rootW, root.w, 0.01f) << k.w << "x" << k.h;
        EXPECT_NEAR(k.rootH, root.h, 0.01f) << k.w << "x" << k.h;
        EXPECT_NEAR(k.grid, FrameGetPixelSize(), 0.0001f) << k.w << "x" << k.h;
        unsigned bw = 0, bh = 0;
        FrameRectGetBufferSize(&bw, &bh);
        EXPECT_EQ(k.w, bw);
        EXPECT_EQ(k.h, bh);
    }
    // The root is laid out to the whole screen.
    FrameRectComputeRootSize(640, 480);
    Layout();
    ExpectRect(FrameRectF{0, 0, 792, 594}, Screen(m_root), "root");
    ExpectRect(FrameRectF{0, 0, 792, 594}, FrameGetRect(m_root), "root clip");
}

TEST_F(FrameRect, SnappingKeepsItsBias) {
    FrameRectComputeRootSize(1024, 768);        // grid 1
    EXPECT_FLOAT_EQ(2.0f, FrameSnapToPixel(2.005f));   // within the 0.01 bias: stays
    EXPECT_FLOAT_EQ(3.0f, FrameSnapToPixel(2.02f));
    EXPECT_FLOAT_EQ(-1.0f, FrameSnapToPixel(-1.5f));
    FramePointF p = FrameSnapPointToPixel(FramePointF{2.4f, 2.6f});
    EXPECT_FLOAT_EQ(2.0f, p.x);
    EXPECT_FLOAT_EQ(3.0f, p.y);
    FrameRectF out = FrameRectSnapOutward(FrameRectF{1.995f, 1.5f, 3.005f, 3.5f});
    ExpectRect(FrameRectF{2, 1, 3, 4}, out, "outward");

    FrameRectComputeRootSize(800, 600);         // grid 1.1111
    float g = FrameGetPixelSize();
    EXPECT_NEAR(2 * g, FrameSnapToPixel(1.5f), 1e-5f);
    EXPECT_NEAR(g, FrameSnapToPixel(g + 0.005f), 1e-5f);
    FrameRectF r = {0.5f, 0.5f, 1.5f, 1.5f};
    FrameSnapRectToPixel(&r);
    ExpectRect(FrameRectF{g, g, 2 * g, 2 * g}, r, "snapped up");
}

TEST_F(FrameRect, PlacementForEveryAnchorCombinationFollowsTheParent) {
    unsigned parent = Make("P");
    Place(parent, 0, 0, 400, 300);
    Layout();
    ExpectRect(FrameRectF{0, 0, 400, 300}, Screen(parent), "parent");

    const unsigned horizontal[] = {0, FRAME_PLACE_LEFT, FRAME_PLACE_RIGHT, FRAME_PLACE_LEFT | FRAME_PLACE_RIGHT};
    const unsigned vertical[] = {0, FRAME_PLACE_BOTTOM, FRAME_PLACE_TOP, FRAME_PLACE_BOTTOM | FRAME_PLACE_TOP};
    std::vector<std::pair<unsigned, unsigned>> children;
    for (unsigned h : horizontal)
        for (unsigned v : vertical) {
            unsigned id = Make("C", parent);
            FramePointF pos = {10, 20};
            FrameSizeF size = {100, 50};
            FrameSetPlacementEx(id, &pos, &size, h | v);
            children.push_back({id, h | v});
        }
    Layout();
    for (auto& c : children) {
        ExpectRect(FrameRectF{10, 20, 110, 70}, Screen(c.first), std::to_string(c.second).c_str());
        FramePlacement read;
        FrameGetPosition(c.first, &read);
        EXPECT_EQ(c.second, read.flags);
        FramePointF at;
        FrameSizeF size, parentSize;
        unsigned flags = 0;
        FrameGetViewport(c.first, &at, &size, &parentSize, &flags);
        EXPECT_FLOAT_EQ(10, at.x);
        EXPECT_FLOAT_EQ(50, size.h);
        EXPECT_FLOAT_EQ(400, parentSize.w);
        EXPECT_EQ(c.second, flags);
    }

    // The parent grows by 200 x 100: each flag keeps its edge distance.
    Resize(parent, 600, 400);
    Layout();
    for (auto& c : children) {
        unsigned f = c.second;
        float x0 = 10, x1 = 110, y0 = 20, y1 = 70;
        switch (f & (FRAME_PLACE_LEFT | FRAME_PLACE_RIGHT)) {
            case FRAME_PLACE_RIGHT: x0 += 200; x1 += 200; break;
            case FRAME_PLACE_LEFT | FRAME_PLACE_RIGHT: x1 += 200; break;   // stretches
            case 0: x0 += 100; x1 += 100; break;                          // stays centred
        }
        switch (f & (FRAME_PLACE_BOTTOM | FRAME_PLACE_TOP)) {
            case FRAME_PLACE_TOP: y0 += 100; y1 += 100; break;
            case FRAME_PLACE_BOTTOM | FRAME_PLACE_TOP: y1 += 100; break;
            case 0: y0 += 50; y1 += 50; break;
        }
        ExpectRect(FrameRectF{x0, y0, x1, y1}, Screen(c.first), std::to_string(f).c_str());
    }

    // Width and height changes keep the anchors; a centred frame keeps its
    // centre offset.
    unsigned centred = children[0].first;
    FrameSetWidth(centred, 40);
    FrameSetHeight(centred, -5);                // negative: 1
    Layout();
    ExpectRect(FrameRectF{140, 94.5f, 180, 95.5f}, Screen(centred), "centred");
}

TEST_F(FrameRect, LayoutPassPlacesParentsFirstWithMessages51Then48) {
    Layout();
    FrameLogTake();
    unsigned parent = Make("P");
    unsigned child = Make("C", parent);
    Place(child, 5, 5, 20, 10);
    Place(parent, 100, 100, 200, 100);
    FrameLogTake();
    Layout();
    // The child was queued first but waits for its parent.
    EXPECT_EQ("P:19 P:51 P:48 C:19 C:51 C:48", FrameLogTake());
    ExpectRect(FrameRectF{105, 105, 125, 115}, Screen(child), "child");

    // Nothing queued: nothing sent.
    Layout();
    EXPECT_EQ("", FrameLogTake());

    // A move without resize: 48 for the frame, the child is re-placed with
    // 48 only.
    Move(parent, 50, 50);
    Layout();
    EXPECT_EQ("P:19 P:48 C:19 C:48", FrameLogTake());
    ExpectRect(FrameRectF{55, 55, 75, 65}, Screen(child), "moved");

    // Invalidating sends 51 again even though nothing changed.
    FrameInvalidateRect(child);
    Layout();
    EXPECT_EQ("C:19 C:51", FrameLogTake());

    // The same minimum size twice: the second call changes nothing.
    FrameSizeI minimum = {30, 40};
    FrameSetMinSize(child, &minimum);
    Layout();
    FrameLogTake();
    FrameSetMinSize(child, &minimum);
    Layout();
    EXPECT_EQ("", FrameLogTake());
    ExpectRect(FrameRectF{55, 55, 85, 95}, Screen(child), "minimum");
}

TEST_F(FrameRect, InsetsSizeQueryAndClipping) {
    unsigned parent = Make("P");
    Script("P")->handler = [](const FrameMsgHdr* hdr, uintptr_t, uintptr_t param2, int*) {
        if (hdr->msgId == FRAME_MSG_CLIENT_INSETS)
            *reinterpret_cast<FrameRectF*>(param2) = FrameRectF{10, 5, 10, 5};
        return false;
    };
    Place(parent, 0, 0, 200, 100);
    unsigned child = Make("C", parent);
    Script("C")->handler = [](const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t, int*) {
        if (hdr->msgId == FRAME_MSG_SIZE_QUERY) {
            FrameSizeQuery* q = reinterpret_cast<FrameSizeQuery*>(param1);
            *q->result = FrameSizeF{q->availWidth < 300 ? q->availWidth : 300, 30};
        }
        return false;
    };
    // No size: the child measures itself (the root's width limits it).
    Place(child, -20, 0, 0, 0);
    Layout();
    ExpectRect(FrameRectF{10, 5, 190, 95}, FrameGetRecord(parent)->m_rect.m_clientRect, "client");
    ExpectRect(FrameRectF{-10, 5, 290, 35}, Screen(child), "measured");
    // Children share the parent's clip; a child offset clips to the client.
    ExpectRect(FrameRectF{0, 0, 1024, 768}, FrameGetRect(child), "clip");
    Offset(parent, 3.4f, 0);
    Layout();
    EXPECT_TRUE(FrameGetRecord(parent)->state.Test(FRAME_STATE_CLIP));
    ExpectRect(FrameRectF{-7, 5, 293, 35}, Screen(child), "offset");
    ExpectRect(FrameRectF{10, 5, 190, 95}, FrameGetRect(parent), "parent clip");
    ExpectRect(FrameRectF{10, 5, 190, 95}, FrameGetRect(child), "child clip");
    FrameLogTake();
    // Values that round to the stored offset change nothing.
    Offset(parent, 2.6f, 0.3f);
    Layout();
    EXPECT_EQ("", FrameLogTake());

    FrameSizeF dims = FrameGetSize(parent);
    EXPECT_FLOAT_EQ(20, dims.w);                // insets only: P answers no size
    EXPECT_FLOAT_EQ(10, dims.h);
}

TEST_F(FrameRect, PopupIsShiftedBackOntoTheScreenAndCentredModal) {
    unsigned popup = Make("P", 0, FRAME_STYLE_POPUP);
    Place(popup, -50, 700, 200, 100);
    unsigned modal = Make("M", 0, FRAME_STYLE_POPUP | FRAME_STYLE_MODAL);
    Place(modal, 0, 0, 100, 50);
    unsigned away = Make("A");
    Place(away, 2000, 0, 10, 10);
    Layout();
    ExpectRect(FrameRectF{0, 668, 200, 768}, Screen(popup), "popup");
    ExpectRect(FrameRectF{462, 359, 562, 409}, Screen(modal), "modal");
    EXPECT_TRUE(FrameGetRecord(away)->state.Test(FRAME_STATE_OUTSIDE_CLIP));
    EXPECT_FALSE(FrameGetRecord(popup)->state.Test(FRAME_STATE_OUTSIDE_CLIP));
}

TEST_F(FrameRect, PointMappingAndGuards) {
    unsigned a = Make("A");
    Place(a, 100, 50, 200, 100);
    unsigned b = Make("B");
    Place(b, 10, 20, 20, 20);
    Layout();
    FramePointF out;
    FramePointF p = {1, 2};
    FrameMapPoint(&out, a, &p, b);
    EXPECT_FLOAT_EQ(91, out.x);
    EXPECT_FLOAT_EQ(32, out.y);
    FrameMapPoint(&out, 0, &p, a);
    EXPECT_FLOAT_EQ(-99, out.x);
    FramePointF n = {0, 1};
    FrameMapNormalizedPoint(&out, a, &n);
    EXPECT_FLOAT_EQ(100, out.x);
    EXPECT_FLOAT_EQ(100, out.y);

    AssertCapture capture;
    out = FramePointF{5, 5};
    FrameMapPoint(&out, a, &p, a);
    EXPECT_TRUE(capture.saw("srcFrameId != dstFrameId"));
    EXPECT_FLOAT_EQ(0, out.x);
    EXPECT_FLOAT_EQ(0, out.y);
    FrameMapPoint(&out, 0, &p, m_root);
    EXPECT_EQ(2u, capture.count());
    FrameSetCamera(a, 0.0f, 10.0f, 0);
    EXPECT_TRUE(capture.saw("fov > 0.0f"));
    FrameSetCamera(a, 1.0f, 0.0f, 0);
    EXPECT_TRUE(capture.saw("zFar > 0.0f"));
    FrameGetPosition(a, nullptr);
    EXPECT_TRUE(capture.saw("position"));
}

TEST_F(FrameRect, DestroyedChildRelaysOutItsParent) {
    unsigned parent = Make("P");
    unsigned child = Make("C", parent, FRAME_STYLE_LAYOUT_PARENT | FRAME_STYLE_QUEUE_PARENT);
    Layout();
    FrameLogTake();
    FrameDestroy(child);
    FrameLogTake();
    Layout();
    // Queued with the dirty flag: 51 although the rectangle is unchanged
    // (P has no size of its own, so it is measured first).
    EXPECT_EQ("P:19 P:52 P:19 P:51", FrameLogTake());
    FrameRelayout(parent);
    EXPECT_EQ("P:47:4", FrameLogTake());
}

TEST_F(FrameRect, BufferSizeChangeIsBroadcastOnce) {
    unsigned a = Make("A");
    FrameRegisterMessage(a, FRAME_MSG_BUFFER_SIZE);
    FrameLogTake();
    FrameRectComputeRootSize(800, 600);
    EXPECT_EQ("A:69", FrameLogTake());
    FrameRectComputeRootSize(800, 600);         // same pixels: the root is recomputed silently
    EXPECT_EQ("", FrameLogTake());
    FrameRectComputeRootSize(640, 480);
    EXPECT_EQ("A:69", FrameLogTake());
    FrameUnregisterMessage(a, FRAME_MSG_BUFFER_SIZE);
}

// A frame's own default size stands in for a size its procedure does not
// answer, value by value (0 keeps the form's, here none); the extent pair
// beside it is kept as given.  The focus test walks the ancestors and
// never asserts on a stale id.
TEST_F(FrameRect, OwnDefaultSizeExtentAndFocusTest) {
    unsigned parent = Make("P");
    unsigned child = Make("C", parent);
    EXPECT_FLOAT_EQ(0, FrameGetSize(child).w);
    const FrameSizeI def = {120, 0};
    FrameSetDefSize(child, &def);
    FrameSizeF dims = FrameGetSize(child);
    EXPECT_FLOAT_EQ(120, dims.w);
    EXPECT_FLOAT_EQ(0, dims.h);
    const FrameSizeI both = {120, 45};
    FrameSetDefSize(child, &both);
    EXPECT_FLOAT_EQ(45, FrameGetSize(child).h);
    EXPECT_EQ(120, FrameGetDefSize(child).w);
    const FrameSizeI extent = {400, 600};
    FrameSetExtentA(child, &extent);
    EXPECT_EQ(400, FrameGetExtentA(child).w);
    EXPECT_EQ(600, FrameGetExtentA(child).h);

    EXPECT_TRUE(FrameCanTakeFocus(child));
    FrameShow(parent, 0);
    EXPECT_FALSE(FrameCanTakeFocus(child));
    FrameShow(parent, 1);
    EXPECT_TRUE(FrameCanTakeFocus(child));
    AssertCapture asserts;
    FrameDestroy(child);
    EXPECT_FALSE(FrameCanTakeFocus(child));
    EXPECT_FALSE(FrameCanTakeFocus(0));
    EXPECT_EQ(0u, asserts.count());
}
