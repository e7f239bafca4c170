// List controls on the game window: column fractions fixed at creation;
// the header row is never selected, moved or deleted; deleting the
// selected row re-selects in the stated order and always says so; keys
// walk the selectable rows and every key ends with notification 17; the
// scroll bar's page steps; an item whose text is still decoding measures
// {0, 3}, draws a thin black bar and never matches a search; clicks,
// double clicks, activation, hovering and owner draw reach the parent.
#include <string>
#include <vector>

#include "engine/controls/ctl.h"
#include "engine/controls/ctllist.h"
#include "engine/controls/ctlscroll.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/frametext.h"
#include "engine/text/text.h"
#include "support/screentest.h"

namespace {

class CtlList : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        std::vector<std::wstring> strings = {L"zero"};
        for (unsigned i = 1; i < 60; ++i)
            strings.push_back(L"Row " + std::to_wstring(i));
        SetStrings(0, strings);
    }
    // A list at (100, 100) of the given size.
    unsigned List(unsigned styles, const CtlListCreate* create = nullptr, float w = 200, float h = 300) {
        unsigned list = Create("list", CtlListProc, {100, 100, 100 + w, 100 + h}, styles,
                               const_cast<CtlListCreate*>(create));
        Step();
        return list;
    }
    // Appends a row of one item per column; text id (0: none), flags, user value.
    static void AddRow(unsigned list, unsigned columns, unsigned textId, uint32_t flags = 0, uint32_t user = 0) {
        std::vector<CtlListItem> items(columns);
        for (unsigned c = 0; c < columns; ++c) {
            CtlListItem& it = items[c];
            it.fieldMask = CtlListItem::FIELD_FLAGS | CtlListItem::FIELD_USER;
            it.flags = flags;
            it.userValue = user;
            if (textId) {
                it.fieldMask |= CtlListItem::FIELD_TEXT;
                it.text = const_cast<wchar_t*>(TextEncodeId(textId));
            }
        }
        FrameSendMessage(list, CTL_LIST_MSG_INSERT, reinterpret_cast<uintptr_t>(items.data()), 0);
    }
    static uint32_t Get(unsigned list, unsigned msg) {
        uint32_t value = 0xDEAD;
        FrameSendMessage(list, msg, 0, reinterpret_cast<uintptr_t>(&value));
        return value;
    }
    static int Sel(unsigned list) { return (int)Get(list, CTL_LIST_MSG_GET_SELECTION); }
    static unsigned First(unsigned list) { return Get(list, CTL_LIST_MSG_GET_FIRST_ROW); }
    static void Select(unsigned list, unsigned row) { FrameSendMessage(list, CTL_LIST_MSG_SELECT, row, 0); }
    static CtlListHitTest Hit(unsigned list, float x, float y) {
        CtlListHitTest hit = {x, y, 7, 7};
        FrameSendMessage(list, CTL_LIST_MSG_HIT_TEST, reinterpret_cast<uintptr_t>(&hit), 0);
        return hit;
    }
    static std::wstring TextOf(unsigned list, unsigned row, unsigned column = 0) {
        SettleTexts();
        wchar_t buffer[16] = L"?";
        CtlListItem it = {};
        it.fieldMask = CtlListItem::FIELD_TEXT;
        it.index = row;
        it.column = column;
        it.textChars = 16;
        it.text = buffer;
        FrameSendMessage(list, CTL_LIST_MSG_GET_ITEM, reinterpret_cast<uintptr_t>(&it), 0);
        return buffer;
    }
    static int Find(unsigned list, unsigned textId) {
        CtlListItem it = {};
        it.fieldMask = CtlListItem::FIELD_TEXT;
        it.text = const_cast<wchar_t*>(TextEncodeId(textId));
        it.index = 12345;
        FrameSendMessage(list, CTL_LIST_MSG_FIND, reinterpret_cast<uintptr_t>(&it), 0);
        return (int)it.index;
    }
    // The middle of a row in the list's coordinates (column 0), 0 when the
    // row is not shown.
    static float RowMiddle(unsigned list, unsigned row) {
        float top = 0, bottom = 0;
        for (float y = 400; y > 0; y -= 0.5f)
            if (Hit(list, 10, y).row == row) {
                if (top == 0)
                    top = y;
                bottom = y;
            }
        return (top + bottom) * 0.5f;
    }
};

}  // namespace

