// Attributes: raises and lowers predicted at once and confirmed in order,
// sequences reused last first, points clamped into the pending changes,
// costs by profession, the list following the professions and chapters,
// and the refusal of what a broken server sends.  Professions are set as
// their messages set them; attributes are found by property in the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "qv/char/chardata.h"
#include "qv/char/cli/charcliattrib.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliprof.h"
#include "qv/const/constattrib.h"
#include "qv/mission/cli/missioncli.h"
#include "support/testsupport.h"
#include "tests/engine/agent/agenttest.h"

namespace {

// The first attribute of the profession that is (or is not) primary.
uint32_t AttribTestFind(uint32_t profession, bool primary) {
    unsigned cursor = 0;
    for (uint32_t a; (a = ConstAttribFindByProfession(profession, &cursor)) < CHAR_ATTRIBS;)
        if ((ConstAttribIsPrimary(a) != 0) == primary)
            return a;
    return CHAR_ATTRIBS;
}

// A profession of the first chapters that has a primary attribute.
uint32_t AttribTestProfession(unsigned skip) {
    for (uint32_t p = 1; p < PROFESSION_NONE; ++p)
        if (ProfessionGetChapter(p) == 0 && AttribTestFind(p, true) < CHAR_ATTRIBS &&
            AttribTestFind(p, false) < CHAR_ATTRIBS && skip-- == 0)
            return p;
    return 0;
}

class QvCharCliAttrib : public AgentTest {
protected:
    void SetUp() override {
        AgentTest::SetUp();
        m_primary = AttribTestProfession(0);
        m_secondary = AttribTestProfession(1);
        ASSERT_NE(0u, m_secondary);
        ProfessionSet(kAgent, m_primary, m_secondary, 0);
        AttribStateCreate(kAgent, 100, 7);
        AttribRevalidate(kAgent);
        m_attrib = AttribTestFind(m_primary, false);
    }
    const AttribEntry& Entry(uint32_t attrib) { return *CharCliGetAttribute(kAgent, attrib); }
    std::vector<uint32_t> List() {
        std::vector<uint32_t> ids;
        unsigned cursor = 0;
        while (const AttribEntry* e = CharCliGetAttributes(kAgent, &cursor))
            ids.push_back(e->attribId);
        return ids;
    }

    static const uint32_t kAgent = 12;
    uint32_t m_primary = 0, m_secondary = 0, m_attrib = 0;
};

}  // namespace

TEST_F(QvCharCliAttrib, RaisesArePredictedAndSequencesReusedLastFirst) {
    const int32_t cost0 = (int32_t)CharDataAttribPointsNextRank(0);
    const int32_t cost1 = (int32_t)CharDataAttribPointsNextRank(1);
    TestLogLines log;
    AttribRaise(kAgent, m_attrib);
    AttribRaise(kAgent, m_attrib);
    EXPECT_EQ(2, Entry(m_attrib).baseValue);
    EXPECT_EQ(2, Entry(m_attrib).value);
    EXPECT_EQ(100 - cost0 - cost1, CharCliGetAttributePoints(kAgent));
    EXPECT_TRUE(log.Saw(L"Character message 0x10 not sent"));
    AttribState* state = &CharCliGetContext()->attribState.records[0];
    ASSERT_EQ(2u, state->mods.size());
    EXPECT_EQ(0u, state->mods[0].sequence);
    EXPECT_EQ(1u, state->mods[1].sequence);

    // Confirming takes the prediction back; the server's values follow.
    AttribConfirm(kAgent, 0);
    AttribConfirm(kAgent, 1);
    EXPECT_EQ(100, CharCliGetAttributePoints(kAgent));
    EXPECT_EQ((std::vector<uint32_t>{0, 1}), state->freeSequences);
    AttribSetOne(kAgent, m_attrib, 2, 3);
    AttribRaise(kAgent, m_attrib);
    EXPECT_EQ(1u, state->mods[0].sequence);
    EXPECT_EQ(3, Entry(m_attrib).baseValue);
    EXPECT_EQ(4, Entry(m_attrib).value);

    // Lowering refunds; at 0 nothing happens.
    AttribSetAll(kAgent, 0, nullptr, nullptr, nullptr);       // drops the pending raise
    EXPECT_TRUE(state->mods.empty());
    EXPECT_EQ(0, Entry(m_attrib).baseValue);
    AttribLower(kAgent, m_attrib);
    EXPECT_TRUE(state->mods.empty());
    const int32_t base[] = {1}, value[] = {1};
    AttribSetAll(kAgent, 1, &m_attrib, base, value);
    AttribLower(kAgent, m_attrib);
    EXPECT_EQ(0, Entry(m_attrib).baseValue);
    EXPECT_EQ(100 + (int32_t)CharDataAttribPointsForRank(1), CharCliGetAttributePoints(kAgent));
    EXPECT_TRUE(log.Saw(L"Character message 0x0E not sent"));
}

