// The game's small controls on the game window: the art each state draws
// (every art file a fixture of its own colour, image-list art a colour per
// cell), the sizes and insets they answer, which messages end in a control
// and which go on down the class chain, and their behaviour under the real
// mouse: the group header's name opens the group with the left button only,
// the shy text fades only across its watched sibling's border, the hint's
// close box closes it.  The selection ring runs on the stepped frame time.
#include "tests/qv/ui/uictlsmall_test.h"

#include <math.h>
#include <stdlib.h>
#include <wchar.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlimglist.h"
#include "engine/controls/ctlscroll.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameform.h"
#include "engine/frame/frameint.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framemsg.h"
#include "engine/frame/framenc.h"
#include "engine/text/text.h"
#include "qv/ui/uiart.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uictlsmall.h"
#include "support/screentest.h"
#include "support/testbmp.h"

namespace {

// Fixture art: w x h cut into cells of cw x ch, every cell solid in a
// colour of its own.  The heavy divider's art (cw 0) is cut into three
// columns at its nine-slice borders: 0-4, 5-26 and 27-31.
struct SmallArt {
    unsigned id, w, h, cw, ch;
};

const SmallArt SMALL_ARTS[] = {
    {UI_ART_SEPARATOR_HEAVY, 32, 16, 0, 0},
    {UI_ART_SEPARATOR, 32, 4, 32, 4},
    {UI_ART_SEPARATOR_ALT, 32, 4, 32, 4},
    {UI_ART_MENU_BTN_PUSHED, 32, 32, 32, 32},
    {UI_ART_MENU_BTN_HOVER, 32, 32, 32, 32},
    {UI_ART_MENU_BTN_CHECK, 64, 64, 32, 32},
    {UI_ART_HINT_CLOSE, 32, 16, 16, 16},
    {UI_ART_HINT_CLOSE_WARNING, 32, 16, 16, 16},
    {UI_ART_HINT_BODY, 32, 32, 32, 32},
    {UI_ART_HINT_BODY_WARNING, 32, 32, 32, 32},
    {UI_ART_HINT_BODY_ALT, 32, 32, 32, 32},
    {UI_ART_BULLET, 32, 16, 13, 13},
    {UI_ART_SELECTION_RING, 64, 16, 64, 16},
    {UI_ART_STAT_SECTION, 128, 32, 128, 32},
    // What the small controls build on: the button skin, its compact look,
    // the expand button and the tool tip.
    {UI_ART_BTN_CHECK, 128, 32, 21, 21},
    {UI_ART_BTN_HOVER, 32, 32, 32, 32},
    {UI_ART_BTN_BACK_PLAIN, 32, 32, 32, 32},
    {UI_ART_BTN_BACK_LIT, 32, 32, 32, 32},
    {UI_ART_BTN_BACK_DISABLED, 32, 32, 32, 32},
    {UI_ART_BTN_COMPACT, 32, 32, 32, 32},
    {UI_ART_BTN_COMPACT_LIT, 32, 32, 32, 32},
    {UI_ART_BTN_COMPACT_DISABLED, 32, 32, 32, 32},
    {UI_ART_EXPAND_BTN, 32, 32, 16, 16},
    {UI_TIP_ART_BODY, 32, 32, 32, 32},
    {UI_TIP_ART_BODY_BAND, 32, 32, 32, 32},
    {UI_DLG_ART_CLOSE, 64, 16, 16, 16},
};

uint32_t SmallCellColour(unsigned k, unsigned cell) {
    unsigned n = k * 5 + cell;
    unsigned r = 48 + (n * 37) % 176, g = 48 + (n * 71) % 176, b = 48 + (n * 113) % 176;
    return 0xFF000000u | r << 16 | g << 8 | b;
}

unsigned SmallArtIndex(unsigned id) {
    for (unsigned k = 0; k < sizeof(SMALL_ARTS) / sizeof(SMALL_ARTS[0]); ++k)
        if (SMALL_ARTS[k].id == id)
            return k;
    ADD_FAILURE() << "no fixture for art " << id;
    return 0;
}

uint32_t SmallColour(unsigned id, unsigned cell = 0) {
    return SmallCellColour(SmallArtIndex(id), cell);
}

// The bottom class of a frame a control is pushed on: records the messages
// that come down to it.
std::vector<unsigned> s_smallReached;
int SmallReachProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->frameId)
        s_smallReached.push_back(hdr->msgId);
    return FrameDefProc(hdr, param1, param2);
}

unsigned Place(unsigned parent, FRAMEPROC proc, FrameRectF rect, unsigned styles = 0, void* param = nullptr,
               unsigned childId = 0) {
    unsigned id = FrameCreate(parent, styles, childId, proc, param, nullptr);
    if (!id)
        return 0;
    FramePointF at = {rect.x0, rect.y0};
    FrameSizeF size = {rect.x1 - rect.x0, rect.y1 - rect.y0};
    FrameSetPlacementEx(id, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    return id;
}

FrameRectF Insets(unsigned frameId) {
    FrameRectF insets = {0, 0, 0, 0};
    FrameSendInternal(FrameGetRecord(frameId), FRAME_MSG_CLIENT_INSETS, 0, reinterpret_cast<uintptr_t>(&insets));
    return insets;
}

// The control's own answer to the size query (the frame system adds the
// insets to it).
FrameSizeF SizeAnswer(unsigned frameId) {
    FrameSizeF size = {0, 0};
    FrameSizeQuery query = {300, 300, &size};
    FrameSendInternal(FrameGetRecord(frameId), FRAME_MSG_SIZE_QUERY, reinterpret_cast<uintptr_t>(&query), 0);
    return size;
}

bool SameRect(const FrameRectF& a, const FrameRectF& b) {
    return fabsf(a.x0 - b.x0) < 1e-4f && fabsf(a.y0 - b.y0) < 1e-4f && fabsf(a.x1 - b.x1) < 1e-4f &&
           fabsf(a.y1 - b.y1) < 1e-4f;
}

std::wstring Stored(unsigned textFrame) {
    TArray<wchar_t> words;
    FrameSendMessage(textFrame, CTLTEXT_MSG_GET_STORED, 0, reinterpret_cast<uintptr_t>(&words));
    // The coded words up to their terminator.
    return words.Count() ? std::wstring(words.Ptr()) : std::wstring();
}

class QvUiCtlSmall : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        QvUiCtlSmallWriteArt();
        QvUiCtlSmallRegisterForm();
        SetStrings(0, {L"", L"Weapons", L"Armour", L"Hit", L"%num1%", L"-%num1%", L"", L"", L"%str1%"});
        MouseMove(1000, 10);
    }
    void TearDown() override {
        FormResetAll();
        ScreenTest::TearDown();
    }
    bool Shows(float x, float y, uint32_t colour, unsigned frames = 30) {
        return StepUntil([&] { return TestColourNear(PixelAt(Screen(), x, y), colour, 12); }, frames);
    }
    // Moves the pointer there once, then frames until the condition holds.
    bool HoverUntil(float x, float y, const std::function<bool()>& cond) {
        MouseMove(x, y);
        return StepUntil(cond, 80);
    }
};

}  // namespace

