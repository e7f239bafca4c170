// Native dialog-style windows.
//
// Every COsWindow owns one record of a global array; a stack of free indices
// lets records be reused, and when the last window goes both arrays are
// released.  The Win32 window keeps its record index (plus one, so that 0
// means "not created yet") in its user data; messages are looked up through
// it, turned into OsMsg by the game window's own translation
// (OsInputTranslate) and handed to the owner.  Painting runs the owner's
// paint() on a 24-bit top-down DIB section whose width is a multiple of 4,
// so its rows need no padding, and copies it to the window in one BitBlt.
#include "base/os/win32/oswindow.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/ossysteminfo.h"
#include "base/rtl/array.h"

namespace {

// Keeps the state of each native window in a shared record and reaches it by index from both
// sides: the owner object holds the index, and the Win32 window holds it in its user data.
// Construction fills a record and then creates the window; from there the pump dispatches messages
// to OsWindowProc, which paints or adjusts process state and passes translated input to the owner.
// The memory DC exists only while Paint runs the owner's paint(), so measuring and drawing text
// work only inside that call. The shared arrays have no lock, so all of this relies on running on
// one thread.
const char WINDOW_CLASS[] = "Orvellis_Dialog_Class";
const UINT_PTR WINDOW_TIMER_ID = 1;

// The height is stored beside the handle so that layout code can ask for it without a device
// context.
struct FontEntry {
    HFONT font;
    unsigned height;
};

// State of one window object. The array moves its elements bytewise when it grows, so a pointer to
// a record goes stale once another construction enlarges the array, while the index stays valid.
struct WindowRecord {
    HBITMAP picture;
    // Points into the memory of the DIB section, so it lives exactly as long as picture and is not
    // freed separately.
    uint8_t* pixels;
    // Allocated once per record and kept when the record is reused; the array is released together
    // with all records.
    TArray<FontEntry>* fonts;
    // Non-null only during paint(). It serves as the drawing target of the text functions and as
    // the mark that a paint is running.
    HDC memDc;
    COsWindow* owner;
    unsigned width;
    unsigned height;
    HWND window;
};

// Both arrays are created together and released together, so a test of s_records covers s_free as
// well.
TArray<WindowRecord>* s_records;
TArray<unsigned>* s_free;
// Set on creation and cleared when that same window is destroyed. It does not fall back to an
// older window: after creating A and B and destroying B it is null, although A still exists.
HWND s_current;
char s_appTitle[256] = "The application";
unsigned s_appFlags;

// A bad index, or a call after the last window has gone, asserts; if the assertion hook returns,
// the caller gets null.
WindowRecord* Record(unsigned index) {
    if (!s_records || index >= s_records->Count()) {
        AssertFail("index < m_count", __FILE__, __LINE__);
        return nullptr;
    }
    return &(*s_records)[index];
}

// Comparing the owner catches an object whose record has already been freed or handed to another
// window, since the destructor clears the owner and reuse overwrites it.
WindowRecord* RecordOf(COsWindow* owner) {
    if (!owner)
        return nullptr;
    WindowRecord* record = Record(owner->recordIndex());
    return record && record->owner == owner ? record : nullptr;
}

// GetVersion sets the top bit on the Windows 9x family and leaves it clear on NT systems.
bool IsWin9x() {
    return (GetVersion() & 0x80000000u) != 0;
}

// A font of the record; null for an unknown index.
const FontEntry* FontOf(const WindowRecord* record, unsigned font) {
    if (!record || !record->fonts || font >= record->fonts->Count())
        return nullptr;
    return &(*record->fonts)[font];
}

// ---- painting ----------------------------------------------------------------

void Paint(WindowRecord* record, bool fromPaintMessage) {
    if (record->memDc || !record->window)
        return;
    PAINTSTRUCT ps;
    HDC dc = fromPaintMessage ? BeginPaint(record->window, &ps) : GetDC(record->window);
    if (!dc)
        return;
    HDC memDc = CreateCompatibleDC(dc);
    if (memDc) {
        // The picture is made on the first paint and kept for later ones, which lets
        // OsWindowGetPicture read it between paints.
        if (!record->picture) {
            BITMAPINFO info = {};
            info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            info.bmiHeader.biWidth = (LONG)record->width;
            // A negative height makes the DIB top-down, so the first byte belongs to the upper
            // left pixel.
            info.bmiHeader.biHeight = -(LONG)record->height;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 24;
            info.bmiHeader.biCompression = BI_RGB;
            void* bits = nullptr;
            record->picture = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
            record->pixels = record->picture ? static_cast<uint8_t*>(bits) : nullptr;
        }
        if (record->pixels) {
            // Each paint starts from the dialog face colour, so nothing of the previous picture
            // survives unless the owner draws it again.
            COLORREF face = GetSysColor(COLOR_BTNFACE);
            uint8_t* p = record->pixels;
            for (unsigned i = 0, n = record->width * record->height; i < n; ++i, p += 3) {
                p[0] = GetBValue(face);
                p[1] = GetGValue(face);
                p[2] = GetRValue(face);
            }
            HGDIOBJ old = SelectObject(memDc, record->picture);
            record->memDc = memDc;
            // The owner may be any derived window: it reads and writes the
            // pixels directly and through GDI, so pending GDI work is flushed
            // on both sides of its paint.
            GdiFlush();
            if (record->owner)
                record->owner->paint(record->pixels, record->width);
            GdiFlush();
            // paint() may destroy the window.
            if (record->window)
                BitBlt(dc, 0, 0, (int)record->width, (int)record->height, memDc, 0, 0, SRCCOPY);
            // The bitmap has to leave the DC before the DC is deleted, because GDI refuses to
            // delete a bitmap that is still selected.
            SelectObject(memDc, old);
            record->memDc = nullptr;
        }
        DeleteDC(memDc);
    }
    if (fromPaintMessage)
        EndPaint(record->window, &ps);
    else
        ReleaseDC(record->window, dc);
}

// ---- window procedure --------------------------------------------------------

LRESULT CALLBACK OsWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The creation parameter points at the owner's m_index and is read while CreateWindowExA is
    // still running. Messages that come before WM_CREATE, such as WM_NCCREATE, find user data 0
    // and go to the default procedure.
    if (message == WM_CREATE) {
        const CREATESTRUCTA* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        const unsigned* index = static_cast<const unsigned*>(create->lpCreateParams);
        s_current = window;
        if (index)
            SetWindowLongPtrA(window, GWLP_USERDATA, (LONG_PTR)*index + 1);
    }
    LONG_PTR stored = GetWindowLongPtrA(window, GWLP_USERDATA);
    if (!stored || !s_records || (size_t)(stored - 1) >= s_records->Count())
        return DefWindowProcA(window, message, wParam, lParam);
    unsigned index = (unsigned)(stored - 1);

