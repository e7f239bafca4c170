// The inventory's smaller windows under the real game view, with the item
// client fed by the test game server, which decodes what they answer:
// the salvage window (its chance rule as a table; options, the materials
// entry and its confirmation, a close, a kit of tool value 6, a stack,
// the kit's removal, each ending in exactly one of 127, 129 and 130;
// "salvage.bmp"); the auxiliary window (its slots, "AcceptAll" and
// request 122, closing with its last item); the upgrade window (exactly
// one of 136 and 137); the aggregate window (titled pages or one grid by
// preference 87, bags 0-3 only).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltextml.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framerect.h"
#include "net/msg/msgconn.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charclion.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemclimsg.h"
#include "qv/item/cli/itemname.h"
#include "engine/text/text.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmview.h"
#include "qv/ui/game/gmwindows.h"
#include "qv/ui/game/inventory/invaux.h"
#include "qv/ui/game/inventory/invbag.h"
#include "qv/ui/game/inventory/invsalvage.h"
#include "qv/ui/game/inventory/invslot.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uigame.h"
#include "support/testsupport.h"
#include "support/testuidata.h"
#include "tests/qv/ui/game/gmviewtest.h"

namespace {

enum : uint32_t {
    IW_START = 1000,
    IW_TEAM = 1,
    IW_PLAYER = 3,
    IW_AGENT = 40,
    IW_INV = 7,
    IW_BAG0 = 20,
    IW_BAG0_ITEM = 90,
    IW_SWORD = 201,         // salvaged: a formula, two upgrade components
    IW_RUNE_A = 202,
    IW_RUNE_B = 203,
    IW_KIT = 204,           // tool value 1
    IW_KIT6 = 205,          // tool value 6
    IW_PLAIN = 206,         // flags 0x1100: no materials
    IW_STACK = 207,         // a stack of 3 with a formula
    IW_SELF = 208,          // flag 0x80000: its materials entry shows itself
    IW_BARRED = 209,        // flag 0x10000: not used directly, salvaged through the window
    IW_FORMULA = 5,
    IW_TRACK_TIER = 4,
    IW_BAG1 = 21,
    IW_BAG1_ITEM = 91,
    IW_BAG4 = 24,
    IW_BAG4_ITEM = 94,
    IW_AUX_BAG = 26,
    IW_AUX_A = 211,
    IW_AUX_B = 212,
    IW_AUX_C = 213,
    IW_NAME_SWORD = 910,
    IW_NAME_RUNE = 911,
    IW_NAME_RUNE_B = 912,
};

constexpr uint32_t IwToolCode(uint32_t value) {
    return (606u << 20) | (value << 8);
}

std::vector<std::pair<unsigned, std::vector<uint32_t>>> s_iwSeen;

int IwProbeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        FrameRegisterMessage(hdr->frameId, 0x10000100);
        break;
    case 0x10000100: {
        const uint32_t* w = reinterpret_cast<const uint32_t*>(param1);
        s_iwSeen.push_back({hdr->msgId, w ? std::vector<uint32_t>(w, w + 2) : std::vector<uint32_t>()});
        return 0;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

std::wstring IwCoded(unsigned frameId) {
    TArray<wchar_t> text;
    CtlTextMlGetCodedText(frameId, &text);
    return text.Count() ? std::wstring(text.Ptr()) : std::wstring();
}

class QvUiGmInvWindows : public GmViewScreenTest {
protected:
    QvUiGmInvWindows() { m_stringsPerFile = 60000; }

    void BeforeWorld() override {
        m_start = IW_START;
        m_ground = 0;
        std::vector<std::wstring> strings(m_stringsPerFile);
        strings[1] = L"";
        strings[24] = L"Cancel";
        strings[25] = L"Yes";
        strings[26] = L"No";
        strings[38526] = L"Salvage";
        strings[38527] = L"Choose what to keep";
        strings[38528] = L"Chance %num1%";
        strings[52136] = L"Materials only";
        strings[50580] = L"One of a stack";
        strings[51162] = L"Only materials";
        strings[44177] = L"The upgrades are lost. Go on?";
        strings[44176] = L"Materials";
        // The item names' colour wrappers.
        for (unsigned id : {2363u, 2364u, 2366u, 2368u, 2370u, 2371u, 56261u})
            strings[id] = L"%str1%";
        strings[803] = L"Take all";
        strings[39909] = L"Accept";
        strings[52391] = L"Put %str2% into %str1%?";
        strings[IW_NAME_SWORD] = L"Sword";
        strings[IW_NAME_RUNE] = L"Rune";
        strings[IW_NAME_RUNE_B] = L"Gem";
        SetStrings(0, strings);
        ASSERT_TRUE(TestLoadForms(m_dir.file(L"invforms.txt"), TestUiInventoryForms()));
        ASSERT_TRUE(TestUiWriteDialogArt());
        ASSERT_TRUE(TestUiWriteInventoryArt([](unsigned file, unsigned w, unsigned h, unsigned cw, unsigned ch,
                                               const std::function<uint32_t(unsigned)>& colour) {
            return TestWriteCellArt(file, w, h, cw, ch, colour);
        }));
        s_iwSeen.clear();
    }
    void AfterWorld() override { FormResetAll(); }
    void SetUp() override {
        GmViewScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        FrameBroadcastMessage(UI_MSG_GAME_VIEW_CREATE, 0, 0);
        m_view = FrameGetChild(m_game, UI_GAME_CHILD_GAME_VIEW);
        ASSERT_NE(0u, m_view);
        Deliver({0xF3, IW_TEAM});
        EnterAgent(IW_AGENT, IW_PLAYER, 0, 0, IW_TEAM);
        Deliver({0x23, IW_AGENT, 1});
        DeliverRecord(PlayerRecord(IW_PLAYER, IW_AGENT, L"Wanderer"));
        ItemCliSetRecvHook(GmViewTestWorld::SeenHook);
        Item([&] { m_server.SendInventory(IW_INV); });
        Item([&] { m_server.SendItemDetail(IW_BAG0_ITEM, INV_ITEM_TYPE_BAG, 1); });
        Item([&] { m_server.SendBag(IW_INV, 1, 0, IW_BAG0, 20, IW_BAG0_ITEM); });
        Item([&] { m_server.SendItemDetail(IW_SWORD, 2, 1, L"", 0, 0, 10, IW_FORMULA + 1, 1); });
        const std::wstring rune = TextEncodeId(IW_NAME_RUNE), gem = TextEncodeId(IW_NAME_RUNE_B);
        Item([&] { m_server.SendItemDetail(IW_RUNE_A, 8, 1, rune.c_str()); });
        Item([&] { m_server.SendItemDetail(IW_RUNE_B, 8, 1, gem.c_str()); });
        Item([&] { m_server.SendItemDetail(IW_KIT, 29, 1, L"", 0, 0, 10, 0, 0, {IwToolCode(1)}); });
        Item([&] { m_server.SendItemDetail(IW_KIT6, 29, 1, L"", 0, 0, 10, 0, 0, {IwToolCode(6)}); });
        Item([&] { m_server.SendItemDetail(IW_PLAIN, 2, 1, L"", 0x1100, 0, 10, IW_FORMULA + 1, 1); });
        Item([&] { m_server.SendItemDetail(IW_STACK, 11, 3, L"", 0, 0, 10, IW_FORMULA + 1, 1); });
        Item([&] { m_server.SendItemDetail(IW_SELF, 2, 1, L"", 0x80000, 0, 10, IW_FORMULA + 1, 1); });
        Item([&] { m_server.SendItemDetail(IW_BARRED, 2, 1, L"", 0x10000, 0, 10, IW_FORMULA + 1, 1); });
        uint32_t slot = 0;
        for (uint32_t item : {IW_SWORD, IW_KIT, IW_KIT6, IW_PLAIN, IW_STACK, IW_SELF, IW_BARRED})
            Item([&] { m_server.SendItemPlace(IW_INV, item, IW_BAG0, slot++); });
        m_probe = Create("Probe", IwProbeProc, {0, 0, 1, 1});
        CharClientContext* c = CharCliGetContext();
        c->titles.clear();
        c->titleTiers.clear();
    }
    void TearDown() override {
        ItemCliSetRecvHook(nullptr);
        CharClientContext* c = CharCliGetContext();
        c->titles.clear();
        c->titleTiers.clear();
        GmViewScreenTest::TearDown();
    }
    void Item(const std::function<void()>& send) { DeliverSent(send); }
    // Title track with points and its current tier's rank.
    static void Title(uint32_t track, uint32_t tier, uint32_t rank) {
        const uint32_t record[8] = {0, 100, tier, 0, 0, 0xFFFFFFFFu, 0, 0};
        const std::wstring name = TextEncodeId(900);
        CharCliOnTitleSet(track, record, name.c_str(), name.c_str());
        const uint32_t pair[2] = {0, rank};
        CharCliOnTitleTierSet(tier, pair, name.c_str());
    }
    // Everything the client sent has reached the server; its answers.
    std::vector<TestGameServer::ItemAnswer> Answers() {
        EXPECT_TRUE(m_session->SyncWithServer(m_server));
        return m_server.ItemAnswers();
    }
    unsigned OpenSalvage(uint32_t first, uint32_t a, uint32_t b, uint32_t c, uint32_t salvaged, uint32_t kit) {
        m_salvageRecord = {first, {a, b, c}, salvaged, kit};
        m_window = DialogShow(m_view, DLG_SALVAGE, true, &m_salvageRecord);
        Step();
        Step();
        return m_window;
    }
    GmSalvageState SalvageState() const {
        GmSalvageState s = {};
        EXPECT_TRUE(GmSalvageGetState(m_window, &s));
        return s;
    }
    unsigned Child(unsigned code) const { return FrameGetChild(m_window, code); }
    unsigned Entry(unsigned code) const {
        return CtlFrameListGetItemFrameId(Child(SALVAGE_CHILD_LIST), code);
    }
    void ClickFrame(unsigned frame) {
        const FramePointF at = CentreOf(frame);
        MouseMove(at.x, at.y);
        Step();
        Click(frame);
        Step();
    }

    GmSalvageCreate m_salvageRecord = {};
    unsigned m_window = 0;
    unsigned m_probe = 0;
};

TEST(QvUiGmSalvageRules, ChanceTakesThreeARankInSinglePrecision) {
    struct { unsigned ranks, tool, want; } cases[] = {
        {0, 1, 50}, {1, 1, 47}, {2, 1, 44}, {3, 1, 41}, {5, 1, 35}, {10, 1, 20},
        {13, 1, 11}, {16, 1, 2}, {17, 1, 0}, {40, 1, 0},     // never below 0
        {0, 6, 0}, {2, 6, 0},                   // a kit of tool value 6
        {0, 10, 50},                            // a kit without its tool value
    };
    for (auto& k : cases)
        EXPECT_EQ(k.want, GmSalvageChance(k.ranks, k.tool)) << k.ranks << " ranks, tool " << k.tool;
    // The factor in double precision would lose a percent at 13 ranks.
    volatile double factor = 0.03;
    EXPECT_EQ(10u, (unsigned)((0.5 - factor * 13) * 100));
}

TEST_F(QvUiGmInvWindows, SalvageOptionsChanceAndMaterialsAfterConfirmation) {
    Title(SALVAGE_TITLE_TRACK_A, IW_TRACK_TIER, 1);
    Title(SALVAGE_TITLE_TRACK_B, IW_TRACK_TIER + 1, 1);
    ASSERT_NE(0u, OpenSalvage(IW_SWORD, IW_RUNE_A, 0, IW_RUNE_B, IW_SWORD, IW_KIT));
    // Entries 0 and 2 for the options, 3 for the materials; the first
    // option chosen, its chance two ranks down.
    ASSERT_NE(0u, Entry(0));
    EXPECT_EQ(0u, Entry(1));
    ASSERT_NE(0u, Entry(2));
    ASSERT_NE(0u, Entry(SALVAGE_ENTRY_MATERIALS));
    GmSalvageState s = SalvageState();
    EXPECT_EQ(0u, s.chosen);
    EXPECT_TRUE(s.materialsEntry);
    EXPECT_FALSE(s.stack);
    EXPECT_EQ(44u, s.chance);
    EXPECT_EQ(L"Chance 44", MlTextOf(Child(SALVAGE_CHILD_CHANCE)));
    EXPECT_EQ(L"Choose what to keep", MlTextOf(Child(SALVAGE_CHILD_MESSAGE)));
    EXPECT_FALSE(FrameIsShown(Child(SALVAGE_CHILD_MATERIALS)));
    // An option's entry: the item's picture, its name and description; the
    // materials entry without an item of its own: the entry art and text.
    const wchar_t* name = nullptr;
    const wchar_t* description = nullptr;
    ItemCliGetItemName2(IW_RUNE_B, 1, 0, &name, &description);
    ASSERT_NE(nullptr, name);
    EXPECT_EQ(std::wstring(name), IwCoded(FrameGetChild(Entry(2), SALVAGE_ENTRY_CHILD_NAME)));
    EXPECT_NE(0u, FrameGetChild(Entry(2), SALVAGE_ENTRY_CHILD_DESCRIPTION));
    EXPECT_EQ(L"Materials", MlTextOf(FrameGetChild(Entry(SALVAGE_ENTRY_MATERIALS), SALVAGE_ENTRY_CHILD_NAME)));
    EXPECT_EQ(0u, FrameGetChild(Entry(SALVAGE_ENTRY_MATERIALS), SALVAGE_ENTRY_CHILD_DESCRIPTION));
    // Entries are at least 2g + 48 high and stacked in the list.
    const FrameRectF e0 = RectOf(Entry(0)), e3 = RectOf(Entry(SALVAGE_ENTRY_MATERIALS));
    EXPECT_GE(e0.y1 - e0.y0, 48.0f);
    EXPECT_NE(e0.y0, e3.y0);

    // A click on the materials entry chooses it: the picture, its text.
    ClickFrame(Entry(SALVAGE_ENTRY_MATERIALS));
    ASSERT_TRUE(StepUntil([&] { return SalvageState().chosen == SALVAGE_ENTRY_MATERIALS; }));
    EXPECT_TRUE(FrameIsShown(Child(SALVAGE_CHILD_MATERIALS)));
    EXPECT_EQ(L"Materials only", MlTextOf(Child(SALVAGE_CHILD_CHANCE)));
    const std::vector<uint32_t> screen = Screen();
    EXPECT_TRUE(SaveScreen(screen, "salvage.bmp"));

    // Salvage asks first, since upgrades would be lost; "no" sends nothing
    // and gives the window back.
    ClickFrame(Child(SALVAGE_CHILD_SALVAGE));
    ASSERT_TRUE(StepUntil([&] { return Child(SALVAGE_CHILD_CONFIRM) != 0; }));
    EXPECT_FALSE(FrameIsEnabled(m_window));
    ClickFrame(FrameGetChild(Child(SALVAGE_CHILD_CONFIRM), DLG_MSG_CHILD_BTN_4));
    ASSERT_TRUE(StepUntil([&] { return Child(SALVAGE_CHILD_CONFIRM) == 0; }));
    EXPECT_TRUE(FrameIsEnabled(m_window));
    EXPECT_TRUE(Answers().empty());
    // "Yes": the materials (129) alone, the window gone, the end broadcast.
    const unsigned window = m_window;
    ClickFrame(Child(SALVAGE_CHILD_SALVAGE));
    ASSERT_TRUE(StepUntil([&] { return Child(SALVAGE_CHILD_CONFIRM) != 0; }));
    ClickFrame(FrameGetChild(Child(SALVAGE_CHILD_CONFIRM), DLG_MSG_CHILD_BTN_6));
    ASSERT_TRUE(StepUntil([&] { return !FrameIsValid(window); }));
    const auto answers = Answers();
    ASSERT_EQ(1u, answers.size());
    EXPECT_EQ(129u, answers[0].msgId);
    EXPECT_TRUE(answers[0].wellFormed);
    ASSERT_EQ(1u, s_iwSeen.size());
    EXPECT_EQ((std::vector<uint32_t>{0, 0}), s_iwSeen[0].second);
}

TEST_F(QvUiGmInvWindows, SalvageEndsWithExactlyOneAnswer) {
    // An option: 130 {its index} alone.
    ASSERT_NE(0u, OpenSalvage(IW_SWORD, 0, IW_RUNE_A, IW_RUNE_B, IW_SWORD, IW_KIT));
    EXPECT_EQ(1u, SalvageState().chosen);
    EXPECT_EQ(50u, SalvageState().chance);
    ClickFrame(Entry(2));
    ASSERT_TRUE(StepUntil([&] { return SalvageState().chosen == 2; }));
    unsigned window = m_window;
    ClickFrame(Child(SALVAGE_CHILD_SALVAGE));
    ASSERT_TRUE(StepUntil([&] { return !FrameIsValid(window); }));
    auto answers = Answers();
    ASSERT_EQ(1u, answers.size());
    EXPECT_EQ(130u, answers[0].msgId);
    EXPECT_EQ(2u, answers[0].option);
    EXPECT_TRUE(answers[0].wellFormed);

    // A close is a cancel: 127 alone.
    m_server.ClearMessages();
    ASSERT_NE(0u, OpenSalvage(IW_SWORD, IW_RUNE_A, 0, 0, IW_SWORD, IW_KIT));
    window = m_window;
    FrameClose(window);
    ASSERT_TRUE(StepUntil([&] { return !FrameIsValid(window); }));
    answers = Answers();
    ASSERT_EQ(1u, answers.size());
    EXPECT_EQ(127u, answers[0].msgId);

    // The cancel button, the same.
    m_server.ClearMessages();
    ASSERT_NE(0u, OpenSalvage(IW_SWORD, IW_RUNE_A, 0, 0, IW_SWORD, IW_KIT));
    window = m_window;
    ClickFrame(Child(SALVAGE_CHILD_CANCEL));
    ASSERT_TRUE(StepUntil([&] { return !FrameIsValid(window); }));
    answers = Answers();
    ASSERT_EQ(1u, answers.size());
    EXPECT_EQ(127u, answers[0].msgId);

    // The kit leaves the inventory: the window goes and sends nothing.
    m_server.ClearMessages();
    ASSERT_NE(0u, OpenSalvage(IW_SWORD, IW_RUNE_A, 0, 0, IW_SWORD, IW_KIT));
    window = m_window;
    Item([&] { m_server.SendItemRemove(IW_INV, IW_RUNE_B); });
    EXPECT_TRUE(FrameIsValid(window));
    Item([&] { m_server.SendItemRemove(IW_INV, IW_KIT); });
    ASSERT_TRUE(StepUntil([&] { return !FrameIsValid(window); }));
    EXPECT_TRUE(Answers().empty());
}

// The salvage offer to the window's close: a kit used on an item
// (0x10000100 {item, kit}), then the server's offer (message 359 {item,
// value, count, options}) for that item, which is not used directly: the
// game view opens the salvage window with the offer's item and options,
// the salvaged item and the kit; its cancel sends 127 alone and ends the
// salvage (0x10000100 {0, 0}).  The server's close (message 360) takes a
// second offer's window away.  "salvage_offer.bmp" shows the window the
// offer opened.
TEST_F(QvUiGmInvWindows, SalvageOfferOpensTheWindowUntilItsClose) {
    const uint32_t used[2] = {IW_BARRED, IW_KIT};
    FrameBroadcastMessage(0x10000100, (uintptr_t)used, 0);
    s_iwSeen.clear();
    m_server.ClearMessages();
    m_server.SendWords({359, IW_BARRED, 77, 2, IW_RUNE_A, IW_RUNE_B, 0});   // three element slots always
    ASSERT_TRUE(StepUntil([&] { return DialogGetFrame(m_view, DLG_SALVAGE) != 0; })) << "no salvage window";
    m_window = DialogGetFrame(m_view, DLG_SALVAGE);
    Step();
    EXPECT_EQ(0u, DialogGetFrame(m_view, DLG_INV_UPGRADE));
    const GmSalvageState s = SalvageState();
    EXPECT_EQ(0u, s.chosen);                    // the first option
    EXPECT_FALSE(s.stack);
    EXPECT_NE(0u, Entry(0));
    EXPECT_NE(0u, Entry(1));
    EXPECT_EQ(0u, Entry(2));
    EXPECT_EQ(50u, s.chance);                   // the kit's tool value 1, no title ranks
    EXPECT_TRUE(Answers().empty());
    EXPECT_TRUE(SaveScreen(Screen(), "salvage_offer.bmp"));
    const unsigned window = m_window;
    ClickFrame(Child(SALVAGE_CHILD_CANCEL));
    ASSERT_TRUE(StepUntil([&] { return !FrameIsValid(window); }));
    const auto answers = Answers();
    ASSERT_EQ(1u, answers.size());
    EXPECT_EQ(127u, answers[0].msgId);
    ASSERT_EQ(1u, s_iwSeen.size());
    EXPECT_EQ((std::vector<uint32_t>{0, 0}), s_iwSeen[0].second);

    FrameBroadcastMessage(0x10000100, (uintptr_t)used, 0);
    m_server.SendWords({359, IW_BARRED, 77, 1, IW_RUNE_B, 0, 0});
    ASSERT_TRUE(StepUntil([&] { return DialogGetFrame(m_view, DLG_SALVAGE) != 0; }));
    m_server.SendWords({360});
    ASSERT_TRUE(StepUntil([&] { return DialogGetFrame(m_view, DLG_SALVAGE) == 0; })) << "message 360 closes it";
}

TEST_F(QvUiGmInvWindows, SalvageWithoutOptionsKitSixAndStacks) {
    // No options and a first item flagged 0x1100: an empty list, text
    // 51162, and salvage sends 129 at once.
    ASSERT_NE(0u, OpenSalvage(IW_PLAIN, 0, 0, 0, IW_PLAIN, IW_KIT));
    EXPECT_TRUE(CtlFrameListIsEmpty(Child(SALVAGE_CHILD_LIST)));
    EXPECT_FALSE(SalvageState().materialsEntry);
    EXPECT_EQ(L"Only materials", MlTextOf(Child(SALVAGE_CHILD_MESSAGE)));
    unsigned window = m_window;
    ClickFrame(Child(SALVAGE_CHILD_SALVAGE));
    ASSERT_TRUE(StepUntil([&] { return !FrameIsValid(window); }));
    auto answers = Answers();
    ASSERT_EQ(1u, answers.size());
    EXPECT_EQ(129u, answers[0].msgId);

    // A kit of tool value 6: chance 0, no materials entry, even with ranks.
    m_server.ClearMessages();
    Title(SALVAGE_TITLE_TRACK_A, IW_TRACK_TIER, 2);
    ASSERT_NE(0u, OpenSalvage(IW_SWORD, IW_RUNE_A, 0, 0, IW_SWORD, IW_KIT6));
    EXPECT_EQ(0u, SalvageState().chance);
    EXPECT_FALSE(SalvageState().materialsEntry);
    EXPECT_EQ(0u, Entry(SALVAGE_ENTRY_MATERIALS));
    EXPECT_EQ(L"Chance 0", MlTextOf(Child(SALVAGE_CHILD_CHANCE)));
    DialogShow(m_view, DLG_SALVAGE, false, nullptr);
    Step();

    // An item whose materials are itself: its entry shows the item.
    ASSERT_NE(0u, OpenSalvage(IW_SELF, 0, 0, 0, IW_SELF, IW_KIT));
    ASSERT_NE(0u, Entry(SALVAGE_ENTRY_MATERIALS));
    EXPECT_NE(0u, FrameGetChild(Entry(SALVAGE_ENTRY_MATERIALS), SALVAGE_ENTRY_CHILD_IMAGE));
    EXPECT_EQ(0u, FrameGetChild(Entry(SALVAGE_ENTRY_MATERIALS), SALVAGE_ENTRY_CHILD_DESCRIPTION));
    DialogShow(m_view, DLG_SALVAGE, false, nullptr);
    Step();
    s_iwSeen.clear();
    m_server.ClearMessages();

    // A stack: text 50580; its materials leave the window open and
    // disabled; nothing more is sent, and no end broadcast follows.
    ASSERT_NE(0u, OpenSalvage(IW_STACK, 0, 0, 0, IW_STACK, IW_KIT));
    EXPECT_TRUE(SalvageState().stack);
    EXPECT_EQ(L"One of a stack", MlTextOf(Child(SALVAGE_CHILD_MESSAGE)));
    window = m_window;
    ClickFrame(Child(SALVAGE_CHILD_SALVAGE));
    answers = Answers();
    ASSERT_EQ(1u, answers.size());
    EXPECT_EQ(129u, answers[0].msgId);
    EXPECT_TRUE(FrameIsValid(window));
    EXPECT_FALSE(FrameIsEnabled(window));
    FrameSendMessage(Child(SALVAGE_CHILD_SALVAGE), CTL_BTN_MSG_CLICK, 0, 0);
    FrameClose(window);
    ASSERT_TRUE(StepUntil([&] { return !FrameIsValid(window); }));
    EXPECT_EQ(1u, Answers().size());
    EXPECT_TRUE(s_iwSeen.empty());
}

// ---- auxiliary window ----

TEST_F(QvUiGmInvWindows, AuxiliaryTakesItemsOutAndClosesWhenEmpty) {
    Item([&] { m_server.SendBag(IW_INV, 3, INV_AUX_BAG_SLOT, IW_AUX_BAG, 8); });
    // An empty bag: "AcceptAll" sends nothing.
    unsigned window = DialogShow(m_view, DLG_INV_AUXILIARY, true, nullptr);
    ASSERT_NE(0u, window);
    Step();
    FrameSendMessage(FrameGetChild(window, INV_AUX_CHILD_ACCEPT_ALL), CTL_BTN_MSG_CLICK, 0, 0);
    ASSERT_TRUE(m_session->SyncWithServer(m_server));
    EXPECT_FALSE(m_server.Has(122));
    DialogShow(m_view, DLG_INV_AUXILIARY, false, nullptr);
    Step();

    uint32_t slot = 0;
    for (uint32_t item : {IW_AUX_A, IW_AUX_B, IW_AUX_C}) {
        Item([&] { m_server.SendItemDetail(item, 11, 1); });
        Item([&] { m_server.SendItemPlace(IW_INV, item, IW_AUX_BAG, slot++); });
    }
    window = DialogShow(m_view, DLG_INV_AUXILIARY, true, nullptr);
    ASSERT_NE(0u, window);
    Step();
    Step();
    auto state = [&](unsigned i) {
        GmInvSlotState st = {};
        EXPECT_TRUE(GmInvSlotGetState(FrameGetChild(window, INV_AUX_CHILD_SLOT_FIRST + i), &st)) << i;
        return st;
    };
    const uint32_t want[4] = {IW_AUX_A, IW_AUX_B, IW_AUX_C, 0};
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(want[i], state(i).item) << i;
        EXPECT_EQ((uint32_t)INV_AUX_SLOT_FLAGS, state(i).flags) << i;
    }
    ASSERT_NE(0u, FrameGetChild(window, INV_AUX_CHILD_SLOT_FIRST + 7));
    // Rows of four 41 apart, the next row 50 lower; the button below them.
    const FrameRectF r0 = RectOf(FrameGetChild(window, 1)), r1 = RectOf(FrameGetChild(window, 2)),
                     r4 = RectOf(FrameGetChild(window, 5)), all = RectOf(FrameGetChild(window, 0));
    EXPECT_NEAR(41.0f, r1.x0 - r0.x0, 0.01f);
    EXPECT_NEAR(39.0f, r0.x1 - r0.x0, 0.01f);
    EXPECT_NEAR(48.0f, fabsf(r0.y1 - r0.y0), 0.01f);
    EXPECT_NEAR(50.0f, fabsf(r4.y0 - r0.y0), 0.01f);
    EXPECT_EQ(r0.x0, r4.x0);
    EXPECT_GT(fabsf(all.y0 - r0.y0), fabsf(r4.y0 - r0.y0));

    // "AcceptAll" (the window lies under the game's bars at the screen's
    // foot: the button is clicked by its message): request 122 for the bag
    // of slot 6.
    FrameSendMessage(FrameGetChild(window, INV_AUX_CHILD_ACCEPT_ALL), CTL_BTN_MSG_CLICK, 0, 0);
    ASSERT_TRUE(m_session->SyncWithServer(m_server));
    ASSERT_TRUE(m_server.Has(122));
    EXPECT_EQ(IW_AUX_BAG, m_server.Last(122).U32(4));
    // Items leave one by one: their slots empty; the last closes the window.
    Item([&] { m_server.SendItemRemove(IW_INV, IW_AUX_B); });
    EXPECT_TRUE(FrameIsValid(window));
    EXPECT_EQ(0u, state(1).item);
    EXPECT_EQ(IW_AUX_A, state(0).item);
    unsigned left = 0;
    FrameSendMessage(window, INV_AUX_MSG_STATE, (uintptr_t)&left, 0);
    EXPECT_EQ(2u, left);
    // A removed record of another bag slot changes nothing.
    const uint32_t other[4] = {IW_INV, IW_AUX_A, 0, 0};
    FrameBroadcastMessage(ITEM_UI_ITEM_REMOVED, (uintptr_t)other, 0);
    EXPECT_EQ(IW_AUX_A, state(0).item);
    Item([&] { m_server.SendItemRemove(IW_INV, IW_AUX_A); });
    EXPECT_TRUE(FrameIsValid(window));
    Item([&] { m_server.SendItemRemove(IW_INV, IW_AUX_C); });
    ASSERT_TRUE(StepUntil([&] { return !FrameIsValid(window); }));
}

// ---- upgrade window ----

TEST_F(QvUiGmInvWindows, UpgradeEndsWithExactlyOneOf136And137) {
    const std::wstring sword = TextEncodeId(IW_NAME_SWORD);
    Item([&] { m_server.SendItemDetail(IW_SWORD, 2, 1, sword.c_str(), 0, 0, 10, IW_FORMULA + 1, 1); });
    const uint32_t record[4] = {IW_SWORD, 0, IW_RUNE_A, IW_RUNE_B};
    struct { const char* how; unsigned want; } cases[] = {{"cancel", 136}, {"close", 136}, {"accept", 137},
                                                          {"gone", 0}};
    for (auto& k : cases) {
        m_server.ClearMessages();
        const unsigned window = DialogShow(m_view, DLG_INV_UPGRADE, true, (void*)record);
        ASSERT_NE(0u, window) << k.how;
        Step();
        Step();
        ASSERT_NE(0u, FrameGetChild(window, INV_UPGRADE_CHILD_IMAGE));
        // The fourth item's name first, the first item's second; the offered
        // item's name beside its picture (compared as coded texts).
        const std::wstring fourth = ItemCliGetItemDetail(IW_RUNE_B, 1, 0);
        const std::wstring first = ItemCliGetItemDetail(IW_SWORD, 65, 0);
        ASSERT_NE(fourth, first);
        EXPECT_EQ(std::wstring(TextEncodeIdArgs(INV_UPGRADE_TEXT_MESSAGE, 10u, fourth.c_str(), 11u, first.c_str(), 0u)),
                  IwCoded(FrameGetChild(window, INV_UPGRADE_CHILD_MESSAGE)));
        EXPECT_EQ(std::wstring(ItemCliGetItemDetail(IW_RUNE_A, 65, 0)),
                  IwCoded(FrameGetChild(window, INV_UPGRADE_CHILD_NAME)));
        // The buttons at the top right, the item picture 52 x 64 below them.
        const FrameRectF cancel = RectOf(FrameGetChild(window, INV_UPGRADE_CHILD_CANCEL)),
                         accept = RectOf(FrameGetChild(window, INV_UPGRADE_CHILD_ACCEPT)),
                         image = RectOf(FrameGetChild(window, INV_UPGRADE_CHILD_IMAGE));
        EXPECT_LT(accept.x1, cancel.x0 + 0.01f);
        EXPECT_NEAR(52.0f, image.x1 - image.x0, 0.01f);
        EXPECT_NEAR(64.0f, fabsf(image.y1 - image.y0), 0.01f);
        const std::string how = k.how;
        if (how == "cancel")
            ClickFrame(FrameGetChild(window, INV_UPGRADE_CHILD_CANCEL));
        else if (how == "close")
            FrameClose(window);
        else if (how == "accept")
            ClickFrame(FrameGetChild(window, INV_UPGRADE_CHILD_ACCEPT));
        else
            DialogShow(m_view, DLG_INV_UPGRADE, false, nullptr);
        ASSERT_TRUE(StepUntil([&] { return !FrameIsValid(window); })) << k.how;
        const auto answers = Answers();
        if (!k.want) {
            EXPECT_TRUE(answers.empty()) << k.how;
            continue;
        }
        ASSERT_EQ(1u, answers.size()) << k.how;
        EXPECT_EQ(k.want, answers[0].msgId) << k.how;
        EXPECT_TRUE(answers[0].wellFormed) << k.how;
    }
}

// ---- aggregate window ----

TEST_F(QvUiGmInvWindows, AggregatePagesOrOneGridByPreference) {
    for (uint32_t bag : {IW_BAG1_ITEM, IW_BAG4_ITEM})
        Item([&] { m_server.SendItemDetail(bag, INV_ITEM_TYPE_BAG, 1); });
    Item([&] { m_server.SendBag(IW_INV, 1, 1, IW_BAG1, 12, IW_BAG1_ITEM); });
    Item([&] { m_server.SendBag(IW_INV, 1, 4, IW_BAG4, 5, IW_BAG4_ITEM); });
    PrefSetFlag(INV_AGGREGATE_PREF_MERGED, 0);
    const unsigned window = DialogShow(m_view, DLG_INV_AGGREGATE, true, nullptr);
    ASSERT_NE(0u, window);
    Step();
    Step();
    const unsigned view = FrameGetChild(window, INV_AGGREGATE_CHILD_VIEW);
    ASSERT_NE(0u, view);
    auto page = [&](unsigned bagSlot) { return CtlFrameListGetItemFrameId(view, bagSlot); };
    // Bags 0 and 1 as titled pages, 4 apart, bag 0 lowest; no page for the
    // empty slots 2 and 3 nor for bag slot 4.
    ASSERT_NE(0u, page(0));
    ASSERT_NE(0u, page(1));
    for (unsigned b : {2u, 3u, 4u})
        EXPECT_EQ(0u, page(b)) << b;
    EXPECT_FALSE(FrameTestStyles(page(0), INV_BAG_STYLE_STACKED));
    EXPECT_TRUE(FrameTestStyles(page(0), INV_BAG_STYLE_WIDE));
    FrameRectF r0 = RectOf(page(0)), r1 = RectOf(page(1));
    EXPECT_NEAR(4.0f, r1.y0 - r0.y1, 0.01f);
    EXPECT_EQ(r0.x0, r1.x0);

    // Bag 0 grows: its page rebuilds itself and asks for the list again,
    // which comes on the window's next tick with every page new.
    const unsigned before = page(0);
    const float height0 = r0.y1 - r0.y0;
    Item([&] { m_server.SendWords({332, IW_INV, IW_BAG0, 40}); });
    ASSERT_TRUE(StepUntil([&] { return page(0) && page(0) != before; }));
    Step();
    EXPECT_GT(RectOf(page(0)).y1 - RectOf(page(0)).y0, height0);
    EXPECT_NEAR(4.0f, RectOf(page(1)).y0 - RectOf(page(0)).y1, 0.01f);

    // The merged view: one grid, the pages abutting.
    PrefSetFlag(INV_AGGREGATE_PREF_MERGED, 1);
    ASSERT_TRUE(StepUntil([&] { return page(0) && FrameTestStyles(page(0), INV_BAG_STYLE_STACKED); }));
    Step();
    ASSERT_NE(0u, page(1));
    EXPECT_TRUE(FrameTestStyles(page(1), INV_BAG_STYLE_NO_TITLE));
    r0 = RectOf(page(0)), r1 = RectOf(page(1));
    EXPECT_NEAR(0.0f, r1.y0 - r0.y1, 0.01f);
    // A bag removed from slot 1 leaves the list.
    Item([&] { m_server.SendBagRemove(IW_INV, IW_BAG1); });
    ASSERT_TRUE(StepUntil([&] { return page(1) == 0; }));
    EXPECT_NE(0u, page(0));
    PrefSetFlag(INV_AGGREGATE_PREF_MERGED, 0);
    DialogShow(m_view, DLG_INV_AGGREGATE, false, nullptr);
}

}  // namespace
