// The merchant pages' screen fixture, for every test that drives a merchant
// purchase or sale through the real game view: the game view made, a
// merchant agent named "Mara" and the player's controlled character in the
// world, the player's inventory (one carried bag made from a bag item, the
// equipment bag) fed by the test game server over the client's real game
// connection, the strings, forms and art the pages show, and the sounds
// the interface asked for.  OpenMerchant announces the buy page (0xCB with
// the goods and a factor) and the sell page (0xC4) as a merchant does.
#pragma once
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlpage.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/frameform.h"
#include "engine/frame/frametext.h"
#include "engine/text/text.h"
#include "net/msg/msgconn.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemclimsg.h"
#include "qv/ui/game/gmgold.h"
#include "qv/ui/game/gmview.h"
#include "qv/ui/game/gmwindows.h"
#include "qv/ui/game/vendor/vnbag.h"
#include "qv/ui/game/vendor/vnbuy.h"
#include "qv/ui/game/vendor/vncraft.h"
#include "qv/ui/game/vendor/vnframe.h"
#include "qv/ui/game/vendor/vnitem.h"
#include "qv/ui/game/vendor/vnplayerinventory.h"
#include "qv/ui/game/vendor/vnprofessionbutton.h"
#include "qv/ui/game/vendor/vnquantity.h"
#include "qv/ui/game/vendor/vnsell.h"
#include "qv/ui/game/vendor/vnunlockitem.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uigame.h"
#include "support/testsupport.h"
#include "support/testuidata.h"
#include "tests/qv/ui/game/gmviewtest.h"

class VnPageScreenTest : public GmViewScreenTest {
protected:
    enum : uint32_t {
        VNP_TEAM = 1,
        VNP_PLAYER = 3,
        VNP_AGENT = 40,
        VNP_MERCHANT = 41,
        VNP_MERCHANT_PLAYER = 4,
        VNP_INV = 7,
        VNP_BAG0 = 100,             // the bag of carried slot 0
        VNP_BAG0_ITEM = 300,        // the item it is made from
        VNP_EQUIP_BAG = 101,
        VNP_BAG0_SIZE = 12,
        VNP_NEW_ITEMS = 900,        // ids of the items the merchant hands over
        VNP_NEW_SLOT = 8,           // and their first slot in bag 0
        // Texts of the items' names.
        VNP_TEXT_SWORD = 5000,
        VNP_TEXT_SALVE = 5001,
        VNP_TEXT_SHIELD = 5002,
        VNP_TEXT_BAG = 5003,
        VNP_TEXT_ARROWS = 5004,
        VNP_TEXT_STONE = 5005,
    };

    VnPageScreenTest() { m_stringsPerFile = 40000; }

