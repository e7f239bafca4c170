// Game windows on the game window: a controller bound by the template, the
// dialog frame driven with the mouse and the keyboard (caption, close box,
// size grip, Escape and the "disable close" preference), the tool tip's
// close box, and a picture of both saved as dialog_frame.bmp.
#include <math.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frameint.h"
#include "engine/frame/framenc.h"
#include "engine/text/text.h"
#include "qv/pref/prapi.h"
#include "qv/pref/print.h"
#include "qv/ui/uictl.h"
#include "support/screentest.h"
#include "tests/engine/gr/grtextest.h"

namespace {

// What the test controller saw.
struct CtlLog {
    int created = 0, destroyed = 0, closeQueries = 0, classMessages = 0, instanceMessages = 0, builds = 0;
    unsigned frameId = 0;
    bool refuseClose = false;
};
CtlLog s_log;

enum : unsigned { TEST_CTL_MSG_OWN = FRAME_MSG_EX + 5, TEST_CTL_MSG_OTHER = FRAME_MSG_EX + 6 };

class CTestCtl final : public CUiCtl {
public:
    void OnCreate(uintptr_t) override {
        ++s_log.created;
        s_log.frameId = m_frameId;
    }
    void OnDestroy() override { ++s_log.destroyed; }
    void OnBuildContent(uintptr_t) override { ++s_log.builds; }
    void OnCloseQuery(uintptr_t veto) override {
        ++s_log.closeQueries;
        if (s_log.refuseClose && veto)
            *reinterpret_cast<int*>(veto) = 1;
    }
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t, uintptr_t) {
        if (hdr->msgId != TEST_CTL_MSG_OWN)
            return false;
        ++s_log.classMessages;
        return true;
    }
};

// Below the controller: counts what reaches the class under it.
int CountProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == TEST_CTL_MSG_OWN || hdr->msgId == TEST_CTL_MSG_OTHER)
        ++s_log.instanceMessages;
    return FrameDefProc(hdr, param1, param2);
}

// Content that asks for a set client size, whatever it is offered.
FrameSizeF s_asked = {0, 0};
int AskingProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_SIZE_QUERY && param1) {
        *reinterpret_cast<const FrameSizeQuery*>(param1)->result = s_asked;
        return 1;
    }
    return FrameDefProc(hdr, param1, param2);
}

// Records the frame ids of the "window moved" broadcast.
std::vector<unsigned> s_moved;
int MovedListenerProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == UI_MSG_WINDOW_MOVED && param1)
        s_moved.push_back(*reinterpret_cast<const unsigned*>(param1));
    return FrameDefProc(hdr, param1, param2);
}

struct Art {
    unsigned id, w, h;
    uint32_t color;
};
const Art UI_CTL_TEST_ARTS[] = {
    {UI_DLG_ART_BODY, 128, 128, 0xFF405060u},         {UI_DLG_ART_BODY_TITLED, 128, 128, 0xFF304870u},
    {UI_DLG_ART_BODY_SIZE_WIDTH, 128, 128, 0xFF306050u},
    {UI_DLG_ART_BODY_SIZE_HEIGHT, 128, 128, 0xFF503060u}, {UI_DLG_ART_BODY_SIZE_BOTH, 128, 128, 0xFF2C4C6Cu},
    {UI_DLG_ART_TITLE, 128, 32, 0xFF806030u},         {UI_TIP_ART_BODY, 32, 32, 0xFF303030u},
    {UI_TIP_ART_BODY_BAND, 32, 32, 0xFF202020u},
};

