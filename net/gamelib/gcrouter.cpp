// The router of the client API's server connections.
#include "net/gamelib/gcrouter.h"

#include <string.h>
#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/exe/exenet.h"
#include "base/rtl/log.h"
#include "engine/event/event.h"
#include "net/gamelib/gcconn.h"
#include "net/gamelib/gctrans.h"
#include "net/gamelib/hashdword.h"

namespace {

struct GcRouterEntry : THashTableNode<GcRouterEntry, THashKeyVal<unsigned>> {
    W9xSocket* socket = nullptr;
    GcServerConn* conn = nullptr;
    uintptr_t user = 0;
    GcServiceProc service = nullptr;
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

void FreeEntry(GcRouterEntry* entry) {
    entry->Unlink();
    if (entry->conn)
        GcServerConnRelease(entry->conn);
    entry->~GcRouterEntry();
    FREE(entry);
}

void Connected(const GcConnectedRecord* record) {
    bool playback = EventIsPlayback() != 0;
    W9xSocket* socket = playback ? nullptr : record->socket;
    GcServerConn* conn = playback ? nullptr : record->conn;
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
    if (!CallService(service, GC_SERVICE_CONNECTED, socket, sizeof(*record), record, &entry->user) &&
        socket)
        SocketShutdown(socket, true);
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
                CallService(entry->service, GC_SERVICE_CLOSED, entry->socket, 0, nullptr,
                            &entry->user);
                // The entry goes one step later, after everything queued
                // behind the close.
                EventPost(EventContextGetActive(), rec->word, GC_CODE_DESTROY, nullptr, 0);
            }
            break;
        case GC_CODE_DESTROY:
            if (GcRouterEntry* entry = HashFindDword(&s_entries, rec->word)) {
                CallService(entry->service, GC_SERVICE_DESTROY, entry->socket, 0, nullptr,
                            &entry->user);
                FreeEntry(entry);
            }
            break;
        case GC_CODE_DATA:
            if (GcRouterEntry* entry = HashFindDword(&s_entries, rec->word)) {
                if (!CallService(entry->service, GC_SERVICE_DATA, entry->socket, rec->bytes, payload,
                                 &entry->user) &&
                    entry->socket)
                    SocketShutdown(entry->socket, true);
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
    while (GcRouterEntry* entry = s_entries.Head()) {
        CallService(entry->service, GC_SERVICE_DESTROY, entry->socket, 0, nullptr, &entry->user);
        FreeEntry(entry);
    }
}

void GcRouterCloseAll() {
    for (GcRouterEntry* entry = s_entries.Head(); entry; entry = s_entries.Next(entry)) {
        if (entry->socket)
            SocketShutdown(entry->socket, true);
    }
}