    void BeforeWorld() override {
        m_start = 1000;
        m_ground = 0;
        m_world.m_syncTextures = false;
        std::vector<std::wstring> strings(m_stringsPerFile);
        strings[3] = L"Someone";
        strings[4] = L"%num1%";
        strings[8] = L"%str1%";
        strings[25] = L"Yes";
        strings[26] = L"No";
        strings[765] = L"Gold";
        strings[766] = L"Platinum";
        strings[964] = L"Buy";
        strings[965] = L"Choose a good and how many.";
        strings[967] = L"Leave";
        strings[1041] = L"%str1% (empty)";
        strings[1042] = L"Equipped";
        strings[1043] = L"Gold:";
        strings[1044] = L"x%num1%";
        strings[1045] = L"Sell";
        strings[1046] = L"Choose an item to sell.";
        strings[1083] = L"You cannot afford that.";
        strings[1084] = L"The merchant refused.";
        strings[2365] = L"%str1%";
        strings[31685] = L"gold";
        strings[36303] = L"Sell %str1%? You may want to keep it.";
        strings[VNP_TEXT_SWORD] = L"Iron Sword";
        strings[VNP_TEXT_SALVE] = L"Healing Salve";
        strings[VNP_TEXT_SHIELD] = L"Bronze Shield";
        strings[VNP_TEXT_BAG] = L"Leather Bag";
        strings[VNP_TEXT_ARROWS] = L"Arrows";
        strings[VNP_TEXT_STONE] = L"Whetstone";
        MoreStrings(strings);
        SetStrings(0, strings);
        const std::wstring forms = m_dir.file(L"vendorpageforms.txt");
        const std::wstring text = std::wstring(1, (wchar_t)0xFEFF) + TestUiVendorForms() + TestUiVendorPageForms();
        FILE* f = _wfopen(forms.c_str(), L"wb");
        ASSERT_TRUE(f);
        fwrite(text.data(), sizeof(wchar_t), text.size(), f);
        fclose(f);
        FrameLoadFormFile(forms.c_str());
        // The art of the data set the pages show, as the development data
        // set has it.
        TestUiDataOptions art;
        art.languages.clear();
        art.form = false;
        art.fonts = false;
        const TestUiFiles files = TestUiDataBuild(art);
        for (unsigned id : {(unsigned)VN_BAG_ART, (unsigned)VN_BAG_ART_HOVER, (unsigned)GM_GOLD_ART,
                            (unsigned)VN_PROF_BUTTON_ART, (unsigned)VN_PROF_BUTTON_ART_CHECK,
                            (unsigned)VN_PROF_BUTTON_ART_HIGHLIGHT, (unsigned)VN_CRAFT_ELEMENT_ART,
                            (unsigned)VN_CRAFT_SKILL_POINT_ART, (unsigned)VN_UITEM_TYPE_ART,
                            (unsigned)VN_UITEM_TYPE_ART_HIGHLIGHT,
                            (unsigned)UI_DLG_ART_BODY, (unsigned)UI_DLG_ART_BODY_TITLED})
            ASSERT_TRUE(WriteDataFile(id, files.at(id)));
        for (uint32_t id : {(uint32_t)UI_DLG_ART_BODY_SIZE_BOTH, (uint32_t)UI_DLG_ART_TITLE, (uint32_t)UI_DLG_ART_CLOSE})
            ASSERT_TRUE(TestWriteArt(id, 128, 128, [id](unsigned, unsigned) {
                return id == UI_DLG_ART_BODY_SIZE_BOTH ? 0xFF303848u : 0xFF506080u;
            }));
        Sounds().clear();
        UiSetPlaySoundHook(SoundHook);
    }
    // The strings of a page's own tests, added to the fixture's.
    virtual void MoreStrings(std::vector<std::wstring>&) {}
    void BeforeGame() override { ItemCliSetRecvHook(GmViewTestWorld::SeenHook); }
    void SetUp() override {
        GmViewScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        FrameBroadcastMessage(UI_MSG_GAME_VIEW_CREATE, 0, 0);
        m_view = FrameGetChild(m_game, UI_GAME_CHILD_GAME_VIEW);
        ASSERT_NE(0u, m_view);
        EnterAgent(VNP_MERCHANT, VNP_MERCHANT_PLAYER, 100, 0, VNP_TEAM);
        DeliverRecord(PlayerRecord(VNP_MERCHANT_PLAYER, VNP_MERCHANT, L"Mara"));
        Deliver({0xF3, VNP_TEAM});
        EnterAgent(VNP_AGENT, VNP_PLAYER, 0, 0, VNP_TEAM);
        Deliver({0x23, VNP_AGENT, 1});
        DeliverRecord(PlayerRecord(VNP_PLAYER, VNP_AGENT, L"Buyer"));
        Item([&] { m_server.SendInventory(VNP_INV); });
        Define(VNP_BAG0_ITEM, 0, 1, VNP_TEXT_BAG, 0, 5);
        Item([&] { m_server.SendBag(VNP_INV, ITEM_BAG_TYPE_BASIC, 0, VNP_BAG0, VNP_BAG0_SIZE, VNP_BAG0_ITEM); });
        Item([&] { m_server.SendBag(VNP_INV, ITEM_BAG_TYPE_EQUIP, 0, VNP_EQUIP_BAG, 9); });
        Step();
    }
    void AfterWorld() override {
        ItemCliSetRecvHook(nullptr);
        UiSetPlaySoundHook(nullptr);
        FormResetAll();
    }

    static bool WriteDataFile(unsigned fileId, const std::vector<uint8_t>& bytes) {
        HFile file = FileOpenDefaultArchive(fileId, FILE_OPEN_WRITE, nullptr);
        if (!file)
            return false;
        FileWrite(file, bytes.data(), (unsigned)bytes.size());
        HandleClose(file);
        return true;
    }
    static std::vector<std::wstring>& Sounds() {
        static std::vector<std::wstring> sounds;
        return sounds;
    }
    static void SoundHook(const wchar_t* name, bool) { Sounds().push_back(name ? name : L""); }
    static std::wstring SoundName(unsigned fileId) {
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdToPath(fileId, path);
        return path;
    }

    // ---- the server's messages ----
    // An item message, waited for until the item client has handled it.
    void Item(const std::function<void()>& send) {
        const unsigned seen = Seen();
        send();
        ASSERT_TRUE(m_session->RunUntil([&] { return Seen() > seen; }));
    }
    // An item with its detail: type, quantity, name text, data flags, value.
    void Define(uint32_t item, uint32_t type, uint32_t quantity, unsigned nameId, uint32_t flags, uint32_t value) {
        const std::wstring name = TextEncodeId(nameId);
        Item([&] { m_server.SendItemDetail(item, type, quantity, name.c_str(), flags, 0, value); });
    }
    void Place(uint32_t item, uint32_t bagId, uint32_t slot) {
        Item([&] { m_server.SendItemPlace(VNP_INV, item, bagId, slot); });
    }
    void Gold(uint32_t carried) {
        const uint32_t now = ItemCliGetGold();
        if (carried > now)
            Item([&] { m_server.SendGoldAdd(VNP_INV, carried - now); });
        else if (carried < now)
            Item([&] { m_server.SendGoldTake(VNP_INV, now - carried); });
        ASSERT_EQ(carried, ItemCliGetGold());
    }
    // The merchant named, its goods with a factor (buy page) and the sell
    // page announced.
    void OpenMerchant(const std::vector<uint32_t>& goods, float factor, bool sell = true) {
        Deliver({0xC5, VNP_MERCHANT});
        if (!goods.empty())
            m_server.SendListPiece(goods);
        const unsigned seen = Seen();
        m_server.SendServiceFactor(CHAR_TRANSACTION_BUY, factor);
        ASSERT_TRUE(m_session->RunUntil([&] { return Seen() > seen; }));
        if (sell)
            Deliver({0xC4, CHAR_TRANSACTION_SELL, 0});
        Step();
    }

