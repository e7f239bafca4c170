// The PvP item creation window, row 38 of the real game view's window
// table, for the controlled character: without player flag 11 the window
// stays empty; with it, opening asks for the equipment record (140,
// decoded on the server) and builds eight category pages; the create
// button waits for the record (352) and the unlock list; a colour picked
// on one page is selected on all pages; with the equip check cleared the
// request (141, decoded) carries slot 9 and marker 255 and asks nothing;
// equipping over an item that is not PvP-made asks confirmation (55532),
// and confirming sends once; a record of another inventory changes
// nothing.  With a PvP item and an owned upgrade chosen for a weapon: the
// equip check cleared sends 141 with every field as chosen, slot 9 and
// marker 255, over an ordinary item and without asking; equipping over a
// PvP-made item while choosing another PvP item shows the information box
// (70164) instead of sending, and its button leaves the create button as
// it was.  Writes "pvp_item.bmp".
#include "tests/qv/ui/game/vendor/vnpagetest.h"

#include "base/rtl/bitarray.h"
#include "qv/account/cli/acctcliint.h"
#include "qv/char/cli/charcliprof.h"
#include "qv/const/constitempvp.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/ui/game/controls/gmctlcolorpick.h"
#include "qv/ui/game/pvpitem/pvpitemcategory.h"
#include "qv/ui/game/pvpitem/pvpitemcreate.h"
#include "qv/ui/game/pvpitem/pvpitemlist.h"

namespace {

class QvUiPvpItemCreate : public VnPageScreenTest {
protected:
    void FlagPlayer(bool flag11) {
        TestRecord player(0x59);
        const uint32_t f = flag11 ? 0x800u : 0u;
        player.U32(VNP_PLAYER).U32(VNP_AGENT).U32(0).U32(f).U32(f).U32(f).Text(32, L"Buyer");
        DeliverRecord(player);
    }
    unsigned Open() {
        DialogShow(m_view, DLG_PVP_ITEM_CREATE, true, nullptr);
        Step();
        return DialogGetFrame(m_view, DLG_PVP_ITEM_CREATE);
    }
    void SendSpec(uint32_t inventory) {
        TestRecord equipRecord(352);
        // One entry (slot 0, the equipped item, no upgrades), the struct's
        // room for seven filled with zeros.
        equipRecord.U32(inventory).U32(1);
        for (unsigned w = 0; w < 7 * 7; ++w)
            equipRecord.U32(0);
        DeliverRecord(equipRecord);
        Step();
    }
    bool SentCount(unsigned id, unsigned count) {
        return m_session->RunUntil([&] {
            MsgFlushQueueFlush(m_session->flushQueue);
            return m_server.Count(id) >= count;
        });
    }
    void TearDown() override {
        MissionCliResetComputedValues();
        AcctCliGetContext()->unlocks.owned.SetCount(0);
        VnPageScreenTest::TearDown();
    }
    // A list's selection changed as the user's click changes it: selected,
    // then the list's notification to its page.
    static void Choose(unsigned list, unsigned code) {
        FrameSendMessage(list, PVP_ITEM_LIST_MSG_SELECT, code, 0);
        FrameNotify(list, PVP_ITEM_LIST_NOTIFY_SELECTED, code, 0);
    }
    static bool Checked(unsigned button) {
        int checked = 0;
        FrameSendMessage(button, CTL_BTN_MSG_GET_CHECKED, 0, (uintptr_t)&checked);
        return checked != 0;
    }
    static unsigned PageOf(unsigned window, int code) {
        unsigned page = 0;
        FrameSendMessage(FrameGetChild(window, PVP_CREATE_CHILD_PAGES), CTL_PAGE_MSG_FRAME, (uintptr_t)code,
                         (uintptr_t)&page);
        return page;
    }
};

}  // namespace

