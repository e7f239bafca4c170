// Player, agent, value and effect messages over the client's real game
// connection: the test game server sends each message, the message layer
// decodes it and the dispatch runs its handler; a recording frame copies
// every broadcast record while the broadcast runs, and the tables, pools
// and character data are read back through the client's getters.  Data a
// broken server could send (missing records, class bits, slots, targets and
// sources out of range, unknown agents, non-finite floats) is refused with
// a log line and never reaches an assertion.
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avchardata.h"
#include "qv/agentview/avcharview.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avmannequin.h"
#include "qv/agentview/avtrigger.h"
#include "qv/char/cli/charcliagentmsg.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/char/cli/charclipool.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/const/constcostume.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/mission/cli/missionteam.h"
#include "qv/party/cli/partycli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmagentdoll.h"
#include "support/testsupport.h"
#include "tests/qv/char/cli/charcliheard.h"
#include "tests/qv/char/cli/charclitest.h"
#include "tests/support/testloginsrv.h"

namespace {

typedef CharMsgHeard CharAgentMsgHeard;

std::vector<CharAgentMsgHeard> s_charAgentMsgHeard;

const unsigned kCharAgentMsgUiIds[] = {
    CHAR_UI_ACCT_NAME_CREATED, CHAR_UI_ACCT_NAME_RENAMED,   CHAR_UI_ACCT_NAME_VALUES, CHAR_UI_LISTED_AGENT_ADDED,
    CHAR_UI_LISTED_AGENT_REMOVED, CHAR_UI_NPC_RENAMED,      CHAR_UI_PLAYER_GROUP,     CHAR_UI_BUNDLE_TAKEN,
    CHAR_UI_BUNDLE_DROPPED,    CHAR_UI_AGENT_VALUE48,       CHAR_UI_CONTROLLED_STATE,
};

// Copies each record while its broadcast runs.
int CharAgentMsgRecorder(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    CharAgentMsgHeard h = {hdr->msgId, {}, L""};
    switch (hdr->msgId) {
        case CHAR_UI_ACCT_NAME_CREATED:
        case CHAR_UI_ACCT_NAME_RENAMED:
        case CHAR_UI_ACCT_NAME_VALUES: {
            const AcctNameData* r = (const AcctNameData*)param1;
            h.words.assign(r->values, r->values + 6);
            h.words.push_back(r->zero);
            h.text = r->name;
            break;
        }
        case CHAR_UI_LISTED_AGENT_ADDED:
        case CHAR_UI_LISTED_AGENT_REMOVED:
        case CHAR_UI_BUNDLE_DROPPED: h.words = {*(const uint32_t*)param1}; break;
        case CHAR_UI_NPC_RENAMED: {
            const CharUiAgentName* r = (const CharUiAgentName*)param1;
            h.words = {r->agent};
            h.text = r->name;
            break;
        }
        case CHAR_UI_PLAYER_GROUP:
        case CHAR_UI_CONTROLLED_STATE: h.words = {(uint32_t)param1}; break;
        case CHAR_UI_BUNDLE_TAKEN: {
            const CharUiAgentItem* r = (const CharUiAgentItem*)param1;
            h.words = {r->agent, r->item, (uint32_t)param2};
            break;
        }
        case CHAR_UI_AGENT_VALUE48: {
            const CharUiAgentValue* r = (const CharUiAgentValue*)param1;
            h.words = {r->agent, r->value};
            break;
        }
        default: return 0;
    }
    s_charAgentMsgHeard.push_back(h);
    return 1;
}

typedef std::vector<CharAgentMsgHeard> CharAgentMsgList;

// Every assertion the capture recorded, as test failures.
void CharAgentMsgNoAsserts(const AssertCapture& asserts) {
    for (const AssertCapture::Entry& e : asserts.entries())
        ADD_FAILURE() << e.expression << " (" << e.path << ":" << e.line << ")";
}

class QvCharAgentMsg : public CharCliServerTest {
protected:
    void SetUp() override {
        CharCliServerTest::SetUp();
        s_charAgentMsgHeard.clear();
        m_root = FrameCreateRoot();
        const unsigned recorder = FrameCreate(m_root, 0, 0, CharAgentMsgRecorder, nullptr, L"CharAgentMsgRecorder");
        for (unsigned id : kCharAgentMsgUiIds)
            FrameRegisterMessage(recorder, id);
    }
    void TearDown() override {
        FrameDestroy(m_root);
        FrameReleasePendingIds();
        s_charAgentMsgHeard.clear();
        CharCliServerTest::TearDown();
    }
    CharAgentMsgList Take() {
        CharAgentMsgList heard;
        heard.swap(s_charAgentMsgHeard);
        return heard;
    }
    // A record of another module, then a character message that is known
    // to have arrived after it.
    void DeliverAfter(const TestRecord& other) {
        m_server.Send(other);
        Deliver({0x9B, 1, 0});
    }
    static TestRecord PlayerAdd(uint32_t player, uint32_t agent, uint32_t appearance, uint32_t secondary,
                                uint32_t flags, const wchar_t* name) {
        TestRecord r(0x59);
        r.U32(player).U32(agent).U32(appearance).U32(secondary).U32(flags).U32(0).Text(32, name);
        return r;
    }
    static TestRecord Named(unsigned id, uint32_t value, unsigned chars, const wchar_t* name) {
        TestRecord r(id);
        r.U32(value).Text(chars, name);
        return r;
    }
    unsigned m_root = 0;
};

std::vector<uint32_t> CharAgentMsgListed() {
    std::vector<uint32_t> out;
    unsigned cursor = 0;
    while (uint32_t agent = CharCliEnumIntList(&cursor))
        out.push_back(agent);
    return out;
}

}  // namespace

