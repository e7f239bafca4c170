// Character animation and combat state: the movement table by speed and
// direction, a sequence's playback scale and the triggers it schedules
// (footsteps at event keys 2 and 6, the end after duration / scale), what
// follows a sequence's end, and the combat state's 4 seconds with the
// alert count.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "engine/map/map.h"
#include "engine/model/mdlapi.h"
#include "qv/agentview/avcharanim.h"
#include "qv/agentview/avcharview.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avtrigger.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/pref/prapi.h"
#include "tests/engine/event/eventtest.h"
#include "tests/engine/model/mdltest.h"
#include "tests/qv/agentview/avtest.h"

TEST(QvAvCharMove, AnimationBySpeedAndDirection) {
    struct Case {
        float speed;
        float angle;        // of the velocity from the facing (+x), degrees
        bool player, combat, status8;
        unsigned animation;
    };
    const Case cases[] = {
        {50.0f, 180.0f, false, false, false, 18},      // backwards at any speed
        {400.0f, 180.0f, true, false, false, 18},
        {200.0f, 175.0f, false, true, false, 18},
        {315.0f, 0.0f, true, false, false, 30},        // a player's sprint
        {314.9f, 0.0f, true, false, false, 24},
        {400.0f, 0.0f, false, false, false, 24},       // only players sprint
        {150.0f, 0.0f, false, true, false, 21},        // running in combat
        {149.9f, 0.0f, false, true, false, 17},        // walking
        {200.0f, 90.0f, false, false, false, 25},      // to the left (sector 6)
        {200.0f, -90.0f, false, false, false, 26},     // to the right (sector 2)
        {200.0f, 45.0f, false, false, false, 27},      // ahead left (sector 7)
        {200.0f, -45.0f, false, false, false, 28},     // ahead right (sector 1)
        {200.0f, 135.0f, false, false, false, 19},     // back left (sector 5)
        {200.0f, -135.0f, false, false, false, 20},    // back right (sector 3)
        {400.0f, 0.0f, true, false, true, 29},         // status 0x8 first
    };
    for (const Case& k : cases) {
        const float a = k.angle * 3.14159265f / 180.0f;
        EXPECT_EQ(k.animation, CharAnimMovementChoice(k.speed * cosf(a), k.speed * sinf(a), 1.0f, 0.0f, k.player,
                                                      k.combat, k.status8))
            << k.speed << " at " << k.angle;
    }
}

namespace {

const uint32_t CHAR_ANIM_TEST_SEQ = 0x30001111;
const uint32_t CHAR_ANIM_TEST_PLAIN = 0x30002222;

class QvAvCharAnim : public MdlModelTest {
protected:
    void SetUp() override {
        MdlModelTest::SetUp();
        m_events = new EventTestContext;
        ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));
        AvTestResetSelection();
        PrefInitialize();
        AgentViewInitialize();
    }
    void TearDown() override {
        AgentViewShutdown();
        MapClose();
        delete m_events;
        MdlModelTest::TearDown();
    }
    // A 1.2-second sequence with its feet down at 0.3 s (key 2) and 0.9 s
    // (key 6), and a 0.5-second one without events.
    TestMdlFile File() {
        TestMdlFile f = Drawable();
        TestMdlSequence walk, plain;
        walk.id = CHAR_ANIM_TEST_SEQ;
        walk.start = 0;
        walk.end = 120000;
        walk.firstEvent = 0;
        walk.endEvent = 2;
        plain.id = CHAR_ANIM_TEST_PLAIN;
        plain.start = 120000;
        plain.end = 170000;
        TestMdlSequence pose;               // held pose, variant 2
        pose.id = 0xD5AA4667u;
        pose.start = 170000;
        pose.end = 270000;
        f.skeleton.sequences = {walk, plain, pose};
        f.skeleton.eventTimes = {30000, 90000};
        f.skeleton.eventKinds = {2, 6};
        return f;
    }
    CCharView* AddView(unsigned agentId, bool withModel) {
        CharCliPrepareAgentView(agentId);
        CCharView* view = new CCharView(agentId, 0x20000000u | 4000u, 3, 0);
        EXPECT_TRUE(ManagerRegisterView(view));
        if (withModel) {
            HModel model = Create(File());
            EXPECT_NE(nullptr, model);
            view->SetModel(model);
            HandleClose(model);
        }
        return view;
    }
    struct Pending {
        unsigned type;
        float delay;
        uint32_t value;
        bool operator==(const Pending& o) const {
            return type == o.type && fabsf(delay - o.delay) < 1e-4f && value == o.value;
        }
    };
    // The view's pending triggers of the types, in list order.
    static std::vector<Pending> Triggers(CCharView* view, std::vector<unsigned> types) {
        std::vector<Pending> out;
        const float now = (float)AvTriggerGetClock();
        for (IAgentView::CTrigger* t = view->m_triggerList.Head(); t; t = view->m_triggerList.Next(t)) {
            for (unsigned type : types)
                if (t->type == type && !t->fired)
                    out.push_back({t->type, t->FireTime() - now, t->value});
        }
        return out;
    }
    EventTestContext* m_events = nullptr;
};

}  // namespace

