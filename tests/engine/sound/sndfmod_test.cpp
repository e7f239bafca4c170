// Mixer kit device over the stand-in kit (tests/standins/fmodex), copied
// under the kit's name into a folder of the test's own: the start's steps
// and the calls they make, the card behind the primary driver as the
// driver list gives it, the mixing buffer and output by switches and
// quality, failures of single entry points, a missing entry point and a
// missing kit, sound modes and the copied PCM, a play's channel settings,
// volumes, positions, loops, locks, the channel that could not be had, and
// the one lock that keeps two threads' kit calls apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/sound/snddev.h"
#include "engine/sound/sndfmodkit.h"
#include "engine/sound/sndint.h"
#include "engine/sound/sound.h"
#include "tests/base/os/win32/exe/faketime.h"
#include "tests/engine/sound/snddevtest.h"
#include "tests/support/testsupport.h"

namespace {

#define SND_FMOD_WIDEN2(x) L##x
#define SND_FMOD_WIDEN(x) SND_FMOD_WIDEN2(x)
#define SND_FMOD_LIBRARY_W SND_FMOD_WIDEN(SND_FMOD_LIBRARY)

struct FmodStandinDriver {
    const char* name;
    unsigned caps;
    int minRate, maxRate, mode;
};

const unsigned kSndVarAsio = 0x30027BEA, kSndVarWinmm = 0x30311CD0, kSndVarFastbuf = 0x636FFF0F;

std::wstring FmodBuildFile(const wchar_t* name) {
    wchar_t program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring path = program;
    return path.substr(0, path.rfind(L'\\') + 1) + name;
}

class SndFmod : public ::testing::Test {
protected:
    void SetUp() override { Install(L"fmodstandin.dll"); }
    void TearDown() override {
        FmodDevGet()->Shutdown();
        Uninstall();
        SoundShutdown();        // drops the switches' variables
        SoundSetQuality(SND_QUALITY_DEFAULT);
        FmodDevGet()->SetForceStereo(false);
        FmodDevGet()->SetMaxEaxLevel(3);
    }

    // The stand-in copied as the kit into a folder of its own, which the
    // program's library search then finds; the test holds it loaded to
    // drive and read it.
    void Install(const wchar_t* standin) {
        Uninstall();
        m_seen = 0;
        m_dir.reset(new TempDir());
        const std::wstring kit = m_dir->file(SND_FMOD_LIBRARY_W);
        if (standin) {
            ASSERT_TRUE(CopyFileW(FmodBuildFile(standin).c_str(), kit.c_str(), FALSE)) << "stand-in kit missing";
        }
        SetDllDirectoryW(m_dir->path().c_str());
        if (!standin)
            return;
        m_kit = LoadLibraryW(kit.c_str());
        ASSERT_NE(nullptr, m_kit);
        Bind(&m_reset, "StandinReset");
        Bind(&m_setDrivers, "StandinSetDrivers");
        Bind(&m_fail, "StandinFail");
        Bind(&m_spin, "StandinSetCallSpin");
        Bind(&m_advance, "StandinAdvance");
        Bind(&m_log, "StandinLog");
        Bind(&m_overlaps, "StandinOverlaps");
        Bind(&m_soundData, "StandinSoundData");
        Bind(&m_liveSounds, "StandinLiveSounds");
        ResetKit();
    }
    void Uninstall() {
        if (m_kit)
            FreeLibrary(m_kit);
        m_kit = nullptr;
        SetDllDirectoryW(nullptr);
        m_dir.reset();
    }
    template <class F>
    void Bind(F* slot, const char* name) {
        *slot = (F)(void*)GetProcAddress(m_kit, name);
        ASSERT_NE(nullptr, *slot) << name;
    }

