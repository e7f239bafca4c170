// Keyboard, cursor and the message pump.
//
// The game window's procedure hands every message to OsInputOnWindowMessage,
// which buffers it as a raw record; the OS/input step later takes the
// records out (OsInputGetMessage) and translates each into an OsMsg.  The
// graphics device trims the buffer after every presented frame.
#include "base/os/win32/osinput.h"

#include <shellapi.h>

#include <algorithm>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/osctf.h"
#include "base/os/win32/osime.h"
#include "base/rtl/log.h"

#ifndef MAPVK_VK_TO_VSC
// Fallbacks for SDK headers that lack these names. The numbers are fixed by the MapVirtualKey
// interface and must not be changed.
#define MAPVK_VK_TO_VSC 0
#define MAPVK_VSC_TO_VK 1
#define MAPVK_VK_TO_CHAR 2
#endif
#ifndef SM_MEDIACENTER
#define SM_MEDIACENTER 87
#endif

namespace {

// ---------------------------------------------------------------------------
// FPU precision
// ---------------------------------------------------------------------------

const unsigned FPU_PRECISION_MASK = 0x300;

// fnstcw stores the x87 control word without first raising pending floating-point exceptions, so
// reading it has no side effect on the running calculation.
unsigned short FpuGetControlWord() {
    unsigned short word;
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    return word;
}

// fldcw replaces the whole control word, including rounding mode and exception masks. Callers
// therefore start from the current word and change just the bits they mean to.
void FpuSetControlWord(unsigned short word) {
    __asm__ __volatile__("fldcw %0" : : "m"(word));
}

// ---------------------------------------------------------------------------
// Input queue: back-to-back records in a growable byte array
// ---------------------------------------------------------------------------

class OsInputQueue {
public:
    OsInputQueue() : m_bytes(256) {}

    // Appends one record as raw bytes. The first write fixes the record size and later writes must
    // use the same one, because reading and freeing step through the array by that size. An empty
    // or mismatched record is reported and not stored.
    void Write(const void* record, unsigned size, bool isClose) {
        if (!size) {
            AssertFail("size", __FILE__, __LINE__);
            return;
        }
        if (!(!m_size || (size == m_size))) {
            AssertFail("!m_size || (size == m_size)", __FILE__, __LINE__);
            return;
        }
        m_size = size;
        unsigned offset = m_bytes.Count();
        if (!m_bytes.Append(static_cast<const uint8_t*>(record), size))
            return;
        // Remembers where the close record starts so that EndFrame can tell whether it was dropped
        // unread. A second close record moves the offset to the later one.
        if (isClose)
            m_close = (int)offset;
    }

    // Copies out the oldest unread record and returns false when none is left. Bytes that were
    // read stay in the array until it is fully read or EndFrame cuts it.
    bool Read(void* record, unsigned size) {
        if (!(!m_size || (size == m_size))) {
            AssertFail("!m_size || (size == m_size)", __FILE__, __LINE__);
            return false;
        }
        if (m_read + size > m_bytes.Count())
            return false;
        memcpy(record, m_bytes.Ptr() + m_read, size);
        // A close record that was read has been handled by its reader.
        if (m_close == (int)m_read)
            m_close = -1;
        m_read += size;
        // Once everything is read the array starts again at offset 0. The marks must go back to 0
        // as well, or the next EndFrame would apply an old mark to records written since.
        if (m_read == m_bytes.Count()) {
            m_bytes.Truncate(0);
            m_read = 0;
            m_mark[0] = m_mark[1] = 0;
            m_close = -1;
        }
        return true;
    }

    // Drops what was read and what stayed unread for two frame ends.
    // Returns true when an unread close record was dropped.
    bool EndFrame() {
        // The two marks take turns, so the mark used here was stored two frame ends ago. With
        // nothing read and 100, 140 and 180 bytes present at three frame ends in a row, the first
        // two cut nothing. The third cuts 100 and leaves 80 bytes with the marks at 40 and 80.
        m_toggle ^= 1;
        unsigned cut = std::max(m_mark[m_toggle], m_read);
        // The mark is taken before the cut, as an offset into the uncut array. The subtraction at
        // the end of the function brings it in line with the moved bytes.
        m_mark[m_toggle] = m_bytes.Count();
        if (!cut)
            return false;
        if (cut > m_bytes.Count()) {
            AssertFail("count <= this->m_count", __FILE__, __LINE__);
            cut = m_bytes.Count();
        }
        unsigned rest = m_bytes.Count() - cut;
        if (rest)
            memmove(m_bytes.Ptr(), m_bytes.Ptr() + cut, rest);
        m_bytes.Truncate(rest);

        bool destroy = false;
        if (m_close >= 0) {
            // Read clears m_close when it passes the close record, so an offset that still lies
            // below the cut means the record goes away unread. An offset at or above the cut
            // survives and moves down with its bytes.
            if ((unsigned)m_close >= cut) {
                m_close -= (int)cut;
            } else {
                m_close = -1;
                destroy = true;
            }
        }
        // Offsets are relative to the start of the array, so all of them shift by the bytes
        // removed. The cut is never below m_read, so reading resumes at 0.
        m_read = m_read > cut ? m_read - cut : 0;
        m_mark[0] = m_mark[0] > cut ? m_mark[0] - cut : 0;
        m_mark[1] = m_mark[1] > cut ? m_mark[1] - cut : 0;
        return destroy;
    }

