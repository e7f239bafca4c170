// The skill bar on the real device over the client's real game connection.
// The test game server loads bars, starts and holds recharges, sets
// adrenaline, marks, copies and heroes; the slots' icons carry a recording
// class, so what each slot tells its icon is read in order; clicks and
// drags go in as mouse messages, and what the client asks of the server
// (uses 0x4D, hero uses 0x1F, hero orders 0x1B, bar edits 0x63, swaps 0x65,
// moves 0x66) is read back from the server.  The picture "skill_bar.bmp"
// shows a bar along the bottom and one along the left edge with their art,
// recharge clocks and adrenaline.
#include <gtest/gtest.h>
#include <windows.h>

#include <math.h>

#include <map>
#include <string>
#include <vector>

#include "base/os/win32/osinput.h"
#include "base/rtl/bitarray.h"
#include "engine/frame/framecursor.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/frametip.h"
#include "engine/map/map.h"
#include "qv/account/cli/acctcliint.h"
#include "qv/agentview/agentmsg.h"
#include "qv/agentview/avselect.h"
#include "qv/char/charclimsg.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/char/cli/charcliskill.h"
#include "qv/comm/commcli.h"
#include "qv/const/constsealeddeck.h"
#include "qv/const/constskill.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/controls/gmctlskillcard.h"
#include "qv/ui/game/controls/gmctlskimage.h"
#include "qv/ui/game/gmchat.h"
#include "qv/ui/game/gmskillbar.h"
#include "qv/ui/uigame.h"
#include "support/screentest.h"
#include "support/testgamesrv.h"
#include "tests/qv/agentview/avtest.h"
#include "tests/qv/char/cli/charclitest.h"
#include "tests/qv/ui/game/gmviewtest.h"

namespace {

enum : uint32_t {
    BAR_TEST_SELF = 5,
    BAR_TEST_PLAYER = 3,
    BAR_TEST_HERO_AGENT = 9,
    BAR_TEST_HERO = 2,
    BAR_TEST_OTHER = 11,
    BAR_TEST_TEAM = 0x6F776E74,
    BAR_TEST_START = 1000,
    BAR_MSG_USE = 0x4D,
    BAR_MSG_HERO_USE_ON_TARGET = 0x1F,
    BAR_MSG_HOTKEY_COMMAND = 0x1B,
    BAR_MSG_SET = 0x63,
    BAR_MSG_SWAP = 0x65,
    BAR_MSG_MOVE = 0x66,
    BAR_MSG_AGENT_ACTION = 0x26,
    BAR_PREF_FLAG_NO_TIPS = 52,
};

// What a slot told its icon: the message and its value (records read as
// their first one or two words).
struct BarIconMsg {
    unsigned slot, msg;
    float a, b;
};
std::vector<BarIconMsg> g_barIconLog;

int BarTestIconRecorder(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->frameId && hdr->msgId >= GM_CTL_SKILL_IMAGE_MSG_CREATE_CAPTURE &&
        hdr->msgId <= GM_CTL_SKILL_IMAGE_MSG_SET_SKILL) {
        BarIconMsg m = {FrameGetChildId(FrameGetParentId(hdr->frameId)), hdr->msgId, (float)param1, 0};
        if (hdr->msgId == GM_CTL_SKILL_IMAGE_MSG_SET_RECHARGE) {
            const GmCtlSkillImageTime* t = reinterpret_cast<const GmCtlSkillImageTime*>(param1);
            m.a = t ? t->remaining : -1;
            m.b = t ? t->total : -1;
        } else if (hdr->msgId == GM_CTL_SKILL_IMAGE_MSG_SET_ADRENALINE) {
            const GmCtlSkillImageAdrenaline* r = reinterpret_cast<const GmCtlSkillImageAdrenaline*>(param1);
            m.a = r ? (float)r->charge : -1;
            m.b = r ? (float)r->needed : -1;
        } else if (hdr->msgId == GM_CTL_SKILL_IMAGE_MSG_SET_ADRENALINE_TIMER) {
            m.a = param1 ? *reinterpret_cast<const float*>(param1) : -1;
        }
        g_barIconLog.push_back(m);
    }
    return FrameDefProc(hdr, param1, param2);
}

// A skill list stand-in: a press starts the skill drag of a list entry.
uint32_t g_barTestListSkill = 0;
uint32_t g_barTestListAgent = 0;
int BarTestListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->frameId && hdr->msgId == FRAME_MSG_BUTTON_DOWN) {
        const GmSkillDragData data = {g_barTestListSkill, g_barTestListAgent, GM_CTL_SKILL_DRAG_HOTKEY_NONE};
        FrameDragStart(hdr->frameId, 0, 0, MOUSE_OP_DRAG_SKILL, &data, sizeof(data));
    }
    return FrameDefProc(hdr, param1, param2);
}

// The game view's side of the slots' queries and what reaches the chat.
uint32_t g_barTestOrderModifier = 0;
uint32_t g_barTestDarken = 0;
std::vector<unsigned> g_barTestDeckBuilder;
std::vector<std::wstring> g_barTestChat;
int BarTestViewProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->frameId) {
        switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            FrameRegisterMessage(hdr->frameId, GM_SKILL_BAR_UI_ORDER_MODIFIER_QUERY);
            FrameRegisterMessage(hdr->frameId, GM_SKILL_BAR_UI_DARKEN_QUERY);
            FrameRegisterMessage(hdr->frameId, GM_SKILL_BAR_UI_OPEN_DECK_BUILDER);
            FrameRegisterMessage(hdr->frameId, COMM_MSG_CHAT_OUTPUT);
            break;
        case GM_SKILL_BAR_UI_ORDER_MODIFIER_QUERY:
            *reinterpret_cast<uint32_t*>(param2) = g_barTestOrderModifier;
            return 1;
        case GM_SKILL_BAR_UI_DARKEN_QUERY:
            *reinterpret_cast<uint32_t*>(param2) = g_barTestDarken;
            return 1;
        case GM_SKILL_BAR_UI_OPEN_DECK_BUILDER:
            g_barTestDeckBuilder.push_back((unsigned)param1);
            return 1;
        case COMM_MSG_CHAT_OUTPUT: {
            const CommChatOutput* out = reinterpret_cast<const CommChatOutput*>(param1);
            if (out && out->commType == COMM_TYPE_SYSTEM)
                g_barTestChat.push_back(out->codedText);
            return 1;
        }
        default:
            break;
        }
    }
    return FrameDefProc(hdr, param1, param2);
}

