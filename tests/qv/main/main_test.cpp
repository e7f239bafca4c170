// Client start-up on the main thread: the start record's choice between a
// switch and a preference, the installation decision against a redirected
// registry, and whole starts of a copied program that end early (-exit,
// -diag) with the exit code and files a user would see.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

#include "base/os/win32/exe/exe.h"
#include "base/os/win32/install/osinstall.h"
#include "base/rtl/param.h"
#include "net/diag/diag.h"
#include "qv/main/maincli.h"
#include "qv/main/maininst.h"
#include "qv/pref/prapi.h"
#include "support/tcppeer.h"
#include "support/testregistry.h"
#include "support/testsupport.h"
#include "tests/qv/pref/preftest.h"
#include "tests/qv/main/maintest.h"

namespace {

int s_failures;

#define MCHECK(cond)                                                          \
    do {                                                                      \
        if (!(cond)) {                                                        \
            printf("FAILED %s:%d: %s\n", __FILE__, __LINE__, #cond);          \
            fflush(stdout);                                                   \
            ++s_failures;                                                     \
        }                                                                     \
    } while (0)

void SetInstallPath(const std::wstring& path) {
    if (path.empty()) {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, INSTALL_KEY, L"Path");
        return;
    }
    RegSetKeyValueW(HKEY_CURRENT_USER, INSTALL_KEY, L"Path", REG_SZ, path.c_str(),
                    (DWORD)((path.size() + 1) * sizeof(wchar_t)));
}

std::wstring ProgramPath() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

bool FileExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

// ---- the start record ------------------------------------------------------------------

// In a child: the store of preferences exists once per process.
CHILD_SCENARIO(QvMainFillLogin) {
    (void)argc;
    (void)argv;
    PrefArchive archive;
    PrefInitialize();
    PrefSetValue(PREF_VALUE_VOL_MASTER, 35);
    PrefSetValue(PREF_VALUE_VOL_UI, 12);
    PrefSetFlag(PREF_FLAG_SOUND_EAX, 1);

    std::wstring longName(300, L'e');
    struct Case {
        const wchar_t* emailSwitch;
        const wchar_t* emailPref;
        const wchar_t* characterSwitch;
        const wchar_t* characterPref;
        std::wstring email;
        std::wstring character;
    } cases[] = {
        {L"switch@example.test", L"pref@example.test", L"Switcher", L"Prefer", L"switch@example.test", L"Switcher"},
        {L"", L"pref@example.test", L"", L"Prefer", L"pref@example.test", L"Prefer"},
        {L"", L"", L"", L"", L"", L""},
        // Cut to the field and terminated.
        {longName.c_str(), L"", L"A character name far too long", L"", longName.substr(0, 255),
         L"A character name fa"},
    };
    for (const Case& k : cases) {
        ParamSetString(PARAM_STRING_EMAIL, k.emailSwitch);
        PrefSetString(PREF_STRING_EMAIL, k.emailPref);
        ParamSetString(PARAM_STRING_CHARACTER, k.characterSwitch);
        PrefSetString(PREF_STRING_SECURITY_CHARACTER_NAME, k.characterPref);
        MainCliStartRecord record;
        memset(&record, 0xCC, sizeof(record));
        MainCliFillLogin(&record);
        MCHECK(k.email == record.email);
        MCHECK(k.character == record.securityCharacterName);
    }

    ParamSetString(PARAM_STRING_PASSWORD, L"hunter2");
    MainCliStartRecord record;
    MainCliFillLogin(&record);
    MCHECK(std::wstring(L"hunter2") == record.password);
    MCHECK(record.flags == 0);
    MCHECK(record.volMaster == 35);
    MCHECK(record.volUi == 12);
    MCHECK(record.soundEax == 1);
    MCHECK(record.safeMode == 0);
    MCHECK(record.volMusic == PrefGetValue(PREF_VALUE_VOL_MUSIC));
    return s_failures;
}

TEST(QvMain, StartRecordTakesSwitchOrPreference) {
    ChildResult result = RunChild("QvMainFillLogin");
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(0u, result.exitCode) << result.output;
}

// ---- the installation decision -------------------------------------------------------

// In a copy of the test program, whose folder the test controls: each case
// sets the registered path, the archive beside the program, the uninstall
// switch and whether the user is an administrator (a non-administrator ends
// before the choice window, which needs one).
CHILD_SCENARIO(QvMainInstCheck) {
    (void)argc;
    (void)argv;
    RegistryRedirect registry(L"MainInst");
    InstallReset();
    MainInstInit();
    std::wstring program = ProgramPath();
    std::wstring folder = program.substr(0, program.rfind(L'\\'));
    std::wstring archive = folder + L"\\Qv.dat";
    std::wstring elsewhere = folder + L"\\installed\\Qv.exe";

    struct Case {
        const wchar_t* what;
        std::wstring path;
        bool archiveBeside;
        bool uninstall;
        bool result;
        bool installedCopy;
    } cases[] = {
        {L"no installation", L"", false, false, true, false},
        {L"this is the installation", Lower(program), false, false, true, true},
        {L"archive beside", elsewhere, true, false, true, true},
        {L"another copy, no administrator", elsewhere, false, false, false, false},
        {L"uninstall skips the copy checks", program, true, true, false, false},
    };
    OsSetIsAdminAnswer(0);
    for (const Case& k : cases) {
        SetInstallPath(k.path);
        if (k.archiveBeside)
            CloseHandle(CreateFileW(archive.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        else
            DeleteFileW(archive.c_str());
        ParamSetFlag(PARAM_FLAG_UNINSTALL, k.uninstall);
        MainInstReset();
        bool result = MainInstCheck(0);
        if (result != k.result || MainInstGetInstalledCopy() != k.installedCopy) {
            printf("FAILED %ls: %d copy %d\n", k.what, result, MainInstGetInstalledCopy());
            ++s_failures;
        }
    }
    OsSetIsAdminAnswer(-1);
    DeleteFileW(archive.c_str());
    return s_failures;
}

TEST(QvMain, InstallationDecision) {
    TempDir dir;
    EXPECT_EQ(0u, RunCopiedChild(dir.path(), "QvMainInstCheck", {}));
}

// ---- whole starts that end early ------------------------------------------------------

namespace {

// Closes the first visible window of thread (the diagnostics dialog) by
// its close box, as a user would.
void CloseDialogOf(DWORD thread, std::atomic<bool>* closed) {
    for (int i = 0; i < 1000 && !*closed; ++i) {
        HWND found = nullptr;
        EnumThreadWindows(
            thread,
            [](HWND window, LPARAM param) -> BOOL {
                if (!IsWindowVisible(window))
                    return TRUE;
                *(HWND*)param = window;
                return FALSE;
            },
            (LPARAM)&found);
        if (found) {
            Sleep(300);
            PostMessageW(found, WM_SYSCOMMAND, SC_CLOSE, 0);
            *closed = true;
            return;
        }
        Sleep(20);
    }
}

}  // namespace

// The program's own entry in a copy of the test program.  The test program's
// command line is not the client's, so the switch (argv[0]) is set after
// the one parse, as the parser sets it.  "diag" keeps the diagnostics on
// loopback and closes their dialog.
CHILD_SCENARIO(QvMainProgram) {
    if (argc < 1)
        return 90;
    ParamParse();
    std::wstring option = argv[0];
    ParamSetFlag(option == L"exit" ? PARAM_FLAG_EXIT : PARAM_FLAG_DIAG, 1);
    std::atomic<bool> closed(false);
    std::thread user;
    if (option == L"diag") {
        unsigned refused = TestRefusedPort();
        DiagSettings settings = {};
        snprintf(settings.addressHost, DIAG_HOST_CHARS, "127.0.0.1:%u", refused);
        for (auto& host : settings.connectHosts)
            strcpy(host, "127.0.0.1");
        strcpy(settings.routeHost, "127.0.0.1");
        settings.connectPorts[0] = refused;
        settings.connectPorts[1] = refused;
        DiagSetSettings(&settings);
        DWORD self = GetCurrentThreadId();
        user = std::thread([self, &closed] { CloseDialogOf(self, &closed); });
    }
    int result = program_main();
    closed = true;
    if (user.joinable())
        user.join();
    return result;
}

// -exit ends at once with exit code 0 and opens nothing; -diag writes its
// report to the user data folder and opens no archive.
TEST(QvMain, EarlyEndsOfTheStart) {
    struct Case {
        const wchar_t* option;
        bool report;
    } cases[] = {
        {L"exit", false},
        {L"diag", true},
    };
    for (const Case& k : cases) {
        TempDir dir;
        EXPECT_EQ(0u, RunCopiedChild(dir.path(), "QvMainProgram", {k.option})) << k.option;
        EXPECT_EQ(k.report, FileExists(dir.file(L"NetworkDiag.log"))) << k.option;
        EXPECT_FALSE(FileExists(dir.file(L"Qv.dat"))) << k.option;
    }
}
