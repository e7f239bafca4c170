// The router of the client API: takes the event-35 codes 4-9 of the server
// connections back on the client context, keeps one entry per connected
// connection and hands every code to the service of the connection's
// protocol (login server 3, game server 0), then runs the transaction pump.
#pragma once
#include <stdint.h>

#include "base/services/netaddr.h"

class W9xSocket;

// Service codes.
enum : unsigned {
    GC_SERVICE_CONNECT_FAILED = 0,    // value: the protocol
    GC_SERVICE_CONNECTED = 1,         // value, data: size and GcConnectedRecord; 0 refuses
    GC_SERVICE_CLOSED = 2,
    GC_SERVICE_DESTROY = 3,
    GC_SERVICE_DATA = 4,              // value, data: the bytes; 0 drops the connection
};

// Service procedure of a protocol: (code, socket, value, data, &user value
// of the entry) -> 0 or 1 (see the codes).
typedef int (*GcServiceProc)(unsigned code, W9xSocket* socket, unsigned value, const void* data,
                             uintptr_t* user);

// What the router and the transactions need of the protocol services and
// the client API, installed by the client's start-up.  A null member means
// the service is missing: connections of its protocol are refused, status
// queries report no connection.
struct GcServices {
    GcServiceProc authService;                  // login server (protocol 3)
    GcServiceProc gameService;                  // game server (protocol 0)
    int (*authGetStatus)(unsigned* connId);     // 0 with the current connection's id, NET_PENDING, 26 or 58
    unsigned (*gameGetStatus)();                // 0 while connecting or up, else why not
    void (*gameClose)();                        // close request of the game connection
    bool (*isLoggedIn)();                       // character known and login connection established
    void (*authGetCachedAddress)(NetAddr* addr);// last login-server address that worked (or zero)
};

// Installs the services (copied; null clears them).
void GcSetServices(const GcServices* services);
const GcServices* GcGetServices();

// Sets the event-35 handler of the active (client) context.
void GcRouterInit();
// Calls every entry's service with code 3, releases its connection and
// frees it.
void GcRouterShutdown();
// Shuts down every entry's socket (the close notifications follow).
void GcRouterCloseAll();