bool BarTestNear(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = (int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF);
        if (d < -12 || d > 12)
            return false;
    }
    return true;
}

uint32_t BarTestColour(unsigned file) { return 0xFF000000u | (file * 2654435761u >> 8 & 0xFFFFFF) | 0x404040u; }

class QvUiGmSkillBar : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        g_barIconLog.clear();
        g_barTestOrderModifier = g_barTestDarken = 0;
        g_barTestDeckBuilder.clear();
        g_barTestChat.clear();
        ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));
        MapRect rect;
        MapGetRect(&rect);
        AgentSetWorldDims(AgentRect{rect.x0, rect.y0, rect.x1, rect.y1});
        PrefInitialize();
        AvTestResetSelection();
        AvSelectInitialize();
        m_started = true;
        m_net.Connect(m_context->Get(), BAR_TEST_START);
        m_savedRemap.resize(KEYS);
        FrameGetKeyRemapTable(KEYS, m_savedRemap.data());
        m_view = Create("view", BarTestViewProc, {0, 0, 1, 1});
    }
    void TearDown() override {
        if (!m_savedRemap.empty())
            FrameSetKeyRemapTable(KEYS, m_savedRemap.data());
        m_net.Disconnect();
        if (m_started)
            AvSelectShutdown();
        MapClose();
        BitArrayClear(&AcctCliGetContext()->unlockedSkills, 3417);
        ScreenTest::TearDown();
    }

    static unsigned& Seen() { return GmViewTestWorld::Seen(); }
    void Deliver(const std::vector<uint32_t>& words) { m_net.Deliver(words); }
    void DeliverRecord(const TestRecord& record) { m_net.DeliverRecord(record); }
    // Message 415: the map kind and the mission.
    void MapInfo(uint32_t kind, uint32_t mission) {
        TestRecord r(415);
        r.U32(3).U32(mission).U32(kind).U32(1).U32(0).U32(0);
        m_server.Send(r);
        Deliver({0xF3, BAR_TEST_TEAM});
        ASSERT_EQ(kind, MissionCliGetMap());
    }
    void EnterChar(uint32_t agent, uint32_t classId) {
        auto w = CharCliTestBits;
        Deliver({0x21, agent, classId, QV_AGENTDEF_CHAR, AGENT_FLAG_PATHING, w(0), w(0), 0, w(1), w(0), 1, w(100),
                 w(1), w(50), BAR_TEST_TEAM, w(0), 0, 0, BAR_TEST_START, 0, w(0), w(0), w(0), w(0), 0, 0, w(0), w(0),
                 0});
    }
    // The player's character, controlled, and a hero of the player's.
    void EnterPlayer() {
        Deliver({0xF3, BAR_TEST_TEAM});
        EnterChar(BAR_TEST_SELF, CHAR_CLASS_PLAYER_BASE + BAR_TEST_PLAYER);
        Deliver({0x23, BAR_TEST_SELF, 1});
        DeliverRecord(GmViewTestWorld::PlayerRecord(BAR_TEST_PLAYER, BAR_TEST_SELF, L"Player"));
        ASSERT_EQ((uint32_t)BAR_TEST_SELF, CharCliAgentGetControlled());
        Deliver({0x73, BAR_TEST_HERO, 10, 0, 0, 0, 0, 0, 0});
        Deliver({0x72, BAR_TEST_HERO, BAR_TEST_HERO_AGENT, 0, 0});
        ASSERT_NE(nullptr, CharCliFindHeroByAgent(BAR_TEST_HERO_AGENT));
    }
    // Message 0xDB: an agent's bar (copies 0 unless given).
    void Bar(uint32_t agent, const std::vector<uint32_t>& skills, const std::vector<uint32_t>& copies = {},
             bool create = true) {
        uint32_t s[8] = {}, c[8] = {};
        for (size_t i = 0; i < skills.size() && i < 8; ++i)
            s[i] = skills[i];
        for (size_t i = 0; i < copies.size() && i < 8; ++i)
            c[i] = copies[i];
        TestRecord bar(0xDB);
        bar.U32(agent).Var(8, 32, s, 4).Var(8, 32, c, 4).U32(create ? 1 : 0);
        DeliverRecord(bar);
    }
    // Everything the client sent so far has reached the server.
    void Sync() { ASSERT_TRUE(m_session->SyncWithServer(m_server)); }
    // The words after the id of the messages of an id sent since the last
    // call for that id (or the last Forget).
    std::vector<std::vector<uint32_t>> Sent(unsigned msgId, unsigned words) {
        Sync();
        const std::vector<TestLoginMsg> all = m_server.Messages();
        std::vector<std::vector<uint32_t>> out;
        const size_t from = m_readById.count(msgId) ? m_readById[msgId] : m_read;
        m_readById[msgId] = all.size();
        for (size_t i = from; i < all.size(); ++i) {
            if (all[i].id != msgId)
                continue;
            std::vector<uint32_t> w;
            for (unsigned k = 0; k < words; ++k)
                w.push_back(all[i].U32(4 + 4 * k));
            out.push_back(w);
        }
        return out;
    }
    void Forget() {
        Sync();
        m_read = m_server.Messages().size();
        m_readById.clear();
    }
    // A bar under the dialog with the icons' recorders and its agent.
    unsigned MakeBar(const char* name, FrameRectF rect, unsigned styles, uint32_t agent) {
        const unsigned bar = Create(name, GmSkillBarProc, rect, styles);
        EXPECT_NE(0u, bar);
        for (unsigned i = 0; i < CHAR_SKILL_HOTKEYS; ++i) {
            const unsigned slot = FrameGetChild(bar, i);
            EXPECT_NE(0u, slot) << i;
            FramePushClass(FrameGetChild(slot, GM_SKILL_SLOT_CHILD_ICON), BarTestIconRecorder, 0);
        }
        FrameSendMessage(bar, GM_SKILL_BAR_MSG_SET_AGENT, agent, 0);
        Step();
        Step();
        return bar;
    }
    // The messages of one slot's icon since the log was cleared.
    static std::vector<BarIconMsg> IconMsgs(unsigned slot, unsigned msg = 0) {
        std::vector<BarIconMsg> out;
        for (const BarIconMsg& m : g_barIconLog)
            if (m.slot == slot && (!msg || m.msg == msg))
                out.push_back(m);
        return out;
    }
    static BarIconMsg LastIconMsg(unsigned slot, unsigned msg) {
        const std::vector<BarIconMsg> all = IconMsgs(slot, msg);
        return all.empty() ? BarIconMsg{slot, 0, -2, -2} : all.back();
    }
    // Mouse drag from one point to another, dropped on the release.
    void Drag(FramePointF from, FramePointF to) {
        MouseMove(from.x, from.y);
        MouseDown(0, from.x, from.y);
        MouseMove((from.x + to.x) / 2, (from.y + to.y) / 2 + 1);
        MouseMove(to.x, to.y);
        MouseUp(0, to.x, to.y);
        Step();
    }
    FramePointF SlotAt(unsigned bar, unsigned hotKey) { return CentreOf(FrameGetChild(bar, hotKey)); }
    // A list's skill of an agent dragged onto a bar's slot 2.
    void Place(unsigned bar, uint32_t skill, uint32_t agent) {
        if (!m_list) {
            m_list = Create("list", BarTestListProc, {312, 300, 412, 400});
            Step();
        }
        g_barTestListSkill = skill;
        g_barTestListAgent = agent;
        Drag(CentreOf(m_list), SlotAt(bar, 2));
    }
    unsigned m_list = 0;

    GmViewTestWorld m_net;   // its session only: the map here is the default one
    TestGameServer& m_server = m_net.m_server;
    TestGameSession*& m_session = m_net.m_session;
    bool m_started = false;
    size_t m_read = 0;
    std::map<unsigned, size_t> m_readById;
    unsigned m_view = 0;
    std::vector<unsigned> m_savedRemap;
};

}  // namespace