// ---- the picture helpers ----

uint32_t QvUiCtlSmallArtColour(unsigned id, unsigned cell) {
    return SmallColour(id, cell);
}

void QvUiCtlSmallWriteArt() {
    for (unsigned k = 0; k < sizeof(SMALL_ARTS) / sizeof(SMALL_ARTS[0]); ++k) {
        const SmallArt& art = SMALL_ARTS[k];
        // Art without cells: three bands across, 5 and 22 texels wide and the rest.
        const bool written =
            art.cw ? TestWriteCellArt(art.id, art.w, art.h, art.cw, art.ch,
                                      [&](unsigned cell) { return SmallCellColour(k, cell); })
                   : TestWriteArt(art.id, art.w, art.h,
                                  [&](unsigned x, unsigned) { return SmallCellColour(k, x < 5 ? 0 : x < 27 ? 1 : 2); });
        ASSERT_TRUE(written) << art.id;
    }
}

void QvUiCtlSmallRegisterForm() {
    // Design size 200 x 20: the open box at the left, the name beside it.
    const FrameFormControl controls[] = {
        {UI_CTL_GROUP_HEADER_CHILD_CHECK, 2, 2, 16, 16, CTL_SPEC_LEFT | CTL_SPEC_TOP, 16, 16},
        {UI_CTL_GROUP_HEADER_CHILD_NAME, 22, 0, 178, 20, CTL_SPEC_LEFT | CTL_SPEC_TOP | CTL_SPEC_RIGHT, 20, 20},
    };
    const int32_t size[2] = {200, 20};
    FormRegister(L"UiCtlGroupHeader", size, 2, controls);
}

void QvUiCtlSmallBuildPicture(unsigned parent, FrameRectF area, const wchar_t* groupName) {
    const float x = area.x0 + 10, top = area.y1 - 10;
    // Dividers: thin, alternative, heavy, and two upright.
    Place(parent, UiCtlSeparatorProc, {x, top - 4, x + 300, top});
    Place(parent, UiCtlSeparatorProc, {x, top - 14, x + 300, top - 10}, UI_CTL_SEPARATOR_STYLE_ALT);
    Place(parent, UiCtlSeparatorProc, {x, top - 36, x + 300, top - 24}, UI_CTL_SEPARATOR_STYLE_HEAVY);
    Place(parent, UiCtlSeparatorProc, {x + 320, top - 200, x + 332, top},
          UI_CTL_SEPARATOR_STYLE_HEAVY | UI_CTL_SEPARATOR_STYLE_VERTICAL);
    Place(parent, UiCtlSeparatorProc, {x + 345, top - 200, x + 349, top}, UI_CTL_SEPARATOR_STYLE_VERTICAL);
    // A closable warning hint.
    unsigned hint = Place(parent, SmallReachProc, {x, top - 140, x + 220, top - 50});
    if (hint)
        FramePushClass(hint, UiCtlHintProc, UI_CTL_HINT_CLOSABLE | UI_CTL_HINT_WARNING);
    // Bullets, one of each state.
    unsigned on = Place(parent, UiCtlBulletProc, {x, top - 170, x + 13, top - 157});
    unsigned off = Place(parent, UiCtlBulletProc, {x + 20, top - 170, x + 33, top - 157});
    FrameSendMessage(on, UI_CTL_BULLET_MSG_SET_STATE, 0, 0);
    FrameSendMessage(off, UI_CTL_BULLET_MSG_SET_STATE, 1, 0);
    // An open group header.
    unsigned group = Place(parent, UiCtlGroupHeaderProc, {x, top - 210, x + 200, top - 190}, 0,
                           const_cast<wchar_t*>(groupName));
    FrameSendMessage(group, UI_CTL_GROUP_HEADER_MSG_SET_OPEN, 1, 0);
    // Stat lines under a section band, and a selection ring.
    unsigned section = Place(parent, SmallReachProc, {x, top - 330, x + 300, top - 230});
    if (section)
        FramePushClass(section, UiCtlStatSectionProc, 0);
    const int numbers[] = {12, -7, 0};
    for (unsigned i = 0; i < 3; ++i) {
        unsigned stat = Place(parent, UiCtlStatProc, {x + 10, top - 280 - 22.0f * i, x + 290, top - 262 - 22.0f * i});
        FrameSendMessage(stat, UI_CTL_STAT_MSG_SET_NAME, reinterpret_cast<uintptr_t>(groupName), 0);
        FrameSendMessage(stat, UI_CTL_STAT_MSG_SET_NUMBER, (uintptr_t)(intptr_t)numbers[i], 0);
    }
    Place(parent, UiCtlAnimSelectionProc, {x + 400, top - 200, x + 554, top - 46});
}

