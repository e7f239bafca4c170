// Sound instances and voice management.
//
// A play call makes a handle ("HSound", key 'asnd') to a CSoundHandle, which
// keeps the request it was given (SoundGetRequest) and, while sound is on,
// points to one CSoundImp: the sound as it plays, bound to a sample-cache
// entry and, while audible, to one device voice.  The instance starts when
// its entry has loaded (sndcache.cpp); from then on it lives until it ends
// (the check list finds it finished, its script returns 0), is stopped, loses
// a steal, or its last handle goes while it loops or runs a script (a
// one-shot plays on to its end without a handle).
//
// Voices.  Every instance that is neither virtual nor scripted sits in the
// voice heap, the least important sound on top; above 255 of them a new
// sound steals the top's place only with a higher priority.  Each category
// caps its sounds with voices (its limit follows the voice scale).  Looping
// 3-D sounds are managed apart: they start virtual (no voice), and at each
// device update the allocation pass gives voices to the nearest ones of each
// category up to its limit and makes the rest virtual.
//
// Lists: the check list (non-looping sounds whose end is watched, one live
// sound examined per update), the envelope list, the looping 3-D list, the
// reverb-source list and the script queue (by next run time).
#include "engine/sound/sndint.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"

#include <algorithm>
#include <vector>

namespace {

// Passed to HandleCreate in SoundPlayInfo and to HandleGetObject in SndSoundResolve; the two must
// use the same key for a handle to resolve.
const unsigned kSoundKey = HandleKey("asnd");
const unsigned kMaxHeapSounds = 255;

// Backs CSoundImp's operator new and delete. SndSoundDeleteAll clears it last, once no instance is
// left in it.
CBlockPool s_sndSoundPool;
TList<CSoundImp> s_all(LINK_OFFSET(CSoundImp, m_allLink));
TList<CSoundImp> s_checkSnd(LINK_OFFSET(CSoundImp, m_checkLink));
TList<CSoundImp> s_envelopes(LINK_OFFSET(CSoundImp, m_envelopeLink));
TList<CSoundImp> s_loop3d(LINK_OFFSET(CSoundImp, m_loopLink));
TList<CSoundImp> s_reverbSources(LINK_OFFSET(CSoundImp, m_reverbLink));
TPriQueue<CSoundImp, SndHeapKeyOrder> s_heap(LINK_OFFSET(CSoundImp, m_heapLink), 64);
TPriQueue<CSoundImp> s_scripts(LINK_OFFSET(CSoundImp, m_scriptLink), 16);
// Instances with m_streamCounted set: PrepareStream adds one, the instance's destructor takes it
// away.
unsigned s_streaming;
// Live SoundRequest records. SoundPlayInfo adds one per handle and DropRequest is the single place
// that subtracts.
unsigned s_requestCount;
// The instance whose script runs now, and whether the run deleted it (a
// callback of the script may stop its sound, or every sound).
CSoundImp* s_running;
bool s_runningDeleted;

bool Is3d(unsigned flags) {
    return (flags & SND_FLAG_3D) != 0;
}

// A handle that does not resolve trips the assertion, yet null is still returned, so callers have
// to test the result.
CSoundHandle* SndSoundResolve(HSound sound) {
    CSoundHandle* handle = static_cast<CSoundHandle*>(HandleGetObject(sound, kSoundKey));
    ASSERT_MSG(handle, "handle");
    return handle;
}

// Can run twice for one handle: SoundStop drops the request early, and the handle's destructor
// then finds null and leaves the count alone.
void DropRequest(CSoundHandle* handle) {
    if (!handle->m_request)
        return;
    delete handle->m_request;
    handle->m_request = nullptr;
    --s_requestCount;
}

// Takes a voice, sets the volume and reverb, and plays a looping 3-D sound
// the allocation pass revives.
void Revive(CSoundImp* sound) {
    sound->m_virtual = false;
    s_heap.PriQInsert(sound);
    // MakeVirtual leaves a streamed sound its buffer, so for such a sound revival is no more than
    // clearing the mark and going back into the heap.
    if (sound->m_info.flags & SND_FLAG_STREAMING)
        return;
    if (!sound->m_buffer)
        sound->m_buffer = sound->m_entry->TakeVoice();
    if (!sound->m_buffer)
        return;
    ISoundDevice* device = SoundGetDevice();
    // Volume changes reach sounds through the heap, and a virtual sound is outside it, so its
    // stored total may be stale by now.
    sound->m_info.totalVolume = SndSoundTotalVolume(sound->m_info, sound->m_category);
    SndOcclusionUpdate(sound->m_info.position, sound->m_category->GetEffects(), &sound->m_reverb,
                       &sound->m_occlusion, &sound->m_nextRayTest);
    device->SetSoundReverb(sound->m_buffer, &sound->m_reverb);
    SoundSetUpdateDue();
    device->PlaySound(&sound->m_info, sound->m_entry->GetFormat(), sound->m_buffer);
}

}  // namespace

