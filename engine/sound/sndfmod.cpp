// Mixer kit sound device: sounds mixed in software by an outside sound kit
// that drives the sound card through its own output back ends.
//
// The kit is loaded at run time by its file name (sndfmodkit.h) and its 29
// entry points are bound by name; a missing library or entry point fails
// Initialize, and sound then runs on the null device.  Initialize finds the
// card behind the primary driver (its name and EAX level), chooses the
// speaker mode, the mixing buffer and the output, starts the kit with 128
// channels and writes the device report once per run.
//
// Sounds.  A device sound (FmodSound) is one playing instance: it shares a
// sample holder, which owns the kit's sound, with every duplicate of the same
// sample, and gets a kit channel when it plays.  The kit copies the data at
// creation; a streaming sound is made from silence and filled through
// LockSound.  A play that finds no free channel leaves the sound without
// one: it is then not playing, and the calls that need a channel do nothing.
//
// Threads.  The update thread and the decode thread call the device; every
// kit call after Initialize is made under the device's one lock, held for a
// single call (PlaySound's group of channel settings aside) and never across
// operations.  Reference counts change atomically outside the lock.
// Initialize runs before the decode thread starts and takes no lock.
#include "engine/sound/snddev.h"

#include <atomic>
#include <new>
#include <stdio.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/sound/sndfmodkit.h"
#include "engine/sound/sndint.h"

