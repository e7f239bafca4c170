// Character queries: players by id and by name, allegiance and skill
// targets of character agents entered in the agent engine, agent names,
// composite parts, challenges, markers, bit states and title texts.
#include <gtest/gtest.h>

#include <math.h>

#include <map>
#include <memory>

#include "engine/text/text.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/char/cli/charclipet.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/party/cli/partycli.h"
#include "qv/const/constskill.h"
#include "qv/mission/cli/missioncli.h"
#include "support/testsupport.h"
#include "tests/engine/agent/agenttest.h"
#include "tests/engine/event/eventtest.h"

namespace {

// Enters character agents with chosen classes, teams and statuses and asks the query functions
// about them. This map owns the character objects; the factory passes the agent engine only a raw
// pointer to the one stored under the agent's id. Class records, players and names are written
// straight into the character context, so each test controls exactly what a query can find.
// Mission and party state lies outside that context, and the tests that set it put it back at
// their end. The last test needs no agents and runs on an event context alone.
std::map<uint32_t, std::unique_ptr<CharClientBase>> s_charQueryObjects;

// Ignores the engine's notifications; the tests set the objects' fields themselves.
void CharQueryNotify(const AgentNotification*) {}

void CharQueryFactory(uint32_t agentId, uint32_t, uint32_t, AgentNotifyProc* outProc, void** outUser, float*,
                      uint32_t*) {
    // Looks up with find, because operator[] would insert an empty entry for an unknown agent.
    // Such an agent gets neither a procedure nor an object.
    auto it = s_charQueryObjects.find(agentId);
    *outProc = it == s_charQueryObjects.end() ? nullptr : CharQueryNotify;
    *outUser = it == s_charQueryObjects.end() ? nullptr : it->second.get();
}

// The token that the context takes as the player's own team. Allegiance depends on whether an
// agent's team equals it, so the foreign teams below must use other values.
const uint32_t kCharQueryOwnTeam = 0x6F776E74;

class QvCharCliQuery : public AgentTest {
protected:
    void SetUp() override {
        AgentTest::SetUp();
        s_charQueryObjects.clear();
        // Registered after the base SetUp and before a test enters its first agent, since Enter
        // reaches the objects through this factory.
        AgentDefRegister(QV_AGENTDEF_CHAR, CharQueryFactory);
        m_char = CharCliGetContext();
        m_char->playerTeamToken = kCharQueryOwnTeam;
    }
    void TearDown() override {
        // The base teardown runs first, while the objects still exist; clearing the map before it
        // would leave the engine with dangling pointers.
        AgentTest::TearDown();
        s_charQueryObjects.clear();
    }
    // A character agent of a class, its team and status.
    void Char(uint32_t agent, uint32_t classId, uint32_t team, uint32_t status = 0) {
        // Stored before Enter, because the factory looks the object up by agent id while the agent
        // is being created.
        s_charQueryObjects[agent].reset(new CharClientBase(agent, classId));
        s_charQueryObjects[agent]->m_status = status;
        Traits traits;
        traits.def = QV_AGENTDEF_CHAR;
        traits.team = team;
        // Spreads the agents along x by their id: agent 31 stands at 310.
        traits.x = (float)agent * 10;
        // A failed ASSERT in a helper returns from the helper only; the test that called it goes
        // on.
        ASSERT_NE(nullptr, Enter(agent, traits));
    }
    // Writes the flag word of a monster class. The index is the low part of the class id, so class
    // 0x20000002 reads the flags set for index 2.
    void Monster(uint32_t index, uint32_t flags) {
        CharCliMonsterClassGrow(m_char, index, "test")->record[4] = flags;
    }
    // Gives both names the same text, so a test that needs to tell them apart has to change one of
    // them itself.
    void Player(uint32_t playerId, uint32_t agent, const wchar_t* name) {
        PlayerEntry* p = CharCliPlayerGrow(m_char, playerId, "test");
        p->agentId = agent;
        p->name.Set(name);
        p->displayName.Set(name);
    }

    CharClientContext* m_char = nullptr;
};

}  // namespace

