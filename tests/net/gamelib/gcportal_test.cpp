// Portal library binding, run against the stand-in library of
// tests/standins/portal, copied into a temporary library folder.
#include <windows.h>
#include <aclapi.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/crypt/cptapi.h"
#include "base/os/win32/ospath.h"
#include "base/rtl/log.h"
#include "base/rtl/param.h"
#include "net/gamelib/gcportal.h"
#include "support/testsupport.h"

namespace {

typedef unsigned (*TakeCallsFunc)(wchar_t* buffer, unsigned chars);
typedef bool (*NotifyFunc)(unsigned code, unsigned status, unsigned value, bool onThread);

std::wstring StandInPath() {
    wchar_t program[PATH_CHARS];
    PathGetProgramFile(program, PATH_CHARS);
    *PathFindFilename(program) = 0;
    return std::wstring(program) + L"RoRevodOrivoz.dll";
}

std::vector<uint8_t> ReadFileBytes(const std::wstring& path) {
    std::vector<uint8_t> bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    DWORD size = GetFileSize(file, nullptr);
    bytes.resize(size);
    DWORD got = 0;
    // A short read counts as a failure too, so a partial file is never hashed or compared as if it
    // were whole.
    if (!ReadFile(file, bytes.data(), size, &got, nullptr) || got != size)
        bytes.clear();
    CloseHandle(file);
    return bytes;
}

// Gives 64 uppercase digits, two for each of the 32 digest bytes; the zero padding matters, as
// byte 0x0A must become "0A" and not "A".
std::wstring Sha256Hex(const std::vector<uint8_t>& bytes) {
    uint8_t digest[CRYPT_SHA256_DIGEST_BYTES];
    CryptHash(CRYPT_ALG_SHA256, digest, (unsigned)bytes.size(), bytes.data());
    std::wstring hex;
    for (uint8_t b : digest) {
        wchar_t two[3];
        swprintf(two, 3, L"%02X", b);
        hex += two;
    }
    return hex;
}

// Lines logged while it lives.
class LogWatch {
public:
    // The queue opens here, so the object has to be created before the call whose log lines are
    // wanted.
    LogWatch() : m_queue(LogQueueOpen(0)) {}
    ~LogWatch() { LogQueueClose(m_queue); }
    // Reading takes lines off the queue, so they are first collected in m_lines and the search
    // then runs over everything collected. A second call with another text therefore still finds
    // lines that an earlier call has drained.
    bool Saw(const std::wstring& text) {
        int severity;
        while (const wchar_t* line = LogQueueRead(m_queue, &severity))
            m_lines.push_back(line);
        for (const std::wstring& line : m_lines)
            if (line.find(text) != std::wstring::npos)
                return true;
        return false;
    }
private:
    LogQueue* m_queue;
    std::vector<std::wstring> m_lines;
};

// GcPortalLoad reads the library from the default archive first; the tests
// run without one, which the file front reports as a failed precondition.
bool LoadWithoutArchive(const wchar_t* server, bool* needsElevation) {
    // Assertions raised during the load are captured here, and each must be the archive one; any
    // other fails the test. None at all is accepted as well, which a repeated load may produce.
    AssertCapture capture;
    bool loaded = GcPortalLoad(server, needsElevation);
    for (const AssertCapture::Entry& entry : capture.entries())
        EXPECT_EQ("archivePtr", entry.expression);
    return loaded;
}

class SvcPortal : public ::testing::Test {
protected:
    void SetUp() override {
        m_bytes = ReadFileBytes(StandInPath());
        ASSERT_FALSE(m_bytes.empty()) << "stand-in library missing next to the test program";
        m_library = m_dir.file(L"RoRevodOrivoz.dll");
        GcPortalSetLibraryFolder(m_dir.path().c_str());
        GcPortalSetLibraryHash(Sha256Hex(m_bytes).c_str());
    }
    // Both references to the library, the one of GcPortalLoad and m_keep, are released here,
    // before the members are destroyed: Windows does not delete a DLL file that is still mapped.
    // The folder, hash and port settings outlive the fixture object, so they are reset for the
    // next test.
    void TearDown() override {
        GcPortalUnload();
        if (m_keep)
            FreeLibrary(m_keep);
        GcPortalSetLibraryFolder(nullptr);
        GcPortalSetLibraryHash(nullptr);
        ParamSetValue(PORTAL_PARAM_PORT, 0);
    }
    void CopyStandIn() { ASSERT_TRUE(CopyFileW(StandInPath().c_str(), m_library.c_str(), FALSE)); }