class QvUiCtl : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The dialogs read the "disable close" flag; the store's defaults
        // are enough (once per process).
        PrefInitialize();
        s_log = CtlLog();
        s_moved.clear();
        // Art in the test archive: a solid colour with a lighter rim each,
        // and the close box's three states side by side.  The banded body
        // is left out: its file is opaque here and would hide the band.
        for (const Art& art : UI_CTL_TEST_ARTS) {
            std::vector<uint32_t> texels(art.w * art.h, art.color);
            for (unsigned y = 0; y < art.h; ++y)
                for (unsigned x = 0; x < art.w; ++x)
                    if (x < 3 || y < 3 || x >= art.w - 3 || y >= art.h - 3)
                        texels[y * art.w + x] = art.color | 0x00404040u;
            WriteArt(art.id, art.w, art.h, texels);
        }
        std::vector<uint32_t> close(64 * 16, 0);
        const uint32_t states[4] = {0xFFC03030u, 0xFFF04040u, 0xFF801010u, 0xFF000000u};
        for (unsigned y = 0; y < 16; ++y)
            for (unsigned x = 0; x < 64; ++x)
                close[y * 64 + x] = (x % 16 >= 3 && x % 16 < 13 && y >= 3 && y < 13) ? states[x / 16] : 0xFF101010u;
        WriteArt(UI_DLG_ART_CLOSE, 64, 16, close);
        SetStrings(0, {L"Backpack", L"B", L"", std::wstring(80, L'A')});
        m_listener = Create("listener", MovedListenerProc, {0, 0, 1, 1});
        FrameRegisterMessage(m_listener, UI_MSG_WINDOW_MOVED);
    }
    void TearDown() override {
        SetDisableClose(0);
        ScreenTest::TearDown();
    }

    // The options' "disable close" check box, without a profile write.
    static void SetDisableClose(unsigned value) { PrefSetFlagInternal(69, value, false); }

    void WriteArt(unsigned id, unsigned w, unsigned h, const std::vector<uint32_t>& texels) {
        std::string bmp = GrTestBmp(w, h, texels);
        HFile file = FileOpenDefaultArchive(id, FILE_OPEN_WRITE, nullptr);
        ASSERT_NE(file, nullptr);
        FileWrite(file, bmp.data(), (unsigned)bmp.size());
        HandleClose(file);
    }

    // A window of the test controller made a dialog of the style.
    unsigned Window(unsigned style, FrameRectF rect = {200, 200, 600, 500}) {
        unsigned id = Create("window", UiCtlInstance<CTestCtl>, rect);
        FramePushClass(id, UiCtlDlgProc, style);
        FrameSetTitle(id, TextEncodeId(0));
        Step();
        return id;
    }

    unsigned m_listener = 0;
};

}  // namespace

// The controller lives from create to destroy with its frame id; its own
// messages end with it, others reach the class below.
TEST_F(QvUiCtl, ControllerLivesWithItsClassEntry) {
    unsigned id = Create("ctl", CountProc, {10, 10, 100, 100});
    FramePushClass(id, UiCtlInstance<CTestCtl>, 0);
    EXPECT_EQ(1, s_log.created);
    EXPECT_EQ(id, s_log.frameId);
    FrameSendMessage(id, TEST_CTL_MSG_OWN, 0, 0);
    FrameSendMessage(id, TEST_CTL_MSG_OTHER, 0, 0);
    EXPECT_EQ(1, s_log.classMessages);
    EXPECT_EQ(1, s_log.instanceMessages);
    EXPECT_TRUE(FrameHasClass(id, UiCtlInstance<CTestCtl>));
    FrameDestroy(id);
    Step();
    EXPECT_EQ(1, s_log.destroyed);
}

// A new band colour redraws the window; the same colour again does not.
TEST_F(QvUiCtl, BandColourRedrawsOnlyOnChange) {
    unsigned id = Window(89);
    Step();
    const uint32_t colors[] = {0xBE2060C0u, 0xBE2060C0u, 0x002060C0u};
    const int redraws[] = {1, 0, 1};
    for (unsigned i = 0; i < 3; ++i) {
        int before = s_log.builds;
        FrameSendMessage(id, UI_CTL_MSG_SET_BAND_COLOR, (uintptr_t)&colors[i], 0);
        Step();
        Step();
        EXPECT_EQ(redraws[i], s_log.builds - before) << i;
    }
}

// Client insets as the client rectangle shows them, per style.
TEST_F(QvUiCtl, DialogInsetsFollowTheStyle) {
    struct Case {
        unsigned style;
        FrameRectF insets;
    } cases[] = {
        {0, {14, 16, 14, 10}},
        {UI_DLG_STYLE_THIN, {9, 10, 9, 3}},
        {UI_DLG_STYLE_CLOSE | UI_DLG_STYLE_THIN, {9, 10, 9, 16}},
        {UI_DLG_STYLE_SIZE_WIDTH, {14, 16, 14, 30}},
        {65, {14, 16, 14, 30}},
    };
    for (const Case& c : cases) {
        unsigned id = Window(c.style);
        Frame* frame = FrameGetRecord(id);
        ASSERT_NE(nullptr, frame);
        FrameRectF f = frame->m_rect.m_frameRect, cl = frame->m_rect.m_clientRect;
        EXPECT_FLOAT_EQ(c.insets.x0, cl.x0 - f.x0) << c.style;
        EXPECT_FLOAT_EQ(c.insets.y0, cl.y0 - f.y0) << c.style;
        EXPECT_FLOAT_EQ(c.insets.x1, f.x1 - cl.x1) << c.style;
        EXPECT_FLOAT_EQ(c.insets.y1, f.y1 - cl.y1) << c.style;
        FrameDestroy(id);
        Step();
    }
}