// ---- priorities and volume ---------------------------------------------------------------

int SndSoundPriority(unsigned flags) {
    // The first matching rule wins, so the order of the tests is the ranking. A looping type 1
    // sound gets 6, a type 2 sound with the priority flag still gets 3, and a type 1 sound with
    // that flag rises from 1 to 2.
    const unsigned type = flags & SND_FLAG_TYPE_MASK;
    if (flags & SND_FLAG_LOOPING)
        return 6;
    if (type == 4)
        return 5;
    if (type == 3)
        return 4;
    if (type == 2)
        return 3;
    if (flags & SND_FLAG_PRIORITY)
        return 2;
    if (type == 1)
        return 1;
    return 0;
}

// Keys run from -1 for priority 0 down to -7 for a loop.
int SndSoundHeapKey(unsigned flags) {
    return -(SndSoundPriority(flags) + 1);
}

// Adds up attenuations in millibels and clamps the sum to -10000..0. For example type -600, handle
// -300, own volume 0 and category -200 give -1100; a sum of +200 would become 0. While the
// application is inactive the result is -10000, unless playing in the background is on.
int SndSoundTotalVolume(const SndPlayInfo& info, const CSndCategory* category) {
    if (!SoundGetAppActive() && !SoundGetPlayInBackground())
        return -10000;
    int total = SoundGetTypeMillibels(info.flags & SND_FLAG_TYPE_MASK) + info.handleVolume + info.volume;
    if ((info.flags & SND_FLAG_CATEGORY) && category)
        total += category->GetVolume();
    return total < -10000 ? -10000 : (total > 0 ? 0 : total);
}

// ---- handle object ---------------------------------------------------------------------------

CSoundHandle::~CSoundHandle() {
    DropRequest(this);
    if (CSoundImp* sound = m_instance) {
        // A one-shot outlives this object, so its back pointer has to be cleared here; otherwise
        // its own destructor would later write m_instance into a freed handle.
        sound->DetachHandle();
        // A loop or a script has no end of its own: it goes with its handle.
        if (sound->m_context || (sound->m_info.flags & SND_FLAG_LOOPING))
            SndSoundDelete(sound);
    }
}

// ---- instance ----------------------------------------------------------------------------

void* CSoundImp::operator new(size_t bytes) {
    return BlockPoolAlloc(&s_sndSoundPool, (unsigned)bytes, "CSoundImp");
}

void CSoundImp::operator delete(void* block) {
    BlockPoolFree(&s_sndSoundPool, block);
}

CSoundImp::CSoundImp(CSndCacheImp* entry, CSoundHandle* handle, const SndPlayInfo& info, unsigned flags)
    : m_info(info) {
    // The flags argument replaces the copy that came in with info; everything below reads
    // m_info.flags.
    m_info.flags = flags;
    SndReverbSoundDefaults(&m_reverb);
    m_handle = handle;
    if (handle)
        handle->m_instance = this;
    m_entry = entry;
    s_all.LinkTail(this);
    entry->AttachSound(this);

    // From here on the category flag is set on every instance, so SndSoundTotalVolume adds the
    // default category's volume for sounds that named none.
    if (!(m_info.flags & SND_FLAG_CATEGORY)) {
        m_info.category = SndCategoryGetDefaultKey();
        m_info.flags |= SND_FLAG_CATEGORY;
    }
    if (!(m_info.flags & SND_FLAG_VOLUME))
        m_info.volume = 0;
    // An envelope's current value replaces the fixed pan, pitch or volume before the total volume
    // is worked out below, so the sound does not begin at the wrong level. An envelope without
    // keys leaves the fixed value.
    if (m_info.flags & (SND_FLAG_ENVELOPES | SND_FLAG_LEVEL)) {
        s_envelopes.LinkTail(this);
        if ((m_info.flags & SND_FLAG_PAN_ENVELOPE) && m_info.panEnvelope.m_keys.Count())
            m_info.pan = m_info.panEnvelope.Value();
        if ((m_info.flags & SND_FLAG_PITCH_ENVELOPE) && m_info.pitchEnvelope.m_keys.Count())
            m_info.pitch = m_info.pitchEnvelope.Value();
        if ((m_info.flags & SND_FLAG_VOLUME_ENVELOPE) && m_info.volumeEnvelope.m_keys.Count())
            m_info.volume = m_info.volumeEnvelope.Value();
    }
    m_category = SndCategoryFind(m_info.category);
    // A sound without a type takes its category's. This must come before the next two steps,
    // because both the type volume and the heap key depend on the type bits.
    if (!(m_info.flags & SND_FLAG_TYPE_MASK) && m_category)
        m_info.flags |= (unsigned)m_category->GetSoundType() & SND_FLAG_TYPE_MASK;
    m_info.totalVolume = SndSoundTotalVolume(m_info, m_category);
    // The key is set once. Flags changed later in the instance's life (streaming, counted, 3-D,
    // finished envelopes) play no part in the priority, so the heap order stays right.
    m_heapLink.SetKey(SndSoundHeapKey(m_info.flags));
    // The sound enters the heap before it has a voice, so the count Start tests already includes
    // it.
    s_heap.PriQInsert(this);
}

