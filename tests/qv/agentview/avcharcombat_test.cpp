// Character attacks, skills and hits: an attack's timing (the blow after
// half the interval, a sequence stretched to it or delayed behind animation
// 35, the triggers of the swing sound, melee impact, impact, nock and end),
// the attack speed's refusals, the cast and hold animations of a skill by
// its activation time, attack skills, the target's flinch (both blends on
// the model's bound), the fatal mark, impact ghosts half the radius towards
// the attacker, projectiles from the action point to 24 above the ground
// with their arrival releasing the damage, and stat changes.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <algorithm>

#include <string>
#include <utility>
#include <vector>

#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "engine/model/mdlquery.h"
#include "engine/model/mdlseq.h"
#include "qv/agentview/avanim.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avcharanim.h"
#include "qv/agentview/avcharview.h"
#include "qv/agentview/avghost.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avprojectile.h"
#include "qv/agentview/avtrigger.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/const/constfx.h"
#include "qv/const/constskill.h"
#include "qv/pref/prapi.h"
#include "tests/engine/event/eventtest.h"
#include "tests/engine/model/mdltest.h"
#include "tests/qv/agentview/avmaptest.h"
#include "tests/qv/agentview/avtest.h"

namespace {

// A character view placed by hand, with the opacity and pick flag its
// collection would give.
class AvCombatView : public IAgentView::CCharView {
public:
    explicit AvCombatView(unsigned agentId, unsigned allegiance = 3)
        : CCharView(agentId, 0x20000000u | 4000u, allegiance, 0) {}
    void Place(MathVec3 p, float radius = 20.0f, float height = 100.0f) {
        m_position = p;
        m_size[1][0] = radius;
        m_size[1][1] = height;
    }
    void Show() {
        m_opacity = 255;
        m_flags |= AV_FLAG_PICKABLE;
    }
};

// A sequence of the test models: id, length in seconds, event keys.
struct AvCombatSeq {
    uint32_t id;
    float length;
    std::vector<std::pair<uint8_t, float>> events;
};

// The stance-0 sequence id of a character animation.
uint32_t AvCombatAnimSeq(unsigned animation) {
    return AvSeqAlias(AV_CHAR_ANIMATIONS[animation].seqA, 'u');
}

struct AvCombatPending {
    unsigned type;
    float delay;
    bool operator==(const AvCombatPending& o) const { return type == o.type && fabsf(delay - o.delay) < 1e-4f; }
};
std::ostream& operator<<(std::ostream& os, const AvCombatPending& p) {
    return os << "{" << p.type << " at " << p.delay << "}";
}

std::vector<AvCharSkillMessage> s_avCombatSkills;
int AvCombatRecorder(const FrameMsgHdr* hdr, uintptr_t p1, uintptr_t) {
    if (hdr->msgId == AV_UI_CHAR_SKILL_STARTED)
        s_avCombatSkills.push_back(*(const AvCharSkillMessage*)p1);
    return 1;
}

class QvAvCharCombat : public MdlModelTest {
protected:
    void SetUp() override {
        MdlModelTest::SetUp();
        if (HasFatalFailure())
            return;
        m_events = new EventTestContext;
        ASSERT_TRUE(m_map.Load(AvTestMap::Flat));
        AvTestResetSelection();
        PrefInitialize();
        AgentViewInitialize();
        s_avCombatSkills.clear();
        m_root = FrameCreateRoot();
        const unsigned recorder = FrameCreate(m_root, 0, 0, AvCombatRecorder, nullptr, L"AvCombatRecorder");
        FrameRegisterMessage(recorder, AV_UI_CHAR_SKILL_STARTED);
    }
    void TearDown() override {
        if (m_events) {
            AgentViewShutdown();
            FrameDestroy(m_root);
            FrameReleasePendingIds();
            AvProjectileShutdown();
            AvGhostShutdown();
            MapClose();
            delete m_events;
        }
        s_avCombatSkills.clear();
        MdlModelTest::TearDown();
    }
    // The sequences in ascending id order, as model files keep them.
    static TestMdlFile File(std::vector<AvCombatSeq> seqs) {
        std::sort(seqs.begin(), seqs.end(), [](const AvCombatSeq& a, const AvCombatSeq& b) { return a.id < b.id; });
        TestMdlFile f = Drawable();
        f.skeleton.sequences.clear();
        for (const AvCombatSeq& s : seqs) {
            TestMdlSequence q;
            q.id = s.id;
            q.start = 0;
            q.end = (int32_t)lroundf(s.length * 100000.0f);
            q.firstEvent = (uint8_t)f.skeleton.eventTimes.size();
            for (const auto& e : s.events) {
                f.skeleton.eventKinds.push_back(e.first);
                f.skeleton.eventTimes.push_back((uint32_t)lroundf(e.second * 100000.0f));
            }
            q.endEvent = (uint8_t)f.skeleton.eventTimes.size();
            f.skeleton.sequences.push_back(q);
        }
        return f;
    }
    // A view at a point, with a model of the sequences (none: no model).
    AvCombatView* Add(unsigned agentId, MathVec3 at, const std::vector<AvCombatSeq>& seqs = {}) {
        CharCliPrepareAgentView(agentId);
        AvCombatView* view = new AvCombatView(agentId);
        EXPECT_TRUE(ManagerRegisterView(view));
        if (!seqs.empty()) {
            HModel model = Create(File(seqs));
            EXPECT_TRUE(ModelIsReady(model));
            view->SetModel(model);
            HandleClose(model);
            if (view->m_animSet)
                AvAnimCacheRelease(view->m_animSet);
            view->m_animSet = AvAnimCacheGet(view->Model(), false);
        }
        view->Place(at);
        view->Show();
        return view;
    }
    // The view's pending triggers of the types, in list order, by their
    // delay from now.
    static std::vector<AvCombatPending> Pending(CCharView* view, std::vector<unsigned> types) {
        std::vector<AvCombatPending> out;
        const float now = (float)AvTriggerGetClock();
        for (IAgentView::CTrigger* t = view->m_triggerList.Head(); t; t = view->m_triggerList.Next(t))
            for (unsigned type : types)
                if (t->type == type && !t->fired)
                    out.push_back({t->type, t->FireTime() - now});
        return out;
    }
    static IAgentView::ActionChar* Attack(CCharView* view, unsigned target) {
        IAgentView::ActionChar* a = view->QueueAction(3);
        a->payload[0] = target;
        return a;
    }
    static IAgentView::EffectChar* Health(CCharView* view, unsigned source, float amount, uint32_t flags) {
        // As the builder does: the record's shown value at once, the
        // view's when the effect plays.
        float change = amount;
        if (view->m_data) {
            IAgentView::CCharData::Stat& stat = view->m_data->stats[AV_CHAR_STAT_HEALTH];
            stat.shown = StatClampAdd(fminf(stat.value, stat.shown), amount, &change);
        }
        IAgentView::EffectChar* e = view->QueueEffect(2);
        e->payload[0] = source;
        memcpy(&e->payload[1], &amount, sizeof(amount));
        memcpy(&e->payload[2], &change, sizeof(change));
        e->payload[4] = flags;
        return e;
    }
    // The first skill of the constant table with the type and activation
    // time (and without flag 0x100), or SKILLS.
    static unsigned FindSkill(unsigned type, float activation) {
        for (unsigned i = 1; i < SKILLS; ++i) {
            const ConstSkill* s = ConstSkillGet(i);
            if (s->type == type && s->activation == activation && !(s->flags & 0x100))
                return i;
        }
        return SKILLS;
    }
    // The archive file id of a ghost's model.
    static unsigned FileOf(const ViewGhost* ghost) {
        wchar_t name[260] = {0};
        ModelGetFileName(ghost->model, name, 260);
        return ExtractArchiveFileId(name, nullptr);
    }

