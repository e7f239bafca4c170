// The character views' queued actions and effects: anchors, waiting on the
// view's triggers, the sideline queue and the global sequence list with its
// callbacks, the service of a late or congested queue, the flush, the
// dispatch bound, and the trigger type table.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "engine/map/map.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avcharview.h"
#include "qv/agentview/avitem.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avtrigger.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/pref/prapi.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"
#include "tests/support/testloginsrv.h"
#include "tests/qv/agentview/avtest.h"

namespace {

// A character view placed by hand (its agent is not in the agent engine,
// so the base update leaves the position alone).
class AvCharActionView : public IAgentView::CCharView {
public:
    // Only the agent id and the allegiance vary between the tests; the other two constructor
    // arguments are the same for each view made here.
    explicit AvCharActionView(unsigned agentId, unsigned allegiance = 1)
        : CCharView(agentId, 0x20000000u | 4000u, allegiance, 0) {}
    // Writes the position member directly, so no movement or trigger comes with it.
    void Place(MathVec3 p) { m_position = p; }
};

// One message as the recorder got it. For most, a and b are the two raw parameters cut to 32 bits;
// for 0x10000014 they are the agent id and level copied out of the record.
struct AvCharActionHeard {
    unsigned msgId;
    uint32_t a, b;
};
// Static because the recorder is a plain function without a context pointer; SetUp clears it so
// that a test sees only its own messages.
std::vector<AvCharActionHeard> s_avCharActionHeard;

// Frame procedure that logs the three messages SetUp registers it for. It returns 0 for any other
// message and 1 for the ones it logs.
int AvCharActionRecorder(const FrameMsgHdr* hdr, uintptr_t p1, uintptr_t p2) {
    if (hdr->msgId != 0x1000000A && hdr->msgId != 0x10000014 && hdr->msgId != 0x10000026)
        return 0;
    if (hdr->msgId == 0x10000014) {     // level: a record valid during the call
        // p1 points to a record here, so its fields are copied now; keeping the pointer would
        // leave it dangling once the call returns.
        const AvCharLevelMessage* m = (const AvCharLevelMessage*)p1;
        s_avCharActionHeard.push_back({hdr->msgId, m->agentId, m->level});
    } else {
        s_avCharActionHeard.push_back({hdr->msgId, (uint32_t)p1, (uint32_t)p2});
    }
    return 1;
}

// Order in which the callbacks ran: A adds 1 and B adds 2, so {1, 2, 1} reads as A, B, A.
std::vector<int> s_avCharActionCalls;
void AvCharActionCallbackA() {
    s_avCharActionCalls.push_back(1);
}
void AvCharActionCallbackB() {
    s_avCharActionCalls.push_back(2);
}

// Counts lines, not occurrences: a line holding the text twice adds one. This lets a test tell
// "logged once" from "logged on each update", which Saw alone cannot.
unsigned AvCharActionCount(TestLogLines& log, const wchar_t* text) {
    log.Saw(L"");
    unsigned n = 0;
    for (const std::wstring& line : log.lines)
        if (line.find(text) != std::wstring::npos)
            ++n;
    return n;
}

class QvAvCharAction : public ::testing::Test {
protected:
    // The map is loaded before the agent views start, and the recorder is registered before a test
    // adds its first view, so that no message of a test is missed.
    void SetUp() override {
        AvTestResetSelection();
        s_avCharActionHeard.clear();
        s_avCharActionCalls.clear();
        PrefInitialize();
        ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));
        AgentViewInitialize();
        m_root = FrameCreateRoot();
        const unsigned recorder = FrameCreate(m_root, 0, 0, AvCharActionRecorder, nullptr, L"AvCharActionRecorder");
        for (unsigned msg : {0x1000000Au, 0x10000014u, 0x10000026u})
            FrameRegisterMessage(recorder, msg);
    }
    // Takes things down in the reverse order: the agent views first, while the frames and the map
    // they may use still exist, then the frame tree, then the map.
    void TearDown() override {
        AgentViewShutdown();
        FrameDestroy(m_root);
        FrameReleasePendingIds();
        MapClose();
        s_avCharActionHeard.clear();
    }
    // Makes and registers a view, with the client's entry prepared before the constructor runs.
    // Agent 1 stands at x = 100 and agent 2 at x = 200, so no two views share a place. The tests
    // never delete the returned pointer.
    AvCharActionView* Add(unsigned agentId, unsigned allegiance = 1) {
        CharCliPrepareAgentView(agentId);     // the character client's entry
        AvCharActionView* view = new AvCharActionView(agentId, allegiance);
        view->Place(MathVec3{100.0f * agentId, 100.0f, 0.0f});
        EXPECT_TRUE(ManagerRegisterView(view));
        return view;
    }
    // Queues an effect that sets m_comboState to value when it plays. The payload can be filled in
    // after queueing because effects play only at a later update or flush.
    static IAgentView::EffectChar* Combo(IAgentView::CCharView* view, uint32_t value) {
        IAgentView::EffectChar* e = view->QueueEffect(3);
        e->payload[0] = value;
        return e;
    }
    // The same for an effect that sets m_dataVisible.level; playing it also sends message
    // 0x10000014.
    static IAgentView::EffectChar* Level(IAgentView::CCharView* view, uint32_t value) {
        IAgentView::EffectChar* e = view->QueueEffect(6);
        e->payload[0] = value;
        return e;
    }
    TestDefaultArchive m_archive;       // the effects' and the bar's files
    EventTestContext m_context;
    unsigned m_root = 0;
};

}  // namespace

