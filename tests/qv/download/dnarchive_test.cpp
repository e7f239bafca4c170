// The client archive's windows and installation from discs: the repair
// window, the install percentage, the discs with their prompts answered by
// OK and by a device arrival, the open error for a user who is no
// administrator, and the archive's access list.
#include <gtest/gtest.h>
#include <windows.h>
#include <aclapi.h>

#include <atomic>
#include <string>
#include <thread>

#include "base/os/win32/install/osinstall.h"
#include "base/os/win32/ossysteminfo.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "qv/download/dnarchive.h"
#include "tests/support/testsupport.h"

namespace {

const char* const DISC_TEXTS[INSTR_COUNT] = {
    "QvDiscTest", "&Location", "&Folders", "Select installation folder", "Invalid folder name",
    "Unable to install", "OK", "Cancel", "Program Files", "Web", "Support", "http://127.0.0.1/",
    "http://127.0.0.1/", "Low disk space: %u MB needed, %u MB free", "Uninstalled",
};
const GUID DISC_GAME_ID = {0x6e2f8b21, 0x3c4d, 0x5e6f, {0xa0, 0x91, 0x82, 0x73, 0x64, 0x55, 0x46, 0x37}};
const wchar_t DISC_KEY[] = L"Software\\Orvellis\\Halcyra";     // the install key

HWND FindDnWindow() {
    HWND window = nullptr;
    WaitUntil([&] { return (window = TestFindOwnWindow("Orvellis_Dialog_Class", "Halcyra")) != nullptr; }, 10000);
    return window;
}

void WriteText(const std::wstring& path, const char* text) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, text, (DWORD)strlen(text), &written, nullptr);
    CloseHandle(file);
}

// A profile file: UTF-16 with its byte-order mark.
void WriteProfile(const std::wstring& path, const char* text) {
    std::wstring wide = L"\xFEFF" + std::wstring(text, text + strlen(text));
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, wide.data(), (DWORD)(wide.size() * 2), &written, nullptr);
    CloseHandle(file);
}

// A disc archive holding one file of the given id with size bytes.
bool MakeDiscArchive(const std::wstring& path, unsigned fileId, unsigned size) {
    unsigned error = 0;
    HArchive archive = ArchiveOpen(path.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
    if (!archive)
        return false;
    HFile file = FileOpenInArchive(archive, fileId, 0, FILE_OPEN_WRITE, &error);
    if (file) {
        std::string data(size, (char)('a' + fileId % 26));
        FileWrite(file, data.data(), size);
        HandleClose(file);
    }
    HandleClose(archive);
    // The file closes once the workers have run its last queued writes and
    // flush (hundreds of milliseconds on a busy machine): the child that
    // reads it as a disc must not meet this process still holding it.
    bool closed = WaitUntil([&] {
        HANDLE held = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (held == INVALID_HANDLE_VALUE)
            return false;
        CloseHandle(held);
        return true;
    }, 20000);
    return file != nullptr && closed;
}

} // namespace

TEST(ArcClientWindows, RepairWindowOnlyWhileRepairing) {
    // Done on the first call: no window at all.
    DnArchiveRepairProgress(7, 7);
    EXPECT_FALSE(DnArchiveRepairWindowShown());
    DnArchiveRepairProgress(1, 4);
    EXPECT_TRUE(DnArchiveRepairWindowShown());
    EXPECT_NE(nullptr, TestFindOwnWindow("Orvellis_Dialog_Class", "Halcyra"));
    DnArchiveRepairProgress(0xFFFFFFF0u, 0xFFFFFFFFu);     // a 64-bit product
    DnArchiveRepairProgress(4, 4);
    EXPECT_FALSE(DnArchiveRepairWindowShown());
    EXPECT_EQ(nullptr, TestFindOwnWindow("Orvellis_Dialog_Class", "Halcyra"));
}

TEST(ArcClientWindows, InstallPercent) {
    struct Case {
        uint64_t start, disc, series, done, total;
        unsigned percent;
    } cases[] = {
        {0, 600, 1000, 0, 10, 0},     {0, 600, 1000, 5, 10, 30},     {0, 600, 1000, 10, 10, 60},
        {600, 400, 1000, 0, 4, 60},   {600, 400, 1000, 2, 4, 80},    {600, 400, 1000, 4, 4, 100},
        {0, 1, 1, 1, 1, 100},         {0, 600, 0, 1, 1, 0},          {900, 400, 1000, 4, 4, 100},
        {0, 600, 1000, 0, 0, 60},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.percent, DnArchiveInstallPercent(c.start, c.disc, c.series, c.done, c.total))
            << c.start << " " << c.disc << " " << c.series << " " << c.done << "/" << c.total;
}