TEST_F(QvCharCliQuery, PlayersByIdAndByName) {
    MissionClientContext* mission = MissionCliGetContext();
    mission->playerId = 7;
    // Player 7 has no agent yet, so the answer is 0, but asking for the local player grows the
    // table to 7 + 1 = 8 entries.
    EXPECT_EQ(0u, CharCliAgentGetControlled());
    EXPECT_EQ(8u, m_char->players.size());           // grown to the local player
    Player(7, 70, L"Ann");
    Player(2, 20, L"Bob");
    EXPECT_EQ(70u, CharCliAgentGetControlled());
    EXPECT_STREQ(L"Bob", CharCliGetPlayerName(2));
    EXPECT_EQ(nullptr, CharCliGetPlayerName(40));    // beyond the table, not grown
    EXPECT_EQ(8u, m_char->players.size());
    // The separate name of the controlled character takes the place of the entry's name for the
    // local player; the alternative name still comes from the entry.
    m_char->playerControlledName.Set(L"Ann Own");
    EXPECT_STREQ(L"Ann Own", CharCliGetPlayerName(7));
    EXPECT_STREQ(L"Ann", CharCliGetPlayerAltName(7));
    // By name: case matters, player 0 never answers.
    m_char->players[0].name.Set(L"Zero");
    EXPECT_EQ(0u, CharCliFindPlayerByName(L"Zero"));
    EXPECT_EQ(2u, CharCliFindPlayerByName(L"Bob"));
    EXPECT_EQ(0u, CharCliFindPlayerByName(L"bob"));
    EXPECT_EQ(0u, CharCliFindPlayerByName(nullptr));
    // A class base in a player id is a caller's fault.
    {
        AssertCapture capture;
        // 0x30000002 is the class id of player 2, not its player id. The call asserts and answers
        // null instead of masking the base off and returning "Bob".
        EXPECT_EQ(nullptr, CharCliGetPlayerName(0x30000002));
        EXPECT_TRUE(capture.saw("!(playerId & CHAR_CLASS_BASE_MASK)"));
    }
    mission->playerId = 0;
}

TEST_F(QvCharCliQuery, AllegianceByTeamAndClass) {
    Monster(1, 0);
    Monster(2, 0x10);
    Monster(3, 0x200);
    Monster(4, 0x100);
    Player(5, 0, L"P");
    Char(10, 0x30000005, kCharQueryOwnTeam);      // a player on the own team
    Char(11, 0x20000002, kCharQueryOwnTeam);      // flag 0x10
    Char(12, 0x20000003, kCharQueryOwnTeam);      // 0x200
    Char(13, 0x20000004, kCharQueryOwnTeam);      // 0x100
    Char(14, 0x20000001, kCharQueryOwnTeam);
    Char(15, 0x20000001, CHAR_TEAM_ANIMAL);
    Char(16, 0x20000001, 0x6E6F6E63);             // 'cnon'
    Char(17, 0x20000001, 0x6E6F6E6E);             // 'nnon'
    Char(18, 0x20000001, 0x666F6573);
    Char(19, 0x20000040, 0x666F6573);             // a class never reported
    // Indexed by agent - 10. On the own team a player and flag 0x10 give 1, flag 0x200 gives 6,
    // flag 0x100 gives 5 and no flag gives 4. On the other teams the token decides, since class 1
    // has no flags: 2 for the animal team, 6 for the next two, 3 for the last. Agent 19 gets 3 as
    // well, although its class has no record.
    const unsigned expected[] = {1, 1, 6, 5, 4, 2, 6, 6, 3, 3};
    for (uint32_t agent = 10; agent <= 19; ++agent)
        EXPECT_EQ(expected[agent - 10], CharCliPrepareAgentView(agent)) << agent;
    // The table is indexed by agent id, so agent 19 makes it 20 entries long.
    EXPECT_EQ(20u, m_char->agentTable.size());
    // A class record past its table or a class base other than 2 or 3: the
    // neutral answer, no assertion.
    TestLogLines log;
    EXPECT_EQ(nullptr, CharCliGetPlayerCharRecord(19));
    EXPECT_EQ(nullptr, CharCliGetCharByClassId(0x50000001));
    EXPECT_TRUE(log.Saw(L"no record for class 0x20000040"));
}

