// Render cache: draw order, command lists and their reuse.
#include <string>

#include "base/rtl/handle.h"
#include "base/rtl/prop.h"
#include "engine/frame/framecache.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framemodel.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grmodel.h"
#include "framegrtest.h"
#include "tests/support/testsupport.h"

class FrameCacheTest : public FrameGrTest {
protected:
    static int Depth(unsigned id) { return FrameCacheGetDepth(FrameGetRecord(id)); }
    static std::string Commands() {
        unsigned count = 0;
        const FrameCacheCommand* cmds = FrameCacheGetCommands(&count);
        std::string text;
        for (unsigned i = 0; i < count; ++i) {
            if (!text.empty())
                text += ' ';
            static const char* const names[] = {"M", "C", "V", "F"};
            text += names[cmds[i].type];
            text += std::to_string(cmds[i].type == FRAME_CACHE_CMD_MODELS ? cmds[i].count : cmds[i].index);
        }
        return text;
    }
};

TEST_F(FrameCacheTest, DepthsFollowLayersThenPopupsThenOverlaysByLayer) {
    unsigned a = Make("A"), a1 = Make("A1", a), b = Make("B"), c = Make("C");
    FrameSetLayer(c, 1);
    unsigned o5 = Make("O5", 0, FRAME_STYLE_OVERLAY), o2 = Make("O2", 0, FRAME_STYLE_OVERLAY);
    FrameSetLayer(o5, 5);
    FrameSetLayer(o2, 2);
    unsigned p = Make("P", 0, FRAME_STYLE_POPUP);
    EXPECT_EQ(0, Depth(m_root));
    EXPECT_EQ(1, Depth(a));
    EXPECT_EQ(2, Depth(a1));
    EXPECT_EQ(1, Depth(b));
    EXPECT_EQ(3, Depth(c));
    EXPECT_EQ(4, Depth(p));
    EXPECT_EQ(5, Depth(o2));
    EXPECT_EQ(6, Depth(o5));

    unsigned count = 0;
    Frame** order = FrameCacheGetOrder(&count);
    ASSERT_EQ(8u, count);
    EXPECT_EQ(FrameGetRecord(o5), order[count - 1]);
    for (unsigned i = 1; i < count; ++i)
        EXPECT_LE(order[i - 1]->m_cacheDepth, order[i]->m_cacheDepth);

    // Hiding A takes its subtree out; a popup under a hidden frame is gone
    // even though it is walked apart from its parent.
    unsigned p2 = Make("P2", b, FRAME_STYLE_POPUP);
    FrameShow(a, 0);
    FrameShow(b, 0);
    order = FrameCacheGetOrder(&count);
    for (unsigned i = 0; i < count; ++i) {
        unsigned id = order[i]->Id();
        EXPECT_TRUE(id != a && id != a1 && id != b && id != p2) << id;
    }
    EXPECT_EQ(5u, count);
    FrameShow(a, 1);
    FrameCacheGetOrder(&count);
    EXPECT_EQ(7u, count);

    // Frames of state 0x4000 stay out while the interface is hidden; their
    // children do not.
    FrameSetStateBit4000(a, true);
    FrameSetStateBit4000(a1, false);
    FrameCacheSetInterfaceHidden(true);
    order = FrameCacheGetOrder(&count);
    bool sawA = false, sawA1 = false;
    for (unsigned i = 0; i < count; ++i) {
        sawA |= order[i]->Id() == a;
        sawA1 |= order[i]->Id() == a1;
    }
    EXPECT_FALSE(sawA);
    EXPECT_TRUE(sawA1);
    FrameCacheSetInterfaceHidden(false);
}

TEST_F(FrameCacheTest, CommandsBatchByDepthAndLayerWithViewportsOnlyOnChange) {
    // Two siblings at one depth drawn in the screen's viewport: the n-th
    // layer with models of each goes into the n-th batch.
    unsigned a = Drawn("A", 0, {10, 10, 110, 110}, {0, 1});
    unsigned b = Drawn("B", 0, {200, 10, 300, 110}, {0, 1});
    FrameContentUpdate(0.0f);
    Draw(0.0f);
    EXPECT_EQ("F0 M2 M2", Commands());

    // An unchanged interface keeps its command list.
    unsigned count = 0;
    const FrameCacheCommand* before = FrameCacheGetCommands(&count);
    Draw(0.0f);
    unsigned after = 0;
    EXPECT_EQ(before, FrameCacheGetCommands(&after));
    EXPECT_EQ(count, after);
    EXPECT_TRUE(FrameCacheIsOrderValid());

    // A model change recompiles without rebuilding the order.
    FrameInvalidateLayers(b, 0x1);
    FrameContentUpdate(0.0f);
    EXPECT_EQ("", Commands());
    EXPECT_TRUE(FrameCacheIsOrderValid());
    Draw(0.0f);
    EXPECT_EQ("F0 M2 M2", Commands());
    FrameDestroy(a);
    FrameDestroy(b);

    // Clipping frames: each client layer group gets its own viewport, and a
    // viewport change closes the batches before it.
    unsigned c = Drawn("C", 0, {10, 10, 110, 110}, {0, 4});
    unsigned d = Drawn("D", 0, {200, 10, 300, 110}, {0, 4});
    FrameStateChange(FrameGetRecord(c), FRAME_STATE_CLIP, 0, 0);
    FrameStateChange(FrameGetRecord(d), FRAME_STATE_CLIP, 0, 0);
    SetRect(c, {10, 10, 110, 110});
    SetRect(d, {200, 10, 300, 110});
    FrameContentUpdate(0.0f);
    Draw(0.0f);
    EXPECT_EQ("F0 M1 V1 M1 F2 M1 V2 M1", Commands());
}

TEST_F(FrameCacheTest, ClipStyleGetsMessage49AfterItsClientViewport) {
    unsigned c = Drawn("Custom", 0, {10, 10, 110, 110}, {0}, FRAME_STYLE_CLIP);
    Script("Custom")->handler = [inner = Script("Custom")->handler](const FrameMsgHdr* hdr, uintptr_t param1,
                                                                   uintptr_t param2, int* result) {
        if (hdr->msgId == FRAME_MSG_CUSTOM_RENDER) {
            const FrameCustomRenderRecord* rec = reinterpret_cast<const FrameCustomRenderRecord*>(param1);
            EXPECT_FLOAT_EQ(0.25f, rec->dt);
            EXPECT_FLOAT_EQ(10.0f / 1024, rec->x0);
            EXPECT_FLOAT_EQ(110.0f / 768, rec->y1);
        }
        return inner(hdr, param1, param2, result);
    };
    FrameContentUpdate(0.0f);
    Draw(0.25f);
    // The root's frame viewport, the frame's layer-0 model, its client
    // viewport and the custom call, though it has nothing in layers 4-8.
    EXPECT_EQ("F0 M1 V1 C1", Commands());
    std::string log = FrameLogTake();
    EXPECT_NE(std::string::npos, log.find("Custom:49")) << log;

    FrameSetStateBit1000(c, false);     // false sets 0x1000
    Draw(0.25f);
    EXPECT_EQ(std::string::npos, FrameLogTake().find("Custom:49"));
}
