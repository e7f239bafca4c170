// Server connections of the client API.
#include "net/gamelib/gcconn.h"

#include <windows.h>
#include <string.h>
#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/exe/exenet.h"
#include "base/rtl/array.h"
#include "base/rtl/hashdword.h"
#include "base/rtl/log.h"
#include "base/rtl/param.h"
#include "base/rtl/prop.h"
#include "base/rtl/random.h"
#include "base/services/dnsname.h"
#include "engine/event/event.h"
#include "net/msg/msgcrypt.h"

struct GcServerConn : THashTableNode<GcServerConn, THashKeyVal<unsigned>> {
    GcServerConn() : m_connectData(256) {}
    ~GcServerConn() { ASSERT_MSG(!m_refCount, "!m_refCount"); }

    unsigned Id() const { return GetValue(); }

    volatile LONG m_refCount = 0;
    unsigned m_protocol = 0;
    unsigned m_set = 0;
    unsigned m_connectHandle = 0;          // socket id of a connect in progress
    W9xSocket* m_socket = nullptr;
    unsigned m_retries = 0;
    NetAddr m_addr = {};
    TArray<uint8_t> m_connectData;
    bool m_routerPending = false;          // a posted code 5 carries the router's reference
};

namespace {

enum : unsigned {
    AUTH_CONNECT_MAGIC = 0x000C0400,
    AUTH_CONNECT_VERSION = 4,
    AUTH_CONNECT_BYTES = 16,
    WAIT_IDLE_STEP_MS = 10,
};

struct Lock {
    CRITICAL_SECTION cs;
    Lock() { InitializeCriticalSection(&cs); }
    ~Lock() { DeleteCriticalSection(&cs); }
};
Lock s_lock;

struct LockHold {
    LockHold() { EnterCriticalSection(&s_lock.cs); }
    ~LockHold() { LeaveCriticalSection(&s_lock.cs); }
};

THashTable<GcServerConn, THashKeyVal<unsigned>> s_conns;
volatile LONG s_live;                  // connection objects and lookups
TArray<NetAddr> s_authAddrs;
bool s_fixed;                          // "authsrv" gave the address
NetAddr s_preferred;
unsigned s_set = GC_AUTH_SET_DEFAULT;
unsigned s_lookupMask;                 // bit per address set being looked up
GcServerConn* s_attempt;               // login connection being made
EventContext* s_connContext;
unsigned s_port;
CRandomPm s_rand;
unsigned s_lastConnId;

int SocketNotify(W9xSocket* socket, unsigned code, void* info, uintptr_t* userWord);
void LookupDone(void* param, const wchar_t* name, unsigned count, const NetAddr* addrs);

const char* ProtocolName(unsigned protocol) {
    return protocol == GC_PROTOCOL_AUTH ? "auth" : "game";
}

bool Post(unsigned word, unsigned code, const void* data, unsigned bytes) {
    return s_connContext && EventPost(s_connContext, word, code, data, bytes);
}

GcServerConn* NewConn(unsigned protocol, unsigned set, unsigned retries, const NetAddr* addr,
                      const void* data, unsigned bytes) {
    void* block = ALLOC(sizeof(GcServerConn), MEM_FLAG_ZERO);
    if (!block)
        return nullptr;
    GcServerConn* conn = new (block) GcServerConn;
    conn->m_refCount = 1;                  // the creator's
    conn->m_protocol = protocol;
    conn->m_set = set;
    conn->m_retries = retries;
    conn->m_addr = *addr;
    if (data && bytes)
        conn->m_connectData.Append((const uint8_t*)data, bytes);
    unsigned id = s_lastConnId;
    do {
        if (!++id)
            id = 1;
    } while (HashFindDword(&s_conns, id));
    s_lastConnId = id;
    conn->SetValue(id);
    HashAddDword(&s_conns, conn);
    InterlockedIncrement(&s_live);
    return conn;
}

void DestroyConn(GcServerConn* conn) {
    {
        LockHold hold;
        if (s_attempt == conn)
            s_attempt = nullptr;
        conn->Unlink();
    }
    // Only after its close notification, which released the creator's
    // reference, or before it was ever connected.
    if (conn->m_socket)
        SocketDestroy(conn->m_socket);
    conn->~GcServerConn();
    FREE(conn);
    InterlockedDecrement(&s_live);
}

void AddRef(GcServerConn* conn) {
    InterlockedIncrement(&conn->m_refCount);
}

void StartConnect(GcServerConn* conn) {
    unsigned socketId = 0;
    SocketConnect(&socketId, &conn->m_addr, SocketNotify, conn->Id(), conn->m_connectData.Ptr(),
                  conn->m_connectData.Count(), GC_CONN_BUFFER_BYTES, GC_CONN_BUFFER_BYTES);
    // The outcome arrives as a notification in any case.
    conn->m_connectHandle = socketId;
}

// Connects to the next login-server address unless an attempt runs.
void ConnectNext() {
    if (s_attempt || !s_authAddrs.Count() || !s_connContext)
        return;
    const NetAddr* addr = nullptr;
    for (unsigned i = 0; i < s_authAddrs.Count(); ++i) {
        if (!memcmp(&s_authAddrs[i], &s_preferred, sizeof(NetAddr))) {
            addr = &s_authAddrs[i];
            break;
        }
    }
    if (!addr)
        addr = &s_authAddrs[RandNext(&s_rand) % s_authAddrs.Count()];

    uint8_t data[AUTH_CONNECT_BYTES];
    const unsigned words[4] = {AUTH_CONNECT_MAGIC, AppGetBuild(), AppGetProgramId(),
                               AUTH_CONNECT_VERSION};
    for (unsigned i = 0; i < 16; ++i)
        data[i] = (uint8_t)(words[i / 4] >> (8 * (i % 4)));
    GcServerConn* conn = NewConn(GC_PROTOCOL_AUTH, s_set, GC_AUTH_RETRIES, addr, data, sizeof(data));
    if (!conn)
        return;
    s_attempt = conn;
    StartConnect(conn);
}

void CloseProtocol(unsigned protocol) {
    for (GcServerConn* conn = s_conns.Head(); conn; conn = s_conns.Next(conn)) {
        if (conn->m_protocol != protocol)
            continue;
        if (conn->m_socket) {
            SocketShutdown(conn->m_socket, true);
        } else if (conn->m_connectHandle) {
            conn->m_retries = 0;            // a closed connect is not retried
            SocketCancelConnect(SocketNotify, conn->m_connectHandle);
        }
    }
}

GcServerConn* ConnOfSocketInfo(void* info) {
    const SocketConnectInfo* connect = (const SocketConnectInfo*)info;
    return connect ? HashFindDword(&s_conns, connect->param) : nullptr;
}

int SocketNotify(W9xSocket* socket, unsigned code, void* info, uintptr_t* userWord) {
    GcServerConn* release = nullptr;
    int result = 0;
    {
        LockHold hold;
        switch (code) {
            case SOCKET_NOTIFY_CONNECT_FAILED: {
                GcServerConn* conn = ConnOfSocketInfo(info);
                if (!conn)
                    break;
                conn->m_connectHandle = 0;
                bool wasAttempt = s_attempt == conn;
                if (wasAttempt)
                    s_attempt = nullptr;
                if (conn->m_retries && s_connContext) {
                    --conn->m_retries;
                    LogMsg(LOG_SEVERITY_NOTE, "Retrying %s server connection",
                           ProtocolName(conn->m_protocol));
                    // The retry is still the login attempt in progress.
                    if (wasAttempt)
                        s_attempt = conn;
                    StartConnect(conn);
                    break;
                }
                uint32_t protocol = conn->m_protocol;
                Post(0, GC_CODE_CONNECT_FAILED, &protocol, sizeof(protocol));
                memset(&s_preferred, 0, sizeof(s_preferred));
                release = conn;
                break;
            }
            case SOCKET_NOTIFY_CONNECTED: {
                GcServerConn* conn = ConnOfSocketInfo(info);
                if (!conn)
                    break;                  // unknown: refused
                conn->m_socket = socket;
                conn->m_connectHandle = 0;
                *userWord = (uintptr_t)conn;
                GcConnectedRecord record;
                memset(&record, 0, sizeof(record));
                record.socket = socket;
                record.conn = conn;
                record.addr = conn->m_addr;
                record.protocol = conn->m_protocol;
                record.connId = conn->Id();
                CryptRandomBytes(sizeof(record.seed), record.seed);
                if (Post(0, GC_CODE_CONNECTED, &record, sizeof(record))) {
                    AddRef(conn);           // the router's, carried by the record
                    conn->m_routerPending = true;
                    result = 1;
                }
                break;
            }
            case SOCKET_NOTIFY_DISCONNECTED: {
                GcServerConn* conn = (GcServerConn*)*userWord;
                if (!conn)
                    break;
                if (s_attempt == conn)
                    s_attempt = nullptr;
                Post(conn->Id(), GC_CODE_CLOSED, nullptr, 0);
                release = conn;
                break;
            }
            case SOCKET_NOTIFY_READ: {
                GcServerConn* conn = (GcServerConn*)*userWord;
                SocketDataInfo* data = (SocketDataInfo*)info;
                if (!conn || !data)
                    break;
                data->consumed = data->bytes;
                result = Post(conn->Id(), GC_CODE_DATA, data->data, data->bytes) ? 1 : 0;
                break;
            }
            default:
                break;
        }
    }
    if (release)
        GcServerConnRelease(release);
    return result;
}

void LookupDone(void* param, const wchar_t*, unsigned count, const NetAddr* addrs) {
    unsigned set = (unsigned)(uintptr_t)param;
    {
        LockHold hold;
        s_lookupMask &= ~(1u << set);
        if (set == s_set && s_connContext) {
            s_authAddrs.Clear();
            if (count && addrs)
                s_authAddrs.Append(addrs, count);
            ConnectNext();
            Post(0, GC_CODE_LOOKUP_DONE, nullptr, 0);
        }
    }
    InterlockedDecrement(&s_live);
}

void StartLookup() {
    if (s_set != GC_AUTH_SET_LOOKUP) {
        AssertFail("No valid case for switch variable 'dns'", __FILE__, __LINE__);
        return;
    }
    if (s_lookupMask & (1u << s_set))
        return;
    wchar_t name[GC_AUTH_NAME_CHARS];
    unsigned flags = ParamGetFlag(PARAM_FLAG_FQDN) ? (unsigned)DNS_NAME_FLAG_FQDN : 0u;
    if (!DnsNameBuild(DNS_BASE_MAKER, L"Auth", 1, AppGetProgramId(), GC_AUTH_NAME_CHARS, name,
                      flags))
        return;                              // logged
    s_lookupMask |= 1u << s_set;
    InterlockedIncrement(&s_live);
    unsigned cancelId = 0;
    // The procedure is called exactly once, also when the start fails.
    NetLookupStart(&cancelId, LookupDone, name, s_port, (void*)(uintptr_t)s_set);
}

}  // namespace

