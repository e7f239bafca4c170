// The dye window: the mix and histogram of colour words, the warnings in
// their order and the background of a mix (tables); then the window under
// the real game view with dyes and an item from the test game server
// (K1's item colours): a stack fills at most its quantity of slots, a
// mixed dye beside a one-colour one warns and disables "Apply", a dye that
// leaves the inventory leaves its slot, and "Apply" sends the dye request
// with the dyes in slot order, plays its sound and closes; "dye.bmp".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/file.h"
#include "engine/frame/framecursor.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framemouse.h"
#include "net/msg/msgconn.h"
#include "qv/char/chardata.h"
#include "qv/composite/composite.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemclimsg.h"
#include "qv/ui/game/gmdye.h"
#include "qv/ui/game/gmview.h"
#include "qv/ui/game/gmwindows.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uigame.h"
#include "support/testbmp.h"
#include "support/testdevstage.h"
#include "support/testsupport.h"
#include "support/testuidata.h"
#include "tests/qv/ui/game/gmviewtest.h"

namespace {

enum : uint32_t {
    DYE_START = 1000,
    DYE_TEAM = 1,
    DYE_PLAYER = 3,
    DYE_AGENT = 40,
    DYE_INV = 7,
    DYE_BAG = 20,
    DYE_RED = 101,          // colour 3, one in its stack
    DYE_BLUE = 102,         // colour 5, two in the stack
    DYE_MIXED = 103,        // colours 1 and 2
    DYE_ITEM = 110,         // a piece of armour: the development figures' helm
    DYE_ITEM_TYPE = 16,     // a head piece (equipment slot 4)
    DYE_REQUEST = 113,
};

std::vector<std::wstring> s_dyeSounds;
void DyeSoundHook(const wchar_t* name, bool) {
    s_dyeSounds.push_back(name ? name : L"");
}

class QvUiGmDye : public GmViewScreenTest {
protected:
    QvUiGmDye() { m_stringsPerFile = 60000; }

    void BeforeWorld() override {
        m_start = DYE_START;
        m_ground = 0;
        std::vector<std::wstring> strings(m_stringsPerFile);
        strings[1] = L"";
        strings[24] = L"Cancel";
        strings[56283] = L"Apply";
        strings[56399] = L"Dye";
        strings[56400] = L"Single and mixed dyes cannot be combined.";
        strings[56450] = L"Add a dye.";
        strings[56451] = L"Place an item to dye.";
        strings[56452] = L"The item has these colours already.";
        strings[56453] = L"Several dyes of one colour make no mix.";
        SetStrings(0, strings);
        ASSERT_TRUE(TestLoadForms(m_dir.file(L"dyeforms.txt"),
                                  std::wstring(TestUiStyleWindowPlaces()) + TestUiStyleWindowForms()));
        ASSERT_TRUE(TestUiWriteDialogArt());
        s_dyeSounds.clear();
        UiSetPlaySoundHook(DyeSoundHook);
        // The development figures, so that the character has a composite
        // figure for the preview doll to dress.
        const TestUiFiles figures = TestDevFigureFiles();
        ASSERT_TRUE(TestDevFilesPutArchive(figures));
        const std::vector<uint8_t>& composites = figures.at(COMPOSITE_DATA_FILE_ID);
        ASSERT_TRUE(CompositeParseData(composites.data(), (unsigned)composites.size()));
    }
    void AfterWorld() override {
        UiSetPlaySoundHook(nullptr);
        FormResetAll();
        CompositeParseData(nullptr, 0);
    }
    void SetUp() override {
        GmViewScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        FrameBroadcastMessage(UI_MSG_GAME_VIEW_CREATE, 0, 0);
        m_view = FrameGetChild(m_game, UI_GAME_CHILD_GAME_VIEW);
        ASSERT_NE(0u, m_view);
        Deliver({0xF3, DYE_TEAM});
        EnterAgent(DYE_AGENT, DYE_PLAYER, 0, 0, DYE_TEAM);
        Deliver({0x23, DYE_AGENT, 1});
        DeliverRecord(PlayerRecord(DYE_PLAYER, DYE_AGENT, L"Wanderer", DyeAppearance()));
        ItemCliSetRecvHook(GmViewTestWorld::SeenHook);
        Item([&] { m_server.SendInventory(DYE_INV); });
        Item([&] { m_server.SendBag(DYE_INV, 1, 0, DYE_BAG, 10); });
        Item([&] { m_server.SendItemColors(DYE_RED, 0x3, 1); });
        Item([&] { m_server.SendItemColors(DYE_BLUE, 0x5, 2); });
        Item([&] { m_server.SendItemColors(DYE_MIXED, 0x21, 1); });
        Item([&] { m_server.SendItemColors(DYE_ITEM, 0, 1, DYE_ITEM_TYPE, 0, 0, TEST_DEV_FIGURE_HELM); });
        uint32_t slot = 0;
        for (uint32_t item : {DYE_RED, DYE_BLUE, DYE_MIXED, DYE_ITEM})
            Item([&] { m_server.SendItemPlace(DYE_INV, item, DYE_BAG, slot++); });
        ASSERT_EQ(2u, ItemCliGetItemQuantity(DYE_BLUE));
    }
    void TearDown() override {
        ItemCliSetRecvHook(nullptr);
        GmViewScreenTest::TearDown();
    }
    // A man of profession 1 with face, hair and skin of the figures.
    static uint32_t DyeAppearance() {
        return CharDataAppearancePack(CHAR_SLOT_PROFESSION, 1) | CharDataAppearancePack(CHAR_SLOT_FACE, 1) |
               CharDataAppearancePack(CHAR_SLOT_HAIR_STYLE, 1) | CharDataAppearancePack(CHAR_SLOT_HAIR_COLOR, 2) |
               CharDataAppearancePack(CHAR_SLOT_SKIN_COLOR, 3) | CharDataAppearancePack(CHAR_SLOT_HEIGHT, 8);
    }
    void Item(const std::function<void()>& send) { DeliverSent(send); }
    void Open(uint32_t dye, uint32_t item) {
        const GmDyeCreate create = {dye, item};
        m_window = DialogShow(m_view, DLG_DYE, true, (void*)&create);
        ASSERT_NE(0u, m_window);
        Step();
    }
    GmDyeState State() const {
        GmDyeState state = {};
        FrameSendMessage(m_window, GM_DYE_MSG_STATE, 0, (uintptr_t)&state);
        return state;
    }
    // An item dragged from a frame standing in for the inventory and let go
    // over a child of the window, with the pointer.
    void Drop(unsigned child, uint32_t item) {
        if (!m_source)
            m_source = Create("Source", FrameDefProc, {900, 700, 960, 760});
        const FramePointF from = CentreOf(m_source);
        const FramePointF to = CentreOf(FrameGetChild(m_window, child));
        MouseMove(from.x, from.y);
        Step();
        MouseDown(0, from.x, from.y);
        Step();
        FrameDragStart(m_source, 0, 0, GM_DYE_DRAG_KIND_ITEM, (void*)(uintptr_t)item, 0);
        MouseMove((from.x + to.x) / 2, (from.y + to.y) / 2);
        Step();
        MouseMove(to.x, to.y);
        Step();
        MouseUp(0, to.x, to.y);
        Step();
    }

