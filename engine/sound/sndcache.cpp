// Sample cache: turns a file name into something that can play.
//
// An entry is one file played with one set of the identity flags (pan,
// pitch, 3-D): the same file played 2-D and 3-D makes two entries, two 2-D
// plays share one.  A new entry opens its file and waits in s_pending until
// the data is in memory; then it becomes a script (a chunk container of type
// 8), a sample decoded whole by the decode thread (up to 256 KiB, or longer
// when it loops or is timed and has a trim header, so the loop has no gap),
// or a stream every instance decodes for itself.  Once loaded, the entry
// starts the instances that wait for it.
//
// Bytes.  Decoded samples, stream buffers and script code count in
// s_cacheBytes; entries without sounds wait in s_lru, oldest first, and are
// evicted while the count is at or above the budget (set from the machine's
// memory at the start).  Entries in use may exceed the budget.
//
// Failures.  A file that cannot be opened is logged once ("Sound '%S' not
// found") and its entry stays invalid, so later plays fail at once.  A
// one-shot sound whose decode was skipped (its type silent, or too many
// decodes running) leaves a valid entry without file or sample: the next
// play of it opens the file again.
#include "engine/sound/sndint.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/ossysteminfo.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "base/services/riff.h"

#include <string.h>

namespace {

enum : unsigned {
    LIST_NONE = 0,
    LIST_PENDING = 1,
    LIST_LRU = 2,
    CACHE_SCRIPT_RIFF_TYPE = 8,
};

CBlockPool s_pool;
THashTable<CSndCacheImp, CSndCacheKey> s_entries;
TList<CSndCacheImp> s_pending(LINK_OFFSET(CSndCacheImp, m_listLink));
TList<CSndCacheImp> s_lru(LINK_OFFSET(CSndCacheImp, m_listLink));
unsigned s_cacheBytes;
unsigned s_budget = 0x1000000;
unsigned s_startPass;

void JoinList(CSndCacheImp* entry, unsigned list) {
    if (entry->m_list == list)
        return;
    if (list == LIST_PENDING)
        s_pending.LinkTail(entry);
    else if (list == LIST_LRU)
        s_lru.LinkTail(entry);
    else
        entry->m_listLink.Unlink();
    entry->m_list = list;
}

void LogNotFound(const wchar_t* name) {
    if (unsigned id = ExtractArchiveFileId(name, nullptr))
        LogMsg(LOG_SEVERITY_WARNING, "Sound '%#08x' not found", id);
    else
        LogMsg(LOG_SEVERITY_WARNING, "Sound '%S' not found", name);
}

bool OpenFile(CSndCacheImp* entry) {
    unsigned error = 0;
    entry->m_file = FileOpen(entry->m_name, FILE_OPEN_READ, &error);
    if (entry->m_file)
        return true;
    LogNotFound(entry->m_name);
    entry->m_valid = false;
    return false;
}

void ReleaseData(CSndCacheImp* entry) {
    if (entry->m_data) {
        ASSERT_MSG(entry->m_file, "m_file");
        if (entry->m_file)
            FileReadRelease(entry->m_file, entry->m_data);
    }
    entry->m_data = nullptr;
    entry->m_dataBytes = 0;
}

void CloseFile(CSndCacheImp* entry) {
    ReleaseData(entry);
    HandleCloseSafe(entry->m_file);
    entry->m_file = nullptr;
}

void Count(CSndCacheImp* entry, unsigned bytes) {
    entry->m_cacheBytes += bytes;
    s_cacheBytes += bytes;
}

// The instance waits for its entry: no voice, no script, not virtual.
bool Waits(const CSoundImp* sound) {
    return !sound->m_buffer && !sound->m_context && !sound->m_virtual;
}

// Step 1 of processing: load the entry as far as its data allows.  False
// when processing ends here (the entry stays pending).
bool Load(CSndCacheImp* entry) {
    if (entry->m_sample || entry->m_script || (entry->m_flags & SND_FLAG_STREAMING) || !entry->m_valid)
        return true;
    if (!entry->m_task) {
        if (!entry->m_file) {
            entry->m_valid = false;
            return true;
        }
        if (!FileIsLoaded(entry->m_file))
            return false;
        unsigned bytes = 0;
        const void* data = FileReadLock(entry->m_file, &bytes);
        if (RiffGetType(bytes, data) == CACHE_SCRIPT_RIFF_TYPE) {
            if (HRiff riff = RiffOpenData(RIFF_OPEN_IN_PLACE, bytes, data)) {
                entry->m_script = SndScriptCodeCreate(riff, entry->m_name);
                HandleClose(riff);
            }
            if (entry->m_script)
                Count(entry, bytes);
            else
                entry->m_valid = false;
            FileReadRelease(entry->m_file, data);
            CloseFile(entry);
            return true;
        }
        const unsigned flags = entry->m_flags;
        const unsigned type = flags & SND_FLAG_TYPE_MASK;
        const bool decode = (flags & SND_FLAG_LOOPING) || type == 3 || type == 4 ||
                            (type < SND_NUM_TYPES && SoundGetVolume(type) >= 0.01f &&
                             (int)SndDecodeGetRunningCount() < SoundGetMaxDecodes());
        if (!decode) {
            // This play stays silent; the next one opens the file again.
            FileReadRelease(entry->m_file, data);
            CloseFile(entry);
            return true;
        }
        entry->m_data = data;
        entry->m_dataBytes = bytes;
        if (flags & SND_FLAG_LEVEL)
            entry->m_meter = SndLevelMeterCreate();
        if (SndIsStreamed(data, bytes, flags)) {
            entry->m_flags |= SND_FLAG_STREAMING;
            return true;
        }
        entry->m_task = SndDecodeCreateTask(entry->m_file, data, bytes, flags, entry->m_meter);
        if (!entry->m_task) {
            // No decode could be queued: nothing will ever finish loading.
            entry->m_valid = false;
            CloseFile(entry);
            return true;
        }
    }
    SndDevSound sound = nullptr;
    unsigned bytes = 0;
    if (!SndDecodePoll(&entry->m_task, &sound, &bytes, &entry->m_format))
        return false;
    entry->m_sample = sound;
    entry->m_valid = sound != nullptr;
    entry->m_bufferSize = bytes;
    Count(entry, bytes);
    CloseFile(entry);
    return true;
}

}  // namespace

