// The chat word filter: the player's "ChatFilter.ini" in the user data
// folder (censor and suppress words, whole-word and anywhere entries, keys
// left out), re-read at most once a second and only when its change stamp
// grew; the archive word list (file 10, delivered by the login server) used
// only once the login server has sent it and never at level 0.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "base/os/win32/install/osinstall.h"
#include "base/rtl/rtltime.h"
#include "base/compress/cmpapi.h"
#include "base/rtl/file.h"
#include "qv/chat/ctfilter.h"
#include "tests/engine/event/eventtest.h"
#include "tests/net/gamelib/loginfixture.h"

namespace {

std::wstring ChatFilterTestPath() {
    wchar_t folder[MAX_PATH];
    InstallGetUserDataPath(folder, MAX_PATH);
    CreateDirectoryW(folder, nullptr);
    return std::wstring(folder) + L"\\ChatFilter.ini";
}

std::string ChatFilterTestBytes(const std::wstring& lines) {
    std::wstring text = L"\xFEFF[ChatFilter]\r\n" + lines;
    return std::string((const char*)text.data(), text.size() * sizeof(wchar_t));
}

// Writes the user file with a change stamp of `second` seconds past a base.
void ChatFilterTestWrite(const std::wstring& lines, unsigned second) {
    const std::string bytes = ChatFilterTestBytes(lines);
    HANDLE file = CreateFileW(ChatFilterTestPath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD wrote = 0;
    WriteFile(file, bytes.data(), (DWORD)bytes.size(), &wrote, nullptr);
    const uint64_t stamp = 133000000000000000ull + (uint64_t)second * 10000000ull;
    FILETIME time = {(DWORD)stamp, (DWORD)(stamp >> 32)};
    SetFileTime(file, nullptr, nullptr, &time);
    CloseHandle(file);
}

std::wstring Filtered(const wchar_t* text, unsigned level = 0) {
    wchar_t buffer[256];
    wcscpy(buffer, text);
    ChatFilterText(buffer, level);
    return buffer;
}

class QvChatFilter : public ::testing::Test {
protected:
    void SetUp() override { ChatFilterReset(); }
    void TearDown() override {
        DeleteFileW(ChatFilterTestPath().c_str());
        ChatFilterReset();
    }
    EventTestContext m_context;
};

}  // namespace

TEST_F(QvChatFilter, UserWordsCensorAndSuppress) {
    ChatFilterTestWrite(L"bad=Censor,Word\r\nrot=Censor\r\nhush=Suppress\r\nodd=Keep\r\nany=\r\n", 1);
    const struct {
        const wchar_t* text;
        const wchar_t* expected;
    } cases[] = {
        {L"bad day", L"--- day"},
        {L"badge", L"badge"},
        {L"well,bad.", L"well,---."},
        {L"BAD", L"---"},
        {L"carrot rot", L"car--- rot"},      // only the first occurrence
        {L"say HUSH now", L""},
        {L"odd one", L"odd one"},            // an unknown action leaves the key out
        {L"many", L"m---"},                  // no values: censor anywhere
    };
    for (const auto& k : cases)
        EXPECT_EQ(std::wstring(k.expected), Filtered(k.text)) << std::string(k.text, k.text + wcslen(k.text));
}

TEST_F(QvChatFilter, UserFileReReadAfterASecondWhenItsStampGrew) {
    ChatFilterTestWrite(L"bad=Censor,Word\r\n", 1);
    EXPECT_EQ(L"--- day", Filtered(L"bad day"));
    ChatFilterTestWrite(L"day=Censor,Word\r\n", 2);
    TimeAdvance(999);
    EXPECT_EQ(L"--- day", Filtered(L"bad day"));        // checked too recently
    TimeAdvance(1);
    EXPECT_EQ(L"bad ---", Filtered(L"bad day"));
    ChatFilterTestWrite(L"bad=Censor,Word\r\n", 2);      // same stamp: kept
    TimeAdvance(1000);
    EXPECT_EQ(L"bad ---", Filtered(L"bad day"));
    DeleteFileW(ChatFilterTestPath().c_str());           // gone: the old lists stay
    TimeAdvance(1000);
    EXPECT_EQ(L"bad ---", Filtered(L"bad day"));
}

// The archive list arrives as the login server's data file 10.
class QvChatFilterArchive : public QvLoginFixture {
protected:
    void SetUp() override {
        QvLoginFixture::SetUp();
        ChatFilterReset();
    }
    void TearDown() override {
        ChatFilterReset();
        QvLoginFixture::TearDown();
    }
    void SendDataFile(const std::string& file) {
        std::vector<uint8_t> packed(8 + file.size() + 64);
        unsigned packedBytes = 0;
        CmpCompress(packed.data() + 8, &packedBytes, file.data(), (unsigned)file.size(), nullptr, 0, 0);
        ASSERT_GT(packedBytes, 0u);
        uint32_t size = (uint32_t)file.size(), crc = Crc32(0, file.data(), size);
        memcpy(packed.data(), &size, 4);
        memcpy(packed.data() + 4, &crc, 4);
        packed.resize(8 + packedBytes);
        m_server->Send(TestRecord(23).Var((unsigned)packed.size(), 4096, packed.data()));
        m_server->Send(TestRecord(23).Var(0, 4096, nullptr));
        ASSERT_TRUE(RunUntil([this] { return HasCode(GC_CODE_DATA_FILE); }));
    }
};

TEST_F(QvChatFilterArchive, ArchiveWordsOnceDeliveredAndNeverAtLevelZero) {
    if (!m_archive.available())
        GTEST_SKIP() << "no data archive";
    StartWelcomed();
    EXPECT_EQ(L"fiend", Filtered(L"fiend", 1));           // not delivered yet: skipped
    SendDataFile(ChatFilterTestBytes(L"fiend=Censor,Word\r\nbanned=Suppress\r\n"));
    EXPECT_EQ(L"fiend", Filtered(L"fiend", 0));
    EXPECT_EQ(L"-----", Filtered(L"fiend", 1));
    EXPECT_EQ(L"", Filtered(L"banned words", 2));
}