namespace {

enum : unsigned {
    FMOD_DEV_CHANNELS = 128,
    FMOD_DEV_NAME_CHARS = 48,
    FMOD_DEV_DRIVER_NAME_CHARS = 128,
    FMOD_DEV_SILENCE_BYTES = 1411200,       // 8 seconds of 16-bit stereo at 44100 Hz
    // Length in samples of one mixing buffer; MixBufferCount chooses how many of them are queued,
    // and so the delay before a sound is heard.
    FMOD_DEV_DSP_BUFFER = 1024,
    // Ceiling on the EAX level that GetEaxLevel reports until SetMaxEaxLevel replaces it.
    FMOD_DEV_MAX_EAX_DEFAULT = 3,
};

// Sound variables of the client shell's switches.
enum : unsigned {
    // These switches are read while the device starts, so a change made later has no effect until
    // the next Initialize.
    SND_VAR_ASIO = 0x30027BEA,
    SND_VAR_WINMM = 0x30311CD0,
    SND_VAR_FASTBUF = 0x636FFF0F,
};

// ---- the kit ------------------------------------------------------------------------------

struct FmodKit {
// The list of entry points is expanded twice, here into typed pointers and in LoadKit into the
// calls that fill them, so a pointer cannot be declared without being bound.
#define SND_FMOD_POINTER(name, args) FMOD_RESULT(SND_FMOD_API* name) args;
    SND_FMOD_ENTRY_POINTS(SND_FMOD_POINTER)
#undef SND_FMOD_POINTER
};

// Set and cleared together with the pointers in s_kit: outside LoadKit and Shutdown, a non-null
// library means that every entry point is bound.
HMODULE s_fmodLibrary;
FmodKit s_kit;

#if !defined(_WIN64)
// Bytes of arguments of a __stdcall entry point, as its decorated export
// name ("_Name@bytes") carries them.
template <class... A>
constexpr unsigned StdcallBytes(FMOD_RESULT(SND_FMOD_API*)(A...)) {
    // Each argument takes a whole number of 4-byte stack slots, so its size is rounded up: 1 byte
    // counts as 4, a double as 8. The leading 0u gives an entry point without arguments the sum 0.
    return (0u + ... + (unsigned)((sizeof(A) + 3) & ~(size_t)3));
}
#endif

// Looks one entry point up and stores it in its slot. The slot's type also supplies the argument
// list from which the decorated name is built, so a wrong declaration can make the second lookup
// fail.
template <class F>
bool BindEntry(F* slot, const char* name) {
    FARPROC proc = GetProcAddress(s_fmodLibrary, name);
#if !defined(_WIN64)
    // A 32-bit library may export the plain name or the decorated one, so both are tried.
    // FMOD_System_GetDriverCaps, with six 4-byte arguments, is looked up the second time as
    // "_FMOD_System_GetDriverCaps@24".
    if (!proc) {
        char decorated[80];
        snprintf(decorated, sizeof(decorated), "_%s@%u", name, StdcallBytes(*slot));
        proc = GetProcAddress(s_fmodLibrary, decorated);
    }
#endif
    if (!proc) {
        LogMsg(LOG_SEVERITY_WARNING, "FmodDev: %s lacks %s", SND_FMOD_LIBRARY, name);
        return false;
    }
    *slot = reinterpret_cast<F>(reinterpret_cast<void*>(proc));
    return true;
}

// Loads the library and binds it whole or not at all. On failure nothing stays loaded, so a later
// Initialize tries again from the start.
bool LoadKit() {
    // The library can still be loaded here, because a sound outlived the last Shutdown or an
    // earlier start failed after binding. Its pointers are still valid and are used again.
    if (s_fmodLibrary)
        return true;
    s_fmodLibrary = LoadLibraryA(SND_FMOD_LIBRARY);
    if (!s_fmodLibrary) {
        LogMsg(LOG_SEVERITY_WARNING, "FmodDev: %s not loaded (%lu)", SND_FMOD_LIBRARY, GetLastError());
        return false;
    }
    bool bound = true;
// BindEntry stands left of && so that it runs even after an earlier failure; the log then names
// every entry point that is lacking, not just the first.
#define SND_FMOD_BIND(name, args) bound = BindEntry(&s_kit.name, #name) && bound;
    SND_FMOD_ENTRY_POINTS(SND_FMOD_BIND)
#undef SND_FMOD_BIND
    if (!bound) {
        // The pointers lead into the library's code, so they are cleared as soon as it is
        // unloaded.
        FreeLibrary(s_fmodLibrary);
        s_fmodLibrary = nullptr;
        memset(&s_kit, 0, sizeof(s_kit));
    }
    return bound;
}

// ---- the lock -----------------------------------------------------------------------------

class CFmodLock {
public:
    CFmodLock() { InitializeCriticalSection(&m_cs); }
    ~CFmodLock() { DeleteCriticalSection(&m_cs); }
    void Enter() { EnterCriticalSection(&m_cs); }
    void Leave() { LeaveCriticalSection(&m_cs); }

private:
    CRITICAL_SECTION m_cs;
};
CFmodLock s_fmodLock;

// Holds the device lock for the enclosing scope, so an early return releases it too. Copying is
// deleted because a copy would leave the critical section a second time.
class CFmodHold {
public:
    CFmodHold() { s_fmodLock.Enter(); }
    ~CFmodHold() { s_fmodLock.Leave(); }
    CFmodHold(const CFmodHold&) = delete;
    CFmodHold& operator=(const CFmodHold&) = delete;
};

// ---- state --------------------------------------------------------------------------------

FMOD_SYSTEM* s_system;
// GetDeviceName and GetVendorName return these arrays themselves, so a caller that keeps the
// pointer sees the text change at the next Initialize.
char s_fmodName[FMOD_DEV_NAME_CHARS] = "Unknown Device";
char s_fmodVendor[FMOD_DEV_NAME_CHARS] = "Unknown Vendor";
// The detected level is what the card offers and goes into the device report; the reported level
// is the same value cut to s_fmodMaxEax, and is what GetEaxLevel returns.
unsigned s_fmodDetectedEax, s_reportedEax;
unsigned s_fmodMaxEax = FMOD_DEV_MAX_EAX_DEFAULT;
unsigned s_fmodHardware2d, s_fmodHardware3d, s_fmodSpeakerMode;
bool s_fmodForceStereo;
// The two scales multiply a sound's distance to give its minimum and maximum distance. With these
// defaults a sound without a distance of its own gets 600 * 0.15 = 90 and 600 * 15 = 9000.
float s_fmodMinScale = 0.15f, s_fmodMaxScale = 15.0f, s_fmodDefaultDistance = 600.0f, s_fmodRolloff = 1.0f;
bool s_fmodReportWritten;
// Shared by all creations without data, so it is cleared and read under the device lock.
uint8_t s_silence[FMOD_DEV_SILENCE_BYTES];
// Sample holders alive: the kit stays loaded while one may still call it.
std::atomic<unsigned> s_holders{0};

// The target must have room for FMOD_DEV_NAME_CHARS characters. A longer name is cut to 47
// characters, which leaves the last place for the terminating zero.
void FmodCopyName(char* to, const char* from) {
    const size_t n = strnlen(from, FMOD_DEV_NAME_CHARS - 1);
    memcpy(to, from, n);
    to[n] = 0;
}

// ---- sounds -------------------------------------------------------------------------------

// The kit's sound, shared by every FmodSound of one sample.
class CFmodSample {
public:
    // Takes over the kit's sound. The count starts at 1 for the creator, whose reference passes to
    // the first FmodSound.
    explicit CFmodSample(FMOD_SOUND* sound) : m_sound(sound) { s_holders.fetch_add(1); }
    ~CFmodSample() { s_holders.fetch_sub(1); }
    // Relaxed order is enough, because the caller already holds a reference that keeps the holder
    // alive.
    void AddRef() { m_refs.fetch_add(1, std::memory_order_relaxed); }
    // The last reference releases the kit's sound and the holder.
    void Release() {
        // The acquire and release order makes whatever other threads did with the holder visible
        // to the thread that deletes it.
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        if (m_sound) {
            // The lock covers the kit call alone. s_holders falls afterwards, in the destructor,
            // so a count of zero in Shutdown means that no holder is still inside this call.
            CFmodHold hold;
            s_kit.FMOD_Sound_Release(m_sound);
        }
        m_sound = nullptr;
        delete this;
    }
    FMOD_SOUND* m_sound;

private:
    std::atomic<unsigned> m_refs{1};
};

// The destructor stops the channel but leaves the sample alone: the reference on the sample is
// given back by ReleaseSound before it deletes the object.
class FmodSound {
public:
    explicit FmodSound(CFmodSample* sample) : m_sample(sample) {}
    ~FmodSound() {
        // The exchange takes the channel out of the object, so that it is stopped here once at
        // most.
        if (FMOD_CHANNEL* channel = m_channel.exchange(nullptr)) {
            CFmodHold hold;
            s_kit.FMOD_Channel_Stop(channel);
        }
    }
    FMOD_SOUND* GetSound() const { return m_sample ? m_sample->m_sound : nullptr; }
    FMOD_CHANNEL* GetChannel() const { return m_channel.load(std::memory_order_acquire); }