    // Frees the data blocks of records that were never read (a dropped
    // record still owns its block).
    void FreeUnreadData(unsigned from, unsigned to) {
        // The size is 0 until the first write, and the loop below could not advance with it.
        // Offsets from and to must lie on record boundaries, and the call must come before
        // EndFrame moves the bytes.
        if (!m_size)
            return;
        for (unsigned offset = from; offset + m_size <= to; offset += m_size) {
            OsInputRecord record;
            // The record is copied out of the byte array instead of being read in place, so its
            // alignment there does not matter.
            memcpy(&record, m_bytes.Ptr() + offset, sizeof(record));
            if (record.data)
                FREE(record.data);
        }
    }

    unsigned ReadOffset() const { return m_read; }
    unsigned Mark(unsigned t) const { return m_mark[t]; }
    unsigned Toggle() const { return m_toggle; }

    TArray<uint8_t> m_bytes;
    // Size of one record in bytes; 0 until the first write, then constant.
    unsigned m_size = 0;
    // Offset of the next unread record. It never exceeds the byte count.
    unsigned m_read = 0;
    // Offset of the latest unread close record, or -1 when there is none.
    int m_close = -1;
    // Byte counts noted at the last two frame ends, adjusted for later cuts. m_toggle tells which
    // of them was written last.
    unsigned m_mark[2] = {0, 0};
    unsigned m_toggle = 0;
};

OsInputQueue s_queue;

// ---------------------------------------------------------------------------
// Key table
// ---------------------------------------------------------------------------

struct KeyRow {
    // Windows virtual key, with VK_EXTENDED added where the extended-key bit tells two keys apart.
    unsigned vkey;
    unsigned key;
};

const unsigned EXT = VK_EXTENDED;

// Several virtual keys may lead to one key number: 0x6E and 0x2E both give 92, while 0x2E with EXT
// gives 19. For lookups by key number the order of such rows matters, because the first one listed
// is the one found: key 92 leads back to 0x6E, and key 95 to 0x60, not 0x2D.
const KeyRow KEY_TABLE[] = {
    {0x12, 0}, {0x11, 1}, {0x10, 2}, {0xDE, 3}, {0xDC, 4}, {0x14, 5}, {0xBC, 6}, {0xBD, 7},
    {0xBB, 8}, {0x1B, 9}, {0xDB, 10}, {EXT | 0x90, 11}, {0xBE, 12}, {0xDD, 13}, {0xBA, 14},
    {0xBF, 15}, {0xC0, 17}, {0x08, 18}, {EXT | 0x2E, 19}, {0x0D, 20}, {0x20, 21}, {0x09, 22},
    {EXT | 0x23, 23}, {EXT | 0x24, 24}, {EXT | 0x2D, 25}, {EXT | 0x22, 26}, {EXT | 0x21, 27},
    {EXT | 0x28, 28}, {EXT | 0x25, 29}, {EXT | 0x27, 30}, {EXT | 0x26, 31},
    {0x70, 32}, {0x71, 33}, {0x72, 34}, {0x73, 35}, {0x74, 36}, {0x75, 37},
    {0x76, 38}, {0x77, 39}, {0x78, 40}, {0x79, 41}, {0x7A, 42}, {0x7B, 43},
    {0x30, 48}, {0x31, 49}, {0x32, 50}, {0x33, 51}, {0x34, 52},
    {0x35, 53}, {0x36, 54}, {0x37, 55}, {0x38, 56}, {0x39, 57},
    {0x41, 65}, {0x42, 66}, {0x43, 67}, {0x44, 68}, {0x45, 69}, {0x46, 70}, {0x47, 71},
    {0x48, 72}, {0x49, 73}, {0x4A, 74}, {0x4B, 75}, {0x4C, 76}, {0x4D, 77}, {0x4E, 78},
    {0x4F, 79}, {0x50, 80}, {0x51, 81}, {0x52, 82}, {0x53, 83}, {0x54, 84}, {0x55, 85},
    {0x56, 86}, {0x57, 87}, {0x58, 88}, {0x59, 89}, {0x5A, 90},
    {0x6B, 91}, {0x6E, 92}, {0x2E, 92}, {0x6F, 93}, {EXT | 0xBF, 93}, {0x6A, 94},
    {0x60, 95}, {0x61, 96}, {0x62, 97}, {0x63, 98}, {0x64, 99},
    {0x65, 100}, {0x66, 101}, {0x67, 102}, {0x68, 103}, {0x69, 104},
    {0x2D, 95}, {0x23, 96}, {0x28, 97}, {0x22, 98}, {0x25, 99},
    {0x0C, 100}, {0x27, 101}, {0x24, 102}, {0x26, 103}, {0x21, 104},
    {EXT | 0x0D, 105}, {0x6D, 106},
    {0x15, 112}, {0x19, 113}, {EXT | 0x12, 114}, {EXT | 0x11, 115},
};
const unsigned KEY_ROWS = sizeof(KEY_TABLE) / sizeof(KEY_TABLE[0]);
static_assert(sizeof(KEY_TABLE) / sizeof(KEY_TABLE[0]) == 111, "the key table has 111 rows");

struct KeyTables {
    // The same rows in two orders, one for each direction of lookup. Both are binary searched and
    // must stay sorted by their own field.
    KeyRow byVkey[KEY_ROWS];
    KeyRow byKey[KEY_ROWS];
    KeyTables() {
        memcpy(byVkey, KEY_TABLE, sizeof(KEY_TABLE));
        memcpy(byKey, KEY_TABLE, sizeof(KEY_TABLE));
        // The sorts must be stable so that rows with equal fields keep their order from KEY_TABLE,
        // which decides the row LowerBound finds.
        std::stable_sort(byVkey, byVkey + KEY_ROWS, [](const KeyRow& a, const KeyRow& b) { return a.vkey < b.vkey; });
        std::stable_sort(byKey, byKey + KEY_ROWS, [](const KeyRow& a, const KeyRow& b) { return a.key < b.key; });
    }
};

const KeyTables& Tables() {
    // Built on the first call and constant afterwards, so pointers to its rows stay valid.
    static const KeyTables s_tables;
    return s_tables;
}

// First row whose field is not less than value.
template <class Field>
const KeyRow* LowerBound(const KeyRow* rows, unsigned value, Field field) {
    // Binary search over the half-open range [lo, hi). The row found may hold a larger value than
    // the one asked for, so callers must compare it themselves. Null means that every row is
    // smaller.
    unsigned lo = 0, hi = KEY_ROWS;
    while (lo < hi) {
        unsigned mid = (lo + hi) / 2;
        if (field(rows[mid]) < value)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < KEY_ROWS ? &rows[lo] : nullptr;
}

// Exact match or KEY_UNKNOWN. The extended bit is part of the comparison, so the caller must have
// added it already.
unsigned KeyFromVirtualKey(unsigned vkey) {
    const KeyRow* row = LowerBound(Tables().byVkey, vkey, [](const KeyRow& r) { return r.vkey; });
    return (row && row->vkey == vkey) ? row->key : KEY_UNKNOWN;
}

HKL UsLayout() {
    static HKL s_layout = nullptr;
    // The handle is kept after the first success; after a failed load the next call tries again.
    // Key numbers are defined on the US layout, so they follow a key's position and not the user's
    // language.
    if (!s_layout)
        s_layout = LoadKeyboardLayoutW(L"00000409", 0);
    return s_layout;
}

// ---------------------------------------------------------------------------
// Cached input state
// ---------------------------------------------------------------------------

bool s_tracking = false;
// Held mouse buttons, one bit for each button number. The first press takes the mouse capture and
// the last release gives it back.
unsigned s_buttons = 0;
bool s_cursorHidden = false;
// Screen position of the pointer before it was hidden. It has meaning only while s_cursorHidden is
// set.
POINT s_savedPos = {0, 0};
// Screen point that relative mouse movement is measured from while the cursor is hidden.
POINT s_center = {0, 0};

// ---------------------------------------------------------------------------
// Input-method key filter
// ---------------------------------------------------------------------------

struct FilterRow {
    // Both modifier fields must equal the real state; false means the modifier must be up, not
    // that it is ignored.
    bool ctrl;
    bool shift;
    unsigned vkey;
};

// Key combinations that are kept from the window when the input method has claimed the key.
// Ctrl+F7 and Shift+F7 each have a row, so both are dropped, while Ctrl+Shift+F7 matches no row
// and goes through.
const FilterRow IME_FILTER[] = {
    {true, false, VK_BACK}, {true, false, '8'}, {true, false, 'Y'}, {true, false, VK_SPACE},
    {true, false, VK_DELETE}, {false, false, VK_APPS}, {false, false, VK_F2}, {false, false, VK_F3},
    {false, false, VK_F4}, {false, false, VK_F5}, {false, true, VK_F6}, {true, false, VK_F7},
    {false, true, VK_F7}, {false, true, VK_F8}, {true, false, VK_F9}, {true, false, VK_F10},
    {true, true, VK_F10}, {true, false, VK_F11}, {true, false, VK_F12},
};
static_assert(sizeof(IME_FILTER) / sizeof(IME_FILTER[0]) == 19, "19 filter rows");

typedef UINT(WINAPI* ImmGetVirtualKeyProc)(HWND);

// The real virtual key behind VK_PROCESSKEY; 0 when imm32 offers no such
// entry.
unsigned ImeVirtualKey(HWND window) {
    // Looks up the library only if it is already in the process. This neither loads it nor adds a
    // reference that would have to be released.
    HMODULE imm = GetModuleHandleW(L"imm32.dll");
    if (!imm)
        return 0;
    ImmGetVirtualKeyProc proc = reinterpret_cast<ImmGetVirtualKeyProc>(
        reinterpret_cast<void*>(GetProcAddress(imm, "ImmGetVirtualKey")));
    return proc ? proc(window) : 0;
}

// True makes the pump drop the message. Only key presses already marked VK_PROCESSKEY qualify, and
// since that code hides the real key, the key has to be asked from imm32. An answer of 0 matches
// no row, so the message then goes through.
bool ImeKeyFilter(const MSG& msg) {
    if ((msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) || msg.wParam != VK_PROCESSKEY)
        return false;
    unsigned vkey = ImeVirtualKey(msg.hwnd);
    // GetKeyState gives the modifiers as they were when this message was taken from the queue,
    // which is what belongs to this key press.
    bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    for (const FilterRow& row : IME_FILTER) {
        if (row.ctrl == ctrl && row.shift == shift && row.vkey == vkey)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Translation
// ---------------------------------------------------------------------------

int LowSigned(LPARAM value) { return (short)LOWORD((DWORD)value); }
// The cast to short keeps the sign. Coordinates can be negative, for example during a drag past
// the left edge or on a monitor left of the main one: 0xFFFF must become -1, not 65535.
int HighSigned(LPARAM value) { return (short)HIWORD((DWORD)value); }

unsigned RepeatFlag(LPARAM lParam) {
    // Bit 30 says that the key was already down before this message. Windows sets it on key-up
    // messages too.
    return ((DWORD)lParam & 0x40000000u) ? (unsigned)OS_MSG_FLAG_REPEAT : 0u;
}

bool TranslateChar(const OsInputRecord& record, unsigned type, OsMsg* msg) {
    // One UTF-16 unit for each record; a character outside the basic plane arrives as two records.
    // Control characters give no text: Backspace, Tab and Enter are seen through their key
    // messages.
    unsigned ch = (unsigned)(record.wParam & 0xFFFF);
    if (ch < 0x20 || ch == 0x7F)
        return false;
    msg->type = type;
    msg->value = ch;
    msg->flag = RepeatFlag(record.lParam);
    return true;
}

bool TranslateKey(const OsInputRecord& record, OsMsg* msg) {
    // The input method has taken this key, and the code no longer tells which one it was.
    if (record.wParam == VK_PROCESSKEY)
        return false;
    unsigned key;
    // Print Screen is recognised by its virtual key because KEY_TABLE has no row for it.
    if (record.wParam == VK_SNAPSHOT) {
        key = KEY_PRINT_SCREEN;
    } else {
        DWORD lParam = (DWORD)record.lParam;
        unsigned scan = (lParam >> 16) & 0xFF;
        // The key comes from the scan code on the US layout, not from wParam, so it names a
        // position on the keyboard. On a German keyboard the key labelled Z has scan code 0x15,
        // which gives 'Y' here and key 89.
        unsigned vkey = MapVirtualKeyExW(scan, MAPVK_VSC_TO_VK, UsLayout());
        if (vkey & VK_EXTENDED) {
            key = KEY_UNKNOWN;                  // no virtual key of the table
        } else {
            // Bit 24 marks extended keys, which share their scan code with another key. Main Enter
            // and keypad Enter both map to 0x0D; without the bit the key is 20, with it 105.
            if (lParam & 0x01000000u)
                vkey |= VK_EXTENDED;
            key = KeyFromVirtualKey(vkey);
        }
    }
    bool down = record.message == WM_KEYDOWN || record.message == WM_SYSKEYDOWN;
    // Alt+Enter and Alt+F4 belong to the window.
    if (record.message == WM_SYSKEYDOWN && (key == KEY_ENTER || key == KEY_F4))
        return false;
    msg->type = down ? OS_MSG_KEY_DOWN : OS_MSG_KEY_UP;
    msg->value = key;
    msg->flag = RepeatFlag(record.lParam);
    return true;
}

bool TranslateMouseMove(const OsInputRecord& record, OsMsg* msg) {
    // Windows reports leaving the window once for each request, so tracking is asked for again on
    // the first move after WM_MOUSELEAVE cleared the flag. If the request fails, the next move
    // tries again.
    if (!s_tracking) {
        TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, record.window, 0};
        s_tracking = TrackMouseEvent(&track) != FALSE;
    }
    if (s_cursorHidden) {
        POINT pt = {LowSigned(record.lParam), HighSigned(record.lParam)};
        if (!ClientToScreen(record.window, &pt))
            return false;
        // While the cursor is hidden the message carries movement, not a position. With the center
        // at (400, 300) and the pointer at (410, 295) it reports (10, -5). The subtraction must
        // come before OsCursorCenter, which overwrites s_center. Moving the pointer back can
        // itself produce a move, which then reports (0, 0).
        msg->x = pt.x - s_center.x;
        msg->y = pt.y - s_center.y;
        OsCursorCenter(&s_center);
    } else {
        msg->x = LowSigned(record.lParam);
        msg->y = HighSigned(record.lParam);
    }
    msg->type = OS_MSG_MOUSE_MOVE;
    return true;
}

unsigned ButtonOf(UINT message, WPARAM wParam) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
            return OS_BUTTON_LEFT;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MBUTTONDBLCLK:
            return OS_BUTTON_MIDDLE;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
            return OS_BUTTON_RIGHT;
        default:
            // Reached for the X button messages, which share one message number for both buttons
            // and name the button in the high word of wParam. Callers must pass button messages
            // only.
            return HIWORD((DWORD)wParam) == XBUTTON1 ? OS_BUTTON_X1 : OS_BUTTON_X2;
    }
}

bool TranslateButton(const OsInputRecord& record, bool down, bool dblclk, OsMsg* msg) {
    unsigned button = ButtonOf(record.message, record.wParam);
    msg->x = LowSigned(record.lParam);
    msg->y = HighSigned(record.lParam);
    msg->value = button;
    if (down) {
        // Capture keeps the mouse messages coming when a drag leaves the window, so the release is
        // not lost. It is taken for the first button only; further buttons share it.
        if (!s_buttons)
            SetCapture(record.window);
        s_buttons |= 1u << button;
        msg->type = OS_MSG_BUTTON_DOWN;
        msg->flag = dblclk ? 1 : 0;
    } else {
        s_buttons &= ~(1u << button);
        // Capture ends with the last held button. Releasing it makes Windows send
        // WM_CAPTURECHANGED, which gives no message as long as no button is held when its record
        // is translated.
        if (!s_buttons)
            ReleaseCapture();
        msg->type = OS_MSG_BUTTON_UP;
    }
    return true;
}

// Turns one raw record into msg and returns false when there is nothing to report. It also updates
// the cached mouse state, so records must pass through once and in order. The input-method
// translators get the record itself, and callers must look at record.data afterwards.
bool TranslateRecord(OsInputRecord& record, OsMsg* msg) {
    switch (record.message) {
        case WM_CHAR:
            return TranslateChar(record, OS_MSG_CHAR, msg);
        case OS_WM_IME_CHAR:
            return TranslateChar(record, OS_MSG_IME_CHAR, msg);
        case WM_DEVICECHANGE:
            if (record.wParam != 0x8000 && record.wParam != 0x8004)
                return false;
            msg->type = OS_MSG_DEVICE_CHANGE;
            msg->value = record.wParam == 0x8000 ? 1 : 0;
            return true;
        case OS_WM_DRIVER_ERROR:
            msg->type = OS_MSG_DRIVER_ERROR;
            return true;
        case OS_WM_DEVICE_RESET:
            msg->type = OS_MSG_DEVICE_RESET;
            return true;
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            return TranslateKey(record, msg);
        case WM_KILLFOCUS:
            // The input method learns of the focus change when the record is translated, not when
            // the window receives it, so it stays in step with the other records in the queue.
            ImeOnKillFocus(record.window);
            msg->type = OS_MSG_KILL_FOCUS;
            return true;
        case WM_SETFOCUS:
            ImeOnSetFocus(record.window);
            msg->type = OS_MSG_SET_FOCUS;
            return true;
        case WM_INPUTLANGCHANGE:
        case WM_IME_STARTCOMPOSITION:
        case WM_IME_ENDCOMPOSITION:
        case WM_IME_COMPOSITION:
        case WM_IME_SETCONTEXT:
        case WM_IME_NOTIFY:
        case OS_WM_IME_READING:
            return ImeTranslate(&record, msg);
        case OS_WM_IME_POSTED_MSG:
        case OS_WM_IME_POSTED_COMPOSITION:
        case OS_WM_IME_POSTED_OPEN_CANDIDATES:
        case OS_WM_IME_POSTED_CANDIDATES:
        case OS_WM_IME_POSTED_CLOSE_CANDIDATES:
        case OS_WM_IME_POSTED_READING:
        case OS_WM_IME_POSTED_READING_END:
            return ImeTranslatePosted(&record, msg);
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_XBUTTONDOWN:
            return TranslateButton(record, true, false, msg);
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
        case WM_XBUTTONDBLCLK:
            return TranslateButton(record, true, true, msg);
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
        case WM_XBUTTONUP:
            return TranslateButton(record, false, false, msg);
        case WM_MOUSELEAVE:
            memset(msg, 0, sizeof(*msg));
            msg->type = OS_MSG_MOUSE_LEAVE;
            // The leave request is used up, so the next move must make a new one.
            s_tracking = false;
            return true;
        case WM_MOUSEMOVE:
            return TranslateMouseMove(record, msg);
        case WM_CAPTURECHANGED:
            // With no button held this is the end of a normal release. Otherwise another window
            // took the capture and the releases may never arrive, so the held buttons are
            // forgotten and the reader is told.
            if (!s_buttons)
                return false;
            s_buttons = 0;
            msg->type = OS_MSG_CAPTURE_LOST;
            return true;
        case WM_MOUSEWHEEL: {
            // Unlike the other mouse messages, the wheel message carries screen coordinates.
            POINT pt = {LowSigned(record.lParam), HighSigned(record.lParam)};
            if (!ScreenToClient(record.window, &pt))
                return false;
            msg->type = OS_MSG_WHEEL;
            msg->x = pt.x;
            msg->y = pt.y;
            // The wheel distance is signed and is widened before it is stored as unsigned: -120
            // becomes 0xFFFFFF88, and a cast back to int gives -120 again.
            msg->value = (unsigned)(int)(short)HIWORD((DWORD)record.wParam);
            return true;
        }
        case WM_MOVE:
            msg->type = OS_MSG_MOVE;
            msg->x = LowSigned(record.lParam);
            msg->y = HighSigned(record.lParam);
            return true;
        case WM_ACTIVATEAPP:
            msg->type = OS_MSG_ACTIVATE_APP;
            msg->value = (unsigned)record.wParam;
            return true;
        case WM_ACTIVATE:
            msg->type = OS_MSG_ACTIVATE;
            // The high word of wParam tells whether the window is minimized and must not count as
            // activation.
            msg->value = LOWORD((DWORD)record.wParam) != WA_INACTIVE ? 1 : 0;
            return true;
        case WM_SIZE:
            msg->type = OS_MSG_SIZE;
            msg->x = LowSigned(record.lParam);
            msg->y = HighSigned(record.lParam);
            return true;
        case WM_TIMER:
            msg->type = OS_MSG_TIMER;
            return true;
        // A close request takes effect only here, when its record is read. Reading it has already
        // cleared the queue's close offset, so the frame end does not destroy the window for it a
        // second time.
        case WM_CLOSE:
            // The window procedure's destroy handling posts the quit.
            DestroyWindow(record.window);
            return false;
        default:
            // Input-method messages wait for the input-method translators;
            // every other message gives nothing.
            return false;
    }
}

}  // namespace