    // Loads the stand-in and keeps a reference of the test's own, so that its
    // call record outlives GcPortalUnload.
    void Load(const wchar_t* server) {
        // Starts as true so that the check for false below proves that the load wrote the flag.
        bool elevation = true;
        ASSERT_TRUE(LoadWithoutArchive(server, &elevation));
        EXPECT_FALSE(elevation);
        EXPECT_TRUE(GcPortalIsLoaded());
        // Loading a path that is already mapped returns the same module and raises its reference
        // count, so this is the very instance GcPortalLoad initialized, with the same call record.
        m_keep = LoadLibraryW(m_library.c_str());
        ASSERT_TRUE(m_keep);
    }
    // Returns the calls recorded since the last time and empties the record, one line per call. It
    // needs m_keep, so Load must have run first.
    std::wstring TakeCalls() {
        TakeCallsFunc take = (TakeCallsFunc)(void*)GetProcAddress(m_keep, "PortalStandinTakeCalls");
        wchar_t buffer[2048];
        take(buffer, 2048);
        return buffer;
    }
    bool Notify(unsigned code, unsigned status, unsigned value, bool onThread) {
        NotifyFunc notify = (NotifyFunc)(void*)GetProcAddress(m_keep, "PortalStandinNotify");
        return notify(code, status, value, onThread);
    }

    TempDir m_dir;
    std::wstring m_library;
    std::vector<uint8_t> m_bytes;
    HMODULE m_keep = nullptr;
};

TEST_F(SvcPortal, LoadsBindsInitializesAndUnloads) {
    CopyStandIn();
    Load(L"");
    EXPECT_EQ(L"PortalInitialize(6112)\n", TakeCalls());
    wchar_t path[PATH_CHARS];
    GcPortalGetLibraryPath(path, PATH_CHARS);
    EXPECT_EQ(m_library, path);

    // A second load while loaded changes nothing.
    bool elevation;
    EXPECT_TRUE(LoadWithoutArchive(L"", &elevation));
    EXPECT_EQ(L"", TakeCalls());

    GcPortalUnload();
    EXPECT_FALSE(GcPortalIsLoaded());
    // This can still be read after the unload only because m_keep holds the module in memory.
    EXPECT_EQ(L"PortalDestroy()\n", TakeCalls());
    GcPortalUnload();   // not loaded: nothing
    EXPECT_EQ(L"", TakeCalls());
}

TEST_F(SvcPortal, InitializePortsAndServer) {
    struct Case {
        const wchar_t* server;
        unsigned portValue;
        const wchar_t* call;
    } cases[] = {
        {L"", 0, L"PortalInitialize(6112)\n"},
        {L"", 7000, L"PortalInitialize(7000)\n"},
        {L"10.1.2.3", 0, L"PortalInitializeWithParams(1,0,10.1.2.3:6600,6600,qv1)\n"},
        {L"10.1.2.3:7100", 0, L"PortalInitializeWithParams(1,0,10.1.2.3:7100,6600,qv1)\n"},
        {L"10.1.2.3", 5000, L"PortalInitializeWithParams(1,0,10.1.2.3:5000,5000,qv1)\n"},
    };
    CopyStandIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.portValue);
        ParamSetValue(PORTAL_PARAM_PORT, c.portValue);
        LogWatch log;
        Load(c.server);
        EXPECT_EQ(c.call, TakeCalls());
        if (c.server[0]) {
            EXPECT_TRUE(log.Saw(L"Using Portal DLL " + m_library + L" with 1, 0, " + c.server));
        }
        GcPortalUnload();
        // The test's own reference must go in every round, or the module would stay mapped and the
        // next case would not start from a fresh load. Clearing m_keep keeps TearDown from freeing
        // it a second time.
        FreeLibrary(m_keep);
        m_keep = nullptr;
    }
}

// The code starts at a value that none of the expected notifications has, so a callback that never
// ran is noticed. firstName is a copy of the text, so checking it does not depend on the
// notification's storage after the callback.
struct Received {
    unsigned code = 0xFFFFFFFF;
    void* param = nullptr;
    PortalNotification notification = {};
    std::wstring firstName;
    DWORD thread = 0;
};

