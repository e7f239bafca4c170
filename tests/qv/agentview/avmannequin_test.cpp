// Mannequins through the server's messages 0x87-0x89 on the client's real
// game connection, as player composites of fixture parts (a skeleton with
// the pose sequence and one composite item): the records by index, the
// placement a model takes only at its next setup, the pose and scale, the
// draw range, and the server bytes that are refused (an index of 64 or
// more, a count past the five ids, an item id of 0) with a log line.  Map
// flags on a map from the map writer: ghosts without end on the ground,
// replaced and cleared by flag number, nothing planted while selection is
// suppressed, and a ghost ended by the ghost module empties its own entry
// only.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "engine/agent/agent.h"
#include "engine/map/map.h"
#include "engine/map/mapquery.h"
#include "engine/model/mdlchunk.h"
#include "engine/model/mdldraw.h"
#include "engine/model/mdlplace.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avghost.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avmannequin.h"
#include "qv/agentview/avmapflag.h"
#include "qv/agentview/avtrigger.h"
#include "qv/char/chardata.h"
#include "qv/char/charclimsg.h"
#include "qv/composite/compint.h"
#include "qv/composite/composite.h"
#include "qv/pref/prapi.h"
#include "support/testcompdata.h"
#include "support/testgamesrv.h"
#include "tests/engine/event/eventtest.h"
#include "tests/engine/model/mdltest.h"
#include "tests/qv/agentview/avmaptest.h"
#include "tests/qv/agentview/avtest.h"
#include "tests/support/screentest.h"