    // The kit's calls since the last look, one "name arguments" line each
    // (the thread id taken off).
    std::vector<std::string> Calls(std::vector<unsigned long>* threads = nullptr) {
        std::string text(m_log(nullptr, 0) + 1, '\0');
        text.resize(m_log(&text[0], (int)text.size()));
        std::vector<std::string> lines;
        size_t at = m_seen;
        m_seen = text.size();
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            std::string line = text.substr(at, end - at);
            size_t space = line.find(' ');
            if (threads)
                threads->push_back(strtoul(line.c_str(), nullptr, 10));
            lines.push_back(line.substr(space + 1));
            at = end + 1;
        }
        return lines;
    }
    static bool Has(const std::vector<std::string>& calls, const std::string& call) {
        for (const std::string& c : calls)
            if (c == call)
                return true;
        return false;
    }
    static size_t IndexOf(const std::vector<std::string>& calls, const std::string& call) {
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i] == call)
                return i;
        return calls.size();
    }
    void ResetKit() {
        m_reset();
        m_seen = 0;
    }
    bool Start() {
        if (m_kit)
            Calls();
        return FmodDevGet()->Initialize();
    }
    // A sound of samples 16-bit mono samples, played with these flags.
    SndDevSound Played(unsigned flags, unsigned samples = 4410, int volume = 0) {
        const WAVEFORMATEX format = SndTestFormat(1);
        std::vector<int16_t> pcm = SndTestTone(samples, 1000, 8000);
        SndDevSound sound = FmodDevGet()->CreateSound(flags, &format, samples * 2, pcm.data());
        if (!sound)
            return nullptr;
        SndPlayInfo info{};
        info.flags = flags;
        info.totalVolume = volume;
        FmodDevGet()->PlaySound(&info, &format, sound);
        return sound;
    }

    SndTestWindow m_window;
    std::unique_ptr<TempDir> m_dir;
    HMODULE m_kit = nullptr;
    size_t m_seen = 0;
    void (*m_reset)() = nullptr;
    void (*m_setDrivers)(const FmodStandinDriver*, int) = nullptr;
    void (*m_fail)(const char*, int) = nullptr;
    void (*m_spin)(unsigned) = nullptr;
    void (*m_advance)(unsigned) = nullptr;
    int (*m_log)(char*, int) = nullptr;
    int (*m_overlaps)() = nullptr;
    int (*m_soundData)(int, const uint8_t**, unsigned*) = nullptr;
    int (*m_liveSounds)() = nullptr;
};

TEST_F(SndFmod, StartStepsInOrder) {
    ASSERT_TRUE(Start());
    std::vector<std::string> calls = Calls();
    const char* const order[] = {
        "FMOD_System_Create ",
        "FMOD_System_GetNumDrivers ",
        "FMOD_System_GetDriverInfo 0 128",
        "FMOD_System_GetDriverCaps 0",
        "FMOD_System_GetDriverInfo 1 128",
        "FMOD_System_GetDriverCaps 1",
        "FMOD_System_SetSoftwareChannels 128",
        "FMOD_System_GetDriverCaps 0",
        "FMOD_System_SetSpeakerMode 2",
        "FMOD_System_SetDSPBufferSize 1024 6",
        "FMOD_System_Init 128 0 0",
        "FMOD_System_GetHardwareChannels ",
    };
    ASSERT_EQ(sizeof(order) / sizeof(order[0]), calls.size()) << ::testing::PrintToString(calls);
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(order[i], calls[i]);
    EXPECT_STREQ("Stand-in Audio Device", FmodDevGet()->GetDeviceName());
    EXPECT_STREQ("Unknown Vendor", FmodDevGet()->GetVendorName());
    EXPECT_EQ(2u, FmodDevGet()->GetEaxLevel());
    EXPECT_EQ(24u, FmodDevGet()->GetHardware2dVoices());
    EXPECT_EQ(20u, FmodDevGet()->GetHardware3dVoices());
    EXPECT_EQ(0u, FmodDevGet()->GetSpeakerMode());
    EXPECT_FALSE(FmodDevGet()->HasFailed());

    // The settings of the sound system go to the kit at once.
    FmodDevGet()->Set3dSettings(2.0f, 0.3f, 100.0f, 1080.0f);
    FmodDevGet()->Update();
    const float at[3] = {1, 2, 3}, ahead[3] = {0, 1, 0};
    FmodDevGet()->UpdateListener(at, ahead);
    calls = Calls();
    EXPECT_TRUE(Has(calls, "FMOD_System_Set3DSettings 1 0.0254 2"));
    EXPECT_TRUE(Has(calls, "FMOD_System_Update "));
    EXPECT_TRUE(Has(calls, "FMOD_System_Set3DListenerAttributes 0 (1,2,3) (0,0,0) (0,1,0) (0,0,-1)"));

    FmodDevGet()->Shutdown();
    EXPECT_TRUE(Has(Calls(), "FMOD_System_Release "));
}

