// Network diagnostics: console tools run for real, the external-address and
// connectivity steps against the test's own peers on 127.0.0.1, and whole
// runs of the dialog driven as a user would: a watcher thread reads the
// status texts and presses the button or the close box.  Every host of the
// settings points at 127.0.0.1; no other address is ever contacted.
#include <winsock2.h>
#include <windows.h>
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "net/diag/diagint.h"
#include "support/tcppeer.h"
#include "support/testbmp.h"
#include "support/testsupport.h"

namespace {

std::string Text(const DiagText& text) {
    return text.Count() ? std::string(text.Ptr()) : std::string();
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A web server of the test: answers one request with a fixed reply and
// closes, or (hold) keeps the connection open without answering.
class HttpPeer {
public:
    HttpPeer(std::string reply, bool hold = false) : m_reply(std::move(reply)), m_hold(hold) {
        m_thread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
    }
    ~HttpPeer() {
        m_listener.Close();
        SetEvent(m_release);
        WaitForSingleObject(m_thread, 10000);
        CloseHandle(m_thread);
        CloseHandle(m_release);
        CloseHandle(m_requested);
    }
    unsigned Port() const { return m_listener.port; }
    // Set once the request has arrived.
    HANDLE Requested() const { return m_requested; }
    std::string Request() const { return m_request; }

private:
    static DWORD WINAPI Run(void* param) {
        HttpPeer* self = static_cast<HttpPeer*>(param);
        SOCKET peer = self->m_listener.Accept(20000);
        if (peer == INVALID_SOCKET)
            return 0;
        std::string got;
        while (got.find("\r\n\r\n") == std::string::npos) {
            std::string more = TestReadPeer(peer, 1, 5000);
            if (more.empty())
                break;
            got += more;
        }
        self->m_request = got;
        SetEvent(self->m_requested);
        if (self->m_hold)
            WaitForSingleObject(self->m_release, 20000);
        else
            send(peer, self->m_reply.data(), (int)self->m_reply.size(), 0);
        closesocket(peer);
        return 0;
    }

    TestListener m_listener;
    std::string m_reply;
    bool m_hold;
    std::string m_request;
    HANDLE m_release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE m_requested = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE m_thread = nullptr;
};

// Accepts and drops every connection until it is closed.
class AcceptingPeer {
public:
    AcceptingPeer() { m_thread = CreateThread(nullptr, 0, Run, this, 0, nullptr); }
    ~AcceptingPeer() {
        m_stop = true;
        WaitForSingleObject(m_thread, 10000);
        CloseHandle(m_thread);
    }
    unsigned Port() const { return m_listener.port; }

private:
    static DWORD WINAPI Run(void* param) {
        AcceptingPeer* self = static_cast<AcceptingPeer*>(param);
        while (!self->m_stop) {
            SOCKET peer = self->m_listener.Accept(100);
            if (peer != INVALID_SOCKET)
                closesocket(peer);
        }
        return 0;
    }
    TestListener m_listener;
    volatile bool m_stop = false;
    HANDLE m_thread = nullptr;
};

const char* const HTTP_WITH_BODY =
    "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n"
    "<html><head><title>Address</title></head><BODY>203.0.113.7</Body></html>";
const char* const HTTP_WITHOUT_BODY = "HTTP/1.1 200 OK\r\n\r\n<html>203.0.113.7</html>";

// The settings of a test: every host 127.0.0.1, the ports the test's own.
DiagSettings LocalSettings(unsigned httpPort, unsigned openPort, unsigned refusedPort) {
    DiagSettings settings = {};
    snprintf(settings.addressHost, DIAG_HOST_CHARS, "127.0.0.1:%u", httpPort);
    for (auto& host : settings.connectHosts)
        strcpy(host, "127.0.0.1");
    strcpy(settings.routeHost, "127.0.0.1");
    settings.connectPorts[0] = openPort;
    settings.connectPorts[1] = refusedPort;
    return settings;
}

// The events of a run, for the steps tested on their own.
struct StepEvents {
    StepEvents() { DiagEventsOpen(); }
    ~StepEvents() {
        DiagEventsClose();
        DiagSetSettings(nullptr);
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Console tools
// ---------------------------------------------------------------------------

// Tools of the system folder run for real: their output behind the echo of
// the command line, an exit-code line without a line end, and the failure
// line of a tool the system does not have.
TEST(QvDiagExec, RunsSystemTools) {
    struct Case {
        const char* command;
        std::vector<std::string> parts;
        const char* ending;     // null: no check
    } cases[] = {
        {"ipconfig /all ", {"*--> ipconfig /all  <--*\n", "\n"}, nullptr},
        {"cmd /c echo diag-one", {"*--> cmd /c echo diag-one <--*\n", "diag-one"}, nullptr},
        {"cmd /c exit 3", {"*--> cmd /c exit 3 <--*\n"}, "'cmd /c exit 3' exit code 3"},
        {"tracert -w 500 127.0.0.1", {"*--> tracert -w 500 127.0.0.1 <--*\nExec() failed 2\n"}, nullptr},
    };
    for (auto& k : cases) {
        DiagText output;
        DiagExec(k.command, &output, nullptr);
        std::string text = Text(output);
        for (auto& part : k.parts)
            EXPECT_TRUE(Contains(text, part)) << k.command << "\n" << text;
        if (k.ending) {
            size_t length = strlen(k.ending);
            EXPECT_TRUE(text.size() >= length && text.compare(text.size() - length, length, k.ending) == 0)
                << text;
        } else {
            EXPECT_FALSE(Contains(text, "exit code")) << text;
        }
    }
}

// The cancel event ends a running tool with exit code 1, which adds no
// exit-code line.
TEST(QvDiagExec, CancelEndsARunningTool) {
    HANDLE cancel = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DiagText output;
    HANDLE thread = DiagExecAsync("cmd /c for /l %i in (0,0,1) do @rem", &output, cancel);
    ASSERT_TRUE(thread);
    EXPECT_EQ(WaitForSingleObject(thread, 300), (DWORD)WAIT_TIMEOUT);      // still running
    SetEvent(cancel);
    EXPECT_EQ(WaitForSingleObject(thread, 20000), (DWORD)WAIT_OBJECT_0);
    CloseHandle(thread);
    CloseHandle(cancel);
    std::string text = Text(output);
    EXPECT_TRUE(Contains(text, "*--> cmd /c for /l %i in (0,0,1) do @rem <--*\n")) << text;
    EXPECT_FALSE(Contains(text, "exit code")) << text;
}

// ---------------------------------------------------------------------------
// Report, template, OS kind
// ---------------------------------------------------------------------------

// NUL and CR bytes are dropped and every LF is written as CR LF, also for
// output that came with CR LF.
TEST(QvDiag, ReportLineEnds) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"a\nb\n", "a\r\nb\r\n"},
        {"tool\r\noutput\r\n", "tool\r\noutput\r\n"},
        {std::string("x\0y\r\r\n", 6), "xy\r\n"},
        {std::string("end\n\0", 5), "end\r\n"},
    };
    for (auto& k : cases) {
        DiagText out;
        DiagReportToFile(k.in.data(), (unsigned)k.in.size(), &out);
        EXPECT_EQ(std::string(out.Ptr(), out.Count()), k.out);
    }
}

TEST(QvDiag, DialogTemplate) {
    uint32_t buffer[DIAG_DLG_BYTES / 4];
    unsigned size = DiagBuildTemplate(buffer);
    ASSERT_LE(size, (unsigned)DIAG_DLG_BYTES);
    const uint8_t* p = (const uint8_t*)buffer;
    auto word = [&](unsigned offset) { return (unsigned)p[offset] | (unsigned)p[offset + 1] << 8; };
    auto dword = [&](unsigned offset) { return word(offset) | word(offset + 2) << 16; };
    EXPECT_EQ(word(0), 1u);
    EXPECT_EQ(word(2), 0xFFFFu);
    EXPECT_EQ(dword(12), 0x90C80AC8u);
    EXPECT_EQ(word(16), 13u);
    EXPECT_EQ(word(22), 190u);
    EXPECT_EQ(word(24), 100u);
    EXPECT_EQ(std::wstring((const wchar_t*)(p + 30)), L"Halcyra");
    unsigned font = 30 + 16;
    EXPECT_EQ(word(font), 11u);
    EXPECT_EQ(std::wstring((const wchar_t*)(p + font + 6)), L"MS Sans Serif");
    // The button first, on a 4-byte boundary: id 2, its style, 70,80 50x12.
    unsigned item = (font + 6 + 28 + 3) & ~3u;
    EXPECT_EQ(dword(item + 8), 0x50010001u);
    EXPECT_EQ(word(item + 12), 70u);
    EXPECT_EQ(word(item + 14), 80u);
    EXPECT_EQ(dword(item + 20), 2u);
    EXPECT_EQ(word(item + 26), 0x80u);
    // Then the rows: label 2000 + i and status 3000 + i, 32 bytes each.
    EXPECT_EQ(dword(item + 32 + 20), 2000u);
    EXPECT_EQ(dword(item + 64 + 20), 3000u);
    EXPECT_EQ(word(item + 64 + 12), 140u);
    EXPECT_EQ(dword(item + 12 * 32 + 20), 3005u);
    EXPECT_EQ(size, item + 13 * 32);
}

TEST(QvDiag, OsKind) {
    struct Case {
        DWORD platform, major, minor;
        unsigned kind;
    } cases[] = {
        {VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0}, {VER_PLATFORM_WIN32_NT, 4, 0, 1},
        {VER_PLATFORM_WIN32_NT, 5, 0, 2},       {VER_PLATFORM_WIN32_NT, 5, 1, 3},
        {VER_PLATFORM_WIN32_NT, 5, 2, 3},       {VER_PLATFORM_WIN32_NT, 10, 0, 3},
        {7, 1, 0, 3},
    };
    for (auto& k : cases) {
        OSVERSIONINFOA version = {};
        version.dwPlatformId = k.platform;
        version.dwMajorVersion = k.major;
        version.dwMinorVersion = k.minor;
        EXPECT_EQ(DiagOsKind(version), k.kind) << k.platform << " " << k.major << "." << k.minor;
    }
}

// ---------------------------------------------------------------------------
// Network steps
// ---------------------------------------------------------------------------

// The external address: the text between "<body>" and "</body>" of the
// server's answer, else "Invalid http response"; a refused connection and a
// name that does not resolve have lines of their own.
TEST(QvDiag, ExternalAddress) {
    StepEvents events;
    HttpPeer withBody(HTTP_WITH_BODY);
    HttpPeer withoutBody(HTTP_WITHOUT_BODY);
    HttpPeer openOnly("HTTP/1.1 200 OK\r\n\r\n<body>203.0.113.7");
    unsigned refused = TestRefusedPort();
    struct Case {
        std::string host;
        std::string report;
    } cases[] = {
        {"127.0.0.1:" + std::to_string(withBody.Port()), "203.0.113.7\n\n"},
        {"127.0.0.1:" + std::to_string(withoutBody.Port()), "Invalid http response\n"},
        {"127.0.0.1:" + std::to_string(openOnly.Port()), "Invalid http response\n"},
        {"127.0.0.1:" + std::to_string(refused), "Connect failed\n"},
        {"", " - address lookup failed\n"},
    };
    for (auto& k : cases) {
        DiagText report;
        DiagAddressTest(&report, k.host.c_str());
        EXPECT_EQ(Text(report), k.report) << k.host;
    }
    EXPECT_EQ(withBody.Request(), "GET /index.html HTTP/1.1\r\nHost: 127.0.0.1:" +
                                      std::to_string(withBody.Port()) + "\r\n\r\n");
}

// A server that accepts and never answers: the cancel ends the step at once.
TEST(QvDiag, ExternalAddressCanceled) {
    StepEvents events;
    HttpPeer silent("", true);
    std::string host = "127.0.0.1:" + std::to_string(silent.Port());
    HANDLE cancel = DiagCancelEvent();
    HANDLE timer = CreateThread(nullptr, 0, [](void* event) -> DWORD {
        Sleep(300);
        SetEvent((HANDLE)event);
        return 0;
    }, cancel, 0, nullptr);
    DiagText report;
    DWORD start = GetTickCount();
    DiagAddressTest(&report, host.c_str());
    EXPECT_LT(GetTickCount() - start, 5000u);
    EXPECT_EQ(Text(report), "Invalid http response\n");
    WaitForSingleObject(timer, 5000);
    CloseHandle(timer);
}

// Connectivity: every port of the settings for every address, a line for
// each answer, then a blank line.
TEST(QvDiag, Connectivity) {
    StepEvents events;
    AcceptingPeer open;
    unsigned refused = TestRefusedPort();
    DiagSettings settings = LocalSettings(80, open.Port(), refused);
    DiagSetSettings(&settings);
    DiagText report;
    DiagConnectTest(&report, "127.0.0.1");
    char succeeded[80], failed[80];
    snprintf(succeeded, sizeof(succeeded), "%20s - connect succeeded\n",
             ("127.0.0.1:" + std::to_string(open.Port())).c_str());
    snprintf(failed, sizeof(failed), "%20s - connect failed\n",
             ("127.0.0.1:" + std::to_string(refused)).c_str());
    std::string text = Text(report);
    EXPECT_EQ(text.compare(0, 10, "127.0.0.1\n"), 0) << text;
    EXPECT_TRUE(Contains(text, succeeded)) << text;
    EXPECT_TRUE(Contains(text, failed)) << text;
    EXPECT_EQ(text.size(), 10 + strlen(succeeded) + strlen(failed) + 1) << text;
    EXPECT_EQ(text.back(), '\n');

    DiagText none;
    DiagConnectTest(&none, "");
    EXPECT_EQ(Text(none), " - address lookup failed\n");
}

// ---------------------------------------------------------------------------
// Whole runs of the dialog
// ---------------------------------------------------------------------------

namespace {

std::vector<uint32_t> CaptureWindow(HWND window, unsigned* width, unsigned* height) {
    RECT rect;
    GetWindowRect(window, &rect);
    *width = (unsigned)(rect.right - rect.left);
    *height = (unsigned)(rect.bottom - rect.top);
    std::vector<uint32_t> pixels;
    if (!*width || !*height)
        return pixels;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = (LONG)*width;
    info.bmiHeader.biHeight = -(LONG)*height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // From the window's own surface: what the screen shows there may be
    // another process's window, since other tests share the display.
    HDC source = GetWindowDC(window);
    BitBlt(memory, 0, 0, (int)*width, (int)*height, source, 0, 0, SRCCOPY);
    ReleaseDC(window, source);
    GdiFlush();
    const uint32_t* p = static_cast<const uint32_t*>(bits);
    pixels.assign(p, p + (size_t)*width * *height);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

struct DialogFind {
    HWND dialog = nullptr;
};

BOOL CALLBACK FindDiagDialog(HWND window, LPARAM param) {
    char cls[16];
    if (GetClassNameA(window, cls, sizeof(cls)) && !strcmp(cls, "#32770") &&
        GetDlgItem(window, DIAG_ID_STATUS + 5)) {
        reinterpret_cast<DialogFind*>(param)->dialog = window;
        return FALSE;
    }
    return TRUE;
}

std::wstring ItemText(HWND dialog, int id) {
    wchar_t text[64] = {};
    GetDlgItemTextW(dialog, id, text, 64);
    return text;
}

// What a user sees and does while the dialog runs on the test's thread.
struct Watcher {
    enum Plan { VIEW_RESULTS_BUTTON, VIEW_RESULTS_CLOSE_BOX, CANCEL_CLOSE_BOX };
    Plan plan;
    DWORD dialogThread = GetCurrentThreadId();
    bool screenshot = false;
    HANDLE cancelWhen = nullptr;        // CANCEL_CLOSE_BOX: cancels once this is set
    // Seen:
    std::vector<std::wstring> statuses;
    std::wstring labels[DIAG_TESTS];
    std::wstring caption;
    bool doneEnabled = false;
    std::wstring cancelingText;
    bool cancelingEnabled = true;
    std::wstring afterSecondPress;
    std::wstring testingWhenCanceled;
    bool pressed = false;
    unsigned distinctColors = 0;

    HANDLE Start() { return CreateThread(nullptr, 0, Run, this, 0, nullptr); }

    static Watcher* s_pressWatcher;
    static HWND s_pressDialog;
    static LRESULT CALLBACK AfterPress(int code, WPARAM wParam, LPARAM lParam) {
        const CWPRETSTRUCT* sent = (const CWPRETSTRUCT*)lParam;
        Watcher* self = s_pressWatcher;
        if (code == HC_ACTION && self && sent->hwnd == s_pressDialog && sent->message == WM_SYSCOMMAND &&
            (sent->wParam & 0xFFF0) == SC_CLOSE) {
            self->cancelingText = ItemText(sent->hwnd, IDCANCEL);
            self->cancelingEnabled = IsWindowEnabled(GetDlgItem(sent->hwnd, IDCANCEL)) != 0;
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static DWORD WINAPI Run(void* param) {
        Watcher* self = static_cast<Watcher*>(param);
        for (int waited = 0; waited < 60000; waited += 10) {
            DialogFind find;
            EnumThreadWindows(self->dialogThread, FindDiagDialog, (LPARAM)&find);
            if (find.dialog && self->Look(find.dialog))
                return 0;
            Sleep(10);
        }
        return 0;
    }

    // True when done with the dialog.
    bool Look(HWND dialog) {
        HWND button = GetDlgItem(dialog, IDCANCEL);
        std::wstring buttonText = ItemText(dialog, IDCANCEL);
        if (plan == CANCEL_CLOSE_BOX) {
            if (WaitForSingleObject(cancelWhen, 0) != WAIT_OBJECT_0)
                return false;
            testingWhenCanceled = ItemText(dialog, DIAG_ID_STATUS + 2);
            // The canceled run may end the dialog as soon as the press
            // returns, so the button is read on the dialog's own thread
            // right after the press was handled.
            s_pressWatcher = this;
            s_pressDialog = dialog;
            HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROCRET, AfterPress, nullptr, dialogThread);
            SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
            if (hook)
                UnhookWindowsHookEx(hook);
            s_pressWatcher = nullptr;
            // Pressing again while canceling changes nothing.
            SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
            SendMessageW(button, BM_CLICK, 0, 0);
            if (IsWindow(dialog))
                afterSecondPress = ItemText(dialog, IDCANCEL);
            pressed = true;
            return true;
        }
        if (buttonText != L"&View results")
            return false;
        wchar_t text[64] = {};
        GetWindowTextW(dialog, text, 64);
        caption = text;
        for (unsigned i = 0; i < DIAG_TESTS; ++i) {
            statuses.push_back(ItemText(dialog, DIAG_ID_STATUS + i));
            labels[i] = ItemText(dialog, DIAG_ID_LABEL + i);
        }
        doneEnabled = IsWindowEnabled(button) != 0;
        if (screenshot) {
            unsigned width = 0, height = 0;
            std::vector<uint32_t> pixels = CaptureWindow(dialog, &width, &height);
            std::vector<uint32_t> colors;
            for (uint32_t p : pixels) {
                p &= 0xFFFFFF;
                if (colors.size() < 8 && std::find(colors.begin(), colors.end(), p) == colors.end())
                    colors.push_back(p);
            }
            distinctColors = (unsigned)colors.size();
            std::string path = TestBmpPath("diag_dialog.bmp");
            if (!path.empty())
                TestBmpWriteArgb(path, pixels.data(), width, height);
        }
        if (plan == VIEW_RESULTS_BUTTON)
            SendMessageW(button, BM_CLICK, 0, 0);
        else
            PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        pressed = true;
        return true;
    }
};
Watcher* Watcher::s_pressWatcher = nullptr;
HWND Watcher::s_pressDialog = nullptr;

// An active window of the test's thread, the owner of the dialog.
struct OwnerWindow {
    OwnerWindow() {
        window = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
        ShowWindow(window, SW_SHOW);
        SetActiveWindow(window);
    }
    ~OwnerWindow() { DestroyWindow(window); }
    HWND window;
};

// Peers and settings of a whole run.
struct RunPeers {
    explicit RunPeers(bool silentHttp) : http(silentHttp ? "" : HTTP_WITH_BODY, silentHttp) {
        refused = TestRefusedPort();
        DiagSettings settings = LocalSettings(http.Port(), open.Port(), refused);
        DiagSetSettings(&settings);
    }
    ~RunPeers() { DiagSetSettings(nullptr); }
    HttpPeer http;
    AcceptingPeer open;
    unsigned refused;
};

}  // namespace

// A whole run: the six rows complete, the report is written with CR LF line
// ends, "&View results" ends the dialog with 1 and minimizes the owner.
TEST(QvDiagDialog, CompleteRun) {
    TempDir dir;
    std::wstring log = dir.file(L"NetworkDiag.log");
    RunPeers peers(false);
    OwnerWindow owner;
    ASSERT_EQ(GetActiveWindow(), owner.window);
    Watcher watcher;
    watcher.plan = Watcher::VIEW_RESULTS_BUTTON;
    watcher.screenshot = true;
    HANDLE thread = watcher.Start();
    int result = DiagDialogShow(log.c_str());
    WaitForSingleObject(thread, 10000);
    CloseHandle(thread);

    EXPECT_EQ(result, 1);
    ASSERT_TRUE(watcher.pressed);
    EXPECT_TRUE(IsIconic(owner.window));
    EXPECT_EQ(watcher.caption, L"Halcyra");
    EXPECT_EQ(watcher.labels[0], L"Gathering adapter settings");
    EXPECT_EQ(watcher.labels[5], L"Running DirectX diagnostic");
    EXPECT_EQ(watcher.statuses, std::vector<std::wstring>(DIAG_TESTS, L"Complete"));
    EXPECT_TRUE(watcher.doneEnabled);
    EXPECT_GE(watcher.distinctColors, 3u);      // the screenshot shows the dialog
    EXPECT_TRUE(DiagReportWritten(log.c_str()));

    std::string report = TestReadFile(log);
    const char* parts[] = {
        "Orvellis diagnostic utility [37060]\r\n\r\nWindows version: ",
        "\r\n==============================================================================\r\n"
        "= Gathering adapter settings\r\n"
        "==============================================================================\r\n"
        "*--> ipconfig /all  <--*\r\n",
        "*--> netstat -n  <--*\r\n",
        "= Discovering external address\r\n",
        "203.0.113.7\r\n\r\nCompleted in ",
        "= Checking server connectivity\r\n"
        "==============================================================================\r\n127.0.0.1\r\n",
        " - connect succeeded\r\n",
        " - connect failed\r\n",
        "*--> pathping -w 500 -q 3 -4 127.0.0.1 <--*\r\nExec() failed 2\r\n",
        "= Running DirectX diagnostic\r\n",
        "*--> dxdiag /whql:off /t ",
        "= Result\r\n==============================================================================\r\n"
        "Test complete\r\n<EOF>\r\n",
    };
    for (const char* part : parts)
        EXPECT_TRUE(Contains(report, part)) << part << "\n----\n" << report;
    // Four hosts, two ports each.
    size_t lines = 0;
    for (size_t at = report.find(" - connect "); at != std::string::npos; at = report.find(" - connect ", at + 1))
        ++lines;
    EXPECT_EQ(lines, 8u);
    for (size_t i = 0; i < report.size(); ++i) {
        if (report[i] == '\n') {
            ASSERT_TRUE(i > 0 && report[i - 1] == '\r') << "bare LF at " << i;
        }
        if (report[i] == '\r') {
            ASSERT_TRUE(i + 1 < report.size() && report[i + 1] == '\n') << "bare CR at " << i;
        }
        ASSERT_NE(report[i], '\0');
    }
    EXPECT_EQ(report.size() >= 22 ? report.substr(report.size() - 22) : report, "Test complete\r\n<EOF>\r\n");
}

// Canceled by the close box while the external address is being fetched
// from a server that never answers: the button turns to a disabled
// "Canceling" and stays so when pressed again; the report is still written
// and ends "Test canceled"; the dialog ends with 0 and the owner comes back.
TEST(QvDiagDialog, CanceledRun) {
    TempDir dir;
    std::wstring log = dir.file(L"NetworkDiag.log");
    RunPeers peers(true);
    OwnerWindow owner;
    Watcher watcher;
    watcher.plan = Watcher::CANCEL_CLOSE_BOX;
    watcher.cancelWhen = peers.http.Requested();
    HANDLE thread = watcher.Start();
    int result = DiagDialogShow(log.c_str());
    WaitForSingleObject(thread, 10000);
    CloseHandle(thread);

    EXPECT_EQ(result, 0);
    ASSERT_TRUE(watcher.pressed);
    EXPECT_EQ(watcher.testingWhenCanceled, L"Testing...");
    EXPECT_EQ(watcher.cancelingText, L"Canceling");
    EXPECT_FALSE(watcher.cancelingEnabled);
    if (!watcher.afterSecondPress.empty()) {
        EXPECT_EQ(watcher.afterSecondPress, L"Canceling");
    }
    EXPECT_TRUE(IsWindowVisible(owner.window));
    EXPECT_FALSE(IsIconic(owner.window));

    std::string report = TestReadFile(log);
    EXPECT_TRUE(Contains(report, "= Discovering external address\r\n")) << report;
    EXPECT_TRUE(Contains(report, "Invalid http response\r\nCompleted in ")) << report;
    EXPECT_FALSE(Contains(report, "= Checking server connectivity")) << report;
    EXPECT_TRUE(Contains(report, "= Result\r\n")) << report;
    EXPECT_EQ(report.size() >= 22 ? report.substr(report.size() - 22) : report, "Test canceled\r\n<EOF>\r\n");
}

// A report that cannot be written is logged, and "&View results" (here the
// close box) opens nothing.
TEST(QvDiagDialog, UnwrittenReportIsNeverOpened) {
    TempDir dir;
    std::wstring log = dir.file(L"missing-folder\\NetworkDiag.log");
    RunPeers peers(false);
    LogQueue* queue = LogQueueOpen(0);
    Watcher watcher;
    watcher.plan = Watcher::VIEW_RESULTS_CLOSE_BOX;
    HANDLE thread = watcher.Start();
    int result = DiagDialogRun(log.c_str());
    WaitForSingleObject(thread, 10000);
    CloseHandle(thread);
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(DiagReportWritten(log.c_str()));
    bool cannotWrite = false, notOpened = false;
    int severity;
    while (const wchar_t* line = LogQueueRead(queue, &severity)) {
        std::wstring text = line;
        cannotWrite |= Contains(std::string(text.begin(), text.end()), "cannot write the report");
        notOpened |= Contains(std::string(text.begin(), text.end()), "no report was written");
    }
    LogQueueClose(queue);
    EXPECT_TRUE(cannotWrite);
    EXPECT_TRUE(notOpened);
}
