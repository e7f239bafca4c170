// Whole starts of the built client: the real Qv.exe, copied to a folder of
// its own, runs as a child against the test file server, which serves the
// development data set and the program itself (the client finds the server
// and trusts the unsigned program through its two settings).  A first start
// goes through the install window, where the test presses OK as a user
// would, installs and runs the installed copy; an installed copy goes
// straight to its update window.  Either start ends in the game window:
// the test checks its client size, takes a screenshot with the client's
// screenshot key (Print Screen; with -bmp the shot is a BMP, kept as
// "startup.bmp" in the build folder), closes the window and expects exit
// code 0 and the machine profile in the archive beside the program.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>
#include <shlobj.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/os/win32/ostrust.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "qv/const/constmanifest.h"
#include "qv/ui/game/gmstartmenu.h"
#include "qv/ui/game/map/gmmapctllocationtag.h"
#include "support/testbmp.h"
#include "net/gamelib/gcauth.h"
#include "net/gamelib/gcgame.h"
#include "net/msg/msgchannel.h"
#include "support/testdevaccount.h"
#include "support/testdevdata.h"
#include "support/testdevgame.h"
#include "support/testdevstage.h"
#include "support/testfilesrv.h"
#include "support/testportal.h"
#include "support/testloginsrv.h"
#include "support/testsupport.h"
#include "support/testuidata.h"
#include "tests/qv/main/maintest.h"

namespace {

const char GAME_CLASS[] = "Orvellis_Dx_Window_Class";
const char DIALOG_CLASS[] = "Orvellis_Dialog_Class";
const wchar_t TITLE[] = L"Halcyra";
const unsigned MACHINE_PROFILE_FILE = 3;
const unsigned START_MS = 120000;       // a start on a busy machine, software rendering
// Where the development game server moves the character.
const float GAME_MOVED_X = 240.0f, GAME_MOVED_Y = -160.0f;
const uint32_t GAME_HOST = 0x7F0000FA;  // 127.0.0.250

std::wstring BuildFile(const wchar_t* name) {
    wchar_t bin[MAX_PATH];
    DWORD n = GetEnvironmentVariableW(L"QV_TEST_BIN", bin, MAX_PATH);
    if (!n || n >= MAX_PATH)
        return std::wstring();
    return std::wstring(bin) + L"\\" + name;
}

std::vector<uint8_t> ReadAll(const std::wstring& path) {
    std::string text = TestReadFile(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::wstring HashOf(const std::wstring& path) {
    wchar_t hex[OS_TRUST_SHA256_CHARS + 1] = L"";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        OsTrustHashFile(file, hex);
        CloseHandle(file);
    }
    return hex;
}

std::wstring ProcessImage(DWORD pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    wchar_t path[MAX_PATH] = L"";
    DWORD chars = MAX_PATH;
    if (process) {
        if (!QueryFullProcessImageNameW(process, 0, path, &chars))
            path[0] = 0;
        CloseHandle(process);
    }
    return path;
}

// The visible top-level window of this class and title that belongs to a
// process: the one with this id (pid nonzero), else one whose program file
// is image.  Other programs, tests beside this one among them, open windows
// of the same class and title.
HWND FindProgramWindow(const char* className, DWORD pid, const std::wstring& image = std::wstring()) {
    struct Search {
        const char* className;
        DWORD pid;
        std::wstring image;
        HWND found;
    } search = {className, pid, Lower(image), nullptr};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            Search* s = (Search*)param;
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            char cls[64];
            wchar_t title[64];
            // Read without a message to the window's thread.
            if (!IsWindowVisible(window) || !GetClassNameA(window, cls, sizeof(cls)) || strcmp(cls, s->className) ||
                !InternalGetWindowText(window, title, 64) || wcscmp(title, TITLE))
                return TRUE;
            if (s->pid ? owner == s->pid : Lower(ProcessImage(owner)) == s->image) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        (LPARAM)&search);
    return search.found;
}

std::wstring ReadInstallValue(HKEY root, const wchar_t* name, bool* present) {
    wchar_t value[MAX_PATH] = L"";
    DWORD bytes = sizeof(value);
    *present = RegGetValueW(root, INSTALL_KEY, name, RRF_RT_REG_SZ, nullptr, value, &bytes) == ERROR_SUCCESS;
    return value;
}

// The install key's "Path" and "Src" of both scopes, as a start finds them,
// set for the test and put back afterwards.  The machine's registry is the
// Wine prefix's, shared with the tests running beside these.
class InstallKeyScope {
public:
    InstallKeyScope() {
        for (Saved& s : m_saved)
            s.value = ReadInstallValue(s.root, s.name, &s.present);
    }
    ~InstallKeyScope() {
        for (const Saved& s : m_saved) {
            if (s.present)
                RegSetKeyValueW(s.root, INSTALL_KEY, s.name, REG_SZ, s.value.c_str(),
                                (DWORD)((s.value.size() + 1) * sizeof(wchar_t)));
            else
                RegDeleteKeyValueW(s.root, INSTALL_KEY, s.name);
        }
    }
    // No installation: a first start.
    void Clear() {
        for (const Saved& s : m_saved)
            RegDeleteKeyValueW(s.root, INSTALL_KEY, s.name);
    }
    // As the installer leaves a copy for the current user.
    void Register(const std::wstring& program) {
        Clear();
        RegSetKeyValueW(HKEY_CURRENT_USER, INSTALL_KEY, L"Path", REG_SZ, program.c_str(),
                        (DWORD)((program.size() + 1) * sizeof(wchar_t)));
    }

private:
    struct Saved {
        HKEY root;
        const wchar_t* name;
        bool present;
        std::wstring value;
    } m_saved[4] = {{HKEY_CURRENT_USER, L"Path", false, {}},
                    {HKEY_CURRENT_USER, L"Src", false, {}},
                    {HKEY_LOCAL_MACHINE, L"Path", false, {}},
                    {HKEY_LOCAL_MACHINE, L"Src", false, {}}};
};

// The user's documents folder, and with it the client's user data folder
// and its screenshots, in a folder of the test's own while a whole start
// runs.  Wine links the documents folder of every prefix to the Linux
// user's home, so every Wine program on the machine shares it: the whole
// starts of another checkout or of another prefix wrote their pictures
// there too, and a test took another client's picture for its own client's
// (a box seemingly not holding the keys, a window not where it was).  The
// shell folder is put back afterwards: as it was, or as Wine makes it when
// it still names a documents folder that is gone (a run ended before it put
// the folder back).
class DocumentsScope {
public:
    DocumentsScope() {
        wchar_t saved[MAX_PATH];
        DWORD bytes = sizeof(saved);
        m_present = RegGetValueW(HKEY_CURRENT_USER, SHELL_FOLDERS, L"Personal",
                                 RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, saved,
                                 &bytes) == ERROR_SUCCESS;
        if (m_present) {
            m_saved = saved;
            wchar_t folder[MAX_PATH];
            const DWORD chars = ExpandEnvironmentStringsW(saved, folder, MAX_PATH);
            if (!chars || chars > MAX_PATH || GetFileAttributesW(folder) == INVALID_FILE_ATTRIBUTES)
                m_saved = L"%USERPROFILE%\\Documents";
        }
        const std::wstring documents = m_dir.file(L"Documents");
        CreateDirectoryW(documents.c_str(), nullptr);
        Set(documents);
    }
    ~DocumentsScope() {
        if (m_present)
            Set(m_saved);
        else
            RegDeleteKeyValueW(HKEY_CURRENT_USER, SHELL_FOLDERS, L"Personal");
    }

private:
    static constexpr const wchar_t* SHELL_FOLDERS =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    static void Set(const std::wstring& folder) {
        RegSetKeyValueW(HKEY_CURRENT_USER, SHELL_FOLDERS, L"Personal", REG_EXPAND_SZ, folder.c_str(),
                        (DWORD)((folder.size() + 1) * sizeof(wchar_t)));
    }
    TempDir m_dir;
    bool m_present = false;
    std::wstring m_saved;
};

// The screenshots folder of the user data folder.
std::wstring ScreensFolder() {
    wchar_t documents[MAX_PATH];
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, documents)))
        return std::wstring();
    return std::wstring(documents) + L"\\Halcyra\\Screens";
}

