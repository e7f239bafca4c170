// The equipment panel in the real inventory window, the item and character
// clients fed by the test game server: the visibility rules as a table
// (the cape's four words among them); the panel showing the character's
// equipment, then a hero's (the player-only children hidden, the armour
// locked, the hero art), and back; a real mouse drag of a helm from a bag
// page onto the helm slot (the use broadcast) beside a sword that the slot
// refuses; a visibility choice sent as request 94 and shown only when the
// server answers; the cape by guild status (20 shows the cape control);
// the equipment-set window's boxes on flag preferences 13-16; and
// "equipment.bmp" with the slot rectangles of the form.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/controls/ctlbtn.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "net/msg/msgconn.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/guild/cli/guildcli.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemclimsg.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmview.h"
#include "qv/ui/game/gmwindows.h"
#include "qv/ui/game/inventory/inv.h"
#include "qv/ui/game/inventory/invbag.h"
#include "qv/ui/game/inventory/invequipment.h"
#include "qv/ui/game/inventory/invequipset.h"
#include "qv/ui/game/inventory/invslot.h"
#include "qv/ui/game/inventory/invvisibilitystatus.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uictldropmenu.h"
#include "qv/ui/uigame.h"
#include "support/testsupport.h"
#include "support/testuidata.h"
#include "tests/qv/ui/game/gmviewtest.h"

namespace {

enum : uint32_t {
    EQUIPT_START = 1000,
    EQUIPT_TEAM = 1,
    EQUIPT_PLAYER = 3,
    EQUIPT_AGENT = 40,
    EQUIPT_HERO = 7,
    EQUIPT_HERO_AGENT = 41,
    EQUIPT_INV = 7,
    EQUIPT_HERO_INV = 8,
    EQUIPT_BAG0 = 20,
    EQUIPT_BAG0_ITEM = 90,
    EQUIPT_EQUIP = 30,
    EQUIPT_HERO_EQUIP = 31,
    EQUIPT_SWORD = 101,         // equipped in the primary hand
    EQUIPT_HELM = 102,          // in bag 0 slot 0
    EQUIPT_HERO_ARMOUR = 103,   // the hero's chest armour
    EQUIPT_GUILD = 2,
    EQUIPT_VIS_REQUEST = 94,
    EQUIPT_VIS_ANSWER = 240,
};

struct EquipSeen {
    unsigned msg;
    std::vector<uint32_t> words;
};
std::vector<EquipSeen> s_equipSeen;

int EquipProbeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        FrameRegisterMessage(hdr->frameId, INV_BAG_UI_USE);
    if (hdr->msgId == INV_BAG_UI_USE) {
        const uint32_t* w = reinterpret_cast<const uint32_t*>(param1);
        s_equipSeen.push_back({hdr->msgId, w ? std::vector<uint32_t>(w, w + 2) : std::vector<uint32_t>()});
        return 0;
    }
    return FrameDefProc(hdr, param1, param2);
}

// The first item type that the item tables put in an equipment slot.
unsigned EquipTypeFor(unsigned slot) {
    for (unsigned type = 0; type < 64; ++type)
        if (ItemCliGetTypeEquipSlot(type) == slot)
            return type;
    return 0;
}

class QvUiGmInvEquipment : public GmViewScreenTest {
protected:
    QvUiGmInvEquipment() { m_stringsPerFile = 90000; }