TEST_F(QvAvCharAnim, PlaybackScaleAndTheSequenceTriggers) {
    CCharView* view = AddView(5, true);
    view->m_charFlags |= CHAR_VIEW_FLAG_CONTROLLED;     // steps outside game maps
    struct Case {
        float duration;
        float scale;
        bool logged;
    };
    const Case cases[] = {{0.6f, 2.0f, false}, {INFINITY, 1.0f, false}, {0.02f, 1.0f, true}, {0.0f, 1.0f, true},
                          {-1.0f, 1.0f, true}};
    for (const Case& k : cases) {
        TestLogLines log;
        PlayAnimation(view, 41, CHAR_ANIM_TEST_SEQ, 0, k.duration);
        EXPECT_FLOAT_EQ(k.scale, view->m_animScale) << k.duration;
        EXPECT_FLOAT_EQ(1.2f, view->m_seqDuration);
        EXPECT_EQ(k.logged, log.Saw(L"Animation scale limit exceeded")) << k.duration;
        EXPECT_EQ(41u, view->m_animation);
        EXPECT_TRUE(view->m_charFlags & CHAR_VIEW_FLAG_SEQ_STARTED);
    }

    // Scheduled at the next collection: the feet at their event times (not
    // scaled), the end after duration / scale with the animation.
    PlayAnimation(view, 41, CHAR_ANIM_TEST_SEQ, 0, 0.6f);
    ScheduleSequenceTriggers(view);
    EXPECT_FALSE(view->m_charFlags & (CHAR_VIEW_FLAG_SEQ_STARTED | CHAR_VIEW_FLAG_SEQ_SCHEDULE));
    EXPECT_EQ((std::vector<Pending>{{TRIGGER_TYPE_FOOTSTEP, 0.3f, 0},
                                    {TRIGGER_TYPE_FOOTSTEP, 0.9f, 1},
                                    {TRIGGER_TYPE_SEQUENCE_END, 0.6f, 41}}),
              Triggers(view, {TRIGGER_TYPE_FOOTSTEP, TRIGGER_TYPE_SEQUENCE_END}));
    // A new start replaces them; a sequence without events has no steps and
    // one the model lacks lasts 1 s at scale 1.
    PlayAnimation(view, 42, CHAR_ANIM_TEST_SEQ + 1, 1, INFINITY);
    ScheduleSequenceTriggers(view);
    EXPECT_EQ((std::vector<Pending>{{TRIGGER_TYPE_SEQUENCE_END, 0.5f, 42}}),
              Triggers(view, {TRIGGER_TYPE_FOOTSTEP, TRIGGER_TYPE_SEQUENCE_END}));
    PlayAnimation(view, 43, AV_SEQ_NONE, SEQ_INDEX_UNDEFINED, 0.25f);
    EXPECT_EQ(1.0f, view->m_animScale);
    ScheduleSequenceTriggers(view);
    EXPECT_EQ((std::vector<Pending>{{TRIGGER_TYPE_SEQUENCE_END, 1.0f, 43}}),
              Triggers(view, {TRIGGER_TYPE_FOOTSTEP, TRIGGER_TYPE_SEQUENCE_END}));

    // A character that neither is counted nor the player's own walks
    // without footsteps.
    view->m_charFlags &= ~CHAR_VIEW_FLAG_CONTROLLED;
    PlayAnimation(view, 17, CHAR_ANIM_TEST_SEQ, 0, INFINITY);
    ScheduleSequenceTriggers(view);
    EXPECT_EQ((std::vector<Pending>{{TRIGGER_TYPE_SEQUENCE_END, 1.2f, 17}}),
              Triggers(view, {TRIGGER_TYPE_FOOTSTEP, TRIGGER_TYPE_SEQUENCE_END}));
    // A looping walk ending restarts its sequence without replaying it.
    AvTriggerUpdate(1.25f);
    EXPECT_EQ(17u, view->m_animation);
    EXPECT_TRUE(view->m_charFlags & CHAR_VIEW_FLAG_SEQ_STARTED);
    EXPECT_FALSE(view->m_charFlags & CHAR_VIEW_FLAG_SEQ_SCHEDULE);

    AssertCapture asserts;
    PlayAnimation(view, CHAR_ANIMATIONS, AV_SEQ_NONE, SEQ_INDEX_UNDEFINED, INFINITY);
    EXPECT_TRUE(asserts.saw("animation < CHAR_ANIMATIONS"));
    EXPECT_EQ(17u, view->m_animation);
}

