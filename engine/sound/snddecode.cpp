// Decode thread, decode tasks and level meter.
//
// Decoding and stream refilling run on "DsDecodeThread" so that the game
// thread never waits for MP3 decoding.  The game thread makes tasks (a whole
// decode into one device sound, an MP3 or add-on stream through a ring
// buffer, a fade-out), queues them on the active list and wakes the thread;
// the thread steps every active task once per pass and sleeps for the
// smallest wait they ask for (1 ms whole decodes, 50 ms fades, 166 ms
// streams).  A task that finishes moves to the done list, from which the
// game thread's completion pass (SndDecodeUpdate, at most every 166 ms)
// takes and destroys it once nobody holds its handle or it has a completion
// function.  Owners poll through HDecodeTask handles.
//
// Threads.  The decode lock guards the two lists only and is never held
// while a task steps.  The decode thread writes a task's sound, bytes and
// format before it sets done (release); the game thread reads done
// (acquire) before them.  The handle-object pointer and the completion
// function are written by the game thread and read by the decode thread at
// the task's next step.  Tasks are destroyed on the game thread only: by the
// completion pass, or by SndDecodeStop after the thread has been joined.
//
// Level meter.  A meter turns decoded 16-bit PCM into a ring of smoothed
// peak levels, one entry per millisecond of sound, that the cache entry
// reads as its sound plays (lip-sync).  The decode thread writes it while
// the game thread reads it, so each meter has a small lock of its own.
#include "engine/sound/sndint.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exethread.h"
#include "base/os/win32/exe/exetime.h"
#include "base/rtl/log.h"
#include "engine/sound/mp3/mp3.h"
#include "engine/sound/sndaddon.h"

#include <objbase.h>
#include <atomic>
#include <string.h>
#include <vector>

// ---- level meter ----------------------------------------------------------------------------

class CSndLevelMeter {
public:
    CSndLevelMeter() { InitializeCriticalSection(&m_lock); }
    virtual ~CSndLevelMeter() {
        delete[] m_ring;
        DeleteCriticalSection(&m_lock);
    }
    virtual void SetFormat(const WAVEFORMATEX& format, unsigned entries);
    virtual float ReadLevel();
    virtual void Process(const int16_t* values, unsigned bytes);
    virtual void ResetRead();

    void AddRef() { InterlockedIncrement(&m_refs); }
    void Release() {
        if (!InterlockedDecrement(&m_refs))
            delete this;
    }

    volatile long m_refs = 1;
    CSndLevelMeter* m_next = nullptr;
    CRITICAL_SECTION m_lock;
    WAVEFORMATEX m_format = {};
    float* m_ring = nullptr;
    unsigned m_ringSize = 0;
    unsigned m_write = 0;
    unsigned m_read = 200;
    unsigned m_step = 0;
    unsigned m_samplesPerEntry = 0;
    float m_current = 0.0f;
    float m_velocity = 0.0f;
    unsigned m_peak = 0;
    unsigned m_blockCount = 0;
    bool m_processed = false;
};

namespace {

const unsigned kMeterReadLead = 200;

}  // namespace

void CSndLevelMeter::SetFormat(const WAVEFORMATEX& format, unsigned entries) {
    EnterCriticalSection(&m_lock);
    m_format = format;
    delete[] m_ring;
    m_ring = entries ? new float[entries]() : nullptr;
    m_ringSize = m_ring ? entries : 0;
    m_write = 0;
    m_samplesPerEntry = format.nSamplesPerSec / 1000;
    m_peak = m_blockCount = 0;
    LeaveCriticalSection(&m_lock);
}

