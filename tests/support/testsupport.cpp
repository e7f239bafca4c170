#include "support/testsupport.h"

#include <windows.h>
#include <shellapi.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <mutex>
#include <vector>
#include <wctype.h>

#include "base/os/win32/exe/errdump/ederror.h"

// ---- assertion hooks --------------------------------------------------------
static std::mutex s_captureLock;
static std::vector<AssertCapture::Entry> s_captured;
static int s_captureDepth;

static void CaptureHook(const char* expression, const char* path, int line) {
    std::lock_guard<std::mutex> lock(s_captureLock);
    s_captured.push_back({expression ? expression : "", path ? path : "", line});
}

void TestFailingAssertHook(const char* expression, const char* path, int line) {
    ADD_FAILURE_AT(path ? path : "?", line) << "assertion failed: " << (expression ? expression : "");
}

AssertCapture::AssertCapture() {
    std::lock_guard<std::mutex> lock(s_captureLock);
    if (s_captureDepth++ == 0) {
        s_captured.clear();
        AssertSetHook(CaptureHook);
    }
}
AssertCapture::~AssertCapture() {
    std::lock_guard<std::mutex> lock(s_captureLock);
    if (--s_captureDepth == 0)
        AssertSetHook(TestFailingAssertHook);
}
const std::vector<AssertCapture::Entry>& AssertCapture::entries() const { return s_captured; }
bool AssertCapture::saw(const char* expression) const {
    std::lock_guard<std::mutex> lock(s_captureLock);
    for (auto& e : s_captured)
        if (e.expression == expression)
            return true;
    return false;
}
void AssertCapture::clear() {
    std::lock_guard<std::mutex> lock(s_captureLock);
    s_captured.clear();
}

void TestSleepMs(unsigned ms) { Sleep(ms); }

