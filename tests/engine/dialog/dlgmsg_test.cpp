// Message boxes on the game window, driven by keys and clicks: the style
// words and the buttons, keys and notifications they give (first matching
// row of the set table), the buttons' order from the left, the focus the
// box clears, boxes kept open and boxes their parent destroys during the
// notification, the check box, links in the message, the icon image the
// style picks from the shared list, the skin classes and the size query.
#include <algorithm>
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/event/event.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "engine/gr/grtex.h"
#include "engine/gr/img/imgfmt.h"
#include "engine/text/text.h"
#include "support/screentest.h"
#include "support/testbmp.h"

namespace {

enum : unsigned { STR_MESSAGE, STR_YES, STR_NO, STR_OK, STR_CANCEL, STR_CHECK, STR_LINK, STR_LONG };

const uint32_t ICON_COLOURS[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};

bool Near(uint32_t a, uint32_t b, int tolerance = 24) {
    return TestColourNear(a, b, tolerance);
}

int SkinButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return FrameDefProc(hdr, param1, param2);
}
int SkinTextProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return FrameDefProc(hdr, param1, param2);
}
// A box class of the game's kind: the skin query answered.
int SkinnedBoxProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        reinterpret_cast<FrameClassQuery*>(param1)->baseProc = DlgMsgProc;
        return 0;
    }
    if (hdr->msgId == DLG_MSG_MSG_SKIN && param2) {
        DlgMsgSkin* skin = reinterpret_cast<DlgMsgSkin*>(param2);
        skin->buttonClass = SkinButtonProc;
        skin->textClass = SkinTextProc;
    }
    return FrameDefProc(hdr, param1, param2);
}

class CtlMsgBox : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        std::wstring sentence =
            L"A longer message that has to wrap over several lines of the box because it is far wider than "
            L"the width the box allows for its message text. ";
        SetStrings(0, {L"Save the changes?", L"Yes", L"No", L"Ok", L"Cancel", L"Do not ask again",
                       L"Read <a=5>the rules</a> first.",
                       sentence + sentence + sentence + sentence});
    }
    void TearDown() override {
        DlgMsgReleaseImageList(EventHdr{}, nullptr);
        ScreenTest::TearDown();
        for (void* h : m_handles)
            HandleClose(h);
    }
    // A labelled box of the styles, laid out at its measured size.
    unsigned Box(unsigned styles, unsigned message = STR_MESSAGE, FRAMEPROC proc = DlgMsgProc) {
        unsigned box = FrameCreate(m_dialog, styles, 7, proc, (void*)TextEncodeId(message), nullptr);
        EXPECT_NE(0u, box);
        Name(box, "box");
        FrameSendMessage(box, DLG_MSG_MSG_LABEL_2, (uintptr_t)TextEncodeId(STR_CANCEL), 0);
        FrameSendMessage(box, DLG_MSG_MSG_LABEL_4, (uintptr_t)TextEncodeId(STR_NO), 0);
        FrameSendMessage(box, DLG_MSG_MSG_LABEL_5, (uintptr_t)TextEncodeId(STR_OK), 0);
        FrameSendMessage(box, DLG_MSG_MSG_LABEL_6, (uintptr_t)TextEncodeId(STR_YES), 0);
        FrameSendMessage(box, DLG_MSG_MSG_LABEL_CHECK, (uintptr_t)TextEncodeId(STR_CHECK), 0);
        SettleTexts();
        Step();
        FrameSizeF unlimited = {0, 0};
        FrameSizeF size = FrameCalcDims(box, &unlimited);
        FramePointF at = {200, 200};
        FrameSetPlacementEx(box, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
        Step();
        Step();
        return box;
    }
    // The push buttons from left to right, as child ids.
    static std::string Order(unsigned box) {
        std::vector<std::pair<float, unsigned>> placed;
        for (unsigned id : {2u, 4u, 5u, 6u})
            if (unsigned b = FrameGetChild(box, id))
                placed.push_back({RectOf(b).x0, id});
        std::sort(placed.begin(), placed.end());
        std::string out;
        for (auto& p : placed)
            out += (out.empty() ? "" : " ") + std::to_string(p.second);
        return out;
    }
    std::vector<void*> m_handles;
};

}  // namespace

