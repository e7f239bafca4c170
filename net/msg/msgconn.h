// Message connections: one TCP socket turned into a stream of messages of one
// protocol.
//
// A connection opens with a Diffie-Hellman key exchange over the group of the
// key-exchange block (msgutil.h): the client sends its hello {0, size, public
// value A}, the server answers with its key packet {1, 22, 20-byte value V}
// (or a refusal {2, size, u32 code}).  V XORed with the first 20 bytes of the
// shared secret is the stream key; from the byte after the key packet both
// directions are RC4-encrypted, both starting from the same state.
//
// Messages are coded field by field from the definitions of the protocol's
// channel (msgdef.h, msgchannel.h): the 16-bit id, then the fields,
// little-endian and unaligned.  Outgoing bytes gather in a 1460-byte buffer
// that is encrypted and handed on when it fills or is flushed.  Incoming
// bytes are decoded by a resumable decoder that may stop inside any field at
// any byte and go on with the next block; each complete message goes to its
// receive handler.
//
// All operations of one connection run on one thread; the connection has no
// lock.
//
// Lifetime: a connection is never freed while a receive of its own runs over
// it.  Receive handlers and the key-exchange callback may end the connection
// they are called for (MsgConnFree): that only marks it, and MsgConnReceive
// frees it when control comes back to it, stops decoding the rest of the
// block and returns 0.  The caller must not use the pointer after
// MsgConnFree in either case.
#pragma once
#include <stdint.h>

#include "base/rtl/list.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgdef.h"
#include "net/msg/msgutil.h"

class W9xSocket;
struct MsgFlushQueue;

enum : unsigned {
    MSGCONN_MODE_KEY_EXCHANGE = 1,
    MSGCONN_MODE_ENCRYPTED = 2,

    MSGCONN_SEND_BUFFER_BYTES = 1460,   // one TCP segment's payload

    // Handshake packets (not encrypted): {type, size of the whole packet, payload}.
    MSGCONN_PACKET_HELLO = 0,           // client: the public value A
    MSGCONN_PACKET_SERVER_KEY = 1,      // server: the 20-byte value V
    MSGCONN_PACKET_REFUSAL = 2,         // server: u32 code at offset 2
    MSGCONN_PACKET_TYPES = 3,
    MSGCONN_SERVER_KEY_BYTES = 22,
    MSGCONN_REFUSAL_MIN_BYTES = 6,
    MSGCONN_HANDSHAKE_MAX_BYTES = 255,

    MSGCONN_ROLE_CLIENT = 0,
    MSGCONN_ROLE_SERVER = 1,
};

// Told of the end of the key exchange (code 0) or of the server's refusal
// (the server's code).  Returns non-zero to go on; 0 drops the connection.
// user is the value handed to MsgConnReceive.
typedef int (*MsgConnCallback)(void* user, unsigned code);

// Where a connection's outgoing bytes go when it has no socket: the hello or
// key packet, then every encrypted buffer, in order.  Used by an in-process
// peer (tests, tools).
typedef void (*MsgConnOutputProc)(void* param, const void* data, unsigned bytes);

// Slots of the field-pointer form of a message (MsgConnSend): one or more per
// field; a slot holds a 32-bit value or a pointer, so it is pointer-sized.
typedef uintptr_t MsgSlot;

struct MsgConn {
    W9xSocket* socket;                  // null: nothing is handed on
    unsigned protocol;
    MsgChannel* channel;                // acquired at creation
    TLink<MsgConn> flushLink;
    MsgFlushQueue* flushQueue;

    // Receive state; every counter is 0 between fields, recvRow null between
    // messages.
    const MsgRecvDef* recvRow;
    unsigned recvFieldCmd;              // index of the current field command
    unsigned recvStructCmd;             // index of the struct item's first command
    unsigned recvStructCount;           // items left, the current one included
    unsigned recvFieldOffset;
    unsigned recvFieldBytes;
    unsigned recvFieldMaxBytes;
    unsigned recvWritePos;              // in the receive buffer

    unsigned ok;                        // 0 once the connection must be dropped
    unsigned sendBytes;                 // bytes in the send buffer

    // Bit reader over the current plaintext block.
    const uint8_t* bitInput;
    const uint8_t* bitEnd;
    uint32_t bitBuffer;
    unsigned bitCount;

    unsigned mode;                      // MSGCONN_MODE_*
    unsigned role;                      // MSGCONN_ROLE_*
    MsgConnCallback callback;
    uint8_t keyMaterial[MSG_KEY_BYTES]; // mask from the shared secret (server: its stream key)
    MsgCipher recvCipher;
    MsgCipher sendCipher;
    uint8_t sendBuffer[MSGCONN_SEND_BUFFER_BYTES];

