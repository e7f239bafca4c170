// World map support functions over the constant mission tables, with the
// character, mission and guild clients fed by the test game server: the
// current map (a written map whose rectangle starts at x 1000 and ends at
// y 5000), the map kind and mission, the account's chapter bits, the
// unlocked-map bits, the active quest and the controlled player's flags all
// arrive as the server's messages.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "base/rtl/bitarray.h"
#include "engine/map/services/mschunk.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/const/constmission.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/map/gmmaphelpers.h"
#include "tests/qv/char/cli/charclitest.h"
#include "tests/support/testmapwriter.h"
#include "tests/support/testsupport.h"

namespace {

// Missions of the constant tables the cases use.
enum : unsigned {
    GMH_ORDINARY = 1,       // world 0, type 1, point (97, 61), outpost rectangle (65, 29, 129, 93)
    GMH_TYPE2 = 2,          // world 0, type 2
    GMH_ORDINARY_B = 3,     // world 0, type 3, point (291, 183)
    GMH_TYPE14 = 14,
    GMH_TYPE17 = 17,
    GMH_TYPE18 = 18,
    GMH_NO_POINT = 0,       // world 6, type 0, no point, outpost rectangle (0, 0, 32, 32)
    GMH_PORT0 = 248,        // chapter 0's port (world 3)
    GMH_PORT1 = 55,         // chapter 1's port (world 0)
    GMH_PORT2 = 194,        // chapter 2's port (world 2)
    GMH_FACTION = 194,      // world 2
};

class QvGmMapHelpers : public CharCliServerTest {
protected:
    void LoadMap() override {
        // A one-chunk map from (1000, 1928) to (4072, 5000).
        TestMapFile file = TestMapFile::Minimal(MAP_STAGE_BLOAT, L"helpers.map", 1, 1, 1000.0f, 1928.0f);
        const std::wstring path = m_mapDir.file(L"helpers.map");
        ASSERT_TRUE(file.WriteTo(path));
        ASSERT_TRUE(MapLoad(path.c_str(), 0, nullptr, nullptr));
    }
    // Messages of other modules are followed by a character message, whose
    // arrival shows that everything before it was handled.
    void Fenced(const std::vector<uint32_t>& words) {
        m_server.SendWords(words);
        TeamToken(kTeam);
    }
    void MapInfo(uint32_t mission, uint32_t kind, uint32_t observer = 0) {
        Fenced({415, 0x1234, mission, kind, 7, 3, observer});
    }
    // The account's chapter bits (C | A): A carries them here.
    void Chapters(uint32_t bits) { Fenced({386, 0, 0, bits, 0}); }
    void Unlock(uint32_t mission) { Deliver({0x9A, mission, 0}); }
    void ActiveQuest(uint32_t quest, uint32_t mission) {
        DeliverRecord(TestRecord(0x49).U32(quest).U32(CharCliTestBits(1.0f)).U32(CharCliTestBits(2.0f)).U32(0)
                          .U32(mission).U32(0).Text(8, L"q").Text(8, L"d").Text(8, L"o").U32(9));
    }
    // The controlled player 5 (agent 70) with the given player flags.
    void ControlledFlags(uint32_t flags) {
        ControlledChar(70, 5, 2000, 3000);     // inside the map
        DeliverRecord(TestRecord(0x59).U32(5).U32(70).U32(0).U32(0).U32(flags).U32(0).Text(32, L"Ann"));
    }
    std::vector<uint32_t> Ports(unsigned world) {
        TArray<uint32_t> list;
        list.Add(999);      // emptied first
        GmMapGetWorldPorts(world, &list);
        return std::vector<uint32_t>(list.begin(), list.end());
    }

