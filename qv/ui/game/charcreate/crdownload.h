// The download indicator of the preview doll: shows which item slots are
// still waiting for their files.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    CR_DOWNLOAD_MSG_LOADING = 70,   // item slot: its files are loading
    CR_DOWNLOAD_MSG_DONE = 71,      // item slot: its files are there
};

int CrDownloadProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
