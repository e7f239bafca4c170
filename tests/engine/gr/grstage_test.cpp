// Texture-stage packer: passes worked out by hand from the packing rules
// (plain loads, reversed-op loads, argument stages, wireframe breaks,
// translucent frame blends, limits 2-7 with earlier passes replayed) and the
// completion of the records; plus the material-constant registry.
#include <gtest/gtest.h>
#include <vector>
#include "base/rtl/log.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmatconst.h"
#include "engine/gr/grstage.h"
#include "tests/support/testsupport.h"

namespace {

// Expected record: colour op, alpha op, texLayer (-1 none), texFlags.
struct Rec {
    unsigned colorOp;
    // K stands in stages that leave alpha alone, 0 where the texture's alpha is loaded too, and T
    // marks the terminator.
    unsigned alphaOp;
    int texLayer;
    uint32_t texFlags;
};

// One packing problem and its answer: ops and flags hold one entry per layer and must have equal
// length, since only the length of ops is passed on.
struct PackCase {
    const char* what;
    std::vector<unsigned> ops;
    std::vector<uint32_t> flags;
    std::vector<unsigned> limits;              // earlier counts, then the requested pass's limit
    bool last;
    // The terminator's colour op is the blend with the frame: 0 when the pass replaces it, 13 when
    // it modulates it.
    std::vector<Rec> records;                  // terminator included
};

void CheckPack(const PackCase& k) {
    SCOPED_TRACE(k.what);
    // The array is both input and output: earlier entries are the counts those passes really used,
    // and the entry of the requested pass goes in as a limit and comes back as its count.
    unsigned stageCount[GR_PASSES_MAX] = {};
    for (size_t i = 0; i < k.limits.size(); ++i)
        stageCount[i] = k.limits[i];
    // The last limit belongs to the requested pass, so limits must not be empty; {2, 2} asks for
    // pass 1 after a pass 0 of two records.
    unsigned pass = (unsigned)k.limits.size() - 1;
    GrStage stages[8] = {};
    bool last = false;
    ASSERT_TRUE(GrStageBuildPass((unsigned)k.ops.size(), k.ops.data(), k.flags.data(), pass, stageCount, stages,
                                 &last));
    // The count includes the terminator. It is asserted before the loop because the loop indexes
    // both lists by it; a failure ends this case and the next one still runs.
    ASSERT_EQ(k.records.size(), stageCount[pass]);
    EXPECT_EQ(k.last, last);
    for (size_t s = 0; s < k.records.size(); ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(k.records[s].colorOp, stages[s].colorOp);
        EXPECT_EQ(k.records[s].alphaOp, stages[s].alphaOp);
        EXPECT_EQ(k.records[s].texLayer, stages[s].texLayer);
        EXPECT_EQ(k.records[s].texFlags, stages[s].texFlags);
    }
}

const unsigned T = GR_TEXOPS;
const unsigned K = GR_TEXOP_KEEP;
const uint32_t W = GR_TEXFLAG_WIREFRAME;

} // namespace