// Checks both columns of the type table: whether a flush fires or cancels a pending trigger of the
// type, and which bit stands for the type.
TEST_F(QvAvCharAction, TriggerTypeTable) {
    const unsigned fired[] = {0, 1, 6, 7, 8, 13, 14, 16, 21};
    const unsigned cancelled[] = {2, 3, 4, 5, 9, 10, 15, 18, 19};
    for (unsigned t : fired)
        EXPECT_TRUE(AvTriggerFiresOnFlush(t)) << t;
    for (unsigned t : cancelled)
        EXPECT_FALSE(AvTriggerFiresOnFlush(t)) << t;
    EXPECT_EQ(0x40u, AvTriggerTypeBit(3));
    EXPECT_EQ(0x80u, AvTriggerTypeBit(10));
    EXPECT_EQ(0x100u, AvTriggerTypeBit(4));
    EXPECT_EQ(0x200u, AvTriggerTypeBit(5));
    // 0x43F is bits 0 to 5 plus bit 10. Starting from it makes a trigger type fail if it reuses
    // one of those, as well as if two types share a bit.
    uint32_t seen = 0x43F;      // the animation table's bits and the wait bit
    for (unsigned t = 0; t < TRIGGER_TYPES; ++t) {
        const uint32_t bit = AvTriggerTypeBit(t);
        EXPECT_EQ(1, __builtin_popcount(bit)) << t;
        EXPECT_EQ(0u, seen & bit) << t;
        seen |= bit;
    }
    TestLogLines log;
    // TRIGGER_TYPES is the first value past the table: it gives no bit and a log line, not a read
    // beyond the end.
    EXPECT_EQ(0u, AvTriggerTypeBit(TRIGGER_TYPES));
    EXPECT_TRUE(log.Saw(L"no such trigger type"));
}

TEST_F(QvAvCharAction, AnchorsOpenCloseAndKeep) {
    AvCharActionView* a = Add(1);
    AvCharActionView* b = Add(2);
    // Each action kind with what it does to the open anchor: become it, clear it, or leave it as
    // it was.
    struct { unsigned kind; unsigned rule; } kinds[] = {
        {0, CHAR_ANCHOR_OPENS}, {1, CHAR_ANCHOR_OPENS}, {11, CHAR_ANCHOR_OPENS}, {12, CHAR_ANCHOR_OPENS},
        {17, CHAR_ANCHOR_OPENS}, {18, CHAR_ANCHOR_OPENS}, {22, CHAR_ANCHOR_OPENS}, {3, CHAR_ANCHOR_CLOSES},
        {5, CHAR_ANCHOR_CLOSES}, {9, CHAR_ANCHOR_CLOSES}, {13, CHAR_ANCHOR_CLOSES}, {21, CHAR_ANCHOR_CLOSES},
        {25, CHAR_ANCHOR_CLOSES}, {27, CHAR_ANCHOR_CLOSES}, {2, CHAR_ANCHOR_KEEPS}, {19, CHAR_ANCHOR_KEEPS},
        {23, CHAR_ANCHOR_KEEPS}, {24, CHAR_ANCHOR_KEEPS},
    };
    for (const auto& k : kinds) {
        // Drops the anchor left by the round before, so each kind starts from the same state.
        CharViewSetAnchor(0, 0);
        // Kind 0 opens an anchor first; without it, a kind that keeps the anchor and one that
        // closes it would both give null.
        IAgentView::ActionChar* opener = a->QueueAction(0);
        IAgentView::ActionChar* action = a->QueueAction(k.kind);
        IAgentView::EffectChar* effect = Combo(b, 1);
        // Opening gives the new action, keeping gives the earlier opener, and closing gives no
        // anchor. For kind 0 the two actions are of one kind but are still different objects.
        IAgentView::ActionChar* expected =
            k.rule == CHAR_ANCHOR_OPENS ? action : k.rule == CHAR_ANCHOR_KEEPS ? opener : nullptr;
        EXPECT_EQ(expected, effect->anchor) << "kind " << k.kind;
        EXPECT_EQ(k.rule, CharActionAnchorRule(k.kind)) << k.kind;
        // Empties both views before the next round, so that no action or effect of this kind is
        // left to wait in front of the next one.
        a->FlushActions();
        b->FlushActions();
    }
    // Two openers of one kind: effects after the second wait for the second.
    IAgentView::ActionChar* first = a->QueueAction(17);
    IAgentView::EffectChar* early = Combo(b, 1);
    IAgentView::ActionChar* second = a->QueueAction(17);
    IAgentView::EffectChar* late = Combo(b, 2);
    EXPECT_EQ(first, early->anchor);
    EXPECT_EQ(second, late->anchor);
    // No open anchor: the effect plays at its view's next update.
    a->FlushActions();
    b->FlushActions();
    CharViewSetAnchor(0, 0);
    Combo(b, 3);
    // The effects with 1 and 2 played in queue order, so 2 remains; the effect with 3 is queued
    // but not yet played.
    EXPECT_EQ(2u, b->m_comboState);     // the flush played the others
    AgentViewUpdate(0.01f);
    EXPECT_EQ(3u, b->m_comboState);
}

