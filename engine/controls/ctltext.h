// Text control: a label.  It keeps its text as a coded string, has the
// frame system decode it, shows the display text that arrives, and decodes
// it again when the language changes; a plain text set directly stays as it
// is.  It never takes the mouse.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"
#include "engine/controls/ctlsend.h"
#include "engine/frame/frame.h"

// Frame styles of the text control.  The layout flags of the frame
// system's text functions come from the style: 0x4000 centred, 0x8000
// against the right edge, 0x20000 centred vertically, 0x10000 against the
// bottom, 0x80000 one line (which also measures one line high when empty).
enum : unsigned {
    CTLTEXT_STYLE_CENTER = 0x4000,
    CTLTEXT_STYLE_RIGHT = 0x8000,
    CTLTEXT_STYLE_BOTTOM = 0x10000,
    CTLTEXT_STYLE_VCENTER = 0x20000,
    CTLTEXT_STYLE_SINGLE_LINE = 0x80000,
    CTLTEXT_STYLE_MODEL = 0x100000,     // keeps the line models and colours them
};

// Messages of the text control.
enum : unsigned {
    CTLTEXT_MSG_GET_STORED = 70,        // param2 TArray<wchar_t>*: the words as stored
    CTLTEXT_MSG_GET_COLOR = 71,         // param2 uint32_t*
    CTLTEXT_MSG_GET_TEXT = 72,          // param2 TArray<wchar_t>*: the display text
    CTLTEXT_MSG_SET_MODEL_COLOR = 73,   // param1 ARGB (CTLTEXT_STYLE_MODEL only)
    CTLTEXT_MSG_SET_COLOR = 74,         // param1 ARGB, 0 = the text style's (CtlSetValue74)
    CTLTEXT_MSG_SET_STYLE = 75,         // param1 text style value (CtlSetValue75)
    CTLTEXT_MSG_SET_CODED_TEXT = 76,    // param1 coded text
    CTLTEXT_MSG_SET_TEXT = 77,          // param1 plain text
};

// Notification: the display text arrived (value 1: the decode slot).
enum : unsigned { CTLTEXT_NOTIFY_DECODED = 6 };

// Layout flags of the frame system's text functions for a frame style.
unsigned CtlTextLayoutFlags(unsigned styles);

int CtlTextProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// Empties text and copies the display text into it (empty when none).
void CtlTextGetText(unsigned frameId, TArray<wchar_t>* text);
void CtlTextSetCodedText(unsigned frameId, const wchar_t* codedText);
void CtlTextSetText(unsigned frameId, const wchar_t* text);
// The text colour (message 74; 0: the text style's own).
inline void CtlTextSetColor(unsigned frameId, uint32_t color) { CtlSetValue74(frameId, color); }
