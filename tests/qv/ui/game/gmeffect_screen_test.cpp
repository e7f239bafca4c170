// The effects monitors, the skill monitor and the warm-up bars in the real
// game view: the Game frame creates the view over a flat map with the
// player's character from the test game server, which then sends effects,
// maintained buffs, morale and pending values; the character client
// broadcasts them and the heads-up children 75, 102, 103 and 104 show
// them.  Clicks reach the icons through the frame system's dispatch and
// the server records what the client sends.  "hud_effects.bmp" shows the
// icons (one popping mid-way, one with its tip), the monitor and warm-up
// bars and a damage entry; the icons are checked at their layout.
//
// The suite takes the pointer (it runs in the client entry, on a display
// of its own).
#include <gtest/gtest.h>

#include <math.h>
#include <wchar.h>

#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/map/map.h"
#include "engine/model/mdltex.h"
#include "qv/agentview/agentmsg.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avcharview.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avselect.h"
#include "qv/char/cli/charclion.h"
#include "qv/char/cli/charcliint.h"
#include "qv/const/constskill.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmcam.h"
#include "qv/ui/game/gmchat.h"
#include "qv/ui/game/gmdamageentry.h"
#include "qv/ui/game/gmeffect.h"
#include "qv/ui/game/gmselect.h"
#include "qv/ui/game/gmskillmonitor.h"
#include "qv/ui/game/gmview.h"
#include "qv/ui/game/gmwalk.h"
#include "qv/ui/uigame.h"
#include "support/screentest.h"
#include "support/testgamesrv.h"
#include "tests/qv/agentview/avmaptest.h"
#include "tests/qv/agentview/avtest.h"
#include "tests/qv/char/cli/charclitest.h"
#include "tests/qv/ui/game/gmviewtest.h"

namespace {

enum : uint32_t {
    GFX_AGENT = 5,
    GFX_CASTER = 9,
    GFX_PLAYER = 3,
    GFX_CASTER_PLAYER = 4,
    GFX_TEAM = 0x6F776E74,
    GFX_START = 1000,
    GFX_BORDER_ATLAS = 265492,
};
const uint32_t GFX_ICON = 0xFF808482u;
const uint32_t GFX_COLOURS[] = {0xFFD03030u, 0xFF30D030u, 0xFF3030D0u, 0xFFD0D030u, 0xFFD030D0u};

// Skills by type, each with a record and a name (type 3: group 9; type 8:
// group 4; types 1 and 2: group 13).
unsigned GfxSkillOfType(unsigned type, unsigned skip = 0) {
    for (unsigned skill = 1; skill < SKILLS; ++skill)
        if (const ConstSkill* record = ConstSkillGet(skill))
            if (record->type == type && record->nameTextId && skill != skip && skill != 2854 &&
                record->artFileId)
                return skill;
    return 0;
}

bool GfxNear(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = (int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF);
        if (d < -40 || d > 40)
            return false;
    }
    return true;
}

std::vector<std::pair<uint32_t, uint32_t>> s_gfxSelects;
int GfxSelectProbe(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        FrameRegisterMessage(hdr->frameId, GM_VIEW_UI_SELECT_AGENT);
    if (hdr->msgId == GM_VIEW_UI_SELECT_AGENT && param1) {
        const UiMsgGameSelect* s = (const UiMsgGameSelect*)param1;
        s_gfxSelects.push_back({s->flags, s->id});
        return 1;
    }
    return FrameDefProc(hdr, param1, param2);
}