// ---- trim header and streaming decision ---------------------------------------------------------

bool SndReadTrimHeader(const void* data, unsigned bytes, SndTrimHeader* trim) {
    trim->skip = trim->drop = 0;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (!p || bytes <= 10 || p[0] != 'A' || p[1] != 'M' || p[2] != 'P')
        return false;
    trim->skip = (uint32_t)p[3] | (uint32_t)p[4] << 8 | (uint32_t)p[5] << 16 | (uint32_t)p[6] << 24;
    trim->drop = (uint32_t)p[7] | (uint32_t)p[8] << 8 | (uint32_t)p[9] << 16 | (uint32_t)p[10] << 24;
    return true;
}

bool SndIsStreamed(const void* data, unsigned bytes, unsigned flags) {
    if (bytes <= SND_STREAM_WHOLE_BYTES)
        return false;
    SndTrimHeader trim;
    if (SndReadTrimHeader(data, bytes, &trim) && (trim.skip || trim.drop) && (flags & (SND_FLAG_LOOPING | SND_FLAG_TIMED)))
        return false;
    return true;
}

// ---- entry -------------------------------------------------------------------------------

bool CSndCacheKey::Equals(const Lookup& key) const {
    return (m_flags & SND_CACHE_IDENTITY_MASK) == (key.flags & SND_CACHE_IDENTITY_MASK) && !StrCmpI(m_name, key.name);
}

unsigned CSndCacheKey::Hash(const Lookup& key) {
    return StrHashI(key.name);
}

unsigned CSndCacheKey::KeyHash() const {
    return StrHashI(m_name);
}

void* CSndCacheImp::operator new(size_t bytes) {
    return BlockPoolAlloc(&s_pool, (unsigned)bytes, "CSndCacheImp");
}

void CSndCacheImp::operator delete(void* block) {
    BlockPoolFree(&s_pool, block);
}

CSndCacheImp::CSndCacheImp() : m_sounds(LINK_OFFSET(CSoundImp, m_entryLink)) {
    memset(&m_format, 0, sizeof(m_format));
    m_name[0] = 0;
}