CSoundImp::~CSoundImp() {
    // Tells SndSoundUpdateScripts, which may be further up the call stack, that its pointer is
    // dead.
    if (this == s_running)
        s_runningDeleted = true;
    if (m_handle) {
        m_handle->m_instance = nullptr;
        m_handle = nullptr;
    }
    // Balances the bytes and the count PrepareStream added. It has to precede DetachSound, the
    // last use of the entry here.
    if (m_streamCounted) {
        m_entry->DropStreamBytes();
        --s_streaming;
    }
    m_entry->DetachSound(this);
    if (m_buffer)
        SoundGetDevice()->ReleaseSound(m_buffer);
    m_buffer = nullptr;
    // The flag is set in Start together with IncPlaying. A sound that was refused, or a 3-D loop
    // that got its voice from the allocation pass, never raised the category's count and must not
    // lower it.
    if (m_info.flags & SND_FLAG_COUNTED) {
        ASSERT_MSG(m_category->GetNumPlaying(), "m_category->GetNumPlaying()");
        if (m_category->GetNumPlaying())
            m_category->DecPlaying();
    }
    // Closing the context gives up the handles of the sounds its script started without stopping
    // them: one-shots play on, loops go. If the script is in the middle of a run, SndScriptRun
    // holds its own reference until it returns.
    HandleCloseSafe(m_context);
    HandleCloseSafe(m_stream);
    // A sound is in at most one of these queues, and in neither while virtual or while its script
    // runs, so both removals must accept a sound that is not queued.
    s_heap.PriQRemove(this);
    s_scripts.PriQRemove(this);
}

// Cuts the link on both sides; the instance plays on and the handle then reports no sound.
void CSoundImp::DetachHandle() {
    if (m_handle)
        m_handle->m_instance = nullptr;
    m_handle = nullptr;
}

void CSoundImp::SetPosition(const float position[3]) {
    if (!(m_info.flags & SND_FLAG_MOVING))
        return;
    float d2 = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float d = position[i] - m_info.position[i];
        d2 += d * d;
    }
    // The distance is measured from the last accepted position, so slow drift adds up instead of
    // being lost. With a squared threshold of 4, a move of 1.5 (2.25) is ignored, and a second one
    // the same way makes 3 (9) and is taken.
    if (d2 < SoundGetMoveThresholdSq())
        return;
    for (int i = 0; i < 3; ++i)
        m_info.position[i] = position[i];
    SoundSetUpdateDue();
    if (m_buffer)
        SoundGetDevice()->SetSoundPosition(m_buffer, m_info.position);
    if (m_context)
        SndScriptSetPosition(m_context, m_info.position);
}

void CSoundImp::SetVolume(float volume) {
    // The handle's volume is kept apart from info.volume, which a volume envelope overwrites at
    // each step; the two are summed in SndSoundTotalVolume.
    m_info.handleVolume = SndVolumeToMillibels(volume);
    UpdateVolume();
    // A scripted instance has no voice of its own, so the volume goes to the sounds and music its
    // script started.
    if (m_context)
        SndScriptSetVolume(m_context, volume);
}

void CSoundImp::UpdateVolume() {
    const int total = SndSoundTotalVolume(m_info, m_category);
    if (total == m_info.totalVolume)
        return;
    // Stored even without a voice, since fades start from this value and the comparison above
    // relies on it.
    m_info.totalVolume = total;
    if (m_buffer)
        SoundGetDevice()->SetSoundVolume(m_buffer, total);
}

bool CSoundImp::InRange() {
    if (!Is3d(m_info.flags))
        return true;
    const float* listener = SoundGetListenerPosition();
    float d2 = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float d = m_info.position[i] - listener[i];
        d2 += d * d;
    }
    // Kept for SndSoundAllocateVoices, which sorts by it. For a sound that is not 3-D the function
    // returned earlier and left this field untouched.
    m_distanceSq = d2;
    float limit = SoundGetMaxDistanceSq();
    // The sound's distance is a factor on the global maximum, squared because the limit is: 0.5
    // halves the reach by multiplying the limit by 0.25. Zero means no factor.
    if ((m_info.flags & SND_FLAG_DISTANCE) && m_info.distance != 0.0f)
        limit *= m_info.distance * m_info.distance;
    return d2 < limit;
}

