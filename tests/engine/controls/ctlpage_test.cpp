// Page controls on the game window: tab widths capped to share one row
// (five 100-wide tabs in 300 units get 60 each) or wrapped into rows;
// a tab click selects its page with notification 6; codes and their
// complements; HIDE_SINGLE_TAB shows no row for one page and replaces the
// pushed looks when a second page arrives.
#include <string>
#include <vector>

#include "engine/controls/ctl.h"
#include "engine/controls/ctlpage.h"
#include "engine/controls/ctlsend.h"
#include "engine/frame/framerect.h"
#include "support/screentest.h"

namespace {

float g_tabWidth = 100.0f;

// Tab look: a fixed wanted width.
int WideTab(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_SIZE_QUERY && param1) {
        FrameDefProc(hdr, param1, param2);
        *reinterpret_cast<const FrameSizeQuery*>(param1)->result = {g_tabWidth, 20.0f};
        return 1;
    }
    return FrameDefProc(hdr, param1, param2);
}
int SingleTabLook(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return WideTab(hdr, param1, param2);
}
int PageLook(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return FrameDefProc(hdr, param1, param2);
}
int SinglePageLook(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return FrameDefProc(hdr, param1, param2);
}

// The skin of the control: answers the metrics, with other looks in
// single-tab mode.
int Skin(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == CTL_PAGE_MSG_METRICS && param2) {
        CtlPageMetrics* m = reinterpret_cast<CtlPageMetrics*>(param2);
        *m = {param1 ? SinglePageLook : PageLook, param1 ? SingleTabLook : WideTab, 0.0f, 0.0f, 2.0f, 20.0f, 0.0f};
        return 0;
    }
    return FrameDefProc(hdr, param1, param2);
}

class CtlPage : public ScreenTest {
protected:
    unsigned Control(unsigned styles, float width, unsigned pages) {
        unsigned c = Create("pages", CtlPageProc, {100, 100, 100 + width, 300}, styles);
        FramePushClass(c, Skin, 0);
        for (unsigned i = 0; i < pages; ++i) {
            CtlPageItem item = {nullptr, 0, (int)i, nullptr, nullptr};
            EXPECT_NE(0u, CtlPageAdd(c, &item));
        }
        Step();
        Trace();
        return c;
    }
    static FrameRectF TabRect(unsigned control, int code) {
        return RectOf(FrameGetChild(control, ~(unsigned)code));
    }
};

}  // namespace

TEST_F(CtlPage, TabRowsCapOrWrap) {
    struct {
        const char* what;
        unsigned styles;
        float width, tabWidth;     // tab content width; the button adds 4 units each side
        unsigned tabs;
        float expectWidth;
        unsigned rows;
    } cases[] = {
        {"five 100-wide tabs in 300: a / count", 0, 300, 92, 5, 60, 1},
        {"room for all", 0, 600, 92, 5, 100, 1},
        {"wrapped keep their width", CTL_PAGE_STYLE_WRAP, 300, 92, 5, 100, 2},
        {"single tab fits", 0, 300, 92, 1, 100, 1},
    };
    for (auto& k : cases) {
        g_tabWidth = k.tabWidth;
        unsigned c = Control(k.styles, k.width, k.tabs);
        float top = RectOf(c).y1;
        float lowest = top;
        for (unsigned i = 0; i < k.tabs; ++i) {
            FrameRectF r = TabRect(c, (int)i);
            EXPECT_NEAR(k.expectWidth, r.x1 - r.x0, 0.01f) << k.what << " tab " << i;
            if (r.y0 < lowest)
                lowest = r.y0;
        }
        EXPECT_NEAR(top - 20.0f * (float)k.rows, lowest, 0.01f) << k.what;
        // The page fills what the rows and the gap leave.
        FrameRectF page = RectOf(FrameGetChild(c, 0));
        EXPECT_NEAR(lowest - 2.0f, page.y1, 0.01f) << k.what;
        FrameDestroy(c);
    }
}

TEST_F(CtlPage, TabClickSelectsItsPage) {
    unsigned c = Control(0, 400, 3);
    EXPECT_EQ(0u, CtlGetValue73(c));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(c, 0)));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(c, 2)));
    EXPECT_EQ(FrameGetChild(c, 2), CtlGetKeyValue74(c, 2));
    EXPECT_EQ(2u, CtlGetKeyValue75(c, (uintptr_t)(intptr_t)~2));

    Click(FrameGetChild(c, ~2u));
    Step();
    EXPECT_EQ(2u, CtlGetValue73(c));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(c, 2)));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(c, 0)));
    EXPECT_EQ("pages:6:2:0", Trace());

    // Selecting by message tells nothing; a disabled tab does not select.
    CtlSetValue77(c, 1);
    EXPECT_EQ(1u, CtlGetValue73(c));
    CtlSetValue71(c, 0);
    EXPECT_EQ(0u, CtlGetKeyValue76(c, 0));
    Click(FrameGetChild(c, ~0u));
    Step();
    EXPECT_EQ(1u, CtlGetValue73(c));
    EXPECT_EQ("", Trace());
    CtlPageEnable(c, 0);
    EXPECT_EQ(1u, CtlGetKeyValue76(c, 0));

    // Codes used the wrong way round are refused.
    AssertCapture asserts;
    CtlPageItem bad = {nullptr, 0, -3, nullptr, nullptr};
    EXPECT_EQ(0u, CtlPageAdd(c, &bad));
    EXPECT_TRUE(asserts.saw("!IsBtnCode(item.code)"));
    CtlSetValue77(c, (uintptr_t)(intptr_t)-1);
    EXPECT_TRUE(asserts.saw("!IsBtnCode(code)"));
    EXPECT_EQ(1u, CtlGetValue73(c));
}

TEST_F(CtlPage, HideSingleTabUntilASecondPage) {
    unsigned c = Control(CTL_PAGE_STYLE_HIDE_SINGLE_TAB, 400, 1);
    unsigned tab0 = FrameGetChild(c, ~0u), page0 = FrameGetChild(c, 0);
    EXPECT_FALSE(FrameIsShown(tab0));
    EXPECT_TRUE(FrameHasClass(tab0, SingleTabLook));
    EXPECT_TRUE(FrameHasClass(page0, SinglePageLook));
    EXPECT_NEAR(RectOf(c).y1, RectOf(page0).y1, 0.01f) << "no row: the page takes the whole height";

    CtlPageItem item = {nullptr, 0, 1, nullptr, nullptr};
    CtlPageAdd(c, &item);
    Step();
    EXPECT_TRUE(FrameIsShown(tab0));
    EXPECT_TRUE(FrameHasClass(tab0, WideTab));
    EXPECT_FALSE(FrameHasClass(tab0, SingleTabLook));
    EXPECT_TRUE(FrameHasClass(page0, PageLook));
    EXPECT_FALSE(FrameHasClass(page0, SinglePageLook));
    EXPECT_NEAR(RectOf(c).y1 - 22.0f, RectOf(page0).y1, 0.01f);
}
