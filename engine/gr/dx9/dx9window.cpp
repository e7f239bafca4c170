// Direct3D 9 back end: the device window.  One top-level window per device
// context, in which Direct3D presents and from which the platform layer
// takes the game's keyboard, mouse and input-method messages.
#include <windows.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/osime.h"
#include "base/os/win32/osinput.h"
#include "base/os/win32/osstr.h"
#include "base/rtl/log.h"
#include "engine/gr/dx9/dx9int.h"
#include "engine/gr/dx9/dx9perf.h"
#include "engine/gr/grint.h"
#include "engine/gr/grtex.h"

// Turns window messages into mode metrics, and mode metrics back into a window rectangle, style
// and position. Dx9CreateWindow makes the window and hands the context to Dx9WindowProc, which
// keeps it in the window's user data and reports moves and sizes through GrDdiDeviceSetModeMetric.
// In the other direction Dx9ComputeWindowRect reads the metrics, clamps them to the monitor and
// writes them back, and Dx9PlaceWindow then moves the window to what it finds there, so the
// computation has to run first. The context's devMode picks the branch nearly everywhere, and a
// null devWindow means that there is no window to act on. Monitor queries work with or without the
// system's multi-monitor functions, and the hardware cursor is rebuilt from a texture on command.
const char DX9_WINDOW_CLASS[] = "Orvellis_Dx_Window_Class";

namespace {

const wchar_t DX9_WINDOW_CLASS_W[] = L"Orvellis_Dx_Window_Class";
// Stands for the primary monitor when the system has no monitor functions.
HMONITOR const PRIMARY_MONITOR = reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(0x12340042));

// One count for all contexts. When WM_DESTROY brings it to zero, the process priority goes back to
// normal and a quit message is posted.
unsigned s_visibleWindows;
DWORD s_systemVersion;

// The multi-monitor functions, looked up once; all or none.
struct MonitorApi {
    // Set at the first lookup whether or not it succeeds, so a failed lookup is not repeated.
    bool loaded;
    // The one flag to test before calling through a pointer: after a failed lookup some pointers
    // may be filled while the rest stay null.
    bool available;
    int(WINAPI* getSystemMetrics)(int);
    HMONITOR(WINAPI* monitorFromWindow)(HWND, DWORD);
    HMONITOR(WINAPI* monitorFromRect)(LPCRECT, DWORD);
    HMONITOR(WINAPI* monitorFromPoint)(POINT, DWORD);
    BOOL(WINAPI* enumDisplayMonitors)(HDC, LPCRECT, MONITORENUMPROC, LPARAM);
    BOOL(WINAPI* getMonitorInfoA)(HMONITOR, LPMONITORINFO);
    BOOL(WINAPI* enumDisplayDevicesA)(LPCSTR, DWORD, PDISPLAY_DEVICEA, DWORD);
} s_monitorApi;

// Stores the address even when it is null and answers whether it was found. The cast goes through
// void* because GetProcAddress returns a generic function type.
template <typename T>
bool LookUp(HMODULE module, const char* name, T* proc) {
    *proc = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    return *proc != nullptr;
}

void Dx9LoadMonitorApi() {
    MonitorApi& api = s_monitorApi;
    if (api.loaded)
        return;
    api.loaded = true;
    HMODULE user = GetModuleHandleA("USER32");
    // The chain stops at the first name that is missing, which leaves the later pointers null and
    // available false.
    api.available = user && LookUp(user, "GetSystemMetrics", &api.getSystemMetrics) &&
                    LookUp(user, "MonitorFromWindow", &api.monitorFromWindow) &&
                    LookUp(user, "MonitorFromRect", &api.monitorFromRect) &&
                    LookUp(user, "MonitorFromPoint", &api.monitorFromPoint) &&
                    LookUp(user, "EnumDisplayMonitors", &api.enumDisplayMonitors) &&
                    LookUp(user, "GetMonitorInfoA", &api.getMonitorInfoA) &&
                    LookUp(user, "EnumDisplayDevicesA", &api.enumDisplayDevicesA);
}

int SystemMetric(int index) {
    Dx9LoadMonitorApi();
    return s_monitorApi.available ? s_monitorApi.getSystemMetrics(index) : GetSystemMetrics(index);
}

