// Character commands that act through the controlled character, over the
// client's real game connection: the actions that stop the character before
// they go out, keyboard walking with its facing codes, click moving inside
// the map rectangle, turning and facing, and the checked use of a hot key
// (map kind, recharge, chapter masks, skill types).  The test game server
// sets the map kind, the mission and the chapter masks, loads the skill bar
// and starts recharges, and reads back every message the client sent.
#include <gtest/gtest.h>

#include <math.h>

#include <functional>
#include <memory>
#include <mutex>

#include "base/rtl/rtltime.h"
#include "qv/char/chardata.h"
#include "qv/char/cli/charcliattrib.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliprof.h"
#include "qv/char/cli/charcliskill.h"
#include "qv/const/constattrib.h"
#include "qv/const/constskill.h"
#include "qv/mission/cli/missioncli.h"
#include "support/testsupport.h"
#include "tests/engine/map/path/pathfixture.h"
#include "tests/qv/char/cli/charclitest.h"

namespace {

// Row y -500..0: twelve strips of 100 from x 0; row y 0..500: three strips.
TestPathLayer CmdSrvPathLayer() {
    TestPathLayer layer;
    TestPathPlane plane;
    for (int i = 0; i < 12; ++i)
        plane.traps.push_back(TestPathRect(100.0f * i, -500, 100.0f * (i + 1), 0));
    for (int i = 0; i < 3; ++i)
        plane.traps.push_back(TestPathRect(100.0f * i, 0, 100.0f * (i + 1), 500));
    layer.planes = {plane};
    return layer;
}

// A skill of the table with the property (its chapter available in a mask
// of one byte), never a fixed id.
uint32_t CmdSrvFindSkill(const std::function<bool(const ConstSkill&)>& property) {
    for (uint32_t id = 1; id < SKILLS; ++id) {
        const ConstSkill* s = ConstSkillGet(id);
        if ((s->data2 & 0xFF) < 8 && property(*s))
            return id;
    }
    return 0;
}

class QvCharCliCmdSrv : public CharCliServerTest {
protected:
    void LoadMap() override { ASSERT_NE(nullptr, m_map.Load(CmdSrvPathLayer())); }

    // Message 415: the player's map kind and mission (a character message
    // after it tells when it was handled).
    void MapInfo(uint32_t kind, uint32_t mission) {
        TestRecord r(415);
        r.U32(3).U32(mission).U32(kind).U32(1).U32(0).U32(0);
        m_server.Send(r);
        TeamToken(kTeam);
    }
    // Message 386: the account's chapter masks (C, D, A, B).
    void ChapterMasks(uint32_t c, uint32_t d, uint32_t a, uint32_t b) {
        m_server.SendWords({386, c, d, a, b});
        TeamToken(kTeam);
    }
    // Everything the client sent so far has reached the server: a marker
    // message (0x5F, unguarded) sent after it has arrived.
    void Sync() {
        CharCliSendMsg95(0xC0DE0000 + ++m_marks);
        ASSERT_EQ(m_marks, (unsigned)Received(0x5F, m_marks).size());
    }
    unsigned Count(unsigned msgId) {
        Sync();
        return m_server.Count(msgId);
    }
    // The words of the last message of an id after its id.
    std::vector<uint32_t> LastWords(unsigned msgId, unsigned words) {
        Sync();
        const TestLoginMsg m = m_server.Last(msgId);
        std::vector<uint32_t> out;
        for (unsigned i = 0; i < words; ++i)
            out.push_back(m.U32(4 + 4 * i));
        return out;
    }
    // The controlled character walking east on the strips below y 0.
    void StartWalk(CharClientBase* object) {
        const AgentPoint at = AgentGetPosition(object->m_agent);
        ASSERT_TRUE(CharObjMoveDirection(object, at, AgentVec2{1, 0}, AgentVec2{1000, 0}, 1));
        ASSERT_NE(0u, object->m_pathTag);
    }

    PathMapFixture m_map;
    unsigned m_marks = 0;
};

}  // namespace