TEST_F(QvUiPvpItemCreate, EmptyWithoutPlayerFlag) {
    FlagPlayer(false);
    ASSERT_FALSE(CharCliIsControlledFlag11());
    const unsigned window = Open();
    ASSERT_NE(0u, window);
    EXPECT_EQ(0u, FrameGetChild(window, PVP_CREATE_CHILD_PAGES));
    EXPECT_EQ(0u, FrameGetChild(window, PVP_CREATE_CHILD_CREATE));
}

TEST_F(QvUiPvpItemCreate, PagesColourMirrorAndCreateRequests) {
    FlagPlayer(true);
    ASSERT_TRUE(CharCliIsControlledFlag11());
    const unsigned before = m_server.Count(140);
    const unsigned window = Open();
    ASSERT_NE(0u, window);
    ASSERT_TRUE(SentCount(140, before + 1)) << "the equipment record asked for";
    for (int c = 0; c < (int)PVP_ITEM_CATEGORIES; ++c)
        EXPECT_NE(0u, PageOf(window, c)) << "page " << c;
    const unsigned create = FrameGetChild(window, PVP_CREATE_CHILD_CREATE);
    ASSERT_NE(0u, create);
    EXPECT_FALSE(FrameIsEnabled(create));

    // The record of another inventory changes nothing; the own one with
    // the unlock list known enables the button.
    FrameBroadcastMessage(ACCT_UI_UNLOCKS_COMMITTED, 0, 0);
    SendSpec(VNP_INV + 50);
    EXPECT_FALSE(FrameIsEnabled(create));
    SendSpec(VNP_INV);
    ASSERT_TRUE(ItemCliHasInventoryExtra(VNP_INV));
    EXPECT_TRUE(FrameIsEnabled(create));

    // A colour picked on one page is selected on every page.
    const unsigned page0 = PageOf(window, 0);
    FrameNotify(FrameGetChild(page0, PVP_PAGE_CHILD_COLOR), GM_CTL_COLOR_PICK_NOTIFY_CHOSEN, 3, 0);
    FrameSendMessage(FrameGetChild(window, PVP_CREATE_CHILD_PAGES), CTL_PAGE_MSG_SELECT, 0, 0);
    FrameNotify(FrameGetChild(page0, PVP_PAGE_CHILD_COLOR), GM_CTL_COLOR_PICK_NOTIFY_CHOSEN, 3, 0);
    Step();
    for (int c = 1; c < (int)PVP_ITEM_CATEGORIES; ++c) {
        int selected = -1;
        FrameSendMessage(FrameGetChild(PageOf(window, c), PVP_PAGE_CHILD_COLOR), GM_CTL_COLOR_PICK_MSG_GET_SELECTED,
                         0, (uintptr_t)&selected);
        EXPECT_EQ(3, selected) << "page " << c;
    }
    EXPECT_EQ(4u, PvpItemColorOf(3));
    SaveScreen(Screen(), "pvp_item.bmp");

    // Entry 0 chosen (no PvP item): the check is hidden, text 70165 shows;
    // the request equips into the category's slot with marker 0, and with
    // nothing equipped there nothing is asked.
    EXPECT_FALSE(FrameIsShown(FrameGetChild(window, PVP_CREATE_CHILD_EQUIP)));
    const unsigned sent = m_server.Count(141);
    FrameSendMessage(create, CTL_BTN_MSG_CLICK, 0, 0);
    ASSERT_TRUE(SentCount(141, sent + 1));
    EXPECT_EQ(0u, FrameGetChild(window, PVP_CREATE_CHILD_CONFIRM));
    EXPECT_FALSE(FrameIsEnabled(create)) << "until the next record";
    SendSpec(VNP_INV);
    EXPECT_TRUE(FrameIsEnabled(create));

    // An ordinary item equipped in slot 0: confirmation 55532 first;
    // confirming sends once.
    Define(700, 2, 1, VNP_TEXT_SWORD, 0, 10);
    Place(700, VNP_EQUIP_BAG, 0);
    Step();
    FrameSendMessage(create, CTL_BTN_MSG_CLICK, 0, 0);
    Step();
    const unsigned confirm = FrameGetChild(window, PVP_CREATE_CHILD_CONFIRM);
    ASSERT_NE(0u, confirm);
    MsgFlushQueueFlush(m_session->flushQueue);
    EXPECT_EQ(sent + 1, m_server.Count(141)) << "nothing sent before the answer";
    FrameNotify(confirm, 11, 0, 0);
    ASSERT_TRUE(SentCount(141, sent + 2));
    Step();
    MsgFlushQueueFlush(m_session->flushQueue);
    EXPECT_EQ(sent + 2, m_server.Count(141));
}

