// The customize page in the merchant window of the real game view (0xC4
// {4, price 250}), the items fed by the test game server: the view offers
// the items with data flag 0x2000000 that are single units or customized
// (a stack and an item without the flag are not offered); a customized
// item is greyed with text 979 and keeps "BtnCustomize" disabled; gold
// equal to the price enables it, one less disables it at once; the button
// sends 81 {4, 250, {item}}, decoded on the server; the done answer plays
// sound 144762.
#include "tests/qv/ui/game/vendor/vnpagetest.h"

#include "qv/ui/game/vendor/vncustomize.h"

namespace {

enum : uint32_t {
    VNC_PLAIN = 700,        // single unit with the flag
    VNC_STACK = 701,        // five with the flag
    VNC_DONE = 702,         // customized already
    VNC_OTHER = 703,        // no flag
    VNC_TYPE = 2,
    VNC_PRICE = 250,
};

class QvUiVendorCustomize : public VnPageScreenTest {
protected:
    void Customized(uint32_t item, const wchar_t* owner) {
        TestRecord text(317);
        text.U32(item).Text(32, owner);
        Item([&] { m_server.Send(text); });
    }
    void OpenCustomize() {
        Deliver({0xC5, VNP_MERCHANT});
        Deliver({0xC4, CHAR_TRANSACTION_CUSTOMIZE, VNC_PRICE});
        Step();
        Step();
    }
};

}  // namespace

TEST_F(QvUiVendorCustomize, OfferedItemsPriceAndRequest) {
    Define(VNC_PLAIN, VNC_TYPE, 1, VNP_TEXT_SWORD, VN_CUSTOMIZE_ITEM_FLAG, 10);
    Define(VNC_STACK, VNC_TYPE, 5, VNP_TEXT_ARROWS, VN_CUSTOMIZE_ITEM_FLAG, 10);
    Define(VNC_DONE, VNC_TYPE, 1, VNP_TEXT_SHIELD, VN_CUSTOMIZE_ITEM_FLAG, 10);
    Define(VNC_OTHER, VNC_TYPE, 1, VNP_TEXT_STONE, 0, 10);
    Place(VNC_DONE, VNP_BAG0, 0);
    Place(VNC_PLAIN, VNP_BAG0, 1);
    Place(VNC_STACK, VNP_BAG0, 2);
    Place(VNC_OTHER, VNP_BAG0, 3);
    Customized(VNC_DONE, L"Buyer");
    Gold(VNC_PRICE);
    OpenCustomize();
    const unsigned page = Page(0);
    ASSERT_NE(0u, page);
    const unsigned inventory = FrameGetChild(page, VN_CUSTOMIZE_CHILD_INVENTORY);
    const unsigned button = FrameGetChild(page, VN_CUSTOMIZE_CHILD_CUSTOMIZE);
    ASSERT_TRUE(inventory && button);
    // Items the filter hides stay listed but are never shown.
    auto shown = [&](uint32_t item) {
        const unsigned frame = InventoryItem(inventory, 0, item);
        return frame && FrameIsShown(frame);
    };
    EXPECT_TRUE(shown(VNC_PLAIN));
    EXPECT_FALSE(shown(VNC_STACK)) << "a stack is not offered";
    EXPECT_FALSE(shown(VNC_OTHER)) << "no flag 0x2000000";
    EXPECT_TRUE(VnCustomizeFilter(VNC_STACK, nullptr));
    EXPECT_TRUE(VnCustomizeFilter(VNC_OTHER, nullptr));
    EXPECT_FALSE(VnCustomizeFilter(VNC_DONE, nullptr));
    const unsigned done = InventoryItem(inventory, 0, VNC_DONE);
    ASSERT_NE(0u, done);
    const unsigned mark = FrameGetChild(done, VN_CUSTOMIZE_ITEM_CHILD_CUSTOMIZED);
    ASSERT_NE(0u, mark);
    EXPECT_TRUE(FrameIsShown(mark));
    EXPECT_TRUE(HasText(std::wstring([&] {
                            TArray<wchar_t> coded;
                            FrameSendMessage(mark, CTLTEXT_MSG_GET_STORED, 0, (uintptr_t)&coded);
                            return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
                        }()),
                        VN_CUSTOMIZE_TEXT_CUSTOMIZED));

    Click(done);
    Step();
    EXPECT_FALSE(FrameIsEnabled(button)) << "customized already";
    Click(InventoryItem(inventory, 0, VNC_PLAIN));
    Step();
    EXPECT_TRUE(FrameIsEnabled(button)) << "gold equal to the price";
    Gold(VNC_PRICE - 1);
    Step();
    EXPECT_FALSE(FrameIsEnabled(button)) << "one gold less";
    Gold(VNC_PRICE);
    Step();
    ASSERT_TRUE(FrameIsEnabled(button));
    Click(button);
    ASSERT_TRUE(Sent(1));
    const TestGameServer::Transaction t = LastTransaction();
    EXPECT_EQ(0x51u, t.msgId);
    EXPECT_EQ((uint32_t)CHAR_TRANSACTION_CUSTOMIZE, t.kind);
    EXPECT_EQ((uint32_t)VNC_PRICE, t.goldGiven);
    EXPECT_EQ(std::vector<uint32_t>{VNC_PLAIN}, t.giveIds);
    EXPECT_FALSE(FrameIsEnabled(button)) << "pending";
    Sounds().clear();
    Deliver({0xCD, CHAR_TRANSACTION_CUSTOMIZE});
    Step();
    ASSERT_FALSE(Sounds().empty());
    EXPECT_EQ(SoundName(VN_CUSTOMIZE_SOUND_DONE), Sounds().back());
}