// An effect without an anchor must not overtake an anchored one ahead of it in the same view's
// queue, or the level would change before the blow lands.
TEST_F(QvAvCharAction, DamageAfterAMeleeActionWaitsForTheImpactInQueueOrder) {
    AvCharActionView* attacker = Add(1);
    AvCharActionView* target = Add(2);
    attacker->QueueAction(0);
    Combo(target, 2);                   // anchored to the blow
    CharViewSetAnchor(0, 0);
    Level(target, 9);                   // not anchored, but queued behind
    AgentViewUpdate(0.01f);             // the blow waits on a melee impact
    EXPECT_TRUE(attacker->m_triggerBits & CHAR_TRIGGER_BIT_WAIT);
    // The waiting action has moved from the main queue to the sideline queue.
    EXPECT_EQ(1u, attacker->m_actionSidelineQueue.Count());
    EXPECT_EQ(0u, target->m_comboState);
    // 255 is the level the view shows before any level effect has played.
    EXPECT_EQ(255u, target->m_dataVisible.level);
    EXPECT_TRUE(s_avCharActionHeard.empty());
    AgentViewUpdate(0.01f);             // melee impact, then the impact
    EXPECT_EQ(2u, target->m_comboState);
    EXPECT_EQ(9u, target->m_dataVisible.level);
    ASSERT_EQ(2u, s_avCharActionHeard.size());
    // The message order proves the effects' order: the combo message first, then the level
    // message, whose b is the 9 copied from the record.
    EXPECT_EQ(0x1000000Au, s_avCharActionHeard[0].msgId);
    EXPECT_EQ(0x10000014u, s_avCharActionHeard[1].msgId);
    EXPECT_EQ(9u, s_avCharActionHeard[1].b);
    EXPECT_FALSE(attacker->m_triggerBits & CHAR_TRIGGER_BIT_WAIT);
    EXPECT_TRUE(attacker->m_actionSidelineQueue.IsEmpty());
    EXPECT_EQ(0u, CharViewSequenceCount());
}

TEST_F(QvAvCharAction, ArrivalActionMakesItsTriggerAndIsReleasedAtTheNextUpdate) {
    AvCharActionView* shooter = Add(1);
    AvCharActionView* target = Add(2);
    IAgentView::ActionChar* arrival = shooter->QueueAction(12);
    arrival->payload[0] = 77;
    Combo(target, 3);
    // Only the action counts; the effect queued after it has no entry in the sequence list.
    EXPECT_EQ(1u, CharViewSequenceCount());
    AgentViewUpdate(0.01f);
    // Sidelined, out of the sequence list, waiting on a new arrival trigger.
    EXPECT_EQ(0u, CharViewSequenceCount());
    // The same object is moved between the queues, not copied, so pointers to it, such as an
    // effect's anchor, still hold.
    EXPECT_EQ(arrival, shooter->m_actionSidelineQueue.Head());
    IAgentView::CTrigger* trigger = shooter->FindPendingTrigger(TRIGGER_TYPE_PROJECTILE_ARRIVAL);
    ASSERT_NE(nullptr, trigger);
    // The action's payload[0] became the value of the trigger it made.
    EXPECT_EQ(77u, trigger->value);
    EXPECT_EQ(0u, target->m_comboState);
    AgentViewUpdate(0.01f);
    EXPECT_EQ(3u, target->m_comboState);
    EXPECT_TRUE(shooter->m_actionSidelineQueue.IsEmpty());
    EXPECT_EQ(nullptr, shooter->FindPendingTrigger(TRIGGER_TYPE_PROJECTILE_ARRIVAL));
}

