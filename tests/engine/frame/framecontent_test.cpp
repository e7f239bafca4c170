// Content layers: rebuilding, opacity, fades, the darkener and the caret.
#include <string>
#include <vector>

#include "base/rtl/prop.h"
#include "engine/frame/framecache.h"
#include "engine/frame/framecontent.h"
#include "engine/gr/grmodel.h"
#include "framegrtest.h"
#include "tests/support/testsupport.h"

class FrameContentTest : public FrameGrTest {
protected:
    static GrSubmodel& Sub(unsigned id, unsigned layer) {
        return IGrModelResolve(FrameGetRecord(id)->m_content.m_models[layer][0])->m_submodel[0];
    }
    static unsigned Alpha(unsigned id, unsigned layer) { return Sub(id, layer).color >> 24; }
};

TEST_F(FrameContentTest, RebuildSendsMessage8AndTheElementProcFillsTheLayer) {
    unsigned a = Drawn("A", 0, {10, 10, 110, 110}, {0, 6});
    FrameContentUpdate(0.0f);
    Frame* frame = FrameGetRecord(a);
    ASSERT_EQ(7u, frame->m_content.m_layerCount);
    ASSERT_EQ(1u, frame->m_content.m_models[0].Count());
    ASSERT_EQ(1u, frame->m_content.m_models[6].Count());
    EXPECT_EQ(0u, frame->m_content.m_models[3].Count());
    EXPECT_EQ(255u, Alpha(a, 0));
    EXPECT_EQ(0u, frame->m_content.m_invalidLayers);
    EXPECT_NE(std::string::npos, FrameLogTake().find("A:8"));

    // Only the invalid layers are rebuilt.
    HGrModel kept = frame->m_content.m_models[0][0];
    FrameInvalidateLayers(a, 1u << 6);
    FrameContentUpdate(0.0f);
    EXPECT_EQ(kept, frame->m_content.m_models[0][0]);
    EXPECT_EQ(1u, frame->m_content.m_models[6].Count());

    // A hidden frame keeps no models and is rebuilt once shown again.
    FrameShow(a, 0);
    FrameContentUpdate(0.0f);
    EXPECT_EQ(0u, frame->m_content.m_models[0].Count());
    FrameShow(a, 1);
    FrameContentUpdate(0.0f);
    EXPECT_EQ(1u, frame->m_content.m_models[0].Count());
}

TEST_F(FrameContentTest, ModelsGoOnlyIntoTheLayersBeingRebuilt) {
    unsigned a = Drawn("A", 0, {10, 10, 110, 110}, {3});
    FrameContentUpdate(0.0f);
    // From now on it draws into layer 3 whatever is being rebuilt.
    Script("A")->handler = [](const FrameMsgHdr* hdr, uintptr_t, uintptr_t, int*) {
        if (hdr->msgId != FRAME_MSG_CONTENT)
            return false;
        FrameElementRecord element = {0, 0, {0, 0, 10, 10}, 3, nullptr};
        FrameMsgHdr h = *hdr;
        h.msgId = FRAME_MSG_DRAW_ELEMENT;
        FrameElementProc(&h, (uintptr_t)&element, 0);
        return true;
    };
    AssertCapture capture;
    FrameInvalidateLayers(a, 1u << 6);
    FrameContentUpdate(0.0f);
    EXPECT_TRUE(capture.saw("s_layerInvalid & 1 << layer"));
    EXPECT_EQ(1u, FrameGetRecord(a)->m_content.m_models[3].Count());
}

TEST_F(FrameContentTest, OpacityMultipliesDownTheTree) {
    unsigned p = Drawn("P", 0, {10, 10, 110, 110}, {0});
    unsigned k = Drawn("K", p, {10, 10, 110, 110}, {0});
    FrameContentUpdate(0.0f);
    FrameSetOpacity(p, 0.5f);
    FrameSetOpacity(k, 0.5f);
    EXPECT_EQ(128u, Alpha(p, 0));
    EXPECT_EQ(64u, Alpha(k, 0));        // round(63.75)
    // A rebuilt model takes the effective opacity at once.
    FrameInvalidate(k);
    FrameContentUpdate(0.0f);
    EXPECT_EQ(64u, Alpha(k, 0));

    // Alpha 0 makes the frame not drawn (state 0x20000).
    FrameSetOpacity(p, 0.0f);
    EXPECT_TRUE(FrameGetRecord(p)->state.Test(FRAME_STATE_TRANSPARENT));
    unsigned count = 0;
    FrameCacheGetOrder(&count);
    EXPECT_EQ(1u, count);
    FrameSetOpacity(p, 1.0f);
    EXPECT_FALSE(FrameGetRecord(p)->state.Test(FRAME_STATE_TRANSPARENT));
}

