// The fill of a status bar from a stat record: the numbers, fills and
// arrows a compact bar shows, the minimum number, the hidden number, the
// scaled bar, and records that are not numbers or out of range, which are
// clamped so that the bar never fills past its end.
#include <gtest/gtest.h>

#include <math.h>

#include "qv/agentview/avchardata.h"
#include "qv/ui/game/gmagentstatus.h"
#include "engine/controls/ctlprogress.h"

namespace {

TEST(QvUiGmAgentStatusFill, BarFills) {
    struct {
        AvStatRecord record;
        bool compact;
        float unit, minimum, scale;
        unsigned fill, reachable, number;
        int arrows;
    } cases[] = {
        // Health of 480 at 0.5, reachable 0.75, rate 4/480: 240 shown, 2 arrows.
        {{0.5f, 480, 4.0f / 480, 0.75f, 0}, true, 2, 1, 0, 1024, 1536, 240, 2},
        // Energy 0.004 of 25 shows 0 (minimum 0); health 0.001 of 480 shows 1.
        {{0.004f, 25, 0, 1, 0}, true, 0.33f, 0, 0, 8, 2048, 0, 0},
        {{0.001f, 480, 0, 1, 0}, true, 2, 1, 0, 2, 2048, 1, 0},
        // A hidden number shows 0; degeneration gives negative arrows.
        {{0.5f, 480, -6.0f / 480, 1, 0x10}, true, 2, 1, 0, 1024, 2048, 0, -3},
        // The current fraction never passes the reachable one.
        {{0.9f, 100, 0, 0.5f, 0}, true, 2, 1, 0, 1024, 1024, 50, 0},
        // Scaled to 0.8: the whole scaled bar is reachable.
        {{0.5f, 480, 0, 1, 0}, false, 2, 1, 0.8f, 819, 1638, 0, 0},
        // Other styles: no number, no arrows.
        {{0.5f, 480, 4.0f / 480, 0.75f, 0}, false, 2, 1, 0, 1024, 1536, 0, 0},
        // Out of range and not-a-number fractions are clamped.
        {{1.5f, 100, 0, 2.0f, 0}, true, 2, 1, 0, 2048, 2048, 100, 0},
        {{-0.5f, 100, 0, 1, 0}, true, 2, 1, 0, 0, 2048, 1, 0},
        {{NAN, 100, NAN, NAN, 0}, true, 2, 1, 0, 0, 0, 1, 0},
    };
    for (auto& k : cases) {
        const GmAgentStatusFill f = GmAgentStatusFillBar(k.record, k.compact, k.unit, k.minimum, k.scale);
        SCOPED_TRACE(testing::Message() << k.record.fraction << " of " << k.record.maximum);
        EXPECT_EQ(k.fill, f.fill);
        EXPECT_EQ(k.reachable, f.reachable);
        EXPECT_EQ(k.compact, f.hasNumber);
        EXPECT_EQ(k.number, f.number);
        EXPECT_EQ(k.arrows, f.arrows);
        EXPECT_LE(f.fill, f.reachable);
    }
}

}  // namespace

// ---- the status bar over the real game connection ----

#include <vector>

#include "qv/agentview/avapi.h"
#include "qv/agentview/avselect.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/gmselect.h"
#include "support/testsupport.h"
#include "qv/ui/uictl.h"
#include "tests/qv/ui/game/gmviewtest.h"

namespace {

enum : uint32_t {
    STATUS_START = 1000,
    STATUS_TEAM = 1,
    STATUS_PLAYER = 3,
    STATUS_SELF = 40,
    STATUS_OTHER = 41,
};

std::vector<UiMsgGameSelect> s_selects;

int StatusProbeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        FrameRegisterMessage(hdr->frameId, GM_VIEW_UI_SELECT_AGENT);
    if (hdr->msgId == GM_VIEW_UI_SELECT_AGENT && param1) {
        s_selects.push_back(*reinterpret_cast<const UiMsgGameSelect*>(param1));
        return 1;
    }
    return FrameDefProc(hdr, param1, param2);
}

