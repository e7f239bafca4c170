// Music streams and music state.
//
// Music plays as streamed sounds of type 3 outside the voice management:
// every started music is a record in the music list, and only the first
// (the current music) steps; the others wait, unopened.  A new music stops
// the current one unless that one holds (flag 0x8000); when the current
// record ends, every queued record but the newest is dropped, so the newest
// request wins.  A record steps from opening (the music add-on asked for a
// stream first, else the file opened) through loading (the stream task
// decodes its first buffer on the decode thread) to playing, and ends with
// a fade of its released voice (1000 ms unless a stop gives another, at
// most 3500) while its stream task winds down.
//
// Scripts start music through HMusic handles ("HMusic", 'amus'): the handle
// object points to its record and back; when the handle goes the record is
// stopped.  The game steers music through three sound variables (the music
// state, music flags, a second state); the add-on's start record keeps the
// state, the second state and the three values of the last script music
// command.
#include "engine/sound/sndint.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/services/riff.h"
#include "engine/sound/sndaddon.h"

#include <string.h>

#include <string>

namespace {

const unsigned kMusicKey = HandleKey("amus");

enum : unsigned {
    MUSIC_OPENING = 0,
    MUSIC_LOADING = 1,
    MUSIC_PLAYING = 2,
    MUSIC_STOPPING = 3,
    MUSIC_ENDED = 4,
    MUSIC_NONE = 5,                     // SndMusicGetCurrentState without music

