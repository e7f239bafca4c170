// Frame lists on the game window: sorted adds, re-placing and the stable
// full sort keep the caller's order; items stack from the top and hidden
// ones close their gap unless kept; the selectable list never leaves its
// selection on a hidden or removed item; item rectangles come back in root
// coordinates even when the list scrolls inside a view; item notifications
// come out of the list as its notification 6; caller handlers place and
// measure exactly the items the list hands them.
#include <map>
#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlview.h"
#include "support/screentest.h"

namespace {

// Items: 20 high (or as set), 40 wide per code digit; keep the messages the
// selectable list sends them.
std::map<unsigned, float> s_heights;
// ByKey looks keys up afresh at each comparison, so changing an entry here moves nothing by
// itself. A test must then re-place that item or sort the whole list.
std::map<unsigned, int> s_keys;             // sort key per item code (default: the code)
// Entries read "code:message id" in order of arrival, so "5:70" followed by "6:71" also proves
// that the old item was told before the new one.
std::vector<std::string> s_itemMessages;

// One procedure serves every item of every list. It tells items apart by their child id, which is
// the code they were added under, so lists that reuse a code share its height and key.
int ItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_SIZE_QUERY) {
        const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
        unsigned code = FrameGetChildId(hdr->frameId);
        // Looking up with find leaves the map unchanged. Indexing would insert a height of 0 for
        // an unlisted code, and later queries would then find that 0 instead of falling back to
        // 20.
        auto h = s_heights.find(code);
        *q->result = FrameSizeF{40.0f * (float)std::to_string(code).size(), h != s_heights.end() ? h->second : 20.0f};
        return 1;
    }
    // Both messages are recorded and answered here without reaching FrameDefProc. A size query is
    // answered above by writing through the result pointer.
    if (hdr->msgId == CTL_FRAMELIST_ITEM_MSG_DESELECTED || hdr->msgId == CTL_FRAMELIST_ITEM_MSG_SELECTED) {
        s_itemMessages.push_back(std::to_string(FrameGetChildId(hdr->frameId)) + ":" + std::to_string(hdr->msgId));
        return 1;
    }
    return FrameDefProc(hdr, param1, param2);
}

int KeyOf(unsigned item) {
    unsigned code = FrameGetChildId(item);
    auto k = s_keys.find(code);
    return k != s_keys.end() ? k->second : (int)code;
}

// Returns 1 only when a's key is greater, and 0 both for smaller and for equal keys, so it is not
// a three-way compare. Items with equal keys give 0 in either order, which leaves their order to
// the list: sorted adds put the newcomer in front, while the full sort keeps them as they were.
int ByKey(unsigned a, unsigned b) {
    return KeyOf(a) > KeyOf(b);
}

