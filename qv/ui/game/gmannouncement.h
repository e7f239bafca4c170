// Announcement: the "Announcement" window of the game view's window table,
// a scrolling mark-up text that the game view opens with the text the
// server sent (UI message 0x10000028).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned { GM_ANNOUNCEMENT_CHILD_VIEW = 0 };

// Create parameter: the coded text.
int GmAnnouncementProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The mark-up text inside the window, 0 when none.
unsigned GmAnnouncementText(unsigned window);
