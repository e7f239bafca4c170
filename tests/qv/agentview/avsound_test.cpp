// Agent sounds: the impact choice (table, fallbacks, the model's keys for
// material 0), the bit drawn among several, the crowd window on the
// trigger clock, the whistle's value, the footstep keys, and the plays on
// the mute device (no handle kept for flags 0x41, scripted sounds released).
#include <gtest/gtest.h>

#include <string>

#include "base/rtl/file.h"
#include "base/rtl/random.h"
#include "engine/sound/sound.h"
#include "qv/agentview/avsound.h"
#include "qv/agentview/avtrigger.h"
#include "tests/engine/model/mdltest.h"

namespace {

std::wstring AvSoundTestPath(unsigned fileId) {
    wchar_t path[4];
    ArchiveFileIdToPath(fileId, path);
    return path;
}

class QvAvSoundModel : public MdlModelTest {
protected:
    void SetUp() override {
        MdlModelTest::SetUp();
        AvTriggerReset();
        AvSoundInitialize();
        SoundSetDevicePref(SOUND_DEVICE_MUTE);
        SoundInitialize(1);
    }
    void TearDown() override {
        SoundShutdown();
        SoundSetDevicePref(SOUND_DEVICE_DEFAULT);
        AvSoundShutdown();
        AvTriggerShutdown();
        MdlModelTest::TearDown();
    }
};

class QvAvSound : public ::testing::Test {
protected:
    void SetUp() override {
        AvTriggerReset();
        AvSoundInitialize();
    }
    void TearDown() override {
        AvSoundShutdown();
        AvTriggerShutdown();
    }
};

}  // namespace

TEST_F(QvAvSound, ImpactFileByMaterialAndSurface) {
    struct {
        unsigned material;
        uint32_t bit;
        unsigned file;                      // 0: nothing plays
    } cases[] = {
        {1, 0x1, 79815},   {1, 0x200, 79839},  {2, 0x20, 111855}, {3, 0x20, 111856}, {4, 0x80, 175300},
        {5, 0x100, 205634}, {6, 0x4, 205667},  {7, 0x1, 80405},   {7, 0x200, 79085},
        // Materials 8..14 always play their fallback.
        {8, 0x1, 111858},  {9, 0x4, 107746},  {10, 0x8, 111859}, {11, 0x10, 107738}, {12, 0x20, 111861},
        {13, 0x40, 107742}, {14, 0x200, 111860},
        // Material 0 without model sounds: material 3's row.
        {0, 0x1, 78959},   {0, 0x200, 79008},
        // A bit no row has: nothing for materials 1..7 and 0.
        {1, 0x400, 0},     {0, 0x400, 0},     {8, 0x400, 111858},
    };
    for (auto& c : cases) {
        wchar_t path[16];
        const wchar_t* file = AvSoundImpactFile(nullptr, c.material, c.bit, path);
        if (!c.file) {
            EXPECT_EQ(nullptr, file) << c.material << " " << c.bit;
            continue;
        }
        ASSERT_NE(nullptr, file) << c.material << " " << c.bit;
        EXPECT_EQ(AvSoundTestPath(c.file), file) << c.material << " " << c.bit;
    }
    EXPECT_EQ(78952u, AvSoundCrowdFile(2));
    EXPECT_EQ(35027u, AvSoundCrowdFile(7));
    EXPECT_EQ(0u, AvSoundCrowdFile(1));
    EXPECT_EQ(0u, AvSoundCrowdFile(9));
    EXPECT_EQ(0u, AvSoundTableFind(8, 0x1));
    const unsigned types[][2] = {{3, 9}, {4, 12}, {5, 13}, {6, 8}, {7, 10}, {8, 14}, {11, 11}, {13, 10}, {0, 3}, {12, 3}};
    for (auto& t : types)
        EXPECT_EQ(t[1], AvSoundMaterialOfType(t[0])) << t[0];
}

// With c bits set, the lowest is cleared (rand mod c) times.
TEST_F(QvAvSound, OneSetBitWithEqualChance) {
    const uint32_t targets = 0x1 | 0x4 | 0x100;
    const uint32_t byDraw[3] = {0x1, 0x4, 0x100};
    unsigned seen[3] = {0, 0, 0};
    for (unsigned seed = 1; seed <= 60; ++seed) {
        RandSeed(seed, seed * 7 + 1);
        const unsigned r = RandUnsigned() % 3;
        RandSeed(seed, seed * 7 + 1);
        EXPECT_EQ(byDraw[r], AvSoundPickBit(targets)) << seed;
        ++seen[r];
    }
    for (unsigned n : seen)
        EXPECT_GT(n, 5u);
    EXPECT_EQ(0x20u, AvSoundPickBit(0x20));
}

