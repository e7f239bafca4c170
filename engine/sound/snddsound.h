// DirectSound 8 sound device (snddsound.cpp): what it offers besides its
// ISoundDevice object (DsDevGet, snddev.h): the EAX property records it
// writes, built from the sound system's reverb records, and the seam through
// which tests raise a processor fault inside its guarded steps.
#pragma once
#include <stdint.h>

#include "engine/sound/snddev.h"

// EAX 2 listener properties (property id 1 of the EAX 2 listener set).
struct DsEax2Listener {
    int32_t room, roomHF;
    float roomRolloff, decayTime, decayHFRatio;
    int32_t reflections;
    float reflectionsDelay;
    int32_t reverb;
    float reverbDelay;
    uint32_t environment;
    float environmentSize, environmentDiffusion, airAbsorptionHF;
    uint32_t flags;
};
static_assert(sizeof(DsEax2Listener) == 56, "EAX 2 listener properties are 56 bytes");

// EAX 3 listener properties (property id 1 of the EAX 3 listener set).
struct DsEax3Listener {
    uint32_t environment;
    float environmentSize, environmentDiffusion;
    int32_t room, roomHF, roomLF;
    float decayTime, decayHFRatio, decayLFRatio;
    int32_t reflections;
    float reflectionsDelay, reflectionsPan[3];
    int32_t reverb;
    float reverbDelay, reverbPan[3];
    float echoTime, echoDepth, modulationTime, modulationDepth, airAbsorptionHF;
    float hfReference, lfReference, roomRolloff;
    uint32_t flags;
};
static_assert(sizeof(DsEax3Listener) == 112, "EAX 3 listener properties are 112 bytes");

// EAX 2 buffer properties (property id 1 of the EAX 2 buffer set).
struct DsEax2Buffer {
    int32_t direct, directHF, room, roomHF;
    float roomRolloff;
    int32_t obstruction;
    float obstructionLFRatio;
    int32_t occlusion;
    float occlusionLFRatio, occlusionRoomRatio;
    int32_t outsideVolumeHF;
    float airAbsorption;
    uint32_t flags;
};
static_assert(sizeof(DsEax2Buffer) == 52, "EAX 2 buffer properties are 52 bytes");

// EAX 3 buffer properties (property id 1 of the EAX 3 buffer set).
struct DsEax3Buffer {
    int32_t direct, directHF, room, roomHF, obstruction;
    float obstructionLFRatio;
    int32_t occlusion;
    float occlusionLFRatio, occlusionRoomRatio, occlusionDirectRatio;
    int32_t exclusion;
    float exclusionLFRatio;
    int32_t outsideVolumeHF;
    float dopplerFactor, rolloffFactor, roomRolloff, airAbsorption;
    uint32_t flags;
};
static_assert(sizeof(DsEax3Buffer) == 72, "EAX 3 buffer properties are 72 bytes");

void DsEaxBuildListener2(const SndReverbProps& props, DsEax2Listener* out);
void DsEaxBuildListener3(const SndReverbProps& props, DsEax3Listener* out);
void DsEaxBuildBuffer2(const SndSoundReverbProps& props, DsEax2Buffer* out);
void DsEaxBuildBuffer3(const SndSoundReverbProps& props, DsEax3Buffer* out);

// Guarded steps of the device, where a processor fault is caught.
enum : unsigned {
    DS_DEV_STEP_INITIALIZE = 1,     // inside Initialize, before anything is made
    DS_DEV_STEP_COMMIT = 2,         // in UpdateListener, before the commit
};
// Tests: a function the device calls at each guarded step (null: none).
typedef void (*DsDevStepHook)(unsigned step);
DsDevStepHook DsDevSetStepHook(DsDevStepHook hook);
