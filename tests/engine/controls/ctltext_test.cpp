// Text, text-button and selectable-text controls on the game window:
// coded texts decoded through string files of the test archive and
// decoded again after a language change while plain texts stay; a late
// decode never replaces a plain text set meanwhile; colours read back from
// the device; the text button's click on press or on release over it, by
// mouse and by key; the selectable text's states, notifications and
// selection colours; its number column and the natural order of two
// controls.
#include <string.h>

#include <string>
#include <vector>

#include "engine/controls/ctl.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextbtn.h"
#include "engine/controls/ctltextsel.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "engine/text/text.h"
#include "support/screentest.h"
#include "support/testbmp.h"

namespace {

const FramePointF OUTSIDE = {900, 700};

class CtlText : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        SetStrings(0, {L"zero", L"Hello", L"World"});
        SetStrings(1, {L"null", L"Hallo", L"Welt"});
    }
    std::string Notes(bool withValues = true) {
        std::string text;
        for (const Notification& n : m_notifications)
            if (n.notifyId >= FRAME_NOTIFY_EX) {
                text += (text.empty() ? "" : " ") + NameOf(n.frameId) + ":" + std::to_string(n.notifyId);
                if (withValues)
                    text += ":" + std::to_string(n.value1) + ":" + std::to_string(n.value2);
            }
        Trace();
        return text;
    }
    static std::wstring TextOf(unsigned frameId) {
        SettleTexts();
        TArray<wchar_t> text;
        CtlTextGetText(frameId, &text);
        return text.Count() ? std::wstring(text.Ptr()) : L"<none>";
    }
    static std::wstring SelectableTextOf(unsigned frameId) {
        SettleTexts();
        TArray<wchar_t> text;
        CtlTextSelectableGetText(frameId, &text);
        return text.Count() ? std::wstring(text.Ptr()) : L"<none>";
    }
    static std::wstring ButtonTextOf(unsigned frameId) {
        SettleTexts();
        wchar_t buffer[32] = L"?";
        CtlTextBtnGetText(frameId, buffer, 32);
        return buffer;
    }
    unsigned Count(const std::vector<uint32_t>& screen, FrameRectF r, uint32_t colour) const {
        unsigned n = 0;
        for (float y = r.y0 + 0.5f; y < r.y1; y += 1.0f)
            for (float x = r.x0 + 0.5f; x < r.x1; x += 1.0f)
                n += TestColourNear(PixelAt(screen, x, y), colour, 8) ? 1 : 0;
        return n;
    }
};

}  // namespace