TEST_F(CtlMsgBox, StyleWordsGiveButtonsAndKeys) {
    // For each style word: the buttons from the left, and the trace of
    // Enter, keypad-less Space and Escape pressed on a fresh box each
    // ("-" when the key clicks nothing).  A choice closes the box.
    const unsigned OK = DLG_MSG_STYLE_BTN_OK, CANCEL = DLG_MSG_STYLE_BTN_CANCEL, YES = DLG_MSG_STYLE_BTN_YES,
                   NO = DLG_MSG_STYLE_BTN_NO;
    struct {
        const char* name;
        unsigned styles;
        const char* order;
        const char* enter;
        const char* space;
        const char* escape;
    } cases[] = {
        {"none", 0, "2", "box:7:0:0", "box:7:0:0", "box:7:0:0"},
        {"cancel alone", CANCEL, "2", "box:7:0:0", "box:7:0:0", "box:7:0:0"},
        {"yes alone", YES, "2", "box:7:0:0", "box:7:0:0", "box:7:0:0"},
        {"ok", OK, "5", "box:10:0:0", "box:10:0:0", "box:10:0:0"},
        {"ok cancel", OK | CANCEL, "5 2", "box:10:0:0", "box:10:0:0", "box:7:0:0"},
        {"yes no", YES | NO, "6 4", "box:11:0:0", "box:11:0:0", "box:9:0:0"},
        {"yes no cancel", YES | NO | CANCEL, "6 4 2", "box:11:0:0", "box:11:0:0", "box:7:0:0"},
        {"ok yes no", OK | YES | NO, "6 4", "box:11:0:0", "box:11:0:0", "box:9:0:0"},
        {"all", OK | YES | NO | CANCEL, "5 2", "box:10:0:0", "box:10:0:0", "box:7:0:0"},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        const unsigned scans[3] = {SCAN_ENTER, SCAN_SPACE, SCAN_ESCAPE};
        const char* want[3] = {k.enter, k.space, k.escape};
        for (unsigned i = 0; i < 3; ++i) {
            unsigned box = Box(k.styles);
            if (i == 0) {
                EXPECT_EQ(k.order, Order(box));
            }
            Trace();
            Key(scans[i]);
            Step();
            EXPECT_EQ(want[i], Trace()) << "key " << i;
            EXPECT_FALSE(FrameIsValid(box)) << "key " << i;
            if (FrameIsValid(box))
                FrameDestroy(box);
        }
    }
}

TEST_F(CtlMsgBox, ButtonsClickedByMouseNoKeyOnTheMiddleOne) {
    unsigned box = Box(DLG_MSG_STYLE_BTN_YES | DLG_MSG_STYLE_BTN_NO | DLG_MSG_STYLE_BTN_CANCEL |
                       DLG_MSG_STYLE_KEEP_OPEN);
    unsigned no = FrameGetChild(box, DLG_MSG_CHILD_BTN_4);
    ASSERT_NE(0u, no);
    EXPECT_EQ(0u, FrameTestStyles(no, CTL_BTN_STYLE_DEFAULT | CTL_BTN_STYLE_CANCEL | CTL_STYLE_TABSTOP));
    Trace();
    for (unsigned id : {6u, 4u, 2u})
        Click(FrameGetChild(box, id));
    EXPECT_EQ("box:11:0:0 box:9:0:0 box:7:0:0", Trace());
    EXPECT_TRUE(FrameIsValid(box));     // kept open: the owner destroys it

    // The owner destroys the box while it handles the notification: the
    // box does not destroy itself a second time.
    unsigned seen = 0;
    m_onNotify = [&](const FrameNotifyRecord& n) {
        if (n.frameId == box && n.notifyId == DLG_MSG_NOTIFY_BTN_6) {
            ++seen;
            FrameDestroy(box);
        }
    };
    Key(SCAN_ENTER);
    Step();
    m_onNotify = nullptr;
    EXPECT_EQ(1u, seen);
    EXPECT_FALSE(FrameIsValid(box));

    // The same without KEEP_OPEN.
    box = Box(DLG_MSG_STYLE_BTN_OK);
    Trace();
    m_onNotify = [&](const FrameNotifyRecord& n) {
        if (n.frameId == box && n.notifyId == DLG_MSG_NOTIFY_BTN_5)
            FrameDestroy(box);
    };
    Click(FrameGetChild(box, DLG_MSG_CHILD_BTN_5));
    m_onNotify = nullptr;
    EXPECT_FALSE(FrameIsValid(box));
    EXPECT_EQ("box:10:0:0", Trace());
}

