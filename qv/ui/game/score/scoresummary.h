// Score summary: the game view's heads-up child 100 with the scores of a
// match, created on UI message 0x10000158.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned { SCORE_SUMMARY_MSG_TEXTS = 70 };   // param1: the message's record

// Interim until the score windows are built: logs "not built" and shows
// nothing.
int ScoreSummaryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
