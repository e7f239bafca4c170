// The play path end to end on the mute device: files played by name are
// loaded by the sample cache, decoded on the decode thread and started on
// the device.  A one-shot ends when its time is up; a 300 KiB loop with a
// trim header is decoded whole, without one it streams, and both play on
// until stopped.  3-D sounds beyond the audible distance (a one-shot never
// starts, a loop waits virtual for the listener), a category of two voices
// shared by three loops as the listener walks past them, the cap of 255
// sounds, a released loop outliving its handle, muted types, the cache's
// budget evicting idle samples with their device sounds, and the stop of
// everything whose fade keeps the device sound until the fade is over.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/sound/sndint.h"
#include "engine/sound/sound.h"
#include "tests/base/os/win32/exe/faketime.h"
#include "tests/engine/sound/sndfixture.h"
#include "tests/support/testsupport.h"

namespace {

class SndPlay : public ::testing::Test {
protected:
    void SetUp() override {
        SoundSetDevicePref(SOUND_DEVICE_MUTE);
        SoundInitialize(1);
        ASSERT_EQ(MuteDevGet(), SoundGetDevice());
        m_records = MuteDevGetSoundCount();
    }
    void TearDown() override {
        SoundShutdown();
        SoundSetDevicePref(SOUND_DEVICE_DEFAULT);
        SoundResetOptions();
        EXPECT_EQ(m_records, MuteDevGetSoundCount()) << "every device sound released";
    }
    std::wstring Write(const wchar_t* name, const std::vector<uint8_t>& data) {
        const std::wstring path = m_dir.file(name);
        EXPECT_TRUE(SndTestWriteFile(path, data));
        return path;
    }
    // One frame of the game: the clock moves on by ms, the listener is set
    // (the mute device's sounds move on only when the listener is passed to
    // it, at a device update), the sound updates.
    void Frame(unsigned ms) {
        FakeTime::AdvanceTick(ms);
        const float facing[3] = {0.0f, 1.0f, 0.0f};
        SoundSetListener(m_at, facing);
        SoundUpdate();
    }
    // An update without the listener: loads and starts sounds while every
    // device sound stands still.
    void Settle() {
        FakeTime::AdvanceTick(1);
        SoundUpdate();
    }
    static CSoundImp* Instance(HSound sound) {
        CSoundHandle* handle = static_cast<CSoundHandle*>(HandleGetObject(sound, HandleKey("asnd")));
        return handle ? handle->m_instance : nullptr;
    }
    // Started on the device: with a voice, or virtual (a looping 3-D sound).
    static bool Started(HSound sound) {
        const CSoundImp* instance = Instance(sound);
        return instance && (instance->GetVoice() || instance->IsVirtual());
    }
    // The default category (every sound of these tests) with a fixed limit.
    static void SetVoiceLimit(int limit) {
        CSndCategory* category = SndCategoryFind(SndCategoryGetDefaultKey());
        category->m_minSounds = category->m_maxSounds = category->m_limit = limit;
    }
    float m_at[3] = {0.0f, 0.0f, 0.0f};
    unsigned m_records = 0;
    FakeTime m_time{20000};
    TempDir m_dir;
};

TEST_F(SndPlay, OneShotPlaysAndEnds) {
    const std::wstring path = Write(L"one.mp3", SndReadFixture(L"c16j40.mp3"));   // 6 frames: 216 ms
    HSound sound = SoundPlay(path.c_str(), 1);
    ASSERT_NE(nullptr, sound);
    ASSERT_TRUE(WaitUntil([&] {
        Frame(1);
        return Started(sound);
    }));
    EXPECT_EQ(1u, SndSoundGetActiveCount());
    ASSERT_TRUE(WaitUntil([&] {
        Frame(20);
        return !SoundIsPlaying(sound);
    }));
    HandleClose(sound);
}

// A 300 KiB loop: decoded whole when a trim header is present (the sample
// is the PCM less the trim, gap-free), streamed without one.  Either plays
// on until it is stopped.
TEST_F(SndPlay, LongLoopsWholeWithTrimStreamedWithout) {
    const std::vector<uint8_t> unit = SndReadFixture(L"c16j40.mp3");
    const std::vector<uint8_t> mp3 = SndTestRepeat(unit, 300 * 1024);
    const size_t pcm = SndTestDecodeWhole(unit).size() * (mp3.size() / unit.size());
    const struct {
        const wchar_t* name;
        bool trim;
    } cases[] = {{L"trimmed.mp3", true}, {L"loop.mp3", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trim ? "trim header" : "no header");
        const std::wstring path = Write(c.name, c.trim ? SndTestWithTrim(mp3, 1105, 800) : mp3);
        HSound sound = SoundPlay(path.c_str(), 1 | SND_FLAG_LOOPING);
        ASSERT_NE(nullptr, sound);
        CSndCacheImp* entry = SndCacheFind(path.c_str(), 0);
        ASSERT_NE(nullptr, entry);
        ASSERT_TRUE(WaitUntil([&] {
            Frame(1);
            return Started(sound);
        }));
        if (c.trim) {
            EXPECT_EQ(0u, SndSoundGetStreamingCount());
            EXPECT_EQ(pcm - (1105 + 800) * 2, entry->m_bufferSize);
        } else {
            EXPECT_EQ(1u, SndSoundGetStreamingCount());
            EXPECT_EQ(2304u * 152, entry->m_bufferSize) << "152 frame blocks of 16 kHz stereo";
        }
        // Three seconds of frames: the loop plays on.
        for (int i = 0; i < 150; ++i)
            Frame(20);
        EXPECT_TRUE(SoundIsPlaying(sound));
        SoundStop(sound, 0);
        EXPECT_FALSE(SoundIsPlaying(sound));
        ASSERT_TRUE(WaitUntil([&] {
            Frame(20);
            return SndSoundGetStreamingCount() == 0 && SndSoundGetCount() == 0;
        }));
        HandleClose(sound);
    }
}

// Audible within 1000 units: a one-shot beyond it never starts (once its
// sample is loaded, and at once when it is cached); a loop beyond it stays
// alive and virtual without a voice and gets one when the listener comes
// near, until the listener leaves again.
TEST_F(SndPlay, ThreeDSoundsBeyondTheAudibleDistance) {
    SoundSet3dSettings(1.0f, 0.3f, 1.0f, 1000.0f);
    const std::wstring path = Write(L"mono.mp3", SndReadFixture(L"m8m8.mp3"));    // mono: stays 3-D
    const float beyond[3] = {5000.0f, 0.0f, 0.0f}, within[3] = {500.0f, 0.0f, 0.0f};
    HSound first = SoundPlay3d(path.c_str(), 1, beyond, 0.0f);
    ASSERT_TRUE(SoundIsPlaying(first)) << "waiting for its sample";
    ASSERT_TRUE(WaitUntil([&] {
        Settle();
        return !SoundIsPlaying(first);
    }));
    CSndCacheImp* entry = SndCacheFind(path.c_str(), SND_FLAG_3D);
    ASSERT_NE(nullptr, entry);
    EXPECT_NE(nullptr, entry->m_sample) << "loaded, not started";
    const struct {
        const float* at;
        float distance;
        bool plays;
    } cases[] = {
        {beyond, 0.0f, false},
        {within, 0.0f, true},
        {beyond, 6.0f, true},          // the distance scales the limit: within 6000
        {beyond, 4.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at[0] << " at distance " << c.distance);
        HSound cached = SoundPlay3d(path.c_str(), 1, c.at, c.distance);
        EXPECT_EQ(c.plays, SoundIsPlaying(cached));
        EXPECT_EQ(c.plays, Started(cached));
        SoundStop(cached, 0);
        HandleClose(cached);
    }

    HSound loop = SoundPlay3d(path.c_str(), 1 | SND_FLAG_LOOPING, beyond, 0.0f);
    for (int i = 0; i < 10; ++i)
        Frame(50);
    ASSERT_TRUE(SoundIsPlaying(loop));
    CSoundImp* sound = Instance(loop);
    EXPECT_TRUE(sound->IsVirtual());
    EXPECT_EQ(nullptr, sound->GetVoice());
    EXPECT_EQ(0u, SndSoundGetActiveCount());

    m_at[0] = 4500.0f;
    ASSERT_TRUE(WaitUntil([&] {
        Frame(50);
        return !sound->IsVirtual();
    }));
    ASSERT_NE(nullptr, sound->GetVoice());
    EXPECT_TRUE(MuteDevGet()->IsSoundPlaying(sound->GetVoice()));
    EXPECT_EQ(1u, SndSoundGetActiveCount());

    m_at[0] = 0.0f;
    ASSERT_TRUE(WaitUntil([&] {
        Frame(50);
        return sound->IsVirtual();
    }));
    EXPECT_EQ(nullptr, sound->GetVoice());
    EXPECT_TRUE(SoundIsPlaying(loop));
    HandleClose(loop);
    HandleClose(first);
}

// Two voices for three loops: the nearest two hold them; as the listener
// walks from the first to past the third, never more than two have a voice,
// and at its end the first has given its voice to the third.
TEST_F(SndPlay, TwoVoicesFollowTheWalkingListener) {
    SetVoiceLimit(2);
    const std::wstring path = Write(L"hum.mp3", SndReadFixture(L"m8m8.mp3"));
    HSound loops[3];
    CSoundImp* sounds[3];
    for (int i = 0; i < 3; ++i) {
        const float at[3] = {1000.0f * (i + 1), 0.0f, 0.0f};
        loops[i] = SoundPlay3d(path.c_str(), 1 | SND_FLAG_LOOPING, at, 0.0f);
    }
    auto voiced = [&] {
        unsigned n = 0;
        for (int i = 0; i < 3; ++i)
            n += sounds[i]->GetVoice() != nullptr;
        return n;
    };
    ASSERT_TRUE(WaitUntil([&] {
        Frame(50);
        return Started(loops[0]) && Started(loops[1]) && Started(loops[2]) && SndSoundGetActiveCount() == 2;
    }));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(SoundIsPlaying(loops[i]));
        sounds[i] = Instance(loops[i]);
    }
    EXPECT_FALSE(sounds[0]->IsVirtual());
    EXPECT_FALSE(sounds[1]->IsVirtual());
    EXPECT_TRUE(sounds[2]->IsVirtual());
    for (float x = 0.0f; x <= 3500.0f; x += 250.0f) {
        m_at[0] = x;
        Frame(50);
        Frame(50);
        EXPECT_LE(voiced(), 2u) << "at " << x;
        EXPECT_EQ(2u, SndSoundGetActiveCount()) << "at " << x;
    }
    EXPECT_TRUE(sounds[0]->IsVirtual());
    EXPECT_EQ(nullptr, sounds[0]->GetVoice());
    EXPECT_FALSE(sounds[1]->IsVirtual());
    EXPECT_FALSE(sounds[2]->IsVirtual());
    EXPECT_NE(nullptr, sounds[2]->GetVoice());
    for (HSound h : loops)
        HandleClose(h);
}

