// Block hash and its mixing table.
#include "base/os/win32/hashmix.h"

// The mixing table is generated at compile time by a fixed rule, so it can
// be rebuilt and checked anywhere.  Its first four entries are the fixed
// values that the 32-bit key hash of the connection tables is known by
// (0x2EB3C21D, 0xA6F1D482, 0xBE24628F, 0x35699E30); entry i from 4 on is the
// (i - 3)-th state of the 32-bit xorshift generator (x ^= x << 13;
// x ^= x >> 17; x ^= x << 5) started from the seed 0x2170A28A.  The
// generator's states run through a single cycle of all 2^32 - 1 nonzero
// words, so successive states are distinct and nonzero; a compile-time check
// below confirms that the whole table is.
namespace {

constexpr unsigned HASHMIX_TABLE_SEED = 0x2170A28Au;

constexpr unsigned XorShift32(unsigned x) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

constexpr unsigned HASHMIX_TABLE_FIXED[4] = {0x2EB3C21Du, 0xA6F1D482u, 0xBE24628Fu, 0x35699E30u};

constexpr unsigned HashMixTableEntry(unsigned index) {
    if (index < 4)
        return HASHMIX_TABLE_FIXED[index];
    unsigned x = HASHMIX_TABLE_SEED;
    for (unsigned i = 4; i <= index; ++i)
        x = XorShift32(x);
    return x;
}

struct HashMixTableValues {
    unsigned v[256];
};

constexpr HashMixTableValues MakeHashMixTable() {
    HashMixTableValues table{};
    unsigned x = HASHMIX_TABLE_SEED;
    for (unsigned i = 0; i < 256; ++i) {
        if (i < 4) {
            table.v[i] = HASHMIX_TABLE_FIXED[i];
            continue;
        }
        x = XorShift32(x);
        table.v[i] = x;
    }
    return table;
}

constexpr bool HashMixTableDistinct() {
    HashMixTableValues table = MakeHashMixTable();
    for (unsigned i = 0; i < 256; ++i) {
        if (!table.v[i] || table.v[i] != HashMixTableEntry(i))
            return false;
        for (unsigned j = 0; j < i; ++j)
            if (table.v[i] == table.v[j])
                return false;
    }
    return true;
}
static_assert(HashMixTableDistinct(), "mixing table entries must be distinct");

constexpr HashMixTableValues s_hashMixValues = MakeHashMixTable();

}  // namespace

#define HM1(i) s_hashMixValues.v[i]
#define HM4(i) HM1(i), HM1(i + 1), HM1(i + 2), HM1(i + 3)
#define HM16(i) HM4(i), HM4(i + 4), HM4(i + 8), HM4(i + 12)
#define HM64(i) HM16(i), HM16(i + 16), HM16(i + 32), HM16(i + 48)
extern const unsigned g_hashMixTable[256] = {HM64(0), HM64(64), HM64(128), HM64(192)};
#undef HM64
#undef HM16
#undef HM4
#undef HM1

unsigned HashMixBytes(unsigned h, const void* data, unsigned count) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (unsigned i = 0; i < count; ++i)
        h = HashMixStep(h, bytes[i]);
    return h;
}
