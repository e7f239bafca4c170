// The download windows: the pictures against their rule, the controls'
// drawing, the choice and error windows answered by a user's presses, the
// install window's states with the real folder browser, the update window's
// texts, and screenshots.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/os/win32/install/osinstall.h"
#include "engine/gr/img/imgdxt.h"
#include "qv/const/consttextemb.h"
#include "qv/download/dnctl.h"
#include "qv/download/dndlg.h"
#include "qv/download/dnerror.h"
#include "qv/download/dnsplash.h"
#include "support/testbmp.h"
#include "tests/base/os/win32/exe/faketime.h"
#include "tests/support/testbmp.h"
#include "tests/support/testregistry.h"
#include "tests/support/testsupport.h"

namespace {

HWND FindDownloadWindow(unsigned timeoutMs = 5000) {
    HWND window = nullptr;
    WaitUntil([&] { return (window = TestFindOwnWindow("Orvellis_Dialog_Class", "Halcyra")) != nullptr; }, timeoutMs);
    return window;
}

void Click(HWND window, int x, int y) {
    LPARAM at = MAKELPARAM(x, y);
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(window, WM_LBUTTONUP, 0, at);
}

void Key(HWND window, int vkey) {
    LPARAM bits = (LPARAM)(1 | (MapVirtualKeyA((UINT)vkey, MAPVK_VK_TO_VSC) << 16));
    PostMessageA(window, WM_KEYDOWN, (WPARAM)vkey, bits);
    PostMessageA(window, WM_KEYUP, (WPARAM)vkey, bits | (LPARAM)0xC0000000u);
}

// A user at another thread: finds the download window and acts on it; a
// window still open two seconds after the act is closed so that a failing
// case ends (and is counted in forcedClose).
class User {
public:
    explicit User(std::function<void(HWND)> act, bool guard = true)
        : m_thread([this, act, guard] {
              HWND window = FindDownloadWindow();
              found = window != nullptr;
              if (!window)
                  return;
              act(window);
              if (!guard)
                  return;
              for (int i = 0; i < 200 && IsWindow(window) && !m_stop; ++i)
                  Sleep(10);
              if (IsWindow(window) && !m_stop) {
                  forcedClose = true;
                  PostMessageA(window, WM_CLOSE, 0, 0);
              }
          }) {}
    ~User() {
        m_stop = true;
        m_thread.join();
    }
    std::atomic<bool> found{false};
    std::atomic<bool> forcedClose{false};

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

AlertCtl* FindCtl(DnDialog* dialog, unsigned id) {
    for (AlertCtl* control : dialog->controls)
        if (control->id == id)
            return control;
    return nullptr;
}

std::string CtlText(DnDialog* dialog, unsigned id) {
    AlertCtl* control = FindCtl(dialog, id);
    return control && control->text ? control->text : "<none>";
}

bool HasText(DnDialog* dialog, const char* text) {
    for (AlertCtl* control : dialog->controls)
        if (control->text && std::string(control->text) == text)
            return true;
    return false;
}

uint32_t CtlValue(DnDialog* dialog, unsigned id) {
    DnCtl* control = dynamic_cast<DnCtl*>(FindCtl(dialog, id));
    return control ? control->value() : 0xFFFFFFFFu;
}

// The dialog's picture as 0x00RRGGBB pixels, painted by the platform now.
std::vector<uint32_t> Paint(DnDialog* dialog) {
    std::vector<uint32_t> pixels(DN_DIALOG_WIDTH * DN_DIALOG_HEIGHT);
    unsigned width = 0, height = 0;
    const uint8_t* bgr = OsWindowRedraw(dialog) ? OsWindowGetPicture(dialog, &width, &height) : nullptr;
    EXPECT_TRUE(bgr && width == DN_DIALOG_WIDTH && height == DN_DIALOG_HEIGHT);
    if (!bgr || width != DN_DIALOG_WIDTH || height != DN_DIALOG_HEIGHT)
        return pixels;
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (uint32_t)bgr[i * 3 + 2] << 16 | (uint32_t)bgr[i * 3 + 1] << 8 | bgr[i * 3];
    return pixels;
}

uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) {
    return pixels[(size_t)y * DN_DIALOG_WIDTH + (size_t)x];
}

void Screenshot(const std::vector<uint32_t>& pixels, const char* name) {
    std::string path = TestBmpPath(name);
    if (!path.empty()) {
        EXPECT_TRUE(TestBmpWriteArgb(path, pixels.data(), DN_DIALOG_WIDTH, DN_DIALOG_HEIGHT));
    }
}

} // namespace

