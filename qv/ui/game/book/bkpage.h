// Book window: the page frames the presentations share - the page holder
// that swaps its content, the page background, the pages of a spread, the
// picture, the book's text classes and its buttons.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    BOOK_HOLDER_MSG_CONTENT = 0x7FFFFFFF,   // param1: &BookHolderContent
    BOOK_PAGE_MSG_PICTURE_FLAG = 70,        // page background: 1 = no picture
    BOOK_PAGE_MSG_SIDE = 71,                // page background: 0 left, 1 right, 2 none
    BOOK_PAGE_MSG_SET = 72,                 // pages: param1 the spread or &BookTocDef
    BOOK_PAGE_MSG_MISSING = 70,             // right page: param1 page missing
    BOOK_PICTURE_MSG_SET = 70,              // param1: &BookPictureDef
    BOOK_ICONBTN_MSG_STATE = 81,
    BOOK_ICONBTN_MSG_KIND = 82,
    BOOK_ICONBTN_STATE_MOUSE = 3,
    BOOK_ICONBTN_KIND_NONE = 5,
    BOOK_BUTTON_STYLE_CLOSE = 0x800000,
    BOOK_BUTTON_STYLE_TOC = 0x1000000,
    BOOK_PAGE_W = 256,
    BOOK_PAGE_H = 450,
    // Notifications of the pages of a spread.
    BOOK_PAGE_NOTIFY_PUT_IN = 6,            // right page: param1 spread
    BOOK_PAGE_NOTIFY_ACTION = 7,            // left page
    BOOK_PAGE_NOTIFY_TAKE_OUT = 8,          // left page
    BOOK_TEXT_PAGE_NUMBER = 4,              // {number}
    BOOK_RULE_STYLE = 0x1100,
    BOOK_TEXT_STYLE_SMALL = 12,
};

struct BookHolderContent {
    unsigned styles;
    FRAMEPROC proc;
    void* param;
};

struct BookPictureDef {
    uint32_t archive;       // 1: archive texture file; 0: composite texture
    uint32_t fileId;
    uint32_t kind;          // 0: 64 x 64 icon, 1: 240 x 330 picture
    uint32_t dimmed;
};

int BookPageHolderProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// Creates or replaces the holder's content.
void BookHolderSetContent(unsigned holder, unsigned styles, FRAMEPROC proc, void* param);
int BookPageBackProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int BookLeftPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int BookRightPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int BookPictureProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int BookTextTitle(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int BookTextHeading(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int BookTextSmall(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int BookTextBody(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int BookView(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The book's scroll bar: its own arrows (art 329770), track (329771) and
// thumb (329772, added), 16 units thick.
int BookScrollProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int BookButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int BookIconButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The image BookIconButtonProc draws for a state and kind (-1: none).
int BookIconButtonImage(unsigned state, unsigned kind, bool disabled, bool pushed, bool over);
// Adds the page corner (art 10) to the frame's content at the lower outer
// corner of rect; mirrored for a left page.
void BookArtDrawCorner(unsigned frameId, bool mirrored, const FrameRectF* rect);
// The size a shown child asks for at a width (zeros for a missing or
// hidden one); the height is returned, the width stored where w points.
float BookMeasureChild(unsigned frameId, unsigned childId, float width, float* w = nullptr);
// Whether a coded string from the server can be shown: not empty and well
// formed (a malformed one is logged and shown as nothing).
bool BookCodedOk(const wchar_t* coded);
// A text control's coded text, or no text when it cannot be shown.
void BookSetText(unsigned frameId, const wchar_t* coded);
// Clears the mouse flags of a view, its clipping frame and its page, so
// that a press on them reaches the book.
void BookViewNoMouse(unsigned view);
// The size of a game button of the page (its text's when it asks for one,
// else a standard button's); the height is returned.
float BookMeasureButton(unsigned frameId, unsigned childId, float width, float* w);
// Places a child at (x, y) with the size (nothing when it does not exist).
void BookPlace(unsigned frameId, unsigned childId, float x, float y, float w, float h);
