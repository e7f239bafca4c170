// The effect floater, the damage monitor entry, the upkeep tip and the
// skill monitor on the real device, driven by the frame time the test
// steps, and the layout arithmetic of the effects monitor: the pop of an
// effect icon (3.226 times at 0.1 s, notification 6 once), the entry's
// count and 4.75 s delay that only a new content restarts, the tip's
// second line for a target that is no character, monitor children hidden
// until their agent is selected, bars that go 5 s after their time, and
// server agent ids without a child code refused with a log line.
#include <gtest/gtest.h>

#include <math.h>
#include <wchar.h>

#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grmodel.h"
#include "qv/agentview/avselect.h"
#include "qv/agentview/avcharview.h"
#include "qv/const/constskill.h"
#include "qv/ui/game/controls/gmctlskimage.h"
#include "qv/ui/game/gmdamageentry.h"
#include "qv/ui/game/gmeffect.h"
#include "qv/ui/game/gmeffectfloater.h"
#include "qv/ui/game/gmskillmonitor.h"
#include "qv/ui/game/gmupkeepinfo.h"
#include "support/screentest.h"

namespace {

// The first skill of a type that has a record and a name.
unsigned GmEffTestSkillOfType(unsigned type) {
    for (unsigned skill = 1; skill < SKILLS; ++skill)
        if (const ConstSkill* record = ConstSkillGet(skill))
            if (record->type == type && record->nameTextId)
                return skill;
    return 0;
}

class QvUiGmEffect : public ScreenTest {
protected:
    QvUiGmEffect() { m_stringsPerFile = 130000; }
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        m_log = LogQueueOpen(0);
        m_skill = GmEffTestSkillOfType(3);
        ASSERT_NE(0u, m_skill);
        std::vector<std::wstring> strings(m_stringsPerFile);
        strings[4] = L"%num1%";
        strings[704] = L"Not a character";
        strings[1114] = L"Double-click to end";
        strings[GM_DAMAGE_ENTRY_TEXT_COUNT] = L"%num1%";
        ASSERT_LT(ConstSkillGet(m_skill)->nameTextId, m_stringsPerFile);
        strings[ConstSkillGet(m_skill)->nameTextId] = L"Test Skill";
        SetStrings(0, strings);
        AgentViewSetManualTarget(0);
    }
    void TearDown() override {
        AgentViewSetManualTarget(0);
        if (m_log)
            LogQueueClose(m_log);
        ScreenTest::TearDown();
    }
    bool Logged(const wchar_t* text) {
        bool found = false;
        int severity;
        while (const wchar_t* line = LogQueueRead(m_log, &severity))
            found |= wcsstr(line, text) != nullptr;
        return found;
    }
    void StepMs(unsigned ms) {
        for (unsigned t = 0; t < ms; t += 50)
            Step(50);
    }
    // A solid quad for a floater to show.
    HGrModel Quad() {
        const uint32_t colour = 0xFFE0C040u;
        HGrMaterial material = GrMaterialCreateSolidEx(&colour, 0x3E0, 0);
        const FrameRectF unit = {0, 0, 1, 1};
        const FramePointF pos = {0, 0}, size = {1, 1};
        HGrModel model = SkillImageBuildQuad(&unit, material, &pos, &size);
        HandleClose(material);
        return model;
    }
    void Skill(unsigned msgId, uint32_t agent, uint32_t skill, float seconds) {
        AvCharSkillMessage record = {agent, skill, seconds, seconds};
        FrameBroadcastMessage(msgId, (uintptr_t)&record, 0);
    }
    LogQueue* m_log = nullptr;
    unsigned m_skill = 0;
};

}  // namespace

// Tracks: the pop grows fast to four times in 0.2 s and shrinks slowly to
// 1 in 0.3 s; a one-key track holds; past the end the last key holds.
TEST(QvUiGmEffectTracks, PopAndHeldKeys) {
    GmEffectFloaterCreate pop = {};
    GmEffectFloaterPopTracks(false, &pop);
    GmEffectFloaterCreate small = {};
    GmEffectFloaterPopTracks(true, &small);
    GmEffectFloaterCreate damage = {};
    GmEffectFloaterDamageTracks(&damage);
    const struct {
        const GmEffectFloaterKey* keys;
        unsigned count;
        float t, value;
    } cases[] = {
        {pop.scale, pop.scaleCount, 0.0f, 0.25f},
        {pop.scale, pop.scaleCount, 0.1f, 3.226f},          // cube root: 0.25 + 3.75 * 0.794
        {pop.scale, pop.scaleCount, 0.2f, 4.0f},
        {pop.scale, pop.scaleCount, 0.35f, 3.625f},         // cubic: 4 - 3 * 0.125
        {pop.scale, pop.scaleCount, 0.5f, 1.0f},
        {pop.scale, pop.scaleCount, 7.0f, 1.0f},
        {small.scale, small.scaleCount, 0.2f, 1.6f},
        {pop.opacity, pop.opacityCount, 0.1f, 0.7937f},
        {damage.opacity, damage.opacityCount, 2.0f, 1.0f},  // one key holds
        {damage.scale, damage.scaleCount, 0.05f, 48.0f},
        {damage.scale, damage.scaleCount, 1.0f, 32.0f},
    };
    for (const auto& k : cases)
        EXPECT_NEAR(k.value, GmEffectFloaterEvalTrack(k.keys, k.count, k.t), 0.002f) << k.t;
    float total = 0;
    for (unsigned i = 1; i < damage.positionCount; ++i)
        total += damage.position[i].duration;
    EXPECT_NEAR(2.25f, total, 1e-4f) << "the damage track lasts 2.25 s";
}