    AvTestMap m_map;
    EventTestContext* m_events = nullptr;
    unsigned m_root = 0;
};

const uint32_t AVC_SEQ = 0x31000000u;

}  // namespace

TEST_F(QvAvCharCombat, AttackTimingByDurationCriticalAndEventKeys) {
    struct Case {
        float duration;
        bool critical;
        float key1, key21, key19;      // < 0: none
        unsigned itemType;
        unsigned animation;            // 35: delayed behind the wait
        float played;                  // the returned duration
        float scale;                   // of the animation started now
        std::vector<AvCombatPending> triggers;
    };
    const unsigned S = TRIGGER_TYPE_SWING_SOUND, M = TRIGGER_TYPE_MELEE_IMPACT, I = TRIGGER_TYPE_IMPACT,
                   E = TRIGGER_TYPE_ATTACK_END, N = TRIGGER_TYPE_NOCK, W = TRIGGER_TYPE_ATTACK_ANIMATION;
    const Case cases[] = {
        // The blow at 1.0 s of a 2 s sequence: played in half its time.
        {1.0f, false, 1.0f, -1, -1, 46, 41, 1.0f, 2.0f, {{S, 0.4f}, {M, 0.45f}, {I, 0.5f}}},
        // 0.45 + 0.05 is not below 0.5: stretched by 0.5 / 0.45.
        {1.0f, false, 0.45f, -1, -1, 46, 41, 2.0f * 0.5f / 0.45f, 0.9f, {{S, 0.4f}, {M, 0.45f}, {I, 0.5f}}},
        // 0.4 + 0.05 < 0.5: animation 35, the attack 0.1 s later.
        {1.0f, false, 0.4f, -1, -1, 46, 35, 1.0f, 1.0f, {{W, 0.1f}, {S, 0.4f}, {M, 0.45f}, {I, 0.5f}}},
        // Critical without key 21: the end at t_end + 0.3 D.
        {1.0f, true, 0.4f, -1, -1, 46, 41, 2.0f, 1.0f,
         {{S, 0.3f}, {M, 0.35f}, {I, 0.4f}, {S, 0.65f}, {E, 0.7f}}},
        // ... moved later with a delayed attack.
        {1.0f, true, 0.2f, -1, -1, 46, 35, 1.0f, 1.0f,
         {{W, 0.2f}, {S, 0.3f}, {M, 0.35f}, {I, 0.4f}, {S, 0.85f}, {E, 0.9f}}},
        // Key 21 at 1.6 s, scaled by k = 0.5.
        {1.0f, false, 1.0f, 1.6f, -1, 46, 41, 1.0f, 2.0f,
         {{S, 0.4f}, {M, 0.45f}, {I, 0.5f}, {S, 0.75f}, {E, 0.8f}}},
        // A bow's draw returns at key 19, scaled.
        {1.0f, false, 1.0f, -1, 0.6f, 5, 41, 1.0f, 2.0f, {{S, 0.4f}, {M, 0.45f}, {I, 0.5f}, {N, 0.3f}}},
        // No key 1: it would strike at 0.001 s, so it waits for the rest.
        {2.0f, false, -1, -1, -1, 46, 35, 2.0f, 1.0f, {{W, 0.999f}, {S, 0.9f}, {M, 0.95f}, {I, 1.0f}}},
    };
    std::vector<AvCombatSeq> seqs;
    for (unsigned i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        AvCombatSeq s = {AVC_SEQ + i, 2.0f, {}};
        if (cases[i].key1 >= 0)
            s.events.push_back({1, cases[i].key1});
        if (cases[i].key19 >= 0)
            s.events.push_back({19, cases[i].key19});
        if (cases[i].key21 >= 0)
            s.events.push_back({21, cases[i].key21});
        seqs.push_back(s);
    }
    for (unsigned i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& k = cases[i];
        AvCombatView* view = Add(10 + i, {0, 0, 0}, seqs);
        view->m_mainItemType = (uint8_t)k.itemType;
        uint32_t word = 0;
        float played = -1.0f, impact = -1.0f;
        view->PlayAttack(41, AVC_SEQ + i, i, k.critical, k.duration, 3, 7, &played, &impact, &word);
        EXPECT_EQ(k.animation, view->m_animation) << i;
        EXPECT_NEAR(k.played, played, 1e-4f) << i;
        EXPECT_NEAR(k.duration * (k.critical ? 0.4f : 0.5f), impact, 1e-5f) << i;
        EXPECT_NEAR(k.scale, view->m_animScale, 1e-4f) << i;
        EXPECT_EQ(k.itemType == 5 ? 7u : 0u, word) << i;         // a bow's projectile streak
        std::vector<AvCombatPending> expected = k.triggers;
        std::vector<AvCombatPending> got = Pending(view, {W, S, M, I, N, E});
        auto order = [](const AvCombatPending& a, const AvCombatPending& b) {
            return a.type != b.type ? a.type < b.type : a.delay < b.delay;
        };
        std::sort(expected.begin(), expected.end(), order);
        std::sort(got.begin(), got.end(), order);
        EXPECT_EQ(expected, got) << i;
        if (k.animation == 35) {
            // The delayed attack: its animation, stance flag, streak class
            // and sequence index in the object; the sequence id as value.
            IAgentView::CTrigger* delayed = view->FindPendingTrigger(W);
            ASSERT_NE(nullptr, delayed);
            EXPECT_EQ(AVC_SEQ + i, delayed->value);
            EXPECT_EQ((41u << 24) | (3u << 16) | i, (uint32_t)(uintptr_t)delayed->object);
            AvTriggerUpdate(Pending(view, {W})[0].delay + 0.001f);
            EXPECT_EQ(41u, view->m_animation) << i;
            EXPECT_EQ(AVC_SEQ + i, view->m_seqId);
            EXPECT_EQ(1.0f, view->m_animScale);     // at its own speed
        }
        view->FlushActions();
    }
}