// The grid: no height, one row, or the column count of 1, 2, 4 and 8 whose
// aspect lies nearest the bar's (a later count only when strictly nearer);
// the edge: a column by the side its centre lies on, a row (a square too)
// by its half, the mid-line counting as the bottom or left.
TEST(QvUiGmSkillBarGrid, GridAndEdge) {
    struct {
        float w, h;
        bool singleRow;
        unsigned columns, rows;
        float size;
    } grids[] = {
        {400, 50, false, 8, 1, 50},  {200, 200, false, 2, 4, 50}, {160, 80, false, 4, 2, 40},
        {50, 400, false, 1, 8, 50},  {400, 0, false, 8, 1, 0},    {400, 80, true, 8, 1, 50},
        {100, 50, true, 8, 1, 12.5f}, {300, 150, false, 4, 2, 75},
    };
    for (const auto& k : grids) {
        const GmSkillBarGrid g = GmSkillBarGetGrid(k.w, k.h, k.singleRow);
        EXPECT_EQ(k.columns, g.columns) << k.w << " x " << k.h;
        EXPECT_EQ(k.rows, g.rows) << k.w << " x " << k.h;
        EXPECT_FLOAT_EQ(k.size, g.size) << k.w << " x " << k.h;
    }
    struct {
        FramePlacedRecord at;
        unsigned edge;
    } edges[] = {
        {{100, 300, 50, 400, 1000, 800}, SKILL_BAR_MODE_EDGE_LEFT},
        {{475, 300, 50, 400, 1000, 800}, SKILL_BAR_MODE_EDGE_LEFT},     // centre on the mid-line
        {{476, 300, 50, 400, 1000, 800}, SKILL_BAR_MODE_EDGE_RIGHT},
        {{300, 375, 400, 50, 1000, 800}, SKILL_BAR_MODE_EDGE_BOTTOM},   // centre on the mid-line
        {{300, 376, 400, 50, 1000, 800}, SKILL_BAR_MODE_EDGE_TOP},
        {{300, 700, 100, 100, 1000, 800}, SKILL_BAR_MODE_EDGE_TOP},     // a square is a row
        {{300, 10, 100, 100, 1000, 800}, SKILL_BAR_MODE_EDGE_BOTTOM},
    };
    for (const auto& k : edges)
        EXPECT_EQ(k.edge, GmSkillBarChooseEdge(&k.at)) << k.at.x << " " << k.at.y;
}