void CSndLevelMeter::Process(const int16_t* values, unsigned bytes) {
    EnterCriticalSection(&m_lock);
    const unsigned count = bytes / 2;
    for (unsigned i = 0; i < count; ++i) {
        if (m_blockCount >= m_samplesPerEntry) {
            const float level = (float)m_peak / 32768.0f * 0.9f;
            float d = (level - m_current) - m_velocity;
            if (d < -0.00004f)
                d = -0.00004f;
            if (d > 0.00009f)
                d = 0.00009f;
            m_velocity += d;
            m_current += m_velocity;
            if (m_current < 0.0f) {
                m_current = 0.0f;
                m_velocity = 0.0f;
            }
            if (m_current > 0.4f) {
                m_current = 0.4f;
                m_velocity = 0.0f;
            }
            if (m_ringSize) {
                m_ring[m_write] = m_current;
                m_write = (m_write + 1) % m_ringSize;
            }
            m_peak = 0;
            m_blockCount = 0;
        }
        const int v = values[i];
        const unsigned magnitude = (unsigned)(v < 0 ? -v : v);
        if (magnitude > m_peak)
            m_peak = magnitude;
        ++m_blockCount;
    }
    m_processed = true;
    LeaveCriticalSection(&m_lock);
}

float CSndLevelMeter::ReadLevel() {
    EnterCriticalSection(&m_lock);
    float level = m_current;
    if (m_step && m_processed) {
        if (m_read != m_write && m_read < m_ringSize) {
            level = m_ring[m_read];
            for (unsigned n = 0; n < m_step && m_read != m_write; ++n)
                m_read = (m_read + 1) % m_ringSize;
        } else {
            level = 0.0f;
        }
    }
    LeaveCriticalSection(&m_lock);
    return level;
}

void CSndLevelMeter::ResetRead() {
    EnterCriticalSection(&m_lock);
    m_read = m_ringSize ? kMeterReadLead % m_ringSize : 0;
    LeaveCriticalSection(&m_lock);
}

CSndLevelMeter* SndLevelMeterCreate() {
    return new CSndLevelMeter();
}

void SndLevelMeterRelease(CSndLevelMeter* meter) {
    if (meter)
        meter->Release();
}

void SndLevelMeterResetRead(CSndLevelMeter* meter) {
    for (; meter; meter = meter->m_next)
        meter->ResetRead();
}

float SndLevelMeterAdvance(CSndLevelMeter* meter, unsigned ms) {
    if (!meter)
        return 0.0f;
    for (CSndLevelMeter* m = meter; m; m = m->m_next) {
        EnterCriticalSection(&m->m_lock);
        m->m_step = ms;
        LeaveCriticalSection(&m->m_lock);
    }
    return meter->ReadLevel();
}

namespace {

void MeterSetFormat(CSndLevelMeter* meter, const WAVEFORMATEX& format, unsigned entries) {
    for (; meter; meter = meter->m_next)
        meter->SetFormat(format, entries);
}

void MeterProcess(CSndLevelMeter* meter, const void* pcm, unsigned bytes) {
    for (; meter; meter = meter->m_next)
        meter->Process(static_cast<const int16_t*>(pcm), bytes);
}

// ---- tasks ----------------------------------------------------------------------------------

class CDecodeTask;

// The object behind an HDecodeTask.  When its last reference goes the task
// is orphaned: it ends at its next step and the completion pass destroys it.
class CDecodeHandle : public CRefObject {
public:
    ~CDecodeHandle() override;
    CDecodeTask* m_task = nullptr;
};

const unsigned kHandleKey = HandleKey("sdec");
const unsigned kNoWait = 0xFFFFFFFF;
const unsigned kCompletionIntervalMs = 166;
const unsigned kChunkBytes = 4608;
const unsigned kStreamBlocks = 152;
const unsigned kAddonSeconds = 4;
const unsigned kAddonBlocks = 100;
const unsigned kAddonMaxBufferBytes = 1411200;     // the largest stream buffer a device makes
const unsigned kCursorGap = 32;

class CDecodeTask {
public:
    explicit CDecodeTask(unsigned flags) : m_flags(flags) {}
    virtual ~CDecodeTask();
    // One time slice on the decode thread; false when the task is finished.
    virtual bool Step() = 0;
    virtual unsigned Wait() const = 0;

    bool Orphaned() const { return m_handle.load(std::memory_order_acquire) == nullptr; }
    bool HasCompletion() const { return m_completion.load(std::memory_order_acquire) != nullptr; }
    void SetDone() { m_done.store(1, std::memory_order_release); }