    std::atomic<unsigned> m_refs{1};
    // Stands for one reference on the holder, handed over by CreateSound or added by
    // DuplicateSound.
    CFmodSample* m_sample;
    // Null until a play finds a channel. It is read without the device lock, hence atomic.
    std::atomic<FMOD_CHANNEL*> m_channel{nullptr};
};

// The cast checks nothing: the handle must come from this device's CreateSound or DuplicateSound.
FmodSound* AsFmod(SndDevSound sound) {
    return static_cast<FmodSound*>(sound);
}

// The sound's channel; null (and an assertion) for no sound, null without
// one for a sound that never found a channel.
FMOD_CHANNEL* ChannelOf(SndDevSound sound) {
    FmodSound* fmodsound = AsFmod(sound);
    if (!fmodsound) {
        AssertFail("fmodsound && fmodsound->GetChannel()", __FILE__, __LINE__);
        return nullptr;
    }
    return fmodsound->GetChannel();
}

// Unlike ChannelOf, asserts for a sound without a kit sound as well as for no sound, since
// creation never hands out a sound that lacks one.
FMOD_SOUND* SampleOf(SndDevSound sound) {
    FmodSound* fmodsound = AsFmod(sound);
    if (!fmodsound || !fmodsound->GetSound()) {
        AssertFail("fmodsound && fmodsound->GetSound()", __FILE__, __LINE__);
        return nullptr;
    }
    return fmodsound->GetSound();
}

// For calls that make sense only between a start and Shutdown; on false the caller returns without
// entering the kit.
bool HasSystem() {
    if (s_system)
        return true;
    AssertFail("s_system", __FILE__, __LINE__);
    return false;
}

// Tested from the highest level down, because a card may set several of these bits: one with both
// EAX 2 and EAX 4 counts as 4. Without any of them the level is 0.
unsigned EaxFromCaps(FMOD_CAPS caps) {
    if (caps & FMOD_CAPS_REVERB_EAX4)
        return 4;
    if (caps & FMOD_CAPS_REVERB_EAX3)
        return 3;
    if (caps & FMOD_CAPS_REVERB_EAX2)
        return 2;
    return 0;
}

// ---- initialisation -----------------------------------------------------------------------

struct DriverCaps {
    FMOD_CAPS caps;
    int minRate, maxRate;
    FMOD_SPEAKERMODE mode;
    // All four values must agree for two drivers to count as the same card.
    bool operator==(const DriverCaps& o) const {
        return caps == o.caps && minRate == o.minRate && maxRate == o.maxRate && mode == o.mode;
    }
};

// The card behind the primary driver: the first other driver with the same
// capabilities as the primary set at the time it is met.
void FindPrimaryDevice(int drivers) {
    // If driver 0 is the primary one, driver 1 differs from it and driver 2 has equal
    // capabilities, driver 2's name is taken. Without a match the device name stays as FmodStart
    // set it.
    DriverCaps primary = {0, 0, 0, FMOD_SPEAKERMODE_STEREO};
    for (int i = 0; i < drivers; ++i) {
        char name[FMOD_DEV_DRIVER_NAME_CHARS] = {};
        s_kit.FMOD_System_GetDriverInfo(s_system, i, name, FMOD_DEV_DRIVER_NAME_CHARS, nullptr);
        // The result of the name query is not checked; the zeroed buffer and this terminator keep
        // strcmp inside the array whatever the kit wrote.
        name[FMOD_DEV_DRIVER_NAME_CHARS - 1] = 0;
        DriverCaps caps = {0, 0, 0, 0};
        // A driver whose capabilities cannot be read is passed over, and can be neither the
        // primary nor a match.
        if (s_kit.FMOD_System_GetDriverCaps(s_system, i, &caps.caps, &caps.minRate, &caps.maxRate, &caps.mode) !=
            FMOD_OK)
            continue;
        if (!strcmp(name, "Primary Sound Driver")) {
            primary = caps;
        } else if (caps == primary) {
            FmodCopyName(s_fmodName, name);
            s_fmodDetectedEax = EaxFromCaps(caps.caps);
            // The smaller of the two: a card with level 4 under the default maximum of 3 is
            // reported as 3. SetMaxEaxLevel therefore has to come before Initialize to count.
            s_reportedEax = s_fmodDetectedEax < s_fmodMaxEax ? s_fmodDetectedEax : s_fmodMaxEax;
            return;
        }
    }
}

// More buffers guard against gaps in the sound but add delay: at 48000 Hz, 4 buffers of 1024
// samples last about 85 ms and 10 about 213 ms. Emulated hardware is tested first, so it gets 10
// even when the fast buffer switch is set.
int MixBufferCount(FMOD_CAPS caps0) {
    if (caps0 & FMOD_CAPS_HARDWARE_EMULATED)
        return 10;
    if (SoundGetVar(SND_VAR_FASTBUF))
        return 4;
    switch (SoundGetQuality()) {
    case 0:
    case 1: return 8;
    case 2: return 6;
    default: return 4;
    }
}

unsigned SpeakerModeOf(FMOD_SPEAKERMODE mode) {
    switch (mode) {
    case FMOD_SPEAKERMODE_SURROUND: return SND_SPEAKERS_SURROUND;
    case FMOD_SPEAKERMODE_5POINT1: return SND_SPEAKERS_5_1;
    case FMOD_SPEAKERMODE_7POINT1: return SND_SPEAKERS_7_1;
    // Any mode without a counterpart above, such as quad, is reported as stereo.
    default: return SND_SPEAKERS_STEREO;
    }
}

void FmodWriteReport(int drivers) {
    char text[256];
    // Gives the detected EAX level, not the one cut to the maximum, so the report describes the
    // card itself.
    snprintf(text, sizeof(text), "3D channels  = %i\r\n2D channels  = %i\r\nEAX support  = %s\r\nDevice count = %i\r\n",
             (int)s_fmodHardware3d, (int)s_fmodHardware2d, SndDevEaxLevelName(s_fmodDetectedEax), drivers);
    CrashTextSection("DirectSound Device Info", text);
}

bool FmodStart() {
    // The tests run from left to right: without a window the kit is not even loaded, and no system
    // is created unless every entry point is bound.
    if (!SoundGetWindow() || !LoadKit() || s_kit.FMOD_System_Create(&s_system) != FMOD_OK || !s_system)
        return false;
    // Set back first, so that a repeated start which finds no match does not show the card of an
    // earlier one.
    FmodCopyName(s_fmodName, "Unknown Device");
    FmodCopyName(s_fmodVendor, "Unknown Vendor");

    int drivers = 0;
    // A failed count is not fatal: with 0 drivers the search for the card does nothing and the
    // start goes on.
    if (s_kit.FMOD_System_GetNumDrivers(s_system, &drivers) != FMOD_OK || drivers < 0)
        drivers = 0;
    FindPrimaryDevice(drivers);

    // Channels, speaker mode, buffers and output must all be set before FMOD_System_Init, which
    // fixes them. A failure here ends the start, while the results of the speaker mode, buffer and
    // output calls are ignored.
    if (s_kit.FMOD_System_SetSoftwareChannels(s_system, FMOD_DEV_CHANNELS) != FMOD_OK)
        return false;
    FMOD_CAPS caps0 = 0;
    FMOD_SPEAKERMODE mode0 = FMOD_SPEAKERMODE_STEREO;
    // Driver 0 is the one the kit plays through by default; the null pointers leave out the sample
    // rates, which are not needed.
    if (s_kit.FMOD_System_GetDriverCaps(s_system, 0, &caps0, nullptr, nullptr, &mode0) != FMOD_OK)
        return false;
    // Records the driver's own mode, so GetSpeakerMode does not change when stereo is forced on
    // the next line.
    s_fmodSpeakerMode = SpeakerModeOf(mode0);
    s_kit.FMOD_System_SetSpeakerMode(s_system, s_fmodForceStereo ? FMOD_SPEAKERMODE_STEREO : mode0);
    s_kit.FMOD_System_SetDSPBufferSize(s_system, FMOD_DEV_DSP_BUFFER, MixBufferCount(caps0));
    // WinMM wins if both output switches are set. It also replaces the buffer count chosen above
    // by 10.
    if (SoundGetVar(SND_VAR_WINMM)) {
        s_kit.FMOD_System_SetOutput(s_system, FMOD_OUTPUTTYPE_WINMM);
        s_kit.FMOD_System_SetDSPBufferSize(s_system, FMOD_DEV_DSP_BUFFER, 10);
    } else if (SoundGetVar(SND_VAR_ASIO)) {
        s_kit.FMOD_System_SetOutput(s_system, FMOD_OUTPUTTYPE_ASIO);
    }
    if (s_kit.FMOD_System_Init(s_system, FMOD_DEV_CHANNELS, 0, nullptr) != FMOD_OK)
        return false;
    int hw2d = 0, hw3d = 0, total = 0;
    if (s_kit.FMOD_System_GetHardwareChannels(s_system, &hw2d, &hw3d, &total) != FMOD_OK)
        return false;
    // Negative counts become 0 before the conversion; -1 would otherwise turn into 4294967295
    // voices.
    s_fmodHardware2d = hw2d > 0 ? (unsigned)hw2d : 0;
    s_fmodHardware3d = hw3d > 0 ? (unsigned)hw3d : 0;
    if (!s_fmodReportWritten) {
        s_fmodReportWritten = true;
        FmodWriteReport(drivers);
    }
    return true;
}

// ---- the device ---------------------------------------------------------------------------

class CFmodDev : public ISoundDevice {
public:
    void AddRefSound(SndDevSound sound) override {
        FmodSound* fmodsound = AsFmod(sound);
        if (!fmodsound) {
            AssertFail("fmodsound", __FILE__, __LINE__);
            return;
        }
        fmodsound->m_refs.fetch_add(1, std::memory_order_relaxed);
    }

