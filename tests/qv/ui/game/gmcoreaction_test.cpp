// The core-action menu over the client's real game connection: the test
// game server enters the controlled character, defines the weapon in the
// player's first equipment slot and receives what the chosen actions send.
// Character views of the test's own carry the allegiances and flags the
// lists depend on.
#include <gtest/gtest.h>

#include <vector>

#include "base/rtl/log.h"
#include "engine/agent/agent.h"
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
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemclimsg.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmcoreaction.h"
#include "qv/ui/game/gmwalk.h"
#include "qv/ui/uictldropmenu.h"
#include "support/testsupport.h"
#include "tests/qv/agentview/avtest.h"
#include "tests/qv/char/cli/charclitest.h"

namespace {

// A character view with the allegiance, flags and player of a test.
class CoreActionView : public IAgentView::CCharView {
public:
    CoreActionView(unsigned agentId, unsigned allegiance, uint32_t playerId, uint32_t flags)
        : CCharView(agentId, 0x20000000u | 4000u, allegiance, playerId) {
        // flags: the character's status word (0x10 dead).
        if (m_data)
            m_data->status = flags;
        m_dataVisible.status = flags;
    }
};

unsigned& CoreActionItemSeen() {
    static unsigned seen;
    return seen;
}
int CoreActionItemHook(const void*, void*) {
    ++CoreActionItemSeen();
    return 1;
}

unsigned s_coreActionBroadcasts;
uint32_t s_coreActionBroadcastAgent;
int CoreActionRecorder(const FrameMsgHdr* hdr, uintptr_t p1, uintptr_t) {
    if (hdr->msgId != GM_CORE_ACTION_UI_WORLD_ACTION_4)
        return 0;
    ++s_coreActionBroadcasts;
    s_coreActionBroadcastAgent = (uint32_t)p1;
    return 1;
}

class QvUiGmCoreAction : public CharCliServerTest {
protected:
    enum : uint32_t {
        kSelf = 5, kPlayer = 3, kFoe = 20, kAlly = 21, kPlayerAlly = 22, kNpc = 23, kNeutral = 24, kMarked = 25,
        kGadget = 26, kItem = 27, kGone = 28, kInventory = 40, kEquipBag = 41, kWeapon = 50,
    };

