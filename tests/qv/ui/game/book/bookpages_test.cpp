// The two-page book and its table of contents.  The turn's rules on their
// own (hit order, completing or falling back on release, the sounds, the
// jumps of four or more spreads, the sheets keeping their spreads, the
// contents ranges), then the book in the window over the item client fed
// by the test game server: the contents pages' entries by the page's state,
// a corner click and a drag turning real sheets with their holders clipped
// (the picture "book_turn.bmp" mid-turn), the contents button and a title
// link turning back and forth, and the put-in buttons sending game message
// 109.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "base/rtl/file.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "qv/item/cli/itemcli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/book/bkart.h"
#include "qv/ui/game/book/bkbook.h"
#include "qv/ui/game/book/bkcontext.h"
#include "qv/ui/game/book/bkmain.h"
#include "qv/ui/game/book/bkpage.h"
#include "qv/ui/game/book/bktoc.h"
#include "qv/ui/uiapi.h"
#include "support/testbmp.h"
#include "support/testsupport.h"
#include "tests/qv/ui/game/gmitemuitest.h"

namespace {

std::vector<std::wstring>& Sounds() {
    static std::vector<std::wstring> sounds;
    return sounds;
}

void SoundHook(const wchar_t* name, bool) {
    Sounds().push_back(name);
}

std::wstring SoundName(unsigned fileId) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path);
    return path;
}

unsigned Count(unsigned fileId) {
    unsigned n = 0;
    for (const std::wstring& s : Sounds())
        n += s == SoundName(fileId);
    return n;
}

// A turn at rest on spread front of a book of count spreads.
BookTurn Resting(unsigned count, int front) {
    BookTurn t;
    t.m_pageCount = count;
    t.m_pageFront = t.m_pageTarget = front;
    return t;
}

// Steps at 60 a second until the turn rests (bounded).
void Settle(BookTurn* t) {
    for (unsigned i = 0; i < 2000 && (t->m_pageFront != t->m_pageTarget || t->x != t->target); ++i)
        BookTurnStep(t, 1.0f / 60);
}

class QvUiBookTurn : public ::testing::Test {
protected:
    void SetUp() override {
        Sounds().clear();
        UiSetPlaySoundHook(SoundHook);
    }
    void TearDown() override { UiSetPlaySoundHook(nullptr); }
    AssertCapture m_asserts;
};

TEST_F(QvUiBookTurn, ElementsInHitOrder) {
    const struct {
        float x, y;
        unsigned element;
    } cases[] = {
        {0, 0, 0},   {63.9f, 63.9f, 0}, {64, 10, 4},   {448, 0, 1},   {511, 63, 1},  {10, 386, 2},
        {10, 385, 4}, {500, 449, 3},    {256, 200, 5}, {255.9f, 200, 4}, {512, 10, PAGE_ELEMENTS},
        {10, 450, PAGE_ELEMENTS},       {-1, 10, PAGE_ELEMENTS},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.element, BookPageElementAt(c.x, c.y)) << c.x << ", " << c.y;
}

TEST_F(QvUiBookTurn, ReleaseCompletesOrFallsBack) {
    // {front, press, release, ms held} -> target spread, sound.
    const struct {
        int front;
        float px, py, rx, ry;
        unsigned ms;
        int target;
        unsigned sound;
    } cases[] = {
        {2, 480, 20, 470, 30, 200, 3, BOOK_SOUND_TURN},         // a click on the lower-right corner
        {2, 480, 20, 470, 30, 1000, 3, BOOK_SOUND_TURN_SLOW},   // held 1000 ms
        {2, 480, 420, 500, 440, 10, 3, BOOK_SOUND_TURN},        // upper-right corner
        {2, 480, 20, 480, 200, 10, 2, BOOK_SOUND_TURN_SLOW},    // pressed on the corner, released off it
        {2, 400, 200, 340, 200, 100, 2, BOOK_SOUND_TURN_SLOW},  // right half: forward needs x < 332.8
        {2, 400, 200, 300, 200, 100, 3, BOOK_SOUND_TURN},
        {2, 400, 200, 332.7f, 200, 100, 3, BOOK_SOUND_TURN},
        {2, 100, 200, 179, 200, 100, 2, BOOK_SOUND_TURN_SLOW},  // left half: backward needs x > 179.2
        {2, 100, 200, 180, 200, 100, 1, BOOK_SOUND_TURN},
        {2, 20, 20, 30, 10, 100, 1, BOOK_SOUND_TURN},           // a click on the lower-left corner
        {2, 100, 200, 600, 200, 100, 1, BOOK_SOUND_TURN},       // released outside the spread
    };
    for (const auto& c : cases) {
        Sounds().clear();
        BookTurn t = Resting(5, c.front);
        ASSERT_TRUE(BookTurnPress(&t, c.px, c.py, 1000));
        EXPECT_EQ(BookPageElementAt(c.px, c.py), t.grabbed);
        EXPECT_EQ(c.px, t.target);
        BookTurnMove(&t, c.rx);
        BookTurnRelease(&t, c.rx, c.ry, 1000 + c.ms);
        EXPECT_EQ(c.target, t.m_pageTarget) << c.px << " -> " << c.rx;
        EXPECT_EQ((unsigned)PAGE_ELEMENTS, t.grabbed);
        ASSERT_EQ(1u, Sounds().size());
        EXPECT_EQ(SoundName(c.sound), Sounds()[0]) << c.px << " -> " << c.rx;
        Settle(&t);
        EXPECT_EQ(c.target, t.m_pageFront);
        if (c.target != c.front) {
            EXPECT_EQ(-1, t.turningPage);
        }
    }
    EXPECT_EQ(0u, m_asserts.count());
}

