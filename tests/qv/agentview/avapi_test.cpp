// The feeding API of the character views: the payload words each wrapper
// queues with and without a view, the critical flag, the deferred
// procedures, the combo state, the character data writers with and without
// a view and what they tell the interface, the refusals of agent ids and
// values the server may send, and the forwarders without their views.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "engine/map/map.h"
#include "engine/map/mapparams.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avcharview.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avtrigger.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/pref/prapi.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"
#include "tests/support/testloginsrv.h"
#include "tests/qv/agentview/avtest.h"

namespace {

// Place writes m_position directly, so a test can put the view somewhere without any movement
// call. The class adds no state of its own to CCharView.
class AvApiView : public IAgentView::CCharView {
public:
    explicit AvApiView(unsigned agentId) : CCharView(agentId, 0x20000000u | 4000u, 1, 0) {}
    void Place(MathVec3 p) { m_position = p; }
};

// A broadcast as heard: the id and the three words of its record (or its
// two parameters).
struct AvApiHeard {
    // AvApiRecorder fills the words in the order of the message's record. Level and combo messages
    // carry two words and leave c at 0, so two records of one message compare equal exactly when
    // their used words do.
    unsigned msgId;
    uint32_t a, b, c;
    // EXPECT_EQ on two vectors compares their elements with this operator, so a difference in id,
    // word, order or length fails the test.
    bool operator==(const AvApiHeard& o) const { return msgId == o.msgId && a == o.a && b == o.b && c == o.c; }
};
// Filled by AvApiRecorder in order of arrival and cleared by SetUp. Tests compare the whole list,
// so an extra broadcast fails them as surely as a missing one; a test that goes on to a new step
// clears it first.
std::vector<AvApiHeard> s_avApiHeard;

// A frame procedure. The message id decides how p1 is read: as a pointer to a record for status,
// level and professions, as a plain value for combo. The words are copied out, so the list does
// not depend on how long the sender's record lives.
int AvApiRecorder(const FrameMsgHdr* hdr, uintptr_t p1, uintptr_t p2) {
    switch (hdr->msgId) {
        case AV_UI_CHAR_STATUS: {
            const AvCharStatusMessage* m = (const AvCharStatusMessage*)p1;
            s_avApiHeard.push_back({hdr->msgId, m->agentId, m->status, m->changed});
            return 1;
        }
        case AV_UI_CHAR_LEVEL: {
            const AvCharLevelMessage* m = (const AvCharLevelMessage*)p1;
            s_avApiHeard.push_back({hdr->msgId, m->agentId, m->level, 0});
            return 1;
        }
        case AV_UI_CHAR_PROFESSIONS: {
            const AvCharProfessionsMessage* m = (const AvCharProfessionsMessage*)p1;
            s_avApiHeard.push_back({hdr->msgId, m->agentId, m->primary, m->secondary});
            return 1;
        }
        // Here p1 is the agent id itself and p2 the combo state; reading p1 as a pointer, as in
        // the cases above, would dereference a small number.
        case AV_UI_CHAR_COMBO:
            s_avApiHeard.push_back({hdr->msgId, (uint32_t)p1, (uint32_t)p2, 0});
            return 1;
        default: return 0;
    }
}

// Gets one entry per run of AvApiProcedure, so its length tells how often the procedure has run.
std::vector<int> s_avApiCalls;
// Takes no argument and has no return value, so it can report its run only through the list above.
void AvApiProcedure() {
    s_avApiCalls.push_back(1);
}

// Copies the four bytes instead of converting the value: 0.75f gives 0x3F400000, where a cast to
// uint32_t would give 0. The queued words hold floats in this form, and memcpy avoids reading a
// float through a pointer of another type.
uint32_t AvApiBitsOf(float f) {
    uint32_t u;
    memcpy(&u, &f, 4);
    return u;
}

// The inverse of AvApiBitsOf, for checks that read a queued word back as a number, such as the
// -0.25 of a stat change.
float AvApiFloatOf(uint32_t u) {
    float f;
    memcpy(&f, &u, 4);
    return f;
}

// SetUp registers a view for agent 3 and none of the tests adds one for agent 7. The same call
// made with both ids therefore shows both paths of a wrapper.
const unsigned AV_API_VIEW = 3;     // an agent with a character view
const unsigned AV_API_NONE = 7;     // an agent without one

class QvAvApi : public ::testing::Test {
protected:
    // The steps build on each other: the map is loaded before the agent views start, and the
    // recorder listens before the view is added. The heard list is not cleared after that, so
    // tests that expect it empty or exact also rely on Add telling none of the four messages.
    void SetUp() override {
        AvTestResetSelection();
        s_avApiHeard.clear();
        s_avApiCalls.clear();
        PrefInitialize();
        // A failed ASSERT leaves SetUp at once and gtest then skips the test body, so no test runs
        // with m_view still null.
        ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));
        AgentViewInitialize();
        // Anchor and critical flag are not held by this fixture. Resetting the one and taking the
        // other keeps an earlier test's leftovers from holding back effects or marking the first
        // attack as critical.
        CharViewSetAnchor(0, 0);
        CharViewTakeCritical();
        m_root = FrameCreateRoot();
        const unsigned recorder = FrameCreate(m_root, 0, 0, AvApiRecorder, nullptr, L"AvApiRecorder");
        // The recorder registers for just the four messages it can decode. The casts give the
        // braced list a single element type, which the range loop needs to deduce it.
        for (unsigned msg : {(unsigned)AV_UI_CHAR_STATUS, (unsigned)AV_UI_CHAR_LEVEL, (unsigned)AV_UI_CHAR_PROFESSIONS,
                             (unsigned)AV_UI_CHAR_COMBO})
            FrameRegisterMessage(recorder, msg);
        m_view = Add(AV_API_VIEW);
    }
    // Closes in the reverse of SetUp's order: views first, then frames, then the map. The fixture
    // never deletes the views it made with new.
    void TearDown() override {
        AgentViewShutdown();
        FrameDestroy(m_root);
        FrameReleasePendingIds();
        MapClose();
        s_avApiHeard.clear();
    }
    // The agent's client side is prepared before its view is constructed, and the view gets its
    // position before it is registered. Agent 3 stands at (300, 100, 0). The check is an EXPECT
    // because gtest's ASSERT macros cannot be used in a function that returns a value.
    AvApiView* Add(unsigned agentId) {
        CharCliPrepareAgentView(agentId);
        AvApiView* view = new AvApiView(agentId);
        view->Place(MathVec3{100.0f * agentId, 100.0f, 0.0f});
        EXPECT_TRUE(ManagerRegisterView(view));
        return view;
    }
    // Records queued on any view and on the global sequence list.
    static unsigned Queued(IAgentView::CCharView* view) {
        // The sum covers the two queues of the view passed in; the sequence list is checked
        // separately through CharViewSequenceCount.
        return view->m_actionQueue.Count() + view->m_effectQueue.Count();
    }
    // As members, both helpers are constructed before SetUp runs and destroyed after TearDown, so
    // they cover all the start and shutdown calls between.
    TestDefaultArchive m_archive;
    EventTestContext m_context;
    unsigned m_root = 0;
    AvApiView* m_view = nullptr;
};

}  // namespace