bool OsInputTranslate(const OsInputRecord& record, OsMsg* osMsg) {
    if (!osMsg) {
        AssertFail("osMsg", __FILE__, __LINE__);
        return false;
    }
    // The translators may change the record, so they work on a copy. A block that was newly
    // attached to the copy is freed if translation fails, while the caller's own block is left
    // alone. Unlike OsInputGetMessage this does not clear osMsg first, so fields that a message
    // type does not use keep their old values.
    OsInputRecord copy = record;
    bool translated = TranslateRecord(copy, osMsg);
    if (translated)
        osMsg->data = copy.data;
    else if (copy.data && copy.data != record.data)
        FREE(copy.data);
    return translated;
}

// ---------------------------------------------------------------------------
// FPU precision
// ---------------------------------------------------------------------------

unsigned MathGetFpuPrecision() {
    // The two precision bits in place, not shifted down: 0 is single, 0x200 double and 0x300
    // extended precision.
    return FpuGetControlWord() & FPU_PRECISION_MASK;
}

// Returns the previous bits in the form this function accepts, so a caller can pass them back to
// restore the state. Bits outside the mask are ignored, and an unchanged precision causes no
// write.
unsigned MathSetFpuPrecision(unsigned bits) {
    unsigned short word = FpuGetControlWord();
    unsigned previous = word & FPU_PRECISION_MASK;
    if (previous != (bits & FPU_PRECISION_MASK))
        FpuSetControlWord((unsigned short)((word & ~FPU_PRECISION_MASK) | (bits & FPU_PRECISION_MASK)));
    return previous;
}

