// Network diagnostics: the "Diag" thread and its six tests.
//
// A run belongs to one dialog window.  The "Diag" thread runs the tests in
// order, tells the dialog which row is testing and which is complete, and
// gathers everything the tests print into one report: console tools through
// DiagExec, host lookups and TCP connections through the executable layer's
// sockets.  Every wait of a step ends on the step's own event (s_testEvent)
// or on the cancel event; after a cancel the step cancels what it started
// and waits until that is done, so a canceled run still ends with a report.
// The report is written to the log path with CR LF line ends; the dialog
// then offers to view it.
//
// Socket notifications carry a 32-bit parameter: it is an index into this
// run's table of connection records, never a pointer.
#include <stdio.h>
#include <string.h>

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/exe/exenet.h"
#include "base/os/win32/exe/exethread.h"
#include "base/os/win32/osansi.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "base/rtl/str.h"
#include "base/rtl/strbuf.h"
#include "net/diag/diagint.h"

namespace {

// ---- tests and settings ----

struct DiagTestUi {
    // Repeats the row's position in the table; DiagThreadProc asserts that they agree, as
    // s_testCommand and the dialog rows use the same index.
    unsigned testIndex;
    const char* title;
};

const DiagTestUi s_testUi[DIAG_TESTS] = {
    {0, "Gathering adapter settings"},   {1, "Detecting network connections"},
    {2, "Discovering external address"}, {3, "Checking server connectivity"},
    {4, "Tracing network paths"},        {5, "Running DirectX diagnostic"},
};

// A test's command line, or its kind: "A" external address, "T"
// connectivity, "R" route traces, "P" DirectX report.
const char* const s_testCommand[DIAG_TESTS] = {"ipconfig /all", "netstat -n", "A", "T", "R", "P"};

// One trace tool and the inclusive range of OS kinds, as DiagOsKind returns them, that it serves.
struct TraceCommand {
    const char* command;
    unsigned lowestKind;
    unsigned highestKind;
};

const TraceCommand s_traceCommands[] = {
    {"tracert -w 500", 0, 1},
    {"pathping -w 500 -q 3", 2, 2},
    {"pathping -w 500 -q 3 -4", 3, 3},
};

const DiagSettings s_defaultSettings = {
    "checkip.orvellis.com",
    {"diag.orvellis.com", "File1.orvellis.com", "Auth1.orvellis.com", "gateway.orvellis-publishing.com"},
    "route.orvellis.com",
    {6112, 80},
};

struct SettingsStore {
    SettingsStore() : settings(s_defaultSettings) { InitializeCriticalSection(&lock); }
    CRITICAL_SECTION lock;
    DiagSettings settings;
};

// Built on the first call, so the settings can be used whatever the order of static initializers.
SettingsStore& Store() {
    static SettingsStore s_store;
    return s_store;
}

// ---- events of a run ----

HANDLE s_cancelEvent;
// Shared by all steps, which works because the "Diag" thread waits for one step at a time; the
// auto reset uses up the signal, so the next step starts with the event clear.
HANDLE s_testEvent;
// Polled between tests and hosts, while the event wakes the waits; DiagCancel sets both.
volatile LONG s_canceled;
void* s_diagThread;

// The report of the last run and where it went (for "&View results").
CRITICAL_SECTION& ReportLock() {
    static CRITICAL_SECTION* s_lock = [] {
        static CRITICAL_SECTION lock;
        InitializeCriticalSection(&lock);
        return &lock;
    }();
    return *s_lock;
}
// Empty when the last run wrote no report; read and written under ReportLock.
wchar_t s_reportPath[DIAG_PATH_CHARS];

// ---- connection records ----

struct ConnectContext {
    CRITICAL_SECTION lock;
    DiagText* report;
    // One count per connect still open, plus the guard DiagConnectTest holds while it starts them.
    volatile LONG pending;
};

// Serves both socket tests: the connectivity test sets connect and addr, the external-address test
// uses report, response and socket.
struct ConnRecord {
    ConnectContext* connect;        // connectivity test
    NetAddr addr;
    DiagText* report;               // external-address test
    DiagText response;
    W9xSocket* socket;              // while connected
};

struct RecordTable {
    RecordTable() { InitializeCriticalSection(&lock); }
    CRITICAL_SECTION lock;
    TArray<ConnRecord*> records;    // index + 1 is the socket parameter
};

RecordTable& Table() {
    static RecordTable s_table;
    return s_table;
}

// Reuses the first free slot, so the table grows only to the largest number of records held at
// once. With slots {used, null, used} the new record goes to index 1 and the result is 2. A result
// of 0 never occurs, which leaves 0 to mean "no record".
unsigned TableAdd(ConnRecord* record) {
    RecordTable& table = Table();
    EnterCriticalSection(&table.lock);
    unsigned index = 0;
    while (index < table.records.Count() && table.records[index])
        ++index;
    if (index == table.records.Count())
        table.records.Add(record);
    else
        table.records[index] = record;
    LeaveCriticalSection(&table.lock);
    return index + 1;
}

// Null for 0, for a value beyond the table and for a removed record, so a notification that
// arrives after the removal is ignored by the handlers. The lock covers the lookup only; the
// record itself lives until its step releases it.
ConnRecord* TableGet(unsigned param) {
    RecordTable& table = Table();
    EnterCriticalSection(&table.lock);
    ConnRecord* record =
        param && param <= table.records.Count() ? table.records[param - 1] : nullptr;
    LeaveCriticalSection(&table.lock);
    return record;
}

void TableRemove(unsigned param) {
    RecordTable& table = Table();
    EnterCriticalSection(&table.lock);
    if (param && param <= table.records.Count())
        table.records[param - 1] = nullptr;
    LeaveCriticalSection(&table.lock);
}

ConnRecord* RecordNew() {
    ConnRecord* record = new (ALLOC(sizeof(ConnRecord), MEM_FLAG_ZERO)) ConnRecord;
    return record;
}

// Undoes RecordNew by hand: the destructor frees the arrays inside, then the block goes back to
// the heap it came from.
void RecordFree(ConnRecord* record) {
    record->~ConnRecord();
    FREE(record);
}

unsigned ParamOfInfo(void* info) {
    return info ? static_cast<SocketConnectInfo*>(info)->param : 0;
}

// ---- waiting ----

// Waits for the step's event; after a cancel or a timeout, cancels the step
// until its event comes.
void WaitStep(void (*cancel)(void* param), void* param) {
    HANDLE events[2] = {s_testEvent, s_cancelEvent};
    // The step's event comes first in the list, so a step that finished just as the user canceled
    // counts as finished.
    if (WaitForMultipleObjects(2, events, FALSE, DIAG_WAIT_MS) == WAIT_OBJECT_0)
        return;
    // Does not return before the step has reported its end, because the callbacks write to objects
    // on the caller's stack. The cancel is repeated every DIAG_CANCEL_WAIT_MS until then. A
    // timeout takes the same path but leaves s_canceled clear, so the following tests still run.
    do {
        cancel(param);
    } while (WaitForSingleObject(s_testEvent, DIAG_CANCEL_WAIT_MS) != WAIT_OBJECT_0);
}

// ---- lookups ----

void LookupProc(void* param, const wchar_t*, unsigned count, const NetAddr* addrs) {
    // The parameter is the array given to DiagLookup. It is filled before the event is set, since
    // the waiting thread reads it as soon as it wakes; a lookup without results leaves it empty,
    // which the tests report as a failure.
    TArray<NetAddr>* out = static_cast<TArray<NetAddr>*>(param);
    out->SetCount(0);
    if (count && addrs)
        out->Append(addrs, count);
    SetEvent(s_testEvent);
}

void LookupCancel(void*) {
    NetLookupCancel(LookupProc, 0);
}

// ---- connectivity ----

void ConnectRelease(ConnRecord* record, unsigned param) {
    // Read before RecordFree, after which the record can no longer be used.
    ConnectContext* connect = record->connect;
    TableRemove(param);
    RecordFree(record);
    // Whoever brings the count to 0 ends the step. SetEvent has to be the last action: it lets
    // DiagConnectTest delete the lock and leave the stack frame that holds connect.
    if (InterlockedDecrement(&connect->pending) == 0) {
        EnterCriticalSection(&connect->lock);
        StrBufPrintfA(connect->report, "\n");
        LeaveCriticalSection(&connect->lock);
        SetEvent(s_testEvent);
    }
}

void ConnectLine(ConnRecord* record, const char* result) {
    wchar_t text[32];
    NetAddrToString(&record->addr, text, 32, NET_ADDR_FORMAT_IP_PORT);
    ConnectContext* connect = record->connect;
    EnterCriticalSection(&connect->lock);
    // The address right-aligned in 20 characters (the space flag of the
    // report's "% 20S" changes nothing for text).
    StrBufPrintfA(connect->report, "%20S - connect %s\n", text, result);
    LeaveCriticalSection(&connect->lock);
}

// Gives up each record once: after a failed connect at once, after a successful one when the
// disconnect arrives. The parameter is kept in the socket's user word in between, because the
// disconnect case takes it from there and not from info.
int ConnectNotify(W9xSocket* socket, unsigned code, void* info, uintptr_t* userWord) {
    switch (code) {
        case SOCKET_NOTIFY_CONNECT_FAILED: {
            unsigned param = ParamOfInfo(info);
            ConnRecord* record = TableGet(param);
            if (!record)
                return 0;
            ConnectLine(record, "failed");
            ConnectRelease(record, param);
            return 0;
        }
        case SOCKET_NOTIFY_CONNECTED: {
            unsigned param = ParamOfInfo(info);
            ConnRecord* record = TableGet(param);
            if (!record)
                return 0;
            *userWord = param;
            ConnectLine(record, "succeeded");
            return 0;       // the socket layer closes it at once
        }
        case SOCKET_NOTIFY_DISCONNECTED: {
            unsigned param = (unsigned)*userWord;
            if (ConnRecord* record = TableGet(param))
                ConnectRelease(record, param);
            SocketDestroy(socket);
            return 0;
        }
        default:
            return 0;
    }
}

void ConnectCancel(void*) {
    SocketCancelConnect(ConnectNotify, 0);
}

// ---- external address ----

// The first place of pattern in bytes, without regard to case, or null.
const char* FindNoCase(const char* data, unsigned bytes, const char* pattern) {
    // The data needs no terminating NUL, because the loop bound keeps every comparison inside it:
    // 10 bytes and a pattern of 6 give starts 0 to 4. A pattern longer than the data finds
    // nothing.
    unsigned length = StrLenA(pattern);
    for (unsigned i = 0; i + length <= bytes; ++i) {
        if (!StrCmpIA(data + i, pattern, length))
            return data + i;
    }
    return nullptr;
}

// Prints what stands between the body tags. For "<body>abc</body>" open is at 0, text at 6 and
// close at 9, so 3 characters are printed. The response is raw bytes without a NUL, hence the
// explicit lengths. An opening tag with attributes does not match and counts as invalid.
void HttpAnswer(ConnRecord* record) {
    const char* data = record->response.Ptr();
    unsigned bytes = record->response.Count();
    const char* open = bytes ? FindNoCase(data, bytes, "<body>") : nullptr;
    const char* text = open ? open + 6 : nullptr;
    const char* close = text ? FindNoCase(text, (unsigned)(data + bytes - text), "</body>") : nullptr;
    if (close)
        StrBufPrintfA(record->report, "%.*s\n\n", (int)(close - text), text);
    else
        StrBufPrintfA(record->report, "Invalid http response\n");
}

// Unlike ConnectNotify it never frees the record; DiagAddressTest does that after its wait. Each
// way the connection can end, a failed connect or a disconnect, sets the step's event.
int HttpNotify(W9xSocket* socket, unsigned code, void* info, uintptr_t* userWord) {
    switch (code) {
        case SOCKET_NOTIFY_CONNECT_FAILED: {
            ConnRecord* record = TableGet(ParamOfInfo(info));
            if (!record)
                return 0;
            StrBufPrintfA(record->report, "Connect failed\n");
            SetEvent(s_testEvent);
            return 0;
        }
        case SOCKET_NOTIFY_CONNECTED: {
            unsigned param = ParamOfInfo(info);
            ConnRecord* record = TableGet(param);
            if (!record)
                return 0;
            *userWord = param;
            // The table lock also guards record->socket, which HttpCancel reads on the "Diag"
            // thread.
            EnterCriticalSection(&Table().lock);
            record->socket = socket;
            LeaveCriticalSection(&Table().lock);
            // Keeps the connection open for the answer, where ConnectNotify returns 0 to have it
            // closed.
            return 1;
        }
        case SOCKET_NOTIFY_READ: {
            SocketDataInfo* data = static_cast<SocketDataInfo*>(info);
            ConnRecord* record = TableGet((unsigned)*userWord);
            if (!data)
                return 0;
            if (record && data->bytes)
                record->response.Append((const char*)data->data, data->bytes);
            // Everything is taken, even when the record is gone.
            data->consumed = data->bytes;
            return 1;
        }
        case SOCKET_NOTIFY_DISCONNECTED: {
            ConnRecord* record = TableGet((unsigned)*userWord);
            if (record) {
                // Cleared before SocketDestroy, so that HttpCancel cannot shut down a socket that
                // no longer exists.
                EnterCriticalSection(&Table().lock);
                record->socket = nullptr;
                LeaveCriticalSection(&Table().lock);
                // Only the close tells that the answer is complete, so it is examined here and not
                // while reading.
                HttpAnswer(record);
            }
            SocketDestroy(socket);
            // Set last, because the woken thread frees the record.
            if (record)
                SetEvent(s_testEvent);
            return 0;
        }
        default:
            return 0;
    }
}

// A pending connect is completed now; a connected server that keeps the
// connection open is shut down, so that the close notification ends the
// step.
void HttpCancel(void* param) {
    ConnRecord* record = static_cast<ConnRecord*>(param);
    SocketCancelConnect(HttpNotify, 0);
    // Held across the shutdown, so the disconnect case cannot clear and destroy the socket in the
    // middle of it.
    EnterCriticalSection(&Table().lock);
    if (record->socket)
        SocketShutdown(record->socket, true);
    LeaveCriticalSection(&Table().lock);
}

// ---- the "Diag" thread ----

struct DiagThreadParam {
    HWND window;
    // A copy, so the thread does not depend on how long the caller's string lives.
    wchar_t logPath[DIAG_PATH_CHARS];
};

void Rule(DiagText* report) {
    StrBufPrintfA(report, "==============================================================================\n");
}

void Title(DiagText* report, const char* title) {
    StrBufPrintfA(report, "\n");
    Rule(report);
    StrBufPrintfA(report, "= %s\n", title);
    Rule(report);
}

// Picks the hosts for the test's kind, then runs the kind once per host. A plain command and "P"
// use no host from the settings, but keep the list of one entry so that the loop still runs them
// once. A cancel is noticed between hosts.
void RunTest(DiagText* report, unsigned test, const DiagSettings& settings, unsigned osKind) {
    const char* kind = s_testCommand[test];
    const char* emptyHost = "";
    const char* const* hosts = &emptyHost;
    unsigned hostCount = 1;
    const char* connectHosts[DIAG_CONNECT_HOSTS];
    if (!strcmp(kind, "A")) {
        hosts = connectHosts;
        connectHosts[0] = settings.addressHost;
    } else if (!strcmp(kind, "T")) {
        for (unsigned i = 0; i < DIAG_CONNECT_HOSTS; ++i)
            connectHosts[i] = settings.connectHosts[i];
        hosts = connectHosts;
        hostCount = DIAG_CONNECT_HOSTS;
    } else if (!strcmp(kind, "R")) {
        hosts = connectHosts;
        connectHosts[0] = settings.routeHost;
    }
    for (unsigned h = 0; h < hostCount && !DiagCanceled(); ++h) {
        const char* host = hosts[h];
        if (!strcmp(kind, "P")) {
            DiagDirectXTest(report);
        } else if (!strcmp(kind, "A")) {
            DiagAddressTest(report, host);
        } else if (!strcmp(kind, "T")) {
            DiagConnectTest(report, host);
        } else if (!strcmp(kind, "R")) {
            DiagTraceTest(report, host, osKind);
        } else {
            char line[520];
            StrPrintfA(line, sizeof(line), "%s %s", kind, host);
            DiagExec(line, report, s_cancelEvent);
        }
    }
}

// Writes the report; false (and a log line) when the file cannot be opened.
bool WriteReport(const wchar_t* path, const DiagText& report) {
    unsigned error = 0;
    HFile file = FileOpen(path, FILE_OPEN_WRITE, &error);
    if (!file) {
        LogMsgW(LOG_SEVERITY_WARNING, L"Diag: cannot write the report '%s' (error %u)", path, error);
        return false;
    }
    DiagText copy;
    // Converted into a copy; the report in memory keeps its own line ends and NUL.
    DiagReportToFile(report.Ptr(), report.Count(), &copy);
    FileWrite(file, copy.Ptr(), copy.Count());
    HandleClose(file);
    return true;
}

// Owns param and the report and frees both at the end. A cancel skips the remaining tests but not
// the "Result" section or the writing of the file.
unsigned DiagThreadProc(ExeThreadRec* rec) {
    DiagThreadParam* param = static_cast<DiagThreadParam*>(rec->param);
    DiagSettings settings;
    DiagGetSettings(&settings);
    DiagText* report = new (ALLOC(sizeof(DiagText), 0)) DiagText;
    report->Reserve(65536);

    StrBufPrintfA(report, "Orvellis diagnostic utility [%u]\n\n", AppGetBuild());
    OSVERSIONINFOA version = {};
    // GetVersionExA fails unless the size is set before the call.
    version.dwOSVersionInfoSize = sizeof(version);
    GetVersionExA(&version);
    StrBufPrintfA(report, "Windows version: %u.%u\nBuild %u\n%s\n\n", (unsigned)version.dwMajorVersion,
                  (unsigned)version.dwMinorVersion, (unsigned)version.dwBuildNumber,
                  version.szCSDVersion);
    unsigned osKind = DiagOsKind(version);

    for (unsigned test = 0; test < DIAG_TESTS && !DiagCanceled(); ++test) {
        ASSERT_MSG(s_testUi[test].testIndex == test, "s_testUi[test].testIndex == test");
        // Posted, not sent: the dialog's thread may be waiting for this thread in DiagTestsStop,
        // and a sent message would then block both.
        PostMessageW(param->window, DIAG_MSG_STATUS, test, 0);
        Title(report, s_testUi[test].title);
        // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to
        // 0x100 it is 0x200, 512 ms, printed as 0.51.
        DWORD start = GetTickCount();
        RunTest(report, test, settings, osKind);
        StrBufPrintfA(report, "Completed in %3.2f seconds\n\n", (double)(GetTickCount() - start) / 1000.0);
        PostMessageW(param->window, DIAG_MSG_STATUS, test, 1);
    }
    Title(report, "Result");
    StrBufPrintfA(report, "Test %s\n<EOF>\n", DiagCanceled() ? "canceled" : "complete");

    // The file and s_reportPath are finished before the button message goes out, since "&View
    // results" leads to DiagReportWritten.
    bool written = WriteReport(param->logPath, *report);
    EnterCriticalSection(&ReportLock());
    if (written)
        StrCopy(s_reportPath, param->logPath, DIAG_PATH_CHARS);
    else
        s_reportPath[0] = 0;
    LeaveCriticalSection(&ReportLock());

    // A canceled run closes the dialog by itself; a complete one waits for the user to press the
    // button.
    if (DiagCanceled())
        PostMessageW(param->window, DIAG_MSG_END, 0, 0);
    else
        PostMessageW(param->window, DIAG_MSG_BUTTON, DIAG_BUTTON_DONE, 0);
    report->~DiagText();
    FREE(report);
    FREE(param);
    return 0;
}

}  // namespace