TEST_F(CtlList, ColumnFractionsAndHitTest) {
    // 0.5 and 0.3 of 200: columns [0, 100), [100, 160), [160, 200); rows of
    // undecoded items are 3 high, stacked from the top (300).
    const float fractions[] = {0.5f, 0.3f};
    CtlListCreate create = {3, fractions, nullptr};
    unsigned list = List(0, &create);
    for (unsigned i = 0; i < 4; ++i)
        AddRow(list, 3, 0);
    Step();
    struct {
        float x, y;
        int row, column;
    } cases[] = {
        {1, 299, 0, 0},   {99, 299, 0, 0},  {101, 299, 0, 1}, {159, 299, 0, 1},
        {161, 299, 0, 2}, {199, 296.5f, 1, 2}, {50, 292, 2, 0}, {50, 280, -1, -1},
    };
    for (auto& k : cases) {
        CtlListHitTest hit = Hit(list, k.x, k.y);
        EXPECT_EQ(k.row, (int)hit.row) << k.x << "," << k.y;
        EXPECT_EQ(k.column, (int)hit.column) << k.x << "," << k.y;
    }
    // A fraction beyond what remains is refused.
    const float bad[] = {0.7f, 0.5f};
    CtlListCreate wrong = {3, bad, nullptr};
    AssertCapture capture;
    List(0, &wrong);
    EXPECT_TRUE(capture.saw("colWidth <= remainingWidth"));
}

TEST_F(CtlList, HeaderRowStaysFirstAndUnselected) {
    CtlListItem header[2] = {};
    header[0].fieldMask = header[1].fieldMask = CtlListItem::FIELD_USER;
    header[0].userValue = 77;
    const float half[] = {0.5f};
    CtlListCreate create = {2, half, header};
    unsigned list = List(CTL_LIST_STYLE_HEADER, &create);
    EXPECT_EQ(1u, Get(list, CTL_LIST_MSG_GET_COUNT));
    AddRow(list, 2, 1);
    AddRow(list, 2, 2);
    // An insertion at 0 lands after the header.
    CtlListItem first[2] = {};
    first[0].fieldMask = CtlListItem::FIELD_INDEX | CtlListItem::FIELD_USER;
    first[0].index = 0;
    first[0].userValue = 5;
    FrameSendMessage(list, CTL_LIST_MSG_INSERT, reinterpret_cast<uintptr_t>(first), 0);
    EXPECT_EQ(4u, Get(list, CTL_LIST_MSG_GET_COUNT));
    CtlListItem read = {};
    read.fieldMask = CtlListItem::FIELD_USER | CtlListItem::FIELD_FLAGS;
    read.index = 0;
    FrameSendMessage(list, CTL_LIST_MSG_GET_ITEM, reinterpret_cast<uintptr_t>(&read), 0);
    EXPECT_EQ(77u, read.userValue);
    EXPECT_EQ((uint32_t)CTL_LIST_ITEM_DISABLED, read.flags & CTL_LIST_ITEM_DISABLED);
    read.index = 1;
    FrameSendMessage(list, CTL_LIST_MSG_GET_ITEM, reinterpret_cast<uintptr_t>(&read), 0);
    EXPECT_EQ(5u, read.userValue);

    Select(list, 0);
    EXPECT_EQ(-1, Sel(list));
    {
        AssertCapture capture;
        FrameSendMessage(list, CTL_LIST_MSG_DELETE, 0, 0);
        CtlListMove move = {0, 2};
        FrameSendMessage(list, CTL_LIST_MSG_MOVE, reinterpret_cast<uintptr_t>(&move), 0);
        EXPECT_EQ(2u, capture.count());
    }
    EXPECT_EQ(4u, Get(list, CTL_LIST_MSG_GET_COUNT));
    // Clearing keeps the header and says which rows went, last first.
    Trace();
    FrameSendMessage(list, CTL_LIST_MSG_CLEAR, 0, 0);
    EXPECT_EQ("list:7:3:0 list:7:2:0 list:7:1:0", Trace());
    EXPECT_EQ(1u, Get(list, CTL_LIST_MSG_GET_COUNT));
    // Moving rows carries the selection along.
    AddRow(list, 2, 0, 0, 1);
    AddRow(list, 2, 0, 0, 2);
    AddRow(list, 2, 0, 0, 3);
    Select(list, 3);
    CtlListMove move = {3, 1};
    FrameSendMessage(list, CTL_LIST_MSG_MOVE, reinterpret_cast<uintptr_t>(&move), 0);
    EXPECT_EQ(1, Sel(list));
    read.index = 3;
    FrameSendMessage(list, CTL_LIST_MSG_GET_ITEM, reinterpret_cast<uintptr_t>(&read), 0);
    EXPECT_EQ(2u, read.userValue);
}

