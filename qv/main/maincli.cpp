// Client shell: the program's start-up and shut-down on the main thread and
// the handlers of the client's one event context.
//
// The main thread runs AppStartup once: it prepares the platform (current
// folder, crash texts, log queue, watchdog), reads the command line, takes
// the installation decision, opens the client data archive (which also makes
// the single-instance check), loads the preferences and creates the event
// context with the start record.  From then on the main thread only waits;
// everything else runs in the context on the worker that steps it, starting
// with the create handler (event 4).  Every failure on the main thread ends
// in EventQuit, which with no context yet ends the main wait at once, so
// ProgramShutdown always runs.
//
// Shared state between the two sides is handed over by value (the start
// record) or used strictly before the context exists or after it is gone
// (the downloads-started flag and the log queue).
#include "qv/main/maincli.h"

#include <string.h>
#include <windows.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exe.h"
#include "base/os/win32/exe/exethread.h"
#include "base/os/win32/hashmix.h"
#include "base/os/win32/install/osinstall.h"
#include "base/os/win32/osinput.h"
#include "base/os/win32/ospatch.h"
#include "base/os/win32/ospath.h"
#include "base/os/win32/ossysteminfo.h"
#include "base/rtl/file.h"
#include "base/rtl/log.h"
#include "base/rtl/param.h"
#include "base/rtl/path.h"
#include "base/rtl/random.h"
#include "base/rtl/rtltime.h"
#include "base/rtl/str.h"
#include "base/services/url.h"
#include "engine/agent/agent.h"
#include "engine/gr/grdev.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdldraw.h"
#include "engine/model/mdlload.h"
#include "engine/sound/sound.h"
#include "net/diag/diag.h"
#include "net/filecli/fcapi.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/gcconn.h"
#include "qv/composite/composite.h"
#include "qv/const/consttext.h"
#include "qv/const/consttextemb.h"
#include "qv/download/dnapi.h"
#include "qv/download/dnsplash.h"
#include "qv/main/maininst.h"
#include "qv/pref/prapi.h"
#include "qv/ui/uiapi.h"

namespace {

// Frame-rate cap while the game window is in the background.
const unsigned MAIN_CLI_BACKGROUND_FPS = 60;
// First of the crash dialog's ten embedded texts.
const unsigned MAIN_CLI_CRASH_FIRST_TEXT = 42;
const unsigned MAIN_CLI_CRASH_TEXTS = 10;
// Sound variables the sound switches set.
const unsigned MAIN_CLI_SOUND_VAR_ASIO = 0x30027BEA;
const unsigned MAIN_CLI_SOUND_VAR_WINMM = 0x30311CD0;
const unsigned MAIN_CLI_SOUND_VAR_FASTBUF = 0x636FFF0F;
// Archive files of the sound categories and the reverb presets.
const unsigned MAIN_CLI_SOUND_CATEGORIES = 175192;
const unsigned MAIN_CLI_SOUND_REVERBS = 175191;

// Main thread only.
bool s_downloadsStarted;
LogQueue* s_logQueue;

// Client context only.
bool s_active;

// Wipes memory that held a secret; the volatile writes are not dropped as
// dead stores.
void WipeBytes(void* data, size_t bytes) {
    volatile unsigned char* p = (volatile unsigned char*)data;
    while (bytes--)
        *p++ = 0;
}

// The switch when given and non-empty, else the preference.
const wchar_t* SwitchOrPref(unsigned param, unsigned pref) {
    const wchar_t* text = ParamGetString(param);
    if (!text || !text[0])
        text = PrefGetString(pref);
    return text;
}

}  // namespace

// ---- start record ------------------------------------------------------------------