// The archive file's access list: users read, write and delete; the list
// itself and the owner stay with administrators and the system; never a
// null list.  (Wine keeps a file's access list as the Unix mode only, so
// the list is read back as built, and the file checked still usable.)
TEST(OsFileAccess, UsersGetDataRightsOnly) {
    ACL* dacl = OsBuildFileAccessAcl();
    ASSERT_NE(nullptr, dacl);
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID users = nullptr, admins = nullptr, system = nullptr;
    AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS, 0, 0, 0, 0, 0, 0, &users);
    AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &admins);
    AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system);
    ACL_SIZE_INFORMATION info = {};
    ASSERT_TRUE(GetAclInformation(dacl, &info, sizeof(info), AclSizeInformation));
    EXPECT_EQ(3u, info.AceCount);
    ACCESS_MASK masks[3] = {};
    for (DWORD i = 0; i < info.AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, (void**)&ace));
        ASSERT_EQ(ACCESS_ALLOWED_ACE_TYPE, ace->Header.AceType);
        PSID sid = &ace->SidStart;
        int which = EqualSid(sid, users) ? 0 : EqualSid(sid, admins) ? 1 : EqualSid(sid, system) ? 2 : -1;
        ASSERT_GE(which, 0) << "an access entry for someone else";
        masks[which] |= ace->Mask;
    }
    EXPECT_EQ((ACCESS_MASK)(FILE_GENERIC_READ | FILE_GENERIC_WRITE | DELETE), masks[0]) << std::hex << masks[0];
    EXPECT_EQ(0u, masks[0] & (WRITE_DAC | WRITE_OWNER));
    EXPECT_EQ((ACCESS_MASK)FILE_ALL_ACCESS, masks[1]);
    EXPECT_EQ((ACCESS_MASK)FILE_ALL_ACCESS, masks[2]);
    LocalFree(dacl);
    FreeSid(users);
    FreeSid(admins);
    FreeSid(system);

    // Applied to a file, which stays readable and writable, with a list.
    TempDir dir;
    std::wstring path = dir.file(L"Qv.dat");
    WriteText(path, "data");
    ASSERT_TRUE(OsGrantFileAccess(path.c_str()));
    PACL applied = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ((DWORD)ERROR_SUCCESS, GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                                          nullptr, nullptr, &applied, nullptr, &descriptor));
    EXPECT_NE(nullptr, applied);
    LocalFree(descriptor);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(INVALID_HANDLE_VALUE, file);
    CloseHandle(file);
}

// In a copy of the test program: the archive cannot be opened (a folder
// holds its name); a user who is no administrator sees the error window at
// once, without the ten tries.
CHILD_SCENARIO(ArcClientOpenErrorNoAdmin) {
    (void)argc;
    (void)argv;
    OsSetIsAdminAnswer(0);
    std::atomic<bool> found(false);
    std::thread user([&] {
        HWND window = FindDnWindow();
        found = window != nullptr;
        if (window) {
            Sleep(100);
            PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(428, 270));
            PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(428, 270));
        }
    });
    DWORD start = GetTickCount();
    bool opened = DnArchiveOpen(true);
    DWORD took = GetTickCount() - start;
    user.join();
    DnArchiveRelease();
    printf("opened %d found %d took %u\n", opened, (int)found, (unsigned)took);
    return opened ? 1 : !found ? 2 : took > 4000 ? 3 : 0;
}

TEST(ArcClientWindows, OpenErrorForNonAdministratorAtOnce) {
    TempDir dir;
    ASSERT_TRUE(CreateDirectoryW(dir.file(L"Qv.dat").c_str(), nullptr));
    EXPECT_EQ(0u, RunCopiedChild(dir.path(), "ArcClientOpenErrorNoAdmin", {}));
}

