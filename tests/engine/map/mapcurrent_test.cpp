// The current map: a failed load gives the default 6144 map after logging
// both lines; "(null)" gives it at once; the frame update places the sound
// listener at the eye or 360 units from the target, keeps the last view
// direction when the eye sits on its target, a frame without water asks
// for no clear, and closing the map stops the sounds.
#include <gtest/gtest.h>

#include <windows.h>
#include <math.h>

#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/gr/grtrans.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapquery.h"
#include "engine/sound/snddev.h"
#include "engine/sound/sndint.h"
#include "engine/sound/sound.h"
#include "tests/base/os/win32/exe/faketime.h"
#include "tests/engine/sound/sndfixture.h"
#include "tests/support/testsupport.h"

namespace {

struct MapCurrent : public ::testing::Test {
    void TearDown() override { MapClose(); }
    static void Update(const MathVec3& eye, const MathVec3& target, MathVec3* viewDir = nullptr) {
        const MathVec3 up = {0, 0, -1};
        MathVec3 dir;
        MapUpdate(0.016f, &eye, &target, &up, viewDir ? viewDir : &dir);
    }
};

TEST_F(MapCurrent, FailedLoadGivesTheDefaultMap) {
    AssertCapture asserts;
    TestLogLines log;
    std::vector<float> reported;
    ASSERT_TRUE(MapLoad(L"Z:\\no\\such.map", 0,
                        [](unsigned, void* user, float v) { static_cast<std::vector<float>*>(user)->push_back(v); },
                        &reported));
    EXPECT_TRUE(log.Saw(L"Map 'Z:\\no\\such.map' failed to load"));
    EXPECT_TRUE(log.Saw(L"Creating default map"));
    ASSERT_TRUE(MapIsCreated());
    MapRect rect;
    MapGetRect(&rect);
    EXPECT_EQ(-3072.0f, rect.x0);
    EXPECT_EQ(3072.0f, rect.x1);
    EXPECT_EQ(-3072.0f, rect.y0);
    EXPECT_EQ(3072.0f, rect.y1);
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(0.0f, reported.front());
    EXPECT_FLOAT_EQ(1.0f, reported.back());

    // A second load: the new map replaces the old one.
    Map* first = MapGetCurrent();
    TestLogLines quiet;
    ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));
    EXPECT_FALSE(quiet.Saw(L"Creating default map"));
    EXPECT_NE(nullptr, MapGetCurrent());
    (void)first;
    MapSetMissionId(42);
    EXPECT_EQ(42, MapGetMissionId());
    EXPECT_EQ(0u, asserts.count());
    MapClose();
    EXPECT_FALSE(MapIsCreated());
}

TEST_F(MapCurrent, ListenerViewDirectionAndClear) {
    ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));
    float position[3], facing[3];
    // 1000 units away: the listener 360 units from the target toward the eye.
    MathVec3 dir;
    Update({0, -1000, -100}, {0, 0, -100}, &dir);
    EXPECT_FLOAT_EQ(1.0f, dir.y);
    SoundGetListener(position, facing);
    EXPECT_NEAR(-360.0f, position[1], 0.01f);
    EXPECT_NEAR(1.0f, facing[1], 1e-6f);
    // 200 units away: at the eye.
    Update({0, -200, -100}, {0, 0, -100});
    SoundGetListener(position, facing);
    EXPECT_NEAR(-200.0f, position[1], 0.01f);
    // The eye on its target keeps the direction of the frame before.
    Update({10, 20, -100}, {10, 20, -100}, &dir);
    EXPECT_FLOAT_EQ(1.0f, dir.y);
    EXPECT_FALSE(isnan(dir.x));
    // Cinematics put the listener at the eye whatever the distance.
    MapDisableLayers();
    Update({0, -1000, -100}, {0, 0, -100});
    SoundGetListener(position, facing);
    EXPECT_NEAR(-1000.0f, position[1], 0.01f);
    MapEnableLayers();

    // No water in view: no clear asked; water in view: the fog colour.
    TArray<HGrModel> models;
    bool clear = true;
    uint32_t colour = 0;
    MapGetCurrent()->renderFlags &= ~MAP_RENDER_WATER;
    MapRender(0.0f, &models, nullptr, &clear, &colour);
    EXPECT_FALSE(clear);
    MapGetCurrent()->renderFlags |= MAP_RENDER_WATER;
    MapRender(0.0f, &models, nullptr, &clear, &colour);
    EXPECT_TRUE(clear);
    EXPECT_EQ(0xFF608080u, colour);         // the default fog: red 96, green 128, blue 128
    AssertCapture asserts;
    MapRender(0.0f, &models, nullptr, &clear, nullptr);
    EXPECT_TRUE(asserts.saw("!clear || clearColor"));
}