class CtlFrameList : public ScreenTest {
protected:
    // These containers are globals that outlive a fixture, so heights, keys or messages left by
    // one test would otherwise leak into the next.
    void SetUp() override {
        ScreenTest::SetUp();
        s_heights.clear();
        s_keys.clear();
        s_itemMessages.clear();
    }
    // The rectangle is given by its corners, which makes the list 200 by 200. The positions
    // expected from Places are worked out from that height.
    unsigned List(unsigned styles, FRAMEPROC proc = CtlFrameListProc) {
        unsigned list = Create("list", proc, {100, 100, 300, 300}, styles);
        Step();
        return list;
    }
    void Add(unsigned list, std::initializer_list<unsigned> codes) {
        for (unsigned code : codes)
            EXPECT_NE(0u, CtlFrameListAddItem(list, 0, code, ItemProc, nullptr)) << code;
    }
    // The item codes in list order.
    static std::string Order(unsigned list) {
        std::string text;
        unsigned item = 0, code = 0;
        // With no first item, item stays 0 and the result is an empty string.
        CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_FIRST, 0, &item, &code);
        while (item) {
            text += (text.empty() ? "" : ",") + std::to_string(code);
            // The walk goes by code: the current code is passed by value as the anchor and then
            // overwritten with the next one. Codes must therefore be unique within a list, and an
            // item of 0 ends the walk.
            CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_AFTER, code, &item, &code);
        }
        return text;
    }
    // Each item's top and bottom within the list, "code@y0-y1".
    std::string Places(unsigned list) {
        // Layout has to run before the rectangles are read, or they would still show the state
        // before the last add, hide or show.
        Step();
        std::string text;
        FrameRectF l = RectOf(list);
        unsigned item = 0, code = 0;
        CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_FIRST, 0, &item, &code);
        for (; item; CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_AFTER, code, &item, &code)) {
            // The continue still runs the loop's own advance, so a hidden item is left out of the
            // text without ending the walk.
            if (!FrameIsShown(item))
                continue;
            // Heights are measured from the list's lower edge, with y growing upwards. The first
            // 20-high item of a 200-high list therefore reads 180-200, and the items after it have
            // smaller numbers.
            FrameRectF r = RectOf(item);
            text += (text.empty() ? "" : " ") + std::to_string(code) + "@" + std::to_string((int)(r.y0 - l.y0)) +
                    "-" + std::to_string((int)(r.y1 - l.y0));
        }
        return text;
    }
    static std::string Selection(unsigned list) {
        unsigned code = 0;
        bool selected = CtlFrameListGetSelection(list, &code);
        return selected ? std::to_string(code) : "none";
    }
};

}  // namespace

TEST_F(CtlFrameList, SortedAddsReplaceAndStableSort) {
    // keys: code -> sort key (unlisted codes sort by code); handler before
    // the adds keeps the list sorted as it grows, after them sorts fully.
    struct {
        const char* what;
        std::vector<unsigned> codes;
        std::map<unsigned, int> keys;
        bool handlerFirst;
        const char* order;
    } cases[] = {
        {"3, 1, 2 sorted on the way in", {3, 1, 2}, {}, true, "1,2,3"},
        {"descending adds", {5, 4, 3, 2, 1}, {}, true, "1,2,3,4,5"},
        {"an add that belongs in the middle", {1, 5, 9, 4, 6}, {}, true, "1,4,5,6,9"},
        {"an equal add goes in front", {7, 8, 9}, {{7, 0}, {8, 0}, {9, 0}}, true, "9,8,7"},
        {"full sort of 3, 1, 2", {3, 1, 2}, {}, false, "1,2,3"},
        {"full sort is stable", {21, 11, 22, 12, 23, 13, 1},
         {{21, 2}, {22, 2}, {23, 2}, {11, 1}, {12, 1}, {13, 1}, {1, 0}}, false, "1,11,12,13,21,22,23"},
        {"full sort of an odd count", {9, 8, 7, 6, 5, 4, 3, 2, 1}, {}, false, "1,2,3,4,5,6,7,8,9"},
    };
    for (auto& k : cases) {
        // The keys must be in place before the adds, because a list that already has its sort
        // function compares items while they are being added.
        s_keys = k.keys;
        unsigned list = List(0);
        if (k.handlerFirst)
            CtlFrameListSetSortFunc(list, ByKey);
        for (unsigned code : k.codes)
            CtlFrameListAddItem(list, 0, code, ItemProc, nullptr);
        if (!k.handlerFirst)
            CtlFrameListSetSortFunc(list, ByKey);
        EXPECT_EQ(k.order, Order(list)) << k.what;
        FrameDestroy(list);
    }

    // Re-placing one item whose key changed, forwards and backwards; an
    // explicit sort after a move restores the order.
    s_keys.clear();
    unsigned list = List(0);
    CtlFrameListSetSortFunc(list, ByKey);
    Add(list, {1, 2, 3, 4, 5});
    // Key 10 is now above the 5 of the last item, yet item 2 stays where it is until the next call
    // re-places it, at the end.
    s_keys[2] = 10;
    CtlSetValue81(list, 2);
    EXPECT_EQ("1,3,4,5,2", Order(list));
    // Key 0 is below item 1's key of 1, so item 5 goes to the front. Item 2 stays last because its
    // key is still 10.
    s_keys[5] = 0;
    CtlSetValue81(list, 5);
    EXPECT_EQ("5,1,3,4,2", Order(list));
    // Explicit moves ignore the keys. From 5,1,3,4,2 the first move gives 5,3,4,2,1, and putting 4
    // before 5 gives 4,5,3,2,1.
    CtlFrameListMoveItem(list, 1, CTL_FRAMELIST_REL_LAST, 0);
    CtlFrameListMoveItem(list, 4, CTL_FRAMELIST_REL_BEFORE, 5);
    EXPECT_EQ("4,5,3,2,1", Order(list));
    CtlFrameListSort(list);
    EXPECT_EQ("5,1,3,4,2", Order(list));
}

