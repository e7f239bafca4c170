// Mute sound device: keeps time but plays nothing.  Each sound is a small
// record with a play position that moves while the record is marked as
// playing, so the sound system still sees sounds start, loop and end, fills
// its streaming buffers behind a moving position and runs its scripts as
// with a real device.
//
// Data flow.  CreateSound makes a record (the data is never read) and links
// it into the list of live records; DuplicateSound hands out the same record
// with one more reference, so every instance of one sample shares it and a
// play of any of them restarts it.  Positions move only in UpdateListener,
// which the sound interface calls when the listener is due: by the elapsed
// milliseconds of the current update times the format's bytes per second,
// divided by 1000.  LockSound gives one scratch buffer, whatever the sound;
// the data written there goes nowhere.
//
// Threads.  The decode thread creates, locks, polls and releases streaming
// sounds while the update thread advances the list, so the list and the
// play state of every record are changed only under the device's own lock;
// reference counts are atomic and the scratch buffer is held by one locker
// at a time.
#include "engine/sound/snddev.h"

#include <atomic>
#include <new>
#include <stdlib.h>
#include <string.h>

#include "base/rtl/list.h"
#include "base/rtl/log.h"
#include "engine/sound/sndint.h"

namespace {

enum : unsigned {
    MUTE_SCRATCH_BYTES = 4410000,       // 25 seconds of 16-bit stereo at 44100 Hz
    MUTE_SCRATCH_SLACK = 4096,
};

struct MuteSound {
    std::atomic<unsigned> refs{1};
    TLink<MuteSound> link;
    WAVEFORMATEX format;
    unsigned flags = 0;
    bool playing = false;
    bool looping = false;
    unsigned length = 0;
    unsigned position = 0;
};

// The device's one lock, made before any sound can exist and kept to the
// end of the program.
class CMuteLock {
public:
    CMuteLock() { InitializeCriticalSection(&m_cs); }
    ~CMuteLock() { DeleteCriticalSection(&m_cs); }
    void Enter() { EnterCriticalSection(&m_cs); }
    void Leave() { LeaveCriticalSection(&m_cs); }

private:
    CRITICAL_SECTION m_cs;
};

class CMuteHold {
public:
    explicit CMuteHold(CMuteLock& lock) : m_lock(lock) { m_lock.Enter(); }
    ~CMuteHold() { m_lock.Leave(); }
    CMuteHold(const CMuteHold&) = delete;
    CMuteHold& operator=(const CMuteHold&) = delete;

private:
    CMuteLock& m_lock;
};

CMuteLock s_muteLock;
TList<MuteSound> s_sounds(LINK_OFFSET(MuteSound, link));
std::atomic<bool> s_bufferLocked{false};
// The scratch buffer; only the holder of s_bufferLocked touches it.
uint8_t* s_scratch;
unsigned s_scratchBytes;

void FreeScratch() {
    free(s_scratch);
    s_scratch = nullptr;
    s_scratchBytes = 0;
}

bool SizeScratch(unsigned bytes) {
    uint8_t* grown = (uint8_t*)realloc(s_scratch, bytes);
    if (!grown)
        return false;
    s_scratch = grown;
    s_scratchBytes = bytes;
    return true;
}

struct CScratchRelease {
    ~CScratchRelease() { FreeScratch(); }
} s_scratchRelease;

MuteSound* AsMute(SndDevSound sound) {
    return static_cast<MuteSound*>(sound);
}

class CMuteDev : public ISoundDevice {
public:
    void AddRefSound(SndDevSound sound) override {
        if (MuteSound* m = AsMute(sound))
            m->refs.fetch_add(1, std::memory_order_relaxed);
    }

    SndDevSound CreateSound(unsigned flags, const WAVEFORMATEX* format, unsigned bytes, const void*) override {
        MuteSound* m = new (std::nothrow) MuteSound();
        if (!m)
            return nullptr;
        if (format)
            memcpy(&m->format, format, sizeof(m->format));
        else
            memset(&m->format, 0, sizeof(m->format));
        m->flags = flags;
        m->looping = (flags & SND_DEV_LOOP_MASK) != 0;
        m->length = bytes;
        CMuteHold hold(s_muteLock);
        s_sounds.LinkTail(m);
        return m;
    }

    void Shutdown() override {
        if (s_bufferLocked.load())
            LogMsg(LOG_SEVERITY_WARNING, "MuteDev: shut down with the buffer locked");
        else
            FreeScratch();
    }

    SndDevSound DuplicateSound(SndDevSound sound) override {
        AddRefSound(sound);
        return sound;
    }

    bool HasFailed() override { return false; }
    unsigned GetHardwareSoundCount() override { return 0; }
    const char* GetDeviceName() override { return "Unknown Device"; }
    unsigned GetEaxLevel() override { return 0; }
    unsigned GetHardware2dVoices() override { return 0; }
    unsigned GetHardware3dVoices() override { return 0; }