// In a game map the slots show the server's bar and follow its changes:
// the refresh order, recharge (held: infinite; a record without recharge
// takes the remaining time as the total), adrenaline against the record's
// cost, the pending and active marks and the hot key's flag; the key bound
// to a slot; a click uses the skill.  The picture shows the bar along the
// bottom and a second one along the left edge.
TEST_F(QvUiGmSkillBar, GameMapBarFollowsTheServer) {
    MapInfo(MISSION_MAP_GAME, 721);                             // chapters do not count
    EnterPlayer();
    Bar(BAR_TEST_SELF, {3418, 3417, 3416, 3415, 3414, 3421, 3401});
    // The bars' art, and the icons' border atlas (opaque: it shows over
    // the icons it frames).
    const unsigned artFiles[] = {143021, 143022, 143023, 143024};
    for (unsigned file : artFiles)
        ASSERT_TRUE(TestWriteArt(file, 64, 64, [file](unsigned, unsigned) { return BarTestColour(file); }));
    ASSERT_TRUE(TestWriteArt(265492, 256, 256, [](unsigned, unsigned) { return 0xFF8482B0u; }));
    for (unsigned skill : {3418u, 3417u, 3416u, 3415u, 3414u, 3421u, 3401u})
        ASSERT_TRUE(TestWriteArt(UiSkillGetArtFileId(skill), 64, 64,
                                 [skill](unsigned, unsigned) { return BarTestColour(skill); }));
    std::vector<unsigned> remap(m_savedRemap);
    for (unsigned& key : remap)
        if (key >= 164 && key < 172)
            key = 0;
    remap[40] = 164 + 2;
    FrameSetKeyRemapTable(KEYS, remap.data());

    const unsigned bar = MakeBar("bar", {312, 40, 712, 90}, GM_SKILL_BAR_HUD_STYLES_GAME, BAR_TEST_SELF);
    // Slot 0's agent change: the agent, the refresh in its order, the key.
    {
        std::vector<unsigned> order;
        for (const BarIconMsg& m : IconMsgs(0))
            order.push_back(m.msg);
        EXPECT_EQ((std::vector<unsigned>{72, 87, 73, 75, 82, 83, 84, 78, 86, 80}), order);
        EXPECT_EQ(3418.0f, LastIconMsg(0, 87).a);
        EXPECT_EQ(50.0f, LastIconMsg(0, 73).b);                  // the record's adrenaline cost
        EXPECT_EQ(1.0f, LastIconMsg(0, 86).a);                   // idle overlay: a use bar in a game map
        EXPECT_EQ(40.0f, LastIconMsg(2, 80).a);                  // the key bound to hot key 2
        EXPECT_EQ((float)KEYS, LastIconMsg(1, 80).a);
        EXPECT_EQ(0.0f, LastIconMsg(7, 87).a);
    }

    // The server's changes go to the slot that holds the skill's copy.
    g_barIconLog.clear();
    Deliver({230, BAR_TEST_SELF, 3417, 0, 10});                 // recharge 10 s
    EXPECT_EQ(10.0f, LastIconMsg(1, 84).a);
    EXPECT_EQ(10.0f, LastIconMsg(1, 84).b);
    Deliver({232, BAR_TEST_SELF, 3416, 0});                     // held
    EXPECT_TRUE(isinf(LastIconMsg(2, 84).a) && isinf(LastIconMsg(2, 84).b));
    Deliver({210, BAR_TEST_SELF, 3418, 0, 30});                 // adrenaline
    EXPECT_EQ(30.0f, LastIconMsg(0, 73).a);
    EXPECT_EQ(50.0f, LastIconMsg(0, 73).b);
    Deliver({104, BAR_TEST_SELF, 3414, 0});                     // active
    EXPECT_EQ(1.0f, LastIconMsg(4, 83).a);
    Deliver({100, BAR_TEST_SELF, 4, 1});                        // the hot key's flag
    EXPECT_EQ(1.0f, LastIconMsg(4, 75).a);
    FrameBroadcastMessage(GM_SKILL_BAR_UI_HINT, 6 + 3, 0);      // a hint about hot key 3: the burst
    EXPECT_EQ(1u, IconMsgs(3, GM_CTL_SKILL_IMAGE_MSG_CREATE_CAPTURE).size());
    EXPECT_TRUE(IconMsgs(2, GM_CTL_SKILL_IMAGE_MSG_CREATE_CAPTURE).empty());
    EXPECT_TRUE(IconMsgs(5, GM_CTL_SKILL_IMAGE_MSG_SET_RECHARGE).empty());

    // A refresh reads the recharge left: none, held, and the total from the
    // record (at least the time left; the time left without a record's).
    Deliver({230, BAR_TEST_SELF, 3418, 0, 5});
    Deliver({230, BAR_TEST_SELF, 3416, 0, 5});
    g_barIconLog.clear();
    Bar(BAR_TEST_SELF, {3418, 3417, 3416, 3415, 3414, 3421, 3401}, {}, false);
    struct {
        unsigned slot;
        float remainingMin, remainingMax, total;
    } recharges[] = {
        {0, 3.0f, 5.0f, 45},         // the record's 45 s
        {1, 8.0f, 10.0f, 10},
        {2, 3.0f, 5.0f, -1},         // no recharge in the record: the time left
        {3, 0, 0, 0},
    };
    for (const auto& k : recharges) {
        const BarIconMsg m = LastIconMsg(k.slot, 84);
        EXPECT_GE(m.a, k.remainingMin) << k.slot;
        EXPECT_LE(m.a, k.remainingMax) << k.slot;
        EXPECT_EQ(k.total < 0 ? m.a : k.total, m.b) << k.slot;
    }

    // A click uses the skill: the server hears the use of 3421 (no target).
    Forget();
    Click(FrameGetChild(bar, 5));
    const auto uses = Sent(BAR_MSG_USE, 1);
    ASSERT_EQ(1u, uses.size());
    EXPECT_EQ(3421u, uses[0][0]);

    // For the picture: 3418 recharged, showing its adrenaline.
    Deliver({231, BAR_TEST_SELF, 3418, 0});
    Bar(BAR_TEST_SELF, {3418, 3417, 3416, 3415, 3414, 3421, 3401}, {}, false);
    EXPECT_EQ(0.0f, LastIconMsg(0, 84).a);
    Deliver({210, BAR_TEST_SELF, 3418, 0, 30});                 // a recharge start emptied it
    EXPECT_EQ(30.0f, LastIconMsg(0, 73).a);

    // Slot rectangles: 8 x 1 of 50, slot 0 at the left; along the left
    // edge 1 x 8, slot 0 at the top.
    const unsigned side = MakeBar("side", {20, 200, 70, 600}, GM_SKILL_BAR_HUD_STYLES_GAME, BAR_TEST_SELF);
    for (int i = 0; i < 20; ++i)
        Step();
    for (unsigned i = 0; i < CHAR_SKILL_HOTKEYS; ++i) {
        const FrameRectF r = RectOf(FrameGetChild(bar, i));
        EXPECT_NEAR(312 + 50.0f * i, r.x0, 0.01f) << i;
        EXPECT_NEAR(40, r.y0, 0.01f) << i;
        EXPECT_NEAR(50, r.x1 - r.x0, 0.01f) << i;
        const FrameRectF s = RectOf(FrameGetChild(side, i));
        EXPECT_NEAR(20, s.x0, 0.01f) << i;
        EXPECT_NEAR(600 - 50.0f * i, s.y1, 0.01f) << i;
        EXPECT_NEAR(50, s.y1 - s.y0, 0.01f) << i;
    }
    float iconSize[2] = {0, 0};
    FrameSendMessage(bar, GM_SKILL_BAR_MSG_GET_ICON_SIZE, 0, (uintptr_t)iconSize);
    EXPECT_NEAR(50, iconSize[0], 0.01f);
    EXPECT_NEAR(50, iconSize[1], 0.01f);

    const std::vector<uint32_t> screen = Screen();
    EXPECT_TRUE(SaveScreen(screen, "skill_bar.bmp"));
    // The art: the horizontal locked art beyond the bottom bar's left end,
    // the vertical one beside the left bar.
    EXPECT_TRUE(BarTestNear(BarTestColour(143021), PixelAt(screen, 312 - 8, 65)))
        << std::hex << PixelAt(screen, 304, 65);
    EXPECT_TRUE(BarTestNear(BarTestColour(143022), PixelAt(screen, 20 - 6, 400)))
        << std::hex << PixelAt(screen, 14, 400);
    // The slots draw their icons.
    for (unsigned i : {3u, 5u})
        EXPECT_NE(CLEAR, PixelAt(screen, SlotAt(bar, i).x, SlotAt(bar, i).y)) << i;
}