// 255 sounds play: a new one-shot of type 0 does not start, one of type 2
// takes the place of the least important, a loop that of the type-2 sound;
// once all 255 are loops, a new loop does not start either.
TEST_F(SndPlay, Above255SoundsOnlyAHigherPriorityStarts) {
    SetVoiceLimit(1000);
    const std::wstring path = Write(L"many.mp3", SndReadFixture(L"c16j40.mp3"));
    std::vector<HSound> handles;
    HSound quiet = SoundPlay(path.c_str(), 0);
    ASSERT_TRUE(WaitUntil([&] {
        Settle();
        return Started(quiet);
    }));
    for (int i = 0; i < 254; ++i)
        handles.push_back(SoundPlay(path.c_str(), SND_FLAG_LOOPING));
    ASSERT_EQ(255u, SndSoundGetActiveCount());

    HSound refused = SoundPlay(path.c_str(), 0);
    EXPECT_FALSE(SoundIsPlaying(refused));
    EXPECT_TRUE(SoundIsPlaying(quiet)) << "equal priority keeps the older sound";

    HSound loud = SoundPlay(path.c_str(), 2);
    EXPECT_TRUE(SoundIsPlaying(loud));
    EXPECT_FALSE(SoundIsPlaying(quiet));
    EXPECT_EQ(255u, SndSoundGetActiveCount());

    HSound loop = SoundPlay(path.c_str(), SND_FLAG_LOOPING);
    EXPECT_TRUE(SoundIsPlaying(loop));
    EXPECT_FALSE(SoundIsPlaying(loud));
    EXPECT_EQ(255u, SndSoundGetActiveCount());

    HSound another = SoundPlay(path.c_str(), SND_FLAG_LOOPING);
    EXPECT_FALSE(SoundIsPlaying(another));
    EXPECT_EQ(255u, SndSoundGetActiveCount());
    Settle();
    EXPECT_EQ(255u, SndSoundGetCount());

    for (HSound h : {quiet, refused, loud, loop, another})
        HandleClose(h);
    for (HSound h : handles)
        HandleClose(h);
    EXPECT_EQ(0u, SndSoundGetCount());
}

