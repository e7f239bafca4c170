// The drop menu on the game window, driven by the real mouse: the button
// opens the list, the owner fills it on every opening, a click on an entry
// reports the entry's value and closes the list, and a click on the button
// while the list is open closes it without opening it again.  The open
// menu is saved as ctl_dropmenu.bmp.
#include <string>
#include <vector>

#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "engine/text/text.h"
#include "qv/ui/uiart.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictldropmenu.h"
#include "qv/ui/uictlsmall.h"
#include "support/screentest.h"

// The owner's button: the menu's toggle button whose elements the frame
// system's default element procedure draws (a solid quad per layer).  Also
// used by the shared picture of the game's controls.
int DropMenuTestButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_DRAW_ELEMENT)
        return FrameElementProc(hdr, param1, param2);
    return UiCtlDropMenuButtonProc(hdr, param1, param2);
}

namespace {

struct TestEntry {
    uint32_t value;
    unsigned stringId;
    bool disabled;
};

const TestEntry ENTRIES[] = {{11, 1, false}, {12, 2, true}, {13, 3, false}};

class QvUiCtlDropMenu : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        // Fixture art: the list's tip body and the entries' highlight, a
        // solid colour each.
        const struct {
            unsigned id;
            uint32_t colour;
        } arts[] = {{UI_TIP_ART_BODY, 0xFF3050A0u}, {UI_ART_HIGHLIGHT_FILE, 0xFFC08030u}};
        for (const auto& art : arts)
            ASSERT_TRUE(TestWriteArt(art.id, 32, 32, [&](unsigned, unsigned) { return art.colour; })) << art.id;
        SetStrings(0, {L"", L"Alpha", L"Beta", L"Gamma"});
        for (const TestEntry& e : ENTRIES)
            m_labels.push_back(TextEncodeId(e.stringId));
        m_onNotify = [this](const FrameNotifyRecord& n) {
            if (n.frameId != m_menu || n.notifyId != UI_DROPMENU_NOTIFY_FILL)
                return;
            ++m_fills;
            for (size_t i = 0; i < sizeof(ENTRIES) / sizeof(ENTRIES[0]); ++i) {
                UiDropMenuEntry entry = {ENTRIES[i].value, {nullptr, nullptr, nullptr, m_labels[i].c_str()}};
                if (i == 2)
                    FrameSendMessage(m_menu, UI_DROPMENU_MSG_ADD_CUSTOM, 0, 0);     // a divider
                FrameSendMessage(m_menu, ENTRIES[i].disabled ? UI_DROPMENU_MSG_ADD_DISABLED : UI_DROPMENU_MSG_ADD,
                                 reinterpret_cast<uintptr_t>(&entry), 0);
            }
        };
        MouseMove(1000, 10);
        m_create = {DropMenuTestButtonProc, &m_buttonValue};
        m_menu = Create("menu", UiCtlDropMenuProc, {100, 600, 124, 624}, 0, &m_create);
        ASSERT_NE(0u, m_menu);
        FrameSendMessage(m_menu, UI_DROPMENU_MSG_GET_BUTTON, 0, reinterpret_cast<uintptr_t>(&m_button));
        ASSERT_NE(0u, m_button);
        Step();
        Step();
    }

    unsigned List() const { return FrameGetChild(m_menu, CTL_LIST_ENTRIES); }
    // The entry frames of the open list, in order.
    std::vector<unsigned> Entries() const {
        std::vector<unsigned> out;
        for (unsigned f = FrameGetRelation(List(), FRAME_REL_CHILD_FIRST, 0); f;
             f = FrameGetRelation(List(), FRAME_REL_CHILD_NEXT, f))
            out.push_back(f);
        return out;
    }
    bool OpenByMouse() {
        return ClickUntil(CentreOf(m_button), [this] { return List() != 0 && Entries().size() == 4; });
    }

    uint32_t m_buttonValue = 5;
    UiDropMenuCreate m_create = {};
    unsigned m_menu = 0, m_button = 0;
    unsigned m_fills = 0;
    std::vector<std::wstring> m_labels;
};

uint32_t LabelColour(unsigned entry) {
    uint32_t colour = 0;
    FrameSendMessage(FrameGetChild(entry, 1), CTLTEXT_MSG_GET_COLOR, 0, reinterpret_cast<uintptr_t>(&colour));
    return colour;
}

}  // namespace

