#include <gtest/gtest.h>
#include <windows.h>
#include <string>

#include "base/os/win32/osreg.h"
#include "support/testsupport.h"

namespace {

const wchar_t* const kTestKey = L"Software\\QvTestRegistry";

// Runs a case in the wide and in the narrow mode; the test key is removed
// afterwards.
class OsRegistry : public ::testing::TestWithParam<unsigned> {
protected:
    void SetUp() override {
        m_saved = g_osRegWin9x;
        g_osRegWin9x = GetParam();
    }
    void TearDown() override {
        HKEY key = OsRegKeyOpen(HKEY_CURRENT_USER, kTestKey, KEY_ALL_ACCESS);
        if (key) {
            for (const wchar_t* v : {L"Text", L"Number", L"Long", L"Raw"})
                OsRegValueDelete(key, v);
            OsRegKeyClose(key);
        }
        OsRegKeyDelete(HKEY_CURRENT_USER, kTestKey);
        g_osRegWin9x = m_saved;
    }
    unsigned m_saved = 0;
};

}  // namespace

TEST_P(OsRegistry, ValuesRoundTripAndTypesAreChecked) {
    HKEY key = OsRegKeyCreate(HKEY_CURRENT_USER, kTestKey, KEY_ALL_ACCESS);
    ASSERT_TRUE(key);
    EXPECT_TRUE(OsRegValueWriteString(key, L"Text", L"C:\\Games\\Qv"));
    EXPECT_TRUE(OsRegValueWriteDword(key, L"Number", 0xDEADBEEF));

    wchar_t text[64];
    OsRegValueReadString(key, L"Text", 64, text);
    EXPECT_STREQ(text, L"C:\\Games\\Qv");
    wchar_t cut[5];
    OsRegValueReadString(key, L"Text", 5, cut);
    EXPECT_STREQ(cut, L"C:\\G");
    DWORD number = 1;
    EXPECT_TRUE(OsRegValueReadDword(key, L"Number", &number));
    EXPECT_EQ(number, 0xDEADBEEFu);

    // Wrong types and missing values give nothing.
    EXPECT_FALSE(OsRegValueReadDword(key, L"Text", &number));
    EXPECT_EQ(number, 0u);
    OsRegValueReadString(key, L"Number", 64, text);
    EXPECT_STREQ(text, L"");
    OsRegValueReadString(key, L"Missing", 64, text);
    EXPECT_STREQ(text, L"");
    EXPECT_TRUE(OsRegValueDelete(key, L"Number"));
    EXPECT_FALSE(OsRegValueReadDword(key, L"Number", &number));

    // A string stored without its terminator still reads terminated.
    const wchar_t raw[3] = {L'a', L'b', L'c'};
    RegSetValueExW(key, L"Raw", 0, REG_SZ, (const BYTE*)raw, sizeof(raw));
    OsRegValueReadString(key, L"Raw", 64, text);
    EXPECT_STREQ(text, L"abc");

    // A value longer than any fixed buffer reads whole.
    std::wstring longText(3000, L'x');
    EXPECT_TRUE(OsRegValueWriteString(key, L"Long", longText.c_str()));
    std::wstring back(4000, L'?');
    OsRegValueReadString(key, L"Long", 4000, &back[0]);
    EXPECT_EQ(std::wstring(back.c_str()), longText);
    OsRegKeyClose(key);

    // The program string falls back to the current user.
    wchar_t found[64];
    OsRegGetProgramString(L"QvTestRegistry", L"Text", found, 64);
    EXPECT_STREQ(found, L"C:\\Games\\Qv");
    OsRegGetProgramString(L"QvTestRegistryAbsent", L"Text", found, 64);
    EXPECT_STREQ(found, L"");
}

TEST_P(OsRegistry, NullKeysAndMissingKeys) {
    EXPECT_EQ(OsRegKeyOpen(HKEY_CURRENT_USER, L"Software\\QvTestRegistryAbsent", KEY_READ),
              nullptr);
    wchar_t text[8] = L"junk";
    OsRegValueReadString(nullptr, L"Text", 8, text);
    EXPECT_STREQ(text, L"");
    DWORD number = 5;
    EXPECT_FALSE(OsRegValueReadDword(nullptr, L"Number", &number));
    EXPECT_EQ(number, 0u);
    EXPECT_FALSE(OsRegValueWriteString(nullptr, L"Text", L"x"));
    EXPECT_FALSE(OsRegValueWriteDword(nullptr, L"Number", 1));
    OsRegKeyClose(nullptr);

    HKEY key = OsRegKeyCreate(HKEY_CURRENT_USER, kTestKey, KEY_ALL_ACCESS);
    ASSERT_TRUE(key);
    OsRegKeyClose(key);
    EXPECT_TRUE(OsRegKeyDelete(HKEY_CURRENT_USER, kTestKey));
    EXPECT_EQ(OsRegKeyOpen(HKEY_CURRENT_USER, kTestKey, KEY_READ), nullptr);
}

INSTANTIATE_TEST_SUITE_P(OsWideAndNarrow, OsRegistry, ::testing::Values(0u, 1u));