    // Returns a sound with one reference and no channel, or null on failure. ReleaseSound gives
    // the reference back.
    SndDevSound CreateSound(unsigned flags, const WAVEFORMATEX* format, unsigned bytes, const void* data) override {
        if (!format || !s_system)
            return nullptr;
        FMOD_MODE mode = FMOD_2D | FMOD_SOFTWARE | FMOD_OPENMEMORY | FMOD_OPENRAW;
        mode |= (flags & SND_DEV_LOOP_MASK) ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF;
        // FMOD_2D is already set, so adding it again carries into the next bit: 0x08 + 0x08 =
        // 0x10, which is FMOD_3D. This must stay an addition made once; an OR would leave the
        // sound 2D.
        if (flags & SND_FLAG_3D)
            mode += FMOD_3D_WORLDRELATIVE + FMOD_2D;   // FMOD_2D becomes FMOD_3D
        FMOD_CREATESOUNDEXINFO info;
        memset(&info, 0, sizeof(info));
        // The kit reads the structure according to this size, and the zeroed rest counts as not
        // given.
        info.cbsize = (int)sizeof(info);
        info.length = bytes;
        info.numchannels = format->nChannels;
        info.defaultfrequency = (int)format->nSamplesPerSec;
        // Raw data has no header, so length, channels, rate and sample format must all be given
        // here. The sample format is fixed: the data must be 16-bit whatever the wave format says.
        info.format = FMOD_SOUND_FORMAT_PCM16;
        // The limit concerns sounds made from silence alone: 1411200 bytes still pass, one more is
        // refused. Sounds with data may be longer.
        if (!data && bytes > sizeof(s_silence)) {
            AssertFail("arrsize(buffer) >= bytes", __FILE__, __LINE__);
            return nullptr;
        }
        FMOD_SOUND* sound = nullptr;
        FMOD_RESULT result;
        {
            // Held from clearing the silence until the kit has copied it, since another thread may
            // create a sound from the same buffer.
            CFmodHold hold;
            if (!data) {
                memset(s_silence, 0, bytes);
                data = s_silence;
            }
            result = s_kit.FMOD_System_CreateSound(s_system, (const char*)data, mode, &info, &sound);
        }
        if (result != FMOD_OK || !sound)
            return nullptr;
        CFmodSample* sample = new (std::nothrow) CFmodSample(sound);
        FmodSound* fmodsound = sample ? new (std::nothrow) FmodSound(sample) : nullptr;
        // Who releases the kit's sound depends on how far this got: once a holder exists, its
        // Release does it; without a holder it must be released directly.
        if (!fmodsound) {
            if (sample)
                sample->Release();
            else {
                CFmodHold hold;
                s_kit.FMOD_Sound_Release(sound);
            }
            return nullptr;
        }
        return fmodsound;
    }