    TLink<CDecodeTask> m_link;
    std::atomic<CDecodeHandle*> m_handle{nullptr};
    unsigned m_flags;
    SndDevSound m_sound = nullptr;
    std::atomic<int> m_done{0};
    std::atomic<int> m_finished{0};      // moved to the done list
    unsigned m_bytes = 0;
    WAVEFORMATEX m_format = {};
    CSndLevelMeter* m_meter = nullptr;
    void* m_user = nullptr;
    std::atomic<void (*)(void*)> m_completion{nullptr};
};

// The marker that a pass keeps at its place in the active list.
class CMarkerTask : public CDecodeTask {
public:
    CMarkerTask() : CDecodeTask(0) {}
    bool Step() override { return false; }
    unsigned Wait() const override { return kNoWait; }
};

CRITICAL_SECTION s_lock;
HANDLE s_wake;
struct ModuleInit {
    ModuleInit() {
        InitializeCriticalSection(&s_lock);
        s_wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    }
} s_moduleInit;

TList<CDecodeTask> s_active(LINK_OFFSET(CDecodeTask, m_link));
TList<CDecodeTask> s_done(LINK_OFFSET(CDecodeTask, m_link));
void* s_decodeThread;
std::atomic<int> s_decodeRunning{1};
std::atomic<unsigned> s_decodes{0};
unsigned s_lastCompletion;
bool s_completionRan;

CDecodeHandle::~CDecodeHandle() {
    if (m_task)
        m_task->m_handle.store(nullptr, std::memory_order_release);
}

CDecodeTask::~CDecodeTask() {
    SndLevelMeterRelease(m_meter);
    m_meter = nullptr;
    if (m_sound)
        SoundGetDevice()->ReleaseSound(m_sound);
    m_sound = nullptr;
    if (CDecodeHandle* handle = m_handle.load(std::memory_order_acquire))
        handle->m_task = nullptr;
    void (*fn)(void*) = m_completion.load(std::memory_order_acquire);
    if (s_decodeRunning.load() && fn)
        fn(m_user);
    m_link.Unlink();
}

HDecodeTask Queue(CDecodeTask* task) {
    CDecodeHandle* object = new CDecodeHandle();
    object->m_task = task;
    task->m_handle.store(object, std::memory_order_release);
    HDecodeTask handle = (HDecodeTask)HandleCreate(object, "HDecodeTask", kHandleKey);
    EnterCriticalSection(&s_lock);
    s_active.LinkTail(task);
    LeaveCriticalSection(&s_lock);
    SetEvent(s_wake);
    return handle;
}

// ---- whole decode ---------------------------------------------------------------------------

class CWholeDecode : public CDecodeTask {
public:
    CWholeDecode(HFile file, const void* data, unsigned bytes, unsigned flags, CSndLevelMeter* meter)
        : CDecodeTask(flags) {
        ++s_decodes;
        m_file = file ? (HFile)HandleDuplicate(file) : nullptr;
        m_meter = meter;
        if (meter)
            meter->AddRef();
        const uint8_t* p = static_cast<const uint8_t*>(data);
        if (SndReadTrimHeader(data, bytes, &m_trim)) {
            p += SND_TRIM_HEADER_BYTES;
            bytes -= SND_TRIM_HEADER_BYTES;
        }
        m_open = Mp3Open(&m_mp, p, bytes, &m_format);
        m_pcm.reserve((size_t)bytes * 2);
        MeterSetFormat(m_meter, m_format, bytes);
    }
    ~CWholeDecode() override {
        HandleCloseSafe(m_file);
        --s_decodes;
    }
    bool Step() override {
        const int chunks = SoundGetDecodeChunks();
        for (int i = 0; i < chunks; ++i)
            if (!DecodeChunk()) {
                Finish();
                return false;
            }
        return true;
    }
    unsigned Wait() const override { return 1; }

