// On-disk records of model file chunks: fields at their stated offsets,
// write-then-read giving the record back, and name lists with their damage.
#include <gtest/gtest.h>
#include <string.h>
#include <vector>
#include "base/os/win32/exe/exeheap.h"
#include "engine/model/intern.h"

namespace {

// Writes a record into a buffer with four spare bytes of 0xEE and checks the first of them, so a
// writer that goes too far is caught before the result is cut to the record's size.
template <class R>
std::vector<uint8_t> Write(const R& r) {
    std::vector<uint8_t> bytes(MdlRecordBytes<R>() + 4, 0xEE);
    MdlRecordWrite(r, bytes.data());
    EXPECT_EQ(0xEE, bytes[MdlRecordBytes<R>()]) << "wrote past the record";
    bytes.resize(MdlRecordBytes<R>());
    return bytes;
}

template <class R>
R Read(const std::vector<uint8_t>& bytes) {
    // The record starts zeroed and the reader must end exactly at the last byte. A field the
    // reader leaves out therefore fails here or in the round trip.
    MdlReader in(bytes.data(), bytes.size());
    R r{};
    MdlRecordRead(in, &r);
    EXPECT_TRUE(in.AtEnd());
    return r;
}

// Little-endian. The top byte is widened to unsigned before its shift, because a byte of 0x80 or
// more moved up by 24 does not fit a signed int.
uint32_t At32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | ((uint32_t)b[at + 3] << 24);
}

}  // namespace

TEST(MdlChunk, HeaderOffsets) {
    // The fields get distinct values, so two swapped ones show up. For 16-bit fields the low byte
    // is enough: 0x2233 must leave 0x33 at 0x1a.
    MdlGeometryHeader g{};
    g.version = 38;
    g.layeredMtlCount = 0x11;
    g.binaryConstCount = 0x2233;
    g.binaryTransformCount = 0x4455;
    g.classFlags = 0x66778899;
    g.lightCount = 0xA1;
    g.particleBytes = 0xA2A3A4A5;
    g.geosetCount = 0xB1B2B3B4;
    g.collisionCount = 0xC1C2;
    g.mesh2Count = 0xC3C4;
    g.lightningCount = 0xD1D2;
    std::vector<uint8_t> b = Write(g);
    ASSERT_EQ(84u, b.size());
    EXPECT_EQ(38u, At32(b, 0));
    EXPECT_EQ(0x11, b[0x18]);
    EXPECT_EQ(0x33, b[0x1a]);
    EXPECT_EQ(0x55, b[0x1e]);
    EXPECT_EQ(0x66778899u, At32(b, 0x24));
    // Offset 0x30 is 48, so this is the first field beyond the stored header.
    EXPECT_EQ(0xA1, b[0x30]);
    EXPECT_EQ(0xA2A3A4A5u, At32(b, 0x34));
    EXPECT_EQ(0xB1B2B3B4u, At32(b, 0x44));
    EXPECT_EQ(0xC2, b[0x4c]);
    EXPECT_EQ(0xC4, b[0x4e]);
    EXPECT_EQ(0xD2, b[0x52]);
    EXPECT_EQ(b, Write(Read<MdlGeometryHeader>(b)));
    // The stored header is the expanded one's first 48 bytes.
    MdlStoredGeometryHeader stored = Read<MdlStoredGeometryHeader>(std::vector<uint8_t>(b.begin(), b.begin() + 48));
    EXPECT_EQ(0x66778899u, stored.classFlags);
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 48), Write(stored));

    MdlSkeletonHeader s{};
    s.cylinderCount = 0x01020304;
    s.fileScale = 2.0f;
    s.boneCount = 0x11121314;
    s.eventCount = 0x2122;
    s.spawnCount = 0x2324;
    s.colorTrackCount = 0x3132;
    s.deformerCount = 0x3334;
    s.color2TrackCount = 0x41;
    s.vec4TrackCount = 0x44;
    b = Write(s);
    ASSERT_EQ(88u, b.size());
    EXPECT_EQ(0x01020304u, At32(b, 0x14));
    // The bit pattern of 2.0f. The field ends at 0x2c, which is 44, the size of the stored
    // skeleton header read below; the bone count is the first field left out.
    EXPECT_EQ(0x40000000u, At32(b, 0x28));
    EXPECT_EQ(0x11121314u, At32(b, 0x2c));
    EXPECT_EQ(0x22, b[0x3c]);
    EXPECT_EQ(0x24, b[0x3e]);
    EXPECT_EQ(0x32, b[0x50]);
    EXPECT_EQ(0x34, b[0x52]);
    EXPECT_EQ(0x41, b[0x54]);
    EXPECT_EQ(0x44, b[0x57]);
    EXPECT_EQ(b, Write(Read<MdlSkeletonHeader>(b)));
    MdlStoredSkeletonHeader storedSkel =
        Read<MdlStoredSkeletonHeader>(std::vector<uint8_t>(b.begin(), b.begin() + 44));
    EXPECT_EQ(0x01020304u, storedSkel.cylinderCount);
    EXPECT_EQ(2.0f, storedSkel.fileScale);
}

