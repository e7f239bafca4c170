// File client, server layer.
//
// Finding servers.  The file servers are known by 12 host names, each of
// which belongs to one of three data centers.  A lookup pass resolves every
// name that has not yet produced an address (in shuffled order, at most
// every 30 s); each distinct address becomes one server record, kept until
// the layer stops.  Connection attempts go out under limits: 5 in flight in
// all, 2 per data center (open connections counted), a data center at most
// every 5 s, a server at most every 10 s.  A server whose attempt fails, or
// whose connection closes before it has answered, is tried on the other of
// the two ports next time.
//
// Choosing.  Every connected server answers the 21-byte opening record with
// a server-info packet; the time from the start of its attempt to that
// packet is its response time.  The fastest answering server becomes the
// current one at once when it answered within 200 ms; otherwise only once
// every data center has "settled" (one of its servers answered, or its
// servers have been waited on for 3-10 s).  A current server is replaced
// only by one at least 50 ms faster.  Choosing calls into the request layer
// without this layer's lock, so the chosen server is looked up again by its
// address afterwards; records are never freed before the layer stops, so a
// pointer stays valid memory, but what it says may have changed meanwhile.
// The port on which a server became current is the configured port, saved
// in the file-client profile 17 timer ticks later.
//
// Transfer.  Only the current server receives requests, acknowledgements,
// keep-alives and window packets.  A file arrives as a header and data
// packets, is collected in one buffer sized from its header and handed
// whole to the request layer.  Each packet from the server carries the
// newest client sequence it has seen; the client advances its sequence only
// when the server has caught up, so one round trip is measured at a time,
// and four slow or fast trips in a row halve or double the window of
// unacknowledged bytes.  Packets up to 1460 bytes are parsed where the
// socket layer received them; longer ones are assembled in a buffer of the
// connection.  The files completed in one block of received bytes are
// handed on once the whole block is parsed: a window that the block fills
// is acknowledged first, so the server sends the next one while the
// request layer takes them in (only a file's last packet that fills the
// window waits for the hand-over, since its acknowledgement depends on
// whether files are still outstanding).
//
// What a server sends is never trusted: a bad sequence, length, type,
// size or overrun drops the server (its file in progress is discarded) and
// another one is chosen; nothing from the wire reaches an assertion.
//
// Threads: socket notifications on "W9xSock", lookups on "ExeLookup", the
// 300 ms timer on "ExeTimer" and the request layer's calls on its threads;
// one critical section guards everything here and is never held while the
// request layer is called.
#include "net/filecli/fcsrv.h"

#include <windows.h>
#include <string.h>
#include <wchar.h>
#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exe.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/exe/exenet.h"
#include "base/os/win32/exe/exetime.h"
#include "base/os/win32/exe/exetimer.h"
#include "base/os/win32/hashmix.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/hashtable.h"
#include "base/rtl/list.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "base/rtl/random.h"
#include "base/services/dnsname.h"
#include "base/services/netaddr.h"
#include "base/services/profile.h"
#include "net/filecli/fclock.h"

namespace {

enum : unsigned {
    OPENING_BYTES = 21,
    OPENING_VERSION = 0x001000F1,
    HEADER_BYTES = 4,
    IN_PLACE_PACKET_BYTES = 1460,
    MAX_PACKET_BYTES = 32772,
    SEQUENCE_START = 0xF1,

    PROFILE_FILE_ID = 1,
    TIMER_PERIOD_MS = 300,
    KEEPALIVE_MS = 300000,
    SILENCE_OUTSTANDING_MS = 30000,
    SILENCE_IDLE_MS = 360000,
    LOOKUP_PERIOD_MS = 30000,
    MAX_ATTEMPTS = 5,
    MAX_DC_CONNECTIONS = 2,
    DC_SPACING_MS = 5000,
    SERVER_SPACING_MS = 10000,
    TAKE_AT_ONCE_MS = 200,
    REPLACE_MARGIN_MS = 50,
    WAITED_MIN_MS = 3001,
    WAITED_MAX_MS = 9999,
    PORT_SAVE_TICKS = 17,
    WINDOW_MIN = 512,
    WINDOW_MAX = 32768,
    WINDOW_SENT_START = 16384,
    TREND_ROUND_TRIPS = 4,
    SOCKET_BUFFER_BYTES = 65535,
    STOP_STEP_MS = 10,
    DC_RESOLVED = 3,
    ALL_DATA_CENTERS = 3,
    NAME_CHARS = 128,
    MAX_PORT = 65535,