// ---------------------------------------------------------------------------
// Pump
// ---------------------------------------------------------------------------

bool OsPumpOneMessage(unsigned* quit) {
    // Handles at most one message. False means none was waiting; true means one was taken, even if
    // it was filtered or was the quit message, so the caller can loop until false and must check
    // *quit each time.
    ASSERT(quit);
    MSG msg;
    // While the text services are active their thread manager pumps, so that
    // the input method sees the keys before the window does.
    bool tsf = ImeTextServicesActive();
    if (tsf) {
        bool waiting = false;
        if (!CtfPeekMessage(&msg, &waiting) || !waiting)
            return false;
    } else if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        return false;
    }

    // The wait is entered only after a peek has seen a message. The result is 0 for WM_QUIT and
    // negative on an error, and only 0 sets *quit.
    BOOL result = tsf ? CtfGetMessage(&msg) : GetMessageW(&msg, nullptr, 0, 0);
    bool eaten = false;
    if (result > 0) {
        if (!tsf)
            eaten = ImeKeyFilter(msg);
        else if (msg.message == WM_KEYDOWN)
            eaten = CtfFilterKeyDown(msg);
        else if (msg.message == WM_KEYUP)
            eaten = CtfFilterKeyUp(msg);
    }
    if (quit)
        *quit = (result == 0) ? 1 : 0;
    // A filtered message is not translated either, so no WM_CHAR follows from it.
    if (result <= 0 || eaten)
        return true;

    // Window procedures may change the FPU precision (Direct3D does); the
    // game code relies on the precision it set itself.
    unsigned precision = MathGetFpuPrecision();
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    // Must follow the dispatch directly, so that what the caller runs next has the precision in
    // force before the window procedure ran.
    MathSetFpuPrecision(precision);
    return true;
}

