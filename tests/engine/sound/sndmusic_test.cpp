// Music: the newest request wins (A then B: A stops and fades, B follows
// once A's stream task is over; A held, then B and C: C plays when A ends),
// files that do not open and script files are dropped, with sound off a
// handle refers to no music; fades read back from DirectSound's buffer (1000
// ms by default, 10000 cut to 3500); the music add-on asked at each start
// with the music state and the script's values, its PCM in the device's
// buffer, its status 3 while it streams and 2 after, a format the devices
// cannot play falling back to the music's file, and a script's type-3 play
// that never asks it.
#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>
#undef PlaySound
#include <math.h>

#include <functional>
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/sound/sndaddon.h"
#include "engine/sound/sndint.h"
#include "engine/sound/sound.h"
#include "tests/base/os/win32/exe/faketime.h"
#include "tests/engine/sound/sndaddontest.h"
#include "tests/engine/sound/snddevtest.h"
#include "tests/engine/sound/sndfixture.h"
#include "tests/support/testsndscript.h"
#include "tests/support/testsupport.h"

namespace {

enum : unsigned {
    SNDMUSIC_OPENING = 0,
    SNDMUSIC_PLAYING = 2,
    SNDMUSIC_STOPPING = 3,
    SNDMUSIC_NONE = 5,
};

SndPlayInfo SndMusicTestInfo(unsigned flags) {
    SndPlayInfo info;
    info.flags = 3 | flags;
    info.volume = info.handleVolume = info.totalVolume = 0;
    info.pan = 0.0f;
    info.pitch = 1.0f;
    info.distance = 0.0f;
    info.duration = 0;
    info.position[0] = info.position[1] = info.position[2] = 0.0f;
    info.category = 0;
    return info;
}

LONG SndMusicDsVolume(SndDevSound sound) {
    LONG volume = 1;
    static_cast<IDirectSoundBuffer8*>(sound)->GetVolume(&volume);
    return volume;
}

// The sound system on one device, a short music file (216 ms) and a
// script file beside it.
class SndMusic : public ::testing::Test {
protected:
    void Start(unsigned device) {
        SoundSetDevicePref(device);
        SoundInitialize(1);
        ASSERT_FALSE(SoundIsDisabled());
    }
    void SetUp() override {
        m_file = m_dir.file(L"m.mp3");
        ASSERT_TRUE(SndTestWriteFile(m_file, SndReadFixture(L"c16j40.mp3")));
    }
    void TearDown() override {
        SoundShutdown();
        SoundLoadCategories(nullptr);      // later tests have no category file
        SoundSetDevicePref(SOUND_DEVICE_DEFAULT);
        SoundResetOptions();
        SndAddonTestSetFolder(nullptr);
    }
    void Frame(unsigned ms) {
        FakeTime::AdvanceTick(ms);
        const float at[3] = {0, 0, 0}, facing[3] = {0, 1, 0};
        SoundSetListener(at, facing);
        SoundUpdate();
        SndDecodeWake();
    }
    bool FramesUntil(unsigned ms, const std::function<bool()>& cond) {
        return WaitUntil([&] {
            Frame(ms);
            return cond();
        }, 15000);
    }
    HMusic Create(unsigned flags = 0) { return SndMusicCreate(m_file.c_str(), SndMusicTestInfo(flags)); }
    std::string Beside(const wchar_t* name) const { return TestReadFile(m_addon.file(name)); }
    void WriteBeside(const wchar_t* name, const std::string& text) {
        ASSERT_TRUE(SndTestWriteFile(m_addon.file(name), std::vector<uint8_t>(text.begin(), text.end())));
    }
    // A script playing music: command 26 with the values 7, 8, 9, or a
    // plain play of a type-3 category.
    HSound PlayScript(bool typeThreePlay) {
        TestSndAsm code;
        if (typeThreePlay) {
            const std::wstring profile = m_dir.file(L"cat.ini");
            EXPECT_TRUE(SndTestWriteProfile(profile, L"[tune]\r\nSoundType=3\r\n"));
            EXPECT_TRUE(SoundLoadCategories(profile.c_str()));
            code.Push((int32_t)SndCategoryPackKey(L"tune")).Op(SNDASM_CATEGORY).Push(0).Op(SNDASM_PLAY);
        } else {
            code.Push({9, 8, 7, 0}).Op(SNDASM_MUSIC);
        }
        code.Push(100000).Op(SNDASM_WAIT);
        const std::wstring script = m_dir.file(L"music.snd");
        EXPECT_TRUE(SndTestWriteFile(script, TestSndScriptFile({L"m.mp3"}, code.Code())));
        return SoundPlay(script.c_str(), 0);
    }