TEST_F(QvUiPvpItemCreate, RequestFieldsSlotNineAndInformationBox) {
    // A profession with a weapon of category 0 in the table, and one of the
    // upgrades of the first kind for it, owned.
    const unsigned slot = PvpItemCategorySlot(0);
    unsigned profession = ITEM_PVP_PROFESSION_ANY, weapon = 0, upgrade = 0;
    for (unsigned p = 0; p < ITEM_PVP_PROFESSION_ANY && !upgrade; ++p)
        for (unsigned index = 1; index < ITEM_PVP_ITEM_COUNT && !upgrade; ++index) {
            const PvpItemListSubject items = {VNP_AGENT, 0, PVP_ITEM_NO_TYPE, p, slot};
            if (!PvpItemListAccepts(PVP_ITEM_LIST_MODE_ITEMS, index, PVP_ITEM_KIND_ALL, items, 0x3Fu))
                continue;
            const PvpItemListSubject upgrades = {VNP_AGENT, 0, ConstItemPvpGet(index)->itemType, p, slot};
            for (unsigned u = 1; u < ITEM_PVP_UNLOCK_COUNT && !upgrade; ++u)
                if (PvpItemListAccepts(PVP_ITEM_LIST_MODE_UPGRADES, u, PVP_ITEM_UPGRADE_KIND_A, upgrades, 0x3Fu)) {
                    profession = p;
                    weapon = index;
                    upgrade = u;
                }
        }
    ASSERT_NE(0u, upgrade) << "the tables hold a weapon with an upgrade";
    for (uint32_t& m : MissionCliGetContext()->chapterMask)
        m = 0x3Fu;
    BitArraySet(&AcctCliGetContext()->unlocks.owned, upgrade);
    m_server.SendProfessions(VNP_AGENT, profession, 0);
    ASSERT_TRUE(m_session->RunUntil([&] { return ProfessionGetPrimary(VNP_AGENT) == profession; }));
    FlagPlayer(true);
    // An ordinary item in the weapon slot.
    Define(700, 2, 1, VNP_TEXT_SWORD, 0, 10);
    Place(700, VNP_EQUIP_BAG, slot);

    const unsigned window = Open();
    ASSERT_NE(0u, window);
    FrameBroadcastMessage(ACCT_UI_UNLOCKS_COMMITTED, 0, 0);
    SendSpec(VNP_INV);
    const unsigned create = FrameGetChild(window, PVP_CREATE_CHILD_CREATE);
    ASSERT_TRUE(FrameIsEnabled(create));
    FrameSendMessage(FrameGetChild(window, PVP_CREATE_CHILD_PAGES), CTL_PAGE_MSG_SELECT, 0, 0);
    Step();
    const unsigned page = PageOf(window, 0);
    ASSERT_NE(0u, page);

    // The weapon, the owned upgrade and colour index 3 chosen: the equip
    // check shows, checked.
    Choose(FrameGetChild(page, PVP_PAGE_CHILD_ITEMS), weapon);
    Step();
    const unsigned upgrades = FrameGetChild(page, PVP_PAGE_CHILD_UPGRADES_A);
    ASSERT_TRUE(FrameIsShown(upgrades));
    Choose(upgrades, upgrade);
    FrameSendMessage(page, PVP_PAGE_MSG_SELECT_COLOR, 3, 0);
    FrameNotify(FrameGetChild(page, PVP_PAGE_CHILD_COLOR), GM_CTL_COLOR_PICK_NOTIFY_CHOSEN, 3, 0);
    Step();
    PvpItemChoice choice = {};
    FrameSendMessage(page, PVP_PAGE_MSG_CHOICE, 0, (uintptr_t)&choice);
    EXPECT_EQ(weapon, choice.pvpIndex);
    EXPECT_EQ(upgrade, choice.upgrades[0]);
    const unsigned equip = FrameGetChild(window, PVP_CREATE_CHILD_EQUIP);
    ASSERT_TRUE(FrameIsShown(equip));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(window, PVP_CREATE_CHILD_NO_EQUIP)));
    EXPECT_TRUE(Checked(equip));

    // The check cleared: slot 9, marker 255, no confirmation although an
    // ordinary item is equipped; the other fields as chosen.
    FrameSendMessage(equip, CTL_BTN_MSG_CLICK, 0, 0);
    Step();
    ASSERT_FALSE(Checked(equip));
    const unsigned sent = m_server.Count(141);
    FrameSendMessage(create, CTL_BTN_MSG_CLICK, 0, 0);
    ASSERT_TRUE(SentCount(141, sent + 1));
    EXPECT_EQ(0u, FrameGetChild(window, PVP_CREATE_CHILD_CONFIRM));
    const TestGameServer::PvpItemRequest r = TestGameServer::DecodePvpItemRequest(m_server.Last(141));
    EXPECT_EQ((uint32_t)VNP_INV, r.inventory);
    EXPECT_EQ(weapon, r.pvpIndex);
    EXPECT_EQ(std::vector<uint32_t>{upgrade}, r.unlocks);
    EXPECT_EQ(PvpItemColorOf(3), r.color);
    EXPECT_EQ((uint32_t)ITEM_EQUIP_SLOTS, r.slot);
    EXPECT_EQ((uint32_t)PVP_CREATE_NO_EQUIP_MARKER, r.value);
    EXPECT_FALSE(FrameIsEnabled(create));
    SendSpec(VNP_INV);
    ASSERT_TRUE(FrameIsEnabled(create));

    // A PvP-made item in the slot and the check set again: choosing
    // another PvP item shows the information box and sends nothing; its
    // button leaves the create button enabled.
    Item([&] { m_server.SendItemRemove(VNP_INV, 700); });
    Define(701, 2, 1, VNP_TEXT_SWORD, 0x10000010u, 10);
    Place(701, VNP_EQUIP_BAG, slot);
    unsigned shown = 0;
    ASSERT_EQ(701u, ItemCliGetEquippedItem(VNP_INV, slot, &shown));
    Choose(FrameGetChild(page, PVP_PAGE_CHILD_ITEMS), weapon);
    Step();
    ASSERT_TRUE(FrameIsShown(equip));
    if (!Checked(equip))
        FrameSendMessage(equip, CTL_BTN_MSG_CLICK, 0, 0);
    Step();
    ASSERT_TRUE(Checked(equip));
    FrameSendMessage(create, CTL_BTN_MSG_CLICK, 0, 0);
    Step();
    const unsigned info = FrameGetChild(window, PVP_CREATE_CHILD_INFO);
    ASSERT_NE(0u, info);
    EXPECT_EQ(0u, FrameGetChild(window, PVP_CREATE_CHILD_CONFIRM));
    MsgFlushQueueFlush(m_session->flushQueue);
    Step();
    MsgFlushQueueFlush(m_session->flushQueue);
    EXPECT_EQ(sent + 1, m_server.Count(141)) << "nothing sent";
    FrameNotify(info, 10, 0, 0);
    Step();
    EXPECT_TRUE(FrameIsEnabled(create));
}
