// Terrain codecs against streams written by the test encoder
// (tests/support/testterrainwriter.h): bit reader and writer, canonical
// Huffman tables (fast and slow paths, refused tables), the height codec's
// transform and round trip, packed lists.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "engine/map/terrain/terraincodec.h"
#include "engine/map/terrain/terrainint.h"
#include "tests/support/testsupport.h"
#include "tests/support/testterrainwriter.h"

namespace {

// A chunk record whose 64 groups have the coefficients given (missing
// groups all 0), every symbol coded in 10 bits.
std::vector<uint8_t> CodecChunkRecord(const std::vector<std::vector<int32_t>>& groups) {
    // A chunk has 8 x 8 groups of 4 x 4 heights, so 64 groups of 16 coefficients. Callers may pass
    // fewer groups but not more, and a group they do pass must have all 16 entries, because the
    // assignment replaces the zero-filled one.
    std::vector<std::vector<int32_t>> all(64, std::vector<int32_t>(16, 0));
    for (size_t g = 0; g < groups.size(); ++g)
        all[g] = groups[g];
    TestTerrainBits bits;
    bits.Put(16, (uint16_t)(int16_t)-1000);   // base0
    // Widths are stored less one: 15 stands for 16 bits, enough for the offsets written per group
    // below.
    bits.Put(4, 15);                          // width0 16
    bits.Put(16, 0);
    bits.Put(4, 0);
    bits.Align();
    std::vector<uint16_t> symbols;
    std::vector<unsigned> lengths;
    // 1023 codes of 10 bits leave one of the 1024 code values unused. With equal lengths the
    // canonical code is simply the symbol's index, so coefficient 1 goes out as symbol 513.
    for (unsigned s = 0; s < 1023; ++s) {
        symbols.push_back((uint16_t)s);
        lengths.push_back(10);
    }
    TestTerrainPutTable(&bits, symbols, lengths);
    const std::vector<uint32_t> codes = TestTerrainCanonicalCodes(lengths);
    for (auto& g : all) {
        // Entry 0 is stored as an unsigned distance from base0: 100 becomes 1100, and 0 becomes
        // 1000. It must not be below -1000.
        bits.Put(16, (uint32_t)(g[0] + 1000));
        // The other 15 entries are table symbols biased by 512. They must lie in -512 to 510, or
        // the index leaves the code list.
        for (unsigned k = 1; k < 16; ++k)
            bits.Put(10, codes[g[k] + 512]);
    }
    bits.Align();
    return bits.bytes;
}

// Decodes a whole height stream and returns the output bytes as floats. The result of the decode
// goes to ok, which callers check before they index the values; used receives the distance the
// cursor moved.
std::vector<float> CodecDecode(const uint32_t dims[2], const std::vector<uint8_t>& stream, bool* ok,
                               size_t* used = nullptr) {
    TArray<uint8_t> out;
    const uint8_t* cursor = stream.data();
    *ok = TerrainHeightDecode(dims, &cursor, stream.data() + stream.size(), &out);
    if (used)
        *used = (size_t)(cursor - stream.data());
    std::vector<float> v(out.Count() / 4);
    // An empty vector may have a null data pointer, which memcpy must not be given.
    if (!v.empty())
        memcpy(v.data(), out.Ptr(), v.size() * 4);
    return v;
}

}  // namespace

TEST(MapTerrainCodec, BitReader) {
    // 1010 0101 | 0000 1111 | 1111 1111 | 0000 0001 | 1000 0000
    const uint8_t data[5] = {0xA5, 0x0F, 0xFF, 0x01, 0x80};
    TerrainBitReader r;
    r.Init(data, 5);
    // 40 bits lie ahead here, yet the count reads 32; at bit 31 below it reads the true remainder,
    // 9.
    EXPECT_EQ(32u, r.bitsLeft);
    EXPECT_EQ(0xA50FFF01u, r.Peek(32));
    // The top three bits of 0xA5 are 101. A byte that is partly read already counts as used.
    EXPECT_EQ(5u, r.Read(3));
    EXPECT_EQ(1u, r.BytesUsed());
    r.AlignToByte();
    EXPECT_EQ(8u, (unsigned)r.pos);
    // A second align on a byte boundary must not move the position.
    r.AlignToByte();
    EXPECT_EQ(8u, (unsigned)r.pos);
    EXPECT_EQ(0x0Fu, r.Read(8));
    // Position 16 plus 15 is bit 31. What remains is the last bit of 0x01 and the eight of 0x80: 1
    // 1000 0000, or 0x180.
    r.Skip(15);
    EXPECT_EQ(9u, r.bitsLeft);
    EXPECT_EQ(0x180u, r.Peek(9));
    EXPECT_EQ(0xC0000000u, r.Peek(32));     // bits past the data read as 0
    EXPECT_EQ(0x180u, r.Read(9));
    EXPECT_EQ(0u, r.bitsLeft);
    EXPECT_EQ(5u, r.BytesUsed());
    // Reading on after the end gives zeros and no error, so a decoder has to check bitsLeft itself
    // to notice data that ends early.
    EXPECT_EQ(0u, r.Read(31));
}