TEST_F(QvUiBookTurn, NoTurnBeyondTheEndsOrDuringATurn) {
    BookTurn t = Resting(5, 4);
    EXPECT_FALSE(BookTurnPress(&t, 480, 20, 0)) << "forward on the last spread";
    EXPECT_TRUE(BookTurnPress(&t, 20, 20, 0));
    t = Resting(5, 0);
    EXPECT_FALSE(BookTurnPress(&t, 100, 200, 0)) << "backward on spread 0";
    EXPECT_FALSE(BookTurnPress(&t, 600, 200, 0)) << "outside every element";
    BookTurnTo(&t, 2, false);
    EXPECT_FALSE(BookTurnPress(&t, 480, 20, 0)) << "a programmed turn is running";
    // A drag follows the mouse, clamped to the spread.
    t = Resting(5, 1);
    ASSERT_TRUE(BookTurnPress(&t, 400, 200, 0));
    BookTurnMove(&t, -30);
    EXPECT_EQ(0.0f, t.target);
    BookTurnMove(&t, 900);
    EXPECT_EQ(512.0f, t.target);
    EXPECT_EQ(0u, m_asserts.count());
}

TEST_F(QvUiBookTurn, ProgrammedTurnsAndJumps) {
    // The contents button on spread 12: at once to spread 3, then three
    // animated steps with the long-turn sound only.
    BookTurn t = Resting(13, 12);
    BookTurnToNear(&t, 0);
    EXPECT_EQ(3, t.m_pageFront);
    EXPECT_EQ(0, t.m_pageTarget);
    EXPECT_EQ(2, t.turningPage);
    EXPECT_EQ((unsigned)BOOK_TURN_BACKWARD, t.direction);
    ASSERT_EQ(1u, Sounds().size());
    EXPECT_EQ(1u, Count(BOOK_SOUND_TURN_LONG));
    std::vector<int> turning;
    for (unsigned i = 0; i < 2000 && t.m_pageFront != t.m_pageTarget; ++i) {
        if (turning.empty() || turning.back() != t.turningPage)
            turning.push_back(t.turningPage);
        BookTurnStep(&t, 1.0f / 60);
    }
    EXPECT_EQ(0, t.m_pageFront);
    EXPECT_EQ((std::vector<int>{2, 1, 0}), turning);
    EXPECT_EQ(-1, t.turningPage);
    EXPECT_EQ(1u, Sounds().size()) << "no step sounds on a long turn";

    // Spread 2 to 0: the turn sound at the start and when the second
    // sheet starts.
    Sounds().clear();
    t = Resting(13, 2);
    BookTurnToNear(&t, 0);
    EXPECT_EQ(2, t.m_pageFront);
    EXPECT_EQ(1u, Count(BOOK_SOUND_TURN));
    Settle(&t);
    EXPECT_EQ(0, t.m_pageFront);
    EXPECT_EQ(2u, Count(BOOK_SOUND_TURN));
    EXPECT_EQ(2u, Sounds().size());

    // Forward by four: lands on 5 at once, animates 5 -> 8.
    Sounds().clear();
    t = Resting(13, 4);
    BookTurnToNear(&t, 8);
    EXPECT_EQ(5, t.m_pageFront);
    EXPECT_EQ(512.0f, t.x);
    EXPECT_EQ(0.0f, t.target);
    Settle(&t);
    EXPECT_EQ(8, t.m_pageFront);
    EXPECT_EQ(1u, Count(BOOK_SOUND_TURN_LONG));
    EXPECT_EQ(1u, Sounds().size());

    // A page at or beyond the count is refused.
    t = Resting(5, 1);
    BookTurnTo(&t, 5, false);
    EXPECT_TRUE(m_asserts.saw("pageIndex < m_pageCount"));
    EXPECT_EQ(1, t.m_pageTarget);
}

TEST_F(QvUiBookTurn, SheetsKeepTheirSpreads) {
    const struct {
        int sheets[2];
        int turning, front;
        unsigned a, b;
    } cases[] = {
        {{-1, -1}, -1, 0, 0, 1},    // nothing shown yet
        {{0, 1}, -1, 1, 0, 1},      // the back sheet already shows the front spread
        {{0, 1}, 2, 1, 0, 1},
        {{2, 1}, 2, 1, 0, 1},       // the front sheet keeps the turning spread
        {{1, 2}, 2, 1, 1, 0},
        {{3, 3}, 3, 3, 0, 1},       // never the same sheet twice
        {{5, 6}, 1, 2, 0, 1},
    };
    for (const auto& c : cases) {
        unsigned a = 9, b = 9;
        BookTurnAssignSheets(c.sheets, c.turning, c.front, &a, &b);
        EXPECT_EQ(c.a, a) << c.sheets[0] << "," << c.sheets[1] << " " << c.turning << "/" << c.front;
        EXPECT_EQ(c.b, b);
    }
    EXPECT_EQ(0u, m_asserts.count());
}