// A callback takes its place in the sequence list behind the actions queued so far, and runs when
// it reaches the front.
TEST_F(QvAvCharAction, CallbacksRunWhenTheActionsBeforeThemAreDone) {
    AgentViewRunAfterActions(AvCharActionCallbackA);       // nothing queued: at once
    EXPECT_EQ(std::vector<int>{1}, s_avCharActionCalls);
    AvCharActionView* a = Add(1);
    IAgentView::ActionChar* arrival = a->QueueAction(12);
    arrival->payload[0] = 5;
    AgentViewRunAfterActions(AvCharActionCallbackB);
    a->QueueAction(24);
    AgentViewRunAfterActions(AvCharActionCallbackA);
    // Two actions and two callbacks, each with an entry of its own. The first callback never
    // entered the list, as it ran at once.
    EXPECT_EQ(4u, CharViewSequenceCount());
    AgentViewUpdate(0.01f);     // 12 leaves the list (B runs), 24 is played (A runs)
    EXPECT_EQ((std::vector<int>{1, 2, 1}), s_avCharActionCalls);
    EXPECT_EQ(0u, CharViewSequenceCount());
}

TEST_F(QvAvCharAction, CongestionIsLoggedOnceAndTheQueueGoesOn) {
    AvCharActionView* a = Add(1);
    // A melee impact far ahead keeps the blow waiting.
    a->CreateViewTrigger(100.0f, TRIGGER_TYPE_MELEE_IMPACT, 0, nullptr);
    a->QueueAction(0);
    // Cannot be played while the action before it waits, so both stay in the sequence list.
    a->QueueAction(2);
    TestLogLines log;
    float t = 0.0f;
    // Thirteen updates, to t = 6.5. The checks run only up to 5.5, which leaves the exact frame of
    // the service near 6 s open.
    while (t < 6.05f) {
        AgentViewUpdate(0.5f);
        t += 0.5f;
        if (t < 6.0f) {
            EXPECT_EQ(0u, AvCharActionCount(log, L"ActionChar queue congestion")) << t;
            EXPECT_EQ(2u, CharViewSequenceCount()) << t;
        }
    }
    AgentViewUpdate(0.1f);      // 6.6 s: the head is more than 6 s old
    AgentViewUpdate(0.1f);
    AgentViewUpdate(0.1f);
    // Three more updates ran after the limit was passed; a count of one shows that the line is not
    // repeated on each of them.
    EXPECT_EQ(1u, AvCharActionCount(log, L"ActionChar queue congestion"));
    EXPECT_TRUE(a->m_actionQueue.IsEmpty());
    EXPECT_TRUE(a->m_actionSidelineQueue.IsEmpty());
    EXPECT_EQ(0u, CharViewSequenceCount());
}

// Flushing the acting view alone must also play the effects its actions hold back on other views.
TEST_F(QvAvCharAction, FlushPlaysEveryAnchoredEffectAndEmptiesTheLists) {
    AvCharActionView* a = Add(1);
    AvCharActionView* b = Add(2);
    a->QueueAction(0);
    Combo(b, 1);
    a->QueueAction(1);
    Level(b, 30);
    a->QueueAction(24);
    AgentViewUpdate(0.01f);             // the blow waits; the rest waits behind
    a->CreateViewTrigger(50.0f, TRIGGER_TYPE_IDLE_VARIATION, 0, nullptr);
    a->CreateViewTrigger(50.0f, TRIGGER_TYPE_PICKUP_DONE, 0, nullptr);
    IAgentView* picked = ItemViewCreate(40, 0);     // an item agent 1 is picking up
    ASSERT_TRUE(ManagerRegisterView(picked));
    ItemViewPickUp(picked, 1);
    // Taken after the pick-up has begun, so the later comparison covers the triggers made above as
    // well.
    const unsigned queued = AvTriggerCount();
    TestLogLines log;
    // Only a is flushed and no update follows, so b's combo of 1 and level of 30 can come only
    // from the release of their anchors.
    a->FlushActions();
    EXPECT_TRUE(a->m_actionQueue.IsEmpty());
    EXPECT_TRUE(a->m_actionSidelineQueue.IsEmpty());
    EXPECT_TRUE(a->m_triggerList.IsEmpty());
    EXPECT_EQ(1u, b->m_comboState);
    EXPECT_EQ(30u, b->m_dataVisible.level);
    EXPECT_TRUE(b->m_effectQueue.IsEmpty());
    EXPECT_GT(queued, AvTriggerCount());
    EXPECT_EQ(nullptr, ManagerFindAgent(40));      // the pick-up's end fired, not cancelled
    EXPECT_EQ(0u, ItemViewPickUpCount());
    EXPECT_EQ(0u, CharViewSequenceCount());
}

