// Screen harness: see screentest.h.  The set-up follows the frame system's
// own start on a device (FrameInitialize, the window's size arriving as an
// event and switching rendering on); input takes the window's message path,
// with the real pointer moved first so that the window's own tracking
// agrees with the test's points.
#include "support/screentest.h"

#include <math.h>

#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/osinput.h"
#include "base/rtl/handle.h"
#include "base/services/url.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/event/eventint.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameform.h"
#include "engine/frame/frameint.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framesys.h"
#include "engine/frame/frametext.h"
#include "engine/gr/dx9/dx9int.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grint.h"
#include "engine/gr/grtrans.h"
#include "engine/text/text.h"
#include "qv/pref/prapi.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlsmall.h"
#include "qv/ui/uictlurl.h"
#include "support/testbmp.h"
#include "tests/engine/event/eventtest.h"
#include "tests/engine/gr/fnt/glyphwriter.h"
#include "tests/engine/gr/grtextest.h"

namespace {

ScreenTest* s_screen;

unsigned s_probedKey;
int KeyProbeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_KEY_DOWN && param1)
        s_probedKey = reinterpret_cast<const FrameKeyRecord*>(param1)->key;
    return FrameDefProc(hdr, param1, param2);
}

void WriteBytes(const std::wstring& path, const std::vector<uint8_t>& bytes) {
    FILE* file = _wfopen(path.c_str(), L"wb");
    EXPECT_NE(nullptr, file);
    if (file) {
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }
}

}  // namespace

namespace {

// The device the tests of one suite share (see GameWindowTestReleaseDevice).
HGrDevice__* s_keptDevice;
unsigned s_keptWidth, s_keptHeight;

// The pointer is moved before each of the test's mouse messages, and the
// system reports every such move itself, without the buttons the test holds
// (read as a release). Under load the display server's own report of an
// earlier move can even arrive after the test's next message and take the
// pointer back. The test's moves carry a mark; while a test runs, only they
// reach the game window.
const WPARAM TEST_MOVE_MARK = 0x8000;
HHOOK s_moveHook;
HWND s_moveWindow;

// The system's own report that the pointer left the window goes the same
// way: it follows the real pointer, which the display server may not have
// moved yet or which another program's window may cover, and it would take
// the hover away from under the test's pointer.  A test that means the
// pointer to leave says so (MouseLeave).
const WPARAM TEST_LEAVE_MARK = 0x7E57;

LRESULT CALLBACK OnlyTheTestsMoves(int code, WPARAM wParam, LPARAM lParam) {
    MSG* msg = reinterpret_cast<MSG*>(lParam);
    if (code == HC_ACTION && msg && msg->message == WM_MOUSEMOVE && msg->hwnd == s_moveWindow) {
        if (msg->wParam & TEST_MOVE_MARK)
            msg->wParam &= ~TEST_MOVE_MARK;
        else
            msg->message = WM_NULL;
    } else if (code == HC_ACTION && msg && msg->message == WM_MOUSELEAVE && msg->hwnd == s_moveWindow) {
        if (msg->wParam == TEST_LEAVE_MARK)
            msg->wParam = 0;
        else
            msg->message = WM_NULL;
    }
    return CallNextHookEx(s_moveHook, code, wParam, lParam);
}

// Test programs side by side on one display take the activation from each
// other, and a game window deactivated in the middle of a chord releases
// its keys as it should.  While a test runs, a deactivation in favour of
// another program's window does not reach the game window; a test of the
// activation itself lets them through (m_foreignDeactivation).
HWND s_guardWindow;
WNDPROC s_guardedProc;
bool s_letForeignDeactivation;

bool IsOwnWindow(HWND window) {
    DWORD pid = 0;
    return window && GetWindowThreadProcessId(window, &pid) && pid == GetCurrentProcessId();
}

bool IsOwnThread(DWORD threadId) {
    HANDLE thread = threadId ? OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, threadId) : nullptr;
    if (!thread)
        return false;
    bool own = GetProcessIdOfThread(thread) == GetCurrentProcessId();
    CloseHandle(thread);
    return own;
}

bool IsForeignDeactivation(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ACTIVATE:
            return LOWORD(wParam) == WA_INACTIVE && !IsOwnWindow(reinterpret_cast<HWND>(lParam));
        case WM_ACTIVATEAPP:
            return !wParam && !IsOwnThread(static_cast<DWORD>(lParam));
        case WM_KILLFOCUS:
            return !IsOwnWindow(reinterpret_cast<HWND>(wParam));
        default:
            return false;
    }
}