void CSoundImp::MakeVirtual() {
    if (m_context)
        return;
    // A virtual sound stays in the loop list but leaves the heap, so it does not count towards the
    // heap limit and cannot be stolen.
    m_virtual = true;
    s_heap.PriQRemove(this);
    if (!(m_info.flags & SND_FLAG_STREAMING) && m_buffer) {
        SoundGetDevice()->ReleaseSound(m_buffer);
        m_buffer = nullptr;
    }
}

bool CSoundImp::PrepareStream() {
    // The first call creates the task, marks the sound as streaming and returns false; later calls
    // poll until the task is done. True means finished, not successful: a null buffer marks the
    // entry invalid and is still returned as true.
    if (!m_stream) {
        ASSERT_MSG(!(m_info.flags & SND_FLAG_STREAMING), "!(m_info.flags & SND_FLAG_STREAMING)");
        m_stream = m_entry->CreateStreamTask(m_info.flags);
        m_info.flags |= SND_FLAG_STREAMING;
        return false;
    }
    SndDevSound sound = nullptr;
    if (!m_entry->PollTask(&m_stream, &sound))
        return false;
    m_buffer = sound;
    if (!sound)
        m_entry->ClearValid();
    // Counted even when the buffer is null; m_streamCounted makes the destructor undo exactly what
    // was added.
    m_entry->AddBufferBytes();
    m_streamCounted = true;
    ++s_streaming;
    return true;
}

bool CSoundImp::Start() {
    ASSERT_MSG(m_category, "m_category");
    if (!m_category)
        return false;
    const unsigned now = SoundGetTime();
    // The clocks start here and not in the constructor, so time spent loading the entry is not
    // taken off a timed sound or its envelopes.
    m_startTime = m_envelopeTime = m_levelTime = now;

    // Sounds with more than one channel are not positioned. The flags must go before the 3-D tests
    // below, so that a stereo loop takes the ordinary path instead of the virtual one.
    if ((m_info.flags & (SND_FLAG_3D | SND_FLAG_MOVING)) && m_entry->GetFormat()->nChannels > 1)
        m_info.flags &= ~(SND_FLAG_3D | SND_FLAG_MOVING);

    // Leaves before the heap and category checks: the voice, if one is due, comes from
    // SndSoundAllocateVoices, which applies the category limit itself.
    if (Is3d(m_info.flags) && (m_info.flags & SND_FLAG_LOOPING)) {
        s_loop3d.LinkTail(this);
        MakeVirtual();
        return true;
    }
    if (Is3d(m_info.flags) && !(m_info.flags & SND_FLAG_STREAMING) && !InRange())
        return false;
    // This sound is already in the heap, so the test passes when there are at least 255 others. If
    // this sound is itself the top, the priorities below are equal and it is refused, so it can
    // never delete itself.
    if (s_heap.Count() > kMaxHeapSounds) {
        CSoundImp* top = s_heap.Top();
        if (SndSoundPriority(top->m_info.flags) >= SndSoundPriority(m_info.flags))
            return false;
        // Done before the category test: deleting a counted sound of the same category lowers the
        // number that test compares.
        SndSoundDelete(top);
    }
    if (m_category->GetNumPlaying() >= m_category->GetMaxPlaying())
        return false;
    // The voice is taken after the other refusals, so a sound turned away by them never holds one.
    // A streamed sound got its buffer from PrepareStream.
    if (!(m_info.flags & SND_FLAG_STREAMING)) {
        ASSERT_MSG(!m_buffer, "!m_buffer");
        if (!m_buffer)
            m_buffer = m_entry->TakeVoice();
        if (!m_buffer)
            return false;
    }
    // The flag and the increment belong together; the destructor uses the flag to decide whether
    // to decrement.
    m_info.flags |= SND_FLAG_COUNTED;
    m_category->IncPlaying();
    // A loop has no natural end to watch for.
    if (!(m_info.flags & SND_FLAG_LOOPING))
        s_checkSnd.LinkTail(this);
    m_info.totalVolume = SndSoundTotalVolume(m_info, m_category);
    ISoundDevice* device = SoundGetDevice();
    if (Is3d(m_info.flags)) {
        SndOcclusionUpdate(m_info.position, m_category->GetEffects(), &m_reverb, &m_occlusion, &m_nextRayTest);
        if (m_buffer)
            device->SetSoundReverb(m_buffer, &m_reverb);
        SoundSetUpdateDue();
    }
    device->PlaySound(&m_info, m_entry->GetFormat(), m_buffer);
    return true;
}