void GcConnInit(unsigned port) {
    unsigned seed = 0;
    CryptRandomDword(&seed);
    LockHold hold;
    s_connContext = EventContextGetActive();
    s_port = port;
    RandInit(&s_rand, seed);
    s_set = GC_AUTH_SET_DEFAULT;
}

bool GcSetAuthServer(const wchar_t* text) {
    NetAddr addr;
    bool valid = text && NetAddrParse(&addr, text, GC_AUTH_PORT_DEFAULT);
    LockHold hold;
    if (!valid) {
        LogMsg(0, "AuthSrv invalid (%S)", text ? text : L"");
        s_fixed = false;
        return false;
    }
    LogMsg(LOG_SEVERITY_NOTE, "AuthSrv (%S)", text);
    s_authAddrs.Clear();
    s_authAddrs.Append(&addr, 1);
    s_fixed = true;
    return true;
}

bool GcAuthServerConnect(unsigned set, const NetAddr* preferred) {
    LockHold hold;
    bool switched = false;
    if (set != s_set && set != GC_AUTH_SET_DEFAULT) {
        s_set = set;
        s_attempt = nullptr;
        CloseProtocol(GC_PROTOCOL_AUTH);
        if (!s_fixed)
            s_authAddrs.Clear();
        switched = true;
    }
    if (!s_fixed) {
        if (preferred)
            s_preferred = *preferred;
        else
            memset(&s_preferred, 0, sizeof(s_preferred));
    }
    if (s_authAddrs.Count())
        ConnectNext();
    else
        StartLookup();
    return switched;
}

