// Sound interface: requests kept by handles while sound is off, refused
// arguments, the start by device preference with the decode side and
// devices not yet there, the shutdown's state, volumes, fades and the master
// factor on a driven clock, quality rows and voice counts, the listener's
// thresholds (an about-turn is a change), variables, callbacks and the
// statistics.
#include <gtest/gtest.h>

#include <math.h>

#include "base/os/win32/exe/exetime.h"
#include "base/rtl/handle.h"
#include "engine/sound/sndint.h"
#include "engine/sound/sound.h"
#include "tests/base/os/win32/exe/faketime.h"
#include "tests/support/testsupport.h"

namespace {

// Leaves the sound system as the program finds it at load.
class SndSound : public ::testing::Test {
protected:
    void TearDown() override {
        SoundShutdown();
        SoundSetDevicePref(SOUND_DEVICE_DEFAULT);
        SoundSetMasterVolume(1.0f);
        SoundResetOptions();
    }
};

TEST_F(SndSound, RequestsAreKeptWhileSoundIsOff) {
    ASSERT_TRUE(SoundIsDisabled());
    unsigned before = SoundGetRequestCount();
    const unsigned instances = SndSoundGetCount();
    const float at[3] = {1.5f, -2.0f, 30.0f};
    HSound s = SoundPlay3d(L"sfx\\fire.wav", 0x811, at, 2.0f);
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(before + 1, SoundGetRequestCount());
    EXPECT_EQ(instances, SndSoundGetCount()) << "no sound is made while off";
    const SoundRequest* request = SoundGetRequest(s);
    ASSERT_NE(nullptr, request);
    EXPECT_EQ(L"sfx\\fire.wav", request->file);
    EXPECT_EQ(0x811u | SND_FLAG_3D | SND_FLAG_DISTANCE, request->flags);
    EXPECT_EQ(30.0f, request->position[2]);
    EXPECT_EQ(2.0f, request->distance);

    // Script values: set, replaced, kept in the order first set.
    SoundScriptSet(s, 0x1234, 5);
    SoundScriptSet(s, 0x99, -1);
    SoundScriptSet(s, 0x1234, 7);
    ASSERT_EQ(2u, request->script.size());
    EXPECT_EQ(0x1234u, request->script[0].key);
    EXPECT_EQ(7, request->script[0].value);
    EXPECT_EQ(-1, request->script[1].value);

    // Nothing plays: a move is kept in the request but reports the end.
    EXPECT_FALSE(SoundIsPlaying(s));
    const float to[3] = {4.0f, 5.0f, 6.0f};
    EXPECT_FALSE(SoundSetPosition(s, to));
    EXPECT_EQ(4.0f, request->position[0]);
    EXPECT_EQ(0.0f, SoundGetLevel(s));
    SoundSetHandleVolume(s, 0.5f);

    // A stop drops the request; the handle stays and refers to none.
    SoundStop(s, 100);
    EXPECT_EQ(before, SoundGetRequestCount());
    EXPECT_EQ(nullptr, SoundGetRequest(s));
    EXPECT_FALSE(SoundSetPosition(s, at));
    SoundScriptSet(s, 1, 1);
    HandleClose(s);

    // Closing the handle of a sound not stopped drops its request.
    HSound ui = SoundPlay(L"ui\\click.wav", 0x2042 & ~SND_FLAG_NO_HANDLE);
    ASSERT_NE(nullptr, ui);
    EXPECT_EQ(0x2002u, SoundGetRequest(ui)->flags);
    SoundRelease(ui);
    HandleClose(ui);
    EXPECT_EQ(before, SoundGetRequestCount());
    EXPECT_EQ(nullptr, SoundPlay(L"ui\\click.wav", 0x2042));
    EXPECT_EQ(before, SoundGetRequestCount());
}

TEST_F(SndSound, RefusedArguments) {
    const unsigned before = SoundGetRequestCount();
    AssertCapture capture;
    const float at[3] = {0, 0, 0};
    struct {
        const wchar_t* file;
        unsigned flags;
        bool positioned;
        const char* expression;
    } cases[] = {
        {L"a.wav", SND_FLAG_3D, false, "! (flags & NOT_ALLOWED)"},
        {L"a.wav", SND_FLAG_PAN, true, "! (flags & NOT_ALLOWED)"},
        {nullptr, 0, false, "filename"},
        {L"a.wav", SND_FLAG_NO_HANDLE | SND_FLAG_LOOPING, false, "(info.flags & SND_FLAG_LOOPING) == 0"},
    };
    for (auto& k : cases) {
        capture.clear();
        HSound s = k.positioned ? SoundPlay3d(k.file, k.flags, at, 1.0f) : SoundPlay(k.file, k.flags);
        EXPECT_TRUE(capture.saw(k.expression)) << k.expression;
        if (s)
            HandleClose(s);
    }
    EXPECT_EQ(before, SoundGetRequestCount());

    capture.clear();
    SoundSetTypeScale(SND_NUM_TYPES, 0.5f, 0);
    EXPECT_TRUE(capture.saw("type < SND_NUM_TYPES"));
    SoundSetTypeScale(0, 1.5f, 0);
    EXPECT_TRUE(capture.saw("scale >= 0.0f && scale <= 1.0f"));
    SoundSet3dSettings(11.0f, 0.3f, 12.0f, 1080.0f);
    EXPECT_TRUE(capture.saw("rolloff <= 10"));
    SoundRegisterCallback(nullptr, 1, 0);
    EXPECT_TRUE(capture.saw("fn"));
    SoundSetTypeScale(0, 1.0f, 0);
}

// Each preference without a window, a mixer kit or a decode side: the log
// says how sound started, and sound is off afterwards; preference 4 starts
// nothing at all.  The mute device needs none of them: its start is tested
// with the device (sndmute_test.cpp).
TEST_F(SndSound, StartByPreference) {
    struct {
        unsigned pref;
        const wchar_t* line;        // the line that says how the start went
        const wchar_t* device;      // the device asked for
    } cases[] = {
        {SOUND_DEVICE_NONE, L"Sound: switched off", nullptr},
        {SOUND_DEVICE_DEFAULT, L"Sound failed to init", L"Unable to initialize FMod."},
        {SOUND_DEVICE_MIXER, L"Sound failed to init", L"Unable to initialize FMod."},
        {SOUND_DEVICE_DIRECTSOUND, L"Sound failed to init", nullptr},
        {7, L"Sound failed to init", nullptr},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.pref);
        FakeTime time(5000);
        TestLogLines log;
        SoundSetVar(0x30027BEA, 1);
        SoundSetDevicePref(k.pref);
        SoundInitialize(1234);
        EXPECT_TRUE(log.Saw(k.line));
        if (k.device) {
            EXPECT_TRUE(log.Saw(k.device));
        }
        EXPECT_TRUE(SoundIsDisabled());
        EXPECT_EQ(ExeTimeGetMs(), SoundGetTime());
        EXPECT_LE(SndCacheBudgetFor(0), SndCacheGetBudget());
        if (k.pref == SOUND_DEVICE_NONE) {
            // Nothing was started or shut down: the variables stay.
            EXPECT_EQ(1, SoundGetVar(0x30027BEA));
            EXPECT_FALSE(log.Saw(L"failed"));
        } else {
            // A failed start shuts sound down: variables are gone.
            EXPECT_EQ(0, SoundGetVar(0x30027BEA));
        }
        SoundShutdown();
    }
    SoundSetDevicePref(SOUND_DEVICE_DEFAULT);
}