// Every stored picture is the rule's picture after one DXT1 round trip,
// with transparent pixels where the rule has them.
TEST(DnWindows, PicturesAreTheRulesPictures) {
    for (unsigned p = 0; p < DNPIC_COUNT; ++p) {
        SCOPED_TRACE(p);
        DnPicSize size = DnPicGetSize(p);
        ASSERT_EQ(size.width, g_dnPictures[p].width);
        ASSERT_EQ(size.height, g_dnPictures[p].height);
        std::vector<uint32_t> stored;
        ASSERT_TRUE(DnPicExpand(g_dnPictures[p], &stored));
        EXPECT_LT(g_dnPictures[p].dataBytes, g_dnPictures[p].blockBytes);
        unsigned transparent = 0;
        for (unsigned by = 0; by < size.height; by += 4)
            for (unsigned bx = 0; bx < size.width; bx += 4) {
                uint32_t pixels[16], words[4], decoded[16];
                for (unsigned i = 0; i < 16; ++i)
                    pixels[i] = DnPicRulePixel(p, bx + i % 4, by + i / 4);
                unsigned count = 0;
                ImgDxtEncodeBlock(words, &count, pixels, DXT_ALPHA_1BIT, DXT_TRANSFORM_NONE);
                ImgDxtDecodeBlock(decoded, words, DXT_ALPHA_1BIT, DXT_TRANSFORM_NONE);
                for (unsigned i = 0; i < 16; ++i) {
                    uint32_t got = stored[(by + i / 4) * size.width + bx + i % 4];
                    ASSERT_EQ(decoded[i], got) << bx + i % 4 << "," << by + i / 4;
                    bool clear = (DnPicRulePixel(p, bx + i % 4, by + i / 4) >> 24) == 0;
                    EXPECT_EQ(clear, (got >> 24) == 0);
                    transparent += clear;
                }
            }
        EXPECT_GT(transparent, 0u);
    }
    // Damaged stored data is refused with a log line, never drawn.
    std::vector<uint8_t> junk(40, 0xFF);
    DnPicData bad = {16, 16, 128, junk.data(), (unsigned)junk.size()};
    std::vector<uint32_t> pixels;
    EXPECT_FALSE(DnPicExpand(bad, &pixels));
    DnPicData wrongSize = {16, 16, 100, junk.data(), 100};
    EXPECT_FALSE(DnPicExpand(wrongSize, &pixels));
}

// The connecting bar fills ever more slowly and never shows full before the
// connection is made.
TEST(DnWindows, ConnectingBar) {
    struct Case {
        unsigned ms;
        bool connected;
        uint32_t value;
    } cases[] = {
        {0, false, 0}, {1, false, 33}, {45169, false, 4095}, {45169, true, 4096}, {200000, false, 4095},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, DnSplashConnectingValue(c.ms, c.connected)) << c.ms << " " << c.connected;
    uint32_t last = 0;
    for (unsigned ms = 0; ms < 46000; ms += 7) {
        uint32_t v = DnSplashConnectingValue(ms, false);
        ASSERT_GE(v, last) << ms;
        ASSERT_LT(v, 4096u) << ms;
        last = v;
    }
    EXPECT_LT(DnSplashConnectingValue(45168, true), 4096u);
}