// Layout arithmetic: icon size, icons per line, the answer of the size
// query, and a proposal with less than one unit across the lines (the
// division by its line count) answering one line.
TEST(QvUiGmEffectTracks, SizeQueryAndSortGroups) {
    const struct {
        float w, h, limit;
        unsigned n;
        float outW, outH;
    } sizes[] = {
        {200, 40, 52, 7, 280, 40},
        {200, 120, 52, 7, 208, 104},
        {200, 40, 52, 3, 120, 40},
        {40, 200, 52, 7, 40, 280},
        {200, 0.5f, 52, 3, 3, 1},
        {0, 0, 52, 2, 1, 1},
    };
    for (const auto& k : sizes) {
        float w = -1, h = -1;
        GmEffectSizeQuery(k.w, k.h, k.limit, k.n, &w, &h);
        EXPECT_FLOAT_EQ(k.outW, w) << k.w << " x " << k.h << ", " << k.n;
        EXPECT_FLOAT_EQ(k.outH, h) << k.w << " x " << k.h << ", " << k.n;
        EXPECT_TRUE(isfinite(w) && isfinite(h));
    }
    const unsigned groups[][2] = {{8, 4}, {4, 5}, {22, 6}, {5, 7}, {10, 8}, {3, 9}, {19, 10}, {12, 11},
                                  {6, 12}, {1, 13}, {29, 13}, {0, 14}, {30, 14}, {0xFFFFFFFF, 14}};
    for (const auto& g : groups)
        EXPECT_EQ(g[1], GmEffectSortGroup(g[0])) << g[0];
}

// The floater evaluates its tracks on the frame time, stops at the end,
// tells its parent exactly once and keeps its last state.
TEST_F(QvUiGmEffect, FloaterEndsOnceAndHolds) {
    HGrModel model = Quad();
    ASSERT_NE(nullptr, model);
    GmEffectFloaterCreate create = {};
    create.model = model;
    GmEffectFloaterPopTracks(false, &create);
    const unsigned floater = Create("pop", GmEffectFloaterProc, {100, 100, 156, 156},
                                    GM_EFFECT_FLOATER_POP_STYLES, &create);
    HandleClose(model);
    ASSERT_NE(0u, floater);
    GmEffectFloaterState s = {};
    ASSERT_TRUE(GmEffectFloaterGetState(floater, &s));
    EXPECT_FLOAT_EQ(0.5f, s.total);
    EXPECT_FLOAT_EQ(0.25f, s.scale);
    Step(100);
    Step(100);
    ASSERT_TRUE(GmEffectFloaterGetState(floater, &s));
    EXPECT_FALSE(s.done);
    EXPECT_GT(s.scale, 1.0f);
    m_notifications.clear();
    StepMs(1000);
    unsigned done = 0;
    for (const Notification& n : m_notifications)
        done += n.notifyId == GM_EFFECT_FLOATER_NOTIFY_DONE ? 1 : 0;
    EXPECT_EQ(1u, done);
    ASSERT_TRUE(GmEffectFloaterGetState(floater, &s));
    EXPECT_TRUE(s.done);
    EXPECT_FLOAT_EQ(0.5f, s.time);
    EXPECT_FLOAT_EQ(1.0f, s.scale);
    EXPECT_FLOAT_EQ(1.0f, s.opacity);
    EXPECT_TRUE(FrameIsValid(floater)) << "the parent destroys it";
}