TEST_F(CtlText, DecodeAndLanguageChange) {
    // A plain text set while the coded one is still on its way stays.
    unsigned late = Create("late", CtlTextProc, {20, 200, 300, 230}, 0, (void*)TextEncodeId(2));
    CtlTextSetText(late, L"Mine");

    unsigned coded = Create("coded", CtlTextProc, {20, 600, 300, 630}, 0, (void*)TextEncodeId(1));
    unsigned plain = Create("plain", CtlTextProc, {20, 500, 300, 530});
    unsigned empty = Create("empty", CtlTextProc, {20, 400, 300, 430});
    unsigned button = Create("button", CtlTextBtnProc, {20, 300, 300, 330}, 0, (void*)TextEncodeId(2));
    unsigned row = Create("row", CtlTextSelectableProc, {320, 300, 600, 330}, 0, (void*)TextEncodeId(1));
    unsigned plainRow = Create("plainRow", CtlTextSelectableProc, {320, 260, 600, 290});
    CtlTextSetText(plain, L"Plain");
    FrameSendMessage(plainRow, CTL_TEXTSEL_MSG_SET_TEXT, reinterpret_cast<uintptr_t>(L"Row"), 0);
    EXPECT_EQ(L"", TextOf(empty));
    ASSERT_TRUE(SettleTexts());

    // Each control tells its parent with its own notification and the slot.
    std::string notes = Notes();
    for (const char* want : {"coded:6:0:0", "button:8:0:0", "row:9:0:0"})
        EXPECT_NE(std::string::npos, notes.find(want)) << notes;
    EXPECT_EQ(std::string::npos, notes.find("late:")) << notes;
    EXPECT_EQ(std::string::npos, notes.find("plainRow:")) << notes;
    EXPECT_EQ(L"Hello", TextOf(coded));
    EXPECT_EQ(L"Plain", TextOf(plain));
    EXPECT_EQ(L"Mine", TextOf(late));
    EXPECT_EQ(L"", TextOf(empty));
    EXPECT_EQ(L"World", ButtonTextOf(button));
    EXPECT_EQ(L"Hello", SelectableTextOf(row));
    EXPECT_EQ(L"Row", SelectableTextOf(plainRow));

    // The stored words: the coded string, then the display text.
    TArray<wchar_t> stored;
    FrameSendMessage(coded, CTLTEXT_MSG_GET_STORED, 0, reinterpret_cast<uintptr_t>(&stored));
    size_t codedLength = wcslen(stored.Ptr());
    ASSERT_EQ(codedLength + 1 + 6, stored.Count());
    EXPECT_EQ(L"Hello", std::wstring(stored.Ptr() + codedLength + 1));

    SetLanguage(1);
    ASSERT_TRUE(SettleTexts());
    notes = Notes();
    EXPECT_NE(std::string::npos, notes.find("coded:6:0:0")) << notes;
    EXPECT_EQ(L"Hallo", TextOf(coded));
    EXPECT_EQ(L"Welt", ButtonTextOf(button));
    EXPECT_EQ(L"Hallo", SelectableTextOf(row));
    EXPECT_EQ(L"Plain", TextOf(plain));
    EXPECT_EQ(L"Mine", TextOf(late));
    EXPECT_EQ(L"Row", SelectableTextOf(plainRow));
    EXPECT_EQ(L"", TextOf(empty));

    // Sizes follow the text: an empty one-line text is one line high.
    FrameSizeF size = FrameCalcDims(coded, nullptr);
    EXPECT_GT(size.w, 0.0f);
    EXPECT_EQ(FrameGetFontHeight(coded), size.h);
    EXPECT_EQ(0.0f, FrameCalcDims(empty, nullptr).h);
    unsigned line = Create("line", CtlTextProc, {20, 100, 300, 130}, CTLTEXT_STYLE_SINGLE_LINE);
    EXPECT_EQ(FrameGetFontHeight(line), FrameCalcDims(line, nullptr).h);
}

TEST_F(CtlText, ColoursReadBack) {
    FrameRectF r1 = {20, 600, 300, 630}, r2 = {20, 500, 300, 530};
    unsigned white = Create("white", CtlTextProc, r1);
    unsigned green = Create("green", CtlTextProc, r2);
    CtlTextSetText(white, L"Hello");
    CtlTextSetText(green, L"Hello");
    CtlSetValue74(green, 0xFF00FF00u);
    std::vector<uint32_t> s = Screen();
    unsigned inked = Count(s, r1, 0xFFFFFFFFu);
    EXPECT_GT(inked, 100u);
    EXPECT_EQ(inked, Count(s, r2, 0xFF00FF00u));
    uint32_t colour = 0;
    FrameSendMessage(green, CTLTEXT_MSG_GET_COLOR, 0, reinterpret_cast<uintptr_t>(&colour));
    EXPECT_EQ(0xFF00FF00u, colour);

    // Kept line models take the model colour over the text colour.
    FrameRectF r4 = {320, 600, 600, 630};
    unsigned model = Create("model", CtlTextProc, r4, CTLTEXT_STYLE_MODEL);
    CtlTextSetText(model, L"Hello");
    FrameSendMessage(model, CTLTEXT_MSG_SET_MODEL_COLOR, 0xFFFF0000u, 0);
    EXPECT_EQ(inked, Count(Screen(), r4, 0xFFFF0000u));

    // The text button: normal colour, the hover colour under the mouse;
    // its text effects (256) underline it.
    FrameRectF r3 = {20, 400, 300, 430};
    unsigned link = Create("link", CtlTextBtnProc, r3);
    CtlTextBtnSetText(link, L"Hello, and more", 5);
    s = Screen();
    unsigned underlined = Count(s, r3, CTL_TEXTBTN_COLOR_NORMAL);
    EXPECT_GT(underlined, inked);
    EXPECT_EQ(L"Hello", ButtonTextOf(link));
    MouseMove(CentreOf(link).x, CentreOf(link).y);
    s = Screen();
    EXPECT_EQ(underlined, Count(s, r3, CTL_TEXTBTN_COLOR_HOVER));
    EXPECT_EQ("link:7:1:0", Notes());
    MouseMove(OUTSIDE.x, OUTSIDE.y);
    EXPECT_EQ("link:7:0:0", Notes());
}