TEST_F(QvAvCharAnim, WhatFollowsASequence) {
    CCharView* view = AddView(6, false);
    struct Case {
        unsigned ended;
        bool combat;
        std::vector<unsigned> next;     // any of
    };
    const Case cases[] = {
        {0, false, {0}}, {2, false, {2}}, {4, false, {0}}, {6, false, {2}}, {7, false, {3}},
        {3, false, {2}}, {3, true, {3, 7}}, {12, false, {2}}, {59, false, {2}}, {57, false, {57}},
        {9, false, {2}}, {34, true, {3, 7}},
    };
    for (const Case& k : cases) {
        if (k.combat)
            view->m_charFlags |= CHAR_VIEW_FLAG_COMBAT;
        else
            view->m_charFlags &= ~CHAR_VIEW_FLAG_COMBAT;
        view->m_animation = 44;
        CharAnimOnSequenceEnd(view, k.ended);
        bool found = false;
        for (unsigned a : k.next)
            found = found || view->m_animation == a;
        EXPECT_TRUE(found) << k.ended << " gave " << view->m_animation;
    }
    // An attack's end starts the combat state; a dead character's idle is
    // the dead pose.
    view->m_charFlags &= ~CHAR_VIEW_FLAG_COMBAT;
    CharAnimOnSequenceEnd(view, 41);
    EXPECT_TRUE(view->m_charFlags & CHAR_VIEW_FLAG_COMBAT);
    LeaveCombat(view, false);
    view->m_charFlags |= CHAR_VIEW_FLAG_DEAD;
    CharAnimOnSequenceEnd(view, 12);
    EXPECT_EQ((unsigned)CHAR_ANIM_DEAD, view->m_animation);
    // Stopping while turning.
    view->m_charFlags &= ~CHAR_VIEW_FLAG_DEAD;
    view->SetViewFlags(AV_FLAG_TURN_POSITIVE, true);
    EXPECT_EQ((unsigned)CHAR_ANIM_TURN_POSITIVE, ChooseAnimation(view));
}

