// Game messages of the character client: definitions, sends and dispatch.
#include "qv/char/charclimsg.h"

#include <string.h>

#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "net/gamelib/gcgame.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgconn.h"
#include "qv/char/chardata.h"
#include "qv/char/cli/charclion.h"

// Translates between typed calls and game messages for the character client, in both directions. A
// send function fills a zeroed record that starts with the message id and passes it to
// CharMsgSend, which needs a live game connection. An incoming message reaches its Recv handler
// through CharCliRecvHandlers; the handler runs the hook, reads the fields in order and passes
// them to one CharCliOn function. A message's field array and its record or reads have to agree in
// order and room. A static object registers both tables during start-up, before any message can
// use them.
static MsgDispatchProc s_recvHook;

// There is one hook slot, so a second call replaces the first hook, and null turns the hook off.
// CharMsgBegin calls the hook with the raw message and user pointer before the handler reads a
// field, and whatever the hook returns is ignored.
void CharCliSetRecvHook(MsgDispatchProc hook) {
    s_recvHook = hook;
}

namespace {

// ---- send records: 32-bit slots, the id first --------------------------
struct CharMsgRec0E {
    // The id is the first dword in each send record, and CharMsgSend relies on that when it names
    // a message it could not send. The fields after it follow the order of the matching kSend
    // array. Records are named in hex and arrays in decimal, so 0x0E goes with kSend14.
    uint32_t id;
    uint32_t f1;
    uint32_t f2;
    uint32_t f3;
};
// The record is handed over as raw memory with its sizeof, so added padding or a changed field
// type would shift what follows. The check turns such a change into a build error. Here four
// dwords make 16 bytes.
static_assert(sizeof(CharMsgRec0E) == 16, "record of message 0x0E");

struct CharMsgRec10 {
    uint32_t id;
    uint32_t f1;
    uint32_t f2;
    uint32_t f3;
};
static_assert(sizeof(CharMsgRec10) == 16, "record of message 0x10");

// Holds two lists, each with its own count and fixed room for 16 dwords. The second list does not
// move up when the first is short: f3Count stays at offset 76 and f3 at 80, whether f2Count is 1
// or 16.
struct CharMsgRec11 {
    uint32_t id;
    uint32_t f1;
    uint32_t f2Count;
    uint32_t f2[16];
    uint32_t f3Count;
    uint32_t f3[16];
};
// The sum is id and f1 (8 bytes) plus twice a count with its 16 dwords (68 bytes), so 8 + 136 =
// 144. Changing the room of one list also means changing MSG_DEF_COUNT(16, 2) in kSend17.
static_assert(sizeof(CharMsgRec11) == 144, "record of message 0x11");

struct CharMsgRec12 {
    uint32_t id;
    uint32_t f1;
};
static_assert(sizeof(CharMsgRec12) == 8, "record of message 0x12");

struct CharMsgRec13 {
    uint32_t id;
    uint32_t f1;
};
static_assert(sizeof(CharMsgRec13) == 8, "record of message 0x13");

struct CharMsgRec14 {
    uint32_t id;
};
static_assert(sizeof(CharMsgRec14) == 4, "record of message 0x14");

// kSend22 defines f2 as MSG_DEF_INT(1), yet it takes a full dword here. Narrow fields are widened
// in these records, which is why the size is 12 whatever width the definition gives.
struct CharMsgRec16 {
    uint32_t id;
    uint32_t f1;
    uint32_t f2;
};
static_assert(sizeof(CharMsgRec16) == 12, "record of message 0x16");

struct CharMsgRec17 {
    uint32_t id;
    uint32_t f1;
    uint32_t f2;
};
static_assert(sizeof(CharMsgRec17) == 12, "record of message 0x17");

struct CharMsgRec18 {
    uint32_t id;
    uint32_t f1;
    uint32_t f2;
};
static_assert(sizeof(CharMsgRec18) == 12, "record of message 0x18");

struct CharMsgRec19 {
    uint32_t id;
    uint32_t f1;
};
static_assert(sizeof(CharMsgRec19) == 8, "record of message 0x19");

struct CharMsgRec1B {
    uint32_t id;
    uint32_t f1;
    uint32_t f2;
};
static_assert(sizeof(CharMsgRec1B) == 12, "record of message 0x1B");

// A map position is stored as a float pair followed by a plane dword, matching MSG_DEF_DWORD2(1)
// and MSG_DEF_INT(4) in kSend29. The agent comes first, so the pair starts at offset 8 and the
// plane is at 16.
struct CharMsgRec1D {
    uint32_t id;
    uint32_t f1;
    float f2[2];
    uint32_t f3;
};
static_assert(sizeof(CharMsgRec1D) == 20, "record of message 0x1D");

// The position layout of message 0x1D without the agent in front, so the float pair starts at
// offset 4 instead of 8. The two records cannot stand in for one another.
struct CharMsgRec1E {
    uint32_t id;
    float f1[2];
    uint32_t f2;
};
static_assert(sizeof(CharMsgRec1E) == 16, "record of message 0x1E");

// The two ends are agents and the two middle fields plain values: kSend31 marks f1 and f4 as
// MSG_DEF_DWORD(1) and f2 and f3 as MSG_DEF_INT(4). Message 0x20 is the same up to f3 and stops
// there.
struct CharMsgRec1F {
    uint32_t id;
    uint32_t f1;
    uint32_t f2;
    uint32_t f3;
    uint32_t f4;
};
static_assert(sizeof(CharMsgRec1F) == 20, "record of message 0x1F");

struct CharMsgRec20 {
    uint32_t id;
    uint32_t f1;
    uint32_t f2;
    uint32_t f3;
};
static_assert(sizeof(CharMsgRec20) == 16, "record of message 0x20");

struct CharMsgRec21 {
    uint32_t id;
    uint32_t f1;
};
static_assert(sizeof(CharMsgRec21) == 8, "record of message 0x21");

struct CharMsgRec22 {
    uint32_t id;
    uint32_t f1;
};
static_assert(sizeof(CharMsgRec22) == 8, "record of message 0x22");

struct CharMsgRec23 {
    uint32_t id;
    uint32_t f1;
};
static_assert(sizeof(CharMsgRec23) == 8, "record of message 0x23");

struct CharMsgRec24 {
    uint32_t id;
    uint32_t f1;
    uint32_t f2;
};
static_assert(sizeof(CharMsgRec24) == 12, "record of message 0x24");

struct CharMsgRec25 {
    uint32_t id;
    uint32_t f1;
    uint32_t f2;
};
static_assert(sizeof(CharMsgRec25) == 12, "record of message 0x25");

struct CharMsgRec26 {
    uint32_t id;
    uint32_t f1;
    uint32_t f2;
};
static_assert(sizeof(CharMsgRec26) == 12, "record of message 0x26");

struct CharMsgRec2B {
    uint32_t id;
    uint32_t f1;
    uint32_t f2;
};
static_assert(sizeof(CharMsgRec2B) == 12, "record of message 0x2B");

struct CharMsgRec2C {
    uint32_t id;
    uint32_t f1;
    uint32_t f2;
    uint32_t f3;
};
static_assert(sizeof(CharMsgRec2C) == 16, "record of message 0x2C");

struct CharMsgRec2D {
    uint32_t id;
    uint32_t f1;
    uint32_t f2;
};
static_assert(sizeof(CharMsgRec2D) == 12, "record of message 0x2D");

struct CharMsgRec2E {
    uint32_t id;
    uint32_t f1;
    uint32_t f2;
    uint32_t f3;
    uint32_t f4;
};
static_assert(sizeof(CharMsgRec2E) == 20, "record of message 0x2E");

struct CharMsgRec2F {
    uint32_t id;
};
static_assert(sizeof(CharMsgRec2F) == 4, "record of message 0x2F");

struct CharMsgRec30 {
    uint32_t id;
    uint32_t f1;
};
static_assert(sizeof(CharMsgRec30) == 8, "record of message 0x30");

// Carries a path as one dword per knot, already packed by CharKnotToWord. The room of 16 knots is
// fixed, so the record is 12 + 64 = 76 bytes even for a path of two knots, and f2Count says how
// many are meant.
struct CharMsgRec32 {
    uint32_t id;
    uint32_t f1;
    uint32_t f2Count;
    uint32_t f2[16];
};
static_assert(sizeof(CharMsgRec32) == 76, "record of message 0x32");

struct CharMsgRec33 {
    uint32_t id;
    uint32_t f1;
    uint32_t f2;
};
static_assert(sizeof(CharMsgRec33) == 12, "record of message 0x33");

struct CharMsgRec35 {
    uint32_t id;
};
static_assert(sizeof(CharMsgRec35) == 4, "record of message 0x35");

struct CharMsgRec36 {
    uint32_t id;
    uint32_t f1;
};
static_assert(sizeof(CharMsgRec36) == 8, "record of message 0x36");

struct CharMsgRec37 {
    uint32_t id;
    uint32_t f1;
};
static_assert(sizeof(CharMsgRec37) == 8, "record of message 0x37");

struct CharMsgRec38 {
    uint32_t id;
    uint32_t f1;
    uint32_t f2;
};
static_assert(sizeof(CharMsgRec38) == 12, "record of message 0x38");

struct CharMsgRec39 {
    uint32_t id;
    uint32_t f1;
};
static_assert(sizeof(CharMsgRec39) == 8, "record of message 0x39");

struct CharMsgRec3A {
    uint32_t id;
    uint32_t f1;
};
static_assert(sizeof(CharMsgRec3A) == 8, "record of message 0x3A");

// The list has room for four dwords, less than the 16 of most lists here, which gives 16 + 16 = 32
// bytes. CHAR_MAX_GUILD_SERVICE_ITEMS is the limit its sender applies, so that constant may not
// exceed four.
struct CharMsgRec3B {
    uint32_t id;
    uint32_t f1;
    uint32_t f2;
    uint32_t f3Count;
    uint32_t f3[4];
};
static_assert(sizeof(CharMsgRec3B) == 32, "record of message 0x3B");

struct CharMsgRec3C {
    uint32_t id;
    uint32_t f1;
    uint32_t f2;
    uint32_t f3;
};
static_assert(sizeof(CharMsgRec3C) == 16, "record of message 0x3C");

// Text sits inside the record at full room instead of behind a pointer. The asserted size only
// works out with a two-byte wchar_t: 8 + 32 * 2 + 6 * 2 = 84. A build with four-byte wide
// characters stops at the check.
struct CharMsgRec3D {
    uint32_t id;
    uint32_t f1;
    wchar_t f2[32];
    wchar_t f3[6];
};
static_assert(sizeof(CharMsgRec3D) == 84, "record of message 0x3D");

// Nine dwords: the id, one value and the seven tabard words. kSend63 gives most of the words
// MSG_DEF_INT(1) and the sixth MSG_DEF_INT(2), but here they all have the same width.
struct CharMsgRec3F {
    uint32_t id;
    uint32_t f1;
    uint32_t f2;
    uint32_t f3;
    uint32_t f4;
    uint32_t f5;
    uint32_t f6;
    uint32_t f7;
    uint32_t f8;
};
static_assert(sizeof(CharMsgRec3F) == 36, "record of message 0x3F");

struct CharMsgRec40 {
    uint32_t id;
    uint32_t f1;
    uint32_t f2;
};
static_assert(sizeof(CharMsgRec40) == 12, "record of message 0x40");

struct CharMsgRec42 {
    uint32_t id;
    uint32_t f1;
};
static_assert(sizeof(CharMsgRec42) == 8, "record of message 0x42");

struct CharMsgRec43 {
    uint32_t id;
    uint32_t f1;
};
static_assert(sizeof(CharMsgRec43) == 8, "record of message 0x43");

// Two positions in a row, each a float pair and a plane dword. The first starts at offset 4 and
// the second at 16, so the record ends at 28.
struct CharMsgRec44 {
    uint32_t id;
    float f1[2];
    uint32_t f2;
    float f3[2];
    uint32_t f4;
};
static_assert(sizeof(CharMsgRec44) == 28, "record of message 0x44");

struct CharMsgRec45 {
    uint32_t id;
    float f1[2];
    uint32_t f2;
};
static_assert(sizeof(CharMsgRec45) == 16, "record of message 0x45");

struct CharMsgRec46 {
    uint32_t id;
    uint32_t f1;
    uint32_t f2;
};
static_assert(sizeof(CharMsgRec46) == 12, "record of message 0x46");

// The fields are floats here although kSend71 describes them as MSG_DEF_INT(4). The definition
// only has to agree on the four bytes; the bits go out as they are, without a conversion to an
// integer.
struct CharMsgRec47 {
    uint32_t id;
    float f1;
    float f2;
};
static_assert(sizeof(CharMsgRec47) == 12, "record of message 0x47");

struct CharMsgRec48 {
    uint32_t id;
    uint32_t f1;
    uint32_t f2;
};
static_assert(sizeof(CharMsgRec48) == 12, "record of message 0x48");

struct CharMsgRec49 {
    uint32_t id;
    uint32_t f1;
};
static_assert(sizeof(CharMsgRec49) == 8, "record of message 0x49");

struct CharMsgRec4A {
    uint32_t id;
    uint32_t f1;
};
static_assert(sizeof(CharMsgRec4A) == 8, "record of message 0x4A");

struct CharMsgRec4B {
    uint32_t id;
    uint32_t f1;
};
static_assert(sizeof(CharMsgRec4B) == 8, "record of message 0x4B");

// f1Count counts bytes here, where most lists in these records count dwords. The 256 bytes match
// MSG_DEF_COUNT(256, 0) in kSend76 and make the record 8 + 256 = 264 bytes long, however few of
// them are filled.
struct CharMsgRec4C {
    uint32_t id;
    uint32_t f1Count;
    uint8_t f1[256];
};
static_assert(sizeof(CharMsgRec4C) == 264, "record of message 0x4C");

struct CharMsgRec4D {
    uint32_t id;
    uint32_t f1;
    uint32_t f2;
    uint32_t f3;
    uint32_t f4;
};
static_assert(sizeof(CharMsgRec4D) == 20, "record of message 0x4D");

struct CharMsgRec4E {
    uint32_t id;
    float f1[2];
    uint32_t f2;
};
static_assert(sizeof(CharMsgRec4E) == 16, "record of message 0x4E");

struct CharMsgRec4F {
    uint32_t id;
    float f1[2];
    uint32_t f2;
};
static_assert(sizeof(CharMsgRec4F) == 16, "record of message 0x4F");

struct CharMsgRec50 {
    uint32_t id;
    uint32_t f1;
};
static_assert(sizeof(CharMsgRec50) == 8, "record of message 0x50");

// The two sides of a transaction lie one after the other: a value, a count and 16 dwords each. f2
// is at offset 8 and f4 at 80, and f5Count is at 84. This form has no quantities; message 0x54
// carries those.
struct CharMsgRec51 {
    uint32_t id;
    uint32_t f1;
    uint32_t f2;
    uint32_t f3Count;
    uint32_t f3[16];
    uint32_t f4;
    uint32_t f5Count;
    uint32_t f5[16];
};
static_assert(sizeof(CharMsgRec51) == 152, "record of message 0x51");

struct CharMsgRec52 {
    uint32_t id;
    uint32_t f1;
};
static_assert(sizeof(CharMsgRec52) == 8, "record of message 0x52");

// Like record 0x51 but with one more dword after f1, the flag set by CharMsgSendTransactQuote.
// That dword moves the first list from offset 16 to 20 and the whole size from 152 to 156.
struct CharMsgRec53 {
    uint32_t id;
    uint32_t f1;
    uint32_t f2;
    uint32_t f3;
    uint32_t f4Count;
    uint32_t f4[16];
    uint32_t f5;
    uint32_t f6Count;
    uint32_t f6[16];
};
static_assert(sizeof(CharMsgRec53) == 156, "record of message 0x53");

// Adds a list of byte quantities behind each list of ids, with a count of its own. The 16 quantity
// bytes fill four whole dwords, so no padding appears: f4 covers offsets 84 to 99 and f5 follows
// at 100. The sender keeps f3Count equal to f4Count and f6Count equal to f7Count.
struct CharMsgRec54 {
    uint32_t id;
    uint32_t f1;
    uint32_t f2;
    uint32_t f3Count;
    uint32_t f3[16];
    uint32_t f4Count;
    uint8_t f4[16];
    uint32_t f5;
    uint32_t f6Count;
    uint32_t f6[16];
    uint32_t f7Count;
    uint8_t f7[16];
};
static_assert(sizeof(CharMsgRec54) == 192, "record of message 0x54");

// The odd-looking room of 122 characters is 244 bytes, or 61 dwords, so the record needs no
// padding: 8 + 244 = 252. kSend85 names the same 122 in MSG_DEF_STRING.
struct CharMsgRec55 {
    uint32_t id;
    uint32_t f1;
    wchar_t f2[122];
};
static_assert(sizeof(CharMsgRec55) == 252, "record of message 0x55");

struct CharMsgRec56 {
    uint32_t id;
    uint32_t f1;
    uint32_t f2;
    uint32_t f3;
};
static_assert(sizeof(CharMsgRec56) == 16, "record of message 0x56");

struct CharMsgRec57 {
    uint32_t id;
    uint32_t f1;
    uint32_t f2;
    uint32_t f3;
    uint32_t f4;
};
static_assert(sizeof(CharMsgRec57) == 20, "record of message 0x57");

struct CharMsgRec58 {
    uint32_t id;
    uint32_t f1;
    uint32_t f2;
};
static_assert(sizeof(CharMsgRec58) == 12, "record of message 0x58");

struct CharMsgRec59 {
    uint32_t id;
    uint32_t f1;
    uint32_t f2;
};
static_assert(sizeof(CharMsgRec59) == 12, "record of message 0x59");

struct CharMsgRec5A {
    uint32_t id;
    uint32_t f1;
};
static_assert(sizeof(CharMsgRec5A) == 8, "record of message 0x5A");

struct CharMsgRec5C {
    uint32_t id;
    uint32_t f1;
};
static_assert(sizeof(CharMsgRec5C) == 8, "record of message 0x5C");

struct CharMsgRec5D {
    uint32_t id;
    uint32_t f1;
    uint32_t f2;
};
static_assert(sizeof(CharMsgRec5D) == 12, "record of message 0x5D");

struct CharMsgRec5E {
    uint32_t id;
    uint32_t f1;
    uint32_t f2;
};
static_assert(sizeof(CharMsgRec5E) == 12, "record of message 0x5E");

struct CharMsgRec5F {
    uint32_t id;
    uint32_t f1;
};
static_assert(sizeof(CharMsgRec5F) == 8, "record of message 0x5F");

struct CharMsgRec60 {
    uint32_t id;
};
static_assert(sizeof(CharMsgRec60) == 4, "record of message 0x60");

struct CharMsgRec61 {
    uint32_t id;
};
static_assert(sizeof(CharMsgRec61) == 4, "record of message 0x61");

struct CharMsgRec62 {
    uint32_t id;
    uint32_t f1;
};
static_assert(sizeof(CharMsgRec62) == 8, "record of message 0x62");

struct CharMsgRec63 {
    uint32_t id;
    uint32_t f1;
    uint32_t f2;
    uint32_t f3;
    uint32_t f4;
};
static_assert(sizeof(CharMsgRec63) == 20, "record of message 0x63");

// Room for eight dwords, the same number that CharMsgSendSkillBarLoad gives CharMsgListCount as
// its limit. The size is 12 + 32 = 44. The limit, this array and MSG_DEF_COUNT(8, 2) in kSend100
// have to change together.
struct CharMsgRec64 {
    uint32_t id;
    uint32_t f1;
    uint32_t f2Count;
    uint32_t f2[8];
};
static_assert(sizeof(CharMsgRec64) == 44, "record of message 0x64");

struct CharMsgRec65 {
    uint32_t id;
    uint32_t f1;
    uint32_t f2;
    uint32_t f3;
    uint32_t f4;
    uint32_t f5;
};
static_assert(sizeof(CharMsgRec65) == 24, "record of message 0x65");

struct CharMsgRec66 {
    uint32_t id;
    uint32_t f1;
    uint32_t f2;
    uint32_t f3;
    uint32_t f4;
};
static_assert(sizeof(CharMsgRec66) == 20, "record of message 0x66");

struct CharMsgRec67 {
    uint32_t id;
    uint32_t f1;
    uint32_t f2;
};
static_assert(sizeof(CharMsgRec67) == 12, "record of message 0x67");

// The text comes before the number, so f2 lies behind the full 32 characters at offset 68, not
// behind the last character written. A short text leaves zeros in between because the sender
// clears the record first.
struct CharMsgRecC8 {
    uint32_t id;
    wchar_t f1[32];
    uint32_t f2;
};
static_assert(sizeof(CharMsgRecC8) == 72, "record of message 0xC8");

// The way out for each send function below. Without a game connection the message is logged and
// dropped: nothing is queued for later and nothing is returned, so a caller cannot tell that its
// request did not go out. The byte count must be the sizeof of the record, since the whole record
// is passed on, unfilled list room included.
void CharMsgSend(unsigned bytes, const void* record) {
    MsgConn* conn = GcGetGameConn();
    if (!conn) {
        uint32_t id;
        // The record arrives as a plain pointer, so its type is unknown here. Copying the first
        // four bytes still gives the id, because each record starts with it. The format prints it
        // in hex like the record names, so kSend14 shows up as 0x0E.
        memcpy(&id, record, 4);
        LogMsg(LOG_SEVERITY_WARNING, "Character message 0x%02X not sent: no game connection", id);
        return;
    }
    MsgConnSendPacked(conn, bytes, record);
}

// Limits a list to the room of its record and logs when values are lost. A count of 10 with room 8
// returns 8, and a count of 8 returns 8 without a log line. Callers copy from the start of their
// list, so the first values are kept and the tail is dropped. The sender name serves the log line
// alone.
unsigned CharMsgListCount(const char* sender, unsigned count, unsigned room) {
    if (count <= room)
        return count;
    LogMsg(LOG_SEVERITY_WARNING, "%s: %u values cut to %u", sender, count, room);
    return room;
}

// Reads the unpacked record of a received message field by field (the
// decoder has checked it against the definition).
class CharMsgReader {
public:
    // Starts behind the id dword, since the message was already told apart by its id before the
    // handler ran. The first field of a message is therefore at msg + 4.
    explicit CharMsgReader(const void* msg) : m_p((const uint8_t*)msg + 4) {}
    // A field takes four bytes in the unpacked record whether its definition says MSG_DEF_INT(1),
    // (2) or (4). Three calls in a row read msg + 4, msg + 8 and msg + 12. Copying with memcpy
    // avoids an aliasing or alignment assumption about the message buffer.
    uint32_t U32() {
        uint32_t v;
        memcpy(&v, m_p, 4);
        m_p += 4;
        return v;
    }
    // Copies the bits and does not convert a number: the dword 0x3F800000 comes back as 1.0f.
    // Reading the same field with U32 and casting would give 1065353216.0 instead, so a handler
    // must pick the right one for its field.
    float F32() {
        float v;
        memcpy(&v, m_p, 4);
        m_p += 4;
        return v;
    }
    // Returns a pointer into the message and copies nothing, so the floats last no longer than the
    // message does. The cursor moves by four bytes per float, so Floats(3) moves it by 12.
    const float* Floats(unsigned n) {
        const float* v = (const float*)m_p;
        m_p += 4 * n;
        return v;
    }
    // A position takes two fields of a definition, MSG_DEF_DWORD2(1) for x and y and an integer
    // for the plane, and 12 bytes of the record. The three reads must stay in this order because
    // each one moves the cursor.
    MapPoint Point() {
        MapPoint point;
        point.x = F32();
        point.y = F32();
        point.plane = U32();
        return point;
    }
    // The room is given in characters of two bytes each. The cursor passes the full room however
    // short the text is, so Text(32) moves it by 64 bytes even for a three-letter name. The
    // returned pointer lies in the message, so whoever wants the text after the message is gone
    // has to copy it.
    const wchar_t* Text(unsigned chars) {
        const wchar_t* v = (const wchar_t*)m_p;
        m_p += 2 * chars;
        return v;
    }
    // The count dword comes first and the values follow in a block of fixed room. The cursor moves
    // by the room, not by the count: List(16, ...) passes 4 + 64 = 68 bytes even if only two
    // values are present. The room does not limit the count, so a handler that copies into an
    // array of its own needs a limit from elsewhere.
    const uint32_t* List(unsigned room, uint32_t* count) {
        *count = U32();
        const uint32_t* v = (const uint32_t*)m_p;
        m_p += 4 * room;
        return v;
    }
    // The byte form of List: both room and count are in bytes, so Bytes(256, ...) passes 4 + 256 =
    // 260 bytes. Like the other pointer reads it refers to the message itself.
    const uint8_t* Bytes(unsigned room, uint32_t* count) {
        *count = U32();
        const uint8_t* v = m_p;
        m_p += room;
        return v;
    }

private:
    // The read position, which only moves forward and knows no end. The reads of a handler
    // therefore have to match its kRecv array field for field, up to the last one it needs.
    const uint8_t* m_p;
};

// The common start of the Recv handlers. The hook runs first, so it sees the message before the
// character client changes any state because of it. Handlers of messages without fields call this
// as well and ignore the reader, since the hook would otherwise miss those messages.
CharMsgReader CharMsgBegin(const void* msg, void* user) {
    if (s_recvHook)
        s_recvHook(msg, user);
    return CharMsgReader(msg);
}

// ---- dispatch: one function per received message (rows with one
// handler share theirs) ----------------------------------------------------
// 0x31
int RecvAcctNameDataCreate(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    // Each field goes into a local in a statement of its own because C++ does not fix the order in
    // which function arguments are evaluated. With the reads written inside the call below, the
    // cursor could hand the values out in the wrong order. The text comes first and takes 64
    // bytes, so the first number is read at msg + 68.
    const wchar_t* text = r.Text(32);
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    const uint32_t value3 = r.U32();
    const uint32_t value4 = r.U32();
    const uint32_t value5 = r.U32();
    const uint32_t value6 = r.U32();
    CharCliOnAcctNameDataCreate(text, value, value2, value3, value4, value5, value6);
    return 1;
}

// 0x32
int RecvAcctNameDataName(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const wchar_t* text = r.Text(32);
    CharCliOnAcctNameDataName(text);
    return 1;
}

// 0x33
int RecvAcctNameDataValues(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    // The same six numbers as in message 0x31, but without the text in front of them, so they
    // start right behind the id at msg + 4.
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    const uint32_t value3 = r.U32();
    const uint32_t value4 = r.U32();
    const uint32_t value5 = r.U32();
    const uint32_t value6 = r.U32();
    CharCliOnAcctNameDataValues(value, value2, value3, value4, value5, value6);
    return 1;
}

// 0x34
int RecvViewText(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    // The room of 64 has to equal the one in kRecv52. Text is the last field here, so a wrong
    // number would not disturb another read, but it would mislead the next person who adds a
    // field.
    const wchar_t* text = r.Text(64);
    CharCliOnViewText(text);
    return 1;
}

// 0x35
int RecvPartyMemberList(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const uint32_t agent = r.U32();
    CharCliOnPartyMemberList(value, agent);
    return 1;
}

// 0x36
int RecvSpeedModifier(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    // kRecv54 calls both of these MSG_DEF_INT(4), which only says that they are 32 bits wide. They
    // are floats, so they must be read with F32; U32 would pass on the bit pattern as a large
    // integer.
    const float value = r.F32();
    const float value2 = r.F32();
    CharCliOnSpeedModifier(agent, value, value2);
    return 1;
}

// 0x37
int RecvAttribChangeAck(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    CharCliOnAttribChangeAck(agent, value);
    return 1;
}

// 0x38
int RecvAttribStateCreate(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    CharCliOnAttribStateCreate(agent, value, value2);
    return 1;
}

// 0x39
int RecvAttribPointsAvail(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    CharCliOnAttribPointsAvail(agent, value);
    return 1;
}

// 0x3A
int RecvAttribPointsTotal(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    CharCliOnAttribPointsTotal(agent, value);
    return 1;
}

// 0x3B
int RecvAttribSetAll(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    uint32_t total;
    // The message has one list of up to 48 dwords that holds three columns one after another, not
    // 16 records of three dwords.
    const uint32_t* list = r.List(48, &total);
    // The length of a column is a third of the list. For total = 6 the count is 2 and the columns
    // start at list, list + 2 and list + 4. For an empty list the count is 0 and the three
    // pointers are equal. A total that is not a multiple of three is rounded down.
    const uint32_t count = total / 3;
    CharCliOnAttribSetAll(agent, count, list, list + count, list + 2 * count);
    return 1;
}

// 0x3C
int RecvAttribSet(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    const uint32_t value3 = r.U32();
    CharCliOnAttribSet(agent, value, value2, value3);
    return 1;
}

// 0x3D
int RecvViewMessage(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const wchar_t* text = r.Text(8);
    // The two texts have rooms of 8 and 128 characters, 16 and 256 bytes, so the first number
    // behind them is at msg + 276. Both rooms count even when the texts are short.
    const wchar_t* text2 = r.Text(128);
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    CharCliOnViewMessage(text, text2, value, value2);
    return 1;
}

// 0x3E
int RecvAgentRemove(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    CharCliOnAgentRemove(agent);
    return 1;
}

// 0x3F
int RecvBuffSourceAdd(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    // Two agents follow one another, so swapping these two reads would still compile and pass on
    // the wrong pair. Message 0x41 has the same fields in the same order but goes to
    // CharCliOnBuffTargetAdd.
    const uint32_t agent2 = r.U32();
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    const uint32_t value3 = r.U32();
    CharCliOnBuffSourceAdd(agent, agent2, value, value2, value3);
    return 1;
}

// 0x40
int RecvBuffSourceRemove(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    CharCliOnBuffSourceRemove(agent, value);
    return 1;
}

// 0x41
int RecvBuffTargetAdd(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t agent2 = r.U32();
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    const uint32_t value3 = r.U32();
    CharCliOnBuffTargetAdd(agent, agent2, value, value2, value3);
    return 1;
}

// 0x42
int RecvBuffTargetAddTimed(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    const uint32_t value3 = r.U32();
    // The last field is a float although kRecv66 lists it as MSG_DEF_INT(4) like the two before
    // it. Message 0x41 carries a second agent in place of this value, so the two handlers are not
    // interchangeable.
    const float value4 = r.F32();
    CharCliOnBuffTargetAddTimed(agent, value, value2, value3, value4);
    return 1;
}

// 0x43
int RecvBuffTargetExtendTimed(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    // One dword fewer than message 0x42, so the float is the fourth field here, at msg + 16, and
    // the fifth there, at msg + 20.
    const float value3 = r.F32();
    CharCliOnBuffTargetExtendTimed(agent, value, value2, value3);
    return 1;
}

// 0x44
int RecvBuffTargetRemove(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    CharCliOnBuffTargetRemove(agent, value);
    return 1;
}

// 0x45
int RecvScriptFloatPair(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const float value = r.F32();
    const float value2 = r.F32();
    CharCliOnScriptFloatPair(value, value2);
    return 1;
}

// 0x46
int RecvViewFloatTriple(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const float value = r.F32();
    const float value2 = r.F32();
    // The third field is not a float: kRecv70 marks it MSG_DEF_DWORD(1), as it does for agents
    // elsewhere, and it is read with U32.
    const uint32_t agent = r.U32();
    CharCliOnViewFloatTriple(value, value2, agent);
    return 1;
}

// 0x47
int RecvFloatPointNotice(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const float value = r.F32();
    const float value2 = r.F32();
    // Point covers the last two entries of kRecv71, the float pair and the plane, so this one read
    // matches two definition fields.
    const MapPoint point = r.Point();
    CharCliOnFloatPointNotice(value, value2, point);
    return 1;
}

// 0x48
int RecvEmblemShown(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    CharCliOnEmblemShown(agent, value);
    return 1;
}

// 0x49
int RecvChallengeSet(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const MapPoint point = r.Point();
    const uint32_t value2 = r.U32();
    const uint32_t value3 = r.U32();
    // Three short texts of eight characters, 16 bytes each, lie between the numbers. They start at
    // msg + 28, msg + 44 and msg + 60, which puts the last number at msg + 76.
    const wchar_t* text = r.Text(8);
    const wchar_t* text2 = r.Text(8);
    const wchar_t* text3 = r.Text(8);
    const uint32_t value4 = r.U32();
    CharCliOnChallengeSet(value, point, value2, value3, text, text2, text3, value4);
    return 1;
}

// 0x4A
int RecvChallengeDone(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    CharCliOnChallengeDone(value);
    return 1;
}

// 0x4B
int RecvMapTagBits(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    uint32_t bytes;
    const uint32_t* values = r.List(64, &bytes);
    // The message counts dwords while CharCliOnMapTagBits takes a size in bytes, so a count of 3
    // becomes 12 and a full list of 64 becomes 256. The variable is named for what it holds after
    // this line.
    bytes *= 4;
    CharCliOnMapTagBits(bytes, values);
    return 1;
}

// 0x4C
int RecvChallengeRewards(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const wchar_t* text = r.Text(128);
    const wchar_t* text2 = r.Text(128);
    CharCliOnChallengeRewards(value, text, text2);
    return 1;
}

// 0x4D
int RecvChallengePosition(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    // Messages 0x4D, 0x51 and 0x53 share this layout of number, position, number. They have
    // separate handlers because each one reports to a different CharCliOn function.
    const MapPoint point = r.Point();
    const uint32_t value2 = r.U32();
    CharCliOnChallengePosition(value, point, value2);
    return 1;
}

// 0x4E
int RecvCompletionNotice(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    const uint32_t value3 = r.U32();
    CharCliOnCompletionNotice(value, value2, value3);
    return 1;
}

// 0x50
int RecvChallengeAdd(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    // Unlike message 0x49 this one has no position, only two numbers before the texts. The texts
    // therefore start at msg + 12 instead of msg + 28.
    const wchar_t* text = r.Text(8);
    const wchar_t* text2 = r.Text(8);
    const wchar_t* text3 = r.Text(8);
    const uint32_t value3 = r.U32();
    CharCliOnChallengeAdd(value, value2, text, text2, text3, value3);
    return 1;
}

// 0x51
int RecvChallengeMove(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const MapPoint point = r.Point();
    const uint32_t value2 = r.U32();
    CharCliOnChallengeMove(value, point, value2);
    return 1;
}

// 0x52
int RecvChallengeRemove(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    CharCliOnChallengeRemove(value);
    return 1;
}

// 0x53
int RecvChallengeCurrent(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const MapPoint point = r.Point();
    const uint32_t value2 = r.U32();
    CharCliOnChallengeCurrent(value, point, value2);
    return 1;
}

// 0x54
int RecvChallengeRewardMore(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const wchar_t* text = r.Text(128);
    CharCliOnChallengeRewardMore(value, text);
    return 1;
}

// 0x56
int RecvMonsterClass(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t index = r.U32();
    // Starts as zeros because the message does not supply all eight words. Words 0 to 5 and word 7
    // are filled from it, and word 6 keeps its zero.
    uint32_t record[8] = {};
    for (unsigned i = 0; i < 6; ++i)
        record[i] = r.U32();
    // This is the dword right behind word 5 in the message, at msg + 32. It goes to word 7, so the
    // loop above cannot simply be lengthened by one: that would put it into word 6.
    record[7] = r.U32();
    const wchar_t* name = r.Text(8);
    CharCliOnMonsterClass(index, record, name);
    return 1;
}

// 0x57
int RecvMonsterClassComposite(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    uint32_t count;
    const uint32_t* list = r.List(8, &count);
    // The count is brought down before the copy below, which writes into an array of exactly this
    // many dwords. If AssertFail returns, the message is still handled with its first values
    // instead of being dropped.
    if (count > MONSTER_COMPOSITE_MAX_DWORDS) {
        AssertFail("message.compositeCount <= MONSTER_COMPOSITE_MAX_DWORDS", __FILE__, __LINE__);
        count = MONSTER_COMPOSITE_MAX_DWORDS;
    }
    // CharCliOnMonsterClassComposite gets a copy on the stack, which ends with this call. Entries
    // from count onward are not set, so the count has to be passed along and respected.
    uint32_t compositeIds[MONSTER_COMPOSITE_MAX_DWORDS];
    memcpy(compositeIds, list, count * 4);
    CharCliOnMonsterClassComposite(agent, count, compositeIds);
    return 1;
}

// 0x58
int RecvPlayerName(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const wchar_t* text = r.Text(32);
    CharCliOnPlayerName(value, text);
    return 1;
}

// 0x59
int RecvPlayerAdd(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t playerId = r.U32();
    const uint32_t agent = r.U32();
    uint32_t record[8] = {};
    // The message and the record order their words differently: the next three dwords go to words
    // 3, 6 and 4. Words 0, 1, 2 and 7 are in no field of this message and stay zero.
    record[3] = r.U32();
    record[6] = r.U32();
    record[4] = r.U32();
    // This dword is read and thrown away, but the read itself is needed: it moves the cursor from
    // msg + 24 to msg + 28, where the name starts. Without it the name would begin two characters
    // too early.
    r.U32();
    // Word 5 is not sent but worked out from word 3, the appearance value, so word 3 must already
    // be read at this point.
    record[5] = CharDataAppearanceGet(CHAR_APPEARANCE_PROFESSION, record[3]);
    const wchar_t* name = r.Text(32);
    CharCliOnPlayerAdd(playerId, agent, record, name);
    return 1;
}

// 0x5A
int RecvPlayerRemove(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    CharCliOnPlayerRemove(value);
    return 1;
}

// 0x5B
int RecvClientFlags(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    CharCliOnClientFlags(value);
    return 1;
}

// 0x5C
int RecvTriggerNotify(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t agent2 = r.U32();
    const uint32_t value = r.U32();
    CharCliOnTriggerNotify(agent, agent2, value);
    return 1;
}

// 0x5D
int RecvCodedTextPart(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const wchar_t* text = r.Text(122);
    CharCliOnCodedTextPart(text);
    return 1;
}

// 0x5E
int RecvCodedTextFromPlayer(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    // The message carries two numbers and no text. Message 0x61 has the same two fields and
    // differs only in the function that receives them.
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    CharCliOnCodedTextFromPlayer(value, value2);
    return 1;
}

// 0x5F
int RecvCodedTextFromAgent(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    const wchar_t* text = r.Text(8);
    CharCliOnCodedTextFromAgent(agent, value, text);
    return 1;
}

// 0x60
int RecvCodedTextFromName(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    // Two texts with different rooms, 32 and then 6 characters. The second starts at msg + 72,
    // after the whole room of the first. CharMsgSendGuildRegister uses the same pair of rooms for
    // its texts.
    const wchar_t* text = r.Text(32);
    const wchar_t* text2 = r.Text(6);
    CharCliOnCodedTextFromName(value, text, text2);
    return 1;
}

// 0x61
int RecvCodedTextFromPlayerB(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    CharCliOnCodedTextFromPlayerB(value, value2);
    return 1;
}

// 0x62
int RecvAiModeSet(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    CharCliOnAiModeSet(agent, value);
    return 1;
}

// 0x63
int RecvPairValueSet(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    // The second field is an agent as well, marked MSG_DEF_DWORD(1) in kRecv99, although the
    // function name speaks of a value.
    const uint32_t agent2 = r.U32();
    CharCliOnPairValueSet(agent, agent2);
    return 1;
}

// 0x64
int RecvSkillBarFlag(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    CharCliOnSkillBarFlag(agent, value, value2);
    return 1;
}

// 0x65
int RecvSkillBarFlags(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    CharCliOnSkillBarFlags(agent, value);
    return 1;
}

// 0x66
int RecvHeroMoveToPoint(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    // The plane is MSG_DEF_INT(2) in the received positions, but MSG_DEF_INT(4) in the sent ones.
    // Point does not notice the difference, because either width is a full dword in the record.
    const MapPoint point = r.Point();
    CharCliOnHeroMoveToPoint(agent, point);
    return 1;
}

// 0x67
int RecvFlagPoint(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const MapPoint point = r.Point();
    CharCliOnFlagPoint(point);
    return 1;
}

// 0x68
int RecvSkillBarActive(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    CharCliOnSkillBarActive(agent, value, value2);
    return 1;
}

// 0x69
int RecvSkillBarActiveClear(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    CharCliOnSkillBarActiveClear(agent);
    return 1;
}

// 0x6A
int RecvFileNeeded(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    CharCliOnFileNeeded(value);
    return 1;
}

// 0x6B
int RecvScaledValue(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    CharCliOnScaledValue(value, value2);
    return 1;
}

// 0x6C
int RecvCompletionNoticeB(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    const uint32_t value3 = r.U32();
    CharCliOnCompletionNoticeB(value, value2, value3);
    return 1;
}

// 0x6D
int RecvEquipPair(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    CharCliOnEquipPair(agent, value, value2);
    return 1;
}

// 0x6E
int RecvEquipAll(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    // Nine plain values follow the agent, in the order in which CharCliOnEquipAll takes them. They
    // all have the same type, so the compiler would not catch two of them being exchanged.
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    const uint32_t value3 = r.U32();
    const uint32_t value4 = r.U32();
    const uint32_t value5 = r.U32();
    const uint32_t value6 = r.U32();
    const uint32_t value7 = r.U32();
    const uint32_t value8 = r.U32();
    const uint32_t value9 = r.U32();
    CharCliOnEquipAll(agent, value, value2, value3, value4, value5, value6, value7, value8, value9);
    return 1;
}

// 0x6F
int RecvEquipSlot(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    CharCliOnEquipSlot(agent, value, value2);
    return 1;
}

// 0x70
int RecvControlledValue(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    CharCliOnControlledValue(value);
    return 1;
}

// 0x71
int RecvListedAgentAdd(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    CharCliOnListedAgentAdd(agent);
    return 1;
}

// 0x72
int RecvHeroActivate(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const uint32_t agent = r.U32();
    const uint32_t value2 = r.U32();
    const uint32_t value3 = r.U32();
    CharCliOnHeroActivate(value, agent, value2, value3);
    return 1;
}

// 0x73
int RecvHeroDataAddShort(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    // The eight numbers are the common start of messages 0x73 and 0x74, which both end in
    // CharCliOnHeroDataAdd. kRecv115 gives them three different widths, yet one loop reads them
    // because each is a dword once unpacked.
    uint32_t v[8];
    for (uint32_t& value : v)
        value = r.U32();
    // Stands in for the parts that only the full message has. The same five zeros serve for both
    // record arguments, the ninth number is 0 and the name is null, so CharCliOnHeroDataAdd has to
    // cope with a missing name.
    const uint32_t zero[5] = {};
    CharCliOnHeroDataAdd(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], 0, zero, zero, nullptr);
    return 1;
}