TEST_F(QvCharCliAttrib, PointsAreClampedIntoThePendingChange) {
    AttribSetPointsAvail(kAgent, 5);
    AttribSetOne(kAgent, m_attrib, 7, 7);
    const int32_t cost = Entry(m_attrib).raiseCost;
    ASSERT_GT(cost, 3);
    AttribSetPointsAvail(kAgent, cost);
    AttribRaise(kAgent, m_attrib);
    EXPECT_EQ(0, CharCliGetAttributePoints(kAgent));
    AttribSetPointsAvail(kAgent, 3);
    EXPECT_EQ(0, CharCliGetAttributePoints(kAgent));
    EXPECT_EQ(-3, CharCliGetContext()->attribState.records[0].mods[0].deltaPoints);
    // Not enough points: nothing.
    AttribRaise(kAgent, m_attrib);
    EXPECT_EQ(1u, CharCliGetContext()->attribState.records[0].mods.size());
}

TEST_F(QvCharCliAttrib, CostsAndListFollowTheProfessions) {
    const uint32_t primaryOwn = AttribTestFind(m_primary, true);
    const uint32_t secondaryOwn = AttribTestFind(m_secondary, false);
    const uint32_t secondaryPrimary = AttribTestFind(m_secondary, true);
    const uint32_t foreign = AttribTestFind(AttribTestProfession(2), false);
    std::vector<uint32_t> list = List();
    auto has = [&](uint32_t a) { return std::find(list.begin(), list.end(), a) != list.end(); };
    EXPECT_TRUE(has(primaryOwn));
    EXPECT_TRUE(has(m_attrib));
    EXPECT_TRUE(has(secondaryOwn));
    EXPECT_FALSE(has(secondaryPrimary));     // never added
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
    EXPECT_GT(Entry(primaryOwn).raiseCost, 0);
    EXPECT_GT(Entry(secondaryOwn).raiseCost, 0);

    // The server may still name the others: they cannot be raised.
    AttribSetOne(kAgent, secondaryPrimary, 0, 0);
    AttribSetOne(kAgent, foreign, 0, 0);
    EXPECT_EQ(-1, Entry(secondaryPrimary).raiseCost);
    EXPECT_EQ(-1, Entry(foreign).raiseCost);
    list = List();
    EXPECT_FALSE(has(foreign));               // revalidated away at level 0

    // The secondary profession changes: its attributes at 0 go, one with a
    // level stays.
    AttribSetOne(kAgent, secondaryOwn, 2, 2);
    ProfessionSet(kAgent, m_primary, AttribTestProfession(2), 0);
    AttribRevalidate(kAgent);
    list = List();
    EXPECT_TRUE(has(secondaryOwn));
    unsigned cursor = 0;
    for (uint32_t a; (a = ConstAttribFindByProfession(m_secondary, &cursor)) < CHAR_ATTRIBS;)
        EXPECT_EQ(a == secondaryOwn, has(a)) << a;
    EXPECT_TRUE(has(foreign));                // the new secondary's
}

TEST_F(QvCharCliAttrib, BrokenServerMessagesAreRefused) {
    TestLogLines log;
    AttribStateCreate(kAgent, 5, 5);
    EXPECT_EQ(100, CharCliGetAttributePoints(kAgent));
    AttribSetOne(kAgent, CHAR_ATTRIBS, 1, 1);
    const uint32_t bad[] = {m_attrib, 60};
    const int32_t values[] = {4, 4};
    AttribSetAll(kAgent, 2, bad, values, values);
    EXPECT_EQ(0, Entry(m_attrib).baseValue);
    AttribSetPointsAvail(99, 4);
    AttribSetOne(99, m_attrib, 1, 1);
    EXPECT_TRUE(log.Saw(L"already has an attribute state"));
    EXPECT_TRUE(log.Saw(L"attrib 51): no such attribute"));
    EXPECT_TRUE(log.Saw(L"attrib 60): no such attribute"));
    EXPECT_TRUE(log.Saw(L"AttribSetPointsAvail (agent 99): no attribute state"));

    // A confirmation out of order, or with nothing pending, undoes every
    // prediction and leaves the state consistent.
    AttribRaise(kAgent, m_attrib);
    AttribRaise(kAgent, m_attrib);
    AttribConfirm(kAgent, 1);
    EXPECT_TRUE(log.Saw(L"not the oldest pending change"));
    EXPECT_EQ(0, Entry(m_attrib).baseValue);
    EXPECT_EQ(100, CharCliGetAttributePoints(kAgent));
    AttribConfirm(kAgent, 0);
    EXPECT_EQ(100, CharCliGetAttributePoints(kAgent));
    AttribRaise(kAgent, m_attrib);
    EXPECT_EQ(1, Entry(m_attrib).baseValue);

    AttribStateRemove(kAgent);
    AttribConfirm(kAgent, 0);                 // no state: nothing
    EXPECT_TRUE(CharCliGetContext()->attribState.records.empty());
}
