// Tool tips: placement by the anchor flags, the tip frame's life with its
// owner, the mouse moving onto the tip, and copied or kept create bytes.
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "frametest.h"
#include "tests/support/testsupport.h"

namespace {

struct TipParam {
    float w, h;
    int value;
};
int s_lastValue;

// A tip frame that measures itself from its create parameter.
int TipProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return 0;                               // class-wide messages
    if (hdr->msgId == FRAME_MSG_CREATE)
        *hdr->param = *reinterpret_cast<void**>(param1);
    const TipParam* p = static_cast<const TipParam*>(*hdr->param);
    if (hdr->msgId == FRAME_MSG_CREATE && p)
        s_lastValue = p->value;
    if (hdr->msgId == FRAME_MSG_SIZE_QUERY && p) {
        const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
        q->result->w = p->w;
        q->result->h = p->h;
        return 1;
    }
    return FrameDefProc(hdr, param1, param2);
}

class FrameTipTest : public FrameTest {
protected:
    unsigned Owner(float x0, float y0, float x1, float y1) {
        unsigned id = Make("owner");
        FrameGetRecord(id)->m_rect.m_frameRect = FrameRectF{x0, y0, x1, y1};
        return id;
    }
    static unsigned TipFrame() { return FrameGetChild(0, FRAME_TIP_CHILD_ID); }
    // Bottom-left corner of the tip frame's placement.
    static FramePointF TipCorner() {
        const FrameRectPart& part = FrameGetRecord(TipFrame())->m_rect;
        return FramePointF{part.m_place[0], part.m_place[1]};
    }
};

TEST_F(FrameTipTest, AnchorsPlaceTheTip) {
    TipParam param = {150, 40, 1};
    unsigned owner = Owner(200, 300, 300, 320);
    FrameSetTip(owner, 0, TipProc, &param, sizeof(param));
    EXPECT_TRUE(FrameHasTip(owner));
    FrameTipSetOwner(FrameGetRecord(owner));
    ASSERT_NE(0u, TipFrame());
    EXPECT_TRUE(FrameTestStyles(TipFrame(), FRAME_STYLE_POPUP));
    EXPECT_EQ(0u, FrameSetMouseFlags(TipFrame(), 0, 0));
    EXPECT_TRUE(FrameTipIsTipFrame(FrameGetRecord(TipFrame())));

    struct {
        unsigned ownerFlags, tipFlags;
        float dx, dy;
        float x, y;
    } cases[] = {
        {12, 3, 0, 0, 300, 320},            // the defaults: bottom-left on the top-right
        {0x2 | 0x1, 0x2 | 0x8, 0, 0, 200, 260},   // hangs below the bottom-left corner
        {0, 0, 0, 0, 175, 290},             // centres on centres
        {0x4, 0x4 | 0x1, 5, -3, 155, 307},  // right edges meet, offset added
    };
    for (auto& k : cases) {
        FrameSetTipPlacement(owner, k.ownerFlags, k.tipFlags, k.dx, k.dy);
        FramePointF corner = TipCorner();
        EXPECT_FLOAT_EQ(k.x, corner.x) << k.ownerFlags << "/" << k.tipFlags;
        EXPECT_FLOAT_EQ(k.y, corner.y) << k.ownerFlags << "/" << k.tipFlags;
    }
}

TEST_F(FrameTipTest, TipLivesWithItsOwner) {
    TipParam param = {10, 10, 7};
    unsigned owner = Owner(0, 0, 10, 10), other = Owner(20, 0, 30, 10);
    FrameSetTip(owner, 0, TipProc, &param, 0);          // the caller's data is kept
    FrameTipSetOwner(FrameGetRecord(owner));
    unsigned tip = TipFrame();
    ASSERT_NE(0u, tip);
    EXPECT_EQ(7, s_lastValue);

    // The mouse on a child of the tip keeps it; on another frame it goes.
    unsigned child = Make("child", tip);
    FrameTipSetOwner(FrameGetRecord(child));
    EXPECT_EQ(tip, TipFrame());
    FrameTipSetOwner(FrameGetRecord(other));
    EXPECT_FALSE(FrameIsValid(tip));
    EXPECT_EQ(0u, TipFrame());              // the other frame has no tip

    // Copied bytes: the caller's copy may change after the call.
    param.value = 8;
    FrameSetTip(owner, 0, TipProc, &param, sizeof(param));
    param.value = 9;
    FrameTipSetOwner(FrameGetRecord(owner));
    EXPECT_EQ(8, s_lastValue);
    // A new description on the current owner re-creates the tip.
    FrameSetTip(owner, 0, TipProc, &param, sizeof(param));
    EXPECT_EQ(9, s_lastValue);
    ASSERT_NE(0u, TipFrame());

    // Clearing keeps the owner but drops the tip frame; the placement stays.
    FrameClearTip(owner);
    EXPECT_FALSE(FrameHasTip(owner));
    EXPECT_EQ(0u, TipFrame());
    FrameSetTip(owner, 0, TipProc, &param, 0);
    ASSERT_NE(0u, TipFrame());

    // Destroying the owner destroys its tip.
    tip = TipFrame();
    FrameDestroy(owner);
    EXPECT_FALSE(FrameIsValid(tip));
    FrameTipSetOwner(nullptr);
}

TEST_F(FrameTipTest, ArgumentsAreChecked) {
    AssertCapture capture;
    unsigned owner = Owner(0, 0, 1, 1);
    FrameSetTip(owner, 0, nullptr, nullptr, 0);
    FrameSetTip(owner, 0, TipProc, nullptr, 4);
    FrameSetTip(0, 0, TipProc, nullptr, 0);
    EXPECT_EQ(3u, capture.count());
    EXPECT_FALSE(FrameHasTip(owner));
}

}  // namespace
