// The alert window: answers through a user's presses (another thread posts
// mouse and keyboard input to the window, the alert's own pump handles it),
// the link through UrlOpen, the drawing rules, and a screenshot.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/rtl/handle.h"
#include "base/services/url.h"
#include "qv/alert/alert.h"
#include "qv/const/consttextemb.h"
#include "tests/engine/gr/grtest.h"
#include "tests/support/testbmp.h"
#include "tests/support/testsupport.h"

namespace {

// One step of a user's input.
struct Step {
    enum Kind { CLICK, DOWN, UP, KEY, HELDKEY, MOVE, WAIT, CLOSE, SHIFT } kind;
    // CLICK, DOWN, UP, MOVE: client position; KEY, HELDKEY: virtual key;
    // WAIT: ms.  A HELDKEY is handled before the step returns, so the key
    // state set by SHIFT still holds when the alert reads it.
    int x;
    int y;
};

// The lParam of a key press: repeat count 1, scan code, extended flag.
LPARAM KeyBits(int vkey) {
    bool extended = vkey == VK_UP || vkey == VK_DOWN || vkey == VK_LEFT || vkey == VK_RIGHT;
    unsigned scan = MapVirtualKeyA((UINT)vkey, MAPVK_VK_TO_VSC);
    return (LPARAM)(1 | (scan << 16) | (extended ? 0x01000000u : 0));
}

std::atomic<bool> s_forcedClose(false);

// Finds the alert's window and posts the steps, as a user at the keyboard
// and mouse would produce them.
void PlayUser(std::vector<Step> steps, std::atomic<bool>* found) {
    HWND window = TestWaitAlertWindow(500);
    *found = window != nullptr;
    if (!window)
        return;
    for (const Step& step : steps) {
        LPARAM at = MAKELPARAM(step.x, step.y);
        switch (step.kind) {
        case Step::CLICK:
            TestPostClick(window, step.x, step.y);
            break;
        case Step::DOWN:
            PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
            break;
        case Step::UP:
            PostMessageA(window, WM_LBUTTONUP, 0, at);
            break;
        case Step::MOVE:
            PostMessageA(window, WM_MOUSEMOVE, 0, at);
            break;
        case Step::KEY:
            PostMessageA(window, WM_KEYDOWN, (WPARAM)step.x, KeyBits(step.x));
            PostMessageA(window, WM_KEYUP, (WPARAM)step.x, KeyBits(step.x) | (LPARAM)0xC0000000u);
            break;
        case Step::HELDKEY:
            SendMessageA(window, WM_KEYDOWN, (WPARAM)step.x, KeyBits(step.x));
            SendMessageA(window, WM_KEYUP, (WPARAM)step.x, KeyBits(step.x) | (LPARAM)0xC0000000u);
            break;
        case Step::WAIT:
            Sleep((DWORD)step.x);
            break;
        case Step::CLOSE:
            // y = 1: only when the alert is still open after two seconds,
            // which the caller counts as a failure (s_forcedClose).
            if (step.y) {
                for (int i = 0; i < 200 && IsWindow(window); ++i)
                    Sleep(10);
                if (!IsWindow(window))
                    break;
                s_forcedClose = true;
            }
            PostMessageA(window, WM_CLOSE, 0, 0);
            break;
        case Step::SHIFT: {
            // Holds or lets go of Shift in the key state the alert's thread
            // reads (shared while the two threads' input is attached).
            DWORD alertThread = GetWindowThreadProcessId(window, nullptr);
            AttachThreadInput(GetCurrentThreadId(), alertThread, TRUE);
            BYTE keys[256];
            GetKeyboardState(keys);
            keys[VK_SHIFT] = keys[VK_LSHIFT] = step.x ? 0x80 : 0;
            SetKeyboardState(keys);
            Sleep(50);
            break;
        }
        }
    }
}

Step Key(int vkey) { return {Step::KEY, vkey, 0}; }
Step Click(int x, int y) { return {Step::CLICK, x, y}; }

// Button centres of AlertAsk and AlertShow.
const int YES_X = 258, NO_X = 342, OK_X = 300, BUTTON_Y = 178;

std::vector<std::wstring> s_opened;
bool CaptureOpen(const wchar_t* address) {
    s_opened.push_back(address);
    return true;
}

} // namespace

