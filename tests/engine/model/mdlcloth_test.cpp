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

// Packs three floats per vertex with no padding, which is why the tests pass a stride of 12 bytes
// along with the result.
std::vector<float> Positions(const std::vector<TestVec3>& p) {
    std::vector<float> out;
    for (const TestVec3& v : p)
        out.insert(out.end(), v.v, v.v + 3);
    return out;
}

// With z left at 0 all meshes here lie in one plane, so tests can compare positions or measure
// lengths by x and y alone.
TestVec3 V(float x, float y, float z = 0) {
    TestVec3 v;
    v.v[0] = x, v.v[1] = y, v.v[2] = z;
    return v;
}

// A strip of two triangles sharing side (1, 2); 0 and 1 locked.
const std::vector<TestVec3> kStrip = {V(0, 0), V(1, 0), V(0, 1), V(1, 1)};
const std::vector<uint16_t> kStripIndices = {0, 1, 2, 2, 1, 3};
// Entry 3 * t + s belongs to side s of triangle t and holds the triangle across that side, or -1
// at a border. Entry 1 is 1 because side (1, 2) of triangle 0 borders triangle 1, and entry 3 is 0
// because side (2, 1) of triangle 1 leads back.
const int32_t kStripAdjacency[6] = {-1, 1, -1, 0, -1, -1};

// Assembles a little-endian value byte by byte, so fields may start at odd offsets such as 17 or
// 19. At most 4 bytes fit the result.
uint32_t Get(const std::vector<uint8_t>& b, size_t at, unsigned bytes) {
    uint32_t v = 0;
    for (unsigned i = 0; i < bytes; ++i)
        v |= (uint32_t)b[at + i] << (8 * i);
    return v;
}

// Joins the records into one section and expands it. An override of -1 means the true byte size or
// record count; any value from 0 up is put in the section head instead, so the head can disagree
// with the data.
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
    // The output is copied back whatever the call returned, so callers have to look at *ok before
    // they trust the bytes.
    TArray<uint8_t> out;
    *ok = MdlClothExpand(section, exact.data(), &out);
    return std::vector<uint8_t>(out.begin(), out.end());
}

}  // namespace

TEST(MdlClothEdges, SidesBendEdgesAndLockedPairs) {
    std::vector<float> pos = Positions(kStrip);
    struct {
        bool bend;
        // Locked vertices are the first ones of the mesh: a count of 2 locks vertices 0 and 1.
        // That drops side (0, 1) from the first case, while side (1, 2) stays because vertex 2 is
        // free.
        unsigned lockCount;
        // Two numbers per edge, the smaller first, compared in the order the edges are built. The
        // shared side (1, 2) must appear once although both triangles have it.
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
        // Every rest length belongs to two entries of the edge list: length e goes with entries 2e
        // and 2e + 1.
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
    // The move shrinks side (2, 3) to length 0. The side has to survive the lock filter for that
    // to matter, and it does, as the call below locks only vertices 0 and 1.
    std::vector<float> coincident = pos;
    coincident[9] = 0, coincident[10] = 1;    // vertex 3 on vertex 2
    const std::vector<uint16_t> outOfRange = {0, 1, 2, 2, 1, 4};
    // Names triangle 7 across side (1, 2), though the list has only triangles 0 and 1.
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
        // Bad file data has to end in a false return and a log line; an assertion is not an
        // accepted way to report it.
        EXPECT_EQ(0u, asserts.count());
    }
}

