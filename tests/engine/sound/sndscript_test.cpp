// Sound scripts: the commands and the stack and operand rules as a table of
// small programs run straight from their bytes (a wait that ends, the limit
// of 499 commands, slot 40, bad values that go on, wrapping arithmetic,
// cut and runaway code), the random pick that skips a value, a reset that
// keeps only the keyed locals, plays through the whole play path on the
// mute device (the file beside the script, a pan of 500, the first envelope
// key at 100, flags back after a play, command 27 waiting for its sound,
// the category's 3-D mode kept for every play), and damaged containers:
// refused with a log line or run without a fault, never read past.
#include <gtest/gtest.h>

#include <windows.h>
#include <limits.h>

#include <set>
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "base/services/riff.h"
#include "engine/sound/sndint.h"
#include "engine/sound/sound.h"
#include "tests/base/os/win32/exe/faketime.h"
#include "tests/engine/sound/sndfixture.h"
#include "tests/support/testsndscript.h"
#include "tests/support/testsupport.h"

namespace {

// Script code straight from a file's bytes, or null when it is refused.
HSndScriptCode SndScriptFromBytes(const std::vector<uint8_t>& bytes, const wchar_t* path = L"C:\\sfx\\s.snd") {
    HRiff riff = RiffOpenData(0, (unsigned)bytes.size(), bytes.data());
    if (!riff)
        return nullptr;
    HSndScriptCode code = SndScriptCodeCreate(riff, path);
    HandleClose(riff);
    return code;
}

HSndScriptContext SndScriptContextOf(const std::vector<uint8_t>& code) {
    HSndScriptCode object = SndScriptFromBytes(TestSndScriptFile({L"a.mp3"}, code));
    EXPECT_NE(nullptr, object);
    if (!object)
        return nullptr;
    const float origin[3] = {0, 0, 0};
    HSndScriptContext context = SndScriptCreateContext(object, origin, 0.0f, 0);
    HandleClose(object);      // the context keeps the code
    return context;
}

class SndScript : public ::testing::Test {
protected:
    void SetUp() override {
        SoundSetDevicePref(SOUND_DEVICE_MUTE);
        SoundInitialize(1);
        ASSERT_EQ(MuteDevGet(), SoundGetDevice());
    }
    void TearDown() override {
        SoundShutdown();
        SoundLoadCategories(nullptr);      // later tests have no category file
        SoundSetDevicePref(SOUND_DEVICE_DEFAULT);
        SoundResetOptions();
    }
    void Frame(unsigned ms) {
        FakeTime::AdvanceTick(ms);
        const float at[3] = {0, 0, 0}, facing[3] = {0, 1, 0};
        SoundSetListener(at, facing);
        SoundUpdate();
    }
    FakeTime m_time{20000};
    TempDir m_dir;
};

TEST_F(SndScript, CommandsAndOperandRules) {
    AssertCapture asserts;
    struct Case {
        const char* what;
        std::vector<uint8_t> code;
        std::vector<unsigned> runs;                 // what each run returns
        std::vector<std::pair<unsigned, int>> locals;
        const wchar_t* logLine;
    };
    TestSndAsm loop;        // local 0 counts six-command rounds
    loop.Op(SNDASM_PUSH_LOCAL, 0).Push(1).Op(SNDASM_ADD).Op(SNDASM_STORE_LOCAL, 0).Op(SNDASM_POP).Jump(SNDASM_JUMP, 0);
    TestSndAsm slot40;
    slot40.Push(33).Op(SNDASM_STORE_LOCAL, 40).Op(SNDASM_POP).Op(SNDASM_PUSH_LOCAL, 40).Op(SNDASM_STORE_LOCAL, 1);
    slot40.Push(5).Op(SNDASM_WAIT);
    TestSndAsm goesOn;      // pop of the empty stack, a file beyond the table, a pan of 500, type 9 ducked
    goesOn.Op(SNDASM_POP).Push(99).Op(SNDASM_PLAY).Push(500).Op(SNDASM_PAN);
    goesOn.Push({100, 50, 9}).Op(SNDASM_TYPE_SCALE).Push({100, 150, 1}).Op(SNDASM_TYPE_SCALE);
    goesOn.Push(1).Op(SNDASM_STORE_LOCAL, 2).Push(7).Op(SNDASM_WAIT);
    TestSndAsm wraps;
    wraps.Push({INT_MAX, 1}).Op(SNDASM_ADD).Op(SNDASM_STORE_LOCAL, 0).Op(SNDASM_POP);
    wraps.Push({INT_MIN, 1}).Op(SNDASM_SUB).Op(SNDASM_STORE_LOCAL, 1).Op(SNDASM_POP);
    wraps.Push({INT_MIN, INT_MAX}).Op(SNDASM_RANDOM).Op(SNDASM_POP);
    wraps.Push({INT_MAX, INT_MIN, INT_MAX}).Op(SNDASM_RANDOM_EXCEPT).Op(SNDASM_STORE_LOCAL, 3).Op(SNDASM_POP);
    wraps.Push({5, 5}).Op(SNDASM_RANDOM).Op(SNDASM_STORE_LOCAL, 4).Op(SNDASM_WAIT);
    TestSndAsm nothingStarted;
    nothingStarted.Op(SNDASM_WAIT_SOUNDS).Push(3).Op(SNDASM_WAIT);
    TestSndAsm keyed;
    keyed.Push({77, 9}).Op(SNDASM_SET_KEYED).Push({41, 0x1234}).Op(SNDASM_SET_VAR);
    keyed.Push(9).Op(SNDASM_GET_KEYED).Op(SNDASM_STORE_LOCAL, 0).Push(8).Op(SNDASM_GET_KEYED);
    keyed.Op(SNDASM_STORE_LOCAL, 1).Push(0x1234).Op(47).Op(SNDASM_STORE_LOCAL, 2).Op(SNDASM_END);
    const Case cases[] = {
        {"push 7, push 5, add, wait", {2, 7, 0, 0, 0, 2, 5, 0, 0, 0, 4, 11, 10}, {12, 0}, {}, nullptr},
        {"a loop without a wait ends after 499 commands", loop.Code(), {0}, {{0, 83}}, nullptr},
        {"slot 40 is slot 0", slot40.Code(), {5}, {{0, 33}, {1, 33}}, nullptr},
        {"bad values go on", goesOn.Code(), {7}, {{2, 1}}, L"type scale 50 of type 9 skipped"},
        {"scale 150 is skipped too", goesOn.Code(), {7}, {{2, 1}}, L"type scale 150 of type 1 skipped"},
        {"a wait of 0 ends, returning 1", {2, 0, 0, 0, 0, 11}, {1, 0}, {}, nullptr},
        {"a wait of 300001 ends", {2, 0xE1, 0x93, 0x04, 0, 11}, {1, 0}, {}, nullptr},
        {"the longest wait", {2, 0xE0, 0x93, 0x04, 0, 11}, {300000, 0}, {}, nullptr},
        {"command 48 ends", {2, 1, 0, 0, 0, 48, 11}, {0}, {}, nullptr},
        {"a command cut by the end of the code ends", {2, 1, 0}, {0}, {}, nullptr},
        {"a jump beyond the code ends", {9, 0xFF, 0xFF, 2, 1, 0, 0, 0, 11}, {0}, {}, nullptr},
        {"a jump to the end of the code stops the run", {9, 11, 0, 10, 2, 1, 0, 0, 0, 11}, {0, 0}, {}, nullptr},
        {"arithmetic wraps, ranges span every integer", wraps.Code(), {5}, {{0, INT_MIN}, {1, INT_MAX}, {4, 5}},
         nullptr},
        {"command 27 with nothing started goes on", nothingStarted.Code(), {3}, {}, nullptr},
        {"keyed locals and sound variables", keyed.Code(), {0}, {{0, 77}, {1, 0}, {2, 41}}, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TestLogLines log;
        HSndScriptContext context = SndScriptContextOf(k.code);
        ASSERT_NE(nullptr, context);
        for (unsigned run : k.runs) {
            EXPECT_EQ(run, SndScriptRun(context));
        }
        for (const auto& local : k.locals) {
            EXPECT_EQ(local.second, SndScriptGetLocal(context, local.first)) << "local " << local.first;
        }
        if (k.logLine) {
            EXPECT_TRUE(log.Saw(k.logLine));
        }
        HandleClose(context);
    }
    EXPECT_EQ(0u, asserts.count()) << (asserts.count() ? asserts.entries()[0].expression : "");
}

// Bounds 1..3 without 2: only 1 and 3, both in time.
TEST_F(SndScript, RandomPickSkipsItsValue) {
    TestSndAsm code;
    code.Push({2, 3, 1}).Op(SNDASM_RANDOM_EXCEPT).Op(SNDASM_STORE_LOCAL, 0).Op(SNDASM_END);
    HSndScriptContext context = SndScriptContextOf(code.Code());
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        SndScriptReset(context);
        EXPECT_EQ(0u, SndScriptRun(context));
        seen.insert(SndScriptGetLocal(context, 0));
    }
    EXPECT_EQ((std::set<int>{1, 3}), seen);
    HandleClose(context);
}

// A reset runs the code from its start with every slot and the stack
// zeroed; the keyed locals stay (the code takes the other branch).
TEST_F(SndScript, ResetKeepsOnlyKeyedLocals) {
    TestSndAsm code;
    code.Push(9).Op(SNDASM_GET_KEYED);
    const unsigned again = code.JumpLater(SNDASM_JUMP_NONZERO);
    code.Push({77, 9}).Op(SNDASM_SET_KEYED).Push(5).Op(SNDASM_STORE_LOCAL, 3).Push(1000).Op(SNDASM_WAIT);
    code.Patch(again, (uint16_t)code.Here());
    code.Op(SNDASM_PUSH_LOCAL, 3).Op(SNDASM_STORE_LOCAL, 4).Op(SNDASM_POP).Op(SNDASM_POP);
    code.Op(SNDASM_STORE_LOCAL, 5).Push(9).Op(SNDASM_GET_KEYED).Op(SNDASM_STORE_LOCAL, 6).Op(SNDASM_END);
    HSndScriptContext context = SndScriptContextOf(code.Code());
    EXPECT_EQ(1000u, SndScriptRun(context));
    EXPECT_EQ(5, SndScriptGetLocal(context, 3));
    SndScriptReset(context);
    for (unsigned slot = 0; slot < 32; ++slot)
        EXPECT_EQ(0, SndScriptGetLocal(context, slot)) << slot;
    EXPECT_EQ(0u, SndScriptRun(context));
    EXPECT_EQ(0, SndScriptGetLocal(context, 4)) << "locals zeroed";
    EXPECT_EQ(0, SndScriptGetLocal(context, 5)) << "the empty stack reads a zeroed slot";
    EXPECT_EQ(77, SndScriptGetLocal(context, 6)) << "keyed local kept";
    HandleClose(context);
}

// A script played like a sample: its file beside it, the pan of 500 at
// its lower bound, the first volume key at 100 led by one at 0; command 27
// waits while the sound plays; the next play has the saved flags back.
TEST_F(SndScript, PlaysThroughThePlayPath) {
    const std::wstring sample = m_dir.file(L"one.mp3");
    ASSERT_TRUE(SndTestWriteFile(sample, SndReadFixture(L"c16j40.mp3")));     // 216 ms
    TestSndAsm code;
    code.Push(500).Op(SNDASM_PAN).Push({100, -500}).Op(SNDASM_VOLUME_KEY).Push(0).Op(SNDASM_PLAY);
    code.Op(SNDASM_WAIT_SOUNDS).Push({1, 0x77}).Op(SNDASM_SET_VAR).Push(0).Op(SNDASM_PLAY).Push(20).Op(SNDASM_WAIT);
    const std::wstring script = m_dir.file(L"s.snd");
    ASSERT_TRUE(SndTestWriteFile(script, TestSndScriptFile({L"one.mp3"}, code.Code())));
    SoundSetVar(0x77, 0);
    HSound sound = SoundPlay(script.c_str(), 0);
    CSndCacheImp* panned = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        Frame(1);
        panned = SndCacheFind(sample.c_str(), SND_FLAG_PAN);
        return panned && panned->m_sounds.Head() && panned->m_sounds.Head()->GetVoice();
    }));
    const SndPlayInfo& info = panned->m_sounds.Head()->m_info;
    EXPECT_EQ(-1.0f, info.pan);
    ASSERT_EQ(2u, info.volumeEnvelope.m_keys.Count());
    EXPECT_EQ(0u, info.volumeEnvelope.m_keys[0].time);
    EXPECT_EQ(-500, info.volumeEnvelope.m_keys[0].value);
    EXPECT_EQ(100u, info.volumeEnvelope.m_keys[1].time);
    EXPECT_EQ(1u, SndSoundGetScriptCount());
    for (int i = 0; i < 5; ++i)
        Frame(20);
    EXPECT_EQ(0, SoundGetVar(0x77)) << "command 27 waits while its sound plays";
    ASSERT_TRUE(WaitUntil([&] {
        Frame(20);
        return SoundGetVar(0x77) == 1;
    }));
    CSndCacheImp* plain = SndCacheFind(sample.c_str(), 0);
    ASSERT_NE(nullptr, plain) << "the second play without the pan";
    EXPECT_TRUE(SoundIsPlaying(sound));
    HandleClose(sound);
    EXPECT_EQ(0u, SndSoundGetScriptCount());
}