std::set<std::wstring> Shots() {
    std::set<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((ScreensFolder() + L"\\qv*.*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do
        names.insert(data.cFileName);
    while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

bool HasMachineProfile(const std::wstring& archivePath) {
    unsigned error = 0;
    HArchive archive = ArchiveOpen(archivePath.c_str(), FILE_OPEN_READ, &error, nullptr);
    if (!archive)
        return false;
    bool found = false;
    if (HFile file = FileOpenInArchive(archive, MACHINE_PROFILE_FILE, 0, FILE_OPEN_READ, &error)) {
        found = true;
        HandleClose(file);
    }
    HandleClose(archive);
    // The storage layer lets the file go once its queued work is done.
    WaitUntil([&] {
        HANDLE h = CreateFileW(archivePath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return false;
        CloseHandle(h);
        return true;
    });
    return found;
}

struct GameRun {
    const wchar_t* logLine = nullptr;   // a line the start must have logged
    bool logged = false;
    bool window = false;
    int width = 0, height = 0;
    std::wstring shot;          // the new screenshot's name
    bool exited = false;
    unsigned long exitCode = 0xDEAD;
};

// With the game window of process pid up: its client size, whether the
// program's log holds run->logLine, a screenshot by Print Screen (when shot
// is set), then the window's close.  Waits for the process to end.
void PlayGameWindow(DWORD pid, const std::wstring& image, bool shot, GameRun* run) {
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    HWND window = nullptr;
    run->window = WaitUntil([&] { return (window = FindProgramWindow(GAME_CLASS, 0, image)) != nullptr; }, START_MS);
    if (run->window) {
        RECT client = {};
        GetClientRect(window, &client);
        run->width = client.right;
        run->height = client.bottom;
        if (run->logLine) {
            HANDLE reader = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
            // The window comes before the sound starts.
            run->logged = reader && WaitUntil([&] { return TestProcessMemoryHoldsText(reader, run->logLine); },
                                              START_MS);
            if (reader)
                CloseHandle(reader);
        }
        if (shot) {
            std::set<std::wstring> before = Shots();
            // Print Screen reports only its release.
            PostMessageW(window, WM_KEYUP, VK_SNAPSHOT, 0xC0000001);
            WaitUntil(
                [&] {
                    for (const std::wstring& name : Shots())
                        if (!before.count(name)) {
                            run->shot = name;
                            return true;
                        }
                    return false;
                },
                30000);
        }
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
    if (process) {
        run->exited = WaitForSingleObject(process, 60000) == WAIT_OBJECT_0;
        if (!run->exited)
            TerminateProcess(process, 0xDEAD);
        DWORD code = 0xDEAD;
        GetExitCodeProcess(process, &code);
        run->exitCode = code;
        CloseHandle(process);
    }
}

// The program's process by its program file (the installed copy, started
// by another process).
DWORD FindProcessOf(const std::wstring& image) {
    HWND window = FindProgramWindow(DIALOG_CLASS, 0, image);
    if (!window)
        window = FindProgramWindow(GAME_CLASS, 0, image);
    DWORD pid = 0;
    if (window)
        GetWindowThreadProcessId(window, &pid);
    return pid;
}

void KeepShot(const std::wstring& name, const char* keptAs = "startup.bmp") {
    std::wstring shot = ScreensFolder() + L"\\" + name;
    std::string target = TestBmpPath(keptAs);
    if (!target.empty() && name.size() > 4 && Lower(name.substr(name.size() - 4)) == L".bmp")
        CopyFileW(shot.c_str(), std::wstring(target.begin(), target.end()).c_str(), FALSE);
    DeleteFileW(shot.c_str());
}

// Whether a screenshot shows the root's title-bar buttons: the top right
// corner, where the forms place them, differs from the empty screen below.
bool TitleButtonsShown(const std::wstring& name) {
    const std::wstring path = ScreensFolder() + L"\\" + name;
    std::vector<uint32_t> pixels;
    unsigned width = 0, height = 0;
    if (!WaitUntil([&] { return TestBmpRead(std::string(path.begin(), path.end()), &pixels, &width, &height); },
                   10000) ||
        width < 64 || height < 64)
        return false;
    return pixels[16 * width + width - 20] != pixels[(height / 2) * width + width - 20];
}

// How often the client asked for its own program file.
unsigned ProgramFileRequests(const TestFileServer& server) {
    const unsigned REQUEST = 3;
    unsigned asked = 0;
    for (const TestFilePacket& packet : server.Packets())
        if (packet.type == REQUEST)
            for (unsigned at = 0; at + 8 <= packet.body.size(); at += 8)
                asked += packet.U32(at) == ConstManifestGetDefault();
    return asked;
}

class WholeStart : public testing::Test {
protected:
    // First: the client's user data folder is there before anything starts,
    // and goes after everything has ended.
    DocumentsScope m_documents;

    void SetUp() override {
        m_program = ReadAll(BuildFile(L"Qv.exe"));
        ASSERT_FALSE(m_program.empty()) << "Qv.exe not found beside the tests";
        // The legible data, as tools/run.sh serves it: the pictures show
        // what a person sees (no check here reads the glyphs' shapes).
        TestUiDataOptions legible;
        legible.legible = true;
        m_set = TestDevDataBuild(TestUiDataBuild(legible));
        ASSERT_FALSE(m_set.files.empty());
        m_server.reset(new TestFileServer(2));
        TestDevDataServe(m_server.get(), m_set, m_program);
        m_hash = HashOf(BuildFile(L"Qv.exe"));
        ASSERT_EQ(64u, m_hash.size());
    }

    // The client started from program with the settings that point it at
    // the test server.
    ChildOptions Options(const std::wstring& program) {
        ChildOptions options;
        options.program = program;
        options.args = {L"-bmp"};
        options.environment = {L"QV_FILE_SERVER=" + m_server->Name(), L"QV_IMAGE_SHA256=" + m_hash};
        options.wait = false;
        return options;
    }

    std::vector<uint8_t> m_program;
    TestDevDataSet m_set;
    std::unique_ptr<TestFileServer> m_server;
    std::wstring m_hash;
};

}  // namespace

TEST_F(WholeStart, InstalledCopyReachesTheGameWindow) {
    TempDir dir;
    std::wstring program = dir.file(L"Qv.exe");
    ASSERT_TRUE(CopyFileW(BuildFile(L"Qv.exe").c_str(), program.c_str(), FALSE));
    InstallKeyScope key;
    key.Register(program);

    ChildProcess client("Qv.exe", Options(program));
    GameRun run;
    // No sound kit on this machine: the default device does not start and
    // the program goes on silent.
    run.logLine = L"Sound failed to init";
    PlayGameWindow(client.Pid(), program, true, &run);
    ChildResult result;
    client.Wait(10000, &result);
    ASSERT_TRUE(run.window) << result.output;
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), run.width);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), run.height);
    EXPECT_FALSE(run.shot.empty());
    EXPECT_TRUE(run.logged);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(0u, run.exitCode);
    // Quitting raised no assertion: no crash report beside the program.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(dir.file(L"Orvellis.log").c_str()));
    if (!run.shot.empty()) {
        // Full screen, as by default: the root shows its title-bar buttons.
        EXPECT_TRUE(TitleButtonsShown(run.shot));
        KeepShot(run.shot);
    }
    EXPECT_TRUE(HasMachineProfile(dir.file(L"Qv.dat")));
    // The installed copy never asks for the program file.
    EXPECT_EQ(0u, ProgramFileRequests(*m_server));
}

// The root-mean-square level of a WAV file's 16-bit samples, full scale
// 1.0, and their count; -1 when the file holds no such samples.  ALSA's
// file device writes the header first and its sizes only when the device
// closes, so the data runs to the end of the file.
double WavLevel(const std::vector<uint8_t>& wav, unsigned* sampleCount) {
    *sampleCount = 0;
    if (wav.size() < 12 || memcmp(&wav[0], "RIFF", 4) || memcmp(&wav[8], "WAVE", 4))
        return -1;
    unsigned format = 0, bits = 0;
    size_t at = 12;
    while (at + 8 <= wav.size()) {
        uint32_t bytes = 0;
        memcpy(&bytes, &wav[at + 4], 4);
        if (!memcmp(&wav[at], "fmt ", 4) && at + 8 + 16 <= wav.size()) {
            format = wav[at + 8] | wav[at + 9] << 8;
            bits = wav[at + 22] | wav[at + 23] << 8;
        } else if (!memcmp(&wav[at], "data", 4)) {
            at += 8;
            break;
        }
        at += 8 + bytes + (bytes & 1);
    }
    if (format != 1 || bits != 16)
        return -1;
    double sum = 0;
    unsigned n = 0;
    for (; at + 2 <= wav.size(); at += 2, ++n) {
        int16_t v;
        memcpy(&v, &wav[at], 2);
        sum += (v / 32768.0) * (v / 32768.0);
    }
    *sampleCount = n;
    return n ? sqrt(sum / n) : 0;
}

// What a player hears: with DirectSound chosen (-dsound, as the run
// command starts the client without the mixer kit) the login screen's
// stage music and sounds reach the machine's audio device.  The entry runs
// with ALSA's default device writing what it plays to a WAV file, whose
// Windows path QV_TEST_SOUND_FILE gives (tests/CMakeLists.txt); the device
// takes the setting from the test program's own environment, which its
// children inherit.
class WholeRunSound : public WholeStart {};

TEST_F(WholeRunSound, DirectSoundStartPlaysTheStageMusic) {
    wchar_t path[MAX_PATH];
    DWORD n = GetEnvironmentVariableW(L"QV_TEST_SOUND_FILE", path, MAX_PATH);
    if (!n || n >= MAX_PATH)
        GTEST_SKIP() << "runs in its own entry, with ALSA writing to QV_TEST_SOUND_FILE";
    const std::wstring wav = path;
    DeleteFileW(wav.c_str());
    TempDir dir;
    std::wstring program = dir.file(L"Qv.exe");
    ASSERT_TRUE(CopyFileW(BuildFile(L"Qv.exe").c_str(), program.c_str(), FALSE));
    InstallKeyScope key;
    key.Register(program);

    ChildOptions options = Options(program);
    options.args.push_back(L"-dsound");
    ChildProcess client("Qv.exe", options);
    HWND window = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (window = FindProgramWindow(GAME_CLASS, 0, program)) != nullptr; }, START_MS));
    HANDLE reader = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, client.Pid());
    ASSERT_TRUE(reader);
    // The log names the output that started.  The device's own name comes
    // from its driver file's version information in the system's drivers
    // folder, which Wine's driver does not have: it stays "Unknown Device".
    const bool started = WaitUntil(
        [&] { return TestProcessMemoryHoldsText(reader, L"voices, DirectSound output"); }, START_MS);
    const bool failed = TestProcessMemoryHoldsText(reader, L"Sound failed to init");
    CloseHandle(reader);
    EXPECT_TRUE(started);
    EXPECT_FALSE(failed);
    // A few seconds of what the device played (ALSA's null device under the
    // file takes it as fast as the mixer gives it).
    WaitUntil(
        [&] {
            WIN32_FILE_ATTRIBUTE_DATA info;
            return GetFileAttributesExW(wav.c_str(), GetFileExInfoStandard, &info) &&
                   (info.nFileSizeHigh || info.nFileSizeLow > 8u * 192000u);
        },
        START_MS);
    PostMessageW(window, WM_CLOSE, 0, 0);
    ChildResult result;
    EXPECT_TRUE(client.Wait(60000, &result)) << result.output;
    unsigned samples = 0;
    const double level = WavLevel(ReadAll(wav), &samples);
    DeleteFileW(wav.c_str());
    // The stage's music and chime are tones of 0.09 of full scale (0.06
    // RMS), mixed at their volumes: silence measures 0, a sound played
    // wrong (clipped, or read as the wrong sample type) far more.
    EXPECT_GT(samples, 4u * 88200u);
    EXPECT_GT(level, 0.005) << "samples " << samples;
    EXPECT_LT(level, 0.2) << "samples " << samples;
    printf("played %u samples at an RMS level of %.4f\n", samples, level);
}