    void Shutdown() override {
        // The system and the library are tested separately, so a second Shutdown does no harm and
        // can still unload a library that a sound kept loaded the first time.
        if (s_system) {
            CFmodHold hold;
            s_kit.FMOD_System_Release(s_system);
            s_system = nullptr;
        }
        // The kit goes with its last sound; a sound kept past the shutdown
        // keeps it loaded.
        if (s_fmodLibrary && !s_holders.load()) {
            FreeLibrary(s_fmodLibrary);
            s_fmodLibrary = nullptr;
            memset(&s_kit, 0, sizeof(s_kit));
        }
    }

    // The copy shares the data but starts with one reference and no channel, so it plays and stops
    // independently of the original. The caller's reference on the original keeps the sample alive
    // until AddRef.
    SndDevSound DuplicateSound(SndDevSound sound) override {
        FmodSound* fmodsound = AsFmod(sound);
        if (!fmodsound) {
            AssertFail("fmodsound", __FILE__, __LINE__);
            return nullptr;
        }
        FmodSound* copy = new (std::nothrow) FmodSound(fmodsound->m_sample);
        if (copy && copy->m_sample)
            copy->m_sample->AddRef();
        return copy;
    }

    bool HasFailed() override { return false; }
    // Sounds are created with FMOD_SOFTWARE, so none occupies a hardware voice.
    unsigned GetHardwareSoundCount() override { return 0; }
    const char* GetDeviceName() override { return s_fmodName; }
    unsigned GetEaxLevel() override { return s_reportedEax; }
    unsigned GetHardware2dVoices() override { return s_fmodHardware2d; }
    unsigned GetHardware3dVoices() override { return s_fmodHardware3d; }