// ---- divider ----

TEST_F(QvUiCtlSmall, DividerThicknessInsetsAndUprightArt) {
    const float p = FrameGetPixelSize();
    const struct {
        const char* what;
        unsigned styles;
        float thickness;
        FrameRectF insets;
    } cases[] = {
        {"thin", 0, p, {0, 3 * p, 0, 4 * p}},
        {"thin upright", UI_CTL_SEPARATOR_STYLE_VERTICAL, p, {3 * p, 0, 3 * p, 0}},
        {"heavy", UI_CTL_SEPARATOR_STYLE_HEAVY, 12 * p, {0, 0, 0, 0}},
        {"heavy upright", UI_CTL_SEPARATOR_STYLE_HEAVY | UI_CTL_SEPARATOR_STYLE_VERTICAL, 12 * p, {0, 0, 0, 0}},
    };
    for (auto& k : cases) {
        unsigned f = Create(k.what, UiCtlSeparatorProc, {100, 100, 140, 140}, k.styles);
        const bool upright = (k.styles & UI_CTL_SEPARATOR_STYLE_VERTICAL) != 0;
        // The answer across the line; the length stays as the frame system
        // proposed it.
        EXPECT_EQ(upright ? k.thickness : 0.0f, SizeAnswer(f).w) << k.what;
        EXPECT_EQ(upright ? 0.0f : k.thickness, SizeAnswer(f).h) << k.what;
        // With the insets the frame system adds: the heavy divider is 12
        // pixels thick.
        const FrameSizeF limits = {300, 300};
        FrameSizeF size = FrameCalcDims(f, &limits);
        const FrameRectF in = k.insets;
        EXPECT_FLOAT_EQ(k.thickness + (upright ? in.x0 + in.x1 : in.y0 + in.y1), upright ? size.w : size.h)
            << k.what;
        EXPECT_TRUE(SameRect(k.insets, Insets(f))) << k.what;
        EXPECT_EQ(0u, FrameSetMouseFlags(f, 0, 0)) << k.what << ": never takes the mouse";
        FrameDestroy(f);
    }

    // The heavy art turned upright runs along the divider: the art's left
    // end at the bottom, its right end at the top.
    Create("upright", UiCtlSeparatorProc, {500, 200, 512, 500},
           UI_CTL_SEPARATOR_STYLE_HEAVY | UI_CTL_SEPARATOR_STYLE_VERTICAL);
    Create("lying", UiCtlSeparatorProc, {100, 600, 400, 612}, UI_CTL_SEPARATOR_STYLE_HEAVY);
    ASSERT_TRUE(Shows(506, 350, SmallColour(UI_ART_SEPARATOR_HEAVY, 1)));
    std::vector<uint32_t> screen = Screen();
    EXPECT_TRUE(TestColourNear(PixelAt(screen, 506, 197), SmallColour(UI_ART_SEPARATOR_HEAVY, 0), 12)) << "left end at the bottom";
    EXPECT_TRUE(TestColourNear(PixelAt(screen, 506, 506), SmallColour(UI_ART_SEPARATOR_HEAVY, 2), 12)) << "right end at the top";
    EXPECT_TRUE(TestColourNear(PixelAt(screen, 250, 606), SmallColour(UI_ART_SEPARATOR_HEAVY, 1), 12));
    EXPECT_TRUE(TestColourNear(PixelAt(screen, 97, 606), SmallColour(UI_ART_SEPARATOR_HEAVY, 0), 12)) << "widened on the left";
    EXPECT_TRUE(TestColourNear(PixelAt(screen, 404, 606), SmallColour(UI_ART_SEPARATOR_HEAVY, 2), 12)) << "widened on the right";
}