TEST_F(QvCharCliQuery, SkillTargets) {
    MissionClientContext* mission = MissionCliGetContext();
    mission->playerId = 1;
    // The flags belong to the class, so they are set before the agents of classes 1 and 2 are
    // asked about.
    Monster(1, 0x200 | 0x4000);
    Monster(2, 0x8);
    Player(1, 30, L"Self");
    Char(30, 0x30000001, kCharQueryOwnTeam);                      // self, alive
    Char(31, 0x20000001, 0x666F6573);                             // a living foe with 0x200 and 0x4000
    Char(32, 0x20000002, kCharQueryOwnTeam, CHAR_STATUS_DEAD);    // a dead friendly with 0x8
    struct Case {
        unsigned type;
        unsigned self, foe, deadFriend;
    };
    // Each row gives a target type and the expected answers for agents 30, 31 and 32. Row {1, 1,
    // 1, 0} accepts the controlled character and the living foe but not the dead friend; row {11,
    // 0, 0, 1} accepts only the dead friend. Types 6 and 7 also depend on the party and on the
    // pets, which are set up further down.
    const Case cases[] = {
        {0, 1, 0, 0}, {1, 1, 1, 0}, {2, 0, 1, 0}, {3, 1, 0, 0}, {4, 0, 0, 0}, {5, 0, 1, 0},
        {8, 0, 0, 0}, {9, 0, 1, 0}, {10, 0, 0, 0}, {11, 0, 0, 1}, {12, 1, 0, 0}, {13, 0, 0, 0},
        {15, 0, 0, 1}, {16, 0, 1, 0}, {18, 0, 0, 0}, {19, 0, 1, 0},
    };
    for (const Case& c : cases) {
        // The type is streamed into the failure text, since the line number is the same for all
        // rows.
        EXPECT_EQ(c.self, CharCliCheckSkillTarget(c.type, 30)) << c.type;
        EXPECT_EQ(c.foe, CharCliCheckSkillTarget(c.type, 31)) << c.type;
        EXPECT_EQ(c.deadFriend, CharCliCheckSkillTarget(c.type, 32)) << c.type;
    }
    // Type 0 on a dead self is 0.
    s_charQueryObjects[30]->m_status = CHAR_STATUS_DEAD;
    EXPECT_EQ(0u, CharCliCheckSkillTarget(0, 30));
    TestLogLines log;
    // 17 lies between the valid types 16 and 18, and 20 comes after 19. Both answer 0 for the foe
    // that the neighbouring types 16 and 19 accept.
    EXPECT_EQ(0u, CharCliCheckSkillTarget(17, 31));
    EXPECT_EQ(0u, CharCliCheckSkillTarget(20, 31));
    EXPECT_TRUE(log.Saw(L"CharCliCheckSkillTarget(17, 31): no such target type"));
    // The controlled character lives again, so the pet and party checks below do not run with a
    // dead one.
    s_charQueryObjects[30]->m_status = 0;
    // Type 7: a dead pet of the controlled character.
    PetAdd(32, 30, L"pet", 0, 0, 0);
    // Both pets have the same owner; only the dead status of agent 32 separates the two answers.
    PetAdd(31, 30, L"live pet", 0, 0, 0);
    EXPECT_EQ(1u, CharCliCheckSkillTarget(7, 32));
    EXPECT_EQ(0u, CharCliCheckSkillTarget(7, 31));
    PetRemove(31);
    PetRemove(32);
    // Agent 32 is still dead and on the own team, but without its pet record type 7 no longer
    // accepts it.
    EXPECT_EQ(0u, CharCliCheckSkillTarget(7, 32));
    // Type 6: a dead member of the own party, a player by its PlayerId,
    // another character by its agent.
    EXPECT_EQ(0u, CharCliCheckSkillTarget(6, 32));
    // Ties player 2 to agent 33. The party lists players by player id, so agent 33 counts as a
    // member only through its class id 0x30000002.
    Player(2, 33, L"Friend");
    Char(33, 0x30000002, kCharQueryOwnTeam, CHAR_STATUS_DEAD);
    Char(34, 0x30000003, kCharQueryOwnTeam, CHAR_STATUS_DEAD);
    // Members go in between begin and end, and only the finished party is made the own one.
    ASSERT_TRUE(PartyCliBeginParty(5));
    PartyCliAddMember(5, 1, 0x7);
    PartyCliAddMember(5, 2, 0);
    PartyCliAddHenchman(5, 32, L"henchman", 0, 0);
    ASSERT_TRUE(PartyCliEndParty(5));
    ASSERT_TRUE(PartyCliSetOwnParty(5, 1));
    EXPECT_EQ(1u, CharCliCheckSkillTarget(6, 32));
    EXPECT_EQ(1u, CharCliCheckSkillTarget(6, 33));
    // Agent 34 is dead and on the own team like 33, but its player id 3 is not on the member list.
    EXPECT_EQ(0u, CharCliCheckSkillTarget(6, 34));     // not in the party
    EXPECT_EQ(0u, CharCliCheckSkillTarget(6, 30));     // the controlled character itself
    // The party and the local player's id are not part of the character context, so the test
    // clears them itself.
    PartyCliReset();
    mission->playerId = 0;
}