    void SetUp() override {
        CharCliServerTest::SetUp();
        if (HasFatalFailure())
            return;
        PrefInitialize();
        AvTestResetSelection();
        AvSelectInitialize();
        ItemCliSetRecvHook(CoreActionItemHook);
        ASSERT_NE(nullptr, ControlledChar(kSelf, kPlayer));
        MissionCliGetContext()->playerId = kPlayer;
        CharCliPlayerGrow(CharCliGetContext(), kPlayer, "test")->agentId = kSelf;
        MapInfo(1);
        AgentViewInitialize();
        CharViewSetAnchor(0, 0);
        CharViewTakeCritical();
        ASSERT_TRUE(ManagerRegisterView(new AvTestView(kSelf, AGENT_VIEW_TYPE_CHAR, {0, 0, 0})));
        AddChar(kFoe, 3, 0, 0);
        AddChar(kAlly, 1, 0, 0);
        AddChar(kPlayerAlly, 1, 9, 0);
        AddChar(kNpc, 6, 0, 0);
        AddChar(kNeutral, 7, 0, 0);
        AddChar(kMarked, 3, 0, 0x10);
        ASSERT_TRUE(ManagerRegisterView(new AvTestView(kGadget, AGENT_VIEW_TYPE_GADGET, {300, 0, 0})));
        ASSERT_TRUE(ManagerRegisterView(new AvTestView(kItem, AGENT_VIEW_TYPE_ITEM, {0, 300, 0})));
        m_root = FrameCreateRoot();
        const unsigned recorder = FrameCreate(m_root, 0, 0, CoreActionRecorder, nullptr, L"CoreActionRecorder");
        FrameRegisterMessage(recorder, GM_CORE_ACTION_UI_WORLD_ACTION_4);
        s_coreActionBroadcasts = 0;
        s_coreActionBroadcastAgent = 0;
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
        MissionCliGetContext()->playerFlags &= ~(uint32_t)PLAYER_FLAG_OBSERVER;
        CharCliServerTest::TearDown();
    }
    void AddChar(unsigned agent, unsigned allegiance, uint32_t player, uint32_t flags) {
        CharCliPrepareAgentView(agent);
        ASSERT_TRUE(ManagerRegisterView(new CoreActionView(agent, allegiance, player, flags)));
    }
    // Message 415: the map kind.
    void MapInfo(uint32_t kind) {
        TestRecord r(415);
        r.U32(3).U32(721).U32(kind).U32(1).U32(0).U32(0);
        m_server.Send(r);
        TeamToken(kTeam);
    }
    void ItemWords(const std::vector<uint32_t>& words) {
        TestRecord r(words[0]);
        for (size_t i = 1; i < words.size(); ++i)
            r.U32(words[i]);
        const unsigned seen = CoreActionItemSeen();
        m_server.Send(r);
        ASSERT_TRUE(m_session->RunUntil([&] { return CoreActionItemSeen() > seen; })) << words[0];
    }
    // The player's inventory with a weapon of the flag word in equipment slot 0.
    void Weapon(uint32_t flags) {
        ItemWords({354, kWeapon, 0x1234, 2, 0, 0, 0, 0, flags, 10});
        ItemWords({327, kInventory, 0});
        ItemWords({322, kInventory, ITEM_BAG_TYPE_EQUIP, 0, kEquipBag, 9, 0});
        ItemWords({321, kInventory, kWeapon, kEquipBag, 0});
    }
    std::vector<unsigned> List(unsigned agent) {
        unsigned actions[WORLD_ACTIONS + 1];
        const unsigned n = GmCoreActionList(agent, actions);
        return std::vector<unsigned>(actions, actions + n);
    }
    // The frame with its menu opened: the values of its entries, and
    // whether each is enabled.
    std::vector<std::pair<unsigned, bool>> Open(unsigned frame) {
        const unsigned menu = FrameGetChild(frame, GM_CORE_ACTION_CHILD_MENU);
        unsigned button = 0;
        FrameSendMessage(menu, UI_DROPMENU_MSG_GET_BUTTON, 0, (uintptr_t)&button);
        if (const unsigned open = FrameGetChild(menu, CTL_LIST_ENTRIES))
            FrameDestroy(open);
        FrameSetUserData(button, 0);
        FrameNotify(button, UI_DROPMENU_BTN_NOTIFY_OPENED, 0, 0);
        std::vector<std::pair<unsigned, bool>> out;
        const unsigned list = FrameGetChild(menu, CTL_LIST_ENTRIES);
        for (unsigned item = list ? FrameGetRelation(list, FRAME_REL_CHILD_FIRST, 0) : 0; item;
             item = FrameGetRelation(list, FRAME_REL_CHILD_NEXT, item))
            out.push_back({FrameGetUserData(item), FrameIsEnabled(item)});
        return out;
    }
    // How many of a game message the server has, after a barrier message.
    unsigned Count(unsigned msgId) {
        CharCliSendMsg95(0xC0DE0000 + ++m_marks);
        Received(0x5F, m_marks);
        return m_server.Count(msgId);
    }

    unsigned m_root = 0;
    unsigned m_marks = 0;
};

}  // namespace