void GcGameServerConnect(unsigned protocol, const NetAddr* address, const void* data,
                         unsigned bytes) {
    if (EventIsPlayback())
        return;
    if (!address) {
        AssertFail("address", __FILE__, __LINE__);
        return;
    }
    NetAddr addr = *address;
    NetAddrSetPort(s_port, &addr);
    LockHold hold;
    GcServerConn* conn = NewConn(protocol, GC_AUTH_SET_DEFAULT, GC_GAME_RETRIES, &addr, data, bytes);
    if (conn)
        StartConnect(conn);
}

void GcServerConnClose(unsigned protocol) {
    LockHold hold;
    CloseProtocol(protocol);
}

int GcAuthServerStatus() {
    LockHold hold;
    if (s_lookupMask || s_attempt)
        return NET_PENDING;
    return s_authAddrs.Count() ? 58 : 26;
}

void GcServerConnRelease(GcServerConn* conn) {
    if (!conn)
        return;
    LONG count = InterlockedDecrement(&conn->m_refCount);
    LONG prevCount = count + 1;
    if (!(prevCount > 0)) {
        InterlockedIncrement(&conn->m_refCount);
        AssertFail("prevCount", __FILE__, __LINE__);
        return;
    }
    if (!count)
        DestroyConn(conn);
}

void GcConnShutdown() {
    SocketCancelConnect(SocketNotify, 0);
    NetLookupCancel(LookupDone, 0);
    LockHold hold;
    s_connContext = nullptr;
    CloseProtocol(GC_PROTOCOL_AUTH);
    CloseProtocol(GC_PROTOCOL_GAME);
}

bool GcServerConnClaim(unsigned connId, const GcServerConn* conn) {
    LockHold hold;
    GcServerConn* found = conn ? HashFindDword(&s_conns, connId) : nullptr;
    if (found != conn || !found->m_routerPending)
        return false;
    found->m_routerPending = false;
    return true;
}

void GcConnWaitIdle() {
    ASSERT_MSG(!s_connContext, "!s_context");
    // A connected record still in the client context's queue when it
    // stopped is never taken by the router: its reference goes here, or the
    // connection would never go.
    for (;;) {
        GcServerConn* unclaimed = nullptr;
        {
            LockHold hold;
            for (GcServerConn* conn = s_conns.Head(); conn; conn = s_conns.Next(conn)) {
                if (conn->m_routerPending) {
                    conn->m_routerPending = false;
                    unclaimed = conn;
                    break;
                }
            }
        }
        if (!unclaimed)
            break;
        GcServerConnRelease(unclaimed);
    }
    while (s_live)
        Sleep(WAIT_IDLE_STEP_MS);
}