    // A handled message skips DefWindowProcA and returns 0, but it is still offered to
    // OsInputTranslate below.
    bool handled = false;
    switch (message) {
        // The handle is cleared before the owner hears of the message, so an owner that asks for
        // its window at that point gets null.
        case WM_DESTROY:
            (*s_records)[index].window = nullptr;
            if (s_current == window)
                s_current = nullptr;
            break;
        case WM_PAINT:
            Paint(&(*s_records)[index], true);
            handled = true;
            break;
        // wParam is nonzero when the application becomes active. The priority applies to the whole
        // process, which drops to idle class while another program is in front.
        case WM_ACTIVATEAPP:
            SetPriorityClass(GetCurrentProcess(), wParam ? NORMAL_PRIORITY_CLASS : IDLE_PRIORITY_CLASS);
            break;
        // Windows uses the low four bits of wParam internally, so they are masked off before the
        // comparison.
        case WM_SYSCOMMAND:
            // Alt alone does not open the system menu.
            if ((wParam & 0xFFF0) == SC_KEYMENU)
                handled = true;
            break;
        // Capture keeps mouse messages coming while the button is down, so the release arrives
        // even when the pointer has left the window.
        case WM_LBUTTONDOWN:
            SetCapture(window);
            break;
        case WM_LBUTTONUP:
            ReleaseCapture();
            break;
        default:
            break;
    }

