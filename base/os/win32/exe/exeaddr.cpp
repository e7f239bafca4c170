// Host-name lookups: asynchronous requests of the socket library answered on
// the hidden window "IoLookupWnd" of the thread "ExeLookup".
//
// A request writes its answer into the record's buffer whenever it finishes,
// and a cancel is not sure to stop it (Wine's cancel does nothing).  So a
// cancelled lookup is completed for its caller at once, but its record, and
// with it the buffer, is freed only when the request's own message says it
// is done with it; until then the record waits on the list of detached
// records.  Records still detached when the thread ends are left allocated.
#include <winsock2.h>
#include <windows.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exe.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/exe/exenet.h"
#include "base/os/win32/exe/exethread.h"
#include "base/rtl/list.h"
#include "base/rtl/log.h"

namespace {

enum : UINT {
    WM_LOOKUP_DONE = 0x8001,     // wParam = request handle, HIWORD(lParam) = error
};

enum : unsigned {
    LOOKUP_BUFFER_BYTES = 1024,
    MAX_PORT = 65535,
};

struct ExeLookupRec {
    TLink<ExeLookupRec> link;
    unsigned cancelId;
    HANDLE request;              // request of the socket library still using the buffer, 0 when none
    bool cancelled = false;      // completes as failed; the request may still write
    NetLookupProc completion2;   // second completion procedure (unused)
    NetLookupProc lookupProc;
    unsigned port;               // host order
    bool wantOfficialName;
    void* param;
    wchar_t name[NET_LOOKUP_NAME_CHARS];
    char buffer[LOOKUP_BUFFER_BYTES];
};

struct CritSect {
    CRITICAL_SECTION cs;
    CritSect() { InitializeCriticalSection(&cs); }
    ~CritSect() { DeleteCriticalSection(&cs); }
    void Enter() { EnterCriticalSection(&cs); }
    void Leave() { LeaveCriticalSection(&cs); }
};

// Lookup state (under s_lookupLock).
CritSect s_lookupLock;
TList<ExeLookupRec> s_lookups(LINK_OFFSET(ExeLookupRec, link));
TList<ExeLookupRec> s_detached(LINK_OFFSET(ExeLookupRec, link));   // completed, request outstanding
HWND s_lookupWindow;
void* s_lookupThread;
unsigned s_nextLookupCancelId = 1;

void CompleteLookup(ExeLookupRec* lookup, unsigned error) {
    NetAddr* addrs = nullptr;
    unsigned count = 0;
    const hostent* host = (const hostent*)lookup->buffer;
    if (!error && host->h_addrtype == AF_INET && host->h_length == 4 && host->h_addr_list) {
        while (host->h_addr_list[count])
            ++count;
        if (count)
            addrs = (NetAddr*)ALLOC(count * sizeof(NetAddr), MEM_FLAG_ZERO);
        if (!addrs)
            count = 0;
        for (unsigned i = 0; i < count; ++i) {
            addrs[i].family = NET_ADDR_FAMILY_IPV4;
            addrs[i].port = htons((u_short)lookup->port);
            memcpy(&addrs[i].address, host->h_addr_list[i], 4);
        }
    }
    lookup->lookupProc(lookup->param, lookup->name, count, addrs);
    if (addrs)
        FREE(addrs);
    ASSERT_MSG(!lookup->link.IsLinked(), "!lookup->link.IsLinked()");
    ExeIoPerfDecrement(IOPERF_LOOKUPS_RUNNING);
    // A request that may still write into the buffer keeps the record.
    s_lookupLock.Enter();
    bool keep = lookup->request != nullptr;
    if (keep)
        s_detached.LinkTail(lookup);
    s_lookupLock.Leave();
    if (!keep) {
        lookup->~ExeLookupRec();
        FREE(lookup);
    }
}

// Caller holds s_lookupLock.  A request's own message: the buffer of every
// cancelled use of that request is free again (a detached record goes now,
// one not yet completed when it completes).
void RequestDone(HANDLE request) {
    ExeLookupRec* next;
    for (ExeLookupRec* lookup = s_detached.Head(); lookup; lookup = next) {
        next = s_detached.Next(lookup);
        if (lookup->request == request) {
            s_detached.Unlink(lookup);
            lookup->~ExeLookupRec();
            FREE(lookup);
        }
    }
    for (ExeLookupRec* lookup = s_lookups.Head(); lookup; lookup = s_lookups.Next(lookup)) {
        if (lookup->cancelled && lookup->request == request)
            lookup->request = nullptr;
    }
}

unsigned ExeLookupThread(ExeThreadRec* rec) {
    HANDLE ready = (HANDLE)rec->param;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = instance;
    wc.lpszClassName = L"IoLookupWnd";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, L"IoLookupWnd", L"IoLookupWnd", 0, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                  instance, nullptr);
    if (!window) {
        FatalPrintf("CreateWindow %#x", (unsigned)GetLastError());
        SetEvent(ready);
        return 1;
    }
    // The starter holds the lookup lock while it waits for this.
    s_lookupWindow = window;
    SetEvent(ready);