// ---- settings ----

void DiagGetSettings(DiagSettings* settings) {
    SettingsStore& store = Store();
    EnterCriticalSection(&store.lock);
    *settings = store.settings;
    LeaveCriticalSection(&store.lock);
}

void DiagSetSettings(const DiagSettings* settings) {
    SettingsStore& store = Store();
    EnterCriticalSection(&store.lock);
    store.settings = settings ? *settings : s_defaultSettings;
    // Ends every host name within its array, so one that fills all 128 characters is cut to 127.
    store.settings.addressHost[DIAG_HOST_CHARS - 1] = 0;
    store.settings.routeHost[DIAG_HOST_CHARS - 1] = 0;
    for (auto& host : store.settings.connectHosts)
        host[DIAG_HOST_CHARS - 1] = 0;
    LeaveCriticalSection(&store.lock);
}

const char* DiagTestTitle(unsigned test) {
    return test < DIAG_TESTS ? s_testUi[test].title : "";
}

const wchar_t* DiagGetLogFileName() {
    return L"NetworkDiag.log";
}

// ---- events ----

void DiagEventsOpen() {
    // Clears the cancel of an earlier run. The cancel event is manual reset because one signal has
    // to release every wait that follows, including those of several trace tools running at once.
    InterlockedExchange(&s_canceled, 0);
    s_cancelEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_MSG(s_cancelEvent, "s_cancelEvent");
    s_testEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ASSERT_MSG(s_testEvent, "s_testEvent");
}

