// Sound interface.
//
// A play call creates a handle ("HSound", key 'asnd') to a CSoundHandle, and
// the handle object refers to one SoundInstance.  The instance lives until the
// sound is stopped or the last handle reference goes; the handle object may
// outlive it and then refers to no sound, which every call answers as a sound
// that has finished.
//
// No output device exists yet, so an instance only records what it was given:
// it never plays, SoundIsPlaying is false for it and SoundSetPosition reports
// it as finished after storing the position.  This is what a caller sees of a
// sound system that is switched off, with the difference that the values stay
// readable (SoundGetInstance).
#include "engine/sound/sound.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"

#include <math.h>

namespace {

const unsigned kSoundKey = HandleKey("asnd");

struct CSoundHandle : CRefObject {
    SoundInstance* instance = nullptr;
    ~CSoundHandle() override;
};

unsigned s_instanceCount;

void DeleteInstance(CSoundHandle* handle) {
    if (!handle->instance)
        return;
    delete handle->instance;
    handle->instance = nullptr;
    --s_instanceCount;
}

CSoundHandle::~CSoundHandle() {
    // Without an output nothing could play on after its handle went, so the
    // instance goes with the handle.
    DeleteInstance(this);
}

CSoundHandle* Resolve(HSound sound) {
    CSoundHandle* handle = static_cast<CSoundHandle*>(HandleGetObject(sound, kSoundKey));
    ASSERT(handle);
    return handle;
}

void NoteMissingOutput() {
    static bool s_noted;
    if (s_noted)
        return;
    s_noted = true;
    LogMsgOnceA(LOG_SEVERITY_NOTE, __FILE__, __LINE__, "Sound output: not built, sounds are kept but not played");
}

HSound PlayInfo(const wchar_t* file, unsigned flags, const float* position, float distance) {
    ASSERT(file);
    NoteMissingOutput();
    if (flags & SND_FLAG_NO_HANDLE) {
        // A one-shot with no handle: nothing would ever refer to it again.
        ASSERT((flags & SND_FLAG_LOOPING) == 0);
        return nullptr;
    }
    SoundInstance* instance = new SoundInstance();
    instance->file = file ? file : L"";
    instance->flags = flags;
    if (position) {
        for (int i = 0; i < 3; ++i)
            instance->position[i] = position[i];
    }
    instance->distance = distance;
    instance->playing = false;
    ++s_instanceCount;

    CSoundHandle* handle = new CSoundHandle();
    handle->instance = instance;
    return static_cast<HSound>(HandleCreate(handle, "HSound", kSoundKey));
}

}  // namespace

HSound SoundPlay(const wchar_t* file, unsigned flags) {
    ASSERT(!(flags & SND_PLAY_NOT_ALLOWED));
    return PlayInfo(file, flags, nullptr, 0.0f);
}

HSound SoundPlay3d(const wchar_t* file, unsigned flags, const float position[3], float distance) {
    ASSERT(!(flags & SND_PLAY3D_NOT_ALLOWED));
    ASSERT(position);
    return PlayInfo(file, flags | SND_FLAG_3D | SND_FLAG_DISTANCE, position, distance);
}

void SoundStop(HSound sound, unsigned) {
    if (CSoundHandle* handle = Resolve(sound))
        DeleteInstance(handle);
}

bool SoundIsPlaying(HSound sound) {
    CSoundHandle* handle = Resolve(sound);
    return handle && handle->instance && handle->instance->playing;
}

bool SoundSetPosition(HSound sound, const float position[3]) {
    CSoundHandle* handle = Resolve(sound);
    if (!handle || !handle->instance || !position)
        return false;
    for (int i = 0; i < 3; ++i)
        handle->instance->position[i] = position[i];
    return handle->instance->playing;
}

void SoundScriptSet(HSound sound, unsigned key, int value) {
    CSoundHandle* handle = Resolve(sound);
    if (!handle || !handle->instance)
        return;
    for (SoundScriptValue& v : handle->instance->script) {
        if (v.key == key) {
            v.value = value;
            return;
        }
    }
    handle->instance->script.push_back({key, value});
}

const SoundInstance* SoundGetInstance(HSound sound) {
    CSoundHandle* handle = Resolve(sound);
    return handle ? handle->instance : nullptr;
}

unsigned SoundGetInstanceCount() {
    return s_instanceCount;
}

// ---- output device and application state -------------------------------------------

namespace {
void SoundDeviceNotBuilt(const char* what) {
    LogMsgOnceA(LOG_SEVERITY_NOTE, __FILE__, __LINE__, "Sound device: not built (%s)", what);
}
}  // namespace

void SoundSetDevicePref(unsigned) {
    SoundDeviceNotBuilt("device preference");
}

void SoundSetVar(unsigned, unsigned) {
    SoundDeviceNotBuilt("sound variables");
}

bool SoundLoadCategories(const wchar_t*) {
    SoundDeviceNotBuilt("categories");
    return false;
}

