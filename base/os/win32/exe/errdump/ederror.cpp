// Assertions and crash reports: the report text, the crash log, the
// minidump, the crash dialog and the report mail.
#include "base/os/win32/exe/errdump/ederror.h"

#include <winsock2.h>
#include <windows.h>
#include <dbghelp.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/exe/exethread.h"
#include "base/os/win32/ospath.h"
#include "base/os/win32/ossysteminfo.h"
#include "base/os/win32/oswindow.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"

#if defined(__GNUC__)
// Turns failed assertions, exceptions and suspected deadlocks into a text report of the process:
// system data, registers, code bytes, stack trace and recent log lines. A report is built in one
// large block taken directly from the system, appended to a log file and, for assertions and
// exceptions, shown in a dialog that can mail it, after which a minidump is written. The mail runs
// on its own thread while the dialog's timer watches it and moves on to the next host. Texts,
// addresses and extra sections are set beforehand and kept in static storage.
#define CRASH_PRINTF(fmt, args) __attribute__((format(ms_printf, fmt, args)))
#else
#define CRASH_PRINTF(fmt, args)
#endif

#ifdef _WIN64
// A string literal that is pasted into the longer formats. The length prefix has to agree with the
// register fields of CONTEXT, which are DWORD64 in a 64-bit build and DWORD in a 32-bit one.
#define CRASH_REG "%016I64x"
#else
#define CRASH_REG "%08lx"
#endif

namespace {

// ---- settings and texts -----------------------------------------------------

const char* const s_defaultDialogTexts[CRASH_DIALOG_TEXTS] = {
    "&Send report to Orvellis",
    "Don't send",
    "A serious error has occurred that prevents the program from continuing to run; "
    "however, your help can help prevent this error from occurring in the future by "
    "reporting the error to Orvellis. Please press the send button to report this error.",
    "Your assistance in tracking this error is greatly appreciated, and your email address "
    "will not be used for any purpose other than in relation to this error report.",
    "&Please enter any notes you think might be helpful to solving this problem.",
    "&Include email reply address",
    "Your error log has been sent to Orvellis. Your help is appreciated!",
    "An error prevented your email from being sent to Orvellis!",
    "Cancel send:%u",
    "Sho&w details >>",
};
// The texts in use, which start out as the defaults. CrashSetDialogText replaces single pointers
// and copies no characters.
const char* s_dialogTexts[CRASH_DIALOG_TEXTS] = {
    s_defaultDialogTexts[0], s_defaultDialogTexts[1], s_defaultDialogTexts[2],
    s_defaultDialogTexts[3], s_defaultDialogTexts[4], s_defaultDialogTexts[5],
    s_defaultDialogTexts[6], s_defaultDialogTexts[7], s_defaultDialogTexts[8],
    s_defaultDialogTexts[9],
};

enum : unsigned {
    MAIL_ADDRESS_CHARS = 128,
    MAIL_HOSTS_CHARS = 512,
    MAIL_RECIPIENTS_CHARS = 1024,
    MAIL_HOST_TIMEOUT_MS = 60000,
    MAIL_NOTES_CHARS = 512,
    // Three bytes for each of the 512 characters: one UTF-16 unit takes at most 3 bytes in UTF-8,
    // and a surrogate pair takes 4 for its two units.
    MAIL_NOTES_UTF8 = 1536,
};

// Entries are separated by ';' and may carry a port, as in "a;b:2525". MailHostEntry parses the
// list, and an entry without a port gets 25.
char s_mailHosts[MAIL_HOSTS_CHARS] = "crashreport.example.com";
char s_mailRecipients[MAIL_RECIPIENTS_CHARS] = "crashreports@example.com";
char s_mailSender[MAIL_ADDRESS_CHARS] = "crashreporter@example.com";
char s_replyAddress[MAIL_ADDRESS_CHARS] = "crashreporter@example.com";

// The result is always terminated, and a longer text is cut: with chars 4, "abcdef" becomes "abc".
// chars must be at least 1, since the terminator is written in any case.
void CopyText(char* dst, const char* src, size_t chars) {
    size_t i = 0;
    for (; i + 1 < chars && src[i]; ++i)
        dst[i] = src[i];
    dst[i] = 0;
}

// ---- crash context text -----------------------------------------------------

SRWLOCK s_contextLock = SRWLOCK_INIT;
// Grown by CrashTextSection and copied into assertion and exception reports. s_contextLength
// leaves out the terminator.
char* s_contextText;
size_t s_contextLength;

// Frees the text when static objects are destroyed. Pointer and length are cleared under the lock,
// so a report made later during exit finds no text instead of freed memory.
struct ContextTextRelease {
    ~ContextTextRelease() {
        AcquireSRWLockExclusive(&s_contextLock);
        if (s_contextText)
            FREE(s_contextText);
        s_contextText = nullptr;
        s_contextLength = 0;
        ReleaseSRWLockExclusive(&s_contextLock);
    }
} s_contextTextRelease;

// ---- report buffer ------------------------------------------------------------

enum : unsigned {
    REPORT_TEXT_BYTES = 0x80000,            // 524287 characters and a terminator
    REPORT_MAX_CHARS = REPORT_TEXT_BYTES - 1,
    DIALOG_TEMPLATE_BYTES = 8192,
};

// Parameters of the report mail; they take the last bytes of the report text,
// which cuts the mailed text there.
struct MailParams {
    // Points at the start of the report text, in the same buffer whose end this struct occupies.
    // The mail thread reads through it, so the report must outlive that thread.
    const char* text;
    unsigned port;
    char host[128];
    char senderLine[MAIL_ADDRESS_CHARS];
    char subject[512];
    // Holds 1536 bytes of UTF-8 notes, the 13 characters of the heading line, a line end and the
    // terminator, 1552 in all.
    char notes[1560];
};

struct CrashSymbols;

struct CrashReport {
    // Characters in text without the terminator. It never exceeds REPORT_MAX_CHARS, so
    // text[length] is always inside the array and the writers can put the closing zero there.
    unsigned length;
    wchar_t logPath[MAX_PATH];
    char text[REPORT_TEXT_BYTES];
    // Work space of the report, kept here rather than on a stack that may be
    // short or in a heap that may be broken.
    CONTEXT context;
    CONTEXT walkContext;
    alignas(4) unsigned char dialogTemplate[DIALOG_TEMPLATE_BYTES];
    unsigned recentLines[4][2];             // offset and length of the last log lines
    unsigned recentCount;
    CrashSymbols* symbols;                  // in the same block, after the report
};

// Declared ahead of its body because CrashSymbols is still an incomplete type here and its size is
// not known yet.
size_t ReportBytes();

CrashReport* ReportAlloc() {
    // The pages come from the system zero-filled, which is what makes length start at 0 and text
    // start out empty. Nothing here uses the heap, which may be damaged by the time a report is
    // made.
    auto* report = (CrashReport*)VirtualAlloc(nullptr, ReportBytes(), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!report)
        return nullptr;
    // The symbol data sits directly behind the report, so ReportFree releases both at once and
    // SymbolsRelease has to run before it.
    report->symbols = (CrashSymbols*)(report + 1);
    wchar_t folder[MAX_PATH];
    OsGetAppFolder(MAX_PATH, folder);
    _snwprintf(report->logPath, MAX_PATH, L"%s\\%s", folder, L"Orvellis.log");
    // _snwprintf writes no terminator when the output fills the buffer, so the last element is set
    // by hand. The other bounded prints into fixed arrays need the same line.
    report->logPath[MAX_PATH - 1] = 0;
    return report;
}

void ReportFree(CrashReport* report) {
    if (report)
        VirtualFree(report, 0, MEM_RELEASE);
}

// Turns every line feed of text[from, length) that no carriage return
// precedes into a blank.
void ReportFixLineFeeds(CrashReport* report, unsigned from) {
    // The character before from is looked at too, so a line end split over two writes survives.
    // "a\nb" becomes "a b", while "a\r\nb" stays as it is.
    for (unsigned i = from; i < report->length; ++i)
        if (report->text[i] == '\n' && (i == 0 || report->text[i - 1] != '\r'))
            report->text[i] = ' ';
}

unsigned ReportSpace(const CrashReport* report) {
    return REPORT_MAX_CHARS - report->length;
}

void ReportWrite(CrashReport* report, const char* text, size_t bytes) {
    unsigned from = report->length;
    // A full report is cut silently. With 10 characters of space a write of 16 stores the first
    // 10, and later writes store nothing.
    if (bytes > ReportSpace(report))
        bytes = ReportSpace(report);
    memcpy(report->text + report->length, text, bytes);
    report->length += (unsigned)bytes;
    report->text[report->length] = 0;
    ReportFixLineFeeds(report, from);
}

void ReportPrintfV(CrashReport* report, const char* format, va_list args) {
    unsigned space = ReportSpace(report);
    if (!space)
        return;
    unsigned from = report->length;
    int written = _vsnprintf(report->text + from, space, format, args);
    // _vsnprintf returns a negative number when the text does not fit, and the space has then been
    // filled completely. With length 524280 the space is 7, so 20 formatted characters leave
    // length at 524287 and the terminator goes into the last byte.
    if (written < 0 || (unsigned)written > space)
        written = (int)space;
    report->length += (unsigned)written;
    report->text[report->length] = 0;
    ReportFixLineFeeds(report, from);
}

void ReportPrintf(CrashReport* report, const char* format, ...) CRASH_PRINTF(2, 3);
void ReportPrintf(CrashReport* report, const char* format, ...) {
    va_list args;
    va_start(args, format);
    ReportPrintfV(report, format, args);
    va_end(args);
}

void ReportTitle(CrashReport* report, const char* title) {
    ReportPrintf(report, "*--> %s <--*\r\n", title);
}

// Reads memory of this process; false when any byte is unreadable.
bool ReadMemory(const void* address, void* dst, size_t bytes) {
    // Reading through the system call makes a bad address come back as a failure. Following the
    // pointer directly would raise a second exception in the middle of the report.
    SIZE_T got = 0;
    return ReadProcessMemory(GetCurrentProcess(), address, dst, bytes, &got) && got == bytes;
}

// Appends the character column of a dump line and the line end; the column
// is dropped when it does not fit.
void ReportDumpChars(CrashReport* report, const unsigned char* bytes) {
    // The 18 are the 16 characters and the line end after them. Dropping the column first leaves
    // room for the line end, which keeps the next line from running into this one.
    if (ReportSpace(report) >= 16 + 2) {
        char chars[17];
        for (int i = 0; i < 16; ++i)
            chars[i] = (bytes[i] >= 32 && bytes[i] <= 126) ? (char)bytes[i] : '.';
        chars[16] = 0;
        ReportWrite(report, chars, 16);
    }
    ReportWrite(report, "\r\n", 2);
}

// ---- symbols and the stack walk -------------------------------------------------

typedef BOOL(WINAPI* SymInitializeProc)(HANDLE, PCSTR, BOOL);
typedef BOOL(WINAPI* SymCleanupProc)(HANDLE);
typedef DWORD(WINAPI* SymSetOptionsProc)(DWORD);
typedef BOOL(WINAPI* StackWalk64Proc)(DWORD, HANDLE, HANDLE, LPSTACKFRAME64, PVOID, PREAD_PROCESS_MEMORY_ROUTINE64,
                                      PFUNCTION_TABLE_ACCESS_ROUTINE64, PGET_MODULE_BASE_ROUTINE64,
                                      PTRANSLATE_ADDRESS_ROUTINE64);
typedef PVOID(WINAPI* SymFunctionTableAccess64Proc)(HANDLE, DWORD64);
typedef DWORD64(WINAPI* SymGetModuleBase64Proc)(HANDLE, DWORD64);
#ifndef _WIN64
typedef BOOL(WINAPI* StackWalkProc)(DWORD, HANDLE, HANDLE, LPSTACKFRAME, PVOID, PREAD_PROCESS_MEMORY_ROUTINE,
                                    PFUNCTION_TABLE_ACCESS_ROUTINE, PGET_MODULE_BASE_ROUTINE,
                                    PTRANSLATE_ADDRESS_ROUTINE);
typedef PVOID(WINAPI* SymFunctionTableAccessProc)(HANDLE, DWORD);
typedef DWORD(WINAPI* SymGetModuleBaseProc)(HANDLE, DWORD);
#endif

// Fallbacks for missing entry points: they deliver nothing.
BOOL WINAPI NoStackWalk64(DWORD, HANDLE, HANDLE, LPSTACKFRAME64, PVOID, PREAD_PROCESS_MEMORY_ROUTINE64,
                          PFUNCTION_TABLE_ACCESS_ROUTINE64, PGET_MODULE_BASE_ROUTINE64,
                          PTRANSLATE_ADDRESS_ROUTINE64) {
    return FALSE;
}
PVOID WINAPI NoFunctionTableAccess64(HANDLE, DWORD64) { return nullptr; }
DWORD64 WINAPI NoGetModuleBase64(HANDLE, DWORD64) { return 0; }
#ifndef _WIN64
BOOL WINAPI NoStackWalk(DWORD, HANDLE, HANDLE, LPSTACKFRAME, PVOID, PREAD_PROCESS_MEMORY_ROUTINE,
                        PFUNCTION_TABLE_ACCESS_ROUTINE, PGET_MODULE_BASE_ROUTINE, PTRANSLATE_ADDRESS_ROUTINE) {
    return FALSE;
}
PVOID WINAPI NoFunctionTableAccess(HANDLE, DWORD) { return nullptr; }
DWORD WINAPI NoGetModuleBase(HANDLE, DWORD) { return 0; }
#endif

// Entry points of the symbol library, looked up at run time, and the state of the session opened
// with them. The function pointers that ReportTrace calls are never null after SymbolsInit,
// because missing ones are replaced with stubs.
struct CrashSymbols {
    wchar_t folder[MAX_PATH];
    wchar_t file[MAX_PATH];
    HMODULE library;
    HANDLE process;
    bool initialized;
    SymCleanupProc symCleanup;
    StackWalk64Proc stackWalk64;
    SymFunctionTableAccess64Proc functionTableAccess64;
    SymGetModuleBase64Proc getModuleBase64;
#ifndef _WIN64
    StackWalkProc stackWalk;
    SymFunctionTableAccessProc functionTableAccess;
    SymGetModuleBaseProc getModuleBase;
#endif
    bool walk64;
};

size_t ReportBytes() {
    return sizeof(CrashReport) + sizeof(CrashSymbols);
}

// Gives the fallback both for a missing library and for a missing entry point, so callers need no
// check of their own for a failed LoadLibraryA. T must be the exact function pointer type, as the
// cast goes through void* and checks nothing.
template <class T>
T LoadProc(HMODULE library, const char* name, T fallback) {
    FARPROC proc = library ? GetProcAddress(library, name) : nullptr;
    return proc ? (T)(void*)proc : fallback;
}

void SymbolsInit(CrashSymbols* symbols) {
    memset(symbols, 0, sizeof(*symbols));
    wchar_t path[MAX_PATH];
    DWORD chars = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // On a path that is too long the function returns the buffer size itself, which would put the
    // terminator one element past the end.
    if (chars >= MAX_PATH)
        chars = MAX_PATH - 1;
    path[chars] = 0;
    wchar_t* slash = wcsrchr(path, L'\\');
    if (slash) {
        wcscpy(symbols->file, slash + 1);
        *slash = 0;
        wcscpy(symbols->folder, path);
    } else {
        wcscpy(symbols->file, path);
    }
    symbols->process = GetCurrentProcess();
    symbols->library = LoadLibraryA("imagehlp.dll");
    auto symInitialize = LoadProc<SymInitializeProc>(symbols->library, "SymInitialize", nullptr);
    symbols->symCleanup = LoadProc<SymCleanupProc>(symbols->library, "SymCleanup", nullptr);
    symbols->stackWalk64 = LoadProc<StackWalk64Proc>(symbols->library, "StackWalk64", nullptr);
    symbols->functionTableAccess64 =
        LoadProc<SymFunctionTableAccess64Proc>(symbols->library, "SymFunctionTableAccess64", nullptr);
    symbols->getModuleBase64 = LoadProc<SymGetModuleBase64Proc>(symbols->library, "SymGetModuleBase64", nullptr);
    // This must be worked out before the stubs are filled in below. Afterwards the three pointers
    // are never null, and walk64 would be true even without a usable walker.
    symbols->walk64 = symbols->stackWalk64 && symbols->functionTableAccess64 && symbols->getModuleBase64;
    if (!symbols->stackWalk64)
        symbols->stackWalk64 = NoStackWalk64;
    if (!symbols->functionTableAccess64)
        symbols->functionTableAccess64 = NoFunctionTableAccess64;
    if (!symbols->getModuleBase64)
        symbols->getModuleBase64 = NoGetModuleBase64;
#ifndef _WIN64
    symbols->stackWalk = LoadProc<StackWalkProc>(symbols->library, "StackWalk", NoStackWalk);
    symbols->functionTableAccess =
        LoadProc<SymFunctionTableAccessProc>(symbols->library, "SymFunctionTableAccess", NoFunctionTableAccess);
    symbols->getModuleBase = LoadProc<SymGetModuleBaseProc>(symbols->library, "SymGetModuleBase", NoGetModuleBase);
#endif
    // The options are set before the symbol handler is initialized, because initialization with
    // TRUE already goes through the loaded modules and should do so under these options.
    auto symSetOptions = LoadProc<SymSetOptionsProc>(symbols->library, "SymSetOptions", nullptr);
    if (symSetOptions) {
        // The trace prints addresses only: module tables are enough, the
        // debugging information of the modules is never read.
        symSetOptions(SYMOPT_DEFERRED_LOADS | SYMOPT_PUBLICS_ONLY | SYMOPT_FAIL_CRITICAL_ERRORS);
    }
    if (symInitialize) {
        char folder[MAX_PATH];
        // The ANSI entry point needs a narrow search path. If the executable's folder cannot be
        // converted, an empty path is passed and the trace is still attempted.
        if (!WideCharToMultiByte(CP_ACP, 0, symbols->folder, -1, folder, MAX_PATH, nullptr, nullptr))
            folder[0] = 0;
        symbols->initialized = symInitialize(symbols->process, folder, TRUE) != FALSE;
    }
}

void SymbolsRelease(CrashSymbols* symbols) {
    // The cleanup function lives in the library, so it has to be called before FreeLibrary. The
    // cleared members make a second call of this function do nothing.
    if (symbols->initialized && symbols->symCleanup)
        symbols->symCleanup(symbols->process);
    symbols->initialized = false;
    if (symbols->library)
        FreeLibrary(symbols->library);
    symbols->library = nullptr;
}

// ---- report sections ----------------------------------------------------------

void ReportApp(CrashReport* report) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    ReportPrintf(report,
                 "App: %s\r\nBaseAddr: %p\r\nProgramId: %u\r\nBuild: %u\r\nWhen: %d/%d/%d %02d:%02d:%02d\r\n"
                 "Flags: %#x\r\n\r\n",
                 "Qv.exe", (void*)GetModuleHandleW(nullptr), AppGetProgramId(), AppGetBuild(), now.wMonth,
                 now.wDay, now.wYear, now.wHour, now.wMinute, now.wSecond, OsGetAppFlags() ? 1u : 0u);
}

