// Input-method windows on the game window: the candidate window's slots,
// labels, page buttons, scroll bar and "%u/%u" counter for a table of
// records; a page longer than the ten slots shows ten and logs once; the
// page buttons page the input method, a slot click selects then closes, the
// scroll bar's notifications move the page start; the reading window keeps
// its own copy of the strings and is four lines plus 6 units tall for one
// string.
#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlime.h"
#include "engine/controls/ctlscroll.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextsel.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framerect.h"
#include "engine/gr/grddi.h"
#include "support/screentest.h"

namespace {

struct Output {
    unsigned op, a, b;
};
std::vector<Output> g_commands;
std::vector<std::string> g_keys;

void RecordCommand(unsigned op, unsigned a, unsigned b) {
    g_commands.push_back({op, a, b});
}
void RecordPageDown() {
    g_keys.push_back("down");
}
void RecordPageUp() {
    g_keys.push_back("up");
}

// Candidates "c0", "c1", ... as the input method hands a page over.
std::vector<wchar_t> Page(unsigned first, unsigned n) {
    std::vector<wchar_t> block;
    for (unsigned i = 0; i < n; ++i) {
        std::wstring s = L"c" + std::to_wstring(first + i);
        block.insert(block.end(), s.begin(), s.end());
        block.push_back(0);
    }
    block.push_back(0);
    return block;
}

class CtlIme : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        CtlImeOutputs outputs = {RecordCommand, RecordPageDown, RecordPageUp};
        CtlImeSetOutputs(&outputs);
        g_commands.clear();
        g_keys.clear();
    }
    void TearDown() override {
        CtlImeSetOutputs(nullptr);
        ScreenTest::TearDown();
    }
    // Sends a candidate record {vertical, count, first label, selection,
    // page start, page size, current page size} with the page's strings.
    void Candidates(unsigned window, unsigned vertical, unsigned count, int selection, unsigned pageStart,
                    unsigned pageSize, unsigned curPageSize, unsigned firstLabel = 1) {
        std::vector<wchar_t> page = Page(pageStart, curPageSize);
        FrameImeListRecord r = {{vertical, count, firstLabel, (unsigned)selection, pageStart, pageSize, curPageSize, 0},
                                page.data()};
        FrameSendMessage(window, CTL_IME_MSG_UPDATE, reinterpret_cast<uintptr_t>(&r), 0);
    }
    static std::wstring CounterText(unsigned window) { return TextOf(FrameGetChild(window, CTL_IMECAND_CHILD_COUNTER)); }
    static std::wstring SlotText(unsigned window, unsigned slot) {
        SettleTexts();
        TArray<wchar_t> text;
        CtlTextSelectableGetText(FrameGetChild(window, slot), &text);
        return text.Count() ? std::wstring(text.Ptr()) : std::wstring();
    }
    static int SlotNumber(unsigned window, unsigned slot) {
        CtlTextSelNumber n = {-1, 0.0f};
        FrameSendMessage(FrameGetChild(window, slot), CTL_TEXTSEL_MSG_GET_NUMBER, 0, reinterpret_cast<uintptr_t>(&n));
        return n.number;
    }
    static int SlotSelected(unsigned window, unsigned slot) {
        int selected = 0;
        FrameSendMessage(FrameGetChild(window, slot), CTL_TEXTSEL_MSG_GET_SELECTED, 0,
                         reinterpret_cast<uintptr_t>(&selected));
        return selected;
    }
    static bool Shown(unsigned window, unsigned child) {
        return FrameIsShown(FrameGetChild(window, child));
    }
    static bool Enabled(unsigned window, unsigned child) {
        return FrameIsEnabled(FrameGetChild(window, child));
    }
};

}  // namespace

