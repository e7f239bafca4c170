// The merchant item entry and quantity edit on the screen harness, the
// item client fed by the test game server.  Entries: rows show the item's
// picture and name with a tip and hover highlight, the detail form its
// description without either; clicks raise 7 and 8; a derived entry's
// operations run in place of the base's, and refreshes happen only when
// something shown changed; ids the client does not know show nothing and
// assert nothing.  The quantity edit: the clamp as a table (step 0 and a
// maximum below the step included), and the control driven by typing and
// by its arrows, raising 6 only for the player's changes.  Screenshot
// "vendor_item.bmp": two rows, one selected, and the detail panel with its
// quantity edit.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/controls/ctledit.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frameform.h"
#include "engine/text/text.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemclimsg.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frametip.h"
#include "engine/frame/frametext.h"
#include "qv/char/cli/charclimerchant.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/controls/gmctlitemimage.h"
#include "qv/ui/game/controls/gmctlselection.h"
#include "qv/ui/game/vendor/vnitem.h"
#include "qv/ui/uiart.h"
#include "qv/ui/uictleditbox.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/game/vendor/vnquantity.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"
#include "support/screentest.h"
#include "support/testgamesrv.h"
#include "support/testuidata.h"

namespace {

enum : uint32_t {
    VNITEM_TEST_SWORD = 40,
    VNITEM_TEST_SHIELD = 41,
    VNITEM_TEST_EQUIP_BAG = 90,
};

// A derived entry as a page makes one: its name flags add 0x100, and every
// refresh is counted with its argument.
struct VnItemTestCounts {
    unsigned refreshes = 0;
    unsigned changed = 0;
    unsigned flags = 0;
};
VnItemTestCounts s_vnItemTest;

class VnItemTestEntry : public VnItemEntry {
public:
    void AdjustNameFlags(unsigned* flags) override {
        VnItemEntry::AdjustNameFlags(flags);
        *flags |= 0x100;
        s_vnItemTest.flags = *flags;
    }
    void Refresh(bool itemChanged) override {
        ++s_vnItemTest.refreshes;
        s_vnItemTest.changed += itemChanged ? 1 : 0;
        VnItemEntry::Refresh(itemChanged);
    }
};

// Counts the service announcements the character client broadcasts.
unsigned s_vnItemAnnounced;
int VnItemTestAnnounceProbe(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == CHAR_UI_MERCHANT_OPEN) {
        ++s_vnItemAnnounced;
        return 0;
    }
    return FrameDefProc(hdr, param1, param2);
}

int VnItemTestEntryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<VnItemTestEntry>(hdr, param1, param2);
}

// The screen harness with the item client fed by the test game server
// over the client's real game connection (the player's inventory made at
// setup), the strings the entries show and the merchant forms.
class QvUiVendorItem : public ScreenTest {
protected:
    enum : uint32_t { INV = 1 };