    SERVER_FLAG_READY = 0x1,        // server info arrived on this connection
    SERVER_FLAG_SWITCH_PORT = 0x4,  // the next attempt uses the other port
};

// Packet types.
enum : unsigned {
    PACKET_IGNORED = 1,
    PACKET_SERVER_INFO = 2,
    PACKET_REQUEST = 3,
    PACKET_FILE_HEADER = 5,
    PACKET_FILE_DATA = 6,
    PACKET_ACK = 7,
    PACKET_KEEPALIVE = 8,
    PACKET_IGNORED_CURRENT = 9,
    PACKET_CANCEL = 15,
    PACKET_WINDOW = 16,
    PACKET_TYPES = 16,              // types from the server are below this
};

// Smallest lengths (header included) of the server's packets.
enum : unsigned {
    IGNORED_MIN_BYTES = 8,
    SERVER_INFO_MIN_BYTES = 32,
    FILE_HEADER_MIN_BYTES = 20,
    CANCEL_REPLY_MIN_BYTES = 8,
    ACK_BYTES = 8,
    WINDOW_BYTES = 12,
    WINDOW_WORD = 4,
};

const unsigned kLatencyTargetMs[2] = {10000, 500};
const unsigned kInitialWindow[2] = {16384, 512};
const uint8_t kDns2Dc[FCSRV_HOSTS] = {0, 1, 2, 0, 0, 0, 2, 2, 2, 1, 1, 1};

// Server records are keyed by the whole 24-byte address.
class CNetAddrKey {
public:
    typedef NetAddr Lookup;
    bool Equals(const NetAddr& key) const { return !memcmp(&m_addr, &key, sizeof(NetAddr)); }
    static unsigned Hash(const NetAddr& key) { return HashMix(&key, sizeof(key)); }
    unsigned KeyHash() const { return Hash(m_addr); }
    NetAddr m_addr;
};

struct FcServer : THashTableNode<FcServer, CNetAddrKey> {
    TLink<FcServer> dcLink;
    unsigned id = 0;                // connect parameter: the socket layer's word is 32 bits
    unsigned dataCenter = 0;
    unsigned flags = 0;
    unsigned pendingConnect = 0;    // socket id of an attempt in flight
    unsigned responseMs = 0;
    unsigned lastAttempt = 0;
    W9xSocket* socket = nullptr;
    unsigned unackedBytes = 0;
    unsigned lastReceive = 0;
    unsigned lastKeepAlive = 0;
    unsigned programFileId = 0;
    unsigned depFileId = 0;
    unsigned valueA = 0;
    uint8_t sendSeq = 0;
    uint8_t recvSeq = 0;
    unsigned fastCount = 0;
    unsigned slowCount = 0;
    unsigned seqTime = 0;
    unsigned windowSent = 0;
    unsigned window[2] = {};
    uint8_t* msgAlloc = nullptr;    // assembly of a packet above 1460 bytes
    unsigned msgPos = 0;
    unsigned msgEnd = 0;            // 0: nothing being assembled
};

// Ranked last of the three layers' locks (fclock.h).
CFcLock s_lock(FCLOCK_RANK_SERVER, false);

void Lock() { s_lock.Enter(); }
void Unlock() { s_lock.Leave(); }

struct LockHold {
    LockHold() { Lock(); }
    ~LockHold() { Unlock(); }
};

// ---- state (under s_lock) -----------------------------------------------------------

FcSrvCallbacks s_calls;
bool s_stopping;
unsigned s_callsOut;                    // calls into the request layer under way
FcServer* s_currSrv;
THashTable<FcServer, CNetAddrKey> s_servers;
TList<FcServer> s_dcList[FCSRV_DATA_CENTERS] = {
    TList<FcServer>(LINK_OFFSET(FcServer, dcLink)), TList<FcServer>(LINK_OFFSET(FcServer, dcLink)),
    TList<FcServer>(LINK_OFFSET(FcServer, dcLink))};
unsigned s_lastServerId;
unsigned s_ports[2] = {FCSRV_PORT_DEFAULT, FCSRV_PORT_ALTERNATE};
unsigned s_port = FCSRV_PORT_DEFAULT;
unsigned s_namingFlags;
unsigned s_mode;
bool s_outstanding;
unsigned s_portSave;                // timer ticks left before the port is saved
uint8_t s_dns2dc[FCSRV_HOSTS];
unsigned s_lastLookupPass;
unsigned s_lookupMask;              // bit per dnsIndex with a lookup in flight
unsigned s_attempts;                // connection attempts in flight
unsigned s_dcCount[FCSRV_DATA_CENTERS];
unsigned s_runBytes;
ExeTimerRec* s_timer;

// The file in progress.
unsigned s_fileId;
unsigned s_outputBytes;
unsigned s_compressedBytes;
unsigned s_fileCrc;
unsigned s_fileReceived;
uint8_t* s_fileData;

// Files completed in the block being parsed: handed to the request layer
// once the block is parsed and its acknowledgement is out, so the server
// sends its next window while they are taken in ("W9xSock" only; empty
// between blocks).
enum : unsigned { FCSRV_ARRIVALS = 64 };
struct FcSrvArrival {
    unsigned fileId;
    unsigned crc;
    unsigned outputBytes;
    unsigned compressedBytes;
    uint8_t* data;
};
FcSrvArrival s_arrivals[FCSRV_ARRIVALS];
unsigned s_arrivalCount;

// Settings.
bool s_hostSet[FCSRV_HOSTS];
wchar_t s_hostName[FCSRV_HOSTS][NAME_CHARS];

int SocketNotify(W9xSocket* socket, unsigned code, void* info, uintptr_t* userWord);
void LookupDone(void* param, const wchar_t* name, unsigned count, const NetAddr* addrs);

// ---- wire helpers --------------------------------------------------------------------

void PutU32(uint8_t* p, uint32_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
    p[2] = (uint8_t)(v >> 16);
    p[3] = (uint8_t)(v >> 24);
}

uint32_t GetU32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// Writes a packet header; returns the bytes written.
unsigned PutHeader(uint8_t* p, uint8_t seq, unsigned type, unsigned length) {
    p[0] = seq;
    p[1] = (uint8_t)type;
    p[2] = (uint8_t)length;
    p[3] = (uint8_t)(length >> 8);
    return HEADER_BYTES;
}

unsigned PutAck(uint8_t* p, FcServer* server) {
    PutHeader(p, server->sendSeq, PACKET_ACK, ACK_BYTES);
    PutU32(p + HEADER_BYTES, server->unackedBytes);
    server->unackedBytes = 0;
    return ACK_BYTES;
}

void Send(FcServer* server, const uint8_t* data, unsigned bytes) {
    if (server->socket)
        SocketSend(server->socket, data, bytes);
}

void SendWindow(FcServer* server, unsigned window) {
    uint8_t packet[WINDOW_BYTES];
    PutHeader(packet, server->sendSeq, PACKET_WINDOW, WINDOW_BYTES);
    PutU32(packet + 4, WINDOW_WORD);
    PutU32(packet + 8, window);
    server->windowSent = window;
    Send(server, packet, sizeof(packet));
}

// Starts a round-trip measurement when none is in flight.
void AdvanceSequence(FcServer* server) {
    if (server->sendSeq != server->recvSeq)
        return;
    ++server->sendSeq;
    server->seqTime = ExeTimeGetMs();
}

void AddrText(const FcServer* server, wchar_t* text, unsigned chars) {
    NetAddrToString(&server->m_addr, text, chars, NET_ADDR_FORMAT_IP_PORT);
}

unsigned OtherPort(unsigned port) {
    return port == s_ports[1] ? s_ports[0] : s_ports[1];
}

// ---- calls into the request layer, without the lock ---------------------------------

void CallSetServerInfo(unsigned programFileId, unsigned depFileId, unsigned valueA) {
    auto proc = s_calls.setServerInfo;
    ++s_callsOut;
    Unlock();
    if (proc)
        proc(programFileId, depFileId, valueA);
    Lock();
    --s_callsOut;
}

bool CallReceiveFile(unsigned fileId, unsigned crc, unsigned outputBytes, unsigned compressedBytes,
                     uint8_t* data) {
    auto proc = s_calls.receiveFile;
    if (!proc) {
        FREE(data);
        return false;
    }
    ++s_callsOut;
    Unlock();
    bool result = proc(fileId, crc, outputBytes, compressedBytes, data);
    Lock();
    --s_callsOut;
    return result;
}

void CallCancelReply(unsigned fileId) {
    auto proc = s_calls.cancelReply;
    ++s_callsOut;
    Unlock();
    if (proc)
        proc(fileId);
    Lock();
    --s_callsOut;
}

// ---- records ---------------------------------------------------------------------------

FcServer* FindById(unsigned id) {
    for (FcServer* server = s_servers.Head(); server; server = s_servers.Next(server))
        if (server->id == id)
            return server;
    return nullptr;
}

FcServer* FindOrCreate(const NetAddr& addr, unsigned dataCenter) {
    if (FcServer* server = s_servers.Find(addr))
        return server;
    void* block = ALLOC(sizeof(FcServer), MEM_FLAG_ZERO);
    if (!block)
        return nullptr;
    FcServer* server = new (block) FcServer;
    server->m_addr = addr;
    do {
        server->id = ++s_lastServerId;
    } while (!server->id);
    server->dataCenter = dataCenter;
    server->lastAttempt = ExeTimeGetMs() - (SERVER_SPACING_MS + 1);   // may be tried at once
    s_servers.Add(server);
    s_dcList[dataCenter].LinkTail(server);
    return server;
}

void FreeServer(FcServer* server) {
    server->Unlink();
    server->dcLink.Unlink();
    if (server->msgAlloc)
        FREE(server->msgAlloc);
    server->~FcServer();
    FREE(server);
}

void DiscardFile() {
    if (s_fileData)
        FREE(s_fileData);
    s_fileData = nullptr;
    s_fileId = 0;
    s_outputBytes = s_compressedBytes = s_fileCrc = s_fileReceived = 0;
}

// Takes a server out of the running; the request layer hears of it when it
// was the current one.
void Drop(FcServer* server) {
    server->flags &= ~SERVER_FLAG_READY;
    server->lastAttempt = ExeTimeGetMs();
    if (server != s_currSrv)
        return;
    s_currSrv = nullptr;
    DiscardFile();
    CallSetServerInfo(0, 0, 0);
}

// ---- host names --------------------------------------------------------------------------

void LookupPass(bool force) {
    unsigned now = ExeTimeGetMs();
    if (!force && now - s_lastLookupPass < LOOKUP_PERIOD_MS)
        return;
    s_lastLookupPass = now;

    unsigned list[FCSRV_HOSTS];
    unsigned n = 0;
    for (unsigned i = 0; i < FCSRV_HOSTS; ++i)
        if (s_dns2dc[i] != DC_RESOLVED)
            list[n++] = i;
    if (!n)
        return;
    CRandomPm rand;
    RandInit(&rand, now);
    for (unsigned k = 0; k < 2 * n; ++k) {
        unsigned a = RandNext(&rand) % n;
        unsigned b = RandNext(&rand) % n;
        unsigned t = list[a];
        list[a] = list[b];
        list[b] = t;
    }

    for (unsigned k = 0; k < n; ++k) {
        unsigned dnsIndex = list[k];
        if (s_lookupMask & (1u << dnsIndex))
            continue;
        wchar_t name[NAME_CHARS];
        if (s_hostSet[dnsIndex]) {
            wcscpy(name, s_hostName[dnsIndex]);
        } else if (!DnsNameBuild(DNS_BASE_MAKER, L"File", dnsIndex + 1, AppGetProgramId(),
                                 NAME_CHARS, name, s_namingFlags)) {
            continue;                   // logged; tried again on the next pass
        }
        s_lookupMask |= 1u << dnsIndex;
        unsigned cancelId;
        // The procedure runs exactly once on "ExeLookup", also when this fails.
        NetLookupStart(&cancelId, LookupDone, name, s_port, (void*)(uintptr_t)dnsIndex);
    }
}

// ---- connection attempts -----------------------------------------------------------------

void ConnectionStep(unsigned dataCenter) {
    if (s_currSrv || s_stopping)
        return;
    unsigned first = dataCenter == ALL_DATA_CENTERS ? 0 : dataCenter;
    unsigned last = dataCenter == ALL_DATA_CENTERS ? FCSRV_DATA_CENTERS - 1 : dataCenter;
    if (last >= FCSRV_DATA_CENTERS)
        return;
    unsigned now = ExeTimeGetMs();
    for (unsigned dc = first; dc <= last; ++dc) {
        if (s_attempts >= MAX_ATTEMPTS)
            return;
        if (s_dcCount[dc] >= MAX_DC_CONNECTIONS)
            continue;
        TList<FcServer>& list = s_dcList[dc];
        if (!list.IsEmpty()) {
            unsigned latest = 0xFFFFFFFFu;
            for (FcServer* s = list.Head(); s; s = list.Next(s))
                if (now - s->lastAttempt < latest)
                    latest = now - s->lastAttempt;
            if (latest < DC_SPACING_MS)
                continue;
        }
        FcServer* server = list.Head();
        while (server && (server->pendingConnect || server->socket ||
                          now - server->lastAttempt < SERVER_SPACING_MS))
            server = list.Next(server);
        if (!server)
            continue;

        list.Unlink(server);
        list.LinkTail(server);
        server->lastAttempt = now;
        if (server->flags & SERVER_FLAG_SWITCH_PORT) {
            server->flags &= ~SERVER_FLAG_SWITCH_PORT;
            NetAddr addr = server->m_addr;
            if (NetAddrSetPort(OtherPort(NetAddrGetPort(&addr)), &addr)) {
                server->m_addr = addr;
                s_servers.Add(server);  // rehashed under its new key
            }
        }

        uint8_t opening[OPENING_BYTES];
        opening[0] = 1;
        PutU32(opening + 1, 0);
        PutU32(opening + 5, OPENING_VERSION);
        PutU32(opening + 9, AppGetProgramId());
        PutU32(opening + 13, 0);
        PutU32(opening + 17, 0);
        unsigned socketId = 0;
        SocketConnect(&socketId, &server->m_addr, SocketNotify, server->id, opening,
                      sizeof(opening), SOCKET_BUFFER_BYTES, SOCKET_BUFFER_BYTES);
        if (!socketId) {
            // Refused before it started: no notification will follow.
            LogMsg(LOG_SEVERITY_WARNING, "FcSrv: connection attempt could not start");
            continue;
        }
        server->pendingConnect = socketId;
        ++s_attempts;
        ++s_dcCount[dc];
    }
}

// ---- server choice -------------------------------------------------------------------------

void ServerChoice() {
    for (;;) {
        if (s_stopping)
            return;
        unsigned now = ExeTimeGetMs();
        bool allSettled = true;
        FcServer* best = nullptr;
        for (unsigned dc = 0; dc < FCSRV_DATA_CENTERS; ++dc) {
            unsigned n = 0, r = 0, w = 0;
            for (FcServer* s = s_dcList[dc].Head(); s; s = s_dcList[dc].Next(s)) {
                ++n;
                if (s->flags & SERVER_FLAG_READY) {
                    ++r;
                    if (!best || s->responseMs < best->responseMs)
                        best = s;
                } else {
                    unsigned waited = now - s->lastAttempt;
                    if (waited >= WAITED_MIN_MS && waited <= WAITED_MAX_MS)
                        ++w;
                }
            }
            bool settled = r >= (n < 1 ? n : 1) || r + w >= (n < 2 ? n : 2);
            if (!settled)
                allSettled = false;
        }
        if (!best || best == s_currSrv)
            return;
        if (best->responseMs >= TAKE_AT_ONCE_MS && !allSettled)
            return;
        if (s_currSrv && s_currSrv->responseMs < best->responseMs + REPLACE_MARGIN_MS)
            return;

        NetAddr addr = best->m_addr;
        if (s_currSrv)
            Drop(s_currSrv);            // leaves the lock for the request layer
        best = s_servers.Find(addr);
        if (!best || !(best->flags & SERVER_FLAG_READY) || !best->socket || s_currSrv || s_stopping)
            continue;                   // things changed meanwhile: choose again

        for (FcServer* s = s_servers.Head(); s; s = s_servers.Next(s))
            if (s != best && s->socket)
                SocketShutdown(s->socket, true);
        s_currSrv = best;
        best->lastReceive = best->lastKeepAlive = now;
        if (best->window[s_mode] != best->windowSent)
            SendWindow(best, best->window[s_mode]);
        unsigned port = NetAddrGetPort(&best->m_addr);
        if (port != s_port) {
            s_port = port;
            if (!s_portSave)
                s_portSave = PORT_SAVE_TICKS;
        }
        wchar_t text[32];
        AddrText(best, text, 32);
        LogMsg(LOG_SEVERITY_NOTE, "FcSrv: file server %S (%u ms)", text, best->responseMs);
        CallSetServerInfo(best->programFileId, best->depFileId, best->valueA);
        return;
    }
}

// ---- receiving -------------------------------------------------------------------------------

// The round trip of the sequence the server just confirmed.
void JudgeRoundTrip(FcServer* server) {
    unsigned elapsed = ExeTimeGetMs() - server->seqTime;
    unsigned target = kLatencyTargetMs[s_mode];
    unsigned& window = server->window[s_mode];
    bool changed = false;
    if (elapsed >= 2 * target) {
        if (server->fastCount) {
            server->fastCount = server->slowCount = 0;
        } else if (++server->slowCount >= TREND_ROUND_TRIPS) {
            window = window / 2 < WINDOW_MIN ? WINDOW_MIN : window / 2;
            changed = true;
        }
    } else if (elapsed <= target) {
        if (server->slowCount) {
            server->fastCount = server->slowCount = 0;
        } else if (++server->fastCount >= TREND_ROUND_TRIPS) {
            window = window * 2 > WINDOW_MAX ? WINDOW_MAX : window * 2;
            changed = true;
        }
    } else {
        server->fastCount = server->slowCount = 0;
    }
    if (changed) {
        server->fastCount = server->slowCount = 0;
        if (window != server->windowSent)
            SendWindow(server, window);
    }
}

bool Refuse(FcServer* server, const char* reason, unsigned value) {
    wchar_t text[32];
    AddrText(server, text, 32);
    LogMsg(LOG_SEVERITY_WARNING, "FcSrv: %S: %s (%u)", text, reason, value);
    return false;
}

bool HandleServerInfo(FcServer* server, const uint8_t* p) {
    server->valueA = GetU32(p + 4);
    server->depFileId = GetU32(p + 8);
    unsigned programOverride = GetU32(p + 28);
    server->programFileId = programOverride ? programOverride : GetU32(p + 12);
    server->responseMs = ExeTimeGetMs() - server->lastAttempt;
    server->flags |= SERVER_FLAG_READY;
    ServerChoice();
    return true;
}

bool HandleFileHeader(FcServer* server, const uint8_t* p) {
    if (s_fileId) {
        s_fileId = 0;
        return Refuse(server, "file header while a file is in progress", GetU32(p + 4));
    }
    unsigned outputBytes = GetU32(p + 8);
    unsigned compressedBytes = GetU32(p + 12);
    if (!outputBytes || outputBytes > FCSRV_MAX_FILE_BYTES)
        return Refuse(server, "file size out of range", outputBytes);
    if (!compressedBytes || compressedBytes > FCSRV_MAX_FILE_BYTES)
        return Refuse(server, "compressed size out of range", compressedBytes);
    DiscardFile();
    s_fileData = (uint8_t*)ALLOC(compressedBytes, 0);
    if (!s_fileData)
        return Refuse(server, "no memory for a file of", compressedBytes);
    s_fileId = GetU32(p + 4);
    s_outputBytes = outputBytes;
    s_compressedBytes = compressedBytes;
    s_fileCrc = GetU32(p + 16);
    s_fileReceived = 0;
    return true;
}

// Acknowledges the bytes received: at once, or (windowFull) only once the
// window of unacknowledged bytes is full, which advances the sequence.
bool AcknowledgeReceipt(FcServer* server, bool windowFull) {
    if (windowFull) {
        if (server->unackedBytes < server->window[s_mode])
            return true;
        AdvanceSequence(server);
    }
    uint8_t packet[ACK_BYTES];
    Send(server, packet, PutAck(packet, server));
    return true;
}

// Frees the completed files not handed on (a protocol error came first).
void DropArrivals() {
    for (unsigned i = 0; i < s_arrivalCount; ++i)
        FREE(s_arrivals[i].data);
    s_arrivalCount = 0;
}

// Hands the completed files to the request layer in the order they came,
// then acknowledges as their last data packet would have: at once when no
// file is outstanding any more, else when the window is full.  False on a
// file the request layer had not asked for.
bool HandArrivals(FcServer* server) {
    unsigned count = s_arrivalCount;
    s_arrivalCount = 0;
    for (unsigned i = 0; i < count; ++i) {
        FcSrvArrival arrival = s_arrivals[i];
        if (server != s_currSrv) {
            // Dropped while the request layer was called: the rest goes
            // with the connection, which the drop shut down.
            FREE(arrival.data);
            continue;
        }
        if (!CallReceiveFile(arrival.fileId, arrival.crc, arrival.outputBytes, arrival.compressedBytes,
                             arrival.data)) {
            for (unsigned k = i + 1; k < count; ++k)
                FREE(s_arrivals[k].data);
            return Refuse(server, "file not requested", arrival.fileId);
        }
    }
    if (server != s_currSrv || !server->unackedBytes)
        return true;
    return AcknowledgeReceipt(server, s_outstanding != 0);
}

bool HandleFileData(FcServer* server, const uint8_t* p, unsigned length) {
    unsigned bytes = length - HEADER_BYTES;
    if (!s_fileId)
        return Refuse(server, "file data without a file", bytes);
    if (bytes > s_compressedBytes - s_fileReceived)
        return Refuse(server, "file data past the announced size", s_fileId);
    memcpy(s_fileData + s_fileReceived, p + HEADER_BYTES, bytes);
    s_fileReceived += bytes;
    server->unackedBytes += bytes;
    s_runBytes += bytes;

    if (s_fileReceived == s_compressedBytes) {
        // Whether files are still outstanding is known once the request
        // layer has taken the file: its acknowledgement is decided then.
        if (s_arrivalCount == FCSRV_ARRIVALS && !HandArrivals(server))
            return false;
        s_arrivals[s_arrivalCount++] =
            FcSrvArrival{s_fileId, s_fileCrc, s_outputBytes, s_compressedBytes, s_fileData};
        s_fileData = nullptr;
        DiscardFile();
        return true;
    }

    return AcknowledgeReceipt(server, true);
}

// Handles one whole packet; false on a protocol error.
bool HandlePacket(FcServer* server, const uint8_t* p, unsigned length) {
    unsigned type = p[1];
    bool current = server == s_currSrv;
    switch (type) {
        case PACKET_IGNORED:
            if (length >= IGNORED_MIN_BYTES)
                return true;
            break;
        case PACKET_SERVER_INFO:
            if (length >= SERVER_INFO_MIN_BYTES)
                return HandleServerInfo(server, p);
            break;
        case PACKET_FILE_HEADER:
            if (current && length >= FILE_HEADER_MIN_BYTES)
                return HandleFileHeader(server, p);
            break;
        case PACKET_FILE_DATA:
            if (current && length > HEADER_BYTES)
                return HandleFileData(server, p, length);
            break;
        case PACKET_IGNORED_CURRENT:
            if (current)
                return true;
            break;
        case PACKET_CANCEL:
            if (current && length >= CANCEL_REPLY_MIN_BYTES) {
                CallCancelReply(GetU32(p + 4));
                return true;
            }
            break;
        default:
            break;
    }
    return Refuse(server, type < PACKET_TYPES ? "packet not accepted, type" : "bad packet type",
                  type);
}

// Consumes what it can of the received bytes; false shuts the connection
// down (the server has then been dropped).
bool Parse(FcServer* server, SocketDataInfo* data) {
    unsigned now = ExeTimeGetMs();
    server->lastReceive = server->lastKeepAlive = now;
    const uint8_t* bytes = data->data;
    unsigned count = data->bytes;
    unsigned used = 0;
    bool ok = true;
    while (ok && used < count) {
        if (server->msgEnd) {
            unsigned need = server->msgEnd - server->msgPos;
            unsigned n = count - used < need ? count - used : need;
            memcpy(server->msgAlloc + server->msgPos, bytes + used, n);
            server->msgPos += n;
            used += n;
            if (server->msgPos < server->msgEnd)
                break;
            unsigned length = server->msgEnd;
            server->msgEnd = server->msgPos = 0;
            ok = HandlePacket(server, server->msgAlloc, length);
            continue;
        }
        if (count - used < HEADER_BYTES)
            break;
        const uint8_t* p = bytes + used;
        uint8_t seq = p[0];
        if (seq != server->recvSeq) {
            if (seq != (uint8_t)(server->recvSeq + 1)) {
                ok = Refuse(server, "bad sequence", seq);
                break;
            }
            server->recvSeq = seq;
            JudgeRoundTrip(server);
        }
        unsigned length = (unsigned)p[2] | (unsigned)p[3] << 8;
        if (length < HEADER_BYTES || length > MAX_PACKET_BYTES) {
            ok = Refuse(server, "bad packet length", length);
            break;
        }
        if (length > IN_PLACE_PACKET_BYTES) {
            if (!server->msgAlloc)
                server->msgAlloc = (uint8_t*)ALLOC(MAX_PACKET_BYTES, 0);
            if (!server->msgAlloc) {
                ok = Refuse(server, "no memory to assemble a packet of", length);
                break;
            }
            server->msgPos = 0;
            server->msgEnd = length;
            continue;
        }
        if (count - used < length)
            break;                      // the rest comes with the next block
        used += length;
        ok = HandlePacket(server, p, length);
    }
    if (ok && s_arrivalCount)
        ok = HandArrivals(server);
    DropArrivals();
    data->consumed = ok ? used : count;
    if (!ok) {
        server->msgEnd = server->msgPos = 0;
        Drop(server);
        ServerChoice();
    }
    return ok;
}

// ---- notifications ----------------------------------------------------------------------------

int SocketNotify(W9xSocket* socket, unsigned code, void* info, uintptr_t* userWord) {
    LockHold hold;
    switch (code) {
        case SOCKET_NOTIFY_CONNECT_FAILED: {
            const SocketConnectInfo* connect = (const SocketConnectInfo*)info;
            FcServer* server = connect ? FindById(connect->param) : nullptr;
            if (!server || !server->pendingConnect)
                return 0;
            --s_attempts;
            --s_dcCount[server->dataCenter];
            server->flags |= SERVER_FLAG_SWITCH_PORT;
            server->pendingConnect = 0;
            ConnectionStep(server->dataCenter);
            ServerChoice();
            return 0;
        }
        case SOCKET_NOTIFY_CONNECTED: {
            const SocketConnectInfo* connect = (const SocketConnectInfo*)info;
            FcServer* server = connect ? FindById(connect->param) : nullptr;
            if (!server || !server->pendingConnect || server->socket)
                return 0;               // not ours: closed at once, released on close
            --s_attempts;
            *userWord = (uintptr_t)server;
            server->socket = socket;
            server->pendingConnect = 0;
            server->unackedBytes = 0;
            server->fastCount = server->slowCount = 0;
            server->lastReceive = server->lastKeepAlive = ExeTimeGetMs();
            server->sendSeq = server->recvSeq = SEQUENCE_START;
            server->windowSent = WINDOW_SENT_START;
            server->window[0] = kInitialWindow[0];
            server->window[1] = kInitialWindow[1];
            server->msgEnd = server->msgPos = 0;
            // Acknowledgements and requests are small and the server waits
            // for them: they go out at once, not held for coalescing.
            SocketSetNoDelay(socket, false);
            return s_stopping ? 0 : 1;
        }
        case SOCKET_NOTIFY_DISCONNECTED: {
            FcServer* server = (FcServer*)*userWord;
            *userWord = 0;
            if (!server || server->socket != socket) {
                SocketDestroy(socket);
                return 0;
            }
            SocketDestroy(socket);
            server->socket = nullptr;
            if (!(server->flags & SERVER_FLAG_READY))
                server->flags |= SERVER_FLAG_SWITCH_PORT;
            unsigned dataCenter = server->dataCenter;
            --s_dcCount[dataCenter];
            if (server->msgAlloc)
                FREE(server->msgAlloc);
            server->msgAlloc = nullptr;
            server->msgEnd = server->msgPos = 0;
            // Without a socket the record may be freed by a stop while the
            // request layer is called: it is not touched after this.
            Drop(server);
            ConnectionStep(dataCenter);
            ServerChoice();
            return 0;
        }
        case SOCKET_NOTIFY_READ: {
            FcServer* server = (FcServer*)*userWord;
            SocketDataInfo* data = (SocketDataInfo*)info;
            if (!data)
                return 0;
            if (!server) {
                data->consumed = data->bytes;
                return 0;
            }
            return Parse(server, data) ? 1 : 0;
        }
        default:
            return 1;
    }
}

void LookupDone(void* param, const wchar_t*, unsigned count, const NetAddr* addrs) {
    unsigned dnsIndex = (unsigned)(uintptr_t)param;
    ASSERT_MSG(dnsIndex < FCSRV_HOSTS, "dnsIndex < arrsize(s_dns2dc)");
    if (dnsIndex >= FCSRV_HOSTS)
        return;
    LockHold hold;
    unsigned dataCenter = kDns2Dc[dnsIndex];
    unsigned found = 0;
    for (unsigned i = 0; addrs && i < count; ++i)
        found += FindOrCreate(addrs[i], dataCenter) != nullptr;
    s_lookupMask &= ~(1u << dnsIndex);
    if (found) {
        s_dns2dc[dnsIndex] = DC_RESOLVED;
        ConnectionStep(dataCenter);
    }
}

// ---- timer -------------------------------------------------------------------------------------

void SavePort(unsigned port) {
    HProfile profile = ProfileCreate();
    if (!profile)
        return;
    ProfileSetUnsigned(profile, L"File", L"ClientPort", port, 0);
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(PROFILE_FILE_ID, path);
    if (!ProfileSave(profile, path))
        LogMsg(LOG_SEVERITY_WARNING, "FcSrv: the client port could not be saved");
    HandleClose(profile);
}

void TimerStep();

int TimerProc(void*) {
    // The port is saved outside the lock: the save waits for its write,
    // which may queue behind the files being stored.
    bool save = false;
    unsigned port = 0;
    {
        LockHold hold;
        if (s_portSave && !--s_portSave) {
            save = true;
            port = s_port;
        }
        TimerStep();
    }
    if (save)
        SavePort(port);
    return TIMER_PERIOD_MS;
}

void TimerStep() {
    if (!s_currSrv) {
        LookupPass(false);
        ConnectionStep(ALL_DATA_CENTERS);
        ServerChoice();
    } else {
        FcServer* server = s_currSrv;
        unsigned now = ExeTimeGetMs();
        if (now - server->lastKeepAlive >= KEEPALIVE_MS) {
            uint8_t packet[HEADER_BYTES];
            PutHeader(packet, server->sendSeq, PACKET_KEEPALIVE, HEADER_BYTES);
            Send(server, packet, sizeof(packet));
            server->lastKeepAlive = now;
        }
        unsigned silence = s_outstanding ? SILENCE_OUTSTANDING_MS : SILENCE_IDLE_MS;
        if (now - server->lastReceive >= silence) {
            Refuse(server, "silent for ms", now - server->lastReceive);
            if (server->socket)
                SocketShutdown(server->socket, true);
            Drop(server);
            ServerChoice();
        }
    }
}

unsigned ProfilePort() {
    unsigned port = s_ports[0];
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(PROFILE_FILE_ID, path);
    HProfile profile = ProfileCreate();
    if (!profile)
        return port;
    if (ProfileLoad(profile, path)) {
        unsigned value = ProfileGetUnsigned(profile, L"File", L"ClientPort", s_ports[0], 0);
        if (value && value <= MAX_PORT)
            port = value;
        else
            LogMsg(LOG_SEVERITY_WARNING, "FcSrv: ClientPort %u out of range", value);
    }
    HandleClose(profile);
    return port;
}

}  // namespace

