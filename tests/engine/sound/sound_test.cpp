// Sound interface without an output device: every play keeps an instance
// with what it was given, nothing reports playing, a stop deletes the
// instance and leaves the handle answering as a finished sound, and bad
// flags or names are refused.
#include <gtest/gtest.h>

#include <math.h>

#include "base/rtl/handle.h"
#include "engine/sound/sound.h"
#include "tests/support/testsupport.h"

TEST(SndSound, InstancesKeepTheirValues) {
    unsigned before = SoundGetInstanceCount();
    const float at[3] = {1.5f, -2.0f, 30.0f};
    HSound s = SoundPlay3d(L"sfx\\fire.wav", 0x811, at, 2.0f);
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(before + 1, SoundGetInstanceCount());
    const SoundInstance* inst = SoundGetInstance(s);
    ASSERT_NE(nullptr, inst);
    EXPECT_EQ(L"sfx\\fire.wav", inst->file);
    EXPECT_EQ(0x811u | SND_FLAG_3D | SND_FLAG_DISTANCE, inst->flags);
    EXPECT_EQ(30.0f, inst->position[2]);
    EXPECT_EQ(2.0f, inst->distance);

    // Script values: set, replaced, kept in the order first set.
    SoundScriptSet(s, 0x1234, 5);
    SoundScriptSet(s, 0x99, -1);
    SoundScriptSet(s, 0x1234, 7);
    ASSERT_EQ(2u, inst->script.size());
    EXPECT_EQ(0x1234u, inst->script[0].key);
    EXPECT_EQ(7, inst->script[0].value);
    EXPECT_EQ(-1, inst->script[1].value);

    // Nothing plays: not playing, and a move stores the position but
    // reports the sound finished.
    EXPECT_FALSE(SoundIsPlaying(s));
    const float to[3] = {4.0f, 5.0f, 6.0f};
    EXPECT_FALSE(SoundSetPosition(s, to));
    EXPECT_EQ(4.0f, inst->position[0]);

    // A stop deletes the instance; the handle stays and refers to none.
    SoundStop(s, 100);
    EXPECT_EQ(before, SoundGetInstanceCount());
    EXPECT_EQ(nullptr, SoundGetInstance(s));
    EXPECT_FALSE(SoundIsPlaying(s));
    EXPECT_FALSE(SoundSetPosition(s, at));
    SoundScriptSet(s, 1, 1);
    HandleClose(s);

    // Closing the handle of a sound not stopped deletes its instance.
    HSound ui = SoundPlay(L"ui\\click.wav", 0x2042 & ~SND_FLAG_NO_HANDLE);
    ASSERT_NE(nullptr, ui);
    EXPECT_EQ(0x2002u, SoundGetInstance(ui)->flags);
    HandleClose(ui);
    EXPECT_EQ(before, SoundGetInstanceCount());
}

TEST(SndSound, NoHandleAndRefusedArguments) {
    unsigned before = SoundGetInstanceCount();
    EXPECT_EQ(nullptr, SoundPlay(L"ui\\click.wav", 0x2042));
    EXPECT_EQ(before, SoundGetInstanceCount());

    AssertCapture capture;
    const float at[3] = {0, 0, 0};
    struct {
        const wchar_t* file;
        unsigned flags;
        bool positioned;
        const char* expression;
    } cases[] = {
        {L"a.wav", SND_FLAG_3D, false, "!(flags & SND_PLAY_NOT_ALLOWED)"},
        {L"a.wav", SND_FLAG_PAN, true, "!(flags & SND_PLAY3D_NOT_ALLOWED)"},
        {nullptr, 0, false, "file"},
        {L"a.wav", SND_FLAG_NO_HANDLE | SND_FLAG_LOOPING, false, "(flags & SND_FLAG_LOOPING) == 0"},
    };
    for (auto& k : cases) {
        capture.clear();
        HSound s = k.positioned ? SoundPlay3d(k.file, k.flags, at, 1.0f) : SoundPlay(k.file, k.flags);
        EXPECT_TRUE(capture.saw(k.expression)) << k.expression;
        if (s)
            HandleClose(s);
    }
    EXPECT_EQ(before, SoundGetInstanceCount());
}

// The options the client shell applies at start: kept and clamped as the
// device will take them; a volume goes through hundredths of a decibel.
TEST(SndSound, OptionsAreKeptWithinTheirRanges) {
    struct {
        float set, master, volume;
    } volumes[] = {
        {0.5f, 0.5f, 0.5f}, {1.5f, 1.0f, 1.0f}, {-1.0f, 0.0f, 0.0f}, {NAN, 0.0f, 0.0f},
        {0.005f, 0.005f, 0.0f},   // below 0.01 the type is silent
    };
    for (const auto& k : volumes) {
        SCOPED_TRACE(k.set);
        SoundSetMasterVolume(k.set);
        EXPECT_FLOAT_EQ(k.master, SoundGetMasterVolume());
        SoundSetVolume(3, k.set);
        EXPECT_NEAR(k.volume, SoundGetVolume(3), 1e-3f);
    }
    EXPECT_EQ(-10000, SndVolumeToMillibels(0.0f));
    EXPECT_EQ(-4000, SndVolumeToMillibels(0.01f));
    EXPECT_EQ(0, SndVolumeToMillibels(1.0f));
    for (int level : {-3, 0, 3, 4, 9}) {
        SoundSetQuality(level);
        EXPECT_EQ(level < 0 ? 0 : level > 4 ? 4 : level, SoundGetQuality());
    }
    SoundSetQuality(SND_QUALITY_DEFAULT);
    {
        AssertCapture asserts;
        SoundSetVolume(SND_NUM_TYPES, 1.0f);
        EXPECT_TRUE(asserts.saw("(unsigned)type < arrsize(s_volume)"));
    }
    SoundSetMasterVolume(1.0f);
}

// Resetting gives the default options and type volumes, and leaves the
// master factor alone; the device queries answer "nothing offered" while
// there is no device.
TEST(SndSound, ResetOptionsGivesTheDefaults) {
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
    EXPECT_FALSE(SoundDeviceHasHardware3d());
    EXPECT_FALSE(SoundDeviceHasEax());
    EXPECT_EQ(0u, SoundGetSpeakerMode());
    SoundSetMasterVolume(1.0f);
}
