// Sound interface: the calls the client shell, the map, the model system and
// the screens make to start, move, script and stop sounds, and to set the
// sound system's volumes and options.  Everything here runs on the game
// thread; only SndVolumeToMillibels (and, inside the sound system,
// SoundGetDevice and SoundGetDecodeChunks) is also called on the decode
// thread.
//
// Sound is off before SoundInitialize, after SoundShutdown and whenever the
// output device failed: plays still return handles, but nothing plays and
// SoundIsPlaying answers false.  Every handle keeps the request its play was
// given (SoundGetRequest), whether or not a sound plays for it.
#pragma once
#include <windows.h>
#include <wchar.h>
#include <string>
#include <vector>

struct HSound__;
typedef HSound__* HSound;

// Play flags (32-bit).  Bits 0-3 are the sound type 0..4 (0: the type of
// the sound's category).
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

// One script value set on a handle.
struct SoundScriptValue {
    unsigned key;
    int value;
};

// What a play was asked for, kept by its handle until SoundStop or the
// handle's close.  A read-only record of the request: it says nothing about
// whether the sound plays.
struct SoundRequest {
    std::wstring file;        // the name given to the play call
    unsigned flags;           // play flags; positioned sounds carry 3-D | distance
    float position[3];        // the last position given
    float distance;           // distance scale of a positioned sound
    std::vector<SoundScriptValue> script;  // SoundScriptSet values, in the order first set
};

// Starts a sound from a file (a path or an archive pseudo-path).  Returns
// null when SND_FLAG_NO_HANDLE is set.
HSound SoundPlay(const wchar_t* file, unsigned flags);
// Starts a positioned sound; distance becomes its distance scale.
HSound SoundPlay3d(const wchar_t* file, unsigned flags, const float position[3], float distance);
// Stops the sound (fading its voice over fadeMs); the handle stays open and
// refers to no sound.  Close the handle with HandleClose.
void SoundStop(HSound sound, unsigned fadeMs);
// Lets the sound go on after its handle is closed (a looping or scripted
// sound otherwise stops with its last handle).
void SoundRelease(HSound sound);
// True while the handle refers to a sound.
bool SoundIsPlaying(HSound sound);
// Moves a moving sound; false once the sound has ended.
bool SoundSetPosition(HSound sound, const float position[3]);
// Volume of this sound (0..1) on top of its type's.
void SoundSetHandleVolume(HSound sound, float volume);
// Amplitude level of a sound played with the level flag (lip-sync).
float SoundGetLevel(HSound sound);
// Sets a variable of the sound's script.
void SoundScriptSet(HSound sound, unsigned key, int value);
// Fades every sound over fadeMs, stops the music and deletes every sound.
void SoundStopAll(unsigned fadeMs);

// The request behind a handle, null once stopped.
const SoundRequest* SoundGetRequest(HSound sound);
// Requests kept (handles open and not stopped).
unsigned SoundGetRequestCount();

// ---- start and stop ----

// Device preferences (SoundSetDevicePref).
enum : unsigned {
    SOUND_DEVICE_DEFAULT = 0,
    SOUND_DEVICE_MIXER = 1,
    SOUND_DEVICE_DIRECTSOUND = 2,
    SOUND_DEVICE_MUTE = 3,
    SOUND_DEVICE_NONE = 4,
};
void SoundSetDevicePref(unsigned device);
unsigned SoundGetDevicePref();
bool SoundLoadCategories(const wchar_t* path);
bool SoundLoadReverbPresets(const wchar_t* path);
// Starts the sound system (seed 0: drawn from the context's generator);
// failures leave sound off.
void SoundInitialize(unsigned seed);
void SoundShutdown();
// Once per frame.
void SoundUpdate();
// Whether the program's window is active (sound is silent in the background
// unless SoundSetPlayInBackground).
void SoundSetAppActive(bool active);

// ---- variables and callbacks ----

int SoundSetVar(unsigned key, int value);
int SoundGetVar(unsigned key);
typedef void (*SoundCallback)(unsigned user);
// One callback per key: registering a key again replaces its callback.
void SoundRegisterCallback(SoundCallback fn, unsigned key, unsigned user);
void SoundUnregisterCallback(unsigned key);
void SoundInvokeCallback(unsigned key);
// The music state: three sound variables the game sets and music scripts
// read (state a and flags b; a second state c).  The music add-on is given
// the state and the second state when music starts.
void SoundSetMusicState(int a, int b);
void SoundSetMusicState2(int c);
int SoundGetMusicState();
int SoundGetMusicFlags();

// ---- statistics ----

enum : unsigned {
    SOUND_STAT_ACTIVE = 0,          // active sounds that are not streams
    SOUND_STAT_STREAMING = 1,
    SOUND_STAT_SCRIPTS = 2,         // sounds in the script queue
    SOUND_STAT_CACHE_BYTES = 3,
    SOUND_STAT_DECODES = 4,         // running decode tasks
};
unsigned SoundGetStat(unsigned index);

// ---- window, volumes and options ----

enum : unsigned {
    SND_NUM_TYPES = 5,        // 0 background, 1 effects, 2 UI, 3 music, 4 dialog
    SND_QUALITY_LEVELS = 5,   // 0..4
    SND_QUALITY_DEFAULT = 2,
};

void SoundSetWindow(HWND window);
HWND SoundGetWindow();
// Master factor of every sound type, clamped to 0..1; takes effect at the
// next fade step.
void SoundSetMasterVolume(float volume);
float SoundGetMasterVolume();
// Volume of one sound type, clamped to 0..1, kept in hundredths of a decibel.
void SoundSetVolume(unsigned type, float volume);
float SoundGetVolume(unsigned type);
// Fades a type to scale (0..1) of its volume over fadeMs.
void SoundSetTypeScale(unsigned type, float scale, unsigned fadeMs);
// A type's volume plus its fade, mB.
int SoundGetTypeMillibels(unsigned type);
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
// What the output device offers.
bool SoundDeviceHasHardware3d();
bool SoundDeviceHasEax();
unsigned SoundGetSpeakerMode();

// ---- 3-D ----

void SoundSetListener(const float position[3], const float facing[3]);
// Roll-off factor (0-10), minimum and maximum distance scales and the
// default distance; the audible distance is maxScale x defaultDistance.
struct Sound3dSettings {
    float rolloff, minDistance, maxDistance, distance;
};
void SoundSet3dSettings(float rolloff, float minScale, float maxScale, float defaultDistance);
Sound3dSettings SoundGet3dSettings();
// Volumes of the developer sound dialog's groups: no device offers groups,
// so the getter answers 0 and the setter does nothing.
int SoundGetGroupVolume(unsigned group);
void SoundSetGroupVolume(unsigned group, int value);

// Volume (0..1) to hundredths of a decibel: below 0.01 -10000, otherwise
// 2000 log10(volume), truncated toward zero; and back.
int SndVolumeToMillibels(float volume);
float SndMillibelsToVolume(int millibels);
