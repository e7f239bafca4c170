// Account storage under the real game view, the item, mission and account
// clients fed by the test game server: the usable pane count and the tab
// art as tables; the window opened by the character client's record with
// storage bags at panes 0-5 (one past the usable count) and the material
// pane: fourteen storage tabs, locked and bagless ones disabled, the
// remembered pane, a tab change remembered; the gold buttons by the
// limits, one gold moved without a dialog, a dialog's amount clamped at
// confirmation after the carried gold fell (never wrapping), a carried
// gold drag refused when storage is full; an account without storage
// bags; the material pane's slots, store broadcast and refusal; a real
// drag that hovers over a tab (the pane opens) and drops on it; and
// "storage.bmp" with the page's slot rectangles.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlpage.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "net/msg/msgconn.h"
#include "qv/account/cli/acctcli.h"
#include "qv/char/cli/charclitextmsg.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemclimsg.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmgold.h"
#include "qv/ui/game/gmgoldsplit.h"
#include "qv/ui/game/gmview.h"
#include "qv/ui/game/gmwindows.h"
#include "qv/ui/game/inventory/invaccount.h"
#include "qv/ui/game/inventory/invbag.h"
#include "qv/ui/game/inventory/invelementbag.h"
#include "qv/ui/game/inventory/invelementslot.h"
#include "qv/ui/game/inventory/invslot.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uigame.h"
#include "support/testsupport.h"
#include "support/testuidata.h"
#include "tests/qv/ui/game/gmviewtest.h"

namespace {

enum : uint32_t {
    ACCT_START = 1000,
    ACCT_TEAM = 1,
    ACCT_PLAYER = 3,
    ACCT_AGENT = 40,
    ACCT_INV = 7,
    ACCT_BAG0 = 20,
    ACCT_BAG0_ITEM = 90,
    ACCT_STORE_FIRST = 60,      // storage bag ids 60-65: panes 0-5
    ACCT_MATERIAL_BAG = 70,
    ACCT_SWORD = 101,           // in bag 0
    ACCT_STORED = 102,          // in pane 0
    ACCT_WOOD = 103,            // a stack of material 4 in the material bag
    ACCT_GOLD_REQUEST = 131,
    ACCT_MATERIAL = 4,
    ACCT_MATERIAL_CODE = (592u << 20) | (ACCT_MATERIAL << 8),
};

struct AcctSeen {
    std::vector<uint32_t> words;
};
std::vector<AcctSeen> s_acctSeen;

int AcctProbeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        FrameRegisterMessage(hdr->frameId, INV_BAG_UI_MOVE);
    if (hdr->msgId == INV_BAG_UI_MOVE) {
        const uint32_t* w = reinterpret_cast<const uint32_t*>(param1);
        s_acctSeen.push_back({w ? std::vector<uint32_t>(w, w + 4) : std::vector<uint32_t>()});
        return 0;
    }
    return FrameDefProc(hdr, param1, param2);
}

class QvUiGmInvAccount : public GmViewScreenTest {
protected:
    QvUiGmInvAccount() { m_stringsPerFile = 110000; }

