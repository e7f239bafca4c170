// Preference data: the account's and the character's preferences as
// compact, versioned little-endian bytes, kept for the client by the login
// server (account) and the game server (character).
//
//   u16 version (8 account, 5 character), then records
//   {u8 tag; u16 body bytes; body} until the end:
//   'f' flags     {u8 n; n bytes "present"; n bytes "on"}, bit i = flag key i
//   'K' key map   {u16 count; count x {u16 key code; u16 entry}}, account only:
//                 the entries that differ from the default bindings
//   'k' key map   older form {u8 count; count x {u8; u8}}, read only
//   's' strings   per string of the location {u8 chars with the terminator;
//                 chars UTF-16}, 0 = no text
//   'v' values    {u8 n; n bytes key bitmap; bit stream of {2-bit width code
//                 c; value in 4 << c bits} per present key}
//   'w' windows   {u8 n; n bytes key bitmap; per present key a window record}
// The writer writes every record, also an empty one, in the order f K s v w.
// The reader takes known records by their content (not their length) and
// skips others by their length, so newer writers can add records.  Older
// versions are converted step by step first.
//
// Everything here comes from a server: data that is too short, too new or
// not convertible is ignored whole with a log line; a record that breaks off
// (or a key-map index past the key codes) stops the walk with a log line,
// keeping what was applied before it.  No read ever passes the data's end.
#include "qv/pref/prdata.h"

#include <string.h>
#include <wchar.h>

#include <utility>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "base/services/bitstream.h"
#include "net/gamelib/gcaccount.h"
#include "qv/char/cli/charcli.h"
#include "qv/const/constkey.h"
#include "qv/pref/print.h"

