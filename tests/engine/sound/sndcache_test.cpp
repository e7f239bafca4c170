// Sample cache: entry identity (name without case, identity flags), "not
// found" once per entry, the trim header and the streaming decision, the
// budget by memory, eviction of idle entries oldest first, and a play after
// a skipped decode, which opens the file again instead of leaving its sound
// waiting.  Decoding through the cache is in snddecode_test.cpp.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/sound/sndint.h"
#include "engine/sound/sound.h"
#include "support/testloginsrv.h"
#include "tests/support/testsupport.h"

namespace {

class SndCache : public ::testing::Test {
protected:
    void TearDown() override {
        SoundShutdown();
        SoundResetOptions();
    }
    // A handle of our own on a play through the cache (sound stays off).
    static HSound Play(const wchar_t* name, unsigned flags, const float* position = nullptr) {
        CSoundHandle* handle = new CSoundHandle();
        HSound h = static_cast<HSound>(HandleCreate(handle, "HSound", HandleKey("asnd")));
        SndPlayInfo info;
        info.flags = flags;
        info.volume = info.handleVolume = info.totalVolume = 0;
        info.pan = 0;
        info.pitch = 1;
        info.distance = 1;
        info.duration = 0;
        for (int i = 0; i < 3; ++i)
            info.position[i] = position ? position[i] : 0.0f;
        info.category = 0;
        SndCachePlay(name, handle, flags, info);
        return h;
    }
    void WriteFile(const wchar_t* name, unsigned bytes) {
        std::vector<char> data(bytes, 0x55);
        HANDLE file = CreateFileW(m_dir.file(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        DWORD written = 0;
        ::WriteFile(file, data.data(), bytes, &written, nullptr);
        CloseHandle(file);
    }
    TempDir m_dir;
};

unsigned CountLines(TestLogLines& log, const wchar_t* text) {
    log.Saw(L"");
    unsigned n = 0;
    for (const std::wstring& line : log.lines)
        n += line.find(text) != std::wstring::npos;
    return n;
}

TEST_F(SndCache, IdentityAndNotFoundOncePerEntry) {
    TestLogLines log;
    const unsigned entries = SndCacheGetEntryCount();
    const float at[3] = {0, 0, 0};
    HSound a = Play(L"sfx\\x.wav", 0);
    HSound b = Play(L"SFX\\X.WAV", SND_FLAG_LOOPING);       // same entry: case and loop do not count
    HSound c = Play(L"sfx\\x.wav", SND_FLAG_3D, at);        // 3-D: an entry of its own
    HSound d = Play(L"sfx\\x.wav", SND_FLAG_PITCH);         // so does pitch
    EXPECT_EQ(entries + 3, SndCacheGetEntryCount());
    EXPECT_EQ(3u, CountLines(log, L"Sound 'sfx\\x.wav' not found")) << "once per entry";
    ASSERT_NE(nullptr, SndCacheFind(L"Sfx\\x.wav", 0));
    EXPECT_FALSE(SndCacheFind(L"sfx\\x.wav", 0)->m_valid);
    EXPECT_EQ(SndCacheFind(L"sfx\\x.wav", 0), SndCacheFind(L"sfx\\x.wav", SND_FLAG_LOOPING | SND_FLAG_MOVING));

    // Missing files: the sounds went at once.
    for (HSound h : {a, b, c, d}) {
        EXPECT_FALSE(SoundIsPlaying(h));
        HandleClose(h);
    }

    TestDefaultArchive defaultArchive;
    wchar_t archive[3];
    ArchiveFileIdToPath(175192, archive);
    HandleClose(Play(archive, 0));
    HandleClose(Play(archive, 0));
    EXPECT_EQ(1u, CountLines(log, L"Sound '0x02ac58' not found"));
}

TEST_F(SndCache, TrimHeaderAndStreamingDecision) {
    auto file = [](unsigned bytes, bool header, uint32_t skip, uint32_t drop) {
        std::vector<uint8_t> data(bytes, 0);
        if (header && bytes >= 11) {
            data[0] = 'A';
            data[1] = 'M';
            data[2] = 'P';
            for (int i = 0; i < 4; ++i) {
                data[3 + i] = (uint8_t)(skip >> (8 * i));
                data[7 + i] = (uint8_t)(drop >> (8 * i));
            }
        }
        return data;
    };
    SndTrimHeader trim;
    std::vector<uint8_t> h = file(64, true, 1105, 800);
    ASSERT_TRUE(SndReadTrimHeader(h.data(), (unsigned)h.size(), &trim));
    EXPECT_EQ(1105u, trim.skip);
    EXPECT_EQ(800u, trim.drop);
    h = file(10, true, 1, 1);      // not longer than 10 bytes: no header
    h.resize(10);
    EXPECT_FALSE(SndReadTrimHeader(h.data(), 10, &trim));
    EXPECT_EQ(0u, trim.skip);

    const unsigned kib300 = 300 * 1024;
    struct {
        unsigned bytes;
        bool header;
        uint32_t skip, drop;
        unsigned flags;
        bool streamed;
    } cases[] = {
        {0x40000, false, 0, 0, 0, false},                       // 256 KiB: whole
        {0x40001, false, 0, 0, 0, true},
        {kib300, true, 1105, 800, SND_FLAG_LOOPING, false},     // gap-free loop
        {kib300, true, 1105, 800, SND_FLAG_TIMED, false},
        {kib300, false, 0, 0, SND_FLAG_LOOPING, true},
        {kib300, true, 0, 0, SND_FLAG_LOOPING, true},           // a header of zeros trims nothing
        {kib300, true, 1105, 800, 0, true},                     // one-shot
    };
    for (auto& k : cases) {
        std::vector<uint8_t> data = file(k.bytes, k.header, k.skip, k.drop);
        EXPECT_EQ(k.streamed, SndIsStreamed(data.data(), k.bytes, k.flags)) << k.bytes << " " << k.flags;
    }
}

TEST_F(SndCache, BudgetByMemoryAndEvictionOldestFirst) {
    struct {
        unsigned mb, budget;
    } budgets[] = {{64, 16}, {271, 16}, {272, 32}, {399, 32}, {400, 64}, {4096, 64}};
    for (auto& k : budgets)
        EXPECT_EQ(k.budget << 20, SndCacheBudgetFor(k.mb)) << k.mb;

    SndCacheSetBudget();
    const unsigned budget = SndCacheGetBudget();
    const unsigned share = budget / 3 + 1;
    const wchar_t* names[] = {L"old.wav", L"mid.wav", L"new.wav"};
    for (const wchar_t* name : names) {
        HandleClose(Play(name, 0));
        CSndCacheImp* entry = SndCacheFind(name, 0);
        ASSERT_NE(nullptr, entry);
        entry->m_cacheBytes += share;
        SndCacheAddBytes(share);
    }
    // One entry in use: a looping 3-D sound stays (virtual) on it.
    const float at[3] = {0, 0, 0};
    HSound busy = Play(L"busy.wav", SND_FLAG_LOOPING | SND_FLAG_3D, at);
    ASSERT_TRUE(SoundIsPlaying(busy));
    CSndCacheImp* inUse = SndCacheFind(L"busy.wav", SND_FLAG_3D);
    inUse->m_cacheBytes += share;
    SndCacheAddBytes(share);

    SndCacheTrim();
    EXPECT_EQ(nullptr, SndCacheFind(L"old.wav", 0));
    EXPECT_EQ(nullptr, SndCacheFind(L"mid.wav", 0));
    EXPECT_NE(nullptr, SndCacheFind(L"new.wav", 0)) << "below the budget once two went";
    EXPECT_LT(SndCacheGetBytes(), budget);

    inUse->m_cacheBytes += budget;
    SndCacheAddBytes(budget);
    SndCacheTrim();
    EXPECT_EQ(nullptr, SndCacheFind(L"new.wav", 0));
    EXPECT_EQ(inUse, SndCacheFind(L"busy.wav", SND_FLAG_3D)) << "an entry in use is never evicted";
    HandleClose(busy);
}

// A one-shot of a silent type is not decoded: the play reports not playing
// once the data is in memory and no task is made.  The next play opens the
// file again rather than leaving its sound waiting.
TEST_F(SndCache, PlayAfterASkippedDecodeOpensTheFileAgain) {
    WriteFile(L"quiet.wav", 4096);
    const std::wstring name = m_dir.file(L"quiet.wav");
    SoundSetVolume(1, 0.0f);
    const unsigned sounds = SndSoundGetCount();
    HSound first = Play(name.c_str(), 1);
    CSndCacheImp* entry = SndCacheFind(name.c_str(), 1);
    ASSERT_NE(nullptr, entry);
    ASSERT_TRUE(WaitUntil([&] {
        SndCacheUpdatePending();
        return !SoundIsPlaying(first);
    }));
    EXPECT_TRUE(entry->m_valid);
    EXPECT_EQ(nullptr, entry->m_file);
    EXPECT_EQ(nullptr, entry->m_task);
    EXPECT_EQ(sounds, SndSoundGetCount());
    HandleClose(first);

    // Audible now: the second play opens the file again and its sound does
    // not wait forever (the data is no MP3: the decode ends without a sound).
    SndDecodeStart();
    SoundSetVolume(1, 1.0f);
    HSound second = Play(name.c_str(), 1);
    EXPECT_EQ(entry, SndCacheFind(name.c_str(), 1));
    ASSERT_TRUE(WaitUntil([&] {
        SndCacheUpdatePending();
        return !SoundIsPlaying(second);
    }));
    EXPECT_EQ(sounds, SndSoundGetCount());
    EXPECT_TRUE(SndCacheListsEmpty() || !entry->m_sounds.Head());
    EXPECT_FALSE(entry->m_valid);
    HandleClose(second);
    SndDecodeStop();
}

}  // namespace
