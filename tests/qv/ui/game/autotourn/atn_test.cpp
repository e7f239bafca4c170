// The automated tournament window's rules: the remembered instances keyed
// by any tournament id (the largest ids included), the tournament state,
// the generated name's month table, the instance shown, the list order,
// neutral text for unknown types and periods, the party order list behind
// value preference 0 (one copy, reached through GmGetTypeIndexList), and
// the rows of an instance's parties as matches or plainly.
#include <gtest/gtest.h>

#include <vector>

#include "qv/ui/game/autotourn/atncontext.h"
#include "qv/ui/game/autotourn/atnmain.h"
#include "qv/ui/game/autotourn/atnviewparties.h"
#include "qv/ui/game/gmcontext.h"
#include "support/testsupport.h"

namespace {

// The game-UI context may exist already (another suite's); this suite
// makes its own tournament context when there is none.
class QvAutoTourn : public ::testing::Test {
protected:
    void SetUp() override {
        if (!AtnContextExists()) {
            AtnContextCreate();
            m_made = true;
        }
        AtnContextReset();
    }
    void TearDown() override {
        AtnContextReset();
        if (m_made)
            AtnContextDestroy();
    }
    bool m_made = false;
};

}  // namespace

TEST_F(QvAutoTourn, RememberedInstancesTakeAnyId) {
    const uint32_t ids[] = {1, 5, 64, 0x7FFFFFFFu, 0xFFFFFFFFu};
    for (uint32_t id : ids)
        AtnContextSetInstance(id, id % 7 + 1);
    for (uint32_t id : ids)
        EXPECT_EQ(id % 7 + 1, AtnContextGetInstance(id)) << id;
    EXPECT_EQ(0u, AtnContextGetInstance(2));
    EXPECT_EQ(5u, AtnContextCount());
    AtnContextSetInstance(5, 0);
    EXPECT_EQ(0u, AtnContextGetInstance(5));
    AtnContextReset();
    EXPECT_EQ(0u, AtnContextCount());
    EXPECT_EQ(0u, AtnContextGetInstance(0xFFFFFFFFu));
}

TEST_F(QvAutoTourn, StateNameInstanceAndOrder) {
    const struct {
        uint32_t period, limit, progress, state;
    } states[] = {{1, 5, 3, 0}, {0, 5, 0, 1}, {2, 5, 3, 2}, {3, 5, 5, 3}, {4, 5, 9, 3}};
    for (const auto& k : states)
        EXPECT_EQ(k.state, AtnTournamentState(k.period, k.limit, k.progress)) << k.period << " " << k.progress;

    AtnNameParts parts = {};
    ASSERT_TRUE(AtnGeneratedNameParts(1, 3, &parts));
    EXPECT_EQ(10660u, parts.a);
    EXPECT_EQ(88057u, parts.q);
    EXPECT_EQ(10666u, parts.qArgs[0]);
    EXPECT_EQ(41564u, parts.qArgs[1]);
    EXPECT_EQ(39732u, parts.qArgs[2]);
    EXPECT_EQ(10690u, parts.p);
    for (unsigned month : {0u, 13u}) {
        ASSERT_TRUE(AtnGeneratedNameParts(1, month, &parts));
        for (unsigned id : {parts.a, parts.qArgs[0], parts.qArgs[1], parts.qArgs[2], parts.p})
            EXPECT_EQ(10666u, id) << month;
    }
    ASSERT_TRUE(AtnGeneratedNameParts(0, 7, &parts));
    EXPECT_EQ(76871u, parts.a);
    EXPECT_EQ(76873u, parts.q);
    EXPECT_EQ(76875u, parts.p);
    TestLogLines log;
    EXPECT_FALSE(AtnGeneratedNameParts(2, 3, &parts));
    EXPECT_EQ((unsigned)ATN_TEXT_NONE, AtnTypeText(7));
    EXPECT_EQ((unsigned)ATN_TEXT_NONE, AtnPeriodText(6));
    EXPECT_TRUE(log.Saw(L"period 6 shown as none"));
    EXPECT_EQ(61748u, AtnTypeText(1));
    EXPECT_EQ(59879u, AtnPeriodText(5));

    const struct {
        uint32_t remembered, count, player, shown;
    } instances[] = {{2, 3, 1, 2}, {3, 3, 1, 1}, {3, 3, 0, 1}, {0, 3, 2, 2}, {0, 0, 0, 1}};
    for (const auto& k : instances)
        EXPECT_EQ(k.shown, AtnChooseInstance(k.remembered, k.count, k.player)) << k.remembered << "/" << k.count;

    std::vector<AtnListKey> keys = {{9, 500}, {4, 700}, {7, 500}, {2, 900}, {3, 500}};
    AtnSortList(&keys);
    const uint32_t order[] = {3, 7, 9, 4, 2};
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_EQ(order[i], keys[i].id) << i;
}