    FakeTime m_time{20000};
    TempDir m_dir;
    TempDir m_addon;
    std::wstring m_file;
};

// A then B: A stops, B waits until A's stream task is over, then plays.
// A held, then B and C: when A ends by itself, B is dropped and C plays.
TEST_F(SndMusic, NewestRequestWins) {
    Start(SOUND_DEVICE_MUTE);
    HMusic a = Create();
    ASSERT_TRUE(FramesUntil(1, [] { return SndMusicGetCurrentState() == SNDMUSIC_PLAYING; }));
    HMusic b = Create();
    EXPECT_EQ(2u, SndMusicGetCount());
    EXPECT_EQ((unsigned)SNDMUSIC_STOPPING, SndMusicGetCurrentState()) << "A stops at once";
    ASSERT_TRUE(FramesUntil(20, [] { return SndMusicGetCount() == 1; }));
    EXPECT_FALSE(SndMusicIsPlaying(a));
    ASSERT_TRUE(FramesUntil(1, [] { return SndMusicGetCurrentState() == SNDMUSIC_PLAYING; }));
    HandleClose(b);
    ASSERT_TRUE(FramesUntil(20, [] { return SndMusicGetCount() == 0; }));
    HandleClose(a);

    HMusic held = Create(SND_FLAG_HOLD_MUSIC);
    ASSERT_TRUE(FramesUntil(1, [] { return SndMusicGetCurrentState() == SNDMUSIC_PLAYING; }));
    HMusic b2 = Create(), c2 = Create();
    EXPECT_EQ(3u, SndMusicGetCount());
    Frame(50);
    EXPECT_EQ((unsigned)SNDMUSIC_PLAYING, SndMusicGetCurrentState()) << "a held music plays on";
    ASSERT_TRUE(FramesUntil(100, [&] { return !SndMusicIsPlaying(held); })) << "ends with its stream";
    ASSERT_TRUE(FramesUntil(1, [] { return SndMusicGetCurrentState() == SNDMUSIC_PLAYING; }));
    EXPECT_EQ(1u, SndMusicGetCount());
    EXPECT_FALSE(SndMusicIsPlaying(b2));
    EXPECT_TRUE(SndMusicIsPlaying(c2));
    for (HMusic m : {held, b2, c2})
        HandleClose(m);
}

// Sound off: a handle to no music.  A file that does not open is logged
// and dropped; a script file is dropped silently.
TEST_F(SndMusic, DroppedRequests) {
    HMusic off = Create();
    EXPECT_FALSE(SndMusicIsPlaying(off));
    HandleClose(off);

    Start(SOUND_DEVICE_MUTE);
    TestLogLines log;
    const std::wstring missing = m_dir.file(L"none.mp3");
    HMusic none = SndMusicCreate(missing.c_str(), SndMusicTestInfo(0));
    EXPECT_TRUE(SndMusicIsPlaying(none));
    ASSERT_TRUE(FramesUntil(1, [] { return SndMusicGetCount() == 0; }));
    EXPECT_TRUE(log.Saw((L"Music '" + missing + L"' failed to open").c_str()));
    EXPECT_FALSE(SndMusicIsPlaying(none));
    HandleClose(none);

    const std::wstring script = m_dir.file(L"s.snd");
    ASSERT_TRUE(SndTestWriteFile(script, TestSndScriptFile({L"m.mp3"}, {SNDASM_END})));
    HMusic scripted = SndMusicCreate(script.c_str(), SndMusicTestInfo(0));
    ASSERT_TRUE(FramesUntil(1, [] { return SndMusicGetCount() == 0; }));
    EXPECT_EQ(nullptr, SndMusicGetCurrentVoice());
    HandleClose(scripted);
}

// The stopped music's voice fades on DirectSound from its own volume: over
// 1000 ms when B replaces A, over 3500 ms when a stop asks for 10000.
TEST_F(SndMusic, FadesReadBackFromDirectSound) {
    SndTestWindow window;
    Start(SOUND_DEVICE_DIRECTSOUND);
    ASSERT_EQ(DsDevGet(), SoundGetDevice());
    SoundSetVolume(3, 0.5f);
    const struct {
        unsigned fade;
        bool replace;       // else SndMusicStopAllFade(10000)
    } cases[] = {{1000, true}, {3500, false}};
    std::vector<HMusic> handles;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.fade);
        if (!SndMusicGetCount())
            handles.push_back(Create());
        ASSERT_TRUE(FramesUntil(1, [] { return SndMusicGetCurrentState() == SNDMUSIC_PLAYING; }));
        const SndDevSound voice = SndMusicGetCurrentVoice();
        ASSERT_NE(nullptr, voice);
        const LONG base = SndMusicDsVolume(voice);
        EXPECT_EQ(SoundGetTypeMillibels(3), base);
        DsDevGet()->AddRefSound(voice);     // the test's own look at the buffer
        if (k.replace)
            handles.push_back(Create());
        else
            SndMusicStopAllFade(10000);
        SndDecodeWake();
        FakeTime::AdvanceTick(k.fade / 2);
        SndDecodeWake();
        ASSERT_TRUE(WaitUntil([&] { return SndMusicDsVolume(voice) == SndVolumeToMillibels(0.5f) + base; }))
            << SndMusicDsVolume(voice);
        FakeTime::AdvanceTick(k.fade / 2 + 10);
        SndDecodeWake();
        ASSERT_TRUE(WaitUntil([&] { return SndMusicDsVolume(voice) == DSBVOLUME_MIN; }));
        DsDevGet()->ReleaseSound(voice);
        ASSERT_TRUE(FramesUntil(20, [&] { return SndMusicGetCount() == (k.replace ? 1u : 0u); }));
    }
    for (HMusic m : handles)
        HandleClose(m);
}