TEST_F(WholeStart, FirstStartInstallsThroughTheInstallWindow) {
    TempDir dir;
    std::wstring program = dir.file(L"Qv.exe");
    ASSERT_TRUE(CopyFileW(BuildFile(L"Qv.exe").c_str(), program.c_str(), FALSE));
    InstallKeyScope key;
    key.Clear();

    ChildProcess client("Qv.exe", Options(program));
    // The install window shows its folder view once connected: OK there,
    // pressed until the window goes.
    HWND window = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (window = FindProgramWindow(DIALOG_CLASS, client.Pid())) != nullptr; },
                          START_MS));
    while (IsWindow(window)) {
        PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(456, 270));
        PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(456, 270));
        Sleep(300);
    }
    ChildResult result;
    EXPECT_TRUE(client.Wait(START_MS, &result)) << result.output;
    EXPECT_EQ(0u, result.exitCode) << result.output;

    // An administrator installs for all users.
    bool registered = false;
    std::wstring installed = ReadInstallValue(HKEY_CURRENT_USER, L"Path", &registered);
    if (!registered)
        installed = ReadInstallValue(HKEY_LOCAL_MACHINE, L"Path", &registered);
    ASSERT_TRUE(registered);
    // The folder view offers the program's own folder: the installed copy
    // replaces the program there.
    EXPECT_EQ(Lower(program), Lower(installed));
    DWORD pid = 0;
    WaitUntil([&] { return (pid = FindProcessOf(installed)) != 0; }, START_MS);
    ASSERT_NE(0u, pid);
    GameRun run;
    PlayGameWindow(pid, installed, false, &run);
    EXPECT_TRUE(run.window);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), run.width);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), run.height);
    EXPECT_EQ(0u, run.exitCode);
    std::wstring folder = installed.substr(0, installed.rfind(L'\\'));
    EXPECT_TRUE(HasMachineProfile(folder + L"\\Qv.dat"));
    // The program asked for its own program file once, to install it.
    EXPECT_EQ(1u, ProgramFileRequests(*m_server));
}

class WholeStartLogin : public WholeStart {
protected:
    // The client started with the command line's login against a login
    // server address nobody answers at; with the portal stand-in beside the
    // program when portal is set.
    void Start(bool portal, const std::vector<std::wstring>& extra = {}) {
        m_program = m_dir.file(L"Qv.exe");
        ASSERT_TRUE(CopyFileW(BuildFile(L"Qv.exe").c_str(), m_program.c_str(), FALSE));
        m_key.Register(m_program);
        ChildOptions options = Options(m_program);
        options.args.insert(options.args.end(), {L"-email", L"player@example.com", L"-password", L"secret",
                                                  L"-character", L"AriaVell", L"-authsrv", TestRefusedAddress()});
        options.args.insert(options.args.end(), extra.begin(), extra.end());
        if (portal) {
            std::wstring dll = m_dir.file(L"RoRevodOrivoz.dll");
            ASSERT_TRUE(CopyFileW(BuildFile(L"tests\\RoRevodOrivoz.dll").c_str(), dll.c_str(), FALSE));
            options.environment.push_back(L"QV_PORTAL_SHA256=" + HashOf(dll));
            options.environment.push_back(L"QV_PORTAL_STANDIN_ANSWER=1");
        }
        m_client.reset(new ChildProcess("Qv.exe", options));
        ASSERT_TRUE(WaitUntil([&] { return (m_window = FindProgramWindow(GAME_CLASS, 0, m_program)) != nullptr; },
                              START_MS));
    }
    void TearDown() override {
        if (m_window)
            PostMessageW(m_window, WM_CLOSE, 0, 0);
        if (m_client) {
            ChildResult result;
            m_client->Wait(60000, &result);
        }
        // What InitLoginChannel and InitChannels registered goes again, so
        // that a later test's GcStartup in this program registers it on
        // channels without it.  The game channel goes whole with the game
        // library's rows; the test program puts the client modules' rows
        // back before the next test (tests/main.cpp).
        if (m_gameRows)
            GcGameShutdown();
        if (m_loginChannel)
            GcAuthShutdown();
        m_gameRows = m_loginChannel = false;
        WholeStart::TearDown();
    }
    // The client's login channel in this program, whose rows the test login
    // servers answer with: registered unless it is there.
    void InitLoginChannel() {
        if (MsgChannel* channel = MsgChannelAcquire(MSG_PROTOCOL_LOGIN, nullptr, nullptr)) {
            MsgChannelRelease(channel);
            return;
        }
        GcAuthInit();
        m_loginChannel = true;
    }
    TempDir m_dir;
    InstallKeyScope m_key;
    std::wstring m_program;
    std::unique_ptr<ChildProcess> m_client;
    HWND m_window = nullptr;
    bool m_loginChannel = false;    // InitLoginChannel registered it
    bool m_gameRows = false;        // InitChannels added the game library's rows
};

// A picture by Print Screen: the name of the new screenshot, or empty when
// none came within waitMs.
std::wstring TakeShot(HWND window, unsigned waitMs) {
    std::set<std::wstring> before = Shots();
    PostMessageW(window, WM_KEYUP, VK_SNAPSHOT, 0xC0000001);      // Print Screen reports only its release
    // Real time: listing the folder takes a while on a busy machine.
    for (DWORD until = GetTickCount() + waitMs; (LONG)(GetTickCount() - until) < 0; Sleep(100))
        for (const std::wstring& name : Shots())
            if (!before.count(name))
                return name;
    return std::wstring();
}

// Asks for pictures until one comes (pictures true) or none comes (false:
// a box holds the keyboard), for at most a minute; the pictures are
// deleted.
bool ShotsUntil(HWND window, bool pictures) {
    for (DWORD until = GetTickCount() + 60000; (LONG)(GetTickCount() - until) < 0;) {
        std::wstring name = TakeShot(window, 3000);
        if (!name.empty())
            DeleteFileW((ScreensFolder() + L"\\" + name).c_str());
        if (name.empty() != pictures)
            return true;
    }
    return false;
}

// The pointer moves to (x, y) of the window's client area as a user moves
// it; the client takes a frame or two to see what lies under it.
void PointTo(HWND window, int x, int y) {
    POINT screen = {x, y};
    ClientToScreen(window, &screen);
    SetCursorPos(screen.x, screen.y);
    PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    Sleep(250);
}

void Press(HWND window, int x, int y, bool down) {
    PostMessageW(window, down ? WM_LBUTTONDOWN : WM_LBUTTONUP, down ? MK_LBUTTON : 0, MAKELPARAM(x, y));
    Sleep(250);
}

// A screenshot's pixels (0x00RRGGBB, top row first), once the file is
// complete.
struct Shot {
    std::wstring name;
    std::vector<uint32_t> pixels;
    unsigned width = 0, height = 0;
    uint32_t At(unsigned x, unsigned y) const { return x < width && y < height ? pixels[y * width + x] : 0; }
};

bool ReadShot(const std::wstring& name, Shot* shot) {
    shot->name = name;
    const std::wstring path = ScreensFolder() + L"\\" + name;
    const std::string narrow(path.begin(), path.end());
    return WaitUntil([&] { return TestBmpRead(narrow, &shot->pixels, &shot->width, &shot->height); }, 10000);
}

// The road of the command line's login inside a whole client: the login
// runs at the start and fails against a login server nobody answers at;
// the client stays up and ends cleanly.  Sound is switched off by its
// switch: the log says so, and no device was tried.
TEST_F(WholeStartLogin, RefusedLoginServerLeavesTheClientRunning) {
    Start(true, {L"-nosound"});
    ASSERT_TRUE(m_window);
    Sleep(5000);
    EXPECT_TRUE(IsWindow(m_window));
    {
        DWORD pid = 0;
        GetWindowThreadProcessId(m_window, &pid);
        HANDLE reader = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
        ASSERT_TRUE(reader);
        EXPECT_TRUE(WaitUntil(
            [&] { return TestProcessMemoryHoldsText(reader, L"Sound: switched off, no device started"); }, START_MS));
        EXPECT_FALSE(TestProcessMemoryHoldsText(reader, L"Sound failed to init"));
        CloseHandle(reader);
    }
    PostMessageW(m_window, WM_CLOSE, 0, 0);
    m_window = nullptr;
    ChildResult result;
    EXPECT_TRUE(m_client->Wait(60000, &result)) << result.output;
    EXPECT_EQ(0u, result.exitCode) << result.output;
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(m_dir.file(L"Orvellis.log").c_str()));
    m_client.reset();
}