TEST_F(QvAvCharCombat, AttackSpeedRefusalsAndTheAttackAction) {
    const std::vector<AvCombatSeq> seqs = {
        {AvCombatAnimSeq(41), 2.0f, {{1, 1.0f}}},
        {AvCombatAnimSeq(42), 2.0f, {{1, 1.0f}}},
    };
    AvCombatView* attacker = Add(1, {0, 0, 0}, seqs);
    AvCombatView* target = Add(2, {60, 0, 0});

    // Before any interval: logged, dropped unplayed.
    {
        TestLogLines log;
        AssertCapture asserts;
        Attack(attacker, 2);
        AgentViewUpdate(0.01f);
        EXPECT_TRUE(log.Saw(L"no attack interval yet (m_attackInterval)"));
        EXPECT_EQ(0u, asserts.count());
        EXPECT_TRUE(attacker->m_actionQueue.IsEmpty());
        EXPECT_TRUE(Pending(attacker, {TRIGGER_TYPE_IMPACT}).empty());
    }

    // The server's values: zero, negative and not finite ones keep the old.
    struct Speed {
        float interval, modifier;
        bool taken;
    };
    const Speed speeds[] = {{0.8f, 1.25f, true}, {0.0f, 1.0f, false},       {-1.0f, 1.0f, false},
                            {NAN, 1.0f, false},  {1.0f, 0.0f, false},       {1.0f, -0.5f, false},
                            {1.0f, INFINITY, false}};
    for (const Speed& s : speeds) {
        TestLogLines log;
        attacker->SetAttackSpeed(s.interval, s.modifier);
        EXPECT_EQ(!s.taken, log.Saw(L"SetAttackSpeed(agent 1")) << s.interval << " " << s.modifier;
        EXPECT_EQ(0.8f, attacker->m_attackInterval);
        EXPECT_EQ(1.25f, attacker->m_attackModifier);
    }

    // D = 0.8 x 1.25 = 1: the blow lands 0.5 s on; the target fights too.
    Attack(attacker, 2);
    AgentViewUpdate(0.01f);
    EXPECT_EQ(41u, attacker->m_animation);
    EXPECT_EQ(AvCombatAnimSeq(41), attacker->m_seqId);
    EXPECT_TRUE(target->m_charFlags & CHAR_VIEW_FLAG_COMBAT);
    EXPECT_EQ((std::vector<AvCombatPending>{{TRIGGER_TYPE_IMPACT, 0.5f}}), Pending(attacker, {TRIGGER_TYPE_IMPACT}));
    attacker->FlushActions();

    // Critical: animation 42, D x 1.25, the blow at 0.4 D.
    CharViewSetCritical(1);
    Attack(attacker, 2);
    AgentViewUpdate(0.01f);
    EXPECT_EQ(42u, attacker->m_animation);
    EXPECT_EQ((std::vector<AvCombatPending>{{TRIGGER_TYPE_IMPACT, 0.5f}}), Pending(attacker, {TRIGGER_TYPE_IMPACT}));
    EXPECT_EQ((std::vector<AvCombatPending>{{TRIGGER_TYPE_ATTACK_END, 0.5f * (0.5f + 0.375f)}}),
              Pending(attacker, {TRIGGER_TYPE_ATTACK_END}));
    attacker->FlushActions();
}

