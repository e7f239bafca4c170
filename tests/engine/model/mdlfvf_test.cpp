// Model vertex formats: the file word's renderer form and stride, the
// interleaved writer's offsets and group runs, the coordinate comparison.
#include <gtest/gtest.h>
#include <string.h>
#include <vector>
#include "engine/gr/grfvf.h"
#include "engine/model/mdlfvf.h"

// Position, group word and normal keep their low bits 0x1, 0x2 and 0x4. File bits 4 to 11, one per
// coordinate set, move up to bits 8 to 15, and tangent 0x1000 and bitangent 0x2000 come down to
// 0x10 and 0x20. So 0x1015 gives 0x1 + 0x4 + 0x100 + 0x10 = 0x115, with a stride of 12 + 12 + 8 +
// 12 = 44.
TEST(MdlFvf, FileWordConversion) {
    struct {
        unsigned file, gr, stride;
    } cases[] = {
        {0x1015, 0x115, 44},          // position, normal, one set, tangent
        {0x0001, 0x001, 12},
        {0x0003, 0x003, 16},
        {0x3FF7, 0xFF37, 12 + 4 + 12 + 12 + 12 + 64},
        {0x10000 | 0x5, 0x5, 24},     // bits above 15 are not used
    };
    for (auto& k : cases) {
        EXPECT_EQ(k.gr, ModelFvfFromFile(k.file)) << std::hex << k.file;
        EXPECT_EQ(k.stride, GrFvfGetVertexSize(ModelFvfFromFile(k.file))) << std::hex << k.file;
    }

    unsigned word = 0, stride = 0;
    // The stride comes back twice, as the result and through the last pointer, and both must
    // agree.
    EXPECT_EQ(44u, ModelFvfMake(true, true, false, false, 1, 1, &word, &stride));
    EXPECT_EQ(0x1015u, word);
    EXPECT_EQ(44u, stride);
    // Groups come with the header flag or with more than one group.
    ModelFvfMake(true, false, false, false, 2, 3, &word, &stride);
    // Three groups with the flag off still set 0x2: 0x1 + 0x2 + 0x4 + 0x30 for two sets.
    EXPECT_EQ(0x37u, word);
    ModelFvfMake(true, false, false, true, 0, 1, &word, &stride);
    EXPECT_EQ(0x7u, word);
    EXPECT_EQ(28u, stride);
}

TEST(MdlFvf, WriteVertices) {
    const unsigned count = 35;
    unsigned word = 0, stride = 0;
    ModelFvfMake(true, true, true, false, 2, 4, &word, &stride);
    unsigned fvf = ModelFvfFromFile(word);
    std::vector<float> pos(count * 3), nrm(count * 3), tan(count * 3), bit(count * 3), uv0(count * 2),
        uv1(count * 2);
    // Each stream counts up from its own thousand and adds at most 104, so a float read back tells
    // both its source and its index.
    for (unsigned i = 0; i < count * 3; ++i) {
        pos[i] = 1000.0f + i;
        nrm[i] = 2000.0f + i;
        tan[i] = 3000.0f + i;
        bit[i] = 4000.0f + i;
    }
    for (unsigned i = 0; i < count * 2; ++i) {
        uv0[i] = 5000.0f + i;
        uv1[i] = 6000.0f + i;
    }
    const float* uvs[] = {uv0.data(), uv1.data()};
    // The runs add up to 40, more than the 35 vertices, so the writer has to cut the last one
    // short.
    const unsigned groups[] = {10, 10, 10, 10};
    std::vector<uint8_t> out(count * stride, 0xAB);
    ASSERT_TRUE(ModelFvfWriteVertices(out.data(), fvf, stride, count, (const float(*)[3])pos.data(),
                                      (const float(*)[3])nrm.data(), (const float(*)[3])tan.data(),
                                      (const float(*)[3])bit.data(), uvs, 4, groups));
    auto at = [&](unsigned v, unsigned offset) {
        float f;
        memcpy(&f, &out[v * stride + offset], 4);
        return f;
    };
    // The group is stored as an integer, so it is read as one and not through the float reader.
    auto group = [&](unsigned v) {
        uint32_t g;
        memcpy(&g, &out[v * stride + 12], 4);
        return g;
    };
    // Layout: position 0, group 12, normal 16, tangent 28, bitangent 40,
    // sets at 52 and 60.
    EXPECT_EQ(68u, stride);
    EXPECT_EQ(1000.0f + 3 * 7, at(7, 0));
    // Offset 24 is the normal's z, 16 + 8, so vertex 7 holds 2023.
    EXPECT_EQ(2000.0f + 3 * 7 + 2, at(7, 24));
    EXPECT_EQ(3000.0f + 3 * 7, at(7, 28));
    EXPECT_EQ(4000.0f + 3 * 7, at(7, 40));
    EXPECT_EQ(5000.0f + 2 * 7 + 1, at(7, 56));
    EXPECT_EQ(6000.0f + 2 * 7, at(7, 60));
    // Four groups of ten over 35 vertices: 0, 1, 2 and five times 3.
    EXPECT_EQ(0u, group(0));
    EXPECT_EQ(0u, group(9));
    EXPECT_EQ(1u, group(10));
    EXPECT_EQ(2u, group(29));
    for (unsigned v = 30; v < 35; ++v)
        EXPECT_EQ(3u, group(v));

    // A stride too small for the parts writes nothing.
    std::vector<uint8_t> small(count * 20, 0xAB);
    EXPECT_FALSE(ModelFvfWriteVertices(small.data(), fvf, 20, count, (const float(*)[3])pos.data(), nullptr, nullptr,
                                       nullptr, nullptr, 0, nullptr));
    // The fill byte survives because the refusal comes before the first vertex is written.
    EXPECT_EQ(0xAB, small[0]);
}

TEST(MdlFvf, TexcoordsEqualAndArea) {
    // The stride of 28 is 12 + 2 * 8, seven floats. The positions differ on purpose, since only
    // the coordinates count.
    unsigned fvf = ModelFvfFromFile(0x0031);   // position, two sets
    float a[7] = {0, 0, 0, 0.5f, 0.25f, 1.0f, 2.0f};
    // 0.00390625 is 1/256, exact in a float here; a difference of just that much, either way,
    // still passes as equal, while 0.0040 does not.
    float b[7] = {9, 9, 9, 0.5f + 0.00390625f, 0.25f, 1.0f, 2.0f - 0.00390625f};
    EXPECT_TRUE(ModelFvfTexcoordsEqual(fvf, 28, a, b));
    b[6] = 2.0f - 0.0040f;
    EXPECT_FALSE(ModelFvfTexcoordsEqual(fvf, 28, a, b));

    const float p0[3] = {0, 0, 0}, p1[3] = {2, 0, 0}, p2[3] = {0, 3, 0}, p3[3] = {4, 0, 0};
    EXPECT_FLOAT_EQ(3.0f, ModelTriangleArea(p0, p1, p2));
    // p3 lies on the line through p0 and p1, so the area is exactly zero.
    EXPECT_EQ(0.0f, ModelTriangleArea(p0, p1, p3));
}