// ---- settings ------------------------------------------------------------------------------

void FcSrvSetHostName(unsigned dnsIndex, const wchar_t* name) {
    ASSERT(dnsIndex < FCSRV_HOSTS);
    if (dnsIndex >= FCSRV_HOSTS)
        return;
    LockHold hold;
    s_hostSet[dnsIndex] = name != nullptr;
    s_hostName[dnsIndex][0] = 0;
    if (name) {
        wcsncpy(s_hostName[dnsIndex], name, NAME_CHARS - 1);
        s_hostName[dnsIndex][NAME_CHARS - 1] = 0;
    }
}

void FcSrvApplyServerSetting() {
    wchar_t name[FCSRV_SETTING_CHARS + 1];
    DWORD length = GetEnvironmentVariableW(FCSRV_SETTING_NAME, name, FCSRV_SETTING_CHARS + 1);
    if (!length)
        return;
    if (length >= NAME_CHARS) {
        LogMsg(LOG_SEVERITY_WARNING, "FcSrv: %S of %u characters refused", FCSRV_SETTING_NAME, (unsigned)length);
        return;
    }
    for (const wchar_t* c = name; *c; ++c) {
        if (*c <= L' ' || *c == L'/' || *c == L'\\') {
            LogMsg(LOG_SEVERITY_WARNING, "FcSrv: %S '%S' is no host name", FCSRV_SETTING_NAME, name);
            return;
        }
    }
    LogMsg(LOG_SEVERITY_NOTE, "FcSrv: file server '%S' from %S", name, FCSRV_SETTING_NAME);
    for (unsigned i = 0; i < FCSRV_HOSTS; ++i)
        FcSrvSetHostName(i, i == 0 ? name : L"");
}

