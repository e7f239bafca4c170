// The collector page in the merchant window of the real game view, the
// item client fed by the test game server.  Trophies match the sample by
// item definition; the missing count follows the bags; collecting hands
// over the stacks smallest first, the last in part (84 with the amounts),
// or one whole stack (81).  A collector without a sample takes nothing and
// enables as soon as a reward is chosen; a text that is no valid coded
// string is not shown; an item placed twice counts once.
#include "tests/qv/ui/game/vendor/vnpagetest.h"

#include "engine/text/textcoded.h"
#include "qv/ui/game/vendor/vncollect.h"

namespace {

enum : uint32_t {
    VNCO_SAMPLE = 880,
    VNCO_REWARD_A = 881,
    VNCO_REWARD_B = 882,
    VNCO_STACK = 890,           // trophies from here on
    VNCO_KIND = 77,
    VNCO_KIND_OTHER = 78,
};

class QvUiVendorCollect : public VnPageScreenTest {
protected:
    void MoreStrings(std::vector<std::wstring>& strings) override {
        strings[968] = L"Collector";
        strings[969] = L"%num1% more %str1% needed";
        strings[970] = L"Trade";
        strings[971] = L"Take";
        strings[5010] = L"Bring me trophies.";
    }
    // An item of a definition (kind) with a quantity.
    void Kinded(uint32_t item, uint32_t kind, uint32_t quantity, unsigned nameId) {
        const std::wstring name = TextEncodeId(nameId);
        Item([&] { m_server.SendItemDetail(item, 2, quantity, name.c_str(), 0, kind, 10); });
    }
    void Trophy(uint32_t item, uint32_t kind, uint32_t quantity, uint32_t slot) {
        Kinded(item, kind, quantity, VNP_TEXT_STONE);
        Place(item, VNP_BAG0, slot);
    }
    // The collector named, its sample (0: none) and rewards, and its text.
    void OpenCollector(uint32_t sample, const std::vector<uint32_t>& rewards, const wchar_t* text) {
        Deliver({0xC5, VNP_MERCHANT});
        std::vector<uint32_t> list = {sample};
        list.insert(list.end(), rewards.begin(), rewards.end());
        m_server.SendListPiece(list);
        const unsigned seen = Seen();
        m_server.SendServiceList(CHAR_TRANSACTION_COLLECT, text);
        ASSERT_TRUE(m_session->RunUntil([&] { return Seen() > seen; }));
        Step();
        // The count may have moved with the list piece (sent just before):
        // the page is waited for as it comes.
        ASSERT_TRUE(m_session->RunUntil([&] {
            Step();
            return Page(0) != 0;
        }));
    }
    unsigned Row(unsigned page, uint32_t item) const {
        return CtlFrameListGetItemFrameId(ListOf(page, VN_COLLECT_CHILD_LIST), item);
    }
};

}  // namespace

// Stacks taken smallest first, the last in part.
TEST(QvUiVendorCollectTables, TrophiesTaken) {
    struct {
        std::vector<VnCollectTake> stacks;
        uint32_t needed;
        std::vector<VnCollectTake> taken;
    } cases[] = {
        {{{1, 3}, {2, 1}, {3, 4}}, 5, {{2, 1}, {1, 3}, {3, 1}}},
        {{{1, 5}}, 5, {{1, 5}}},
        {{{1, 2}, {2, 2}}, 5, {}},
        {{{1, 7}, {2, 0}, {3, 2}}, 4, {{3, 2}, {1, 2}}},
    };
    for (const auto& c : cases) {
        const std::vector<VnCollectTake> taken = VnCollectChooseTrophies(c.stacks, c.needed);
        ASSERT_EQ(c.taken.size(), taken.size()) << c.needed;
        for (size_t i = 0; i < taken.size(); ++i) {
            EXPECT_EQ(c.taken[i].item, taken[i].item);
            EXPECT_EQ(c.taken[i].amount, taken[i].amount);
        }
    }
}

