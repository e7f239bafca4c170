// Start-up windows and the update flow.
#include "qv/download/dnsplash.h"

#include <stdio.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exe.h"
#include "base/os/win32/exe/exetime.h"
#include "base/os/win32/install/osinstall.h"
#include "base/os/win32/ospatch.h"
#include "base/os/win32/ospath.h"
#include "base/os/win32/ossysteminfo.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"
#include "net/filecli/fcapi.h"
#include "qv/const/constmanifest.h"
#include "qv/const/consttextemb.h"
#include "qv/download/dnapi.h"
#include "qv/download/dnarchive.h"
#include "qv/download/dnctl.h"
#include "qv/download/dndlg.h"

namespace {

const uint32_t FACE = 0xFFD4D0C8u;
const uint32_t BLACK = 0xFF000000u;
const uint32_t WHITE = 0xFFFFFFFFu;
const uint32_t SPLASH_LIGHT = 0xFFE0E0E0u;
const uint32_t SPLASH_DARK = 0xFF464646u;
const uint32_t RED = 0xFFCF0000u;
const unsigned POLL_MS = 10;
const unsigned CONNECT_MIN_MS = 750;     // the connecting view shows at least this long
const unsigned GLINT_MS = 500;           // the glint runs this long after connecting
const unsigned PROGRESS_QUIET_MS = 200;
// Counts wide characters including the closing null. It is passed as the size with the install
// folder and its copies, so all of them must keep this length.
const unsigned FOLDER_CHARS = 260;

// These numbers go to ConstTextEmbGet as they are, so they must keep matching the embedded texts.
// Callers of DnSplashShowError pass 8 and 9 as plain numbers by the header's contract.
enum : unsigned {
    TEXT_INSTALLED_AT = 0,
    TEXT_WHAT_TO_DO = 1,
    TEXT_CAFE = 2,
    TEXT_RUN = 3,
    TEXT_REINSTALL = 4,
    TEXT_UNINSTALL = 5,
    TEXT_PATCH = 6,
    TEXT_CONNECT_ERROR = 8,
    TEXT_INSTALL_ERROR = 9,
    TEXT_CHANGE = 12,
    SPLASH_TEXT_OK = 13,
    TEXT_CONNECTING = 14,
    TEXT_CONNECTING_DOTS = 15,
    TEXT_DOWNLOADING = 16,
    TEXT_DOWNLOADING_MB = 17,
    TEXT_DOWNLOADING_KB = 18,
    TEXT_DECOMPRESSING = 19,
    TEXT_LOADING = 20,
    TEXT_FAILED = 21,
    TEXT_FILE_REMAINING = 22,
    TEXT_FILES_REMAINING = 23,
};

// The flow's one install folder. DnSplashUpdate fills it with the default, the install window
// replaces it with the registered or browsed one, and WriteAndRunProgram builds the install target
// from it.
wchar_t s_installFolder[FOLDER_CHARS];
// The flow owns at most one window. While this is set a tracking period is open too, because
// MakeFlowWindow and DeleteFlowWindow start and end both together.
DnDialog* s_dlg;

// ---- the start-up choice window ----------------------------------------------------

class DnChoiceWindow : public DnDialog {
public:
    // A negative state means no answer yet; DownloadRunSplash keeps pumping until command() stores
    // one.
    DnChoiceWindow() : DnDialog(true) { state = -1; }
    void command(unsigned id) override {
        // Link ids 1 to 3 become the answers 0 to 2, which are DNSPLASH_RUN, DNSPLASH_REINSTALL
        // and DNSPLASH_UNINSTALL. Other ids leave the window waiting.
        if (id >= 1 && id <= 3)
            state = (int)id - 1;
    }
};

// ---- the install window --------------------------------------------------------------

class DnInstallWindow : public DnDialog {
public:
    // The fraction starts at a value no report can carry, so the first report always reaches the
    // bar.
    DnInstallWindow() : DnDialog(true), m_animated(false), m_t0(0), m_connected(false), m_t1(0), m_bar(0),
                      m_fraction(~0u) {}
    bool update(unsigned fileCliState, const FileCliProgress& progress) override;
    // True only once a folder has been accepted. The program file may finish downloading while the
    // user is still choosing, and DnSplashUpdate waits for this before it writes anything.
    bool ready() override { return state == DNINSTALL_DOWNLOADING; }
    void command(unsigned id) override;