TEST_F(QvAvCharAnim, CombatLastsFourSecondsAfterItsLastTrigger) {
    CCharView* view = AddView(7, false);
    view->m_charFlags |= CHAR_VIEW_FLAG_COUNTED;
    PlayAnimationById(view, CHAR_ANIM_IDLE);
    EnterCombat(view);
    EXPECT_TRUE(ManagerAnyAlert());
    EXPECT_EQ((unsigned)CHAR_ANIM_COMBAT_IDLE, view->m_animation);
    AvTriggerUpdate(3.5f);
    EnterCombat(view);                  // renewed: still counted once
    EXPECT_EQ(1u, Triggers(view, {TRIGGER_TYPE_COMBAT_END}).size());
    AvTriggerUpdate(3.9f);
    EXPECT_TRUE(view->m_charFlags & CHAR_VIEW_FLAG_COMBAT);
    AvTriggerUpdate(0.2f);
    EXPECT_FALSE(view->m_charFlags & CHAR_VIEW_FLAG_COMBAT);
    EXPECT_FALSE(ManagerAnyAlert());
    EXPECT_EQ((unsigned)CHAR_ANIM_IDLE, view->m_animation);

    // Left at once (death): the pending end goes, the count stays balanced.
    EnterCombat(view);
    LeaveCombat(view, false);
    EXPECT_TRUE(Triggers(view, {TRIGGER_TYPE_COMBAT_END}).empty());
    EXPECT_FALSE(ManagerAnyAlert());
    LeaveCombat(view, false);           // not in combat: nothing
    EXPECT_FALSE(ManagerAnyAlert());
}

TEST_F(QvAvCharAnim, IdleVariationsAndFootsteps) {
    CCharView* player = AddView(8, true);
    player->m_playerId = 12;
    CCharView* other = AddView(9, false);
    // The construction scheduled one variation each; again replaces it.
    for (CCharView* view : {player, other}) {
        ScheduleIdleVariation(view);
        const std::vector<Pending> pending = Triggers(view, {TRIGGER_TYPE_IDLE_VARIATION});
        ASSERT_EQ(1u, pending.size());
        const float most = view == player ? 20.0f : 15.0f;
        EXPECT_GE(pending[0].delay, 5.0f);
        EXPECT_LT(pending[0].delay, most);
    }
    // The relaxed idle varies to 6, which ends in the relaxed idle again.
    PlayAnimationById(other, CHAR_ANIM_IDLE);
    CharAnimOnIdleVariation(other);
    EXPECT_EQ(6u, other->m_animation);
    EXPECT_EQ(1u, Triggers(other, {TRIGGER_TYPE_IDLE_VARIATION}).size());
    CharAnimOnSequenceEnd(other, 6);
    EXPECT_EQ((unsigned)CHAR_ANIM_IDLE, other->m_animation);

    // The player's own walk steps on the flat map at its event times.
    player->m_charFlags |= CHAR_VIEW_FLAG_CONTROLLED;
    PlayAnimation(player, 17, CHAR_ANIM_TEST_SEQ, 0, INFINITY);
    ScheduleSequenceTriggers(player);
    ASSERT_EQ(2u, Triggers(player, {TRIGGER_TYPE_FOOTSTEP}).size());
    AvTriggerUpdate(0.35f);
    EXPECT_EQ((std::vector<Pending>{{TRIGGER_TYPE_FOOTSTEP, 0.55f, 1}}), Triggers(player, {TRIGGER_TYPE_FOOTSTEP}));
    AvTriggerUpdate(0.6f);
    EXPECT_TRUE(Triggers(player, {TRIGGER_TYPE_FOOTSTEP}).empty());
}

TEST_F(QvAvCharAnim, HeldPoseTakesItsVariantSequence) {
    CCharView* view = AddView(10, true);
    view->m_dataVisible.poseVariant = 2;
    HoldPose16(view);
    EXPECT_TRUE(view->m_charFlags & CHAR_VIEW_FLAG_POSE_HELD);
    EXPECT_EQ((unsigned)CHAR_ANIM_POSE, view->m_animation);
    EXPECT_EQ(0xD5AA4667u, view->m_seqId);
    EXPECT_EQ(2u, view->m_seqIndex);
    EXPECT_FLOAT_EQ(1.0f, view->m_seqDuration);
    // A variant the model lacks (or none) looks pose 16 up as usual.
    view->m_dataVisible.poseVariant = 4;
    HoldPose16(view);
    EXPECT_EQ((unsigned)CHAR_ANIM_POSE, view->m_animation);
    EXPECT_NE(0x3597DD74u, view->m_seqId);
}
