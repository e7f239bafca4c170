// Sound categories: name keys, the category file and what it leaves to keys
// it does not name, the voice limits by voice scale (moving only by more
// than 1), solo and mute, and values a file may not hold.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "engine/sound/sndint.h"
#include "engine/sound/sound.h"
#include "support/testloginsrv.h"
#include "tests/support/testsupport.h"

namespace {

// Writes a category profile (UTF-16 with its mark).
void WriteProfile(const std::wstring& path, const std::wstring& text) {
    std::wstring body = L"\xFEFF" + text;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written = 0;
    WriteFile(file, body.data(), (DWORD)(body.size() * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(file);
}

class SndCategory : public ::testing::Test {
protected:
    void TearDown() override {
        SndCategoryDeleteAll();
        SoundLoadCategories(nullptr);
    }
    TempDir m_dir;
};

TEST_F(SndCategory, KeysPackTheName) {
    struct {
        const wchar_t* name;
        uint32_t key;
    } cases[] = {
        {L"a", 0x30000000}, {L"b", 0x30000001}, {L"ab", 0x30000017}, {L"", 0x30000000},
        {L"A", 0x30000000}, {L"1", 0x30000000}, {L"ba", 0x30000001},
        {L"aab", 0x30000000 + 23 * 23},
    };
    for (auto& k : cases)
        EXPECT_EQ(k.key, SndCategoryPackKey(k.name)) << std::string(k.name, k.name + wcslen(k.name));
    // Letters that share a digit pack alike; past seven characters nothing counts.
    const wchar_t* same[][2] = {{L"j", L"k"}, {L"q", L"v"}, {L"x", L"z"}, {L"abcdefg", L"abcdefgh"}};
    for (auto& pair : same)
        EXPECT_EQ(SndCategoryPackKey(pair[0]), SndCategoryPackKey(pair[1]));
    EXPECT_NE(SndCategoryPackKey(L"ab"), SndCategoryPackKey(L"ba"));
}

TEST_F(SndCategory, WithoutAFileEveryCategoryHasTheBuiltInLimits) {
    EXPECT_FALSE(SoundLoadCategories(nullptr));
    CSndCategory* c = SndCategoryFind(SndCategoryPackKey(L"fx"));
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(SND_CATEGORY_DEFAULT_KEY, c->Key()) << "an unknown key falls back to the default category";
    EXPECT_EQ(8, c->GetMaxPlaying());
    EXPECT_EQ(4, c->m_minSounds);
    EXPECT_EQ(12, c->m_maxSounds);

    TestLogLines log;
    EXPECT_FALSE(SoundLoadCategories(m_dir.file(L"missing.ini").c_str()));
    EXPECT_TRUE(log.Saw(L"Sound: Failed to load category init file"));
    TestDefaultArchive defaultArchive;
    wchar_t archive[3];
    ArchiveFileIdToPath(175192, archive);
    EXPECT_FALSE(SoundLoadCategories(archive));
    EXPECT_TRUE(log.Saw(L"Sound: Failed to load category init file 0x02ac58"));
}

TEST_F(SndCategory, FileCategoriesAndTheirFallback) {
    const std::wstring path = m_dir.file(L"cat.ini");
    WriteProfile(path,
                 L"[fx]\r\nVolume=-300\r\nEffects=-100\r\nMinSounds=4\r\nMaxSounds=8\r\nSoundType=1\r\n3DMode=2\r\n"
                 L"[music]\r\nSoundType=3\r\n"
                 L"[toolongname]\r\nVolume=-1\r\n"
                 L"[bad]\r\n3DMode=5\r\nSoundType=9\r\n");
    TestLogLines log;
    ASSERT_TRUE(SoundLoadCategories(path.c_str()));
    EXPECT_TRUE(log.Saw(L"Sound: Category name 'toolongname' is longer than seven characters"));
    EXPECT_TRUE(log.Saw(L"3DMode 5 outside 0..2"));
    EXPECT_TRUE(log.Saw(L"SoundType 9 outside 0..4"));

    CSndCategory* fx = SndCategoryGet(SndCategoryPackKey(L"fx"));
    ASSERT_NE(nullptr, fx);
    EXPECT_EQ(-300, fx->GetVolume());
    EXPECT_EQ(-100, fx->GetEffects());
    EXPECT_EQ(8, fx->GetMaxPlaying());
    EXPECT_EQ(1, fx->GetSoundType());
    EXPECT_EQ(2, fx->Get3dMode());
    EXPECT_STREQ("fx", fx->GetName());
    CSndCategory* music = SndCategoryGet(SndCategoryPackKey(L"music"));
    ASSERT_NE(nullptr, music);
    EXPECT_EQ(-10000, music->GetEffects());
    EXPECT_EQ(8, music->GetMaxPlaying());
    CSndCategory* bad = SndCategoryGet(SndCategoryPackKey(L"bad"));
    ASSERT_NE(nullptr, bad);
    EXPECT_EQ(0, bad->Get3dMode());
    EXPECT_EQ(0, bad->GetSoundType());
    EXPECT_EQ(nullptr, SndCategoryGet(SndCategoryPackKey(L"toolongname")));

    // A key the file does not name gets the default category, which the
    // file lacks: limit 0.
    CSndCategory* fallback = SndCategoryFind(SndCategoryPackKey(L"other"));
    ASSERT_NE(nullptr, fallback);
    EXPECT_EQ(SND_CATEGORY_DEFAULT_KEY, fallback->Key());
    EXPECT_EQ(0, fallback->GetMaxPlaying());
}

// MinSounds 4, MaxSounds 8: the limit follows the voice scale, rounded, and
// moves only by more than 1; solo silences the others, mute its own.
TEST_F(SndCategory, LimitsFollowTheVoiceScale) {
    CSndCategory c;
    c.m_minSounds = 4;
    c.m_maxSounds = 8;
    c.m_limit = 8;
    struct {
        float scale;
        int before, after;
    } cases[] = {
        {0.5f, 8, 6},   // 6
        {0.6f, 6, 6},   // 6.4 rounds to 6
        {0.85f, 6, 6},  // 7.4 rounds to 7: a difference of 1 keeps 6
        {0.9f, 6, 8},   // 7.6 rounds to 8
        {1.0f, 7, 7},
        {0.0f, 8, 4},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.scale);
        c.m_limit = k.before;
        SndCategoryRecomputeLimit(&c, k.scale);
        EXPECT_EQ(k.after, c.m_limit);
    }
    c.m_mute = 1;
    SndCategoryRecomputeLimit(&c, 1.0f);
    EXPECT_EQ(0, c.m_limit);

    const std::wstring path = m_dir.file(L"solo.ini");
    WriteProfile(path, L"[lead]\r\nSolo=1\r\n[other]\r\nMaxSounds=8\r\n");
    ASSERT_TRUE(SoundLoadCategories(path.c_str()));
    SndCategoryRecomputeAll();
    EXPECT_EQ(8, SndCategoryGet(SndCategoryPackKey(L"lead"))->GetMaxPlaying());
    EXPECT_EQ(0, SndCategoryGet(SndCategoryPackKey(L"other"))->GetMaxPlaying());
}

}  // namespace
