// Decode tasks on Wine's DirectSound, read back from the buffers with
// LockSound: a whole decode holds the whole decode less its trim; a looping
// stream's ring holds the whole decode over and over, and its refills
// behind a play cursor moved by the test continue it without a gap, across
// the end of the ring as well; a one-shot stream ends in silence and leaves
// its buffer playing once through, no longer looping.  Fades reach the
// buffer's own volume, and the stop of everything with a fade keeps a
// streamed sound's buffer playing, its volume falling, until the fade is
// over on the sound clock.
#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>
#undef PlaySound

#include <algorithm>
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/sound/sndint.h"
#include "engine/sound/sound.h"
#include "tests/base/os/win32/exe/faketime.h"
#include "tests/engine/sound/snddevtest.h"
#include "tests/engine/sound/sndfixture.h"
#include "tests/support/testsupport.h"

namespace {

IDirectSoundBuffer8* DsReadBuffer(SndDevSound sound) {
    return static_cast<IDirectSoundBuffer8*>(sound);
}

// The buffer's volume in mB as DirectSound holds it.
LONG DsReadVolume(SndDevSound sound) {
    LONG volume = 1;
    DsReadBuffer(sound)->GetVolume(&volume);
    return volume;
}

DWORD DsReadStatus(SndDevSound sound) {
    DWORD status = 0;
    DsReadBuffer(sound)->GetStatus(&status);
    return status;
}

// References held on the buffer (the caller holds one of them).
ULONG DsReadRefs(SndDevSound sound) {
    const ULONG refs = DsReadBuffer(sound)->AddRef();
    DsReadBuffer(sound)->Release();
    return refs - 1;
}

// The bytes of a device sound, read through the device's own lock.
std::vector<uint8_t> DsReadBack(SndDevSound sound, unsigned bytes) {
    std::vector<uint8_t> data;
    void *p1 = nullptr, *p2 = nullptr;
    unsigned n1 = 0, n2 = 0;
    if (!DsDevGet()->LockSound(sound, 0, bytes, &p1, &n1, &p2, &n2))
        return data;
    data.assign(static_cast<uint8_t*>(p1), static_cast<uint8_t*>(p1) + n1);
    if (p2)
        data.insert(data.end(), static_cast<uint8_t*>(p2), static_cast<uint8_t*>(p2) + n2);
    DsDevGet()->UnlockSound(sound, p1, n1, p2, n2);
    return data;
}

// Whether ring[from, to) holds the looped decode from stream position start
// on (ring offset k holds whole[(start + k) % size]).
bool DsReadRingHolds(const std::vector<uint8_t>& ring, const std::vector<uint8_t>& whole, size_t start, size_t from,
                     size_t to) {
    for (size_t k = from; k < to; ++k)
        if (ring[k] != whole[(start + k) % whole.size()])
            return false;
    return true;
}

// The decode thread over Wine's DirectSound device.
class SndDecodeDs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(DsDevGet()->Initialize()) << "DirectSound started";
        m_previous = SoundSwapDevice(DsDevGet());
        SndDecodeStart();
    }
    void TearDown() override {
        SndDecodeStop();
        SoundSwapDevice(m_previous);
        DsDevGet()->Shutdown();
    }
    // One completion pass (they run at most every 166 ms).
    void Complete() {
        FakeTime::AdvanceTick(200);
        SndDecodeUpdate();
    }
    bool Poll(HDecodeTask* task, SndDevSound* sound, unsigned* bytes, WAVEFORMATEX* format) {
        return WaitUntil([&] { return SndDecodePoll(task, sound, bytes, format); });
    }
    // Moves the play cursor and has the stream step at once.
    void MoveCursor(SndDevSound sound, unsigned offset) {
        ASSERT_EQ(DS_OK, DsReadBuffer(sound)->SetCurrentPosition(offset));
        unsigned at = 0;
        ASSERT_TRUE(DsDevGet()->GetPlayPosition(sound, &at));
        ASSERT_EQ(offset, at);
        SndDecodeWake();
    }

    SndTestWindow m_window;
    FakeTime m_time;
    ISoundDevice* m_previous = nullptr;
};

TEST_F(SndDecodeDs, WholeDecodesReadBackLessTheirTrim) {
    const std::vector<uint8_t> mp3 = SndReadFixture(L"s44j128.mp3");
    const std::vector<uint8_t> whole = SndTestDecodeWhole(mp3);
    const size_t n = whole.size();
    const struct {
        bool header;
        uint32_t skip, drop;
        size_t from, to;
    } cases[] = {
        {false, 0, 0, 0, n},
        {true, 576, 1000, 1152, n - 2000},      // 16-bit data: 1152 bytes in front, 2000 at the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "trim " << c.skip << ", " << c.drop);
        const std::vector<uint8_t> data = c.header ? SndTestWithTrim(mp3, c.skip, c.drop) : mp3;
        HDecodeTask task = SndDecodeCreateTask(nullptr, data.data(), (unsigned)data.size(), 0, nullptr);
        SndDevSound sound = nullptr;
        unsigned bytes = 0;
        WAVEFORMATEX format = {};
        ASSERT_TRUE(Poll(&task, &sound, &bytes, &format));
        ASSERT_NE(nullptr, sound) << "DirectSound made the buffer";
        EXPECT_EQ(c.to - c.from, bytes);
        const std::vector<uint8_t> back = DsReadBack(sound, bytes);
        ASSERT_EQ(c.to - c.from, back.size());
        EXPECT_TRUE(std::vector<uint8_t>(whole.begin() + c.from, whole.begin() + c.to) == back);
        Complete();
        EXPECT_EQ(1u, DsReadRefs(sound)) << "the finished task let its reference go";
        DsDevGet()->ReleaseSound(sound);
    }
}