// ---------------------------------------------------------------------------
// Input queue
// ---------------------------------------------------------------------------

int OsInputOnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Called from inside the window procedure. Apart from the input-method hook nothing is
    // interpreted here; messages that will later give nothing are queued as well.
    OsInputRecord record = {window, message, wParam, lParam, nullptr};
    // The input method reads what it must while it still holds it and may
    // attach it to the record.
    int handled = ImeOnWindowMessage(&record);
    // Must come after the hook, because the queue copies the record and would miss a block
    // attached later. From here on the block belongs to the queued record.
    s_queue.Write(&record, sizeof(record), message == WM_CLOSE);
    return handled;
}

void OsInputSetImeText(const wchar_t* text, unsigned count) {
    if (ImeTextServicesActive())
        CtfSetText(text, count);
    else
        ImeSetText(text, count);
}

// Only the text services take the rectangle; on the imm32 path the call has no effect.
int OsInputSetImeRect(int left, int top, int right, int bottom) {
    if (ImeTextServicesActive())
        CtfSetRect(left, top, right, bottom);
    return 0;
}

// The text services get the two ends as they are, so the direction of the selection is kept. The
// imm32 side expects them in order: end 3 with anchor 7 is passed as start 3, end 7, and end 9
// with anchor 7 as start 7, end 9.
void OsInputSetImeCaret(unsigned caret, unsigned selectionEnd, unsigned selectionAnchor) {
    if (ImeTextServicesActive())
        CtfSetCaret(caret, selectionEnd, selectionAnchor);
    else
        ImeSetCaret(caret, selectionEnd < selectionAnchor ? selectionEnd : selectionAnchor,
                    selectionEnd < selectionAnchor ? selectionAnchor : selectionEnd);
}