// The IPv4 addresses of the host's own name, separated by blanks.
void HostAddresses(char* dst, size_t bytes) {
    // Starts out as an empty string, so a failure at any later step leaves a valid text for the
    // report.
    dst[0] = 0;
    WSADATA wsa;
    if (WSAStartup(MAKEWORD(1, 1), &wsa) != 0)
        return;
    char name[256];
    if (gethostname(name, sizeof(name)) == 0) {
        hostent* host = gethostbyname(name);
        if (host && host->h_addrtype == AF_INET && host->h_length == 4) {
            size_t used = 0;
            for (int i = 0; host->h_addr_list[i]; ++i) {
                in_addr addr;
                memcpy(&addr, host->h_addr_list[i], 4);
                const char* text = inet_ntoa(addr);
                size_t len = strlen(text);
                // The 2 covers a separating blank and the terminator. An address that would not
                // fit ends the list, so no address is ever printed in part.
                if (used + len + 2 > bytes)
                    break;
                if (used)
                    dst[used++] = ' ';
                // inet_ntoa returns a buffer that its next call reuses, so the text is copied
                // before the loop goes on.
                memcpy(dst + used, text, len + 1);
                used += len;
            }
        }
    }
    WSACleanup();
}

// True for a 64-bit process and for a 32-bit one under the 64-bit system.
bool Is64BitSystem() {
#ifdef _WIN64
    return true;
#else
    typedef BOOL(WINAPI * IsWow64ProcessProc)(HANDLE, PBOOL);
    // Looked up by name, so a system without this function still loads the program and counts as
    // 32-bit here.
    auto isWow64 = (IsWow64ProcessProc)(void*)GetProcAddress(GetModuleHandleA("kernel32.dll"), "IsWow64Process");
    BOOL wow64 = FALSE;
    return isWow64 && isWow64(GetCurrentProcess(), &wow64) && wow64;
#endif
}

