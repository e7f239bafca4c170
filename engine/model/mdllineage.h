// Skeleton lineage combination: while a model's skeleton is expanded, the
// model files named in its lineage list (chunk 3005) lend their sequences.
//
// MdlExpandSkeleton calls, in this order: MdlCombineLineage once for the
// model (the list holding the model's own record, index 0; combined count
// 0); when at least one lineage file was accepted, MdlCombineSequences,
// MdlWriteCombinedSequences and MdlWriteCombinedEvents; MdlResolveSoundEvents
// in every case; finally MdlReleaseLineage.  Chunk 4008 is written only when
// the combined count is not 0: 32-bit count, then the name bytes.
//
// Lineage files must already be expanded (their stream 2 present); their
// own lineage lists are read from their stored form.  A file that cannot be
// opened, is damaged, or does not fit the model's skeleton is skipped with
// its log lines; a skipped file never fails the expansion.  The walk visits
// each file once (a list naming itself or an ancestor ends) and accepts at
// most MDL_LINEAGE_MAX_FILES files.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/services/riff.h"
#include "engine/model/mdlchunk.h"

enum : unsigned {
    MDL_LINEAGE_MAX_FILES = 255,          // lineage indices stay below 256
    MDL_LINEAGE_MAX_SEQUENCES = 0xFFFF,   // sequences after a combination
    MDL_LINEAGE_MAX_VIS_KEYS = 0xFFFF,    // keys in a lineage file's visibility track
    MDL_SEQUENCE_DROPPED = 0xFFFFFFFF,    // id of a combination entry left out
    MDL_SOUND_EVENT_NO_SEQUENCE_INDEX = 0x10000,
};

// One skeleton taking part in a combination.  The model's own record (index
// 0) has no name, file or container: the caller points it into the chunk
// 4001 being built (header, eventMarks/eventCount, sequences/sequenceCount;
// boneHeads may stay null).  A lineage file's record points into its chunk
// 4001, read-locked until MdlReleaseLineage.
struct MdlLineageRecord {
    wchar_t* name;          // owned copy of the path; null for the model
    HFile file;
    const void* data;       // the file's read lock
    HRiff riff;             // container over data
    bool chunkLocked;       // chunk 4001 of riff is read-locked
    unsigned index;         // lineage index: 0 the model, then 1, 2, ...
    const uint8_t* header;      // 88-byte expanded skeleton header
    const uint8_t* boneHeads;   // bone count x 16 bytes
    const uint8_t* eventMarks;  // eventCount 32-bit times, then eventCount kind bytes
    unsigned eventCount;
    const uint8_t* sequences;   // sequenceCount 23-byte expanded sequences
    unsigned sequenceCount;
};

// Working record of a combination: one sequence of one skeleton.
struct MdlSequenceEntry {
    const MdlLineageRecord* record;
    uint32_t id;            // MDL_SEQUENCE_DROPPED: left out
    int32_t start, end, loopStart;
    float value;
    uint8_t firstEvent, endEvent;
};

// A zeroed record (MemAlloc); the list owns it once added.
MdlLineageRecord* MdlLineageRecordCreate();

// Walks the lineage list of one file (fileName, its container riff) depth
// first.  modelFileName: the top model's name, which the names of chunk
// 4008 are made relative to.  Each accepted file is appended to records
// (owned, freed by MdlReleaseLineage), counted in *combinedCount, and its
// 4008 name (UTF-16 with its terminator) appended to nameBytes.
void MdlCombineLineage(const wchar_t* fileName, const wchar_t* modelFileName, HRiff riff, uint32_t skelSignature,
                       uint32_t visSignature, uint32_t boneCount, TArray<MdlLineageRecord*>* records,
                       unsigned* combinedCount, TArray<uint8_t>* nameBytes);

// Opens a lineage file's expanded form and checks its chunk 4001 into
// record.  False (with log lines, record released) when it cannot be used.
bool MdlOpenLineageExpanded(const wchar_t* path, const wchar_t* modelFileName, MdlLineageRecord* record);
// Opens a lineage file's stored form as a container for the next level of
// the walk; the caller closes *riff, releases *data and closes *file.
bool MdlOpenLineageStored(const wchar_t* path, const wchar_t* modelFileName, HFile* file, HRiff* riff,
                          const void** data);
// Walks a lineage file's chunk 4001 (data to end) and records where its
// header, bone heads, event marks and sequences lie.  True only when every
// section fits and the walk ends exactly at end.
bool MdlCheckPartialSkeleton(const uint8_t* data, const uint8_t* end, MdlLineageRecord* record);

// Gathers the sequences of every record (those a lineage file took from its
// own lineage are skipped), sorts them by id then record, and marks every
// entry of an id that an earlier record also has as dropped.  Returns the
// kept count; 0 (with a log line) when nothing can be combined.
unsigned MdlCombineSequences(const TArray<MdlLineageRecord*>& records, TArray<MdlSequenceEntry>* entries);
// The kept entries as 23-byte sequences, with their events renumbered in
// the combined order; appended to sequenceBytes.  Returns the count written.
unsigned MdlWriteCombinedSequences(const TArray<MdlSequenceEntry>& entries, TArray<uint8_t>* sequenceBytes);
// The event marks of the kept entries in the same order: all 32-bit times,
// then all kind bytes, appended to eventBytes.  Returns the marks written.
unsigned MdlWriteCombinedEvents(const TArray<MdlSequenceEntry>& entries, TArray<uint8_t>* eventBytes);

// Matches the stored sound events to the final sequence table (sequences:
// sequenceCount records of sequenceBytes bytes each, 22 stored or 23
// expanded, sorted by id), drops those without a sequence (logged), sorts
// the rest by index then time and appends them with the keyed sounds (raw
// 12-byte records) to chunk4001, whose first 88 bytes are its header: the
// kept count and keyedCount go to header words 0x40 and 0x44.
void MdlResolveSoundEvents(const wchar_t* modelFileName, unsigned sequenceCount, const uint8_t* sequences,
                           unsigned sequenceBytes, const MdlStoredSoundEvent* events, unsigned eventCount,
                           const uint8_t* keyedSounds, unsigned keyedCount, TArray<uint8_t>* chunk4001);

// Releases every lineage record of the list (index 0 included) and empties it.
void MdlReleaseLineage(TArray<MdlLineageRecord*>* records);
