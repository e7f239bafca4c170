// The item unlock page in the merchant window of the real game view, the
// character, item and account clients fed by the test game server.
// Components carry their target type (code 603) and unlock price (code
// 614); their profession is the subtype byte (item message 350).  The
// main road: a type button asks 66 with 0x0F000000 | type, the answer is
// grouped by profession (no profession and the character's own open), a
// locked component is unlocked (84 {15, {component}, {1}}) and the
// server's replacement (0xCF) takes the old entry's place, still selected.
// A free unlock pays with 0 points; server items that are no components,
// or target no type of the price table, are logged and refused.  Writes
// "vendor_unlock.bmp".
#include "tests/qv/ui/game/vendor/vnpagetest.h"

#include "qv/char/cli/charcliquery.h"
#include "qv/const/constchar.h"
#include "qv/ui/game/vendor/vnaccountfeaturessummary.h"
#include "qv/ui/game/vendor/vnrewardpoints.h"
#include "qv/ui/uiaccountfeaturehelpers.h"

namespace {

enum : uint32_t {
    VNU_A = 700,        // profession 1, locked
    VNU_B = 701,        // profession 3, locked
    VNU_C = 702,        // targets type 2: group 0 without a header
    VNU_D = 703,        // no profession, unlocked
    VNU_A2 = 710,       // A's unlocked form
    VNU_ODD = 720,      // targets type 7: no price kind
    VNU_SWORD = 721,    // no component
    VNU_TYPE_COMPONENT = 8,
};

uint32_t Code603(uint32_t target) { return 603u << 20 | target << 8; }
uint32_t Code614(uint32_t price) { return 614u << 20 | price; }

class QvUiVendorUnlockItem : public VnPageScreenTest {
protected:
    void MoreStrings(std::vector<std::wstring>& strings) override {
        strings[1065] = L"%num1% x %str1%";
        strings[1066] = L"Free: %str1%";
        strings[1070] = L"Unlock points: %num1%";
        strings[1071] = L"Unlock Items";
        strings[1072] = L"Unlock";
        strings[1073] = L"Choose a type and a component to unlock.";
        strings[1074] = L"%num1% free %str1%";
        strings[1075] = L"%num1% unlock points";
        strings[1076] = L"Unlocked";
        strings[ConstCharGetProfessionName(1)] = L"Smithing";
        strings[ConstCharGetProfessionName(3)] = L"Tailoring";
    }
    void Component(uint32_t item, unsigned nameId, uint32_t target, uint32_t price, uint32_t profession) {
        const std::wstring name = TextEncodeId(nameId);
        std::vector<uint32_t> codes = {Code603(target)};
        if (price)
            codes.push_back(Code614(price));
        Item([&] {
            m_server.SendItemDetail(item, VNU_TYPE_COMPONENT, 1, name.c_str(), 0, 0, 10, 0, 0, codes);
        });
        Item([&] { m_server.SendWords({350, item, profession}); });
    }
    void UnlockPoints(uint32_t points) {
        std::vector<uint32_t> words(1 + CHAR_MSG_STATS, 0);
        words[0] = 0xEA;
        words[1 + VN_UNLOCK_STAT_POINTS] = points;
        Deliver(words);
    }
    void OpenUnlocker() {
        Deliver({0xC5, VNP_MERCHANT});
        Deliver({0xC4, CHAR_TRANSACTION_UNLOCK_ITEM, 0});
        Step();
    }
    void List(const std::vector<uint32_t>& items) {
        const unsigned seen = Seen();
        m_server.SendUnlockItemList(items);
        ASSERT_TRUE(m_session->RunUntil([&] { return Seen() >= seen + 1 + (unsigned)(items.size() + 15) / 16; }));
        Step();
    }
    static unsigned Groups(unsigned page) { return ListOf(page, VN_UITEM_CHILD_LIST); }
    static unsigned Group(unsigned page, unsigned group) {
        return CtlFrameListGetItemFrameId(Groups(page), group);
    }
    static unsigned GroupList(unsigned page, unsigned group) {
        return FrameGetChild(Group(page, group), VN_UITEM_GROUP_CHILD_LIST);
    }
    static unsigned Entry(unsigned page, unsigned group, uint32_t item) {
        return CtlFrameListGetItemFrameId(GroupList(page, group), item);
    }
    // Chooses a component by clicking on its entry.
    void Choose(unsigned page, unsigned group, uint32_t item) {
        const unsigned entry = Entry(page, group, item);
        ASSERT_TRUE(entry);
        Click(entry);
        Step();
    }
    static std::vector<uint32_t> Codes(unsigned list) {
        std::vector<uint32_t> codes;
        unsigned frame = 0, code = 0;
        CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_FIRST, 0, &frame, &code);
        while (frame) {
            codes.push_back(code);
            const unsigned at = code;
            frame = 0;
            CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_AFTER, at, &frame, &code);
        }
        return codes;
    }
    static std::wstring StoredText(unsigned text) {
        TArray<wchar_t> coded;
        FrameSendMessage(text, CTLTEXT_MSG_GET_STORED, 0, (uintptr_t)&coded);
        return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
    }
    void Synced() { ASSERT_TRUE(m_session->SyncWithServer(m_server)); }
    bool Requested(unsigned count) {
        return m_session->RunUntil([&] {
            MsgFlushQueueFlush(m_session->flushQueue);
            return m_server.Count(66) >= count;
        });
    }
};

}  // namespace

