// The start-up update flow against the test file server, each run in a copy
// of the test program in a folder of its own (the archive and the written
// images land there): a server whose program file differs has it written
// and started when it passes the trust check, never when it was tampered
// with (the window says so and OK ends the flow); no server shows the
// connect error; a user who is no administrator cannot install.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/compress/cmpapi.h"
#include "base/os/win32/install/osinstall.h"
#include "base/os/win32/ospatch.h"
#include "base/os/win32/ostrust.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/path.h"
#include "net/filecli/fcapi.h"
#include "net/filecli/fcsrv.h"
#include "qv/const/constmanifest.h"
#include "qv/download/dnapi.h"
#include "qv/download/dnarchive.h"
#include "qv/download/dnsplash.h"
#include "tests/engine/event/eventtest.h"
#include "tests/net/filecli/fcsrvfixture.h"
#include "tests/support/testfilesrv.h"
#include "tests/support/testsupport.h"

namespace {

const uint32_t PROGRAM_FILE = 0x6F01;
const char* const FLOW_TEXTS[INSTR_COUNT] = {
    "Halcyra", "&Location", "&Folders", "Select installation folder", "Invalid folder name",
    "Unable to install", "OK", "Cancel", "Program Files", "Web", "Support", "http://127.0.0.1/",
    "http://127.0.0.1/", "Low disk space: %u MB needed, %u MB free", "Uninstalled",
};
const GUID FLOW_GAME_ID = {0x7f3a9c32, 0x4d5e, 0x6f70, {0xb1, 0xa2, 0x93, 0x84, 0x75, 0x66, 0x57, 0x48}};
const uint32_t DEP_FILE = 0x1003;

std::vector<uint8_t> ReadAll(const std::wstring& path) {
    bool exists = false;
    std::string text = TestReadFile(path, &exists);
    return std::vector<uint8_t>(text.begin(), text.end());
}

uint32_t ServerCrc(const std::vector<uint8_t>& data, unsigned fileId) {
    uint8_t id[4] = {(uint8_t)fileId, (uint8_t)(fileId >> 8), (uint8_t)(fileId >> 16), (uint8_t)(fileId >> 24)};
    return Crc32(Crc32(0, data.data(), (unsigned)data.size()), id, 4);
}

void Serve(TestFileServer& server, unsigned fileId, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> packed(data.size());
    unsigned bytes = (unsigned)data.size();
    CmpCompress(packed.data(), &bytes, data.data(), (unsigned)data.size(), nullptr, 0, 0);
    packed.resize(bytes);
    server.AddFile(fileId, packed, (uint32_t)data.size(), ServerCrc(data, fileId));
}

std::wstring StandInPath() {
    wchar_t self[MAX_PATH], dir[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    PathRemoveFilename(dir, self, MAX_PATH);
    return std::wstring(dir) + L"\\QvPatchImage.exe";
}

std::wstring HashOf(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    wchar_t hex[OS_TRUST_SHA256_CHARS + 1] = L"";
    if (file != INVALID_HANDLE_VALUE) {
        OsTrustHashFile(file, hex);
        CloseHandle(file);
    }
    return hex;
}

// Presses OK wherever the update window shows it, until the window is gone.
void PressOkUntilClosed(std::atomic<bool>* pressed) {
    HWND window = nullptr;
    if (!WaitUntil([&] { return (window = TestFindOwnWindow("Orvellis_Dialog_Class", "Halcyra")) != nullptr; }, 30000))
        return;
    while (IsWindow(window)) {
        PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(442, 320));
        PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(442, 320));
        *pressed = true;
        Sleep(200);
    }
}

} // namespace