// A script's music command asks the add-on with {1, state, second state,
// 7, 8, 9}; its PCM is what the device's buffer holds; status 3 while it
// streams, 2 once it is stopped.
TEST_F(SndMusic, AddonStreamReachesTheDevice) {
    SndTestWindow window;
    SndAddonTestInstall(m_addon.path());
    WriteBeside(L"pcm-bytes", "88200");
    Start(SOUND_DEVICE_DIRECTSOUND);
    ASSERT_EQ((unsigned)SND_ADDON_STATUS_IDLE, ArtistryGetStatus());
    SoundSetMusicState(5, 1);
    SoundSetMusicState2(6);
    EXPECT_EQ(5, SoundGetMusicState());
    EXPECT_EQ(1, SoundGetMusicFlags());
    HSound sound = PlayScript(false);
    ASSERT_TRUE(FramesUntil(1, [] { return SndMusicGetCurrentState() == SNDMUSIC_PLAYING; }));
    EXPECT_EQ("1 5 6 7 8 9\n", Beside(L"start.txt"));
    EXPECT_EQ((unsigned)SND_ADDON_STATUS_RUNNING, ArtistryGetStatus());
    const SndDevSound voice = SndMusicGetCurrentVoice();
    void *p1 = nullptr, *p2 = nullptr;
    unsigned n1 = 0, n2 = 0;
    ASSERT_TRUE(DsDevGet()->LockSound(voice, 0, 4000, &p1, &n1, &p2, &n2));
    const int16_t* pcm = static_cast<const int16_t*>(p1);
    bool same = n1 == 4000;
    for (unsigned i = 0; same && i < 1000; ++i)
        same = pcm[2 * i] == (int16_t)lround(8000.0 * sin(2.0 * 3.14159265358979 * 441.0 * i / 22050.0)) &&
               pcm[2 * i + 1] == pcm[2 * i];
    DsDevGet()->UnlockSound(voice, p1, n1, p2, n2);
    EXPECT_TRUE(same) << "the add-on's sine in the buffer";
    HandleClose(sound);     // the script goes, its music with it
    ASSERT_TRUE(FramesUntil(20, [] { return SndMusicGetCount() == 0; }));
    ASSERT_TRUE(FramesUntil(20, [] { return ArtistryGetStatus() == SND_ADDON_STATUS_IDLE; }));
    const std::string calls = Beside(L"calls.txt");
    EXPECT_NE(std::string::npos, calls.find("GetVolume\n")) << calls;
    EXPECT_NE(std::string::npos, calls.find("Stop\n")) << calls;
}