// Each control pushed onto a frame whose own class records what comes
// down: the messages a control ends stay there, the rest go on.  The
// divider passes nothing on and names no base.
TEST_F(QvUiCtlSmall, MessagesEndInTheControlOrGoOn) {
    const FrameRectF rect = {0, 0, 10, 10};
    struct {
        const char* what;
        FRAMEPROC proc;
        unsigned classFlags, msg;
        bool ends;
    } cases[] = {
        {"divider content", UiCtlSeparatorProc, 0, FRAME_MSG_CONTENT, true},
        {"divider insets", UiCtlSeparatorProc, 0, FRAME_MSG_CLIENT_INSETS, true},
        {"divider size", UiCtlSeparatorProc, 0, FRAME_MSG_SIZE_QUERY, true},
        {"divider mouse over", UiCtlSeparatorProc, 0, FRAME_MSG_MOUSE_OVER, true},
        {"divider control message", UiCtlSeparatorProc, 0, 75, true},
        {"small button element", UiCtlMenuBtnProc, 0, FRAME_MSG_DRAW_ELEMENT, true},
        {"small button insets", UiCtlMenuBtnProc, 0, FRAME_MSG_CLIENT_INSETS, true},
        {"small button box metrics", UiCtlMenuBtnProc, 0, CTL_BTN_MSG_BOX_METRICS, true},
        {"small button other", UiCtlMenuBtnProc, 0, CTL_BTN_MSG_SET_CHECKED, false},
        {"hint insets", UiCtlHintProc, UI_CTL_HINT_CLOSABLE, FRAME_MSG_CLIENT_INSETS, true},
        {"hint content", UiCtlHintProc, UI_CTL_HINT_CLOSABLE, FRAME_MSG_CONTENT, false},
        {"hint hit test", UiCtlHintProc, UI_CTL_HINT_CLOSABLE, FRAME_MSG_HIT_NONCLIENT, false},
        {"hint part change", UiCtlHintProc, UI_CTL_HINT_CLOSABLE, FRAME_MSG_NONCLIENT, false},
        {"bullet size", UiCtlBulletProc, 0, FRAME_MSG_SIZE_QUERY, true},
        {"bullet insets", UiCtlBulletProc, 0, FRAME_MSG_CLIENT_INSETS, false},
        {"bullet state", UiCtlBulletProc, 0, UI_CTL_BULLET_MSG_SET_STATE, false},
        {"section insets", UiCtlStatSectionProc, 0, FRAME_MSG_CLIENT_INSETS, true},
        {"section content", UiCtlStatSectionProc, 0, FRAME_MSG_CONTENT, false},
        {"stat value panel insets", UiCtlStatValuePanelProc, 0, FRAME_MSG_CLIENT_INSETS, true},
    };
    for (auto& k : cases) {
        unsigned f = Create(k.what, SmallReachProc, {100, 100, 200, 200});
        FramePushClass(f, k.proc, k.classFlags);
        s_smallReached.clear();
        FrameRectF insets = {0, 0, 0, 0};
        FrameSizeF size = {0, 0};
        FrameSizeQuery query = {100, 100, &size};
        FrameContentRecord content = {0, 100, 100, {0, 0, 100, 100}, {0, 0, 100, 100}};
        unsigned element = 1;
        FrameHitRecord hit = {1, 1, 100, 100, &element};
        FrameNonClientRecord nc = {0, 0, 0, 0};
        Frame* record = FrameGetRecord(f);
        switch (k.msg) {
        case FRAME_MSG_DRAW_ELEMENT:
            FrameDrawElement(f, CTL_BTN_ELEMENT_BACKGROUND, 0, &rect, 0, nullptr);
            break;
        case FRAME_MSG_CLIENT_INSETS:
            FrameSendInternal(record, k.msg, 0, reinterpret_cast<uintptr_t>(&insets));
            break;
        case FRAME_MSG_SIZE_QUERY:
            FrameSendInternal(record, k.msg, reinterpret_cast<uintptr_t>(&query), 0);
            break;
        case FRAME_MSG_CONTENT:
            FrameSendInternal(record, k.msg, reinterpret_cast<uintptr_t>(&content), 0);
            break;
        case FRAME_MSG_HIT_NONCLIENT:
            FrameSendInternal(record, k.msg, reinterpret_cast<uintptr_t>(&hit), 0);
            break;
        case FRAME_MSG_NONCLIENT:
            FrameSendInternal(record, k.msg, reinterpret_cast<uintptr_t>(&nc), 0);
            break;
        case FRAME_MSG_MOUSE_OVER:
            FrameSendInternal(record, k.msg, 1, 0);
            break;
        default:
            FrameSendMessage(f, k.msg, 1, reinterpret_cast<uintptr_t>(&size));
            break;
        }
        bool reached = false;
        for (unsigned m : s_smallReached)
            reached = reached || m == k.msg;
        EXPECT_EQ(!k.ends, reached) << k.what;
        if (k.proc == UiCtlSeparatorProc) {
            EXPECT_TRUE(s_smallReached.empty()) << k.what << ": the divider passes nothing on";
        }
        FrameDestroy(f);
    }

    // The divider names no base class and keeps no create parameter.
    unsigned styles = 0;
    FrameClassQuery query = {0, &styles, nullptr, nullptr, 0, nullptr};
    FrameMsgHdr hdr = {0, FRAME_MSG_CLASS_QUERY, nullptr, 0, 0, 0};
    EXPECT_EQ(0, UiCtlSeparatorProc(&hdr, reinterpret_cast<uintptr_t>(&query), 0));
    EXPECT_TRUE(query.baseProc == nullptr && styles == 0);
}

// ---- small button look ----

TEST_F(QvUiCtlSmall, SmallButtonArtInsetsAndMetrics) {
    unsigned btn = Create("small", UiCtlMenuBtnProc, {100, 100, 164, 132});
    unsigned check = Create("check", UiCtlMenuBtnProc, {300, 100, 420, 140}, CTL_BTN_STYLE_CHECK);
    CtlBtnBoxMetrics box = {};
    FrameSendMessage(btn, CTL_BTN_MSG_BOX_METRICS, 0, reinterpret_cast<uintptr_t>(&box));
    EXPECT_TRUE(box.boxHeight == 32 && box.boxWidth == 32 && box.gap == 8);
    EXPECT_TRUE(SameRect({10, 10, 10, 10}, Insets(btn)));

    // Idle: no background at all.
    ASSERT_TRUE(Shows(104, 104, CLEAR));
    // The mouse over it: the hover art; pressed: the pushed art, and the
    // label follows the press.
    EXPECT_TRUE(HoverUntil(132, 116, [&] { return TestColourNear(PixelAt(Screen(), 104, 104), SmallColour(UI_ART_MENU_BTN_HOVER), 12); }))
        << "hover art";
    MouseDown(0, 132, 116);
    EXPECT_TRUE(StepUntil([&] { return TestColourNear(PixelAt(Screen(), 104, 104), SmallColour(UI_ART_MENU_BTN_PUSHED), 12); }, 20))
        << "pushed art";
    EXPECT_TRUE(SameRect({12, 8, 8, 12}, Insets(btn))) << "pushed insets";
    MouseUp(0, 132, 116);
    MouseMove(1000, 10);

    // A checked check box shows the mark, the art's right half.
    CtlSetValue71(check, 1);
    FrameInvalidate(check);
    FrameRectF r = RectOf(check);
    bool mark = false;
    StepUntil([&] {
        std::vector<uint32_t> screen = Screen();
        for (float x = r.x0; x < r.x1 && !mark; x += 2)
            mark = TestColourNear(PixelAt(screen, x, (r.y0 + r.y1) / 2), SmallColour(UI_ART_MENU_BTN_CHECK, 1), 12);
        return mark;
    }, 30);
    EXPECT_TRUE(mark) << "check mark";
}

// ---- hint panel ----