HWND TestFindOwnWindow(const char* className, const char* title) {
    struct Search {
        const char* className;
        const char* title;
        HWND found;
    } search = {className, title, nullptr};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            Search* s = reinterpret_cast<Search*>(param);
            DWORD pid = 0;
            GetWindowThreadProcessId(window, &pid);
            if (pid != GetCurrentProcessId())
                return TRUE;
            // The title is read without a message: GetWindowText would ask
            // the window's thread, which may be waiting for this one.
            char name[128] = "";
            wchar_t text[128] = L"", title[128] = L"";
            GetClassNameA(window, name, sizeof(name));
            if (lstrcmpiA(name, s->className))
                return TRUE;
            InternalGetWindowText(window, text, 128);
            MultiByteToWideChar(CP_ACP, 0, s->title, -1, title, 128);
            if (lstrcmpW(text, title))
                return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND TestWaitAlertWindow(int tries) {
    HWND window = nullptr;
    for (int i = 0; i < tries && !window; ++i) {
        window = TestFindOwnWindow("Orvellis_Dialog_Class", "Halcyra");
        if (!window)
            Sleep(10);
    }
    return window;
}

void TestPostClick(HWND window, int x, int y) {
    const LPARAM at = MAKELPARAM(x, y);
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(window, WM_LBUTTONUP, 0, at);
}

// ---- temporary folders ------------------------------------------------------
static void RemoveTree(const std::wstring& path) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((path + L"\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = fd.cFileName;
            if (name == L"." || name == L"..")
                continue;
            std::wstring full = path + L"\\" + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(full);
            else {
                SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(full.c_str());
            }
        } while (FindNextFileW(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryW(path.c_str());
}

TempDir::TempDir() {
    static LONG s_counter;
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    for (;;) {
        wchar_t name[MAX_PATH];
        swprintf(name, MAX_PATH, L"%lsqvt-%lu-%ld-%lu", base, GetCurrentProcessId(),
                 InterlockedIncrement(&s_counter), GetTickCount());
        if (CreateDirectoryW(name, nullptr)) {
            m_path = name;
            return;
        }
    }
}
TempDir::~TempDir() { RemoveTree(m_path); }

// ---- child processes ------------------------------------------------------
static DWORD WINAPI ReadPipeThread(void* param) {
    auto* args = static_cast<std::pair<HANDLE, std::string*>*>(param);
    char buf[4096];
    DWORD got;
    while (ReadFile(args->first, buf, sizeof(buf), &got, nullptr) && got)
        args->second->append(buf, got);
    delete args;
    return 0;
}

static std::wstring Quote(const std::wstring& s) {
    if (!s.empty() && s.find_first_of(L" \t\"") == std::wstring::npos)
        return s;
    std::wstring out = L"\"";
    for (wchar_t c : s) {
        if (c == L'"')
            out += L'\\';
        out += c;
    }
    return out + L"\"";
}

// This process's environment with the NAME=VALUE entries of extra added
// (replacing a variable of the same name), as a block for CreateProcess.
static std::vector<wchar_t> EnvironmentBlock(const std::vector<std::wstring>& extra) {
    std::map<std::wstring, std::wstring> vars;      // upper-case name -> entry
    auto add = [&](const std::wstring& entry) {
        size_t eq = entry.find(L'=', 1);
        std::wstring name = entry.substr(0, eq);
        for (wchar_t& c : name)
            c = (wchar_t)towupper(c);
        vars[name] = entry;
    };
    if (wchar_t* env = GetEnvironmentStringsW()) {
        for (const wchar_t* p = env; *p; p += wcslen(p) + 1)
            add(p);
        FreeEnvironmentStringsW(env);
    }
    for (const std::wstring& entry : extra)
        add(entry);
    std::vector<wchar_t> block;
    for (auto& var : vars) {
        block.insert(block.end(), var.second.begin(), var.second.end());
        block.push_back(0);
    }
    block.push_back(0);
    return block;
}

ChildProcess::ChildProcess(const char* scenario, const ChildOptions& options) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring cmd;
    if (options.scenarioProgram) {
        // Beside the test program.
        wchar_t* leaf = wcsrchr(self, L'\\');
        size_t at = leaf ? (size_t)(leaf + 1 - self) : 0;
        self[at] = 0;
        wcsncat(self, options.scenarioProgram, MAX_PATH - 1 - at);
    }
    if (!options.program.empty()) {
        wcsncpy(self, options.program.c_str(), MAX_PATH - 1);
        self[MAX_PATH - 1] = 0;
        cmd = Quote(self);
    } else {
        cmd = Quote(self);
        std::wstring wscenario(scenario, scenario + strlen(scenario));
        cmd += L" --qv-child=" + wscenario;
        if (options.appFolder)
            cmd += L" " + Quote(std::wstring(L"--qv-appdir=") + options.appFolder);
    }
    for (auto& a : options.args)
        cmd += L" " + Quote(a);
    std::vector<wchar_t> environment;
    if (!options.environment.empty())
        environment = EnvironmentBlock(options.environment);

    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    HANDLE readEnd, writeEnd;
    CreatePipe(&readEnd, &writeEnd, &sa, 0);
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = writeEnd;
    si.hStdError = writeEnd;
    PROCESS_INFORMATION pi = {};
    std::vector<wchar_t> line(cmd.begin(), cmd.end());
    line.push_back(0);
    m_output = new std::string;
    // Under a heavy load Wine now and then fails to start the new process
    // with an internal error before it runs anything: that start is tried
    // again, a little later.
    BOOL started = FALSE;
    DWORD error = 0;
    for (unsigned attempt = 0; attempt < 3 && !started; ++attempt) {
        if (attempt)
            Sleep(500);
        started = CreateProcessW(self, line.data(), nullptr, nullptr, TRUE,
                                 environment.empty() ? 0 : CREATE_UNICODE_ENVIRONMENT,
                                 environment.empty() ? nullptr : environment.data(), nullptr, &si, &pi);
        error = started ? 0 : GetLastError();
        if (!started && error != ERROR_INTERNAL_ERROR)
            break;
    }
    if (!started) {
        ADD_FAILURE() << "CreateProcess failed " << error;
        CloseHandle(readEnd);
        CloseHandle(writeEnd);
        return;
    }
    CloseHandle(writeEnd);
    CloseHandle(pi.hThread);
    m_process = pi.hProcess;
    m_pid = pi.dwProcessId;
    m_pipe = readEnd;
    m_readThread = CreateThread(nullptr, 0, ReadPipeThread, new std::pair<HANDLE, std::string*>(readEnd, m_output), 0, nullptr);
}

void ChildProcess::Kill() {
    if (m_process)
        TerminateProcess(m_process, 0xDEAD);
}

bool ChildProcess::Wait(unsigned timeoutMs, ChildResult* result) {
    if (!m_process)
        return false;
    bool done = WaitForSingleObject(m_process, timeoutMs) == WAIT_OBJECT_0;
    if (!done) {
        result->timedOut = true;
        TerminateProcess(m_process, 0xDEAD);
        WaitForSingleObject(m_process, 10000);
    }
    WaitForSingleObject(m_readThread, 10000);
    DWORD code = 0;
    GetExitCodeProcess(m_process, &code);
    result->exitCode = code;
    result->output = *m_output;
    return done;
}

ChildProcess::~ChildProcess() {
    if (m_process) {
        TerminateProcess(m_process, 0xDEAD);
        WaitForSingleObject(m_process, 10000);
        CloseHandle(m_process);
    }
    if (m_readThread) {
        WaitForSingleObject(m_readThread, 10000);
        CloseHandle(m_readThread);
    }
    if (m_pipe)
        CloseHandle(m_pipe);
    delete m_output;
}

ChildResult RunChild(const char* scenario, const ChildOptions& options) {
    ChildResult result;
    TempDir* temp = nullptr;
    ChildOptions opts = options;
    if (!opts.appFolder && opts.program.empty()) {
        temp = new TempDir;
        opts.appFolder = temp->path().c_str();
    }
    {
        ChildProcess child(scenario, opts);
        child.Wait(opts.timeoutMs, &result);
    }
    delete temp;
    return result;
}

std::wstring TestDataPath(const wchar_t* name) {
    wchar_t buf[MAX_PATH];
    DWORD n = GetEnvironmentVariableW(L"QV_TEST_DATA", buf, MAX_PATH);
    if (!n || n >= MAX_PATH)
        return std::wstring();
    return std::wstring(buf) + L"\\" + name;
}

std::string TestReadFile(const std::wstring& path, bool* exists) {
    std::string out;
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (exists)
        *exists = file != nullptr;
    if (!file)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0)
        out.append(buffer, n);
    fclose(file);
    return out;
}

unsigned long RunCopiedChild(const std::wstring& folder, const char* scenario, const std::vector<std::wstring>& args,
                             unsigned timeoutMs) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring copy = folder + L"\\QvTests.exe";
    if (!CopyFileW(self, copy.c_str(), FALSE))
        return 0xC0FF;
    std::wstring line = L"\"" + copy + L"\" --qv-child=" + std::wstring(scenario, scenario + strlen(scenario)) +
                        L" \"--qv-appdir=" + folder + L"\"";
    for (const std::wstring& arg : args)
        line += L" \"" + arg + L"\"";
    std::vector<wchar_t> buffer(line.begin(), line.end());
    buffer.push_back(0);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(copy.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return 0xC0FE;
    DWORD code = 0xDEAD;
    if (WaitForSingleObject(pi.hProcess, timeoutMs) != WAIT_OBJECT_0)
        TerminateProcess(pi.hProcess, 0xDEAD);
    WaitForSingleObject(pi.hProcess, 10000);
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return code;
}

int ChildRunDisabledSuites(const char* filter) {
    char program[] = "QvTests";
    std::string filterArg = std::string("--gtest_filter=") + filter;
    char disabled[] = "--gtest_also_run_disabled_tests";
    char* args[] = {program, &filterArg[0], disabled, nullptr};
    int count = 3;
    testing::InitGoogleTest(&count, args);
    AssertSetHook(TestFailingAssertHook);
    return RUN_ALL_TESTS();
}

void ExpectChildSuitesPassed(const char* scenario, const char* passed) {
    ChildResult result = RunChild(scenario);
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0u) << result.output;
    EXPECT_NE(result.output.find(passed), std::string::npos) << result.output;
}

