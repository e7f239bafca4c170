// Model file expansion: the stored form (stream 0) turned into the expanded
// file (stream 2) and the collision file (stream 11), chunk by chunk, a
// failed chunk left out with its log lines, and the interface images of a
// type-5 file.
#include <gtest/gtest.h>
#include <stdio.h>

#include "engine/gr/grfvf.h"
#include "engine/model/mdldecomp.h"
#include "tests/engine/model/mdltest.h"

namespace {

using Chunks = std::vector<std::pair<uint32_t, std::vector<uint8_t>>>;

class MdlBloatTest : public MdlTest {
protected:
    void SetUp() override {
        MdlTest::SetUp();
        if (!m_archive.available())
            GTEST_SKIP() << "no default archive";
    }
    // The stream's bytes; *exists says whether it is there.
    static std::vector<uint8_t> Stream(unsigned fileId, unsigned stream, bool* exists = nullptr) {
        std::vector<uint8_t> bytes;
        HFile file = FileOpenInArchive(nullptr, fileId, stream, FILE_OPEN_READ, nullptr);
        if (exists)
            *exists = file != nullptr;
        if (!file)
            return bytes;
        unsigned size = 0;
        const void* data = FileReadLock(file, &size);
        if (data)
            bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        FileReadRelease(file, data);
        HandleClose(file);
        return bytes;
    }
    static bool Bloat(unsigned fileId, const std::vector<uint8_t>& stored, MdlBloatWork** work = nullptr) {
        return MdlBloat(fileId, (unsigned)stored.size(), stored.data(), work);
    }
    static std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
        TestBytes b;
        for (uint32_t w : words)
            b.U32(w);
        return b.b;
    }
    static std::wstring FailureLine(unsigned fileId, unsigned chunk, size_t size, unsigned flags) {
        wchar_t text[128];
        swprintf(text, 128, L"Model Decomp failed on '0x%06x' chunk %u size %u flags %x", fileId, chunk,
                 (unsigned)size, flags);
        return text;
    }
    static std::wstring ChecksumLine(const std::vector<uint8_t>& bytes) {
        wchar_t text[32];
        swprintf(text, 32, L"checksum %x", TestMdlFailureChecksum(bytes));
        return text;
    }
};

// Name lists, the payload, collision records and plane sets: the working
// form equals the writer's expanded form of the same model, each stream
// written once.
TEST_F(MdlBloatTest, ExpandsTheChunksThatNeedNoDecoding) {
    TestMdlFile f = TestMdlFile::Sample();
    f.hasGeometry = f.hasSkeleton = false;
    f.materials = {TestMdlArchivePath(0x2004)};
    f.payload4009 = {1, 2, 3, 4, 5};
    f.hasCollisionRecords = true;
    f.collisionRecords = {std::vector<uint8_t>(16, 7), std::vector<uint8_t>(16, 9)};
    f.planeSets = {{3, {std::vector<uint8_t>(16, 1)}}, {4, {}}};
    TestLogLines log;
    EXPECT_TRUE(Bloat(0x4101, f.StoredBytes()));
    EXPECT_EQ(Stream(0x4101, 2), f.Bytes());
    EXPECT_EQ(Stream(0x4101, 11), f.CollisionBytes());
    EXPECT_FALSE(log.Saw(L"Model Decomp failed"));

    // A collision record count of 0 still gives {2, 0}.
    f = TestMdlFile();
    f.hasGeometry = f.hasSkeleton = false;
    f.hasCollisionRecords = true;
    EXPECT_TRUE(Bloat(0x4102, f.StoredBytes()));
    EXPECT_EQ(Stream(0x4102, 11), f.CollisionBytes());
}

