// The fixture writer of model and effects files checked against sizes and
// bytes worked out by hand from the layouts, so that tests built on it stand
// on known files: the container, the 84- and 88-byte headers, the 23-byte
// sequence record, an interleaved vertex, and self-relative offsets.
#include <gtest/gtest.h>
#include <string.h>

#include "engine/model/intern.h"
#include "tests/support/testmdlwriter.h"

static uint32_t Word(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v;
    memcpy(&v, &b[at], 4);
    return v;
}

TEST(MdlTestWriter, ContainerAndChunkSizes) {
    TestMdlFile f;
    f.geometry.geosets.push_back(TestMdlGeoset::Triangle());
    std::vector<uint8_t> bytes = f.Bytes();
    ASSERT_GE(bytes.size(), 5u);
    EXPECT_EQ(0, memcmp(bytes.data(), "ffvo", 4));
    EXPECT_EQ(2, bytes[4]);

    uint32_t size = 0;
    long geo = TestMdlChunkOffset(bytes, 4000, &size);
    ASSERT_GE(geo, 0);
    // Header 84, geoset head 36, 3 indices, 3 vertices of position, normal
    // and one coordinate set (32 bytes), one group count, one group index.
    EXPECT_EQ(84u + 36 + 6 + 3 * 32 + 4 + 4, size);
    EXPECT_EQ(38u, Word(bytes, geo));
    EXPECT_EQ(0x8u, Word(bytes, geo + 8));          // geoset section flag
    EXPECT_EQ(1u, Word(bytes, geo + 0x44));         // geoset count
    EXPECT_EQ(0x15u, Word(bytes, geo + 84 + 0x14)); // file vertex format word
    EXPECT_EQ(3u, Word(bytes, geo + 84 + 0x08));    // level 1 = level 0

    // Default skeleton: header 88, one cylinder, one bone head and empty key
    // block, one sequence of 23 bytes.
    long skel = TestMdlChunkOffset(bytes, 4001, &size);
    ASSERT_GE(skel, 0);
    EXPECT_EQ(88u + 16 + 16 + 6 + 23, size);
    // No names: the list chunks are absent, not empty.
    EXPECT_LT(TestMdlChunkOffset(bytes, 4005), 0);
}

TEST(MdlTestWriter, SampleCollisionAndNames) {
    TestMdlFile f = TestMdlFile::Sample();
    std::vector<uint8_t> bytes = f.Bytes();
    uint32_t size = 0;
    long names = TestMdlChunkOffset(bytes, 4005, &size);
    ASSERT_GE(names, 0);
    EXPECT_EQ(4u + 3 * 2, size);                    // count, two characters and the zero
    EXPECT_EQ(1u, Word(bytes, names));

    std::vector<uint8_t> col = f.CollisionBytes();
    long cyl = TestMdlChunkOffset(col, 4007, &size);
    ASSERT_GE(cyl, 0);
    EXPECT_EQ(8u + 3 * 16, size);
    EXPECT_EQ(3u, Word(col, cyl + 4));
    EXPECT_GE(TestMdlChunkOffset(col, 4012), 0);
    EXPECT_LT(TestMdlChunkOffset(col, 4004), 0);

    // The attachment of bone 0 shows in its flags (bits 8-12).
    long skel = TestMdlChunkOffset(bytes, 4001, &size);
    size_t heads = skel + 88 + 3 * 16 + 24;
    EXPECT_EQ(0x100u, Word(bytes, heads + 12));
    EXPECT_EQ(0x1u, Word(bytes, heads + 16 + 12));
}

TEST(MdlTestWriter, EffectsFileOffsets) {
    TestZmetFile f = TestZmetFile::Sample();
    std::vector<uint8_t> bytes = f.Bytes();
    EXPECT_EQ(0, memcmp(bytes.data(), "ZMET", 4));
    EXPECT_EQ(1u, Word(bytes, 4));
    EXPECT_LT(Word(bytes, 8), bytes.size());
    // Key table: header word 0x14 is relative to itself.
    size_t keys = 0x14 + (int32_t)Word(bytes, 0x14);
    EXPECT_EQ(3u, Word(bytes, keys));
    size_t table = 0x1c + (int32_t)Word(bytes, 0x1c);
    size_t rec = table + (int32_t)Word(bytes, table);
    EXPECT_EQ(3u, Word(bytes, rec + 4));            // layer count
    size_t stages = rec + 8 + (int32_t)Word(bytes, rec + 8);
    EXPECT_EQ(12u, Word(bytes, stages + 4));
    size_t values = 0x48 + (int32_t)Word(bytes, 0x48);
    float first;
    memcpy(&first, &bytes[values], 4);
    EXPECT_EQ(1.0f, first);
}

// The writer's sample through the chunk parsers: both sides agree on every
// section of it (a fault on either side shows as a load code or a value).
static wchar_t s_name[] = L"\x2001\x0100";
static wchar_t* s_names[] = {s_name};

TEST(MdlTestWriter, SampleParses) {
    TestMdlFile f = TestMdlFile::Sample();
    std::vector<uint8_t> bytes = f.Bytes();
    uint32_t geoSize = 0, skelSize = 0;
    long geo = TestMdlChunkOffset(bytes, 4000, &geoSize);
    long skel = TestMdlChunkOffset(bytes, 4001, &skelSize);
    ASSERT_GE(geo, 0);
    ASSERT_GE(skel, 0);

    ModelGeometry g;
    g.m_texFileCount = 1;
    g.m_texFiles = s_names;
    ASSERT_EQ(0u, ModelGeometryParse(&g, &bytes[geo], geoSize));
    ASSERT_EQ(1u, g.m_geosetCount);
    EXPECT_EQ(3u, g.m_geosets[0].head.indexCount[0]);
    EXPECT_EQ(32u, g.m_geosets[0].stride);
    float x;
    memcpy(&x, g.m_geosets[0].vertices + 32, 4);      // vertex 1 at (1, 0, 0)
    EXPECT_EQ(1.0f, x);
    EXPECT_EQ(1u, g.m_lightCount);
    EXPECT_EQ(1u, g.m_sClouds.cloudCount);

    ModelSkeleton s;
    s.m_soundFileCount = s.m_spawnFileCount = 1;
    ASSERT_EQ(0u, ModelSkeletonParse(&s, &bytes[skel], skelSize));
    EXPECT_EQ(2u, s.m_boneCount);
    ASSERT_EQ(2u, s.m_sequenceCount);
    EXPECT_EQ(2u, s.m_sequences[1].id);
    EXPECT_EQ(200000, s.m_sequences[1].end);
    EXPECT_EQ(1u, s.m_attachmentCount);
    EXPECT_EQ(20.f, s.boundingCylinders[1][0]);
}