TEST_F(QvUiBookTurn, ContentsRangesAndIconImages) {
    const struct {
        unsigned count;
        BookTocDef left, right;
    } cases[] = {
        {7, {1, 7, 0}, {7, 7, 1}},      // a 6-page book: the right page shows the introduction
        {19, {1, 10, 0}, {10, 19, 1}},  // 18 pages
        {25, {1, 10, 0}, {10, 19, 1}},  // at most nine a side
        {1, {1, 1, 0}, {1, 1, 1}},
        {10, {1, 10, 0}, {10, 10, 1}},
    };
    for (const auto& c : cases) {
        const BookTocDef l = BookTocRange(c.count, 0), r = BookTocRange(c.count, 1);
        EXPECT_EQ(c.left.min, l.min) << c.count;
        EXPECT_EQ(c.left.max, l.max) << c.count;
        EXPECT_EQ(0u, l.side);
        EXPECT_EQ(c.right.min, r.min) << c.count;
        EXPECT_EQ(c.right.max, r.max) << c.count;
        EXPECT_EQ(1u, r.side);
    }
    // The dotted leader: 32 times " .".
    EXPECT_EQ(std::wstring(64, L' ').size(), std::wstring(BOOK_TOC_LEADER).size());
    for (unsigned i = 0; i < 64; ++i)
        EXPECT_EQ(i % 2 ? L'.' : L' ', BOOK_TOC_LEADER[i]);
    // The icon button's image: state + 3 x kind; kind 5 draws nothing.
    EXPECT_EQ(-1, BookIconButtonImage(BOOK_ICONBTN_STATE_MOUSE, 5, false, false, false));
    EXPECT_EQ(13, BookIconButtonImage(1, 4, false, false, false));
    EXPECT_EQ(13, BookIconButtonImage(BOOK_ICONBTN_STATE_MOUSE, 4, false, false, true));
    EXPECT_EQ(14, BookIconButtonImage(BOOK_ICONBTN_STATE_MOUSE, 4, true, false, true));
    EXPECT_EQ(9, BookIconButtonImage(0, 3, true, false, false));
}

// ---- the book in the window ----

uint32_t PagesCode(uint32_t id, uint32_t argument) {
    return id << 20 | argument;
}

class QvUiBookPages : public GmItemUiTest {
protected:
    enum : uint32_t {
        BAG = 900,
        BOOK_ITEM = 80,
        LOOSE_PAGE = 82,
        BOOK = 3,   // four pages in the development tables
        ITEM_TYPE_BOOK = 43,
    };
    void SetUp() override {
        GmItemUiTest::SetUp();
        if (HasFatalFailure())
            return;
        Sounds().clear();
        UiSetPlaySoundHook(SoundHook);
        PrefInitialize();
        const uint32_t colours[ART_FILES] = {0xFF806040, 0xFF604020, 0xFF909090, 0xFFE8D8B0, 0xFFE0D0A0,
                                             0xFF905030, 0xFFF0E0C0, 0xFFD0C0A0, 0x80302010, 0x80201008,
                                             0xFFC0A060};
        for (unsigned art = 0; art < ART_FILES; ++art) {
            const BookArtSize size = BookArtGetSize(art);
            const uint32_t c = colours[art];
            ASSERT_TRUE(TestWriteCellArt(BookArtGetFileId(art), size.w, size.h, size.w, size.h,
                                         [c](unsigned) { return c; }));
        }
        // The fold shading: from the page's colour to a darker one across
        // the strip (the first strip darkens to the right, the second to
        // the left).
        for (unsigned art : {8u, 9u}) {
            const BookArtSize size = BookArtGetSize(art);
            ASSERT_TRUE(TestWriteArt(BookArtGetFileId(art), size.w, size.h, [&](unsigned x, unsigned) {
                const unsigned t = art == 8 ? x : size.w - 1 - x;
                const unsigned r = 0xF0 - t * 0x60 / size.w, g = 0xE0 - t * 0x60 / size.w,
                               b = 0xC0 - t * 0x60 / size.w;
                return 0xFF000000u | r << 16 | g << 8 | b;
            }));
        }
        ASSERT_TRUE(TestWriteCellArt(329767, 64, 128, 64, 32, [](unsigned) { return 0xFF802020u; }));
        ASSERT_TRUE(TestWriteCellArt(332772, 64, 128, 64, 32, [](unsigned) { return 0xFF205080u; }));
        ASSERT_TRUE(TestWriteCellArt(329741, 256, 64, 32, 32, [](unsigned) { return 0xFF30A030u; }));
        Item([&] { m_server.SendBag(INV, ITEM_BAG_TYPE_BASIC, 0, BAG, 10); });
        // Page 1 in the book; the loose item of page 3 carried.
        Item([&] {
            m_server.SendItemDetail(BOOK_ITEM, ITEM_TYPE_BOOK, 1, L"", 0, 0, 10, 0, 0,
                                    {PagesCode(647, BOOK), PagesCode(648, 0x1)});
        });
        Item([&] { m_server.SendItemDetail(LOOSE_PAGE, 2, 1, L"", 0, PageKind(2)); });
        Item([&] { m_server.SendItemPlace(INV, LOOSE_PAGE, BAG, 3); });
        Item([&] { m_server.SendItemPlace(INV, BOOK_ITEM, BAG, 0); });
        // Page texts: the title and body of page 1, the title of page 3.
        PageTexts(0, TextEncodeId(5000), L"", TextEncodeId(5001));
        PageTexts(2, TextEncodeId(5002), L"", L"");
    }
    void TearDown() override {
        UiSetPlaySoundHook(nullptr);
        GmItemUiTest::TearDown();
        PrefShutdown();
    }
    void PageTexts(uint32_t entry, const wchar_t* title, const wchar_t* missing, const wchar_t* body) {
        const std::wstring t = title, m = missing, b = body;
        Item([&] { m_server.Send(TestRecord(315).U32(BOOK).U32(entry).Text(8, t.c_str()).Text(8, m.c_str())
                                     .Text(8, b.c_str()).Text(8, L"")); });
    }
    static uint32_t PageKind(unsigned page) { return ConstItemGetBook(BOOK)->first[page]; }
    void Open() {
        m_window = Create("book", BookMainProc, {200, 100, 712, 550});
        const uint32_t words[2] = {BOOK_ITEM, 0};
        FrameSendMessage(m_window, BOOK_MSG_OPEN, (uintptr_t)words, 0);
        Step();
        Step();
    }
    unsigned Book() { return FrameGetChild(m_window, BOOK_CHILD_PRESENT); }
    const BookTurn* Turn() { return BookPagesGetTurn(Book()); }
    // A point of the spread in root units.
    FramePointF At(float x, float y) {
        const FrameRectF r = RectOf(Book());
        return {r.x0 + x, r.y0 + y};
    }
    // The sheet that shows a spread: the back sheet (the open spread) or
    // the front one.
    unsigned SheetOf(int spread, bool back) {
        for (unsigned i = 0; i < 2; ++i) {
            const unsigned sheet = FrameGetChild(Book(), i);
            if (BookSheetGetSpread(sheet) == spread && (back ? spread == Turn()->m_pageFront
                                                              : spread == Turn()->turningPage))
                return sheet;
        }
        return 0;
    }
    unsigned Page(unsigned sheet, unsigned holder) {
        const unsigned h = FrameGetChild(sheet, holder);
        return h ? FrameGetChild(h, 0) : 0;
    }
    // A click on a button with the pointer moved onto it first (a button
    // takes a press once the pointer is over it).
    void Press(unsigned frame) {
        const FramePointF c = CentreOf(frame);
        MouseMove(c.x + 2, c.y + 2);
        MouseMove(c.x, c.y);
        Click(c.x, c.y);
    }
    bool Settled() {
        const BookTurn* t = Turn();
        return t && t->m_pageFront == t->m_pageTarget && t->x == t->target && t->grabbed == PAGE_ELEMENTS;
    }
    unsigned m_window = 0;
};

