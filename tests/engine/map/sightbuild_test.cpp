// Sight data build: a map without props and groundcover bloats to one
// empty root node (16 bytes) that the reader loads and that blocks
// nothing; Stripped data that are not the version-2 header with its end are
// refused with a log line, never an assertion.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "engine/map/mapdata.h"
#include "engine/map/mapparams.h"
#include "engine/map/services/mschunk.h"
#include "engine/map/sight/sight.h"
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