// The account name record: renames and values before it exists are
// dropped; a second creation replaces it in place.
TEST_F(QvCharAgentMsg, AccountNameRecord) {
    AssertCapture asserts;
    TestLogLines log;
    DeliverRecord(TestRecord(0x32).Text(32, L"Early"));
    Deliver({0x33, 1, 2, 3, 4, 5, 6});
    EXPECT_TRUE(log.Saw(L"CharCliOnAcctNameDataName: no account name record; dropped"));
    EXPECT_TRUE(log.Saw(L"CharCliOnAcctNameDataValues: no account name record; dropped"));
    EXPECT_EQ(nullptr, CharCliGetAcctNameData());
    EXPECT_EQ(CharAgentMsgList{}, Take());

    TestRecord create(0x31);
    create.Text(32, L"Acct").U32(1).U32(2).U32(3).U32(4).U32(5).U32(6);
    DeliverRecord(create);
    const AcctNameData* record = CharCliGetAcctNameData();
    ASSERT_NE(nullptr, record);
    DeliverRecord(TestRecord(0x32).Text(32, L"A much longer account name"));
    Deliver({0x33, 9, 8, 7, 6, 5, 4});
    EXPECT_EQ((CharAgentMsgList{{CHAR_UI_ACCT_NAME_CREATED, {1, 2, 3, 4, 5, 6, 0}, L"Acct"},
                                {CHAR_UI_ACCT_NAME_RENAMED, {1, 2, 3, 4, 5, 6, 0}, L"A much longer account name"},
                                {CHAR_UI_ACCT_NAME_VALUES, {9, 8, 7, 6, 5, 4, 0}, L"A much longer account name"}}),
              Take());

    DeliverRecord(create);
    EXPECT_TRUE(log.Saw(L"CharCliOnAcctNameDataCreate: a record exists; replaced"));
    EXPECT_EQ(record, CharCliGetAcctNameData());
    EXPECT_EQ((CharAgentMsgList{{CHAR_UI_ACCT_NAME_CREATED, {1, 2, 3, 4, 5, 6, 0}, L"Acct"}}), Take());
    CharAgentMsgNoAsserts(asserts);
}

// A player named, added with an agent, and removed: the entry keeps both
// names and nothing else; its agent leaves the listed agents first.
TEST_F(QvCharAgentMsg, PlayersKeepTheirNamesPastTheirAgents) {
    DeliverRecord(Named(0x58, 5, 32, L"Ann"));
    EXPECT_EQ(6u, CharCliGetContext()->players.size());
    EXPECT_STREQ(L"Ann", CharCliGetPlayerAltName(5));
    const std::wstring display = CharCliGetPlayerName(5);
    EXPECT_NE(std::wstring::npos, display.find(L"Ann"));
    EXPECT_NE(L"Ann", display);       // the coded display string around it

    const uint32_t appearance = CharDataAppearancePack(CHAR_APPEARANCE_PROFESSION, 3);
    DeliverRecord(PlayerAdd(5, 40, appearance, 7, 0x100, L"Ann"));
    EXPECT_EQ(40u, CharCliGetPlayerAgentId(5));
    const uint32_t* data = CharCliGetPlayerData(5);
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 0, appearance, 0x108, 3, 7, 0}), std::vector<uint32_t>(data, data + 8));
    unsigned primary = 0, secondary = 0;
    AgentViewGetProfessions(40, &primary, &secondary);
    EXPECT_EQ(3u, primary);
    EXPECT_EQ(7u, secondary);

    Deliver({0x71, 40});
    Deliver({0x71, 40});
    Deliver({0x71, 12});
    EXPECT_EQ((std::vector<uint32_t>{12, 40}), CharAgentMsgListed());
    Deliver({0x5A, 5});
    EXPECT_EQ(0u, CharCliGetPlayerAgentId(5));
    data = CharCliGetPlayerData(5);
    EXPECT_EQ(std::vector<uint32_t>(8, 0), std::vector<uint32_t>(data, data + 8));
    EXPECT_STREQ(L"Ann", CharCliGetPlayerAltName(5));
    EXPECT_EQ(display, CharCliGetPlayerName(5));
    EXPECT_EQ((std::vector<uint32_t>{12}), CharAgentMsgListed());
    EXPECT_EQ((CharAgentMsgList{{CHAR_UI_LISTED_AGENT_ADDED, {40}, L""},
                                {CHAR_UI_LISTED_AGENT_ADDED, {12}, L""},
                                {CHAR_UI_LISTED_AGENT_REMOVED, {40}, L""}}),
              Take());
}

// Professions past the profession table (the appearance's four bits of a
// player's arrival, its secondary byte, an agent's professions) are kept as
// none: the windows name an agent's professions from the table.
TEST_F(QvCharAgentMsg, ProfessionsPastTheTableAreNone) {
    AssertCapture asserts;
    TestLogLines log;
    const uint32_t appearance = CharDataAppearancePack(CHAR_APPEARANCE_PROFESSION, 15);
    DeliverRecord(PlayerAdd(5, 40, appearance, 200, 0, L"Ann"));
    Deliver({0xA7, 41, 4, 255});
    const struct {
        uint32_t agent, primary, secondary;
    } cases[] = {{40, 0, 0}, {41, 4, 0}};
    for (auto& k : cases) {
        unsigned primary = 99, secondary = 99;
        AgentViewGetProfessions(k.agent, &primary, &secondary);
        EXPECT_EQ(k.primary, primary) << k.agent;
        EXPECT_EQ(k.secondary, secondary) << k.agent;
        EXPECT_EQ(GmFormatProfessions(k.primary, k.secondary, -1), GmAgentFormatProfession(k.agent, false));
    }
    EXPECT_TRUE(log.Saw(L"AgentViewSetProfessions(agent 40): professions 15/200 past the table"));
    EXPECT_TRUE(log.Saw(L"AgentViewSetProfessions(agent 41): professions 4/255 past the table"));
    // In the table they stand as sent.
    Deliver({0xA7, 41, 4, 10});
    unsigned primary = 0, secondary = 0;
    AgentViewGetProfessions(41, &primary, &secondary);
    EXPECT_EQ(10u, secondary);
    CharAgentMsgNoAsserts(asserts);
}