void FcSrvSetPorts(unsigned primary, unsigned alternate) {
    if (!primary || primary > MAX_PORT || !alternate || alternate > MAX_PORT) {
        LogMsg(LOG_SEVERITY_WARNING, "FcSrv: ports %u and %u refused", primary, alternate);
        return;
    }
    LockHold hold;
    s_ports[0] = primary;
    s_ports[1] = alternate;
}

// ---- operations ------------------------------------------------------------------------------

void FcSrvStart(unsigned namingFlags, const FcSrvCallbacks* callbacks) {
    ASSERT(callbacks);
    FcSrvApplyServerSetting();
    {
        LockHold hold;
        if (s_timer) {
            LogMsg(LOG_SEVERITY_WARNING, "FcSrv: already started");
            return;
        }
        s_calls = callbacks ? *callbacks : FcSrvCallbacks();
        s_stopping = false;
        s_namingFlags = namingFlags;
        s_currSrv = nullptr;
        s_mode = FCSRV_MODE_BULK;
        s_outstanding = false;
        s_portSave = 0;
        memcpy(s_dns2dc, kDns2Dc, sizeof(s_dns2dc));
        s_lookupMask = 0;
        s_attempts = 0;
        memset(s_dcCount, 0, sizeof(s_dcCount));
        s_runBytes = 0;
        DiscardFile();
        s_port = ProfilePort();
        LookupPass(true);
    }
    ExeTimerRec* timer = nullptr;
    TimerCreate(&timer, TimerProc, TIMER_PERIOD_MS, nullptr, s_calls.context);
    LockHold hold;
    s_timer = timer;
}

