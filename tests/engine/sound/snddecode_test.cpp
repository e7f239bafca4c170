// Decode thread and tasks on the real thread with a device of the test's
// own: whole decodes with their trim (and trims past the PCM), a looping
// stream's ring against the whole decode, a one-shot stream that ends with
// StopLooping, closing a stream's handle, completion functions (set before
// and after the end), the decode lock free while tasks step, fade-outs (0 ms
// included), the level meter (its peaks and the reads through its ring) and
// the music add-on's stream from its stand-in; and many tasks at once on the
// mute device, its one-shot streams ending as their positions move on.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/sound/mp3/mp3.h"
#include "engine/sound/sndaddon.h"
#include "engine/sound/sndint.h"
#include "tests/engine/sound/sndaddontest.h"
#include "tests/base/os/win32/exe/faketime.h"
#include "tests/engine/sound/sndfixture.h"
#include "tests/support/testsupport.h"

namespace {

// A sound of the test device: its bytes, the play position the test sets
// and what the decode thread did to it.
struct TestSound {
    int refs = 1;
    unsigned flags = 0;
    WAVEFORMATEX format = {};
    std::vector<uint8_t> data;
    unsigned play = 0;
    unsigned locks = 0;
    bool stopLooping = false;
    std::vector<int> volumes;
};

// Implements what the decode thread uses; every call may come from it.
class TestDevice : public ISoundDevice {
public:
    std::mutex lock;
    int live = 0;
    struct Made {
        unsigned flags, bytes;
        bool data;
    };
    std::vector<Made> made;