    MSG msg;
    while (GetMessageW(&msg, window, 0, 0) > 0) {
        if (msg.message == WM_LOOKUP_DONE) {
            // wParam 0: a lookup that failed to start or was cancelled.
            HANDLE request = (HANDLE)msg.wParam;
            s_lookupLock.Enter();
            ExeLookupRec* lookup = s_lookups.Head();
            while (lookup && (request ? lookup->cancelled || lookup->request != request
                                      : lookup->request && !lookup->cancelled))
                lookup = s_lookups.Next(lookup);
            if (lookup) {
                if (!lookup->cancelled)
                    lookup->request = nullptr;
                s_lookups.Unlink(lookup);
            }
            if (request)
                RequestDone(request);
            s_lookupLock.Leave();
            if (lookup)
                CompleteLookup(lookup, HIWORD(msg.lParam));
            continue;
        }
        if (msg.message == WM_APP)
            break;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }

    // Whatever is still pending completes as failed.
    for (;;) {
        s_lookupLock.Enter();
        ExeLookupRec* lookup = s_lookups.Head();
        if (lookup) {
            if (lookup->request && !lookup->cancelled) {
                WSACancelAsyncRequest(lookup->request);
                lookup->cancelled = true;
            }
            s_lookups.Unlink(lookup);
        }
        s_lookupLock.Leave();
        if (!lookup)
            break;
        CompleteLookup(lookup, WSAECANCELLED);
    }
    // No message reaches the records still detached: they stay allocated,
    // since their requests may still write.
    s_lookupLock.Enter();
    while (ExeLookupRec* lookup = s_detached.Head())
        s_detached.Unlink(lookup);
    s_lookupLock.Leave();
    DestroyWindow(window);
    s_lookupWindow = nullptr;
    return 0;
}

// Caller holds s_lookupLock.
void EnsureLookupThread() {
    if (s_lookupThread)
        return;
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!ready) {
        FatalPrintf("CreateEvent %#x", (unsigned)GetLastError());
        return;
    }
    s_lookupThread = ThreadCreate(ExeLookupThread, ready, L"ExeLookup");
    if (s_lookupThread)
        WaitForSingleObject(ready, INFINITE);
    CloseHandle(ready);
    ASSERT_MSG(s_lookupWindow, "s_lookupWindow");
}

// Splits "host[:port]" (narrow) and checks it; false with a line logged.
bool PrepareName(const wchar_t* name, char* host, unsigned* port) {
    size_t length = wcslen(name);
    if (length >= NET_LOOKUP_NAME_CHARS) {
        LogMsg(LOG_SEVERITY_WARNING, "ExeLookup: host name of %u characters is too long",
               (unsigned)length);
        return false;
    }
    int bytes = WideCharToMultiByte(CP_ACP, 0, name, -1, host, NET_LOOKUP_NAME_CHARS, nullptr,
                                    nullptr);
    if (bytes <= 0) {
        host[0] = 0;
        LogMsg(LOG_SEVERITY_WARNING, "ExeLookup: host name '%S' cannot be converted (%#x)", name,
               (unsigned)GetLastError());
        return false;
    }
    if (char* colon = strchr(host, ':')) {
        *colon = 0;
        unsigned long value = strtoul(colon + 1, nullptr, 0);
        if (value > MAX_PORT) {
            LogMsg(LOG_SEVERITY_WARNING, "ExeLookup: port out of range in '%S'", name);
            return false;
        }
        if (value)
            *port = (unsigned)value;
    }
    if (*port > MAX_PORT) {
        LogMsg(LOG_SEVERITY_WARNING, "ExeLookup: port %u out of range for '%S'", *port, name);
        return false;
    }
    if (!host[0]) {
        LogMsg(LOG_SEVERITY_WARNING, "ExeLookup: no host name in '%S'", name);
        return false;
    }
    return true;
}

}  // namespace

