// Account and character preference data: golden bytes from an independent
// writer (prefvectors.py beside this file), the round trip through the
// reader, conversions of older versions from tiny hand-made inputs, the
// window resets after versions 4-7, and a table of damaged inputs, each of
// which is logged and never asserted.
#include <gtest/gtest.h>

#include <string.h>
#include <wchar.h>

#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "qv/const/constkey.h"
#include "qv/pref/prapi.h"
#include "qv/pref/prdata.h"
#include "preftest.h"

namespace {

// Made with prefvectors.py: the defaults plus the changes of SetGoldenState.
const uint8_t kGoldenAccount[] = {
    0x08, 0x00, 0x66, 0x21, 0x00, 0x10, 0x38, 0x43, 0x7f, 0xde, 0x68, 0x8e, 0xf5, 0x93, 0xff, 0xff,
    0x00, 0xc1, 0x3f, 0x00, 0x00, 0x00, 0x18, 0x40, 0x00, 0x1e, 0x00, 0x80, 0x00, 0x10, 0x00, 0x3d,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x4b, 0x06, 0x00, 0x01, 0x00, 0x05, 0x00, 0xfa, 0x00, 0x73,
    0x07, 0x00, 0x03, 0x61, 0x00, 0x62, 0x00, 0x00, 0x00, 0x76, 0x14, 0x00, 0x06, 0x00, 0x00, 0x00,
    0xef, 0x03, 0x01, 0x08, 0x87, 0x10, 0x21, 0x70, 0xfe, 0x03, 0x70, 0xff, 0xff, 0x03, 0x00, 0x20,
    0x77, 0x14, 0x01, 0x0d, 0x00, 0x00, 0x03, 0xc0, 0xff, 0x4d, 0x9e, 0x00, 0xfb, 0x8f, 0xfa, 0xbb,
    0x7f, 0x60, 0x00, 0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00,
    0x60, 0x00, 0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00, 0x60,
    0x00, 0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00, 0x60, 0x00,
    0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00, 0x60, 0x00, 0x00,
    0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00,
    0x00, 0x27, 0x0a, 0x14, 0xec, 0xff, 0xa4, 0x01, 0x78, 0x64, 0xc8, 0xc4, 0x6e, 0x60, 0x00, 0x00,
    0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00, 0x60, 0x0a, 0x28, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00,
    0x00, 0x60, 0x00, 0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00,
    0x60, 0x00, 0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00, 0x60,
    0x00, 0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00, 0x60, 0x00,
    0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00, 0x60, 0x00, 0x00,
    0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00,
    0x00, 0x60, 0x00, 0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00,
    0x60, 0x00, 0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00, 0x60,
    0x00, 0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00, 0x60, 0x00,
    0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00, 0x60, 0x00, 0x00,
    0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00,
};
// Used in both directions: as the expected output of the writer, and as input that the reader must
// accept and the writer must then reproduce.
const uint8_t kGoldenCharacter[] = {
    0x05, 0x00, 0x66, 0x11, 0x00, 0x08, 0xc0, 0x3c, 0x00, 0x00, 0x10, 0x00, 0x00, 0x04, 0x40, 0x3c,
    0x00, 0x00, 0x10, 0x00, 0x00, 0x04, 0x73, 0x00, 0x00, 0x76, 0x01, 0x00, 0x00, 0x77, 0x12, 0x00,
    0x0c, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x60, 0x00, 0x00,
    0x00, 0x00,
};

// The golden arrays hold exactly the state left by these calls on top of the defaults. A call
// added, removed or changed here means making both arrays again with prefvectors.py.
void SetGoldenState() {
    PrefSetFlag(0, 1);
    PrefSetFlag(21, 0);
    unsigned map[PREF_KEYS];
    // The setter takes the whole map, so the current one is copied and a single key is changed.
    memcpy(map, PrefGetKeyMap(), sizeof(map));
    map[5] = 250;
    PrefSetKeyMap(PREF_KEYS, map);
    PrefSetString(PREF_STRING_SLOT_ORDER, L"ab");
    PrefSetValue(PREF_VALUE_AUTO_TOURN_PARTY_SORT, 0);
    // The sort method is stored in a different form from the one it is set with (3 is kept as 7),
    // so this value takes the mapping through the writer and back through the reader.
    PrefSetValue(PREF_VALUE_SKILL_LIST_SORT_METHOD, 3);
    PrefSetValue(PREF_VALUE_VOTE, 65535);
    PrefSetValue(3, 8);
    PrefSetValue(5, 255);
    PrefSetValue(PREF_VALUE_CLOCK_MODE, 2);
    // The three windows cover different anchors: left and bottom, right and top, and none at all.
    // Negative and larger coordinates are included too.
    PrefWindow w0 = {PREF_WINDOW_VISIBLE | PREF_WINDOW_PLACE_LEFT | PREF_WINDOW_PLACE_BOTTOM, 10, -20, 30, 400};
    PrefWindow w1 = {PREF_WINDOW_PLACE_RIGHT | PREF_WINDOW_PLACE_TOP, 300, 50, 100, -60};
    PrefWindow w2 = {0, 10, 0, 30, 0};
    PrefSetWindow(0, &w0);
    PrefSetWindow(1, &w1);
    PrefSetWindow(2, &w2);
}

// Copies the result into a vector so that callers can compare it with ==, and patch single bytes
// before reading it back.
std::vector<uint8_t> Build(unsigned location) {
    TArray<uint8_t> data;
    PrefDataBuild(location, &data);
    return std::vector<uint8_t>(data.begin(), data.end());
}

std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string out;
    // Two digits, a space and the terminator fill the four characters exactly.
    char buf[4];
    for (uint8_t b : bytes) {
        snprintf(buf, sizeof(buf), "%02x ", b);
        out += buf;
    }
    return out;
}

