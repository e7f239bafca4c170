// Sound interface: the global state of the sound system and its per-frame
// update.
//
// Concepts.  The sound system plays effects, positioned (3-D) sounds,
// scripted sounds and music through one output device (snddev.h).  A play
// call makes a handle and, while sound is on, a sound instance bound to an
// entry of the sample cache; the entry loads and decodes the file and starts
// its waiting instances, which take device voices under the voice management
// of sndsound.cpp.  Categories (sndcategory.cpp) give each sound a volume
// offset and a voice limit.  This file owns what everything else reads: the
// current device, the options, the five type volumes and their fades, the
// quality tuning row, the listener, the clock of the current update, the
// sound variables and the callbacks.
//
// On and off.  The null device is current before SoundInitialize, after
// SoundShutdown and after any failure to start; that is what "sound off"
// means (SoundIsDisabled).  While off, plays still hand out handles, but no
// instance is made and the handles refer to no sound.  Options, volumes and
// the device preference may be set in any state; the hardware and stereo
// options restart a running device.
//
// Data flow of one update (SoundUpdate, once per frame on the game thread):
// the clock moves on (at most 200 ms a frame); finished decodes come back;
// one watched sound is checked for its end; pending cache entries go on
// loading; due scripts run; when the device update is due (its interval by
// quality and mixing mode) the listener goes to the device and looping 3-D
// sounds are given voices nearest first; envelopes, occlusion and music
// step; type fades step at the envelope interval; the cache is trimmed to
// its budget; the voice scale follows the voice load and the category
// limits follow it; finally the device updates and a device that failed
// turns sound off.
//
// Threads.  Everything here runs on the game thread but SoundGetDevice,
// SoundGetDecodeChunks and SndVolumeToMillibels, which the decode thread
// reads too: the device pointer and the decode chunk count are published
// through atomics, and SndVolumeToMillibels touches no state.
//
// Invariants.  After SoundShutdown no cache bytes are counted and no sound is
// watched; the null device is current; every variable and callback is gone.
#include "engine/sound/sound.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exetime.h"
#include "base/os/win32/ossysteminfo.h"
#include "base/rtl/blockpool.h"
#include "base/rtl/hashtable.h"
#include "base/rtl/log.h"
#include "base/rtl/random.h"
#include "engine/sound/sndint.h"

#include <atomic>
#include <math.h>

