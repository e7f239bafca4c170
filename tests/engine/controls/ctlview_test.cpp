// Views on the game window: bars appear only for a page that does not fit
// (or always, when asked), carry the page and inner sizes, and move the
// page; the wheel, the arrows and make-visible scroll it; the page's own
// notifications come out of the view and messages the view does not know
// reach the page.  One bar per axis is a precondition of creation.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/controls/ctl.h"
#include "engine/controls/ctlscroll.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctlview.h"
#include "support/screentest.h"

namespace {

// The page: answers the size query with its wanted size and keeps the
// control messages it receives.
std::map<unsigned, FrameSizeF> s_wanted;
std::vector<std::string> s_pageMessages;

int PageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE && param1) {
        const FrameSizeF* size = *reinterpret_cast<FrameSizeF* const*>(param1);
        if (size)
            s_wanted[hdr->frameId] = *size;
    } else if (hdr->msgId == FRAME_MSG_SIZE_QUERY) {
        FrameDefProc(hdr, param1, param2);
        const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
        *q->result = s_wanted[hdr->frameId];
        return 1;
    } else if (hdr->msgId >= FRAME_MSG_EX && hdr->msgId < CTL_VIEW_MSG_SET_HPOS && hdr->frameId) {
        s_pageMessages.push_back(std::to_string(hdr->msgId) + ":" + std::to_string(param1));
        if (hdr->msgId == FRAME_MSG_EX && param2)
            *reinterpret_cast<uint32_t*>(param2) = 77;
        return 1;
    }
    return FrameDefProc(hdr, param1, param2);
}

class CtlView : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        s_wanted.clear();
        s_pageMessages.clear();
    }
    // A 200 x 100 view at (100, 100) with a page of the wanted size.
    unsigned View(unsigned styles, FrameSizeF page) {
        m_size = page;
        CtlViewCreate create = {0, PageProc, &m_size};
        CtlViewCreate* param = &create;
        unsigned view = Create("view", CtlViewProc, {100, 100, 300, 200}, styles, param);
        Step();
        return view;
    }
    static CtlViewScrollInfo V(unsigned view) {
        CtlViewScrollInfo info = {};
        CtlViewGetScrollInfo3(view, &info);
        return info;
    }
    static CtlViewScrollInfo H(unsigned view) {
        CtlViewScrollInfo info = {};
        CtlViewGetScrollInfo2(view, &info);
        return info;
    }
    FrameSizeF m_size = {};
};

const unsigned RB = CTL_VIEW_STYLE_SCROLL_ON_RIGHT | CTL_VIEW_STYLE_SCROLL_ON_BOTTOM;

}  // namespace

TEST_F(CtlView, BarsAppearOnlyForAPageThatDoesNotFit) {
    struct {
        const char* what;
        unsigned styles;
        FrameSizeF page;
        bool h, v;
        CtlViewScrollInfo vInfo;    // {size, min, max, pos}
    } cases[] = {
        {"fits", RB, {150, 80}, false, false, {0, 0, 0, 0}},
        {"0.05 taller fits", RB, {200, 100.05f}, false, false, {0, 0, 0, 0}},
        {"taller", RB, {150, 300}, false, true, {100, 0, 300, 0}},
        {"wider", RB, {500, 50}, true, false, {0, 0, 0, 0}},
        // The vertical bar takes 12 + 4 units of width, so the horizontal
        // one is needed too.
        {"taller and as wide", RB, {200, 300}, true, true, {84, 0, 300, 0}},
        {"no vertical style", CTL_VIEW_STYLE_SCROLL_ON_BOTTOM, {150, 300}, false, false, {0, 0, 0, 0}},
        {"always", RB | CTL_VIEW_STYLE_SCROLL_ALWAYS, {50, 50}, true, true, {84, 0, 50, 0}},
    };
    for (auto& k : cases) {
        unsigned view = View(k.styles, k.page);
        EXPECT_EQ(k.h, FrameGetChild(view, CTL_VIEW_CHILD_HSCROLL) != 0) << k.what;
        EXPECT_EQ(k.v, FrameGetChild(view, CTL_VIEW_CHILD_VSCROLL) != 0) << k.what;
        CtlViewScrollInfo v = V(view);
        EXPECT_EQ(k.vInfo.size, v.size) << k.what;
        EXPECT_EQ(k.vInfo.max, v.max) << k.what;
        EXPECT_EQ(k.vInfo.pos, v.pos) << k.what;
        if (unsigned bar = FrameGetChild(view, CTL_VIEW_CHILD_VSCROLL)) {
            // On the right edge, 12 units wide.
            FrameRectF r = RectOf(bar);
            EXPECT_NEAR(300, r.x1, 0.01f) << k.what;
            EXPECT_NEAR(12, r.x1 - r.x0, 0.01f) << k.what;
        }
        // The page's top stands at the content's top.
        unsigned page = CtlViewGetPage(view);
        ASSERT_NE(0u, page) << k.what;
        FrameRectF content = RectOf(FrameGetChild(view, CTL_VIEW_CHILD_CONTENT));
        EXPECT_NEAR(content.y1, RectOf(page).y1, 0.01f) << k.what;
        EXPECT_NEAR(k.page.h, RectOf(page).y1 - RectOf(page).y0, 0.01f) << k.what;
        FrameDestroy(view);
    }

    // Hidden bars still scroll but leave the wheel alone.
    unsigned view = View(RB, {150, 300});
    CtlViewShowScrollBars(view, false);
    Step();
    ASSERT_NE(0u, FrameGetChild(view, CTL_VIEW_CHILD_VSCROLL));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(view, CTL_VIEW_CHILD_VSCROLL)));
}

