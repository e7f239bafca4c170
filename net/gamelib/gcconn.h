// Server connections of the client API: the login-server address (from
// "authsrv" or a looked-up host name), login- and game-server connects with
// retries, and the socket notifications turned into event-35 records posted
// to the client's event context, where the router (gcrouter.h) takes them.
//
// Sockets notify on "W9xSock", lookups complete on "ExeLookup"; one critical
// section guards all state written from there.
#pragma once
#include <stdint.h>

#include "base/services/netaddr.h"

class W9xSocket;

enum : unsigned {
    GC_PROTOCOL_GAME = 0,
    GC_PROTOCOL_AUTH = 3,

    GC_AUTH_PORT_DEFAULT = 6112,
    GC_AUTH_SET_LOOKUP = 0,           // the address set that is looked up
    GC_AUTH_SET_DEFAULT = 1,
    GC_AUTH_RETRIES = 1,              // connects after a failure
    GC_GAME_RETRIES = 2,
    GC_CONN_BUFFER_BYTES = 65535,     // socket send and receive buffers
    GC_AUTH_NAME_CHARS = 128,

    // Event-35 codes of the socket and lookup threads (and the router's 7).
    GC_CODE_CONNECT_FAILED = 4,       // data: u32 protocol
    GC_CODE_CONNECTED = 5,            // data: GcConnectedRecord
    GC_CODE_CLOSED = 6,               // word: connection id
    GC_CODE_DESTROY = 7,              // word: connection id
    GC_CODE_DATA = 8,                 // word: connection id; data: the bytes
    GC_CODE_LOOKUP_DONE = 9,

    GC_CONN_SEED_BYTES = 20,
};

// Connection-status value while a lookup, connect or handshake is running.
enum : int { NET_PENDING = -1 };

struct GcServerConn;

// Record of code 5.  Socket and connection are in-memory references, so they
// have the width of a pointer (60 bytes in the 32-bit build).
#pragma pack(push, 4)
struct GcConnectedRecord {
    W9xSocket* socket;
    GcServerConn* conn;
    NetAddr addr;                          // the server's address
    uint32_t protocol;                     // GC_PROTOCOL_*
    uint32_t connId;
    uint8_t seed[GC_CONN_SEED_BYTES];      // random pool bytes: the key-exchange seed
};
#pragma pack(pop)
static_assert(sizeof(GcConnectedRecord) == 52 + 2 * sizeof(void*), "connected record layout");

// Start-up: the active event context becomes the client context; port is the
// server port (game connects use it; lookups resolve on it).
void GcConnInit(unsigned port);
// "authsrv": a dotted address with optional ":port" (default 6112).  A valid
// one fixes the login-server address list to it; false for an invalid text.
bool GcSetAuthServer(const wchar_t* text);
// Makes sure a login-server connection (or the lookup of the address) is
// being made for address set `set`; preferred: the last address that worked
// (null or all zero: none).  True when the address set was switched.
bool GcAuthServerConnect(unsigned set, const NetAddr* preferred);
// Opens a game-server connection (protocol 0) to address on the configured
// port, sending bytes of data first.  Ignored during playback.
void GcGameServerConnect(unsigned protocol, const NetAddr* address, const void* data,
                         unsigned bytes);
// Shuts down (or cancels the connect of) every connection of protocol.
void GcServerConnClose(unsigned protocol);
// NET_PENDING while a lookup or a login connect is in progress, else 58 when
// login-server addresses are known, else 26.
int GcAuthServerStatus();
// Drops one reference.
void GcServerConnRelease(GcServerConn* conn);
// The router takes the reference that a code-5 record carries: true when
// the connection of that id still waits for it (the record's socket and
// connection are good), false for a record whose reference was dropped
// already (GcConnWaitIdle) and whose pointers must not be used.
bool GcServerConnClaim(unsigned connId, const GcServerConn* conn);
// Shut-down: cancels connects and lookups, forgets the client context and
// shuts down every connection; GcConnWaitIdle then drops the references of
// connected records that the router never took and waits until every
// connection object and lookup has gone.
void GcConnShutdown();
void GcConnWaitIdle();