bool CSoundImp::IsAlive() {
    // Virtual and scripted sounds have no voice to ask and count as alive; for others the device
    // decides, and no voice means finished.
    return m_virtual || m_context || (m_buffer && SoundGetDevice()->IsSoundPlaying(m_buffer));
}

bool CSoundImp::StartScript(HSndScriptCode code) {
    ASSERT_MSG(!m_buffer, "!m_buffer");
    ASSERT_MSG(!m_context, "!m_context");
    m_context = SndScriptCreateContext(code, m_info.position, m_info.distance, m_info.flags);
    if (!m_context)
        return false;
    // The script's sounds are instances with heap places and voices of their own, so this one
    // gives its place up. Its key is the current time, which makes the first run due at the next
    // script update.
    s_heap.PriQRemove(this);
    m_scriptLink.SetKey(SoundGetTime());
    s_scripts.PriQInsert(this);
    return true;
}

void CSoundImp::TypeVolumeChanged(unsigned type) {
    if ((m_info.flags & SND_FLAG_TYPE_MASK) == type)
        UpdateVolume();
}

float CSoundImp::GetLevel() {
    if (m_context)
        return SndScriptGetLevel(m_context);
    // The level belongs to the cache entry, so instances sharing an entry read the same value.
    return m_entry ? m_entry->GetLevel() : 0.0f;
}

void CSoundImp::ResetScript() {
    if (m_context)
        SndScriptReset(m_context);
}

// ---- module operations ---------------------------------------------------------------------

void SndSoundDelete(CSoundImp* sound) {
    delete sound;
}

void SndSoundDeleteAll() {
    // Takes the head afresh each time, because deleting a scripted sound can delete loops its
    // script started and a saved next pointer could dangle.
    while (CSoundImp* sound = s_all.Head())
        delete sound;
    s_heap.PriQClear();
    s_scripts.PriQClear();
    BlockPoolClear(&s_sndSoundPool);
}

void SndSoundKeepScripted() {
    // Scripts start over from their first command with the handles of their sounds closed. The
    // loop list is emptied separately because virtual loops are not in the heap; the heap pass
    // takes the rest and does not reach scripted instances, which StartScript moved out.
    for (unsigned i = 0; i < s_scripts.Count(); ++i)
        s_scripts.At(i)->ResetScript();
    while (CSoundImp* sound = s_loop3d.Head())
        delete sound;
    while (CSoundImp* sound = s_heap.Top())
        delete sound;
}

void SndSoundFadeAll(unsigned fadeMs) {
    if (!fadeMs)
        return;
    // Only fades the voices; the instances stay and have to be deleted by the caller.
    for (unsigned i = 0; i < s_heap.Count(); ++i) {
        CSoundImp* sound = s_heap.At(i);
        if (sound->m_buffer)
            SndDecodeCreateFade(sound->m_buffer, fadeMs, sound->m_info.totalVolume);
    }
}

void SndSoundUpdateVolumes() {
    // Virtual sounds are not visited; Revive works their volume out again.
    for (unsigned i = 0; i < s_heap.Count(); ++i)
        s_heap.At(i)->UpdateVolume();
}

void SndSoundUpdateCheckList() {
    const unsigned now = SoundGetTime();
    while (CSoundImp* sound = s_checkSnd.Head()) {
        bool alive;
        // The unsigned difference stays right when the clock wraps: started at 0xFFFFFFF0 and now
        // at 0x10, the elapsed time is 32. A timed sound is judged by its duration alone, whatever
        // its voice is doing.
        if (sound->m_info.flags & SND_FLAG_TIMED)
            alive = now - sound->m_startTime < sound->m_info.duration;
        else
            alive = sound->IsAlive();
        if (alive) {
            // The live sound goes to the back so that the next update looks at another. With 60
            // playing sounds, each is looked at about once in 60 updates.
            s_checkSnd.LinkTail(sound);
            return;
        }
        delete sound;
    }
}

void SndSoundUpdateScripts() {
    const unsigned now = SoundGetTime();
    while (CSoundImp* sound = s_scripts.Top()) {
        // The signed difference keeps the order across a clock wrap: a key 5 before now gives -5
        // and is due, a key 5 after now gives 5 and ends the pass.
        if ((int)(sound->m_scriptLink.GetKey() - now) > 0)
            return;
        // Out of the queue during the run, since its key changes afterwards and it may not exist
        // by then.
        s_scripts.PriQRemove(sound);
        s_running = sound;
        s_runningDeleted = false;
        const unsigned wait = SndScriptRun(sound->m_context);
        s_running = nullptr;
        // The instance is gone, so nothing below may touch the pointer.
        if (s_runningDeleted)
            continue;
        if (SndScriptTakeReverbMarker(sound->m_context))
            s_reverbSources.LinkTail(sound);
        if (!wait) {
            delete sound;
            continue;
        }
        // The wait is at least 1 here, so the new key lies after now and a script runs no more
        // than once per pass; the loop therefore ends.
        sound->m_scriptLink.SetKey(now + wait);
        s_scripts.PriQInsert(sound);
    }
}