namespace {

// Tag values are part of the stored format, so changing a letter orphans the data already written
// with it. TAG_KEYS_OLD has no writer for current data: the conversion steps still produce it and
// the reader still accepts it, with 8-bit counts, codes and entries.
enum : uint8_t {
    TAG_FLAGS = 'f',
    TAG_KEYS = 'K',
    TAG_KEYS_OLD = 'k',
    TAG_STRINGS = 's',
    TAG_VALUES = 'v',
    TAG_WINDOWS = 'w',
};

// The two short bits sit above bits 0 to 4 of the flag byte, which carry the window's own flags.
// The string limit leaves room for the terminator in the count byte: 254 + 1 = 255.
enum : unsigned {
    SHORT_H = 0x20,         // window record flag byte: horizontal pair short
    SHORT_V = 0x40,
    STRING_MAX_CHARS = 254, // what a count byte can carry beside the terminator
};

// Anything other than the account counts as the character here, so PrefDataBuild and PrefDataRead
// check the location before they ask.
unsigned VersionOf(unsigned location) {
    return location == PREF_LOCATION_ACCT ? PREF_DATA_VERSION_ACCT : PREF_DATA_VERSION_CHAR;
}

// ---- writing ----

void Put8(TArray<uint8_t>* out, unsigned v) {
    out->Add((uint8_t)v);
}

// Low byte first; bits above the 16th are dropped, so callers must bring the value into range
// themselves.
void Put16(TArray<uint8_t>* out, unsigned v) {
    Put8(out, v & 0xFF);
    Put8(out, (v >> 8) & 0xFF);
}

// Starts a record; returns the offset of its length field.
unsigned BeginRecord(TArray<uint8_t>* out, uint8_t tag) {
    // The length is written as 0 and filled in by EndRecord once the body is complete. An offset
    // is handed back rather than a pointer, because the array may move its storage as the body
    // grows.
    Put8(out, tag);
    unsigned at = out->Count();
    Put16(out, 0);
    return at;
}

void EndRecord(TArray<uint8_t>* out, unsigned at) {
    // The body starts after the two length bytes, hence the 2. A flags record with n = 4 has 1 + 4
    // + 4 = 9 body bytes, stored as 09 00. The length has 16 bits, so a body must stay below 65536
    // bytes.
    unsigned bytes = out->Count() - at - 2;
    (*out)[at] = (uint8_t)(bytes & 0xFF);
    (*out)[at + 1] = (uint8_t)(bytes >> 8);
}

// Bytes of a bitmap that holds bit maxKey.
unsigned BitmapBytes(int maxKey) {
    // Key 7 needs 1 byte and key 8 needs 2; -1 stands for no key at all and gives an empty bitmap.
    return maxKey < 0 ? 0 : (unsigned)maxKey / 8 + 1;
}

// Builds both bitmaps from the flag table: "present" marks each key that belongs to the location,
// "on" those whose flag is set. A flag that is off is therefore stored explicitly, and the reader
// can tell it from one the writer did not know.
void WriteFlags(unsigned location, TArray<uint8_t>* out) {
    int maxKey = -1;
    for (unsigned i = 0; i < PREF_FLAGS; ++i)
        if (s_flagInfo[i].location == location && (int)s_flagInfo[i].key > maxKey)
            maxKey = (int)s_flagInfo[i].key;
    // The size goes up in steps of 4 bytes, unlike the bitmaps of values and windows: a highest
    // key of 37 gives 4 * (37 / 32 + 1) = 8 bytes. The 32-byte arrays below have room for keys up
    // to 255.
    unsigned n = maxKey < 0 ? 0 : 4 * ((unsigned)maxKey / 32 + 1);
    uint8_t present[32] = {}, on[32] = {};
    for (unsigned i = 0; i < PREF_FLAGS; ++i) {
        const PrefFlagInfo& info = s_flagInfo[i];
        if (info.location != location)
            continue;
        present[info.key / 8] |= (uint8_t)(1u << (info.key % 8));
        if (PrefGetFlag(i))
            on[info.key / 8] |= (uint8_t)(1u << (info.key % 8));
    }
    unsigned at = BeginRecord(out, TAG_FLAGS);
    Put8(out, n);
    out->Append(present, n);
    out->Append(on, n);
    EndRecord(out, at);
}

void WriteKeys(TArray<uint8_t>* out) {
    // The map may be null; the loop condition then ends it at once and the record holds a count of
    // 0.
    const unsigned* map = PrefGetKeyMap();
    const uint32_t* defaults = ConstKeyGetDefaultBindings();
    unsigned at = BeginRecord(out, TAG_KEYS);
    // The number of differing entries is known after the loop, so its two bytes are reserved here
    // and patched afterwards, like the record's length.
    unsigned countAt = out->Count();
    Put16(out, 0);
    unsigned count = 0;
    for (unsigned i = 0; i < PREF_KEYS && map; ++i) {
        if (map[i] == defaults[i])
            continue;
        // An entry has 16 bits in the record. A larger one is left out and not counted, so the
        // count still matches the entries that follow it.
        if (map[i] > 0xFFFF) {
            AssertFail("*keyPtr <= (word)-1", __FILE__, __LINE__);
            continue;
        }
        Put16(out, i);
        Put16(out, map[i]);
        ++count;
    }
    (*out)[countAt] = (uint8_t)(count & 0xFF);
    (*out)[countAt + 1] = (uint8_t)(count >> 8);
    EndRecord(out, at);
}

// Strings carry no key: the reader pairs them with the table by position among the strings of the
// same location. Reordering s_stringInfo, or inserting a string before others of its location,
// changes the meaning of stored data.
void WriteStrings(unsigned location, TArray<uint8_t>* out) {
    unsigned at = BeginRecord(out, TAG_STRINGS);
    for (unsigned i = 0; i < PREF_STRINGS; ++i) {
        if (s_stringInfo[i].location != location)
            continue;
        const wchar_t* text = PrefGetString(i);
        unsigned chars = (unsigned)wcslen(text);
        if (chars > STRING_MAX_CHARS) {
            LogMsg(LOG_SEVERITY_NOTE, "Pref: string %u of %u characters stored cut to %u", i, chars,
                   STRING_MAX_CHARS);
            chars = STRING_MAX_CHARS;
        }
        // The count includes the terminator, so an empty string is written as 1 and a lone 0 unit,
        // and "abc" as 4 and 8 bytes. A count of 0, which makes the reader keep the current text,
        // does not come from this writer.
        Put8(out, chars + 1);
        for (unsigned c = 0; c < chars; ++c)
            Put16(out, text[c]);
        Put16(out, 0);
    }
    EndRecord(out, at);
}

// Picks the field width for a value: 0 to 7 take code 0 (4 bits), 8 to 127 code 1 (8 bits), 128 to
// 32767 code 2 (16 bits), and larger ones code 3 (32 bits). For example, 200 has 8 significant
// bits, which is not below 8, so it gets 16.
unsigned WidthCode(uint32_t value) {
    unsigned bits = 1;
    // The test against 32 comes first because shifting a 32-bit value by 32 is undefined.
    while (bits < 32 && (value >> bits))
        ++bits;
    return bits < 4 ? 0 : bits < 8 ? 1 : bits < 16 ? 2 : 3;
}

// Collects the values by key first, since the bit stream must follow ascending key order whatever
// the order of the table: the reader has nothing but the bitmap to tell which key a value belongs
// to.
void WriteValues(unsigned location, TArray<uint8_t>* out) {
    int maxKey = -1;
    uint32_t stored[64] = {};
    bool present[64] = {};
    for (unsigned i = 0; i < PREF_VALUES; ++i) {
        const PrefValueInfo& info = s_valueInfo[i];
        // The arrays and the 8-byte bitmap hold 64 keys; a value with a higher key is left out of
        // the data.
        if (info.location != location || info.key >= 64)
            continue;
        present[info.key] = true;
        stored[info.key] = PrefGetValueStored(i);
        if ((int)info.key > maxKey)
            maxKey = (int)info.key;
    }
    unsigned n = BitmapBytes(maxKey);
    uint8_t bitmap[8] = {};
    for (int k = 0; k <= maxKey; ++k)
        if (present[k])
            bitmap[k / 8] |= (uint8_t)(1u << (k % 8));
    unsigned at = BeginRecord(out, TAG_VALUES);
    Put8(out, n);
    out->Append(bitmap, n);
    CBitWriter writer;
    writer.Init(out);
    for (int k = 0; k <= maxKey; ++k) {
        if (!present[k])
            continue;
        unsigned code = WidthCode(stored[k]);
        writer.Write(2, code);
        writer.Write(4u << code, stored[k]);
    }
    // The flush has to come before EndRecord, which takes the length from the array's size; bits
    // still held in the writer would be missing from it.
    writer.Flush();
    EndRecord(out, at);
}

// Rounds, then keeps the low 16 bits as a signed number, the form in which a position is stored.
int Round16(float v) {
    return (int16_t)MathRoundToInt(v);
}

// One pair of a window record: position and size by the anchoring flags.
void PairOf(unsigned flags, unsigned nearFlag, unsigned farFlag, float a1, float a2, int* pos, int* size) {
    // Turns two coordinates into position and size; PlacePair undoes it. With the near flag, 10
    // and 110 give position 10, size 100. With the far flag, 100 and 20 give position 20, size 80.
    // With neither, the size is the sum: -10 and 200 give position -10, size 190, and reading
    // restores 190 + 10 = 200.
    int v1 = Round16(a1), v2 = Round16(a2);
    if (flags & nearFlag) {
        *pos = v1;
        *size = v2 - v1;
    } else if (flags & farFlag) {
        *pos = v2;
        *size = v1 - v2;
    } else {
        *pos = v1;
        *size = v1 + v2;
    }
    // Sizes are stored unsigned, so a negative one becomes 0 and reads back as a window without
    // extent in that direction.
    if (*size < 0)
        *size = 0;
    *size &= 0xFFFF;
}

// Tells whether a pair fits one byte each. The reader takes a short position as a signed byte and
// a short size as an unsigned one, so these limits must stay within -128 to 127 and 0 to 255.
bool IsShort(int pos, int size) {
    return size <= 254 && pos >= -126 && pos <= 126;
}

// The horizontal and the vertical pair choose their form independently, so a record takes 5, 7 or
// 9 bytes. Position 10 with size 100 takes two bytes, position 10 with size 300 takes four.
void WriteWindow(const PrefWindow& w, TArray<uint8_t>* out) {
    int hp, hs, vp, vs;
    PairOf(w.flags, PREF_WINDOW_PLACE_LEFT, PREF_WINDOW_PLACE_RIGHT, w.x1, w.x2, &hp, &hs);
    PairOf(w.flags, PREF_WINDOW_PLACE_BOTTOM, PREF_WINDOW_PLACE_TOP, w.y1, w.y2, &vp, &vs);
    // Flag bits 2 to 5 move down to bits 1 to 4, which frees bits 5 and 6 for the short marks;
    // flags 0x14 become 0x0A and ReadWindows shifts them back to 0x14. Bit 1 of the flags is not
    // stored.
    unsigned fb = (w.flags & PREF_WINDOW_VISIBLE) | ((w.flags >> 1) & 0x1E);
    bool hShort = IsShort(hp, hs), vShort = IsShort(vp, vs);
    if (hShort)
        fb |= SHORT_H;
    if (vShort)
        fb |= SHORT_V;
    Put8(out, fb);
    if (hShort) {
        Put8(out, hp & 0xFF);
        Put8(out, hs);
    } else {
        Put16(out, hp & 0xFFFF);
        Put16(out, hs);
    }
    if (vShort) {
        Put8(out, vp & 0xFF);
        Put8(out, vs);
    } else {
        Put16(out, vp & 0xFFFF);
        Put16(out, vs);
    }
}

// Works in two passes: the first finds which windows are stored, because the bitmap precedes the
// records, and the second writes them in ascending key order.
void WriteWindows(unsigned location, TArray<uint8_t>* out) {
    const unsigned both = PREF_WINDOW_VISIBLE | PREF_WINDOW_PLACE_DEFAULT;
    int byKey[256];
    // Filling with 0xFF bytes makes each int -1, meaning no window for that key.
    memset(byKey, -1, sizeof(byKey));
    int maxKey = -1;
    for (unsigned i = 0; i < PREF_WINDOWS; ++i) {
        const PrefWindowInfo& info = s_windowInfo[i];
        if (info.location != location || info.key >= 256)
            continue;
        PrefWindow w = {};
        PrefGetWindow(i, &w);
        // A window that is visible and at its default place is left out. On reading, its key is
        // absent and the window keeps the record it has at that moment.
        if ((w.flags & both) == both)
            continue;
        byKey[info.key] = (int)i;
        if ((int)info.key > maxKey)
            maxKey = (int)info.key;
    }
    unsigned n = BitmapBytes(maxKey);
    uint8_t bitmap[32] = {};
    for (int k = 0; k <= maxKey; ++k)
        if (byKey[k] >= 0)
            bitmap[k / 8] |= (uint8_t)(1u << (k % 8));
    unsigned at = BeginRecord(out, TAG_WINDOWS);
    Put8(out, n);
    out->Append(bitmap, n);
    for (int k = 0; k <= maxKey; ++k) {
        if (byKey[k] < 0)
            continue;
        PrefWindow w = {};
        PrefGetWindow((unsigned)byKey[k], &w);
        WriteWindow(w, out);
    }
    EndRecord(out, at);
}

// ---- reading ----

// A cursor over received bytes that never reads past their end.
struct Reader {
    // The cursor borrows the bytes, so the array behind them must outlive it and must not grow or
    // be replaced meanwhile.
    const uint8_t* data;
    unsigned bytes;
    unsigned at;