namespace {

// ---- tuning -------------------------------------------------------------------------

const SndTuning kTuning[SND_QUALITY_LEVELS] = {
    {6, 80, 200, 100, 4, 1296.0f, 0.970296f},
    {8, 60, 150, 50, 6, 900.0f, 0.97437f},
    {10, 40, 100, 0, 8, 576.0f, 0.978148f},
    {12, 30, 50, 0, 10, 324.0f, 0.981627f},
    {14, 20, 25, 0, 12, 144.0f, 0.984808f},
};
const int kVoices[SND_QUALITY_LEVELS] = {28, 36, 44, 60, 92};

const unsigned kMaxFrameMs = 200;
const unsigned kHardwareVoicesForMode0 = 28;
const float kDefaultTypeVolume = 0.8f;

// Variables kept for the start and the music.
enum : unsigned {
    SND_VAR_START = 0x30001F5E,
    SND_VAR_MUSIC_STATE = 0x4DD95B92,
    SND_VAR_MUSIC_FLAGS = 0x9735747C,
    SND_VAR_MUSIC_STATE2 = 0x9F0460BA,
};

// ---- state --------------------------------------------------------------------------

std::atomic<ISoundDevice*> s_device{nullptr};
std::atomic<int> s_decodeChunks{8};
bool s_deviceIsMixer;           // the current device is the mixer kit's (it updates every frame)
unsigned s_devicePref = SOUND_DEVICE_DEFAULT;
HWND s_window;
bool s_hardware, s_eax, s_soundForceStereo, s_background;
bool s_appActive = true;
int s_hardwareMode = 2;
int s_quality = SND_QUALITY_DEFAULT;
SndTuning s_tuning = kTuning[SND_QUALITY_DEFAULT];
unsigned s_voiceCount = 32;

int DefaultTypeMillibels() {
    return SndVolumeToMillibels(kDefaultTypeVolume);
}
int s_volume[SND_NUM_TYPES] = {DefaultTypeMillibels(), DefaultTypeMillibels(), DefaultTypeMillibels(),
                               DefaultTypeMillibels(), DefaultTypeMillibels()};
// Five type fades and the occlusion fade.
SndFade s_fades[SND_NUM_TYPES + 1] = {
    {1, 1, 1, 0, 0, 0, false}, {1, 1, 1, 0, 0, 0, false}, {1, 1, 1, 0, 0, 0, false},
    {1, 1, 1, 0, 0, 0, false}, {1, 1, 1, 0, 0, 0, false}, {1, 1, 1, 0, 0, 0, false},
};

float s_listenerPos[3] = {0, 0, 0};
float s_listenerFacing[3] = {0, 1, 0};
bool s_updateDue, s_listenerMoved;
Sound3dSettings s_3d = {1.0f, 0.3f, 12.0f, 90.0f * 12.0f};
float s_maxDistanceSq = (12.0f * 1080.0f) * (12.0f * 1080.0f);
float s_voiceScale = 1.0f;

unsigned s_time, s_frameTime, s_lastUpdate, s_lastDeviceUpdate, s_lastFadeStep;
bool s_updated;                 // an update ran since the start (the first counts from itself)

CRandomPm SeededWithOne() {
    CRandomPm random;
    RandInit(&random, 1);
    return random;
}
CRandomPm s_random = SeededWithOne();

// ---- variables and callbacks --------------------------------------------------------------

class CKeyValue : public THashTableNode<CKeyValue, THashKeyVal<unsigned>> {
public:
    int m_data = 0;
};
// The pool holds the table's nodes: made first, it goes after the table at
// exit, when variables are still set.
CBlockPool s_varPool;
THashTable<CKeyValue, THashKeyVal<unsigned>> s_vars;

class CCallback : public THashTableNode<CCallback, THashKeyVal<unsigned>> {
public:
    SoundCallback m_fn = nullptr;
    unsigned m_user = 0;
};
THashTable<CCallback, THashKeyVal<unsigned>> s_callbacks;

void FreeVariables() {
    while (CKeyValue* kv = s_vars.Head()) {
        kv->~CKeyValue();
        BlockPoolFree(&s_varPool, kv);
    }
}

void FreeCallbacks() {
    while (CCallback* cb = s_callbacks.Head())
        delete cb;
}

float Clamp01(float v) {
    return !(v >= 0.0f) ? 0.0f : (v > 1.0f ? 1.0f : v);   // NaN counts as 0
}

void SetDevice(ISoundDevice* device, bool mixer) {
    s_device.store(device, std::memory_order_release);
    s_deviceIsMixer = mixer;
}

void UpdateHardwareMode() {
    if (!s_hardware) {
        s_hardwareMode = 2;
        s_eax = false;
        SndReverbOff();
    } else {
        s_hardwareMode = SoundGetDevice()->GetHardware2dVoices() >= kHardwareVoicesForMode0 ? 0 : 1;
    }
}

void UpdateVoiceCount() {
    switch (s_hardwareMode) {
    case 1:
        s_voiceCount = (unsigned)kVoices[0];
        break;
    case 0: {
        unsigned hw = SoundGetDevice()->GetHardware3dVoices();
        s_voiceCount = hw < (unsigned)kVoices[s_quality] ? hw : (unsigned)kVoices[s_quality];
        break;
    }
    default:
        s_voiceCount = (unsigned)kVoices[s_quality];
        break;
    }
}

void ResetListener() {
    for (int i = 0; i < 3; ++i) {
        s_listenerPos[i] = 0.0f;
        s_listenerFacing[i] = i == 1 ? 1.0f : 0.0f;
    }
}

// Re-applies a type's volume to its sounds and (type 3) the music.
void ApplyTypeVolume(unsigned type) {
    SndCacheUpdateTypeVolume(type);
    if (type == 3)
        SndMusicUpdateTypeVolume(type);
}

// An option that needs another device while running: every sound that has no
// script goes, the device and the decode side start again, scripts restart.
void RestartDevice() {
    SndSoundKeepScripted();
    SndMusicDeleteAll();
    ISoundDevice* old = SoundGetDevice();
    old->ClearFailure();
    SndDecodeStop();
    SndCacheDeleteUnscripted();
    old->Shutdown();

    const bool ds = s_devicePref == SOUND_DEVICE_DIRECTSOUND || s_hardwareMode != 2;
    ISoundDevice* device = ds ? DsDevGet() : FmodDevGet();
    SetDevice(device, !ds);
    device->SetForceStereo(s_soundForceStereo);
    if (!device->Initialize()) {
        LogMsg(LOG_SEVERITY_WARNING, "Sound failed to re-initialize");
        SoundShutdown();
        return;
    }
    if (!SndDecodeStart()) {
        LogMsg(LOG_SEVERITY_WARNING, "Sound decode thread failed to re-initialize");
        SoundShutdown();
        return;
    }
    UpdateVoiceCount();
    SoundSet3dSettings(1.0f, 0.3f, 100.0f, 1080.0f);
    ResetListener();
    s_updateDue = true;
}

}  // namespace