void SndSoundUpdateEnvelopes() {
    const unsigned now = SoundGetTime();
    ISoundDevice* device = SoundGetDevice();
    CSoundImp* next;
    for (CSoundImp* sound = s_envelopes.Head(); sound; sound = next) {
        // Fetched first because the sound may be unlinked at the end of the body.
        next = s_envelopes.Next(sound);
        SndPlayInfo& info = sound->m_info;
        if ((info.flags & SND_FLAG_ENVELOPES) && sound->m_buffer &&
            (int)(now - sound->m_envelopeTime) >= SoundGetEnvelopeInterval()) {
            // The whole time since the last step is applied at once. While a sound has no buffer
            // its m_envelopeTime stands still, so the first step after it gets one covers the gap.
            const unsigned c = now - sound->m_envelopeTime;
            sound->m_envelopeTime = now;
            if (info.flags & SND_FLAG_VOLUME_ENVELOPE) {
                const int v = info.volumeEnvelope.m_keys.Count() ? info.volumeEnvelope.Advance(c) : info.volume;
                if (v != info.volume) {
                    info.volume = v;
                    info.totalVolume = SndSoundTotalVolume(info, sound->m_category);
                    device->SetSoundVolume(sound->m_buffer, info.totalVolume);
                }
                // The final value stays in info; clearing the flag just ends the stepping.
                if (info.volumeEnvelope.Finished())
                    info.flags &= ~SND_FLAG_VOLUME_ENVELOPE;
            }
            if (info.flags & SND_FLAG_PITCH_ENVELOPE) {
                const float p = info.pitchEnvelope.m_keys.Count() ? info.pitchEnvelope.Advance(c) : info.pitch;
                if (p != info.pitch) {
                    info.pitch = p;
                    // Pitch is a factor on the entry's sample rate: 0.5 on a 22050 Hz sound sets
                    // 11025.
                    device->SetSoundFrequency(sound->m_buffer,
                                              (unsigned)(p * (float)sound->m_entry->GetFormat()->nSamplesPerSec));
                }
                if (info.pitchEnvelope.Finished())
                    info.flags &= ~SND_FLAG_PITCH_ENVELOPE;
            }
            if (info.flags & SND_FLAG_PAN_ENVELOPE) {
                const float p = info.panEnvelope.m_keys.Count() ? info.panEnvelope.Advance(c) : info.pan;
                if (p != info.pan) {
                    info.pan = p;
                    device->SetSoundPan(sound->m_buffer, p);
                }
                if (info.panEnvelope.Finished())
                    info.flags &= ~SND_FLAG_PAN_ENVELOPE;
            }
        }
        if ((info.flags & SND_FLAG_LEVEL) && sound->IsAlive()) {
            // At least 1, so two updates at the same clock value never advance the level by a zero
            // step.
            unsigned ms = now - sound->m_levelTime;
            if (ms < 1)
                ms = 1;
            sound->m_levelTime = now;
            sound->m_entry->AdvanceLevel(ms);
        }
        // A sound with the level flag stays listed until it is deleted, as nothing here clears
        // that flag.
        if (!(info.flags & (SND_FLAG_ENVELOPES | SND_FLAG_LEVEL)))
            s_envelopes.Unlink(sound);
    }
}

void SndSoundUpdateOcclusion() {
    // Stepped before the early return, so a scale fade goes on while no sound is in the heap.
    SndFade* fade = SoundGetOcclusionFade();
    if (fade->active)
        SndFadeStep(fade, SoundGetTime());
    if (!s_heap.Count())
        return;
    SndOcclusionBeginPass();
    ISoundDevice* device = SoundGetDevice();
    for (unsigned i = 0; i < s_heap.Count(); ++i) {
        CSoundImp* sound = s_heap.At(i);
        if (!sound->m_buffer)
            continue;
        SndOcclusionUpdate(sound->m_info.position, sound->m_category->GetEffects(), &sound->m_reverb,
                           &sound->m_occlusion, &sound->m_nextRayTest);
        device->SetSoundReverb(sound->m_buffer, &sound->m_reverb);
    }
}