TEST(GrStage, PackedPasses) {
    // With limit 2 a pass holds one layer and its terminator, so layer 1 moves to pass 1, where it
    // loads with op 0 and the terminator carries its 13 to the frame. Two layers of blend 3 share
    // a pass: load, 3, then 3 at the terminator. Two layers of blend 5 need a pass each, even with
    // room for eight records.
    const PackCase cases[] = {
        {"load and modulate in one pass", {0, 13}, {0, 0}, {3}, true, {{0, K, 0, 0}, {13, K, 1, 0}, {0, T, -1, 0}}},
        {"limit 2: first pass loads", {0, 13}, {0, 0}, {2}, false, {{0, K, 0, 0}, {0, T, -1, 0}}},
        {"limit 2: second pass blends with 13", {0, 13}, {0, 0}, {2, 2}, true, {{0, K, 1, 0}, {13, T, -1, 0}}},
        {"reversed-op load: the argument layer first",
         {0, 13},
         {0, 0x22},
         {8},
         true,
         {{13, K, 1, 0x22}, {13, K, 0, 0}, {0, T, -1, 0}}},
        {"one layer with its argument", {0}, {0x22}, {8}, true, {{13, K, 0, 0x22}, {0, T, -1, 0}}},
        {"argument stage after the textures",
         {0, 13, 13},
         {0, 0x22, 0x22},
         {8},
         true,
         {{13, K, 1, 0x22}, {13, K, 0, 0}, {13, K, 2, 0x22}, {13, K, -1, 0x22}, {0, T, -1, 0}}},
        {"argument stage waits: limit 3 after a reversed load",
         {0, 13, 13},
         {0, 0x22, 0x22},
         {3},
         false,
         {{13, K, 1, 0x22}, {13, K, 0, 0}, {0, T, -1, 0}}},
        {"wireframe layer ends the pass before it", {0, 13}, {0, W}, {8}, false, {{0, K, 0, 0}, {0, T, -1, 0}}},
        {"wireframe layer in a pass of its own", {0, 13}, {0, W}, {2, 8}, true, {{0, K, 1, W}, {13, T, -1, W}}},
        {"translucent blend 3 groups", {3, 3}, {0, 0}, {8}, true, {{0, K, 0, 0}, {3, K, 1, 0}, {3, T, -1, 0}}},
        {"blend 5 does not group: pass 0", {5, 5}, {0, 0}, {8}, false, {{0, 0, 0, 0}, {5, T, -1, 0}}},
        {"blend 5 does not group: pass 1", {5, 5}, {0, 0}, {2, 8}, true, {{0, 0, 1, 0}, {5, T, -1, 0}}},
        {"an ungroupable layer continues a loading pass", {0, 5}, {0, 0}, {8}, true,
         {{0, K, 0, 0}, {5, K, 1, 0}, {0, T, -1, 0}}},
        {"blend 11 loads the alpha", {11}, {0}, {8}, true, {{0, 0, 0, 0}, {11, T, -1, 0}}},
        {"carried bit reaches the later stages",
         {0, 13},
         {GR_TEXFLAG_CARRY, 0},
         {8},
         true,
         {{0, K, 0, GR_TEXFLAG_CARRY}, {13, K, 1, GR_TEXFLAG_CARRY}, {0, T, -1, GR_TEXFLAG_CARRY}}},
    };
    for (const PackCase& k : cases)
        CheckPack(k);
}