// Compares floats exactly, which holds because the expected coordinates are small whole numbers
// that a float represents without rounding.
bool SameWindow(unsigned pref, const PrefWindow& expected) {
    PrefWindow w;
    PrefGetWindow(pref, &w);
    return w.flags == expected.flags && w.x1 == expected.x1 && w.y1 == expected.y1 && w.x2 == expected.x2 &&
           w.y2 == expected.y2;
}

// Records of a hand-made input.
struct Bytes {
    std::vector<uint8_t> b;
    // Keeps the low eight bits and returns the object itself, so that calls can be chained into
    // one expression.
    Bytes& u8(unsigned v) { b.push_back((uint8_t)v); return *this; }
    // Low byte first: 0x0400 becomes 00 04.
    Bytes& u16(unsigned v) { return u8(v & 0xFF).u8(v >> 8); }
    // A tag byte, the body's length in 16 bits, then the body. The length leaves out these three
    // header bytes: 'z' with a body of 1, 2 is written as z, 02 00, 01 02. Inputs older than
    // version 4 have no length and are put together by hand instead.
    Bytes& rec(char tag, const Bytes& body) {
        u8((uint8_t)tag).u16((unsigned)body.b.size());
        b.insert(b.end(), body.b.begin(), body.b.end());
        return *this;
    }
    Bytes& raw(const Bytes& more) {
        b.insert(b.end(), more.b.begin(), more.b.end());
        return *this;
    }
};

}  // namespace

