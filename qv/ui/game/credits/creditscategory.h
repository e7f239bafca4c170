// Credits categories: one item of the credits roll's list, showing the
// title, heading and names of one credits record.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    CREDITS_TEXT_NONE = 100298,
    CREDITS_CHILD_TITLE = 0,
    CREDITS_CHILD_HEADING = 1,
    CREDITS_SINGLE_FIRST = 2,               // single-column names: 2 .. 0x1000001
    CREDITS_SINGLE_TERM = 0x1000002,
    CREDITS_DOUBLE_FIRST = 0x1000003,       // two-column names: odd offsets left, even right
    CREDITS_DOUBLE_TERM = 0x11000003,
};

// Fills the names of a category from a display text split at ";": entry k
// into child codeFirst + k (made when missing), surplus children after the
// last entry destroyed.  One two-column entry of a category without
// single-column names goes into child 2.  Entries past codeTerm are
// dropped with a log line.
void CreditsCategoryFill(unsigned frameId, const wchar_t* text, unsigned codeFirst, unsigned codeTerm);

// Item procedure of the credits list; create parameter: the credits record
// (a ConstManifestRecord: chapter, then the title, heading, single-column
// and two-column text ids, 100298 for none).
int CreditsCategoryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int CreditsTitleText(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int CreditsHeadingText(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int CreditsNameText(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
