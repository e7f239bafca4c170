// Client data archive.
#include "qv/download/dnarchive.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exe.h"
#include "base/os/win32/install/osinstall.h"
#include "base/os/win32/ospath.h"
#include "base/os/win32/ossysteminfo.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/rtl/prop.h"
#include "base/rtl/str.h"
#include "base/rtl/exe/exefile.h"
#include "base/os/win32/exe/exetime.h"
#include "base/services/profile.h"
#include "qv/const/consttextemb.h"
#include "qv/download/dnctl.h"
#include "qv/download/dndlg.h"
#include "qv/download/dnerror.h"

#include <stdio.h>

namespace {

// Keeps the client's data archive open under a reference count and can fill it from a series of
// discs. DnArchiveOpen takes a reference and opens the file when asked, and the last
// DnArchiveRelease closes it. DnArchiveInstallFromDisc copies into the open archive, so the
// opening has to come first. Opening and copying both report through progress callbacks, which
// also pump window messages so that the windows keep answering during the work. The handle, its
// interface, the count and the repair window are shared state of these functions, used without a
// lock.
const unsigned DN_ARCHIVE_TRIES = 10;
const unsigned DN_ARCHIVE_RETRY_MS = 500;

// Set together with s_archiveInterface after a successful open and cleared together at the last
// release; null means not open.
HArchive s_archive;
CArchive* s_archiveInterface;
// Also counts calls that opened nothing or failed, so each DnArchiveOpen needs its own
// DnArchiveRelease.
unsigned s_archiveRefCount;

// The archive beside the program: its folder, the product prefix, ".dat".
void DnArchiveGetPath(wchar_t* path, unsigned chars) {
    wchar_t dir[PATH_CHARS];
    PathGetProgramDir(dir, PATH_CHARS);
    PathAppend(path, dir, ProductGetPrefix(), chars);
    PathReplaceExtension(path, path, L".dat", chars);
}

const unsigned TEXT_REPAIRING = 7;
const unsigned TEXT_OPEN_ERROR = 10;
const unsigned TEXT_OK = 13;
const unsigned TEXT_INSTALLING = 24;
const unsigned TEXT_INSERT_DISC = 25;
const unsigned TEXT_VIRUS_SCANNER = 26;
const unsigned OPEN_ERROR_CHARS = 520;
const unsigned INSTALL_PROGRESS_MS = 500;
const unsigned PUMP_SLEEP_MS = 10;
const uint32_t LIGHT = 0xFFE0E0E0u;
const uint32_t DARK = 0xFF464646u;

// ---- the repair window -------------------------------------------------------------

enum : unsigned { REPAIR_ID_BAR = 1 };

// Created by RepairProgress at the first report of unfinished work. Whoever deletes it must set it
// to null, as the pointer also tells whether the window is shown.
DnDialog* s_repairWindow;

// Equal numbers mark the end of the work. If the first report is already the end, no window
// appears.
void RepairProgress(unsigned numer, unsigned denom) {
    if (numer != denom) {
        if (!s_repairWindow) {
            s_repairWindow = new DnDialog(false);
            AlertDialogAddControls(s_repairWindow, DnCtlMakeBackground(), DnCtlMakeLogo(),
                                   new AlertCtlText(0, 80, 298, 404, 326, DARK, ALERT_TEXT_SIZE22,
                                                    ConstTextEmbGet(TEXT_REPAIRING)),
                                   new DnCtlValueBar(REPAIR_ID_BAR, 80, 330, 404, 334, DARK, 0), (AlertCtl*)nullptr);
        }
        // The product is formed in 64 bits so that a large numer cannot overflow it. With 1 of 4
        // the bar gets a quarter of DN_VALUE_FULL; a denom of 0 gives 0, and a numer above denom
        // is cut to the full value below.
        uint32_t value = denom ? (uint32_t)((uint64_t)numer * DN_VALUE_FULL / denom) : 0;
        DnDialogSetValue(s_repairWindow, REPAIR_ID_BAR, value > DN_VALUE_FULL ? DN_VALUE_FULL : value);
        OsWindowRedraw(s_repairWindow);
        OsWindowPumpMessages(false);
    } else if (s_repairWindow) {
        DnDialogSetValue(s_repairWindow, REPAIR_ID_BAR, DN_VALUE_FULL);
        OsWindowRedraw(s_repairWindow);
        OsWindowPumpMessages(false);
        delete s_repairWindow;
        s_repairWindow = nullptr;
    }
}

void ShowOpenError(const wchar_t* path) {
    char text[OPEN_ERROR_CHARS];
    snprintf(text, sizeof(text), ConstTextEmbGet(TEXT_OPEN_ERROR), path);
    // The finished text is passed as an argument, not as the format, so a percent sign in the path
    // is not read as a directive.
    LogMsg(LOG_SEVERITY_WARNING, "%s", text);
    DnErrorShow(text);
}

bool DnArchiveOpenFile() {
    wchar_t path[PATH_CHARS];
    DnArchiveGetPath(path, PATH_CHARS);
    HArchive archive = nullptr;
    // Opening for writing can fail while another program holds the file, hence the repeated tries.
    for (unsigned tries = 1; tries <= DN_ARCHIVE_TRIES; ++tries) {
        unsigned error = 0;
        archive = ArchiveOpen(path, FILE_OPEN_READ | FILE_OPEN_WRITE, &error, RepairProgress);
        if (archive)
            break;
        // Only an administrator may be kept waiting for another program
        // to let go of the file; other users are told at once.
        if (tries == 1 && !OsIsAdmin())
            break;
        // No pause follows the last try, so ten failures cost nine pauses of 500 ms, 4.5 seconds
        // in all.
        if (tries < DN_ARCHIVE_TRIES)
            ExeSleep(DN_ARCHIVE_RETRY_MS);
    }
    // An open that stopped before its final progress report leaves the window up, so it is removed
    // here, before an error window can appear.
    if (s_repairWindow) {
        delete s_repairWindow;
        s_repairWindow = nullptr;
    }
    if (!archive) {
        ShowOpenError(path);
        return false;
    }
    OsGrantFileAccess(path);
    // The shared state is filled only on success. After a failure s_archive is still null, so a
    // later DnArchiveOpen(true) tries again.
    FileSetDefaultArchive(archive);
    s_archive = archive;
    s_archiveInterface = static_cast<CArchive*>(FileGetArchive(archive));
    return true;
}

// ---- installing from discs ------------------------------------------------------------

enum : unsigned {
    INSTALL_ID_OK = 1,
    INSTALL_ID_PROGRESS = 2,
};

// Links the installer with its window. The event handlers set ok and arrived, which AskForDisc
// polls, and the installer stores the byte figures that InstallProgress reads.
class DiscWindow : public DnDialog {
public:
    // The last update is dated one interval back, so the first progress display need not wait for
    // a full interval.
    DiscWindow()
        : DnDialog(true), lastProgressMs(ExeTimeGetMs() - INSTALL_PROGRESS_MS), sectionStart(0), discBytes(0),
          seriesBytes(0), ok(false), arrived(false) {}
    void command(unsigned id) override {
        if (id == INSTALL_ID_OK)
            ok = true;
    }
    void deviceArrival() override { arrived = true; }

