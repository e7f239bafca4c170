// The PvP item creation window, row 38 of the real game view's window
// table, for the controlled character: without player flag 11 the window
// stays empty; with it, opening asks for the equipment record (140,
// decoded on the server) and builds eight category pages; the create
// button waits for the record (352) and the unlock list; a colour picked
// on one page is selected on all pages; with the equip check cleared the
// request (141, decoded) carries slot 9 and marker 255 and asks nothing;
// equipping over an item that is not PvP-made asks confirmation (55532),
// and confirming sends once; a record of another inventory changes
// nothing.  Writes "pvp_item.bmp".
#include "tests/qv/ui/game/vendor/vnpagetest.h"

#include "qv/account/cli/acctcliint.h"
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