    // One frame into the PCM buffer; false at the end (the trim applied).
    bool DecodeChunk() {
        int result = 0;
        if (m_open) {
            const size_t before = m_pcm.size();
            m_pcm.resize(before + kChunkBytes);
            uint8_t* dst = m_pcm.data() + before;
            unsigned room = kChunkBytes;
            result = Mp3Decode(&m_mp, &dst, &room);
            m_pcm.resize(before + kChunkBytes - room);
        }
        if (result > 0)
            return true;
        ApplyTrim();
        return false;
    }
    void ApplyTrim() {
        const uint64_t b = m_format.wBitsPerSample / 8;
        const uint64_t size = m_pcm.size();
        const uint64_t front = (uint64_t)m_trim.skip * b;
        const uint64_t total = ((uint64_t)m_trim.skip + m_trim.drop) * b;
        if (!total)
            return;
        // Trim values beyond the decoded PCM leave nothing rather than a
        // range outside the buffer.
        if (total >= size) {
            m_pcm.clear();
            return;
        }
        m_pcm.erase(m_pcm.end() - (ptrdiff_t)(total - front), m_pcm.end());
        m_pcm.erase(m_pcm.begin(), m_pcm.begin() + (ptrdiff_t)front);
    }
    void Finish() {
        if (!m_pcm.empty()) {
            m_sound = SoundGetDevice()->CreateSound(m_flags, &m_format, (unsigned)m_pcm.size(), m_pcm.data());
            if (m_sound)
                m_bytes = (unsigned)m_pcm.size();
            MeterProcess(m_meter, m_pcm.data(), (unsigned)m_pcm.size());
        }
        std::vector<uint8_t>().swap(m_pcm);
        SetDone();
    }

    HFile m_file = nullptr;
    SndTrimHeader m_trim = {};
    bool m_open = false;
    Mp3Stream m_mp;
    std::vector<uint8_t> m_pcm;
};

// ---- streams --------------------------------------------------------------------------------

class CStreamTask : public CDecodeTask {
public:
    explicit CStreamTask(unsigned flags) : CDecodeTask(flags | SND_FLAG_STREAMING) {}
    // Step: start, then refill; the task stays while that works, its handle
    // is held and no completion is set.
    bool Step() override {
        const bool ok = m_sound ? Refill() : Start();
        return ok && !Orphaned() && !HasCompletion();
    }
    unsigned Wait() const override { return 166; }

    virtual bool Refill();
    virtual bool StartFormat() = 0;         // m_format, m_block, m_bufferBytes
    virtual bool Read(void* dst, unsigned bytes) = 0;
    virtual void EndHook() {}

    bool Start();

    unsigned m_block = 0;
    unsigned m_bufferBytes = 0;
    unsigned m_write = 0;
};

bool CStreamTask::Start() {
    bool ok = false;
    if (StartFormat() && m_bufferBytes) {
        ISoundDevice* device = SoundGetDevice();
        m_sound = device->CreateSound(m_flags, &m_format, m_bufferBytes, nullptr);
        if (m_sound) {
            MeterSetFormat(m_meter, m_format, m_bufferBytes);
            void *p1 = nullptr, *p2 = nullptr;
            unsigned n1 = 0, n2 = 0;
            if (device->LockSound(m_sound, 0, m_bufferBytes, &p1, &n1, &p2, &n2)) {
                if (p1 && n1) {
                    Read(p1, n1);
                    MeterProcess(m_meter, p1, n1);
                }
                if (p2 && n2)
                    memset(p2, 0, n2);
                device->UnlockSound(m_sound, p1, n1, p2, n2);
                m_write = 0;
                m_bytes = m_bufferBytes;
                ok = true;
            } else {
                device->ReleaseSound(m_sound);
                m_sound = nullptr;
            }
        }
    }
    SetDone();
    return ok;
}

bool CStreamTask::Refill() {
    ISoundDevice* device = SoundGetDevice();
    unsigned play = 0;
    if (!device->GetPlayPosition(m_sound, &play))
        return true;
    int64_t free = (int64_t)play - (int64_t)m_write;
    if (free < 0)
        free += m_bufferBytes;
    if (free <= (int64_t)(m_block + kCursorGap))
        return true;
    const unsigned n = (unsigned)((free - kCursorGap) / m_block * m_block);
    if (!n || n > m_bufferBytes)
        return true;
    void *p1 = nullptr, *p2 = nullptr;
    unsigned n1 = 0, n2 = 0;
    if (!device->LockSound(m_sound, m_write, n, &p1, &n1, &p2, &n2))
        return false;
    bool more = false;
    if (p1 && n1) {
        more = Read(p1, n1);
        MeterProcess(m_meter, p1, n1);
    }
    if (p2 && n2) {
        if (more) {
            more = Read(p2, n2);
            MeterProcess(m_meter, p2, n2);
        } else {
            memset(p2, 0, n2);
        }
    }
    device->UnlockSound(m_sound, p1, n1, p2, n2);
    if (more || m_write + n < m_bufferBytes) {
        m_write = (m_write + n) % m_bufferBytes;
        return true;
    }
    device->StopLooping(m_sound);
    EndHook();
    return false;
}

class CMp3Stream : public CStreamTask {
public:
    CMp3Stream(HFile file, const void* data, unsigned bytes, unsigned flags, CSndLevelMeter* meter)
        : CStreamTask(flags) {
        m_file = file ? (HFile)HandleDuplicate(file) : nullptr;
        m_meter = meter;
        if (meter)
            meter->AddRef();
        m_data = static_cast<const uint8_t*>(data);
        m_dataBytes = bytes;
        SndTrimHeader trim;
        if (SndReadTrimHeader(data, bytes, &trim)) {
            m_data += SND_TRIM_HEADER_BYTES;
            m_dataBytes -= SND_TRIM_HEADER_BYTES;
        }
    }
    ~CMp3Stream() override { HandleCloseSafe(m_file); }