    void showConnecting();
    void showFolder();
    void showDownloading();
    // True once the connection is made and the glint has run.
    bool animate(bool connected);

private:
    // Set on the first animate() call, which also stores m_t0; connecting time counts from there
    // and not from construction.
    bool m_animated;
    unsigned m_t0;
    bool m_connected;
    unsigned m_t1;
    // Last value given to the connecting bar, kept so that an unchanged value is not set again.
    uint32_t m_bar;
    uint32_t m_fraction;
};

void DnInstallWindow::showConnecting() {
    DnDialogClearControls(this);
    AlertDialogAddControls(this, DnCtlMakeBackground(), DnCtlMakeLogo(),
                           new AlertCtlText(0, 60, 298, 502, 326, SPLASH_DARK, OS_TEXT_CENTER,
                                            ConstTextEmbGet(TEXT_CONNECTING_DOTS)),
                           new DnCtlValueBar(DNINSTALL_ID_BAR, 80, 330, 404, 334, SPLASH_DARK, 0), (AlertCtl*)nullptr);
}

void DnInstallWindow::showFolder() {
    DnDialogClearControls(this);
    char folder[FOLDER_CHARS * 3];
    // The text controls take narrow strings, so the folder is converted to the ANSI code page. The
    // length of -1 makes the call convert the closing null as well, and the buffer allows three
    // bytes for each wide character.
    WideCharToMultiByte(CP_ACP, 0, s_installFolder, -1, folder, (int)sizeof(folder), nullptr, nullptr);
    AlertDialogAddControls(this, DnCtlMakeBackground(), DnCtlMakeLogo(),
                           new DnCtlPicture(0, 0, 214, 512, 298, DNPIC_BAND),
                           new DnCtlPicture(0, 415, 292, 495, 356, DNPIC_CORNER),
                           new AlertCtlPanel(0, 18, 230, 406, 256, FACE), new DnCtlFrame(18, 230, 406, 256, 0xFF404040u),
                           new DnCtlPicture(0, 22, 234, 38, 252, DNPIC_FOLDER),
                           new AlertCtlText(0, 42, 234, 402, 252, BLACK, OS_TEXT_VCENTER, folder),
                           new AlertCtlButton(DNINSTALL_ID_CHANGE, 417, 230, 496, 254, FACE, BLACK, 0,
                                              ConstTextEmbGet(TEXT_CHANGE)),
                           new AlertCtlButton(DNINSTALL_ID_OK, 417, 258, 496, 282, FACE, BLACK,
                                              ALERT_CTL_FALLBACK_DEFAULT, ConstTextEmbGet(SPLASH_TEXT_OK)),
                           (AlertCtl*)nullptr);
    // From here only a command moves the window on: OK makes it DNINSTALL_CHOSEN, and update()
    // then checks the folder.
    state = DNINSTALL_CHOOSING;
}

void DnInstallWindow::showDownloading() {
    DnDialogClearControls(this);
    AlertDialogAddControls(this, DnCtlMakeBackground(), DnCtlMakeLogo(),
                           new DnCtlPicture(0, 415, 292, 495, 356, DNPIC_CORNER),
                           new AlertCtlText(0, 60, 298, 502, 326, SPLASH_DARK, OS_TEXT_CENTER, ConstTextEmbGet(TEXT_DOWNLOADING)),
                           new DnCtlValueBar(DNINSTALL_ID_BAR, 80, 330, 404, 334, SPLASH_DARK, 0), (AlertCtl*)nullptr);
    // The bar was just created anew at 0, so the remembered fraction is dropped; otherwise an
    // equal report would be skipped and the bar would stay empty.
    m_fraction = ~0u;
    state = DNINSTALL_DOWNLOADING;
}

bool DnInstallWindow::animate(bool connected) {
    unsigned now = ExeTimeGetMs();
    if (!m_animated) {
        m_animated = true;
        m_t0 = now;
    }
    // Both conditions must hold before the glint starts. Connected after 100 ms, it starts at 750
    // ms and animate() returns true at 1250 ms; connected after 900 ms, it starts at once and ends
    // at 1400 ms. The unsigned difference also stays right when the tick counter wraps.
    if (!m_connected && connected && now - m_t0 >= CONNECT_MIN_MS) {
        m_connected = true;
        m_t1 = now;
        // The glint control is added once, on the pass that sets m_connected, so the value set
        // below always finds it.
        AlertDialogAddControls(this, new DnCtlGlint(DNINSTALL_ID_GLINT, 0, 0, 512, 360, SPLASH_LIGHT, 0xFF404040u, 0xFF6A6A6Au),
                               (AlertCtl*)nullptr);
    }
    uint32_t bar;
    if (m_connected) {
        bar = DN_VALUE_FULL;
        // The glint moves one step every 2 ms, which makes 250 steps over GLINT_MS. It changes on
        // nearly every pass, so a redraw is requested each time.
        DnDialogSetValue(this, DNINSTALL_ID_GLINT, (now - m_t1) / 2);
        redraw = true;
    } else {
        bar = DnSplashConnectingValue(now - m_t0, connected);
    }
    if (bar != m_bar) {
        m_bar = bar;
        DnDialogSetValue(this, DNINSTALL_ID_BAR, bar);
    }
    return m_connected && now - m_t1 >= GLINT_MS;
}

bool DnInstallWindow::update(unsigned fileCliState, const FileCliProgress& progress) {
    // The states are tested in order within one call, so a single update can run through several
    // of them, for example from connecting by way of a registered folder straight to downloading.
    if (state == DNINSTALL_NEW) {
        showConnecting();
        state = DNINSTALL_CONNECTING;
    }
    if (state == DNINSTALL_CONNECTING) {
        if (fileCliState == FILECLI_STATE_CONNECT_FAILURE) {
            // The error view sets another state, so none of the blocks below runs again and the
            // view stays until its OK button or the window's closing.
            DnSplashShowError(this, TEXT_CONNECT_ERROR);
        } else if (animate(fileCliState >= FILECLI_STATE_CONNECTED)) {
            wchar_t registered[FOLDER_CHARS];
            // An earlier installation decides the folder without asking. The folder view comes up
            // only when no path is registered or when the check below refuses the folder.
            if (InstallGetPath(FOLDER_CHARS, registered)) {
                // The registered path names the program: its folder.
                *PathFindFilename(registered) = 0;
                unsigned length = StrLen(registered);
                // The trailing backslash goes unless the folder is a drive root.
                // "C:\Games\App\App.exe" becomes "C:\Games\App", while "C:\App.exe" becomes "C:\",
                // whose three characters are kept because "C:" alone would mean the current folder
                // of that drive.
                if (length > 3 && registered[length - 1] == L'\\')
                    registered[length - 1] = 0;
                StrCopy(s_installFolder, registered, FOLDER_CHARS);
                state = DNINSTALL_CHOSEN;
            } else {
                showFolder();
            }
        }
    }
    if (state == DNINSTALL_CHOSEN) {
        // Registered and chosen folders pass the same check. A refusal returns to the folder view,
        // where the user can pick another one, so downloading never shows with an unaccepted
        // folder.
        if (InstallCheckFolder(OsWindowGetHandle(this), FOLDER_CHARS, s_installFolder))
            showDownloading();
        else
            showFolder();
    }
    if (state == DNINSTALL_DOWNLOADING) {
        // A connection lost while the user was choosing is shown here, in the same update that
        // accepts the folder, since the choosing state does not look at the file client.
        if (fileCliState == FILECLI_STATE_CONNECT_FAILURE) {
            DnSplashShowError(this, TEXT_CONNECT_ERROR);
        } else {
            DnSplashReport report = {};
            DownloadTrackReport(fileCliState, progress, &report.signature, &report.percent, &report.fraction,
                                &report.phase, &report.bytes, &report.rate, &report.remaining);
            if (report.fraction != m_fraction) {
                m_fraction = report.fraction;
                DnDialogSetValue(this, DNINSTALL_ID_BAR, report.fraction);
            }
        }
    }
    // Set by the OK button of the error view. Returning false makes DnSplashUpdate delete the
    // window and end the flow.
    if (state == DNINSTALL_CANCELLED)
        return false;
    return DnDialogPump(this, state == DNINSTALL_CHOOSING);
}

void DnInstallWindow::command(unsigned id) {
    switch (id) {
    case DNINSTALL_ID_CHANGE: {
        wchar_t folder[FOLDER_CHARS];
        // Browsing works on a copy, so a dialog that returns false leaves the current folder as it
        // was.
        StrCopy(folder, s_installFolder, FOLDER_CHARS);
        if (InstallBrowseFolder(FOLDER_CHARS, folder)) {
            StrCopy(s_installFolder, folder, FOLDER_CHARS);
            showFolder();
        }
        break;
    }
    case DNINSTALL_ID_OK:
        // OK counts only in the folder view; in any other state it must not send the window back
        // to the folder check.
        if (state == DNINSTALL_CHOOSING)
            state = DNINSTALL_CHOSEN;
        break;
    case DNINSTALL_ID_ERROR_OK:
        state = DNINSTALL_CANCELLED;
        break;
    default:
        break;
    }
}

// ---- the update window ---------------------------------------------------------------

class DnUpdateWindow : public DnDialog {
public:
    DnUpdateWindow() : DnDialog(true), m_signature(0), m_changed(0), m_shown(false) {}
    bool update(unsigned fileCliState, const FileCliProgress& progress) override;
    // Nothing has to be chosen here, so this holds from the first update until an error or cancel.
    bool ready() override { return state == DNUPDATE_PROGRESS; }
    void command(unsigned id) override {
        if (id == DNUPDATE_ID_ERROR_OK)
            state = DNUPDATE_CANCELLED;
    }
    void showProgressView();
    void showProgress(const DnSplashReport& report);

private:
    uint32_t m_signature;
    // Time of the last change shown, the start of the quiet period in showProgress().
    unsigned m_changed;
    bool m_shown;
};

void DnUpdateWindow::showProgressView() {
    AlertDialogAddControls(this, DnCtlMakeBackground(), DnCtlMakeLogo(),
                           new DnCtlProgressBar(DNUPDATE_ID_PROGRESS, 28, 254, 484, 278, SPLASH_DARK, SPLASH_LIGHT),
                           new AlertCtlText(DNUPDATE_ID_STATUS, 28, 234, 484, 254, SPLASH_LIGHT, 0,
                                            ConstTextEmbGet(TEXT_CONNECTING)),
                           new AlertCtlText(DNUPDATE_ID_REMAINING, 28, 234, 484, 254, SPLASH_LIGHT, OS_TEXT_RIGHT, ""),
                           (AlertCtl*)nullptr);
    // The controls must exist before showProgress() sets them by id, so the state changes only
    // after they are added.
    state = DNUPDATE_PROGRESS;
}

void DnUpdateWindow::showProgress(const DnSplashReport& report) {
    unsigned now = ExeTimeGetMs();
    // A report held back here is not stored; a later call compares its own report with the last
    // one shown, so the newest figures get through once the quiet period is over. A report of 100
    // percent passes at once so that the end is not missed.
    if (report.percent != 100 && m_shown && now - m_changed < PROGRESS_QUIET_MS)
        return;
    if (m_shown && report.signature == m_signature)
        return;
    m_shown = true;
    m_signature = report.signature;
    m_changed = now;
    DnDialogSetValue(this, DNUPDATE_ID_PROGRESS, report.percent);
    char text[128];
    text[0] = 0;
    switch (report.phase) {
    case DOWNLOAD_PHASE_CONNECTING:
        StrCopyA(text, ConstTextEmbGet(TEXT_CONNECTING), sizeof(text));
        break;
    case DOWNLOAD_PHASE_DOWNLOADING:
        // Below 1024000 bytes the count is in units of 1024, at most 999. From there on it is
        // split into whole units of 1024000 and a cut-off tenth: 1500000 bytes give 1 and 4. The
        // rate is rounded to the nearest 1024, so 1536 bytes per second give 2.
        if (report.bytes < 1024000)
            snprintf(text, sizeof(text), ConstTextEmbGet(TEXT_DOWNLOADING_KB), report.bytes / 1024,
                     (report.rate + 512) / 1024);
        else
            snprintf(text, sizeof(text), ConstTextEmbGet(TEXT_DOWNLOADING_MB), report.bytes / 1024000,
                     (report.bytes / 102400) % 10, (report.rate + 512) / 1024);
        break;
    case DOWNLOAD_PHASE_EXPANDING:
        StrCopyA(text, ConstTextEmbGet(TEXT_DECOMPRESSING), sizeof(text));
        break;
    case DOWNLOAD_PHASE_DONE:
        StrCopyA(text, ConstTextEmbGet(TEXT_LOADING), sizeof(text));
        break;
    case DOWNLOAD_PHASE_FAILED:
        StrCopyA(text, ConstTextEmbGet(TEXT_FAILED), sizeof(text));
        break;
    default:
        break;
    }
    DnDialogSetText(this, DNUPDATE_ID_STATUS, text);
    text[0] = 0;
    // One file has its own wording. A negative count means the tracker does not know the number,
    // and the text stays empty.
    if (report.remaining == 1)
        snprintf(text, sizeof(text), ConstTextEmbGet(TEXT_FILE_REMAINING), 1u);
    else if (report.remaining >= 0)
        snprintf(text, sizeof(text), ConstTextEmbGet(TEXT_FILES_REMAINING), (unsigned)report.remaining);
    DnDialogSetText(this, DNUPDATE_ID_REMAINING, text);
}

bool DnUpdateWindow::update(unsigned fileCliState, const FileCliProgress& progress) {
    if (state == DNUPDATE_NEW)
        showProgressView();
    if (state == DNUPDATE_PROGRESS) {
        DnSplashReport report = {};
        DownloadTrackReport(fileCliState, progress, &report.signature, &report.percent, &report.fraction,
                            &report.phase, &report.bytes, &report.rate, &report.remaining);
        showProgress(report);
        // The report is shown first, so the status line already carries the failed phase when the
        // error panel is laid over it. The panel changes the state, which keeps this block from
        // running again.
        if (fileCliState > FILECLI_STATE_DONE) {
            ASSERT_MSG(fileCliState == FILECLI_STATE_CONNECT_FAILURE, "state == FILECLI_STATE_CONNECT_FAILURE");
            DnSplashShowError(this, TEXT_CONNECT_ERROR);
        }
    }
    if (state == DNUPDATE_CANCELLED)
        return false;
    return DnDialogPump(this, false);
}

// ---- the flow ------------------------------------------------------------------------

void MakeFlowWindow(bool installing) {
    // Called on every pass of the flow, so it must do nothing while a window exists. Starting the
    // tracking period again would move its baseline and set the progress back to zero.
    if (s_dlg)
        return;
    s_dlg = installing ? DnSplashCreateInstallWindow() : DnSplashCreateUpdateWindow();
    DownloadTrackUpdate(false, false);
}

void DeleteFlowWindow() {
    if (!s_dlg)
        return;
    // Ends the tracking period, which also turns the archive's auto-flush back on, before the
    // window that showed it goes away.
    DownloadTrackReset();
    delete s_dlg;
    s_dlg = nullptr;
}

// The ".tmp" probe beside the program: false when the program folder
// refuses it to a user who is no administrator.
bool ProbeProgramFolder() {
    wchar_t path[PATH_CHARS];
    PathGetProgramFile(path, PATH_CHARS);
    StrAppend(path, L".tmp", PATH_CHARS);
    for (int attempt = 0; attempt < 2; ++attempt) {
        // OPEN_ALWAYS creates the file or opens one already there, so a leftover probe does not
        // fail the test. A share mode of 0 makes the open fail while another process holds the
        // file.
        HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            return true;
        }
        DWORD error = GetLastError();
        // Only access denied for a user who is no administrator counts as a refusal. Any other
        // failure says nothing about the folder's rights, so a second name is tried and the result
        // is true even if that fails too.
        if (error == ERROR_ACCESS_DENIED && !OsIsAdmin()) {
            LogMsg(LOG_SEVERITY_WARNING, "DnSplashUpdate: the program folder refuses '%S'", path);
            return false;
        }
        // The second attempt appends to the first name: "App.exe.tmp" is followed by
        // "App.exe.tmp.000".
        StrAppend(path, L".000", PATH_CHARS);
    }
    return true;
}

