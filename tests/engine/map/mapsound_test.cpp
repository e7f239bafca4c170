// Map sound emitters on the mute device: weights linear in squared
// distance (blend and choice groups with their defaults), the volumes the
// sound system holds for the handles, play flags 0 and 3, stale entries
// stopped, at most four entries with the largest weights, a disabled group
// stopped and started anew, equal inner and outer radii, shared names,
// and the import's refusals with the damaged-data loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/map/sound/mapsound.h"
#include "engine/sound/snddev.h"
#include "engine/sound/sndint.h"
#include "engine/sound/sound.h"
#include "tests/base/os/win32/exe/faketime.h"
#include "tests/engine/sound/sndfixture.h"
#include "tests/support/testfuzz.h"
#include "tests/support/testlayerwriter.h"
#include "tests/support/testsupport.h"

namespace {

class MapSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        SoundSetDevicePref(SOUND_DEVICE_MUTE);
        SoundInitialize(1);
        ASSERT_EQ(MuteDevGet(), SoundGetDevice());
        const std::vector<uint8_t> mp3 = SndReadFixture(L"c16j40.mp3");
        for (int i = 0; i < 8; ++i) {
            const std::wstring path = m_dir.file((std::wstring(L"s") + (wchar_t)(L'0' + i) + L".mp3").c_str());
            ASSERT_TRUE(SndTestWriteFile(path, mp3));
            m_names.push_back(path);
            m_deps += path;
            m_deps.push_back(L'\0');
        }
        m_deps.push_back(L'\0');
    }
    void TearDown() override {
        SoundShutdown();
        SoundSetDevicePref(SOUND_DEVICE_DEFAULT);
        SoundResetOptions();
    }
    MapSoundSet* Import(const std::vector<uint8_t>& data) {
        MapParams params = {};
        return MapSoundImport(&params, (unsigned)data.size(), data.data(), m_deps.c_str());
    }
    static void At(MapSoundSet* sound, float x, float y) {
        FakeTime::AdvanceTick(16);
        const MathVec3 p = {x, y, 0};
        MapSoundUpdate(sound, &p);
        SoundUpdate();
    }
    // The entry playing name i in a group, or null.
    const MapSoundEntry* Entry(const MapSoundGroup& group, int i) const {
        for (const MapSoundEntry& e : group.entries)
            if (m_names[i] == MapSoundNameText(e.name))
                return &e;
        return nullptr;
    }
    // The volume the sound system holds for an entry's handle, mB.
    static int HandleMillibels(const MapSoundEntry* entry) {
        CSoundHandle* handle = static_cast<CSoundHandle*>(HandleGetObject(entry->handle, HandleKey("asnd")));
        return handle && handle->m_instance ? handle->m_instance->GetHandleVolume() : 1;
    }
    void ExpectPlaying(const MapSoundGroup& group, int i, float volume, unsigned flags, const char* what) {
        const MapSoundEntry* e = Entry(group, i);
        ASSERT_NE(nullptr, e) << what << " sound " << i;
        ASSERT_NE(nullptr, e->handle) << what;
        EXPECT_NEAR(volume, e->weight / std::max(1.0f, GroupTotal(group)), 1e-5) << what << " sound " << i;
        EXPECT_EQ(SndVolumeToMillibels(volume), HandleMillibels(e)) << what << " sound " << i;
        ASSERT_NE(nullptr, SoundGetRequest(e->handle));
        EXPECT_EQ(flags, SoundGetRequest(e->handle)->flags) << what;
    }
    static float GroupTotal(const MapSoundGroup& group) {
        float total = 0;
        for (const MapSoundEntry& e : group.entries)
            total += e.weight;
        return total;
    }
    FakeTime m_time{20000};
    TempDir m_dir;
    std::vector<std::wstring> m_names;
    std::wstring m_deps;
};