    void BeforeWorld() override {
        m_start = EQUIPT_START;
        m_ground = 0;
        std::vector<std::wstring> strings(m_stringsPerFile);
        strings[1] = L"";
        strings[849] = L"Inventory";
        strings[1160] = L"Sets";
        strings[1161] = L"Equipment Sets";
        strings[1162] = L"Keep these weapon sets:";
        strings[1163] = L"Set %num1%";
        strings[810] = L"Cape: %str1%";
        strings[812] = L"Always";
        strings[813] = L"In towns";
        strings[815] = L"In battle";
        strings[817] = L"Never";
        strings[51772] = L"%str1% of %str2%";
        SetStrings(0, strings);
        ASSERT_TRUE(TestLoadForms(m_dir.file(L"invforms.txt"), TestUiInventoryForms()));
        ASSERT_TRUE(TestUiWriteDialogArt());
        ASSERT_TRUE(TestUiWriteInventoryArt([](unsigned f, unsigned w, unsigned h, unsigned cw, unsigned ch,
                                                const std::function<uint32_t(unsigned)>& c) {
            return TestWriteCellArt(f, w, h, cw, ch, c);
        }));
        ASSERT_TRUE(TestWriteCellArt(134698, 32, 32, 32, 32, [](unsigned) { return TestUiInventoryColour(134698, 0); }));
        s_equipSeen.clear();
    }
    void OnPrefs() override {
        PrefSetValue(INV_PREF_OPEN_BAG, 0);
        PrefSetWindowVisible(DialogGetRow(DLG_INVENTORY)->prefWindow, false);
        for (unsigned n = 1; n <= 4; ++n)
            PrefSetFlag(INV_EQUIP_SET_PREF_BASE + n, n == 2 ? 1 : 0);
    }
    void AfterWorld() override { FormResetAll(); }
    void SetUp() override {
        GmViewScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        FrameBroadcastMessage(UI_MSG_GAME_VIEW_CREATE, 0, 0);
        m_view = FrameGetChild(m_game, UI_GAME_CHILD_GAME_VIEW);
        ASSERT_NE(0u, m_view);
        Deliver({0xF3, EQUIPT_TEAM});
        EnterAgent(EQUIPT_AGENT, EQUIPT_PLAYER, 0, 0, EQUIPT_TEAM);
        Deliver({0x23, EQUIPT_AGENT, 1});
        DeliverRecord(PlayerRecord(EQUIPT_PLAYER, EQUIPT_AGENT, L"Wanderer"));
        Deliver({0x73, EQUIPT_HERO, 10, 0, 0, 0, 0, 0, 0});
        Deliver({0x72, EQUIPT_HERO, EQUIPT_HERO_AGENT, EQUIPT_HERO_INV, 0});
        ASSERT_NE(nullptr, CharCliFindHeroByAgent(EQUIPT_HERO_AGENT));
        ItemCliSetRecvHook(GmViewTestWorld::SeenHook);
        m_hand = EquipTypeFor(0);
        m_helmType = EquipTypeFor(4);
        m_chestType = EquipTypeFor(2);
        ASSERT_NE(0u, m_hand);
        ASSERT_NE(0u, m_helmType);
        Item([&] { m_server.SendInventory(EQUIPT_INV); });
        Item([&] { m_server.SendInventory(EQUIPT_HERO_INV, 1); });
        Item([&] { m_server.SendItemDetail(EQUIPT_BAG0_ITEM, INV_ITEM_TYPE_BAG, 1); });
        Item([&] { m_server.SendBag(EQUIPT_INV, ITEM_BAG_TYPE_BASIC, 0, EQUIPT_BAG0, 20, EQUIPT_BAG0_ITEM); });
        Item([&] { m_server.SendBag(EQUIPT_INV, ITEM_BAG_TYPE_EQUIP, 0, EQUIPT_EQUIP, 9); });
        Item([&] { m_server.SendBag(EQUIPT_HERO_INV, ITEM_BAG_TYPE_EQUIP, 0, EQUIPT_HERO_EQUIP, 9); });
        Item([&] { m_server.SendItemDetail(EQUIPT_SWORD, m_hand, 1); });
        Item([&] { m_server.SendItemDetail(EQUIPT_HELM, m_helmType, 1); });
        Item([&] { m_server.SendItemDetail(EQUIPT_HERO_ARMOUR, m_chestType, 1); });
        Item([&] { m_server.SendItemPlace(EQUIPT_INV, EQUIPT_SWORD, EQUIPT_EQUIP, 0); });
        Item([&] { m_server.SendItemPlace(EQUIPT_INV, EQUIPT_HELM, EQUIPT_BAG0, 0); });
        Item([&] { m_server.SendItemPlace(EQUIPT_HERO_INV, EQUIPT_HERO_ARMOUR, EQUIPT_HERO_EQUIP, 2); });
        m_probe = Create("Probe", EquipProbeProc, {0, 0, 1, 1});
    }
    void TearDown() override {
        ItemCliSetRecvHook(nullptr);
        GuildCliReset();
        GmViewScreenTest::TearDown();
    }
    void Item(const std::function<void()>& send) { DeliverSent(send); }
    void Open() {
        m_window = DialogShow(m_view, DLG_INVENTORY, true, nullptr);
        ASSERT_NE(0u, m_window);
        m_panel = FrameGetChild(m_window, INV_CHILD_EQUIPMENT);
        ASSERT_NE(0u, m_panel);
        Step();
        Step();
    }
    unsigned Child(unsigned code) const { return FrameGetChild(m_panel, code); }
    unsigned Slot(unsigned s) const { return Child(INV_EQUIP_CHILD_SLOT_FIRST + s); }
    GmInvSlotState State(unsigned slot) const {
        GmInvSlotState s = {};
        GmInvSlotGetState(slot, &s);
        return s;
    }
    uint32_t ShownAgent() const {
        uint32_t agent = 0, items[9] = {};
        GmInvEquipmentGetState(m_panel, &agent, items);
        return agent;
    }
    bool SentToServer(unsigned msgId) {
        return m_session->RunUntil([&] {
            MsgFlushQueueFlush(m_session->flushQueue);
            return m_server.Has(msgId);
        });
    }
    std::vector<uint32_t> Words(unsigned msgId) {
        const TestLoginMsg msg = m_server.Last(msgId);
        std::vector<uint32_t> words(msg.data.size() / 4);
        memcpy(words.data(), msg.data.data(), words.size() * 4);
        return words;
    }
    void OwnGuild(uint32_t status) {
        GuildRecordIn in = {};
        memset(in.key, 5, sizeof(in.key));
        in.name = L"Keepers";
        in.tag = L"KEEP";
        in.status = status;
        ASSERT_TRUE(GuildCliStoreGuild(EQUIPT_GUILD, in, false));
        ASSERT_TRUE(GuildCliSetOwnGuild(EQUIPT_GUILD, in.key, 0));
        const uint32_t words[4] = {EQUIPT_GUILD, 0, 0, 0};
        FrameBroadcastMessage(0x100000D5, (uintptr_t)words, 0);
    }