// Without a portal library the same road ends at once (code 248), with
// no network wait before the box.  The box holds the keyboard (a modal
// frame), so Print Screen takes no picture while it is up; the test
// clicks over the lower right of the screen's middle, where the box has its
// OK button, until a picture comes again: OK closed the box, and the
// picture shows the login screen without it ("login_closed.bmp").  (The
// box itself is seen drawn, and its OK found by its frame, in the Game
// frame's whole-start suite.)
TEST_F(WholeStartLogin, WithoutAPortalLibraryTheBoxComesAtOnceAndOkClosesIt) {
    Start(false);
    ASSERT_TRUE(m_window);
    RECT client = {};
    GetClientRect(m_window, &client);
    const int cx = client.right / 2, cy = client.bottom / 2;
    // Pictures stop once the box is up; the last one before shows the
    // login screen without it.
    bool held = false;
    Shot before;
    for (DWORD until = GetTickCount() + 90000; !held && (LONG)(GetTickCount() - until) < 0;) {
        std::wstring name = TakeShot(m_window, 5000);
        held = name.empty();
        if (!held) {
            ReadShot(name, &before);
            DeleteFileW((ScreensFolder() + L"\\" + name).c_str());
        }
    }
    ASSERT_TRUE(held) << "no box took the keyboard";
    Shot shot;
    bool closed = false;
    for (int y = cy + 10; y <= cy + 150 && !closed; y += 20) {
        for (int x = cx + 20; x <= cx + 260; x += 40) {
            PointTo(m_window, x, y);
            Press(m_window, x, y, true);
            Press(m_window, x, y, false);
        }
        std::wstring name = TakeShot(m_window, 3000);
        closed = !name.empty() && ReadShot(name, &shot);
    }
    ASSERT_TRUE(closed) << "no click closed the box";
    // The login screen is as it was before the box where the box stood
    // (the fields' focus may have moved: a few pixels may differ), when a
    // picture of the same screen came before the box did: on a busy
    // machine the last picture before the box can still show the screen
    // fading in, which the left band (away from the box) tells.
    auto differing = [&](unsigned x0, unsigned x1, unsigned y0, unsigned y1, unsigned* seen) {
        unsigned differ = 0;
        *seen = 0;
        for (unsigned y = y0; y < y1; y += 2)
            for (unsigned x = x0; x < x1; x += 2, ++*seen)
                differ += shot.At(x, y) != before.At(x, y);
        return differ;
    };
    if (before.width == shot.width && before.height == shot.height) {
        unsigned bandSeen = 0, seen = 0;
        const unsigned band =
            differing(shot.width / 40, shot.width / 8, shot.height / 4, shot.height * 3 / 4, &bandSeen);
        if (band < bandSeen / 20) {
            const unsigned differ = differing(shot.width / 2 - 200, shot.width / 2 + 200, shot.height / 2 - 100,
                                              shot.height / 2 + 100, &seen);
            EXPECT_LT(differ, seen / 20) << "the box is still drawn";
        }
    }
    KeepShot(shot.name, "login_closed.bmp");
    PostMessageW(m_window, WM_CLOSE, 0, 0);
    m_window = nullptr;
    ChildResult result;
    EXPECT_TRUE(m_client->Wait(60000, &result)) << result.output;
    EXPECT_EQ(0u, result.exitCode) << result.output;
    m_client.reset();
}

namespace {

// The development account's password of the typed login: distinctive, so
// finding it anywhere in the client afterwards means a copy was kept.
const wchar_t kTypedPassword[] = L"Qz7-Orvellis-9xK2";

void PostKeyTo(HWND window, UINT vkey) {
    const UINT scan = MapVirtualKeyW(vkey, MAPVK_VK_TO_VSC);
    PostMessageW(window, WM_KEYDOWN, vkey, 1 | (LPARAM)scan << 16);
    PostMessageW(window, WM_KEYUP, vkey, 1 | (LPARAM)scan << 16 | (LPARAM)0xC0000000u);
}

// Characters as the keyboard layout makes them, one message each.
void TypeTo(HWND window, const wchar_t* text) {
    for (; *text; ++text)
        PostMessageW(window, WM_CHAR, *text, 1);
}

bool Contains(const uint8_t* data, size_t bytes, const std::string& pattern) {
    if (pattern.empty() || bytes < pattern.size())
        return false;
    return std::search(data, data + bytes, pattern.begin(), pattern.end()) != data + bytes;
}

// The password as UTF-16 and as ASCII.
std::vector<std::string> Patterns(const wchar_t* password) {
    std::string wide, narrow;
    for (const wchar_t* p = password; *p; ++p) {
        wide.push_back((char)(*p & 0xFF));
        wide.push_back((char)(*p >> 8));
        narrow.push_back((char)*p);
    }
    return {wide, narrow};
}

// Committed private memory of the process holding a pattern: the number of
// regions.
unsigned PrivateMemoryHolding(DWORD pid, const std::vector<std::string>& patterns, size_t* scanned) {
    HANDLE process = OpenProcess(PROCESS_VM_READ | PROCESS_QUERY_INFORMATION, FALSE, pid);
    if (!process)
        return ~0u;
    const unsigned found = TestProcessMemoryRegionsHolding(process, patterns, scanned);
    CloseHandle(process);
    return found;
}

// Files below a folder holding a pattern (logs, crash reports, the archive).
std::vector<std::wstring> FilesHolding(const std::wstring& folder, const std::vector<std::string>& patterns) {
    std::vector<std::wstring> found;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return found;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..")
            continue;
        const std::wstring path = folder + L"\\" + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            for (const std::wstring& inner : FilesHolding(path, patterns))
                found.push_back(inner);
            continue;
        }
        const std::string bytes = TestReadFile(path);
        for (const std::string& pattern : patterns)
            if (Contains((const uint8_t*)bytes.data(), bytes.size(), pattern)) {
                found.push_back(path);
                break;
            }
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return found;
}

// Character select on a picture: the card bar's colour (the development
// data set's dark teal) along the top; on one row through the bar exactly
// two runs of other pixels, the cards, side by side about the middle, the
// left one (selected) the wider, each with skin-coloured pixels of its
// figure's face; the selected figure's tunic (Aria Vell's profession's
// gold) in the middle of the stage below.  why says what is missing.
bool CharacterSelectShown(const Shot& shot, std::wstring* why, unsigned cards = 2) {
    const uint32_t BAR = 0x183038, SKIN = 0xD8A080, TUNIC = 0xC0A040;
    const unsigned w = shot.width, h = shot.height;
    if (w < 320 || h < 240)
        return *why = L"no picture", false;
    if (!TestColourNear(shot.At(w / 20, h / 10), BAR, 12))
        return *why = L"no card bar", false;
    struct Run {
        unsigned x0, x1;
    };
    bool found = false;
    for (unsigned y = h / 20; y < h / 4 && !found; y += 2) {
        std::vector<Run> runs;
        for (unsigned x = 0; x < w; ++x) {
            if (TestColourNear(shot.At(x, y), BAR, 30))
                continue;
            if (!runs.empty() && x - runs.back().x1 < 8)
                runs.back().x1 = x;
            else
                runs.push_back({x, x});
        }
        runs.erase(std::remove_if(runs.begin(), runs.end(), [&](const Run& r) { return r.x1 - r.x0 < w / 40; }),
                   runs.end());
        if (runs.size() != cards)
            continue;
        const unsigned c0 = (runs[0].x0 + runs[0].x1) / 2, c1 = (runs[1].x0 + runs[1].x1) / 2;
        const unsigned cLast = (runs.back().x0 + runs.back().x1) / 2;
        if ((unsigned)abs((int)(c0 + cLast) - (int)w) > w / 20 || c1 - c0 < w / 20 || c1 - c0 > w / 3 ||
            runs[0].x1 - runs[0].x0 < runs[1].x1 - runs[1].x0)
            continue;
        // Faces on the two characters' cards (a free slot's card has none).
        unsigned faces = 0;
        for (const Run& r : runs) {
            bool skin = false;
            for (unsigned yy = y > h / 10 ? y - h / 10 : 0; yy < y + h / 10 && !skin; ++yy)
                for (unsigned x = r.x0; x <= r.x1 && !skin; ++x)
                    skin = TestColourNear(shot.At(x, yy), SKIN, 40);
            faces += skin;
        }
        found = faces == 2;
    }
    if (!found)
        return *why = L"no two cards with faces where the carousel puts them", false;
    unsigned tunic = 0;
    for (unsigned y = h * 45 / 100; y < h * 75 / 100; ++y)
        for (unsigned x = w * 4 / 10; x < w * 6 / 10; ++x)
            tunic += TestColourNear(shot.At(x, y), TUNIC, 48);
    if (tunic < w * h / 200)
        return *why = L"no figure in the middle of the stage", false;
    return true;
}

}  // namespace