// 0x74
int RecvHeroDataAddFull(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    uint32_t v[9];
    for (uint32_t& value : v)
        value = r.U32();
    // Ten dwords in a row that belong to two records of five: records covers the first and records
    // + 5 the second. They follow the nine numbers, so they lie from msg + 40 to msg + 79, and the
    // name starts at msg + 80.
    uint32_t records[10];
    for (uint32_t& value : records)
        value = r.U32();
    const wchar_t* name = r.Text(32);
    CharCliOnHeroDataAdd(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], records, records + 5, name);
    return 1;
}

// 0x75
int RecvHeroDeactivate(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    CharCliOnHeroDeactivate(agent);
    return 1;
}

// 0x76
int RecvHeroDisable(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    CharCliOnHeroDisable(value);
    return 1;
}

// 0x77
int RecvHeroEnable(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    CharCliOnHeroEnable(value);
    return 1;
}

// 0x78
int RecvHeroUnlockList(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    // This count belongs to MSG_DEF_STRUCT(32) in kRecv120. The five fields after it in the
    // definition repeat once per entry, so it counts entries of five dwords and not single dwords.
    const uint32_t count = r.U32();
    // An empty list still gets one element, so entries.data() points at a real entry and not
    // possibly at null. The count passed on stays 0, which tells the receiver to read none of it.
    std::vector<CharHeroUnlockEntry> entries(count ? count : 1);
    for (uint32_t i = 0; i < count; ++i) {
        CharHeroUnlockEntry& e = entries[i];
        // Clearing the entry first gives a fixed zero to the words that neither the message nor
        // the constants below fill, such as words 1, 4 and 7.
        memset(&e, 0, sizeof(e));
        // Five dwords of the message spread over words 0, 3, 5, 6 and 8 of the entry. Entry i
        // starts at msg + 12 + 20 * i, so entry 2 is read from msg + 52. An extra or absent read
        // would shift all later entries.
        e.words[0] = r.U32();
        // This word does not come from the message: each entry gets the same constant 20.
        e.words[2] = 20;
        e.words[3] = r.U32();
        e.words[5] = r.U32();
        e.words[6] = r.U32();
        // The field is used as a flag and stored as 2 or 0. A received 1 becomes 2, and so does a
        // received 5.
        e.words[8] = r.U32() ? 2 : 0;
    }
    CharCliOnHeroUnlockList(value, count, entries.data());
    return 1;
}