void FcSrvStop() {
    ExeTimerRec* timer;
    {
        LockHold hold;
        timer = s_timer;
        s_timer = nullptr;
    }
    if (timer)
        TimerDestroy(timer, TIMER_FLAG_WAIT);
    {
        LockHold hold;
        s_stopping = true;
        for (FcServer* s = s_servers.Head(); s; s = s_servers.Next(s))
            if (s->socket)
                SocketShutdown(s->socket, true);
    }
    SocketCancelConnect(SocketNotify, 0);
    NetLookupCancel(LookupDone, 0);
    for (;;) {
        {
            LockHold hold;
            // A stop returns only once no call into the request layer is
            // under way: a drop heard after the stop would reach a caller
            // that has moved on.
            if (!s_lookupMask && !s_callsOut) {
                FcServer* next;
                for (FcServer* s = s_servers.Head(); s; s = next) {
                    next = s_servers.Next(s);
                    if (!s->pendingConnect && !s->socket)
                        FreeServer(s);
                }
                if (!s_servers.Head()) {
                    s_currSrv = nullptr;
                    DiscardFile();
                    s_portSave = 0;
                    return;
                }
            }
        }
        ExeSleep(STOP_STEP_MS);
    }
}

unsigned FcSrvGetState() {
    LockHold hold;
    if (s_currSrv)
        return FCSRV_STATE_CONNECTED;
    if (s_servers.Head())
        return FCSRV_STATE_SERVERS_KNOWN;
    return s_lookupMask ? FCSRV_STATE_LOOKING_UP : FCSRV_STATE_CONNECT_FAILURE;
}