// In the outpost a slot dragged onto another swaps (or moves into an empty
// key), onto itself does nothing, onto nothing takes the skill off the bar;
// Escape keeps it; a list's skill dropped on a slot is placed there; the
// slots wait for the server's bar.  In a game map a list's skill is
// refused and slots still swap.
TEST_F(QvUiGmSkillBar, DragsAndDropsAsTheServerHearsThem) {
    MapInfo(MISSION_MAP_OUTPOST, 100);
    EnterPlayer();
    Bar(BAR_TEST_SELF, {3418, 3417, 0, 3421});
    Deliver({221, 3415, 1});                                    // one copy of 3415 owned
    const unsigned bar = MakeBar("bar", {312, 40, 712, 90}, SKILL_BAR_STYLE_SINGLE_ROW, BAR_TEST_SELF);
    g_barTestListSkill = 3415;
    g_barTestListAgent = BAR_TEST_SELF;
    const unsigned list = Create("list", BarTestListProc, {312, 300, 412, 400});
    Forget();

    // A drop changes nothing in the slots but what the character client
    // then reports (it moves its own copy at once).
    Drag(SlotAt(bar, 0), SlotAt(bar, 2));
    EXPECT_EQ((std::vector<std::vector<uint32_t>>{{BAR_TEST_SELF, 3418, 0, 2}}), Sent(BAR_MSG_MOVE, 4));
    EXPECT_EQ(3418.0f, LastIconMsg(2, GM_CTL_SKILL_IMAGE_MSG_SET_SKILL).a);
    EXPECT_EQ(0.0f, LastIconMsg(2, GM_CTL_SKILL_IMAGE_MSG_SHOW_OVERLAY_14).a); // the highlight goes
    Drag(SlotAt(bar, 2), SlotAt(bar, 1));
    EXPECT_EQ((std::vector<std::vector<uint32_t>>{{BAR_TEST_SELF, 3418, 0, 3417, 0}}), Sent(BAR_MSG_SWAP, 5));
    Bar(BAR_TEST_SELF, {3418, 3417, 0, 3421});                  // the server's bar as it was

    // Pressed and released on itself: the same skill, refused; nothing sent.
    MouseMove(SlotAt(bar, 0).x, SlotAt(bar, 0).y);
    Click(FrameGetChild(bar, 0));
    Step();

    // Escape during a drag keeps the skill.
    MouseMove(SlotAt(bar, 1).x, SlotAt(bar, 1).y);
    MouseDown(0, SlotAt(bar, 1).x, SlotAt(bar, 1).y);
    MouseMove(600, 500);
    Key(SCAN_ESCAPE);
    MouseUp(0, 600, 500);
    Step();
    EXPECT_TRUE(Sent(BAR_MSG_SET, 4).empty());
    EXPECT_TRUE(Sent(BAR_MSG_SWAP, 5).empty());

    // With the announce key held, a click announces the character instead.
    MapKey(SCAN_X, CHAT_KEY_ANNOUNCE);
    KeyDown(SCAN_X);
    MouseMove(SlotAt(bar, 3).x, SlotAt(bar, 3).y);
    Click(FrameGetChild(bar, 3));
    KeyUp(SCAN_X);
    Step();
    EXPECT_EQ(1u, Sent(BAR_MSG_AGENT_ACTION, 2).size());
    EXPECT_EQ(0u, FrameGetGlobalCounter());                     // no drag

    // Onto nothing: cleared.
    Drag(SlotAt(bar, 1), {600, 500});
    EXPECT_EQ((std::vector<std::vector<uint32_t>>{{BAR_TEST_SELF, 1, 0, 0}}), Sent(BAR_MSG_SET, 4));

    // A list's skill onto slot 2: placed as copy 0.
    Drag(CentreOf(list), SlotAt(bar, 2));
    EXPECT_EQ((std::vector<std::vector<uint32_t>>{{BAR_TEST_SELF, 2, 3415, 0}}), Sent(BAR_MSG_SET, 4));
    // Another agent's skill is refused.
    g_barTestListAgent = BAR_TEST_HERO_AGENT;
    Drag(CentreOf(list), SlotAt(bar, 2));
    EXPECT_TRUE(Sent(BAR_MSG_SET, 4).empty());
    g_barTestListAgent = BAR_TEST_SELF;

    // The server's bar arrives: the slots follow.
    g_barIconLog.clear();
    Bar(BAR_TEST_SELF, {3417, 0, 3415, 3421});
    EXPECT_EQ(3417.0f, LastIconMsg(0, GM_CTL_SKILL_IMAGE_MSG_SET_SKILL).a);
    EXPECT_EQ(3415.0f, LastIconMsg(2, GM_CTL_SKILL_IMAGE_MSG_SET_SKILL).a);

    // A game map: a list's skill refused, a slot's accepted.
    MapInfo(MISSION_MAP_GAME, 100);
    Forget();
    g_barTestListSkill = 3418;
    Drag(CentreOf(list), SlotAt(bar, 1));
    EXPECT_TRUE(Sent(BAR_MSG_SET, 4).empty());
    // A drag frame another source left behind does not stop the slot's drag.
    ASSERT_NE(0u, FrameDragCreateFrame(0, SkillImageProc, nullptr, 56, 56, 28, 28));
    AssertCapture asserts;
    Drag(SlotAt(bar, 3), SlotAt(bar, 0));
    EXPECT_EQ(1u, Sent(BAR_MSG_SWAP, 5).size());
    EXPECT_EQ(0u, asserts.count());
}