TEST_F(QvCharCliQuery, AgentNamesAndCompositeParts) {
    Monster(1, 0);
    m_char->monsterClasses[1].name.Set(L"Wolf");
    m_char->monsterClasses[1].compositeIds = {100, 101, 102, 103};
    Char(40, 0x20000001, 0);
    Char(41, 0x20000001, 0);
    EXPECT_STREQ(L"Wolf", CharCliGetAgentName(40));
    // A name of the agent's own comes before the name of its class; agent 40 has none and shows
    // the class name.
    CharCliAgentEntryGrow(m_char, 41, "test")->name.Set(L"Grey");
    EXPECT_STREQ(L"Grey", CharCliGetAgentName(41));
    EXPECT_STREQ(TextEncodeId(CHAR_TEXT_UNKNOWN), CharCliGetAgentName(99));
    // Hidden parts 0x5 skip entries 0 and 2.
    s_charQueryObjects[40]->m_hiddenParts = 0x5;
    std::vector<uint32_t> ids;
    unsigned cursor = 0;
    uint32_t id;
    while (CharCliCharacterEnumCompositeData(40, &cursor, &id))
        ids.push_back(id);
    EXPECT_EQ((std::vector<uint32_t>{101, 103}), ids);
    // The agent's own appearance word only with a non-zero top byte.
    m_char->monsterClasses[1].record[2] = 0x11;
    // The top byte of 0x00FFFFFF is zero, so the word is ignored and the class word 0x11 answers.
    // 0x01000002 has top byte 1 and is returned as it is.
    CharCliAgentEntryGrow(m_char, 40, "test")->appearance = 0x00FFFFFF;
    EXPECT_EQ(0x11u, CharCliGetPlayerAppearance(40));
    m_char->agentTable[40].appearance = 0x01000002;
    EXPECT_EQ(0x01000002u, CharCliGetPlayerAppearance(40));
}

