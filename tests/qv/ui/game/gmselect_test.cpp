// World selection over the client's real game connection: selecting an
// agent makes it the manual target and reports it to the test game server
// as the game-UI rules allow (message 75 with a player, 73 with an agent);
// the interaction then performs the agent's default world action as the
// core-action menu does, with the click rules on top (a single click on a
// friendly character only selects, the interact key goes to what it would
// act on).  Character views of the test's own carry the allegiances.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avcharview.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avselect.h"
#include "qv/agentview/avview.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/char/cli/charclitextmsg.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemclimsg.h"
#include "qv/const/constmission.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmcoreaction.h"
#include "qv/ui/game/gmselect.h"
#include "support/testsupport.h"
#include "tests/qv/agentview/avtest.h"
#include "tests/qv/char/cli/charclitest.h"

namespace {

class SelectView : public IAgentView::CCharView {
public:
    SelectView(unsigned agentId, unsigned allegiance, uint32_t playerId, uint32_t flags)
        : CCharView(agentId, 0x20000000u | 4000u, allegiance, playerId) {
        m_charFlags = flags;
    }
};

unsigned& SelectItemSeen() {
    static unsigned seen;
    return seen;
}
int SelectItemHook(const void*, void*) {
    ++SelectItemSeen();
    return 1;
}

// Hints broadcast (0x100000DF).
std::vector<CharUiHint> s_selectHints;
int SelectHintRecorder(const FrameMsgHdr* hdr, uintptr_t p1, uintptr_t) {
    if (hdr->msgId == CHAR_UI_HINT && p1)
        s_selectHints.push_back(*(const CharUiHint*)p1);
    return 1;
}

class QvUiGmSelect : public CharCliServerTest {
protected:
    enum : uint32_t {
        kSelf = 5, kPlayer = 3, kFoe = 20, kAlly = 21, kOtherPlayer = 22, kNpc = 23, kNeutralChar = 24,
        kGadget = 26, kItem = 27, kGone = 28,
        kMsgSelectAgent = 73, kMsgSelectPlayer = 75,
        kMsgGeneral = 0x26, kMsgAttack = 0x2D, kMsgGoTo = 0x3A, kMsgAction2 = 0x40, kMsgAction3 = 0x46,
        kMsgAction5 = 0x58,
    };

    void SetUp() override {
        CharCliServerTest::SetUp();
        if (HasFatalFailure())
            return;
        PrefInitialize();
        AvTestResetSelection();
        AvSelectInitialize();
        ItemCliSetRecvHook(SelectItemHook);
        ASSERT_NE(nullptr, ControlledChar(kSelf, kPlayer));
        MissionCliGetContext()->playerId = kPlayer;
        CharCliPlayerGrow(CharCliGetContext(), kPlayer, "test")->agentId = kSelf;
        m_mission = MissionCliGetContext()->missionId;
        MapInfo(1);
        AgentViewInitialize();
        CharViewSetAnchor(0, 0);
        CharViewTakeCritical();
        ASSERT_TRUE(ManagerRegisterView(new AvTestView(kSelf, AGENT_VIEW_TYPE_CHAR, {0, 0, 0})));
        AddChar(kFoe, 3, 0, 0);
        AddChar(kAlly, 1, 0, 0);
        AddChar(kOtherPlayer, 1, 9, 0);
        AddChar(kNpc, 6, 0, 0);
        AddChar(kNeutralChar, 7, 0, 0);
        ASSERT_TRUE(ManagerRegisterView(new AvTestView(kGadget, AGENT_VIEW_TYPE_GADGET, {300, 0, 0})));
        ASSERT_TRUE(ManagerRegisterView(new AvTestView(kItem, AGENT_VIEW_TYPE_ITEM, {0, 300, 0})));
        m_root = FrameCreateRoot();
        const unsigned recorder = FrameCreate(m_root, 0, 0, SelectHintRecorder, nullptr, L"SelectHints");
        FrameRegisterMessage(recorder, CHAR_UI_HINT);
        s_selectHints.clear();
        GmSelectReset();
    }
    void TearDown() override {
        FrameDestroy(m_root);
        FrameReleasePendingIds();
        ManagerRemoveAllViews();
        AgentViewShutdown();
        AvSelectShutdown();
        ItemCliReset();
        ItemCliSetRecvHook(nullptr);
        MissionCliGetContext()->playerId = 0;
        MissionCliGetContext()->missionId = m_mission;
        MissionCliGetContext()->playerFlags &= ~(uint32_t)PLAYER_FLAG_OBSERVER;
        CharCliServerTest::TearDown();
    }
    void AddChar(unsigned agent, unsigned allegiance, uint32_t player, uint32_t flags) {
        CharCliPrepareAgentView(agent);
        ASSERT_TRUE(ManagerRegisterView(new SelectView(agent, allegiance, player, flags)));
    }
    // Message 415: the map kind.
    void MapInfo(uint32_t kind) {
        TestRecord r(415);
        r.U32(3).U32(721).U32(kind).U32(1).U32(0).U32(0);
        m_server.Send(r);
        TeamToken(kTeam);
    }
    // How many of a game message the server has, after a barrier message.
    unsigned Count(unsigned msgId) {
        CharCliSendMsg95(0xC0DE0000 + ++m_marks);
        Received(0x5F, m_marks);
        return m_server.Count(msgId);
    }
    // The game messages of interest the server received while f ran.
    std::vector<unsigned> Sent(const std::function<void()>& f) {
        static const unsigned ids[] = {kMsgSelectAgent, kMsgSelectPlayer, kMsgGeneral, kMsgAttack, kMsgGoTo,
                                       kMsgAction2, kMsgAction3, kMsgAction5};
        std::vector<unsigned> before;
        for (unsigned id : ids)
            before.push_back(Count(id));
        f();
        std::vector<unsigned> out;
        for (size_t i = 0; i < sizeof(ids) / sizeof(ids[0]); ++i)
            for (unsigned n = Count(ids[i]); n > before[i]; --n)
                out.push_back(ids[i]);
        return out;
    }