unsigned TestProcessMemoryRegionsHolding(void* process, const std::vector<std::string>& patterns, size_t* scanned,
                                         std::string* after) {
    unsigned found = 0;
    if (scanned)
        *scanned = 0;
    std::vector<char> block;
    MEMORY_BASIC_INFORMATION info;
    for (char* at = nullptr; VirtualQueryEx(process, at, &info, sizeof(info)) == sizeof(info);
         at = (char*)info.BaseAddress + info.RegionSize) {
        const DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                               PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
        if (info.State != MEM_COMMIT || info.Type != MEM_PRIVATE || !(info.Protect & readable) ||
            (info.Protect & PAGE_GUARD))
            continue;
        block.resize(info.RegionSize);
        SIZE_T read = 0;
        if (!ReadProcessMemory(process, info.BaseAddress, block.data(), info.RegionSize, &read) || !read)
            continue;
        if (scanned)
            *scanned += read;
        for (const std::string& pattern : patterns) {
            if (pattern.empty())
                continue;
            const auto match = std::search(block.begin(), block.begin() + read, pattern.begin(), pattern.end());
            if (match != block.begin() + read) {
                if (after && !found)
                    after->assign(match, match + std::min<ptrdiff_t>(512, block.begin() + read - match));
                ++found;
                break;
            }
        }
        if ((char*)info.BaseAddress + info.RegionSize < at)
            break;
    }
    return found;
}

bool TestProcessMemoryHoldsText(void* process, const wchar_t* text, std::wstring* line) {
    const std::string bytes((const char*)text, wcslen(text) * sizeof(wchar_t));
    std::string after;
    const bool found = TestProcessMemoryRegionsHolding(process, {bytes}, nullptr, line ? &after : nullptr) != 0;
    if (line) {
        line->clear();
        for (size_t i = 0; i + 1 < after.size(); i += 2) {
            const wchar_t c = (wchar_t)((unsigned char)after[i] | (unsigned char)after[i + 1] << 8);
            if (!c || c == L'\r' || c == L'\n')
                break;
            line->push_back(c);
        }
    }
    return found;
}