bool SoundLoadReverbPresets(const wchar_t*) {
    SoundDeviceNotBuilt("reverb presets");
    return false;
}

bool SoundInitialize(unsigned) {
    SoundDeviceNotBuilt("start");
    return false;
}

void SoundShutdown() {
    SoundDeviceNotBuilt("shutdown");
}

void SoundSetAppActive(bool) {
    SoundDeviceNotBuilt("application state");
}

// ---- window, volumes and options -----------------------------------------------------

namespace {

const float kDefaultTypeVolume = 0.8f;

struct SoundOptions {
    HWND window = nullptr;
    float master = 1.0f;
    int volume[SND_NUM_TYPES];
    bool volumeSet[SND_NUM_TYPES] = {};
    int quality = SND_QUALITY_DEFAULT;
    bool forceStereo = false;
    bool hardware = false;
    bool eax = false;
    bool background = false;
};

SoundOptions s_options;

float Clamp01(float v) {
    return !(v >= 0.0f) ? 0.0f : (v > 1.0f ? 1.0f : v);   // NaN counts as 0
}

}  // namespace

int SndVolumeToMillibels(float volume) {
    ASSERT_MSG(volume >= 0.0f, "volume >= 0.0f");
    ASSERT_MSG(volume <= 1.0f, "volume <= 1.0f");
    if (!(volume >= 0.01f))
        return -10000;
    int result = (int)(2000.0f * log10f(volume));
    return result > 0 ? 0 : result;
}

float SndMillibelsToVolume(int millibels) {
    return powf(10.0f, (float)millibels / 2000.0f);
}

void SoundSetWindow(HWND window) {
    s_options.window = window;
}

HWND SoundGetWindow() {
    return s_options.window;
}

void SoundSetMasterVolume(float volume) {
    s_options.master = Clamp01(volume);
}

float SoundGetMasterVolume() {
    return s_options.master;
}

void SoundSetVolume(unsigned type, float volume) {
    if (!(type < SND_NUM_TYPES)) {
        AssertFail("(unsigned)type < arrsize(s_volume)", __FILE__, __LINE__);
        return;
    }
    s_options.volume[type] = SndVolumeToMillibels(Clamp01(volume));
    s_options.volumeSet[type] = true;
}

float SoundGetVolume(unsigned type) {
    if (!(type < SND_NUM_TYPES)) {
        AssertFail("(unsigned)type < arrsize(s_volume)", __FILE__, __LINE__);
        return 0.0f;
    }
    int millibels = s_options.volumeSet[type] ? s_options.volume[type] : SndVolumeToMillibels(kDefaultTypeVolume);
    return Clamp01(SndMillibelsToVolume(millibels));
}

void SoundSetQuality(int level) {
    s_options.quality = level < 0 ? 0 : (level >= (int)SND_QUALITY_LEVELS ? (int)SND_QUALITY_LEVELS - 1 : level);
}

int SoundGetQuality() {
    return s_options.quality;
}

void SoundSetForceStereo(bool on) {
    s_options.forceStereo = on;
}

bool SoundGetForceStereo() {
    return s_options.forceStereo;
}

void SoundSetHardwareEnabled(bool on) {
    s_options.hardware = on;
}

bool SoundGetHardwareEnabled() {
    return s_options.hardware;
}

void SoundSetEaxEnabled(bool on) {
    s_options.eax = on;
}

bool SoundGetEaxEnabled() {
    return s_options.eax;
}

void SoundResetOptions() {
    s_options.background = false;
    s_options.hardware = false;
    s_options.eax = false;
    s_options.quality = SND_QUALITY_DEFAULT;
    s_options.forceStereo = false;
    for (unsigned type = 0; type < SND_NUM_TYPES; ++type) {
        s_options.volume[type] = SndVolumeToMillibels(kDefaultTypeVolume);
        s_options.volumeSet[type] = true;
    }
}

bool SoundDeviceHasHardware3d() {
    SoundDeviceNotBuilt("hardware 3-D voices");
    return false;
}

bool SoundDeviceHasEax() {
    SoundDeviceNotBuilt("EAX level");
    return false;
}

unsigned SoundGetSpeakerMode() {
    SoundDeviceNotBuilt("speaker mode");
    return 0;
}

namespace {
Sound3dSettings s_3d = {1.0f, 0.3f, 12.0f, 90.0f * 12.0f};
}  // namespace

void SoundSet3dSettings(float rolloff, float minDistance, float maxDistance, float distance) {
    s_3d = {rolloff, minDistance, maxDistance, distance};
}

Sound3dSettings SoundGet3dSettings() {
    return s_3d;
}

int SoundGetGroupVolume(unsigned) {
    return 0;
}

void SoundSetGroupVolume(unsigned, int) {}

void SoundSetPlayInBackground(bool on) {
    s_options.background = on;
}

bool SoundGetPlayInBackground() {
    return s_options.background;
}