RECT WorkArea() {
    // Start with the whole primary screen, so there is a usable rectangle if the system call
    // fails; its result is not tested.
    RECT work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

unsigned Metric(Dx9Context* context, unsigned metric, unsigned fallback) {
    // The fallback stands when Dx9GetMetric leaves value untouched; its answer is not looked at
    // here.
    unsigned value = fallback;
    Dx9GetMetric(context, metric, &value);
    return value;
}

// Writes a metric of the context's current mode. Moves and sizes that come in as window messages
// pass raise as 1; values this code computed or queried itself pass 0.
void Report(Dx9Context* context, unsigned metric, unsigned value, unsigned raise) {
    GrDdiDeviceSetModeMetric(context->deviceId, context->devMode, metric, value, raise);
}

Dx9Context* WindowContext(HWND window) {
    return reinterpret_cast<Dx9Context*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Switches between windowed and full screen from the system menu or
// Alt+Enter; a failing switch returns to the mode before.
void SwitchMode(Dx9Context* context, unsigned mode) {
    unsigned previous = context->devMode;
    GrDdiDeviceSetMode(context->deviceId, mode, 0);
    // A true answer means that the mode was applied, and nothing more is needed.
    if (Dx9ApplyState(context, GR_STATE_RESET))
        return;
    // Full screen gets a second try with the refresh rate set to 0. If that fails too, the earlier
    // rate is put back, provided there was one, before the old mode returns.
    if (mode == GR_MODE_FULLSCREEN) {
        unsigned refresh = 0;
        bool hadRefresh = Dx9GetMetric(context, GR_METRIC_REFRESH_RATE, &refresh);
        GrDdiDeviceSetModeMetric(context->deviceId, GR_MODE_FULLSCREEN, GR_METRIC_REFRESH_RATE, 0, 0);
        if (Dx9ApplyState(context, GR_STATE_RESET))
            return;
        if (hadRefresh)
            GrDdiDeviceSetModeMetric(context->deviceId, GR_MODE_FULLSCREEN, GR_METRIC_REFRESH_RATE, refresh, 0);
    }
    GrDdiDeviceSetMode(context->deviceId, previous, 0);
    Dx9ApplyState(context, GR_STATE_RESET);
}

// Pairs a change of system-wide settings with its undoing. On activation the sticky-keys shortcut
// is switched off, so that repeated Shift presses don't bring up its dialog; on deactivation the
// user's settings come back.
void ActivateApp(Dx9Context* context, bool active) {
    if (active) {
        STICKYKEYS keys = {};
        keys.cbSize = sizeof(keys);
        if (SystemParametersInfoW(SPI_GETSTICKYKEYS, sizeof(keys), &keys, 0)) {
            context->savedStickyKeys = keys;
            context->stickyKeysSaved = 0;
            // stickyKeysSaved becomes 1 only if the shortcut was on and turning it off worked. If
            // the user already had it off, nothing is changed and nothing is restored later.
            if (keys.dwFlags & SKF_HOTKEYACTIVE) {
                STICKYKEYS off = keys;
                off.dwFlags &= ~SKF_HOTKEYACTIVE;
                if (SystemParametersInfoW(SPI_SETSTICKYKEYS, sizeof(off), &off, 0))
                    context->stickyKeysSaved = 1;
            }
        }
        // In full screen the pointer is confined to the rectangle Dx9ComputeWindowRect stored
        // last; in any other mode it is set free.
        if (context->devMode == GR_MODE_FULLSCREEN)
            ClipCursor(&context->clientRect);
        else
            ClipCursor(nullptr);
    } else {
        if (context->stickyKeysSaved)
            SystemParametersInfoW(SPI_SETSTICKYKEYS, sizeof(context->savedStickyKeys), &context->savedStickyKeys, 0);
        context->stickyKeysSaved = 0;
        memset(&context->savedStickyKeys, 0, sizeof(context->savedStickyKeys));
        ClipCursor(nullptr);
    }
}

}  // namespace

unsigned Dx9VisibleWindowCount() { return s_visibleWindows; }

void Dx9VisibleWindowAdd(int delta) {
    // The count is unsigned, so taking 1 from 0 would wrap to 4294967295 and the test for the last
    // window would not see zero.
    if (delta < 0 && !s_visibleWindows)
        return;
    s_visibleWindows += delta;
}

// ---------------------------------------------------------------------------
// Monitors
// ---------------------------------------------------------------------------

HMONITOR Dx9MonitorFromWindow(HWND window, DWORD flags) {
    Dx9LoadMonitorApi();
    if (s_monitorApi.available)
        return s_monitorApi.monitorFromWindow(window, flags);
    // With a single known monitor, both "nearest" and "primary" can only mean that one. With other
    // flags the window must really overlap the screen, or the answer is null.
    if (flags == MONITOR_DEFAULTTONEAREST || flags == MONITOR_DEFAULTTOPRIMARY)
        return PRIMARY_MONITOR;
    RECT rect = {};
    // A minimised window's own rectangle lies far off screen, so the overlap is tested with the
    // position it would be restored to.
    if (IsIconic(window)) {
        WINDOWPLACEMENT placement = {};
        placement.length = sizeof(placement);
        GetWindowPlacement(window, &placement);
        rect = placement.rcNormalPosition;
    } else {
        GetWindowRect(window, &rect);
    }
    RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT overlap;
    return IntersectRect(&overlap, &rect, &screen) ? PRIMARY_MONITOR : nullptr;
}

bool Dx9GetMonitorRects(HMONITOR monitor, RECT* monitorRect, RECT* workRect) {
    Dx9LoadMonitorApi();
    // PRIMARY_MONITOR is a made-up handle that the system doesn't know, so it must not reach
    // GetMonitorInfoA; it is answered from the screen metrics below. On a false answer neither
    // output rectangle has been written.
    if (s_monitorApi.available && monitor != PRIMARY_MONITOR) {
        MONITORINFO info = {};
        info.cbSize = sizeof(info);
        if (!monitor || !s_monitorApi.getMonitorInfoA(monitor, &info))
            return false;
        *monitorRect = info.rcMonitor;
        *workRect = info.rcWork;
        return true;
    }
    if (!monitor)
        return false;
    *monitorRect = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    *workRect = WorkArea();
    return true;
}

// ---------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------

bool Dx9CreateWindow(Dx9Context* context) {
    HINSTANCE module = GetModuleHandleW(nullptr);

    // An invisible class cursor of the system cursor size.
    int cx = SystemMetric(SM_CXCURSOR);
    int cy = SystemMetric(SM_CYCURSOR);
    if (cx <= 0 || cy <= 0)
        cx = cy = 32;
    // Bytes in a one-bit row, rounded up to a multiple of four. A width of 32 gives 4 bytes; a
    // width of 48 gives 6, rounded up to 8. The cursor is then created rowBytes * 8 pixels wide,
    // 64 in the second case, so that its rows match the padded buffer.
    unsigned rowBytes = (((unsigned)cx + 7) / 8 + 3) & ~3u;
    uint8_t* planes = static_cast<uint8_t*>(ALLOC(rowBytes * cy * 2, 0));
    // The first plane is the AND mask, the second the XOR mask. All ones followed by all zeros
    // leaves each screen pixel as it was, which makes the cursor invisible.
    memset(planes, 0xFF, rowBytes * cy);
    memset(planes + rowBytes * cy, 0, rowBytes * cy);
    HCURSOR invisible = CreateCursor(module, 0, 0, (int)(rowBytes * 8), cy, planes, planes + rowBytes * cy);
    FREE(planes);

    // A leftover window of the media-centre shell would keep the focus.
    HWND mom = FindWindowA("MOM Class", nullptr);
    if (mom) {
        ShowWindow(mom, SW_HIDE);
        SendMessageA(mom, WM_DESTROY, 0, 0);
        SendMessageA(mom, WM_NCDESTROY, 0, 0);
    }

    HICON icon = LoadIconW(module, MAKEINTRESOURCEW(1));
    if (!icon)
        icon = LoadIconW(nullptr, MAKEINTRESOURCEW(32517));   // IDI_WINLOGO
    // Needed before the window is created, because it gives the initial position and size.
    context->workArea = WorkArea();
    ImeInitialize();
    s_systemVersion = GetVersion();

    WNDCLASSW wc = {};
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = Dx9WindowProc;
    wc.hInstance = module;
    wc.hIcon = icon;
    wc.hCursor = invisible;
    wc.lpszClassName = DX9_WINDOW_CLASS_W;
    // The result is not tested: once the class is registered, a further call fails and
    // CreateWindowExW uses the class that exists.
    RegisterClassW(&wc);

    wchar_t title[256];
    StrAnsiToWide(title, GrDdiDeviceGetTitle(context->deviceId), 256);
    // Makes sure the title is terminated, even when the converted text fills the buffer.
    title[255] = 0;
    const RECT& work = context->workArea;
    // The last argument reaches WM_CREATE as lpCreateParams. The style lacks WS_VISIBLE, so the
    // window starts hidden. Messages sent during this call find devWindow still unset, since it is
    // assigned only on return.
    context->devWindow = CreateWindowExW(0, DX9_WINDOW_CLASS_W, title, WS_OVERLAPPEDWINDOW, work.left, work.top,
                                         work.right - work.left, work.bottom - work.top, nullptr, nullptr, module,
                                         context);
    if (invisible)
        DestroyCursor(invisible);
    if (!context->devWindow)
        return false;
    ImeAttachWindow(context->devWindow);

    // Measures the frame of an ordinary overlapped window by comparing outer and client rectangles
    // in screen coordinates. An outer left edge of 100 and a client left edge of 108 give a left
    // margin of 8. Dx9PlaceWindow adds these margins back, and Dx9ComputeWindowRect uses the top
    // one to keep the title bar in reach.
    RECT window, client;
    GetWindowRect(context->devWindow, &window);
    GetClientRect(context->devWindow, &client);
    MapWindowPoints(context->devWindow, nullptr, reinterpret_cast<POINT*>(&client), 2);
    context->frameMargins.left = client.left - window.left;
    context->frameMargins.top = client.top - window.top;
    context->frameMargins.right = window.right - client.right;
    context->frameMargins.bottom = window.bottom - client.bottom;
    return true;
}

// ---------------------------------------------------------------------------
// Window procedure
// ---------------------------------------------------------------------------

LRESULT CALLBACK Dx9WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The precision found on entry is put back at the end. Cases therefore leave with break and
    // not with return, which would skip the restoring call.
    unsigned precision = MathSetFpuPrecision(0);
    // Null until WM_CREATE has stored the context, and some messages arrive before that, so the
    // cases test it.
    Dx9Context* context = WindowContext(window);
    LRESULT answer = 0;
    bool useDefault = true;

    switch (message) {
        case WM_CREATE: {
            const CREATESTRUCTW* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            context = static_cast<Dx9Context*>(create->lpCreateParams);
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(context));
            // Reads the adapter ordinal and devMode, so both must be set in the context before
            // Dx9CreateWindow runs.
            if (context)
                Dx9QueryDesktop(context);
            break;
        }
        case WM_DESTROY:
            ImeDetachWindow(window);
            if (context) {
                // Setting the mode to hidden along with the decrement makes sure that this window
                // is counted down only once.
                if (context->devMode != GR_MODE_HIDDEN) {
                    context->devMode = GR_MODE_HIDDEN;
                    Dx9VisibleWindowAdd(-1);
                    if (!s_visibleWindows) {
                        SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
                        PostQuitMessage(0);
                    }
                }
                // Dx9WindowCommand asserts this null after DestroyWindow. It also keeps the
                // destroy message itself from going to the input layer below.
                context->devWindow = nullptr;
                context->monitor = nullptr;
                ClipCursor(nullptr);
            }
            break;
        case WM_MOVE:
            // Minimising moves the window to a parking position off screen, which must not replace
            // the remembered one.
            if (context && !Dx9IsUpdating() && !IsIconic(window)) {
                // The cast through short keeps the sign, since monitors left of or above the
                // primary have negative coordinates: 0xFFF6 becomes -10, not 65526. The metric is
                // stored unsigned and cast back to int when read.
                Report(context, GR_METRIC_WINDOW_X, (unsigned)(int)(short)LOWORD(lParam), 1);
                Report(context, GR_METRIC_WINDOW_Y, (unsigned)(int)(short)HIWORD(lParam), 1);
                if (context->devMode == GR_MODE_WINDOWED) {
                    HMONITOR monitor = Dx9MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
                    // On reaching another monitor the width is reported again with its old value.
                    // context->monitor is left alone here; Dx9ComputeWindowRect stores the new
                    // one.
                    if (monitor != context->monitor)
                        Report(context, GR_METRIC_WIDTH, Metric(context, GR_METRIC_WIDTH, 0), 1);
                }
            }
            break;
        case WM_SIZE:
            // A minimised window reports an empty client area, which must not become the size.
            // SIZE_MAXIMIZED is what Dx9PlaceWindow sends in full screen, so excluding it keeps
            // that message from being reported back as a user's resize.
            if (context && wParam != SIZE_MINIMIZED && wParam != SIZE_MAXIMIZED && !Dx9IsUpdating()) {
                Report(context, GR_METRIC_WIDTH, LOWORD(lParam), 1);
                Report(context, GR_METRIC_HEIGHT, HIWORD(lParam), 1);
            }
            break;
        case WM_CLOSE:
            // Closing goes to the game as input; the window stays.
            useDefault = false;
            break;
        case WM_ERASEBKGND:
            // A nonzero answer tells the system that the background is done, so GDI doesn't paint
            // over the presented picture.
            answer = 1;
            useDefault = false;
            break;
        case WM_ACTIVATEAPP:
            if (context)
                ActivateApp(context, wParam != 0);
            break;
        case WM_SETCURSOR:
            // DefWindowProcW would set the class cursor here. Adapters with this flag skip that,
            // and WM_MOUSEMOVE sets the cursor instead.
            if (context && (context->adapter.compatFlags & COMPAT_NO_SETCURSOR))
                useDefault = false;
            break;
        case WM_DISPLAYCHANGE:
            if (context) {
                if (context->devMode == GR_MODE_WINDOWED) {
                    const unsigned bits = GR_STATE_SIZE | GR_STATE_METRIC1 | GR_STATE_COLOR_BITS;
                    // During an update the bits are only collected in pendingFlags, which avoids
                    // starting a second state change inside the first.
                    if (Dx9IsUpdating())
                        context->pendingFlags |= bits;
                    else
                        Dx9ApplyState(context, bits);
                } else if (context->devMode == GR_MODE_FULLSCREEN) {
                    Dx9QueryDesktop(context);
                }
            }
            break;
        case WM_NCHITTEST:
            if (context && context->devMode == GR_MODE_FULLSCREEN) {
                // The whole window counts as client area in full screen, so no edge or caption can
                // start a move or resize.
                answer = HTCLIENT;
                useDefault = false;
            }
            break;
        case WM_SYSCOMMAND:
            if (!context)
                break;
            // The system uses the low four bits of the command itself, so they are masked off: a
            // double click on the caption sends 0xF032, which still matches SC_MAXIMIZE, 0xF030.
            // Maximising means going to full screen here.
            if ((wParam & 0xFFF0) == SC_MAXIMIZE) {
                if (IsIconic(window))
                    ShowWindow(window, SW_RESTORE);
                unsigned previous = context->devMode;
                GrDdiDeviceSetMode(context->deviceId, GR_MODE_FULLSCREEN, 0);
                // Unlike SwitchMode, this path goes straight back to the previous mode, without a
                // second try at refresh rate 0.
                if (!Dx9ApplyState(context, GR_STATE_RESET)) {
                    GrDdiDeviceSetMode(context->deviceId, previous, 0);
                    Dx9ApplyState(context, GR_STATE_RESET);
                }
                useDefault = false;
            } else if ((wParam & 0xFFF0) == SC_KEYMENU) {
                if (lParam == VK_RETURN) {
                    if (context->devMode == GR_MODE_WINDOWED)
                        SwitchMode(context, GR_MODE_FULLSCREEN);
                    else if (context->devMode == GR_MODE_FULLSCREEN)
                        SwitchMode(context, GR_MODE_WINDOWED);
                }
                // Applies to every key-menu command and not just Alt+Enter, so pressing Alt
                // doesn't put the window into menu mode, which would hold up the message loop.
                useDefault = false;
            }
            break;
        case WM_CHAR:
            // Tab and Shift+Tab page through the performance graphs.
            if (context && context->perfDisplay && wParam == '\t')
                Dx9PerfSelectGraph(context->perfDisplay, GetKeyState(VK_SHIFT) >= 0);
            break;
        case WM_SYSCHAR:
            // Alt with a digit or letter flips a toggle of the shown graph.
            if (context && context->perfDisplay)
                Dx9PerfKey(context->perfDisplay, (unsigned)wParam);
            break;
        case WM_MOUSEMOVE:
            if (context && context->cursor)
                SetCursor(context->cursor);
            break;
        default:
            break;
    }

    // The input layer also sees messages that a case above has already settled. It can suppress
    // the default handling but doesn't change the answer. Messages before creation finishes, after
    // destruction or in hidden mode don't reach it.
    if (context && context->devWindow && context->devMode != GR_MODE_HIDDEN) {
        if (OsInputOnWindowMessage(window, message, wParam, lParam))
            useDefault = false;
    }
    // Replaces any answer set above, so a case that wants its own answer must clear useDefault as
    // well.
    if (useDefault)
        answer = DefWindowProcW(window, message, wParam, lParam);
    MathSetFpuPrecision(precision);
    return answer;
}