    // ---- the window ----
    unsigned Window() const { return DialogGetFrame(m_view, DLG_VENDOR); }
    unsigned Page(int code) const {
        const unsigned window = Window();
        const unsigned pages = window ? FrameGetChild(window, VN_FRAME_CHILD_PAGES) : 0;
        unsigned page = 0;
        if (pages)
            FrameSendMessage(pages, CTL_PAGE_MSG_FRAME, (uintptr_t)code, (uintptr_t)&page);
        return page;
    }
    // Shows a page by a click on its tab.
    void ShowPage(int code) {
        const unsigned pages = FrameGetChild(Window(), VN_FRAME_CHILD_PAGES);
        Click(FrameGetChild(pages, ~(unsigned)code));
        Step();
    }
    // Gives the merchant window a size (its bottom left kept at 20, 20) and
    // lays it out.
    void ResizeWindow(float w, float h) {
        const FramePointF at = {20, 20};
        const FrameSizeF size = {w, h};
        FrameSetPlacementEx(Window(), &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
        Step();
    }
    static float HeightOf(unsigned frameId) {
        const FrameRectF r = RectOf(frameId);
        return r.y1 - r.y0;
    }
    static unsigned ListOf(unsigned page, unsigned childId) {
        const unsigned view = FrameGetChild(page, childId);
        return view ? CtlViewGetPage(view) : 0;
    }
    // The inventory view's item frame of an item in a group.
    static unsigned InventoryItem(unsigned inventory, unsigned bag, uint32_t item) {
        const unsigned list = ListOf(inventory, VN_INV_CHILD_LIST);
        const unsigned group = list ? CtlFrameListGetItemFrameId(
                                          list, bag == VN_BAG_EQUIPPED ? (unsigned)VN_INV_GROUP_EQUIPPED
                                                                       : bag + (unsigned)VN_INV_GROUP_BAG0)
                                    : 0;
        return group ? CtlFrameListGetItemFrameId(group, item) : 0;
    }
    // The amount a gold display shows.
    static uint32_t GoldShown(unsigned gold) {
        const std::wstring g = TextOf(FrameGetChild(gold, GM_GOLD_CHILD_GOLD));
        const std::wstring p = TextOf(FrameGetChild(gold, GM_GOLD_CHILD_PLATINUM));
        const uint32_t gv = (uint32_t)wcstoul(g.c_str(), nullptr, 10);
        const uint32_t pv = FrameIsShown(FrameGetChild(gold, GM_GOLD_CHILD_PLATINUM))
                                ? (uint32_t)wcstoul(p.c_str(), nullptr, 10)
                                : 0;
        return pv * 1000 + gv;
    }
    // Replaces the quantity edit's text by typing: a click into the edit,
    // End, Backspace over what it held, then the characters.
    void TypeQuantity(unsigned quantity, const wchar_t* text) {
        const unsigned edit = FrameGetChild(quantity, VN_QUANTITY_CHILD_EDIT);
        Click(edit);
        Step();
        Key(SCAN_END);
        for (unsigned i = 0; i < 12; ++i)
            Key(SCAN_BACKSPACE);
        Type(text);
        Step();
    }
    // Runs until the server has decoded so many transactions (81 and 84).
    bool Sent(unsigned count) {
        return m_session->RunUntil([&] {
            MsgFlushQueueFlush(m_session->flushQueue);
            return Transactions() >= count;
        });
    }
    unsigned Transactions() const { return m_server.Count(0x51) + m_server.Count(0x54); }
    // The last transaction, of either message.
    TestGameServer::Transaction LastTransaction() const {
        const std::vector<TestLoginMsg> messages = m_server.Messages();
        for (auto m = messages.rbegin(); m != messages.rend(); ++m)
            if (m->id == 0x51 || m->id == 0x54)
                return TestGameServer::DecodeTransaction(*m);
        return TestGameServer::Transaction();
    }
    // The coded text of a page's error child, empty without one.
    static std::wstring ErrorText(unsigned page, unsigned child) {
        const unsigned error = FrameGetChild(page, child);
        if (!error)
            return std::wstring();
        const unsigned text = FrameGetChild(FrameGetChild(error, 0), DLG_MSG_CHILD_TEXT);
        TArray<wchar_t> coded;
        FrameSendMessage(text, CTL_TEXTML_MSG_GET_CODED_TEXT, 0, (uintptr_t)&coded);
        if (!coded.Count())
            FrameSendMessage(text, CTLTEXT_MSG_GET_STORED, 0, (uintptr_t)&coded);
        return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
    }
    static bool HasText(const std::wstring& coded, unsigned id) {
        return !coded.empty() && coded.find(TextEncodeId(id)) != std::wstring::npos;
    }
};