namespace {

enum : unsigned {
    MANNEQUIN_TEST_SKELETON = 0x7600,
    MANNEQUIN_TEST_ITEM_FILE = 0x7601,
    MANNEQUIN_TEST_PART_FILE = 0x7610,  // + base part
    MANNEQUIN_TEST_TEXTURE = 0x7620,
    MANNEQUIN_TEST_ITEM = 9,            // the composite id of the item
};

const uint32_t MANNEQUIN_TEST_IDLE = 0x11112222;

uint32_t MannequinTestBits(float f) {
    uint32_t w;
    memcpy(&w, &f, 4);
    return w;
}

unsigned& MannequinTestSeen() {
    static unsigned seen;
    return seen;
}

int MannequinTestHook(const void*, void*) {
    ++MannequinTestSeen();
    return 1;
}

class QvAvMannequin : public MdlModelTest {
protected:
    void SetUp() override {
        MdlModelTest::SetUp();
        m_events = new EventTestContext;
        ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));
        MapRect rect;
        MapGetRect(&rect);
        AgentSetWorldDims(AgentRect{rect.x0, rect.y0, rect.x1, rect.y1});
        CharCliSetRecvHook(MannequinTestHook);
        m_session = new TestGameSession(m_events->Get(), m_server.Port());
        ASSERT_TRUE(m_session->Connect(m_server));
        AvTestResetSelection();
        PrefInitialize();
        AgentViewInitialize();
        m_started = true;
        ASSERT_NO_FATAL_FAILURE(PlayerData());
    }
    void TearDown() override {
        if (m_started)
            AgentViewShutdown();
        CompositeUpdate();
        CompositeParseData(nullptr, 0);
        delete m_session;
        m_session = nullptr;
        CharCliSetRecvHook(nullptr);
        MapClose();
        delete m_events;
        m_events = nullptr;
        MdlModelTest::TearDown();
    }

    // One race, profession 1: the skeleton (id 1, with the pose), the base
    // parts a player composite needs (ids 2-8: face, hair, four body parts,
    // emblem) and one item of type 16 (id 9), each a one-triangle file.
    void PlayerData() {
        TestCompositeDataWriter w;
        w.lists.resize(11 * 20);
        const unsigned baseTypes[] = {11, 13, 3, 5, 6, 4, 9};
        w.lists[1 * 20 + 1] = {1};
        for (unsigned i = 0; i < 7; ++i)
            w.lists[1 * 20 + baseTypes[i]] = {(uint16_t)(2 + i)};
        w.lists[1 * 20 + 10] = {2};             // the face and hair of sex 1
        w.lists[1 * 20 + 12] = {3};
        w.Lists();
        auto header = [](unsigned type) { return (uint32_t)type << 22 | 1u << 18 | 0x1 | 0x20; };
        w.Entry(0, {});
        w.Entry(header(1), {MANNEQUIN_TEST_SKELETON, MANNEQUIN_TEST_SKELETON});
        for (unsigned i = 0; i < 7; ++i)
            w.Entry(header(baseTypes[i]), {MANNEQUIN_TEST_PART_FILE + i, MANNEQUIN_TEST_PART_FILE + i});
        w.Entry(header(16), {MANNEQUIN_TEST_ITEM_FILE, MANNEQUIN_TEST_ITEM_FILE});
        ASSERT_TRUE(CompositeParseData(w.bytes.data(), (unsigned)w.bytes.size()));

        TestMdlFile skel;
        skel.hasGeometry = false;
        skel.skeleton.flags |= 0x1;
        TestMdlSequence idle, pose;
        idle.id = MANNEQUIN_TEST_IDLE;
        idle.start = 0;
        idle.end = 100000;
        pose.id = AV_MANNEQUIN_SEQUENCE;
        pose.start = 100000;
        pose.end = 200000;
        skel.skeleton.sequences = {idle, pose};
        WriteArchive(MANNEQUIN_TEST_SKELETON, 2, skel.Bytes());
        TestMdlFile part;
        part.hasSkeleton = false;
        part.textures = {TestMdlArchivePath(MANNEQUIN_TEST_TEXTURE)};
        TestMdlLayeredMtl mtl;
        mtl.layers.push_back(TestMdlLayer());
        part.geometry.layered = {mtl};
        TestMdlGeoset g = TestMdlGeoset::Triangle(0);
        g.groupOfVertex = {0, 0, 0};
        part.geometry.geosets = {g};
        for (unsigned i = 0; i < 7; ++i)
            WriteArchive(MANNEQUIN_TEST_PART_FILE + i, 2, part.Bytes());
        WriteArchive(MANNEQUIN_TEST_ITEM_FILE, 2, part.Bytes());
        ASSERT_TRUE(TestWriteArt(MANNEQUIN_TEST_TEXTURE, 8, 8, [](unsigned, unsigned) { return 0xFF808080u; }));
    }
    static uint32_t Appearance() {
        return CharDataAppearancePack(CHAR_SLOT_PROFESSION, 1) | CharDataAppearancePack(CHAR_SLOT_RACE, 0) |
               CharDataAppearancePack(CHAR_SLOT_SEX, 0);
    }

    // Sends one message and waits until the character client handled it.
    void Deliver(const std::vector<uint32_t>& words) {
        const unsigned seen = MannequinTestSeen();
        m_server.SendWords(words);
        ASSERT_TRUE(m_session->RunUntil([&] { return MannequinTestSeen() > seen; })) << "message " << words[0];
    }
    void SendSetup(uint32_t index, uint32_t count, std::vector<uint32_t> ids) {
        std::vector<uint32_t> words = {0x87, index, Appearance(), count};
        ids.resize(5, 0);
        words.insert(words.end(), ids.begin(), ids.end());
        for (unsigned i = 0; i < 5; ++i)
            words.push_back(57400 + i);     // colours (16 bits)
        for (unsigned i = 0; i < 5; ++i)
            words.push_back(0);             // tints (8 bits)
        Deliver(words);
    }
    void Place(uint32_t index, float x, float y, float z, float fx, float fy) {
        auto w = MannequinTestBits;
        Deliver({0x89, index, w(x), w(y), w(z), w(fx), w(fy)});
    }
    static const CModel* Model(unsigned index) {
        const MannequinRecord* r = MannequinFind(index);
        return r && r->model ? ModelResolve(r->model) : nullptr;
    }

    EventTestContext* m_events = nullptr;
    TestGameServer m_server;
    TestGameSession* m_session = nullptr;
    bool m_started = false;
};

class QvAvMapFlag : public MdlModelTest {
protected:
    void SetUp() override {
        MdlModelTest::SetUp();
        m_events = new EventTestContext;
        ASSERT_TRUE(m_map.Load(AvTestMap::Ridge));
        for (unsigned flag = 0; flag < AV_FLAGS; ++flag)
            WriteArchive(FlagModelFile(flag), 2, Drawable().Bytes());
        AvTestResetSelection();
        PrefInitialize();
        AgentViewInitialize();
        m_started = true;
    }
    void TearDown() override {
        if (m_started)
            AgentViewShutdown();
        AvTestResetSelection();
        MapClose();
        delete m_events;
        m_events = nullptr;
        MdlModelTest::TearDown();
    }
    static void Set(unsigned flag, float x, float y) { FlagSet(flag, MapPoint{x, y, 0}); }