// Short inputs that mean "nothing", and inputs that fail their chunk alone:
// one failure log with the chunk's size and checksum, no output chunk, and
// the rest of the file still written.
TEST_F(MdlBloatTest, FailedChunkIsLeftOutAndTheRestWritten) {
    const std::vector<uint8_t> payload = Words({1, 0xABCD});
    struct {
        unsigned chunk;
        std::vector<uint8_t> stored;
        bool fails;
        unsigned output;
    } cases[] = {
        {3003, Words({2, 0}), true, 4005},                  // starts with 2
        {3004, {0, 0, 0}, true, 4006},                      // shorter than its version
        {3003, {0}, true, 4005},                            // one byte 00
        {3002, {2, 0, 0, 0, 1, 0}, false, 4004},            // 6 bytes: nothing
        {3002, Words({2, 2, 0, 0, 0, 0}), true, 4004},      // two records, one there
        {3002, Words({3, 0}), true, 4004},
        {3007, Words({1}), false, 4011},                    // 4 bytes: nothing
        {3007, Words({1, 0}), true, 4011},                  // no sets
        {3007, Words({1, 2, 5, 0}), true, 4011},            // second set missing
        {3007, Words({1, 1, 5, 0xFFFFFFFFu}), true, 4011},  // plane count past the end
        {3006, Words({0, 5}), true, 4009},
    };
    unsigned fileId = 0x4200;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "chunk " << c.chunk << " of " << c.stored.size() << " bytes");
        ++fileId;
        Chunks chunks = {{c.chunk, c.stored}};
        if (c.chunk != 3006)
            chunks.push_back({3006, payload});
        TestLogLines log;
        EXPECT_EQ(!c.fails, Bloat(fileId, TestRiffBytes(2, chunks)));
        EXPECT_EQ(c.fails, log.Saw(FailureLine(fileId, c.chunk, c.stored.size(), 0).c_str()));
        EXPECT_EQ(c.fails, log.Saw(ChecksumLine(c.stored).c_str()));
        std::vector<uint8_t> expanded = Stream(fileId, 2), collision = Stream(fileId, 11);
        const std::vector<uint8_t>& holder = c.output >= 4004 && c.output != 4005 && c.output != 4006 &&
                                                     c.output != 4009 ? collision : expanded;
        EXPECT_LT(TestMdlChunkOffset(holder, c.output), 0);
        EXPECT_GE(TestMdlChunkOffset(collision, 4012), 0);
        if (c.chunk != 3006) {
            EXPECT_GE(TestMdlChunkOffset(expanded, 4009), 0);
        }
    }
    // One byte 00 has the checksum the format states.
    EXPECT_EQ(0x4416ADEAu, TestMdlFailureChecksum({0}));
}

// A geometry or skeleton section is not expanded yet: the chunk fails with
// the class flags read from its header, and they still reach 4012.
TEST_F(MdlBloatTest, GeometryAndSkeletonFailWithTheirClassFlags) {
    TestBytes geometry, skeleton;
    // A header whose sections end before the chunk does.
    geometry.Zeros(0x24).U32(0x5).Zeros(8).U32(0);
    // One bounding cylinder, which reaches the collision file.
    skeleton.Zeros(0x14).U32(1).Zeros(4).U32(0x30).Zeros(12).U32(1).F32(36).F32(72).F32(0);
    std::vector<uint8_t> stored = TestRiffBytes(2, {{3000, geometry.b}, {3001, skeleton.b}});
    TestLogLines log;
    EXPECT_FALSE(Bloat(0x4301, stored));
    EXPECT_TRUE(log.Saw(FailureLine(0x4301, 3000, 52, 0x5).c_str()));
    EXPECT_TRUE(log.Saw(FailureLine(0x4301, 3001, 60, 0x30).c_str()));
    std::vector<uint8_t> collision = Stream(0x4301, 11);
    TestMdlFile expect;
    expect.hasGeometry = false;
    expect.skeleton.cylinders = {TestMdlCylinder()};
    expect.skeleton.cylinders[0].slot = 1;
    std::vector<uint8_t> expected = expect.CollisionBytes();
    uint32_t cylinderSize = 0, expectedSize = 0;
    long cylinderAt = TestMdlChunkOffset(collision, 4007, &cylinderSize);
    long expectedAt = TestMdlChunkOffset(expected, 4007, &expectedSize);
    ASSERT_GE(cylinderAt, 0);
    ASSERT_EQ(expectedSize, cylinderSize);
    EXPECT_EQ(0, memcmp(&collision[cylinderAt], &expected[expectedAt], cylinderSize));
    uint32_t size = 0;
    long at = TestMdlChunkOffset(collision, 4012, &size);
    ASSERT_GE(at, 0);
    ASSERT_EQ(12u, size);
    EXPECT_EQ(0, memcmp(&collision[at], Words({1, 5, 0x30}).data(), 12));
    EXPECT_LT(TestMdlChunkOffset(Stream(0x4301, 2), 4000), 0);

    // Sections of 4 bytes or less are empty ones and expand to nothing.
    EXPECT_TRUE(Bloat(0x4302, TestRiffBytes(2, {{3000, Words({0})}, {3001, {1, 2}}})));
}