TEST(DnWindows, UpdateWindowTexts) {
    FakeTime time(5000);
    DnDialog* window = DnSplashCreateUpdateWindow();
    struct Case {
        uint32_t phase, bytes, rate;
        int32_t remaining;
        const char* status;
        const char* files;
    } cases[] = {
        {2, 999999, 65536, 1, "Downloading 976KB (64KB/sec)", "1 file remaining"},
        {2, 5120000, 65536, 0, "Downloading 5.0MB (64KB/sec)", "0 files remaining"},
        {2, 1023999, 511, 7, "Downloading 999KB (0KB/sec)", "7 files remaining"},
        {2, 1536000, 1536, 2, "Downloading 1.5MB (2KB/sec)", "2 files remaining"},
        {0, 0, 0, -1, "Connecting to Orvellis", ""},
        {3, 0, 0, 3, "Decompressing", "3 files remaining"},
        {4, 0, 0, 0, "Loading", "0 files remaining"},
        {5, 0, 0, -1, "Download failed!", ""},
    };
    uint32_t signature = 100;
    for (const Case& c : cases) {
        FakeTime::AdvanceTick(250);
        DnSplashReport report = {++signature, 50, 2048, c.phase, c.bytes, c.rate, c.remaining};
        DnSplashShowProgress(window, report);
        EXPECT_EQ(c.status, CtlText(window, DNUPDATE_ID_STATUS));
        EXPECT_EQ(c.files, CtlText(window, DNUPDATE_ID_REMAINING));
        EXPECT_EQ(50u, CtlValue(window, DNUPDATE_ID_PROGRESS));
    }
    // Within 200 ms of a change only 100 % shows; an unchanged signature
    // never does.
    FakeTime::AdvanceTick(250);
    DnSplashShowProgress(window, {1, 10, 0, 2, 2048, 0, 4});
    FakeTime::AdvanceTick(100);
    DnSplashShowProgress(window, {2, 20, 0, 2, 4096, 0, 3});
    EXPECT_EQ(10u, CtlValue(window, DNUPDATE_ID_PROGRESS));
    DnSplashShowProgress(window, {3, 100, 0, 4, 4096, 0, 0});
    EXPECT_EQ(100u, CtlValue(window, DNUPDATE_ID_PROGRESS));
    FakeTime::AdvanceTick(300);
    DnSplashShowProgress(window, {3, 30, 0, 2, 4096, 0, 3});
    EXPECT_EQ(100u, CtlValue(window, DNUPDATE_ID_PROGRESS));
    delete window;
}

// The stripes, the logo, the progress bar and its text, and the error view;
// the window mid-download is kept as a screenshot.
TEST(DnWindows, UpdateWindowPictureAndScreenshot) {
    FakeTime time(5000);
    DnDialog* window = DnSplashCreateUpdateWindow();
    DnSplashShowProgress(window, {7, 37, 1515, 2, 999999, 65536, 12});
    std::vector<uint32_t> pixels = Paint(window);
    Screenshot(pixels, "dnupdate.bmp");
    // Stripes: two columns of 0x737373, two of 0x7D7D7D, from the left edge.
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ((x & 2) ? 0x7D7D7Du : 0x737373u, At(pixels, x, 5)) << x;
    EXPECT_EQ(0x7D7D7Du, At(pixels, 510, 350));
    // The logo in the middle of its rectangle (the ring's gold at its left).
    EXPECT_TRUE(TestColourNear(0xC8A040u, At(pixels, 256 - 35, 118), 8)) << std::hex << At(pixels, 256 - 35, 118);
    // The bar (28..484 wide, inset 2) fills (37 x 452 + 50) / 100 = 167
    // pixels; the frame is the bar's colour too.
    EXPECT_EQ(0x464646u, At(pixels, 28, 266));
    EXPECT_EQ(0x464646u, At(pixels, 30 + 166, 256));
    EXPECT_NE(0x464646u, At(pixels, 30 + 167, 256));
    EXPECT_EQ(0x464646u, At(pixels, 483, 277));
    // "37%" in the light text colour somewhere in the bar's middle.
    unsigned light = 0;
    for (int y = 256; y < 276; ++y)
        for (int x = 226; x < 286; ++x)
            light += At(pixels, x, y) == 0xE0E0E0u;
    EXPECT_GT(light, 10u);

    DnSplashShowError(window, 8);
    EXPECT_EQ(DNUPDATE_ERROR, window->state);
    pixels = Paint(window);
    EXPECT_EQ(0xC02040u, At(pixels, 16, 200));      // the frame
    delete window;
}