TEST_F(QvAvCharCombat, CastAndHoldByActivationTime) {
    // Skill 1: neither an attack skill nor one of type 27, no flag 0x100.
    const unsigned skill = 1;
    ASSERT_EQ(skill, FindSkill(1, ConstSkillGet(skill)->activation));
    // A cast of 52 with its blow at 0.5 s of 1 s and one of 48 likewise.
    const std::vector<AvCombatSeq> seqs = {
        {AvCombatAnimSeq(52), 1.0f, {{1, 0.5f}}},
        {AvCombatAnimSeq(48), 1.0f, {{1, 0.5f}}},
    };
    struct Case {
        float activation;
        bool onTarget;
        unsigned now;               // the animation played at once
        unsigned cast;              // the delayed cast (0: none)
        float castDelay;
        float scale;                // of the animation played at once
    };
    const Case cases[] = {
        {0.05f, false, 2, 0, 0, 1.0f},          // only the impact
        {0.55f, false, 52, 0, 0, 1.0f / 1.1f},  // the blow at 0.5 of 1 s: played in 1.1 s
        {0.667f, true, 37, 52, 0.167f, 1.0f},
        {0.668f, false, 36, 50, 0.668f, 1.0f},  // no sequence of 50: held all along
        {1.5f, true, 37, 51, 1.5f, 1.0f},
        {1.6f, false, 36, 48, 1.1f, 1.0f},
        {1.6f, true, 37, 49, 1.1f, 1.0f},       // 49 falls back to the sequence of 48
        {2.0f, false, 36, 48, 1.5f, 1.0f},      // held 1.5 s, then the cast
    };
    unsigned agent = 20;
    for (const Case& k : cases) {
        AvCombatView* view = Add(agent, {0, 0, 0}, seqs);
        Add(agent + 1, {100, 0, 0});
        PlayAnimationById(view, CHAR_ANIM_IDLE);
        s_avCombatSkills.clear();
        CharViewSetActivationOverride(k.activation);
        IAgentView::ActionChar* a = view->QueueAction(25);
        a->payload[0] = k.onTarget ? agent + 1 : 0;
        a->payload[1] = skill;
        view->PlaySkillActivation(a);
        EXPECT_TRUE(isinf(CharViewGetActivationOverride()));
        EXPECT_EQ(k.now, view->m_animation) << k.activation;
        EXPECT_NEAR(k.scale, view->m_animScale, 1e-4f) << k.activation;
        EXPECT_EQ(skill, view->m_skillId);
        EXPECT_EQ((std::vector<AvCombatPending>{{TRIGGER_TYPE_IMPACT, k.activation}}),
                  Pending(view, {TRIGGER_TYPE_IMPACT}))
            << k.activation;
        const std::vector<AvCombatPending> cast = Pending(view, {TRIGGER_TYPE_CAST_ANIMATION});
        if (!k.cast) {
            EXPECT_TRUE(cast.empty()) << k.activation;
        } else {
            EXPECT_EQ((std::vector<AvCombatPending>{{TRIGGER_TYPE_CAST_ANIMATION, k.castDelay}}), cast)
                << k.activation;
            IAgentView::CTrigger* t = view->FindPendingTrigger(TRIGGER_TYPE_CAST_ANIMATION);
            EXPECT_EQ(k.cast, ((uint32_t)(uintptr_t)t->object >> 16) & 0xFF) << k.activation;
            // The cast starts at its own speed when the hold ends.
            AvTriggerUpdate(k.castDelay + 0.001f);
            EXPECT_EQ(k.cast, view->m_animation) << k.activation;
            EXPECT_EQ(1.0f, view->m_animScale);
        }
        ASSERT_EQ(1u, s_avCombatSkills.size());
        EXPECT_EQ(agent, s_avCombatSkills[0].agentId);
        EXPECT_EQ(skill, s_avCombatSkills[0].skillId);
        EXPECT_EQ(k.activation, s_avCombatSkills[0].impact);
        EXPECT_EQ(k.activation, s_avCombatSkills[0].duration);
        view->FlushActions();
        agent += 2;
    }
    // An id past the skill table: logged, dropped.
    AvCombatView* view = Add(90, {0, 0, 0});
    TestLogLines log;
    AssertCapture asserts;
    IAgentView::ActionChar* a = view->QueueAction(25);
    a->payload[1] = SKILLS + 5;
    view->PlaySkillActivation(a);
    EXPECT_TRUE(log.Saw(L"no skill 3438"));
    EXPECT_EQ(0u, asserts.count());
    EXPECT_TRUE(view->m_actionQueue.IsEmpty());
}

