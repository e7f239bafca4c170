// Self-patching with real processes: copies of the test program play the
// patch image ("X.tmp" or "X.000") and the program ("X.exe") in a temporary
// folder.  The image rewrites the program and starts it without " -image";
// the program cleans the image names up.  An image that fails the trust
// check is deleted and nothing starts.
#include <gtest/gtest.h>
#include <windows.h>
#include <aclapi.h>

#include <string>
#include <vector>

#include "base/os/win32/ospatch.h"
#include "base/os/win32/ostrust.h"
#include "base/rtl/str.h"
#include "tests/support/testsupport.h"

namespace {

std::vector<uint8_t> ReadBytes(const std::wstring& path) {
    std::vector<uint8_t> bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    DWORD size = GetFileSize(file, nullptr);
    bytes.resize(size);
    DWORD got = 0;
    if (size && (!ReadFile(file, bytes.data(), size, &got, nullptr) || got != size))
        bytes.clear();
    CloseHandle(file);
    return bytes;
}

bool WriteBytes(const std::wstring& path, const void* data, size_t size) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD wrote = 0;
    bool ok = WriteFile(file, data, (DWORD)size, &wrote, nullptr) && wrote == size;
    CloseHandle(file);
    return ok;
}

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring SelfPath() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return self;
}

std::wstring SelfHash() {
    HANDLE file = CreateFileW(SelfPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    wchar_t hex[OS_TRUST_SHA256_CHARS + 1] = {};
    if (file != INVALID_HANDLE_VALUE) {
        OsTrustHashFile(file, hex);
        CloseHandle(file);
    }
    return hex;
}

// Waits until path can be opened without sharing (the process that runs it
// has ended) or does not exist.
void WaitForRelease(const std::wstring& path) {
    WaitUntil([&] {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            return true;
        }
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    }, 15000);
}

}  // namespace

// Arguments: folder, image hash, the extension of the image that the test
// expects ("tmp" or "000").  The test program itself writes and starts the
// image; a copy named X plays the image or the program.
CHILD_SCENARIO(OsPatchRun) {
    if (argc < 3)
        return 90;
    std::wstring folder = argv[0];
    // "env": the hash comes from the program's setting.
    if (wcscmp(argv[1], L"env") == 0)
        OsPatchApplyImageHashSetting();
    else
        OsPatchSetImageHash(argv[1]);
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const wchar_t* name = wcsrchr(self, L'\\');
    name = name ? name + 1 : self;
    if (_wcsnicmp(name, L"X.", 2) != 0) {
        std::vector<uint8_t> image = ReadBytes(self);
        std::wstring target = folder + L"\\X.exe";
        return OsPatchWriteAndRun(image.data(), (unsigned)image.size(), target.c_str(), true) ? 0 : 20;
    }
    if (_wcsicmp(name, L"X.exe") == 0)
        WaitForRelease(folder + L"\\X." + argv[2]);
    if (!OsPatchApply())
        return 10;
    // Still running: leave the command line for the test to read.
    const wchar_t* line = GetCommandLineW();
    std::wstring marker = folder + L"\\ran-" + (wcsrchr(name, L'.') + 1) + L".txt";
    WriteBytes(marker, line, wcslen(line) * sizeof(wchar_t));
    return 0;
}

TEST(OsPatch, ImageRewritesProgramWhichCleansUp) {
    std::vector<uint8_t> self = ReadBytes(SelfPath());
    ASSERT_FALSE(self.empty());
    std::wstring hash = SelfHash();
    ASSERT_EQ((size_t)OS_TRUST_SHA256_CHARS, hash.size());

    struct {
        bool holdTmp;           // another process holds ".tmp": the image goes to ".000"
        const wchar_t* image;
    } cases[] = {{false, L"tmp"}, {true, L"000"}};
    for (auto& k : cases) {
        SCOPED_TRACE(k.image);
        TempDir dir;
        ASSERT_TRUE(WriteBytes(dir.file(L"X.exe"), "old program", 11));
        HANDLE held = INVALID_HANDLE_VALUE;
        if (k.holdTmp) {
            held = CreateFileW(dir.file(L"X.tmp").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            ASSERT_NE(INVALID_HANDLE_VALUE, held);
        }
        ChildOptions options;
        options.args = {dir.path(), hash, k.image};
        ChildResult result = RunChild("OsPatchRun", options);
        EXPECT_EQ(0u, result.exitCode) << result.output;

        // The program, started by the image, leaves its command line.
        std::wstring marker = dir.file(L"ran-exe.txt");
        ASSERT_TRUE(WaitUntil([&] { return Exists(marker) && !ReadBytes(marker).empty(); }, 60000));
        WaitForRelease(dir.file(L"X.exe"));
        std::vector<uint8_t> line = ReadBytes(marker);
        std::wstring command((const wchar_t*)line.data(), line.size() / sizeof(wchar_t));
        EXPECT_NE(std::wstring::npos, command.find(L"X.exe\""));
        EXPECT_EQ(std::wstring::npos, command.find(L"-image")) << command;
        EXPECT_FALSE(Exists(dir.file(L"ran-tmp.txt")) || Exists(dir.file(L"ran-000.txt")));

        // The program file is now the image; the image names are cleaned.
        EXPECT_TRUE(ReadBytes(dir.file(L"X.exe")) == self);
        EXPECT_FALSE(Exists(dir.file(L"X.000")));
        EXPECT_TRUE(Exists(dir.file(L"X.tmp")));
        EXPECT_TRUE(ReadBytes(dir.file(L"X.tmp")).empty());
        if (held != INVALID_HANDLE_VALUE)
            CloseHandle(held);
    }
}

TEST(OsPatch, RefusedImageIsDeletedAndNothingStarts) {
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir.file(L"X.exe"), "old program", 11));
    ChildOptions options;
    options.args = {dir.path(), std::wstring(64, L'0'), L"tmp"};
    ChildResult result = RunChild("OsPatchRun", options);
    EXPECT_EQ(20u, result.exitCode) << result.output;
    EXPECT_FALSE(Exists(dir.file(L"X.tmp")));
    EXPECT_EQ(std::string("old program"), std::string((const char*)ReadBytes(dir.file(L"X.exe")).data(), 11));
}

