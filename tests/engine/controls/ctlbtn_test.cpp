// Buttons on the game window, driven by window messages: the press, move
// and release matrix, check boxes and radio groups, hot keys after '_'
// (alone and with Alt) from plain and decoded labels and after a language
// change, default, cancel and enter keys with their priorities, Tab passing
// through a focused button, the minimum widths, and the plain look read
// back from the device (background and label colours, blinking on the
// stepped time).
#include <string.h>

#include <string>
#include <vector>

#include "engine/controls/ctl.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "engine/text/text.h"
#include "support/screentest.h"
#include "support/testbmp.h"

namespace {

const FramePointF BTN_OUTSIDE = {900, 700};

class CtlBtn : public ScreenTest {
protected:
    unsigned Button(const char* name, FrameRectF rect, unsigned styles = 0, const wchar_t* label = L"Ok") {
        unsigned id = Create(name, CtlBtnProc, rect, styles);
        if (id && label)
            CtlBtnSetText(id, label);
        Step();
        return id;
    }
    // Pixels of a colour inside a rectangle (root units).
    unsigned Count(const std::vector<uint32_t>& screen, FrameRectF r, uint32_t colour) const {
        unsigned n = 0;
        for (float y = r.y0 + 0.5f; y < r.y1; y += 1.0f)
            for (float x = r.x0 + 0.5f; x < r.x1; x += 1.0f)
                n += TestColourNear(PixelAt(screen, x, y), colour, 8) ? 1 : 0;
        return n;
    }
    // The control notifications (6 and up) since the last call, as
    // "name:id:value1:value2"; the frame system's own are left out.
    std::string Notes() {
        std::string text;
        for (const Notification& n : m_notifications)
            if (n.notifyId >= FRAME_NOTIFY_EX)
                text += (text.empty() ? "" : " ") + NameOf(n.frameId) + ":" + std::to_string(n.notifyId) + ":" +
                        std::to_string(n.value1) + ":" + std::to_string(n.value2);
        Trace();
        return text;
    }
};

}  // namespace

TEST_F(CtlBtn, PressMoveReleaseMatrix) {
    // Steps: d press inside, o move outside, i move back inside, u release
    // where the pointer is.  After each step: the pushed state, and the
    // notifications it raised (steps separated by '|').
    struct {
        const char* name;
        unsigned styles;
        bool disabled;
        const char* steps;
        const char* pushed;
        const char* trace;
    } cases[] = {
        {"click", 0, false, "du", "10", "|b:6:0:0"},
        {"out", 0, false, "dou", "100", "||"},
        {"back in", 0, false, "doiu", "1010", "|||b:6:0:0"},
        {"on press", CTL_BTN_STYLE_CLICK_ON_PRESS, false, "du", "10", "b:6:0:0|"},
        {"on press, out", CTL_BTN_STYLE_CLICK_ON_PRESS, false, "dou", "100", "b:6:0:0||"},
        {"disabled", 0, true, "du", "00", "|"},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        unsigned b = Button("b", {100, 100, 300, 140}, k.styles);
        if (k.disabled)
            FrameEnable(b, 0);
        Step();
        FramePointF in = CentreOf(b);
        Notes();
        std::string pushed, trace;
        bool inside = true;
        for (const char* s = k.steps; *s; ++s) {
            if (*s == 'o' || *s == 'i')
                inside = *s == 'i';
            FramePointF at = inside ? in : BTN_OUTSIDE;
            if (*s == 'd')
                MouseDown(0, at.x, at.y);
            else if (*s == 'u')
                MouseUp(0, at.x, at.y);
            else
                MouseMove(at.x, at.y);
            pushed += CtlGetValue73(b) ? '1' : '0';
            std::string t = Notes();
            trace += (s == k.steps ? "" : "|") + t;
        }
        EXPECT_EQ(k.pushed, pushed);
        EXPECT_EQ(k.trace, trace);
        MouseMove(BTN_OUTSIDE.x, BTN_OUTSIDE.y);
        FrameDestroy(b);
        Step();
    }
}