TEST_F(SndDecodeDs, LoopingRingContinuesTheDecodeWithoutAGap) {
    const std::vector<uint8_t> mp3 = SndReadFixture(L"s44j128.mp3");
    const std::vector<uint8_t> whole = SndTestDecodeWhole(mp3);
    const unsigned block = 4608, ring = block * 152;
    ASSERT_LT(whole.size(), ring) << "the first fill wraps the data";

    HDecodeTask task = SndDecodeCreateTask(nullptr, mp3.data(), (unsigned)mp3.size(),
                                           SND_FLAG_STREAMING | SND_FLAG_LOOPING, nullptr);
    SndDevSound sound = nullptr;
    unsigned bytes = 0;
    WAVEFORMATEX format = {};
    ASSERT_TRUE(Poll(&task, &sound, &bytes, &format));
    ASSERT_NE(nullptr, sound);
    ASSERT_EQ(ring, bytes);
    std::vector<uint8_t> back = DsReadBack(sound, ring);
    ASSERT_EQ(ring, back.size());
    EXPECT_TRUE(DsReadRingHolds(back, whole, 0, 0, ring));

    // Three blocks behind the cursor (32 bytes kept free) are refilled with
    // what follows the first fill.
    MoveCursor(sound, 3 * block + 40);
    ASSERT_TRUE(WaitUntil([&] {
        back = DsReadBack(sound, ring);
        return DsReadRingHolds(back, whole, ring, 0, 3 * block);
    }));
    EXPECT_TRUE(DsReadRingHolds(back, whole, 0, 3 * block, ring)) << "ahead of the cursor untouched";

    // Across the end: 150 blocks, the last of them at the ring's start.
    MoveCursor(sound, block + 40);
    ASSERT_TRUE(WaitUntil([&] {
        back = DsReadBack(sound, ring);
        return DsReadRingHolds(back, whole, 2 * ring, 0, block);
    }));
    EXPECT_TRUE(DsReadRingHolds(back, whole, ring, block, ring));
    EXPECT_FALSE(DsReadStatus(sound) & DSBSTATUS_PLAYING) << "no StopLooping (it would have set it playing)";

    HandleClose(task);
    SndDecodeWake();
    ASSERT_TRUE(WaitUntil([&] {
        Complete();
        return DsReadRefs(sound) == 1;
    }));
    DsDevGet()->ReleaseSound(sound);
}

TEST_F(SndDecodeDs, OneShotStreamEndsInSilencePlayingOnceThrough) {
    const std::vector<uint8_t> mp3 = SndReadFixture(L"s44j128.mp3");
    const std::vector<uint8_t> whole = SndTestDecodeWhole(mp3);
    const unsigned block = 4608, ring = block * 152;
    HDecodeTask task = SndDecodeCreateTask(nullptr, mp3.data(), (unsigned)mp3.size(), SND_FLAG_STREAMING, nullptr);
    SndDevSound sound = nullptr;
    unsigned bytes = 0;
    WAVEFORMATEX format = {};
    ASSERT_TRUE(Poll(&task, &sound, &bytes, &format));
    ASSERT_NE(nullptr, sound);
    std::vector<uint8_t> back = DsReadBack(sound, ring);
    ASSERT_EQ(ring, back.size());
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), back.begin()));
    EXPECT_TRUE(std::all_of(back.begin() + whole.size(), back.end(), [](uint8_t b) { return b == 0; }));

    // The data has ended: the ring fills with silence, and the refill that
    // reaches the ring's end stops the looping.
    MoveCursor(sound, ring - 4);
    ASSERT_TRUE(WaitUntil([&] {
        back = DsReadBack(sound, ring);
        return std::all_of(back.begin(), back.begin() + 151 * block, [](uint8_t b) { return b == 0; });
    }));
    EXPECT_FALSE(DsReadStatus(sound) & DSBSTATUS_PLAYING);
    MoveCursor(sound, 2 * block + 40);
    ASSERT_TRUE(WaitUntil([&] { return (DsReadStatus(sound) & DSBSTATUS_PLAYING) != 0; }));
    EXPECT_FALSE(DsReadStatus(sound) & DSBSTATUS_LOOPING);
    back = DsReadBack(sound, ring);
    EXPECT_TRUE(std::all_of(back.begin(), back.end(), [](uint8_t b) { return b == 0; }));

    HandleClose(task);
    ASSERT_TRUE(WaitUntil([&] {
        Complete();
        return DsReadRefs(sound) == 1;
    }));
    DsDevGet()->ReleaseSound(sound);
}