TEST_F(QvUiBookPages, ContentsListThePagesByTheirState) {
    Open();
    ASSERT_TRUE(FrameHasClass(Book(), BookPagesProc));
    ASSERT_NE(nullptr, Turn());
    EXPECT_EQ(0, Turn()->m_pageFront);
    EXPECT_EQ(5u, Turn()->m_pageCount);
    const unsigned sheet = SheetOf(0, true);
    ASSERT_NE(0u, sheet);
    const unsigned left = Page(sheet, 4), right = Page(sheet, 5);
    ASSERT_NE(0u, left);
    ASSERT_NE(0u, right);
    // The left page lists pages 1..4; the right page's range {5, 5} is empty.
    const unsigned list = BookContentsGetList(left);
    ASSERT_NE(0u, list);
    const struct {
        unsigned page;
        unsigned kind;
        bool enabled;
        const wchar_t* title;
    } cases[] = {
        {1, 3, false, L"Iron Sword"},   // present
        {2, 5, false, nullptr},         // missing, no loose page carried, no title
        {3, 4, true, L"Bronze Shield"}, // missing, its loose page carried
        {4, 5, false, nullptr},
    };
    for (const auto& c : cases) {
        const unsigned entry = CtlFrameListGetItemFrameId(list, c.page);
        ASSERT_NE(0u, entry) << c.page;
        unsigned kind, state;
        bool enabled;
        BookContentsEntryIcon(c.page, &kind, &state, &enabled);
        EXPECT_EQ(c.kind, kind) << c.page;
        EXPECT_EQ(c.enabled, enabled) << c.page;
        EXPECT_EQ(c.enabled, FrameIsEnabled(FrameGetChild(entry, BOOK_ENTRY_CHILD_ICON))) << c.page;
        const unsigned link = FrameGetChild(entry, BOOK_ENTRY_CHILD_TITLE);
        EXPECT_EQ(c.title != nullptr, FrameIsShown(link)) << c.page;
        EXPECT_EQ(std::to_wstring(c.page), TextOf(FrameGetChild(entry, BOOK_ENTRY_CHILD_NUMBER)));
    }
    EXPECT_EQ(0u, CtlFrameListGetItemFrameId(list, 5));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(right, BOOK_TOC_CHILD_LIST)));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(right, 3))) << "the introduction instead of a list";
    EXPECT_FALSE(FrameIsShown(FrameGetChild(right, 1))) << "no picture: file id 0";
}

TEST_F(QvUiBookPages, MalformedPageTextsShowNothing) {
    // Page texts come from the server: ones that are not well-formed coded
    // strings are hidden (logged), never handed to the decoder.
    PageTexts(0, L"\x0001\x0002", L"", L"\x0003");
    AssertCapture asserts;
    Open();
    const unsigned list = BookContentsGetList(Page(SheetOf(0, true), 4));
    ASSERT_NE(0u, list);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(CtlFrameListGetItemFrameId(list, 1), BOOK_ENTRY_CHILD_TITLE)));
    const FramePointF p = At(490, 20);
    Click(p.x, p.y);
    ASSERT_TRUE(StepUntil([&] { return Settled() && Turn()->m_pageFront == 1; }));
    const unsigned right = Page(SheetOf(1, true), 1);
    ASSERT_NE(0u, right);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(right, 5))) << "no title";
    EXPECT_FALSE(FrameIsShown(FrameGetChild(right, 3))) << "no body";
    EXPECT_EQ(0u, asserts.count()) << (asserts.count() ? asserts.entries()[0].expression : "");
}