// In a copy of the test program: the discs at the folder named by argv[0].
// The user answers the first prompt (a disc 2 in the drive) with OK after
// putting disc 1 in, the prompts for disc 2 (first a disc of another
// chapter) by inserting discs, which the window hears as device arrivals
// (sent, as the system does: an arrival cannot be posted).
CHILD_SCENARIO(ArcClientInstallDiscs) {
    if (argc < 1)
        return 90;
    std::wstring discs = argv[0];
    std::wstring source = discs + L"\\src";
    std::wstring ini = discs + L"\\CDROM.ini";
    InstallInit(DISC_TEXTS, DISC_GAME_ID);
    if (!DnArchiveOpen(true))
        return 91;
    std::atomic<int> stage(0);
    std::thread user([&] {
        TestLogLines log;
        HWND window = FindDnWindow();
        if (!window)
            return;
        // A prompt that never comes closes the window, which cancels.
        auto waitFor = [&](const wchar_t* text) {
            if (WaitUntil([&] { return log.Saw(text); }, 20000))
                return true;
            std::string seen;
            for (const std::wstring& line : log.lines)
                seen += std::string(line.begin(), line.end()) + "\n";
            WriteText(discs + L"\\log.txt", seen.c_str());
            PostMessageA(window, WM_CLOSE, 0, 0);
            return false;
        };
        if (!waitFor(L"disc 2 of chapter 3 found, disc 1 of chapter 3 wanted"))
            return;
        stage = 1;
        WriteProfile(ini, "[CDROM]\nBytes=600,1000\nDisc=1,2\nChapter=3\n");
        Sleep(100);
        PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(417, 320));
        PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(417, 320));
        if (!waitFor(L"disc 1 of chapter 3 found, disc 2 of chapter 3 wanted"))
            return;
        stage = 2;
        WriteProfile(ini, "[CDROM]\nBytes=400,1000\nDisc=2,2\nChapter=4\n");
        SendMessageTimeoutA(window, WM_DEVICECHANGE, 0x8000, 0, SMTO_NORMAL, 5000, nullptr);
        if (!waitFor(L"disc 2 of chapter 4 found, disc 2 of chapter 3 wanted"))
            return;
        stage = 3;
        WriteProfile(ini, "[CDROM]\nBytes=400,1000\nDisc=2,2\nChapter=3\n");
        SendMessageTimeoutA(window, WM_DEVICECHANGE, 0x8000, 0, SMTO_NORMAL, 5000, nullptr);
        stage = 4;
    });
    bool installed = DnArchiveInstallFromDisc();
    user.join();
    if (!installed)
        return 92;
    if (stage != 4)
        return 100 + stage;
    wchar_t name[ARCHIVE_PATH_CHARS];
    for (unsigned id : {0x7F201u, 0x7F202u}) {
        ArchiveFileIdToPath(id, name);
        if (!ArchiveFileExistsPath(nullptr, name))
            return 94;
    }
    DnArchiveRelease();
    InstallReset();
    return 0;
}

TEST(ArcClientWindows, InstallFromTwoDiscsWithPrompts) {
    TempDir dir;
    std::wstring discs = dir.file(L"discs");
    std::wstring source = discs + L"\\src";
    std::wstring program = dir.file(L"program");
    CreateDirectoryW(discs.c_str(), nullptr);
    CreateDirectoryW(source.c_str(), nullptr);
    CreateDirectoryW(program.c_str(), nullptr);
    ASSERT_TRUE(MakeDiscArchive(source + L"\\Qv.dat", 0x7F201, 600));
    ASSERT_TRUE(MakeDiscArchive(source + L"\\Qv2.dat", 0x7F202, 400));
    // The drive holds disc 2 at first.
    WriteProfile(discs + L"\\CDROM.ini", "[CDROM]\nBytes=400,1000\nDisc=2,2\nChapter=3\n");
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, DISC_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                             &key, nullptr));
    // An installed copy (for the current user) whose source is the discs.
    RegSetValueExW(key, L"CD", 0, REG_SZ, (const BYTE*)source.c_str(), (DWORD)((source.size() + 1) * 2));
    std::wstring installed = program + L"\\QvTests.exe";
    RegSetValueExW(key, L"Path", 0, REG_SZ, (const BYTE*)installed.c_str(), (DWORD)((installed.size() + 1) * 2));
    RegCloseKey(key);

    EXPECT_EQ(0u, RunCopiedChild(program, "ArcClientInstallDiscs", {discs})) << TestReadFile(discs + L"\\log.txt");

    // The chapter is marked in one of the two scopes.
    wchar_t value[8] = L"";
    DWORD bytes = sizeof(value);
    bool marked = RegGetValueW(HKEY_LOCAL_MACHINE, DISC_KEY, L"Chapter 3", RRF_RT_REG_SZ, nullptr, value, &bytes) ==
                      ERROR_SUCCESS ||
                  (bytes = sizeof(value),
                   RegGetValueW(HKEY_CURRENT_USER, DISC_KEY, L"Chapter 3", RRF_RT_REG_SZ, nullptr, value, &bytes) ==
                       ERROR_SUCCESS);
    EXPECT_TRUE(marked);
    EXPECT_STREQ(L"1", value);
    RegDeleteKeyValueW(HKEY_CURRENT_USER, DISC_KEY, L"CD");
    RegDeleteKeyValueW(HKEY_CURRENT_USER, DISC_KEY, L"Path");
    RegDeleteKeyValueW(HKEY_CURRENT_USER, DISC_KEY, L"Chapter 3");
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, DISC_KEY, L"Chapter 3");
}