// SoundRelease, then closing the handle: the loop plays on, and only a stop
// of everything ends it.  Closing without the release stops it.
TEST_F(SndPlay, ReleasedLoopPlaysOnAfterItsHandleCloses) {
    const std::wstring path = Write(L"loop.mp3", SndReadFixture(L"c16j40.mp3"));
    HSound released = SoundPlay(path.c_str(), 1 | SND_FLAG_LOOPING);
    ASSERT_TRUE(WaitUntil([&] {
        Frame(1);
        return Started(released);
    }));
    const SndDevSound voice = Instance(released)->GetVoice();
    ASSERT_NE(nullptr, voice);
    SoundRelease(released);
    EXPECT_FALSE(SoundIsPlaying(released));
    HandleClose(released);
    for (int i = 0; i < 10; ++i)
        Frame(100);     // a second: the 216 ms sample has looped
    EXPECT_EQ(1u, SndSoundGetCount());
    EXPECT_EQ(1u, SndSoundGetActiveCount());
    EXPECT_TRUE(MuteDevGet()->IsSoundPlaying(voice));

    HSound closed = SoundPlay(path.c_str(), 1 | SND_FLAG_LOOPING);
    EXPECT_TRUE(SoundIsPlaying(closed));
    EXPECT_EQ(2u, SndSoundGetCount());
    HandleClose(closed);
    EXPECT_EQ(1u, SndSoundGetCount());

    SoundStopAll(0);
    EXPECT_EQ(0u, SndSoundGetCount());
}