// The road of a typed login inside a whole client: the development
// account's login and portal servers run in this process, the portal
// stand-in beside the program in its development mode asks the portal
// server, and the account and password go into the real fields as keys.
// A wrong password first: the error box, whose OK gives back the dialog
// with the account kept and the password field empty.  Then the right one:
// portal, key exchange, login message with the portal's token, the
// account's data, the sequence and the login frame's notification 6; then
// character select on the development data set's stage
// ("char_select.bmp"): the account's two characters as cards along the
// top where the carousel puts two (side by side about the middle, the
// selected one larger), each showing its figure's face, and the selected
// figure standing in the middle of the stage.  The password is then in no
// log, crash text or private memory of the client.
TEST_F(WholeStartLogin, TypedDevelopmentLoginKeepsNoCopyOfThePassword) {
    TestDevAccount account;
    TestDevAccountSetPassword(&account, kTypedPassword);
    InitLoginChannel();
    TestLoginServer login;
    TestPortalServer portal(account);
    ASSERT_TRUE(login.Port() && portal.Port());
    TestDevAccountServe(&login, &portal, account);

    m_program = m_dir.file(L"Qv.exe");
    ASSERT_TRUE(CopyFileW(BuildFile(L"Qv.exe").c_str(), m_program.c_str(), FALSE));
    m_key.Register(m_program);
    ChildOptions options = Options(m_program);
    // Sound on Wine's DirectSound: the log names the device it started on.
    options.args.insert(options.args.end(),
                        {L"-authsrv", login.Address(), L"-portal", portal.Address(), L"-dsound"});
    std::wstring dll = m_dir.file(L"RoRevodOrivoz.dll");
    ASSERT_TRUE(CopyFileW(BuildFile(L"tests\\RoRevodOrivoz.dll").c_str(), dll.c_str(), FALSE));
    options.environment.push_back(L"QV_PORTAL_SHA256=" + HashOf(dll));
    m_client.reset(new ChildProcess("Qv.exe", options));
    ASSERT_TRUE(WaitUntil([&] { return (m_window = FindProgramWindow(GAME_CLASS, 0, m_program)) != nullptr; },
                          START_MS));
    // The login screen is up once the client has been welcomed.
    ASSERT_TRUE(WaitUntil([&] { return login.Has(2); }, START_MS));
    {
        HANDLE reader = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, m_client->Pid());
        ASSERT_TRUE(reader);
        EXPECT_TRUE(TestProcessMemoryHoldsText(reader, L"Sound: started on ")) << "no sound device";
        EXPECT_FALSE(TestProcessMemoryHoldsText(reader, L"Sound failed to init"));
        CloseHandle(reader);
    }
    // The picture once the message of the day has faded in on the left
    // (its panel's art is a dark blue).
    std::wstring shot;
    Shot picture;
    bool motd = false;
    for (DWORD until = GetTickCount() + 60000; !motd && (LONG)(GetTickCount() - until) < 0;) {
        if (!shot.empty())
            DeleteFileW((ScreensFolder() + L"\\" + shot).c_str());
        shot = TakeShot(m_window, 5000);
        motd = !shot.empty() && ReadShot(shot, &picture) &&
               TestColourNear(picture.At(picture.width / 20, picture.height / 2), 0x283848, 24);
    }
    EXPECT_TRUE(motd) << "no message of the day";
    // The client named the CRC of the message file it has (none), and the
    // login server's file reached the panel.
    EXPECT_TRUE(login.Has(35));
    {
        HANDLE reader = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, m_client->Pid());
        EXPECT_TRUE(TestProcessMemoryHoldsText(reader, L"Welcome to the development realm"));
        EXPECT_FALSE(TestProcessMemoryHoldsText(reader, L"Login server data file refused"));
        CloseHandle(reader);
    }
    ASSERT_FALSE(shot.empty());
    KeepShot(shot, "login.bmp");
    SetForegroundWindow(m_window);

    // The account field has the focus: the account, Tab, a wrong password, Enter.
    TypeTo(m_window, kTestDevAccountName);
    PostKeyTo(m_window, VK_TAB);
    TypeTo(m_window, L"wrong-password");
    PostKeyTo(m_window, VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return portal.Refused() == 1; }, 60000));
    EXPECT_FALSE(login.Has(56));
    // The error box takes Enter for its OK; then the password field has the
    // focus again, empty.  While the box holds the keyboard no picture
    // comes, so pictures tell when it is up and when it has gone (on a busy
    // machine either takes longer than any fixed pause).
    ASSERT_TRUE(ShotsUntil(m_window, false)) << "no error box took the keyboard";
    PostKeyTo(m_window, VK_RETURN);
    ASSERT_TRUE(ShotsUntil(m_window, true)) << "Enter did not close the error box";
    TypeTo(m_window, kTypedPassword);
    PostKeyTo(m_window, VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return login.Has(56); }, 60000)) << "accepted " << portal.Accepted();
    EXPECT_EQ(1u, portal.Accepted());
    // The login ran to its end: the result went out and the client stays up.
    ASSERT_TRUE(WaitUntil([&] { return login.Count(56) == 1; }, 1000));
    Sleep(2000);
    EXPECT_TRUE(IsWindow(m_window));
    // Pictures until the cards have come (their figures load first).
    std::wstring after, why;
    bool cards = false;
    for (DWORD until = GetTickCount() + 90000; !cards && (LONG)(GetTickCount() - until) < 0;) {
        if (!after.empty())
            DeleteFileW((ScreensFolder() + L"\\" + after).c_str());
        after = TakeShot(m_window, 10000);
        cards = !after.empty() && ReadShot(after, &picture) && CharacterSelectShown(picture, &why);
    }
    EXPECT_TRUE(cards) << std::string(why.begin(), why.end());
    if (cards) {
        // The kept picture once the camera has settled on the figure.
        Sleep(3000);
        DeleteFileW((ScreensFolder() + L"\\" + after).c_str());
        after = TakeShot(m_window, 10000);
        EXPECT_TRUE(!after.empty() && ReadShot(after, &picture) && CharacterSelectShown(picture, &why))
            << std::string(why.begin(), why.end());
    }
    if (!after.empty())
        KeepShot(after, "char_select.bmp");

    // No copy of the password: the client's private memory, its files.
    const std::vector<std::string> patterns = Patterns(kTypedPassword);
    size_t scanned = 0;
    EXPECT_EQ(0u, PrivateMemoryHolding(m_client->Pid(), patterns, &scanned));
    EXPECT_GT(scanned, 1000000u);
    PostMessageW(m_window, WM_CLOSE, 0, 0);
    m_window = nullptr;
    ChildResult result;
    EXPECT_TRUE(m_client->Wait(60000, &result));
    m_client.reset();
    EXPECT_EQ(std::string::npos, result.output.find("Qz7-Orvellis"));
    EXPECT_TRUE(FilesHolding(m_dir.path(), patterns).empty());
    const std::wstring screens = ScreensFolder();
    EXPECT_TRUE(FilesHolding(screens.substr(0, screens.rfind(L'\\')), patterns).empty());
}