    unsigned lastProgressMs;
    uint64_t sectionStart;
    uint64_t discBytes;
    uint64_t seriesBytes;
    bool ok;
    bool arrived;
};

void AddInstallControls(DiscWindow* window) {
    AlertDialogAddControls(window, DnCtlMakeBackground(), DnCtlMakeLogo(),
                           new AlertCtlText(0, 28, 234, 484, 254, LIGHT, ALERT_TEXT_BOLD, ConstTextEmbGet(TEXT_INSTALLING)),
                           new DnCtlProgressBar(INSTALL_ID_PROGRESS, 28, 254, 484, 278, DARK, LIGHT),
                           new AlertCtlText(0, 56, 310, 484, 350, LIGHT, ALERT_TEXT_BOLD | OS_TEXT_WRAP,
                                            ConstTextEmbGet(TEXT_VIRUS_SCANNER)),
                           (AlertCtl*)nullptr);
}

// Asks for disc number disc; false when the window was closed.
bool AskForDisc(DiscWindow* window, unsigned disc) {
    char text[128];
    snprintf(text, sizeof(text), ConstTextEmbGet(TEXT_INSERT_DISC), disc);
    AlertDialogAddControls(window, DnCtlMakeBackground(0, 230, 512, 360),
                           new AlertCtlText(0, 28, 250, 484, 300, LIGHT, ALERT_TEXT_SIZE22 | OS_TEXT_WRAP, text),
                           new AlertCtlButton(INSTALL_ID_OK, 350, 308, 484, 332, DARK, LIGHT, ALERT_CTL_FALLBACK_DEFAULT,
                                              ConstTextEmbGet(TEXT_OK)),
                           (AlertCtl*)nullptr);
    // Both are cleared before waiting, so that a click or a disc arrival from an earlier round
    // does not end this one.
    window->ok = window->arrived = false;
    bool open = true;
    // A click on OK and an arriving device both end the wait. Neither shows that the right disc is
    // in, so the caller reads the disc information again.
    while (!window->ok && !window->arrived) {
        if (!DnDialogPump(window, false)) {
            open = false;
            break;
        }
        ExeSleep(PUMP_SLEEP_MS);
    }
    window->arrived = false;
    // The prompt was added over the progress controls, so everything is cleared and the normal set
    // built anew, also when the window was closed.
    DnDialogClearControls(window);
    AddInstallControls(window);
    return open;
}

// Messages are pumped at each call, not just when the bar is redrawn, and a closed window is
// reported to the copy as false.
bool InstallProgress(void* user, uint64_t done, uint64_t total) {
    DiscWindow* window = static_cast<DiscWindow*>(user);
    unsigned now = ExeTimeGetMs();
    // The signed difference stays right when the millisecond counter wraps round. Without a series
    // size there is nothing to measure against, so the bar is left alone.
    if ((int)(now - window->lastProgressMs) > (int)INSTALL_PROGRESS_MS && window->seriesBytes) {
        window->lastProgressMs = now;
        DnDialogSetValue(window, INSTALL_ID_PROGRESS,
                         DnArchiveInstallPercent(window->sectionStart, window->discBytes, window->seriesBytes, done,
                                                 total));
        OsWindowRedraw(window);
    }
    return DnDialogPump(window, false);
}

// Bytes and disc number describe the inserted disc; seriesBytes and discs describe the whole
// series, read as the second value of the same keys.
struct DiscInfo {
    unsigned discBytes;
    unsigned seriesBytes;
    unsigned disc;
    unsigned discs;
    unsigned chapter;
};

// Reads "..\CDROM.ini" of the source folder; false when it cannot be loaded.
bool ReadDiscInfo(const wchar_t* source, DiscInfo* info) {
    wchar_t path[PATH_CHARS];
    if (!PathGetFullPathFrom(path, L"..\\CDROM.ini", PATH_CHARS, source) || !PathFileExists(path)) {
        LogMsg(LOG_SEVERITY_NOTE, "DnArchiveInstallFromDisc: no disc information beside '%S'", source);
        return false;
    }
    HProfile profile = ProfileCreate();
    bool loaded = ProfileLoad(profile, path);
    if (loaded) {
        info->discBytes = ProfileGetUnsigned(profile, L"CDROM", L"Bytes", 1, 0);
        info->seriesBytes = ProfileGetUnsigned(profile, L"CDROM", L"Bytes", 1, 1);
        info->disc = ProfileGetUnsigned(profile, L"CDROM", L"Disc", 1, 0);
        info->discs = ProfileGetUnsigned(profile, L"CDROM", L"Disc", 1, 1);
        info->chapter = ProfileGetUnsigned(profile, L"CDROM", L"Chapter", 0, 0);
    }
    // The profile is closed whether or not it loaded; after a failed load info keeps its former
    // values.
    HandleClose(profile);
    return loaded;
}

}  // namespace