class QvUiGmAgentStatus : public GmViewScreenTest {
protected:
    void BeforeWorld() override {
        m_start = STATUS_START;
        m_ground = 0;
        // The target's tip, plain and banded.
        for (unsigned art : {(unsigned)UI_TIP_ART_BODY, (unsigned)UI_TIP_ART_BODY_BAND})
            ASSERT_TRUE(TestWriteCellArt(art, 32, 32, 32, 32, [](unsigned) { return 0xFF202020u; }));
    }
    void SetUp() override {
        GmViewScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        FrameDestroy(m_game);       // the bars stand alone
        m_game = 0;
        s_selects.clear();
        Deliver({0xF3, STATUS_TEAM});
        EnterAgent(STATUS_SELF, STATUS_PLAYER, 0, 0, STATUS_TEAM);
        Deliver({0x23, STATUS_SELF, 1});
        EnterAgent(STATUS_OTHER, STATUS_PLAYER + 1, 50, 0, STATUS_TEAM);
        m_box = Create("Box", FrameDefProc, {0, 0, 800, 600});
        Record(m_box);
        Create("Probe", StatusProbeProc, {0, 0, 1, 1});
    }
    unsigned Bar(unsigned styles, uint32_t agent, float y = 100) {
        const unsigned bar = Create("Bar", GmAgentStatusProc, {100, y, 300, y + 34}, styles, &agent, m_box);
        EXPECT_NE(0u, bar);
        Step();
        return bar;
    }
    static GmAgentStatusState State(unsigned bar) {
        GmAgentStatusState state = {};
        FrameSendMessage(bar, AGENT_STATUS_MSG_STATE, 0, (uintptr_t)&state);
        return state;
    }
    unsigned m_box = 0;
};

TEST_F(QvUiGmAgentStatus, ShownFlagBlanksAndGreys) {
    const unsigned bar = Bar(AGENT_STATUS_STYLE_SHOW_HEALTH | AGENT_STATUS_STYLE_SHOW_ENERGY | 0x1000, STATUS_SELF);
    EXPECT_EQ(STATUS_SELF, State(bar).agent);
    EXPECT_NE(0u, FrameGetChild(bar, AGENT_STATUS_CHILD_HEALTH));
    EXPECT_NE(0u, FrameGetChild(bar, AGENT_STATUS_CHILD_ENERGY));
    EXPECT_NE(0u, FrameGetChild(bar, AGENT_STATUS_CHILD_NAME));
    EXPECT_EQ(3u, State(bar).energySkin);
    EXPECT_EQ(AGENT_STATUS_COLOR_DEFAULT, State(bar).nameColor);
    FrameSendMessage(bar, AGENT_STATUS_MSG_SHOWN, 0, 0);
    EXPECT_EQ(2u, State(bar).healthSkin);
    EXPECT_EQ(2u, State(bar).energySkin);
    EXPECT_EQ(AGENT_STATUS_COLOR_HIDDEN, State(bar).nameColor);
    unsigned curr = 1;
    FrameSendMessage(FrameGetChild(bar, AGENT_STATUS_CHILD_HEALTH), CTL_PROGRESS_MSG_GET_CURR, 0, (uintptr_t)&curr);
    EXPECT_EQ(0u, curr);
    // A new agent shows again.
    FrameSendMessage(bar, AGENT_STATUS_MSG_SET_AGENT, STATUS_OTHER, 0);
    EXPECT_EQ(0u, State(bar).flags & AGENT_STATUS_FLAG_HIDDEN);
    EXPECT_EQ(3u, State(bar).energySkin);
    // Without any agent: the unknown skin, or a full bar with the style.
    FrameSendMessage(bar, AGENT_STATUS_MSG_SET_AGENT, 0, 0);
    EXPECT_EQ(8u, State(bar).healthSkin);
    const unsigned full = Bar(AGENT_STATUS_STYLE_SHOW_HEALTH | AGENT_STATUS_STYLE_ALWAYS_FULL, 0, 200);
    EXPECT_EQ(5u, State(full).healthSkin);
    FrameSendMessage(FrameGetChild(full, AGENT_STATUS_CHILD_HEALTH), CTL_PROGRESS_MSG_GET_CURR, 0, (uintptr_t)&curr);
    EXPECT_EQ(2048u, curr);
}