    EventTestContext* m_events = nullptr;
    AvTestMap m_map;
    bool m_started = false;
};

}  // namespace

// Placement first (index 5 on an empty array: only entry 5 is made), then
// the setup: the composite's model at the stored place and facing, playing
// the pose at scale 2.5.  A new placement waits for the next setup; a
// removal keeps the record; a removal past the array does nothing.
TEST_F(QvAvMannequin, SetupPlacementAndRemoval) {
    AssertCapture asserts;
    Place(5, 100, 200, -10, 0, 1);
    ASSERT_EQ(6u, MannequinGetCount());
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_EQ(nullptr, MannequinFind(i)) << i;
    const MannequinRecord* r = MannequinFind(5);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(100.0f, r->position.x);
    EXPECT_EQ(-10.0f, r->position.z);
    EXPECT_EQ(1.0f, r->facing.y);
    EXPECT_EQ(nullptr, r->composite);

    SendSetup(5, 1, {MANNEQUIN_TEST_ITEM});
    ASSERT_NE(nullptr, r->composite);
    const CModel* m = Model(5);
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(2.5f, ModelGetScale(r->model));
    EXPECT_EQ(200.0f, m->m_position.y);
    EXPECT_EQ(-10.0f, m->m_position.z);
    EXPECT_EQ(0.0f, m->m_forward.x);
    EXPECT_EQ(1.0f, m->m_forward.y);
    ASSERT_NE(nullptr, m->m_seqA.sequence);
    EXPECT_EQ((uint32_t)AV_MANNEQUIN_SEQUENCE, m->m_seqA.sequence->id);
    EXPECT_EQ((unsigned)MANNEQUIN_TEST_ITEM, CompositeResolvePlayer(r->composite, false)->m_componentItem[4].Id())
        << "the item of type 16 in component 4";

    Place(5, -300, 0, 0, 1, 0);
    EXPECT_EQ(-300.0f, r->position.x);
    EXPECT_EQ(200.0f, Model(5)->m_position.y) << "moved only at the next setup";
    const HComposite before = r->composite;
    SendSetup(5, 0, {});
    EXPECT_NE(before, r->composite);
    ASSERT_NE(nullptr, Model(5));
    EXPECT_EQ(-300.0f, Model(5)->m_position.x);
    EXPECT_EQ(1.0f, Model(5)->m_forward.x);

    Deliver({0x88, 5});
    EXPECT_EQ(r, MannequinFind(5));
    EXPECT_EQ(nullptr, r->composite);
    EXPECT_EQ(nullptr, r->model);
    Deliver({0x88, 40});
    Deliver({0x88, 3});
    EXPECT_EQ(6u, MannequinGetCount());
    EXPECT_EQ(0u, asserts.count());
}

// Drawn at time 0 while the eye is nearer than 5000 units (each case's
// setup makes a new model).
TEST_F(QvAvMannequin, DrawRange) {
    struct {
        float distance;
        bool drawn;
    } cases[] = {{100, true}, {4999, true}, {5001, false}};
    const uint32_t item = MANNEQUIN_TEST_ITEM;
    const uint32_t colour = 0, tint = 0;
    for (const auto& c : cases) {
        const float position[3] = {c.distance * 0.6f, c.distance * 0.8f, 0}, facing[2] = {1, 0};
        MannequinSetPlacement(0, position, facing);
        MannequinSetup(0, Appearance(), 1, &item, &colour, &tint);
        // Frames of the game view: the composite pump and the model clock
        // (the new model fades in on it).
        TArray<HGrModel> models;
        for (unsigned i = 0; i < 10; ++i) {
            CompositeUpdate();
            ModelSystemUpdate(0.25f);
            models.Truncate(0);
            MannequinDraw(MathVec3{0, 0, 0}, 0.5f, &models);
        }
        // A model drawn with a list is posed; one never drawn is not.
        EXPECT_EQ(c.drawn, ModelIsPosed(MannequinFind(0)->model)) << c.distance;
    }
}