// The card behind the primary driver, by the driver list.
TEST_F(SndFmod, DeviceBehindThePrimaryDriver) {
    std::string longName(200, 'x');
    struct {
        const char* what;
        std::vector<FmodStandinDriver> drivers;
        unsigned maxEax;
        const char* name;
        unsigned eax;
    } cases[] = {
        {"EAX 4 beside 3, allowed 3", {{"Primary Sound Driver", 0x600, 100, 48000, 2}, {"Card", 0x600, 100, 48000, 2}}, 3,
         "Card", 3},
        {"EAX 4 allowed", {{"Primary Sound Driver", 0x400, 100, 48000, 2}, {"Card", 0x400, 100, 48000, 2}}, 5, "Card", 4},
        {"EAX 3", {{"Primary Sound Driver", 0x300, 8000, 96000, 5}, {"Card", 0x300, 8000, 96000, 5}}, 3, "Card", 3},
        {"no EAX", {{"Primary Sound Driver", 0x2, 8000, 96000, 5}, {"Other", 0x2, 8000, 48000, 5},
                    {"Card", 0x2, 8000, 96000, 5}}, 3, "Card", 0},
        {"the primary driver after the card: kept as it was",
         {{"Card", 0x200, 100, 48000, 2}, {"Primary Sound Driver", 0x200, 100, 48000, 2}}, 3, "Unknown Device", 0},
        {"EAX 3 again", {{"Primary Sound Driver", 0x200, 1, 2, 2}, {"Card", 0x200, 1, 2, 2}}, 3, "Card", 3},
        {"the primary driver after the card: the level stays",
         {{"Card", 0x100, 100, 48000, 2}, {"Primary Sound Driver", 0x100, 100, 48000, 2}}, 3, "Unknown Device", 3},
        {"names compare exactly: the card matches the first set",
         {{"primary sound driver", 0x100, 1, 2, 2}, {"Card", 0, 0, 0, 2}}, 3, "Card", 0},
        {"a long name is cut", {{"Primary Sound Driver", 0, 0, 0, 2}, {longName.c_str(), 0, 0, 0, 2}}, 3,
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 0},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.what);
        m_setDrivers(k.drivers.data(), (int)k.drivers.size());
        FmodDevGet()->SetMaxEaxLevel(k.maxEax);
        ASSERT_TRUE(Start());
        EXPECT_STREQ(k.name, FmodDevGet()->GetDeviceName());
        EXPECT_EQ(k.eax, FmodDevGet()->GetEaxLevel());
        FmodDevGet()->Shutdown();
    }
}