void ReportSystem(CrashReport* report) {
    char name[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD nameChars = sizeof(name);
    if (!GetComputerNameA(name, &nameChars))
        strcpy(name, "*unknown*");
    char addresses[512];
    HostAddresses(addresses, sizeof(addresses));
    OsSystemInfo info;
    OsGetSystemInfo(&info);
    ReportTitle(report, "System");
    // The vendor text is printed with a limit of 12 characters and so needs no terminator within
    // them. The signature is split into its three low hexadecimal digits: 0x306A9 prints as
    // 6:10:9.
    ReportPrintf(report,
                 "Name: %s\r\nIpAddr: %s\r\nProcessors: %u [%.*s:%d:%d:%d]\r\nOSVersion: %d.%d (%s bit)\r\n\r\n",
                 name, addresses, (unsigned)info.processorCount, 12, info.processorVendor,
                 (info.processorSignature >> 8) & 0xF, (info.processorSignature >> 4) & 0xF,
                 info.processorSignature & 0xF, info.osMajor, info.osMinor, Is64BitSystem() ? "64" : "32");
}

void ReportErrorLogs(CrashReport* report) {
    ReportTitle(report, "Error Logs");
    report->recentCount = 0;
    LogQueue* queue = LogQueueOpen(LOG_QUEUE_FROM_FRONT);
    if (queue) {
        int severity;
        while (const wchar_t* text = LogQueueRead(queue, &severity)) {
            char narrow[2200];
            int prefix = _snprintf(narrow, 32, "(%u) ", (unsigned)severity);
            if (prefix < 0)
                prefix = 0;
            // The 3 bytes held back take the line end and its terminator, which are appended below
            // whatever the length of the message.
            int chars = WideCharToMultiByte(CP_ACP, 0, text, -1, narrow + prefix, sizeof(narrow) - prefix - 3,
                                            nullptr, nullptr);
            // The count returned for a terminated source includes the terminator, hence the minus
            // 1. When the conversion fails, just the severity prefix is kept and still gets its
            // line end.
            size_t len = chars > 0 ? prefix + chars - 1 : strnlen(narrow, prefix);
            memcpy(narrow + len, "\r\n", 3);
            len += 2;
            // A line equal to one of the last 4 written is left out.
            bool repeated = false;
            for (unsigned i = 0; i < report->recentCount && !repeated; ++i)
                repeated = report->recentLines[i][1] == len &&
                           memcmp(report->text + report->recentLines[i][0], narrow, len) == 0;
            if (repeated)
                continue;
            unsigned start = report->length;
            ReportWrite(report, narrow, len);
            if (report->recentCount == 4) {
                // The entries are kept oldest first. When four are stored, the last three move
                // down and the new line takes index 3.
                memmove(report->recentLines[0], report->recentLines[1], sizeof(report->recentLines[0]) * 3);
                report->recentCount = 3;
            }
            report->recentLines[report->recentCount][0] = start;
            // Measured from the report and not taken from len, because ReportWrite stores fewer
            // bytes once the report is nearly full.
            report->recentLines[report->recentCount][1] = report->length - start;
            ++report->recentCount;
        }
        LogQueueClose(queue);
    }
    ReportWrite(report, "\r\n", 2);
}

void ReportContextText(CrashReport* report) {
    // A report may come from a thread that holds the lock; wait only a little.
    bool locked = false;
    for (int i = 0; i < 100 && !(locked = TryAcquireSRWLockShared(&s_contextLock)); ++i)
        Sleep(1);
    if (s_contextText)
        ReportWrite(report, s_contextText, s_contextLength);
    if (locked)
        ReleaseSRWLockShared(&s_contextLock);
}

#ifdef _WIN64
// These three names let the thread sections and the trace be written once for both register sets.
#define CTX_IP(c) (c).Rip
#define CTX_SP(c) (c).Rsp
#define CTX_FP(c) (c).Rbp
#else
#define CTX_IP(c) (c).Eip
#define CTX_SP(c) (c).Esp
#define CTX_FP(c) (c).Ebp
#endif

void ReportRegisterMemory(CrashReport* report, const char* name, uintptr_t value) {
    // Rounding down to a multiple of 4 shows whole words. For the value 0x1003 the base is 0x1000
    // and the six lines start at 0xFE0, 0xFF0, 0x1000, 0x1010, 0x1020 and 0x1030.
    uintptr_t base = value & ~(uintptr_t)3;
    for (int offset = -32; offset <= 48; offset += 16) {
        uintptr_t address = base + offset;
        uint32_t words[4];
        // Unreadable lines are skipped one at a time, so a register that holds a plain number adds
        // nothing, and one that points near the edge of a mapped area still shows the readable
        // side.
        if (!ReadMemory((const void*)address, words, sizeof(words)))
            continue;
        ReportPrintf(report, "%s%+3d %p  %08x %08x %08x %08x ", name, offset, (void*)address, words[0], words[1],
                     words[2], words[3]);
        ReportWrite(report, "\r\n", 2);
    }
}

void ReportRegisters(CrashReport* report, const wchar_t* name, HANDLE thread, const CONTEXT& c, bool memory) {
    char narrowName[64];
    // A missing name, or one that does not fit in 64 bytes, prints as nothing and the heading
    // starts with "Thread".
    if (!name || !WideCharToMultiByte(CP_ACP, 0, name, -1, narrowName, sizeof(narrowName), nullptr, nullptr))
        narrowName[0] = 0;
    narrowName[sizeof(narrowName) - 1] = 0;
    // The number is the handle and not the thread id. Reports on the calling thread pass
    // GetCurrentThread(), a constant pseudo handle, which prints as 0xfffffffe.
    ReportPrintf(report, "*--> %sThread %#x <--*\r\n", narrowName, (unsigned)(uintptr_t)thread);
#ifdef _WIN64
    ReportPrintf(report,
                 "rax=" CRASH_REG " rbx=" CRASH_REG " rcx=" CRASH_REG " rdx=" CRASH_REG "\r\n"
                 "rsi=" CRASH_REG " rdi=" CRASH_REG " r8=" CRASH_REG " r9=" CRASH_REG "\r\n"
                 "r10=" CRASH_REG " r11=" CRASH_REG " r12=" CRASH_REG " r13=" CRASH_REG "\r\n"
                 "r14=" CRASH_REG " r15=" CRASH_REG "\r\n"
                 "rip=" CRASH_REG " rsp=" CRASH_REG " rbp=" CRASH_REG "\r\n"
                 "cs=%04lx ss=%04lx ds=%04lx es=%04lx fs=%04lx gs=%04lx efl=" CRASH_REG "\r\n\r\n",
                 c.Rax, c.Rbx, c.Rcx, c.Rdx, c.Rsi, c.Rdi, c.R8, c.R9, c.R10, c.R11, c.R12, c.R13, c.R14, c.R15,
                 c.Rip, c.Rsp, c.Rbp, (unsigned long)c.SegCs, (unsigned long)c.SegSs, (unsigned long)c.SegDs,
                 (unsigned long)c.SegEs, (unsigned long)c.SegFs, (unsigned long)c.SegGs, (DWORD64)c.EFlags);
    // Callers pass false for a stack overflow, and the values above are then the whole register
    // section.
    if (memory) {
        const struct { const char* name; DWORD64 value; } regs[] = {
            {"rax", c.Rax}, {"rbx", c.Rbx}, {"rcx", c.Rcx}, {"rdx", c.Rdx}, {"rsi", c.Rsi}, {"rdi", c.Rdi},
            {"r8", c.R8},   {"r9", c.R9},   {"r10", c.R10}, {"r11", c.R11}, {"r12", c.R12}, {"r13", c.R13},
            {"r14", c.R14}, {"r15", c.R15}, {"rbp", c.Rbp}, {"rsp", c.Rsp},
        };
        for (auto& r : regs)
            ReportRegisterMemory(report, r.name, (uintptr_t)r.value);
        ReportWrite(report, "\r\n", 2);
    }
#else
    ReportPrintf(report,
                 "eax=%08lx ebx=%08lx ecx=%08lx edx=%08lx esi=%08lx edi=%08lx\r\n"
                 "eip=%08lx esp=%08lx ebp=%08lx\r\n"
                 "cs=%04lx ss=%04lx ds=%04lx es=%04lx fs=%04lx gs=%04lx efl=%08lx\r\n\r\n",
                 c.Eax, c.Ebx, c.Ecx, c.Edx, c.Esi, c.Edi, c.Eip, c.Esp, c.Ebp, c.SegCs, c.SegSs, c.SegDs, c.SegEs,
                 c.SegFs, c.SegGs, c.EFlags);
    if (memory) {
        const struct { const char* name; DWORD value; } regs[] = {
            {"eax", c.Eax}, {"ebx", c.Ebx}, {"ecx", c.Ecx}, {"edx", c.Edx}, {"esi", c.Esi}, {"edi", c.Edi},
        };
        for (auto& r : regs)
            ReportRegisterMemory(report, r.name, (uintptr_t)r.value);
        ReportWrite(report, "\r\n", 2);
    }
#endif
}

void ReportCode(CrashReport* report, uintptr_t ip) {
    ReportTitle(report, "Code");
    // Six lines of 16 bytes cover ip - 32 up to ip + 63, so the current instruction starts the
    // third line. For ip 0x401020 the dump begins at 0x401000.
    uintptr_t address = ip - 32;
    for (int line = 0; line < 6; ++line, address += 16) {
        unsigned char b[16];
        if (!ReadMemory((const void*)address, b, sizeof(b)))
            continue;
        ReportPrintf(report,
                     "%p  %02x%02x%02x%02x %02x%02x%02x%02x %02x%02x%02x%02x %02x%02x%02x%02x ", (void*)address,
                     b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14],
                     b[15]);
        ReportDumpChars(report, b);
    }
    ReportWrite(report, "\r\n", 2);
}