// Needing 5 with stacks of 3, 1 and 4 (and one of another kind): the
// missing text goes when the last stack arrives; the reward chosen, the
// stacks of 1 and 3 go whole and 1 of the 4: 84 {2, {1, 3, 4}, {1, 3, 1},
// {reward}}.  The answer plays 144760.  Then with one stack of 5 only it
// goes whole (81).  The same trophy placed twice counts once.
TEST_F(QvUiVendorCollect, CollectTakesSmallestStacksFirst) {
    enum : uint32_t { S3 = VNCO_STACK, S1 = VNCO_STACK + 1, S4 = VNCO_STACK + 2, OTHER = VNCO_STACK + 3 };
    Kinded(VNCO_SAMPLE, VNCO_KIND, 5, VNP_TEXT_ARROWS);
    Kinded(VNCO_REWARD_A, 1, 1, VNP_TEXT_SWORD);
    Kinded(VNCO_REWARD_B, 2, 1, VNP_TEXT_SHIELD);
    Trophy(S3, VNCO_KIND, 3, 0);
    Trophy(S1, VNCO_KIND, 1, 1);
    Trophy(OTHER, VNCO_KIND_OTHER, 9, 3);
    m_server.ScriptTransactionAnswers(0);
    OpenCollector(VNCO_SAMPLE, {VNCO_REWARD_A, VNCO_REWARD_B}, TextEncodeId(5010));
    const unsigned page = Page(0);
    ASSERT_TRUE(page);
    ASSERT_TRUE(FrameHasClass(page, VnCollectPageProc));
    const unsigned text = FrameGetChild(page, VN_COLLECT_CHILD_TEXT);
    EXPECT_EQ(L"Bring me trophies.", MlTextOf(text));
    const unsigned missing = FrameGetChild(page, VN_COLLECT_CHILD_MISSING);
    const unsigned collect = FrameGetChild(page, VN_COLLECT_CHILD_COLLECT);
    EXPECT_TRUE(FrameIsShown(missing));
    EXPECT_EQ(0u, TextOf(missing).find(L"1 more"));
    Click(Row(page, VNCO_REWARD_A));
    Step();
    EXPECT_FALSE(FrameIsEnabled(collect));

    TestLogLines log;
    Trophy(S4, VNCO_KIND, 4, 2);
    Step();
    EXPECT_FALSE(FrameIsShown(missing));
    EXPECT_TRUE(FrameIsEnabled(collect));
    // The same placement told twice.
    const uint32_t placed[4] = {ItemCliGetLocalInventoryId(), S4, 0, 2};
    FrameBroadcastMessage(ITEM_UI_ITEM_PLACED, (uintptr_t)placed, 0);
    EXPECT_TRUE(log.Saw(L"placed twice"));

    Click(collect);
    ASSERT_TRUE(Sent(1));
    TestGameServer::Transaction t = LastTransaction();
    EXPECT_EQ(0x54u, t.msgId);
    EXPECT_EQ((uint32_t)CHAR_TRANSACTION_COLLECT, t.kind);
    EXPECT_EQ((std::vector<uint32_t>{S1, S3, S4}), t.giveIds);
    EXPECT_EQ((std::vector<uint32_t>{1, 3, 1}), t.giveCounts);
    EXPECT_EQ(std::vector<uint32_t>{VNCO_REWARD_A}, t.recvIds);
    ASSERT_TRUE(m_session->RunUntil([&] { return !Sounds().empty(); }));
    EXPECT_EQ(std::vector<std::wstring>{SoundName(VN_COLLECT_SOUND_DONE)}, Sounds());

    // Only a stack of 5 left: it goes whole.
    for (uint32_t item : {(uint32_t)S1, (uint32_t)S3, (uint32_t)S4})
        Item([&] { m_server.SendItemRemove(VNP_INV, item); });
    Step();
    EXPECT_TRUE(FrameIsShown(missing));
    EXPECT_FALSE(FrameIsEnabled(collect));
    Trophy(VNCO_STACK + 4, VNCO_KIND, 5, 4);
    Step();
    ASSERT_TRUE(FrameIsEnabled(collect));
    Click(collect);
    ASSERT_TRUE(Sent(2));
    t = LastTransaction();
    EXPECT_EQ(0x51u, t.msgId);
    EXPECT_EQ(std::vector<uint32_t>{VNCO_STACK + 4}, t.giveIds);
}

// No sample: the button takes a reward as soon as one is chosen (the
// list's first at once; 81 with no items given); a text that is no valid coded string is not shown.
TEST_F(QvUiVendorCollect, NoSampleAndABadText) {
    Kinded(VNCO_REWARD_A, 1, 1, VNP_TEXT_SWORD);
    const wchar_t bad[] = {0x0108, 0x0101, 0x0001, 0};
    ASSERT_FALSE(TextValidateCoded(bad));
    TestLogLines log;
    OpenCollector(0, {VNCO_REWARD_A}, bad);
    const unsigned page = Page(0);
    ASSERT_TRUE(page);
    EXPECT_TRUE(log.Saw(L"no valid coded string"));
    TArray<wchar_t> coded;
    CtlTextMlGetCodedText(FrameGetChild(page, VN_COLLECT_CHILD_TEXT), &coded);
    EXPECT_TRUE(!coded.Count() || !coded[0]);
    EXPECT_EQ(0u, FrameGetChild(page, VN_COLLECT_CHILD_MISSING));
    // The list chooses its first reward at once: enough for a collector
    // that wants nothing.
    const unsigned collect = FrameGetChild(page, VN_COLLECT_CHILD_COLLECT);
    EXPECT_EQ((uint32_t)VNCO_REWARD_A, VnItemGetItemId(FrameGetChild(page, VN_COLLECT_CHILD_DETAIL)));
    ASSERT_TRUE(FrameIsEnabled(collect));
    Click(collect);
    ASSERT_TRUE(Sent(1));
    const TestGameServer::Transaction t = LastTransaction();
    EXPECT_EQ(0x51u, t.msgId);
    EXPECT_TRUE(t.giveIds.empty());
    EXPECT_EQ(std::vector<uint32_t>{VNCO_REWARD_A}, t.recvIds);
}

// The rewards keep 90 of height: the detail panel (104 high) gives way to
// the list in a short window and comes back in a tall one.
TEST_F(QvUiVendorCollect, ShortWindowHidesTheDetail) {
    Kinded(VNCO_REWARD_A, 1, 1, VNP_TEXT_SWORD);
    OpenCollector(0, {VNCO_REWARD_A}, TextEncodeId(5010));
    const unsigned page = Page(0);
    ASSERT_TRUE(page);
    const unsigned detail = FrameGetChild(page, VN_COLLECT_CHILD_DETAIL);
    const unsigned list = FrameGetChild(page, VN_COLLECT_CHILD_LIST);
    ResizeWindow(420, 600);
    EXPECT_TRUE(FrameIsShown(detail));
    EXPECT_GE(HeightOf(list), 90.0f);
    EXPECT_NEAR(104.0f, HeightOf(detail), 0.5f);
    bool hidden = false;
    for (float h = 600; h >= 200; h -= 10) {
        ResizeWindow(420, h);
        if (FrameIsShown(detail)) {
            EXPECT_GE(HeightOf(list), 90.0f) << h;
        } else {
            hidden = true;
            EXPECT_LT(HeightOf(list), 90.0f + 104.0f + 8.0f) << h;
        }
    }
    EXPECT_TRUE(hidden);
    ResizeWindow(420, 600);
    EXPECT_TRUE(FrameIsShown(detail));
}