// A type-5 file with a work pointer takes two calls: streams 2 and 11, then
// the interface images.  Without 4010 there is no stream 12; data that is no
// model file is left alone and answers true.
TEST_F(MdlBloatTest, InterfaceImagesAndTheTwoCallForm) {
    const std::vector<uint8_t> image1 = {1, 2, 3}, image2 = {4, 5, 6, 7};
    std::vector<uint8_t> stored = TestRiffBytes(5, {{4003, image1}, {4010, image2}});
    MdlBloatWork* work = nullptr;
    bool exists = false;
    EXPECT_TRUE(Bloat(0x4401, stored, &work));
    EXPECT_NE(nullptr, work);
    EXPECT_EQ(5u, Stream(0x4401, 2)[4]);
    Stream(0x4401, 11, &exists);
    EXPECT_TRUE(exists);
    Stream(0x4401, 1, &exists);
    EXPECT_FALSE(exists);
    EXPECT_TRUE(Bloat(0x4401, stored, &work));
    EXPECT_EQ(nullptr, work);
    EXPECT_EQ(image1, Stream(0x4401, 1));
    EXPECT_EQ(image2, Stream(0x4401, 12));

    // One call without a work pointer; no 4010, no stream 12.
    EXPECT_TRUE(Bloat(0x4402, TestRiffBytes(5, {{4003, image1}})));
    EXPECT_EQ(image1, Stream(0x4402, 1));
    Stream(0x4402, 12, &exists);
    EXPECT_FALSE(exists);

    // A type-2 file is done in its first call even with a work pointer.
    EXPECT_TRUE(Bloat(0x4403, TestRiffBytes(2, {{4003, image1}}), &work));
    EXPECT_EQ(nullptr, work);
    Stream(0x4403, 1, &exists);
    EXPECT_FALSE(exists);

    // The images from the stored form alone.
    ASSERT_TRUE(TestMdlPutArchive(0x4404, 0, stored));
    EXPECT_TRUE(IMdlDecompUnpackUiImpostor(0x4404));
    EXPECT_EQ(image2, Stream(0x4404, 12));
    EXPECT_FALSE(IMdlDecompUnpackUiImpostor(0x4405));      // no stored form

    // Not a model file.
    std::vector<uint8_t> map = TestRiffBytes(3, {{3003, Words({1, 0})}});
    EXPECT_TRUE(Bloat(0x4406, map));
    Stream(0x4406, 2, &exists);
    EXPECT_FALSE(exists);
}

// A file whose working form cannot be written fails, with a log line:
// the download path then does not keep it as expanded.
TEST_F(MdlBloatTest, UnwritableStreamFails) {
    AssertCapture asserts;          // the archive refuses id 0 with an assertion
    TestLogLines log;
    std::vector<uint8_t> stored = TestRiffBytes(2, {{3006, Words({1, 2})}});
    MdlBloatWork* work = nullptr;
    EXPECT_FALSE(Bloat(0, stored, &work));
    EXPECT_EQ(nullptr, work);
    EXPECT_TRUE(log.Saw(L"MdlBloat: file 0 stream 2 cannot be written"));
    EXPECT_TRUE(asserts.saw("fileId"));
}

// Stored files cut short and with flipped bits: a result and log lines,
// never an assertion, crash or hang.
TEST_F(MdlBloatTest, DamagedStoredFiles) {
    AssertCapture asserts;
    TestMdlFile f = TestMdlFile::Sample();
    f.hasGeometry = f.hasSkeleton = false;
    f.payload4009 = {1, 2, 3};
    f.hasCollisionRecords = true;
    f.collisionRecords = {std::vector<uint8_t>(16, 7)};
    f.planeSets = {{3, {std::vector<uint8_t>(16, 1)}}};
    const std::vector<uint8_t> stored = f.StoredBytes();
    uint32_t seed = 0x1234567;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (unsigned round = 0; round < 60; ++round) {
        std::vector<uint8_t> damaged = stored;
        if (round % 2)
            damaged.resize(next() % damaged.size());
        for (unsigned flips = next() % 4 + 1; flips; --flips)
            if (!damaged.empty())
                damaged[next() % damaged.size()] ^= (uint8_t)(1u << (next() % 8));
        Bloat(0x4501, damaged);
    }
    EXPECT_EQ(0u, asserts.count());
}