TEST(FileCliAlert, EmbeddedTexts) {
    EXPECT_STREQ("Halcyra", ConstTextEmbGet(52));
    EXPECT_STREQ("Yes", ConstTextEmbGet(53));
    EXPECT_STREQ("No", ConstTextEmbGet(54));
    EXPECT_STREQ("OK", ConstTextEmbGet(55));
    EXPECT_STREQ("&View results", ConstTextEmbGet(71));
    for (unsigned id = 0; id < TEXTEMBS; ++id)
        EXPECT_NE('\0', ConstTextEmbGet(id)[0]) << id;
    AssertCapture capture;
    EXPECT_STREQ("", ConstTextEmbGet(TEXTEMBS));
    EXPECT_TRUE(capture.saw("textEmb < TEXTEMBS"));
}

// Every answer of AlertAsk as a user gives it: the focus starts on Yes, Tab
// and Right go forward (No, the link, back to Yes), Up and Left go back; a
// mouse button released away from the pressed button does not press it.
TEST(FileCliAlert, AskAnswersUserInput) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool answer;
    };
    const Case cases[] = {
        {"click Yes", {Click(YES_X, BUTTON_Y)}, true},
        {"click No", {Click(NO_X, BUTTON_Y)}, false},
        {"Enter", {Key(VK_RETURN)}, true},
        {"Space", {Key(VK_SPACE)}, true},
        {"Tab Enter", {Key(VK_TAB), Key(VK_RETURN)}, false},
        {"Tab Space", {Key(VK_TAB), Key(VK_SPACE)}, false},
        {"Tab x3 wraps to Yes", {Key(VK_TAB), Key(VK_TAB), Key(VK_TAB), Key(VK_RETURN)}, true},
        {"Right Enter", {Key(VK_RIGHT), Key(VK_RETURN)}, false},
        {"Up Up goes back to No", {Key(VK_UP), Key(VK_UP), Key(VK_RETURN)}, false},
        {"Down Left is Yes", {Key(VK_DOWN), Key(VK_LEFT), Key(VK_RETURN)}, true},
        {"released outside",
         {{Step::DOWN, NO_X, BUTTON_Y, }, {Step::UP, 100, 50}, Key(VK_RETURN)}, true},
        {"released on the other button", {{Step::DOWN, NO_X, BUTTON_Y}, {Step::UP, YES_X, BUTTON_Y}, Key(VK_TAB),
                                          Key(VK_RETURN)}, false},
        {"Shift+Tab goes to the link, then No; Tab Tab back to Yes",
         {{Step::SHIFT, 1, 0}, {Step::HELDKEY, VK_TAB, 0}, {Step::HELDKEY, VK_TAB, 0}, {Step::SHIFT, 0, 0},
          Key(VK_TAB), Key(VK_TAB), Key(VK_RETURN)},
         true},
        {"closed", {{Step::CLOSE, 0, 0}}, false},
    };
    UrlShellOpenProc previous = UrlSetShellOpen(CaptureOpen);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An alert that the steps left open is closed instead of hanging the
        // test, and the case fails.
        std::vector<Step> steps = c.steps;
        steps.push_back({Step::CLOSE, 0, 1});
        s_forcedClose = false;
        std::atomic<bool> found(false);
        std::thread user(PlayUser, steps, &found);
        bool answer = AlertAsk("Question?", "Second line", 17);
        user.join();
        EXPECT_TRUE(found);
        EXPECT_EQ(c.answer, answer);
        EXPECT_FALSE(s_forcedClose);
        EXPECT_EQ(nullptr, TestFindOwnWindow("Orvellis_Dialog_Class", "Halcyra"));
    }
    UrlSetShellOpen(previous);
}