    TestSound* Get(SndDevSound s) { return static_cast<TestSound*>(s); }
    void AddRefSound(SndDevSound s) override {
        std::lock_guard<std::mutex> g(lock);
        ++Get(s)->refs;
    }
    SndDevSound CreateSound(unsigned flags, const WAVEFORMATEX* format, unsigned bytes, const void* data) override {
        std::lock_guard<std::mutex> g(lock);
        TestSound* s = new TestSound;
        s->flags = flags;
        s->format = *format;
        s->data.assign(bytes, 0xCD);
        if (data)
            memcpy(s->data.data(), data, bytes);
        ++live;
        made.push_back({flags, bytes, data != nullptr});
        return s;
    }
    void ReleaseSound(SndDevSound s) override {
        std::lock_guard<std::mutex> g(lock);
        if (!--Get(s)->refs) {
            delete Get(s);
            --live;
        }
    }
    bool GetPlayPosition(SndDevSound s, unsigned* offset) override {
        std::function<void()> hook;
        {
            std::lock_guard<std::mutex> g(lock);
            *offset = Get(s)->play;
            hook.swap(onPlayPosition);
        }
        if (hook)
            hook();
        return true;
    }
    // Called once, outside the device's lock, at the next GetPlayPosition.
    std::function<void()> onPlayPosition;
    bool LockSound(SndDevSound s, unsigned offset, unsigned bytes, void** p1, unsigned* n1, void** p2,
                   unsigned* n2) override {
        std::lock_guard<std::mutex> g(lock);
        TestSound* t = Get(s);
        if (offset >= t->data.size() || bytes > t->data.size())
            return false;
        const unsigned first = std::min<unsigned>(bytes, (unsigned)t->data.size() - offset);
        *p1 = t->data.data() + offset;
        *n1 = first;
        *p2 = bytes > first ? t->data.data() : nullptr;
        *n2 = bytes - first;
        ++t->locks;
        return true;
    }
    void UnlockSound(SndDevSound, void*, unsigned, void*, unsigned) override {}
    void StopLooping(SndDevSound s) override {
        std::lock_guard<std::mutex> g(lock);
        Get(s)->stopLooping = true;
    }
    void SetSoundVolume(SndDevSound s, int mb) override {
        std::lock_guard<std::mutex> g(lock);
        Get(s)->volumes.push_back(mb);
    }
    bool HasFailed() override { return false; }
    // Not used by the decode side.
    void Shutdown() override {}
    SndDevSound DuplicateSound(SndDevSound) override { return nullptr; }
    unsigned GetHardwareSoundCount() override { return 0; }
    const char* GetDeviceName() override { return "Test"; }
    unsigned GetEaxLevel() override { return 0; }
    unsigned GetHardware2dVoices() override { return 0; }
    unsigned GetHardware3dVoices() override { return 0; }
    unsigned GetSpeakerMode() override { return 0; }
    const char* GetVendorName() override { return "Test"; }
    bool Initialize() override { return true; }
    void PlaySound(const SndPlayInfo*, const WAVEFORMATEX*, SndDevSound) override {}
    bool IsSoundPlaying(SndDevSound) override { return false; }
    void SetMaxEaxLevel(unsigned) override {}
    void SetMaxHardwareSounds(unsigned) override {}
    void SetForceStereo(bool) override {}
    void Set3dSettings(float, float, float, float) override {}
    void ClearFailure() override {}
    void Update() override {}
    void SetSoundFrequency(SndDevSound, unsigned) override {}
    void UpdateListener(const float*, const float*) override {}
    void SetReverb(const SndReverbProps*) override {}
    void SetSoundPan(SndDevSound, float) override {}
    void SetSoundPosition(SndDevSound, const float*) override {}
    void SetSoundReverb(SndDevSound, const SndSoundReverbProps*) override {}
};

void CountCall(void* user) {
    ++*static_cast<int*>(user);
}

class SndDecode : public ::testing::Test {
protected:
    void SetUp() override {
        Mp3Startup();
        m_previous = SoundSwapDevice(&m_device);
        SndDecodeStart();
    }
    void TearDown() override {
        SndDecodeStop();
        SoundSwapDevice(m_previous);
        EXPECT_EQ(0, m_device.live) << "every device sound released";
        EXPECT_EQ(0u, SndDecodeGetRunningCount());
    }
    // One completion pass (they run at most every 166 ms).
    void Complete() {
        FakeTime::AdvanceTick(200);
        SndDecodeUpdate();
    }
    bool Poll(HDecodeTask* task, SndDevSound* sound, unsigned* bytes, WAVEFORMATEX* format) {
        return WaitUntil([&] { return SndDecodePoll(task, sound, bytes, format); });
    }
    TestSound* Sound(SndDevSound s) { return static_cast<TestSound*>(s); }