class QvUiGameWalkEffects : public GmViewScreenTest {
protected:
    QvUiGameWalkEffects() { m_stringsPerFile = 130000; }
    void BeforeWorld() override {
        m_start = GFX_START;
        m_ground = 0;
        m_log = LogQueueOpen(0);
        m_group9 = GfxSkillOfType(3);
        m_group4 = GfxSkillOfType(8);
        m_groupA = GfxSkillOfType(1);
        m_groupB = GfxSkillOfType(2);
        ASSERT_TRUE(m_group9 && m_group4 && m_groupA && m_groupB);
        std::vector<std::wstring> strings(m_stringsPerFile);
        strings[4] = L"%num1%";
        strings[8] = L"%str1%";
        strings[704] = L"Not a character";
        strings[1114] = L"Double-click to end";
        const unsigned skills[] = {m_group9, m_group4, m_groupA, m_groupB};
        for (unsigned i = 0; i < 4; ++i) {
            const ConstSkill* record = ConstSkillGet(skills[i]);
            ASSERT_LT(record->nameTextId, m_stringsPerFile);
            ASSERT_LT(record->descriptionTextId, m_stringsPerFile);
            strings[record->nameTextId] = L"Skill " + std::to_wstring(skills[i]);
            strings[record->descriptionTextId] = L"A test effect.";
            const uint32_t colour = GFX_COLOURS[i];
            ASSERT_TRUE(TestWriteArt(UiSkillGetArtFileId(skills[i]), 64, 64,
                                     [colour](unsigned, unsigned) { return colour; }));
        }
        SetStrings(0, strings);
        // The icons' border atlas in one opaque colour (this writer keeps no
        // alpha): a drawn icon shows it.
        ASSERT_TRUE(TestWriteArt(GFX_BORDER_ATLAS, 256, 256, [](unsigned, unsigned) { return GFX_ICON; }));
    }
    void OnPrefs() override {
        m_tipsOff = PrefGetFlag(GM_EFFECT_PREF_NO_TIPS);
        m_tipsSaved = true;
        PrefSetFlag(GM_EFFECT_PREF_NO_TIPS, 0);
    }
    void SetUp() override {
        GmViewScreenTest::SetUp();
        s_gfxSelects.clear();
    }
    void AfterWorld() override {
        if (m_tipsSaved)
            PrefSetFlag(GM_EFFECT_PREF_NO_TIPS, m_tipsOff);
        if (m_log)
            LogQueueClose(m_log);
    }

    // Runs until the client has handled what the server sent.
    void Arrive(unsigned count = 1) {
        const unsigned seen = Seen();
        ASSERT_TRUE(m_session->RunUntil([&] { return Seen() >= seen + count; }));
    }
    template <class F>
    void Server(F send) {
        const unsigned seen = Seen();
        send(m_server);
        ASSERT_TRUE(m_session->RunUntil([&] { return Seen() > seen; }));
        Step();
    }
    bool Sent(unsigned id) {
        return m_session->RunUntil(
            [&] {
                MsgFlushQueueFlush(m_session->flushQueue);
                return m_server.Has(id);
            },
            3000);
    }
    bool Logged(const wchar_t* text) {
        bool found = false;
        int severity;
        while (const wchar_t* line = LogQueueRead(m_log, &severity))
            found |= wcsstr(line, text) != nullptr;
        return found;
    }

