// Stand-in for the mixer kit in tests: the 29 entry points the mixer device
// binds, with the signatures of engine/sound/sndfmodkit.h, behaving as the
// device expects of the kit, plus control entry points for the tests.
//
// - Drivers: a list the test sets (StandinSetDrivers); a name longer than
//   the caller's buffer is cut without a terminator, as a careless kit
//   would.
// - Sounds: CreateSound checks the extended information's size word and
//   copies the PCM; Sound_Lock and Sound_Unlock give regions of that copy
//   (wrapping to the start).
// - 128 channels.  A play takes a free one (none free: an error); channel
//   handles carry a generation, so a stale handle is refused.  Positions in
//   bytes move only when the test calls StandinAdvance; a channel that
//   reaches the end of its sound stops unless it loops.
// - Failure on demand: StandinFail(name, result) makes that entry point
//   answer result from then on.
// - A call log, one line per call: "thread-id name arguments".  Calls that
//   overlap (a second call entering while one is in flight) are counted
//   (StandinOverlaps); StandinSetCallSpin widens each call to make an
//   overlap likely when calls are not serialised.
// Built a second time without FMOD_Channel_SetLoopCount
// (FMOD_STANDIN_NO_LOOPCOUNT).
#include <windows.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/sound/sndfmodkit.h"

// Imitates a mixer library inside one DLL, keeping sounds, channels and drivers as plain records
// that a test can set up and look into. A kit call first passes through a Call object, which
// counts, logs and delays it and looks up a forced failure; only then does the entry point take
// s_stateLock and touch the records. Creating a sound copies its PCM, playing it ties a channel to
// that copy, and StandinAdvance is what moves positions and ends channels. The Standin functions
// bypass Call, so they show up neither in the log nor in the overlap count.
#define STANDIN_EXPORT extern "C" __declspec(dllexport)