// ---- bone tracks ----

float F32At(const TArray<uint8_t>& bytes, size_t at) {
    float f;
    memcpy(&f, bytes.Ptr() + at, 4);
    return f;
}
uint32_t U32At(const TArray<uint8_t>& bytes, size_t at) {
    uint32_t v;
    memcpy(&v, bytes.Ptr() + at, 4);
    return v;
}

// The writer's own encoders give the format's example bytes.
TEST(MdlBloatKeys, WriterCodesMatchTheFormat) {
    EXPECT_EQ(std::vector<uint8_t>({0x40, 0xE4, 0x01, 0x40, 0x40}), TestMdlDeltaDeltaTimes({0, 100, 200, 300}));
    EXPECT_EQ(std::vector<uint8_t>({0x41}), TestMdlSignedDelta(65535, 0));
    EXPECT_EQ(std::vector<uint8_t>({0x01}), TestMdlSignedDelta(0, 65535));
    // Long magnitudes round-trip through the reader.
    std::vector<uint32_t> times = {0, 1, 0x7FFFFFF0u, 0xFFFFFFF0u};
    std::vector<uint8_t> coded = TestMdlDeltaDeltaTimes(times);
    std::vector<uint32_t> back(times.size());
    uint32_t* dest = back.data();
    const uint8_t* src = coded.data();
    ASSERT_TRUE(ExpandUnsignedDeltaDeltaVLEToDword(&dest, &src, coded.data() + coded.size(), (unsigned)times.size()));
    EXPECT_EQ(times, back);
    EXPECT_EQ(coded.data() + coded.size(), src);
}

// Rotation signs: the first key with w >= 0, a repeated key unchanged, and a
// key just across the branch where the matrix-to-quaternion conversion
// flips its sign turned back to the side of the key before.
TEST(MdlBloatKeys, RotationSigns) {
    struct Case {
        std::vector<uint16_t> codes;          // 3 per key
        std::vector<float> expect;            // x, y, z, w per key
    } cases[] = {
        {{32768, 32768, 32768, 32768, 32768, 32768}, {0, 0, 0, 1, 0, 0, 0, 1}},
        // About x by -2pi/3 + 0.05 (trace positive), then by -2pi/3 - 0.05.
        {{11444, 32768, 32768, 10401, 32768, 32768}, {-0.8531f, 0, 0, 0.5217f, -0.8788f, 0, 0, 0.4772f}},
    };
    for (const Case& c : cases) {
        TestMdlStoredBone bone;
        for (unsigned k = 0; k < c.codes.size() / 3; ++k)
            bone.rTimes.push_back(10 * k);
        bone.rCodes = c.codes;
        std::vector<uint8_t> stored = bone.Bytes();
        const uint8_t* cursor = stored.data() + 22 + 0;      // after the head (no translations)
        TArray<uint8_t> out;
        ASSERT_TRUE(MdlExpandRotationKeys(&cursor, stored.data() + stored.size(), (unsigned)bone.rTimes.size(), &out));
        EXPECT_EQ(stored.data() + stored.size(), cursor);
        size_t keys = bone.rTimes.size();
        ASSERT_EQ(keys * 20, out.Count());
        for (size_t k = 0; k < keys; ++k) {
            EXPECT_EQ(bone.rTimes[k], U32At(out, k * 4));
            for (size_t i = 0; i < 4; ++i)
                EXPECT_NEAR(c.expect[k * 4 + i], F32At(out, keys * 4 + k * 16 + i * 4), 2e-3f) << k << " " << i;
        }
    }
}