// A window with no place is centred in its parent.  Along an axis the user
// sizes it takes two thirds of the parent (600 x 450: 400 x 300), raised to
// its minimum and to what its content asks for, never beyond the parent;
// along the others the size its content asks for.
TEST_F(QvUiCtl, UnplacedWindowTakesTwoThirdsOrWhatItsContentAsks) {
    const unsigned sized = UI_DLG_STYLE_SIZE_WIDTH | UI_DLG_STYLE_SIZE_HEIGHT;
    struct Case {
        const char* what;
        unsigned style;
        FrameSizeF asked;    // client size the content asks for
        FrameSizeI minimum;  // of the whole window
        bool plusInsets;     // expected = asked + the border
        FrameSizeF expected;
    } cases[] = {
        {"asks less than two thirds", sized, {100, 80}, {0, 0}, false, {400, 300}},
        {"asks more than two thirds", sized, {500, 340}, {0, 0}, true, {500, 340}},
        {"minimum above two thirds", sized, {100, 80}, {450, 320}, false, {450, 320}},
        {"parent smaller than asked", sized, {900, 700}, {0, 0}, false, {600, 450}},
        {"not user-sized", 0, {100, 80}, {0, 0}, true, {100, 80}},
    };
    const unsigned parent = Create("parent", CountProc, {100, 100, 700, 550});
    for (const Case& c : cases) {
        s_asked = c.asked;
        const unsigned window = FrameCreate(parent, 0, 1, AskingProc, nullptr, L"Asking");
        ASSERT_NE(window, 0u) << c.what;
        FramePushClass(window, UiCtlDlgProc, c.style);
        if (c.minimum.w)
            FrameSetMinSize(window, &c.minimum);
        Step();
        EXPECT_TRUE(UiCtlDlgPlaceUnplaced(window, c.style)) << c.what;
        Step();
        EXPECT_FALSE(UiCtlDlgPlaceUnplaced(window, c.style)) << c.what << ": placed twice";
        const FrameRectF r = RectOf(window), client = FrameGetClientRect(window);
        const float borderW = c.plusInsets ? client.x0 + client.x1 : 0, borderH = c.plusInsets ? client.y0 + client.y1 : 0;
        EXPECT_NEAR(r.x1 - r.x0, c.expected.w + borderW, 1.0f) << c.what;
        EXPECT_NEAR(r.y1 - r.y0, c.expected.h + borderH, 1.0f) << c.what;
        EXPECT_NEAR((r.x0 + r.x1) / 2, 400, 1.0f) << c.what;
        EXPECT_NEAR((r.y0 + r.y1) / 2, 325, 1.0f) << c.what;
        FrameDestroy(window);
        Step();
    }
}

// Dragging the caption moves the window and tells the game view once the
// move ends, unless the style asks for silence.
TEST_F(QvUiCtl, CaptionDragMovesTheWindow) {
    for (unsigned style : {65u, 65u | UI_DLG_STYLE_NO_MOVE_NOTIFY}) {
        s_moved.clear();
        unsigned id = Window(style);
        const FrameRectF before = RectOf(id);
        Drag({before.x0 + 60, before.y1 - 8}, {before.x0 + 140, before.y1 - 68});
        const FrameRectF after = RectOf(id);
        EXPECT_NEAR(before.x0 + 80, after.x0, 1.0f) << style;
        EXPECT_NEAR(before.y0 - 60, after.y0, 1.0f) << style;
        EXPECT_NEAR(before.x1 - before.x0, after.x1 - after.x0, 0.01f) << style;
        if (style & UI_DLG_STYLE_NO_MOVE_NOTIFY)
            EXPECT_TRUE(s_moved.empty());
        else
            EXPECT_EQ(std::vector<unsigned>{id}, s_moved);
        FrameDestroy(id);
        Step();
    }
}

