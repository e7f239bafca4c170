// Cursors and the drag frame.  The software cursor runs on a device without
// a back end (no adapter reports the hardware-device flag): its model's
// world transform puts the hot spot's texel centre on the origin, the show
// count hides it, and art follows the cursor frame.  The device cursor runs
// on a real Direct3D device through the proxy: the active picture is sent
// when dirty and removed while hidden.  The drag frame follows the cursor.
#include <math.h>

#include "base/rtl/handle.h"
#include "engine/frame/framecursor.h"
#include "engine/frame/framemouse.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtex.h"
#include "framegrtest.h"
#include "tests/engine/gr/dx9/dx9proxytest.h"
#include "tests/engine/gr/grtest.h"
#include "tests/support/testsupport.h"

namespace {

class FrameCursorTest : public FrameGrTest {
protected:
    // Translation of the software model's world transform, in pixels.
    static void HotOffset(float* x, float* y) {
        GrModel* model = IGrModelResolve(FrameCursorGetSoftwareModel());
        ASSERT_NE(nullptr, model);
        ASSERT_GT(model->m_combiner.m_combinedTransform.Count(), 0u);
        const GrMatrix& m = model->m_combiner.m_combinedTransform[0];
        float pixel = FrameGetPixelSize();
        *x = m.m[0][3] / pixel;
        *y = m.m[1][3] / pixel;
    }
    unsigned RenderBytes() { return m_device->m_queue[GR_QUEUE_RENDER].Count(); }
};

TEST_F(FrameCursorTest, SoftwareModelPutsTheHotSpotTexelCentreOnTheMouse) {
    FrameCursorDeviceReset();
    ASSERT_NE(nullptr, FrameCursorGetSoftwareModel());
    float x = 0, y = 0;
    HotOffset(&x, &y);
    EXPECT_FLOAT_EQ(-0.5f, x);          // hot spot (0, 0): the top-left texel's centre
    EXPECT_FLOAT_EQ(-31.5f, y);

    // A system kind with its own hot spot, chosen while no frame is the
    // cursor frame, moves the model's origin to its texel centre.
    FrameSetSystemCursorArt(2, L"nosuchcursor.dds", 16, 16);
    FrameCursorSetSystemKind(2);
    HotOffset(&x, &y);
    EXPECT_FLOAT_EQ(-16.5f, x);
    EXPECT_FLOAT_EQ(-15.5f, y);

    // A frame with its own cursor overrides it while it is the cursor
    // frame; when the mouse leaves it the current system kind shows again.
    unsigned a = Make("a");
    FrameSetCursorKind(a, 0);
    FrameCursorActivate(FrameGetRecord(a));
    HotOffset(&x, &y);
    EXPECT_FLOAT_EQ(-0.5f, x);
    FrameCursorActivate(nullptr);
    HotOffset(&x, &y);
    EXPECT_FLOAT_EQ(-16.5f, x);

    // A cursor frame without art shows kind 0; art set on it shows at once.
    unsigned b = Make("b");
    FrameCursorActivate(FrameGetRecord(b));
    HotOffset(&x, &y);
    EXPECT_FLOAT_EQ(-0.5f, x);
    FrameSetCursorKind(b, 2);
    HotOffset(&x, &y);
    EXPECT_FLOAT_EQ(-16.5f, x);
    // Destroying the cursor frame shows the system kind.
    FrameDestroy(b);
    HotOffset(&x, &y);
    EXPECT_FLOAT_EQ(-16.5f, x);
    FrameCursorSetSystemKind(0);
}

TEST_F(FrameCursorTest, ShowCountHidesTheSoftwareCursor) {
    FrameCursorDeviceReset();
    IGrDeviceFlushQueues(m_device);
    unsigned before = RenderBytes();
    FrameCursorDraw(0.0f);
    EXPECT_GT(RenderBytes(), before);
    IGrDeviceFlushQueues(m_device);

    EXPECT_FALSE(FrameCursorSetVisible(false));
    FrameCursorSetVisible(false);
    EXPECT_TRUE(FrameCursorSetVisible(true));
    before = RenderBytes();
    FrameCursorDraw(0.0f);                 // count -1: hidden
    EXPECT_EQ(before, RenderBytes());
    FrameCursorSetVisible(true);
    FrameCursorDraw(0.0f);
    EXPECT_GT(RenderBytes(), before);
    IGrDeviceFlushQueues(m_device);
}

TEST_F(FrameCursorTest, ArgumentsAreChecked) {
    AssertCapture capture;
    FrameSetSystemCursorArt(FRAME_CURSORS, L"a.dds", 0, 0);
    FrameSetSystemCursorArt(0, nullptr, 0, 0);
    unsigned a = Make("a");
    FrameSetCursorKind(a, FRAME_CURSORS);
    FrameSetCursorFileName(a, nullptr);
    FrameSetCursorTexture(a, nullptr);
    FrameCursorSetSystemKind(7);
    EXPECT_EQ(6u, capture.count());
    EXPECT_EQ(0u, FrameCursorGetSystemKind());
}

TEST_F(FrameCursorTest, DragFrameFollowsTheCursor) {
    FrameCursorMoved(0.5f, 0.25f);
    unsigned drag = FrameDragCreateFrame(0, TestProc, Script("drag"), 40, 30, 10, 5);
    ASSERT_NE(0u, drag);
    EXPECT_EQ(FRAME_CURSOR_DRAG_CHILD_ID, FrameGetChildId(drag));
    EXPECT_EQ(m_root, FrameGetParentId(drag));
    EXPECT_TRUE(FrameTestStyles(drag, FRAME_STYLE_POPUP));
    EXPECT_EQ(0u, FrameSetMouseFlags(drag, 0, 0));
    EXPECT_EQ(FrameGetRecord(drag), FrameMouseGetDragFrame());
    const FrameRectPart& part = FrameGetRecord(drag)->m_rect;
    EXPECT_FLOAT_EQ(512.0f - 10.0f, part.m_place[0]);
    EXPECT_FLOAT_EQ(192.0f - 5.0f, part.m_place[1]);
    EXPECT_FLOAT_EQ(40.0f, part.m_place[2] - part.m_place[0]);

    FrameCursorMoved(0.25f, 0.5f);
    EXPECT_FLOAT_EQ(256.0f - 10.0f, part.m_place[0]);
    EXPECT_FLOAT_EQ(384.0f - 5.0f, part.m_place[1]);
    EXPECT_FLOAT_EQ(30.0f, part.m_place[3] - part.m_place[1]);

    {
        AssertCapture capture;
        EXPECT_EQ(0u, FrameDragCreateFrame(0, TestProc, Script("drag2"), 1, 1, 0, 0));
        EXPECT_EQ(1u, capture.count());
    }
    FrameDragDestroyFrame();
    EXPECT_FALSE(FrameIsValid(drag));
    EXPECT_EQ(nullptr, FrameMouseGetDragFrame());
    FrameDragDestroyFrame();                // none: nothing happens
    // A drag frame destroyed by someone else is forgotten too.
    drag = FrameDragCreateFrame(0, TestProc, Script("drag"), 4, 4, 0, 0);
    FrameDestroy(drag);
    EXPECT_EQ(nullptr, FrameMouseGetDragFrame());
}

// The device cursor on a real device (its adapter has the hardware flag).
class FrameDeviceCursorTest : public Dx9ProxyDeviceTest {
protected:
    void SetUp() override {
        Dx9ProxyDeviceTest::SetUp();
        OpenDevice(320, 240);
        GrDeviceSetDefault(m_device);
        m_root = FrameCreateRoot();
    }
    void TearDown() override {
        FrameDestroy(m_root);
        FrameReleasePendingIds();
        GrDeviceEndFrame(m_device);
        Dx9ProxyDeviceTest::TearDown();
    }
    CIGrTexture* Sent() { return IGrDeviceResolve(m_device)->m_cursorTexture; }
    unsigned m_root = 0;
};

TEST_F(FrameDeviceCursorTest, DirtyArtIsSentAndHidingRemovesIt) {
    unsigned flags = 0;
    ASSERT_TRUE(GrDeviceGetAdapterInfo(0, 0, 0, nullptr, &flags, nullptr));
    if (!(flags & 0x40))
        GTEST_SKIP() << "adapter without the hardware-device flag";
    EXPECT_EQ(nullptr, FrameCursorGetSoftwareModel());
    FrameCursorUpdate(0.0f);
    CIGrTexture* sent = Sent();
    ASSERT_NE(nullptr, sent);
    GrDeviceEndFrame(m_device);
    // Nothing dirty: nothing is sent again.
    FrameCursorUpdate(0.0f);
    EXPECT_EQ(sent, Sent());

    FrameCursorSetVisible(false);
    EXPECT_EQ(nullptr, Sent());
    FrameCursorUpdate(0.0f);
    EXPECT_EQ(nullptr, Sent());
    FrameCursorSetVisible(true);           // shown again: re-sent
    FrameCursorUpdate(0.0f);
    EXPECT_NE(nullptr, Sent());
    GrDeviceEndFrame(m_device);
}

// The built-in pointer as the window shows it: the device cursor made from
// the picture has its hot spot on the tip, a black outline, a white inside
// and clear texels around it.
TEST_F(FrameDeviceCursorTest, BuiltInPointerReachesTheWindowCursor) {
    unsigned flags = 0;
    ASSERT_TRUE(GrDeviceGetAdapterInfo(0, 0, 0, nullptr, &flags, nullptr));
    if (!(flags & 0x40))
        GTEST_SKIP() << "adapter without the hardware-device flag";
    FrameCursorUpdate(0.0f);
    GrDeviceEndFrame(m_device);
    ASSERT_NE(nullptr, m_context->cursor);

    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(m_context->cursor, &info));
    EXPECT_EQ(0u, info.xHotspot);
    EXPECT_EQ(0u, info.yHotspot);
    ASSERT_NE(nullptr, info.hbmColor);
    uint32_t mask[32 * 32], color[32 * 32];
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth = 32;
    bmi.bmiHeader.biHeight = -32;           // top-down
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    HDC dc = GetDC(nullptr);
    EXPECT_EQ(32, GetDIBits(dc, info.hbmMask, 0, 32, mask, &bmi, DIB_RGB_COLORS));
    EXPECT_EQ(32, GetDIBits(dc, info.hbmColor, 0, 32, color, &bmi, DIB_RGB_COLORS));
    ReleaseDC(nullptr, dc);
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);

    enum Shade { CLEAR, BLACK, WHITE };
    struct {
        int x, y;
        Shade shade;
    } cases[] = {
        {0, 0, BLACK},   {1, 1, BLACK},  {3, 10, WHITE}, {1, 0, CLEAR},   {12, 12, BLACK}, {20, 3, CLEAR},
        {15, 20, WHITE}, {14, 20, BLACK}, {18, 20, CLEAR}, {17, 25, BLACK}, {16, 26, CLEAR}, {31, 31, CLEAR},
    };
    for (const auto& k : cases) {
        uint32_t andBit = mask[k.y * 32 + k.x] & 0xFFFFFF, rgb = color[k.y * 32 + k.x] & 0xFFFFFF;
        Shade seen = andBit ? CLEAR : rgb == 0 ? BLACK : rgb == 0xFFFFFF ? WHITE : (Shade)-1;
        EXPECT_EQ(k.shade, seen) << k.x << "," << k.y << " mask " << std::hex << andBit << " colour " << rgb;
    }
}

}  // namespace