TEST_F(CtlIme, CandidatePageTable) {
    struct {
        const char* what;
        unsigned vertical, count;
        int selection;
        unsigned pageStart, pageSize, curPageSize;
        const wchar_t* counter;     // null: no counter shown
        int highlighted;            // slot child id, -1 none
        bool buttons, nextEnabled, prevEnabled, scroll;
    } cases[] = {
        {"second page, no selection", 0, 23, -1, 9, 9, 9, L"2/3", -1, false, false, false, false},
        {"second page, selection 12", 0, 23, 12, 9, 9, 9, L"13/23", 5, true, true, true, false},
        {"last page, shorter", 0, 23, 20, 18, 9, 5, L"21/23", 4, true, false, true, false},
        {"first page of a vertical list", 1, 23, 0, 0, 9, 9, nullptr, 2, false, false, false, true},
        {"ten candidates fill every slot", 0, 10, 9, 0, 10, 10, L"10/10", 11, true, false, false, false},
    };
    for (auto& k : cases) {
        unsigned w = Create("cand", CtlImeCandProc, {100, 100, 500, 140});
        Candidates(w, k.vertical, k.count, k.selection, k.pageStart, k.pageSize, k.curPageSize);
        Step();
        for (unsigned slot = CHILD_CANDIDATE_FIRST; slot < CHILD_CANDIDATE_TERM; ++slot) {
            unsigned i = slot - CHILD_CANDIDATE_FIRST;
            EXPECT_EQ(i < k.pageSize, Shown(w, slot)) << k.what << " slot " << slot;
            EXPECT_EQ(i < k.curPageSize, Enabled(w, slot)) << k.what << " slot " << slot;
            std::wstring want = i < k.curPageSize ? L"c" + std::to_wstring(k.pageStart + i) : L"";
            EXPECT_EQ(want, SlotText(w, slot)) << k.what << " slot " << slot;
            EXPECT_EQ((int)slot == k.highlighted, SlotSelected(w, slot) != 0) << k.what << " slot " << slot;
        }
        EXPECT_EQ(k.counter != nullptr, Shown(w, CTL_IMECAND_CHILD_COUNTER)) << k.what;
        if (k.counter) {
            EXPECT_EQ(std::wstring(k.counter), CounterText(w)) << k.what;
        }
        EXPECT_EQ(k.buttons, Shown(w, CTL_IMECAND_CHILD_NEXT)) << k.what;
        EXPECT_EQ(k.buttons, Shown(w, CTL_IMECAND_CHILD_PREV)) << k.what;
        if (k.buttons) {
            EXPECT_EQ(k.nextEnabled, Enabled(w, CTL_IMECAND_CHILD_NEXT)) << k.what;
            EXPECT_EQ(k.prevEnabled, Enabled(w, CTL_IMECAND_CHILD_PREV)) << k.what;
        }
        EXPECT_EQ(k.scroll, Shown(w, CTL_IMECAND_CHILD_SCROLL)) << k.what;
        FrameDestroy(w);
    }
}

TEST_F(CtlIme, LabelsHighlightAndLongPage) {
    AssertCapture asserts;
    LogQueue* log = LogQueueOpen(0);
    unsigned w = Create("cand", CtlImeCandProc, {100, 100, 600, 140});
    // Labels count up from the first label number; the tenth reads 0.
    Candidates(w, 0, 10, 3, 0, 10, 10);
    EXPECT_EQ(1, SlotNumber(w, CHILD_CANDIDATE_FIRST));
    EXPECT_EQ(9, SlotNumber(w, CHILD_CANDIDATE_FIRST + 8));
    EXPECT_EQ(0, SlotNumber(w, CHILD_CANDIDATE_FIRST + 9));
    EXPECT_TRUE(SlotSelected(w, CHILD_CANDIDATE_FIRST + 3));
    // The highlight moves, then goes with the selection.
    Candidates(w, 0, 10, 5, 0, 10, 10);
    EXPECT_FALSE(SlotSelected(w, CHILD_CANDIDATE_FIRST + 3));
    EXPECT_TRUE(SlotSelected(w, CHILD_CANDIDATE_FIRST + 5));
    Candidates(w, 0, 10, -1, 0, 10, 10);
    EXPECT_FALSE(SlotSelected(w, CHILD_CANDIDATE_FIRST + 5));

    // Twelve candidates on one page: the first ten show, one log line.
    Candidates(w, 0, 12, 0, 0, 12, 12);
    Candidates(w, 0, 12, 1, 0, 12, 12);
    Step();
    EXPECT_EQ(0u, asserts.count());
    EXPECT_EQ(L"c9", SlotText(w, CHILD_CANDIDATE_TERM - 1));
    EXPECT_TRUE(Shown(w, CHILD_CANDIDATE_TERM - 1));
    unsigned lines = 0;
    int severity = 0;
    while (const wchar_t* line = LogQueueRead(log, &severity))
        if (wcsstr(line, L"Candidate window"))
            ++lines;
    EXPECT_EQ(1u, lines);
    LogQueueClose(log);
    FrameDestroy(w);
}