// A type at volume 0: a one-shot of a new file is not decoded (it reports
// not playing once the data is in memory, and no device sound is made); a
// loop, and a one-shot of type 3, are decoded anyway and play at -10000 mB.
TEST_F(SndPlay, MutedTypes) {
    SoundSetVolume(1, 0.0f);
    SoundSetVolume(3, 0.0f);
    const std::vector<uint8_t> mp3 = SndReadFixture(L"c16j40.mp3");
    const struct {
        const wchar_t* name;
        unsigned flags;
        bool decoded;
    } cases[] = {
        {L"step.mp3", 1, false},
        {L"wind.mp3", 1 | SND_FLAG_LOOPING, true},
        {L"alert.mp3", 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags);
        const std::wstring path = Write(c.name, mp3);
        const unsigned records = MuteDevGetSoundCount();
        HSound sound = SoundPlay(path.c_str(), c.flags);
        CSndCacheImp* entry = SndCacheFind(path.c_str(), 0);
        ASSERT_NE(nullptr, entry);
        ASSERT_TRUE(WaitUntil([&] {
            Settle();
            return !SoundIsPlaying(sound) || entry->m_sample;
        }));
        EXPECT_EQ(c.decoded, SoundIsPlaying(sound));
        EXPECT_EQ(c.decoded, entry->m_sample != nullptr);
        EXPECT_EQ(records + (c.decoded ? 1 : 0), MuteDevGetSoundCount());
        if (c.decoded) {
            EXPECT_EQ(-10000, Instance(sound)->GetTotalVolume());
        }
        HandleClose(sound);
    }
}