    // Compares with what is left instead of adding n to at, so a large n cannot wrap around. This
    // relies on at not exceeding bytes, which holds as long as each advance is checked here first.
    bool Has(unsigned n) const { return n <= bytes - at; }
    bool Get8(unsigned* v) {
        if (!Has(1))
            return false;
        *v = data[at++];
        return true;
    }
    // On failure neither the cursor nor the result changes, so a caller must not use its variable
    // after false.
    bool Get16(unsigned* v) {
        if (!Has(2))
            return false;
        *v = data[at] | (unsigned)data[at + 1] << 8;
        at += 2;
        return true;
    }
};

// Maps a stored key to its index in the table; the keys, not the indexes, are the stored identity.
// A result of -1 means this client has no such preference, and the readers then drop the entry but
// still consume its bytes.
int FindFlag(unsigned key, unsigned location) {
    for (unsigned i = 0; i < PREF_FLAGS; ++i)
        if (s_flagInfo[i].key == key && s_flagInfo[i].location == location)
            return (int)i;
    return -1;
}

int FindValue(unsigned key, unsigned location) {
    for (unsigned i = 0; i < PREF_VALUES; ++i)
        if (s_valueInfo[i].key == key && s_valueInfo[i].location == location)
            return (int)i;
    return -1;
}

int FindWindow(unsigned key, unsigned location) {
    for (unsigned i = 0; i < PREF_WINDOWS; ++i)
        if (s_windowInfo[i].key == key && s_windowInfo[i].location == location)
            return (int)i;
    return -1;
}

bool ReadFlags(Reader* r, unsigned location) {
    unsigned n;
    // Both bitmaps are checked before a flag is set, so this record is applied whole or not at
    // all. With n at most 255, 2 * n cannot overflow.
    if (!r->Get8(&n) || !r->Has(2 * n))
        return false;
    const uint8_t* present = r->data + r->at;
    const uint8_t* on = present + n;
    r->at += 2 * n;
    for (unsigned i = 0; i < 8 * n; ++i) {
        if (!(present[i / 8] & (1u << (i % 8))))
            continue;
        int pref = FindFlag(i, location);
        // Dirty marking stays off here and in the other readers: these values have just come from
        // the stored data and need no sending back.
        if (pref >= 0)
            PrefSetFlagInternal((unsigned)pref, (on[i / 8] >> (i % 8)) & 1, false);
    }
    return true;
}

// Handles both forms of the key map; wide selects 16-bit fields over 8-bit ones. Changes are
// gathered in a copy and set after the last entry, so a record that breaks off leaves the bindings
// as they were.
bool ReadKeys(Reader* r, unsigned location, bool wide) {
    unsigned count;
    if (!(wide ? r->Get16(&count) : r->Get8(&count)))
        return false;
    unsigned map[PREF_KEYS];
    // Starting from the current map lets key codes the record does not mention keep their present
    // binding. If a code occurs twice, the later entry wins.
    memcpy(map, PrefGetKeyMap(), sizeof(map));
    for (unsigned e = 0; e < count; ++e) {
        unsigned index, value;
        if (!(wide ? r->Get16(&index) && r->Get16(&value) : r->Get8(&index) && r->Get8(&value)))
            return false;
        if (index >= PREF_KEYS) {
            LogMsg(LOG_SEVERITY_WARNING, "Pref: key map entry %u past the key codes", index);
            return false;
        }
        map[index] = value;
    }
    // Key bindings belong to the account. A key record in character data is still read through, to
    // bring the cursor to the next record, but has no effect.
    if (location == PREF_LOCATION_ACCT)
        PrefSetKeyMapInternal(map, false);
    return true;
}

// Walks the table in the same order as WriteStrings. The strings are applied one by one, so those
// before a break stay set.
bool ReadStrings(Reader* r, unsigned location) {
    for (unsigned i = 0; i < PREF_STRINGS; ++i) {
        if (s_stringInfo[i].location != location)
            continue;
        unsigned count;
        if (!r->Get8(&count))
            return false;
        if (!count)
            continue;
        if (!r->Has(2 * count))
            return false;
        // Never past the count, with or without a terminator among them.
        wchar_t text[PREF_STRING_CHARS];
        unsigned c = 0;
        for (; c < count && c < PREF_STRING_CHARS - 1; ++c)
            text[c] = (wchar_t)(r->data[r->at + 2 * c] | r->data[r->at + 2 * c + 1] << 8);
        text[c] = 0;
        // The cursor passes all the stored characters, also those cut off because text was full;
        // otherwise the next count would be read from the middle of this string.
        r->at += 2 * count;
        PrefSetStringInternal(i, text, false);
    }
    return true;
}

// Reads the key bitmap, then one width code and value per set bit. Values are applied as they
// come, so a stream that breaks off keeps the earlier ones.
bool ReadValues(Reader* r, unsigned location) {
    unsigned n;
    if (!r->Get8(&n) || !r->Has(n))
        return false;
    const uint8_t* bitmap = r->data + r->at;
    r->at += n;
    CBitReader bits;
    // The bit reader gets everything up to the end of the data, not just this record, since the
    // stream's length follows from its width codes. That is why the bits are counted separately in
    // used.
    bits.InitBytes(r->data + r->at, r->bytes - r->at);
    unsigned used = 0;      // bits taken from the stream
    for (unsigned k = 0; k < 8 * n; ++k) {
        if (!(bitmap[k / 8] & (1u << (k % 8))))
            continue;
        unsigned code = bits.Read(2);
        unsigned value = bits.Read(4u << code);
        used += 2 + (4u << code);
        if (bits.IsEndOfData() || used > 8 * (r->bytes - r->at))
            return false;
        int pref = FindValue(k, location);
        // A value with an unknown key has already been taken from the stream at this point;
        // skipping it before the read would shift all later values.
        if (pref >= 0)
            PrefSetValueFromStored((unsigned)pref, value, false);
    }
    // The next record begins on a whole byte. Stored values 5 and 200 take 2 + 4 and 2 + 16 bits,
    // 24 in all, so the cursor moves 3 bytes; a 5 alone takes 6 bits and moves it 1.
    r->at += (used + 7) / 8;
    return true;
}

// Positions are signed and sizes are not: a short position byte of 0xF6 is -10, while a short size
// byte of 0xF6 is 246.
bool ReadPair(Reader* r, bool isShort, float* pos, float* size) {
    unsigned p, s;
    if (isShort) {
        if (!r->Get8(&p) || !r->Get8(&s))
            return false;
        *pos = (float)(int8_t)p;
    } else {
        if (!r->Get16(&p) || !r->Get16(&s))
            return false;
        *pos = (float)(int16_t)p;
    }
    *size = (float)s;
    return true;
}

// The inverse of PairOf. It must be given the same flags the pair was written with, because they
// decide which coordinate holds the position and whether the size is added to it.
void PlacePair(unsigned flags, unsigned nearFlag, unsigned farFlag, float p, float s, float* a1, float* a2) {
    if (flags & nearFlag) {
        *a1 = p;
        *a2 = p + s;
    } else if (flags & farFlag) {
        *a2 = p;
        *a1 = p + s;
    } else {
        *a1 = p;
        *a2 = s - p;
    }
}

bool ReadWindows(Reader* r, unsigned location) {
    unsigned n;
    if (!r->Get8(&n) || !r->Has(n))
        return false;
    const uint8_t* bitmap = r->data + r->at;
    r->at += n;
    for (unsigned k = 0; k < 8 * n; ++k) {
        if (!(bitmap[k / 8] & (1u << (k % 8))))
            continue;
        unsigned fb;
        float hp, hs, vp, vs;
        if (!r->Get8(&fb) || !ReadPair(r, (fb & SHORT_H) != 0, &hp, &hs) ||
            !ReadPair(r, (fb & SHORT_V) != 0, &vp, &vs))
            return false;
        PrefWindow w = {};
        // Undoes the packing of WriteWindow; the short marks fall away here, as they describe the
        // record and not the window.
        w.flags = (fb & 1) | ((fb & 0x1E) << 1);
        PlacePair(w.flags, PREF_WINDOW_PLACE_LEFT, PREF_WINDOW_PLACE_RIGHT, hp, hs, &w.x1, &w.x2);
        PlacePair(w.flags, PREF_WINDOW_PLACE_BOTTOM, PREF_WINDOW_PLACE_TOP, vp, vs, &w.y1, &w.y2);
        int pref = FindWindow(k, location);
        if (pref >= 0)
            PrefSetWindowInternal((unsigned)pref, &w, false);
    }
    return true;
}

// ---- conversion of older versions ----

typedef bool (*ConvertStep)(Reader* in, TArray<uint8_t>* out);

bool CopyBytes(Reader* in, TArray<uint8_t>* out, unsigned n) {
    if (!in->Has(n))
        return false;
    out->Append(in->data + in->at, n);
    in->at += n;
    return true;
}

// Copies an old 'k' body {u8 count; count x 2 bytes}.
bool CopyOldKeys(Reader* in, TArray<uint8_t>* out) {
    unsigned count;
    if (!in->Get8(&count))
        return false;
    Put8(out, count);
    return CopyBytes(in, out, 2 * count);
}

// Replaces the single flag word by two words, "present" and "on". Present is fixed to 0x0078, bits
// 3 to 6; bits 3 to 5 are copied and bit 6 is inverted. For example, w = 0x0048 gives on = 0x0008,
// and w = 0 gives 0x0040.
bool AcctStep1(Reader* in, TArray<uint8_t>* out) {
    Put16(out, 2);
    unsigned tag;
    while (in->Get8(&tag)) {
        Put8(out, tag);
        if (tag == TAG_FLAGS) {
            unsigned w;
            if (!in->Get16(&w))
                return false;
            Put16(out, 0x0078);
            Put16(out, (~w & 0x40) | (w & 0x38));
        } else if (tag == TAG_KEYS_OLD) {
            if (!CopyOldKeys(in, out))
                return false;
        } else {
            // An unknown tag fails the whole conversion: without a length there is no way to step
            // over the record. The other steps that walk records do the same.
            return false;
        }
    }
    return true;
}

// Puts the bitmap size in front of the flags: the two 16-bit words become {2; 2 bytes present; 2
// bytes on}, with the four bytes themselves unchanged.
bool AcctStep2(Reader* in, TArray<uint8_t>* out) {
    Put16(out, 3);
    unsigned tag;
    while (in->Get8(&tag)) {
        Put8(out, tag);
        if (tag == TAG_FLAGS) {
            Put8(out, 2);
            if (!CopyBytes(in, out, 4))
                return false;
        } else if (tag == TAG_KEYS_OLD) {
            if (!CopyOldKeys(in, out))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// Copies an old window body, clearing the visible bit of the windows whose
// descriptor ids lie in 44..72.
bool CopyOldWindows(Reader* in, TArray<uint8_t>* out, unsigned location) {
    unsigned n;
    if (!in->Get8(&n) || !in->Has(n))
        return false;
    Put8(out, n);
    const uint8_t* bitmap = in->data + in->at;
    if (!CopyBytes(in, out, n))
        return false;
    for (unsigned k = 0; k < 8 * n; ++k) {
        if (!(bitmap[k / 8] & (1u << (k % 8))))
            continue;
        unsigned fb;
        if (!in->Get8(&fb))
            return false;
        // A key unknown to the table gives -1, which is outside the range, so its flag byte is
        // copied as it is.
        int pref = FindWindow(k, location);
        if (pref >= 44 && pref <= 72)
            fb &= ~1u;
        Put8(out, fb);
        // A short pair takes 2 bytes and a long one 4. The count comes from the same flag byte,
        // whose short bits the line above leaves alone.
        unsigned pairs = ((fb & SHORT_H) ? 2 : 4) + ((fb & SHORT_V) ? 2 : 4);
        if (!CopyBytes(in, out, pairs))
            return false;
    }
    return true;
}

// Adds the 16-bit length after each tag by wrapping every body in BeginRecord and EndRecord. From
// version 4 on, account records can therefore be skipped without knowing them.
bool AcctStep3(Reader* in, TArray<uint8_t>* out) {
    Put16(out, 4);
    unsigned tag;
    while (in->Get8(&tag)) {
        unsigned at = BeginRecord(out, (uint8_t)tag);
        unsigned n;
        switch (tag) {
        case TAG_FLAGS:
            if (!in->Get8(&n))
                return false;
            Put8(out, n);
            if (!CopyBytes(in, out, 2 * n))
                return false;
            break;
        // Both bodies are a count byte followed by that many 2-byte items, key pairs in one and
        // UTF-16 units in the other, so one copy serves for both.
        case TAG_KEYS_OLD:
        case TAG_STRINGS:
            if (!in->Get8(&n))
                return false;
            Put8(out, n);
            if (!CopyBytes(in, out, 2 * n))
                return false;
            break;
        case TAG_WINDOWS:
            if (!CopyOldWindows(in, out, PREF_LOCATION_ACCT))
                return false;
            break;
        default:
            return false;
        }
        EndRecord(out, at);
    }
    return true;
}

// For versions whose records keep their layout: raises the version number and copies the rest. It
// reads the version itself and so must be started at offset 0, where the other steps start behind
// it.
bool VersionStep(Reader* in, TArray<uint8_t>* out) {
    unsigned version;
    if (!in->Get16(&version))
        return false;
    Put16(out, version + 1);
    return CopyBytes(in, out, in->bytes - in->at);
}

bool CharStep2(Reader* in, TArray<uint8_t>* out) {
    unsigned bits;
    if (!in->Get8(&bits))
        return false;
    // This form has no tags: one byte of flags, then key pairs up to the end. An odd remainder
    // cannot be pairs and fails the step.
    unsigned rest = in->bytes - in->at;
    if (rest % 2)
        return false;
    Put16(out, 3);
    Put8(out, TAG_FLAGS);
    // Moves bits 0, 1 and 2 to bits 3, 4 and 5; bits = 5 gives 0x08 | 0x20 = 0x28.
    Put16(out, ((bits & 1) << 3) | ((bits & 2) << 3) | ((bits & 4) << 3));
    if (rest) {
        if (rest / 2 > 0xFF)
            return false;
        Put8(out, TAG_KEYS_OLD);
        Put8(out, rest / 2);
        CopyBytes(in, out, rest);
    }
    return true;
}

bool CharStep3(Reader* in, TArray<uint8_t>* out) {
    Put16(out, 4);
    unsigned tag;
    while (in->Get8(&tag)) {
        Put8(out, tag);
        if (tag == TAG_FLAGS) {
            unsigned m;
            if (!in->Get16(&m))
                return false;
            // The same word serves as "present" and as "on", so flags that were off are stored as
            // absent and keep their current value when read.
            Put16(out, m);
            Put16(out, m);
        } else if (tag == TAG_KEYS_OLD) {
            if (!CopyOldKeys(in, out))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

bool CharStep4(Reader* in, TArray<uint8_t>* out) {
    Put16(out, 5);
    unsigned tag;
    while (in->Get8(&tag)) {
        if (tag == TAG_FLAGS) {
            unsigned at = BeginRecord(out, TAG_FLAGS);
            Put8(out, 2);
            if (!CopyBytes(in, out, 4))
                return false;
            EndRecord(out, at);
        } else if (tag == TAG_KEYS_OLD) {
            // Key maps and windows are not carried over into version 5. They are still parsed into
            // a scratch array, because that is how the step finds where the next record starts.
            TArray<uint8_t> dropped;
            if (!CopyOldKeys(in, &dropped))
                return false;
        } else if (tag == TAG_WINDOWS) {
            TArray<uint8_t> dropped;
            if (!CopyOldWindows(in, &dropped, PREF_LOCATION_CHAR))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// Steps by the version they start from.
ConvertStep AcctStep(unsigned version) {
    switch (version) {
    case 1: return AcctStep1;
    case 2: return AcctStep2;
    case 3: return AcctStep3;
    case 4:
    case 5:
    case 6:
    case 7: return VersionStep;
    default: return nullptr;
    }
}

ConvertStep CharStep(unsigned version) {
    switch (version) {
    case 2: return CharStep2;
    case 3: return CharStep3;
    case 4: return CharStep4;
    default: return nullptr;
    }
}

// Converts data of an older version to the current one; false when a step
// is missing or fails.
bool Convert(unsigned location, unsigned version, const uint8_t* data, unsigned bytes, TArray<uint8_t>* out) {
    // Runs one step per version, each reading the previous step's output: account data of version
    // 2 goes through AcctStep2, AcctStep3 and then VersionStep four times to reach 8. The caller's
    // array is filled after the last step succeeds.
    unsigned target = VersionOf(location);
    TArray<uint8_t> current;
    current.Append(data, bytes);
    while (version < target) {
        ConvertStep step = location == PREF_LOCATION_ACCT ? AcctStep(version) : CharStep(version);
        if (!step)
            return false;
        // The cursor points into current, so current may be replaced only once the step has
        // finished. Starting at 2 requires at least two bytes, which PrefDataRead checks for the
        // first step and each step's own version word ensures for the next.
        Reader in = {current.Ptr(), current.Count(), step == VersionStep ? 0u : 2u};
        TArray<uint8_t> next;
        if (!step(&in, &next))
            return false;
        current = std::move(next);
        ++version;
    }
    *out = std::move(current);
    return true;
}

void ResetWindowsAfter(unsigned version) {
    static const struct {
        unsigned version;
        unsigned window;
    } s_resets[] = {{4, 18}, {4, 56}, {5, 7}, {6, 73}, {7, 55}};
    for (auto& reset : s_resets)
        if (reset.version == version) {
            PrefWindow def = PrefGetWindowDefault(reset.window);
            PrefSetWindowInternal(reset.window, &def, false);
        }
}

}  // namespace

void PrefDataBuild(unsigned location, TArray<uint8_t>* out) {
    // The output is emptied first, so a wrong location leaves it empty and not with old content.
    out->Clear();
    if (location != PREF_LOCATION_ACCT && location != PREF_LOCATION_CHAR) {
        AssertFail("location == PREF_LOCATION_ACCT || location == PREF_LOCATION_CHAR", __FILE__, __LINE__);
        return;
    }
    Put16(out, VersionOf(location));
    WriteFlags(location, out);
    if (location == PREF_LOCATION_ACCT)
        WriteKeys(out);
    WriteStrings(location, out);
    WriteValues(location, out);
    WriteWindows(location, out);
}

void PrefDataWrite(unsigned location) {
    TArray<uint8_t> data(256);
    PrefDataBuild(location, &data);
    switch (location) {
    case PREF_LOCATION_ACCT:
        // Account data over the limit is dropped whole, since cutting it would end it in the
        // middle of a record. The log line is the sole sign, as nothing is returned.
        if (data.Count() > PREF_DATA_MAX_ACCT_BYTES) {
            LogMsg(LOG_SEVERITY_WARNING, "Pref: account preferences of %u bytes not sent (at most %u)",
                   data.Count(), (unsigned)PREF_DATA_MAX_ACCT_BYTES);
            return;
        }
        GcGetAuthData(data.Count(), data.Ptr());
        break;
    case PREF_LOCATION_CHAR:
        CharCliSendPrefData(data.Count(), data.Ptr());
        break;
    default:
        AssertFail("No valid case for switch variable 'location'", __FILE__, __LINE__);
        break;
    }
}

bool PrefDataRead(unsigned location, unsigned bytes, const void* data) {
    if (location != PREF_LOCATION_ACCT && location != PREF_LOCATION_CHAR) {
        AssertFail("No valid case for switch variable 'location'", __FILE__, __LINE__);
        return false;
    }
    const char* what = location == PREF_LOCATION_ACCT ? "account" : "character";
    unsigned version = VersionOf(location);
    // Having no data at all returns false quietly; a single byte, too short for the version, is
    // logged.
    if (!data || bytes < 2) {
        if (bytes)
            LogMsg(LOG_SEVERITY_WARNING, "Pref: %s preferences of %u bytes ignored", what, bytes);
        return false;
    }
    const uint8_t* bytesIn = static_cast<const uint8_t*>(data);
    unsigned dataVersion = bytesIn[0] | (unsigned)bytesIn[1] << 8;
    if (dataVersion > version) {
        LogMsg(LOG_SEVERITY_WARNING, "Pref: %s preferences of version %u ignored (newer than %u)", what,
               dataVersion, version);
        return false;
    }
    // Must live until the walk ends, because bytesIn points into it after a conversion.
    TArray<uint8_t> converted;
    if (dataVersion < version) {
        if (!Convert(location, dataVersion, bytesIn, bytes, &converted)) {
            LogMsg(LOG_SEVERITY_WARNING, "Pref: %s preferences of version %u cannot be converted", what,
                   dataVersion);
            return false;
        }
        bytesIn = converted.Ptr();
        bytes = converted.Count();
        if (!(bytes >= 2 && (bytesIn[0] | (unsigned)bytesIn[1] << 8) == version)) {
            AssertFail("*filteredVersionPtr == version", __FILE__, __LINE__);
            return false;
        }
    }

    // Starts behind the version word. Each round reads one tag and length and leaves the cursor at
    // the next record.
    Reader r = {bytesIn, bytes, 2};
    while (r.at < r.bytes) {
        unsigned tag, length;
        bool ok = r.Get8(&tag) && r.Get16(&length);
        if (ok) {
            // The length of a known record is read but not compared with its content, so adding
            // fields to the end of an existing record would throw the walk off; new data needs a
            // new tag or a new version.
            switch (tag) {
            case TAG_FLAGS: ok = ReadFlags(&r, location); break;
            case TAG_KEYS: ok = ReadKeys(&r, location, true); break;
            case TAG_KEYS_OLD: ok = ReadKeys(&r, location, false); break;
            case TAG_STRINGS: ok = ReadStrings(&r, location); break;
            case TAG_VALUES: ok = ReadValues(&r, location); break;
            case TAG_WINDOWS: ok = ReadWindows(&r, location); break;
            default:
                ok = r.Has(length);
                if (ok)
                    r.at += length;
                break;
            }
        }
        if (!ok) {
            LogMsg(LOG_SEVERITY_WARNING, "Pref: %s preferences break off at byte %u of %u", what, r.at, bytes);
            return false;
        }
    }
    // Comes after the walk, which would otherwise overwrite the defaults with the stored windows.
    // It goes by the version the data arrived in, not the converted one, and is not reached when
    // the walk breaks off.
    if (location == PREF_LOCATION_ACCT && dataVersion >= 4 && dataVersion <= 7)
        ResetWindowsAfter(dataVersion);
    return true;
}