// The link opens its page through UrlOpen and leaves the alert open: by Tab
// and Enter, by a click, and by resting the mouse on it (the focus moves to
// it, the default stays on OK, Enter opens the page).
TEST(FileCliAlert, LinkOpensPageAndAlertStays) {
    s_opened.clear();
    UrlShellOpenProc previous = UrlSetShellOpen(CaptureOpen);
    std::atomic<bool> found(false);
    std::thread user(PlayUser,
                     std::vector<Step>{Key(VK_TAB), Key(VK_RETURN), Click(20, 136), {Step::MOVE, 300, 10},
                                       {Step::MOVE, 30, 136}, {Step::WAIT, 800, 0}, Key(VK_RETURN),
                                       {Step::WAIT, 50, 0}, Click(OK_X, BUTTON_Y)},
                     &found);
    AlertShow("Something went wrong.", 17);
    user.join();
    UrlSetShellOpen(previous);
    EXPECT_TRUE(found);
    ASSERT_EQ(3u, s_opened.size());
    for (const std::wstring& address : s_opened)
        EXPECT_EQ(L"https://help.halcyra.com", address);
}

TEST(FileCliAlert, BlendRule) {
    struct Case {
        uint32_t colour;
        uint8_t under;
        uint8_t expected;
    } cases[] = {
        {0xFF000000u, 200, 0}, {0x00FFFFFFu, 77, 77}, {0x80FFFFFFu, 0, 128}, {0x80FFFFFFu, 255, 255},
        {0x40FFFFFFu, 100, 139}, {0xC0202020u, 240, 83},
    };
    for (const Case& c : cases) {
        uint8_t pixel[3] = {c.under, c.under, c.under};
        AlertBlendPixel(pixel, c.colour);
        unsigned alpha = c.colour >> 24, value = c.colour & 0xFF;
        EXPECT_EQ((value * alpha + c.under * (255 - alpha) + 128) / 255, pixel[0]);
        EXPECT_EQ(c.expected, pixel[1]);
    }
}

