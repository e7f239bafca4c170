// Inside the sound system: what its modules share and nothing outside it
// uses (tests aside).  sound.cpp owns the global state (device, time,
// tuning, listener, fades), sndsound.cpp the instances and voices,
// sndcategory.cpp the categories, sndcache.cpp the sample cache; the decode
// thread, scripts, music and reverb (snddecode.cpp, sndscript.cpp,
// sndmusic.cpp, sndreverb.cpp) are reached through the calls declared at the
// end.
#pragma once
#include <windows.h>
#include <mmreg.h>
#include <stdint.h>

#include "base/rtl/blockpool.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/hashtable.h"
#include "base/rtl/list.h"
#include "base/rtl/priqueue.h"
#include "base/rtl/random.h"
#include "engine/sound/snddev.h"
#include "engine/sound/sound.h"

class CSoundImp;
class CSndCacheImp;
class CSndCategory;
class CSndLevelMeter;
struct HDecodeTask__;
typedef HDecodeTask__* HDecodeTask;
struct HSndScriptCode__;
typedef HSndScriptCode__* HSndScriptCode;
struct HSndScriptContext__;
typedef HSndScriptContext__* HSndScriptContext;
struct HRiff__;
typedef HRiff__* HRiff;
struct HMusic__;
typedef HMusic__* HMusic;
struct SndAddonStartRecord;

// Internal play flags (set by the sound system only).
enum : unsigned {
    SND_FLAG_TIMED = 0x4000,
    SND_FLAG_HOLD_MUSIC = 0x8000,
    SND_FLAG_LEVEL = 0x10000,
    SND_FLAG_CATEGORY = 0x40000,
    SND_FLAG_VOLUME_ENVELOPE = 0x80000,
    SND_FLAG_PITCH_ENVELOPE = 0x100000,
    SND_FLAG_PAN_ENVELOPE = 0x200000,
    SND_FLAG_ENVELOPES = 0x380000,
    SND_FLAG_COUNTED = 0x20000000,      // counted in its category
    SND_FLAG_HANDLELESS = 0x80000000,   // played without a handle
    SND_CACHE_IDENTITY_MASK = 0x700,    // pan, pitch, 3-D: part of a cache entry's identity
};

// ---- global state (sound.cpp) ----

// One row of the quality table.
struct SndTuning {
    int maxDecodes;
    int envelopeInterval;       // ms
    int softwareInterval;       // device update interval, software mixing, ms
    int hardwareInterval;       // the same with hardware mixing, ms
    int decodeChunks;
    float moveThresholdSq;
    float turnThreshold;        // cosine
};
const SndTuning& SndTuningRow(int level);
int SndTuningVoices(int level);

// A fade of one sound type (or of the occlusion): the master factor times a
// value moving from start to target, held as mB.
struct SndFade {
    float master;
    float start;
    float target;
    unsigned startTime;
    unsigned endTime;
    int millibels;
    bool active;
};
void SndFadeReset(SndFade* fade);
void SndFadeStart(SndFade* fade, float scale, unsigned fadeMs);
void SndFadeStep(SndFade* fade, unsigned now);
SndFade* SoundGetOcclusionFade();

ISoundDevice* SoundGetDevice();             // also on the decode thread
// Tests: makes a device current as it is (no Initialize); the previous one back.
ISoundDevice* SoundSwapDevice(ISoundDevice* device);
bool SoundIsDisabled();
unsigned SoundGetTime();
float SoundGetTimeSeconds();
unsigned SoundGetFrameTime();
float SoundGetFrameSeconds();
int SoundGetHardwareMode();
int SoundGetMaxDecodes();
int SoundGetEnvelopeInterval();
int SoundGetDecodeChunks();                 // also on the decode thread
float SoundGetMoveThresholdSq();
float SoundGetMaxDistanceSq();
const float* SoundGetListenerPosition();
float SoundGetVoiceScale();
// Sets the voice scale the load adaptation starts from (tests).
void SoundSetVoiceScale(float scale);
unsigned SoundGetVoiceCount();
bool SoundGetAppActive();
void SoundSetUpdateDue();
void SoundGetListener(float position[3], float facing[3]);
CRandomPm* SoundGetRandom();