TEST_F(CtlBtn, ClickFromCodeIsRefusedWhilePushed) {
    unsigned b = Button("b", {100, 100, 300, 140});
    CtlSend70(b);
    EXPECT_EQ("b:6:0:0", Notes());
    MouseDown(0, CentreOf(b).x, CentreOf(b).y);
    CtlSend70(b);
    EXPECT_EQ("", Notes());
    MouseUp(0, CentreOf(b).x, CentreOf(b).y);
    EXPECT_EQ("b:6:0:0", Notes());
}

TEST_F(CtlBtn, CheckBoxAndRadioGroups) {
    unsigned c = Button("c", {20, 600, 200, 630}, CTL_BTN_STYLE_CHECK);
    Notes();
    Click(c);
    EXPECT_EQ("c:7:0:0 c:6:0:0", Notes());
    EXPECT_EQ(1u, CtlGetValue72(c));
    Click(c);
    EXPECT_EQ("c:8:0:0 c:6:0:0", Notes());
    EXPECT_EQ(0u, CtlGetValue72(c));

    // Two groups; a push button inside the first is passed over, a text
    // control ends the walk.
    const unsigned R = CTL_BTN_STYLE_RADIO, G = CTL_BTN_STYLE_GROUP;
    unsigned r1 = Button("r1", {20, 500, 120, 530}, R | G);
    unsigned r2 = Button("r2", {20, 460, 120, 490}, R);
    unsigned p = Button("p", {20, 420, 120, 450});
    unsigned r3 = Button("r3", {20, 380, 120, 410}, R);
    unsigned r4 = Button("r4", {20, 340, 120, 370}, R | G);
    unsigned r5 = Button("r5", {20, 300, 120, 330}, R);
    unsigned t = Create("t", CtlTextProc, {20, 260, 120, 290});
    unsigned r6 = Button("r6", {20, 220, 120, 250}, R);
    for (unsigned id : {r1, r2, r4, r5})
        CtlSetValue71(id, 1);
    Step();
    EXPECT_EQ("", Notes());     // setting the state raises nothing

    Click(r3);
    EXPECT_EQ("r3:7:0:0 r3:6:0:0", Notes());
    struct {
        unsigned id;
        unsigned checked;
    } after[] = {{r1, 0}, {r2, 0}, {p, 0}, {r3, 1}, {r4, 1}, {r5, 1}};
    for (auto& k : after)
        EXPECT_EQ(k.checked, CtlGetValue72(k.id)) << NameOf(k.id);

    Click(r3);      // already checked: clicked only
    EXPECT_EQ("r3:6:0:0", Notes());
    EXPECT_EQ(1u, CtlGetValue72(r3));

    Click(r6);      // the text control stops the walk back before r5
    EXPECT_EQ("r6:7:0:0 r6:6:0:0", Notes());
    EXPECT_EQ(1u, CtlGetValue72(r5));
    EXPECT_EQ(1u, CtlGetValue72(r6));
    (void)t;
}

