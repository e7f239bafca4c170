// The game's edit box on the game window: the field's art by focus and
// read-only state, the caret and grey text of a disabled box, the
// input-method indicator for each (language, mode) the event layer can
// report, the Caps Lock tip of a password box with a real Caps Lock key,
// and the game's candidate and reading windows.  Every art file is a
// fixture of its own colour (image-list art a colour per cell), read back
// from the screen.
#include <windows.h>

#include <stdio.h>
#include <wchar.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/os/win32/osime.h"
#include "base/rtl/array.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlime.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/event/event.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framemsg.h"
#include "engine/frame/framesys.h"
#include "qv/ui/uiart.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictleditbox.h"
#include "qv/ui/uictllook.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uictlsmall.h"
#include "support/screentest.h"
#include "support/testbmp.h"
#include "tests/engine/gr/fnt/glyphwriter.h"
#include "tests/qv/ui/uictleditbox_scene.h"

namespace {

struct BoxArt {
    unsigned id, w, h, cw, ch;
};

const BoxArt EDIT_BOX_ARTS[] = {
    {UI_EDITBOX_ART_PLAIN, 32, 16, 32, 16},
    {UI_EDITBOX_ART_FOCUSED, 32, 16, 32, 16},
    {UI_EDITBOX_ART_IME_INDICATOR, 128, 128, 17, 17},
    {UI_ART_PANEL_4, 32, 32, 32, 32},
    {UI_ART_BTN_BACK_PLAIN, 32, 32, 32, 32},
    {UI_ART_BTN_BACK_LIT, 32, 32, 32, 32},
    {UI_ART_HIGHLIGHT_FILE, 16, 16, 16, 16},
    {UI_ART_SELECTED_FILE, 16, 16, 16, 16},
    {UI_ART_SELECTED_HIGHLIGHT_FILE, 16, 16, 16, 16},
};

// Cell colours kept apart from each other, from the screen's clear colour,
// from white and from the two text colours.
uint32_t EditBoxCellColour(unsigned k, unsigned cell) {
    unsigned n = k * 131 + cell;
    unsigned r = 40 + (n * 37) % 150, g = 40 + (n * 71) % 150, b = 40 + (n * 113) % 150;
    return 0xFF000000u | r << 16 | g << 8 | b;
}

unsigned EditBoxArtIndex(unsigned id) {
    for (unsigned k = 0; k < sizeof(EDIT_BOX_ARTS) / sizeof(EDIT_BOX_ARTS[0]); ++k)
        if (EDIT_BOX_ARTS[k].id == id)
            return k;
    return 0;
}

uint32_t EditBoxColour(unsigned id, unsigned cell = 0) {
    return EditBoxCellColour(EditBoxArtIndex(id), cell);
}

const uint32_t TEXT = 0xFFF0F0F0u, TEXT_DISABLED = 0xFFA0A0A0u;

// Caps Lock through the system's input, so that its toggle state changes.
void ToggleCapsLock() {
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = VK_CAPITAL;
    in[0].ki.wScan = in[1].ki.wScan = 0x3A;     // the input layer reads keys by scan code
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof(INPUT));
}

// An input-method record entering where the event layer hands it over.
void ImeEvent(unsigned id, const void* data, unsigned bytes) {
    unsigned stop = 0;
    EventHdr hdr = {EVENT_HDR_FLAG_LIVE, id, bytes, &stop, nullptr};
    if (id == EVENT_IME_STATE)
        FrameKeyOnInputState(hdr, data);
    else
        FrameKeyOnImeEvent(hdr, data);
}

// The event layer's state pair, and the frame system told of it as the
// event layer tells it.
void SetImeState(unsigned language, unsigned mode) {
    EventImeStateRecord state = {0, mode, language};
    EventOsSetImeState(&state);
    unsigned stop = 0;
    EventHdr hdr = {EVENT_HDR_FLAG_LIVE, EVENT_IME_STATE, sizeof(state), &stop, nullptr};
    FrameOnInputState(hdr, &state);
}

// Records the labels a button draws.
std::vector<std::wstring> s_labels;
int LabelSpy(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == CTL_BTN_MSG_DRAW_LABEL && param1) {
        const FrameTextRecord* text = reinterpret_cast<const FrameTextRecord*>(param1);
        if (text->text)
            s_labels.push_back(text->text);
    }
    return FrameDefProc(hdr, param1, param2);
}

