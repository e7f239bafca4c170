// Reverb and occlusion as computed (no device here sends reverb: Wine's
// DirectSound offers no EAX).  Presets: one per section in file order, keys
// read with their defaults.  The blend of scripts that name presets: one
// source at 0 mB gives its preset (clamped), at -602 mB halfway, five count
// four, a preset beyond the table is left out; switching EAX off sets the
// room to -10000.  Occlusion through a real map with a wall in its sight
// layer: a sound within 240 units is never tested; 1000 units behind the
// wall at quality 4 it takes about 0.394 at once, and moved into the open
// it rises by at most 0.5 a second; many sounds share three tests an update.
#include <gtest/gtest.h>

#include <windows.h>
#include <math.h>

#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/sound/sndint.h"
#include "engine/sound/sound.h"
#include "tests/base/os/win32/exe/faketime.h"
#include "tests/engine/sound/sndfixture.h"
#include "tests/support/testlayerwriter.h"
#include "tests/support/testmapwriter.h"
#include "tests/support/testsndscript.h"
#include "tests/support/testsupport.h"

namespace {

class SndReverb : public ::testing::Test {
protected:
    void SetUp() override {
        SoundSetDevicePref(SOUND_DEVICE_MUTE);
        SoundInitialize(1);
        ASSERT_EQ(MuteDevGet(), SoundGetDevice());
        SoundSetEaxEnabled(true);
        CSndCategory* category = SndCategoryFind(SndCategoryGetDefaultKey());
        category->m_minSounds = category->m_maxSounds = category->m_limit = 16;
    }
    void TearDown() override {
        SoundShutdown();
        SoundSetDevicePref(SOUND_DEVICE_DEFAULT);
        SoundResetOptions();
        MapClose();
    }
    void Frame(unsigned ms) {
        FakeTime::AdvanceTick(ms);
        const float at[3] = {0, 0, 0}, facing[3] = {0, 1, 0};
        SoundSetListener(at, facing);
        SoundUpdate();
    }
    std::wstring WriteText(const wchar_t* name, const std::wstring& text) {
        const std::wstring path = m_dir.file(name);
        EXPECT_TRUE(SndTestWriteProfile(path, text));
        return path;
    }
    // A script that names preset index and then waits.
    HSound PlayNaming(int index, float volume) {
        TestSndAsm code;
        code.Push(index).Op(SNDASM_REVERB).Push(100000).Op(SNDASM_WAIT);
        const std::wstring path = m_dir.file((L"zone" + std::to_wstring(m_scripts++) + L".snd").c_str());
        EXPECT_TRUE(SndTestWriteFile(path, TestSndScriptFile({L"x.mp3"}, code.Code())));
        HSound sound = SoundPlay(path.c_str(), 0);
        SoundSetHandleVolume(sound, volume);
        return sound;
    }
    static CSoundImp* Instance(HSound sound) {
        CSoundHandle* handle = static_cast<CSoundHandle*>(HandleGetObject(sound, HandleKey("asnd")));
        return handle ? handle->m_instance : nullptr;
    }
    FakeTime m_time{20000};
    TempDir m_dir;
    unsigned m_scripts = 0;
};

TEST_F(SndReverb, PresetsAndBlend) {
    EXPECT_FALSE(SoundLoadReverbPresets(nullptr));
    {
        TestLogLines log;
        const std::wstring missing = m_dir.file(L"none.ini");
        EXPECT_FALSE(SoundLoadReverbPresets(missing.c_str()));
        EXPECT_TRUE(log.Saw((L"Sound: Failed to load eax init file " + missing).c_str()));
    }
    const std::wstring path = WriteText(L"eax.ini",
                                        L"[hall]\r\nRoomEffect=500\r\nDecayTime=3.49\r\nReflections=-602\r\n"
                                        L"ReverbPan=0.5,-0.5,0.25\r\n"
                                        L"[cave]\r\nReverb=400\r\n"
                                        L"[empty]\r\n");
    ASSERT_TRUE(SoundLoadReverbPresets(path.c_str()));
    ASSERT_EQ(3u, SndReverbGetPresetCount());
    const SndReverbProps& hall = *SndReverbGetPreset(0);
    const SndReverbProps& def = *SndReverbGetDefault();
    EXPECT_EQ(500, hall.room) << "kept as read; the blend clamps";
    EXPECT_FLOAT_EQ(3.49f, hall.decayTime);
    EXPECT_EQ(-602, hall.reflections);
    EXPECT_FLOAT_EQ(0.5f, hall.reverbPan[0]);
    EXPECT_FLOAT_EQ(-0.5f, hall.reverbPan[1]);
    EXPECT_FLOAT_EQ(0.25f, hall.reverbPan[2]);
    EXPECT_EQ(-100, hall.roomHF) << "default";
    EXPECT_EQ(400, SndReverbGetPreset(1)->reverb);
    EXPECT_EQ(0, memcmp(&def, SndReverbGetPreset(2), sizeof(def)));
    EXPECT_EQ(-1000, def.room);
    EXPECT_FLOAT_EQ(1.49f, def.decayTime);

    // One source at full volume: the hall, its room clamped to 0.
    HSound one = PlayNaming(0, 1.0f);
    ASSERT_TRUE(WaitUntil([&] {
        Frame(20);
        return SndReverbGetCurrent()->decayTime != def.decayTime;
    }));
    SndReverbProps expected = hall;
    expected.room = 0;
    EXPECT_EQ(0, memcmp(&expected, SndReverbGetCurrent(), sizeof(expected)));
    // At -602 mB: halfway.
    SoundSetHandleVolume(one, 0.5f);
    ASSERT_EQ(-602, Instance(one)->GetHandleVolume());
    Frame(200);
    const SndReverbProps& half = *SndReverbGetCurrent();
    EXPECT_NEAR(2.49f, half.decayTime, 0.001f);
    EXPECT_NEAR(0.75f, half.reverbPan[0], 0.001f);
    EXPECT_EQ(-1602, half.reflections) << "integer fields add the truncated product";
    EXPECT_EQ(-1000 + 750, half.room);
    HandleClose(one);

    // Five sources naming the cave: four count.  A sixth names a preset
    // beyond the table: left out, logged, its script goes on.
    TestLogLines log;
    std::vector<HSound> cave;
    cave.push_back(PlayNaming(7, 1.0f));
    ASSERT_TRUE(WaitUntil([&] {
        Frame(20);
        return log.Saw(L"Sound reverb: preset 7 of 3 is not in the table");
    }));
    for (int i = 0; i < 5; ++i)
        cave.push_back(PlayNaming(1, 1.0f));
    ASSERT_TRUE(WaitUntil([&] {
        Frame(20);
        return SndReverbGetCurrent()->reverb == 200 + 3 * 200;
    }));
    Frame(200);
    EXPECT_EQ(200 + 3 * 200, SndReverbGetCurrent()->reverb) << "the out-of-table source is one of the first four";
    EXPECT_TRUE(log.Saw(L"Sound reverb: preset 7 of 3 is not in the table"));
    EXPECT_EQ(6u, SndSoundGetScriptCount());
    HandleClose(cave[0]);
    Frame(200);
    EXPECT_EQ(200 + 4 * 200, SndReverbGetCurrent()->reverb);
    for (size_t i = 1; i < cave.size(); ++i)
        HandleClose(cave[i]);

    SoundSetEaxEnabled(false);
    EXPECT_EQ(-10000, SndReverbGetCurrent()->room);
    EXPECT_EQ(0, SndReverbGetCurrent()->roomHF);
}

// A map whose sight layer holds a wall from x = 400 to 4400 (and across y
// and z): from the raised listener the line to (1000, 0, -120) meets it at
// 0.4 of its length.
class SndOcclusion : public SndReverb {
protected:
    void SetUp() override {
        SndReverb::SetUp();
        TestSightData sight;
        sight.solids = {TestSightCube(0x8, 400, -2000, -2000, 4000)};
        sight.models = {{{0}}};
        TestSightPlacement placement = {0, {}, 1};
        TestSightTranslation(0, 0, 0, placement.matrix);
        sight.placements = {placement};
        sight.nodes = {{-1, -1, 0, {0}}};
        TestMapFile file = TestMapFile::Minimal(MAP_STAGE_BLOAT, L"occ.map");
        file.Add(MAP_LAYER_SIGHT, MAP_STAGE_BLOAT, sight.Bytes());
        const std::wstring path = m_dir.file(L"occ.map");
        ASSERT_TRUE(file.WriteTo(path));
        ASSERT_TRUE(MapLoad(path.c_str(), 0, nullptr, nullptr));
        ASSERT_TRUE(MapIsCreated());
        m_sample = m_dir.file(L"hum.mp3");
        ASSERT_TRUE(SndTestWriteFile(m_sample, SndReadFixture(L"m22m32.mp3")));     // mono
        SoundSetQuality(4);
    }
    HSound PlayAt(float x, float y, float z) {
        const float at[3] = {x, y, z};
        return SoundPlay3d(m_sample.c_str(), SND_FLAG_LOOPING | SND_FLAG_MOVING | 1, at, 1.0f);
    }
    bool Voiced(HSound sound) {
        return WaitUntil([&] {
            Frame(10);
            return Instance(sound) && Instance(sound)->GetVoice();
        });
    }
    static float Factor(HSound sound) { return powf(10.0f, (float)Instance(sound)->m_reverb.occlusion / 2000.0f); }
    std::wstring m_sample;
};

TEST_F(SndOcclusion, BehindTheWallAndIntoTheOpen) {
    HSound nearby = PlayAt(200, 0, 0);
    ASSERT_TRUE(Voiced(nearby));
    EXPECT_EQ(0u, Instance(nearby)->m_nextRayTest) << "within 240 units of the raised listener: never tested";
    EXPECT_EQ(0, Instance(nearby)->m_reverb.occlusion);
    EXPECT_EQ(0u, SndOcclusionGetRayTests());

    HSound behind = PlayAt(1000, 0, -120);
    ASSERT_TRUE(Voiced(behind));
    const float expected = 0.4f - 0.2f * (1000.0f * 1000.0f) / 35942400.0f;     // about 0.394
    EXPECT_NEAR(expected, Factor(behind), 0.002f) << "at once on its first evaluation";
    EXPECT_EQ(0, Instance(behind)->m_reverb.room) << "the category's effects level";

    // Into the open: the next test (1.5 to 2 s on) finds the line free and
    // the factor rises by at most 0.5 a second.
    const float open[3] = {-1000, 0, -120};
    ASSERT_TRUE(SoundSetPosition(behind, open));
    float last = Factor(behind);
    bool rose = false;
    for (int i = 0; i < 40; ++i) {
        Frame(100);
        const float now = Factor(behind);
        EXPECT_LE(now - last, 0.05f + 0.003f) << i;
        rose = rose || now > last;
        last = now;
    }
    EXPECT_TRUE(rose);
    EXPECT_NEAR(1.0f, Factor(behind), 0.01f);

    // The global occlusion fade caps it.
    SndOcclusionSetScale(0.5f, 0);
    Frame(10);
    Frame(10);
    EXPECT_EQ(SndVolumeToMillibels(0.5f), Instance(behind)->m_reverb.occlusion);
    SndOcclusionSetScale(1.0f, 0);
    Frame(10);
    HandleClose(nearby);
    HandleClose(behind);
}

// Six sounds behind the wall: each is tested on its first evaluation; their
// retests go three an update.
TEST_F(SndOcclusion, ThreeTestsAnUpdate) {
    std::vector<HSound> sounds;
    for (int i = 0; i < 6; ++i)
        sounds.push_back(PlayAt(1000, (float)(i * 50), -120));
    for (HSound s : sounds)
        ASSERT_TRUE(Voiced(s));
    for (HSound s : sounds)
        EXPECT_NE(0u, Instance(s)->m_nextRayTest);
    FakeTime::AdvanceTick(2100);
    std::vector<unsigned> perUpdate;
    for (int i = 0; i < 3; ++i) {
        Frame(1);
        perUpdate.push_back(SndOcclusionGetRayTests());
    }
    EXPECT_EQ((std::vector<unsigned>{3, 3, 0}), perUpdate);
    for (HSound s : sounds) {
        EXPECT_NEAR(0.394f, Factor(s), 0.01f) << "untested ones kept their occlusion";
        HandleClose(s);
    }
}

}  // namespace