// Reads the program file from the archive and installs or starts it.  The
// result is InstallApplyUpdate's when installing, else whether the image
// was started.
bool WriteAndRunProgram(bool installing, uint32_t patchArgument) {
    uint32_t fileId = 0;
    FileCliGetProgramFileId(&fileId);
    unsigned error = 0;
    // An id of 0 means the file client has no program file to name, and it ends as a failed open.
    // The id is asked for again here, after the request for that file has finished.
    HFile file = fileId ? FileOpenDefaultArchive(fileId, FILE_OPEN_READ, &error) : nullptr;
    if (!file) {
        LogMsg(LOG_SEVERITY_WARNING, "DnSplashUpdate: program file 0x%x cannot be opened (%u)", fileId, error);
        return false;
    }
    unsigned bytes = 0;
    const void* data = FileReadLock(file, &bytes);
    bool result = false;
    if (!data || !bytes) {
        LogMsg(LOG_SEVERITY_WARNING, "DnSplashUpdate: program file 0x%x is empty", fileId);
    } else {
        wchar_t self[PATH_CHARS], name[PATH_CHARS], target[PATH_CHARS];
        // The installed program keeps the base name of the running one with the extension forced
        // to .exe: "Setup.tmp" and the folder "C:\Games\App" give "C:\Games\App\Setup.exe". The
        // target is used only when installing.
        PathGetProgramFile(self, PATH_CHARS);
        PathGetFileName(name, self, PATH_CHARS);
        PathRemoveExtension(name, name, PATH_CHARS);
        StrAppend(name, L".exe", PATH_CHARS);
        PathAppend(target, s_installFolder, name, PATH_CHARS);
        if (installing)
            result = InstallApplyUpdate(data, bytes, target, patchArgument != 0);
        else
            result = OsPatchWriteAndRun(data, bytes, nullptr, patchArgument != 0);
    }
    // The lock can succeed on a file of zero bytes, so the release depends on the pointer and not
    // on the result. It comes before the handle is closed.
    if (data)
        FileReadRelease(file, data);
    HandleClose(file);
    return result;
}

} // namespace