// The entry counts repeats ("3" after two), ages from its last content
// (a repeat keeps the age, a new content restarts it), fades out after
// 4.75 s and then reads as free; a narrow entry hides the name.
TEST_F(QvUiGmEffect, DamageEntryCountsAndFades) {
    GmDamageEntryContent content = {7, m_skill};
    const unsigned entry = Create("entry", GmDamageEntryProc, {100, 300, 500, 340}, 0, &content);
    ASSERT_NE(0u, entry);
    Step();
    EXPECT_EQ(1u, GmDamageEntryGetCount(entry));
    const unsigned count = FrameGetChild(entry, GM_DAMAGE_ENTRY_CHILD_COUNT);
    EXPECT_FALSE(FrameIsShown(count));
    EXPECT_NE(0u, FrameGetChild(entry, GM_DAMAGE_ENTRY_CHILD_ICON));
    StepMs(2000);
    FrameSendMessage(entry, GM_DAMAGE_ENTRY_MSG_REPEAT, 0, 0);
    FrameSendMessage(entry, GM_DAMAGE_ENTRY_MSG_REPEAT, 0, 0);
    Step();
    Step();
    EXPECT_EQ(3u, GmDamageEntryGetCount(entry));
    EXPECT_TRUE(FrameIsShown(count));
    EXPECT_EQ(L"3", TextOf(count));
    float age = 0;
    FrameSendMessage(entry, GM_DAMAGE_ENTRY_MSG_GET_AGE, (uintptr_t)&age, 0);
    EXPECT_GE(age, 2.0f) << "a repeat keeps the age";
    EXPECT_TRUE(FrameIsShown(FrameGetChild(entry, GM_DAMAGE_ENTRY_CHILD_NAME)));
    EXPECT_EQ(L"Test Skill", TextOf(FrameGetChild(entry, GM_DAMAGE_ENTRY_CHILD_NAME)));

    StepMs(3300);           // past 5 s: faded since 4.75 s
    GmDamageEntryContent now = {};
    FrameSendMessage(entry, GM_DAMAGE_ENTRY_MSG_GET, (uintptr_t)&now, 0);
    EXPECT_EQ(0u, now.skillId) << "faded out: free";
    EXPECT_LT(FrameGetOpacity(entry), 0.05f);

    FrameSendMessage(entry, GM_DAMAGE_ENTRY_MSG_SET, (uintptr_t)&content, 0);
    FrameSendMessage(entry, GM_DAMAGE_ENTRY_MSG_RESET, 0, 0);
    StepMs(500);
    FrameSendMessage(entry, GM_DAMAGE_ENTRY_MSG_GET_AGE, (uintptr_t)&age, 0);
    EXPECT_LT(age, 1.0f) << "a new content restarts the age";
    FrameSendMessage(entry, GM_DAMAGE_ENTRY_MSG_GET, (uintptr_t)&now, 0);
    EXPECT_EQ(m_skill, now.skillId);
    EXPECT_FLOAT_EQ(1.0f, FrameGetOpacity(entry));
    EXPECT_EQ(1u, GmDamageEntryGetCount(entry));
    EXPECT_FALSE(FrameIsShown(count));

    const unsigned narrow = Create("narrow", GmDamageEntryProc, {100, 200, 250, 240}, 0, &content);
    Step();
    Step();
    EXPECT_FALSE(FrameIsShown(FrameGetChild(narrow, GM_DAMAGE_ENTRY_CHILD_NAME)));
    const FrameSizeF avail = {300, 300};
    EXPECT_GT(FrameCalcDims(entry, &avail).h, 32.0f);
}

// The icon stands at the entry's right edge only when that edge lies
// beyond three quarters of the screen's width (the entry's own width, not
// the clip rectangle it inherits).
TEST_F(QvUiGmEffect, DamageEntryIconSide) {
    GmDamageEntryContent content = {7, m_skill};
    const struct {
        FrameRectF rect;
        bool right;
    } cases[] = {
        {{100, 300, 500, 340}, false},
        {{360, 250, 760, 290}, false},
        {{600, 200, 1000, 240}, true},
    };
    for (const auto& c : cases) {
        const unsigned entry = Create("entry", GmDamageEntryProc, c.rect, 0, &content);
        ASSERT_NE(0u, entry);
        Step();
        Step();
        const FrameRectF e = RectOf(entry), icon = RectOf(FrameGetChild(entry, GM_DAMAGE_ENTRY_CHILD_ICON));
        const bool atRight = icon.x0 - e.x0 > (e.x1 - e.x0) / 2;
        EXPECT_EQ(c.right, atRight) << c.rect.x0 << ".." << c.rect.x1;
        FrameDestroy(entry);
    }
}

// A skill the server names without a record shows no name and logs.
TEST_F(QvUiGmEffect, DamageEntryOfAnUnknownSkill) {
    GmDamageEntryContent content = {7, 0x7FFFFFFF};
    const unsigned entry = Create("entry", GmDamageEntryProc, {100, 300, 500, 340}, 0, &content);
    ASSERT_NE(0u, entry);
    Step();
    EXPECT_EQ(L"", TextOf(FrameGetChild(entry, GM_DAMAGE_ENTRY_CHILD_NAME)));
}