    // The position is in bytes of sample data: one second into a 44100 Hz 16-bit stereo sound
    // gives 176400. A sound without a channel gives false without an assertion.
    bool GetPlayPosition(SndDevSound sound, unsigned* offset) override {
        FmodSound* fmodsound = AsFmod(sound);
        if (!fmodsound) {
            AssertFail("fmodsound", __FILE__, __LINE__);
            return false;
        }
        FMOD_CHANNEL* channel = fmodsound->GetChannel();
        if (!channel || !offset)
            return false;
        CFmodHold hold;
        return s_kit.FMOD_Channel_GetPosition(channel, offset, FMOD_TIMEUNIT_PCMBYTES) == FMOD_OK;
    }

    unsigned GetSpeakerMode() override { return s_fmodSpeakerMode; }
    const char* GetVendorName() override { return s_fmodVendor; }

    bool Initialize() override {
        if (FmodStart())
            return true;
        LogMsg(LOG_SEVERITY_WARNING, "Unable to initialize FMod.");
        return false;
    }

    bool LockSound(SndDevSound sound, unsigned offset, unsigned bytes, void** ptr1, unsigned* bytes1, void** ptr2,
                   unsigned* bytes2) override {
        FMOD_SOUND* sample = SampleOf(sound);
        if (!sample)
            return false;
        void* p1 = nullptr;
        void* p2 = nullptr;
        unsigned n1 = 0, n2 = 0;
        FMOD_RESULT result;
        {
            CFmodHold hold;
            // The kit returns both pointers before both sizes, unlike this method's parameters. A
            // range that runs past the end comes back in two parts: 300 bytes from offset 800 of a
            // 1000-byte sound give 200 there and 100 at the start.
            result = s_kit.FMOD_Sound_Lock(sample, offset, bytes, &p1, &p2, &n1, &n2);
        }
        // The results are stored even when the lock fails, so the caller must go by the return
        // value. Each output pointer may be null.
        if (ptr1)
            *ptr1 = p1;
        if (bytes1)
            *bytes1 = n1;
        if (ptr2)
            *ptr2 = p2;
        if (bytes2)
            *bytes2 = n2;
        return result == FMOD_OK;
    }