// A packed bone becomes its 16-byte head and its key block; counts past the
// bytes there and damaged codes fail.
TEST(MdlBloatKeys, BoneTracks) {
    TestMdlStoredBone bone;
    bone.pivot[0] = 1.5f;
    bone.flags = 0x10000001;
    bone.tTimes = {0, 100};
    bone.translations.resize(2);
    bone.translations[1].v[2] = 3;
    bone.rTimes = {50};
    bone.rCodes = {32768, 32768, 32768};
    bone.sTimes = {7};
    bone.scales.resize(1);
    TestBytes section;
    section.U32(1).U32(0x80000002u).Raw(bone.Bytes());
    const uint8_t* cursor = section.b.data();
    const uint8_t* end = cursor + section.Size();
    TArray<uint8_t> heads, keys;
    uint32_t count = 0, second = 0;
    ASSERT_TRUE(MdlExpandBoneTracks(&cursor, end, &heads, &keys, &count, &second));
    EXPECT_EQ(end, cursor);
    EXPECT_EQ(1u, count);
    EXPECT_EQ(0x80000002u, second);
    ASSERT_EQ(16u, heads.Count());
    EXPECT_EQ(1.5f, F32At(heads, 0));
    EXPECT_EQ(0x10000001u, U32At(heads, 12));
    ASSERT_EQ(6u + 2 * 16 + 20 + 16, keys.Count());
    EXPECT_EQ(0x00010002u, U32At(keys, 0));       // nT 2, nR 1
    EXPECT_EQ(100u, U32At(keys, 10));
    EXPECT_EQ(3.0f, F32At(keys, 14 + 20));
    EXPECT_EQ(50u, U32At(keys, 38));
    EXPECT_NEAR(1.0f, F32At(keys, 42 + 12), 1e-4f);
    EXPECT_EQ(7u, U32At(keys, 58));

    struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } broken[] = {
        {"bone count past the end", TestBytes().U32(0xFFFFFFFFu).U32(0).Raw(bone.Bytes()).b},
        {"cut inside the keys", std::vector<uint8_t>(section.b.begin(), section.b.end() - 5)},
        {"key count past the end", TestBytes().U32(1).U32(0).Vec(bone.pivot).U32(0).U16(0).U16(0xFFFF).U16(0).b},
        {"angle code byte 2 above 7", TestBytes().U32(1).U32(0).Vec(bone.pivot).U32(0).U16(0).U16(1).U16(0)
                                          .U8(0x40).U8(0x80).U8(0x80).U8(0x08).U8(0).U8(0).b},
    };
    for (const auto& b : broken) {
        SCOPED_TRACE(b.what);
        const uint8_t* c = b.bytes.data();
        TArray<uint8_t> h, k;
        EXPECT_FALSE(MdlExpandBoneTracks(&c, b.bytes.data() + b.bytes.size(), &h, &k, &count, &second));
    }
}

// Texture animations, sound events (narrow and wide) and spawn events: the
// widened records, and counts past the bytes there refused.
TEST(MdlBloatKeys, OtherSkeletonSections) {
    TestBytes anims;
    anims.U32(1).U32(9).F32(1).F32(2).F32(3).U32(0x4).U32(5).U16(2).U16(0);
    anims.Raw(TestMdlDeltaDeltaTimes({0, 100})).Zeros(24);
    const uint8_t* c = anims.b.data();
    TArray<uint8_t> heads, keys;
    uint32_t n = 0, second = 0;
    ASSERT_TRUE(MdlExpandTextureAnims(&c, anims.b.data() + anims.Size(), &heads, &keys, &n, &second));
    EXPECT_EQ(anims.b.data() + anims.Size(), c);
    EXPECT_EQ(1u, n);
    EXPECT_EQ(9u, second);
    EXPECT_EQ(20u, heads.Count());
    ASSERT_EQ(4u + 8 + 24, keys.Count());
    EXPECT_EQ(100u, U32At(keys, 8));

    TestBytes narrow;
    narrow.U32(1).U32(1).I32(-5).U32(0x1234).U8(0xFE).U8(3).F32(0.5f).U16(1).U16(2).U16(3).U32(7).U32(0).U32(9);
    TestBytes wide;
    wide.U32(0x10001).U32(0).I32(-5).U32(0x1234).U16(0xFE).U8(3).F32(0.5f).U16(1).U16(2).U16(3);
    for (const TestBytes* in : {&narrow, &wide}) {
        c = in->b.data();
        TArray<uint8_t> events, keyed;
        uint32_t m = 0;
        ASSERT_TRUE(MdlExpandSoundEvents(&c, in->b.data() + in->Size(), &events, &keyed, &n, &m));
        EXPECT_EQ(in->b.data() + in->Size(), c);
        ASSERT_EQ(21u, events.Count());
        EXPECT_EQ(0, memcmp(events.Ptr(), wide.b.data() + 8, 21));
        EXPECT_EQ(in == &narrow ? 12u : 0u, keyed.Count());
    }

    TestBytes spawns;
    spawns.U32(2).I32(10).I32(0x7FFFFFFF).U8(0).U8(1).U8(4).U8(5);
    c = spawns.b.data();
    TArray<uint8_t> out;
    ASSERT_TRUE(MdlExpandSpawnEvents(&c, spawns.b.data() + spawns.Size(), &out, &n));
    ASSERT_EQ(24u, out.Count());
    EXPECT_EQ(0x7FFFFFFFu, U32At(out, 4));
    EXPECT_EQ(1u, U32At(out, 16));
    EXPECT_EQ(5u, U32At(out, 20));

    // Counts past the end.
    std::vector<uint8_t> big = TestBytes().U32(0xFFFFFFFFu).U32(0xFFFFFFFFu).Zeros(30).b;
    const uint8_t* bigEnd = big.data() + big.size();
    TArray<uint8_t> a, b;
    uint32_t m = 0;
    c = big.data();
    EXPECT_FALSE(MdlExpandTextureAnims(&c, bigEnd, &a, &b, &n, &m));
    c = big.data();
    EXPECT_FALSE(MdlExpandSoundEvents(&c, bigEnd, &a, &b, &n, &m));
    c = big.data();
    EXPECT_FALSE(MdlExpandSpawnEvents(&c, bigEnd, &a, &n));
}

