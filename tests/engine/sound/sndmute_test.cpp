// Mute device: records shared by duplicates, positions that move only in
// the advance (by milliseconds times bytes per second over 1000, in 64
// bits, on the sound clock driven through the time source), looping and
// ending, the one scratch buffer and its lock assertions, the start by the
// mute preference, and creations and releases on a second thread while the
// update thread advances (run under the heap checks).
#include <gtest/gtest.h>

#include <atomic>
#include <string.h>
#include <thread>

#include "engine/sound/snddev.h"
#include "engine/sound/sndint.h"
#include "engine/sound/sound.h"
#include "tests/base/os/win32/exe/faketime.h"
#include "tests/support/testsupport.h"

namespace {

WAVEFORMATEX MuteFormat(unsigned bytesPerSecond) {
    WAVEFORMATEX format;
    memset(&format, 0, sizeof(format));
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = 44100;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = bytesPerSecond;
    return format;
}

class SndMute : public ::testing::Test {
protected:
    void SetUp() override {
        m_device = MuteDevGet();
        ASSERT_TRUE(m_device->Initialize());
        m_sounds = MuteDevGetSoundCount();
        SoundUpdate();      // the sound clock counts from here
    }
    void TearDown() override {
        m_device->Shutdown();
        EXPECT_EQ(m_sounds, MuteDevGetSoundCount()) << "every record is freed";
    }
    // One sound update of ms on the driven clock, then the advance.
    void Advance(unsigned ms) {
        FakeTime::AdvanceTick(ms);
        SoundUpdate();
        const float at[3] = {0, 0, 0}, ahead[3] = {0, 1, 0};
        m_device->UpdateListener(at, ahead);
    }
    unsigned Position(SndDevSound sound) {
        unsigned position = 0xFFFFFFFF;
        EXPECT_TRUE(m_device->GetPlayPosition(sound, &position));
        return position;
    }
    FakeTime m_time{50000};
    ISoundDevice* m_device = nullptr;
    unsigned m_sounds = 0;
    SndPlayInfo m_info{};
};

TEST_F(SndMute, NamesAndFixedAnswers) {
    EXPECT_STREQ("Unknown Device", m_device->GetDeviceName());
    EXPECT_STREQ("Unknown Vendor", m_device->GetVendorName());
    EXPECT_FALSE(m_device->HasFailed());
    EXPECT_EQ(0u, m_device->GetEaxLevel() + m_device->GetHardware2dVoices() + m_device->GetHardware3dVoices() +
                      m_device->GetSpeakerMode() + m_device->GetHardwareSoundCount());
}

TEST_F(SndMute, DuplicatesShareOneRecord) {
    const WAVEFORMATEX format = MuteFormat(176400);
    SndDevSound sound = m_device->CreateSound(0, &format, 176400, nullptr);
    ASSERT_NE(nullptr, sound);
    EXPECT_EQ(m_sounds + 1, MuteDevGetSoundCount());
    EXPECT_FALSE(m_device->IsSoundPlaying(sound)) << "created, never played";
    SndDevSound copy = m_device->DuplicateSound(sound);
    EXPECT_EQ(sound, copy);
    m_device->PlaySound(&m_info, &format, copy);
    EXPECT_TRUE(m_device->IsSoundPlaying(sound)) << "a play of the duplicate restarts the shared record";
    Advance(100);
    EXPECT_EQ(17640u, Position(sound));
    m_device->PlaySound(&m_info, &format, sound);
    EXPECT_EQ(0u, Position(copy));
    m_device->ReleaseSound(copy);
    EXPECT_EQ(m_sounds + 1, MuteDevGetSoundCount());
    m_device->AddRefSound(sound);
    m_device->ReleaseSound(sound);
    EXPECT_EQ(m_sounds + 1, MuteDevGetSoundCount());
    m_device->ReleaseSound(sound);
    EXPECT_EQ(m_sounds, MuteDevGetSoundCount());
}

// Each row: a sound of length bytes played and advanced by the steps
// (ms each; a frame counts at most 200 ms); where it stands afterwards.
TEST_F(SndMute, AdvanceByTheSoundClock) {
    struct {
        const char* what;
        unsigned flags, bytesPerSecond, length;
        unsigned steps[3];
        unsigned position;
        bool playing;
    } cases[] = {
        {"one second of a second", 0, 176400, 176400, {100, 0, 0}, 17640, true},
        {"a frame counts 200 ms at most", 0, 176400, 176400, {900, 0, 0}, 35280, true},
        {"a one-shot ends at its last byte", 0, 176400, 50000, {200, 100, 0}, 49999, false},
        {"a loop wraps", SND_FLAG_LOOPING, 176400, 1000, {100, 0, 0}, 640, true},
        {"a timed sound loops", 0x4000, 176400, 1000, {100, 1, 0}, 816, true},
        {"a stream loops", SND_FLAG_STREAMING, 176400, 30000, {100, 100, 0}, 5280, true},
        {"no time, no move", 0, 176400, 176400, {0, 0, 0}, 0, true},
        {"wide products stay exact", 0, 0x7FFFFFFF, 0xFFFFFFFF, {200, 200, 0}, 858993458, true},
        {"an empty one-shot ends", 0, 176400, 0, {10, 0, 0}, 0, false},
        {"an empty loop stands", SND_FLAG_LOOPING, 176400, 0, {10, 0, 0}, 0, true},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.what);
        const WAVEFORMATEX format = MuteFormat(k.bytesPerSecond);
        SndDevSound sound = m_device->CreateSound(k.flags, &format, k.length, nullptr);
        ASSERT_NE(nullptr, sound);
        m_device->PlaySound(&m_info, &format, sound);
        for (unsigned ms : k.steps)
            if (ms)
                Advance(ms);
        EXPECT_EQ(k.position, Position(sound));
        EXPECT_EQ(k.playing, m_device->IsSoundPlaying(sound));
        m_device->ReleaseSound(sound);
    }
}