class QvUiCtlEditBox : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        EditBoxWriteArt();
        std::vector<std::wstring> strings(43, L"");
        strings[1] = L"Alpha";
        strings[42] = L"Caps Lock is on";
        SetStrings(0, strings);
        MouseMove(1000, 10);
    }
    void TearDown() override {
        EventImeStateRecord none = {0, 0, 0};
        EventOsSetImeState(&none);
        ScreenTest::TearDown();
    }
    bool Shows(float x, float y, uint32_t colour, unsigned frames = 30) {
        return StepUntil([&] { return TestColourNear(PixelAt(Screen(), x, y), colour, 12); }, frames);
    }
    // Whether a pixel of the colour lies on the row at y between x0 and x1.
    bool RowHas(const std::vector<uint32_t>& screen, float x0, float x1, float y, uint32_t colour) {
        for (float x = x0; x < x1; x += 1)
            if (TestColourNear(PixelAt(screen, x, y), colour, 12))
                return true;
        return false;
    }
    // The centre of the indicator of an edit box 30 units high.
    static FramePointF IndicatorAt(unsigned edit) {
        FrameRectF r = RectOf(edit);
        return {r.x0 + 12, (r.y0 + r.y1) / 2};
    }
};

}  // namespace

void EditBoxWriteArt() {
    for (unsigned k = 0; k < sizeof(EDIT_BOX_ARTS) / sizeof(EDIT_BOX_ARTS[0]); ++k) {
        const BoxArt& art = EDIT_BOX_ARTS[k];
        TestWriteCellArt(art.id, art.w, art.h, art.cw, art.ch, [&](unsigned cell) { return EditBoxCellColour(k, cell); });
    }
}

uint32_t EditBoxArtColour(unsigned id, unsigned cell) {
    return EditBoxColour(id, cell);
}