namespace {

uint32_t At(const uint8_t* pixels, unsigned width, int x, int y) {
    const uint8_t* p = pixels + ((size_t)y * width + (unsigned)x) * 3;
    return (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
}

unsigned CountColour(const uint8_t* pixels, unsigned width, const RECT& r, uint32_t rgb) {
    unsigned count = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            count += At(pixels, width, x, y) == rgb;
    return count;
}

} // namespace

// The drawing of AlertAsk: the panel, raised buttons (light FF FF FF, dark
// AC A9 98, the outermost dark row and column at half), the default's black
// frame and the focus dots on Yes, the texts, a sunken pressed button, the
// hovered link; the picture is written as a BMP.
TEST(FileCliAlert, AskPictureAndScreenshot) {
    AlertWindow* alert = AlertCreateAsk("Halcyra has detected a problem with your video card.",
                                        "Do you want to continue?", 17);
    ASSERT_TRUE(OsWindowRedraw(alert));
    unsigned width = 0, height = 0;
    const uint8_t* pixels = OsWindowGetPicture(alert, &width, &height);
    ASSERT_TRUE(pixels);
    ASSERT_EQ(600u, width);
    ASSERT_EQ(200u, height);

    const uint32_t FACE = 0xECE9D8, LIGHT = 0xFFFFFF, DARK = 0xACA998, OUTER = 0x56544C, BLACK = 0;
    EXPECT_EQ(FACE, At(pixels, width, 5, 5));
    // Yes: default, so a black frame and the face inset by one pixel.
    EXPECT_EQ(BLACK, At(pixels, width, 220, 167));
    EXPECT_EQ(BLACK, At(pixels, width, 295, 189));
    EXPECT_EQ(LIGHT, At(pixels, width, 230, 168));
    EXPECT_EQ(LIGHT, At(pixels, width, 221, 178));
    EXPECT_EQ(OUTER, At(pixels, width, 294, 178));
    EXPECT_EQ(DARK, At(pixels, width, 293, 178));
    EXPECT_EQ(OUTER, At(pixels, width, 230, 188));
    EXPECT_EQ(DARK, At(pixels, width, 230, 187));
    // The focus dots, four pixels inside the face, every second pixel.
    EXPECT_EQ(BLACK, At(pixels, width, 225, 172));
    EXPECT_EQ(FACE, At(pixels, width, 226, 172));
    EXPECT_EQ(BLACK, At(pixels, width, 227, 172));
    // No: raised, no frame, no dots.
    EXPECT_EQ(LIGHT, At(pixels, width, 320, 167));
    EXPECT_EQ(LIGHT, At(pixels, width, 304, 178));
    EXPECT_EQ(DARK, At(pixels, width, 378, 178));
    EXPECT_EQ(OUTER, At(pixels, width, 379, 178));
    EXPECT_EQ(OUTER, At(pixels, width, 320, 189));
    EXPECT_EQ(FACE, At(pixels, width, 309, 172));
    // Texts and link drawn; nothing outside the controls but the panel.
    EXPECT_GT(CountColour(pixels, width, {16, 16, 584, 96}, BLACK), 50u);
    EXPECT_GT(CountColour(pixels, width, {16, 128, 584, 144}, BLACK), 50u);
    EXPECT_GT(CountColour(pixels, width, {16, 96, 584, 128}, 0x003399), 50u);
    EXPECT_GT(CountColour(pixels, width, {220, 167, 296, 190}, BLACK), 100u);   // frame and "Yes"
    EXPECT_EQ(0u, CountColour(pixels, width, {0, 150, 210, 200}, BLACK));

    std::vector<uint32_t> argb(width * height);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            argb[y * width + x] = 0xFF000000u | At(pixels, width, (int)x, (int)y);
    std::string path = TestBmpPath("alert_ask.bmp");
    if (path.empty())
        path = "alert_ask.bmp";
    EXPECT_TRUE(TestBmpWriteArgb(path, argb.data(), width, height));

    // Pressed: Yes (the default) sunken with one-pixel edges, No with two.
    AlertCtl* yes = AlertDialogFindControl(alert, ALERT_CTL_DEFAULT);
    ASSERT_TRUE(yes);
    EXPECT_EQ(ALERT_ID_OK, yes->id);
    AlertDialogPress(alert, yes);
    AlertCtl* no = alert->controls[4];
    AlertCtlSetFlags(no, ALERT_CTL_PRESSED, ALERT_CTL_PRESSED);
    AlertCtl* link = alert->controls[5];
    EXPECT_EQ(ALERT_CTL_HOVERED, AlertCtlSetFlags(link, ~0u, ALERT_CTL_HOVERED));
    ASSERT_TRUE(OsWindowRedraw(alert));
    pixels = OsWindowGetPicture(alert, &width, &height);
    EXPECT_EQ(DARK, At(pixels, width, 230, 168));
    EXPECT_EQ(FACE, At(pixels, width, 230, 169));
    EXPECT_EQ(DARK, At(pixels, width, 294, 178));
    EXPECT_EQ(FACE, At(pixels, width, 293, 178));
    EXPECT_EQ(DARK, At(pixels, width, 320, 168));
    EXPECT_EQ(DARK, At(pixels, width, 305, 178));
    EXPECT_EQ(OUTER, At(pixels, width, 379, 178));
    EXPECT_GT(CountColour(pixels, width, {16, 96, 584, 128}, 0xFF3300), 50u);
    EXPECT_EQ(0u, CountColour(pixels, width, {16, 96, 584, 128}, 0x003399));
    delete alert;
}

// With a game window open (the default device's), the link minimises it
// before opening the page; the alert stays until OK.
class FileCliAlertGame : public GrTest {};

TEST_F(FileCliAlertGame, LinkMinimisesTheGameWindow) {
    HGrDevice device = GrDeviceCreate(GR_INTERFACE_DEFAULT, 0, nullptr);
    ASSERT_NE(nullptr, device);
    ASSERT_TRUE(GrDeviceHasDefault());
    HWND game = GrDeviceGetWindow(nullptr);
    ASSERT_TRUE(IsWindow(game));
    EXPECT_FALSE(IsIconic(game));

    s_opened.clear();
    UrlShellOpenProc previous = UrlSetShellOpen(CaptureOpen);
    std::atomic<bool> found(false);
    std::thread user(PlayUser, std::vector<Step>{Click(20, 136), {Step::WAIT, 50, 0}, Click(OK_X, BUTTON_Y)},
                     &found);
    AlertShow("The graphics driver failed.", 17);
    user.join();
    UrlSetShellOpen(previous);
    EXPECT_TRUE(found);
    EXPECT_EQ(1u, s_opened.size());
    EXPECT_TRUE(IsIconic(game));

    HandleClose(device);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}