    void EnterChar(uint32_t agent, uint32_t player, float x, float y) {
        EnterAgent(agent, player, x, y, GFX_TEAM);
    }
    // The player's character, controlled, and another character (the caster).
    void EnterPlayers() {
        Deliver({0xF3, GFX_TEAM});
        EnterChar(GFX_AGENT, GFX_PLAYER, 0, 0);
        Deliver({0x23, GFX_AGENT, 1});
        DeliverRecord(PlayerRecord(GFX_PLAYER, GFX_AGENT, L"Viewer"));
        EnterChar(GFX_CASTER, GFX_CASTER_PLAYER, 300, 0);
        Step();
        ASSERT_TRUE(AgentViewIsAgentValid(GFX_AGENT));
        ASSERT_EQ(GFX_AGENT, CharCliGetControlledAgent());
    }
    // The view and its heads-up children where a form would put them.
    void CreateView() {
        FrameBroadcastMessage(UI_MSG_GAME_VIEW_CREATE, 0, 0);
        m_view = FrameGetChild(m_game, UI_GAME_CHILD_GAME_VIEW);
        ASSERT_NE(0u, m_view);
        struct Place {
            unsigned code;
            FramePointF at;
            FrameSizeF size;
        };
        const Place places[] = {{GM_EFFECT_HUD_CHILD_EFFECTS, {312, 80}, {200, 40}},
                                {GM_EFFECT_HUD_CHILD_UPKEEP, {312, 130}, {200, 40}},
                                {GM_SKILL_MONITOR_HUD_CHILD, {600, 400}, {48, 48}},
                                {GM_SKILL_WARMUP_HUD_CHILD, {362, 200}, {300, 24}}};
        for (const Place& p : places) {
            const unsigned child = FrameGetChild(m_view, p.code);
            ASSERT_NE(0u, child) << p.code;
            FrameSetPlacementEx(child, &p.at, &p.size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
        }
        m_effects = FrameGetChild(m_view, GM_EFFECT_HUD_CHILD_EFFECTS);
        m_upkeep = FrameGetChild(m_view, GM_EFFECT_HUD_CHILD_UPKEEP);
        FrameBroadcastMessage(GM_VIEW_UI_CAMERA_AGENT, GFX_AGENT, 0);
        FrameBroadcastMessage(GM_VIEW_UI_WALK_PLAYER, GFX_PLAYER, 0);
        Step();
        Step();
    }
    // The effects monitors stand on layer -2 of the game view, which this
    // fixture's view draws its world over (and hit-tests first); the tests
    // that look at or click the icons raise them above it.
    void RaiseEffects() {
        FrameSetLayer(m_effects, 2);
        FrameSetLayer(m_upkeep, 2);
        Step();
    }
    unsigned Icon(unsigned skill) { return FrameGetChild(m_effects, GM_EFFECT_CHILD_SKILL_FIRST + skill); }
    // The effect icons' codes in child order.
    std::vector<unsigned> Order(unsigned container) {
        std::vector<unsigned> codes;
        for (unsigned c = FrameGetRelation(container, FRAME_REL_CHILD_FIRST, 0); c;
             c = FrameGetRelation(container, FRAME_REL_CHILD_NEXT, c))
            codes.push_back(FrameGetChildId(c));
        return codes;
    }
    void Skill(unsigned msgId, uint32_t agent, uint32_t skill, float seconds) {
        AvCharSkillMessage record = {agent, skill, seconds, seconds};
        FrameBroadcastMessage(msgId, (uintptr_t)&record, 0);
    }
    void StepMs(unsigned ms) {
        for (unsigned t = 0; t < ms; t += 50)
            Step(50);
    }

    LogQueue* m_log = nullptr;
    unsigned m_tipsOff = 0;
    bool m_tipsSaved = false;
    unsigned m_effects = 0, m_upkeep = 0;
    unsigned m_group9 = 0, m_group4 = 0, m_groupA = 0, m_groupB = 0;
};

}  // namespace

