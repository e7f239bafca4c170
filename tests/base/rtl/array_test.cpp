#include <gtest/gtest.h>
#include "base/rtl/array.h"
#include "base/rtl/bitarray.h"
#include "support/testsupport.h"

TEST(RtlArray, GrowthRule) {
    struct Case { unsigned needed, alloc, chunk, result, chunkAfter; };
    const Case cases[] = {
        {5, 0, 64, 5, 64},          // from capacity 0: exactly the count
        {1, 0, 4, 1, 4},
        {11, 10, 64, 20, 64},       // below one chunk: doubling
        {11, 10, 4, 14, 4},         // one chunk more
        {100, 64, 64, 128, 64},
        {1000, 64, 64, 1000, 64},   // at least twice the capacity
        {1100, 1024, 64, 1152, 64}, // rounded up to the chunk
        {1050, 1024, 64, 1152, 128},// 16 chunks reached: the chunk doubles first
        {1025, 1024, 64, 1152, 128},
        {1023, 1000, 64, 1064, 64}, // below 16 chunks: a + c
        {64, 100, 64, 100, 64},     // never shrinks
        {0xFFFFFFF0u, 0xFFFFFF00u, 0x100, 0xFFFFFFF0u, 0x100},  // no overflow past 32 bits
    };
    for (const Case& c : cases) {
        unsigned chunk = c.chunk;
        EXPECT_EQ(c.result, ArrayCalcAlloc(c.needed, c.alloc, &chunk)) << c.needed << " from " << c.alloc;
        EXPECT_EQ(c.chunkAfter, chunk) << c.needed << " from " << c.alloc;
    }
}

TEST(RtlArray, ChunkDoublesAndStays) {
    TArray<unsigned> array(4);
    for (unsigned i = 0; i < 200; ++i)
        ASSERT_EQ(i, array.Add(i));
    EXPECT_GT(array.Chunk(), 4u);
    unsigned chunk = array.Chunk();
    array.Truncate(10);
    array.SetCount(20);
    EXPECT_EQ(chunk, array.Chunk());
    for (unsigned i = 0; i < 10; ++i)
        EXPECT_EQ(i, array[i]);
    EXPECT_GE(array.Alloc(), 200u);         // capacity never shrinks by the rule
}

TEST(RtlArray, Operations) {
    TArray<int> array(8);
    EXPECT_EQ(0u, array.Add(1));
    EXPECT_EQ(1u, array.Add(2));
    int* grown = array.GrowZero(3);
    ASSERT_NE(nullptr, grown);
    EXPECT_EQ(0, grown[2]);
    EXPECT_EQ(5u, array.Count());
    array[4] = 9;
    EXPECT_EQ(9, array.Top());
    EXPECT_EQ(9, array.Pop());
    array.RemoveAt(0);
    EXPECT_EQ(2, array[0]);
    EXPECT_EQ(3u, array.Count());
    array.Add(array[0]);                    // element of the array itself
    EXPECT_EQ(2, array[3]);

    array.GrowToIndex(9);
    EXPECT_EQ(10u, array.Count());
    EXPECT_EQ(0, array[9]);

    array.SetAlloc(2);                      // exact capacity keeps at most 2
    EXPECT_EQ(2u, array.Alloc());
    EXPECT_EQ(2u, array.Count());
    EXPECT_EQ(2, array[0]);

    const int values[] = {7, 8, 9};
    array.Set(values, 3);
    EXPECT_EQ(3u, array.Count());
    EXPECT_EQ(8, array[1]);
    array.Clear();
    EXPECT_EQ(0u, array.Count());
    EXPECT_EQ(0u, array.Alloc());
    EXPECT_EQ(nullptr, array.Ptr());
}

// The try-form for indexes from outside data: a size past MAX_ALLOC is a
// null answer with the array as it was (no assertion: the test's hook
// would fail the test), a size the heap gives is zero-filled as usual.
TEST(RtlArray, TryGrowToIndexRefusesQuietly) {
    struct Big {
        uint8_t bytes[64];
    };
    TArray<Big> array(4);
    ASSERT_NE(nullptr, array.TryGrowToIndex(2));
    array[2].bytes[0] = 7;
    for (unsigned index : {0xFFFFFFFFu, 0xFFFFFFF0u, (unsigned)(MAX_ALLOC / sizeof(Big)) + 1})
        EXPECT_EQ(nullptr, array.TryGrowToIndex(index)) << index;
    EXPECT_EQ(3u, array.Count());
    EXPECT_EQ(7, array[2].bytes[0]);
    Big* last = array.TryGrowToIndex(1000);
    ASSERT_NE(nullptr, last);
    EXPECT_EQ(1001u, array.Count());
    EXPECT_EQ(0, last->bytes[63]);
    EXPECT_EQ(7, array[2].bytes[0]);
    EXPECT_EQ(&array[1], array.TryGrowToIndex(1));
}