TEST_F(CtlFrameList, StacksFromTheTopAndClosesGaps) {
    // With heights 20, 30 and 20 the items take 180-200, 150-180 and 130-150. Hiding item 2 lets
    // item 3 rise by 30 to 160-180, unless the style holds the gap open.
    s_heights[2] = 30;
    for (bool keep : {false, true}) {
        unsigned list = List(keep ? (unsigned)CTL_FRAMELIST_STYLE_KEEP_HIDDEN : 0u);
        Add(list, {1, 2, 3});
        EXPECT_EQ("1@180-200 2@150-180 3@130-150", Places(list)) << keep;
        CtlFrameListShowItem(list, 2, false);
        EXPECT_FALSE(CtlFrameListIsItemShown(list, 2));
        EXPECT_EQ(std::string(keep ? "1@180-200 3@130-150" : "1@180-200 3@160-180"), Places(list)) << keep;
        // A hidden item keeps its position in the order, so showing it again must bring back
        // exactly the first layout.
        CtlFrameListShowItem(list, 2, true);
        EXPECT_EQ("1@180-200 2@150-180 3@130-150", Places(list)) << keep;
        FrameDestroy(list);
    }

    // Size query: the summed heights; the proposed width, or the widest item.
    unsigned list = List(0);
    Add(list, {1, 22});
    // The width of 300 is what the plain list hands back. The height of 0 does not cap the result:
    // codes 1 and 22 both have the default height, so the answer is 20 + 20 = 40.
    FrameSizeF limits = {300, 0};
    FrameSizeF size = FrameCalcDims(list, &limits);
    EXPECT_FLOAT_EQ(300, size.w);
    EXPECT_FLOAT_EQ(40, size.h);
    unsigned natural = List(CTL_FRAMELIST_STYLE_NATURAL_WIDTH);
    Add(natural, {1, 22});
    size = FrameCalcDims(natural, &limits);
    // Code 22 has two digits and so measures 80, wider than the 40 of code 1. That replaces the
    // proposed 300.
    EXPECT_FLOAT_EQ(80, size.w);

    // Relative queries over hidden items; empty list; clear.
    CtlFrameListShowItem(list, 22, false);
    // Both start non-zero so that the zeros checked below prove the call cleared them when it
    // found nothing.
    unsigned item = 1, code = 1;
    CtlFrameListGetRelativeShownItem(list, CTL_FRAMELIST_REL_AFTER, 1, &item, &code);
    EXPECT_EQ(0u, item);
    EXPECT_EQ(0u, code);
    // Unlike the query for shown items above, this one counts hidden items, so it finds 22. The
    // code output may be null when the caller only wants the frame.
    CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_LAST, 0, &item, nullptr);
    EXPECT_EQ(CtlFrameListGetItemFrameId(list, 22), item);
    EXPECT_FALSE(CtlFrameListIsEmpty(list));
    CtlSend70(list);
    Step();
    EXPECT_TRUE(CtlFrameListIsEmpty(list));
    EXPECT_EQ(0u, CtlFrameListGetItemFrameId(list, 1));
}