// Player ids with class bits and ids past the players limit are refused.
TEST_F(QvCharAgentMsg, PlayerIdsOutOfRangeAreRefused) {
    AssertCapture asserts;
    TestLogLines log;
    DeliverRecord(Named(0x58, 0x30000002, 32, L"Bad"));
    DeliverRecord(PlayerAdd(0x30000002, 9, 0, 0, 0, L"Bad"));
    Deliver({0x5A, 0x30000002});
    DeliverRecord(Named(0x58, CHAR_PLAYER_ID_LIMIT, 32, L"Far"));
    EXPECT_TRUE(log.Saw(L"CharCliOnPlayerName(player 0x30000002): class bits in a player id; dropped"));
    EXPECT_TRUE(log.Saw(L"CharCliOnPlayerAdd(player 0x30000002): class bits in a player id; dropped"));
    EXPECT_TRUE(log.Saw(L"CharCliOnPlayerRemove(player 0x30000002)"));
    EXPECT_TRUE(log.Saw(L"CharCliOnPlayerName: player 65536 refused"));
    EXPECT_TRUE(CharCliGetContext()->players.empty());
    CharAgentMsgNoAsserts(asserts);
}

// Links put a player into its target's group; a second identical link
// changes nothing; a group value is told for each member; a target past
// the table is refused before anything changes.
TEST_F(QvCharAgentMsg, PlayerLinksAndGroups) {
    AssertCapture asserts;
    TestLogLines log;
    DeliverRecord(Named(0x58, 3, 32, L"Lead"));
    Deliver({0xB2, 1, 3});
    Deliver({0xB2, 1, 3});
    Deliver({0xB2, 2, 3});
    EXPECT_EQ((CharAgentMsgList{{CHAR_UI_PLAYER_GROUP, {1}, L""}, {CHAR_UI_PLAYER_GROUP, {2}, L""}}), Take());
    EXPECT_EQ((std::vector<uint32_t>{1, 2}), CharCliGetPlayerEntry(1)->values);

    Deliver({0xB1, 3, 77});
    EXPECT_EQ(3u, CharCliGetPlayerEntry(2)->value13);
    EXPECT_EQ(77u, CharCliGetPlayerEntry(2)->value14);
    EXPECT_EQ((CharAgentMsgList{{CHAR_UI_PLAYER_GROUP, {1}, L""}, {CHAR_UI_PLAYER_GROUP, {2}, L""}}), Take());

    // Player 1 moves to 2's group: it leaves 3's (the last takes its place).
    Deliver({0xB2, 1, 2});
    EXPECT_EQ((std::vector<uint32_t>{2}), CharCliGetPlayerEntry(2)->values);
    EXPECT_EQ((std::vector<uint32_t>{1}), CharCliGetPlayerEntry(1)->values);
    Take();

    Deliver({0xB2, 2, 40});
    EXPECT_TRUE(log.Saw(L"CharCliOnPlayerLink(player 2, target 40): target past the 4 players; dropped"));
    EXPECT_EQ(3u, CharCliGetContext()->players[2].linkedPlayerId);
    EXPECT_EQ(CharAgentMsgList{}, Take());
    CharAgentMsgNoAsserts(asserts);
}

// Party monsters: kept once, sorted; a name change of one is told once; a
// removal drops it from the parties of its game-map party id, from the
// table and from the listed agents.
TEST_F(QvCharAgentMsg, PartyMonstersNamesAndRemoval) {
    MissionCliGetContext()->mapKind = MISSION_MAP_GAME;
    TestRecord party(435);
    party.U32(6).U32(0x74656D31).U32(0).U32(0).U32(0).Text(20, L"");
    DeliverAfter(party);
    ASSERT_EQ(6u, MissionCliGetGameParty(0x74656D31, 0));

    Deliver({0xAB, 50, 0x74656D31, CHAR_CLASS_MONSTER_BASE + 1});
    Deliver({0xAB, 50, 0x74656D31, CHAR_CLASS_MONSTER_BASE + 2});
    Deliver({0xAB, 20, 0, CHAR_CLASS_MONSTER_BASE + 1});
    const TArray<NpcDisplay>& npcs = CharCliGetContext()->npcDisplayArray;
    ASSERT_EQ(2u, npcs.Count());
    EXPECT_EQ(20u, npcs.Ptr()[0].agent);
    EXPECT_EQ((uint32_t)CHAR_CLASS_MONSTER_BASE + 1, npcs.Ptr()[1].classId);
    ASSERT_EQ(1u, PartyCliGetTeamAgentCount(6));
    EXPECT_EQ(50u, *PartyCliGetTeamAgent(6, 0));

    DeliverRecord(Named(0x9C, 50, 32, L"Wolf"));
    DeliverRecord(Named(0x9C, 50, 32, L"Wolf"));
    DeliverRecord(Named(0x9C, 50, 32, L"Big Wolf"));
    DeliverRecord(Named(0x9C, 51, 32, L"Stray"));
    EXPECT_EQ((CharAgentMsgList{{CHAR_UI_NPC_RENAMED, {50}, L"Wolf"}, {CHAR_UI_NPC_RENAMED, {50}, L"Big Wolf"}}),
              Take());
    EXPECT_STREQ(L"Big Wolf", CharCliGetAgentName(50));

    Deliver({0x9B, 50, 0x01000007});
    EXPECT_EQ(0x01000007u, CharCliGetContext()->agentTable[50].appearance);
    Deliver({0x71, 50});
    Deliver({0x3E, 50});
    EXPECT_FALSE(CharCliIsAgentListed(50));
    EXPECT_TRUE(CharCliIsAgentListed(20));
    EXPECT_EQ(0u, PartyCliGetTeamAgentCount(6));
    EXPECT_TRUE(CharCliGetContext()->agentTable[50].name.IsAbsent());
    EXPECT_EQ(0u, CharCliGetContext()->agentTable[50].appearance);
    EXPECT_EQ((CharAgentMsgList{{CHAR_UI_LISTED_AGENT_ADDED, {50}, L""}, {CHAR_UI_LISTED_AGENT_REMOVED, {50}, L""}}),
              Take());

    // An agent in no table: only its entry goes.
    Deliver({0x3E, 51});
    EXPECT_TRUE(CharCliGetContext()->agentTable[51].name.IsAbsent());
    EXPECT_EQ(CharAgentMsgList{}, Take());
}