TEST_F(CtlIme, ButtonsSlotsAndScrollReachTheInputMethod) {
    unsigned w = Create("cand", CtlImeCandProc, {100, 100, 600, 140});
    Candidates(w, 0, 23, 12, 9, 9, 9);
    Step();
    Click(FrameGetChild(w, CTL_IMECAND_CHILD_NEXT));
    Click(FrameGetChild(w, CTL_IMECAND_CHILD_PREV));
    ASSERT_EQ(2u, g_keys.size());
    EXPECT_EQ("down", g_keys[0]);
    EXPECT_EQ("up", g_keys[1]);

    // The third slot of the page starting at 9 is candidate 11.
    Click(FrameGetChild(w, CHILD_CANDIDATE_FIRST + 2));
    ASSERT_EQ(2u, g_commands.size());
    EXPECT_EQ((unsigned)DDI_IME_SELECT_CANDIDATE, g_commands[0].op);
    EXPECT_EQ(11u, g_commands[0].b);
    EXPECT_EQ((unsigned)DDI_IME_CLOSE_CANDIDATES, g_commands[1].op);

    // Vertical: the scroll bar's notifications move the page start.
    Candidates(w, 1, 23, 12, 9, 9, 9);
    Step();
    unsigned bar = FrameGetChild(w, CTL_IMECAND_CHILD_SCROLL);
    ASSERT_TRUE(FrameIsShown(bar));
    struct {
        unsigned notify;
        uintptr_t value;
        unsigned expect;
    } steps[] = {
        {CTL_SCROLL_NOTIFY_LINE_FWD, 0, 10},
        {CTL_SCROLL_NOTIFY_PAGE_FWD, 0, 14},     // the bar keeps the last page whole: 23 - 9
        {CTL_SCROLL_NOTIFY_LINE_BACK, 0, 13},
        {CTL_SCROLL_NOTIFY_PAGE_BACK, 0, 5},
        {CTL_SCROLL_NOTIFY_POS, 3, 3},
        {CTL_SCROLL_NOTIFY_PAGE_BACK, 0, 0},     // never before the first candidate
    };
    for (auto& k : steps) {
        g_commands.clear();
        FrameNotify(bar, k.notify, k.value, 0);
        ASSERT_EQ(1u, g_commands.size()) << k.notify;
        EXPECT_EQ((unsigned)DDI_IME_SELECT_CANDIDATE_PAGE, g_commands[0].op) << k.notify;
        EXPECT_EQ(k.expect, g_commands[0].b) << k.notify;
    }
    FrameDestroy(w);
}