TEST(MdlChunk, PackedRecordsRoundTrip) {
    // Sequences: 22 stored bytes, 23 expanded, the last two fields swapped.
    MdlSequence seq{3, 0xAABBCCDD, -5, 1000, 2, 4, 300, 1.5f};
    std::vector<uint8_t> b = Write(seq);
    ASSERT_EQ(23u, b.size());
    EXPECT_EQ(3, b[0]);
    EXPECT_EQ(0xAABBCCDDu, At32(b, 1));
    // 1 + 4 + 4 + 4 = 13, so nothing is padded. Two single bytes follow, which puts the next word
    // at 15 and the float at 19.
    EXPECT_EQ(2, b[13]);
    EXPECT_EQ(300u, At32(b, 15));
    EXPECT_EQ(0x3FC00000u, At32(b, 19));
    MdlSequence back = Read<MdlSequence>(b);
    EXPECT_EQ(-5, back.start);
    EXPECT_EQ(1.5f, back.value);

    MdlStoredSequence stored{7, 1, 2, 3, 4, 0.25f, 9};
    b = Write(stored);
    ASSERT_EQ(22u, b.size());
    // The stored form has one single byte less before the float, hence 14, and the float comes
    // before the last word here.
    EXPECT_EQ(0x3E800000u, At32(b, 14));
    EXPECT_EQ(9u, At32(b, 18));

    MdlLight light{1, {10, 20, 30}, 1.0f, 2.0f, 3.0f, {4, 5, 6}};
    b = Write(light);
    ASSERT_EQ(28u, b.size());
    EXPECT_EQ(30, b[3]);
    EXPECT_EQ(b, Write(Read<MdlLight>(b)));

    MdlBinaryMtlRecord bin{1, 2, 0x03040506, 7, 8, 9};
    b = Write(bin);
    EXPECT_EQ(std::vector<uint8_t>({1, 2, 6, 5, 4, 3, 7, 8, 9}), b);

    MdlSoundEvent ev{-1, 2, 0.5f, -3, 4, -5};
    b = Write(ev);
    ASSERT_EQ(18u, b.size());
    // -3 as a 16-bit value is 0xFFFD, low byte first, after three 4-byte fields.
    EXPECT_EQ(0xFD, b[12]);
    EXPECT_EQ(0xFF, b[13]);

    // Stored sound events: 20 bytes, or 21 with the wide sub-index.
    MdlStoredSoundEvent se{100, 0xD3BDF2C9, 0x0102, 7, 1.0f, 1, 2, 3};
    uint8_t narrow[20], wide[21];
    MdlStoredSoundEventWrite(se, false, narrow);
    MdlStoredSoundEventWrite(se, true, wide);
    // The narrow form keeps only the low byte of 0x0102. The wide one stores both, moving
    // everything after it by one byte, so reader and writer must be given the same width flag.
    EXPECT_EQ(0x02, narrow[8]);
    EXPECT_EQ(7, narrow[9]);
    EXPECT_EQ(0x02, wide[8]);
    EXPECT_EQ(0x01, wide[9]);
    EXPECT_EQ(7, wide[10]);
    MdlReader in(wide, sizeof wide);
    MdlStoredSoundEvent back2;
    MdlStoredSoundEventRead(in, true, &back2);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(0x0102, back2.subIndex);
    EXPECT_EQ(3, back2.z);

    MdlCloudRecord cloud{};
    cloud.emitterCount = 0x51525354;
    cloud.obstacleCount = 0x61626364;
    b = Write(cloud);
    ASSERT_EQ(88u, b.size());
    EXPECT_EQ(0x51525354u, At32(b, 80));
    EXPECT_EQ(0x61626364u, At32(b, 84));

    MdlEmitterRecord em{};
    em.attachment = 0x77;
    b = Write(em);
    ASSERT_EQ(80u, b.size());
    EXPECT_EQ(0x77, b[16]);

    MdlLightningRecord lt{};
    lt.sourceCount = 5;
    lt.endCount = 6;
    b = Write(lt);
    EXPECT_EQ(5u, At32(b, 40));
    EXPECT_EQ(6u, At32(b, 44));

    MdlStreakEmitterRecord se2{};
    se2.colorKey = 0xCAFE;
    b = Write(se2);
    ASSERT_EQ(84u, b.size());
    EXPECT_EQ(0xCAFEu, At32(b, 80));

    // A reader that runs out fails and stays failed.
    uint8_t three[3] = {1, 2, 3};
    MdlReader shortIn(three, 3);
    MdlCylinder cyl;
    MdlRecordRead(shortIn, &cyl);
    EXPECT_TRUE(shortIn.Failed());
    // Failure sticks: the read gives 0 even though three bytes were there to begin with.
    EXPECT_EQ(0u, shortIn.U8());
    // The product of the two numbers is 2 to the 64th, which wraps to 0 in 64 bits. A plain
    // multiply and compare would accept it.
    EXPECT_FALSE(MdlReader(three, 3).Need(0x100000000ull, 0x100000000ull));
}