// Connection is followed through shared vertices, so one locked vertex is enough for the whole
// strip: with only vertex 0 locked, triangle 0 reaches 1 and 2, and triangle 1 hangs from those.
TEST(MdlClothValidate, EveryEdgeMustHangFromALockedVertex) {
    // Two triangles with no vertex in common. Locking vertex 0 holds the first only, and (3, 4) is
    // the first edge of the second.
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
        // Cases without a line must not log the connection message. The last four of them fail for
        // other reasons: no locked vertex, an index count of 4 that is no multiple of 3, vertex 4
        // of 4, and an empty list.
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
    // Indexed by the old number, giving the new one. The locked vertices 0 and 1 stay, 3 becomes 2
    // and 2 becomes 3, as the reduced triangles name them in that order, and the dropped vertex 4
    // comes last.
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 3, 2, 4}), std::vector<uint16_t>(r.remap.begin(), r.remap.end()));
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 0, 2, 3}),
              std::vector<uint16_t>(r.indexBuffer1.begin(), r.indexBuffer1.end()));
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4}),
              std::vector<uint16_t>(r.indexBuffer0.begin(), r.indexBuffer0.end()));
    EXPECT_EQ(4u, r.reducedVertexCount);
    float p2[3];
    // New vertex 2 is old vertex 3 at (2, 2), which shows that the vertex data moved along with
    // the numbers.
    memcpy(p2, r.vertexBuffer.Ptr() + 2 * 12, 12);
    EXPECT_EQ(2.0f, p2[0]);
    EXPECT_EQ(2.0f, p2[1]);
    // The centre lies on the shared diagonal: the first triangle wins.
    ASSERT_EQ(3u, r.barycentric.Count());
    // The first reduced triangle is (0, 0), (2, 0), (2, 2) in the new order, and 0.5 * (0, 0) + 0
    // * (2, 0) + 0.5 * (2, 2) gives the centre (1, 1).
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

// With all four vertices locked no edge can move, so the record gets flag 0x2 and zero counts for
// constraints and reduced mesh, and its stored blocks follow the head unchanged.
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
    // One group count, two matrix numbers and four vertex groups of 4 bytes; four vertices of 12
    // position bytes plus 8 for the texture set; six 2-byte indices; one 36-byte shape. That is 28
    // + 80 + 12 + 36 = 156.
    size_t blocks = 4 * (1 + 2 + 4) + 4 * 20 + 2 * 6 + 36;
    ASSERT_EQ(2 * (46 + blocks), e.size());
    // The same record was stored twice, so the second pass proves that reading and writing both
    // resume exactly where the first record ended: at 31 + 156 in the stored bytes and 46 + 156 in
    // the expanded ones.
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
    // A valid record that each case starts from and breaks in one respect, so that the log line
    // can be tied to that damage.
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
    // The list receives a copy, so this variable can be refilled from a fresh base for each later
    // case without changing those already added.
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
    // The lock count is raised together with the vertex count. Left at 4 it would also be valid,
    // but at 0xFFFF it still does not exceed the vertices, so the record has to be refused by its
    // size.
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

