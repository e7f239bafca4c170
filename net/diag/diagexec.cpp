// Console tools of the network diagnostics: a tool of the system folder runs
// hidden with its standard handles on three pipes; two "Reader" threads
// append its output and error text, whole lines at a time, to the caller's
// buffer while the caller waits for the tool or for its cancel event.
#include <string.h>

#include <new>
#include <string>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/exe/exethread.h"
#include "base/rtl/str.h"
#include "base/rtl/strbuf.h"
#include "net/diag/diagint.h"

namespace {

const unsigned READER_BYTES = 8192;
const unsigned ERROR_TEXT_CHARS = 128;
const unsigned EXEC_LINE_CHARS = 520;

// The caller's buffer as the two reader threads share it; while they run, every append goes
// through the lock, so that output and error lines do not mix within one append.
struct ExecOutput {
    DiagText* text;
    CRITICAL_SECTION lock;
};

struct ReaderParam {
    HANDLE pipe;
    ExecOutput* output;
};

void AppendLocked(ExecOutput* output, const char* data, unsigned bytes) {
    EnterCriticalSection(&output->lock);
    DiagTextAppend(output->text, data, bytes);
    LeaveCriticalSection(&output->lock);
}

// "%s() failed %u\n%s": the call, the error and the system's text for it.
void AppendFailure(DiagText* text, const char* call, DWORD error) {
    char message[ERROR_TEXT_CHARS];
    message[0] = 0;
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                   message, sizeof(message), nullptr);
    message[sizeof(message) - 1] = 0;
    StrBufPrintfA(text, "%s() failed %u\n%s", call, (unsigned)error, message);
}

// Collects pipe data and passes on only whole lines, keeping an unfinished one at the front of the
// buffer. After reading "ab\ncd", lineEnd is 3: "ab\n" is appended, "cd" moves to the front and
// filled becomes 2. The loop ends when ReadFile fails, which it does once every write end of the
// pipe is closed.
unsigned ReaderProc(ExeThreadRec* rec) {
    ReaderParam* param = static_cast<ReaderParam*>(rec->param);
    char* buffer = static_cast<char*>(ALLOC(READER_BYTES, 0));
    unsigned filled = 0;
    DWORD got = 0;
    if (!ReadFile(param->pipe, buffer, READER_BYTES, &got, nullptr)) {
        FREE(buffer);
        return 0;
    }
    while (got) {
        filled += got;
        unsigned lineEnd = filled;
        while (lineEnd && buffer[lineEnd - 1] != '\n')
            --lineEnd;
        if (lineEnd) {
            AppendLocked(param->output, buffer, lineEnd);
            memmove(buffer, buffer + lineEnd, filled - lineEnd);
            filled -= lineEnd;
        }
        // A line that fills the whole buffer is passed on in pieces; otherwise the next read would
        // have no room and ask for 0 bytes.
        if (filled == READER_BYTES) {
            AppendLocked(param->output, buffer, filled);
            filled = 0;
        }
        if (!ReadFile(param->pipe, buffer + filled, READER_BYTES - filled, &got, nullptr))
            break;
    }
    // The tool's last line may lack a line feed.
    if (filled)
        AppendLocked(param->output, buffer, filled);
    FREE(buffer);
    return 0;
}

void CloseIf(HANDLE* handle) {
    if (*handle) {
        CloseHandle(*handle);
        *handle = nullptr;
    }
}

// The tool is the first word of the command line, run from the system folder
// by its full path, so that no file of the current folder or the search path
// is started in its place.
bool ToolPath(const char* commandLine, char* path, unsigned chars) {
    UINT length = GetSystemDirectoryA(path, chars);
    // A result of chars or more is the size the call would have needed, not a length written.
    if (!length || length >= chars)
        return false;
    const char* end = commandLine;
    while (*end && *end != ' ' && *end != '\t')
        ++end;
    std::string tool(commandLine, end);
    bool hasExtension = tool.find('.') != std::string::npos;
    // Counts the backslash, the name and an added ".exe"; ">=" keeps room for the NUL. A
    // 19-character folder and "ipconfig" need 19 + 1 + 8 + 4 = 32 characters.
    if (length + 1 + tool.size() + (hasExtension ? 0 : 4) >= chars)
        return false;
    StrAppendA(path, "\\", chars);
    StrAppendA(path, tool.c_str(), chars);
    if (!hasExtension)
        StrAppendA(path, ".exe", chars);
    return true;
}

struct AsyncRecord {
    char* commandLine;
    DiagText* output;
    HANDLE cancelEvent;
};

// Owns the record and its copy of the command line and frees both; the output and the cancel event
// belong to the caller and must outlive the thread.
unsigned ExecProc(ExeThreadRec* rec) {
    AsyncRecord* record = static_cast<AsyncRecord*>(rec->param);
    DiagExec(record->commandLine, record->output, record->cancelEvent);
    FREE(record->commandLine);
    FREE(record);
    return 0;
}

}  // namespace

// Removes the old terminating NUL, appends, and adds a new one. "ab" with its NUL counts 3; after
// adding "cd" the count is 5. An empty text with no bytes to add becomes a lone NUL.
void DiagTextAppend(DiagText* text, const void* data, unsigned bytes) {
    unsigned count = text->Count();
    if (count && !text->Ptr()[count - 1])
        text->SetCount(count - 1);
    if (bytes)
        text->Append(static_cast<const char*>(data), bytes);
    text->Add(0);
}

