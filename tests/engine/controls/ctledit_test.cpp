// Edit controls on the game window: typing goes through WM_CHAR and
// WM_KEYDOWN posted to the window, the clipboard is the Windows one.
#include <windows.h>

#include <string>
#include <vector>

#include "engine/controls/ctl.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlscroll.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "base/os/win32/osime.h"
#include "engine/event/event.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "engine/text/text.h"
#include "support/screentest.h"
#include "support/testsupport.h"

namespace {

enum : unsigned { SCAN_V = 0x2F };

std::wstring ClipboardText(HWND window) {
    std::wstring text = L"<none>";
    if (!OpenClipboard(window))
        return L"<closed>";
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
        if (const wchar_t* p = static_cast<const wchar_t*>(GlobalLock(h))) {
            text = p;
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    return text;
}

void SetClipboard(HWND window, const std::wstring& text) {
    ASSERT_TRUE(OpenClipboard(window));
    EmptyClipboard();
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    memcpy(GlobalLock(h), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(h);
    SetClipboardData(CF_UNICODETEXT, h);
    CloseClipboard();
}

class CtlEdit : public ScreenTest {
protected:
    unsigned Edit(unsigned styles = 0, FRAMEPROC proc = CtlEditProc) {
        unsigned e = Create("edit", proc, {100, 400, 500, 430}, styles);
        Step();
        FrameSetFocus(e);
        Step();
        Trace();
        return e;
    }
    static std::wstring TextOf(unsigned e) {
        wchar_t buffer[128] = L"?";
        CtlEditGetText(e, 128, buffer);
        return buffer;
    }
    // Posted key messages leave the thread's keyboard state alone, so the
    // character translation would see a bare letter under Ctrl; the state
    // is set as the keyboard would have it for the time of the key.
    void Key(unsigned scan, unsigned modifiers = 0) {
        BYTE saved[256], state[256];
        GetKeyboardState(saved);
        memcpy(state, saved, sizeof(state));
        if (modifiers & SCREEN_CTRL)
            state[VK_CONTROL] = state[VK_LCONTROL] = 0x80;
        if (modifiers & SCREEN_SHIFT)
            state[VK_SHIFT] = state[VK_LSHIFT] = 0x80;
        SetKeyboardState(state);
        ScreenTest::Key(scan, modifiers);
        SetKeyboardState(saved);
    }
    // Caps Lock through the system's input, so that its toggle state changes.
    void CapsLock() {
        for (int i = 0; i < 20 && GetForegroundWindow() != m_window; ++i) {
            SetForegroundWindow(m_window);
            Step();
        }
        INPUT in[2] = {};
        in[0].type = in[1].type = INPUT_KEYBOARD;
        in[0].ki.wVk = in[1].ki.wVk = VK_CAPITAL;
        in[0].ki.wScan = in[1].ki.wScan = 0x3A;     // the input layer reads keys by scan code
        in[1].ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(2, in, sizeof(INPUT));
        Step();
        Step();
    }
    void Select(unsigned e, uint32_t cursor, uint32_t term) { CtlSetPair77(e, cursor, term); }
    // The selected text, read through Ctrl+C.
    std::wstring Selected() {
        SetClipboard(m_window, L"<empty>");
        Key(SCAN_C, SCREEN_CTRL);
        return ClipboardText(m_window);
    }
};

// A derived edit that answers the Caps Lock warning query.
int WarningEditProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        reinterpret_cast<FrameClassQuery*>(param1)->baseProc = CtlEditProc;
        return 0;
    }
    if (hdr->msgId == CTL_EDIT_MSG_CAPS_WARNING && param2) {
        reinterpret_cast<CtlEditCapsWarning*>(param2)->createParam = (void*)TextEncodeId(1);
        return 1;
    }
    return FrameDefProc(hdr, param1, param2);
}

// A derived edit that records the content draws and the elements the edit
// asks for, then passes everything on.
struct DrawnElement {
    unsigned element;
    FrameRectF rect;
};
std::vector<DrawnElement> g_drawn;
unsigned g_contentDraws;

int RecordingEditProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        reinterpret_cast<FrameClassQuery*>(param1)->baseProc = CtlEditProc;
        return 0;
    }
    if (hdr->msgId == FRAME_MSG_CONTENT)
        ++g_contentDraws;
    if (hdr->msgId == FRAME_MSG_DRAW_ELEMENT && param1) {
        const FrameElementRecord* e = reinterpret_cast<const FrameElementRecord*>(param1);
        g_drawn.push_back({e->element, e->rect});
    }
    return FrameDefProc(hdr, param1, param2);
}

