// Installation tasks against the real registry, file system and shell of
// the test prefix.  The registry roots are redirected to keys of the test
// (RegOverridePredefKey); where a test needs it, the all-users root is a
// volatile key, below which the registry itself refuses every lasting key.  Message boxes and the folder dialog are
// answered by a watcher thread as a user would.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/os/win32/install/installtask.h"
#include "base/os/win32/install/osinstall.h"
#include "base/os/win32/ospatch.h"
#include "base/os/win32/ospath.h"
#include "tests/support/testregistry.h"
#include "tests/support/testsupport.h"

namespace {

const char* const TEXTS[INSTR_COUNT] = {
    "QvInstallTest", "&Location", "&Folders", "Select installation folder", "Invalid folder name",
    "Error: unable to create folder.", "OK", "Cancel", "C:\\Program Files", "QvInstallTest Web Site",
    "QvInstallTest Support Web Site", "http://127.0.0.1/", "http://127.0.0.1/support", "Need %u MB, have %u MB",
    "Uninstall Successful"};
const GUID GAME_ID = {0x1C2D3E4F, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66}};
const wchar_t INSTALL_KEY[] = L"Software\\Orvellis\\Halcyra";
const wchar_t UNINSTALL_KEY[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Halcyra";

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void Touch(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
}

std::wstring ReadString(HKEY root, const wchar_t* key, const wchar_t* value) {
    wchar_t text[MAX_PATH] = L"";
    DWORD bytes = sizeof(text);
    if (RegGetValueW(root, key, value, RRF_RT_REG_SZ, nullptr, text, &bytes) != ERROR_SUCCESS)
        return L"<none>";
    return text;
}

bool KeyExists(HKEY root, const wchar_t* key) {
    HKEY handle;
    if (RegOpenKeyExW(root, key, 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

// Answers the next dialog of this process whose title is `title`: reads
// its static text, optionally sets the edit text, and presses a button.
class DialogWatcher {
public:
    DialogWatcher(const char* title, int button, const std::wstring& editText = L"")
        : m_title(title), m_button(button), m_editText(editText), m_thread([this] { Run(); }) {}
    ~DialogWatcher() {
        m_stop = true;
        m_thread.join();
    }
    std::string text;           // the message of a message box
    std::wstring edit;          // the edit field as the dialog showed it

private:
    void Run() {
        while (!m_stop) {
            HWND dialog = FindWindowA("#32770", m_title);
            DWORD pid = 0;
            if (dialog)
                GetWindowThreadProcessId(dialog, &pid);
            if (dialog && pid == GetCurrentProcessId() && IsWindowVisible(dialog)) {
                char buffer[512] = "";
                GetDlgItemTextA(dialog, 0xFFFF, buffer, sizeof(buffer));
                text = buffer;
                wchar_t wide[MAX_PATH] = L"";
                GetDlgItemTextW(dialog, 103, wide, MAX_PATH);
                edit = wide;
                if (!m_editText.empty())
                    SetDlgItemTextW(dialog, 103, m_editText.c_str());
                PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(m_button, BN_CLICKED), 0);
                return;
            }
            Sleep(10);
        }
    }
    const char* m_title;
    int m_button;
    std::wstring m_editText;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class OsInstall : public ::testing::Test {
protected:
    void SetUp() override {
        InstallReset();
        InstallInit(TEXTS, GAME_ID);
    }
    void TearDown() override { InstallReset(); }
};

}  // namespace

TEST_F(OsInstall, BuildOrderScopesAndTexts) {
    EXPECT_STREQ("Uninstall Successful", InStrGet(INSTR_UNINSTALLED));
    EXPECT_STREQ(L"QvInstallTest", IInStrGetLocalizedGameName());
    {
        AssertCapture capture;
        InStrGet(INSTR_COUNT);
        EXPECT_TRUE(capture.saw("index < arrsize(s_installStrings)"));
    }
    // The reset forgets the texts and the name with the registry folder:
    // the user data folder is the documents folder itself again, not the
    // folder of a name a test gave before.
    wchar_t named[MAX_PATH], documents[MAX_PATH], unnamed[MAX_PATH];
    InstallGetUserDataPath(named, MAX_PATH);
    ASSERT_NE(0u, PathGetPersonalDir(documents, MAX_PATH));
    InstallReset();
    EXPECT_FALSE(InstallIsInitialized());
    EXPECT_STREQ("", InStrGet(INSTR_UNINSTALLED));
    EXPECT_STREQ(L"", IInStrGetLocalizedGameName());
    InstallGetUserDataPath(unnamed, MAX_PATH);
    EXPECT_NE(std::wstring(named), std::wstring(unnamed));
    std::wstring bare = unnamed;
    while (!bare.empty() && bare.back() == L'\\')
        bare.pop_back();
    std::wstring home = documents;
    while (!home.empty() && home.back() == L'\\')
        home.pop_back();
    EXPECT_EQ(home, bare);
    InstallInit(TEXTS, GAME_ID);

    TempDir dir;
    std::wstring program = dir.file(L"Game\\Qv.exe");
    const char image[] = "MZ";
    struct {
        const void* data;
        unsigned size;
        unsigned deleteTasks;       // trailing delete-files tasks
    } cases[] = {{image, 2, 0}, {nullptr, 0, 3}};
    for (auto& k : cases) {
        InstallTaskList list;
        InstallBuildTasks(&list, program.c_str(), program.c_str(), k.data, k.size);
        ASSERT_GE(list.Count(), 8u + 6u + k.deleteTasks);
        // Folder, image, then the install key, "Path" and "Src" for all
        // users and the current user.
        const unsigned head[] = {0, 0, 1, 2, 1, 2, 1, 2};
        for (unsigned i = 0; i < 8; ++i)
            EXPECT_EQ(head[i], list[i]->flags()) << i;
        // The uninstall entry's six tasks, then the delete-files tasks.
        unsigned tail = list.Count() - k.deleteTasks - 6;
        for (unsigned i = 0; i < 6; ++i)
            EXPECT_EQ(i % 2 ? 2u : 1u, list[tail + i]->flags()) << i;
        for (unsigned i = 0; i < k.deleteTasks; ++i)
            EXPECT_EQ(0u, list[tail + 6 + i]->flags());
        for (unsigned i = 0; i < list.Count(); ++i)
            delete list[i];
    }
}

TEST_F(OsInstall, ScopeFallbackOptionalTasksAndRollback) {
    RegistryRedirect registry(L"Install", true);
    TempDir dir;
    Touch(dir.file(L"keep"));       // rollback removes empty parents
    std::wstring folder = dir.file(L"A\\B");
    const wchar_t key[] = L"Software\\Orvellis\\Halcyra";

    // The all-users key refuses writes: the run switches to the current user
    // and passes the remaining all-users tasks over; an optional failure is
    // passed over too.  With a failing required task at the end, every
    // earlier task is taken back.
    for (bool failAtEnd : {false, true}) {
        SCOPED_TRACE(failAtEnd);
        InstallTaskList list;
        list.Add(InstallTaskFolder(0, folder.c_str(), false));
        list.Add(InstallTaskRegString(INSTALL_ALL_USERS, HKEY_LOCAL_MACHINE, key, L"Path", L"x"));
        list.Add(InstallTaskRegString(INSTALL_CURRENT_USER, HKEY_CURRENT_USER, key, L"Path", L"x"));
        list.Add(InstallTaskRegDword(INSTALL_ALL_USERS, HKEY_LOCAL_MACHINE, L"Software\\Other", L"Territory", 7));
        list.Add(InstallTaskRegDword(INSTALL_CURRENT_USER, HKEY_CURRENT_USER, key, L"Territory", 7));
        list.Add(InstallTaskWriteFile(INSTALL_OPTIONAL, dir.file(L"missing\\f").c_str(), "x", 1));
        if (failAtEnd)
            list.Add(InstallTaskWriteFile(0, dir.file(L"missing\\g").c_str(), "x", 1));
        int done = InstallRunTasks(&list);
        for (unsigned i = 0; i < list.Count(); ++i)
            delete list[i];
        EXPECT_EQ(L"<none>", ReadString(HKEY_LOCAL_MACHINE, key, L"Path"));
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, L"Software\\Other"));
        if (failAtEnd) {
            EXPECT_EQ(-1, done);
            EXPECT_FALSE(Exists(dir.file(L"A")));
            EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, key));
            EXPECT_EQ(-1, InstallGetTerritory());
            continue;
        }
        EXPECT_EQ((int)INSTALL_CURRENT_USER, done);
        EXPECT_TRUE(Exists(folder));
        EXPECT_EQ(L"x", ReadString(HKEY_CURRENT_USER, key, L"Path"));
        unsigned scope = 0;
        wchar_t path[MAX_PATH];
        EXPECT_TRUE(InstallGetPath(MAX_PATH, path, &scope));
        EXPECT_EQ((unsigned)INSTALL_CURRENT_USER, scope);
        EXPECT_EQ(7, InstallGetTerritory());
        // Start the second round from nothing.
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Orvellis");
        RemoveDirectoryW(folder.c_str());
        RemoveDirectoryW(dir.file(L"A").c_str());
    }
}