void DiagEventsClose() {
    if (s_cancelEvent)
        CloseHandle(s_cancelEvent);
    if (s_testEvent)
        CloseHandle(s_testEvent);
    s_cancelEvent = s_testEvent = nullptr;
}

HANDLE DiagCancelEvent() {
    return s_cancelEvent;
}

HANDLE DiagTestEvent() {
    return s_testEvent;
}

bool DiagCanceled() {
    return s_canceled != 0;
}

// ---- a run ----

void DiagTestsStart(HWND window, const wchar_t* logPath) {
    // The events must exist before the thread starts, as its first steps wait on them.
    DiagEventsOpen();
    DiagThreadParam* param = static_cast<DiagThreadParam*>(ALLOC(sizeof(DiagThreadParam), 0));
    param->window = window;
    StrCopy(param->logPath, logPath ? logPath : L"", DIAG_PATH_CHARS);
    s_diagThread = ThreadCreate(DiagThreadProc, param, L"Diag");
    if (!s_diagThread) {
        LogMsg(LOG_SEVERITY_WARNING, "Diag: cannot start the test thread (%u)", (unsigned)GetLastError());
        // The thread frees param when it runs; without a thread it is freed here.
        FREE(param);
    }
}

void DiagCancel() {
    // The flag is set before the event, so a thread woken by the event already sees DiagCanceled()
    // as true.
    InterlockedExchange(&s_canceled, 1);
    if (s_cancelEvent)
        SetEvent(s_cancelEvent);
}

