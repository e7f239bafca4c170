// Network diagnostics: a modal dialog with six test rows whose "Diag" thread
// checks the adapter settings, the open connections, the external address,
// the reachability of the game's servers, the routes to them and the DirectX
// set-up, and writes everything the tests print to one report file.
#pragma once
#include <windows.h>

#include "base/rtl/array.h"
#include "base/services/netaddr.h"

enum : unsigned {
    DIAG_TESTS = 6,
    DIAG_CONNECT_HOSTS = 4,
    DIAG_CONNECT_PORTS = 2,
    DIAG_HOST_CHARS = 128,
    DIAG_PATH_CHARS = 260,

    // Dialog controls and messages.
    DIAG_ID_LABEL = 2000,               // + test index
    DIAG_ID_STATUS = 3000,              // + test index
    DIAG_MSG_END = WM_APP,              // ends the dialog with 0
    DIAG_MSG_STATUS = WM_APP + 1,       // wParam test index, lParam 0 testing, else complete
    DIAG_MSG_BUTTON = WM_APP + 2,       // wParam the new button state

    // Button states.
    DIAG_BUTTON_RUNNING = 0,            // "&Cancel"
    DIAG_BUTTON_CANCELING = 1,          // "Canceling", disabled
    DIAG_BUTTON_DONE = 2,               // "&View results"
};

// Where the tests go: the host names of the external-address service, the
// four connectivity hosts and the route-test host ("host" or "host:port"),
// and the two ports every connectivity host is tried on.  Kept in one place
// so that a deployment, or a test, can point them elsewhere.
struct DiagSettings {
    char addressHost[DIAG_HOST_CHARS];
    char connectHosts[DIAG_CONNECT_HOSTS][DIAG_HOST_CHARS];
    char routeHost[DIAG_HOST_CHARS];
    unsigned connectPorts[DIAG_CONNECT_PORTS];
};
void DiagGetSettings(DiagSettings* settings);
// Replaces the settings (null: back to the defaults).  Not during a run.
void DiagSetSettings(const DiagSettings* settings);

// "NetworkDiag.log".
const wchar_t* DiagGetLogFileName();

// Runs the diagnostics modally, writing the report to logPath; when the user
// asks for the results, opens the report this run wrote in the shell.
// Returns the dialog's result: 1 for "&View results", 0 when canceled.
int DiagDialogRun(const wchar_t* logPath);
// The dialog alone: the active window is hidden during the run, shown again
// after a cancel and minimized after "&View results".  Returns the result.
int DiagDialogShow(const wchar_t* logPath);

// A run of the tests for a dialog window, its cancel, and its tear-down.
void DiagTestsStart(HWND window, const wchar_t* logPath);
void DiagCancel();
void DiagTestsStop();

// The report and command output: narrow text whose count includes the
// terminating NUL (StrBufPrintfA).
typedef TArray<char> DiagText;

// Runs one console tool of the system folder and appends "*--> command <--*"
// and its output; cancelEvent (or null) ends it with exit code 1.
void DiagExec(const char* commandLine, DiagText* output, HANDLE cancelEvent);
// The same on a thread "Exec"; the caller waits for the returned handle and
// closes it.  Null (and a line in output) when the thread cannot start.
HANDLE DiagExecAsync(const char* commandLine, DiagText* output, HANDLE cancelEvent);

// The addresses of host ("host" or "host:port"), waiting as a run does:
// empty when none was found or the run was canceled.
void DiagLookup(const char* host, unsigned defaultPort, TArray<NetAddr>* addrs);
// The connectivity test of one host: a line per address and port.
void DiagConnectTest(DiagText* report, const char* host);