// ---- windows ---------------------------------------------------------------------------

DnDialog* DnSplashCreateInstallWindow() {
    return new DnInstallWindow;
}

DnDialog* DnSplashCreateUpdateWindow() {
    return new DnUpdateWindow;
}

void DnSplashShowError(DnDialog* window, unsigned textEmb) {
    // The two windows have their own control ids and state numbers, so the real type decides which
    // set is used. A null window matches neither branch and is ignored.
    if (DnInstallWindow* install = dynamic_cast<DnInstallWindow*>(window)) {
        DnDialogClearControls(install);
        AlertDialogAddControls(install, DnCtlMakeBackground(), DnCtlMakeLogo(), (AlertCtl*)nullptr);
        if (textEmb == TEXT_INSTALL_ERROR)
            AlertDialogAddControls(install, new DnCtlPicture(0, 415, 292, 495, 356, DNPIC_CORNER), (AlertCtl*)nullptr);
        AlertDialogAddControls(install, new AlertCtlPanel(0, 28, 154, 466, 296, 0xF0804040u),
                               new DnCtlFrame(28, 154, 466, 296, 0xFF404040u),
                               new AlertCtlText(0, 36, 162, 458, 290, WHITE, OS_TEXT_WRAP, ConstTextEmbGet(textEmb)),
                               new AlertCtlButton(DNINSTALL_ID_ERROR_OK, 388, 258, 468, 282, FACE, BLACK,
                                                  ALERT_CTL_FALLBACK_DEFAULT, ConstTextEmbGet(SPLASH_TEXT_OK)),
                               (AlertCtl*)nullptr);
        // Both error states stop update() from advancing, and ready() becomes false. The OK button
        // then sets DNINSTALL_CANCELLED.
        install->state = textEmb == TEXT_INSTALL_ERROR ? DNINSTALL_INSTALL_ERROR : DNINSTALL_CONNECT_ERROR;
    } else if (window) {
        // Nothing is cleared here: the panel is added to the progress view, whose controls remain.
        AlertDialogAddControls(window, new AlertCtlPanel(0, 16, 176, 496, 342, 0xC0C02040u),
                               new DnCtlFrame(16, 176, 496, 342, 0xFFC02040u),
                               new AlertCtlText(0, 24, 184, 470, 334, WHITE, OS_TEXT_WRAP, ConstTextEmbGet(textEmb)),
                               new AlertCtlButton(DNUPDATE_ID_ERROR_OK, 400, 308, 484, 332, FACE, BLACK,
                                                  ALERT_CTL_FALLBACK_DEFAULT, ConstTextEmbGet(SPLASH_TEXT_OK)),
                               (AlertCtl*)nullptr);
        window->state = DNUPDATE_ERROR;
    }
}