TEST_F(SndSound, ShutdownLeavesNothing) {
    AssertCapture capture;
    SoundSetVar(7, 3);
    static unsigned s_calls;
    s_calls = 0;
    SoundRegisterCallback([](unsigned) { ++s_calls; }, 9, 0);
    const float at[3] = {0, 0, 0};
    HSound s = SoundPlay3d(L"x.wav", SND_FLAG_LOOPING, at, 1.0f);
    SoundShutdown();
    EXPECT_FALSE(capture.saw("!s_cacheBytes"));
    EXPECT_FALSE(capture.saw("!s_checkSnd.Head()"));
    EXPECT_EQ(0, SoundGetVar(7));
    SoundInvokeCallback(9);
    EXPECT_EQ(0u, s_calls);
    EXPECT_TRUE(SoundIsDisabled());
    EXPECT_EQ(0u, SndCacheGetBytes());
    EXPECT_EQ(0u, SndSoundGetCount());
    HandleClose(s);
    EXPECT_EQ(0u, capture.count());
}

TEST_F(SndSound, VolumesAndOptions) {
    struct {
        float volume;
        int millibels;
    } table[] = {{1.0f, 0}, {0.5f, -602}, {0.01f, -4000}, {0.0099f, -10000}, {0.0f, -10000}, {0.8f, -193}};
    for (auto& k : table)
        EXPECT_EQ(k.millibels, SndVolumeToMillibels(k.volume)) << k.volume;

    struct {
        float set, volume;
    } volumes[] = {{0.5f, 0.5f}, {1.5f, 1.0f}, {-1.0f, 0.0f}, {NAN, 0.0f}, {0.005f, 0.0f}};
    for (const auto& k : volumes) {
        SCOPED_TRACE(k.set);
        SoundSetVolume(3, k.set);
        EXPECT_NEAR(k.volume, SoundGetVolume(3), 1e-3f);
    }

    {
        AssertCapture asserts;
        SoundSetVolume(SND_NUM_TYPES, 1.0f);
        EXPECT_TRUE(asserts.saw("(unsigned)type < arrsize(s_volume)"));
    }

    SoundSetPlayInBackground(true);
    SoundSetHardwareEnabled(true);
    SoundSetEaxEnabled(true);
    SoundSetForceStereo(true);
    SoundSetQuality(4);
    SoundSetMasterVolume(0.25f);
    for (unsigned type = 0; type < SND_NUM_TYPES; ++type)
        SoundSetVolume(type, 0.1f);
    SoundResetOptions();
    EXPECT_FALSE(SoundGetPlayInBackground());
    EXPECT_FALSE(SoundGetHardwareEnabled());
    EXPECT_FALSE(SoundGetEaxEnabled());
    EXPECT_FALSE(SoundGetForceStereo());
    EXPECT_EQ((int)SND_QUALITY_DEFAULT, SoundGetQuality());
    EXPECT_FLOAT_EQ(0.25f, SoundGetMasterVolume());
    for (unsigned type = 0; type < SND_NUM_TYPES; ++type)
        EXPECT_NEAR(0.8f, SoundGetVolume(type), 1e-3f) << type;
    // The null device offers nothing.
    EXPECT_FALSE(SoundDeviceHasHardware3d());
    EXPECT_FALSE(SoundDeviceHasEax());
    EXPECT_EQ(0u, SoundGetSpeakerMode());
}

