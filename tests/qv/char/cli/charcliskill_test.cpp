// Skill bars and owned skills: copies told apart on one bar, edits limited
// to the outpost, adrenaline gains and spends, recharges on the context's
// millisecond clock (across the wrap), reloads keeping each copy's state,
// pending uses, and owned copies with the refusal of broken replacements.
// Sends are seen through the log line of a send without a game connection.
#include <gtest/gtest.h>

#include "base/rtl/rtltime.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliskill.h"
#include "qv/const/constskill.h"
#include "qv/mission/cli/missioncli.h"
#include "support/testsupport.h"
#include "tests/engine/agent/agenttest.h"

namespace {

// The first skills of the table with the property: an adrenaline cost, or
// none.
uint32_t SkillTestFind(bool adrenaline, unsigned skip = 0) {
    for (uint32_t id = 1; id < SKILLS; ++id) {
        const ConstSkill* s = ConstSkillGet(id);
        if ((s->adrenaline != 0) == adrenaline && skip-- == 0)
            return id;
    }
    return 0;
}

// The context's millisecond clock moved (forward, wrapping) to a time.
void SkillTestSetNow(unsigned ms) { TimeAdvance(ms - TimeGetMs()); }

class QvCharCliSkill : public AgentTest {
protected:
    void SetUp() override {
        AgentTest::SetUp();
        m_char = CharCliGetContext();
        MissionCliGetContext()->mapKind = 0;
        SkillTestSetNow(5000);
    }
    void Bar(uint32_t agent, std::initializer_list<uint32_t> skills, std::initializer_list<uint32_t> copies) {
        SkillBarLoad(agent, (unsigned)skills.size(), skills.begin(), copies.begin(), true);
    }
    const CharHotKey& Key(uint32_t agent, unsigned hotKey) { return *CharCliGetHotKeyEntry(agent, hotKey); }

    CharClientContext* m_char = nullptr;
};

}  // namespace