TEST_F(QvUiBookPages, ACornerClickAndADragTurnTheSheets) {
    Open();
    ASSERT_NE(nullptr, Turn());
    // A click on the lower-right corner turns to spread 1.
    FramePointF p = At(490, 20);
    Click(p.x, p.y);
    EXPECT_EQ(1u, Count(BOOK_SOUND_TURN));
    ASSERT_TRUE(StepUntil([&] { return Settled(); }));
    EXPECT_EQ(1, Turn()->m_pageFront);
    const unsigned sheet = SheetOf(1, true);
    ASSERT_NE(0u, sheet);
    const unsigned right = Page(sheet, 1);
    ASSERT_NE(0u, right);
    EXPECT_EQ(L"Iron Sword", TextOf(FrameGetChild(right, 5)));
    EXPECT_EQ(L"1", TextOf(FrameGetChild(right, 7))) << "the page number";

    // A drag from the right half: mid-turn the front sheet's holders are
    // clipped around the fold; released past 332.8 the turn completes.
    p = At(400, 200);
    MouseDown(0, p.x, p.y);
    EXPECT_EQ(5u, Turn()->grabbed) << "the right half";
    EXPECT_EQ(2, Turn()->turningPage);
    p = At(150, 200);
    MouseMove(p.x, p.y);
    EXPECT_EQ(150.0f, Turn()->target);
    ASSERT_TRUE(StepUntil([&] { return Turn()->x < 160; }));
    const unsigned front = SheetOf(2, false);
    ASSERT_NE(0u, front);
    const unsigned holderL = FrameGetChild(front, 0), holderR = FrameGetChild(front, 1);
    const FrameRectF l = RectOf(holderL), r = RectOf(holderR), spread = RectOf(Book());
    const float c = (512 - Turn()->x) / 2;
    EXPECT_NEAR(c, l.x1 - l.x0, 1.0f);
    EXPECT_NEAR(c, r.x1 - r.x0, 1.0f);
    EXPECT_NEAR(Turn()->x, l.x0 - spread.x0, 1.0f) << "the turning left page starts at x";
    EXPECT_NEAR(Turn()->x + c, r.x0 - spread.x0, 1.0f) << "the right page starts at the fold";
    EXPECT_TRUE(FrameIsShown(FrameGetChild(front, 2)));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(front, 3)));
    SaveScreen(Screen(), "book_turn.bmp");
    MouseUp(0, p.x, p.y);
    ASSERT_TRUE(StepUntil([&] { return Settled(); }));
    EXPECT_EQ(2, Turn()->m_pageFront);
    // Spread 2 is missing without a loose page: the note, no put-in button.
    const unsigned back = SheetOf(2, true);
    const unsigned missing = Page(back, 1);
    ASSERT_NE(0u, missing);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(missing, 6)));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(missing, 0)));

    // Dragged from the left half and released at 150: it falls back.
    p = At(100, 200);
    MouseDown(0, p.x, p.y);
    p = At(150, 200);
    MouseMove(p.x, p.y);
    MouseUp(0, p.x, p.y);
    ASSERT_TRUE(StepUntil([&] { return Settled(); }));
    EXPECT_EQ(2, Turn()->m_pageFront);
    EXPECT_GE(Count(BOOK_SOUND_TURN_SLOW), 1u);
}

TEST_F(QvUiBookPages, ContentsLinksAndPutInButtons) {
    Open();
    const unsigned sheet = SheetOf(0, true);
    const unsigned list = BookContentsGetList(Page(sheet, 4));
    ASSERT_NE(0u, list);
    // The title link of page 3 turns to it.
    const unsigned entry = CtlFrameListGetItemFrameId(list, 3);
    ASSERT_NE(0u, entry);
    Press(FrameGetChild(entry, BOOK_ENTRY_CHILD_TITLE));
    ASSERT_TRUE(StepUntil([&] { return Settled() && Turn()->m_pageFront == 3; }));
    // The right page of spread 3: missing with its loose page carried.
    const unsigned right = Page(SheetOf(3, true), 1);
    ASSERT_NE(0u, right);
    const unsigned putIn = FrameGetChild(right, 0);
    ASSERT_TRUE(FrameIsShown(putIn));
    m_server.ClearMessages();
    Press(putIn);
    ASSERT_TRUE(m_session->SyncWithServer(m_server));
    ASSERT_TRUE(m_server.Has(109));
    TestGameServer::BookPageRequest req = TestGameServer::DecodeBookPageRequest(m_server.Last(109));
    EXPECT_EQ((uint32_t)BOOK_ITEM, req.book);
    EXPECT_EQ((uint32_t)LOOSE_PAGE, req.looseItem);
    EXPECT_EQ(2u, req.page);

    // The contents button turns back to spread 0.
    Press(FrameGetChild(Book(), 3));
    ASSERT_TRUE(StepUntil([&] { return Settled() && Turn()->m_pageFront == 0; }));

    // The icon button of page 3's entry puts the page in as well.
    m_server.ClearMessages();
    const unsigned list2 = BookContentsGetList(Page(SheetOf(0, true), 4));
    const unsigned icon = FrameGetChild(CtlFrameListGetItemFrameId(list2, 3), BOOK_ENTRY_CHILD_ICON);
    Press(icon);
    ASSERT_TRUE(m_session->SyncWithServer(m_server));
    ASSERT_TRUE(m_server.Has(109));
    EXPECT_EQ(2u, TestGameServer::DecodeBookPageRequest(m_server.Last(109)).page);
}

}  // namespace