    bool GetPlayPosition(SndDevSound sound, unsigned* offset) override {
        MuteSound* m = AsMute(sound);
        if (!m || !offset)
            return false;
        CMuteHold hold(s_muteLock);
        *offset = m->position;
        return true;
    }

    unsigned GetSpeakerMode() override { return 0; }
    const char* GetVendorName() override { return "Unknown Vendor"; }

    bool Initialize() override {
        if (s_bufferLocked.load())
            return true;        // the holder keeps its buffer
        if (!SizeScratch(MUTE_SCRATCH_BYTES))
            LogMsg(LOG_SEVERITY_WARNING, "MuteDev: no scratch buffer of %u bytes", (unsigned)MUTE_SCRATCH_BYTES);
        return true;
    }

    bool LockSound(SndDevSound, unsigned, unsigned bytes, void** ptr1, unsigned* bytes1, void** ptr2,
                   unsigned* bytes2) override {
        if (s_bufferLocked.exchange(true)) {
            AssertFail("!s_bufferLocked", __FILE__, __LINE__);
            return false;
        }
        if (bytes >= s_scratchBytes) {
            // The request is the caller's, so the growth is checked rather
            // than trusted.
            if (bytes > 0xFFFFFFFFu - MUTE_SCRATCH_SLACK || !SizeScratch(bytes + MUTE_SCRATCH_SLACK)) {
                LogMsg(LOG_SEVERITY_WARNING, "MuteDev: no scratch buffer of %u bytes", bytes);
                s_bufferLocked.store(false);
                return false;
            }
        }
        if (ptr1)
            *ptr1 = s_scratch;
        if (bytes1)
            *bytes1 = bytes;
        if (ptr2)
            *ptr2 = nullptr;
        if (bytes2)
            *bytes2 = 0;
        return true;
    }

    void PlaySound(const SndPlayInfo*, const WAVEFORMATEX*, SndDevSound sound) override {
        MuteSound* m = AsMute(sound);
        if (!m)
            return;
        CMuteHold hold(s_muteLock);
        m->position = 0;
        m->playing = true;
    }

    bool IsSoundPlaying(SndDevSound sound) override {
        MuteSound* m = AsMute(sound);
        if (!m)
            return false;
        CMuteHold hold(s_muteLock);
        return m->playing;
    }

    void ReleaseSound(SndDevSound sound) override {
        MuteSound* m = AsMute(sound);
        if (!m)
            return;
        const unsigned prevCount = m->refs.fetch_sub(1, std::memory_order_acq_rel);
        if (!prevCount) {
            m->refs.fetch_add(1, std::memory_order_relaxed);
            AssertFail("prevCount", __FILE__, __LINE__);
            return;
        }
        if (prevCount != 1)
            return;
        {
            CMuteHold hold(s_muteLock);
            s_sounds.Unlink(m);
        }
        delete m;
    }

    void SetMaxEaxLevel(unsigned) override {}
    void SetMaxHardwareSounds(unsigned) override {}
    void SetForceStereo(bool) override {}
    void Set3dSettings(float, float, float, float) override {}
    void ClearFailure() override {}

    void StopLooping(SndDevSound sound) override {
        MuteSound* m = AsMute(sound);
        if (!m)
            return;
        CMuteHold hold(s_muteLock);
        m->looping = false;
    }

    void Update() override {}
    void SetSoundFrequency(SndDevSound, unsigned) override {}

    // The advance: every playing record moves on by the elapsed time of this
    // update.  64-bit arithmetic: 200 ms of a fast format overflows 32 bits
    // before the division.
    void UpdateListener(const float*, const float*) override {
        const uint64_t ms = SoundGetFrameTime();
        CMuteHold hold(s_muteLock);
        for (MuteSound* m = s_sounds.Head(); m; m = s_sounds.Next(m)) {
            if (!m->playing)
                continue;
            const uint64_t position = m->position + ms * m->format.nAvgBytesPerSec / 1000;
            if (position < m->length) {
                m->position = (unsigned)position;
            } else if (!m->length) {
                // An empty sound has no place to be: a loop stands at 0, a
                // one-shot is over.
                m->position = 0;
                m->playing = m->looping;
            } else if (m->looping) {
                m->position = (unsigned)(position % m->length);
            } else {
                m->playing = false;
                m->position = m->length - 1;
            }
        }
    }

    void SetReverb(const SndReverbProps*) override {}
    void SetSoundPan(SndDevSound, float) override {}
    void SetSoundPosition(SndDevSound, const float*) override {}
    void SetSoundReverb(SndDevSound, const SndSoundReverbProps*) override {}
    void SetSoundVolume(SndDevSound, int) override {}

    void UnlockSound(SndDevSound, void*, unsigned, void*, unsigned) override {
        if (!s_bufferLocked.exchange(false))
            AssertFail("s_bufferLocked", __FILE__, __LINE__);
    }
};

CMuteDev s_muteDev;

}  // namespace

ISoundDevice* MuteDevGet() {
    return &s_muteDev;
}

unsigned MuteDevGetSoundCount() {
    CMuteHold hold(s_muteLock);
    return s_sounds.Count();
}