    bool StartFormat() override {
        if (!Mp3Open(&m_mp, m_data, m_dataBytes, &m_format))
            return false;
        m_block = Mp3GetFrameBytes(m_format.nSamplesPerSec, m_format.nChannels, m_format.wBitsPerSample / 8);
        m_bufferBytes = m_block * kStreamBlocks;
        return true;
    }
    bool Read(void* dst, unsigned bytes) override {
        uint8_t* p = static_cast<uint8_t*>(dst);
        unsigned room = bytes;
        bool producedSinceOpen = true;
        while (room) {
            const unsigned before = room;
            const int result = Mp3Decode(&m_mp, &p, &room);
            if (result > 0) {
                producedSinceOpen = producedSinceOpen || room != before;
                continue;
            }
            // The end of the data: a looping sound starts over (once per
            // pass through data that gives no samples at all).
            if (result == 0 && (m_flags & (SND_FLAG_LOOPING | SND_FLAG_TIMED)) && producedSinceOpen &&
                Mp3Open(&m_mp, m_data, m_dataBytes, nullptr)) {
                producedSinceOpen = false;
                continue;
            }
            memset(p, 0, room);
            return false;
        }
        return true;
    }

    HFile m_file = nullptr;
    const uint8_t* m_data = nullptr;
    unsigned m_dataBytes = 0;
    Mp3Stream m_mp;
};

class CAddonStream : public CStreamTask {
public:
    explicit CAddonStream(unsigned id) : CStreamTask(SND_FLAG_STREAMING), m_id(id) {}
    ~CAddonStream() override { SndAddonStop(m_id); }

    bool StartFormat() override {
        if (!SndAddonGetFormat(m_id, &m_format))
            return false;
        // The library is outside code: only the 16-bit PCM the devices play,
        // in a ring no larger than a device takes.
        const WAVEFORMATEX& f = m_format;
        const bool pcm = f.wFormatTag == WAVE_FORMAT_PCM && f.wBitsPerSample == 16 && f.nChannels >= 1 &&
                         f.nChannels <= 2 && f.nBlockAlign == 2 * f.nChannels && f.nSamplesPerSec &&
                         (uint64_t)f.nAvgBytesPerSec == (uint64_t)f.nSamplesPerSec * f.nBlockAlign;
        const uint64_t ring = pcm ? (uint64_t)f.nAvgBytesPerSec * kAddonSeconds / f.nBlockAlign * f.nBlockAlign : 0;
        if (!pcm || ring > kAddonMaxBufferBytes) {
            LogMsg(LOG_SEVERITY_WARNING,
                   "Music add-on: format %u, %u channels, %u bits, %u Hz, align %u, %u bytes/s is not played",
                   f.wFormatTag, f.nChannels, f.wBitsPerSample, (unsigned)f.nSamplesPerSec, f.nBlockAlign,
                   (unsigned)f.nAvgBytesPerSec);
            return false;
        }
        m_bufferBytes = (unsigned)ring;
        m_block = m_bufferBytes / kAddonBlocks;
        return m_block != 0;
    }
    bool Read(void* dst, unsigned bytes) override {
        const unsigned got = SndAddonGetData(m_id, dst, bytes);
        if (!got) {
            memset(dst, 0, bytes);
            return false;
        }
        if (got < bytes)
            memset(static_cast<uint8_t*>(dst) + got, 0, bytes - got);
        return true;
    }