    unsigned m_window = 0, m_panel = 0, m_probe = 0;
    unsigned m_hand = 0, m_helmType = 0, m_chestType = 0;
};

// ---- rules ----

TEST(QvUiGmInvEquipmentRules, VisibilityStatesTextsAndIcons) {
    struct { unsigned part; uint32_t word; unsigned state, text; } cases[] = {
        {0, 0x3, 0, 812}, {0, 0x1, 2, 813}, {0, 0x2, 5, 815}, {0, 0x0, 6, 817},
        {0, 0xFC, 6, 817},                                  // other parts' bits do not count
        {1, 0xC, 0, 812}, {1, 0x4, 2, 813}, {1, 0x8, 4, 814}, {1, 0x0, 3, 816},
        {2, 0x30, 1, 89054}, {2, 0x10, 2, 813}, {2, 0x20, 4, 814}, {2, 0x0, 3, 816},
        {3, 0xC0, 1, 89054}, {3, 0x40, 2, 813}, {3, 0x80, 4, 814}, {3, 0x3F, 3, 816},
        {4, 0xFF, INV_VIS_STATE_NONE, 100298},              // no such part
    };
    for (auto& k : cases) {
        const unsigned state = GmInvVisState(k.part, k.word);
        EXPECT_EQ(k.state, state) << k.part << " " << std::hex << k.word;
        EXPECT_EQ(k.text, GmInvVisStateText(state)) << k.part << " " << std::hex << k.word;
    }
    struct { unsigned state; int closed, open; } icons[] = {
        {0, 0, 1}, {1, 0, 1}, {2, 2, 3}, {3, 6, 7}, {4, 4, 5}, {5, 4, 5}, {6, 6, 7}, {7, -1, -1},
    };
    for (auto& k : icons) {
        EXPECT_EQ(k.closed, GmInvVisIcon(k.state, false)) << k.state;
        EXPECT_EQ(k.open, GmInvVisIcon(k.state, true)) << k.state;
    }
    const unsigned empty[9] = {6, 7, 1, 3, 0, 5, 2, 14, 9};
    for (unsigned s = 0; s < 9; ++s)
        EXPECT_EQ(empty[s], GmInvEquipEmptyKind(s)) << s;
}

// ---- the panel ----