void DiagTestsStop() {
    // The order matters: the cancel shortens the waits, the join makes sure nobody uses the events
    // any more, and only then are they closed. After a finished run the cancel has no effect and
    // the join returns at once.
    DiagCancel();
    if (s_diagThread) {
        ThreadJoin(s_diagThread);
        s_diagThread = nullptr;
    }
    DiagEventsClose();
}

bool DiagReportWritten(const wchar_t* logPath) {
    EnterCriticalSection(&ReportLock());
    // A null path never matches, nor does any path after a run that could not write its report.
    bool written = logPath && s_reportPath[0] && !StrCmpI(s_reportPath, logPath);
    LeaveCriticalSection(&ReportLock());
    return written;
}

// ---- steps ----

void DiagLookup(const char* host, unsigned defaultPort, TArray<NetAddr>* addrs) {
    addrs->SetCount(0);
    // A name too long for a lookup is looked up as an empty one, which
    // finds nothing.
    wchar_t name[NET_LOOKUP_NAME_CHARS];
    if (!MultiByteToWideChar(CP_ACP, 0, host, -1, name, NET_LOOKUP_NAME_CHARS))
        name[0] = 0;
    unsigned cancelId = 0;
    NetLookupStart(&cancelId, LookupProc, name, defaultPort, addrs);
    // The lookup writes to addrs, so even a canceled one has to report its end before this
    // returns.
    WaitStep(LookupCancel, nullptr);
}

