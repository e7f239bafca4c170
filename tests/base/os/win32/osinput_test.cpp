// Keyboard, cursor and the message pump, driven through a real window whose
// procedure hands every message to the input module as the game window does.
#include <gtest/gtest.h>

#include <string>

#include "base/os/win32/osinput.h"
#include "tests/support/testsupport.h"

namespace {

LRESULT CALLBACK InputWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (OsInputOnWindowMessage(window, message, wParam, lParam))
        return 0;
    if (message == WM_CLOSE)
        return 0;                               // the input step closes the window
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateInputWindow() {
    static bool s_registered = false;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!s_registered) {
        WNDCLASSW wc = {};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = InputWndProc;
        wc.hInstance = instance;
        wc.lpszClassName = L"QvInputTestWindow";
        s_registered = RegisterClassW(&wc) != 0;
    }
    return CreateWindowExW(0, L"QvInputTestWindow", L"input", WS_POPUP, 100, 100, 320, 240, nullptr, nullptr,
                           instance, nullptr);
}

// Everything buffered, as "type:x,y,value,flag" lines; with skipActivation,
// the activation and focus records the window manager may send at any time
// are left out.
// skipSystem leaves out what the system may add on its own: activation and
// focus changes, and pointer moves (tests running beside this one on the
// same display move the real pointer over the window).
std::string DrainInput(bool skipSystem = false) {
    std::string text;
    OsMsg msg = {};
    while (OsInputGetMessage(&msg)) {
        if (skipSystem && (msg.type == OS_MSG_ACTIVATE_APP || msg.type == OS_MSG_ACTIVATE ||
                           msg.type == OS_MSG_SET_FOCUS || msg.type == OS_MSG_MOUSE_MOVE))
            continue;
        if (!text.empty())
            text += ' ';
        text += std::to_string(msg.type) + ":" + std::to_string(msg.x) + "," + std::to_string(msg.y) + "," +
                std::to_string((int)msg.value) + "," + std::to_string(msg.flag);
    }
    return text;
}

LPARAM KeyParam(unsigned scan, bool extended, bool repeat = false) {
    return (LPARAM)(1u | (scan << 16) | (extended ? 0x01000000u : 0) | (repeat ? 0x40000000u : 0));
}

class OsInput : public ::testing::Test {
protected:
    void SetUp() override {
        m_window = CreateInputWindow();
        ASSERT_TRUE(m_window);
        // Wine gives the mouse capture to visible windows only.
        ShowWindow(m_window, SW_SHOWNOACTIVATE);
        DrainInput();
    }
    void TearDown() override {
        if (IsWindow(m_window))
            DestroyWindow(m_window);
        DrainInput();
        // Leave no window message behind for the next test.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        DrainInput();
    }
    unsigned KeyDown(unsigned vkey, unsigned scan, bool extended) {
        SendMessageW(m_window, WM_KEYDOWN, vkey, KeyParam(scan, extended));
        OsMsg msg = {};
        bool got = OsInputGetMessage(&msg);
        EXPECT_TRUE(got);
        unsigned key = got ? msg.value : 0xFFFF;
        EXPECT_FALSE(OsInputGetMessage(&msg));
        return key;
    }
    HWND m_window = nullptr;
};

}  // namespace

TEST_F(OsInput, KeyCodesFollowTheKeyPosition) {
    struct Case {
        unsigned vkey, scan;
        bool extended;
        unsigned key;
    } cases[] = {
        {VK_CONTROL, 0x1D, false, 1},           // left Ctrl
        {VK_CONTROL, 0x1D, true, 115},          // right Ctrl
        {VK_MENU, 0x38, true, 114},             // right Alt
        {VK_SHIFT, 0x36, false, 2},             // right Shift
        {VK_PAUSE, 0x45, false, 116},           // Pause: Num Lock's scan code without the flag
        {VK_NUMLOCK, 0x45, true, 11},
        {'Q', 0x10, false, 81},                 // the key of Q whatever the layout prints on it
        {'1', 0x02, false, 49},
        {VK_RETURN, 0x1C, false, 20},
        {VK_RETURN, 0x1C, true, 105},           // keypad Enter
        {VK_DIVIDE, 0x35, true, 93},
        {VK_HOME, 0x47, false, 102},            // keypad 7 without Num Lock
        {VK_HOME, 0x47, true, 24},
        {VK_F1, 0x3B, false, 32},
        {VK_F12, 0x58, false, 43},
        {VK_OEM_3, 0x29, false, 17},
        {VK_SNAPSHOT, 0x37, true, 16},          // recognised by its virtual key
        {0, 0, false, 116},                     // no scan code at all
        {0xFF, 0x7F, false, 116},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.key, KeyDown(c.vkey, c.scan, c.extended)) << "scan " << c.scan << " ext " << c.extended;
}