TEST_F(CtlFrameList, SelectionNeverRestsOnAGoneItem) {
    // Items 1-4 with 1-3 shown unless hidden below; select sel, then remove
    // or hide target.  Result: the selection and the list's notifications.
    struct {
        const char* what;
        unsigned styles;
        unsigned sel;
        bool remove;            // else hide
        unsigned target;
        std::vector<unsigned> hidden;
        const char* selection;
        const char* trace;
    } cases[] = {
        {"keep: removing moves to the next", CTL_FRAMELIST_STYLE_KEEP_SELECTION, 2, true, 2, {}, "3",
         "list:7:2:0 list:8:3:0"},
        {"keep: the next shown one", CTL_FRAMELIST_STYLE_KEEP_SELECTION, 2, true, 2, {3}, "4",
         "list:7:2:0 list:8:4:0"},
        {"keep: the last goes to the previous", CTL_FRAMELIST_STYLE_KEEP_SELECTION, 4, true, 4, {}, "3",
         "list:7:4:0 list:8:3:0"},
        {"keep: previous over hidden", CTL_FRAMELIST_STYLE_KEEP_SELECTION, 4, false, 4, {2, 3}, "1",
         "list:7:4:0 list:8:1:0"},
        {"keep: nothing else shown", CTL_FRAMELIST_STYLE_KEEP_SELECTION, 2, false, 2, {1, 3, 4}, "none",
         "list:7:2:0"},
        {"without the style: cleared", 0, 2, true, 2, {}, "none", "list:7:2:0"},
        {"hiding another item", CTL_FRAMELIST_STYLE_KEEP_SELECTION, 2, false, 3, {}, "2", ""},
    };
    // For example, with 4 selected and 2 and 3 hidden, hiding 4 finds nothing after it, then goes
    // back past 3 and 2 and settles on 1, which gives the trace 7 for code 4 and 8 for code 1.
    for (auto& k : cases) {
        unsigned list = List(k.styles, CtlFrameListSelectableProc);
        Add(list, {1, 2, 3, 4});
        CtlFrameListSelectItem(list, k.sel);
        // No row hides its own selected item here, so this setup leaves the selection on sel and
        // only the step under test can move it.
        for (unsigned h : k.hidden)
            CtlFrameListShowItem(list, h, false);
        // Drops the notifications caused by the setup, since the expected traces begin with the
        // removal or hiding.
        Trace();
        s_itemMessages.clear();
        if (k.remove)
            FrameSendMessage(list, CTL_FRAMELIST_MSG_REMOVE, k.target, 0);
        else
            CtlFrameListShowItem(list, k.target, false);
        EXPECT_EQ(k.selection, Selection(list)) << k.what;
        EXPECT_EQ(k.trace, Trace()) << k.what;
        FrameDestroy(list);
        Trace();
    }
}