TEST_F(CtlMsgBox, FocusIsClearedAndNoChildIsATabStop) {
    unsigned box = Box(DLG_MSG_STYLE_BTN_OK | DLG_MSG_STYLE_BTN_CANCEL | DLG_MSG_STYLE_BTN_CHECK |
                       DLG_MSG_STYLE_ICON_0);
    EXPECT_EQ(FRAME_STYLE_MODAL | FRAME_STYLE_POPUP, FrameTestStyles(box, FRAME_STYLE_MODAL | FRAME_STYLE_POPUP));
    for (unsigned c = FrameGetRelation(box, FRAME_REL_CHILD_FIRST, 0); c;
         c = FrameGetRelation(box, FRAME_REL_CHILD_NEXT, c))
        EXPECT_EQ(0u, FrameTestStyles(c, CTL_STYLE_TABSTOP)) << FrameGetChildId(c);
    FrameSetFocus(box);
    Step();
    EXPECT_EQ(0u, FrameGetFocus());
    Trace();
    Key(SCAN_ESCAPE);
    Step();
    EXPECT_EQ("box:7:0:0", Trace());
}

TEST_F(CtlMsgBox, CheckBoxReportsAndNeverCloses) {
    unsigned box = Box(DLG_MSG_STYLE_BTN_CHECK);
    unsigned check = FrameGetChild(box, DLG_MSG_CHILD_CHECK);
    ASSERT_NE(0u, check);
    Trace();
    Click(check);
    Click(check);
    EXPECT_EQ("box:8:1:0 box:8:0:0", Trace());
    EXPECT_TRUE(FrameIsValid(box));

    uint32_t checked = 7;
    FrameSendMessage(box, DLG_MSG_MSG_SET_CHECKED, 1, 0);
    FrameSendMessage(box, DLG_MSG_MSG_GET_CHECKED, 0, (uintptr_t)&checked);
    EXPECT_EQ(1u, checked);
    EXPECT_EQ("", Trace());         // set by message: no notification

    // The check box sits above the button, the message above it.
    FrameRectF c = RectOf(check), b = RectOf(FrameGetChild(box, DLG_MSG_CHILD_BTN_2));
    FrameRectF t = RectOf(FrameGetChild(box, DLG_MSG_CHILD_TEXT));
    EXPECT_GE(c.y0, b.y1 + 10 - 0.01f);
    EXPECT_GE(t.y0, c.y1 + 16 - 0.01f);

    // A box without a check box refuses the check messages.
    unsigned plain = Box(0);
    AssertCapture capture;
    checked = 7;
    FrameSendMessage(plain, DLG_MSG_MSG_GET_CHECKED, 0, (uintptr_t)&checked);
    FrameSendMessage(plain, DLG_MSG_MSG_SET_CHECKED, 1, 0);
    FrameSendMessage(box, DLG_MSG_MSG_GET_CHECKED, 0, 0);
    ASSERT_EQ(3u, capture.count());
    EXPECT_EQ("FrameTestStyles(frameId, DLG_MSG_STYLE_BTN_CHECK)", capture.entries()[0].expression);
    EXPECT_EQ("FrameTestStyles(frameId, DLG_MSG_STYLE_BTN_CHECK)", capture.entries()[1].expression);
    EXPECT_EQ("isChecked", capture.entries()[2].expression);
    EXPECT_EQ(7u, checked);
    // Labels of buttons the box lacks, and an icon it lacks, do nothing.
    FrameSendMessage(plain, DLG_MSG_MSG_LABEL_5, (uintptr_t)TextEncodeId(STR_OK), 0);
    CtlImgImage image = {};
    FrameSendMessage(plain, DLG_MSG_MSG_SET_ICON, (uintptr_t)&image, 0);
    EXPECT_EQ(3u, capture.count());
}