// Queues a record that did not come from the window procedure. The data pointer is copied with it,
// so the block passes to the queue; it must come from the heap that FREE serves, and the poster
// must not free it.
int OsInputPostRecord(const OsInputRecord* record) {
    if (!record) {
        AssertFail("record", __FILE__, __LINE__);
        return 1;
    }
    s_queue.Write(record, sizeof(*record), record->message == WM_CLOSE);
    return 1;
}

// Reads records until one gives a message. On success the caller takes over osMsg->data and has to
// free it. On false the queue is empty and osMsg is all zero.
bool OsInputGetMessage(OsMsg* osMsg) {
    if (!osMsg) {
        AssertFail("osMsg", __FILE__, __LINE__);
        return false;
    }
    OsInputRecord record;
    while (s_queue.Read(&record, sizeof(record))) {
        // Cleared again for each record, because a translator may have filled some fields before
        // it gave up.
        memset(osMsg, 0, sizeof(*osMsg));
        if (TranslateRecord(record, osMsg)) {
            // Taken after the translation, since an input-method translator may have changed the
            // record's block.
            osMsg->data = record.data;
            return true;
        }
        // Nothing reads it: the record's block goes with it.
        if (record.data)
            FREE(record.data);
    }
    memset(osMsg, 0, sizeof(*osMsg));
    return false;
}