    unsigned m_id;
};

// ---- fade-out -------------------------------------------------------------------------------

class CFadeTask : public CDecodeTask {
public:
    CFadeTask(SndDevSound sound, unsigned ms, int baseMillibels)
        : CDecodeTask(0), m_ms(ms), m_start(ExeTimeGetMs()), m_base(baseMillibels) {
        SoundGetDevice()->AddRefSound(sound);
        m_sound = sound;
    }
    bool Step() override {
        float t = 0.0f;
        // A fade of 0 ms silences its sound at once.
        if (m_ms) {
            t = 1.0f - (float)(int)(ExeTimeGetMs() - m_start) / (float)m_ms;
            if (t < 0.0f)
                t = 0.0f;
            if (t > 1.0f)
                t = 1.0f;
        }
        int mb = SndVolumeToMillibels(t) + m_base;
        if (mb > 0)
            mb = 0;
        if (mb < -10000)
            mb = -10000;
        SoundGetDevice()->SetSoundVolume(m_sound, mb);
        return t != 0.0f;
    }
    unsigned Wait() const override { return 50; }

    unsigned m_ms;
    unsigned m_start;
    int m_base;
};

// ---- the thread -----------------------------------------------------------------------------

unsigned Pass() {
    CMarkerTask marker;
    unsigned wait = kNoWait;
    EnterCriticalSection(&s_lock);
    s_active.LinkHead(&marker);
    while (CDecodeTask* task = s_active.Next(&marker)) {
        LeaveCriticalSection(&s_lock);
        const bool stays = task->Step();
        EnterCriticalSection(&s_lock);
        if (stays) {
            s_active.Link(task, LIST_LINK_BEFORE, &marker);
            const unsigned w = task->Wait();
            if (w < wait)
                wait = w;
        } else {
            task->m_finished.store(1, std::memory_order_release);
            s_done.LinkTail(task);
        }
    }
    s_active.Unlink(&marker);
    LeaveCriticalSection(&s_lock);
    return wait;
}

unsigned SndDecodeThreadProc(ExeThreadRec*) {
    const HRESULT com = CoInitialize(nullptr);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
    DWORD timeout = INFINITE;
    for (;;) {
        WaitForSingleObject(s_wake, timeout);
        if (!s_decodeRunning.load() || SoundGetDevice()->HasFailed())
            break;
        const unsigned wait = Pass();
        timeout = wait == kNoWait ? INFINITE : wait;
    }
    if (SUCCEEDED(com))
        CoUninitialize();
    return 0;
}

void DestroyList(TList<CDecodeTask>* list) {
    while (CDecodeTask* task = list->Head())
        delete task;
}

CDecodeTask* TaskOf(HDecodeTask handle) {
    CDecodeHandle* object = static_cast<CDecodeHandle*>(HandleGetObject(handle, kHandleKey));
    return object ? object->m_task : nullptr;
}

}  // namespace

// ---- interface ------------------------------------------------------------------------------

bool SndDecodeStart() {
    Mp3Startup();
    SndAddonLoad();
    s_decodeRunning.store(1);
    ASSERT_MSG(!s_decodeThread, "!s_decodeThread");
    if (!s_decodeThread)
        s_decodeThread = ThreadCreate(SndDecodeThreadProc, nullptr, L"DsDecodeThread");
    return true;
}