void DiagExec(const char* commandLine, DiagText* output, HANDLE cancelEvent) {
    StrBufPrintfA(output, "*--> %s <--*\n", commandLine);

    // [0] read end, [1] write end; the child's ends become inheritable
    // duplicates of themselves.
    HANDLE input[2] = {}, out[2] = {}, err[2] = {};
    HANDLE* childEnds[3] = {&input[0], &out[1], &err[1]};
    HANDLE* all[6] = {&input[0], &input[1], &out[0], &out[1], &err[0], &err[1]};
    // Can run at any stage, because CloseIf skips null handles and nulls those it closes.
    auto closeAll = [&] {
        for (HANDLE* handle : all)
            CloseIf(handle);
    };
    if (!CreatePipe(&input[0], &input[1], nullptr, 0) || !CreatePipe(&out[0], &out[1], nullptr, 0) ||
        !CreatePipe(&err[0], &err[1], nullptr, 0)) {
        AppendFailure(output, "CreatePipe", GetLastError());
        closeAll();
        return;
    }
    // Only the child's three ends become inheritable. If the child also inherited the write end of
    // its own input, it would never see end of file there.
    for (HANDLE* end : childEnds) {
        HANDLE inheritable = nullptr;
        if (!DuplicateHandle(GetCurrentProcess(), *end, GetCurrentProcess(), &inheritable, 0, TRUE,
                             DUPLICATE_SAME_ACCESS | DUPLICATE_CLOSE_SOURCE)) {
            *end = nullptr;     // closed by the call whatever its result
            AppendFailure(output, "DupHandle", GetLastError());
            closeAll();
            return;
        }
        *end = inheritable;
    }

    char application[MAX_PATH];
    char* line = StrDupA(commandLine);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = input[0];
    startup.hStdOutput = out[1];
    startup.hStdError = err[1];
    PROCESS_INFORMATION process = {};
    bool started = ToolPath(commandLine, application, sizeof(application));
    // Reported when ToolPath fails, since no process call has then set an error.
    DWORD error = ERROR_FILE_NOT_FOUND;
    if (started) {
        // The full path goes in as the application name, so Windows does no search; handle
        // inheritance must be on for the standard handles to reach the tool.
        started = CreateProcessA(application, line, nullptr, nullptr, TRUE,
                                 CREATE_SUSPENDED | NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup,
                                 &process) != 0;
        if (!started)
            error = GetLastError();
    }
    FREE(line);
    if (!started) {
        AppendFailure(output, "Exec", error);
        closeAll();
        return;
    }
    ResumeThread(process.hThread);
    // The child holds its ends now; closing our input end gives it end of
    // file at once.
    CloseIf(&input[0]);
    // While this process still held a write end, the readers would not see the end of the pipe and
    // the joins below would not return.
    CloseIf(&out[1]);
    CloseIf(&err[1]);
    CloseIf(&input[1]);

    // Lives on this stack together with params, so both readers must be joined before the function
    // returns.
    ExecOutput shared;
    shared.text = output;
    InitializeCriticalSection(&shared.lock);
    ReaderParam params[2] = {{out[0], &shared}, {err[0], &shared}};
    void* readers[2];
    for (unsigned i = 0; i < 2; ++i)
        readers[i] = ThreadCreate(ReaderProc, &params[i], L"Reader");

    HANDLE waits[2] = {process.hProcess, cancelEvent};
    // Without a cancel event only the process is waited for. If both are signaled the lower index
    // wins, so a tool that has finished counts as ended.
    DWORD result = WaitForMultipleObjects(cancelEvent ? 2 : 1, waits, FALSE, INFINITE);
    bool ended = result == WAIT_OBJECT_0;
    if (!ended) {
        if (result != WAIT_OBJECT_0 + 1) {
            EnterCriticalSection(&shared.lock);
            StrBufPrintfA(output, "'%s' failed to end\n", commandLine);
            LeaveCriticalSection(&shared.lock);
        }
        TerminateProcess(process.hProcess, 1);
    }
    // Joined before the exit-code line, which is written without the lock, and before the lock is
    // deleted.
    for (void* reader : readers) {
        if (reader)
            ThreadJoin(reader);
    }
    if (ended) {
        DWORD code = 0;
        if (GetExitCodeProcess(process.hProcess, &code) && code)
            StrBufPrintfA(output, "'%s' exit code %d", commandLine, (int)code);
    }
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    DeleteCriticalSection(&shared.lock);
    closeAll();
}

HANDLE DiagExecAsync(const char* commandLine, DiagText* output, HANDLE cancelEvent) {
    AsyncRecord* record = static_cast<AsyncRecord*>(ALLOC(sizeof(AsyncRecord), 0));
    record->commandLine = StrDupA(commandLine);
    record->output = output;
    record->cancelEvent = cancelEvent;
    // From here a started thread owns the record; only when the start fails is it freed below.
    void* thread = ThreadCreate(ExecProc, record, L"Exec");
    if (!thread) {
        AppendFailure(output, "ThreadCreate", GetLastError());
        FREE(record->commandLine);
        FREE(record);
        return nullptr;
    }
    return (HANDLE)thread;
}
