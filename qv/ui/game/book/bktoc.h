// Book window: the pages that list other pages - the table of contents of
// the two-page book with its entries, and the icon grid of the icon board.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"
#include "qv/ui/game/book/bkbook.h"

enum : unsigned {
    BOOK_TOC_TEXT_LEADER = 8,
    BOOK_ENTRY_CHILD_ICON = 0,
    BOOK_ENTRY_CHILD_TITLE = 1,
    BOOK_ENTRY_CHILD_LEADER = 2,
    BOOK_ENTRY_CHILD_NUMBER = 3,
    BOOK_TOC_CHILD_LIST = 2,
    // Notifications of an entry and of a contents page: param1 the page.
    BOOK_TOC_NOTIFY_PUT_IN = 6,
    BOOK_TOC_NOTIFY_TURN = 7,
};

// The dotted leader's literal parameter.
extern const wchar_t BOOK_TOC_LEADER[];

int BookContentsPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int BookContentsEntryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The contents page's frame list (0 when none).
unsigned BookContentsGetList(unsigned page);
// The icon kind and state a contents entry gives its icon button for a
// page (kind 3 present, 2 or 4 carried, 5 nothing).
void BookContentsEntryIcon(unsigned page, unsigned* kind, unsigned* state, bool* enabled);


// ---- page list of the model book (type 1) ----

enum : unsigned {
    BOOK_LIST_CHILD_NOTE = 0,
    BOOK_LIST_CHILD_ICON = 2,
    BOOK_LIST_CHILD_VIEW = 3,
    BOOK_LIST_CHILD_LABEL = 5,
    BOOK_TEXT_LIST_NOTE = 72194,
    BOOK_TEXT_LIST_LABEL = 77603,
    // Notifications of the page list to the book: param2 points to the
    // word that receives the hover item (9), the hover is dropped (10).
    BOOK_LIST_NOTIFY_HOVER_QUERY = 9,
    BOOK_LIST_NOTIFY_HOVER_CLEAR = 10,
    BOOK_HOVER_NONE = 0xFFFFFFFFu,
};

int BookPageListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int BookPageIconProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The pages a page list shows for a range and a hover item (0: every page
// of the range; BOOK_HOVER_NONE: none), and the page its icon shows.
void BookPageListPages(const BookTocDef* def, uint32_t hover, unsigned* pages, unsigned* count, unsigned* last);
