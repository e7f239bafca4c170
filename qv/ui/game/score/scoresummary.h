// Score summary: the game view's heads-up child 100 with the scores of a
// match, created on UI message 0x10000158 (its record, CharUiViewTexts, is
// the create parameter) and updated by class message 70.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    SCORE_SUMMARY_MSG_TEXTS = 70,       // param1: the message's record (CharUiViewTexts*)
    SCORE_SUMMARY_CHILD_A = 0,
    SCORE_SUMMARY_CHILD_B = 1,
    SCORE_SUMMARY_CHILD_FLASH_A = 2,
    SCORE_SUMMARY_CHILD_FLASH_B = 3,
    SCORE_SUMMARY_CHILD_NEUTRAL = 4,
    SCORE_SUMMARY_NEUTRAL_COLOR = 0xFFFFFFFFu,
};

int ScoreSummaryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