// A category of 3-D mode 1: the flags reach every play of the script, not
// only the first (the flags go back to the saved ones after each play).
TEST_F(SndScript, CategoryModePlacesEveryPlay) {
    const std::wstring sample = m_dir.file(L"one.mp3");
    ASSERT_TRUE(SndTestWriteFile(sample, SndReadFixture(L"m22m32.mp3")));     // mono
    const std::wstring profile = m_dir.file(L"cat.ini");
    ASSERT_TRUE(SndTestWriteProfile(profile, L"[fx]\r\nSoundType=1\r\n3DMode=1\r\n"));
    ASSERT_TRUE(SoundLoadCategories(profile.c_str()));
    TestSndAsm code;
    // Two looping plays: each waits virtual for the listener, so both stay.
    code.Push((int32_t)SndCategoryPackKey(L"fx")).Op(SNDASM_CATEGORY);
    code.Push(0).Op(19).Push(0).Op(SNDASM_PLAY).Push(0).Op(19).Push(0).Op(SNDASM_PLAY);
    code.Push(1000).Op(SNDASM_WAIT);
    const std::wstring script = m_dir.file(L"place.snd");
    ASSERT_TRUE(SndTestWriteFile(script, TestSndScriptFile({L"one.mp3"}, code.Code())));
    const float at[3] = {10, 0, 0};
    HSound sound = SoundPlay3d(script.c_str(), 0, at, 1.0f);
    ASSERT_TRUE(WaitUntil([&] {
        Frame(1);
        return SndCacheFind(sample.c_str(), SND_FLAG_3D) != nullptr;
    }));
    const CSndCacheImp* placed = SndCacheFind(sample.c_str(), SND_FLAG_3D);
    EXPECT_EQ(2u, placed->m_sounds.Count());
    EXPECT_EQ(nullptr, SndCacheFind(sample.c_str(), 0));
    HandleClose(sound);
}