LRESULT CALLBACK KeepActive(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!s_letForeignDeactivation && IsForeignDeactivation(message, wParam, lParam))
        return 0;
    return CallWindowProcW(s_guardedProc, window, message, wParam, lParam);
}

void GuardActivation(HWND window) {
    if (window == s_guardWindow && reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)) == KeepActive)
        return;
    s_guardWindow = window;
    s_guardedProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(KeepActive)));
}

}  // namespace

void GameWindowTestReleaseDevice() {
    if (s_keptDevice)
        HandleClose(s_keptDevice);
    s_keptDevice = nullptr;
    // The last device window posts the quit of the message loop.
    MSG quit;
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

GameWindowTest::GameWindowTest(unsigned width, unsigned height) : m_width(width), m_height(height) {}
GameWindowTest::~GameWindowTest() {}

void GameWindowTest::SetUp() {
    EventOsResetInput();
    // The client's start-up names the address language before any window
    // exists; web links in tips and windows build their addresses with it.
    UrlSetLanguage(0);
    // The transform stacks live as long as the process: the interface's
    // drawing leaves its orthographic projection and view loaded, and a
    // scene that sets its perspective onto what is there drew nothing.
    // Every test starts from the identity.
    for (unsigned transform = 0; transform < GR_TRANSFORMS; ++transform)
        GrTransformLoadIdentity(transform);
    m_context.reset(new EventTestContext(m_now));
    (*m_context)->m_flags |= CONTEXT_FLAG_OS;

    if (s_keptDevice) {
        // Kept only at the size this test asks for, its window unchanged.
        RECT client = {};
        Dx9Context* dx = Dx9ContextGet(IGrDeviceResolve(s_keptDevice)->m_id);
        if (!dx || !dx->devWindow || !GetClientRect(dx->devWindow, &client) || s_keptWidth != m_width ||
            s_keptHeight != m_height || client.right != (LONG)m_width || client.bottom != (LONG)m_height)
            GameWindowTestReleaseDevice();
    }
    m_device = s_keptDevice;
    s_keptDevice = nullptr;
    const bool kept = m_device != nullptr;
    if (!m_device) {
        m_device = GrDeviceCreate(GR_INTERFACE_DX9, 0, nullptr);
        ASSERT_NE(nullptr, m_device);
        GrDeviceSetMode(m_device, GR_MODE_WINDOWED);
        GrDeviceSetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, m_width);
        GrDeviceSetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, m_height);
    }
    FrameInitialize(m_device);
    ASSERT_TRUE(FrameIsInitialized());
    Dx9Context* dx = Dx9ContextGet(IGrDeviceResolve(m_device)->m_id);
    ASSERT_NE(nullptr, dx);
    m_window = dx->devWindow;
    ASSERT_NE(nullptr, m_window);
    s_moveWindow = m_window;
    s_letForeignDeactivation = m_foreignDeactivation;
    GuardActivation(m_window);
    if (!s_moveHook)
        s_moveHook = SetWindowsHookExW(WH_GETMESSAGE, OnlyTheTestsMoves, nullptr, GetCurrentThreadId());
    ASSERT_NE(nullptr, s_moveHook);
    // The window's size arrives as event 37 and switches rendering on; a
    // kept window says its size again, as on a restore.
    if (kept) {
        RECT client;
        GetClientRect(m_window, &client);
        PostMessageW(m_window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    }
    for (int i = 0; i < 20 && !FrameIsRendering(); ++i)
        GameWindowTest::Step();
    ASSERT_TRUE(FrameIsRendering());
    m_root = FrameGetRootSize();
}

