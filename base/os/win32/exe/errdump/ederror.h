// Assertions and crash reports.
#pragma once

// Reports a failed precondition: writes the crash report, shows the crash
// dialog and ends the process with exit code 1.  Not declared noreturn: an
// installed assertion hook (tests) may return, and every caller then goes on
// along its own defined failure path.
void AssertFail(const char* expression, const char* sourcePath, int line);

// Replaceable assertion handler.  While a hook is installed AssertFail only
// calls it and returns.  Returns the previous hook.
typedef void (*AssertHookProc)(const char* expression, const char* sourcePath, int line);
AssertHookProc AssertSetHook(AssertHookProc hook);

#define ASSERT(expr) ((expr) ? (void)0 : AssertFail(#expr, __FILE__, __LINE__))
// Asserts with a text of its own instead of the expression.
#define ASSERT_MSG(expr, text) ((expr) ? (void)0 : AssertFail((text), __FILE__, __LINE__))