// ---- handles and instances (sndsound.cpp) ----

// The object behind an HSound.  It keeps the request of its play (the view
// SoundGetRequest reads) and points to the instance while there is one.
class CSoundHandle : public CRefObject {
public:
    ~CSoundHandle() override;
    CSoundImp* m_instance = nullptr;
    SoundRequest* m_request = nullptr;
};

class CSoundImp {
public:
    CSoundImp(CSndCacheImp* entry, CSoundHandle* handle, const SndPlayInfo& info, unsigned flags);
    virtual ~CSoundImp();
    virtual void DetachHandle();
    virtual void SetPosition(const float position[3]);
    virtual void SetVolume(float volume);
    virtual HSndScriptContext GetContext() const { return m_context; }
    virtual SndDevSound GetVoice() const { return m_buffer; }
    virtual int GetTotalVolume() const { return m_info.totalVolume; }
    virtual bool IsVirtual() const { return m_virtual; }
    virtual bool PrepareStream();
    virtual bool Start();
    virtual bool IsAlive();
    // False when no script context could be made (the instance is then deleted).
    virtual bool StartScript(HSndScriptCode code);
    virtual void TypeVolumeChanged(unsigned type);
    virtual int GetHandleVolume() const { return m_info.handleVolume; }
    virtual float GetLevel();
    virtual void ResetScript();

    // Recomputes the total volume; sends it when it changed and there is a voice.
    void UpdateVolume();
    void MakeVirtual();
    bool InRange();

    TLink<CSoundImp> m_checkLink;       // s_checkSnd
    TLink<CSoundImp> m_envelopeLink;    // the envelope list
    TLink<CSoundImp> m_loopLink;        // the looping 3-D list
    TLink<CSoundImp> m_reverbLink;      // the reverb-source list
    TLink<CSoundImp> m_entryLink;       // the cache entry's sounds
    TPriQueueLink<int> m_heapLink;      // the voice heap: key, largest on top
    TPriQueueLink<unsigned> m_scriptLink;   // the script queue: next run time
    SndPlayInfo m_info;
    float m_distanceSq = 0.0f;
    CSoundHandle* m_handle = nullptr;
    SndDevSound m_buffer = nullptr;
    HSndScriptContext m_context = nullptr;
    CSndCacheImp* m_entry = nullptr;
    unsigned m_startTime = 0, m_envelopeTime = 0, m_levelTime = 0;
    HDecodeTask m_stream = nullptr;
    bool m_virtual = false;
    bool m_streamCounted = false;
    unsigned m_pass = 0;                // the cache's start pass that last tried it
    TLink<CSoundImp> m_allLink;         // every instance
    SndSoundReverbProps m_reverb;
    unsigned m_nextRayTest = 0;
    float m_occlusion = 1.0f;
    CSndCategory* m_category = nullptr;

    static void* operator new(size_t bytes);
    static void operator delete(void* block);
};

struct SndHeapKeyOrder {
    typedef int Key;
    template <class T>
    static bool Precedes(const T*, Key a, const T*, Key b) { return a > b; }
};

