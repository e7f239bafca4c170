// The controls together on one dialog of the game window: a button, a
// check box, a radio group, texts, selectable rows, a view with its scroll
// bar and a mark-up text with an image and a link.  The drawn frame is read
// back from the device, saved as controls.bmp in the build folder for a
// person to look at, and checked at a few places whose colours the
// controls fix.
#include <string>
#include <vector>

#include "engine/controls/ctl.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlscroll.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctltextsel.h"
#include "engine/controls/ctlview.h"
#include "engine/text/text.h"
#include "support/screentest.h"
#include "support/testbmp.h"

namespace {

class CtlScreenshot : public ScreenTest {
protected:
    // Whether any pixel of the rectangle (root units) is near the colour.
    bool Shows(const std::vector<uint32_t>& screen, FrameRectF r, uint32_t color) const {
        for (float y = r.y0 + 0.5f; y < r.y1; y += 1.0f)
            for (float x = r.x0 + 0.5f; x < r.x1; x += 1.0f)
                if (TestColourNear(PixelAt(screen, x, y), color, 12))
                    return true;
        return false;
    }
};

}  // namespace

TEST_F(CtlScreenshot, OneDialogWithEveryControl) {
    std::vector<uint32_t> blue(16 * 16, 0xFF2040E0u);
    std::wstring art = m_dir.file(L"blue.bmp");
    ASSERT_TRUE(TestBmpWriteArgb(std::string(art.begin(), art.end()), blue.data(), 16, 16));
    SetStrings(0, {L"Mark-up text with <b>bold</b> words,<br>an image <img=0 size=(24,24)> in the flow"
                   L"<br>and a <a=3>link</a> to follow."});

    unsigned button = Create("button", CtlBtnProc, {40, 690, 160, 720}, CTL_STYLE_TABSTOP);
    CtlBtnSetText(button, L"_Accept");
    unsigned check = Create("check", CtlBtnProc, {40, 650, 240, 670}, CTL_STYLE_TABSTOP | CTL_BTN_STYLE_CHECK);
    CtlBtnSetText(check, L"Check box");
    CtlSetValue71(check, 1);
    unsigned radio1 = Create("radio1", CtlBtnProc, {40, 620, 240, 640},
                             CTL_STYLE_TABSTOP | CTL_BTN_STYLE_RADIO | CTL_BTN_STYLE_GROUP);
    CtlBtnSetText(radio1, L"First choice");
    unsigned radio2 = Create("radio2", CtlBtnProc, {40, 596, 240, 616}, CTL_STYLE_TABSTOP | CTL_BTN_STYLE_RADIO);
    CtlBtnSetText(radio2, L"Second choice");
    CtlSetValue71(radio2, 1);
    unsigned label = Create("label", CtlTextProc, {40, 560, 360, 580});
    CtlTextSetText(label, L"A plain text label");

    const wchar_t* rows[] = {L"row 1: apples", L"row 2: pears", L"row 3: plums"};
    unsigned row[3] = {};
    for (unsigned i = 0; i < 3; ++i) {
        row[i] = Create(("row" + std::to_string(i)).c_str(), CtlTextSelectableProc,
                        {40, 520 - 22.0f * (float)i, 300, 540 - 22.0f * (float)i});
        FrameSendMessage(row[i], CTL_TEXTSEL_MSG_SET_TEXT, (uintptr_t)rows[i], 0);
    }
    FrameSendMessage(row[1], CTL_TEXTSEL_MSG_SELECT, 0, 0);

    // A view whose page, a long text, is taller than the view.
    unsigned view = Create("view", CtlViewProc, {420, 460, 620, 600},
                           CTL_VIEW_STYLE_SCROLL_ON_RIGHT | CTL_VIEW_STYLE_SCROLL_ON_BOTTOM);
    CtlViewCreateContent(view, 0, CtlTextProc, nullptr);
    unsigned page = CtlViewGetPage(view);
    ASSERT_NE(0u, page);
    std::wstring lines;
    for (int i = 1; i <= 16; ++i)
        lines += L"Line " + std::to_wstring(i) + L" of the page\n";
    CtlTextSetText(page, lines.c_str());

    unsigned ml = Create("markup", CtlTextMlProc, {40, 260, 380, 420});
    const wchar_t* names[1] = {art.c_str()};
    CtlTextMlImages images = {TextEncodeId(0), 1, names};
    FrameSendMessage(ml, CTL_TEXTML_MSG_SET_CODED_IMAGES, (uintptr_t)&images, 0);

    auto child = [&](unsigned parent, unsigned childId) {
        for (unsigned c = FrameGetRelation(parent, FRAME_REL_CHILD_FIRST, 0); c;
             c = FrameGetRelation(parent, FRAME_REL_CHILD_NEXT, c))
            if (FrameGetChildId(c) == childId)
                return c;
        return 0u;
    };
    ASSERT_TRUE(StepUntil([&] {
        return child(ml, CTL_TEXTML_CHILD_IMAGE) && child(ml, CTL_TEXTML_CHILD_ANCHOR) &&
               FrameGetChild(view, CTL_VIEW_CHILD_VSCROLL);
    })) << child(ml, CTL_TEXTML_CHILD_IMAGE) << " " << child(ml, CTL_TEXTML_CHILD_ANCHOR) << " "
        << FrameGetChild(view, CTL_VIEW_CHILD_VSCROLL) << " page " << RectOf(page).y0 << " " << RectOf(page).y1;
    unsigned image = child(ml, CTL_TEXTML_CHILD_IMAGE);
    unsigned link = child(ml, CTL_TEXTML_CHILD_ANCHOR);
    unsigned bar = FrameGetChild(view, CTL_VIEW_CHILD_VSCROLL);

    std::vector<uint32_t> screen;
    ASSERT_TRUE(StepUntil([&] {
        screen = Screen();
        FramePointF c = CentreOf(image);
        return TestColourNear(PixelAt(screen, c.x, c.y), 0xFF2040E0u, 12);
    })) << "the mark-up image";
    EXPECT_TRUE(SaveScreen(screen, "controls.bmp"));

    // The link in the link colour, the bar's arrows, track and thumb in
    // theirs, the image in the flow, and every control drew something.
    EXPECT_TRUE(Shows(screen, RectOf(link), 0xFF64BEEBu)) << "link colour";
    FrameRectF b = RectOf(bar);
    float x = (b.x0 + b.x1) / 2;
    EXPECT_TRUE(TestColourNear(PixelAt(screen, x, b.y1 - 4), 0xFF606060u, 4)) << "start arrow";
    EXPECT_TRUE(TestColourNear(PixelAt(screen, x, b.y0 + 4), 0xFF606060u, 4)) << "end arrow";
    EXPECT_TRUE(Shows(screen, {x, b.y0 + 14, x + 1, b.y1 - 14}, 0xFF808080u)) << "thumb";
    EXPECT_TRUE(Shows(screen, {x, b.y0 + 14, x + 1, b.y1 - 14}, 0xFFC8C8C8u)) << "track";
    for (unsigned id : {button, check, radio1, radio2, label, row[0], row[1], row[2], page, ml}) {
        FrameRectF r = RectOf(id);
        bool drawn = false;
        for (float y = r.y0 + 0.5f; y < r.y1 && !drawn; y += 1.0f)
            for (float px = r.x0 + 0.5f; px < r.x1 && !drawn; px += 1.0f)
                drawn = !TestColourNear(PixelAt(screen, px, y), CLEAR, 2);
        EXPECT_TRUE(drawn) << NameOf(id);
    }

    // The link still answers a click on the screen as shown.
    Trace();
    Click(link);
    EXPECT_EQ("markup:7:3:0", Trace());
}
