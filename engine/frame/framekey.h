// Keyboard part of a frame: keyboard focus, the modal stack, key
// registrations, the keys a frame received and still holds, and the key
// remap table.
#pragma once
#include <stdint.h>
#include "base/rtl/list.h"

struct EventHdr;
struct Frame;
struct FrameKeyReg;
struct FrameKeyDispatch;

// Registration flags.
enum : unsigned {
    FRAME_KEY_PREFERRED = 0x1,      // wins against a registration without it
    FRAME_KEY_MOD_ALT = 0x2,        // requires modifier 0x1
    FRAME_KEY_ANY_MODS = 0x4,       // any modifiers; loses against one without it
    FRAME_KEY_MOD_CTRL = 0x8,       // requires modifier 0x2
    FRAME_KEY_REPEATS = 0x10,       // also repeats, and keeps receiving without the focus
    FRAME_KEY_MOD_SHIFT = 0x20,     // requires modifier 0x4
    FRAME_KEY_SINGLE = 0x40,        // set on every single-key registration
    FRAME_KEY_ALL = 0xFFFFFFFFu,    // key of an all-keys registration
};

// Keyboard messages.
enum : unsigned {
    FRAME_MSG_IME_CANDIDATES = 22,          // &FrameImeListRecord
    FRAME_MSG_IME_CLOSE_CANDIDATES = 23,
    FRAME_MSG_IME_OPEN_CANDIDATES = 24,     // &FrameImeListRecord
    FRAME_MSG_IME_INPUT_STATE = 25,         // &FrameImeStateRecord
    FRAME_MSG_IME_READING_END = 26,
    FRAME_MSG_IME_READING = 27,             // &FrameImeReadingRecord
    FRAME_MSG_IME_SELECTION = 28,           // &FrameImeSelectionRecord
    FRAME_MSG_IME_COMPOSITION = 29,         // &FrameImeCompositionRecord
    FRAME_MSG_KEY_DOWN = 30,                // &FrameKeyRecord
    FRAME_MSG_KEY_FOCUS = 31,               // 1 gained, 0 lost
    FRAME_MSG_KEY_UP = 32,                  // &FrameKeyRecord
    FRAME_KEY_NO_FOCUS = 117,               // delivered key when nobody holds the focus
};

// Messages 3, 30 and 32.
struct FrameKeyRecord {
    unsigned key;           // character (3) or delivered key
    unsigned repeat;
    unsigned modifiers;
};

struct FrameImeListRecord {
    unsigned words[8];
    const void* data;
};
struct FrameImeReadingRecord {
    unsigned words[4];
    const void* data;
};
struct FrameImeSelectionRecord {
    unsigned words[3];
};
struct FrameImeCompositionRecord {
    unsigned words[5];
    const wchar_t* text;
    unsigned length;        // characters
    const void* extra;      // the bytes after the text, null when words[5] is 0
    unsigned extraCount;    // words[5]
};
struct FrameImeStateRecord {
    unsigned mode;
    unsigned value;
};

struct FrameKeys {
    FrameKeys();
    TList<FrameKeyDispatch> m_dispatchList;     // keys received and still down
    TList<FrameKeyReg> m_registerList;          // the frame's registrations
};

// Frame-part hooks.  Construct: after the class queries settled the styles
// (a modal frame is pushed).  ReleaseRoles: the frame goes (focus, modal
// role, registrations and held keys).  Destruct: its lists must be empty.
void FrameKeyConstruct(Frame* frame);
void FrameKeyReleaseRoles(Frame* frame);
void FrameKeyDestruct(Frame* frame);
void FrameKeyStateChanged(Frame* frame, unsigned state, unsigned changed);

// Whether candidate (with its registration flags) beats best for a key.
bool FrameKeyBetter(Frame* best, unsigned bestFlags, Frame* candidate, unsigned candidateFlags,
                    unsigned key);
// The frame that holds the focus, or null.
Frame* FrameKeyGetFocus();
// The last value of input-method event 19.
unsigned FrameKeyGetImeValue();

// Event handlers (bound by the frame system's start-up): 3 and 18
// characters, 15-17 and 20-23 input-method events, 19 input-method state,
// 25 and 26 key down and up.
void FrameKeyOnChar(const EventHdr& hdr, const void* data);
void FrameKeyOnImeChar(const EventHdr& hdr, const void* data);
void FrameKeyOnImeEvent(const EventHdr& hdr, const void* data);
void FrameKeyOnInputState(const EventHdr& hdr, const void* data);
void FrameKeyOnKeyDown(const EventHdr& hdr, const void* data);
void FrameKeyOnKeyUp(const EventHdr& hdr, const void* data);

// The mouse part and the cursor use the same press and release paths for
// their keys (mouse buttons 3 and 4 as keys 110 and 111).
void FrameKeyPress(unsigned key, unsigned repeat, unsigned modifiers);
void FrameKeyRelease(unsigned key, unsigned repeat, unsigned modifiers);