// The 19 bits 101, 111111111 and 1010101 pack into 10111111 11111010 101, that is 0xBF, 0xFA and a
// third partial byte. The range is two bytes, so the third is not stored and its 0xEE stays, but
// count still includes it. A caller can therefore detect an overflow by comparing count with the
// size.
TEST(MapTerrainCodec, BitWriterDropsPastTheRange) {
    uint8_t out[3] = {0xEE, 0xEE, 0xEE};
    TerrainBitWriter w;
    w.Init(out, 2);
    w.Write(3, 5);
    w.Write(9, 0x1FF);
    w.Write(7, 0x55);
    w.Flush();
    EXPECT_EQ(0xBFu, out[0]);
    EXPECT_EQ(0xFAu, out[1]);
    EXPECT_EQ(0xEEu, out[2]);
    EXPECT_EQ(3u, w.count);
}

TEST(MapTerrainCodec, HuffmanCodes) {
    // One symbol of length 1: the code 0; bytes 0x00-0x7F map to it, the
    // others to nothing, and a code that matches no length fails.
    {
        // Build takes just the counts per length and the symbols in code order. The zeroed struct
        // supplies the counts of the other lengths.
        TerrainHuffman h = {};
        h.counts[1] = 1;
        h.symbols[0] = 700;
        ASSERT_TRUE(TerrainHuffmanBuild(&h));
        for (unsigned v = 0; v < 256; ++v)
            EXPECT_EQ(v < 128 ? 1u : 0u, h.fast[v].length) << v;
        // 0x7F starts with a 0 bit, which decodes to 700. The bits after it are all 1, and no code
        // starts with 1.
        const uint8_t bits[4] = {0x7F, 0xFF, 0xFF, 0xFF};
        TerrainBitReader r;
        r.Init(bits, 4);
        uint32_t s = 0;
        EXPECT_TRUE(TerrainHuffmanDecode(&h, &r, &s));
        EXPECT_EQ(700u, s);
        EXPECT_FALSE(TerrainHuffmanDecode(&h, &r, &s));
    }
    // Codes doubled after every length, empty ones too; lengths past 8 on
    // the slow path.  Lengths 1, 3, 10, 10: codes 0, 100, 1010000000,
    // 1010000001.
    {
        const std::vector<uint16_t> symbols = {5, 1023, 9, 512};
        const std::vector<unsigned> lengths = {1, 3, 10, 10};
        // Worked through: after code 0 of length 1 the next code is 1, doubled twice to 100 for
        // length 3. The next, 101, is doubled seven times to 1010000000 for length 10.
        const std::vector<uint32_t> codes = TestTerrainCanonicalCodes(lengths);
        EXPECT_EQ((std::vector<uint32_t>{0, 4, 0x280, 0x281}), codes);
        TestTerrainBits bits;
        TestTerrainPutTable(&bits, symbols, lengths);
        // Mixes short and long codes, with repeats, so that a wrong bit count on either path puts
        // the following symbols out of step.
        const unsigned order[] = {3, 1, 0, 2, 2, 0, 3};
        for (unsigned i : order)
            bits.Put(lengths[i], codes[i]);
        bits.Put(8, 0);
        TerrainBitReader r;
        r.Init(bits.bytes.data(), (uint32_t)bits.bytes.size());
        TerrainHuffman* h = new TerrainHuffman;
        // The order matters: ReadTable leaves the reader on the first code after the table, and
        // Build has to fill the lookup data before Decode uses it.
        ASSERT_TRUE(TerrainHuffmanReadTable(h, &r));
        ASSERT_TRUE(TerrainHuffmanBuild(h));
        for (unsigned i : order) {
            uint32_t s = 0;
            ASSERT_TRUE(TerrainHuffmanDecode(h, &r, &s));
            EXPECT_EQ(symbols[i], s);
        }
        delete h;
    }
}

