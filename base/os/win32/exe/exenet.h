// TCP sockets and host-name lookups of the executable layer.
//
// Sockets are non-blocking IPv4 stream sockets whose notifications arrive on
// the thread "W9xSock"; every notify procedure runs there, one at a time.
// Host names are resolved asynchronously on the thread "ExeLookup".
#pragma once
#include <stdint.h>

#include "base/os/win32/exe/exeapi.h"
#include "base/services/netaddr.h"

// ---- sockets ---------------------------------------------------------------------

// Notify codes (SocketNotifyProc, exeapi.h).
enum : unsigned {
    SOCKET_NOTIFY_CONNECT_FAILED = 0,  // socket null, SocketConnectInfo; the object is destroyed after the call
    SOCKET_NOTIFY_CONNECTED = 1,       // SocketConnectInfo; return 0 to close at once
    SOCKET_NOTIFY_DISCONNECTED = 2,    // no info; once per connected socket, after every queued note
    SOCKET_NOTIFY_READ = 4,            // SocketDataInfo; return 0 to shut the connection down
    SOCKET_NOTIFY_NOTE = 5,            // SocketNoteInfo; return 0 to shut the connection down
};

enum : unsigned {
    // The receive buffer inside each socket object: what one read takes and
    // one data notification offers at most.  Every read is a round trip to
    // the system (under Wine to its server), so the buffer holds a whole
    // acknowledgement window of the file server (32 KB and its last packet)
    // in one read; it stays below 64 KB so that a notify procedure can pass
    // everything it got on as one posted event (16-bit record size).
    SOCKET_RECV_BUFFER_BYTES = 49152,
    SOCKET_BUFFER_DEFAULT = 0,         // leave the system's buffer size
};

// Connect record (codes 0 and 1).
struct SocketConnectInfo {
    unsigned param;          // the connect parameter
    unsigned reserved;       // 0
    uint8_t zero[24];
    NetAddr peer;            // zero when the peer could not be read
    unsigned firstByte;      // first byte of the initial data (0 when none)
};

// Data record (code 4): the procedure sets how many bytes from the start it
// has used; the rest stays for the next call.
struct SocketDataInfo {
    unsigned reserved0;
    unsigned reserved1;
    uint8_t* data;
    unsigned bytes;
    unsigned consumed;
};

// Note record (code 5).
struct SocketNoteInfo {
    unsigned param;
    unsigned reserved0;
    const void* data;
    unsigned bytes;
    unsigned reserved1;
};

// Starts a connection.  Returns 0 or the socket error of the connect call
// (normally WSAEWOULDBLOCK: the connect completes later).  Whatever it
// returns, the notify procedure later gets exactly one of code 1 (connected)
// or code 0 (failed; also for a malformed address, which is logged).
// Initial data is sent once the connection is established, before any byte
// passed to SocketSend.  Buffer sizes of 0 leave the system's defaults.
int SocketConnect(unsigned* socketId, const NetAddr* addr, SocketNotifyProc notify, unsigned param,
                  const void* data, unsigned bytes, unsigned sendBufferSize,
                  unsigned recvBufferSize);
// With a socket id, completes that socket's pending connect now (code 1 when
// the connection is in fact established, else code 0); with id 0, does so for
// every socket of the notify procedure.  Connected sockets are not touched.
void SocketCancelConnect(SocketNotifyProc notify, unsigned socketId);
// 1 when the bytes were sent or buffered (buffered bytes go out in call
// order); 0 when the socket is disconnected or the send failed (the
// connection is then closed and the close notification follows).
int SocketSend(W9xSocket* socket, const void* data, unsigned bytes);
// Shuts the connection down both ways; with postClose the close notification
// (code 2) follows on "W9xSock".
void SocketShutdown(W9xSocket* socket, bool postClose);
// Frees the socket.  A connected socket only after its code-2 notification
// has begun: from inside that notification is allowed (the layer does not
// touch the socket after it), from inside any other notification is not.
void SocketDestroy(W9xSocket* socket);
// TCP_NODELAY = !value (value true: small sends are coalesced).
void SocketSetNoDelay(W9xSocket* socket, bool value);

// ---- host-name lookups -----------------------------------------------------------

// Lookup procedure: (parameter, name as passed, address count, addresses with
// the request's port).  Runs on "ExeLookup"; the array lives only during the
// call.
typedef void (*NetLookupProc)(void* param, const wchar_t* name, unsigned count,
                              const NetAddr* addrs);

enum : unsigned {
    NET_LOOKUP_NAME_CHARS = 128,     // longest name: 127 characters
};

// Resolves name ("host" or "host:port"; a port of 0 keeps the default).  The
// procedure is always called exactly once, with the addresses found or with
// none.  Returns false (line logged; the procedure still gets its call with
// no addresses) for a name without a host part, one that is too long or has a port
// above 65535, and when the request cannot be made.  *cancelId is odd, never 0.
bool NetLookupStart(unsigned* cancelId, NetLookupProc proc, const wchar_t* name,
                    unsigned defaultPort, void* param);
// Cancels the pending lookups of proc with that id (0: all of them); each
// still calls its procedure with no addresses.
void NetLookupCancel(NetLookupProc proc, unsigned cancelId);
// Stops "ExeLookup" (process exit): pending lookups complete with no
// addresses.  A later lookup starts the thread again.
void ExeLookupShutdown(unsigned timeoutMs);
