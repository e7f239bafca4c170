// Text button: a clickable text that changes colour under the mouse.  It
// clicks on the release of the left mouse button over it, or of Enter,
// Space or keypad Enter; with CTL_TEXTBTN_STYLE_CLICK_ON_PRESS it clicks on
// the press instead.  Its text is kept and decoded like the text control's.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    CTL_TEXTBTN_STYLE_CLICK_ON_PRESS = 0x2000,
    CTL_TEXTBTN_STYLE_MODEL = 0x4000,       // keeps the line models and colours them
};

enum : uint32_t {
    CTL_TEXTBTN_COLOR_NORMAL = 0xFF64BEEBu,
    CTL_TEXTBTN_COLOR_HOVER = 0xFF78D2FFu,
    CTL_TEXTBTN_TEXT_STYLE = 256,           // the text effects at creation
};

// Messages of the text button.
enum : unsigned {
    CTL_TEXTBTN_MSG_CLICK = 70,             // a click from code
    CTL_TEXTBTN_MSG_GET_COLOR = 71,         // param1 uint32_t*
    CTL_TEXTBTN_MSG_GET_HOVER_COLOR = 72,   // param1 uint32_t*
    CTL_TEXTBTN_MSG_GET_TEXT = 73,          // param1 &CtlTextBtnBuffer
    CTL_TEXTBTN_MSG_GET_LENGTH = 74,        // param1 uint32_t*
    CTL_TEXTBTN_MSG_SET_COLOR = 75,         // param1 ARGB
    CTL_TEXTBTN_MSG_SET_STYLE = 76,         // param1 -> the arguments, the first the text style value (CtlSendArgs76)
    CTL_TEXTBTN_MSG_SET_HOVER_COLOR = 77,   // param1 ARGB
    CTL_TEXTBTN_MSG_SET_MODEL_COLOR = 78,   // param1 ARGB
    CTL_TEXTBTN_MSG_SET_CODED_TEXT = 79,    // param1 &CtlTextBtnCoded
    CTL_TEXTBTN_MSG_SET_TEXT = 80,          // param1 &CtlTextBtnPlain
};

// Notifications of the text button.
enum : unsigned {
    CTL_TEXTBTN_NOTIFY_CLICKED = 6,     // value 1: 0; value 2: double-click bit of a click on a press
    CTL_TEXTBTN_NOTIFY_MOUSE_OVER = 7,  // value 1: 1 entered, 0 left
    CTL_TEXTBTN_NOTIFY_DECODED = 8,     // value 1: the decode slot
};

struct CtlTextBtnBuffer {
    wchar_t* buffer;
    unsigned chars;     // room, terminator included
};
struct CtlTextBtnCoded {
    const wchar_t* codedText;
};
struct CtlTextBtnPlain {
    const wchar_t* text;
    unsigned maxChars;
};

int CtlTextBtnProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
void CtlTextBtnGetText(unsigned frameId, wchar_t* buffer, unsigned chars);
void CtlTextBtnSetCodedText(unsigned frameId, const wchar_t* codedText);
void CtlTextBtnSetText(unsigned frameId, const wchar_t* text, unsigned maxChars);