TEST_F(OsInput, KeyMessages) {
    SendMessageW(m_window, WM_KEYDOWN, 'A', KeyParam(0x1E, false));
    SendMessageW(m_window, WM_KEYDOWN, 'A', KeyParam(0x1E, false, true));
    SendMessageW(m_window, WM_KEYUP, 'A', (LPARAM)(KeyParam(0x1E, false, true) | 0x80000000u));
    SendMessageW(m_window, WM_KEYDOWN, VK_PROCESSKEY, KeyParam(0x1E, false));      // the input method's
    // Alt+Enter and Alt+F4 belong to the window; their releases still arrive.
    SendMessageW(m_window, WM_SYSKEYDOWN, VK_RETURN, KeyParam(0x1C, false) | 0x20000000);
    SendMessageW(m_window, WM_SYSKEYDOWN, VK_F4, KeyParam(0x3E, false) | 0x20000000);
    SendMessageW(m_window, WM_SYSKEYUP, VK_RETURN, KeyParam(0x1C, false));
    SendMessageW(m_window, WM_SYSKEYDOWN, 'X', KeyParam(0x2D, false) | 0x20000000);
    EXPECT_EQ("13:0,0,65,0 13:0,0,65,16384 14:0,0,65,16384 14:0,0,20,0 13:0,0,88,0", DrainInput());
}

TEST_F(OsInput, Characters) {
    SendMessageW(m_window, WM_CHAR, L'a', 1);
    SendMessageW(m_window, WM_CHAR, 0x0D, 1);           // control codes give nothing
    SendMessageW(m_window, WM_CHAR, 0x7F, 1);
    SendMessageW(m_window, WM_CHAR, 0x20AC, 0x40000001);
    OsInputRecord imeChar = {m_window, OS_WM_IME_CHAR, 0x4E2D, 0, nullptr};
    EXPECT_EQ(1, OsInputPostRecord(&imeChar));
    EXPECT_EQ("0:0,0,97,0 0:0,0,8364,16384 7:0,0,20013,0", DrainInput());
}

