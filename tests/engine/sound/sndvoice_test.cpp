// Sound instances and voice management without an output device: the
// priority table, the steal above 255 sounds (only by a higher priority),
// looping 3-D sounds made virtual out of range and given voices nearest
// first per category at each device update, a released loop that outlives
// its handle, and the voice scale following the load.  Instances are made on
// an entry of their own; with no device no voice is ever handed out, so
// starts that need one end in the test's own checks before that point.
#include <gtest/gtest.h>

#include <vector>

#include "base/rtl/handle.h"
#include "engine/sound/sndint.h"
#include "engine/sound/sound.h"
#include "tests/base/os/win32/exe/faketime.h"
#include "tests/support/testsupport.h"

namespace {

class SndVoice : public ::testing::Test {
protected:
    void SetUp() override {
        m_entry = new CSndCacheImp();
        m_entry->m_valid = true;
    }
    void TearDown() override {
        SndSoundDeleteAll();
        delete m_entry;
        SndCategoryDeleteAll();
        SoundSetVoiceScale(1.0f);
        const float origin[3] = {0, 0, 0}, ahead[3] = {0, 1, 0};
        SoundSetListener(origin, ahead);
        const float distant[3] = {1e6f, 0, 0};
        SoundSetListener(distant, ahead);
        SoundSetListener(origin, ahead);
    }
    static SndPlayInfo Info(unsigned flags, float x = 0.0f, uint32_t category = 0) {
        SndPlayInfo info;
        info.flags = flags | (category ? 0x40000u : 0u);
        info.volume = info.handleVolume = info.totalVolume = 0;
        info.pan = 0;
        info.pitch = 1;
        info.distance = 0;
        info.duration = 0;
        info.position[0] = x;
        info.position[1] = info.position[2] = 0.0f;
        info.category = category;
        return info;
    }
    CSoundImp* Make(unsigned flags, float x = 0.0f, uint32_t category = 0, CSoundHandle* handle = nullptr) {
        SndPlayInfo info = Info(flags, x, category);
        return new CSoundImp(m_entry, handle, info, info.flags);
    }
    CSndCacheImp* m_entry = nullptr;
};

TEST_F(SndVoice, PrioritiesAndHeapKeys) {
    struct {
        unsigned flags;
        int priority;
    } cases[] = {
        {SND_FLAG_LOOPING | 4, 6}, {4, 5}, {3 | SND_FLAG_PRIORITY, 4}, {2, 3},
        {SND_FLAG_PRIORITY | 1, 2}, {SND_FLAG_PRIORITY, 2}, {1, 1}, {0, 0}, {SND_FLAG_3D, 0},
    };
    for (auto& k : cases) {
        EXPECT_EQ(k.priority, SndSoundPriority(k.flags)) << k.flags;
        EXPECT_EQ(-(k.priority + 1), SndSoundHeapKey(k.flags)) << k.flags;
    }
}

// 255 sounds wait in the heap (no voice yet).  A new one-shot of type 0 is
// refused without touching them; a new loop steals the least important.
TEST_F(SndVoice, StealAbove255OnlyByAHigherPriority) {
    std::vector<CSoundImp*> waiting;
    for (int i = 0; i < 255; ++i)
        waiting.push_back(Make(i == 7 ? 2 : 0));
    ASSERT_EQ(255u, SndSoundGetActiveCount());

    CSoundImp* oneShot = Make(0);
    EXPECT_FALSE(oneShot->Start());
    EXPECT_EQ(256u, SndSoundGetActiveCount()) << "nothing was stolen";
    SndSoundDelete(oneShot);

    CSoundImp* loop = Make(SND_FLAG_LOOPING);
    const unsigned before = SndSoundGetCount();
    loop->Start();          // steals, then finds no voice on this device
    EXPECT_EQ(before - 1, SndSoundGetCount());
    EXPECT_EQ(255u, SndSoundGetActiveCount());
    // The type-2 sound outranks the type-0 ones: it is still there.
    bool kept = false;
    for (CSoundImp* s = m_entry->m_sounds.Head(); s; s = m_entry->m_sounds.Next(s))
        kept |= s == waiting[7];
    EXPECT_TRUE(kept);
}

// A category of two voices and three loops in range: the nearest two leave
// the virtual state; moving the listener next to the third gives it a voice
// and makes the farthest virtual at the next device update.  A loop beyond
// the audible distance stays virtual.
TEST_F(SndVoice, LoopingSoundsGetVoicesNearestFirst) {
    FakeTime time(20000);
    SoundSetQuality(2);
    SoundSet3dSettings(1.0f, 0.3f, 12.0f, 1080.0f);
    const uint32_t key = SndCategoryPackKey(L"amb");
    CSndCategory* category = SndCategoryLookup(key);
    category->m_minSounds = category->m_maxSounds = category->m_limit = 2;

    const unsigned loop3d = SND_FLAG_LOOPING | SND_FLAG_3D;
    CSoundImp* a = Make(loop3d, 100.0f, key);
    CSoundImp* b = Make(loop3d, 200.0f, key);
    CSoundImp* c = Make(loop3d, 300.0f, key);
    CSoundImp* distant = Make(loop3d, 1e6f, key);
    for (CSoundImp* s : {a, b, c, distant}) {
        EXPECT_TRUE(s->Start());
        EXPECT_TRUE(s->IsVirtual());
    }
    EXPECT_EQ(0u, SndSoundGetActiveCount());

    const float origin[3] = {0, 0, 0}, ahead[3] = {0, 1, 0};
    SoundSetListener(origin, ahead);
    FakeTime::AdvanceTick(100);
    SoundUpdate();
    EXPECT_FALSE(a->IsVirtual());
    EXPECT_FALSE(b->IsVirtual());
    EXPECT_TRUE(c->IsVirtual());
    EXPECT_TRUE(distant->IsVirtual());
    EXPECT_EQ(2u, SndSoundGetActiveCount());

    // Not yet due (100 ms at level 2): nothing changes.
    const float nearC[3] = {300, 0, 0};
    SoundSetListener(nearC, ahead);
    FakeTime::AdvanceTick(50);
    SoundUpdate();
    EXPECT_TRUE(c->IsVirtual());
    FakeTime::AdvanceTick(50);
    SoundUpdate();
    EXPECT_TRUE(a->IsVirtual());
    EXPECT_FALSE(b->IsVirtual());
    EXPECT_FALSE(c->IsVirtual());
    EXPECT_TRUE(distant->IsVirtual());
}

// SoundRelease, then closing the handle: the loop plays on.  Closing without
// the release stops it.
TEST_F(SndVoice, ReleasedLoopOutlivesItsHandle) {
    const unsigned key = HandleKey("asnd");
    CSoundHandle* kept = new CSoundHandle();
    HSound h1 = static_cast<HSound>(HandleCreate(kept, "HSound", key));
    CSoundImp* loop = Make(SND_FLAG_LOOPING | SND_FLAG_3D, 0.0f, 0, kept);
    ASSERT_TRUE(loop->Start());
    EXPECT_TRUE(SoundIsPlaying(h1));
    const unsigned count = SndSoundGetCount();
    SoundRelease(h1);
    EXPECT_FALSE(SoundIsPlaying(h1));
    HandleClose(h1);
    EXPECT_EQ(count, SndSoundGetCount());

    CSoundHandle* closed = new CSoundHandle();
    HSound h2 = static_cast<HSound>(HandleCreate(closed, "HSound", key));
    CSoundImp* other = Make(SND_FLAG_LOOPING | SND_FLAG_3D, 0.0f, 0, closed);
    ASSERT_TRUE(other->Start());
    EXPECT_EQ(count + 1, SndSoundGetCount());
    HandleClose(h2);
    EXPECT_EQ(count, SndSoundGetCount());
}

// Full load (as many sounds as voices): the scale drops by at most 0.5 a
// second; with no load it rises by at most 0.03 a second, and not at all
// within 0.1 of its target.
TEST_F(SndVoice, VoiceScaleFollowsTheLoad) {
    FakeTime time(30000);
    SoundSetQuality(2);
    SoundSetHardwareEnabled(false);
    SoundUpdate();
    const unsigned voices = SoundGetVoiceCount();
    std::vector<CSoundImp*> load;
    for (unsigned i = 0; i < voices; ++i)
        load.push_back(Make(0));
    FakeTime::AdvanceTick(200);
    SoundUpdate();
    EXPECT_NEAR(0.9f, SoundGetVoiceScale(), 1e-5f);
    FakeTime::AdvanceTick(1000);       // counted as 200 ms
    SoundUpdate();
    EXPECT_NEAR(0.8f, SoundGetVoiceScale(), 1e-5f);
    // The default category's limit (4..12 without a file) follows: 11 at
    // 0.9 (11.2), and it stays at 0.8 (10.4 rounds to 10, only 1 less).
    EXPECT_EQ(11, SndCategoryFind(0)->GetMaxPlaying());

    for (CSoundImp* s : load)
        SndSoundDelete(s);
    FakeTime::AdvanceTick(200);
    SoundUpdate();
    EXPECT_NEAR(0.806f, SoundGetVoiceScale(), 1e-5f);
    SoundSetVoiceScale(0.95f);
    FakeTime::AdvanceTick(200);
    SoundUpdate();
    EXPECT_NEAR(0.95f, SoundGetVoiceScale(), 1e-6f);
}

}  // namespace