    FakeTime m_time;
    TestDevice m_device;
    ISoundDevice* m_previous = nullptr;
};

TEST_F(SndDecode, WholeDecodesWithTheirTrim) {
    const std::vector<uint8_t> mp3 = SndReadFixture(L"s44j128.mp3");
    const std::vector<uint8_t> whole = SndTestDecodeWhole(mp3);
    ASSERT_GT(whole.size(), 8000u);
    const size_t n = whole.size();
    const struct {
        bool header;
        uint32_t skip, drop;
        size_t from, to;        // the bytes of the whole decode that remain
    } cases[] = {
        {false, 0, 0, 0, n},
        {true, 0, 0, 0, n},
        {true, 576, 1000, 1152, n - 2000},          // 16-bit data: 1152 bytes in front, 2000 at the end
        {true, (uint32_t)n / 2, 0, n, n},           // exactly all of it: nothing left
        {true, 10, 0xFFFFFFF0u, n, n},              // beyond the PCM: nothing, no range outside it
        {true, 0xFFFFFFFFu, 0xFFFFFFFFu, n, n},
    };
    // All queued at once: the thread works through them in one list.
    std::vector<std::vector<uint8_t>> data;
    std::vector<HDecodeTask> tasks;
    for (const auto& c : cases) {
        data.push_back(c.header ? SndTestWithTrim(mp3, c.skip, c.drop) : mp3);
        tasks.push_back(SndDecodeCreateTask(nullptr, data.back().data(), (unsigned)data.back().size(), 0x10, nullptr));
        ASSERT_NE(nullptr, tasks.back());
    }
    EXPECT_EQ(sizeof(cases) / sizeof(cases[0]), SndDecodeGetRunningCount());
    for (size_t i = 0; i < tasks.size(); ++i) {
        SCOPED_TRACE(i);
        SndDevSound sound = nullptr;
        unsigned bytes = 0;
        WAVEFORMATEX format = {};
        ASSERT_TRUE(Poll(&tasks[i], &sound, &bytes, &format));
        EXPECT_EQ(nullptr, tasks[i]) << "a finished whole decode closes its handle";
        const size_t expect = cases[i].to - cases[i].from;
        EXPECT_EQ(expect, bytes);
        if (!expect) {
            EXPECT_EQ(nullptr, sound);
            continue;
        }
        ASSERT_NE(nullptr, sound);
        EXPECT_EQ(2, format.nChannels);
        EXPECT_EQ(44100u, format.nSamplesPerSec);
        EXPECT_EQ(0x10u, Sound(sound)->flags);
        ASSERT_EQ(expect, Sound(sound)->data.size());
        EXPECT_EQ(0, memcmp(Sound(sound)->data.data(), whole.data() + cases[i].from, expect));
        m_device.ReleaseSound(sound);
    }
    // The orphaned tasks go in the completion pass, with their sounds.
    Complete();
    EXPECT_EQ(0u, SndDecodeGetRunningCount());
    EXPECT_EQ(0, m_device.live);

    // Data that is no MP3 gives no sound.
    std::vector<uint8_t> junk(3000, 0x55);
    HDecodeTask task = SndDecodeCreateTask(nullptr, junk.data(), (unsigned)junk.size(), 0, nullptr);
    SndDevSound sound = nullptr;
    unsigned bytes = 1;
    WAVEFORMATEX format;
    ASSERT_TRUE(Poll(&task, &sound, &bytes, &format));
    EXPECT_EQ(nullptr, sound);
    EXPECT_EQ(0u, bytes);
    Complete();
}

TEST_F(SndDecode, StreamsLoopWithoutAGapAndOneShotsStopLooping) {
    const std::vector<uint8_t> mp3 = SndReadFixture(L"s44j128.mp3");
    const std::vector<uint8_t> whole = SndTestDecodeWhole(mp3);
    const unsigned block = 4608, buffer = block * 152;

    // Looping: the first fill is the whole decode over and over, no gap.
    HDecodeTask loop = SndDecodeCreateTask(nullptr, mp3.data(), (unsigned)mp3.size(),
                                           SND_FLAG_STREAMING | SND_FLAG_LOOPING, nullptr);
    SndDevSound sound = nullptr;
    unsigned bytes = 0;
    WAVEFORMATEX format = {};
    ASSERT_TRUE(Poll(&loop, &sound, &bytes, &format));
    ASSERT_NE(nullptr, sound);
    EXPECT_NE(nullptr, loop) << "a running stream keeps its handle";
    EXPECT_EQ(buffer, bytes);
    ASSERT_EQ(buffer, Sound(sound)->data.size());
    bool same = true;
    for (unsigned i = 0; i < buffer && same; ++i)
        same = Sound(sound)->data[i] == whole[i % whole.size()];
    EXPECT_TRUE(same);
    // A refill behind the play cursor: whole blocks, 32 bytes kept free.
    {
        std::lock_guard<std::mutex> g(m_device.lock);
        Sound(sound)->play = 3 * block + 31;
    }
    SndDecodeWake();
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> g(m_device.lock);
        return Sound(sound)->locks >= 2;
    }));
    // Closing the handle ends the task at its next step; the pass releases it.
    HandleClose(loop);
    SndDecodeWake();
    ASSERT_TRUE(WaitUntil([&] {
        Complete();
        std::lock_guard<std::mutex> g(m_device.lock);
        return Sound(sound)->refs == 1;
    }));
    EXPECT_FALSE(Sound(sound)->stopLooping);
    m_device.ReleaseSound(sound);

    // One-shot: the data, then silence; the refill that reaches the end of the
    // buffer after the data ended stops the looping.
    HDecodeTask once = SndDecodeCreateTask(nullptr, mp3.data(), (unsigned)mp3.size(), SND_FLAG_STREAMING, nullptr);
    ASSERT_TRUE(Poll(&once, &sound, &bytes, &format));
    ASSERT_NE(nullptr, sound);
    TestSound* s = Sound(sound);
    EXPECT_EQ(0, memcmp(s->data.data(), whole.data(), whole.size()));
    EXPECT_EQ(std::vector<uint8_t>(buffer - whole.size(), 0),
              std::vector<uint8_t>(s->data.begin() + whole.size(), s->data.end()));
    {
        std::lock_guard<std::mutex> g(m_device.lock);
        s->play = buffer - 1;           // 151 blocks free: written, not yet at the end
    }
    SndDecodeWake();
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> g(m_device.lock);
        return s->locks >= 2;
    }));
    EXPECT_FALSE(s->stopLooping);
    {
        std::lock_guard<std::mutex> g(m_device.lock);
        s->play = 2 * block + 100;      // the region wraps past the end
    }
    SndDecodeWake();
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> g(m_device.lock);
        return s->stopLooping;
    }));
    m_device.ReleaseSound(sound);
    HandleClose(once);
    Complete();
}

