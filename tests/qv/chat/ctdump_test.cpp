// Chat dumps: the number a folder's files leave free (empty: 1; 7 and 2:
// 8; 999 and 1: 2; non-digits count as nothing; all used: none), and a dump
// of logged lines decoded from fixture string files into Wine's user data
// folder: UTF-16LE without a mark, LF written as CR LF, a closing zero,
// filtered channels left out, the path reported on channel 10.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "base/os/win32/install/osinstall.h"
#include "base/rtl/path.h"
#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/chat/ctchatlog.h"
#include "qv/chat/ctdump.h"
#include "qv/comm/commcli.h"
#include "qv/pref/prapi.h"
#include "support/testsupport.h"
#include "support/teststrings.h"
#include "tests/engine/event/eventtest.h"

namespace {

// Checks how a chat dump picks its file number and what it writes. The number test puts empty
// files into temporary folders and asks ChatDumpChooseNumber directly. The writing test runs whole
// dumps: it logs lines from a string fixture, updates the text cache until the recorder frame
// receives the report, then compares the file byte by byte. It works in the real user data folder,
// so it deletes the qv*.txt files there before and after.
struct ChatDumpLine {
    unsigned channel;
    std::wstring coded;
};
std::vector<ChatDumpLine> s_chatDumpLines;

int ChatDumpRecorder(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    if (hdr->msgId != COMM_MSG_CHAT_OUTPUT)
        return 0;
    const CommChatOutput* out = reinterpret_cast<const CommChatOutput*>(param1);
    s_chatDumpLines.push_back({out->commType, out->codedText});
    return 1;
}

void ChatDumpTouch(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    CloseHandle(file);
}

std::wstring ChatDumpFolder() {
    wchar_t userData[MAX_PATH], folder[MAX_PATH];
    InstallGetUserDataPath(userData, MAX_PATH);
    // The folder name must match the one the dump uses, because the expected file path is built
    // from this result.
    PathAppend(folder, userData, L"ChatDumps", MAX_PATH);
    return folder;
}

void ChatDumpClearFolder() {
    const std::wstring folder = ChatDumpFolder();
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\qv*.txt").c_str(), &data);
    // Covers a missing folder as well as one without matches; there is no search handle to close
    // then.
    if (find == INVALID_HANDLE_VALUE)
        return;
    // FindFirstFileW has already filled in the first match, so it must be deleted before asking
    // for the next.
    do
        DeleteFileW((folder + L"\\" + data.cFileName).c_str());
    while (FindNextFileW(find, &data));
    FindClose(find);
}

}  // namespace

TEST(QvChatDump, NumberChoice) {
    const struct {
        std::vector<const wchar_t*> files;
        unsigned number;
    } cases[] = {
        {{}, 1},
        {{L"qv007.txt", L"qv002.txt"}, 8},
        {{L"qv999.txt", L"qv001.txt"}, 2},
        {{L"qvabc.txt", L"qv004.txt"}, 5},
    };
    for (const auto& k : cases) {
        // A new folder for each case keeps the files of one from changing the number of the next.
        TempDir dir;
        for (const wchar_t* name : k.files)
            ChatDumpTouch(dir.file(name));
        EXPECT_EQ(k.number, ChatDumpChooseNumber(dir.path().c_str())) << k.files.size();
    }
    TempDir full;
    for (unsigned n = 1; n < 1000; ++n) {
        wchar_t name[16];
        swprintf(name, 16, L"qv%03u.txt", n);
        ChatDumpTouch(full.file(name));
    }
    // Numbers start at 1, so 0 is free to mean that none is left.
    EXPECT_EQ(0u, ChatDumpChooseNumber(full.path().c_str()));
}

TEST(QvChatDump, WritesTheDecodedLines) {
    TempDir dir;
    TestStringArchive strings;          // closed after the context has gone
    EventTestContext context;
    ASSERT_TRUE(strings.Open(dir.file(L"Qv.dat")));
    // A string's position is its id: 2 is the line feed, 5 "first", 6 "two\nlines" and 7 "hidden".
    ASSERT_TRUE(strings.Set(0, {L"", L"", L"\n", L"", L"", L"first", L"two\nlines", L"hidden"}));
    s_chatDumpLines.clear();
    unsigned root = FrameCreateRoot();
    const unsigned recorder = FrameCreate(root, 0, 0, ChatDumpRecorder, nullptr, L"ChatDumpRecorder");
    FrameRegisterMessage(recorder, COMM_MSG_CHAT_OUTPUT);
    PrefInitialize();
    const unsigned flag = ChatGetCommTypeFilterFlag(0);
    // The preference outlives this test, so its value is kept and put back at the end.
    const unsigned flagBefore = PrefGetFlag(flag);
    PrefSetFlag(flag, 1);
    // Without leftover dumps the next number is 1, which the expected name qv001.txt relies on.
    ChatDumpClearFolder();

    ChatLogDump();                                          // no log: nothing
    ChatLogCreate();
    ChatLogDump();                                          // no lines: nothing
    ChatLogAddText(TextEncodeId(5), 10);
    ChatLogAddText(TextEncodeId(7), 0);                     // channel 0 is filtered
    ChatLogAddText(TextEncodeId(6), 3);
    ChatLogDump();
    // The dump is not finished when ChatLogDump returns: the texts are decoded as the cache is
    // updated, and the report line shows that the file can be read.
    ASSERT_TRUE(WaitUntil([&] {
        TextCacheUpdate(16);
        return !s_chatDumpLines.empty();
    }));
    const std::wstring path = ChatDumpFolder() + L"\\qv001.txt";
    // A single line also shows that the two earlier dumps reported nothing.
    ASSERT_EQ(1u, s_chatDumpLines.size());
    EXPECT_EQ((unsigned)COMM_TYPE_SYSTEM, s_chatDumpLines[0].channel);
    EXPECT_EQ(std::wstring(TextEncodeIdArgs(CHAT_DUMP_TEXT_WRITTEN, (unsigned)TEXT_PARAM_STR1, path.c_str(), 0u)),
              s_chatDumpLines[0].coded);

    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    std::vector<uint8_t> bytes(4096);
    DWORD read = 0;
    ReadFile(file, bytes.data(), (DWORD)bytes.size(), &read, nullptr);
    CloseHandle(file);
    // Cutting the buffer to the bytes read makes the comparison check the length too: 23
    // characters and the closing zero give 48 bytes.
    bytes.resize(read);
    const std::wstring expected = L"first\r\n\r\ntwo\r\nlines\r\n\r\n";
    std::vector<uint8_t> want;
    // The zero is added as a counted string, since a plain literal holding only a zero would
    // append nothing.
    for (wchar_t c : expected + std::wstring(1, L'\0')) {
        // The low byte goes first, so "f" becomes 66 00 in hexadecimal.
        want.push_back((uint8_t)(c & 0xFF));
        want.push_back((uint8_t)(c >> 8));
    }
    EXPECT_EQ(want, bytes);

    ChatLogDestroy();
    PrefSetFlag(flag, flagBefore);
    ChatDumpClearFolder();
    FrameDestroy(root);
    FrameReleasePendingIds();
    s_chatDumpLines.clear();
}