unsigned EditBoxShowcase(unsigned parent, FrameRectF rect, const wchar_t* text) {
    unsigned edit = FrameCreate(parent, CTL_EDIT_STYLE_ENABLE_IME, 0, UiCtlEditProc, nullptr, L"EditBoxShowcase");
    if (!edit)
        return 0;
    FramePointF at = {rect.x0, rect.y0};
    FrameSizeF size = {rect.x1 - rect.x0, rect.y1 - rect.y0};
    FrameSetPlacementEx(edit, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    CtlEditSetText(edit, text);
    FrameSetFocus(edit);
    return edit;
}

void EditBoxShowIndicator() {
    SetImeState(IME_LANG_CHT, 0x30000);
}

// The indicator image for each state the event layer can report; states
// outside the image list draw nothing and never assert.
TEST_F(QvUiCtlEditBox, IndicatorImageByLanguageAndMode) {
    const struct {
        bool focused;
        unsigned lang, mode;
        int image;
    } cases[] = {
        {false, IME_LANG_CHT, 0x30000, -1},    // no focus
        {true, 0, 0x30000, -1},                // no input method
        {true, 5, 1, -1},                      // taken, nothing reported yet
        {true, IME_LANG_KOR, 0, 0},            // mode 0: image 0
        {true, IME_LANG_KOR, 1, 1},            // below 0x10000: the language
        {true, IME_LANG_JPN, 0xFFFF, 4},
        {true, IME_LANG_CHT, 0x30000, 7},
        {true, IME_LANG_CHS, 0x30000, 18},
        {true, IME_LANG_CHT, 0x130001, 23},
        {true, IME_LANG_CHS, 0x80000, 23},
        {true, IME_LANG_CHS, 0x90000, -1},     // past the 24 images
        {true, IME_LANG_CHT, 0x140000, -1},
        {true, IME_LANG_CHS, 0xFFFF0000, -1},
        {true, IME_LANG_KOR, 0x20000, -1},     // conversion modes are Chinese only
        {true, IME_LANG_JPN, 0x10000, -1},
        {true, 30, 1, -1},                     // a language without an image
    };
    AssertCapture asserts;
    for (auto& k : cases)
        EXPECT_EQ(k.image, UiCtlEditBoxImeImage(k.focused, k.lang, k.mode))
            << k.lang << " 0x" << std::hex << k.mode << (k.focused ? "" : " unfocused");

    // On the screen, through the event layer's state: the focused box shows
    // the image; a state outside the list shows none and asserts nothing.
    unsigned edit = Create("edit", UiCtlEditProc, {100, 500, 400, 530}, CTL_EDIT_STYLE_ENABLE_IME);
    unsigned other = Create("other", UiCtlEditProc, {100, 400, 400, 430}, CTL_EDIT_STYLE_ENABLE_IME);
    FrameSetFocus(edit);
    Step();
    const FramePointF at = IndicatorAt(edit);
    const struct {
        unsigned lang, mode;
        int image;
    } shown[] = {
        {IME_LANG_CHT, 0x30000, 7}, {IME_LANG_CHS, 0x30000, 18}, {IME_LANG_KOR, 1, 1}, {IME_LANG_CHS, 0x90000, -1},
    };
    for (auto& k : shown) {
        SetImeState(k.lang, k.mode);
        if (k.image >= 0) {
            EXPECT_TRUE(Shows(at.x, at.y, EditBoxColour(UI_EDITBOX_ART_IME_INDICATOR, k.image)))
                << k.lang << " 0x" << std::hex << k.mode;
        } else {
            EXPECT_TRUE(Shows(at.x, at.y, EditBoxColour(UI_EDITBOX_ART_FOCUSED)))
                << "no indicator for " << k.lang << " 0x" << std::hex << k.mode;
        }
    }
    // The focus moves on: the box that lost it shows no indicator.
    SetImeState(IME_LANG_CHT, 0x30000);
    FrameSetFocus(other);
    Step();
    SetImeState(IME_LANG_CHT, 0x30000);
    EXPECT_TRUE(Shows(at.x, at.y, EditBoxColour(UI_EDITBOX_ART_PLAIN)));
    const FramePointF otherAt = IndicatorAt(other);
    EXPECT_TRUE(Shows(otherAt.x, otherAt.y, EditBoxColour(UI_EDITBOX_ART_IME_INDICATOR, 7)));
    EXPECT_EQ(0u, asserts.count());
}

// Field art by focus and read-only state, the insets, the caret in the
// shared material, and the text's colour by enabled state.  The shared
// materials outlive any one box and are made again after the last.
TEST_F(QvUiCtlEditBox, FieldArtCaretAndText) {
    AssertCapture asserts;
    unsigned focused = Create("focused", UiCtlEditProc, {100, 600, 400, 630});
    unsigned plain = Create("plain", UiCtlEditProc, {100, 550, 400, 580});
    unsigned readOnly = Create("read-only", UiCtlEditProc, {100, 500, 400, 530});
    unsigned disabled = Create("disabled", UiCtlEditProc, {100, 450, 400, 480});
    CtlEditSetText(plain, L"MMMMMM");
    CtlEditSetText(disabled, L"MMMMMM");
    FrameEnable(disabled, 0);
    FrameSetFocus(focused);
    Step();

    FrameRectF in = FrameGetClientRect(focused);
    EXPECT_TRUE(in.x0 == 6 && in.y0 == 3 && in.x1 == 6 && in.y1 == 3);

    const struct {
        unsigned frame;
        unsigned art;
    } arts[] = {{focused, UI_EDITBOX_ART_FOCUSED}, {plain, UI_EDITBOX_ART_PLAIN}, {disabled, UI_EDITBOX_ART_PLAIN}};
    for (auto& k : arts) {
        FrameRectF r = RectOf(k.frame);
        EXPECT_TRUE(Shows(r.x1 - 3, (r.y0 + r.y1) / 2, EditBoxColour(k.art))) << NameOf(k.frame);
    }
    // A read-only box keeps the plain art with the focus.
    FrameSendMessage(readOnly, CTL_EDIT_MSG_SET_READONLY, 1, 0);
    FrameSetFocus(readOnly);
    FrameRectF ro = RectOf(readOnly);
    EXPECT_TRUE(Shows(ro.x1 - 3, (ro.y0 + ro.y1) / 2, EditBoxColour(UI_EDITBOX_ART_PLAIN)));

    // Enabled text in 0xF0F0F0, disabled in 0xA0A0A0.
    std::vector<uint32_t> screen = Screen();
    FrameRectF p = RectOf(plain), d = RectOf(disabled);
    EXPECT_TRUE(RowHas(screen, p.x0 + 6, p.x0 + 60, (p.y0 + p.y1) / 2, TEXT));
    EXPECT_FALSE(RowHas(screen, p.x0 + 6, p.x0 + 60, (p.y0 + p.y1) / 2, TEXT_DISABLED));
    EXPECT_TRUE(RowHas(screen, d.x0 + 6, d.x0 + 60, (d.y0 + d.y1) / 2, TEXT_DISABLED));
    EXPECT_FALSE(RowHas(screen, d.x0 + 6, d.x0 + 60, (d.y0 + d.y1) / 2, TEXT));
    // Enabling again redraws in the enabled colour.
    FrameEnable(disabled, 1);
    EXPECT_TRUE(StepUntil([&] { return RowHas(Screen(), d.x0 + 6, d.x0 + 60, (d.y0 + d.y1) / 2, TEXT); }, 30));

    // The caret of an empty focused box at the client's left edge, while
    // other boxes come and go: the shared material lives from the first box
    // to the last, and is made again for the next.
    auto caretShown = [&](unsigned edit) {
        FrameRectF r = RectOf(edit);
        return StepUntil([&] { return RowHas(Screen(), r.x0 + 5, r.x0 + 10, (r.y0 + r.y1) / 2, TEXT); }, 90);
    };
    FrameSetFocus(focused);
    EXPECT_TRUE(caretShown(focused));
    FrameDestroy(plain);
    FrameDestroy(readOnly);
    FrameDestroy(disabled);
    EXPECT_TRUE(caretShown(focused));
    FrameDestroy(focused);
    Step();
    unsigned again = Create("again", UiCtlEditProc, {100, 300, 400, 330});
    FrameSetFocus(again);
    Step();
    EXPECT_TRUE(caretShown(again));
    EXPECT_EQ(0u, asserts.count());
}

// The box measures its text in the text style it draws it in: the caret of
// a password box stands just right of its last mark, however many are
// typed.  The box's style gets glyphs half as wide as the body style's, so a
// caret placed by the body style's widths runs ahead of the marks.
TEST_F(QvUiCtlEditBox, CaretFollowsTheLastMarkOfAPassword) {
    GlyphWriter narrow;
    for (wchar_t c = L' '; c <= L'~'; ++c)
        narrow.Solid(2, 3, 8, c == L' ' ? 0 : 255);
    const std::wstring glyphs = m_dir.file(L"narrow.glyph");
    {
        FILE* f = _wfopen(glyphs.c_str(), L"wb");
        ASSERT_TRUE(f);
        const std::vector<uint8_t>& bytes = narrow.Bytes();
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    const wchar_t* names[1] = {glyphs.c_str()};
    FrameFontRange ranges[1] = {{L' ', L'~'}};
    FrameFontExtents extents = {4, 12};
    FrameFontCreate(0, 0, 1, 0, &extents, 1, names, ranges);
    FrameTextSetStyleData(6, 1, 0, 0xFFFFFFFFu, nullptr);

    unsigned password = Create("password", UiCtlEditProc, {100, 500, 500, 530}, CTL_EDIT_STYLE_PASSWORD);
    FrameSetFocus(password);
    Step();
    const FrameRectF r = RectOf(password);
    for (unsigned typed : {1u, 8u, 20u}) {
        while (true) {
            wchar_t text[32] = L"";
            CtlEditGetText(password, 32, text);
            if (wcslen(text) >= typed)
                break;
            Char(L'k');
        }
        // The caret spans the client's height, the marks only its middle.
        float caret = -1, lastMark = -1;
        ASSERT_TRUE(StepUntil([&] {
            const std::vector<uint32_t> screen = Screen();
            caret = lastMark = -1;
            for (float x = r.x0; x < r.x1; ++x)
                if (TestColourNear(PixelAt(screen, x, r.y0 + 5), TEXT, 12))
                    caret = x;
            for (float x = r.x0; x < caret - 1; ++x)
                if (TestColourNear(PixelAt(screen, x, (r.y0 + r.y1) / 2), TEXT, 12))
                    lastMark = x;
            return caret >= 0 && lastMark >= 0;
        }, 90)) << typed << " typed: caret " << caret << ", last mark " << lastMark;
        EXPECT_LE(caret - lastMark, 4.0f) << typed << " typed: caret at " << caret << ", last mark at " << lastMark;
    }
}

// A password box with Caps Lock on shows text 42 as a tool tip once it has
// the focus; typing fades the tip out.  Caps Lock goes through the system's
// input and is put back as it was.
TEST_F(QvUiCtlEditBox, CapsLockTipOnPasswordBox) {
    if (GetKeyState(VK_CAPITAL) & 1) {
        ToggleCapsLock();
        Step();
    }
    struct CapsOff {
        ~CapsOff() {
            if (GetKeyState(VK_CAPITAL) & 1)
                ToggleCapsLock();
        }
    } capsOff;
    unsigned password = Create("password", UiCtlEditProc, {100, 500, 400, 530}, CTL_EDIT_STYLE_PASSWORD);
    unsigned plain = Create("plain", UiCtlEditProc, {100, 400, 400, 430});
    FrameSetFocus(plain);
    Step();
    for (int i = 0; i < 20 && GetForegroundWindow() != m_window; ++i) {
        SetForegroundWindow(m_window);
        Step();
    }
    ToggleCapsLock();
    ASSERT_TRUE(StepUntil([] { return (GetKeyState(VK_CAPITAL) & 1) != 0; }, 30));
    Step();
    EXPECT_EQ(0u, FrameGetChild(plain, CTL_EDIT_CHILD_CAPS_WARNING)) << "only password boxes warn";
    EXPECT_EQ(0u, FrameGetChild(password, CTL_EDIT_CHILD_CAPS_WARNING)) << "no tip before the focus";

    FrameSetFocus(password);
    ASSERT_TRUE(StepUntil([&] { return FrameGetChild(password, CTL_EDIT_CHILD_CAPS_WARNING) != 0; }, 30));
    unsigned tip = FrameGetChild(password, CTL_EDIT_CHILD_CAPS_WARNING);
    EXPECT_TRUE(FrameHasClass(tip, UiCtlTipProc));
    EXPECT_TRUE(StepUntil([&] { return TextOf(tip) == L"Caps Lock is on"; }, 30));
    EXPECT_TRUE(StepUntil([&] { return FrameGetOpacity(tip) >= 1.0f; }, 30));

    Char(L'x');
    EXPECT_TRUE(StepUntil([&] { return FrameGetOpacity(tip) <= 0.0f; }, 30)) << "typing fades the tip";
    wchar_t typed[8] = L"";
    CtlEditGetText(password, 8, typed);
    EXPECT_STREQ(L"x", typed);
}

// The game's candidate window: the panel background in place of the
// half-clear one, the game's page buttons, slots, scroll bar and counter
// with the layout record; the label moves with a pressed page button.  The
// reading window sits on the same panel.
TEST_F(QvUiCtlEditBox, InputMethodWindows) {
    unsigned edit = Create("edit", UiCtlEditProc, {100, 400, 500, 430}, CTL_EDIT_STYLE_ENABLE_IME);
    CtlEditChildProcs procs = {nullptr, nullptr, nullptr};
    FrameSendMessage(edit, CTL_EDIT_MSG_CHILD_PROCS, 0, reinterpret_cast<uintptr_t>(&procs));
    EXPECT_TRUE(procs.candidates == UiCtlImeCandProc && procs.reading == UiCtlImeReadingProc &&
                procs.scrollBar == UiCtlScrollProc);
    CtlEditCapsWarning caps = {nullptr, nullptr};
    FrameSendMessage(edit, CTL_EDIT_MSG_CAPS_WARNING, 0, reinterpret_cast<uintptr_t>(&caps));
    EXPECT_TRUE(caps.createParam && caps.extraProc == UiCtlTipProc);

    int pages = 0;
    static int* s_pages;
    s_pages = &pages;
    CtlImeOutputs outputs = {[](unsigned, unsigned, unsigned) {}, [] { ++*s_pages; }, [] { ++*s_pages; }};
    CtlImeSetOutputs(&outputs);
    struct Restore {
        ~Restore() { CtlImeSetOutputs(nullptr); }
    } restore;

    FrameSetFocus(edit);
    Step();
    SetImeState(IME_LANG_CHS, 0x10001);
    // 23 candidates in pages of 9, the second page, candidate 12 selected.
    std::vector<unsigned> record = {0, 23, 1, 12, 9, 9, 9, 0};
    for (unsigned i = 9; i < 18; ++i) {
        for (wchar_t ch : L"c" + std::to_wstring(i))
            record.push_back(ch);
        record.push_back(0);
    }
    record.push_back(0);
    ImeEvent(EVENT_IME_OPEN_CANDIDATES, record.data(), (unsigned)(record.size() * sizeof(unsigned)));
    Step();
    unsigned window = FrameGetChild(edit, CTL_EDIT_CHILD_CANDIDATES);
    ASSERT_NE(0u, window);
    EXPECT_TRUE(FrameHasClass(window, UiCtlImeCandProc));
    EXPECT_TRUE(FrameHasClass(window, UiCtlPanelProc));
    CtlImeCandLayout layout = {};
    FrameSendMessage(window, CTL_IMECAND_MSG_LAYOUT, 0, reinterpret_cast<uintptr_t>(&layout));
    EXPECT_TRUE(layout.nextProc == UiCtlImeNextPageProc && layout.prevProc == UiCtlImePrevPageProc &&
                layout.slotProc == UiCtlImeCandSlotProc && layout.scrollProc == UiCtlScrollProc &&
                layout.counterProc == UiCtlImePageTextProc);
    EXPECT_TRUE(layout.prevGap == 2 && layout.scrollGap == 3 && layout.counterGap == 6 && layout.hLabelWidth == 16 &&
                layout.vMinWidth == 60 && layout.vLabelWidth == 24);
    unsigned next = FrameGetChild(window, CTL_IMECAND_CHILD_NEXT), prev = FrameGetChild(window, CTL_IMECAND_CHILD_PREV);
    ASSERT_TRUE(next && prev);
    EXPECT_TRUE(FrameHasClass(next, UiCtlMenuBtnProc) && FrameHasClass(prev, UiCtlMenuBtnProc));
    EXPECT_TRUE(FrameHasClass(FrameGetChild(window, CHILD_CANDIDATE_FIRST), UiCtlImeCandSlotProc));
    EXPECT_TRUE(FrameHasClass(FrameGetChild(window, CTL_IMECAND_CHILD_COUNTER), UiCtlImePageTextProc));

    // The panel's art, not the engine's half-clear black, fills the corner.
    auto panelShown = [&](unsigned frame) {
        return StepUntil([&] {
            std::vector<uint32_t> screen = Screen();
            FrameRectF w = RectOf(frame);
            return TestColourNear(PixelAt(screen, w.x0 + 2, w.y0 + 2), EditBoxColour(UI_ART_PANEL_4), 12);
        }, 30);
    };
    EXPECT_TRUE(panelShown(window));

    // Page buttons: labels ">" and "<", insets 4 all round, shifted while
    // pressed.
    FramePushClass(next, LabelSpy, 0);
    FramePushClass(prev, LabelSpy, 0);
    s_labels.clear();
    FrameInvalidate(next);
    FrameInvalidate(prev);
    Step();
    EXPECT_NE(s_labels.end(), std::find(s_labels.begin(), s_labels.end(), std::wstring(L">")));
    EXPECT_NE(s_labels.end(), std::find(s_labels.begin(), s_labels.end(), std::wstring(L"<")));
    FrameRectF in = FrameGetClientRect(next);
    EXPECT_TRUE(in.x0 == 4 && in.y0 == 4 && in.x1 == 4 && in.y1 == 4);
    if (FrameIsVisible(next) && FrameIsEnabled(next)) {
        FramePointF c = CentreOf(next);
        MouseDown(0, c.x, c.y);
        ASSERT_TRUE(CtlGetValue73(next));
        in = FrameGetClientRect(next);
        EXPECT_TRUE(in.x0 == 6 && in.y0 == 2 && in.x1 == 2 && in.y1 == 6);
        MouseUp(0, c.x, c.y);
        EXPECT_GE(pages, 1) << "the press pages the input method";
    } else {
        ADD_FAILURE() << "the next-page button is not shown on a middle page";
    }

    // The reading window: on the panel, no background element of its own.
    std::vector<unsigned> reading = {1, 2, 0, 0};
    for (wchar_t ch : std::wstring(L"ab"))
        reading.push_back(ch);
    reading.push_back(0);
    reading.push_back(L'c');
    reading.push_back(0);
    ImeEvent(EVENT_IME_READING, reading.data(), (unsigned)(reading.size() * sizeof(unsigned)));
    Step();
    unsigned read = FrameGetChild(edit, CTL_EDIT_CHILD_READING);
    ASSERT_NE(0u, read);
    EXPECT_TRUE(FrameHasClass(read, UiCtlImeReadingProc));
    EXPECT_TRUE(FrameHasClass(read, UiCtlPanelProc));
    EXPECT_TRUE(panelShown(read));
}

// A focused game edit with its caret and indicator beside a plain and a
// disabled one, and a password box's Caps Lock tip, saved as
// ctl_editbox.bmp.  Caps Lock goes on while the password box has the
// focus; the user then moves to the other box, and the tip is caught in
// the first frame of its fade-out, time standing still meanwhile.
TEST_F(QvUiCtlEditBox, ScreenSavedAsCtlEditBox) {
    if (GetKeyState(VK_CAPITAL) & 1) {
        ToggleCapsLock();
        Step();
    }
    struct CapsOff {
        ~CapsOff() {
            if (GetKeyState(VK_CAPITAL) & 1)
                ToggleCapsLock();
        }
    } capsOff;
    unsigned plain = Create("plain", UiCtlEditProc, {100, 500, 400, 530});
    CtlEditSetText(plain, L"Alpha");
    unsigned disabled = Create("disabled", UiCtlEditProc, {100, 450, 400, 480});
    CtlEditSetText(disabled, L"Disabled");
    FrameEnable(disabled, 0);
    unsigned password = Create("password", UiCtlEditProc, {100, 400, 400, 430}, CTL_EDIT_STYLE_PASSWORD);
    CtlEditSetText(password, L"secret");
    FrameSetFocus(password);
    Step();
    for (int i = 0; i < 20 && GetForegroundWindow() != m_window; ++i) {
        SetForegroundWindow(m_window);
        Step();
    }
    ToggleCapsLock();
    ASSERT_TRUE(StepUntil([&] { return FrameGetChild(password, CTL_EDIT_CHILD_CAPS_WARNING) != 0; }, 30));
    unsigned tip = FrameGetChild(password, CTL_EDIT_CHILD_CAPS_WARNING);
    ASSERT_TRUE(StepUntil([&] { return FrameGetOpacity(tip) >= 1.0f; }, 30));

    // From here on time stands still until the picture, whose step is the
    // first of the fade.
    unsigned edit = EditBoxShowcase(m_dialog, {100, 550, 400, 580}, L"Wo");
    ASSERT_NE(0u, edit);
    Step(0);
    EditBoxShowIndicator();
    Step(0);
    std::vector<uint32_t> screen = Screen();
    const FramePointF at = IndicatorAt(edit);
    FrameRectF r = RectOf(edit), p = RectOf(password), t = RectOf(tip);
    // The indicator, the text right of it, and the tip at the password
    // box's right.
    EXPECT_TRUE(TestColourNear(PixelAt(screen, at.x, at.y), EditBoxColour(UI_EDITBOX_ART_IME_INDICATOR, 7), 12));
    bool bright = false;
    for (float x = at.x + 10; x < r.x1 - 6; x += 1)
        bright = bright || (PixelAt(screen, x, (r.y0 + r.y1) / 2) & 0xC0C0C0u) == 0xC0C0C0u;
    EXPECT_TRUE(bright) << "text right of the indicator";
    EXPECT_GT(t.x0, (p.x0 + p.x1) / 2);
    EXPECT_GT(FrameGetOpacity(tip), 0.5f);
    EXPECT_TRUE(SaveScreen(screen, "ctl_editbox.bmp"));
}
