// Animation choice: stanced ids, the tables' facts, the search order over
// stances and fallbacks, the choice cache, special sequences, state masks
// and the per-file cache with its idle purge.
#include <gtest/gtest.h>

#include <set>

#include "base/rtl/prop.h"
#include "base/rtl/rtltime.h"
#include "qv/agentview/avanim.h"
#include "support/testsupport.h"

namespace {

// A set over these sequence ids (sorted here, equal ids kept together).
AvAnimSet* AvAnimTestSet(const wchar_t* name, std::initializer_list<uint32_t> ids, bool special = false) {
    std::multiset<uint32_t> sorted(ids);
    TArray<uint32_t> list, keys;
    for (uint32_t id : sorted)
        list.Add(id);
    return AvAnimCacheGetNamed(name, list, keys, special);
}

void AvAnimTestDrop(AvAnimSet* set) {
    AvAnimCacheRelease(set);
    AvAnimCacheShutdown();
}

}  // namespace

TEST(QvAvAnim, AliasesAndTableFacts) {
    EXPECT_EQ(0xE000002Au, AvSeqAlias(1, 'u'));
    // The letters give 12 distinct digits.
    std::set<uint32_t> digits;
    for (const AvStance& stance : AV_STANCES)
        digits.insert(AvSeqAlias(0, stance.letter) + 0x20000000u);
    EXPECT_EQ(12u, digits.size());
    for (unsigned s = 0; s < AV_STANCE_COUNT; ++s) {
        EXPECT_EQ(s, AV_STANCES[s].preferences[0]) << s;
        std::set<unsigned> prefs(AV_STANCES[s].preferences, AV_STANCES[s].preferences + 8);
        EXPECT_EQ(8u, prefs.size()) << s;
    }
    for (unsigned i = 0; i < AV_SEQ_SPECIAL_COUNT; ++i) {
        EXPECT_EQ(4u, (AV_SEQ_SPECIAL[i] - 0x30000000u) % 23u) << i;
        if (i) {
            EXPECT_LT(AV_SEQ_SPECIAL[i - 1], AV_SEQ_SPECIAL[i]);
        }
    }
    // Every fallback row is found by its id; other ids have no fallback.
    for (const AvSeqFallbackRow& row : AV_SEQ_FALLBACK_TABLE) {
        EXPECT_EQ(row.sequence, AvSeqFallback(row.sequence, 0));
        EXPECT_EQ(row.fallback[0], AvSeqFallback(row.sequence, 1)) << std::hex << row.sequence;
        EXPECT_EQ(row.fallback[1], AvSeqFallback(row.sequence, 2)) << std::hex << row.sequence;
    }
    EXPECT_EQ(AV_SEQ_NONE, AvSeqFallback(0x12345678, 1));
    EXPECT_EQ(0x12345678u, AvSeqFallback(0x12345678, 0));
    AssertCapture capture;
    EXPECT_EQ(AV_SEQ_NONE, AvSeqFallback(0x337C96C1, 3));
    EXPECT_TRUE(capture.saw("attempt <= SEQ_FALLBACKS"));
    // Markers and rows of the animation table.
    EXPECT_EQ(0xFFFFFFFDu, AV_CHAR_ANIMATIONS[12].seqA);
    EXPECT_EQ(0x37316AC3u, AV_CHAR_ANIMATIONS[30].seqB);
    EXPECT_EQ(0x30213BC4u, AV_CHAR_ANIMATIONS[62].seqA);
    EXPECT_EQ(7u, AV_CHAR_ANIMATIONS[61].word7);
}

