// Cloth data: the constraints of a triangle list (bend edges across
// neighbours, locked pairs left out), the check that every edge hangs from
// a locked vertex, the new vertex order and barycentric placement of a
// reduced mesh, and the expansion of stored records, damaged ones refused
// with a log line instead of read past their section.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <vector>
#include "engine/model/mdlclothvalidate.h"
#include "engine/model/mdldecompcloth.h"
#include "tests/engine/model/mdltest.h"
#include "tests/support/testmdlwriter.h"
#include "tests/support/testsupport.h"

namespace {

std::vector<float> Positions(const std::vector<TestVec3>& p) {
    std::vector<float> out;
    for (const TestVec3& v : p)
        out.insert(out.end(), v.v, v.v + 3);
    return out;
}

TestVec3 V(float x, float y, float z = 0) {
    TestVec3 v;
    v.v[0] = x, v.v[1] = y, v.v[2] = z;
    return v;
}

// A strip of two triangles sharing side (1, 2); 0 and 1 locked.
const std::vector<TestVec3> kStrip = {V(0, 0), V(1, 0), V(0, 1), V(1, 1)};
const std::vector<uint16_t> kStripIndices = {0, 1, 2, 2, 1, 3};
const int32_t kStripAdjacency[6] = {-1, 1, -1, 0, -1, -1};

uint32_t Get(const std::vector<uint8_t>& b, size_t at, unsigned bytes) {
    uint32_t v = 0;
    for (unsigned i = 0; i < bytes; ++i)
        v |= (uint32_t)b[at + i] << (8 * i);
    return v;
}

std::vector<uint8_t> Expand(const std::vector<std::vector<uint8_t>>& records, bool* ok, int64_t bytesOverride = -1,
                            int64_t countOverride = -1) {
    std::vector<uint8_t> stored;
    for (const auto& r : records)
        stored.insert(stored.end(), r.begin(), r.end());
    MdlClothSection section = {bytesOverride >= 0 ? (uint32_t)bytesOverride : (uint32_t)stored.size(),
                               countOverride >= 0 ? (uint32_t)countOverride : (uint32_t)records.size()};
    // The stored bytes are copied to an exact-size block, so a read past
    // the section is a read past the block.
    std::vector<uint8_t> exact(stored.begin(), stored.begin() + (section.bytes < stored.size() ? section.bytes
                                                                                              : stored.size()));
    TArray<uint8_t> out;
    *ok = MdlClothExpand(section, exact.data(), &out);
    return std::vector<uint8_t>(out.begin(), out.end());
}

}  // namespace

TEST(MdlClothEdges, SidesBendEdgesAndLockedPairs) {
    std::vector<float> pos = Positions(kStrip);
    struct {
        bool bend;
        unsigned lockCount;
        std::vector<uint16_t> pairs;
    } cases[] = {
        {false, 2, {1, 2, 0, 2, 1, 3, 2, 3}},
        {true, 2, {1, 2, 0, 2, 0, 3, 1, 3, 2, 3}},    // one extra, across the shared side
        {true, 4, {}},                                // every edge between locked vertices
        {false, 0, {0, 1, 1, 2, 0, 2, 1, 3, 2, 3}},
    };
    for (auto& k : cases) {
        TArray<uint16_t> edges;
        TArray<float> rest;
        ASSERT_TRUE(MdlClothBuildEdges(4, 12, pos.data(), 6, kStripIndices.data(), k.lockCount, kStripAdjacency,
                                       k.bend, &edges, &rest));
        EXPECT_EQ(k.pairs, std::vector<uint16_t>(edges.begin(), edges.end())) << k.bend << " " << k.lockCount;
        ASSERT_EQ(edges.Count(), 2 * rest.Count());
        for (unsigned e = 0; e < rest.Count(); ++e) {
            const float* a = &pos[3 * edges[2 * e]];
            const float* b = &pos[3 * edges[2 * e + 1]];
            EXPECT_FLOAT_EQ(sqrtf((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1])), rest[e]);
        }
    }
}

