// The inventory window under the real game view, with the item client fed
// by the test game server: the page grid and the image flags (tables); the
// drop table as cases of (kind, slot, item data) over real items, an item
// over its own slot among them, and the trash's answers; then the window:
// the bag bar and the remembered bag, a bar click that opens and closes a
// bag, single-slot records that touch one slot only (and a slot past the
// page's end that re-enumerates), a real mouse drag from a page slot to
// another with the move broadcast seen by a probe frame, a drag hovering
// over another bag that keeps its source page alive until it ends, the
// trash's confirmation and its request, and "inventory.bmp" (slot
// backgrounds checked at the bar's slot centres); a kit's use drags with
// the pointer, its picture and the refusal mark in one cursor.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/framecursor.h"
#include "engine/gr/grdev.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "net/msg/msgconn.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemclimsg.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmview.h"
#include "qv/ui/game/gmwindows.h"
#include "qv/ui/game/inventory/inv.h"
#include "qv/ui/game/inventory/invbag.h"
#include "qv/ui/game/inventory/invbags.h"
#include "qv/ui/game/inventory/invslot.h"
#include "qv/ui/game/inventory/invtrash.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uigame.h"
#include "support/testsupport.h"
#include "support/testuidata.h"
#include "tests/qv/ui/game/gmviewtest.h"

