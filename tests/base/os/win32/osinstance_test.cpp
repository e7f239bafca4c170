// The single-instance check across real processes.
#include <gtest/gtest.h>
#include <windows.h>
#include <aclapi.h>

#include <string>

#include "base/os/win32/ospath.h"
#include "support/testsupport.h"

namespace {

// A product name of this test run only, so that parallel runs do not meet.
std::string UniqueName() {
    static LONG s_counter;
    char name[64];
    snprintf(name, sizeof(name), "QvTest-%lu-%ld", GetCurrentProcessId(), InterlockedIncrement(&s_counter));
    return name;
}

std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

std::string Narrow(const wchar_t* text) {
    std::string out;
    for (; *text; ++text)
        out += (char)*text;
    return out;
}

const wchar_t kWindowClass[] = L"Orvellis_TestInstance";

// Set by the holder's window each time it becomes the active window.
HANDLE s_activated;

LRESULT CALLBACK HolderWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE && s_activated)
        SetEvent(s_activated);
    return DefWindowProcW(window, msg, wParam, lParam);
}

std::wstring ActivatedEventName(const std::wstring& name) {
    return L"QvTestActive-" + name;
}

}  // namespace

// argv: name, ready event, "window" or "plain".  Runs the check as the first
// instance, optionally shows a window of the program's class, signals ready
// and waits to be killed.
CHILD_SCENARIO(OsInstanceHolder) {
    if (argc < 3)
        return 90;
    std::string name = Narrow(argv[0]);
    bool timedOut = false;
    if (OsSingleInstanceCheck(name.c_str(), &timedOut))
        return 10;
    if (wcscmp(argv[2], L"window") == 0) {
        s_activated = OpenEventW(EVENT_MODIFY_STATE, FALSE, ActivatedEventName(argv[0]).c_str());
        WNDCLASSW wc = {};
        wc.lpfnWndProc = HolderWindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kWindowClass;
        RegisterClassW(&wc);
        HWND window = CreateWindowExW(0, kWindowClass, argv[0], WS_OVERLAPPEDWINDOW, 10, 10, 200, 100,
                                      nullptr, nullptr, wc.hInstance, nullptr);
        if (!window)
            return 11;
        ShowWindow(window, SW_SHOWNORMAL);
    }
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[1]);
    if (!ready)
        return 12;
    SetEvent(ready);
    CloseHandle(ready);
    // Serve the window until killed (bounded, in case the test is gone).
    DWORD start = GetTickCount();
    while (GetTickCount() - start < 60000) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return 13;
}

// argv: name.  Exit code 0: goes on; 1: another instance was found; 2: gave up.
CHILD_SCENARIO(OsInstanceSecond) {
    if (argc < 1)
        return 90;
    bool timedOut = false;
    bool other = OsSingleInstanceCheck(Narrow(argv[0]).c_str(), &timedOut);
    return other ? (timedOut ? 2 : 1) : 0;
}

namespace {

// Starts the holder and waits until it owns the mutex.
struct Holder {
    std::string name = UniqueName();
    std::wstring readyName = Wide("QvTestReady-" + name);
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, readyName.c_str());
    HANDLE activated = CreateEventW(nullptr, TRUE, FALSE, ActivatedEventName(Wide(name)).c_str());
    TempDir appFolder;
    ChildProcess* child = nullptr;

    explicit Holder(bool window) {
        ChildOptions options;
        options.appFolder = appFolder.path().c_str();
        options.args = {Wide(name), readyName, window ? L"window" : L"plain"};
        options.wait = false;
        child = new ChildProcess("OsInstanceHolder", options);
    }
    bool WaitReady() { return WaitForSingleObject(ready, 30000) == WAIT_OBJECT_0; }
    ~Holder() {
        delete child;
        CloseHandle(ready);
        CloseHandle(activated);
    }
};

ChildResult RunSecond(const std::string& name) {
    ChildOptions options;
    options.args = {Wide(name)};
    return RunChild("OsInstanceSecond", options);
}

}  // namespace

TEST(OsSingleInstance, SecondInstanceFindsTheFirstAndBringsItToTheFront) {
    Holder holder(true);
    ASSERT_TRUE(holder.WaitReady());
    HWND window = FindWindowW(kWindowClass, Wide(holder.name).c_str());
    ASSERT_NE(nullptr, window);

    // Put a window of this process in front, so that the holder has to be
    // brought back.  Other test programs may own the desktop's front at any
    // moment, so the holder's own activation is what is checked.
    HWND other = CreateWindowExW(0, L"STATIC", L"QvTestOther", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 200,
                                 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, other);
    SetForegroundWindow(other);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    ResetEvent(holder.activated);

    ChildResult second = RunSecond(holder.name);
    EXPECT_FALSE(second.timedOut);
    EXPECT_EQ(1u, second.exitCode) << second.output;
    EXPECT_EQ((DWORD)WAIT_OBJECT_0, WaitForSingleObject(holder.activated, 10000));
    DestroyWindow(other);
}

TEST(OsSingleInstance, AbandonedMutexLetsTheSecondGoOn) {
    Holder holder(false);
    ASSERT_TRUE(holder.WaitReady());

    // Keep the mutex alive past the holder's end; same user, so it opens.
    std::string mutexName = "OV-Mutex-Window-" + holder.name;
    HANDLE mutex = OpenMutexA(SYNCHRONIZE | READ_CONTROL, FALSE, mutexName.c_str());
    ASSERT_NE(nullptr, mutex);

    // Its access list names the current user alone (not a null list).
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ((DWORD)ERROR_SUCCESS, GetSecurityInfo(mutex, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                                    nullptr, &dacl, nullptr, &descriptor));
    ASSERT_NE(nullptr, dacl);
    EXPECT_EQ(1u, dacl->AceCount);
    void* ace = nullptr;
    ASSERT_TRUE(GetAce(dacl, 0, &ace));
    HANDLE token;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    char user[256];
    DWORD bytes;
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, user, sizeof(user), &bytes));
    CloseHandle(token);
    EXPECT_TRUE(EqualSid(((TOKEN_USER*)user)->User.Sid, &((ACCESS_ALLOWED_ACE*)ace)->SidStart));
    LocalFree(descriptor);

    holder.child->Kill();
    ChildResult killed;
    holder.child->Wait(10000, &killed);

    ChildResult second = RunSecond(holder.name);
    EXPECT_FALSE(second.timedOut);
    EXPECT_EQ(0u, second.exitCode) << second.output;
    CloseHandle(mutex);
}

TEST(OsSingleInstance, FirstInstanceGoesOn) {
    ChildResult first = RunSecond(UniqueName());
    EXPECT_FALSE(first.timedOut);
    EXPECT_EQ(0u, first.exitCode) << first.output;
}