CHILD_SCENARIO(QvPrefDataGolden) {
    (void)argc;
    (void)argv;
    AssertCapture capture;
    PrefArchive archive;
    PrefInitialize();
    // Guards the golden state: if 250 were the default of key 5, setting it would change nothing
    // and the key map would not be tested.
    PCHECK(ConstKeyGetDefaultBindings()[5] != 250);
    SetGoldenState();
    std::vector<uint8_t> account = Build(PREF_LOCATION_ACCT);
    std::vector<uint8_t> golden(kGoldenAccount, kGoldenAccount + sizeof(kGoldenAccount));
    PCHECK(account == golden);
    if (account != golden)
        printf("account:\n%s\ngolden:\n%s\n", Hex(account).c_str(), Hex(golden).c_str());
    std::vector<uint8_t> character = Build(PREF_LOCATION_CHAR);
    std::vector<uint8_t> goldenChar(kGoldenCharacter, kGoldenCharacter + sizeof(kGoldenCharacter));
    PCHECK(character == goldenChar);
    if (character != goldenChar)
        printf("character:\n%s\ngolden:\n%s\n", Hex(character).c_str(), Hex(goldenChar).c_str());

    // The character's data reads back whole (its empty 's' record included).
    PCHECK(PrefDataRead(PREF_LOCATION_CHAR, (unsigned)goldenChar.size(), goldenChar.data()));
    PCHECK(Build(PREF_LOCATION_CHAR) == goldenChar);

    // Back through the reader after an account reset: the same state.
    PrefResetAccount();
    // Shows that the reset really changed the data; without this the round trip could pass with a
    // reader that does nothing.
    PCHECK(Build(PREF_LOCATION_ACCT) != golden);
    // Goes in through the store's own entry point, while the other reads in this scenario call the
    // reader directly.
    PrefSetAccountData((unsigned)golden.size(), golden.data());
    PCHECK(Build(PREF_LOCATION_ACCT) == golden);
    PCHECK_EQ(PrefGetValue(PREF_VALUE_SKILL_LIST_SORT_METHOD), 3);
    PCHECK_EQ(PrefGetValue(PREF_VALUE_AUTO_TOURN_PARTY_SORT), 0);
    PCHECK_EQ(PrefGetValue(PREF_VALUE_VOTE), 65535);
    PCHECK_EQ(PrefGetValue(3), 8);
    PCHECK_EQ(PrefGetKeyMap()[5], 250);
    PCHECK(SameWindow(1, {PREF_WINDOW_PLACE_RIGHT | PREF_WINDOW_PLACE_TOP, 300, 50, 100, -60}));
    // A window anchored by neither side: position 10, size 40, read back 10..30.
    PCHECK(SameWindow(2, {0, 10, 0, 30, 0}));

    // A text of 255 characters goes in cut to 254, and comes back so.
    std::wstring longText(255, L'q');
    // The length is checked after build, reset and read, so the 254 found at the end can only have
    // come from the data.
    PrefSetString(PREF_STRING_SLOT_ORDER, longText.c_str());
    std::vector<uint8_t> data = Build(PREF_LOCATION_ACCT);
    PrefResetAccount();
    PCHECK(PrefDataRead(PREF_LOCATION_ACCT, (unsigned)data.size(), data.data()));
    PCHECK_EQ(wcslen(PrefGetString(PREF_STRING_SLOT_ORDER)), 254);

    // The key map equal to the defaults writes a 'K' record of count 0.
    PrefResetAccount();
    data = Build(PREF_LOCATION_ACCT);
    // Skips the 16-bit version. Each step then moves over the three header bytes and the body
    // length they give, until the 'K' tag or the end of the data.
    unsigned at = 2;
    while (at + 3 <= data.size() && data[at] != 'K')
        at += 3 + (data[at + 1] | data[at + 2] << 8);
    // The whole record is five bytes: the tag, the length 2 and a 16-bit count of 0. The size
    // check comes first and keeps the reads inside the data when no 'K' was found.
    PCHECK(at + 5 <= data.size() && data[at + 1] == 2 && data[at + 3] == 0 && data[at + 4] == 0);

    PCHECK_NO_ASSERTIONS(capture);
    return g_prefFailures;
}

// The name given here must be that of the CHILD_SCENARIO above. The store initialises once per
// process, so each scenario needs a process of its own.
TEST(QvPrefData, GoldenBytesAndRoundTrip) {
    RunPrefChild("QvPrefDataGolden");
}