namespace {

// The fields and blocks of one expanded record.
struct Expanded {
    // The suffix 0 goes with the full mesh and 1 with the reduced one: e0 and e1 count edges, i1
    // counts reduced indices. Only transitions is not stored; Parse derives it.
    unsigned flags, vertexCount, indexCount, lockCount, softLockCount, e0, e1, reduced, i1, transitions;
    std::vector<std::vector<float>> positions;
    std::vector<uint32_t> groups;
    std::vector<uint16_t> ib0, pairs0, pairs1, ib1, baryIndex;
    std::vector<float> softLock, rest0, rest1, bary;
};

// Reads a single record by moving one cursor, at, over the blocks behind the 46-byte head. Blocks
// carry no offsets, so the reads must stay in file order and even unwanted blocks have to be
// stepped over.
Expanded Parse(const std::vector<uint8_t>& e) {
    Expanded x;
    size_t at = 46;
    unsigned a = Get(e, 0, 4), b = Get(e, 4, 4), u = Get(e, 19, 1), shapes = Get(e, 30, 4);
    x.flags = Get(e, 12, 1);
    x.vertexCount = Get(e, 20, 2);
    x.indexCount = Get(e, 22, 4);
    x.lockCount = Get(e, 26, 4);
    x.softLockCount = Get(e, 34, 2);
    x.e0 = Get(e, 36, 2);
    x.e1 = Get(e, 38, 2);
    x.reduced = Get(e, 40, 2);
    x.i1 = Get(e, 42, 4);
    // Each vertex the reduced mesh leaves out has a placement record. Flag 0x2 means there is no
    // reduced mesh and thus no records, even where the R field is not 0.
    x.transitions = (x.flags & 0x2) ? 0 : x.vertexCount - x.reduced;
    auto words = [&](unsigned n, unsigned size) {
        std::vector<uint32_t> w;
        for (unsigned i = 0; i < n; ++i, at += size)
            w.push_back(Get(e, at, size));
        return w;
    };
    auto shorts = [&](unsigned n) {
        std::vector<uint32_t> w = words(n, 2);
        return std::vector<uint16_t>(w.begin(), w.end());
    };
    auto floats = [&](unsigned n) {
        std::vector<float> f(n);
        // The placement blocks come last, so with no records the cursor already stands at the end
        // and e[at] would be out of bounds.
        if (n)
            memcpy(f.data(), &e[at], 4 * n);
        at += 4 * n;
        return f;
    };
    at += 4 * (a + b);
    // With flag 0x40 every vertex has a group; without it only the locked ones do.
    x.groups = words((x.flags & 0x40) ? x.vertexCount : x.lockCount, 4);
    for (unsigned v = 0; v < x.vertexCount; ++v) {
        x.positions.push_back(floats(3));
        at += 8 * u;
    }
    x.ib0 = shorts(x.indexCount);
    at += 36 * shapes;
    x.softLock = floats(x.softLockCount);
    x.pairs0 = shorts(2 * x.e0);
    x.rest0 = floats(x.e0);
    x.pairs1 = shorts(2 * x.e1);
    x.rest1 = floats(x.e1);
    x.ib1 = shorts(x.i1);
    x.bary = floats(3 * x.transitions);
    x.baryIndex = shorts(3 * x.transitions);
    // The sizes of all blocks must add up to the record exactly, which catches a wrong count or a
    // block missing from this walk.
    EXPECT_EQ(e.size(), at);
    return x;
}

// A 4 x 4 grid of vertices (row-major, 1 unit apart) cut into 18 triangles.
TestMdlStoredCloth ClothGrid(uint16_t lockCount) {
    TestMdlStoredCloth c;
    for (unsigned y = 0; y < 4; ++y)
        for (unsigned x = 0; x < 4; ++x)
            c.positions.push_back(V((float)x, (float)y));
    for (uint16_t y = 0; y < 3; ++y)
        for (uint16_t x = 0; x < 3; ++x) {
            // Lower left corner of the cell. Cell 0 gives triangles (0, 1, 4) and (1, 5, 4), cut
            // along the diagonal from 1 to 4. Row y = 0 holds vertices 0 to 3, so a lock count of
            // 4 pins that whole row.
            uint16_t v = (uint16_t)(4 * y + x);
            c.indices.insert(c.indices.end(), {v, (uint16_t)(v + 1), (uint16_t)(v + 4), (uint16_t)(v + 1),
                                               (uint16_t)(v + 5), (uint16_t)(v + 4)});
        }
    c.lockCount = lockCount;
    c.flags = 0x40;
    // A different group per vertex works as a label that can be followed through the reordering.
    for (uint32_t v = 0; v < 16; ++v)
        c.vertexGroups.push_back(100 + v);
    return c;
}

}  // namespace