// Selecting another agent leaves a bar's highlight in a town and clears it
// in a game map; a bar selected in a town tells its parent.
TEST_F(QvUiGmAgentStatus, SelectionRuleByMapKind) {
    for (unsigned kind : {0u, 1u}) {
        MissionCliGetContext()->mapKind = kind;
        const unsigned bar = Bar(AGENT_STATUS_STYLE_SHOW_HEALTH | AGENT_STATUS_STYLE_HIGHLIGHT, STATUS_OTHER);
        Trace();
        AgentViewSetManualTarget(STATUS_OTHER);
        Step();
        EXPECT_TRUE(State(bar).flags & AGENT_STATUS_FLAG_SELECTED) << kind;
        EXPECT_EQ(AGENT_STATUS_COLOR_SELECTED, State(bar).nameColor);
        EXPECT_EQ(kind == 0 ? "Bar:6:1:0" : "", Trace()) << kind;
        AgentViewSetManualTarget(STATUS_SELF);
        Step();
        EXPECT_EQ(kind == 0, (State(bar).flags & AGENT_STATUS_FLAG_SELECTED) != 0) << kind;
        AgentViewSetManualTarget(0);
        FrameDestroy(bar);
        Trace();
    }
}

// A click selects without interacting (double click: select and interact
// on full bars); a compact bar never interacts.
TEST_F(QvUiGmAgentStatus, ClickSelects) {
    MissionCliGetContext()->mapKind = 1;
    const unsigned full = Bar(AGENT_STATUS_STYLE_SHOW_HEALTH, STATUS_OTHER, 100);
    const unsigned compact = Bar(AGENT_STATUS_STYLE_SHOW_HEALTH | AGENT_STATUS_STYLE_COMPACT, STATUS_OTHER, 200);
    for (unsigned bar : {full, compact}) {
        const FramePointF at = CentreOf(bar);
        MouseMove(at.x, at.y);
        Step();
        MouseDown(0, at.x, at.y);
        MouseUp(0, at.x, at.y);
        Step();
    }
    ASSERT_EQ(2u, s_selects.size());
    EXPECT_EQ(6u, s_selects[0].flags);
    EXPECT_EQ(STATUS_OTHER, s_selects[0].id);
    EXPECT_EQ(6u, s_selects[1].flags);
}

TEST(QvUiGmAgentStatusFill, NameColourPriority) {
    struct {
        unsigned flags;
        bool highlight;
        uint32_t color;
    } cases[] = {
        {0, true, AGENT_STATUS_COLOR_DEFAULT},
        {AGENT_STATUS_FLAG_SELECTED, false, AGENT_STATUS_COLOR_DEFAULT},
        {AGENT_STATUS_FLAG_SELECTED, true, AGENT_STATUS_COLOR_SELECTED},
        {AGENT_STATUS_FLAG_SELECTED | AGENT_STATUS_FLAG_VIEW_GONE, true, AGENT_STATUS_COLOR_VIEW_GONE},
        {AGENT_STATUS_FLAG_DEAD | AGENT_STATUS_FLAG_VIEW_GONE, true, AGENT_STATUS_COLOR_DEAD},
        {AGENT_STATUS_FLAG_DEAD | AGENT_STATUS_FLAG_HIDDEN, true, AGENT_STATUS_COLOR_HIDDEN},
    };
    for (auto& k : cases)
        EXPECT_EQ(k.color, GmAgentStatusNameColor(k.flags, k.highlight)) << std::hex << k.flags;
}

}  // namespace

// ---- the target frame ----

#include "engine/controls/ctlbtn.h"
#include "qv/ui/game/gmagentselection.h"

namespace {

// The target frame follows the manual target: bar, tip and clear button
// show with it and hide without it; the clear button drops it; the frame
// is as tall as a fifth of its width at most.
TEST_F(QvUiGmAgentStatus, TargetFrameFollowsTheManualTarget) {
    const unsigned frame = Create("Target", GmTargetProc, {300, 300, 600, 360}, 0, nullptr, m_box);
    ASSERT_NE(0u, frame);
    Step();
    const unsigned bar = FrameGetChild(frame, GM_TARGET_CHILD_BAR);
    const unsigned clear = FrameGetChild(frame, GM_TARGET_CHILD_CLEAR);
    ASSERT_NE(0u, bar);
    EXPECT_FALSE(FrameIsShown(bar));
    EXPECT_FALSE(FrameIsShown(clear));
    AgentViewSetManualTarget(STATUS_OTHER);
    Step();
    EXPECT_TRUE(FrameIsShown(bar));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(frame, GM_TARGET_CHILD_TIP)));
    EXPECT_TRUE(FrameIsShown(clear));
    EXPECT_EQ(STATUS_OTHER, State(bar).agent);
    const FrameNotifyRecord click = {clear, GM_TARGET_CHILD_CLEAR, CTL_BTN_NOTIFY_CLICKED, 0, 0};
    FrameMsgHdr hdr = {frame, FRAME_MSG_NOTIFY_CHILD, nullptr, 0, 0, 0};
    GmTargetProc(&hdr, (uintptr_t)&click, 0);
    Step();
    EXPECT_EQ(0u, AgentViewGetManualTarget());
    EXPECT_FALSE(FrameIsShown(bar));

    const FrameSizeF limits = {300, 200};
    const FrameSizeF size = FrameCalcDims(frame, &limits);
    EXPECT_FLOAT_EQ(300, size.w);
    EXPECT_FLOAT_EQ(60, size.h);
    const FrameSizeF low = {300, 40};
    EXPECT_FLOAT_EQ(40, FrameCalcDims(frame, &low).h);
    // The tip shows no colour in a town.
    MissionCliGetContext()->mapKind = 0;
    EXPECT_EQ(0u, GmTargetTipColor(STATUS_OTHER));
}

}  // namespace