// Rows are copied whole; levels outside 0..4 clamp; the voice count follows
// the mixing mode.
TEST_F(SndSound, QualityRowsAndVoices) {
    struct {
        int set, level, decodes, envelope, chunks, voices;
        float move;
    } rows[] = {
        {-3, 0, 6, 80, 4, 28, 1296.0f}, {1, 1, 8, 60, 6, 36, 900.0f},  {2, 2, 10, 40, 8, 44, 576.0f},
        {3, 3, 12, 30, 10, 60, 324.0f}, {7, 4, 14, 20, 12, 92, 144.0f},
    };
    SoundSetHardwareEnabled(false);
    for (auto& k : rows) {
        SCOPED_TRACE(k.set);
        SoundSetQuality(k.set);
        EXPECT_EQ(k.level, SoundGetQuality());
        EXPECT_EQ(k.decodes, SoundGetMaxDecodes());
        EXPECT_EQ(k.envelope, SoundGetEnvelopeInterval());
        EXPECT_EQ(k.chunks, SoundGetDecodeChunks());
        EXPECT_EQ(k.move, SoundGetMoveThresholdSq());
        EXPECT_EQ((unsigned)k.voices, SoundGetVoiceCount());
        EXPECT_EQ(2, SoundGetHardwareMode());
    }
    // Hardware mixing on a device with fewer than 28 2-D voices: mode 1,
    // whose voice count is level 0's.
    SoundSetQuality(2);
    SoundSetHardwareEnabled(true);
    EXPECT_EQ(1, SoundGetHardwareMode());
    SoundSetQuality(3);
    EXPECT_EQ(28u, SoundGetVoiceCount());
    SoundSetHardwareEnabled(false);
    SoundSetQuality(2);
    EXPECT_EQ(44u, SoundGetVoiceCount());
}

// At level 2: moves of more than 24 units or turns of more than 12 degrees
// are stored; an about-turn is a turn (left and right must swap).
TEST_F(SndSound, ListenerThresholds) {
    SoundSetQuality(2);
    const float origin[3] = {0, 0, 0}, ahead[3] = {0, 1, 0};
    SoundSetListener(origin, ahead);
    // Start from a known place: distant away, then back.
    const float distant[3] = {1000, 0, 0};
    SoundSetListener(distant, ahead);
    SoundSetListener(origin, ahead);
    const float rad = 3.14159265f / 180.0f;
    struct {
        float x;
        float turnDegrees;
        bool stored;
    } cases[] = {
        {20.0f, 5.0f, false},       // small move, small turn
        {25.0f, 0.0f, true},        // moved beyond 24
        {0.0f, 13.0f, true},        // turned beyond 12 degrees
        {0.0f, 180.0f, true},       // about-turn
        {0.0f, 90.0f, true},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.turnDegrees);
        SoundSetListener(origin, ahead);
        SoundSetListener(distant, ahead);
        SoundSetListener(origin, ahead);
        const float pos[3] = {k.x, 0, 0};
        const float facing[3] = {sinf(k.turnDegrees * rad), cosf(k.turnDegrees * rad), 0};
        SoundSetListener(pos, facing);
        float got[3], gotFacing[3];
        SoundGetListener(got, gotFacing);
        EXPECT_EQ(k.stored, got[0] == k.x && fabsf(gotFacing[1] - facing[1]) < 1e-6f);
    }
}