// A frame with state 0x400 hears its effective opacity as message 33 and
// keeps the alphas it gave its models; its children still follow.  The
// effective opacity is the product up to the nearest popup.
TEST_F(FrameContentTest, FrameApplyingItsOwnOpacityHearsMessage33) {
    unsigned p = Drawn("P", 0, {10, 10, 110, 110}, {0});
    unsigned k = Drawn("K", p, {10, 10, 110, 110}, {0});
    unsigned c = Drawn("C", k, {10, 10, 110, 110}, {0});
    FrameContentUpdate(0.0f);
    FrameSetStateBit0400(k, true);
    std::vector<float> heard;
    auto draw = Script("K")->handler;
    Script("K")->handler = [&heard, draw](const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2, int* result) {
        if (hdr->msgId == FRAME_MSG_OPACITY) {
            heard.push_back(*reinterpret_cast<const float*>(param1));
            return true;
        }
        return draw(hdr, param1, param2, result);
    };
    GrModelSetAlpha(FrameGetRecord(k)->m_content.m_models[0][0], 200);
    FrameSetOpacity(p, 0.5f);
    EXPECT_EQ(std::vector<float>{0.5f}, heard);
    EXPECT_EQ(200u, Alpha(k, 0)) << "the frame's own alpha stays";
    EXPECT_EQ(128u, Alpha(c, 0)) << "its child still follows";
    EXPECT_FLOAT_EQ(0.5f, FrameGetEffectiveOpacity(k));
    // A rebuilt model is left as the frame draws it.
    FrameInvalidate(k);
    FrameContentUpdate(0.0f);
    EXPECT_EQ(255u, Alpha(k, 0));
    FrameSetOpacity(k, 0.5f);
    EXPECT_FLOAT_EQ(0.25f, heard.back());
    EXPECT_FLOAT_EQ(0.25f, FrameGetEffectiveOpacity(c));

    unsigned popup = Drawn("Popup", p, {10, 10, 110, 110}, {0}, FRAME_STYLE_POPUP);
    unsigned inner = Drawn("Inner", popup, {10, 10, 110, 110}, {0});
    FrameSetOpacity(popup, 0.8f);
    EXPECT_FLOAT_EQ(0.8f, FrameGetEffectiveOpacity(inner));
}

TEST_F(FrameContentTest, FadesResumeApplyAndDestroy) {
    struct Case {
        float start, source, target, seconds;
        unsigned flags;
        float step, expected;
    } cases[] = {
        {0.5f, 0.0f, 1.0f, 2.0f, 0, 0.5f, 0.75f},                          // resumes half-way
        {0.5f, 0.0f, 1.0f, 2.0f, FRAME_FADE_FROM_SOURCE, 0.5f, 0.25f},     // jumps to the source
        {1.0f, 1.0f, 0.3f, 0.0f, 0, 0.0f, 0.3f},                           // no duration: the target
    };
    unsigned a = Drawn("A", 0, {10, 10, 110, 110}, {0});
    FrameContentUpdate(0.0f);
    for (const Case& c : cases) {
        FrameSetOpacity(a, c.start);
        FrameFadeOpacity(a, c.source, c.target, c.seconds, c.flags);
        FrameContentUpdate(c.step);
        EXPECT_FLOAT_EQ(c.expected, FrameGetOpacity(a)) << c.flags << " " << c.seconds;
    }
    EXPECT_FALSE(FrameGetRecord(a)->m_content.m_fadeLink.IsLinked());

    // A fade to 0 with flag 0x1 destroys the frame in the update after it
    // ends; at alpha 0 it is no longer drawn.
    FrameFadeOpacity(a, 1.0f, 0.0f, 2.0f, FRAME_FADE_DESTROY | FRAME_FADE_FROM_SOURCE);
    FrameContentUpdate(1.0f);
    EXPECT_NEAR(0.5f, FrameGetOpacity(a), 1e-6f);
    FrameContentUpdate(1.0f);
    EXPECT_TRUE(FrameIsValid(a));
    EXPECT_TRUE(FrameGetRecord(a)->state.Test(FRAME_STATE_TRANSPARENT));
    FrameContentUpdate(0.0f);
    EXPECT_FALSE(FrameIsValid(a));
}

TEST_F(FrameContentTest, ModalDarkenerFadesInTo20PercentBlack) {
    unsigned m = Drawn("M", 0, {10, 10, 110, 110}, {0}, FRAME_STYLE_MODAL);
    FrameContentUpdate(0.0f);
    FrameDarkener* darkener = FrameGetRecord(m)->m_content.m_darkener;
    ASSERT_NE(nullptr, darkener);
    ASSERT_NE(nullptr, darkener->model);
    auto alpha = [&] { return IGrModelResolve(darkener->model)->m_submodel[0].color >> 24; };
    EXPECT_EQ(0u, alpha());
    FrameContentUpdate(0.125f);
    EXPECT_EQ(38u, alpha());            // (0.2 - 0.2 x 0.5^2) x 255
    FrameContentUpdate(0.125f);
    EXPECT_EQ(51u, alpha());
    EXPECT_FALSE(darkener->link.IsLinked());
    // The darkener is drawn first in layer 0.
    TArray<HGrModel> models;
    EXPECT_TRUE(FrameContentGetModels(FrameGetRecord(m), 0, &models));
    ASSERT_EQ(2u, models.Count());
    EXPECT_EQ(darkener->model, models[0]);
}

TEST_F(FrameContentTest, CaretLayerBlinksWithTheFocus) {
    unsigned e = Drawn("E", 0, {10, 10, 110, 110}, {7});
    FrameContentUpdate(0.0f);
    EXPECT_EQ(0u, Sub(e, 7).visible);   // hidden without the focus
    FrameSetFocus(e);
    ASSERT_EQ(e, FrameGetFocus());
    EXPECT_EQ(1u, Sub(e, 7).visible);
    FrameContentUpdate(0.3f);
    EXPECT_EQ(1u, Sub(e, 7).visible);
    FrameContentUpdate(0.3f);
    EXPECT_EQ(0u, Sub(e, 7).visible);
    FrameContentUpdate(0.51f);
    EXPECT_EQ(1u, Sub(e, 7).visible);
    FrameSetFocus(0);
    EXPECT_EQ(0u, Sub(e, 7).visible);
}
