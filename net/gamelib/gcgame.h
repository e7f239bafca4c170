// The client's one game-server connection: opened for the game-server
// connection transaction, wrapped in a message connection of the game
// protocol, handed to the world agents and every client module, closed with
// a goodbye on request.  Also the game-protocol messages of the connection
// itself: the server's answer and status words, the frame-time query,
// latency samples and two-text notices.
//
// Everything runs on the client context's thread.
#pragma once
#include <stdint.h>

#include "base/services/netaddr.h"

class W9xSocket;
struct MsgConn;
struct MsgFlushQueue;

enum : unsigned {
    // Game status: 0 while the connection is being made or is up.
    GC_GAME_STATUS_OK = 0,
    GC_GAME_STATUS_CLIENT_CLOSED = 1,
    GC_GAME_STATUS_CONNECT_FAILED = 5,
    GC_GAME_STATUS_LOST = 7,

    // Codes posted to the client context.
    GC_CODE_GAME_CLOSED = 31,        // data: u32 game status
    GC_CODE_GAME_NOTICE = 46,        // data: GcGameNotice
    GC_CODE_LATENCY = 162,           // data: u32 sample in milliseconds

    GC_GAME_CONNECT_RECORD_BYTES = 64,
    GC_GAME_CLOSE_SECONDS = 4,       // goodbye to forced shutdown
    GC_GAME_FRAME_MS_DEFAULT = 40,   // frame time answered without a frame rate
    GC_LATENCY_SAMPLES = 10,
    GC_LATENCY_MAX_MS = 5000,        // larger samples stay out of the history
    GC_GAME_NOTICE_CHARS = 512,
};

// Record of code 46.
struct GcGameNotice {
    uint32_t value1;
    uint32_t value2;
    wchar_t text1[GC_GAME_NOTICE_CHARS];
    wchar_t text2[GC_GAME_NOTICE_CHARS];
};
static_assert(sizeof(GcGameNotice) == 2056, "notice record layout");

// Start-up: registers the module's game messages.  Shut-down, after the
// connection layer stopped, unregisters the game protocol's channel and
// forgets a connection attempt left unanswered.
void GcGameInit();
void GcGameShutdown();

// The client's send-flush queue (made at start-up) that the game connection
// joins once it is ready; null: none.
void GcGameSetFlushQueue(MsgFlushQueue* queue);

// Opens the game-server connection for transaction transId: address, then
// the connect record of bytes bytes that goes out first.
void GcGameConnect(unsigned transId, const NetAddr* address, unsigned bytes, const void* record);
// True while a game-server connection transaction holds the connection.
bool GcGameConnPending();
// 0 while connecting or connected, else why not (GC_GAME_STATUS_* or the
// server's status word).
unsigned GcGameGetStatus();
// The game message connection, or null.
MsgConn* GcGetGameConn();
// Close request: goodbye, then shutdown after GC_GAME_CLOSE_SECONDS.
void GcGameConnPoll();
// Service procedure of the game protocol (gcrouter.h).
int GcGameService(unsigned code, W9xSocket* socket, unsigned value, const void* data,
                  uintptr_t* user);

// Receive handler of the two-text notice (game message 14, login message
// 13): posts code 46.
int GcRecvGameNotice(const void* msg, void* user);