TEST(RtlArray, AssertionsAndFailurePaths) {
    AssertCapture capture;
    TArray<int> array;
    array.Add(5);
    int& spare = array[3];                  // out of range: a zeroed spare
    EXPECT_TRUE(capture.saw("index < m_count"));
    EXPECT_EQ(0, spare);
    spare = 77;                             // harmless
    EXPECT_EQ(0, array[7]);
    EXPECT_EQ(5, array[0]);
    capture.clear();

    array.Truncate(4);
    EXPECT_TRUE(capture.saw("count <= this->m_count"));
    EXPECT_EQ(1u, array.Count());
    capture.clear();

    array.Pop();
    EXPECT_EQ(0, array.Pop());
    EXPECT_TRUE(capture.saw("this->m_count"));
    EXPECT_EQ(0u, array.Count());
    capture.clear();
    array.Top();
    EXPECT_TRUE(capture.saw("this->m_count"));
    capture.clear();

    int block[4] = {1, 2, 3, 4};
    ArrayCopy(block + 1, block, 3);         // overlapping: asserts, copies safely
    EXPECT_TRUE(capture.saw("(dest + count <= source) || (source + count <= dest)"));
    EXPECT_EQ(1, block[1]);
    EXPECT_EQ(3, block[3]);
}

TEST(RtlArray, ReallocStorage) {
    EXPECT_EQ(nullptr, ArrayRealloc(nullptr, 0));
    void* block = ArrayRealloc(nullptr, 64);
    ASSERT_NE(nullptr, block);
    void* grown = ArrayRealloc(block, 32);  // shrinking is always in place
    EXPECT_EQ(block, grown);
    void* moved = ArrayRealloc(block, 1 << 20);
    if (moved != block)
        MemFree(block);
    MemFree(moved);
}

// Bit arrays --------------------------------------------------------------------

TEST(RtlBitArray, SetBitsTrimsAndCrossesWords) {
    TBitArray bits;
    BitArraySetBits(&bits, 40, 1, 1);
    EXPECT_EQ(2u, bits.Count());
    EXPECT_TRUE(BitArrayTest(&bits, 40));
    BitArraySetBits(&bits, 40, 1, 0);       // only set bit cleared: count 0
    EXPECT_EQ(0u, bits.Count());

    BitArraySetBits(&bits, 28, 8, 0xA5);    // crosses into word 1
    ASSERT_EQ(2u, bits.Count());
    EXPECT_EQ(0x50000000u, bits[0]);
    EXPECT_EQ(0xAu, bits[1]);
    BitArraySetBits(&bits, 0, 32, 0xFFFFFFFFu);
    EXPECT_EQ(0xFFFFFFFFu, bits[0]);
    EXPECT_EQ(0xAu, bits[1]);
    BitArraySetBits(&bits, 32, 4, 0);       // last word written: trimmed
    EXPECT_EQ(1u, bits.Count());

    AssertCapture capture;
    BitArraySetBits(&bits, 0, 4, 0x1F);     // value wider than the count
    EXPECT_TRUE(capture.saw("(count == 8 * sizeof(value)) || !(value >> count)"));
    EXPECT_EQ(0xFFFFFFFFu, bits[0]);        // only the 4 bits written
}

TEST(RtlBitArray, FindFirst) {
    TBitArray bits;
    const unsigned char bytes[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    BitArraySetBytes(&bits, bytes, sizeof(bytes));
    ASSERT_EQ(2u, bits.Count());
    // All ones within the count: no clear bit, though bits beyond read zero.
    EXPECT_EQ(-1, BitArrayFindFirstClear(&bits, 0, 0xFFFFFFFFu));
    EXPECT_EQ(0, BitArrayFindFirstSet(&bits, 0, 0xFFFFFFFFu));
    EXPECT_EQ(4, BitArrayFindFirstSet(&bits, 0, 0xFFFFFFF0u));
    EXPECT_EQ(32, BitArrayFindFirstSet(&bits, 0, 0));  // mask applies to the first word only
    EXPECT_EQ(-1, BitArrayFindFirstSet(&bits, 2, 0xFFFFFFFFu));

    BitArraySetBits(&bits, 37, 1, 0);
    EXPECT_EQ(37, BitArrayFindFirstClear(&bits, 0, 0xFFFFFFFFu));
    EXPECT_EQ(37, BitArrayFindFirstClear(&bits, 1, 0xFFFFFFFFu));
    EXPECT_EQ(-1, BitArrayFindFirstClear(&bits, 1, ~(1u << 5)));
}

TEST(RtlBitArray, BytesOrAndSet) {
    TBitArray bits;
    const unsigned char bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0, 0, 0, 0};
    BitArraySetBytes(&bits, bytes, sizeof(bytes));
    ASSERT_EQ(2u, bits.Count());            // trailing zero words dropped
    EXPECT_EQ(0x04030201u, bits[0]);
    EXPECT_EQ(0x5u, bits[1]);

    TBitArray other;
    BitArraySet(&other, 100);
    EXPECT_EQ(4u, other.Count());
    EXPECT_TRUE(BitArrayTest(&other, 100));
    EXPECT_FALSE(BitArrayTest(&other, 99));
    EXPECT_FALSE(BitArrayTest(&other, 5000));
    BitArrayOr(&bits, other);
    EXPECT_EQ(4u, bits.Count());
    EXPECT_EQ(0x04030201u, bits[0]);
    EXPECT_TRUE(BitArrayTest(&bits, 100));
    BitArrayClear(&bits, 100);
    EXPECT_EQ(2u, bits.Count());

    BitArraySetAlloc(&bits, 1);
    EXPECT_EQ(1u, bits.Alloc());
    EXPECT_EQ(1u, bits.Count());
    BitArraySetBytes(&bits, bytes, 0);
    EXPECT_EQ(0u, bits.Count());
}
