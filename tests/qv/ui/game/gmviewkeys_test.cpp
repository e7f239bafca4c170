// The game view's key commands over the client's real game connection: a
// table of keys pressed on a view with a recording chat window, each
// checked by what the chat was told, what the view broadcast, the windows
// it opened or closed, or what the test game server received.  The hero
// skill keys use a hero's bar loaded by the server: the hot key the server
// marked current is used as it is (0x20), another one on the target
// (0x1F), every one is only ordered (0x1B) while actions are suppressed,
// and outside a game map nothing is sent.  The agent-engine key (83)
// reconciles an agent the server ordered away without moving the clocks.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/agent/agent.h"
#include "engine/agent/agint.h"
#include "engine/agent/agtimer.h"
#include "engine/map/map.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avselect.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliskill.h"
#include "qv/chat/ctedit.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/party/cli/partycli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/dialog/dlgdevsound.h"
#include "qv/ui/game/gmcontext.h"
#include "qv/ui/game/gmherocommander.h"
#include "qv/ui/game/gmview.h"
#include "qv/ui/game/gmviewkeys.h"
#include "qv/ui/game/gmwindows.h"
#include "qv/ui/uictl.h"
#include "support/screentest.h"
#include "support/testgamesrv.h"
#include "tests/qv/agentview/avtest.h"
#include "tests/qv/char/cli/charclitest.h"
#include "tests/qv/ui/game/gmviewtest.h"

namespace {

enum : uint32_t {
    KT_SELF = 5,
    KT_PLAYER = 3,
    KT_OTHER_PLAYER = 8,
    KT_OTHER_AGENT = 7,
    KT_HERO = 2,
    KT_HERO_AGENT = 9,
    KT_PARTY = 4,
    KT_TEAM = 0x6F776E74,
    KT_START = 1000,
    KT_MSG_USE = 0x20,
    KT_MSG_USE_ON_TARGET = 0x1F,
    KT_MSG_HOTKEY_COMMAND = 0x1B,
    KT_HERO_KEY_FIRST = 229,        // hero of roster index 0, skill slot 0
};

// What the chat window was told: message and, for 75, the name.
struct KtChatMsg {
    unsigned msg;
    std::wstring name;
    bool operator==(const KtChatMsg& o) const { return msg == o.msg && name == o.name; }
};
std::vector<KtChatMsg> s_ktChat;

int KtChatProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->frameId && hdr->msgId >= 70 && hdr->msgId <= 75) {
        const wchar_t* name = reinterpret_cast<const wchar_t*>(param1);
        s_ktChat.push_back({hdr->msgId, hdr->msgId != 75 ? L"" : name ? name : L"(null)"});
        return 1;
    }
    return FrameDefProc(hdr, param1, param2);
}

// The selections the view broadcast: {message, flags, id}.
std::vector<std::vector<uint32_t>> s_ktSelect;

int KtListenerProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->frameId && (hdr->msgId == GM_KEYS_UI_SELECT_AGENT || hdr->msgId == GM_KEYS_UI_SELECT_PLAYER)) {
        const uint32_t* words = reinterpret_cast<const uint32_t*>(param1);
        s_ktSelect.push_back({hdr->msgId, words[0], words[1]});
        return 1;
    }
    return FrameDefProc(hdr, param1, param2);
}

