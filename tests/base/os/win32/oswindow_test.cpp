// Native dialog-style windows: real windows of the dialog class, their
// picture, fonts and text drawing, the pump with its idle operation and the
// input they receive.  The screenshot test writes what the window drew into
// the build folder as a BMP and reads it back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/os/win32/oswindow.h"
#include "tests/support/testbmp.h"
#include "tests/support/testsupport.h"

namespace {

const uint8_t BLACK[3] = {0, 0, 0};
const uint8_t BLUE[3] = {0xC0, 0x20, 0x20};

class TestWindow : public COsWindow {
public:
    TestWindow(unsigned width, unsigned height) : COsWindow("Native test", width, height, true) {}

    void idle() override { ++idles; }
    void message(const OsMsg& osMsg) override { messages.push_back(osMsg); }
    void paint(uint8_t* pixels, unsigned width) override {
        ++paints;
        paintWidth = width;
        paintPixels = pixels;
        if (painter)
            painter(this);
    }

    bool Saw(unsigned type) const {
        for (const OsMsg& m : messages)
            if (m.type == type)
                return true;
        return false;
    }

    unsigned idles = 0;
    unsigned paints = 0;
    unsigned paintWidth = 0;
    uint8_t* paintPixels = nullptr;
    std::vector<OsMsg> messages;
    void (*painter)(TestWindow*) = nullptr;
    // Results of the drawing done in painter.
    std::string wrapFirst, wrapRest;
    unsigned measured = 0;
    RECT wrapRect = {};
};

void PumpPending() {
    while (OsWindowPumpMessages(false)) {
        MSG msg;
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
            break;
    }
}

bool IsFace(const uint8_t* p) {
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    return p[0] == GetBValue(face) && p[1] == GetGValue(face) && p[2] == GetRValue(face);
}

}  // namespace

TEST(OsWindow, SizePictureAndRecords) {
    unsigned records = 0, free = 0;
    OsWindowGetRecordCounts(&records, &free);
    ASSERT_EQ(0u, records);
    EXPECT_FALSE(OsWindowPumpMessages(false));

    {
        TestWindow first(301, 199);
        HWND window = OsWindowGetHandle(&first);
        ASSERT_TRUE(window);
        EXPECT_EQ(0u, first.recordIndex());
        EXPECT_EQ(window, OsWindowGetCurrent());
        char className[64] = {};
        GetClassNameA(window, className, sizeof(className));
        EXPECT_STREQ("Orvellis_Dialog_Class", className);
        RECT client;
        GetClientRect(window, &client);
        EXPECT_EQ(304, client.right);
        EXPECT_EQ(200, client.bottom);
        EXPECT_TRUE(GetWindowLongA(window, GWL_STYLE) & WS_SYSMENU);

        // Painting fills the picture with the button face colour first; rows
        // are exactly three bytes per pixel.
        EXPECT_TRUE(OsWindowRedraw(&first));
        EXPECT_GE(first.paints, 1u);
        EXPECT_EQ(304u, first.paintWidth);
        unsigned width = 0, height = 0;
        const uint8_t* pixels = OsWindowGetPicture(&first, &width, &height);
        ASSERT_TRUE(pixels);
        EXPECT_EQ(304u, width);
        EXPECT_EQ(200u, height);
        EXPECT_EQ(first.paintPixels, pixels);
        EXPECT_TRUE(IsFace(pixels) && IsFace(pixels + 912 * 199 + 303 * 3));

        {
            TestWindow second(40, 40);
            EXPECT_EQ(1u, second.recordIndex());
            EXPECT_EQ(0u, OsWindowAddFont(&second, 12, false, false));
            EXPECT_EQ(1u, OsWindowAddFont(&second, -24, true, true));
            EXPECT_EQ(24u, OsWindowGetFontHeight(&second, 1));
        }
        // The freed record is reused with an empty font list.
        TestWindow third(40, 40);
        EXPECT_EQ(1u, third.recordIndex());
        EXPECT_EQ(0u, OsWindowAddFont(&third, 12, false, false));

        // Destroying the window keeps the object; the pump still runs for the
        // other window.
        EXPECT_TRUE(OsWindowDestroy(&first));
        EXPECT_FALSE(OsWindowDestroy(&first));
        EXPECT_EQ(nullptr, OsWindowGetHandle(&first));
        EXPECT_FALSE(OsWindowRedraw(&first));
        EXPECT_TRUE(OsWindowPumpMessages(false));
    }
    // The last window gone releases both arrays; the next one gets index 0.
    OsWindowGetRecordCounts(&records, &free);
    EXPECT_EQ(0u, records);
    EXPECT_EQ(0u, free);
    TestWindow again(20, 20);
    EXPECT_EQ(0u, again.recordIndex());
}