void DiagConnectTest(DiagText* report, const char* host) {
    DiagSettings settings;
    DiagGetSettings(&settings);
    TArray<NetAddr> addrs;
    DiagLookup(host, settings.connectPorts[0], &addrs);
    if (!addrs.Count()) {
        StrBufPrintfA(report, "%s - address lookup failed\n", host);
        return;
    }
    ConnectContext connect;
    InitializeCriticalSection(&connect.lock);
    connect.report = report;
    // Keeps the count above 0 while connects are still being started; without it, a first connect
    // that failed quickly would end the step early. Two addresses on two ports make 4 connects, so
    // the count can reach 5.
    connect.pending = 1;        // the guard
    StrBufPrintfA(report, "%s\n", host);
    for (unsigned port : settings.connectPorts) {
        for (unsigned i = 0; i < addrs.Count(); ++i) {
            ConnRecord* record = RecordNew();
            record->connect = &connect;
            record->addr = addrs[i];
            NetAddrSetPort(port, &record->addr);
            unsigned param = TableAdd(record);
            // Counted before SocketConnect, because the notification may release the record before
            // the next line runs.
            InterlockedIncrement(&connect.pending);
            unsigned socketId = 0;
            SocketConnect(&socketId, &record->addr, ConnectNotify, param, nullptr, 0, DIAG_SOCKET_BUFFER,
                          DIAG_SOCKET_BUFFER);
        }
    }
    // Drops the guard. If all connects have ended by now, no notification is left to end the step,
    // so it is done here.
    if (InterlockedDecrement(&connect.pending) == 0) {
        EnterCriticalSection(&connect.lock);
        StrBufPrintfA(report, "\n");
        LeaveCriticalSection(&connect.lock);
        SetEvent(s_testEvent);
    }
    WaitStep(ConnectCancel, nullptr);
    DeleteCriticalSection(&connect.lock);
}