// ---------------------------------------------------------------------------
// Desktop, client rectangle and placement
// ---------------------------------------------------------------------------

void Dx9QueryDesktop(Dx9Context* context) {
    IDirect3D9* d3d = Dx9BindGet();
    D3DDISPLAYMODE mode = {};
    HRESULT hr = d3d ? d3d->GetAdapterDisplayMode(context->adapter.ordinal, &mode) : D3DERR_NOTAVAILABLE;
    // A lost device can't tell its mode, so a plain 1024 x 768 32-bit desktop is assumed. Other
    // failures are asserted and use the size of the primary screen.
    if (hr == D3DERR_DEVICELOST) {
        mode.Width = 1024;
        mode.Height = 768;
        mode.RefreshRate = 0;
        mode.Format = D3DFMT_X8R8G8B8;
    } else if (FAILED(hr)) {
        DX9_ASSERT_RESULT(hr);
        mode.Width = GetSystemMetrics(SM_CXSCREEN);
        mode.Height = GetSystemMetrics(SM_CYSCREEN);
        mode.Format = D3DFMT_X8R8G8B8;
    }
    context->desktopWidth = mode.Width;
    context->desktopHeight = mode.Height;
    context->desktopRefresh = mode.RefreshRate;
    context->desktopFormat = mode.Format;
    context->workArea = WorkArea();
    Report(context, GR_METRIC_DESKTOP_REFRESH, mode.RefreshRate, 0);
}