// Placing a skill from outside the bar, as a drop on slot 2 of the player's
// bar (or the hero's): which edits reach the server for the copies allowed,
// the copies on the bar and the conflicts.
TEST_F(QvUiGmSkillBar, PlacingSkills) {
    MapInfo(MISSION_MAP_OUTPOST, 100);
    EnterPlayer();
    const unsigned bar = MakeBar("bar", {312, 40, 712, 90}, SKILL_BAR_STYLE_SINGLE_ROW, BAR_TEST_SELF);
    const unsigned heroBar = MakeBar("hero", {312, 140, 712, 190}, SKILL_BAR_STYLE_SINGLE_ROW, BAR_TEST_HERO_AGENT);
    // Skills with flag 0x80000 (at most three on a bar) and a repeatable one.
    std::vector<uint32_t> limited;
    for (uint32_t s = 3000; s < 3400 && limited.size() < 4; ++s)
        if ((ConstSkillGet(s)->flags & (SKILL_FLAG_LIMIT_THREE | SKILL_FLAG_ELITE | SKILL_FLAG_REPEATABLE)) ==
            SKILL_FLAG_LIMIT_THREE)
            limited.push_back(s);
    uint32_t repeatable = 0;
    for (uint32_t s = 3000; s < 3400 && !repeatable; ++s)
        if ((ConstSkillGet(s)->flags & (SKILL_FLAG_LIMIT_THREE | SKILL_FLAG_ELITE | SKILL_FLAG_REPEATABLE)) ==
            SKILL_FLAG_REPEATABLE)
            repeatable = s;
    ASSERT_EQ(4u, limited.size());
    ASSERT_NE(0u, repeatable);
    ASSERT_TRUE(ConstSkillGet(3401)->flags & ConstSkillGet(3411)->flags & SKILL_FLAG_ELITE);
    ASSERT_EQ(3420u, ConstSkillGet(3419)->relatedSkill);

    struct {
        const char* name;
        uint32_t agent;             // the bar's
        std::vector<uint32_t> skills, copies;
        uint32_t owned;             // copies of the dropped skill the player owns
        uint32_t dropped;
        std::vector<std::vector<uint32_t>> sent;    // {hot key, skill, copy}
        bool chat;
    } cases[] = {
        {"one copy", BAR_TEST_SELF, {}, {}, 1, 3415, {{2, 3415, 0}}, false},
        {"none owned", BAR_TEST_SELF, {}, {}, 0, 3415, {}, false},
        {"second copy", BAR_TEST_SELF, {0, 0, 0, 0, 0, repeatable}, {}, 2, repeatable, {{2, repeatable, 1}}, false},
        {"copy 0 moves", BAR_TEST_SELF, {0, 0, 0, 0, 0, repeatable, repeatable}, {0, 0, 0, 0, 0, 0, 1}, 2,
         repeatable, {{5, 0, 0}, {2, repeatable, 0}}, false},
        {"lowest free copy", BAR_TEST_SELF, {0, 0, 0, 0, 0, repeatable}, {0, 0, 0, 0, 0, 1}, 3, repeatable,
         {{2, repeatable, 0}}, false},
        {"one elite", BAR_TEST_SELF, {0, 0, 0, 3401}, {}, 1, 3411, {{3, 0, 0}, {2, 3411, 0}}, false},
        {"the same skill elsewhere", BAR_TEST_SELF, {0, 0, 0, 0, 0, 0, 3415}, {}, 2, 3415, {{6, 0, 0}, {2, 3415, 1}},
         false},
        {"three of a kind", BAR_TEST_SELF, {limited[0], 0, 0, limited[1], limited[2]}, {}, 1, limited[3],
         {{0, 0, 0}, {2, limited[3], 0}}, true},
        {"the alternate", BAR_TEST_SELF, {}, {}, 1, 3419, {}, false},         // 3420 owned: none
        {"hero, unlocked", BAR_TEST_HERO_AGENT, {}, {}, 0, 3417, {{2, 3417, 0}}, false},
        {"hero, locked", BAR_TEST_HERO_AGENT, {}, {}, 0, 3418, {}, false},
    };
    BitArraySet(&AcctCliGetContext()->unlockedSkills, 3417);
    for (const auto& k : cases) {
        Bar(k.agent, k.skills, k.copies);
        Deliver({222, k.dropped, k.owned});
        Forget();
        g_barTestChat.clear();
        TestLogLines log;
        Place(k.agent == BAR_TEST_SELF ? bar : heroBar, k.dropped, k.agent);
        std::vector<std::vector<uint32_t>> sent;
        auto collect = [&] {
            for (const auto& w : Sent(BAR_MSG_SET, 4)) {
                EXPECT_EQ(k.agent, w[0]) << k.name;
                sent.push_back({w[1], w[2], w[3]});
            }
        };
        collect();
        // On a busy machine the drop may reach the bar a few frames after
        // the drag.
        for (unsigned i = 0; i < 120 && sent.size() < k.sent.size(); ++i) {
            Step();
            collect();
        }
        EXPECT_EQ(k.sent, sent) << k.name;
        EXPECT_EQ(k.chat ? 1u : 0u, g_barTestChat.size()) << k.name;
        if (k.agent == BAR_TEST_HERO_AGENT && k.sent.empty()) {
            // Nothing is sent to wait for: the drop's refusal may come a
            // few frames after the drag on a busy machine.
            for (unsigned i = 0; i < 120 && !log.Saw(L"not unlocked"); ++i)
                Step();
            EXPECT_TRUE(log.Saw(L"not unlocked")) << k.name;
        }
    }
    // The alternate stands in for 3419 when that is owned.
    Bar(BAR_TEST_SELF, {});
    Deliver({222, 3420, 1});
    Forget();
    Place(bar, 3419, BAR_TEST_SELF);
    EXPECT_EQ((std::vector<std::vector<uint32_t>>{{BAR_TEST_SELF, 2, 3420, 0}}), Sent(BAR_MSG_SET, 4));

    // Group 721 maps allow one copy of anything; so does a sealed deck's
    // pool under a seed.
    MapInfo(MISSION_MAP_OUTPOST, 721);
    Bar(BAR_TEST_SELF, {});
    Deliver({222, 3415, 0});
    Forget();
    Place(bar, 3415, BAR_TEST_SELF);
    EXPECT_EQ((std::vector<std::vector<uint32_t>>{{BAR_TEST_SELF, 2, 3415, 0}}), Sent(BAR_MSG_SET, 4));
    uint32_t sealed = 0;
    for (uint32_t m = 1; m < 876 && !sealed; ++m)
        if (ConstMapIsSealedDeck(m) && !ConstMapIsGroup721(m))
            sealed = m;
    ASSERT_NE(0u, sealed);
    MapInfo(MISSION_MAP_OUTPOST, sealed);
    const unsigned seed = PrefGetValue(PREF_VALUE_SEALED_SEED);
    PrefSetValue(PREF_VALUE_SEALED_SEED, 777);
    uint32_t picked = 0, left = 0;
    for (uint32_t s = 11; s < 3400 && (!picked || !left); ++s) {
        const ConstSkill* r = ConstSkillGet(s);
        if (r->flags & (SKILL_FLAG_ELITE | SKILL_FLAG_LIMIT_THREE))
            continue;
        (ConstSealedDeckPickSkills(s, 777, r->profession, false) ? picked : left) = s;
    }
    for (uint32_t s : {picked, left}) {
        Bar(BAR_TEST_SELF, {});
        Deliver({222, s, 0});
        Forget();
        Place(bar, s, BAR_TEST_SELF);
        EXPECT_EQ(s == picked ? 1u : 0u, Sent(BAR_MSG_SET, 4).size()) << s;
    }
    PrefSetValue(PREF_VALUE_SEALED_SEED, seed);
}