// The lists by target: the default world action first, then the others in
// the display order 0, 3, 5, 1, 2, 4, then the general action.
TEST_F(QvUiGmCoreAction, ListsByTargetAndWeapon) {
    struct {
        const char* what;
        unsigned agent;
        std::vector<unsigned> actions;
        unsigned defaultAction;
    } cases[] = {
        {"hostile, no weapon", kFoe, {25, 3}, 1},
        {"ally on a game map", kAlly, {25, 3}, 1},
        {"another player's ally", kPlayerAlly, {25, 28, 3}, 1},
        {"allegiance 6", kNpc, {26, 25, 3}, 2},
        {"no allegiance", kNeutral, {25, 3}, WORLD_ACTION_NONE},
        {"agent flag 0x10", kMarked, {25, 3}, 1},
        {"gadget", kGadget, {29, 25, 3}, 5},
        {"item", kItem, {27, 25, 3}, 3},
        {"the controlled character", kSelf, {3}, WORLD_ACTION_NONE},
        {"no view", kGone, {}, WORLD_ACTION_NONE},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(k.actions, List(k.agent));
        if (k.agent != kSelf) {
            EXPECT_EQ(k.defaultAction, GmCoreActionGetDefaultWorldAction(k.agent));
        }
    }

    // A weapon whose data word has bit 25: the hostile target may be attacked.
    Weapon(0x2000000);
    EXPECT_TRUE(GmCoreActionWeaponAllowsAttack());
    EXPECT_EQ((std::vector<unsigned>{24, 25, 3}), List(kFoe));
    EXPECT_EQ(0u, GmCoreActionGetDefaultWorldAction(kFoe));
    // Another player's character with allegiance 3 gets no world action 4.
    AddChar(29, 3, 9, 0);
    EXPECT_EQ((std::vector<unsigned>{24, 25, 3}), List(29));

    // Observing: nothing.
    MissionCliGetContext()->playerFlags |= PLAYER_FLAG_OBSERVER;
    EXPECT_EQ(std::vector<unsigned>{}, List(kFoe));
}

TEST_F(QvUiGmCoreAction, WeaponWithoutTheBitAllowsNoAttack) {
    Weapon(0x1000000);
    EXPECT_FALSE(GmCoreActionWeaponAllowsAttack());
    EXPECT_EQ((std::vector<unsigned>{25, 3}), List(kFoe));
}