namespace {

// Whether a pixel is light enough to be a label's text.
bool GameTextPixel(uint32_t pixel) {
    return ((pixel >> 16) & 0xFF) > 200 && ((pixel >> 8) & 0xFF) > 200 && (pixel & 0xFF) > 200;
}

// The Play button on a picture of character select: the buttons along the
// bottom carry only their labels, Play's in the middle of the screen (its
// form keeps it centred and at the bottom; the online-status list stands
// left of it).  The centre of the lowest label's light pixels in the bottom
// tenth about the middle (the rows of light pixels up from the lowest, to
// the first row without), or false when none.
bool FindPlayButton(const Shot& shot, POINT* at) {
    const unsigned w = shot.width, h = shot.height;
    unsigned x0 = w, x1 = 0, y0 = h, y1 = 0;
    for (unsigned y = h * 98 / 100; y-- > h * 88 / 100;) {
        bool light = false;
        for (unsigned x = w / 2 - w / 16; x < w / 2 + w / 16; ++x)
            if (GameTextPixel(shot.At(x, y))) {
                light = true;
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        if (!light && x0 <= x1)
            break;
    }
    if (x0 > x1)
        return false;
    at->x = (LONG)(x0 + x1) / 2;
    at->y = (LONG)(y0 + y1) / 2;
    return true;
}

// Pixels of a rectangle that differ from the colour at its first corner.
unsigned GameDiffering(const Shot& shot, unsigned x0, unsigned y0, unsigned x1, unsigned y1) {
    const uint32_t base = shot.At(x0, y0);
    unsigned differ = 0;
    for (unsigned y = y0; y < y1; ++y)
        for (unsigned x = x0; x < x1; ++x)
            differ += !TestColourNear(shot.At(x, y), base, 24);
    return differ;
}

// The game view on a picture as it shows by default: the skill bar's eight
// slots along the bottom in the middle (each slot with its icon), the
// compass at the top right, ground over the lower half (the hills' greens,
// no water showing through a terrain chunk) and the character's tunic (Aria
// Vell's gold) at the centre.  The clock shows only with its preference
// set, so it is not looked for.  why says what is missing.
bool GameViewShown(const Shot& shot, std::wstring* why) {
    // The character wears the development game server's hauberk over its
    // tunic (told from the tunic's gold and the glaive's ash by a close
    // match).
    const uint32_t TUNIC = TEST_DEV_HAUBERK_BRONZE;
    const unsigned w = shot.width, h = shot.height;
    if (w < 1024 || h < 768)
        return *why = L"no picture", false;
    // The form's 1024 x 768 places: the bar 460 x 58 centred 10 above the
    // bottom, the compass 148 x 148 12 from the right, 90 from the top.
    const unsigned barX = (w - 460) / 2, barY = h - 68;
    for (unsigned slot = 0; slot < 8; ++slot) {
        const unsigned x0 = barX + slot * 460 / 8 + 4, x1 = barX + (slot + 1) * 460 / 8 - 4;
        if (GameDiffering(shot, x0, barY + 4, x1, barY + 54) < (x1 - x0) * 10)
            return *why = L"skill bar slot " + std::to_wstring(slot) + L" empty", false;
    }
    if (GameDiffering(shot, w - 160, 90, w - 12, 238) < 400)
        return *why = L"no compass", false;
    // The lower half beside the bar: the ground's greens.
    unsigned ground = 0, count = 0;
    for (unsigned y = h / 2 + 40; y < barY - 8; y += 4)
        for (unsigned x = 0; x < w; x += 4, ++count) {
            const uint32_t p = shot.At(x, y);
            const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
            ground += g > 40 && g > r + 16 && g > b + 16;
        }
    if (ground * 100 < count * 90)
        return *why = L"ground on " + std::to_wstring(ground * 100 / (count ? count : 1)) +
                      L"% of the lower half", false;
    unsigned tunic = 0;
    for (unsigned y = h * 35 / 100; y < h * 65 / 100; ++y)
        for (unsigned x = w * 45 / 100; x < w * 55 / 100; ++x)
            tunic += TestColourNear(shot.At(x, y), TUNIC, 24);
    if (tunic < 200)
        return *why = L"no character at the centre", false;
    return true;
}

// ---- the development map's sky and props ----
// The sky above the horizon on a picture of the game view: the band from
// 3% to 20% of the height across the left three quarters (the compass and
// the title-bar buttons stand at the right) is the sky ramp's blue on at
// least three samples in four (the standing stones rise into it), and the
// ramp lightens towards the horizon: the band's lowest row is lighter
// than its top row where both show sky.  why says what is missing.
bool GameSkyShown(const Shot& shot, std::wstring* why) {
    const unsigned w = shot.width, h = shot.height;
    const unsigned y0 = h * 3 / 100, y1 = h * 20 / 100;
    unsigned blue = 0, count = 0;
    for (unsigned y = y0; y < y1; y += 4)
        for (unsigned x = w / 8; x < w * 3 / 4; x += 4, ++count) {
            const uint32_t p = shot.At(x, y);
            const int r = p >> 16 & 0xFF, b = p & 0xFF;
            blue += b > 100 && b > r + 30;
        }
    if (blue * 4 < count * 3)
        return *why = L"sky blue on " + std::to_wstring(blue * 100 / (count ? count : 1)) + L"% of the top band",
               false;
    unsigned light0 = 0, light1 = 0, both = 0;
    for (unsigned x = w / 8; x < w * 3 / 4; x += 4) {
        const uint32_t p0 = shot.At(x, y0), p1 = shot.At(x, y1);
        if ((p0 & 0xFF) > (p0 >> 16 & 0xFF) + 30 && (p1 & 0xFF) > (p1 >> 16 & 0xFF) + 30) {
            light0 += (p0 >> 16 & 0xFF) + (p0 >> 8 & 0xFF) + (p0 & 0xFF);
            light1 += (p1 >> 16 & 0xFF) + (p1 >> 8 & 0xFF) + (p1 & 0xFF);
            ++both;
        }
    }
    if (!both || light1 <= light0 + 6 * both)
        return *why = L"the sky does not lighten towards the horizon", false;
    return true;
}

// A standing stone of the development map on a picture: its shaft's red
// (red at least twice green and blue) on at least 150 pixels above the
// bottom fifth (the skill bar's slots below hold reds of their own).
bool GameStoneShown(const Shot& shot, std::wstring* why) {
    unsigned red = 0;
    for (unsigned y = 0; y < shot.height * 4 / 5; ++y)
        for (unsigned x = 0; x < shot.width; ++x) {
            const uint32_t p = shot.At(x, y);
            const unsigned r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
            red += r > 90 && r > 2 * g && r > 2 * b;
        }
    if (red < 150)
        return *why = L"no standing stone (" + std::to_wstring(red) + L" red pixels)", false;
    return true;
}

// The character dressed by the development game server (testdevgame.h):
// around the centre the round shield's dark teal on at least 200 pixels, and
// above the head (the upper half's middle tenth, where otherwise only sky,
// ground and a stone show) the glaive's pale steel blade on at least 150;
// the hauberk is the figure GameViewShown finds.
bool GameFigureDressed(const Shot& shot, std::wstring* why) {
    const unsigned w = shot.width, h = shot.height;
    unsigned shield = 0, blade = 0;
    for (unsigned y = h * 25 / 100; y < h * 70 / 100; ++y)
        for (unsigned x = w * 40 / 100; x < w * 60 / 100; ++x) {
            const uint32_t p = shot.At(x, y);
            shield += TestColourNear(p, TEST_DEV_SHIELD_TEAL, 40);
            blade += x >= w * 45 / 100 && x < w * 55 / 100 && y < h * 48 / 100 &&
                     TestColourNear(p, TEST_DEV_GLAIVE_STEEL, 24);
        }
    if (shield < 200 || blade < 150)
        return *why = L"the figure holds no shield (" + std::to_wstring(shield) + L" pixels) or no glaive (" +
                      std::to_wstring(blade) + L")",
               false;
    return true;
}

// A skill tip above the skill bar: in the 120 rows above the bar across its
// width, at least 3000 pixels of the tip body's colour (the bar's own dark
// border gives some hundred) with light text on them (its name, stats and
// description), not bare glyphs over the ground.  why says what is missing.
bool GameTipShown(const Shot& shot, std::wstring* why) {
    if (shot.width < 460 || shot.height < 200)
        return *why = L"no picture", false;
    const unsigned w = shot.width, h = shot.height, barX = (w - 460) / 2, barY = h - 68;
    unsigned text = 0, plate = 0;
    for (unsigned y = barY - 120; y < barY - 2; ++y)
        for (unsigned x = barX; x < barX + 460; ++x) {
            const uint32_t p = shot.At(x, y);
            text += GameTextPixel(p);
            plate += TestColourNear(p, TEST_DEV_TIP_BODY & 0xFFFFFF, 20);
        }
    if (plate < 3000 || text < 20)
        return *why = std::to_wstring(text) + L" text pixels above the skill bar on " + std::to_wstring(plate) +
                      L" pixels of a tip's plate",
               false;
    return true;
}

}  // namespace

// The road on to the game: the development game server runs in this
// process beside the login and portal servers, and the login server's
// answer to Play sends the client there.  The test logs in by typing,
// finds Play on the picture of character select and clicks it, and waits
// until the client's UI state is the game (the Game frame logs it when it
// makes the game view).  The picture ("game_view.bmp") shows the skill
// bar, the compass, the ground and the character at the centre, dressed in
// the development game server's hauberk, glaive and shield; the server then moves
// the character, and the next picture ("game_view_moved.bmp") shows the
// camera following it: the character still at the centre, the world
// around it moved.
class WholeStartGame : public WholeStartLogin {
protected:
    // The client's log holds text (its log lines are kept in memory).  A
    // look through a client in a map takes about a second, so the wait is
    // counted by the clock, not by its polls as WaitUntil does.
    // *line, when given, receives the logged text from the match on.
    bool Logged(const wchar_t* text, unsigned waitMs, std::wstring* line = nullptr) {
        HANDLE reader = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, m_client->Pid());
        if (!reader)
            return false;
        bool found = TestProcessMemoryHoldsText(reader, text, line);
        for (const DWORD start = GetTickCount(); !found && GetTickCount() - start < waitMs; Sleep(100))
            found = TestProcessMemoryHoldsText(reader, text, line);
        CloseHandle(reader);
        return found;
    }
    // Every dialog window the client has placed so far lay whole inside the
    // game window and at least as large as its content asks (the dialog
    // class warns of one that is not); window names the one the road has
    // just opened.
    void ExpectWindowsWhole(const char* window) {
        std::wstring line;
        EXPECT_FALSE(Logged(L"UiCtlDlg: window ", 0, &line))
            << window << " (or a window before it) lies outside the screen or is smaller than its content: "
            << std::string(line.begin(), line.end());
    }
    // Pictures until one passes shown (at most waitMs); the last one read.
    template <class Shown>
    bool ShotUntil(Shown shown, unsigned waitMs, Shot* picture) {
        std::wstring name;
        bool seen = false;
        for (DWORD until = GetTickCount() + waitMs; !seen && (LONG)(GetTickCount() - until) < 0;) {
            if (!name.empty())
                DeleteFileW((ScreensFolder() + L"\\" + name).c_str());
            name = TakeShot(m_window, 10000);
            seen = !name.empty() && ReadShot(name, picture) && shown(*picture);
        }
        return seen;
    }
    void InitChannels() {
        InitLoginChannel();
        unsigned maxRecv = 0;
        // The game library's own rows (the goodbye, 9, among them) join the
        // game channel the client modules made, so the test game servers
        // read what the client sends on leaving.
        bool goodbye = false;
        if (MsgChannel* channel = MsgChannelAcquire(MSG_PROTOCOL_GAME, nullptr, &maxRecv)) {
            goodbye = channel->m_sendMsgs.Count() > 9 && channel->m_sendMsgs[9].count;
            MsgChannelRelease(channel);
        }
        if (!goodbye) {
            GcGameInit();
            m_gameRows = true;
        }
    }
    // Starts the built client against the login and portal servers, logs in
    // by typing and presses Play at character select.  atLogin, when given,
    // runs on the login screen before the typing.
    void StartAndPlay(TestLoginServer& login, TestPortalServer& portal, POINT* play,
                      const std::function<void()>& atLogin = {}) {
        Shot picture;
        ASSERT_NO_FATAL_FAILURE(StartToCharacterSelect(login, portal, &picture, atLogin));
        ASSERT_TRUE(FindPlayButton(picture, play)) << "no Play label at the bottom";
        DeleteFileW((ScreensFolder() + L"\\" + picture.name).c_str());
        PointTo(m_window, play->x, play->y);
        Press(m_window, play->x, play->y, true);
        Press(m_window, play->x, play->y, false);
    }
    // Cards character select shows (the account's slots).
    unsigned m_selectCards = 2;
    // The same up to character select, settled: its last picture.
    void StartToCharacterSelect(TestLoginServer& login, TestPortalServer& portal, Shot* settled,
                                const std::function<void()>& atLogin = {}) {
        m_program = m_dir.file(L"Qv.exe");
        ASSERT_TRUE(CopyFileW(BuildFile(L"Qv.exe").c_str(), m_program.c_str(), FALSE));
        m_key.Register(m_program);
        ChildOptions options = Options(m_program);
        options.args.insert(options.args.end(),
                            {L"-authsrv", login.Address(), L"-portal", portal.Address(), L"-nosound"});
        std::wstring dll = m_dir.file(L"RoRevodOrivoz.dll");
        ASSERT_TRUE(CopyFileW(BuildFile(L"tests\\RoRevodOrivoz.dll").c_str(), dll.c_str(), FALSE));
        options.environment.push_back(L"QV_PORTAL_SHA256=" + HashOf(dll));
        m_client.reset(new ChildProcess("Qv.exe", options));
        ASSERT_TRUE(WaitUntil([&] { return (m_window = FindProgramWindow(GAME_CLASS, 0, m_program)) != nullptr; },
                              START_MS));
        ASSERT_TRUE(WaitUntil([&] { return login.Has(2); }, START_MS));
        // The login screen takes keys once the message of the day is in.
        Shot picture;
        EXPECT_TRUE(ShotUntil(
            [](const Shot& s) { return TestColourNear(s.At(s.width / 20, s.height / 2), 0x283848, 24); }, 60000,
            &picture))
            << "no message of the day";
        SetForegroundWindow(m_window);
        if (atLogin) {
            DeleteFileW((ScreensFolder() + L"\\" + picture.name).c_str());
            atLogin();
            if (::testing::Test::HasFatalFailure())
                return;
        }
        TypeTo(m_window, kTestDevAccountName);
        PostKeyTo(m_window, VK_TAB);
        TypeTo(m_window, kTypedPassword);
        PostKeyTo(m_window, VK_RETURN);
        ASSERT_TRUE(WaitUntil([&] { return login.Count(56) == 1; }, 60000)) << "accepted " << portal.Accepted();

        // Character select with its cards; the camera settles on the figure.
        std::wstring why;
        ASSERT_TRUE(ShotUntil([&](const Shot& s) { return CharacterSelectShown(s, &why, m_selectCards); }, 90000, &picture))
            << std::string(why.begin(), why.end());
        Sleep(3000);
        ASSERT_TRUE(ShotUntil([&](const Shot& s) { return CharacterSelectShown(s, &why, m_selectCards); }, 30000, &picture));
        *settled = picture;
    }
};