// The hash setting in the environment, in either case; anything but 64 hex
// digits is ignored, so the unsigned image is refused.
TEST(OsPatch, ImageHashSettingFromTheEnvironment) {
    std::wstring hash = SelfHash();
    ASSERT_EQ((size_t)OS_TRUST_SHA256_CHARS, hash.size());
    std::wstring upper = hash;
    for (wchar_t& c : upper)
        c = (wchar_t)towupper(c);
    struct {
        std::wstring value;
        bool runs;
    } cases[] = {{upper, true}, {hash + L"0", false}, {L"x" + hash.substr(1), false}};
    for (auto& k : cases) {
        SCOPED_TRACE(std::string(k.value.begin(), k.value.end()));
        TempDir dir;
        ASSERT_TRUE(WriteBytes(dir.file(L"X.exe"), "old program", 11));
        ChildOptions options;
        options.args = {dir.path(), L"env", L"tmp"};
        options.environment = {std::wstring(OS_PATCH_HASH_SETTING) + L"=" + k.value};
        ChildResult result = RunChild("OsPatchRun", options);
        EXPECT_EQ(k.runs ? 0u : 20u, result.exitCode) << result.output;
        if (k.runs) {
            std::wstring marker = dir.file(L"ran-exe.txt");
            EXPECT_TRUE(WaitUntil([&] { return Exists(marker) && !ReadBytes(marker).empty(); }, 60000));
            WaitForRelease(dir.file(L"X.exe"));
        }
    }
}

TEST(OsPatch, WrittenFileGetsProgramAccessAndOldFileMovesAside) {
    TempDir dir;
    std::wstring path = dir.file(L"Y.dat");
    // A file held by another handle (which still lets it be renamed) cannot
    // be opened for writing; it moves aside to the first numbered name it
    // can take (".000" is held open).
    ASSERT_TRUE(WriteBytes(path, "old", 3));
    HANDLE user = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, user);
    ASSERT_TRUE(WriteBytes(dir.file(L"Y.000"), "held", 4));
    HANDLE held = CreateFileW(dir.file(L"Y.000").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    HANDLE file = (HANDLE)OsPatchOpenFile(path.c_str(), true, 0);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    CloseHandle(file);
    CloseHandle(held);
    CloseHandle(user);
    EXPECT_EQ(3u, ReadBytes(dir.file(L"Y.001")).size());
    EXPECT_EQ(4u, ReadBytes(dir.file(L"Y.000")).size());

    // Writing replaces the content whole (a longer old file is cut) and
    // sets the program-file access list, never a NULL one.
    ASSERT_TRUE(WriteBytes(path, "a much longer old content", 25));
    ASSERT_TRUE(OsPatchWriteFile(path.c_str(), "new", 3, 0));
    EXPECT_EQ(3u, ReadBytes(path).size());
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ((DWORD)ERROR_SUCCESS, GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                                          nullptr, nullptr, &dacl, nullptr, &descriptor));
    ASSERT_TRUE(dacl);
    uint8_t world[SECURITY_MAX_SID_SIZE];
    DWORD worldBytes = sizeof(world);
    ASSERT_TRUE(CreateWellKnownSid(WinWorldSid, nullptr, world, &worldBytes));
    unsigned worldAces = 0;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, (void**)&ace));
        if (ace->Header.AceType == ACCESS_ALLOWED_ACE_TYPE && EqualSid(&ace->SidStart, world)) {
            ++worldAces;
            EXPECT_EQ(0u, ace->Mask & (FILE_WRITE_DATA | FILE_APPEND_DATA | WRITE_DAC | WRITE_OWNER | DELETE));
        }
    }
    EXPECT_EQ(1u, worldAces);
    LocalFree(descriptor);
}

TEST(OsPatch, LaunchRefusesCommandLineOverLimit) {
    std::wstring longPath = L"C:\\" + std::wstring(OS_PATCH_COMMAND_CHARS, L'a') + L".exe";
    EXPECT_FALSE(OsPatchLaunch(longPath.c_str(), false));
}
