// Labelled edit: the game's edit box with a mark-up label to its left.
// Create parameter: UiCtlLabelEditCreate.  Edit messages (70 to 81) sent
// to the frame go to the edit box, and the edit box's notifications 6 to
// 11 are raised again from the frame.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    UI_CTL_LABELEDIT_CHILD_EDIT = 0,
    UI_CTL_LABELEDIT_CHILD_LABEL = 1,
};

enum : unsigned {
    UI_CTL_LABELEDIT_MSG_LABEL_SIZE = 82,   // param2 = float[2] {width, height}
    UI_CTL_LABELEDIT_MSG_LABEL_COLOR = 83,  // param1 = ARGB, handed to the label
};

struct UiCtlLabelEditCreate {
    unsigned editStyles;
    const wchar_t* labelText;   // coded text
};

struct UiCtlPair {
    float a, b;
};

int UiCtlLabelEditProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The label's size as the frame reports it ({0, 0} when it reports none);
// windows use it to align the labels of several edits.
UiCtlPair UiCtlQueryPair(unsigned frameId);