// Effects from the server in group order (a group-13 effect after a
// group-9 one, a group-4 effect before both); icons 40 x 40 filling from
// the bottom left, five a line; a renewed effect moves to its group's end
// and pops; keys 105 and 112 show level 12, 5 once the 112 instance goes;
// the blink starts at 8 s of 10 and 26 s of 30; morale 90 shows -10 % and
// 100 removes it; a pending value shows; an id without a child code is
// refused with a log line; the maintained buff stands in the upkeep
// monitor only.
TEST_F(QvUiGameWalkEffects, EffectsFromTheServer) {
    EnterPlayers();
    CreateView();
    Server([&](TestGameServer& s) { s.SendTimedEffect(GFX_AGENT, m_group9, 105, 11, 10.0f); });
    Server([&](TestGameServer& s) { s.SendEffect(GFX_AGENT, GFX_CASTER, m_groupA, 0, 12); });
    Server([&](TestGameServer& s) { s.SendEffect(GFX_AGENT, GFX_CASTER, m_groupB, 0, 13); });
    Server([&](TestGameServer& s) { s.SendTimedEffect(GFX_AGENT, m_group4, 0, 14, 30.0f); });
    const unsigned c9 = GM_EFFECT_CHILD_SKILL_FIRST + m_group9, c4 = GM_EFFECT_CHILD_SKILL_FIRST + m_group4,
                   cA = GM_EFFECT_CHILD_SKILL_FIRST + m_groupA, cB = GM_EFFECT_CHILD_SKILL_FIRST + m_groupB;
    EXPECT_EQ((std::vector<unsigned>{c4, c9, cA, cB}), Order(m_effects));
    Server([&](TestGameServer& s) { s.SendEffect(GFX_AGENT, GFX_CASTER, m_groupA, 0, 15); });
    EXPECT_EQ((std::vector<unsigned>{c4, c9, cB, cA}), Order(m_effects)) << "renewed: its group's end";
    EXPECT_NE(0u, FrameGetChild(Icon(m_groupA), GM_EFFECT_ICON_CHILD_SKILL_FLOATER)) << "and pops";
    StepMs(600);
    EXPECT_EQ(0u, FrameGetChild(Icon(m_groupA), GM_EFFECT_ICON_CHILD_SKILL_FLOATER));

    // Layout: the container's centre lies in the lower left quarter.
    const FrameRectF box = RectOf(m_effects);
    const unsigned order[] = {c4, c9, cB, cA};
    for (unsigned i = 0; i < 4; ++i) {
        const FrameRectF r = RectOf(FrameGetChild(m_effects, order[i]));
        EXPECT_NEAR(40.0f, r.x1 - r.x0, 0.5f);
        EXPECT_NEAR(box.x0 + 40.0f * (float)i, r.x0, 0.5f) << i;
        EXPECT_NEAR(box.y0, r.y0, 0.5f) << i;
    }

    GmEffectSkillIconState s9 = {}, s4 = {};
    ASSERT_TRUE(GmEffectGetSkillIconState(Icon(m_group9), &s9));
    ASSERT_TRUE(GmEffectGetSkillIconState(Icon(m_group4), &s4));
    EXPECT_NEAR(8.0f, s9.nextBlink, 0.1f);
    EXPECT_NEAR(26.0f, s4.nextBlink, 0.1f);
    EXPECT_EQ(5u, s9.level);
    Server([&](TestGameServer& s) { s.SendTimedEffect(GFX_AGENT, m_group9, 112, 16, 10.0f); });
    ASSERT_TRUE(GmEffectGetSkillIconState(Icon(m_group9), &s9));
    EXPECT_EQ(12u, s9.level);
    EXPECT_EQ(2u, s9.instances);
    Server([&](TestGameServer& s) { s.SendEffectRemove(GFX_AGENT, 16); });
    ASSERT_TRUE(GmEffectGetSkillIconState(Icon(m_group9), &s9));
    EXPECT_EQ(5u, s9.level);
    Server([&](TestGameServer& s) { s.SendEffectRemove(GFX_AGENT, 11); });
    EXPECT_EQ(0u, Icon(m_group9)) << "the last instance gone";

    Server([&](TestGameServer& s) { s.SendMorale(GFX_AGENT, 90); });
    const unsigned morale = FrameGetChild(m_effects, GM_EFFECT_CHILD_MORALE);
    ASSERT_NE(0u, morale);
    EXPECT_STREQ(L"-10%", GmEffectMoraleText(morale));
    EXPECT_EQ(GM_EFFECT_CHILD_MORALE, Order(m_effects)[0]) << "morale before the skill effects";
    Server([&](TestGameServer& s) { s.SendMorale(GFX_AGENT, 110); });
    EXPECT_STREQ(L"+10%", GmEffectMoraleText(FrameGetChild(m_effects, GM_EFFECT_CHILD_MORALE)));
    Server([&](TestGameServer& s) { s.SendMorale(GFX_AGENT, 100); });
    Step();
    EXPECT_EQ(0u, FrameGetChild(m_effects, GM_EFFECT_CHILD_MORALE));
    Server([&](TestGameServer& s) { s.SendPending(GFX_AGENT, 4); });
    EXPECT_NE(0u, FrameGetChild(m_effects, GM_EFFECT_CHILD_PENDING));

    Server([&](TestGameServer& s) { s.SendEffect(GFX_AGENT, GFX_CASTER, 0x1000000, 0, 17); });
    EXPECT_TRUE(Logged(L"has no icon, refused"));
    Server([&](TestGameServer& s) { s.SendBuff(GFX_CASTER, GFX_AGENT, m_group9, 0, 0x1000000); });
    EXPECT_TRUE(Logged(L"has no icon, refused"));

    Server([&](TestGameServer& s) { s.SendBuff(GFX_CASTER, GFX_AGENT, m_group9, 0, 21); });
    EXPECT_NE(0u, FrameGetChild(m_upkeep, GM_EFFECT_CHILD_UPKEEP_FIRST + 21));
    EXPECT_EQ(0u, FrameGetChild(m_effects, GM_EFFECT_CHILD_UPKEEP_FIRST + 21));
    for (unsigned code : Order(m_upkeep))
        EXPECT_GE(code, (unsigned)GM_EFFECT_CHILD_UPKEEP_FIRST) << "no skill effect in upkeep mode";
    Server([&](TestGameServer& s) { s.SendBuffRemove(GFX_AGENT, 21); });
    Step();
    EXPECT_EQ(0u, FrameGetChild(m_upkeep, GM_EFFECT_CHILD_UPKEEP_FIRST + 21));
}