class QvUiGameKeys : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        s_ktChat.clear();
        s_ktSelect.clear();
        m_mission = *MissionCliGetContext();
        m_heroes = CharCliGetContext()->heroPool;
        m_bars = CharCliGetContext()->skillBarState;
        ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));
        MapRect rect;
        MapGetRect(&rect);
        AgentSetWorldDims(AgentRect{rect.x0, rect.y0, rect.x1, rect.y1});
        PrefInitialize();
        AvTestResetSelection();
        AvSelectInitialize();
        GmContextCreate();
        m_started = true;
        m_net.Connect(m_context->Get(), KT_START);
        ASSERT_FALSE(HasFatalFailure());
        MissionCliGetContext()->playerId = KT_PLAYER;
        MissionCliGetContext()->mapKind = MISSION_MAP_GAME;
        m_view = Create("view", FrameDefProc, {0, 0, 1, 1});
        m_chat = FrameCreate(m_view, 0, GM_VIEW_CODE_CHAT, KtChatProc, nullptr, L"Chat");
        const unsigned listener = Create("listener", KtListenerProc, {0, 0, 1, 1});
        FrameRegisterMessage(listener, GM_KEYS_UI_SELECT_AGENT);
        FrameRegisterMessage(listener, GM_KEYS_UI_SELECT_PLAYER);
        ChatEditEnable();
        EnterPlayerAndHero();
    }
    void TearDown() override {
        GmViewChangeFlags(0, GM_VIEW_FLAG_ACTIONS_SUPPRESSED);
        ChatEditResetState(false);
        ChatEditDisable();
        PartyCliReset();
        m_net.Disconnect();
        if (m_started) {
            GmContextDestroy();
            AvSelectShutdown();
        }
        MapClose();
        *MissionCliGetContext() = m_mission;
        // The hero and its bar go with the test.
        CharCliGetContext()->heroPool = m_heroes;
        CharCliGetContext()->skillBarState = m_bars;
        ScreenTest::TearDown();
    }

    void Deliver(const std::vector<uint32_t>& words) { m_net.Deliver(words); }
    // The player's character, controlled, and its hero in the own party
    // with a commander; members 3 (the player) and 8.
    void EnterPlayerAndHero() {
        Deliver({0xF3, KT_TEAM});
        m_net.EnterAgent(KT_SELF, KT_PLAYER, 0, 0, KT_TEAM, KT_START);
        Deliver({0x23, KT_SELF, 1});
        m_net.DeliverRecord(GmViewTestWorld::PlayerRecord(KT_PLAYER, KT_SELF, L"Player"));
        ASSERT_EQ((uint32_t)KT_SELF, CharCliAgentGetControlled());
        Deliver({0x73, KT_HERO, 10, 0, 0, 0, 0, 0, 0});
        Deliver({0x72, KT_HERO, KT_HERO_AGENT, 0, 0});
        ASSERT_TRUE(PartyCliBeginParty(KT_PARTY));
        PartyCliAddMember(KT_PARTY, KT_PLAYER, 0x7);
        PartyCliAddMember(KT_PARTY, KT_OTHER_PLAYER, 0x7);
        ASSERT_TRUE(PartyCliEndParty(KT_PARTY));
        ASSERT_TRUE(PartyCliSetOwnParty(KT_PARTY, 1));
        ASSERT_TRUE(PartyCliAddHero(KT_PARTY, KT_PLAYER, KT_HERO_AGENT, KT_HERO, 0));
        GmHeroCommanderCreate(KT_HERO);
        const GmHeroCommander* commander = GmHeroCommanderFind(KT_HERO);
        ASSERT_NE(nullptr, commander);
        ASSERT_EQ(0u, commander->rosterIndex);
    }
    // Message 0xDB: an agent's bar (copies 0).
    void Bar(uint32_t agent, const std::vector<uint32_t>& skills) {
        uint32_t s[8] = {}, c[8] = {};
        for (size_t i = 0; i < skills.size() && i < 8; ++i)
            s[i] = skills[i];
        TestRecord bar(0xDB);
        bar.U32(agent).Var(8, 32, s, 4).Var(8, 32, c, 4).U32(1);
        m_net.DeliverRecord(bar);
    }
    bool Press(unsigned key, unsigned modifiers = 0) {
        const FrameKeyRecord rec = {key, 0, modifiers};
        return GmViewKeyDown(m_view, &rec);
    }
    // Every message the server received since the last call, as {id, the
    // words after it}.
    std::vector<std::vector<uint32_t>> Received(unsigned words) {
        EXPECT_TRUE(m_net.m_session->SyncWithServer(m_net.m_server));
        const std::vector<TestLoginMsg> all = m_net.m_server.Messages();
        std::vector<std::vector<uint32_t>> out;
        for (size_t i = m_read; i < all.size(); ++i) {
            if (all[i].id != KT_MSG_USE && all[i].id != KT_MSG_USE_ON_TARGET && all[i].id != KT_MSG_HOTKEY_COMMAND)
                continue;
            std::vector<uint32_t> w = {all[i].id};
            const unsigned n = all[i].id == KT_MSG_HOTKEY_COMMAND ? 2 : words;
            for (unsigned k = 0; k < n; ++k)
                w.push_back(all[i].U32(4 + 4 * k));
            out.push_back(w);
        }
        m_read = all.size();
        return out;
    }

    GmViewTestWorld m_net;   // its session only: the map here is the default one
    MissionClientContext m_mission;
    CharHeroPool m_heroes;
    CharSkillBars m_bars;
    bool m_started = false;
    size_t m_read = 0;
    unsigned m_view = 0;
    unsigned m_chat = 0;
};

}  // namespace