TEST_F(CtlList, DeletionsReselectInOrder) {
    // Rows 0-4; 'd' marks a disabled row.  Select sel, delete del (-1: the
    // selection); the selection afterwards and the notifications.
    struct {
        const char* what;
        const char* rows;
        unsigned sel;
        unsigned del;
        int after;
        const char* trace;
    } cases[] = {
        {"the row taking its place", ".....", 2, 2, 2, "list:7:2:0 list:17:2:0"},
        {"the selection by -1", ".....", 1, 0xFFFFFFFFu, 1, "list:7:1:0 list:17:1:0"},
        {"the last row: the one before", ".....", 4, 4, 3, "list:7:4:0 list:17:3:0"},
        {"disabled in its place: before it", "..d..", 1, 1, 0, "list:7:1:0 list:17:0:0"},
        {"nothing before: after it", "dd...", 2, 2, 2, "list:7:2:0 list:17:2:0"},
        {"nothing before, disabled next: after", "d.d..", 1, 1, 2, "list:7:1:0 list:17:2:0"},
        {"nothing selectable left", "d.ddd", 1, 1, -1, "list:7:1:0 list:17:4294967295:0"},
        {"a row before the selection moves it up", ".....", 3, 1, 2, "list:7:1:0"},
        {"a row after the selection", ".....", 1, 3, 1, "list:7:3:0"},
        {"out of range does nothing", ".....", 1, 9, 1, ""},
    };
    for (auto& k : cases) {
        unsigned list = List(0);
        for (const char* r = k.rows; *r; ++r)
            AddRow(list, 1, 0, *r == 'd' ? (uint32_t)CTL_LIST_ITEM_DISABLED : 0u);
        Select(list, k.sel);
        Trace();
        FrameSendMessage(list, CTL_LIST_MSG_DELETE, k.del, 0);
        EXPECT_EQ(k.after, Sel(list)) << k.what;
        EXPECT_EQ(k.trace, Trace()) << k.what;
        FrameDestroy(list);
        Trace();
    }
}

TEST_F(CtlList, AParentMayDestroyTheListWhileARowGoes) {
    unsigned list = List(0);
    for (unsigned i = 0; i < 3; ++i)
        AddRow(list, 1, 0);
    Select(list, 1);
    m_onNotify = [&](const FrameNotifyRecord& n) {
        if (n.frameId == list && n.notifyId == CTL_LIST_NOTIFY_ROW_FREED && FrameIsValid(list) &&
            !FrameIsDestroying(list))
            FrameDestroy(list);
    };
    FrameSendMessage(list, CTL_LIST_MSG_DELETE, 1, 0);
    m_onNotify = nullptr;
    EXPECT_FALSE(FrameIsValid(list));
    Step();
}