void MainCliFillLogin(MainCliStartRecord* record) {
    memset(record, 0, sizeof(*record));
    record->flags = 0;

    const wchar_t* email = SwitchOrPref(PARAM_STRING_EMAIL, PREF_STRING_EMAIL);
    ASSERT_MSG(email, "email");
    StrCopy(record->email, email ? email : L"", MAIN_CLI_EMAIL_CHARS);
    const wchar_t* password = ParamGetString(PARAM_STRING_PASSWORD);
    StrCopy(record->password, password ? password : L"", MAIN_CLI_PASSWORD_CHARS);
    const wchar_t* character = SwitchOrPref(PARAM_STRING_CHARACTER, PREF_STRING_SECURITY_CHARACTER_NAME);
    ASSERT_MSG(character, "securityCharacterName");
    StrCopy(record->securityCharacterName, character ? character : L"", MAIN_CLI_CHARACTER_CHARS);

    record->postProcess = PrefGetFlag(PREF_FLAG_POST_PROCESS) != 0;
    record->reflections = (uint32_t)PrefGetEnum(PREF_ENUM_REFLECTIONS);
    record->shadowQuality = (uint32_t)PrefGetEnum(PREF_ENUM_SHADOW_QUALITY);
    record->terrainQuality = (uint32_t)PrefGetEnum(PREF_ENUM_TERRAIN_QUALITY);
    record->textureLod = PrefGetValue(PREF_VALUE_TEXTURE_LOD);
    record->noLod = PrefGetFlag(PREF_FLAG_NO_LOD) != 0;
    record->volMaster = PrefGetValue(PREF_VALUE_VOL_MASTER);
    record->volMusic = PrefGetValue(PREF_VALUE_VOL_MUSIC);
    record->volBackground = PrefGetValue(PREF_VALUE_VOL_BACKGROUND);
    record->volEffect = PrefGetValue(PREF_VALUE_VOL_EFFECT);
    record->volDialog = PrefGetValue(PREF_VALUE_VOL_DIALOG);
    record->volUi = PrefGetValue(PREF_VALUE_VOL_UI);
    record->soundQuality = PrefGetValue(PREF_VALUE_SOUND_QUALITY);
    record->soundEax = PrefGetFlag(PREF_FLAG_SOUND_EAX) != 0;
    record->soundGlobalFocus = PrefGetFlag(PREF_FLAG_SOUND_GLOBAL_FOCUS) != 0;
    record->soundHardware3d = PrefGetFlag(PREF_FLAG_SOUND_HARDWARE_3D) != 0;
    record->soundOptimizeStereo = PrefGetFlag(PREF_FLAG_SOUND_OPTIMIZE_STEREO) != 0;
    record->safeMode = OsIsKeyDown(KEY_ALT) && OsIsKeyDown(KEY_CTRL) && OsIsKeyDown(KEY_SHIFT);
}

// ---- main thread ----------------------------------------------------------------------

void AppStartup() {
    OsSetCurrentDirToProgram();
    UrlSetLanguage((int)OsGetUserLanguage());
    for (unsigned i = 0; i < MAIN_CLI_CRASH_TEXTS; ++i)
        CrashSetDialogText(i, ConstTextEmbGet(MAIN_CLI_CRASH_FIRST_TEXT + i));
    s_logQueue = LogQueueOpen(0);
    WatchdogSetFlags(1, 0);
    ParamParse();
    if (ParamGetFlag(PARAM_FLAG_EXIT)) {
        EventQuit();
        return;
    }

    // Before anything that may start a program image.
    OsPatchApplyImageHashSetting();
    MainInstInit();
    wchar_t userData[MAX_PATH];
    InstallGetUserDataPath(userData, MAX_PATH);
    OsSetAppFolder(userData);

    if (ParamGetFlag(PARAM_FLAG_DIAG)) {
        // The application folder keeps the first folder it is given, which
        // outside tests is the user data folder just set.
        wchar_t folder[MAX_PATH];
        wchar_t report[MAX_PATH];
        OsGetAppFolder(MAX_PATH, folder);
        PathAppend(report, folder, DiagGetLogFileName(), MAX_PATH);
        DiagDialogRun(report);
        EventQuit();
        return;
    }

    if (!MainInstCheck(0)) {
        EventQuit();
        return;
    }

    const wchar_t* authServer = ParamGetString(PARAM_STRING_AUTHSRV);
    if (authServer && authServer[0])
        GcSetAuthServer(authServer);

    s_downloadsStarted = true;
    DownloadEnable(true);
    if (!DownloadOpenArchive()) {
        EventQuit();
        return;
    }

    PrefInitialize();

    MainCliStartRecord record;
    MainCliFillLogin(&record);
    EventContextCreate(MainCliOnStart, sizeof(record), &record, nullptr);
    // The context holds its own copy now; the password leaves this stack.
    WipeBytes(&record, sizeof(record));
}

void ProgramStartup() {
    AppStartup();
}

void ProgramShutdown() {
    if (s_downloadsStarted) {
        s_downloadsStarted = false;
        DownloadShutdown();
    }
    if (s_logQueue) {
        LogQueueClose(s_logQueue);
        s_logQueue = nullptr;
    }
    if (ParamGetFlag(PARAM_FLAG_MCE))
        OsLaunchMediaCenter();
    InstallRelaunchElevated();
}

// ---- client context ----------------------------------------------------------------