// ---- fades ------------------------------------------------------------------------------

void SndFadeReset(SndFade* fade) {
    fade->start = fade->target = 1.0f;
    fade->startTime = fade->endTime = s_time;
    fade->active = true;
}

void SndFadeStart(SndFade* fade, float scale, unsigned fadeMs) {
    fade->startTime = s_time;
    fade->endTime = s_time + fadeMs;
    fade->start = Clamp01(SndMillibelsToVolume(fade->millibels));
    fade->target = scale;
    fade->active = true;
}

void SndFadeStep(SndFade* fade, unsigned now) {
    const float master = Clamp01(fade->master);
    if ((int)(now - fade->endTime) <= 0 && (int)(fade->startTime - fade->endTime) < 0) {
        unsigned duration = fade->endTime - fade->startTime;
        if (duration < 1)
            duration = 1;
        float value = fade->start + (fade->target - fade->start) * (float)(now - fade->startTime) / (float)duration;
        fade->millibels = SndVolumeToMillibels(master * Clamp01(value));
    } else {
        fade->millibels = SndVolumeToMillibels(master * Clamp01(fade->target));
        fade->active = false;
    }
}

SndFade* SoundGetOcclusionFade() {
    return &s_fades[SND_NUM_TYPES];
}

// ---- accessors ----------------------------------------------------------------------------

const SndTuning& SndTuningRow(int level) {
    return kTuning[level < 0 ? 0 : level >= (int)SND_QUALITY_LEVELS ? SND_QUALITY_LEVELS - 1 : level];
}

int SndTuningVoices(int level) {
    return kVoices[level < 0 ? 0 : level >= (int)SND_QUALITY_LEVELS ? SND_QUALITY_LEVELS - 1 : level];
}

ISoundDevice* SoundGetDevice() {
    ISoundDevice* device = s_device.load(std::memory_order_acquire);
    return device ? device : NullDevGet();
}

ISoundDevice* SoundSwapDevice(ISoundDevice* device) {
    ISoundDevice* previous = s_device.load(std::memory_order_acquire);
    SetDevice(device, false);
    return previous;
}

bool SoundIsDisabled() {
    return SoundGetDevice() == NullDevGet();
}

unsigned SoundGetTime() { return s_time; }
float SoundGetTimeSeconds() { return (float)s_time / 1000.0f; }
unsigned SoundGetFrameTime() { return s_frameTime; }
float SoundGetFrameSeconds() { return (float)s_frameTime / 1000.0f; }
int SoundGetHardwareMode() { return s_hardwareMode; }
int SoundGetMaxDecodes() { return s_tuning.maxDecodes; }
int SoundGetEnvelopeInterval() { return s_tuning.envelopeInterval; }
int SoundGetDecodeChunks() { return s_decodeChunks.load(std::memory_order_relaxed); }
float SoundGetMoveThresholdSq() { return s_tuning.moveThresholdSq; }
float SoundGetMaxDistanceSq() { return s_maxDistanceSq; }
const float* SoundGetListenerPosition() { return s_listenerPos; }
float SoundGetVoiceScale() { return s_voiceScale; }
void SoundSetVoiceScale(float scale) { s_voiceScale = Clamp01(scale); }
unsigned SoundGetVoiceCount() { return s_voiceCount; }
bool SoundGetAppActive() { return s_appActive; }
void SoundSetUpdateDue() { s_updateDue = true; }
CRandomPm* SoundGetRandom() { return &s_random; }