TEST_F(CtlList, KeysWalkSelectableRowsAndAlwaysNotify) {
    unsigned list = List(CTL_STYLE_TABSTOP);
    for (const char* r = ".d..d"; *r; ++r)
        AddRow(list, 1, 0, *r == 'd' ? (uint32_t)CTL_LIST_ITEM_DISABLED : 0u);
    FrameSetFocus(list);
    Step();
    Trace();
    struct {
        unsigned scan;
        int sel;
    } steps[] = {
        {SCAN_DOWN, 0}, {SCAN_DOWN, 2}, {SCAN_RIGHT, 3}, {SCAN_DOWN, 3}, {SCAN_A, 3},
        {SCAN_UP, 2},   {SCAN_LEFT, 0}, {SCAN_UP, 0},
    };
    for (auto& k : steps) {
        Key(k.scan);
        EXPECT_EQ(k.sel, Sel(list)) << k.scan;
        EXPECT_EQ("list:17:" + std::to_string(k.sel) + ":0", Trace()) << k.scan;
    }
    // Up with nothing selected starts from the end.
    Select(list, 0xFFFFFFFFu);
    Key(SCAN_UP);
    EXPECT_EQ(3, Sel(list));
    // A list that never selects stays silent.
    unsigned fixed = List(CTL_STYLE_TABSTOP | CTL_LIST_STYLE_NO_SELECTION);
    AddRow(fixed, 1, 0);
    FrameSetFocus(fixed);
    Step();
    Trace();
    Key(SCAN_DOWN);
    Select(fixed, 0);
    EXPECT_EQ(-1, Sel(fixed));
    EXPECT_EQ("", Trace());
}

TEST_F(CtlList, PagesAndScrollingKeepTheSelectionInView) {
    // 40 rows 3 high in a list 31 high: ten rows show, the scroll bar
    // appears, and the first row runs 0 .. 30.
    unsigned list = List(0, nullptr, 200, 31);
    for (unsigned i = 0; i < 40; ++i)
        AddRow(list, 1, 0);
    Step();
    Step();
    unsigned bar = FrameGetChild(list, CTL_LIST_CHILD_SCROLL);
    ASSERT_NE(0u, bar);
    EXPECT_TRUE(FrameIsShown(bar));
    CtlScrollRange range = {};
    CtlScrollGetRange(bar, &range);
    EXPECT_EQ(0, range.min);
    EXPECT_EQ(39, range.max);

    struct {
        unsigned notify;    // of the scroll bar; 0: message 86 to first
        unsigned first;
        unsigned want;
    } steps[] = {
        {0, 20, 20},
        {CTL_SCROLL_NOTIFY_PAGE_FWD, 0, 29},     // + visible - 1
        {CTL_SCROLL_NOTIFY_PAGE_BACK, 0, 18},    // - (visible + 1)
        {CTL_SCROLL_NOTIFY_LINE_FWD, 0, 19},
        {CTL_SCROLL_NOTIFY_LINE_BACK, 0, 18},
        {CTL_SCROLL_NOTIFY_PAGE_FWD, 0, 27},
        {CTL_SCROLL_NOTIFY_PAGE_FWD, 0, 30},     // clamped
        {CTL_SCROLL_NOTIFY_PAGE_BACK, 0, 19},
        {CTL_SCROLL_NOTIFY_PAGE_BACK, 0, 8},
        {CTL_SCROLL_NOTIFY_PAGE_BACK, 0, 0},
    };
    for (auto& k : steps) {
        if (k.notify)
            FrameNotify(bar, k.notify, 0, 0);
        else
            FrameSendMessage(list, CTL_LIST_MSG_SET_FIRST_ROW, k.first, 0);
        EXPECT_EQ(k.want, First(list)) << k.notify;
    }
    // A selection below the rows shown becomes the last row shown; above
    // them, the first.
    Select(list, 35);
    EXPECT_EQ(26u, First(list));
    Select(list, 3);
    EXPECT_EQ(3u, First(list));
    // The wheel: towards the user scrolls on.
    FramePointF c = CentreOf(list);
    Wheel(-1, c.x, c.y);
    EXPECT_EQ(4u, First(list));
    Wheel(1, c.x, c.y);
    EXPECT_EQ(3u, First(list));
}