// The chat and party keys: 190 opens the whisper line with the newest
// whisper name (none: no name); 159 targets the agent that the party
// member whose value was set last calls, and nothing without one.
TEST_F(QvUiGameKeys, ChatAndPartyKeys) {
    const struct {
        const char* what;
        std::function<void()> before;
        unsigned key;
        std::vector<KtChatMsg> chat;
        std::vector<std::vector<uint32_t>> select;
    } cases[] = {
        {"reply, no whisper yet", [] {}, 190, {{74, L""}, {75, L"(null)"}}, {}},
        {"reply to the newest whisper",
         [] {
             ChatEditAddWhisperName(L"Ann");
             ChatEditAddWhisperName(L"Bob");
         },
         190, {{74, L""}, {75, L"Bob"}}, {}},
        {"no member calls", [] {}, 159, {}, {}},
        {"member 8 calls agent 71", [] { PartyCliUpdateMemberList(KT_OTHER_PLAYER, 71); }, 159, {},
         {{GM_KEYS_UI_SELECT_AGENT, GM_KEYS_SELECT_NO_INTERACT, 71}}},
        {"then the player calls agent 72", [] { PartyCliUpdateMemberList(KT_PLAYER, 72); }, 159, {},
         {{GM_KEYS_UI_SELECT_AGENT, GM_KEYS_SELECT_NO_INTERACT, 72}}},
        {"the player's call ends", [] { PartyCliUpdateMemberList(KT_PLAYER, 0); }, 159, {},
         {{GM_KEYS_UI_SELECT_AGENT, GM_KEYS_SELECT_NO_INTERACT, 71}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        s_ktChat.clear();
        s_ktSelect.clear();
        EXPECT_TRUE(Press(c.key));
        EXPECT_EQ(c.chat, s_ktChat);
        EXPECT_EQ(c.select, s_ktSelect);
    }
}

// A hero's skill keys, by what the server receives: the current hot key
// (message 104) as it is, another on the target, a slot without a skill
// nothing; with actions suppressed the order; outside a game map nothing.
TEST_F(QvUiGameKeys, HeroSkillKeysAsTheServerHearsThem) {
    Bar(KT_HERO_AGENT, {3418, 3421, 0});
    Deliver({104, KT_HERO_AGENT, 3421, 0});
    ASSERT_EQ(1u, CharCliIsHotKeyQueued(KT_HERO_AGENT, 1));
    ASSERT_EQ(0u, CharCliIsHotKeyQueued(KT_HERO_AGENT, 0));
    Received(3);
    const uint32_t target = AgentViewGetTarget();
    const struct {
        const char* what;
        unsigned slot;
        bool suppressed;
        uint32_t map;
        std::vector<std::vector<uint32_t>> heard;
    } cases[] = {
        {"not current: on the target", 0, false, MISSION_MAP_GAME,
         {{KT_MSG_USE_ON_TARGET, KT_HERO_AGENT, 3418, 0, target}}},
        {"current: used as it is", 1, false, MISSION_MAP_GAME, {{KT_MSG_USE, KT_HERO_AGENT, 3421, 0}}},
        {"no skill in the slot", 2, false, MISSION_MAP_GAME, {}},
        {"suppressed: ordered", 1, true, MISSION_MAP_GAME, {{KT_MSG_HOTKEY_COMMAND, KT_HERO_AGENT, 1}}},
        {"outpost: nothing", 0, false, MISSION_MAP_OUTPOST, {}},
        {"outpost, current: nothing", 1, false, MISSION_MAP_OUTPOST, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MissionCliGetContext()->mapKind = c.map;
        GmViewChangeFlags(c.suppressed ? GM_VIEW_FLAG_ACTIONS_SUPPRESSED : 0,
                          c.suppressed ? 0 : GM_VIEW_FLAG_ACTIONS_SUPPRESSED);
        EXPECT_TRUE(Press(KT_HERO_KEY_FIRST + c.slot));
        const auto heard = Received(c.heard.empty() || c.heard[0].size() < 5 ? 3 : 4);
        EXPECT_EQ(c.heard, heard);
    }
}

// A game master's developer keys: 36 and 37 open their windows (the sound
// window as a game window, the text window under the game view's dialog
// form) and close them on the next press; 83 steps the agent engine once:
// an agent the server ordered away is sent along that way, and neither
// world's clock moves.
TEST_F(QvUiGameKeys, GameMasterDeveloperKeys) {
    MissionCliGetContext()->playerFlags |= PLAYER_FLAG_GAME_MASTER;
    const struct {
        unsigned key, child;
        FRAMEPROC proc;
    } windows[] = {
        {36, 16, UiDevSoundProc},
        {37, 17, UiDevTextProc},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.key);
        ASSERT_EQ(0u, FrameGetChild(m_view, w.child));
        EXPECT_TRUE(Press(w.key, GM_KEYS_GM_MODIFIERS));
        const unsigned dev = FrameGetChild(m_view, w.child);
        ASSERT_NE(0u, dev);
        EXPECT_TRUE(FrameHasClass(dev, w.proc));
        EXPECT_TRUE(FrameHasClass(dev, UiCtlDlgProc));
        Step();
        EXPECT_TRUE(Press(w.key, GM_KEYS_GM_MODIFIERS));
        Step();
        EXPECT_EQ(0u, FrameGetChild(m_view, w.child));
    }

    m_net.EnterAgent(KT_OTHER_AGENT, KT_OTHER_PLAYER, 0, 0, KT_TEAM, KT_START);
    CAgent* sync = AgentFind(WORLD_SYNC, KT_OTHER_AGENT);
    ASSERT_NE(nullptr, sync);
    sync->OrderMove(AgentPoint{2000, 0, 0, 0}, 0, -1);
    CAgent* async = AgentFind(WORLD_ASYNC, KT_OTHER_AGENT);
    ASSERT_NE(nullptr, async);
    ASSERT_FALSE(async->IsMoving());
    const uint32_t syncTime = AgentTimerGetTime(WORLD_SYNC), asyncTime = AgentTimerGetTime(WORLD_ASYNC);
    EXPECT_TRUE(Press(83, GM_KEYS_GM_MODIFIERS));
    async = AgentFind(WORLD_ASYNC, KT_OTHER_AGENT);
    ASSERT_NE(nullptr, async);
    EXPECT_TRUE(async->IsMoving());
    EXPECT_EQ(2000.0f, async->m_targetPoint.x);
    EXPECT_EQ(syncTime, AgentTimerGetTime(WORLD_SYNC));
    EXPECT_EQ(asyncTime, AgentTimerGetTime(WORLD_ASYNC));
}
