// Book window: the process-wide book context (the book shown), the page
// information of its window pages and the presentations' shared messages.
#pragma once
#include <stdint.h>

#include "qv/const/constitem.h"

enum : unsigned {
    PAGE_INDEX_TOC = 0,
    BOOK_TYPES = 4,
    BOOK_TYPE_NONE = 4,
    // Messages every presentation answers.
    BOOK_MSG_PRESENT_OPEN = 70,         // a book was opened: start from the first view
    BOOK_MSG_PRESENT_CHANGED = 71,      // the book item changed: recount and redraw in place
    BOOK_MSG_PRESENT_INVENTORY = 72,    // the inventory changed: redraw the pages
    // Notifications every presentation raises to the window.
    BOOK_NOTIFY_CLOSE = 6,
    BOOK_NOTIFY_ACTION = 7,
    BOOK_NOTIFY_TAKE_OUT = 8,           // param1: window page
    BOOK_NOTIFY_PUT_IN = 9,             // param1: window page
    BOOK_TEXT_TOC_TITLE = 71972,
    BOOK_TEXT_NO_INTRO = 100298,
};

struct BookDef {
    uint32_t pageCount;     // page definitions + 1 (the table of contents)
    uint32_t pageMask;      // bit i set: page i + 1 is in the book
};

struct BookContext {
    uint32_t itemId = 0;
    uint32_t book = ITEM_BOOKS;
    uint32_t flags = 0;
    uint32_t pictureFileId = 0;
    uint32_t introTextId = BOOK_TEXT_NO_INTRO;
    uint32_t bookType = BOOK_TYPE_NONE;
    BookDef bookDef = {1, 0};
};

// One page definition of the open book.
struct ItemPageDef {
    uint32_t looseKind;     // item value of the loose page item; 0xFFFFFFFF none
    uint32_t page;          // page number within the book, from 0
    uint32_t flags;         // bit 0 composite texture, bit 1 icon, bit 2 removable
    uint32_t fileId;
};

struct BookPageInfo {
    uint32_t page;
    uint32_t looseItem;
    uint32_t present;
    const wchar_t* texts[4];    // title, missing title, body, note (coded; may be null)
    bool hasDef;
    ItemPageDef def;
};

void BookContextCreate();
void BookContextDestroy();
// The context (asserts "s_context"; null without one).
BookContext* BookContextGet();

// The page definitions of the open book (0 without one).
unsigned BookGetPageCountConst();
// Page definition pageIndexConst of the open book; false (asserted) beyond
// the book's run.
bool BookGetPageDef(unsigned pageIndexConst, ItemPageDef* out);
void BookGetPageInfo(unsigned page, BookPageInfo* info);
const wchar_t* BookGetPageTitle(const BookPageInfo* info);
unsigned BookGetLooseItem(unsigned page);
const wchar_t* BookGetItemName();
int BookFindPageOfItem(unsigned itemId);

// One critically damped step of a value following its target over the
// smoothing time (seconds); with snap, the value takes the target once
// within 1 of it.  Nothing moves while the value equals its target.
void BookSmoothStep(float* x, float* v, float target, float smoothTime, float dt, bool snap);