TEST(DnWindows, ChoiceWindowAnswers) {
    struct Case {
        bool uninstall;
        bool cafe;
        std::function<void(HWND)> act;
        unsigned answer;
    } cases[] = {
        {false, false, [](HWND w) { Click(w, 200, 276); }, DNSPLASH_RUN},
        {false, true, [](HWND w) { Click(w, 200, 300); }, DNSPLASH_REINSTALL},
        {false, false, [](HWND w) { Click(w, 200, 324); }, DNSPLASH_UNINSTALL},
        {false, false, [](HWND w) { PostMessageA(w, WM_CLOSE, 0, 0); }, DNSPLASH_CLOSED},
        {false, false, [](HWND w) { Key(w, VK_RETURN); }, DNSPLASH_RUN},
        // Without the run choice the first choice is reinstall, and a click
        // where the run choice would be does nothing.
        {true, false, [](HWND w) { Click(w, 200, 276); Key(w, VK_RETURN); }, DNSPLASH_REINSTALL},
        {false, false, [](HWND w) { Key(w, VK_TAB); Key(w, VK_TAB); Key(w, VK_RETURN); }, DNSPLASH_UNINSTALL},
    };
    for (const Case& c : cases) {
        User user(c.act);
        unsigned answer = DownloadRunSplash(L"C:\\Games\\Halcyra", c.uninstall, c.cafe);
        EXPECT_EQ(c.answer, answer);
        EXPECT_TRUE(user.found);
        EXPECT_FALSE(user.forcedClose);
    }
}

TEST(DnWindows, ErrorWindowEndsOnOkOrClose) {
    std::function<void(HWND)> acts[] = {
        [](HWND w) { Click(w, 428, 270); },
        [](HWND w) { PostMessageA(w, WM_CLOSE, 0, 0); },
        [](HWND w) { Key(w, VK_RETURN); },
    };
    for (auto& act : acts) {
        User user(act);
        DnErrorShow("Already Running\n\nAnother copy runs.");
        EXPECT_TRUE(user.found);
        EXPECT_FALSE(user.forcedClose);
    }
}