// Works out the client rectangle, not the outer one, in screen coordinates. Starting values come
// from the mode, the width and height metrics override them, and windowed mode then clamps the
// result. Full screen keeps x and y at 0, which Dx9PlaceWindow asserts.
void Dx9ComputeWindowRect(Dx9Context* context, unsigned bits) {
    int x = 0, y = 0, width = 256, height = 256;
    if (context->devMode == GR_MODE_FULLSCREEN) {
        width = (int)context->desktopWidth;
        height = (int)context->desktopHeight;
    } else if (context->devMode == GR_MODE_WINDOWED) {
        RECT client = {};
        if (context->devWindow && GetClientRect(context->devWindow, &client)) {
            width = client.right - client.left;
            height = client.bottom - client.top;
        }
        x = (int)Metric(context, GR_METRIC_WINDOW_X, 0);
        y = (int)Metric(context, GR_METRIC_WINDOW_Y, 0);
    }
    unsigned value;
    if (Dx9GetMetric(context, GR_METRIC_WIDTH, &value))
        width = (int)value;
    if (Dx9GetMetric(context, GR_METRIC_HEIGHT, &value))
        height = (int)value;

    HWND parent = GrDdiDeviceGetParentWindow(context->deviceId);
    unsigned fill = Metric(context, GR_METRIC_WINDOW_FILL, 0);
    HMONITOR monitor = context->devWindow ? Dx9MonitorFromWindow(context->devWindow, MONITOR_DEFAULTTONEAREST)
                                          : nullptr;
    context->monitor = monitor;

    if (context->devMode == GR_MODE_WINDOWED) {
        RECT monitorRect, work;
        bool found = Dx9GetMonitorRects(monitor, &monitorRect, &work);
        if (!found) {
            monitorRect = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
            work = context->workArea;
        }
        // Fill 1 covers the monitor's work area, fill 2 the whole monitor including the taskbar.
        // Both discard the requested position and size.
        if (fill == 1 || fill == 2) {
            const RECT& area = fill == 1 ? work : monitorRect;
            x = area.left;
            y = area.top;
            width = area.right - area.left;
            height = area.bottom - area.top;
        } else {
            // y is the top of the client area, so the title bar needs this much room above it. A
            // child window has no frame and needs none.
            int topMargin = parent ? 0 : context->frameMargins.top;
            int workWidth = work.right - work.left;
            int desktopWorkWidth = context->workArea.right - context->workArea.left;
            // The limit is the wider of this monitor's work area and the one in the context, so a
            // window on a narrow monitor may be wider than that monitor.
            int maxWidth = workWidth > desktopWorkWidth ? workWidth : desktopWorkWidth;
            if (width > maxWidth)
                width = maxWidth;
            if (height > work.bottom - work.top - topMargin)
                height = work.bottom - work.top - topMargin;
            // Only reached when the fill is neither 1 nor 2. A change of the fill setting then
            // puts the window in the corner of the work area instead of at its old position.
            if (bits & GR_STATE_WINDOW_FILL) {
                x = work.left;
                y = work.top + topMargin;
            } else if (found) {
                // Keeps a strip as wide as topMargin on the monitor. With a work area from 0 to
                // 1920, a margin of 31 and a width of 800, x may run from -769 to 1889. The limits
                // on y keep the title bar from going above the work area or wholly below it.
                if (x < work.left + topMargin - width)
                    x = work.left + topMargin - width;
                if (x > work.right - topMargin)
                    x = work.right - topMargin;
                if (y < work.top + topMargin)
                    y = work.top + topMargin;
                if (y > work.bottom)
                    y = work.bottom;
            }
        }
    }
    // A metric with its top bit set reads as a negative int, and a low work area less the margin
    // can also fall below zero. Either becomes an empty rectangle, not an inverted one.
    if (width < 0)
        width = 0;
    if (height < 0)
        height = 0;
    context->clientRect = {x, y, x + width, y + height};
    // The clamped values replace the requested ones, because Dx9PlaceWindow reads the metrics and
    // not clientRect.
    Report(context, GR_METRIC_WINDOW_X, (unsigned)x, 0);
    Report(context, GR_METRIC_WINDOW_Y, (unsigned)y, 0);
    Report(context, GR_METRIC_WIDTH, (unsigned)width, 0);
    Report(context, GR_METRIC_HEIGHT, (unsigned)height, 0);
}