// A name that would not fit beside the script's folder is not played (a
// cut path would name another file); the script goes on.
TEST_F(SndScript, OverlongNameIsNotPlayed) {
    TestSndAsm code;
    code.Push(0).Op(SNDASM_PLAY).Push(9).Op(SNDASM_WAIT);
    HSndScriptCode object =
        SndScriptFromBytes(TestSndScriptFile({std::wstring(MAX_PATH - 8, L'a') + L".mp3"}, code.Code()));
    ASSERT_NE(nullptr, object);
    const float origin[3] = {0, 0, 0};
    HSndScriptContext context = SndScriptCreateContext(object, origin, 0.0f, 0);
    TestLogLines log;
    EXPECT_EQ(9u, SndScriptRun(context));
    EXPECT_TRUE(log.Saw(L"Sound script: file 0 has too long a path"));
    EXPECT_EQ(0u, SndCacheGetEntryCount());
    HandleClose(context);
    HandleClose(object);
}

// A callback of the script stops its own sound, or every sound: the run
// ends there and the update goes on without it.
HSound s_sndScriptOwn;
void SndScriptStopOwn(unsigned everything) {
    if (everything)
        SoundStopAll(0);
    else
        SoundStop(s_sndScriptOwn, 0);
}

TEST_F(SndScript, CallbackStopsItsOwnSound) {
    TestSndAsm code;
    code.Push(0x5151).Op(37).Push({77, 0x78}).Op(SNDASM_SET_VAR).Push(5).Op(SNDASM_WAIT);
    const std::wstring script = m_dir.file(L"cb.snd");
    ASSERT_TRUE(SndTestWriteFile(script, TestSndScriptFile({L"one.mp3"}, code.Code())));
    for (unsigned everything : {0u, 1u}) {
        SCOPED_TRACE(everything);
        SoundRegisterCallback(SndScriptStopOwn, 0x5151, everything);
        SoundSetVar(0x78, 0);
        s_sndScriptOwn = SoundPlay(script.c_str(), 0);
        ASSERT_TRUE(WaitUntil([&] {
            Frame(1);
            return !SoundIsPlaying(s_sndScriptOwn);
        }));
        EXPECT_EQ(0u, SndSoundGetScriptCount());
        HandleClose(s_sndScriptOwn);
        Frame(10);
    }
    SoundUnregisterCallback(0x5151);
}