TEST(MdlClothEdges, DamagedInputFailsWithLogLine) {
    std::vector<float> pos = Positions(kStrip);
    std::vector<float> coincident = pos;
    coincident[9] = 0, coincident[10] = 1;    // vertex 3 on vertex 2
    const std::vector<uint16_t> outOfRange = {0, 1, 2, 2, 1, 4};
    const int32_t farNeighbour[6] = {-1, 7, -1, 0, -1, -1};
    const int32_t notNeighbour[6] = {-1, -1, 1, 0, -1, -1};    // side (2, 0) is not in triangle 1
    struct {
        const float* positions;
        const uint16_t* indices;
        const int32_t* adjacency;
        const wchar_t* line;
    } cases[] = {
        {coincident.data(), kStripIndices.data(), kStripAdjacency, L"has no usable length"},
        {pos.data(), outOfRange.data(), kStripAdjacency, L"out of range"},
        {pos.data(), kStripIndices.data(), farNeighbour, L"no neighbour"},
        {pos.data(), kStripIndices.data(), notNeighbour, L"no neighbour"},
    };
    for (auto& k : cases) {
        MdlLogLines log;
        AssertCapture asserts;
        TArray<uint16_t> edges;
        TArray<float> rest;
        EXPECT_FALSE(MdlClothBuildEdges(4, 12, k.positions, 6, k.indices, 2, k.adjacency, true, &edges, &rest));
        EXPECT_TRUE(log.saw(k.line)) << k.line;
        EXPECT_EQ(0u, asserts.count());
    }
}

TEST(MdlClothValidate, EveryEdgeMustHangFromALockedVertex) {
    const std::vector<uint16_t> detached = {0, 1, 2, 3, 4, 5};
    struct {
        std::vector<uint16_t> indices;
        unsigned vertexCount, lockCount;
        bool ok;
        const wchar_t* line;
    } cases[] = {
        {kStripIndices, 4, 2, true, nullptr},
        {kStripIndices, 4, 1, true, nullptr},
        {detached, 6, 1, false, L"Cloth edge (3, 4) is not connected to a locked vertex."},
        {{1, 2, 3}, 4, 1, false, nullptr},    // locked vertex 0 in no triangle
        {kStripIndices, 4, 0, false, nullptr},
        {{0, 1, 2, 2}, 4, 1, false, nullptr},
        {{0, 1, 4}, 4, 1, false, nullptr},
        {{}, 4, 1, false, nullptr},
    };
    for (auto& k : cases) {
        MdlLogLines log;
        EXPECT_EQ(k.ok, MdlClothValidate(k.vertexCount, (unsigned)k.indices.size(), k.indices.data(), k.lockCount));
        if (k.line)
            EXPECT_TRUE(log.saw(k.line));
        else
            EXPECT_FALSE(log.saw(L"is not connected"));
    }
}

TEST(MdlClothPlace, NewOrderAndBarycentricRecords) {
    // Square 0-1-3-2 with a centre vertex 4; the reduced mesh drops 4.
    std::vector<float> pos = Positions({V(0, 0), V(2, 0), V(0, 2), V(2, 2), V(1, 1)});
    const uint16_t full[] = {0, 1, 4, 1, 3, 4, 3, 2, 4, 2, 0, 4};
    const uint16_t reduced[] = {0, 1, 3, 0, 3, 2};
    MdlClothReduced r;
    ASSERT_TRUE(MdlClothPlace(5, 12, pos.data(), 12, full, 2, 6, reduced, &r));
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 3, 2, 4}), std::vector<uint16_t>(r.remap.begin(), r.remap.end()));
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 0, 2, 3}),
              std::vector<uint16_t>(r.indexBuffer1.begin(), r.indexBuffer1.end()));
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4}),
              std::vector<uint16_t>(r.indexBuffer0.begin(), r.indexBuffer0.end()));
    EXPECT_EQ(4u, r.reducedVertexCount);
    float p2[3];
    memcpy(p2, r.vertexBuffer.Ptr() + 2 * 12, 12);
    EXPECT_EQ(2.0f, p2[0]);
    EXPECT_EQ(2.0f, p2[1]);
    // The centre lies on the shared diagonal: the first triangle wins.
    ASSERT_EQ(3u, r.barycentric.Count());
    EXPECT_FLOAT_EQ(0.5f, r.barycentric[0]);
    EXPECT_FLOAT_EQ(0.0f, r.barycentric[1]);
    EXPECT_FLOAT_EQ(0.5f, r.barycentric[2]);
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2}),
              std::vector<uint16_t>(r.barycentricVertIndex.begin(), r.barycentricVertIndex.end()));
}

TEST(MdlClothPlace, FreeVertexInNoTriangleOrOutOfRangeFails) {
    std::vector<float> pos = Positions({V(0, 0), V(2, 0), V(0, 2), V(2, 2), V(1, 1)});
    const uint16_t full[] = {0, 1, 3, 0, 3, 2};    // vertex 4 in no triangle
    const uint16_t reduced[] = {0, 1, 3};
    const uint16_t badReduced[] = {0, 1, 9};
    MdlLogLines log;
    AssertCapture asserts;
    MdlClothReduced r;
    EXPECT_FALSE(MdlClothPlace(5, 12, pos.data(), 6, full, 2, 3, reduced, &r));
    EXPECT_TRUE(log.saw(L"free vertices in no triangle"));
    MdlClothReduced r2;
    EXPECT_FALSE(MdlClothPlace(5, 12, pos.data(), 6, full, 2, 3, badReduced, &r2));
    EXPECT_TRUE(log.saw(L"out of range"));
    EXPECT_EQ(0u, asserts.count());
}

