// The router of the client API's server connections.
#include "net/gamelib/gcrouter.h"

#include <string.h>
#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/exe/exenet.h"
#include "base/rtl/hashdword.h"
#include "base/rtl/log.h"
#include "engine/event/event.h"
#include "net/gamelib/gcconn.h"
#include "net/gamelib/gctrans.h"

namespace {

// Lifetime: an entry is never freed while a service call of its own runs.
// A service that ends its entry from inside the call (GcRouterShutdown) only
// marks it and takes it out of the table; the router finishes it (code 3,
// the connection's reference, the memory) when the call returns.
struct GcRouterEntry : THashTableNode<GcRouterEntry, THashKeyVal<unsigned>> {
    W9xSocket* socket = nullptr;
    GcServerConn* conn = nullptr;
    uintptr_t user = 0;
    GcServiceProc service = nullptr;
    unsigned busy = 0;                  // service calls of this entry running
    bool ending = false;                // out of the table, to be finished
    bool destroySent = false;           // the service has had its code 3
};

THashTable<GcRouterEntry, THashKeyVal<unsigned>> s_entries;
GcServices s_services;

GcServiceProc ServiceOf(unsigned protocol) {
    switch (protocol) {
        case GC_PROTOCOL_GAME:
            return s_services.gameService;
        case GC_PROTOCOL_AUTH:
            return s_services.authService;
        default:
            AssertFail("No valid case for switch variable 'protocol'", __FILE__, __LINE__);
            return s_services.authService;
    }
}

int CallService(GcServiceProc service, unsigned code, W9xSocket* socket, unsigned value,
                const void* data, uintptr_t* user) {
    if (!service) {
        LogMsg(LOG_SEVERITY_WARNING, "GcRouter: no service for code %u", code);
        return 0;
    }
    return service(code, socket, value, data, user);
}

int CallEntry(GcRouterEntry* entry, unsigned code, unsigned value, const void* data) {
    ++entry->busy;
    const int result = CallService(entry->service, code, entry->socket, value, data, &entry->user);
    --entry->busy;
    return result;
}

// Code 3 to the service (once), the connection's reference, the memory.
void FinishEntry(GcRouterEntry* entry) {
    if (!entry->destroySent) {
        entry->destroySent = true;
        CallEntry(entry, GC_SERVICE_DESTROY, 0, nullptr);
    }
    if (entry->conn)
        GcServerConnRelease(entry->conn);
    entry->~GcRouterEntry();
    FREE(entry);
}

void EndEntry(GcRouterEntry* entry) {
    if (entry->ending)
        return;
    entry->ending = true;
    entry->Unlink();
    if (!entry->busy)
        FinishEntry(entry);
}

// After a service call of the entry: false when the entry was ended during
// the call (it is finished now when no other call of it runs).
bool EntryLives(GcRouterEntry* entry) {
    if (!entry->ending)
        return true;
    if (!entry->busy)
        FinishEntry(entry);
    return false;
}

void Connected(const GcConnectedRecord* record) {
    bool playback = EventIsPlayback() != 0;
    W9xSocket* socket = playback ? nullptr : record->socket;
    GcServerConn* conn = playback ? nullptr : record->conn;
    if (conn && !GcServerConnClaim(record->connId, conn)) {
        LogMsg(LOG_SEVERITY_WARNING, "GcRouter: connection %u was shut down before its connect notice",
               record->connId);
        return;
    }
    GcServiceProc service = ServiceOf(record->protocol);
    void* block = ALLOC(sizeof(GcRouterEntry), MEM_FLAG_ZERO);
    if (!block) {
        if (conn)
            GcServerConnRelease(conn);
        if (socket)
            SocketShutdown(socket, true);
        return;
    }
    GcRouterEntry* entry = new (block) GcRouterEntry;
    entry->SetValue(record->connId);
    entry->socket = socket;
    entry->conn = conn;
    entry->service = service;
    HashAddDword(&s_entries, entry);
    if (!CallEntry(entry, GC_SERVICE_CONNECTED, sizeof(*record), record) && socket)
        SocketShutdown(socket, true);
    EntryLives(entry);
}

void RouterHandler(const EventHdr& hdr, const void* data) {
    if (hdr.bytes < sizeof(EventPostedRecord) || !data)
        return;
    const EventPostedRecord* rec = (const EventPostedRecord*)data;
    if (rec->code < GC_CODE_CONNECT_FAILED || rec->code > GC_CODE_LOOKUP_DONE)
        return;
    if (rec->bytes > hdr.bytes - sizeof(EventPostedRecord))
        return;
    const uint8_t* payload = (const uint8_t*)(rec + 1);

    switch (rec->code) {
        case GC_CODE_CONNECT_FAILED: {
            uint32_t protocol;
            if (rec->bytes < sizeof(protocol))
                break;
            memcpy(&protocol, payload, sizeof(protocol));
            uintptr_t user = 0;
            CallService(ServiceOf(protocol), GC_SERVICE_CONNECT_FAILED, nullptr, protocol, nullptr,
                        &user);
            break;
        }
        case GC_CODE_CONNECTED: {
            if (rec->bytes != sizeof(GcConnectedRecord))
                break;
            GcConnectedRecord record;
            memcpy(&record, payload, sizeof(record));
            Connected(&record);
            break;
        }
        case GC_CODE_CLOSED:
            if (GcRouterEntry* entry = HashFindDword(&s_entries, rec->word)) {
                CallEntry(entry, GC_SERVICE_CLOSED, 0, nullptr);
                // The entry goes one step later, after everything queued
                // behind the close.
                if (EntryLives(entry))
                    EventPost(EventContextGetActive(), rec->word, GC_CODE_DESTROY, nullptr, 0);
            }
            break;
        case GC_CODE_DESTROY:
            if (GcRouterEntry* entry = HashFindDword(&s_entries, rec->word))
                EndEntry(entry);
            break;
        case GC_CODE_DATA:
            if (GcRouterEntry* entry = HashFindDword(&s_entries, rec->word)) {
                // The entry stays allocated until EntryLives, even when the
                // service ended it.
                if (!CallEntry(entry, GC_SERVICE_DATA, rec->bytes, payload) && entry->socket)
                    SocketShutdown(entry->socket, true);
                EntryLives(entry);
            }
            break;
        default:
            break;
    }
    if (hdr.stop)
        *hdr.stop = 1;
    GcTransactionPump();
}

}  // namespace

void GcSetServices(const GcServices* services) {
    if (services)
        s_services = *services;
    else
        memset(&s_services, 0, sizeof(s_services));
}

const GcServices* GcGetServices() {
    return &s_services;
}

void GcRouterInit() {
    EventSetHandler(EVENT_POSTED, RouterHandler, 0);
}

void GcRouterShutdown() {
    // An entry whose service call is running (a service that shuts the
    // router down) is finished when that call returns.
    while (GcRouterEntry* entry = s_entries.Head())
        EndEntry(entry);
}

void GcRouterCloseAll() {
    for (GcRouterEntry* entry = s_entries.Head(); entry; entry = s_entries.Next(entry)) {
        if (entry->socket)
            SocketShutdown(entry->socket, true);
    }
}