    // A handshake packet that arrived in pieces.
    unsigned handshakeBytes;
    uint8_t handshake[MSGCONN_HANDSHAKE_MAX_BYTES];

    // Server role only: the group and the private exponent until the client's
    // hello has been answered.
    MsgKeyExchangeBlock serverGroup;
    uint8_t serverSecret[MSG_DH_BYTES];
    unsigned serverSecretBytes;

    MsgConnOutputProc output;
    void* outputParam;

    // Lifetime: receives running over the connection, and a free asked for
    // meanwhile (done when the outermost receive returns).
    unsigned recvDepth;
    unsigned freeRequested;
    int freeDisconnect;

    unsigned recvBufferBytes;           // channel's maxRecvBytes + 3
    uint8_t* recvBuffer;                // follows the record in the same block
};

// Options of MsgConnCreateEx beyond those of MsgConnCreate.
struct MsgConnOptions {
    // Server role: the channel of (protocol, owner) (owner non-null), the
    // server's private exponent b of the key block's B (least significant
    // byte first).  The connection waits for the client's hello and answers
    // with its key packet; its stream key comes from the seed.
    const void* owner;
    unsigned privateBytes;              // 0: client role
    const void* privateExponent;
    // Destination of outgoing bytes when there is no socket.
    MsgConnOutputProc output;
    void* outputParam;
};

// Creates a client connection on the channel of (protocol, no owner) and,
// when a socket is set, sends the hello.  keyBlock is the 136-byte
// key-exchange block (MsgGetKeyExchangeBlock); seed supplies the 20 bytes of
// key material (seedBytes 0: drawn from the random pool).  Null when the
// protocol has no channel, or (logged) when the key block is not usable: a
// connection never runs without a key exchange.
MsgConn* MsgConnCreate(W9xSocket* socket, unsigned protocol, MsgConnCallback callback,
                       unsigned keyBlockBytes, const void* keyBlock, unsigned seedBytes,
                       const void* seed);
MsgConn* MsgConnCreateEx(W9xSocket* socket, unsigned protocol, MsgConnCallback callback,
                         unsigned keyBlockBytes, const void* keyBlock, unsigned seedBytes,
                         const void* seed, const MsgConnOptions* options);
// Releases the channel; with disconnect and a socket, destroys the socket;
// with a player id, clears that entry of the context's connections; unlinks
// the connection from its flush queue and frees it.  Buffered bytes are not
// sent.  Called from inside the connection's own receive (a handler or the
// key-exchange callback), it unlinks the connection, clears the player entry
// and sends nothing more at once, and leaves the rest to MsgConnReceive.
void MsgConnFree(MsgConn* conn, int disconnect, unsigned playerId);

// Feeds received bytes.  1 to keep the connection, 0 to drop it (the reason
// is logged).  Once it has returned 0 it returns 0 for every later block.
// 0 also when a handler ended the connection: it is freed by then.
int MsgConnReceive(MsgConn* conn, const void* data, unsigned bytes, void* user);

// Encodes one message in the field-pointer form: slots[0] is the id, count
// the number of slots including it.  Nothing happens before the key exchange
// has ended.
void MsgConnSend(MsgConn* conn, const MsgSlot* slots, unsigned count);
// Encodes one message from its unpacked form (the record begins with the
// 32-bit id; bytes >= 4 is its whole size).
void MsgConnSendPacked(MsgConn* conn, unsigned bytes, const void* record);
// Sends the buffered bytes when there are any.
void MsgConnFlush(MsgConn* conn);
// The socket's no-delay setting (SocketSetNoDelay) when a socket is set.
void MsgConnSetNoDelay(MsgConn* conn, bool flag);
void MsgConnSetFlushQueue(MsgConn* conn, MsgFlushQueue* queue);

// Flush queues: connections holding unsent bytes, flushed together after a
// delay (the client uses 16 ms).
struct MsgFlushQueue {
    TList<MsgConn> conns;
    unsigned lastFlushMs;               // TimeGetMs
    unsigned delayMs;
};
MsgFlushQueue* MsgFlushQueueCreate(unsigned delayMs);
void MsgFlushQueueDestroy(MsgFlushQueue* queue);
// Sends the buffer of every queued connection and empties the queue.
void MsgFlushQueueFlush(MsgFlushQueue* queue);
// Seconds until the queue is due (negative when overdue; +infinity when
// empty).
float MsgFlushQueueTimeLeft(const MsgFlushQueue* queue);
void MsgFlushQueueSetDelay(MsgFlushQueue* queue, unsigned delayMs);