TEST_F(SndMute, StopLoopingEndsAtTheEndAndNothingMovesWithoutAnAdvance) {
    const WAVEFORMATEX format = MuteFormat(176400);
    SndDevSound loop = m_device->CreateSound(SND_FLAG_LOOPING, &format, 20000, nullptr);
    SndDevSound idle = m_device->CreateSound(0, &format, 20000, nullptr);
    m_device->PlaySound(&m_info, &format, loop);
    Advance(100);
    EXPECT_EQ(17640u, Position(loop));
    EXPECT_EQ(0u, Position(idle)) << "not playing: never moves";
    // Updates of the sound clock without the advance move nothing.
    FakeTime::AdvanceTick(50);
    SoundUpdate();
    EXPECT_EQ(17640u, Position(loop));
    m_device->StopLooping(loop);
    Advance(20);
    EXPECT_EQ(19999u, Position(loop));
    EXPECT_FALSE(m_device->IsSoundPlaying(loop));
    m_device->ReleaseSound(loop);
    m_device->ReleaseSound(idle);
}

TEST_F(SndMute, OneScratchBufferForEveryLock) {
    const WAVEFORMATEX format = MuteFormat(176400);
    SndDevSound a = m_device->CreateSound(SND_FLAG_STREAMING, &format, 8192, nullptr);
    SndDevSound b = m_device->CreateSound(SND_FLAG_STREAMING, &format, 8192, nullptr);
    void* p1 = nullptr;
    void* p2 = (void*)1;
    unsigned n1 = 0, n2 = 7;
    ASSERT_TRUE(m_device->LockSound(a, 4096, 4410000 - 1, &p1, &n1, &p2, &n2));
    EXPECT_NE(nullptr, p1);
    EXPECT_EQ(4410000u - 1, n1);
    EXPECT_EQ(nullptr, p2);
    EXPECT_EQ(0u, n2);
    memset(p1, 0x5A, n1);
    {
        AssertCapture capture;
        void* q = nullptr;
        unsigned m = 0;
        EXPECT_FALSE(m_device->LockSound(b, 0, 16, &q, &m, nullptr, nullptr));
        EXPECT_TRUE(capture.saw("!s_bufferLocked")) << "one lock at a time, whichever sound";
    }
    m_device->UnlockSound(a, p1, n1, p2, n2);
    {
        AssertCapture capture;
        m_device->UnlockSound(a, p1, n1, nullptr, 0);
        EXPECT_TRUE(capture.saw("s_bufferLocked"));
    }
    // A request as large as the buffer grows it, writable to its end.
    ASSERT_TRUE(m_device->LockSound(b, 0, 4410000, &p1, &n1, nullptr, nullptr));
    memset(p1, 0xA5, 4410000 + 4096);
    m_device->UnlockSound(b, p1, n1, nullptr, 0);
    ASSERT_TRUE(m_device->LockSound(b, 0, 6000000, &p1, &n1, nullptr, nullptr));
    memset(p1, 0x11, 6000000 + 4096);
    m_device->UnlockSound(b, p1, n1, nullptr, 0);
    m_device->ReleaseSound(a);
    m_device->ReleaseSound(b);
}

// The decode thread makes, fills and lets go of streaming sounds while the
// update thread advances them all.
TEST_F(SndMute, SecondThreadCreatesAndReleasesDuringAdvances) {
    const WAVEFORMATEX format = MuteFormat(176400);
    SndDevSound steady = m_device->CreateSound(SND_FLAG_LOOPING, &format, 4000, nullptr);
    m_device->PlaySound(&m_info, &format, steady);
    std::atomic<bool> done{false};
    std::atomic<unsigned> made{0};
    std::thread decode([&] {
        SndPlayInfo info{};
        while (!done.load()) {
            SndDevSound s = m_device->CreateSound(SND_FLAG_STREAMING, &format, 2000, nullptr);
            void* p = nullptr;
            unsigned n = 0;
            if (m_device->LockSound(s, 0, 2000, &p, &n, nullptr, nullptr)) {
                memset(p, 1, n);
                m_device->UnlockSound(s, p, n, nullptr, 0);
            }
            m_device->PlaySound(&info, &format, s);
            unsigned at;
            m_device->GetPlayPosition(s, &at);
            m_device->ReleaseSound(s);
            made.fetch_add(1);
        }
    });
    for (int i = 0; i < 3000 || made.load() < 200; ++i)
        Advance(1 + i % 5);
    done = true;
    decode.join();
    EXPECT_TRUE(m_device->IsSoundPlaying(steady));
    m_device->ReleaseSound(steady);
}

// The mute preference through the sound interface's start: the device
// starts (whatever the decode side then does), and the null device is
// current again after the shutdown.
TEST(SndMuteStart, MutePreferenceStartsTheMuteDevice) {
    FakeTime time(9000);
    TestLogLines log;
    SoundSetDevicePref(SOUND_DEVICE_MUTE);
    SoundInitialize(77);
    EXPECT_FALSE(log.Saw(L"Sound failed to init"));
    EXPECT_TRUE(SoundGetDevice() == MuteDevGet() || log.Saw(L"Sound decode thread failed to init"));
    SoundShutdown();
    EXPECT_TRUE(SoundIsDisabled());
    SoundSetDevicePref(SOUND_DEVICE_DEFAULT);
}

}  // namespace