// Arguments: folder.  Runs an uninstall of an install recorded for both
// scopes with "Path" in the current user's key; returns a bit per broken
// expectation.
CHILD_SCENARIO(OsInstallUninstall) {
    if (argc < 1)
        return 90;
    RegistryRedirect registry(L"Install", false);
    InstallReset();
    InstallInit(TEXTS, GAME_ID);
    std::wstring dir = argv[0];
    // Undoing the program folder removes its empty parents: this file keeps
    // the walk inside the test's folder.
    Touch(dir + L"\\keep");
    std::wstring folder = dir + L"\\Game";
    std::wstring program = folder + L"\\Qv.exe";
    CreateDirectoryW(folder.c_str(), nullptr);
    Touch(program);
    Touch(folder + L"\\Qv.dat");
    Touch(folder + L"\\Crash.log");
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        RegSetKeyValueW(root, INSTALL_KEY, L"Path", REG_SZ, program.c_str(),
                        (DWORD)((program.size() + 1) * sizeof(wchar_t)));
        RegSetKeyValueW(root, UNINSTALL_KEY, L"DisplayName", REG_SZ, L"QvInstallTest", 28);
    }
    int broken = 0;
    wchar_t path[MAX_PATH];
    unsigned scope = 0;
    if (!InstallGetPath(MAX_PATH, path, &scope) || scope != INSTALL_CURRENT_USER)
        broken |= 1;
    if (!InstallSetChapterInstalled(2) || ReadString(HKEY_CURRENT_USER, INSTALL_KEY, L"Chapter 2") != L"1")
        broken |= 2;
    if (!InstallSetTerritory(3) || InstallGetTerritory() != 3)
        broken |= 4;
    {
        DialogWatcher ok("QvInstallTest", IDOK);
        InstallUninstall();
        Sleep(50);
        if (ok.text != "Uninstall Successful")
            broken |= 8;
    }
    if (Exists(program) || Exists(folder + L"\\Qv.dat") || Exists(folder + L"\\Crash.log") || Exists(folder))
        broken |= 16;
    if (KeyExists(HKEY_CURRENT_USER, UNINSTALL_KEY) || KeyExists(HKEY_CURRENT_USER, INSTALL_KEY))
        broken |= 32;
    // The all-users entry belongs to the other scope and stays; the install
    // key itself goes in both.
    if (!KeyExists(HKEY_LOCAL_MACHINE, UNINSTALL_KEY) || KeyExists(HKEY_LOCAL_MACHINE, INSTALL_KEY))
        broken |= 64;
    return broken;
}