// Preference flag 51 takes every effect tip away and gives them back on
// clearing, without new icons.
TEST_F(QvUiGameWalkEffects, TipsFollowTheFlag) {
    EnterPlayers();
    CreateView();
    Server([&](TestGameServer& s) { s.SendEffect(GFX_AGENT, GFX_CASTER, m_groupA, 0, 12); });
    Server([&](TestGameServer& s) { s.SendPending(GFX_AGENT, 3); });
    Server([&](TestGameServer& s) { s.SendBuff(GFX_CASTER, GFX_AGENT, m_group9, 0, 21); });
    const unsigned icons[] = {Icon(m_groupA), FrameGetChild(m_effects, GM_EFFECT_CHILD_PENDING),
                              FrameGetChild(m_upkeep, GM_EFFECT_CHILD_UPKEEP_FIRST + 21)};
    for (unsigned icon : icons) {
        ASSERT_NE(0u, icon);
        EXPECT_TRUE(FrameHasTip(icon));
    }
    PrefSetFlag(GM_EFFECT_PREF_NO_TIPS, 1);
    for (unsigned icon : icons)
        EXPECT_FALSE(FrameHasTip(icon));
    PrefSetFlag(GM_EFFECT_PREF_NO_TIPS, 0);
    for (unsigned icon : icons)
        EXPECT_TRUE(FrameHasTip(icon));
    EXPECT_EQ(icons[0], Icon(m_groupA));
}

// A click on an effect selects its caster (flags 6: due to a click, no
// interaction); without the announce key nothing goes to the server.
TEST_F(QvUiGameWalkEffects, ClickSelectsTheCaster) {
    EnterPlayers();
    CreateView();
    Create("probe", GfxSelectProbe, {0, 0, 1, 1});
    RaiseEffects();
    Server([&](TestGameServer& s) { s.SendEffect(GFX_AGENT, GFX_CASTER, m_groupA, 0, 12); });
    Server([&](TestGameServer& s) { s.SendPending(GFX_AGENT, 3); });
    Server([&](TestGameServer& s) { s.SendBuff(GFX_CASTER, GFX_AGENT, m_group9, 0, 21); });
    StepMs(600);
    Click(Icon(m_groupA));
    ASSERT_EQ(1u, s_gfxSelects.size());
    EXPECT_EQ(GFX_CASTER, s_gfxSelects[0].second);
    EXPECT_EQ(6u, s_gfxSelects[0].first);
    ASSERT_TRUE(m_session->SyncWithServer(m_server));
    EXPECT_FALSE(m_server.Has(37)) << "no announce without the key";
}

