// Network diagnostics internals shared by its source files (and its tests).
#pragma once
#include "net/diag/diag.h"

enum : unsigned {
    DIAG_DLG_BYTES = 1024,              // the in-memory dialog template
    DIAG_WAIT_MS = 10000,               // a lookup or connection step
    DIAG_CANCEL_WAIT_MS = 1000,         // after a cancel request
    DIAG_SOCKET_BUFFER = 65535,
};

// The events of a run: s_cancelEvent (manual reset) and s_testEvent (auto
// reset), and the canceled flag.
void DiagEventsOpen();
void DiagEventsClose();
HANDLE DiagCancelEvent();
HANDLE DiagTestEvent();
bool DiagCanceled();

// The label of a test row.
const char* DiagTestTitle(unsigned test);

// The steps of the tests that are not a plain command.
void DiagAddressTest(DiagText* report, const char* host);
void DiagTraceTest(DiagText* report, const char* host, unsigned osKind);
void DiagDirectXTest(DiagText* report);

// The OS kind of the trace command table (0 Windows 9x, 1 NT 4 and older,
// 2 Windows 2000, 3 later).
unsigned DiagOsKind(const OSVERSIONINFOA& version);

// The dialog template; returns its size in bytes (at most DIAG_DLG_BYTES).
unsigned DiagBuildTemplate(void* buffer);

// Appends bytes to a text, keeping it terminated.
void DiagTextAppend(DiagText* text, const void* data, unsigned bytes);

// The report as written to the file: NUL and CR dropped, LF as CR LF.
void DiagReportToFile(const char* text, unsigned bytes, DiagText* out);

// Whether the last run wrote its report to logPath.
bool DiagReportWritten(const wchar_t* logPath);
