// Pets, professions and score columns: records kept per agent with their
// logged refusals, and the score data checked against its column mask and
// slice order before anything changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charclion.h"
#include "qv/char/cli/charclipet.h"
#include "qv/char/cli/charcliprof.h"
#include "qv/char/cli/charcliscore.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"

namespace {

// Calls the pet, profession and score handlers directly and reads the result back through the
// query functions of the character context. A refused call is checked from both sides: its log
// line appears, and the stored record keeps what it held before. Score data takes two steps,
// because the words are appended to a buffer first and a later call names the slice and column
// mask that divide them up.
class QvCharCliPet : public ::testing::Test {
protected:
    EventTestContext m_events;
};

// Copies one word of each cell in a column, slice by slice, into a vector, so that a test can
// compare the whole row at once. A column without cells gives an empty vector.
std::vector<uint32_t> PetTestRow(unsigned column, unsigned word) {
    TArray<uint32_t> out;
    CharCliGetScoreRow(column, word, &out);
    return std::vector<uint32_t>(out.begin(), out.end());
}

}  // namespace

TEST_F(QvCharCliPet, PetsAreKeptByAgentWithTheirNames) {
    TestLogLines log;
    PetAdd(30, 4, L"Rex", 1, 2, 0);
    PetAdd(20, 4, L"Fang", 3, 4, 1);
    // The second add for agent 30 must change nothing: the lookup below still finds owner 4, not
    // 5.
    PetAdd(30, 5, L"Other", 0, 0, 2);
    EXPECT_TRUE(log.Saw(L"PetAdd (agent 30, aiMode 2): Pet already added"));
    PetSetAiMode(30, 2);
    PetSetPair(30, 77);
    PetSetAiMode(99, 1);              // no pet: nothing
    PetRename(20, L"Fangs");
    PetRename(21, L"x");
    EXPECT_TRUE(log.Saw(L"PetRename (agent 21): Pet data not reported"));

    std::vector<std::wstring> names;
    CharPetInfo info;
    unsigned cursor = 0;
    // The walk goes in agent order, not in the order of adding: 20 was added after 30 but its name
    // comes first.
    while (CharCliFindAgentEntry(&cursor, &info))
        names.push_back(info.name);
    EXPECT_EQ((std::vector<std::wstring>{L"Fangs", L"Rex"}), names);
    ASSERT_EQ(1u, CharCliLookupAgentRecord(30, &info));
    EXPECT_EQ(4u, info.owner);
    EXPECT_EQ(2u, info.aiMode);
    EXPECT_EQ(77u, info.pairValue);

    // The release already removes the pet, so the PetRemove after it finds none and logs.
    CharCliOnPetRelease(30);
    EXPECT_EQ(0u, CharCliLookupAgentRecord(30, &info));
    PetRemove(30);
    EXPECT_TRUE(log.Saw(L"PetRemove (agent 30): Pet not added"));
    PetRemoveQuiet(20);
    EXPECT_TRUE(CharCliGetContext()->petTable.pets.empty());
}

TEST_F(QvCharCliPet, ProfessionsOfAgents) {
    EXPECT_EQ((uint32_t)PROFESSION_NONE, ProfessionGetPrimary(7));
    EXPECT_EQ((uint32_t)PROFESSION_NONE, CharCliGetSecondaryProfession(7));
    TestLogLines log;
    OnProfessionSecondaryBits(7, 6);
    EXPECT_TRUE(log.Saw(L"OnProfessionSecondaryBits (agent 7, secondaryBits 6): Agent not found in sort array"));
    // Agent 9 is stored before agent 7, so the lookups have to work for records that arrive out of
    // agent order.
    CharCliOnProfessionSet(9, 1, 2, 0);
    CharCliOnProfessionSet(7, 3, 4, 5);
    EXPECT_EQ(0u, CharCliFindSkillEntry3(7));
    OnProfessionSecondaryBits(7, 6);
    EXPECT_EQ(6u, CharCliFindSkillEntry3(7));
    EXPECT_EQ(1u, ProfessionGetValue(7));
    EXPECT_EQ(1u, ProfessionHas(7, 4));
    // Agent 7 has professions 3 and 4; the secondary bits 6 do not make it have profession 1.
    EXPECT_EQ(0u, ProfessionHas(7, 1));
    EXPECT_EQ(1u, ProfessionGetPrimary(9));
    ProfessionRemove(7);
    EXPECT_EQ(0u, ProfessionHas(7, 3));
    EXPECT_EQ(1u, CharCliGetContext()->professionArray.Count());
}