TEST_F(SndDecode, CompletionsBeforeAndAfterTheEnd) {
    const std::vector<uint8_t> mp3 = SndReadFixture(L"s44j128.mp3");
    // Set after the end: called at once, and never again.
    HDecodeTask task = SndDecodeCreateTask(nullptr, mp3.data(), (unsigned)mp3.size(), 0, nullptr);
    HDecodeTask second = (HDecodeTask)HandleDuplicate(task);
    SndDevSound sound = nullptr;
    unsigned bytes = 0;
    WAVEFORMATEX format;
    ASSERT_TRUE(Poll(&task, &sound, &bytes, &format));
    m_device.ReleaseSound(sound);
    int calls = 0;
    SndDecodeSetCompletion(second, CountCall, &calls);
    EXPECT_EQ(1, calls);
    HandleClose(second);
    Complete();
    EXPECT_EQ(1, calls);

    // Set on a running stream: it ends at its next step and the completion
    // pass calls the function.
    HDecodeTask stream = SndDecodeCreateTask(nullptr, mp3.data(), (unsigned)mp3.size(),
                                             SND_FLAG_STREAMING | SND_FLAG_LOOPING, nullptr);
    ASSERT_TRUE(Poll(&stream, &sound, &bytes, &format));
    calls = 0;
    SndDecodeSetCompletion(stream, CountCall, &calls);
    EXPECT_EQ(0, calls);
    SndDecodeWake();
    ASSERT_TRUE(WaitUntil([&] {
        Complete();
        return calls != 0;
    }));
    EXPECT_EQ(1, calls);
    HandleClose(stream);
    m_device.ReleaseSound(sound);
    Complete();

}

