// The hero unlock page in the merchant window of the real game view (its
// detail doll on the real device), the character client fed by the test
// game server.  The offer (0x78) lists the heroes, unlocked ones marked; a
// hero index past the hero table is refused; exactly the price in points
// unlocks (66 {0x0E000000 | hero}), a point less turns the price red; the
// answer turns the entry and the selection text unlocked.
#include "tests/qv/ui/game/vendor/vnpagetest.h"

#include "qv/char/cli/charcliquery.h"
#include "qv/const/constchar.h"
#include "qv/ui/game/gmdoll.h"
#include "qv/ui/game/vendor/vnunlockhero.h"
#include "qv/ui/game/vendor/vnunlockherolist.h"

namespace {

class QvUiVendorUnlockHero : public VnPageScreenTest {
protected:
    void MoreStrings(std::vector<std::wstring>& strings) override {
        strings[1070] = L"Unlock points: %num1%";
        strings[1076] = L"Unlocked";
        strings[35046] = L"Unlock";
        strings[36206] = L"Heroes";
    }
    void UnlockPoints(uint32_t points) {
        std::vector<uint32_t> words(1 + CHAR_MSG_STATS, 0);
        words[0] = 0xEA;
        words[1 + 11] = points;
        Deliver(words);
        Step();
    }
    unsigned Heroes(unsigned page) const {
        return ListOf(FrameGetChild(page, VN_UHERO_CHILD_LIST), VN_UHERO_LIST_CHILD_VIEW);
    }
    static uint32_t ColorOf(unsigned text) {
        uint32_t color = 0;
        FrameSendMessage(text, CTLTEXT_MSG_GET_COLOR, 0, (uintptr_t)&color);
        return color;
    }
    static std::wstring Stored(unsigned text) {
        TArray<wchar_t> coded;
        FrameSendMessage(text, CTLTEXT_MSG_GET_STORED, 0, (uintptr_t)&coded);
        return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
    }
    bool Requested(unsigned count) {
        return m_session->RunUntil([&] {
            MsgFlushQueueFlush(m_session->flushQueue);
            return m_server.Count(66) >= count;
        });
    }
};

}  // namespace

TEST_F(QvUiVendorUnlockHero, MainRoadUnlockAHero) {
    const uint32_t price = ConstHeroGet(5)->value;
    ASSERT_GT(price, 0u);
    UnlockPoints(price - 1);
    Deliver({0xC5, VNP_MERCHANT});
    Deliver({0xC4, CHAR_MERCHANT_HERO_UNLOCK, 0});
    Step();
    const unsigned page = Page(0);
    ASSERT_TRUE(page);
    ASSERT_TRUE(FrameHasClass(page, VnUnlockHeroProc));
    TestLogLines log;
    const unsigned seen = Seen();
    m_server.SendHeroOffer({{5, 1, 100, 0, 0}, {7, 2, 101, 0, 1}, {40, 3, 102, 0, 0}});
    ASSERT_TRUE(m_session->RunUntil([&] { return Seen() > seen; }));
    Step();
    EXPECT_TRUE(log.Saw(L"offered hero 40 is past the hero table"));
    const unsigned list = Heroes(page);
    const unsigned entry5 = CtlFrameListGetItemFrameId(list, 5), entry7 = CtlFrameListGetItemFrameId(list, 7);
    ASSERT_TRUE(entry5 && entry7);
    EXPECT_EQ(0u, CtlFrameListGetItemFrameId(list, 40));
    EXPECT_EQ(std::wstring(TextEncodeId(1076)), Stored(FrameGetChild(entry7, VN_UHERO_ENTRY_CHILD_PRICE)));
    EXPECT_EQ((uint32_t)VN_UHERO_COLOR_SHORT, ColorOf(FrameGetChild(entry5, VN_UHERO_ENTRY_CHILD_PRICE)));

    const unsigned unlock = FrameGetChild(page, VN_UHERO_CHILD_UNLOCK);
    const unsigned selection = FrameGetChild(page, VN_UHERO_CHILD_SELECTION);
    Click(entry7);
    Step();
    EXPECT_EQ((uint32_t)VN_UHERO_COLOR_UNLOCKED, ColorOf(selection));
    EXPECT_FALSE(FrameIsEnabled(unlock));
    Click(entry5);
    Step();
    EXPECT_EQ((uint32_t)VN_UHERO_COLOR_SHORT, ColorOf(selection));
    EXPECT_FALSE(FrameIsEnabled(unlock));
    const unsigned detail = FrameGetChild(FrameGetChild(page, VN_UHERO_CHILD_LIST), VN_UHERO_LIST_CHILD_DETAIL);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(detail, VN_UHERO_DETAIL_CHILD_DOLL)));
    // The detail keeps to at most half of the list control: a short window
    // hides it, a tall one shows it again.
    ResizeWindow(420, 300);
    EXPECT_FALSE(FrameIsShown(detail));
    ResizeWindow(420, 720);
    EXPECT_TRUE(FrameIsShown(detail));
    EXPECT_LE(HeightOf(detail), HeightOf(FrameGetChild(page, VN_UHERO_CHILD_LIST)) / 2);

    UnlockPoints(price);
    EXPECT_EQ((uint32_t)VN_UHERO_COLOR, ColorOf(selection));
    EXPECT_EQ((uint32_t)VN_UHERO_COLOR, ColorOf(FrameGetChild(entry5, VN_UHERO_ENTRY_CHILD_PRICE)));
    ASSERT_TRUE(FrameIsEnabled(unlock));
    m_server.On(66, [](TestGameServer& server, const TestLoginMsg&) { server.SendTransactionDone(14); });
    Click(unlock);
    ASSERT_TRUE(Requested(1));
    EXPECT_EQ(0x0E000005u, m_server.Last(66).U32(4));
    ASSERT_TRUE(m_session->RunUntil([&] { return !Sounds().empty(); }));
    Step();
    EXPECT_EQ(std::wstring(TextEncodeId(1076)), Stored(FrameGetChild(entry5, VN_UHERO_ENTRY_CHILD_PRICE)));
    EXPECT_EQ((uint32_t)VN_UHERO_COLOR_UNLOCKED, ColorOf(selection));
    EXPECT_FALSE(FrameIsEnabled(unlock));
}