TEST_F(CtlView, WheelArrowsAndMakeVisibleScrollThePage) {
    unsigned view = View(RB, {150, 400});
    unsigned page = CtlViewGetPage(view);
    float top = RectOf(page).y1;
    auto settle = [&] {
        for (int i = 0; i < 24; ++i)
            Step(16);
    };

    struct {
        const char* what;
        std::function<void()> act;
        int pos;
    } cases[] = {
        {"wheel towards the user", [&] { Wheel(-1, 150, 150); }, 32},
        {"again", [&] { Wheel(-1, 150, 150); }, 64},
        {"wheel away", [&] { Wheel(1, 150, 150); }, 32},
        {"end arrow", [&] { Click(294, 104); }, 64},
        {"start arrow", [&] { Click(294, 196); }, 32},
        {"track below the thumb: a page less a step", [&] { Click(294, 120); }, 100},
        {"step 10 and the end arrow", [&] { CtlViewSetStep(view, 10); Click(294, 104); }, 110},
        {"set position", [&] { CtlViewSetScrollValue3(view, 7); }, 7},
        {"past the end", [&] { CtlViewSetScrollValue3(view, 1000); }, 301},
        {"make visible: the page's top", [&] {
             FrameRectF r = {0, 390, 10, 400};
             CtlViewMakeVisible(view, &r);
         }, 0},
        {"make visible: a span near the bottom", [&] {
             FrameRectF r = {0, 20, 10, 40};
             CtlViewMakeVisible(view, &r);
         }, 280},
    };
    for (auto& k : cases) {
        k.act();
        settle();
        EXPECT_EQ(k.pos, V(view).pos) << k.what;
        // The page moves up by the position.
        EXPECT_NEAR(top + (float)k.pos, RectOf(page).y1, 0.51f) << k.what;
    }
}

TEST_F(CtlView, PageNotificationsComeOutAndUnknownMessagesGoIn) {
    unsigned view = View(RB, {150, 400});
    unsigned page = CtlViewGetPage(view);
    Trace();
    FrameNotify(page, 12, 1, 2);
    EXPECT_EQ("view:12:1:2", Trace());

    uint32_t out = 0;
    FrameSendMessage(view, 70, 5, (uintptr_t)&out);
    FrameSendMessage(view, 0x12345, 6, 0);
    EXPECT_EQ(77u, out);
    ASSERT_EQ(2u, s_pageMessages.size());
    EXPECT_EQ("70:5", s_pageMessages[0]);
    EXPECT_EQ("74565:6", s_pageMessages[1]);

    // A page that grows tells the owner, with the bars before and after.
    s_wanted[page] = {150, 600};
    CtlViewChange change = {};
    bool told = false;
    m_onNotify = [&](const FrameNotifyRecord& n) {
        if (n.frameId == view && n.notifyId == CTL_VIEW_NOTIFY_CHANGED) {
            change = *reinterpret_cast<const CtlViewChange*>(n.param1);
            told = true;
        }
    };
    FrameRelayout(page);
    Step();
    ASSERT_TRUE(told);
    EXPECT_EQ(400, (int)change.pageBefore[1]);
    EXPECT_EQ(600, (int)change.pageAfter[1]);
    EXPECT_EQ(400, change.vBefore.max);
    EXPECT_EQ(600, change.vAfter.max);
}

TEST_F(CtlView, OneBarPerAxisIsAPreconditionOfCreation) {
    struct {
        unsigned styles;
        const char* expression;
    } cases[] = {
        {CTL_VIEW_STYLE_SCROLL_ON_LEFT | CTL_VIEW_STYLE_SCROLL_ON_RIGHT,
         "!(FrameTestStyles(m_frame, CTL_VIEW_STYLE_SCROLL_ON_LEFT) && FrameTestStyles(m_frame, "
         "CTL_VIEW_STYLE_SCROLL_ON_RIGHT))"},
        {CTL_VIEW_STYLE_SCROLL_ON_BOTTOM | CTL_VIEW_STYLE_SCROLL_ON_TOP,
         "!(FrameTestStyles(m_frame, CTL_VIEW_STYLE_SCROLL_ON_BOTTOM) && FrameTestStyles(m_frame, "
         "CTL_VIEW_STYLE_SCROLL_ON_TOP))"},
    };
    for (auto& k : cases) {
        AssertCapture asserts;
        unsigned view = FrameCreate(m_dialog, k.styles, 0, CtlViewProc, nullptr, nullptr);
        EXPECT_TRUE(asserts.saw(k.expression));
        FrameDestroy(view);
    }
}

TEST_F(CtlView, HeaderStandsAboveThePageColumns) {
    unsigned view = View(RB, {150, 400});
    FrameSizeF header = {0, 20};
    CtlViewCreateHeader(view, 0, PageProc, &header);
    Step();
    unsigned head = CtlViewGetHeader(view);
    ASSERT_NE(0u, head);
    FrameRectF h = RectOf(head), content = RectOf(FrameGetChild(view, CTL_VIEW_CHILD_CONTENT));
    EXPECT_NEAR(200, h.y1, 0.01f);
    EXPECT_NEAR(180, h.y0, 0.01f);
    // Over the page's columns only: the vertical bar and its gap are not under it.
    EXPECT_NEAR(100, h.x0, 0.01f);
    EXPECT_NEAR(284, h.x1, 0.01f);
    EXPECT_NEAR(180, content.y1, 0.01f);
    EXPECT_EQ(80, V(view).size);

    // Its notifications stay inside the view.
    Trace();
    FrameNotify(head, 9, 1, 1);
    EXPECT_EQ("", Trace());

    CtlViewShowHeader(view, false);
    Step();
    EXPECT_NEAR(200, RectOf(FrameGetChild(view, CTL_VIEW_CHILD_CONTENT)).y1, 0.01f);
    EXPECT_EQ(100, V(view).size);
}