// Mixing buffer, output and speakers by driver 0's capabilities, the
// switches' variables, the quality and forced stereo.
TEST_F(SndFmod, MixingBufferOutputAndSpeakers) {
    struct {
        const char* what;
        unsigned caps;
        int mode;
        bool fastbuf, winmm, asio, stereo;
        int quality;
        std::vector<std::string> expected;
        unsigned speakers;
    } cases[] = {
        {"emulated", 0x2, 2, true, false, false, false, 2, {"FMOD_System_SetDSPBufferSize 1024 10"}, 0},
        {"fast buffer", 0, 2, true, false, false, false, 0, {"FMOD_System_SetDSPBufferSize 1024 4"}, 0},
        {"quality 0", 0, 2, false, false, false, false, 0, {"FMOD_System_SetDSPBufferSize 1024 8"}, 0},
        {"quality 1", 0, 2, false, false, false, false, 1, {"FMOD_System_SetDSPBufferSize 1024 8"}, 0},
        {"quality 3", 0, 3, false, false, false, false, 3, {"FMOD_System_SetDSPBufferSize 1024 4"}, 0},
        {"quality 4, surround", 0, 4, false, false, false, false, 4, {"FMOD_System_SetDSPBufferSize 1024 4"}, 2},
        {"5.1", 0, 5, false, false, false, false, 2, {"FMOD_System_SetSpeakerMode 5"}, 3},
        {"7.1 forced to stereo", 0, 6, false, false, false, true, 2, {"FMOD_System_SetSpeakerMode 2"}, 4},
        {"WinMM wins over ASIO", 0, 2, false, true, true, false, 2,
         {"FMOD_System_SetDSPBufferSize 1024 6", "FMOD_System_SetOutput 7", "FMOD_System_SetDSPBufferSize 1024 10"}, 0},
        {"ASIO", 0, 2, false, false, true, false, 2, {"FMOD_System_SetOutput 10"}, 0},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.what);
        const FmodStandinDriver drivers[] = {{"Primary Sound Driver", k.caps, 0, 0, k.mode}};
        m_setDrivers(drivers, 1);
        SoundSetVar(kSndVarFastbuf, k.fastbuf);
        SoundSetVar(kSndVarWinmm, k.winmm);
        SoundSetVar(kSndVarAsio, k.asio);
        SoundSetQuality(k.quality);
        FmodDevGet()->SetForceStereo(k.stereo);
        ASSERT_TRUE(Start());
        std::vector<std::string> calls = Calls();
        size_t at = 0;
        for (const std::string& want : k.expected) {
            size_t found = IndexOf(std::vector<std::string>(calls.begin() + at, calls.end()), want);
            EXPECT_LT(found, calls.size() - at) << want << " in order";
            at += found + 1;
        }
        unsigned outputs = 0;
        for (const std::string& c : calls)
            outputs += c.compare(0, 21, "FMOD_System_SetOutput") == 0;
        EXPECT_EQ(k.winmm || k.asio ? 1u : 0u, outputs);
        EXPECT_EQ(k.speakers, FmodDevGet()->GetSpeakerMode());
        FmodDevGet()->Shutdown();
    }
}

TEST_F(SndFmod, FailuresOfSingleEntryPoints) {
    struct {
        const char* entry;
        bool starts;
    } cases[] = {
        {"FMOD_System_Create", false},
        {"FMOD_System_SetSoftwareChannels", false},
        {"FMOD_System_GetDriverCaps", false},
        {"FMOD_System_Init", false},
        {"FMOD_System_GetHardwareChannels", false},
        {"FMOD_System_GetNumDrivers", true},
        {"FMOD_System_GetDriverInfo", true},
        {"FMOD_System_SetSpeakerMode", true},
        {"FMOD_System_SetDSPBufferSize", true},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.entry);
        TestLogLines log;
        m_fail(k.entry, 1);
        EXPECT_EQ(k.starts, Start());
        EXPECT_EQ(!k.starts, log.Saw(L"Unable to initialize FMod."));
        m_fail(k.entry, 0);
        FmodDevGet()->Shutdown();
    }

    // Without a window there is no start at all.
    SoundSetWindow(nullptr);
    TestLogLines log;
    EXPECT_FALSE(Start());
    EXPECT_TRUE(log.Saw(L"Unable to initialize FMod."));
    EXPECT_TRUE(Calls().empty());
    SoundSetWindow(m_window.get());
}