TEST_F(CtlMsgBox, LinkInTheMessageClosesWithItsValue) {
    unsigned box = Box(DLG_MSG_STYLE_BTN_OK, STR_LINK);
    unsigned page = CtlViewGetPage(FrameGetChild(box, DLG_MSG_CHILD_TEXT));
    ASSERT_NE(0u, page);
    unsigned anchor = 0;
    for (unsigned c = FrameGetRelation(page, FRAME_REL_CHILD_FIRST, 0); c && !anchor;
         c = FrameGetRelation(page, FRAME_REL_CHILD_NEXT, c))
        if (FrameGetChildId(c) == CTL_TEXTML_CHILD_ANCHOR)
            anchor = c;
    ASSERT_NE(0u, anchor);
    Trace();
    Click(anchor);
    EXPECT_EQ("box:6:5:0", Trace());
    EXPECT_FALSE(FrameIsValid(box));
}

TEST_F(CtlMsgBox, IconShowsTheImageTheStylePicks) {
    HFrameImageList list = FrameImageListCreateFromTexture(GR_FORMAT_ARGB_8888, 7, 0x12, {16, 16}, 0);
    ASSERT_NE(nullptr, list);
    m_handles.push_back(list);
    std::vector<uint32_t> texels(64 * 16);
    for (unsigned y = 0; y < 16; ++y)
        for (unsigned x = 0; x < 64; ++x)
            texels[y * 64 + x] = x < 48 ? ICON_COLOURS[x / 16] : 0xFF000000u;
    void* bits[1] = {texels.data()};
    HGrTexture art = GrTextureCreate(bits, GR_FORMAT_ARGB_8888, {64, 16}, 1, 0);
    ASSERT_NE(nullptr, art);
    m_handles.push_back(art);
    for (unsigned i = 0; i < 3; ++i) {
        ASSERT_EQ(i, FrameImageListAllocImage(list));
        FrameImageListDraw(list, i, art, {16 * i, 0}, 0, 0);
    }
    {
        AssertCapture capture;
        DlgMsgSetImageList(nullptr);
        EXPECT_TRUE(capture.saw("imageList"));
    }
    DlgMsgSetImageList(list);
    DlgMsgSetImageList(list);       // again: one reference, one quit handler

    struct {
        unsigned styles;
        unsigned image;
    } cases[] = {
        {DLG_MSG_STYLE_ICON_0, 0},
        {DLG_MSG_STYLE_ICON_1, 1},
        {DLG_MSG_STYLE_ICON_2, 2},
        {DLG_MSG_STYLE_ICON_0 | DLG_MSG_STYLE_ICON_1, 0},
        {DLG_MSG_STYLE_ICON_2 | DLG_MSG_STYLE_ICON_0, 2},
        {DLG_MSG_STYLE_ICON_2 | DLG_MSG_STYLE_ICON_1, 2},
    };
    for (auto& k : cases) {
        unsigned box = Box(k.styles);
        unsigned icon = FrameGetChild(box, DLG_MSG_CHILD_ICON);
        ASSERT_NE(0u, icon);
        FrameRectF r = RectOf(icon), all = RectOf(box);
        EXPECT_FLOAT_EQ(56.0f, r.x1 - r.x0);
        EXPECT_FLOAT_EQ(56.0f, r.y1 - r.y0);
        EXPECT_FLOAT_EQ(all.x0, r.x0);      // top-left corner
        EXPECT_FLOAT_EQ(all.y1, r.y1);
        EXPECT_GE(RectOf(FrameGetChild(box, DLG_MSG_CHILD_TEXT)).x0, r.x1 + 10 - 0.01f);
        FramePointF c = CentreOf(icon);
        uint32_t got = PixelAt(Screen(), c.x, c.y);
        EXPECT_TRUE(Near(ICON_COLOURS[k.image], got)) << std::hex << k.styles << ": " << got;
        FrameDestroy(box);
    }

    // The quit event lets the list go: a new box's icon stays empty.
    DlgMsgReleaseImageList(EventHdr{}, nullptr);
    unsigned box = Box(DLG_MSG_STYLE_ICON_0);
    FramePointF c = CentreOf(FrameGetChild(box, DLG_MSG_CHILD_ICON));
    EXPECT_FALSE(Near(ICON_COLOURS[0], PixelAt(Screen(), c.x, c.y)));
}