    unsigned m_source = 0;
    unsigned m_window = 0;
};

}  // namespace

TEST_F(QvUiGmDye, MixHistogramAndWarnings) {
    struct {
        uint32_t colors[GM_DYE_SLOTS];
        uint32_t mix;
    } mixes[] = {
        {{0x3, 0x5, 0, 0}, 0x35},         {{0x21, 0, 0, 0}, 0x12},       {{0x3, 0x21, 0, 0}, 0x312},
        {{0x21, 0x43, 0x65, 0x87}, 0x5678}, {{0, 0x3, 0, 0x5}, 0x35},     {{0, 0, 0, 0}, 0},
    };
    for (const auto& m : mixes)
        EXPECT_EQ(m.mix, GmDyeMix(m.colors)) << std::hex << m.mix;
    EXPECT_EQ(0x440u, GmDyeColorHistogram(0x35));
    EXPECT_EQ(GmDyeColorHistogram(0x53), GmDyeColorHistogram(0x35));
    EXPECT_EQ(0u, GmDyeColorHistogram(0));
    EXPECT_EQ(0x3u << 6 | 0x1u << 2, GmDyeColorHistogram(0x1333));      // counters wrap from 3 to 0 at 4
    EXPECT_EQ(0u, GmDyeColorHistogram(0x3333));

    struct {
        uint32_t colors[GM_DYE_SLOTS];
        bool item, dyed;
        uint32_t itemColors;
        unsigned warning;
    } warnings[] = {
        {{0x3, 0, 0, 0}, false, false, 0, GM_DYE_WARNING_NO_ITEM},
        {{0, 0, 0, 0}, true, false, 0, GM_DYE_WARNING_NO_DYE},
        {{0x3, 0x21, 0, 0}, true, false, 0, GM_DYE_WARNING_MIXED_KINDS},
        {{0x3, 0x3, 0, 0}, true, false, 0, GM_DYE_WARNING_ONE_COLOUR},
        {{0x3, 0x5, 0, 0}, true, true, 0x53, GM_DYE_WARNING_SAME},
        {{0x3, 0x5, 0, 0}, true, false, 0x53, GM_DYE_WARNING_NONE},
        {{0x3, 0, 0, 0}, true, false, 0, GM_DYE_WARNING_NONE},
        {{0x21, 0x43, 0, 0}, true, true, 0x1234, GM_DYE_WARNING_SAME},
    };
    for (const auto& w : warnings)
        EXPECT_EQ(w.warning, GmDyeWarning(w.colors, w.item, w.dyed, w.itemColors));

    // The background: no colour grey for 0; colours 14 and 15 (from a
    // server) read no table and count as no colour.
    EXPECT_EQ(0xFF808080u, GmDyeMixBackground(0));
    AssertCapture capture;
    EXPECT_EQ(0xFF808080u, GmDyeMixBackground(0xEF));
    EXPECT_EQ(GmDyeMixBackground(0x3), GmDyeMixBackground(0xF3));
    EXPECT_NE(0xFF808080u, GmDyeMixBackground(0x3));
    EXPECT_EQ(0u, capture.count());
}