TEST_F(QvUiCtlSmall, HintLookCloseBoxAndInsets) {
    const struct {
        const char* what;
        unsigned flags;
        unsigned body, close;
    } cases[] = {
        {"warning", UI_CTL_HINT_WARNING | UI_CTL_HINT_ALT, UI_ART_HINT_BODY_WARNING, 0},
        {"closable warning", UI_CTL_HINT_CLOSABLE | UI_CTL_HINT_WARNING | UI_CTL_HINT_ALT, UI_ART_HINT_BODY_WARNING,
         UI_ART_HINT_CLOSE_WARNING},
        {"closable alternative", UI_CTL_HINT_CLOSABLE | UI_CTL_HINT_ALT, UI_ART_HINT_BODY_ALT,
         UI_ART_HINT_CLOSE_WARNING},
        {"closable standard", UI_CTL_HINT_CLOSABLE, UI_ART_HINT_BODY, UI_ART_HINT_CLOSE},
    };
    std::vector<unsigned> hints;
    float x = 50;
    for (auto& k : cases) {
        unsigned f = Create(k.what, SmallReachProc, {x, 400, x + 200, 500});
        FramePushClass(f, UiCtlHintProc, k.flags);
        FrameInvalidate(f);
        hints.push_back(f);
        x += 240;
    }
    ASSERT_TRUE(Shows(150, 420, SmallColour(UI_ART_HINT_BODY_WARNING)));
    std::vector<uint32_t> screen = Screen();
    for (size_t i = 0; i < hints.size(); ++i) {
        const auto& k = cases[i];
        FrameRectF r = RectOf(hints[i]);
        EXPECT_TRUE(TestColourNear(PixelAt(screen, r.x0 + 100, r.y0 + 20), SmallColour(k.body), 12)) << k.what;
        // The close box {x1 - 18, y1 - 26, x1 - 2, y1 - 10}, image 0.
        const uint32_t boxColour = k.close ? SmallColour(k.close, 0) : SmallColour(k.body);
        EXPECT_TRUE(TestColourNear(PixelAt(screen, r.x1 - 10, r.y1 - 18), boxColour, 12)) << k.what << ": close box";
        const bool closable = (k.flags & UI_CTL_HINT_CLOSABLE) != 0;
        EXPECT_TRUE(SameRect({10, 12, 10, closable ? 26.0f : 12.0f}, Insets(hints[i]))) << k.what;
        // The close part of the hit test, only when closable.
        unsigned element = FRAME_NC_CLIENT;
        FrameHitRecord hit = {200 - 10, 100 - 18, 200, 100, &element};
        FrameSendInternal(FrameGetRecord(hints[i]), FRAME_MSG_HIT_NONCLIENT, reinterpret_cast<uintptr_t>(&hit), 0);
        EXPECT_EQ(closable ? (unsigned)UI_CTL_HINT_PART_CLOSE : (unsigned)FRAME_NC_CLIENT, element) << k.what;
        element = FRAME_NC_CLIENT;
        hit = {200 - 1, 100 - 18, 200, 100, &element};
        FrameSendInternal(FrameGetRecord(hints[i]), FRAME_MSG_HIT_NONCLIENT, reinterpret_cast<uintptr_t>(&hit), 0);
        EXPECT_EQ((unsigned)FRAME_NC_CLIENT, element) << k.what << ": right of the box";
    }

    // The mouse over the closable warning hint's box lights it (image 1);
    // a click there closes the panel.
    const unsigned hint = hints[1];
    FrameRectF r = RectOf(hint);
    EXPECT_TRUE(HoverUntil(r.x1 - 10, r.y1 - 18,
                           [&] { return TestColourNear(PixelAt(Screen(), r.x1 - 10, r.y1 - 18), SmallColour(UI_ART_HINT_CLOSE_WARNING, 1), 12); }))
        << "lit close box";
    Click(r.x1 - 10, r.y1 - 18);
    EXPECT_TRUE(StepUntil([&] { return !FrameIsValid(hint); }, 40)) << "closed by its close box";
    EXPECT_TRUE(FrameIsValid(hints[0]));
}

// ---- bullet ----

TEST_F(QvUiCtlSmall, BulletImageFollowsState) {
    unsigned bullet = Create("bullet", UiCtlBulletProc, {100, 100, 113, 113});
    FrameSizeF size = SizeAnswer(bullet);
    EXPECT_TRUE(size.w == 10 && size.h == 10) << size.w << " x " << size.h;
    EXPECT_TRUE(SameRect({0, 0, 2, 0}, Insets(bullet)));
    auto index = [&] {
        int32_t i = -1;
        FrameSendMessage(bullet, CTL_IMGLIST_MSG_GET_INDEX, 0, reinterpret_cast<uintptr_t>(&i));
        return i;
    };
    EXPECT_EQ(0, index()) << "image 0 once created";
    const struct {
        uintptr_t state;
        int image;
    } cases[] = {{0, 1}, {1, 0}, {0, 1}, {7, 0}};
    for (auto& k : cases) {
        FrameSendMessage(bullet, UI_CTL_BULLET_MSG_SET_STATE, k.state, 0);
        EXPECT_EQ(k.image, index()) << "state " << k.state;
        EXPECT_TRUE(Shows(106, 106, SmallColour(UI_ART_BULLET, (unsigned)k.image))) << "state " << k.state;
    }
}

// ---- tip check box ----