CSndCacheImp::~CSndCacheImp() {
    ASSERT_MSG(!m_sounds.Head(), "!m_sounds.Head()");
    while (CSoundImp* sound = m_sounds.Head())
        SndSoundDelete(sound);
    if (m_sample)
        SoundGetDevice()->ReleaseSound(m_sample);
    m_sample = nullptr;
    ASSERT_MSG(s_cacheBytes >= m_cacheBytes, "s_cacheBytes >= m_cacheBytes");
    s_cacheBytes -= s_cacheBytes >= m_cacheBytes ? m_cacheBytes : s_cacheBytes;
    m_cacheBytes = 0;
    CloseFile(this);
    HandleCloseSafe(m_script);
    HandleCloseSafe(m_task);
    SndLevelMeterRelease(m_meter);
    m_listLink.Unlink();
    Unlink();
}

void CSndCacheImp::AttachSound(CSoundImp* sound) {
    m_sounds.LinkTail(sound);
    if (m_list == LIST_LRU)
        JoinList(this, LIST_NONE);
}

void CSndCacheImp::DetachSound(CSoundImp* sound) {
    m_sounds.Unlink(sound);
    if (!m_sounds.Head())
        JoinList(this, LIST_LRU);
}

void CSndCacheImp::DropStreamBytes() {
    ASSERT_MSG(s_cacheBytes >= m_bufferSize, "s_cacheBytes >= m_bufferSize");
    ASSERT_MSG(m_cacheBytes >= m_bufferSize, "m_cacheBytes >= m_bufferSize");
    if (s_cacheBytes < m_bufferSize || m_cacheBytes < m_bufferSize)
        return;
    s_cacheBytes -= m_bufferSize;
    m_cacheBytes -= m_bufferSize;
}

void CSndCacheImp::AddBufferBytes() {
    Count(this, m_bufferSize);
}

SndDevSound CSndCacheImp::TakeVoice() {
    if (!m_valid || !m_sample)
        return nullptr;
    ASSERT_MSG(!(m_flags & SND_FLAG_STREAMING), "!(m_flags & SND_FLAG_STREAMING)");
    ISoundDevice* device = SoundGetDevice();
    if (SndDevSound voice = device->DuplicateSound(m_sample))
        return voice;
    // The device could not share the sample: it goes, and with it its bytes.
    device->ReleaseSound(m_sample);
    m_sample = nullptr;
    ASSERT_MSG(s_cacheBytes >= m_cacheBytes, "s_cacheBytes >= m_cacheBytes");
    s_cacheBytes -= s_cacheBytes >= m_cacheBytes ? m_cacheBytes : s_cacheBytes;
    m_cacheBytes = 0;
    return nullptr;
}

HDecodeTask CSndCacheImp::CreateStreamTask(unsigned flags) {
    if (!m_data)
        return nullptr;
    return SndDecodeCreateTask(m_file, m_data, m_dataBytes, flags | SND_FLAG_STREAMING, m_meter);
}

bool CSndCacheImp::PollTask(HDecodeTask* task, SndDevSound* sound) {
    unsigned bytes = 0;
    WAVEFORMATEX format;
    if (!SndDecodePoll(task, sound, &bytes, &format))
        return false;
    if (*sound) {
        m_format = format;
        m_bufferSize = bytes;
    }
    return true;
}

float CSndCacheImp::AdvanceLevel(unsigned ms) {
    m_level = m_meter ? SndLevelMeterAdvance(m_meter, ms) : 0.0f;
    return m_level;
}

// ---- module ------------------------------------------------------------------------------

void SndCachePlay(const wchar_t* name, CSoundHandle* handle, unsigned flags, const SndPlayInfo& info) {
    wchar_t copy[MAX_PATH];
    StrCopy(copy, name, MAX_PATH);
    const unsigned hash = StrHashI(copy);
    CSndCacheImp* entry = s_entries.Find(hash, SndCacheLookup{copy, flags});
    if (entry && (flags & SND_FLAG_UNIQUE) && entry->m_sounds.Head())
        return;
    if (!entry) {
        entry = new CSndCacheImp();
        StrCopy(entry->m_name, copy, MAX_PATH);
        entry->m_flags = flags;
        s_entries.Add(entry, hash);
        OpenFile(entry);
        JoinList(entry, LIST_PENDING);
    } else if (entry->m_valid && !entry->m_file && !entry->m_sample && !entry->m_script && !entry->m_task &&
               !(entry->m_flags & SND_FLAG_STREAMING)) {
        // An earlier play skipped the decode and let the file go.
        entry->m_flags = flags;
        if (OpenFile(entry))
            JoinList(entry, LIST_PENDING);
    }
    new CSoundImp(entry, handle, info, flags);
    SndCacheProcess(entry);
}

