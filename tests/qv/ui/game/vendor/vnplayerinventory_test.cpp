// The player inventory view and its bag row on the screen harness, the
// item client fed by the test game server: the six groups in display
// order under their headers (1042, the bag's name, 1041 around it for a
// group without a shown item), bundles never listed, other inventories'
// messages ignored; the selection moving to the next shown item, else the
// one before, else none, over checked groups only; the filter hiding items
// until their details change; a re-added item at the end of its group; the
// bag buttons' preferences written by clicks alone.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frametext.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/vendor/vnbag.h"
#include "qv/ui/game/vendor/vnitem.h"
#include "qv/ui/game/vendor/vnplayerinventory.h"
#include "qv/ui/game/vendor/vnsell.h"
#include "tests/engine/event/eventtest.h"
#include "tests/qv/ui/game/gmitemuitest.h"

namespace {

enum : uint32_t {
    VNINVT_HERO_INV = 2,
    VNINVT_BAG0 = 100,
    VNINVT_BAG1 = 101,
    VNINVT_BAG2 = 102,
    VNINVT_EQUIP = 103,
    VNINVT_HERO_BAG = 104,
    VNINVT_BAG0_ITEM = 300,
    VNINVT_BAG1_ITEM = 301,
    VNINVT_BAG2_ITEM = 302,
    VNINVT_A = 400,
    VNINVT_B = 401,
    VNINVT_C = 402,
    VNINVT_SWORD = 403,
    VNINVT_BUNDLE = 404,
    VNINVT_HERO_ITEM = 405,
    VNINVT_HIDDEN = 406,
};

std::set<uint32_t> s_vnInvTestHidden;
bool VnInvTestFilter(uint32_t item, void*) {
    return s_vnInvTestHidden.count(item) != 0;
}

class QvUiVendorInventory : public GmItemUiTest {
protected:
    void SetUp() override {
        GmItemUiTest::SetUp();
        if (HasFatalFailure())
            return;
        PrefInitialize();
        // The fixture's own strings and these, as a second language.
        std::vector<std::wstring> strings(m_stringsPerFile);
        for (unsigned i = 0; i < strings.size(); ++i)
            strings[i] = L"Text " + std::to_wstring(i);
        strings[1] = L"";
        strings[4] = L"%num1%";
        strings[765] = L"Gold";
        strings[766] = L"Platinum";
        strings[31685] = L"gold";
        strings[5000] = L"Iron Sword";
        strings[1041] = L"%str1% (empty)";
        strings[1042] = L"Equipped";
        strings[1043] = L"Gold:";
        strings[2365] = L"%str1%";
        strings[5003] = L"Leather Bag";
        strings[5004] = L"Belt Pouch";
        strings[5005] = L"Satchel";
        SetStrings(1, strings);
        SetLanguage(1);
        const std::wstring forms = m_dir.file(L"vendorpageforms.txt");
        const std::wstring text = std::wstring(1, (wchar_t)0xFEFF) + TestUiVendorForms() + TestUiVendorPageForms();
        FILE* f = _wfopen(forms.c_str(), L"wb");
        ASSERT_TRUE(f);
        fwrite(text.data(), sizeof(wchar_t), text.size(), f);
        fclose(f);
        FrameLoadFormFile(forms.c_str());
        s_vnInvTestHidden.clear();
        Define(VNINVT_BAG0_ITEM, 5003);
        Define(VNINVT_BAG1_ITEM, 5004);
        Define(VNINVT_BAG2_ITEM, 5005);
        Item([&] { m_server.SendBag(INV, ITEM_BAG_TYPE_BASIC, 0, VNINVT_BAG0, 6, VNINVT_BAG0_ITEM); });
        Item([&] { m_server.SendBag(INV, ITEM_BAG_TYPE_BASIC, 1, VNINVT_BAG1, 4, VNINVT_BAG1_ITEM); });
        Item([&] { m_server.SendBag(INV, ITEM_BAG_TYPE_EQUIP, 0, VNINVT_EQUIP, 9); });
        for (uint32_t item : {VNINVT_A, VNINVT_B, VNINVT_C, VNINVT_SWORD, VNINVT_HERO_ITEM, VNINVT_HIDDEN})
            Define(item, 5000);
        Item([&] { m_server.SendItemDetail(VNINVT_BUNDLE, 6, 1, TextEncodeId(5000)); });
    }
    void TearDown() override {
        if (m_inventory && FrameIsValid(m_inventory))
            FrameDestroy(m_inventory);
        PrefShutdown();
        FormResetAll();
        GmItemUiTest::TearDown();
    }
    void Define(uint32_t item, unsigned nameId) {
        const std::wstring name = TextEncodeId(nameId);
        Item([&] { m_server.SendItemDetail(item, 2, 1, name.c_str()); });
    }
    void Place(uint32_t item, uint32_t bag, uint32_t slot) { Item([&] { m_server.SendItemPlace(INV, item, bag, slot); }); }
    void Remove(uint32_t item) { Item([&] { m_server.SendItemRemove(INV, item); }); }
    unsigned Open(VnPlayerInventoryFilter filter = nullptr, unsigned styles = VN_BAG_SELECT_STYLE_EQUIPPED) {
        VnPlayerInventoryCreate create = {styles, filter, nullptr, VnSellItemProc};
        m_inventory = Create("inv", VnPlayerInventoryProc, {40, 100, 408, 660}, 0, &create);
        Step();
        return m_inventory;
    }
    unsigned List() const { return CtlViewGetPage(FrameGetChild(m_inventory, VN_INV_CHILD_LIST)); }
    unsigned Group(unsigned bag) const {
        return CtlFrameListGetItemFrameId(List(), bag == VN_BAG_EQUIPPED ? 7u : bag + 8u);
    }
    unsigned Header(unsigned bag) const {
        return CtlFrameListGetItemFrameId(List(), bag == VN_BAG_EQUIPPED ? 0u : bag + 1u);
    }
    unsigned ItemFrame(unsigned bag, uint32_t item) const { return CtlFrameListGetItemFrameId(Group(bag), item); }
    unsigned Button(unsigned bag) const { return FrameGetChild(FrameGetChild(m_inventory, VN_INV_CHILD_BAG_SELECT), bag); }
    static bool Checked(unsigned button) {
        int checked = 0;
        FrameSendMessage(button, CTL_BTN_MSG_GET_CHECKED, 0, (uintptr_t)&checked);
        return checked != 0;
    }
    std::wstring HeaderText(unsigned bag) { return TextOf(Header(bag)); }
    // The items of a group in order.
    std::vector<uint32_t> Items(unsigned bag) const {
        std::vector<uint32_t> items;
        unsigned frame = 0, code = 0;
        CtlFrameListGetRelativeItem(Group(bag), CTL_FRAMELIST_REL_FIRST, 0, &frame, &code);
        while (frame) {
            items.push_back(code);
            CtlFrameListGetRelativeItem(Group(bag), CTL_FRAMELIST_REL_AFTER, code, &frame, &code);
        }
        return items;
    }
    // The item the view's last selection notification named (0 none), ~0
    // without one since the last call.
    uint32_t LastSelection() {
        const uint32_t last = m_selections.empty() ? ~0u : m_selections.back();
        m_selections.clear();
        return last;
    }
    void BeforeSelection() {
        m_selections.clear();
        m_onNotify = [this](const FrameNotifyRecord& n) {
            if (FrameHasClass(n.frameId, VnPlayerInventoryProc) && n.notifyId == VN_INV_NOTIFY_SELECTED)
                m_selections.push_back(n.param1 ? reinterpret_cast<const VnItemInfo*>(n.param1)->itemId : 0);
        };
    }

