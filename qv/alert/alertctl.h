// The small dialog framework of the client's native message windows (the
// alert, the download windows): a dialog with a list of self-drawn controls,
// keyboard and mouse handling, focus and default rules, and drawing on the
// native window's 24-bit picture.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "base/os/win32/oswindow.h"
#include "base/rtl/array.h"

// State flags of a control.
enum : unsigned {
    ALERT_CTL_MAY_DEFAULT = 0x1,        // becomes the default when focused
    ALERT_CTL_FALLBACK_DEFAULT = 0x4,   // the default while the focus is on one that may not be
    ALERT_CTL_HOVERABLE = 0x8,
    ALERT_CTL_TAB_STOP = 0x10,
    ALERT_CTL_DEFAULT = 0x20,           // Enter presses it; drawn with a frame
    ALERT_CTL_PRESSED = 0x40,
    ALERT_CTL_FOCUSED = 0x80,
    ALERT_CTL_HOVERED = 0x100,
};

// Text flags: bits 0-4 are the OS_TEXT_* flags of OsWindowDrawText; the rest
// choose the font.
enum : unsigned {
    ALERT_TEXT_BOLD = 0x20,
    ALERT_TEXT_UNDERLINE = 0x40,
    ALERT_TEXT_SIZE18 = 0x80,
    ALERT_TEXT_SIZE22 = 0x100,
};

// Key ids of the dialog's keyboard handling.
enum : unsigned {
    ALERT_KEY_ENTER = 20,
    ALERT_KEY_SPACE = 21,
    ALERT_KEY_TAB = 22,
    ALERT_KEY_DOWN = 28,
    ALERT_KEY_LEFT = 29,
    ALERT_KEY_RIGHT = 30,
    ALERT_KEY_UP = 31,
};

enum : unsigned { ALERT_HOVER_MS = 500 };

class AlertDialog;

// Base of the controls.  Colours are 0xAARRGGBB.
class AlertCtl {
public:
    AlertCtl(unsigned id, int left, int top, int right, int bottom, unsigned flags, const char* text);
    virtual ~AlertCtl();
    AlertCtl(const AlertCtl&) = delete;
    AlertCtl& operator=(const AlertCtl&) = delete;
    virtual void draw(AlertDialog* dialog) = 0;

    unsigned id;        // reported by the command; 0 = none
    RECT rect;
    int width;
    int height;
    unsigned flags;
    char* text;         // owned copy, or null
};

class AlertCtlButton : public AlertCtl {
public:
    AlertCtlButton(unsigned id, int left, int top, int right, int bottom, uint32_t face, uint32_t textColour,
                   unsigned flags, const char* text);
    void draw(AlertDialog* dialog) override;
    uint32_t face;
    uint32_t textColour;
};

class AlertCtlPanel : public AlertCtl {
public:
    AlertCtlPanel(unsigned id, int left, int top, int right, int bottom, uint32_t colour);
    void draw(AlertDialog* dialog) override;
    uint32_t colour;
};

class AlertCtlLink : public AlertCtl {
public:
    AlertCtlLink(unsigned id, int left, int top, int right, int bottom, uint32_t normal, uint32_t hover,
                 unsigned textFlags, const char* text);
    void draw(AlertDialog* dialog) override;
    uint32_t normal;
    uint32_t hover;
    unsigned textFlags;
};

class AlertCtlText : public AlertCtl {
public:
    AlertCtlText(unsigned id, int left, int top, int right, int bottom, uint32_t colour, unsigned textFlags,
                 const char* text);
    void draw(AlertDialog* dialog) override;
    uint32_t colour;
    unsigned textFlags;
};

// The dialog: a native window with its nine fonts (15, 18 and 22 pixels, each
// normal, bold and underlined) and its controls, owned, in drawing order.
class AlertDialog : public COsWindow {
public:
    // closable: the window has a close box (closing destroys it).
    AlertDialog(const char* title, unsigned width, unsigned height, bool closable = false);
    ~AlertDialog() override;

    void idle() override;
    void message(const OsMsg& osMsg) override;
    void paint(uint8_t* pixels, unsigned width) override;
    // The command of a control id, run when a pressed control is released.
    virtual void command(unsigned id) { (void)id; }

    TArray<AlertCtl*> controls;
    bool redraw;
    bool closed;

    // The picture while painting (null otherwise).
    uint8_t* surface;
    unsigned surfaceWidth;
    unsigned surfaceHeight;

private:
    void release(AlertCtl* control);
    AlertCtl* m_hovered;
};

// Appends the controls (a null-terminated list), moves the focus with no
// direction and sets the redraw flag.
void AlertDialogAddControls(AlertDialog* dialog, ...);
AlertCtl* AlertDialogFindControl(AlertDialog* dialog, unsigned bits);
// The last control whose rectangle holds the point (right and bottom edges
// excluded).
AlertCtl* AlertDialogHitTest(AlertDialog* dialog, int x, int y);
void AlertDialogPress(AlertDialog* dialog, AlertCtl* control);
void AlertDialogMoveFocus(AlertDialog* dialog, bool keyboard, bool backward);
unsigned AlertCtlSetFlags(AlertCtl* control, unsigned value, unsigned mask);

// Font index of text flags (size index x 3 + style index).
unsigned AlertFontOfTextFlags(unsigned textFlags);
// Blends colour c with its alpha over a pixel (blue, green, red bytes).
void AlertBlendPixel(uint8_t* pixel, uint32_t argb);

// Drawing on the dialog's picture during a paint; everything is clipped to
// the picture.
void AlertDrawFill(AlertDialog* dialog, const RECT& rect, uint32_t argb);
void AlertDrawFrame(AlertDialog* dialog, const RECT& rect, int thickness, uint32_t argb);
void AlertDrawDotted(AlertDialog* dialog, const RECT& rect, uint32_t argb);
void AlertDrawPixel(AlertDialog* dialog, int x, int y, uint32_t argb);
void AlertDrawButtonFace(AlertDialog* dialog, const RECT& rect, uint32_t face, bool pressed, bool isDefault);
// Draws text with text flags, one line per call when word-wrapping, while
// lines start above the rectangle's bottom.
void AlertDrawText(AlertDialog* dialog, const RECT& rect, unsigned textFlags, uint32_t argb, const char* text);
unsigned AlertGetLineHeight(AlertDialog* dialog, unsigned textFlags);
unsigned AlertMeasureText(AlertDialog* dialog, unsigned textFlags, const char* text);
