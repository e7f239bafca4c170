// The dialog framework of the native message windows: controls, focus and
// default rules, mouse and keyboard, drawing on the 24-bit picture.
#include "qv/alert/alertctl.h"

#include <stdarg.h>
#include <string.h>

namespace {

// The positions are the size indices of AlertFontOfTextFlags: 0 without a size flag, 1 for
// ALERT_TEXT_SIZE18, 2 for ALERT_TEXT_SIZE22.
const int FONT_HEIGHTS[3] = {-15, -18, -22};

// Null stays null, which the draw methods take as "no text". The caller owns the copy and frees it
// with delete[].
char* CopyText(const char* text) {
    if (!text)
        return nullptr;
    size_t length = strlen(text);
    char* copy = new char[length + 1];
    memcpy(copy, text, length + 1);
    return copy;
}

uint8_t Clamp(int value) {
    return (uint8_t)(value < 0 ? 0 : value > 255 ? 255 : value);
}

// Adds delta to each colour channel, clamped; alpha kept.
uint32_t Shade(uint32_t argb, int delta) {
    // 0xFFECE9D8 with -64 gives 0xFFACA998; with +64 all three channels pass 255 and stop there,
    // giving white.
    return (argb & 0xFF000000u) | (uint32_t)Clamp((int)((argb >> 16) & 0xFF) + delta) << 16 |
           (uint32_t)Clamp((int)((argb >> 8) & 0xFF) + delta) << 8 | Clamp((int)(argb & 0xFF) + delta);
}

uint32_t Half(uint32_t argb) {
    // The shift moves the low bit of each channel into the top of the one below; the mask removes
    // those bits. 0xFFACA998 becomes 0xFF56544C.
    return (argb & 0xFF000000u) | ((argb >> 1) & 0x7F7F7F);
}

void ToBgr(uint32_t argb, uint8_t bgr[3]) {
    bgr[0] = (uint8_t)argb;
    bgr[1] = (uint8_t)(argb >> 8);
    bgr[2] = (uint8_t)(argb >> 16);
}

// Half-open on both axes, so touching rectangles share no point: with a text ending at y 96 and a
// link starting there, row 96 belongs to the link alone.
bool Contains(const RECT& rect, int x, int y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

RECT MakeRect(int left, int top, int right, int bottom) {
    RECT rect = {left, top, right, bottom};
    return rect;
}

} // namespace

// ----------------------------------------------------------------------------
// Controls

AlertCtl::AlertCtl(unsigned id_, int left, int top, int right, int bottom, unsigned flags_, const char* text_)
    : id(id_), rect(MakeRect(left, top, right, bottom)), width(right - left), height(bottom - top), flags(flags_),
      text(CopyText(text_)) {}

AlertCtl::~AlertCtl() {
    delete[] text;
}

AlertCtlButton::AlertCtlButton(unsigned id_, int left, int top, int right, int bottom, uint32_t face_,
                               uint32_t textColour_, unsigned flags_, const char* text_)
    : AlertCtl(id_, left, top, right, bottom, flags_ | ALERT_CTL_MAY_DEFAULT | ALERT_CTL_HOVERABLE | ALERT_CTL_TAB_STOP,
               text_),
      face(face_), textColour(textColour_) {}

void AlertCtlButton::draw(AlertDialog* dialog) {
    if (width < 2 || height < 2)
        return;
    bool isDefault = (flags & ALERT_CTL_DEFAULT) != 0;
    bool pressed = (flags & ALERT_CTL_PRESSED) != 0;
    // A default button gives its outer pixel ring to the black frame, so the face shrinks by one
    // on each side and the text and focus dots follow it.
    RECT face_rect = rect;
    if (isDefault)
        InflateRect(&face_rect, -1, -1);
    AlertDrawButtonFace(dialog, face_rect, face, pressed, isDefault);
    if (isDefault)
        AlertDrawFrame(dialog, rect, 1, 0xFF000000u);
    if (text) {
        RECT textRect = face_rect;
        if (pressed)
            OffsetRect(&textRect, 1, 1);
        AlertDrawText(dialog, textRect, OS_TEXT_CENTER | OS_TEXT_VCENTER, textColour, text);
    }
    // The test uses the full size, not the shrunken face: a default button 9 pixels wide has a
    // 7-pixel face and ends up with a width of -1 here, which AlertDrawDotted rejects.
    if ((flags & ALERT_CTL_FOCUSED) && width > 8 && height > 8) {
        RECT dots = face_rect;
        InflateRect(&dots, -4, -4);
        AlertDrawDotted(dialog, dots, 0xFF000000u);
    }
}

AlertCtlPanel::AlertCtlPanel(unsigned id_, int left, int top, int right, int bottom, uint32_t colour_)
    : AlertCtl(id_, left, top, right, bottom, 0, nullptr), colour(colour_) {}

void AlertCtlPanel::draw(AlertDialog* dialog) {
    AlertDrawFill(dialog, rect, colour);
}

AlertCtlLink::AlertCtlLink(unsigned id_, int left, int top, int right, int bottom, uint32_t normal_, uint32_t hover_,
                           unsigned textFlags_, const char* text_)
    : AlertCtl(id_, left, top, right, bottom, ALERT_CTL_MAY_DEFAULT | ALERT_CTL_HOVERABLE | ALERT_CTL_TAB_STOP, text_),
      normal(normal_), hover(hover_), textFlags(textFlags_ | ALERT_TEXT_UNDERLINE) {}

void AlertCtlLink::draw(AlertDialog* dialog) {
    if (!text)
        return;
    AlertDrawText(dialog, rect, textFlags, (flags & ALERT_CTL_HOVERED) ? hover : normal, text);
    if (!(flags & ALERT_CTL_FOCUSED))
        return;
    // A dotted rectangle around the extent of the (first line of) text.
    int textWidth = (int)AlertMeasureText(dialog, textFlags, text);
    int lineHeight = (int)AlertGetLineHeight(dialog, textFlags);
    // The corner is worked out from the same alignment flags that the text was drawn with, so the
    // dots stay around the words and not around the whole control. Left and top are the defaults
    // when no flag is set.
    int x = rect.left;
    if (textFlags & OS_TEXT_CENTER)
        x = rect.left + (width - textWidth) / 2;
    else if (textFlags & OS_TEXT_RIGHT)
        x = rect.right - textWidth;
    int y = rect.top;
    if (textFlags & OS_TEXT_BOTTOM)
        y = rect.bottom - lineHeight;
    else if (textFlags & OS_TEXT_VCENTER)
        y = rect.top + (height - lineHeight) / 2;
    // One pixel of air on the left and right: text 100 pixels wide at x 16 gets dots from 15 up
    // to, but not including, 117.
    AlertDrawDotted(dialog, MakeRect(x - 1, y, x + textWidth + 1, y + lineHeight), 0xFF000000u);
}

AlertCtlText::AlertCtlText(unsigned id_, int left, int top, int right, int bottom, uint32_t colour_,
                           unsigned textFlags_, const char* text_)
    : AlertCtl(id_, left, top, right, bottom, 0, text_), colour(colour_), textFlags(textFlags_) {}

void AlertCtlText::draw(AlertDialog* dialog) {
    if (text)
        AlertDrawText(dialog, rect, textFlags, colour, text);
}

// Replaces just the bits in mask and returns their new state. Value 0x80 with mask 0xC0 sets the
// focus bit, clears the pressed bit and returns 0x80. The caller has to request the redraw, as no
// dialog is known here.
unsigned AlertCtlSetFlags(AlertCtl* control, unsigned value, unsigned mask) {
    control->flags = (control->flags & ~mask) | (value & mask);
    return value & mask;
}

// ----------------------------------------------------------------------------
// Dialog

AlertDialog::AlertDialog(const char* title, unsigned width, unsigned height, bool closable)
    : COsWindow(title, width, height, closable), controls(64), redraw(true), closed(false), surface(nullptr),
      surfaceWidth(0), surfaceHeight((height + 3) & ~3u), m_hovered(nullptr) {
    // Registration order fixes the font indices: normal, bold, underlined for each size, matching
    // size * 3 + style in AlertFontOfTextFlags. Reordering these calls would make text come out in
    // the wrong font.
    for (int size = 0; size < 3; ++size) {
        OsWindowAddFont(this, FONT_HEIGHTS[size], false, false);
        OsWindowAddFont(this, FONT_HEIGHTS[size], true, false);
        OsWindowAddFont(this, FONT_HEIGHTS[size], false, true);
    }
}

// The dialog owns its controls, so whatever is added must come from new and must not be deleted
// elsewhere.
AlertDialog::~AlertDialog() {
    for (unsigned i = controls.Count(); i-- > 0;)
        delete controls[i];
    controls.Clear();
}

void AlertDialog::idle() {
    if (!redraw)
        return;
    // Cleared before the redraw, so a request raised while it runs is kept for the next idle.
    // Several changes between two idles cost one redraw.
    redraw = false;
    OsWindowRedraw(this);
}

void AlertDialog::paint(uint8_t* pixels, unsigned width) {
    surface = pixels;
    // Only the width arrives with each paint; the height was set in the constructor, rounded up to
    // a multiple of four (200 stays 200, 201 becomes 204). Both bound the clipping in the drawing
    // functions.
    surfaceWidth = width;
    for (AlertCtl* control : controls)
        control->draw(this);
    // The pixel pointer is used for this paint only; with null here, AlertDrawPixel and
    // AlertDrawFill do nothing outside a paint.
    surface = nullptr;
}

void AlertDialog::release(AlertCtl* control) {
    // The command runs only if the control being released is the one that was pressed, so dragging
    // off a button before letting go cancels it. Panels and texts can be pressed too, but an id of
    // 0 keeps them silent.
    if (control && (control->flags & ALERT_CTL_PRESSED) && control->id)
        command(control->id);
    // Runs after the command and touches the controls, so a command must not delete the dialog.
    for (AlertCtl* each : controls)
        each->flags &= ~ALERT_CTL_PRESSED;
    redraw = true;
}

void AlertDialog::message(const OsMsg& osMsg) {
    switch (osMsg.type) {
    case OS_MSG_KEY_DOWN:
        switch (osMsg.value) {
        case ALERT_KEY_ENTER: {
            // Stops a pending hover timer, which could otherwise move the focus away from the
            // choice made by keyboard. The other key and button presses below do the same.
            OsWindowKillTimer(this);
            // The focused control wins over the default one, so Enter on a focused link opens the
            // link. The key only presses; the command waits for the key to come up.
            AlertCtl* control = AlertDialogFindControl(this, ALERT_CTL_MAY_DEFAULT | ALERT_CTL_FOCUSED);
            if (!control)
                control = AlertDialogFindControl(this, ALERT_CTL_MAY_DEFAULT | ALERT_CTL_DEFAULT);
            AlertDialogPress(this, control);
            break;
        }
        case ALERT_KEY_SPACE:
            OsWindowKillTimer(this);
            // Unlike Enter, Space has no fallback to the default control; without a focused one
            // nothing is pressed.
            AlertDialogPress(this, AlertDialogFindControl(this, ALERT_CTL_MAY_DEFAULT | ALERT_CTL_FOCUSED));
            break;
        case ALERT_KEY_TAB:
        case ALERT_KEY_LEFT:
        case ALERT_KEY_RIGHT:
        case ALERT_KEY_UP:
        case ALERT_KEY_DOWN: {
            OsWindowKillTimer(this);
            // The focus stays put while a control is held down, so the control that will be
            // released is still the one shown as focused.
            if (AlertDialogFindControl(this, ALERT_CTL_PRESSED))
                break;
            bool backward = osMsg.value == ALERT_KEY_LEFT || osMsg.value == ALERT_KEY_UP ||
                            (osMsg.value == ALERT_KEY_TAB && OsIsShiftDown(KEY_SHIFT));
            AlertDialogMoveFocus(this, true, backward);
            break;
        }
        default:
            break;
        }
        break;

    case OS_MSG_KEY_UP:
        if (osMsg.value == ALERT_KEY_ENTER || osMsg.value == ALERT_KEY_SPACE) {
            // Asking for ALERT_CTL_MAY_DEFAULT as well passes over a panel or text that the mouse
            // has pressed.
            AlertCtl* pressed = AlertDialogFindControl(this, ALERT_CTL_PRESSED | ALERT_CTL_MAY_DEFAULT);
            if (pressed)
                release(pressed);
        }
        break;

    case OS_MSG_BUTTON_DOWN:
        OsWindowKillTimer(this);
        AlertDialogPress(this, AlertDialogHitTest(this, osMsg.x, osMsg.y));
        break;

    case OS_MSG_BUTTON_UP:
        // The hit may be null when the button comes up over no control; release() still has to run
        // to clear the pressed flags.
        release(AlertDialogHitTest(this, osMsg.x, osMsg.y));
        break;

    case OS_MSG_MOUSE_MOVE: {
        // The last match wins, as in AlertDialogHitTest, but controls that are not hoverable are
        // skipped, so a panel or text never counts as hovered.
        AlertCtl* under = nullptr;
        for (AlertCtl* control : controls)
            if ((control->flags & ALERT_CTL_HOVERABLE) && Contains(control->rect, osMsg.x, osMsg.y))
                under = control;
        // Leaving early also leaves the timer alone: the 500 ms count from entering the control
        // and do not restart with each move inside it.
        if (under == m_hovered)
            break;
        if (m_hovered)
            m_hovered->flags &= ~ALERT_CTL_HOVERED;
        m_hovered = under;
        if (under) {
            under->flags |= ALERT_CTL_HOVERED;
            OsWindowSetTimer(this, ALERT_HOVER_MS);
        } else {
            OsWindowKillTimer(this);
        }
        redraw = true;
        break;
    }

    case OS_MSG_TIMER:
        // Makes the timer one-shot. A control hovered for long enough takes the focus, and the
        // loop below first removes it from the others so that just one has it.
        OsWindowKillTimer(this);
        if (m_hovered && !(m_hovered->flags & ALERT_CTL_FOCUSED)) {
            for (AlertCtl* control : controls)
                control->flags &= ~ALERT_CTL_FOCUSED;
            m_hovered->flags |= ALERT_CTL_FOCUSED;
            redraw = true;
        }
        break;

    default:
        break;
    }
}

void AlertDialogAddControls(AlertDialog* dialog, ...) {
    va_list args;
    va_start(args, dialog);
    // The first null ends the list, so a null control in the middle would drop those after it.
    while (AlertCtl* control = va_arg(args, AlertCtl*))
        dialog->controls.Add(control);
    va_end(args);
    // With no direction, a control that already has the focus keeps it; otherwise the first tab
    // stop gets it.
    AlertDialogMoveFocus(dialog, false, false);
    dialog->redraw = true;
}

AlertCtl* AlertDialogFindControl(AlertDialog* dialog, unsigned bits) {
    // All requested bits must be set, not just one: 0x81 matches a focused button with 0x99 but
    // not an unfocused one with 0x19. The first match in list order is returned.
    for (AlertCtl* control : dialog->controls)
        if ((control->flags & bits) == bits)
            return control;
    return nullptr;
}

AlertCtl* AlertDialogHitTest(AlertDialog* dialog, int x, int y) {
    // The list is in drawing order, so the last match is the control on top. The alert's panel
    // covers the whole window, yet a point on a button yields the button.
    AlertCtl* hit = nullptr;
    for (AlertCtl* control : dialog->controls)
        if (Contains(control->rect, x, y))
            hit = control;
    return hit;
}

void AlertDialogPress(AlertDialog* dialog, AlertCtl* control) {
    if (control)
        control->flags |= ALERT_CTL_PRESSED;
    dialog->redraw = true;
}

void AlertDialogMoveFocus(AlertDialog* dialog, bool keyboard, bool backward) {
    TArray<AlertCtl*>& controls = dialog->controls;
    unsigned count = controls.Count();
    int focused = -1;
    for (unsigned i = 0; i < count; ++i) {
        // Remembers the position before the flags are wiped; the search below starts from it, and
        // -1 means nothing had the focus.
        if (focused < 0 && (controls[i]->flags & ALERT_CTL_FOCUSED))
            focused = (int)i;
        controls[i]->flags &= ~(ALERT_CTL_FOCUSED | ALERT_CTL_DEFAULT);
    }

    AlertCtl* next = nullptr;
    if (!keyboard) {
        next = focused >= 0 ? controls[(unsigned)focused] : nullptr;
    } else if (!backward) {
        // With nothing focused, -1 + 1 starts the search at index 0. Backward, the start is -2, so
        // that loop is skipped and the wrap-around below chooses.
        for (unsigned i = (unsigned)(focused + 1); i < count && !next; ++i)
            if (controls[i]->flags & ALERT_CTL_TAB_STOP)
                next = controls[i];
    } else {
        for (int i = focused - 1; i >= 0 && !next; --i)
            if (controls[(unsigned)i]->flags & ALERT_CTL_TAB_STOP)
                next = controls[(unsigned)i];
    }
    // Wraps around. In the question window the tab stops are 3, 4 and 5 of six controls: Tab from
    // 5 finds nothing further and lands on 3, while going backward from 3 scans from the end and
    // lands on 5.
    if (!next) {
        for (unsigned i = 0; i < count; ++i) {
            AlertCtl* control = controls[backward ? count - 1 - i : i];
            if (control->flags & ALERT_CTL_TAB_STOP) {
                next = control;
                break;
            }
        }
    }

    if (next)
        next->flags |= ALERT_CTL_FOCUSED;
    // The default mark follows the focus where the control allows it. Otherwise, or when there is
    // no tab stop at all, it goes to the first control flagged as fallback, if there is one.
    if (next && (next->flags & ALERT_CTL_MAY_DEFAULT)) {
        next->flags |= ALERT_CTL_DEFAULT;
    } else if (AlertCtl* fallback = AlertDialogFindControl(dialog, ALERT_CTL_FALLBACK_DEFAULT)) {
        fallback->flags |= ALERT_CTL_DEFAULT;
    }
    dialog->redraw = true;
}

// ----------------------------------------------------------------------------
// Drawing

unsigned AlertFontOfTextFlags(unsigned textFlags) {
    // The larger size wins if both size flags are set, and underline wins over bold, as no font
    // has both. ALERT_TEXT_SIZE18 with ALERT_TEXT_BOLD gives 1 * 3 + 1 = 4.
    unsigned size = (textFlags & ALERT_TEXT_SIZE22) ? 2 : (textFlags & ALERT_TEXT_SIZE18) ? 1 : 0;
    unsigned style = (textFlags & ALERT_TEXT_UNDERLINE) ? 2 : (textFlags & ALERT_TEXT_BOLD) ? 1 : 0;
    return size * 3 + style;
}

void AlertBlendPixel(uint8_t* pixel, uint32_t argb) {
    unsigned alpha = argb >> 24;
    uint8_t colour[3];
    ToBgr(argb, colour);
    // Adding 128 rounds to the nearest value: 200 at alpha 128 over 100 gives (25600 + 12700 +
    // 128) / 255 = 150. Alpha 255 yields the colour exactly and alpha 0 leaves the pixel as it
    // was.
    for (int i = 0; i < 3; ++i)
        pixel[i] = (uint8_t)((colour[i] * alpha + pixel[i] * (255 - alpha) + 128) / 255);
}

void AlertDrawPixel(AlertDialog* dialog, int x, int y, uint32_t argb) {
    // The signs are tested before the casts, since a negative coordinate has no meaning as
    // unsigned.
    if (!dialog->surface || x < 0 || y < 0 || (unsigned)x >= dialog->surfaceWidth ||
        (unsigned)y >= dialog->surfaceHeight)
        return;
    // Rows follow each other without padding, three bytes per pixel: in a 600-pixel picture, x 10
    // and y 2 lie at byte (1200 + 10) * 3 = 3630.
    AlertBlendPixel(dialog->surface + ((size_t)y * dialog->surfaceWidth + (unsigned)x) * 3, argb);
}

void AlertDrawFill(AlertDialog* dialog, const RECT& rect, uint32_t argb) {
    if (!dialog->surface)
        return;
    // Clipping first keeps the loops free of tests; a rectangle that is inverted or wholly outside
    // leaves them with nothing to do.
    int left = rect.left < 0 ? 0 : rect.left;
    int top = rect.top < 0 ? 0 : rect.top;
    int right = rect.right > (int)dialog->surfaceWidth ? (int)dialog->surfaceWidth : rect.right;
    int bottom = rect.bottom > (int)dialog->surfaceHeight ? (int)dialog->surfaceHeight : rect.bottom;
    for (int y = top; y < bottom; ++y) {
        uint8_t* row = dialog->surface + (size_t)y * dialog->surfaceWidth * 3;
        for (int x = left; x < right; ++x)
            AlertBlendPixel(row + (size_t)x * 3, argb);
    }
}

void AlertDrawFrame(AlertDialog* dialog, const RECT& rect, int thickness, uint32_t argb) {
    // Limits the strips to half the height, rounded up: thickness 2 on a height of 3 gives two
    // rows at each end, which meet in the middle and leave no side strips.
    int rows = thickness * 2 > rect.bottom - rect.top ? (rect.bottom - rect.top + 1) / 2 : thickness;
    AlertDrawFill(dialog, MakeRect(rect.left, rect.top, rect.right, rect.top + rows), argb);
    AlertDrawFill(dialog, MakeRect(rect.left, rect.bottom - rows, rect.right, rect.bottom), argb);
    int columns = thickness * 2 > rect.right - rect.left ? (rect.right - rect.left + 1) / 2 : thickness;
    // The sides run between the top and bottom strips, so corners are not blended twice, which
    // would show with a translucent colour.
    AlertDrawFill(dialog, MakeRect(rect.left, rect.top + rows, rect.left + columns, rect.bottom - rows), argb);
    AlertDrawFill(dialog, MakeRect(rect.right - columns, rect.top + rows, rect.right, rect.bottom - rows), argb);
}

void AlertDrawDotted(AlertDialog* dialog, const RECT& rect, uint32_t argb) {
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    for (int x = rect.left; x < rect.right; x += 2) {
        AlertDrawPixel(dialog, x, rect.top, argb);
        // A rectangle one pixel high has the same row as top and bottom; the test avoids blending
        // it twice. The columns below do likewise for a width of one.
        if (rect.bottom - 1 > rect.top)
            AlertDrawPixel(dialog, x, rect.bottom - 1, argb);
    }
    // Starts two down to continue the every-other-pixel rhythm from the corner, and stops short of
    // the bottom row, which is already drawn.
    for (int y = rect.top + 2; y < rect.bottom - 1; y += 2) {
        AlertDrawPixel(dialog, rect.left, y, argb);
        if (rect.right - 1 > rect.left)
            AlertDrawPixel(dialog, rect.right - 1, y, argb);
    }
}

// The face, then its top and left edges in the light colour, then its
// bottom and right edges in the dark colour (the dark edges own the corners
// they share with the light ones).
void AlertDrawButtonFace(AlertDialog* dialog, const RECT& rect, uint32_t face, bool pressed, bool isDefault) {
    // a is the width of the light edges, b that of the dark edges and c the shade of the light
    // ones. Pressed, the light edges turn dark too, which makes the face look sunken.
    int a = 1, b = 2, c = 64;
    if (pressed) {
        c = -64;
        a = b = isDefault ? 1 : 2;
    }
    uint32_t alpha = face & 0xFF000000u;
    uint32_t light = (Shade(face, c) & 0xFFFFFF) | alpha;
    uint32_t dark = (Shade(face, -64) & 0xFFFFFF) | alpha;
    // A two-pixel dark edge is darkest outside. For 0xFFECE9D8 unpressed, light is white, dark
    // 0xFFACA998 and outer 0xFF56544C.
    uint32_t outer = b == 2 ? Half(dark) : dark;
    AlertDrawFill(dialog, rect, face);
    AlertDrawFill(dialog, MakeRect(rect.left, rect.top, rect.right, rect.top + a), light);
    AlertDrawFill(dialog, MakeRect(rect.left, rect.top, rect.left + a, rect.bottom), light);
    // Outermost row and column.
    AlertDrawFill(dialog, MakeRect(rect.left, rect.bottom - 1, rect.right, rect.bottom), outer);
    // Ends above the bottom row, which already covers the shared corner.
    AlertDrawFill(dialog, MakeRect(rect.right - 1, rect.top, rect.right, rect.bottom - 1), outer);
    if (b == 2) {
        AlertDrawFill(dialog, MakeRect(rect.left + 1, rect.bottom - 2, rect.right - 1, rect.bottom - 1), dark);
        AlertDrawFill(dialog, MakeRect(rect.right - 2, rect.top + 1, rect.right - 1, rect.bottom - 2), dark);
    }
}

unsigned AlertGetLineHeight(AlertDialog* dialog, unsigned textFlags) {
    return OsWindowGetFontHeight(dialog, AlertFontOfTextFlags(textFlags));
}

unsigned AlertMeasureText(AlertDialog* dialog, unsigned textFlags, const char* text) {
    return OsWindowMeasureText(dialog, AlertFontOfTextFlags(textFlags), text);
}

void AlertDrawText(AlertDialog* dialog, const RECT& rect, unsigned textFlags, uint32_t argb, const char* text) {
    uint8_t colour[3];
    ToBgr(argb, colour);
    unsigned font = AlertFontOfTextFlags(textFlags);
    // The low five bits go to the native text call; the higher ones have done their work in
    // choosing the font.
    unsigned osFlags = textFlags & 0x1F;
    if (!(osFlags & OS_TEXT_WRAP)) {
        OsWindowDrawText(dialog, font, colour, rect, osFlags, text, nullptr);
        return;
    }
    int lineHeight = (int)OsWindowGetFontHeight(dialog, font);
    // A height of zero would keep y from advancing in the loop below.
    if (lineHeight <= 0)
        return;
    const char* line = text;
    // A line is drawn if its top is above the bottom edge, so the last one may reach past it: from
    // 16 to 128 with 18-pixel lines, the seventh starts at 124 and ends at 142.
    for (int y = rect.top; *line && y < rect.bottom; y += lineHeight) {
        const char* next = nullptr;
        // Each line gets a rectangle exactly one line high, so vertical alignment is taken out;
        // next receives the start of the following line.
        OsWindowDrawText(dialog, font, colour, MakeRect(rect.left, y, rect.right, y + lineHeight),
                         osFlags & ~(OS_TEXT_VCENTER | OS_TEXT_BOTTOM), line, &next);
        // Without progress the same words would be repeated down the rectangle.
        if (!next || next == line)
            break;
        line = next;
    }
}
