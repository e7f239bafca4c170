// Book window: the four presentations of a book, chosen by its type.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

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