void SndSoundAllocateVoices() {
    struct Candidate {
        CSoundImp* sound;
        uint32_t category;
        float distanceSq;
    };
    std::vector<Candidate> inRange;
    for (CSoundImp* sound = s_loop3d.Head(); sound; sound = s_loop3d.Next(sound)) {
        // Loops that went out of range give up their voices in this first pass, before the second
        // one revives others.
        if (sound->InRange())
            inRange.push_back({sound, sound->m_info.category, sound->m_distanceSq});
        else if (!sound->m_context && !sound->m_virtual)
            sound->MakeVirtual();
    }
    // Groups the candidates by category, nearest first. The stable sort keeps list order between
    // equal distances, so equally distant loops do not swap voices from pass to pass.
    std::stable_sort(inRange.begin(), inRange.end(), [](const Candidate& a, const Candidate& b) {
        return a.category != b.category ? a.category < b.category : a.distanceSq < b.distanceSq;
    });
    int n = 0;
    for (size_t i = 0; i < inRange.size(); ++i) {
        CSoundImp* sound = inRange[i].sound;
        if (i == 0 || inRange[i].category != inRange[i - 1].category)
            n = 0;
        // With a limit of 2 and squared distances 4, 9 and 25 in one category, the first two get
        // or keep voices and the third goes virtual. The count restarts with each category.
        if (n < sound->m_category->GetMaxPlaying()) {
            ++n;
            if (sound->m_virtual && !sound->m_context)
                Revive(sound);
        } else if (!sound->m_virtual && !sound->m_context) {
            sound->MakeVirtual();
        }
    }
}

unsigned SndSoundGetActiveCount() {
    return s_heap.Count();
}

unsigned SndSoundGetStreamingCount() {
    return s_streaming;
}

// A script that is running at the moment is out of the queue and not counted.
unsigned SndSoundGetScriptCount() {
    return s_scripts.Count();
}

bool SndSoundCheckListEmpty() {
    return !s_checkSnd.Head();
}

unsigned SndSoundGetCount() {
    return s_all.Count();
}

unsigned SndSoundGetReverbSources(CSoundImp** out, unsigned max) {
    unsigned n = 0;
    for (CSoundImp* sound = s_reverbSources.Head(); sound && n < max; sound = s_reverbSources.Next(sound))
        out[n++] = sound;
    return n;
}

// ---- play path and handle functions -------------------------------------------------------------

HSound SoundPlayInfo(const wchar_t* file, SndPlayInfo& info) {
    ASSERT_MSG(file, "filename");
    if (!file)
        return nullptr;
    CSoundHandle* handle = nullptr;
    HSound result = nullptr;
    if (info.flags & SND_FLAG_NO_HANDLE) {
        ASSERT_MSG((info.flags & SND_FLAG_LOOPING) == 0, "(info.flags & SND_FLAG_LOOPING) == 0");
        if (info.flags & SND_FLAG_LOOPING)
            return nullptr;     // nothing could ever stop it
        // The marker travels on with the flags. A script context keeps it among its saved flags,
        // and command 19 then does not turn an untimed sound into a loop.
        info.flags |= SND_FLAG_HANDLELESS;
    } else {
        handle = new CSoundHandle();
        // Copied before the flags are trimmed below, so the request holds what the caller asked
        // for. It is made even while sound is disabled; the handle is then valid but has no
        // instance.
        SoundRequest* request = new SoundRequest();
        request->file = file;
        request->flags = info.flags;
        for (int i = 0; i < 3; ++i)
            request->position[i] = info.position[i];
        request->distance = info.distance;
        handle->m_request = request;
        ++s_requestCount;
        result = static_cast<HSound>(HandleCreate(handle, "HSound", kSoundKey));
    }
    if (!SoundIsDisabled()) {
        // info is the caller's own record, and these changes show up there; the script code passes
        // a copy for each play.
        if (info.distance == 0.0f)
            info.flags &= ~SND_FLAG_DISTANCE;
        // An explicit pan wins over placement in the world.
        if ((info.flags & SND_FLAG_3D) && (info.flags & SND_FLAG_PAN))
            info.flags &= ~SND_FLAG_3D;
        SndCachePlay(file, handle, info.flags, info);
    }
    return result;
}

SndPlayInfo SndPlayInfoMake(unsigned flags, const float* position, float distance) {
    SndPlayInfo info;
    info.flags = flags;
    // Zero millibels is no attenuation, and the pitch of 1.0 below leaves the sample rate as it
    // is.
    info.volume = info.handleVolume = info.totalVolume = 0;
    info.pan = 0.0f;
    info.pitch = 1.0f;
    info.distance = distance;
    info.duration = 0;
    for (int i = 0; i < 3; ++i)
        info.position[i] = position ? position[i] : 0.0f;
    info.category = 0;
    return info;
}