TEST_F(SndFmod, MissingEntryPointOrKit) {
    Install(L"fmodstandin_noloop.dll");
    {
        TestLogLines log;
        EXPECT_FALSE(Start());
        EXPECT_TRUE(log.Saw(L"lacks FMOD_Channel_SetLoopCount"));
        EXPECT_TRUE(log.Saw(L"Unable to initialize FMod."));
        EXPECT_TRUE(Calls().empty()) << "no entry point is called";
        FmodDevGet()->Shutdown();
    }
    Install(nullptr);
    {
        TestLogLines log;
        EXPECT_FALSE(Start());
        EXPECT_TRUE(log.Saw(L"Unable to initialize FMod."));
        FmodDevGet()->Shutdown();
    }
}

TEST_F(SndFmod, SoundModesAndCopiedData) {
    ASSERT_TRUE(Start());
    const WAVEFORMATEX stereo = SndTestFormat(2, 22050);
    const std::vector<int16_t> pcm = SndTestTone(1000, 440, 9000);
    struct {
        unsigned flags;
        const char* mode;
    } cases[] = {
        {0, "0x1849"}, {SND_FLAG_LOOPING, "0x184a"}, {0x4000, "0x184a"}, {SND_FLAG_STREAMING, "0x184a"},
        {SND_FLAG_3D, "0x81851"}, {SND_FLAG_3D | SND_FLAG_LOOPING, "0x81852"}, {SND_FLAG_PAN | SND_FLAG_PITCH, "0x1849"},
    };
    int made = 0;
    for (auto& k : cases) {
        SCOPED_TRACE(k.mode);
        Calls();
        SndDevSound sound = FmodDevGet()->CreateSound(k.flags, &stereo, 2000, pcm.data());
        ASSERT_NE(nullptr, sound);
        const std::string expected = std::string("FMOD_System_CreateSound ") + k.mode + " " +
                                     std::to_string(sizeof(FMOD_CREATESOUNDEXINFO)) + " 2000 2 22050 2";
        EXPECT_EQ(std::vector<std::string>{expected}, Calls());
        const uint8_t* data = nullptr;
        unsigned bytes = 0;
        ASSERT_TRUE(m_soundData(made++, &data, &bytes));
        ASSERT_EQ(2000u, bytes);
        EXPECT_EQ(0, memcmp(data, pcm.data(), 2000));
        FmodDevGet()->ReleaseSound(sound);
    }
    // No data: silence, up to 8 seconds of it.
    SndDevSound silent = FmodDevGet()->CreateSound(SND_FLAG_STREAMING, &stereo, 1411200, nullptr);
    ASSERT_NE(nullptr, silent);
    const uint8_t* data = nullptr;
    unsigned bytes = 0;
    ASSERT_TRUE(m_soundData(made++, &data, &bytes));
    ASSERT_EQ(1411200u, bytes);
    EXPECT_EQ(std::vector<uint8_t>(bytes, 0), std::vector<uint8_t>(data, data + bytes));
    {
        AssertCapture capture;
        EXPECT_EQ(nullptr, FmodDevGet()->CreateSound(SND_FLAG_STREAMING, &stereo, 1411201, nullptr));
        EXPECT_TRUE(capture.saw("arrsize(buffer) >= bytes"));
    }
    FmodDevGet()->ReleaseSound(silent);
    EXPECT_EQ(0, m_liveSounds());
    // A kit that refuses the sound: no sound, nothing else.
    m_fail("FMOD_System_CreateSound", 37);
    EXPECT_EQ(nullptr, FmodDevGet()->CreateSound(0, &stereo, 2000, pcm.data()));
}