// Detail levels of a flat 8 x 8 grid: a level is kept only below 0.9 x the
// indices, a list only when its count differs from the level before, and
// geoset flag 0x2 leaves level 1 at the full list.
TEST(MdlBloatKeys, DetailLevels) {
    const unsigned side = 9;
    std::vector<float> positions;
    for (unsigned y = 0; y < side; ++y)
        for (unsigned x = 0; x < side; ++x)
            positions.insert(positions.end(), {(float)x, (float)y, 0.0f});
    std::vector<uint16_t> indices;
    for (unsigned y = 0; y + 1 < side; ++y)
        for (unsigned x = 0; x + 1 < side; ++x) {
            uint16_t a = (uint16_t)(y * side + x), b = (uint16_t)(a + 1), c = (uint16_t)(a + side),
                     d = (uint16_t)(c + 1);
            indices.insert(indices.end(), {a, b, d, a, d, c});
        }
    std::vector<uint16_t> all(side * side);
    for (unsigned i = 0; i < all.size(); ++i)
        all[i] = (uint16_t)i;
    const unsigned I = (unsigned)indices.size();
    struct {
        const char* what;
        float e1, e2;
        unsigned flags;
        bool lockAll;
        bool reduced1, reduced2;            // level reduced below the level before
    } cases[] = {
        {"no thresholds", 0, 0, 0, false, false, false},
        {"every vertex locked", 2.0f, 0, 0, true, false, false},
        {"level 1 only", 0.5f, 0, 0, false, true, false},
        {"flag 0x2: level 2 alone", 0.5f, 0.5f, 0x2, false, false, true},
        // A threshold so large that nothing is left: a level of no indices
        // would not load, so the level keeps the full list.
        {"reduced to nothing", 1e6f, 1e6f, 0, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MdlDetailMesh mesh = {GR_FVF_POSITION, 12, side * side, positions.data(), I, indices.data(),
                              c.lockAll ? (unsigned)all.size() : 0u, all.data()};
        unsigned counts[2];
        TArray<uint16_t> level1, level2;
        MdlBuildDetailLevels(mesh, c.e1, c.e2, c.flags, counts, &level1, &level2);
        EXPECT_EQ(c.reduced1, counts[0] < I);
        EXPECT_EQ(c.reduced2, counts[1] < counts[0]);
        EXPECT_EQ(c.reduced1 ? counts[0] : 0u, level1.Count());
        EXPECT_EQ(c.reduced2 ? counts[1] : 0u, level2.Count());
        for (unsigned k : {counts[0], counts[1]}) {
            EXPECT_EQ(0u, k % 3);
            EXPECT_TRUE(k == I || (float)k < 0.9f * (float)I);
        }
        for (const TArray<uint16_t>* list : {&level1, &level2})
            for (uint16_t v : *list)
                EXPECT_LT(v, side * side);
    }
}

} // namespace
