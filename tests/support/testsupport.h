// Test support: assertion capture, child-process scenarios, temporary folders.
#pragma once
#include "base/rtl/log.h"
#include <string>
#include <vector>

// Records every assertion that fails while it lives, instead of failing the
// test; restores the test program's failing hook afterwards.
class AssertCapture {
public:
    AssertCapture();
    ~AssertCapture();
    struct Entry { std::string expression; std::string path; int line; };
    const std::vector<Entry>& entries() const;
    size_t count() const { return entries().size(); }
    bool saw(const char* expression) const;     // any entry with this expression
    void clear();
};

// A temporary folder, created empty and removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::wstring& path() const { return m_path; }
    std::wstring file(const wchar_t* name) const { return m_path + L"\\" + name; }
private:
    std::wstring m_path;
};

void TestSleepMs(unsigned ms);

// The top-level window of this process with this class and title, or null.
// FindWindow sees every program's windows, and tests running beside this one
// open windows of the same class and title.
HWND__* TestFindOwnWindow(const char* className, const char* title);

// The alert box's window ("Orvellis_Dialog_Class", "Halcyra") of this
// process, looked for every 10 ms up to tries times; null when it never came.
HWND__* TestWaitAlertWindow(int tries);
// A left click posted to a window at a client point, as a user's press and
// release arrive.
void TestPostClick(HWND__* window, int x, int y);

// Child-process scenarios: code that needs a process of its own (a whole
// main-loop run, a fatal assertion, a crash, a second instance).
typedef int (*ChildScenarioProc)(int argc, wchar_t** argv);
struct ChildScenarioReg {
    ChildScenarioReg(const char* name, ChildScenarioProc proc);
};
#define CHILD_SCENARIO(name)                                                \
    static int ChildScenario_##name(int argc, wchar_t** argv);            \
    static ChildScenarioReg s_childScenarioReg_##name(#name, ChildScenario_##name); \
    static int ChildScenario_##name(int argc, wchar_t** argv)

struct ChildResult {
    unsigned long exitCode = 0;
    bool timedOut = false;
    std::string output;     // stdout and stderr together
};

struct ChildOptions {
    const wchar_t* appFolder = nullptr;        // null: a fresh temporary folder
    std::vector<std::wstring> args;            // extra arguments for the scenario
    // Killed when it runs longer.  A child that crashes writes a minidump,
    // which under Wine reads the process's memory through the server and
    // takes tens of seconds on a busy machine.
    unsigned timeoutMs = 240000;
    bool wait = true;                          // false: start and return at once
    // Another program to run instead of a scenario of the test program,
    // with args as its whole command line (appFolder is not passed).
    std::wstring program;
    // NAME=VALUE settings added to the child's environment.
    std::vector<std::wstring> environment;
    // A scenario program beside the test program that runs the scenario
    // instead of the test program itself, on the same command line (see
    // TEST_CRASH_CHILD).
    const wchar_t* scenarioProgram = nullptr;
};

// The small scenario program of the crash scenarios (tests/crashchild/):
// under Wine a minidump takes the longer the larger the process that
// writes it, several times longer in the whole test program.
#define TEST_CRASH_CHILD L"QvCrashChild.exe"
// Its scenarios' limit: a minidump reads the process's memory through
// Wine's server, and on a loaded machine one child has taken minutes.
enum : unsigned { TEST_CRASH_CHILD_TIMEOUT_MS = 600000 };

// Re-runs the test program as "--qv-child=NAME --qv-appdir=FOLDER args...".
// The child sets its application folder first, then runs the scenario; its
// result is the process exit code.  With options.program set, runs that
// program with args instead (scenario is only its name in messages).
ChildResult RunChild(const char* scenario, const ChildOptions& options = ChildOptions());

// Runs a scenario in a copy of the test program ("QvTests.exe") inside
// folder, which is also its application folder: what the program keeps
// beside itself (its archive, written images) lands there.  Returns the
// exit code (0xDEAD when it ran longer than timeoutMs).
unsigned long RunCopiedChild(const std::wstring& folder, const char* scenario, const std::vector<std::wstring>& args,
                             unsigned timeoutMs = 90000);

// The committed private memory of a running process (its heaps, stacks and
// the program's own allocations, not its program image) holding any of the
// patterns: the number of regions that do; *scanned, when given, receives
// the bytes read; *after, when given, up to 512 bytes from the first
// match on.  The process handle needs PROCESS_QUERY_INFORMATION and
// PROCESS_VM_READ.
unsigned TestProcessMemoryRegionsHolding(void* process, const std::vector<std::string>& patterns,
                                         size_t* scanned = nullptr, std::string* after = nullptr);
// Whether it holds a text as the program keeps it (UTF-16): a line of its
// in-memory log, a secret that should have been wiped.  *line, when given,
// receives the text from the first match to the end of its line.
bool TestProcessMemoryHoldsText(void* process, const wchar_t* text, std::wstring* line = nullptr);

// Started child that runs beside the test (options.wait == false).
class ChildProcess {
public:
    ChildProcess(const char* scenario, const ChildOptions& options);
    ~ChildProcess();                            // kills it when still running
    bool Wait(unsigned timeoutMs, ChildResult* result);
    void Kill();
    unsigned long Pid() const { return m_pid; }
private:
    void* m_process = nullptr;
    void* m_readThread = nullptr;
    void* m_pipe = nullptr;
    unsigned long m_pid = 0;
    std::string* m_output = nullptr;
};

// Polls (every 2 ms of real time) until cond holds; false after timeoutMs.
// For results that other threads deliver (workers, timers, sockets).
template <class Cond>
bool WaitUntil(Cond cond, unsigned timeoutMs = 5000) {
    for (unsigned waited = 0; !cond(); waited += 2) {
        if (waited >= timeoutMs)
            return false;
        TestSleepMs(2);
    }
    return true;
}

// Test data folder (a Windows path) from the environment; empty when unset.
std::wstring TestDataPath(const wchar_t* name);

// Collects the log lines written while it is alive.
struct TestLogLines {
    LogQueue* queue = LogQueueOpen(0);
    ~TestLogLines() { LogQueueClose(queue); }
    std::vector<std::wstring> lines;
    bool Saw(const wchar_t* text) {
        int severity;
        while (const wchar_t* line = LogQueueRead(queue, &severity))
            lines.push_back(line);
        for (const std::wstring& line : lines)
            if (line.find(text) != std::wstring::npos)
                return true;
        return false;
    }
};

// The whole contents of a file; empty when it cannot be read (*exists says
// whether it could be opened).
std::string TestReadFile(const std::wstring& path, bool* exists = nullptr);

// In a child scenario: starts a thread that answers the crash dialog of a
// fatal assertion or exception with "Don't send" whenever it appears, so the
// child ends instead of waiting for a user.
void ChildDismissCrashDialog();

// In a child scenario: runs the switched-off ("DISABLED_") suites that
// filter names with GoogleTest in this process, an assertion failing the
// test that meets it; answers the run's exit code.
int ChildRunDisabledSuites(const char* filter);
// Runs a child scenario of such suites and expects it to end in time with
// exit code 0 and GoogleTest's summary line `passed` ("[  PASSED  ] 3 tests").
void ExpectChildSuitesPassed(const char* scenario, const char* passed);