TEST(QvAvAnim, ChoiceOrderOverStancesAndFallbacks) {
    const uint32_t deathA = AV_CHAR_ANIMATIONS[44].seqA;   // first attempt in its own stance only
    ASSERT_EQ(1u, AV_CHAR_ANIMATIONS[44].word3 & 1);
    const uint32_t fallback1 = AvSeqFallback(deathA, 1);
    struct Case {
        const wchar_t* name;
        std::initializer_list<uint32_t> ids;
        unsigned stance, animation;
        uint32_t expected;
    } cases[] = {
        // Attempt 0 of animation 44 tries 'u' only: the 's' variant is
        // passed over and the first fallback is tried in every stance.
        {L"a.mdl", {AvSeqAlias(deathA, 's'), AvSeqAlias(fallback1, 'u')}, 0, 44, AvSeqAlias(fallback1, 'u')},
        {L"b.mdl", {AvSeqAlias(deathA, 's'), AvSeqAlias(fallback1, 's')}, 0, 44, AvSeqAlias(fallback1, 's')},
        // Animation 41 (no such bit) takes the preferred 's' at attempt 0.
        {L"c.mdl", {AvSeqAlias(fallback1, 's'), AvSeqAlias(fallback1, 'h')}, 0, 41, AvSeqAlias(fallback1, 's')},
        // Stance 'y' does not prefer 'p' or 'a': the rest by mask, lowest
        // stance first.
        {L"d.mdl", {AvSeqAlias(0x33E48DF5, 'a'), AvSeqAlias(0x33E48DF5, 'p')}, 10, 0, AvSeqAlias(0x33E48DF5, 'p')},
        // Sequence B when A and its fallbacks are missing.
        {L"e.mdl", {AvSeqAlias(0x33E3FEA7, 'u')}, 0, 5, AvSeqAlias(0x33E3FEA7, 'u')},
    };
    for (const Case& c : cases) {
        AvAnimSet* set = AvAnimTestSet(c.name, c.ids);
        uint32_t id = 0, index = 99;
        EXPECT_TRUE(AvAnimChoose(set, c.stance, c.animation, &id, &index)) << c.name;
        EXPECT_EQ(c.expected, id) << c.name;
        EXPECT_EQ((uint32_t)set->FindEntry(c.expected), index) << c.name;   // one sequence per id here
        AvAnimTestDrop(set);
    }
}

TEST(QvAvAnim, ChoiceCacheHoldsEntryZeroAndNothingFound) {
    // The only id is data entry 0: cached as 1, answered again from there.
    AvAnimSet* set = AvAnimTestSet(L"one.mdl", {AvSeqAlias(0x33E48DF5, 'u'), AvSeqAlias(0x33E48DF5, 'u')});
    uint32_t id = 0, index = 0;
    ASSERT_TRUE(AvAnimChoose(set, 0, 0, &id, &index));
    EXPECT_EQ(1u, set->m_choice[0]);
    EXPECT_LT(index, 2u);       // a random one of the two sequences
    EXPECT_TRUE(AvAnimChoose(set, 0, 0, &id, &index));
    EXPECT_EQ(AvSeqAlias(0x33E48DF5, 'u'), id);
    // Nothing for animation 12 (a marker): cached as nothing.
    EXPECT_FALSE(AvAnimChoose(set, 3, 12, &id, &index));
    EXPECT_EQ(AV_SEQ_NONE, id);
    EXPECT_EQ(0u, index);
    EXPECT_EQ(AvAnimSet::CHOICE_NOTHING, set->m_choice[3 + 12 * AV_STANCE_COUNT]);
    EXPECT_FALSE(AvAnimChoose(set, 3, 12, &id, &index));
    // Out of range asks log and answer nothing.
    EXPECT_FALSE(AvAnimChoose(set, 12, 0, &id, &index));
    EXPECT_FALSE(AvAnimChoose(set, 0, 63, &id, &index));
    AvAnimTestDrop(set);
}