namespace {

// Seeds the context's random generator from the clock.
void MainCliSeedRandom() {
    uint64_t t = TimeGetFileTime();
    unsigned hi = (unsigned)(t >> 32);
    unsigned lo = (unsigned)t;
    unsigned a = (unsigned)(t >> 10) ^ ~lo;
    unsigned b = ~hi ^ lo;
    RandSeed(HashMix(&a, sizeof(a)), HashMix(&b, sizeof(b)));
}

void MainCliSetActive(bool active) {
    if (s_active == active)
        return;
    s_active = active;
    SoundSetAppActive(active);
    UiSetFrameRateLimit(active ? 0 : MAIN_CLI_BACKGROUND_FPS);
}

// The sound device chosen by the switches; the first that is given wins.
void MainCliChooseSoundDevice() {
    if (ParamGetFlag(PARAM_FLAG_NOSOUND)) {
        SoundSetDevicePref(SOUND_DEVICE_NONE);
    } else if (ParamGetFlag(PARAM_FLAG_MUTE)) {
        SoundSetDevicePref(SOUND_DEVICE_MUTE);
    } else if (ParamGetFlag(PARAM_FLAG_DSOUND)) {
        SoundSetDevicePref(SOUND_DEVICE_DIRECTSOUND);
    } else if (ParamGetFlag(PARAM_FLAG_SNDASIO)) {
        SoundSetVar(MAIN_CLI_SOUND_VAR_ASIO, 1);
        SoundSetDevicePref(SOUND_DEVICE_MIXER);
    } else if (ParamGetFlag(PARAM_FLAG_SNDWINMM)) {
        SoundSetVar(MAIN_CLI_SOUND_VAR_WINMM, 1);
        SoundSetDevicePref(SOUND_DEVICE_MIXER);
    } else if (ParamGetFlag(PARAM_FLAG_SNDFASTBUF)) {
        SoundSetVar(MAIN_CLI_SOUND_VAR_FASTBUF, 1);
    }
}

}  // namespace

bool MainCliIsActive() {
    return s_active;
}

void MainCliOnStart(const EventHdr& hdr, const void* data) {
    if (hdr.bytes < sizeof(EventStartRecord) + sizeof(MainCliStartRecord)) {
        LogMsg(LOG_SEVERITY_WARNING, "MainCli: start record of %u bytes", (unsigned)hdr.bytes);
        EventQuit();
        return;
    }
    MainCliStartRecord* record =
        (MainCliStartRecord*)((char*)const_cast<void*>(data) + sizeof(EventStartRecord));

    EventSetHandler(EVENT_QUIT, MainCliOnQuit, 0);
    EventSetHandler(EVENT_APP_ACTIVE, MainCliOnFullscreenActivate, 0);
    EventSetHandler(EVENT_FOCUS_GAINED, MainCliOnActivate, 0);
    EventSetHandler(EVENT_FOCUS_LOST, MainCliOnDeactivate, 0);
    EventSetHandler(EVENT_TICK, MainCliOnTick, 0);
    EventSetFrameRateLimit(MAIN_CLI_BACKGROUND_FPS);
    MainCliSeedRandom();
    TextSetStringCount(CONST_TEXT_STRING_COUNT, ConstTextGetFileIdTable());
    ModelSetKeepUnused(true);

    int territory = InstallGetTerritory();
    if (territory < 0 || territory > 6)
        InstallSetTerritory((int)PrefGetValue(PREF_VALUE_TERRITORY));

    if (!DownloadStart(!MainInstGetInstalledCopy(), ParamGetFlag(PARAM_FLAG_IMAGE) != 0,
                       ParamGetFlag(PARAM_FLAG_UPDATE) || ParamGetFlag(PARAM_FLAG_REPAIR), 0,
                       ParamGetFlag(PARAM_FLAG_FQDN))) {
        WipeBytes(record->password, sizeof(record->password));
        EventQuit();
        return;
    }
    // A composite data file that cannot be read leaves the composites
    // without parts; it is logged, and the next start fetches it again.
    CompositeLoadData();
    if (!GcStartup(FileCliGetPort())) {
        WipeBytes(record->password, sizeof(record->password));
        EventQuit();
        return;
    }

    bool started = UiStartup(record);
    // The UI keeps its own copy; the event's copy of the password goes now.
    WipeBytes(record->password, sizeof(record->password));
    if (!started)
        return;

    MainCliChooseSoundDevice();
    wchar_t path[8];
    ArchiveFileIdToPath(MAIN_CLI_SOUND_CATEGORIES, path);
    SoundLoadCategories(path);
    ArchiveFileIdToPath(MAIN_CLI_SOUND_REVERBS, path);
    SoundLoadReverbPresets(path);
    SoundInitialize(0);
    UiCreateRoot();
    if (ParamGetFlag(PARAM_FLAG_LODFULL)) {
        ModelForceFullDetail(true);
        ModelDisableImpostors(true);
    }
    DownloadCloseSplash();
}

void MainCliOnQuit(const EventHdr&, const void*) {
    PrefShutdown();
    UiShutdown();
    AgentUpdate(1);
    GcShutdown();
    CompositeReleaseAll();
    ModelSystemShutdown();
    SoundShutdown();
}

void MainCliOnFullscreenActivate(const EventHdr& hdr, const void* data) {
    if (hdr.bytes < sizeof(uint32_t))
        return;
    uint32_t value;
    memcpy(&value, data, sizeof(value));
    if (GrDeviceHasDefault() && GrDeviceGetMode(nullptr) == GR_MODE_FULLSCREEN)
        MainCliSetActive(value != 0);
}

void MainCliOnActivate(const EventHdr&, const void*) {
    MainCliSetActive(true);
}

void MainCliOnDeactivate(const EventHdr&, const void*) {
    MainCliSetActive(false);
}

void MainCliOnTick(const EventHdr&, const void*) {
    UiSetFrameRateLimit(s_active ? 0 : MAIN_CLI_BACKGROUND_FPS);
}