TEST_F(OsInput, ButtonsTakeAndReleaseCapture) {
    // Capture follows the buffered buttons as they are taken out.
    SendMessageW(m_window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
    EXPECT_EQ("16:10,20,0,0", DrainInput());
    EXPECT_EQ(m_window, GetCapture());
    SendMessageW(m_window, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(11, 21));
    SendMessageW(m_window, WM_LBUTTONUP, 0, MAKELPARAM(12, 22));
    EXPECT_EQ("16:11,21,2,0 19:12,22,0,0", DrainInput());
    EXPECT_EQ(m_window, GetCapture());
    SendMessageW(m_window, WM_RBUTTONUP, 0, MAKELPARAM(13, 23));
    EXPECT_EQ("19:13,23,2,0", DrainInput());
    EXPECT_EQ(nullptr, GetCapture());
    // Releasing the capture ourselves reports no capture loss.
    EXPECT_EQ("", DrainInput());

    SendMessageW(m_window, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(-5, 7));
    SendMessageW(m_window, WM_XBUTTONDOWN, MAKEWPARAM(0, XBUTTON1), MAKELPARAM(1, 1));
    SendMessageW(m_window, WM_XBUTTONDOWN, MAKEWPARAM(0, XBUTTON2), MAKELPARAM(1, 1));
    SendMessageW(m_window, WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(2, 2));
    EXPECT_EQ("16:-5,7,0,1 16:1,1,3,0 16:1,1,4,0 16:2,2,1,0", DrainInput());
    OsInputQueueInfo info;
    OsInputGetQueueInfo(&info);
    EXPECT_EQ(0x1Bu, info.buttons);
    // Another window takes the capture: the buttons are lost at once.
    ReleaseCapture();
    EXPECT_EQ("20:0,0,0,0", DrainInput());
    OsInputGetQueueInfo(&info);
    EXPECT_EQ(0u, info.buttons);
}

TEST_F(OsInput, WindowMessages) {
    POINT origin = {0, 0};
    ClientToScreen(m_window, &origin);
    SendMessageW(m_window, WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)-120), MAKELPARAM(origin.x + 5, origin.y + 6));
    SendMessageW(m_window, WM_MOVE, 0, MAKELPARAM((WORD)-10, 30));
    SendMessageW(m_window, WM_SIZE, 0, MAKELPARAM(640, 480));
    SendMessageW(m_window, WM_ACTIVATEAPP, 1, 0);
    OsInputOnWindowMessage(m_window, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
    OsInputOnWindowMessage(m_window, WM_ACTIVATE, MAKEWPARAM(WA_CLICKACTIVE, 0), 0);
    SendMessageW(m_window, WM_DEVICECHANGE, 0x8000, 0);
    SendMessageW(m_window, WM_DEVICECHANGE, 0x0007, 0);         // other device news: nothing
    SendMessageW(m_window, WM_DEVICECHANGE, 0x8004, 0);
    SendMessageW(m_window, WM_TIMER, 1, 0);
    OsInputOnWindowMessage(m_window, OS_WM_DRIVER_ERROR, 0, 0);
    OsInputOnWindowMessage(m_window, OS_WM_DEVICE_RESET, 0, 0);
    SendMessageW(m_window, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ("21:5,6,-120,0 22:-10,30,0,0 26:640,480,0,0 23:0,0,1,0 24:0,0,0,0 24:0,0,1,0 1:0,0,1,0 "
              "1:0,0,0,0 27:0,0,0,0 2:0,0,0,0 3:0,0,0,0 17:0,0,0,0",
              DrainInput());
}

TEST_F(OsInput, UnknownMessagesAreIgnored) {
    OsInputOnWindowMessage(m_window, WM_USER + 77, 1, 2);
    OsInputOnWindowMessage(m_window, 0xC123, 1, 2);
    OsInputOnWindowMessage(m_window, WM_IME_COMPOSITION, 1, 2);
    // A posted record that nothing translates frees its block.
    OsInputRecord record = {m_window, 0x800B, 0, 0, ALLOC(64, 0)};
    OsInputPostRecord(&record);
    OsInputOnWindowMessage(m_window, WM_CHAR, 'z', 1);
    EXPECT_EQ("0:0,0,122,0", DrainInput());
    OsInputQueueInfo info;
    OsInputGetQueueInfo(&info);
    EXPECT_EQ(0u, info.bytes);
    EXPECT_EQ(-1, info.closeOffset);
}

TEST_F(OsInput, FrameEndsTrimTheQueue) {
    OsInputQueueInfo info;
    SendMessageW(m_window, WM_CHAR, 'a', 1);
    SendMessageW(m_window, WM_CHAR, 'b', 1);
    OsMsg msg = {};
    ASSERT_TRUE(OsInputGetMessage(&msg));           // 'a' read, 'b' not
    OsInputEndFrame(m_window);                      // drops the read record
    OsInputGetQueueInfo(&info);
    EXPECT_EQ(sizeof(OsInputRecord), info.bytes);
    EXPECT_EQ(0u, info.readOffset);
    OsInputEndFrame(m_window);                      // 'b' stays for its second frame end
    OsInputGetQueueInfo(&info);
    EXPECT_EQ(sizeof(OsInputRecord), info.bytes);
    OsInputEndFrame(m_window);
    OsInputGetQueueInfo(&info);
    EXPECT_EQ(0u, info.bytes);
    EXPECT_EQ("", DrainInput());

    // A close request trimmed unread still closes the window.
    SendMessageW(m_window, WM_CLOSE, 0, 0);
    OsInputGetQueueInfo(&info);
    EXPECT_EQ(0, info.closeOffset);
    EXPECT_TRUE(IsWindow(m_window));
    OsInputEndFrame(m_window);
    OsInputEndFrame(m_window);
    EXPECT_TRUE(IsWindow(m_window));
    OsInputEndFrame(m_window);
    EXPECT_FALSE(IsWindow(m_window));
}

TEST_F(OsInput, CloseRecordDestroysTheWindowWhenRead) {
    SendMessageW(m_window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(m_window));
    EXPECT_EQ("", DrainInput());
    EXPECT_FALSE(IsWindow(m_window));
}

TEST_F(OsInput, PumpDispatchesAndReportsQuit) {
    // Posted key messages go through TranslateMessage, which adds the
    // character.
    PostMessageW(m_window, WM_KEYDOWN, 'A', KeyParam(0x1E, false));
    unsigned quit = 7;
    unsigned steps = 0;
    while (OsPumpOneMessage(&quit) && steps < 100)
        ++steps;
    EXPECT_EQ(0u, quit);
    EXPECT_GE(steps, 2u);
    EXPECT_EQ("13:0,0,65,0 0:0,0,97,0", DrainInput(true));

    unsigned precision = MathGetFpuPrecision();
    PostQuitMessage(0);
    EXPECT_TRUE(OsPumpOneMessage(&quit));
    EXPECT_EQ(1u, quit);
    EXPECT_FALSE(OsPumpOneMessage(&quit));
    EXPECT_EQ(precision, MathGetFpuPrecision());
}

TEST_F(OsInput, FpuPrecision) {
    unsigned before = MathGetFpuPrecision();
    EXPECT_EQ(before, MathSetFpuPrecision(0));
    EXPECT_EQ(0u, MathGetFpuPrecision());
    EXPECT_EQ(0u, MathSetFpuPrecision(0x200));
    EXPECT_EQ(0x200u, MathGetFpuPrecision());
    MathSetFpuPrecision(before);
    EXPECT_EQ(before, MathGetFpuPrecision());
}

TEST_F(OsInput, KeyCharactersAndStates) {
    EXPECT_EQ((unsigned)'A', OsKeyGetChar(65));
    EXPECT_EQ((unsigned)'0', OsKeyGetChar(48));
    EXPECT_EQ((unsigned)' ', OsKeyGetChar(21));
    EXPECT_EQ(0u, OsKeyGetChar(KEY_UNKNOWN));
    EXPECT_EQ(0u, OsKeyGetChar(5000));
    EXPECT_FALSE(OsIsKeyDown(KEY_SPACE));
    EXPECT_FALSE(OsIsShiftDown(KEY_SHIFT));
    OsIsCapsLockOn(KEY_CAPS_LOCK);

    AssertCapture capture;
    EXPECT_FALSE(OsIsKeyDown(65));
    EXPECT_FALSE(OsIsShiftDown(1));
    EXPECT_FALSE(OsIsCapsLockOn(2));
    EXPECT_TRUE(capture.saw("No valid case for switch variable 'key'"));
    EXPECT_FALSE(OsInputGetMessage(nullptr));
    EXPECT_TRUE(capture.saw("osMsg"));
}

TEST_F(OsInput, HiddenCursorReportsMotionFromTheCentre) {
    POINT before;
    ASSERT_TRUE(GetCursorPos(&before));
    ASSERT_TRUE(OsCursorHide());
    EXPECT_TRUE(OsCursorHide());                    // already hidden
    POINT center;
    ASSERT_TRUE(OsCursorCenter(&center));
    POINT client = {center.x + 7, center.y - 3};
    ScreenToClient(m_window, &client);
    SendMessageW(m_window, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
    EXPECT_EQ("18:7,-3,0,0", DrainInput());
    POINT now;
    GetCursorPos(&now);
    EXPECT_EQ(center.x, now.x);
    EXPECT_EQ(center.y, now.y);
    OsCursorRestore();
    OsInputQueueInfo info;
    OsInputGetQueueInfo(&info);
    EXPECT_FALSE(info.cursorHidden);
    GetCursorPos(&now);
    EXPECT_EQ(before.x, now.x);
    EXPECT_EQ(before.y, now.y);
    SendMessageW(m_window, WM_MOUSEMOVE, 0, MAKELPARAM(4, 5));
    EXPECT_EQ("18:4,5,0,0", DrainInput());
}

TEST(OsClipboard, TextRoundTrip) {
    const wchar_t* text = L"Copy \x00e9t\x00e9 \x4e2d\x6587";
    OsClipboardSetText(text);
    TArray<wchar_t> out;
    EXPECT_STREQ(text, OsClipboardGetText(100, &out));
    EXPECT_EQ(wcslen(text) + 1, out.Count());

    struct Case {
        unsigned maxChars;
        const wchar_t* expected;
    } cases[] = {{1, L""}, {2, L"C"}, {8, L"Copy \x00e9t"}};
    for (const Case& c : cases) {
        TArray<wchar_t> part;
        EXPECT_STREQ(c.expected, OsClipboardGetText(c.maxChars, &part)) << c.maxChars;
    }

    OsClipboardSetText(L"");
    TArray<wchar_t> empty;
    EXPECT_STREQ(L"", OsClipboardGetText(10, &empty));
    EXPECT_EQ(1u, empty.Count());

    // A clipboard without text gives an empty text.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    TArray<wchar_t> none;
    EXPECT_STREQ(L"", OsClipboardGetText(10, &none));

    AssertCapture capture;
    TArray<wchar_t> bad;
    EXPECT_EQ(nullptr, OsClipboardGetText(0, &bad));
    EXPECT_TRUE(capture.saw("maxChars"));
    OsClipboardSetText(nullptr);
    EXPECT_TRUE(capture.saw("text"));
}