void DnSplashShowProgress(DnDialog* window, const DnSplashReport& report) {
    if (DnUpdateWindow* update = dynamic_cast<DnUpdateWindow*>(window)) {
        // A report may come before the first update(), so the view is built here if it does not
        // exist yet.
        if (update->state == DNUPDATE_NEW)
            update->showProgressView();
        update->showProgress(report);
    }
}

uint32_t DnSplashConnectingValue(unsigned elapsedMs, bool connected) {
    // The bar slows as it goes: e is the time left to spend in ms and c the price of one step in
    // 1/4096 ms, rising by about 1/1024 with each step.
    uint32_t v = 0, e = elapsedMs;
    // At 0 ms the bar stays at 0. At 1 ms, 32 steps raise c from 4000 to 4096 without using up a
    // whole millisecond, the 33rd spends it, and the value is 33. The loop goes on only while e
    // covers the next price, so the subtraction cannot go below zero.
    if (e * 4096u >= 4000u) {
        uint32_t c = 4000;
        do {
            e -= c / 4096;
            c += c / 1024;
            ++v;
        } while (v < DN_VALUE_FULL && e * 4096u / c != 0);
    }
    // The bar fills only once the connection is made.
    if (!connected && v >= DN_VALUE_FULL)
        v = DN_VALUE_FULL - 1;
    return v;
}