namespace {

enum : int {
    ERR_GENERIC = 1,
    ERR_CHANNEL_ALLOC = 9,
    ERR_INVALID_HANDLE = 36,
    ERR_INVALID_PARAM = 37,
};

struct StandinDriverRec {
    std::string name;
    FMOD_CAPS caps;
    int minRate, maxRate;
    FMOD_SPEAKERMODE mode;
};

struct Sound {
    std::vector<uint8_t> data;
    FMOD_MODE mode = 0;
    int channels = 0, rate = 0;
};

// A channel is free exactly when playing is false; a paused channel still counts as playing and
// keeps its handle. The sound pointer is borrowed from s_sounds, so a channel has to be stopped
// before its sound is deleted. loopCount holds the repeats still to come: 0 ends at the end of the
// data, a positive number counts down, and a negative one repeats without end.
struct Channel {
    bool playing = false;
    unsigned generation = 0;
    Sound* sound = nullptr;
    unsigned position = 0;
    bool paused = false;
    int loopCount = 0;
};

enum : unsigned { CHANNELS = 128 };

// Not recursive, and taken by Call's constructor and by Failure for a moment each. An entry point
// must therefore run STANDIN_CALL before it takes the lock itself, or it would deadlock. HandleOf,
// ChannelOf, SoundOf, StopChannel and DefaultDrivers do not lock; those that use them at run time
// hold it already.
std::mutex s_stateLock;     // the stand-in's own data, not the caller's serialisation
std::vector<StandinDriverRec> s_drivers;
std::map<std::string, int> s_failures;
std::string s_log;
// Released entries become null instead of being erased, so the index a test passes to
// StandinSoundData keeps meaning the same sound for as long as the library is loaded.
std::vector<Sound*> s_sounds;       // every sound made, in order (freed ones null)
Channel s_channels[CHANNELS];
std::atomic<int> s_inFlight{0};
std::atomic<int> s_overlaps{0};
std::atomic<unsigned> s_spin{0};
int s_systems;
int s_hw2d = 24, s_hw3d = 20;

void DefaultDrivers() {
    s_drivers = {
        {"Primary Sound Driver", 0x100, 100, 200000, FMOD_SPEAKERMODE_STEREO},
        {"Stand-in Audio Device", 0x100, 100, 200000, FMOD_SPEAKERMODE_STEREO},
    };
}

// Fills the driver list while the library loads. s_init has to stay below s_drivers, because
// objects in one source file are constructed in order of definition and the vector must exist
// before it is assigned.
struct Init {
    Init() { DefaultDrivers(); }
} s_init;

// One call: counted in flight, logged, answered from the failure table.
class Call {
public:
    Call(const char* name, const char* format, ...) : m_name(name) {
        // fetch_add gives the count before this call, so only a call that finds another one inside
        // is an overlap: three calls at once add two. This must happen before the state lock is
        // taken, since that lock would queue the callers and hide the overlap.
        if (s_inFlight.fetch_add(1) > 0)
            s_overlaps.fetch_add(1);
        // Arguments longer than 255 characters are cut. A call without arguments still logs the
        // blank after its name, so a test that compares whole lines has to expect "name " at the
        // end.
        char args[256] = "";
        va_list list;
        va_start(list, format);
        vsnprintf(args, sizeof(args), format, list);
        va_end(list);
        char line[400];
        snprintf(line, sizeof(line), "%lu %s %s\n", GetCurrentThreadId(), name, args);
        {
            std::lock_guard<std::mutex> hold(s_stateLock);
            s_log += line;
        }
        // The wait runs with the state lock released, so that another thread can enter meanwhile
        // and be counted. The volatile counter keeps the compiler from removing the empty loop.
        for (volatile unsigned i = 0, n = s_spin.load(); i < n; i = i + 1) {
        }
    }
    // The object lives to the end of the entry point, and it is declared before the lock guard
    // there, so the lock is released first and the call stays in flight until its work is done.
    ~Call() { s_inFlight.fetch_sub(1); }
    // The result the test asked this entry point to give, or 0.
    int Failure() const {
        // Looked up by the text of __func__, so the name given to StandinFail must match the
        // function's name exactly. STANDIN_CALL returns a nonzero result at once: arguments are
        // not checked, output parameters are not written and no state changes, though the call is
        // already logged.
        std::lock_guard<std::mutex> hold(s_stateLock);
        auto it = s_failures.find(m_name);
        return it == s_failures.end() ? FMOD_OK : it->second;
    }

private:
    const char* m_name;
};

#define STANDIN_CALL(format, ...)                     \
    Call call(__func__, format, ##__VA_ARGS__);       \
    if (int failure = call.Failure())                 \
    return failure

// Packs the generation above the low byte and index + 1 into it, so that no channel yields a null
// handle. The first play on channel 0 raises its generation to 1 and gives 0x101; after a stop (2)
// and another play (3) the same channel gives 0x301, and 0x101 no longer matches.
FMOD_CHANNEL* HandleOf(unsigned index) {
    return (FMOD_CHANNEL*)(uintptr_t)((s_channels[index].generation << 8) | (index + 1));
}

Channel* ChannelOf(FMOD_CHANNEL* handle) {
    const uintptr_t value = (uintptr_t)handle;
    // A null handle has low byte 0, and 0 - 1 wraps to the largest unsigned value, so the range
    // check below refuses it together with numbers above 128.
    const unsigned index = (unsigned)(value & 0xFF) - 1;
    if (index >= CHANNELS)
        return nullptr;
    Channel* channel = &s_channels[index];
    return (value >> 8) == channel->generation && channel->playing ? channel : nullptr;
}

void StopChannel(Channel* channel) {
    channel->playing = false;
    channel->sound = nullptr;
    // Raising the generation here ends the old handle at once, not just when the channel is next
    // played.
    ++channel->generation;
}

// Searches by address and does not dereference the caller's pointer, so a null pointer or one that
// is not in the list comes back as null instead of being read.
Sound* SoundOf(FMOD_SOUND* sound) {
    for (Sound* s : s_sounds)
        if (s && (FMOD_SOUND*)s == sound)
            return s;
    return nullptr;
}

const char* Vec(const FMOD_VECTOR* v, char* text) {
    if (!v)
        return "null";
    sprintf(text, "(%g,%g,%g)", v->x, v->y, v->z);
    return text;
}

}  // namespace

// ---- system ---------------------------------------------------------------------------------

STANDIN_EXPORT FMOD_RESULT FMOD_System_Create(FMOD_SYSTEM** system) {
    STANDIN_CALL("");
    // Counted only when no failure was forced. Each system gets the same handle value, which works
    // because the entry points here ignore their system argument.
    ++s_systems;
    *system = (FMOD_SYSTEM*)(uintptr_t)0x5157;
    return FMOD_OK;
}

STANDIN_EXPORT FMOD_RESULT FMOD_System_Release(FMOD_SYSTEM*) {
    STANDIN_CALL("");
    --s_systems;
    std::lock_guard<std::mutex> hold(s_stateLock);
    // Stops the channels but leaves the sounds alone, so a sound the caller forgot to release
    // still shows in StandinLiveSounds afterwards.
    for (Channel& c : s_channels)
        if (c.playing)
            StopChannel(&c);
    return FMOD_OK;
}

STANDIN_EXPORT FMOD_RESULT FMOD_System_GetNumDrivers(FMOD_SYSTEM*, int* count) {
    STANDIN_CALL("");
    std::lock_guard<std::mutex> hold(s_stateLock);
    *count = (int)s_drivers.size();
    return FMOD_OK;
}

STANDIN_EXPORT FMOD_RESULT FMOD_System_GetDriverInfo(FMOD_SYSTEM*, int id, char* name, int namelen, FMOD_GUID*) {
    STANDIN_CALL("%d %d", id, namelen);
    std::lock_guard<std::mutex> hold(s_stateLock);
    if (id < 0 || id >= (int)s_drivers.size() || !name || namelen <= 0)
        return ERR_INVALID_PARAM;
    const std::string& text = s_drivers[id].name;
    const size_t n = text.size() + 1 <= (size_t)namelen ? text.size() + 1 : (size_t)namelen;
    memcpy(name, text.c_str(), n);     // cut without a terminator when too long
    return FMOD_OK;
}

STANDIN_EXPORT FMOD_RESULT FMOD_System_GetDriverCaps(FMOD_SYSTEM*, int id, FMOD_CAPS* caps, int* minRate, int* maxRate,
                                                     FMOD_SPEAKERMODE* mode) {
    STANDIN_CALL("%d", id);
    std::lock_guard<std::mutex> hold(s_stateLock);
    if (id < 0 || id >= (int)s_drivers.size())
        return ERR_INVALID_PARAM;
    const StandinDriverRec& d = s_drivers[id];
    if (caps)
        *caps = d.caps;
    if (minRate)
        *minRate = d.minRate;
    if (maxRate)
        *maxRate = d.maxRate;
    if (mode)
        *mode = d.mode;
    return FMOD_OK;
}

STANDIN_EXPORT FMOD_RESULT FMOD_System_SetSoftwareChannels(FMOD_SYSTEM*, int count) {
    STANDIN_CALL("%d", count);
    return FMOD_OK;
}

STANDIN_EXPORT FMOD_RESULT FMOD_System_SetSpeakerMode(FMOD_SYSTEM*, FMOD_SPEAKERMODE mode) {
    STANDIN_CALL("%d", mode);
    return FMOD_OK;
}

STANDIN_EXPORT FMOD_RESULT FMOD_System_SetDSPBufferSize(FMOD_SYSTEM*, unsigned length, int count) {
    STANDIN_CALL("%u %d", length, count);
    return FMOD_OK;
}

STANDIN_EXPORT FMOD_RESULT FMOD_System_SetOutput(FMOD_SYSTEM*, FMOD_OUTPUTTYPE output) {
    STANDIN_CALL("%d", output);
    return FMOD_OK;
}

STANDIN_EXPORT FMOD_RESULT FMOD_System_Init(FMOD_SYSTEM*, int channels, FMOD_INITFLAGS flags, void* extra) {
    STANDIN_CALL("%d %u %d", channels, flags, extra != nullptr);
    return FMOD_OK;
}

STANDIN_EXPORT FMOD_RESULT FMOD_System_GetHardwareChannels(FMOD_SYSTEM*, int* num2d, int* num3d, int* total) {
    STANDIN_CALL("");
    *num2d = s_hw2d;
    *num3d = s_hw3d;
    *total = s_hw2d + s_hw3d;
    return FMOD_OK;
}

STANDIN_EXPORT FMOD_RESULT FMOD_System_Update(FMOD_SYSTEM*) {
    STANDIN_CALL("");
    return FMOD_OK;
}

STANDIN_EXPORT FMOD_RESULT FMOD_System_Set3DSettings(FMOD_SYSTEM*, float doppler, float distance, float rolloff) {
    STANDIN_CALL("%g %g %g", doppler, distance, rolloff);
    return FMOD_OK;
}

STANDIN_EXPORT FMOD_RESULT FMOD_System_Set3DListenerAttributes(FMOD_SYSTEM*, int listener, const FMOD_VECTOR* pos,
                                                               const FMOD_VECTOR* vel, const FMOD_VECTOR* forward,
                                                               const FMOD_VECTOR* up) {
    // One buffer per vector, since all four texts must exist together when the log line is
    // formatted; a shared one would print the last formatted vector each time. Three %g floats
    // with their punctuation take about 40 characters at most, which fits in 64.
    char a[64], b[64], c[64], d[64];
    STANDIN_CALL("%d %s %s %s %s", listener, Vec(pos, a), Vec(vel, b), Vec(forward, c), Vec(up, d));
    return FMOD_OK;
}

STANDIN_EXPORT FMOD_RESULT FMOD_System_CreateSound(FMOD_SYSTEM*, const char* data, FMOD_MODE mode,
                                                   FMOD_CREATESOUNDEXINFO* info, FMOD_SOUND** sound) {
    STANDIN_CALL("0x%x %d %u %d %d %d", mode, info ? info->cbsize : -1, info ? info->length : 0,
                 info ? info->numchannels : 0, info ? info->defaultfrequency : 0, info ? info->format : 0);
    // Both mode bits must be set, since data is read as raw samples in memory and not as a file
    // name. The caller's buffer must hold info->length bytes, but only during this call, because
    // they are copied.
    if (!info || info->cbsize != (int)sizeof(FMOD_CREATESOUNDEXINFO) || !data || !sound ||
        (mode & (FMOD_OPENMEMORY | FMOD_OPENRAW)) != (FMOD_OPENMEMORY | FMOD_OPENRAW))
        return ERR_INVALID_PARAM;
    Sound* s = new Sound();
    s->data.assign((const uint8_t*)data, (const uint8_t*)data + info->length);
    s->mode = mode;
    s->channels = info->numchannels;
    s->rate = info->defaultfrequency;
    std::lock_guard<std::mutex> hold(s_stateLock);
    s_sounds.push_back(s);
    *sound = (FMOD_SOUND*)s;
    return FMOD_OK;
}

STANDIN_EXPORT FMOD_RESULT FMOD_System_PlaySound(FMOD_SYSTEM*, FMOD_CHANNELINDEX id, FMOD_SOUND* sound,
                                                 FMOD_BOOL paused, FMOD_CHANNEL** channel) {
    STANDIN_CALL("%d %d", id, paused);
    std::lock_guard<std::mutex> hold(s_stateLock);
    Sound* s = SoundOf(sound);
    if (!s || id != FMOD_CHANNEL_FREE || !channel)
        return ERR_INVALID_PARAM;
    for (unsigned i = 0; i < CHANNELS; ++i) {
        Channel& c = s_channels[i];
        if (c.playing)
            continue;
        // Raised on each play as well as on each stop, and before HandleOf packs it into the new
        // handle. Free channels are taken lowest index first, so tests can foresee the number in
        // the log: the first sound played is ch1.
        ++c.generation;
        c.playing = true;
        c.sound = s;
        c.position = 0;
        c.paused = paused != 0;
        // The sound's mode only sets the starting value; FMOD_Channel_SetLoopCount can replace it
        // while the channel plays.
        c.loopCount = (s->mode & FMOD_LOOP_NORMAL) ? -1 : 0;
        *channel = HandleOf(i);
        return FMOD_OK;
    }
    return ERR_CHANNEL_ALLOC;
}

// ---- sounds ---------------------------------------------------------------------------------

STANDIN_EXPORT FMOD_RESULT FMOD_Sound_Release(FMOD_SOUND* sound) {
    STANDIN_CALL("");
    std::lock_guard<std::mutex> hold(s_stateLock);
    for (Sound*& s : s_sounds) {
        if (s && (FMOD_SOUND*)s == sound) {
            // Channels playing this sound must be stopped before the delete, or StandinAdvance
            // would read freed memory through their sound pointer. Their handles become stale at
            // the same time.
            for (Channel& c : s_channels)
                if (c.playing && c.sound == s)
                    StopChannel(&c);
            delete s;
            s = nullptr;
            return FMOD_OK;
        }
    }
    return ERR_INVALID_HANDLE;
}

STANDIN_EXPORT FMOD_RESULT FMOD_Sound_Lock(FMOD_SOUND* sound, unsigned offset, unsigned length, void** ptr1,
                                           void** ptr2, unsigned* len1, unsigned* len2) {
    STANDIN_CALL("%u %u", offset, length);
    std::lock_guard<std::mutex> hold(s_stateLock);
    Sound* s = SoundOf(sound);
    if (!s || offset >= s->data.size())
        return ERR_INVALID_PARAM;
    const unsigned size = (unsigned)s->data.size();
    // Splits the request where the data end. With 100 bytes, offset 80 and length 50, the first
    // region is 20 bytes at 80 and the second 30 bytes at the start. With length 200 the second
    // part would be 180 and is cut to the offset, 80, so the regions never overlap and cover each
    // byte at most once.
    const unsigned first = length < size - offset ? length : size - offset;
    unsigned second = length - first;
    if (second > offset)
        second = offset;
    *ptr1 = &s->data[offset];
    *len1 = first;
    *ptr2 = second ? &s->data[0] : nullptr;
    *len2 = second;
    return FMOD_OK;
}

STANDIN_EXPORT FMOD_RESULT FMOD_Sound_Unlock(FMOD_SOUND* sound, void*, void*, unsigned len1, unsigned len2) {
    STANDIN_CALL("%u %u", len1, len2);
    std::lock_guard<std::mutex> hold(s_stateLock);
    // There is nothing to copy back, since FMOD_Sound_Lock hands out pointers straight into the
    // sound's data and writes through them take effect at once.
    return SoundOf(sound) ? (int)FMOD_OK : (int)ERR_INVALID_HANDLE;
}

// ---- channels -------------------------------------------------------------------------------

#define STANDIN_CHANNEL(format, ...)                          \
    STANDIN_CALL("ch%u " format, (unsigned)((uintptr_t)channel & 0xFF), ##__VA_ARGS__); \
    std::lock_guard<std::mutex> hold(s_stateLock);            \
    Channel* c = ChannelOf(channel);                          \
    if (!c)                                                   \
    return ERR_INVALID_HANDLE

// STANDIN_CHANNEL logs the handle's low byte, takes the state lock and resolves c, or returns the
// invalid handle error. The logged number is index + 1 without the generation, so successive plays
// on a reused channel look alike in the log.
STANDIN_EXPORT FMOD_RESULT FMOD_Channel_Stop(FMOD_CHANNEL* channel) {
    STANDIN_CHANNEL("");
    StopChannel(c);
    return FMOD_OK;
}

STANDIN_EXPORT FMOD_RESULT FMOD_Channel_SetPaused(FMOD_CHANNEL* channel, FMOD_BOOL paused) {
    STANDIN_CHANNEL("%d", paused);
    c->paused = paused != 0;
    return FMOD_OK;
}

STANDIN_EXPORT FMOD_RESULT FMOD_Channel_SetVolume(FMOD_CHANNEL* channel, float volume) {
    // The value is only logged, not kept in the channel; tests check it through StandinLog.
    // Frequency, pan and the 3D settings work the same way.
    STANDIN_CHANNEL("%g", volume);
    return FMOD_OK;
}

STANDIN_EXPORT FMOD_RESULT FMOD_Channel_SetFrequency(FMOD_CHANNEL* channel, float frequency) {
    STANDIN_CHANNEL("%g", frequency);
    return FMOD_OK;
}

STANDIN_EXPORT FMOD_RESULT FMOD_Channel_SetPan(FMOD_CHANNEL* channel, float pan) {
    STANDIN_CHANNEL("%g", pan);
    return FMOD_OK;
}

STANDIN_EXPORT FMOD_RESULT FMOD_Channel_GetPosition(FMOD_CHANNEL* channel, unsigned* position, FMOD_TIMEUNIT unit) {
    STANDIN_CHANNEL("%u", unit);
    if (unit != FMOD_TIMEUNIT_PCMBYTES || !position)
        return ERR_INVALID_PARAM;
    *position = c->position;
    return FMOD_OK;
}

STANDIN_EXPORT FMOD_RESULT FMOD_Channel_Set3DAttributes(FMOD_CHANNEL* channel, const FMOD_VECTOR* pos,
                                                        const FMOD_VECTOR* vel) {
    char a[64], b[64];
    STANDIN_CHANNEL("%s %s", Vec(pos, a), Vec(vel, b));
    return FMOD_OK;
}

STANDIN_EXPORT FMOD_RESULT FMOD_Channel_Set3DMinMaxDistance(FMOD_CHANNEL* channel, float minimum, float maximum) {
    STANDIN_CHANNEL("%g %g", minimum, maximum);
    return FMOD_OK;
}

STANDIN_EXPORT FMOD_RESULT FMOD_Channel_IsPlaying(FMOD_CHANNEL* channel, FMOD_BOOL* playing) {
    // Does without STANDIN_CHANNEL because a stale handle must still get its flag cleared before
    // the error is returned. The other bytes of *playing are left as they were, so the caller has
    // to set it to zero beforehand.
    STANDIN_CALL("ch%u", (unsigned)((uintptr_t)channel & 0xFF));
    std::lock_guard<std::mutex> hold(s_stateLock);
    // One byte only, as the kit's own flag is written.
    const bool live = ChannelOf(channel) != nullptr;
    *(uint8_t*)playing = live ? 1 : 0;
    return live ? (int)FMOD_OK : (int)ERR_INVALID_HANDLE;
}

#if !defined(FMOD_STANDIN_NO_LOOPCOUNT)
STANDIN_EXPORT FMOD_RESULT FMOD_Channel_SetLoopCount(FMOD_CHANNEL* channel, int count) {
    STANDIN_CHANNEL("%d", count);
    c->loopCount = count;
    return FMOD_OK;
}
#endif

// ---- control ----------------------------------------------------------------------------------

struct StandinDriver {
    const char* name;
    unsigned caps;
    int minRate, maxRate, mode;
};

// Puts back settings, failures, log and overlap count. Sounds, channels and the number of systems
// stay as they are, so a test must release its own before the next one counts them.
STANDIN_EXPORT void StandinReset() {
    std::lock_guard<std::mutex> hold(s_stateLock);
    DefaultDrivers();
    s_failures.clear();
    s_log.clear();
    s_overlaps = 0;
    s_spin = 0;
    s_hw2d = 24;
    s_hw3d = 20;
}

// Names are copied, so the array is needed only during the call. A count of 0 leaves no drivers at
// all, which is how a test gets a machine without sound output.
STANDIN_EXPORT void StandinSetDrivers(const StandinDriver* drivers, int count) {
    std::lock_guard<std::mutex> hold(s_stateLock);
    s_drivers.clear();
    for (int i = 0; i < count; ++i)
        s_drivers.push_back({drivers[i].name, drivers[i].caps, drivers[i].minRate, drivers[i].maxRate, drivers[i].mode});
}

// A nonzero result stays in force until the same name is given with 0 or StandinReset clears the
// table.
STANDIN_EXPORT void StandinFail(const char* name, int result) {
    std::lock_guard<std::mutex> hold(s_stateLock);
    if (result)
        s_failures[name] = result;
    else
        s_failures.erase(name);
}

STANDIN_EXPORT void StandinSetCallSpin(unsigned spins) {
    s_spin = spins;
}

// Moves every unpaused channel on by bytes.
STANDIN_EXPORT void StandinAdvance(unsigned bytes) {
    std::lock_guard<std::mutex> hold(s_stateLock);
    for (Channel& c : s_channels) {
        if (!c.playing || c.paused || !c.sound)
            continue;
        const uint64_t size = c.sound->data.size();
        uint64_t position = (uint64_t)c.position + bytes;
        // Takes off one sound length per repeat, and reaching the exact size counts as the end.
        // With 100 bytes, position 90 and an advance of 130, the sum is 220: a loopCount of 2
        // leaves position 20 and no repeats, while a loopCount of 1 runs out at 120 and the
        // channel stops. The test on size keeps an empty sound that loops from spinning here
        // forever.
        while (size && position >= size && c.loopCount != 0) {
            position -= size;
            if (c.loopCount > 0)
                --c.loopCount;
        }
        if (!size || position >= size)
            StopChannel(&c);
        else
            c.position = (unsigned)position;
    }
}

// Copies the log into buffer (cut to size - 1 characters); returns its
// whole length.
STANDIN_EXPORT int StandinLog(char* buffer, int size) {
    std::lock_guard<std::mutex> hold(s_stateLock);
    if (buffer && size > 0) {
        const size_t n = s_log.size() < (size_t)size - 1 ? s_log.size() : (size_t)size - 1;
        memcpy(buffer, s_log.data(), n);
        buffer[n] = 0;
    }
    // The full length is returned even when the copy was cut, so a caller can ask with a null
    // buffer first and then pass that length plus one. Reading does not clear the log.
    return (int)s_log.size();
}

STANDIN_EXPORT int StandinOverlaps() {
    return s_overlaps.load();
}

// The bytes of the index-th sound made since the library was loaded; false
// when it was released.
STANDIN_EXPORT int StandinSoundData(int index, const uint8_t** data, unsigned* bytes) {
    // The pointer leads into the sound's own storage, so it holds only until that sound is
    // released. The outputs stay untouched when the result is 0.
    std::lock_guard<std::mutex> hold(s_stateLock);
    if (index < 0 || index >= (int)s_sounds.size() || !s_sounds[index])
        return 0;
    *data = s_sounds[index]->data.data();
    *bytes = (unsigned)s_sounds[index]->data.size();
    return 1;
}

// Sounds made and not released, and systems made and not released.
STANDIN_EXPORT int StandinLiveSounds() {
    std::lock_guard<std::mutex> hold(s_stateLock);
    int live = 0;
    for (Sound* s : s_sounds)
        live += s != nullptr;
    return live;
}

STANDIN_EXPORT int StandinLiveSystems() {
    return s_systems;
}
