// The PvP item lists.  Rules: the category table, upgrade applicability by
// item type and the record filters (chapter bit, kind mask, profession,
// slot and category), each against records picked from the constant table
// so that the cases follow it.  Screen: an item list in the real game view
// for the controlled character lists the equipped item's entry first and
// hides it while no PvP-made item is equipped; selecting it selects the
// first shown entry and notifies; without the chapters' bits only entry 0
// is left; a subject with slot 9 or profession 11 is refused and the list
// stays; an upgrade list for which nothing applies stays empty without
// entry 0; the unlock test follows the account's bit set.  The unlock
// table itself: every chapter and kind has upgrades for a sword, and an
// upgrade list shows them after entry 0, owned before locked, a locked one
// unselectable, one chapter's bit listing that chapter's alone.
#include "tests/qv/ui/game/vendor/vnpagetest.h"

#include "base/rtl/bitarray.h"
#include "qv/account/cli/acctcliint.h"
#include "qv/const/constitempvp.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/controls/gmctlitemimage.h"
#include "qv/ui/game/pvpitem/pvpitemcategory.h"
#include "qv/ui/game/pvpitem/pvpitemlist.h"

namespace {

std::vector<int> s_pvpNotified;

int PvpListParent(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->frameId && hdr->msgId == FRAME_MSG_NOTIFY_CHILD)
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1))
            if (n->notifyId == PVP_ITEM_LIST_NOTIFY_SELECTED)
                s_pvpNotified.push_back((int)n->param1);
    return FrameDefProc(hdr, param1, param2);
}

class QvUiPvpItemList : public VnPageScreenTest {
protected:
    void SetChapters(uint32_t mask) {
        for (uint32_t& m : MissionCliGetContext()->chapterMask)
            m = mask;
    }
    void TearDown() override {
        MissionCliResetComputedValues();
        AcctCliGetContext()->unlocks.owned.SetCount(0);
        VnPageScreenTest::TearDown();
    }
    static std::vector<unsigned> Codes(unsigned list) {
        std::vector<unsigned> codes;
        const unsigned fl = PvpItemListFrameList(list);
        unsigned frame = 0, code = 0;
        CtlFrameListGetRelativeItem(fl, CTL_FRAMELIST_REL_FIRST, 0, &frame, &code);
        while (frame) {
            codes.push_back(code);
            frame = 0;
            CtlFrameListGetRelativeItem(fl, CTL_FRAMELIST_REL_AFTER, code, &frame, &code);
        }
        return codes;
    }
    static int Selected(unsigned list) {
        int code = -2;
        FrameSendMessage(list, PVP_ITEM_LIST_MSG_GET_SELECTED, 0, (uintptr_t)&code);
        return code;
    }
};

}  // namespace