// One stack fills at most its quantity of slots; a mixed dye beside a
// one-colour dye warns; a dye leaving the inventory leaves its slot; Apply
// sends the dyes in slot order, plays its sound and closes.
TEST_F(QvUiGmDye, SlotsWarningsAndApply) {
    Open(DYE_RED, DYE_ITEM);
    EXPECT_EQ(0x3u, State().mix);
    EXPECT_EQ((unsigned)GM_DYE_WARNING_NONE, State().warning);
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(m_window, GM_DYE_CHILD_APPLY)));

    // The red stack holds one: into the second slot, it leaves the first.
    Drop(GM_DYE_CHILD_SLOT_FIRST + 1, DYE_RED);
    GmDyeState state = State();
    EXPECT_EQ(0u, state.dyes[0]);
    EXPECT_EQ(DYE_RED, state.dyes[1]);
    // The blue stack holds two: both slots keep it.
    Drop(GM_DYE_CHILD_SLOT_FIRST, DYE_BLUE);
    Drop(GM_DYE_CHILD_SLOT_FIRST + 2, DYE_BLUE);
    state = State();
    EXPECT_EQ(DYE_BLUE, state.dyes[0]);
    EXPECT_EQ(DYE_BLUE, state.dyes[2]);
    EXPECT_EQ(0x535u, state.mix);
    EXPECT_EQ((unsigned)GM_DYE_WARNING_NONE, state.warning);
    // A mixed dye beside them.
    Drop(GM_DYE_CHILD_SLOT_FIRST + 3, DYE_MIXED);
    EXPECT_EQ((unsigned)GM_DYE_WARNING_MIXED_KINDS, State().warning);
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(m_window, GM_DYE_CHILD_APPLY)));
    // An item that is no dye is refused.
    Drop(GM_DYE_CHILD_SLOT_FIRST + 3, DYE_ITEM);
    EXPECT_EQ(DYE_MIXED, State().dyes[3]);
    // The mixed dye leaves the inventory: its slot empties.
    Item([&] { m_server.SendItemRemove(DYE_INV, DYE_MIXED); });
    Step();
    EXPECT_EQ(0u, State().dyes[3]);
    EXPECT_EQ((unsigned)GM_DYE_WARNING_NONE, State().warning);

    const unsigned apply = FrameGetChild(m_window, GM_DYE_CHILD_APPLY);
    const FramePointF at = CentreOf(apply);
    MouseMove(at.x, at.y);     // the button takes a click once the pointer is over it
    Step();
    Click(apply);
    Step();
    EXPECT_FALSE(FrameIsValid(m_window));
    ASSERT_TRUE(m_session->RunUntil([&] {
        MsgFlushQueueFlush(m_session->flushQueue);
        return m_server.Has(DYE_REQUEST);
    }));
    const TestGameServer::DyeRequest request = TestGameServer::DecodeDyeRequest(m_server.Last(DYE_REQUEST));
    EXPECT_EQ(DYE_ITEM, request.item);
    EXPECT_EQ((std::vector<uint32_t>{DYE_BLUE, DYE_RED, DYE_BLUE}), request.dyes);
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(GM_DYE_SOUND, path);
    ASSERT_EQ(1u, s_dyeSounds.size());
    EXPECT_EQ(path, s_dyeSounds[0]);
}

