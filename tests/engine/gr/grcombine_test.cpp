// Transform combiner: home and extra slots and the program for hand-made
// group lists, averaging and the world bounds after an update, an invalid
// instruction repaired by a rebuild, refused world transforms (NaN too) and
// transforms kept across a rebuild.
#include "engine/gr/grcombine.h"

#include <math.h>
#include <vector>

#include "engine/gr/grtrans.h"
#include "support/testsupport.h"
#include "tests/engine/gr/grtest.h"

namespace {

// One submodel's groups, written as lists of world indexes.
struct Groups {
    // The groups are flattened: counts holds one size per group and list holds the indexes of all
    // groups end to end. For {0}, {1}, {0, 1} that gives counts 1, 1, 2 and list 0, 1, 0, 1.
    std::vector<uint32_t> counts, list;
    GrBound bound = {};
    explicit Groups(std::initializer_list<std::initializer_list<uint32_t>> groups) {
        for (auto& g : groups) {
            counts.push_back((uint32_t)g.size());
            list.insert(list.end(), g.begin(), g.end());
        }
    }
    // The returned source only points into this object. The Groups must therefore outlive every
    // use of the source and must not be moved or resized in between. The bound is also passed by
    // address, so later edits to it reach a combiner already built from the source.
    GrCombinerSource Source() {
        GrCombinerSource s = {(unsigned)counts.size(), counts.data(), list.data(), (unsigned)list.size(), nullptr,
                              &bound};
        return s;
    }
};

std::vector<uint32_t> Words(const TArray<uint32_t>& a) {
    return std::vector<uint32_t>(a.begin(), a.end());
}

// Translation sits in column 3, indexed as [row][column]. Only those three elements change after
// the identity is set, so a caller that adds scale has to set the matching flags itself.
GrMatrix Translation(float x, float y, float z) {
    GrMatrix m;
    GrMatrixIdentity(&m);
    m.m[0][3] = x;
    m.m[1][3] = y;
    m.m[2][3] = z;
    return m;
}

// A program is four runs, each closed by this word: blends of 4, blends of 3, blends of 2, then
// copies. An instruction is the destination slot followed by its source slots, so "2, 0, 1"
// averages slots 0 and 1 into slot 2. An empty run is just the end word.
const uint32_t E = GR_COMBINE_END;

class GrCombine : public GrTest {};

TEST_F(GrCombine, SlotsAndProgramOfGroupLists) {
    struct Case {
        const char* name;
        std::vector<Groups> submodels;
        // worldToCombined gives the home slot of each world index. An index used alone lives in
        // the highest-numbered such group, and otherwise it may share a blend's slot. Indexes left
        // over get extra slots after the groups, highest index first: in the unused-index case, 4,
        // 3 and 1 go to slots 2, 3 and 4.
        std::vector<uint32_t> worldToCombined, program;
        // One slot per group over all submodels, plus the extra slots. The 3 and 4 blend case has
        // three groups and two extra slots for indexes 2 and 1, which makes 5. There the 4-blend
        // must run first, because it reads index 0 from slot 0, which the 3-blend then overwrites.
        unsigned slots;
    } cases[] = {
        {"single groups and their blend", {Groups{{0}, {1}, {0, 1}}}, {0, 1}, {E, E, 2, 0, 1, E, E}, 3},
        {"a lone blend: the higher index gets an extra slot", {Groups{{0, 1}}}, {0, 1}, {E, E, 0, 0, 1, E, E}, 2},
        {"only groups living in their own slots", {Groups{{0}}, Groups{{1}}}, {0, 1}, {E, E, E, E}, 2},
        // Group 2 uses index 0 alone again: it copies from index 0's home,
        // the highest-numbered single group.
        {"a repeated single group copies", {Groups{{0}, {1}}, Groups{{0}}}, {2, 1}, {E, E, E, 0, 2, E}, 3},
        // Indexes 3 and 4 share the blend's slot with index 0 and move out;
        // the unused index 1 still gets a slot of its own.
        {"an unused index", {Groups{{2}, {0, 2, 3, 4}}}, {1, 4, 0, 3, 2}, {1, 1, 0, 3, 2, E, E, E, E}, 5},
        {"blends of 3 and 4 in that order", {Groups{{0, 1, 2}, {0, 1, 2, 3}}, Groups{{3}}}, {0, 4, 3, 2},
         {1, 0, 4, 3, 2, E, 0, 0, 4, 3, E, E, E}, 5},
    };
    for (Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<GrCombinerSource> sources;
        // Iterates by reference because each source keeps pointers into its Groups; a copy made by
        // the loop would be gone before the build reads it.
        for (Groups& g : k.submodels)
            sources.push_back(g.Source());
        GrCombiner c;
        ASSERT_TRUE(IGrCombinerBuild(&c, (unsigned)sources.size(), sources.data(), 0x77));
        EXPECT_EQ(Words(c.m_worldToCombined), k.worldToCombined);
        EXPECT_EQ(Words(c.m_instruction), k.program);
        EXPECT_EQ(c.m_combinedTransform.Count(), k.slots);
        EXPECT_EQ(c.m_combinedBound.Count(), k.slots);
        // A fresh build is dirty, so the next update runs the program even if no transform has
        // been stored.
        EXPECT_TRUE(c.m_combinedDirty);
    }
}

TEST_F(GrCombine, NoGroupsAndUnusableGroupData) {
    {
        AssertCapture asserts;
        GrCombiner c;
        EXPECT_FALSE(IGrCombinerBuild(&c, 0, nullptr, 0));
        EXPECT_TRUE(asserts.saw("combinedTransformRange"));
        // A failed build still leaves four empty runs, a well-formed program that does nothing.
        // That is why the update below succeeds with no submodels and no output array.
        EXPECT_EQ(Words(c.m_instruction), (std::vector<uint32_t>{E, E, E, E}));
        EXPECT_TRUE(IGrCombinerUpdate(&c, 0, nullptr, sizeof(GrBound), 0));
    }
    // Group data read from files: logged and refused, never an assertion.
    uint32_t five[1] = {5}, zero[1] = {0}, two[1] = {2}, list[5] = {0, 1, 2, 3, 4};
    // Each row breaks one rule: a group blends 1 to 4 transforms, and the counts may not add up to
    // more than the list holds. In the last row the single group asks for 2 entries while the list
    // is said to have 1.
    struct {
        GrCombinerSource source;
        const wchar_t* line;
    } bad[] = {
        {{1, five, list, 5, nullptr, nullptr}, L"blends 5 transforms"},
        {{1, zero, list, 5, nullptr, nullptr}, L"blends 0 transforms"},
        {{1, two, list, 1, nullptr, nullptr}, L"names 2 transforms but lists 1"},
    };
    for (auto& k : bad) {
        TestLogLines log;
        GrCombiner c;
        EXPECT_FALSE(IGrCombinerBuild(&c, 1, &k.source, 0x5));
        EXPECT_TRUE(log.Saw(k.line));
        EXPECT_EQ(Words(c.m_instruction), (std::vector<uint32_t>{E, E, E, E}));
    }
}

TEST_F(GrCombine, UpdateAveragesAndCarriesBounds) {
    // Submodel 0: groups [0], [1], [0, 1], [0, 1, 2]; submodel 1: [2];
    // submodel 2: [1], which becomes index 1's home.
    Groups a{{0}, {1}, {0, 1}, {0, 1, 2}}, b{{2}}, d{{1}};
    a.bound.m_sphereRadius = 2.0f;
    b.bound.m_center = {1, 0, 0};
    b.bound.m_sphereRadius = 1.0f;
    b.bound.m_boxExtent = {1, 1, 1};
    d.bound.m_sphereRadius = 1.0f;
    GrCombinerSource sources[3] = {a.Source(), b.Source(), d.Source()};
    GrCombiner c;
    ASSERT_TRUE(IGrCombinerBuild(&c, 3, sources, 0));
    // Index 1's home is slot 5, so every use of it reads from there. Slot 3 averages 0, 5 and 4,
    // slot 2 averages 0 and 5, and slot 1 is copied from 5. Slots 0, 4 and 5 are homes and need no
    // instruction.
    EXPECT_EQ(Words(c.m_instruction), (std::vector<uint32_t>{E, 3, 0, 5, 4, E, 2, 0, 5, E, 1, 5, E}));

    GrMatrix t0 = Translation(3, 0, 0), t1 = Translation(0, 6, 0), t2 = Translation(0, 0, 9);
    // Scaling x alone makes the scale non-uniform, hence both flags. The blend with t0 must still
    // carry them.
    t1.m[0][0] = 2.0f;
    t1.flags = GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE;
    IGrCombinerStoreMatrix(&c, 0, &t0, 0);
    IGrCombinerStoreMatrix(&c, 1, &t1, 0);
    IGrCombinerStoreMatrix(&c, 2, &t2, 0);
    // One bound is written per submodel, in submodel order; the update is given the stride between
    // them in bytes.
    GrBound bounds[3];
    ASSERT_TRUE(IGrCombinerUpdate(&c, 3, bounds, sizeof(GrBound), 0));
    EXPECT_FALSE(c.m_combinedDirty);

    // Slot 1 is filled by a copy instruction, so it must match the stored matrix byte for byte,
    // flags included.
    EXPECT_EQ(memcmp(&c.m_combinedTransform[1], &t1, sizeof(GrMatrix)), 0);
    const GrMatrix& half = c.m_combinedTransform[2];
    EXPECT_EQ(half.m[0][0], (1.0f + 2.0f) * 0.5f);
    EXPECT_EQ(half.m[0][3], 3.0f * 0.5f);
    EXPECT_EQ(half.m[1][3], 6.0f * 0.5f);
    EXPECT_EQ(half.flags, GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE);
    const GrMatrix& third = c.m_combinedTransform[3];
    // The comparison is exact: sum first, then multiply by this constant. Reordering that
    // arithmetic in the combiner can change the last bit and fail here.
    EXPECT_EQ(third.m[0][0], (1.0f + 2.0f + 1.0f) * 0.33333334f);
    EXPECT_EQ(third.m[2][3], 9.0f * 0.33333334f);

    unsigned n;
    const GrSphere* spheres = IGrCombinerGetSpheres(&c, &n);
    // There is one sphere per slot, six in all, not one per submodel.
    ASSERT_EQ(n, 6u);
    EXPECT_EQ(spheres[0].x, 3.0f);
    EXPECT_EQ(spheres[0].radius, 2.0f);
    // The scaled slot is carried by the full matrix.
    EXPECT_EQ(spheres[5].y, 6.0f);
    // Submodel 2's radius of 1 is doubled by the x scale of 2 in index 1's matrix.
    EXPECT_NEAR(spheres[5].radius, 2.0f, 0.05f);
    // Submodel 1 is one translated group: its bound moves as it is.
    EXPECT_EQ(bounds[1].m_center.x, 1.0f);
    // The local centre (1, 0, 0) moved by index 2's translation (0, 0, 9) gives (1, 0, 9).
    EXPECT_EQ(bounds[1].m_center.z, 9.0f);
    EXPECT_EQ(bounds[1].m_boxExtent.y, 1.0f);
    // Submodel 0 encloses the spheres of its four groups.
    EXPECT_NEAR(bounds[0].m_center.x - bounds[0].m_boxExtent.x, 0.0f, 1e-4f);
    EXPECT_NEAR(bounds[0].m_center.x + bounds[0].m_boxExtent.x, 5.0f, 1e-4f);
    EXPECT_NEAR(bounds[0].m_center.y - bounds[0].m_boxExtent.y, -2.0f, 1e-4f);
    EXPECT_NEAR(bounds[0].m_center.y + bounds[0].m_boxExtent.y, 6.0f, 1e-4f);
    EXPECT_NEAR(bounds[0].m_center.z + bounds[0].m_boxExtent.z, 3.0f, 1e-4f);

    unsigned count;
    const GrMatrix* first = IGrCombinerGetSubmodelRange(&c, 1, &count);
    EXPECT_EQ(count, 1u);
    // Submodel 0's four groups take slots 0 to 3, so submodel 1 starts at slot 4.
    EXPECT_EQ(first, &c.m_combinedTransform[4]);
    // Nothing stored: the next update leaves the program alone but follows
    // the dynamic bounds.
    c.m_combinedTransform[2].m[0][3] = 100.0f;
    b.bound.m_center.x = 4.0f;
    ASSERT_TRUE(IGrCombinerUpdate(&c, 3, bounds, sizeof(GrBound), 0));
    EXPECT_EQ(c.m_combinedTransform[2].m[0][3], 100.0f);
    EXPECT_EQ(bounds[1].m_center.x, 4.0f);
}

TEST_F(GrCombine, InvalidInstructionIsLoggedAndRebuilt) {
    Groups a{{0}, {1}, {0, 1}};
    GrCombinerSource source = a.Source();
    GrCombiner c;
    ASSERT_TRUE(IGrCombinerBuild(&c, 1, &source, 0x1234));
    std::vector<uint32_t> good = Words(c.m_instruction);
    // The program is E, E, 2, 0, 1, E, E, so word 3 is the blend's first source. Only slots 0 to 2
    // exist. The log reports the position of the bad word itself, not the start of its instruction
    // at 2, and prints 40 as 00000028.
    c.m_instruction[3] = 40;   // a source slot past the table
    {
        TestLogLines log;
        GrBound bound;
        EXPECT_FALSE(IGrCombinerUpdate(&c, 1, &bound, sizeof(GrBound), 0x1234));
        EXPECT_TRUE(log.Saw(L"GrCombiner: Invalid combine instruction at 3 of 7 for model 0x1234"));
        EXPECT_TRUE(log.Saw(L"GrCombiner: All instructions: ffffffff ffffffff 00000002 00000028 00000001 "));
    }
    // Building again from the same source regenerates the program, which is how a caller recovers
    // after the update returns false.
    ASSERT_TRUE(IGrCombinerBuild(&c, 1, &source, 0x1234));
    EXPECT_EQ(Words(c.m_instruction), good);

    // Longer programs show the eight words from the bad one; a program cut
    // short is caught too.
    Groups big{{0, 1, 2, 3}, {0, 1, 2}, {4, 5}, {1}};
    source = big.Source();
    ASSERT_TRUE(IGrCombinerBuild(&c, 1, &source, 0x9));
    c.m_instruction[1] = 99;
    TestLogLines log;
    GrBound bound;
    EXPECT_FALSE(IGrCombinerUpdate(&c, 1, &bound, sizeof(GrBound), 0x9));
    EXPECT_TRUE(log.Saw(L"GrCombiner: Instructions: 00000063 "));
    ASSERT_TRUE(IGrCombinerBuild(&c, 1, &source, 0x9));
    // The rebuild just above makes the truncation the only defect. Three words leave a 4-blend
    // with its destination and two of its four sources, and no end word.
    c.m_instruction.Truncate(3);
    EXPECT_FALSE(IGrCombinerUpdate(&c, 1, &bound, sizeof(GrBound), 0x9));
}

TEST_F(GrCombine, RefusedWorldTransforms) {
    Groups a{{0}};
    GrCombinerSource source = a.Source();
    GrCombiner c;
    ASSERT_TRUE(IGrCombinerBuild(&c, 1, &source, 0x42));
    // NaN compares false with everything, so the combiner's range check has to accept only values
    // proven inside the limit; a check that refuses values found outside would let NaN through.
    const float inf = INFINITY, nan = NAN;
    struct {
        const char* name;
        int row, col;
        float value;
        bool refused;
    } cases[] = {
        {"translation just inside", 0, 3, 999999.9f, false},
        {"translation of exactly 1000000", 1, 3, 1000000.0f, true},
        {"negative translation", 2, 3, -1000000.0f, true},
        {"infinite row", 1, 1, inf, true},
        {"NaN row", 2, 0, nan, true},
        {"NaN translation", 0, 3, nan, true},
    };
    IGrCombinerResetRefusalLog();   // an earlier run of the test used the count
    TestLogLines log;
    unsigned refusals = 0;
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        GrMatrix m = Translation(1, 2, 3);
        m.m[k.row][k.col] = k.value;
        IGrCombinerStoreMatrix(&c, 0, &m, 0x42);
        const GrMatrix* stored = IGrCombinerGetWorldTransform(&c, 0);
        GrMatrix identity;
        GrMatrixIdentity(&identity);
        // A refused matrix is replaced by the identity. The first case leaves a real translation
        // in the slot, so the second one shows that the old transform is not kept.
        EXPECT_EQ(memcmp(stored, k.refused ? &identity : &m, sizeof(GrMatrix)), 0);
        refusals += k.refused;
    }
    EXPECT_TRUE(log.Saw(L"Bad transform (index 0) set on model 0x42. (1.000000, 1.000000, 1.000000)"));
    EXPECT_TRUE(log.Saw(L"(1.000000, 0.000000, 0.000000, 1.000000)"));
    // Only the first 8 refusals of the run are logged.
    GrMatrix distant = Translation(2e6f, 0, 0);
    // The table made 5 refusals, so this loop adds 7 for a total of 12, past the logging limit of
    // 8.
    while (refusals++ < 12)
        IGrCombinerStoreMatrix(&c, 0, &distant, 0x42);
    log.Saw(L"");
    unsigned logged = 0;
    for (const std::wstring& line : log.lines)
        logged += line.find(L"Bad transform") != std::wstring::npos;
    EXPECT_EQ(logged, 8u);