namespace {

// An 'f' body of n bytes per bitmap with key 72 (account flag 0) present and
// on as given.
Bytes Flag72(bool on) {
    // Key 72 is bit 0 of byte 9, since 72 = 9 * 8. The body is one count byte, 12 bytes of present
    // bits and 12 bytes of on bits, 25 in all. With on false the key is still present, which turns
    // the flag off rather than leaving it alone.
    Bytes body;
    body.u8(12);
    for (unsigned i = 0; i < 12; ++i)
        body.u8(i == 9 ? 1 : 0);
    for (unsigned i = 0; i < 12; ++i)
        body.u8(i == 9 && on ? 1 : 0);
    return body;
}

// An empty input is passed as an explicit null with size 0, so the reader meets the same case
// whatever data() returns for an empty vector.
bool ReadAccount(const Bytes& data) {
    return PrefDataRead(PREF_LOCATION_ACCT, (unsigned)data.b.size(), data.b.empty() ? nullptr : data.b.data());
}

bool ReadCharacter(const Bytes& data) {
    return PrefDataRead(PREF_LOCATION_CHAR, (unsigned)data.b.size(), data.b.data());
}

}  // namespace

CHILD_SCENARIO(QvPrefDataConvert) {
    (void)argc;
    (void)argv;
    AssertCapture capture;
    PrefArchive archive;
    PrefInitialize();

    // Account version 1: one flag word and an old key-map record.
    PrefSetFlag(23, 0);
    // Flags 23 and 22 start out opposite to what the input says, so that both directions of change
    // can be seen.
    PrefSetFlag(22, 1);
    // The one word 0x0008 has just bit 3 set. Version 1 has no present bits, so keys 4 and 5 count
    // as present and off. The key-map record has a count of 1, then key 5 with code 200, and
    // neither record has a length.
    PCHECK(ReadAccount(Bytes().u16(1).u8('f').u16(0x0008).u8('k').u8(1).u8(5).u8(200)));
    PCHECK_EQ(PrefGetFlag(23), 1);      // key 3: on
    PCHECK_EQ(PrefGetFlag(47), 0);      // key 4: present, off
    PCHECK_EQ(PrefGetFlag(22), 0);      // key 5: present, off
    PCHECK_EQ(PrefGetKeyMap()[5], 200);

    // Version 2: {present; on} words.
    PCHECK(ReadAccount(Bytes().u16(2).u8('f').u16(0x0010).u16(0x0010)));
    // Key 4 has its bit in both words, so flag 47, left off by the version 1 input, is now turned
    // on.
    PCHECK_EQ(PrefGetFlag(47), 1);

    // Version 3: records get their lengths; windows 44..72 lose their
    // visible bit on the way.
    Bytes v3;
    // The count of 3 includes the terminator: h, i, 0.
    v3.u16(3).u8('s').u8(3).u16('h').u16('i').u16(0);
    v3.u8('w').u8(7);
    // Byte 2 with 0x80 is key 2 * 8 + 7 = 23, and byte 6 with 0x02 is key 6 * 8 + 1 = 49.
    for (unsigned i = 0; i < 7; ++i)
        v3.u8(i == 2 ? 0x80 : i == 6 ? 0x02 : 0);      // keys 23 (window 44) and 49 (window 0)
    v3.u8(0x61).u8(5).u8(10).u8(6).u8(20);             // key 23: visible, both pairs short
    // Each pair is a position and a size, and the far edge is the size less the position: 7 and 11
    // give 4, 8 and 21 give 13.
    v3.u8(0x61).u8(7).u8(11).u8(8).u8(21);             // key 49
    PCHECK(ReadAccount(v3));
    PCHECK(!wcscmp(PrefGetString(PREF_STRING_SLOT_ORDER), L"hi"));
    // Both records start with the same 0x61, visible bit included. Window 44 comes out hidden and
    // window 0 visible, so it is the conversion that hides the window, not the data.
    PCHECK(!PrefGetWindowVisible(44));
    PCHECK(PrefGetWindowVisible(0));
    PCHECK(SameWindow(0, {PREF_WINDOW_VISIBLE, 7, 8, 11 - 7, 21 - 8}));

    // Versions 4-7: after a complete walk, the windows that version changed
    // go back to their defaults.
    struct Reset {
        // A version resets its own windows and not those of later versions: a version 4 input puts
        // 18 and 56 back but keeps the moved 7, which belongs to version 5. Version 8 resets
        // nothing.
        unsigned version;
        std::vector<unsigned> windows;
    } resets[] = {{4, {18, 56}}, {5, {7}}, {6, {73}}, {7, {55}}, {8, {}}};
    for (auto& r : resets) {
        printf("version %u\n", r.version);
        PrefResetAccount();
        PrefWindow moved = {PREF_WINDOW_PLACE_LEFT, 1, 2, 3, 4};
        for (unsigned w : {0u, 7u, 18u, 55u, 56u, 73u})
            PrefSetWindow(w, &moved);
        std::vector<uint8_t> data = Build(PREF_LOCATION_ACCT);
        // Versions 4 to 7 are read here with the same record layout as 8, so patching the low byte
        // of the version is enough to make an older input.
        data[0] = (uint8_t)r.version;
        // Puts the windows back to their defaults, so that a moved window found after the read
        // must have come from the data.
        PrefResetAccount();
        PCHECK(PrefDataRead(PREF_LOCATION_ACCT, (unsigned)data.size(), data.data()));
        for (unsigned w : {0u, 7u, 18u, 55u, 56u, 73u}) {
            bool reset = false;
            for (unsigned x : r.windows)
                reset |= x == w;
            // Checks both sides: the listed windows are at their defaults, and the others have
            // kept the position from the data.
            PCHECK_EQ(PrefIsWindowDefault(w), reset);
        }
    }

    // Character version 2: bits and pairs; none of its flag keys is a
    // character flag now, so nothing changes, but it converts.
    unsigned before = PrefGetFlag(13);
    PCHECK(ReadCharacter(Bytes().u16(2).u8(0x07).u8(1).u8(2)));
    PCHECK_EQ(PrefGetFlag(13), before);
    // Version 3: one mask word for present and on (key 10 is flag 13).
    PrefSetFlag(13, 0);
    // 0x0400 is bit 10, so key 10 is present and on. Flag 13 was switched off just before to make
    // the change visible.
    PCHECK(ReadCharacter(Bytes().u16(3).u8('f').u16(0x0400)));
    PCHECK_EQ(PrefGetFlag(13), 1);
    // Version 4: its key-map and window records are dropped.
    unsigned key3 = PrefGetKeyMap()[3];
    // The flags record has two words here, present 0x0400 and on 0, so flag 13 goes off again. One
    // window and one key binding (key 3, code 4) follow, and the data must be walked past them
    // without applying either.
    PCHECK(ReadCharacter(Bytes().u16(4).u8('f').u16(0x0400).u16(0).u8('w').u8(1).u8(0x01).u8(0x60).u8(0).u8(0)
                             .u8(0).u8(0).u8('k').u8(1).u8(3).u8(4)));
    PCHECK_EQ(PrefGetFlag(13), 0);
    PCHECK_EQ(PrefGetKeyMap()[3], key3);

    // Character data first hides window 93.
    PrefWindow shown = {PREF_WINDOW_VISIBLE, 0, 0, 0, 0};
    PrefSetWindow(93, &shown);
    // Window 93 is made visible first, and the call passes no data at all, so the hiding does not
    // depend on there being any records to read.
    PrefSetCharacterData(0, nullptr);
    PCHECK(!PrefGetWindowVisible(93));

    PCHECK_NO_ASSERTIONS(capture);
    return g_prefFailures;
}