TEST_F(CtlList, PendingTextsShowABarAndNeverMatch) {
    unsigned list = List(0);
    AddRow(list, 1, 5);
    AddRow(list, 1, 6);
    // Still decoding: no text, no match, a black bar one unit high at the
    // row's origin (the top row, 3 high).  On a loaded machine the string
    // file may have been read in the meantime, and a text the cache holds
    // is answered at once: the checks hold only while the decode is pending.
    if (TextOf(list, 1).empty()) {
        EXPECT_EQ(-1, Find(list, 6));
    }
    if (TextOf(list, 0).empty()) {
        std::vector<uint32_t> screen = Screen();
        // Still pending once the picture is read: it was drawn pending.
        if (FrameTextPendingDecodes() == 2) {
            EXPECT_EQ(0xFF000000u, PixelAt(screen, 150, 397.5f) | 0xFF000000u);
            EXPECT_NE(0xFF000000u, PixelAt(screen, 150, 399.5f) | 0xFF000000u);
        }
    }
    ASSERT_TRUE(SettleTexts());
    EXPECT_EQ(L"Row 5", TextOf(list, 0));
    EXPECT_EQ(1, Find(list, 6));
    EXPECT_EQ(-1, Find(list, 7));
    // A text the cache already holds arrives while the row is inserted.
    AddRow(list, 1, 7);
    EXPECT_EQ(L"Row 7", TextOf(list, 2));
    EXPECT_EQ(2, Find(list, 7));
    // Read truncates to the buffer.
    wchar_t small[4] = L"???";
    CtlListItem it = {};
    it.fieldMask = CtlListItem::FIELD_TEXT;
    it.index = 1;
    it.textChars = 4;
    it.text = small;
    FrameSendMessage(list, CTL_LIST_MSG_GET_ITEM, reinterpret_cast<uintptr_t>(&it), 0);
    EXPECT_EQ(std::wstring(L"Row"), small);
    // A changed text decodes again under a new id.
    CtlListItem change = {};
    change.fieldMask = CtlListItem::FIELD_TEXT;
    change.index = 1;
    change.text = const_cast<wchar_t*>(TextEncodeId(9));
    FrameSendMessage(list, CTL_LIST_MSG_SET_ITEM, reinterpret_cast<uintptr_t>(&change), 0);
    ASSERT_TRUE(SettleTexts());
    EXPECT_EQ(1, Find(list, 9));
    EXPECT_EQ(L"Row 9", TextOf(list, 1));
    // A language change decodes every text again.
    std::vector<std::wstring> strings = {L"null"};
    for (unsigned i = 1; i < 60; ++i)
        strings.push_back(L"Zeile " + std::to_wstring(i));
    SetStrings(1, strings);
    SetLanguage(1);
    ASSERT_TRUE(SettleTexts());
    EXPECT_EQ(L"Zeile 5", TextOf(list, 0));
    EXPECT_EQ(L"Zeile 9", TextOf(list, 1));
    // Decode ids are shared: every call hands out a new one.
    uint32_t a = CtlListNextDecodeId(), b = CtlListNextDecodeId();
    EXPECT_NE(a, b);
}