TEST(MapTerrainCodec, HuffmanTablesRefused) {
    // Reading refuses counts that are too wide and more than 1024 symbols; building refuses
    // lengths that need more than the whole code space. For example, counts 1, 1, 3 need 1/2 + 1/4
    // + 3/8 = 9/8, while 1, 1, 2 need exactly 1 and pass. The 1025 symbols would fit the code
    // space, so there the total alone is the reason.
    struct {
        const char* what;
        unsigned c;                     // counts in c + 1 bits
        std::vector<unsigned> counts;   // per length from 1
        bool readOk, buildOk;
    } cases[] = {
        {"31-bit counts", 30, {1}, true, true},
        {"32-bit counts", 31, {1}, false, false},
        {"1025 symbols", 10, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1024, 1}, false, false},
        {"over-full lengths", 1, {3}, true, false},
        {"over-full short codes", 3, {1, 1, 3}, true, false},
        {"full code space", 3, {1, 1, 2}, true, true},
    };
    for (auto& k : cases) {
        TestTerrainBits bits;
        // The table layout: 8 bits for c, 18 counts of c + 1 bits, then a 10-bit symbol for each
        // code.
        bits.Put(8, k.c);
        for (unsigned L = 1; L <= 18; ++L)
            bits.Put(k.c + 1, L <= k.counts.size() ? k.counts[L - 1] : 0);
        unsigned total = 0;
        for (unsigned n : k.counts)
            total += n;
        for (unsigned i = 0; i < total; ++i)
            bits.Put(10, i);
        // Bits to spare after the symbols, so that a refusal comes from the table and not from the
        // end of the data.
        bits.Put(16, 0);
        TerrainBitReader r;
        r.Init(bits.bytes.data(), (uint32_t)bits.bytes.size());
        TerrainHuffman* h = new TerrainHuffman;
        const bool read = TerrainHuffmanReadTable(h, &r);
        EXPECT_EQ(k.readOk, read) << k.what;
        // Build is tried on tables that were read in full; after a refused read the contents of h
        // mean nothing.
        if (read) {
            EXPECT_EQ(k.buildOk, TerrainHuffmanBuild(h)) << k.what;
        }
        delete h;
    }
    // Counts that end the data.
    const uint8_t shortTable[2] = {0, 0};
    TerrainBitReader r;
    r.Init(shortTable, 2);
    TerrainHuffman* h = new TerrainHuffman;
    EXPECT_FALSE(TerrainHuffmanReadTable(h, &r));
    delete h;
}

TEST(MapTerrainCodec, HeightTransform) {
    // C lists leading coefficients, with the rest 0; rows is the resulting 4 x 4 block.
    // Coefficient 0 sets the level, 1 splits the block into left and right halves, 4 into top and
    // bottom halves, 2 and 15 add finer detail. Setting one at a time shows a swapped axis or sign
    // directly.
    struct {
        std::vector<int32_t> C;
        int32_t rows[4][4];
    } cases[] = {
        {{100}, {{100, 100, 100, 100}, {100, 100, 100, 100}, {100, 100, 100, 100}, {100, 100, 100, 100}}},
        {{0, 1}, {{-1, -1, 1, 1}, {-1, -1, 1, 1}, {-1, -1, 1, 1}, {-1, -1, 1, 1}}},
        {{0, 0, 0, 0, 1}, {{-1, -1, -1, -1}, {-1, -1, -1, -1}, {1, 1, 1, 1}, {1, 1, 1, 1}}},
        {{0, 0, 1}, {{-1, 1, 0, 0}, {-1, 1, 0, 0}, {-1, 1, 0, 0}, {-1, 1, 0, 0}}},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, -1}, {0, 0, -1, 1}}},
    };
    const uint32_t dims[2] = {32, 32};
    for (auto& k : cases) {
        std::vector<int32_t> C = k.C;
        C.resize(16, 0);
        // The group goes second in the chunk: (gx 1, gy 0).
        const std::vector<uint8_t> stream = CodecChunkRecord({std::vector<int32_t>(16, 0), C});
        bool ok = false;
        const std::vector<float> v = CodecDecode(dims, stream, &ok);
        ASSERT_TRUE(ok);
        // A chunk row is 32 floats, so group (1, 0) begins at index 4 and its next row at 36.
        for (unsigned j = 0; j < 4; ++j)
            for (unsigned i = 0; i < 4; ++i)
                EXPECT_EQ((float)k.rows[j][i], v[j * 32 + 4 + i]) << C[0] << C[1] << C[2] << " " << j << i;
        // The columns just left and right of the group belong to its neighbours and must stay 0.
        EXPECT_EQ(0.0f, v[3]);
        EXPECT_EQ(0.0f, v[8]);
    }
}

