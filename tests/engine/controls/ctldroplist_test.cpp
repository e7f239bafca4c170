// Drop lists on the game window: items from the create block and the add
// messages with their decoded texts, -1 meaning the last item, refused
// indices, the quicksort against a plain sort (undecoded items kept in
// place until their texts arrive), keys opening, moving and closing,
// type-ahead emptied a second after the last key on the stepped time, the
// open list below the field or above it at the bottom of the screen, the
// click that opens and the click that closes, texts decoded again after a
// language change, and the field's look read back from the device.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/controls/ctl.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctllist.h"
#include "engine/controls/ctlsend.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "engine/text/text.h"
#include "support/screentest.h"
#include "support/testbmp.h"

namespace {

enum : unsigned { STR_ALPHA, STR_BETA, STR_BEST, STR_GAMMA, STR_DELTA, STR_EPSILON };

std::string DropListNarrow(const wchar_t* text) {
    std::string out;
    for (; *text; ++text)
        out += *text < 128 ? (char)*text : '?';
    return out;
}

int ByText(const wchar_t* a, uint32_t, const wchar_t* b, uint32_t) { return wcscmp(a, b) > 0; }
int ByData(const wchar_t*, uint32_t a, const wchar_t*, uint32_t b) { return a > b; }
int ByDataDown(const wchar_t*, uint32_t a, const wchar_t*, uint32_t b) { return a < b; }

// A skin's list class: the open list wants 100 units of height.
int TallListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        reinterpret_cast<FrameClassQuery*>(param1)->baseProc = CtlListProc;
        return 0;
    }
    if (hdr->msgId == FRAME_MSG_SIZE_QUERY) {
        FrameDefProc(hdr, param1, param2);
        const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (q && q->result)
            *q->result = {q->availWidth, 100.0f};
        return 1;
    }
    return FrameDefProc(hdr, param1, param2);
}
// A drop list skinned with it: the list 4 units in, 8 wider, 2 below the
// field or 3 above it.
int SkinnedDropProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        reinterpret_cast<FrameClassQuery*>(param1)->baseProc = CtlDropListProc;
        return 0;
    }
    if (hdr->msgId == CTL_DROPLIST_MSG_PLACEMENT && param2) {
        *reinterpret_cast<CtlDropListPlacement*>(param2) = {TallListProc, 4, 8, -2, 3};
        return 1;
    }
    return FrameDefProc(hdr, param1, param2);
}

class CtlDropList : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        SetStrings(0, {L"Alpha", L"Beta", L"Best", L"Gamma", L"Delta", L"Epsilon"});
    }
    bool Settle() {
        bool done = SettleTexts();
        Step();
        return done;
    }
    unsigned Drop(std::vector<unsigned> ids, unsigned styles = CTL_STYLE_TABSTOP, FrameRectF rect = {100, 400, 300, 420},
                  FRAMEPROC proc = CtlDropListProc) {
        unsigned drop = Create("drop", proc, rect, styles);
        for (unsigned i = 0; i < ids.size(); ++i)
            CtlDropListAddItem(drop, TextEncodeId(ids[i]), 100 + i);
        Settle();
        return drop;
    }
    static std::string Texts(unsigned drop) {
        std::string out;
        for (unsigned i = 0; i < CtlDropListGetCount(drop); ++i) {
            wchar_t text[32];
            CtlDropListGetItemText(drop, i, 32, text);
            out += (i ? " " : "") + DropListNarrow(text);
        }
        return out;
    }
    // Trace of the drop list's own notifications.
    std::string Notes() {
        std::string out;
        for (const Notification& n : m_notifications)
            if (n.notifyId >= FRAME_NOTIFY_EX && NameOf(n.frameId) == "drop")
                out += (out.empty() ? "" : " ") + std::to_string(n.notifyId) + ":" + std::to_string((int)n.value1);
        Trace();
        return out;
    }
};

}  // namespace

