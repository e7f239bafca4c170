// Sight data build: a map without props and groundcover bloats to one
// empty root node (16 bytes) that the reader loads and that blocks
// nothing; Stripped data that are not the version-2 header with its end are
// refused with a log line, never an assertion.  The tree: a sixth small
// placement splits a leaf, a large one stays high.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "engine/map/mapdata.h"
#include "engine/map/mapparams.h"
#include "engine/map/services/mschunk.h"
#include "engine/map/props/props.h"
#include "engine/map/sight/sight.h"
#include "tests/support/testloginsrv.h"
#include "tests/support/testmdlwriter.h"
#include "tests/support/testpropswriter.h"
#include "tests/support/testsupport.h"

namespace {

std::vector<uint8_t> SightBuildStripped(uint32_t signature, uint32_t version, bool withEnd) {
    TArray<uint8_t> out;
    const uint32_t head[2] = {signature, version};
    out.Append(reinterpret_cast<const uint8_t*>(head), 8);
    if (withEnd)
        MsChunkWrite(MAP_STAGE_STRIP, MS_CHUNK_END_TAG, 0, nullptr, &out);
    return std::vector<uint8_t>(out.Ptr(), out.Ptr() + out.Count());
}

uint32_t SightBuildU32(const uint8_t* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

}  // namespace

TEST(MapSightBuild, NothingPlacedGivesOneEmptyRoot) {
    AssertCapture asserts;
    MapBloatState state = {};
    state.params.rect = {-3072, -1024, 3072, 5120};
    const std::vector<uint8_t> stripped = SightBuildStripped(0x53474854, 2, true);
    TArray<uint8_t> out;
    ASSERT_TRUE(SightBloat(&state, 0, (unsigned)stripped.size(), stripped.data(), nullptr, nullptr, nullptr, &out));

    TArray<uint8_t> tree, placements, models;
    const MapRect rect = {-3072, -1024, 3072, 5120};
    SightBuild(nullptr, nullptr, rect, &tree, &placements, &models);
    ASSERT_EQ(16u, tree.Count());
    EXPECT_EQ(0u, SightBuildU32(tree.Ptr()));
    EXPECT_EQ(0u, SightBuildU32(tree.Ptr() + 4));
    float split;
    memcpy(&split, tree.Ptr() + 8, 4);
    EXPECT_EQ(0.0f, split);                 // the root splits on x at the middle
    EXPECT_EQ(0u, SightBuildU32(tree.Ptr() + 12));
    EXPECT_EQ(0u, placements.Count());
    EXPECT_EQ(0u, models.Count());

    // The layer as written: the header, the three payloads, the end.
    ASSERT_GE(out.Count(), 8u + 16u);
    EXPECT_EQ(0, memcmp(out.Ptr(), stripped.data(), 8));
    const uint32_t words[4] = {1, 2, 3, 4};
    ISight* sight = SightImport(words, &state.params, out.Count(), out.Ptr());
    ASSERT_NE(nullptr, sight);
    const MathVec3 from = {-100, 0, -50}, to = {100, 0, -50};
    float t = 1.0f;
    EXPECT_FALSE(SightQueryLine(sight, &from, &to, 0, &t, 0.0f));
    SightDestroy(sight);
    EXPECT_EQ(0u, asserts.count());
    for (const AssertCapture::Entry& e : asserts.entries())
        ADD_FAILURE() << e.expression << " at " << e.path << ":" << e.line;
}

TEST(MapSightBuild, StrippedDataOtherThanTheHeaderAreRefused) {
    AssertCapture asserts;
    struct StrippedCase {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const StrippedCase cases[] = {
        {"another signature", SightBuildStripped(0x53474855, 2, true)},
        {"version 3", SightBuildStripped(0x53474854, 3, true)},
        {"no end", SightBuildStripped(0x53474854, 2, false)},
        {"four bytes", {0x54, 0x48, 0x47, 0x53}},
    };
    for (const StrippedCase& c : cases) {
        MapBloatState state = {};
        state.params.rect = {0, 0, 3072, 3072};
        TArray<uint8_t> out;
        TestLogLines log;
        EXPECT_FALSE(SightBloat(&state, 0, (unsigned)c.bytes.size(), c.bytes.data(), nullptr, nullptr, nullptr, &out))
            << c.what;
        EXPECT_TRUE(log.Saw(L"Sight:")) << c.what;
    }
    EXPECT_EQ(0u, asserts.count());
    for (const AssertCapture::Entry& e : asserts.entries())
        ADD_FAILURE() << e.expression << " at " << e.path << ":" << e.line;
}

namespace {

// A box solid of half-width w, 40 high (the corners of six planes).
std::vector<std::vector<uint8_t>> SightBuildBox(float w) {
    const float planes[6][4] = {{1, 0, 0, -w}, {-1, 0, 0, -w}, {0, 1, 0, -w}, {0, -1, 0, -w}, {0, 0, 1, 0},
                                {0, 0, -1, -40}};
    std::vector<std::vector<uint8_t>> out;
    for (const auto& p : planes) {
        std::vector<uint8_t> b(16);
        memcpy(b.data(), p, 16);
        out.push_back(b);
    }
    return out;
}

struct SightTreeNode {
    uint32_t child0, child1, count;
};

// The node records of a tree payload in written order.
std::vector<SightTreeNode> SightBuildNodes(const TArray<uint8_t>& tree) {
    std::vector<SightTreeNode> out;
    unsigned at = 0;
    while (at + 16 <= tree.Count()) {
        const SightTreeNode n = {SightBuildU32(tree.Ptr() + at), SightBuildU32(tree.Ptr() + at + 4),
                                 SightBuildU32(tree.Ptr() + at + 12)};
        out.push_back(n);
        at += 16 + 4 * n.count;
    }
    return out;
}

}  // namespace

// The tree over the map (-3072, -3072)-(3072, 3072), the root split on x
// at 0: five small boxes fill the root leaf; a sixth splits it, three
// going to each side; a box of 3400 x 3400 (more than a quarter of the
// root's area) placed after them stays in the root.  Every box blocks a
// line through it once the layer is read back.
TEST(MapSightBuild, SixthSmallPlacementSplitsALeafAndALargeOneStays) {
    TestDefaultArchive archive;
    ASSERT_TRUE(archive.available());
    AssertCapture asserts;
    TestMdlFile small;
    small.skeleton.cylinders = {TestMdlCylinder{0, 10, 40, 0}};
    small.planeSets = {{4, SightBuildBox(20)}};
    ASSERT_TRUE(TestMdlPutArchive(0x3831, 0, small.StoredBytes()));
    ASSERT_TRUE(TestMdlPutArchive(0x3831, 11, small.CollisionBytes()));
    TestMdlFile large = small;
    large.planeSets = {{4, SightBuildBox(1700)}};
    ASSERT_TRUE(TestMdlPutArchive(0x3832, 0, large.StoredBytes()));
    ASSERT_TRUE(TestMdlPutArchive(0x3832, 11, large.CollisionBytes()));
    std::wstring deps = TestMdlArchivePath(0x3831);
    deps += L'\0';
    deps += TestMdlArchivePath(0x3832);
    deps += L'\0';
    deps += L'\0';
    const MapParams params = {{-3072.0f, -3072.0f, 3072.0f, 3072.0f}, 0, {}};
    const MapRect rect = {-3072.0f, -3072.0f, 3072.0f, 3072.0f};
    const float smallAt[6][2] = {{-1000, -1000}, {1000, -1000}, {-1000, 0}, {1000, 0}, {-1000, 1000}, {1000, 1000}};

    struct TreeCase {
        const char* what;
        unsigned smalls;
        bool withLarge;
        std::vector<uint32_t> counts;   // per node in written order
    } cases[] = {
        {"five small: one leaf", 5, false, {5}},
        {"six small: split, child 1 written first", 6, false, {0, 3, 3}},
        {"six small then a large one: it stays in the root", 6, true, {1, 3, 3}},
    };
    for (const TreeCase& c : cases) {
        TestPropsLayer layer;
        for (unsigned i = 0; i < c.smalls; ++i) {
            TestPropBloated p;
            p.pos[0] = smallAt[i][0];
            p.pos[1] = smallAt[i][1];
            layer.bloated.push_back(p);
        }
        if (c.withLarge) {
            TestPropBloated p;
            p.file = 1;
            p.pos[0] = 100;
            p.pos[1] = 100;
            layer.bloated.push_back(p);
        }
        const std::vector<uint8_t> bytes = layer.BloatedBytes();
        IProps* props = PropsImport(&params, (unsigned)bytes.size(), bytes.data(), deps.c_str(), 1);
        ASSERT_NE(nullptr, props) << c.what;
        TArray<uint8_t> tree, placements, models;
        SightBuild(props, nullptr, rect, &tree, &placements, &models);
        const std::vector<SightTreeNode> nodes = SightBuildNodes(tree);
        ASSERT_EQ(c.counts.size(), nodes.size()) << c.what;
        for (size_t i = 0; i < nodes.size(); ++i)
            EXPECT_EQ(c.counts[i], nodes[i].count) << c.what << " node " << i;
        if (nodes.size() == 3) {
            EXPECT_EQ(16u + 4u * c.counts[0] + 16u + 4u * c.counts[1], nodes[0].child0) << c.what;
            EXPECT_EQ(16u + 4u * c.counts[0], nodes[0].child1) << c.what;
        }
        EXPECT_EQ(c.smalls + (c.withLarge ? 1u : 0u), placements.Count() / 56) << c.what;

        MapBloatState state = {};
        state.params = params;
        const std::vector<uint8_t> stripped = SightBuildStripped(0x53474854, 2, true);
        TArray<uint8_t> out;
        ASSERT_TRUE(SightBloat(&state, 0, (unsigned)stripped.size(), stripped.data(), props, nullptr, nullptr, &out))
            << c.what;
        const uint32_t words[4] = {0, 0, 0, 0};
        ISight* sight = SightImport(words, &params, out.Count(), out.Ptr());
        ASSERT_NE(nullptr, sight) << c.what;
        for (unsigned i = 0; i < c.smalls; ++i) {
            const MathVec3 from = {smallAt[i][0] - 60, smallAt[i][1], -20}, to = {smallAt[i][0] + 60, smallAt[i][1], -20};
            float t = 1.0f;
            EXPECT_TRUE(SightQueryLine(sight, &from, &to, 0, &t, 0.0f)) << c.what << " box " << i;
        }
        SightDestroy(sight);
        PropsDestroy(props);
    }
    EXPECT_EQ(0u, asserts.count());
    for (const AssertCapture::Entry& e : asserts.entries())
        ADD_FAILURE() << e.expression << " at " << e.path << ":" << e.line;
}

// A placement whose forward is its up has a singular basis: left out with
// its line.  A
// mirrored one (up (0, 0, 1): a negative determinant) is inverted like any
// other and blocks a line through it.
TEST(MapSightBuild, SingularBasisLeftOutMirroredOneKept) {
    TestDefaultArchive archive;
    ASSERT_TRUE(archive.available());
    AssertCapture asserts;
    TestMdlFile box;
    box.skeleton.cylinders = {TestMdlCylinder{0, 10, 40, 0}};
    box.planeSets = {{4, SightBuildBox(20)}};
    ASSERT_TRUE(TestMdlPutArchive(0x3833, 0, box.StoredBytes()));
    ASSERT_TRUE(TestMdlPutArchive(0x3833, 11, box.CollisionBytes()));
    std::wstring deps = TestMdlArchivePath(0x3833);
    deps += L'\0';
    deps += L'\0';
    const MapParams params = {{-3072.0f, -3072.0f, 3072.0f, 3072.0f}, 0, {}};
    TestPropsLayer layer;
    TestPropBloated flat;
    flat.pos[0] = -500;
    flat.forward[1] = 0;
    flat.forward[2] = -1;
    TestPropBloated mirrored;
    mirrored.pos[0] = 500;
    mirrored.up[2] = 1;
    layer.bloated = {flat, mirrored};
    const std::vector<uint8_t> bytes = layer.BloatedBytes();
    IProps* props = PropsImport(&params, (unsigned)bytes.size(), bytes.data(), deps.c_str(), 1);
    ASSERT_NE(nullptr, props);
    MapBloatState state = {};
    state.params = params;
    const std::vector<uint8_t> stripped = SightBuildStripped(0x53474854, 2, true);
    TArray<uint8_t> out;
    TestLogLines log;
    ASSERT_TRUE(SightBloat(&state, 0, (unsigned)stripped.size(), stripped.data(), props, nullptr, nullptr, &out));
    // The archive file named by its id.
    EXPECT_TRUE(log.Saw(L"Sight: a placement of 0x003833 has a singular basis and is left out"));
    const uint32_t words[4] = {0, 0, 0, 0};
    ISight* sight = SightImport(words, &params, out.Count(), out.Ptr());
    ASSERT_NE(nullptr, sight);
    for (const float x : {-500.0f, 500.0f}) {
        const MathVec3 from = {x, 0, -100}, to = {x, 0, 100};
        float t = 1.0f;
        EXPECT_EQ(x > 0, SightQueryLine(sight, &from, &to, 0, &t, 0.0f)) << x;
    }
    SightDestroy(sight);
    PropsDestroy(props);
    EXPECT_EQ(0u, asserts.count());
    for (const AssertCapture::Entry& e : asserts.entries())
        ADD_FAILURE() << e.expression << " at " << e.path << ":" << e.line;
}