TEST_F(CtlMsgBox, SkinClassesArePushedOnTheChildren) {
    unsigned box = Box(DLG_MSG_STYLE_BTN_YES | DLG_MSG_STYLE_BTN_NO | DLG_MSG_STYLE_BTN_CANCEL |
                           DLG_MSG_STYLE_BTN_CHECK,
                       STR_MESSAGE, SkinnedBoxProc);
    for (unsigned id : {2u, 3u, 4u, 6u})
        EXPECT_TRUE(FrameHasClass(FrameGetChild(box, id), SkinButtonProc)) << id;
    EXPECT_TRUE(FrameHasClass(FrameGetChild(box, DLG_MSG_CHILD_TEXT), SkinTextProc));
    EXPECT_FALSE(FrameHasClass(FrameGetChild(box, DLG_MSG_CHILD_TEXT), SkinButtonProc));
    unsigned plain = Box(DLG_MSG_STYLE_BTN_OK);
    EXPECT_FALSE(FrameHasClass(FrameGetChild(plain, DLG_MSG_CHILD_BTN_5), SkinButtonProc));
}

TEST_F(CtlMsgBox, SizeQuery) {
    // A one-line message with one button is raised to 330 x 130; a long one
    // wraps at the width limit (plus 40 with an icon; 560 when wide).
    struct {
        unsigned styles;
        unsigned message;
        float minW, maxW, minH;
    } cases[] = {
        {0, STR_MESSAGE, 330, 330, 130},
        {0, STR_LONG, 330, 360, 130},
        {DLG_MSG_STYLE_ICON_0, STR_LONG, 330, 400, 130},
        {DLG_MSG_STYLE_WIDE, STR_LONG, 360, 560, 130},
    };
    float heights[4] = {};
    for (unsigned i = 0; i < 4; ++i) {
        auto& k = cases[i];
        unsigned box = Box(k.styles, k.message);
        FrameSizeF unlimited = {0, 0};
        FrameSizeF got = FrameCalcDims(box, &unlimited);
        EXPECT_GE(got.w, k.minW) << i;
        EXPECT_LE(got.w, k.maxW + 0.01f) << i;
        EXPECT_GE(got.h, k.minH) << i;
        heights[i] = got.h;
        // Laid out at that size, the message fits inside the box.
        FrameRectF all = RectOf(box), text = RectOf(FrameGetChild(box, DLG_MSG_CHILD_TEXT));
        EXPECT_FLOAT_EQ(got.w, all.x1 - all.x0) << i;
        EXPECT_LE(text.x1, all.x1 + 0.01f) << i;
        FrameDestroy(box);
    }
    EXPECT_FLOAT_EQ(130.0f, heights[0]);
    EXPECT_GT(heights[1], heights[3]);      // the wide box wraps into fewer lines
}