void Dx9PlaceWindow(Dx9Context* context) {
    if (context->devMode == GR_MODE_HIDDEN || !context->devWindow)
        return;
    int x = (int)Metric(context, GR_METRIC_WINDOW_X, 0);
    int y = (int)Metric(context, GR_METRIC_WINDOW_Y, 0);
    int width = (int)Metric(context, GR_METRIC_WIDTH, 0);
    int height = (int)Metric(context, GR_METRIC_HEIGHT, 0);
    if (context->devMode == GR_MODE_FULLSCREEN) {
        ASSERT(!x);
        ASSERT(!y);
        // Nothing is moved in full screen. The message passes the size on through Dx9WindowProc,
        // and SIZE_MAXIMIZED keeps it out of the metrics.
        SendMessageW(context->devWindow, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(width, height));
        return;
    }
    RECT rect = {x, y, x + width, y + height};
    HWND parent = GrDdiDeviceGetParentWindow(context->deviceId);
    // MoveWindow wants the outer rectangle while the metrics describe the client area. With x at
    // 100, a width of 800 and side margins of 8, the window spans 92 to 908. Child and filling
    // windows have no frame, so their two rectangles are the same.
    if (!parent && !Metric(context, GR_METRIC_WINDOW_FILL, 0)) {
        rect.left -= context->frameMargins.left;
        rect.top -= context->frameMargins.top;
        rect.right += context->frameMargins.right;
        rect.bottom += context->frameMargins.bottom;
    }
    MoveWindow(context->devWindow, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

void Dx9SetWindowStyle(Dx9Context* context) {
    HWND window = context->devWindow;
    if (!window || context->devMode == GR_MODE_HIDDEN)
        return;
    // Only the visibility survives; every other style bit is chosen anew below, so nothing lingers
    // from the previous mode.
    LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE;
    HWND parent = GrDdiDeviceGetParentWindow(context->deviceId);
    HWND order = HWND_NOTOPMOST;
    if (parent) {
        style |= WS_CHILD;
        SetParent(window, parent);
    } else if (context->devMode == GR_MODE_FULLSCREEN) {
        style |= WS_POPUP | WS_SYSMENU;
        order = HWND_TOPMOST;
    } else {
        style |= Metric(context, GR_METRIC_WINDOW_FILL, 0) ? WS_POPUP : WS_OVERLAPPEDWINDOW;
        ClipCursor(nullptr);
    }
    SetWindowLongPtrW(window, GWL_STYLE, style);
    // SWP_FRAMECHANGED is needed because the system keeps the old frame until told that the style
    // changed. Position and size are left to Dx9PlaceWindow.
    SetWindowPos(window, order, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// ---------------------------------------------------------------------------
// Hardware cursor
// ---------------------------------------------------------------------------

HCURSOR Dx9CursorFromPixels(const uint8_t* alpha, void* color, unsigned colorBits, int hotX, int hotY) {
    const unsigned SIZE = 32;
    uint8_t mask[SIZE * 4];
    memset(mask, 0, sizeof(mask));
    for (unsigned row = 0; row < SIZE; ++row) {
        for (unsigned col = 0; col < SIZE; ++col) {
            // Alpha becomes a yes-or-no choice: 128 and above is opaque, anything lower
            // transparent.
            if (alpha[row * SIZE + col] >= 128)
                continue;
            // A set mask bit keeps the screen pixel, with the leftmost pixel in the highest bit.
            // Row 3, column 10 lands in byte 3 * 4 + 1 = 13 with the bit 0x80 >> 2 = 0x20. The
            // colour must be cleared too, since it is combined with the screen by XOR there; this
            // changes the caller's buffer.
            mask[row * 4 + col / 8] |= (uint8_t)(0x80 >> (col % 8));
            if (colorBits == 32)
                static_cast<uint32_t*>(color)[row * SIZE + col] = 0;
            else
                static_cast<uint16_t*>(color)[row * SIZE + col] = 0;
        }
    }
    HBITMAP maskBitmap = CreateBitmap(SIZE, SIZE, 1, 1, mask);
    HBITMAP colorBitmap = CreateBitmap(SIZE, SIZE, 1, colorBits, color);
    HCURSOR cursor = nullptr;
    if (maskBitmap && colorBitmap) {
        ICONINFO info = {};
        info.fIcon = FALSE;
        info.xHotspot = (DWORD)hotX;
        info.yHotspot = (DWORD)hotY;
        info.hbmMask = maskBitmap;
        info.hbmColor = colorBitmap;
        cursor = (HCURSOR)CreateIconIndirect(&info);
    }
    // CreateIconIndirect copies both bitmaps, so they are deleted whether or not it succeeded. The
    // cursor returned belongs to the caller.
    if (maskBitmap)
        DeleteObject(maskBitmap);
    if (colorBitmap)
        DeleteObject(colorBitmap);
    return cursor;
}

void Dx9DestroyCursor(Dx9Context* context) {
    if (!context->cursor)
        return;
    // The cursor is taken out of the window class and off the screen first, because a cursor must
    // not be destroyed while in use.
    if (context->devWindow)
        SetClassLongPtrW(context->devWindow, GCLP_HCURSOR, 0);
    if (GetCursor() == context->cursor)
        SetCursor(nullptr);
    DestroyCursor(context->cursor);
    context->cursor = nullptr;
}

void Dx9BuildCursor(Dx9Context* context) {
    // The old cursor goes first, so each early return below leaves the context without one.
    // Passing DDI_INVALID_ID is thus the way to remove the cursor.
    Dx9DestroyCursor(context);
    if (context->cursorTextureId == DDI_INVALID_ID)
        return;
    // The picture is the texture's top level, which must be exactly 32 x 32:
    // the conversion writes a whole level into buffers of that size.
    if (!DdiTextureIsValid(context->cursorTextureId)) {
        LogMsg(2, "Cursor texture %u does not exist\n", context->cursorTextureId);
        return;
    }
    Coord2u dims = {0, 0};
    unsigned levels = 0, flags = 0;
    DdiTextureGetDesc(context->cursorTextureId, &dims, &levels, &flags);
    if (dims.x != 32 || dims.y != 32 || DdiTextureGetType(context->cursorTextureId) != DDI_TEXTURE_2D) {
        LogMsg(2, "Cursor texture %u is %u x %u, not 32 x 32\n", context->cursorTextureId, dims.x, dims.y);
        return;
    }
    // A zero modeFormat is D3DFMT_UNKNOWN, meaning that no mode format is set, and the desktop's
    // is used.
    D3DFORMAT display = context->modeFormat ? context->modeFormat : context->desktopFormat;
    bool wide = display == D3DFMT_R8G8B8 || display == D3DFMT_A8R8G8B8 || display == D3DFMT_X8R8G8B8;
    uint8_t alpha[32 * 32] = {};
    uint32_t color[32 * 32] = {};
    // The texture is converted twice, once for its alpha and once for its colour. The fourth
    // argument is the bytes in a row of 32 pixels: 32 for alpha, 128 for 32-bit colour and 64 for
    // 16-bit. The colour buffer is sized for the larger case.
    DdiTextureBlt(context->cursorTextureId, alpha, GR_FORMAT_A_8, 32, 0);
    DdiTextureBlt(context->cursorTextureId, color, wide ? GR_FORMAT_ARGB_8888 : GR_FORMAT_RGB_565, wide ? 128 : 64,
                  0);
    HCURSOR cursor = Dx9CursorFromPixels(alpha, color, wide ? 32 : 16, context->cursorHotX, context->cursorHotY);
    if (!cursor) {
        LogMsg(2, "Cursor of texture %u could not be made\n", context->cursorTextureId);
        return;
    }
    context->cursor = cursor;
    SetCursor(cursor);
    // Makes it the class cursor too, so the default handling of WM_SETCURSOR picks it instead of
    // the invisible one.
    if (context->devWindow)
        SetClassLongPtrW(context->devWindow, GCLP_HCURSOR, (LONG_PTR)cursor);
}

// ---------------------------------------------------------------------------
// Window commands
// ---------------------------------------------------------------------------

int Dx9WindowCommand(Dx9Context* context, const GrDdiCommand* record) {
    switch (record->type) {
        case DDI_CMD_GET_WINDOW: {
            const GrDdiCmdGetWindow* cmd = reinterpret_cast<const GrDdiCmdGetWindow*>(record);
            if (!Dx9BindGet()) {
                AssertFail("d3d", __FILE__, __LINE__);
                return DDI_ERR_NO_D3D;
            }
            // Without a context the command still succeeds and hands back a null window.
            if (cmd->window)
                *cmd->window = context ? context->devWindow : nullptr;
            return DDI_OK;
        }
        case DDI_CMD_DESTROY_WINDOW:
            if (context && context->devWindow) {
                DestroyWindow(context->devWindow);
                // DestroyWindow sends WM_DESTROY before it returns, and Dx9WindowProc clears
                // devWindow there.
                ASSERT(!context->devWindow);
            }
            return DDI_OK;
        case DDI_CMD_CURSOR: {
            const GrDdiCmdCursor* cmd = reinterpret_cast<const GrDdiCmdCursor*>(record);
            if (!context)
                return DDI_ERR_NO_DEVICE;
            if (!(context->adapter.caps & DX9_CAP_HAL))
                return DDI_ERR_UNAVAILABLE;
            context->cursorTextureId = cmd->textureId;
            context->cursorHotX = cmd->hotSpotX;
            context->cursorHotY = cmd->hotSpotY;
            // A failed build is only logged; the command answers DDI_OK regardless, and the
            // context has no cursor.
            Dx9BuildCursor(context);
            return DDI_OK;
        }
        case DDI_CMD_IME: {
            const GrDdiCmdIme* cmd = reinterpret_cast<const GrDdiCmdIme*>(record);
            // An unknown command is asserted and dropped before it can reach ImeCommand, yet still
            // answers DDI_OK.
            if (cmd->command >= DDI_IME_COMMANDS) {
                AssertFail("No valid case for switch variable 'command'", __FILE__, __LINE__);
                return DDI_OK;
            }
            // Input-method operations act on the device window through the
            // platform's input-method support; without a window nothing
            // happens.
            if (context && context->devWindow)
                ImeCommand(context->devWindow, cmd->command, cmd->a, cmd->b);
            return DDI_OK;
        }
        default:
            return DDI_ERR_FAILED;
    }
}