void GameWindowTest::TearDown() {
    // Buttons still held go up, as a user's would.
    if (m_context && FrameIsInitialized()) {
        if (m_held & MK_LBUTTON)
            MouseUp(0, 0, 0);
        if (m_held & MK_RBUTTON)
            MouseUp(1, 0, 0);
        if (m_held & MK_MBUTTON)
            MouseUp(2, 0, 0);
    }
    if (FrameIsInitialized()) {
        FrameDragCancel();
        FrameShutdown();
    }
    FrameContentShutdown();
    FrameReleasePendingIds();
    if (EventCloseProc close = EventGetCloseCallback()) {
        EventSetCloseCallback(nullptr);
        close();
    }
    // A test that failed, or changed what the next one would inherit, does
    // not pass its device on.
    if (m_device && m_keepDevice && !HasFailure()) {
        s_keptDevice = m_device;
        s_keptWidth = m_width;
        s_keptHeight = m_height;
    } else if (m_device) {
        HandleClose(m_device);
    }
    m_device = nullptr;
    OsMsg msg = {};
    while (OsInputGetMessage(&msg)) {
        if (msg.data)
            MemFree(msg.data);
        msg = {};
    }
    // The last device window posts the quit of the message loop.
    MSG quit;
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    if (s_moveHook)
        UnhookWindowsHookEx(s_moveHook);
    s_moveHook = nullptr;
    s_moveWindow = nullptr;
    if (m_context) {
        // Not an OS/input context any more: destroying it must not end
        // the run of every context.
        (*m_context)->m_flags &= ~CONTEXT_FLAG_OS;
        m_context.reset();
    }
    EventOsResetInput();
}

// ---- the scene window ----

SceneWindowTest* SceneWindowTest::s_scene;

void SceneWindowTest::SetUp() {
    s_scene = this;
    GameWindowTest::SetUp();
    if (HasFatalFailure())
        return;
    m_frame = FrameCreate(0, 0, 0, SceneProc, nullptr, nullptr);
    ASSERT_NE(0u, m_frame);
    FrameRegisterMessage(m_frame, FRAME_MSG_RENDER);
    FrameRegisterMessage(m_frame, FRAME_MSG_AFTER_RENDER);
}

void SceneWindowTest::TearDown() {
    GameWindowTest::TearDown();
    s_scene = nullptr;
}

int SceneWindowTest::SceneProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    SceneWindowTest* t = s_scene;
    if (t && hdr->msgId == FRAME_MSG_RENDER) {
        t->DrawScene();
    } else if (t && hdr->msgId == FRAME_MSG_AFTER_RENDER && t->m_readBack) {
        t->m_pixels.assign((size_t)t->m_width * t->m_height, 0);
        EXPECT_TRUE(GrDeviceReadPixels(t->m_device, GR_FORMAT_ARGB_8888, Coord2u{t->m_width, t->m_height},
                                       t->m_pixels.data()));
        t->m_readBack = false;
    }
    return FrameDefProc(hdr, param1, param2);
}

ScreenTest::ScreenTest() : GameWindowTest(WIDTH, HEIGHT) {}
ScreenTest::~ScreenTest() {}