// Four periods of 1.5 s: more than 15 impacts in the window make the crowd
// possible; the window moves on; 12 quiet seconds start it from zero.
TEST_F(QvAvSound, CrowdWindowOnTheTriggerClock) {
    struct {
        float advance;                      // trigger clock step before the impacts
        unsigned impacts;
        unsigned total;                     // after them
        bool crowd;                         // the last one's answer
    } steps[] = {
        {0.0f, 15, 15, false},
        {1.0f, 1, 16, true},                // period 0 still
        {1.0f, 1, 17, true},                // period 1
        {4.0f, 1, 2, false},                // at 6 s: period 0 (16 impacts) has left
        {12.0f, 1, 1, false},               // after 12 quiet seconds: from zero
        {5.9f, 14, 15, false},
        {0.05f, 1, 16, true},
    };
    for (auto& s : steps) {
        AvTriggerUpdate(s.advance);
        bool crowd = false;
        for (unsigned i = 0; i < s.impacts; ++i)
            crowd = AvSoundCountImpact();
        EXPECT_EQ(s.total, AvSoundImpactTotal()) << s.advance;
        EXPECT_EQ(s.crowd, crowd) << s.advance;
    }
}

TEST_F(QvAvSound, WhistleValueAndFootstepKeys) {
    const float times[] = {0.3f, 1.0f, 2.5f, 0.1f};
    const int values[] = {100, 780, 2280, 100};
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(values[i], AvSoundWhistleValue(times[i])) << times[i];
    struct {
        unsigned tile, kind, foot;
        uint32_t key;
    } keys[] = {
        {1, 1, 0, 0xD5197425}, {1, 1, 1, 0xD51974AF}, {1, 10, 1, 0xD5198115}, {1, 5, 0, 0xD519618C},
        {1, 0, 0, 0xD5197636},              // step kind 0 is heard as 2
        {2, 1, 0, 0x3634EAA8}, {2, 1, 1, 0x3634EB32},
        {12, 1, 0, 0x3634EAA8}, {12, 1, 1, 0x3634EB32},     // 12 repeats 2
        {3, 1, 0, 0xD51B7425}, {11, 10, 1, 0xD5238115},
        {13, 1, 0, 0}, {1, 11, 0, 0}, {1, 1, 2, 0}, {0, 1, 0, 0},
    };
    for (auto& k : keys)
        EXPECT_EQ(k.key, AvSoundStepKey(k.tile, k.kind, k.foot)) << k.tile << " " << k.kind << " " << k.foot;
}

TEST_F(QvAvSoundModel, ModelSoundsFlagsAndPositions) {
    TestMdlFile f = Drawable();
    f.sounds = {L"impact.wav", L"own1.wav", L"step.wav", L"last.wav"};
    // Listed by key, as the model files list them.
    f.skeleton.keyedSounds = {{0, 0, 0x300F0AA8}, {1, 0, 0x301369CE}, {3, 0, 0x371374D6}, {2, 0, 0xD5197425}};
    HModel model = Create(f);
    ASSERT_TRUE(ModelIsReady(model));
    const MathVec3 at = {1, 2, 3};
    // Flags 0x41 ask for no handle: the sounds play on alone, none is
    // returned and no request is kept.
    AssertCapture asserts;
    const unsigned requests = SoundGetRequestCount();
    EXPECT_EQ(nullptr, AvSoundPlayModelSound(model, 0, &at, false));
    EXPECT_EQ(nullptr, AvSoundPlayModelSound(model, 0, &at, true));
    EXPECT_EQ(nullptr, AvSoundPlayFile(230128, &at, false));
    EXPECT_EQ(nullptr, AvSoundPlayEffect(0, &at, true));
    AvSoundPlayStep(model, 0, 1, 1, &at, false);
    AvSoundPlayGear(1, 0x200, &at, true);
    AvSoundPlayImpact(model, 0, 0x1 | 0x2, &at, 1.0f, true, false, false);
    AvSoundPlayWeaponSwing(2, 0x24, 7, &at, false);
    AvSoundPlayWhistle(1.0f, &at, &at, true);
    EXPECT_EQ(requests, SoundGetRequestCount());
    EXPECT_EQ(nullptr, AvSoundPlayModelSound(nullptr, 0, &at, false));
    EXPECT_EQ(0u, asserts.count());
    // Material 0: the first key of the bit, else 0x371374D6, else material 3.
    wchar_t path[16];
    const wchar_t* own = AvSoundImpactFile(model, 0, 0x1, path);
    ASSERT_NE(nullptr, own);
    EXPECT_NE(nullptr, wcsstr(own, L"own1.wav"));
    own = AvSoundImpactFile(model, 0, 0x2, path);
    ASSERT_NE(nullptr, own);
    EXPECT_NE(nullptr, wcsstr(own, L"last.wav"));
    HModel silent = Create(Drawable());
    EXPECT_EQ(AvSoundTestPath(78970), AvSoundImpactFile(silent, 0, 0x2, path));
    HandleClose(silent);
    EXPECT_EQ(AvSoundTestPath(79822), AvSoundImpactFile(model, 1, 0x4, path));
    HandleClose(model);
}