TEST_F(WholeStartGame, PlayEntersTheGameView) {
    InitChannels();
    // The client reaches its game servers on its file server's port: the
    // game server shares it, on a loopback address of its own.
    TestDevGameServer game(TestDevGameWorld(), GAME_HOST, m_server->Port());
    ASSERT_TRUE(game.Port()) << "127.0.0.250:" << m_server->Port() << " is taken";
    TestDevAccount account;
    TestDevAccountSetPassword(&account, kTypedPassword);
    account.gamePort = (uint16_t)game.Port();
    account.gameHost = GAME_HOST;
    TestLoginServer login;
    TestPortalServer portal(account);
    ASSERT_TRUE(login.Port() && portal.Port());
    TestDevAccountServe(&login, &portal, account);

    POINT play = {};
    ASSERT_NO_FATAL_FAILURE(StartAndPlay(login, portal, &play));
    Shot picture;
    std::wstring why;

    // The login server names the game server; the client enters the map and
    // the world, and the Game frame makes the game view.
    if (!WaitUntil([&] { return game.Entered() == 1; }, START_MS)) {
        PostMessageW(m_window, WM_CLOSE, 0, 0);
        m_window = nullptr;
        ChildResult result;
        m_client->Wait(60000, &result);
        m_client.reset();
        FAIL() << result.output;
    }
    ASSERT_TRUE(WaitUntil([&] { return game.Entered() == 1; }, START_MS))
        << "no map entry: play " << login.Has(10) << ", game server asked " << login.Has(41) << login.Has(37) << ", connections "
        << game.Server().Accepted() << ", encrypted " << game.Server().Encrypted() << ", ready "
        << game.Server().Has(153) << ", files " << game.Server().Has(143) << ", Play at " << play.x << ","
        << play.y;
    ASSERT_TRUE(WaitUntil([&] { return game.WorldsSent() == 1; }, START_MS));
    ASSERT_TRUE(Logged(L"UiGame: game view made, UI state 8", START_MS))
        << "the UI state is not the game: game view made " << Logged(L"UiGame: game view made", 0) << ", map loaded "
        << Logged(L"UiGame: map", 0) << ", the start's sound line " << Logged(L"Sound: switched off", 0);
    EXPECT_FALSE(Logged(L"has no attribute state yet", 0));
    EXPECT_FALSE(Logged(L"outside the world", 0)) << "the other player is off the agents' world";
    EXPECT_FALSE(Logged(L"Missing skeleton", 0)) << "the character's appearance did not reach its model";
    ASSERT_TRUE(ShotUntil([&](const Shot& s) { return GameViewShown(s, &why); }, 90000, &picture))
        << std::string(why.begin(), why.end());
    Sleep(3000);
    ASSERT_TRUE(ShotUntil([&](const Shot& s) { return GameViewShown(s, &why); }, 30000, &picture))
        << std::string(why.begin(), why.end());
    // The development map's sky above the horizon and a standing stone in
    // view (the stones' model may come a moment after the ground).
    std::wstring skyWhy, stoneWhy;
    const bool world = GameSkyShown(picture, &skyWhy) && GameStoneShown(picture, &stoneWhy);
    if (!world)
        ShotUntil(
            [&](const Shot& s) {
                return GameViewShown(s, &why) && GameSkyShown(s, &skyWhy) && GameStoneShown(s, &stoneWhy);
            },
            20000, &picture);
    EXPECT_TRUE(GameSkyShown(picture, &skyWhy)) << std::string(skyWhy.begin(), skyWhy.end());
    EXPECT_TRUE(GameStoneShown(picture, &stoneWhy)) << std::string(stoneWhy.begin(), stoneWhy.end());
    std::wstring dressWhy;
    EXPECT_TRUE(GameFigureDressed(picture, &dressWhy)) << std::string(dressWhy.begin(), dressWhy.end());
    EXPECT_FALSE(Logged(L"not compatible with character profession", 0));
    const Shot first = picture;
    KeepShot(first.name, "game_view.bmp");

    // The pointer rests on the first skill-bar slot: the slot's skill tip
    // opens above the bar, its texts on the tip's plate.
    {
        const int barX = (int)(picture.width - 460) / 2, barY = (int)picture.height - 68;
        PointTo(m_window, barX + 10, barY + 20);
        PointTo(m_window, barX + 28, barY + 29);
        Shot tip;
        std::wstring tipWhy;
        const bool shown = ShotUntil([&](const Shot& s) { return GameTipShown(s, &tipWhy); }, 30000, &tip);
        EXPECT_TRUE(shown) << "no skill tip over the bar: " << std::string(tipWhy.begin(), tipWhy.end());
        if (shown)
            KeepShot(tip.name, "skill_tip_whole.bmp");
        PointTo(m_window, (int)picture.width / 2, 40);
    }

    // The server moves the character; the camera follows it.
    game.MoveCharacter(GAME_MOVED_X, GAME_MOVED_Y);
    Sleep(3000);
    ASSERT_TRUE(ShotUntil([&](const Shot& s) { return GameViewShown(s, &why); }, 30000, &picture))
        << std::string(why.begin(), why.end());
    KeepShot(picture.name, "game_view_moved.bmp");

    PostMessageW(m_window, WM_CLOSE, 0, 0);
    m_window = nullptr;
    ChildResult result;
    EXPECT_TRUE(m_client->Wait(60000, &result)) << result.output;
    EXPECT_EQ(0u, result.exitCode) << result.output;
    m_client.reset();
    // No assertion on the way: no crash report beside the program.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(m_dir.file(L"Orvellis.log").c_str()));
}

// Leaving the game: the game server ends the session (its status, 1, the
// client's own close, then the connection closed).  The client leaves the
// mission with code 1 and makes the pre-game afresh, which opens on
// character select with the account's characters (their cards in the
// picture), still logged in: no login screen, no second login.  The picture is kept as
// "left_game_select.bmp".
TEST_F(WholeStartGame, LeavingTheGameComesBackToCharacterSelect) {
    InitChannels();
    TestDevGameServer game(TestDevGameWorld(), GAME_HOST, m_server->Port());
    ASSERT_TRUE(game.Port()) << "127.0.0.250:" << m_server->Port() << " is taken";
    TestDevAccount account;
    TestDevAccountSetPassword(&account, kTypedPassword);
    account.gamePort = (uint16_t)game.Port();
    account.gameHost = GAME_HOST;
    TestLoginServer login;
    TestPortalServer portal(account);
    ASSERT_TRUE(login.Port() && portal.Port());
    TestDevAccountServe(&login, &portal, account);

    POINT play = {};
    ASSERT_NO_FATAL_FAILURE(StartAndPlay(login, portal, &play));
    Shot picture;
    std::wstring why;
    ASSERT_TRUE(WaitUntil([&] { return game.WorldsSent() == 1; }, START_MS)) << "entered " << game.Entered();
    ASSERT_TRUE(Logged(L"UiGame: game view made, UI state 8", START_MS));
    ASSERT_TRUE(ShotUntil([&](const Shot& s) { return GameViewShown(s, &why); }, 90000, &picture))
        << std::string(why.begin(), why.end());
    DeleteFileW((ScreensFolder() + L"\\" + picture.name).c_str());

    // The status message (11, one word) as it goes on the wire: the game
    // library's own rows need not be in the test process's tables.
    const uint8_t STATUS = 11, CLIENT_CLOSED = 1;
    game.Server().SendRaw({STATUS, 0, CLIENT_CLOSED, 0, 0, 0});
    game.Server().CloseConnection();
    // Character select comes without the login screen before it (whose
    // message of the day StartAndPlay waits for).
    bool loginShown = false;
    ASSERT_TRUE(ShotUntil(
        [&](const Shot& s) {
            loginShown = loginShown || TestColourNear(s.At(s.width / 20, s.height / 2), 0x283848, 24);
            return CharacterSelectShown(s, &why);
        },
        90000, &picture))
        << std::string(why.begin(), why.end());
    KeepShot(picture.name, "left_game_select.bmp");
    EXPECT_FALSE(loginShown) << "the login screen came first";
    EXPECT_EQ(1u, login.Count(56)) << "logged in again";

    PostMessageW(m_window, WM_CLOSE, 0, 0);
    m_window = nullptr;
    ChildResult result;
    EXPECT_TRUE(m_client->Wait(60000, &result)) << result.output;
    EXPECT_EQ(0u, result.exitCode) << result.output;
    m_client.reset();
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(m_dir.file(L"Orvellis.log").c_str()));
}

