// The layer around the views: the partition and its rectangle queries, the
// frame's model collection, initialization and shutdown, the focus on an
// agent or a marker, the getters' character-data fallbacks and the create
// functions.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <vector>

#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "engine/map/map.h"
#include "engine/map/mapquery.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avchardata.h"
#include "qv/agentview/avitem.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avmap.h"
#include "qv/agentview/avselect.h"
#include "qv/char/cli/charcliint.h"
#include "qv/mission/cli/missioncli.h"
#include "support/testloginsrv.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"
#include "tests/qv/agentview/avtest.h"

namespace {

// One message as the recorder saw it. The words are copies of the payload as raw 32-bit values,
// floats included as their bit patterns, so a test can read them after the sender's structure is
// gone.
struct AvLayerHeard {
    unsigned msgId;
    std::vector<uint32_t> words;
};
// Filled by AvLayerRecorder in order of arrival. The frame procedure is a plain function without
// access to the fixture, so the list is file-wide; SetUp and TearDown clear it, and a test that
// counts from a midpoint clears it itself.
std::vector<AvLayerHeard> s_avLayerHeard;

// The meaning of param1 depends on the message: for the marker message it points to an
// AvMarkerMessage, unpacked into five words, while for the other two it is the value itself,
// stored as a single word. The result is 1 for what was recorded and 0 for the rest.
int AvLayerRecorder(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    if (hdr->msgId == AV_UI_FOCUS_MARKER) {
        const AvMarkerMessage* m = (const AvMarkerMessage*)param1;
        uint32_t x, y;
        // Copies the bits instead of converting: a cast would turn 100.0f into the integer 100,
        // and the test that copies the word back into a float would read a different number.
        memcpy(&x, &m->x, 4);
        memcpy(&y, &m->y, 4);
        s_avLayerHeard.push_back({hdr->msgId, {m->markerId, x, y, m->word2, m->word3}});
        return 1;
    }
    if (hdr->msgId == AV_UI_VIEW_DESTROYED || hdr->msgId == AV_UI_FOCUS_CHANGED) {
        s_avLayerHeard.push_back({hdr->msgId, {(uint32_t)param1}});
        return 1;
    }
    return 0;
}

// Makes the comparison independent of the order in which chunks are visited. Sorting keeps
// duplicates, so an agent reported twice still fails the test.
std::vector<unsigned> AvLayerSorted(const TArray<unsigned>& agents) {
    std::vector<unsigned> v(agents.begin(), agents.end());
    std::sort(v.begin(), v.end());
    return v;
}

// Gives each test a frame root with the recorder listening, and afterwards returns the manager,
// the partition and the character data, which outlive the fixture, to an empty state.
class QvAvLayer : public ::testing::Test {
protected:
    void SetUp() override {
        AvTestResetSelection();
        s_avLayerHeard.clear();
        m_root = FrameCreateRoot();
        const unsigned recorder = FrameCreate(m_root, 0, 0, AvLayerRecorder, nullptr, L"AvLayerRecorder");
        const unsigned messages[] = {AV_UI_VIEW_DESTROYED, AV_UI_FOCUS_CHANGED, AV_UI_FOCUS_MARKER};
        for (unsigned msg : messages)
            FrameRegisterMessage(recorder, msg);
    }
    void TearDown() override {
        // The views go while the partition and the recorder's frame still exist. Messages sent
        // during these steps would land in s_avLayerHeard, so that list is cleared last.
        ManagerRemoveAllViews();
        ManagerPartitionDestroy();
        // Focus, camera flag and reference point belong to the manager, not to a view, so removing
        // the views would not be enough to undo what the focus test sets.
        ManagerSetFocus(0, 0);
        ManagerClearFlags(MANAGER_FLAG_NOT_PLAYER_CAMERA);
        ManagerSetReferencePoint(MathVec3{0, 0, 0});
        CharDataClearAll();
        FrameDestroy(m_root);
        FrameReleasePendingIds();
        s_avLayerHeard.clear();
    }
    // The tests never delete the view themselves; removal goes through the manager. The check is
    // an EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
    AvTestView* Add(unsigned agentId, unsigned type, MathVec3 position, float radius = 20.0f) {
        AvTestView* view = new AvTestView(agentId, type, position, radius);
        EXPECT_TRUE(ManagerRegisterView(view));
        return view;
    }
    TestDefaultArchive m_archive;       // the item and gadget views' models
    EventTestContext m_context;
    unsigned m_root = 0;
};

}  // namespace