// The mark elements (values 1 and 2) of the last draw.
std::vector<DrawnElement> MarksDrawn() {
    std::vector<DrawnElement> marks;
    for (const DrawnElement& d : g_drawn)
        if (d.element == CTL_EDIT_ELEMENT_MARK_FIRST || d.element == CTL_EDIT_ELEMENT_MARK_FIRST + 1)
            marks.push_back(d);
    return marks;
}

}  // namespace

TEST_F(CtlEdit, ClassQueryRefusesContradictoryStyles) {
    struct {
        unsigned styles;
        const char* assertion;
    } cases[] = {
        {CTL_EDIT_STYLE_ENABLE_IME | CTL_EDIT_STYLE_PASSWORD, "!(ENABLE_IME && PASSWORD)"},
        {CTL_EDIT_STYLE_MULTIWORD, "MULTIWORD needs ALPHA or NUMERIC"},
        {CTL_EDIT_STYLE_MULTIWORD | CTL_EDIT_STYLE_ALPHA | CTL_EDIT_STYLE_NO_WHITESPACE,
         "!(MULTIWORD && NO_WHITESPACE)"},
    };
    for (auto& k : cases) {
        AssertCapture asserts;
        unsigned e = Create("bad", CtlEditProc, {100, 100, 300, 130}, k.styles);
        EXPECT_TRUE(asserts.saw(k.assertion)) << k.assertion;
        FrameDestroy(e);
    }
    AssertCapture asserts;
    unsigned e = Create("good", CtlEditProc, {100, 100, 300, 130},
                        CTL_EDIT_STYLE_MULTIWORD | CTL_EDIT_STYLE_NUMERIC);
    EXPECT_EQ(0u, asserts.count());
    EXPECT_NE(0u, FrameTestStyles(e, CTL_STYLE_TABSTOP));
}

TEST_F(CtlEdit, FilterJudgesEachTypedCharacterWithItsNeighbours) {
    struct {
        unsigned styles;
        const wchar_t* typed;
        const wchar_t* text;    // as message 71 gives it
        uint32_t length;        // message 72
    } cases[] = {
        {0, L"a b~", L"a b~", 4},
        {CTL_EDIT_STYLE_CAPITALIZE, L"aNNA bOB", L"Anna Bob", 8},
        {CTL_EDIT_STYLE_UPPERCASE, L"abC\u00e4", L"ABC\u00e4", 4},
        {CTL_EDIT_STYLE_LOWERCASE, L"ABc", L"abc", 3},
        {CTL_EDIT_STYLE_NUMERIC, L"a1 b2", L"12", 2},
        {CTL_EDIT_STYLE_ALPHA, L"a1-\u00e9", L"a\u00e9", 2},
        {CTL_EDIT_STYLE_ALPHA | CTL_EDIT_STYLE_NUMERIC, L"a1-b", L"a1b", 3},
        {CTL_EDIT_STYLE_NO_WHITESPACE, L"a b", L"ab", 2},
        // Blanks: not first, not doubled; a trailing one is kept but not reported.
        {CTL_EDIT_STYLE_MULTIWORD | CTL_EDIT_STYLE_ALPHA, L" ab  c ", L"ab c", 4},
        {CTL_EDIT_STYLE_MULTIWORD | CTL_EDIT_STYLE_ALPHA, L"ab ", L"ab", 2},
    };
    for (auto& k : cases) {
        unsigned e = Edit(k.styles);
        Type(k.typed);
        EXPECT_EQ(std::wstring(k.text), TextOf(e)) << k.typed;
        EXPECT_EQ(k.length, CtlGetValueOrZero72(e)) << k.typed;
        FrameDestroy(e);
        Step();
    }

    // A blank before a blank is refused too.
    unsigned e = Edit(CTL_EDIT_STYLE_MULTIWORD | CTL_EDIT_STYLE_ALPHA);
    Type(L"ab cd");
    Select(e, 2, 2);
    Char(L' ');
    EXPECT_EQ(L"ab cd", TextOf(e));

    // Setting the text filters it as well.
    CtlEditSetText(e, L"  x  y ");
    EXPECT_EQ(L"x y", TextOf(e));
}