// ---- on from the game view: the world map ----
// The road of PlayEntersTheGameView up to the game view, then the start
// menu's "World map" item (the world map has no key in the default key
// map) opens the map over the view.  The picture ("world_map_whole.bmp")
// shows the map over the whole view (no ground, no character, no skill
// bar) with a location tag in its art's colour and the character's arrow
// (an arrow's shape, not a square).
namespace {

// The start menu's button (form "StartMenuBar=12,732,80,28,LB" of a
// 1024 x 768 view): its middle on a view of height h.
POINT MapStartMenuButton(unsigned h) { return POINT{12 + 40, (LONG)h - (768 - 732) + 14}; }

bool MapLabelPixel(uint32_t p) {
    return ((p >> 16) & 0xFF) > 150 && ((p >> 8) & 0xFF) > 150 && (p & 0xFF) > 150;
}

// The rows of the open start menu's labels, bottom up: runs of picture
// rows above the button with label pixels in the list's width that the
// picture before the menu opened (before) did not have light (the chat
// beside it holds text of its own), each run at least 5 rows high (a
// separator's line is thinner).  The middles of the runs.
std::vector<LONG> MapStartMenuRows(const Shot& before, const Shot& open) {
    const POINT button = MapStartMenuButton(open.height);
    std::vector<LONG> rows;
    int runEnd = -1;
    for (int y = button.y - 14; y > 0; --y) {
        unsigned light = 0;
        for (unsigned x = 16; x < 200; ++x)
            light += MapLabelPixel(open.At(x, (unsigned)y)) && !MapLabelPixel(before.At(x, (unsigned)y));
        if (light >= 2) {
            if (runEnd < 0)
                runEnd = y;
        } else if (runEnd >= 0) {
            if (runEnd - y >= 5)
                rows.push_back((runEnd + y + 1) / 2);
            runEnd = -1;
        }
    }
    return rows;
}

// The world map over the view, its fade-in (0.3 s) done: the game view's
// ground no longer shows on the lower half, nor the character's tunic at
// the centre; the map is opaque: the parchment's colour is the same over
// the view's sky (the top tenth) as over its ground (the bottom fifth),
// and no column of the parchment is darker than the rest (the median
// colours of the picture's columns within 12 of the picture's); at least
// a tag's worth of pixels (1000) carry the colour of a location tag's art
// (the development data set paints each tag sheet in a colour of its own),
// no tag is the fallback square and the character's arrow stands at the
// centre.  why says what is missing.
bool MapWorldShown(const Shot& shot, std::wstring* why) {
    const unsigned w = shot.width, h = shot.height;
    if (w < 1024 || h < 768)
        return *why = L"no picture", false;
    unsigned ground = 0, count = 0;
    for (unsigned y = h / 2 + 40; y < h - 80; y += 4)
        for (unsigned x = 0; x < w; x += 4, ++count) {
            const uint32_t p = shot.At(x, y);
            const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
            ground += g > 40 && g > r + 16 && g > b + 16;
        }
    if (ground * 100 > count * 10)
        return *why = L"ground on " + std::to_wstring(ground * 100 / (count ? count : 1)) + L"% of the lower half",
               false;
    unsigned tunic = 0;
    for (unsigned y = h * 35 / 100; y < h * 65 / 100; ++y)
        for (unsigned x = w * 45 / 100; x < w * 55 / 100; ++x)
            tunic += TestColourNear(shot.At(x, y), TEST_DEV_HAUBERK_BRONZE, 24);
    if (tunic >= 200)
        return *why = L"the character shows through", false;
    // The median colour of a set of samples, channel by channel.
    auto median = [](std::vector<uint32_t> samples) {
        uint32_t out = 0;
        for (unsigned shift = 0; shift < 24; shift += 8) {
            std::vector<unsigned> c;
            for (uint32_t p : samples)
                c.push_back(p >> shift & 0xFF);
            std::nth_element(c.begin(), c.begin() + c.size() / 2, c.end());
            out |= (uint32_t)c[c.size() / 2] << shift;
        }
        return out;
    };
    std::vector<uint32_t> top, bottom, all;
    for (unsigned x = 0; x < w; x += 8) {
        for (unsigned y = h / 40; y < h / 10; y += 8)
            top.push_back(shot.At(x, y));
        for (unsigned y = h * 4 / 5; y < h - h / 40; y += 8)
            bottom.push_back(shot.At(x, y));
    }
    all = top;
    all.insert(all.end(), bottom.begin(), bottom.end());
    const uint32_t paper = median(all);
    if (!TestColourNear(median(top), median(bottom), 6))
        return *why = L"the map is see-through: its colour over the sky and over the ground differ", false;
    for (unsigned x = 0; x < w; x += 4) {
        std::vector<uint32_t> column;
        for (unsigned y = h / 40; y < h - h / 40; y += 16)
            column.push_back(shot.At(x, y));
        if (!TestColourNear(median(column), paper, 12))
            return *why = L"the parchment's column " + std::to_wstring(x) + L" is off its colour", false;
    }
    std::vector<uint32_t> tagColours;
    for (unsigned list = 0; list < LOCATION_IMAGE_LISTS; ++list)
        if (const GmMapTagListDesc* desc = GmMapTagGetListDesc(list))
            for (unsigned cell = 0; cell < 2; ++cell)
                tagColours.push_back(TestDevDataArtColour(desc->artFileId, cell) & 0xFFFFFF);
    unsigned tag = 0;
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            for (uint32_t c : tagColours)
                if (TestColourNear(shot.At(x, y), c, 6)) {
                    ++tag;
                    break;
                }
    if (tag < 1000)
        return *why = L"no location tag (" + std::to_wstring(tag) + L" pixels)", false;
    // No tag shows the fallback square (magenta, or purple when hovered):
    // every opened map's type has art of its own.
    unsigned fallback = 0;
    for (unsigned y = 0; y < h; y += 2)
        for (unsigned x = 0; x < w; x += 2)
            fallback += TestColourNear(shot.At(x, y), 0xFF00FF, 8) || TestColourNear(shot.At(x, y), 0xB000B0, 8);
    if (fallback >= 50)
        return *why = L"a location tag shows the fallback square (" + std::to_wstring(fallback * 4) + L" pixels)",
               false;
    // The character's arrow (white inside a dark edge in the data set)
    // where the character stands: the map opens centred on it.  An arrow
    // fills well under two thirds of the box around its white; a square
    // (art the map could not show as an arrow) fills all of it.
    unsigned arrow = 0;
    unsigned ax0 = w, ay0 = h, ax1 = 0, ay1 = 0;
    for (unsigned y = h * 40 / 100; y < h * 60 / 100; ++y)
        for (unsigned x = w * 40 / 100; x < w * 60 / 100; ++x)
            if (TestColourNear(shot.At(x, y), TEST_DEV_MAP_ARROW_FILL, 8)) {
                ++arrow;
                ax0 = std::min(ax0, x), ay0 = std::min(ay0, y), ax1 = std::max(ax1, x + 1), ay1 = std::max(ay1, y + 1);
            }
    if (arrow < 100)
        return *why = L"no arrow at the centre", false;
    if (arrow * 3 > (ax1 - ax0) * (ay1 - ay0) * 2)
        return *why = L"the arrow is a square (" + std::to_wstring(arrow) + L" white pixels in " +
                      std::to_wstring(ax1 - ax0) + L" x " + std::to_wstring(ay1 - ay0) + L")",
               false;
    return true;
}

}  // namespace

TEST_F(WholeStartGame, StartMenuOpensTheWorldMapOverTheView) {
    InitChannels();
    TestDevGameServer game(TestDevGameWorld(), GAME_HOST, m_server->Port());
    ASSERT_TRUE(game.Port()) << "127.0.0.250:" << m_server->Port() << " is taken";
    TestDevAccount account;
    TestDevAccountSetPassword(&account, kTypedPassword);
    account.gamePort = (uint16_t)game.Port();
    account.gameHost = GAME_HOST;
    TestLoginServer login;
    TestPortalServer portal(account);
    ASSERT_TRUE(login.Port() && portal.Port());
    TestDevAccountServe(&login, &portal, account);

    POINT play = {};
    ASSERT_NO_FATAL_FAILURE(StartAndPlay(login, portal, &play));
    Shot picture;
    std::wstring why;
    ASSERT_TRUE(WaitUntil([&] { return game.WorldsSent() == 1; }, START_MS)) << "entered " << game.Entered();
    ASSERT_TRUE(Logged(L"UiGame: game view made, UI state 8", START_MS));
    ASSERT_TRUE(ShotUntil([&](const Shot& s) { return GameViewShown(s, &why); }, 90000, &picture))
        << std::string(why.begin(), why.end());
    Sleep(2000);
    ASSERT_TRUE(ShotUntil([&](const Shot& s) { return GameViewShown(s, &why); }, 30000, &picture))
        << std::string(why.begin(), why.end());
    const Shot view = picture;
    DeleteFileW((ScreensFolder() + L"\\" + view.name).c_str());

    // The start menu opens on a click of its button, its list above it:
    // the list's bottom border (24) starts 15 below the button's top, and
    // its rows (24 high, a separator 8) stand from the bottom up:
    // Attributes, Inventory, the inventory aggregate, the deck builder, the
    // quest log, a separator, World map.
    const POINT button = MapStartMenuButton(view.height);
    PointTo(m_window, button.x, button.y);
    Press(m_window, button.x, button.y, true);
    Press(m_window, button.x, button.y, false);
    std::vector<LONG> rows;
    ASSERT_TRUE(ShotUntil([&](const Shot& s) { return !(rows = MapStartMenuRows(view, s)).empty(); }, 30000,
                          &picture))
        << "the start menu's list did not open";
    DeleteFileW((ScreensFolder() + L"\\" + picture.name).c_str());
    const LONG barTop = (LONG)view.height - (768 - 732);
    const LONG firstRow = barTop + 15 - 24 - GM_START_MENU_ITEM_HEIGHT / 2;
    const LONG item = firstRow - 5 * GM_START_MENU_ITEM_HEIGHT - GM_START_MENU_SEPARATOR_HEIGHT;
    std::string seen;
    for (LONG row : rows)
        seen += " " + std::to_string(row);
    PointTo(m_window, 60, item);
    Press(m_window, 60, item, true);
    Press(m_window, 60, item, false);

    // The map fades in over the view; its tags come once it has its size.
    ASSERT_TRUE(ShotUntil([&](const Shot& s) { return MapWorldShown(s, &why); }, 60000, &picture))
        << std::string(why.begin(), why.end()) << "; World map clicked at " << item << ", label rows at" << seen;
    EXPECT_FALSE(Logged(L"GmMapWorld: world", 0)) << "the world has no world map";
    KeepShot(picture.name, "world_map_whole.bmp");

    PostMessageW(m_window, WM_CLOSE, 0, 0);
    m_window = nullptr;
    ChildResult result;
    EXPECT_TRUE(m_client->Wait(60000, &result)) << result.output;
    EXPECT_EQ(0u, result.exitCode) << result.output;
    m_client.reset();
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(m_dir.file(L"Orvellis.log").c_str()));
}

// The game view taking the player's input.
#include "tests/qv/main/mainstartwalk.inc"
// The merchant beside the arrival point and the trade with the other player.
#include "tests/qv/main/mainstarttrade.inc"
// The chat line, a walk to the ground and a trade's end, as a player plays.
#include "tests/qv/main/mainstartplay.inc"
// A figure's highlight under the pointer; the view wheeled out.
#include "tests/qv/main/mainstartlook.inc"
// The first start in a Wine prefix of its own.
#include "tests/qv/main/mainstartfresh.inc"
// Options at the login screen and the windows of the road, whole on the
// screen.
#include "tests/qv/main/mainstartwindows.inc"
// Leaving the game by its menu, and the wrong password's box.
#include "tests/qv/main/mainstartleave.inc"
// The second character played as itself; the rename and delete dialogs.
#include "tests/qv/main/mainstartselect.inc"
// Character creation to its end and back.
#include "tests/qv/main/mainstartcreate.inc"