TEST_F(QvUiCtlSmall, TipCheckForwardsToItsBoxAndRaisesItsNotifications) {
    unsigned tip = Create("tip", UiCtlTipCheckProc, {100, 100, 300, 130}, CTL_BTN_STYLE_CHECK,
                          const_cast<wchar_t*>(TextEncodeId(1)));
    unsigned box = FrameGetChild(tip, UI_CTL_TIP_CHECK_CHILD_BOX);
    ASSERT_NE(0u, box);
    EXPECT_TRUE(FrameHasClass(box, UiCtlBtnProc));
    EXPECT_EQ(CTL_BTN_STYLE_CHECK, FrameTestStyles(box, CTL_BTN_STYLE_CHECK));
    // Control messages go to the box.
    CtlSetValue71(tip, 1);
    EXPECT_EQ(1u, CtlGetValue72(box));
    EXPECT_EQ(1u, CtlGetValue72(tip));
    // The tool tip's insets, each 2 smaller.
    EXPECT_TRUE(SameRect({5, 7, 5, 7}, Insets(tip)));

    // A real click on the box: its notifications 6 and 8 come from the tip
    // check box, its mouse notification 5 does not.
    Step();
    Trace();
    FramePointF c = CentreOf(box);
    Click(c.x, c.y);
    EXPECT_TRUE(StepUntil([&] { return CtlGetValue72(box) == 0; }, 10));
    bool raisedMouse = false;
    for (auto& n : m_notifications)
        raisedMouse = raisedMouse || (n.childId == FrameGetChildId(tip) && n.notifyId <= FRAME_NOTIFY_MOUSE &&
                                      n.frameId == tip);
    std::string trace = Trace();
    EXPECT_NE(std::string::npos, trace.find("tip:8:")) << trace;
    EXPECT_NE(std::string::npos, trace.find("tip:6:")) << trace;
    EXPECT_FALSE(raisedMouse);

    // Disabled: the box too, and neither takes the mouse.
    FrameEnable(tip, 0);
    EXPECT_FALSE(FrameIsEnabled(box));
    EXPECT_EQ(0u, FrameSetMouseFlags(tip, 0, 0));
    EXPECT_EQ(0u, FrameSetMouseFlags(box, 0, 0));
    FrameEnable(tip, 1);
    EXPECT_TRUE(FrameIsEnabled(box));
    EXPECT_EQ(17u, FrameSetMouseFlags(box, 0, 0) & 17u);
}

// ---- group header ----

TEST_F(QvUiCtlSmall, GroupHeaderOpensByLeftClickOnItsName) {
    unsigned group = Create("group", UiCtlGroupHeaderProc, {100, 500, 300, 520}, 0,
                            const_cast<wchar_t*>(TextEncodeId(1)));
    unsigned check = FrameGetChild(group, UI_CTL_GROUP_HEADER_CHILD_CHECK);
    unsigned name = FrameGetChild(group, UI_CTL_GROUP_HEADER_CHILD_NAME);
    ASSERT_TRUE(check && name);
    auto isOpen = [&] {
        int open = -1;
        FrameSendMessage(group, UI_CTL_GROUP_HEADER_MSG_IS_OPEN, 0, reinterpret_cast<uintptr_t>(&open));
        return open;
    };
    ASSERT_EQ(L"Weapons", HeaderTextOf(group));
    // A name already in the text cache arrives while the header is made
    // (before the trace knows the frame's name), and no step has laid the
    // header out yet.
    Step();
    const bool told = std::any_of(m_notifications.begin(), m_notifications.end(), [&](const Notification& n) {
        return n.frameId == group && n.notifyId == UI_CTL_GROUP_HEADER_NOTIFY_DECODED;
    });
    Trace();
    EXPECT_TRUE(told) << "the name's arrival is told";
    EXPECT_EQ(0, isOpen());

    // A right click on the name leaves the group as it is.
    FramePointF at = CentreOf(name);
    MouseDown(1, at.x, at.y);
    MouseUp(1, at.x, at.y);
    Step();
    EXPECT_EQ(0, isOpen());
    EXPECT_EQ(std::string::npos, Trace().find("group:6")) << "right button";

    // The left button on the name opens it, and says so.
    Click(at.x, at.y);
    EXPECT_EQ(1, isOpen());
    EXPECT_NE(std::string::npos, Trace().find("group:6:1:0"));

    // Message 72 closes it without a word; the open box opens it again.
    FrameSendMessage(group, UI_CTL_GROUP_HEADER_MSG_SET_OPEN, 0, 0);
    EXPECT_EQ(0, isOpen());
    Step();
    EXPECT_EQ(std::string::npos, Trace().find("group:6")) << "set silently";
    FramePointF box = CentreOf(check);
    Click(box.x, box.y);
    EXPECT_EQ(1, isOpen());
    EXPECT_NE(std::string::npos, Trace().find("group:6:1:0"));

    // A new name.
    FrameSendMessage(group, UI_CTL_GROUP_HEADER_MSG_SET_NAME, reinterpret_cast<uintptr_t>(TextEncodeId(2)), 0);
    EXPECT_EQ(L"Armour", HeaderTextOf(group));

    // A second header whose name is in the text cache by now: the name
    // arrives while it is made, is told, and opens it.
    Trace();
    const unsigned second = Create("second", UiCtlGroupHeaderProc, {100, 300, 300, 320}, 0,
                                   const_cast<wchar_t*>(TextEncodeId(1)));
    Step();
    EXPECT_TRUE(std::any_of(m_notifications.begin(), m_notifications.end(), [&](const Notification& n) {
        return n.frameId == second && n.notifyId == UI_CTL_GROUP_HEADER_NOTIFY_DECODED;
    }));
    Trace();
    const FramePointF secondName = CentreOf(FrameGetChild(second, UI_CTL_GROUP_HEADER_CHILD_NAME));
    int secondOpen = 0;
    Click(secondName.x, secondName.y);
    FrameSendMessage(second, UI_CTL_GROUP_HEADER_MSG_IS_OPEN, 0, reinterpret_cast<uintptr_t>(&secondOpen));
    EXPECT_EQ(1, secondOpen);
    EXPECT_NE(std::string::npos, Trace().find("second:6:1:0"));

    // A fixed header hides its box and disables its name.
    unsigned fixed = Create("fixed", UiCtlGroupHeaderProc, {100, 400, 300, 420}, UI_CTL_GROUP_HEADER_STYLE_FIXED,
                            const_cast<wchar_t*>(TextEncodeId(1)));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(fixed, UI_CTL_GROUP_HEADER_CHILD_CHECK)));
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(fixed, UI_CTL_GROUP_HEADER_CHILD_NAME)));
}