// The play path of SoundPlay and SoundPlay3d, and of the sounds scripts
// start: a handle (none with SND_FLAG_NO_HANDLE), an instance while sound is on.
HSound SoundPlayInfo(const wchar_t* file, SndPlayInfo& info);
// A play record at full volume, centred, at pitch 1, with no category.
SndPlayInfo SndPlayInfoMake(unsigned flags, const float* position, float distance);
int SndSoundPriority(unsigned flags);
int SndSoundHeapKey(unsigned flags);
// Total volume (mB) of a record in a category.
int SndSoundTotalVolume(const SndPlayInfo& info, const CSndCategory* category);
void SndSoundDelete(CSoundImp* sound);
void SndSoundDeleteAll();
void SndSoundKeepScripted();
void SndSoundFadeAll(unsigned fadeMs);
void SndSoundUpdateVolumes();
void SndSoundUpdateCheckList();
void SndSoundUpdateScripts();
void SndSoundUpdateEnvelopes();
void SndSoundUpdateOcclusion();
void SndSoundAllocateVoices();
unsigned SndSoundGetActiveCount();          // the voice heap: not virtual, no script
unsigned SndSoundGetStreamingCount();
unsigned SndSoundGetScriptCount();
bool SndSoundCheckListEmpty();
unsigned SndSoundGetCount();                // every instance alive
// The first sources of the reverb-source list, in its order: their count.
unsigned SndSoundGetReverbSources(CSoundImp** out, unsigned max);

// ---- categories (sndcategory.cpp) ----

class CSndCategory : public THashTableNode<CSndCategory, THashKeyVal<uint32_t>> {
public:
    virtual ~CSndCategory() {}
    virtual int GetVolume() const { return m_volume; }
    virtual int GetEffects() const { return m_effects; }
    virtual int GetMaxPlaying() const { return m_limit; }
    virtual int GetNumPlaying() const { return m_playing; }
    virtual void IncPlaying() { ++m_playing; }
    virtual void DecPlaying() { --m_playing; }
    virtual int GetSoundType() const { return m_soundType; }
    virtual int Get3dMode() const { return m_mode3d; }
    virtual int GetSolo() const { return m_solo; }
    virtual int GetMute() const { return m_mute; }
    virtual const char* GetName() const { return m_name; }

    uint32_t Key() const { return GetValue(); }

    int m_volume = 0, m_effects = 0, m_playing = 0, m_maxSounds = 0, m_limit = 0, m_minSounds = 0;
    int m_soundType = 0, m_mode3d = 0, m_solo = 0, m_mute = 0;
    char m_name[8] = {};
};

enum : unsigned {
    SND_CATEGORY_DEFAULT_KEY = 0xD2FA8D3F,
    SND_CATEGORY_MUSIC_KEY = 0x300A2B5B,
};
uint32_t SndCategoryPackKey(const wchar_t* name);
unsigned SndCategoryGetDefaultKey();
unsigned SndCategoryGetMusicKey();
CSndCategory* SndCategoryLookup(uint32_t key);      // created when absent
CSndCategory* SndCategoryFind(uint32_t key);        // else the default category
CSndCategory* SndCategoryGet(uint32_t key);         // null when absent
// The limit at the current voice scale, or at a given one.
void SndCategoryRecomputeLimit(CSndCategory* category);
void SndCategoryRecomputeLimit(CSndCategory* category, float voiceScale);
void SndCategoryRecomputeAll();
void SndCategoryDeleteAll();

// ---- sample cache (sndcache.cpp) ----

// The 11-byte header some sound files start with: "AMP", then the samples
// to drop at the start and at the end of the decoded data.
enum : unsigned {
    SND_TRIM_HEADER_BYTES = 11,
    SND_STREAM_WHOLE_BYTES = 0x40000,
};
struct SndTrimHeader {
    uint32_t skip;
    uint32_t drop;
};
// True when data begins with a trim header (then *trim holds it; else both
// values are 0).
bool SndReadTrimHeader(const void* data, unsigned bytes, SndTrimHeader* trim);
// Whether a file of these bytes and play flags is streamed rather than
// decoded whole.
bool SndIsStreamed(const void* data, unsigned bytes, unsigned flags);