TEST(QvUiPvpItemRules, CategoriesApplicabilityAndFilters) {
    EXPECT_EQ(0u, PvpItemCategorySlot(0));
    EXPECT_EQ(5u, PvpItemCategorySlot(7));
    EXPECT_EQ(54112u, PvpItemCategoryTitle(6));
    EXPECT_TRUE(PvpItemCategoryHasType(1, 28));
    EXPECT_FALSE(PvpItemCategoryHasType(0, 28));
    EXPECT_FALSE(PvpItemCategoryHasType(8, 5));
    EXPECT_EQ(46u, PvpItemCategoryAssumedType(2));
    EXPECT_EQ(19u, PvpItemCategoryAssumedType(6));
    struct {
        unsigned item, upgrade;
        bool applies;
    } cases[] = {{5, 37, true},  {5, 41, false}, {36, 40, true}, {7, 0, true},   {7, 37, false},
                 {12, 39, true}, {24, 38, false}, {26, 41, true}, {22, 22, true}, {46, 17, true},
                 {30, 0, false}, {30, 30, true}};
    for (const auto& k : cases)
        EXPECT_EQ(k.applies, PvpItemUpgradeApplies(k.item, k.upgrade)) << k.item << " / " << k.upgrade;

    // An item of the table that a category takes: listed with its chapter's
    // bit, not without; not for another profession unless it is for any.
    for (unsigned index = 1; index < ITEM_PVP_ITEM_COUNT; ++index) {
        const ConstItemPvp* r = ConstItemPvpGet(index);
        unsigned category = PVP_ITEM_CATEGORIES;
        for (unsigned c = 0; c < PVP_ITEM_CATEGORIES; ++c)
            if (PvpItemCategoryHasType(c, r->itemType))
                category = c;
        if (!r->key || category == PVP_ITEM_CATEGORIES || !r->itemCode || r->itemFlags >= 32)
            continue;
        const unsigned prof = r->profession == ITEM_PVP_PROFESSION_ANY ? 3 : r->profession;
        PvpItemListSubject subject = {1, category, PVP_ITEM_NO_TYPE, prof,
                                      ItemCliGetTypeEquipSlot(r->itemType)};
        const uint32_t bit = 1u << r->itemFlags;
        EXPECT_TRUE(PvpItemListAccepts(PVP_ITEM_LIST_MODE_ITEMS, index, PVP_ITEM_KIND_ALL, subject, bit)) << index;
        EXPECT_FALSE(PvpItemListAccepts(PVP_ITEM_LIST_MODE_ITEMS, index, PVP_ITEM_KIND_ALL, subject, ~bit)) << index;
        EXPECT_FALSE(PvpItemListAccepts(PVP_ITEM_LIST_MODE_ITEMS, index, 0, subject, bit)) << "kind mask";
        subject.slot = (subject.slot + 1) % 9;
        EXPECT_FALSE(PvpItemListAccepts(PVP_ITEM_LIST_MODE_ITEMS, index, PVP_ITEM_KIND_ALL, subject, bit)) << "slot";
        if (r->profession != ITEM_PVP_PROFESSION_ANY) {
            subject.slot = ItemCliGetTypeEquipSlot(r->itemType);
            subject.profession = (prof + 1) % ITEM_PVP_PROFESSION_ANY;
            EXPECT_FALSE(PvpItemListAccepts(PVP_ITEM_LIST_MODE_ITEMS, index, PVP_ITEM_KIND_ALL, subject, bit));
        }
    }
    // Upgrades flagged never-listed are not.
    for (unsigned index = 1; index < ITEM_PVP_UNLOCK_COUNT; ++index) {
        const ConstItemPvpUnlock* r = ConstItemPvpGetUnlock(index);
        if (!(r->itemFlags & 1))
            continue;
        const PvpItemListSubject subject = {1, 0, PVP_ITEM_NO_TYPE, r->profession % 11, 0};
        EXPECT_FALSE(PvpItemListAccepts(PVP_ITEM_LIST_MODE_UPGRADES, index, PVP_ITEM_KIND_ALL, subject, ~0u));
    }
    EXPECT_FALSE(PvpItemListAccepts(PVP_ITEM_LIST_MODE_ITEMS, ITEM_PVP_ITEM_COUNT, PVP_ITEM_KIND_ALL,
                                    PvpItemListSubject{1, 0, 46, 0, 0}, ~0u));
}