// ---- start and stop -----------------------------------------------------------------------

void SoundSetDevicePref(unsigned device) {
    s_devicePref = device;
}

unsigned SoundGetDevicePref() {
    return s_devicePref;
}

void SoundInitialize(unsigned seed) {
    s_time = s_lastUpdate = s_lastDeviceUpdate = s_lastFadeStep = ExeTimeGetMs();
    s_updated = false;
    SoundSetVar(SND_VAR_START, 0);
    RandInit(&s_random, seed ? seed : RandUnsigned());
    SndCacheSetBudget();
    for (unsigned type = 0; type < SND_NUM_TYPES; ++type)
        SndFadeReset(&s_fades[type]);

    ISoundDevice* device;
    bool mixer = false;
    switch (s_devicePref) {
    case SOUND_DEVICE_DEFAULT:
        mixer = s_hardwareMode == 2;
        device = mixer ? FmodDevGet() : DsDevGet();
        break;
    case SOUND_DEVICE_MIXER:
        mixer = true;
        device = FmodDevGet();
        break;
    case SOUND_DEVICE_DIRECTSOUND:
        device = DsDevGet();
        break;
    case SOUND_DEVICE_MUTE:
        device = MuteDevGet();
        break;
    case SOUND_DEVICE_NONE:
        SetDevice(NullDevGet(), false);
        LogMsg(LOG_SEVERITY_NOTE, "Sound: switched off, no device started");
        return;
    default:
        device = SoundGetDevice();
        break;
    }
    SetDevice(device, mixer);
    device->SetForceStereo(s_soundForceStereo);
    if (!device->Initialize()) {
        LogMsg(LOG_SEVERITY_WARNING, "Sound failed to init");
        SoundShutdown();
        return;
    }
    if (!SndDecodeStart()) {
        LogMsg(LOG_SEVERITY_WARNING, "Sound decode thread failed to init");
        SoundShutdown();
        return;
    }
    UpdateHardwareMode();
    UpdateVoiceCount();
    SoundSet3dSettings(1.0f, 0.3f, 100.0f, 1080.0f);
    const float origin[3] = {0, 0, 0}, ahead[3] = {0, 1, 0};
    SoundSetListener(origin, ahead);
    s_updateDue = true;
    OsSetSoundDeviceInfo(device->GetDeviceName(), device->GetVendorName(), device->GetHardware2dVoices(),
                         device->GetHardware3dVoices(), device->GetEaxLevel());
    SoundSetVar(SND_VAR_MUSIC_STATE, 0);
    SoundSetVar(SND_VAR_MUSIC_FLAGS, 0);
    SoundSetVar(SND_VAR_MUSIC_STATE2, 0);
    // Which output the run took, and the device as it names itself (a driver
    // without version information stays "Unknown Device").
    const char* output = device == DsDevGet() ? "DirectSound" : device == FmodDevGet() ? "mixer kit"
                         : device == MuteDevGet() ? "mute" : "other";
    LogMsg(LOG_SEVERITY_NOTE, "Sound: started on %s (%s), %u voices, %s output", device->GetDeviceName(),
           device->GetVendorName(), s_voiceCount, output);
}