void ReportTrace(CrashReport* report, HANDLE thread, const CONTEXT& context) {
    ReportTitle(report, "Trace");
    CrashSymbols* symbols = report->symbols;
    if (symbols->initialized) {
        // The walker changes the context as it climbs from frame to frame. Working on a copy keeps
        // the caller's registers intact for the stack section that ReportThread prints next.
        report->walkContext = context;
        CONTEXT* c = &report->walkContext;
        if (symbols->walk64) {
            STACKFRAME64 frame;
            memset(&frame, 0, sizeof(frame));
            frame.AddrPC.Offset = CTX_IP(*c);
            frame.AddrPC.Mode = AddrModeFlat;
            frame.AddrFrame.Offset = CTX_FP(*c);
            frame.AddrFrame.Mode = AddrModeFlat;
            frame.AddrStack.Offset = CTX_SP(*c);
            frame.AddrStack.Mode = AddrModeFlat;
#ifdef _WIN64
            const DWORD machine = IMAGE_FILE_MACHINE_AMD64;
#else
            const DWORD machine = IMAGE_FILE_MACHINE_I386;
#endif
            // The limit ends the walk when a damaged stack leads the walker round in a circle. A
            // normal walk ends earlier, when the walker returns FALSE.
            for (int i = 0; i < 100; ++i) {
                if (!symbols->stackWalk64(machine, symbols->process, thread, &frame, c, nullptr,
                                          symbols->functionTableAccess64, symbols->getModuleBase64, nullptr))
                    break;
#ifdef _WIN64
                // A walk that keeps no frame pointer gives the frame's stack
                // pointer instead.
                ReportPrintf(report,
                             "Pc:%016I64x Fr:%016I64x Rt:%016I64x Arg:%016I64x %016I64x %016I64x %016I64x \r\n",
                             frame.AddrPC.Offset, frame.AddrFrame.Offset ? frame.AddrFrame.Offset : frame.AddrStack.Offset,
                             frame.AddrReturn.Offset, frame.Params[0],
                             frame.Params[1], frame.Params[2], frame.Params[3]);
#else
                ReportPrintf(report, "Pc:%08x Fr:%08x Rt:%08x Arg:%08x %08x %08x %08x \r\n",
                             (unsigned)frame.AddrPC.Offset, (unsigned)frame.AddrFrame.Offset,
                             (unsigned)frame.AddrReturn.Offset, (unsigned)frame.Params[0], (unsigned)frame.Params[1],
                             (unsigned)frame.Params[2], (unsigned)frame.Params[3]);
#endif
            }
        }
#ifndef _WIN64
        else {
            // Taken in 32-bit builds when the 64-bit walker or one of its two helpers is missing.
            // It prints the same line format, so the section looks alike either way.
            STACKFRAME frame;
            memset(&frame, 0, sizeof(frame));
            frame.AddrPC.Offset = c->Eip;
            frame.AddrPC.Mode = AddrModeFlat;
            frame.AddrFrame.Offset = c->Ebp;
            frame.AddrFrame.Mode = AddrModeFlat;
            frame.AddrStack.Offset = c->Esp;
            frame.AddrStack.Mode = AddrModeFlat;
            for (int i = 0; i < 100; ++i) {
                if (!symbols->stackWalk(IMAGE_FILE_MACHINE_I386, symbols->process, thread, &frame, c, nullptr,
                                        symbols->functionTableAccess, symbols->getModuleBase, nullptr))
                    break;
                ReportPrintf(report, "Pc:%08x Fr:%08x Rt:%08x Arg:%08x %08x %08x %08x \r\n",
                             (unsigned)frame.AddrPC.Offset, (unsigned)frame.AddrFrame.Offset,
                             (unsigned)frame.AddrReturn.Offset, (unsigned)frame.Params[0], (unsigned)frame.Params[1],
                             (unsigned)frame.Params[2], (unsigned)frame.Params[3]);
            }
        }
#endif
    }
    ReportWrite(report, "\r\n", 2);
}

void ReportStack(CrashReport* report, uintptr_t sp) {
    ReportTitle(report, "Stack");
    for (unsigned offset = 0; offset < 1024; offset += 16) {
        uintptr_t address = sp + offset;
        uint32_t words[4];
        // Unlike the code and register dumps this one stops at the first unreadable line, since
        // the addresses only rise from the stack pointer. At most 64 lines, 1024 bytes, are
        // printed.
        if (!ReadMemory((const void*)address, words, sizeof(words)))
            break;
        ReportPrintf(report, "%p  %08x %08x %08x %08x ", (void*)address, words[0], words[1], words[2], words[3]);
        ReportDumpChars(report, (const unsigned char*)words);
    }
    ReportWrite(report, "\r\n", 2);
}

// One thread: registers (with the memory around them when asked), code,
// trace and stack.
void ReportThread(CrashReport* report, const wchar_t* name, HANDLE thread, const CONTEXT& context, bool memory) {
    ReportRegisters(report, name, thread, context, memory);
    ReportCode(report, (uintptr_t)CTX_IP(context));
    ReportTrace(report, thread, context);
    ReportStack(report, (uintptr_t)CTX_SP(context));
}

// ---- crash log and minidump -----------------------------------------------------

void ReportAppendToLog(CrashReport* report) {
    HANDLE file = CreateFileW(report->logPath, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    // OPEN_ALWAYS keeps an existing file and positions at its start, so without this move the new
    // report would overwrite the oldest one.
    SetFilePointer(file, 0, nullptr, FILE_END);
    DWORD written;
    WriteFile(file, report->text, report->length, &written, nullptr);
    CloseHandle(file);
}

void WriteMiniDump(EXCEPTION_POINTERS* exception) {
    typedef BOOL(WINAPI * MiniDumpWriteDumpProc)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE,
                                                 PMINIDUMP_EXCEPTION_INFORMATION, PMINIDUMP_USER_STREAM_INFORMATION,
                                                 PMINIDUMP_CALLBACK_INFORMATION);
    HMODULE library = LoadLibraryA("DbgHelp.dll");
    if (!library)
        return;
    auto writeDump = (MiniDumpWriteDumpProc)(void*)GetProcAddress(library, "MiniDumpWriteDump");
    if (writeDump) {
        wchar_t folder[MAX_PATH], path[MAX_PATH];
        OsGetAppFolder(MAX_PATH, folder);
        _snwprintf(path, MAX_PATH, L"%s\\%s", folder, L"Crash.dmp");
        path[MAX_PATH - 1] = 0;
        // CREATE_ALWAYS replaces the dump of an earlier crash, unlike the log, which grows with
        // each report.
        HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            MINIDUMP_EXCEPTION_INFORMATION info;
            // The dump is taken on the thread that failed, so the current thread id belongs to the
            // exception pointers. An assertion has no exception, and a null pointer is then passed
            // in place of info.
            info.ThreadId = GetCurrentThreadId();
            info.ExceptionPointers = exception;
            info.ClientPointers = FALSE;
            writeDump(GetCurrentProcess(), GetCurrentProcessId(), file, (MINIDUMP_TYPE)0x40,
                      exception ? &info : nullptr, nullptr, nullptr);
            CloseHandle(file);
        }
    }
    FreeLibrary(library);
}

// When the foreground window of this process is a topmost pop-up, it stops
// being topmost and is hidden, so that the crash dialog can be seen.
void OsDropTopmostPopup() {
    HWND window = GetForegroundWindow();
    DWORD pid = 0;
    // The foreground window may belong to another program, which must not be hidden because of a
    // failure here.
    if (!window || !GetWindowThreadProcessId(window, &pid) || pid != GetCurrentProcessId())
        return;
    if ((GetWindowLongW(window, GWL_STYLE) & WS_POPUP) && (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST)) {
        // The asynchronous flag, like ShowWindowAsync below, avoids waiting for the thread that
        // owns the window. That thread may be the one writing this report, or may be stuck.
        SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
        ShowWindowAsync(window, SW_HIDE);
    }
}

// ---- report mail ----------------------------------------------------------------

struct MailThread {
    HANDLE thread;
    // Set by the mail thread for as long as it has a socket open. MailStop uses it from the
    // dialog's thread to break a blocking connect, send or receive.
    volatile SOCKET socket;
    volatile LONG cancel;
};

// Reply lines: waits for a line whose first four characters match the
// pattern ('?' matches any character).  False when the connection closes.
struct ReplyReader {
    char buffer[1460];
    unsigned used;
};

bool LineMatches(const char* line, unsigned len, const char* pattern) {
    for (unsigned i = 0; pattern[i]; ++i) {
        if (i >= len)
            return false;
        if (pattern[i] != '?' && pattern[i] != line[i])
            return false;
    }
    return true;
}

bool WaitReply(SOCKET s, ReplyReader* reader, const char* pattern) {
    // A line that does not match, such as an error reply, is dropped and the wait goes on. There
    // is no time limit in here; the dialog's deadline ends the wait through MailStop, which shuts
    // the socket and makes recv return.
    for (;;) {
        // Complete lines in the buffer first.
        unsigned start = 0;
        for (unsigned i = 0; i < reader->used; ++i) {
            if (reader->buffer[i] != '\n')
                continue;
            bool match = LineMatches(reader->buffer + start, i + 1 - start, pattern);
            start = i + 1;
            if (match) {
                // Bytes behind the matching line stay in the buffer for the next call, since one
                // recv may deliver several replies.
                memmove(reader->buffer, reader->buffer + start, reader->used - start);
                reader->used -= start;
                return true;
            }
        }
        memmove(reader->buffer, reader->buffer + start, reader->used - start);
        reader->used -= start;
        if (reader->used == sizeof(reader->buffer))
            reader->used = 0;   // a line longer than the buffer: dropped
        int got = recv(s, reader->buffer + reader->used, (int)(sizeof(reader->buffer) - reader->used), 0);
        if (got <= 0)
            return false;
        reader->used += (unsigned)got;
    }
}

bool SendAll(SOCKET s, const char* data, size_t bytes) {
    while (bytes) {
        // send may take fewer bytes than it was offered, so the loop goes on from where it
        // stopped. The cap keeps the length well inside an int.
        int sent = send(s, data, (int)(bytes > 0x10000 ? 0x10000 : bytes), 0);
        if (sent <= 0)
            return false;
        data += sent;
        bytes -= (size_t)sent;
    }
    return true;
}

bool SendText(SOCKET s, const char* text) {
    return SendAll(s, text, strlen(text));
}

// Message text for the data phase: a '.' that starts a line is doubled, so
// that no line of the text can end the message early.
struct StuffedSender {
    SOCKET s;
    bool lineStart = true;
    char chunk[2048];
    unsigned used = 0;
    bool ok = true;

    void put(char c) {
        // One character can add two bytes, a doubled dot, so there must be room for both before
        // anything is stored.
        if (used + 2 > sizeof(chunk))
            flush();
        if (c == '.' && lineStart)
            chunk[used++] = '.';
        chunk[used++] = c;
        // Kept as a member and not per chunk, so a dot that follows a line feed is still
        // recognised when a flush falls between the two.
        lineStart = c == '\n';
    }
    void text(const char* t) {
        while (*t)
            put(*t++);
    }
    void flush() {
        // After the first failed send the rest of the message is discarded without trying again,
        // and used is still reset so that put keeps working.
        if (ok && used)
            ok = SendAll(s, chunk, used);
        used = 0;
    }
};