const wchar_t* DnSplashGetInstallFolder() {
    return s_installFolder;
}

void DnSplashSetInstallFolder(const wchar_t* folder) {
    // A null folder is stored as an empty one.
    StrCopy(s_installFolder, folder ? folder : L"", FOLDER_CHARS);
}

unsigned DownloadRunSplash(const wchar_t* path, bool uninstall, bool cafe) {
    char narrow[PATH_CHARS * 3];
    WideCharToMultiByte(CP_ACP, 0, path ? path : L"", -1, narrow, (int)sizeof(narrow), nullptr, nullptr);
    DnChoiceWindow window;
    AlertDialogAddControls(&window, DnCtlMakeBackground(), DnCtlMakeLogo(),
                           new AlertCtlText(0, 24, 190, 488, 210, SPLASH_LIGHT, 0, ConstTextEmbGet(TEXT_INSTALLED_AT)),
                           new DnCtlPicture(0, 24, 212, 40, 230, DNPIC_FOLDER),
                           new AlertCtlText(0, 44, 212, 488, 230, WHITE, OS_TEXT_VCENTER, narrow), (AlertCtl*)nullptr);
    // When uninstalling, the link with id 1 is left out, so DNSPLASH_RUN cannot be the answer.
    // With cafe set the same id carries the patch text, and the caller still receives
    // DNSPLASH_RUN.
    if (uninstall) {
        AlertDialogAddControls(&window, new AlertCtlText(0, 24, 240, 488, 260, SPLASH_LIGHT, ALERT_TEXT_BOLD,
                                                         ConstTextEmbGet(TEXT_WHAT_TO_DO)),
                               (AlertCtl*)nullptr);
    } else {
        AlertDialogAddControls(&window,
                               cafe ? new AlertCtlText(0, 24, 240, 488, 260, RED, ALERT_TEXT_BOLD, ConstTextEmbGet(TEXT_CAFE))
                                    : new AlertCtlText(0, 24, 240, 488, 260, SPLASH_LIGHT, ALERT_TEXT_BOLD,
                                                       ConstTextEmbGet(TEXT_WHAT_TO_DO)),
                               new DnCtlLinkButton(1, 40, 266, 488, 286, WHITE, SPLASH_LIGHT, ALERT_TEXT_BOLD,
                                                   ConstTextEmbGet(cafe ? TEXT_PATCH : TEXT_RUN)),
                               (AlertCtl*)nullptr);
    }
    AlertDialogAddControls(&window,
                           new DnCtlLinkButton(2, 40, 290, 488, 310, WHITE, SPLASH_LIGHT, ALERT_TEXT_BOLD,
                                               ConstTextEmbGet(TEXT_REINSTALL)),
                           new DnCtlLinkButton(3, 40, 314, 488, 334, WHITE, SPLASH_LIGHT, ALERT_TEXT_BOLD,
                                               ConstTextEmbGet(TEXT_UNINSTALL)),
                           (AlertCtl*)nullptr);
    while (window.state < 0) {
        if (!DnDialogPump(&window, true))
            return DNSPLASH_CLOSED;
    }
    return (unsigned)window.state;
}