// Heroes' slots: a click with the order modifier held toggles the hero's
// use of the skill, without it uses the skill on the target; the tip
// offers the switch.  Deck-builder slots open the deck builder and darken
// for it.  Safe forms: a skill id of 3433 or more is an empty slot; a slot
// whose pair went stale is resynced; another agent's bar places nothing.
TEST_F(QvUiGmSkillBar, HeroesDeckBuilderAndServerData) {
    MapInfo(MISSION_MAP_GAME, 100);
    EnterPlayer();
    Bar(BAR_TEST_HERO_AGENT, {3418, 3421});
    const unsigned hero = MakeBar("hero", {312, 40, 712, 90}, 0x14100, BAR_TEST_HERO_AGENT);
    Forget();
    g_barTestOrderModifier = 1;
    Click(FrameGetChild(hero, 1));
    EXPECT_EQ((std::vector<std::vector<uint32_t>>{{BAR_TEST_HERO_AGENT, 1}}), Sent(BAR_MSG_HOTKEY_COMMAND, 2));
    g_barTestOrderModifier = 0;
    Click(FrameGetChild(hero, 1));
    const auto uses = Sent(BAR_MSG_HERO_USE_ON_TARGET, 2);
    ASSERT_EQ(1u, uses.size());
    EXPECT_EQ(BAR_TEST_HERO_AGENT, uses[0][0]);
    // Preference flag 52 takes the tips off slots that do not insist.
    EXPECT_TRUE(FrameHasTip(FrameGetChild(hero, 0)));
    const unsigned noTips = PrefGetFlag(BAR_PREF_FLAG_NO_TIPS);
    PrefSetFlag(BAR_PREF_FLAG_NO_TIPS, 1);
    EXPECT_FALSE(FrameHasTip(FrameGetChild(hero, 0)));
    EXPECT_FALSE(FrameHasTip(FrameGetChild(hero, 5)));          // empty: never a tip
    PrefSetFlag(BAR_PREF_FLAG_NO_TIPS, 0);
    EXPECT_TRUE(FrameHasTip(FrameGetChild(hero, 0)));
    PrefSetFlag(BAR_PREF_FLAG_NO_TIPS, noTips);
    // A hero's pending use (the server's) marks its slot.
    Deliver({229, BAR_TEST_HERO_AGENT, 3418, 0});
    EXPECT_EQ(1.0f, LastIconMsg(0, GM_CTL_SKILL_IMAGE_MSG_SHOW_ANIMATED).a);

    // Deck-builder slots.
    MapInfo(MISSION_MAP_OUTPOST, 100);
    g_barTestDarken = BAR_TEST_SELF;
    Bar(BAR_TEST_SELF, {3418});
    const unsigned deck = MakeBar("deck", {312, 140, 712, 190}, 0x2000 | SKILL_BAR_STYLE_SINGLE_ROW, BAR_TEST_SELF);
    EXPECT_NE(0u, FrameGetChild(FrameGetChild(deck, 3), GM_SKILL_SLOT_CHILD_DARKEN));   // asked on the agent
    FrameBroadcastMessage(GM_SKILL_BAR_UI_DARKEN, 0, 0);
    EXPECT_EQ(0u, FrameGetChild(FrameGetChild(deck, 3), GM_SKILL_SLOT_CHILD_DARKEN));
    EXPECT_EQ(0.0f, LastIconMsg(3, GM_CTL_SKILL_IMAGE_MSG_SET_DESATURATED).a);
    // The mouse over any part of a deck-builder bar lights every slot.
    MouseMove(SlotAt(deck, 2).x, SlotAt(deck, 2).y);
    Step();
    EXPECT_EQ(1.0f, LastIconMsg(5, GM_CTL_SKILL_IMAGE_MSG_SHOW_OVERLAY_8).a);
    MouseMove(600, 500);
    Step();
    EXPECT_EQ(0.0f, LastIconMsg(5, GM_CTL_SKILL_IMAGE_MSG_SHOW_OVERLAY_8).a);
    MouseMove(SlotAt(deck, 0).x, SlotAt(deck, 0).y);
    Click(FrameGetChild(deck, 0));
    EXPECT_EQ((std::vector<unsigned>{BAR_TEST_SELF}), g_barTestDeckBuilder);

    // Server data: an unknown skill is an empty slot, logged (the character
    // client refuses such a bar; a hot key that holds one all the same).
    {
        CharHotKey* entry = const_cast<CharHotKey*>(CharCliGetHotKeyEntry(BAR_TEST_SELF, 1));
        ASSERT_NE(nullptr, entry);
        entry->skillId = 5000;
        TestLogLines log;
        AssertCapture asserts;
        g_barIconLog.clear();
        const CharUiSkillAgent changed = {BAR_TEST_SELF};
        FrameBroadcastMessage(CHAR_UI_SKILL_BAR, (uintptr_t)&changed, 0);
        EXPECT_EQ(0.0f, LastIconMsg(1, GM_CTL_SKILL_IMAGE_MSG_SET_SKILL).a);
        EXPECT_TRUE(log.Saw(L"holds skill 5000"));
        // Placing beside it: the key is taken as empty.
        Deliver({222, 3415, 1});
        Forget();
        Place(deck, 3415, BAR_TEST_SELF);
        EXPECT_EQ((std::vector<std::vector<uint32_t>>{{BAR_TEST_SELF, 2, 3415, 0}}), Sent(BAR_MSG_SET, 4));
        EXPECT_EQ(0u, asserts.count());
        entry->skillId = 0;
    }
    // A pair changed under the slot (no bar message): the next update
    // resyncs it, logged.
    {
        CharHotKey* entry = const_cast<CharHotKey*>(CharCliGetHotKeyEntry(BAR_TEST_SELF, 0));
        ASSERT_NE(nullptr, entry);
        entry->skillId = 3417;
        TestLogLines log;
        AssertCapture asserts;
        g_barIconLog.clear();
        Deliver({100, BAR_TEST_SELF, 0, 1});
        EXPECT_EQ(3417.0f, LastIconMsg(0, GM_CTL_SKILL_IMAGE_MSG_SET_SKILL).a);
        EXPECT_TRUE(log.Saw(L"resynced"));
        EXPECT_EQ(0u, asserts.count());
    }
    // Another agent's bar: nothing placed, logged.
    {
        Bar(BAR_TEST_OTHER, {});
        const unsigned other = MakeBar("other", {312, 240, 712, 290}, SKILL_BAR_STYLE_SINGLE_ROW, BAR_TEST_OTHER);
        Deliver({222, 3415, 1});
        Forget();
        TestLogLines log;
        AssertCapture asserts;
        Place(other, 3415, BAR_TEST_OTHER);
        EXPECT_TRUE(Sent(BAR_MSG_SET, 4).empty());
        EXPECT_TRUE(log.Saw(L"neither the player nor a hero"));
        EXPECT_EQ(0u, asserts.count());
    }
}