// The next recipient of a ';'-separated list (leading blanks skipped); null
// when none follows.
const char* NextRecipient(const char* list, size_t* length) {
    // For "a@x ; b@y" the result points at "a@x" with length 3, and a call from there on gives
    // "b@y". The text is not terminated behind the entry, so callers must use the length.
    while (*list == ' ' || *list == '\t' || *list == ';')
        ++list;
    if (!*list)
        return nullptr;
    const char* end = strchr(list, ';');
    size_t len = end ? (size_t)(end - list) : strlen(list);
    while (len && (list[len - 1] == ' ' || list[len - 1] == '\t'))
        --len;
    *length = len;
    return list;
}

const char* MailDomain() {
    const char* at = strchr(s_mailSender, '@');
    return at ? at + 1 : s_mailSender;
}

// The mail dialogue on a connected socket; the thread's exit code.
DWORD MailDialogue(SOCKET s, const MailParams* params) {
    ReplyReader reader;
    reader.used = 0;
    const char* recipient = s_mailRecipients;
    for (unsigned state = 0;;) {
        // Each pass first waits for the server and then sends one command, so state 0 waits for
        // the greeting before anything is said. State 4 has just sent "data" and needs 354 where
        // the others need a code starting with 2. A closed connection counts as success only in
        // state 5, after the message has gone out.
        if (!WaitReply(s, &reader, state == 4 ? "354 " : "2?? "))
            return state == 5 ? 0 : 1;
        char line[MAIL_RECIPIENTS_CHARS + 64];
        switch (state) {
        case 0:
            _snprintf(line, sizeof(line), "helo %s\r\n", MailDomain());
            line[sizeof(line) - 1] = 0;
            SendText(s, line);
            state = 1;
            break;
        case 1:
            _snprintf(line, sizeof(line), "mail from:<%s>\r\n", s_mailSender);
            line[sizeof(line) - 1] = 0;
            SendText(s, line);
            state = 2;
            break;
        case 2: {
            size_t len = 0;
            const char* next = NextRecipient(recipient, &len);
            if (!next) {   // an empty list: nobody to send it to
                SendText(s, "quit\r\n");
                return 1;
            }
            _snprintf(line, sizeof(line), "rcpt to:<%.*s>\r\n", (int)len, next);
            line[sizeof(line) - 1] = 0;
            SendText(s, line);
            recipient = next + len;
            size_t more;
            // Looks ahead without using up the entry. While another recipient follows, the state
            // stays 2 and the next accepted reply leads to another "rcpt to"; for two recipients
            // case 2 therefore runs twice.
            if (!NextRecipient(recipient, &more))
                state = 3;
            break;
        }
        case 3:
            SendText(s, "data\r\n");
            state = 4;
            break;
        case 4: {
            StuffedSender out;
            out.s = s;
            out.text("From: ");
            out.text(s_mailSender);
            out.text(" <");
            out.text(s_mailSender);
            out.text(">\r\nTo: ");
            out.text(s_mailRecipients);
            out.text("\r\nSubject: ");
            out.text(params->subject);
            // The empty line ends the headers, so everything sent from here on is message body.
            out.text("\r\nContent-Type: text/plain; charset=\"utf-8\"\r\n\r\n");
            out.text(params->text);
            out.text("\r\n*--> Email from <--*\r\n");
            out.text(params->senderLine);
            out.text("\r\n\r\n");
            out.text(params->notes);
            out.flush();
            // Flushed first and then sent directly. Passing this through put would double the dot,
            // and the server would never see the end of the message.
            SendText(s, "\r\n.\r\n");
            state = 5;
            break;
        }
        default:   // 5: sent; "quit" until the server closes
            SendText(s, "quit\r\n");
            break;
        }
    }
}

struct MailThreadStart {
    MailThread* control;
    MailParams* params;
};

DWORD WINAPI CrashReportMail(void* parameter) {
    // The thread copies the start block and frees it at once, so the block belongs to the thread
    // as soon as CreateThread succeeds. The two pointers inside still belong to the dialog and the
    // report.
    MailThreadStart start = *(MailThreadStart*)parameter;
    VirtualFree(parameter, 0, MEM_RELEASE);
    MailThread* control = start.control;
    const MailParams* params = start.params;
    WSADATA wsa;
    if (WSAStartup(MAKEWORD(1, 1), &wsa) != 0)
        return 1;
    DWORD result = 1;
    hostent* host = gethostbyname(params->host);
    if (host && host->h_addrtype == AF_INET && host->h_length == 4) {
        // The host's addresses are tried in turn until one accepts a connection. After that no
        // other address is tried, whatever the dialogue returns, and the dialog decides about the
        // next host.
        for (int i = 0; host->h_addr_list[i] && !control->cancel; ++i) {
            SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
            if (s == INVALID_SOCKET)
                break;
            // Published before connect, so that MailStop can break a connection attempt that
            // hangs. cancel is read again afterwards, which catches a stop requested before the
            // socket became visible.
            control->socket = s;
            sockaddr_in addr;
            memset(&addr, 0, sizeof(addr));
            addr.sin_family = AF_INET;
            addr.sin_port = htons((u_short)params->port);
            memcpy(&addr.sin_addr, host->h_addr_list[i], 4);
            bool connected = !control->cancel && connect(s, (sockaddr*)&addr, sizeof(addr)) == 0;
            if (connected) {
                if (params->port != 25)
                    send(s, "\x08", 1, 0);
                result = MailDialogue(s, params);
            }
            // Withdrawn before the socket is closed, as the system may hand the same number out
            // again and MailStop would then shut down a different socket.
            control->socket = INVALID_SOCKET;
            closesocket(s);
            if (connected)
                break;
        }
    }
    WSACleanup();
    return result;
}

// ---- crash dialog ----------------------------------------------------------------

enum : int {
    IDC_EXPLAIN1 = 1000,
    IDC_EXPLAIN2 = 1001,
    IDC_NOTES_LABEL = 1002,
    IDC_REPORT = 1003,
    IDC_NOTES = 1004,
    IDC_REPLY = 1005,
    IDC_DETAILS = 1006,
    CRASH_TIMER_ID = 1,
    CRASH_TIMER_MS = 50,
};

struct CrashDialog {
    CrashReport* report;
    const char* title;
    const char* sourcePath;
    int line;
    char caption[MAX_PATH];
    HFONT reportFont;
    // True from the start of a send until it succeeds, runs out of hosts or the window is
    // destroyed. DialogTimer does nothing without it.
    bool sending;
    unsigned hostIndex;      // entry of the host list now being tried
    // A GetTickCount value for the current host, not for the whole send. It is compared through a
    // signed difference, because the counter wraps round.
    DWORD deadline;
    MailThread mail;
    MailParams* params;
};

// Host entry `index` of the host list: name and port; false when none.
bool MailHostEntry(unsigned index, char* host, size_t hostBytes, unsigned* port) {
    // Entries are counted after blanks and separators have been skipped, so ";;a;b:2525" still has
    // "a" at index 0 and "b" at index 1. The name is copied without its port and cut to the
    // buffer.
    const char* p = s_mailHosts;
    for (unsigned i = 0;; ++i) {
        while (*p == ' ' || *p == ';')
            ++p;
        if (!*p)
            return false;
        const char* end = strchr(p, ';');
        size_t len = end ? (size_t)(end - p) : strlen(p);
        while (len && p[len - 1] == ' ')
            --len;
        if (i == index) {
            const char* colon = (const char*)memchr(p, ':', len);
            size_t nameLen = colon ? (size_t)(colon - p) : len;
            if (nameLen >= hostBytes)
                nameLen = hostBytes - 1;
            memcpy(host, p, nameLen);
            host[nameLen] = 0;
            *port = 25;
            if (colon) {
                unsigned value = 0;
                for (const char* d = colon + 1; d < p + len && *d >= '0' && *d <= '9'; ++d)
                    value = value * 10 + (unsigned)(*d - '0');
                // A port of 0 or one above 65535, such as 70000, is ignored and 25 stays in force.
                if (value && value < 65536)
                    *port = value;
            }
            return true;
        }
        p += len;
    }
}

// Ends a mail thread that still runs: its connection is shut so that it
// returns by itself; only a thread that does not is terminated.
void MailStop(MailThread* mail) {
    // Makes repeated calls harmless, which is needed because the timer, WM_DESTROY and
    // CrashDialogShow all call this function.
    if (!mail->thread)
        return;
    // The flag is set before the socket is shut, so a thread whose connection breaks does not
    // start on the host's next address.
    InterlockedExchange(&mail->cancel, 1);
    SOCKET s = mail->socket;
    if (s != INVALID_SOCKET)
        shutdown(s, SD_BOTH);
    // Two seconds are allowed for the thread to leave by itself. Termination is the last resort,
    // since a terminated thread runs none of its own cleanup.
    if (WaitForSingleObject(mail->thread, 2000) != WAIT_OBJECT_0)
        TerminateThread(mail->thread, 1);
    CloseHandle(mail->thread);
    mail->thread = nullptr;
    mail->socket = INVALID_SOCKET;
}

bool MailStart(CrashDialog* dialog) {
    MailParams* params = dialog->params;
    // False here means that the host list is used up, which is how DialogTimer learns that the
    // send has failed. The thread before this one must have ended, as this call rewrites the host
    // name it was reading.
    if (!MailHostEntry(dialog->hostIndex, params->host, sizeof(params->host), &params->port))
        return false;
    auto* start = (MailThreadStart*)VirtualAlloc(nullptr, sizeof(MailThreadStart), MEM_RESERVE | MEM_COMMIT,
                                                 PAGE_READWRITE);
    if (!start)
        return false;
    start->control = &dialog->mail;
    start->params = params;
    dialog->mail.cancel = 0;
    dialog->mail.socket = INVALID_SOCKET;
    dialog->mail.thread = CreateThread(nullptr, 0, CrashReportMail, start, 0, nullptr);
    if (!dialog->mail.thread) {
        // Without a thread nobody else will free the start block, so it is released here.
        VirtualFree(start, 0, MEM_RELEASE);
        return false;
    }
    dialog->deadline = GetTickCount() + MAIL_HOST_TIMEOUT_MS;
    return true;
}

void ShowSendCountdown(HWND window, CrashDialog* dialog) {
    // The signed difference stays right when the counter wraps: with the deadline at 4000 and the
    // counter at 0xFFFFF000, 4096 before the wrap, 8096 ms are left and 8 is shown.
    int left = (int)(dialog->deadline - GetTickCount());
    unsigned seconds = left > 0 ? (unsigned)left / 1000 : 0;
    char text[256];
    // The dialog text itself is the format, and one unsigned number is passed to it. A replacement
    // set with CrashSetDialogText has to keep to that single %u.
    _snprintf(text, sizeof(text), s_dialogTexts[CRASH_TEXT_SENDING], seconds);
    text[sizeof(text) - 1] = 0;
    SetDlgItemTextA(window, IDOK, text);
}