bool DnArchiveOpen(bool open) {
    // Counted before anything can fail, so the caller owes a release even when the answer is
    // false. With open false the call just takes a reference.
    ++s_archiveRefCount;
    if (s_archive || !open)
        return true;
    return DnArchiveOpenFile();
}

void DnArchiveRelease() {
    ASSERT(s_archiveRefCount);
    if (!s_archiveRefCount)
        return;
    // The count falls even when no archive is open, which balances the calls that opened nothing.
    if (--s_archiveRefCount || !s_archive)
        return;
    // Automatic flushing may have been turned off through DnArchiveSetAutoFlush, so it is turned
    // on again before the handle closes.
    FileArchiveSetAutoFlush(s_archive, true);
    HandleClose(s_archive);
    s_archive = nullptr;
    s_archiveInterface = nullptr;
}

void DnArchiveSetAutoFlush(bool on) {
    ASSERT(s_archive);
    ASSERT(s_archiveRefCount);
    if (!s_archive)
        return;
    FileArchiveSetAutoFlush(nullptr, on);
}

// The pointer is borrowed: it becomes null at the last release, so it must not be kept beyond the
// caller's own reference.
CArchive* DnArchiveGetInterface() {
    ASSERT(s_archiveInterface);
    ASSERT(s_archiveRefCount);
    return s_archiveInterface;
}