TEST_F(SndFmod, PlayVolumesPositionsAndLoops) {
    ASSERT_TRUE(Start());
    FmodDevGet()->Set3dSettings(1.0f, 0.5f, 10.0f, 100.0f);
    const WAVEFORMATEX format = SndTestFormat(1);
    std::vector<int16_t> pcm = SndTestTone(4410, 1000, 8000);
    SndDevSound sound = FmodDevGet()->CreateSound(SND_FLAG_3D | SND_FLAG_PITCH, &format, 8820, pcm.data());
    ASSERT_NE(nullptr, sound);
    {
        AssertCapture capture;
        EXPECT_FALSE(FmodDevGet()->IsSoundPlaying(sound)) << "made, never played";
        EXPECT_EQ(0u, capture.count());
    }
    SndPlayInfo info{};
    info.flags = SND_FLAG_3D | SND_FLAG_DISTANCE | SND_FLAG_PITCH | SND_FLAG_PAN | SND_FLAG_LOOPING;
    info.totalVolume = -602;
    info.pan = -0.5f;
    info.pitch = 1.5f;
    info.distance = 2.0f;
    info.position[0] = 4;
    info.position[1] = 5;
    info.position[2] = 6;
    Calls();
    FmodDevGet()->PlaySound(&info, &format, sound);
    const std::vector<std::string> expected = {
        "FMOD_System_PlaySound -1 1",          "FMOD_Channel_SetVolume ch1 0.500035",
        "FMOD_Channel_SetLoopCount ch1 -1",    "FMOD_Channel_SetPan ch1 -0.5",
        "FMOD_Channel_SetFrequency ch1 66150", "FMOD_Channel_Set3DMinMaxDistance ch1 1 20",
        "FMOD_Channel_Set3DAttributes ch1 (4,5,6) (0,0,0)", "FMOD_Channel_SetPaused ch1 0",
    };
    EXPECT_EQ(expected, Calls());

    struct {
        int millibels;
        const char* call;
    } volumes[] = {
        {0, "FMOD_Channel_SetVolume ch1 1"},       {300, "FMOD_Channel_SetVolume ch1 1"},
        {-2000, "FMOD_Channel_SetVolume ch1 0.1"}, {-12000, "FMOD_Channel_SetVolume ch1 1e-05"},
        {-10000, "FMOD_Channel_SetVolume ch1 1e-05"},
    };
    for (auto& k : volumes) {
        FmodDevGet()->SetSoundVolume(sound, k.millibels);
        EXPECT_EQ(std::vector<std::string>{k.call}, Calls()) << k.millibels;
    }
    FmodDevGet()->SetSoundFrequency(sound, 0x80000000u);
    FmodDevGet()->SetSoundPan(sound, 1.0f);
    const float to[3] = {7, 8, 9};
    FmodDevGet()->SetSoundPosition(sound, to);
    EXPECT_EQ((std::vector<std::string>{"FMOD_Channel_SetFrequency ch1 2.14748e+09", "FMOD_Channel_SetPan ch1 1",
                                        "FMOD_Channel_Set3DAttributes ch1 (7,8,9) (0,0,0)"}),
              Calls());

    // Positions in bytes; a loop wraps until StopLooping, then ends.
    unsigned position = 0;
    m_advance(5000);
    ASSERT_TRUE(FmodDevGet()->GetPlayPosition(sound, &position));
    EXPECT_EQ(5000u, position);
    m_advance(5000);
    ASSERT_TRUE(FmodDevGet()->GetPlayPosition(sound, &position));
    EXPECT_EQ(1180u, position);
    EXPECT_TRUE(FmodDevGet()->IsSoundPlaying(sound));
    FmodDevGet()->StopLooping(sound);
    EXPECT_TRUE(Has(Calls(), "FMOD_Channel_SetLoopCount ch1 0"));
    m_advance(8000);
    EXPECT_FALSE(FmodDevGet()->IsSoundPlaying(sound));
    EXPECT_FALSE(FmodDevGet()->GetPlayPosition(sound, &position));

    // A duplicate shares the kit's sound; the last release lets it go and
    // a release stops a playing channel.
    SndDevSound copy = FmodDevGet()->DuplicateSound(sound);
    ASSERT_NE(nullptr, copy);
    SndPlayInfo plain{};
    FmodDevGet()->PlaySound(&plain, &format, copy);
    EXPECT_TRUE(FmodDevGet()->IsSoundPlaying(copy));
    FmodDevGet()->ReleaseSound(sound);
    EXPECT_EQ(1, m_liveSounds());
    Calls();
    FmodDevGet()->ReleaseSound(copy);
    const std::vector<std::string> release = Calls();
    EXPECT_TRUE(Has(release, "FMOD_Sound_Release "));
    EXPECT_EQ(0, m_liveSounds());
}