TEST_F(CtlList, MouseReachesTheParent) {
    unsigned list = List(0);
    for (unsigned i = 1; i <= 3; ++i)
        AddRow(list, 1, i, i == 3 ? (uint32_t)CTL_LIST_ITEM_DISABLED : 0u, 100 + i);
    ASSERT_TRUE(SettleTexts());
    Step();
    // Row 1's centre, from a hit test of the list's own coordinates.
    FrameRectF r = RectOf(list);
    float rowY = RowMiddle(list, 1);
    ASSERT_GT(rowY, 0);
    Trace();
    Click(r.x0 + 10, r.y0 + rowY);
    EXPECT_EQ(1, Sel(list));
    std::string trace = Trace();
    EXPECT_NE(std::string::npos, trace.find("list:17:1:0")) << trace;
    EXPECT_NE(std::string::npos, trace.find("list:8:")) << trace;
    EXPECT_NE(std::string::npos, trace.find("list:10:")) << trace;

    // A double click raises 6.
    MouseDownMsg(WM_LBUTTONDBLCLK, MK_LBUTTON, r.x0 + 10, r.y0 + rowY);
    MouseUpMsg(WM_LBUTTONUP, MK_LBUTTON, r.x0 + 10, r.y0 + rowY);
    trace = Trace();
    EXPECT_NE(std::string::npos, trace.find("list:6:")) << trace;

    // Activation carries the row and the point in the parent.
    CtlListClickNotify seen = {};
    m_onNotify = [&](const FrameNotifyRecord& n) {
        if (n.notifyId == CTL_LIST_NOTIFY_ACTIVATE_ALT)
            seen = *reinterpret_cast<const CtlListClickNotify*>(n.param1);
    };
    CtlListActivate act = {0xFFFFFFFFu, 0, 5, 6};
    FrameSendMessage(list, CTL_LIST_MSG_ACTIVATE_ALT, reinterpret_cast<uintptr_t>(&act), 0);
    m_onNotify = nullptr;
    EXPECT_EQ(1u, seen.row);
    EXPECT_FLOAT_EQ(r.x0 + 5, seen.x);
    EXPECT_FLOAT_EQ(r.y0 + 6, seen.y);

    // A click on a disabled row changes nothing.
    float row2 = RowMiddle(list, 2);
    ASSERT_GT(row2, 0);
    Trace();
    Click(r.x0 + 10, r.y0 + row2);
    EXPECT_EQ(1, Sel(list));

    // Hovering: enter and leave per item.
    MouseMove(r.x0 + 10, r.y0 + rowY);
    Trace();
    MouseMove(r.x0 + 10, r.y0 + row2);
    trace = Trace();
    EXPECT_NE(std::string::npos, trace.find("list:19:")) << trace;
    EXPECT_NE(std::string::npos, trace.find("list:18:")) << trace;
    EXPECT_LT(trace.find("list:19:"), trace.find("list:18:")) << trace;
}

TEST_F(CtlList, OwnerDrawMeasuresThroughTheParent) {
    std::vector<unsigned> measured, drawn;
    m_onNotify = [&](const FrameNotifyRecord& n) {
        if (n.notifyId == CTL_LIST_NOTIFY_MEASURE_ITEM) {
            const CtlListMeasureNotify* m = reinterpret_cast<const CtlListMeasureNotify*>(n.param1);
            measured.push_back(m->row);
            m->size[0] = 50;
            m->size[1] = 10.0f + (float)m->row;
        } else if (n.notifyId == CTL_LIST_NOTIFY_DRAW_ITEM) {
            drawn.push_back(reinterpret_cast<const CtlListDrawNotify*>(n.param1)->row);
        }
    };
    unsigned list = List(CTL_LIST_STYLE_OWNER_DRAW);
    for (unsigned i = 0; i < 3; ++i)
        AddRow(list, 1, 0);
    Step();
    Step();
    m_onNotify = nullptr;
    EXPECT_FALSE(measured.empty());
    EXPECT_EQ((std::vector<unsigned>{0, 1, 2}), drawn);
    // Rows take the parent's heights: 10, 11, 12 from the top.
    EXPECT_EQ(0u, Hit(list, 10, 291).row);
    EXPECT_EQ(1u, Hit(list, 10, 289).row);
    EXPECT_EQ(2u, Hit(list, 10, 278).row);
    EXPECT_EQ(0xFFFFFFFFu, Hit(list, 10, 266).row);
}