// The decode lock is not held while a task steps: from inside a stream's
// refill (the device's GetPlayPosition on the decode thread) another thread
// queues a task, which takes the lock, and gets through.
TEST_F(SndDecode, NoLockHeldWhileATaskSteps) {
    const std::vector<uint8_t> mp3 = SndReadFixture(L"s44j128.mp3");
    HDecodeTask stream = SndDecodeCreateTask(nullptr, mp3.data(), (unsigned)mp3.size(),
                                             SND_FLAG_STREAMING | SND_FLAG_LOOPING, nullptr);
    SndDevSound sound = nullptr;
    unsigned bytes = 0;
    WAVEFORMATEX format = {};
    ASSERT_TRUE(Poll(&stream, &sound, &bytes, &format));
    SndDevSound other = m_device.CreateSound(0, &format, 64, nullptr);
    HANDLE queued = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread helper;
    std::atomic<int> through{-1};
    {
        std::lock_guard<std::mutex> g(m_device.lock);
        m_device.onPlayPosition = [&] {
            helper = std::thread([&] {
                SndDecodeCreateFade(other, 0, 0);
                SetEvent(queued);
            });
            through = WaitForSingleObject(queued, 3000) == WAIT_OBJECT_0 ? 1 : 0;
        };
    }
    SndDecodeWake();
    ASSERT_TRUE(WaitUntil([&] { return through != -1; }));
    helper.join();
    EXPECT_EQ(1, through) << "the queue waited for the step";
    CloseHandle(queued);
    HandleClose(stream);
    SndDecodeWake();
    ASSERT_TRUE(WaitUntil([&] {
        Complete();
        std::lock_guard<std::mutex> g(m_device.lock);
        return Sound(sound)->refs == 1 && Sound(other)->refs == 1;
    }));
    m_device.ReleaseSound(sound);
    m_device.ReleaseSound(other);
}

TEST_F(SndDecode, FadesEndInSilence) {
    const WAVEFORMATEX format = {1, 2, 22050, 88200, 4, 16, 0};
    // 0 ms: silent at the first step, no division.
    SndDevSound quick = m_device.CreateSound(0, &format, 64, nullptr);
    SndDecodeCreateFade(quick, 0, -500);
    ASSERT_TRUE(WaitUntil([&] {
        Complete();
        std::lock_guard<std::mutex> g(m_device.lock);
        return Sound(quick)->refs == 1;
    }));
    EXPECT_EQ(std::vector<int>{-10000}, Sound(quick)->volumes);
    m_device.ReleaseSound(quick);

    // 400 ms: full volume (plus the base) at first, half way down, silent.
    SndDevSound slow = m_device.CreateSound(0, &format, 64, nullptr);
    SndDecodeCreateFade(slow, 400, -300);
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> g(m_device.lock);
        return !Sound(slow)->volumes.empty();
    }));
    EXPECT_EQ(-300, Sound(slow)->volumes[0]);
    FakeTime::AdvanceTick(200);
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> g(m_device.lock);
        return Sound(slow)->volumes.back() != -300;
    }));
    EXPECT_EQ(SndVolumeToMillibels(0.5f) - 300, Sound(slow)->volumes.back());
    FakeTime::AdvanceTick(250);
    ASSERT_TRUE(WaitUntil([&] {
        Complete();
        std::lock_guard<std::mutex> g(m_device.lock);
        return Sound(slow)->refs == 1;
    }));
    EXPECT_EQ(-10000, Sound(slow)->volumes.back());
    m_device.ReleaseSound(slow);
}

TEST_F(SndDecode, LevelMeterFollowsThePeaks) {
    // A clipping stream and one at -20 dBFS: the smoothed peak level (0.9 of
    // the peak, at most 0.4) of the loud one is higher.
    float levels[2] = {};
    const wchar_t* names[2] = {L"clip44j128.mp3", L"m22m32.mp3"};
    for (int i = 0; i < 2; ++i) {
        const std::vector<uint8_t> mp3 = SndReadFixture(names[i]);
        CSndLevelMeter* meter = SndLevelMeterCreate();
        HDecodeTask task = SndDecodeCreateTask(nullptr, mp3.data(), (unsigned)mp3.size(), 0, meter);
        SndDevSound sound = nullptr;
        unsigned bytes = 0;
        WAVEFORMATEX format;
        ASSERT_TRUE(Poll(&task, &sound, &bytes, &format));
        m_device.ReleaseSound(sound);
        levels[i] = SndLevelMeterAdvance(meter, 0);     // no steps: the current level
        Complete();
        SndLevelMeterRelease(meter);
    }
    EXPECT_LE(levels[0], 0.4f);
    EXPECT_GT(levels[0], levels[1]);
    EXPECT_GT(levels[1], 0.01f);
}

