// Message connections: key exchange, stream cipher and field coding.
#include "net/msg/msgconn.h"

#include <exception>
#include <limits>
#include <new>
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/exe/exenet.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "base/rtl/rtltime.h"
#include "base/services/bignum.h"
#include "net/msg/msgcrypt.h"
#include "net/msg/msgperf.h"
#include "net/msg/msgprop.h"

// Creates message connections, agrees on a stream key by a Diffie-Hellman exchange and then turns
// encrypted bytes into handler calls and messages into encrypted bytes. Received data goes through
// MsgConnReceive to the handshake until StartCiphers switches the mode, after that through the
// cipher into a decoder that can stop in the middle of a field and go on with the next block.
// Sending encodes a whole message first, collects it in the connection's send buffer and encrypts
// it when the buffer fills or is flushed. Both directions follow the definitions of the channel
// the connection holds.
enum : unsigned {
    MSGCONN_RECV_SLACK_BYTES = 3,       // receive buffer room beyond maxRecvBytes
    MSGCONN_RECV_BLOCK_BYTES = 2920,    // plaintext block on the stack
    MSGCONN_BIGNUM_DIGITS = 40,         // lent storage of the key-exchange numbers
};

// ---- small helpers ----------------------------------------------------------

static inline uint32_t ConnGetLe32(const uint8_t* p) {
    // Assembled from single bytes, so p needs no alignment. The casts come before the shifts
    // because a byte promoted to int could overflow at << 24. The bytes 78 56 34 12 give
    // 0x12345678.
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static inline void PutLe32(uint8_t* p, uint32_t value) {
    p[0] = (uint8_t)value;
    p[1] = (uint8_t)(value >> 8);
    p[2] = (uint8_t)(value >> 16);
    p[3] = (uint8_t)(value >> 24);
}

// Keeps the low 16 bits only, so callers must stay within 65535: 0x12345 would go out as 0x2345.
static inline void PutLe16(uint8_t* p, uint32_t value) {
    p[0] = (uint8_t)value;
    p[1] = (uint8_t)(value >> 8);
}

// Hands bytes on as they are: to the socket, else to the output procedure.
static void ConnOutput(MsgConn* mc, const void* data, unsigned bytes) {
    // The socket wins when both are set. With neither, the bytes are dropped without notice.
    if (mc->socket)
        SocketSend(mc->socket, data, bytes);
    else if (mc->output)
        mc->output(mc->outputParam, data, bytes);
}

// Numbers of the key exchange live in stack storage that is wiped after use.
struct KeyNumber {
    // Declared before bn because members are constructed in this order and bn is handed the array
    // in its constructor.
    Val storage[MSGCONN_BIGNUM_DIGITS];
    CBignum bn;
    KeyNumber() : bn(storage, MSGCONN_BIGNUM_DIGITS) {}
    ~KeyNumber() {
        unsigned bytes = 0;
        const Val* data = BignumGetData(bn, &bytes);
        // A number whose data no longer lies in the lent array has digits elsewhere, and these
        // need a wipe of their own. This runs before bn's own destructor, while the data can still
        // be reached.
        if (data && data != storage && bytes)
            SecureZeroMemory((void*)data, bytes);
        SecureZeroMemory(storage, sizeof(storage));
    }
    KeyNumber(const KeyNumber&) = delete;
    KeyNumber& operator=(const KeyNumber&) = delete;
};

// The first 20 bytes of a number, least significant first, zero-padded.
static void NumberLowBytes(const CBignum& bn, uint8_t out[MSG_KEY_BYTES]) {
    // Cleared first because a number may hold fewer than 20 bytes. Both ends must derive the same
    // mask, so a 16-byte secret has to give 16 bytes and four zeros on each side.
    memset(out, 0, MSG_KEY_BYTES);
    unsigned bytes = 0;
    const Val* data = BignumGetData(bn, &bytes);
    if (data && bytes)
        memcpy(out, data, bytes < MSG_KEY_BYTES ? bytes : MSG_KEY_BYTES);
}

// Whether a key-exchange block can be used: right size and version, an odd
// modulus, generator and server value inside (1, p - 1), so that the shared
// secret cannot be 0 or 1 whatever the exponent.
static bool KeyBlockUsable(unsigned keyBlockBytes, const void* keyBlock) {
    if (keyBlockBytes != MSG_KEY_EXCHANGE_BLOCK_BYTES || !keyBlock)
        return false;
    MsgKeyExchangeBlock block;
    memcpy(&block, keyBlock, sizeof(block));
    if (block.version != MSG_KEY_EXCHANGE_VERSION || block.generator < 2)
        return false;
    // The prime is stored least significant byte first, so this is its lowest bit. The subtraction
    // below relies on it: for an odd p, clearing that bit gives p - 1 without a borrow, as 23
    // (0x17) becomes 22 (0x16).
    if (!(block.prime[0] & 1))
        return false;
    KeyNumber p, b, pMinus1;
    BignumSetBytes(&p.bn, MSG_DH_BYTES, block.prime);
    BignumSetBytes(&b.bn, MSG_DH_BYTES, block.serverPublic);
    uint8_t primeMinus1[MSG_DH_BYTES];
    memcpy(primeMinus1, block.prime, sizeof(primeMinus1));
    primeMinus1[0] &= 0xFE;             // p is odd
    BignumSetBytes(&pMinus1.bn, MSG_DH_BYTES, primeMinus1);
    KeyNumber one;
    BignumSetInt(&one.bn, 1);
    KeyNumber g;
    BignumSetInt(&g.bn, block.generator);
    // Both bounds are exclusive. The powers of p - 1 are only 1 and p - 1, so that value would fix
    // the secret almost completely. With p = 23, server values from 2 to 21 pass. The generator's
    // lower bound was tested above.
    return BignumCompare(b.bn, one.bn) > 0 && BignumCompare(b.bn, pMinus1.bn) < 0 &&
           BignumCompare(g.bn, pMinus1.bn) < 0;
}

// ---- creation ---------------------------------------------------------------

// Client side of the key exchange: x from the 20 key-material bytes, the mask
// K = B^x mod p (its first 20 bytes replace the key material) and the hello
// packet carrying A = g^x mod p.
static bool KeyExchangeClient(MsgConn* mc, const MsgKeyExchangeBlock* block,
                              uint8_t hello[2 + MSG_DH_BYTES], unsigned* helloBytes) {
    KeyNumber p, B, g, seed, x, K, A;
    BignumSetBytes(&p.bn, MSG_DH_BYTES, block->prime);
    BignumSetBytes(&B.bn, MSG_DH_BYTES, block->serverPublic);
    BignumSetInt(&g.bn, block->generator);
    BignumSetBytes(&seed.bn, MSG_KEY_BYTES, mc->keyMaterial);
    BignumRandom(&x.bn, MSG_DH_BYTES * 8, &seed.bn);
    // The field has two uses in turn: up to here it is the seed of x, from NumberLowBytes below on
    // it is the mask that MsgConnOnServerKey applies.
    SecureZeroMemory(mc->keyMaterial, sizeof(mc->keyMaterial));
    // An exponent of 0 would make both K and A equal to 1.
    if (!x.bn.Count())
        return false;
    // The server reaches the same K as A^b mod p. With p = 23, g = 5, b = 6 and x = 15, B is 8 and
    // A is 19, and both 8^15 and 19^6 leave 2.
    if (!BignumModExp(&K.bn, B.bn, x.bn, p.bn) || !BignumModExp(&A.bn, g.bn, x.bn, p.bn))
        return false;
    // A secret of 0 or 1 would leave the stream key as the server sends it.
    if (K.bn.Count() == 0 || (K.bn.Count() == 1 && K.bn[0] == 1))
        return false;
    NumberLowBytes(K.bn, mc->keyMaterial);

    unsigned bytes = 0;
    const Val* data = BignumGetData(A.bn, &bytes);
    // hello has room for MSG_DH_BYTES of value behind its two header bytes, so a longer number
    // must not reach the copy.
    if (!data || !bytes || bytes > MSG_DH_BYTES)
        return false;
    hello[0] = MSGCONN_PACKET_HELLO;
    // The size byte counts the two header bytes as well: a value of 60 bytes gives 62.
    // HandshakeHeaderValid subtracts them again.
    hello[1] = (uint8_t)(bytes + 2);
    memcpy(hello + 2, data, bytes);
    *helloBytes = bytes + 2;
    return true;
}

// Arguments are checked before the channel is acquired, and each failure after that gives the
// channel back, through MsgConnFree once the connection exists. A client sends its hello before
// this returns; a server sends nothing and waits for one. A null result leaves the socket open,
// still the caller's to close.
MsgConn* MsgConnCreateEx(W9xSocket* socket, unsigned protocol, MsgConnCallback callback,
                         unsigned keyBlockBytes, const void* keyBlock, unsigned seedBytes,
                         const void* seed, const MsgConnOptions* options) {
    // A non-zero private exponent size is what selects the server role. Without options, or with a
    // size of 0, the connection is a client.
    const bool server = options && options->privateBytes;
    const void* owner = options ? options->owner : nullptr;
    if (server) {
        ASSERT(options->privateExponent);
        ASSERT(options->privateBytes <= MSG_DH_BYTES);
        if (!options->privateExponent || options->privateBytes > MSG_DH_BYTES)
            return nullptr;
    }
    if (seedBytes && !seed) {
        AssertFail("seed", __FILE__, __LINE__);
        return nullptr;
    }

    unsigned maxRecvBytes = 0;
    MsgChannel* channel = MsgChannelAcquire(protocol, owner, &maxRecvBytes);
    if (!channel) {
        LogMsg(LOG_SEVERITY_WARNING, "MsgConn: no message channel for protocol %u", protocol);
        return nullptr;
    }
    if (!KeyBlockUsable(keyBlockBytes, keyBlock)) {
        // Without a key exchange the stream key would be the server's value
        // as it crossed the wire: no connection at all.
        LogMsg(3, "MsgConn: unusable key-exchange block (%u bytes); protocol %u not connected",
               keyBlockBytes, protocol);
        MsgChannelRelease(channel);
        return nullptr;
    }

    // Rounds the header up to a multiple of 8, for example 101 to 104, so that the receive buffer
    // behind it in the same allocation starts on an 8-byte boundary.
    const size_t headBytes = (sizeof(MsgConn) + 7) & ~(size_t)7;
    // The size stays sufficient for the life of the connection, because MsgChannelRegister enters
    // no rows while anyone but the registry holds the channel.
    const unsigned recvBufferBytes = maxRecvBytes + MSGCONN_RECV_SLACK_BYTES;
    void* block = ALLOC(headBytes + recvBufferBytes, MEM_FLAG_ZERO);
    if (!block) {
        MsgChannelRelease(channel);
        return nullptr;
    }
    MsgConn* mc = new (block) MsgConn();
    mc->socket = socket;
    mc->protocol = protocol;
    mc->channel = channel;
    mc->flushQueue = nullptr;
    mc->ok = 1;
    mc->mode = MSGCONN_MODE_KEY_EXCHANGE;
    mc->role = server ? MSGCONN_ROLE_SERVER : MSGCONN_ROLE_CLIENT;
    mc->callback = callback;
    mc->output = options ? options->output : nullptr;
    mc->outputParam = options ? options->outputParam : nullptr;
    mc->recvBufferBytes = recvBufferBytes;
    mc->recvBuffer = (uint8_t*)block + headBytes;

    // Bytes of a seed beyond the first 20 are ignored. On a client these bytes seed the secret
    // exponent; on a server they are the stream key itself, which the reply to the hello carries
    // in masked form.
    if (seedBytes)
        memcpy(mc->keyMaterial, seed, seedBytes < MSG_KEY_BYTES ? seedBytes : MSG_KEY_BYTES);
    else
        CryptRandomBytes(MSG_KEY_BYTES, mc->keyMaterial);

    if (server) {
        // The hello arrives in a later call, so the group and the exponent are copied into the
        // connection instead of keeping the caller's pointers.
        memcpy(&mc->serverGroup, keyBlock, sizeof(mc->serverGroup));
        memcpy(mc->serverSecret, options->privateExponent, options->privateBytes);
        mc->serverSecretBytes = options->privateBytes;
        return mc;
    }

    uint8_t hello[2 + MSG_DH_BYTES];
    unsigned helloBytes = 0;
    if (!KeyExchangeClient(mc, (const MsgKeyExchangeBlock*)keyBlock, hello, &helloBytes)) {
        LogMsg(3, "MsgConn: key exchange failed; protocol %u not connected", protocol);
        // Zero for disconnect leaves the socket open, and zero for the player id skips the
        // connection table. The channel reference is dropped and the key material wiped.
        MsgConnFree(mc, 0, 0);
        return nullptr;
    }
    if (mc->socket || mc->output)
        ConnOutput(mc, hello, helloBytes);
    return mc;
}

// Without options the role is client, the channel is the one with a null owner and there is no
// output procedure.
MsgConn* MsgConnCreate(W9xSocket* socket, unsigned protocol, MsgConnCallback callback,
                       unsigned keyBlockBytes, const void* keyBlock, unsigned seedBytes,
                       const void* seed) {
    return MsgConnCreateEx(socket, protocol, callback, keyBlockBytes, keyBlock, seedBytes, seed,
                           nullptr);
}

// The end of a connection once no receive runs over it.
static void ConnRelease(MsgConn* mc, int disconnect) {
    if (mc->channel)
        MsgChannelRelease(mc->channel);
    mc->channel = nullptr;
    // Without the disconnect flag the socket stays open and only the pointer to it is dropped.
    if (mc->socket && disconnect)
        SocketDestroy(mc->socket);
    mc->socket = nullptr;
    mc->flushLink.Unlink();
    // Computed before the destructor because it reads members. The receive buffer lies in the same
    // block, so the span from mc to its end covers header, padding and buffer, and the wipe must
    // come before the block is freed.
    const unsigned total = (unsigned)((mc->recvBuffer - (uint8_t*)mc) + mc->recvBufferBytes);
    mc->~MsgConn();
    SecureZeroMemory(mc, total);        // key material and cipher states
    FREE(mc);
}

// Bytes still waiting in the send buffer are not sent, so an owner that needs them on their way
// calls MsgConnFlush first.
void MsgConnFree(MsgConn* mc, int disconnect, unsigned playerId) {
    ASSERT(mc);
    if (!mc)
        return;
    // Reached when the connection is ended a second time from inside the same receive. The first
    // request stands, with its disconnect choice.
    if (mc->freeRequested) {
        AssertFail("!mc->freeRequested", __FILE__, __LINE__);
        return;
    }
    if (playerId) {
        MsgProp* prop = MsgPropGet();
        ASSERT(prop);
        // The slot is cleared only if it still holds this connection, so that another connection
        // entered under the same player id is not lost.
        if (prop && playerId < prop->msgConns.Count() && prop->msgConns[playerId] == mc)
            prop->msgConns[playerId] = nullptr;
        else if (prop)
            AssertFail("prop->msgConns[playerId] == msgConn", __FILE__, __LINE__);
    }
    // Done at once, even when the release itself is put off, so that a queue flushed in the
    // meantime does not meet a connection that is ending.
    mc->flushLink.Unlink();
    if (mc->recvDepth) {
        // Ended from inside its own receive: the decode loop still reads the
        // connection, so the receive frees it when control comes back.
        mc->freeRequested = 1;
        mc->freeDisconnect = disconnect;
        // Makes a nested MsgConnReceive return 0 at once, before it takes any input.
        mc->ok = 0;
        return;
    }
    ConnRelease(mc, disconnect);
}

// ---- stream key ---------------------------------------------------------------

// Both ciphers from the 20-byte stream key, which is wiped.
static void StartCiphers(MsgConn* mc, uint8_t key[MSG_KEY_BYTES]) {
    MsgCipherInit(&mc->recvCipher, MSG_KEY_BYTES, key);
    // Copied before either state has moved, so both directions start from the same point and then
    // advance separately. The peer does likewise, which lets its receive state follow this send
    // state.
    mc->sendCipher = mc->recvCipher;
    SecureZeroMemory(key, MSG_KEY_BYTES);
    SecureZeroMemory(mc->keyMaterial, sizeof(mc->keyMaterial));
    mc->mode = MSGCONN_MODE_ENCRYPTED;
}

// ---- calls into the owner ------------------------------------------------------

// No C++ exception crosses the connection from an owner's code (a receive
// handler, the key-exchange callback): it would leave the receive half
// done (recvDepth raised, the message's row still current), so that the
// connection is never freed and a later block runs the handler again over
// the old buffer.  An exception is logged and drops the connection, as a
// refusal does.
static void LogOwnerException(const MsgConn* mc, const char* what, unsigned id, const char* text) {
    LogMsg(LOG_SEVERITY_WARNING, "MsgConn: %s %u of protocol %u ended in an exception (%s); connection dropped",
           what, id, mc->protocol, text);
}

// Gives two answers: the return value tells whether the handler came back at all, *handled what it
// replied. After an exception *handled is 0.
static bool CallHandler(MsgConn* mc, const MsgRecvDef* row, void* user, int* handled) {
    try {
        *handled = row->dispatch(mc->recvBuffer, user);
        return true;
    } catch (const std::exception& e) {
        LogOwnerException(mc, "the handler of message", ConnGetLe32(mc->recvBuffer), e.what());
    } catch (...) {
        LogOwnerException(mc, "the handler of message", ConnGetLe32(mc->recvBuffer), "unknown");
    }
    *handled = 0;
    return false;
}

static int CallCallback(MsgConn* mc, void* user, unsigned code) {
    // Having no callback counts as consent, while an exception below counts as a refusal.
    // EndKeyExchange passes code 0, and MsgConnOnServerRefusal passes the code from the packet.
    if (!mc->callback)
        return 1;
    try {
        return mc->callback(user, code);
    } catch (const std::exception& e) {
        LogOwnerException(mc, "the key-exchange callback with code", code, e.what());
    } catch (...) {
        LogOwnerException(mc, "the key-exchange callback with code", code, "unknown");
    }
    return 0;
}

// The ciphers already run when the callback is called, so it may send messages right away. A 0
// from it travels up through HandshakeReceive and drops the connection.
static int EndKeyExchange(MsgConn* mc, void* user) {
    const int result = CallCallback(mc, user, 0);
    if (!result)
        LogMsg(LOG_SEVERITY_WARNING, "MsgConn: protocol %u closed by its owner after the key exchange",
               mc->protocol);
    return result ? 1 : 0;
}

// Server key packet {1, 22, V}: stream key = V ^ key material.
static int MsgConnOnServerKey(MsgConn* mc, const uint8_t* packet, void* user) {
    uint8_t key[MSG_KEY_BYTES];
    // XOR undoes the server's masking: a key byte 0x55 masked with 0x0F travels as 0x5A, and 0x5A
    // ^ 0x0F gives 0x55 again. The key material here is the mask left by KeyExchangeClient.
    for (unsigned i = 0; i < MSG_KEY_BYTES; ++i)
        key[i] = packet[2 + i] ^ mc->keyMaterial[i];
    StartCiphers(mc, key);
    return EndKeyExchange(mc, user);
}

// Refusal packet {2, size, u32 code}: always ends the connection.
static int MsgConnOnServerRefusal(MsgConn* mc, const uint8_t* packet, void* user) {
    const unsigned code = ConnGetLe32(packet + 2);
    LogMsg(3, "MsgConn: the server refused the connection (protocol %u, code %u)", mc->protocol,
           code);
    // The callback's answer is ignored, as the connection ends either way. It is called only to
    // let the owner learn the code.
    CallCallback(mc, user, code);
    return 0;
}

// Server role: the client's hello {0, L + 2, A}.  Answers with the key
// packet carrying V = stream key ^ first 20 bytes of A^b mod p.
static int MsgConnOnClientHello(MsgConn* mc, const uint8_t* packet, unsigned size, void* user) {
    const MsgKeyExchangeBlock* group = &mc->serverGroup;
    KeyNumber p, A, b, K, one, pMinus1;
    BignumSetBytes(&p.bn, MSG_DH_BYTES, group->prime);
    // HandshakeHeaderValid has limited size - 2 to between 1 and MSG_DH_BYTES.
    BignumSetBytes(&A.bn, size - 2, packet + 2);
    BignumSetBytes(&b.bn, mc->serverSecretBytes, mc->serverSecret);
    // The exponent serves a single hello. From here on it exists only in b, whose destructor wipes
    // it.
    SecureZeroMemory(mc->serverSecret, sizeof(mc->serverSecret));
    mc->serverSecretBytes = 0;
    BignumSetInt(&one.bn, 1);
    uint8_t primeMinus1[MSG_DH_BYTES];
    memcpy(primeMinus1, group->prime, sizeof(primeMinus1));
    primeMinus1[0] &= 0xFE;
    BignumSetBytes(&pMinus1.bn, MSG_DH_BYTES, primeMinus1);
    // The same exclusive range that KeyBlockUsable demands of the server's value, applied to the
    // value the peer chose: 1 or p - 1 would force the secret to 1 or p - 1.
    if (BignumCompare(A.bn, one.bn) <= 0 || BignumCompare(A.bn, pMinus1.bn) >= 0) {
        LogMsg(3, "MsgConn: the client's public value is out of range (protocol %u)", mc->protocol);
        return 0;
    }
    if (!BignumModExp(&K.bn, A.bn, b.bn, p.bn) || K.bn.Count() == 0 ||
        (K.bn.Count() == 1 && K.bn[0] == 1)) {
        LogMsg(3, "MsgConn: key exchange failed (protocol %u)", mc->protocol);
        return 0;
    }
    uint8_t mask[MSG_KEY_BYTES];
    NumberLowBytes(K.bn, mask);
    uint8_t reply[MSGCONN_SERVER_KEY_BYTES];
    reply[0] = MSGCONN_PACKET_SERVER_KEY;
    reply[1] = MSGCONN_SERVER_KEY_BYTES;
    uint8_t key[MSG_KEY_BYTES];
    // The server's key material is the stream key. Only its XOR with the mask goes into the reply,
    // so the client needs the shared secret to recover it.
    for (unsigned i = 0; i < MSG_KEY_BYTES; ++i) {
        key[i] = mc->keyMaterial[i];
        reply[2 + i] = key[i] ^ mask[i];
    }
    SecureZeroMemory(mask, sizeof(mask));
    // Must come before StartCiphers and the callback. The key packet travels unencrypted, and a
    // message sent by the callback may reach the client only after it.
    ConnOutput(mc, reply, sizeof(reply));
    StartCiphers(mc, key);
    return EndKeyExchange(mc, user);
}

// Checks the header of a handshake packet as soon as its two bytes are there.
static bool HandshakeHeaderValid(const MsgConn* mc, unsigned type, unsigned size) {
    // The order of the tests matters: a size below 2 is caught before size - 2 is formed here and
    // before HandshakeReceive subtracts the bytes it already has, as either could wrap around.
    const char* problem = nullptr;
    if (type >= MSGCONN_PACKET_TYPES)
        problem = "unknown packet type";
    else if (size < 2)
        problem = "bad packet size";
    else if (mc->role == MSGCONN_ROLE_SERVER) {
        // A hello must carry at least one byte, at most MSG_DH_BYTES, and a multiple of four.
        const unsigned valueBytes = size - 2;
        if (type != MSGCONN_PACKET_HELLO)
            problem = "unexpected packet from the client";
        else if (!valueBytes || valueBytes > MSG_DH_BYTES || (valueBytes & 3))
            problem = "bad hello size";
    } else if (type == MSGCONN_PACKET_HELLO)
        problem = "unexpected hello from the server";
    else if (type == MSGCONN_PACKET_SERVER_KEY && size != MSGCONN_SERVER_KEY_BYTES)
        problem = "server key packet of the wrong size";
    else if (type == MSGCONN_PACKET_REFUSAL && size < MSGCONN_REFUSAL_MIN_BYTES)
        problem = "refusal packet too short";
    if (!problem)
        return true;
    LogMsg(3, "MsgConn: %s (type %u, %u bytes, protocol %u); connection dropped", problem, type,
           size, mc->protocol);
    return false;
}

// Takes bytes of the current handshake packet; a packet may arrive in any
// number of pieces.  0 drops the connection.
static int HandshakeReceive(MsgConn* mc, const uint8_t** input, unsigned* bytes, void* user) {
    // The two header bytes may come in separate calls, so they are collected one at a time and the
    // count is kept in the connection.
    while (mc->handshakeBytes < 2 && *bytes) {
        mc->handshake[mc->handshakeBytes++] = **input;
        ++*input;
        --*bytes;
    }
    // Returning 1 keeps the connection and waits for more input.
    if (mc->handshakeBytes < 2)
        return 1;
    const unsigned type = mc->handshake[0];
    const unsigned size = mc->handshake[1];
    if (!HandshakeHeaderValid(mc, type, size))
        return 0;
    // Takes no more than the packet still lacks. If 22 bytes arrive as pieces of 5 and 40, the
    // first call stores 5 and the second takes 17. The other 23 stay with the caller, which
    // decrypts them as message data.
    unsigned take = size - mc->handshakeBytes;
    if (take > *bytes)
        take = *bytes;
    memcpy(mc->handshake + mc->handshakeBytes, *input, take);
    mc->handshakeBytes += take;
    *input += take;
    *bytes -= take;
    if (mc->handshakeBytes < size)
        return 1;

    int result;
    // The header check lets only a hello through to the server role, and only a key packet or a
    // refusal to the client, so the last branch needs no test.
    if (mc->role == MSGCONN_ROLE_SERVER)
        result = MsgConnOnClientHello(mc, mc->handshake, size, user);
    else if (type == MSGCONN_PACKET_SERVER_KEY)
        result = MsgConnOnServerKey(mc, mc->handshake, user);
    else
        result = MsgConnOnServerRefusal(mc, mc->handshake, user);
    // Still valid if the callback called MsgConnFree, because the raised recvDepth puts the
    // release off until MsgConnReceive finishes.
    SecureZeroMemory(mc->handshake, sizeof(mc->handshake));
    mc->handshakeBytes = 0;
    return result;
}

// ---- decoding -----------------------------------------------------------------

enum DecodeResult { DECODE_FAIL = 0, DECODE_MORE = 1, DECODE_DONE = 2 };

// Reads 8 to 32 bits, least significant byte first.  When the input runs
// out the bytes taken stay in the bit buffer and the read fails: the same
// read is repeated with the next block.
static bool MsgBitRead(MsgConn* mc, unsigned bits, uint32_t* value) {
    // Each read here is a whole number of bytes, so the bit buffer never needs more than 32 bits
    // and is empty after a completed read. If a 16-bit read finds one byte, that byte stays with
    // bitCount 8, and the repeated read adds the second.
    while (mc->bitCount < bits) {
        if (mc->bitInput >= mc->bitEnd)
            return false;
        mc->bitBuffer |= (uint32_t)*mc->bitInput++ << mc->bitCount;
        mc->bitCount += 8;
    }
    // Handled apart because shifting a 32-bit value by 32 is undefined.
    if (bits >= 32) {
        *value = mc->bitBuffer;
        mc->bitBuffer = 0;
    } else {
        *value = mc->bitBuffer & (((uint32_t)1 << bits) - 1);
        mc->bitBuffer >>= bits;
    }
    mc->bitCount -= bits;
    return true;
}

static unsigned RecvMessageId(const MsgConn* mc) { return ConnGetLe32(mc->recvBuffer); }

static DecodeResult DecodeFail(MsgConn* mc, const char* problem, unsigned a, unsigned b) {
    char text[96];
    // A format may use fewer than two of the numbers; snprintf ignores surplus arguments.
    snprintf(text, sizeof(text), problem, a, b);
    LogMsg(LOG_SEVERITY_WARNING, "MsgConn: message %u of protocol %u cannot be decoded: %s; connection dropped",
           RecvMessageId(mc), mc->protocol, text);
    return DECODE_FAIL;
}

static bool RecvRoom(const MsgConn* mc, unsigned bytes) {
    // Written as a subtraction because a sum of position and size could wrap around, and the first
    // test keeps the subtraction itself from wrapping. With a 100-byte buffer and position 96, 4
    // bytes fit and 5 do not.
    return mc->recvWritePos <= mc->recvBufferBytes && bytes <= mc->recvBufferBytes - mc->recvWritePos;
}

// Reads single bytes of a byte field into the buffer at the write position
// until recvFieldOffset reaches total.
static bool ReadFieldBytes(MsgConn* mc, unsigned total) {
    // The write position stays at the start of the field until FieldDone, and recvFieldOffset
    // alone records the progress. If 6 of 10 bytes are there, the next block continues at dest[6].
    // The caller has already checked the room.
    uint8_t* dest = mc->recvBuffer + mc->recvWritePos;
    while (mc->recvFieldOffset < total) {
        uint32_t value;
        if (!MsgBitRead(mc, 8, &value))
            return false;
        dest[mc->recvFieldOffset++] = (uint8_t)value;
    }
    return true;
}

// writeBytes is the room that the field occupies in the unpacked form, which for variable fields
// is more than was read. Clearing the three field values matters because strings and multi-word
// fields take zero as "not started".
static void FieldDone(MsgConn* mc, unsigned writeBytes) {
    mc->recvWritePos += writeBytes;
    mc->recvFieldOffset = 0;
    mc->recvFieldBytes = 0;
    mc->recvFieldMaxBytes = 0;
    ++mc->recvFieldCmd;
}

// Decodes (the rest of) one field into the unpacked form.
static DecodeResult DecodeField(MsgConn* mc, MsgFieldCmd cmd) {
    const unsigned type = MSG_FIELD_TYPE_GET(cmd);
    const unsigned index = MSG_FIELD_INDEX_GET(cmd);
    const unsigned count = MSG_FIELD_COUNT_GET(cmd);
    uint8_t* buffer = mc->recvBuffer;
    uint32_t value;
    switch (type) {
    case MSG_FIELD_DWORD:
    case MSG_FIELD_FLOAT:
        // Tested before reading, so that a read which runs out of input changes nothing but the
        // bit buffer and the whole case can simply be entered again.
        if (!RecvRoom(mc, 4))
            return DecodeFail(mc, "message larger than its buffer", 0, 0);
        if (!MsgBitRead(mc, 32, &value))
            return DECODE_MORE;
        PutLe32(buffer + mc->recvWritePos, value);
        FieldDone(mc, 4);
        return DECODE_DONE;

    case MSG_FIELD_DWORD2:
    case MSG_FIELD_DWORD3:
        // recvFieldOffset counts the words still to read.
        if (!mc->recvFieldOffset) {
            const unsigned words = type == MSG_FIELD_DWORD2 ? 2 : 3;
            if (!RecvRoom(mc, 4 * words))
                return DecodeFail(mc, "message larger than its buffer", 0, 0);
            mc->recvFieldOffset = words;
        }
        while (mc->recvFieldOffset) {
            if (!MsgBitRead(mc, 32, &value))
                return DECODE_MORE;
            PutLe32(buffer + mc->recvWritePos, value);
            // Here the write position advances with each word, so FieldDone adds nothing. If the
            // input ends after the first of three words, recvFieldOffset is 2, and the next block
            // skips the set-up and reads the remaining two.
            mc->recvWritePos += 4;
            --mc->recvFieldOffset;
        }
        FieldDone(mc, 0);
        return DECODE_DONE;

    case MSG_FIELD_INT:
    case MSG_FIELD_INT_ALT:
        if (!count || count > 4)
            return DecodeFail(mc, "integer field of %u bytes", count, 0);
        if (!RecvRoom(mc, 4))
            return DecodeFail(mc, "message larger than its buffer", 0, 0);
        if (!MsgBitRead(mc, count * 8, &value))
            return DECODE_MORE;
        // The wire carries count bytes, but the unpacked field takes four and is zero-extended: a
        // two-byte 0xFFFF arrives as 65535, not as -1.
        PutLe32(buffer + mc->recvWritePos, value);
        FieldDone(mc, 4);
        return DECODE_DONE;

    case MSG_FIELD_BLOB:
    case MSG_FIELD_BLOB_ALT:
        if (!RecvRoom(mc, count))
            return DecodeFail(mc, "message larger than its buffer", 0, 0);
        if (!ReadFieldBytes(mc, count))
            return DECODE_MORE;
        FieldDone(mc, count);
        return DECODE_DONE;

    case MSG_FIELD_COUNT: {
        if (!RecvRoom(mc, 4))
            return DecodeFail(mc, "message larger than its buffer", 0, 0);
        if (!MsgBitRead(mc, 16, &value))
            return DECODE_MORE;
        // The limit from the definition must hold before the sizes below are formed, since they
        // govern how much the next field writes.
        if (value > count)
            return DecodeFail(mc, "element count %u above %u", value, count);
        PutLe32(buffer + mc->recvWritePos, value);
        mc->recvWritePos += 4;
        mc->recvFieldOffset = 0;
        // The count is in elements of 1 << index bytes. With index 2, 3 elements of at most 10
        // give 12 bytes to read and 40 bytes of room. FieldDone is not used here, as it would
        // clear the sizes that the variable field after this one needs.
        mc->recvFieldBytes = value << index;
        mc->recvFieldMaxBytes = count << index;
        ++mc->recvFieldCmd;
        return DECODE_DONE;
    }

    case MSG_FIELD_VARBLOB:
    case MSG_FIELD_VARBLOB_ALT:
        // The sizes come from a count field just before this one. A maximum of 0 means that there
        // was none, or that it allows no data.
        if (!mc->recvFieldMaxBytes || mc->recvFieldBytes > mc->recvFieldMaxBytes ||
            !RecvRoom(mc, mc->recvFieldMaxBytes))
            return DecodeFail(mc, "variable field without room", 0, 0);
        if (!ReadFieldBytes(mc, mc->recvFieldBytes))
            return DECODE_MORE;
        // Skips the whole reserved room, 40 bytes in the example of the count field, so that later
        // fields keep fixed positions. The room behind the data is not cleared, so a handler must
        // go by the element count.
        FieldDone(mc, mc->recvFieldMaxBytes);
        return DECODE_DONE;

    case MSG_FIELD_STRING:
        // A maximum of 0 marks a string whose length has not been read yet. Once it is set, a
        // resumed call goes straight to the characters instead of taking two of them for a length.
        if (!mc->recvFieldMaxBytes) {
            if (!MsgBitRead(mc, 16, &value))
                return DECODE_MORE;
            // One character of the room is kept for the terminator: a count of 20 allows 19
            // characters.
            if (value >= count)
                return DecodeFail(mc, "string of %u characters, fewer than %u allowed", value, count);
            const unsigned maxBytes = count << index;
            // maxBytes must not be 0, since that value would look like "length not read" on the
            // next call.
            if (!maxBytes || !RecvRoom(mc, maxBytes))
                return DecodeFail(mc, "message larger than its buffer", 0, 0);
            mc->recvFieldBytes = value * 2;
            mc->recvFieldMaxBytes = maxBytes;
        }
        if (!ReadFieldBytes(mc, mc->recvFieldBytes))
            return DECODE_MORE;
        // With count 20 and index 1 the room is 40 bytes; 19 characters fill 38 and the terminator
        // takes the last two.
        if (mc->recvFieldOffset + sizeof(uint16_t) > mc->recvFieldMaxBytes)
            return DecodeFail(mc, "string without room for its terminator", 0, 0);
        buffer[mc->recvWritePos + mc->recvFieldOffset] = 0;
        buffer[mc->recvWritePos + mc->recvFieldOffset + 1] = 0;
        FieldDone(mc, mc->recvFieldMaxBytes);
        return DECODE_DONE;

    case MSG_FIELD_STRUCT:
        if (!RecvRoom(mc, 4))
            return DecodeFail(mc, "message larger than its buffer", 0, 0);
        if (!MsgBitRead(mc, 8, &value))
            return DECODE_MORE;
        if (value > count)
            return DecodeFail(mc, "struct of %u items, at most %u", value, count);
        PutLe32(buffer + mc->recvWritePos, value);
        mc->recvWritePos += 4;
        if (value) {
            mc->recvStructCount = value;
            // Remembers the first field of an item, to which MsgConnDecode returns for each
            // further item. The fields from here to the end of the definition all belong to the
            // item, which is why an empty struct can end the message.
            mc->recvStructCmd = mc->recvFieldCmd + 1;
            ++mc->recvFieldCmd;
        } else {
            // No item: nothing of it is on the wire.
            mc->recvStructCount = 0;
            mc->recvFieldCmd = mc->recvRow->count;
        }
        return DECODE_DONE;

    default:
        // Definitions are validated when they are registered.
        AssertFail("No valid case for switch variable 'MsgField'", __FILE__, __LINE__);
        return DecodeFail(mc, "field type %u", type, 0);
    }
}

// Decodes the bit reader's block: 1 when it is used up (a message may stay
// incomplete), 0 when the connection must be dropped.
static int MsgConnDecode(MsgConn* mc, void* user) {
    // All progress is kept in the connection, so each call can resume a half-read message, and one
    // block may hold several messages or only part of one.
    for (;;) {
        if (!mc->recvRow) {
            if (mc->bitInput >= mc->bitEnd && !mc->bitCount)
                return 1;
            uint32_t id;
            if (!MsgBitRead(mc, 16, &id))
                return 1;
            // The id comes from the peer, so one without a receive row is an expected case that
            // drops the connection, not an assertion.
            const MsgRecvDef* row = MsgChannelGetRecvDef(mc->channel, id);
            if (!row) {
                LogMsg(LOG_SEVERITY_WARNING,
                       "MsgConn: message %u of protocol %u has no definition; connection dropped", id,
                       mc->protocol);
                return 0;
            }
            ASSERT(!mc->recvFieldOffset);
            ASSERT(!mc->recvFieldBytes);
            ASSERT(!mc->recvFieldMaxBytes);
            ASSERT(!mc->recvStructCount);
            mc->recvFieldOffset = mc->recvFieldBytes = mc->recvFieldMaxBytes = 0;
            mc->recvStructCount = mc->recvStructCmd = 0;
            if (mc->recvBufferBytes < 4)
                return 0;
            // The id takes 16 bits on the wire but a full 32-bit word in the unpacked form, so the
            // first field starts at offset 4.
            PutLe32(mc->recvBuffer, id);
            mc->recvWritePos = 4;
            mc->recvFieldCmd = 1;
            // Set last, as a non-null row means that a message is in progress. The pointer stays
            // valid between blocks because the channel's tables do not grow while this connection
            // holds a reference.
            mc->recvRow = row;
        }

        const MsgRecvDef* row = mc->recvRow;
        while (mc->recvFieldCmd < row->count) {
            const DecodeResult result = DecodeField(mc, row->cmds[mc->recvFieldCmd]);
            if (result == DECODE_FAIL)
                return 0;
            if (result == DECODE_MORE)
                return 1;
        }
        // One item has just been completed. With three items the count goes 3, 2, 1, and the pass
        // that finds 1 falls through to the handler. A message without a struct has 0 and goes
        // there directly.
        if (mc->recvStructCount > 1) {
            --mc->recvStructCount;
            mc->recvFieldCmd = mc->recvStructCmd;
            continue;
        }
        mc->recvStructCount = 0;
        mc->recvStructCmd = 0;
        int handled;
        const bool returned = CallHandler(mc, row, user, &handled);
        // The handler may have called MsgConnFree. The connection is then still allocated, but no
        // further message may be taken from the block.
        if (mc->freeRequested)
            return 0;                   // the handler ended the connection
        if (!returned)
            return 0;                   // logged
        if (!handled) {
            LogMsg(LOG_SEVERITY_WARNING,
                   "MsgConn: the handler of message %u of protocol %u refused it; connection dropped",
                   RecvMessageId(mc), mc->protocol);
            return 0;
        }
        // Null marks the gap between two messages; the loop then looks for the next id in the rest
        // of the block.
        mc->recvRow = nullptr;
        mc->recvFieldCmd = 0;
    }
}

// The body of MsgConnReceive; the connection stays allocated throughout.
static int ConnReceive(MsgConn* mc, const uint8_t* input, unsigned bytes, void* user) {
    // Runs until StartCiphers changes the mode, as input may hold the end of the handshake and the
    // first encrypted bytes together. Whatever the handshake left goes on to the loop below.
    while (mc->mode == MSGCONN_MODE_KEY_EXCHANGE) {
        if (!bytes)
            return 1;
        const int result = HandshakeReceive(mc, &input, &bytes, user);
        if (!result || mc->freeRequested) {
            mc->ok = 0;
            return 0;
        }
    }

    // Everything after the key packet is encrypted.
    uint8_t block[MSGCONN_RECV_BLOCK_BYTES];
    int result = 1;
    unsigned used = 0;
    // Decrypts in pieces of at most 2920 bytes: 7000 bytes go as 2920, 2920 and 1160. The cipher
    // state advances with each piece, so the input has to pass through once and in order.
    while (bytes) {
        const unsigned n = bytes < sizeof(block) ? bytes : (unsigned)sizeof(block);
        MsgCipherCrypt(&mc->recvCipher, block, input, n);
        // Keeps the largest piece, so that the wipe at the end covers all the plaintext written
        // without touching the unused part of the block.
        if (n > used)
            used = n;
        input += n;
        bytes -= n;
        mc->bitInput = block;
        mc->bitEnd = block + n;
        result = MsgConnDecode(mc, user);
        // These pointers lead into the stack block and must not outlive it. No input is lost,
        // because a result of 1 means that the decoder has used the piece up.
        mc->bitInput = mc->bitEnd = nullptr;
        if (!result) {
            mc->ok = 0;
            break;
        }
    }
    if (used)
        SecureZeroMemory(block, used);
    return result;
}

// A 0 tells the owner to end the connection, which stays allocated until MsgConnFree. If
// MsgConnFree was called from inside this receive, the connection is already gone on return and
// must not be touched.
int MsgConnReceive(MsgConn* mc, const void* data, unsigned bytes, void* user) {
    ASSERT(mc);
    if (!mc)
        return 0;
    if (bytes && !data) {
        AssertFail("data", __FILE__, __LINE__);
        return 0;
    }
    if (PropIsInteractive())
        MsgPerfAdd(MSGPERF_RECV, bytes + MSGPERF_OVERHEAD_BYTES);
    // After a failure the cipher and decoder no longer match the stream, so later input is refused
    // without being read.
    if (!mc->ok)
        return 0;

    ++mc->recvDepth;
    int result = ConnReceive(mc, (const uint8_t*)data, bytes, user);
    --mc->recvDepth;
    if (mc->freeRequested) {
        // A handler can call MsgConnReceive again, so only the outermost call releases the
        // connection; the outer ones still use it.
        if (!mc->recvDepth)
            ConnRelease(mc, mc->freeDisconnect);
        return 0;
    }
    return result;
}

// ---- sending ----------------------------------------------------------------

static void MsgConnSendBuffer(MsgConn* mc) {
    if (mc->mode != MSGCONN_MODE_ENCRYPTED) {
        AssertFail("mc->mode == MSGCONN_MODE_ENCRYPTED", __FILE__, __LINE__);
        // Emptied even on this path, since MsgConnWrite loops until its bytes are gone and would
        // make no progress with a buffer that stayed full.
        mc->sendBytes = 0;
        return;
    }
    const unsigned n = mc->sendBytes;
    if (!n)
        return;
    uint8_t block[MSGCONN_SEND_BUFFER_BYTES];
    // The send state advances by exactly n bytes. The peer decrypts the same sequence, so
    // encrypted blocks have to be put out in this order with none left out.
    MsgCipherCrypt(&mc->sendCipher, block, mc->sendBuffer, n);
    ConnOutput(mc, block, n);
    SecureZeroMemory(mc->sendBuffer, n);
    mc->sendBytes = 0;
    if (PropIsInteractive())
        MsgPerfAdd(MSGPERF_SEND, n + MSGPERF_OVERHEAD_BYTES);
}

// Copies bytes into the send buffer, handing it on whenever it fills.
static void MsgConnWrite(MsgConn* mc, const void* data, unsigned bytes) {
    const uint8_t* source = (const uint8_t*)data;
    while (bytes) {
        // At least 1, because a full buffer is handed on at the end of the pass and sendBytes is
        // then 0. A message may be split over two buffers, which is harmless as the peer decodes a
        // continuous stream.
        unsigned n = MSGCONN_SEND_BUFFER_BYTES - mc->sendBytes;
        if (n > bytes)
            n = bytes;
        memcpy(mc->sendBuffer + mc->sendBytes, source, n);
        mc->sendBytes += n;
        source += n;
        bytes -= n;
        if (mc->sendBytes == MSGCONN_SEND_BUFFER_BYTES)
            MsgConnSendBuffer(mc);
    }
}

// A message's wire form is never larger than its unpacked form, which the
// channel limits to MSG_MAX_BUFFER_SIZE: the encoders build it here first so
// that a message leaves whole or not at all.
struct WireBuffer {
    uint8_t bytes[MSG_MAX_BUFFER_SIZE];
    unsigned count = 0;
    bool Put(const void* data, unsigned n) {
        // count never exceeds the array size, so the subtraction cannot wrap, while count + n
        // could.
        if (n > sizeof(bytes) - count)
            return false;
        // An empty variable field may come with a null pointer, which must not be passed to memcpy
        // even for zero bytes.
        if (n)
            memcpy(bytes + count, data, n);
        count += n;
        return true;
    }
    bool Put8(uint32_t value) {
        uint8_t b = (uint8_t)value;
        return Put(&b, 1);
    }
    bool Put16(uint32_t value) {
        uint8_t b[2];
        PutLe16(b, value);
        return Put(b, 2);
    }
    bool Put32(uint32_t value) {
        uint8_t b[4];
        PutLe32(b, value);
        return Put(b, 4);
    }
};

static void MsgDefError(unsigned id) {
    char text[32];
    snprintf(text, sizeof(text), "MsgDefErr: %u", id);
    AssertFail(text, __FILE__, __LINE__);
}

// Hands an encoded message to the send buffer and queues the connection.
static void SendWire(MsgConn* mc, const WireBuffer& wire) {
    MsgConnWrite(mc, wire.bytes, wire.count);
    // Without a queue the bytes wait until the buffer fills or MsgConnFlush is called. If the
    // write has just emptied the buffer, the connection is still queued and the flush finds
    // nothing to send.
    if (mc->flushQueue)
        mc->flushQueue->conns.LinkTail(mc);
}

// Text length of a UTF-16 string, at most limit code units.
static unsigned TextLength(const uint16_t* text, unsigned limit) {
    // The limit is tested first, so text without a terminator is not read beyond it. The result
    // then equals the limit, which EncodeSlots refuses.
    unsigned n = 0;
    while (n < limit && text[n])
        ++n;
    return n;
}

// The slots follow the definition in order: a scalar takes one, a multi-word field one per word,
// and blobs, variable data and strings a pointer each. A dword, a count and its variable data thus
// need four with the id: id, value, element count, pointer. The fields of a struct repeat for each
// item.
static bool EncodeSlots(const MsgSendDef* def, const MsgSlot* slots, unsigned count,
                        WireBuffer* wire) {
    const unsigned id = def->cmds[0];
    if (!wire->Put16(id))
        return false;
    // Slot 0 is the id, which the definition supplies.
    unsigned slot = 1;
    unsigned varBytes = 0;
    unsigned structCmd = 0;
    unsigned items = 0;
    unsigned cmdIndex = 1;
    for (;;) {
        while (cmdIndex < def->count) {
            const MsgFieldCmd cmd = def->cmds[cmdIndex];
            const unsigned fieldCount = MSG_FIELD_COUNT_GET(cmd);
            if (slot >= count)
                return false;
            bool ok = true;
            switch (MSG_FIELD_TYPE_GET(cmd)) {
            case MSG_FIELD_DWORD:
            case MSG_FIELD_FLOAT:
                ok = wire->Put32((uint32_t)slots[slot++]);
                break;
            case MSG_FIELD_DWORD2:
            case MSG_FIELD_DWORD3: {
                const unsigned words = MSG_FIELD_TYPE_GET(cmd) == MSG_FIELD_DWORD2 ? 2 : 3;
                if (count - slot < words)
                    return false;
                for (unsigned w = 0; w < words && ok; ++w)
                    ok = wire->Put32((uint32_t)slots[slot++]);
                break;
            }
            case MSG_FIELD_INT:
            case MSG_FIELD_INT_ALT: {
                uint8_t b[4];
                PutLe32(b, (uint32_t)slots[slot++]);
                // Only the low fieldCount bytes are sent: 0x12345 in a two-byte field goes out as
                // 45 23. The limit of 4 protects the local array.
                ok = fieldCount <= 4 && wire->Put(b, fieldCount);
                break;
            }
            case MSG_FIELD_BLOB:
            case MSG_FIELD_BLOB_ALT: {
                const void* data = (const void*)slots[slot++];
                ASSERT(data);
                ok = data && wire->Put(data, fieldCount);
                break;
            }
            case MSG_FIELD_COUNT: {
                const uintptr_t n = slots[slot++];
                // Compared at the full width of the slot, before the casts below could cut off
                // high bits.
                if (n > fieldCount) {
                    AssertFail("*msg <= MSG_FIELD_COUNT_GET(*cmd)", __FILE__, __LINE__);
                    return false;
                }
                ok = wire->Put16((uint32_t)n);
                // Carries the byte length over to the variable field that follows, which has only
                // a pointer of its own.
                varBytes = (unsigned)n << MSG_FIELD_INDEX_GET(cmd);
                break;
            }
            case MSG_FIELD_VARBLOB:
            case MSG_FIELD_VARBLOB_ALT: {
                const void* data = (const void*)slots[slot++];
                ASSERT(data || !varBytes);
                ok = (data || !varBytes) && wire->Put(data, varBytes);
                varBytes = 0;
                break;
            }
            case MSG_FIELD_STRING: {
                const uint16_t* text = (const uint16_t*)slots[slot++];
                ASSERT(text);
                if (!text)
                    return false;
                const unsigned strLen = TextLength(text, fieldCount);
                // Equality means that no terminator was found within the field. With a count of 20
                // at most 19 characters pass, the same limit that the decoder applies.
                if (!(strLen < fieldCount)) {
                    AssertFail("strLen < MSG_FIELD_COUNT_GET(*cmd)", __FILE__, __LINE__);
                    return false;
                }
                ok = wire->Put16(strLen);
                for (unsigned i = 0; i < strLen && ok; ++i)
                    ok = wire->Put16(text[i]);
                break;
            }
            case MSG_FIELD_STRUCT: {
                const uintptr_t structCount = slots[slot++];
                if (!(structCount <= fieldCount)) {
                    AssertFail("structCount <= MSG_FIELD_COUNT_GET(*cmd)", __FILE__, __LINE__);
                    return false;
                }
                ok = wire->Put8((uint32_t)structCount);
                // The receiver reads nothing after a zero count, so no item fields may be written.
                // The continue skips the increment below and lets the loop condition end the
                // message.
                if (!structCount) {
                    cmdIndex = def->count;      // ends the message
                    continue;
                }
                items = (unsigned)structCount;
                structCmd = cmdIndex + 1;
                break;
            }
            default:
                AssertFail("No valid case for switch variable 'MsgField'", __FILE__, __LINE__);
                return false;
            }
            if (!ok)
                return false;
            ++cmdIndex;
        }
        // Goes back to the first field of the item until each one is written, in step with the
        // repetition in MsgConnDecode. Here the slot position moves on while the definition index
        // returns.
        if (items > 1) {
            --items;
            cmdIndex = structCmd;
            continue;
        }
        break;
    }
    // Slots left over mean that the caller's arguments do not match the definition, so the message
    // is refused like one with too few.
    return slot == count;
}

// The record has the layout that the decoder produces: a 32-bit id, integers in four bytes, and
// variable data and strings in their full reserved room. Its size must match the definition
// exactly, even though only the used parts reach the wire.
static bool EncodePacked(const MsgSendDef* def, const uint8_t* record, unsigned bytes,
                         WireBuffer* wire) {
    const unsigned id = def->cmds[0];
    if (!wire->Put16(id))
        return false;
    // Past the id, which takes four bytes here but two on the wire.
    unsigned pos = 4;
    unsigned varBytes = 0;
    unsigned maxVarBytes = 0;
    unsigned structCmd = 0;
    unsigned items = 0;
    unsigned itemStart = 0;
    unsigned itemBytes = 0;
    unsigned structMax = 0;
    unsigned cmdIndex = 1;
    // Whether the record holds n more bytes at pos.
    auto have = [&](unsigned n) { return pos <= bytes && n <= bytes - pos; };
    for (;;) {
        while (cmdIndex < def->count) {
            const MsgFieldCmd cmd = def->cmds[cmdIndex];
            const unsigned fieldCount = MSG_FIELD_COUNT_GET(cmd);
            const unsigned index = MSG_FIELD_INDEX_GET(cmd);
            if (pos >= bytes)
                return false;
            bool ok = true;
            switch (MSG_FIELD_TYPE_GET(cmd)) {
            case MSG_FIELD_DWORD:
            case MSG_FIELD_FLOAT:
            case MSG_FIELD_DWORD2:
            case MSG_FIELD_DWORD3: {
                const unsigned type = MSG_FIELD_TYPE_GET(cmd);
                const unsigned n = type == MSG_FIELD_DWORD2 ? 8 : type == MSG_FIELD_DWORD3 ? 12 : 4;
                ok = have(n) && wire->Put(record + pos, n);
                // Moves on even when the test failed; that does no harm, as a false ok returns
                // before the position is used again.
                pos += n;
                break;
            }
            case MSG_FIELD_INT:
            case MSG_FIELD_INT_ALT:
                ok = have(4) && fieldCount <= 4 && wire->Put(record + pos, fieldCount);
                pos += 4;
                break;
            case MSG_FIELD_BLOB:
            case MSG_FIELD_BLOB_ALT:
                ok = have(fieldCount) && wire->Put(record + pos, fieldCount);
                pos += fieldCount;
                break;
            case MSG_FIELD_COUNT: {
                if (!have(4))
                    return false;
                const unsigned n = ConnGetLe32(record + pos);
                pos += 4;
                maxVarBytes = fieldCount << index;
                // Has to precede the shift, so that the byte length stays within the room the
                // definition gives.
                if (n > fieldCount) {
                    AssertFail("varBytes <= maxVarBytes", __FILE__, __LINE__);
                    return false;
                }
                varBytes = n << index;
                ok = wire->Put16(n);
                break;
            }
            case MSG_FIELD_VARBLOB:
            case MSG_FIELD_VARBLOB_ALT:
                ok = have(maxVarBytes) && varBytes <= maxVarBytes && wire->Put(record + pos, varBytes);
                // Only the used bytes were written, but the position skips the full room. With
                // index 2, 3 of 10 elements put 12 bytes on the wire and move pos by 40.
                pos += maxVarBytes;
                varBytes = maxVarBytes = 0;
                break;
            case MSG_FIELD_STRING: {
                const unsigned maxBytes = fieldCount << index;
                if (!have(maxBytes))
                    return false;
                const unsigned chars = maxBytes / 2;
                unsigned strLen = 0;
                // Tests both bytes of a character one at a time, as the string may start at any
                // offset in the record. The loop ends at the edge of the room if there is no
                // terminator.
                while (strLen < chars && (record[pos + 2 * strLen] | record[pos + 2 * strLen + 1]))
                    ++strLen;
                if (!(strLen < fieldCount)) {
                    AssertFail("strLen < MSG_FIELD_COUNT_GET(*cmd)", __FILE__, __LINE__);
                    return false;
                }
                ok = wire->Put16(strLen) && wire->Put(record + pos, 2 * strLen);
                pos += maxBytes;
                break;
            }
            case MSG_FIELD_STRUCT: {
                if (!have(4))
                    return false;
                const unsigned n = ConnGetLe32(record + pos);
                pos += 4;
                if (!(n <= fieldCount)) {
                    AssertFail("structCount <= MSG_FIELD_COUNT_GET(*cmd)", __FILE__, __LINE__);
                    return false;
                }
                if (!wire->Put8(n))
                    return false;
                if (!n) {
                    // The item room behind an empty struct is neither read nor measured; setting
                    // the position to the end satisfies the final size test.
                    pos = bytes;                // the record's end
                    cmdIndex = def->count;
                    continue;
                }
                items = n;
                structMax = fieldCount;
                structCmd = cmdIndex + 1;
                itemStart = pos;
                itemBytes = 0;
                break;
            }
            default:
                AssertFail("No valid case for switch variable 'MsgField'", __FILE__, __LINE__);
                return false;
            }
            if (!ok)
                return false;
            ++cmdIndex;
        }
        if (items) {
            // Measured on the first item only. All items have the same unpacked size, because
            // variable fields take their full room.
            if (!itemBytes)
                itemBytes = pos - itemStart;
            if (items > 1) {
                --items;
                cmdIndex = structCmd;
                continue;
            }
            // Past the room of every item the record can hold.
            const uint64_t end = (uint64_t)itemStart + (uint64_t)structMax * itemBytes;
            // The record has room for the maximum number of items, used or not. With items from
            // offset 12, at most 8 of them and 6 bytes each, it must reach 60 even if two are
            // sent. The 64-bit product cannot wrap.
            if (end > bytes)
                return false;
            pos = (unsigned)end;
            items = 0;
        }
        break;
    }
    // A record longer than its definition is refused as well as a shorter one.
    return pos == bytes;
}

void MsgConnSend(MsgConn* mc, const MsgSlot* slots, unsigned count) {
    ASSERT_MSG(mc, "mc");
    ASSERT_MSG(slots, "msg");
    ASSERT_MSG(count, "count");
    if (!mc || !slots || !count)
        return;
    // A message sent before the key exchange is complete is dropped silently, not kept for later.
    // The same goes for a connection that is ending.
    if (mc->mode != MSGCONN_MODE_ENCRYPTED || mc->freeRequested)
        return;
    const unsigned id = (unsigned)slots[0];
    const MsgSendDef* def = MsgChannelGetSendDef(mc->channel, id);
    if (!def || !def->count)
        return;
    WireBuffer wire;
    if (!EncodeSlots(def, slots, count, &wire)) {
        // Nothing has reached the send buffer at this point, so only this message is lost and the
        // stream stays in step with the peer.
        MsgDefError(id);
        return;
    }
    SendWire(mc, wire);
}

void MsgConnSendPacked(MsgConn* mc, unsigned bytes, const void* record) {
    ASSERT_MSG(mc, "mc");
    ASSERT_MSG(record, "data");
    // The record must hold at least its 32-bit id, which is read below to find the definition.
    ASSERT_MSG(bytes >= sizeof(uint32_t), "bytes >= sizeof(dword)");
    if (!mc || !record || bytes < sizeof(uint32_t))
        return;
    if (mc->mode != MSGCONN_MODE_ENCRYPTED || mc->freeRequested)
        return;
    const unsigned id = ConnGetLe32((const uint8_t*)record);
    const MsgSendDef* def = MsgChannelGetSendDef(mc->channel, id);
    if (!def || !def->count)
        return;
    WireBuffer wire;
    if (!EncodePacked(def, (const uint8_t*)record, bytes, &wire)) {
        MsgDefError(id);
        return;
    }
    SendWire(mc, wire);
}

void MsgConnFlush(MsgConn* mc) {
    ASSERT(mc);
    // The connection stays linked in its flush queue, whose next flush finds sendBytes 0 and only
    // unlinks it.
    if (mc && mc->sendBytes && !mc->freeRequested)
        MsgConnSendBuffer(mc);
}

void MsgConnSetNoDelay(MsgConn* mc, bool flag) {
    ASSERT(mc);
    if (mc && mc->socket)
        SocketSetNoDelay(mc->socket, flag);
}

void MsgConnSetFlushQueue(MsgConn* mc, MsgFlushQueue* queue) {
    ASSERT(mc);
    if (!mc)
        return;
    // The old queue must not keep a connection that no longer belongs to it. Nothing is linked
    // into the new queue here: bytes already buffered wait for the next send, which queues the
    // connection, or for MsgConnFlush.
    if (mc->flushQueue != queue)
        mc->flushLink.Unlink();
    mc->flushQueue = mc->freeRequested ? nullptr : queue;
}

// ---- flush queues -----------------------------------------------------------

MsgFlushQueue* MsgFlushQueueCreate(unsigned delayMs) {
    void* block = ALLOC(sizeof(MsgFlushQueue), MEM_FLAG_ZERO);
    if (!block)
        return nullptr;
    MsgFlushQueue* queue = new (block) MsgFlushQueue();
    // The list has to know which member of a connection holds its links before SendWire adds the
    // first one.
    queue->conns.SetLinkOffset(LINK_OFFSET(MsgConn, flushLink));
    queue->delayMs = delayMs;
    // With a delay of 50 at time 1000 this stores 949, so the time left is 50 + 949 - 1000 = -1 ms
    // and the first queued message does not wait.
    queue->lastFlushMs = TimeGetMs() - delayMs - 1;     // due at once
    return queue;
}

void MsgFlushQueueDestroy(MsgFlushQueue* queue) {
    if (!queue)
        return;
    // Queued connections forget the queue, so that a later send does not
    // link them into freed memory.
    while (MsgConn* mc = queue->conns.Head()) {
        if (mc->flushQueue == queue)
            mc->flushQueue = nullptr;
        queue->conns.Unlink(mc);
    }
    queue->~MsgFlushQueue();
    FREE(queue);
}

void MsgFlushQueueFlush(MsgFlushQueue* queue) {
    ASSERT_MSG(queue, "msgQ");
    // An empty queue keeps its old flush time, so the first message after a long pause is already
    // due.
    if (!queue || queue->conns.IsEmpty())
        return;
    queue->lastFlushMs = TimeGetMs();
    // Each pass unlinks the head, so the loop ends when the list is empty. A connection whose
    // buffer went out earlier, by filling up or through MsgConnFlush, is only unlinked.
    while (MsgConn* mc = queue->conns.Head()) {
        if (mc->sendBytes)
            MsgConnSendBuffer(mc);
        queue->conns.Unlink(mc);
    }
}

float MsgFlushQueueTimeLeft(const MsgFlushQueue* queue) {
    ASSERT(queue);
    // Infinity lets a caller that takes the smallest of several waits ignore a queue with nothing
    // to send.
    if (!queue || queue->conns.IsEmpty())
        return std::numeric_limits<float>::infinity();
    // Unsigned arithmetic stays right when the millisecond counter wraps. With a delay of 50, a
    // last flush at 0xFFFFFFF0 and the time now 10, 26 ms have passed and the result is 24. The
    // cast makes an overdue queue negative.
    const int ms = (int)(queue->delayMs + queue->lastFlushMs - TimeGetMs());
    return (float)ms * 0.001f;
}

void MsgFlushQueueSetDelay(MsgFlushQueue* queue, unsigned delayMs) {
    ASSERT(queue);
    if (queue)
        queue->delayMs = delayMs;
}