// The actions that stop the character: each ends the walk before its
// message goes out; the alive ones send nothing for a dead character, the
// action value (has controlled) nothing off a game map.
TEST_F(QvCharCliCmdSrv, StopFirstActionsEndTheWalkBeforeTheyGo) {
    CharClientBase* object = ControlledChar(5, 3, 50, -250);
    ASSERT_NE(nullptr, object);
    MapInfo(MISSION_MAP_GAME, 100);
    const struct {
        unsigned id;
        std::function<void()> call;
        std::vector<uint32_t> words;
        bool needsAlive;
    } rows[] = {
        {0x2D, [] { CharCliSendActionValue(7, 3); }, {7, 3}, false},
        {0x3A, [] { CharCliSendActionOnAgent(8); }, {8}, true},
        {0x40, [] { CharCliSendActionOnAgent64(9, 4); }, {9, 4}, true},
        {0x46, [] { CharCliSendActionOnAgent70(10, 5); }, {10, 5}, true},
        {0x50, [] { CharCliSendMsg80(11); }, {11}, true},
        {0x58, [] { CharCliSendActionOnAgentB(12, 6); }, {12, 6}, true},
        {0x59, [] { CharCliSendAgentValueD(13, 7); }, {13, 7}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        StartWalk(object);
        row.call();
        EXPECT_EQ(0u, object->m_pathTag);
        EXPECT_EQ(row.words, LastWords(row.id, (unsigned)row.words.size()));
    }
    CharObjSetStatus(object, CHAR_STATUS_DEAD);
    for (const auto& row : rows) {
        const unsigned before = Count(row.id);
        row.call();
        EXPECT_EQ(before + (row.needsAlive ? 0 : 1), Count(row.id)) << row.id;
    }
    MapInfo(MISSION_MAP_OUTPOST, 100);
    const unsigned before = Count(0x2D);
    CharCliSendActionValue(7, 3);
    EXPECT_EQ(before, Count(0x2D));
}

// Keyboard walking sends where the walk starts and the scaled direction
// with the facing code of its axes; click moving and the plain move go only
// for points inside the map rectangle (its right and bottom edges are
// outside), the plain move without a local walk.
TEST_F(QvCharCliCmdSrv, WalkingClickingAndTurning) {
    CharClientBase* object = ControlledChar(5, 3, 50, -250);
    ASSERT_NE(nullptr, object);
    const struct {
        float forward, side;
        uint32_t facing;
    } codes[] = {{1, -1, 2}, {1, 0, 1}, {1, 1, 3}, {-1, -1, 5}, {-1, 0, 4},
                 {-1, 1, 6}, {0, -1, 7}, {0, 0, 1}, {0, 1, 8}};
    const AgentPoint at = AgentGetPosition(5);
    for (const auto& c : codes) {
        SCOPED_TRACE(c.facing);
        CharObjStop(object);
        CharCliMoveToPoint(AgentVec2{1, 0}, 500, c.forward, c.side, true);
        const std::vector<uint32_t> w = LastWords(0x44, 6);
        EXPECT_EQ(CharCliTestBits(at.x), w[0]);
        EXPECT_EQ(CharCliTestBits(at.y), w[1]);
        EXPECT_EQ(CharCliTestBits(500.0f), w[3]);
        EXPECT_EQ(CharCliTestBits(0.0f), w[4]);
        EXPECT_EQ(c.facing, w[5]);
        EXPECT_EQ(c.facing, object->m_moveFacing);
    }
    unsigned before = Count(0x44);
    CharCliMoveToPoint(AgentVec2{1, 0}, 500, 1, 0, false);
    EXPECT_EQ(before, Count(0x44));

    MapRect rect;
    MapGetRect(&rect);
    CharObjStop(object);
    CharCliMoveToPosition(MapPoint{rect.x1, -250, 0});
    CharCliMoveToPosition(MapPoint{500, rect.y1, 0});
    CharCliSendMoveToPoint(MapPoint{rect.x1, -250, 0});
    EXPECT_EQ(0u, Count(0x45));
    EXPECT_EQ(0u, Count(0x4F));
    EXPECT_EQ(0u, object->m_pathTag);
    CharCliSendMoveToPoint(MapPoint{650, -250, 0});
    EXPECT_EQ((std::vector<uint32_t>{CharCliTestBits(650), CharCliTestBits(-250)}), LastWords(0x4F, 2));
    EXPECT_EQ(0u, object->m_pathTag);
    CharCliMoveToPosition(MapPoint{650, -250, 0});
    EXPECT_EQ((std::vector<uint32_t>{CharCliTestBits(650), CharCliTestBits(-250)}), LastWords(0x45, 2));
    EXPECT_NE(0u, object->m_pathTag);

    // Turning goes out through the character object (0x47) while it stands.
    CharObjStop(object);
    AgentStopMoving(5, 0);
    CharCliRotate(-0.5f);
    EXPECT_EQ((std::vector<uint32_t>{CharCliTestBits(-INFINITY), CharCliTestBits(0.5f)}), LastWords(0x47, 2));
    {
        AssertCapture asserts;
        before = Count(0x47);
        CharCliRotate(1.5f);
        EXPECT_TRUE(asserts.saw("(rotation >= -1.0f) && (rotation <= 1.0f)"));
        EXPECT_EQ(before, Count(0x47));
    }
    EXPECT_EQ(0u, CharCliSetFaceDirection(AgentVec2{0, 1}));
    EXPECT_EQ(1.0f, object->m_faceDirection[1]);
    CharCliSetControlledFlag4(true);
    EXPECT_TRUE(object->m_flags & CHAR_OBJ_FLAG_AUTO_FACE);
    CharCliSetControlledFlag4(false);
    EXPECT_FALSE(object->m_flags & CHAR_OBJ_FLAG_AUTO_FACE);

    // A dead character neither walks nor turns nor faces.
    CharObjSetStatus(object, CHAR_STATUS_DEAD);
    before = Count(0x44) + Count(0x45) + Count(0x4F);
    CharCliMoveToPoint(AgentVec2{1, 0}, 500, 1, 0, true);
    CharCliMoveToPosition(MapPoint{650, -250, 0});
    CharCliSendMoveToPoint(MapPoint{650, -250, 0});
    EXPECT_EQ(before, Count(0x44) + Count(0x45) + Count(0x4F));
    EXPECT_EQ((uint32_t)CHAR_CMD_DEAD, CharCliSetFaceDirection(AgentVec2{1, 0}));
    CharCliGetContext()->playerControlledChar = nullptr;
    EXPECT_EQ((uint32_t)CHAR_CMD_NO_CHARACTER, CharCliSetFaceDirection(AgentVec2{1, 0}));
    CharCliGetContext()->playerControlledChar = object;
}

// The checked use of a hot key, step by step: off a game map the map kind,
// an empty hot key and a recharging one refuse; a chapter missing from the
// account's mask returns its bit unless the mission ignores chapters; types
// 0 and 17 are refused; type 14 goes as 0x2E, the rest as 0x4D, and only
// skills that cannot be used while moving stop the character.
TEST_F(QvCharCliCmdSrv, HotKeyUseChecksStepByStep) {
    const uint32_t checked = CmdSrvFindSkill([](const ConstSkill& s) { return s.type == 14; });
    const uint32_t unusable = CmdSrvFindSkill([](const ConstSkill& s) { return s.type == 0 || s.type == 17; });
    const uint32_t stops = CmdSrvFindSkill([](const ConstSkill& s) {
        return s.type != 0 && s.type != 17 && s.type != 14 && !ConstSkillIsTypeA(s.type) && !(s.flags & 0x800000);
    });
    const uint32_t moving = CmdSrvFindSkill([](const ConstSkill& s) {
        return s.type != 0 && s.type != 17 && s.type != 14 && (ConstSkillIsTypeA(s.type) || (s.flags & 0x800000));
    });
    ASSERT_TRUE(checked && unusable && stops && moving) << checked << " " << unusable << " " << stops << " " << moving;

    CharClientBase* object = ControlledChar(5, 3, 50, -250);
    ASSERT_NE(nullptr, object);
    MapInfo(MISSION_MAP_OUTPOST, 100);
    ChapterMasks(0xFF, 0xFF, 0xFF, 0xFF);
    {
        const uint32_t skills[8] = {checked, unusable, stops, moving};
        const uint32_t copies[8] = {0, 0, 0, 1};
        TestRecord bar(0xDB);
        bar.U32(5).Var(5, 32, skills, 4).Var(5, 32, copies, 4).U32(1);
        DeliverRecord(bar);
    }
    EXPECT_EQ((uint32_t)MISSION_MAP_OUTPOST, CharCliTryUseHotKeySkill(5, 0, 44, 1));
    MapInfo(MISSION_MAP_GAME, 100);
    EXPECT_EQ((uint32_t)CHAR_CMD_NO_SKILL, CharCliTryUseHotKeySkill(5, 6, 44, 1));
    EXPECT_EQ((uint32_t)CHAR_CMD_NO_SKILL, CharCliTryUseHotKeySkill(77, 0, 44, 1));   // no bar

    // A recharge started by the server holds the key until it ends.
    Deliver({230, 5, checked, 0, 10});
    const uint32_t left = CharCliTryUseHotKeySkill(5, 0, 44, 1);
    EXPECT_GT(left, 9000u);
    EXPECT_LE(left, 10000u);
    Deliver({0xE7, 5, checked, 0});                 // recharge cleared
    EXPECT_EQ(0u, CharCliGetHotKeySkill(5, 0));

    // Type 14: 0x2E (skill, copy, target, value), a pending use, a stop.
    StartWalk(object);
    EXPECT_EQ(0u, CharCliTryUseHotKeySkill(5, 0, 44, 1));
    EXPECT_EQ((std::vector<uint32_t>{checked, 0, 44, 1}), LastWords(0x2E, 4));
    EXPECT_EQ(0u, object->m_pathTag);
    EXPECT_EQ(1u, CharCliGetSkillBarEntry(5, 0));
    // A skill usable while moving leaves the walk; 0x4D.
    StartWalk(object);
    EXPECT_EQ(0u, CharCliTryUseHotKeySkill(5, 3, 45, 0));
    EXPECT_EQ((std::vector<uint32_t>{moving, 1, 45, 0}), LastWords(0x4D, 4));
    EXPECT_NE(0u, object->m_pathTag);
    EXPECT_EQ(0u, CharCliTryUseHotKeySkill(5, 2, 46, 0));
    EXPECT_EQ((std::vector<uint32_t>{stops, 0, 46, 0}), LastWords(0x4D, 4));
    EXPECT_EQ(0u, object->m_pathTag);

    // Types 0 and 17 answer the chapter bit, or 1 where chapters do not count.
    const unsigned sent = Count(0x2E) + Count(0x4D);
    const uint32_t bit = 1u << (ConstSkillGet(unusable)->data2 & 0xFF);
    EXPECT_EQ(bit, CharCliTryUseHotKeySkill(5, 1, 44, 0));
    MapInfo(MISSION_MAP_GAME, 796);
    EXPECT_EQ(1u, CharCliTryUseHotKeySkill(5, 1, 44, 0));

    // Chapters: the first mask (C | A) unless the player's flags pick the
    // second (D); sealed-deck and tutorial missions skip them.
    const uint32_t stopsBit = 1u << (ConstSkillGet(stops)->data2 & 0xFF);
    ChapterMasks(0, stopsBit, 0, 0);
    MapInfo(MISSION_MAP_GAME, 100);
    EXPECT_EQ(stopsBit, CharCliTryUseHotKeySkill(5, 2, 46, 0));
    EXPECT_EQ(sent, Count(0x2E) + Count(0x4D));
    for (uint32_t mission : {721u, 725u, 796u, 823u, 836u}) {
        MapInfo(MISSION_MAP_GAME, mission);
        EXPECT_EQ(0u, CharCliTryUseHotKeySkill(5, 2, 46, 0)) << mission;
    }
    MapInfo(MISSION_MAP_GAME, 726);
    EXPECT_EQ(stopsBit, CharCliTryUseHotKeySkill(5, 2, 46, 0));
    CharCliPlayerGrow(CharCliGetContext(), 3, "test")->record[4] = 0x800;
    EXPECT_EQ(0u, CharCliTryUseHotKeySkill(5, 2, 46, 0));

    // No character, or a dead one.
    CharObjSetStatus(object, CHAR_STATUS_DEAD);
    EXPECT_EQ((uint32_t)CHAR_CMD_DEAD, CharCliTryUseHotKeySkill(5, 2, 46, 0));
    CharCliGetContext()->playerControlledChar = nullptr;
    EXPECT_EQ((uint32_t)CHAR_CMD_NO_CHARACTER, CharCliTryUseHotKeySkill(5, 2, 46, 0));
    CharCliGetContext()->playerControlledChar = object;
}

// Heroes out of the party and back: in the outpost the removal (0x22) and
// the pool's slot (0x5D: 0 disabled, else slot + 1); elsewhere only the
// pool's slot.  No composite is shown yet, so the hero keeps its own look.
TEST_F(QvCharCliCmdSrv, HeroesDisabledAndEnabledTellThePool) {
    const uint32_t values[5] = {}, words[5] = {};
    HeroDataAdd(7, 10, values, 0, 0x1234, words, words, L"Hero");
    MapInfo(MISSION_MAP_OUTPOST, 100);
    CharCliDisableHero(7);
    EXPECT_EQ(1u, CharCliIsHeroDisabled(7));
    EXPECT_EQ(0u, CharCliFindHeroById(7)->appearance);
    EXPECT_EQ((std::vector<uint32_t>{7, 0}), LastWords(0x5D, 2));
    EXPECT_EQ(7u, LastWords(0x22, 1)[0]);
    MapInfo(MISSION_MAP_GAME, 100);
    CharCliEnableHero(7, 2);
    EXPECT_EQ((std::vector<uint32_t>{7, 3}), LastWords(0x5D, 2));
    EXPECT_EQ(1u, Count(0x22));
    {
        AssertCapture asserts;
        CharCliDisableHero(38);
        EXPECT_TRUE(asserts.saw("hero < HEROES"));
    }
    EXPECT_EQ(2u, Count(0x5D));
}

// Skill bar edits and uses as the server reads them: the bar of four with
// its copies told apart (0x64), a swap of two filled keys (0x65), a move to
// an empty key (0x66), nothing for two empty keys, and the uses of a game
// map (0x20, 0x1F).
TEST_F(QvCharCliCmdSrv, SkillBarEditsAndUsesReachTheServer) {
    MapInfo(MISSION_MAP_OUTPOST, 100);
    const uint32_t none[8] = {}, zero[8] = {};
    SkillBarLoad(5, 8, none, zero, true);
    const uint32_t skills[] = {5, 7, 5, 5};
    EXPECT_EQ(0u, CharCliCheckSkillsForTemplate(5, 4, skills));
    {
        Sync();
        const TestLoginMsg m = m_server.Last(0x64);
        EXPECT_EQ(5u, m.U32(4));
        EXPECT_EQ(4u, m.U32(8));
        EXPECT_EQ((std::vector<uint32_t>{5, 7, 5, 5}),
                  (std::vector<uint32_t>{m.U32(12), m.U32(16), m.U32(20), m.U32(24)}));
    }
    CharCliSwapHotKeys(5, 1, 2);
    EXPECT_EQ((std::vector<uint32_t>{5, 7, 0, 5, 1}), LastWords(0x65, 5));
    CharCliSwapHotKeys(5, 2, 6);
    EXPECT_EQ((std::vector<uint32_t>{5, 7, 0, 6}), LastWords(0x66, 4));
    CharCliSwapHotKeys(5, 5, 7);
    EXPECT_EQ(1u, Count(0x65));
    EXPECT_EQ(1u, Count(0x66));

    EXPECT_EQ((uint32_t)MISSION_MAP_OUTPOST, CharCliUseHotKeySkill(5, 0));
    MapInfo(MISSION_MAP_GAME, 100);
    EXPECT_EQ(0u, CharCliUseHotKeySkill(5, 3));
    EXPECT_EQ((std::vector<uint32_t>{5, 5, 2}), LastWords(0x20, 3));
    EXPECT_EQ(0u, CharCliUseHotKeySkillOnTarget(5, 0, 99));
    EXPECT_EQ((std::vector<uint32_t>{5, 5, 0, 99}), LastWords(0x1F, 4));
    EXPECT_EQ((uint32_t)MISSION_MAP_GAME, CharCliSetHotKeySkill(5, 0, 7, 0));
    EXPECT_EQ(0u, Count(0x63));
}

// Attribute raises answered by a scripted server: each raise confirmed in
// order with the server's own values after it leaves nothing pending; two
// confirmations out of order are logged, every prediction is undone and the
// server's values stand.
TEST_F(QvCharCliCmdSrv, AttributeRaisesConfirmedInAndOutOfOrder) {
    uint32_t profession = 0, attrib = CHAR_ATTRIBS;
    for (uint32_t p = 1; p < PROFESSION_NONE && attrib >= CHAR_ATTRIBS; ++p) {
        unsigned cursor = 0;
        attrib = ConstAttribFindByProfession(p, &cursor);
        profession = p;
    }
    ASSERT_LT(attrib, (uint32_t)CHAR_ATTRIBS);
    ProfessionSet(5, profession, 0, 0);
    Deliver({56, 5, 100, 100});
    AttribRevalidate(5);
    ASSERT_GT(CharCliGetAttribute(5, attrib)->raiseCost, 0);

    // The server's model: each confirmed raise adds a rank and spends its
    // cost; what it confirms and when is the script's.
    struct Model {
        std::mutex lock;
        int32_t base = 0, points = 100;
        std::vector<uint32_t> held;
        bool reorder = false;
    };
    auto model = std::make_shared<Model>();
    m_server.On(0x10, [model](TestGameServer& server, const TestLoginMsg& m) {
        std::lock_guard<std::mutex> guard(model->lock);
        const uint32_t agent = m.U32(4), sequence = m.U32(8), id = m.U32(12);
        model->held.push_back(sequence);
        if (model->reorder && model->held.size() < 2)
            return;
        for (size_t i = model->held.size(); i-- > 0;) {
            server.SendWords({55, agent, model->reorder ? model->held[i] : model->held[model->held.size() - 1 - i]});
            model->points -= (int32_t)CharDataAttribPointsNextRank((unsigned)model->base++);
        }
        model->held.clear();
        server.SendWords({60, agent, id, (uint32_t)model->base, (uint32_t)model->base});
        server.SendWords({57, agent, (uint32_t)model->points});
    });
    auto answered = [&](unsigned messages) {
        const unsigned seen = Seen();
        MsgFlushQueueFlush(m_session->flushQueue);
        ASSERT_TRUE(m_session->RunUntil([&] { return Seen() >= seen + messages; }));
    };
    const AttribState* state = &CharCliGetContext()->attribState.records[0];
    AttribRaise(5, attrib);
    answered(3);
    AttribRaise(5, attrib);
    answered(3);
    EXPECT_TRUE(state->mods.empty());
    EXPECT_EQ(2, CharCliGetAttribute(5, attrib)->baseValue);
    const int32_t points = 100 - (int32_t)CharDataAttribPointsNextRank(0) - (int32_t)CharDataAttribPointsNextRank(1);
    EXPECT_EQ(points, CharCliGetAttributePoints(5));

    {
        std::lock_guard<std::mutex> guard(model->lock);
        model->reorder = true;
    }
    TestLogLines log;
    AttribRaise(5, attrib);
    AttribRaise(5, attrib);
    EXPECT_EQ(4, CharCliGetAttribute(5, attrib)->baseValue);       // predicted at once
    answered(4);
    EXPECT_TRUE(log.Saw(L"not the oldest pending change; 2 pending changes undone"));
    EXPECT_TRUE(state->mods.empty());
    EXPECT_EQ(4, CharCliGetAttribute(5, attrib)->baseValue);
    EXPECT_EQ(points - (int32_t)CharDataAttribPointsNextRank(2) - (int32_t)CharDataAttribPointsNextRank(3),
              CharCliGetAttributePoints(5));
}

// Merchant transactions as the server reads them: without quantities 0x51
// (service, value, given ids, value, received ids); given quantities that
// may differ from the items' own (items the client does not hold) travel
// as 0x54 with one quantity byte per item; nothing without a character.
TEST_F(QvCharCliCmdSrv, TransactionsReadBackWithTheirQuantities) {
    const uint32_t given[] = {900001, 900002}, quantities[] = {3, 250};
    const uint32_t received[] = {900007};
    EXPECT_EQ((uint32_t)CHAR_CMD_NO_CHARACTER,
              CharCliSendTransaction(1, 6, 2, given, nullptr, 9, 1, received, nullptr));
    EXPECT_EQ(0u, Count(0x51));
    CharClientBase* object = ControlledChar(5, 3, 50, -250);
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(0u, CharCliSendTransaction(11, 6, 2, given, nullptr, 9, 1, received, nullptr));
    {
        Sync();
        const TestLoginMsg m = m_server.Last(0x51);
        EXPECT_EQ(152u, m.data.size());
        EXPECT_EQ(11u, m.data[4]);
        EXPECT_EQ(6u, m.U32(8));
        EXPECT_EQ(2u, m.U32(12));
        EXPECT_EQ(900001u, m.U32(16));
        EXPECT_EQ(900002u, m.U32(20));
        EXPECT_EQ(9u, m.U32(80));
        EXPECT_EQ(1u, m.U32(84));
        EXPECT_EQ(900007u, m.U32(88));
    }
    EXPECT_EQ(0u, CharCliSendTransaction(13, 6, 2, given, quantities, 9, 1, received, nullptr));
    {
        Sync();
        const TestLoginMsg m = m_server.Last(0x54);
        EXPECT_EQ(192u, m.data.size());
        EXPECT_EQ(13u, m.data[4]);
        EXPECT_EQ(2u, m.U32(12));
        EXPECT_EQ(900002u, m.U32(20));
        EXPECT_EQ(2u, m.U32(80));
        EXPECT_EQ(3u, m.data[84]);
        EXPECT_EQ(250u, m.data[85]);
        EXPECT_EQ(9u, m.U32(100));
        EXPECT_EQ(900007u, m.U32(108));
    }
}