TEST_F(MapSoundTest, WeightsAndVolumesAlongAWalk) {
    AssertCapture asserts;
    // One emitter at the origin (inner 100, middle 200, outer 300): blend
    // sound 0, choice sound 1; defaults 2 (blend) and 3 (choice).
    MapSoundSet* sound = Import(TestSoundData(2, 3, {{0, 1, 0, 0, 100, 300, 200}}));
    ASSERT_NE(nullptr, sound);
    struct Step {
        float x;
        float blend, blendDefault, choice, choiceDefault;   // 0: not playing
    } walk[] = {
        {50, 1, 0, 1, 0},
        {150, 0.84375f, 0.15625f, 0.58333f, 0},
        {250, 0.34375f, 0.65625f, 0, 0.45f},
        {400, 0, 1, 0, 1},
    };
    for (const Step& s : walk) {
        At(sound, s.x, 0);
        const float volumes[4] = {s.blend, s.choice, s.blendDefault, s.choiceDefault};
        for (int i = 0; i < 4; ++i) {
            const MapSoundGroup& group = (i == 0 || i == 2) ? sound->blend : sound->choice;
            const unsigned flags = (i == 0 || i == 2) ? 0 : 3;
            if (volumes[i] > 0) {
                ExpectPlaying(group, i, volumes[i], flags, "walk");
            } else {
                EXPECT_EQ(nullptr, Entry(group, i)) << "x " << s.x << " sound " << i << " stopped";
            }
        }
    }
    // The sounds stopped on the way were stopped and closed: only the four
    // entries' requests stay.
    EXPECT_EQ(2u, sound->blend.entries.Count() + sound->choice.entries.Count());
    MapSoundDestroy(sound);
    EXPECT_EQ(0u, SoundGetRequestCount());
    EXPECT_EQ(0u, asserts.count());
}

TEST_F(MapSoundTest, SharedWeightsFourAtMostAndEqualRadii) {
    // Two emitters of equal weight (about 0.6: d^2 = 21904 of inner 100,
    // outer 200) on either side of the listener: 0.5 each, no default.
    const uint32_t o = 200, i = 100;
    const int32_t x = 148;
    MapSoundSet* sound = Import(TestSoundData(2, 0xFFFF, {{0, 0xFFFF, -x, 0, i, o, o}, {1, 0xFFFF, x, 0, i, o, o}}));
    ASSERT_NE(nullptr, sound);
    At(sound, 0, 0);
    ASSERT_NE(nullptr, Entry(sound->blend, 0));
    ASSERT_NE(nullptr, Entry(sound->blend, 1));
    EXPECT_EQ(nullptr, Entry(sound->blend, 2)) << "the weights sum above 1";
    EXPECT_NEAR(0.6032f, Entry(sound->blend, 0)->weight, 1e-4);
    ExpectPlaying(sound->blend, 0, 0.5f, 0, "shared");
    ExpectPlaying(sound->blend, 1, 0.5f, 0, "shared");
    MapSoundDestroy(sound);

    // Five emitters in range with falling weights: the four largest play.
    std::vector<TestSoundEmitter> five;
    for (int k = 0; k < 5; ++k)
        five.push_back({(uint16_t)k, 0xFFFF, 40 * k, 0, 10, 300, 300});
    sound = Import(TestSoundData(0xFFFF, 0xFFFF, five));
    ASSERT_NE(nullptr, sound);
    At(sound, -40, 0);
    EXPECT_EQ(4u, sound->blend.entries.Count());
    EXPECT_EQ(nullptr, Entry(sound->blend, 4)) << "the farthest is left out";
    for (int k = 0; k < 4; ++k)
        EXPECT_NE(nullptr, Entry(sound->blend, k)) << k;
    MapSoundDestroy(sound);

    // Inner equal to outer: weight 1 up to the radius itself.
    sound = Import(TestSoundData(0xFFFF, 0xFFFF, {{0, 0xFFFF, 0, 0, 100, 100, 100}}));
    ASSERT_NE(nullptr, sound);
    At(sound, 100, 0);
    ASSERT_NE(nullptr, Entry(sound->blend, 0));
    EXPECT_EQ(1.0f, Entry(sound->blend, 0)->weight);
    MapSoundDestroy(sound);
}

TEST_F(MapSoundTest, DisabledGroupStopsAndStartsAnew) {
    MapSoundSet* sound = Import(TestSoundData(2, 3, {}));
    ASSERT_NE(nullptr, sound);
    At(sound, 0, 0);
    ASSERT_NE(nullptr, Entry(sound->choice, 3));
    const unsigned requests = SoundGetRequestCount();
    MapSoundSetEnabled(sound, false, true);
    EXPECT_EQ(0u, sound->choice.entries.Count());
    EXPECT_EQ(requests - 1, SoundGetRequestCount()) << "the choice default stopped";
    At(sound, 0, 0);
    EXPECT_EQ(0u, sound->choice.entries.Count());
    ExpectPlaying(sound->blend, 2, 1.0f, 0, "blend goes on");
    MapSoundSetEnabled(sound, true, true);
    At(sound, 0, 0);
    ExpectPlaying(sound->choice, 3, 1.0f, 3, "started anew");
    MapSoundDestroy(sound);
}