    void BeforeWorld() override {
        m_start = ACCT_START;
        m_ground = 0;
        std::vector<std::wstring> strings(m_stringsPerFile);
        strings[1] = L"";
        strings[4] = L"%num1%";
        strings[795] = L"Storage";
        strings[796] = L"Deposit";
        strings[797] = L"Deposit";
        strings[798] = L"How much to deposit?";
        strings[799] = L"Withdraw";
        strings[800] = L"Withdraw";
        strings[801] = L"How much to withdraw?";
        strings[963] = L"Max";
        strings[18434] = L"Storage";
        strings[47760] = L"Pane 1";
        SetStrings(0, strings);
        ASSERT_TRUE(TestLoadForms(m_dir.file(L"invforms.txt"),
                                  (std::wstring(TestUiInventoryForms()) + TestUiGoldForms()).c_str()));
        ASSERT_TRUE(TestUiWriteDialogArt());
        ASSERT_TRUE(TestUiWriteInventoryArt([](unsigned f, unsigned w, unsigned h, unsigned cw, unsigned ch,
                                               const std::function<uint32_t(unsigned)>& c) {
            return TestWriteCellArt(f, w, h, cw, ch, c);
        }));
        ASSERT_TRUE(TestWriteCellArt(134698, 32, 32, 32, 32, [](unsigned) { return TestUiInventoryColour(134698, 0); }));
        s_acctSeen.clear();
    }
    void OnPrefs() override { PrefSetValue(INV_ACCOUNT_PREF_PANE, 1); }
    void AfterWorld() override { FormResetAll(); }
    void SetUp() override {
        GmViewScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        FrameBroadcastMessage(UI_MSG_GAME_VIEW_CREATE, 0, 0);
        m_view = FrameGetChild(m_game, UI_GAME_CHILD_GAME_VIEW);
        ASSERT_NE(0u, m_view);
        Deliver({0xF3, ACCT_TEAM});
        EnterAgent(ACCT_AGENT, ACCT_PLAYER, 0, 0, ACCT_TEAM);
        Deliver({0x23, ACCT_AGENT, 1});
        DeliverRecord(PlayerRecord(ACCT_PLAYER, ACCT_AGENT, L"Wanderer"));
        ItemCliSetRecvHook(GmViewTestWorld::SeenHook);
        // Chapter bits 1 and 2 (bit 0 does not count) and two purchased
        // panes: five usable.
        MissionCliGetContext()->chapterMask[2] = 0x7;
        m_server.SendWords({16, INV_ACCOUNT_UNLOCK_PANES, 2, 0});
        ASSERT_TRUE(m_session->RunUntil([&] { return AcctCliGetUnlockSlot(INV_ACCOUNT_UNLOCK_PANES) == 2; }));
        Item([&] { m_server.SendInventory(ACCT_INV); });
        Item([&] { m_server.SendItemDetail(ACCT_BAG0_ITEM, INV_ITEM_TYPE_BAG, 1); });
        Item([&] { m_server.SendBag(ACCT_INV, ITEM_BAG_TYPE_BASIC, 0, ACCT_BAG0, 20, ACCT_BAG0_ITEM); });
        Item([&] { m_server.SendItemDetail(ACCT_SWORD, 2, 1); });
        Item([&] { m_server.SendItemDetail(ACCT_STORED, 2, 1); });
        Item([&] { m_server.SendItemDetail(ACCT_WOOD, 11, 25, L"", 0, 0, 10, 0, 0, {ACCT_MATERIAL_CODE}); });
        Item([&] { m_server.SendItemPlace(ACCT_INV, ACCT_SWORD, ACCT_BAG0, 0); });
        m_probe = Create("Probe", AcctProbeProc, {0, 0, 1, 1});
    }
    void TearDown() override {
        ItemCliSetRecvHook(nullptr);
        MissionCliResetComputedValues();
        GmViewScreenTest::TearDown();
    }
    void Item(const std::function<void()>& send) { DeliverSent(send); }
    void StorageBags() {
        for (uint32_t i = 0; i < 6; ++i)
            Item([&] { m_server.SendBag(ACCT_INV, ITEM_BAG_TYPE_STORAGE, 7 + i, ACCT_STORE_FIRST + i, 20); });
        Item([&] { m_server.SendBag(ACCT_INV, ITEM_BAG_TYPE_SLOT5, 5, ACCT_MATERIAL_BAG, 41); });
        Item([&] { m_server.SendItemPlace(ACCT_INV, ACCT_STORED, ACCT_STORE_FIRST, 3); });
        Item([&] { m_server.SendItemPlace(ACCT_INV, ACCT_WOOD, ACCT_MATERIAL_BAG, ACCT_MATERIAL); });
    }
    void Gold(uint32_t carried, uint32_t stored) {
        if (carried)
            Item([&] { m_server.SendGoldAdd(ACCT_INV, carried); });
        if (stored)
            Item([&] { m_server.SendGoldStorageAdd(ACCT_INV, stored); });
    }
    // The character client's record opens the window through the game view.
    void Open(uint32_t material = 1, uint32_t extra = 0) {
        const CharUiAgentFlags record = {ACCT_AGENT, material, extra};
        FrameBroadcastMessage(CHAR_UI_AGENT_NOTICE_FLAGS, (uintptr_t)&record, 0);
        m_window = DialogGetFrame(m_view, DLG_INV_ACCOUNT);
        ASSERT_NE(0u, m_window);
        m_tabs = FrameGetChild(m_window, INV_ACCOUNT_CHILD_TABS);
        ASSERT_NE(0u, m_tabs);
        Step();
        Step();
    }
    unsigned Tab(unsigned t) const { return FrameGetChild(m_tabs, ~t); }
    unsigned Page(unsigned t) const { return FrameGetChild(m_tabs, t); }
    bool TabEnabled(unsigned t) const {
        unsigned enabled = 99;
        FrameSendMessage(m_tabs, CTL_PAGE_MSG_ENABLED, t, (uintptr_t)&enabled);
        return enabled == 1;
    }
    int Current() const {
        int code = -1;
        FrameSendMessage(m_tabs, CTL_PAGE_MSG_CURRENT, 0, (uintptr_t)&code);
        return code;
    }
    unsigned Button(unsigned code) const { return FrameGetChild(m_window, code); }
    std::vector<std::vector<uint32_t>> GoldRequests() {
        std::vector<std::vector<uint32_t>> out;
        MsgFlushQueueFlush(m_session->flushQueue);
        EXPECT_TRUE(m_session->SyncWithServer(m_server));
        for (const TestLoginMsg& msg : m_server.Messages()) {
            if (msg.id != ACCT_GOLD_REQUEST)
                continue;
            std::vector<uint32_t> words(msg.data.size() / 4);
            memcpy(words.data(), msg.data.data(), words.size() * 4);
            out.push_back(words);
        }
        m_server.ClearMessages();
        return out;
    }
    GmInvSlotState State(unsigned slot) const {
        GmInvSlotState s = {};
        GmInvSlotGetState(slot, &s);
        return s;
    }

