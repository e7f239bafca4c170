// Auto-complete edit: an edit that knows a set of candidate strings.
//
// While the user types, a pop-up lists the candidates that begin with the
// typed text (ASCII letters compared without case), the text is completed
// in place with the first of them (the completed part selected, so typing
// goes on over it), Up and Down walk the shown candidates and a clicked
// candidate becomes the text.  Everything else is the edit's.
#pragma once
#include <stdint.h>

#include "engine/controls/ctledit.h"

// Style: the pop-up shows every candidate when the edit gets the focus and
// while the text is empty.
enum : unsigned { CTL_EDIT_STYLE_AUTOCOMPLETE_ALL = 0x4000000 };

// Child id of the pop-up (a view around a selectable frame list).
enum : unsigned { CHILD_CANDIDATE_LIST = 0 };

enum : unsigned {
    CTL_EDITAC_MSG_SET_CANDIDATES = 82, // param1 = const CtlEditAcCandidates*
    CTL_EDITAC_MSG_LAYOUT = 83,         // param2 = CtlEditAcLayout*, prefilled (sent to itself)
};

// Message 82: consecutive zero-terminated strings, length characters in
// all; empty strings are skipped and duplicates merged.
struct CtlEditAcCandidates {
    const wchar_t* strings;
    uint32_t unused;
    uint32_t length;
};

// Message 83.
struct CtlEditAcLayout {
    FRAMEPROC itemProc;         // CtlTextSelectableProc
    FRAMEPROC containerProc;    // CtlViewProc
    float xOffset;
    float widthChange;
    float offsetBelow;
    float offsetAbove;
    float height;               // 100
};

int CtlEditAutoCompleteProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
