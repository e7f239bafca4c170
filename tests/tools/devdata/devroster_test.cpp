// The development servers' shared list of the account's characters
// (TestDevRoster, testdevaccount.h): the file the login server writes and
// the game server reads, and what a damaged file leaves the reader.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "support/testdevaccount.h"
#include "support/testsupport.h"

namespace {

void DevRosterPut(const std::wstring& file, const std::string& bytes) {
    FILE* f = _wfopen(file.c_str(), L"wb");
    ASSERT_TRUE(f);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

}  // namespace

// What one program stores another reads back whole, names beyond ASCII
// and of the longest length included; the temporary is gone, and a later
// store replaces the file.
TEST(QvDevRoster, FileRoundTrip) {
    TempDir dir;
    const std::wstring file = dir.file(L"characters.txt");
    TestDevRoster login(file), game(file);
    std::wstring name;
    EXPECT_FALSE(game.Name(0, &name)) << "a missing file names a character";

    login.Store({{0, L"Aria Vell"}, {1, L"Br\u00e4nnoc \u00d8rn"}, {300, L"Nineteen characters"}});
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((file + L".tmp").c_str()));
    std::vector<TestDevRosterEntry> read;
    ASSERT_TRUE(TestDevRosterRead(file, &read));
    ASSERT_EQ(3u, read.size());
    EXPECT_EQ(300u, read[2].index);
    EXPECT_EQ(L"Nineteen characters", read[2].name);
    ASSERT_TRUE(game.Name(1, &name));
    EXPECT_EQ(L"Br\u00e4nnoc \u00d8rn", name);
    EXPECT_FALSE(game.Name(2, &name));

    login.Store({{1, L"Kestrel"}});
    EXPECT_FALSE(game.Name(0, &name)) << "a deleted character is still named";
    ASSERT_TRUE(game.Name(1, &name));
    EXPECT_EQ(L"Kestrel", name);
}

// A damaged file names nothing (the game server keeps its own list), and a
// sound file written over it is read again.
TEST(QvDevRoster, DamagedFileNamesNothing) {
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"another header", "QvDevRoster 2\n0\tAria Vell\n"},
        {"cut short", "QvDevRoster 1\n0\tAria Ve"},
        {"no tab", "QvDevRoster 1\n0 Aria Vell\n"},
        {"index not a number", "QvDevRoster 1\nx\tAria Vell\n"},
        {"index too large", "QvDevRoster 1\n65536\tAria Vell\n"},
        {"empty name", "QvDevRoster 1\n0\t\n"},
        {"name too long", "QvDevRoster 1\n0\tTwenty characters!!!\n"},
        {"control character", "QvDevRoster 1\n0\tAria\rVell\n"},
        {"not UTF-8", "QvDevRoster 1\n0\tAria \xff\xfe\n"},
        {"empty line", "QvDevRoster 1\n0\tAria Vell\n\n"},
        {"past the size limit", "QvDevRoster 1\n" + std::string(70000, 'x') + "\n"},
    };
    TempDir dir;
    const std::wstring file = dir.file(L"characters.txt");
    TestDevRoster game(file);
    for (const auto& c : cases) {
        DevRosterPut(file, c.bytes);
        std::vector<TestDevRosterEntry> read = {{5, L"Left over"}};
        EXPECT_FALSE(TestDevRosterRead(file, &read)) << c.what;
        EXPECT_TRUE(read.empty()) << c.what;
        std::wstring name;
        EXPECT_FALSE(game.Name(0, &name)) << c.what;
    }
    ASSERT_TRUE(TestDevRosterWrite(file, {{0, L"Aria Vell"}}));
    std::wstring name;
    ASSERT_TRUE(game.Name(0, &name));
    EXPECT_EQ(L"Aria Vell", name);
}