TEST_F(CtlFrameList, SelectableItemsAskAndAreTold) {
    // With this style the first item added becomes selected by itself, and adding a second one
    // leaves that selection alone.
    unsigned list = List(CTL_FRAMELIST_STYLE_SELECT_FIRST, CtlFrameListSelectableProc);
    Add(list, {5});
    EXPECT_EQ("5", Selection(list));
    Add(list, {6});
    EXPECT_EQ("5", Selection(list));
    // An item asks with its notification 7; the old one hears 70, the new 71.
    s_itemMessages.clear();
    Trace();
    // This 7 is the item's own notification number. The 7 in the trace below is the list's, sent
    // for the deselected code 5 before its 8 for the newly selected code 6.
    FrameNotify(CtlFrameListGetItemFrameId(list, 6), CTL_FRAMELIST_ITEM_NOTIFY_SELECT, 0, 0);
    EXPECT_EQ("6", Selection(list));
    EXPECT_EQ((std::vector<std::string>{"5:70", "6:71"}), s_itemMessages);
    EXPECT_EQ("list:7:5:0 list:8:6:0", Trace());
    // Notification 6 from an unselected item passes on as the list's 6;
    // from the selected one it releases the selection.
    FrameNotify(CtlFrameListGetItemFrameId(list, 5), 9, 0, 0);
    FrameNotify(CtlFrameListGetItemFrameId(list, 5), CTL_FRAMELIST_ITEM_NOTIFY_RELEASE, 0, 0);
    EXPECT_EQ("6", Selection(list));
    // Item 5 sent two notifications, but exactly one may come out of the list. This is an ASSERT
    // because the next check reads element 0.
    ASSERT_EQ(1u, m_notifications.size());
    EXPECT_EQ(6u, m_notifications[0].notifyId);
    FrameNotify(CtlFrameListGetItemFrameId(list, 6), CTL_FRAMELIST_ITEM_NOTIFY_RELEASE, 0, 0);
    EXPECT_EQ("none", Selection(list));
    Trace();

    // Selecting a hidden item or asking an unknown relation is refused.
    CtlFrameListShowItem(list, 5, false);
    {
        // Collects the failed assertions that the two refused calls raise, so the test can check
        // their text. The inner block limits it to those calls.
        AssertCapture capture;
        CtlFrameListSelectItem(list, 5);
        // Starts at a non-zero value to show that an unknown relation still writes 0 to the
        // output.
        unsigned item = 7;
        CtlFrameListGetRelativeItem(list, 9, 5, &item, nullptr);
        EXPECT_TRUE(capture.saw("FrameIsShown(itemFrameId)"));
        EXPECT_TRUE(capture.saw("No valid case for switch variable 'msg.relation'"));
        EXPECT_EQ(0u, item);
    }
    EXPECT_EQ("none", Selection(list));
    // Clearing the list deselects first.
    CtlFrameListSelectItem(list, 6);
    Trace();
    CtlSend70(list);
    EXPECT_EQ("none", Selection(list));
    // Two items are removed, but only the selected one causes a notification, and no other item is
    // selected in its place.
    EXPECT_EQ("list:7:6:0", Trace());
}

TEST_F(CtlFrameList, ItemNotificationsComeOutAsSix) {
    unsigned list = List(0);
    Add(list, {4});
    unsigned item = CtlFrameListGetItemFrameId(list, 4);
    FrameNotifyRecord seen = {};
    // param1 points to the item's original record, which is copied out during the callback so that
    // it can be checked afterwards.
    m_onNotify = [&](const FrameNotifyRecord& n) {
        if (n.frameId == list && n.notifyId == CTL_FRAMELIST_NOTIFY_ITEM)
            seen = *reinterpret_cast<const FrameNotifyRecord*>(n.param1);
    };
    FrameNotify(item, 12, 34, 56);
    // The callback refers to locals of this test, so it is dropped before they go out of scope.
    m_onNotify = nullptr;
    EXPECT_EQ(item, seen.frameId);
    EXPECT_EQ(4u, seen.childId);
    EXPECT_EQ(12u, seen.notifyId);
    EXPECT_EQ(34u, seen.param1);
    EXPECT_EQ(56u, seen.param2);
}