TEST(QvPrefData, Conversions) {
    RunPrefChild("QvPrefDataConvert");
}

CHILD_SCENARIO(QvPrefDataDamaged) {
    (void)argc;
    (void)argv;
    AssertCapture capture;
    PrefArchive archive;
    PrefInitialize();
    const unsigned key0 = PrefGetKeyMap()[0];
    struct Case {
        const char* name;
        Bytes data;
        // False does not mean that nothing was applied. Records take effect as the walk reaches
        // them, so a case can fail and still have flag 0 on, because its flags record came before
        // the damage.
        bool applied;       // the walk completed
        unsigned flag0;     // account flag 0 afterwards (key 72)
        // The string without a terminator is the damaged form that is accepted: its count of 3
        // fits the record, and the text is read as "abc".
        const wchar_t* slotOrder;
    } cases[] = {
        {"empty", Bytes(), false, 0, L""},
        {"one byte", Bytes().u8(8), false, 0, L""},
        {"version 9", Bytes().u16(9).rec('f', Flag72(true)), false, 0, L""},
        {"flags record cut", Bytes().u16(8).u8('f').u16(25).u8(12).u8(0).u8(0), false, 0, L""},
        {"record header cut", Bytes().u16(8).rec('f', Flag72(true)).u8('v').u8(3), false, 1, L""},
        {"value stream runs out",
         Bytes().u16(8).rec('f', Flag72(true)).rec('v', Bytes().u8(5).u8(0).u8(0).u8(0).u8(0).u8(2).u8(0xFF)),
         false, 1, L""},
        {"key code 117", Bytes().u16(8).rec('f', Flag72(true)).rec('K', Bytes().u16(1).u16(117).u16(5)), false, 1,
         L""},
        {"string count past the end", Bytes().u16(8).rec('s', Bytes().u8(10).u16('a').u16('b')), false, 0, L""},
        {"string without its terminator", Bytes().u16(8).rec('s', Bytes().u8(3).u16('a').u16('b').u16('c')), true, 0,
         L"abc"},
        {"unknown record skipped", Bytes().u16(8).rec('z', Bytes().u8(1).u8(2)).rec('f', Flag72(true)), true, 1, L""},
        {"unknown record past the end", Bytes().u16(8).u8('z').u16(50).u8(1).u8(2), false, 0, L""},
        {"window record cut", Bytes().u16(8).rec('f', Flag72(true)).rec('w', Bytes().u8(1).u8(1).u8(0)), false, 1,
         L""},
        {"version 1 with a newer record", Bytes().u16(1).u8('s').u8(1).u16(0), false, 0, L""},
        {"version 0", Bytes().u16(0), false, 0, L""},
    };
    for (auto& c : cases) {
        printf("case: %s\n", c.name);
        // Each case starts from the defaults, with flag 0 off and an empty slot order, so what is
        // found afterwards comes from that case alone.
        PrefResetAccount();
        // Must exist before the read in order to catch the lines that the reader logs.
        TestLogLines log;
        PCHECK_EQ(ReadAccount(c.data), c.applied);
        PCHECK_EQ(PrefGetFlag(0), c.flag0);
        PCHECK(!wcscmp(PrefGetString(PREF_STRING_SLOT_ORDER), c.slotOrder));
        // Mainly for the case with key code 117: a map record that fails must leave the current
        // bindings as they were.
        PCHECK_EQ(PrefGetKeyMap()[0], key0);
        // A failed read must leave a log line, with one exception: input of size 0 is refused
        // without the test asking for one.
        if (!c.applied && !c.data.b.empty())
            PCHECK(log.Saw(L"Pref: account preferences"));
    }
    // Character data that no step converts.
    PCHECK(!ReadCharacter(Bytes().u16(1).u8(0)));
    // Refused for its version alone, as no record follows.
    PCHECK(!ReadCharacter(Bytes().u16(6)));
    // Covers all the cases above at once: damaged input counts as bad data, not as a caller's
    // mistake, and must not raise an assertion.
    PCHECK_NO_ASSERTIONS(capture);
    return g_prefFailures;
}

TEST(QvPrefData, DamagedInputIsLoggedNeverAsserted) {
    RunPrefChild("QvPrefDataDamaged");
}