TEST_F(QvAvCharCombat, InstantSkills) {
    const unsigned attackSkill = FindSkill(14, 0.5f);
    ASSERT_LT(attackSkill, (unsigned)SKILLS);
    const unsigned plainSkill = FindSkill(3, 0.25f);
    ASSERT_LT(plainSkill, (unsigned)SKILLS);
    AvCombatView* view = Add(1, {0, 0, 0}, {{AvCombatAnimSeq(41), 2.0f, {{1, 1.0f}}}});
    AvCombatView* target = Add(2, {60, 0, 0});
    view->SetAttackSpeed(1.0f, 1.0f);

    // An attack skill: animation 45 on the attack's sequence, D = its
    // activation: the blow at 0.25 s, the 2 s sequence played in 0.5 s.
    IAgentView::ActionChar* a = view->QueueAction(21);
    a->payload[0] = 2;
    a->payload[2] = attackSkill;
    view->PlayInstantSkill(a);
    EXPECT_EQ(45u, view->m_animation);
    EXPECT_EQ(AvCombatAnimSeq(41), view->m_seqId);
    EXPECT_EQ(attackSkill, view->m_skillId);
    EXPECT_TRUE(target->m_charFlags & CHAR_VIEW_FLAG_COMBAT);
    ASSERT_EQ(1u, s_avCombatSkills.size());
    EXPECT_FLOAT_EQ(0.25f, s_avCombatSkills[0].impact);
    EXPECT_FLOAT_EQ(0.5f, s_avCombatSkills[0].duration);
    EXPECT_EQ((std::vector<AvCombatPending>{{TRIGGER_TYPE_IMPACT, 0.25f}}), Pending(view, {TRIGGER_TYPE_IMPACT}));
    view->FlushActions();

    // Any other skill plays no animation and tells its activation twice.
    PlayAnimationById(view, CHAR_ANIM_IDLE);
    a = view->QueueAction(21);
    a->payload[2] = plainSkill;
    view->PlayInstantSkill(a);
    EXPECT_EQ((unsigned)CHAR_ANIM_IDLE, view->m_animation);
    ASSERT_EQ(2u, s_avCombatSkills.size());
    EXPECT_EQ(plainSkill, s_avCombatSkills[1].skillId);
    EXPECT_EQ(0.25f, s_avCombatSkills[1].impact);
    EXPECT_EQ(0.25f, s_avCombatSkills[1].duration);
}

