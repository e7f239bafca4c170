// Sound device interface: the one abstract output device through which the
// sound system reaches the speakers.  Four devices implement it, each a
// single static object returned by its module's getter: the mixer kit
// (FmodDevGet, sndfmod.cpp), DirectSound 8 (DsDevGet, snddsound.cpp), the
// mute device that keeps time but plays nothing (MuteDevGet, sndmute.cpp)
// and the null device that does nothing (NullDevGet, snddev.cpp).
//
// A device sound is an opaque, reference-counted pointer: CreateSound and
// DuplicateSound return it with one reference, AddRefSound adds one and
// ReleaseSound drops one.  The null pointer stands for no sound.
//
// Calling order: SetForceStereo, Initialize, then anything; once per sound
// update Update and, when due, UpdateListener; ClearFailure and Shutdown at
// the end.  The decode thread calls CreateSound, LockSound, UnlockSound,
// GetPlayPosition, StopLooping, ReleaseSound, SetSoundVolume and HasFailed;
// everything else comes from the game thread.  The interface takes no lock.
#pragma once
#include <windows.h>
#include <mmreg.h>
#include <stdint.h>

#include "engine/sound/sndenvelope.h"

typedef void* SndDevSound;

// Play flags that devices read (the whole table is in sound.h).  A device
// loops a sound when any of SND_DEV_LOOP_MASK is set.
enum : unsigned {
    SND_DEV_LOOP_MASK = 0x40004010,
};

// Speaker modes (GetSpeakerMode).
enum : unsigned {
    SND_SPEAKERS_STEREO = 0,
    SND_SPEAKERS_QUAD = 1,
    SND_SPEAKERS_SURROUND = 2,
    SND_SPEAKERS_5_1 = 3,
    SND_SPEAKERS_7_1 = 4,
};

// Play record: what travels with a sound from the play call to its instance
// and the device.  Field order as the devices and scripts expect it.
struct SndPlayInfo {
    uint32_t flags;
    int32_t volume;          // offset in mB (volume flag)
    int32_t handleVolume;    // set through the handle, mB
    int32_t totalVolume;     // effective volume, mB, computed
    float pan;               // -1..1
    float pitch;             // 0.2..2.0
    float distance;          // distance scale
    uint32_t duration;       // ms (timed flag)
    float position[3];
    uint32_t category;       // category key
    TSndEnvelope<int32_t> volumeEnvelope;
    TSndEnvelope<float> pitchEnvelope;
    TSndEnvelope<float> panEnvelope;
};

// Environment reverb (23 words).
struct SndReverbProps {
    int32_t room, roomHF, roomLF;
    float roomRolloff, decayTime, decayHFRatio, decayLFRatio;
    int32_t reflections;
    float reflectionsDelay, reflectionsPan[3];
    float echoTime, echoDepth, modulationTime, modulationDepth;
    int32_t reverb;
    float reverbDelay, reverbPan[3];
    float diffusion, airAbsorptionHF;
};
static_assert(sizeof(SndReverbProps) == 23 * 4, "reverb properties are 23 words");

// Occlusion and obstruction of one sound (12 words).
struct SndSoundReverbProps {
    int32_t direct, directHF, room, roomHF;
    float roomRolloff;
    int32_t obstruction;
    int32_t unused;
    float obstructionLFRatio;
    int32_t occlusion;
    float occlusionLFRatio;
    int32_t exclusion;
    float exclusionLFRatio;
};
static_assert(sizeof(SndSoundReverbProps) == 12 * 4, "per-sound reverb properties are 12 words");

class ISoundDevice {
public:
    virtual void AddRefSound(SndDevSound sound) = 0;
    virtual SndDevSound CreateSound(unsigned flags, const WAVEFORMATEX* format, unsigned bytes, const void* data) = 0;
    virtual void Shutdown() = 0;
    virtual SndDevSound DuplicateSound(SndDevSound sound) = 0;
    virtual bool HasFailed() = 0;
    virtual unsigned GetHardwareSoundCount() = 0;
    virtual const char* GetDeviceName() = 0;
    virtual unsigned GetEaxLevel() = 0;
    virtual unsigned GetHardware2dVoices() = 0;
    virtual unsigned GetHardware3dVoices() = 0;
    virtual bool GetPlayPosition(SndDevSound sound, unsigned* offset) = 0;
    virtual unsigned GetSpeakerMode() = 0;
    virtual const char* GetVendorName() = 0;
    virtual bool Initialize() = 0;
    virtual bool LockSound(SndDevSound sound, unsigned offset, unsigned bytes, void** ptr1, unsigned* bytes1,
                           void** ptr2, unsigned* bytes2) = 0;
    virtual void PlaySound(const SndPlayInfo* info, const WAVEFORMATEX* format, SndDevSound sound) = 0;
    virtual bool IsSoundPlaying(SndDevSound sound) = 0;
    virtual void ReleaseSound(SndDevSound sound) = 0;
    virtual void SetMaxEaxLevel(unsigned level) = 0;
    virtual void SetMaxHardwareSounds(unsigned count) = 0;
    virtual void SetForceStereo(bool on) = 0;
    virtual void Set3dSettings(float rolloff, float minScale, float maxScale, float defaultDistance) = 0;
    virtual void ClearFailure() = 0;
    virtual void StopLooping(SndDevSound sound) = 0;
    virtual void Update() = 0;
    virtual void SetSoundFrequency(SndDevSound sound, unsigned samplesPerSecond) = 0;
    virtual void UpdateListener(const float position[3], const float facing[3]) = 0;
    virtual void SetReverb(const SndReverbProps* props) = 0;
    virtual void SetSoundPan(SndDevSound sound, float pan) = 0;
    virtual void SetSoundPosition(SndDevSound sound, const float position[3]) = 0;
    virtual void SetSoundReverb(SndDevSound sound, const SndSoundReverbProps* props) = 0;
    virtual void SetSoundVolume(SndDevSound sound, int millibels) = 0;
    virtual void UnlockSound(SndDevSound sound, void* ptr1, unsigned bytes1, void* ptr2, unsigned bytes2) = 0;

protected:
    ~ISoundDevice() {}
};

// The device getters.  The null device does nothing: it makes no sounds, its
// Initialize fails and its names are "Unknown Device" and "Unknown Vendor".
ISoundDevice* NullDevGet();
ISoundDevice* FmodDevGet();
ISoundDevice* DsDevGet();
ISoundDevice* MuteDevGet();

// The name of an EAX level (0-5) in device reports: "None", "EAX 1" ...
// "EAX 5"; "None" for any other value.
const char* SndDevEaxLevelName(unsigned level);
// Records alive in the mute device (tests).
unsigned MuteDevGetSoundCount();