// 0x79
int RecvHeroValue(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    CharCliOnHeroValue(value, value2);
    return 1;
}

// 0x7A
int RecvHint(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    // A text of 16 bytes stands between the first number and the other three, which therefore
    // start at msg + 24.
    const wchar_t* text = r.Text(8);
    const uint32_t value2 = r.U32();
    const uint32_t value3 = r.U32();
    const uint32_t value4 = r.U32();
    CharCliOnHint(value, text, value2, value3, value4);
    return 1;
}

// 0x7B
int RecvViewValue(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    CharCliOnViewValue(value);
    return 1;
}

// 0x7C
int RecvPlayerUiState(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    CharCliOnPlayerUiState(value);
    return 1;
}

// 0x7D
int RecvStoredValue(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    CharCliOnStoredValue(value);
    return 1;
}

// 0x7E
int RecvDialogText(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    CharDialogTextRecord record;
    record.kind = r.U32();
    // The record keeps the pointer, not the characters, so it depends on the message just as the
    // text arguments of other handlers do. The room of 128 puts the two values at msg + 264 and
    // msg + 268.
    record.text = r.Text(128);
    record.value = r.U32();
    record.value2 = r.U32();
    CharCliOnDialogText(record);
    return 1;
}

// 0x80
int RecvDialogTextPart(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const wchar_t* text = r.Text(122);
    CharCliOnDialogTextPart(text);
    return 1;
}

// 0x81
int RecvDialogTextEnd(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    CharCliOnDialogTextEnd(agent);
    return 1;
}

// 0x82
int RecvBitQuery(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    CharCliOnBitQuery(agent, value);
    return 1;
}

// 0x83
int RecvAgentNotice(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    CharAgentNoticeRecord record;
    // The fields travel as agent, kind, value. They are assigned one by one rather than in an
    // initializer, so the reading order stays right even if the members of the struct are
    // rearranged.
    record.agent = r.U32();
    record.kind = r.U32();
    record.value = r.U32();
    CharCliOnAgentNotice(record);
    return 1;
}

// 0x84, 0xD8
int RecvIntListAppend(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    uint32_t count;
    // Two messages share this handler: kRecv132 allows 16 values and kRecv216 allows 8. The room
    // of 16 fits both because it only moves the cursor past the list, and nothing is read after
    // it. A field added behind the list would need separate handlers.
    const uint32_t* values = r.List(16, &count);
    CharCliOnIntListAppend(count, values);
    return 1;
}

// 0x85
int RecvUnlockItemList(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    CharCliOnUnlockItemList(value);
    return 1;
}

// 0x86
int RecvTraderQuoteList(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    CharCliOnTraderQuoteList(value);
    return 1;
}

// 0x87
int RecvMannequinSetup(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t index = r.U32();
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    // Three blocks of five numbers that kRecv135 defines as MSG_DEF_INT(4), (2) and (1). Their
    // names recall those widths, but each number is kept in a full dword, so the receiver gets
    // three arrays of the same type.
    uint32_t values[5], shorts[5], bytes[5];
    // The blocks are read one after the other, all five of the first kind before the second kind
    // starts: msg + 16, msg + 36 and msg + 56. Reading one number of each kind per turn would mix
    // them up.
    for (uint32_t& v : values)
        v = r.U32();
    for (uint32_t& v : shorts)
        v = r.U32();
    for (uint32_t& v : bytes)
        v = r.U32();
    CharCliOnMannequinSetup(index, value, value2, values, shorts, bytes);
    return 1;
}

// 0x88
int RecvMannequinRemove(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    CharCliOnMannequinRemove(value);
    return 1;
}

// 0x89
int RecvMannequinValue(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    // MSG_DEF_DWORD3 is the field of three floats and MSG_DEF_DWORD2(1) the one of two. Both
    // pointers lead into the message: the first to msg + 8, the second to msg + 20.
    const float* vec = r.Floats(3);
    const float* vec2 = r.Floats(2);
    CharCliOnMannequinValue(value, vec, vec2);
    return 1;
}

// 0x8A
int RecvMapInitData(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    uint32_t count;
    // The count goes on as a number of dwords, up to 64. RecvMapTagBits reads a list of the same
    // room but passes bytes, so the two receivers must not be given each other's count.
    const uint32_t* values = r.List(64, &count);
    CharCliOnMapInitData(count, values);
    return 1;
}

// 0x8B
int RecvMapInitHeader(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    uint32_t dims[2];
    dims[0] = r.U32();
    dims[1] = r.U32();
    const uint32_t value = r.U32();
    CharCliOnMapInitHeader(dims, value);
    return 1;
}

// 0x8C
int RecvMapRangeUpdate(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    uint32_t range[2];
    range[0] = r.U32();
    range[1] = r.U32();
    CharCliOnMapRangeUpdate(range);
    return 1;
}

// 0x8D
int RecvMarkerSet(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const MapPoint point = r.Point();
    const uint32_t value2 = r.U32();
    const uint32_t value3 = r.U32();
    const uint32_t value4 = r.U32();
    // The text follows the position and three numbers, at msg + 32. It is the last field, with a
    // room of 8 characters as in kRecv141.
    const wchar_t* text = r.Text(8);
    CharCliOnMarkerSet(value, point, value2, value3, value4, text);
    return 1;
}

// 0x8F
int RecvMarkerRemove(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    CharCliOnMarkerRemove(value);
    return 1;
}

// 0x90
int RecvMarkerValueA(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    CharCliOnMarkerValueA(value, value2);
    return 1;
}

// 0x91
int RecvMarkerValueB(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    CharCliOnMarkerValueB(value, value2);
    return 1;
}

// 0x92
int RecvMinimapDraw(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    uint32_t count;
    const uint32_t* list = r.List(16, &count);
    // Brings the count down before the loop fills knots, whose size is this same constant. Knots
    // past the limit are dropped and the first ones are still drawn if AssertFail returns.
    if (count > CHAR_MAX_DRAW_MINIMAP_KNOT_COUNT) {
        AssertFail("message.knotCount <= CHAR_MAX_DRAW_MINIMAP_KNOT_COUNT", __FILE__, __LINE__);
        count = CHAR_MAX_DRAW_MINIMAP_KNOT_COUNT;
    }
    // The knots travel as one packed dword each, so the list cannot be passed on as it stands.
    // This array holds the unpacked form, and only its first count elements are set.
    CharKnot knots[CHAR_MAX_DRAW_MINIMAP_KNOT_COUNT];
    for (uint32_t i = 0; i < count; ++i)
        knots[i] = CharKnotFromWord(list[i]);
    CharCliOnMinimapDraw(value, value2, count, knots);
    return 1;
}

// 0x93
int RecvMinimapPing(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    // A single knot in the same packed form as those of message 0x92. It is read in its own
    // statement so that the value after it is sure to come from the next dword.
    const CharKnot knot = CharKnotFromWord(r.U32());
    const uint32_t value = r.U32();
    CharCliOnMinimapPing(knot, value);
    return 1;
}

// 0x94
int RecvKeyValue(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    CharCliOnKeyValue(agent, value);
    return 1;
}

// 0x95
int RecvProgressBits(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    uint32_t bytes;
    // Five lists with the same room follow one another, and each takes 4 + 128 = 132 bytes even if
    // it is empty. The counts are therefore at msg + 4, 136, 268, 400 and 532.
    const uint32_t* values = r.List(32, &bytes);
    // Turns a count of dwords into a size in bytes, as the same step does for the other four
    // lists. A full list of 32 dwords gives 128, and an empty one stays 0.
    bytes *= 4;
    uint32_t bytes2;
    const uint32_t* values2 = r.List(32, &bytes2);
    bytes2 *= 4;
    uint32_t bytes3;
    const uint32_t* values3 = r.List(32, &bytes3);
    bytes3 *= 4;
    uint32_t bytes4;
    const uint32_t* values4 = r.List(32, &bytes4);
    bytes4 *= 4;
    uint32_t bytes5;
    const uint32_t* values5 = r.List(32, &bytes5);
    bytes5 *= 4;
    CharCliOnProgressBits(bytes, values, bytes2, values2, bytes3, values3, bytes4, values4, bytes5, values5);
    return 1;
}

// 0x96
int RecvProgressBitPair(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    CharCliOnProgressBitPair(value, value2);
    return 1;
}