void FcSrvGetFileProgress(FcSrvProgress* progress) {
    ASSERT(progress);
    if (!progress)
        return;
    LockHold hold;
    progress->fileBytes = s_fileId ? s_fileReceived : 0;
    progress->fileTotal = s_fileId ? s_compressedBytes : 0;
    progress->runBytes = s_runBytes;
}

void FcSrvSetOutstanding(bool outstanding) {
    LockHold hold;
    bool becomes = outstanding && !s_outstanding;
    s_outstanding = outstanding;
    if (becomes && s_currSrv)
        s_currSrv->lastReceive = s_currSrv->lastKeepAlive = ExeTimeGetMs();
}

void FcSrvSendRequest(unsigned count, const FcSrvRequest* pairs) {
    ASSERT(count && count <= FCSRV_MAX_REQUEST_PAIRS && pairs);
    if (!count || count > FCSRV_MAX_REQUEST_PAIRS || !pairs)
        return;
    LockHold hold;
    FcServer* server = s_currSrv;
    if (!server)
        return;
    AdvanceSequence(server);
    uint8_t packet[ACK_BYTES + HEADER_BYTES + 8 * FCSRV_MAX_REQUEST_PAIRS];
    unsigned bytes = 0;
    if (server->unackedBytes)
        bytes += PutAck(packet, server);
    bytes += PutHeader(packet + bytes, server->sendSeq, PACKET_REQUEST, HEADER_BYTES + 8 * count);
    for (unsigned i = 0; i < count; ++i) {
        PutU32(packet + bytes, pairs[i].fileId);
        PutU32(packet + bytes + 4, pairs[i].deltaBaseFileId);
        bytes += 8;
    }
    Send(server, packet, bytes);
}

void FcSrvSendCancel() {
    LockHold hold;
    if (!s_currSrv)
        return;
    uint8_t packet[HEADER_BYTES];
    PutHeader(packet, s_currSrv->sendSeq, PACKET_CANCEL, HEADER_BYTES);
    Send(s_currSrv, packet, sizeof(packet));
}

void FcSrvSetTransferMode(unsigned mode) {
    ASSERT(mode <= FCSRV_MODE_INTERACTIVE);
    if (mode > FCSRV_MODE_INTERACTIVE)
        return;
    LockHold hold;
    s_mode = mode;
    if (s_currSrv && s_currSrv->window[mode] != s_currSrv->windowSent)
        SendWindow(s_currSrv, s_currSrv->window[mode]);
}

void FcSrvDropCurrent() {
    LockHold hold;
    FcServer* server = s_currSrv;
    if (!server)
        return;
    if (server->socket)
        SocketShutdown(server->socket, true);
    Drop(server);
    ServerChoice();
}

unsigned FcSrvGetPort() {
    LockHold hold;
    return s_port;
}