void SoundShutdown() {
    FreeCallbacks();
    FreeVariables();
    SndSoundDeleteAll();
    SndMusicDeleteAll();
    ISoundDevice* device = SoundGetDevice();
    device->ClearFailure();
    SndDecodeStop();
    SndCacheDeleteAll();
    ASSERT_MSG(!SndCacheGetBytes(), "!s_cacheBytes");
    ASSERT_MSG(SndSoundCheckListEmpty(), "!s_checkSnd.Head()");
    device->Shutdown();
    SndReverbFreePresets();
    SndCategoryDeleteAll();
    SetDevice(NullDevGet(), false);
    BlockPoolClear(&s_varPool);
}

void SoundUpdate() {
    const unsigned now = ExeTimeGetMs();
    unsigned elapsed = s_updated ? now - s_lastUpdate : 0;
    if ((int)elapsed < 0)
        elapsed = 0;
    s_frameTime = elapsed > kMaxFrameMs ? kMaxFrameMs : elapsed;
    s_time = now;
    s_updated = true;

    SndDecodeUpdate();
    SndSoundUpdateCheckList();
    SndCacheUpdatePending();
    SndSoundUpdateScripts();

    ISoundDevice* device = SoundGetDevice();
    if (s_hardwareMode == 2) {
        if ((int)(now - s_lastDeviceUpdate) >= s_tuning.softwareInterval)
            s_updateDue = true;
        else if (s_quality <= 1)
            s_updateDue = false;
    } else if ((int)(now - s_lastDeviceUpdate) >= s_tuning.hardwareInterval) {
        s_updateDue = true;
    }
    if (s_deviceIsMixer || (s_updateDue && s_listenerMoved)) {
        device->UpdateListener(s_listenerPos, s_listenerFacing);
        SndReverbBlend();
        SndSoundAllocateVoices();
        s_updateDue = s_listenerMoved = false;
        s_lastDeviceUpdate = now;
    }

    SndSoundUpdateEnvelopes();
    SndSoundUpdateOcclusion();
    SndMusicUpdate();

    if ((int)(now - s_lastFadeStep) >= s_tuning.envelopeInterval) {
        s_lastFadeStep = now;
        for (unsigned type = 0; type < SND_NUM_TYPES; ++type) {
            if (!s_fades[type].active)
                continue;
            SndFadeStep(&s_fades[type], now);
            ApplyTypeVolume(type);
        }
    }

    SndCacheTrim();

    float load = s_voiceCount ? (float)SndSoundGetActiveCount() / (float)s_voiceCount : 1.0f;
    load = Clamp01(load);
    const float target = 1.0f - load;
    const float seconds = (float)s_frameTime / 1000.0f;
    if (target > s_voiceScale + 0.1f)
        s_voiceScale += fminf(target - s_voiceScale, 0.03f) * seconds;
    else if (target < s_voiceScale - 0.1f)
        s_voiceScale -= fminf(s_voiceScale - target, 0.5f) * seconds;
    s_voiceScale = Clamp01(s_voiceScale);
    SndCategoryRecomputeAll();

    device->Update();
    if (device->HasFailed()) {
        LogMsg(LOG_SEVERITY_WARNING, "A serious sound error occurred, turning off sound.");
        SoundShutdown();
    }
    s_lastUpdate = now;
}

void SoundStopAll(unsigned fadeMs) {
    SndSoundFadeAll(fadeMs);
    SndMusicStopAll();
    SndSoundDeleteAll();
    SndMusicDeleteAll();
}

// ---- variables and callbacks --------------------------------------------------------------

int SoundSetVar(unsigned key, int value) {
    CKeyValue* kv = s_vars.Find(key);
    if (!kv) {
        void* block = BlockPoolAlloc(&s_varPool, sizeof(CKeyValue), "KeyValue");
        kv = new (block) CKeyValue();
        kv->SetValue(key);
        s_vars.Add(kv);
    }
    kv->m_data = value;
    if (key == SND_VAR_MUSIC_STATE || key == SND_VAR_MUSIC_STATE2)
        SndMusicSetAddonState(key, value);
    return value;
}

int SoundGetVar(unsigned key) {
    const CKeyValue* kv = s_vars.Find(key);
    return kv ? kv->m_data : 0;
}