    unsigned m_window = 0, m_tabs = 0, m_probe = 0;
};

// ---- rules ----

TEST(QvUiGmInvAccountRules, UsablePanesAndTabArt) {
    struct { uint32_t mask; unsigned purchased; bool extra; unsigned want; } panes[] = {
        {0x0, 0, false, 1},  {0x1, 0, false, 1},   {0x2, 0, false, 2},  {0x7, 2, false, 5},
        {0xFE, 0, false, 4}, {0x1F, 12, false, 13}, {0x1F, 12, true, 14}, {0x0, 9, true, 11},
    };
    for (auto& k : panes)
        EXPECT_EQ(k.want, GmInvAccountUsablePanes(k.mask, k.purchased, k.extra)) << std::hex << k.mask;
    struct { unsigned tab, usable; bool extra; unsigned text, icon; } art[] = {
        {0, 5, false, 47760, 0},  {4, 5, false, 87534, 8},   {13, 5, false, 100279, 16},
        {14, 5, false, 18435, 17}, {4, 5, true, 100279, 16}, {5, 5, true, 87534, 8},
        {3, 5, true, 47763, 3},   {13, 5, true, 100285, 12}, {14, 5, true, 18435, 17},
    };
    for (auto& k : art) {
        unsigned text = 0, icon = 0;
        GmInvAccountTabArt(k.tab, k.usable, k.extra, &text, &icon);
        EXPECT_EQ(k.text, text) << k.tab << " " << k.extra;
        EXPECT_EQ(k.icon, icon) << k.tab << " " << k.extra;
    }
    // Every material of the tables has a slot, at its own number; none
    // has none.  Three to a row, 70 apart, rows 20 apart from the top.
    EXPECT_EQ(0u, GmInvElementSlotPosition(0));
    EXPECT_EQ(40u, GmInvElementSlotPosition(40));
    EXPECT_EQ((unsigned)INV_ELEMENT_NONE, GmInvElementSlotPosition(41));
    EXPECT_FLOAT_EQ(284.0f, GmInvElementPaneHeight(41));
    EXPECT_FLOAT_EQ(74.0f, GmInvElementSlotAt(4, 284).x);
    EXPECT_FLOAT_EQ(284.0f - 40.0f, GmInvElementSlotAt(4, 284).y);
}