// A stream ending after its bytes ends the music (the mute device keeps
// time): status 2 after.  A script's type-3 play never asks the add-on.
TEST_F(SndMusic, AddonStreamEndsAndTypeThreePlaysSkipIt) {
    SndAddonTestInstall(m_addon.path());
    WriteBeside(L"pcm-bytes", "8820");
    Start(SOUND_DEVICE_MUTE);
    HMusic music = Create();
    ASSERT_TRUE(FramesUntil(1, [] { return SndMusicGetCurrentState() == SNDMUSIC_PLAYING; }));
    EXPECT_EQ((unsigned)SND_ADDON_STATUS_RUNNING, ArtistryGetStatus());
    ASSERT_TRUE(FramesUntil(200, [] { return SndMusicGetCount() == 0; }));
    ASSERT_TRUE(FramesUntil(20, [] { return ArtistryGetStatus() == SND_ADDON_STATUS_IDLE; }));
    EXPECT_FALSE(SndMusicIsPlaying(music));
    HandleClose(music);

    DeleteFileW(m_addon.file(L"calls.txt").c_str());
    HSound sound = PlayScript(true);
    ASSERT_TRUE(FramesUntil(1, [] { return SndMusicGetCurrentState() == SNDMUSIC_PLAYING; }));
    EXPECT_EQ(std::string::npos, Beside(L"calls.txt").find("Start")) << "played as music, without the add-on";
    HandleClose(sound);
}

// Formats the devices do not play (8-bit; a four-second ring beyond the
// largest stream buffer): the music plays its file.
TEST_F(SndMusic, AddonFormatRefusedPlaysTheFile) {
    SndAddonTestInstall(m_addon.path());
    WriteBeside(L"pcm-bytes", "88200");
    Start(SOUND_DEVICE_MUTE);
    WAVEFORMATEX eightBit = SndTestFormat(2, 22050);
    eightBit.wBitsPerSample = 8;
    eightBit.nBlockAlign = 2;
    eightBit.nAvgBytesPerSec = 44100;
    const WAVEFORMATEX formats[] = {eightBit, SndTestFormat(2, 96000)};
    for (const WAVEFORMATEX& format : formats) {
        SCOPED_TRACE(format.nSamplesPerSec);
        WriteBeside(L"format", std::string(reinterpret_cast<const char*>(&format), sizeof(format)));
        TestLogLines log;
        HMusic music = Create();
        ASSERT_TRUE(FramesUntil(1, [] { return SndMusicGetCurrentState() == SNDMUSIC_PLAYING; }));
        EXPECT_TRUE(log.Saw(L"is not played"));
        EXPECT_NE(nullptr, SndMusicGetCurrentVoice()) << "the file's stream";
        ASSERT_TRUE(FramesUntil(20, [] { return ArtistryGetStatus() == SND_ADDON_STATUS_IDLE; }));
        EXPECT_EQ(std::string::npos, Beside(L"calls.txt").find("GetData"));
        HandleClose(music);
        ASSERT_TRUE(FramesUntil(20, [] { return SndMusicGetCount() == 0; }));
    }
}

}  // namespace