TEST_F(QvUiGmInvEquipment, PlayerAndHeroEquipment) {
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(EQUIPT_AGENT, ShownAgent());
    // The character: the sword in the primary hand, the other slots empty
    // with their kinds; the hands carry 0x80.
    EXPECT_EQ(EQUIPT_SWORD, State(Slot(0)).item);
    EXPECT_EQ((unsigned)INV_EQUIP_KIND_OCCUPIED, State(Slot(0)).kind);
    EXPECT_EQ(0x80u, State(Slot(0)).flags);
    EXPECT_EQ(0u, State(Slot(4)).item);
    EXPECT_EQ(0u, State(Slot(4)).kind);
    EXPECT_EQ(0u, State(Slot(2)).flags);
    // (The cape's control, 17, also needs a guild with a cape: below.)
    const std::vector<unsigned> playerOnly = {1, 13, 15, 18, 10, 11, 19, 20};
    for (unsigned code : playerOnly)
        EXPECT_TRUE(FrameIsShown(Child(code))) << code;
    // Without the controlled player's flag 11 there is no PvP item button;
    // the template menu is there.
    EXPECT_EQ(0u, Child(INV_EQUIP_CHILD_PVP_ITEM));
    EXPECT_NE(0u, Child(INV_EQUIP_CHILD_SAVE_LOAD));
    // No guild: the cape shows kind 17 and no cape control.
    EXPECT_EQ((unsigned)INV_EQUIP_KIND_NO_CAPE, State(Child(INV_EQUIP_CHILD_CAPE)).kind);
    EXPECT_FALSE(FrameIsShown(Child(INV_EQUIP_CHILD_VIS_FIRST)));
    const FramePointF back = CentreOf(Child(INV_EQUIP_CHILD_BACKGROUND));
    const FramePointF doll = CentreOf(Child(INV_EQUIP_CHILD_DOLL));
    std::vector<uint32_t> screen = Screen();
    // Between the slots and the doll: the background art.
    const float x = RectOf(Slot(4)).x1 + 2;
    EXPECT_EQ(TestUiInventoryColour(INV_EQUIP_ART_PLAYER, 0) & 0xFFFFFF, PixelAt(screen, x, back.y) & 0xFFFFFF);

    // The hero: its armour locked, the player-only children hidden, the
    // hero art.
    FrameSendMessage(m_panel, INV_EQUIP_MSG_SET_AGENT, EQUIPT_HERO_AGENT, 0);
    Step();
    EXPECT_EQ(EQUIPT_HERO_AGENT, ShownAgent());
    EXPECT_EQ(EQUIPT_HERO_ARMOUR, State(Slot(2)).item);
    EXPECT_EQ(0x100u, State(Slot(2)).flags);
    EXPECT_EQ(0x80u, State(Slot(0)).flags);
    EXPECT_EQ(0u, State(Slot(0)).item);
    for (unsigned code : playerOnly)
        EXPECT_FALSE(FrameIsShown(Child(code))) << code;
    screen = Screen();
    EXPECT_EQ(TestUiInventoryColour(INV_EQUIP_ART_HERO, 0) & 0xFFFFFF, PixelAt(screen, x, back.y) & 0xFFFFFF);
    // A hero's armour slot refuses the helm as well as everything else.
    const GmInvSlotInfo heroHelm = {0, State(Slot(4)).flags, 1u << 4};
    uint32_t candidate = 0;
    EXPECT_EQ((unsigned)INV_DROP_NONE, GmInvSlotDropResult(heroHelm, INV_DRAG_ITEM, EQUIPT_HELM, &candidate));

    // Back to the character.
    FrameSendMessage(m_panel, INV_EQUIP_MSG_SET_AGENT, EQUIPT_AGENT, 0);
    Step();
    EXPECT_EQ(EQUIPT_SWORD, State(Slot(0)).item);
    EXPECT_EQ(0u, State(Slot(2)).flags);
    for (unsigned code : playerOnly)
        EXPECT_TRUE(FrameIsShown(Child(code))) << code;
    (void)doll;
    // The use record asks the panel for its agent.
    uint32_t words[2] = {0, 0};
    FrameBroadcastMessage(INV_BAG_UI_USE_AGENT, (uintptr_t)words, 0);
    EXPECT_EQ(EQUIPT_AGENT, words[1]);
}

