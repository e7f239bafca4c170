// Assertions and crash reports.
//
// Failed assertions, unhandled processor exceptions and the watchdog's
// deadlock check write a crash report: a text of named sections appended to
// the crash log "Orvellis.log" in the application folder.  Assertions and
// exceptions also write the minidump "Crash.dmp" and show the crash dialog,
// which offers to mail the report, before the process ends.
#pragma once

// Reports a failed precondition: writes the crash report, shows the crash
// dialog and ends the process with exit code 1.  Not declared noreturn: an
// installed assertion hook (tests) may return, and every caller then goes on
// along its own defined failure path.  A null source path reports this
// module's own path.
void AssertFail(const char* expression, const char* sourcePath, int line);

// Replaceable assertion handler.  While a hook is installed AssertFail only
// calls it and returns.  Returns the previous hook.
typedef void (*AssertHookProc)(const char* expression, const char* sourcePath, int line);
AssertHookProc AssertSetHook(AssertHookProc hook);

#define ASSERT(expr) ((expr) ? (void)0 : AssertFail(#expr, __FILE__, __LINE__))
// Asserts with a text of its own instead of the expression.
#define ASSERT_MSG(expr, text) ((expr) ? (void)0 : AssertFail((text), __FILE__, __LINE__))

struct _EXCEPTION_POINTERS;

// Adds a titled section to the crash context text that every later report
// carries ("*--> title <--*" then the text).
void CrashTextSection(const char* title, const char* text);

// Writes the report of a processor exception (crash log, dialog, minidump).
// Returns the filter result: 1 (execute the handler) after a report, -1
// (continue execution) for a breakpoint that was stepped over.
long CrashExceptionReport(_EXCEPTION_POINTERS* info);
// The same, for the exception filters of other modules.
long CrashReportException(_EXCEPTION_POINTERS* info);
// The process's unhandled-exception filter (installed at static
// initialization): the report, after which the process ends with the
// exception code.
long __stdcall CrashTopLevelFilter(_EXCEPTION_POINTERS* info);
// Filter for breakpoints: 1 (handle it) for any other exception and for a
// debugger-break stub (0xCC followed by 0xC3 or 0xCC); otherwise the
// instruction pointer moves past the breakpoint and -1 (continue) returns.
long CrashIsBreakpoint(_EXCEPTION_POINTERS* info);

// Deadlock report of named threads: suspends the listed threads (never the
// calling one) while their registers are read, then appends each one's
// registers, code, trace and stack to the crash log under the title
// "Check Deadlock".  No dialog, no minidump; the program goes on.
struct ExeThreadRec;
void CrashDeadlockReport(ExeThreadRec* const* threads, unsigned count);

// Crash-dialog texts (index 0-9; other indexes are ignored).  The text is
// kept by pointer and must stay valid.
enum : unsigned {
    CRASH_TEXT_SEND = 0,        // "&Send report to Orvellis"
    CRASH_TEXT_CANCEL = 1,      // "Don't send"
    CRASH_TEXT_EXPLAIN1 = 2,
    CRASH_TEXT_EXPLAIN2 = 3,
    CRASH_TEXT_NOTES = 4,       // label of the notes box
    CRASH_TEXT_REPLY = 5,       // "&Include email reply address"
    CRASH_TEXT_SENT = 6,        // after a successful send
    CRASH_TEXT_FAILED = 7,      // after a failed send
    CRASH_TEXT_SENDING = 8,     // "Cancel send:%u" (seconds left)
    CRASH_TEXT_DETAILS = 9,     // "Sho&w details >>"
    CRASH_DIALOG_TEXTS = 10,
};
void CrashSetDialogText(unsigned index, const char* text);
// The reply address put into the report mail when the user allows it
// (narrowed into 127 characters).
void CrashSetReplyAddress(const wchar_t* address);

// Settings of the report mail; a null argument keeps the current value.
//   hosts:      report hosts tried in order, "name[:port]" separated by ';'
//               (port 25 when none is named; 60000 ms per host)
//   recipients: addresses separated by ';'
//   sender:     the fixed sender address; the domain after its '@' is the
//               name the mail client introduces itself with
void CrashSetMailSettings(const char* hosts, const char* recipients, const char* sender);