    MUSIC_VAR_STATE = 0x4DD95B92,
    MUSIC_VAR_FLAGS = 0x9735747C,
    MUSIC_VAR_STATE2 = 0x9F0460BA,
    MUSIC_FLAG_NO_ADDON = 0x10000000,
    MUSIC_DEFAULT_FADE = 1000,
    MUSIC_MAX_FADE = 3500,
    MUSIC_ENVELOPE_MS = 50,
    SCRIPT_RIFF_TYPE = 8,
};

class CMusicHandle;

struct MusicRecord {
    TLink<MusicRecord> m_link;
    CMusicHandle* m_handle = nullptr;
    HDecodeTask m_decodeTask = nullptr;
    bool m_addonTask = false;           // the task streams the add-on's output
    SndPlayInfo m_info;
    SndDevSound m_buffer = nullptr;
    unsigned m_state = MUSIC_OPENING;
    HFile m_file = nullptr;
    const void* m_data = nullptr;
    unsigned m_dataBytes = 0;
    WAVEFORMATEX m_format = {};
    unsigned m_envelopeTime = 0;
    unsigned m_fadeMs = MUSIC_DEFAULT_FADE;
    std::wstring m_name;
};

class CMusicHandle : public CRefObject {
public:
    ~CMusicHandle() override;
    MusicRecord* m_record = nullptr;
};

TList<MusicRecord> s_music(LINK_OFFSET(MusicRecord, m_link));
SndAddonStartRecord s_start = {{1, 0, 0, 0, 0, 0}};

void Stop(MusicRecord* record);

CMusicHandle::~CMusicHandle() {
    if (MusicRecord* record = m_record) {
        record->m_handle = nullptr;
        m_record = nullptr;
        Stop(record);
    }
}

CSndCategory* Category(const MusicRecord* record) {
    return SndCategoryFind(record->m_info.category);
}

void SendVolume(MusicRecord* record) {
    record->m_info.totalVolume = SndSoundTotalVolume(record->m_info, Category(record));
    if (record->m_buffer)
        SoundGetDevice()->SetSoundVolume(record->m_buffer, record->m_info.totalVolume);
}

void MusicReleaseData(MusicRecord* record) {
    if (record->m_data && record->m_file)
        FileReadRelease(record->m_file, record->m_data);
    record->m_data = nullptr;
    record->m_dataBytes = 0;
}

void Delete(MusicRecord* record) {
    if (record->m_handle)
        record->m_handle->m_record = nullptr;
    record->m_handle = nullptr;
    MusicReleaseData(record);
    if (record->m_decodeTask) {
        SndDecodeSetCompletion(record->m_decodeTask, nullptr, nullptr);
        HandleClose(record->m_decodeTask);
        record->m_decodeTask = nullptr;
    }
    HandleCloseSafe(record->m_file);
    record->m_file = nullptr;
    if (record->m_buffer)
        SoundGetDevice()->ReleaseSound(record->m_buffer);
    record->m_buffer = nullptr;
    delete record;      // the envelopes go with the record; unlinked by its link
}

void Ended(void* user) {
    MusicRecord* record = static_cast<MusicRecord*>(user);
    if (record->m_state == MUSIC_STOPPING)
        record->m_state = MUSIC_ENDED;
}

void Stop(MusicRecord* record) {
    if (record->m_state == MUSIC_STOPPING || record->m_state == MUSIC_ENDED)
        return;
    ISoundDevice* device = SoundGetDevice();
    if (record->m_buffer) {
        if (device->IsSoundPlaying(record->m_buffer))
            SndDecodeCreateFade(record->m_buffer, record->m_fadeMs, record->m_info.totalVolume);
        device->ReleaseSound(record->m_buffer);
        record->m_buffer = nullptr;
    }
    if (record->m_decodeTask) {
        // The state first: a task already over calls Ended at once.
        record->m_state = MUSIC_STOPPING;
        SndDecodeSetCompletion(record->m_decodeTask, Ended, record);
    } else {
        record->m_state = MUSIC_ENDED;
    }
}

void LogOpenFailure(const MusicRecord* record, unsigned error) {
    if (unsigned id = ExtractArchiveFileId(record->m_name.c_str(), nullptr))
        LogMsg(LOG_SEVERITY_WARNING, "Music '%#08x' failed to open (%d)", id, (int)error);
    else
        LogMsg(LOG_SEVERITY_WARNING, "Music '%S' failed to open (%d)", record->m_name.c_str(), (int)error);
}

bool MusicOpenFile(MusicRecord* record) {
    unsigned error = 0;
    record->m_file = FileOpen(record->m_name.c_str(), FILE_OPEN_READ, &error);
    if (record->m_file)
        return true;
    LogOpenFailure(record, error);
    return false;
}

unsigned StepOpening(MusicRecord* record) {
    if (!(record->m_info.flags & MUSIC_FLAG_NO_ADDON)) {
        if (unsigned id = SndAddonStart(&s_start)) {
            record->m_decodeTask = SndDecodeCreateAddonTask(id);
            if (record->m_decodeTask) {
                record->m_addonTask = true;
                record->m_info.volume = SndAddonGetVolume(id);
            } else {
                SndAddonStop(id);
            }
        }
    }
    if (!record->m_decodeTask && !MusicOpenFile(record))
        return 0;
    record->m_state = MUSIC_LOADING;
    return 1;
}

unsigned StepLoading(MusicRecord* record) {
    if (record->m_decodeTask) {
        SndDevSound sound = nullptr;
        unsigned bytes = 0;
        WAVEFORMATEX format = {};
        if (!SndDecodePoll(&record->m_decodeTask, &sound, &bytes, &format))
            return 1;
        if (!sound) {
            // The add-on gave no stream it could play (its format was not
            // one the devices play, or it failed): the music's own file.
            if (!record->m_addonTask)
                return 0;
            HandleCloseSafe(record->m_decodeTask);
            record->m_decodeTask = nullptr;
            record->m_addonTask = false;
            record->m_info.volume = 0;
            return MusicOpenFile(record) ? 1 : 0;
        }
        record->m_buffer = sound;
        record->m_format = format;
        record->m_info.totalVolume = SndSoundTotalVolume(record->m_info, Category(record));
        SoundGetDevice()->PlaySound(&record->m_info, &record->m_format, sound);
        record->m_envelopeTime = SoundGetTime();
        record->m_state = MUSIC_PLAYING;
        return 1;
    }
    if (!record->m_file || !FileIsLoaded(record->m_file))
        return record->m_file ? 1 : 0;
    unsigned bytes = 0;
    const void* data = FileReadLock(record->m_file, &bytes);
    if (!data)
        return 0;
    record->m_data = data;
    record->m_dataBytes = bytes;
    if (!bytes || RiffGetType(bytes, data) == SCRIPT_RIFF_TYPE)
        return 0;
    record->m_decodeTask = SndDecodeCreateTask(record->m_file, data, bytes,
                                               record->m_info.flags | SND_FLAG_STREAMING, nullptr);
    ASSERT_MSG(record->m_decodeTask, "m_decodeTask");
    return record->m_decodeTask ? 1 : 0;
}

unsigned StepPlaying(MusicRecord* record) {
    if (!record->m_buffer)
        return 1;
    SndPlayInfo& info = record->m_info;
    const unsigned now = SoundGetTime();
    if ((int)(now - record->m_envelopeTime) >= (int)MUSIC_ENVELOPE_MS) {
        const unsigned elapsed = now - record->m_envelopeTime;
        record->m_envelopeTime = now;
        if ((info.flags & SND_FLAG_VOLUME_ENVELOPE) && info.volumeEnvelope.m_keys.Count()) {
            const int v = info.volumeEnvelope.Advance(elapsed);
            if (v != info.volume) {
                info.volume = v;
                SendVolume(record);
            }
            if (info.volumeEnvelope.Finished())
                info.flags &= ~SND_FLAG_VOLUME_ENVELOPE;
        }
    }
    if (!SoundGetDevice()->IsSoundPlaying(record->m_buffer))
        Stop(record);
    return 1;
}

unsigned MusicStep(MusicRecord* record) {
    switch (record->m_state) {
    case MUSIC_OPENING:
        return StepOpening(record);
    case MUSIC_LOADING:
        return StepLoading(record);
    case MUSIC_PLAYING:
        return StepPlaying(record);
    case MUSIC_STOPPING:
        return 1;
    case MUSIC_ENDED:
        return 0;
    default:
        AssertFail("No valid case for switch variable 'm_state'", __FILE__, __LINE__);
        return 0;
    }
}

MusicRecord* FromHandle(HMusic music) {
    CMusicHandle* handle = static_cast<CMusicHandle*>(HandleGetObject(music, kMusicKey));
    return handle ? handle->m_record : nullptr;
}

}  // namespace