TEST_F(QvAvLayer, RectangleQueriesTakeEachViewOnceAndFollowMoves) {
    ManagerPartitionCreate(MapRect{0, 0, 7680, 7680});     // 10 x 10 chunks of 768
    AvTestView* a = Add(1, AGENT_VIEW_TYPE_CHAR, {100, 100, 0});
    // With radius 50 the view spans x 718 to 818, on both sides of the edge at 768, so more than
    // one chunk can hold it. The queries below must still name agent 2 once.
    Add(2, AGENT_VIEW_TYPE_CHAR, {768, 1000, 0}, 50);       // across a chunk edge
    Add(3, AGENT_VIEW_TYPE_CHAR, {5000, 5000, 0});
    Add(4, AGENT_VIEW_TYPE_ITEM, {150, 150, 0});
    // Rectangle and mask must both match. Agent 3 at 5000 is missing from the first case because
    // of its place, and from the last because it is a character, although that rectangle surrounds
    // it.
    struct { PartitionRect rect; unsigned mask; std::vector<unsigned> agents; } cases[] = {
        {{0, 0, 1600, 1600}, AGENT_VIEW_TYPE_CHAR, {1, 2}},
        {{0, 0, 1600, 1600}, AGENT_VIEW_TYPE_ITEM, {4}},
        {{0, 0, 7680, 7680}, 0xFFFFFFFFu, {1, 2, 3, 4}},
        {{4500, 4500, 5500, 5500}, AGENT_VIEW_TYPE_ITEM, {}},
    };
    for (auto& c : cases) {
        TArray<unsigned> agents;
        AgentViewCollectVisible(c.rect, c.mask, &agents);
        EXPECT_EQ(c.agents, AvLayerSorted(agents)) << c.rect.x1 << " " << c.mask;
    }
    // The frame's update places a moved view again.
    a->Place({6000, 6000, 0}, 20, 100);
    ManagerUpdateViews(0.1f);
    TArray<unsigned> agents;
    // Both queries are needed: the first shows that the old place has let go of agent 1 while
    // agent 2 stays, the second that 6000, 6000 now has it.
    AgentViewCollectVisible({0, 0, 1600, 1600}, AGENT_VIEW_TYPE_CHAR, &agents);
    EXPECT_EQ(std::vector<unsigned>{2}, AvLayerSorted(agents));
    // The array is reused, so the 2 from the last query is dropped first and cannot count in the
    // next result.
    agents.Truncate(0);
    AgentViewCollectVisible({5500, 5500, 6500, 6500}, AGENT_VIEW_TYPE_CHAR, &agents);
    EXPECT_EQ(std::vector<unsigned>{1}, AvLayerSorted(agents));
}

TEST_F(QvAvLayer, CollectionAsksEveryViewAndCullsWhatNoChunkShows) {
    ManagerPartitionCreate(MapRect{0, 0, 7680, 7680});
    AvTestView* character = Add(1, AGENT_VIEW_TYPE_CHAR, {100, 100, 0});
    AvTestView* gadget = Add(2, AGENT_VIEW_TYPE_GADGET, {200, 100, 0});
    TArray<HGrModel> render;
    // The test views offer no models, so both counts stay 0; the collected counters show that each
    // view was asked once all the same.
    EXPECT_EQ(0u, ManagerCollectModels(0.02f, &render));
    EXPECT_EQ(0u, render.Count());
    EXPECT_EQ(1, character->collected);
    EXPECT_EQ(1, gadget->collected);
    // Culled is what this frame's visibility query did not reach.
    EXPECT_EQ(!ManagerIsVisibleThisFrame(character), character->lastCulled);
    // Compared with the manager's own answer instead of a fixed value, because the test sets up no
    // camera that would decide what is visible.
    EXPECT_EQ(!ManagerIsVisibleThisFrame(gadget), gadget->lastCulled);
}