    // Through the world stack, and back onto it.
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    MathVec3 v = {5, 6, 7};
    GrTransformTranslate(GR_TRANSFORM_WORLD, &v);
    IGrCombinerStoreWorldTransform(&c, 0, 0x42);
    // Clearing the stack ensures that the 6 read back below can only have come from the combiner.
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    IGrCombinerSetWorldToCombined(&c, 0);
    EXPECT_EQ(GrTransformGetMatrix(GR_TRANSFORM_WORLD)->m[1][3], 6.0f);
    AssertCapture asserts;
    // The model has a single world index, so index 1 is out of range and must assert.
    IGrCombinerStoreMatrix(&c, 1, &distant, 0x42);
    EXPECT_TRUE(asserts.saw("index < m_worldToCombined.Count()"));
}

TEST_F(GrCombine, TransformsKeptAcrossRebuild) {
    Groups before{{0}, {1}, {2}}, after{{1}, {0}};
    GrCombinerSource source = before.Source();
    GrCombiner c;
    ASSERT_TRUE(IGrCombinerBuild(&c, 1, &source, 0));
    for (unsigned w = 0; w < 3; ++w) {
        // Index w gets x = w + 1, so each value is distinct and none can be mistaken for the
        // identity's 0.
        GrMatrix m = Translation((float)w + 1, 0, 0);
        IGrCombinerStoreMatrix(&c, w, &m, 0);
    }
    // The save has to come before the build and the restore after it, since the build lays the
    // slots out anew. Transforms are matched by world index, not by slot: index 0 moves from slot
    // 0 to slot 1 and index 1 the other way.
    IGrCombinerSaveTransforms(&c);
    source = after.Source();
    ASSERT_TRUE(IGrCombinerBuild(&c, 1, &source, 0));
    IGrCombinerRestoreTransforms(&c);
    EXPECT_TRUE(c.m_combinedDirty);
    EXPECT_EQ(IGrCombinerGetWorldTransform(&c, 0)->m[0][3], 1.0f);
    EXPECT_EQ(IGrCombinerGetWorldTransform(&c, 1)->m[0][3], 2.0f);
    EXPECT_EQ(c.m_combinedTransform[0].m[0][3], 2.0f);   // index 1 now lives in slot 0

    GrCombiner copy;
    // The copy has never been built itself; it receives the program, the slot mapping and the
    // stored transforms from c.
    ASSERT_TRUE(IGrCombinerCopy(&copy, &c));
    EXPECT_EQ(Words(copy.m_instruction), Words(c.m_instruction));
    EXPECT_EQ(IGrCombinerGetWorldTransform(&copy, 1)->m[0][3], 2.0f);
}

} // namespace
