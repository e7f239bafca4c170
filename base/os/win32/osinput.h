// Keyboard, cursor and the message pump: the boundary between the Windows
// message system and the program's input model.  Runs on the thread that
// steps the OS/input event context (the game window belongs to it); only the
// clipboard functions may run on any thread.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "base/rtl/array.h"

// Key codes: one small number per physical key position, found from the
// key's scan code through the US English layout.
enum : unsigned {
    KEY_ALT = 0,
    KEY_CTRL = 1,
    KEY_SHIFT = 2,
    KEY_CAPS_LOCK = 5,
    KEY_ESCAPE = 9,
    KEY_PRINT_SCREEN = 16,
    KEY_ENTER = 20,
    KEY_SPACE = 21,
    KEY_RIGHT = 30,
    KEY_F1 = 32,
    KEY_F4 = 35,
    KEY_F12 = 43,
    KEY_RIGHT_ALT = 114,
    KEY_RIGHT_CTRL = 115,
    KEY_UNKNOWN = 116,
    KEYS = 117,
};

// Virtual key of the key table with the extended-key flag.
enum : unsigned { VK_EXTENDED = 0x80000000u };

// The program's own window-message numbers.
enum : unsigned {
    OS_WM_DRIVER_ERROR = 0x8000,        // queued by the graphics device
    OS_WM_DEVICE_RESET = 0x8001,
    OS_WM_IME_FIRST = 0x8002,           // 0x8002-0x800A: input-method records
    OS_WM_IME_CHAR = 0x8003,
    OS_WM_IME_LAST = 0x800A,
};

// One buffered window message.  data: null for real window messages; a
// program heap block, owned by the record, for records that the
// input-method code posts.
struct OsInputRecord {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    void* data;
};

// Portable input message.
enum : unsigned {
    OS_MSG_CHAR = 0,
    OS_MSG_DEVICE_CHANGE = 1,
    OS_MSG_DRIVER_ERROR = 2,
    OS_MSG_DEVICE_RESET = 3,
    OS_MSG_IME_CANDIDATES = 4,
    OS_MSG_IME_OPEN_CANDIDATES = 5,
    OS_MSG_IME_CLOSE_CANDIDATES = 6,
    OS_MSG_IME_CHAR = 7,
    OS_MSG_IME_STATE = 8,
    OS_MSG_IME_READING = 9,
    OS_MSG_IME_READING_END = 10,
    OS_MSG_IME_SELECTION = 11,
    OS_MSG_IME_COMPOSITION = 12,
    OS_MSG_KEY_DOWN = 13,
    OS_MSG_KEY_UP = 14,
    OS_MSG_KILL_FOCUS = 15,
    OS_MSG_BUTTON_DOWN = 16,
    OS_MSG_MOUSE_LEAVE = 17,
    OS_MSG_MOUSE_MOVE = 18,
    OS_MSG_BUTTON_UP = 19,
    OS_MSG_CAPTURE_LOST = 20,
    OS_MSG_WHEEL = 21,
    OS_MSG_MOVE = 22,
    OS_MSG_ACTIVATE_APP = 23,
    OS_MSG_ACTIVATE = 24,
    OS_MSG_SET_FOCUS = 25,
    OS_MSG_SIZE = 26,
    OS_MSG_TIMER = 27,
    OS_MSG_TYPES = 28,
};

// Mouse buttons of OS_MSG_BUTTON_DOWN and OS_MSG_BUTTON_UP.
enum : unsigned {
    OS_BUTTON_LEFT = 0,
    OS_BUTTON_MIDDLE = 1,
    OS_BUTTON_RIGHT = 2,
    OS_BUTTON_X1 = 3,
    OS_BUTTON_X2 = 4,
};

enum : unsigned { OS_MSG_FLAG_REPEAT = 0x4000 };

struct OsMsg {
    unsigned type;
    int x;
    int y;
    unsigned value;     // key code, button, character, wheel delta, flag word
    unsigned flag;      // repeat marker, double-click marker or a second value
    void* data;         // heap block handed to the receiver (types 4, 5, 9, 12)
};

// One pump step: takes the next waiting message of the thread, passes it
// through the input-method key filter, translates and dispatches it.
// Returns false when no message is waiting.  *quit is set to 1 when the
// message was WM_QUIT, else 0.
bool OsPumpOneMessage(unsigned* quit);

// Called by the game window's procedure for every message while the window
// is not being torn down: buffers the message.  Non-zero tells the
// procedure that the message was handled.
int OsInputOnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Queues a ready-made record (ownership of its data passes).  Returns 1.
int OsInputPostRecord(const OsInputRecord* record);
// Takes buffered records until one translates into a message; false when
// none is left.  A data block in the message belongs to the caller.
bool OsInputGetMessage(OsMsg* osMsg);
// Translates one record into *osMsg (cleared by the caller); false when it
// gives no message.  Also used by the native windows for their own messages.
bool OsInputTranslate(const OsInputRecord& record, OsMsg* osMsg);
// After each presented frame: drops the records read meanwhile and those
// left unread for two frames.
void OsInputEndFrame(HWND window);

// Key states.  OsIsKeyDown: physical state now, for KEY_ALT, KEY_CTRL,
// KEY_SHIFT, KEY_SPACE and KEY_RIGHT.  OsIsShiftDown (KEY_SHIFT only): as of
// the current message.  OsIsCapsLockOn (KEY_CAPS_LOCK only): the toggle.
bool OsIsKeyDown(unsigned key);
bool OsIsShiftDown(unsigned key);
bool OsIsCapsLockOn(unsigned key);
// The unshifted character that the user's layout gives for a key code, 0
// when the key code is unknown.
unsigned OsKeyGetChar(unsigned keyCode);
// The character that a key code's key gives on the US English layout,
// whatever the user's own layout; 0 when the key code is unknown.
unsigned OsFindLocale(unsigned keyCode);

// Mouse-look: hides the cursor, remembering where it was, and keeps it at
// the centre of the clip rectangle.
bool OsCursorHide();
void OsCursorRestore();
bool OsCursorCenter(POINT* basis);

// The focused edit control tells the input method its whole text (count
// units, the final 0 included), its rectangle in client coordinates and its
// caret with the selection.
void OsInputSetImeText(const wchar_t* text, unsigned count);
int OsInputSetImeRect(int left, int top, int right, int bottom);
void OsInputSetImeCaret(unsigned caret, unsigned selectionEnd, unsigned selectionAnchor);

// One press of Page Down or Page Up, for the input method's candidate list.
void OsInputKeyPageDown();
void OsInputKeyPageUp();

// Starts the media-centre shell on Media Center systems.
void OsLaunchMediaCenter();

// x87 precision-control bits of the FPU control word (mask 0x300: 0 single,
// 0x200 double, 0x300 extended).  The setter returns the previous bits and
// replaces only those two bits.
unsigned MathGetFpuPrecision();
unsigned MathSetFpuPrecision(unsigned bits);

// Clipboard text (UTF-16).  OsClipboardGetText fills the empty array text
// with at most maxChars units including the terminator and returns its
// buffer.
wchar_t* OsClipboardGetText(unsigned maxChars, TArray<wchar_t>* text);
void OsClipboardSetText(const wchar_t* text);

// Test access: the buffered byte count, read offset and close offset (-1
// when none), and the held-buttons mask.
struct OsInputQueueInfo {
    unsigned bytes;
    unsigned readOffset;
    int closeOffset;
    unsigned buttons;
    bool cursorHidden;
};
void OsInputGetQueueInfo(OsInputQueueInfo* info);