void ScreenTest::SetUp() {
    s_screen = this;
    GameWindowTest::SetUp();
    if (HasFatalFailure())
        return;
    // The preferences live as long as the process: the windows' remembered
    // state starts from its defaults, not as an earlier test left it (an
    // inventory left open opened again over a game without one).
    if (PrefIsInitialized())
        for (unsigned window = 0; window < PREF_WINDOWS; ++window)
            PrefResetWindow(window);
    ASSERT_NEAR((float)WIDTH, m_root.w, 0.01f);
    ASSERT_NEAR((float)HEIGHT, m_root.h, 0.01f);

    // Solid glyphs: printable ASCII 6 x 8 in cells of 8 x 12 pixels, the
    // space blank.
    FrameFontResetDefinitions();
    GlyphWriter latin;
    for (wchar_t c = L' '; c <= L'~'; ++c)
        latin.Solid(2, 6, 8, c == L' ' ? 0 : 255);
    std::wstring glyphs = m_dir.file(L"screen.glyph");
    WriteBytes(glyphs, latin.Bytes());
    const wchar_t* names[1] = {glyphs.c_str()};
    FrameFontRange ranges[1] = {{L' ', L'~'}};
    FrameFontExtents extents = {8, 12};
    FrameFontCreate(0, 0, 0, 0, &extents, 1, names, ranges);
    FrameTextSetStyleData(0, 0, 0, 0xFFFFFFFFu, nullptr);

    ASSERT_TRUE(m_strings.Open(m_dir.file(L"Qv.dat"), m_stringsPerFile));

    // The probe clears the back buffer where the world would be drawn and
    // reads it back once the interface is on it.
    m_probe = FrameCreate(0, 0, 0, ProbeProc, nullptr, nullptr);
    ASSERT_NE(0u, m_probe);
    FrameSetMouseFlags(m_probe, 0, 0xFF);
    FrameRegisterMessage(m_probe, FRAME_MSG_RENDER);
    FrameRegisterMessage(m_probe, FRAME_MSG_AFTER_RENDER);

    // The dialog fills the root, so its client units are the root's.
    m_dialog = FrameCreate(0, 0, 0, RecordProc, nullptr, nullptr);
    ASSERT_NE(0u, m_dialog);
    FramePushClass(m_dialog, CtlDefDlgProc, 0);
    FramePointF at = {0, 0};
    FrameSizeF size = {(float)WIDTH, (float)HEIGHT};
    FrameSetPlacementEx(m_dialog, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    Name(m_dialog, "dialog");
    Step();
}

void ScreenTest::TearDown() {
    if (!m_keyRemap.empty() && FrameIsInitialized())
        FrameSetKeyRemapTable(FRAME_KEY_NO_FOCUS, m_keyRemap.data());
    m_keyRemap.clear();
    GameWindowTest::TearDown();
    FrameFontResetDefinitions();
    // The context that held the text state is gone; the archive goes last.
    m_strings.Close();
    s_screen = nullptr;
}

// ---- time ----

void GameWindowTest::Step(unsigned ms) {
    m_now += ms;
    ASSERT_TRUE(m_context->Step(m_now));
}

void ScreenTest::Step(unsigned ms) {
    GameWindowTest::Step(ms);
    TextCacheUpdate(ms);
    TextReleaseFrameBuffers();
}

bool GameWindowTest::StepUntil(const std::function<bool()>& cond, unsigned frames, unsigned ms) {
    for (unsigned i = 0; i < frames; ++i) {
        if (cond())
            return true;
        Step(ms);
    }
    return cond();
}

// ---- frames ----

bool ScreenTest::SettleTexts(unsigned ms) {
    const DWORD start = GetTickCount();
    for (;;) {
        // The archive's workers read the files; a poll takes what they have.
        TextCachePollNow();
        if (!TextPendingDecodes())
            return true;
        if (GetTickCount() - start >= ms)
            break;
        Sleep(1);
    }
    TArray<unsigned> waiting;
    const unsigned pending = TextPendingDecodes(&waiting);
    std::string strings;
    for (unsigned id : waiting)
        strings += (strings.empty() ? "" : ", ") + std::to_string(id);
    ADD_FAILURE() << "texts not decoded after " << ms << " ms: " << pending << " decodes pending ("
                  << FrameTextPendingDecodes() << " of frames), waiting for string "
                  << (strings.empty() ? std::string("none") : strings);
    return false;
}

namespace {
std::wstring ScreenWords(const TArray<wchar_t>& text) {
    return text.Count() ? std::wstring(text.Ptr(), wcsnlen(text.Ptr(), text.Count())) : std::wstring();
}
}  // namespace

std::wstring ScreenTest::TextOf(unsigned frameId) {
    SettleTexts();
    TArray<wchar_t> text;
    CtlTextGetText(frameId, &text);
    return ScreenWords(text);
}

std::wstring ScreenTest::MlTextOf(unsigned frameId) {
    SettleTexts();
    TArray<wchar_t> text;
    CtlTextMlGetText(frameId, &text);
    return ScreenWords(text);
}

std::wstring ScreenTest::LinkTextOf(unsigned frameId) {
    SettleTexts();
    TArray<wchar_t> text;
    FrameSendMessage(frameId, UI_CTL_WEBLINK_MSG_GET_TEXT, (uintptr_t)&text, 0);
    return ScreenWords(text);
}

std::wstring ScreenTest::HeaderTextOf(unsigned frameId) {
    SettleTexts();
    TArray<wchar_t> text;
    FrameSendMessage(frameId, UI_CTL_GROUP_HEADER_MSG_GET_NAME, 0, (uintptr_t)&text);
    return ScreenWords(text);
}

void ScreenTest::MapKey(unsigned scan, unsigned action) {
    s_probedKey = 0;
    unsigned probe = Create("probe", KeyProbeProc, {0, 0, 1, 1});
    FrameSetFocus(probe);
    Key(scan);
    Step();
    FrameDestroy(probe);
    ASSERT_NE(0u, s_probedKey);
    ASSERT_LT(s_probedKey, (unsigned)FRAME_KEY_NO_FOCUS);
    std::vector<unsigned> table(FRAME_KEY_NO_FOCUS);
    FrameGetKeyRemapTable(FRAME_KEY_NO_FOCUS, table.data());
    if (m_keyRemap.empty())
        m_keyRemap = table;
    table[s_probedKey] = action;
    FrameSetKeyRemapTable(FRAME_KEY_NO_FOCUS, table.data());
}

unsigned ScreenTest::Create(const char* name, FRAMEPROC proc, FrameRectF rect, unsigned styles, void* createParam,
                            unsigned parent, unsigned childId) {
    unsigned id = FrameCreate(parent ? parent : m_dialog, styles, childId, proc, createParam, nullptr);
    EXPECT_NE(0u, id) << name;
    if (!id)
        return 0;
    FramePointF at = {rect.x0, rect.y0};
    FrameSizeF size = {rect.x1 - rect.x0, rect.y1 - rect.y0};
    FrameSetPlacementEx(id, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    Name(id, name);
    return id;
}

void ScreenTest::Name(unsigned frameId, const char* name) {
    m_names[frameId] = name;
}

std::string ScreenTest::NameOf(unsigned frameId) const {
    auto it = m_names.find(frameId);
    if (it != m_names.end())
        return it->second;
    return "#" + std::to_string(FrameGetChildId(frameId));
}

void ScreenTest::Record(unsigned frameId) {
    FramePushClass(frameId, RecordProc, 0);
}

std::string ScreenTest::Trace() {
    std::string text;
    for (const std::string& line : m_trace)
        text += (text.empty() ? "" : " ") + line;
    m_trace.clear();
    m_notifications.clear();
    return text;
}

FrameRectF ScreenTest::RectOf(unsigned frameId) {
    return FrameGetRecord(frameId) ? FrameGetRecord(frameId)->m_rect.m_frameRect : FrameRectF{0, 0, 0, 0};
}

FramePointF ScreenTest::CentreOf(unsigned frameId) {
    FrameRectF r = RectOf(frameId);
    return {(r.x0 + r.x1) * 0.5f, (r.y0 + r.y1) * 0.5f};
}

int ScreenTest::RecordProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_NOTIFY_CHILD && s_screen && param1) {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        // The trace holds the controls' notifications; the frame system's
        // own (created, destroyed, layout, mouse press) stay in the list.
        if (n->notifyId >= FRAME_NOTIFY_EX) {
            s_screen->m_trace.push_back(s_screen->NameOf(n->frameId) + ":" + std::to_string(n->notifyId) + ":" +
                                        std::to_string((intptr_t)n->param1) + ":" +
                                        std::to_string((intptr_t)n->param2));
        }
        s_screen->m_notifications.push_back({n->frameId, n->childId, n->notifyId, n->param1, n->param2});
        if (s_screen->m_onNotify)
            s_screen->m_onNotify(*n);
    }
    return FrameDefProc(hdr, param1, param2);
}

