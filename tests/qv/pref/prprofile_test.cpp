// The machine profile: read at start-up with clamping and damaged entries
// kept at their defaults, skipped with "prefresetlocal", written whole and
// read back, and saved through the archive's modification cycle so that a
// failure at any write leaves the old or the new profile, never a mixture
// or none.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "base/os/win32/exe/exeio.h"
#include "base/rtl/param.h"
#include "qv/pref/prapi.h"
#include "qv/pref/prdata.h"
#include "preftest.h"

CHILD_SCENARIO(QvPrefProfile) {
    (void)argc;
    (void)argv;
    // Set up before PrefInitialize so that assertions raised while the profile is read count in
    // the final check.
    AssertCapture capture;
    PrefArchive archive;
    // Has to be in the archive before PrefInitialize, which reads the profile.
    PrefWriteProfileText(archive.get(),
                         L"[Prefs]\r\nCameraRotationSpeed=200\r\nScreenSizeX=100\r\nUiScale=9\r\nMultiSample=2\r\n"
                         L"VolMusic=40\r\nEmail=who@example\r\nVerticalSync=0\r\nCameraFov=nonsense\r\n"
                         L"SlotOrder=not local\r\n");
    TestLogLines log;
    PrefInitialize();
    // Clamping works at both ends: 200 comes down to 25 here, and the width of 100 below goes up
    // to 640.
    PCHECK_EQ(PrefGetValue(PREF_VALUE_CAMERA_ROTATION_SPEED), 25);
    PCHECK_EQ(PrefGetValue(PREF_VALUE_SCREEN_SIZE_X), 640);
    PCHECK_EQ(PrefGetEnumIndex(PREF_ENUM_UI_SCALE), 1);        // index 9 is no index: kept
    PCHECK(log.Saw(L"Pref: profile index 9 of UiScale"));
    PCHECK_EQ(PrefGetEnum(PREF_ENUM_MULTI_SAMPLE), 2);
    PCHECK_EQ(PrefGetValue(PREF_VALUE_VOL_MUSIC), 40);
    PCHECK(!wcscmp(PrefGetString(PREF_STRING_EMAIL), L"who@example"));
    PCHECK_EQ(PrefGetFlag(PREF_FLAG_VERTICAL_SYNC), 0);
    PCHECK_EQ(PrefGetValue(PREF_VALUE_CAMERA_FOV), 75);        // unreadable: the default
    PCHECK(!wcscmp(PrefGetString(PREF_STRING_SLOT_ORDER), L""));

    // Written whole, by name, and read back the same.
    PrefSetValue(PREF_VALUE_CAMERA_FOV, 90);
    // An enum is saved by its index, not its value: value 2 of UiScale appears in the text as
    // UiScale=3.
    PrefSetEnum(PREF_ENUM_UI_SCALE, 2);
    PrefSetFlag(PREF_FLAG_NO_LOD, 1);
    PrefSetString(PREF_STRING_SECURITY_CHARACTER_NAME, L"Some One");
    PCHECK(PrefWriteMachineProfile());
    std::wstring text = PrefReadProfileText(archive.get());
    // Language and PostProcess are never set here, so finding their names shows that untouched
    // entries are written too.
    for (const wchar_t* line : {L"CameraFov=90\r\n", L"UiScale=3\r\n", L"NoLod=1\r\n", L"VerticalSync=0\r\n",
                                L"SecurityCharacterName=Some One\r\n", L"Language=", L"PostProcess="})
        PCHECK(text.find(line) != std::wstring::npos);
    PCHECK(text.find(L"SlotOrder") == std::wstring::npos);
    // Moves both settings away from what was saved; otherwise the checks after the read would pass
    // even if it did nothing.
    PrefSetValue(PREF_VALUE_CAMERA_FOV, 60);
    PrefSetEnum(PREF_ENUM_UI_SCALE, 0);
    PrefReadMachineProfile();
    PCHECK_EQ(PrefGetValue(PREF_VALUE_CAMERA_FOV), 90);
    PCHECK_EQ(PrefGetEnum(PREF_ENUM_UI_SCALE), 2);

    // Shut-down writes a dirty machine profile at once.
    PrefSetValue(PREF_VALUE_CAMERA_FOV, 55);
    PrefShutdown();
    PCHECK(PrefReadProfileText(archive.get()).find(L"CameraFov=55\r\n") != std::wstring::npos);
    PCHECK_NO_ASSERTIONS(capture);
    return g_prefFailures;
}

TEST(QvPrefProfile, ReadClampedWrittenAndReadBack) {
    RunPrefChild("QvPrefProfile");
}

CHILD_SCENARIO(QvPrefProfileReset) {
    (void)argc;
    (void)argv;
    PrefArchive archive;
    PrefWriteProfileText(archive.get(), L"[Prefs]\r\nCameraFov=90\r\n");
    // The flag must be set before PrefInitialize. The archive holds 90, so getting 75 shows that
    // the entry was skipped.
    ParamSetFlag(PARAM_FLAG_PREFRESETLOCAL, 1);
    PrefInitialize();
    PCHECK_EQ(PrefGetValue(PREF_VALUE_CAMERA_FOV), 75);
    return g_prefFailures;
}

