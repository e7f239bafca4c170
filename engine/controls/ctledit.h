// Edit control: the one text-entry control of the interface.  One line of
// text (or, with CTL_EDIT_STYLE_MULTILINE, wrapped lines with a scroll
// bar), a caret and a selection; every typed, pasted or composed character
// passes the style filter; Ctrl+A/C/V/X work on the Windows clipboard; the
// focused edit drives the input method (composition, candidate list and
// reading string).  Derived classes change the look through the standard
// elements (message 1), the text parameters (message 79) and the two
// query messages 80 and 81.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// Frame styles of the edit.
enum : unsigned {
    CTL_EDIT_STYLE_ALPHA = 0x2000,
    CTL_EDIT_STYLE_LOWERCASE = 0x4000,
    CTL_EDIT_STYLE_UPPERCASE = 0x8000,
    CTL_EDIT_STYLE_CAPITALIZE = 0xC000,
    CTL_EDIT_STYLE_NO_PASTE = 0x10000,
    CTL_EDIT_STYLE_ENABLE_IME = 0x20000,
    CTL_EDIT_STYLE_NO_SCROLLBAR = 0x40000,
    CTL_EDIT_STYLE_MULTILINE = 0x80000,
    CTL_EDIT_STYLE_MULTIWORD = 0x100000,
    CTL_EDIT_STYLE_NO_NEWLINE = 0x200000,
    CTL_EDIT_STYLE_NO_WHITESPACE = 0x400000,
    CTL_EDIT_STYLE_NUMERIC = 0x800000,
    CTL_EDIT_STYLE_PASSWORD = 0x1000000,
    CTL_EDIT_STYLE_KEEP_SELECTION = 0x2000000,
};

// Control messages of the edit.
enum : unsigned {
    CTL_EDIT_MSG_GET_READONLY = 70,     // param2 = uint32_t* flag
    CTL_EDIT_MSG_GET_TEXT = 71,         // param1 = buffer size in characters, param2 = wchar_t* buffer
    CTL_EDIT_MSG_GET_LENGTH = 72,       // param2 = uint32_t* length
    CTL_EDIT_MSG_SET_MARKS = 73,        // param1 = const CtlEditMarks*
    CTL_EDIT_MSG_SET_MAX_CHARS = 74,    // param1 = count including the terminator (>= 1)
    CTL_EDIT_MSG_SET_READONLY = 75,     // param1 = flag
    CTL_EDIT_MSG_SET_PLACEHOLDER = 76,  // param1 = coded string, null or empty clears
    CTL_EDIT_MSG_SET_SELECTION = 77,    // param1 = const CtlPairArg* {cursor index, selection term index}
    CTL_EDIT_MSG_SET_TEXT = 78,         // param1 = const wchar_t* text
    CTL_EDIT_MSG_TEXT_PARAMS = 79,      // param1 = const FrameTextSetRecord*
    CTL_EDIT_MSG_CAPS_WARNING = 80,     // param2 = CtlEditCapsWarning* (sent to itself)
    CTL_EDIT_MSG_CHILD_PROCS = 81,      // param2 = CtlEditChildProcs* (sent to itself)
};

// Notifications of the edit (no parameters).
enum : unsigned {
    CTL_EDIT_NOTIFY_CHANGED = 6,
    CTL_EDIT_NOTIFY_FOCUS_GAINED = 7,
    CTL_EDIT_NOTIFY_FOCUS_LOST = 8,
    CTL_EDIT_NOTIFY_ENTER = 9,
    CTL_EDIT_NOTIFY_ESCAPE = 10,
    CTL_EDIT_NOTIFY_TAB = 11,
};

// Child frames of an edit, by child id.
enum : unsigned {
    CTL_EDIT_CHILD_SCROLL = 0,
    CTL_EDIT_CHILD_CANDIDATES = 1,
    CTL_EDIT_CHILD_READING = 2,
    CTL_EDIT_CHILD_CAPS_WARNING = 3,
};

// Standard elements the edit draws through message 1.
enum : unsigned {
    CTL_EDIT_ELEMENT_BACKGROUND = 0,
    CTL_EDIT_ELEMENT_CARET = 1,
    CTL_EDIT_ELEMENT_MARK_FIRST = 3,        // mark value v is element v + 2
    CTL_EDIT_ELEMENT_CLAUSE_FIRST = 5,      // clause kind k is element k + 5
    CTL_EDIT_ELEMENT_IME_INDICATOR = 12,
    CTL_EDIT_ELEMENT_SELECTION = 13,
};

// Message 73: one value per display character.
struct CtlEditMarks {
    uint32_t count;
    const uint32_t* values;
};

// Message 80: both 0 unless a derived class answers.
struct CtlEditCapsWarning {
    void* createParam;      // create parameter of the text control
    FRAMEPROC extraProc;    // pushed on top of the text control, or null
};

// Message 81: prefilled with the edit's own choices.
struct CtlEditChildProcs {
    FRAMEPROC candidates;
    FRAMEPROC reading;
    FRAMEPROC scrollBar;
};

int CtlEditProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// Copies at most count - 1 characters and a terminator (message 71).
void CtlEditGetText(unsigned frameId, unsigned count, wchar_t* buffer);
// Replaces the text (message 78).
void CtlEditSetText(unsigned frameId, const wchar_t* text);

// The frame of the edit that last gained the keyboard focus, 0 when none.
unsigned CtlEditGetFocusEdit();