// Chunks missing, a name table of odd length or without its last
// terminator: refused with a log line, and a play of such a file fails.
// Every cut and every flipped bit of a good file: refused or run, never a
// fault (sound off: the plays make handles only).
TEST_F(SndScript, DamagedContainers) {
    TestSndAsm code;
    code.Push(0).Op(SNDASM_PLAY).Push(1).Op(SNDASM_PLAY).Push({3, 1, 2}).Op(SNDASM_RANDOM_EXCEPT);
    code.Jump(SNDASM_JUMP_ZERO, 0).Push(0).Op(SNDASM_MUSIC).Push(4).Op(SNDASM_WAIT).Jump(SNDASM_JUMP, 2);
    const std::vector<uint8_t> names = TestSndScriptNames({L"a.mp3", L"b.mp3"});
    std::vector<uint8_t> odd = names;
    odd.push_back(0);
    std::vector<uint8_t> open = names;
    open.resize(open.size() - 2);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } refused[] = {
        {"no name table", TestSndContainer(8, {{2, code.Code()}})},
        {"no code", TestSndContainer(8, {{1, names}})},
        {"odd name table", TestSndContainer(8, {{1, odd}, {2, code.Code()}})},
        {"last name not terminated", TestSndContainer(8, {{1, open}, {2, code.Code()}})},
    };
    for (const auto& k : refused) {
        SCOPED_TRACE(k.what);
        TestLogLines log;
        EXPECT_EQ(nullptr, SndScriptFromBytes(k.bytes));
        EXPECT_TRUE(log.Saw(L"Sound script 'C:\\sfx\\s.snd' refused"));
    }
    const std::wstring bad = m_dir.file(L"bad.snd");
    ASSERT_TRUE(SndTestWriteFile(bad, refused[3].bytes));
    HSound sound = SoundPlay(bad.c_str(), 0);
    for (int i = 0; i < 20 && SoundIsPlaying(sound); ++i) {
        TestSleepMs(5);
        Frame(1);
    }
    EXPECT_FALSE(SoundIsPlaying(sound));
    HandleClose(sound);

    SoundShutdown();
    AssertCapture asserts;
    const std::vector<uint8_t> good = TestSndScriptFile({L"a.mp3", L"b.mp3"}, code.Code());
    auto exercise = [](const std::vector<uint8_t>& bytes) {
        HSndScriptCode object = SndScriptFromBytes(bytes);
        if (!object)
            return;
        const float origin[3] = {0, 0, 0};
        HSndScriptContext context = SndScriptCreateContext(object, origin, 0.0f, 0);
        for (int run = 0; run < 8 && SndScriptRun(context); ++run) {
        }
        HandleClose(context);
        HandleClose(object);
    };
    for (size_t cut = 0; cut < good.size(); ++cut)
        exercise(std::vector<uint8_t>(good.begin(), good.begin() + cut));
    for (size_t bit = 0; bit < good.size() * 8; ++bit) {
        std::vector<uint8_t> flipped = good;
        flipped[bit / 8] ^= (uint8_t)(1u << (bit % 8));
        exercise(flipped);
    }
    EXPECT_EQ(0u, asserts.count()) << (asserts.count() ? asserts.entries()[0].expression : "");
    SoundSetDevicePref(SOUND_DEVICE_MUTE);
    SoundInitialize(1);
}

}  // namespace