void DiagAddressTest(DiagText* report, const char* host) {
    TArray<NetAddr> addrs;
    DiagLookup(host, 80, &addrs);
    if (!addrs.Count()) {
        StrBufPrintfA(report, "%s - address lookup failed\n", host);
        return;
    }
    char request[1024];
    StrPrintfA(request, sizeof(request), "GET /index.html HTTP/1.1\r\nHost: %s\r\n\r\n", host);
    ConnRecord* record = RecordNew();
    record->report = report;
    unsigned param = TableAdd(record);
    unsigned socketId = 0;
    // Only the first address found is tried.
    SocketConnect(&socketId, &addrs[0], HttpNotify, param, request, StrLenA(request), DIAG_SOCKET_BUFFER,
                  DIAG_SOCKET_BUFFER);
    // A server that holds the connection open runs into the timeout; HttpCancel then shuts the
    // socket down, and the disconnect still examines what was received.
    WaitStep(HttpCancel, record);
    // Taken out of the table before it is freed, so the parameter no longer leads to the record.
    TableRemove(param);
    RecordFree(record);
}

void DiagTraceTest(DiagText* report, const char* host, unsigned osKind) {
    TArray<NetAddr> addrs;
    DiagLookup(host, 80, &addrs);
    if (!addrs.Count()) {
        StrBufPrintfA(report, "%s - address lookup failed\n", host);
        return;
    }
    // Stays in use when no row covers the kind.
    const char* command = s_traceCommands[0].command;
    for (const TraceCommand& row : s_traceCommands) {
        if (osKind >= row.lowestKind && osKind <= row.highestKind) {
            command = row.command;
            break;
        }
    }
    // Every trace at once, each into its own buffer; joined in address order.
    unsigned count = addrs.Count();
    // Raw memory, so each DiagText is constructed in the loop and destroyed by hand after its
    // thread is joined.
    DiagText* outputs = static_cast<DiagText*>(ALLOC(sizeof(DiagText) * count, 0));
    HANDLE* threads = static_cast<HANDLE*>(ALLOC(sizeof(HANDLE) * count, 0));
    for (unsigned i = 0; i < count; ++i) {
        new (&outputs[i]) DiagText;
        wchar_t address[32];
        NetAddrToString(&addrs[i], address, 32, NET_ADDR_FORMAT_IP);
        char line[520];
        StrPrintfA(line, sizeof(line), "%s %S", command, address);
        // Each tool writes to its own text, so the threads need no common lock. The line may go
        // out of scope at once, because DiagExecAsync copies it.
        threads[i] = DiagExecAsync(line, &outputs[i], s_cancelEvent);
    }
    for (unsigned i = 0; i < count; ++i) {
        if (threads[i])
            ThreadJoin(threads[i]);
        // Appended without its NUL, since DiagTextAppend adds one. For a thread that did not
        // start, the text holds the failure line.
        if (outputs[i].Count())
            DiagTextAppend(report, outputs[i].Ptr(), StrLenA(outputs[i].Ptr()));
        outputs[i].~DiagText();
    }
    FREE(threads);
    FREE(outputs);
}