// Adds the finished part of this disc to the share of the discs before it. With sectionStart 512,
// discBytes 256, seriesBytes 1024 and half the disc done, that is 0.5 + 0.125, or 62.5, cut to 62.
// A total of 0 counts as a finished disc.
unsigned DnArchiveInstallPercent(uint64_t sectionStart, uint64_t discBytes, uint64_t seriesBytes, uint64_t done,
                                 uint64_t total) {
    if (!seriesBytes)
        return 0;
    float part = total ? (float)done / (float)total : 1.0f;
    float percent =
        (part * (float)discBytes / (float)seriesBytes + (float)sectionStart / (float)seriesBytes) * 100.0f;
    return percent >= 100.0f ? 100u : percent <= 0.0f ? 0u : (unsigned)percent;
}

void DnArchiveRepairProgress(unsigned numer, unsigned denom) {
    RepairProgress(numer, denom);
}

bool DnArchiveRepairWindowShown() {
    return s_repairWindow != nullptr;
}

bool DnArchiveInstallFromDisc() {
    wchar_t source[PATH_CHARS];
    InstallGetCdPath(source, PATH_CHARS);
    // No source path means there is no disc to install from, which counts as success.
    if (!source[0])
        return true;
    if (!s_archiveInterface) {
        LogMsg(LOG_SEVERITY_WARNING, "DnArchiveInstallFromDisc: the client archive is not open");
        return false;
    }

    DiscWindow* window = new DiscWindow;
    AddInstallControls(window);
    bool canceled = false;
    // These are taken from the first non-zero figures found and then kept, so that a later disc
    // cannot change the length of the series or its chapter.
    unsigned seriesBytes = 0, discs = 0, chapter = 0;
    bool chapterKept = false;
    uint64_t sectionStart = 0;
    for (unsigned disc = 1; !canceled; ++disc) {
        DiscInfo info = {};
        HArchive discArchive = nullptr;
        // Repeats until the wanted disc's archive is open or the user closes the window; each
        // failed step asks for the disc and starts again with its information file.
        for (;;) {
            if (!ReadDiscInfo(source, &info)) {
                if (!AskForDisc(window, disc)) {
                    canceled = true;
                    break;
                }
                continue;
            }
            if (!seriesBytes && info.seriesBytes)
                seriesBytes = info.seriesBytes;
            if (!discs && info.discs)
                discs = info.discs;
            if (!chapterKept && info.chapter) {
                chapter = info.chapter;
                chapterKept = true;
            }
            // Discs must come in order, starting with 1, and all belong to the chapter first kept.
            if (info.disc != disc || info.chapter != chapter) {
                LogMsg(LOG_SEVERITY_NOTE, "DnArchiveInstallFromDisc: disc %u of chapter %u found, disc %u of chapter %u wanted",
                       info.disc, info.chapter, disc, chapter);
                if (!AskForDisc(window, disc)) {
                    canceled = true;
                    break;
                }
                continue;
            }
            wchar_t name[32], path[PATH_CHARS];
            // The first disc's file has no number: the prefix with ".dat" for disc 1, the prefix
            // with "3.dat" for disc 3.
            if (disc >= 2)
                StrPrintf(name, 32, L"%s%u.dat", ProductGetPrefix(), disc);
            else
                StrPrintf(name, 32, L"%s.dat", ProductGetPrefix());
            PathAppend(path, source, name, PATH_CHARS);
            unsigned error = 0;
            discArchive = PathFileExists(path) ? ArchiveOpen(path, FILE_OPEN_READ, &error, nullptr) : nullptr;
            if (discArchive)
                break;
            LogMsg(LOG_SEVERITY_NOTE, "DnArchiveInstallFromDisc: '%S' cannot be opened (%u)", path, error);
            if (!AskForDisc(window, disc)) {
                canceled = true;
                break;
            }
        }
        if (canceled)
            break;

        // The figures come from a file on the disc: progress is computed
        // only from figures that agree with each other.
        uint64_t series = seriesBytes;
        // sectionStart is compared first so that the unsigned subtraction cannot wrap. With 600
        // bytes done, a series of 1000 and a disc of 500, 500 exceeds the 400 left, so the series
        // is taken as 1100. The 1 used for an empty disc keeps the divisor above zero.
        if (sectionStart >= series || info.discBytes > series - sectionStart) {
            LogMsg(LOG_SEVERITY_WARNING,
                   "DnArchiveInstallFromDisc: disc %u holds %u bytes from %llu of a series of %u bytes", disc,
                   info.discBytes, (unsigned long long)sectionStart, seriesBytes);
            series = sectionStart + (info.discBytes ? info.discBytes : 1);
        }
        // Stored before the copy starts, because InstallProgress receives only the window and
        // computes the percentage from these fields.
        window->sectionStart = sectionStart;
        window->discBytes = info.discBytes;
        window->seriesBytes = series;
        CArchive* discInterface = static_cast<CArchive*>(FileGetArchive(discArchive));
        TArray<ArchiveFileRecord> files;
        ArchiveListFiles(discInterface, &files);
        ArchiveCopyFiles(discInterface, s_archiveInterface, &files, InstallProgress, window, &canceled);
        // The disc's archive is closed before the next disc is asked for, so no file on it stays
        // open during the change.
        HandleClose(discArchive);
        // The chapter is recorded as installed only after the last disc was copied without a
        // cancel. If no disc count was found, discs is 0 and the first disc is also the last.
        if (disc >= discs) {
            if (!canceled)
                InstallSetChapterInstalled(chapter);
            break;
        }
        // The next disc's share begins where this one ends; after a cancel the loop condition
        // stops the run instead.
        sectionStart += info.discBytes;
    }
    delete window;
    return !canceled;
}

// Null until an open succeeds. The handle still belongs to this module, which closes it at the
// last release.
HArchive DnArchiveGetHandle() { return s_archive; }