    TempDir m_mapDir;
};

TEST_F(QvGmMapHelpers, WorldPointsToMapUnits) {
    MapRect rect;
    MapGetRect(&rect);
    ASSERT_EQ(1000.0f, rect.x0);
    ASSERT_EQ(5000.0f, rect.y1);
    struct {
        GmMapRect mapRect;
        MathVec2 world, expected;
    } cases[] = {
        {{10, 20, 110, 120}, {1960, 4040}, {20, 30}},
        {{10, 20, 110, 120}, {1000, 5000}, {10, 20}},
        {{10, 20, 10, 120}, {1960, 4040}, {10, 20}},     // empty across: everything at (x0, y0)
        {{10, 20, 110, 20}, {1960, 4040}, {10, 20}},
        {{0, 0, 0, 0}, {1960, 4040}, {0, 0}},
    };
    for (const auto& k : cases) {
        MathVec2 out = {-1, -1};
        GmMapWorldToMap(&out, k.mapRect, k.world);
        EXPECT_FLOAT_EQ(k.expected.x, out.x) << k.mapRect.x0 << "," << k.mapRect.x1;
        EXPECT_FLOAT_EQ(k.expected.y, out.y) << k.mapRect.x0 << "," << k.mapRect.x1;
    }
}

TEST_F(QvGmMapHelpers, MissionPlacesByMapKind) {
    GmMapRect rect;
    MathVec2 at;
    // Every game-map rectangle of the tables is empty: outside outposts the
    // outpost rectangle stands in.
    for (uint32_t kind : {(uint32_t)MISSION_MAP_OUTPOST, (uint32_t)MISSION_MAP_GAME}) {
        MapInfo(GMH_ORDINARY, kind);
        ASSERT_EQ(kind, MissionCliGetMap());
        GmMapGetMissionRect(&rect, GMH_ORDINARY);
        EXPECT_EQ(65u, rect.x0);
        EXPECT_EQ(29u, rect.y0);
        EXPECT_EQ(129u, rect.x1);
        EXPECT_EQ(93u, rect.y1);
    }
    GmMapGetMissionLocation(&at, GMH_ORDINARY);
    EXPECT_EQ(97.0f, at.x);
    EXPECT_EQ(61.0f, at.y);
    GmMapGetMissionLocation(&at, GMH_NO_POINT);     // the middle of its rectangle
    EXPECT_EQ(16.0f, at.x);
    EXPECT_EQ(16.0f, at.y);

    // Quests: lifted by 35 in the current world; none elsewhere, for no
    // mission or without a map rectangle.
    MapInfo(GMH_ORDINARY, MISSION_MAP_OUTPOST);
    const GmMapRect map = {10, 20, 110, 120}, empty = {10, 20, 10, 120};
    struct {
        unsigned mission;
        GmMapRect mapRect;
        float x, y;
    } quests[] = {
        {GMH_ORDINARY_B, map, 291, 148},
        {GMH_ORDINARY_B, empty, INFINITY, INFINITY},
        {GMH_NO_POINT, map, INFINITY, INFINITY},    // world 6
        {MISSIONS, map, INFINITY, INFINITY},
    };
    for (const auto& k : quests) {
        GmMapGetQuestLocation(&at, k.mapRect, k.mission);
        EXPECT_EQ(k.x, at.x) << k.mission;
        EXPECT_EQ(k.y, at.y) << k.mission;
    }
    // In world 6 the mission without a point shows at the integer middle of
    // its rectangle.
    MapInfo(GMH_NO_POINT, MISSION_MAP_OUTPOST);
    GmMapGetQuestLocation(&at, map, GMH_NO_POINT);
    EXPECT_EQ(16.0f, at.x);
    EXPECT_EQ(16.0f, at.y);
}

TEST_F(QvGmMapHelpers, AccessByTypeUnlockAndActiveQuest) {
    MapInfo(GMH_ORDINARY, MISSION_MAP_OUTPOST);
    struct {
        unsigned mission;
        bool unlock;
        uint32_t bits;
        bool locked;
    } cases[] = {
        {GMH_ORDINARY, false, 0, true},             // a bit past the array is locked
        {GMH_ORDINARY, true, 7, false},
        {GMH_TYPE2, true, 4, false},
        {GMH_TYPE14, true, 0, false},
        {GMH_TYPE17, true, 2, false},
        {GMH_TYPE18, true, 2, false},
        {GMH_NO_POINT, true, 0, false},             // no point: blocked
        {MISSIONS, false, 0, true},
    };
    for (const auto& k : cases) {
        if (k.unlock)
            Unlock(k.mission);
        bool locked = !k.locked;
        EXPECT_EQ(k.bits, GmMapGetMissionAccess(k.mission, &locked)) << k.mission;
        EXPECT_EQ(k.locked, locked) << k.mission;
    }
    // The active quest's mission keeps its quest bit while blocked.
    EXPECT_EQ((uint32_t)MISSIONS, GmMapGetActiveQuestMission());
    ActiveQuest(40, GMH_NO_POINT);
    EXPECT_EQ((uint32_t)GMH_NO_POINT, GmMapGetActiveQuestMission());
    EXPECT_EQ((uint32_t)GM_MAP_ACCESS_QUEST, GmMapGetMissionAccess(GMH_NO_POINT));
    ActiveQuest(41, GMH_ORDINARY_B);            // locked and the quest's: quest bit only
    EXPECT_EQ((uint32_t)GM_MAP_ACCESS_QUEST, GmMapGetMissionAccess(GMH_ORDINARY_B));
    EXPECT_EQ(0u, GmMapGetMissionAccess(GMH_NO_POINT));
}

TEST_F(QvGmMapHelpers, PortsByChapterBitsFlag11AndObserving) {
    MapInfo(GMH_ORDINARY, MISSION_MAP_OUTPOST);
    Chapters(0);
    Unlock(GMH_PORT1);
    Unlock(GMH_PORT2);
    EXPECT_EQ(std::vector<uint32_t>{}, Ports(0));   // no chapter bits: not even chapter 0's port
    Chapters(0x1);                                  // bit 0 alone counts for nothing
    EXPECT_EQ(std::vector<uint32_t>{}, Ports(0));
    Chapters(0x6);
    EXPECT_EQ((std::vector<uint32_t>{GMH_PORT2, GMH_PORT1, GMH_PORT0}), Ports(0));
    Chapters(0x2);
    EXPECT_EQ((std::vector<uint32_t>{GMH_PORT1, GMH_PORT0}), Ports(3));
    Chapters(0x30);                                 // chapters 4 and 5 have no port
    EXPECT_EQ(std::vector<uint32_t>{}, Ports(0));
    // 857 lies in world 5, where no chapter port lies: never appended here.
    Unlock(GM_MAP_PORT_MISSION_EXTRA);
    Chapters(0x6);
    EXPECT_EQ((std::vector<uint32_t>{GMH_PORT2, GMH_PORT1, GMH_PORT0}), Ports(5));

    // Flag 11: chapter 0's port in every world but 3.
    ControlledFlags(0x800);
    ASSERT_EQ(1u, CharCliIsControlledFlag11());
    EXPECT_EQ(std::vector<uint32_t>{GMH_PORT0}, Ports(0));
    EXPECT_EQ(std::vector<uint32_t>{GMH_PORT0}, Ports(2));
    EXPECT_EQ(std::vector<uint32_t>{}, Ports(3));

    // Observing: nothing.
    MapInfo(GMH_ORDINARY, MISSION_MAP_GAME, 1);
    ASSERT_EQ(1u, MissionCliIsObserver());
    EXPECT_EQ(std::vector<uint32_t>{}, Ports(0));

    AssertCapture asserts;
    EXPECT_EQ(std::vector<uint32_t>{}, Ports(WORLDS));
    EXPECT_TRUE(asserts.saw("sourceWorld < WORLDS"));
    GmMapGetWorldPorts(0, nullptr);
    EXPECT_TRUE(asserts.saw("portList"));
}

TEST_F(QvGmMapHelpers, FactionSidesColoursAndFootprints) {
    EXPECT_EQ((uint32_t)GM_MAP_FACTION_SIDE_NONE, GmMapGetMissionFactionSide(GMH_ORDINARY));   // world 0
    EXPECT_EQ((uint32_t)GM_MAP_FACTION_SIDE_NONE, GmMapGetMissionFactionSide(MISSIONS));
    EXPECT_EQ(ConstMissionGet(GMH_FACTION)->data10[1], GmMapGetMissionFactionSide(GMH_FACTION));
    const uint32_t colours[][2] = {{0, 1}, {1, 2}, {4, 5}, {2, 5}};
    for (const auto& k : colours)
        EXPECT_EQ(k[1], GmMapGetFactionTeamColor(k[0])) << k[0];
    struct {
        uint32_t kind, flags;
        bool shows;
    } prints[] = {
        {MISSION_MAP_OUTPOST, 0, false},
        {MISSION_MAP_GAME, 0, true},
        {MISSION_MAP_GAME, 0x40000, false},
        {MISSION_MAP_GAME, 0x20, true},
    };
    for (const auto& k : prints)
        EXPECT_EQ(k.shows, GmMapShowsFootprints(k.kind, k.flags)) << k.kind << " " << k.flags;
}

}  // namespace