// The size grip in the bottom-right corner sizes in the style's directions.
TEST_F(QvUiCtl, GripSizesInTheStyleDirections) {
    struct Case {
        unsigned style;
        float dw, dh;
    } cases[] = {
        {UI_DLG_STYLE_SIZE_WIDTH | UI_DLG_STYLE_SIZE_HEIGHT, 60, 40},
        {UI_DLG_STYLE_SIZE_WIDTH, 60, 0},
        {UI_DLG_STYLE_SIZE_HEIGHT, 0, 40},
    };
    for (const Case& c : cases) {
        s_moved.clear();
        unsigned id = Window(c.style | UI_DLG_STYLE_CLOSE);
        FrameRectF before = RectOf(id);
        MouseDown(0, before.x1 - 10, before.y0 + 8);
        MouseMove(before.x1 + 20, before.y0 - 12);
        MouseMove(before.x1 + 50, before.y0 - 32);
        MouseUp(0, before.x1 + 50, before.y0 - 32);
        Step();
        FrameRectF after = RectOf(id);
        EXPECT_NEAR(before.x1 - before.x0 + c.dw, after.x1 - after.x0, 1.0f) << c.style;
        EXPECT_NEAR(before.y1 - before.y0 + c.dh, after.y1 - after.y0, 1.0f) << c.style;
        EXPECT_EQ(std::vector<unsigned>{id}, s_moved) << c.style;
        FrameDestroy(id);
        Step();
    }
}

// The close box closes on a release over it, not when the press leaves it;
// the window's close query may refuse.
TEST_F(QvUiCtl, CloseBoxClosesOnReleaseOverIt) {
    unsigned id = Window(65);
    FrameRectF r = RectOf(id);
    const float bx = r.x1 - 16, by = r.y1 - 10;
    MouseDown(0, bx, by);
    MouseMove(bx - 80, by - 80);
    MouseUp(0, bx - 80, by - 80);
    Step();
    ASSERT_TRUE(FrameIsValid(id));
    EXPECT_EQ(0, s_log.closeQueries);

    s_log.refuseClose = true;
    Click(bx, by);
    Step();
    ASSERT_TRUE(FrameIsValid(id));
    EXPECT_EQ(1, s_log.closeQueries);

    s_log.refuseClose = false;
    Click(bx, by);
    Step();
    EXPECT_FALSE(FrameIsValid(id));
    EXPECT_EQ(1, s_log.destroyed);
}

// Escape closes a closable dialog unless the style forbids it or the
// "disable close" preference is set; the preference works at once.
TEST_F(QvUiCtl, EscapeClosesByStyleAndPreference) {
    unsigned quiet = Window(7);
    Key(SCAN_ESCAPE);
    Step();
    EXPECT_TRUE(FrameIsValid(quiet));
    FrameDestroy(quiet);
    Step();

    unsigned id = Window(UI_DLG_STYLE_CLOSE);
    SetDisableClose(1);
    Key(SCAN_ESCAPE);
    Step();
    EXPECT_TRUE(FrameIsValid(id));
    SetDisableClose(0);
    Key(SCAN_ESCAPE);
    Step();
    EXPECT_FALSE(FrameIsValid(id));
    EXPECT_EQ(2, s_log.destroyed);
}

// A closable tip closes from its box (not when the press leaves it); a
// plain one has no box and keeps the small insets.
TEST_F(QvUiCtl, TipCloseBox) {
    unsigned plain = Create("plain", FrameDefProc, {100, 100, 200, 160});
    FramePushClass(plain, UiCtlTipProc, 0);
    unsigned tip = Create("tip", FrameDefProc, {300, 100, 400, 160});
    FramePushClass(tip, UiCtlTipProc, UI_TIP_FLAG_CLOSE);
    Step();
    auto insets = [](unsigned id) {
        FrameRectF f = FrameGetRecord(id)->m_rect.m_frameRect, c = FrameGetRecord(id)->m_rect.m_clientRect;
        return std::vector<float>{c.x0 - f.x0, c.y0 - f.y0, f.x1 - c.x1, f.y1 - c.y1};
    };
    EXPECT_EQ((std::vector<float>{7, 9, 7, 9}), insets(plain));
    EXPECT_EQ((std::vector<float>{7, 9, 7, 20}), insets(tip));

    FrameRectF p = RectOf(plain);
    Click(p.x1 - 12, p.y1 - 12);
    Step();
    EXPECT_TRUE(FrameIsValid(plain));

    FrameRectF t = RectOf(tip);
    MouseDown(0, t.x1 - 12, t.y1 - 12);
    MouseUp(0, t.x1 - 40, t.y1 - 40);
    Step();
    EXPECT_TRUE(FrameIsValid(tip));
    Click(t.x1 - 12, t.y1 - 12);
    Step();
    EXPECT_FALSE(FrameIsValid(tip));
}