// Works out the same cut that EndFrame is about to make and frees the blocks in that range first.
// EndFrame flips the toggle before it picks the mark, hence the flip here. The two calculations
// must be changed together, or blocks leak or are freed while their records are still queued.
void OsInputEndFrame(HWND window) {
    // Records dropped unread give their blocks back.
    unsigned t = s_queue.Toggle() ^ 1;
    unsigned cut = std::max(s_queue.Mark(t), s_queue.ReadOffset());
    // Starts at the read offset: records before it have already handed over or freed their blocks.
    if (cut > s_queue.ReadOffset() && cut <= s_queue.m_bytes.Count())
        s_queue.FreeUnreadData(s_queue.ReadOffset(), cut);
    // If the input step did not read a close request in time, the window is destroyed here, so it
    // still closes while the game is not taking input.
    if (s_queue.EndFrame() && window)
        DestroyWindow(window);
}

void OsInputGetQueueInfo(OsInputQueueInfo* info) {
    info->bytes = s_queue.m_bytes.Count();
    info->readOffset = s_queue.m_read;
    info->closeOffset = s_queue.m_close;
    info->buttons = s_buttons;
    info->cursorHidden = s_cursorHidden;
}

// ---------------------------------------------------------------------------
// Key states
// ---------------------------------------------------------------------------

static void BadKey() {
    AssertFail("No valid case for switch variable 'key'", __FILE__, __LINE__);
}

bool OsIsKeyDown(unsigned key) {
    int vkey;
    switch (key) {
        case KEY_ALT: vkey = VK_MENU; break;
        case KEY_CTRL: vkey = VK_CONTROL; break;
        case KEY_SHIFT: vkey = VK_SHIFT; break;
        case KEY_SPACE: vkey = VK_SPACE; break;
        case KEY_RIGHT: vkey = VK_RIGHT; break;
        default:
            BadKey();
            return false;
    }
    // Asks for the state of the key at this moment, not as of the last message taken from the
    // queue. The top bit means that it is down.
    return (GetAsyncKeyState(vkey) & 0x8000) != 0;
}

bool OsIsShiftDown(unsigned key) {
    if (key != KEY_SHIFT) {
        BadKey();
        return false;
    }
    return (GetKeyState(VK_SHIFT) & 0x8000) != 0;
}

bool OsIsCapsLockOn(unsigned key) {
    if (key != KEY_CAPS_LOCK) {
        BadKey();
        return false;
    }
    // The low bit is the toggle state, the lamp; the top bit would tell whether the key is being
    // held.
    return (GetKeyState(VK_CAPITAL) & 1) != 0;
}

// The character that the user's current layout has at this key's position: key number to US
// virtual key, to scan code, to the current layout's virtual key, to character. Key 89 is 'Y' on
// the US layout with scan code 0x15, so a German layout gives 'Z'. Returns 0 for a key number
// outside the table.
unsigned OsKeyGetChar(unsigned keyCode) {
    const KeyRow* row = LowerBound(Tables().byKey, keyCode, [](const KeyRow& r) { return r.key; });
    if (!row || row->key != keyCode)
        return 0;
    unsigned scan = MapVirtualKeyExW(row->vkey & ~VK_EXTENDED, MAPVK_VK_TO_VSC, UsLayout());
    unsigned vkey = MapVirtualKeyW(scan, MAPVK_VSC_TO_VK);
    return MapVirtualKeyW(vkey, MAPVK_VK_TO_CHAR);
}