TEST(MdlChunk, NameLists) {
    const wchar_t* names[] = {L"ab", L"", L"\x0101\x0102"};
    // With no buffer the writer only returns the size. The second call then fills a buffer of just
    // that length.
    unsigned n = MdlNameListWrite(3, names, nullptr);
    // The count word, then each name with its two-byte terminator: 3, 1 and 3 units, 18 bytes in
    // all.
    EXPECT_EQ(4u + 6 + 2 + 6, n);
    std::vector<uint8_t> b(n);
    MdlNameListWrite(3, names, b.data());
    unsigned count = 0;
    wchar_t** read = nullptr;
    ASSERT_TRUE(MdlNameListRead(b.data(), n, &count, &read));
    ASSERT_EQ(3u, count);
    EXPECT_STREQ(L"ab", read[0]);
    EXPECT_STREQ(L"", read[1]);
    EXPECT_STREQ(L"\x0101\x0102", read[2]);
    // One call releases the result; the names are not freed one by one.
    MemFree(read);

    struct {
        std::vector<uint8_t> bytes;
        bool ok;
        unsigned count;
    } cases[] = {
        {{}, false, 0},
        {{0, 0, 0, 0}, true, 0},
        {{2, 0, 0, 0, 'a', 0, 0, 0}, false, 0},          // second name missing
        {{1, 0, 0, 0, 'a', 0, 'b', 0}, false, 0},        // no terminator
        {{0xFF, 0xFF, 0xFF, 0xFF, 0, 0}, false, 0},      // count the bytes cannot hold
        {{1, 0, 0, 0, 'a', 0, 0, 0, 9, 9}, true, 1},     // bytes after the list ignored
    };
    for (auto& k : cases) {
        // 99 shows that the reader sets the count to 0 on failure too. The pointer is reset so
        // that the list freed in the last round cannot reach MemFree again.
        count = 99;
        read = nullptr;
        EXPECT_EQ(k.ok, MdlNameListRead(k.bytes.data(), (unsigned)k.bytes.size(), &count, &read));
        EXPECT_EQ(k.count, count);
        MemFree(read);
    }
}

TEST(MdlChunk, MaterialConversions) {
    // Bits act together, so the cases are whole combinations. For example 0x1 gives 0x1 by itself
    // and 0x9 with 0x4, while 0x4 gives nothing without it.
    struct {
        uint32_t stored, flags;
    } layerCases[] = {
        {0x4, 0},                       // a destination part alone means nothing
        {0x1 | 0x4, 0x9},
        {0x3 | 0x4, 0},                 // 0x1 with 0x2 cancels; nothing blends then
        {0x1 | 0x4 | 0x8, 0},           // 0x8 with 0x20 cancels
        {0x2 | 0x800, 0x12},
        {0x10, 0x200000},
        {0x20 | 0x40 | 0x8000 | 0x10000, 0x40000 | 0x800 | 0x20000 | 0x80000},
        {0x1 | 0x1000 | 0x2000 | 0x4000, 0x1 | 0x40 | 0x4000 | 0x8000},
    };
    for (auto& k : layerCases)
        EXPECT_EQ(k.flags, MdlConvertLayerFlags(k.stored)) << std::hex << k.stored;
    // The index is the file's code and the value the converted one. Codes 13 and 14 lie past the
    // known range and give 0, as does 255 below.
    const uint8_t ops[] = {0, 3, 4, 5, 7, 8, 13, 14, 1, 2, 9, 10, 6, 0, 0};
    for (uint8_t code = 0; code < sizeof ops; ++code)
        EXPECT_EQ(ops[code], MdlConvertStageOp(code)) << (int)code;
    // Not one to one: codes 5, 6 and 7 all give 5, and 8 and 9 both give 11, so a converted value
    // cannot be turned back. Codes 11 and 12 fall to 0.
    const uint8_t sorts[] = {0, 1, 2, 3, 4, 5, 5, 5, 11, 11, 15, 0, 0};
    for (uint8_t code = 0; code < sizeof sorts; ++code)
        EXPECT_EQ(sorts[code], MdlConvertSortCode(code)) << (int)code;
    EXPECT_EQ(0, MdlConvertStageOp(255));
}