// With the announce key held, clicks on the icons go to the server: an
// effect announces its skill (37 {agent, skill}), the pending value its
// action (38 {action, agent}), a maintained buff on another agent the buff
// (36 {agent, buff}); a double click on the buff ends it (48 {buff}).
TEST_F(QvUiGameWalkEffects, AnnounceKeyClicksReachTheServer) {
    EnterPlayers();
    CreateView();
    RaiseEffects();
    Server([&](TestGameServer& s) { s.SendEffect(GFX_AGENT, GFX_CASTER, m_groupA, 0, 12); });
    Server([&](TestGameServer& s) { s.SendPending(GFX_AGENT, 3); });
    Server([&](TestGameServer& s) { s.SendBuff(GFX_CASTER, GFX_AGENT, m_group9, 0, 21); });
    StepMs(600);
    const unsigned pending = FrameGetChild(m_effects, GM_EFFECT_CHILD_PENDING);
    const unsigned buff = FrameGetChild(m_upkeep, GM_EFFECT_CHILD_UPKEEP_FIRST + 21);
    ASSERT_NE(0u, pending);
    ASSERT_NE(0u, buff);
    MapKey(SCAN_X, CHAT_KEY_ANNOUNCE);
    KeyDown(SCAN_X);
    Click(Icon(m_groupA));
    Click(pending);
    Click(buff);
    KeyUp(SCAN_X);
    Step();
    ASSERT_TRUE(Sent(37));
    EXPECT_EQ(GFX_AGENT, m_server.Last(37).U32(4));
    EXPECT_EQ(m_groupA, m_server.Last(37).U32(8));
    ASSERT_TRUE(Sent(38));
    EXPECT_EQ(GFX_AGENT, m_server.Last(38).U32(8));
    ASSERT_TRUE(Sent(36));
    EXPECT_EQ(21u, m_server.Last(36).U32(8));
    ASSERT_TRUE(m_session->SyncWithServer(m_server));
    EXPECT_FALSE(m_server.Has(48));
    const FramePointF at = CentreOf(buff);
    MouseDownMsg(WM_LBUTTONDBLCLK, MK_LBUTTON, at.x, at.y);
    MouseUpMsg(WM_LBUTTONUP, MK_LBUTTON, at.x, at.y);
    ASSERT_TRUE(Sent(48));
    EXPECT_EQ(21u, m_server.Last(48).U32(4));
}

// Warm-up bars for the controlled character from 1.5 s of activation on;
// the monitor shows the selected agent's bars; a bar that hears nothing
// goes 5 s after its time with a 1 s fade.
TEST_F(QvUiGameWalkEffects, WarmupAndMonitor) {
    EnterPlayers();
    CreateView();
    const unsigned warmup = FrameGetChild(m_view, GM_SKILL_WARMUP_HUD_CHILD);
    const unsigned monitor = FrameGetChild(m_view, GM_SKILL_MONITOR_HUD_CHILD);
    Skill(GM_SKILL_MONITOR_UI_STARTED, GFX_AGENT, m_groupA, 1.4f);
    EXPECT_TRUE(Order(warmup).empty()) << "1.4 s: no warm-up bar";
    Skill(GM_SKILL_MONITOR_UI_COMPLETED, GFX_AGENT, m_groupA, 0);
    Skill(GM_SKILL_MONITOR_UI_STARTED, GFX_AGENT, m_groupA, 1.5f);
    EXPECT_EQ(1u, Order(warmup).size()) << "1.5 s: a bar";
    Skill(GM_SKILL_MONITOR_UI_STARTED, GFX_CASTER, m_groupB, 2.0f);
    EXPECT_EQ(1u, Order(warmup).size()) << "another agent's activation";
    const unsigned caster = GmSkillMonitorAgentChild(monitor, GFX_CASTER);
    ASSERT_NE(0u, caster);
    EXPECT_FLOAT_EQ(0.0f, FrameGetOpacity(caster));
    AgentViewSetManualTarget(GFX_CASTER);
    StepMs(300);
    EXPECT_FLOAT_EQ(1.0f, FrameGetOpacity(caster));
    const unsigned bar = FrameGetChild(caster, GM_SKILL_MONITOR_WARMUP_FIRST);
    ASSERT_NE(0u, bar);
    StepMs(6500);
    EXPECT_TRUE(FrameIsValid(bar));
    StepMs(1500);
    EXPECT_FALSE(FrameIsValid(bar));
}

