// Sequences, blending and deformers.
//
// A skeleton holds one animation time line; a sequence is a stretch
// [start, end) of it with an id (several records may share one id).  A
// model plays a main sequence in slot A and blends it with slot B during
// cross-fades, timed blends and the seam of a loop; deformers are further
// sequences that move only some bones, each with its own weight.  Every
// time here is in model-clock units (10 microseconds); seconds at the
// interface are multiplied by 100000 and truncated.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"
#include "engine/model/mdlapi.h"

struct MdlSequence;
struct ModelSkeleton;

enum : uint32_t {
    MODEL_SEQ_FROM_END = 0x1,        // start at the sequence end
    MODEL_SEQ_NO_CROSSFADE = 0x2,
    MODEL_SEQ_ONCE = 0x4,            // clamp at the end instead of looping
    MODEL_SEQ_FROZEN = 0x8,          // time does not advance
    MODEL_SEQ_KEEP_TIME = 0x10,      // replaying slot A's sequence keeps its time

    MODEL_SEQ_CROSSFADE_UNITS = 20000,   // 0.2 s
    MODEL_SEQ_SEAM_UNITS = 20000,        // the loop seam spans the last and first 0.1 s
};

// Query record of ModelQuerySequence.
struct ModelSequenceInfo {
    uint32_t id;
    float duration;                  // seconds
    float value;
};

// Event mark of a sequence: kind and time in seconds.
struct ModelSequenceEvent {
    uint32_t kind;
    float time;
};

// ---- playing ----
void ModelPlaySequence(HModel model, uint32_t id, uint32_t flags);
void ModelPlaySequenceIndex(HModel model, uint32_t seqIndex, uint32_t flags);
void ModelPlaySequenceTimed(HModel model, uint32_t seqIndex, float startOffset, float blendTime, float rampInTime,
                            float rampOutTime, float blendRatio);
// Deformers: a sequence that moves only its bones, weighted.
void ModelPlaySequenceBlend(HModel model, uint32_t id, float weight, uint32_t flags);
void ModelSetSequenceTime(HModel model, uint32_t id, float fraction);
void ModelStopSequence(HModel model, uint32_t id);

// ---- queries ----
// Index of the first record with the id and the number of records sharing
// it (0 when none).
void ModelGetSequenceRange(HModel model, uint32_t id, uint32_t* count, uint32_t* firstIndex);
void ModelQuerySequence(HModel model, uint32_t seqIndex, ModelSequenceInfo* data);
// The sequence's event marks (kinds and times, copied into a per-call
// buffer valid until the next call), or null and count 0.
const ModelSequenceEvent* ModelGetSequenceEvents(HModel model, uint32_t seqIndex, uint32_t* count);
void ModelGetSequenceIds(HModel model, TArray<uint32_t>* sequenceArray);

// Replacement ids for sequences a model lacks; set once.
void ModelSetFallbackSequences(uint32_t count, const uint32_t (*pairs)[2]);

// ---- inside the model system ----
// The record a model plays for an id: the first with the id, else the
// first with its fallback id, else record 0; null without sequences.
const MdlSequence* ModelSeqFind(const CModel* model, uint32_t id);
// The skeleton whose bones and tracks a sequence record animates: the
// model's own, or the lineage skeleton it names; null when missing.
ModelSkeleton* ModelSeqSkeleton(const CModel* model, const MdlSequence* seq);
// Plays a record in slot A (cross-fades, children follow).
void ModelSeqPlay(CModel* model, const MdlSequence* seq, uint32_t flags);

// The stretches of the time line one slot step passed: the events whose
// time lies in [a, b) fire.  A loop that wraps passes two.
struct ModelSeqWindows {
    unsigned count;
    int32_t a[2], b[2];              // time-line units
};
// Advances one slot by step, filling the windows passed; false when the
// slot no longer moves.
bool ModelSeqSlotStep(ModelSeqSlot* slot, int32_t step, ModelSeqWindows* windows);

// Advances slot A, the blend partner and the deformers by step and fires
// their events; returns the blend weight for the pose (0: slot A alone).
float ModelSeqAdvance(CModel* model, int32_t step);
// The trapezoid of the running blend (1 outside its ramps).
float ModelSeqRamp(const CModel* model);
