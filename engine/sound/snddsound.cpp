// DirectSound 8 sound device: sounds as DirectSound buffers, hardware
// buffers where the card has them, the DirectSound 3-D listener and, where
// the card offers them, EAX reverb property sets.
//
// Initialize loads dsound.dll, makes the DirectSound object, sets the
// cooperative level, makes the primary buffer with its 3-D listener (a
// DirectSound that refuses the DirectSound 8 buffer description is asked
// again with the older, shorter one, which every later description then
// uses), plays it, probes how many hardware buffers the card holds, looks
// for EAX on a probe buffer and writes the device report once per run.
//
// Sounds.  A device sound is an IDirectSoundBuffer8 whose COM reference
// count is the sound's.  Static samples are software buffers; each playing
// instance gets a hardware copy (while the card has room) or a software
// duplicate sharing the sample's memory.  Streaming buffers are polled
// through their play cursor; no position notifications are used.
//
// Faults.  Initialize and the listener commit run under a processor-fault
// guard: a fault there is logged and taken as the step's failure (the
// second one in the commit marks the device failed, which turns sound off)
// instead of reaching the crash report (the program's processor-fault
// guard, exeguard.h).
//
// Threads.  The update thread and the decode thread call the device; it
// relies on DirectSound's own thread safety.  The hardware sound count and
// the failure flag, changed on both, are atomic.
#include "engine/sound/snddsound.h"

#include <mmsystem.h>
#include <dsound.h>
#include <stdarg.h>
#undef PlaySound     // mmsystem's macro; the device's operation keeps its name

#include <atomic>
#include <stdio.h>
#include <string.h>
#include <string>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeguard.h"
#include "base/rtl/log.h"
#include "engine/sound/sndint.h"