TEST_F(CtlText, TextButtonClicksOnPressOrRelease) {
    // Steps: d press inside, o move outside, u release; after each, the
    // click notifications ('|' between steps).
    struct {
        const char* name;
        unsigned styles;
        const char* steps;
        const char* clicks;
    } cases[] = {
        {"release", 0, "du", "|6"},
        {"release outside", 0, "dou", "||"},
        {"press", CTL_TEXTBTN_STYLE_CLICK_ON_PRESS, "du", "6|"},
        {"press, release outside", CTL_TEXTBTN_STYLE_CLICK_ON_PRESS, "dou", "6||"},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        unsigned b = Create("b", CtlTextBtnProc, {100, 100, 300, 130}, k.styles | CTL_STYLE_TABSTOP);
        CtlTextBtnSetText(b, L"Link", 100);
        Step();
        FramePointF in = CentreOf(b);
        Notes();
        std::string clicks;
        bool inside = true;
        for (const char* s = k.steps; *s; ++s) {
            if (*s == 'o')
                inside = false;
            FramePointF at = inside ? in : OUTSIDE;
            if (*s == 'd')
                MouseDown(0, at.x, at.y);
            else if (*s == 'u')
                MouseUp(0, at.x, at.y);
            else
                MouseMove(at.x, at.y);
            std::string step;
            for (const Notification& n : m_notifications)
                if (n.frameId == b && n.notifyId == CTL_TEXTBTN_NOTIFY_CLICKED)
                    step += std::to_string(n.notifyId);
            Trace();
            clicks += (s == k.steps ? "" : "|") + step;
        }
        EXPECT_EQ(k.clicks, clicks);

        // Keys of the focused button (the click gave it the focus): Enter
        // clicks on its press or release as the mouse does.
        MouseMove(OUTSIDE.x, OUTSIDE.y);
        Click(b);
        Notes();
        ASSERT_EQ(b, FrameGetFocus());
        KeyDown(SCAN_ENTER);
        EXPECT_EQ(k.styles ? "b:6:0:0" : "", Notes());
        KeyUp(SCAN_ENTER);
        EXPECT_EQ(k.styles ? "" : "b:6:0:0", Notes());
        FrameDestroy(b);
        Step();
    }
}