// The meter's ring, one entry per 44 values of 44.1 kHz PCM: six frames of
// silence (their granules empty, 314 entries), then a clipping tone; 471
// entries in all.  Reads start at entry 200 and move on by the elapsed
// steps, never past the last entry written; there they give 0.
TEST_F(SndDecode, LevelMeterReadsAheadThroughItsRing) {
    const std::vector<uint8_t> loud = SndReadFixture(L"clip44j128.mp3");
    std::vector<uint8_t> silent(loud.begin(), loud.begin() + 4);
    silent[2] &= ~0x02;                     // no padding: 417 bytes, all of them zero after the header
    silent.resize(417, 0);
    std::vector<uint8_t> mp3;
    for (int i = 0; i < 6; ++i)
        mp3.insert(mp3.end(), silent.begin(), silent.end());
    mp3.insert(mp3.end(), loud.begin(), loud.end());
    CSndLevelMeter* meter = SndLevelMeterCreate();
    HDecodeTask task = SndDecodeCreateTask(nullptr, mp3.data(), (unsigned)mp3.size(), 0, meter);
    SndDevSound sound = nullptr;
    unsigned bytes = 0;
    WAVEFORMATEX format;
    ASSERT_TRUE(Poll(&task, &sound, &bytes, &format));
    ASSERT_EQ(9u * 4608, bytes);
    m_device.ReleaseSound(sound);

    SndLevelMeterResetRead(meter);
    std::vector<float> levels;              // entries 200, 201, ...
    for (int i = 0; i < 300; ++i)
        levels.push_back(SndLevelMeterAdvance(meter, 1));
    for (int i = 0; i <= 314 - 200; ++i)
        EXPECT_EQ(0.0f, levels[i]) << "silent entry " << 200 + i;
    EXPECT_GT(levels[470 - 200], 0.0f) << "the last entry written";
    for (int i = 471 - 200; i < 300; ++i)
        EXPECT_EQ(0.0f, levels[i]) << "past the last entry written: " << 200 + i;
    const float loudest = *std::max_element(levels.begin(), levels.end());
    EXPECT_GT(loudest, 0.2f);
    EXPECT_LE(loudest, 0.4f);
    // Every play of the file reads from entry 200 again; steps of 50.
    SndLevelMeterResetRead(meter);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(levels[50 * i], SndLevelMeterAdvance(meter, 50)) << "entry " << 200 + 50 * i;
    EXPECT_EQ(0.0f, SndLevelMeterAdvance(meter, 50));
    Complete();
    SndLevelMeterRelease(meter);
}

TEST_F(SndDecode, AddonStreamFromTheStandIn) {
    TempDir dir;
    SndAddonTestInstall(dir.path());
    ASSERT_TRUE(SndAddonLoad());
    SndAddonStartRecord record = {{1, 0, 0, 0, 0, 0}};
    const unsigned id = SndAddonStart(&record);
    ASSERT_NE(0u, id);
    HDecodeTask task = SndDecodeCreateAddonTask(id);
    ASSERT_NE(nullptr, task);
    SndDevSound sound = nullptr;
    unsigned bytes = 0;
    WAVEFORMATEX format = {};
    ASSERT_TRUE(Poll(&task, &sound, &bytes, &format));
    ASSERT_NE(nullptr, sound);
    // 4 seconds of its format in whole sample frames: the stand-in's 2500
    // bytes, then silence.
    EXPECT_EQ(22050u * 4 * 4, bytes);
    EXPECT_EQ(22050u, format.nSamplesPerSec);
    EXPECT_EQ((unsigned)SND_FLAG_STREAMING, Sound(sound)->flags);
    std::vector<uint8_t> expect(bytes, 0);
    memset(expect.data(), 0x5A, 2500);
    EXPECT_TRUE(expect == Sound(sound)->data);
    // Its end stops the add-on.
    HandleClose(task);
    SndDecodeWake();
    ASSERT_TRUE(WaitUntil([&] {
        Complete();
        return ArtistryGetStatus() == SND_ADDON_STATUS_IDLE;
    }));
    m_device.ReleaseSound(sound);
    SndAddonUnload();
    SndAddonTestSetFolder(nullptr);
}

