// Message connections: key exchange, stream cipher, field coding.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <limits>
#include <random>
#include <string.h>
#include <string>
#include <new>
#include <vector>

#include "base/os/win32/exe/exenet.h"
#include "base/os/win32/exe/w9x/w9xint.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "base/services/bignum.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgconn.h"
#include "net/msg/msgprop.h"
#include "net/msg/msgutil.h"
#include "support/testloginsrv.h"
#include "support/testsupport.h"

namespace {

// Runs two message connections against each other, from the key exchange to the decoding of
// fields. Most tests connect the ends in memory: Output collects the blocks a connection hands on
// in a Peer, and the test passes them to MsgConnReceive of the other end. Handler and Callback
// record what arrives in the same Peer and can refuse, throw or free the connection. Records are
// compared after Normalize has zeroed bytes without meaning. Cipher state advances with each byte,
// so blocks must be delivered once and in order. The last test repeats the exchange over loopback
// sockets.
#define F(type, index, count) MSG_FIELD_CMD(MSG_FIELD_##type, index, count)

typedef std::vector<uint8_t> Bytes;

const unsigned kProto = 0x51;
// Its address is the owner key of the server's channel. Both ends live in one process and use the
// same protocol, so without different owners their rows would land in one channel.
const char s_serverOwner = 0;

// Fixed seeds make the keys of both ends the same on every run. ServerStream depends on this: its
// recorded bytes are read later by other clients.
const uint8_t kClientSeed[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
const uint8_t kServerSeed[20] = {0xA0, 0x51, 0x17, 0x33, 0x08, 0xEE, 0x42, 0x19, 0x7C, 0x64,
                                 0x2B, 0x90, 0xD1, 0x05, 0x6A, 0xC3, 0x3E, 0x88, 0xF4, 0x11};

// Server to client.
const MsgFieldCmd kS1[] = {1, F(DWORD, 0, 0), F(FLOAT, 0, 0), F(DWORD2, 0, 0), F(DWORD3, 0, 0),
                           F(INT, 0, 2), F(INT_ALT, 0, 3), F(BLOB, 0, 5), F(BLOB_ALT, 0, 3)};
// The first variable field has room for 8 elements of 2 bytes, 16 in all, and the second for 4000
// bytes, which is above the small field limit and so can go from server to client.
const MsgFieldCmd kS2[] = {2, F(COUNT, 1, 8), F(VARBLOB, 0, 0), F(STRING, 1, 40), F(COUNT, 0, 4000),
                           F(VARBLOB_ALT, 0, 0)};
// An item takes 4 + 40 + 4 + 12 = 60 bytes unpacked. The struct runs to the end of the message, so
// the dword has to stand in front of it.
const MsgFieldCmd kS3[] = {3, F(DWORD, 0, 0), F(STRUCT, 0, 4), F(INT, 0, 1), F(STRING, 1, 20),
                           F(COUNT, 2, 3), F(VARBLOB, 0, 0)};
const MsgFieldCmd kS4[] = {4};
const MsgFieldCmd kS5[] = {5, F(STRING, 1, 20)};
// Client to server.
const MsgFieldCmd kC10[] = {10, F(DWORD, 0, 0), F(STRING, 1, 32), F(COUNT, 0, 100), F(VARBLOB, 0, 0)};
const MsgFieldCmd kC11[] = {11, F(STRUCT, 0, 3), F(DWORD, 0, 0), F(INT, 0, 2)};
// On the wire the id takes 2 bytes, and 2 + 3 * 486 = 1460 fills one segment exactly. Each blob
// stays below the 512 bytes a client may send in one field.
const MsgFieldCmd kC12[] = {12, F(BLOB, 0, 486), F(BLOB, 0, 486), F(BLOB, 0, 486)};  // 1460 wire bytes
// The same message with one more byte, so that 1461 bytes spill over a full segment.
const MsgFieldCmd kC13[] = {13, F(BLOB, 0, 486), F(BLOB, 0, 486), F(BLOB, 0, 486), F(INT, 0, 1)};

struct Def { const MsgFieldCmd* cmds; unsigned count; };
// Counts the elements with sizeof, so it needs the array itself; a pointer would give a wrong
// count.
#define DEF(a) Def{a, (unsigned)(sizeof(a) / sizeof(a[0]))}

// Ids differ across both directions, so the id alone finds the definition. An unknown id gives a
// null definition, which Normalize does not expect.
Def FindDef(unsigned id) {
    const Def defs[] = {DEF(kS1), DEF(kS2), DEF(kS3), DEF(kS4), DEF(kS5),
                        DEF(kC10), DEF(kC11), DEF(kC12), DEF(kC13)};
    for (const Def& d : defs)
        if (d.cmds[0] == id)
            return d;
    return Def{nullptr, 0};
}

// Copies the bytes because the position inside a message need not be aligned for a 32-bit read.
uint32_t Get32(const uint8_t* p) { uint32_t v; memcpy(&v, p, 4); return v; }

// The unpacked message with the bytes the decoder leaves as they were (past a
// string's terminator, past a variable field's elements, past the items)
// zeroed, so that records can be compared.
Bytes Normalize(const void* msg) {
    const uint8_t* in = (const uint8_t*)msg;
    const Def def = FindDef(Get32(in));
    // Uses the receive limit for both directions, as the larger one accepts every definition
    // above.
    const unsigned size = MsgDefValidate(def.cmds, def.count, MSG_MAX_RECV_FIELD_BYTES);
    Bytes out(in, in + size);
    // pos walks through the unpacked record behind the id. varBytes remembers the size given by
    // the last count, items the struct items still to do, and structCmd the first field of an
    // item.
    unsigned pos = 4, varBytes = 0, items = 0, structCmd = 0;
    for (unsigned i = 1; i < def.count; ++i) {
        const MsgFieldCmd cmd = def.cmds[i];
        const unsigned count = MSG_FIELD_COUNT_GET(cmd), index = MSG_FIELD_INDEX_GET(cmd);
        switch (MSG_FIELD_TYPE_GET(cmd)) {
        case MSG_FIELD_DWORD2: pos += 8; break;
        case MSG_FIELD_DWORD3: pos += 12; break;
        case MSG_FIELD_BLOB: case MSG_FIELD_BLOB_ALT: pos += count; break;
        case MSG_FIELD_COUNT: varBytes = Get32(&out[pos]) << index; pos += 4; break;
        case MSG_FIELD_VARBLOB: case MSG_FIELD_VARBLOB_ALT: {
            // The maximum is in the command word just in front, since validation accepts a
            // variable field only directly after its count.
            const unsigned maxBytes = MSG_FIELD_COUNT_GET(def.cmds[i - 1]) << MSG_FIELD_INDEX_GET(def.cmds[i - 1]);
            memset(&out[pos + varBytes], 0, maxBytes - varBytes);
            pos += maxBytes;
            break;
        }
        case MSG_FIELD_STRING: {
            // Counts code units up to the first zero pair. Everything from there to the end of the
            // field is cleared, so old buffer contents behind the terminator cannot make equal
            // strings differ.
            unsigned n = 0;
            while (out[pos + 2 * n] | out[pos + 2 * n + 1]) ++n;
            memset(&out[pos + 2 * n], 0, 2 * count - 2 * n);
            pos += 2 * count;
            break;
        }
        case MSG_FIELD_STRUCT:
            // Without items the index jumps past the last field, which ends the loop; the room for
            // items is then cleared as a whole below.
            items = Get32(&out[pos]);
            pos += 4;
            structCmd = i + 1;
            if (!items) i = def.count;
            break;
        // Dwords, floats and both int types take 4 bytes here, even an int that has just 1 to 3
        // bytes on the wire.
        default: pos += 4; break;
        }
        // After the last field the loop goes back to the first field of the item; the - 1 makes up
        // for the ++i. With 3 items it goes back twice, at 3 and at 2, and stops at 1, so the
        // fields are walked three times.
        if (i + 1 == def.count && items > 1) { --items; i = structCmd - 1; }
    }
    // Clears the room of the items not present, including the extra one the receive size contains.
    memset(out.data() + pos, 0, size - pos);
    return out;
}

// One end of an in-memory pair: what it hands on, what it received.
struct Peer {
    std::vector<Bytes> blocks;          // output blocks in order
    std::vector<Bytes> msgs;            // normalized received messages
    std::vector<unsigned> callbackCodes;
    // 1 accepts the key exchange and 0 refuses it.
    int callbackResult = 1;
    unsigned refuseId = 0;              // the handler refuses this id
    unsigned throwId = 0;               // the handler throws std::bad_alloc on this id
    bool throwInCallback = false;       // the callback throws std::bad_alloc
    // The handler of endId (or the callback, with endInCallback) frees *self
    // and clears it, as an owner that drops its connection would.
    unsigned endId = 0;
    bool endInCallback = false;
    // Points to the variable of the test and not to the connection, so the test's own pointer
    // becomes null and is not freed a second time.
    MsgConn** self = nullptr;
    void EndSelf() {
        MsgConnFree(*self, 0, 0);
        *self = nullptr;
    }
    // Joins the waiting blocks and empties the list, so a later check of blocks sees just what was
    // handed on since.
    Bytes Take() {
        Bytes all;
        for (const Bytes& b : blocks) all.insert(all.end(), b.begin(), b.end());
        blocks.clear();
        return all;
    }
};

void Output(void* param, const void* data, unsigned bytes) {
    // The bytes are copied into the Peer at once, so the test can deliver them after the call has
    // returned.
    const uint8_t* p = (const uint8_t*)data;
    ((Peer*)param)->blocks.emplace_back(p, p + bytes);
}

int Callback(void* user, unsigned code) {
    Peer* peer = (Peer*)user;
    // Recorded before the callback throws or frees, so the tests can tell that it ran in those
    // cases too.
    peer->callbackCodes.push_back(code);
    if (peer->throwInCallback)
        throw std::bad_alloc();
    if (peer->endInCallback)
        peer->EndSelf();
    return peer->callbackResult;
}

// The order matters: the message is copied and its id read before EndSelf, because the message may
// lie in memory that goes away with the connection. What follows uses just the id and the Peer,
// which belongs to the test.
int Handler(const void* msg, void* user) {
    Peer* peer = (Peer*)user;
    peer->msgs.push_back(Normalize(msg));
    const unsigned id = Get32((const uint8_t*)msg);
    if (id == peer->endId)
        peer->EndSelf();
    if (id == peer->throwId)
        throw std::bad_alloc();
    // A refusal is the return value 0, and the receive then drops the connection.
    return id == peer->refuseId ? 0 : 1;
}

void RegisterChannels() {
    static bool done = false;
    // The channels stay registered for the whole run. A second registration would find the ids
    // taken and raise assertions.
    if (done) return;
    done = true;
    const MsgSendDef clientSend[] = {{kC10, DEF(kC10).count}, {kC11, DEF(kC11).count},
                                     {kC12, DEF(kC12).count}, {kC13, DEF(kC13).count}};
    const MsgRecvDef clientRecv[] = {{kS1, DEF(kS1).count, Handler}, {kS2, DEF(kS2).count, Handler},
                                     {kS3, DEF(kS3).count, Handler}, {kS4, DEF(kS4).count, Handler},
                                     {kS5, DEF(kS5).count, Handler}};
    const MsgSendDef serverSend[] = {{kS1, DEF(kS1).count}, {kS2, DEF(kS2).count}, {kS3, DEF(kS3).count},
                                     {kS4, DEF(kS4).count}, {kS5, DEF(kS5).count}};
    const MsgRecvDef serverRecv[] = {{kC10, DEF(kC10).count, Handler}, {kC11, DEF(kC11).count, Handler},
                                     {kC12, DEF(kC12).count, Handler}, {kC13, DEF(kC13).count, Handler}};
    // The client's channel has no owner, which gives it the small send limit and the large receive
    // limit; the server's has an owner and gets the reverse.
    MsgChannelRegister(kProto, nullptr, clientSend, 4, clientRecv, 5);
    MsgChannelRegister(kProto, &s_serverOwner, serverSend, 5, serverRecv, 4);
}

// There is no socket, so what the connection sends goes to Output with the Peer as its parameter.
// The hello is handed on during creation and has to be taken before other output is examined.
MsgConn* CreateClient(Peer* peer, const uint8_t* seed = kClientSeed) {
    RegisterChannels();
    unsigned blockBytes = 0;
    const void* block = MsgGetKeyExchangeBlock(&blockBytes);
    MsgConnOptions options = {nullptr, 0, nullptr, Output, peer};
    return MsgConnCreateEx(nullptr, kProto, Callback, blockBytes, block, 20, seed, &options);
}

MsgConn* CreateServer(Peer* peer) {
    RegisterChannels();
    unsigned blockBytes = 0;
    const void* block = MsgGetKeyExchangeBlock(&blockBytes);
    // The server differs from the client in two ways: it names its owner and it brings the secret
    // that belongs to the public value in the key block.
    MsgConnOptions options = {&s_serverOwner, sizeof(kTestServerSecret), kTestServerSecret, Output, peer};
    return MsgConnCreateEx(nullptr, kProto, Callback, blockBytes, block, 20, kServerSeed, &options);
}

// A client and a server that have exchanged keys.
struct Pair {
    // The connections keep the addresses of these two, so a Pair must stay where it was built.
    Peer cp, sp;
    MsgConn* client = nullptr;
    MsgConn* server = nullptr;
    Bytes hello, keyPacket;
    // Uses EXPECT because the ASSERT macros return from the function, which a constructor does not
    // allow. After the second receive both ends are encrypted.
    Pair() {
        client = CreateClient(&cp);
        server = CreateServer(&sp);
        hello = cp.Take();
        EXPECT_EQ(1, MsgConnReceive(server, hello.data(), (unsigned)hello.size(), &sp));
        keyPacket = sp.Take();
        EXPECT_EQ(1, MsgConnReceive(client, keyPacket.data(), (unsigned)keyPacket.size(), &cp));
    }
    ~Pair() {
        // Tests that let a handler free the client leave null here.
        if (client) MsgConnFree(client, 0, 0);
        if (server) MsgConnFree(server, 0, 0);
    }
    // Plaintext bytes encrypted as the server's next output.
    Bytes ServerCipher(const Bytes& plain) {
        Bytes out(plain.size());
        MsgCipherCrypt(&server->sendCipher, out.data(), plain.data(), (unsigned)plain.size());
        return out;
    }
};

// Unpacked records built field by field.
struct Rec {
    // The calls append to b and return the record, so a message reads as a chain of its fields.
    Bytes b;
    Rec& u32(uint32_t v) { b.insert(b.end(), (uint8_t*)&v, (uint8_t*)&v + 4); return *this; }
    Rec& raw(const void* p, size_t n) { b.insert(b.end(), (const uint8_t*)p, (const uint8_t*)p + n); return *this; }
    Rec& zeros(size_t n) { b.insert(b.end(), n, 0); return *this; }
    // Writes a string field of count code units, padded with zeros. L"one" in 20 units gives 6
    // bytes of text and 34 of zeros. The text must be shorter than count, or no terminator is
    // left.
    Rec& str(const wchar_t* text, unsigned count) {
        const size_t n = wcslen(text);
        raw(text, 2 * n);
        return zeros(2 * (count - n));
    }
};

// The server's messages of the stream tests, as unpacked records; bigBytes
// elements in the large variable field.
std::vector<Bytes> ServerRecords(unsigned bigBytes = 4000) {
    std::vector<Bytes> recs;
    float f = 1.5f;
    // The two int values fill their wire sizes of 2 and 3 bytes, and a byte lost in coding would
    // change them.
    recs.push_back(Rec().u32(1).u32(0xDEADBEEF).raw(&f, 4).u32(1).u32(2).u32(3).u32(4).u32(5)
                       .u32(0xBEEF).u32(0xABCDEF).raw("hello", 5).raw("xyz", 3).b);
    Bytes big(4000);
    // A pattern in which neighbouring bytes differ, so data moved by one byte shows up.
    for (size_t i = 0; i < big.size(); ++i) big[i] = (uint8_t)(i * 7 + 1);
    // 3 elements of 2 bytes use 6 of 16 bytes and the rest is padding. The string has 39 code
    // units, so it fills its field of 40 together with the terminator.
    recs.push_back(Rec().u32(2).u32(3).raw("\x01\x02\x03\x04\x05\x06", 6).zeros(10)
                       .str(L"a text of forty code units, nearly full", 40).u32(bigBytes).raw(big.data(), bigBytes)
                       .zeros(4000 - bigBytes).b);
    Rec three;
    // Three of four possible items. Item i carries i words, so the variable field is empty in the
    // first and holds 8 of 12 bytes in the last. The names cover a short, an empty and a full
    // string.
    three.u32(3).u32(77).u32(3);
    const wchar_t* names[] = {L"one", L"", L"nineteen characters"};
    for (unsigned i = 0; i < 3; ++i) {
        uint32_t words[3] = {i, i * 100, i + 7};
        three.u32(i + 1).str(names[i], 20).u32(i).raw(words, 4 * i).zeros(12 - 4 * i);
    }
    three.zeros(1 * (4 + 40 + 4 + 12));     // the fourth item's room
    recs.push_back(three.b);
    recs.push_back(Rec().u32(4).b);
    // A struct without items still takes its full room in the unpacked record.
    recs.push_back(Rec().u32(3).u32(5).u32(0).zeros(4 * (4 + 40 + 4 + 12)).b);   // no items
    recs.push_back(Rec().u32(5).str(L"", 20).b);
    return recs;
}

// The records as the receiver sees them: struct records carry room for one
// more item than the sender's.
Bytes Received(const Bytes& sent) {
    const Def def = FindDef(Get32(sent.data()));
    Bytes r = sent;
    // Adds the room for the extra item, filled with zeros: message 3 grows from 252 to 312 bytes.
    // Messages without a struct keep their size.
    r.resize(MsgDefValidate(def.cmds, def.count, MSG_MAX_RECV_FIELD_BYTES), 0);
    return Normalize(r.data());
}

// Lines logged since the queue was opened that contain text.
unsigned LoggedLines(LogQueue* queue, const wchar_t* text) {
    unsigned n = 0;
    int severity;
    // Reading takes the lines out of the queue, so a second count on the same queue sees just
    // newer lines. A test that looks for two texts needs two queues.
    while (const wchar_t* line = LogQueueRead(queue, &severity))
        if (wcsstr(line, text)) ++n;
    return n;
}

// ---- keys and cipher ----------------------------------------------------------

TEST(SvcMsgConnKeys, GroupIsASafePrimeWithGeneratorOfPrimeOrder) {
    unsigned bytes = 0;
    const MsgKeyExchangeBlock* block = (const MsgKeyExchangeBlock*)MsgGetKeyExchangeBlock(&bytes);
    // Two numbers of 64 bytes and 8 bytes for the version and the generator.
    ASSERT_EQ(136u, bytes);
    EXPECT_EQ(1u, block->version);
    EXPECT_EQ(2u, block->generator);
    // The numbers are stored with the lowest byte first, so byte 63 holds the top bit.
    EXPECT_EQ(0x80, block->prime[63] & 0x80);       // 512 bits

    CBignum p(64, block->prime), B(64, block->serverPublic), b(64, kTestServerSecret);
    CBignum one(1), g(block->generator), pm1, q, r;
    uint8_t pm1Bytes[64];
    memcpy(pm1Bytes, block->prime, 64);
    // p is odd, so clearing the lowest bit gives p - 1 without a subtraction.
    pm1Bytes[0] &= 0xFE;
    BignumSetBytes(&pm1, 64, pm1Bytes);
    // q = (p - 1) / 2; the test wants p and q both prime.
    BignumShiftRight(&q, pm1, 1);
    uint8_t qm1Bytes[64] = {};
    unsigned qn = 0;
    const Val* qDigits = BignumGetData(q, &qn);
    ASSERT_EQ(64u, qn);
    memcpy(qm1Bytes, qDigits, qn);
    // Checked first, because clearing the bit below gives q - 1 just for an odd q.
    ASSERT_EQ(1, qm1Bytes[0] & 1);
    qm1Bytes[0] &= 0xFE;
    CBignum qm1(64, qm1Bytes);
    // For a prime p, a to the power p - 1 leaves 1. A composite number passes this for four bases
    // only in rare cases, so it is strong evidence but no proof.
    for (Val base : {2u, 3u, 5u, 7u}) {            // Fermat witnesses for p and q
        CBignum a(base);
        BignumModExp(&r, a, pm1, p);
        EXPECT_EQ(0, BignumCompare(r, one)) << base;
        BignumModExp(&r, a, qm1, q);
        EXPECT_EQ(0, BignumCompare(r, one)) << base;
    }
    // The order of g divides q, and since q is prime and g is not 1, it is q itself.
    BignumModExp(&r, g, q, p);                      // g has order q
    EXPECT_EQ(0, BignumCompare(r, one));
    // Ties the two constants together: a new public value in the key block needs the matching
    // secret in the test support code.
    BignumModExp(&r, g, b, p);                      // B belongs to the server's b
    EXPECT_EQ(0, BignumCompare(r, B));
}

// Flips every one of the 160 key bits in turn and expects all five 32-bit words of the result to
// change. A word that ignored a key bit would carry less of the key.
TEST(SvcMsgConnKeys, MixingStepDependsOnEveryKeyBit) {
    // All zeros, mixed values and all ones: the two uniform keys would show a step that does
    // nothing at the extremes.
    const uint8_t keys[3][20] = {{0}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
                                 {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                  0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    for (const auto& key : keys) {
        uint8_t base[20];
        memcpy(base, key, 20);
        MsgCipherMixKey(base);
        EXPECT_NE(0, memcmp(base, key, 20));
        std::vector<Bytes> seen{Bytes(base, base + 20)};
        for (unsigned bit = 0; bit < 160; ++bit) {
            uint8_t flipped[20];
            memcpy(flipped, key, 20);
            // bit / 8 picks the byte and bit % 8 the position in it; bit 13 is bit 5 of byte 1.
            flipped[bit / 8] ^= (uint8_t)(1 << (bit % 8));
            MsgCipherMixKey(flipped);
            unsigned changedWords = 0;
            for (unsigned w = 0; w < 5; ++w)
                changedWords += memcmp(flipped + 4 * w, base + 4 * w, 4) != 0;
            EXPECT_EQ(5u, changedWords) << "bit " << bit;
            seen.emplace_back(flipped, flipped + 20);
        }
        // After sorting, equal neighbours would be moved out by unique. An unchanged end means
        // that all 161 results differ.
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen.end(), std::unique(seen.begin(), seen.end()));
    }
}

TEST(SvcMsgConnKeys, CipherRoundTripAndLongKey) {
    // The remaining 17 bytes are zero, which is what a 3-byte key must be padded to.
    const uint8_t key[20] = {9, 8, 7};
    MsgCipher a, b;
    MsgCipherInit(&a, 3, key);                      // short keys are zero-padded
    MsgCipherInit(&b, 20, key);
    const char text[] = "plain text crossing the wire";
    uint8_t enc[sizeof(text)], dec[sizeof(text)];
    MsgCipherCrypt(&a, enc, text, 10);              // i and j carry over between calls
    MsgCipherCrypt(&a, enc + 10, text + 10, sizeof(text) - 10);
    EXPECT_NE(0, memcmp(enc, text, sizeof(text)));
    // Encrypting and decrypting are the same operation. One call here undoes two calls above, so
    // the split between calls has no effect on the key stream.
    MsgCipherCrypt(&b, dec, enc, sizeof(text));
    EXPECT_EQ(0, memcmp(dec, text, sizeof(text)));

    AssertCapture capture;
    // One byte too long, with the first 20 the same as in key. After the cut the cipher must
    // decode the text made with the short key.
    uint8_t longKey[21] = {9, 8, 7};
    MsgCipher c;
    MsgCipherInit(&c, 21, longKey);                 // cut to 20
    EXPECT_TRUE(capture.saw("init"));
    MsgCipherInit(&b, 20, key);
    MsgCipherCrypt(&c, dec, enc, sizeof(text));
    EXPECT_EQ(0, memcmp(dec, text, sizeof(text)));
}

// ---- handshake ------------------------------------------------------------------

TEST(SvcMsgConnPair, KeyExchangeAndMessagesInBothDirections) {
    Pair pair;
    // Hello: {0, L + 2, A} with L a multiple of 4 up to 64; key packet {1, 22, V}.
    ASSERT_GE(pair.hello.size(), 6u);
    EXPECT_EQ(0, pair.hello[0]);
    // The second byte is the size of the whole packet, with the type and the size byte counted in.
    EXPECT_EQ(pair.hello.size(), pair.hello[1]);
    EXPECT_EQ(0u, (pair.hello.size() - 2) % 4);
    EXPECT_LE(pair.hello.size(), 66u);
    ASSERT_EQ(22u, pair.keyPacket.size());
    EXPECT_EQ(1, pair.keyPacket[0]);
    EXPECT_EQ(22, pair.keyPacket[1]);
    EXPECT_EQ(MSGCONN_MODE_ENCRYPTED, pair.client->mode);
    EXPECT_EQ(MSGCONN_MODE_ENCRYPTED, pair.server->mode);
    // One call per end, with code 0 for a completed key exchange.
    EXPECT_EQ(std::vector<unsigned>{0}, pair.cp.callbackCodes);
    EXPECT_EQ(std::vector<unsigned>{0}, pair.sp.callbackCodes);

    // Client to server: field-pointer form and unpacked form.
    const uint8_t blob[5] = {10, 20, 30, 40, 50};
    const wchar_t* text = L"client text";
    // One slot per field: numbers stand in the slot itself, text and variable data as pointers.
    // The 5 is the count for the blob that follows.
    const MsgSlot slots[] = {10, 0x01020304, (MsgSlot)text, 5, (MsgSlot)blob};
    MsgConnSend(pair.client, slots, 5);
    // For a struct the slots hold the number of items and then the fields of each item in turn:
    // two items of two fields make 6 slots with the id and the count.
    const MsgSlot items[] = {11, 2, 100, 0x1234, 200, 0xFFFF};
    MsgConnSend(pair.client, items, 6);
    // The same message as a ready record. Three items of 8 bytes plus id and count make 32 bytes,
    // the full size for the sender.
    const Bytes packed = Rec().u32(11).u32(3).u32(1).u32(2).u32(3).u32(4).u32(5).u32(6).b;
    MsgConnSendPacked(pair.client, (unsigned)packed.size(), packed.data());
    EXPECT_TRUE(pair.cp.blocks.empty());            // gathered until flushed
    MsgConnFlush(pair.client);
    // All three messages leave in one block.
    ASSERT_EQ(1u, pair.cp.blocks.size());
    Bytes wire = pair.cp.Take();
    EXPECT_EQ(1, MsgConnReceive(pair.server, wire.data(), (unsigned)wire.size(), &pair.sp));
    ASSERT_EQ(3u, pair.sp.msgs.size());
    // The 95 zeros fill the variable field to its 100 bytes.
    EXPECT_EQ(Received(Rec().u32(10).u32(0x01020304).str(text, 32).u32(5).raw(blob, 5).zeros(95).b),
              pair.sp.msgs[0]);
    // The 8 zeros stand for the third item, which was not sent; Received adds the extra one.
    EXPECT_EQ(Received(Rec().u32(11).u32(2).u32(100).u32(0x1234).u32(200).u32(0xFFFF).zeros(8).b),
              pair.sp.msgs[1]);
    EXPECT_EQ(Received(packed), pair.sp.msgs[2]);

    // Server to client: every field type.
    const std::vector<Bytes> recs = ServerRecords();
    for (const Bytes& rec : recs)
        MsgConnSendPacked(pair.server, (unsigned)rec.size(), rec.data());
    MsgConnFlush(pair.server);
    wire = pair.sp.Take();
    EXPECT_EQ(1, MsgConnReceive(pair.client, wire.data(), (unsigned)wire.size(), &pair.cp));
    // Checked before the loop, which reads one received message for each record.
    ASSERT_EQ(recs.size(), pair.cp.msgs.size());
    for (size_t i = 0; i < recs.size(); ++i)
        EXPECT_EQ(Received(recs[i]), pair.cp.msgs[i]) << "message " << i;
}

TEST(SvcMsgConnPair, SendBeforeKeyExchangeSendsNothing) {
    Peer cp;
    MsgConn* client = CreateClient(&cp);
    ASSERT_TRUE(client);
    cp.Take();                                      // the hello
    // Message 11 with no items, the shortest form of a struct message.
    const MsgSlot items[] = {11, 0};
    MsgConnSend(client, items, 2);
    MsgConnFlush(client);
    EXPECT_TRUE(cp.blocks.empty());
    // The message is dropped and not kept for later: before the exchange there is no key to
    // encrypt it with.
    EXPECT_EQ(0u, client->sendBytes);
    MsgConnFree(client, 0, 0);
}

TEST(SvcMsgConnPair, SendBufferHandsOnFullSegments) {
    Pair pair;
    // The record has 4 bytes of id and the wire form 2, so 1462 unpacked bytes become 1460.
    Bytes rec = Rec().u32(12).zeros(3 * 486).b;
    MsgConnSendPacked(pair.client, (unsigned)rec.size(), rec.data());      // 1460 wire bytes
    // A segment that is exactly full goes out at once, without a flush, and leaves the buffer
    // empty.
    ASSERT_EQ(1u, pair.cp.blocks.size());
    EXPECT_EQ(1460u, pair.cp.blocks[0].size());
    EXPECT_EQ(0u, pair.client->sendBytes);
    rec = Rec().u32(13).zeros(3 * 486).u32(9).b;                          // 1461
    MsgConnSendPacked(pair.client, (unsigned)rec.size(), rec.data());
    ASSERT_EQ(2u, pair.cp.blocks.size());
    EXPECT_EQ(1460u, pair.cp.blocks[1].size());
    // The first 1460 bytes have gone and the last byte waits for the flush.
    EXPECT_EQ(1u, pair.client->sendBytes);
    MsgConnFlush(pair.client);
    Bytes wire = pair.cp.Take();
    // 1460 + 1461, with nothing lost or sent twice at the segment limits.
    ASSERT_EQ(2921u, wire.size());
    EXPECT_EQ(1, MsgConnReceive(pair.server, wire.data(), (unsigned)wire.size(), &pair.sp));
    ASSERT_EQ(2u, pair.sp.msgs.size());
    // The int is the byte that was left over for the flush, so its value shows that the message
    // was joined correctly across the two blocks.
    EXPECT_EQ(9u, Get32(&pair.sp.msgs[1][4 + 3 * 486]));
}

TEST(SvcMsgConnPair, FlushQueueSendsQueuedConnections) {
    Pair pair;
    MsgFlushQueue* queue = MsgFlushQueueCreate(16);
    // With nothing queued there is nothing to wait for, and a caller may sleep without limit.
    EXPECT_EQ(std::numeric_limits<float>::infinity(), MsgFlushQueueTimeLeft(queue));
    MsgConnSetFlushQueue(pair.client, queue);
    const MsgSlot items[] = {11, 0};
    MsgConnSend(pair.client, items, 2);
    // Sending links the connection into the queue; the flush sends its bytes and unlinks it.
    EXPECT_TRUE(pair.client->flushLink.IsLinked());
    EXPECT_LT(MsgFlushQueueTimeLeft(queue), 0.0f);  // a new queue is due at once
    MsgFlushQueueFlush(queue);
    EXPECT_EQ(1u, pair.cp.blocks.size());
    EXPECT_FALSE(pair.client->flushLink.IsLinked());
    EXPECT_EQ(std::numeric_limits<float>::infinity(), MsgFlushQueueTimeLeft(queue));
    MsgConnSend(pair.client, items, 2);
    MsgFlushQueueDestroy(queue);                    // unlinks, sends nothing
    EXPECT_FALSE(pair.client->flushLink.IsLinked());
    // The connection must forget a destroyed queue, or the next send would link into freed memory.
    EXPECT_EQ(nullptr, pair.client->flushQueue);
    EXPECT_EQ(1u, pair.cp.blocks.size());
    MsgConnSend(pair.client, items, 2);             // no queue any more
    EXPECT_FALSE(pair.client->flushLink.IsLinked());
}

// result is what MsgConnReceive returns: 1 keeps the connection, be it waiting or done, and 0
// means dropped.
struct HandshakeCase {
    const char* what;
    Bytes input;
    int callbackResult;
    int result;
    std::vector<unsigned> codes;        // callback calls
};

TEST(SvcMsgConnHandshake, BadOrRefusedHandshakesDropWithALogLine) {
    // A well-formed key packet: type 1, size 22 and 20 bytes of value.
    const Bytes key22 = [] { Bytes b(22, 0x5A); b[0] = 1; b[1] = 22; return b; }();
    // The code of a refusal has its lowest byte first: 0x39, 0x30 is 0x3039, which is 12345. A
    // wrong size is refused as soon as the size byte is there, without waiting for the rest, while
    // a correct size with missing bytes waits.
    const HandshakeCase cases[] = {
        {"key packet too short", {1, 21, 0, 0}, 1, 0, {}},
        {"key packet too long", {1, 23}, 1, 0, {}},
        {"refusal", {2, 6, 0x39, 0x30, 0, 0}, 1, 0, {12345}},
        {"refusal with trailing bytes", {2, 8, 7, 0, 0, 0, 1, 2}, 1, 0, {7}},
        {"refusal too short", {2, 5, 1, 0, 0}, 1, 0, {}},
        {"hello from the server", {0, 6, 1, 2, 3, 4}, 1, 0, {}},
        {"unknown type", {3, 2}, 1, 0, {}},
        {"size zero", {1, 0}, 1, 0, {}},
        {"owner refuses after the key", key22, 0, 0, {0}},
        {"key packet in pieces waits", {1, 22, 1, 2, 3}, 1, 1, {}},
        {"one byte waits", {1}, 1, 1, {}},
    };
    for (const HandshakeCase& c : cases) {
        SCOPED_TRACE(c.what);
        LogQueue* log = LogQueueOpen(0);
        Peer cp;
        cp.callbackResult = c.callbackResult;
        MsgConn* client = CreateClient(&cp);
        ASSERT_TRUE(client);
        EXPECT_EQ(c.result, MsgConnReceive(client, c.input.data(), (unsigned)c.input.size(), &cp));
        EXPECT_EQ(c.codes, cp.callbackCodes);
        if (!c.result) {
            // One line per dropped connection, neither none nor several.
            EXPECT_EQ(1u, LoggedLines(log, L"MsgConn: "));
            // A packet that would be accepted on a new connection no longer helps once the
            // connection is dropped.
            EXPECT_EQ(0, MsgConnReceive(client, key22.data(), 22, &cp));    // stays dropped
            // The row where the owner refuses after a good key is left out by putting 0 in place
            // of the mode.
            EXPECT_NE(MSGCONN_MODE_ENCRYPTED, c.callbackResult ? client->mode : 0u);
        }
        // Dropping does not free the connection; that stays with the owner.
        MsgConnFree(client, 0, 0);
        LogQueueClose(log);
    }
}

TEST(SvcMsgConnHandshake, UnusableKeyBlockCreatesNoConnection) {
    RegisterChannels();
    unsigned bytes = 0;
    MsgKeyExchangeBlock block;
    // Works on a copy, because the shared block serves the other tests as well.
    memcpy(&block, MsgGetKeyExchangeBlock(&bytes), sizeof(block));
    LogQueue* log = LogQueueOpen(0);
    // One byte short of the size the block must have.
    EXPECT_EQ(nullptr, MsgConnCreate(nullptr, kProto, Callback, 135, &block, 20, kClientSeed));
    block.version = 2;
    EXPECT_EQ(nullptr, MsgConnCreate(nullptr, kProto, Callback, 136, &block, 20, kClientSeed));
    block.version = 1;
    memset(block.serverPublic, 0, sizeof(block.serverPublic));
    block.serverPublic[0] = 1;                      // B = 1: the secret would be 1
    EXPECT_EQ(nullptr, MsgConnCreate(nullptr, kProto, Callback, 136, &block, 20, kClientSeed));
    // The three failures above log one line each. Creating with a protocol nobody registered comes
    // after this count and gives null too.
    EXPECT_EQ(3u, LoggedLines(log, L"MsgConn: unusable key-exchange block"));
    EXPECT_EQ(nullptr, MsgConnCreate(nullptr, 0x5F, Callback, 136, MsgGetKeyExchangeBlock(&bytes), 0, nullptr));
    LogQueueClose(log);
}

TEST(SvcMsgConnHandshake, ServerChecksTheClientHello) {
    // The rows fail on the size, on the value and on the type. A = 1 is refused because any power
    // of 1 is 1, so the shared secret would be known to everyone.
    const Bytes hellos[] = {
        {0, 2},                                     // no value
        {0, 7, 1, 2, 3, 4, 5},                      // not whole digits
        {0, 6, 1, 0, 0, 0},                         // A = 1
        {1, 22},                                    // not a hello
    };
    for (const Bytes& hello : hellos) {
        LogQueue* log = LogQueueOpen(0);
        Peer sp;
        MsgConn* server = CreateServer(&sp);
        ASSERT_TRUE(server);
        EXPECT_EQ(0, MsgConnReceive(server, hello.data(), (unsigned)hello.size(), &sp));
        // The server must judge the hello before it answers; a key packet sent first could not be
        // taken back.
        EXPECT_TRUE(sp.blocks.empty());             // no key packet
        EXPECT_EQ(1u, LoggedLines(log, L"MsgConn: "));
        MsgConnFree(server, 0, 0);
        LogQueueClose(log);
    }
}

// ---- decoder ----------------------------------------------------------------

// Everything the server hands on in one session: key packet, then messages.
struct ServerStream {
    Bytes bytes;
    std::vector<Bytes> expected;
    ServerStream() {
        Peer cp, sp;
        // Needed just for its hello. Any client made later with the same seed has the same keys,
        // so it can read the recorded bytes as if they were meant for it.
        MsgConn* client = CreateClient(&cp);
        MsgConn* server = CreateServer(&sp);
        Bytes hello = cp.Take();
        MsgConnReceive(server, hello.data(), (unsigned)hello.size(), &sp);
        // 60 bytes in the large field instead of 4000 keep the stream short, since the split test
        // decodes it again for each of its bytes.
        for (const Bytes& rec : ServerRecords(60)) {
            MsgConnSendPacked(server, (unsigned)rec.size(), rec.data());
            expected.push_back(Received(rec));
        }
        MsgConnFlush(server);
        bytes = sp.Take();
        MsgConnFree(client, 0, 0);
        MsgConnFree(server, 0, 0);
    }
};

TEST(SvcMsgConnDecode, SplitAtEveryByteGivesTheSameMessages) {
    const ServerStream stream;
    const unsigned n = (unsigned)stream.bytes.size();
    ASSERT_GT(n, 300u);
    // Runs from 0 to n inclusive, so an empty first and an empty second piece are covered too.
    for (unsigned split = 0; split <= n; ++split) {
        Peer cp;
        MsgConn* client = CreateClient(&cp);
        ASSERT_EQ(1, MsgConnReceive(client, stream.bytes.data(), split, &cp)) << split;
        // What has arrived whole has been handed on, in order, exactly once.
        ASSERT_LE(cp.msgs.size(), stream.expected.size());
        for (size_t i = 0; i < cp.msgs.size(); ++i)
            ASSERT_EQ(stream.expected[i], cp.msgs[i]) << split;
        // Whatever the first piece left half done, in the key packet, in an id or in a field, must
        // go on from there with the cipher at the right place.
        ASSERT_EQ(1, MsgConnReceive(client, stream.bytes.data() + split, n - split, &cp)) << split;
        ASSERT_EQ(stream.expected, cp.msgs) << split;
        MsgConnFree(client, 0, 0);
    }
    // One byte at a time.
    Peer cp;
    MsgConn* client = CreateClient(&cp);
    // The hardest case for the decoder, which has to wait after every byte and may not count one
    // twice.
    for (unsigned i = 0; i < n; ++i)
        ASSERT_EQ(1, MsgConnReceive(client, &stream.bytes[i], 1, &cp)) << i;
    EXPECT_EQ(stream.expected, cp.msgs);
    MsgConnFree(client, 0, 0);
}

struct LimitCase {
    const char* what;
    Bytes plain;            // wire form after the key packet
    int result;
    unsigned handled;       // messages handed to the handler
};

TEST(SvcMsgConnDecode, LimitsAndRefusals) {
    // Builds message 5 by hand: a 2-byte id, a 2-byte length and the characters, without a
    // terminator on the wire.
    auto text = [](unsigned len) {
        Bytes b{5, 0, (uint8_t)len, (uint8_t)(len >> 8)};
        for (unsigned i = 0; i < len; ++i) { b.push_back('a'); b.push_back(0); }
        return b;
    };
    // A string field of 20 holds 19 characters because the decoder adds the terminator. In message
    // 2 the count 9 exceeds 8, and in message 3 the struct count is a single byte, 5 against a
    // maximum of 4. With no items the next message starts right after the count, so two are
    // handled.
    const LimitCase cases[] = {
        {"string of 19 in 20", text(19), 1, 1},
        {"string of 20 in 20", text(20), 0, 0},
        {"string of 65535", text(0xFFFF), 0, 0},
        {"unknown id", {9, 0}, 0, 0},
        {"id beyond the table", {0xFF, 0xFF}, 0, 0},
        {"element count above its maximum", {2, 0, 9, 0}, 0, 0},
        {"struct above its maximum", {3, 0, 1, 0, 0, 0, 5}, 0, 0},
        {"struct of no items", {3, 0, 1, 0, 0, 0, 0, 5, 0, 0, 0}, 1, 2},
        {"handler refuses", {4, 0, 4, 0}, 0, 1},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.what);
        Pair pair;
        // Message 4 occurs in the last row alone, so the refusal affects no other case. That row
        // sends it twice, and the second one must not reach the handler.
        pair.cp.refuseId = 4;
        LogQueue* log = LogQueueOpen(0);
        // The bytes go straight through the server's cipher, as the encoder works from valid
        // definitions and could not produce most of these rows.
        const Bytes wire = pair.ServerCipher(c.plain);
        EXPECT_EQ(c.result, MsgConnReceive(pair.client, wire.data(), (unsigned)wire.size(), &pair.cp));
        EXPECT_EQ(c.handled, pair.cp.msgs.size());
        EXPECT_EQ(c.result ? 0u : 1u, LoggedLines(log, L"MsgConn: "));
        if (!c.result) {
            // One more byte is enough to see that the connection stays dropped.
            EXPECT_EQ(0, MsgConnReceive(pair.client, wire.data(), 1, &pair.cp));
        }
        LogQueueClose(log);
    }
}

// A handler that frees its own connection: the decode loop stops at once
// (nothing of the block after that message is read), the receive frees the
// connection on its way out and returns 0, without a log line.  Run under
// the heap checks, a read of the freed connection fails the test.
TEST(SvcMsgConnLifetime, HandlerEndsItsOwnConnection) {
    const struct {
        const char* what;
        // The rows differ in what lies behind message 4, the one that frees the connection: a
        // whole message, nothing, half a dword of message 1, or half an id.
        Bytes plain;
        unsigned handled;
    } cases[] = {
        {"first of two messages of one block", {4, 0, 4, 0}, 1},
        {"last message of the block", {5, 0, 0, 0, 4, 0}, 2},
        {"next message half there", {4, 0, 1, 0, 0xEF, 0xBE}, 1},
        {"next message's id half there", {4, 0, 5}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pair pair;
        pair.cp.endId = 4;
        // Lets EndSelf clear the client of the Pair, whose destructor then skips it.
        pair.cp.self = &pair.client;
        LogQueue* log = LogQueueOpen(0);
        const Bytes wire = pair.ServerCipher(c.plain);
        // 0 tells the caller that it must not use the connection any more; here it no longer
        // exists.
        EXPECT_EQ(0, MsgConnReceive(pair.client, wire.data(), (unsigned)wire.size(), &pair.cp));
        EXPECT_EQ(nullptr, pair.client);
        EXPECT_EQ(c.handled, pair.cp.msgs.size());
        // Ending a connection is a decision of its owner and no error, so nothing is logged.
        EXPECT_EQ(0u, LoggedLines(log, L"MsgConn: "));
        LogQueueClose(log);
    }

    // From the key-exchange callback, with messages behind the key packet
    // in the same block.
    Peer cp, sp;
    MsgConn* client = CreateClient(&cp);
    MsgConn* server = CreateServer(&sp);
    const Bytes hello = cp.Take();
    ASSERT_EQ(1, MsgConnReceive(server, hello.data(), (unsigned)hello.size(), &sp));
    const uint32_t four = 4;
    // Sent before the key packet is taken, so that both lie in one block and the client has bytes
    // left to decode when its callback frees it.
    MsgConnSendPacked(server, 4, &four);
    MsgConnFlush(server);
    const Bytes block = sp.Take();
    cp.endInCallback = true;
    cp.self = &client;
    EXPECT_EQ(0, MsgConnReceive(client, block.data(), (unsigned)block.size(), &cp));
    EXPECT_EQ(nullptr, client);
    EXPECT_EQ(std::vector<unsigned>{0}, cp.callbackCodes);
    // Message 4 in the same block was complete and must still not be handed on.
    EXPECT_TRUE(cp.msgs.empty());
    MsgConnFree(server, 0, 0);
}

// An exception out of a handler (a refused allocation, say) or out of the
// key-exchange callback never crosses the connection: it is logged and
// drops the connection like a refusal; the handler is not run again over
// the old buffer by a later block, and the connection is freed as usual
// (under the heap checks, a connection left inside its receive leaks).
TEST(SvcMsgConnLifetime, ExceptionsOfTheOwnerDropTheConnection) {
    {
        Pair pair;
        pair.cp.throwId = 4;
        LogQueue* log = LogQueueOpen(0);
        // Two queues, because LoggedLines empties the one it reads and two texts are looked for.
        LogQueue* exceptionLog = LogQueueOpen(0);
        const Bytes wire = pair.ServerCipher({4, 0, 4, 0, 5, 0, 0, 0});
        EXPECT_EQ(0, MsgConnReceive(pair.client, wire.data(), (unsigned)wire.size(), &pair.cp));
        EXPECT_EQ(1u, pair.cp.msgs.size());         // the second message is not read
        EXPECT_EQ(1u, LoggedLines(log, L"MsgConn: "));
        // Protocol 81 is 0x51, the value of kProto.
        EXPECT_EQ(1u, LoggedLines(exceptionLog, L"message 4 of protocol 81 ended in an exception"));
        LogQueueClose(log);
        LogQueueClose(exceptionLog);
        EXPECT_EQ(0, MsgConnReceive(pair.client, wire.data(), 2, &pair.cp));
        EXPECT_EQ(1u, pair.cp.msgs.size());
    }
    Peer cp, sp;
    MsgConn* client = CreateClient(&cp);
    MsgConn* server = CreateServer(&sp);
    const Bytes hello = cp.Take();
    ASSERT_EQ(1, MsgConnReceive(server, hello.data(), (unsigned)hello.size(), &sp));
    const Bytes key = sp.Take();
    cp.throwInCallback = true;
    EXPECT_EQ(0, MsgConnReceive(client, key.data(), (unsigned)key.size(), &cp));
    EXPECT_EQ(std::vector<unsigned>{0}, cp.callbackCodes);
    // The exception dropped the connection but did not free it.
    MsgConnFree(client, 0, 0);
    MsgConnFree(server, 0, 0);
}

// There is no list of expected messages here. The test asks that decoding ends without a crash,
// and in its first part that a refusal and a log line go together.
TEST(SvcMsgConnDecode, RandomAndTruncatedStreamsFailCleanly) {
    // The seed is fixed, so a failing round comes back on the next run.
    std::mt19937 rng(20261213);
    const ServerStream stream;
    for (unsigned round = 0; round < 200; ++round) {
        Pair pair;
        LogQueue* log = LogQueueOpen(0);
        // Random bytes after a known id, so that the fields are exercised too.
        Bytes plain(1 + rng() % 300);
        for (uint8_t& b : plain) b = (uint8_t)rng();
        // Three rounds of four start with an id from 1 to 5. A random id alone would mostly be
        // unknown and end the decoding before the first field.
        if (round % 4) {
            plain.insert(plain.begin(), {(uint8_t)(1 + rng() % 5), 0});
        }
        const Bytes wire = pair.ServerCipher(plain);
        int result = 1;
        for (size_t pos = 0; pos < wire.size() && result;) {
            // Pieces of 1 to 40 bytes, so fields are broken at many places; min keeps the last
            // piece within the data.
            const size_t n = std::min<size_t>(wire.size() - pos, 1 + rng() % 40);
            result = MsgConnReceive(pair.client, &wire[pos], (unsigned)n, &pair.cp);
            pos += n;
        }
        EXPECT_EQ(result ? 0u : 1u, LoggedLines(log, L"MsgConn: "));
        LogQueueClose(log);

        // Random handshake bytes, and a stream damaged at one byte.
        Peer cp;
        MsgConn* client = CreateClient(&cp);
        Bytes junk(1 + rng() % 80);
        for (uint8_t& b : junk) b = (uint8_t)rng();
        // The result is not checked, as random bytes may also look like the start of a valid
        // packet and wait for more.
        MsgConnReceive(client, junk.data(), (unsigned)junk.size(), &cp);
        MsgConnFree(client, 0, 0);

        Peer dp;
        client = CreateClient(&dp);
        Bytes damaged = stream.bytes;
        // The position lies behind the 22 bytes of the key packet, so the exchange succeeds and
        // the damage hits messages. The value is 1 to 255, as an xor with 0 would change nothing.
        damaged[22 + rng() % (damaged.size() - 22)] ^= (uint8_t)(1 + rng() % 255);
        MsgConnReceive(client, damaged.data(), (unsigned)damaged.size(), &dp);
        MsgConnFree(client, 0, 0);
    }
}

// ---- per-context table ------------------------------------------------------------

TEST(SvcMsgConnProp, FreeWithPlayerIdClearsItsEntry) {
    PropContext* context = PropContextCreate(0);
    // Remembered so that the tests that follow find the context they had.
    PropContext* previous = PropContextGet();
    PropContextSet(context);
    MsgProp* prop = MsgPropGet();
    ASSERT_TRUE(prop);
    Peer cp;
    MsgConn* client = CreateClient(&cp);
    // Makes room for the index before it is written; the table starts without that entry.
    ASSERT_TRUE(prop->msgConns.GrowToIndex(3));
    prop->msgConns[3] = client;
    // The last argument names the entry to clear. Left in place, it would point to a freed
    // connection.
    MsgConnFree(client, 0, 3);
    EXPECT_EQ(nullptr, prop->msgConns[3]);
    // Switches back first, so that the context being destroyed is not the current one.
    PropContextSet(previous);
    PropContextDestroy(context);
}

// ---- over real sockets on 127.0.0.1 ---------------------------------------------

// The client side runs in the socket layer's notify procedure, as the server
// connections do; the server side is a plain socket of the test.
struct SocketSession {
    Peer cp, sp;
    MsgConn* client = nullptr;
    bool sentFirst = false, sentSecond = false;
    unsigned expectedMsgs = 0;
    // Both events stay set once signalled, so a wait that begins after the signal still succeeds.
    HANDLE clientDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE closed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ~SocketSession() { CloseHandle(clientDone); CloseHandle(closed); }
};
// How the notify procedure finds the running test. Null outside a test, in which case
// notifications are refused.
SocketSession* s_session;

int SessionNotify(W9xSocket* socket, unsigned code, void* info, uintptr_t*) {
    SocketSession* t = s_session;
    if (!t)
        return 0;
    switch (code) {
    case SOCKET_NOTIFY_CONNECTED: {
        unsigned bytes = 0;
        const void* block = MsgGetKeyExchangeBlock(&bytes);
        // The connection is created on the socket it will use, and its hello goes out from here. A
        // failure returns 0 and so refuses the socket.
        t->client = MsgConnCreate(socket, kProto, Callback, bytes, block, 0, nullptr);  // pool seed
        return t->client ? 1 : 0;
    }
    case SOCKET_NOTIFY_READ: {
        SocketDataInfo* data = (SocketDataInfo*)info;
        const int result = MsgConnReceive(t->client, data->data, data->bytes, &t->cp);
        // All bytes count as used, whatever the result, because the connection itself keeps the
        // part of a message that is not complete.
        data->consumed = data->bytes;
        // The result is tested first: after a 0 the connection should not be looked at. The key
        // packet is the first block that makes the mode encrypted, and the flag keeps later blocks
        // from sending again.
        if (result && t->client->mode == MSGCONN_MODE_ENCRYPTED && !t->sentFirst) {
            const MsgSlot slots[] = {10, 42, (MsgSlot)L"over the wire", 0, (MsgSlot) nullptr};
            MsgConnSend(t->client, slots, 5);
            MsgConnFlush(t->client);
            t->sentFirst = true;
        }
        // True once the last record of the server has arrived. Several reads may be needed, as TCP
        // does not keep the borders of blocks.
        if (result && t->cp.msgs.size() == t->expectedMsgs && !t->sentSecond) {
            const MsgSlot items[] = {11, 1, 7, 8};
            MsgConnSend(t->client, items, 4);
            MsgConnFlush(t->client);
            t->sentSecond = true;
            // Set last, after the messages are stored and the answer is sent, so the test finds
            // everything in place when it wakes.
            SetEvent(t->clientDone);
        }
        return result;
    }
    case SOCKET_NOTIFY_DISCONNECTED:
        SetEvent(t->closed);
        return 0;
    default:
        SetEvent(t->closed);
        return 0;
    }
}

void SendToSocket(void* param, const void* data, unsigned bytes) {
    // The parameter points to the SOCKET variable of the test, which must exist for as long as the
    // server connection can send.
    send(*(SOCKET*)param, (const char*)data, (int)bytes, 0);
}

class SvcMsgConnSocket : public ::testing::Test {
protected:
    void SetUp() override { s_session = &session; }
    void TearDown() override {
        // The client's connection destroys its socket from the test's
        // thread; the socket thread frees it after the event it is
        // handling.  Stopping the thread (it handles what was posted before
        // it ends) frees it before the test ends: the heap check after each
        // test must not run beside that free, since Wine's validation of a
        // heap with its freed blocks filled reports "free block
        // overwritten" for blocks another thread is freeing meanwhile.  The
        // next connect starts the thread again.
        W9xSockStop();
        // Cleared after the socket thread has stopped, so no notification loses its session
        // halfway.
        s_session = nullptr;
    }
    SocketSession session;
};

TEST_F(SvcMsgConnSocket, KeyExchangeAndMessagesOverLoopback) {
    RegisterChannels();
    WSADATA wsa;
    ASSERT_EQ(0, WSAStartup(MAKEWORD(2, 2), &wsa));
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    // The port is left at 0, so the system picks a free one and tests running side by side do not
    // collide; getsockname below reads which one it was.
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, bind(listener, (sockaddr*)&sa, sizeof(sa)));
    ASSERT_EQ(0, listen(listener, 1));
    int len = sizeof(sa);
    getsockname(listener, (sockaddr*)&sa, &len);
    NetAddr addr = {};
    memcpy(&addr, &sa, sizeof(sa));

    const std::vector<Bytes> recs = ServerRecords();
    // Has to be set before the connect, since the socket thread compares against it as soon as
    // messages arrive.
    session.expectedMsgs = (unsigned)recs.size();
    unsigned socketId = 0;
    SocketConnect(&socketId, &addr, SessionNotify, 0, nullptr, 0, 65535, 65535);

    fd_set set;
    FD_ZERO(&set);
    FD_SET(listener, &set);
    timeval tv = {10, 0};
    // Waits at most 10 seconds, so a connect that fails ends the test instead of leaving accept
    // blocked for good.
    ASSERT_EQ(1, select(0, &set, nullptr, nullptr, &tv));
    SOCKET peer = accept(listener, nullptr, nullptr);
    ASSERT_NE(INVALID_SOCKET, peer);
    DWORD timeout = 10000;
    // The same protection for recv, which then returns an error and trips the check in the loop.
    setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, (const char*)&timeout, sizeof(timeout));

    MsgConnOptions options = {&s_serverOwner, sizeof(kTestServerSecret), kTestServerSecret, SendToSocket, &peer};
    unsigned blockBytes = 0;
    const void* block = MsgGetKeyExchangeBlock(&blockBytes);
    // This end has no socket object either: it writes through SendToSocket and gets its input from
    // the loop below, on the thread of the test.
    MsgConn* server = MsgConnCreateEx(nullptr, kProto, Callback, blockBytes, block, 0, nullptr, &options);
    ASSERT_TRUE(server);
    bool replied = false;
    char buffer[2048];
    while (session.sp.msgs.size() < 2) {
        const int n = recv(peer, buffer, (int)sizeof(buffer), 0);
        ASSERT_GT(n, 0);
        // The first bytes are the hello, which the server answers from inside this call; after
        // that come the encrypted messages.
        ASSERT_EQ(1, MsgConnReceive(server, buffer, (unsigned)n, &session.sp));
        // The server answers once, after the first message. The client sends its second message
        // only when it has all the records, so the loop ends after a full round in both
        // directions.
        if (!replied && session.sp.msgs.size() >= 1) {
            for (const Bytes& rec : recs)
                MsgConnSendPacked(server, (unsigned)rec.size(), rec.data());
            MsgConnFlush(server);
            replied = true;
        }
    }
    // The wait comes before any look at session.cp, which belongs to the socket thread until the
    // event is set.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(session.clientDone, 10000));
    ASSERT_EQ(recs.size(), session.cp.msgs.size());
    for (size_t i = 0; i < recs.size(); ++i)
        EXPECT_EQ(Received(recs[i]), session.cp.msgs[i]) << i;
    // The client gave a count of 0 with a null pointer, which must arrive as an empty variable
    // field.
    EXPECT_EQ(Received(Rec().u32(10).u32(42).str(L"over the wire", 32).u32(0).zeros(100).b), session.sp.msgs[0]);
    // One item of three, so the 16 zeros stand for the two items not sent.
    EXPECT_EQ(Received(Rec().u32(11).u32(1).u32(7).u32(8).zeros(16).b), session.sp.msgs[1]);

    // Closing this end makes the client's side report the disconnect, which sets the event waited
    // for next. The client is freed after that, when no read is expected to use it.
    closesocket(peer);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(session.closed, 10000));
    if (session.client)
        MsgConnFree(session.client, 1, 0);         // destroys the socket
    MsgConnFree(server, 0, 0);
    closesocket(listener);
    WSACleanup();
}

}  // namespace