TEST(MapTerrainCodec, HeightRoundTrip) {
    // Ground of two chunks with a slope, a basin, a ridge of large steps
    // (escaped coefficients) and negative altitudes; heights differ from
    // the group's offset by multiples of 16 so that they transform exactly.
    const uint32_t dims[2] = {64, 32};
    std::vector<int32_t> h(64 * 32);
    for (unsigned y = 0; y < 32; ++y) {
        for (unsigned x = 0; x < 64; ++x) {
            const int dx = (int)x - 40, dy = (int)y - 16;
            int32_t v = -300 + 16 * (int)x - 16 * (int)y;
            // The division by 8 comes before the factor 16, so the sum stays -300 plus a multiple
            // of 16. At (40, 16) it is -300 + 640 - 256 + 0 = 84.
            v += 16 * ((dx * dx + dy * dy) / 8);
            if (x >= 20 && x < 24)
                v += 16 * 900;
            h[y * 64 + x] = v;
        }
    }
    // Both values of the encoder's last argument must decode to the same heights.
    for (unsigned flat : {0u, 12u}) {
        std::vector<uint8_t> stream = TestTerrainHeightStream(dims, h, flat);
        ASSERT_FALSE(stream.empty());
        const size_t bytes = stream.size();
        // The decoder gets an end pointer beyond its own stream, so it has to find the end by
        // itself and leave the cursor on this byte.
        stream.push_back(0xAB);         // the next sub-chunk's tag
        bool ok = false;
        size_t used = 0;
        const std::vector<float> v = CodecDecode(dims, stream, &ok, &used);
        ASSERT_TRUE(ok) << flat;
        EXPECT_EQ(bytes, used);
        std::vector<float> want;
        // Decoded heights come chunk by chunk, not row by row, so the expected list is put in that
        // order first.
        for (int32_t a : TestTerrainChunkOrder(dims, h))
            want.push_back((float)a);
        EXPECT_EQ(want, v) << flat;
        // Truncations fail without leaving output behind.
        for (size_t cut : {bytes / 2, (size_t)40, (size_t)3}) {
            TArray<uint8_t> out;
            // The 7 stands for output of earlier work: a failed decode has to leave it as the
            // single element and must not move the cursor. The cut at 3 bytes falls inside the 40
            // bits of bases and widths that open the stream.
            out.Add(7);
            const uint8_t* cursor = stream.data();
            EXPECT_FALSE(TerrainHeightDecode(dims, &cursor, stream.data() + cut, &out)) << cut;
            EXPECT_EQ(1u, out.Count());
            EXPECT_EQ(stream.data(), cursor);
        }
    }
}

