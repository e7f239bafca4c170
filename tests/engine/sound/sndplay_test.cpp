// The play path end to end on the mute device: a file played by name is
// loaded by the sample cache, decoded on the decode thread, started on the
// device and ends when its time is up; a 300 KiB loop without a trim header
// streams and plays on until it is stopped.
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
    }
    void TearDown() override {
        SoundShutdown();
        SoundSetDevicePref(SOUND_DEVICE_DEFAULT);
        SoundResetOptions();
    }
    std::wstring Write(const wchar_t* name, const std::vector<uint8_t>& data) {
        const std::wstring path = m_dir.file(name);
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        EXPECT_NE(INVALID_HANDLE_VALUE, h);
        DWORD written = 0;
        WriteFile(h, data.data(), (DWORD)data.size(), &written, nullptr);
        CloseHandle(h);
        return path;
    }
    // One frame of the game: the clock moves on by ms, the listener walks
    // (the mute device's sounds move on when the listener goes to it), the
    // sound updates.
    void Frame(unsigned ms) {
        FakeTime::AdvanceTick(ms);
        const float position[3] = {(float)(m_step++ % 2) * 100.0f, 0.0f, 0.0f};
        const float facing[3] = {0.0f, 1.0f, 0.0f};
        SoundSetListener(position, facing);
        SoundUpdate();
    }
    unsigned m_step = 0;
    FakeTime m_time{20000};
    TempDir m_dir;
};

TEST_F(SndPlay, OneShotPlaysAndEnds) {
    ASSERT_EQ(MuteDevGet(), SoundGetDevice());
    const std::wstring path = Write(L"one.mp3", SndReadFixture(L"c16j40.mp3"));   // 6 frames: 216 ms
    HSound sound = SoundPlay(path.c_str(), 1);
    ASSERT_NE(nullptr, sound);
    ASSERT_TRUE(WaitUntil([&] {
        Frame(1);
        return SndSoundGetActiveCount() == 1;
    }));
    EXPECT_TRUE(SoundIsPlaying(sound));
    ASSERT_TRUE(WaitUntil([&] {
        Frame(20);
        return !SoundIsPlaying(sound);
    }));
    HandleClose(sound);
}

TEST_F(SndPlay, StreamedLoopPlaysUntilStopped) {
    ASSERT_EQ(MuteDevGet(), SoundGetDevice());
    const std::vector<uint8_t> unit = SndReadFixture(L"c16j40.mp3");
    std::vector<uint8_t> data;
    while (data.size() < 300 * 1024)
        data.insert(data.end(), unit.begin(), unit.end());
    const std::wstring path = Write(L"loop.mp3", data);
    HSound sound = SoundPlay(path.c_str(), 1 | SND_FLAG_LOOPING);
    ASSERT_NE(nullptr, sound);
    ASSERT_TRUE(WaitUntil([&] {
        Frame(1);
        return SndSoundGetStreamingCount() == 1 && SoundIsPlaying(sound);
    }));
    // Three seconds of frames: the loop plays on.
    for (int i = 0; i < 150; ++i)
        Frame(20);
    EXPECT_TRUE(SoundIsPlaying(sound));
    SoundStop(sound, 0);
    EXPECT_FALSE(SoundIsPlaying(sound));
    ASSERT_TRUE(WaitUntil([&] {
        Frame(20);
        return SndSoundGetStreamingCount() == 0;
    }));
    HandleClose(sound);
}

}  // namespace