// 0x97
int RecvCompletionNoticeC(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    const uint32_t value3 = r.U32();
    const uint32_t value4 = r.U32();
    const uint32_t value5 = r.U32();
    CharCliOnCompletionNoticeC(value, value2, value3, value4, value5);
    return 1;
}

// 0x98
int RecvCompletionRecords(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const wchar_t* text = r.Text(128);
    CharCliOnCompletionRecords(value, text);
    return 1;
}

// 0x99
int RecvCompletionRecord(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    const uint32_t value3 = r.U32();
    const uint32_t value4 = r.U32();
    CharCliOnCompletionRecord(value, value2, value3, value4);
    return 1;
}

// 0x9A
int RecvProgressBit(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    CharCliOnProgressBit(value, value2);
    return 1;
}

// 0x9B
int RecvAgentAppearance(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    CharCliOnAgentAppearance(agent, value);
    return 1;
}

// 0x9C
int RecvAgentName(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const wchar_t* text = r.Text(32);
    CharCliOnAgentName(agent, text);
    return 1;
}

// 0x9D
int RecvMoraleValue(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    CharCliOnMoraleValue(agent, value);
    return 1;
}

// 0x9E
int RecvAgentStatPair(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    // Both numbers after the agent are floats, although kRecv158 describes them in the same way as
    // integer fields.
    const float value = r.F32();
    const float value2 = r.F32();
    CharCliOnAgentStatPair(agent, value, value2);
    return 1;
}

// 0x9F
int RecvNamedText(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const wchar_t* text = r.Text(32);
    // This number stands between two texts of different room: the first covers msg + 8 to msg +
    // 71, the number is at msg + 72 and the longer text starts at msg + 76.
    const uint32_t value = r.U32();
    const wchar_t* text2 = r.Text(122);
    CharCliOnNamedText(agent, text, value, text2);
    return 1;
}

// 0xA0
int RecvAgentValue(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t type = r.U32();
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    // Messages 0xA0 and 0xA1 end in the same function. This one names no source agent, so 0 is
    // passed in that place. Both put the type before the agent, unlike most messages here, which
    // start with the agent.
    CharCliOnAgentValue(type, agent, 0, value);
    return 1;
}

// 0xA1
int RecvAgentValueFrom(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t type = r.U32();
    const uint32_t agent = r.U32();
    const uint32_t source = r.U32();
    const uint32_t value = r.U32();
    CharCliOnAgentValue(type, agent, source, value);
    return 1;
}

// 0xA2
int RecvPointEffect(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    // The position is the first field here, so the agent behind it is read at msg + 16.
    const MapPoint point = r.Point();
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    const uint32_t value3 = r.U32();
    CharCliOnPointEffect(point, agent, value, value2, value3);
    return 1;
}

// 0xA3
int RecvAgentFloat(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t type = r.U32();
    const uint32_t agent = r.U32();
    const float value = r.F32();
    // The float counterpart of message 0xA0, again with 0 as the source. The type dword comes
    // first and is an integer; only the last field is a float.
    CharCliOnAgentFloat(type, agent, 0, value);
    return 1;
}

// 0xA4
int RecvAgentFloatFrom(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t type = r.U32();
    const uint32_t agent = r.U32();
    const uint32_t source = r.U32();
    const float value = r.F32();
    CharCliOnAgentFloat(type, agent, source, value);
    return 1;
}

// 0xA5
int RecvAgentPointAction(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const MapPoint point = r.Point();
    // Of the four fields behind the position only this one is a float. kRecv165 does not show it,
    // since it lists this field as MSG_DEF_INT(4) like the two after it.
    const float value = r.F32();
    const uint32_t value2 = r.U32();
    const uint32_t value3 = r.U32();
    const uint32_t value4 = r.U32();
    CharCliOnAgentPointAction(agent, point, value, value2, value3, value4);
    return 1;
}

// 0xA6
int RecvAgentText(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const wchar_t* text = r.Text(122);
    CharCliOnAgentText(agent, text);
    return 1;
}

// 0xA7
int RecvAgentProfessions(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    CharCliOnAgentProfessions(agent, value, value2);
    return 1;
}

// 0xA8
int RecvAgentPairAction(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    CharCliOnAgentPairAction(agent, value, value2);
    return 1;
}

// 0xA9
int RecvSoundAtPoint(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const MapPoint point = r.Point();
    const uint32_t value = r.U32();
    CharCliOnSoundAtPoint(point, value);
    return 1;
}

// 0xAA
int RecvAgentSound(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    CharCliOnAgentSound(agent, value);
    return 1;
}

// 0xAB
int RecvNpcDisplayAdd(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    CharCliOnNpcDisplayAdd(agent, value, value2);
    return 1;
}

// 0xAC
int RecvMapReset(const void* msg, void* user) {
    // The message has no fields, so the reader is not kept. The call stays because it runs the
    // receive hook.
    CharMsgBegin(msg, user);
    CharCliOnMapReset();
    return 1;
}

// 0xAD
int RecvTargetSet(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    CharCliOnTargetSet(agent, value);
    return 1;
}

// 0xAE
int RecvTargetClear(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    CharCliOnTargetClear(value, value2);
    return 1;
}

// 0xAF
int RecvAgentClassOverride(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    CharCliOnAgentClassOverride(agent, value);
    return 1;
}

// 0xB0
int RecvControlledName(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const wchar_t* text = r.Text(32);
    CharCliOnControlledName(text);
    return 1;
}

// 0xB1
int RecvPlayerGroupValue(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    CharCliOnPlayerGroupValue(value, value2);
    return 1;
}

// 0xB2
int RecvPlayerLink(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    CharCliOnPlayerLink(value, value2);
    return 1;
}

// 0xB3
int RecvPetAdd(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t agent2 = r.U32();
    // The name stands in the middle, behind the two agents, and takes msg + 12 to msg + 75. The
    // three numbers after it start at msg + 76.
    const wchar_t* text = r.Text(32);
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    const uint32_t value3 = r.U32();
    CharCliOnPetAdd(agent, agent2, text, value, value2, value3);
    return 1;
}

// 0xB4
int RecvPetRelease(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    CharCliOnPetRelease(agent);
    return 1;
}

// 0xB5
int RecvPetRename(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const wchar_t* text = r.Text(32);
    CharCliOnPetRename(agent, text);
    return 1;
}

// 0xB6
int RecvPrefBlob(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    uint32_t count;
    // The preference data comes as a byte list, so the count is already a size in bytes and is not
    // multiplied by four. The room of 256 equals the largest size that CharMsgSendPrefData sends.
    const uint8_t* data = r.Bytes(256, &count);
    CharCliOnPrefBlob(count, data);
    return 1;
}

// 0xB7
int RecvProfessionBits(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    CharCliOnProfessionBits(agent, value);
    return 1;
}

// 0xB8
int RecvProfessionSet(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    const uint32_t value3 = r.U32();
    CharCliOnProfessionSet(agent, value, value2, value3);
    return 1;
}

// 0xB9
int RecvStatusNotice(const void* msg, void* user) {
    CharMsgBegin(msg, user);
    CharCliOnStatusNotice();
    return 1;
}

// 0xBA
int RecvValueTextAdd(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const wchar_t* text = r.Text(128);
    const uint32_t value = r.U32();
    CharCliOnValueTextAdd(text, value);
    return 1;
}

// 0xBB
int RecvValueTextClear(const void* msg, void* user) {
    CharMsgBegin(msg, user);
    CharCliOnValueTextClear();
    return 1;
}

// 0xBC
int RecvKeyedTextAdd(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    const wchar_t* text = r.Text(128);
    CharCliOnKeyedTextAdd(value, value2, text);
    return 1;
}

// 0xBD
int RecvKeyedTextFlag(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    CharCliOnKeyedTextFlag(value);
    return 1;
}

// 0xBE
int RecvKeyedTextSet(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const wchar_t* text = r.Text(128);
    CharCliOnKeyedTextSet(value, text);
    return 1;
}

// 0xBF
int RecvAgentState(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    CharCliOnAgentState(agent);
    return 1;
}

// 0xC0
int RecvScoreDataAppend(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    uint32_t count;
    // The values are passed on in place, without a copy, with a count of dwords that kRecv192
    // limits to 64.
    const uint32_t* values = r.List(64, &count);
    CharCliOnScoreDataAppend(count, values);
    return 1;
}

// 0xC1
int RecvViewTexts(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    const uint32_t value3 = r.U32();
    // Two texts of 128 characters follow three numbers. The first starts at msg + 16 and the
    // second, 256 bytes on, at msg + 272.
    const wchar_t* text = r.Text(128);
    const wchar_t* text2 = r.Text(128);
    CharCliOnViewTexts(value, value2, value3, text, text2);
    return 1;
}

// 0xC2
int RecvScoreHistory(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    CharCliOnScoreHistory(value, value2);
    return 1;
}

// 0xC3
int RecvScoreHistoryUpdate(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    CharCliOnScoreHistoryUpdate(value, value2);
    return 1;
}

// 0xC4
int RecvMerchantOpen(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    CharCliOnMerchantOpen(value, value2);
    return 1;
}

// 0xC5
int RecvMerchantAgent(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    CharCliOnMerchantAgent(agent);
    return 1;
}

// 0xC6
int RecvMerchantOpenList(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const wchar_t* text = r.Text(122);
    CharCliOnMerchantOpenList(value, text);
    return 1;
}

// 0xC7
int RecvMerchantValue(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    CharCliOnMerchantValue(value, value2);
    return 1;
}

// 0xC8
int RecvMerchantOpenData(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    uint32_t count;
    const uint32_t* list = r.List(16, &count);
    uint32_t values[16];
    // Copies the list so that the receiver gets an array outside the message. The copy depends on
    // the count being at most 16, the limit that kRecv200 gives the decoder, so that limit and the
    // size of values have to stay equal.
    memcpy(values, list, count * 4);
    CharCliOnMerchantOpenData(value, value2, count, values);
    return 1;
}

// 0xC9
int RecvMerchantOpenPair(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    const uint32_t value3 = r.U32();
    CharCliOnMerchantOpenPair(value, value2, value3);
    return 1;
}

// 0xCA
int RecvMerchantOpenByte(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    CharCliOnMerchantOpenByte(value, value2);
    return 1;
}

// 0xCB
int RecvMerchantOpenFloat(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    // The second value is a float in this message, while 0xC9 and 0xCA carry integers in the same
    // place.
    const float value2 = r.F32();
    CharCliOnMerchantOpenFloat(value, value2);
    return 1;
}

// 0xCC
int RecvMerchantOpenFlagged(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    CharCliOnMerchantOpenFlagged(value);
    return 1;
}

// 0xCD
int RecvMerchantCode(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    CharCliOnMerchantCode(value);
    return 1;
}

// 0xCE
int RecvMerchantOpenTyped(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    const uint32_t value3 = r.U32();
    const uint32_t value4 = r.U32();
    CharCliOnMerchantOpenTyped(value, value2, value3, value4);
    return 1;
}

// 0xCF
int RecvMerchantService(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    CharCliOnMerchantService(value, value2);
    return 1;
}

// 0xD0
int RecvAdrenalineAdd(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    CharCliOnAdrenalineAdd(agent, value);
    return 1;
}

// 0xD1
int RecvAdrenalineClear(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    CharCliOnAdrenalineClear(agent);
    return 1;
}

// 0xD2
int RecvAdrenalineSet(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    const uint32_t value3 = r.U32();
    CharCliOnAdrenalineSet(agent, value, value2, value3);
    return 1;
}

// 0xD3
int RecvAdrenalineSpend(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    CharCliOnAdrenalineSpend(agent, value, value2);
    return 1;
}

// 0xD4
int RecvSkillDataBlock(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    uint32_t bytes;
    const uint32_t* values = r.List(128, &bytes);
    // A count of dwords becomes a size in bytes, at most 128 * 4 = 512. Message 0xDC has a list of
    // the same room but passes its count unchanged.
    bytes *= 4;
    CharCliOnSkillDataBlock(bytes, values);
    return 1;
}

// 0xD5
int RecvIntListPairs(const void* msg, void* user) {
    CharMsgBegin(msg, user);
    CharCliOnIntListPairs();
    return 1;
}

// 0xD6
int RecvSkillCaptureNotice(const void* msg, void* user) {
    CharMsgBegin(msg, user);
    CharCliOnSkillCaptureNotice();
    return 1;
}

// 0xD7
int RecvSkillCopiesReplace(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    const uint32_t value3 = r.U32();
    CharCliOnSkillCopiesReplace(value, value2, value3);
    return 1;
}

// 0xD9, 0xFA
int RecvIntList2Append(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    uint32_t count;
    // Used for messages 0xD9 and 0xFA. kRecv217 allows 4 values and kRecv250 allows 16, so the
    // count can be larger than the 4 given here. That number only moves the cursor past the last
    // field; the values and the count passed on are complete either way.
    const uint32_t* values = r.List(4, &count);
    CharCliOnIntList2Append(count, values);
    return 1;
}

// 0xDA
int RecvSkillBarHotKey(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    const uint32_t value3 = r.U32();
    CharCliOnSkillBarHotKey(agent, value, value2, value3);
    return 1;
}

// 0xDB
int RecvSkillBarLoad(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    uint32_t count, count2;
    // The two lists have separate counts and separate fixed rooms of eight dwords. The first has
    // its values at msg + 12 and the second at msg + 48, and the single number behind both is at
    // msg + 80, whatever the counts are.
    const uint32_t* skills = r.List(8, &count);
    const uint32_t* values = r.List(8, &count2);
    const uint32_t value = r.U32();
    // Skills and copies go in pairs: a shorter second list limits both.
    CharCliOnSkillBarLoad(agent, count < count2 ? count : count2, skills, values, value);
    return 1;
}

// 0xDC
int RecvOwnedSkills(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    uint32_t count;
    const uint32_t* values = r.List(128, &count);
    CharCliOnOwnedSkills(count, values);
    return 1;
}

// 0xDD
int RecvSkillCopiesAdd(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    CharCliOnSkillCopiesAdd(value, value2);
    return 1;
}

// 0xDE
int RecvSkillCopiesSet(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    CharCliOnSkillCopiesSet(value, value2);
    return 1;
}

// 0xDF
int RecvSkillCopiesRemove(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    CharCliOnSkillCopiesRemove(value);
    return 1;
}

// 0xE0
int RecvSkillTemplatePrefs(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    CharCliOnSkillTemplatePrefs(agent, value);
    return 1;
}

// 0xE1
int RecvIntListAppendTo(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    // Reduces the first field to 1 or 0: a 2 gives 1, and any other number, 1 and 3 included,
    // gives 0.
    const uint32_t second = r.U32() == 2;
    uint32_t count;
    const uint32_t* values = r.List(16, &count);
    CharCliOnIntListAppendTo(second, count, values);
    return 1;
}

// 0xE2
int RecvUnlockSkillList(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    CharCliOnUnlockSkillList(value);
    return 1;
}

// 0xE3, 0xE4
int RecvSkillPendingRemove(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    // Messages 0xE3 and 0xE4 both arrive here and have the same fields. The id is not passed on,
    // so CharCliOnSkillPendingRemove cannot tell which of the two it was.
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    CharCliOnSkillPendingRemove(agent, value, value2);
    return 1;
}

// 0xE5
int RecvSkillPendingAdd(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    CharCliOnSkillPendingAdd(agent, value, value2);
    return 1;
}

// 0xE6
int RecvRechargeStart(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    const uint32_t value3 = r.U32();
    CharCliOnRechargeStart(agent, value, value2, value3);
    return 1;
}

// 0xE7
int RecvRechargeClear(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    CharCliOnRechargeClear(agent, value, value2);
    return 1;
}

// 0xE8
int RecvRechargeHold(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    CharCliOnRechargeHold(agent, value, value2);
    return 1;
}

// 0xE9
int RecvRechargeStartExact(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    const uint32_t value3 = r.U32();
    // Message 0xE6 has the same first four fields. This one adds a float at the end, which is why
    // it has a handler and a receiver of its own.
    const float value4 = r.F32();
    CharCliOnRechargeStartExact(agent, value, value2, value3, value4);
    return 1;
}

// 0xEA
int RecvStats(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    // kRecv234 lists fifteen dwords behind the id, and CHAR_MSG_STATS sets how many are read. The
    // two numbers have to agree, or the loop would stop short of the last field or run past it.
    uint32_t values[CHAR_MSG_STATS];
    for (uint32_t& v : values)
        v = r.U32();
    CharCliOnStats(values);
    return 1;
}

// 0xEB
int RecvFactionValueA(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    CharCliOnFactionValueA(value);
    return 1;
}

// 0xEC
int RecvFactionValueB(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    CharCliOnFactionValueB(value);
    return 1;
}

// 0xED
int RecvFactionValueC(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    CharCliOnFactionValueC(value);
    return 1;
}

// 0xEE
int RecvFactionValueD(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    CharCliOnFactionValueD(value);
    return 1;
}

// 0xEF
int RecvStatDelta(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    CharCliOnStatDelta(value, value2);
    return 1;
}

// 0xF0
int RecvVisibilityFlags(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    CharCliOnVisibilityFlags(value, value2);
    return 1;
}

// 0xF1
int RecvAgentSummaryFlags(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    CharCliOnAgentSummaryFlags(agent, value);
    return 1;
}

// 0xF2
int RecvAgentSummaryFlagsNotify(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    const uint32_t value = r.U32();
    CharCliOnAgentSummaryFlagsNotify(agent, value);
    return 1;
}

// 0xF3
int RecvTeamToken(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    CharCliOnTeamToken(value);
    return 1;
}

// 0xF4
int RecvTitleTierSet(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    // The two numbers are gathered into an array because CharCliOnTitleTierSet takes them as one
    // pair. The array ends with this call, so the receiver has to copy what it keeps.
    uint32_t pair[2];
    pair[0] = r.U32();
    pair[1] = r.U32();
    const wchar_t* text = r.Text(8);
    CharCliOnTitleTierSet(value, pair, text);
    return 1;
}

