// Observer mode's rules: the category of a game by kind and sub-kind (kind
// 10 and more in category 13 titled text 3, no name read past the ten),
// the category titles, the picker's shuffle exactly as stated under a
// scripted generator, fresh keys before the history, excluded keys never
// picked (every category collapsed: nothing), a history of the current
// game alone giving 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/rtl/random.h"
#include "engine/text/text.h"
#include "qv/const/constobserve.h"
#include "qv/ui/game/observe/obcontext.h"
#include "qv/ui/game/observe/obgamecategory.h"
#include "qv/ui/game/observe/obgameselect.h"

namespace {

// The generator's draws after a seed, without disturbing a later reseed.
std::vector<unsigned> Draws(unsigned w, unsigned z, unsigned n) {
    RandSeed(w, z);
    std::vector<unsigned> d;
    for (unsigned i = 0; i < n; ++i)
        d.push_back(RandUnsigned());
    RandSeed(w, z);
    return d;
}

}  // namespace

TEST(QvUiObserveRules, CategoriesAndTitles) {
    struct {
        uint32_t kind, subKind;
        unsigned category;
    } cases[] = {{0, 1, 0},  {0, 24, 0}, {0, 0, 10}, {0, 25, 12}, {0, 90, 12}, {1, 0, 7},  {2, 5, 3},
                 {3, 0, 4},  {4, 0, 5},  {5, 0, 8},  {6, 0, 9},   {7, 0, 6},   {8, 0, 2},  {9, 0, 1},
                 {10, 0, 13}, {0xFFFFFFFFu, 3, 13}};
    for (const auto& k : cases)
        EXPECT_EQ(k.category, ObGameGetCategory(k.kind, k.subKind)) << k.kind << "/" << k.subKind;
    EXPECT_EQ(std::wstring(TextEncodeId(2663)), ObGameGetCategoryTitle(0, 0, 3));
    EXPECT_EQ(std::wstring(TextEncodeId(3)), ObGameGetCategoryTitle(13, 10, 0)) << "no name past the ten";
    EXPECT_EQ(std::wstring(TextEncodeId(ConstObserveGetCategoryName(4))), ObGameGetCategoryTitle(5, 4, 0));
    const unsigned text0 = ConstObserveGetCategoryText(0);
    const std::wstring sub0 = ObGameGetCategoryTitle(10, 0, 0);
    if (text0 == 100298)
        EXPECT_EQ(std::wstring(TextEncodeIdArgs(2670, (unsigned)TEXT_PARAM_NUM1, 0u, 0u)), sub0);
    else
        EXPECT_EQ(std::wstring(TextEncodeId(text0)), sub0);
}

TEST(QvUiObserveRules, ShuffleExactlyAsStated) {
    uint32_t keys[] = {11, 22, 33, 44, 55};
    uint32_t expect[] = {11, 22, 33, 44, 55};
    const std::vector<unsigned> d = Draws(1234, 5678, 5);
    for (unsigned i = 0; i < 5; ++i)
        std::swap(expect[4 - i], expect[d[i] % 5]);
    ObGamePickerShuffle(keys, 5);
    EXPECT_TRUE(std::equal(keys, keys + 5, expect));
}

TEST(QvUiObserveRules, PickerFreshHistoryExcludedAndAlone) {
    ObGamePickerReset();
    const uint32_t candidates[] = {7, 8, 9};
    RandSeed(99, 100);
    ObGamePickerSetCandidates(candidates, 3);
    ObGamePickerState s = ObGamePickerGetState();
    ASSERT_EQ(3u, s.fresh.size());
    // Fresh keys in their shuffled order, each once.
    std::vector<uint32_t> picked;
    for (unsigned i = 0; i < 3; ++i)
        picked.push_back(ObGamePickerNext());
    std::vector<uint32_t> sorted = picked;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ((std::vector<uint32_t>{7, 8, 9}), sorted);
    EXPECT_EQ(picked, ObGamePickerGetState().history);
    // Then from the history, never the current key twice in a row.
    uint32_t last = picked.back();
    for (unsigned i = 0; i < 6; ++i) {
        const uint32_t next = ObGamePickerNext();
        EXPECT_NE(0u, next);
        EXPECT_NE(last, next);
        last = next;
    }
    // Every category collapsed: everything excluded, nothing picked.
    ObGamePickerSetExcluded(candidates, 3);
    EXPECT_EQ(0u, ObGamePickerNext());
    EXPECT_EQ(0u, ObGamePickerNext());
    // A candidate that left: gone from the history too.
    ObGamePickerSetExcluded(nullptr, 0);
    const uint32_t two[] = {7, 9};
    ObGamePickerSetCandidates(two, 2);
    for (uint32_t k : ObGamePickerGetState().history)
        EXPECT_NE(8u, k);
    // One game in the history that is the current game: 0.
    ObGamePickerReset();
    const uint32_t one[] = {5};
    ObGamePickerSetCandidates(one, 1);
    EXPECT_EQ(5u, ObGamePickerNext());
    EXPECT_EQ(0u, ObGamePickerNext());
    ObGamePickerReset();
}
