// Selectable text: a list item that can be selected, with an optional
// number column to the left of its text.  The control asks its owner to
// select it (notification 7) rather than selecting itself; the owner
// answers with message 71.  Its text is kept and decoded like the text
// control's.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"
#include "engine/frame/frame.h"

enum : unsigned {
    CTL_TEXTSEL_STYLE_ACTIVATE_ON_RELEASE = 0x2000, // notification 8 on the release, not the press
    CTL_TEXTSEL_STYLE_SINGLE_LINE = 0x4000,         // one line (layout flag 0x10)
    CTL_TEXTSEL_STYLE_HOVER_SELECT = 0x8000,        // the mouse moving over it asks to select it
};

// Messages of the selectable text.
enum : unsigned {
    CTL_TEXTSEL_MSG_DESELECT = 70,
    CTL_TEXTSEL_MSG_SELECT = 71,
    CTL_TEXTSEL_MSG_GET_NUMBER = 72,        // param2 &CtlTextSelNumber
    CTL_TEXTSEL_MSG_GET_SELECTABLE = 73,    // param2 &int
    CTL_TEXTSEL_MSG_GET_SELECTED = 74,      // param2 &int
    CTL_TEXTSEL_MSG_GET_TEXT = 75,          // param2 TArray<wchar_t>*: the display text
    CTL_TEXTSEL_MSG_SET_NUMBER = 76,        // param1 &CtlTextSelNumber
    CTL_TEXTSEL_MSG_SET_SELECTABLE = 77,    // param1 bool
    CTL_TEXTSEL_MSG_SET_CODED_TEXT = 78,    // param1 coded text or null
    CTL_TEXTSEL_MSG_SET_TEXT = 79,          // param1 plain text or null
    CTL_TEXTSEL_MSG_DRAW_TEXT = 80,         // param1 &FrameTextRecord, sent to itself
    CTL_TEXTSEL_MSG_DRAW_NUMBER = 81,       // param1 &FrameTextRecord, sent to itself
    CTL_TEXTSEL_MSG_DRAW_BACKGROUND = 82,   // param1 &FrameContentRecord, sent to itself
};

// Notifications of the selectable text.
enum : unsigned {
    CTL_TEXTSEL_NOTIFY_DESELECTED = 6,  // disabled or made unselectable while selected
    CTL_TEXTSEL_NOTIFY_SELECT = 7,      // wants to be selected
    CTL_TEXTSEL_NOTIFY_ACTIVATED = 8,   // value 1: the mouse record
    CTL_TEXTSEL_NOTIFY_DECODED = 9,     // value 1: the decode slot
};

struct CtlTextSelNumber {
    int32_t number;     // -1: none
    float width;        // of the number column
};

// Messages 80 and 81: FrameTextRecord {text, style = the text effects,
// rect, color unused, value1 = layout flags, value2 0}.

int CtlTextSelectableProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// Empties text and copies the display text into it (empty when none).
void CtlTextSelectableGetText(unsigned frameId, TArray<wchar_t>* text);
void CtlTextSelectableSetNumber(unsigned frameId, int number, float width);
// Natural order of two texts: 1 when text1 sorts after text2, -1 before, 0
// equal.  Digit runs compare as decimal numbers.
int CtlTextSelectableCompare(const wchar_t* text1, const wchar_t* text2);
// Whether the first control's display text sorts after the second's.
bool CtlTextSelectableGreater(unsigned frameId1, unsigned frameId2);