TEST_F(QvAvCharCombat, FlinchBlendsAndWhenThereIsNone) {
    const std::vector<AvCombatSeq> seqs = {
        {AvCombatAnimSeq(53), 0.6f, {}},
        {AvCombatAnimSeq(54), 0.7f, {}},
    };
    AvCombatView* attacker = Add(1, {0, 0, 0});
    struct Case {
        uint32_t flags;
        uint32_t status;
        uint32_t triggerBits;
        bool dead;
        uint32_t sequence;          // 0: no flinch
        int32_t blend, rampIn, rampOut;
        float ratio;
    };
    const Case cases[] = {
        {0, 0, 0, false, AvCombatAnimSeq(53), 25000, 5000, 20000, 0.5f},
        {1, 0, 0, false, AvCombatAnimSeq(53), 40000, 10000, 30000, 0.8f},
        {0, 0x4000, 0, false, AvCombatAnimSeq(54), 25000, 5000, 20000, 0.5f},
        {0x10000, 0, 0, false, 0, 0, 0, 0, 0},              // fatal
        {0, 0, CHAR_TRIGGER_BIT_ATTACK_POSE, false, 0, 0, 0, 0, 0},
        {1, 0, 0, true, 0, 0, 0, 0, 0},
    };
    unsigned agent = 10;
    for (const Case& k : cases) {
        AvCombatView* target = Add(agent, {100, 0, 0}, seqs);
        target->m_dataVisible.status = k.status;
        target->m_triggerBits |= k.triggerBits;
        if (k.dead)
            target->m_charFlags |= CHAR_VIEW_FLAG_DEAD;
        AssertCapture asserts;
        attacker->HitReaction(agent, k.flags, 0);
        EXPECT_EQ(0u, asserts.count()) << k.flags;     // both blends sit on the model's bound
        const CModel* m = ModelResolve(target->Model());
        EXPECT_EQ(k.sequence != 0, (m->m_state & MODEL_STATE_TIMED_BLEND) != 0) << agent;
        if (k.sequence) {
            ASSERT_NE(nullptr, m->m_seqB.sequence);
            EXPECT_EQ(k.sequence, m->m_seqB.sequence->id);
            EXPECT_EQ(k.blend, m->m_blendTotal);
            EXPECT_EQ(k.rampIn, m->m_blendRampIn);
            EXPECT_EQ(k.rampOut, m->m_blendRampOut);
            EXPECT_EQ(k.ratio, m->m_blendRatio);
        }
        ++agent;
    }
    // No view: nothing.
    AssertCapture asserts;
    attacker->HitReaction(77, 0, 0);
    EXPECT_EQ(0u, asserts.count());
}

TEST_F(QvAvCharCombat, MeleeImpactFlinchesAndMarksTheFatalBlow) {
    AvCombatView* attacker = Add(1, {0, 0, 0}, {{AvCombatAnimSeq(41), 2.0f, {{1, 1.0f}}}});
    AvCombatView* target = Add(2, {60, 0, 0}, {{AvCombatAnimSeq(53), 0.6f, {}}});
    AvCombatView* doomed = Add(3, {-60, 0, 0}, {{AvCombatAnimSeq(53), 0.6f, {}}});
    attacker->SetAttackSpeed(1.0f, 1.0f);

    // The blow and its damage, anchored to the waiting kind-0 action.
    Attack(attacker, 2);
    attacker->QueueAction(0);
    IAgentView::EffectChar* damage = Health(target, 1, -0.25f, 0);
    CharViewSetAnchor(0, 0);
    AgentViewUpdate(0.01f);
    EXPECT_TRUE(attacker->m_triggerBits & CHAR_TRIGGER_BIT_WAIT);
    const float before = target->m_dataVisible.stats[AV_CHAR_STAT_HEALTH].shown;
    AvTriggerUpdate(0.46f);         // the melee impact: the flinch, the damage still waits
    EXPECT_TRUE(ModelResolve(target->Model())->m_state & MODEL_STATE_TIMED_BLEND);
    EXPECT_EQ(damage, target->m_effectQueue.Head());
    EXPECT_TRUE(damage->payload[4] & 0x20000);
    EXPECT_EQ(before, target->m_dataVisible.stats[AV_CHAR_STAT_HEALTH].shown);
    AvTriggerUpdate(0.05f);         // the impact releases it
    EXPECT_TRUE(target->m_effectQueue.IsEmpty());
    EXPECT_NEAR(before - 0.25f, target->m_dataVisible.stats[AV_CHAR_STAT_HEALTH].shown, 1e-5f);
    EXPECT_TRUE(target->m_charFlags & CHAR_VIEW_FLAG_HIT_FLASH);
    attacker->FlushActions();

    // Damage behind an attack pose on the same blow is fatal: no flinch.
    Attack(attacker, 3);
    attacker->QueueAction(0);
    IAgentView::EffectChar* pose = doomed->QueueEffect(19);
    const float seconds = 1.0f;
    memcpy(&pose->payload[0], &seconds, sizeof(seconds));
    IAgentView::EffectChar* fatal = Health(doomed, 1, -1.0f, 0);
    CharViewSetAnchor(0, 0);
    AgentViewUpdate(0.01f);
    AvTriggerUpdate(0.46f);
    EXPECT_TRUE(fatal->payload[4] & 0x10000);
    EXPECT_FALSE(ModelResolve(doomed->Model())->m_state & MODEL_STATE_TIMED_BLEND);
    attacker->FlushActions();
}