    QvUiVendorItem() { m_stringsPerFile = 32768; }
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        PrefInitialize();   // the item picture reads the rarity colour flag
        // The names, and the wrapping of a composed name (plain, and with
        // the display count).
        std::vector<std::wstring> strings(m_stringsPerFile);
        for (unsigned i = 0; i < strings.size(); ++i)
            strings[i] = L"Text " + std::to_wstring(i);
        strings[1] = L"";
        strings[1044] = L"Quantity";
        strings[2357] = L"%num1% %str1%";
        strings[2365] = L"%str1%";
        strings[5000] = L"Iron Sword";
        strings[5002] = L"Bronze Shield";
        SetStrings(0, strings);
        const std::wstring forms = m_dir.file(L"vendorforms.txt");
        const std::wstring text = std::wstring(1, (wchar_t)0xFEFF) + TestUiVendorForms();
        FILE* f = _wfopen(forms.c_str(), L"wb");
        ASSERT_TRUE(f);
        fwrite(text.data(), sizeof(wchar_t), text.size(), f);
        fclose(f);
        FrameLoadFormFile(forms.c_str());
        // The art of the picture: the highlights behind the rows, the edit
        // box and the spinner's arrows.
        for (uint32_t id : {(uint32_t)UI_ART_HIGHLIGHT_FILE, (uint32_t)UI_ART_SELECTED_FILE,
                            (uint32_t)UI_ART_SELECTED_HIGHLIGHT_FILE, (uint32_t)UI_EDITBOX_ART_PLAIN,
                            (uint32_t)UI_EDITBOX_ART_FOCUSED})
            ASSERT_TRUE(TestWriteArt(id, 32, 32, [id](unsigned x, unsigned y) {
                const bool edge = x < 3 || y < 3 || x > 28 || y > 28;
                return id == UI_ART_SELECTED_FILE || id == UI_ART_SELECTED_HIGHLIGHT_FILE
                           ? (edge ? 0xFFE0C060u : 0x40E0C060u)
                       : id == UI_ART_HIGHLIGHT_FILE ? (edge ? 0xFF8090A0u : 0x208090A0u)
                                                     : (edge ? 0xFF607080u : 0xFF202830u);
            }));
        ASSERT_TRUE(TestWriteCellArt(UI_ART_SCROLL_ARROWS_V, 64, 16, 16, 16,
                                     [](unsigned cell) { return cell % 2 ? 0xFFA0A8B0u : 0xFFD0D8E0u; }));
        ItemCliSetRecvHook(CountHook);
        m_session = new TestGameSession(m_context->Get(), m_server.Port());
        ASSERT_TRUE(m_session->Connect(m_server));
        Item([&] { m_server.SendInventory(INV); });
        Define(VNITEM_TEST_SWORD, 1, 5000);
        Define(VNITEM_TEST_SHIELD, 1, 5002);
        s_vnItemTest = VnItemTestCounts();
    }
    void TearDown() override {
        delete m_session;
        m_session = nullptr;
        ItemCliSetRecvHook(nullptr);
        FormResetAll();
        ScreenTest::TearDown();
        PrefShutdown();
    }
    static unsigned& Seen() {
        static unsigned seen;
        return seen;
    }
    static int CountHook(const void*, void*) {
        ++Seen();
        return 1;
    }
    // An item message, waited for until the item client has handled it.
    void Item(const std::function<void()>& send) {
        const unsigned seen = Seen();
        send();
        ASSERT_TRUE(m_session->RunUntil([&] { return Seen() > seen; }));
    }
    void Define(uint32_t item, uint32_t quantity, unsigned nameId) {
        const std::wstring name = TextEncodeId(nameId);
        Item([&] { m_server.SendItemDetail(item, 2, quantity, name.c_str()); });
    }
    unsigned Row(const char* name, uint32_t item, FrameRectF rect, unsigned styles = VN_ITEM_STYLE_FORM) {
        VnItemInfo info = {item};
        return Create(name, VnItemProc, rect, styles, item ? &info : nullptr);
    }
    // The decoded name of an entry.
    std::wstring Name(unsigned entry) { return MlTextOf(FrameGetChild(entry, VN_ITEM_CHILD_NAME)); }
    static unsigned SelectionState(unsigned entry) {
        return (unsigned)FrameSendMessage(FrameGetChild(entry, VN_ITEM_CHILD_SELECTION), GM_CTL_SELECTION_MSG_GET_STATE,
                                          0, 0);
    }
    static std::wstring EditText(unsigned quantity) {
        wchar_t text[32] = {};
        CtlEditGetText(FrameGetChild(quantity, VN_QUANTITY_CHILD_EDIT), 32, text);
        return text;
    }
    // The values of the quantity edit's notifications 6 since the last call.
    std::vector<uintptr_t> Changes(unsigned quantity) {
        std::vector<uintptr_t> values;
        for (const Notification& n : m_notifications)
            if (n.frameId == quantity && n.notifyId == VN_QUANTITY_NOTIFY_CHANGED)
                values.push_back(n.value1);
        m_notifications.clear();
        return values;
    }
    // The spinner's arrow nearer its top (up) or bottom (down) edge.
    void Arrow(unsigned quantity, bool up) {
        const FrameRectF r = RectOf(FrameGetChild(quantity, VN_QUANTITY_CHILD_SPINNER));
        const float y = up ? r.y1 - (r.y1 - r.y0) / 4 : r.y0 + (r.y1 - r.y0) / 4;
        Click((r.x0 + r.x1) / 2, y);
        Step();
    }

    TestGameServer m_server;
    TestGameSession* m_session = nullptr;
};

}  // namespace