// ---- condition dots, core-action child ----

#include "engine/controls/ctlimglist.h"
#include "qv/agentview/avchardata.h"
#include "qv/ui/game/gmagentstatusdot.h"

namespace {

// Combo states 1-3 have images 0-2; 0 and anything from 4 up show none
// (a state from the wire never asserts).
TEST(QvUiGmAgentStatusFill, ComboImages) {
    const struct {
        unsigned state;
        int image;
    } cases[] = {{0, -1}, {1, 0}, {2, 1}, {3, 2}, {4, -1}, {255, -1}};
    for (auto& k : cases)
        EXPECT_EQ(k.image, GmAgentStatusComboImage(k.state)) << k.state;
}

// The dots follow the agent's view flags (only changes under the mask),
// the combo image follows the agent's combo state and hides for another
// agent's, and message 71 with 0 hides the row.
TEST_F(QvUiGmAgentStatus, ConditionDotsFollowTheView) {
    const unsigned bar = Bar(AGENT_STATUS_STYLE_SHOW_HEALTH, STATUS_OTHER);
    const unsigned dots = FrameGetChild(bar, 5);
    ASSERT_NE(0u, dots);
    EXPECT_EQ(0u, FrameGetChild(Bar(AGENT_STATUS_STYLE_SHOW_HEALTH | AGENT_STATUS_STYLE_NO_DOTS, STATUS_OTHER, 200), 5));
    auto shown = [&] {
        std::string out;
        for (unsigned child = 0; child <= GM_AGENT_DOTS; ++child)
            out += FrameIsShown(FrameGetChild(dots, child)) ? '1' : '0';
        return out;
    };
    EXPECT_EQ("00000", shown());
    const AvCharStatusMessage status = {STATUS_OTHER, 0x80 | 0x8000 | 0x4, GM_AGENT_DOT_STATUS_MASK};
    FrameBroadcastMessage(AV_UI_CHAR_STATUS, (uintptr_t)&status, 0);
    EXPECT_EQ("01001", shown());
    const AvCharStatusMessage outside = {STATUS_OTHER, 0x2, 0x4};      // no bit of the mask changed
    FrameBroadcastMessage(AV_UI_CHAR_STATUS, (uintptr_t)&outside, 0);
    EXPECT_EQ("01001", shown());
    const AvCharStatusMessage other = {STATUS_SELF, 0x2, 0x2};
    FrameBroadcastMessage(AV_UI_CHAR_STATUS, (uintptr_t)&other, 0);
    EXPECT_EQ("01001", shown());
    // The row is as wide as its shown dots.
    Step();
    const FrameSizeF limits = {200, 30};
    EXPECT_FLOAT_EQ(32, FrameCalcDims(dots, &limits).w);

    int32_t index = -1;
    FrameBroadcastMessage(AV_UI_CHAR_COMBO, STATUS_OTHER, 3);
    EXPECT_EQ('1', shown()[0]);
    FrameSendMessage(FrameGetChild(dots, GM_AGENT_DOT_CHILD_COMBO), CTL_IMGLIST_MSG_GET_INDEX, 0, (uintptr_t)&index);
    EXPECT_EQ(2, index);
    FrameBroadcastMessage(AV_UI_CHAR_COMBO, STATUS_OTHER, GM_AGENT_DOT_COMBO_STATES);
    EXPECT_EQ('0', shown()[0]);
    FrameBroadcastMessage(AV_UI_CHAR_COMBO, STATUS_OTHER, 1);
    EXPECT_EQ('1', shown()[0]);
    FrameBroadcastMessage(AV_UI_CHAR_COMBO, STATUS_SELF, 2);
    EXPECT_EQ('0', shown()[0]);

    FrameSendMessage(bar, AGENT_STATUS_MSG_SHOWN, 0, 0);
    EXPECT_FALSE(FrameIsShown(dots));
    FrameSendMessage(bar, AGENT_STATUS_MSG_SET_AGENT, STATUS_SELF, 0);
    EXPECT_TRUE(FrameIsShown(dots));
}

// Style 0x4000 gives the bar the core-action menu as child 0, left of the
// bars; compact bars have neither dots nor a name.
TEST_F(QvUiGmAgentStatus, CoreActionChild) {
    const unsigned bar = Bar(AGENT_STATUS_STYLE_SHOW_HEALTH | 0x4000, STATUS_OTHER);
    const unsigned action = FrameGetChild(bar, 0);
    ASSERT_NE(0u, action);
    Step();
    const FrameRectF a = RectOf(action), h = RectOf(FrameGetChild(bar, AGENT_STATUS_CHILD_HEALTH));
    EXPECT_LE(a.x1, h.x0);
    EXPECT_GT(a.x1, a.x0);
    const unsigned compact = Bar(AGENT_STATUS_STYLE_SHOW_HEALTH | AGENT_STATUS_STYLE_COMPACT, STATUS_OTHER, 200);
    EXPECT_EQ(0u, FrameGetChild(compact, 0));
    EXPECT_EQ(0u, FrameGetChild(compact, 5));
    EXPECT_EQ(0u, FrameGetChild(compact, AGENT_STATUS_CHILD_NAME));
}

}  // namespace