namespace {

const char* const INSTALL_TEXTS[INSTR_COUNT] = {
    "QvDnTest", "&Location", "&Folders", "Select installation folder", "Invalid folder name",
    "Unable to install", "OK", "Cancel", "Program Files", "Web", "Support", "http://127.0.0.1/",
    "http://127.0.0.1/", "Low disk space: %u MB needed, %u MB free", "Uninstalled",
};
const GUID GAME_ID = {0x5d1e7a10, 0x2b3c, 0x4d5e, {0x9f, 0x80, 0x71, 0x62, 0x53, 0x44, 0x35, 0x26}};

// Presses a button of the folder browser once it shows, after typing a
// folder into its edit field.
void AnswerFolderBrowser(const std::wstring& folder) {
    HWND dialog = nullptr;
    WaitUntil([&] {
        dialog = FindWindowA("#32770", "Select installation folder");
        return dialog && IsWindowVisible(dialog);
    });
    if (!dialog)
        return;
    SetDlgItemTextW(dialog, 103, folder.c_str());
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

} // namespace

// Connecting, the folder view with the real folder browser, downloading
// and the connect error, driven as the flow drives them.
TEST(DnWindows, InstallWindowStates) {
    // An install that a whole start elsewhere in the run registered would
    // send the window past the folder choice: this one finds none.
    RegistryRedirect registry(L"DnInstall");
    InstallInit(INSTALL_TEXTS, GAME_ID);
    FakeTime time(5000);
    TempDir dir;
    std::wstring chosen = dir.file(L"Chosen");
    DnSplashSetInstallFolder(dir.file(L"Default").c_str());
    DnDialog* window = DnSplashCreateInstallWindow();
    FileCliProgress progress = {};

    EXPECT_TRUE(window->update(FILECLI_STATE_LOOKING_UP, progress));
    EXPECT_EQ(DNINSTALL_CONNECTING, window->state);
    EXPECT_FALSE(window->ready());
    FakeTime::AdvanceTick(45169);
    EXPECT_TRUE(window->update(FILECLI_STATE_SERVERS_KNOWN, progress));
    EXPECT_EQ(4095u, CtlValue(window, DNINSTALL_ID_BAR));
    // Connected: full bar and the glint; the folder view 500 ms later.
    EXPECT_TRUE(window->update(FILECLI_STATE_CONNECTED, progress));
    EXPECT_EQ(4096u, CtlValue(window, DNINSTALL_ID_BAR));
    ASSERT_NE(nullptr, FindCtl(window, DNINSTALL_ID_GLINT));
    FakeTime::AdvanceTick(200);
    EXPECT_TRUE(window->update(FILECLI_STATE_CONNECTED, progress));
    EXPECT_EQ(100u, CtlValue(window, DNINSTALL_ID_GLINT));
    EXPECT_EQ(DNINSTALL_CONNECTING, window->state);
    FakeTime::AdvanceTick(300);
    {
        // The last step waits for the player in the folder view: Change...
        // opens the folder browser, whose OK takes the typed folder; then
        // OK in the window.
        User user([&](HWND w) {
            WaitUntil([&] { return window->state == DNINSTALL_CHOOSING; });
            Sleep(50);
            Click(w, 456, 242);
            AnswerFolderBrowser(chosen);
            WaitUntil([&] { return std::wstring(DnSplashGetInstallFolder()) == chosen; });
            Sleep(50);
            Click(w, 456, 270);
        }, false);
        EXPECT_TRUE(window->update(FILECLI_STATE_CONNECTED, progress));
        EXPECT_EQ(DNINSTALL_CHOOSING, window->state);
        std::vector<uint32_t> pixels = Paint(window);
        Screenshot(pixels, "dnfolder.bmp");
        EXPECT_EQ(0x404040u, At(pixels, 18, 240));      // the folder's frame
        EXPECT_TRUE(TestColourNear(0xF0C850u, At(pixels, 22 + 5, 234 + 1 + 8), 8));      // the folder picture
        while (window->state == DNINSTALL_CHOOSING && !user.forcedClose)
            window->update(FILECLI_STATE_CONNECTED, progress);
        EXPECT_EQ(chosen, std::wstring(DnSplashGetInstallFolder()));
        EXPECT_EQ(DNINSTALL_CHOSEN, window->state);
        EXPECT_TRUE(window->update(FILECLI_STATE_CONNECTED, progress));
        EXPECT_EQ(DNINSTALL_DOWNLOADING, window->state);
        EXPECT_TRUE(window->ready());
        EXPECT_TRUE(HasText(window, "Downloading..."));
    }
    // Losing every server shows text 8; its OK ends the flow.
    EXPECT_TRUE(window->update(FILECLI_STATE_CONNECT_FAILURE, progress));
    EXPECT_EQ(DNINSTALL_CONNECT_ERROR, window->state);
    {
        User user([](HWND w) { Click(w, 428, 270); });
        bool going = true;
        for (int i = 0; i < 500 && going; ++i) {
            going = window->update(FILECLI_STATE_CONNECT_FAILURE, progress);
            Sleep(5);
        }
        EXPECT_FALSE(going);
        EXPECT_EQ(DNINSTALL_CANCELLED, window->state);
    }
    delete window;
    InstallReset();
}

// No file server: either window of the flow shows text 8 with an OK button
// and keeps the flow waiting until the player presses OK, which ends it.
TEST(DnWindows, ConnectFailureWaitsForOk) {
    FakeTime time(5000);
    struct Case {
        DnDialog* (*create)();
        int okX, okY;
        int errorState, cancelledState;
    } cases[] = {
        {DnSplashCreateInstallWindow, 428, 270, DNINSTALL_CONNECT_ERROR, DNINSTALL_CANCELLED},
        {DnSplashCreateUpdateWindow, 442, 320, DNUPDATE_ERROR, DNUPDATE_CANCELLED},
    };
    for (const Case& c : cases) {
        DnDialog* window = c.create();
        FileCliProgress progress = {};
        for (int i = 0; i < 5; ++i) {
            EXPECT_TRUE(window->update(FILECLI_STATE_CONNECT_FAILURE, progress)) << i;
            Sleep(5);
        }
        EXPECT_EQ(c.errorState, window->state);
        EXPECT_TRUE(HasText(window, ConstTextEmbGet(8)));
        EXPECT_FALSE(window->ready());
        {
            User user([&](HWND w) { Click(w, c.okX, c.okY); });
            bool going = true;
            for (int i = 0; i < 500 && going; ++i) {
                going = window->update(FILECLI_STATE_CONNECT_FAILURE, progress);
                Sleep(5);
            }
            EXPECT_FALSE(going);
            EXPECT_EQ(c.cancelledState, window->state);
            EXPECT_FALSE(user.forcedClose);
        }
        delete window;
    }
}