// 0xF5
int RecvPlayerTitle(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    CharCliOnPlayerTitle(value, value2);
    return 1;
}

// 0xF6
int RecvTitleValue(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    CharCliOnTitleValue(value, value2);
    return 1;
}

// 0xF7
int RecvTitleSet(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    // Eight dwords behind the leading number, in the order of the record. Together they match the
    // nine MSG_DEF_INT(4) entries of kRecv247, and the two texts follow at msg + 40 and msg + 56.
    uint32_t record[8];
    for (uint32_t& v : record)
        v = r.U32();
    const wchar_t* text = r.Text(8);
    const wchar_t* text2 = r.Text(8);
    CharCliOnTitleSet(value, record, text, text2);
    return 1;
}

// 0xF8
int RecvTraderValue(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    CharCliOnTraderValue(value, value2);
    return 1;
}

// 0xF9
int RecvAgentForget(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t agent = r.U32();
    CharCliOnAgentForget(agent);
    return 1;
}

// 0xFB
int RecvMapTagBitsB(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    uint32_t bytes;
    // The same kind of list as message 0x4B but with room for 32 dwords instead of 64, so the size
    // passed on is at most 128 bytes.
    const uint32_t* values = r.List(32, &bytes);
    bytes *= 4;
    CharCliOnMapTagBitsB(bytes, values);
    return 1;
}

// 0xFC
int RecvMapTagBitB(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    const uint32_t value3 = r.U32();
    CharCliOnMapTagBitB(value, value2, value3);
    return 1;
}

// 0xFD
int RecvEffectsValues(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    const uint32_t value = r.U32();
    const uint32_t value2 = r.U32();
    CharCliOnEffectsValues(value, value2);
    return 1;
}

// 0xFE
int RecvNamedValue(const void* msg, void* user) {
    CharMsgReader r = CharMsgBegin(msg, user);
    // The text comes first here, so the number is read behind its 64 bytes, at msg + 68.
    const wchar_t* text = r.Text(32);
    const uint32_t value = r.U32();
    CharCliOnNamedValue(text, value);
    return 1;
}
}  // namespace

// ---- sends ----------------------------------------------------------------
void CharMsgSendAttribLower(uint32_t agent, uint32_t value, uint32_t value2) {
    // The braces set the whole record to zero. That matters most in the records with lists and
    // texts, which go out at full size: without it, unused room would carry whatever was on the
    // stack. The other send functions start in the same way.
    CharMsgRec0E m = {};
    m.id = 0x0E;
    m.f1 = agent;
    m.f2 = value;
    m.f3 = value2;
    CharMsgSend(sizeof(m), &m);
}