TEST(MdlClothExpand, AllLockedKeepsItsMeshWithoutConstraints) {
    TestMdlStoredCloth c;
    c.flags = 0x40 | 0x1;
    c.bend = 1;
    c.texSets = 1;
    c.positions = kStrip;
    c.indices = kStripIndices;
    c.lockCount = 4;
    c.vertexGroups = {5, 6, 7, 8};
    c.shapes.resize(1);
    c.groupCounts = {2};
    c.matrixNumbers = {3, 4};
    std::vector<uint8_t> stored = c.Bytes();
    bool ok = false;
    std::vector<uint8_t> e = Expand({stored, stored}, &ok);
    ASSERT_TRUE(ok);
    size_t blocks = 4 * (1 + 2 + 4) + 4 * 20 + 2 * 6 + 36;
    ASSERT_EQ(2 * (46 + blocks), e.size());
    for (size_t at : {(size_t)0, 46 + blocks}) {
        EXPECT_EQ(1u, Get(e, at + 0, 4));
        EXPECT_EQ(2u, Get(e, at + 4, 4));
        EXPECT_EQ(0x43u, Get(e, at + 12, 1));    // 0x2 added
        EXPECT_EQ(8u, Get(e, at + 17, 1));
        EXPECT_EQ(1u, Get(e, at + 18, 1));
        EXPECT_EQ(1u, Get(e, at + 19, 1));
        EXPECT_EQ(4u, Get(e, at + 20, 2));
        EXPECT_EQ(6u, Get(e, at + 22, 4));
        EXPECT_EQ(4u, Get(e, at + 26, 4));
        EXPECT_EQ(1u, Get(e, at + 30, 4));
        for (unsigned off : {34u, 36u, 38u, 40u})
            EXPECT_EQ(0u, Get(e, at + off, 2)) << off;    // no soft locks, E0, E1, R
        EXPECT_EQ(0u, Get(e, at + 42, 4));                // I1
        // The blocks as stored: lists, groups, vertices, triangles, shapes.
        EXPECT_EQ(0, memcmp(&e[at + 46], &stored[31], blocks));
    }
}

TEST(MdlClothExpand, DamagedRecordsFailWithLogLine) {
    auto base = [] {
        TestMdlStoredCloth c;
        c.positions = kStrip;
        c.indices = kStripIndices;
        c.lockCount = 4;
        return c;
    };
    struct Case {
        const char* name;
        TestMdlStoredCloth cloth;
        int64_t bytesOverride, countOverride;
        const wchar_t* line;
    };
    std::vector<Case> cases;
    cases.push_back({"short section", base(), (int64_t)base().Bytes().size() - 1, -1, L"past the end"});
    cases.push_back({"head cut", base(), 20, -1, L"head past the end"});
    cases.push_back({"count beyond records", base(), -1, 2, L"head past the end"});
    Case c = {"vertex number", base(), -1, -1, L"names vertex 4 of 4"};
    c.cloth.indices[5] = 4;
    cases.push_back(c);
    c = {"index count", base(), -1, -1, L"head unusable"};
    c.cloth.indices.pop_back();
    cases.push_back(c);
    c = {"lock count", base(), -1, -1, L"head unusable"};
    c.cloth.lockCount = 5;
    cases.push_back(c);
    c = {"texture sets", base(), -1, -1, L"head unusable"};
    c.cloth.texSets = 9;
    cases.push_back(c);
    c = {"soft lock on a locked vertex", base(), -1, -1, L"soft lock 0 names vertex 1"};
    c.cloth.lockCount = 2;
    c.cloth.softLocks = {{1, 255}};
    cases.push_back(c);
    c = {"soft lock past the vertices", base(), -1, -1, L"soft lock 0 names vertex 4"};
    c.cloth.lockCount = 2;
    c.cloth.softLocks = {{4, 255}};
    cases.push_back(c);
    c = {"huge vertex count", base(), -1, -1, L"past the end"};
    c.cloth.vertexCountOverride = 0xFFFF;
    c.cloth.lockCount = 0xFFFF;
    cases.push_back(c);
    for (Case& k : cases) {
        MdlLogLines log;
        AssertCapture asserts;
        bool ok = true;
        Expand({k.cloth.Bytes()}, &ok, k.bytesOverride, k.countOverride);
        EXPECT_FALSE(ok) << k.name;
        EXPECT_TRUE(log.saw(k.line)) << k.name;
        EXPECT_EQ(0u, asserts.count()) << k.name;
    }
}