TEST_F(QvUiPvpItemList, ItemsEntryZeroFallbackChaptersAndEmptyUpgrades) {
    // Category 0 (weapons, slot 0) for the controlled character of a
    // profession that some items of the table are for.
    const unsigned slot = PvpItemCategorySlot(0);
    unsigned profession = ITEM_PVP_PROFESSION_ANY;
    std::vector<unsigned> applicable;
    for (unsigned p = 0; p < ITEM_PVP_PROFESSION_ANY && applicable.empty(); ++p) {
        const PvpItemListSubject probe = {VNP_AGENT, 0, PVP_ITEM_NO_TYPE, p, slot};
        for (unsigned index = 1; index < ITEM_PVP_ITEM_COUNT; ++index)
            if (PvpItemListAccepts(PVP_ITEM_LIST_MODE_ITEMS, index, PVP_ITEM_KIND_ALL, probe, ~0u))
                applicable.push_back(index);
        if (!applicable.empty())
            profession = p;
    }
    ASSERT_FALSE(applicable.empty()) << "the table holds weapons of category 0";
    const PvpItemListSubject subject = {VNP_AGENT, 0, PVP_ITEM_NO_TYPE, profession, slot};
    SetChapters(0x7FFFFFFFu);   // all-ones means "not computed"

    const unsigned parent = Create("pvpparent", PvpListParent, {20, 20, 420, 520});
    PvpItemListCreate create = {VNP_AGENT, PVP_ITEM_KIND_ALL, PVP_ITEM_LIST_MODE_ITEMS};
    const unsigned list = FrameCreate(parent, 0, 0, PvpItemListProc, &create, L"Items");
    ASSERT_NE(0u, list);
    const FramePointF at = {0, 0};
    const FrameSizeF size = {400, 500};
    FrameSetPlacementEx(list, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    FrameSendMessage(list, PVP_ITEM_LIST_MSG_SET_SUBJECT, (uintptr_t)&subject, 0);
    Step();
    std::vector<unsigned> codes = Codes(list);
    ASSERT_EQ(applicable.size() + 1, codes.size());
    EXPECT_EQ(0u, codes[0]) << "the equipped item's entry first";
    EXPECT_FALSE(CtlFrameListIsItemShown(PvpItemListFrameList(list), 0)) << "no PvP-made item equipped";
    uint32_t has = 0;
    FrameSendMessage(list, PVP_ITEM_LIST_MSG_HAS_ENTRIES, 0, (uintptr_t)&has);
    EXPECT_EQ(1u, has);

    // Selecting the hidden entry 0 selects the first shown entry and
    // notifies even though the caller asked for no notification.
    s_pvpNotified.clear();
    FrameSendMessage(list, PVP_ITEM_LIST_MSG_SELECT, 0, 0);
    EXPECT_EQ((int)codes[1], Selected(list));
    EXPECT_EQ(std::vector<int>{(int)codes[1]}, s_pvpNotified);
    s_pvpNotified.clear();
    if (codes.size() > 2) {
        FrameSendMessage(list, PVP_ITEM_LIST_MSG_SELECT, codes[2], 0);
        EXPECT_EQ((int)codes[2], Selected(list));
        EXPECT_TRUE(s_pvpNotified.empty()) << "selected as asked: not notified";
    }

    // A subject the window must not hand on: refused, the list stays.
    const PvpItemListSubject bad = {VNP_AGENT, 0, PVP_ITEM_NO_TYPE, ITEM_PVP_PROFESSION_ANY, slot};
    FrameSendMessage(list, PVP_ITEM_LIST_MSG_SET_SUBJECT, (uintptr_t)&bad, 0);
    const PvpItemListSubject badSlot = {VNP_AGENT, 0, PVP_ITEM_NO_TYPE, profession, PVP_ITEM_NO_SLOT};
    FrameSendMessage(list, PVP_ITEM_LIST_MSG_SET_SUBJECT, (uintptr_t)&badSlot, 0);
    EXPECT_EQ(codes.size(), Codes(list).size());

    // Without the chapters' bits only the equipped item's entry is left.
    SetChapters(0);
    const PvpItemListSubject again = {VNP_AGENT, 0, PVP_ITEM_NO_TYPE, profession, slot};
    FrameSendMessage(list, PVP_ITEM_LIST_MSG_SELECT, -1, 0);
    PvpItemListSubject other = again;
    other.agent = VNP_AGENT + 1000;     // a change of subject rebuilds
    FrameSendMessage(list, PVP_ITEM_LIST_MSG_SET_SUBJECT, (uintptr_t)&other, 0);
    FrameSendMessage(list, PVP_ITEM_LIST_MSG_SET_SUBJECT, (uintptr_t)&again, 0);
    EXPECT_EQ(std::vector<unsigned>{0}, Codes(list));

    // An upgrade list for which nothing applies: empty, no entry 0.
    PvpItemListCreate none = {VNP_AGENT, 0, PVP_ITEM_LIST_MODE_UPGRADES};
    const unsigned empty = FrameCreate(parent, 0, 1, PvpItemListProc, &none, L"Empty");
    const PvpItemListSubject upgrades = {VNP_AGENT, 0, 5, profession, slot};
    FrameSendMessage(empty, PVP_ITEM_LIST_MSG_SET_SUBJECT, (uintptr_t)&upgrades, 0);
    has = 1;
    FrameSendMessage(empty, PVP_ITEM_LIST_MSG_HAS_ENTRIES, 0, (uintptr_t)&has);
    EXPECT_EQ(0u, has);
    EXPECT_TRUE(Codes(empty).empty());
    // The unlock test: beyond the bit set is locked, an owned bit is not.
    EXPECT_TRUE(PvpItemUnlockIsLocked(200));
    BitArraySet(&AcctCliGetContext()->unlocks.owned, 200);
    EXPECT_FALSE(PvpItemUnlockIsLocked(200));
    EXPECT_TRUE(PvpItemUnlockIsLocked(201));
}

TEST_F(QvUiPvpItemList, UpgradeListsOfTheTableShowUpgrades) {
    // The unlock table spreads its upgrades over the chapters the masks
    // name: every chapter and every kind has upgrades for a sword (type 5).
    const unsigned kinds[] = {PVP_ITEM_UPGRADE_KIND_A, PVP_ITEM_UPGRADE_KIND_B, PVP_ITEM_UPGRADE_KIND_C};
    const unsigned profession = 3;
    const PvpItemListSubject sword = {VNP_AGENT, 0, 5, profession, PvpItemCategorySlot(0)};
    for (unsigned chapter = 0; chapter < 6; ++chapter)
        for (unsigned kind : kinds) {
            unsigned n = 0;
            for (unsigned index = 1; index < ITEM_PVP_UNLOCK_COUNT; ++index)
                n += PvpItemListAccepts(PVP_ITEM_LIST_MODE_UPGRADES, index, kind, sword, 1u << chapter);
            EXPECT_LT(0u, n) << "chapter " << chapter << " kind " << std::hex << kind;
        }

    // A list of the first kind in the game view: entry 0 (no upgrade) and
    // the accepted upgrades; with one owned, it sorts before the locked
    // ones, and a locked one cannot be selected.
    SetChapters(0x3Fu);
    std::vector<unsigned> accepted;
    for (unsigned index = 1; index < ITEM_PVP_UNLOCK_COUNT; ++index)
        if (PvpItemListAccepts(PVP_ITEM_LIST_MODE_UPGRADES, index, PVP_ITEM_UPGRADE_KIND_A, sword, 0x3Fu))
            accepted.push_back(index);
    ASSERT_LE(3u, accepted.size());
    const unsigned owned = accepted[2];
    BitArraySet(&AcctCliGetContext()->unlocks.owned, owned);

    const unsigned parent = Create("pvpparent", PvpListParent, {20, 20, 420, 520});
    PvpItemListCreate create = {VNP_AGENT, PVP_ITEM_UPGRADE_KIND_A, PVP_ITEM_LIST_MODE_UPGRADES};
    const unsigned list = FrameCreate(parent, 0, 0, PvpItemListProc, &create, L"Upgrades");
    ASSERT_NE(0u, list);
    const FramePointF at = {0, 0};
    const FrameSizeF size = {400, 500};
    FrameSetPlacementEx(list, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    FrameSendMessage(list, PVP_ITEM_LIST_MSG_SET_SUBJECT, (uintptr_t)&sword, 0);
    Step();
    uint32_t has = 0;
    FrameSendMessage(list, PVP_ITEM_LIST_MSG_HAS_ENTRIES, 0, (uintptr_t)&has);
    EXPECT_EQ(1u, has);
    const std::vector<unsigned> codes = Codes(list);
    ASSERT_EQ(accepted.size() + 1, codes.size());
    EXPECT_EQ(0u, codes[0]) << "no upgrade first";
    EXPECT_EQ(owned, codes[1]) << "the owned upgrade before the locked ones";
    for (size_t i = 2; i + 1 < codes.size(); ++i)
        EXPECT_LT(ConstItemPvpGetUnlock(codes[i])->unlockId, ConstItemPvpGetUnlock(codes[i + 1])->unlockId)
            << "locked ones by sort key";
    FrameSendMessage(list, PVP_ITEM_LIST_MSG_SELECT, owned, 0);
    EXPECT_EQ((int)owned, Selected(list));
    s_pvpNotified.clear();
    FrameSendMessage(list, PVP_ITEM_LIST_MSG_SELECT, codes[2], 0);
    EXPECT_NE((int)codes[2], Selected(list)) << "a locked upgrade is not selected";
    EXPECT_EQ(1u, s_pvpNotified.size()) << "the fallback is notified";

    // One chapter's bit alone lists that chapter's upgrades only.
    SetChapters(1u << 2);
    PvpItemListSubject other = sword;
    other.agent = VNP_AGENT + 1000;
    FrameSendMessage(list, PVP_ITEM_LIST_MSG_SET_SUBJECT, (uintptr_t)&other, 0);
    FrameSendMessage(list, PVP_ITEM_LIST_MSG_SET_SUBJECT, (uintptr_t)&sword, 0);
    const std::vector<unsigned> chapter2 = Codes(list);
    ASSERT_LT(1u, chapter2.size());
    for (size_t i = 1; i < chapter2.size(); ++i)
        EXPECT_EQ(2u, ConstItemPvpGetUnlock(chapter2[i])->chapter) << chapter2[i];
}