TEST_F(QvAvLayer, InitializeReadsTheMapAndShutdownRemovesEverything) {
    ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));
    // The kind reads 2 before initialization and again after shutdown; in between it has to follow
    // MissionCliGetMap.
    EXPECT_EQ(2u, AvMapGetKind());
    AgentViewInitialize();
    MapRect rect;
    MapGetRect(&rect);
    EXPECT_EQ(rect.x1, AvMapGetRect().x1);
    EXPECT_EQ(MissionCliGetMap(), AvMapGetKind());
    // Taken from the loaded map's rectangle, so the view and the 20 by 20 query around it do not
    // depend on the map's size. This test creates no partition itself: the query works on what
    // AgentViewInitialize set up.
    const MathVec3 centre = {(rect.x0 + rect.x1) / 2, (rect.y0 + rect.y1) / 2, 0};
    Add(7, AGENT_VIEW_TYPE_GADGET, centre);
    // Level 12 gives the last check its meaning: 255 is what an agent without a record reads, so
    // seeing 255 after shutdown proves the record is gone.
    CharDataGet(7)->level = 12;
    TArray<unsigned> agents;
    AgentViewCollectVisible({centre.x - 10, centre.y - 10, centre.x + 10, centre.y + 10}, 0xFFFFFFFFu, &agents);
    EXPECT_EQ(std::vector<unsigned>{7}, AvLayerSorted(agents));
    AgentViewShutdown();
    EXPECT_EQ(0u, ManagerTableCount());
    EXPECT_EQ(2u, AvMapGetKind());
    EXPECT_EQ(255u, AgentViewGetLevel(7));  // the character data went too
    MapClose();
}

TEST_F(QvAvLayer, FocusOnAnAgentAndOnAMarker) {
    Add(5, AGENT_VIEW_TYPE_GADGET, {100, 100, 0});
    AgentViewSetSelectedAgent(5);
    EXPECT_EQ(5u, AgentViewGetSelectedAgent());
    EXPECT_TRUE(ManagerTestFlags(MANAGER_FLAG_NOT_PLAYER_CAMERA));  // not the player's own
    ASSERT_EQ(1u, s_avLayerHeard.size());
    EXPECT_EQ(AV_UI_FOCUS_CHANGED, s_avLayerHeard[0].msgId);
    EXPECT_EQ(5u, s_avLayerHeard[0].words[0]);
    // A focus agent without a view reads as none.
    AgentViewSetSelectedAgent(9);
    EXPECT_EQ(0u, AgentViewGetSelectedAgent());
    // The manager keeps the raw id 9 while AgentViewGetSelectedAgent answers 0, so the two getters
    // are not interchangeable.
    EXPECT_EQ(9u, ManagerGetFocusAgent());

    // A marker the character client does not hold changes nothing.
    s_avLayerHeard.clear();
    TestLogLines log;
    AgentViewSetMarker(3);
    EXPECT_TRUE(log.Saw(L"AgentViewSetMarker(marker 3): no such marker"));
    EXPECT_EQ(9u, ManagerGetFocusAgent());
    EXPECT_TRUE(s_avLayerHeard.empty());

    // The marker as the character client keeps it: x, y, plane, 0.
    std::vector<MapMarker>& markers = CharCliGetContext()->markers;
    // Four entries put the marker at index 3, so its index and its markerId agree.
    markers.resize(4);
    markers[3].markerId = 3;
    const float at[2] = {100.0f, 200.0f};
    // The location holds floats as raw bits. Only the first 8 bytes, x and y, are written; the
    // rest stays as resize made it.
    memcpy(markers[3].location, at, sizeof at);
    AgentViewSetMarker(3);
    // A marker takes the focus away from the agent: the focus agent drops from 9 to 0 and the
    // manager value becomes the marker id.
    EXPECT_EQ(0u, ManagerGetFocusAgent());
    EXPECT_EQ(3u, AgentViewGetManagerValue());
    EXPECT_EQ(100.0f, ManagerGetReferencePoint().x);
    EXPECT_EQ(200.0f, ManagerGetReferencePoint().y);
    // Exactly one message: a separate AV_UI_FOCUS_CHANGED for letting go of agent 9 would also be
    // recorded and make it two.
    ASSERT_EQ(1u, s_avLayerHeard.size());
    float x, y;
    memcpy(&x, &s_avLayerHeard[0].words[1], 4);
    memcpy(&y, &s_avLayerHeard[0].words[2], 4);
    EXPECT_EQ(3u, s_avLayerHeard[0].words[0]);
    EXPECT_EQ(100.0f, x);
    EXPECT_EQ(200.0f, y);
    // The list belongs to the character client's context, which TearDown does not touch, so the
    // test empties it.
    markers.clear();
}