TEST_F(CtlFrameList, ItemRectangleInRootCoordinatesInsideAScrolledView) {
    CtlViewCreate page = {0, CtlFrameListProc, nullptr};
    CtlViewCreate* param = &page;
    unsigned view = Create("view", CtlViewProc, {100, 100, 300, 200}, CTL_VIEW_STYLE_SCROLL_ON_RIGHT, param);
    Step();
    // The view creates the list itself from the procedure in its create record, so the test has to
    // ask it for the page.
    unsigned list = CtlViewGetPage(view);
    ASSERT_NE(0u, list);
    for (unsigned code = 1; code <= 10; ++code)
        CtlFrameListAddItem(list, 0, code, ItemProc, nullptr);
    // The scroll range depends on the list's height, which depends on the items just added, so
    // layout gets a few steps to settle. Ten items of 20 make a range of 200 in a view 100 high.
    for (int i = 0; i < 3; ++i)
        Step();
    CtlViewScrollInfo info = {};
    CtlViewGetScrollInfo3(view, &info);
    EXPECT_EQ(200, info.max);
    EXPECT_EQ(100, info.size);
    // Item 3 begins 40 below the top of the page, so scrolling by 40 brings it level with the top
    // edge of the view while items 1 and 2 move out above.
    for (int pos : {0, 40}) {
        CtlViewSetScrollValue3(view, pos);
        Step();
        Step();
        FrameRectF r = {};
        CtlFrameListGetItemRect(list, 3, &r);
        FrameRectF want = RectOf(CtlFrameListGetItemFrameId(list, 3));
        EXPECT_NEAR(want.x0, r.x0, 0.01) << pos;
        EXPECT_NEAR(want.y0, r.y0, 0.01) << pos;
        EXPECT_NEAR(want.x1, r.x1, 0.01) << pos;
        EXPECT_NEAR(want.y1, r.y1, 0.01) << pos;
        // The comparisons above would also pass if both rectangles had collapsed or been cut, so
        // the full height is checked separately.
        EXPECT_NEAR(20.0f, r.y1 - r.y0, 0.01) << pos;
    }
    FrameRectF a = {}, b = {};
    CtlViewSetScrollValue3(view, 0);
    Step();
    Step();
    CtlFrameListGetItemRect(list, 3, &a);
    CtlViewSetScrollValue3(view, 40);
    Step();
    Step();
    CtlFrameListGetItemRect(list, 3, &b);
    // Scrolling forward moves the page up, and y grows upwards, so the item's root position rises
    // by the scroll distance.
    EXPECT_NEAR(40.0f, b.y0 - a.y0, 0.01);
}

namespace {
std::vector<unsigned> s_handed;
// Replaces the usual stacking with a row of 10 by 10 tiles along the top edge. The record of codes
// is cleared first, so it describes the latest layout pass however many passes run.
void PlaceAll(const TArray<unsigned>* items, const FrameClientChangedRecord* record) {
    s_handed.clear();
    float x = 0;
    for (unsigned item : *items) {
        s_handed.push_back(FrameGetChildId(item));
        FramePointF at = {x, record->clientHeight - 10};
        FrameSizeF size = {10, 10};
        FrameSetPlacement(item, &at, &size);
        x += 10;
    }
}
void MeasureAll(const TArray<unsigned>* items, const FrameSizeQuery* query) {
    *query->result = FrameSizeF{10.0f * (float)items->Count(), 10.0f};
}
}  // namespace

TEST_F(CtlFrameList, HandlersPlaceAndMeasureTheItemsTheyAreGiven) {
    for (bool keep : {false, true}) {
        unsigned list = List(keep ? (unsigned)CTL_FRAMELIST_STYLE_KEEP_HIDDEN : 0u);
        Add(list, {1, 2, 3});
        CtlFrameListShowItem(list, 2, false);
        // The handler travels as a plain integer, so the compiler cannot check its signature.
        // PlaceAll must match exactly what the list calls.
        CtlSetValue82(list, reinterpret_cast<uintptr_t>(PlaceAll));
        CtlFrameListSetMeasureHandler(list, MeasureAll);
        Step();
        Step();
        // Under the keep style the hidden item 2 is still handed over and takes a tile, which puts
        // item 3 at x = 20. Without the style only 1 and 3 are handed over, and item 3 lands at
        // 10.
        EXPECT_EQ(keep ? (std::vector<unsigned>{1, 2, 3}) : (std::vector<unsigned>{1, 3}), s_handed) << keep;
        FrameRectF l = RectOf(list), r = RectOf(CtlFrameListGetItemFrameId(list, 3));
        EXPECT_NEAR(keep ? 20.0f : 10.0f, r.x0 - l.x0, 0.01) << keep;
        FrameSizeF limits = {300, 0};
        // The measure handler sees the same set of items, so three give 30 and two give 20, and
        // its result stands in place of the proposed width of 300.
        EXPECT_FLOAT_EQ(keep ? 30.0f : 20.0f, FrameCalcDims(list, &limits).w) << keep;
        FrameDestroy(list);
    }
}