TEST_F(MapSoundTest, ImportNamesAndRefusals) {
    AssertCapture asserts;
    // Names are shared: two layers holding sound 0 count two references.
    const std::vector<uint8_t> data = TestSoundData(0, 0xFFFF, {{0, 1, 0, 0, 10, 30, 20},
                                                                {4, 4, 0, 0, 0, 30, 20},     // inner 0: skipped
                                                                {4, 4, 0, 0, 10, 30, 40}});  // out of order: skipped
    MapSoundSet* a = Import(data);
    MapSoundSet* b = Import(data);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(1u, a->emitters.Count());
    EXPECT_EQ(400.0f, a->emitters[0].middle2);
    EXPECT_EQ(4u, MapSoundNameRefs(m_names[0].c_str()));
    EXPECT_EQ(0u, MapSoundNameRefs(m_names[4].c_str()));
    MapSoundDestroy(a);
    EXPECT_EQ(2u, MapSoundNameRefs(m_names[0].c_str()));
    MapSoundDestroy(b);
    EXPECT_EQ(0u, MapSoundNameRefs(m_names[0].c_str()));

    struct Case {
        const char* what;
        std::vector<uint8_t> data;
    } refused[] = {
        {"version", TestSoundData(0, 0, {}, 3)},
        {"default beyond the names", TestSoundData(8, 0, {})},
        {"emitter sound beyond the names", TestSoundData(0, 0, {{0, 8, 0, 0, 1, 3, 2}})},
        {"no end tag", std::vector<uint8_t>(data.begin(), data.end() - 1)},
    };
    for (Case& k : refused)
        EXPECT_EQ(nullptr, Import(k.data)) << k.what;
    EXPECT_EQ(0u, MapSoundNameRefs(m_names[0].c_str())) << "a refused import releases its names";

    EXPECT_TRUE(ImgFuzzCases(data, 71, 200, [&](const uint8_t* bytes, unsigned size) {
        MapParams params = {};
        if (MapSoundSet* s = MapSoundImport(&params, size, bytes, m_deps.c_str()))
            MapSoundDestroy(s);
    }));
    EXPECT_EQ(0u, MapSoundNameRefs(m_names[0].c_str()));
    EXPECT_EQ(0u, asserts.count());
}

// The fades reach the sound system: a streamed sound stopped as stale is
// still held by its one-second fade at 770 ms, one stopped with its group
// by a 500 ms fade is gone by then.
TEST_F(MapSoundTest, StopFades) {
    const std::wstring loop = m_dir.file(L"long.mp3");
    const std::vector<uint8_t> unit = SndReadFixture(L"c16j40.mp3");
    ASSERT_FALSE(unit.empty());
    ASSERT_TRUE(SndTestWriteFile(loop, SndTestRepeat(unit, 300 * 1024)));
    m_deps = loop + std::wstring(1, L'\0') + std::wstring(1, L'\0');
    const unsigned records = MuteDevGetSoundCount();
    struct Case {
        const char* what;
        bool disable;           // stopped with its group, else as stale
        bool heldAt770;
    } cases[] = {{"stale", false, true}, {"group off", true, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Emitter at the origin with the loop as its choice sound.
        MapSoundSet* sound = Import(TestSoundData(0xFFFF, 0xFFFF, {{0xFFFF, 0, 0, 0, 100, 300, 200}}));
        ASSERT_NE(nullptr, sound);
        ASSERT_TRUE(WaitUntil([&] {
            At(sound, 0, 0);
            return SndSoundGetStreamingCount() == 1;
        }));
        ASSERT_EQ(records + 1, MuteDevGetSoundCount());
        if (k.disable) {
            MapSoundSetEnabled(sound, false, true);
        } else {
            At(sound, 5000, 0);     // out of range: stale
        }
        EXPECT_EQ(0u, sound->choice.entries.Count());
        // The orphaned stream ends and the completion pass 170 ms later
        // takes it; then only a fade can hold the sound.
        SndDecodeWake();
        TestSleepMs(100);
        FakeTime::AdvanceTick(170);
        SoundUpdate();
        FakeTime::AdvanceTick(430);
        SoundUpdate();
        SndDecodeWake();
        TestSleepMs(100);
        // 770 ms: the next completion pass takes a fade that has ended.
        FakeTime::AdvanceTick(170);
        SoundUpdate();
        EXPECT_EQ(k.heldAt770 ? records + 1 : records, MuteDevGetSoundCount()) << "at 770 ms";
        FakeTime::AdvanceTick(600);
        SndDecodeWake();
        EXPECT_TRUE(WaitUntil([&] {
            FakeTime::AdvanceTick(20);
            SoundUpdate();
            return MuteDevGetSoundCount() == records;
        }));
        MapSoundDestroy(sound);
    }
}

}  // namespace