TEST_F(QvAvLayer, GettersFallBackToTheCharacterData) {
    // Neither view nor data.
    EXPECT_EQ(255u, AgentViewGetLevel(11));
    EXPECT_EQ(7u, AgentViewGetAllegiance(11));
    EXPECT_EQ(0u, AgentViewGetPlayerId(11));
    EXPECT_FALSE(AgentViewIsKnown(11));
    // Starting at 9 shows that the getter writes both zeros itself and does not merely leave its
    // outputs alone.
    unsigned primary = 9, secondary = 9;
    AgentViewGetProfessions(11, &primary, &secondary);
    EXPECT_EQ(0u, primary);
    EXPECT_EQ(0u, secondary);
    AvStatRecord stat;
    AgentViewGetStat(11, &stat);
    // Without any data a stat reads as full, fraction 1, but with a maximum of 0.
    EXPECT_EQ(1.0f, stat.fraction);
    EXPECT_EQ(0u, stat.maximum);

    IAgentView::CCharData* data = CharDataGet(11);
    ASSERT_NE(nullptr, data);
    EXPECT_FALSE(AgentViewIsKnown(11));     // level still 255
    data->level = 20;
    data->professions[0] = 3;
    data->professions[1] = 5;
    // After the leading 0 come rate, value, shown and maximum, as the checks below bear out. For
    // health the fraction is the lower of 0.8 and 0.6; energy starts at -0.25 to try the lower
    // bound.
    data->stats[AV_CHAR_STAT_HEALTH] = {0.0f, -0.5f, 0.8f, 0.6f, 480};
    data->stats[AV_CHAR_STAT_ENERGY] = {0.0f, 0.0f, -0.25f, 1.0f, 30};
    EXPECT_EQ(20u, AgentViewGetLevel(11));
    EXPECT_TRUE(AgentViewIsKnown(11));
    AgentViewGetProfessions(11, &primary, &secondary);
    EXPECT_EQ(3u, primary);
    EXPECT_EQ(5u, secondary);
    AgentViewGetStat(11, &stat);
    EXPECT_FLOAT_EQ(0.6f, stat.fraction);   // the lower of value and shown
    EXPECT_EQ(480u, stat.maximum);
    EXPECT_EQ(-0.5f, stat.rate);
    EXPECT_FLOAT_EQ(0.8f, stat.value);
    // This getter reads the energy record here: the lower of -0.25 and 1.0 is -0.25, which is
    // raised to 0 in both fraction and value.
    AgentViewGetStatFull(11, &stat);
    EXPECT_EQ(0.0f, stat.fraction);         // not below 0
    EXPECT_EQ(0.0f, stat.value);
    // Death overrides the stored numbers on reading: fraction and rate become 0 and value 1,
    // although the record still holds 0.6, -0.5 and 0.8. The maximum passes through unchanged.
    data->status = CHAR_STATUS_DEAD;
    AgentViewGetStat(11, &stat);
    EXPECT_EQ(0.0f, stat.fraction);
    EXPECT_EQ(0.0f, stat.rate);
    EXPECT_EQ(1.0f, stat.value);
    EXPECT_EQ(480u, stat.maximum);
    EXPECT_EQ(CHAR_STATUS_DEAD, stat.flags);
    EXPECT_EQ(CHAR_STATUS_DEAD, AgentViewGetFlags(11));
    // The frame advances the stats by their rates, within 0..1.
    data->status = 0;
    CharDataAdvanceAll(1.0f);
    // 0.6 - 0.5 * 1.0 gives 0.1, subject to rounding; the second step would reach -0.4 and is held
    // at exactly 0, hence the exact comparison there.
    EXPECT_FLOAT_EQ(0.1f, data->stats[AV_CHAR_STAT_HEALTH].shown);
    CharDataAdvanceAll(1.0f);
    EXPECT_EQ(0.0f, data->stats[AV_CHAR_STAT_HEALTH].shown);
    // Records are kept only for usable agent ids.
    EXPECT_EQ(nullptr, CharDataGet(0));
    // The limit is exclusive: the id equal to it is refused just like 0.
    EXPECT_EQ(nullptr, CharDataGet(AGENT_ID_LIMIT));
}