// The pointer resting on a slot opens the slot's skill tip (the tip frame,
// the root's child FRAME_TIP_CHILD_ID) above the bar; moving away closes it.
TEST_F(QvUiGmSkillBar, RestingPointerOpensTheSlotsTip) {
    MapInfo(MISSION_MAP_OUTPOST, 100);
    EnterPlayer();
    Bar(BAR_TEST_SELF, {3418, 3417});
    const unsigned bar = MakeBar("bar", {312, 40, 712, 90}, SKILL_BAR_STYLE_SINGLE_ROW, BAR_TEST_SELF);
    Step();
    ASSERT_TRUE(FrameHasTip(FrameGetChild(bar, 0)));
    unsigned tip = 0;
    MouseMove(SlotAt(bar, 0).x, SlotAt(bar, 0).y);
    StepUntil([&] { return (tip = FrameGetChild(0, FRAME_TIP_CHILD_ID)) != 0; }, 20);
    EXPECT_NE(0u, tip) << "no tip over the slot";
    if (tip) {
        EXPECT_GE(RectOf(tip).y0, RectOf(bar).y1) << "the tip stands above the bar";
    }
    MouseMove(600, 500);
    EXPECT_TRUE(StepUntil([] { return FrameGetChild(0, FRAME_TIP_CHILD_ID) == 0; }, 20));
}