// A titled, closable, resizable dialog with a band, and a closable tip with
// a text: drawn, saved as dialog_frame.bmp and checked where the art, the
// band and the close boxes must show.
TEST_F(QvUiCtl, Screenshot) {
    unsigned id = Window(89, {120, 180, 620, 560});
    FrameSetHotkey(id, TextEncodeId(1));
    const uint32_t band = 0xFF2060C0u;
    FrameSendMessage(id, UI_CTL_MSG_SET_BAND_COLOR, (uintptr_t)&band, 0);
    unsigned tip = Create("tip", CtlTextProc, {680, 420, 900, 500});
    FramePushClass(tip, UiCtlTipProc, UI_TIP_FLAG_CLOSE);
    CtlTextSetText(tip, L"A closable tip");
    MouseMove(980, 40);

    auto close = [](uint32_t a, uint32_t b) {
        for (unsigned k = 0; k < 24; k += 8)
            if (abs((int)((a >> k) & 0xFF) - (int)((b >> k) & 0xFF)) > 12)
                return false;
        return true;
    };
    FrameRectF r = RectOf(id), t = RectOf(tip);
    std::vector<uint32_t> screen;
    ASSERT_TRUE(StepUntil([&] {
        screen = Screen();
        return close(PixelAt(screen, r.x1 - 16, r.y1 - 10), 0xFFC03030u) &&
               close(PixelAt(screen, t.x1 - 12, t.y1 - 12), 0xFFC03030u);
    })) << "close boxes";
    EXPECT_TRUE(SaveScreen(screen, "dialog_frame.bmp"));
    EXPECT_TRUE(close(PixelAt(screen, r.x1 - 60, r.y1 + 6), 0xFF806030u)) << "title bar";
    EXPECT_TRUE(close(PixelAt(screen, (r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2), band)) << "band";
    EXPECT_TRUE(close(PixelAt(screen, t.x0 + 20, t.y0 + 4), 0xFF303030u)) << "tip body";
}

// The title bar shows the title, two blanks and the key label in brackets,
// the title alone without a label, and never more than 63 characters.  The
// test font draws each character as one block, so blocks are counted.
TEST_F(QvUiCtl, TitleShowsTheKeyLabelAndIsCut) {
    struct Case {
        unsigned title, key;
        unsigned blocks;
    } cases[] = {
        {0, 1, 11},     // "Backpack  [B]"
        {0, 2, 8},      // an empty label: "Backpack"
        {3, 1, 63},     // 80 characters and a label, cut to 63
    };
    for (const Case& c : cases) {
        unsigned id = Window(65, {10, 200, 1010, 500});
        FrameSetTitle(id, TextEncodeId(c.title));
        FrameSetHotkey(id, TextEncodeId(c.key));
        MouseMove(1000, 20);
        FrameRectF r = RectOf(id);
        unsigned most = 0;
        ASSERT_TRUE(StepUntil([&] {
            std::vector<uint32_t> screen = Screen();
            most = 0;
            for (float y = r.y1 - 19.5f; y < r.y1; y += 1.0f) {
                unsigned runs = 0;
                bool inRun = false;
                for (float x = r.x0 + 0.5f; x < r.x1; x += 1.0f) {
                    uint32_t p = PixelAt(screen, x, y);
                    bool lit = true;
                    for (unsigned k = 0; k < 24; k += 8)
                        lit = lit && abs((int)((p >> k) & 0xFF) - 0xDC) <= 24;
                    runs += lit && !inRun;
                    inRun = lit;
                }
                most = runs > most ? runs : most;
            }
            return most == c.blocks;
        }, 30)) << c.title << " " << c.key << ": " << most;
        FrameDestroy(id);
        Step();
    }
}