TEST(MapTerrainCodec, PackedLists) {
    // The count byte 3, then 010 for a width of 2 bits, then 01 10 11 and zero padding: 17 bits in
    // 3 bytes.
    EXPECT_EQ((std::vector<uint8_t>{0x03, 0x4D, 0x80}), TestTerrainPackedList({1, 2, 3}));
    // On success the cursor must advance by the coded size alone, so the first case leaves its
    // 0xFF unread. For {0x01, 0xFF, 0xF0} the size is (7 x 1 + 18) / 8 = 3 bytes.
    struct {
        std::vector<uint8_t> bytes;
        bool ok;
        std::vector<uint8_t> values;
        size_t used;
    } cases[] = {
        {{0x03, 0x4D, 0x80, 0xFF}, true, {1, 2, 3}, 3},
        {{0x03, 0x4D}, false, {}, 0},                    // shorter than (2 x 3 + 18) / 8
        {{0x00, 0x44}, true, {}, 1},                     // count 0: one byte
        {{0x02, 0x00, 0x00}, false, {}, 0},              // width 0
        {{}, false, {}, 0},
        {{0x01, 0xFF, 0xF0}, true, {127}, 3},            // width 7
    };
    for (auto& k : cases) {
        const uint8_t* cursor = k.bytes.data();
        uint32_t count = 99;
        // The count is one byte, so at most 255 values are written and 256 entries suffice.
        uint8_t values[256];
        const bool ok = TerrainPackedListDecode(&cursor, k.bytes.data() + k.bytes.size(), &count, values);
        EXPECT_EQ(k.ok, ok) << k.bytes.size();
        if (!ok)
            continue;
        EXPECT_EQ(k.values, std::vector<uint8_t>(values, values + count));
        EXPECT_EQ(k.used, (size_t)(cursor - k.bytes.data()));
    }
    // Every count and width the encoder makes decodes back.
    std::vector<uint8_t> many;
    // 255 is the largest count the byte can hold, and values up to 99 need a width of 7 bits.
    for (unsigned i = 0; i < 255; ++i)
        many.push_back((uint8_t)(i * 7 % 100));
    const std::vector<uint8_t> coded = TestTerrainPackedList(many);
    const uint8_t* cursor = coded.data();
    uint32_t count = 0;
    uint8_t values[256];
    ASSERT_TRUE(TerrainPackedListDecode(&cursor, coded.data() + coded.size(), &count, values));
    EXPECT_EQ(many, std::vector<uint8_t>(values, values + count));
    EXPECT_EQ(coded.data() + coded.size(), cursor);
}

TEST(MapTerrainCodec, ShadowMasksAgainstTheEncoder) {
    // Rows of 600 bits (runs over several 255 bytes) and of 272, from a
    // fixed generator; the engine's coding equals the test encoder's and
    // decodes back.
    uint32_t seed = 12345;
    for (unsigned width : {600u, 272u}) {
        // 600 bits take 75 bytes per row and 272 take 34.
        const unsigned pitch = (width + 7) / 8, rows = 6;
        std::vector<uint8_t> mask(pitch * rows, 0), want;
        for (unsigned r = 0; r < rows; ++r) {
            std::vector<unsigned> ones;
            unsigned i = 0;
            // Even rows start with a run of zeros, odd rows with ones.
            bool value = r % 2 == 1;
            while (i < width) {
                // Unsigned overflow wraps by definition, so the sequence is the same on any
                // platform with 32-bit unsigned.
                seed = seed * 1103515245u + 12345u;
                // Row 0 is a single run of zeros over the full width, rows 1 and 2 have runs of 1
                // to 300 bits, and the others runs of 1 to 5. The inner loop clips a run at the
                // end of the row.
                const unsigned run = r == 0 ? width : 1 + (seed >> 16) % (r < 3 ? 300 : 5);
                for (unsigned k = i; k < i + run && k < width; ++k)
                    if (value) {
                        ones.push_back(k);
                        // The leftmost bit is the highest one: k = 10 sets 0x20 in byte 1.
                        mask[r * pitch + k / 8] |= (uint8_t)(0x80 >> (k % 8));
                    }
                i += run;
                value = !value;
            }
            const std::vector<uint8_t> row = TestTerrainShadowRow(width, ones);
            want.insert(want.end(), row.begin(), row.end());
        }
        // Eight bytes more than expected, so that a longer coding shows as a difference and not as
        // a refusal for lack of space.
        std::vector<uint8_t> coded(want.size() + 8);
        uint32_t count = 0;
        ASSERT_TRUE(TerrainShadowEncode(mask.data(), width, pitch, rows, (uint32_t)coded.size(), coded.data(), &count));
        coded.resize(count);
        EXPECT_EQ(want, coded) << width;
        // The 0xEE fill shows whether the decoder writes the zero runs too and does not rely on a
        // cleared buffer.
        std::vector<uint8_t> back(mask.size(), 0xEE);
        EXPECT_TRUE(TerrainShadowDecode(want.data(), (uint32_t)want.size(), back.data(), width, pitch, rows));
        EXPECT_EQ(mask, back) << width;
    }
}