namespace {

// In a game map the tip takes the target's name colour at half alpha; a
// target of no team (a none code as its team) gets none.
TEST_F(QvUiGmAgentStatus, TargetTipColourByTeam) {
    const uint32_t noTeam = 42, cnon = 0x6E6F6E63;
    EnterAgent(noTeam, STATUS_PLAYER + 2, 80, 0, cnon);
    MissionCliGetContext()->mapKind = 1;
    const uint32_t color = GmTargetTipColor(STATUS_OTHER);
    EXPECT_EQ(0x80u, color >> 24);
    EXPECT_EQ(AgentViewGetNameColor(STATUS_OTHER, 0) & 0xFFFFFFu, color & 0xFFFFFFu);
    EXPECT_EQ(0u, GmTargetTipColor(noTeam));
}

}  // namespace

namespace {

// The clear button draws its own images: 0 at rest, 1 under the mouse, 2
// while pushed; a release over it drops the manual target.
TEST_F(QvUiGmAgentStatus, TargetClearButtonImages) {
    const unsigned frame = Create("Target", GmTargetProc, {300, 300, 600, 360}, 0, nullptr, m_box);
    ASSERT_NE(0u, frame);
    AgentViewSetManualTarget(STATUS_OTHER);
    Step();
    const unsigned clear = FrameGetChild(frame, GM_TARGET_CHILD_CLEAR);
    ASSERT_TRUE(FrameIsShown(clear));
    EXPECT_EQ(0u, GmTargetClearImage(clear));
    const FrameSizeF limits = {100, 100};
    EXPECT_FLOAT_EQ(16, FrameCalcDims(clear, &limits).w);
    const FramePointF at = CentreOf(clear);
    MouseMove(at.x, at.y);
    Step();
    EXPECT_EQ(1u, GmTargetClearImage(clear));
    MouseDown(0, at.x, at.y);
    Step();
    EXPECT_EQ(2u, GmTargetClearImage(clear));
    MouseUp(0, at.x, at.y);
    Step();
    EXPECT_EQ(0u, AgentViewGetManualTarget());
    EXPECT_FALSE(FrameIsShown(clear));
}

}  // namespace

// ---- compact bars fed by the server, announced with the key ----

#include <functional>

#include "net/msg/msgconn.h"
#include "qv/ui/game/gmchat.h"

namespace {

class QvUiGmAgentStatusWire : public QvUiGmAgentStatus {
protected:
    // Steps until the bar's state passes the check (the view plays the
    // server's changes as effects).
    bool StepUntil(unsigned bar, const std::function<bool(const GmAgentStatusState&)>& ok) {
        for (unsigned i = 0; i < 200; ++i) {
            if (ok(State(bar)))
                return true;
            Step();
        }
        return ok(State(bar));
    }
    std::vector<std::pair<uint32_t, uint32_t>> Announced() {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const TestLoginMsg& m : m_server.Messages())
            if (m.id == 38)
                out.push_back({m.U32(4), m.U32(8)});
        return out;
    }
    bool SentCount(unsigned id, unsigned count) {
        return m_session->RunUntil(
            [&] {
                MsgFlushQueueFlush(m_session->flushQueue);
                return m_server.Count(id) >= count;
            },
            3000);
    }
};