TEST(GrStage, LimitsWithReplayedPasses) {
    // Four modulated layers under every limit from 2 to 7: each pass is
    // rebuilt from the counts of the earlier ones and the passes together
    // draw every layer once, in order.
    const std::vector<unsigned> ops = {0, 13, 13, 13};
    const std::vector<uint32_t> flags(4, 0);
    for (unsigned limit = 2; limit <= 7; ++limit) {
        SCOPED_TRACE(limit);
        unsigned stageCount[GR_PASSES_MAX] = {};
        std::vector<int> drawn;
        // Both this flag and the pass number restart for each limit; the loop bound stops a packer
        // that never reports its last pass.
        bool last = false;
        unsigned pass = 0;
        for (; !last && pass < GR_PASSES_MAX; ++pass) {
            // Just this pass's entry is set to the limit; the earlier ones keep the counts
            // returned to them, which the replay depends on.
            stageCount[pass] = limit;
            GrStage stages[8] = {};
            ASSERT_TRUE(GrStageBuildPass(4, ops.data(), flags.data(), pass, stageCount, stages, &last));
            unsigned count = stageCount[pass];
            ASSERT_LE(count, limit);
            // The first pass replaces the frame and later ones multiply into it, which stands in
            // for the modulation that could not happen within one pass.
            EXPECT_EQ(pass ? 13u : 0u, stages[count - 1].colorOp);
            EXPECT_EQ(T, stages[count - 1].alphaOp);
            // The terminator is left out, as its layer of -1 would otherwise end up among the
            // drawn layers.
            for (unsigned s = 0; s + 1 < count; ++s) {
                drawn.push_back(stages[s].texLayer);
                // The first stage of a later pass loads its layer with 0 although the layer's op
                // is 13; that op has moved to the terminator.
                EXPECT_EQ(s ? 13u : 0u, stages[s].colorOp);
            }
        }
        EXPECT_TRUE(last);
        EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), drawn);
        // One record per pass goes to the terminator, so this is 4 / (limit - 1) rounded up: 4
        // passes for limit 2, 2 for limit 3 (5 / 2), 1 for limit 5 (7 / 4). The loop steps once
        // more after the last pass, so pass is the number of passes.
        EXPECT_EQ((4 + limit - 2) / (limit - 1), pass);
    }

    // Limit 1 holds nothing; a pass past the last does not exist; a replay
    // whose recorded count disagrees fails.
    unsigned stageCount[GR_PASSES_MAX] = {1};
    GrStage stages[8];
    bool last;
    EXPECT_FALSE(GrStageBuildPass(2, ops.data(), flags.data(), 0, stageCount, stages, &last));
    // Two layers and a terminator fill the three records of pass 0, so nothing is left for pass 1.
    unsigned whole[GR_PASSES_MAX] = {3, 8};
    EXPECT_FALSE(GrStageBuildPass(2, ops.data(), flags.data(), 1, whole, stages, &last));
    AssertCapture capture;
    // Four layers take five records with the terminator, so a recorded count of 6 cannot be
    // reproduced by the replay.
    unsigned wrong[GR_PASSES_MAX] = {6, 8};
    EXPECT_FALSE(GrStageBuildPass(4, ops.data(), flags.data(), 1, wrong, stages, &last));
    EXPECT_TRUE(capture.saw("(state.currentPass == state.pass) || (state.currentStage == "
                            "stageCount[state.currentPass])"));
}

TEST(GrStage, CompletedRecords) {
    // Reversed-op load of a diffuse-argument layer, then the texture layer,
    // then an identity layer, which draws only its constant argument.
    const unsigned ops[] = {0, 13, 13};
    const uint32_t flags[] = {0x10, 0x22, GR_TEXFLAG_TEXTURE_IDENTITY | 0x2 | 0x8};
    // These three arrays are indexed by layer, not by stage. Stage 0 draws layer 1 and so takes
    // -1, 4 and 6 from them, while stage 1 takes the values of layer 0. The 3 given for the
    // identity layer must not show up in its record.
    const int texArray[] = {0, -1, 3};
    const int texTransform[] = {-1, 4, -1};
    const int texIndex[] = {5, 6, -1};
    unsigned stageCount[GR_PASSES_MAX] = {8};
    GrStage stages[8];
    bool last;
    ASSERT_TRUE(GrStageBuildPass(3, ops, flags, 0, stageCount, stages, &last));
    // Completion works on the packed records and needs the count that packing returned, so it
    // comes second.
    GrStageCompletePass(stages, stageCount[0], texArray, texTransform, texIndex);
    struct {
        uint32_t argFlags;
        unsigned colorOp, alphaOp;
        int texLayer, texArray, texTransform;
    } expected[] = {
        {0x401, 13, K, 6, -1, 4},                      // layer 1, texture × diffuse
        {0x1, 13, K, 5, 0, -1},                        // layer 0 with the reversed op
        {0x4, 13, K, -1, GR_STAGE_NO_TEXARRAY, -1},    // identity: only its constant argument
        {0, 0, T, -1, GR_STAGE_NO_TEXARRAY, -1},
    };
    // Three layers and the terminator: layer 1 takes its argument in the stage that loads its
    // texture, so no separate argument stage is added.
    ASSERT_EQ(4u, stageCount[0]);
    for (unsigned s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(expected[s].argFlags, stages[s].argFlags);
        EXPECT_EQ(expected[s].colorOp, stages[s].colorOp);
        EXPECT_EQ(expected[s].alphaOp, stages[s].alphaOp);
        EXPECT_EQ(expected[s].texLayer, stages[s].texLayer);
        EXPECT_EQ(expected[s].texArray, stages[s].texArray);
        EXPECT_EQ(expected[s].texTransform, stages[s].texTransform);
        // Completion leaves the program unset in each record, the terminator included.
        EXPECT_EQ(DDI_INVALID_ID, stages[s].pixelProgram);
    }

    // A first stage without arguments loads the texture alone, colour and
    // alpha; a later stage without arguments passes the current alpha on.
    const unsigned blendOps[] = {11};
    const uint32_t none[] = {0};
    // A separate array is used because the first entry of stageCount now holds the count 4 instead
    // of a limit.
    unsigned count[GR_PASSES_MAX] = {8};
    ASSERT_TRUE(GrStageBuildPass(1, blendOps, none, 0, count, stages, &last));
    // Without an index table the record keeps the layer number itself, here 0.
    GrStageCompletePass(stages, count[0], texArray, texTransform, nullptr);
    EXPECT_EQ(0x3u, stages[0].argFlags);
    EXPECT_EQ(0u, stages[0].colorOp);
    EXPECT_EQ(0u, stages[0].alphaOp);
    EXPECT_EQ(0, stages[0].texLayer);
}

