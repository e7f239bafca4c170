// Animation choice for the character views: stanced sequence ids, per
// model-file animation sets with their choice caches, sequence fallbacks,
// variants, events, durations and action points.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "base/rtl/list.h"
#include "base/rtl/mathutil.h"
#include "engine/model/mdlapi.h"

enum : unsigned {
    AV_STANCE_COUNT = 12,
    CHAR_ANIMATIONS = 63,
    AV_ANIM_NONE = 63,          // "no previous animation" of AvAnimStateMasks
    SEQ_FALLBACKS = 2,
    AV_SEQ_FALLBACK_ROWS = 57,
    AV_SEQ_SPECIAL_COUNT = 6,
};

// Sequence ids that are never found in a model.
static const uint32_t AV_SEQ_NONE = 0xFFFFFFFFu;         // -1

struct AvStance {
    char letter;
    uint8_t preferences[8];      // stance indexes, the stance itself first
};
extern const AvStance AV_STANCES[AV_STANCE_COUNT];

// A character animation: words 0-7 (sequence A, sequence B, word 2, word 3,
// set mask, set mask 2, word 6, word 7).
struct AvCharAnimation {
    uint32_t seqA;
    uint32_t seqB;
    uint32_t word2;
    uint32_t word3;
    uint32_t setMask;
    uint32_t setMask2;
    uint32_t word6;
    uint32_t word7;
};
extern const AvCharAnimation AV_CHAR_ANIMATIONS[CHAR_ANIMATIONS];

struct AvSeqFallbackRow {
    uint32_t sequence;
    uint32_t fallback[SEQ_FALLBACKS];
    uint32_t aliasTarget;
};
extern const AvSeqFallbackRow AV_SEQ_FALLBACK_TABLE[AV_SEQ_FALLBACK_ROWS];
extern const uint32_t AV_SEQ_SPECIAL[AV_SEQ_SPECIAL_COUNT];   // ascending

// The stanced variant of base id b for stance letter c (u32 arithmetic).
uint32_t AvSeqAlias(uint32_t baseId, char letter);

// The animation set of one model file, shared by every view of a model of
// that file.
class AvAnimSet : public CRefObject {
public:
    struct Entry {
        uint32_t id;
        uint32_t firstIndex;
        uint32_t count;
    };
    // Choice cache: 0 not computed, CHOICE_NOTHING nothing found,
    // else data entry index + 1.
    enum : uint32_t { CHOICE_NOTHING = 0xFFFFFFFFu };

    AvAnimSet();
    ~AvAnimSet() override;

    wchar_t m_name[260];
    uint32_t m_choice[AV_STANCE_COUNT * CHAR_ANIMATIONS];
    TArray<Entry> m_dataArray;
    TArray<uint32_t> m_specialArray;
    TArray<uint32_t> m_attachKeys;
    TLink<AvAnimSet> m_cacheLink;       // all sets of the cache
    TLink<AvAnimSet> m_idleLink;        // sets no view uses
    unsigned m_releaseTime;

    // The data entry of a sequence id, or -1.
    int FindEntry(uint32_t id) const;
};

void AvAnimCacheInitialize();
// The set of the model's file (built on first use), with one more
// reference; null for a null model.
AvAnimSet* AvAnimCacheGet(HModel model, bool special);
// The same for a file name and its model's sequence ids (in sequence order,
// equal ids together, ascending) and sorted attachment point keys.
AvAnimSet* AvAnimCacheGetNamed(const wchar_t* fileName, const TArray<uint32_t>& sequenceIds,
                               const TArray<uint32_t>& attachKeys, bool special);
void AvAnimCacheRelease(AvAnimSet* set);
// Destroys the idle sets.
void AvAnimCacheShutdown();
// Number of sets alive and of idle ones.
unsigned AvAnimCacheCount();
unsigned AvAnimCacheIdleCount();

// The sequence of the model for an animation in a stance: true with its id
// and index, else false with -1 and 0.
bool AvAnimChoose(AvAnimSet* set, unsigned stance, unsigned animation, uint32_t* sequenceId, uint32_t* sequenceIndex);
bool AvAnimFindStanceSequence(AvAnimSet* set, unsigned stance, uint32_t baseId, uint32_t* sequenceIndex);
bool AvAnimHasAttachPoint(AvAnimSet* set, uint32_t key);
uint32_t AvAnimRandomSpecial(AvAnimSet* set);
void AvAnimStateMasks(unsigned previous, unsigned animation, uint32_t* setMask, uint32_t* clearMask);

// Attempt 0 the id itself, 1 and 2 its fallbacks (-1 when none).
uint32_t AvSeqFallback(uint32_t id, unsigned attempt);
// The list of stanced aliases of the fallback rows handed to the model
// system.
void AvSeqRegisterAliases();
uint32_t AvSeqPickVariant(HModel model, uint32_t id, unsigned variant);
float AvSeqEventTime(HModel model, uint32_t sequenceIndex, uint32_t eventKey);
float AvSeqDuration(HModel model, uint32_t sequenceIndex);

bool AvUtilGetActionPoint(HModel model, uint32_t key, MathVec3* point);
bool AvUtilGetActionPoints(HModel model, uint32_t key, unsigned count, MathVec3* points);
// Frees the action-point scratch (the layer's shutdown).
void AvUtilShutdown();

void AvAngleWrap(float* angle);
// The upright cylinder of radius r and height h standing at foot (z down)
// against the ray o + t d: true with *distance lowered to the entry.
bool AvRayCylinder(const MathVec3& foot, float radius, float height, const MathVec3& origin, const MathVec3& dir,
                   float* distance);