void SoundRegisterCallback(SoundCallback fn, unsigned key, unsigned user) {
    ASSERT_MSG(fn, "fn");
    if (!fn)
        return;
    // One record per key: a second registration replaces the first, so the
    // unregistration of the key leaves none behind.
    CCallback* cb = s_callbacks.Find(key);
    if (!cb) {
        cb = new CCallback();
        cb->SetValue(key);
        s_callbacks.Add(cb);
    }
    cb->m_fn = fn;
    cb->m_user = user;
}

void SoundUnregisterCallback(unsigned key) {
    delete s_callbacks.Find(key);
}

void SoundInvokeCallback(unsigned key) {
    if (const CCallback* cb = s_callbacks.Find(key))
        cb->m_fn(cb->m_user);
}

// ---- statistics ---------------------------------------------------------------------------

unsigned SoundGetStat(unsigned index) {
    switch (index) {
    case SOUND_STAT_ACTIVE: return SndSoundGetActiveCount();
    case SOUND_STAT_STREAMING: return SndSoundGetStreamingCount();
    case SOUND_STAT_SCRIPTS: return SndSoundGetScriptCount();
    case SOUND_STAT_CACHE_BYTES: return SndCacheGetBytes();
    case SOUND_STAT_DECODES: return SndDecodeGetRunningCount();
    default: return 0;
    }
}

// ---- volumes ------------------------------------------------------------------------------

int SndVolumeToMillibels(float volume) {
    ASSERT_MSG(volume >= 0.0f, "volume >= 0.0f");
    ASSERT_MSG(volume <= 1.0f, "volume <= 1.0f");
    if (!(volume >= 0.01f))
        return -10000;
    if (volume > 1.0f)
        return 0;
    int result = (int)(2000.0f * log10f(volume));
    ASSERT_MSG(result <= 0, "result <= 0");
    return result > 0 ? 0 : result;
}

float SndMillibelsToVolume(int millibels) {
    return powf(10.0f, (float)millibels / 2000.0f);
}

void SoundSetWindow(HWND window) {
    s_window = window;
}

HWND SoundGetWindow() {
    return s_window;
}

void SoundSetMasterVolume(float volume) {
    const float master = Clamp01(volume);
    for (unsigned type = 0; type < SND_NUM_TYPES; ++type) {
        s_fades[type].master = master;
        s_fades[type].active = true;
    }
}

float SoundGetMasterVolume() {
    return s_fades[0].master;
}

void SoundSetVolume(unsigned type, float volume) {
    if (!(type < SND_NUM_TYPES)) {
        AssertFail("(unsigned)type < arrsize(s_volume)", __FILE__, __LINE__);
        return;
    }
    const int millibels = SndVolumeToMillibels(Clamp01(volume));
    if (millibels == s_volume[type])
        return;
    s_volume[type] = millibels;
    ApplyTypeVolume(type);
}

float SoundGetVolume(unsigned type) {
    if (!(type < SND_NUM_TYPES)) {
        AssertFail("(unsigned)type < arrsize(s_volume)", __FILE__, __LINE__);
        return 0.0f;
    }
    return Clamp01(SndMillibelsToVolume(s_volume[type]));
}

void SoundSetTypeScale(unsigned type, float scale, unsigned fadeMs) {
    if (!(type < SND_NUM_TYPES)) {
        AssertFail("type < SND_NUM_TYPES", __FILE__, __LINE__);
        return;
    }
    if (!(scale >= 0.0f && scale <= 1.0f)) {
        AssertFail("scale >= 0.0f && scale <= 1.0f", __FILE__, __LINE__);
        scale = Clamp01(scale);
    }
    SndFadeStart(&s_fades[type], scale, fadeMs);
}

int SoundGetTypeMillibels(unsigned type) {
    if (!(type < SND_NUM_TYPES)) {
        AssertFail("type < SND_NUM_TYPES", __FILE__, __LINE__);
        return -10000;
    }
    return s_volume[type] + s_fades[type].millibels;
}

// ---- options ------------------------------------------------------------------------------