// A dye pressed in its slot is dragged out with its picture under the
// pointer; let go over another slot it lands there.
TEST_F(QvUiGmDye, DyeDraggedFromSlotToSlotWithItsPicture) {
    Open(DYE_BLUE, DYE_ITEM);
    const FramePointF from = CentreOf(FrameGetChild(m_window, GM_DYE_CHILD_SLOT_FIRST));
    const FramePointF to = CentreOf(FrameGetChild(m_window, GM_DYE_CHILD_SLOT_FIRST + 2));
    MouseMove(from.x, from.y);
    Step();
    MouseDown(0, from.x, from.y);
    Step();
    EXPECT_EQ(0u, State().dyes[0]);
    EXPECT_NE(nullptr, FrameCursorGetDragFrame());
    MouseMove((from.x + to.x) / 2, (from.y + to.y) / 2);
    Step();
    MouseMove(to.x, to.y);
    Step();
    MouseUp(0, to.x, to.y);
    Step();
    EXPECT_EQ(nullptr, FrameCursorGetDragFrame());
    EXPECT_EQ(DYE_BLUE, State().dyes[2]);
    EXPECT_EQ(0x5u, State().mix);
}

// Without an item the window warns and cannot apply; the background of
// the preview follows the mix.
TEST_F(QvUiGmDye, NoItemWarnsAndTheBackgroundFollowsTheMix) {
    Open(DYE_RED, 0);
    EXPECT_EQ((unsigned)GM_DYE_WARNING_NO_ITEM, State().warning);
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(m_window, GM_DYE_CHILD_APPLY)));
    uint32_t background = 0;
    FrameSendMessage(FrameGetChild(m_window, GM_DYE_CHILD_PREVIEW), GM_DYE_PREVIEW_MSG_BACKGROUND, 0,
                     (uintptr_t)&background);
    EXPECT_EQ(GmDyeMixBackground(0x3), background);
    FrameSendMessage(FrameGetChild(m_window, GM_DYE_CHILD_SLOT_FIRST), GM_DYE_SLOT_MSG_EMPTY, 0, 0);
    FrameNotify(FrameGetChild(m_window, GM_DYE_CHILD_SLOT_FIRST), GM_DYE_SLOT_NOTIFY_CHANGED, 0, 0);
    FrameSendMessage(FrameGetChild(m_window, GM_DYE_CHILD_PREVIEW), GM_DYE_PREVIEW_MSG_BACKGROUND, 0,
                     (uintptr_t)&background);
    EXPECT_EQ(0xFF808080u, background);
}

TEST_F(QvUiGmDye, Screenshot) {
    // The helm first without a dye (the slot emptied), then dyed with the
    // blue and red mix.
    Open(DYE_BLUE, DYE_ITEM);
    const unsigned first = FrameGetChild(m_window, GM_DYE_CHILD_SLOT_FIRST);
    FrameSendMessage(first, GM_DYE_SLOT_MSG_EMPTY, 0, 0);
    FrameNotify(first, GM_DYE_SLOT_NOTIFY_CHANGED, 0, 0);
    Step();
    Step();
    const std::vector<uint32_t> plain = Screen();
    Drop(GM_DYE_CHILD_SLOT_FIRST, DYE_BLUE);
    Drop(GM_DYE_CHILD_SLOT_FIRST + 1, DYE_RED);
    Step();
    Step();
    const std::vector<uint32_t> screen = Screen();
    // The preview doll shows the character's figure: coloured pixels (its
    // tunic and skin, red well above blue) in the middle of the preview;
    // and the dye shows on the helm: the bronze, which nothing else of the
    // figure or the window turns green, becomes green with this mix.
    const FrameRectF preview = RectOf(FrameGetChild(m_window, GM_DYE_CHILD_PREVIEW));
    auto green = [](uint32_t p) {
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        return g > r + 40 && g > b + 40;
    };
    unsigned figure = 0, dyed = 0, before = 0;
    for (float y = preview.y0; y < preview.y1; y += 2)
        for (float x = preview.x0; x < preview.x1; x += 2) {
            const uint32_t p = PixelAt(screen, x, y);
            figure += ((p >> 16) & 0xFF) > (p & 0xFF) + 40;
            dyed += green(p);
            before += green(PixelAt(plain, x, y));
        }
    EXPECT_GT(figure, 200u) << "the doll's figure";
    EXPECT_GT(dyed, 100u) << "the dyed helm";
    EXPECT_EQ(0u, before) << "the helm before the dye";
    // The picture: a mixed dye beside the single ones, with its warning.
    Drop(GM_DYE_CHILD_SLOT_FIRST + 2, DYE_MIXED);
    Step();
    Step();
    EXPECT_EQ((unsigned)GM_DYE_WARNING_MIXED_KINDS, State().warning);
    EXPECT_TRUE(SaveScreen(Screen(), "dye.bmp"));
}