// argv: server name ("" for none), port, image hash ("-" for none), and
// what the window must have said ("refused", "connect" or "-").  Exit 0
// when the flow ended (false) as expected.
CHILD_SCENARIO(DnFlowUpdate) {
    if (argc < 3)
        return 90;
    std::wstring name = argv[0];
    unsigned port = (unsigned)_wtoi(argv[1]);
    std::wstring hash = argv[2];
    std::wstring expect = argc > 3 ? argv[3] : L"-";
    TestLogLines log;
    FcSrvSetPorts(port, port);
    for (unsigned i = 0; i < FCSRV_HOSTS; ++i)
        FcSrvSetHostName(i, i == 0 ? name.c_str() : L"");
    OsPatchSetImageHash(hash == L"-" ? L"" : hash.c_str());
    InstallInit(FLOW_TEXTS, FLOW_GAME_ID);

    wchar_t dir[MAX_PATH], path[MAX_PATH];
    PathGetProgramDir(dir, MAX_PATH);
    PathAppend(path, dir, L"Qv.dat", MAX_PATH);
    unsigned error = 0;
    HArchive archive = ArchiveOpen(path, FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
    if (!archive)
        return 91;
    FileSetDefaultArchive(archive);
    std::atomic<bool> pressed(false);
    std::thread user(PressOkUntilClosed, &pressed);
    bool going;
    {
        EventTestContext client;
        FileCliStart(archive, 0);
        going = DnSplashUpdate(false, false, false, 0);
        DownloadCloseSplash();
        FileCliStop();
    }
    // A window left open is closed by the user thread's next press.
    if (HWND window = TestFindOwnWindow("Orvellis_Dialog_Class", "Halcyra"))
        PostMessageA(window, WM_CLOSE, 0, 0);
    user.join();
    HandleClose(archive);
    printf("going %d pressed %d\n", (int)going, (int)pressed);
    if (going)
        return 11;
    if (expect == L"refused" && !(log.Saw(L"does not have the expected hash") && log.Saw(L"was not started")))
        return 12;
    if (expect == L"connect" && !pressed)
        return 13;
    return 0;
}

// The whole start-up through the download manager: argv: server name,
// port, the switch ("image", "update" or "-"), and the file id the
// start-up files must have brought.  Exit 0 when the flow's result is the
// expected one (true without image) and that file is on hand afterwards.
CHILD_SCENARIO(DnFlowStart) {
    if (argc < 4)
        return 90;
    std::wstring name = argv[0];
    unsigned port = (unsigned)_wtoi(argv[1]);
    bool image = std::wstring(argv[2]) == L"image";
    bool update = std::wstring(argv[2]) == L"update";
    unsigned wanted = (unsigned)wcstoul(argv[3], nullptr, 0);
    FcSrvSetPorts(port, port);
    for (unsigned i = 0; i < FCSRV_HOSTS; ++i)
        FcSrvSetHostName(i, i == 0 ? name.c_str() : L"");
    InstallInit(FLOW_TEXTS, FLOW_GAME_ID);
    DownloadEnable(true);
    if (!DownloadOpenArchive())
        return 91;
    bool going, onHand = false;
    {
        EventTestContext client;
        going = DownloadStart(false, image, update, 0, 0);
        unsigned error = 0;
        if (HFile file = FileOpenInArchive(DnArchiveGetHandle(), wanted, 0, FILE_OPEN_READ, &error)) {
            onHand = true;
            HandleClose(file);
        }
    }
    DownloadShutdown();
    printf("going %d on hand %d\n", (int)going, (int)onHand);
    if (going == image)
        return 11;
    return onHand ? 0 : 12;
}

class DnFlow : public testing::Test {
protected:
    void SetUp() override { TestFilePortPair(&m_port, &m_unused); }
    unsigned m_port = 0, m_unused = 0;
};

TEST_F(DnFlow, OutdatedProgramRunsOnlyAVerifiedImage) {
    std::vector<uint8_t> image = ReadAll(StandInPath());
    ASSERT_FALSE(image.empty());
    std::wstring good = HashOf(StandInPath());
    ASSERT_EQ(64u, good.size());
    ASSERT_NE(PROGRAM_FILE, ConstManifestGetDefault());
    struct Case {
        bool tampered;
    } cases[] = {{false}, {true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tampered);
        TempDir dir;
        TestFileServer server(2, {m_port});
        server.SetInfo(7, DEP_FILE, PROGRAM_FILE);
        std::vector<uint8_t> served = image;
        if (c.tampered)
            served[served.size() / 2] ^= 0x5A;
        Serve(server, PROGRAM_FILE, served);
        EXPECT_EQ(0u, RunCopiedChild(dir.path(), "DnFlowUpdate",
                                     {server.Name(false), std::to_wstring(m_port), good, c.tampered ? L"refused" : L"-"}));
        // The started image writes its marker beside itself, in the
        // program's folder; a refused one never runs.  The marker is made
        // before its line is written: wait for the line.
        std::string bytes;
        bool started = WaitUntil([&] {
            bytes = TestReadFile(dir.file(L"patched.txt"));
            return !bytes.empty();
        }, c.tampered ? 1000 : 10000);
        EXPECT_EQ(!c.tampered, started);
        if (started) {
            std::wstring line((const wchar_t*)bytes.data(), bytes.size() / 2);
            std::string narrow(line.begin(), line.end());
            EXPECT_NE(std::string::npos, narrow.find("DnFlowUpdate")) << narrow;
        }
        EXPECT_GE(server.Count(3), 1u);     // the program file was asked for
        Sleep(200);     // the stand-in lets go of its folder
    }
}

TEST_F(DnFlow, NoServerShowsTheConnectError) {
    TempDir dir;
    EXPECT_EQ(0u, RunCopiedChild(dir.path(), "DnFlowUpdate", {L"", std::to_wstring(m_port), L"-", L"connect"}));
}

TEST(DnFlowInstall, NonAdministratorCannotInstall) {
    OsSetIsAdminAnswer(0);
    EXPECT_FALSE(DnSplashUpdate(true, false, false, 0));
    EXPECT_EQ(nullptr, TestFindOwnWindow("Orvellis_Dialog_Class", "Halcyra"));
    OsSetIsAdminAnswer(-1);
}

// A program as current as the server goes on to the start-up files: the
// files of manifest 0 are fetched and the flow goes on (true), also after
// the install-from-disc step that update asks for (no disc registered);
// with image every file of the dependency table is fetched and the
// program ends.
TEST_F(DnFlow, CurrentProgramFetchesTheStartupFiles) {
    unsigned count = 0;
    const uint32_t* manifest = ConstManifestGet(CONST_MANIFEST_STARTUP, &count);
    ASSERT_GT(count, 0u);
    // A base id outside manifest 0: below its first id, or in its first gap.
    uint32_t outside = manifest[0] - 1;
    for (unsigned i = 1; !outside && i < count; ++i)
        if (manifest[i] > manifest[i - 1] + 1)
            outside = manifest[i - 1] + 1;
    ASSERT_NE(0u, outside);
    const uint32_t STARTUP_FILE = 0x8001, OTHER_FILE = 0x9001;
    std::vector<uint8_t> table = WordBytes({0, STARTUP_FILE, manifest[0], 0, OTHER_FILE, outside, 0});
    struct Case {
        const wchar_t* option;
        bool everyFile;
    } cases[] = {{L"-", false}, {L"update", false}, {L"image", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option, c.option + wcslen(c.option)));
        TempDir dir;
        TestFileServer server(2, {m_port});
        server.SetInfo(7, DEP_FILE, ConstManifestGetDefault());
        Serve(server, DEP_FILE, table);
        Serve(server, STARTUP_FILE, std::vector<uint8_t>(3000, 0x31));
        Serve(server, OTHER_FILE, std::vector<uint8_t>(2000, 0x32));
        EXPECT_EQ(0u, RunCopiedChild(dir.path(), "DnFlowStart",
                                     {server.Name(false), std::to_wstring(m_port), c.option,
                                      std::to_wstring(STARTUP_FILE)},
                                     30000));
        std::vector<uint32_t> asked;
        for (const TestFilePacket& p : server.Packets())
            if (p.type == T_REQUEST)
                for (unsigned at = 0; at + 8 <= p.body.size(); at += 8)
                    asked.push_back(p.U32(at));
        std::vector<uint32_t> expected = {DEP_FILE, STARTUP_FILE};
        if (c.everyFile)
            expected.push_back(OTHER_FILE);
        // The program file is current: never asked for.
        std::sort(asked.begin(), asked.end());
        EXPECT_EQ(expected, asked);
    }
}