// Type buttons, price kinds by target type and the type pictures.
TEST(QvUiVendorUnlockItemTables, TypesAndPictures) {
    const unsigned types[VN_UITEM_TYPE_BUTTONS] = {0, 27, 2, 15, 5, 26, 32, 35, 36, 12, 22, 40};
    const unsigned pictures[VN_UITEM_TYPE_BUTTONS] = {0, 2, 4, 6, 8, 10, 12, 14, 16, 20, 22, 18};
    for (unsigned i = 0; i < VN_UITEM_TYPE_BUTTONS; ++i) {
        EXPECT_EQ(types[i], VnUnlockItemButtonType(i));
        unsigned picture = 0;
        EXPECT_TRUE(VnUnlockItemTypePicture(types[i], &picture));
        EXPECT_EQ(pictures[i], picture);
    }
    unsigned picture = 0;
    EXPECT_FALSE(VnUnlockItemTypePicture(7, &picture));
    EXPECT_EQ((unsigned)VN_UITEM_TYPE_PICTURES, picture);
}

// The main road (see the file's opening).
TEST_F(QvUiVendorUnlockItem, MainRoadUnlockAComponent) {
    Component(VNU_A, VNP_TEXT_SWORD, 0, 500, 1);
    Component(VNU_B, VNP_TEXT_SHIELD, 0, 500, 3);
    Component(VNU_C, VNP_TEXT_ARROWS, 2, 800, 11);
    Component(VNU_D, VNP_TEXT_STONE, 0, 0, 11);
    Component(VNU_A2, VNP_TEXT_SWORD, 0, 0, 1);
    Deliver({0xB8, VNP_AGENT, 1, 0, 0});
    UnlockPoints(600);
    m_server.ScriptTransactionAnswers(0);
    OpenUnlocker();
    const unsigned page = Page(0);
    ASSERT_TRUE(page);
    ASSERT_TRUE(FrameHasClass(page, VnUnlockItemProc));
    int checked = 0;
    FrameSendMessage(FrameGetChild(page, VN_UITEM_CHILD_TYPE_FIRST), CTL_BTN_MSG_GET_CHECKED, 0, (uintptr_t)&checked);
    EXPECT_TRUE(checked);
    Synced();
    EXPECT_EQ(0u, m_server.Count(66));

    Click(FrameGetChild(page, VN_UITEM_CHILD_TYPE_FIRST + 1));
    ASSERT_TRUE(Requested(1));
    EXPECT_EQ(0x0F00001Bu, m_server.Last(66).U32(4));

    List({VNU_A, VNU_B, VNU_C, VNU_D});
    EXPECT_EQ((std::vector<uint32_t>{1, 3, 0}), Codes(Groups(page)));
    EXPECT_TRUE(FrameIsShown(GroupList(page, 1)));
    EXPECT_FALSE(FrameIsShown(GroupList(page, 3)));
    EXPECT_TRUE(FrameIsShown(GroupList(page, 0)));
    EXPECT_EQ(0u, FrameGetChild(Group(page, 0), VN_UITEM_GROUP_CHILD_HEADER));
    EXPECT_NE(0u, FrameGetChild(Group(page, 1), VN_UITEM_GROUP_CHILD_HEADER));
    EXPECT_EQ((std::vector<uint32_t>{VNU_C, VNU_D}), Codes(GroupList(page, 0)));

    const unsigned unlock = FrameGetChild(page, VN_UITEM_CHILD_UNLOCK), price = FrameGetChild(page, VN_UITEM_CHILD_PRICE);
    const unsigned detail = FrameGetChild(page, VN_UITEM_CHILD_DETAIL);
    Choose(page, 1, VNU_A);
    ASSERT_EQ((uint32_t)VNU_A, VnItemGetItemId(detail));
    EXPECT_TRUE(FrameIsShown(price));
    EXPECT_EQ(std::wstring(TextEncodeIdArgs(1075, (unsigned)TEXT_PARAM_NUM1, 500u, 0u)),
              StoredText(FrameGetChild(price, VN_REWARD_POINTS_CHILD_TEXT)));
    EXPECT_TRUE(FrameIsEnabled(unlock));
    SettleTexts();
    EXPECT_TRUE(SaveScreen(Screen(), "vendor_unlock.bmp"));

    // The unlocked one: tag shown, no price, Unlock off.
    Choose(page, 0, VNU_D);
    ASSERT_EQ((uint32_t)VNU_D, VnItemGetItemId(detail));
    EXPECT_FALSE(FrameIsShown(price));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(detail, VN_UITEM_ENTRY_CHILD_TAG)));
    EXPECT_FALSE(FrameIsEnabled(unlock));
    // At most one selection on the page: choosing D cleared A's group.
    uint32_t inGroup1 = 1;
    FrameSendMessage(Group(page, 1), VN_UITEM_GROUP_MSG_SELECTED, 0, (uintptr_t)&inGroup1);
    EXPECT_EQ(0u, inGroup1);

    Choose(page, 1, VNU_A);
    ASSERT_TRUE(FrameIsEnabled(unlock));
    Click(unlock);
    ASSERT_TRUE(Sent(1));
    const TestGameServer::Transaction t = LastTransaction();
    EXPECT_EQ(0x54u, t.msgId);
    EXPECT_EQ((uint32_t)CHAR_TRANSACTION_UNLOCK_ITEM, t.kind);
    EXPECT_EQ(std::vector<uint32_t>{VNU_A}, t.recvIds);
    EXPECT_EQ(std::vector<uint32_t>{1}, t.recvCounts);
    ASSERT_TRUE(m_session->RunUntil([&] { return !Sounds().empty(); }));
    EXPECT_EQ(std::vector<std::wstring>{SoundName(VN_UITEM_SOUND_DONE)}, Sounds());

    Deliver({0xCF, VNU_A, VNU_A2});
    Step();
    EXPECT_EQ(0u, Entry(page, 1, VNU_A));
    ASSERT_NE(0u, Entry(page, 1, VNU_A2));
    uint32_t selected = 0;
    FrameSendMessage(Group(page, 1), VN_UITEM_GROUP_MSG_SELECTED, 0, (uintptr_t)&selected);
    EXPECT_EQ((uint32_t)VNU_A2, selected);
    EXPECT_EQ((uint32_t)VNU_A2, VnItemGetItemId(detail));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(detail, VN_UITEM_ENTRY_CHILD_TAG)));
    EXPECT_FALSE(FrameIsEnabled(unlock));

    // A second answer replaces the list.
    List({VNU_B});
    EXPECT_EQ(std::vector<uint32_t>{3}, Codes(Groups(page)));
    EXPECT_FALSE(FrameIsShown(detail));
}