namespace {

// The board of page icons: three to a row from the top, as many rows as the
// pages need.
TEST(QvUiBookIconGrid, RowsOfThree) {
    const struct {
        unsigned count;
        float w, h;
    } cases[] = {
        {7, 192, 128},  // six pages: two rows of three
        {8, 192, 192},  // seven: three rows, the last with one icon
        {2, 192, 64},
        {1, 192, 0},    // no page
    };
    for (const auto& c : cases) {
        const FrameSizeF s = BookIconGridMeasure(c.count, 64, 64);
        EXPECT_EQ(c.w, s.w) << c.count;
        EXPECT_EQ(c.h, s.h) << c.count;
    }
    const struct {
        unsigned i;
        float x, y;
    } places[] = {{0, 0, 128}, {2, 128, 128}, {3, 0, 64}, {6, 0, 0}};
    for (const auto& p : places) {
        const FramePointF at = BookIconGridPosition(p.i, 64, 64, 192);
        EXPECT_EQ(p.x, at.x) << p.i;
        EXPECT_EQ(p.y, at.y) << p.i;
    }
}

class QvUiBookIcons : public QvUiBookPages {
protected:
    // The board in place of the book's presentation.
    unsigned Board() {
        Open();
        FrameDestroy(Book());
        const unsigned board =
            FrameCreate(m_window, BOOK_PRESENT_STYLE, BOOK_CHILD_PRESENT, BookIconsProc, nullptr, nullptr);
        FrameSendMessage(board, BOOK_MSG_PRESENT_OPEN, 0, 0);
        Step();
        Step();
        return board;
    }
    unsigned Icon(unsigned board, unsigned page) {
        const unsigned grid = FrameGetChild(board, BOOK_ICONS_CHILD_GRID);
        return grid ? CtlFrameListGetItemFrameId(FrameGetChild(grid, 0), page) : 0;
    }
};

TEST_F(QvUiBookIcons, OneIconPerPageDimmedWhileMissing) {
    const unsigned board = Board();
    ASSERT_NE(0u, board);
    for (unsigned page = 1; page <= 4; ++page) {
        const unsigned icon = Icon(board, page);
        ASSERT_NE(0u, icon) << page;
        EXPECT_EQ(page, BookIconGetPage(icon));
        EXPECT_EQ(page == 1 ? 1.0f : 0.5f, FrameGetOpacity(icon)) << page;
    }
    EXPECT_EQ(0u, Icon(board, 5));
    EXPECT_EQ(0u, Icon(board, 0)) << "no icon for the contents";
    // Two rows: pages 1-3 on the upper one, page 4 below page 1.
    const FrameRectF a = RectOf(Icon(board, 1)), b = RectOf(Icon(board, 3)), c = RectOf(Icon(board, 4));
    EXPECT_NEAR(a.y0, b.y0, 0.5f);
    EXPECT_NEAR(a.x0 + 128, b.x0, 0.5f);
    EXPECT_NEAR(a.x0, c.x0, 0.5f);
    EXPECT_NEAR(a.y0 - 64, c.y0, 0.5f);
    // A rebuild keeps one icon per page.
    FrameSendMessage(board, BOOK_MSG_PRESENT_INVENTORY, 0, 0);
    Step();
    EXPECT_NE(0u, Icon(board, 4));
    EXPECT_EQ(0u, Icon(board, 5));
}

TEST_F(QvUiBookIcons, PagesLeaveOnlyWhenTheyMay) {
    const unsigned board = Board();
    // The development tables carry no removable page: a press and a move
    // of more than 3 units start no drag.
    const FramePointF p = CentreOf(Icon(board, 1));
    MouseDown(0, p.x, p.y);
    MouseMove(p.x + 10, p.y + 10);
    EXPECT_EQ(0u, FrameGetGlobalCounter());
    MouseUp(0, p.x + 10, p.y + 10);
    EXPECT_FALSE(BookIconStartDrag(Icon(board, 1), 1));
    EXPECT_FALSE(BookIconStartDrag(Icon(board, 3), 3)) << "a missing page";
    EXPECT_FALSE(BookIconStartDrag(Icon(board, 1), 0)) << "the contents";
    EXPECT_EQ(0u, FrameGetGlobalCounter());
    // The payload a page drag carries.
    const BookPageDrag drag = {BOOK_ITEM, 2};
    EXPECT_EQ(8u, sizeof(drag));
    EXPECT_EQ((uint32_t)BOOK_ITEM, drag.bookItem);
}

TEST_F(QvUiBookIcons, ALoosePageDroppedOnTheBoardIsPutIn) {
    const unsigned board = Board();
    // An item dragged from a frame standing in for the inventory and let
    // go over the board, with the pointer.
    const unsigned source = Create("Source", FrameDefProc, {900, 700, 960, 760});
    auto drop = [&](uint32_t item) {
        const FramePointF from = CentreOf(source), to = CentreOf(board);
        MouseMove(from.x, from.y);
        MouseDown(0, from.x, from.y);
        FrameDragStart(source, 0, 0, BOOK_DRAG_ITEM, (void*)(uintptr_t)item, 0);
        MouseMove((from.x + to.x) / 2, (from.y + to.y) / 2);
        MouseMove(to.x, to.y);
        MouseUp(0, to.x, to.y);
        Step();
    };
    // An item that fills no page is refused: nothing is sent.
    m_server.ClearMessages();
    drop(BOOK_ITEM);
    ASSERT_TRUE(m_session->SyncWithServer(m_server));
    EXPECT_FALSE(m_server.Has(109));
    // The loose page of missing page 3 is put in: game message 109.
    drop(LOOSE_PAGE);
    ASSERT_TRUE(m_session->SyncWithServer(m_server));
    ASSERT_TRUE(m_server.Has(109));
    const TestGameServer::BookPageRequest r = TestGameServer::DecodeBookPageRequest(m_server.Last(109));
    EXPECT_EQ((uint32_t)BOOK_ITEM, r.book);
    EXPECT_EQ((uint32_t)LOOSE_PAGE, r.looseItem);
    EXPECT_EQ(2u, r.page);
}

}  // namespace

// ---- the page panel over a model ----

#include "tests/qv/ui/game/gmviewtest.h"

