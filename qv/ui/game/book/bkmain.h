// Book window: the game view's child 10, opened when a book item is read.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned { BOOK_MSG_OPEN = 70 };    // param1: {book item, sound file id}

// Interim until the book window is built: logs "not built" and shows
// nothing.
int BookMainProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