// A free unlock of the matching type pays with 0 points; a component whose
// target type is not in the price table is priced as nothing to pay
// (logged), an item that is no component is left out (logged).
TEST_F(QvUiVendorUnlockItem, FreeUnlocksAndRefusedItems) {
    Component(VNU_C, VNP_TEXT_ARROWS, 2, 800, 11);
    Component(VNU_ODD, VNP_TEXT_SALVE, 7, 300, 11);
    Define(VNU_SWORD, 2, 1, VNP_TEXT_SWORD, 0, 10);
    UnlockPoints(0);
    OpenUnlocker();
    const unsigned page = Page(0);
    ASSERT_TRUE(page);
    TestLogLines log;
    List({VNU_C, VNU_SWORD, VNU_ODD});
    EXPECT_TRUE(log.Saw(L"listed item 721 is no component"));
    EXPECT_EQ((std::vector<uint32_t>{VNU_C, VNU_ODD}), Codes(GroupList(page, 0)));
    const unsigned unlock = FrameGetChild(page, VN_UITEM_CHILD_UNLOCK);
    Choose(page, 0, VNU_C);
    EXPECT_FALSE(FrameIsEnabled(unlock));

    // Kind 1 takes type 2 free unlocks first.
    TestRecord r(16);
    r.U32(4).U32(1).U32(0);     // feature 4 names unlock type 2
    m_server.Send(r);
    ASSERT_TRUE(m_session->RunUntil([&] { return UiAccountFeatureCount(2) == 1; }));
    Step();
    EXPECT_TRUE(FrameIsEnabled(unlock));

    Choose(page, 0, VNU_ODD);
    EXPECT_TRUE(log.Saw(L"targets item type 7, no price"));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(page, VN_UITEM_CHILD_PRICE)));
    EXPECT_FALSE(FrameIsEnabled(unlock));
}

