// The download strip of the preview doll: a short text followed by one
// small icon per item slot whose files are still loading.  Icons glide
// into place when others come or go; the text fades in with the first icon
// and out with the last.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    CR_DOWNLOAD_MSG_LOADING = 70,   // item slot: its files are loading
    CR_DOWNLOAD_MSG_DONE = 71,      // item slot: its files are there

    CR_DOWNLOAD_SLOTS = 9,          // item slots 0..8; the icon of slot s is child s + 1
    CR_DOWNLOAD_CHILD_TEXT = 0,
    CR_DOWNLOAD_ICON_STEP = 28,     // from one icon to the next
};

int CrDownloadProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