namespace {

// The interfaces and property sets by value: the program links no GUID
// library.
const GUID kIID_IDirectSoundBuffer8 = {0x6825A449, 0x7524, 0x4D82, {0x92, 0x0F, 0x50, 0xE3, 0x6A, 0xB3, 0xAB, 0x1E}};
const GUID kIID_IDirectSound3DListener = {0x279AFA84, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const GUID kIID_IDirectSound3DBuffer = {0x279AFA86, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const GUID kIID_IKsPropertySet = {0x31EFAC30, 0x515C, 0x11D0, {0xA9, 0xAA, 0x00, 0xAA, 0x00, 0x61, 0xBE, 0x93}};
const GUID kDefaultPlayback = {0xDEF00000, 0x9C6D, 0x47ED, {0xAA, 0xF1, 0x4D, 0xDA, 0x8F, 0x2B, 0x5C, 0x03}};
const GUID kAlgNoVirtualization = {0xC241333F, 0x1C1B, 0x11D2, {0x94, 0xF5, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA}};
// DirectSound's default 3-D algorithm: all zero.
const GUID kAlgDefault = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// The level 4 and level 5 sets are only queried, by SupportsLevel. SetReverb and SetSoundReverb
// write through the level 3 or level 2 sets, because s_eaxInUse stops at DS_EAX_MAX_IN_USE.
const GUID kEax5Context = {0x57E13437, 0xB932, 0x4AB2, {0xB8, 0xBD, 0x52, 0x66, 0xC1, 0xA8, 0x87, 0xEE}};
const GUID kEax5Slots[4] = {
    {0x91F9590F, 0xC388, 0x407A, {0x84, 0xB0, 0x1B, 0xAE, 0x0E, 0xF7, 0x1A, 0xBC}},
    {0x8F5F7ACA, 0x9608, 0x4965, {0x81, 0x37, 0x82, 0x13, 0xC7, 0xB9, 0xD9, 0xDE}},
    {0x3C0F5252, 0x9834, 0x46F0, {0xA1, 0xD8, 0x5B, 0x95, 0xC4, 0xA0, 0x0A, 0x30}},
    {0xE2EB0EAA, 0xE806, 0x45E7, {0x9F, 0x86, 0x06, 0xC1, 0x57, 0x1A, 0x6F, 0xA3}},
};
const GUID kEax5Source = {0x5EDF82F0, 0x24A7, 0x4F38, {0x8E, 0x64, 0x2F, 0x09, 0xCA, 0x05, 0xDE, 0xE1}};
const GUID kEax4Context = {0x1D4870AD, 0x0DEF, 0x43C0, {0xA4, 0x0C, 0x52, 0x36, 0x32, 0x29, 0x63, 0x42}};
const GUID kEax4Slots[4] = {
    {0xC4D79F1E, 0xF1AC, 0x436B, {0xA8, 0x1D, 0xA7, 0x38, 0xE7, 0x04, 0x54, 0x69}},
    {0x08C00E96, 0x74BE, 0x4491, {0x93, 0xAA, 0xE8, 0xAD, 0x35, 0xA4, 0x91, 0x17}},
    {0x1D433B88, 0xF0F6, 0x4637, {0x91, 0x9F, 0x60, 0xE7, 0xE0, 0x6B, 0x5E, 0xDD}},
    {0xEFFF08EA, 0xC7D8, 0x44AB, {0x93, 0xAD, 0x6D, 0xBD, 0x5F, 0x91, 0x00, 0x64}},
};
const GUID kEax4Source = {0x1B86B823, 0x22DF, 0x4EAE, {0x8B, 0x3C, 0x12, 0x78, 0xCE, 0x54, 0x42, 0x27}};
const GUID kEax3Listener = {0xA8FA6882, 0xB476, 0x11D3, {0xBD, 0xB9, 0x00, 0xC0, 0xF0, 0x2D, 0xDF, 0x87}};
const GUID kEax3Buffer = {0xA8FA6881, 0xB476, 0x11D3, {0xBD, 0xB9, 0x00, 0xC0, 0xF0, 0x2D, 0xDF, 0x87}};
const GUID kEax2Listener = {0x0306A6A8, 0xB224, 0x11D2, {0x99, 0xE5, 0x00, 0x00, 0xE8, 0xD8, 0xC7, 0x22}};
const GUID kEax2Buffer = {0x0306A6A7, 0xB224, 0x11D2, {0x99, 0xE5, 0x00, 0x00, 0xE8, 0xD8, 0xC7, 0x22}};

enum : unsigned {
    DS_NAME_CHARS = 48,
    DS_MAX_HARDWARE_DEFAULT = 256,
    DS_PROBE_LIMIT = 256,
    DS_PROBE_BYTES = 16,
    DS_MAX_EAX_DEFAULT = 5,
    // A card detected at level 4 or 5 is still driven at this level, with the level 3 records.
    DS_EAX_MAX_IN_USE = 3,
    DS_EAX_ALL_PARAMETERS = 1,
    DS_EAX_SLOT_ALL_PARAMETERS = 0x10001,
    DS_VERSION_INFO_MAX = 8192,
};

// The entry points are looked up with GetProcAddress, so a missing dsound.dll or export makes
// Start return false or leaves out the report, and does not keep the program from loading.
typedef HRESULT(WINAPI* DirectSoundCreate8Proc)(LPCGUID, LPDIRECTSOUND8*, LPUNKNOWN);
typedef HRESULT(WINAPI* DirectSoundEnumerateAProc)(LPDSENUMCALLBACKA, LPVOID);
typedef HRESULT(WINAPI* GetDeviceIDProc)(LPCGUID, LPGUID);

// ---- state --------------------------------------------------------------------------------

HMODULE s_dsound;
IDirectSound8* s_ds;
IDirectSoundBuffer* s_primary;
IDirectSound3DListener* s_listener;
// This hardware 3-D buffer is never played. It is kept because SetReverb reaches the listener's
// EAX properties through its property set, so it holds one hardware buffer from MakeEaxProbe until
// Shutdown or a refused reverb.
IDirectSoundBuffer8* s_probe;
IKsPropertySet* s_probeProps;
// The size put in dwSize tells DirectSound which form of the description it is reading. Start sets
// it back to the full size, and CreatePrimary may lower it to the short one.
DWORD s_descSize = sizeof(DSBUFFERDESC);
std::atomic<bool> s_failed{false};
// Compared with s_maxHardwareSounds in DuplicateSound before a hardware copy is tried.
std::atomic<unsigned> s_hardwareSounds{0};
// Counts buffers, not references: AddRefSound leaves it alone, and Release lowers it only when the
// last reference goes.
std::atomic<unsigned> s_liveBuffers{0};     // device sounds alive: dsound.dll stays while any is
unsigned s_maxHardwareSounds = DS_MAX_HARDWARE_DEFAULT;
// s_detectedEax is what the probe answered and what GetEaxLevel reports. s_eaxInUse is the level
// really written to, and it drops to 0 when a reverb is refused or the device shuts down.
unsigned s_detectedEax, s_maxEax = DS_MAX_EAX_DEFAULT, s_eaxInUse;
unsigned s_speakerMode, s_hardware2d, s_hardware3d;
bool s_forceStereo;
// The two scales multiply a sound's distance in PlaySound. With the defaults a sound without its
// own distance gets a minimum of 600 * 0.15 = 90 units and a maximum of 600 * 15 = 9000.
float s_minScale = 0.15f, s_maxScale = 15.0f, s_defaultDistance = 600.0f, s_rolloff = 1.0f;
char s_name[DS_NAME_CHARS] = "Unknown Device";
char s_vendor[DS_NAME_CHARS] = "Unknown Vendor";
int s_deviceCount;
// Set before WriteReport runs, so a fault inside the report does not make the next Initialize try
// it again.
bool s_reportWritten;
// Never set back, not even by ClearFailure: once two commits have faulted, each further fault
// marks the device failed again at once.
unsigned s_commitExceptions;
// Windows 95, 98 and Me have no wide file functions.
const bool s_narrowFiles = (GetVersion() & 0x80000000u) != 0;
std::atomic<DsDevStepHook> s_stepHook{nullptr};

// The target must hold DS_NAME_CHARS. Longer text is cut to 47 characters, and the terminator is
// always written.
void CopyName(char* to, const char* from) {
    const size_t n = strnlen(from, DS_NAME_CHARS - 1);
    memcpy(to, from, n);
    to[n] = 0;
}

// Clearing the pointer along with the reference lets Shutdown run twice, or after a Start that
// stopped half way: what is already null is passed over.
template <class T>
void ReleaseRef(T** object) {
    if (*object) {
        (*object)->Release();
        *object = nullptr;
    }
}

// Only a missing driver counts as a failure of the whole device. Other errors, such as a card with
// no buffers left, concern one sound and leave the flag as it is.
void NoteResult(HRESULT hr) {
    if (hr == DSERR_NODRIVER)
        s_failed.store(true);
}

void RunStepHook(unsigned step) {
    // The hook is loaded once into a local, so a hook taken away by another thread between the
    // test and the call cannot turn into a call through null.
    if (DsDevStepHook hook = s_stepHook.load())
        hook(step);
}

// The handle is the interface pointer itself, so a null handle comes out as a null buffer, which
// callers test for before use.
IDirectSoundBuffer8* AsBuffer(SndDevSound sound) {
    return static_cast<IDirectSoundBuffer8*>(sound);
}

// Asks the buffer where it really lives. A buffer whose capabilities cannot be read counts as
// software.
bool IsHardware(IDirectSoundBuffer8* buffer) {
    DSBCAPS caps;
    memset(&caps, 0, sizeof(caps));
    caps.dwSize = sizeof(caps);
    return SUCCEEDED(buffer->GetCaps(&caps)) && (caps.dwFlags & DSBCAPS_LOCHARDWARE);
}

// ---- EAX ----------------------------------------------------------------------------------

bool Supported(const GUID& set, ULONG id) {
    ULONG support = 0;
    return SUCCEEDED(s_probeProps->QuerySupport(set, id, &support)) && (support & 3) == 3;
}

// A level counts only when the context, all four effect slots and the source answer. One missing
// slot makes DetectEax go on to the next level down.
bool SupportsLevel(const GUID& context, const GUID* slots, const GUID& source) {
    if (!Supported(context, DS_EAX_ALL_PARAMETERS))
        return false;
    for (int i = 0; i < 4; ++i)
        if (!Supported(slots[i], DS_EAX_SLOT_ALL_PARAMETERS))
            return false;
    return Supported(source, DS_EAX_ALL_PARAMETERS);
}

// Asks from the highest level down and returns the first that answers completely. Levels above
// s_maxEax are not asked for, so with a limit of 3 a level 5 card reports 3, and with a limit
// below 2 the result is 0.
unsigned DetectEax() {
    if (!s_probeProps)
        return 0;
    if (s_maxEax >= 5 && SupportsLevel(kEax5Context, kEax5Slots, kEax5Source))
        return 5;
    if (s_maxEax >= 4 && SupportsLevel(kEax4Context, kEax4Slots, kEax4Source))
        return 4;
    if (s_maxEax >= 3 && Supported(kEax3Listener, DS_EAX_ALL_PARAMETERS) && Supported(kEax3Buffer, DS_EAX_ALL_PARAMETERS))
        return 3;
    if (s_maxEax >= 2 && Supported(kEax2Listener, DS_EAX_ALL_PARAMETERS) && Supported(kEax2Buffer, DS_EAX_ALL_PARAMETERS))
        return 2;
    return 0;
}

// ---- buffers ------------------------------------------------------------------------------

WAVEFORMATEX Pcm16(WORD channels) {
    WAVEFORMATEX format;
    memset(&format, 0, sizeof(format));
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.nSamplesPerSec = 44100;
    format.wBitsPerSample = 16;
    // The alignment and byte rate must agree with the channels and sample size or DirectSound
    // refuses the format. Two channels give 4 bytes a frame and 44100 * 4 = 176400 bytes a second.
    format.nBlockAlign = (WORD)(channels * 2);
    format.nAvgBytesPerSec = 44100u * format.nBlockAlign;
    return format;
}

// The description keeps the format pointer, not a copy, so the format has to stay alive until the
// buffer has been made. With the short description size, guid3DAlgorithm lies past the end of what
// DirectSound reads and has no effect.
DSBUFFERDESC Description(DWORD flags, DWORD bytes, WAVEFORMATEX* format, const GUID& algorithm) {
    DSBUFFERDESC desc;
    memset(&desc, 0, sizeof(desc));
    desc.dwSize = s_descSize;
    desc.dwFlags = flags;
    desc.dwBufferBytes = bytes;
    desc.lpwfxFormat = format;
    desc.guid3DAlgorithm = algorithm;
    return desc;
}

// A buffer and its IDirectSoundBuffer8 (the first interface released).
HRESULT CreateBuffer8(DSBUFFERDESC* desc, IDirectSoundBuffer8** out) {
    *out = nullptr;
    IDirectSoundBuffer* buffer = nullptr;
    HRESULT hr = s_ds->CreateSoundBuffer(desc, &buffer, nullptr);
    if (FAILED(hr))
        return hr;
    // QueryInterface adds a reference of its own, so releasing the first interface leaves exactly
    // one, which the caller owns. If the query fails, the same release destroys the buffer.
    hr = buffer->QueryInterface(kIID_IDirectSoundBuffer8, (void**)out);
    buffer->Release();
    if (FAILED(hr))
        *out = nullptr;
    return hr;
}

// The primary buffer, asking again with the short description when the
// DirectSound 8 one is refused.
HRESULT CreatePrimary(DWORD flags) {
    DSBUFFERDESC desc = Description(flags, 0, nullptr, kAlgDefault);
    HRESULT hr = s_ds->CreateSoundBuffer(&desc, &s_primary, nullptr);
    // The retry is made only when the refused description was the full one, since asking again
    // with the same short size would bring the same answer. s_descSize changes only after the
    // short form has worked, so a refusal for another reason leaves it at full size.
    if (FAILED(hr) && desc.dwSize == sizeof(DSBUFFERDESC)) {
        desc.dwSize = sizeof(DSBUFFERDESC1);
        hr = s_ds->CreateSoundBuffer(&desc, &s_primary, nullptr);
        if (SUCCEEDED(hr))
            s_descSize = sizeof(DSBUFFERDESC1);
    }
    if (FAILED(hr))
        s_primary = nullptr;
    return hr;
}

// Counts by making buffers until the card refuses or DS_PROBE_LIMIT is reached, then releases them
// all. DSBCAPS_LOCHARDWARE makes creation fail instead of falling back to software, and that
// failure ends the count. When both kinds are asked for, the 3-D kind is the one counted.
unsigned ProbeHardwareVoices(bool check3D, bool check2D) {
    if (!(check3D || check2D)) {
        AssertFail("check3D || check2D", __FILE__, __LINE__);
        return 0;
    }
    WAVEFORMATEX format = Pcm16(1);
    DWORD flags = DSBCAPS_LOCHARDWARE | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLVOLUME | DSBCAPS_GETCURRENTPOSITION2;
    // DirectSound does not allow pan control and 3-D control on the same buffer, so the two kinds
    // are probed separately.
    flags |= check3D ? DSBCAPS_CTRL3D : DSBCAPS_CTRLPAN;
    IDirectSoundBuffer8* made[DS_PROBE_LIMIT];
    unsigned count = 0;
    while (count < DS_PROBE_LIMIT) {
        DSBUFFERDESC desc = Description(flags, DS_PROBE_BYTES, &format, kAlgDefault);
        if (FAILED(CreateBuffer8(&desc, &made[count])))
            break;
        ++count;
    }
    // The buffers must all be held until the count is done: releasing each one straight away would
    // free its voice and the loop would run to the limit on any card with a single one.
    for (unsigned i = 0; i < count; ++i)
        made[i]->Release();
    return count;
}

// Leaves s_probe and s_probeProps either both set or both null. Null is an ordinary result, for
// instance without a hardware 3-D buffer, and DetectEax then reports 0.
void MakeEaxProbe() {
    WAVEFORMATEX format = Pcm16(1);
    DSBUFFERDESC desc = Description(DSBCAPS_LOCHARDWARE | DSBCAPS_CTRL3D, DS_PROBE_BYTES, &format, kAlgDefault);
    // The probe asks with the full description even when s_descSize has fallen back to the short
    // one. If DirectSound refuses it, the device runs without EAX.
    desc.dwSize = sizeof(DSBUFFERDESC);
    if (FAILED(CreateBuffer8(&desc, &s_probe)))
        return;
    if (FAILED(s_probe->QueryInterface(kIID_IKsPropertySet, (void**)&s_probeProps))) {
        s_probeProps = nullptr;
        ReleaseRef(&s_probe);
    }
}

// ---- the driver report --------------------------------------------------------------------

struct ReportScan {
    std::string text;
    GUID playback;
    bool havePlayback;
};

// Declared apart from its definition to carry the attribute, which lets the compiler check the
// arguments against the format string.
void Appendf(std::string* text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Appendf(std::string* text, const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    // One call adds at most 511 characters. Longer text is cut, since vsnprintf never writes past
    // the buffer and always terminates it.
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    *text += line;
}

// The version information of the driver file, or empty.
std::string DriverVersionInfo(const char* module) {
    char system[MAX_PATH];
    UINT chars = GetSystemDirectoryA(system, MAX_PATH);
    if (!chars || chars >= MAX_PATH)
        return std::string();
    char path[MAX_PATH];
    // snprintf returns the length it wanted, so a result as large as the buffer means the path was
    // cut, and a cut path would name another file.
    const int n = snprintf(path, sizeof(path), "%s\\drivers\\%s", system, module);
    if (n <= 0 || n >= (int)sizeof(path))
        return std::string();
    DWORD handle = 0, size;
    std::string block;
    if (s_narrowFiles) {
        size = GetFileVersionInfoSizeA(path, &handle);
        if (!size || size > DS_VERSION_INFO_MAX)
            return std::string();
        block.resize(size);
        if (!GetFileVersionInfoA(path, 0, size, &block[0]))
            return std::string();
    } else {
        wchar_t wide[MAX_PATH];
        if (!MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH))
            return std::string();
        size = GetFileVersionInfoSizeW(wide, &handle);
        if (!size || size > DS_VERSION_INFO_MAX)
            return std::string();
        block.resize(size);
        if (!GetFileVersionInfoW(wide, 0, size, &block[0]))
            return std::string();
    }
    return block;
}

// Works in steps, each adding what it could find. Without version information nothing is written.
// Without an English string table the module, the version and s_name are there, while s_vendor
// stays at Unknown Vendor.
void DescribeDriver(ReportScan* scan, const char* description, const char* module) {
    std::string block = DriverVersionInfo(module);
    if (block.empty())
        return;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT bytes = 0;
    if (!VerQueryValueA(&block[0], "\\", (void**)&fixed, &bytes) || !fixed || bytes < sizeof(VS_FIXEDFILEINFO))
        return;
    // Each version half packs two 16-bit numbers: an MS half of 0x00050001 reads as 5.1.
    Appendf(&scan->text, "Description  = %s\r\nModule       = %s\r\nVersion (MS) = 0x%08x\r\nVersion (LS) = 0x%08x\r\n",
            description, module, (unsigned)fixed->dwFileVersionMS, (unsigned)fixed->dwFileVersionLS);
    CopyName(s_name, description);
    WORD* translation = nullptr;
    if (!VerQueryValueA(&block[0], "\\VarFileInfo\\Translation", (void**)&translation, &bytes) || !translation)
        return;
    bool english = false;
    // The table is a run of word pairs, language then code page. Counting i + 1 against the whole
    // words keeps a half pair at the end from being read: 4 bytes are 2 words and give one pass.
    for (UINT i = 0; i + 1 < bytes / sizeof(WORD); i += 2)
        english = english || (translation[i] == 1033 && translation[i + 1] == 1200);
    char* company = nullptr;
    // 040904b0 is the pair tested above in hexadecimal: 1033 is 0x0409 and 1200 is 0x04b0. A
    // driver with strings in other languages only keeps the unknown vendor.
    if (!english || !VerQueryValueA(&block[0], "\\StringFileInfo\\040904b0\\CompanyName", (void**)&company, &bytes) ||
        !company || !bytes)
        return;
    // The length is bounded by what VerQueryValueA reported, so the text need not be terminated
    // inside the block.
    std::string vendor(company, strnlen(company, bytes));
    Appendf(&scan->text, "Company      = %s\r\n", vendor.c_str());
    CopyName(s_vendor, vendor.c_str());
}

BOOL CALLBACK EnumerateDriver(LPGUID guid, LPCSTR description, LPCSTR module, LPVOID context) {
    ReportScan* scan = (ReportScan*)context;
    // DirectSound lists the primary driver first with a null GUID, as an alias of one of the real
    // devices. Skipping it keeps it out of s_deviceCount.
    if (!guid || !description || !module || !scan)
        return TRUE;
    ++s_deviceCount;
    if (scan->havePlayback && IsEqualGUID(*guid, scan->playback))
        DescribeDriver(scan, description, module);
    // TRUE keeps the enumeration going after the playback device has been found, so that the
    // device count is complete.
    return TRUE;
}

// Must run after the voice probes and DetectEax, whose results it prints. The names are reset
// first because DescribeDriver replaces them only when it finds better ones.
void WriteReport() {
    CopyName(s_name, "Unknown Device");
    CopyName(s_vendor, "Unknown Vendor");
    auto enumerate = (DirectSoundEnumerateAProc)(void*)GetProcAddress(s_dsound, "DirectSoundEnumerateA");
    auto deviceId = (GetDeviceIDProc)(void*)GetProcAddress(s_dsound, "GetDeviceID");
    if (!enumerate)
        return;
    ReportScan scan;
    scan.text.reserve(256);
    // The default playback GUID is a role, not a device. GetDeviceID turns it into the GUID of the
    // real device, which is what the enumeration hands out. Without that export the report still
    // carries the channel counts but no driver lines.
    scan.havePlayback = deviceId && SUCCEEDED(deviceId(&kDefaultPlayback, &scan.playback));
    if (FAILED(enumerate(EnumerateDriver, &scan)))
        return;
    Appendf(&scan.text, "3D channels  = %i\r\n2D channels  = %i\r\nEAX support  = %s\r\nDevice count = %i\r\n",
            (int)s_hardware3d, (int)s_hardware2d, SndDevEaxLevelName(s_detectedEax), s_deviceCount);
    CrashTextSection("DirectSound Device Info", scan.text.c_str());
}

// ---- initialisation -----------------------------------------------------------------------

bool Start() {
    s_deviceCount = 0;
    s_hardwareSounds.store(0);
    RunStepHook(DS_DEV_STEP_INITIALIZE);
    HWND window = SoundGetWindow();
    if (!window)
        return false;
    // The library may still be loaded from an earlier run, because Shutdown keeps it while sounds
    // are alive. That handle is used again and no second load reference is taken.
    if (!s_dsound)
        s_dsound = LoadLibraryA("dsound.dll");
    if (!s_dsound)
        return false;
    auto create = (DirectSoundCreate8Proc)(void*)GetProcAddress(s_dsound, "DirectSoundCreate8");
    if (!create)
        return false;
    HRESULT hr = create(nullptr, &s_ds, nullptr);
    if (FAILED(hr) || !s_ds) {
        s_ds = nullptr;
        LogMsg(LOG_SEVERITY_WARNING, "DsDev: DirectSoundCreate8 failed %#lx", (unsigned long)hr);
        return false;
    }
    s_descSize = sizeof(DSBUFFERDESC);

    DWORD config = 0;
    // Stereo stands for every setup not listed below, and also for a card that does not answer.
    // The macro strips the speaker geometry from the high part of the value, which would otherwise
    // keep the cases from matching.
    s_speakerMode = SND_SPEAKERS_STEREO;
    if (SUCCEEDED(s_ds->GetSpeakerConfig(&config))) {
        switch (DSSPEAKER_CONFIG(config)) {
        case DSSPEAKER_QUAD: s_speakerMode = SND_SPEAKERS_QUAD; break;
        case DSSPEAKER_SURROUND: s_speakerMode = SND_SPEAKERS_SURROUND; break;
        case DSSPEAKER_5POINT1: s_speakerMode = SND_SPEAKERS_5_1; break;
        case DSSPEAKER_7POINT1: s_speakerMode = SND_SPEAKERS_7_1; break;
        default: break;
        }
    }
    // The setup is read before it is forced, so GetSpeakerMode goes on reporting what the user had
    // configured.
    if (s_forceStereo)
        s_ds->SetSpeakerConfig(DSSPEAKER_STEREO);

    // The cooperative level has to be set before buffers are played. Priority level is tried first
    // because only it permits setting the primary buffer's format further down.
    const bool priority = SUCCEEDED(s_ds->SetCooperativeLevel(window, DSSCL_PRIORITY));
    if (!priority)
        s_ds->SetCooperativeLevel(window, DSSCL_NORMAL);

    // Without 3-D control the primary buffer has no listener. The device still starts then, and
    // s_listener stays null, which makes CreateSound, PlaySound and UpdateListener leave out the
    // 3-D part.
    if (FAILED(CreatePrimary(DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D))) {
        hr = CreatePrimary(DSBCAPS_PRIMARYBUFFER);
        if (FAILED(hr)) {
            LogMsg(LOG_SEVERITY_WARNING, "DsDev: no primary buffer %#lx", (unsigned long)hr);
            return false;
        }
    } else if (FAILED(s_primary->QueryInterface(kIID_IDirectSound3DListener, (void**)&s_listener))) {
        s_listener = nullptr;
    }
    if (s_listener) {
        // One world unit is 0.0254 metres, an inch, so the default distance of 600 units is 15.24
        // metres. Both settings are deferred and take effect at the first commit in
        // UpdateListener.
        s_listener->SetDistanceFactor(0.0254f, DS3D_DEFERRED);
        s_listener->SetRolloffFactor(s_rolloff, DS3D_DEFERRED);
    }
    if (priority) {
        WAVEFORMATEX format = Pcm16(2);
        s_primary->SetFormat(&format);
    }
    // A primary buffer can only be played looping. Keeping it running keeps the mixer going
    // between sounds.
    s_primary->Play(0, 0, DSBPLAY_LOOPING);

    // The voices are counted before the EAX probe is made, since the probe keeps one hardware
    // buffer and the counts would come out one short.
    s_hardware3d = ProbeHardwareVoices(true, false);
    s_hardware2d = ProbeHardwareVoices(false, true);
    MakeEaxProbe();
    s_detectedEax = DetectEax();
    if (!s_reportWritten) {
        s_reportWritten = true;
        WriteReport();
    }
    // The smallest of the detected level, the allowed level and DS_EAX_MAX_IN_USE wins: detected 5
    // with a limit of 5 gives 3, detected 2 stays 2.
    s_eaxInUse = s_detectedEax;
    if (s_eaxInUse > s_maxEax)
        s_eaxInUse = s_maxEax;
    if (s_eaxInUse > DS_EAX_MAX_IN_USE)
        s_eaxInUse = DS_EAX_MAX_IN_USE;
    return true;
}

// The guard calls a function that returns nothing, so the result travels through this record. It
// starts out false and stays so if Start never reaches its end.
struct StartCall {
    bool started;
};

void StartGuarded(void* arg) {
    ((StartCall*)arg)->started = Start();
}

void CommitGuarded(void*) {
    // The hook runs inside the guard, as the one in Start does, so a fault raised by the hook
    // takes the same path as a fault in DirectSound. UpdateListener has already made sure that
    // s_listener is set.
    RunStepHook(DS_DEV_STEP_COMMIT);
    s_listener->CommitDeferredSettings();
}

// ---- the device ---------------------------------------------------------------------------

class CDsDev : public ISoundDevice {
public:
    void AddRefSound(SndDevSound sound) override {
        IDirectSoundBuffer8* dsb = AsBuffer(sound);
        if (!dsb) {
            AssertFail("dsb", __FILE__, __LINE__);
            return;
        }
        dsb->AddRef();
    }

    // Returns a buffer with one reference, owned by the caller, or null. Control flags are fixed
    // at creation: a sound made without SND_FLAG_PITCH or SND_FLAG_PAN later has its SetFrequency
    // or SetPan refused by DirectSound.
    SndDevSound CreateSound(unsigned flags, const WAVEFORMATEX* format, unsigned bytes, const void* data) override {
        if (!s_ds || !format)
            return nullptr;
        DWORD dsFlags = DSBCAPS_CTRLVOLUME;
        bool software;
        if (flags & SND_FLAG_STREAMING) {
            // Mode 0 puts streams in hardware and every other mode in software. The location is
            // demanded, so in mode 0 a card without a free voice makes creation fail.
            software = SoundGetHardwareMode() != 0;
            // Global focus keeps the sound audible when another window is in front. The position
            // flag asks for the accurate play cursor, on which the polling through GetPlayPosition
            // depends.
            dsFlags |= DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2 |
                       (software ? DSBCAPS_LOCSOFTWARE : DSBCAPS_LOCHARDWARE);
        } else {
            software = true;
            dsFlags |= DSBCAPS_GLOBALFOCUS | DSBCAPS_LOCSOFTWARE;
        }
        if (flags & SND_FLAG_PITCH)
            dsFlags |= DSBCAPS_CTRLFREQUENCY;
        GUID algorithm = kAlgDefault;
        // 3-D goes before pan because a buffer cannot have both. A 3-D sound on a device without a
        // listener becomes a plain one, with pan if that was asked for.
        if ((flags & SND_FLAG_3D) && s_listener) {
            dsFlags |= DSBCAPS_CTRL3D | DSBCAPS_MUTE3DATMAXDISTANCE;
            // The algorithm matters only to buffers mixed in software. At quality 2 or lower they
            // do without virtualization, the cheapest way of placing them.
            if (software && SoundGetQuality() <= 2)
                algorithm = kAlgNoVirtualization;
        } else if (flags & SND_FLAG_PAN) {
            dsFlags |= DSBCAPS_CTRLPAN;
        }
        // The description wants a pointer it could write through, while the caller's format is
        // const, so a local copy is handed over.
        WAVEFORMATEX wave = *format;
        DSBUFFERDESC desc = Description(dsFlags, bytes, &wave, algorithm);
        IDirectSoundBuffer8* dsb = nullptr;
        HRESULT hr = CreateBuffer8(&desc, &dsb);
        if (FAILED(hr) || !dsb) {
            NoteResult(hr);
            LogMsg(LOG_SEVERITY_WARNING, "DsDevice::CreateSound() failed %#lx", (unsigned long)hr);
            return nullptr;
        }
        // Counted before the data is filled in, because Release, which the lock failure below goes
        // through, takes one off again.
        s_liveBuffers.fetch_add(1);
        if (data) {
            void* p1 = nullptr;
            DWORD n1 = 0;
            // A lock from offset 0 over the whole buffer cannot wrap round, so the second region
            // is not asked for. Without data the buffer is left unfilled, for the caller to write
            // through LockSound.
            hr = dsb->Lock(0, bytes, &p1, &n1, nullptr, nullptr, 0);
            if (FAILED(hr)) {
                LogMsg(LOG_SEVERITY_WARNING, "DsDev::CreateSound() lock failed %#lx", (unsigned long)hr);
                Release(dsb);
                return nullptr;
            }
            memcpy(p1, data, n1 < bytes ? n1 : bytes);
            hr = dsb->Unlock(p1, n1, nullptr, 0);
            if (FAILED(hr))
                LogMsg(0, "DsDev::CreateSound() unlock failed %#lx", (unsigned long)hr);
        }
        if (IsHardware(dsb))
            s_hardwareSounds.fetch_add(1);
        return dsb;
    }

    // The objects go before the library, since their Release code lives in dsound.dll. The device
    // name, voice counts and detected EAX level stay readable afterwards, and the limits set by
    // the caller hold for the next Initialize.
    void Shutdown() override {
        ReleaseRef(&s_probe);
        ReleaseRef(&s_probeProps);
        ReleaseRef(&s_listener);
        ReleaseRef(&s_primary);
        ReleaseRef(&s_ds);
        s_eaxInUse = 0;
        // A buffer kept past the shutdown keeps the library.
        if (s_dsound && !s_liveBuffers.load()) {
            FreeLibrary(s_dsound);
            s_dsound = nullptr;
        }
    }

    // Makes the playing instance of a sample, with one reference owned by the caller. Unlike a
    // hardware copy, a software duplicate shares the sample's memory, so writing into one changes
    // what all of them play.
    SndDevSound DuplicateSound(SndDevSound sound) override {
        IDirectSoundBuffer8* old_dsb = AsBuffer(sound);
        if (!old_dsb) {
            AssertFail("old_dsb", __FILE__, __LINE__);
            return nullptr;
        }
        if (!s_ds)
            return nullptr;
        DSBCAPS caps;
        memset(&caps, 0, sizeof(caps));
        caps.dwSize = sizeof(caps);
        if (FAILED(old_dsb->GetCaps(&caps)))
            return nullptr;
        const int mode = SoundGetHardwareMode();
        // Mode 0 wants hardware for everything, mode 1 for 3-D sounds only, and any other mode
        // goes straight to the software duplicate.
        if ((mode == 0 || (mode == 1 && (caps.dwFlags & DSBCAPS_CTRL3D))) &&
            s_hardwareSounds.load() < s_maxHardwareSounds) {
            if (IDirectSoundBuffer8* copy = HardwareCopy(old_dsb, caps))
                return copy;
        }
        // Mode 0 accepts no software instance, so a full card means that the sound is not played.
        if (mode == 0)
            return nullptr;
        IDirectSoundBuffer* duplicate = nullptr;
        HRESULT hr = s_ds->DuplicateSoundBuffer((IDirectSoundBuffer*)old_dsb, &duplicate);
        if (FAILED(hr) || !duplicate) {
            NoteResult(hr);
            return nullptr;
        }
        IDirectSoundBuffer8* dsb = nullptr;
        // DuplicateSoundBuffer hands out the older interface. As in CreateBuffer8, the version 8
        // one is taken and the first released, leaving one reference.
        hr = duplicate->QueryInterface(kIID_IDirectSoundBuffer8, (void**)&dsb);
        duplicate->Release();
        if (FAILED(hr) || !dsb) {
            NoteResult(hr);
            return nullptr;
        }
        s_liveBuffers.fetch_add(1);
        return dsb;
    }

    bool HasFailed() override { return s_failed.load(); }
    unsigned GetHardwareSoundCount() override { return s_hardwareSounds.load(); }
    const char* GetDeviceName() override { return s_name; }
    unsigned GetEaxLevel() override { return s_detectedEax; }
    unsigned GetHardware2dVoices() override { return s_hardware2d; }
    unsigned GetHardware3dVoices() override { return s_hardware3d; }

    // Gives the play cursor as a byte offset from the start of the buffer. On failure the caller's
    // value is left untouched.
    bool GetPlayPosition(SndDevSound sound, unsigned* offset) override {
        IDirectSoundBuffer8* dsb = AsBuffer(sound);
        if (!dsb || !offset)
            return false;
        DWORD play = 0;
        if (FAILED(dsb->GetCurrentPosition(&play, nullptr)))
            return false;
        *offset = play;
        return true;
    }

    unsigned GetSpeakerMode() override { return s_speakerMode; }
    const char* GetVendorName() override { return s_vendor; }

    // A false return means either that Start gave up or that it faulted. Only the fault drops the
    // pointers; after an ordinary failure they are still there for Shutdown.
    bool Initialize() override {
        StartCall call = {false};
        unsigned long code = 0;
        if (!ExeGuardRun(StartGuarded, &call, &code)) {
            LogMsg(LOG_SEVERITY_WARNING, "DirectSound initialization exception caught");
            // Whatever the fault left is not to be trusted: forgotten, not
            // released.
            s_probe = nullptr;
            s_probeProps = nullptr;
            s_listener = nullptr;
            s_primary = nullptr;
            s_ds = nullptr;
            s_dsound = nullptr;
            return false;
        }
        return call.started;
    }

    // A range that runs past the end of the buffer comes back in two pieces: 300 bytes from offset
    // 900 of a 1000-byte buffer give 100 bytes in the first and 200 at the buffer's start in the
    // second. Each output may be null. The pointers and sizes must go back through UnlockSound.
    bool LockSound(SndDevSound sound, unsigned offset, unsigned bytes, void** ptr1, unsigned* bytes1, void** ptr2,
                   unsigned* bytes2) override {
        IDirectSoundBuffer8* dsb = AsBuffer(sound);
        if (!dsb)
            return false;
        void* p1 = nullptr;
        void* p2 = nullptr;
        DWORD n1 = 0, n2 = 0;
        HRESULT hr = dsb->Lock(offset, bytes, &p1, &n1, &p2, &n2, 0);
        // A lost buffer can be locked again only after its memory has been restored. One retry is
        // made, and the result of that second lock decides. Restored memory no longer holds the
        // old samples.
        if (hr == DSERR_BUFFERLOST) {
            dsb->Restore();
            hr = dsb->Lock(offset, bytes, &p1, &n1, &p2, &n2, 0);
        }
        if (FAILED(hr))
            return false;
        if (ptr1)
            *ptr1 = p1;
        if (bytes1)
            *bytes1 = n1;
        if (ptr2)
            *ptr2 = p2;
        if (bytes2)
            *bytes2 = n2;
        return true;
    }

    // Sets everything up before Play, so that the sound does not begin with the volume, pan or
    // pitch of an earlier use. A failed device skips the 3-D part but still tries to play.
    void PlaySound(const SndPlayInfo* info, const WAVEFORMATEX* format, SndDevSound sound) override {
        IDirectSoundBuffer8* dsb = AsBuffer(sound);
        if (!dsb) {
            AssertFail("dsb", __FILE__, __LINE__);
            return;
        }
        if (!info)
            return;
        SetSoundVolume(sound, info->totalVolume);
        if (info->flags & SND_FLAG_PAN)
            SetSoundPan(sound, info->pan);
        if ((info->flags & SND_FLAG_PITCH) && format)
            dsb->SetFrequency((DWORD)((float)format->nSamplesPerSec * info->pitch));
        if (!s_failed.load() && (info->flags & SND_FLAG_3D) && s_listener) {
            IDirectSound3DBuffer* buffer3d = nullptr;
            if (SUCCEEDED(dsb->QueryInterface(kIID_IDirectSound3DBuffer, (void**)&buffer3d)) && buffer3d) {
                const float d = (info->flags & SND_FLAG_DISTANCE) ? info->distance : s_defaultDistance;
                // The 3-D values are deferred and take effect together at the next commit, which
                // UpdateListener makes.
                buffer3d->SetMinDistance(d * s_minScale, DS3D_DEFERRED);
                buffer3d->SetMaxDistance(d * s_maxScale, DS3D_DEFERRED);
                buffer3d->SetPosition(info->position[0], info->position[1], info->position[2], DS3D_DEFERRED);
                buffer3d->Release();
            }
        }
        NoteResult(dsb->Play(0, 0, (info->flags & SND_DEV_LOOP_MASK) ? DSBPLAY_LOOPING : 0));
    }

    bool IsSoundPlaying(SndDevSound sound) override {
        IDirectSoundBuffer8* dsb = AsBuffer(sound);
        if (!dsb) {
            AssertFail("dsb", __FILE__, __LINE__);
            return false;
        }
        DWORD status = 0;
        HRESULT hr = dsb->GetStatus(&status);
        NoteResult(hr);
        return SUCCEEDED(hr) && (status & DSBSTATUS_PLAYING);
    }

    void ReleaseSound(SndDevSound sound) override {
        IDirectSoundBuffer8* dsb = AsBuffer(sound);
        if (!dsb) {
            AssertFail("dsb", __FILE__, __LINE__);
            return;
        }
        Release(dsb);
    }

    // Read by Start, so a new limit counts from the next Initialize.
    void SetMaxEaxLevel(unsigned level) override { s_maxEax = level; }
    // Checked when DuplicateSound makes an instance. Sounds already in hardware stay there when
    // the limit is lowered.
    void SetMaxHardwareSounds(unsigned count) override { s_maxHardwareSounds = count; }
    void SetForceStereo(bool on) override { s_forceStereo = on; }

    // The rolloff reaches a live listener at once and is kept for the next Start. The scales and
    // the default distance are only read in PlaySound, so sounds already playing keep their
    // distances.
    void Set3dSettings(float rolloff, float minScale, float maxScale, float defaultDistance) override {
        s_rolloff = rolloff;
        s_minScale = minScale;
        s_maxScale = maxScale;
        s_defaultDistance = defaultDistance;
        if (s_listener)
            s_listener->SetRolloffFactor(rolloff, DS3D_IMMEDIATE);
    }

    void ClearFailure() override { s_failed.store(false); }

    // Playing a buffer that is already playing does not restart it but replaces its flags, so
    // without the looping flag it runs to its end and stops. On a stopped buffer the same call
    // would start it.
    void StopLooping(SndDevSound sound) override {
        IDirectSoundBuffer8* dsb = AsBuffer(sound);
        if (!dsb) {
            AssertFail("dsb", __FILE__, __LINE__);
            return;
        }
        dsb->Play(0, 0, 0);
    }

    void Update() override {}

    void SetSoundFrequency(SndDevSound sound, unsigned samplesPerSecond) override {
        IDirectSoundBuffer8* dsb = AsBuffer(sound);
        if (!dsb) {
            AssertFail("dsb", __FILE__, __LINE__);
            return;
        }
        dsb->SetFrequency(samplesPerSecond);
    }

    // The commit at the end also applies the deferred positions and distances that PlaySound and
    // SetSoundPosition have set since the last one, so listener and sounds move together.
    void UpdateListener(const float position[3], const float facing[3]) override {
        if (!s_listener)
            return;
        s_listener->SetPosition(position[0], position[1], position[2], DS3D_DEFERRED);
        // The second vector is the listener's top, fixed at negative z whichever way the listener
        // faces.
        s_listener->SetOrientation(facing[0], facing[1], facing[2], 0.0f, 0.0f, -1.0f, DS3D_DEFERRED);
        unsigned long code = 0;
        if (ExeGuardRun(CommitGuarded, nullptr, &code))
            return;
        LogMsg(LOG_SEVERITY_WARNING, "DirectSound initialization exception caught");
        // The first fault is only logged and the device goes on. The second sets the flag that
        // HasFailed reports.
        if (++s_commitExceptions >= 2) {
            s_failed.store(true);
            LogMsg(LOG_SEVERITY_WARNING, "DsDevice::UpdateListener(): Unhandled exception in CommitDeferredSettings().");
        }
    }

    // The environment belongs to the listener, but EAX is reached through a buffer's property set,
    // so the probe buffer stands in for it.
    void SetReverb(const SndReverbProps* props) override {
        if (!props || !s_listener || !s_probeProps || !s_eaxInUse)
            return;
        HRESULT hr;
        if (s_eaxInUse >= 3) {
            DsEax3Listener record;
            DsEaxBuildListener3(*props, &record);
            hr = s_probeProps->Set(kEax3Listener, DS_EAX_ALL_PARAMETERS, nullptr, 0, &record, sizeof(record));
        } else {
            DsEax2Listener record;
            DsEaxBuildListener2(*props, &record);
            hr = s_probeProps->Set(kEax2Listener, DS_EAX_ALL_PARAMETERS, nullptr, 0, &record, sizeof(record));
        }
        if (FAILED(hr)) {
            // A refused write turns EAX off until the next Initialize. With s_eaxInUse at 0,
            // SetSoundReverb stops as well, while GetEaxLevel goes on giving the detected level.
            ReleaseRef(&s_probeProps);
            ReleaseRef(&s_probe);
            s_eaxInUse = 0;
        }
    }

    void SetSoundPan(SndDevSound sound, float pan) override {
        IDirectSoundBuffer8* dsb = AsBuffer(sound);
        if (!dsb) {
            AssertFail("dsb", __FILE__, __LINE__);
            return;
        }
        // A pan of 1 becomes 10000, DirectSound's limit to the right, -1 becomes -10000 and 0.25
        // becomes 2500.
        dsb->SetPan((LONG)(pan * 20000.0f * 0.5f));
    }

    // Takes effect at the next commit in UpdateListener. Without a listener the sound was made
    // without 3-D control and there is nothing to place.
    void SetSoundPosition(SndDevSound sound, const float position[3]) override {
        IDirectSoundBuffer8* dsb = AsBuffer(sound);
        if (!dsb) {
            AssertFail("dsb", __FILE__, __LINE__);
            return;
        }
        if (!s_listener)
            return;
        IDirectSound3DBuffer* buffer3d = nullptr;
        if (FAILED(dsb->QueryInterface(kIID_IDirectSound3DBuffer, (void**)&buffer3d)) || !buffer3d)
            return;
        buffer3d->SetPosition(position[0], position[1], position[2], DS3D_DEFERRED);
        buffer3d->Release();
    }

    void SetSoundReverb(SndDevSound sound, const SndSoundReverbProps* props) override {
        IDirectSoundBuffer8* dsb = AsBuffer(sound);
        if (!dsb || !props || !s_eaxInUse)
            return;
        DSBCAPS caps;
        memset(&caps, 0, sizeof(caps));
        caps.dwSize = sizeof(caps);
        // Both bits must be set, since EAX source properties exist only on 3-D buffers in
        // hardware. Software duplicates are passed over without a message.
        if (FAILED(dsb->GetCaps(&caps)) || (caps.dwFlags & (DSBCAPS_CTRL3D | DSBCAPS_LOCHARDWARE)) !=
                                                (DSBCAPS_CTRL3D | DSBCAPS_LOCHARDWARE))
            return;
        IKsPropertySet* set = nullptr;
        if (FAILED(dsb->QueryInterface(kIID_IKsPropertySet, (void**)&set)) || !set)
            return;
        if (s_eaxInUse >= 3) {
            DsEax3Buffer record;
            DsEaxBuildBuffer3(*props, &record);
            set->Set(kEax3Buffer, DS_EAX_ALL_PARAMETERS, nullptr, 0, &record, sizeof(record));
        } else {
            DsEax2Buffer record;
            DsEaxBuildBuffer2(*props, &record);
            set->Set(kEax2Buffer, DS_EAX_ALL_PARAMETERS, nullptr, 0, &record, sizeof(record));
        }
        set->Release();
    }

    void SetSoundVolume(SndDevSound sound, int millibels) override {
        IDirectSoundBuffer8* dsb = AsBuffer(sound);
        if (!dsb) {
            AssertFail("dsb", __FILE__, __LINE__);
            return;
        }
        // DirectSound volumes are hundredths of a decibel from 0 down to -10000 and cannot
        // amplify. Too loud is reported as a caller's error, while too quiet is simply held at
        // silence.
        if (millibels > DSBVOLUME_MAX) {
            AssertFail("volume <= DSBVOLUME_MAX", __FILE__, __LINE__);
            millibels = DSBVOLUME_MAX;
        }
        dsb->SetVolume(millibels < DSBVOLUME_MIN ? DSBVOLUME_MIN : millibels);
    }

    void UnlockSound(SndDevSound sound, void* ptr1, unsigned bytes1, void* ptr2, unsigned bytes2) override {
        IDirectSoundBuffer8* dsb = AsBuffer(sound);
        if (!dsb) {
            AssertFail("dsb", __FILE__, __LINE__);
            return;
        }
        dsb->Unlock(ptr1, bytes1, ptr2, bytes2);
    }

private:
    // The location is asked for before the reference is given up, because the buffer may be gone
    // afterwards. While other references remain, the counts do not change.
    static void Release(IDirectSoundBuffer8* dsb) {
        const bool hardware = IsHardware(dsb);
        if (dsb->Release())
            return;
        s_liveBuffers.fetch_sub(1);
        if (hardware)
            s_hardwareSounds.fetch_sub(1);
    }

    // A buffer in sound-card memory holding a copy of the sample, or null.
    static IDirectSoundBuffer8* HardwareCopy(IDirectSoundBuffer8* old_dsb, const DSBCAPS& caps) {
        WAVEFORMATEX format;
        memset(&format, 0, sizeof(format));
        if (FAILED(old_dsb->GetFormat(&format, sizeof(format), nullptr)))
            return nullptr;
        DSBUFFERDESC desc =
            Description((caps.dwFlags & ~DSBCAPS_LOCSOFTWARE) | DSBCAPS_LOCHARDWARE, caps.dwBufferBytes, &format,
                        kAlgDefault);
        IDirectSoundBuffer8* copy = nullptr;
        if (FAILED(CreateBuffer8(&desc, &copy)) || !copy)
            return nullptr;
        // Counted before the locks, because the failure paths below go through Release, which
        // takes one off.
        s_liveBuffers.fetch_add(1);
        void* to = nullptr;
        DWORD toBytes = 0;
        HRESULT hr = copy->Lock(0, caps.dwBufferBytes, &to, &toBytes, nullptr, nullptr, 0);
        if (FAILED(hr)) {
            LogMsg(0, "DsDev::DsLock() failed %#lx", (unsigned long)hr);
            Release(copy);
            return nullptr;
        }
        void* from = nullptr;
        DWORD fromBytes = 0;
        hr = old_dsb->Lock(0, caps.dwBufferBytes, &from, &fromBytes, nullptr, nullptr, 0);
        if (FAILED(hr)) {
            LogMsg(0, "DsDev::DsLock() failed %#lx", (unsigned long)hr);
            // The copy is still locked here and has to be unlocked before it is given up.
            copy->Unlock(to, toBytes, nullptr, 0);
            Release(copy);
            return nullptr;
        }
        memcpy(to, from, fromBytes < toBytes ? fromBytes : toBytes);
        if (FAILED(hr = copy->Unlock(to, toBytes, nullptr, 0)))
            LogMsg(0, "DsUnlock failed %#lx", (unsigned long)hr);
        if (FAILED(hr = old_dsb->Unlock(from, fromBytes, nullptr, 0)))
            LogMsg(0, "DsUnlock failed %#lx", (unsigned long)hr);
        s_hardwareSounds.fetch_add(1);
        return copy;
    }
};

// The object has no data members. All state is in the variables at the top of this namespace, so a
// second object would share the same device.
CDsDev s_dsDev;

}  // namespace

ISoundDevice* DsDevGet() {
    return &s_dsDev;
}

// ---- EAX records ----------------------------------------------------------------------------

void DsEaxBuildListener2(const SndReverbProps& p, DsEax2Listener* out) {
    out->room = p.room;
    out->roomHF = p.roomHF;
    out->roomRolloff = p.roomRolloff;
    out->decayTime = p.decayTime;
    out->decayHFRatio = p.decayHFRatio;
    out->reflections = p.reflections;
    out->reflectionsDelay = p.reflectionsDelay;
    out->reverb = p.reverb;
    out->reverbDelay = p.reverbDelay;
    // The environment number and its size are constants here and in the level 3 builder. The
    // character of the reverb comes from the single values taken from p.
    out->environment = 0;
    out->environmentSize = 7.5f;
    out->environmentDiffusion = p.diffusion;
    out->airAbsorptionHF = p.airAbsorptionHF;
    out->flags = 0x20;
}

void DsEaxBuildListener3(const SndReverbProps& p, DsEax3Listener* out) {
    out->environment = 0;
    out->environmentSize = 7.5f;
    out->environmentDiffusion = p.diffusion;
    out->room = p.room;
    out->roomHF = p.roomHF;
    out->roomLF = p.roomLF;
    out->decayTime = p.decayTime;
    out->decayHFRatio = p.decayHFRatio;
    out->decayLFRatio = p.decayLFRatio;
    out->reflections = p.reflections;
    out->reflectionsDelay = p.reflectionsDelay;
    out->reverb = p.reverb;
    out->reverbDelay = p.reverbDelay;
    // The pans are vectors of three components and are copied one by one.
    for (int i = 0; i < 3; ++i) {
        out->reflectionsPan[i] = p.reflectionsPan[i];
        out->reverbPan[i] = p.reverbPan[i];
    }
    out->echoTime = p.echoTime;
    out->echoDepth = p.echoDepth;
    out->modulationTime = p.modulationTime;
    out->modulationDepth = p.modulationDepth;
    out->airAbsorptionHF = p.airAbsorptionHF;
    out->hfReference = 5000.0f;
    out->lfReference = 250.0f;
    out->roomRolloff = p.roomRolloff;
    out->flags = 0x20;
}

void DsEaxBuildBuffer2(const SndSoundReverbProps& p, DsEax2Buffer* out) {
    out->direct = p.direct;
    out->directHF = p.directHF;
    out->room = p.room;
    out->roomHF = p.roomHF;
    out->roomRolloff = p.roomRolloff;
    out->obstruction = p.obstruction;
    out->obstructionLFRatio = p.obstructionLFRatio;
    out->occlusion = p.occlusion;
    out->occlusionLFRatio = p.occlusionLFRatio;
    // This ratio is 0.5 here and 1.5 in the level 3 record, so the constants of the two builders
    // are not interchangeable.
    out->occlusionRoomRatio = 0.5f;
    out->outsideVolumeHF = 0;
    out->airAbsorption = 0.0f;
    out->flags = 7;
}

// Fills the record that SetSoundReverb writes to one sound at level 3. Exclusion and the direct
// occlusion ratio are added compared with level 2, and the Doppler and rolloff fields are
// constants.
void DsEaxBuildBuffer3(const SndSoundReverbProps& p, DsEax3Buffer* out) {
    out->direct = p.direct;
    out->directHF = p.directHF;
    out->room = p.room;
    out->roomHF = p.roomHF;
    out->obstruction = p.obstruction;
    out->obstructionLFRatio = p.obstructionLFRatio;
    out->occlusion = p.occlusion;
    out->occlusionLFRatio = p.occlusionLFRatio;
    out->occlusionRoomRatio = 1.5f;
    out->occlusionDirectRatio = 1.0f;
    out->exclusion = p.exclusion;
    out->exclusionLFRatio = p.exclusionLFRatio;
    out->outsideVolumeHF = 0;
    out->dopplerFactor = 0.0f;
    out->rolloffFactor = 0.0f;
    out->roomRolloff = 0.0f;
    out->airAbsorption = 1.0f;
    out->flags = 7;
}

// ---- test seam ------------------------------------------------------------------------------

DsDevStepHook DsDevSetStepHook(DsDevStepHook hook) {
    // Returns the hook that was set before, so a test can put it back when it is done. Null turns
    // the hook off.
    return s_stepHook.exchange(hook);
}