// Two rows and the detail panel: names composed by the item client, the
// row's tip and hover highlight, the detail form's description view and no
// tip, selection by messages 71 and 70, clicks raising 7 and double clicks
// 8.  Writes "vendor_item.bmp".
TEST_F(QvUiVendorItem, RowsAndDetailShowTheItem) {
    const unsigned sword = Row("sword", VNITEM_TEST_SWORD, {40, 600, 320, 640});
    const unsigned shield = Row("shield", VNITEM_TEST_SHIELD, {40, 556, 320, 596});
    const unsigned detail =
        Row("detail", VNITEM_TEST_SWORD, {360, 440, 680, 640}, VN_ITEM_STYLE_FORM | VN_ITEM_STYLE_DETAIL);
    const VnQuantityCreate edit = {5, 12, 13};
    const unsigned quantity = Create("quantity", VnQuantityProc, {360, 400, 560, 428}, 0, (void*)&edit);
    ASSERT_TRUE(sword && shield && detail && quantity);

    const std::wstring swordName = Name(sword);
    EXPECT_NE(std::wstring::npos, swordName.find(L"Iron Sword")) << std::string(swordName.begin(), swordName.end());
    EXPECT_NE(std::wstring::npos, Name(shield).find(L"Bronze Shield"));
    EXPECT_NE(std::wstring::npos, Name(detail).find(L"Iron Sword"));
    EXPECT_EQ(VNITEM_TEST_SHIELD, VnItemGetItemId(shield));
    VnItemInfo info = {0};
    VnItemGetItemInfo(sword, &info);
    EXPECT_EQ(VNITEM_TEST_SWORD, info.itemId);
    unsigned shown = 0;
    FrameSendMessage(FrameGetChild(sword, VN_ITEM_CHILD_IMAGE), GM_CTL_ITEM_MSG_GET_ITEM, 0, (uintptr_t)&shown);
    EXPECT_EQ(VNITEM_TEST_SWORD, shown);
    EXPECT_TRUE(FrameHasTip(sword));
    EXPECT_FALSE(FrameHasTip(detail));
    const unsigned desc = FrameGetChild(detail, VN_ITEM_CHILD_DESC);
    ASSERT_NE(0u, desc);
    EXPECT_NE(0u, CtlViewGetPage(desc));
    EXPECT_EQ(0u, FrameGetChild(sword, VN_ITEM_CHILD_DESC));
    // The form placed the children: the name right of the picture.
    EXPECT_GT(RectOf(FrameGetChild(sword, VN_ITEM_CHILD_NAME)).x0,
              RectOf(FrameGetChild(sword, VN_ITEM_CHILD_IMAGE)).x1 - 1);

    FrameSendMessage(shield, VN_ITEM_MSG_SELECT, 0, 0);
    EXPECT_EQ(2u, SelectionState(shield) & 2);
    // The pointer comes onto the row from outside it: a move that does not
    // change the pointer's place starts no hover.
    MouseMove(CentreOf(detail).x, CentreOf(detail).y);
    Step();
    MouseMove(CentreOf(sword).x, CentreOf(sword).y);
    EXPECT_TRUE(StepUntil([&] { return (SelectionState(sword) & 1) != 0; })) << "no hover on the row";
    MouseMove(CentreOf(detail).x, CentreOf(detail).y);
    EXPECT_TRUE(StepUntil([&] { return (SelectionState(sword) & 1) == 0; })) << "the row kept its hover";
    EXPECT_EQ(0u, SelectionState(detail) & 1);
    SaveScreen(Screen(), "vendor_item.bmp");
    FrameSendMessage(shield, VN_ITEM_MSG_DESELECT, 0, 0);
    EXPECT_EQ(0u, SelectionState(shield) & 2);

    Trace();
    Click(sword);
    const FramePointF at = CentreOf(shield);
    MouseDownMsg(WM_LBUTTONDBLCLK, MK_LBUTTON, at.x, at.y);
    MouseUp(0, at.x, at.y);
    EXPECT_EQ("sword:7:0:0 shield:8:0:0", Trace());
}