TEST_F(SndFmod, LockAndUnlockOverTheKitsCopy) {
    ASSERT_TRUE(Start());
    const WAVEFORMATEX format = SndTestFormat(2);
    SndDevSound stream = FmodDevGet()->CreateSound(SND_FLAG_STREAMING, &format, 4000, nullptr);
    ASSERT_NE(nullptr, stream);
    void* p1 = nullptr;
    void* p2 = nullptr;
    unsigned n1 = 0, n2 = 0;
    ASSERT_TRUE(FmodDevGet()->LockSound(stream, 3000, 1500, &p1, &n1, &p2, &n2));
    EXPECT_EQ(1000u, n1);
    EXPECT_EQ(500u, n2);
    memset(p1, 0x11, n1);
    memset(p2, 0x22, n2);
    FmodDevGet()->UnlockSound(stream, p1, n1, p2, n2);
    const uint8_t* data = nullptr;
    unsigned bytes = 0;
    ASSERT_TRUE(m_soundData(0, &data, &bytes));
    EXPECT_EQ(0x22, data[0]);
    EXPECT_EQ(0x22, data[499]);
    EXPECT_EQ(0, data[500]);
    EXPECT_EQ(0x11, data[3000]);
    EXPECT_EQ(0x11, data[3999]);
    m_fail("FMOD_Sound_Lock", 37);
    EXPECT_FALSE(FmodDevGet()->LockSound(stream, 0, 10, &p1, &n1, &p2, &n2));
    FmodDevGet()->ReleaseSound(stream);
}

// 128 channels in use: the next play finds none, and that sound is then
// simply not playing; a null sound is still a caller's fault.
TEST_F(SndFmod, PlayWithoutAFreeChannel) {
    ASSERT_TRUE(Start());
    std::vector<SndDevSound> busy;
    for (int i = 0; i < 128; ++i)
        busy.push_back(Played(SND_FLAG_LOOPING));
    SndDevSound late = Played(SND_FLAG_LOOPING | SND_FLAG_3D);
    ASSERT_NE(nullptr, late);
    {
        AssertCapture capture;
        unsigned position = 0;
        const float at[3] = {1, 1, 1};
        EXPECT_FALSE(FmodDevGet()->IsSoundPlaying(late));
        EXPECT_FALSE(FmodDevGet()->GetPlayPosition(late, &position));
        FmodDevGet()->SetSoundVolume(late, -100);
        FmodDevGet()->SetSoundPan(late, 0.5f);
        FmodDevGet()->SetSoundFrequency(late, 22050);
        FmodDevGet()->SetSoundPosition(late, at);
        FmodDevGet()->StopLooping(late);
        EXPECT_EQ(0u, capture.count());
    }
    {
        AssertCapture capture;
        EXPECT_FALSE(FmodDevGet()->IsSoundPlaying(nullptr));
        FmodDevGet()->SetSoundVolume(nullptr, 0);
        FmodDevGet()->StopLooping(nullptr);
        FmodDevGet()->ReleaseSound(nullptr);
        EXPECT_TRUE(capture.saw("fmodsound && fmodsound->GetChannel()"));
        EXPECT_TRUE(capture.saw("fmodsound"));
    }
    FmodDevGet()->ReleaseSound(late);
    for (SndDevSound s : busy)
        FmodDevGet()->ReleaseSound(s);
    EXPECT_EQ(0, m_liveSounds());
}