CSndCacheImp* SndCacheFind(const wchar_t* name, unsigned flags) {
    return s_entries.Find(StrHashI(name), SndCacheLookup{name, flags});
}

void SndCacheProcess(CSndCacheImp* entry) {
    if (!Load(entry)) {
        JoinList(entry, LIST_PENDING);
        return;
    }
    // Starting one instance may delete another (a steal), so every round
    // looks for the next waiting instance afresh.
    const unsigned pass = ++s_startPass;
    bool waiting = false;
    for (;;) {
        CSoundImp* sound = entry->m_sounds.Head();
        while (sound && (sound->m_pass == pass || !Waits(sound)))
            sound = entry->m_sounds.Next(sound);
        if (!sound)
            break;
        sound->m_pass = pass;
        if (entry->m_flags & SND_FLAG_STREAMING) {
            if (!sound->PrepareStream()) {
                if (!sound->m_stream)
                    SndSoundDelete(sound);      // no stream could be made for it
                else
                    waiting = true;
                continue;
            }
            if (!sound->m_buffer) {
                SndSoundDelete(sound);
                continue;
            }
        }
        if (entry->m_script) {
            if (!sound->StartScript(entry->m_script))
                SndSoundDelete(sound);
        } else if (!sound->Start()) {
            SndSoundDelete(sound);
        }
    }
    if (!waiting) {
        if (entry->m_list == LIST_PENDING)
            JoinList(entry, entry->m_sounds.Head() ? LIST_NONE : LIST_LRU);
    } else {
        JoinList(entry, LIST_PENDING);
    }
    if (entry->m_meter)
        SndLevelMeterResetRead(entry->m_meter);
}

void SndCacheUpdatePending() {
    // Processing moves entries to the end of the list or out of it: walk a
    // snapshot of the entries pending now.
    TArray<CSndCacheImp*> now(16);
    for (CSndCacheImp* entry = s_pending.Head(); entry; entry = s_pending.Next(entry))
        now.Add(entry);
    for (CSndCacheImp* entry : now)
        SndCacheProcess(entry);
}

void SndCacheTrim() {
    while (s_cacheBytes >= s_budget) {
        CSndCacheImp* oldest = s_lru.Head();
        if (!oldest)
            break;
        delete oldest;
    }
}

unsigned SndCacheBudgetFor(unsigned physicalMb) {
    if (physicalMb < 272)
        return 0x1000000;
    if (physicalMb < 400)
        return 0x2000000;
    return 0x4000000;
}

void SndCacheSetBudget() {
    OsMemoryStatus status = {};
    OsGetMemoryStatus(&status);
    s_budget = SndCacheBudgetFor(status.physicalTotalMb);
}

unsigned SndCacheGetBudget() {
    return s_budget;
}

unsigned SndCacheGetBytes() {
    return s_cacheBytes;
}

unsigned SndCacheGetEntryCount() {
    return s_entries.Count();
}

bool SndCacheListsEmpty() {
    return !s_pending.Head() && !s_lru.Head();
}

void SndCacheDeleteAll() {
    while (CSndCacheImp* entry = s_entries.Head())
        delete entry;
    ASSERT_MSG(!s_pending.Head(), "!s_pending.Head()");
    ASSERT_MSG(!s_lru.Head(), "!s_lru.Head()");
    BlockPoolClear(&s_pool);
}

void SndCacheDeleteUnscripted() {
    CSndCacheImp* next;
    for (CSndCacheImp* entry = s_entries.Head(); entry; entry = next) {
        next = s_entries.Next(entry);
        if (!entry->m_script && !entry->m_sounds.Head())
            delete entry;
    }
}

void SndCacheUpdateTypeVolume(unsigned type) {
    for (CSndCacheImp* entry = s_entries.Head(); entry; entry = s_entries.Next(entry))
        for (CSoundImp* sound = entry->m_sounds.Head(); sound; sound = entry->m_sounds.Next(sound))
            sound->TypeVolumeChanged(type);
}

void SndCacheAddBytes(unsigned bytes) {
    s_cacheBytes += bytes;
}

void SndCacheSubtractBytes(unsigned bytes) {
    s_cacheBytes -= s_cacheBytes >= bytes ? bytes : s_cacheBytes;
}