// A derived entry's operations replace the base's: its name flags reach
// the composer, and its refresh runs for a new item (changed), a new
// display count and the item client's notice for its own item (not
// changed), and not for the count it already shows or another item's
// notice.  Forgetting leaves the picture; an entry made without an item
// shows nothing until message 75.
TEST_F(QvUiVendorItem, DerivedEntryRefreshesOnlyOnChange) {
    const unsigned entry = Create("entry", VnItemTestEntryProc, {40, 600, 320, 640}, VN_ITEM_STYLE_FORM);
    ASSERT_NE(0u, entry);
    EXPECT_EQ(0u, s_vnItemTest.refreshes);
    EXPECT_EQ(0u, VnItemGetItemId(entry));
    EXPECT_EQ(L"", Name(entry));

    const VnItemInfo sword = {VNITEM_TEST_SWORD};
    CtlSetValue75(entry, (uintptr_t)&sword);
    EXPECT_EQ(1u, s_vnItemTest.refreshes);
    EXPECT_EQ(1u, s_vnItemTest.changed);
    EXPECT_EQ((unsigned)VN_ITEM_NAME_FLAGS | 0x100, s_vnItemTest.flags);
    EXPECT_NE(std::wstring::npos, Name(entry).find(L"Iron Sword"));

    CtlSetValue76(entry, 3);
    EXPECT_EQ(2u, s_vnItemTest.refreshes);
    EXPECT_EQ((unsigned)VN_ITEM_NAME_FLAGS_COUNT | 0x100, s_vnItemTest.flags);
    CtlSetValue76(entry, 3);
    EXPECT_EQ(2u, s_vnItemTest.refreshes);

    Define(VNITEM_TEST_SHIELD, 2, 5002);     // another item's notice
    EXPECT_EQ(2u, s_vnItemTest.refreshes);
    Define(VNITEM_TEST_SWORD, 2, 5000);      // its own
    EXPECT_EQ(3u, s_vnItemTest.refreshes);
    EXPECT_EQ(1u, s_vnItemTest.changed);

    CtlSend72(entry);
    EXPECT_EQ(0u, VnItemGetItemId(entry));
    unsigned shown = 0;
    FrameSendMessage(FrameGetChild(entry, VN_ITEM_CHILD_IMAGE), GM_CTL_ITEM_MSG_GET_ITEM, 0, (uintptr_t)&shown);
    EXPECT_EQ(VNITEM_TEST_SWORD, shown);
    EXPECT_EQ(3u, s_vnItemTest.refreshes);
}

// Ids from the server that the item client does not hold (or holds without
// details) show no name and reach no assertion; an item that is worn gets
// the equipped mark on its picture.
TEST_F(QvUiVendorItem, UnknownItemsShowNothingAndWornItemsAreMarked) {
    AssertCapture asserts;
    Item([&] { m_server.SendItemDefine(55, 2); });      // no details
    const unsigned unknown = Row("unknown", 999, {40, 600, 320, 640});
    const unsigned bare = Row("bare", 55, {40, 556, 320, 596});
    EXPECT_EQ(L"", Name(unknown));
    EXPECT_EQ(L"", Name(bare));
    EXPECT_EQ(0u, asserts.count());

    const unsigned sword = Row("sword", VNITEM_TEST_SWORD, {40, 500, 320, 540});
    Step();
    GmCtlItemDrawn drawn;
    ASSERT_TRUE(GmCtlItemGetDrawn(FrameGetChild(sword, VN_ITEM_CHILD_IMAGE), &drawn));
    EXPECT_EQ(0u, drawn.mark);
    Item([&] { m_server.SendBag(INV, ITEM_BAG_TYPE_EQUIP, 0, VNITEM_TEST_EQUIP_BAG, 9); });
    Item([&] { m_server.SendItemPlace(INV, VNITEM_TEST_SWORD, VNITEM_TEST_EQUIP_BAG, 3); });
    ASSERT_EQ(3u, ItemCliGetItemEquipSlot(VNITEM_TEST_SWORD));
    const VnItemInfo again = {VNITEM_TEST_SWORD};
    CtlSetValue75(sword, (uintptr_t)&again);
    Step();
    ASSERT_TRUE(GmCtlItemGetDrawn(FrameGetChild(sword, VN_ITEM_CHILD_IMAGE), &drawn));
    EXPECT_EQ(4u, drawn.mark);
}