// Has the same arguments and layout as message 0x0E, so the id is what separates raising from
// lowering. The two ids are not neighbours: 0x0F lies between them.
void CharMsgSendAttribRaise(uint32_t agent, uint32_t value, uint32_t value2) {
    CharMsgRec10 m = {};
    m.id = 0x10;
    m.f1 = agent;
    m.f2 = value;
    m.f3 = value2;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendQuestAbandon(uint32_t value) {
    CharMsgRec12 m = {};
    m.id = 0x12;
    m.f1 = value;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendQuestRequest(uint32_t value) {
    CharMsgRec13 m = {};
    m.id = 0x13;
    m.f1 = value;
    CharMsgSend(sizeof(m), &m);
}

// A message that consists of its id, so the record is four bytes long. kSend20 accordingly holds
// one entry, the number 20.
void CharMsgSendQuestClearActive() {
    CharMsgRec14 m = {};
    m.id = 0x14;
    CharMsgSend(sizeof(m), &m);
}

// The two numbers differ in the definition: kSend22 has MSG_DEF_INT(4) for the first and
// MSG_DEF_INT(1) for the second. The record takes any 32-bit value for either, so the caller has
// to keep the second one small enough.
void CharMsgSendQuestSetActive(uint32_t value, uint32_t value2) {
    CharMsgRec16 m = {};
    m.id = 0x16;
    m.f1 = value;
    m.f2 = value2;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendAiMode(uint32_t agent, uint32_t value) {
    CharMsgRec17 m = {};
    m.id = 0x17;
    m.f1 = agent;
    m.f2 = value;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendAgentPair(uint32_t agent, uint32_t agent2) {
    CharMsgRec18 m = {};
    m.id = 0x18;
    m.f1 = agent;
    m.f2 = agent2;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendAgentCommand(uint32_t agent) {
    CharMsgRec19 m = {};
    m.id = 0x19;
    m.f1 = agent;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendHotKeyCommand(uint32_t agent, uint32_t value) {
    CharMsgRec1B m = {};
    m.id = 0x1B;
    m.f1 = agent;
    m.f2 = value;
    CharMsgSend(sizeof(m), &m);
}

// The point is taken apart field by field and not copied as a struct, so the record keeps its
// layout whatever MapPoint looks like inside. x and y form one definition field, the plane the
// next.
void CharMsgSendAgentFlag(uint32_t agent, const MapPoint& point) {
    CharMsgRec1D m = {};
    m.id = 0x1D;
    m.f1 = agent;
    m.f2[0] = point.x;
    m.f2[1] = point.y;
    m.f3 = point.plane;
    CharMsgSend(sizeof(m), &m);
}

// Sends the position without an agent, 16 bytes where message 0x1D has 20.
void CharMsgSendPartyFlag(const MapPoint& point) {
    CharMsgRec1E m = {};
    m.id = 0x1E;
    m.f1[0] = point.x;
    m.f1[1] = point.y;
    m.f2 = point.plane;
    CharMsgSend(sizeof(m), &m);
}

// The target agent is the last field, behind the two values. CharMsgSendUseSkill sends the same
// first three arguments under id 0x20 for a use without a target.
void CharMsgSendUseSkillOnTarget(uint32_t agent, uint32_t value, uint32_t value2, uint32_t agent2) {
    CharMsgRec1F m = {};
    m.id = 0x1F;
    m.f1 = agent;
    m.f2 = value;
    m.f3 = value2;
    m.f4 = agent2;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendUseSkill(uint32_t agent, uint32_t value, uint32_t value2) {
    CharMsgRec20 m = {};
    m.id = 0x20;
    m.f1 = agent;
    m.f2 = value;
    m.f3 = value2;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendHeroAdd(uint32_t value) {
    CharMsgRec21 m = {};
    m.id = 0x21;
    m.f1 = value;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendHeroRemove(uint32_t value) {
    CharMsgRec22 m = {};
    m.id = 0x22;
    m.f1 = value;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendSimpleCommand(uint32_t value) {
    CharMsgRec23 m = {};
    m.id = 0x23;
    m.f1 = value;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendEffectCommand(uint32_t agent, uint32_t value) {
    CharMsgRec24 m = {};
    m.id = 0x24;
    m.f1 = agent;
    m.f2 = value;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendEffectCommandB(uint32_t agent, uint32_t value) {
    CharMsgRec25 m = {};
    m.id = 0x25;
    m.f1 = agent;
    m.f2 = value;
    CharMsgSend(sizeof(m), &m);
}

// The value comes before the agent, in the arguments as in the record, while most of the functions
// here take the agent first. Both are 32-bit numbers, so the compiler accepts them in the wrong
// order.
void CharMsgSendAgentAction(uint32_t value, uint32_t agent) {
    CharMsgRec26 m = {};
    m.id = 0x26;
    m.f1 = value;
    m.f2 = agent;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendSkillMonitorCommand(uint32_t agent, uint32_t value) {
    CharMsgRec2B m = {};
    m.id = 0x2B;
    m.f1 = agent;
    m.f2 = value;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendWeaponSet(uint32_t agent, uint32_t value, uint32_t value2) {
    CharMsgRec2C m = {};
    m.id = 0x2C;
    m.f1 = agent;
    m.f2 = value;
    m.f3 = value2;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendActionValue(uint32_t agent, uint32_t value) {
    CharMsgRec2D m = {};
    m.id = 0x2D;
    m.f1 = agent;
    m.f2 = value;
    CharMsgSend(sizeof(m), &m);
}

// The same layout length as message 0x1F, but the last field is a plain value here, MSG_DEF_INT(1)
// in kSend46, and not a target agent.
void CharMsgSendUseSkillChecked(uint32_t agent, uint32_t value, uint32_t value2, uint32_t value3) {
    CharMsgRec2E m = {};
    m.id = 0x2E;
    m.f1 = agent;
    m.f2 = value;
    m.f3 = value2;
    m.f4 = value3;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendViewCommand() {
    CharMsgRec2F m = {};
    m.id = 0x2F;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendEffectValue(uint32_t value) {
    CharMsgRec30 m = {};
    m.id = 0x30;
    m.f1 = value;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendMapValue(uint32_t value, uint32_t value2) {
    CharMsgRec33 m = {};
    m.id = 0x33;
    m.f1 = value;
    m.f2 = value2;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendCancelAction() {
    CharMsgRec35 m = {};
    m.id = 0x35;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendViewValue(uint32_t value) {
    CharMsgRec36 m = {};
    m.id = 0x36;
    m.f1 = value;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendItemCommand(uint32_t value) {
    CharMsgRec37 m = {};
    m.id = 0x37;
    m.f1 = value;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendItemOnAgent(uint32_t agent, uint32_t value) {
    CharMsgRec38 m = {};
    m.id = 0x38;
    m.f1 = agent;
    m.f2 = value;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendWeaponSlot(uint32_t value) {
    CharMsgRec39 m = {};
    m.id = 0x39;
    m.f1 = value;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendActionOnAgent(uint32_t agent) {
    CharMsgRec3A m = {};
    m.id = 0x3A;
    m.f1 = agent;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendGuildFaction(uint32_t value, uint32_t value2, uint32_t value3) {
    CharMsgRec3C m = {};
    m.id = 0x3C;
    m.f1 = value;
    m.f2 = value2;
    m.f3 = value3;
    CharMsgSend(sizeof(m), &m);
}

// Null texts are sent as empty ones, so a caller can leave either out. The last argument of each
// StrCopy is the room of the field it fills, 32 and 6 characters, and it has to follow the array
// sizes in CharMsgRec3D and the numbers in kSend61.
void CharMsgSendGuildRegister(uint32_t value, const wchar_t* text, const wchar_t* text2) {
    CharMsgRec3D m = {};
    m.id = 0x3D;
    m.f1 = value;
    StrCopy(m.f2, text ? text : L"", 32);
    StrCopy(m.f3, text2 ? text2 : L"", 6);
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendActionOnAgentB(uint32_t agent, uint32_t value) {
    CharMsgRec40 m = {};
    m.id = 0x40;
    m.f1 = agent;
    m.f2 = value;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendGuarded(uint32_t value) {
    CharMsgRec42 m = {};
    m.id = 0x42;
    m.f1 = value;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendSkillPlace(uint32_t value) {
    CharMsgRec43 m = {};
    m.id = 0x43;
    m.f1 = value;
    CharMsgSend(sizeof(m), &m);
}

// Messages 0x45, 0x4E and 0x4F have the same layout and are filled in the same way. The id alone
// tells the server which of the three is meant, so a wrong id here would still be a well-formed
// message.
void CharMsgSendMoveToPosition(const MapPoint& point) {
    CharMsgRec45 m = {};
    m.id = 0x45;
    m.f1[0] = point.x;
    m.f1[1] = point.y;
    m.f2 = point.plane;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendActionOnAgentC(uint32_t agent, uint32_t value) {
    CharMsgRec46 m = {};
    m.id = 0x46;
    m.f1 = agent;
    m.f2 = value;
    CharMsgSend(sizeof(m), &m);
}

// The floats are stored as they are. kSend71 describes them as 32-bit integers, so no rounding
// takes place on the way: 0.5 leaves as the bits 0x3F000000.
void CharMsgSendControlledFloats(float value, float value2) {
    CharMsgRec47 m = {};
    m.id = 0x47;
    m.f1 = value;
    m.f2 = value2;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendTemplateApply(uint32_t agent, uint32_t value) {
    CharMsgRec48 m = {};
    m.id = 0x48;
    m.f1 = agent;
    m.f2 = value;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendViewAgent(uint32_t agent) {
    CharMsgRec49 m = {};
    m.id = 0x49;
    m.f1 = agent;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendMapByte(uint32_t value) {
    CharMsgRec4A m = {};
    m.id = 0x4A;
    m.f1 = value;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendViewValueB(uint32_t value) {
    CharMsgRec4B m = {};
    m.id = 0x4B;
    m.f1 = value;
    CharMsgSend(sizeof(m), &m);
}

// The agent is the third argument here, between the values, while CharMsgSendUseSkillChecked has
// it first. kSend77 follows suit with MSG_DEF_DWORD(1) in third place, so the two functions cannot
// share a record.
void CharMsgSendUseSkillCheckedB(uint32_t value, uint32_t value2, uint32_t agent, uint32_t value3) {
    CharMsgRec4D m = {};
    m.id = 0x4D;
    m.f1 = value;
    m.f2 = value2;
    m.f3 = agent;
    m.f4 = value3;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendControlledPosition(const MapPoint& point) {
    CharMsgRec4E m = {};
    m.id = 0x4E;
    m.f1[0] = point.x;
    m.f1[1] = point.y;
    m.f2 = point.plane;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendMoveToPointB(const MapPoint& point) {
    CharMsgRec4F m = {};
    m.id = 0x4F;
    m.f1[0] = point.x;
    m.f1[1] = point.y;
    m.f2 = point.plane;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendViewAgentB(uint32_t agent) {
    CharMsgRec50 m = {};
    m.id = 0x50;
    m.f1 = agent;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendTransactCommand(uint32_t value) {
    CharMsgRec52 m = {};
    m.id = 0x52;
    m.f1 = value;
    CharMsgSend(sizeof(m), &m);
}

// A null text is sent as an empty one. The room of 122 characters is the same in CharMsgRec55, in
// this copy and in kSend85.
void CharMsgSendAcctNameSet(uint32_t value, const wchar_t* text) {
    CharMsgRec55 m = {};
    m.id = 0x55;
    m.f1 = value;
    StrCopy(m.f2, text ? text : L"", 122);
    CharMsgSend(sizeof(m), &m);
}

// The three numbers have the widths MSG_DEF_INT(1), (2) and (1) in kSend86. Message 0x57 has the
// same three behind an agent.
void CharMsgSendItemCommand3(uint32_t value, uint32_t value2, uint32_t value3) {
    CharMsgRec56 m = {};
    m.id = 0x56;
    m.f1 = value;
    m.f2 = value2;
    m.f3 = value3;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendItemCommand4(uint32_t agent, uint32_t value, uint32_t value2, uint32_t value3) {
    CharMsgRec57 m = {};
    m.id = 0x57;
    m.f1 = agent;
    m.f2 = value;
    m.f3 = value2;
    m.f4 = value3;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendActionOnAgentD(uint32_t agent, uint32_t value) {
    CharMsgRec58 m = {};
    m.id = 0x58;
    m.f1 = agent;
    m.f2 = value;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendViewAgentValue(uint32_t agent, uint32_t value) {
    CharMsgRec59 m = {};
    m.id = 0x59;
    m.f1 = agent;
    m.f2 = value;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendDialogChoice(uint32_t value) {
    CharMsgRec5A m = {};
    m.id = 0x5A;
    m.f1 = value;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendMerchantValue(uint32_t value) {
    CharMsgRec5C m = {};
    m.id = 0x5C;
    m.f1 = value;
    CharMsgSend(sizeof(m), &m);
}

// The first number is MSG_DEF_INT(2) in kSend93, the same width that messages 0x21 and 0x22 use
// for their single hero value.
void CharMsgSendHeroPool(uint32_t value, uint32_t value2) {
    CharMsgRec5D m = {};
    m.id = 0x5D;
    m.f1 = value;
    m.f2 = value2;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendVisibility(uint32_t value, uint32_t value2) {
    CharMsgRec5E m = {};
    m.id = 0x5E;
    m.f1 = value;
    m.f2 = value2;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendTitleSelect(uint32_t value) {
    CharMsgRec5F m = {};
    m.id = 0x5F;
    m.f1 = value;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendTitleClear() {
    CharMsgRec60 m = {};
    m.id = 0x60;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendSkillCaptureEnd() {
    CharMsgRec61 m = {};
    m.id = 0x61;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendSkillCapture(uint32_t value) {
    CharMsgRec62 m = {};
    m.id = 0x62;
    m.f1 = value;
    CharMsgSend(sizeof(m), &m);
}

// Four numbers behind the id, laid out like message 0x66. CharMsgSendSkillBarMove differs only in
// its id, so the two calls are easy to confuse.
void CharMsgSendSkillBarSet(uint32_t agent, uint32_t value, uint32_t value2, uint32_t value3) {
    CharMsgRec63 m = {};
    m.id = 0x63;
    m.f1 = agent;
    m.f2 = value;
    m.f3 = value2;
    m.f4 = value3;
    CharMsgSend(sizeof(m), &m);
}

// More than eight values are cut to eight with a log line and the message still goes out. With
// fewer, the rest of the list stays zero and the count tells the server how many are meant.
void CharMsgSendSkillBarLoad(uint32_t agent, unsigned count, const uint32_t* values) {
    CharMsgRec64 m = {};
    m.id = 0x64;
    m.f1 = agent;
    m.f2Count = CharMsgListCount("CharMsgSendSkillBarLoad", count, 8);
    // With a count of zero the copy is skipped, so values may be null in that case: memcpy must
    // not be given a null pointer even for a size of zero.
    if (m.f2Count)
        memcpy(m.f2, values, m.f2Count * 4);
    CharMsgSend(sizeof(m), &m);
}

// Takes one value more than the other skill bar messages, so the record is 24 bytes long instead
// of 20.
void CharMsgSendSkillBarSwap(uint32_t agent, uint32_t value, uint32_t value2, uint32_t value3, uint32_t value4) {
    CharMsgRec65 m = {};
    m.id = 0x65;
    m.f1 = agent;
    m.f2 = value;
    m.f3 = value2;
    m.f4 = value3;
    m.f5 = value4;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendSkillBarMove(uint32_t agent, uint32_t value, uint32_t value2, uint32_t value3) {
    CharMsgRec66 m = {};
    m.id = 0x66;
    m.f1 = agent;
    m.f2 = value;
    m.f3 = value2;
    m.f4 = value3;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendCreateValues(uint32_t value, uint32_t value2) {
    CharMsgRec67 m = {};
    m.id = 0x67;
    m.f1 = value;
    m.f2 = value2;
    CharMsgSend(sizeof(m), &m);
}

// The id 0xC8 lies far from the rest of the sent ids. The same number is also a received message,
// RecvMerchantOpenData; sent and received messages have separate tables, so the two do not
// collide.
void CharMsgSendVote(const wchar_t* text, uint32_t value) {
    CharMsgRecC8 m = {};
    m.id = 0xC8;
    StrCopy(m.f1, text ? text : L"", 32);
    m.f2 = value;
    CharMsgSend(sizeof(m), &m);
}

// Sends two lists that belong together by position: values[i] is the value for attribs[i]. One
// count serves for both, so the caller must supply at least that many entries in each.
void CharMsgSendAttribSetAll(uint32_t agent, unsigned count, const uint32_t* attribs, const uint32_t* values) {
    // Longer lists are cut without a log line, unlike in CharMsgListCount. The constant may not
    // exceed 16, the room of both arrays in CharMsgRec11.
    if (count > CHAR_MAX_ATTRIB_SET)
        count = CHAR_MAX_ATTRIB_SET;
    CharMsgRec11 m = {};
    m.id = 0x11;
    m.f1 = agent;
    // The record has a count per list, and both are set from the same number so that the pairs
    // stay complete on the other side.
    m.f2Count = m.f3Count = count;
    // Both source pointers may be null when there is nothing to copy; the message then carries two
    // empty lists.
    if (count) {
        memcpy(m.f2, attribs, count * 4);
        memcpy(m.f3, values, count * 4);
    }
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendPath(uint32_t value, unsigned knotCount, const CharKnot* knots) {
    CharMsgRec32 m = {};
    // A path that is too long raises the assertion and is then cut to its first knots.
    // CharMsgSendTransact, by contrast, sends nothing when a limit is broken. The cut has to come
    // before the loop, which writes into an array of fixed size.
    if (!(knotCount <= CHAR_MAX_PATH_KNOT_COUNT)) {
        AssertFail("knotCount <= arrsize(message.knotData)", __FILE__, __LINE__);
        knotCount = CHAR_MAX_PATH_KNOT_COUNT;
    }
    m.id = 0x32;
    m.f1 = value;
    m.f2Count = knotCount;
    // Each knot is packed into one dword, so the struct array cannot be copied as a block.
    // CharKnotFromWord is the opposite step, used for the knots that arrive in messages 0x92 and
    // 0x93.
    for (unsigned i = 0; i < knotCount; ++i)
        m.f2[i] = CharKnotToWord(knots[i]);
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendGuildService(uint32_t byteValue, uint32_t value, unsigned count, const uint32_t* itemIds) {
    CharMsgRec3B m = {};
    m.id = 0x3B;
    // The arguments and the record have opposite orders: byteValue is the first argument but the
    // second field. This follows kSend59, where MSG_DEF_INT(4) stands before MSG_DEF_INT(1).
    m.f1 = value;
    m.f2 = byteValue;
    // Cuts the list to the allowed number of items, with a log line, and sends the rest. The
    // result is what gets copied below, so the original count must not be used after this point.
    m.f3Count = CharMsgListCount("CharMsgSendGuildService", count, CHAR_MAX_GUILD_SERVICE_ITEMS);
    if (m.f3Count)
        memcpy(m.f3, itemIds, m.f3Count * 4);
    CharMsgSend(sizeof(m), &m);
}

// An array parameter is really a pointer in C++, so the size in the brackets is not checked. The
// caller has to supply seven words, because tabard[6] is read in any case.
void CharMsgSendGuildTabard(uint32_t value, const uint32_t tabard[CHAR_GUILD_TABARD_WORDS]) {
    CharMsgRec3F m = {};
    m.id = 0x3F;
    m.f1 = value;
    m.f2 = tabard[0];
    m.f3 = tabard[1];
    m.f4 = tabard[2];
    m.f5 = tabard[3];
    m.f6 = tabard[4];
    m.f7 = tabard[5];
    m.f8 = tabard[6];
    CharMsgSend(sizeof(m), &m);
}

// Two positions go into one message: the first as a MapPoint, the second as three loose numbers.
// They fill equal blocks, x and y followed by the plane, so the second one starts 12 bytes after
// the first.
void CharMsgSendMoveToPoint(const MapPoint& point, float x2, float y2, uint32_t plane2) {
    CharMsgRec44 m = {};
    m.id = 0x44;
    m.f1[0] = point.x;
    m.f1[1] = point.y;
    m.f2 = point.plane;
    m.f3[0] = x2;
    m.f3[1] = y2;
    m.f4 = plane2;
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendPrefData(unsigned bytes, const void* data) {
    CharMsgRec4C m = {};
    // Too much data raises the assertion and sends nothing, since a cut block would be of no use
    // as preference data. A size of exactly 256 passes. The check reads the room from the record
    // itself, so it follows if the array is resized.
    if (!(bytes <= sizeof(m.f1))) {
        AssertFail("bytes <= sizeof(message.data)", __FILE__, __LINE__);
        return;
    }
    m.id = 0x4C;
    m.f1Count = bytes;
    // An empty block is allowed and needs no data pointer. It goes out with a count of zero and
    // 256 zero bytes behind it.
    if (bytes)
        memcpy(m.f1, data, bytes);
    CharMsgSend(sizeof(m), &m);
}

namespace {

// Checks the two sides one after the other without returning early, so a call that breaks both
// limits reports both. The counts are only read through the pointers and never changed. A side
// with no items passes.
bool CharMsgTransactCounts(unsigned* giveCount, unsigned* recvCount) {
    bool ok = true;
    if (!(*giveCount <= CHAR_MAX_TRANSACT_ITEM_COUNT)) {
        AssertFail("giveItemCount <= CHAR_MAX_TRANSACT_ITEM_COUNT", __FILE__, __LINE__);
        ok = false;
    }
    if (!(*recvCount <= CHAR_MAX_TRANSACT_ITEM_COUNT)) {
        AssertFail("recvItemCount <= CHAR_MAX_TRANSACT_ITEM_COUNT", __FILE__, __LINE__);
        ok = false;
    }
    return ok;
}

}  // namespace

void CharMsgSendTransact(uint32_t byteValue, uint32_t value, unsigned giveCount, const uint32_t* giveIds,
                         const uint32_t* giveQuantities, uint32_t value2, unsigned recvCount,
                         const uint32_t* recvIds, const uint32_t* recvQuantities) {
    // A transaction with more items than a side holds is not sent at all:
    // part of a trade is not the trade asked for.
    if (!CharMsgTransactCounts(&giveCount, &recvCount))
        return;
    // Picks the form of the message. With no quantities for either side the shorter 0x51 is
    // enough. As soon as one side has them, 0x54 is used for both, since its layout has room for
    // quantities on each side.
    if (!giveQuantities && !recvQuantities) {
        CharMsgRec51 m = {};
        m.id = 0x51;
        m.f1 = byteValue;
        m.f2 = value;
        m.f3Count = giveCount;
        // The ids are needed only if there are items, so a side with a count of zero may come with
        // a null pointer. The same holds for the receiving side below.
        if (giveCount)
            memcpy(m.f3, giveIds, giveCount * 4);
        m.f4 = value2;
        m.f5Count = recvCount;
        if (recvCount)
            memcpy(m.f5, recvIds, recvCount * 4);
        CharMsgSend(sizeof(m), &m);
        return;
    }
    CharMsgRec54 m = {};
    m.id = 0x54;
    m.f1 = byteValue;
    m.f2 = value;
    // The ids and quantities of a side are separate lists with separate counts. They are set
    // together, because entry i of one belongs to entry i of the other.
    m.f3Count = m.f4Count = giveCount;
    for (unsigned i = 0; i < giveCount; ++i) {
        m.f3[i] = giveIds[i];
        // A side without quantities counts as one of each item. Giving two items in quantities 5
        // and 10 for one item without a quantity fills f4 with 5 and 10 and f7 with 1. Quantities
        // are stored as bytes, so the caller has to keep them between 0 and 255.
        m.f4[i] = giveQuantities ? (uint8_t)giveQuantities[i] : 1;
    }
    m.f5 = value2;
    m.f6Count = m.f7Count = recvCount;
    for (unsigned i = 0; i < recvCount; ++i) {
        m.f6[i] = recvIds[i];
        m.f7[i] = recvQuantities ? (uint8_t)recvQuantities[i] : 1;
    }
    CharMsgSend(sizeof(m), &m);
}

void CharMsgSendTransactQuote(uint32_t byteValue, uint32_t flag, uint32_t value, unsigned giveCount,
                              const uint32_t* giveIds, uint32_t value2, unsigned recvCount,
                              const uint32_t* recvIds) {
    // The same limits as for a real transaction, with the same outcome: if a side has too many
    // items, the assertion reports it and no quote is asked for.
    if (!CharMsgTransactCounts(&giveCount, &recvCount))
        return;
    CharMsgRec53 m = {};
    m.id = 0x53;
    m.f1 = byteValue;
    // Any nonzero flag is sent as 1, so a caller may pass a masked bit such as 4 without working
    // out a proper 0 or 1.
    m.f2 = flag ? 1 : 0;
    m.f3 = value;
    m.f4Count = giveCount;
    // A quote has no quantities, so the ids are copied as a block. As in CharMsgSendTransact, an
    // empty side may have a null pointer.
    if (giveCount)
        memcpy(m.f4, giveIds, giveCount * 4);
    m.f5 = value2;
    m.f6Count = recvCount;
    if (recvCount)
        memcpy(m.f6, recvIds, recvCount * 4);
    CharMsgSend(sizeof(m), &m);
}

// ---- tables ---------------------------------------------------------------
// ---- sent ------------------------------------------------------------
static const MsgFieldCmd kSend14[] = {14, MSG_DEF_DWORD(1), MSG_DEF_INT(4), MSG_DEF_INT(4)};
// The first entry of a field array is the message id in decimal, while the records and the
// comments of the handlers use hex: 16 here is 0x10, sent from CharMsgRec10.
static const MsgFieldCmd kSend16[] = {16, MSG_DEF_DWORD(1), MSG_DEF_INT(4), MSG_DEF_INT(4)};
// A list takes two entries, MSG_DEF_COUNT for the count and MSG_DEF_VARBLOB for the values, just
// as a record has a count member and an array. The first number is the room. The second is 2 for
// the lists of dwords in this file and 0 for the lists of bytes.
static const MsgFieldCmd kSend17[] = {
    17, MSG_DEF_DWORD(1), MSG_DEF_COUNT(16, 2), MSG_DEF_VARBLOB, MSG_DEF_COUNT(16, 2), MSG_DEF_VARBLOB
};
static const MsgFieldCmd kSend18[] = {18, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend19[] = {19, MSG_DEF_INT(4)};
// An array with the id alone describes a message without fields. The other arrays of this kind,
// such as kSend47 and kSend53, belong to records of four bytes.
static const MsgFieldCmd kSend20[] = {20};
static const MsgFieldCmd kSend22[] = {22, MSG_DEF_INT(4), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend23[] = {23, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend24[] = {24, MSG_DEF_DWORD(1), MSG_DEF_DWORD(1)};
static const MsgFieldCmd kSend25[] = {25, MSG_DEF_DWORD(1)};
static const MsgFieldCmd kSend26[] = {26, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend27[] = {27, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
// MSG_DEF_DWORD2(1) covers both floats of a position in one entry, so this message has three
// fields behind the id while CharMsgSendAgentFlag makes four assignments.
static const MsgFieldCmd kSend29[] = {29, MSG_DEF_DWORD(1), MSG_DEF_DWORD2(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend30[] = {30, MSG_DEF_DWORD2(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend31[] = {31, MSG_DEF_DWORD(1), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_DWORD(1)};
static const MsgFieldCmd kSend32[] = {32, MSG_DEF_DWORD(1), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend33[] = {33, MSG_DEF_INT(2)};
static const MsgFieldCmd kSend34[] = {34, MSG_DEF_INT(2)};
static const MsgFieldCmd kSend35[] = {35, MSG_DEF_INT(1)};
static const MsgFieldCmd kSend36[] = {36, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend37[] = {37, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend38[] = {38, MSG_DEF_INT(1), MSG_DEF_DWORD(1)};
static const MsgFieldCmd kSend43[] = {43, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend44[] = {44, MSG_DEF_DWORD(1), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend45[] = {45, MSG_DEF_DWORD(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend46[] = {46, MSG_DEF_DWORD(1), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend47[] = {47};
static const MsgFieldCmd kSend48[] = {48, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend49[] = {49, MSG_DEF_INT(4)};
// The 16 here is the same limit as the array in CharMsgRec32. The path constant, the array and
// this number have to be changed together.
static const MsgFieldCmd kSend50[] = {50, MSG_DEF_INT(4), MSG_DEF_COUNT(16, 2), MSG_DEF_VARBLOB};
static const MsgFieldCmd kSend51[] = {51, MSG_DEF_INT(4), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend53[] = {53};
static const MsgFieldCmd kSend54[] = {54, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend55[] = {55, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend56[] = {56, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend57[] = {57, MSG_DEF_INT(1)};
static const MsgFieldCmd kSend58[] = {58, MSG_DEF_DWORD(1)};
// The list may have 4 values, and the single byte value comes after the number, which is the order
// CharMsgSendGuildService has to restore from its arguments.
static const MsgFieldCmd kSend59[] = {59, MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_COUNT(4, 2), MSG_DEF_VARBLOB};
static const MsgFieldCmd kSend60[] = {60, MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend61[] = {61, MSG_DEF_INT(4), MSG_DEF_STRING(32), MSG_DEF_STRING(6)};
static const MsgFieldCmd kSend62[] = {62, MSG_DEF_INT(4), MSG_DEF_COUNT(4, 2), MSG_DEF_VARBLOB};
static const MsgFieldCmd kSend63[] = {
    63, MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1),
    MSG_DEF_INT(2), MSG_DEF_INT(1)
};
static const MsgFieldCmd kSend64[] = {64, MSG_DEF_DWORD(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend65[] = {65, MSG_DEF_INT(4), MSG_DEF_COUNT(4, 2), MSG_DEF_VARBLOB};
static const MsgFieldCmd kSend66[] = {66, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend67[] = {67, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend68[] = {68, MSG_DEF_DWORD2(1), MSG_DEF_INT(4), MSG_DEF_DWORD2(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend69[] = {69, MSG_DEF_DWORD2(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend70[] = {70, MSG_DEF_DWORD(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend71[] = {71, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend72[] = {72, MSG_DEF_DWORD(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend73[] = {73, MSG_DEF_DWORD(1)};
static const MsgFieldCmd kSend74[] = {74, MSG_DEF_INT(1)};
static const MsgFieldCmd kSend75[] = {75, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend76[] = {76, MSG_DEF_COUNT(256, 0), MSG_DEF_VARBLOB};
static const MsgFieldCmd kSend77[] = {77, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_DWORD(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend78[] = {78, MSG_DEF_DWORD2(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend79[] = {79, MSG_DEF_DWORD2(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend80[] = {80, MSG_DEF_DWORD(1)};
// Read together with CharMsgRec51: number, number, list, then number and list for the other side.
// Each COUNT and VARBLOB pair stands for one count member and its array.
static const MsgFieldCmd kSend81[] = {
    81, MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_COUNT(16, 2), MSG_DEF_VARBLOB, MSG_DEF_INT(4), MSG_DEF_COUNT(16, 2),
    MSG_DEF_VARBLOB
};
static const MsgFieldCmd kSend82[] = {82, MSG_DEF_INT(1)};
// One MSG_DEF_INT(1) more than kSend81, in second place. That is the flag which
// CharMsgSendTransactQuote reduces to 0 or 1.
static const MsgFieldCmd kSend83[] = {
    83, MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_COUNT(16, 2), MSG_DEF_VARBLOB, MSG_DEF_INT(4),
    MSG_DEF_COUNT(16, 2), MSG_DEF_VARBLOB
};
// Each side has a list of ids with MSG_DEF_COUNT(16, 2), directly followed by a list of quantities
// with MSG_DEF_COUNT(16, 0). The second number matches the uint8_t arrays in CharMsgRec54.
static const MsgFieldCmd kSend84[] = {
    84, MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_COUNT(16, 2), MSG_DEF_VARBLOB, MSG_DEF_COUNT(16, 0),
    MSG_DEF_VARBLOB, MSG_DEF_INT(4), MSG_DEF_COUNT(16, 2), MSG_DEF_VARBLOB, MSG_DEF_COUNT(16, 0), MSG_DEF_VARBLOB
};
static const MsgFieldCmd kSend85[] = {85, MSG_DEF_INT(1), MSG_DEF_STRING(122)};
static const MsgFieldCmd kSend86[] = {86, MSG_DEF_INT(1), MSG_DEF_INT(2), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend87[] = {87, MSG_DEF_DWORD(1), MSG_DEF_INT(1), MSG_DEF_INT(2), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend88[] = {88, MSG_DEF_DWORD(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend89[] = {89, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend90[] = {90, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend91[] = {
    91, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1),
    MSG_DEF_INT(1)
};
static const MsgFieldCmd kSend92[] = {92, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend93[] = {93, MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend94[] = {94, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend95[] = {95, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend96[] = {96};
static const MsgFieldCmd kSend97[] = {97};
static const MsgFieldCmd kSend98[] = {98, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend99[] = {99, MSG_DEF_DWORD(1), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend100[] = {100, MSG_DEF_DWORD(1), MSG_DEF_COUNT(8, 2), MSG_DEF_VARBLOB};
static const MsgFieldCmd kSend101[] = {
    101, MSG_DEF_DWORD(1), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4)
};
static const MsgFieldCmd kSend102[] = {102, MSG_DEF_DWORD(1), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend103[] = {103, MSG_DEF_INT(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend104[] = {104, MSG_DEF_STRING(32)};
static const MsgFieldCmd kSend105[] = {105, MSG_DEF_STRING(32), MSG_DEF_INT(1)};
// The decimal form of 0xC8, the message of CharMsgSendVote. The text is the first field, as in the
// record.
static const MsgFieldCmd kSend200[] = {200, MSG_DEF_STRING(32), MSG_DEF_INT(1)};

// ---- received ------------------------------------------------------------
static const MsgFieldCmd kRecv49[] = {
    49, MSG_DEF_STRING(32), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_INT(4)
};
// Received ids are numbered apart from sent ones. This 50 is a text that arrives, while kSend50 is
// the path that goes out, so the two arrays have nothing in common but the number.
static const MsgFieldCmd kRecv50[] = {50, MSG_DEF_STRING(32)};
static const MsgFieldCmd kRecv51[] = {
    51, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv52[] = {52, MSG_DEF_STRING(64)};
static const MsgFieldCmd kRecv53[] = {53, MSG_DEF_INT(2), MSG_DEF_DWORD(1)};
static const MsgFieldCmd kRecv54[] = {54, MSG_DEF_DWORD(1), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv55[] = {55, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv56[] = {56, MSG_DEF_DWORD(1), MSG_DEF_INT(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv57[] = {57, MSG_DEF_DWORD(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv58[] = {58, MSG_DEF_DWORD(1), MSG_DEF_INT(1)};
// The 48 is three columns of 16 values. RecvAttribSetAll divides the count it receives by three
// and passes the same 48 to List, so the numbers must stay equal.
static const MsgFieldCmd kRecv59[] = {59, MSG_DEF_DWORD(1), MSG_DEF_COUNT(48, 2), MSG_DEF_VARBLOB};
static const MsgFieldCmd kRecv60[] = {60, MSG_DEF_DWORD(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv61[] = {61, MSG_DEF_STRING(8), MSG_DEF_STRING(128), MSG_DEF_INT(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv62[] = {62, MSG_DEF_DWORD(1)};
static const MsgFieldCmd kRecv63[] = {
    63, MSG_DEF_DWORD(1), MSG_DEF_DWORD(1), MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv64[] = {64, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv65[] = {
    65, MSG_DEF_DWORD(1), MSG_DEF_DWORD(1), MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv66[] = {
    66, MSG_DEF_DWORD(1), MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv67[] = {67, MSG_DEF_DWORD(1), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv68[] = {68, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv69[] = {69, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv70[] = {70, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_DWORD(1)};
// Four entries for five numbers: two floats described as MSG_DEF_INT(4), then the x and y of the
// position in one entry and its plane in the last. RecvFloatPointNotice reads the final two with
// Point.
static const MsgFieldCmd kRecv71[] = {71, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_DWORD2(1), MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv72[] = {72, MSG_DEF_DWORD(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv73[] = {
    73, MSG_DEF_INT(4), MSG_DEF_DWORD2(1), MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_STRING(8),
    MSG_DEF_STRING(8), MSG_DEF_STRING(8), MSG_DEF_INT(2)
};
static const MsgFieldCmd kRecv74[] = {74, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv75[] = {75, MSG_DEF_COUNT(64, 2), MSG_DEF_VARBLOB};
static const MsgFieldCmd kRecv76[] = {76, MSG_DEF_INT(4), MSG_DEF_STRING(128), MSG_DEF_STRING(128)};
static const MsgFieldCmd kRecv77[] = {77, MSG_DEF_INT(4), MSG_DEF_DWORD2(1), MSG_DEF_INT(2), MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv78[] = {78, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv80[] = {
    80, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_STRING(8), MSG_DEF_STRING(8), MSG_DEF_STRING(8), MSG_DEF_INT(2)
};
static const MsgFieldCmd kRecv81[] = {81, MSG_DEF_INT(4), MSG_DEF_DWORD2(1), MSG_DEF_INT(2), MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv82[] = {82, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv83[] = {83, MSG_DEF_INT(4), MSG_DEF_DWORD2(1), MSG_DEF_INT(2), MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv84[] = {84, MSG_DEF_INT(4), MSG_DEF_STRING(128)};
// Eight numbers and a text. The first is the index, the next six go to words 0 to 5 of the record
// and the eighth to word 7, as RecvMonsterClass reads them.
static const MsgFieldCmd kRecv86[] = {
    86, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_STRING(8)
};
// Allows eight values, and RecvMonsterClassComposite passes the same 8 to List. The handler
// applies MONSTER_COMPOSITE_MAX_DWORDS on top, because that constant sets the size of its copy.
static const MsgFieldCmd kRecv87[] = {87, MSG_DEF_INT(4), MSG_DEF_COUNT(8, 2), MSG_DEF_VARBLOB};
static const MsgFieldCmd kRecv88[] = {88, MSG_DEF_INT(4), MSG_DEF_STRING(32)};
// Six numbers before the name, although RecvPlayerAdd passes on only five of them. The last one,
// just before the text, is read and dropped, so it must stay counted here and there.
static const MsgFieldCmd kRecv89[] = {
    89, MSG_DEF_INT(4), MSG_DEF_DWORD(1), MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_STRING(32)
};
static const MsgFieldCmd kRecv90[] = {90, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv91[] = {91, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv92[] = {92, MSG_DEF_DWORD(1), MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv93[] = {93, MSG_DEF_STRING(122)};
static const MsgFieldCmd kRecv94[] = {94, MSG_DEF_INT(2), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv95[] = {95, MSG_DEF_DWORD(1), MSG_DEF_INT(1), MSG_DEF_STRING(8)};
static const MsgFieldCmd kRecv96[] = {96, MSG_DEF_INT(1), MSG_DEF_STRING(32), MSG_DEF_STRING(6)};
static const MsgFieldCmd kRecv97[] = {97, MSG_DEF_INT(2), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv98[] = {98, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv99[] = {99, MSG_DEF_DWORD(1), MSG_DEF_DWORD(1)};
static const MsgFieldCmd kRecv100[] = {100, MSG_DEF_DWORD(1), MSG_DEF_INT(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv101[] = {101, MSG_DEF_DWORD(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv102[] = {102, MSG_DEF_DWORD(1), MSG_DEF_DWORD2(1), MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv103[] = {103, MSG_DEF_DWORD2(1), MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv104[] = {104, MSG_DEF_DWORD(1), MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv105[] = {105, MSG_DEF_DWORD(1)};
static const MsgFieldCmd kRecv106[] = {106, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv107[] = {107, MSG_DEF_INT(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv108[] = {108, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv109[] = {109, MSG_DEF_DWORD(1), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv110[] = {
    110, MSG_DEF_DWORD(1), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv111[] = {111, MSG_DEF_DWORD(1), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv112[] = {112, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv113[] = {113, MSG_DEF_DWORD(1)};
static const MsgFieldCmd kRecv114[] = {114, MSG_DEF_INT(2), MSG_DEF_DWORD(1), MSG_DEF_INT(4), MSG_DEF_INT(4)};
// The first eight fields of kRecv116 are the same as these. A change to one of these fields in one
// message has to be weighed against the other, as both handlers feed CharCliOnHeroDataAdd by
// position.
static const MsgFieldCmd kRecv115[] = {
    115, MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_INT(1), MSG_DEF_INT(1)
};
// Behind the eight shared fields come eleven dwords: one single number and two records of five.
// RecvHeroDataAddFull splits them into nine and ten reads, 19 in total.
static const MsgFieldCmd kRecv116[] = {
    116, MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_STRING(32)
};
static const MsgFieldCmd kRecv117[] = {117, MSG_DEF_DWORD(1)};
static const MsgFieldCmd kRecv118[] = {118, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv119[] = {119, MSG_DEF_INT(2)};
// MSG_DEF_STRUCT(32) starts a group that repeats up to 32 times, with its count in front. The five
// fields after it make up one entry, so RecvHeroUnlockList reads five dwords per turn of its loop.
static const MsgFieldCmd kRecv120[] = {
    120, MSG_DEF_INT(1), MSG_DEF_STRUCT(32), MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv121[] = {121, MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv122[] = {
    122, MSG_DEF_INT(4), MSG_DEF_STRING(8), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv123[] = {123, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv124[] = {124, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv125[] = {125, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv126[] = {126, MSG_DEF_INT(1), MSG_DEF_STRING(128), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv128[] = {128, MSG_DEF_STRING(122)};
static const MsgFieldCmd kRecv129[] = {129, MSG_DEF_DWORD(1)};
static const MsgFieldCmd kRecv130[] = {130, MSG_DEF_DWORD(1), MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv131[] = {131, MSG_DEF_DWORD(1), MSG_DEF_INT(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv132[] = {132, MSG_DEF_COUNT(16, 2), MSG_DEF_VARBLOB};
static const MsgFieldCmd kRecv133[] = {133, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv134[] = {134, MSG_DEF_INT(1)};
// Eighteen numbers: the index, two values and three blocks of five. The widths change from one
// block to the next, but the handler reads each number as a dword.
static const MsgFieldCmd kRecv135[] = {
    135, MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(2),
    MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv136[] = {136, MSG_DEF_INT(1)};
// Three floats and then two, which RecvMannequinValue takes with Floats(3) and Floats(2). These
// are the only entries between the index and the end of the message.
static const MsgFieldCmd kRecv137[] = {137, MSG_DEF_INT(1), MSG_DEF_DWORD3, MSG_DEF_DWORD2(1)};
static const MsgFieldCmd kRecv138[] = {138, MSG_DEF_COUNT(64, 2), MSG_DEF_VARBLOB};
static const MsgFieldCmd kRecv139[] = {139, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv140[] = {140, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv141[] = {
    141, MSG_DEF_INT(4), MSG_DEF_DWORD2(1), MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_STRING(8)
};
static const MsgFieldCmd kRecv143[] = {143, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv144[] = {144, MSG_DEF_INT(4), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv145[] = {145, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv146[] = {146, MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_COUNT(16, 2), MSG_DEF_VARBLOB};
static const MsgFieldCmd kRecv147[] = {147, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv148[] = {148, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
// Five equal lists of up to 32 dwords. Their order is the only thing that tells them apart, as
// nothing in the message names them.
static const MsgFieldCmd kRecv149[] = {
    149, MSG_DEF_COUNT(32, 2), MSG_DEF_VARBLOB, MSG_DEF_COUNT(32, 2), MSG_DEF_VARBLOB, MSG_DEF_COUNT(32, 2),
    MSG_DEF_VARBLOB, MSG_DEF_COUNT(32, 2), MSG_DEF_VARBLOB, MSG_DEF_COUNT(32, 2), MSG_DEF_VARBLOB
};
static const MsgFieldCmd kRecv150[] = {150, MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv151[] = {
    151, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv152[] = {152, MSG_DEF_INT(1), MSG_DEF_STRING(128)};
static const MsgFieldCmd kRecv153[] = {153, MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv154[] = {154, MSG_DEF_INT(2), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv155[] = {155, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv156[] = {156, MSG_DEF_DWORD(1), MSG_DEF_STRING(32)};
static const MsgFieldCmd kRecv157[] = {157, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv158[] = {158, MSG_DEF_DWORD(1), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv159[] = {159, MSG_DEF_DWORD(1), MSG_DEF_STRING(32), MSG_DEF_INT(1), MSG_DEF_STRING(122)};
static const MsgFieldCmd kRecv160[] = {160, MSG_DEF_INT(4), MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv161[] = {161, MSG_DEF_INT(4), MSG_DEF_DWORD(1), MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv162[] = {
    162, MSG_DEF_DWORD2(1), MSG_DEF_INT(2), MSG_DEF_DWORD(1), MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv163[] = {163, MSG_DEF_INT(4), MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv164[] = {164, MSG_DEF_INT(4), MSG_DEF_DWORD(1), MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv165[] = {
    165, MSG_DEF_DWORD(1), MSG_DEF_DWORD2(1), MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv166[] = {166, MSG_DEF_DWORD(1), MSG_DEF_STRING(122)};
static const MsgFieldCmd kRecv167[] = {167, MSG_DEF_DWORD(1), MSG_DEF_INT(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv168[] = {168, MSG_DEF_DWORD(1), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv169[] = {169, MSG_DEF_DWORD2(1), MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv170[] = {170, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv171[] = {171, MSG_DEF_DWORD(1), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv172[] = {172};
static const MsgFieldCmd kRecv173[] = {173, MSG_DEF_DWORD(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv174[] = {174, MSG_DEF_INT(4), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv175[] = {175, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv176[] = {176, MSG_DEF_STRING(32)};
static const MsgFieldCmd kRecv177[] = {177, MSG_DEF_INT(2), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv178[] = {178, MSG_DEF_INT(2), MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv179[] = {
    179, MSG_DEF_DWORD(1), MSG_DEF_DWORD(1), MSG_DEF_STRING(32), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv180[] = {180, MSG_DEF_DWORD(1)};
static const MsgFieldCmd kRecv181[] = {181, MSG_DEF_DWORD(1), MSG_DEF_STRING(32)};
// The incoming counterpart of kSend76, with the same room of 256 bytes but another id, 182 against
// 76.
static const MsgFieldCmd kRecv182[] = {182, MSG_DEF_COUNT(256, 0), MSG_DEF_VARBLOB};
static const MsgFieldCmd kRecv183[] = {183, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv184[] = {184, MSG_DEF_DWORD(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv185[] = {185};
static const MsgFieldCmd kRecv186[] = {186, MSG_DEF_STRING(128), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv187[] = {187};
static const MsgFieldCmd kRecv188[] = {188, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_STRING(128)};
static const MsgFieldCmd kRecv189[] = {189, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv190[] = {190, MSG_DEF_INT(4), MSG_DEF_STRING(128)};
static const MsgFieldCmd kRecv191[] = {191, MSG_DEF_DWORD(1)};
static const MsgFieldCmd kRecv192[] = {192, MSG_DEF_COUNT(64, 2), MSG_DEF_VARBLOB};
static const MsgFieldCmd kRecv193[] = {
    193, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_STRING(128), MSG_DEF_STRING(128)
};
static const MsgFieldCmd kRecv194[] = {194, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv195[] = {195, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv196[] = {196, MSG_DEF_INT(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv197[] = {197, MSG_DEF_DWORD(1)};
static const MsgFieldCmd kRecv198[] = {198, MSG_DEF_INT(1), MSG_DEF_STRING(122)};
static const MsgFieldCmd kRecv199[] = {199, MSG_DEF_INT(1), MSG_DEF_INT(4)};
// The limit of 16 protects more than the message: RecvMerchantOpenData copies the list into a
// local array of 16 dwords, so raising this number means enlarging that array too.
static const MsgFieldCmd kRecv200[] = {200, MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_COUNT(16, 2), MSG_DEF_VARBLOB};
static const MsgFieldCmd kRecv201[] = {201, MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv202[] = {202, MSG_DEF_INT(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv203[] = {203, MSG_DEF_INT(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv204[] = {204, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv205[] = {205, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv206[] = {206, MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv207[] = {207, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv208[] = {208, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv209[] = {209, MSG_DEF_DWORD(1)};
static const MsgFieldCmd kRecv210[] = {210, MSG_DEF_DWORD(1), MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv211[] = {211, MSG_DEF_DWORD(1), MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv212[] = {212, MSG_DEF_COUNT(128, 2), MSG_DEF_VARBLOB};
static const MsgFieldCmd kRecv213[] = {213};
static const MsgFieldCmd kRecv214[] = {214};
static const MsgFieldCmd kRecv215[] = {215, MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(4)};
// Shares its handler with kRecv132, which has room for 16 values instead of 8. This works because
// the list is the last field of both messages.
static const MsgFieldCmd kRecv216[] = {216, MSG_DEF_COUNT(8, 2), MSG_DEF_VARBLOB};
static const MsgFieldCmd kRecv217[] = {217, MSG_DEF_COUNT(4, 2), MSG_DEF_VARBLOB};
static const MsgFieldCmd kRecv218[] = {218, MSG_DEF_DWORD(1), MSG_DEF_INT(1), MSG_DEF_INT(2), MSG_DEF_INT(4)};
// Both lists carry a count of their own, so the two can differ in length; RecvSkillBarLoad passes
// on the smaller count. The room of 8 equals that of the outgoing list in kSend100.
static const MsgFieldCmd kRecv219[] = {
    219, MSG_DEF_DWORD(1), MSG_DEF_COUNT(8, 2), MSG_DEF_VARBLOB, MSG_DEF_COUNT(8, 2), MSG_DEF_VARBLOB,
    MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv220[] = {220, MSG_DEF_COUNT(128, 2), MSG_DEF_VARBLOB};
static const MsgFieldCmd kRecv221[] = {221, MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv222[] = {222, MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv223[] = {223, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv224[] = {224, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv225[] = {225, MSG_DEF_INT(1), MSG_DEF_COUNT(16, 2), MSG_DEF_VARBLOB};
static const MsgFieldCmd kRecv226[] = {226, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv227[] = {227, MSG_DEF_DWORD(1), MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv228[] = {228, MSG_DEF_DWORD(1), MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv229[] = {229, MSG_DEF_DWORD(1), MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv230[] = {230, MSG_DEF_DWORD(1), MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv231[] = {231, MSG_DEF_DWORD(1), MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv232[] = {232, MSG_DEF_DWORD(1), MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv233[] = {
    233, MSG_DEF_DWORD(1), MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4)
};
// Fifteen dwords without any structure between them. RecvStats reads CHAR_MSG_STATS of them into
// one array, so a field added here needs that constant raised as well.
static const MsgFieldCmd kRecv234[] = {
    234, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_INT(4), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv235[] = {235, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv236[] = {236, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv237[] = {237, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv238[] = {238, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv239[] = {239, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv240[] = {240, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv241[] = {241, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv242[] = {242, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv243[] = {243, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv244[] = {244, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_STRING(8)};
static const MsgFieldCmd kRecv245[] = {245, MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv246[] = {246, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv247[] = {
    247, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_STRING(8), MSG_DEF_STRING(8)
};
static const MsgFieldCmd kRecv248[] = {248, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv249[] = {249, MSG_DEF_DWORD(1)};
// Handled together with kRecv217, whose list has room for 4 values. The handler passes 4 to List
// for either message, so no field may be added behind this list without changing that.
static const MsgFieldCmd kRecv250[] = {250, MSG_DEF_COUNT(16, 2), MSG_DEF_VARBLOB};
static const MsgFieldCmd kRecv251[] = {251, MSG_DEF_COUNT(32, 2), MSG_DEF_VARBLOB};
static const MsgFieldCmd kRecv252[] = {252, MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv253[] = {253, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv254[] = {254, MSG_DEF_STRING(32), MSG_DEF_INT(1)};

// Turns the name of a field array into the two leading members of a table row, the pointer and the
// number of entries. The id counts as an entry, so kSend20 yields 1 and kSend82 at least 2. It
// works on real arrays only; a pointer would give a wrong number.
#define DEF(cmds) cmds, (unsigned)(sizeof(cmds) / sizeof(cmds[0]))

// A row is found by the id inside its field array and not by its position: row 0 is message 14 and
// row 1 is message 16. The array size is a constant from the header, so a new message needs that
// constant raised, or the build stops because of too many rows.
const MsgSendDef CharCliSendDefs[CHAR_CLI_SEND_MSGS] = {
    {DEF(kSend14)},
    {DEF(kSend16)},
    {DEF(kSend17)},
    {DEF(kSend18)},
    {DEF(kSend19)},
    {DEF(kSend20)},
    {DEF(kSend22)},
    {DEF(kSend23)},
    {DEF(kSend24)},
    {DEF(kSend25)},
    {DEF(kSend26)},
    {DEF(kSend27)},
    {DEF(kSend29)},
    {DEF(kSend30)},
    {DEF(kSend31)},
    {DEF(kSend32)},
    {DEF(kSend33)},
    {DEF(kSend34)},
    {DEF(kSend35)},
    {DEF(kSend36)},
    {DEF(kSend37)},
    {DEF(kSend38)},
    {DEF(kSend43)},
    {DEF(kSend44)},
    {DEF(kSend45)},
    {DEF(kSend46)},
    {DEF(kSend47)},
    {DEF(kSend48)},
    {DEF(kSend49)},
    {DEF(kSend50)},
    {DEF(kSend51)},
    {DEF(kSend53)},
    {DEF(kSend54)},
    {DEF(kSend55)},
    {DEF(kSend56)},
    {DEF(kSend57)},
    {DEF(kSend58)},
    {DEF(kSend59)},
    {DEF(kSend60)},
    {DEF(kSend61)},
    {DEF(kSend62)},
    {DEF(kSend63)},
    {DEF(kSend64)},
    {DEF(kSend65)},
    {DEF(kSend66)},
    {DEF(kSend67)},
    {DEF(kSend68)},
    {DEF(kSend69)},
    {DEF(kSend70)},
    {DEF(kSend71)},
    {DEF(kSend72)},
    {DEF(kSend73)},
    {DEF(kSend74)},
    {DEF(kSend75)},
    {DEF(kSend76)},
    {DEF(kSend77)},
    {DEF(kSend78)},
    {DEF(kSend79)},
    {DEF(kSend80)},
    {DEF(kSend81)},
    {DEF(kSend82)},
    {DEF(kSend83)},
    {DEF(kSend84)},
    {DEF(kSend85)},
    {DEF(kSend86)},
    {DEF(kSend87)},
    {DEF(kSend88)},
    {DEF(kSend89)},
    {DEF(kSend90)},
    {DEF(kSend91)},
    {DEF(kSend92)},
    {DEF(kSend93)},
    {DEF(kSend94)},
    {DEF(kSend95)},
    {DEF(kSend96)},
    {DEF(kSend97)},
    {DEF(kSend98)},
    {DEF(kSend99)},
    {DEF(kSend100)},
    {DEF(kSend101)},
    {DEF(kSend102)},
    {DEF(kSend103)},
    {DEF(kSend104)},
    {DEF(kSend105)},
    {DEF(kSend200)},
};

// Ties each field array to the handler that reads it, and this pairing is the only link between
// them. A handler in the wrong row would compile, as they all have the same signature, and would
// read the fields of another message. Shared handlers appear twice, such as RecvIntListAppend for
// 132 and 216.
const MsgRecvDef CharCliRecvHandlers[CHAR_CLI_RECV_MSGS] = {
    {DEF(kRecv49), RecvAcctNameDataCreate},
    {DEF(kRecv50), RecvAcctNameDataName},
    {DEF(kRecv51), RecvAcctNameDataValues},
    {DEF(kRecv52), RecvViewText},
    {DEF(kRecv53), RecvPartyMemberList},
    {DEF(kRecv54), RecvSpeedModifier},
    {DEF(kRecv55), RecvAttribChangeAck},
    {DEF(kRecv56), RecvAttribStateCreate},
    {DEF(kRecv57), RecvAttribPointsAvail},
    {DEF(kRecv58), RecvAttribPointsTotal},
    {DEF(kRecv59), RecvAttribSetAll},
    {DEF(kRecv60), RecvAttribSet},
    {DEF(kRecv61), RecvViewMessage},
    {DEF(kRecv62), RecvAgentRemove},
    {DEF(kRecv63), RecvBuffSourceAdd},
    {DEF(kRecv64), RecvBuffSourceRemove},
    {DEF(kRecv65), RecvBuffTargetAdd},
    {DEF(kRecv66), RecvBuffTargetAddTimed},
    {DEF(kRecv67), RecvBuffTargetExtendTimed},
    {DEF(kRecv68), RecvBuffTargetRemove},
    {DEF(kRecv69), RecvScriptFloatPair},
    {DEF(kRecv70), RecvViewFloatTriple},
    {DEF(kRecv71), RecvFloatPointNotice},
    {DEF(kRecv72), RecvEmblemShown},
    {DEF(kRecv73), RecvChallengeSet},
    {DEF(kRecv74), RecvChallengeDone},
    {DEF(kRecv75), RecvMapTagBits},
    {DEF(kRecv76), RecvChallengeRewards},
    {DEF(kRecv77), RecvChallengePosition},
    {DEF(kRecv78), RecvCompletionNotice},
    {DEF(kRecv80), RecvChallengeAdd},
    {DEF(kRecv81), RecvChallengeMove},
    {DEF(kRecv82), RecvChallengeRemove},
    {DEF(kRecv83), RecvChallengeCurrent},
    {DEF(kRecv84), RecvChallengeRewardMore},
    {DEF(kRecv86), RecvMonsterClass},
    {DEF(kRecv87), RecvMonsterClassComposite},
    {DEF(kRecv88), RecvPlayerName},
    {DEF(kRecv89), RecvPlayerAdd},
    {DEF(kRecv90), RecvPlayerRemove},
    {DEF(kRecv91), RecvClientFlags},
    {DEF(kRecv92), RecvTriggerNotify},
    {DEF(kRecv93), RecvCodedTextPart},
    {DEF(kRecv94), RecvCodedTextFromPlayer},
    {DEF(kRecv95), RecvCodedTextFromAgent},
    {DEF(kRecv96), RecvCodedTextFromName},
    {DEF(kRecv97), RecvCodedTextFromPlayerB},
    {DEF(kRecv98), RecvAiModeSet},
    {DEF(kRecv99), RecvPairValueSet},
    {DEF(kRecv100), RecvSkillBarFlag},
    {DEF(kRecv101), RecvSkillBarFlags},
    {DEF(kRecv102), RecvHeroMoveToPoint},
    {DEF(kRecv103), RecvFlagPoint},
    {DEF(kRecv104), RecvSkillBarActive},
    {DEF(kRecv105), RecvSkillBarActiveClear},
    {DEF(kRecv106), RecvFileNeeded},
    {DEF(kRecv107), RecvScaledValue},
    {DEF(kRecv108), RecvCompletionNoticeB},
    {DEF(kRecv109), RecvEquipPair},
    {DEF(kRecv110), RecvEquipAll},
    {DEF(kRecv111), RecvEquipSlot},
    {DEF(kRecv112), RecvControlledValue},
    {DEF(kRecv113), RecvListedAgentAdd},
    {DEF(kRecv114), RecvHeroActivate},
    {DEF(kRecv115), RecvHeroDataAddShort},
    {DEF(kRecv116), RecvHeroDataAddFull},
    {DEF(kRecv117), RecvHeroDeactivate},
    {DEF(kRecv118), RecvHeroDisable},
    {DEF(kRecv119), RecvHeroEnable},
    {DEF(kRecv120), RecvHeroUnlockList},
    {DEF(kRecv121), RecvHeroValue},
    {DEF(kRecv122), RecvHint},
    {DEF(kRecv123), RecvViewValue},
    {DEF(kRecv124), RecvPlayerUiState},
    {DEF(kRecv125), RecvStoredValue},
    {DEF(kRecv126), RecvDialogText},
    {DEF(kRecv128), RecvDialogTextPart},
    {DEF(kRecv129), RecvDialogTextEnd},
    {DEF(kRecv130), RecvBitQuery},
    {DEF(kRecv131), RecvAgentNotice},
    {DEF(kRecv132), RecvIntListAppend},
    {DEF(kRecv133), RecvUnlockItemList},
    {DEF(kRecv134), RecvTraderQuoteList},
    {DEF(kRecv135), RecvMannequinSetup},
    {DEF(kRecv136), RecvMannequinRemove},
    {DEF(kRecv137), RecvMannequinValue},
    {DEF(kRecv138), RecvMapInitData},
    {DEF(kRecv139), RecvMapInitHeader},
    {DEF(kRecv140), RecvMapRangeUpdate},
    {DEF(kRecv141), RecvMarkerSet},
    {DEF(kRecv143), RecvMarkerRemove},
    {DEF(kRecv144), RecvMarkerValueA},
    {DEF(kRecv145), RecvMarkerValueB},
    {DEF(kRecv146), RecvMinimapDraw},
    {DEF(kRecv147), RecvMinimapPing},
    {DEF(kRecv148), RecvKeyValue},
    {DEF(kRecv149), RecvProgressBits},
    {DEF(kRecv150), RecvProgressBitPair},
    {DEF(kRecv151), RecvCompletionNoticeC},
    {DEF(kRecv152), RecvCompletionRecords},
    {DEF(kRecv153), RecvCompletionRecord},
    {DEF(kRecv154), RecvProgressBit},
    {DEF(kRecv155), RecvAgentAppearance},
    {DEF(kRecv156), RecvAgentName},
    {DEF(kRecv157), RecvMoraleValue},
    {DEF(kRecv158), RecvAgentStatPair},
    {DEF(kRecv159), RecvNamedText},
    {DEF(kRecv160), RecvAgentValue},
    {DEF(kRecv161), RecvAgentValueFrom},
    {DEF(kRecv162), RecvPointEffect},
    {DEF(kRecv163), RecvAgentFloat},
    {DEF(kRecv164), RecvAgentFloatFrom},
    {DEF(kRecv165), RecvAgentPointAction},
    {DEF(kRecv166), RecvAgentText},
    {DEF(kRecv167), RecvAgentProfessions},
    {DEF(kRecv168), RecvAgentPairAction},
    {DEF(kRecv169), RecvSoundAtPoint},
    {DEF(kRecv170), RecvAgentSound},
    {DEF(kRecv171), RecvNpcDisplayAdd},
    {DEF(kRecv172), RecvMapReset},
    {DEF(kRecv173), RecvTargetSet},
    {DEF(kRecv174), RecvTargetClear},
    {DEF(kRecv175), RecvAgentClassOverride},
    {DEF(kRecv176), RecvControlledName},
    {DEF(kRecv177), RecvPlayerGroupValue},
    {DEF(kRecv178), RecvPlayerLink},
    {DEF(kRecv179), RecvPetAdd},
    {DEF(kRecv180), RecvPetRelease},
    {DEF(kRecv181), RecvPetRename},
    {DEF(kRecv182), RecvPrefBlob},
    {DEF(kRecv183), RecvProfessionBits},
    {DEF(kRecv184), RecvProfessionSet},
    {DEF(kRecv185), RecvStatusNotice},
    {DEF(kRecv186), RecvValueTextAdd},
    {DEF(kRecv187), RecvValueTextClear},
    {DEF(kRecv188), RecvKeyedTextAdd},
    {DEF(kRecv189), RecvKeyedTextFlag},
    {DEF(kRecv190), RecvKeyedTextSet},
    {DEF(kRecv191), RecvAgentState},
    {DEF(kRecv192), RecvScoreDataAppend},
    {DEF(kRecv193), RecvViewTexts},
    {DEF(kRecv194), RecvScoreHistory},
    {DEF(kRecv195), RecvScoreHistoryUpdate},
    {DEF(kRecv196), RecvMerchantOpen},
    {DEF(kRecv197), RecvMerchantAgent},
    {DEF(kRecv198), RecvMerchantOpenList},
    {DEF(kRecv199), RecvMerchantValue},
    {DEF(kRecv200), RecvMerchantOpenData},
    {DEF(kRecv201), RecvMerchantOpenPair},
    {DEF(kRecv202), RecvMerchantOpenByte},
    {DEF(kRecv203), RecvMerchantOpenFloat},
    {DEF(kRecv204), RecvMerchantOpenFlagged},
    {DEF(kRecv205), RecvMerchantCode},
    {DEF(kRecv206), RecvMerchantOpenTyped},
    {DEF(kRecv207), RecvMerchantService},
    {DEF(kRecv208), RecvAdrenalineAdd},
    {DEF(kRecv209), RecvAdrenalineClear},
    {DEF(kRecv210), RecvAdrenalineSet},
    {DEF(kRecv211), RecvAdrenalineSpend},
    {DEF(kRecv212), RecvSkillDataBlock},
    {DEF(kRecv213), RecvIntListPairs},
    {DEF(kRecv214), RecvSkillCaptureNotice},
    {DEF(kRecv215), RecvSkillCopiesReplace},
    {DEF(kRecv216), RecvIntListAppend},
    {DEF(kRecv217), RecvIntList2Append},
    {DEF(kRecv218), RecvSkillBarHotKey},
    {DEF(kRecv219), RecvSkillBarLoad},
    {DEF(kRecv220), RecvOwnedSkills},
    {DEF(kRecv221), RecvSkillCopiesAdd},
    {DEF(kRecv222), RecvSkillCopiesSet},
    {DEF(kRecv223), RecvSkillCopiesRemove},
    {DEF(kRecv224), RecvSkillTemplatePrefs},
    {DEF(kRecv225), RecvIntListAppendTo},
    {DEF(kRecv226), RecvUnlockSkillList},
    {DEF(kRecv227), RecvSkillPendingRemove},
    {DEF(kRecv228), RecvSkillPendingRemove},
    {DEF(kRecv229), RecvSkillPendingAdd},
    {DEF(kRecv230), RecvRechargeStart},
    {DEF(kRecv231), RecvRechargeClear},
    {DEF(kRecv232), RecvRechargeHold},
    {DEF(kRecv233), RecvRechargeStartExact},
    {DEF(kRecv234), RecvStats},
    {DEF(kRecv235), RecvFactionValueA},
    {DEF(kRecv236), RecvFactionValueB},
    {DEF(kRecv237), RecvFactionValueC},
    {DEF(kRecv238), RecvFactionValueD},
    {DEF(kRecv239), RecvStatDelta},
    {DEF(kRecv240), RecvVisibilityFlags},
    {DEF(kRecv241), RecvAgentSummaryFlags},
    {DEF(kRecv242), RecvAgentSummaryFlagsNotify},
    {DEF(kRecv243), RecvTeamToken},
    {DEF(kRecv244), RecvTitleTierSet},
    {DEF(kRecv245), RecvPlayerTitle},
    {DEF(kRecv246), RecvTitleValue},
    {DEF(kRecv247), RecvTitleSet},
    {DEF(kRecv248), RecvTraderValue},
    {DEF(kRecv249), RecvAgentForget},
    {DEF(kRecv250), RecvIntList2Append},
    {DEF(kRecv251), RecvMapTagBitsB},
    {DEF(kRecv252), RecvMapTagBitB},
    {DEF(kRecv253), RecvEffectsValues},
    {DEF(kRecv254), RecvNamedValue},
};

#undef DEF

// Registered in a fixed order among the client modules (init_priority), one
// call for both tables.
struct CharCliMsgRegistration {
    // Registers the sent and received tables in a single call for the game protocol. The channel
    // is given the tables by address together with their row counts, and both tables are static
    // data that last as long as the program.
    CharCliMsgRegistration() {
        MsgChannelRegister(MSG_PROTOCOL_GAME, nullptr, CharCliSendDefs, CHAR_CLI_SEND_MSGS, CharCliRecvHandlers,
                           CHAR_CLI_RECV_MSGS);
    }
};
// The constructor does the work; the object itself holds no data. With init_priority a lower
// number is constructed earlier, also across source files, so 204 comes after 203 and before
// objects without a priority. What MsgChannelRegister uses must be ready by then.
static CharCliMsgRegistration s_msgRegistration __attribute__((init_priority(204)));
