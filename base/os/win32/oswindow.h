// Native dialog-style windows of the platform layer, and the application
// title and flag word that they and the crash report use.
//
// Before the game window and its Direct3D device exist, and outside them,
// the program shows small native windows (splash, update, alerts, the owner
// of the install-folder dialog).  COsWindow is their base: a fixed-size,
// centred window of the class "Orvellis_Dialog_Class" with a 24-bit
// off-screen picture that the derived class paints into, GDI fonts and
// one-line text drawing with optional word wrap, one timer, a pump of its
// own that runs the idle operation, and the same OsMsg input messages the
// game window produces.  Native windows live on the thread that created them.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "base/os/win32/osinput.h"

class COsWindow {
public:
    // The window is created visible and centred; width and height are the
    // client size, each rounded up to a multiple of 4.
    COsWindow(const char* title, unsigned width, unsigned height, bool closable);
    virtual ~COsWindow();
    COsWindow(const COsWindow&) = delete;
    COsWindow& operator=(const COsWindow&) = delete;

    // Called by OsWindowPumpMessages when no message is waiting.
    virtual void idle() {}
    // One translated input message for this window.
    virtual void message(const OsMsg& osMsg) { (void)osMsg; }
    // Draws into the picture: width x height pixels of 3 bytes each (blue,
    // green, red), rows top-down without padding.
    virtual void paint(uint8_t* pixels, unsigned width) { (void)pixels, (void)width; }

    unsigned recordIndex() const { return m_index; }

private:
    friend void OsWindowCtor(COsWindow*, const char*, unsigned, unsigned, bool);
    unsigned m_index;
};

// Construction and destruction of the window record (the constructor and
// destructor of COsWindow call them).
void OsWindowCtor(COsWindow* owner, const char* title, unsigned width, unsigned height, bool closable);
void OsWindowDtor(COsWindow* owner);

// Destroys the Win32 window (false when there is none); the object stays.
bool OsWindowDestroy(COsWindow* owner);
// One step of the native windows' pump: when no message waits, every window
// gets idle(); then, unless wait is set, returns.  Otherwise takes, translates
// and dispatches one message.  False when no native window exists.
bool OsWindowPumpMessages(bool wait);
// Timer id 1 of the window; each expiry reaches message() as OS_MSG_TIMER.
void OsWindowSetTimer(COsWindow* owner, unsigned milliseconds);
void OsWindowKillTimer(COsWindow* owner);

// Fonts of the window, indexed from 0 in the order they were added.
unsigned OsWindowAddFont(COsWindow* owner, int height, bool bold, bool underline);
unsigned OsWindowGetFontHeight(COsWindow* owner, unsigned font);
// 0 unless the system's code page and the user's language are both
// recognised; else 1 for a height up to 11, 2 up to 17, 3 above.
unsigned OsWindowGetFontClass(COsWindow* owner, unsigned font);

// Text flags of OsWindowDrawText.
enum : unsigned {
    OS_TEXT_CENTER = 0x1,
    OS_TEXT_RIGHT = 0x2,
    OS_TEXT_VCENTER = 0x4,
    OS_TEXT_BOTTOM = 0x8,
    OS_TEXT_WRAP = 0x10,
};

// Pixel width of a narrow text; 0 outside a paint or for an unknown font.
unsigned OsWindowMeasureText(COsWindow* owner, unsigned font, const char* text);
// Draws one line of narrow text during a paint: up to the first '\n', or,
// with OS_TEXT_WRAP, up to the last word that fits.  colour: blue, green,
// red.  *next (when given) receives where the following line starts; outside
// a paint or with an unknown font nothing is drawn and *next = text.
void OsWindowDrawText(COsWindow* owner, unsigned font, const uint8_t colour[3], const RECT& rect,
                      unsigned flags, const char* text, const char** next);
// Paints the window at once; false when it has no window.
bool OsWindowRedraw(COsWindow* owner);

// The picture of the window (null before the first paint) with its size.
const uint8_t* OsWindowGetPicture(COsWindow* owner, unsigned* width, unsigned* height);
// The Win32 window, null once destroyed.
HWND OsWindowGetHandle(COsWindow* owner);

// Moves any window to the centre of the screen, clamped to the screen.
void OsWindowCenter(HWND window);
void OsWindowMinimize(HWND window);
void OsWindowRestore(HWND window);
// The last native window that was created and is not destroyed yet.
HWND OsWindowGetCurrent();

// Records in use and allocated (test access).
void OsWindowGetRecordCounts(unsigned* records, unsigned* free);

// Stores the application title (at most 255 characters are kept; initially
// "The application") and the application flag word.
void OsSetAppTitle(const char* title, unsigned flags);
// The application flag word (0 until OsSetAppTitle sets it).
unsigned OsGetAppFlags();
// The application title.
const char* OsGetAppTitle();