TEST(OsWindow, TextOutsidePaintAndWrap) {
    TestWindow window(200, 80);
    unsigned font = OsWindowAddFont(&window, 16, false, false);
    const char text[] = "HELLO WORLD";

    // Outside a paint nothing is drawn or measured; next is the text itself.
    const char* next = nullptr;
    RECT rect = {0, 0, 200, 40};
    OsWindowDrawText(&window, font, BLACK, rect, 0, text, &next);
    EXPECT_EQ(text, next);
    EXPECT_EQ(0u, OsWindowMeasureText(&window, font, text));
    // An unknown font draws nothing either.
    window.painter = [](TestWindow* w) {
        const char* n = nullptr;
        RECT r = {0, 0, 100, 20};
        OsWindowDrawText(w, 7, BLACK, r, 0, "X", &n);
        w->wrapFirst = n ? n : "";
    };
    OsWindowRedraw(&window);
    EXPECT_EQ("X", window.wrapFirst);

    // Only four letters fit: the first word is drawn whole and next points
    // at the second word.
    window.painter = [](TestWindow* w) {
        unsigned four = OsWindowMeasureText(w, 0, "HELL");
        unsigned five = OsWindowMeasureText(w, 0, "HELLO");
        w->measured = four;
        ASSERT_LT(four, five);
        RECT r = {10, 10, 10 + (LONG)four, 40};
        w->wrapRect = r;
        const char* n = nullptr;
        const char* line = "HELLO WORLD";
        OsWindowDrawText(w, 0, BLACK, r, OS_TEXT_WRAP, line, &n);
        w->wrapFirst.assign(line, n ? (size_t)(n - line) : 0);
        w->wrapRest = n ? n : "";
    };
    OsWindowRedraw(&window);
    EXPECT_GT(window.measured, 0u);
    EXPECT_EQ("HELLO ", window.wrapFirst);
    EXPECT_EQ("WORLD", window.wrapRest);

    // A '\n' ends the line; next skips it.
    window.painter = [](TestWindow* w) {
        const char* n = nullptr;
        const char* line = "one\ntwo";
        RECT r = {0, 0, 200, 20};
        OsWindowDrawText(w, 0, BLACK, r, 0, line, &n);
        w->wrapRest = n ? n : "";
    };
    OsWindowRedraw(&window);
    EXPECT_EQ("two", window.wrapRest);
}

TEST(OsWindow, InputTimerAndIdle) {
    TestWindow window(120, 60);
    HWND handle = OsWindowGetHandle(&window);
    ASSERT_TRUE(handle);

    // Window messages reach message() through the game window's translation.
    SendMessageA(handle, WM_KEYDOWN, 'A', (LPARAM)(1 | (0x1E << 16)));
    SendMessageA(handle, WM_CHAR, 'a', 1);
    SendMessageA(handle, WM_MOUSEMOVE, 0, MAKELPARAM(5, 7));
    bool keyDown = false, character = false, move = false;
    for (const OsMsg& m : window.messages) {
        keyDown |= m.type == OS_MSG_KEY_DOWN && m.value == 65;
        character |= m.type == OS_MSG_CHAR && m.value == 'a';
        move |= m.type == OS_MSG_MOUSE_MOVE && m.x == 5 && m.y == 7;
    }
    EXPECT_TRUE(keyDown);
    EXPECT_TRUE(character);
    EXPECT_TRUE(move);

    // The timer's expiry comes through the pump; idle runs when nothing waits.
    window.messages.clear();
    OsWindowSetTimer(&window, 10);
    EXPECT_TRUE(WaitUntil([&] {
        OsWindowPumpMessages(false);
        return window.Saw(OS_MSG_TIMER);
    }, 3000));
    OsWindowKillTimer(&window);
    PumpPending();
    unsigned idles = window.idles;
    EXPECT_TRUE(OsWindowPumpMessages(false));
    EXPECT_GT(window.idles, idles);

    // Closing destroys the window; the pump then has nothing to run.
    PostMessageA(handle, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitUntil([&] { return !OsWindowPumpMessages(false); }, 3000));
    EXPECT_EQ(nullptr, OsWindowGetHandle(&window));
    EXPECT_EQ(nullptr, OsWindowGetCurrent());
}