TEST(QvPrefProfile, ResetLocalSkipsTheProfile) {
    RunPrefChild("QvPrefProfileReset");
}

namespace {

// Fault plan for the I/O hook: the first "after" calls run and each later one fails. With after =
// 2, calls 1 and 2 run and call 3 onwards fails. The count is interlocked, so calls from several
// threads are not lost.
struct FailAfter {
    LONG after;
    volatile LONG seen;
    static unsigned Hook(void* param, W9xFile*, unsigned, uint64_t, unsigned*) {
        FailAfter* plan = (FailAfter*)param;
        return InterlockedIncrement(&plan->seen) > plan->after ? EXE_IO_FAULT_FAIL : EXE_IO_FAULT_RUN;
    }
};

// Share mode 0 makes the open succeed only when no other handle to the file is open. A missing
// file also gives false, because OPEN_EXISTING fails.
bool IsClosed(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(h);
    return true;
}

}  // namespace

// Repeats one save, from the old profile to the new, letting one more I/O call through each round,
// and reopens the archive after each to see which profile survived.
CHILD_SCENARIO(QvPrefProfileFault) {
    (void)argc;
    (void)argv;
    TempDir dir;
    std::wstring path = dir.file(L"Qv.dat");
    // Waits for the file to be released, then makes the new handle the default archive, since
    // PrefWriteMachineProfile is given none.
    auto open = [&] {
        WaitUntil([&] { return IsClosed(path); });
        HArchive archive = ArchiveOpen(path.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
        if (archive)
            FileSetDefaultArchive(archive);
        return archive;
    };
    HArchive archive = open();
    PCHECK(archive != nullptr);
    if (!archive)
        return g_prefFailures;
    PrefInitialize();
    PrefSetValue(PREF_VALUE_CAMERA_FOV, 60);
    PrefWriteMachineProfile();
    const std::wstring oldText = PrefReadProfileText(archive);
    HandleClose(archive);
    PCHECK(oldText.find(L"CameraFov=60") != std::wstring::npos);

    PrefSetValue(PREF_VALUE_CAMERA_FOV, 95);
    PrefSetString(PREF_STRING_EMAIL, std::wstring(3000, L'e').c_str());
    unsigned sawOld = 0, sawNew = 0;
    LONG k = 0;
    // Ends after the first round in which no call failed, so each earlier failure point has been
    // tried. If a save makes 5 calls, rounds 0 to 4 trip, round 5 sees 5 > 5 as false, and k
    // leaves the loop as 6. The limit of 60 stops a save that keeps tripping.
    for (bool tripped = true; tripped && k < 60; ++k) {
        archive = open();
        PCHECK(archive != nullptr);
        if (!archive)
            break;
        // A round that got the new profile through would make the next one start from it, and old
        // and new could not be told apart. This runs before the hook is set, so its writes are not
        // counted.
        if (PrefReadProfileText(archive) != oldText) {   // back to the old profile first
            PrefSetValue(PREF_VALUE_CAMERA_FOV, 60);
            PrefSetString(PREF_STRING_EMAIL, L"");
            PrefWriteMachineProfile();
            PrefSetValue(PREF_VALUE_CAMERA_FOV, 95);
            PrefSetString(PREF_STRING_EMAIL, std::wstring(3000, L'e').c_str());
        }
        HandleClose(archive);
        archive = open();
        FailAfter plan = {k, 0};
        // Installed after the open, so the count starts with the save.
        ExeIoSetFaultHook(FailAfter::Hook, &plan);
        PrefWriteMachineProfile();
        // The hook stays through the close and the wait, so I/O done while closing is counted and
        // can fail too. It is removed before plan goes out of scope and before the archive is read
        // again.
        HandleClose(archive);
        WaitUntil([&] { return IsClosed(path); });
        ExeIoSetFaultHook(nullptr, nullptr);
        tripped = plan.seen > plan.after;

        archive = open();
        std::wstring text = PrefReadProfileText(archive);
        bool isOld = text == oldText;
        // Needs both changed settings, so a text with the new CameraFov but the old Email is
        // neither profile and fails.
        bool isNew = text.find(L"CameraFov=95\r\n") != std::wstring::npos &&
                     text.find(std::wstring(255, L'e')) != std::wstring::npos;
        if (!isOld && !isNew)
            printf("k=%ld: neither profile (%u characters)\n", (long)k, (unsigned)text.size());
        PCHECK(isOld || isNew);
        sawOld += isOld;
        sawNew += isNew;
        HandleClose(archive);
    }
    // Catches a hook that is never called: nothing trips, and the loop ends after one round with k
    // at 1.
    PCHECK(k >= 3);
    // Both outcomes must occur; otherwise a save that never took effect, or one that no failure
    // could stop, would also pass.
    PCHECK(sawOld > 0);
    PCHECK(sawNew > 0);
    return g_prefFailures;
}

TEST(QvPrefProfile, SaveFailingAtEveryWriteLeavesOldOrNew) {
    // All rounds together share the single 120000 ms limit set in RunPrefChild.
    RunPrefChild("QvPrefProfileFault");
}