TEST_F(QvUiGmInvEquipment, DragOntoAMatchingSlotUsesTheItem) {
    PrefSetValue(INV_PREF_OPEN_BAG, 1);
    ASSERT_NO_FATAL_FAILURE(Open());
    const unsigned page = FrameGetChild(m_window, 0);
    ASSERT_NE(0u, page);
    const unsigned source = FrameGetChild(page, INV_BAG_CHILD_SLOT_FIRST);
    ASSERT_EQ(EQUIPT_HELM, State(source).item);
    // The sword's slot refuses a helm: class mask of slot 0.
    uint32_t candidate = 0;
    EXPECT_EQ((unsigned)INV_DROP_NONE,
              GmInvSlotDropResult({EQUIPT_SWORD, State(Slot(0)).flags, 1u}, INV_DRAG_ITEM, EQUIPT_HELM, &candidate));
    EXPECT_EQ((unsigned)INV_DROP_CLASS,
              GmInvSlotDropResult({0, State(Slot(4)).flags, 1u << 4}, INV_DRAG_ITEM, EQUIPT_HELM, &candidate));
    // A real drag from the page onto the helm slot.
    const FramePointF from = CentreOf(source), to = CentreOf(Slot(4));
    MouseMove(from.x, from.y);
    Step();
    MouseDown(0, from.x, from.y);
    Step();
    MouseMove(from.x + 10, from.y);
    ASSERT_TRUE(StepUntil([&] { return (State(source).flags & INV_SLOT_DRAGGED) != 0; }));
    MouseMove(to.x, to.y);
    ASSERT_TRUE(StepUntil([&] { return State(Slot(4)).highlight; }));
    MouseUp(0, to.x, to.y);
    ASSERT_TRUE(StepUntil([&] { return !s_equipSeen.empty(); }));
    EXPECT_EQ((std::vector<uint32_t>{EQUIPT_HELM, EQUIPT_AGENT}), s_equipSeen[0].words);
    // The server equips it: the slot follows.
    Item([&] { m_server.SendItemRemove(EQUIPT_INV, EQUIPT_HELM); });
    Item([&] { m_server.SendItemPlace(EQUIPT_INV, EQUIPT_HELM, EQUIPT_EQUIP, 4); });
    Step();
    EXPECT_EQ(EQUIPT_HELM, State(Slot(4)).item);
    EXPECT_EQ((unsigned)INV_EQUIP_KIND_OCCUPIED, State(Slot(4)).kind);
    // Dropping the item a slot already shows does nothing.
    s_equipSeen.clear();
    FrameNotify(Slot(4), INV_SLOT_NOTIFY_CLASS_DROP, EQUIPT_HELM, 0);
    EXPECT_TRUE(s_equipSeen.empty());
}

TEST_F(QvUiGmInvEquipment, VisibilityChoiceWaitsForTheServer) {
    Deliver({EQUIPT_VIS_ANSWER, 0x1 | 0x8, 0xFF});
    ASSERT_NO_FATAL_FAILURE(Open());
    OwnGuild(20);
    Step();
    // Status 20 shows the cape control, with the cape's kind and tip.
    const unsigned cape = Child(INV_EQUIP_CHILD_VIS_FIRST), helm = Child(INV_EQUIP_CHILD_VIS_FIRST + 1);
    EXPECT_TRUE(FrameIsShown(cape));
    EXPECT_EQ((unsigned)INV_EQUIP_KIND_CAPE, State(Child(INV_EQUIP_CHILD_CAPE)).kind);
    EXPECT_EQ(2u, GmInvVisibilityGetState(cape));
    EXPECT_EQ(4u, GmInvVisibilityGetState(helm));
    // Choosing the state shown sends nothing; another sends 94 {bits, mask}
    // and the face waits for the answer.
    const unsigned menu = FrameGetChild(cape, INV_VIS_CHILD_MENU);
    ASSERT_NE(0u, menu);
    m_server.ClearMessages();
    FrameNotify(menu, UI_DROPMENU_NOTIFY_CHOSEN, 2, 0);
    FrameNotify(menu, UI_DROPMENU_NOTIFY_CHOSEN, 5, 0);
    ASSERT_TRUE(SentToServer(EQUIPT_VIS_REQUEST));
    EXPECT_EQ((std::vector<uint32_t>{EQUIPT_VIS_REQUEST, 0x2, 0x3}), Words(EQUIPT_VIS_REQUEST));
    EXPECT_EQ(2u, GmInvVisibilityGetState(cape));
    m_server.ClearMessages();
    FrameNotify(menu, UI_DROPMENU_NOTIFY_CHOSEN, 0, 0);
    ASSERT_TRUE(SentToServer(EQUIPT_VIS_REQUEST));
    EXPECT_EQ((std::vector<uint32_t>{EQUIPT_VIS_REQUEST, 0x3, 0x3}), Words(EQUIPT_VIS_REQUEST));
    // The answer for the cape's bits changes the cape only.
    Deliver({EQUIPT_VIS_ANSWER, 0x2, 0x3});
    Step();
    EXPECT_EQ(5u, GmInvVisibilityGetState(cape));
    EXPECT_EQ(4u, GmInvVisibilityGetState(helm));
    // The open menu lists the part's four options.
    unsigned button = 0;
    FrameSendMessage(menu, UI_DROPMENU_MSG_GET_BUTTON, 0, (uintptr_t)&button);
    ASSERT_NE(0u, button);
    MouseMove(CentreOf(button).x, CentreOf(button).y);
    Step();
    Click(button);
    ASSERT_TRUE(StepUntil([&] { return FrameGetChild(menu, CTL_LIST_ENTRIES) != 0; }));
    // Below status 20 the control goes.
    OwnGuild(19);
    Step();
    EXPECT_FALSE(FrameIsShown(cape));
    EXPECT_EQ((unsigned)INV_EQUIP_KIND_NO_CAPE, State(Child(INV_EQUIP_CHILD_CAPE)).kind);
}