TEST(QvCharCliQueryValues, ChallengesMarkersBitsAndTitles) {
    EventTestContext events;
    CharClientContext* c = CharCliGetContext();
    // Starts at 5 so that the 0 expected below proves the call overwrote it.
    uint32_t id = 5, mission = 0;
    CharPosition at = {};
    EXPECT_EQ(0u, CharCliGetCurrentChallenge(&id, &at, &mission));
    EXPECT_EQ(0u, id);
    // Without a current challenge the mission is 877 and the position infinite, so a caller can
    // tell this from a real place at 0.
    EXPECT_EQ(877u, mission);
    EXPECT_TRUE(isinf(at.x));
    c->challengeSortArray.push_back({});
    c->challengeSortArray.back().challengeId = 9;
    c->challengeSortArray.back().missionId = 12;
    c->challengeCurrent = 9;
    // Output pointers may be null: here the position, further down the id too.
    EXPECT_EQ(1u, CharCliGetCurrentChallenge(&id, nullptr, &mission));
    EXPECT_EQ(9u, id);
    EXPECT_EQ(12u, mission);
    c->challengeCurrent = 0xFFFFFFFF;             // the player cleared it
    EXPECT_EQ(0u, CharCliGetCurrentChallenge(nullptr, nullptr, &mission));
    EXPECT_EQ(877u, mission);
    CharChallengeOut out;
    CharCliGetChallenge(9, &out);
    // A challenge without a name gives an empty string, not null.
    EXPECT_STREQ(L"", out.name);

    // Growing to index 3 also creates entries 0 to 2. They have no marker id, so the enumeration
    // skips them and a lookup of 2 finds nothing.
    MapMarker* marker = CharCliMarkerGrow(c, 3, "test");
    marker->markerId = 3;
    marker->text.Set(L"camp");
    CharMarkerOut m;
    unsigned cursor = 0;
    ASSERT_EQ(1u, CharCliEnumMarkers(&cursor, &m));
    EXPECT_EQ(3u, m.markerId);
    EXPECT_EQ(0u, CharCliEnumMarkers(&cursor, &m));
    EXPECT_EQ(0u, CharCliGetMarker(2, &m));
    EXPECT_EQ(1u, CharCliGetMarker(3, &m));
    EXPECT_STREQ(L"camp", m.text);

    BitArraySet(&c->progressBits[2], 70);
    BitArraySet(&c->progressBits[1], 70);
    // Bit 70 is set in both arrays and the higher state wins. Bit 5000 lies beyond what was set
    // and reads as 0 further down.
    EXPECT_EQ(2u, CharCliGetBitState(70));
    EXPECT_EQ(1u, CharCliGetBitState2(70));
    EXPECT_EQ(0u, CharCliGetBitState(5000));

    CharCliTitleGrow(c, 2, "test")->value = 4;
    cursor = 0;
    EXPECT_EQ(2, CharCliEnumTitles(&cursor));
    // Titles are numbered from 0, so the end is -1. Entries 0 and 1 exist only through growth and
    // are passed over.
    EXPECT_EQ(-1, CharCliEnumTitles(&cursor));
    EXPECT_EQ(0u, CharCliGetTitleValue(50));
    // Skills by listing keys: the first listed skill is found first.
    unsigned first = 0;
    // Finds the lowest skill that the listing byte marks, reading the raw record, for comparison
    // with the enumeration.
    for (unsigned skill = 1; skill < SKILLS && !first; ++skill)
        if (((const uint8_t*)ConstSkillGet(skill))[51] == 1)
            first = skill;
    // With no listed skill in the table there is nothing to compare, and this part is skipped.
    if (first) {
        const ConstSkill* rec = ConstSkillGet(first);
        unsigned skillCursor = 0;
        uint32_t found = 0;
        // Searching with the skill's own two keys must return that skill, because no listed skill
        // has a lower number.
        ASSERT_EQ(1u, CharCliEnumSkillsMatching(rec->data2 & 0xFF, rec->profession, &skillCursor, &found));
        EXPECT_EQ(first, found);
        // The cursor holds the found skill itself, not the one after it.
        EXPECT_EQ(first, skillCursor);
    }
    unsigned skillCursor = SKILLS - 1;
    uint32_t none = 0;
    EXPECT_EQ(0u, CharCliEnumSkillsMatching(0, 0, &skillCursor, &none));
    // Rank 25 in tenths: text 33145 with 2 and 5.
    EXPECT_EQ(std::wstring(TextEncodeIdArgs(33145, 1, 2, 2, 5, 0)), CharCliFormatTitleRank(1, 25));
    // Format 0 shows the rank whole, as 25, where format 1 splits it into 25 / 10 = 2 and the
    // remainder 5. The arguments are pairs of parameter and value, closed by 0.
    EXPECT_EQ(std::wstring(TextEncodeIdArgs(4, 1, 25, 0)), CharCliFormatTitleRank(0, 25));
}