TEST_F(CtlEdit, CapacityCountsTheTerminatorAndPasteTakesOnlyTheRoom) {
    unsigned e = Edit();
    CtlSetValue74(e, 1);
    Type(L"abc");
    EXPECT_EQ(L"", TextOf(e));
    CtlSetValue74(e, 20);
    Type(L"abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(L"abcdefghijklmnopqrs", TextOf(e));
    // Lowering the capacity cuts the text.
    CtlSetValue74(e, 4);
    EXPECT_EQ(L"abc", TextOf(e));
    {
        AssertCapture asserts;
        CtlSetValue74(e, 0);
        EXPECT_TRUE(asserts.saw("charCount >= 1"));
    }

    // Room 5: "a1b2c" is inserted, the numeric filter then keeps "12".
    unsigned n = Edit(CTL_EDIT_STYLE_NUMERIC);
    CtlSetValue74(n, 6);
    SetClipboard(m_window, L"a1b2c3d4");
    Key(SCAN_V, SCREEN_CTRL);
    EXPECT_EQ(L"12", TextOf(n));
    EXPECT_EQ("edit:6:0:0", Trace());
    // No room: refused, not announced.
    Type(L"3456");
    Trace();
    Key(SCAN_V, SCREEN_CTRL);
    EXPECT_EQ(L"12345", TextOf(n));
    EXPECT_EQ("", Trace());
}

TEST_F(CtlEdit, WordJumpsAndShiftSelection) {
    struct {
        uint32_t from;
        unsigned scan;
        const wchar_t* selected;    // with Shift, from the start point
    } cases[] = {
        {5, SCAN_LEFT, L"t"},       // on the w of two: to the t
        {4, SCAN_LEFT, L"one "},    // from the t: to the first o
        {0, SCAN_RIGHT, L"one "},
        {2, SCAN_RIGHT, L"e "},
        {4, SCAN_RIGHT, L"two"},    // to the end
        {7, SCAN_RIGHT, L"<empty>"},
        {0, SCAN_LEFT, L"<empty>"},
    };
    unsigned e = Edit();
    CtlEditSetText(e, L"one two");
    for (auto& k : cases) {
        Select(e, k.from, k.from);
        Key(k.scan, SCREEN_CTRL | SCREEN_SHIFT);
        EXPECT_EQ(std::wstring(k.selected), Selected()) << k.from;
    }
    // Without Shift the selection collapses; plain Left leaves a selection at its lower end.
    Select(e, 7, 4);
    Key(SCAN_LEFT);
    Key(SCAN_RIGHT, SCREEN_SHIFT);
    EXPECT_EQ(L"t", Selected());
    Key(SCAN_HOME, SCREEN_SHIFT);
    EXPECT_EQ(L"one ", Selected());
}

TEST_F(CtlEdit, ClipboardKeys) {
    unsigned e = Edit();
    CtlEditSetText(e, L"hello world");
    Key(SCAN_A, SCREEN_CTRL);
    EXPECT_EQ(L"hello world", Selected());
    Select(e, 11, 6);
    Key(SCAN_X, SCREEN_CTRL);
    EXPECT_EQ(L"world", ClipboardText(m_window));
    EXPECT_EQ(L"hello ", TextOf(e));
    EXPECT_EQ("edit:6:0:0", Trace());
    Key(SCAN_HOME);
    Key(SCAN_V, SCREEN_CTRL);
    EXPECT_EQ(L"worldhello ", TextOf(e));
    // Read-only: a cut copies nothing and deletes nothing.
    CtlSetValue75(e, 1);
    EXPECT_EQ(1u, CtlGetValueOrZero70(e));
    Key(SCAN_A, SCREEN_CTRL);
    SetClipboard(m_window, L"kept");
    Key(SCAN_X, SCREEN_CTRL);
    Key(SCAN_V, SCREEN_CTRL);
    Type(L"z");
    EXPECT_EQ(L"worldhello ", TextOf(e));
    EXPECT_EQ(L"kept", ClipboardText(m_window));

    // No paste style.
    unsigned np = Edit(CTL_EDIT_STYLE_NO_PASTE);
    Key(SCAN_V, SCREEN_CTRL);
    EXPECT_EQ(L"", TextOf(np));
    EXPECT_EQ("", Trace());

    // Password: asterisks, nothing copied.
    unsigned pw = Edit(CTL_EDIT_STYLE_PASSWORD);
    Type(L"secret");
    Key(SCAN_A, SCREEN_CTRL);
    EXPECT_EQ(L"<empty>", Selected());
    Key(SCAN_X, SCREEN_CTRL);
    EXPECT_EQ(L"secret", TextOf(pw));
    // It is as wide as six asterisks typed into a plain edit.
    unsigned stars = Edit();
    Type(L"******");
    FrameSizeF limits = {1000, 100};
    EXPECT_FLOAT_EQ(FrameCalcDims(stars, &limits).w, FrameCalcDims(pw, &limits).w);
    EXPECT_NE(FrameCalcDims(stars, &limits).w, FrameCalcDims(np, &limits).w);
}

TEST_F(CtlEdit, DeletionAlwaysNotifiesAndStopsWhenTheEditIsGone) {
    unsigned e = Edit();
    Key(SCAN_BACKSPACE);
    Key(SCAN_DELETE);
    EXPECT_EQ("edit:6:0:0 edit:6:0:0", Trace());
    Type(L"ab");
    Key(SCAN_HOME);
    Key(SCAN_DELETE);
    EXPECT_EQ(L"b", TextOf(e));
    Key(SCAN_ESCAPE);
    Key(SCAN_ENTER);
    EXPECT_EQ("edit:6:0:0 edit:6:0:0 edit:6:0:0 edit:10:0:0 edit:9:0:0", Trace());

    // A listener that destroys the edit on the change.
    m_onNotify = [&](const FrameNotifyRecord& n) {
        if (n.notifyId == CTL_EDIT_NOTIFY_CHANGED)
            FrameDestroy(e);
    };
    Key(SCAN_BACKSPACE);
    m_onNotify = nullptr;
    EXPECT_FALSE(FrameIsValid(e));
}

TEST_F(CtlEdit, MouseClicksPlaceTheCaretAndDoubleClickSelectsAWord) {
    unsigned e = Edit();
    CtlEditSetText(e, L"alpha  beta gamma");
    FrameRectF r = RectOf(e);
    float y = (r.y0 + r.y1) / 2;
    // Left of the text: index 0; far right: the end.
    Click(r.x0 + 4.5f, y);
    Key(SCAN_END, SCREEN_SHIFT);
    EXPECT_EQ(L"alpha  beta gamma", Selected());
    Click(r.x1 - 6, y);
    Key(SCAN_HOME, SCREEN_SHIFT);
    EXPECT_EQ(L"alpha  beta gamma", Selected());

    // Double click inside "alpha": the word and its blanks.
    Click(r.x0 + 8, y);
    MouseDownMsg(WM_LBUTTONDBLCLK, MK_LBUTTON, r.x0 + 8, y);
    MouseUpMsg(WM_LBUTTONUP, 0, r.x0 + 8, y);
    EXPECT_EQ(L"alpha  ", Selected());
}

TEST_F(CtlEdit, CapsLockWarningOnlyWithADerivedAnswer) {
    SetStrings(0, {L"", L"Caps Lock is on"});
    if (GetKeyState(VK_CAPITAL) & 1)
        CapsLock();
    unsigned plain = Edit(CTL_EDIT_STYLE_PASSWORD);
    CapsLock();
    EXPECT_EQ(0u, FrameGetChild(plain, CTL_EDIT_CHILD_CAPS_WARNING));

    unsigned warned = Edit(CTL_EDIT_STYLE_PASSWORD, WarningEditProc);
    unsigned warning = FrameGetChild(warned, CTL_EDIT_CHILD_CAPS_WARNING);
    ASSERT_NE(0u, warning);
    EXPECT_TRUE(StepUntil([&] { return FrameGetOpacity(warning) >= 1.0f; }, 30));
    // At the right edge once its text is known.
    ASSERT_TRUE(SettleTexts());
    Step();
    FrameRectF at = RectOf(warning), edit = RectOf(warned);
    EXPECT_GT(at.x1, at.x0);
    EXPECT_GT(at.x0, (edit.x0 + edit.x1) / 2);
    EXPECT_LE(at.x1, edit.x1);
    // Typing fades it out; the key itself hides and shows it.
    Char(L'x');
    EXPECT_TRUE(StepUntil([&] { return FrameGetOpacity(warning) <= 0.0f; }, 30));
    CapsLock();
    Step();
    EXPECT_FLOAT_EQ(0.0f, FrameGetOpacity(warning));
    CapsLock();
    EXPECT_TRUE(StepUntil([&] { return FrameGetOpacity(warning) >= 1.0f; }, 30)) << "Caps Lock on";
    CapsLock();
    EXPECT_TRUE(StepUntil([&] { return FrameGetOpacity(warning) <= 0.0f; }, 30)) << "Caps Lock off";
}

TEST_F(CtlEdit, PlaceholderShowsSelectedAndCopiesItsText) {
    SetStrings(0, {L"zero", L"Search"});
    unsigned e = Edit();
    FrameSendMessage(e, CTL_EDIT_MSG_SET_PLACEHOLDER, reinterpret_cast<uintptr_t>(TextEncodeId(1)), 0);
    ASSERT_TRUE(SettleTexts());
    Step();
    EXPECT_EQ(L"Search", Selected());
    EXPECT_EQ(0u, CtlGetValueOrZero72(e));
    Type(L"q");
    EXPECT_EQ(L"q", TextOf(e));
}

TEST_F(CtlEdit, MultiLineEnterInsertsALineFeed) {
    unsigned e = Edit(CTL_EDIT_STYLE_MULTILINE);
    EXPECT_NE(0u, FrameGetChild(e, CTL_EDIT_CHILD_SCROLL));
    Type(L"ab");
    Key(SCAN_ENTER);
    Type(L"c");
    EXPECT_EQ(L"ab\nc", TextOf(e));
    EXPECT_EQ("edit:6:0:0 edit:6:0:0 edit:6:0:0 edit:9:0:0 edit:6:0:0", Trace());

    unsigned single = Edit(CTL_EDIT_STYLE_MULTILINE | CTL_EDIT_STYLE_NO_NEWLINE);
    Key(SCAN_ENTER);
    EXPECT_EQ(L"", TextOf(single));
}

TEST_F(CtlEdit, MultiLineKeysWheelAndScrollBarFollowTheLines) {
    float lh = 0;
    unsigned probe = Edit();
    lh = FrameGetFontHeight(probe);
    ASSERT_GT(lh, 0);
    // Three lines fit.
    unsigned e = Create("multi", CtlEditProc, {100, 300, 500, 300 + 3.5f * lh + 8}, CTL_EDIT_STYLE_MULTILINE);
    Step();
    FrameSetFocus(e);
    CtlEditSetText(e, L"abc\ndef\nghi\njkl\nmno");
    Step();
    Trace();
    unsigned bar = FrameGetChild(e, CTL_EDIT_CHILD_SCROLL);
    ASSERT_NE(0u, bar);
    CtlScrollRange range = {-1, -1};
    FrameSendMessage(bar, CTL_SCROLL_MSG_GET_RANGE, 0, reinterpret_cast<uintptr_t>(&range));
    EXPECT_EQ(0, range.min);
    EXPECT_EQ(2, range.max);

    Key(SCAN_DOWN, SCREEN_SHIFT);
    EXPECT_EQ(L"abc\n", Selected());
    Key(SCAN_END);
    Step();
    Key(SCAN_DOWN);
    Key(SCAN_HOME, SCREEN_SHIFT);
    EXPECT_EQ(L"ghi", Selected());   // End remembered the right edge
    EXPECT_EQ(0u, CtlGetValueOrZero73(bar));
    Key(SCAN_END);
    Key(SCAN_DOWN);
    Step();
    EXPECT_EQ(1u, CtlGetValueOrZero73(bar)) << "the caret's line came into view";

    // The wheel scrolls one line at a time and stops at the last page.
    FramePointF c = CentreOf(e);
    Wheel(-1, c.x, c.y);
    Step();
    EXPECT_EQ(2u, CtlGetValueOrZero73(bar));
    Wheel(-1, c.x, c.y);
    Step();
    EXPECT_EQ(2u, CtlGetValueOrZero73(bar));
    Wheel(1, c.x, c.y);
    Step();
    EXPECT_EQ(1u, CtlGetValueOrZero73(bar));
    EXPECT_EQ("", Trace());
}

// Input-method records enter where the event layer hands them to the frames.
TEST_F(CtlEdit, InputMethodTakenOnFocusAndCompositionsReplaceTheText) {
    auto ime = [](unsigned id, const void* data, unsigned bytes) {
        unsigned stop = 0;
        EventHdr hdr = {EVENT_HDR_FLAG_LIVE, id, bytes, &stop, nullptr};
        if (id == EVENT_IME_STATE)
            FrameKeyOnInputState(hdr, data);
        else
            FrameKeyOnImeEvent(hdr, data);
    };
    unsigned other = Edit();
    unsigned e = Edit(CTL_EDIT_STYLE_ENABLE_IME);
    EXPECT_EQ(e, CtlEditGetFocusEdit());
    ImeInfo info = {};
    ImeGetInfo(&info);
    EXPECT_TRUE(info.enabled);

    // Closed: a composition is ignored.
    unsigned comp[9 + 2] = {2, 2, 0, 1, 0, 0, 4, 0, 0, 0x00620061, 0};
    ime(EVENT_IME_COMPOSITION, comp, sizeof(comp) - 4);
    EXPECT_EQ(L"", TextOf(e));
    unsigned state[3] = {0, 1, 1};
    ime(EVENT_IME_STATE, state, sizeof(state));
    ime(EVENT_IME_COMPOSITION, comp, sizeof(comp) - 4);
    EXPECT_EQ(L"ab", TextOf(e));
    EXPECT_EQ("edit:6:0:0", Trace());

    // A click while composing only completes the composition.
    Key(SCAN_HOME, SCREEN_SHIFT);
    FrameRectF r = RectOf(e);
    Click(r.x1 - 5, (r.y0 + r.y1) / 2);
    EXPECT_EQ(L"ab", Selected());

    // Losing the focus gives the input method back, then reports.
    FrameSetFocus(other);
    Step();
    ImeGetInfo(&info);
    EXPECT_FALSE(info.enabled);
    EXPECT_NE(e, CtlEditGetFocusEdit());
    std::string trace = Trace();
    EXPECT_NE(std::string::npos, trace.find("edit:6:0:0 edit:8:0:0")) << trace;
}

// Message 73: runs of equal non-zero marks are drawn, one rectangle per
// line in a multi-line edit; an unchanged record draws nothing again.
TEST_F(CtlEdit, CharacterMarksDrawnAsRunsPerLine) {
    auto setMarks = [](unsigned e, const std::vector<uint32_t>& values) {
        CtlEditMarks m = {(uint32_t)values.size(), values.data()};
        FrameSendMessage(e, CTL_EDIT_MSG_SET_MARKS, reinterpret_cast<uintptr_t>(&m), 0);
    };
    unsigned e = Edit(0, RecordingEditProc);
    CtlEditSetText(e, L"abcdef");
    const std::vector<uint32_t> marks = {1, 1, 0, 2, 2, 2};
    setMarks(e, marks);
    g_drawn.clear();
    Step();
    std::vector<DrawnElement> drawn = MarksDrawn();
    ASSERT_EQ(2u, drawn.size());
    EXPECT_EQ(CTL_EDIT_ELEMENT_MARK_FIRST, drawn[0].element);
    EXPECT_EQ(CTL_EDIT_ELEMENT_MARK_FIRST + 1, drawn[1].element);
    float w = (drawn[0].rect.x1 - drawn[0].rect.x0) / 2;    // one character
    EXPECT_GT(w, 0.0f);
    EXPECT_NEAR(drawn[0].rect.x1 + w, drawn[1].rect.x0, 0.01f) << "the unmarked character lies between";
    EXPECT_NEAR(3 * w, drawn[1].rect.x1 - drawn[1].rect.x0, 0.01f);

    // The same record again: no new draw.  An empty one clears.
    g_contentDraws = 0;
    setMarks(e, marks);
    Step();
    EXPECT_EQ(0u, g_contentDraws);
    setMarks(e, {});
    g_drawn.clear();
    Step();
    EXPECT_EQ(1u, g_contentDraws);
    EXPECT_TRUE(MarksDrawn().empty());

    // A run over three lines: from its start to the end of the first line,
    // the whole second line, the start of the third up to its end.
    unsigned m = Create("multi", RecordingEditProc, {100, 200, 500, 300}, CTL_EDIT_STYLE_MULTILINE);
    CtlEditSetText(m, L"ab\ncd\nef");
    setMarks(m, {0, 1, 1, 1, 1, 1, 1, 0});
    g_drawn.clear();
    Step();
    drawn = MarksDrawn();
    ASSERT_EQ(3u, drawn.size());
    const FrameRectF &first = drawn[0].rect, &second = drawn[1].rect, &third = drawn[2].rect;
    EXPECT_NEAR(second.x0 + w, first.x0, 0.01f);
    EXPECT_NEAR(second.x0, third.x0, 0.01f);
    EXPECT_GE(second.x1 - second.x0, 2 * w - 0.01f);
    EXPECT_NEAR(w, third.x1 - third.x0, 0.01f);
    EXPECT_GT(first.y0, second.y0);
    EXPECT_GT(second.y0, third.y0);
    EXPECT_NEAR(first.y0 - second.y0, second.y0 - third.y0, 0.01f);
}

// Page Down puts the caret on the first line after the shown ones, Page Up
// on the first of the page before; at 0 Page Up leaves even the selection.
TEST_F(CtlEdit, MultiLinePageKeys) {
    unsigned probe = Edit();
    float lh = FrameGetFontHeight(probe);
    ASSERT_GT(lh, 0);
    // Three of the seven lines fit.
    unsigned e = Create("multi", CtlEditProc, {100, 300, 500, 300 + 3.5f * lh + 8}, CTL_EDIT_STYLE_MULTILINE);
    Step();
    FrameSetFocus(e);
    CtlEditSetText(e, L"abc\ndef\nghi\njkl\nmno\npqr\nstu");
    Step();
    Trace();
    unsigned bar = FrameGetChild(e, CTL_EDIT_CHILD_SCROLL);
    struct {
        unsigned scan, modifiers;
        const wchar_t* selected;    // Shift+Right from the new caret, or the kept selection
        uint32_t firstShown;
    } cases[] = {
        {SCAN_PAGE_DOWN, 0, L"j", 3},
        {SCAN_PAGE_DOWN, SCREEN_SHIFT, L"jkl\nmno\npqr\n", 4},      // to the last page
        {SCAN_PAGE_UP, 0, L"d", 1},
        {SCAN_PAGE_UP, 0, L"a", 0},
    };
    for (auto& k : cases) {
        Key(k.scan, k.modifiers);
        Step();
        if (!(k.modifiers & SCREEN_SHIFT))
            Key(SCAN_RIGHT, SCREEN_SHIFT);
        EXPECT_EQ(std::wstring(k.selected), Selected()) << k.selected;
        EXPECT_EQ(k.firstShown, CtlGetValueOrZero73(bar)) << k.selected;
        if (!(k.modifiers & SCREEN_SHIFT))
            Key(SCAN_LEFT);
    }
    Select(e, 0, 5);
    Key(SCAN_PAGE_UP);
    EXPECT_EQ(L"abc\nd", Selected());
    EXPECT_EQ("", Trace());

    // Everything shown: Page Down goes to the end, Page Up to the start.
    CtlEditSetText(e, L"abc\ndef");
    Step();
    Key(SCAN_PAGE_DOWN);
    Key(SCAN_HOME, SCREEN_SHIFT);
    EXPECT_EQ(L"def", Selected());
    Key(SCAN_PAGE_UP, SCREEN_SHIFT);
    EXPECT_EQ(L"abc\ndef", Selected());
}

// Dragging with the left button held selects across lines, either way.
TEST_F(CtlEdit, MultiLineDragSelects) {
    unsigned e = Create("multi", CtlEditProc, {100, 300, 500, 400}, CTL_EDIT_STYLE_MULTILINE);
    Step();
    FrameSetFocus(e);
    CtlEditSetText(e, L"abc\ndef\nghi");
    Step();
    float lh = FrameGetFontHeight(e);
    FrameRectF r = RectOf(e);
    // Client area inset 4: line i spans from top - (i + 1) lh to top - i lh.
    auto lineY = [&](int i) { return r.y1 - 4 - (i + 0.5f) * lh; };
    struct {
        float x0;
        int line0;
        float x1;
        int line1;
        const wchar_t* selected;
    } cases[] = {
        {r.x0 + 4.5f, 0, r.x1 - 30, 1, L"abc\ndef"},
        {r.x1 - 30, 2, r.x0 + 4.5f, 1, L"def\nghi"},
    };
    for (auto& k : cases) {
        MouseDown(0, k.x0, lineY(k.line0));
        MouseMove((k.x0 + k.x1) / 2, lineY(k.line1));
        MouseMove(k.x1, lineY(k.line1));
        MouseUp(0, k.x1, lineY(k.line1));
        EXPECT_EQ(std::wstring(k.selected), Selected()) << k.selected;
    }
}