bool NetLookupStart(unsigned* cancelId, NetLookupProc proc, const wchar_t* name,
                    unsigned defaultPort, void* param) {
    ASSERT_MSG(proc, "lookupProc");
    ASSERT_MSG(name, "name");
    if (cancelId)
        *cancelId = 0;
    if (!proc)
        return false;
    if (!name)
        name = L"";

    ExeApiInitialize();
    ExeIoPerfIncrement(IOPERF_LOOKUPS_RUNNING);
    ExeIoPerfIncrement(IOPERF_LOOKUPS_STARTED);

    void* block = ALLOC(sizeof(ExeLookupRec), MEM_FLAG_ZERO);
    if (!block) {
        ExeIoPerfDecrement(IOPERF_LOOKUPS_RUNNING);
        return false;
    }
    ExeLookupRec* lookup = new (block) ExeLookupRec;
    lookup->lookupProc = proc;
    lookup->param = param;
    lookup->port = defaultPort;
    wcsncpy(lookup->name, name, NET_LOOKUP_NAME_CHARS - 1);
    lookup->name[NET_LOOKUP_NAME_CHARS - 1] = 0;
    char host[NET_LOOKUP_NAME_CHARS];
    bool ok = PrepareName(name, host, &lookup->port);

    s_lookupLock.Enter();
    EnsureLookupThread();
    s_lookups.LinkTail(lookup);
    ASSERT_MSG(s_nextLookupCancelId & 1, "s_nextLookupCancelId & 1");
    s_nextLookupCancelId += 2;
    lookup->cancelId = s_nextLookupCancelId;
    if (cancelId)
        *cancelId = lookup->cancelId;
    if (ok) {
        lookup->request = WSAAsyncGetHostByName(s_lookupWindow, WM_LOOKUP_DONE, host,
                                                lookup->buffer, sizeof(lookup->buffer));
        if (!lookup->request) {
            LogMsg(LOG_SEVERITY_WARNING, "ExeLookup: WSAAsyncGetHostByName() failed %#x",
                   (unsigned)WSAGetLastError());
            ok = false;
        }
    }
    if (!ok && s_lookupWindow)
        PostMessageW(s_lookupWindow, WM_LOOKUP_DONE, 0, (LPARAM)-1);
    s_lookupLock.Leave();
    return ok;
}

void NetLookupCancel(NetLookupProc proc, unsigned cancelId) {
    s_lookupLock.Enter();
    for (ExeLookupRec* lookup = s_lookups.Head(); lookup; lookup = s_lookups.Next(lookup)) {
        if (proc && lookup->lookupProc != proc)
            continue;
        if (cancelId && lookup->cancelId != cancelId)
            continue;
        if (!lookup->request || lookup->cancelled)
            continue;
        WSACancelAsyncRequest(lookup->request);
        lookup->cancelled = true;
        if (s_lookupWindow)
            PostMessageW(s_lookupWindow, WM_LOOKUP_DONE, 0, (LPARAM)-1);
    }
    s_lookupLock.Leave();
}

void ExeLookupShutdown(unsigned timeoutMs) {
    s_lookupLock.Enter();
    void* thread = s_lookupThread;
    s_lookupThread = nullptr;
    if (thread && s_lookupWindow)
        PostMessageW(s_lookupWindow, WM_APP, 0, 0);
    s_lookupLock.Leave();
    if (!thread)
        return;
    WaitForSingleObject((HANDLE)thread, timeoutMs);
    CloseHandle((HANDLE)thread);
    ASSERT_MSG(!s_lookupWindow, "!s_lookupWindow");
}