// ---- shy text ----

TEST_F(QvUiCtlSmall, ShyTextFadesOnlyAcrossItsSiblingsBorder) {
    unsigned zone = Create("zone", SmallReachProc, {100, 100, 500, 300}, 0, nullptr, 0, 5);
    unsigned inner = Create("inner", SmallReachProc, {20, 20, 180, 180}, 0, nullptr, zone, 1);
    unsigned inner2 = Create("inner2", SmallReachProc, {220, 20, 380, 180}, 0, nullptr, zone, 2);
    unsigned other = Create("other", SmallReachProc, {600, 100, 800, 300}, 0, nullptr, 0, 6);
    unsigned shy = Create("shy", UiCtlTextShyProc, {100, 500, 400, 520}, 0, const_cast<wchar_t*>(TextEncodeId(3)),
                          0, 9);
    Step();
    FramePointF pIn = CentreOf(inner), pIn2 = CentreOf(inner2), pOther = CentreOf(other);
    auto opacity = [&] { return FrameGetOpacity(shy); };
    auto unchanged = [&](const char* what) {
        for (int i = 0; i < 5; ++i) {
            Step();
            EXPECT_FLOAT_EQ(1.0f, opacity()) << what;
        }
    };

    // Watching a sibling that does not exist: never fades.
    FrameSendMessage(shy, UI_CTL_TEXT_SHY_MSG_WATCH, 42, 0);
    MouseMove(pIn.x, pIn.y);
    unchanged("missing sibling, mouse in the zone");
    MouseMove(pOther.x, pOther.y);
    unchanged("missing sibling, mouse elsewhere");

    // Watching the zone with the mouse elsewhere: no fade yet; into the
    // zone's child it gives way.
    FrameSendMessage(shy, UI_CTL_TEXT_SHY_MSG_WATCH, 5, 0);
    unchanged("mouse outside the watched sibling");
    EXPECT_TRUE(HoverUntil(pIn.x, pIn.y, [&] { return opacity() <= 0.2f + 1e-3f; })) << "faded out";
    // Between two frames inside the zone: no fade starts again.
    MouseMove(pIn2.x, pIn2.y);
    for (int i = 0; i < 5; ++i) {
        Step();
        EXPECT_NEAR(0.2f, opacity(), 1e-3f) << "inside to inside";
    }
    EXPECT_TRUE(HoverUntil(900, 700, [&] { return opacity() >= 1.0f - 1e-3f; })) << "back";

    // Watching a new sibling while the mouse is already inside it fades at
    // once.
    ASSERT_TRUE(HoverUntil(pOther.x, pOther.y, [&] { return FrameGetMouseFrame() == other; }));
    FrameSendMessage(shy, UI_CTL_TEXT_SHY_MSG_WATCH, 6, 0);
    EXPECT_TRUE(StepUntil([&] { return opacity() <= 0.2f + 1e-3f; }, 30)) << "watching the sibling under the mouse";
}

// ---- animated selection ----

TEST_F(QvUiCtlSmall, SelectionRingMarchesOnFrameTimeAndKeepsItsThickness) {
    unsigned ring = Create("ring", UiCtlAnimSelectionProc, {100, 100, 254, 254});
    unsigned thin = Create("thin", UiCtlAnimSelectionProc, {400, 100, 554, 254}, UI_CTL_ANIM_SELECTION_STYLE_THIN);
    const UiCtlAnimSelectionRing* r = UiCtlAnimSelectionGetRing(ring);
    const UiCtlAnimSelectionRing* t = UiCtlAnimSelectionGetRing(thin);
    ASSERT_TRUE(r && t);
    ASSERT_TRUE(r->model && t->model);
    EXPECT_FLOAT_EQ(0.5f, r->speed);
    EXPECT_FLOAT_EQ(0.2f, t->speed);
    EXPECT_EQ(0.0f, r->offset);
    Step(2500);
    EXPECT_NEAR(0.25f, r->offset, 1e-4f) << "1.25 wrapped";
    EXPECT_NEAR(0.5f, t->offset, 1e-4f);

    // The outline: 10/77 of the frame's width at its sides (20 units of
    // 154), 4/77 for the thin one (8 units); the inside stays clear.
    std::vector<uint32_t> screen = Screen();
    EXPECT_FALSE(TestColourNear(PixelAt(screen, 110, 177), CLEAR, 4)) << "normal ring, left side";
    EXPECT_TRUE(TestColourNear(PixelAt(screen, 130, 177), CLEAR, 4)) << "inside the normal ring";
    EXPECT_FALSE(TestColourNear(PixelAt(screen, 177, 245), CLEAR, 4)) << "normal ring, top";
    EXPECT_FALSE(TestColourNear(PixelAt(screen, 403, 177), CLEAR, 4)) << "thin ring, left side";
    EXPECT_TRUE(TestColourNear(PixelAt(screen, 416, 177), CLEAR, 4)) << "inside the thin ring";
    EXPECT_TRUE(SaveScreen(screen, "ctl_selection.bmp"));
}

// ---- stat line ----