TEST_F(QvCharCliPet, ScoreHistoryAndSlices) {
    // Mask 0b101, 4 slices: columns 0 and 2 with 4 cells, column 1 empty.
    std::vector<uint32_t> words(24);
    // Each word holds its own index, so a cell shows where it came from. A cell has 3 words: word
    // w of slice s is at 3s + w for column 0 and at 12 + 3s + w for column 2, which gives 14, 17,
    // 20, 23 for word 2.
    for (unsigned i = 0; i < 24; ++i)
        words[i] = i;
    // Runs of 8 words cut through the 3-word cells, so the split of the data must not depend on
    // how it was delivered.
    for (unsigned i = 0; i < 24; i += 8)
        CharCliOnScoreDataAppend(8, words.data() + i);
    CharCliOnScoreHistory(4, 0x5);
    EXPECT_EQ(0u, CharCliGetContext()->accumScoreData.Count());
    EXPECT_EQ((std::vector<uint32_t>{0, 3, 6, 9}), PetTestRow(0, 0));
    EXPECT_EQ((std::vector<uint32_t>{14, 17, 20, 23}), PetTestRow(2, 2));
    EXPECT_TRUE(PetTestRow(1, 0).empty());
    unsigned cursor = 0;
    EXPECT_EQ(0u, CharCliGetScoreEntry(&cursor));
    EXPECT_EQ(1u, cursor);
    EXPECT_EQ(2u, CharCliGetScoreEntry(&cursor));
    // The 0 at the end looks the same as column 0, so the return value alone cannot end a loop.
    EXPECT_EQ(0u, CharCliGetScoreEntry(&cursor));
    EXPECT_EQ(3u, cursor);

    // Slice 4 grows every named column to 5 cells.
    const uint32_t slice[] = {100, 101, 102, 200, 201, 202};
    CharCliOnScoreDataAppend(6, slice);
    CharCliOnScoreHistoryUpdate(4, 0x6);
    EXPECT_EQ(5u, CharCliGetContext()->scoreTable.m_timeSliceCount);
    // Column 1 had no cells, so its four earlier slices are filled with 0 and the new word lands
    // at slice 4.
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 0, 0, 100}), PetTestRow(1, 0));
    EXPECT_EQ((std::vector<uint32_t>{14, 17, 20, 23, 202}), PetTestRow(2, 2));
    EXPECT_EQ(4u, PetTestRow(0, 0).size());

    // Refused whole: a slice out of order, words that do not fit the mask,
    // slices past the limit.
    TestLogLines log;
    // Slice 4 is already there and slice 6 would skip 5. Mask 0x3 needs 2 x 3 = 6 words, not 3. A
    // history of 2 slices and one column needs 6 words, not 5, and one of 0 slices needs none.
    struct {
        uint32_t slice, mask;
        unsigned words;
        bool history;
    } refused[] = {{4, 0x1, 3, false}, {6, 0x1, 3, false}, {5, 0x3, 3, false},
                   {2, 0x1, 5, true},  {0, 0x1, 1, true},  {CHAR_SCORE_SLICE_LIMIT + 1, 0, 0, true}};
    std::vector<uint32_t> data(8, 9);
    for (const auto& row : refused) {
        if (row.history)
            ScoreSetHistory(row.slice, row.mask, row.words, data.data());
        else
            ScoreAppendSlice(row.slice, row.mask, row.words, data.data());
        EXPECT_EQ(5u, CharCliGetContext()->scoreTable.m_timeSliceCount) << row.slice;
        EXPECT_EQ(100u, PetTestRow(1, 0).back());
    }
    EXPECT_TRUE(log.Saw(L"ScoreAppendSlice (slice 4): slice 5 expected; refused"));
    EXPECT_TRUE(log.Saw(L"ScoreSetHistory (2 slices, mask 0x1): 5 words, 6 expected; refused"));
}
