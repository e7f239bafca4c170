// The book window over the item client fed by the test game server: a book
// opened from its item's book number (647) and page mask (648), the mask
// cut to the book's pages, a book number the tables do not hold refused
// with a log line; the presentation's notifications sending game messages
// 108, 110 {item, page - 1, bag 0, slot -1} and 109 {item, loose page,
// page - 1}; the window closing when its book is used again, when the book
// item leaves the inventory and on 0x100000F1; a change of the book
// re-showing it in place; the art manager loading only the open type's
// art files; the board of page icons closing the whole window; the
// critically damped smoothing step.
#include <gtest/gtest.h>

#include "base/rtl/handle.h"
#include "qv/item/cli/itemcli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/book/bkart.h"
#include "qv/ui/game/book/bkbook.h"
#include "qv/ui/game/book/bkcontext.h"
#include "qv/ui/game/book/bkmain.h"
#include "support/testsupport.h"
#include "tests/qv/ui/game/gmitemuitest.h"

namespace {

uint32_t Code(uint32_t id, uint32_t argument) {
    return id << 20 | argument;
}

class QvUiBook : public GmItemUiTest {
protected:
    enum : uint32_t {
        BAG = 900,
        BOOK_ITEM = 80,
        OTHER_BOOK_ITEM = 81,
        LOOSE_PAGE = 82,
        NO_BOOK_ITEM = 83,
        BOOK = 3,           // four pages in the development tables
        OTHER_BOOK = 4,
        ITEM_TYPE_BOOK = 43,
    };
    void SetUp() override {
        GmItemUiTest::SetUp();
        if (HasFatalFailure())
            return;
        PrefInitialize();
        Item([&] { m_server.SendBag(INV, ITEM_BAG_TYPE_BASIC, 0, BAG, 10); });
        Book(BOOK_ITEM, BOOK, 0x5);
        Book(OTHER_BOOK_ITEM, OTHER_BOOK, 0);
        Item([&] { m_server.SendItemDetail(NO_BOOK_ITEM, ITEM_TYPE_BOOK, 1); });
        // The loose item of the book's third page, carried in the bag.
        Item([&] { m_server.SendItemDetail(LOOSE_PAGE, 2, 1, L"", 0, PageKind(BOOK, 2)); });
        Item([&] { m_server.SendItemPlace(INV, LOOSE_PAGE, BAG, 3); });
        Item([&] { m_server.SendItemPlace(INV, BOOK_ITEM, BAG, 0); });
    }
    void TearDown() override {
        GmItemUiTest::TearDown();
        PrefShutdown();
    }
    void Book(uint32_t item, uint32_t book, uint32_t mask) {
        Item([&] {
            m_server.SendItemDetail(item, ITEM_TYPE_BOOK, 1, L"", 0, 0, 10, 0, 0,
                                    {Code(647, book), Code(648, mask)});
        });
    }
    static uint32_t PageKind(unsigned book, unsigned page) { return ConstItemGetBook(book)->first[page]; }
    unsigned Window() {
        if (!m_window || !FrameIsValid(m_window))
            m_window = Create("book", BookMainProc, {100, 100, 612, 550});
        return m_window;
    }
    // Message 70 as the game view sends it.
    void Use(uint32_t item, uint32_t sound = 0) {
        const uint32_t words[2] = {item, sound};
        FrameSendMessage(Window(), BOOK_MSG_OPEN, (uintptr_t)words, 0);
        Step();
    }
    unsigned Present() { return FrameIsValid(m_window) ? FrameGetChild(m_window, BOOK_CHILD_PRESENT) : 0; }
    bool Open() { return m_window && FrameIsValid(m_window); }
    // A game message the window sent, waited for.
    TestLoginMsg Sent(unsigned msgId) {
        EXPECT_TRUE(m_session->SyncWithServer(m_server));
        EXPECT_TRUE(m_server.Has(msgId)) << "message " << msgId;
        const TestLoginMsg m = m_server.Last(msgId);
        return m;
    }
    unsigned m_window = 0;
};

TEST_F(QvUiBook, OpensTheItemsBookWithItsPages) {
    Use(BOOK_ITEM);
    ASSERT_TRUE(Open());
    const BookContext* context = BookContextGet();
    ASSERT_NE(nullptr, context);
    EXPECT_EQ((uint32_t)BOOK_ITEM, context->itemId);
    EXPECT_EQ((uint32_t)BOOK, context->book);
    EXPECT_EQ(0u, context->bookType);
    EXPECT_EQ(5u, context->bookDef.pageCount);
    EXPECT_EQ(0x5u, context->bookDef.pageMask);
    ASSERT_NE(0u, Present());
    EXPECT_TRUE(FrameHasClass(Present(), BookPagesProc));

    BookPageInfo info;
    BookGetPageInfo(0, &info);
    EXPECT_EQ(5u, info.present) << "page 0 counts the pages";
    EXPECT_EQ(std::wstring(TextEncodeId(BOOK_TEXT_TOC_TITLE)), Coded(BookGetPageTitle(&info)));
    BookGetPageInfo(1, &info);
    EXPECT_EQ(1u, info.present);
    BookGetPageInfo(2, &info);
    EXPECT_EQ(0u, info.present);
    EXPECT_EQ(0u, info.looseItem);
    BookGetPageInfo(3, &info);
    EXPECT_EQ(1u, info.present);
    EXPECT_EQ((uint32_t)LOOSE_PAGE, info.looseItem);
    EXPECT_EQ((uint32_t)LOOSE_PAGE, BookGetLooseItem(3));
    EXPECT_EQ(0u, BookGetLooseItem(0));
    EXPECT_EQ(3, BookFindPageOfItem(LOOSE_PAGE));
    EXPECT_EQ(-1, BookFindPageOfItem(BOOK_ITEM));
    EXPECT_EQ(-1, BookFindPageOfItem(12345)) << "an unknown item has no value";
}

TEST_F(QvUiBook, ServerBookDataNeverReachTheAssertions) {
    AssertCapture asserts;
    // No book number: nothing opens and the empty window goes.
    Use(NO_BOOK_ITEM);
    EXPECT_FALSE(Open());
    m_window = 0;
    // An item the item client does not hold: the same.
    Use(12345);
    EXPECT_FALSE(Open());
    m_window = 0;
    // Bits beyond the book's four pages are cut before they are counted.
    Book(BOOK_ITEM, BOOK, 0x3FFFF);     // every bit the 18-bit argument holds
    Use(BOOK_ITEM);
    ASSERT_TRUE(Open());
    EXPECT_EQ(0xFu, BookContextGet()->bookDef.pageMask);
    // A book without modifier 648 has every page missing.
    Use(OTHER_BOOK_ITEM);
    EXPECT_EQ(0u, BookContextGet()->bookDef.pageMask);
    EXPECT_EQ(0u, asserts.count()) << (asserts.count() ? asserts.entries()[0].expression : "");
}

TEST_F(QvUiBook, NotificationsSendTheBookRequests) {
    Use(BOOK_ITEM);
    ASSERT_NE(0u, Present());
    m_server.ClearMessages();
    FrameNotify(Present(), BOOK_NOTIFY_ACTION, 0, 0);
    TestLoginMsg m = Sent(108);
    EXPECT_EQ((uint32_t)BOOK_ITEM, m.U32(4));

    FrameNotify(Present(), BOOK_NOTIFY_TAKE_OUT, 3, 0);
    TestGameServer::BookPageRequest r = TestGameServer::DecodeBookPageRequest(Sent(110));
    EXPECT_EQ((uint32_t)BOOK_ITEM, r.book);
    EXPECT_EQ(2u, r.page) << "page - 1";
    EXPECT_EQ(0u, r.bagId);
    EXPECT_EQ(-1, r.slot);

    FrameNotify(Present(), BOOK_NOTIFY_PUT_IN, 3, 0);
    r = TestGameServer::DecodeBookPageRequest(Sent(109));
    EXPECT_EQ((uint32_t)BOOK_ITEM, r.book);
    EXPECT_EQ((uint32_t)LOOSE_PAGE, r.looseItem);
    EXPECT_EQ(2u, r.page);

    // No loose item for page 2: nothing is sent; page 0 is refused.
    m_server.ClearMessages();
    {
        AssertCapture asserts;
        FrameNotify(Present(), BOOK_NOTIFY_PUT_IN, 2, 0);
        FrameNotify(Present(), BOOK_NOTIFY_TAKE_OUT, 0, 0);
        EXPECT_TRUE(asserts.saw("pageIndex != PAGE_INDEX_TOC"));
    }
    FrameNotify(Present(), BOOK_NOTIFY_ACTION, 0, 0);
    Sent(108);
    EXPECT_FALSE(m_server.Has(109));
    EXPECT_FALSE(m_server.Has(110));

    FrameNotify(Present(), BOOK_NOTIFY_CLOSE, 0, 0);
    Step();
    EXPECT_FALSE(Open());
}

TEST_F(QvUiBook, ClosingAndReopening) {
    // Using the shown book again closes the window; another book replaces it.
    Use(BOOK_ITEM);
    Use(OTHER_BOOK_ITEM);
    ASSERT_TRUE(Open());
    EXPECT_EQ((uint32_t)OTHER_BOOK_ITEM, BookContextGet()->itemId);
    Use(OTHER_BOOK_ITEM);
    EXPECT_FALSE(Open());

    // Another item leaving its slot keeps the window; the book item closes it.
    m_window = 0;
    Use(BOOK_ITEM);
    Item([&] { m_server.SendItemRemove(INV, LOOSE_PAGE); });
    Step();
    ASSERT_TRUE(Open());
    Item([&] { m_server.SendItemRemove(INV, BOOK_ITEM); });
    Step();
    EXPECT_FALSE(Open());

    // 0x100000F1 without a sound closes the window.
    m_window = 0;
    Book(BOOK_ITEM, BOOK, 0x1);
    Use(BOOK_ITEM);
    ASSERT_TRUE(Open());
    const uint32_t none[1] = {0};
    FrameBroadcastMessage(ITEM_UI_313, (uintptr_t)none, 0);
    Step();
    EXPECT_FALSE(Open());

    // With a sound: played at the controlled character (none here), then closed.
    m_window = 0;
    Use(BOOK_ITEM);
    ASSERT_TRUE(Open());
    AssertCapture asserts;
    const uint32_t sound[1] = {332789};
    FrameBroadcastMessage(ITEM_UI_313, (uintptr_t)sound, 0);
    Step();
    EXPECT_FALSE(Open());
    EXPECT_EQ(0u, asserts.count());
}

TEST_F(QvUiBook, ABookChangeReShowsItInPlace) {
    Use(BOOK_ITEM);
    const unsigned present = Present();
    ASSERT_NE(0u, present);
    Book(BOOK_ITEM, BOOK, 0x2);     // the item client broadcasts 0x10000104
    Step();
    ASSERT_TRUE(Open());
    EXPECT_EQ(present, Present()) << "the same type keeps its presentation";
    EXPECT_EQ(0x2u, BookContextGet()->bookDef.pageMask);
    // Not an opening: the window stays open for its own item.
    const uint32_t item[1] = {BOOK_ITEM};
    FrameBroadcastMessage(ITEM_UI_ITEM_CHANGED, (uintptr_t)item, 0);
    Step();
    EXPECT_TRUE(Open());
}

TEST_F(QvUiBook, TheBoardsCloseBoxClosesTheWindow) {
    Use(BOOK_ITEM);
    ASSERT_NE(0u, Present());
    EXPECT_TRUE(BookArtIsLoaded(10));
    // The board of page icons in place of the book's presentation.
    FrameDestroy(Present());
    const unsigned board =
        FrameCreate(m_window, BOOK_PRESENT_STYLE, BOOK_CHILD_PRESENT, BookIconsProc, nullptr, nullptr);
    ASSERT_NE(0u, board);
    for (unsigned art = 0; art < ART_FILES; ++art)
        EXPECT_FALSE(BookArtIsLoaded(art)) << "the board has no art: " << art;
    FrameClose(board);
    Step();
    EXPECT_FALSE(Open());
}

TEST_F(QvUiBook, OnlyTheOpenTypesArtIsLoaded) {
    for (unsigned art = 0; art < ART_FILES; ++art) {
        const BookArtSize size = BookArtGetSize(art);
        ASSERT_TRUE(TestWriteCellArt(BookArtGetFileId(art), size.w, size.h, size.w, size.h,
                                     [](unsigned) { return 0xFFE0D0B0u; }));
    }
    // Art files per type: 0 the two-page book, 1 the model panel, 2 none,
    // 3 the single sheet.
    const struct {
        unsigned type;
        unsigned loaded;    // bit per art file
    } cases[] = {
        {0, (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6) | (1u << 8) | (1u << 9) | (1u << 10)},
        {1, (1u << 0) | (1u << 1) | (1u << 2) | (1u << 6)},
        {2, 0},
        {3, 1u << 7},
    };
    for (const auto& c : cases) {
        AssertCapture asserts;
        BookArtLoad(c.type);
        for (unsigned art = 0; art < ART_FILES; ++art) {
            const bool want = (c.loaded >> art) & 1;
            HGrMaterial m = BookArtGetMaterial(art);
            EXPECT_EQ(want, m != nullptr) << "type " << c.type << " art " << art;
            if (m)
                HandleClose(m);
        }
        EXPECT_EQ((size_t)(ART_FILES - __builtin_popcount(c.loaded)), asserts.count());
    }
    BookArtRelease();
}

}  // namespace

namespace {

// The turn's smoothing (T 0.15) from 512 to 0 at 60 steps a second, and
// the panel's (T 1.0, no snap) that never jumps to its target.
TEST(QvUiBookSmooth, CriticallyDampedSteps) {
    float x = 512, v = 0;
    const float expected[] = {501.1263f, 474.2693f, 438.2278f};
    for (float want : expected) {
        BookSmoothStep(&x, &v, 0, 0.15f, 1.0f / 60, true);
        EXPECT_NEAR(want, x, 0.001f);
    }
    x = 0.5f, v = 0;
    BookSmoothStep(&x, &v, 0, 0.15f, 1.0f / 60, true);
    EXPECT_EQ(0.0f, x) << "within 1 of the target: snapped";
    x = 0.5f, v = 0;
    BookSmoothStep(&x, &v, 0, 1.0f, 1.0f / 60, false);
    EXPECT_GT(x, 0.0f);
    x = 3, v = 5;
    BookSmoothStep(&x, &v, 3, 0.15f, 1.0f / 60, true);
    EXPECT_EQ(3.0f, x);
    EXPECT_EQ(5.0f, v) << "at the target nothing moves";
}

}  // namespace