int ScreenTest::ProbeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (s_screen && hdr->msgId == FRAME_MSG_RENDER) {
        uint32_t clear = CLEAR;
        GrDeviceClear(s_screen->m_device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH | DDI_CLEAR_STENCIL, &clear);
    } else if (s_screen && hdr->msgId == FRAME_MSG_AFTER_RENDER && s_screen->m_readBack) {
        s_screen->m_pixels.assign(WIDTH * HEIGHT, 0xDEADBEEF);
        EXPECT_TRUE(GrDeviceReadPixels(s_screen->m_device, GR_FORMAT_ARGB_8888, Coord2u{WIDTH, HEIGHT},
                                       s_screen->m_pixels.data()));
        s_screen->m_readBack = false;
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- input ----

POINT GameWindowTest::Pixel(float x, float y) const {
    POINT pt = {(LONG)lroundf(x / m_root.w * m_width), (LONG)lroundf((1.0f - y / m_root.h) * m_height - 1.0f)};
    return pt;
}

FramePointF GameWindowTest::Units(POINT pt) const {
    return {(float)pt.x / m_width * m_root.w, (1.0f - (float)(pt.y + 1) / m_height) * m_root.h};
}

void GameWindowTest::PostMouse(UINT message, float x, float y, WPARAM wParam) {
    POINT pt = Pixel(x, y);
    POINT screen = pt;
    ClientToScreen(m_window, &screen);
    POINT current = {};
    GetCursorPos(&current);
    if (current.x != screen.x || current.y != screen.y)
        SetCursorPos(screen.x, screen.y);
    if (message == WM_MOUSEMOVE)
        wParam |= TEST_MOVE_MARK;
    // The wheel reports screen coordinates.
    POINT at = message == WM_MOUSEWHEEL ? screen : pt;
    PostMessageW(m_window, message, wParam, MAKELPARAM(at.x, at.y));
    Step();
}

void GameWindowTest::MouseMove(float x, float y) {
    PostMouse(WM_MOUSEMOVE, x, y, m_held);
}

void GameWindowTest::MouseLeave() {
    PostMessageW(m_window, WM_MOUSELEAVE, TEST_LEAVE_MARK, 0);
    Step();
}

void GameWindowTest::MouseDownMsg(UINT message, WPARAM bit, float x, float y) {
    m_held |= bit;
    PostMouse(message, x, y, m_held);
}

void GameWindowTest::MouseUpMsg(UINT message, WPARAM bit, float x, float y) {
    m_held &= ~bit;
    PostMouse(message, x, y, m_held);
}

void GameWindowTest::MouseDown(unsigned button, float x, float y) {
    static const UINT msgs[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static const WPARAM bits[3] = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON};
    if (button <= 2)
        MouseDownMsg(msgs[button], bits[button], x, y);
}

void GameWindowTest::MouseUp(unsigned button, float x, float y) {
    static const UINT msgs[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    static const WPARAM bits[3] = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON};
    if (button <= 2)
        MouseUpMsg(msgs[button], bits[button], x, y);
}

void GameWindowTest::Drag(FramePointF from, FramePointF to, unsigned moves) {
    MouseDown(0, from.x, from.y);
    for (unsigned i = 1; i <= moves; ++i)
        MouseMove(from.x + (to.x - from.x) * i / moves, from.y + (to.y - from.y) * i / moves);
    MouseUp(0, to.x, to.y);
    Step();
}

void GameWindowTest::Wheel(int clicks, float x, float y) {
    PostMouse(WM_MOUSEWHEEL, x, y, MAKEWPARAM(m_held, (short)(clicks * WHEEL_DELTA)));
}

static unsigned ModifierOfScan(unsigned scan) {
    if (scan == SCAN_ALT)
        return SCREEN_ALT;
    if (scan == SCAN_CTRL)
        return SCREEN_CTRL;
    return scan == SCAN_SHIFT ? (unsigned)SCREEN_SHIFT : 0u;
}

void GameWindowTest::PostKey(unsigned scan, bool down, bool repeat) {
    UINT vkey = MapVirtualKeyW(scan & 0xFF, MAPVK_VSC_TO_VK);
    bool alt = (m_keysDown & SCREEN_ALT) != 0 || (scan == SCAN_ALT && !down);
    UINT message = alt || scan == SCAN_ALT ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    LPARAM lParam = 1 | (LPARAM)(scan & 0xFF) << 16;
    if (scan & 0x100)
        lParam |= 0x01000000;
    if (alt && scan != SCAN_ALT)
        lParam |= 0x20000000;
    if (repeat || !down)
        lParam |= 0x40000000;
    if (!down)
        lParam |= (LPARAM)0x80000000u;
    PostMessageW(m_window, message, vkey, lParam);
    unsigned modifier = ModifierOfScan(scan);
    m_keysDown = down ? m_keysDown | modifier : m_keysDown & ~modifier;
}

// Other programs' windows on the same display may take the activation
// (tests run side by side); a deactivated game window releases every key,
// as it should, so keys go in only while it is the active window.
bool GameWindowTest::EnsureActive(int tries) {
    for (int i = 0; i < tries && GetForegroundWindow() != m_window; ++i) {
        SetForegroundWindow(m_window);
        Step();
    }
    return GetForegroundWindow() == m_window;
}

void GameWindowTest::KeyDown(unsigned scan, bool repeat) {
    EnsureActive();
    PostKey(scan, true, repeat);
    Step();
}

void GameWindowTest::KeyUp(unsigned scan) {
    EnsureActive();
    PostKey(scan, false, false);
    Step();
}

// The whole chord is posted before one step, so that it is pumped in one
// go.
void GameWindowTest::Key(unsigned scan, unsigned modifiers) {
    static const struct {
        unsigned bit, scan;
    } mods[3] = {{SCREEN_CTRL, SCAN_CTRL}, {SCREEN_ALT, SCAN_ALT}, {SCREEN_SHIFT, SCAN_SHIFT}};
    EnsureActive();
    for (const auto& m : mods) {
        if (modifiers & m.bit)
            PostKey(m.scan, true, false);
    }
    PostKey(scan, true, false);
    PostKey(scan, false, false);
    for (int i = 2; i >= 0; --i) {
        if (modifiers & mods[i].bit)
            PostKey(mods[i].scan, false, false);
    }
    Step();
}

void GameWindowTest::Char(wchar_t ch) {
    PostMessageW(m_window, WM_CHAR, ch, 1);
    Step();
}

// ---- texts ----

void ScreenTest::SetStrings(unsigned language, const std::vector<std::wstring>& strings) {
    ASSERT_TRUE(m_strings.Set(language, strings));
}

void ScreenTest::SetLanguage(unsigned language) {
    TextSetLanguage(language);
    // Only the texts are decoded again: the test font stays.
    FrameSetLanguage(language, 1);
}

// ---- the screen ----

std::vector<uint32_t> ScreenTest::Screen() {
    m_readBack = true;
    m_pixels.clear();
    Step();
    EXPECT_FALSE(m_readBack) << "the interface was not drawn";
    m_readBack = false;
    return m_pixels;
}

uint32_t ScreenTest::PixelAt(const std::vector<uint32_t>& screen, float x, float y) const {
    // Row 0 is the top; pixel row r covers y from HEIGHT - r - 1 to HEIGHT - r.
    // A point off the screen (or not a number) reads as 0.
    if (!(x >= 0.0f && x < (float)WIDTH && y > 0.0f && y <= (float)HEIGHT))
        return 0;
    POINT pt = {(LONG)floorf(x), (LONG)floorf((float)HEIGHT - y)};
    if (screen.size() != (size_t)WIDTH * HEIGHT || pt.x < 0 || pt.x >= (LONG)WIDTH || pt.y < 0 ||
        pt.y >= (LONG)HEIGHT)
        return 0;
    return screen[pt.y * WIDTH + pt.x];
}

bool ScreenTest::SaveScreen(const std::vector<uint32_t>& screen, const char* name) const {
    std::string path = TestBmpPath(name);
    if (path.empty() || screen.size() != (size_t)WIDTH * HEIGHT)
        return false;
    return TestBmpWriteArgb(path, screen.data(), WIDTH, HEIGHT);
}

// ---- art ----

bool TestWriteArt(unsigned fileId, unsigned w, unsigned h,
                  const std::function<uint32_t(unsigned x, unsigned y)>& texel) {
    std::vector<uint32_t> texels(w * h);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            texels[y * w + x] = texel(x, y);
    const std::string bmp = GrTestBmp(w, h, texels);
    HFile file = FileOpenDefaultArchive(fileId, FILE_OPEN_WRITE, nullptr);
    if (!file)
        return false;
    FileWrite(file, bmp.data(), (unsigned)bmp.size());
    HandleClose(file);
    return true;
}

bool TestWriteCellArt(unsigned fileId, unsigned w, unsigned h, unsigned cw, unsigned ch,
                      const std::function<uint32_t(unsigned cell)>& colour) {
    const unsigned across = w / cw, down = h / ch;
    return TestWriteArt(fileId, w, h, [&](unsigned x, unsigned y) {
        return x / cw < across && y / ch < down ? colour((y / ch) * across + x / cw) : 0xFF000000u;
    });
}

bool TestLoadForms(const std::wstring& path, const std::wstring& text) {
    const std::wstring file = std::wstring(1, (wchar_t)0xFEFF) + text;
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f)
        return false;
    const bool written = fwrite(file.data(), sizeof(wchar_t), file.size(), f) == file.size();
    fclose(f);
    if (written)
        FrameLoadFormFile(path.c_str());
    return written;
}

bool TestUiWriteDialogArt() {
    for (uint32_t id : {(uint32_t)UI_DLG_ART_BODY_SIZE_BOTH, (uint32_t)UI_DLG_ART_TITLE, (uint32_t)UI_DLG_ART_CLOSE})
        if (!TestWriteArt(id, 128, 128, [id](unsigned, unsigned) {
                return id == UI_DLG_ART_BODY_SIZE_BOTH ? 0xFF303848u : 0xFF506080u;
            }))
            return false;
    return true;
}