TEST_F(QvCharCliSkill, SetAllNumbersDuplicateCopiesAndEditsOnlyInTheOutpost) {
    Bar(9, {3, 4}, {0, 0});
    SkillBarSetFlag(9, 1, 1);
    TestLogLines log;
    const uint32_t skills[] = {5, 7, 5, 5};
    EXPECT_EQ(0u, SkillBarSetAll(9, 4, skills));
    EXPECT_TRUE(log.Saw(L"Character message 0x64 not sent"));
    const uint32_t want[8][2] = {{5, 0}, {7, 0}, {5, 1}, {5, 2}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
    for (unsigned i = 0; i < 8; ++i) {
        uint32_t skill, copy;
        CharCliGetSkillBarSlot(9, i, &skill, &copy);
        EXPECT_EQ(want[i][0], skill) << i;
        EXPECT_EQ(want[i][1], copy) << i;
    }
    EXPECT_EQ(0u, CharCliIsSkillBarFlagSet(9, 1));

    // On a game map edits answer the map kind and change nothing, unless the
    // client is synthetic.
    MissionCliGetContext()->mapKind = 1;
    EXPECT_EQ(1u, SkillBarSetHotKey(9, 0, 8, 0));
    EXPECT_EQ(5u, Key(9, 0).skillId);
    m_char->clientFlags |= CHAR_CLIENT_FLAG_SYNTH;
    EXPECT_EQ(0u, SkillBarSetHotKey(9, 0, 8, 0));
    EXPECT_EQ(8u, Key(9, 0).skillId);
    EXPECT_TRUE(log.Saw(L"Character message 0x63 not sent"));

    // No bar: nothing, answering 0.
    uint32_t skill = 1, copy = 1;
    CharCliGetSkillBarSlot(10, 0, &skill, &copy);
    EXPECT_EQ(0u, skill + copy);
    EXPECT_EQ(0u, SkillBarSetAll(10, 4, skills));
}

TEST_F(QvCharCliSkill, SwapsSendByWhatTheHotKeysHold) {
    Bar(9, {5, 0, 6}, {0, 0, 1});
    SkillBarSetFlag(9, 0, 1);
    struct {
        unsigned a, b;
        const wchar_t* sent;    // null: nothing sent
    } rows[] = {{0, 2, L"0x65"}, {0, 1, L"0x66"}, {1, 0, L"0x66"}, {3, 4, nullptr}};
    for (const auto& row : rows) {
        TestLogLines log;
        SkillBarSwapHotKeys(9, row.a, row.b);
        log.Saw(L"");
        bool sent = false;
        for (const std::wstring& line : log.lines)
            sent |= line.find(L"not sent") != std::wstring::npos &&
                    (!row.sent || line.find(row.sent) != std::wstring::npos);
        EXPECT_EQ(row.sent != nullptr, sent) << row.a << " " << row.b;
    }
    // 0<->2 moved skill 6 copy 1 and the flag to 0; 0<->1 and back again.
    EXPECT_EQ(6u, Key(9, 0).skillId);
    EXPECT_EQ(1u, Key(9, 0).skillCopy);
    EXPECT_EQ(5u, Key(9, 2).skillId);
    EXPECT_EQ(0u, CharCliIsSkillBarFlagSet(9, 0));
    EXPECT_EQ(1u, CharCliIsSkillBarFlagSet(9, 2));
}

TEST_F(QvCharCliSkill, AdrenalineGainsUpToTheCostAndSpends) {
    const uint32_t rage = SkillTestFind(true), rage2 = SkillTestFind(true, 1), plain = SkillTestFind(false);
    ASSERT_NE(0u, rage2);
    const uint32_t cost = ConstSkillGet(rage)->adrenaline;
    Bar(9, {rage, rage2, plain, rage}, {0, 0, 0, 1});
    SkillBarSetAdrenaline(9, rage, 0, cost - 10);
    SkillBarStartRecharge(9, rage, 1, 10);        // recharging: gains nothing
    SkillBarAddAdrenaline(9, 50);
    EXPECT_EQ(cost, Key(9, 0).adrenaline);        // 10 of 50
    EXPECT_EQ(cost, Key(9, 0).adrenalineShown);   // published after the views' actions
    EXPECT_EQ(std::min<uint32_t>(50, ConstSkillGet(rage2)->adrenaline), Key(9, 1).adrenaline);
    EXPECT_EQ(0u, Key(9, 2).adrenaline);
    EXPECT_EQ(0u, Key(9, 3).adrenaline);
    EXPECT_EQ(0u, m_char->skillAdrenalineUpdateArray.Count());

    SkillBarSetAdrenaline(9, rage2, 0, 20);
    SkillBarSpendAdrenaline(9, rage, 0);
    EXPECT_EQ(0u, Key(9, 0).adrenaline);
    EXPECT_EQ(0u, Key(9, 1).adrenaline);          // 25 or less becomes 0
    SkillBarSetAdrenaline(9, rage2, 0, 200);
    SkillBarSpendAdrenaline(9, rage, 0);
    EXPECT_EQ(175u, Key(9, 1).adrenaline);
    EXPECT_EQ(175u, Key(9, 1).adrenalineShown);

    SkillBarClearAdrenaline(9);
    EXPECT_EQ(0u, Key(9, 1).adrenaline);
}

TEST_F(QvCharCliSkill, RechargeEndsAvoidTheReservedTimesAndCountDown) {
    Bar(9, {5, 6}, {0, 0});
    struct {
        unsigned now;
        uint32_t seconds;
        uint32_t end;
    } rows[] = {
        {5000, 0, 0},
        {5000, 3, 8000},
        {0xFFFFFFFFu - 2000, 2, 1},            // would end at 0xFFFFFFFF and then 0
        {0xFFFFFFFFu - 999, 1, 1},             // would end at 0
        {0xFFFFF000u, 10, 0xFFFFF000u + 10000},  // across the wrap
    };
    for (const auto& row : rows) {
        SkillTestSetNow(row.now);
        SkillBarStartRecharge(9, 5, 0, row.seconds);
        EXPECT_EQ(row.end, Key(9, 0).rechargeEnd) << row.now << " " << row.seconds;
    }
    SkillTestSetNow(0xFFFFF000u + 2500);
    EXPECT_EQ(7500u, SkillBarGetRechargeLeft(9, 0));
    SkillTestSetNow(0xFFFFF000u + 20000);
    EXPECT_EQ(1u, SkillBarGetRechargeLeft(9, 0));     // past the end, before the server's clear
    SkillBarClearRecharge(9, 5, 0);
    EXPECT_EQ(0u, SkillBarGetRechargeLeft(9, 0));

    // The exact form rounds to the millisecond and keeps adrenaline.
    SkillTestSetNow(5000);
    SkillBarSetAdrenaline(9, 6, 0, 40);
    SkillBarStartRechargeExact(9, 6, 0, 2, 1.2346f);
    EXPECT_EQ(6235u, Key(9, 1).rechargeEnd);
    EXPECT_EQ(40u, Key(9, 1).adrenaline);
    SkillBarHoldRecharge(9, 6, 0);
    EXPECT_EQ(0x7FFFFFFFu, SkillBarGetRechargeLeft(9, 1));
    EXPECT_EQ(0u, Key(9, 1).adrenaline);
}

TEST_F(QvCharCliSkill, ReloadKeepsEachCopysStateAndServerEdits) {
    Bar(9, {5, 5, 6}, {0, 1, 0});
    SkillBarStartRecharge(9, 5, 1, 4);
    SkillBarSetAdrenaline(9, 6, 0, 30);
    SkillBarSetActive(9, 6, 0);
    const uint32_t skills[] = {6, 5, 5}, copies[] = {0, 1, 0};
    SkillBarLoad(9, 3, skills, copies, false);
    EXPECT_EQ(30u, Key(9, 0).adrenaline);
    EXPECT_EQ(9000u, Key(9, 1).rechargeEnd);
    EXPECT_EQ(0u, Key(9, 2).rechargeEnd);
    EXPECT_EQ(0u, CharCliIsSkillEquipped(9, 0));     // the active mark is the server's again
    // Without create nothing is made for a new agent; with create an
    // existing bar starts afresh.
    SkillBarLoad(11, 3, skills, copies, false);
    EXPECT_EQ(nullptr, CharCliGetHotKeyEntry(11, 0));
    SkillBarLoad(9, 3, skills, copies, true);
    EXPECT_EQ(0u, Key(9, 0).adrenaline);

    // The server replaces copy 1 of skill 5: its hot key holds the new
    // skill, copy 2 would move down.
    Bar(9, {5, 5, 5}, {0, 1, 2});
    SkillBarReplaceSkill(9, 8, 5, 1);
    EXPECT_EQ(8u, Key(9, 1).skillId);
    EXPECT_EQ(0u, Key(9, 1).skillCopy);
    EXPECT_EQ(1u, Key(9, 2).skillCopy);
    SkillBarSetHotKeyFromServer(9, 0, 7, 3);
    EXPECT_EQ(7u, Key(9, 0).skillId);
    EXPECT_EQ(3u, Key(9, 0).skillCopy);

    SkillBarRemove(9);
    EXPECT_EQ(nullptr, CharCliGetHotKeyEntry(9, 0));
}

TEST_F(QvCharCliSkill, UsesPendingAndActiveMarks) {
    Bar(9, {5, 6}, {0, 0});
    TestLogLines log;
    EXPECT_EQ(0u, SkillBarUseHotKey(9, 0));          // in the outpost: the map kind
    EXPECT_FALSE(log.Saw(L"not sent"));
    MissionCliGetContext()->mapKind = 1;
    EXPECT_EQ(0u, SkillBarUseHotKey(9, 0));
    EXPECT_TRUE(log.Saw(L"0x20 not sent"));
    EXPECT_EQ(0u, SkillBarUseHotKeyOnTarget(9, 1, 4));
    EXPECT_TRUE(log.Saw(L"0x1F not sent"));
    MissionCliGetContext()->mapKind = 2;
    EXPECT_EQ(2u, SkillBarUseHotKey(9, 0));

    SkillBarAddPending(9, 6, 0);
    SkillBarAddPending(9, 6, 0);
    EXPECT_EQ(1u, CharCliGetSkillBarEntry(9, 1));
    SkillBarRemovePending(9, 6, 0);
    EXPECT_EQ(1u, CharCliGetSkillBarEntry(9, 1));
    SkillBarRemovePending(9, 6, 0);
    EXPECT_EQ(0u, CharCliGetSkillBarEntry(9, 1));
    SkillBarRemovePending(9, 6, 0);
    EXPECT_TRUE(log.Saw(L"Pending skill 6 copy 0 not found"));

    SkillBarSetActive(9, 5, 0);
    SkillBarSetActive(9, 6, 0);
    EXPECT_EQ(0u, CharCliIsSkillEquipped(9, 0));
    EXPECT_EQ(1u, CharCliIsSkillEquipped(9, 1));
    SkillBarClearActive(9);
    EXPECT_EQ(0u, CharCliIsSkillEquipped(9, 1));

    SkillBarSetFlags(9, 0x81);
    EXPECT_EQ(1u, CharCliIsSkillBarFlagSet(9, 7));
    EXPECT_EQ(0u, CharCliIsSkillBarFlagSet(9, 1));
}

TEST_F(QvCharCliSkill, OwnedCopiesCountEnumerateAndReplace) {
    const uint32_t words[] = {0x6, 0, 0x1};       // skills 1, 2 and 64
    SkillCopiesSetOwnedBits(3, words);
    SkillCopiesAdd(5, 3);
    SkillCopiesSet(2, 0);
    std::vector<std::pair<uint32_t, uint32_t>> seen;
    unsigned cursor = 0;
    uint32_t skill, copies;
    while (SkillCopiesEnum(&cursor, &skill, &copies))
        seen.emplace_back(skill, copies);
    EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{1, 1}, {5, 3}, {64, 1}}), seen);
    EXPECT_EQ(0u, skill + copies);
    EXPECT_EQ(0u, CharCliGetSkillData(2));

    // Replacing copy 2 of skill 5 by skill 9 on the controlled bar.
    SkillCopiesReplace(9, 5, 2);
    EXPECT_EQ(2u, SkillCopiesGet(5));
    EXPECT_EQ(1u, SkillCopiesGet(9));
    SkillCopiesReplace(10, 5, 0);
    EXPECT_EQ(1u, SkillCopiesGet(5));
    EXPECT_TRUE(m_char->skillCopies.m_inventoryCountSortArray.empty());

    // Broken replacements from the server are refused whole.
    TestLogLines log;
    SkillCopiesAdd(11, 2);
    struct {
        uint32_t target, source;
        int copy;
    } refused[] = {{11, 5, 0}, {12, 5, 1}, {12, 5, -1}, {5, 5, 0}, {12, 40, 0}};
    for (const auto& row : refused) {
        SkillCopiesReplace(row.target, row.source, row.copy);
        EXPECT_EQ(0u, SkillCopiesGet(12)) << row.target << " " << row.source << " " << row.copy;
        EXPECT_EQ(1u, SkillCopiesGet(5));
    }
    EXPECT_TRUE(log.Saw(L"SkillCopiesReplace(11, 5, 0)"));

    SkillCopiesRemove(5);
    EXPECT_EQ(0u, SkillCopiesGet(5));
    SkillCopiesSet(11, 1);
    EXPECT_EQ(1u, SkillCopiesGet(11));
    EXPECT_TRUE(m_char->skillCopies.m_inventoryCountSortArray.empty());
}