TEST(QvAvAnim, StanceSequencesSpecialsAndMasks) {
    const uint32_t base = 0x31000000;
    AvAnimSet* set = AvAnimTestSet(L"stance.mdl", {AvSeqAlias(base, 'w'), AvSeqAlias(base, 'u'), 0x3036F616,
                                                   0x313AC9D1, 0x30000004}, true);
    uint32_t index = 99;
    // 'h' tries h, b (its second), w (its third), then u.
    ASSERT_TRUE(AvAnimFindStanceSequence(set, 3, base, &index));
    EXPECT_EQ(set->m_dataArray.Ptr()[set->FindEntry(AvSeqAlias(base, 'w'))].firstIndex, index);
    ASSERT_TRUE(AvAnimFindStanceSequence(set, 5, base, &index));    // t, s, r, then u
    EXPECT_EQ(set->m_dataArray.Ptr()[set->FindEntry(AvSeqAlias(base, 'u'))].firstIndex, index);
    EXPECT_FALSE(AvAnimFindStanceSequence(set, 3, base + 1, &index));
    EXPECT_EQ(0u, index);
    // Only ids of the special list count (0x30000004 passes the modulus).
    ASSERT_EQ(2u, set->m_specialArray.Count());
    uint32_t special = AvAnimRandomSpecial(set);
    EXPECT_TRUE(special == 0x3036F616u || special == 0x313AC9D1u);
    AvAnimTestDrop(set);
    AvAnimSet* plain = AvAnimTestSet(L"plain.mdl", {0x3036F616});
    EXPECT_EQ(AV_SEQ_NONE, AvAnimRandomSpecial(plain));
    AvAnimTestDrop(plain);

    struct { unsigned previous, animation; uint32_t set, clear; } masks[] = {
        {AV_ANIM_NONE, 55, 0x410, 0x20},
        {17, 3, 0, 0x8},            // animation 3 keeps 0x20
        {36, 41, 0x20, 0x21},
        {55, 0, 0, 0x430},
    };
    for (auto& m : masks) {
        uint32_t setMask = 1, clearMask = 1;
        AvAnimStateMasks(m.previous, m.animation, &setMask, &clearMask);
        EXPECT_EQ(m.set, setMask) << m.previous << " " << m.animation;
        EXPECT_EQ(m.clear, clearMask) << m.previous << " " << m.animation;
    }
}

class QvAvAnimCache : public ::testing::Test {
protected:
    void SetUp() override {
        m_context = PropContextCreate(PROP_CREATE_INTERACTIVE);
        PropContextSet(m_context);
        TimeEnableContextTime();
        TimeSetContextTime(TIME_FILETIME_2001, 1000);
        AvAnimCacheInitialize();
    }
    void TearDown() override {
        AvAnimCacheShutdown();
        TimeDisableContextTime();
        PropContextSet(nullptr);
        PropContextDestroy(m_context);
    }
    PropContext* m_context = nullptr;
};

TEST_F(QvAvAnimCache, SharedByFileNameAndPurgedWhenIdle) {
    unsigned before = AvAnimCacheCount();
    AvAnimSet* a = AvAnimTestSet(L"Models\\Ogre.mdl", {1, 2});
    AvAnimSet* b = AvAnimTestSet(L"models\\OGRE.MDL", {7});      // the file's set, not rebuilt
    EXPECT_EQ(a, b);
    EXPECT_EQ(2u, a->m_dataArray.Count());
    EXPECT_EQ(before + 1, AvAnimCacheCount());
    AvAnimCacheRelease(b);
    EXPECT_EQ(0u, AvAnimCacheIdleCount());
    AvAnimCacheRelease(a);
    EXPECT_EQ(1u, AvAnimCacheIdleCount());

    // Taken again while idle: in use once more.
    TimeAdvance(59000);
    a = AvAnimTestSet(L"models\\ogre.mdl", {});
    EXPECT_EQ(0u, AvAnimCacheIdleCount());
    AvAnimCacheRelease(a);      // idle from 60000 ms

    // The purge runs at most every 15 s and takes sets idle over 60 s.
    TimeAdvance(60000);
    AvAnimSet* other = AvAnimTestSet(L"other.mdl", {3});
    EXPECT_EQ(1u, AvAnimCacheIdleCount());      // exactly 60 s: kept
    TimeAdvance(14000);
    AvAnimCacheRelease(other);
    EXPECT_EQ(2u, AvAnimCacheIdleCount());      // within 15 s of the last purge
    TimeAdvance(1000);
    AvAnimSet* again = AvAnimTestSet(L"third.mdl", {4});
    EXPECT_EQ(1u, AvAnimCacheIdleCount());      // the ogre's set is gone
    EXPECT_EQ(before + 2, AvAnimCacheCount());
    AvAnimCacheRelease(again);
}