void DialogSend(HWND window, CrashDialog* dialog) {
    CrashReport* report = dialog->report;
    ShowWindow(GetDlgItem(window, IDC_REPLY), SW_HIDE);
    ShowWindow(GetDlgItem(window, IDCANCEL), SW_HIDE);
    bool reply = IsDlgButtonChecked(window, IDC_REPLY) == BST_CHECKED;
    EnableWindow(GetDlgItem(window, IDC_REPLY), FALSE);
    char notesAnsi[MAIL_NOTES_CHARS * 2 + 1];
    GetDlgItemTextA(window, IDC_NOTES, notesAnsi, sizeof(notesAnsi));
    // Disabling the notes box also marks the send as begun: the OK handler checks this state, and
    // from now on a press of that button closes the dialog.
    EnableWindow(GetDlgItem(window, IDC_NOTES), FALSE);
    // System code page to UTF-16 (512 characters), then to UTF-8.
    wchar_t notesWide[MAIL_NOTES_CHARS * 2 + 1];
    if (!MultiByteToWideChar(CP_ACP, 0, notesAnsi, -1, notesWide, MAIL_NOTES_CHARS * 2 + 1))
        notesWide[0] = 0;
    // The edit limit counts in the system code page, so the text is cut once more at 512 UTF-16
    // units. That bound is what lets the UTF-8 form fit in 1536 bytes.
    notesWide[MAIL_NOTES_CHARS] = 0;
    char notes[MAIL_NOTES_UTF8 + 1];
    if (!WideCharToMultiByte(CP_UTF8, 0, notesWide, -1, notes, sizeof(notes), nullptr, nullptr))
        notes[0] = 0;
    notes[MAIL_NOTES_UTF8] = 0;

    // The parameters take the end of the report buffer; the mailed text ends
    // where they begin.
    auto* params = (MailParams*)(((uintptr_t)report->text + REPORT_TEXT_BYTES - sizeof(MailParams)) &
                                 ~(uintptr_t)(alignof(MailParams) - 1));
    // The byte just before the parameters becomes the terminator of a long report; a shorter one
    // already ends earlier. The log file is not affected, because ReportFinish writes it before
    // the dialog opens.
    unsigned cut = (unsigned)((char*)params - report->text) - 1;
    if (report->length > cut)
        report->text[cut] = 0;
    memset(params, 0, sizeof(*params));
    params->text = report->text;
    CopyText(params->senderLine, reply ? s_replyAddress : s_mailSender, sizeof(params->senderLine));
    const char* file = dialog->sourcePath ? dialog->sourcePath : "";
    // Leaves the part behind the last separator of either kind, so "base\rtl/array.cpp" becomes
    // "array.cpp" in the subject line.
    for (const char* p = file; *p; ++p)
        if (*p == '\\' || *p == '/')
            file = p + 1;
    _snprintf(params->subject, sizeof(params->subject), "Error:%s %s (%s:%u)%s", dialog->title, dialog->caption,
              file, (unsigned)dialog->line, notes[0] ? " (notes)" : "");
    params->subject[sizeof(params->subject) - 1] = 0;
    _snprintf(params->notes, sizeof(params->notes), "User notes:\r\n%s\r\n", notes);
    params->notes[sizeof(params->notes) - 1] = 0;
    // With no notes the heading would stand alone, so the whole field is emptied.
    if (!notes[0])
        params->notes[0] = 0;
    dialog->params = params;

    dialog->sending = true;
    dialog->hostIndex = 0;
    MailStart(dialog);
    SetTimer(window, CRASH_TIMER_ID, CRASH_TIMER_MS, nullptr);
    ShowSendCountdown(window, dialog);
}

void DialogSendDone(HWND window, CrashDialog* dialog, bool sent) {
    // Stopped before the message box opens, because the box runs its own message loop and would go
    // on delivering timer messages to this dialog.
    KillTimer(window, CRASH_TIMER_ID);
    ShowWindow(GetDlgItem(window, IDOK), SW_HIDE);
    MessageBoxA(window, s_dialogTexts[sent ? CRASH_TEXT_SENT : CRASH_TEXT_FAILED], dialog->caption,
                MB_OK | MB_TASKMODAL);
    // After a failure the dialog stays open with both buttons hidden, so the report can still be
    // read and the window closed from its title bar.
    if (sent)
        EndDialog(window, IDOK);
}

void DialogTimer(HWND window, CrashDialog* dialog) {
    if (!dialog->sending)
        return;
    ShowSendCountdown(window, dialog);
    // Serves as the value when there is no thread to ask, so that such a case is handled like a
    // running thread and waits for the deadline.
    DWORD code = STILL_ACTIVE;
    if (dialog->mail.thread)
        GetExitCodeThread(dialog->mail.thread, &code);
    bool expired = (int)(GetTickCount() - dialog->deadline) >= 0;
    // The exit code of the mail thread is the result: 0 means the message was sent. Success is
    // tested before the deadline, so a send that finishes just as time runs out still counts.
    if (code == 0) {
        dialog->sending = false;
        MailStop(&dialog->mail);
        DialogSendDone(window, dialog, true);
        return;
    }
    if (code == STILL_ACTIVE && !expired)
        return;
    // Reached when the thread reported a failure or the host's 60 seconds are over. The old thread
    // has to be gone before MailStart fills the shared parameters for the next host.
    MailStop(&dialog->mail);
    ++dialog->hostIndex;
    if (MailStart(dialog))
        return;
    dialog->sending = false;
    DialogSendDone(window, dialog, false);
}

void DialogDetails(HWND window) {
    RECT report, notes, dialog;
    GetWindowRect(GetDlgItem(window, IDC_REPORT), &report);
    GetWindowRect(GetDlgItem(window, IDC_NOTES), &notes);
    GetWindowRect(window, &dialog);
    // In the template the notes end at 84 + 33 = 117 units and the report at 121 + 126 = 247, so
    // the window grows by the pixel equivalent of 130 units. Half goes above and the rest below,
    // which keeps the window centred even for an odd number.
    int grow = report.bottom - notes.bottom;
    if (grow > 0) {
        dialog.top -= grow / 2;
        dialog.bottom += grow - grow / 2;
        MoveWindow(window, dialog.left, dialog.top, dialog.right - dialog.left, dialog.bottom - dialog.top, TRUE);
    }
    ShowWindow(GetDlgItem(window, IDC_DETAILS), SW_HIDE);
    ShowWindow(GetDlgItem(window, IDC_REPORT), SW_SHOW);
}

INT_PTR CALLBACK CrashDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null for messages that arrive before WM_INITDIALOG has stored the pointer, which is why the
    // other cases test it.
    auto* dialog = (CrashDialog*)GetWindowLongPtrW(window, DWLP_USER);
    switch (message) {
    case WM_INITDIALOG: {
        dialog = (CrashDialog*)lParam;
        SetWindowLongPtrW(window, DWLP_USER, (LONG_PTR)dialog);
        SetWindowTextA(window, dialog->caption);
        dialog->reportFont = CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                         FIXED_PITCH | FF_MODERN, "Courier New");
        if (dialog->reportFont)
            SendDlgItemMessageA(window, IDC_REPORT, WM_SETFONT, (WPARAM)dialog->reportFont, FALSE);
        SetDlgItemTextA(window, IDC_REPORT, dialog->report->text);
        SendDlgItemMessageA(window, IDC_NOTES, EM_LIMITTEXT, MAIL_NOTES_CHARS, 0);
        CheckDlgButton(window, IDC_REPLY, BST_CHECKED);
        SetFocus(GetDlgItem(window, IDC_NOTES));
        // FALSE tells the system that the focus has been set here; with TRUE it would move the
        // focus to the first control.
        return FALSE;
    }
    case WM_COMMAND:
        if (!dialog)
            break;
        switch (LOWORD(wParam)) {
        case IDOK:
            // One button has two roles. Before a send it starts one; during it the caption shows
            // the countdown and a press cancels.
            if (!dialog->sending && IsWindowEnabled(GetDlgItem(window, IDC_NOTES)))
                DialogSend(window, dialog);
            else
                EndDialog(window, IDCANCEL);
            return TRUE;
        case IDCANCEL:
            EndDialog(window, IDCANCEL);
            return TRUE;
        case IDC_DETAILS:
            DialogDetails(window);
            return TRUE;
        }
        break;
    case WM_TIMER:
        if (dialog && wParam == CRASH_TIMER_ID)
            DialogTimer(window, dialog);
        return TRUE;
    // Stops the mail thread while the CrashDialog, a local variable of CrashDialogShow, and the
    // report behind it still exist.
    case WM_DESTROY:
        if (dialog) {
            KillTimer(window, CRASH_TIMER_ID);
            dialog->sending = false;
            MailStop(&dialog->mail);
        }
        break;
    }
    return FALSE;
}

// In-memory dialog template (extended form).
struct TemplateWriter {
    unsigned char* data;
    size_t size;
    size_t used = 0;
    // Turns false when something does not fit and never turns true again, so a single check after
    // the last item is enough.
    bool ok = true;

    void align(size_t to) {
        // put8 no longer advances once the buffer is full, so the loop ends only if size is itself
        // a multiple of the alignment. DIALOG_TEMPLATE_BYTES is 8192, which suits both 2 and 4.
        while (used % to)
            put8(0);
    }
    void put8(unsigned char v) {
        if (used + 1 > size) {
            ok = false;
            return;
        }
        data[used++] = v;
    }
    void put16(unsigned v) {
        put8((unsigned char)(v & 0xFF));
        put8((unsigned char)(v >> 8));
    }
    void put32(unsigned long v) {
        put16((unsigned)(v & 0xFFFF));
        put16((unsigned)(v >> 16));
    }
    void text(const char* narrow) {
        // System code page to UTF-16, written in place.
        align(2);
        size_t room = (size - used) / 2;
        int chars = room ? MultiByteToWideChar(CP_ACP, 0, narrow, -1, (wchar_t*)(data + used), (int)room) : 0;
        // A text that cannot be converted, or does not fit, becomes an empty string. The fields
        // that follow then still stand where the system expects them.
        if (chars <= 0) {
            put16(0);
            return;
        }
        used += (size_t)chars * 2;
    }
    void item(unsigned long style, short x, short y, short cx, short cy, unsigned id, unsigned classAtom,
              const char* caption) {
        // Every item of an extended template must start on a 4-byte boundary, counted here from
        // the start of the buffer, which is itself aligned to 4.
        align(4);
        put32(0);                       // help id
        put32(0);                       // extended style
        put32(style | WS_CHILD);
        put16((unsigned)x);
        put16((unsigned)y);
        put16((unsigned)cx);
        put16((unsigned)cy);
        put32(id);
        // 0xFFFF announces that the class is given as an atom and not as a name; the atom follows.
        put16(0xFFFF);
        put16(classAtom);
        text(caption);
        put16(0);                       // no creation data
    }
};