    unsigned m_inventory = 0;
    std::vector<uint32_t> m_selections;
};

}  // namespace

// Groups in display order with their headers; the equipped group's and
// bag 0's items listed, a bundle never; an empty bag says so; bags 2-4
// (none placed) hidden with their buttons disabled; messages 70 and 71
// answer for carried bags only; another inventory's bags and items change
// nothing, and a bag slot past the carried bags is ignored.
TEST_F(QvUiVendorInventory, GroupsHeadersAndOtherInventories) {
    Place(VNINVT_A, VNINVT_BAG0, 0);
    Place(VNINVT_BUNDLE, VNINVT_BAG0, 1);
    Place(VNINVT_SWORD, VNINVT_EQUIP, 0);
    PrefSetFlag(VnBagPrefFlag(0), 1);
    PrefSetFlag(VnBagPrefFlag(1), 1);
    ASSERT_NE(0u, Open());
    EXPECT_EQ(std::vector<uint32_t>{VNINVT_SWORD}, Items(VN_BAG_EQUIPPED));
    EXPECT_EQ(std::vector<uint32_t>{VNINVT_A}, Items(0));
    EXPECT_TRUE(Items(1).empty());
    EXPECT_EQ(L"Equipped", HeaderText(VN_BAG_EQUIPPED));
    EXPECT_EQ(L"Leather Bag", HeaderText(0));
    EXPECT_EQ(L"Belt Pouch (empty)", HeaderText(1));
    for (unsigned bag = 2; bag < 5; ++bag) {
        EXPECT_FALSE(FrameIsShown(Group(bag))) << bag;
        EXPECT_FALSE(FrameIsEnabled(Button(bag))) << bag;
    }
    EXPECT_TRUE(FrameIsShown(Group(0)) && FrameIsShown(Header(1)));
    EXPECT_EQ(ItemFrame(0, VNINVT_A), VnPlayerInventoryGetItemFrame(m_inventory, VNINVT_A));
    EXPECT_TRUE(VnPlayerInventoryIsItemShown(m_inventory, VNINVT_A));
    EXPECT_EQ(0u, VnPlayerInventoryGetItemFrame(m_inventory, VNINVT_SWORD));
    EXPECT_FALSE(VnPlayerInventoryIsItemShown(m_inventory, VNINVT_SWORD));

    // A hero's inventory: its bag in slot 2 and its item leave the view.
    AssertCapture asserts;
    Item([&] { m_server.SendInventory(VNINVT_HERO_INV, 1); });
    Item([&] { m_server.SendBag(VNINVT_HERO_INV, ITEM_BAG_TYPE_BASIC, 2, VNINVT_HERO_BAG, 4, VNINVT_BAG2_ITEM); });
    Item([&] { m_server.SendItemPlace(VNINVT_HERO_INV, VNINVT_HERO_ITEM, VNINVT_HERO_BAG, 0); });
    Step();
    EXPECT_FALSE(FrameIsEnabled(Button(2)));
    EXPECT_FALSE(Checked(Button(2)));
    EXPECT_FALSE(FrameIsShown(Group(2)));
    EXPECT_TRUE(Items(2).empty());
    // The player's bag of slot 5: no group, no button.
    Item([&] { m_server.SendBag(INV, ITEM_BAG_TYPE_SLOT5, 5, 110, 4); });
    Item([&] { m_server.SendItemPlace(INV, VNINVT_B, 110, 0); });
    Step();
    EXPECT_EQ(0u, VnPlayerInventoryGetItemFrame(m_inventory, VNINVT_B));
    EXPECT_EQ(0u, asserts.count());
}