TEST_F(CtlDropList, ItemsDataAndSelection) {
    unsigned none = Drop({});
    EXPECT_EQ(CTL_DROPLIST_INDEX_NULL, CtlDropListGetSelection(none));
    EXPECT_EQ(0u, CtlDropListGetCount(none));

    // The create block: coded texts back to back, ended by an empty one.
    std::wstring block;
    for (unsigned id : {STR_GAMMA, STR_ALPHA}) {
        block += TextEncodeId(id);
        block += L'\0';
    }
    block += L'\0';
    const wchar_t* param = block.c_str();
    unsigned drop = Create("drop", CtlDropListProc, {100, 300, 300, 320}, 0, (void*)param);
    EXPECT_EQ(0u, CtlDropListGetSelection(drop));
    Settle();
    CtlDropListAddItem(drop, TextEncodeId(STR_BETA), 7);
    CtlDropListAddDisabledItem(drop, TextEncodeId(STR_DELTA), 8);
    Settle();
    EXPECT_EQ("Gamma Alpha Beta Delta", Texts(drop));
    EXPECT_EQ(0u, CtlDropListGetItemData(drop, 0));
    EXPECT_EQ(8u, CtlDropListGetItemData(drop, 3));
    wchar_t small[3];
    CtlDropListGetItemText(drop, 0, 3, small);
    EXPECT_EQ("Ga", DropListNarrow(small));     // cut and terminated

    CtlDropListSetSelection(drop, (unsigned)-1);
    EXPECT_EQ(3u, CtlDropListGetSelection(drop));
    CtlDropListSetItemData(drop, (unsigned)-1, 55);
    EXPECT_EQ(55u, CtlDropListGetItemData(drop, 3));
    CtlDropListSetItemData(drop, 1, 11);
    EXPECT_EQ(11u, CtlDropListGetItemData(drop, 1));
    EXPECT_EQ("", Notes());             // no notification for a selection by message

    {
        AssertCapture capture;
        CtlDropListSetSelection(drop, 4);
        CtlDropListSetItemData(drop, 9, 1);
        EXPECT_EQ(0u, CtlDropListGetItemData(drop, 4));
        CtlDropListAddItem(drop, nullptr, 0);
        ASSERT_EQ(4u, capture.count());
        EXPECT_EQ("selection == (unsigned)-1 || selection < prop->items.Count()", capture.entries()[0].expression);
        EXPECT_EQ("msg.index == (unsigned)-1 || msg.index < prop->items.Count()", capture.entries()[1].expression);
        EXPECT_EQ("msg->index < prop->items.Count()", capture.entries()[2].expression);
        EXPECT_EQ("text", capture.entries()[3].expression);
    }
    EXPECT_EQ(3u, CtlDropListGetSelection(drop));
    EXPECT_EQ(4u, CtlDropListGetCount(drop));

    CtlDropListOpen(drop);
    Step();
    EXPECT_TRUE(CtlDropListHasList(drop));
    FrameSendMessage(drop, CTL_DROPLIST_MSG_CLEAR, 0, 0);
    Step();
    EXPECT_FALSE(CtlDropListHasList(drop));
    EXPECT_EQ(0u, CtlDropListGetCount(drop));
    EXPECT_EQ(CTL_DROPLIST_INDEX_NULL, CtlDropListGetSelection(drop));
    EXPECT_EQ("7:0", Notes());
}