// Writes without a lock, and the test reads the result as soon as Notify returns. Delivery must
// therefore be finished by then, also when it happens on the library's thread.
void RecordNotify(unsigned code, void* param, const PortalNotification* notification) {
    Received* r = (Received*)param;
    r->code = code;
    r->param = param;
    r->notification = *notification;
    if (code == PORTAL_NOTIFY_GAME_ACCOUNTS && notification->accounts.count)
        r->firstName = notification->accounts.names[0];
    r->thread = GetCurrentThreadId();
}

TEST_F(SvcPortal, ThinCallersReachTheLibraryAndNotificationsTheCallback) {
    CopyStandIn();
    Load(L"");
    // Drops the initialize call made by Load, so that the comparison below sees the thin callers
    // alone.
    TakeCalls();

    Received received;
    EXPECT_TRUE(PortalLibRegisterNotify(RecordNotify, &received));
    EXPECT_TRUE(PortalLibLogin(L"player@example.com", L"secret", L"en"));
    EXPECT_TRUE(PortalLibLoginSecondaryAuth(L"12345678", 1));
    const uint8_t* userId = PortalLibGetUserId();
    ASSERT_TRUE(userId);
    EXPECT_EQ(0x75, userId[0]);
    EXPECT_TRUE(PortalLibListGameAccounts(L"qv1"));
    EXPECT_TRUE(PortalLibRequestGameToken(L"qv1", L"GameAccountOne"));
    EXPECT_TRUE(PortalLibCancelLogin());
    PortalGameAccountList list = {};
    EXPECT_TRUE(PortalLibGetGameAccountList(&list));
    EXPECT_EQ(2u, list.count);
    EXPECT_STREQ(L"GameAccountTwo", list.names[1]);
    EXPECT_TRUE(PortalLibStartCleanup());
    // The record shows both the order of the calls and their arguments; the password appears as
    // three asterisks.
    EXPECT_EQ(L"PortalRegisterNotify(proc)\n"
              L"PortalLogin(player@example.com,***,en)\n"
              L"PortalLoginSecondaryAuth(12345678,1)\n"
              L"PortalGetUserId()\n"
              L"PortalListGameAccounts(qv1)\n"
              L"PortalRequestGameToken(qv1,GameAccountOne)\n"
              L"PortalCancelLogin()\n"
              L"PortalGetGameAccountList()\n"
              L"PortalStartCleanup()\n",
              TakeCalls());

    // Login outcome with a failure status, on the caller's thread.
    ASSERT_TRUE(Notify(PORTAL_NOTIFY_LOGIN, 42, 0, false));
    EXPECT_EQ(PORTAL_NOTIFY_LOGIN, received.code);
    EXPECT_EQ(&received, received.param);
    EXPECT_EQ(42, received.notification.status);
    EXPECT_EQ(1, received.notification.values[0]);
    EXPECT_EQ(3, received.notification.values[2]);
    EXPECT_EQ(GetCurrentThreadId(), received.thread);

    // Further login step with its value.
    ASSERT_TRUE(Notify(PORTAL_NOTIFY_LOGIN_STEP, 0, 77, false));
    EXPECT_EQ(77u, received.notification.value);

    // Game token, delivered on a thread of the library.
    ASSERT_TRUE(Notify(PORTAL_NOTIFY_GAME_TOKEN, 0, 0x10, true));
    EXPECT_EQ(PORTAL_NOTIFY_GAME_TOKEN, received.code);
    EXPECT_EQ(0x10, received.notification.gameToken[0]);
    // The token bytes count up from the value passed in: 0x10 for byte 0, so 0x10 + 15 = 0x1F for
    // byte 15.
    EXPECT_EQ(0x1F, received.notification.gameToken[15]);
    EXPECT_NE(GetCurrentThreadId(), received.thread);

    // Game accounts listed.
    ASSERT_TRUE(Notify(PORTAL_NOTIFY_GAME_ACCOUNTS, 0, 1, false));
    EXPECT_EQ(1u, received.notification.accounts.count);
    EXPECT_EQ(L"GameAccountOne", received.firstName);
}

