// Book window: the four presentations of a book, chosen by its type.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"
#include "engine/frame/framerect.h"

enum : unsigned {
    BOOK_PRESENT_STYLE = 512,
    BOOK_ICONS_DIALOG_FLAGS = 65,
};

// Type 0: the two-page book with turning sheets (512 x 450).
int BookPagesProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// Type 1: the page panel over a three-dimensional model (512 x 490).
int BookModelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// Type 2: the board of page icons in a dialog frame (256 x 256).
int BookIconsProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// Type 3: the single sheet (400 x 500).
int BookSingleProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The presentation procedure of a book type (null beyond type 3).
FRAMEPROC BookGetTypeProc(unsigned bookType);

// ---- two-page book (type 0) ----

enum : unsigned {
    PAGE_ELEMENTS = 6,                  // element 6: outside every element
    BOOK_TURN_BACKWARD = 0,
    BOOK_TURN_FORWARD = 1,
    BOOK_TURN_NONE = 2,
    BOOK_SOUND_TURN = 332789,
    BOOK_SOUND_TURN_SLOW = 332785,
    BOOK_SOUND_TURN_LONG = 332791,
    BOOK_TURN_SLOW_MS = 1000,
    BOOK_TURN_FLAG_STEP_SOUND = 0x1,    // the turn sound at every further page step
};

// The turn of the two-page book: the fold driver x follows its target by
// the critically damped step; at each settled target one page step is
// taken until the front spread is the target spread.
struct BookTurn {
    float smoothTime = 0.15f;
    float x = 0;
    float target = 0;
    float velocity = 0;
    unsigned flags = 0;
    unsigned direction = BOOK_TURN_NONE;
    unsigned grabbed = PAGE_ELEMENTS;
    float pressX = 0, pressY = 0;
    unsigned pressMs = 0;
    int turningPage = -1;
    unsigned m_pageCount = 0;
    int m_pageFront = -1;
    int m_pageTarget = -1;
};

// The page element under a point of the spread (PAGE_ELEMENTS: none).
unsigned BookPageElementAt(float x, float y);
float BookClampX(float x);
void BookTurnStep(BookTurn* turn, float dt);
void BookTurnTo(BookTurn* turn, unsigned page, bool atOnce);
void BookTurnToNear(BookTurn* turn, unsigned page);
// Mouse turning: press (false when no turn starts), move and release.
bool BookTurnPress(BookTurn* turn, float x, float y, unsigned nowMs);
void BookTurnMove(BookTurn* turn, float x);
void BookTurnRelease(BookTurn* turn, float x, float y, unsigned nowMs);
// Which sheet shows the turning page (*front) and which the open spread
// (*back), each sheet keeping its spread where it can.
void BookTurnAssignSheets(const int sheetPages[2], int turningPage, int frontPage, unsigned* front,
                          unsigned* back);

// The contents range of a contents page: pages min <= p < max on side.
struct BookTocDef {
    unsigned min, max, side;
};
// The table of contents' range for side 0 (left) or 1 (right) of a book of
// pageCount window pages: at most nine pages a side.
BookTocDef BookTocRange(unsigned pageCount, unsigned side);

// Frames of the two-page book.
int BookSheetProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int BookFoldShadeProcA(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int BookFoldShadeProcB(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The spread a sheet shows (-1: none).
int BookSheetGetSpread(unsigned sheet);
// The book's turn state (tests; null for a frame that is no two-page book).
const BookTurn* BookPagesGetTurn(unsigned frameId);

// ---- board of page icons (type 2) ----

enum : unsigned {
    BOOK_ICON_GRID_PER_ROW = 3,
    BOOK_DRAG_PAGE = 1,             // drag kind of a page: {book item, page - 1}
    BOOK_DRAG_ITEM = 5,
    BOOK_DRAG_PAGE_BYTES = 8,
    BOOK_ICON_SIZE = 64,
    BOOK_ICON_CHILD_PICTURE = 3,
    BOOK_ICONS_CHILD_GRID = 1,
};

// The payload of a page dragged out of the board.
struct BookPageDrag {
    uint32_t bookItem;
    uint32_t pageIndex;     // window page - 1
};
static_assert(sizeof(BookPageDrag) == BOOK_DRAG_PAGE_BYTES, "page drag payload");

int BookIconGridProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int BookIconProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The grid's size for a book of pageCount window pages and items of w x h.
FrameSizeF BookIconGridMeasure(unsigned pageCount, float w, float h);
// Where item i of the grid lies for items of w x h in a list of the height.
FramePointF BookIconGridPosition(unsigned i, float w, float h, float listHeight);
// Starts dragging a page out of the board from an icon frame (false when
// the page is not in the book or may not be taken out).
bool BookIconStartDrag(unsigned iconFrame, unsigned page);
// The page an icon of the board shows (0 for a frame that is none).
unsigned BookIconGetPage(unsigned iconFrame);

// ---- page panel over a model (type 1) ----

enum : unsigned {
    BOOK_MODEL_FILE = 329762,
    BOOK_MODEL_SEQUENCE_CLOSE = 0x30502BC2,
    BOOK_MODEL_SEQUENCE_FLAGS = 4,
    BOOK_MODEL_CHILD_CLOSE = 0,
    BOOK_MODEL_CHILD_MODEL = 1,
    BOOK_MODEL_CHILD_LIST = 2,
    BOOK_MODEL_CHILD_VIEW = 3,
    BOOK_MODEL_CHILD_STRIP = 4,
};

// The panel's state (tests; null for a frame that is no model panel).
struct BookModelState {
    float s, target, velocity;
    bool open;
    unsigned shownPage;
    uint32_t hover;     // BOOK_HOVER_NONE (0xFFFFFFFF): no item held
};
bool BookModelGetState(unsigned frameId, BookModelState* out);
// The model book's page view (content of the panel's child 3).
int BookModelPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