// Monster classes: the record and name, the composite ids replaced whole,
// emptied by a new record; an index past the limit is refused.
TEST_F(QvCharAgentMsg, MonsterClassesAndComposites) {
    TestRecord cls(0x56);
    cls.U32(4).U32(10).U32(11).U32(0x2000003).U32(13).U32(0x30).U32(15).U32(17).Text(8, L"Wolf");
    DeliverRecord(cls);
    const uint32_t* record = CharCliGetCharByClassId(CHAR_CLASS_MONSTER_BASE + 4);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ((std::vector<uint32_t>{10, 11, 0x2000003, 13, 0x30, 15, 0, 17}),
              std::vector<uint32_t>(record, record + 8));

    const uint32_t ids[] = {101, 102, 103};
    DeliverRecord(TestRecord(0x57).U32(4).Var(3, 32, ids, 4));
    EnterChar(30, CHAR_CLASS_MONSTER_BASE + 4);
    std::vector<uint32_t> seen;
    unsigned cursor = 0;
    uint32_t id = 0;
    while (CharCliCharacterEnumCompositeData(30, &cursor, &id))
        seen.push_back(id);
    EXPECT_EQ((std::vector<uint32_t>{101, 102, 103}), seen);
    EXPECT_STREQ(L"Wolf", CharCliGetAgentName(30));

    DeliverRecord(cls);
    cursor = 0;
    EXPECT_FALSE(CharCliCharacterEnumCompositeData(30, &cursor, &id));

    TestLogLines log;
    DeliverRecord(TestRecord(0x57).U32(CHAR_MONSTER_CLASS_LIMIT).Var(1, 32, ids, 4));
    EXPECT_TRUE(log.Saw(L"CharCliOnMonsterClassComposite: monster class 65536 refused"));
}