// ---- music state -------------------------------------------------------------------------

void SoundSetMusicState(int a, int b) {
    s_start.words[1] = (uint32_t)a;
    SoundSetVar(MUSIC_VAR_STATE, a);
    SoundSetVar(MUSIC_VAR_FLAGS, b);
}

void SoundSetMusicState2(int c) {
    s_start.words[2] = (uint32_t)c;
    SoundSetVar(MUSIC_VAR_STATE2, c);
}

int SoundGetMusicState() {
    return SoundGetVar(MUSIC_VAR_STATE);
}

int SoundGetMusicFlags() {
    return SoundGetVar(MUSIC_VAR_FLAGS);
}

void SndMusicSetAddonState(unsigned key, int value) {
    if (key == MUSIC_VAR_STATE)
        s_start.words[1] = (uint32_t)value;
    else if (key == MUSIC_VAR_STATE2)
        s_start.words[2] = (uint32_t)value;
}

void SndMusicSetAddonValues(int x, int y, int z) {
    s_start.words[3] = (uint32_t)x;
    s_start.words[4] = (uint32_t)y;
    s_start.words[5] = (uint32_t)z;
}

const SndAddonStartRecord* SndMusicGetStartRecord() {
    return &s_start;
}

// ---- handles ---------------------------------------------------------------------------------

HMusic SndMusicCreate(const wchar_t* file, const SndPlayInfo& info) {
    ASSERT_MSG(!(info.flags & SND_FLAG_NO_HANDLE), "!(info.flags & SND_FLAG_NO_HANDLE)");
    ASSERT_MSG(file, "file");
    CMusicHandle* handle = new CMusicHandle();
    HMusic music = static_cast<HMusic>(HandleCreate(handle, "HMusic", kMusicKey));
    if (SoundIsDisabled() || !file)
        return music;
    MusicRecord* record = new MusicRecord();
    record->m_info = info;
    ASSERT_MSG(!record->m_buffer, "!m_buffer");
    record->m_handle = handle;
    handle->m_record = record;
    record->m_name = file;
    record->m_info.category = SndCategoryGetMusicKey();
    record->m_info.flags |= SND_FLAG_STREAMING | SND_FLAG_CATEGORY;
    if (MusicRecord* current = s_music.Head()) {
        if (!(current->m_info.flags & SND_FLAG_HOLD_MUSIC))
            Stop(current);
    }
    s_music.LinkTail(record);
    return music;
}

bool SndMusicIsPlaying(HMusic music) {
    return music && FromHandle(music) != nullptr;
}

void SndMusicSetVolume(HMusic music, float volume) {
    ASSERT_MSG(music, "handle");
    MusicRecord* record = FromHandle(music);
    if (!record)
        return;
    record->m_info.handleVolume = SndVolumeToMillibels(!(volume >= 0.0f) ? 0.0f : volume > 1.0f ? 1.0f : volume);
    SendVolume(record);
}

// ---- module ----------------------------------------------------------------------------------

void SndMusicUpdateTypeVolume(unsigned type) {
    if (type != 3)
        return;
    if (MusicRecord* current = s_music.Head())
        SendVolume(current);
}

void SndMusicStopAll() {
    MusicRecord* current = s_music.Head();
    while (current && s_music.Tail() != current)
        Delete(s_music.Tail());
    if (current)
        Stop(current);
}

void SndMusicStopAllFade(unsigned ms) {
    if (MusicRecord* current = s_music.Head())
        current->m_fadeMs = ms > MUSIC_MAX_FADE ? MUSIC_MAX_FADE : ms;
    SndMusicStopAll();
}

void SndMusicDeleteAll() {
    while (MusicRecord* record = s_music.Head())
        Delete(record);
}

void SndMusicUpdate() {
    MusicRecord* current = s_music.Head();
    if (!current || MusicStep(current))
        return;
    Delete(current);
    while (s_music.Head() && s_music.Head() != s_music.Tail())
        Delete(s_music.Head());
}

unsigned SndMusicGetCount() {
    return s_music.Count();
}

unsigned SndMusicGetCurrentState() {
    const MusicRecord* current = s_music.Head();
    return current ? current->m_state : MUSIC_NONE;
}

SndDevSound SndMusicGetCurrentVoice() {
    const MusicRecord* current = s_music.Head();
    return current ? current->m_buffer : nullptr;
}
