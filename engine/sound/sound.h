// Sound interface: the calls the model system and the client shell make to
// start, move, script and stop sounds.
//
// The sound system has no output device yet.  Every play creates a sound
// instance that keeps what the caller gave it (file, play flags, position,
// distance and the script values set on it), so the instance can be read back,
// but nothing plays: an instance is never playing.  The missing output is
// logged once, as "not built".
#pragma once
#include <windows.h>
#include <wchar.h>
#include <string>
#include <vector>

struct HSound__;
typedef HSound__* HSound;

// Play flags (32-bit).  Bits 0-3 are the sound type 0..4.
enum : unsigned {
    SND_FLAG_TYPE_MASK = 0xF,
    SND_FLAG_LOOPING = 0x10,
    SND_FLAG_UNIQUE = 0x20,
    SND_FLAG_NO_HANDLE = 0x40,
    SND_FLAG_VOLUME = 0x80,
    SND_FLAG_PAN = 0x100,
    SND_FLAG_PITCH = 0x200,
    SND_FLAG_3D = 0x400,
    SND_FLAG_MOVING = 0x800,
    SND_FLAG_DISTANCE = 0x1000,
    SND_FLAG_PRIORITY = 0x2000,
    SND_FLAG_STREAMING = 0x40000000,
    // Flags each caller may not pass.
    SND_PLAY_NOT_ALLOWED = 0xF0001F80,
    SND_PLAY3D_NOT_ALLOWED = 0xF0000380,
};

// One script value of a sound.
struct SoundScriptValue {
    unsigned key;
    int value;
};

// What a sound instance keeps.
struct SoundInstance {
    std::wstring file;        // the name given to the play call
    unsigned flags;           // play flags; positioned sounds carry 3-D | distance
    float position[3];
    float distance;           // distance scale of a positioned sound
    std::vector<SoundScriptValue> script;  // set with SoundScriptSet, in the order first set
    bool playing;             // always false: there is no output device
};

// Starts a sound from a file (a path or an archive pseudo-path).  Returns
// null when SND_FLAG_NO_HANDLE is set.  flags must not hold
// SND_PLAY_NOT_ALLOWED bits; file must not be null.
HSound SoundPlay(const wchar_t* file, unsigned flags);
// Starts a positioned sound at position; distance becomes its distance scale.
// flags must not hold SND_PLAY3D_NOT_ALLOWED bits.
HSound SoundPlay3d(const wchar_t* file, unsigned flags, const float position[3], float distance);
// Stops the sound: its instance is deleted, the handle stays open and refers
// to no sound.  Close the handle with HandleClose.
void SoundStop(HSound sound, unsigned fadeMs);
// True while the sound plays.
bool SoundIsPlaying(HSound sound);
// Moves the sound (the instance keeps the position); false once the sound has
// finished, and a sound that does not play has finished.
bool SoundSetPosition(HSound sound, const float position[3]);
// Sets a variable of the sound's script context.
void SoundScriptSet(HSound sound, unsigned key, int value);

// The instance behind sound, null when the handle refers to none.
const SoundInstance* SoundGetInstance(HSound sound);
// Instances alive (each open handle of a sound not stopped holds one).
unsigned SoundGetInstanceCount();

// ---- output device and application state (the client shell's calls) ----
// The sound device is not built yet: each of these logs "not built" once;
// SoundInitialize fails, the loads fail, the settings are not kept.

// Device preferences (SoundSetDevicePref).
enum : unsigned {
    SOUND_DEVICE_DEFAULT = 0,
    SOUND_DEVICE_MIXER = 1,
    SOUND_DEVICE_DIRECTSOUND = 2,
    SOUND_DEVICE_MUTE = 3,
    SOUND_DEVICE_NONE = 4,
};
void SoundSetDevicePref(unsigned device);
void SoundSetVar(unsigned id, unsigned value);
bool SoundLoadCategories(const wchar_t* path);
bool SoundLoadReverbPresets(const wchar_t* path);
bool SoundInitialize(unsigned flags);
void SoundShutdown();
// Whether the program's window is active (sound may mute in the background).
void SoundSetAppActive(bool active);

// ---- window, volumes and options ----
// Kept for the output device: nothing plays yet, so a change takes effect
// only as a stored value the getters answer.

enum : unsigned {
    SND_NUM_TYPES = 5,        // 0 background, 1 effects, 2 UI, 3 music, 4 dialog
    SND_QUALITY_LEVELS = 5,   // 0..4
    SND_QUALITY_DEFAULT = 2,
};

// The window the output device binds to (null: none).
void SoundSetWindow(HWND window);
HWND SoundGetWindow();
// Master factor of every sound type, clamped to 0..1.
void SoundSetMasterVolume(float volume);
float SoundGetMasterVolume();
// Volume of one sound type, clamped to 0..1 and kept in hundredths of a
// decibel, as the device takes it.
void SoundSetVolume(unsigned type, float volume);
float SoundGetVolume(unsigned type);
// Quality level, clamped to 0..4.
void SoundSetQuality(int level);
int SoundGetQuality();
void SoundSetForceStereo(bool on);
bool SoundGetForceStereo();
void SoundSetHardwareEnabled(bool on);
bool SoundGetHardwareEnabled();
void SoundSetEaxEnabled(bool on);
bool SoundGetEaxEnabled();
void SoundSetPlayInBackground(bool on);
bool SoundGetPlayInBackground();
// Back to the default options: no sound in the background, hardware 3-D,
// EAX and forced stereo off, quality 2, every type volume 0.8.
void SoundResetOptions();
// What the output device offers.  The device is not built: no hardware
// 3-D voices, no EAX, speaker mode 0 (unknown); each logs it once.
bool SoundDeviceHasHardware3d();
bool SoundDeviceHasEax();
unsigned SoundGetSpeakerMode();
// 3-D settings: roll-off factor (0-10), minimum and maximum distance
// factors and the distance unit.  Kept for the output device.
struct Sound3dSettings {
    float rolloff, minDistance, maxDistance, distance;
};
void SoundSet3dSettings(float rolloff, float minDistance, float maxDistance, float distance);
Sound3dSettings SoundGet3dSettings();
// Volumes of the sound groups (the developer sound dialog's): the device
// has no groups, so the getter answers 0 and the setter does nothing.
int SoundGetGroupVolume(unsigned group);
void SoundSetGroupVolume(unsigned group, int value);

// Volume (0..1) to hundredths of a decibel: below 0.01 -10000, otherwise
// 2000 log10(volume), truncated toward zero; and back.
int SndVolumeToMillibels(float volume);
float SndMillibelsToVolume(int millibels);