// Wine's Game Explorer, which an uninstall on Windows 6 and later asks to
// forget the game, fails inside RemoveGame; the uninstall runs in a copy of
// the test program that Wine presents a Windows XP to (its own application
// key), where the program leaves the Game Explorer alone.
TEST_F(OsInstall, UninstallUndoesCurrentUserAndUnscopedTasks) {
    TempDir dir;
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring copy = dir.file(L"QvXpUninstall.exe");
    ASSERT_TRUE(CopyFileW(self, copy.c_str(), FALSE));
    const wchar_t appKey[] = L"Software\\Wine\\AppDefaults\\QvXpUninstall.exe";
    RegSetKeyValueW(HKEY_CURRENT_USER, appKey, L"Version", REG_SZ, L"winxp", 12);
    std::wstring game = dir.file(L"run");
    CreateDirectoryW(game.c_str(), nullptr);
    std::wstring line = L"\"" + copy + L"\" --qv-child=OsInstallUninstall \"--qv-appdir=" + game + L"\" \"" + game + L"\"";
    std::vector<wchar_t> buffer(line.begin(), line.end());
    buffer.push_back(0);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessW(copy.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    DWORD code = 0xDEAD;
    if (WaitForSingleObject(pi.hProcess, 60000) != WAIT_OBJECT_0)
        TerminateProcess(pi.hProcess, 0xDEAD);
    WaitForSingleObject(pi.hProcess, 10000);
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    RegDeleteTreeW(HKEY_CURRENT_USER, appKey);
    RegDeleteKeyW(HKEY_CURRENT_USER, appKey);
    EXPECT_EQ(0u, code);
}

TEST_F(OsInstall, FolderChecksAndDialog) {
    unsigned required = 0, available = 0;
    EXPECT_FALSE(InstallHasFreeSpace(3599000000ull, &required, &available));
    EXPECT_EQ(3600u, required);
    EXPECT_EQ(3599u, available);
    EXPECT_TRUE(InstallHasFreeSpace(3600000000ull, nullptr, nullptr));

    // An empty name: text 4 with error 3.
    wchar_t folder[MAX_PATH] = L"";
    {
        DialogWatcher ok("Invalid folder name", IDOK);
        EXPECT_FALSE(InstallCheckFolder(nullptr, MAX_PATH, folder));
        EXPECT_EQ(0u, ok.text.find("Invalid folder name ")) << ok.text;
        EXPECT_NE(std::string::npos, ok.text.find("(3)")) << ok.text;
    }
    // A new folder passes and is removed again, being empty.
    TempDir dir;
    std::wstring wanted = dir.file(L"New\\Game");
    wcscpy(folder, wanted.c_str());
    EXPECT_TRUE(InstallCheckFolder(nullptr, MAX_PATH, folder));
    EXPECT_FALSE(Exists(dir.file(L"New")));
    EXPECT_TRUE(InstallProbeFolder(MAX_PATH, dir.path().c_str()));
    EXPECT_FALSE(Exists(dir.file(L"QvInstallTest")));

    // The dialog shows the initial folder; OK takes the edited one after
    // its check, Cancel keeps the folder.
    wcscpy(folder, dir.path().c_str());
    {
        DialogWatcher ok("Select installation folder", IDOK, wanted);
        EXPECT_TRUE(InstallBrowseFolder(MAX_PATH, folder));
        EXPECT_EQ(dir.path(), ok.edit);
    }
    EXPECT_EQ(wanted, std::wstring(folder));
    {
        DialogWatcher cancel("Select installation folder", IDCANCEL);
        EXPECT_FALSE(InstallBrowseFolder(MAX_PATH, folder));
    }
    EXPECT_EQ(wanted, std::wstring(folder));
}

TEST_F(OsInstall, UninstallerBatchTakesAFreshNameAndKeepsPercentSigns) {
    wchar_t temp[MAX_PATH];
    PathGetTempDir(temp, MAX_PATH);
    std::wstring tempDir = temp;
    if (!tempDir.empty() && tempDir.back() == L'\\')
        tempDir.pop_back();
    // Someone else's file under the usual name is left alone.
    std::wstring planted = tempDir + L"\\_uninqv$.bat";
    bool plantedHere = !Exists(planted);
    if (plantedHere) {
        HANDLE file = CreateFileW(planted.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        DWORD wrote;
        WriteFile(file, "rem", 3, &wrote, nullptr);
        CloseHandle(file);
    }
    TempDir dir;
    std::wstring folder = dir.file(L"a%PATH%b");
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    std::wstring program = folder + L"\\Qv.exe";
    Touch(program);
    ASSERT_TRUE(InstallStartUninstallerBatch(program.c_str()));
    // The batch deletes the program and its folder (named with '%' signs,
    // which it must not expand), then itself.
    EXPECT_TRUE(WaitUntil([&] { return !Exists(folder); }, 20000));
    EXPECT_TRUE(Exists(planted));
    EXPECT_TRUE(WaitUntil([&] { return !Exists(tempDir + L"\\_uninqv$1.bat"); }, 20000));
    if (plantedHere)
        DeleteFileW(planted.c_str());
}

// Arguments: folder.  An install whose image fails the trust check is
// rolled back whole; nothing starts.
CHILD_SCENARIO(OsInstallRefusedImage) {
    if (argc < 1)
        return 90;
    // The trust check reads the system's all-users settings: only the
    // current user's root is redirected; the rollback removes the program's
    // own all-users keys again.
    RegistryRedirect registry(L"Install", false, false);
    Touch(std::wstring(argv[0]) + L"\\keep");
    InstallReset();
    InstallInit(TEXTS, GAME_ID);
    OsPatchSetImageHash(std::wstring(64, L'0').c_str());
    std::wstring program = std::wstring(argv[0]) + L"\\Game\\Qv.exe";
    const char image[] = "MZ not a program";
    bool applied = InstallApplyUpdate(image, sizeof(image), program.c_str(), true);
    int result = applied ? 1 : 0;
    if (Exists(program) || Exists(std::wstring(argv[0]) + L"\\Game"))
        result |= 2;
    // The all-users root is the machine's own, where installs of other tests'
    // programs may be recorded at this moment: only a path into this
    // install's folder counts there.
    std::wstring recorded = ReadString(HKEY_LOCAL_MACHINE, INSTALL_KEY, L"Path");
    std::wstring folder = argv[0];
    bool ours = recorded.size() >= folder.size() &&
                _wcsnicmp(recorded.c_str(), folder.c_str(), folder.size()) == 0;
    if (KeyExists(HKEY_CURRENT_USER, INSTALL_KEY))
        result |= 4;
    if (KeyExists(HKEY_CURRENT_USER, UNINSTALL_KEY))
        result |= 8;
    if (ours)
        result |= 16;
    return result;
}

TEST_F(OsInstall, RefusedImageRollsTheInstallBack) {
    TempDir dir;
    ChildOptions options;
    options.args = {dir.path()};
    ChildResult result = RunChild("OsInstallRefusedImage", options);
    EXPECT_EQ(0u, result.exitCode) << result.output;
    EXPECT_FALSE(Exists(dir.file(L"Game\\Qv.tmp")));
}