// The menu lists the agent's actions; names, values, an agent without a
// view and observing give the disabled placeholder only.
TEST_F(QvUiGmCoreAction, MenuEntriesAndPlaceholder) {
    const unsigned frame = FrameCreate(m_root, 0, 0, GmCoreActionProc, nullptr, L"CoreAction");
    ASSERT_NE(0u, frame);
    ASSERT_NE(0u, FrameGetChild(frame, GM_CORE_ACTION_CHILD_MENU));
    typedef std::vector<std::pair<unsigned, bool>> Entries;
    const Entries placeholder = {{CORE_ACTION_PLACEHOLDER, false}};

    FrameSendMessage(frame, GM_CORE_ACTION_MSG_SET_AGENT, kNpc, 0);
    EXPECT_EQ((Entries{{26, true}, {25, true}, {3, true}}), Open(frame));

    FrameSendMessage(frame, GM_CORE_ACTION_MSG_SET_NAME, (uintptr_t)L"Some Name", 0);
    EXPECT_EQ(placeholder, Open(frame));
    FrameSendMessage(frame, GM_CORE_ACTION_MSG_SET_VALUE_A, 77, 0);
    EXPECT_EQ(placeholder, Open(frame));
    FrameSendMessage(frame, GM_CORE_ACTION_MSG_SET_VALUE_B, 78, 0);
    EXPECT_EQ(placeholder, Open(frame));
    {
        // An agent without a view gives no target (the safe form of the
        // view assertion), logged.
        TestLogLines log;
        FrameSendMessage(frame, GM_CORE_ACTION_MSG_SET_AGENT, kGone, 0);
        EXPECT_TRUE(log.Saw(L"has no view"));
    }
    EXPECT_EQ(placeholder, Open(frame));
    // A name of 20 characters or more is cut, not asserted.
    {
        TestLogLines log;
        FrameSendMessage(frame, GM_CORE_ACTION_MSG_SET_NAME, (uintptr_t)L"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0);
        EXPECT_TRUE(log.Saw(L"is cut"));
    }
    FrameSendMessage(frame, GM_CORE_ACTION_MSG_SET_AGENT, kFoe, 0);
    MissionCliGetContext()->playerFlags |= PLAYER_FLAG_OBSERVER;
    EXPECT_EQ(placeholder, Open(frame));
    FrameDestroy(frame);
}

// Choosing entries sends what each action sends; a target that lost its
// view before the choice gets nothing.
TEST_F(QvUiGmCoreAction, ChosenActionsReachTheServer) {
    const unsigned frame = FrameCreate(m_root, 0, 0, GmCoreActionProc, nullptr, L"CoreAction");
    auto choose = [&](unsigned agent, unsigned action) {
        FrameSendMessage(frame, GM_CORE_ACTION_MSG_SET_AGENT, agent, 0);
        Open(frame);
        FrameNotify(FrameGetChild(frame, GM_CORE_ACTION_CHILD_MENU), UI_DROPMENU_NOTIFY_CHOSEN, action, 0);
    };
    struct {
        unsigned agent, action, msgId;
    } sends[] = {
        {kNpc, 3, 0x26},            // the general action
        {kFoe, 24, 0x2D},           // attack: the action value
        {kFoe, 25, 0x3A},           // a character: the action on the agent
        {kNpc, 26, 0x40},
        {kItem, 27, 0x46},
        {kGadget, 29, 0x58},
    };
    for (const auto& s : sends) {
        SCOPED_TRACE(s.action);
        const unsigned before = Count(s.msgId);
        choose(s.agent, s.action);
        EXPECT_EQ(before + 1, Count(s.msgId));
    }
    // Attacking the automatic target makes it the manual one.
    AvSelectSetTargets(0, kFoe);
    choose(kFoe, 24);
    EXPECT_EQ((unsigned)kFoe, AgentViewGetManualTarget());
    // World action 4 is a UI broadcast.
    choose(kPlayerAlly, 28);
    EXPECT_EQ(1u, s_coreActionBroadcasts);
    EXPECT_EQ((uint32_t)kPlayerAlly, s_coreActionBroadcastAgent);

    // The target goes between the list and the choice: nothing is sent.
    FrameSendMessage(frame, GM_CORE_ACTION_MSG_SET_AGENT, kNpc, 0);
    Open(frame);
    AgentViewDestroyView(kNpc);
    const unsigned before = Count(0x40);
    {
        TestLogLines log;
        FrameNotify(FrameGetChild(frame, GM_CORE_ACTION_CHILD_MENU), UI_DROPMENU_NOTIFY_CHOSEN, 26, 0);
        EXPECT_TRUE(log.Saw(L"which has no view"));
    }
    EXPECT_EQ(before, Count(0x40));
    FrameDestroy(frame);
}

// Walking to a target: an agent with agent flag 0x10 is walked to (its
// position handed to keyboard walking), which takes it only while walking
// is on; a view without an agent in the world gives no walk.
TEST_F(QvUiGmCoreAction, WalkToTakesTheAgentsPosition) {
    const unsigned kWalkTarget = 30;
    EnterChar(kWalkTarget, CHAR_CLASS_MONSTER_BASE + 1, kTeam, 250, -120);
    ASSERT_TRUE(m_session->RunUntil([&] { return AgentGetPosition(kWalkTarget).x == 250.0f; }));
    AddChar(kWalkTarget, 3, 0, 0x10);
    const unsigned frame = FrameCreate(m_root, 0, 0, GmCoreActionProc, nullptr, L"CoreAction");
    auto choose = [&](unsigned agent) {
        FrameSendMessage(frame, GM_CORE_ACTION_MSG_SET_AGENT, agent, 0);
        Open(frame);
        FrameNotify(FrameGetChild(frame, GM_CORE_ACTION_CHILD_MENU), UI_DROPMENU_NOTIFY_CHOSEN, 25, 0);
    };
    const unsigned before = Count(0x3A);
    // Walking off: the walk-to point is not taken.
    choose(kWalkTarget);
    EXPECT_EQ(0u, GmWalkGetState()->player);
    EXPECT_NE(250.0f, GmWalkGetState()->lastMove[0]);

    GmWalkSetPlayer(kPlayer);
    choose(kWalkTarget);
    EXPECT_EQ(250.0f, GmWalkGetState()->lastMove[0]);
    EXPECT_EQ(-120.0f, GmWalkGetState()->lastMove[1]);
    EXPECT_TRUE(GmWalkGetState()->flags & GM_WALK_FLAG_HANDED_OFF);
    // A gadget's view whose agent is not in the world: nothing to walk to,
    // logged.
    {
        TestLogLines log;
        choose(kGadget);
        EXPECT_TRUE(log.Saw(L"no position to walk to"));
    }
    EXPECT_EQ(250.0f, GmWalkGetState()->lastMove[0]);
    // Walking to an agent is no action on it.
    EXPECT_EQ(before, Count(0x3A));
    GmWalkShutdown();
    FrameDestroy(frame);
}