// The clamp: above the maximum the maximum (unrounded), below the step the
// step, else rounded down to a multiple of the step.  A step of 0 counts
// as 1 (no division by zero), and a maximum below the step is never
// exceeded.
TEST_F(QvUiVendorItem, QuantityClamp) {
    struct {
        uint32_t value, step, maximum, expected;
    } cases[] = {
        {13, 5, 12, 12}, {7, 5, 12, 5},  {3, 5, 12, 5},   {12, 5, 12, 10},         {10, 5, 12, 10},
        {0, 1, 250, 1},  {250, 1, 250, 250}, {0xFFFFFFFFu, 1, 0xFFFFFFFFu, 0xFFFFFFFFu}, {9, 0, 12, 9},
        {2, 5, 3, 3},
    };
    TestLogLines log;
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, VnQuantityClamp(c.value, c.step, c.maximum))
            << c.value << " step " << c.step << " maximum " << c.maximum;
    EXPECT_TRUE(log.Saw(L"step 0"));
}

// Step 5, maximum 12: created with 13 it holds 12; messages 73 and 72
// clamp silently (a maximum below the value gives the maximum itself);
// erasing the digits sets the step while the edit stays empty until the
// focus leaves (the numeric edit takes no letters or signs); the arrows step and stop at
// the ends without a notification; a step of 0 is refused.
TEST_F(QvUiVendorItem, QuantityEditClampsAndReportsOnlyThePlayersChanges) {
    const VnQuantityCreate create = {5, 12, 13};
    const unsigned quantity = Create("quantity", VnQuantityProc, {360, 400, 560, 428}, 0, (void*)&create);
    ASSERT_NE(0u, quantity);
    EXPECT_EQ(12u, VnQuantityGetValue(quantity));
    EXPECT_EQ(L"12", EditText(quantity));
    EXPECT_NE(0u, FrameGetChild(quantity, VN_QUANTITY_CHILD_LABEL));

    struct {
        unsigned msg;
        uint32_t param, value;
        const wchar_t* text;
    } silent[] = {
        {VN_QUANTITY_MSG_SET_VALUE, 7, 5, L"5"},
        {VN_QUANTITY_MSG_SET_VALUE, 3, 5, L"5"},
        {VN_QUANTITY_MSG_SET_VALUE, 12, 10, L"10"},
        {VN_QUANTITY_MSG_SET_MAXIMUM, 8, 8, L"8"},
        {VN_QUANTITY_MSG_SET_VALUE, 40, 8, L"8"},
        {VN_QUANTITY_MSG_SET_MAXIMUM, 7, 7, L"7"},
        {VN_QUANTITY_MSG_SET_MAXIMUM, 12, 5, L"5"},
    };
    for (const auto& s : silent) {
        FrameSendMessage(quantity, s.msg, s.param, 0);
        EXPECT_EQ(s.value, VnQuantityGetValue(quantity)) << s.msg << " " << s.param;
        EXPECT_EQ(s.text, EditText(quantity)) << s.msg << " " << s.param;
    }
    Step();
    EXPECT_TRUE(Changes(quantity).empty());

    // Typing: the value follows, the text stays as typed; the numeric edit
    // takes no letters or signs, so erasing the digits leaves no digits:
    // the value is the step while the edit stays empty.
    FrameSendMessage(quantity, VN_QUANTITY_MSG_SET_VALUE, 10, 0);
    const unsigned edit = FrameGetChild(quantity, VN_QUANTITY_CHILD_EDIT);
    Click(edit);
    Key(SCAN_END);
    Key(SCAN_BACKSPACE);
    Key(SCAN_BACKSPACE);
    Type(L"ab-");
    Step();
    EXPECT_EQ(5u, VnQuantityGetValue(quantity));
    EXPECT_EQ(L"", EditText(quantity));
    EXPECT_EQ(std::vector<uintptr_t>({5}), Changes(quantity));
    Type(L"11");
    Step();
    EXPECT_EQ(L"11", EditText(quantity));
    EXPECT_EQ(std::vector<uintptr_t>({10}), Changes(quantity));
    // A number past the maximum shows the maximum at once, as the value.
    Key(SCAN_BACKSPACE);
    Key(SCAN_BACKSPACE);
    Type(L"50");
    Step();
    EXPECT_EQ(12u, VnQuantityGetValue(quantity));
    EXPECT_EQ(L"12", EditText(quantity));
    EXPECT_EQ(std::vector<uintptr_t>({5, 12}), Changes(quantity));
    Key(SCAN_BACKSPACE);
    Key(SCAN_BACKSPACE);
    Type(L"11");
    Step();
    EXPECT_EQ(std::vector<uintptr_t>({5, 10}), Changes(quantity));
    Key(SCAN_ENTER);
    Step();
    EXPECT_FALSE(FrameHasFocus(edit));
    EXPECT_EQ(L"10", EditText(quantity));
    CtlSetValue73(quantity, 5);
    EXPECT_TRUE(Changes(quantity).empty());

    // The arrows: up 5 -> 10 -> 12 (the maximum), up again nothing; down
    // from 12 is 7, clamped to 5.
    Arrow(quantity, true);
    Arrow(quantity, true);
    EXPECT_EQ(12u, VnQuantityGetValue(quantity));
    EXPECT_EQ(L"12", EditText(quantity));
    Arrow(quantity, true);
    Arrow(quantity, false);
    EXPECT_EQ(5u, VnQuantityGetValue(quantity));
    EXPECT_EQ(std::vector<uintptr_t>({10, 12, 5}), Changes(quantity));

    // Step 1 at value 1: down keeps 1 without a notification.
    CtlSetValue71(quantity, 1);
    CtlSetValue73(quantity, 1);
    Arrow(quantity, false);
    EXPECT_EQ(1u, VnQuantityGetValue(quantity));
    EXPECT_TRUE(Changes(quantity).empty());

    // A step of 0 is refused: the step stays 1.
    TestLogLines log;
    CtlSetValue71(quantity, 0);
    EXPECT_TRUE(log.Saw(L"step 0 refused"));
    Arrow(quantity, true);
    EXPECT_EQ(2u, VnQuantityGetValue(quantity));
}

// A service announced with more values than the window's record holds (17
// in 0xC8's list of 16) is refused by the message layer: the connection
// closes and no announcement is broadcast.
TEST_F(QvUiVendorItem, ServiceListPastSixteenValuesIsRefused) {
    s_vnItemAnnounced = 0;
    const unsigned probe = Create("probe", VnItemTestAnnounceProbe, {0, 0, 1, 1});
    FrameRegisterMessage(probe, CHAR_UI_MERCHANT_OPEN);
    m_server.SendServiceData(CHAR_TRANSACTION_BUY, 9, {1, 2, 3});
    ASSERT_TRUE(m_session->RunUntil([] { return s_vnItemAnnounced == 1; }));
    std::vector<uint8_t> raw = {0xC8, 0, CHAR_TRANSACTION_BUY, 9, 0, 0, 0, 17, 0};
    for (int i = 0; i < 17 * 4; ++i)
        raw.push_back((uint8_t)i);
    m_server.SendRaw(raw);
    ASSERT_TRUE(m_session->RunUntil([&] { return !m_session->Closes().empty(); }));
    EXPECT_EQ(1u, s_vnItemAnnounced);
}