// Stats from the server reach a running compact bar: health of 480 at 0.75
// shows 360; energy 0.004 of 25 shows 0; health 0.001 of 480 shows 1.  (The
// fill arithmetic itself, 0.5 of 0.75, the arrows and the 0.8 scale, is
// the table of BarFills.)
TEST_F(QvUiGmAgentStatusWire, CompactBarsShowTheServersStats) {
    MissionCliGetContext()->mapKind = 1;
    auto w = CharCliTestBits;
    // Health: maximum (42) and value (34); energy: maximum (41) and value
    // (33).
    Deliver({0xA0, 42, STATUS_OTHER, 480});
    Deliver({0xA3, 34, STATUS_OTHER, w(0.75f)});
    Deliver({0xA0, 41, STATUS_OTHER, 25});
    Deliver({0xA3, 33, STATUS_OTHER, w(0.004f)});
    const unsigned both = AGENT_STATUS_STYLE_SHOW_HEALTH | AGENT_STATUS_STYLE_SHOW_ENERGY | AGENT_STATUS_STYLE_COMPACT;
    const unsigned bar = Bar(both, STATUS_OTHER);
    ASSERT_TRUE(StepUntil(bar, [](const GmAgentStatusState& s) { return s.health.number == 360; }))
        << State(bar).health.number;
    GmAgentStatusState s = State(bar);
    EXPECT_EQ(1536u, s.health.fill);
    EXPECT_EQ(1536u, s.health.reachable);
    EXPECT_EQ(5u, s.healthSkin);
    unsigned curr = 0;
    FrameSendMessage(FrameGetChild(bar, AGENT_STATUS_CHILD_HEALTH), CTL_PROGRESS_MSG_GET_CURR, 0, (uintptr_t)&curr);
    EXPECT_EQ(1536u, curr);
    EXPECT_TRUE(s.energy.hasNumber);
    EXPECT_EQ(0u, s.energy.number);
    EXPECT_EQ(8u, s.energy.fill);
    EXPECT_EQ(3u, s.energySkin);

    Deliver({0xA3, 34, STATUS_OTHER, w(0.001f)});
    ASSERT_TRUE(StepUntil(bar, [](const GmAgentStatusState& s) { return s.health.number == 1; }))
        << State(bar).health.number;
    EXPECT_EQ(2u, State(bar).health.fill);
}

// With the announce key held (mapped through the key remap) a click on a
// compact bar announces health (5) then energy (1); for a dead agent one
// announcement of kind 0.  Without the key nothing is announced.
TEST_F(QvUiGmAgentStatusWire, AnnounceKeyClickReachesTheServer) {
    MissionCliGetContext()->mapKind = 1;
    const unsigned both = AGENT_STATUS_STYLE_SHOW_HEALTH | AGENT_STATUS_STYLE_SHOW_ENERGY | AGENT_STATUS_STYLE_COMPACT;
    const unsigned bar = Bar(both, STATUS_OTHER);
    Click(bar);
    Step();
    MapKey(SCAN_X, CHAT_KEY_ANNOUNCE);
    KeyDown(SCAN_X);
    Step();
    Click(bar);
    KeyUp(SCAN_X);
    Step();
    ASSERT_TRUE(SentCount(38, 2));
    using Pair = std::pair<uint32_t, uint32_t>;
    EXPECT_EQ((std::vector<Pair>{{5, STATUS_OTHER}, {1, STATUS_OTHER}}), Announced());

    Deliver({0xF2, STATUS_OTHER, 0x10});
    for (unsigned i = 0; i < 200 && !(AgentViewGetFlags(STATUS_OTHER) & 0x10); ++i)
        Step();
    ASSERT_TRUE(AgentViewGetFlags(STATUS_OTHER) & 0x10);
    KeyDown(SCAN_X);
    Step();
    Click(bar);
    KeyUp(SCAN_X);
    Step();
    ASSERT_TRUE(SentCount(38, 3));
    EXPECT_EQ((Pair{0, STATUS_OTHER}), Announced().back());
    EXPECT_EQ(3u, Announced().size());
}

}  // namespace