TEST_F(MapCurrent, Queries) {
    ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));
    // Within one unit on one plane: the straight distance, either way round.
    const MapPoint a = {0, 0, 0}, b = {0.9f, 0, 0};
    EXPECT_NEAR(0.9f, MapFindPath(&a, &b, 100, false), 0.01f);
    EXPECT_EQ(MapFindPath(&a, &b, 100, false), MapFindPath(&b, &a, 100, false));
    // No path between planes: maxDistance + 1.
    const MapPoint c = {100, 50, 3};
    EXPECT_EQ(101.0f, MapFindPath(&a, &c, 100, false));
    EXPECT_EQ(101.0f, MapFindPath(&c, &a, 100, false));
    const MapPoint distant = {900, 0, 0};
    EXPECT_EQ(101.0f, MapFindPath(&a, &distant, 100, true));

    PathPoint path[4];
    unsigned count = 9;
    const MathVec2 zero = {0, 0};
    MapPathWalk(&c, &zero, 0, 4, &count, path);
    ASSERT_EQ(1u, count);
    EXPECT_EQ(100.0f, path[0].point.x);
    MapPathWalkToward(&a, &a, 100, 4, &count, path);
    EXPECT_EQ(1u, count);
    // No path layer: no obstacle anywhere, and no point is pathable.
    const MathVec2 east = {100, 0};
    MathVec2 centre = {0, 0};
    float obstacleRadius = 5;
    EXPECT_EQ(INFINITY, MapPathFindObstacle(&a, &east, 50, nullptr, &centre, &obstacleRadius));
    EXPECT_EQ(0.0f, obstacleRadius);
    EXPECT_FALSE(MapIsPointPathable(&a));

    TestLogLines log;
    const MapPoint edge = {3072, 0, 0}, outside = {3077, 0, 0};
    MapGetAltitude(&edge, 10);
    EXPECT_FALSE(log.Saw(L"MapQueryAltitude() invalid params"));
    MapGetAltitude(&outside, 10);
    EXPECT_TRUE(log.Saw(L"MapQueryAltitude() invalid params point=(3077.000000,0.000000,0)"));

    EXPECT_EQ(3072.0f, MapQueryElement(MAP_ELEMENT_CHUNK).x);
    EXPECT_EQ(96.0f, MapQueryElement(MAP_ELEMENT_TILE).y);
    AssertCapture asserts;
    EXPECT_EQ(0.0f, MapQueryElement(2).x);
    EXPECT_TRUE(asserts.saw("element < MAP_ELEMENTS"));

    const MathVec3 from = {1, 2, 3};
    float t = 1;
    EXPECT_FALSE(MapQueryLineOfSight(&from, &from, 0x10, &t, 0));
    unsigned index = 7;
    EXPECT_FALSE(MapPropsIntersectRay(&from, &from, &t, &index));
    EXPECT_EQ(0u, index);
    MathVec3 point;
    uint32_t plane = 5;
    EXPECT_FALSE(MapIntersectSegment(&from, &from, &point, &plane));
    EXPECT_EQ(0u, plane);
    MathVec3 normal;
    MapGetSurfaceNormal(&c, 10, &normal);
    EXPECT_EQ(-1.0f, normal.z);
}

// Occluder planes are never drawn in this build: asking says so.  Cube
// maps come from the map's cube-map layer: none without a map; a map
// without samples answers with its grey cube and has no main cube map.
TEST_F(MapCurrent, OcclusionDisplayAndCubeMapsWithoutTheirLayer) {
    TestLogLines log;
    MapLogOcclusionDev();
    EXPECT_TRUE(log.Saw(L"Occlusion plane rendering is only enabled for Dev. build versions."));
    const MathVec3 point = {10, 20, 30};
    EXPECT_EQ(nullptr, MapGetCubeMap(&point));
    ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));
    HGrTextureCube grey = MapGetCubeMap(&point);
    EXPECT_NE(nullptr, grey);
    EXPECT_EQ(grey, MapGetCubeMap(&point));
    EXPECT_EQ(nullptr, MapGetCubeMapTexture(1));
}

}  // namespace

// Closing the map stops what plays through the sound interface's stop of
// everything (with its half-second fade): the requests go at once, the
// device's sound once the decode side lets it go.
TEST(MapCurrentSound, CloseStopsTheSounds) {
    FakeTime time(20000);
    SoundSetDevicePref(SOUND_DEVICE_MUTE);
    SoundInitialize(1);
    ASSERT_EQ(MuteDevGet(), SoundGetDevice());
    unsigned step = 0;
    auto frame = [&](unsigned ms) {
        FakeTime::AdvanceTick(ms);
        const float position[3] = {(float)(step++ % 2) * 100.0f, 0.0f, 0.0f}, facing[3] = {0.0f, 1.0f, 0.0f};
        SoundSetListener(position, facing);     // the mute device's sounds move on as the listener moves
        SoundUpdate();
    };
    TempDir dir;
    const std::vector<uint8_t> unit = SndReadFixture(L"c16j40.mp3");
    std::string data;
    while (data.size() < 300 * 1024)       // streamed: no cache entry holds its buffer
        data.append(unit.begin(), unit.end());
    {
        HANDLE file = CreateFileW(dir.file(L"loop.mp3").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        DWORD written = 0;
        WriteFile(file, data.data(), (DWORD)data.size(), &written, nullptr);
        CloseHandle(file);
    }
    HSound sound = SoundPlay(dir.file(L"loop.mp3").c_str(), 1 | SND_FLAG_LOOPING);
    ASSERT_NE(nullptr, sound);
    // Playing on its voice: the instance holds the stream's device sound.
    ASSERT_TRUE(WaitUntil([&] {
        frame(1);
        return SoundIsPlaying(sound) && MuteDevGetSoundCount() == 1 && SndSoundGetStreamingCount() == 1;
    }));
    ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));
    MapClose();
    EXPECT_EQ(0u, SndSoundGetActiveCount());
    EXPECT_FALSE(SoundIsPlaying(sound));
    // The half-second fade holds the device's sound while the clock stands
    // (the orphaned stream task ends and the completion pass takes it) ...
    SndDecodeWake();
    TestSleepMs(100);
    frame(170);
    TestSleepMs(100);
    frame(170);
    EXPECT_EQ(1u, MuteDevGetSoundCount()) << "let go before its fade was over";
    // ... and lets it go past the fade's end.
    FakeTime::AdvanceTick(500);
    SndDecodeWake();
    EXPECT_TRUE(WaitUntil([&] {
        frame(20);
        return MuteDevGetSoundCount() == 0;
    }));
    HandleClose(sound);
    SoundShutdown();
    SoundSetDevicePref(SOUND_DEVICE_DEFAULT);
}