TEST_F(SvcPortal, ThinCallersWithoutLibraryCallNothing) {
    EXPECT_FALSE(GcPortalIsLoaded());
    EXPECT_FALSE(PortalLibStartCleanup());
    EXPECT_FALSE(PortalLibRegisterNotify(RecordNotify, nullptr));
    EXPECT_FALSE(PortalLibLogin(L"a", L"b", nullptr));
    EXPECT_FALSE(PortalLibLoginSecondaryAuth(L"1", 2));
    EXPECT_EQ(nullptr, PortalLibGetUserId());
    EXPECT_FALSE(PortalLibListGameAccounts(L"qv1"));
    EXPECT_FALSE(PortalLibRequestGameToken(L"qv1", L"x"));
    EXPECT_FALSE(PortalLibCancelLogin());
    PortalGameAccountList list = {};
    EXPECT_FALSE(PortalLibGetGameAccountList(&list));
}

TEST_F(SvcPortal, RefusesCopyWithoutExpectedHashOrSignature) {
    CopyStandIn();
    // A well-formed hash of other content, so the refusal comes from the comparison and not from
    // the format of the text.
    std::wstring wrong = Sha256Hex({1, 2, 3});
    const wchar_t* hashes[] = {wrong.c_str(), L""};   // another hash; no hash: signed only
    for (const wchar_t* hash : hashes) {
        GcPortalSetLibraryHash(hash);
        LogWatch log;
        bool elevation = true;
        EXPECT_FALSE(LoadWithoutArchive(L"", &elevation));
        EXPECT_FALSE(elevation);
        EXPECT_FALSE(GcPortalIsLoaded());
        EXPECT_TRUE(log.Saw(L"is not signed and does not have the expected hash"));
        // Never mapped into the process.
        EXPECT_EQ(nullptr, GetModuleHandleW(m_library.c_str()));
    }
    // The hash setting compares without regard to case.
    std::wstring lower = Sha256Hex(m_bytes);
    for (wchar_t& c : lower)
        c = towlower(c);
    GcPortalSetLibraryHash(lower.c_str());
    // The same file that was refused above now loads, which shows that the hash setting alone made
    // the difference.
    Load(L"");
}

TEST_F(SvcPortal, RefusesMissingLibrary) {
    LogWatch log;
    bool elevation = true;
    EXPECT_FALSE(LoadWithoutArchive(L"", &elevation));
    EXPECT_FALSE(elevation);
    EXPECT_FALSE(GcPortalIsLoaded());
    // Error 2 is ERROR_FILE_NOT_FOUND: the folder exists but nothing was copied into it.
    EXPECT_TRUE(log.Saw(L"Failed to load Portal .dll '" + m_library + L"' err=2"));
}

TEST_F(SvcPortal, RefusesWindowsBefore51) {
    struct Case {
        // The minor number counts only when the major is 5: 4.10 is refused despite its 10, and
        // 6.0 is accepted despite its 0.
        unsigned major, minor;
        bool supported;
    } cases[] = {{4, 10, false}, {5, 0, false}, {5, 1, true}, {5, 2, true}, {6, 0, true}, {10, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.major << "." << c.minor);
        LogWatch log;
        EXPECT_EQ(c.supported, GcPortalCheckWindowsVersion(c.major, c.minor));
        // The line must be logged exactly when the version is refused, and it names the major
        // number only.
        EXPECT_EQ(!c.supported,
                  log.Saw(L"Portal not supported on this version of Windows (" + std::to_wstring(c.major) + L")"));
    }
}