bool BuildDialogTemplate(CrashReport* report, const char* caption) {
    TemplateWriter w;
    w.data = report->dialogTemplate;
    w.size = sizeof(report->dialogTemplate);
    enum : unsigned { BUTTON = 0x80, EDIT = 0x81, STATIC = 0x82 };
    w.put16(1);          // version
    w.put16(0xFFFF);     // extended template
    w.put32(0);          // help id
    w.put32(WS_EX_TOPMOST);
    // DS_SETFONT makes the system expect point size, weight, italic flag, character set and font
    // name after the caption. The flag and those five fields must stay together.
    w.put32(DS_SETFONT | DS_MODALFRAME | DS_CENTER | DS_SETFOREGROUND | WS_POPUP | WS_VISIBLE | WS_CAPTION |
            WS_SYSMENU);
    // Must equal the number of item calls below, or the system misses controls or reads past the
    // last one.
    w.put16(9);          // items
    w.put16(0);
    w.put16(0);
    w.put16(420);
    w.put16(122);
    w.put16(0);          // no menu
    w.put16(0);          // standard class
    w.text(caption);
    w.put16(8);          // point size
    w.put16(FW_NORMAL);
    w.put8(0);           // not italic
    w.put8(DEFAULT_CHARSET);
    w.text("MS Shell Dlg");
    const char* const* t = s_dialogTexts;
    w.item(WS_VISIBLE | SS_LEFT, 10, 3, 399, 24, IDC_EXPLAIN1, STATIC, t[CRASH_TEXT_EXPLAIN1]);
    w.item(WS_VISIBLE | SS_LEFT, 10, 30, 399, 16, IDC_EXPLAIN2, STATIC, t[CRASH_TEXT_EXPLAIN2]);
    w.item(WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 10, 49, 66, 14, IDC_DETAILS, BUTTON, t[CRASH_TEXT_DETAILS]);
    w.item(WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 212, 49, 120, 14, IDOK, BUTTON, t[CRASH_TEXT_SEND]);
    w.item(WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 339, 49, 70, 14, IDCANCEL, BUTTON, t[CRASH_TEXT_CANCEL]);
    w.item(WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 212, 64, 185, 10, IDC_REPLY, BUTTON, t[CRASH_TEXT_REPLY]);
    w.item(WS_VISIBLE | SS_LEFT, 10, 73, 399, 8, IDC_NOTES_LABEL, STATIC, t[CRASH_TEXT_NOTES]);
    w.item(WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 10,
           84, 399, 33, IDC_NOTES, EDIT, "");
    // Lies below the 122-unit height of the window and has no WS_VISIBLE, so it appears only after
    // DialogDetails has enlarged the window.
    w.item(WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY, 10, 121, 399, 126, IDC_REPORT,
           EDIT, "");
    return w.ok;
}

// Shows the crash dialog (modal) until the user closes it or a mail was sent.
void CrashDialogShow(CrashReport* report, const char* title, const char* sourcePath, int line) {
    CrashDialog dialog;
    memset(&dialog, 0, sizeof(dialog));
    dialog.report = report;
    dialog.title = title;
    dialog.sourcePath = sourcePath;
    dialog.line = line;
    dialog.mail.socket = INVALID_SOCKET;
    char path[MAX_PATH];
    DWORD chars = GetModuleFileNameA(nullptr, path, MAX_PATH);
    path[chars < MAX_PATH ? chars : MAX_PATH - 1] = 0;
    const char* name = strrchr(path, '\\');
    CopyText(dialog.caption, name ? name + 1 : path, sizeof(dialog.caption));
    if (!BuildDialogTemplate(report, dialog.caption))
        return;

    // The game window owns the dialog when it belongs to this process.
    HWND owner = FindWindowA("Orvellis_Dx_Window_Class", nullptr);
    DWORD pid = 0;
    // The window is found by class name alone, and another running copy of the program may own it.
    // Only a window of this process may become the owner.
    if (owner && (!GetWindowThreadProcessId(owner, &pid) || pid != GetCurrentProcessId()))
        owner = nullptr;
    if (owner && (GetWindowLongW(owner, GWL_EXSTYLE) & WS_EX_TOPMOST)) {
        ShowWindow(owner, SW_HIDE);
        HWND next = GetWindow(owner, GW_HWNDNEXT);
        if (next)
            SetForegroundWindow(next);
    }
    // ShowCursor changes a counter, and the cursor is visible from 0 upwards. If the program hid
    // it three times, the count is -3 and three calls bring it back; the limit keeps the loop from
    // running on.
    for (int i = 0; i < 64 && ShowCursor(TRUE) < 0; ++i) {
    }
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr), (LPCDLGTEMPLATEW)report->dialogTemplate, owner,
                            CrashDialogProc, (LPARAM)&dialog);
    // The thread holds a pointer to the local dialog, so it must have ended before this function
    // returns.
    MailStop(&dialog.mail);
    if (dialog.reportFont)
        DeleteObject(dialog.reportFont);
}

// ---- reports ---------------------------------------------------------------------

// Thread that is writing a report (a second failure on it ends the process).
volatile DWORD s_reportThread;

bool ReportEnter() {
    DWORD self = GetCurrentThreadId();
    // A match means that writing the report has itself failed on this thread. AssertFail then ends
    // the process, and CrashExceptionReport returns without starting another report.
    if (s_reportThread == self)
        return false;
    InterlockedCompareExchange((volatile LONG*)&s_reportThread, (LONG)self, 0);
    return true;
}

void ReportLeave() {
    InterlockedCompareExchange((volatile LONG*)&s_reportThread, 0, (LONG)GetCurrentThreadId());
}

void ReportFinish(CrashReport* report, const char* title, const char* sourcePath, int line,
                  EXCEPTION_POINTERS* exception) {
    // The log comes first so that the report is on disk even if the dialog or the dump fails, and
    // because sending from the dialog overwrites the end of the text.
    ReportAppendToLog(report);
    OsDropTopmostPopup();
    CrashDialogShow(report, title, sourcePath, line);
    WriteMiniDump(exception);
}

void AssertReport(const char* expression, const char* sourcePath, int line, CONTEXT* context) {
    CrashReport* report = ReportAlloc();
    if (report) {
        // Copied into the report block, so the later sections read the registers from there and
        // not from the caller's stack.
        report->context = *context;
        ReportTitle(report, "Crash");
        ReportPrintf(report, "%s: %s\r\n%s(%d)\r\n", "Assertion", expression ? expression : "", sourcePath, line);
        SymbolsInit(report->symbols);
        ReportApp(report);
        ReportSystem(report);
        ReportThread(report, L"", GetCurrentThread(), report->context, true);
        ReportErrorLogs(report);
        ReportContextText(report);
        ReportFinish(report, "Assertion", sourcePath, line, nullptr);
        SymbolsRelease(report->symbols);
        ReportFree(report);
    }
    RtlSetShuttingDown();
    // This function does not return. The process ends here even when no memory for a report could
    // be had.
    TerminateProcess(GetCurrentProcess(), 1);
}

struct ExceptionReportCall {
    EXCEPTION_POINTERS* info;
};

void ExceptionReportBody(void* parameter) {
    EXCEPTION_POINTERS* info = ((ExceptionReportCall*)parameter)->info;
    EXCEPTION_RECORD* record = info->ExceptionRecord;
    CrashReport* report = ReportAlloc();
    if (!report)
        return;
    ReportTitle(report, "Crash");
    ReportPrintf(report, "%s: %08lx %s\r\n", "Exception", (unsigned long)record->ExceptionCode, "");
    // For an access violation the second parameter is the address and the first tells the kind of
    // access, 1 for a write. The count is checked because a raised exception may carry fewer
    // parameters.
    if (record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2)
        ReportPrintf(report, "Memory at address %p could not be %s\r\n", (void*)record->ExceptionInformation[1],
                     record->ExceptionInformation[0] == 1 ? "written" : "read");
    SymbolsInit(report->symbols);
    ReportApp(report);
    ReportSystem(report);
    report->context = *info->ContextRecord;
    // After a stack overflow the memory around the registers is left out; the other sections are
    // written as usual.
    ReportThread(report, L"", GetCurrentThread(), report->context,
                 record->ExceptionCode != EXCEPTION_STACK_OVERFLOW);
    ReportErrorLogs(report);
    ReportContextText(report);
    ReportFinish(report, "Exception", __FILE__, __LINE__, info);
    SymbolsRelease(report->symbols);
    ReportFree(report);
}

}  // namespace

// Runs proc(param) on another stack (top: its highest address, 16-byte
// aligned) and returns to the caller's stack.
extern "C" void CrashCallOnStack(void (*proc)(void*), void* param, void* stackTop);
#ifdef _WIN64
// The arguments arrive in rcx, rdx and r8. The old stack pointer is kept in rbp, which the called
// function must preserve, so it is still there to switch back with. The 32 bytes are the shadow
// space the Windows calling convention demands, and the .seh lines let the system unwind through
// this frame.
asm(".text\n"
    ".globl CrashCallOnStack\n"
    ".def CrashCallOnStack; .scl 2; .type 32; .endef\n"
    ".seh_proc CrashCallOnStack\n"
    "CrashCallOnStack:\n"
    "    pushq %rbp\n"
    "    .seh_pushreg %rbp\n"
    "    movq %rsp, %rbp\n"
    "    .seh_setframe %rbp, 0\n"
    "    .seh_endprologue\n"
    "    movq %rcx, %rax\n"
    "    movq %r8, %rsp\n"
    "    andq $-16, %rsp\n"
    "    movq %rdx, %rcx\n"
    "    subq $32, %rsp\n"
    "    callq *%rax\n"
    "    movq %rbp, %rsp\n"
    "    popq %rbp\n"
    "    ret\n"
    ".seh_endproc\n");
#else
// The arguments are read from the old stack through ebp, and esp is loaded last. The 12 bytes and
// the pushed parameter together make 16, so the stack is aligned at the call.
asm(".text\n"
    ".globl _CrashCallOnStack\n"
    "_CrashCallOnStack:\n"
    "    pushl %ebp\n"
    "    movl %esp, %ebp\n"
    "    movl 8(%ebp), %eax\n"
    "    movl 12(%ebp), %ecx\n"
    "    movl 16(%ebp), %esp\n"
    "    andl $-16, %esp\n"
    "    subl $12, %esp\n"
    "    pushl %ecx\n"
    "    call *%eax\n"
    "    movl %ebp, %esp\n"
    "    popl %ebp\n"
    "    ret\n");
#endif

// ---- public interface ---------------------------------------------------------------

