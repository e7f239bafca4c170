// Button control: push button, check box and radio button.
//
// A button shows a coded or plain label, optionally an image of an image
// list (or, for check boxes and radio buttons, a box) to its left.  The
// character after the first '_' of the label is its hot key, pressed alone
// or with Alt; default, cancel and enter styles register Enter, Escape and
// Space.  A click toggles a check box, checks a radio button and unchecks
// the others of its group, and always ends with notification 6.  The own
// look is plain colours; a skin class pushed above the button draws its art
// for the same standard elements and answers the box metrics (message 80).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

struct HFrameImageList__;
typedef HFrameImageList__* HFrameImageList;

// Frame styles of the button (CTL_STYLE_TABSTOP 0x1000 as for every control).
enum : unsigned {
    CTL_BTN_STYLE_CANCEL = 0x2000,          // Escape clicks it (with priority)
    CTL_BTN_STYLE_DEFAULT = 0x4000,         // Enter and keypad Enter with priority, Space without
    CTL_BTN_STYLE_CHECK = 0x8000,           // check box
    CTL_BTN_STYLE_CLICK_ON_PRESS = 0x10000, // clicks when the mouse button goes down
    CTL_BTN_STYLE_NO_BOX = 0x20000,         // check box or radio button without its box
    CTL_BTN_STYLE_RADIO = 0x40000,          // radio button
    CTL_BTN_STYLE_GROUP = 0x80000,          // this radio button starts a group
    CTL_BTN_STYLE_MIN_WIDTH_MASK = 0x300000,// minimum width 3, 4.5 or 6 times the height
    CTL_BTN_STYLE_ENTER = 0x400000,         // Enter, keypad Enter and Space, without priority
};

// Messages of the button.
enum : unsigned {
    CTL_BTN_MSG_CLICK = 70,             // CtlSend70
    CTL_BTN_MSG_SET_CHECKED = 71,       // param1 value (CtlSetValue71)
    CTL_BTN_MSG_GET_CHECKED = 72,       // param2 &int (CtlGetValue72)
    CTL_BTN_MSG_GET_PUSHED = 73,        // param2 &int (CtlGetValue73)
    CTL_BTN_MSG_SET_IMAGE_INDEX = 74,   // param1 index (CtlSetValue74)
    CTL_BTN_MSG_SET_IMAGE_LIST = 75,    // param1 HFrameImageList or null
    CTL_BTN_MSG_SET_CODED_TEXT = 76,    // param1 coded text
    CTL_BTN_MSG_BLINK = 77,             // param1 &float seconds, or null to stop
    CTL_BTN_MSG_SET_TEXT = 78,          // param1 plain text
    CTL_BTN_MSG_DRAW_LABEL = 79,        // param1 &FrameTextRecord, sent to itself
    CTL_BTN_MSG_BOX_METRICS = 80,       // param2 &CtlBtnBoxMetrics, sent to itself
};

// Notifications of the button.
enum : unsigned {
    CTL_BTN_NOTIFY_CLICKED = 6,
    CTL_BTN_NOTIFY_CHECKED = 7,
    CTL_BTN_NOTIFY_UNCHECKED = 8,
};

// Standard elements the button draws through message 1.
enum : unsigned {
    CTL_BTN_ELEMENT_BACKGROUND = 0,
    CTL_BTN_ELEMENT_BOX = 1,
};

// Message 79, the label: FrameTextRecord {text, style = the text effects,
// rect, color unused, value1 = layout flags, value2 = 1 while the blink
// phase hides the label}.
// Message 80: filled by a skin class; the button answers none itself.
struct CtlBtnBoxMetrics {
    float boxHeight;
    float boxWidth;
    float gap;          // between the box and the label
};

int CtlBtnProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
void CtlBtnSetCodedText(unsigned frameId, const wchar_t* codedText);
void CtlBtnSetText(unsigned frameId, const wchar_t* text);