TEST_F(QvAvCharAction, DispatchStopsAtItsBoundAndGoesOnNextFrame) {
    AvCharActionView* a = Add(1);
    // 620 lies between one and two times the bound of 500, so the work takes exactly two frames:
    // 500 actions, then the remaining 120.
    for (unsigned i = 0; i < 620; ++i)
        a->QueueAction(24);
    TestLogLines log;
    AssertCapture capture;
    AgentViewUpdate(0.01f);
    // Reaching the bound is an ordinary, logged event and must not raise an assertion.
    EXPECT_EQ(0u, capture.count());
    EXPECT_TRUE(log.Saw(L"ActionChar dispatch of agent 1 stopped after 500 rounds"));
    EXPECT_EQ(120u, a->m_actionQueue.Count());
    AgentViewUpdate(0.01f);
    EXPECT_TRUE(a->m_actionQueue.IsEmpty());
}

// The null view stands in for agent 0: it takes actions and effects like any other view, but has
// neither a model nor character data.
TEST_F(QvAvCharAction, NullViewQueuesWithoutModelOrData) {
    IAgentView::CCharView* null = CharViewNull();
    ASSERT_NE(nullptr, null);
    EXPECT_EQ(nullptr, null->Model());
    EXPECT_EQ(nullptr, null->m_data);
    EXPECT_EQ(nullptr, CharDataFind(0));
    IAgentView::ActionChar* arrival = null->QueueAction(12);
    arrival->payload[0] = 42;
    IAgentView::EffectChar* effect = Combo(null, 2);
    EXPECT_EQ(nullptr, effect->anchor);         // agent 0 anchors nothing
    // The gadget view's arrival frees the action of its key only.
    IAgentView::CCharView::ReleaseNullViewAction(41);
    // Key 41 does not match the action's payload of 42, so the action stays; the call with 42
    // removes it, along with its sequence entry.
    EXPECT_EQ(arrival, null->m_actionQueue.Head());
    IAgentView::CCharView::ReleaseNullViewAction(42);
    EXPECT_TRUE(null->m_actionQueue.IsEmpty());
    EXPECT_EQ(0u, CharViewSequenceCount());
    // Never updated: its effects play when it is flushed.
    EXPECT_EQ(0u, null->m_comboState);
    CharViewFlushNull();
    EXPECT_EQ(2u, null->m_comboState);
}

// One stuck action must not hold up the global list for good: when the whole sequence is too old,
// all views are flushed.
TEST_F(QvAvCharAction, CongestedSequenceFlushesEveryView) {
    AvCharActionView* a = Add(1);
    a->CreateViewTrigger(100.0f, TRIGGER_TYPE_ATTACK_END, 0, nullptr);
    a->QueueAction(1);      // waits on the end of an attack far ahead
    // Updates do not serve the null view, so this action stays in the sequence list until
    // something flushes or releases it.
    IAgentView::ActionChar* arrival = CharViewNull()->QueueAction(12);
    arrival->payload[0] = 9;
    EXPECT_FALSE(CharViewSequenceCongested());
    TestLogLines log;
    // 31 seconds in all, well short of the attack end at 100 s, so that trigger cannot be what
    // empties the queues.
    for (int i = 0; i < 31; ++i)
        AgentViewUpdate(1.0f);
    EXPECT_TRUE(log.Saw(L"Sequence queue congestion"));
    EXPECT_EQ(0u, CharViewSequenceCount());
    // The flush reaches the null view too, not only the registered ones.
    EXPECT_TRUE(CharViewNull()->m_actionQueue.IsEmpty());
    EXPECT_TRUE(a->m_actionSidelineQueue.IsEmpty());
}