static AssertHookProc volatile s_assertHook;

AssertHookProc AssertSetHook(AssertHookProc hook) {
    // Exchanges atomically and hands back the previous hook, so a caller can restore it later. A
    // null hook brings back the built-in report.
    return (AssertHookProc)InterlockedExchangePointer((void* volatile*)&s_assertHook, (void*)hook);
}

// Must not be inlined, because the code below takes its own return address and frame as the way to
// the caller. With a hook set it returns and the caller goes on after the failed check; without
// one the process ends here.
__attribute__((noinline)) void AssertFail(const char* expression, const char* sourcePath, int line) {
    if (!sourcePath)
        sourcePath = __FILE__;
    // Read once into a local, so the pointer that was tested is the one called even if another
    // thread changes the hook in between.
    AssertHookProc hook = s_assertHook;
    if (hook) {
        hook(expression, sourcePath, line);
        return;
    }
    if (!ReportEnter())
        TerminateProcess(GetCurrentProcess(), 1);
    // The registers of the failing call: the trace starts at the assertion.
    CONTEXT context;
    memset(&context, 0, sizeof(context));
    RtlCaptureContext(&context);
#ifdef _WIN64
    DWORD64 imageBase = 0;
    PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(context.Rip, &imageBase, nullptr);
    if (function) {
        void* handlerData = nullptr;
        DWORD64 establisher = 0;
        // Undoes this function's own frame in the captured registers, which makes the caller's
        // code, stack and trace the ones reported.
        RtlVirtualUnwind(UNW_FLAG_NHANDLER, imageBase, context.Rip, function, &context, &handlerData, &establisher,
                         nullptr);
    } else {
        context.Rip = (DWORD64)__builtin_return_address(0);
        // Without unwind data the caller's registers are taken from the frame itself: the saved
        // rbp and the return address take 8 bytes each, so the caller's stack starts 16 above. In
        // the 32-bit branch the same two take 8.
        context.Rsp = (DWORD64)__builtin_frame_address(0) + 16;
        context.Rbp = *(DWORD64*)__builtin_frame_address(0);
    }
#else
    void* frame = __builtin_frame_address(0);
    context.Eip = (DWORD)(uintptr_t)__builtin_return_address(0);
    context.Esp = (DWORD)(uintptr_t)frame + 8;
    context.Ebp = *(DWORD*)frame;
#endif
    AssertReport(expression, sourcePath, line, &context);
}

void CrashTextSection(const char* title, const char* text) {
    if (!title)
        title = "";
    if (!text)
        text = "";
    // The fixed parts of the format come to 14 characters, so 16 is enough. Title "A" and text "b"
    // give add 18 and 16 characters written.
    size_t add = strlen(title) + strlen(text) + 16;
    AcquireSRWLockExclusive(&s_contextLock);
    char* grown = (char*)REALLOC(s_contextText, s_contextLength + add + 1, 0);
    // When the block cannot grow, the new section is dropped and the earlier ones stay valid, as
    // the old pointer is replaced only on success.
    if (grown) {
        s_contextText = grown;
        int written = _snprintf(grown + s_contextLength, add + 1, "*--> %s <--*\r\n%s\r\n", title, text);
        if (written > 0)
            s_contextLength += (size_t)written < add ? (size_t)written : add;
        grown[s_contextLength] = 0;
    }
    ReleaseSRWLockExclusive(&s_contextLock);
}

long CrashIsBreakpoint(EXCEPTION_POINTERS* info) {
    if (info->ExceptionRecord->ExceptionCode != EXCEPTION_BREAKPOINT)
        return EXCEPTION_EXECUTE_HANDLER;
    unsigned char bytes[2];
    // 0xCC is the one-byte breakpoint instruction. When it is followed by a return or by another
    // breakpoint, the handler of the guarded block runs; elsewhere the instruction is stepped over
    // and the program continues.
    if (ReadMemory(info->ExceptionRecord->ExceptionAddress, bytes, sizeof(bytes)) && bytes[0] == 0xCC &&
        (bytes[1] == 0xC3 || bytes[1] == 0xCC))
        return EXCEPTION_EXECUTE_HANDLER;
    // Moves past the single breakpoint byte. Without this the same instruction would run again and
    // raise the same exception for ever.
    CTX_IP(*info->ContextRecord) += 1;
    return EXCEPTION_CONTINUE_EXECUTION;
}

long CrashExceptionReport(EXCEPTION_POINTERS* info) {
    if (info->ExceptionRecord->ExceptionCode == EXCEPTION_BREAKPOINT)
        return CrashIsBreakpoint(info);
    if (!ReportEnter())
        return EXCEPTION_EXECUTE_HANDLER;
    ExceptionReportCall call = {info};
    void* stack = nullptr;
    // After an overflow almost nothing is left of the thread's stack, so 64 KB are taken for the
    // report. If that fails, the report is tried on the old stack.
    if (info->ExceptionRecord->ExceptionCode == EXCEPTION_STACK_OVERFLOW)
        stack = VirtualAlloc(nullptr, 0x10000, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (stack) {
        // The rest of the report runs on a fresh stack of its own.
        NT_TIB* tib;
#ifdef _WIN64
        asm volatile("movq %%gs:0x30, %0" : "=r"(tib));
#else
        asm volatile("movl %%fs:0x18, %0" : "=r"(tib));
#endif
        // The thread block records the bounds of the current stack, and the system checks against
        // them when it handles exceptions. They must describe the new stack while code runs on it,
        // with the base at the high end, and get their old values back before the memory is freed.
        void* oldBase = tib->StackBase;
        void* oldLimit = tib->StackLimit;
        tib->StackBase = (char*)stack + 0x10000;
        tib->StackLimit = stack;
        CrashCallOnStack(ExceptionReportBody, &call, (char*)stack + 0x10000);
        tib->StackBase = oldBase;
        tib->StackLimit = oldLimit;
        VirtualFree(stack, 0, MEM_RELEASE);
    } else {
        ExceptionReportBody(&call);
    }
    RtlSetShuttingDown();
    ReportLeave();
    return EXCEPTION_EXECUTE_HANDLER;
}

long CrashReportException(EXCEPTION_POINTERS* info) {
    return CrashExceptionReport(info);
}

// Has the calling convention that SetUnhandledExceptionFilter requires, which is the only
// difference from CrashReportException.
long __stdcall CrashTopLevelFilter(EXCEPTION_POINTERS* info) {
    return CrashExceptionReport(info);
}

// The comma expression installs the filter while the static objects of this unit are initialized;
// the constant itself just gives the call a place to run.
static const bool s_filterInstalled = (SetUnhandledExceptionFilter(CrashTopLevelFilter), true);

// Writes the given threads to the log and returns to the caller, with no dialog, no minidump and
// no end of the process. Entries may be null and are then passed over.
void CrashDeadlockReport(ExeThreadRec* const* threads, unsigned count) {
    CrashReport* report = ReportAlloc();
    if (!report)
        return;
    ReportTitle(report, "Crash");
    ReportWrite(report, "Check Deadlock\r\n", 16);
    SymbolsInit(report->symbols);
    ReportApp(report);
    ReportSystem(report);
    // The threads stay suspended only while their registers are read: a
    // suspended thread may hold a lock (the heap's) that writing the report
    // needs.
    DWORD self = GetCurrentThreadId();
    // Both arrays are allocated before any thread is suspended and come straight from the system,
    // for the reason given above. A count of 0 still asks for one element, since VirtualAlloc
    // refuses a size of zero.
    auto* contexts = (CONTEXT*)VirtualAlloc(nullptr, (count ? count : 1) * sizeof(CONTEXT),
                                            MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    auto* suspended = (bool*)VirtualAlloc(nullptr, count ? count : 1, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (contexts && suspended) {
        for (unsigned i = 0; i < count; ++i) {
            HANDLE thread = threads[i] ? (HANDLE)threads[i]->handle : nullptr;
            // The calling thread is left out, as suspending itself would stop this loop for good.
            // What is recorded is whether the suspend worked, so that each success is matched by
            // one resume.
            suspended[i] = thread && GetThreadId(thread) != self && SuspendThread(thread) != (DWORD)-1;
        }
        // Starts only after the first loop has stopped all the threads it could, so the register
        // sets belong to about the same moment.
        for (unsigned i = 0; i < count; ++i) {
            if (!suspended[i])
                continue;
            // The flags choose which registers are delivered and must be set before the call. A
            // zero afterwards marks a context that could not be read, and that thread is left out
            // of the report.
            contexts[i].ContextFlags = CONTEXT_FULL | CONTEXT_SEGMENTS;
            if (!GetThreadContext((HANDLE)threads[i]->handle, &contexts[i]))
                contexts[i].ContextFlags = 0;
        }
        for (unsigned i = 0; i < count; ++i)
            if (suspended[i])
                ResumeThread((HANDLE)threads[i]->handle);
        for (unsigned i = 0; i < count; ++i)
            if (suspended[i] && contexts[i].ContextFlags)
                ReportThread(report, threads[i]->name, (HANDLE)threads[i]->handle, contexts[i], true);
    }
    if (contexts)
        VirtualFree(contexts, 0, MEM_RELEASE);
    if (suspended)
        VirtualFree(suspended, 0, MEM_RELEASE);
    SymbolsRelease(report->symbols);
    ReportAppendToLog(report);
    ReportFree(report);
}

void CrashSetDialogText(unsigned index, const char* text) {
    // Stores the pointer, so the text must stay valid for as long as a report may be made. A null
    // text or an index out of range changes nothing.
    if (index < CRASH_DIALOG_TEXTS && text)
        s_dialogTexts[index] = text;
}

void CrashSetReplyAddress(const wchar_t* address) {
    char narrow[1024];
    // Null, or an address that does not fit in 1024 bytes, gives an empty reply address. One that
    // converts but is longer than 127 characters is cut by CopyText.
    if (!address || !WideCharToMultiByte(CP_ACP, 0, address, -1, narrow, sizeof(narrow), nullptr, nullptr))
        narrow[0] = 0;
    narrow[sizeof(narrow) - 1] = 0;
    CopyText(s_replyAddress, narrow, sizeof(s_replyAddress));
}

void CrashSetMailSettings(const char* hosts, const char* recipients, const char* sender) {
    // A null argument keeps the current value, so a single setting can be changed alone. Longer
    // texts are cut to 511, 1023 and 127 characters for hosts, recipients and sender.
    if (hosts)
        CopyText(s_mailHosts, hosts, sizeof(s_mailHosts));
    if (recipients)
        CopyText(s_mailRecipients, recipients, sizeof(s_mailRecipients));
    if (sender)
        CopyText(s_mailSender, sender, sizeof(s_mailSender));
}