    OsInputRecord record = {window, message, wParam, lParam, nullptr};
    OsMsg osMsg = {};
    if (OsInputTranslate(record, &osMsg)) {
        // The records may have moved or been released meanwhile.
        if (s_records && index < s_records->Count()) {
            if (COsWindow* owner = (*s_records)[index].owner)
                owner->message(osMsg);
        }
    }
    if (handled)
        return 0;
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

// ---- construction -------------------------------------------------------------

COsWindow::COsWindow(const char* title, unsigned width, unsigned height, bool closable) : m_index(0) {
    OsWindowCtor(this, title, width, height, closable);
}

COsWindow::~COsWindow() {
    OsWindowDtor(this);
}

// The index must be in m_index before CreateWindowExA runs, because WM_CREATE reads it from there.
// When called from the COsWindow constructor, messages sent during creation reach the base class
// versions of the virtual methods, as the derived part does not exist yet.
void OsWindowCtor(COsWindow* owner, const char* title, unsigned width, unsigned height, bool closable) {
    ASSERT(owner);
    if (!owner)
        return;
    if (!s_records) {
        s_records = new TArray<WindowRecord>();
        s_free = new TArray<unsigned>();
    }
    unsigned index;
    // The most recently freed record is reused first, together with its font array; otherwise a
    // new record is appended.
    if (s_free->Count()) {
        index = (*s_free)[s_free->Count() - 1];
        s_free->Truncate(s_free->Count() - 1);
    } else {
        WindowRecord fresh = {};
        fresh.fonts = new TArray<FontEntry>(32);
        index = s_records->Add(fresh);
    }
    owner->m_index = index;

    WindowRecord* record = &(*s_records)[index];
    record->picture = nullptr;
    record->pixels = nullptr;
    record->memDc = nullptr;
    record->fonts->Truncate(0);
    record->owner = owner;
    // Rounds up to a multiple of 4: 401 gives 404, and 400 stays 400. At 404 pixels a row takes
    // 1212 bytes, already a multiple of the 4 bytes that DIB rows are aligned to.
    record->width = (width + 3) & ~3u;
    record->height = (height + 3) & ~3u;
    record->window = nullptr;

    // The client area is centred first and AdjustWindowRect then grows the rectangle outwards by
    // the caption and border. On a 1024 x 768 screen a 400 x 200 client area spans 312 to 712 and
    // 284 to 484.
    RECT rect;
    rect.left = (GetSystemMetrics(SM_CXSCREEN) - (int)record->width) / 2;
    rect.top = (GetSystemMetrics(SM_CYSCREEN) - (int)record->height) / 2;
    rect.right = rect.left + (int)record->width;
    rect.bottom = rect.top + (int)record->height;
    // Without WS_SYSMENU the caption has no close button.
    DWORD style = WS_VISIBLE | WS_CAPTION | WS_MINIMIZEBOX | (closable ? WS_SYSMENU : 0);
    AdjustWindowRect(&rect, style, FALSE);

    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = OsWindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
    if (!wc.hIcon)
        wc.hIcon = LoadIconA(nullptr, (LPCSTR)IDI_WINLOGO);
    wc.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
    wc.lpszClassName = WINDOW_CLASS;
    RegisterClassA(&wc);    // fails harmlessly when the class exists

    // The window procedure may run before CreateWindow returns, and stores
    // the window in the record itself through WM_CREATE; the handle is kept
    // here too for windows whose creation message was not ours.
    HWND window = CreateWindowExA(0, WINDOW_CLASS, title ? title : "", style, rect.left, rect.top,
                                  rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                                  instance, &owner->m_index);
    // Creation runs message handlers that may construct or destroy other windows, so the record is
    // fetched again by index.
    if (s_records && index < s_records->Count())
        (*s_records)[index].window = window;
}

// Releases the GDI objects, then the window, then the record. By the time the base destructor
// calls this the derived part is gone, so messages sent by DestroyWindow end in the empty
// COsWindow::message.
void OsWindowDtor(COsWindow* owner) {
    WindowRecord* record = RecordOf(owner);
    if (!record)
        return;
    if (record->picture) {
        DeleteObject(record->picture);
        record->picture = nullptr;
        record->pixels = nullptr;
    }
    // On Windows 9x an entry may be the stock font; deleting a stock object does no harm.
    for (unsigned i = record->fonts->Count(); i-- > 0;)
        DeleteObject((*record->fonts)[i].font);
    record->fonts->Truncate(0);
    ASSERT_MSG(!record->memDc, "!data->memDc");
    if (record->window) {
        HWND window = record->window;
        DestroyWindow(window);
    }
    unsigned index = owner->recordIndex();
    // Looked up again because the handlers run by DestroyWindow may have moved the array.
    record = &(*s_records)[index];
    record->owner = nullptr;
    record->window = nullptr;
    s_free->Add(index);

    // As many free indices as records means that no owner is left.
    if (s_free->Count() == s_records->Count()) {
        for (unsigned i = 0; i < s_records->Count(); ++i)
            delete (*s_records)[i].fonts;
        delete s_records;
        delete s_free;
        s_records = nullptr;
        s_free = nullptr;
    }
}

// Only the Win32 window goes. The record, its fonts and the last picture stay until the object is
// destroyed, so OsWindowGetPicture still works afterwards.
bool OsWindowDestroy(COsWindow* owner) {
    WindowRecord* record = RecordOf(owner);
    if (!record || !record->window)
        return false;
    HWND window = record->window;
    DestroyWindow(window);
    if ((record = RecordOf(owner)) != nullptr)
        record->window = nullptr;
    return true;
}

HWND OsWindowGetHandle(COsWindow* owner) {
    WindowRecord* record = RecordOf(owner);
    return record ? record->window : nullptr;
}

// ---- pump and timer ---------------------------------------------------------------

bool OsWindowPumpMessages(bool wait) {
    bool anyWindow = false;
    for (unsigned i = 0; s_records && i < s_records->Count(); ++i)
        if ((*s_records)[i].window)
            anyWindow = true;
    if (!anyWindow)
        return false;

    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        // idle() may create or destroy windows: walk by index and re-check.
        for (unsigned i = 0; s_records && i < s_records->Count(); ++i) {
            WindowRecord& record = (*s_records)[i];
            if (record.owner && record.window)
                record.owner->idle();
        }
        if (!wait)
            return true;
    }
    // The null window handle takes messages for every window of the thread. WM_QUIT (result 0) and
    // an error (-1) are not dispatched.
    if (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return true;
}

// A second call with the same id replaces the running timer, so this also changes the interval.
void OsWindowSetTimer(COsWindow* owner, unsigned milliseconds) {
    if (WindowRecord* record = RecordOf(owner))
        if (record->window)
            SetTimer(record->window, WINDOW_TIMER_ID, milliseconds, nullptr);
}

void OsWindowKillTimer(COsWindow* owner) {
    if (WindowRecord* record = RecordOf(owner))
        if (record->window)
            KillTimer(record->window, WINDOW_TIMER_ID);
}

// ---- fonts and text -----------------------------------------------------------------

unsigned OsWindowAddFont(COsWindow* owner, int height, bool bold, bool underline) {
    WindowRecord* record = RecordOf(owner);
    if (!record)
        return 0;
    int weight = bold ? FW_BOLD : FW_NORMAL;
    // GDI reads a negative height as character height and a positive one as cell height. The sign
    // goes to GDI unchanged, but only the magnitude is stored: -13 is reported as 13.
    unsigned absHeight = (unsigned)(height < 0 ? -height : height);
    HFONT font = nullptr;
    if (IsWin9x()) {
        // The stock GUI font serves as a template here, with only height, weight and underline
        // replaced. If that fails the stock font itself is used, though the entry still records
        // the requested height.
        HGDIOBJ stock = GetStockObject(DEFAULT_GUI_FONT);
        LOGFONTA logFont;
        if (GetObjectA(stock, sizeof(logFont), &logFont) == sizeof(logFont)) {
            logFont.lfHeight = height;
            logFont.lfWeight = weight;
            logFont.lfUnderline = underline ? TRUE : FALSE;
            font = CreateFontIndirectA(&logFont);
        }
        if (!font)
            font = (HFONT)stock;
    } else {
        // Above 20 no face name is given, and GDI picks a font from the family and pitch flags.
        font = CreateFontA(height, 0, 0, 0, weight, FALSE, underline ? TRUE : FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS | VARIABLE_PITCH,
                           absHeight <= 20 ? "MS Shell Dlg" : nullptr);
    }
    FontEntry entry = {font, absHeight};
    return record->fonts->Add(entry);
}

unsigned OsWindowGetFontHeight(COsWindow* owner, unsigned font) {
    const FontEntry* entry = FontOf(RecordOf(owner), font);
    return entry ? entry->height : 0;
}

// An unknown font has height 0 and so falls in class 1 when both languages are recognised.
unsigned OsWindowGetFontClass(COsWindow* owner, unsigned font) {
    if (!OsGetAnsiLanguage() || !OsGetUserLanguage())
        return 0;
    unsigned height = OsWindowGetFontHeight(owner, font);
    return height <= 11 ? 1 : height <= 17 ? 2 : 3;
}

// Measures up to the terminator, without stopping at '\n', so a caller with several lines has to
// measure them one by one.
unsigned OsWindowMeasureText(COsWindow* owner, unsigned font, const char* text) {
    WindowRecord* record = RecordOf(owner);
    const FontEntry* entry = FontOf(record, font);
    if (!entry || !record->memDc || !text)
        return 0;
    HGDIOBJ old = SelectObject(record->memDc, entry->font);
    SIZE size = {0, 0};
    INT fit = 0;
    BOOL ok = GetTextExtentExPointA(record->memDc, text, (int)strlen(text), (int)record->width, &fit, nullptr,
                                    &size);
    SelectObject(record->memDc, old);
    return ok ? (unsigned)size.cx : 0;
}

// The CJK systems break lines between any two characters.
static bool BreaksAnywhere() {
    unsigned ansi = OsGetAnsiLanguage(), user = OsGetUserLanguage();
    // The two values must match as a pair: 5 with 8 breaks anywhere, 5 with 1 does not.
    return (ansi == 5 && user == 8) || (ansi == 2 && user == 1) || (ansi == 3 && user == 6) ||
           (ansi == 4 && user == 7);
}

// Works with three positions: end is the line's '\n' or terminator, cut is where drawing stops,
// and *next is where the following call should start. A caller can loop until *next points at the
// terminator.
void OsWindowDrawText(COsWindow* owner, unsigned font, const uint8_t colour[3], const RECT& rect,
                      unsigned flags, const char* text, const char** next) {
    if (next)
        *next = text;
    WindowRecord* record = RecordOf(owner);
    const FontEntry* entry = FontOf(record, font);
    if (!entry || !record->memDc || !text)
        return;
    HDC dc = record->memDc;
    HGDIOBJ oldFont = SelectObject(dc, entry->font);

    const char* start = text;
    const char* end = strchr(start, '\n');
    if (!end)
        end = start + strlen(start);
    const char* cut = end;
    if (flags & OS_TEXT_WRAP) {
        INT fit = 0;
        SIZE size;
        // Wrapping starts only when the line is too long. Stepping one character beyond fit means
        // that cut lies past start even when nothing fits, so a loop over *next always advances.
        if (GetTextExtentExPointA(dc, start, (int)(end - start), rect.right - rect.left, &fit, nullptr, &size) &&
            end - start > fit) {
            // The first character boundary beyond the bytes that fit.
            cut = CharNextA(start + fit);
            if (cut > end)
                cut = end;
            // Backs up to the last space so that words stay whole. For "one two three" with 9
            // bytes fitting, cut first lands on index 10, the search stops at the space at 7, and
            // cut becomes 8: "one two " is drawn. Without a space after the start, the word is
            // split at cut.
            if (!BreaksAnywhere() && *cut != ' ') {
                const char* space = cut;
                while (space > start && *space != ' ')
                    --space;
                if (space > start && *space == ' ')
                    cut = space + 1;
            }
        }
    }

    int x, y;
    UINT align;
    // The alignment mode decides which edge of the text x and y refer to, so no width needs
    // measuring. Right wins over centre, and bottom wins over vertical centring.
    if (flags & OS_TEXT_RIGHT) {
        x = rect.right;
        align = TA_RIGHT;
    } else if (flags & OS_TEXT_CENTER) {
        x = (rect.left + rect.right) / 2;
        align = TA_CENTER;
    } else {
        x = rect.left;
        align = TA_LEFT;
    }
    if (flags & OS_TEXT_BOTTOM) {
        y = rect.bottom;
        align |= TA_BOTTOM;
    } else {
        y = rect.top;
        int rectHeight = rect.bottom - rect.top;
        // A font of height 12 in a rectangle of 30 moves down by 9. A font as tall as the
        // rectangle or taller stays at the top.
        if ((flags & OS_TEXT_VCENTER) && (int)entry->height < rectHeight)
            y += (rectHeight - (int)entry->height) / 2;
        align |= TA_TOP;
    }
    SetTextAlign(dc, align);
    SetBkMode(dc, TRANSPARENT);
    // The colour array has the byte order of the picture, blue first, while RGB takes red first.
    SetTextColor(dc, RGB(colour[2], colour[1], colour[0]));
    // A wrapped line is drawn unclipped; without wrapping, whatever passes the rectangle is cut
    // off.
    ExtTextOutA(dc, x, y, (flags & OS_TEXT_WRAP) ? 0 : ETO_CLIPPED, &rect, start, (UINT)(cut - start), nullptr);
    SelectObject(dc, oldFont);

    if (next) {
        // Skips the spaces at the break and then at most one '\n', so empty lines survive: after
        // "a" in "a\n\nb" the next call starts at the second '\n' and draws nothing.
        const char* p = cut;
        while (*p == ' ')
            ++p;
        if (*p == '\n')
            ++p;
        *next = p;
    }
}

// Paints without waiting for WM_PAINT. True means that a window exists; inside a running paint()
// the call draws nothing and still returns true.
bool OsWindowRedraw(COsWindow* owner) {
    WindowRecord* record = RecordOf(owner);
    if (!record || !record->window)
        return false;
    Paint(record, false);
    return true;
}

// The pixels belong to the window and stay valid until its object is destroyed. The size is
// reported even before the first paint, when the result is still null.
const uint8_t* OsWindowGetPicture(COsWindow* owner, unsigned* width, unsigned* height) {
    WindowRecord* record = RecordOf(owner);
    if (width)
        *width = record ? record->width : 0;
    if (height)
        *height = record ? record->height : 0;
    if (record && record->picture)
        GdiFlush();
    return record ? record->pixels : nullptr;
}

// ---- window helpers ----------------------------------------------------------------

void OsWindowCenter(HWND window) {
    RECT rect;
    if (!GetWindowRect(window, &rect))
        return;
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    int x = (screenWidth - width) / 2, y = (screenHeight - height) / 2;
    // The lower limit is applied last, so a window larger than the screen keeps its upper left
    // corner visible. With width 1000 on a screen of 800, x goes from -100 to -200 and ends at 0.
    if (x + width > screenWidth)
        x = screenWidth - width;
    if (y + height > screenHeight)
        y = screenHeight - height;
    if (x < 0)
        x = 0;
    if (y < 0)
        y = 0;
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void OsWindowMinimize(HWND window) {
    // IsWindow turns null and already destroyed handles into a no-op.
    if (IsWindow(window) && !IsIconic(window))
        ShowWindow(window, SW_MINIMIZE);
}

void OsWindowRestore(HWND window) {
    if (IsWindow(window))
        ShowWindow(window, SW_RESTORE);
}

HWND OsWindowGetCurrent() {
    return s_current;
}

// The first number counts all records, spare ones included, so 3 and 1 mean two live window
// objects. Both are 0 once the last one has gone.
void OsWindowGetRecordCounts(unsigned* records, unsigned* free) {
    if (records)
        *records = s_records ? s_records->Count() : 0;
    if (free)
        *free = s_free ? s_free->Count() : 0;
}

// ---- application title ----------------------------------------------------------------

void OsSetAppTitle(const char* title, unsigned flags) {
    unsigned i = 0;
    if (title)
        for (; i < sizeof(s_appTitle) - 1 && title[i]; ++i)
            s_appTitle[i] = title[i];
    s_appTitle[i] = 0;
    s_appFlags = flags;
}

unsigned OsGetAppFlags() {
    return s_appFlags;
}

const char* OsGetAppTitle() {
    return s_appTitle;
}
