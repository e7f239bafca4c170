// The null sound device: the device that is current while sound is off.
// Every operation does nothing, makes nothing and reports nothing; its
// Initialize fails, so a start that ends up on it turns sound off.
#include "engine/sound/snddev.h"

namespace {

// The class has no data members, so the game thread and the decode thread can call it at the same
// time without a lock.
class CNullDev : public ISoundDevice {
public:
    void AddRefSound(SndDevSound) override {}
    // With null here, a whole decode still ends as done but with zero bytes, and a stream's Start
    // fails, so its task leaves the active list after one step.
    SndDevSound CreateSound(unsigned, const WAVEFORMATEX*, unsigned, const void*) override { return nullptr; }
    void Shutdown() override {}
    SndDevSound DuplicateSound(SndDevSound) override { return nullptr; }
    // True would make the decode thread leave its loop, so false keeps it running while this
    // device is current.
    bool HasFailed() override { return false; }
    unsigned GetHardwareSoundCount() override { return 0; }
    const char* GetDeviceName() override { return "Unknown Device"; }
    unsigned GetEaxLevel() override { return 0; }
    unsigned GetHardware2dVoices() override { return 0; }
    unsigned GetHardware3dVoices() override { return 0; }
    // The offset stays unwritten, so a caller must test the result before reading it, as the
    // stream refill does.
    bool GetPlayPosition(SndDevSound, unsigned*) override { return false; }
    unsigned GetSpeakerMode() override { return 0; }
    const char* GetVendorName() override { return "Unknown Vendor"; }
    bool Initialize() override { return false; }
    bool LockSound(SndDevSound, unsigned, unsigned, void**, unsigned*, void**, unsigned*) override { return false; }
    void PlaySound(const SndPlayInfo*, const WAVEFORMATEX*, SndDevSound) override {}
    bool IsSoundPlaying(SndDevSound) override { return false; }
    void ReleaseSound(SndDevSound) override {}
    void SetMaxEaxLevel(unsigned) override {}
    void SetMaxHardwareSounds(unsigned) override {}
    void SetForceStereo(bool) override {}
    void Set3dSettings(float, float, float, float) override {}
    void ClearFailure() override {}
    void StopLooping(SndDevSound) override {}
    void Update() override {}
    void SetSoundFrequency(SndDevSound, unsigned) override {}
    void UpdateListener(const float*, const float*) override {}
    void SetReverb(const SndReverbProps*) override {}
    void SetSoundPan(SndDevSound, float) override {}
    void SetSoundPosition(SndDevSound, const float*) override {}
    void SetSoundReverb(SndDevSound, const SndSoundReverbProps*) override {}
    void SetSoundVolume(SndDevSound, int) override {}
    void UnlockSound(SndDevSound, void*, unsigned, void*, unsigned) override {}
};

CNullDev s_nullDev;

}  // namespace

// The device stays owned by this module, and the interface's protected destructor stops callers
// from deleting it through the pointer.
ISoundDevice* NullDevGet() {
    return &s_nullDev;
}

const char* SndDevEaxLevelName(unsigned level) {
    static const char* const kNames[] = {"None", "EAX 1", "EAX 2", "EAX 3", "EAX 4", "EAX 5"};
    // The bound follows the table size: 5 gives "EAX 5", 6 falls back to "None", and so does a
    // negative int, which converts to a huge unsigned value.
    return level < sizeof(kNames) / sizeof(kNames[0]) ? kNames[level] : kNames[0];
}