TEST_F(QvAvCharCombat, ImpactGhostsHalfTheRadiusTowardsTheAttacker) {
    for (unsigned file : {9172u, 80843u, 284021u})
        ASSERT_TRUE(TestMdlPutArchive(file, 0, Drawable().Bytes()));
    AvCombatView* attacker = Add(1, {100, 200, 0});
    AvCombatView* target = Add(2, {100, 100, 0});
    AvCombatView* beside = Add(3, {100, 100, 0});     // on the target's spot
    struct Case {
        CCharView* attacker;
        uint32_t flags;
        bool outcome;           // through a kind-7 effect with outcome 0
        bool focus;
        unsigned file;
        float x, y;
    };
    const Case cases[] = {
        {attacker, 0, false, false, 9172, 100, 110},
        {attacker, 1, false, true, 80843, 100, 110},
        {beside, 0, false, false, 9172, 110, 100},
        {attacker, 0, true, false, 284021, 100, 110},
    };
    for (const Case& k : cases) {
        const unsigned before = AvGhostCount();
        attacker->SetFocus(k.focus);
        if (k.outcome) {
            IAgentView::ActionChar* opener = k.attacker->QueueAction(0);
            IAgentView::EffectChar* e = target->QueueEffect(7);
            e->payload[0] = 2;
            e->payload[1] = 0;
            CharViewSetAnchor(0, 0);
            IAgentView::CCharView::ReleaseActionEffects(opener);
            k.attacker->FreeAction(opener);
        } else {
            k.attacker->HitReaction(2, k.flags | 0x40000, 0);
        }
        ASSERT_EQ(before + 1, AvGhostCount()) << k.file;
        const ViewGhost* ghost = AvGhostLive(before);
        EXPECT_EQ(k.file, FileOf(ghost));
        EXPECT_NEAR(k.x, ghost->position.x, 1e-4f) << k.file;
        EXPECT_NEAR(k.y, ghost->position.y, 1e-4f) << k.file;
        EXPECT_NEAR(-45.0f, ghost->position.z, 1e-4f) << k.file;
        EXPECT_EQ(k.focus, (ghost->flags & GHOST_FLAG_MODEL_FLAGS_10) != 0) << k.file;
    }
}