void SoundSetQuality(int level) {
    if (level == s_quality)
        return;
    s_quality = level < 0 ? 0 : (level >= (int)SND_QUALITY_LEVELS ? (int)SND_QUALITY_LEVELS - 1 : level);
    s_tuning = kTuning[s_quality];
    s_decodeChunks.store(s_tuning.decodeChunks, std::memory_order_relaxed);
    UpdateVoiceCount();
}

int SoundGetQuality() {
    return s_quality;
}

void SoundSetForceStereo(bool on) {
    const bool changed = on != s_soundForceStereo;
    s_soundForceStereo = on;
    UpdateHardwareMode();
    if (changed && !SoundIsDisabled())
        RestartDevice();
}

bool SoundGetForceStereo() {
    return s_soundForceStereo;
}

void SoundSetHardwareEnabled(bool on) {
    const bool changed = on != s_hardware;
    s_hardware = on;
    UpdateHardwareMode();
    if (changed && !SoundIsDisabled())
        RestartDevice();
}

bool SoundGetHardwareEnabled() {
    return s_hardware;
}

void SoundSetEaxEnabled(bool on) {
    s_eax = on;
    if (!on)
        SndReverbOff();
}

bool SoundGetEaxEnabled() {
    return s_eax;
}

void SoundSetPlayInBackground(bool on) {
    s_background = on;
}

bool SoundGetPlayInBackground() {
    return s_background;
}

void SoundSetAppActive(bool active) {
    s_appActive = active;
    SndSoundUpdateVolumes();
    SndMusicUpdateTypeVolume(3);
}

void SoundResetOptions() {
    s_background = false;
    if (s_hardware) {
        s_hardware = false;
        UpdateHardwareMode();
        if (!SoundIsDisabled())
            RestartDevice();
    }
    s_eax = false;
    SndReverbOff();
    if (s_quality != (int)SND_QUALITY_DEFAULT)
        SoundSetQuality(SND_QUALITY_DEFAULT);
    if (s_soundForceStereo) {
        s_soundForceStereo = false;
        if (!SoundIsDisabled())
            RestartDevice();
    }
    for (unsigned type = 0; type < SND_NUM_TYPES; ++type)
        SoundSetVolume(type, kDefaultTypeVolume);
}

bool SoundDeviceHasHardware3d() {
    return SoundGetDevice()->GetHardware3dVoices() > 15;
}

bool SoundDeviceHasEax() {
    return SoundGetDevice()->GetEaxLevel() != 0;
}

unsigned SoundGetSpeakerMode() {
    return SoundGetDevice()->GetSpeakerMode();
}

// ---- 3-D ----------------------------------------------------------------------------------

void SoundSetListener(const float position[3], const float facing[3]) {
    s_listenerMoved = true;
    float d2 = 0.0f, dot = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float d = position[i] - s_listenerPos[i];
        d2 += d * d;
        dot += facing[i] * s_listenerFacing[i];
    }
    // The signed cosine: an about-turn is the largest change of facing there
    // is, and left and right must swap with it.
    if (d2 > s_tuning.moveThresholdSq || dot < s_tuning.turnThreshold) {
        for (int i = 0; i < 3; ++i) {
            s_listenerPos[i] = position[i];
            s_listenerFacing[i] = facing[i];
        }
    }
}

void SoundGetListener(float position[3], float facing[3]) {
    for (int i = 0; i < 3; ++i) {
        position[i] = s_listenerPos[i];
        facing[i] = s_listenerFacing[i];
    }
}

void SoundSet3dSettings(float rolloff, float minScale, float maxScale, float defaultDistance) {
    ASSERT_MSG(rolloff >= 0, "rolloff >= 0");
    ASSERT_MSG(rolloff <= 10, "rolloff <= 10");
    s_updateDue = true;
    const float audible = maxScale * defaultDistance;
    s_maxDistanceSq = audible * audible;
    s_3d = {rolloff, minScale, maxScale, defaultDistance};
    SoundGetDevice()->Set3dSettings(rolloff, minScale, maxScale, defaultDistance);
}

Sound3dSettings SoundGet3dSettings() {
    return s_3d;
}

int SoundGetGroupVolume(unsigned) {
    return 0;
}

void SoundSetGroupVolume(unsigned, int) {}