HSound SoundPlay(const wchar_t* file, unsigned flags) {
    ASSERT_MSG(!(flags & SND_PLAY_NOT_ALLOWED), "! (flags & NOT_ALLOWED)");
    // Flags this entry point does not accept are masked out as well, so the call goes on without
    // them where the assertion does not stop it.
    SndPlayInfo info = SndPlayInfoMake(flags & ~SND_PLAY_NOT_ALLOWED, nullptr, 0.0f);
    return SoundPlayInfo(file, info);
}

HSound SoundPlay3d(const wchar_t* file, unsigned flags, const float position[3], float distance) {
    ASSERT_MSG(!(flags & SND_PLAY3D_NOT_ALLOWED), "! (flags & NOT_ALLOWED)");
    ASSERT_MSG(position, "position");
    if (!position)
        return nullptr;
    SndPlayInfo info =
        SndPlayInfoMake((flags & ~SND_PLAY3D_NOT_ALLOWED) | SND_FLAG_3D | SND_FLAG_DISTANCE, position, distance);
    return SoundPlayInfo(file, info);
}

void SoundStop(HSound sound, unsigned fadeMs) {
    CSoundHandle* handle = SndSoundResolve(sound);
    if (!handle)
        return;
    // After a stop SoundGetRequest returns null, though the handle itself stays open and its owner
    // still has to close it.
    DropRequest(handle);
    CSoundImp* instance = handle->m_instance;
    if (!instance)
        return;
    // Must come before the delete: the context's destructor closes the script's sounds without
    // stopping them, so its one-shots would play on.
    if (instance->m_context)
        SndScriptStop(instance->m_context, fadeMs);
    // The fade has to be made while the instance still holds its voice; it starts from the present
    // total volume.
    if (fadeMs && instance->m_buffer)
        SndDecodeCreateFade(instance->m_buffer, fadeMs, instance->m_info.totalVolume);
    delete instance;
}

void SoundRelease(HSound sound) {
    CSoundHandle* handle = SndSoundResolve(sound);
    // Gives up control without stopping. Afterwards the handle reads as not playing, and closing
    // it no longer deletes a loop or a script, because its destructor finds no instance. The
    // request is kept.
    if (handle && handle->m_instance)
        handle->m_instance->DetachHandle();
}

bool SoundIsPlaying(HSound sound) {
    CSoundHandle* handle = SndSoundResolve(sound);
    // True for as long as an instance is attached, which includes virtual sounds that cannot be
    // heard.
    return handle && handle->m_instance;
}

bool SoundSetPosition(HSound sound, const float position[3]) {
    CSoundHandle* handle = SndSoundResolve(sound);
    if (!handle || !position)
        return false;
    // The request follows the position even when there is no instance, in which case the result is
    // still false. It also takes small moves that the instance itself ignores.
    if (handle->m_request) {
        for (int i = 0; i < 3; ++i)
            handle->m_request->position[i] = position[i];
    }
    if (!handle->m_instance)
        return false;
    handle->m_instance->SetPosition(position);
    return true;
}

void SoundSetHandleVolume(HSound sound, float volume) {
    ASSERT_MSG(volume >= 0.0f, "volume >= SND_MIN_VOLUME");
    ASSERT_MSG(volume <= 1.0f, "volume <= SND_MAX_VOLUME");
    CSoundHandle* handle = SndSoundResolve(sound);
    if (!handle || !handle->m_instance)
        return;
    // Written as a negated comparison so that NaN becomes 0 too.
    handle->m_instance->SetVolume(!(volume >= 0.0f) ? 0.0f : (volume > 1.0f ? 1.0f : volume));
}

float SoundGetLevel(HSound sound) {
    CSoundHandle* handle = SndSoundResolve(sound);
    return handle && handle->m_instance ? handle->m_instance->GetLevel() : 0.0f;
}

void SoundScriptSet(HSound sound, unsigned key, int value) {
    CSoundHandle* handle = SndSoundResolve(sound);
    if (!handle)
        return;
    // Kept in the request as well as in the running context; a key already present is overwritten,
    // so the request holds one value per key. Without a context the request alone receives it.
    if (SoundRequest* request = handle->m_request) {
        bool found = false;
        for (SoundScriptValue& v : request->script) {
            if (v.key == key) {
                v.value = value;
                found = true;
                break;
            }
        }
        if (!found)
            request->script.push_back({key, value});
    }
    if (handle->m_instance && handle->m_instance->m_context)
        SndScriptSetLocal(handle->m_instance->m_context, key, value);
}

const SoundRequest* SoundGetRequest(HSound sound) {
    CSoundHandle* handle = SndSoundResolve(sound);
    // The record belongs to the handle; the pointer is good until the sound is stopped or the
    // handle object is destroyed.
    return handle ? handle->m_request : nullptr;
}

unsigned SoundGetRequestCount() {
    return s_requestCount;
}