TEST_F(QvUiGmInvEquipment, EquipSetBoxesFollowTheFlags) {
    const unsigned window = DialogShow(m_view, DLG_INV_EQUIP_SET, true, nullptr);
    ASSERT_NE(0u, window);
    Step();
    auto checked = [&](unsigned n) {
        int value = -1;
        FrameSendMessage(FrameGetChild(window, n), CTL_BTN_MSG_GET_CHECKED, 0, (uintptr_t)&value);
        return value;
    };
    for (unsigned n = 1; n <= 4; ++n)
        EXPECT_EQ(n == 2 ? 1 : 0, checked(n)) << n;
    const unsigned box3 = FrameGetChild(window, 3);
    MouseMove(CentreOf(box3).x, CentreOf(box3).y);
    Step();
    Click(box3);
    ASSERT_TRUE(StepUntil([&] { return PrefGetFlag(15) == 1; }));
    Click(FrameGetChild(window, 2));
    ASSERT_TRUE(StepUntil([&] { return PrefGetFlag(14) == 0; }));
    EXPECT_EQ(0u, PrefGetFlag(13));
    EXPECT_EQ(0u, PrefGetFlag(16));
    // The panel's set button opens and closes the window.
    ASSERT_NO_FATAL_FAILURE(Open());
    DialogShow(m_view, DLG_INV_EQUIP_SET, false, nullptr);
    Step();
    Click(Child(INV_EQUIP_CHILD_CONFIG_SETS));
    ASSERT_TRUE(StepUntil([&] { return DialogGetFrame(m_view, DLG_INV_EQUIP_SET) != 0; }));
}

TEST_F(QvUiGmInvEquipment, PictureWithTheSlotsOfTheForm) {
    Item([&] { m_server.SendItemRemove(EQUIPT_INV, EQUIPT_HELM); });
    Item([&] { m_server.SendItemPlace(EQUIPT_INV, EQUIPT_HELM, EQUIPT_EQUIP, 4); });
    OwnGuild(25);
    ASSERT_NO_FATAL_FAILURE(Open());
    Step();
    // The slots at the form's rectangles, 39 x 48, 52 apart in a column,
    // the right column 203 units to the right.
    const FrameRectF helm = RectOf(Slot(4)), chest = RectOf(Slot(2)), hand = RectOf(Slot(0));
    const FrameRectF panel = RectOf(m_panel);
    EXPECT_NEAR(39.0f, helm.x1 - helm.x0, 0.01f);
    EXPECT_NEAR(48.0f, fabsf(helm.y1 - helm.y0), 0.01f);
    EXPECT_NEAR(4.0f, helm.x0 - panel.x0, 0.01f);
    EXPECT_NEAR(52.0f, fabsf(chest.y0 - helm.y0), 0.01f);
    EXPECT_NEAR(203.0f, hand.x0 - helm.x0, 0.01f);
    EXPECT_NEAR(helm.y0, hand.y0, 0.01f);
    const FrameRectF vis = RectOf(Child(INV_EQUIP_CHILD_VIS_FIRST + 1));
    EXPECT_NEAR(24.0f, vis.x1 - vis.x0, 0.01f);
    const std::vector<uint32_t> screen = Screen();
    EXPECT_TRUE(SaveScreen(screen, "equipment.bmp"));
    // The visibility faces show their icons' art.
    EXPECT_NE(CLEAR, PixelAt(screen, (vis.x0 + vis.x1) / 2, (vis.y0 + vis.y1) / 2));
}

}  // namespace