TEST(MdlClothExpand, ReducedGridKeepsEveryVertexInItsNewPlace) {
    TestMdlStoredCloth c = ClothGrid(4);
    c.softLocks = {{9, 255}, {12, 51}};
    MdlLogLines log;
    AssertCapture asserts;
    bool ok = false;
    Expanded x = Parse(Expand({c.Bytes()}, &ok));
    ASSERT_TRUE(ok);
    EXPECT_EQ(0u, asserts.count());
    EXPECT_FALSE(log.saw(L"is not connected"));
    ASSERT_EQ(0x40u, x.flags);
    ASSERT_EQ(16u, x.vertexCount);

    // remap: where each stored vertex went, found by its position.
    std::vector<unsigned> remap(16, 99);
    // Grid positions are all different, so a match identifies one vertex; 99 remains where a
    // vertex was lost.
    for (unsigned n = 0; n < 16; ++n)
        for (unsigned v = 0; v < 16; ++v)
            if (x.positions[n][0] == c.positions[v].v[0] && x.positions[n][1] == c.positions[v].v[1])
                remap[v] = n;
    for (unsigned v = 0; v < 16; ++v) {
        ASSERT_NE(99u, remap[v]);
        EXPECT_EQ(100 + v, x.groups[remap[v]]);
    }
    // Locked vertices must keep their numbers, since the lock count only says how many vertices
    // from 0 up are locked.
    for (unsigned v = 0; v < 4; ++v)
        EXPECT_EQ(v, remap[v]);
    // The full mesh keeps its triangles and their corner order; only the vertex numbers change.
    for (unsigned i = 0; i < 18 * 3; ++i)
        EXPECT_EQ(remap[c.indices[i]], x.ib0[i]);

    // Soft locks by free vertex, stored 9 and 12 through the remap.
    ASSERT_EQ(12u, x.softLockCount);
    for (unsigned k = 0; k < 12; ++k) {
        // Stored weights are bytes scaled by 255: 255 gives 1.0 and 51 gives 0.2. The expanded
        // list has one entry per free vertex, so the index is the new number less the 4 locked
        // ones, and unnamed vertices get 0.
        float want = k == remap[9] - 4 ? 1.0f : k == remap[12] - 4 ? 0.2f : 0.0f;
        EXPECT_FLOAT_EQ(want, x.softLock[k]) << k;
    }

    // Full-mesh constraints: 33 sides less the 3 between locked vertices.
    EXPECT_EQ(30u, x.e0);

    // Reduced mesh: half the triangles by 7 collapses, below R, with its
    // own constraints; every other vertex placed on one of its triangles.
    EXPECT_GT(x.i1, 0u);
    EXPECT_LT(x.i1, 54u);
    EXPECT_GT(x.e1, 0u);
    unsigned maxReduced = 0;
    for (uint16_t v : x.ib1)
        maxReduced = v > maxReduced ? v : maxReduced;
    // Vertices of the reduced mesh are numbered from 0 without a gap at the end, so R is one more
    // than the largest index, and the dropped vertices take the numbers from R to 15.
    EXPECT_EQ(maxReduced + 1, x.reduced);
    ASSERT_EQ(16u - x.reduced, x.transitions);
    for (unsigned t = 0; t < x.transitions; ++t) {
        float sum = x.bary[3 * t] + x.bary[3 * t + 1] + x.bary[3 * t + 2];
        EXPECT_NEAR(1.0f, sum, 1e-5f);
        for (unsigned k = 0; k < 3; ++k)
            EXPECT_LT(x.baryIndex[3 * t + k], x.reduced);
    }
    for (unsigned e = 0; e < x.e1; ++e)
        EXPECT_FALSE(x.pairs1[2 * e] < 4 && x.pairs1[2 * e + 1] < 4);
}

// A cloth without locks still expands, though MdlClothValidate refuses a lock count of 0: it only
// loses the reduced mesh, which is logged and marked with 0x2. No side is left out, as no pair is
// locked.
TEST(MdlClothExpand, UnlockedClothKeepsItsFullMesh) {
    TestMdlStoredCloth c = ClothGrid(0);
    c.bend = 1;
    MdlLogLines log;
    bool ok = false;
    Expanded x = Parse(Expand({c.Bytes()}, &ok));
    ASSERT_TRUE(ok);
    EXPECT_TRUE(log.saw(L"not reduced"));
    EXPECT_EQ(0x42u, x.flags);
    EXPECT_EQ(0u, x.e1);
    EXPECT_EQ(0u, x.i1);
    // 33 sides and one bend edge per interior side (3 x 3 diagonals, 6
    // horizontal, 6 vertical).
    EXPECT_EQ(33u + 21u, x.e0);
}

TEST(MdlClothExpand, ReducedMeshWithADetachedPartKeepsTheFullMesh) {
    // The grid and a triangle far from it that no locked vertex reaches.
    TestMdlStoredCloth c = ClothGrid(4);
    // Vertices 16 to 18 share no corner with the grid, so no path of edges leads from the locked
    // row to them.
    c.positions.push_back(V(50, 50));
    c.positions.push_back(V(52, 50));
    c.positions.push_back(V(50, 52));
    c.indices.insert(c.indices.end(), {16, 17, 18});
    for (uint32_t v = 16; v < 19; ++v)
        c.vertexGroups.push_back(100 + v);
    MdlLogLines log;
    AssertCapture asserts;
    bool ok = false;
    Expanded x = Parse(Expand({c.Bytes()}, &ok));
    ASSERT_TRUE(ok);
    EXPECT_EQ(0u, asserts.count());
    EXPECT_TRUE(log.saw(L"is not connected to a locked vertex."));
    EXPECT_EQ(0x42u, x.flags);
    EXPECT_EQ(0u, x.e1);
    EXPECT_EQ(0u, x.i1);
    EXPECT_GT(x.reduced, 4u);    // R keeps its value
    // The detached triangle keeps its three sides in the full-mesh constraints; only the reduced
    // mesh is given up.
    EXPECT_EQ(33u - 3u + 3u, x.e0);
}