// Over the byte budget the cache lets go of idle samples, oldest first, and
// their device sounds with them, until it is below the budget; a sample in
// use stays whatever the count.
TEST_F(SndPlay, BudgetEvictsIdleSamplesOldestFirst) {
    const std::vector<uint8_t> mp3 = SndReadFixture(L"c16j40.mp3");
    const wchar_t* names[] = {L"old.mp3", L"mid.mp3", L"new.mp3"};
    CSndCacheImp* entries[3];
    for (int i = 0; i < 3; ++i) {
        const std::wstring path = Write(names[i], mp3);
        HSound sound = SoundPlay(path.c_str(), 1);
        entries[i] = SndCacheFind(path.c_str(), 0);
        ASSERT_NE(nullptr, entries[i]);
        ASSERT_TRUE(WaitUntil([&] {
            Frame(1);
            return Started(sound);
        }));
        ASSERT_TRUE(WaitUntil([&] {
            Frame(100);
            return !SoundIsPlaying(sound);
        })) << "ends, leaving its sample idle";
        HandleClose(sound);
    }
    const std::wstring busyPath = Write(L"busy.mp3", mp3);
    HSound busy = SoundPlay(busyPath.c_str(), 1 | SND_FLAG_LOOPING);
    ASSERT_TRUE(WaitUntil([&] {
        Frame(1);
        return Started(busy);
    }));
    EXPECT_EQ(m_records + 4, MuteDevGetSoundCount());

    // Counted bytes standing for other samples: over the budget by less than
    // the two oldest samples hold.
    const unsigned budget = SndCacheGetBudget();
    const unsigned extra = budget + entries[0]->m_cacheBytes + entries[1]->m_cacheBytes / 2 - SndCacheGetBytes();
    SndCacheAddBytes(extra);
    Frame(1);
    EXPECT_EQ(nullptr, SndCacheFind(m_dir.file(L"old.mp3").c_str(), 0));
    EXPECT_EQ(nullptr, SndCacheFind(m_dir.file(L"mid.mp3").c_str(), 0));
    EXPECT_EQ(entries[2], SndCacheFind(m_dir.file(L"new.mp3").c_str(), 0));
    EXPECT_EQ(m_records + 2, MuteDevGetSoundCount());
    EXPECT_LT(SndCacheGetBytes(), budget);

    SndCacheAddBytes(budget);
    Frame(1);
    EXPECT_EQ(nullptr, SndCacheFind(m_dir.file(L"new.mp3").c_str(), 0));
    EXPECT_NE(nullptr, SndCacheFind(busyPath.c_str(), 0)) << "a sample in use is never evicted";
    EXPECT_EQ(m_records + 1, MuteDevGetSoundCount());
    EXPECT_TRUE(SoundIsPlaying(busy));
    SndCacheSubtractBytes(extra + budget);
    HandleClose(busy);
}

// Stopping everything, or the one sound, deletes the sound at once.  With
// a fade the fade task keeps the device sound of a streamed loop until the
// fade is over on the sound clock (here held still while the decode thread
// runs); without one the sound goes as soon as its stream task has ended.
TEST_F(SndPlay, StopWithAFadeKeepsTheDeviceSoundUntilItEnds) {
    const std::vector<uint8_t> mp3 = SndTestRepeat(SndReadFixture(L"c16j40.mp3"), 300 * 1024);
    const std::wstring path = Write(L"loop.mp3", mp3);
    const struct {
        bool all;
        unsigned fade;
    } cases[] = {{true, 0}, {true, 500}, {false, 0}, {false, 500}};
    for (const auto& c : cases) {
        const unsigned fade = c.fade;
        SCOPED_TRACE(testing::Message() << (c.all ? "SoundStopAll" : "SoundStop") << ", fade " << fade);
        HSound sound = SoundPlay(path.c_str(), 1 | SND_FLAG_LOOPING);
        ASSERT_TRUE(WaitUntil([&] {
            Frame(1);
            return SndSoundGetStreamingCount() == 1 && SoundIsPlaying(sound);
        }));
        ASSERT_EQ(m_records + 1, MuteDevGetSoundCount());
        if (c.all)
            SoundStopAll(fade);
        else
            SoundStop(sound, fade);
        EXPECT_FALSE(SoundIsPlaying(sound));
        EXPECT_EQ(0u, SndSoundGetCount());
        SndDecodeWake();
        if (fade) {
            // The decode thread steps its tasks (the orphaned stream ends)
            // while the clock stands; the completion pass 170 ms later takes
            // the stream task, and the fade still holds the sound.
            TestSleepMs(100);
            Frame(170);
            EXPECT_EQ(m_records + 1, MuteDevGetSoundCount());
            // Past the fade's end: its next step silences the sound and lets it go.
            FakeTime::AdvanceTick(fade);
            SndDecodeWake();
        }
        EXPECT_TRUE(WaitUntil([&] {
            Frame(170);
            return MuteDevGetSoundCount() == m_records;
        }));
        HandleClose(sound);
    }
}

}  // namespace