// Identity of a cache entry: its name (StrHashI, StrCmpI) and the play
// flags of SND_CACHE_IDENTITY_MASK.
struct SndCacheLookup {
    const wchar_t* name;
    unsigned flags;
};
class CSndCacheKey {
public:
    typedef SndCacheLookup Lookup;
    bool Equals(const Lookup& key) const;
    static unsigned Hash(const Lookup& key);
    unsigned KeyHash() const;
    wchar_t m_name[MAX_PATH];
    unsigned m_flags = 0;
};

class CSndCacheImp : public THashTableNode<CSndCacheImp, CSndCacheKey> {
public:
    CSndCacheImp();
    virtual ~CSndCacheImp();
    virtual void AttachSound(CSoundImp* sound);
    virtual void DetachSound(CSoundImp* sound);
    virtual void DropStreamBytes();
    virtual const WAVEFORMATEX* GetFormat() const { return &m_format; }
    virtual const wchar_t* GetName() const { return m_name; }
    virtual unsigned GetFlags() const { return m_flags; }
    virtual SndDevSound TakeVoice();
    virtual HDecodeTask CreateStreamTask(unsigned flags);
    virtual bool PollTask(HDecodeTask* task, SndDevSound* sound);
    virtual void ClearValid() { m_valid = false; }
    virtual void AddBufferBytes();
    virtual float AdvanceLevel(unsigned ms);
    virtual float GetLevel() const { return m_level; }
    virtual bool HasScript() const { return m_script != nullptr; }

    TLink<CSndCacheImp> m_listLink;      // s_pending or s_lru, as m_list says
    unsigned m_list = 0;                 // 0 none, 1 pending, 2 idle
    TList<CSoundImp> m_sounds;
    WAVEFORMATEX m_format;
    HFile m_file = nullptr;
    bool m_valid = true;
    SndDevSound m_sample = nullptr;
    unsigned m_cacheBytes = 0;
    HSndScriptCode m_script = nullptr;
    const void* m_data = nullptr;
    unsigned m_dataBytes = 0;
    unsigned m_bufferSize = 0;
    HDecodeTask m_task = nullptr;
    CSndLevelMeter* m_meter = nullptr;
    float m_level = 0.0f;

    static void* operator new(size_t bytes);
    static void operator delete(void* block);
};

void SndCachePlay(const wchar_t* name, CSoundHandle* handle, unsigned flags, const SndPlayInfo& info);
void SndCacheProcess(CSndCacheImp* entry);
// The entry of a name played with these flags (identity bits only), or null.
CSndCacheImp* SndCacheFind(const wchar_t* name, unsigned flags);
void SndCacheUpdatePending();
void SndCacheTrim();
// The byte budget for this much physical memory (MB); SndCacheSetBudget
// reads the machine's.
unsigned SndCacheBudgetFor(unsigned physicalMb);
void SndCacheSetBudget();
unsigned SndCacheGetBudget();
unsigned SndCacheGetBytes();
unsigned SndCacheGetEntryCount();
bool SndCacheListsEmpty();
void SndCacheDeleteAll();
void SndCacheDeleteUnscripted();
void SndCacheUpdateTypeVolume(unsigned type);
// Counts stream buffers in and out of the cache's bytes.
void SndCacheAddBytes(unsigned bytes);
void SndCacheSubtractBytes(unsigned bytes);

// ---- decode thread (snddecode.cpp) ----

bool SndDecodeStart();
void SndDecodeStop();
HDecodeTask SndDecodeCreateTask(HFile file, const void* data, unsigned bytes, unsigned flags, CSndLevelMeter* meter);
// A stream of the music add-on's output (its stream id, SndAddonStart).
HDecodeTask SndDecodeCreateAddonTask(unsigned addonId);
// Wakes the decode thread for a pass now (tests: no waiting out a stream's 166 ms).
void SndDecodeWake();
void SndDecodeCreateFade(SndDevSound sound, unsigned fadeMs, int baseMillibels);
bool SndDecodePoll(HDecodeTask* task, SndDevSound* sound, unsigned* bytes, WAVEFORMATEX* format);
void SndDecodeSetCompletion(HDecodeTask task, void (*fn)(void*), void* user);
void SndDecodeUpdate();
unsigned SndDecodeGetRunningCount();
CSndLevelMeter* SndLevelMeterCreate();
void SndLevelMeterRelease(CSndLevelMeter* meter);
void SndLevelMeterResetRead(CSndLevelMeter* meter);
float SndLevelMeterAdvance(CSndLevelMeter* meter, unsigned ms);