TEST_F(QvAutoTourn, PartyOrderListIsOneTable) {
    const GmTypeIndex* list = nullptr;
    unsigned count = 0;
    ASSERT_TRUE(GmGetTypeIndexList(0, &list, &count));
    ASSERT_EQ(2u, count);
    EXPECT_EQ(1u, list[0].clientValue);
    EXPECT_EQ(0u, list[0].storedValue);
    EXPECT_EQ(0u, list[1].clientValue);
    EXPECT_EQ(1u, list[1].storedValue);
    const GmTypeIndex* direct = nullptr;
    AtnGetDefaultList(0, &direct, &count);
    EXPECT_EQ(list, direct);
    const GmTypeIndex* kept = direct;
    unsigned keptCount = 77;
    AtnGetDefaultList(1, &kept, &keptCount);
    EXPECT_EQ(direct, kept);
    EXPECT_EQ(77u, keptCount);
}

TEST_F(QvAutoTourn, RowsPairMutualOpponents) {
    using Rows = std::vector<std::pair<unsigned, unsigned>>;
    auto rows = [](const std::vector<AtnParty>& parties, unsigned category, bool matches) {
        Rows out;
        for (const AtnRow& r : AtnBuildRows(parties, category, matches))
            out.push_back({r.party, r.kind});
        return out;
    };
    // 0 <-> 1, 2 alone.
    const std::vector<AtnParty> three = {{1, 1, 1}, {0, 1, 1}, {-1, 1, 1}};
    EXPECT_EQ((Rows{{0, 0}, {1, 1}, {2, 4}}), rows(three, 1, true));
    // 3 <-> 4 as well: the next match on the lighter band, before 2.
    const std::vector<AtnParty> five = {{1, 1, 1}, {0, 1, 1}, {-1, 1, 1}, {4, 1, 1}, {3, 1, 1}};
    EXPECT_EQ((Rows{{0, 0}, {1, 1}, {3, 2}, {4, 3}, {2, 4}}), rows(five, 1, true));
    // Both with status code 5: each alone.
    const std::vector<AtnParty> fives = {{1, 5, 1}, {0, 5, 1}};
    EXPECT_EQ((Rows{{0, 4}, {1, 4}}), rows(fives, 1, true));
    // An opponent that does not point back, and one outside the instance.
    TestLogLines log;
    const std::vector<AtnParty> odd = {{1, 1, 1}, {2, 1, 1}, {9, 1, 1}, {-7, 1, 1}};
    EXPECT_EQ((Rows{{0, 4}, {1, 4}, {2, 4}, {3, 4}}), rows(odd, 1, true));
    EXPECT_TRUE(log.Saw(L"names opponent 9 of 4"));
    // Category 1 leaves out parties whose flag is 0; category 2 lists all.
    const std::vector<AtnParty> out = {{-1, 1, 0}, {2, 1, 1}, {1, 1, 1}};
    EXPECT_EQ((Rows{{1, 0}, {2, 1}}), rows(out, 1, true));
    EXPECT_EQ((Rows{{1, 0}, {2, 1}, {0, 4}}), rows(out, 2, true));
    // Plain order.
    EXPECT_EQ((Rows{{1, 4}, {2, 4}}), rows(out, 1, false));
    EXPECT_EQ((Rows{{0, 4}, {1, 4}, {2, 4}}), rows(out, 2, false));
    EXPECT_EQ(63121u, AtnPartyStatusText(5));
    EXPECT_EQ(100298u, AtnPartyStatusText(11));
    EXPECT_EQ(100298u, AtnPartyStatusText(99));
}