TEST_F(SvcPortal, WritesOnlyDifferingCopies) {
    // An arbitrary write time in the past that serves as a marker: it survives only if the file is
    // not written again.
    FILETIME old = {0x12345678, 0x01C00000};
    auto writeTime = [&]() {
        FILETIME t = {};
        HANDLE f = CreateFileW(m_library.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        GetFileTime(f, nullptr, nullptr, &t);
        CloseHandle(f);
        return ((uint64_t)t.dwHighDateTime << 32) | t.dwLowDateTime;
    };
    auto setOld = [&]() {
        HANDLE f = CreateFileW(m_library.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               0, nullptr);
        SetFileTime(f, nullptr, nullptr, &old);
        CloseHandle(f);
    };
    uint64_t oldTime = ((uint64_t)old.dwHighDateTime << 32) | old.dwLowDateTime;

    // A new file, then an identical copy left alone.
    bool elevation = false;
    ASSERT_TRUE(GcPortalWriteLibrary(m_library.c_str(), m_bytes.data(), (unsigned)m_bytes.size(), &elevation));
    EXPECT_EQ(m_bytes, ReadFileBytes(m_library));
    setOld();
    ASSERT_TRUE(GcPortalWriteLibrary(m_library.c_str(), m_bytes.data(), (unsigned)m_bytes.size(), &elevation));
    EXPECT_EQ(oldTime, writeTime());

    // A differing copy (same size, then shorter) is replaced.
    std::vector<uint8_t> changed = m_bytes;
    // One flipped byte leaves the size unchanged, so this copy can be told apart only by comparing
    // contents.
    changed[changed.size() / 2] ^= 0xFF;
    ASSERT_TRUE(GcPortalWriteLibrary(m_library.c_str(), changed.data(), (unsigned)changed.size(), &elevation));
    EXPECT_EQ(changed, ReadFileBytes(m_library));
    // The shorter content would show a leftover tail if the old file were overwritten without
    // being truncated.
    changed.resize(100);
    ASSERT_TRUE(GcPortalWriteLibrary(m_library.c_str(), changed.data(), (unsigned)changed.size(), &elevation));
    EXPECT_EQ(changed, ReadFileBytes(m_library));
    EXPECT_FALSE(elevation);

    // The written copy loads once it is the checked content.
    ASSERT_TRUE(GcPortalWriteLibrary(m_library.c_str(), m_bytes.data(), (unsigned)m_bytes.size(), &elevation));
    Load(L"");

    // Everyone may read and run the written copy; only its owner, the
    // administrators and the system may change it.
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // The returned dacl points into descriptor, so it is not freed by itself, and descriptor must
    // stay allocated until the loop below is done.
    ASSERT_EQ((DWORD)ERROR_SUCCESS, GetNamedSecurityInfoW(m_library.c_str(), SE_FILE_OBJECT,
                                                          DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                                          nullptr, &descriptor));
    ASSERT_TRUE(dacl);
    uint8_t world[SECURITY_MAX_SID_SIZE];
    DWORD worldBytes = sizeof(world);
    ASSERT_TRUE(CreateWellKnownSid(WinWorldSid, nullptr, world, &worldBytes));
    unsigned worldAces = 0;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, (void**)&ace));
        // The type is tested first because SidStart lies at this offset only in entries with the
        // layout of ACCESS_ALLOWED_ACE.
        if (ace->Header.AceType == ACCESS_ALLOWED_ACE_TYPE && EqualSid(&ace->SidStart, world)) {
            ++worldAces;
            EXPECT_EQ(0u, ace->Mask & (FILE_WRITE_DATA | FILE_APPEND_DATA | WRITE_DAC | WRITE_OWNER | DELETE));
            EXPECT_EQ((DWORD)FILE_GENERIC_READ, ace->Mask & FILE_GENERIC_READ);
        }
    }
    // Without this count the checks in the loop would pass unnoticed if no entry for everyone
    // existed.
    EXPECT_EQ(1u, worldAces);
    LocalFree(descriptor);

    // A folder that does not exist cannot be written.
    LogWatch log;
    std::wstring nowhere = m_dir.file(L"missing\\RoRevodOrivoz.dll");
    EXPECT_FALSE(GcPortalWriteLibrary(nowhere.c_str(), m_bytes.data(), (unsigned)m_bytes.size(), &elevation));
    EXPECT_FALSE(elevation);
    // Error 3 is ERROR_PATH_NOT_FOUND, as the parent folder is missing and is not created.
    EXPECT_TRUE(log.Saw(L"Failed to write Portal .dll '" + nowhere + L"' err=3"));
}

TEST_F(SvcPortal, LoadDeletesTemporaryCopiesOfEarlierRuns) {
    wchar_t temp[PATH_CHARS];
    PathGetTempDir(temp, PATH_CHARS);
    // The two names differ only in their third letter, so the test pins down that the clean-up
    // goes by the QvA prefix and leaves similar files alone.
    std::wstring left = std::wstring(temp) + L"\\QvA5A3F.dll";
    std::wstring other = std::wstring(temp) + L"\\QvB5A3F.dll";
    for (const std::wstring& path : {left, other}) {
        HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, f);
        // The handle was opened without sharing, so it has to be closed before Load or the file
        // could not be deleted.
        CloseHandle(f);
    }
    CopyStandIn();
    Load(L"");
    EXPECT_FALSE(PathFileExists(left.c_str()));
    EXPECT_TRUE(PathFileExists(other.c_str()));
    // This file lies in the common temporary folder and not in m_dir, so the test has to remove it
    // itself.
    DeleteFileW(other.c_str());
}

}  // namespace