namespace {

class QvUiBookPanel : public QvUiBookPages {
protected:
    enum : uint32_t { MODEL_TEXTURE = 329900 };
    // The panel in place of the book's presentation, for a book of type 1
    // (the development tables hold none: the context is set as such a
    // book's would be).
    unsigned Panel() {
        EXPECT_TRUE(TestWriteCellArt(MODEL_TEXTURE, 64, 64, 64, 64, [](unsigned) { return 0xFF6A3A20u; }));
        TestMdlFile model = GmViewTestBoxModel(MODEL_TEXTURE);
        model.skeleton.sequences[0].id = BOOK_MODEL_SEQUENCE_CLOSE;
        // A small closed book before the camera, left of the panel.
        for (TestVec3& p : model.geometry.geosets[0].positions) {
            p.v[0] = p.v[0] * 0.3f + 14;
            p.v[1] *= 0.3f;
            p.v[2] = p.v[2] * 0.15f + 8;
        }
        EXPECT_TRUE(TestMdlPutArchive(BOOK_MODEL_FILE, 2, model.Bytes()));
        Open();
        BookContextGet()->bookType = 1;
        FrameDestroy(Book());
        const unsigned panel =
            FrameCreate(m_window, BOOK_PRESENT_STYLE, BOOK_CHILD_PRESENT, BookModelProc, nullptr, nullptr);
        FrameSendMessage(panel, BOOK_MSG_PRESENT_OPEN, 0, 0);
        // Faded in and laid out.
        EXPECT_TRUE(StepUntil([&] { return FrameGetOpacity(panel) >= 1.0f; }));
        Step();
        return panel;
    }
    BookModelState State(unsigned panel) {
        BookModelState s = {};
        EXPECT_TRUE(BookModelGetState(panel, &s));
        return s;
    }
    unsigned Content(unsigned panel, unsigned child) {
        const unsigned holder = FrameGetChild(panel, child);
        return holder ? FrameGetChild(holder, 0) : 0;
    }
    // The book item's page mask as the server changes it.
    void Mask(uint32_t mask) {
        Item([&] {
            m_server.SendItemDetail(BOOK_ITEM, ITEM_TYPE_BOOK, 1, L"", 0, 0, 10, 0, 0,
                                    {PagesCode(647, BOOK), PagesCode(648, mask)});
        });
        Step();
    }
};

TEST_F(QvUiBookPanel, ShowsTheHighestPageOverTheModel) {
    AssertCapture asserts;
    const unsigned panel = Panel();
    ASSERT_NE(0u, panel);
    const BookModelState s = State(panel);
    EXPECT_EQ(1.0f, s.s);
    EXPECT_TRUE(s.open);
    EXPECT_EQ(1u, s.shownPage) << "the highest page in the book";
    EXPECT_EQ(BOOK_HOVER_NONE, s.hover);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(panel, BOOK_MODEL_CHILD_VIEW)));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(panel, BOOK_MODEL_CHILD_LIST)));
    const unsigned view = Content(panel, BOOK_MODEL_CHILD_VIEW);
    EXPECT_EQ(L"Iron Sword", TextOf(FrameGetChild(view, 4)));
    // Open: the holder spans three quarters of the width beside the strip.
    const FrameRectF frame = RectOf(panel), holder = RectOf(FrameGetChild(panel, BOOK_MODEL_CHILD_VIEW));
    EXPECT_NEAR(0.75f * 512, holder.x1 - holder.x0, 1.0f);
    EXPECT_NEAR(0.25f * 512 + 0.25f * 512 - 0.5f, holder.x0 - frame.x0, 1.0f);
    ASSERT_TRUE(StepUntil([&] { return FrameGetOpacity(panel) >= 1.0f; }));
    SaveScreen(Screen(), "book_panel.bmp");
    EXPECT_EQ(0u, asserts.count()) << (asserts.count() ? asserts.entries()[0].expression : "");
}

TEST_F(QvUiBookPanel, TakingThePageOutClosesAndReopensThePanel) {
    const unsigned panel = Panel();
    const unsigned view = Content(panel, BOOK_MODEL_CHILD_VIEW);
    ASSERT_NE(0u, view);
    m_server.ClearMessages();
    const unsigned button = FrameGetChild(view, 0);
    ASSERT_TRUE(StepUntil([&] { return RectOf(button).x1 > RectOf(button).x0 && FrameIsEnabled(button); }));
    Press(button);
    ASSERT_TRUE(m_session->SyncWithServer(m_server));
    ASSERT_TRUE(m_server.Has(110));
    EXPECT_EQ(0u, TestGameServer::DecodeBookPageRequest(m_server.Last(110)).page);
    BookModelState s = State(panel);
    EXPECT_FALSE(s.open);
    EXPECT_EQ(0.0f, s.target);
    EXPECT_EQ(0u, s.shownPage);
    // The spring (T 1.0, no snap) closes the panel; while the book still
    // holds the page the panel stays closed.
    const float before = s.s;
    Step();
    EXPECT_LT(State(panel).s, before);
    EXPECT_GT(State(panel).s, 0.0f);
    ASSERT_TRUE(StepUntil([&] { return State(panel).s < 0.09f; }, 600));
    EXPECT_FALSE(State(panel).open);
    // The server takes the page out (the window re-opens the book without
    // the open flag: a book of the same type gets message 71): the panel
    // reopens from 0.1 with the page list.
    BookContextGet()->bookDef.pageMask = 0;
    FrameSendMessage(panel, BOOK_MSG_PRESENT_CHANGED, 0, 0);
    ASSERT_TRUE(StepUntil([&] { return State(panel).open; }));
    s = State(panel);
    EXPECT_EQ(1.0f, s.target);
    EXPECT_LT(s.s, 0.2f);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(panel, BOOK_MODEL_CHILD_LIST)));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(panel, BOOK_MODEL_CHILD_VIEW)));
}