TEST_F(QvUiCtlSmall, StatLineNumbersNameAndParts) {
    unsigned stat = Create("stat", UiCtlStatProc, {100, 300, 400, 320});
    unsigned name = FrameGetChild(stat, UI_CTL_STAT_CHILD_NAME);
    unsigned value = FrameGetChild(stat, UI_CTL_STAT_CHILD_VALUE);
    ASSERT_TRUE(name && value);
    EXPECT_EQ(0xA4000u, FrameTestStyles(value, 0xA4000));
    EXPECT_TRUE(FrameHasClass(value, UiCtlStatValuePanelProc));
    EXPECT_TRUE(SameRect({0, 2, 0, 2}, Insets(stat)));

    const struct {
        int n;
        unsigned string, magnitude;
        const wchar_t* shown;
    } cases[] = {
        {-7, 5, 7, L"-7"},
        {0, 4, 0, L"0"},
        {12, 4, 12, L"12"},
        {-2147483647 - 1, 5, 2147483648u, nullptr},
    };
    for (auto& k : cases) {
        FrameSendMessage(stat, UI_CTL_STAT_MSG_SET_NUMBER, (uintptr_t)(intptr_t)k.n, 0);
        EXPECT_EQ(std::wstring(TextEncodeIdArgs(k.string, 1u, k.magnitude, 0u)), Stored(value)) << k.n;
        if (k.shown) {
            EXPECT_TRUE(StepUntil([&] { return TextOf(value) == k.shown; }, 30)) << k.n;
        }
    }
    FrameSendMessage(stat, UI_CTL_STAT_MSG_SET_NAME, reinterpret_cast<uintptr_t>(TextEncodeId(3)), 0);
    EXPECT_TRUE(StepUntil([&] { return TextOf(name) == L"Hit"; }, 30));
    FrameSendMessage(stat, UI_CTL_STAT_MSG_SET_VALUE, reinterpret_cast<uintptr_t>(TextEncodeId(2)), 0);
    EXPECT_TRUE(StepUntil([&] { return TextOf(value) == L"Armour"; }, 30));
    // The value sits at the right, the name at the left (placed once the
    // new text has been measured, which can take a few more frames).
    EXPECT_TRUE(StepUntil([&] { return RectOf(value).x1 - RectOf(value).x0 >= 23.0f; }, 60));
    FrameRectF nr = RectOf(name), vr = RectOf(value);
    EXPECT_LT(nr.x0, vr.x0);

    // The plus button: the compact button with the label "+", 16 wider.
    unsigned plus = Create("plus", UiCtlStatPlusBtnProc, {500, 300, 540, 320});
    unsigned same = Create("same", UiCtlBtnProc, {600, 300, 640, 320}, CTL_BTN_STYLE_NO_BOX);
    FramePushClass(same, UiCtlBtnProc, UI_CTL_BTN_COMPACT);
    CtlBtnSetText(same, L"+");
    EXPECT_EQ(CTL_BTN_STYLE_NO_BOX, FrameTestStyles(plus, CTL_BTN_STYLE_NO_BOX));
    Step();
    Step();
    const FrameSizeF limits = {300, 100};
    EXPECT_FLOAT_EQ(FrameCalcDims(same, &limits).w + 16, FrameCalcDims(plus, &limits).w);

    // The section band over a group of stat lines.
    unsigned section = Create("section", SmallReachProc, {100, 500, 400, 600});
    FramePushClass(section, UiCtlStatSectionProc, 0);
    FrameInvalidate(section);
    EXPECT_TRUE(SameRect({0, 0, 0, 20}, Insets(section)));
    EXPECT_TRUE(Shows(110, 590, SmallColour(UI_ART_STAT_SECTION)));
}

// ---- the picture ----

TEST_F(QvUiCtlSmall, Picture) {
    QvUiCtlSmallBuildPicture(m_dialog, {50, 50, 974, 718}, TextEncodeId(1));
    StepUntil([] { return false; }, 10);
    std::vector<uint32_t> screen = Screen();
    EXPECT_TRUE(SaveScreen(screen, "ctl_small.bmp"));
}

// ---- tip button, header text, framed panel and inset, spinner ----

// The tip button holds a game button whose click it raises as its own 6;
// the header text is a text control in style 8; the framed panel draws the
// panel art and keeps its children inside {8, 14, 16, 10}; the inset draws
// the same art under a frame it is pushed on and changes no insets; the
// spinner is the scroll bar in its arrows-only form.
TEST_F(QvUiCtlSmall, TipButtonHeaderTextPanelInsetAndSpinner) {
    const unsigned tip = Create("tipbtn", UiCtlTipButtonProc, {100, 100, 260, 136}, 0x20000,
                                const_cast<wchar_t*>(TextEncodeId(1)));
    const unsigned button = FrameGetChild(tip, UI_CTL_TIP_BUTTON_CHILD_BUTTON);
    ASSERT_NE(0u, button);
    EXPECT_TRUE(FrameHasClass(button, UiCtlBtnProc));
    Step();
    Trace();
    Click(button);
    EXPECT_NE(std::string::npos, Trace().find("tipbtn:6:"));

    const unsigned header = Create("header", UiCtlHeaderTextProc, {100, 200, 260, 230}, 0,
                                   const_cast<wchar_t*>(TextEncodeId(1)));
    EXPECT_TRUE(FrameHasClass(header, CtlTextProc));
    EXPECT_EQ((int)UI_CTL_HEADER_TEXT_STYLE, FrameGetRecord(header)->m_textStyle);

    const unsigned panel = Create("panel", UiArtPanelProc, {400, 100, 600, 300});
    EXPECT_TRUE(SameRect({8, 14, 16, 10}, Insets(panel)));
    const unsigned inset = Create("inset", SmallReachProc, {700, 100, 900, 300});
    FramePushClass(inset, UiArtInsetProc, 0);
    EXPECT_TRUE(SameRect({0, 0, 0, 0}, Insets(inset)));
    EXPECT_TRUE(Shows(500, 200, SmallColour(UI_ART_PANEL)));
    EXPECT_TRUE(Shows(800, 200, SmallColour(UI_ART_PANEL)));

    const unsigned spin = Create("spin", UiCtlSpinProc, {300, 400, 316, 430});
    EXPECT_NE(0u, FrameTestStyles(spin, CTL_SCROLL_STYLE_ARROWS_ONLY));
    EXPECT_TRUE(FrameHasClass(spin, UiCtlScrollProc));
}