    void PlaySound(const SndPlayInfo* info, const WAVEFORMATEX* format, SndDevSound sound) override {
        FMOD_SOUND* sample = SampleOf(sound);
        if (!sample || !info || !s_system)
            return;
        FmodSound* fmodsound = AsFmod(sound);
        FMOD_CHANNEL* channel = nullptr;
        FMOD_RESULT result;
        {
            CFmodHold hold;
            // Replaying a sound stops its earlier channel first, so a sound has one channel at
            // most and the freed one is available to the new play.
            if (FMOD_CHANNEL* previous = fmodsound->m_channel.exchange(nullptr))
                s_kit.FMOD_Channel_Stop(previous);
            // The 1 starts the channel paused, so that nothing is heard before volume, pan, pitch
            // and position are set; the last call of this method lets it run.
            result = s_kit.FMOD_System_PlaySound(s_system, FMOD_CHANNEL_FREE, sample, 1, &channel);
        }
        if (result != FMOD_OK || !channel)
            return;     // every channel busy: the sound stays without one
        // Must come before SetSoundVolume, which finds the channel through the sound.
        fmodsound->m_channel.store(channel, std::memory_order_release);
        SetSoundVolume(sound, info->totalVolume);

        CFmodHold hold;
        // A count of -1 repeats without end, until StopLooping sets it to 0.
        if (info->flags & SND_DEV_LOOP_MASK)
            s_kit.FMOD_Channel_SetLoopCount(channel, -1);
        if (info->flags & SND_FLAG_PAN)
            s_kit.FMOD_Channel_SetPan(channel, info->pan);
        // Pitch is a factor on the sample rate: 22050 Hz at pitch 1.5 plays at 33075 Hz. Without a
        // format there is no rate to multiply, and the sound's default is kept.
        if ((info->flags & SND_FLAG_PITCH) && format)
            s_kit.FMOD_Channel_SetFrequency(channel, (float)format->nSamplesPerSec * info->pitch);
        if (info->flags & SND_FLAG_3D) {
            const float d = (info->flags & SND_FLAG_DISTANCE) ? info->distance : s_fmodDefaultDistance;
            s_kit.FMOD_Channel_Set3DMinMaxDistance(channel, d * s_fmodMinScale, d * s_fmodMaxScale);
            // The velocity given with each position is zero, so movement causes no Doppler shift.
            const FMOD_VECTOR position = {info->position[0], info->position[1], info->position[2]};
            const FMOD_VECTOR still = {0, 0, 0};
            s_kit.FMOD_Channel_Set3DAttributes(channel, &position, &still);
        }
        s_kit.FMOD_Channel_SetPaused(channel, 0);
    }

    bool IsSoundPlaying(SndDevSound sound) override {
        FMOD_CHANNEL* channel = ChannelOf(sound);
        if (!channel)
            return false;
        // A full word, zeroed: right whether the kit writes one byte or four.
        FMOD_BOOL playing = 0;
        CFmodHold hold;
        return s_kit.FMOD_Channel_IsPlaying(channel, &playing) == FMOD_OK && playing != 0;
    }

    void ReleaseSound(SndDevSound sound) override {
        FmodSound* fmodsound = AsFmod(sound);
        if (!fmodsound) {
            AssertFail("fmodsound", __FILE__, __LINE__);
            return;
        }
        // The count before the subtraction decides: 1 means that this was the last reference, and
        // a higher value leaves the sound to its other holders.
        const unsigned prevCount = fmodsound->m_refs.fetch_sub(1, std::memory_order_acq_rel);
        if (!prevCount) {
            fmodsound->m_refs.fetch_add(1, std::memory_order_relaxed);
            AssertFail("prevCount", __FILE__, __LINE__);
            return;
        }
        if (prevCount != 1)
            return;
        CFmodSample* sample = fmodsound->m_sample;
        if (sample)
            sample->Release();
        fmodsound->m_sample = nullptr;
        delete fmodsound;
    }

    void SetMaxEaxLevel(unsigned level) override { s_fmodMaxEax = level; }
    void SetMaxHardwareSounds(unsigned) override {}
    // Read when the speaker mode is set during a start, so it has to be called before Initialize
    // to take effect.
    void SetForceStereo(bool on) override { s_fmodForceStereo = on; }