// The picture: effect icons (one popping mid-way, one with its tip), the
// monitor's and the warm-up bars, a damage entry.
TEST_F(QvUiGameWalkEffects, HudPicture) {
    EnterPlayers();
    CreateView();
    Server([&](TestGameServer& s) { s.SendTimedEffect(GFX_AGENT, m_group9, 105, 11, 30.0f); });
    Server([&](TestGameServer& s) { s.SendEffect(GFX_AGENT, GFX_CASTER, m_groupA, 0, 12); });
    Server([&](TestGameServer& s) { s.SendEffect(GFX_AGENT, GFX_CASTER, m_groupB, 0, 13); });
    Server([&](TestGameServer& s) { s.SendTimedEffect(GFX_AGENT, m_group4, 0, 14, 30.0f); });
    Server([&](TestGameServer& s) { s.SendMorale(GFX_AGENT, 90); });
    AgentViewSetManualTarget(GFX_CASTER);
    Skill(GM_SKILL_MONITOR_UI_STARTED, GFX_AGENT, m_group9, 3.0f);
    Skill(GM_SKILL_MONITOR_UI_STARTED, GFX_CASTER, m_groupB, 3.0f);
    GmDamageEntryContent content = {GFX_AGENT, m_groupA};
    RaiseEffects();
    const unsigned entry = Create("entry", GmDamageEntryProc, {700, 100, 1000, 140}, 0, &content);
    FrameSendMessage(entry, GM_DAMAGE_ENTRY_MSG_REPEAT, 0, 0);
    StepMs(800);
    // The icons' layout is read before a tip opens over the row.
    const std::vector<uint32_t> laidOut = Screen();
    // The tip of the group-4 icon under the pointer.
    const FramePointF over = CentreOf(Icon(m_group4));
    MouseMove(over.x, over.y);
    StepMs(1500);
    // A renewed effect pops mid-way.
    Server([&](TestGameServer& s) { s.SendEffect(GFX_AGENT, GFX_CASTER, m_groupA, 0, 15); });
    Step(100);
    ASSERT_NE(0u, FrameGetChild(Icon(m_groupA), GM_EFFECT_ICON_CHILD_SKILL_FLOATER));
    const std::vector<uint32_t> screen = Screen();
    SaveScreen(screen, "hud_effects.bmp");

    // Icons at their layout: morale, then the four skill effects, 40 units
    // apart from the container's lower left corner, nothing after them.
    const FrameRectF box = RectOf(m_effects);
    for (unsigned slot = 1; slot < 5; ++slot) {
        const uint32_t p = PixelAt(laidOut, box.x0 + 40.0f * (float)slot + 20.0f, box.y0 + 20.0f);
        EXPECT_FALSE(GfxNear(p, 0xFF000000u)) << slot << std::hex << " " << p;
    }
    // Past the container only what lies under it shows (the same colour
    // as further on).
    EXPECT_TRUE(GfxNear(PixelAt(laidOut, box.x1 + 100.0f, box.y0 + 20.0f),
                        PixelAt(laidOut, box.x1 + 200.0f, box.y0 + 20.0f)));
}