// The sample cache over the decode thread: a 300 KiB looping file with a
// trim header {1105, 800} is decoded whole, less its trim; without the
// header it is streamed through a buffer of 152 frame blocks.
TEST_F(SndDecode, CacheDecodesWholeOrStreams) {
    const std::vector<uint8_t> unit = SndReadFixture(L"c16j40.mp3");     // each copy starts afresh
    const size_t unitPcm = SndTestDecodeWhole(unit).size();
    std::vector<uint8_t> mp3;
    size_t pcm = 0;
    while (mp3.size() < 300 * 1024) {
        mp3.insert(mp3.end(), unit.begin(), unit.end());
        pcm += unitPcm;
    }
    TempDir dir;
    const struct {
        const wchar_t* name;
        bool header;
        unsigned bytes;
        bool data;
    } cases[] = {
        {L"trimmed.mp3", true, (unsigned)pcm - (1105 + 800) * 2, true},
        {L"plain.mp3", false, 2304 * 152, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.header ? "trimmed" : "plain"));
        ASSERT_TRUE(SndTestWriteFile(dir.file(c.name), c.header ? SndTestWithTrim(mp3, 1105, 800) : mp3));
        {
            std::lock_guard<std::mutex> g(m_device.lock);
            m_device.made.clear();
        }
        CSoundHandle* object = new CSoundHandle();
        HSound handle = static_cast<HSound>(HandleCreate(object, "HSound", HandleKey("asnd")));
        SndPlayInfo info = {};
        info.flags = SND_FLAG_LOOPING;
        info.pitch = info.distance = 1.0f;
        const std::wstring path = dir.file(c.name);
        SndCachePlay(path.c_str(), object, SND_FLAG_LOOPING, info);
        CSndCacheImp* entry = SndCacheFind(path.c_str(), SND_FLAG_LOOPING);
        ASSERT_NE(nullptr, entry);
        ASSERT_TRUE(WaitUntil([&] {
            SndCacheUpdatePending();
            std::lock_guard<std::mutex> g(m_device.lock);
            return !m_device.made.empty();
        }));
        {
            std::lock_guard<std::mutex> g(m_device.lock);
            EXPECT_EQ(c.bytes, m_device.made[0].bytes);
            EXPECT_EQ(c.data, m_device.made[0].data);
            EXPECT_EQ(c.header ? 0u : (unsigned)SND_FLAG_STREAMING, m_device.made[0].flags & SND_FLAG_STREAMING);
        }
        EXPECT_EQ(!c.header, (entry->GetFlags() & SND_FLAG_STREAMING) != 0);
        if (c.header) {
            // The entry took the sample (this device cannot duplicate it,
            // so the instance's start lets it go again).
            ASSERT_TRUE(WaitUntil([&] {
                SndCacheUpdatePending();
                return entry->m_bufferSize != 0;
            }));
            EXPECT_EQ(c.bytes, entry->m_bufferSize);
            EXPECT_TRUE(entry->m_valid);
        }
        HandleClose(handle);
    }
    SoundShutdown();
    SoundSwapDevice(&m_device);
}