TEST_F(CtlDropList, SortsByTheCompareFunction) {
    // Undecoded items keep their insertion order; each arrival sorts.
    unsigned drop = Create("drop", CtlDropListProc, {100, 300, 300, 320});
    CtlDropListSetSortFunc(drop, ByText);
    for (unsigned id : {STR_GAMMA, STR_BETA, STR_EPSILON, STR_ALPHA, STR_DELTA, STR_BEST})
        CtlDropListAddItem(drop, TextEncodeId(id), id);
    // A string an earlier test left in the text cache may come back at
    // once (the cache ages its entries by the time the steps took): only
    // items still undecoded are bound to their insertion order.
    wchar_t first[32] = {}, last[32] = {};
    CtlDropListGetItemText(drop, 0, 32, first);
    CtlDropListGetItemText(drop, 5, 32, last);
    if (!first[0] && !last[0]) {
        EXPECT_EQ(STR_GAMMA, CtlDropListGetItemData(drop, 0));
        EXPECT_EQ(STR_BEST, CtlDropListGetItemData(drop, 5));
    }
    Settle();
    EXPECT_EQ("Alpha Best Beta Delta Epsilon Gamma", Texts(drop));

    // Sizes and shapes the quicksort must handle, against a plain sort.
    struct {
        const char* name;
        std::vector<uint32_t> data;
    } cases[] = {
        {"one", {5}},
        {"two reversed", {2, 1}},
        {"equal", {3, 3, 3, 3, 3, 3, 3}},
        {"reversed", {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {"sorted", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"organ pipe", {0, 2, 4, 6, 8, 9, 7, 5, 3, 1}},
        {"many", {}},
    };
    for (unsigned i = 0; i < 500; ++i)
        cases[6].data.push_back((i * 7919u + 13u) % 97u);
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        unsigned d = Create("sort", CtlDropListProc, {100, 200, 300, 220});
        for (uint32_t v : k.data)
            CtlDropListAddItem(d, TextEncodeId(STR_ALPHA), v);
        Settle();
        for (CtlDropListSortFunc f : {ByData, ByDataDown}) {
            CtlDropListSetSortFunc(d, f);
            std::vector<uint32_t> want = k.data, got;
            std::sort(want.begin(), want.end());
            if (f == ByDataDown)
                std::reverse(want.begin(), want.end());
            for (unsigned n = 0; n < CtlDropListGetCount(d); ++n)
                got.push_back(CtlDropListGetItemData(d, n));
            EXPECT_EQ(want, got);
        }
        FrameDestroy(d);
    }
}

TEST_F(CtlDropList, KeysOpenMoveAndClose) {
    unsigned empty = Drop({});
    FrameSetFocus(empty);
    Step();
    Notes();
    Key(SCAN_DOWN);         // an empty list opens; nothing to select
    EXPECT_TRUE(CtlDropListHasList(empty));
    EXPECT_EQ(CTL_DROPLIST_INDEX_NULL, CtlDropListGetSelection(empty));
    Key(SCAN_DOWN);
    EXPECT_EQ(CTL_DROPLIST_INDEX_NULL, CtlDropListGetSelection(empty));
    Key(SCAN_ESCAPE);
    Step();
    EXPECT_FALSE(CtlDropListHasList(empty));
    EXPECT_EQ("8:0 7:0", Notes());
    FrameDestroy(empty);

    unsigned drop = Drop({STR_ALPHA, STR_BETA, STR_GAMMA});     // added by message: no selection
    EXPECT_EQ(CTL_DROPLIST_INDEX_NULL, CtlDropListGetSelection(drop));
    FrameSetFocus(drop);
    Step();
    Notes();
    Key(SCAN_UP);           // closed: Up does nothing
    EXPECT_FALSE(CtlDropListHasList(drop));
    Key(SCAN_RIGHT);        // opens
    EXPECT_TRUE(CtlDropListHasList(drop));
    Key(SCAN_UP);           // from none to the last
    Key(SCAN_DOWN);         // stays at the last
    Key(SCAN_UP);
    Key(SCAN_UP);
    Key(SCAN_LEFT);         // stays at 0
    Key(SCAN_DOWN);
    EXPECT_EQ(1u, CtlDropListGetSelection(drop));
    Key(SCAN_ENTER);
    Step();
    EXPECT_FALSE(CtlDropListHasList(drop));
    EXPECT_EQ("8:0 6:2 6:1 6:0 6:1 7:0", Notes());

    // Losing the focus closes an open list.
    CtlDropListOpen(drop);
    Step();
    EXPECT_EQ(drop, FrameGetFocus());
    FrameSetFocus(0);
    Step();
    EXPECT_FALSE(CtlDropListHasList(drop));
    EXPECT_EQ("7:0", Notes());      // opened by message: no notification 8
}

TEST_F(CtlDropList, TypeAheadWithinASecond) {
    unsigned drop = Drop({STR_ALPHA, STR_BETA, STR_BEST, STR_GAMMA});
    CtlDropListOpen(drop);
    Step();
    Notes();
    Key(SCAN_E);                    // no item begins with "e"
    EXPECT_EQ(CTL_DROPLIST_INDEX_NULL, CtlDropListGetSelection(drop));
    for (unsigned i = 0; i < 70; ++i)
        Step();                     // more than a second: the buffer empties
    // 'b', then Shift with 'e' (the modifier is no character), then 's'.
    Key(0x30);                      // B
    Key(SCAN_E, SCREEN_SHIFT);
    Key(SCAN_S);
    EXPECT_EQ(2u, CtlDropListGetSelection(drop));
    EXPECT_EQ("6:1 6:2", Notes());
    for (unsigned i = 0; i < 70; ++i)
        Step();
    Key(SCAN_A);
    EXPECT_EQ(0u, CtlDropListGetSelection(drop));
    EXPECT_TRUE(CtlDropListHasList(drop));

    // Without the tab-stop style letters are not taken.
    unsigned plain = Drop({STR_ALPHA, STR_BETA}, 0, {100, 200, 300, 220});
    CtlDropListOpen(plain);
    FrameSetFocus(plain);
    Step();
    Key(0x30);
    EXPECT_EQ(CTL_DROPLIST_INDEX_NULL, CtlDropListGetSelection(plain));
}

TEST_F(CtlDropList, ListOpensBelowOrAboveTheField) {
    struct {
        const char* name;
        FrameRectF field;
        bool above;
    } cases[] = {
        {"room below", {100, 400, 300, 420}, false},
        {"bottom of the screen", {100, 60, 300, 80}, true},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        unsigned drop = Drop({STR_ALPHA, STR_BETA}, CTL_STYLE_TABSTOP, k.field, SkinnedDropProc);
        CtlDropListOpen(drop);
        Step();
        Step();
        unsigned list = FrameGetChild(drop, CTL_LIST);
        ASSERT_NE(0u, list);
        EXPECT_TRUE(FrameHasClass(list, TallListProc));
        FrameRectF f = RectOf(drop), l = RectOf(list);
        EXPECT_FLOAT_EQ(f.x0 + 4, l.x0);
        EXPECT_FLOAT_EQ((f.x1 - f.x0) - 4 + 8, l.x1 - l.x0);
        EXPECT_FLOAT_EQ(100.0f, l.y1 - l.y0);
        if (k.above)
            EXPECT_FLOAT_EQ(f.y1 + 3, l.y0);
        else
            EXPECT_FLOAT_EQ(f.y0 - 2, l.y1);
        FrameDestroy(drop);
        Step();
    }
}

TEST_F(CtlDropList, MaximumHeightLimitsTheOpenList) {
    unsigned drop = Drop({STR_ALPHA, STR_BETA, STR_GAMMA, STR_DELTA, STR_EPSILON});
    CtlDropListOpen(drop);
    Step();
    Step();
    FrameRectF all = RectOf(FrameGetChild(drop, CTL_LIST));
    CtlDropListSetMaxHeight(drop, (all.y1 - all.y0) / 2);
    Step();
    Step();
    FrameRectF limited = RectOf(FrameGetChild(drop, CTL_LIST));
    EXPECT_GT(limited.y1 - limited.y0, 0.0f);
    EXPECT_LE(limited.y1 - limited.y0, (all.y1 - all.y0) / 2 + 0.01f);
    EXPECT_FLOAT_EQ(RectOf(drop).y0, limited.y1);   // still hanging from the field
}

TEST_F(CtlDropList, ClickOpensAndClickCloses) {
    unsigned drop = Drop({STR_ALPHA, STR_BETA}, 0);
    Notes();
    Click(drop);
    EXPECT_TRUE(CtlDropListHasList(drop));      // the release over the field keeps it open
    Click(drop);
    Step();
    EXPECT_FALSE(CtlDropListHasList(drop));
    EXPECT_EQ("8:0 7:0", Notes());
}

TEST_F(CtlDropList, RowsChosenWithTheMouse) {
    unsigned drop = Drop({STR_ALPHA, STR_BETA, STR_GAMMA}, 0);
    CtlDropListAddDisabledItem(drop, TextEncodeId(STR_DELTA), 0);
    Settle();
    auto row = [&](unsigned index) {
        unsigned list = FrameGetChild(drop, CTL_LIST);
        FrameRectF l = RectOf(list);
        for (float y = l.y1 - 1; y > l.y0; y -= 1) {
            CtlListHitTest hit = {(l.x1 - l.x0) / 2, y - l.y0, CTL_LIST_INDEX_NULL, CTL_LIST_INDEX_NULL};
            FrameSendMessage(list, CTL_LIST_MSG_HIT_TEST, (uintptr_t)&hit, 0);
            if (hit.row == index)
                return FramePointF{(l.x0 + l.x1) / 2, y - 1};
        }
        ADD_FAILURE() << "no row " << index;
        return FramePointF{0, 0};
    };
    auto listSelection = [&] {
        uint32_t sel = 0;
        FrameSendMessage(FrameGetChild(drop, CTL_LIST), CTL_LIST_MSG_GET_SELECTION, 0, (uintptr_t)&sel);
        return sel;
    };
    Notes();

    // Click, then click a row.
    Click(drop);
    Step();
    ASSERT_TRUE(CtlDropListHasList(drop));
    FramePointF p = row(1);
    MouseMove(p.x, p.y);            // hovering selects the row in the list only
    EXPECT_EQ(1u, listSelection());
    EXPECT_EQ(CTL_DROPLIST_INDEX_NULL, CtlDropListGetSelection(drop));
    Click(p.x, p.y);
    Step();
    EXPECT_FALSE(CtlDropListHasList(drop));
    EXPECT_EQ(1u, CtlDropListGetSelection(drop));
    EXPECT_EQ("8:0 6:1 7:0", Notes());

    // Press on the field, drag to a row, release there.
    FramePointF f = CentreOf(drop);
    MouseDown(0, f.x, f.y);
    Step();
    p = row(2);
    MouseMove(p.x, p.y);
    EXPECT_EQ(2u, listSelection());
    MouseUp(0, p.x, p.y);
    Step();
    EXPECT_FALSE(CtlDropListHasList(drop));
    EXPECT_EQ(2u, CtlDropListGetSelection(drop));
    EXPECT_EQ("8:0 6:2 7:0", Notes());

    // The disabled item is not taken; the list closes with the selection kept.
    Click(drop);
    Step();
    p = row(3);
    Click(p.x, p.y);
    Step();
    EXPECT_EQ(2u, CtlDropListGetSelection(drop));
    EXPECT_EQ(std::string::npos, Notes().find("6:"));
    if (CtlDropListHasList(drop))
        CtlDropListClose(drop);
}

TEST_F(CtlDropList, LanguageChangeDecodesAgain) {
    unsigned drop = Drop({STR_ALPHA, STR_BETA});
    SetStrings(1, {L"Alfa", L"Beeta", L"", L"", L"", L""});
    SetLanguage(1);
    Settle();
    EXPECT_EQ("Alfa Beeta", Texts(drop));
}

TEST_F(CtlDropList, FieldLook) {
    unsigned drop = Drop({STR_GAMMA}, CTL_STYLE_TABSTOP, {100, 400, 300, 420});
    CtlDropListSetSelection(drop, 0);
    std::vector<uint32_t> s = Screen();
    EXPECT_TRUE(TestColourNear(0xFF202020u, PixelAt(s, 102, 402), 8));
    EXPECT_TRUE(TestColourNear(0xFF404040u, PixelAt(s, 298, 410), 8));
    EXPECT_EQ(0u, CtlDropListGetSelection(drop));
    // The selected item's text is drawn in the field (the test font's glyphs
    // are solid): some pixel of the field's left part is neither colour.
    bool text = false;
    for (float x = 101; x < 180 && !text; x += 1)
        for (float y = 401; y < 419 && !text; y += 1)
            text = !TestColourNear(0xFF202020u, PixelAt(s, x, y), 24);
    EXPECT_TRUE(text);
    CtlDropListOpen(drop);
    s = Screen();
    EXPECT_TRUE(TestColourNear(0xFF8080FFu, PixelAt(s, 298, 410), 8));
}