TEST_F(QvAvLayer, CreateAndDestroyFunctions) {
    // An item view replaces any earlier view of its agent.
    Add(6, AGENT_VIEW_TYPE_GADGET, {0, 0, 0});
    {
        TestLogLines log;
        AgentViewCreateItemView(6, 44);
        // 512 is AGENT_VIEW_TYPE_GADGET in decimal, the type of the view that had to give way.
        EXPECT_TRUE(log.Saw(L"Agentview type 512 replaced by item"));
        ASSERT_NE(nullptr, ItemViewFind(6));
        EXPECT_EQ(44u, ItemViewFind(6)->m_itemId);
    }
    // A gadget view over an existing view asserts and changes nothing.
    AvTestView* item = Add(8, AGENT_VIEW_TYPE_ITEM, {0, 0, 0});
    {
        AssertCapture capture;
        EXPECT_EQ(0, AgentViewCreateGadgetView(8, 1));
        EXPECT_TRUE(capture.saw("!ManagerFindAgent(agent)"));
        // The pointer comparison proves that the item view itself survived, not merely that some
        // view exists for agent 8.
        EXPECT_EQ(item, ManagerFindAgent(8));
    }
    // Destroying a gadget view: only a gadget view goes.
    {
        TestLogLines log;
        AgentViewDestroyGadgetView(8);
        EXPECT_TRUE(log.Saw(L"AgentViewDestroyGadgetView(agent 8): no gadget view"));
        EXPECT_EQ(item, ManagerFindAgent(8));
    }
    Add(9, AGENT_VIEW_TYPE_GADGET, {0, 0, 0});
    AgentViewDestroyGadgetView(9);
    EXPECT_EQ(nullptr, ManagerFindAgent(9));
    // AgentViewDestroyView removes only a character view and always tells.
    Add(10, AGENT_VIEW_TYPE_CHAR, {0, 0, 0});
    AgentViewDestroyView(8);
    AgentViewDestroyView(10);
    EXPECT_EQ(item, ManagerFindAgent(8));
    EXPECT_EQ(nullptr, ManagerFindAgent(10));
    // Only the two AgentViewDestroyView calls are heard. Replacing the view of agent 6 and
    // destroying the gadget view of agent 9 added nothing to the list.
    ASSERT_EQ(2u, s_avLayerHeard.size());
    EXPECT_EQ(AV_UI_VIEW_DESTROYED, s_avLayerHeard[0].msgId);
    EXPECT_EQ(8u, s_avLayerHeard[0].words[0]);
    EXPECT_EQ(10u, s_avLayerHeard[1].words[0]);
    {
        TestLogLines log;
        AgentViewLogSaved();
        EXPECT_TRUE(log.Saw(L"AgentView log saved to disk"));
    }
    // The getters of any view assert without one.
    AssertCapture capture;
    // Starts at 1 so that the 0 below shows the getter still writes its output after the assert.
    MathVec3 position = {1, 1, 1};
    AgentViewGetPosition(&position, 77);
    EXPECT_TRUE(capture.saw("ptr"));
    EXPECT_EQ(0.0f, position.x);
}