TEST_F(SndSound, SettingsGiveTheAudibleDistance) {
    SoundSet3dSettings(1.0f, 0.3f, 100.0f, 1080.0f);
    EXPECT_FLOAT_EQ(108000.0f * 108000.0f, SoundGetMaxDistanceSq());
    Sound3dSettings s = SoundGet3dSettings();
    EXPECT_EQ(100.0f, s.maxDistance);
    SoundSet3dSettings(1.0f, 0.3f, 12.0f, 1080.0f);
}

TEST_F(SndSound, VariablesAndCallbacks) {
    EXPECT_EQ(0, SoundGetVar(0x1234));
    EXPECT_EQ(5, SoundSetVar(0x1234, 5));
    EXPECT_EQ(-2, SoundSetVar(0x1234, -2));
    EXPECT_EQ(-2, SoundGetVar(0x1234));
    for (unsigned key = 0; key < 100; ++key)
        SoundSetVar(0x500 + key, (int)key);
    EXPECT_EQ(99, SoundGetVar(0x500 + 99));

    static unsigned s_first, s_second;
    s_first = s_second = 0;
    SoundRegisterCallback([](unsigned user) { s_first += user; }, 42, 3);
    SoundInvokeCallback(42);
    EXPECT_EQ(3u, s_first);
    // A second registration replaces the first ...
    SoundRegisterCallback([](unsigned user) { s_second += user; }, 42, 10);
    SoundInvokeCallback(42);
    EXPECT_EQ(3u, s_first);
    EXPECT_EQ(10u, s_second);
    // ... so unregistering leaves no record of the key behind.
    SoundUnregisterCallback(42);
    SoundInvokeCallback(42);
    EXPECT_EQ(3u, s_first);
    EXPECT_EQ(10u, s_second);
    SoundInvokeCallback(77);
}

// Type fades and the master factor step at the envelope interval (40 ms at
// level 2) on the sound clock.
TEST_F(SndSound, FadesStepAtTheEnvelopeInterval) {
    FakeTime time(10000);
    SoundSetQuality(2);
    SoundSetDevicePref(SOUND_DEVICE_NONE);
    SoundInitialize(1);
    SoundSetVolume(1, 1.0f);
    SoundUpdate();
    EXPECT_EQ(0, SoundGetTypeMillibels(1));

    SoundSetTypeScale(1, 0.0f, 400);
    FakeTime::AdvanceTick(39);
    SoundUpdate();
    EXPECT_EQ(0, SoundGetTypeMillibels(1)) << "not yet a step";
    FakeTime::AdvanceTick(1);
    SoundUpdate();
    EXPECT_EQ(SndVolumeToMillibels(0.9f), SoundGetTypeMillibels(1));
    FakeTime::AdvanceTick(160);
    SoundUpdate();
    EXPECT_EQ(SndVolumeToMillibels(0.5f), SoundGetTypeMillibels(1));
    FakeTime::AdvanceTick(400);
    SoundUpdate();
    EXPECT_EQ(-10000, SoundGetTypeMillibels(1));
    SoundSetTypeScale(1, 1.0f, 0);
    FakeTime::AdvanceTick(40);
    SoundUpdate();
    EXPECT_EQ(0, SoundGetTypeMillibels(1));

    // The master factor reaches every type at the next step.
    SoundSetMasterVolume(0.5f);
    EXPECT_EQ(0, SoundGetTypeMillibels(1));
    FakeTime::AdvanceTick(40);
    SoundUpdate();
    EXPECT_EQ(SndVolumeToMillibels(0.5f), SoundGetTypeMillibels(1));
    // The frame time is capped at 200 ms.
    FakeTime::AdvanceTick(5000);
    SoundUpdate();
    EXPECT_EQ(200u, SoundGetFrameTime());
    SoundSetMasterVolume(1.0f);
}

TEST_F(SndSound, StatisticsWhileOff) {
    for (unsigned index = 0; index < 6; ++index)
        EXPECT_EQ(0u, SoundGetStat(index)) << index;
    SoundStopAll(0);
    SoundStopAll(500);
}

}  // namespace