// Fades set the buffer's own volume: from the base down to silence, then
// the task lets the buffer go; a fade of 0 ms silences it at once.
TEST_F(SndDecodeDs, FadesReachTheBuffersVolume) {
    const WAVEFORMATEX mono = SndTestFormat(1);
    const std::vector<int16_t> tone = SndTestTone(4410, 1000, 8000);
    const struct {
        unsigned ms;
        int base;
    } cases[] = {{0, -500}, {400, -300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ms << " ms");
        SndDevSound sound = DsDevGet()->CreateSound(0, &mono, 8820, tone.data());
        ASSERT_NE(nullptr, sound);
        SndDecodeCreateFade(sound, c.ms, c.base);
        if (c.ms) {
            ASSERT_TRUE(WaitUntil([&] { return DsReadVolume(sound) == c.base; }));
            FakeTime::AdvanceTick(c.ms / 2);
            SndDecodeWake();
            ASSERT_TRUE(WaitUntil([&] { return DsReadVolume(sound) == SndVolumeToMillibels(0.5f) + c.base; }));
            EXPECT_EQ(2u, DsReadRefs(sound)) << "the fade holds the buffer";
            FakeTime::AdvanceTick(c.ms / 2 + 10);
            SndDecodeWake();
        }
        ASSERT_TRUE(WaitUntil([&] { return DsReadVolume(sound) == DSBVOLUME_MIN; }));
        ASSERT_TRUE(WaitUntil([&] {
            Complete();
            return DsReadRefs(sound) == 1;
        }));
        DsDevGet()->ReleaseSound(sound);
    }
}

// The whole play path on DirectSound: a streamed loop stopped with
// everything else.  With a fade, its buffer plays on, the volume falling
// from the sound's own, until the fade is over; without one it goes once the
// stream task has ended.
TEST(SndStopAllDs, FadeKeepsTheStreamsBufferPlayingUntilItEnds) {
    SndTestWindow window;
    FakeTime time(20000);
    TempDir dir;
    const std::wstring path = dir.file(L"loop.mp3");
    ASSERT_TRUE(SndTestWriteFile(path, SndTestRepeat(SndReadFixture(L"c16j40.mp3"), 300 * 1024)));
    SoundSetDevicePref(SOUND_DEVICE_DIRECTSOUND);
    SoundInitialize(1);
    ASSERT_EQ(DsDevGet(), SoundGetDevice()) << "DirectSound started";
    auto frame = [](unsigned ms) {
        FakeTime::AdvanceTick(ms);
        SoundUpdate();
    };
    for (unsigned fade : {0u, 500u}) {
        SCOPED_TRACE(testing::Message() << "fade " << fade);
        HSound sound = SoundPlay(path.c_str(), 1 | SND_FLAG_LOOPING);
        CSoundHandle* handle = static_cast<CSoundHandle*>(HandleGetObject(sound, HandleKey("asnd")));
        ASSERT_TRUE(WaitUntil([&] {
            frame(1);
            return handle->m_instance && handle->m_instance->GetVoice();
        }));
        const SndDevSound voice = handle->m_instance->GetVoice();
        const int base = handle->m_instance->GetTotalVolume();
        EXPECT_EQ(base, DsReadVolume(voice));
        EXPECT_TRUE(DsReadStatus(voice) & DSBSTATUS_LOOPING);
        DsDevGet()->AddRefSound(voice);     // the test's own look at the buffer

        SoundStopAll(fade);
        EXPECT_FALSE(SoundIsPlaying(sound));
        SndDecodeWake();
        if (fade) {
            FakeTime::AdvanceTick(fade / 2);
            SndDecodeWake();
            ASSERT_TRUE(WaitUntil([&] { return DsReadVolume(voice) == SndVolumeToMillibels(0.5f) + base; }));
            frame(1);       // the completion pass takes the ended stream task
            EXPECT_EQ(2u, DsReadRefs(voice)) << "the fade holds the buffer";
            EXPECT_TRUE(DsReadStatus(voice) & DSBSTATUS_PLAYING);
            FakeTime::AdvanceTick(fade / 2 + 10);
            SndDecodeWake();
            ASSERT_TRUE(WaitUntil([&] { return DsReadVolume(voice) == DSBVOLUME_MIN; }));
        } else {
            TestSleepMs(100);
            EXPECT_EQ(base, DsReadVolume(voice)) << "no fade";
        }
        ASSERT_TRUE(WaitUntil([&] {
            frame(170);
            return DsReadRefs(voice) == 1;
        }));
        DsDevGet()->ReleaseSound(voice);
        HandleClose(sound);
    }
    SoundShutdown();
    SoundSetDevicePref(SOUND_DEVICE_DEFAULT);
    SoundResetOptions();
}

}  // namespace