// ---- scripts (sndscript.cpp) ----

HSndScriptCode SndScriptCodeCreate(HRiff riff, const wchar_t* path);
HSndScriptContext SndScriptCreateContext(HSndScriptCode code, const float position[3], float distance,
                                         unsigned flags);
unsigned SndScriptRun(HSndScriptContext context);
void SndScriptStop(HSndScriptContext context, unsigned fadeMs);
void SndScriptSetPosition(HSndScriptContext context, const float position[3]);
void SndScriptSetVolume(HSndScriptContext context, float volume);
float SndScriptGetLevel(HSndScriptContext context);
void SndScriptSetLocal(HSndScriptContext context, unsigned key, int value);
bool SndScriptTakeReverbMarker(HSndScriptContext context);
int SndScriptGetReverbPreset(HSndScriptContext context);
void SndScriptReset(HSndScriptContext context);
// Local slot (32 or more: slot 0) of a context (tests).
int SndScriptGetLocal(HSndScriptContext context, unsigned slot);

// ---- music (sndmusic.cpp) ----

// The music state keys as SoundSetVar stores them: the add-on's start
// record follows the state and the second state.
void SndMusicSetAddonState(unsigned key, int value);
// Words 3..5 of the start record (script music command).
void SndMusicSetAddonValues(int x, int y, int z);
const SndAddonStartRecord* SndMusicGetStartRecord();
// A music stream of the file ("HMusic", 'amus'); with sound off the handle
// refers to no music.
HMusic SndMusicCreate(const wchar_t* file, const SndPlayInfo& info);
bool SndMusicIsPlaying(HMusic music);
void SndMusicSetVolume(HMusic music, float volume);
void SndMusicStopAll();
// The same with the current music's fade set to ms (at most 3500).
void SndMusicStopAllFade(unsigned ms);
void SndMusicDeleteAll();
void SndMusicUpdate();
void SndMusicUpdateTypeVolume(unsigned type);
// Records in the music list; the current one's state, 5 when none (tests).
unsigned SndMusicGetCount();
unsigned SndMusicGetCurrentState();
SndDevSound SndMusicGetCurrentVoice();

// ---- reverb and occlusion (sndreverb.cpp) ----

void SndReverbOff();
void SndReverbBlend();
void SndReverbFreePresets();
void SndReverbSoundDefaults(SndSoundReverbProps* props);
// Starts the occlusion pass of one update (the ray-test budget).
void SndOcclusionBeginPass();
// Occlusion and obstruction of one sound at position in a category with
// this effects level: fills props, moves *occlusion and the next ray test.
// *target is the occlusion the sound moves toward (1.0 at creation),
// *nextTest the time (ms) of its next line-of-sight test (0: never tested).
void SndOcclusionUpdate(const float position[3], int effects, SndSoundReverbProps* props, float* target,
                        unsigned* nextTest);
// The global occlusion fade to scale (0..1) over fadeMs (script command 42).
void SndOcclusionSetScale(float scale, unsigned fadeMs);
// Tests: the presets, the current environment reverb, the default record
// and the ray tests of the current update.
unsigned SndReverbGetPresetCount();
const SndReverbProps* SndReverbGetPreset(unsigned index);
const SndReverbProps* SndReverbGetCurrent();
const SndReverbProps* SndReverbGetDefault();
unsigned SndOcclusionGetRayTests();