// The upkeep tip names the skill and, for a target without a character
// view, reads the fixed text; the three lines stand one below the other.
TEST_F(QvUiGmEffect, UpkeepTipLines) {
    GmUpkeepInfoCreate record = {9, m_skill, 4242};
    const unsigned tip = Create("tip", GmUpkeepInfoProc, {300, 300, 600, 400}, 0, &record);
    ASSERT_NE(0u, tip);
    Step();
    Step();
    const unsigned lines[3] = {FrameGetChild(tip, 0), FrameGetChild(tip, 1), FrameGetChild(tip, 2)};
    EXPECT_EQ(L"Test Skill", TextOf(lines[0]));
    EXPECT_EQ(L"Not a character", TextOf(lines[1]));
    EXPECT_EQ(L"Double-click to end", TextOf(lines[2]));
    const FrameSizeF avail = {400, 400};
    EXPECT_GT(FrameCalcDims(tip, &avail).h, 0.0f);
    const FrameRectF r0 = RectOf(lines[0]), r1 = RectOf(lines[1]), r2 = RectOf(lines[2]);
    EXPECT_GE(r0.y0, r1.y1 - 0.01f);
    EXPECT_GE(r1.y0, r2.y1 - 0.01f);
}

// A monitor child is made hidden for an agent that is not selected and
// shows when it becomes the manual target; an activation's bar goes 5 s
// after its time (1 s fade); an instant skill's bar stands half a bar to
// the right and down; agent ids without a child code are refused.
TEST_F(QvUiGmEffect, MonitorChildrenAndBars) {
    const unsigned monitor = Create("monitor", GmSkillMonitorProc, {400, 400, 440, 440});
    ASSERT_NE(0u, monitor);
    Skill(GM_SKILL_MONITOR_UI_STARTED, 7, m_skill, 1.0f);
    const unsigned child = GmSkillMonitorAgentChild(monitor, 7);
    ASSERT_NE(0u, child);
    EXPECT_FLOAT_EQ(0.0f, FrameGetOpacity(child)) << "not the selected agent";
    const unsigned bar = FrameGetChild(child, GM_SKILL_MONITOR_WARMUP_FIRST);
    ASSERT_NE(0u, bar);
    Skill(GM_SKILL_MONITOR_UI_INSTANT, 7, m_skill, 0.0f);
    const unsigned fast = FrameGetChild(child, GM_SKILL_MONITOR_FAST_FIRST);
    ASSERT_NE(0u, fast);

    AvTargetMessage select = {7, 1, 0, 0, 7, 1};
    FrameBroadcastMessage(AV_UI_TARGETS_CHANGED, (uintptr_t)&select, 0);
    StepMs(300);
    EXPECT_FLOAT_EQ(1.0f, FrameGetOpacity(child));
    const FramePointF at = {0, 0};
    const FrameSizeF size = {40, 40};
    FrameSetPlacementEx(child, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    Step();
    Step();
    const FrameRectF rb = RectOf(bar), rf = RectOf(fast);
    EXPECT_NEAR(20.0f, rf.x0 - rb.x0, 0.5f);
    EXPECT_NEAR(-20.0f, rf.y0 - rb.y0, 0.5f);

    StepMs(5700);           // 1 s activation + 5 s: the fade has begun
    EXPECT_TRUE(FrameIsValid(bar));
    StepMs(1500);
    EXPECT_FALSE(FrameIsValid(bar)) << "gone 5 s after its time and a 1 s fade";

    Skill(GM_SKILL_MONITOR_UI_STARTED, 0xFFFFFF, m_skill, 1.0f);
    Skill(GM_SKILL_MONITOR_UI_INSTANT, 0x7FFFFFFF, m_skill, 0.0f);
    EXPECT_EQ(0u, FrameGetChild(monitor, 0xFFFFFF + GM_SKILL_MONITOR_CHILD_FIRST));
    EXPECT_TRUE(Logged(L"(limit 0xFFFFFF), ignored"));
    FrameBroadcastMessage(GM_SKILL_MONITOR_UI_VIEW_GONE, 7, 0);
    EXPECT_EQ(0u, GmSkillMonitorAgentChild(monitor, 7));
}

// The warm-up element's height: 8 % of the width, between 20 and the
// proposal.
TEST_F(QvUiGmEffect, WarmupSizeQuery) {
    const unsigned warmup = Create("warmup", GmSkillWarmupProc, {400, 400, 700, 500});
    const float cases[][4] = {{300, 100, 300, 24}, {100, 100, 100, 20}, {1000, 50, 1000, 50}};
    for (const auto& k : cases) {
        const FrameSizeF avail = {k[0], k[1]};
        const FrameSizeF answer = FrameCalcDims(warmup, &avail);
        EXPECT_FLOAT_EQ(k[2], answer.w);
        EXPECT_FLOAT_EQ(k[3], answer.h);
    }
}