unsigned OsFindLocale(unsigned keyCode) {
    const KeyRow* row = LowerBound(Tables().byKey, keyCode, [](const KeyRow& r) { return r.key; });
    if (!row || row->key != keyCode)
        return 0;
    // The character on the US layout, whatever layout the user has. The mask removes the high bit
    // that marks dead keys.
    return MapVirtualKeyExW(row->vkey & ~VK_EXTENDED, MAPVK_VK_TO_CHAR, UsLayout()) & 0xFFFF;
}

// ---------------------------------------------------------------------------
// Cursor
// ---------------------------------------------------------------------------

bool OsCursorCenter(POINT* basis) {
    // The clip rectangle is the whole screen when the cursor is not confined. A rectangle from
    // (100, 100) to (900, 700) puts the pointer at (500, 400).
    RECT clip;
    if (!GetClipCursor(&clip))
        return false;
    if (!basis) {
        AssertFail("basis", __FILE__, __LINE__);
        return false;
    }
    basis->x = (clip.left + clip.right) / 2;
    basis->y = (clip.top + clip.bottom) / 2;
    SetCursorPos(basis->x, basis->y);
    return true;
}

bool OsCursorHide() {
    // ShowCursor keeps a counter, so a repeated call must not lower it again; one restore would
    // then no longer bring the cursor back.
    if (s_cursorHidden)
        return true;
    POINT saved;
    if (!GetCursorPos(&saved))
        return false;
    POINT center;
    // The saved position and the center are stored only after both steps have worked. On failure
    // the pointer goes back and the state stays as it was, so a later restore does nothing.
    if (!OsCursorCenter(&center)) {
        SetCursorPos(saved.x, saved.y);
        return false;
    }
    s_savedPos = saved;
    s_center = center;
    ShowCursor(FALSE);
    s_cursorHidden = true;
    return true;
}

void OsCursorRestore() {
    if (!s_cursorHidden)
        return;
    // The pointer is put back before it is shown, so it does not appear at the center first.
    SetCursorPos(s_savedPos.x, s_savedPos.y);
    s_cursorHidden = false;
    ShowCursor(TRUE);
}

void OsInputKeyPageDown() {
    keybd_event(VK_NEXT, 0, 0, 0);
}

void OsInputKeyPageUp() {
    keybd_event(VK_PRIOR, 0, 0, 0);
}

void OsLaunchMediaCenter() {
    if (!GetSystemMetrics(SM_MEDIACENTER))
        return;
    wchar_t path[MAX_PATH];
    DWORD chars = ExpandEnvironmentStringsW(L"%SystemRoot%\\ehome\\ehshell.exe", path, MAX_PATH);
    // A result larger than the buffer is the size that would have been needed, and path is then
    // not usable.
    if (!chars || chars > MAX_PATH)
        return;
    if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES)
        return;
    ShellExecuteW(nullptr, L"open", path, nullptr, nullptr, SW_SHOWNORMAL);
}

// ---------------------------------------------------------------------------
// Clipboard
// ---------------------------------------------------------------------------

wchar_t* OsClipboardGetText(unsigned maxChars, TArray<wchar_t>* text) {
    // maxChars counts the final 0, so with 5 at most four characters are copied. Having no text,
    // or a clipboard held open by another program, gives an empty string and not null; null is
    // returned for bad arguments only.
    if (!maxChars) {
        AssertFail("maxChars", __FILE__, __LINE__);
        return nullptr;
    }
    if (!text) {
        AssertFail("text", __FILE__, __LINE__);
        return nullptr;
    }
    if (text->Count()) {
        AssertFail("!text->Count()", __FILE__, __LINE__);
        text->Truncate(0);
    }
    if (IsClipboardFormatAvailable(CF_UNICODETEXT) && OpenClipboard(nullptr)) {
        // The clipboard keeps ownership of this block. It must not be freed, and the text has to
        // be copied out before CloseClipboard.
        HANDLE block = GetClipboardData(CF_UNICODETEXT);
        if (block) {
            if (const wchar_t* source = static_cast<const wchar_t*>(GlobalLock(block))) {
                // The block may lack its terminator: never read past its size.
                size_t limit = GlobalSize(block) / sizeof(wchar_t);
                size_t length = 0;
                while (length < limit && length < maxChars - 1 && source[length])
                    ++length;
                text->Append(source, (unsigned)length);
                GlobalUnlock(block);
            }
        }
        CloseClipboard();
    }
    text->Add(L'\0');
    // Points into the caller's array, so it is valid only until that array is changed or
    // destroyed.
    return text->Ptr();
}

void OsClipboardSetText(const wchar_t* text) {
    if (!text) {
        AssertFail("text", __FILE__, __LINE__);
        return;
    }
    if (!OpenClipboard(nullptr))
        return;
    if (EmptyClipboard()) {
        // The size includes the final 0, which the CF_UNICODETEXT format requires.
        size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
        // The clipboard requires movable memory, so the block has to be locked to get an address
        // and unlocked again before it is handed over.
        if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, bytes)) {
            if (void* dest = GlobalLock(block)) {
                memcpy(dest, text, bytes);
                GlobalUnlock(block);
                // On success the system owns the block and it must not be freed here. On failure
                // it is still ours and would leak.
                if (!SetClipboardData(CF_UNICODETEXT, block))
                    GlobalFree(block);
            } else {
                GlobalFree(block);
            }
        }
    }
    CloseClipboard();
}
