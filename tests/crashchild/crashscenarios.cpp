// The crash reports' child scenarios (the tests are in
// tests/base/os/win32/exe/errdump/ederror_test.cpp): an assertion and an
// access violation that write their report and minidump, a breakpoint, a
// deadlock report, and the crash dialog driven as a user would, the report
// mailed to the test's SMTP peer.  They run in the crash child program.
#include <winsock2.h>
#include <windows.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <string>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exethread.h"
#include "base/os/win32/oswindow.h"
#include "base/rtl/log.h"
#include "crashchild/crashnotes.h"
#include "support/testsupport.h"

namespace {

// ---- crash dialog driver (runs inside the child) ------------------------------------

struct FindDialogState {
    // Window to pass over, or null. The search for a message box sets it to the crash dialog.
    HWND exclude;
    // True accepts only a dialog that has control 1004, false only one that lacks it.
    bool wantCrashDialog;
    HWND found;
};

// EnumWindows callback: TRUE goes on to the next window, FALSE ends the search at the first match.
// Only visible windows of this process with the system dialog class "#32770" qualify, which covers
// message boxes too.
BOOL CALLBACK FindDialogProc(HWND window, LPARAM param) {
    auto* state = (FindDialogState*)param;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char cls[16];
    if (window == state->exclude || pid != GetCurrentProcessId() || !IsWindowVisible(window) ||
        !GetClassNameA(window, cls, sizeof(cls)) || strcmp(cls, "#32770") != 0)
        return TRUE;
    // Control 1004, the notes field, tells the crash dialog from a message box.
    if ((GetDlgItem(window, 1004) != nullptr) != state->wantCrashDialog)
        return TRUE;
    state->found = window;
    return FALSE;
}

// Polls, because the window is opened by another thread at an unknown moment. 1500 rounds of 10 ms
// give it at least 15 seconds; after that the result is null, which callers must check.
HWND WaitDialog(bool crashDialog, HWND exclude = nullptr) {
    for (int i = 0; i < 1500; ++i) {
        FindDialogState state = {exclude, crashDialog, nullptr};
        EnumWindows(FindDialogProc, (LPARAM)&state);
        if (state.found)
            return state.found;
        Sleep(10);
    }
    return nullptr;
}

// SendMessageW returns only after the dialog's thread has handled the click, so callers can read
// the changed controls straight away.
void Press(HWND dialog, int id) {
    SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

// Flushes each time, because the process may end in a crash without flushing stdout, and the
// output would be lost.
void Out(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    fflush(stdout);
}

std::string ItemText(HWND dialog, int id) {
    char text[1024];
    GetDlgItemTextA(dialog, id, text, sizeof(text));
    return text;
}

// Types into a control the way a keyboard would ('\r' is the Return key).
void Type(HWND control, const std::string& text) {
    // The cast to unsigned char keeps bytes above 0x7F from being sign-extended into a wrong
    // character code. The last argument is a repeat count of 1.
    for (char c : text)
        SendMessageW(control, WM_CHAR, (WPARAM)(unsigned char)c, 1);
}

// Answers a message box of the crash dialog: prints its text and presses OK.
void AnswerMessageBox(HWND crashDialog) {
    HWND box = WaitDialog(false, crashDialog);
    if (!box) {
        Out("NO MESSAGE BOX\n");
        return;
    }
    // 0xFFFF is the control id of the text in a system message box.
    Out("BOX:%s\n", ItemText(box, 0xFFFF).c_str());
    // Posted, not sent, so this thread does not wait while the box closes.
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

// Kept out of line so that the printed address belongs to a real stack frame, the one that calls
// AssertFail.
__attribute__((noinline)) void FailHere() {
    Out("FAILHERE:%p\n", (void*)FailHere);
    AssertFail("answer == 42", nullptr, 0);
}

// Keeps the low byte of each character, so it suits only plain ASCII such as a host list.
std::string Narrow(const wchar_t* text) {
    std::string out;
    for (; *text; ++text)
        out += (char)*text;
    return out;
}

}  // namespace

static DWORD WINAPI DetailsDriver(void*);

CHILD_SCENARIO(CrashAssert) {
    (void)argc;
    (void)argv;
    // The driver has to run before the failure, since this thread is then busy with the dialog.
    // Closing the handle does not stop the thread.
    CloseHandle(CreateThread(nullptr, 0, DetailsDriver, nullptr, 0, nullptr));
    LogQueue* keep = LogQueueOpen(0);
    LogMsg(2, "first %s", "warning");
    LogMsg(1, "a note");
    // An immediate repeat of the line above; the next call repeats the text that the first one
    // formats.
    LogMsg(1, "a note");
    LogMsg(2, "first warning");
    LogMsg(1, "line\nbreak");
    CrashTextSection("Test Section", "section text");
    OsSetAppTitle("Test", 1);
    FailHere();
    LogQueueClose(keep);
    return 0;
}

CHILD_SCENARIO(CrashAccessViolation) {
    (void)argc;
    (void)argv;
    // Must come before the fault, as no driver thread answers the dialog here.
    ChildDismissCrashDialog();
    // Address 0x10 lies in the lowest page, which is not mapped, and volatile keeps the compiler
    // from dropping the write.
    volatile uintptr_t address = 0x10;
    *(volatile int*)address = 1;
    return 0;
}

CHILD_SCENARIO(CrashBreakpoint) {
    (void)argc;
    (void)argv;
    asm volatile("int3\n\tnop");
    // Reached only if execution goes on past the breakpoint.
    return 7;
}

static DWORD WINAPI DetailsDriver(void*) {
    HWND dialog = WaitDialog(true);
    if (!dialog) {
        Out("NO DIALOG\n");
        return 0;
    }
    char caption[MAX_PATH];
    GetWindowTextA(dialog, caption, sizeof(caption));
    Out("CAPTION:%s\n", caption);
    Out("TEXTS:%s|%s|%s|%s\n", ItemText(dialog, IDOK).c_str(), ItemText(dialog, IDCANCEL).c_str(),
        ItemText(dialog, 1006).c_str(), ItemText(dialog, 1005).c_str());
    Out("CHECKED:%d LIMIT:%d\n", (int)SendDlgItemMessageW(dialog, 1005, BM_GETCHECK, 0, 0),
        (int)SendDlgItemMessageW(dialog, 1004, EM_GETLIMITTEXT, 0, 0));
    RECT before, report, notes, after;
    // Measured before the details button is pressed, as the base for the movement printed below.
    GetWindowRect(dialog, &before);
    Out("REPORT VISIBLE BEFORE:%d\n", IsWindowVisible(GetDlgItem(dialog, 1003)) ? 1 : 0);
    Press(dialog, 1006);
    GetWindowRect(dialog, &after);
    GetWindowRect(GetDlgItem(dialog, 1003), &report);
    GetWindowRect(GetDlgItem(dialog, 1004), &notes);
    Out("REPORT VISIBLE AFTER:%d DETAILS VISIBLE:%d\n", IsWindowVisible(GetDlgItem(dialog, 1003)) ? 1 : 0,
        IsWindowVisible(GetDlgItem(dialog, 1006)) ? 1 : 0);
    // How far the report field reaches below the notes field. It is printed beside the distances
    // the dialog's top and bottom edges moved, so the growth can be compared with it.
    int grow = report.bottom - notes.bottom;
    Out("GROW:%d TOP:%d BOTTOM:%d\n", grow, (int)(before.top - after.top), (int)(after.bottom - before.bottom));
    char text[64] = {};
    GetDlgItemTextA(dialog, 1003, text, sizeof(text));
    Out("REPORT:%.15s\n", text);
    // Cancel comes last, since everything above reads from the open dialog.
    Press(dialog, IDCANCEL);
    return 0;
}

static DWORD WINAPI SendDriver(void*) {
    HWND dialog = WaitDialog(true);
    if (!dialog) {
        Out("NO DIALOG\n");
        return 0;
    }
    Type(GetDlgItem(dialog, 1004), CrashTypedNotes());
    Out("NOTES LENGTH:%d\n", GetWindowTextLengthW(GetDlgItem(dialog, 1004)));
    Press(dialog, IDOK);
    // Read before the message box is answered, to catch the button's text while the mail is under
    // way.
    Out("SENDING:%s\n", ItemText(dialog, IDOK).c_str());
    AnswerMessageBox(dialog);
    return 0;
}

// args: host list
CHILD_SCENARIO(CrashMailSend) {
    // Without a host list there is nothing to send to; 99 marks the wrong call.
    if (argc < 1)
        return 99;
    std::string hosts = Narrow(argv[0]);
    CrashSetMailSettings(hosts.c_str(), "first@example.com; second@example.com", nullptr);
    CrashSetReplyAddress(L"player@example.org");
    CloseHandle(CreateThread(nullptr, 0, SendDriver, nullptr, 0, nullptr));
    AssertFail("mail", "c:\\src\\game\\mailer.cpp", 321);
    return 0;
}

static DWORD WINAPI SendTwiceDriver(void*) {
    HWND dialog = WaitDialog(true);
    if (!dialog)
        return 0;
    Press(dialog, IDOK);
    Out("SENDING:%s\n", ItemText(dialog, IDOK).c_str());
    // A second click on the same button, with no message box answered in between.
    Press(dialog, IDOK);
    return 0;
}

CHILD_SCENARIO(CrashMailSendTwice) {
    if (argc < 1)
        return 99;
    std::string hosts = Narrow(argv[0]);
    CrashSetMailSettings(hosts.c_str(), nullptr, nullptr);
    CloseHandle(CreateThread(nullptr, 0, SendTwiceDriver, nullptr, 0, nullptr));
    AssertFail("twice", __FILE__, __LINE__);
    return 0;
}

static DWORD WINAPI SendFailDriver(void*) {
    HWND dialog = WaitDialog(true);
    if (!dialog)
        return 0;
    Press(dialog, IDOK);
    AnswerMessageBox(dialog);
    // The OK was only posted, so the box needs a moment to close before the dialog's state is
    // read.
    Sleep(100);
    Out("STILL OPEN:%d SEND VISIBLE:%d\n", IsWindow(dialog) ? 1 : 0,
        IsWindowVisible(GetDlgItem(dialog, IDOK)) ? 1 : 0);
    // Closes the dialog that is still open after the failed send, so that the scenario can end.
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    return 0;
}

CHILD_SCENARIO(CrashMailFail) {
    if (argc < 1)
        return 99;
    std::string hosts = Narrow(argv[0]);
    CrashSetMailSettings(hosts.c_str(), nullptr, nullptr);
    CloseHandle(CreateThread(nullptr, 0, SendFailDriver, nullptr, 0, nullptr));
    AssertFail("fail", __FILE__, __LINE__);
    return 0;
}

static DWORD WINAPI SleepingThread(void*) {
    // Never returns, so the thread still exists when the reports below describe it.
    for (;;)
        Sleep(1000);
}

CHILD_SCENARIO(CrashDeadlock) {
    (void)argc;
    (void)argv;
    ExeThreadRec rec = {};
    rec.handle = CreateThread(nullptr, 0, SleepingThread, nullptr, 0, nullptr);
    wcscpy(rec.name, L"Sleeper");
    ExeThreadRec* list[] = {&rec};
    CrashDeadlockReport(list, 1);
    CrashDeadlockReport(list, 1);
    // Reached only if both reports return to the caller.
    return 5;
}