TEST_F(QvAvCharCombat, ProjectilesFlyToTheGroundPointAndTheirArrivalReleasesTheDamage) {
    // An effect with a model file: the projectile's.
    unsigned effect = 1;
    while (effect < EFFECTS && !ConstEffectGet(effect)->fileId)
        ++effect;
    ASSERT_LT(effect, (unsigned)EFFECTS);
    ASSERT_TRUE(TestMdlPutArchive(ConstEffectGet(effect)->fileId, 0, Drawable().Bytes()));
    AvCombatView* shooter = Add(1, {0, 0, 0}, {{AvCombatAnimSeq(41), 2.0f, {{1, 1.0f}}}});
    AvCombatView* target = Add(2, {600, 0, 0}, {{AvCombatAnimSeq(53), 0.6f, {}}});
    shooter->SetAttackSpeed(1.0f, 1.0f);
    shooter->m_streakClass = 0;

    // The attack's impact launches it; its arrival 0.5 s later releases
    // the damage anchored to the arrival action of its key.
    Attack(shooter, 2);
    IAgentView::ActionChar* launch = shooter->QueueAction(11);
    const float flight = 0.5f, x = 600.0f, y = 0.0f;
    launch->payload[0] = 7;
    memcpy(&launch->payload[1], &flight, sizeof(flight));
    launch->payload[2] = effect;
    memcpy(&launch->payload[3], &x, sizeof(x));
    memcpy(&launch->payload[4], &y, sizeof(y));
    launch->payload[5] = 0;
    IAgentView::ActionChar* arrival = shooter->QueueAction(12);
    arrival->payload[0] = 7;
    arrival->payload[1] = 3;
    Health(target, 1, -0.5f, 0);
    CharViewSetAnchor(0, 0);
    AgentViewUpdate(0.01f);
    EXPECT_EQ(0u, AvProjectileCount());
    AgentViewUpdate(0.5f);          // the impact: launched
    ASSERT_EQ(1u, AvProjectileCount());
    const ViewProjectile* p = AvProjectileLive(0);
    // From the chest point (half the height up: no model key) to 24 above
    // the flat ground at the target point.
    EXPECT_NEAR(0.0f, p->start.x, 1e-3f);
    EXPECT_NEAR(-50.0f, p->start.z, 1e-3f);
    EXPECT_NEAR(600.0f, p->end.x, 1e-3f);
    EXPECT_NEAR(-24.0f, p->end.z, 1e-3f);
    EXPECT_EQ(0.5f, p->flightTime);
    IAgentView::CTrigger* arrive = shooter->FindPendingTrigger(TRIGGER_TYPE_PROJECTILE_ARRIVAL);
    ASSERT_NE(nullptr, arrive);
    EXPECT_EQ(7u, arrive->value);
    AgentViewUpdate(0.01f);         // the arrival action waits on that trigger
    EXPECT_FALSE(target->m_effectQueue.IsEmpty());
    AgentViewUpdate(0.5f);
    EXPECT_TRUE(target->m_effectQueue.IsEmpty());
    EXPECT_TRUE(ModelResolve(target->Model())->m_state & MODEL_STATE_TIMED_BLEND);
    shooter->FlushActions();

    // A launch point below the ground rises to just above it; a flight
    // time the trigger queue cannot order is logged and taken as 0.
    shooter->Place({0, 0, 30}, 20.0f, 20.0f);
    IAgentView::ActionChar* bad = shooter->QueueAction(11);
    const float nan = NAN;
    bad->payload[0] = 8;
    memcpy(&bad->payload[1], &nan, sizeof(nan));
    bad->payload[2] = effect;
    memcpy(&bad->payload[3], &x, sizeof(x));
    memcpy(&bad->payload[4], &y, sizeof(y));
    TestLogLines log;
    IAgentView::CTrigger* t = shooter->LaunchProjectile(bad);
    ASSERT_NE(nullptr, t);
    EXPECT_TRUE(log.Saw(L"LaunchProjectile(agent 1): flight time"));
    EXPECT_TRUE(log.Saw(L"taken as 0"));
    EXPECT_NEAR(0.0f, t->FireTime() - (float)AvTriggerGetClock(), 1e-6f);
    shooter->FreeAction(bad);
}

TEST_F(QvAvCharCombat, StatChanges) {
    for (unsigned file : {9185u, 9182u})
        ASSERT_TRUE(TestMdlPutArchive(file, 0, Drawable().Bytes()));
    struct Case {
        unsigned stat;
        float amount;
        uint32_t flags;
        unsigned ghostFile;         // 0: none
        bool combat;
        float shownChange;          // of the stat's shown value
    };
    const Case cases[] = {
        {0, 0.2f, 0, 9185, false, 0.2f},
        {0, -0.2f, 1, 9185, false, 0.0f},    // quiet: the ghost only
        {1, 0.1f, 0, 9185, false, 0.1f},
        {1, -0.3f, 0, 9182, true, -0.3f},
        {1, 0.0f, 0, 0, false, 0.0f},
        {1, -0.3f, 1, 9182, true, 0.0f},
    };
    unsigned agent = 10;
    for (const Case& k : cases) {
        AvCombatView* view = Add(agent, {0, 0, 0});
        IAgentView::CCharData::Stat& stat = view->m_dataVisible.stats[k.stat];
        stat.value = stat.shown = 0.5f;
        const unsigned ghosts = AvGhostCount();
        IAgentView::EffectChar* e = view->QueueEffect(11);
        e->payload[1] = k.stat;
        memcpy(&e->payload[2], &k.amount, sizeof(float));
        memcpy(&e->payload[3], &k.amount, sizeof(float));
        e->payload[5] = k.flags;
        view->PlayStatEffect(e);
        EXPECT_NEAR(0.5f + k.shownChange, stat.shown, 1e-5f) << agent;
        EXPECT_EQ(k.combat, (view->m_charFlags & CHAR_VIEW_FLAG_COMBAT) != 0) << agent;
        EXPECT_EQ(k.combat, (view->m_charFlags & CHAR_VIEW_FLAG_HIT_FLASH) != 0) << agent;
        if (k.ghostFile) {
            ASSERT_EQ(ghosts + 1, AvGhostCount()) << agent;
            EXPECT_EQ(k.ghostFile, FileOf(AvGhostLive(ghosts))) << agent;
        } else {
            EXPECT_EQ(ghosts, AvGhostCount()) << agent;
        }
        AvEffectCharFree(e);
        ++agent;
    }
    // No such stat: logged.
    AvCombatView* view = Add(90, {0, 0, 0});
    IAgentView::EffectChar* e = view->QueueEffect(11);
    e->payload[1] = 7;
    TestLogLines log;
    view->PlayStatEffect(e);
    EXPECT_TRUE(log.Saw(L"no stat 7"));
    AvEffectCharFree(e);
}