// The update thread and the decode thread call the device at once; the
// stand-in counts calls that overlap, which the device's lock prevents.
TEST_F(SndFmod, OneKitCallAtATime) {
    ASSERT_TRUE(Start());
    // The detector itself: two threads calling the kit directly do overlap.
    auto update = (FMOD_RESULT (*)(FMOD_SYSTEM*))(void*)GetProcAddress(m_kit, "FMOD_System_Update");
    m_spin(100000);
    std::atomic<int> ready{0};
    auto race = [&] {
        ready.fetch_add(1);
        while (ready.load() < 2) {
        }
        for (int i = 0; i < 50; ++i)
            update(nullptr);
    };
    // Two busy cores may not run both threads at once in every round.
    for (int round = 0; round < 50 && !m_overlaps(); ++round) {
        ready = 0;
        std::thread direct(race);
        race();
        direct.join();
    }
    if (!m_overlaps())
        GTEST_SKIP() << "no two calls ever overlapped on this machine: the detector cannot judge the lock";
    ResetKit();
    m_spin(20000);

    std::atomic<bool> done{false};
    std::thread decode([&] {
        const WAVEFORMATEX format = SndTestFormat(2);
        while (!done.load()) {
            SndDevSound s = FmodDevGet()->CreateSound(SND_FLAG_STREAMING, &format, 4096, nullptr);
            void* p1;
            void* p2;
            unsigned n1, n2, at;
            if (FmodDevGet()->LockSound(s, 0, 4096, &p1, &n1, &p2, &n2))
                FmodDevGet()->UnlockSound(s, p1, n1, p2, n2);
            FmodDevGet()->GetPlayPosition(s, &at);
            FmodDevGet()->SetSoundVolume(s, -300);
            FmodDevGet()->ReleaseSound(s);
        }
    });
    for (int i = 0; i < 150; ++i) {
        SndDevSound s = Played(SND_FLAG_PAN | SND_FLAG_3D);
        FmodDevGet()->IsSoundPlaying(s);
        FmodDevGet()->Update();
        FmodDevGet()->ReleaseSound(s);
    }
    done = true;
    decode.join();
    std::vector<unsigned long> threads;
    Calls(&threads);
    std::sort(threads.begin(), threads.end());
    threads.erase(std::unique(threads.begin(), threads.end()), threads.end());
    EXPECT_EQ(2u, threads.size()) << "calls came from both threads";
    EXPECT_EQ(0, m_overlaps());
}

// The start by preference: without the kit the default start (the mixer
// kit, as the hardware option is off) fails; with it the WinMM switch
// reaches the kit.
TEST_F(SndFmod, StartByPreference) {
    FakeTime time(7000);
    {
        Install(nullptr);
        TestLogLines log;
        SoundSetDevicePref(SOUND_DEVICE_DEFAULT);
        SoundInitialize(3);
        EXPECT_TRUE(log.Saw(L"Unable to initialize FMod."));
        EXPECT_TRUE(log.Saw(L"Sound failed to init"));
        EXPECT_TRUE(SoundIsDisabled());
    }
    Install(L"fmodstandin.dll");
    TestLogLines log;
    SoundSetVar(kSndVarWinmm, 1);
    SoundSetDevicePref(SOUND_DEVICE_MIXER);
    SoundInitialize(3);
    EXPECT_FALSE(log.Saw(L"Sound failed to init"));
    EXPECT_TRUE(SoundGetDevice() == FmodDevGet() || log.Saw(L"Sound decode thread failed to init"));
    EXPECT_TRUE(Has(Calls(), "FMOD_System_SetOutput 7"));
    SoundShutdown();
    SoundSetDevicePref(SOUND_DEVICE_DEFAULT);
}

}  // namespace