TEST_F(QvUiCtlDropMenu, OpenedChosenFromAndClosedByTheMouse) {
    EXPECT_EQ(0u, List()) << "no list while closed";
    // Adding while closed is refused.
    {
        AssertCapture capture;
        UiDropMenuEntry entry = {1, {nullptr, nullptr, nullptr, nullptr}};
        FrameSendMessage(m_menu, UI_DROPMENU_MSG_ADD, reinterpret_cast<uintptr_t>(&entry), 0);
        EXPECT_TRUE(capture.saw("listFrame"));
    }
    Trace();

    ASSERT_TRUE(OpenByMouse());
    EXPECT_EQ(1u, m_fills);
    std::vector<unsigned> entries = Entries();
    EXPECT_EQ(11u, FrameGetUserData(entries[0]));
    EXPECT_FALSE(FrameIsEnabled(entries[1]));
    // Message 72 with no procedure adds the divider as custom item 1.
    EXPECT_EQ(UI_DROPMENU_ITEM_CUSTOM, FrameGetChildId(entries[2]));
    EXPECT_TRUE(FrameHasClass(entries[2], UiCtlSeparatorProc));
    // The list hangs from the menu's origin.
    FrameRectF menu = RectOf(m_menu), list = RectOf(List());
    EXPECT_NEAR(menu.x0, list.x0, 0.5f);
    EXPECT_NEAR(menu.y0, list.y1, 0.5f);

    // Hovering lights an enabled entry's label, never a disabled one's.
    EXPECT_EQ(0xFFF0F0F0u, LabelColour(entries[0]));
    FramePointF first = CentreOf(entries[0]), second = CentreOf(entries[1]);
    MouseMove(first.x, first.y);
    EXPECT_TRUE(StepUntil([&] { return LabelColour(entries[0]) == 0xFFFFEAB8u; }, 10));
    MouseMove(second.x, second.y);
    Step();
    EXPECT_EQ(0xFFA0A0A0u, LabelColour(entries[1]));

    // A click on the disabled entry chooses nothing; one on the third does.
    Click(second.x, second.y);
    Step();
    EXPECT_NE(0u, List());
    std::string trace = Trace();
    EXPECT_EQ(std::string::npos, trace.find("menu:7")) << trace;
    ASSERT_TRUE(ClickUntil(CentreOf(entries[3]), [this] { return List() == 0; }));
    EXPECT_NE(std::string::npos, Trace().find("menu:7:13:0"));

    // Opened again, filled again; a click on the button closes it and the
    // same click does not reopen it.
    ASSERT_TRUE(OpenByMouse());
    EXPECT_EQ(2u, m_fills);
    FramePointF button = CentreOf(m_button);
    ASSERT_TRUE(ClickUntil(button, [this] { return List() == 0; }));
    for (int i = 0; i < 5; ++i)
        Step();
    EXPECT_EQ(0u, List()) << "reopened by the click that closed it";
    EXPECT_EQ(2u, m_fills);
    // The lock lasts one frame: the next click opens it.
    ASSERT_TRUE(OpenByMouse());
    EXPECT_EQ(3u, m_fills);

    // Refill: while open the list is emptied and filled again; closed,
    // nothing happens.
    FrameSendMessage(m_menu, UI_DROPMENU_MSG_REFILL, 0, 0);
    Step();
    EXPECT_EQ(4u, m_fills);
    EXPECT_EQ(4u, Entries().size());
    // An outside click closes it too; disabling closes it and the button.
    ASSERT_TRUE(ClickUntil({600, 300}, [this] { return List() == 0; }));
    FrameSendMessage(m_menu, UI_DROPMENU_MSG_REFILL, 0, 0);
    EXPECT_EQ(4u, m_fills);
    for (int i = 0; i < 3; ++i)
        Step();
    ASSERT_TRUE(OpenByMouse());
    FrameEnable(m_menu, 0);
    Step();
    EXPECT_EQ(0u, List());
    EXPECT_FALSE(FrameIsEnabled(m_button));
}

TEST_F(QvUiCtlDropMenu, ButtonNeverExceeds24) {
    struct {
        float w, h, side;
    } cases[] = {{100, 100, 24}, {10, 30, 10}, {30, 18, 18}, {24, 24, 24}};
    for (auto& c : cases) {
        FrameSizeF limits = {c.w, c.h};
        FrameSizeF size = FrameCalcDims(m_button, &limits);
        EXPECT_FLOAT_EQ(c.side, size.w) << c.w << " x " << c.h;
        EXPECT_FLOAT_EQ(c.side, size.h) << c.w << " x " << c.h;
    }
    // The menu measures as its button.
    FrameSizeF limits = {300, 300};
    FrameSizeF size = FrameCalcDims(m_menu, &limits);
    EXPECT_FLOAT_EQ(24.0f, size.w);
    EXPECT_FLOAT_EQ(24.0f, size.h);
}

TEST_F(QvUiCtlDropMenu, OpenMenuSavedAsCtlDropMenu) {
    ASSERT_TRUE(OpenByMouse());
    FramePointF first = CentreOf(Entries()[0]);
    MouseMove(first.x, first.y);
    StepUntil([&] { return LabelColour(Entries()[0]) == 0xFFFFEAB8u; }, 10);
    SettleTexts();
    std::vector<uint32_t> screen = Screen();
    EXPECT_TRUE(SaveScreen(screen, "ctl_dropmenu.bmp"));
    // The list is drawn below the button (not the clear screen).
    FrameRectF list = RectOf(List());
    EXPECT_NE(CLEAR, PixelAt(screen, list.x0 + 3, list.y0 + 3));
}