TEST_F(CtlBtn, HotKeysFollowTheLabel) {
    SetStrings(0, {L"", L"_Delete"});
    SetStrings(1, {L"", L"_Erase"});
    unsigned save = Button("save", {20, 600, 200, 630}, 0, L"_Save");
    unsigned quit = Button("quit", {20, 560, 200, 590}, 0, L"Quit_");
    unsigned del = Button("del", {20, 520, 200, 550}, 0, nullptr);
    CtlBtnSetCodedText(del, TextEncodeId(1));
    ASSERT_TRUE(SettleTexts());
    Notes();

    struct {
        unsigned scan;
        unsigned modifiers;
        const char* trace;
    } keys[] = {
        {SCAN_S, 0, "save:6:0:0"},
        {SCAN_S, SCREEN_ALT, "save:6:0:0"},
        {SCAN_Q, 0, ""},        // the '_' ends the label: no hot key
        {SCAN_D, 0, "del:6:0:0"},
        {SCAN_D, SCREEN_ALT, "del:6:0:0"},
        {SCAN_S, SCREEN_CTRL, ""},
    };
    for (auto& k : keys) {
        Key(k.scan, k.modifiers);
        EXPECT_EQ(k.trace, Notes()) << k.scan << " " << k.modifiers;
    }

    // A new label drops the old key.
    CtlBtnSetText(save, L"_Open");
    Step();
    Key(SCAN_S);
    EXPECT_EQ("", Notes());
    Key(SCAN_O);
    EXPECT_EQ("save:6:0:0", Notes());

    // A language change decodes the coded label again; plain ones stay.
    SetLanguage(1);
    ASSERT_TRUE(SettleTexts());
    Key(SCAN_D);
    EXPECT_EQ("", Notes());
    Key(SCAN_E);
    EXPECT_EQ("del:6:0:0", Notes());
    Key(SCAN_O);
    EXPECT_EQ("save:6:0:0", Notes());
    (void)quit;
}

TEST_F(CtlBtn, DefaultCancelAndEnterKeys) {
    unsigned ok = Button("ok", {20, 600, 200, 630}, CTL_BTN_STYLE_DEFAULT);
    Button("cancel", {220, 600, 400, 630}, CTL_BTN_STYLE_CANCEL);
    Button("go", {420, 600, 600, 630}, CTL_BTN_STYLE_ENTER);
    Notes();
    struct {
        unsigned scan;
        const char* trace;
    } keys[] = {
        {SCAN_ENTER, "ok:6:0:0"},               // the default's registration has priority
        {SCAN_ENTER | 0x100, "ok:6:0:0"},       // keypad Enter
        {SCAN_ESCAPE, "cancel:6:0:0"},
        {SCAN_A, ""},
    };
    for (auto& k : keys) {
        Key(k.scan);
        EXPECT_EQ(k.trace, Notes()) << k.scan;
    }
    FrameDestroy(ok);
    Step();
    Key(SCAN_ENTER);
    EXPECT_EQ("go:6:0:0", Notes());
    Key(SCAN_SPACE);
    EXPECT_EQ("go:6:0:0", Notes());

    // Focused buttons: Tab moves on without clicking; Space clicks the
    // focused one before the enter-style registration.
    unsigned t1 = Button("t1", {20, 400, 200, 430}, CTL_STYLE_TABSTOP);
    unsigned t2 = Button("t2", {220, 400, 400, 430}, CTL_STYLE_TABSTOP);
    Click(t1);
    EXPECT_EQ("t1:6:0:0", Notes());
    EXPECT_EQ(t1, FrameGetFocus());
    Key(SCAN_TAB);
    EXPECT_EQ("", Notes());
    EXPECT_EQ(t2, FrameGetFocus());
    Key(SCAN_SPACE);
    EXPECT_EQ("t2:6:0:0", Notes());
}

TEST_F(CtlBtn, MinimumWidths) {
    // The label's own size, then the height times 1, 3, 4.5 or 6; the
    // insets (4 on every side) come on top.
    unsigned plain = Button("plain", {20, 600, 200, 630}, 0, L"Ok");
    FrameSizeF natural = FrameCalcDims(plain, nullptr);
    float w = natural.w - 8, h = natural.h - 8;
    EXPECT_EQ(FrameGetFontHeight(plain), h);
    ASSERT_GT(w, 0.0f);
    ASSERT_LT(w, 3 * h);
    struct {
        unsigned styles;
        float width;
    } cases[] = {
        {0x100000, 3 * h},
        {0x200000, 4.5f * h},
        {0x300000, 6 * h},
    };
    for (auto& k : cases) {
        unsigned b = Button("b", {20, 500, 200, 530}, k.styles, L"Ok");
        FrameSizeF size = FrameCalcDims(b, nullptr);
        EXPECT_EQ(k.width + 8, size.w) << k.styles;
        EXPECT_EQ(h + 8, size.h) << k.styles;
        FrameDestroy(b);
    }
    // A long label is wider than the minimum and keeps its width; without
    // a label the button is a square of the line height.
    unsigned wide = Button("wide", {20, 400, 400, 430}, 0x100000, L"A much longer label");
    EXPECT_GT(FrameCalcDims(wide, nullptr).w - 8, 3 * h);
    unsigned empty = Button("empty", {20, 300, 60, 330}, 0, nullptr);
    FrameSizeF square = FrameCalcDims(empty, nullptr);
    EXPECT_EQ(h + 8, square.w);
    EXPECT_EQ(h + 8, square.h);
}