TEST_F(CtlIme, ReadingWindowSizeAndCopies) {
    unsigned w = Create("reading", CtlImeReadingProc, {100, 100, 300, 200});
    float font = FrameGetFontHeight(w);
    auto send = [&](unsigned sideBySide, const std::vector<std::wstring>& strings, unsigned selected) {
        std::vector<wchar_t> block;
        for (auto& s : strings) {
            block.insert(block.end(), s.begin(), s.end());
            block.push_back(0);
        }
        FrameImeReadingRecord r = {{sideBySide, (unsigned)strings.size(), selected, 0}, block.data()};
        FrameSendMessage(w, CTL_IME_MSG_UPDATE, reinterpret_cast<uintptr_t>(&r), 0);
        // The block goes away as the input method's record does.
        std::fill(block.begin(), block.end(), L'#');
    };
    // The content size: the frame's less the insets (3 left and right, 2
    // top and bottom).
    auto size = [&]() {
        FrameSizeF limits = {1000.0f, 1000.0f};
        FrameSizeF result = FrameCalcDims(w, &limits);
        return FrameSizeF{result.w - 6.0f, result.h - 4.0f};
    };

    send(0, {L"A"}, 0);
    Step();
    EXPECT_NEAR(4.0f * font + 6.0f, size().h, 0.01f);
    send(0, {L"A", L"B", L"C", L"D", L"E", L"F"}, 2);
    Step();
    EXPECT_NEAR(6.0f * font + 10.0f, size().h, 0.01f);
    // Side by side: one line; more than twenty strings are cut to twenty.
    send(1, {L"A"}, 0);
    float one = size().w;
    std::vector<std::wstring> many(25, L"A");
    send(1, many, 0);
    Step();
    EXPECT_NEAR(20.0f * one + 19.0f * 3.0f, size().w, 0.01f);
    EXPECT_NEAR(font, size().h, 0.01f);
    FrameDestroy(w);
}

TEST_F(CtlIme, LayoutFromTheRightEdge) {
    // Horizontal: counter at the right edge, then the next button, a gap of
    // 2 and the previous button; the slots side by side from the left.
    unsigned w = Create("cand", CtlImeCandProc, {100, 100, 600, 130});
    Candidates(w, 0, 23, 12, 9, 9, 9);
    Step();
    FrameRectF window = RectOf(w);
    FrameRectF counter = RectOf(FrameGetChild(w, CTL_IMECAND_CHILD_COUNTER));
    FrameRectF next = RectOf(FrameGetChild(w, CTL_IMECAND_CHILD_NEXT));
    FrameRectF prev = RectOf(FrameGetChild(w, CTL_IMECAND_CHILD_PREV));
    EXPECT_NEAR(window.x1, counter.x1, 0.01f);
    EXPECT_NEAR(counter.x0 - 6.0f, next.x1, 0.01f);
    EXPECT_NEAR(next.x0, prev.x1, 0.01f);
    EXPECT_NEAR(window.y1 - window.y0, counter.y1 - counter.y0, 0.01f);
    float x = window.x0;
    for (unsigned slot = CHILD_CANDIDATE_FIRST; slot < CHILD_CANDIDATE_FIRST + 9; ++slot) {
        FrameRectF r = RectOf(FrameGetChild(w, slot));
        EXPECT_NEAR(x, r.x0, 0.01f) << slot;
        EXPECT_GT(r.x1, r.x0) << slot;
        x = r.x1;
    }
    EXPECT_LE(x, prev.x0 + 0.01f);

    // Vertical: the scroll bar at the right edge, the slots one under the
    // other from the top, as wide as the room left of it.
    Candidates(w, 1, 23, 12, 9, 9, 9);
    Step();
    FrameRectF bar = RectOf(FrameGetChild(w, CTL_IMECAND_CHILD_SCROLL));
    EXPECT_NEAR(window.x1, bar.x1, 0.01f);
    float top = window.y1;
    for (unsigned slot = CHILD_CANDIDATE_FIRST; slot < CHILD_CANDIDATE_FIRST + 3; ++slot) {
        FrameRectF r = RectOf(FrameGetChild(w, slot));
        EXPECT_NEAR(top, r.y1, 0.01f) << slot;
        EXPECT_NEAR(window.x0, r.x0, 0.01f) << slot;
        EXPECT_NEAR(bar.x0, r.x1, 0.01f) << slot;
        top = r.y0;
    }
    FrameDestroy(w);
}