namespace {

enum : uint32_t {
    INV_START = 1000,
    INV_TEAM = 1,
    INV_PLAYER = 3,
    INV_AGENT = 40,
    INV_ID = 7,
    BAG0 = 20,              // bag ids
    BAG1 = 21,
    BAG4 = 24,
    BAG0_ITEM = 90,         // bag items (type 3)
    BAG1_ITEM = 91,
    BAG4_ITEM = 94,
    LOOSE_BAG = 95,         // a bag item lying in bag 0, not placed
    SWORD = 101,            // type 2: can be used
    SHIELD = 102,           // type 2
    STONE = 103,            // type 11: cannot be used; a stack of 5
    KIT = 104,              // type 29
    GEM = 105,              // type 11, placed by a test
    KIT_NO_TOOL = 106,      // a kit used by double click, without its tool value
    KIT_TOOL_1 = 107,       // a kit used by double click, tool 1
    DATA_USE_SPECIAL = 0x1000000,
    BAG_VALUE_REQUEST = 123,
    ITEM_CODE_TOOL_1 = (606u << 20) | (1u << 8),
    TRASH_REQUEST = 112,
    EQUIP_BAG_REQUEST = 114,
};

struct InvSeen {
    unsigned msg;
    std::vector<uint32_t> words;
};
std::vector<InvSeen> s_invSeen;

int InvProbeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        for (unsigned m : {0x1000019Cu, 0x1000019Du, 0x1000019Eu, 0x10000190u, 0x100001A1u, 0x10000100u})
            FrameRegisterMessage(hdr->frameId, m);
        break;
    case 0x1000019C: case 0x1000019D: case 0x1000019E: case 0x10000190: case 0x100001A1: case 0x10000100: {
        const uint32_t* w = reinterpret_cast<const uint32_t*>(param1);
        const unsigned n = hdr->msgId == 0x1000019E || hdr->msgId == 0x100001A1 ? 4 : 2;
        s_invSeen.push_back({hdr->msgId, w ? std::vector<uint32_t>(w, w + n) : std::vector<uint32_t>()});
        return 0;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

std::vector<std::wstring> s_invSounds;
void InvSoundHook(const wchar_t* name, bool) {
    s_invSounds.push_back(name ? name : L"");
}

// The inventory's art into the test archive: opaque pictures as the
// harness writes them, those with clear cells (the use badges) as a TGA,
// which keeps their alpha.
bool InvWriteCells(unsigned file, unsigned w, unsigned h, unsigned cw, unsigned ch,
                const std::function<uint32_t(unsigned)>& colour) {
    const unsigned across = w / cw, down = h / ch;
    bool opaque = true;
    for (unsigned cell = 0; cell < across * down; ++cell)
        opaque = opaque && (colour(cell) >> 24) == 0xFF;
    if (opaque)
        return TestWriteCellArt(file, w, h, cw, ch, colour);
    const std::vector<uint8_t> tga =
        TestUiTga(w, h, [&](unsigned x, unsigned y) { return colour((y / ch) * across + x / cw); });
    HFile out = FileOpenDefaultArchive(file, FILE_OPEN_WRITE, nullptr);
    if (!out)
        return false;
    FileWrite(out, tga.data(), (unsigned)tga.size());
    HandleClose(out);
    return true;
}

// The picture of the game window's cursor as the system shows it (RGB,
// top row first), or nothing when there is none.
std::vector<uint32_t> InvWindowCursor() {
    CURSORINFO ci = {};
    ci.cbSize = sizeof(ci);
    ICONINFO info = {};
    if (!GetCursorInfo(&ci) || !ci.hCursor || !GetIconInfo(ci.hCursor, &info))
        return {};
    std::vector<uint32_t> color(32 * 32);
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth = 32;
    bmi.bmiHeader.biHeight = -32;           // top-down
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    HDC dc = GetDC(nullptr);
    const bool read = info.hbmColor && GetDIBits(dc, info.hbmColor, 0, 32, color.data(), &bmi, DIB_RGB_COLORS) == 32;
    ReleaseDC(nullptr, dc);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (!read)
        return {};
    for (uint32_t& c : color)
        c &= 0xFFFFFF;
    return color;
}

class QvUiGmInventory : public GmViewScreenTest {
protected:
    QvUiGmInventory() { m_stringsPerFile = 60000; }

    void BeforeWorld() override {
        m_start = INV_START;
        m_ground = 0;
        std::vector<std::wstring> strings(m_stringsPerFile);
        strings[1] = L"";
        strings[23] = L"Yes";
        strings[24] = L"No";
        strings[793] = L"Destroy %str1%?";
        strings[849] = L"Inventory";
        strings[51772] = L"%str1% of %str2%";
        SetStrings(0, strings);
        ASSERT_TRUE(TestLoadForms(m_dir.file(L"invforms.txt"), TestUiInventoryForms()));
        ASSERT_TRUE(TestUiWriteDialogArt());
        ASSERT_TRUE(TestUiWriteInventoryArt(InvWriteCells));
        ASSERT_TRUE(TestWriteCellArt(134698, 32, 32, 32, 32, [](unsigned) { return TestUiInventoryColour(134698, 0); }));
        s_invSounds.clear();
        s_invSeen.clear();
        UiSetPlaySoundHook(InvSoundHook);
    }
    void OnPrefs() override {
        PrefSetValue(INV_PREF_OPEN_BAG, 0);
        // The window row is remembered: an earlier test left it open.
        PrefSetWindowVisible(DialogGetRow(DLG_INVENTORY)->prefWindow, false);
    }
    void AfterWorld() override {
        UiSetPlaySoundHook(nullptr);
        FormResetAll();
    }
    void SetUp() override {
        GmViewScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        FrameBroadcastMessage(UI_MSG_GAME_VIEW_CREATE, 0, 0);
        m_view = FrameGetChild(m_game, UI_GAME_CHILD_GAME_VIEW);
        ASSERT_NE(0u, m_view);
        Deliver({0xF3, INV_TEAM});
        EnterAgent(INV_AGENT, INV_PLAYER, 0, 0, INV_TEAM);
        Deliver({0x23, INV_AGENT, 1});
        DeliverRecord(PlayerRecord(INV_PLAYER, INV_AGENT, L"Wanderer"));
        ItemCliSetRecvHook(GmViewTestWorld::SeenHook);
        Item([&] { m_server.SendInventory(INV_ID); });
        for (uint32_t bag : {BAG0_ITEM, BAG1_ITEM, BAG4_ITEM, LOOSE_BAG})
            Item([&] { m_server.SendItemDetail(bag, INV_ITEM_TYPE_BAG, 1); });
        Item([&] { m_server.SendBag(INV_ID, 1, 0, BAG0, 20, BAG0_ITEM); });
        Item([&] { m_server.SendBag(INV_ID, 1, 1, BAG1, 12, BAG1_ITEM); });
        Item([&] { m_server.SendBag(INV_ID, 1, 4, BAG4, 5, BAG4_ITEM); });
        Item([&] { m_server.SendItemDetail(SWORD, 2, 1); });
        Item([&] { m_server.SendItemDetail(SHIELD, 2, 1); });
        Item([&] { m_server.SendItemDetail(STONE, 11, 5); });
        Item([&] { m_server.SendItemDetail(KIT, 29, 1); });
        Item([&] { m_server.SendItemDetail(KIT_NO_TOOL, 29, 1, L"", DATA_USE_SPECIAL); });
        Item([&] { m_server.SendItemDetail(KIT_TOOL_1, 29, 1, L"", DATA_USE_SPECIAL, 0, 10, 0, 0, {ITEM_CODE_TOOL_1}); });
        uint32_t slot = 0;
        for (uint32_t item : {SWORD, SHIELD, STONE, KIT, LOOSE_BAG, KIT_NO_TOOL, KIT_TOOL_1})
            Item([&] { m_server.SendItemPlace(INV_ID, item, BAG0, slot++); });
        m_invProbe = Create("Probe", InvProbeProc, {0, 0, 1, 1});
        ASSERT_EQ(BAG0_ITEM, ItemCliGetBagSlotItem(0));
    }
    void TearDown() override {
        ItemCliSetRecvHook(nullptr);
        GmViewScreenTest::TearDown();
    }
    void Item(const std::function<void()>& send) { DeliverSent(send); }
    static unsigned& Seen() { return GmViewTestWorld::Seen(); }
    void Open() {
        m_window = DialogShow(m_view, DLG_INVENTORY, true, nullptr);
        ASSERT_NE(0u, m_window);
        ASSERT_TRUE(WaitPlaced(m_window));   // centred at the view's next tick
    }
    unsigned OpenBag() const {
        unsigned open = 99;
        FrameSendMessage(m_window, INV_MSG_GET_OPEN, (uintptr_t)&open, 0);
        return open;
    }
    unsigned Bar() const { return FrameGetChild(m_window, INV_CHILD_BAGS); }
    unsigned BarSlot(unsigned p) const { return FrameGetChild(Bar(), p); }
    unsigned Page(unsigned bag) const { return FrameGetChild(m_window, bag); }
    unsigned PageSlot(unsigned bag, unsigned i) const { return FrameGetChild(Page(bag), INV_BAG_CHILD_SLOT_FIRST + i); }
    GmInvSlotState State(unsigned slot) const {
        GmInvSlotState s = {};
        GmInvSlotGetState(slot, &s);
        return s;
    }
    bool SentToServer(unsigned msgId) {
        return m_session->RunUntil([&] {
            MsgFlushQueueFlush(m_session->flushQueue);
            return m_server.Has(msgId);
        });
    }
    std::vector<uint32_t> Words(unsigned msgId) {
        const TestLoginMsg msg = m_server.Last(msgId);
        std::vector<uint32_t> words(msg.data.size() / 4);
        memcpy(words.data(), msg.data.data(), words.size() * 4);
        return words;
    }

    unsigned m_window = 0;
    unsigned m_invProbe = 0;
};

// ---- rules ----

TEST(QvUiGmInventoryRules, GridOfPagesOnThePitch) {
    const GmInvBagGrid plain = GmInvBagGetGrid(0, 0, 0);
    EXPECT_EQ(5u, plain.columns);
    EXPECT_FLOAT_EQ(211.0f, GmInvBagWidth(plain));
    EXPECT_FLOAT_EQ(206.0f, GmInvBagHeight(plain, 0, 20));
    EXPECT_FLOAT_EQ(156.0f, GmInvBagHeight(plain, 0, 12));
    EXPECT_FLOAT_EQ(1.0f, GmInvBagHeight(plain, 0, 0));
    // Slot 0 at the bottom left, five to a row, 41 x 50 apart.
    struct { unsigned slot; float x, y; } cases[] = {{0, 4, 4}, {4, 168, 4}, {5, 4, 54}, {19, 168, 154}};
    for (auto& k : cases) {
        const FramePointF at = GmInvBagSlotPosition(plain, k.slot);
        EXPECT_FLOAT_EQ(k.x, at.x) << k.slot;
        EXPECT_FLOAT_EQ(k.y, at.y) << k.slot;
    }
    // A stacked page that continues a row of 2 below: its first three slots
    // finish that row, below the page's own lower edge.
    const GmInvBagGrid stacked = {5, 2, 0};
    EXPECT_FLOAT_EQ(4.0f + 2 * 41.0f, GmInvBagSlotPosition(stacked, 0).x);
    EXPECT_FLOAT_EQ(-48.0f, GmInvBagSlotPosition(stacked, 0).y);
    EXPECT_FLOAT_EQ(2.0f, GmInvBagSlotPosition(stacked, 3).y);
    EXPECT_FLOAT_EQ(100.0f, GmInvBagHeight(stacked, INV_BAG_STYLE_STACKED, 12));
}

TEST(QvUiGmInventoryRules, ImageFlagsOfSlotStates) {
    struct { uint32_t flags; unsigned kind; uint32_t item; bool highlight, marked; uint32_t want; } cases[] = {
        {0xA05, 10, 0, false, false, 0x21},             // an empty bag-bar kind in a page
        {0xA05 | 0x1000, 10, 0, false, false, 0x1020},  // dragged: greyed, no background bits
        {0xA05, 15, 0, false, false, 0x20},             // no background kind
        {0xA05, 15, 5, true, false, 0x820},             // highlighted under a drag
        {0xA25, 15, 5, false, true, 0x1060},            // an equipment-set item offered in a trade
        {7, 13, 5, false, false, 0x3},                  // the open bag on the bar
        {0x8 | 0x400, 12, 0, false, false, 0x806},
        {0x40 | 0x80, 11, 5, false, false, 0x180},
    };
    for (auto& k : cases)
        EXPECT_EQ(k.want, GmInvSlotImageFlags(k.flags, k.kind, k.item, k.highlight, k.marked)) << std::hex << k.flags;
}

// ---- drop table over real items ----

TEST_F(QvUiGmInventory, DropTableAndTrashAnswers) {
    const uint32_t page = INV_BAG_SLOT_FLAGS, bar = INV_BAGS_SLOT_FLAGS;
    struct {
        const char* what;
        unsigned kind;
        GmInvSlotInfo slot;
        uint32_t dragged;
        unsigned want;
        uint32_t candidate;
    } cases[] = {
        {"item on an empty page slot", INV_DRAG_ITEM, {0, page, 0}, SWORD, INV_DROP_MOVE, SWORD},
        {"item on its own slot", INV_DRAG_ITEM, {SWORD, page, 0}, SWORD, INV_DROP_NONE, 0},
        {"item on another item", INV_DRAG_ITEM, {SHIELD, page, 0}, SWORD, INV_DROP_MOVE, SWORD},
        {"item on a locked slot", INV_DRAG_ITEM, {0, INV_SLOT_LOCKED, 0}, SWORD, INV_DROP_NONE, 0},
        {"class match", INV_DRAG_ITEM, {0, 0, 0xFFFF}, SWORD, INV_DROP_CLASS, 0},
        {"class match, locked", INV_DRAG_ITEM, {0, INV_SLOT_LOCKED, 0xFFFF}, SWORD, INV_DROP_NONE, 0},
        {"unusable item on bag 4", INV_DRAG_ITEM, {BAG4_ITEM, bar, 0}, STONE, INV_DROP_NONE, 0},
        {"usable item on bag 4", INV_DRAG_ITEM, {BAG4_ITEM, bar, 0}, SWORD, INV_DROP_MOVE, SWORD},
        {"item on a placed bag in a page", INV_DRAG_ITEM, {BAG1_ITEM, page, 0}, SWORD, INV_DROP_OPEN_BAG, 0},
        {"empty bag on a page slot", INV_DRAG_BAG, {0, page, 0}, LOOSE_BAG, INV_DROP_MOVE, LOOSE_BAG},
        {"bag holding items on a page slot", INV_DRAG_BAG, {0, page, 0}, BAG0_ITEM, INV_DROP_NONE, 0},
        {"bag holding items on the bar", INV_DRAG_BAG, {BAG1_ITEM, bar, 0}, BAG0_ITEM, INV_DROP_MOVE, BAG0_ITEM},
        {"bag on its own bar slot", INV_DRAG_BAG, {BAG0_ITEM, bar, 0}, BAG0_ITEM, INV_DROP_NONE, 0},
        {"page on an empty slot", INV_DRAG_PAGE, {0, page, 0}, 0, INV_DROP_MOVE, 0},
        {"page on an item", INV_DRAG_PAGE, {SWORD, page, 0}, 0, INV_DROP_NONE, 0},
        {"kit on another item", INV_DRAG_KIT, {SWORD, page, 0}, KIT, INV_DROP_KIT, 0},
        {"kit on itself", INV_DRAG_KIT, {KIT, page, 0}, KIT, INV_DROP_NONE, 0},
        {"kit on an empty slot", INV_DRAG_KIT, {0, page, 0}, KIT, INV_DROP_NONE, 0},
        {"salvage onto a plain item", INV_DRAG_SALVAGE, {SWORD, page, 0}, KIT, INV_DROP_NONE, 0},
        {"stored gold", INV_DRAG_GOLD_STORED, {0, page, 0}, 0, INV_DROP_NONE, 0},
        {"an item that is gone", INV_DRAG_ITEM, {0, page, 0}, 999, INV_DROP_NONE, 0},
    };
    for (auto& k : cases) {
        uint32_t candidate = 77;
        EXPECT_EQ(k.want, GmInvSlotDropResult(k.slot, k.kind, k.dragged, &candidate)) << k.what;
        EXPECT_EQ(k.candidate, candidate) << k.what;
    }
    struct { const char* what; unsigned kind; uint32_t item; unsigned want; } trash[] = {
        {"an item", INV_DRAG_ITEM, SWORD, INV_DROP_TRASH},
        {"an empty bag", INV_DRAG_BAG, LOOSE_BAG, INV_DROP_TRASH},
        {"a bag holding items", INV_DRAG_BAG, BAG0_ITEM, INV_DROP_NONE},
        {"the empty bag of bag slot 4", INV_DRAG_BAG, BAG4_ITEM, INV_DROP_TRASH},
        {"a kit use", INV_DRAG_KIT, KIT, INV_DROP_NONE},
    };
    for (auto& k : trash)
        EXPECT_EQ(k.want, GmInvTrashDropResult(k.kind, k.item)) << k.what;
}

// ---- the window ----

TEST_F(QvUiGmInventory, BarOpensAndClosesBagsAndRemembersThem) {
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ((unsigned)INV_BAG_NONE, OpenBag());
    ASSERT_NE(0u, FrameGetChild(m_window, INV_CHILD_ROSTER));
    ASSERT_NE(0u, FrameGetChild(Bar(), INV_BAGS_CHILD_TRASH));
    const uint32_t barItems[5] = {BAG0_ITEM, BAG1_ITEM, 0, 0, BAG4_ITEM};
    const unsigned kinds[5] = {10, 12, 11, 11, 12};
    for (unsigned p = 0; p < 5; ++p) {
        EXPECT_EQ(barItems[p], State(BarSlot(p)).item) << p;
        EXPECT_EQ(kinds[p], State(BarSlot(p)).kind) << p;
        EXPECT_EQ((uint32_t)INV_BAGS_SLOT_FLAGS, State(BarSlot(p)).flags) << p;
    }
    // A click on bag 1 opens it: its page, the open look on the bar, the
    // preference.
    MouseMove(CentreOf(BarSlot(1)).x, CentreOf(BarSlot(1)).y);
    Step();
    const FrameSizeF closed = FrameGetSize(m_window);
    Click(BarSlot(1));
    ASSERT_TRUE(StepUntil([&] { return OpenBag() == 1; }));
    Step();
    // The window sizes itself: the page, its gap and its title bar on top.
    EXPECT_FLOAT_EQ(closed.h + 8 + 156 + 20, FrameGetSize(m_window).h);
    ASSERT_NE(0u, Page(1));
    EXPECT_EQ(2u, PrefGetValue(INV_PREF_OPEN_BAG));
    EXPECT_EQ((unsigned)INV_SLOT_KIND_OPEN, State(BarSlot(1)).kind);
    const FrameSizeF size = FrameGetSize(Page(1));
    EXPECT_FLOAT_EQ(211.0f, size.w);
    // Bag 0 replaces it; a click on the open bag closes it and leaves the
    // preference.
    Click(BarSlot(0));
    ASSERT_TRUE(StepUntil([&] { return OpenBag() == 0; }));
    EXPECT_EQ(0u, Page(1));
    EXPECT_EQ(1u, PrefGetValue(INV_PREF_OPEN_BAG));
    uint32_t items[20] = {};
    unsigned count = 0;
    ASSERT_TRUE(GmInvBagGetItems(Page(0), items, 20, &count));
    ASSERT_EQ(20u, count);
    EXPECT_EQ(SWORD, items[0]);
    EXPECT_EQ(LOOSE_BAG, items[4]);
    EXPECT_EQ(0u, items[7]);
    Click(BarSlot(0));
    ASSERT_TRUE(StepUntil([&] { return OpenBag() == INV_BAG_NONE; }));
    EXPECT_EQ(0u, Page(0));
    EXPECT_EQ(1u, PrefGetValue(INV_PREF_OPEN_BAG));
    // A bar position without a bag opens nothing; the window reopens the
    // remembered bag; 22 restores nothing.
    FrameSendMessage(m_window, INV_MSG_TOGGLE, 2, 0);
    EXPECT_EQ((unsigned)INV_BAG_NONE, OpenBag());
    FrameSendMessage(m_window, INV_MSG_RESTORE, 0, 0);
    EXPECT_EQ(0u, OpenBag());
    DialogShow(m_view, DLG_INVENTORY, false, nullptr);
    Step();
    PrefSetValue(INV_PREF_OPEN_BAG, 2);
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(1u, OpenBag());
}

TEST_F(QvUiGmInventory, SlotRecordsRefreshOneSlotOfTheirPage) {
    PrefSetValue(INV_PREF_OPEN_BAG, 1);
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_EQ(0u, OpenBag());
    const unsigned sword = PageSlot(0, 0);
    // A new item in slot 9, then the stone leaving slot 2: one slot each.
    Item([&] { m_server.SendItemDetail(GEM, 11, 1); });
    Item([&] { m_server.SendItemPlace(INV_ID, GEM, BAG0, 9); });
    Item([&] { m_server.SendItemRemove(INV_ID, STONE); });
    Step();
    EXPECT_EQ(sword, PageSlot(0, 0));
    EXPECT_EQ(SWORD, State(PageSlot(0, 0)).item);
    EXPECT_EQ(GEM, State(PageSlot(0, 9)).item);
    EXPECT_EQ(0u, State(PageSlot(0, 2)).item);
    EXPECT_EQ(SHIELD, State(PageSlot(0, 1)).item);
    // A record naming another bag slot, or the equipment bag (21), changes
    // nothing here.
    const uint32_t other[4] = {INV_ID, SHIELD, 21, 1};
    FrameBroadcastMessage(ITEM_UI_ITEM_REMOVED, (uintptr_t)other, 0);
    const uint32_t bag1[4] = {INV_ID, SHIELD, 1, 1};
    FrameBroadcastMessage(ITEM_UI_ITEM_REMOVED, (uintptr_t)bag1, 0);
    EXPECT_EQ(SHIELD, State(PageSlot(0, 1)).item);
    // A slot past the page's end (its bag grew meanwhile) is not indexed:
    // the page enumerates again.
    const uint32_t past[4] = {INV_ID, SHIELD, 0, 40};
    FrameBroadcastMessage(ITEM_UI_ITEM_PLACED, (uintptr_t)past, 0);
    EXPECT_EQ(SHIELD, State(PageSlot(0, 1)).item);
    EXPECT_EQ(0u, PageSlot(0, 40));
}

TEST_F(QvUiGmInventory, MouseDragMovesAnItemAndHoverKeepsTheSourcePage) {
    PrefSetValue(INV_PREF_OPEN_BAG, 1);
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_EQ(0u, OpenBag());
    Step();
    const FramePointF from = CentreOf(PageSlot(0, 0)), to = CentreOf(PageSlot(0, 7));
    // Slot rectangles on the pitch.
    const FrameRectF r0 = RectOf(PageSlot(0, 0)), r1 = RectOf(PageSlot(0, 1)), r5 = RectOf(PageSlot(0, 5));
    EXPECT_NEAR(41.0f, r1.x0 - r0.x0, 0.01f);
    EXPECT_NEAR(50.0f, fabsf(r5.y0 - r0.y0), 0.01f);
    EXPECT_NEAR(39.0f, r0.x1 - r0.x0, 0.01f);
    MouseMove(from.x, from.y);
    Step();
    MouseDown(0, from.x, from.y);
    Step();
    // Two units is a click's wobble, not a drag.
    MouseMove(from.x + 2, from.y);
    Step();
    EXPECT_FALSE(State(PageSlot(0, 0)).flags & INV_SLOT_DRAGGED);
    MouseMove(from.x + 10, from.y);
    Step();
    ASSERT_TRUE(StepUntil([&] { return (State(PageSlot(0, 0)).flags & INV_SLOT_DRAGGED) != 0; }));
    MouseMove(to.x, to.y);
    ASSERT_TRUE(StepUntil([&] { return State(PageSlot(0, 7)).highlight; }));
    EXPECT_EQ(SWORD, State(PageSlot(0, 7)).candidate);
    // The picture: the bar, the open bag, a slot highlighted under the drag.
    const std::vector<uint32_t> screen = Screen();
    EXPECT_TRUE(SaveScreen(screen, "inventory.bmp"));
    // The trash shows its art.
    const FramePointF trash = CentreOf(FrameGetChild(Bar(), INV_BAGS_CHILD_TRASH));
    EXPECT_EQ(TestUiInventoryColour(122676, 0) & 0xFFFFFF, PixelAt(screen, trash.x, trash.y) & 0xFFFFFF);
    // The bar's slot backgrounds (art 157728: appearance slot 6 is 0): the
    // open bag's kind 13 under its bag, an empty position's own kind (11
    // for 2 and 3); a position holding a bag that is not open draws none.
    const struct {
        unsigned position;
        int kind;
    } backs[] = {{0, 13}, {1, -1}, {2, 11}, {3, 11}, {4, -1}};
    for (const auto& k : backs) {
        const FramePointF c = CentreOf(BarSlot(k.position));
        const uint32_t seen = PixelAt(screen, c.x, c.y) & 0xFFFFFF;
        if (k.kind >= 0) {
            EXPECT_EQ(TestUiInventoryColour(157728, (unsigned)k.kind) & 0xFFFFFF, seen) << k.position;
        } else {
            for (unsigned kind = 0; kind < 20; ++kind)
                EXPECT_NE(TestUiInventoryColour(157728, kind) & 0xFFFFFF, seen) << k.position << " " << kind;
        }
    }
    // The page's tile shows between the slots, not at their centres.
    const FramePointF between = {(r0.x1 + r1.x0) / 2, (r0.y0 + r0.y1) / 2};
    EXPECT_EQ(TestUiInventoryColour(134698, 0) & 0xFFFFFF, PixelAt(screen, between.x, between.y) & 0xFFFFFF);
    MouseUp(0, to.x, to.y);
    ASSERT_TRUE(StepUntil([&] { return !s_invSeen.empty(); }));
    ASSERT_EQ(0x1000019Eu, s_invSeen[0].msg);
    EXPECT_EQ((std::vector<uint32_t>{SWORD, 0, 7, 0}), s_invSeen[0].words);
    EXPECT_FALSE(State(PageSlot(0, 0)).flags & INV_SLOT_DRAGGED);
    EXPECT_FALSE(State(PageSlot(0, 7)).highlight);

    // A drag that hovers half a second over bag 1 on the bar opens it; the
    // page it started in stays, hidden, until the drag ends.
    const unsigned source = Page(0);
    MouseMove(from.x, from.y);
    Step();
    MouseDown(0, from.x, from.y);
    Step();
    MouseMove(from.x + 10, from.y);
    ASSERT_TRUE(StepUntil([&] { return (State(PageSlot(0, 0)).flags & INV_SLOT_DRAGGED) != 0; }));
    const FramePointF bag1 = CentreOf(BarSlot(1));
    MouseMove(bag1.x, bag1.y);
    ASSERT_TRUE(StepUntil([&] { return OpenBag() == 1; }, 200, 50));
    EXPECT_TRUE(FrameIsValid(source));
    EXPECT_FALSE(FrameIsShown(source));
    MouseUp(0, bag1.x, bag1.y);
    ASSERT_TRUE(StepUntil([&] { return !FrameIsValid(source); }));
    EXPECT_EQ(1u, OpenBag());
    // Dropped on bag 1's bar slot: the item goes to any slot of bag 1.
    ASSERT_EQ(2u, s_invSeen.size());
    EXPECT_EQ((std::vector<uint32_t>{SWORD, 1, 255, 0}), s_invSeen[1].words);
}

TEST_F(QvUiGmInventory, TrashAsksAndDestroysOnlyAnItemStillThere) {
    PrefSetValue(INV_PREF_OPEN_BAG, 1);
    ASSERT_NO_FATAL_FAILURE(Open());
    const unsigned trash = FrameGetChild(Bar(), INV_BAGS_CHILD_TRASH);
    auto drag = [&](unsigned slot) {
        const FramePointF from = CentreOf(slot), to = CentreOf(trash);
        MouseMove(from.x, from.y);
        Step();
        MouseDown(0, from.x, from.y);
        Step();
        MouseMove(from.x + 10, from.y);
        ASSERT_TRUE(StepUntil([&] { return (State(slot).flags & INV_SLOT_DRAGGED) != 0; }));
        MouseMove(to.x, to.y);
        Step();
        Step();
        MouseUp(0, to.x, to.y);
        ASSERT_TRUE(StepUntil([&] { return FrameGetChild(trash, INV_TRASH_CHILD_BOX) != 0; }));
    };
    ASSERT_NO_FATAL_FAILURE(drag(PageSlot(0, 1)));
    auto confirm = [&](unsigned box) {
        const unsigned yes = FrameGetChild(box, DLG_MSG_CHILD_BTN_5);
        ASSERT_NE(0u, yes);
        MouseMove(CentreOf(yes).x, CentreOf(yes).y);
        Step();
        Click(yes);
        ASSERT_TRUE(StepUntil([&] { return !FrameIsValid(box); }));
    };
    unsigned box = FrameGetChild(trash, INV_TRASH_CHILD_BOX);
    EXPECT_EQ(SHIELD, FrameGetUserData(box));
    ASSERT_NO_FATAL_FAILURE(confirm(box));
    ASSERT_TRUE(SentToServer(TRASH_REQUEST));
    EXPECT_EQ((std::vector<uint32_t>{TRASH_REQUEST, SHIELD}), Words(TRASH_REQUEST));
    // An item that leaves while the question is open sends nothing.
    m_server.ClearMessages();
    ASSERT_NO_FATAL_FAILURE(drag(PageSlot(0, 2)));
    box = FrameGetChild(trash, INV_TRASH_CHILD_BOX);
    Item([&] { m_server.SendItemRemove(INV_ID, STONE); });
    ASSERT_NO_FATAL_FAILURE(confirm(box));
    Item([&] { m_server.SendItemPlace(INV_ID, SHIELD, BAG0, 1); });
    // Everything the client sent has arrived before the server is read.
    ASSERT_TRUE(m_session->SyncWithServer(m_server));
    EXPECT_FALSE(m_server.Has(TRASH_REQUEST));
}

TEST_F(QvUiGmInventory, DoubleClickUsesOrOpens) {
    PrefSetValue(INV_PREF_OPEN_BAG, 1);
    ASSERT_NO_FATAL_FAILURE(Open());
    // A usable item: which agent, then the use.
    FrameNotify(PageSlot(0, 0), INV_SLOT_NOTIFY_DOUBLE_CLICK, 0, 0);
    ASSERT_EQ(2u, s_invSeen.size());
    EXPECT_EQ(0x1000019Cu, s_invSeen[0].msg);
    EXPECT_EQ(0x1000019Du, s_invSeen[1].msg);
    EXPECT_EQ(SWORD, s_invSeen[1].words[0]);
    // A bag that is not placed goes to the first free bag slot (114 {bag, 0}).
    FrameNotify(PageSlot(0, 4), INV_SLOT_NOTIFY_DOUBLE_CLICK, 0, 0);
    ASSERT_TRUE(SentToServer(EQUIP_BAG_REQUEST));
    EXPECT_EQ((std::vector<uint32_t>{EQUIP_BAG_REQUEST, LOOSE_BAG, 0}), Words(EQUIP_BAG_REQUEST));
    // An empty slot does nothing.
    s_invSeen.clear();
    FrameNotify(PageSlot(0, 12), INV_SLOT_NOTIFY_DOUBLE_CLICK, 0, 0);
    EXPECT_TRUE(s_invSeen.empty());
    // A kit without its tool value (server data) is logged and not used;
    // a kit of tool 1 starts its use: a drag of kind 13 from its slot,
    // with the kit's sound.
    s_invSounds.clear();
    FrameNotify(PageSlot(0, 5), INV_SLOT_NOTIFY_DOUBLE_CLICK, 0, 0);
    Step();
    EXPECT_FALSE(State(PageSlot(0, 5)).flags & INV_SLOT_DRAGGED);
    EXPECT_TRUE(s_invSounds.empty());
    FrameNotify(PageSlot(0, 6), INV_SLOT_NOTIFY_DOUBLE_CLICK, 0, 0);
    Step();
    EXPECT_TRUE(State(PageSlot(0, 6)).flags & INV_SLOT_DRAGGED);
    EXPECT_EQ(1u, s_invSounds.size());
    // The drag's cursor is the pointer of file 9085 with the kit's picture
    // laid over it, and the refusal mark over both where the slot refuses
    // (the window cursor read back, on a device that shows the picture).
    unsigned adapterFlags = 0;
    if (!GrDeviceGetAdapterInfo(0, 0, 0, nullptr, &adapterFlags, nullptr) || !(adapterFlags & 0x40)) {
        FrameDragCancel();
        GTEST_SKIP() << "adapter without the hardware-device flag: the cursor picture is not read back";
    }
    const uint32_t pointer = TestUiInventoryColour(9085, 0) & 0xFFFFFF, badge = TestUiInventoryColour(152353, 0) & 0xFFFFFF,
                   mark = TestUiInventoryColour(89820, 0) & 0xFFFFFF;
    const struct {
        const char* what;
        unsigned slot;
        uint32_t lowerLeft;
    } spots[] = {{"over the sword: taken", 0, pointer}, {"over an empty slot: refused", 12, mark}};
    for (const auto& k : spots) {
        const FramePointF at = CentreOf(PageSlot(0, k.slot));
        MouseMove(at.x, at.y);
        std::vector<uint32_t> picture;
        // The cursor read is the foreground window's: the game window is
        // brought back to the front when another program's took it.
        EXPECT_TRUE(StepUntil([&] {
            EnsureActive();
            picture = InvWindowCursor();
            return picture.size() == 32 * 32 && picture[4 * 32 + 4] == pointer && picture[24 * 32 + 24] == badge &&
                   picture[24 * 32 + 4] == k.lowerLeft;
        })) << k.what;
        if (picture.size() == 32 * 32) {
            EXPECT_EQ(std::vector<uint32_t>({pointer, badge, k.lowerLeft}),
                      std::vector<uint32_t>({picture[4 * 32 + 4], picture[24 * 32 + 24], picture[24 * 32 + 4]}))
                << k.what;
        }
    }
    FrameDragCancel();
    ASSERT_TRUE(StepUntil([&] { return !(State(PageSlot(0, 6)).flags & INV_SLOT_DRAGGED); }));
}

TEST_F(QvUiGmInventory, BagBarDrops) {
    ASSERT_NO_FATAL_FAILURE(Open());
    // A placed bag on an empty position moves there (123 {bag slot, position}).
    GmInvBagsDrop(2, BAG1_ITEM, false);
    ASSERT_TRUE(SentToServer(BAG_VALUE_REQUEST));
    EXPECT_EQ((std::vector<uint32_t>{BAG_VALUE_REQUEST, 1, 2}), Words(BAG_VALUE_REQUEST));
    // A bag that is not placed goes to an empty position (114 {bag, position + 1}).
    GmInvBagsDrop(3, LOOSE_BAG, false);
    ASSERT_TRUE(SentToServer(EQUIP_BAG_REQUEST));
    EXPECT_EQ((std::vector<uint32_t>{EQUIP_BAG_REQUEST, LOOSE_BAG, 4}), Words(EQUIP_BAG_REQUEST));
    // Anything else moves into that bag at any slot; the split flag only
    // for a stack of 2 or more.
    GmInvBagsDrop(1, SWORD, true);
    GmInvBagsDrop(0, STONE, true);
    ASSERT_EQ(2u, s_invSeen.size());
    EXPECT_EQ((std::vector<uint32_t>{SWORD, 1, 255, 0}), s_invSeen[0].words);
    EXPECT_EQ((std::vector<uint32_t>{STONE, 0, 255, 1}), s_invSeen[1].words);
}

}  // namespace