// ---- the window ----

TEST_F(QvUiGmInvAccount, PanesByBagsAndUsableCount) {
    StorageBags();
    ASSERT_NO_FATAL_FAILURE(Open());
    // Fourteen storage tabs and the material tab; panes 0-4 usable, pane 5
    // has a bag but is locked, 6-13 have none.
    for (unsigned t = 0; t < INV_ACCOUNT_TABS; ++t) {
        ASSERT_NE(0u, Tab(t)) << t;
        EXPECT_EQ(t < 5 || t == INV_ACCOUNT_TAB_MATERIAL, TabEnabled(t)) << t;
    }
    // The remembered pane (preference 20 = 1) is shown.
    EXPECT_EQ(1, Current());
    uint32_t items[20] = {};
    unsigned count = 0;
    ASSERT_TRUE(GmInvBagGetItems(Page(0), items, 20, &count));
    EXPECT_EQ(20u, count);
    EXPECT_EQ(ACCT_STORED, items[3]);
    // A bagless pane shows an empty page, never a carried bag's items.
    ASSERT_TRUE(GmInvBagGetItems(Page(9), items, 20, &count));
    EXPECT_EQ(0u, count);
    // A click on tab 0 selects it and is remembered.
    MouseMove(CentreOf(Tab(0)).x, CentreOf(Tab(0)).y);
    Step();
    Click(Tab(0));
    ASSERT_TRUE(StepUntil([&] { return Current() == 0; }));
    EXPECT_EQ(0u, PrefGetValue(INV_ACCOUNT_PREF_PANE));
    // A locked tab does not open.
    Click(Tab(5));
    Step();
    Step();
    EXPECT_EQ(0, Current());
}

// Every pane, the last storage panes and the material pane too, is the
// one the window shows when it opens again.
TEST_F(QvUiGmInvAccount, ReopensOnThePaneItShowed) {
    StorageBags();
    for (uint32_t i = 6; i < INV_ACCOUNT_PANES; ++i)
        Item([&] { m_server.SendBag(ACCT_INV, ITEM_BAG_TYPE_STORAGE, 7 + i, ACCT_STORE_FIRST + i, 20); });
    // Four chapter panes, nine purchased and the extra one: all fourteen.
    MissionCliGetContext()->chapterMask[2] = 0x1F;
    m_server.SendWords({16, INV_ACCOUNT_UNLOCK_PANES, 9, 0});
    ASSERT_TRUE(m_session->RunUntil([&] { return AcctCliGetUnlockSlot(INV_ACCOUNT_UNLOCK_PANES) == 9; }));
    for (unsigned pane : {3u, 8u, 11u, 13u, (unsigned)INV_ACCOUNT_TAB_MATERIAL}) {
        SCOPED_TRACE(pane);
        AssertCapture asserts;
        ASSERT_NO_FATAL_FAILURE(Open(1, 1));
        ASSERT_TRUE(TabEnabled(pane));
        MouseMove(CentreOf(Tab(pane)).x, CentreOf(Tab(pane)).y);
        Step();
        Click(Tab(pane));
        ASSERT_TRUE(StepUntil([&] { return Current() == (int)pane; }));
        EXPECT_EQ(pane, PrefGetValue(INV_ACCOUNT_PREF_PANE));
        FrameDestroy(m_window);
        Step();
        ASSERT_NO_FATAL_FAILURE(Open(1, 1));
        EXPECT_EQ((int)pane, Current());
        FrameDestroy(m_window);
        Step();
        EXPECT_EQ(0u, asserts.count());
    }
}

