// Input-method candidate and reading windows.
//
// While the user composes text with an input method, the focused edit
// shows the input method's candidate list and reading strings in two small
// windows of its own, drawn by the game's renderer: the candidate window
// (one page of candidates with number labels, page buttons or a scroll bar
// and a page counter) and the reading window (the reading strings in a
// column or a row).  The edit creates them, forwards each record the frame
// system reports (frame messages 22, 24 and 27) as message 70, and
// destroys them when the input method closes the list.
//
// The candidate window pages by synthesising Page Down and Page Up so that
// the input method pages itself, and selects a candidate through the
// graphics device's input-method command (3 select, 2 close, 4 select and
// make it the page start).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

struct FrameImeListRecord;
struct FrameImeReadingRecord;

// Child ids of the candidate window.
enum : unsigned {
    CTL_IMECAND_CHILD_NEXT = 0,
    CTL_IMECAND_CHILD_PREV = 1,
    CHILD_CANDIDATE_FIRST = 2,
    CHILD_CANDIDATE_TERM = 12,      // at most ten candidates on a page
    CTL_IMECAND_CHILD_SCROLL = 13,
    CTL_IMECAND_CHILD_COUNTER = 14,
};

// Messages of both windows.
enum : unsigned {
    CTL_IME_MSG_UPDATE = 70,        // param1 = const FrameImeListRecord* / const FrameImeReadingRecord*
    CTL_IMECAND_MSG_LAYOUT = 71,    // param2 = CtlImeCandLayout*, prefilled with the defaults
    CTL_IMEREAD_MSG_SET_TEXT = 71,  // param1 = const FrameTextSetRecord*
};

// Words of the candidate list record (FrameImeListRecord::words); data
// points to the current page's candidates as consecutive zero-terminated
// strings.
enum : unsigned {
    CTL_IMECAND_VERTICAL = 0,
    CTL_IMECAND_COUNT = 1,
    CTL_IMECAND_FIRST_LABEL = 2,
    CTL_IMECAND_SELECTION = 3,      // (unsigned)-1: none
    CTL_IMECAND_PAGE_START = 4,
    CTL_IMECAND_PAGE_SIZE = 5,
    CTL_IMECAND_CUR_PAGE_SIZE = 6,
};

// Words of the reading record (FrameImeReadingRecord::words); data points
// to the strings as consecutive zero-terminated strings.
enum : unsigned {
    CTL_IMEREAD_SIDE_BY_SIDE = 0,
    CTL_IMEREAD_COUNT = 1,
    CTL_IMEREAD_SELECTION = 2,
    CTL_IMEREAD_MAX_STRINGS = 20,
};

// Message 71 of the candidate window: the children's classes and the gaps.
// A derived window (a skin) overwrites what it changes.
struct CtlImeCandLayout {
    FRAMEPROC nextProc;             // a button; text ">" with the default class
    FRAMEPROC prevProc;             // a button; text "<" with the default class
    FRAMEPROC slotProc;             // a selectable text
    FRAMEPROC scrollProc;           // CtlScrollProc
    FRAMEPROC counterProc;          // CtlTextProc
    float prevGap;                  // left of the previous-page button
    float scrollGap;                // left of the scroll bar
    float counterGap;               // left of the page counter
    float hLabelWidth;              // number column of a horizontal list's slot
    float vMinWidth;                // narrowest vertical window
    float vLabelWidth;              // number column of a vertical list's slot
};

int CtlImeCandProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int CtlImeReadingProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// Where the windows' input-method operations go: the graphics device's
// command and the synthesised page keys by default.  Tests observe them
// here; null restores the defaults.
struct CtlImeOutputs {
    void (*command)(unsigned op, unsigned a, unsigned b);
    void (*pageDown)();
    void (*pageUp)();
};
void CtlImeSetOutputs(const CtlImeOutputs* outputs);