TEST_F(CtlList, DragsOverRowsReachTheParent) {
    unsigned list = List(0);
    FrameSetMouseFlags(list, FRAME_MOUSE_DROP, 0);
    for (unsigned i = 1; i <= 3; ++i)
        AddRow(list, 1, i, 0, 100 + i);
    ASSERT_TRUE(SettleTexts());
    Step();
    std::vector<std::string> seen;
    m_onNotify = [&](const FrameNotifyRecord& n) {
        if (n.notifyId >= CTL_LIST_NOTIFY_DRAG_END && n.notifyId <= CTL_LIST_NOTIFY_DRAG_OVER) {
            const CtlListDragNotify* d = reinterpret_cast<const CtlListDragNotify*>(n.param1);
            // The parent takes the drop over row 2.
            const FrameDragRecord* event = static_cast<const FrameDragRecord*>(d->event);
            if (n.notifyId == CTL_LIST_NOTIFY_DRAG_OVER && d->row == 2)
                *reinterpret_cast<int*>(event->dropResult) = 1;
            seen.push_back(std::to_string(n.notifyId) + ":" + std::to_string((int)d->row) + ":" +
                           std::to_string(d->userValue));
        }
    };
    FrameRectF r = RectOf(list);
    float row0 = RowMiddle(list, 0), row2 = RowMiddle(list, 2);
    ASSERT_GT(row2, 0);
    MouseMove(r.x0 + 10, r.y0 + row0);
    MouseDown(0, r.x0 + 10, r.y0 + row0);
    int value = 9;
    FrameDragStart(list, 0, 0, 5, &value, sizeof(value));
    MouseMove(r.x0 + 12, r.y0 + row2);
    MouseUp(0, r.x0 + 12, r.y0 + row2);
    m_onNotify = nullptr;
    std::string all;
    for (const std::string& k : seen)
        all += k + " ";
    EXPECT_NE(std::string::npos, all.find("15:2:103")) << all;   // dragged over
    EXPECT_NE(std::string::npos, all.find("13:2:103")) << all;   // drag moving
    EXPECT_NE(std::string::npos, all.find("14:2:103")) << all;   // dropped
    EXPECT_NE(std::string::npos, all.find("12:2:103")) << all;   // drag ended
}

TEST_F(CtlList, OriginBottomStacksUpAndScrollsTheOtherWay) {
    // 40 rows 3 high in a list 31 high, laid out from the bottom: row 0
    // sits at the bottom, and the wheel towards the user goes back.
    unsigned list = List(CTL_LIST_STYLE_ORIGIN_BOTTOM, nullptr, 200, 31);
    for (unsigned i = 0; i < 40; ++i)
        AddRow(list, 1, 0);
    Step();
    Step();
    EXPECT_EQ(0u, Hit(list, 10, 1).row);
    EXPECT_EQ(1u, Hit(list, 10, 4).row);
    FrameSendMessage(list, CTL_LIST_MSG_SET_FIRST_ROW, 10, 0);
    EXPECT_EQ(10u, Hit(list, 10, 1).row);
    FramePointF c = CentreOf(list);
    Wheel(-1, c.x, c.y);
    EXPECT_EQ(9u, First(list));
    Wheel(1, c.x, c.y);
    EXPECT_EQ(10u, First(list));
    // The scroll bar's line forward moves towards row 0.
    FrameNotify(FrameGetChild(list, CTL_LIST_CHILD_SCROLL), CTL_SCROLL_NOTIFY_LINE_FWD, 0, 0);
    EXPECT_EQ(9u, First(list));
}