void DownloadCloseSplash() {
    DeleteFlowWindow();
}

bool DnSplashUpdate(bool installing, bool image, bool updateOrRepair, uint32_t patchArgument) {
    // Without administrator rights an installation ends here, before any window or request is
    // made.
    if (installing && !OsIsAdmin())
        return false;
    wchar_t folder[FOLDER_CHARS];
    InstallGetDefaultFolder(FOLDER_CHARS, folder);
    StrCopy(s_installFolder, folder, FOLDER_CHARS);

    enum { CHECK = 0, PROGRAM_FILE = 1, WRITE_AND_RUN = 2, DISCS = 3, STARTUP_FILES = 4, DONE = 5, FAILED = 6 };
    // The steps are tested in order within one pass, so a finished step starts the next at once. A
    // written program file never leads on to the discs: the flow either ends for the new program
    // or fails.
    int step = CHECK;
    uint32_t task = 0;
    bool requested = false;
    unsigned state = (unsigned)-1;
    uint32_t serverProgramId = 0;
    FileCliProgress progress = {};

    for (;;) {
        FileCliPoll();
        if (step == CHECK) {
            // The server's program file id is read again when the progress
            // call has seen the state move on since.
            state = FileCliGetProgramFileId(&serverProgramId);
            // The state and the progress are two separate reads. If the client finished between
            // them, the state is read again so that the window does not get a finished record with
            // an unfinished state.
            if (FileCliGetProgress(&progress) >= FILECLI_STATE_DONE && state < FILECLI_STATE_DONE)
                state = FileCliGetProgramFileId(&serverProgramId);
            if (state == FILECLI_STATE_CONNECT_FAILURE) {
                step = FAILED;
            } else if (state == FILECLI_STATE_DONE) {
                // The program is out of date when the server's file id differs from the one in the
                // built-in manifest. An installation fetches the program file even when they are
                // equal.
                bool outdated = serverProgramId != ConstManifestGetDefault();
                if (outdated && !ProbeProgramFolder())
                    return false;
                step = installing || outdated ? PROGRAM_FILE : DISCS;
            }
        }
        if (step == PROGRAM_FILE) {
            if (!requested) {
                task = FileCliRequestProgramFile();
                requested = true;
            }
            state = FileCliGetStatus(task);
            if (FileCliGetProgress(&progress) >= FILECLI_STATE_DONE && state < FILECLI_STATE_DONE)
                state = FileCliGetStatus(task);
            if (state == FILECLI_STATE_CONNECT_FAILURE) {
                step = FAILED;
            } else if (state == FILECLI_STATE_DONE) {
                // The task and the flag are cleared with the release, so that a later step can
                // make its own request.
                FileCliRelease(task);
                task = 0;
                requested = false;
                step = WRITE_AND_RUN;
            }
        }
        if (step == DISCS) {
            if (updateOrRepair || installing) {
                // The progress window is taken down before the disc copy. MakeFlowWindow below
                // then builds a new one and starts a new tracking period for the start-up files.
                DeleteFlowWindow();
                if (!DnArchiveInstallFromDisc())
                    return false;
            }
            step = STARTUP_FILES;
        }
        if (step == STARTUP_FILES) {
            if (!requested) {
                unsigned count = 0;
                const uint32_t* ids = ConstManifestGet(CONST_MANIFEST_STARTUP, &count);
                task = FileCliRequest(ids, count, 2u | (image ? (unsigned)FILECLI_REQUEST_ALL_FILES : 0u));
                requested = true;
            }
            state = FileCliGetStatus(task);
            if (FileCliGetProgress(&progress) >= FILECLI_STATE_DONE && state < FILECLI_STATE_DONE)
                state = FileCliGetStatus(task);
            if (state == FILECLI_STATE_CONNECT_FAILURE)
                step = FAILED;
            else if (state == FILECLI_STATE_DONE)
                step = DONE;
        }

        MakeFlowWindow(installing);
        // As an unsigned number -1 lies above every file client state, and the windows would read
        // it as connected or failed.
        if (state == (unsigned)-1) {
            ASSERT_MSG(state != (unsigned)-1, "state != (EFileCliState)-1");
            state = FILECLI_STATE_LOOKING_UP;
        }
        // Also runs in the failed step, where it keeps the error view alive until the user closes
        // it or presses OK; this is the way out of the loop after a failure.
        if (!s_dlg->update(state, progress)) {
            DeleteFlowWindow();
            return false;
        }

        // The image is written only after the window's update in this pass, so an accepted folder
        // is already in s_installFolder. Until ready() holds, the loop keeps returning here with
        // the download complete.
        if (step == WRITE_AND_RUN && s_dlg->ready()) {
            bool result = WriteAndRunProgram(installing, patchArgument);
            if (result)
                return false;   // the new program runs; this one ends
            // The image was refused or could not be installed: nothing runs;
            // the window shows why and the flow ends with its OK.
            LogMsg(LOG_SEVERITY_WARNING, "DnSplashUpdate: the program file was not %s",
                   installing ? "installed" : "started");
            DnSplashShowError(s_dlg, TEXT_INSTALL_ERROR);
            step = FAILED;
        }
        if (step == DONE) {
            // One forced redraw and one round of messages let the final progress appear before the
            // loop is left.
            s_dlg->redraw = true;
            OsWindowPumpMessages(false);
            // On success the window and its tracking period stay open until DownloadCloseSplash
            // ends them. With image set the flow was only there to fetch the files, so it cleans
            // up itself and tells the program to end.
            if (!image)
                return true;
            DeleteFlowWindow();
            return false;
        }
        ExeSleep(POLL_MS);
    }
}