TEST_F(QvUiGmInvAccount, NoStorageBagsDisablesEveryPane) {
    ASSERT_EQ(0u, ItemCliCountStorageBags());
    AssertCapture asserts;
    ASSERT_NO_FATAL_FAILURE(Open(0, 0));
    EXPECT_EQ(0u, asserts.count());
    for (unsigned t = 0; t < INV_ACCOUNT_PANES; ++t)
        EXPECT_FALSE(TabEnabled(t)) << t;
    EXPECT_EQ(0u, Tab(INV_ACCOUNT_TAB_MATERIAL));
    uint32_t items[20] = {};
    unsigned count = 9;
    ASSERT_TRUE(GmInvBagGetItems(Page(0), items, 20, &count));
    EXPECT_EQ(0u, count);
}

TEST_F(QvUiGmInvAccount, GoldMovesWithinTheLimitsAtConfirmation) {
    StorageBags();
    Gold(1, 0);
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_TRUE(FrameIsEnabled(Button(INV_ACCOUNT_CHILD_DEPOSIT)));
    EXPECT_FALSE(FrameIsEnabled(Button(INV_ACCOUNT_CHILD_WITHDRAW)));
    GoldRequests();
    // One gold moves at once.
    FrameSendMessage(Button(INV_ACCOUNT_CHILD_DEPOSIT), CTL_BTN_MSG_CLICK, 0, 0);
    EXPECT_EQ(0u, FrameGetChild(m_window, INV_ACCOUNT_CHILD_DEPOSIT_DIALOG));
    auto sent = GoldRequests();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ((std::vector<uint32_t>{ACCT_GOLD_REQUEST, 0, 1}), sent[0]);
    // More gold asks how much; the carried gold falls while the dialog is
    // open: the amount confirmed is clamped to what is carried now.
    Gold(499, 1000);
    EXPECT_TRUE(FrameIsEnabled(Button(INV_ACCOUNT_CHILD_WITHDRAW)));
    FrameSendMessage(Button(INV_ACCOUNT_CHILD_DEPOSIT), CTL_BTN_MSG_CLICK, 0, 0);
    const unsigned dialog = FrameGetChild(m_window, INV_ACCOUNT_CHILD_DEPOSIT_DIALOG);
    ASSERT_NE(0u, dialog);
    Step();
    Item([&] { m_server.SendGoldTake(ACCT_INV, 300); });
    ASSERT_EQ(200u, ItemCliGetGold());
    FrameNotify(dialog, GM_GOLD_SPLIT_NOTIFY_ANSWER, 500, 0);
    sent = GoldRequests();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ((std::vector<uint32_t>{ACCT_GOLD_REQUEST, 0, 1200}), sent[0]);
    // A withdrawal: storage 1000, carried 200, 300 asked.
    FrameSendMessage(Button(INV_ACCOUNT_CHILD_WITHDRAW), CTL_BTN_MSG_CLICK, 0, 0);
    const unsigned out = FrameGetChild(m_window, INV_ACCOUNT_CHILD_WITHDRAW_DIALOG);
    ASSERT_NE(0u, out);
    FrameNotify(out, GM_GOLD_SPLIT_NOTIFY_ANSWER, 300, 0);
    sent = GoldRequests();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ((std::vector<uint32_t>{ACCT_GOLD_REQUEST, 500, 700}), sent[0]);
    // (The dialogs close themselves from their own buttons.)
    FrameDestroy(out);
    Step();
    // Stored gold dragged from the display and accepted elsewhere (the
    // inventory window) is a withdrawal; a drag nobody took is not.
    const unsigned display = Button(INV_ACCOUNT_CHILD_GOLD);
    FrameNotify(display, GM_GOLD_NOTIFY_DRAG_END, 0, 0);
    EXPECT_EQ(0u, FrameGetChild(m_window, INV_ACCOUNT_CHILD_WITHDRAW_DIALOG));
    FrameNotify(display, GM_GOLD_NOTIFY_DRAG_END, INV_DROP_GOLD, 0);
    EXPECT_NE(0u, FrameGetChild(m_window, INV_ACCOUNT_CHILD_WITHDRAW_DIALOG));
    // Full storage: no deposit, and a carried gold drag is refused; at
    // 100,000 carried no withdrawal.
    Gold(0, 999000);
    EXPECT_FALSE(FrameIsEnabled(Button(INV_ACCOUNT_CHILD_DEPOSIT)));
    EXPECT_EQ(0u, GmInvAccountGoldDropResult(INV_DRAG_GOLD));
    Item([&] { m_server.SendGoldStorageTake(ACCT_INV, 500000); });
    EXPECT_EQ((unsigned)INV_DROP_GOLD, GmInvAccountGoldDropResult(INV_DRAG_GOLD));
    EXPECT_EQ(0u, GmInvAccountGoldDropResult(INV_DRAG_GOLD_STORED));
    Gold(99800, 0);
    EXPECT_FALSE(FrameIsEnabled(Button(INV_ACCOUNT_CHILD_WITHDRAW)));
    // A deposit confirmed after nothing may move any more sends nothing.
    FrameSendMessage(Button(INV_ACCOUNT_CHILD_DEPOSIT), CTL_BTN_MSG_CLICK, 0, 0);
    const unsigned late = FrameGetChild(m_window, INV_ACCOUNT_CHILD_DEPOSIT_DIALOG);
    ASSERT_NE(0u, late);
    Item([&] { m_server.SendGoldStorageAdd(ACCT_INV, 500000); });
    FrameNotify(late, GM_GOLD_SPLIT_NOTIFY_ANSWER, 1000, 0);
    EXPECT_TRUE(GoldRequests().empty());
}