void DiagDirectXTest(DiagText* report) {
    wchar_t folder[MAX_PATH];
    wchar_t file[MAX_PATH];
    DWORD length = OsGetTempPath(MAX_PATH, folder);
    // With a unique number of 0 GetTempFileNameW also creates the file, so it is deleted at the
    // end whatever the tool did. A failure here leaves the section without any output.
    if (!length || length >= MAX_PATH || !GetTempFileNameW(folder, L"QVT", 0, file))
        return;
    char line[520];
    StrPrintfA(line, sizeof(line), "dxdiag /whql:off /t %S", file);
    DiagExec(line, report, s_cancelEvent);
    unsigned error = 0;
    if (HFile handle = FileOpen(file, FILE_OPEN_READ, &error)) {
        unsigned bytes = 0;
        const void* data = FileReadLock(handle, &bytes);
        if (data) {
            DiagTextAppend(report, data, bytes);
            FileReadRelease(handle, data);
        }
        HandleClose(handle);
    } else {
        StrBufPrintfA(report, "Error %u: unable to read file %S\n", error, file);
    }
    OsDeleteFile(file);
}

// NT versions 4 and below give 1, 5.0 gives 2, and 5.1 and everything later give 3, as does an
// unknown platform.
unsigned DiagOsKind(const OSVERSIONINFOA& version) {
    if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS)
        return 0;
    if (version.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        if (version.dwMajorVersion <= 4)
            return 1;
        if (version.dwMajorVersion == 5)
            return version.dwMinorVersion == 0 ? 2 : 3;
    }
    return 3;
}

void DiagReportToFile(const char* text, unsigned bytes, DiagText* out) {
    out->SetCount(0);
    // Reserves a sixteenth more for the added CRs: 1600 bytes reserve 1701.
    out->Reserve(bytes + bytes / 16 + 1);
    for (unsigned i = 0; i < bytes; ++i) {
        char c = text[i];
        // Existing CRs are dropped first, so a tool's CR LF does not become CR CR LF: "a\r\nb"
        // with its NUL is 5 bytes and comes out as the 4 bytes "a\r\nb".
        if (c == 0 || c == '\r')
            continue;
        if (c == '\n')
            out->Add('\r');
        out->Add(c);
    }
}