// On the mute device, many tasks at once: a whole decode of every fixture,
// each a device sound of its PCM's bytes, and a one-shot stream of each.
// The streams play on the sound clock, are refilled behind the moving
// position and end: the refill that reaches the end of the ring after the
// data stops the looping, and the sound stops at the end of its buffer.  A
// completion set after that end is called at once.
TEST(SndDecodeMute, ManyTasksAtOnceEndOnTheMuteDevice) {
    FakeTime time(20000);
    ISoundDevice* mute = MuteDevGet();
    ASSERT_TRUE(mute->Initialize());
    ISoundDevice* previous = SoundSwapDevice(mute);
    const unsigned records = MuteDevGetSoundCount();
    SndDecodeStart();
    const wchar_t* names[] = {L"s44j128.mp3", L"m22m32.mp3",  L"m8m8.mp3",  L"c16j40.mp3",
                              L"c48f64.mp3",  L"n32s320crc.mp3", L"is1.mp3", L"is2.mp3",
                              L"mixed.mp3",   L"bigc1b.mp3",  L"clip44j128.mp3"};
    const size_t count = sizeof(names) / sizeof(names[0]);
    std::vector<std::vector<uint8_t>> data;
    std::vector<HDecodeTask> wholes, streams;
    for (const wchar_t* name : names) {
        data.push_back(SndReadFixture(name));
        const std::vector<uint8_t>& d = data.back();
        wholes.push_back(SndDecodeCreateTask(nullptr, d.data(), (unsigned)d.size(), 0, nullptr));
        streams.push_back(SndDecodeCreateTask(nullptr, d.data(), (unsigned)d.size(), SND_FLAG_STREAMING, nullptr));
    }
    std::vector<SndDevSound> sounds(count);
    std::vector<unsigned> ringBytes(count);
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(testing::Message() << i);
        SndDevSound sound = nullptr;
        unsigned bytes = 0;
        WAVEFORMATEX format = {};
        ASSERT_TRUE(WaitUntil([&] { return SndDecodePoll(&wholes[i], &sound, &bytes, &format); }));
        ASSERT_NE(nullptr, sound);
        EXPECT_EQ(SndTestDecodeWhole(data[i]).size(), bytes);
        mute->ReleaseSound(sound);
        ASSERT_TRUE(WaitUntil([&] { return SndDecodePoll(&streams[i], &sounds[i], &ringBytes[i], &format); }));
        ASSERT_NE(nullptr, sounds[i]);
        ASSERT_NE(nullptr, streams[i]);
        EXPECT_EQ(152 * Mp3GetFrameBytes(format.nSamplesPerSec, format.nChannels, 2), ringBytes[i]);
        SndPlayInfo info = {};
        info.flags = SND_FLAG_STREAMING;
        info.pitch = 1.0f;
        mute->PlaySound(&info, &format, sounds[i]);
    }
    const float at[3] = {0, 0, 0}, ahead[3] = {0, 1, 0};
    ASSERT_TRUE(WaitUntil(
        [&] {
            FakeTime::AdvanceTick(100);
            SoundUpdate();
            mute->UpdateListener(at, ahead);
            SndDecodeWake();
            for (SndDevSound s : sounds)
                if (mute->IsSoundPlaying(s))
                    return false;
            return true;
        },
        20000));
    for (size_t i = 0; i < count; ++i) {
        unsigned position = 0;
        EXPECT_TRUE(mute->GetPlayPosition(sounds[i], &position));
        EXPECT_EQ(ringBytes[i] - 1, position) << i << ": stopped at the end of its buffer";
        int calls = 0;
        SndDecodeSetCompletion(streams[i], CountCall, &calls);
        EXPECT_EQ(1, calls) << i;
        HandleClose(streams[i]);
        mute->ReleaseSound(sounds[i]);
    }
    FakeTime::AdvanceTick(200);
    SndDecodeUpdate();
    EXPECT_EQ(records, MuteDevGetSoundCount());
    SndDecodeStop();
    SoundSwapDevice(previous);
    mute->Shutdown();
}

}  // namespace