TEST_F(QvUiBookPanel, ADroppedLoosePageFiltersTheListAndIsPutIn) {
    Mask(0);
    const unsigned panel = Panel();
    const unsigned list = Content(panel, BOOK_MODEL_CHILD_LIST);
    ASSERT_NE(0u, list);
    ASSERT_TRUE(FrameIsShown(FrameGetChild(panel, BOOK_MODEL_CHILD_LIST)));
    const unsigned items = CtlViewGetPage(FrameGetChild(list, BOOK_LIST_CHILD_VIEW));
    ASSERT_NE(0u, items);
    EXPECT_TRUE(CtlFrameListIsEmpty(items)) << "no item held: no page listed";
    // The loose page of page 3 dropped on the panel: the list shows page 3.
    const unsigned source = Create("Source", FrameDefProc, {900, 700, 960, 760});
    const FramePointF from = CentreOf(source), to = CentreOf(panel);
    MouseMove(from.x, from.y);
    MouseDown(0, from.x, from.y);
    FrameDragStart(source, 0, 0, BOOK_DRAG_ITEM, (void*)(uintptr_t)LOOSE_PAGE, 0);
    MouseMove(to.x, to.y);
    MouseUp(0, to.x, to.y);
    Step();
    EXPECT_EQ((uint32_t)LOOSE_PAGE, State(panel).hover);
    EXPECT_NE(0u, CtlFrameListGetItemFrameId(items, 3));
    EXPECT_EQ(0u, CtlFrameListGetItemFrameId(items, 1));
    EXPECT_EQ(0u, CtlFrameListGetItemFrameId(items, 2));
    // Its put-in button sends 109 and closes the panel on the page.
    m_server.ClearMessages();
    Press(FrameGetChild(CtlFrameListGetItemFrameId(items, 3), BOOK_ENTRY_CHILD_ICON));
    ASSERT_TRUE(m_session->SyncWithServer(m_server));
    ASSERT_TRUE(m_server.Has(109));
    EXPECT_EQ(2u, TestGameServer::DecodeBookPageRequest(m_server.Last(109)).page);
    EXPECT_FALSE(State(panel).open);
    EXPECT_EQ(3u, State(panel).shownPage);
    // The item leaving the inventory drops the filter.
    Item([&] { m_server.SendItemRemove(INV, LOOSE_PAGE); });
    Step();
    EXPECT_EQ(BOOK_HOVER_NONE, State(panel).hover);
}

// The board and the panel: the list's range {1, 9} cut at the book's pages.
TEST_F(QvUiBookPanel, PageListRanges) {
    Open();
    const BookTocDef def = {1, 9, 1};
    unsigned pages[32], count = 0, last = 0;
    BookPageListPages(&def, 0, pages, &count, &last);
    EXPECT_EQ(4u, count) << "every page of a four-page book";
    EXPECT_EQ(4u, last);
    BookPageListPages(&def, BOOK_HOVER_NONE, pages, &count, &last);
    EXPECT_EQ(0u, count);
    EXPECT_EQ(1u, last) << "an empty result still gives the icon the range's first page";
    BookPageListPages(&def, LOOSE_PAGE, pages, &count, &last);
    ASSERT_EQ(1u, count);
    EXPECT_EQ(3u, pages[0]);
}

}  // namespace

namespace {

class QvUiBookSingle : public QvUiBookPages {};

// The single sheet shows the book's first page and closes the window from
// its close button.
TEST_F(QvUiBookSingle, ShowsTheFirstPageAndCloses) {
    Open();
    FrameDestroy(Book());
    const unsigned sheet =
        FrameCreate(m_window, BOOK_PRESENT_STYLE, BOOK_CHILD_PRESENT, BookSingleProc, nullptr, nullptr);
    ASSERT_NE(0u, sheet);
    EXPECT_TRUE(BookArtIsLoaded(7));
    FrameSendMessage(sheet, BOOK_MSG_PRESENT_OPEN, 0, 0);
    Step();
    const unsigned view = FrameGetChild(FrameGetChild(sheet, 1), 0);
    ASSERT_NE(0u, view);
    EXPECT_TRUE(FrameIsShown(view));
    const std::wstring body = MlTextOf(CtlViewGetPage(view));
    EXPECT_NE(std::wstring::npos, body.find(L"A sword of plain iron")) << "page 1's body";
    const unsigned close = FrameGetChild(sheet, 0);
    ASSERT_TRUE(StepUntil([&] { return RectOf(close).x1 > RectOf(close).x0; }));
    Press(close);
    Step();
    EXPECT_FALSE(FrameIsValid(m_window));
}


// A tall page in a book view: the view's scroll bar is the book's, its
// track and thumb drawn from the book's own art.
int BookScrollTallPage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_SIZE_QUERY)
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                *q->result = FrameSizeF{q->availWidth, 2000};
                return 1;
            }
    return FrameDefProc(hdr, param1, param2);
}

TEST_F(QvUiBookSingle, ViewsScrollWithTheBooksBar) {
    const uint32_t TRACK = 0xFF20C040u, THUMB = 0xFF3060E0u;
    ASSERT_TRUE(TestWriteArt(329770, 64, 16, [](unsigned x, unsigned) { return 0xFF808000u | (x / 16) * 0x40; }));
    ASSERT_TRUE(TestWriteArt(329771, 16, 16, [&](unsigned, unsigned) { return TRACK; }));
    ASSERT_TRUE(TestWriteArt(329772, 16, 16, [&](unsigned, unsigned) { return THUMB; }));
    const unsigned view = Create("BookView", BookView, {100, 100, 300, 400}, 0x20100);
    FRAMEPROC skin = nullptr;
    FrameSendMessage(view, CTL_VIEW_MSG_SCROLL_SKIN, 0, (uintptr_t)&skin);
    EXPECT_EQ(&BookScrollProc, skin);
    CtlViewCreateContent(view, 0, BookScrollTallPage, nullptr);
    for (int i = 0; i < 6; ++i)
        Step();
    const std::vector<uint32_t> screen = Screen();
    SaveScreen(screen, "book_scroll.bmp");
    // The bar's column at the view's right edge: the track's colour below
    // the thumb, which sits at the top of the track.
    unsigned track = 0, other = 0;
    for (float y = 140; y < 360; y += 4) {
        const uint32_t p = PixelAt(screen, 292, y);
        if (TestColourNear(p & 0xFFFFFF, TRACK & 0xFFFFFF, 24))
            ++track;
        else
            ++other;
    }
    EXPECT_GT(track, 20u) << other << " samples of other colours";
    FrameDestroy(view);
}
}  // namespace