// Equipment lands in the character object's slots; slot 0 tells the
// windows when a bundle comes into or leaves the hands; a slot past 8, an
// agent without a character object and items the item client does not
// hold are handled without assertions.
TEST_F(QvCharAgentMsg, EquipmentSlotsAndBundles) {
    AssertCapture asserts;
    TestLogLines log;
    CharCliMonsterClassGrow(CharCliGetContext(), 1, "test");
    EnterChar(30, CHAR_CLASS_MONSTER_BASE + 1);
    // Items 700 (a bundle) and 701 (a sword) of the item client.
    DeliverAfter(TestRecord(354).U32(700).U32(0x1234).U32(CHAR_ITEM_TYPE_BUNDLE).U32(0).U32(0).U32(0).U32(0).U32(0).U32(1));
    DeliverAfter(TestRecord(354).U32(701).U32(0x1235).U32(2).U32(0).U32(0).U32(0).U32(0).U32(0).U32(1));

    Deliver({0x6E, 30, 701, 2, 3, 4, 5, 6, 7, 8, 9});
    // The windows' reader takes attachment kinds: kind k is slot kSlots[k].
    struct {
        unsigned kind;
        uint32_t item;
    } kinds[] = {{0, 701}, {1, 2}, {2, 3}, {3, 5}, {4, 7}, {5, 4}, {6, 6}, {7, 8}, {8, 9}};
    for (const auto& k : kinds)
        EXPECT_EQ(k.item, CharCliGetCharProperty(30, k.kind)) << k.kind;
    EXPECT_EQ(CharAgentMsgList{}, Take());

    Deliver({0x6D, 30, 700, 2});
    EXPECT_EQ(700u, CharCliGetAgentActionValue(30));
    Deliver({0x6D, 30, 700, 2});
    Deliver({0x6F, 30, 0, 701});
    Deliver({0x6F, 30, 0, 0});
    EXPECT_EQ((CharAgentMsgList{{CHAR_UI_BUNDLE_TAKEN, {30, 700, 0}, L""}, {CHAR_UI_BUNDLE_DROPPED, {30}, L""}}),
              Take());

    Deliver({0x6F, 30, 9, 5});
    Deliver({0x6E, 31, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    Deliver({0x6F, 30, 7, 0xC00100});       // an item the item client does not hold
    EXPECT_TRUE(log.Saw(L"CharCliOnEquipSlot(agent 30, slot 9): no such slot; dropped"));
    EXPECT_TRUE(log.Saw(L"CharCliOnEquipAll(agent 31): no character object; dropped"));
    EXPECT_EQ(0xC00100u, CharCliGetCharProperty(30, 7));
    CharAgentMsgNoAsserts(asserts);
}

// ---- value and effect messages --------------------------------------------------

namespace {

float CharAgentMsgPool(uint32_t agent, unsigned pool) {
    AgentPools* pools = AgentPoolsGet(agent, false);
    return pools ? CharPoolGetValue(&pools->pools[pool], AgentGetTime()) : -1.0f;
}

float CharAgentMsgPoolMax(uint32_t agent, unsigned pool) {
    AgentPools* pools = AgentPoolsGet(agent, false);
    return pools ? pools->pools[pool].maximum : -1.0f;
}

}  // namespace

// Integer values: maxima and the full pool 2 first, then the character
// object, then the tables; types 23-27 park values for the next 22 or 28,
// which use and clear them; type 10 parks a source, type 64 names the
// character-creation agent; a synthetic client still keeps all of that.
TEST_F(QvCharAgentMsg, IntegerValuesKeepPoolsTablesAndParkedValues) {
    CharClientContext* context = CharCliGetContext();
    Deliver({0xA0, 41, 30, 500});
    Deliver({0xA0, 42, 30, 200});
    EXPECT_EQ(500.0f, CharAgentMsgPoolMax(30, 0));
    EXPECT_EQ(500.0f, CharAgentMsgPoolMax(30, 1));
    EXPECT_EQ(200.0f, CharAgentMsgPoolMax(30, 2));
    EXPECT_EQ(500.0f, CharAgentMsgPool(30, 0));

    Deliver({0xA0, 0, 30, 9});
    Deliver({0xA1, 14, 30, 3, 11});
    Deliver({0xA0, 14, 30, 12});          // 0xA0: source 0
    Deliver({0xA1, 15, 30, 4, 13});
    Deliver({0xA0, 36, 30, 20});
    EXPECT_EQ(9u, CharCliGetAgentValue0(30));
    EXPECT_EQ(12u, CharCliGetAgentEntryValueA(30, 0));
    EXPECT_EQ(11u, CharCliGetAgentEntryValueA(30, 3));
    EXPECT_EQ(13u, CharCliGetAgentEntryValueB(30, 4));
    EXPECT_EQ(20u, context->agentTable[30].value11);
    EXPECT_EQ(20u, AgentViewGetLevel(30));

    struct {
        std::vector<uint32_t> parked;     // types 23..27 in order
        unsigned closing;
    } cases[] = {{{1, 2, 0, 0, 0}, 22}, {{1, 2, 3, 4, 5}, 22}, {{1, 2, 0, 0, 0}, 28}};
    for (const auto& k : cases) {
        for (unsigned i = 0; i < 5; ++i)
            if (k.parked[i])
                Deliver({0xA0, 23 + i, 30, k.parked[i]});
        for (unsigned i = 0; i < 5; ++i)
            EXPECT_EQ(k.parked[i], context->pendingActionArgs[i]) << i;
        Deliver({0xA0, k.closing, 30, 77});
        EXPECT_EQ(std::vector<uint32_t>(5, 0),
                  std::vector<uint32_t>(context->pendingActionArgs, context->pendingActionArgs + 5));
    }

    Deliver({0x5B, CHAR_CLIENT_FLAG_SYNTH});
    Deliver({0xA0, 10, 30, 44});
    Deliver({0xA0, 64, 31, 0});
    Deliver({0xA0, 41, 30, 600});
    Deliver({0xA0, 48, 30, 5});           // the broadcast is a view effect: skipped
    EXPECT_EQ(44u, context->pendingSourceAgent);
    EXPECT_EQ(31u, CharCliGetCharCreateValue());
    EXPECT_EQ(600.0f, CharAgentMsgPoolMax(30, 0));
    EXPECT_EQ(CharAgentMsgList{}, Take());
    Deliver({0x5B, 0});
    Deliver({0xA0, 48, 30, 5});
    EXPECT_EQ((CharAgentMsgList{{CHAR_UI_AGENT_VALUE48, {30, 5}, L""}}), Take());
}

// Float values move the pools by fractions of their maxima; the parked
// source of type 10 is used once by the next animated change.
TEST_F(QvCharAgentMsg, FloatValuesMoveThePools) {
    auto w = CharCliTestBits;
    Deliver({0xA0, 41, 30, 400});
    Deliver({0xA0, 42, 30, 100});
    Deliver({0xA3, 33, 30, w(0.5f)});
    EXPECT_EQ(200.0f, CharAgentMsgPool(30, 0));
    Deliver({0xA3, 34, 30, w(0.25f)});
    EXPECT_EQ(25.0f, CharAgentMsgPool(30, 2));
    Deliver({0xA4, 16, 30, 7, w(0.5f)});       // pool 2 plus half its maximum
    EXPECT_EQ(75.0f, CharAgentMsgPool(30, 2));
    Deliver({0xA3, 52, 30, w(-0.25f)});        // pool 0 less a quarter of its maximum
    EXPECT_EQ(100.0f, CharAgentMsgPool(30, 0));
    DeliverRecord(TestRecord(0x9E).U32(30).U32(w(0.5f)).U32(w(0.0f)));
    EXPECT_EQ(200.0f, CharAgentMsgPool(30, 1));

    CharClientContext* context = CharCliGetContext();
    Deliver({0xA0, 10, 30, 44});
    Deliver({0xA4, 55, 30, 7, w(0.0f)});
    EXPECT_EQ(0u, context->pendingSourceAgent);
    Deliver({0xA0, 10, 30, 45});
    Deliver({0xA4, 17, 30, 7, w(0.0f)});
    EXPECT_EQ(0u, context->pendingSourceAgent);
}

// Status flags with the dead bit empty all three pools and stop their
// rates; they stay empty until values arrive.
TEST_F(QvCharAgentMsg, DeathEmptiesThePools) {
    auto w = CharCliTestBits;
    Deliver({0xA0, 41, 30, 400});
    Deliver({0xA3, 43, 30, w(0.1f)});
    Deliver({0xF1, 30, CHAR_STATUS_DEAD});
    for (unsigned pool = 0; pool < 3; ++pool) {
        EXPECT_EQ(0.0f, CharAgentMsgPool(30, pool)) << pool;
        EXPECT_EQ(0.0f, AgentPoolsGet(30, false)->pools[pool].rate) << pool;
    }
    EXPECT_EQ((uint32_t)CHAR_STATUS_DEAD, AgentPoolsGet(30, false)->statusFlags);
    // A new maximum while dead does not refill.
    Deliver({0xA0, 41, 30, 500});
    EXPECT_EQ(0.0f, CharAgentMsgPool(30, 0));
    Deliver({0xF2, 30, 0});
    Deliver({0xA3, 33, 30, w(1.0f)});
    EXPECT_EQ(500.0f, CharAgentMsgPool(30, 0));
}

// What a broken server could send is refused before anything changes: a
// source index of 5 or more, floats that are not finite, agent 0 or past
// the agent limit, actions and overrides for unknown agents and overrides
// for what is not a character.
TEST_F(QvCharAgentMsg, RefusedValuesChangeNothing) {
    AssertCapture asserts;
    TestLogLines log;
    auto w = CharCliTestBits;
    Deliver({0xA0, 41, 30, 400});
    Deliver({0xA1, 14, 30, 5, 1});
    Deliver({0xA1, 15, 30, 0xFFFFFFFF, 1});
    EXPECT_TRUE(log.Saw(L"CharCliOnAgentValue(type 14, agent 30, source 5): source index past 5; dropped"));
    EXPECT_TRUE(log.Saw(L"CharCliOnAgentValue(type 15, agent 30, source 4294967295)"));
    const uint32_t nan = 0x7FC00000, inf = 0x7F800000;
    Deliver({0xA3, 33, 30, nan});
    Deliver({0xA4, 52, 30, 1, inf});
    DeliverRecord(TestRecord(0x9E).U32(30).U32(nan).U32(w(0)));
    DeliverRecord(TestRecord(0x36).U32(30).U32(inf).U32(w(1)));
    EXPECT_TRUE(log.Saw(L"CharCliOnAgentFloat(agent 30): a value that is not finite; dropped"));
    EXPECT_TRUE(log.Saw(L"CharCliOnAgentStatPair(agent 30): a value that is not finite; dropped"));
    EXPECT_TRUE(log.Saw(L"CharCliOnSpeedModifier(agent 30): a value that is not finite; dropped"));
    EXPECT_EQ(400.0f, CharAgentMsgPool(30, 0));
    EXPECT_EQ(400.0f, CharAgentMsgPool(30, 1));
    EXPECT_TRUE(CharCliGetContext()->agentTable.empty());

    Deliver({0xA0, 41, 0, 5});
    Deliver({0xA0, 41, AGENT_ID_LIMIT, 5});
    EXPECT_TRUE(log.Saw(L"CharCliOnAgentValue(agent 0): no such agent; dropped"));
    EXPECT_EQ(31u, CharCliGetContext()->agentPoolArray.Count());

    TestRecord point(0xA5);
    point.U32(99).U32(w(1)).U32(w(2)).U32(0).U32(w(0.5f)).U32(3).U32(4).U32(0);
    DeliverRecord(point);
    Deliver({0xAF, 99, 5});
    EXPECT_TRUE(log.Saw(L"CharCliOnAgentPointAction(agent 99): unknown agent; dropped"));
    EXPECT_TRUE(log.Saw(L"CharCliOnAgentClassOverride(agent 99): unknown agent; dropped"));
    // An agent of another definition (a gadget) is no character.
    Deliver({0x21, 98, 7, QV_AGENTDEF_GADGET, 0, w(0), w(0), 0, w(1), w(0), 1, w(100), w(1), w(50), kTeam, w(0), 0,
             0, kStartTime, 0, w(0), w(0), w(0), w(0), 0, 0, w(0), w(0), 0});
    Deliver({0xAF, 98, 5});
    EXPECT_TRUE(log.Saw(L"CharCliOnAgentClassOverride(agent 98): definition 2 is not a character; dropped"));

    // Mannequins: a count past the five ids is held to them; placements
    // must be finite.
    std::vector<uint32_t> setup = {0x87, 1, 0x1234, 9};
    setup.resize(4 + 5 + 5 + 5, 1);
    Deliver(setup);
    EXPECT_TRUE(log.Saw(L"CharCliOnMannequinSetup(index 1): 9 items, at most 5; clamped"));
    ASSERT_NE(nullptr, MannequinFind(1));
    Deliver({0x89, 1, w(1), w(2), nan, w(0), w(1)});
    EXPECT_TRUE(log.Saw(L"CharCliOnMannequinValue(index 1): a value that is not finite; dropped"));
    EXPECT_EQ(0.0f, MannequinFind(1)->position.x);
    MannequinShutdown();
    CharAgentMsgNoAsserts(asserts);
}

// A class override takes the monster range and is undone by 0; the state
// of the controlled agent is told to the windows; sounds at map points
// that finished leave the list when the next one starts.
TEST_F(QvCharAgentMsg, OverridesStatesAndSounds) {
    CharCliMonsterClassGrow(CharCliGetContext(), 1, "test");
    EnterChar(30, CHAR_CLASS_MONSTER_BASE + 1);
    Deliver({0xAF, 30, 5});
    EXPECT_EQ((uint32_t)CHAR_CLASS_MONSTER_BASE + 5, Object(30)->m_classOverride);
    EXPECT_EQ((uint32_t)CHAR_CLASS_MONSTER_BASE + 5, CharCliGetAgentClassId(30));
    Deliver({0xAF, 30, 0});
    EXPECT_EQ(0u, Object(30)->m_classOverride);

    MissionCliGetContext()->playerId = 3;
    DeliverRecord(PlayerAdd(3, 30, 0, 0, 0, L"Me"));
    Take();
    Deliver({0xBF, 30});
    Deliver({0xBF, 31});
    Deliver({0xBF, 0});
    EXPECT_EQ((CharAgentMsgList{{CHAR_UI_CONTROLLED_STATE, {30}, L""}}), Take());

    // Sound is off in tests: every play returns a handle that is not
    // playing, so each new sound closes the one before.
    auto w = CharCliTestBits;
    for (int i = 0; i < 3; ++i)
        DeliverRecord(TestRecord(0xA9).U32(w(10)).U32(w(20)).U32(0).U32(0x1234));
    EXPECT_EQ(1u, CharCliGetContext()->playedSounds.Count());
    TestLogLines log;
    DeliverRecord(TestRecord(0xA9).U32(w(10)).U32(w(20)).U32(0).U32(0));
    EXPECT_TRUE(log.Saw(L"CharCliOnSoundAtPoint(agent 0, file 0): no such file id; dropped"));
    Deliver({0xAA, 30, 0});
    EXPECT_TRUE(log.Saw(L"CharCliOnAgentSound(agent 30, file 0): no such file id; dropped"));
    EXPECT_EQ(1u, CharCliGetContext()->playedSounds.Count());
}

// ---- what the character views receive ----------------------------------------------

namespace {

// A queued action or effect as read off a view: its kind and payload words.
struct CharAgentMsgQueued {
    unsigned kind;
    std::vector<uint32_t> words;
    bool operator==(const CharAgentMsgQueued& o) const { return kind == o.kind && words == o.words; }
};

std::ostream& operator<<(std::ostream& out, const CharAgentMsgQueued& q) {
    out << "kind " << q.kind << " {";
    for (uint32_t w : q.words)
        out << " " << w;
    return out << " }";
}

typedef std::vector<CharAgentMsgQueued> CharAgentMsgQueue;

// The agents of the server's messages with real character views: the
// agent layer is started, and the agent update after an agent enters makes
// its view through the character client's factory (no drawing).
class QvCharAgentMsgView : public QvCharAgentMsg {
protected:
    void SetUp() override {
        QvCharAgentMsg::SetUp();
        if (HasFatalFailure())
            return;
        PrefInitialize();
        AgentViewInitialize();
        m_started = true;
        CharViewSetAnchor(0, 0);
        CharViewTakeCritical();
    }
    void TearDown() override {
        if (m_started)
            AgentViewShutdown();
        QvCharAgentMsg::TearDown();
    }
    // A player character entered by the server, and its view.
    IAgentView::CCharView* EnterWithView(uint32_t agent) {
        EnterChar(agent, CHAR_CLASS_PLAYER_BASE + 5);
        AgentUpdate(0);
        return CharViewFind(agent);
    }
    // The actions queued on a view (kind, the payload words up to `words`),
    // in order; the queue is emptied.
    static CharAgentMsgQueue Actions(IAgentView::CCharView* view, unsigned words) {
        CharAgentMsgQueue out;
        for (IAgentView::ActionChar* a = view->m_actionQueue.Head(); a; a = view->m_actionQueue.Next(a))
            out.push_back({a->code, std::vector<uint32_t>(a->payload, a->payload + words)});
        view->FlushActions();
        CharViewSetAnchor(0, 0);
        return out;
    }
    static CharAgentMsgQueue Effects(IAgentView::CCharView* view, unsigned words) {
        CharAgentMsgQueue out;
        while (IAgentView::EffectChar* e = view->m_effectQueue.Head()) {
            out.push_back({e->code, std::vector<uint32_t>(e->payload, e->payload + words)});
            AvEffectCharFree(e);
        }
        return out;
    }
    TestDefaultArchive m_archive;
    bool m_started = false;
};

}  // namespace

// Equipment reaches the view as one equip (action 9: kind, item) or unequip
// (action 27: kind) per slot in slot order, under the slot's attachment
// kind; costume items whose sets name no aura (44) queue no aura effect on
// either side of the change (every costume set of the client's tables
// names 44); a slot past 8 queues nothing.
TEST_F(QvCharAgentMsgView, EquipmentQueuesActionsOnTheView) {
    AssertCapture asserts;
    IAgentView::CCharView* view = EnterWithView(30);
    ASSERT_TRUE(view);
    Actions(view, 0);
    Effects(view, 0);
    // Items of the item client: a sword, a body costume (body set 1) and a
    // hat (hat set 1); both sets have aura 44.
    DeliverAfter(TestRecord(354).U32(701).U32(0x1235).U32(2).U32(0).U32(0).U32(0).U32(0).U32(0).U32(1));
    DeliverAfter(TestRecord(354).U32(702).U32(0xC00100).U32(3).U32(0).U32(0).U32(0).U32(0).U32(0).U32(1));
    DeliverAfter(TestRecord(354).U32(703).U32(0xD00100).U32(4).U32(0).U32(0).U32(0).U32(0).U32(0).U32(1));
    ASSERT_EQ((unsigned)CHAR_AURA_NONE, ConstCostumeBodyGet(ConstCostumeBodyFind(0xC00100, 0)));
    ASSERT_EQ((unsigned)CHAR_AURA_NONE, ConstCostumeHatGet(ConstCostumeHatFind(0xD00100, 0)));

    const uint32_t all[9] = {701, 2, 3, 4, 5, 0, 7, 702, 703};
    Deliver({0x6E, 30, all[0], all[1], all[2], all[3], all[4], all[5], all[6], all[7], all[8]});
    CharAgentMsgQueue expected;
    for (unsigned slot = 0; slot < 9; ++slot) {
        const uint32_t kind = CharCliEquipSlotKind(slot);
        if (all[slot])
            expected.push_back({9, {kind, all[slot]}});
        else
            expected.push_back({27, {kind, 0}});
    }
    EXPECT_EQ(expected, Actions(view, 2));
    EXPECT_EQ(CharAgentMsgQueue{}, Effects(view, 2));
    EXPECT_EQ(CHAR_ATTACH_KIND_BODY_COSTUME, CharCliEquipSlotKind(7));
    EXPECT_EQ(CHAR_ATTACH_KIND_HAT_COSTUME, CharCliEquipSlotKind(8));

    // The pair: slots 0 and 1; one slot: a costume taken off, a hat put on.
    Deliver({0x6D, 30, 0, 9});
    Deliver({0x6F, 30, 7, 0});
    Deliver({0x6F, 30, 8, 703});
    EXPECT_EQ((CharAgentMsgQueue{{27, {CharCliEquipSlotKind(0), 0}},
                                 {9, {CharCliEquipSlotKind(1), 9}},
                                 {27, {CHAR_ATTACH_KIND_BODY_COSTUME, 0}},
                                 {9, {CHAR_ATTACH_KIND_HAT_COSTUME, 703}}}),
              Actions(view, 2));
    EXPECT_EQ(CharAgentMsgQueue{}, Effects(view, 2));

    // A slot past 8 changes nothing on the view.
    Deliver({0x6F, 30, 9, 5});
    EXPECT_EQ(CharAgentMsgQueue{}, Actions(view, 2));

    CharAgentMsgNoAsserts(asserts);
}

// Value messages with a view: the parked slots 23-27 choose the action of
// the next type 22 (slot 3, else 4, else 2, else slots 1 and 0) or 28
// (slots 1 and 0 | 0x10) and are used once; the source parked by type 10
// reaches the next animated stat change (E3) and only that one; stat and
// summary values reach the view's data and queue their effects; a
// synthetic client queues nothing.
TEST_F(QvCharAgentMsgView, ValuesFeedTheView) {
    AssertCapture asserts;
    auto w = CharCliTestBits;
    IAgentView::CCharView* view = EnterWithView(30);
    ASSERT_TRUE(view);
    Actions(view, 0);
    Effects(view, 0);

    struct {
        std::vector<uint32_t> parked;   // types 23..27 in order
        unsigned closing;
        CharAgentMsgQueued action;       // P0-P2
    } cases[] = {
        {{1, 2, 0, 0, 0}, 22, {5, {77, 1, 2}}},
        {{1, 2, 3, 4, 5}, 22, {7, {77, 4, 0}}},
        {{1, 2, 3, 0, 5}, 22, {8, {77, 5, 0}}},
        {{1, 2, 3, 0, 0}, 22, {6, {77, 3, 0}}},
        {{0, 0, 0, 0, 0}, 22, {5, {77, 0, 0}}},
        {{1, 2, 3, 4, 5}, 28, {5, {77, 1 | 0x10, 2}}},
        {{0, 0, 0, 0, 0}, 28, {5, {77, 0x10, 0}}},
    };
    for (const auto& k : cases) {
        for (unsigned i = 0; i < 5; ++i)
            if (k.parked[i])
                Deliver({0xA0, 23 + i, 30, k.parked[i]});
        EXPECT_EQ(CharAgentMsgQueue{}, Actions(view, 3)) << "parking queues nothing";
        Deliver({0xA0, k.closing, 30, 77});
        EXPECT_EQ(CharAgentMsgQueue{k.action}, Actions(view, 3)) << k.closing << " " << k.parked[2];
    }

    // The parked source: E3 of the next animated change, then 0.
    Deliver({0xA0, 41, 30, 400});
    Deliver({0xA0, 42, 30, 100});
    Effects(view, 0);
    EXPECT_EQ(400u, view->m_data->stats[AV_CHAR_STAT_ENERGY].maximum);
    EXPECT_EQ(100u, view->m_data->stats[AV_CHAR_STAT_HEALTH].maximum);
    Deliver({0xA0, 10, 30, 44});
    Deliver({0xA4, 16, 30, 7, w(-0.25f)});
    Deliver({0xA4, 16, 30, 7, w(-0.25f)});
    Deliver({0xA0, 10, 30, 45});
    Deliver({0xA4, 56, 30, 8, w(-0.25f)});
    Deliver({0xA4, 55, 30, 8, w(-0.125f)});
    EXPECT_EQ(0u, CharCliGetContext()->pendingSourceAgent);
    EXPECT_EQ((CharAgentMsgQueue{{2, {7, w(-0.25f), w(-0.25f), 44, 0, 0}},
                                 {2, {7, w(-0.25f), w(-0.25f), 0, 0, 0}},
                                 {11, {8, AV_CHAR_STAT_HEALTH, w(-0.25f), w(-0.25f), 45, 1}},
                                 {11, {8, AV_CHAR_STAT_HEALTH, w(-0.125f), w(-0.125f), 0, 0}}}),
              Effects(view, 6));
    EXPECT_FLOAT_EQ(0.125f, view->m_data->stats[AV_CHAR_STAT_HEALTH].shown);

    // Summary values: the view's data and the effects they queue.
    Deliver({0xA0, 37, 30, 12});
    Deliver({0xA0, 36, 30, 13});
    Deliver({0xF1, 30, 0x80});
    DeliverRecord(TestRecord(0x9E).U32(30).U32(w(0.5f)).U32(w(0.25f)));
    EXPECT_EQ((CharAgentMsgQueue{{6, {12, 0, 0}}, {17, {0x80, 0, 0}}, {12, {0, w(0.5f), w(0.25f)}}}),
              Effects(view, 3));
    EXPECT_EQ(13u, view->m_data->level);
    EXPECT_EQ(0x80u, view->m_data->status);
    EXPECT_FLOAT_EQ(0.5f, view->m_data->stats[AV_CHAR_STAT_ENERGY].value);
    EXPECT_FLOAT_EQ(0.25f, view->m_data->stats[AV_CHAR_STAT_ENERGY].valueRate);

    // A synthetic client keeps the parked values but queues nothing.
    Deliver({0x5B, CHAR_CLIENT_FLAG_SYNTH});
    Deliver({0xA0, 1, 30, 0});
    Deliver({0xA0, 23, 30, 5});
    Deliver({0xA0, 22, 30, 77});
    Deliver({0xA4, 16, 30, 7, w(-0.25f)});
    EXPECT_EQ(CharAgentMsgQueue{}, Actions(view, 3));
    EXPECT_EQ(CharAgentMsgQueue{}, Effects(view, 3));
    Deliver({0x5B, 0});
    CharAgentMsgNoAsserts(asserts);
}

// Agent ids up to the limit are the server's to send: a float (163) and an
// appearance (155) for the highest ids grow the pools and the agent table
// from the heap's try-form, and the connection goes on with the next
// message.
TEST_F(QvCharAgentMsg, HighAgentIdsGrowTheTablesAndTheConnectionGoesOn) {
    auto w = CharCliTestBits;
    for (uint32_t agent : {1000000u, (uint32_t)AGENT_ID_LIMIT - 1}) {
        Deliver({0xA3, 33, agent, w(250)});
        Deliver({0x9B, agent, 0x1234});
        EXPECT_EQ(agent + 1, CharCliGetContext()->agentPoolArray.Count());
        ASSERT_EQ(agent + 1, CharCliGetContext()->agentTable.size());
        EXPECT_EQ(0x1234u, CharCliGetContext()->agentTable[agent].appearance);
    }
    Deliver({0x9B, AGENT_ID_LIMIT, 1});
    EXPECT_EQ((size_t)AGENT_ID_LIMIT, CharCliGetContext()->agentTable.size());
    Deliver({0x9B, 7, 0x55});
    EXPECT_EQ(0x55u, CharCliGetContext()->agentTable[7].appearance);
}