// The groups keep 60 of height: as the window gets shorter the summary
// (shown while the account holds free unlocks) goes first, then the
// detail; the groups then take their places.
TEST_F(QvUiVendorUnlockItem, ShortWindowHidesSummaryThenDetail) {
    Component(VNU_A, VNP_TEXT_SWORD, 0, 500, 1);
    Deliver({0xB8, VNP_AGENT, 1, 0, 0});
    UnlockPoints(600);
    TestRecord r(16);
    r.U32(4).U32(1).U32(0);
    m_server.Send(r);
    ASSERT_TRUE(m_session->RunUntil([&] { return UiAccountFeatureCount(2) == 1; }));
    OpenUnlocker();
    const unsigned page = Page(0);
    ASSERT_TRUE(page);
    List({VNU_A});
    Choose(page, 1, VNU_A);
    const unsigned summary = FrameGetChild(page, VN_UITEM_CHILD_SUMMARY);
    const unsigned detail = FrameGetChild(page, VN_UITEM_CHILD_DETAIL);
    const unsigned groups = FrameGetChild(page, VN_UITEM_CHILD_LIST);
    ResizeWindow(420, 700);
    EXPECT_TRUE(FrameIsShown(summary));
    EXPECT_TRUE(FrameIsShown(detail));
    EXPECT_GE(HeightOf(groups), 60.0f);
    float lowestSummary = 0, lowestDetail = 0;
    for (float h = 700; h >= 150; h -= 10) {
        ResizeWindow(420, h);
        const bool withSummary = FrameIsShown(summary), withDetail = FrameIsShown(detail);
        EXPECT_TRUE(withDetail || !withSummary) << h;
        if (withDetail) {
            EXPECT_GE(HeightOf(groups), 60.0f) << h;
            lowestDetail = h;
        }
        if (withSummary)
            lowestSummary = h;
    }
    EXPECT_GT(lowestSummary, 0.0f);
    EXPECT_GT(lowestDetail, 0.0f);
    EXPECT_LT(lowestDetail, lowestSummary);
    EXPECT_FALSE(FrameIsShown(detail));
    EXPECT_GT(HeightOf(groups), 0.0f);
    ResizeWindow(420, 700);
    EXPECT_TRUE(FrameIsShown(summary));
    EXPECT_TRUE(FrameIsShown(detail));
}