TEST_F(QvUiGmInvAccount, MaterialPaneSlotsAndStores) {
    StorageBags();
    ASSERT_NO_FATAL_FAILURE(Open());
    // (The preference of the pane shown last holds 0-7: the material pane
    // is not remembered.)
    FrameSendMessage(m_tabs, CTL_PAGE_MSG_SELECT, INV_ACCOUNT_TAB_MATERIAL, 0);
    Step();
    EXPECT_EQ((int)INV_ACCOUNT_TAB_MATERIAL, Current());
    const unsigned pane = Page(INV_ACCOUNT_TAB_MATERIAL);
    ASSERT_NE(0u, pane);
    EXPECT_EQ(ACCT_WOOD, GmInvElementBagGetItem(pane, ACCT_MATERIAL));
    EXPECT_EQ(0u, GmInvElementBagGetItem(pane, 0));
    GmInvElementSlotState state = {};
    ASSERT_TRUE(GmInvElementSlotGetState(FrameGetChild(pane, ACCT_MATERIAL + 1), &state));
    EXPECT_EQ(25u, state.quantity);
    EXPECT_EQ(0xFFFFEAB8u, state.countColor);
    ASSERT_TRUE(GmInvElementSlotGetState(FrameGetChild(pane, 1), &state));
    EXPECT_EQ(0xFFA0A0A0u, state.countColor);
    EXPECT_TRUE(GmInvElementSlotHasArt());
    // The icons at the slots' right ends: each material's atlas cell.
    const std::vector<uint32_t> screen = Screen();
    for (unsigned m : {0u, (unsigned)ACCT_MATERIAL, 37u}) {
        const FrameRectF r = RectOf(FrameGetChild(pane, m + 1));
        EXPECT_EQ(TestUiInventoryColour(INV_ELEMENT_ART_ATLAS, m) & 0xFFFFFF,
                  PixelAt(screen, r.x1 - 8, (r.y0 + r.y1) / 2) & 0xFFFFFF) << m;
    }
    // A material item is taken by the pane, a plain one refused; a
    // highlighted slot's count is white.
    EXPECT_EQ((unsigned)INV_DROP_MOVE, GmInvElementBagDropResult(INV_DRAG_ITEM, ACCT_WOOD));
    EXPECT_EQ(0u, GmInvElementBagDropResult(INV_DRAG_ITEM, ACCT_SWORD));
    EXPECT_EQ(0u, GmInvElementBagDropResult(INV_DRAG_BAG, ACCT_WOOD));
    FrameSendMessage(FrameGetChild(pane, ACCT_MATERIAL + 1), INV_ELEMENT_SLOT_MSG_HIGHLIGHT, 1, 0);
    ASSERT_TRUE(GmInvElementSlotGetState(FrameGetChild(pane, ACCT_MATERIAL + 1), &state));
    EXPECT_TRUE(state.highlight);
    EXPECT_EQ(0xFFFFFFFFu, state.countColor);
    // Storing: the material's slot, split only for a stack.
    FrameSendMessage(pane, INV_ELEMENT_MSG_STORE, ACCT_WOOD, 1);
    FrameSendMessage(pane, INV_ELEMENT_MSG_STORE, ACCT_SWORD, 0);
    ASSERT_EQ(1u, s_acctSeen.size());
    EXPECT_EQ((std::vector<uint32_t>{ACCT_WOOD, 5, ACCT_MATERIAL, 1}), s_acctSeen[0].words);
    // The material tab refuses an item without a material; other tabs
    // take it.
    EXPECT_EQ(0u, GmInvAccountTabDropResult(INV_ACCOUNT_TAB_MATERIAL, INV_DRAG_ITEM, ACCT_SWORD));
    EXPECT_EQ(5u, GmInvAccountTabDropResult(INV_ACCOUNT_TAB_MATERIAL, INV_DRAG_ITEM, ACCT_WOOD));
    EXPECT_EQ(5u, GmInvAccountTabDropResult(3, INV_DRAG_ITEM, ACCT_SWORD));
    EXPECT_EQ(0u, GmInvAccountTabDropResult(3, INV_DRAG_GOLD, 0));
    // A record past the materials (the bag grew meanwhile) is not
    // indexed: the pane enumerates the bag again.
    const uint32_t past[4] = {ACCT_INV, ACCT_SWORD, 5, 60};
    FrameBroadcastMessage(ITEM_UI_ITEM_PLACED, (uintptr_t)past, 0);
    EXPECT_EQ(ACCT_WOOD, GmInvElementBagGetItem(pane, ACCT_MATERIAL));
    // Records of the material bag touch one material.
    Item([&] { m_server.SendItemRemove(ACCT_INV, ACCT_WOOD); });
    Step();
    EXPECT_EQ(0u, GmInvElementBagGetItem(pane, ACCT_MATERIAL));
}

