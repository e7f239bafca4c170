// Sequences, blending and deformers.
//
// Slot A plays the main sequence; slot B is its blend partner while a
// weight is produced: a cross-fade from the previous sequence (0.2 s), a
// timed blend with its ramps, or the seam of a loop, where the pose crosses
// from the end pose to the start pose over the last and first 0.1 s of each
// pass.  Deformer entries (one per bone a deformer sequence moves) are kept
// sorted by bone for the pose.  Each step of a slot reports the stretches
// of the time line it passed; the sound and spawn events in them fire.
#include "engine/model/mdlseq.h"

#include <stdlib.h>

#include <algorithm>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/hashtable.h"
#include "base/rtl/log.h"
#include "engine/gr/grmat.h"
#include "engine/model/intern.h"
#include "engine/model/mdlanim.h"
#include "engine/model/mdlspawn.h"

namespace {

// Looks up sequence records by id, plays them in a model's slots and advances everything by one
// clock step at a time. The play calls resolve a handle and a record, then fill slot A through
// ModelSeqPlay, slot B through the timed call, or the deformer list. ModelSeqAdvance later steps
// all three through ModelSeqSlotStep, fires the events passed and returns slot B's weight. The
// blend fields (ratio, elapsed, total, two ramps) are shared by cross-fades and timed blends, and
// MODEL_STATE_TIMED_BLEND tells which of the two is running. Lookups by id need the skeleton's
// records sorted by id.
const float UNITS_PER_SECOND = 100000.0f;
const uint32_t NO_REPLACEMENT = 0xFFFFFFFFu;
const uint32_t FOLLOW_KEEP_TIME_KEY = 36543;   // children at this point keep their time

int32_t ToUnits(float seconds) {
    return (int32_t)(seconds * UNITS_PER_SECOND);
}

// ---- the fallback table ----
typedef THashKeyVal<uint32_t> FallbackKey;
struct FallbackNode : THashTableNode<FallbackNode, FallbackKey> {
    uint32_t replacement;
};
struct Fallback {
    THashTable<FallbackNode, FallbackKey> table;
    FallbackNode* nodes = nullptr;
};
Fallback* s_fallback;

void FallbackDestroy() {
    if (!s_fallback)
        return;
    // The nodes are linked into the table but live in one array, so each is unlinked before the
    // array and then the table are deleted. Head() is read afresh each round because Unlink has
    // just removed the previous head.
    for (FallbackNode* n = s_fallback->table.Head(); n; n = s_fallback->table.Head())
        s_fallback->table.Unlink(n);
    delete[] s_fallback->nodes;
    delete s_fallback;
    s_fallback = nullptr;
}

bool HasSequences(const ModelSkeleton* skel) {
    return skel && skel->m_sequenceCount && skel->m_sequences;
}

// First record whose id is not below id.
unsigned LowerBound(const ModelSkeleton* skel, uint32_t id) {
    // Binary search over records in ascending id order. With ids 3, 5, 5, 9 a search for 5 narrows
    // to index 1, the first of the pair, and a search for 10 returns 4, the record count, so
    // callers must test the bound before they read the record.
    unsigned lo = 0, hi = skel->m_sequenceCount;
    while (lo < hi) {
        unsigned mid = lo + (hi - lo) / 2;
        if (skel->m_sequences[mid].id < id)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// The first record with exactly this id, or null.
const MdlSequence* FindExact(const ModelSkeleton* skel, uint32_t id) {
    if (!HasSequences(skel))
        return nullptr;
    unsigned i = LowerBound(skel, id);
    return i < skel->m_sequenceCount && skel->m_sequences[i].id == id ? &skel->m_sequences[i] : nullptr;
}

void MarkChanged(CModel* m) {
    m->m_state |= MODEL_STATE_CHANGED;
}

// Logs a line naming the model's file (its archive file id for files of
// the archive).
void LogWithName(int severity, const CModel* m, const char* format, uint32_t id, const uint32_t* subKey) {
    const wchar_t* path = m->m_skel ? m->m_skel->m_name : L"";
    // The name is an allocation this function owns and frees at the end. When it is null the full
    // path is logged instead.
    wchar_t* name = FileNameFromPath(path);
    // The format must match the choice made here: with a sub key it takes a third argument,
    // without one it takes two.
    if (subKey)
        LogMsg(severity, format, name ? name : path, id, (int)*subKey);
    else
        LogMsg(severity, format, name ? name : path, id);
    MemFree(name);
}

// Every child linked to m that follows its parent's sequence plays id.
void ChildrenFollow(CModel* m, uint32_t id) {
    // Works down the whole tree, since ModelSeqPlay on a child calls back here for that child's
    // own children. The id is looked up in the child's skeleton, so a child lacking it plays its
    // fallback or its record 0.
    if (!m->m_attach || !m->m_skel)
        return;
    for (unsigned i = 0; i < m->m_skel->m_attachmentCount; ++i) {
        const ModelAttachState& point = m->m_attach[i];
        if (!point.children)
            continue;
        for (CModel* child : *point.children) {
            if (!(child->m_state & MODEL_STATE_PARENT_SKELETON))
                continue;
            // The child is replayed with the flags it already had, not with those of the parent's
            // call. Adding MODEL_SEQ_KEEP_TIME lets a child already on the found record run on
            // without a restart.
            uint32_t flags = child->m_seqA.flags;
            if (point.key == FOLLOW_KEEP_TIME_KEY || (child->m_state & MODEL_STATE_TRANSIENT))
                flags |= MODEL_SEQ_KEEP_TIME;
            ModelSeqPlay(child, ModelSeqFind(child, id), flags);
        }
    }
}

// Fires the events of the windows a slot step passed.
void FireWindows(CModel* m, const MdlSequence* seq, const ModelSeqWindows& w) {
    for (unsigned i = 0; i < w.count; ++i) {
        if (w.a[i] >= w.b[i])
            continue;
        // The two calls take different time bases: sound events get times relative to the
        // sequence's start, spawn events get positions on the skeleton's time line.
        ModelFireSoundEvents(m, seq, w.a[i] - seq->start, w.b[i] - seq->start);
        ModelFireSpawnEvents(m, seq, w.a[i], w.b[i]);
    }
}

bool AdvanceSlot(CModel* m, ModelSeqSlot* slot, int32_t step) {
    ModelSeqWindows w;
    bool moving = ModelSeqSlotStep(slot, step, &w);
    if (slot->sequence)
        FireWindows(m, slot->sequence, w);
    return moving;
}

// Starts the deformers of a sequence: one entry per bone its deformer
// record of the sequence's skeleton names.
void DeformerStart(CModel* m, const MdlSequence* seq, uint32_t subKey, float weight, uint32_t flags) {
    if (!HasSequences(m->m_skel) || !seq)
        return;
    // Written as a negated test so that a NaN weight also becomes 0.
    if (!(weight > 0.0f))
        weight = 0.0f;
    else if (weight > 1.0f)
        weight = 1.0f;
    bool found = false;
    // Entries point at the record they play, so a sequence already running is recognised by its
    // pointer. It is restarted in place, or left at its time with MODEL_SEQ_KEEP_TIME, and no
    // second set of entries is added.
    for (ModelDeformer& d : m->m_deformers) {
        if (d.sequence != seq)
            continue;
        d.flags = flags;
        if (!(flags & MODEL_SEQ_KEEP_TIME))
            d.time = seq->start;
        found = true;
    }
    if (found) {
        MarkChanged(m);
        return;
    }
    const ModelSkeleton* skel = ModelSeqSkeleton(m, seq);
    const MdlDeformer* entry = nullptr;
    if (skel && skel->m_deformers) {
        // The deformer records are sorted by sequence id, then by sub key. The search finds the
        // first one not below the pair.
        unsigned lo = 0, hi = skel->m_deformerCount;
        while (lo < hi) {
            unsigned mid = lo + (hi - lo) / 2;
            const MdlDeformerHead& h = skel->m_deformers[mid].head;
            if (h.sequenceId < seq->id || (h.sequenceId == seq->id && h.subKey < subKey))
                lo = mid + 1;
            else
                hi = mid;
        }
        // Only the sequence id is compared here, so when the exact sub key is absent the record
        // with the next higher sub key of the same sequence is taken.
        if (lo < skel->m_deformerCount && skel->m_deformers[lo].head.sequenceId == seq->id)
            entry = &skel->m_deformers[lo];
    }
    if (!entry) {
        LogWithName(0, m, "model %S has no deformers for sequence 0x%x:%d", seq->id, &subKey);
        return;
    }
    for (uint32_t k = 0; k < entry->head.boneCount; ++k) {
        // Bone numbers in the record are one higher than the bone index kept in the entry: a
        // stored 5 moves bone 4.
        ModelDeformer d = {flags, seq->start, seq, entry->bones[k] - 1, weight};
        m->m_deformers.Add(d);
    }
    // The sort has to be stable: deformers that move the same bone stay in the order in which they
    // were started.
    std::stable_sort(m->m_deformers.begin(), m->m_deformers.end(),
                     [](const ModelDeformer& a, const ModelDeformer& b) { return a.bone < b.bone; });
    MarkChanged(m);
}

} // namespace

// ---- inside the model system ----

ModelSkeleton* ModelSeqSkeleton(const CModel* model, const MdlSequence* seq) {
    ModelSkeleton* skel = model->m_skel;
    if (!skel || !seq)
        return nullptr;
    // The lineage number is one-based, with 0 meaning the model's own skeleton. With a lineage
    // count of 3, the values 1 to 3 select elements 0 to 2 and a 4 gives null.
    if (!seq->lineage)
        return skel;
    if (!skel->m_lineage || seq->lineage > skel->m_lineageCount)
        return nullptr;
    return skel->m_lineage[seq->lineage - 1];
}

const MdlSequence* ModelSeqFind(const CModel* model, uint32_t id) {
    const ModelSkeleton* skel = model->m_skel;
    if (!HasSequences(skel))
        return nullptr;
    if (const MdlSequence* seq = FindExact(skel, id))
        return seq;
    if (s_fallback) {
        // The replacement is tried once and not followed further: if the model lacks the
        // replacement id too, record 0 is played.
        const FallbackNode* n = s_fallback->table.Find(id);
        if (n && n->replacement != NO_REPLACEMENT)
            if (const MdlSequence* seq = FindExact(skel, n->replacement))
                return seq;
    }
    return &skel->m_sequences[0];
}

float ModelSeqRamp(const CModel* m) {
    if (m->m_blendRampIn > 0 && m->m_blendElapsed < m->m_blendRampIn)
        return 1.0f - (float)(m->m_blendRampIn - m->m_blendElapsed) / (float)m->m_blendRampIn;
    if (m->m_blendRampOut > 0 && m->m_blendTotal - m->m_blendRampOut < m->m_blendElapsed)
        return 1.0f - (float)(m->m_blendElapsed + m->m_blendRampOut - m->m_blendTotal) / (float)m->m_blendRampOut;
    return 1.0f;
}

void ModelSeqPlay(CModel* m, const MdlSequence* seq, uint32_t flags) {
    if (!seq)
        return;
    // Replaying the current record with its time kept changes the flags and nothing else: no fade
    // starts, and the children are not told.
    if ((flags & MODEL_SEQ_KEEP_TIME) && seq == m->m_seqA.sequence) {
        m->m_seqA.flags = flags;
        MarkChanged(m);
        return;
    }
    if (flags & MODEL_SEQ_NO_CROSSFADE) {
        m->m_blendRatio = 0;
        m->m_blendElapsed = 0;
        m->m_blendTotal = 0;
        m->m_state &= ~MODEL_STATE_TIMED_BLEND;
    } else if (m->m_state & MODEL_STATE_TIMED_BLEND) {
        // The main sequence fades out as a timed blend of its own.
        float w = m->m_blendRatio * ModelSeqRamp(m);
        // Below one half, slot A is the stronger pose, so it becomes the partner that fades out.
        // For w = 0.25 it starts at weight 0.75 and fades over 0.25 * 0.2 s = 5000 units. From one
        // half up, slot B is the stronger and its timed blend simply runs on over the new
        // sequence.
        if (w < 0.5f) {
            m->m_seqB = m->m_seqA;
            m->m_blendRatio = 1.0f - w;
            m->m_blendTotal = m->m_blendRampOut = (int32_t)(w * 0.2f * UNITS_PER_SECOND);
            m->m_blendRampIn = 0;
            m->m_blendElapsed = 0;
        }
    } else if (m->m_blendElapsed >= m->m_blendTotal || m->m_blendRatio * ModelSeqRamp(m) < 0.5f) {
        m->m_seqB = m->m_seqA;
        m->m_blendRatio = 1.0f;
        // The ramp out spans the whole fade, so the previous sequence goes from weight 1 to 0 in a
        // straight line: 5000 units in, it stands at 0.75.
        m->m_blendTotal = m->m_blendRampOut = MODEL_SEQ_CROSSFADE_UNITS;
        m->m_blendRampIn = 0;
        m->m_blendElapsed = 0;
    }
    m->m_seqA.flags = flags;
    m->m_seqA.sequence = seq;
    m->m_seqA.time = (flags & MODEL_SEQ_FROM_END) ? seq->end : seq->start;
    MarkChanged(m);
    // Runs after slot A is set, and the children receive the id rather than the record, because
    // each has to find it in its own skeleton.
    ChildrenFollow(m, seq->id);
}

bool ModelSeqSlotStep(ModelSeqSlot* slot, int32_t step, ModelSeqWindows* windows) {
    windows->count = 0;
    const MdlSequence* seq = slot->sequence;
    if (!seq)
        return false;
    // 64-bit arithmetic: the file's times are any 32-bit values.
    const int64_t start = seq->start, end = seq->end;
    // A frozen slot reports no windows, so no events fire, yet it counts as moving unless the
    // sequence is empty. This keeps a frozen deformer from being dropped by ModelSeqAdvance.
    if (slot->flags & MODEL_SEQ_FROZEN)
        return start != end;
    const int64_t old = slot->time;
    int64_t t = old + step;
    // The usual case: the new time is still inside the sequence, and the single window is the
    // stretch from the old to the new time.
    if (t >= start && t < end) {
        slot->time = (int32_t)t;
        windows->count = 1;
        windows->a[0] = (int32_t)old;
        windows->b[0] = (int32_t)t;
        return true;
    }
    if (start >= end) {
        // An empty (or reversed) stretch has no time of its own to run
        // through: the slot stays at its start.
        slot->time = seq->start;
        return false;
    }
    // loopStart is an offset from the sequence's start. The first pass runs from start, later
    // passes from e.
    const int64_t e = start + (int64_t)seq->loopStart;
    bool once = (slot->flags & MODEL_SEQ_ONCE) != 0;
    // A loop body of zero or negative length cannot serve as the divisor of the wrap below, so
    // such a sequence is treated as one that plays once.
    if (!once && e >= end) {
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__,
                    "Sequence 0x%x: loop start %d at or past its duration %d, played once", seq->id,
                    seq->loopStart, (int)(end - start));
        once = true;
    }
    if (once) {
        slot->time = seq->end;
        // The step that reaches the end still reports its last stretch and returns true. The step
        // after it finds the slot at the end and returns false without windows, so the final
        // events fire once.
        if (old >= end)
            return false;
        windows->count = 1;
        windows->a[0] = (int32_t)old;
        windows->b[0] = seq->end;
        return true;
    }
    const int64_t length = end - e;
    // With start 1000, end 5000 and loopStart 1000, e is 2000 and the length 3000. A step of 1000
    // from 4500 gives 5500, which wraps to 2000 + 3500 % 3000 = 2500, and the windows are [4500,
    // 5000) and [2000, 2500).
    if (t >= end)
        t = e + (t - e) % length;
    else if (t < e)
        t = end - (end - t) % length;
    slot->time = (int32_t)t;
    windows->count = 2;
    windows->a[0] = (int32_t)old;
    windows->b[0] = seq->end;
    windows->a[1] = (int32_t)e;
    windows->b[1] = (int32_t)t;
    return true;
}

float ModelSeqAdvance(CModel* m, int32_t step) {
    if (!m->m_seqA.sequence)
        return 0.0f;
    if (AdvanceSlot(m, &m->m_seqA, step))
        MarkChanged(m);

    float weight = 0.0f;
    bool seam = true;
    if (m->m_state & MODEL_STATE_TIMED_BLEND) {
        m->m_blendElapsed += step;
        // While the timed blend runs, slot B advances too and its own events fire. Once the total
        // is reached, the state bit is cleared and slot A stands alone, already open to the seam
        // in this same step.
        if (m->m_blendElapsed > 0 && m->m_blendElapsed < m->m_blendTotal) {
            weight = ModelSeqRamp(m) * m->m_blendRatio;
            AdvanceSlot(m, &m->m_seqB, step);
            MarkChanged(m);              // the weight moves with the ramps
            // Slot B is taken, and the seam below would overwrite it.
            seam = false;
        } else {
            m->m_blendElapsed = 0;
            m->m_blendTotal = 0;
            m->m_state &= ~MODEL_STATE_TIMED_BLEND;
        }
    } else if (m->m_blendTotal) {
        m->m_blendElapsed += step;
        if (m->m_blendElapsed > 0 && m->m_blendElapsed < m->m_blendTotal) {
            weight = ModelSeqRamp(m) * m->m_blendRatio;
            AdvanceSlot(m, &m->m_seqB, step);
            MarkChanged(m);
        } else {
            m->m_blendTotal = 0;
            m->m_blendElapsed = 0;
        }
        // Holds on the step that ends the cross-fade as well, so the seam can first apply on the
        // following step.
        seam = false;
    }

    const MdlSequence* seq = m->m_seqA.sequence;
    const int64_t start = seq->start, end = seq->end;
    // The seam is for sequences that loop from their very start, as the end pose then meets the
    // start pose. The length must exceed both halves together so that they cannot overlap.
    if (seam && !(m->m_seqA.flags & (MODEL_SEQ_NO_CROSSFADE | MODEL_SEQ_ONCE)) && !seq->loopStart &&
        end - start > MODEL_SEQ_SEAM_UNITS) {
        const int64_t t = m->m_seqA.time;
        const int64_t half = MODEL_SEQ_SEAM_UNITS / 2;
        if (t - start < half) {
            m->m_seqB = {m->m_seqA.flags, seq->end, seq};
            m->m_blendRatio = 0;
            // Slot B is parked on the end pose and its weight falls from 0.5 at the start to 0.25
            // after 5000 units and 0 at 10000. The branch below mirrors this before the end. On
            // both sides of the wrap the pose is therefore an equal mix of start and end, and
            // nothing jumps.
            weight = 0.5f - (float)(t - start) / (float)MODEL_SEQ_SEAM_UNITS;
        } else if (end - t < half) {
            m->m_seqB = {m->m_seqA.flags, seq->start, seq};
            m->m_blendRatio = 0;
            weight = 0.5f - (float)(end - t) / (float)MODEL_SEQ_SEAM_UNITS;
        }
    }

    // Deformers: entries that no longer move are dropped.  A deformer has
    // one entry per bone; its events fire once, with its first entry.
    for (unsigned i = 0; i < m->m_deformers.Count();) {
        const ModelDeformer& d = m->m_deformers.Ptr()[i];
        bool fired = false;
        // Looks for an earlier entry of the same sequence, which would already have fired these
        // events. Removing entries in this loop does not upset the test: a step that returns false
        // reports no windows, so the entry that moves up has nothing to fire twice.
        for (unsigned j = 0; j < i && !fired; ++j)
            fired = m->m_deformers.Ptr()[j].sequence == d.sequence;
        ModelSeqSlot slot = {d.flags, d.time, d.sequence};
        ModelSeqWindows w;
        bool moving = ModelSeqSlotStep(&slot, step, &w);
        m->m_deformers.Ptr()[i].time = slot.time;
        if (!fired && slot.sequence)
            FireWindows(m, slot.sequence, w);
        MarkChanged(m);
        // After a removal the index stays, because another entry now stands at i.
        if (moving)
            ++i;
        else
            m->m_deformers.RemoveAt(i);
    }
    return weight;
}

// ---- playing ----

void ModelPlaySequence(HModel model, uint32_t id, uint32_t flags) {
    CModel* m = ModelResolve(model);
    if (!m)
        return;
    ModelSeqPlay(m, ModelSeqFind(m, id), flags);
}

// Plays exactly the given record. This is the way to reach the later ones of several records
// sharing an id, since a lookup by id finds the first.
void ModelPlaySequenceIndex(HModel model, uint32_t seqIndex, uint32_t flags) {
    CModel* m = ModelResolve(model);
    if (!m || !HasSequences(m->m_skel))
        return;
    if (!(seqIndex < m->m_skel->m_sequenceCount)) {
        AssertFail("seqIndex < m_skel->m_seqCount", __FILE__, __LINE__);
        return;
    }
    ModelSeqPlay(m, &m->m_skel->m_sequences[seqIndex], flags);
}

// Lays a sequence over the running one: slot B gets the record and slot A keeps playing. The blend
// fields are overwritten, so a cross-fade in progress ends here, while a timed blend in progress
// makes the call return without effect.
void ModelPlaySequenceTimed(HModel model, uint32_t seqIndex, float startOffset, float blendTime, float rampInTime,
                            float rampOutTime, float blendRatio) {
    CModel* m = ModelResolve(model);
    if (!m)
        return;
    if (!(blendRatio > 0 && blendRatio <= 1.0f)) {
        AssertFail("blendRatio > 0 && blendRatio <= 1.0f", __FILE__, __LINE__);
        return;
    }
    // The ramps must fit into the blend, or the rise and the fall would overlap. The negated form
    // also rejects NaN, as does the ratio test above.
    if (!(rampInTime + rampOutTime <= blendTime)) {
        AssertFail("rampInTime+rampOutTime<=blendTime", __FILE__, __LINE__);
        return;
    }
    if (!HasSequences(m->m_skel) || (m->m_state & MODEL_STATE_TIMED_BLEND))
        return;
    if (!(seqIndex < m->m_skel->m_sequenceCount)) {
        AssertFail("seqIndex < m_skel->m_seqCount", __FILE__, __LINE__);
        return;
    }
    const MdlSequence* seq = &m->m_skel->m_sequences[seqIndex];
    m->m_blendTotal = ToUnits(blendTime);
    m->m_blendRatio = blendRatio;
    m->m_blendElapsed = 0;
    m->m_blendRampIn = ToUnits(rampInTime);
    m->m_blendRampOut = ToUnits(rampOutTime);
    // Added in 64 bits so that a late start cannot overflow, then held to the sequence's end. An
    // offset of 0.5 s adds 50000 units.
    int64_t time = (int64_t)seq->start + ToUnits(startOffset);
    m->m_seqB = {0, (int32_t)std::min<int64_t>(time, seq->end), seq};
    m->m_state |= MODEL_STATE_TIMED_BLEND;
    MarkChanged(m);
    ChildrenFollow(m, seq->id);
}

void ModelPlaySequenceBlend(HModel model, uint32_t id, float weight, uint32_t flags) {
    CModel* m = ModelResolve(model);
    if (!m)
        return;
    // Deformers take an exact id only. The fallback table and record 0 are not used, as they would
    // move other bones than the ones asked for.
    const MdlSequence* seq = FindExact(m->m_skel, id);
    if (!seq) {
        LogWithName(0, m, "model %S has no deformers for sequence 0x%x", id, nullptr);
        return;
    }
    DeformerStart(m, seq, 0, weight, flags);
}

// Moves the deformers of the sequence; slots A and B are not touched, and no events fire for the
// time skipped. With start 20000 and end 60000, a fraction of 0.25 sets 30000.
void ModelSetSequenceTime(HModel model, uint32_t id, float fraction) {
    CModel* m = ModelResolve(model);
    if (!m)
        return;
    const MdlSequence* seq = FindExact(m->m_skel, id);
    if (!seq)
        return;
    if (!(fraction > 0.0f))
        fraction = 0.0f;
    else if (fraction > 1.0f)
        fraction = 1.0f;
    int64_t time = (int64_t)seq->start + (int64_t)(fraction * (float)((int64_t)seq->end - seq->start));
    for (ModelDeformer& d : m->m_deformers)
        if (d.sequence == seq) {
            d.time = (int32_t)time;
            MarkChanged(m);
        }
}

// Drops every deformer entry of the sequence at once, without a fade. A main sequence with the
// same id plays on.
void ModelStopSequence(HModel model, uint32_t id) {
    CModel* m = ModelResolve(model);
    if (!m)
        return;
    const MdlSequence* seq = FindExact(m->m_skel, id);
    if (!seq)
        return;
    for (unsigned i = 0; i < m->m_deformers.Count();) {
        if (m->m_deformers.Ptr()[i].sequence == seq) {
            m->m_deformers.RemoveAt(i);
            MarkChanged(m);
        } else {
            ++i;
        }
    }
}

// ---- queries ----

void ModelGetSequenceRange(HModel model, uint32_t id, uint32_t* count, uint32_t* firstIndex) {
    CModel* m = ModelResolve(model);
    if (!count) {
        AssertFail("seqCount", __FILE__, __LINE__);
        return;
    }
    if (!firstIndex) {
        AssertFail("seqStartIndex", __FILE__, __LINE__);
        return;
    }
    *count = 0;
    *firstIndex = 0;
    if (!m || !HasSequences(m->m_skel))
        return;
    const ModelSkeleton* skel = m->m_skel;
    // The index is written even when nothing matches: for ids 3, 5, 5, 9 a query for 5 gives index
    // 1 and count 2, a query for 7 gives index 3 and count 0. Test the count before using the
    // index.
    unsigned i = LowerBound(skel, id);
    *firstIndex = i;
    while (i < skel->m_sequenceCount && skel->m_sequences[i].id == id) {
        ++*count;
        ++i;
    }
}

void ModelQuerySequence(HModel model, uint32_t seqIndex, ModelSequenceInfo* data) {
    CModel* m = ModelResolve(model);
    if (!data) {
        AssertFail("data", __FILE__, __LINE__);
        return;
    }
    *data = {};
    if (!m || !HasSequences(m->m_skel))
        return;
    const ModelSkeleton* skel = m->m_skel;
    if (seqIndex >= skel->m_sequenceCount) {
        wchar_t* name = FileNameFromPath(skel->m_name);
        LogMsg(LOG_SEVERITY_WARNING, "Attempt to query invalid sequence %d on model %S", (int)seqIndex,
               name ? name : skel->m_name);
        MemFree(name);
        // A bad index is answered with record 0 after the warning, so the caller still gets filled
        // data; the id in it shows which record was described.
        seqIndex = 0;
    }
    const MdlSequence& s = skel->m_sequences[seqIndex];
    data->id = s.id;
    data->duration = (float)((int64_t)s.end - s.start) * 0.00001f;
    data->value = s.value;
}

const ModelSequenceEvent* ModelGetSequenceEvents(HModel model, uint32_t seqIndex, uint32_t* count) {
    // One buffer serves all models, so a call for another model also overwrites the previous
    // result.
    static TArray<ModelSequenceEvent> s_events(16);
    CModel* m = ModelResolve(model);
    if (!count) {
        AssertFail("count", __FILE__, __LINE__);
        return nullptr;
    }
    *count = 0;
    const ModelSkeleton* skel = m ? m->m_skel : nullptr;
    if (!HasSequences(skel) || seqIndex >= skel->m_sequenceCount)
        return nullptr;
    const MdlSequence& s = skel->m_sequences[seqIndex];
    s_events.SetCount(0);
    // Kinds and times lie in two parallel arrays and are paired here. The event range comes from
    // the record, so it is also held to the skeleton's event count.
    for (unsigned i = s.firstEvent; i < s.endEvent && i < skel->m_eventCount; ++i)
        s_events.Add({skel->m_eventKinds[i], skel->m_eventTimes[i]});
    *count = s_events.Count();
    return *count ? s_events.Ptr() : nullptr;
}

void ModelGetSequenceIds(HModel model, TArray<uint32_t>* sequenceArray) {
    CModel* m = ModelResolve(model);
    if (!sequenceArray) {
        AssertFail("sequenceArray", __FILE__, __LINE__);
        return;
    }
    if (!m || !HasSequences(m->m_skel))
        return;
    // Ids are appended in record order without clearing the array first, and an id shared by
    // several records appears once for each.
    for (unsigned i = 0; i < m->m_skel->m_sequenceCount; ++i)
        sequenceArray->Add(m->m_skel->m_sequences[i].id);
}

void ModelSetFallbackSequences(uint32_t count, const uint32_t (*pairs)[2]) {
    if (s_fallback) {
        AssertFail("!s_fallback", __FILE__, __LINE__);
        return;
    }
    s_fallback = new Fallback;
    s_fallback->table.Init();
    // The table links the nodes where they stand, so the array is allocated in full beforehand and
    // must not move. A count of 0 still allocates one node and leaves the table empty.
    s_fallback->nodes = new FallbackNode[count ? count : 1];
    for (uint32_t i = 0; i < count; ++i) {
        FallbackNode* n = &s_fallback->nodes[i];
        n->SetValue(pairs[i][0]);
        n->replacement = pairs[i][1];
        s_fallback->table.Add(n);
    }
    atexit(FallbackDestroy);
}