    // The rolloff goes to the kit at once. The scales and the default distance are used by
    // PlaySound, so a sound already playing keeps its distances.
    void Set3dSettings(float rolloff, float minScale, float maxScale, float defaultDistance) override {
        if (!HasSystem())
            return;
        s_fmodRolloff = rolloff;
        s_fmodMinScale = minScale;
        s_fmodMaxScale = maxScale;
        s_fmodDefaultDistance = defaultDistance;
        CFmodHold hold;
        s_kit.FMOD_System_Set3DSettings(s_system, 1.0f, 0.0254f, rolloff);
    }

    void ClearFailure() override {}

    void StopLooping(SndDevSound sound) override {
        if (FMOD_CHANNEL* channel = ChannelOf(sound)) {
            CFmodHold hold;
            // A loop count of 0 lets the pass under way play to its end instead of cutting the
            // sound off.
            s_kit.FMOD_Channel_SetLoopCount(channel, 0);
        }
    }

    void Update() override {
        if (!HasSystem())
            return;
        CFmodHold hold;
        // The kit applies changed 3D positions of listener and channels in this call, so it has to
        // be made regularly.
        s_kit.FMOD_System_Update(s_system);
    }

    // Takes the final rate, with any pitch already worked in, whereas PlaySound multiplies the
    // rate by the pitch itself.
    void SetSoundFrequency(SndDevSound sound, unsigned samplesPerSecond) override {
        if (FMOD_CHANNEL* channel = ChannelOf(sound)) {
            CFmodHold hold;
            s_kit.FMOD_Channel_SetFrequency(channel, (float)samplesPerSecond);
        }
    }

    void UpdateListener(const float position[3], const float facing[3]) override {
        if (!HasSystem())
            return;
        const FMOD_VECTOR pos = {position[0], position[1], position[2]};
        const FMOD_VECTOR still = {0, 0, 0};
        const FMOD_VECTOR forward = {facing[0], facing[1], facing[2]};
        // Up is a constant, so the facing alone turns the listener.
        const FMOD_VECTOR up = {0, 0, -1};
        CFmodHold hold;
        s_kit.FMOD_System_Set3DListenerAttributes(s_system, 0, &pos, &still, &forward, &up);
    }

    // This device plays no reverb: listener and sound settings are accepted and dropped, whatever
    // EAX level is reported.
    void SetReverb(const SndReverbProps*) override {}

    void SetSoundPan(SndDevSound sound, float pan) override {
        if (FMOD_CHANNEL* channel = ChannelOf(sound)) {
            CFmodHold hold;
            s_kit.FMOD_Channel_SetPan(channel, pan);
        }
    }

    void SetSoundPosition(SndDevSound sound, const float position[3]) override {
        if (!HasSystem())
            return;
        if (FMOD_CHANNEL* channel = ChannelOf(sound)) {
            const FMOD_VECTOR pos = {position[0], position[1], position[2]};
            const FMOD_VECTOR still = {0, 0, 0};
            CFmodHold hold;
            s_kit.FMOD_Channel_Set3DAttributes(channel, &pos, &still);
        }
    }

    void SetSoundReverb(SndDevSound, const SndSoundReverbProps*) override {}

    void SetSoundVolume(SndDevSound sound, int millibels) override {
        FMOD_CHANNEL* channel = ChannelOf(sound);
        if (!channel)
            return;
        // The volume is in hundredths of a decibel and is held between -10000 (-100 dB) and 0
        // before conversion: 300 becomes 0 and -12000 becomes -10000, so a sound is never
        // amplified.
        if (millibels > 0)
            millibels = 0;
        if (millibels < -10000)
            millibels = -10000;
        const float volume = SndMillibelsToVolume(millibels);
        CFmodHold hold;
        s_kit.FMOD_Channel_SetVolume(channel, volume);
    }

    // Expects the pointers and sizes that LockSound returned. The device lock is not held between
    // the two calls, and the kit again takes both pointers before both sizes.
    void UnlockSound(SndDevSound sound, void* ptr1, unsigned bytes1, void* ptr2, unsigned bytes2) override {
        FMOD_SOUND* sample = SampleOf(sound);
        if (!sample)
            return;
        CFmodHold hold;
        s_kit.FMOD_Sound_Unlock(sample, ptr1, ptr2, bytes1, bytes2);
    }
};

CFmodDev s_fmodDev;

}  // namespace

// Returns the same static object at every call; the caller does not own it and must not delete it.
ISoundDevice* FmodDevGet() {
    return &s_fmodDev;
}