TEST_F(QvUiGmInvAccount, DragHoversOverATabAndDropsOnIt) {
    StorageBags();
    PrefSetValue(INV_ACCOUNT_PREF_PANE, 0);
    ASSERT_NO_FATAL_FAILURE(Open(0, 0));
    ASSERT_EQ(0, Current());
    const unsigned page = Page(0);
    const unsigned source = FrameGetChild(page, INV_BAG_CHILD_SLOT_FIRST + 3);
    ASSERT_EQ(ACCT_STORED, State(source).item);
    // The page's slots on the bag pitch.
    const FrameRectF r0 = RectOf(FrameGetChild(page, INV_BAG_CHILD_SLOT_FIRST)),
                     r1 = RectOf(FrameGetChild(page, INV_BAG_CHILD_SLOT_FIRST + 1)),
                     r5 = RectOf(FrameGetChild(page, INV_BAG_CHILD_SLOT_FIRST + 5));
    EXPECT_NEAR(41.0f, r1.x0 - r0.x0, 0.01f);
    EXPECT_NEAR(50.0f, fabsf(r5.y0 - r0.y0), 0.01f);
    EXPECT_NEAR(39.0f, r0.x1 - r0.x0, 0.01f);
    const FrameRectF tab = RectOf(Tab(2));
    EXPECT_NEAR(43.0f, tab.x1 - tab.x0, 0.01f);
    // The buttons at least 120 wide, the withdraw button above the
    // deposit button, the gold display 24 high at the bottom.
    const FrameRectF deposit = RectOf(Button(INV_ACCOUNT_CHILD_DEPOSIT)),
                     withdraw = RectOf(Button(INV_ACCOUNT_CHILD_WITHDRAW)),
                     gold = RectOf(Button(INV_ACCOUNT_CHILD_GOLD));
    EXPECT_GE(deposit.x1 - deposit.x0, 120.0f);
    EXPECT_GE(withdraw.x1 - withdraw.x0, 120.0f);
    EXPECT_NEAR(24.0f, fabsf(gold.y1 - gold.y0), 0.01f);
    // (Root units grow upward.)
    EXPECT_GT(std::min(withdraw.y0, withdraw.y1), std::min(deposit.y0, deposit.y1));
    EXPECT_GT(std::min(deposit.y0, deposit.y1), std::min(gold.y0, gold.y1));
    const std::vector<uint32_t> screen = Screen();
    EXPECT_TRUE(SaveScreen(screen, "storage.bmp"));
    // The tab icons: tab 1's icon 1; the locked tab 5 (icon 9) at half
    // opacity.
    const FrameRectF t1 = RectOf(Tab(1)), t5 = RectOf(Tab(5));
    EXPECT_EQ(TestUiInventoryColour(INV_ACCOUNT_ART_TAB_ICONS, 1) & 0xFFFFFF,
              PixelAt(screen, t1.x0 + 20, (t1.y0 + t1.y1) / 2 + 2) & 0xFFFFFF);
    const uint32_t locked = PixelAt(screen, t5.x0 + 20, (t5.y0 + t5.y1) / 2 + 2) & 0xFFFFFF;
    EXPECT_NE(TestUiInventoryColour(INV_ACCOUNT_ART_TAB_ICONS, 9) & 0xFFFFFF, locked);
    EXPECT_NE(0u, locked);
    // The page's tile shows between two slots.
    const FramePointF between = {(r0.x1 + r1.x0) / 2, (r0.y0 + r0.y1) / 2};
    EXPECT_EQ(TestUiInventoryColour(134698, 0) & 0xFFFFFF, PixelAt(screen, between.x, between.y) & 0xFFFFFF);

    const FramePointF from = CentreOf(source), to = CentreOf(Tab(2));
    MouseMove(from.x, from.y);
    Step();
    MouseDown(0, from.x, from.y);
    Step();
    MouseMove(from.x + 10, from.y);
    ASSERT_TRUE(StepUntil([&] { return (State(source).flags & INV_SLOT_DRAGGED) != 0; }));
    MouseMove(to.x, to.y);
    ASSERT_TRUE(StepUntil([&] { return Current() == 2; }, 200, 50));
    EXPECT_EQ(2u, PrefGetValue(INV_ACCOUNT_PREF_PANE));
    MouseUp(0, to.x, to.y);
    ASSERT_TRUE(StepUntil([&] { return !s_acctSeen.empty(); }));
    EXPECT_EQ((std::vector<uint32_t>{ACCT_STORED, 9, INV_BAG_ANY_SLOT, 0}), s_acctSeen.back().words);
}

}  // namespace