// Each row is called twice, first for the agent with a view, then for the one without. The
// wrappers whose result is checked return the agent id in both cases, so that result does not tell
// whether anything was queued.
TEST_F(QvAvApi, ActionWrappersQueueTheirPayloadWords) {
    // All the numbers are different and are exact in binary, so two swapped words would show and
    // the bit patterns can be compared without tolerance.
    const MapPoint point = {12.5f, -7.25f, 3};
    const float seconds = 0.75f;
    // The payload need not follow the argument order. Kind 5 is called with 0xABCD, 4, 0x10 and
    // queues 0xABCD, 0x10, 4. Kind 11 puts its last argument, 0x1234, first, then the seconds, 66
    // and the three parts of the point. Kinds 3 and 21 leave word 1 at 0 and put their second
    // value in word 2.
    const struct {
        const char* name;
        std::function<void(unsigned)> call;
        unsigned kind;
        // Words a row does not list are zero by aggregate initialisation, so the loop below also
        // requires that unused payload words are queued as 0.
        uint32_t p[6];
    } rows[] = {
        {"0", [](unsigned a) { EXPECT_EQ(a, AgentViewCharQueueAction0(a)); }, 0, {}},
        {"1", [](unsigned a) { EXPECT_EQ(a, AgentViewCharQueueAction1(a)); }, 1, {}},
        {"2", [](unsigned a) { AgentViewCharQueueAction2(a); }, 2, {}},
        {"3", [](unsigned a) { AgentViewCharQueueAction3(a, 11, 2); }, 3, {11, 0, 2, 0}},
        {"5", [](unsigned a) { AgentViewCharQueueAction5(a, 0xABCD, 4, 0x10); }, 5, {0xABCD, 0x10, 4}},
        {"6", [](unsigned a) { AgentViewCharQueueAction6(a, 77, 3); }, 6, {77, 3}},
        {"7", [](unsigned a) { AgentViewCharQueueAction7(a, 0x5EED, 9); }, 7, {0x5EED, 9}},
        {"8", [](unsigned a) { AgentViewCharQueueAction8(a, 0x5EED, 12); }, 8, {0x5EED, 12}},
        {"9", [](unsigned a) { AgentViewCharQueueAction9(a, 1, 345); }, 9, {1, 345}},
        {"11", [&](unsigned a) { AgentViewCharQueueAction11(a, point, seconds, 66, 0x1234); }, 11,
         {0x1234, AvApiBitsOf(0.75f), 66, AvApiBitsOf(12.5f), AvApiBitsOf(-7.25f), 3}},
        {"12", [](unsigned a) { AgentViewCharQueueAction12(a, 0x1234, 5); }, 12, {0x1234, 5}},
        {"13", [](unsigned a) { AgentViewCharQueueAction13(a, 8); }, 13, {8}},
        {"15", [](unsigned a) { AgentViewCharQueueAction15(a); }, 15, {}},
        {"17", [](unsigned a) { EXPECT_EQ(a, AgentViewCharQueueAction17(a)); }, 17, {}},
        {"18", [](unsigned a) { EXPECT_EQ(a, AgentViewCharQueueAction18(a)); }, 18, {}},
        {"19", [](unsigned a) { AgentViewCharQueueAction19(a); }, 19, {}},
        {"21", [](unsigned a) { AgentViewCharQueueAction21(a, 11, 300); }, 21, {11, 0, 300, 0}},
        {"22", [](unsigned a) { EXPECT_EQ(a, AgentViewCharQueueAction22(a)); }, 22, {}},
        {"23", [](unsigned a) { AgentViewCharQueueAction23(a); }, 23, {}},
        {"24", [](unsigned a) { AgentViewCharQueueAction24(a, 2.5f); }, 24, {AvApiBitsOf(2.5f)}},
        {"25", [](unsigned a) { AgentViewCharQueueAction25(a, 11, 301); }, 25, {11, 301}},
        {"27", [](unsigned a) { AgentViewCharQueueAction27(a, 1); }, 27, {1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.call(AV_API_VIEW);
        // The queue is flushed after each row, so the tail is the record this row queued. The
        // ASSERT stops the test before a null pointer is read.
        IAgentView::ActionChar* action = m_view->m_actionQueue.Tail();
        ASSERT_TRUE(action);
        EXPECT_EQ(row.kind, action->code);
        EXPECT_EQ(AV_API_VIEW, action->agentId);
        for (unsigned i = 0; i < 6; ++i)
            EXPECT_EQ(row.p[i], action->payload[i]) << "P" << i;
        // The anchor the kind opens (this view) or closes.
        unsigned kind = 0, agent = 0;
        CharViewGetAnchor(&kind, &agent);
        // The anchor is not reset between rows. A kind that neither opens nor closes one finds
        // whatever the rows before it left, which is why that third case has no check.
        if (CharActionAnchorRule(row.kind) == CHAR_ANCHOR_OPENS) {
            EXPECT_EQ(row.kind, kind);
            EXPECT_EQ(AV_API_VIEW, agent);
        } else if (CharActionAnchorRule(row.kind) == CHAR_ANCHOR_CLOSES) {
            EXPECT_EQ(0u, agent);
        }
        // Empties the queue for the next row, and lets the check after the second call expect
        // exactly 0 records on the view.
        m_view->FlushActions();

        // Without a view: nothing anywhere.
        const unsigned sequence = CharViewSequenceCount();
        // The call for agent 7 must leave the sequence count as it was just before and must not
        // end up on agent 3's view either.
        row.call(AV_API_NONE);
        EXPECT_EQ(sequence, CharViewSequenceCount());
        EXPECT_EQ(0u, Queued(m_view));
    }
}

// Works like the action test, but here exactly one record must be waiting. SetUp left no anchor,
// so this also shows that effects on a character view are queued even when no action anchors them.
TEST_F(QvAvApi, EffectWrappersQueueTheirPayloadWords) {
    const struct {
        const char* name;
        std::function<void(unsigned)> call;
        unsigned kind;
        uint32_t e[2];
    } rows[] = {
        {"0", [](unsigned a) { AgentViewCharQueueEffect0(a, 14, 1); }, 0, {14, 1}},
        {"1", [](unsigned a) { AgentViewCharQueueEffect1(a); }, 1, {}},
        {"3", [](unsigned a) { AgentViewCharNotifyTriggers(a, 2); }, 3, {2}},
        {"4", [](unsigned a) { AgentViewCharQueueEffect4(a, 250); }, 4, {250}},
        {"5", [](unsigned a) { AgentViewCharQueueEffect5(a, 2, 99); }, 5, {2, 99}},
        {"7", [](unsigned a) { AgentViewCharQueueEffect7(a, 11, 3); }, 7, {11, 3}},
        {"8", [](unsigned a) { AgentViewCharQueueEffect8(a, 3); }, 8, {3}},
        {"9", [](unsigned a) { AgentViewCharQueueEffect9(a, 11, 40); }, 9, {11, 40}},
        {"13", [](unsigned a) { AgentViewCharQueueEffect13(a, 0, 1234); }, 13, {0, 1234}},
        {"19", [](unsigned a) { AgentViewCharQueueEffect19(a, 0.4f); }, 19, {AvApiBitsOf(0.4f)}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.call(AV_API_VIEW);
        ASSERT_EQ(1u, m_view->m_effectQueue.Count());
        IAgentView::EffectChar* effect = m_view->m_effectQueue.Tail();
        EXPECT_EQ(row.kind, effect->code);
        EXPECT_EQ(AV_API_VIEW, effect->agentId);
        EXPECT_EQ(row.e[0], effect->payload[0]);
        EXPECT_EQ(row.e[1], effect->payload[1]);
        // Removes the record without playing it. The next row expects a count of 1 and the check
        // below expects 0, so a record left behind would fail both.
        AvEffectCharFree(effect);
        row.call(AV_API_NONE);
        EXPECT_EQ(0u, Queued(m_view));
    }
}

// The ground effect goes to the null view: at once without an anchor;
// anchored it waits with the point, the plane's 16 bits, the seconds (at
// most 255) and the team colour packed into E4.
TEST_F(QvAvApi, GroundEffectOnTheNullView) {
    IAgentView::CCharView* null = CharViewNull();
    ASSERT_TRUE(null);
    // The plane number needs more than 16 bits on purpose: only its low part, 0x2345, may reach
    // the packed word.
    const MapPoint point = {40.0f, -20.0f, 0x12345};
    // SetUp cleared the anchor, so this effect has no action to wait for and leaves nothing in the
    // queue.
    AgentViewQueueEffect10(point, 9, 0, 5, 2);
    EXPECT_TRUE(null->m_effectQueue.IsEmpty());

    // Action 0 opens an anchor, and the effect queued next must point to exactly this action
    // record.
    AgentViewCharQueueAction0(AV_API_VIEW);
    AgentViewQueueEffect10(point, 9, 0, 300, 0x107);
    ASSERT_EQ(1u, null->m_effectQueue.Count());
    IAgentView::EffectChar* effect = null->m_effectQueue.Head();
    EXPECT_EQ(m_view->m_actionQueue.Tail(), effect->anchor);
    EXPECT_EQ(10u, effect->code);
    EXPECT_EQ(9u, effect->payload[0]);
    EXPECT_EQ(0u, effect->payload[1]);
    EXPECT_EQ(40.0f, AvApiFloatOf(effect->payload[2]));
    EXPECT_EQ(-20.0f, AvApiFloatOf(effect->payload[3]));
    // From the low end: 0x12345 keeps its low 16 bits, 0x2345; 300 seconds is capped at 255, 0xFF;
    // and of 0x107 only 0x07 is left for the top byte. Without the cap or the cut, the high bits
    // would spill into the neighbouring field.
    EXPECT_EQ(0x07FF2345u, effect->payload[4]);
    // An unanchored one plays at once even behind an anchored one.
    CharViewSetAnchor(0, 0);
    // The count stays 1 and the head is the same record, so the immediate effect neither joins the
    // queue nor sets off the one still waiting for its action.
    AgentViewQueueEffect10(point, 9, 0, 1, 1);
    EXPECT_EQ(1u, null->m_effectQueue.Count());
    EXPECT_EQ(effect, null->m_effectQueue.Head());
}

TEST_F(QvAvApi, CriticalFlagGoesToTheNextAttackOrSkillOnly) {
    // The flag is set once and two attacks follow. The first takes it into payload word 3 and
    // clears it, so the second carries 0.
    AgentViewSetCritical(AV_API_VIEW);
    AgentViewCharQueueAction3(AV_API_VIEW, 11, 0);
    AgentViewCharQueueAction3(AV_API_VIEW, 11, 0);
    ASSERT_EQ(2u, m_view->m_actionQueue.Count());
    EXPECT_EQ(1u, m_view->m_actionQueue.Head()->payload[3]);
    EXPECT_EQ(0u, m_view->m_actionQueue.Tail()->payload[3]);

    // Kinds between keep it for the skill.
    AgentViewSetCritical(AV_API_VIEW);
    // Action 22 is neither attack nor skill and must not use up the flag; the skill after it still
    // gets the 1.
    AgentViewCharQueueAction22(AV_API_VIEW);
    AgentViewCharQueueAction21(AV_API_VIEW, 11, 300);
    EXPECT_EQ(1u, m_view->m_actionQueue.Tail()->payload[3]);

    // An agent without a view sets nothing.
    AgentViewSetCritical(AV_API_NONE);
    // The call before named an agent without a view. If it set the flag regardless, this skill of
    // agent 3 would wrongly carry it.
    AgentViewCharQueueAction21(AV_API_VIEW, 11, 300);
    EXPECT_EQ(0u, m_view->m_actionQueue.Tail()->payload[3]);
}

TEST_F(QvAvApi, RunAfterActionsWaitsOnlyForQueuedActions) {
    // With no action queued the procedure runs before the call returns, so the list already holds
    // one entry on the next line.
    AgentViewRunAfterActions(AvApiProcedure);
    EXPECT_EQ(std::vector<int>{1}, s_avApiCalls);

    AgentViewCharQueueAction2(AV_API_VIEW);
    // Now an action is waiting, so the count must stay at one until FlushActions plays the queue
    // and runs the procedure.
    AgentViewRunAfterActions(AvApiProcedure);
    EXPECT_EQ(std::vector<int>{1}, s_avApiCalls);
    m_view->FlushActions();
    EXPECT_EQ((std::vector<int>{1, 1}), s_avApiCalls);
    // The waiting procedure must not leave an entry behind on the sequence list once it has run.
    EXPECT_EQ(0u, CharViewSequenceCount());
}

TEST_F(QvAvApi, ComboStateReplacesTheQueuedOneAndZeroIsAtOnce) {
    // After the three calls the queue holds effect 4, then state 2. The record for state 1 is
    // removed, and the new state goes to the tail instead of taking over the old place in front of
    // effect 4.
    AgentViewCharNotifyTriggers(AV_API_VIEW, 1);
    AgentViewCharQueueEffect4(AV_API_VIEW, 10);
    AgentViewCharNotifyTriggers(AV_API_VIEW, 2);
    ASSERT_EQ(2u, m_view->m_effectQueue.Count());
    EXPECT_EQ(4u, m_view->m_effectQueue.Head()->code);
    EXPECT_EQ(3u, m_view->m_effectQueue.Tail()->code);
    EXPECT_EQ(2u, m_view->m_effectQueue.Tail()->payload[0]);
    EXPECT_TRUE(s_avApiHeard.empty());

    // Set by hand so that the change to 0 can be seen; a state already at 0 would pass the check
    // below even if nothing were written.
    m_view->m_comboState = 3;
    // Zero does not wait: it drops the queued state 2, writes the view's state and is broadcast
    // during the call. Effect 4, which has nothing to do with it, must stay queued.
    AgentViewCharNotifyTriggers(AV_API_VIEW, 0);
    EXPECT_EQ(0u, m_view->m_comboState);
    ASSERT_EQ(1u, m_view->m_effectQueue.Count());
    EXPECT_EQ(4u, m_view->m_effectQueue.Head()->code);
    EXPECT_EQ((std::vector<AvApiHeard>{{AV_UI_CHAR_COMBO, AV_API_VIEW, 0, 0}}), s_avApiHeard);

    s_avApiHeard.clear();
    AgentViewCharNotifyTriggers(AV_API_NONE, 0);
    EXPECT_TRUE(s_avApiHeard.empty());
}

// Stat writers: through the view the record changes now and the effect
// carries the change; without one the record alone changes.
TEST_F(QvAvApi, StatWritersWithAndWithoutAView) {
    // Points into the view's own record, so the later checks read what each writer changed without
    // fetching it again.
    const IAgentView::CCharData* viewData = m_view->m_data;
    ASSERT_TRUE(viewData);
    const unsigned v = AV_API_VIEW, n = AV_API_NONE;

    // The shown health goes from 1.0 to 0.75 during the call. Payload word 1 holds the change
    // asked for and word 2 the part already applied to the record; here both are -0.25.
    AgentViewSetStatAnimated(v, 11, -0.25f, 300, 0);
    EXPECT_FLOAT_EQ(0.75f, viewData->stats[AV_CHAR_STAT_HEALTH].shown);
    IAgentView::EffectChar* e = m_view->m_effectQueue.Tail();
    ASSERT_TRUE(e);
    EXPECT_EQ(2u, e->code);
    EXPECT_EQ(11u, e->payload[0]);
    EXPECT_EQ(-0.25f, AvApiFloatOf(e->payload[1]));
    EXPECT_EQ(-0.25f, AvApiFloatOf(e->payload[2]));
    EXPECT_EQ(300u, e->payload[3]);
    EXPECT_EQ(0u, e->payload[4]);
    // With flag 0x2 the record keeps its 0.75. Word 2 is therefore 0, while the flag travels along
    // in word 4.
    AgentViewSetStatAnimated(v, 11, -0.25f, 300, 0x2);     // shown only by the effect
    EXPECT_FLOAT_EQ(0.75f, viewData->stats[AV_CHAR_STAT_HEALTH].shown);
    EXPECT_EQ(0.0f, AvApiFloatOf(m_view->m_effectQueue.Tail()->payload[2]));
    EXPECT_EQ(0x2u, m_view->m_effectQueue.Tail()->payload[4]);

    // Without a view there is no effect to carry the change, so 1.0 - 0.5 must be in the record as
    // soon as the call returns. The pointer fetched next is used for all later checks on agent 7.
    AgentViewSetStatAnimated(n, 11, -0.5f, 0, 0);
    const IAgentView::CCharData* data = CharDataFind(n);
    ASSERT_TRUE(data);
    EXPECT_FLOAT_EQ(0.5f, data->stats[AV_CHAR_STAT_HEALTH].shown);
    AgentViewSetStatAnimated(n, 11, -0.5f, 0, 0x2);
    EXPECT_FLOAT_EQ(0.5f, data->stats[AV_CHAR_STAT_HEALTH].shown);

    // Flag 0x1 works differently on the two paths. With a view the energy still drops to 0.5; for
    // agent 7 the same call leaves it at 1.0 and only the later call with flags 0 lowers it.
    AgentViewSetStatAnimatedB(v, 11, AV_CHAR_STAT_ENERGY, -0.5f, 77, 0x1);
    EXPECT_FLOAT_EQ(0.5f, viewData->stats[AV_CHAR_STAT_ENERGY].shown);     // no flag test with a view
    e = m_view->m_effectQueue.Tail();
    EXPECT_EQ(11u, e->code);
    const uint32_t expectedB[6] = {11, AV_CHAR_STAT_ENERGY, AvApiBitsOf(-0.5f), AvApiBitsOf(-0.5f), 77, 0x1};
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(expectedB[i], e->payload[i]) << "E" << i;
    AgentViewSetStatAnimatedB(n, 11, AV_CHAR_STAT_ENERGY, -0.5f, 77, 0x1);
    EXPECT_FLOAT_EQ(1.0f, data->stats[AV_CHAR_STAT_ENERGY].shown);
    AgentViewSetStatAnimatedB(n, 11, AV_CHAR_STAT_ENERGY, -0.5f, 77, 0);
    EXPECT_FLOAT_EQ(0.5f, data->stats[AV_CHAR_STAT_ENERGY].shown);

    // Writes value and valueRate, a pair kept apart from shown and shownRate; AgentViewSetStatRate
    // further down writes shownRate.
    AgentViewSetStatPair(v, AV_CHAR_STAT_HEALTH, 0.6f, 0.01f);
    EXPECT_FLOAT_EQ(0.6f, viewData->stats[AV_CHAR_STAT_HEALTH].value);
    EXPECT_FLOAT_EQ(0.01f, viewData->stats[AV_CHAR_STAT_HEALTH].valueRate);
    EXPECT_EQ(12u, m_view->m_effectQueue.Tail()->code);
    AgentViewSetStatPair(n, AV_CHAR_STAT_HEALTH, 0.6f, 0.01f);
    EXPECT_FLOAT_EQ(0.6f, data->stats[AV_CHAR_STAT_HEALTH].value);
    EXPECT_FLOAT_EQ(0.01f, data->stats[AV_CHAR_STAT_HEALTH].valueRate);

    // The count is remembered because AgentViewSetStatValue must queue nothing: it writes the
    // record and the view's visible copy directly.
    const unsigned effects = m_view->m_effectQueue.Count();
    AgentViewSetStatValue(v, AV_CHAR_STAT_ENERGY, 0.3f);
    EXPECT_FLOAT_EQ(0.3f, viewData->stats[AV_CHAR_STAT_ENERGY].value);
    EXPECT_FLOAT_EQ(0.3f, m_view->m_dataVisible.stats[AV_CHAR_STAT_ENERGY].value);
    EXPECT_EQ(effects, m_view->m_effectQueue.Count());
    AgentViewSetStatValue(n, AV_CHAR_STAT_ENERGY, 0.3f);
    EXPECT_FLOAT_EQ(0.3f, data->stats[AV_CHAR_STAT_ENERGY].value);

    AgentViewSetStatRate(v, AV_CHAR_STAT_ENERGY, 0.2f);
    EXPECT_FLOAT_EQ(0.2f, viewData->stats[AV_CHAR_STAT_ENERGY].shownRate);
    EXPECT_EQ(15u, m_view->m_effectQueue.Tail()->code);
    AgentViewSetStatRate(n, AV_CHAR_STAT_ENERGY, 0.2f);
    EXPECT_FLOAT_EQ(0.2f, data->stats[AV_CHAR_STAT_ENERGY].shownRate);

    AgentViewSetStatWord(v, AV_CHAR_STAT_HEALTH, 480);
    EXPECT_EQ(480u, viewData->stats[AV_CHAR_STAT_HEALTH].maximum);
    EXPECT_EQ(14u, m_view->m_effectQueue.Tail()->code);
    EXPECT_EQ(480u, m_view->m_effectQueue.Tail()->payload[1]);
    // Without a view: the missing points stay (100 to 150 at 0.5: 100/150);
    // a dead character keeps its fractions.
    AgentViewSetStatWord(n, AV_CHAR_STAT_HEALTH, 100);
    // At a maximum of 100 and 0.5 shown, 50 points are missing. With 150 the same 50 are missing,
    // which leaves 100 of 150, about 0.667; keeping the fraction would have left 0.5.
    AgentViewSetStatWord(n, AV_CHAR_STAT_HEALTH, 150);
    EXPECT_EQ(150u, data->stats[AV_CHAR_STAT_HEALTH].maximum);
    EXPECT_NEAR(100.0f / 150.0f, data->stats[AV_CHAR_STAT_HEALTH].shown, 1e-6f);
    AgentViewSetSummaryFlags(n, CHAR_STATUS_DEAD);
    AgentViewSetStatWord(n, AV_CHAR_STAT_ENERGY, 40);
    // The value was 0.3 and stays so. Keeping the missing points would have changed it: 0.3 of 40
    // leaves 28 missing, and 52 of 80 is 0.65.
    AgentViewSetStatWord(n, AV_CHAR_STAT_ENERGY, 80);
    EXPECT_EQ(80u, data->stats[AV_CHAR_STAT_ENERGY].maximum);
    EXPECT_FLOAT_EQ(0.3f, data->stats[AV_CHAR_STAT_ENERGY].value);

    AgentViewSetEnergy(v, AV_CHAR_STAT_ENERGY, 0.1f);
    EXPECT_EQ(16u, m_view->m_effectQueue.Tail()->code);
    // Takes the dead bit off again, so the energy write is tested on a living character.
    AgentViewSetSummaryFlags(n, 0);
    AgentViewSetEnergy(n, AV_CHAR_STAT_ENERGY, 0.1f);
    EXPECT_FLOAT_EQ(0.1f, data->stats[AV_CHAR_STAT_ENERGY].shown);

    // A stat past the two is logged, nothing queued or written.
    TestLogLines log;
    // Index 2 is the first one out of range. The count shows that the refused write queued nothing
    // on the view.
    const unsigned before = m_view->m_effectQueue.Count();
    AgentViewSetStatValue(v, 2, 0.5f);
    AgentViewSetStatWord(n, 5, 10);
    EXPECT_EQ(before, m_view->m_effectQueue.Count());
    EXPECT_TRUE(log.Saw(L"AgentViewSetStatValue(agent 3, stat 2): no such stat"));
    EXPECT_TRUE(log.Saw(L"AgentViewSetStatWord(agent 7, stat 5): no such stat"));
}

// The summary writers: what the record, the view's copy and the interface
// learn, with and without a view.
TEST_F(QvAvApi, SummaryWritersWithAndWithoutAView) {
    const unsigned v = AV_API_VIEW, n = AV_API_NONE;
    // Professions do not go through the effect queue: record, visible copy and interface all have
    // them when the call returns, with or without a view.
    AgentViewSetProfessions(v, 2, 5);
    AgentViewSetProfessions(n, 3, 0);
    EXPECT_EQ(2u, m_view->m_dataVisible.professions[0]);
    EXPECT_EQ(5u, m_view->m_data->professions[1]);
    EXPECT_EQ(3u, CharDataGetProfession(n, 0));
    EXPECT_EQ((std::vector<AvApiHeard>{{AV_UI_CHAR_PROFESSIONS, v, 2, 5}, {AV_UI_CHAR_PROFESSIONS, n, 3, 0}}),
              s_avApiHeard);

    // The level: with a view the effect shows it (and tells); quietly both
    // copies at once.
    s_avApiHeard.clear();
    AgentViewSetSummaryByte4(v, 12);
    EXPECT_EQ(12u, m_view->m_data->level);
    // 255 is the level before one has been set. The record already has 12, but the visible copy
    // keeps 255 until effect 6 plays in FlushActions.
    EXPECT_EQ(255u, m_view->m_dataVisible.level);
    EXPECT_EQ(6u, m_view->m_effectQueue.Tail()->code);
    EXPECT_TRUE(s_avApiHeard.empty());
    m_view->FlushActions();
    EXPECT_EQ(12u, m_view->m_dataVisible.level);
    // Quiet means without the effect, not without the message: the list below still expects a
    // broadcast for level 13.
    AgentViewSetSummaryByte4Quiet(v, 13);
    EXPECT_EQ(13u, m_view->m_dataVisible.level);
    AgentViewSetSummaryByte4(n, 20);
    AgentViewSetSummaryByte4Quiet(n, 21);
    EXPECT_EQ(21u, CharDataGetLevel(n));
    EXPECT_EQ((std::vector<AvApiHeard>{{AV_UI_CHAR_LEVEL, v, 12, 0},
                                       {AV_UI_CHAR_LEVEL, v, 13, 0},
                                       {AV_UI_CHAR_LEVEL, n, 20, 0},
                                       {AV_UI_CHAR_LEVEL, n, 21, 0}}),
              s_avApiHeard);

    AgentViewSetTeamColor(v, 4);
    AgentViewSetTeamColor(n, 5);
    EXPECT_EQ(4u, m_view->m_dataVisible.teamColor);
    EXPECT_EQ(5u, CharDataFind(n)->teamColor);
    AgentViewSetSummaryByte7(v, 2);
    AgentViewSetSummaryByte7(n, 3);
    EXPECT_EQ(2u, m_view->m_dataVisible.poseVariant);
    EXPECT_EQ(3u, CharDataFind(n)->poseVariant);
    AgentViewSetSummaryWord(v, 40);
    AgentViewSetSummaryWord(n, 41);
    // Unlike AgentViewSetSummaryWord, this writer does not fall back to the bare record, so agent
    // 7 keeps 41.
    AgentViewCharSetSummaryWord(n, 42);      // nothing without a view
    EXPECT_EQ(40u, m_view->m_dataVisible.guild);
    EXPECT_EQ(41u, CharDataFind(n)->guild);
    AgentViewCharSetSummaryWord(v, 43);
    EXPECT_EQ(43u, m_view->m_data->guild);
    EXPECT_EQ(43u, m_view->m_dataVisible.guild);

    // Level and guild go back to their unset values, 255 and 0, while the pose variant keeps the 3
    // written above.
    AgentViewClearSummary(n);
    EXPECT_EQ(255u, CharDataGetLevel(n));
    EXPECT_EQ(0u, CharDataFind(n)->guild);
    EXPECT_EQ(3u, CharDataFind(n)->poseVariant);     // kept
}

// The status word: through the view an effect (17 or 18), nothing told
// yet; without a view the first writer always tells, the second only a
// change of a told bit.
TEST_F(QvAvApi, SummaryFlagsTellTheInterfaceWithoutAView) {
    const unsigned v = AV_API_VIEW, n = AV_API_NONE;
    AgentViewSetSummaryFlags(v, 0x1000);
    AgentViewSetSummaryFlagsNotify(v, 0x1002);
    EXPECT_EQ(0x1002u, m_view->m_data->status);
    // The interface reads the status word, not the view's drawing flags.
    EXPECT_EQ(0x1002u, AgentViewGetFlags(v));
    ASSERT_EQ(2u, m_view->m_effectQueue.Count());
    EXPECT_EQ(17u, m_view->m_effectQueue.Head()->code);
    EXPECT_EQ(18u, m_view->m_effectQueue.Tail()->code);
    // The effect carries the complete new status word, not just the bit 0x2 that differs from the
    // previous write.
    EXPECT_EQ(0x1002u, m_view->m_effectQueue.Tail()->payload[0]);
    EXPECT_TRUE(s_avApiHeard.empty());

    AgentViewSetSummaryFlags(n, 0x1);
    AgentViewSetSummaryFlags(n, 0x1);
    // Bit 0x1 is not among the told bits, so the message reports status 0. Its changed word is the
    // full mask, even for the second, identical write.
    const AvApiHeard always = {AV_UI_CHAR_STATUS, n, 0, CHAR_STATUS_UI_BITS};
    EXPECT_EQ((std::vector<AvApiHeard>{always, always}), s_avApiHeard);

    s_avApiHeard.clear();
    AgentViewSetSummaryFlagsNotify(n, 0x1);                  // unchanged
    AgentViewSetSummaryFlagsNotify(n, 0x5);                  // 0x4 is not told
    EXPECT_TRUE(s_avApiHeard.empty());
    EXPECT_EQ(0x5u, CharDataGetStatus(n));
    // From 0x5 to 0x15 only bit 0x10 changes. The message contains that bit alone in both words;
    // 0x1 and 0x4 are masked out of the status. The repeat on the next line changes nothing and is
    // not told.
    AgentViewSetSummaryFlagsNotify(n, 0x15);                 // dead
    AgentViewSetSummaryFlagsNotify(n, 0x15);
    EXPECT_EQ((std::vector<AvApiHeard>{{AV_UI_CHAR_STATUS, n, 0x10, 0x10}}), s_avApiHeard);
    const IAgentView::CCharData* data = CharDataFind(n);
    // Setting the dead bit also clears stats in the record, here the shown health and the energy's
    // shown rate.
    EXPECT_EQ(0.0f, data->stats[AV_CHAR_STAT_HEALTH].shown);
    EXPECT_EQ(0.0f, data->stats[AV_CHAR_STAT_ENERGY].shownRate);
}

// Agent ids and values from the server that the writers and the view
// operations cannot use: a warning, nothing changed.
TEST_F(QvAvApi, RefusedAgentsAndValues) {
    TestLogLines log;
    // The agent id is what these calls get wrong: each must be refused for the id 0, before a
    // record is created or a message sent.
    AgentViewSetStatAnimated(0, 1, -0.5f, 0, 0);
    AgentViewSetStatAnimatedB(0, 1, 0, -0.5f, 0, 0);
    AgentViewSetStatPair(0, 0, 0.5f, 0.0f);
    AgentViewSetStatValue(0, 0, 0.5f);
    AgentViewSetStatWord(0, 0, 100);
    AgentViewSetStatRate(0, 0, 1.0f);
    AgentViewSetSummaryFlags(0, 0x10);
    AgentViewSetSummaryFlagsNotify(0, 0x10);
    AgentViewSetProfessions(0, 1, 2);
    AgentViewSetTeamColor(0, 3);
    AgentViewSetSummaryByte7(0, 1);
    for (const wchar_t* what :
         {L"AgentViewSetStatAnimated(agent 0)", L"AgentViewSetStatAnimatedB(agent 0)", L"AgentViewSetStatPair(agent 0)",
          L"AgentViewSetStatValue(agent 0)", L"AgentViewSetStatWord(agent 0)", L"AgentViewSetStatRate(agent 0)",
          L"AgentViewSetSummaryFlags(agent 0)", L"AgentViewSetSummaryFlagsNotify(agent 0)",
          L"AgentViewSetProfessions(agent 0)", L"AgentViewSetTeamColor(agent 0)", L"AgentViewSetSummaryByte7(agent 0)"})
        EXPECT_TRUE(log.Saw(what)) << what;
    EXPECT_TRUE(s_avApiHeard.empty());
    // A refused write must not create a record for agent 0 as a side effect.
    EXPECT_EQ(nullptr, CharDataFind(0));

    // Equipment and transformations need the view.
    AgentViewCharQueueAction9(AV_API_NONE, 0, 12);
    AgentViewCharQueueAction27(AV_API_NONE, 1);
    AgentViewCharBeginTransform(AV_API_NONE, 0x20000005);
    AgentViewCharEndTransform(0);
    AgentViewCharSetSpeedModifier(AV_API_NONE, 1.5f, 1.0f);
    EXPECT_TRUE(log.Saw(L"Action 9 (agent 7, 0, 12): no character view"));
    EXPECT_TRUE(log.Saw(L"Action 27 (agent 7, 1, 0): no character view"));
    EXPECT_TRUE(log.Saw(L"AgentViewCharBeginTransform(agent 7): no character view"));
    EXPECT_TRUE(log.Saw(L"AgentViewCharEndTransform(agent 0): no character view"));
    EXPECT_TRUE(log.Saw(L"AgentViewCharSetSpeedModifier(agent 7): no character view"));

    // The attack speed: zero, negative and non-finite are refused, the old
    // values kept.
    const float interval = m_view->m_attackInterval, modifier = m_view->m_attackModifier;
    // Each row spoils one value and keeps the other usable, so neither check can hide behind the
    // other. NaN has its own rows because every ordered comparison with it is false, and a plain
    // test for zero or less would let it through.
    const struct { float interval, modifier; } refused[] = {
        {0.0f, 1.0f}, {-1.0f, 1.0f}, {NAN, 1.0f}, {INFINITY, 1.0f},
        {1.5f, 0.0f}, {1.5f, -0.5f}, {1.5f, NAN}, {1.5f, -INFINITY},
    };
    for (const auto& r : refused) {
        // A new log for each row, so a line from an earlier refusal cannot satisfy this row's
        // check.
        TestLogLines step;
        AgentViewCharSetSpeedModifier(AV_API_VIEW, r.interval, r.modifier);
        EXPECT_TRUE(step.Saw(L"refused")) << r.interval << " " << r.modifier;
        EXPECT_EQ(interval, m_view->m_attackInterval);
        EXPECT_EQ(modifier, m_view->m_attackModifier);
    }
    TestLogLines accepted;
    // The counterpart to the table: a usable pair must not be logged as refused.
    AgentViewCharSetSpeedModifier(AV_API_VIEW, 1.5f, 0.75f);
    EXPECT_FALSE(accepted.Saw(L"refused"));
}

// The gadget and item forwarders without their views: the ones that need a
// view warn, the others note; the getters answer 0.
TEST_F(QvAvApi, ForwardersWithoutTheirViews) {
    TestLogLines log;
    const MapPoint point = {1.0f, 2.0f, 0};
    AgentViewGadgetPlayAnim(AV_API_NONE, 0x21);
    // Agent 3 does have a view, but a character view. The forwarder must look at the kind of view
    // and report that there is no gadget view.
    AgentViewGadgetSetFlag(AV_API_VIEW, true);
    AgentViewGadgetLaunch(AV_API_NONE);
    AgentViewGadgetQueueAction15(AV_API_NONE, point, 1.0f, 2, 3);
    AgentViewGadgetQueueAction14(AV_API_NONE, 3, 4);
    EXPECT_EQ(0u, AgentViewGetGadgetDef(AV_API_NONE));
    AgentViewSetAssignedItem(AV_API_NONE, 4);
    AgentViewSetItemOwner(AV_API_NONE, AV_API_VIEW);
    AgentViewDestroyItemView(AV_API_VIEW);
    EXPECT_EQ(0u, AgentViewGetAssignedItem(AV_API_NONE));
    log.Saw(L"");
    for (const wchar_t* what : {L"AgentViewGadgetPlayAnim(agent 7, 0x21): no gadget view",
                                L"AgentViewGadgetSetFlag(agent 3, 1): no gadget view",
                                L"AgentViewGadgetLaunch(agent 7): no gadget view",
                                L"AgentViewGadgetQueueAction15(agent 7, key 3): no gadget view",
                                L"AgentViewGadgetQueueAction14(agent 7, key 3): no gadget view",
                                L"AgentViewGetGadgetDef(agent 7): no gadget view",
                                L"AgentViewSetAssignedItem(agent 7, assigned 4): no item view",
                                L"AgentViewSetItemOwner(agent 7, owner 3): no item view",
                                L"AgentViewDestroyItemView(agent 3): no item view"})
        EXPECT_TRUE(log.Saw(what)) << what;

    // Both handles start non-null and are never dereferenced. Finding them null afterwards proves
    // that the call wrote both outputs although the agent has no view.
    HModel first = reinterpret_cast<HModel>((uintptr_t)1), second = first;
    AgentViewGetCharModels(AV_API_NONE, &first, &second);
    EXPECT_EQ(nullptr, first);
    EXPECT_EQ(nullptr, second);
}