// The selection: the first shown item at creation (the equipped sword); a
// click selects; switching the selected bag off moves it forward into the
// next checked group; removing the selected item moves it to the next
// shown item, else back to the one before (across groups), else none.
TEST_F(QvUiVendorInventory, SelectionMovesToNeighbours) {
    PrefSetFlag(VnBagPrefFlag(0), 1);
    PrefSetFlag(VnBagPrefFlag(1), 1);
    Place(VNINVT_A, VNINVT_BAG0, 0);
    Place(VNINVT_B, VNINVT_BAG0, 1);
    Place(VNINVT_C, VNINVT_BAG1, 0);
    Place(VNINVT_SWORD, VNINVT_EQUIP, 0);
    BeforeSelection();
    ASSERT_NE(0u, Open());
    EXPECT_EQ((uint32_t)VNINVT_SWORD, LastSelection());

    Click(ItemFrame(0, VNINVT_A));
    Step();
    EXPECT_EQ((uint32_t)VNINVT_A, LastSelection());
    Click(Button(0));
    Step();
    EXPECT_FALSE(FrameIsShown(Group(0)));
    EXPECT_EQ((uint32_t)VNINVT_C, LastSelection());
    EXPECT_EQ(0u, PrefGetFlag(VnBagPrefFlag(0)));
    Click(Button(0));
    Step();
    EXPECT_EQ(1u, PrefGetFlag(VnBagPrefFlag(0)));
    EXPECT_EQ(~0u, LastSelection());

    struct {
        uint32_t select, remove, next;
    } steps[] = {
        {VNINVT_B, VNINVT_B, VNINVT_C},            // forward into the next group
        {0, VNINVT_C, VNINVT_A},                   // back into the group before
        {0, VNINVT_A, VNINVT_SWORD},               // back to the equipped items
        {0, VNINVT_SWORD, 0},                      // nothing left
    };
    for (const auto& s : steps) {
        if (s.select) {
            Click(ItemFrame(0, s.select));
            Step();
            ASSERT_EQ(s.select, LastSelection());
        }
        Remove(s.remove);
        Step();
        EXPECT_EQ(s.next, LastSelection()) << "after removing " << s.remove;
    }
}

