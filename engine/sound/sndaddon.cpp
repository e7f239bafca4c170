// Music add-on.
//
// The library is looked for every time the decode side starts.  Its eight
// exports are bound by name in a fixed order; all eight must be there and
// its initialisation must succeed, or the library is let go again (after
// its destroy call when that was found) and music comes from files.  The
// status tells the options page what became of it: 0 no add-on, 1 found
// but not usable, 2 ready, 3 a stream running.  One stream at a time: the
// current instance id; calls for any other id do nothing.
#include "engine/sound/sndaddon.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/osreg.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"

namespace {

const wchar_t* const kProgram = L"DirectSong";
const wchar_t* const kPathValue = L"MusicPath";
const wchar_t* const kLibrary = L"ds_Halcyra.dll";
const unsigned kPathChars = 512;

typedef int (*InitializeFunc)();
typedef void (*DestroyFunc)();
typedef int (*StartFunc)(const SndAddonStartRecord* record);
typedef void (*StopFunc)();
typedef int (*GetFormatFunc)(WAVEFORMATEX* format);
typedef unsigned (*GetDataFunc)(void* buffer, unsigned bytes);
typedef int (*GetVolumeFunc)(unsigned id);

// The entry points, in the order they are bound.
struct Exports {
    InitializeFunc initialize;
    DestroyFunc destroy;
    FARPROC setLogging;     // bound, never called
    StartFunc start;
    StopFunc stop;
    GetFormatFunc getFormat;
    GetDataFunc getData;
    GetVolumeFunc getVolume;
};
const char* const kExportNames[] = {
    "ArtistryInitialize", "ArtistryDestroy", "ArtistrySetLogging", "ArtistryStart",
    "ArtistryStop",       "ArtistryGetFormat", "ArtistryGetData",  "ArtistryGetVolume",
};

HMODULE s_library;
Exports s_instance;
unsigned s_addonCurrent;     // the running stream's id, 0 none
unsigned s_lastId;
unsigned s_status;

// Every failed load and every unload ends here: the library goes, and a
// status of "found" is kept so the options page can tell it apart from none.
void Release() {
    if (s_instance.destroy)
        s_instance.destroy();
    s_instance = Exports();
    s_addonCurrent = 0;
    if (s_library)
        FreeLibrary(s_library);
    s_library = nullptr;
    if (s_status != SND_ADDON_STATUS_FOUND)
        s_status = SND_ADDON_STATUS_NONE;
}

bool Bind() {
    const unsigned count = sizeof(kExportNames) / sizeof(kExportNames[0]);
    FARPROC found[count] = {};
    unsigned bound = 0;
    while (bound < count && (found[bound] = GetProcAddress(s_library, kExportNames[bound])) != nullptr)
        ++bound;
    // Bound so far, so that a library missing a later export is still
    // given its destroy call.
    s_instance.initialize = (InitializeFunc)(void*)found[0];
    s_instance.destroy = (DestroyFunc)(void*)found[1];
    s_instance.setLogging = found[2];
    s_instance.start = (StartFunc)(void*)found[3];
    s_instance.stop = (StopFunc)(void*)found[4];
    s_instance.getFormat = (GetFormatFunc)(void*)found[5];
    s_instance.getData = (GetDataFunc)(void*)found[6];
    s_instance.getVolume = (GetVolumeFunc)(void*)found[7];
    if (bound < count) {
        LogMsg(LOG_SEVERITY_WARNING, "Music add-on: the library has no %s", kExportNames[bound]);
        return false;
    }
    return true;
}

}  // namespace

unsigned ArtistryGetStatus() {
    return s_status;
}

bool SndAddonLoad() {
    if (s_library)
        SndAddonUnload();
    s_status = SND_ADDON_STATUS_NONE;
    wchar_t folder[kPathChars];
    OsRegGetProgramString(kProgram, kPathValue, folder, kPathChars);
    if (folder[0]) {
        s_status = SND_ADDON_STATUS_FOUND;
        // Room for the longest folder and the file name: a cut path would
        // name another library.
        wchar_t path[kPathChars + 32];
        PathAppend(path, folder, kLibrary, sizeof(path) / sizeof(path[0]));
        char ansi[sizeof(path) / sizeof(path[0]) * 2];
        if (WideCharToMultiByte(CP_ACP, 0, path, -1, ansi, sizeof(ansi), nullptr, nullptr) > 0)
            s_library = LoadLibraryA(ansi);
        if (!s_library) {
            LogMsg(LOG_SEVERITY_NOTE, "Music add-on: %S cannot be loaded (%u)", path, (unsigned)GetLastError());
        } else if (Bind()) {
            if (s_instance.initialize()) {
                s_status = SND_ADDON_STATUS_IDLE;
                return true;
            }
            LogMsg(LOG_SEVERITY_WARNING, "Music add-on: %S did not initialise", path);
        }
    }
    Release();
    return false;
}

void SndAddonUnload() {
    Release();
}

unsigned SndAddonStart(const SndAddonStartRecord* record) {
    if (!s_instance.start || !record || !s_instance.start(record))
        return 0;
    s_addonCurrent = ++s_lastId;
    s_status = SND_ADDON_STATUS_RUNNING;
    return s_addonCurrent;
}

void SndAddonStop(unsigned id) {
    if (!id || id != s_addonCurrent)
        return;
    ASSERT_MSG(s_instance.stop, "s_instance.stop");
    if (s_instance.stop)
        s_instance.stop();
    s_addonCurrent = 0;
    s_status = SND_ADDON_STATUS_IDLE;
}

bool SndAddonGetFormat(unsigned id, WAVEFORMATEX* format) {
    if (!id || id != s_addonCurrent || !format)
        return false;
    ASSERT_MSG(s_instance.getFormat, "s_instance.getFormat");
    return s_instance.getFormat && s_instance.getFormat(format) != 0;
}

unsigned SndAddonGetData(unsigned id, void* buffer, unsigned bytes) {
    if (!id || id != s_addonCurrent || !buffer)
        return 0;
    ASSERT_MSG(s_instance.getData, "s_instance.getData");
    if (!s_instance.getData)
        return 0;
    unsigned total = 0;
    while (total < bytes) {
        const unsigned want = bytes - total;
        const unsigned got = s_instance.getData(static_cast<uint8_t*>(buffer) + total, want);
        if (!got)
            break;
        // A library claiming more than it was offered is believed only up
        // to the buffer's end.
        if (got > want) {
            LogMsg(LOG_SEVERITY_WARNING, "Music add-on: %u bytes delivered for %u asked", got, want);
            total = bytes;
            break;
        }
        total += got;
    }
    return total;
}

int SndAddonGetVolume(unsigned id) {
    if (!id || id != s_addonCurrent)
        return 0;
    ASSERT_MSG(s_instance.getVolume, "s_instance.getVolume");
    return s_instance.getVolume ? s_instance.getVolume(id) : 0;
}
