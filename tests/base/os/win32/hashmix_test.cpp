#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>
#include <algorithm>
#include "base/os/win32/hashmix.h"

TEST(HashMix, EmptyBlockAndStep) {
    EXPECT_EQ(0x325D1EAEu, HashMix(nullptr, 0).Value());
    EXPECT_EQ(0x325D1EAEu, (unsigned)HashMix("abc", 0));
    // One byte: the rule spelled out.
    unsigned h = 0x325D1EAEu;
    unsigned one = h + (g_hashMixTable[h >> 24] ^ g_hashMixTable[0x41] ^ (h >> 6));
    EXPECT_EQ(one, HashMix("A", 1).Value());
    EXPECT_EQ(one, HashMixStep(HASHMIX_START, 0x41));
}

TEST(HashMix, FieldsEqualStoredBytes) {
    // A 32-bit value equals its bytes low first; two 16-bit fields one after
    // the other equal the 4 bytes that hold them.
    const uint32_t values[] = {0, 1, 0x12345678u, 0xFFFFFFFFu, 0x80000000u};
    for (uint32_t v : values) {
        const unsigned char bytes[4] = {(unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16),
                                        (unsigned char)(v >> 24)};
        EXPECT_EQ(HashMix(bytes, 4).Value(), HashMix(&v, 4).Value());
        uint16_t lo = (uint16_t)v, hi = (uint16_t)(v >> 16);
        unsigned fields = HashMixBytes(HashMixBytes(HASHMIX_START, &lo, 2), &hi, 2);
        EXPECT_EQ(HashMix(bytes, 4).Value(), fields);
    }
    EXPECT_NE(HashMix("ab", 2).Value(), HashMix("ba", 2).Value());
}

TEST(HashMix, TableDistinct) {
    unsigned sorted[256];
    memcpy(sorted, g_hashMixTable, sizeof(sorted));
    std::sort(sorted, sorted + 256);
    EXPECT_TRUE(std::adjacent_find(sorted, sorted + 256) == sorted + 256);
    // The documented rule: four fixed entries, then successive xorshift32
    // states from 0x2170A28A.
    const unsigned fixed[4] = {0x2EB3C21Du, 0xA6F1D482u, 0xBE24628Fu, 0x35699E30u};
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(fixed[i], g_hashMixTable[i]) << i;
    unsigned x = 0x2170A28Au;
    for (unsigned i = 4; i < 256; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        ASSERT_EQ(x, g_hashMixTable[i]) << i;
    }
}