TEST_F(CtlText, SelectableStatesAndNotifications) {
    // The owner selects whatever asks (notification 7), as a list does.
    m_onNotify = [](const FrameNotifyRecord& n) {
        if (n.notifyId == CTL_TEXTSEL_NOTIFY_SELECT)
            FrameSendMessage(n.frameId, CTL_TEXTSEL_MSG_SELECT, 0, 0);
    };
    FrameRectF r1 = {100, 500, 400, 530};
    unsigned press = Create("press", CtlTextSelectableProc, r1);
    unsigned release = Create("release", CtlTextSelectableProc, {100, 400, 400, 430},
                              CTL_TEXTSEL_STYLE_ACTIVATE_ON_RELEASE);
    unsigned hover = Create("hover", CtlTextSelectableProc, {100, 300, 400, 330},
                            CTL_TEXTSEL_STYLE_HOVER_SELECT | CTL_TEXTSEL_STYLE_SINGLE_LINE);
    for (unsigned id : {press, release, hover})
        FrameSendMessage(id, CTL_TEXTSEL_MSG_SET_TEXT, reinterpret_cast<uintptr_t>(L"Item"), 0);
    Step();
    Notes();

    FramePointF p = CentreOf(press);
    MouseDown(0, p.x, p.y);
    EXPECT_EQ("press:7 press:8", Notes(false));
    EXPECT_EQ(1u, CtlGetValueOrZero74(press));
    MouseUp(0, p.x, p.y);
    EXPECT_EQ("", Notes(false));
    MouseDown(0, p.x, p.y);     // selected already: activated only
    MouseUp(0, p.x, p.y);
    EXPECT_EQ("press:8", Notes(false));

    FramePointF q = CentreOf(release);
    MouseDown(0, q.x, q.y);
    EXPECT_EQ("release:7", Notes(false));
    MouseUp(0, q.x, q.y);
    EXPECT_EQ("release:8", Notes(false));

    MouseMove(CentreOf(hover).x, CentreOf(hover).y);
    EXPECT_EQ("hover:7", Notes(false));
    EXPECT_EQ(1u, CtlGetValueOrZero74(hover));

    // Selection colours: selected, selected under the mouse, and an
    // unselected one under the mouse; the text stays in the style colour.
    MouseMove(OUTSIDE.x, OUTSIDE.y);
    FrameSendMessage(release, CTL_TEXTSEL_MSG_DESELECT, 0, 0);
    FrameRectF corner = {r1.x0 + 1, r1.y0 + 1, r1.x0 + 5, r1.y0 + 5};
    std::vector<uint32_t> s = Screen();
    EXPECT_EQ(16u, Count(s, corner, 0xFF808080u));
    MouseMove(p.x, p.y);
    EXPECT_EQ(16u, Count(Screen(), corner, 0xFF969696u));
    FramePointF rq = CentreOf(release);
    MouseMove(rq.x, rq.y);
    FrameRectF corner2 = {q.x - 100, q.y - 10, q.x - 96, q.y - 6};
    EXPECT_EQ(16u, Count(Screen(), corner2, 0xFF404040u));
    MouseMove(OUTSIDE.x, OUTSIDE.y);
    EXPECT_EQ(16u, Count(Screen(), corner2, CLEAR));
    Notes();

    // Losing the selection on its own: disabled, or made unselectable.
    FrameEnable(press, 0);
    Step();
    EXPECT_EQ("press:6", Notes(false));
    EXPECT_EQ(0u, CtlGetValueOrZero74(press));
    FrameEnable(press, 1);
    FrameSendMessage(press, CTL_TEXTSEL_MSG_SELECT, 0, 0);
    CtlSetValue77(press, 0);
    EXPECT_EQ("press:6", Notes(false));
    EXPECT_EQ(0u, CtlGetValueOrZero74(press));
    EXPECT_EQ(0u, CtlGetValueOrZero73(press));
    Click(press);       // unselectable: nothing
    EXPECT_EQ("", Notes(false));

    // Selecting twice or selecting the unselectable is refused.
    AssertCapture capture;
    FrameSendMessage(press, CTL_TEXTSEL_MSG_SELECT, 0, 0);
    EXPECT_TRUE(capture.saw("m_selectable"));
    FrameSendMessage(hover, CTL_TEXTSEL_MSG_SELECT, 0, 0);
    EXPECT_TRUE(capture.saw("!m_selected"));
}

TEST_F(CtlText, SelectableNumberColumnAndOrder) {
    unsigned a = Create("a", CtlTextSelectableProc, {100, 500, 400, 530});
    unsigned b = Create("b", CtlTextSelectableProc, {100, 400, 400, 430});
    FrameSendMessage(a, CTL_TEXTSEL_MSG_SET_TEXT, reinterpret_cast<uintptr_t>(L"item10"), 0);
    FrameSendMessage(b, CTL_TEXTSEL_MSG_SET_TEXT, reinterpret_cast<uintptr_t>(L"item9"), 0);
    EXPECT_TRUE(CtlTextSelectableGreater(a, b));
    EXPECT_FALSE(CtlTextSelectableGreater(b, a));

    FrameSizeF before = FrameCalcDims(a, nullptr);
    CtlTextSelectableSetNumber(a, 7, 20.0f);
    FrameSizeF after = FrameCalcDims(a, nullptr);
    EXPECT_EQ(before.w + 20.0f, after.w);
    CtlTextSelNumber number = {0, 0};
    CtlGetOut72(a, &number);
    EXPECT_EQ(7, number.number);
    EXPECT_EQ(20.0f, number.width);
    // The number is drawn in its column, the text after it.
    std::vector<uint32_t> s = Screen();
    FrameRectF column = RectOf(a);
    column.x1 = column.x0 + 1 + 20;
    EXPECT_GT(Count(s, column, 0xFFFFFFFFu), 20u);
}