TEST(OsWindow, CenterMinimizeRestore) {
    TestWindow window(100, 60);
    HWND handle = OsWindowGetHandle(&window);
    SetWindowPos(handle, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    OsWindowCenter(handle);
    RECT rect;
    GetWindowRect(handle, &rect);
    int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    EXPECT_NEAR((screenWidth - (rect.right - rect.left)) / 2, rect.left, 1);
    // A window larger than the screen starts at 0.
    SetWindowPos(handle, nullptr, 0, 0, screenWidth + 200, 100, SWP_NOZORDER);
    OsWindowCenter(handle);
    GetWindowRect(handle, &rect);
    EXPECT_EQ(0, rect.left);
    OsWindowMinimize(handle);
    EXPECT_TRUE(IsIconic(handle));
    OsWindowRestore(handle);
    EXPECT_FALSE(IsIconic(handle));
}

// The screenshot: wrapped, left-, centre- and right-aligned text in a
// window of 301 x 199, written as a BMP and checked.
TEST(OsWindow, ScreenshotOfWrappedAlignedText) {
    TestWindow window(301, 199);
    OsWindowAddFont(&window, 16, false, false);
    OsWindowAddFont(&window, 20, true, false);
    window.painter = [](TestWindow* w) {
        // A blue band painted straight into the picture.
        for (unsigned y = 0; y < 24; ++y)
            for (unsigned x = 0; x < w->paintWidth; ++x) {
                uint8_t* p = w->paintPixels + (y * w->paintWidth + x) * 3;
                p[0] = BLUE[0], p[1] = BLUE[1], p[2] = BLUE[2];
            }
        const uint8_t white[3] = {0xFF, 0xFF, 0xFF};
        RECT title = {0, 0, (LONG)w->paintWidth, 24};
        OsWindowDrawText(w, 1, white, title, OS_TEXT_CENTER | OS_TEXT_VCENTER, "Native window", nullptr);
        // A paragraph wrapped into a column of 140 pixels.
        const char* text = "The quick brown fox jumps over the lazy dog again and again";
        RECT column = {8, 32, 148, 52};
        int lines = 0;
        while (*text && lines < 8) {
            const char* next = nullptr;
            OsWindowDrawText(w, 0, BLACK, column, OS_TEXT_WRAP, text, &next);
            if (!next || next == text)
                break;
            text = next;
            column.top += 18;
            column.bottom += 18;
            ++lines;
        }
        w->measured = (unsigned)lines;
        RECT right = {160, 32, 296, 52};
        OsWindowDrawText(w, 0, BLUE, right, OS_TEXT_RIGHT, "right", nullptr);
        RECT bottom = {160, 150, 296, 196};
        OsWindowDrawText(w, 0, BLACK, bottom, OS_TEXT_BOTTOM | OS_TEXT_CENTER, "bottom", nullptr);
    };
    ASSERT_TRUE(OsWindowRedraw(&window));
    EXPECT_GE(window.measured, 3u);     // the paragraph needed several lines

    unsigned width = 0, height = 0;
    const uint8_t* pixels = OsWindowGetPicture(&window, &width, &height);
    ASSERT_TRUE(pixels);
    ASSERT_EQ(304u, width);
    ASSERT_EQ(200u, height);

    // Ink in a region: any pixel that is neither face nor band colour.
    auto ink = [&](int x0, int y0, int x1, int y1, const uint8_t* colour) {
        unsigned count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p = pixels + (y * (int)width + x) * 3;
                if (colour ? (p[0] == colour[0] && p[1] == colour[1] && p[2] == colour[2]) : !IsFace(p))
                    ++count;
            }
        return count;
    };
    EXPECT_GT(ink(8, 32, 150, 32 + 18 * 3, BLACK), 50u);        // wrapped lines
    EXPECT_EQ(0u, ink(150, 32, 160, 150, nullptr));             // nothing beyond the column
    EXPECT_GT(ink(240, 32, 296, 52, BLUE), 10u);                // right-aligned word at the right
    EXPECT_EQ(0u, ink(160, 32, 200, 52, nullptr));              // ... and not at the left
    EXPECT_GT(ink(200, 170, 260, 196, BLACK), 10u);             // bottom-aligned, centred
    EXPECT_LT(ink(0, 0, 304, 24, BLUE), 304u * 24u);            // the title is drawn over the band

    std::string path = TestBmpPath("oswindow.bmp");
    if (path.empty())
        path = "oswindow.bmp";
    ASSERT_TRUE(TestBmpWriteBgr(path, pixels, width, height, width * 3));
    std::vector<uint32_t> back;
    unsigned backWidth = 0, backHeight = 0;
    ASSERT_TRUE(TestBmpRead(path, &back, &backWidth, &backHeight));
    ASSERT_EQ(width, backWidth);
    ASSERT_EQ(height, backHeight);
    for (unsigned y = 0; y < height; y += 7)
        for (unsigned x = 0; x < width; x += 5) {
            const uint8_t* p = pixels + (y * width + x) * 3;
            ASSERT_EQ((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16, back[y * width + x]);
        }
}