// The filter hides an item (listed, not shown, never selected by itself,
// its group "empty"); once its details change and the filter lets it
// through it is shown.  An item placed again goes to the end of its group.
TEST_F(QvUiVendorInventory, FilterAndReaddedItems) {
    PrefSetFlag(VnBagPrefFlag(0), 1);
    s_vnInvTestHidden.insert(VNINVT_HIDDEN);
    Place(VNINVT_HIDDEN, VNINVT_BAG0, 0);
    BeforeSelection();
    ASSERT_NE(0u, Open(VnInvTestFilter, 0));
    EXPECT_NE(0u, ItemFrame(0, VNINVT_HIDDEN));
    EXPECT_FALSE(VnPlayerInventoryIsItemShown(m_inventory, VNINVT_HIDDEN));
    EXPECT_EQ(~0u, LastSelection());
    EXPECT_EQ(L"Leather Bag (empty)", HeaderText(0));

    s_vnInvTestHidden.clear();
    Item([&] { m_server.SendItemQuantity(VNINVT_HIDDEN, 2); });
    Step();
    EXPECT_TRUE(VnPlayerInventoryIsItemShown(m_inventory, VNINVT_HIDDEN));
    EXPECT_EQ(L"Leather Bag", HeaderText(0));
    EXPECT_EQ(~0u, LastSelection());

    Place(VNINVT_A, VNINVT_BAG0, 1);
    Place(VNINVT_B, VNINVT_BAG0, 2);
    EXPECT_EQ((uint32_t)VNINVT_A, LastSelection());
    Item([&] { m_server.SendWords({334, INV, VNINVT_A, VNINVT_BAG0, 5}); });
    Step();
    EXPECT_EQ((std::vector<uint32_t>{VNINVT_HIDDEN, VNINVT_B, VNINVT_A}), Items(0));
}

// The bag buttons: a bag placed checks and enables its button though its
// preference is off, and its removal unchecks and disables it; neither
// touches the preference, which only clicks write.
TEST_F(QvUiVendorInventory, BagButtonsAndPreferences) {
    PrefSetFlag(VnBagPrefFlag(0), 1);
    PrefSetFlag(VnBagPrefFlag(1), 0);
    PrefSetFlag(VnBagPrefFlag(2), 0);
    ASSERT_NE(0u, Open(nullptr, 0));
    EXPECT_FALSE(Checked(Button(VN_BAG_EQUIPPED)));
    EXPECT_TRUE(Checked(Button(0)));
    EXPECT_FALSE(Checked(Button(1)));
    EXPECT_TRUE(FrameIsEnabled(Button(1)));
    EXPECT_FALSE(FrameIsShown(Group(1)));

    Item([&] { m_server.SendBagEquip(INV, 2, VNINVT_BAG2, 4, VNINVT_BAG2_ITEM); });
    Step();
    EXPECT_TRUE(FrameIsEnabled(Button(2)));
    EXPECT_TRUE(Checked(Button(2)));
    EXPECT_TRUE(FrameIsShown(Group(2)));
    EXPECT_EQ(L"Satchel (empty)", HeaderText(2));
    EXPECT_EQ(0u, PrefGetFlag(VnBagPrefFlag(2)));
    Item([&] { m_server.SendBagRemove(INV, VNINVT_BAG2); });
    Step();
    EXPECT_FALSE(FrameIsEnabled(Button(2)));
    EXPECT_FALSE(Checked(Button(2)));
    EXPECT_FALSE(FrameIsShown(Group(2)));
    EXPECT_EQ(0u, PrefGetFlag(VnBagPrefFlag(2)));

    Click(Button(1));
    Step();
    EXPECT_TRUE(Checked(Button(1)));
    EXPECT_TRUE(FrameIsShown(Group(1)));
    EXPECT_EQ(1u, PrefGetFlag(VnBagPrefFlag(1)));
    Click(Button(VN_BAG_EQUIPPED));
    Step();
    EXPECT_TRUE(Checked(Button(VN_BAG_EQUIPPED)));
    EXPECT_TRUE(FrameIsShown(Group(VN_BAG_EQUIPPED)));
}