void SndDecodeStop() {
    if (s_decodeThread) {
        s_decodeRunning.store(0);
        SetEvent(s_wake);
        ThreadJoin(s_decodeThread);
        s_decodeThread = nullptr;
    }
    DestroyList(&s_active);
    DestroyList(&s_done);
    SndAddonUnload();
    s_decodeRunning.store(1);
}

HDecodeTask SndDecodeCreateTask(HFile file, const void* data, unsigned bytes, unsigned flags, CSndLevelMeter* meter) {
    ASSERT_MSG(data, "fileDataPtr");
    if (!data)
        return nullptr;
    if (flags & SND_FLAG_STREAMING)
        return Queue(new CMp3Stream(file, data, bytes, flags, meter));
    return Queue(new CWholeDecode(file, data, bytes, flags, meter));
}

HDecodeTask SndDecodeCreateAddonTask(unsigned addonId) {
    ASSERT_MSG(addonId, "m_context");
    if (!addonId)
        return nullptr;
    return Queue(new CAddonStream(addonId));
}

void SndDecodeCreateFade(SndDevSound sound, unsigned fadeMs, int baseMillibels) {
    ASSERT_MSG(sound, "buffer");
    if (!sound)
        return;
    HDecodeTask handle = Queue(new CFadeTask(sound, fadeMs, baseMillibels));
    // Nobody polls a fade: it runs orphaned and the completion pass takes it.
    HandleClose(handle);
}

bool SndDecodePoll(HDecodeTask* handle, SndDevSound* sound, unsigned* bytes, WAVEFORMATEX* format) {
    ASSERT_MSG(handle, "handle");
    if (sound)
        *sound = nullptr;
    if (bytes)
        *bytes = 0;
    if (!handle || !*handle)
        return true;
    CDecodeTask* task = TaskOf(*handle);
    if (!task) {
        HandleClose(*handle);
        *handle = nullptr;
        return true;
    }
    if (!task->m_done.load(std::memory_order_acquire))
        return false;
    if (task->m_sound) {
        SoundGetDevice()->AddRefSound(task->m_sound);
        if (sound)
            *sound = task->m_sound;
        if (bytes)
            *bytes = task->m_bytes;
        ASSERT_MSG(format, "wfx");
        if (format)
            *format = task->m_format;
    }
    if (!((task->m_flags & SND_FLAG_STREAMING) && task->m_sound)) {
        HandleClose(*handle);
        *handle = nullptr;
    }
    return true;
}

void SndDecodeSetCompletion(HDecodeTask handle, void (*fn)(void*), void* user) {
    ASSERT_MSG(handle, "handle");
    CDecodeTask* task = handle ? TaskOf(handle) : nullptr;
    bool now = !task;
    if (task) {
        EnterCriticalSection(&s_lock);
        // A whole decode is over once done; a stream only when it left the
        // active list.
        const bool over = task->m_finished.load(std::memory_order_acquire) ||
                          (task->m_done.load(std::memory_order_acquire) && !(task->m_flags & SND_FLAG_STREAMING));
        if (over) {
            now = true;     // it already ended: the function runs here, not again later
        } else {
            task->m_user = user;
            task->m_completion.store(fn, std::memory_order_release);
        }
        LeaveCriticalSection(&s_lock);
    }
    if (now && fn)
        fn(user);
}

void SndDecodeUpdate() {
    const unsigned now = ExeTimeGetMs();
    if (s_completionRan && (int)(now - s_lastCompletion) < (int)kCompletionIntervalMs &&
        (int)(now - s_lastCompletion) >= 0)
        return;
    s_completionRan = true;
    s_lastCompletion = now;
    TList<CDecodeTask> finished(LINK_OFFSET(CDecodeTask, m_link));
    EnterCriticalSection(&s_lock);
    while (CDecodeTask* task = s_done.Head()) {
        if (!task->Orphaned() && !task->HasCompletion()) {
            s_done.LinkTail(task);
            break;
        }
        finished.LinkTail(task);
    }
    LeaveCriticalSection(&s_lock);
    DestroyList(&finished);
}

void SndDecodeWake() {
    SetEvent(s_wake);
}

unsigned SndDecodeGetRunningCount() {
    return s_decodes.load();
}