// What a broken server could send: an index of 64 or more (0x87, 0x89), a
// count past the five ids (held to five), an item id of 0 (skipped); each
// is logged, none asserts.
TEST_F(QvAvMannequin, RefusedServerBytes) {
    AssertCapture asserts;
    TestLogLines log;
    SendSetup(64, 1, {MANNEQUIN_TEST_ITEM});
    Place(200, 1, 2, 3, 1, 0);
    EXPECT_TRUE(log.Saw(L"MannequinSetup(64): index past 63; refused"));
    EXPECT_TRUE(log.Saw(L"MannequinSetPlacement(200): index past 63; refused"));
    EXPECT_EQ(0u, MannequinGetCount());

    SendSetup(63, 9, {MANNEQUIN_TEST_ITEM, 0, MANNEQUIN_TEST_ITEM, MANNEQUIN_TEST_ITEM, MANNEQUIN_TEST_ITEM});
    EXPECT_TRUE(log.Saw(L"CharCliOnMannequinSetup(index 63): 9 items, at most 5; clamped"));
    EXPECT_TRUE(log.Saw(L"MannequinSetup(63): item 1 has composite id 0; skipped"));
    ASSERT_EQ(64u, MannequinGetCount());
    ASSERT_NE(nullptr, MannequinFind(63));
    EXPECT_NE(nullptr, MannequinFind(63)->composite);
    EXPECT_EQ(0u, asserts.count());
}

// Flags stand on the ground under their point (the ridge's crest is 300
// units up at x = 0), as ghosts without end; setting a flag again replaces
// its ghost.
TEST_F(QvAvMapFlag, PlantedOnTheGroundAndReplaced) {
    Set(0, 0, 100);
    Set(3, 1500, -200);
    ASSERT_EQ(2u, AvGhostCount());
    ViewGhost* crest = FlagGetGhost(0);
    ASSERT_NE(nullptr, crest);
    EXPECT_NEAR(-300.0f, crest->position.z, 0.5f);
    EXPECT_EQ(100.0f, crest->position.y);
    EXPECT_NEAR(0.0f, FlagGetGhost(3)->position.z, 0.5f);
    EXPECT_EQ(nullptr, FlagGetGhost(1));
    EXPECT_EQ(nullptr, FlagGetGhost(9));

    // No end of their own.
    AvTriggerUpdate(600.0f);
    EXPECT_EQ(2u, AvGhostCount());

    Set(0, 1500, 300);
    EXPECT_EQ(2u, AvGhostCount());
    ASSERT_NE(nullptr, FlagGetGhost(0));
    EXPECT_EQ(1500.0f, FlagGetGhost(0)->position.x);

    FlagClear(3);
    EXPECT_EQ(nullptr, FlagGetGhost(3));
    EXPECT_EQ(1u, AvGhostCount());
    FlagClear(3);
    FlagClear(7);       // past the array
    EXPECT_EQ(1u, AvGhostCount());

    AssertCapture asserts;
    Set(AV_FLAGS, 0, 0);
    EXPECT_TRUE(asserts.saw("flag < AV_FLAGS"));
    EXPECT_EQ(1u, AvGhostCount());
}

// While selection is suppressed, setting a flag only removes its ghost.
TEST_F(QvAvMapFlag, SuppressedSelectionOnlyRemoves) {
    Set(2, 100, 100);
    Set(4, 200, 100);
    AgentViewSelectionDisable();
    Set(2, 300, 300);
    AgentViewSelectionEnable();
    EXPECT_EQ(nullptr, FlagGetGhost(2));
    EXPECT_NE(nullptr, FlagGetGhost(4));
    EXPECT_EQ(1u, AvGhostCount());
    Set(2, 300, 300);
    EXPECT_NE(nullptr, FlagGetGhost(2));
}

// A flag ghost the ghost module ends: its entry is emptied and the later
// flags keep their numbers, so clearing flag 2 removes flag 2's ghost.
TEST_F(QvAvMapFlag, EndedGhostEmptiesItsEntryOnly) {
    Set(0, 100, 0);
    Set(1, 200, 0);
    Set(2, 300, 0);
    ViewGhost* ghosts[3] = {FlagGetGhost(0), FlagGetGhost(1), FlagGetGhost(2)};
    AvGhostEnd(ghosts[1], 0.0f);
    AvTriggerUpdate(0.1f);
    EXPECT_EQ(nullptr, FlagGetGhost(1));
    EXPECT_EQ(ghosts[0], FlagGetGhost(0));
    EXPECT_EQ(ghosts[2], FlagGetGhost(2));
    ASSERT_EQ(2u, AvGhostCount());

    FlagClear(2);
    EXPECT_EQ(nullptr, FlagGetGhost(2));
    ASSERT_EQ(1u, AvGhostCount());
    EXPECT_EQ(ghosts[0], AvGhostLive(0));
    FlagClear(1);
    EXPECT_EQ(1u, AvGhostCount());
}
