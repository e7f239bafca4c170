// Book window: the game view's child 10, opened when a book item is read.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    BOOK_MSG_OPEN = 70,                 // param1: {book item, sound file id}
    BOOK_CHILD_PRESENT = 0,
    BOOK_PREF_DISABLE_CLOSE = 69,
    BOOK_SOUND_FLAGS = 4,
};

// The window frame: opens the book of the item its message 70 names and
// sends the book's changes to the game server.
int BookMainProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// Shows the item's book (open: the book was used, so using the shown book
// again closes the window); false, logged, when the item carries no book
// the window can show.
bool BookOpen(unsigned frameId, unsigned itemId, bool open, unsigned soundFileId);