TEST(GrStage, ReversedOpsAndLoadCheck) {
    // Ops such as 0, 3, 6, 13 and 14 are their own reverse, 9 and 10 swap, as do 11 and 12, and
    // others lead to ops from 17 to 22, as 1 does to 18. Op 15 has no reverse, which GR_TEXOPS
    // reports.
    const unsigned reversed[16] = {0, 18, 17, 3, 20, 19, 6, 22, 21, 10, 9, 12, 11, 13, 14, GR_TEXOPS};
    for (unsigned op = 0; op < 16; ++op)
        EXPECT_EQ(reversed[op], GrStageReversedOp(op)) << op;
    // The answers fit the packed passes above: a single layer with blend 11 loads alpha in its
    // first stage, while passes opened for 3 or 13 keep it.
    struct {
        unsigned op;
        bool load;
    } cases[] = {{0, false}, {1, true}, {3, false}, {6, false}, {9, false}, {11, true}, {12, true},
                 {13, false}, {15, true}, {16, true}, {23, true}};
    for (auto& k : cases)
        EXPECT_EQ(k.load, CheckLoadOp(k.op)) << k.op;
}

TEST(GrStage, MaterialConstants) {
    TestLogLines log;
    unsigned index = GrMatConstLookup("grStageTestShiny", 1);
    // The first registration decides the register count: asking again with 3 returns the same
    // index, logs the mismatch and leaves the count at 1.
    EXPECT_EQ(index, GrMatConstLookup("grStageTestShiny", 3));
    EXPECT_EQ(index, GrMatConstLookup("grStageTestShiny", 3));
    EXPECT_EQ(1u, GrMatConstGetRegisterCount(index));
    EXPECT_TRUE(log.Saw(L"Constant grStageTestShiny already specified as 1 registers not 3."));
    // Names are compared case-sensitively; a new name gets the next index.
    unsigned other = GrMatConstFind("grstagetestshiny");
    EXPECT_NE(index, other);
    // Finding an unknown name registers it, so two new names in a row get neighbouring indices.
    EXPECT_EQ(other + 1, GrMatConstFind("grStageTestOther"));
    EXPECT_STREQ("grStageTestShiny", GrMatConstGetName(index));
    EXPECT_STREQ("", GrMatConstGetName(other + 1000));
}