    void ItemWords(const std::vector<uint32_t>& words) {
        TestRecord r(words[0]);
        for (size_t i = 1; i < words.size(); ++i)
            r.U32(words[i]);
        const unsigned seen = SelectItemSeen();
        m_server.Send(r);
        ASSERT_TRUE(m_session->RunUntil([&] { return SelectItemSeen() > seen; })) << words[0];
    }
    // The player's inventory with a weapon of the flag word in equipment slot 0.
    void Weapon(uint32_t flags) {
        enum : uint32_t { kInventory = 40, kEquipBag = 41, kWeapon = 50 };
        ItemWords({354, kWeapon, 0x1234, 2, 0, 0, 0, 0, flags, 10});
        ItemWords({327, kInventory, 0});
        ItemWords({322, kInventory, ITEM_BAG_TYPE_EQUIP, 0, kEquipBag, 9, 0});
        ItemWords({321, kInventory, kWeapon, kEquipBag, 0});
    }

    unsigned m_root = 0;
    unsigned m_marks = 0;
    uint32_t m_mission = 0;
};

}  // namespace

// What a selection sends by agent and click, and the manual target it
// leaves: the own character is reported by its player; other agents only
// with the rules' consent; the default action by target and click.
TEST_F(QvUiGmSelect, SelectionReportsAndActsByTargetAndClick) {
    const unsigned single = UiMsgGameSelect::FLAG_DUE_TO_CLICK;
    const unsigned dbl = UiMsgGameSelect::FLAG_DUE_TO_CLICK | UiMsgGameSelect::FLAG_DBL_CLICK;
    const unsigned none = UiMsgGameSelect::FLAG_NO_INTERACT;
    struct {
        const char* what;
        unsigned agent;
        uint32_t player;
        unsigned flags;
        std::vector<unsigned> sent;
    } cases[] = {
        {"own character by its player", kSelf, kPlayer, none, {kMsgSelectPlayer}},
        {"own character clicked: no action on itself", kSelf, kPlayer, dbl, {kMsgSelectPlayer}},
        {"hostile, single click acts (no weapon: go to)", kFoe, 0, single, {kMsgGoTo}},
        {"ally, single click only selects", kAlly, 0, single, {}},
        {"ally, double click acts", kAlly, 0, dbl, {kMsgGoTo}},
        {"ally chosen by a key acts", kAlly, 0, 0, {kMsgGoTo}},
        {"another player's character, not in the party", kOtherPlayer, 9, single, {}},
        {"allegiance 6 acts on a single click", kNpc, 0, single, {kMsgAction2}},
        {"no allegiance: no action", kNeutralChar, 0, dbl, {}},
        {"gadget", kGadget, 0, single, {kMsgAction5}},
        {"item", kItem, 0, single, {kMsgAction3}},
        {"no interaction asked", kNpc, 0, none, {}},
        {"an agent without a view", kGone, 0, dbl, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AgentViewSetManualTarget(0);
        EXPECT_EQ(c.sent, Sent([&] { GmViewSelectAgent(c.agent, c.player, c.flags); }));
        if (c.agent != kGone)
            EXPECT_EQ(c.agent, AgentViewGetManualTarget());
        else
            EXPECT_EQ(0u, AgentViewGetManualTarget());
    }

    // The select messages say the same; a player of the party list the
    // client has no character for ends there, logged.
    const UiMsgGameSelect byAgent = {single, kNpc};
    EXPECT_EQ(std::vector<unsigned>{kMsgAction2},
              Sent([&] { GmSelectOnUiMessage(0, GM_VIEW_UI_SELECT_AGENT, (uintptr_t)&byAgent); }));
    TestLogLines log;
    EXPECT_TRUE(Sent([&] { GmSelectOnUiMessage(0, GM_VIEW_UI_SELECT_PLAYER, (uintptr_t)&byAgent); }).empty());
    EXPECT_TRUE(log.Saw(L"has no character"));
    const UiMsgGameSelect byPlayer = {none, kPlayer};
    EXPECT_EQ(std::vector<unsigned>{kMsgSelectPlayer},
              Sent([&] { GmSelectOnUiMessage(0, GM_VIEW_UI_SELECT_PLAYER, (uintptr_t)&byPlayer); }));

    // Observing: every selection is reported, nothing acts.
    MissionCliGetContext()->playerFlags |= PLAYER_FLAG_OBSERVER;
    EXPECT_EQ(std::vector<unsigned>{kMsgSelectAgent}, Sent([&] { GmViewSelectAgent(kFoe, 0, dbl); }));
    EXPECT_EQ(std::vector<unsigned>{kMsgSelectPlayer}, Sent([&] { GmViewSelectAgent(kOtherPlayer, 9, dbl); }));
}

// The interact key (mode 1) turns actions 0, 2, 3 and 5 into "go to" (1);
// a double click on a target without an action sends the general action
// only while the chat's announce key is held (not here).
TEST_F(QvUiGmSelect, InteractKeyGoesToTheTarget) {
    EXPECT_EQ(std::vector<unsigned>{kMsgGoTo}, Sent([&] { GmViewInteract(kNpc, GM_VIEW_INTERACT_KEY, 0); }));
    EXPECT_EQ(std::vector<unsigned>{kMsgAction2},
              Sent([&] { GmViewInteract(kNpc, GM_VIEW_INTERACT_DEFAULT, 0); }));
    EXPECT_EQ(std::vector<unsigned>{kMsgGoTo}, Sent([&] { GmViewInteract(kFoe, GM_VIEW_INTERACT_KEY, 0); }));
    EXPECT_TRUE(Sent([&] { GmViewInteract(kNeutralChar, GM_VIEW_INTERACT_KEY, 3); }).empty());

    // Flags the interaction may not get are refused with their assertions.
    AssertCapture asserts;
    GmViewInteract(kNpc, 0, UiMsgGameSelect::FLAG_NO_INTERACT);
    GmViewInteract(kNpc, 0, UiMsgGameSelect::FLAG_DBL_CLICK);
    EXPECT_EQ(2u, asserts.entries().size());
}

// Five quick attacks in a mission of type 7 or 11 give the hint 2243 for
// 15 s; the counter falls by the elapsed seconds, so slow clicks do not.
TEST_F(QvUiGmSelect, QuickAttackClicksGiveTheHint) {
    unsigned mission = MISSIONS;
    for (unsigned m = 0; m < MISSIONS && mission == MISSIONS; ++m)
        if (const ConstMission* record = ConstMissionGet(m))
            if ((record->type == 7 || record->type == 11) && !(record->flags & 0x40000))
                mission = m;
    ASSERT_NE((unsigned)MISSIONS, mission) << "a mission of type 7 or 11";
    MissionCliGetContext()->missionId = mission;
    Weapon(0x2000000);
    ASSERT_EQ(0u, GmCoreActionGetDefaultWorldAction(kFoe));
    const unsigned click = UiMsgGameSelect::FLAG_DUE_TO_CLICK;

    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(std::vector<unsigned>{kMsgAttack}, Sent([&] { GmViewInteract(kFoe, 0, click); }));
    EXPECT_TRUE(s_selectHints.empty());
    EXPECT_EQ(4.0f, GmSelectGetHintClicks());
    GmViewInteract(kFoe, 0, click);
    ASSERT_EQ(1u, s_selectHints.size());
    EXPECT_EQ(0x10000000u, s_selectHints[0].hintId);
    EXPECT_EQ(15000u, s_selectHints[0].durationMs);
    EXPECT_EQ(0u, s_selectHints[0].value);
    EXPECT_EQ(18u, s_selectHints[0].value2);
    EXPECT_EQ(0.0f, GmSelectGetHintClicks());

    // A click a second: the counter never builds up.
    for (unsigned i = 0; i < 8; ++i) {
        GmViewInteract(kFoe, 0, click);
        GmSelectTick(1.0f);
    }
    EXPECT_EQ(1u, s_selectHints.size());
    // Other actions and other missions do not count.
    GmSelectReset();
    for (unsigned i = 0; i < 6; ++i)
        GmViewInteract(kNpc, 0, click);
    EXPECT_EQ(0.0f, GmSelectGetHintClicks());
    MissionCliGetContext()->missionId = 0;
    if (const ConstMission* record = ConstMissionGet(0))
        if (record->type != 7 && record->type != 11)
            for (unsigned i = 0; i < 6; ++i)
                GmViewInteract(kFoe, 0, click);
    EXPECT_EQ(1u, s_selectHints.size());
}