TEST_F(CtlBtn, LookAndBlinkReadBack) {
    FrameRectF rect = {100, 100, 300, 140};
    unsigned b = Button("b", rect, 0, L"OK OK OK");
    // The background is inset by one unit; the label is centred.  back is
    // 4 x 36 units of the background.
    FrameRectF back = {rect.x0 + 2, rect.y0 + 2, rect.x0 + 6, rect.y1 - 2};
    FrameRectF label = {rect.x0 + 40, rect.y0 + 4, rect.x1 - 40, rect.y1 - 4};
    const uint32_t NORMAL = 0xFF404040, HOVER = 0xFF808080, PRESSED = 0xFF8080FF;
    const uint32_t TEXT = 0xFFDCDCDC, TEXT_HOVER = 0xFFFFFFFF, TEXT_DISABLED = 0xFF808080;

    std::vector<uint32_t> s = Screen();
    EXPECT_EQ(144u, Count(s, back, NORMAL));
    EXPECT_EQ(CLEAR, PixelAt(s, rect.x0 + 0.5f, rect.y0 + 0.5f) | 0xFF000000u);
    unsigned inked = Count(s, label, TEXT);
    EXPECT_GT(inked, 100u);

    MouseMove(CentreOf(b).x, CentreOf(b).y);
    s = Screen();
    EXPECT_EQ(144u, Count(s, back, HOVER));
    EXPECT_EQ(inked, Count(s, label, TEXT_HOVER));
    MouseDown(0, CentreOf(b).x, CentreOf(b).y);
    s = Screen();
    EXPECT_EQ(144u, Count(s, back, PRESSED));
    MouseUp(0, CentreOf(b).x, CentreOf(b).y);
    MouseMove(BTN_OUTSIDE.x, BTN_OUTSIDE.y);

    FrameEnable(b, 0);
    s = Screen();
    EXPECT_EQ(144u, Count(s, back, NORMAL));
    EXPECT_EQ(inked, Count(s, label, TEXT_DISABLED));
    FrameEnable(b, 1);

    // Blinking every half second: the label goes at once, comes back after
    // 0.5 s and goes again after 1 s; stopping shows it.
    float period = 0.5f;
    CtlSetValue77(b, reinterpret_cast<uintptr_t>(&period));
    EXPECT_EQ(0u, Count(Screen(), label, TEXT));
    for (int i = 0; i < 24; ++i)
        Step(16);
    EXPECT_EQ(0u, Count(Screen(), label, TEXT));        // 0.42 s
    for (int i = 0; i < 8; ++i)
        Step(16);
    EXPECT_EQ(inked, Count(Screen(), label, TEXT));     // 0.56 s
    for (int i = 0; i < 30; ++i)
        Step(16);
    EXPECT_EQ(0u, Count(Screen(), label, TEXT));        // 1.06 s
    CtlSetValue77(b, 0);
    EXPECT_EQ(inked, Count(Screen(), label, TEXT));
    for (int i = 0; i < 40; ++i)
        Step(16);
    EXPECT_EQ(inked, Count(Screen(), label, TEXT));     // and stays
}
