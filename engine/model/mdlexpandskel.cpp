// Expansion of a model file's skeleton section (3001 -> 4001).
//
// The stored section holds the cylinders, then the sections its flags name
// in their stored order; the expanded chunk puts the counts in an 88-byte
// header and the sections in the order the loader walks them.  Key times
// and rotations are decoded, sequences widened to their 23-byte form with a
// lineage index, and the skeletons of the model's lineage files lend their
// sequences on the way.
#include "engine/model/mdldecomp.h"
#include <windows.h>
#include <string.h>
#include "base/rtl/log.h"
#include "engine/model/mdlchunk.h"
#include "engine/model/mdldecompint.h"
#include "engine/model/mdllineage.h"

using namespace MdlDecomp;

namespace {

enum : unsigned {
    STORED_HEADER_BYTES = MDL_SKELETON_STORED_HEADER_BYTES,
    HEADER_BYTES = MDL_SKELETON_HEADER_BYTES,
    CYLINDER_BYTES = 16,
    ATTACHMENT_BYTES = 24,
    STORED_SEQUENCE_BYTES = 22,
    EXPANDSKEL_SEQUENCE_BYTES = 23,
    WIDE_SOUND_EVENT_BYTES = MDL_STORED_SOUND_EVENT_WIDE_BYTES,
    GROWTH = 256,
    // stored header words
    H_SECTION_FLAGS = 0x08,
    H_SKEL_SIGNATURE = 0x0c,
    H_VIS_SIGNATURE = 0x10,
    H_CYLINDER_COUNT = 0x14,
    H_SEQUENCE_COUNT = 0x18,
    H_CLASS_FLAGS = 0x1c,
    // expanded header fields
    H_BONE_COUNT = 0x2c,
    H_BONE_WORD = 0x30,
    H_ATTACHMENT_COUNT = 0x34,
    H_VIS_TRACK_COUNT = 0x38,
    H_EVENT_COUNT = 0x3c,           // 16-bit
    H_SPAWN_COUNT = 0x3e,           // 16-bit
    H_TEX_ANIM_COUNT = 0x48,
    H_TEX_ANIM_WORD = 0x4c,
    H_COLOR_TRACK_COUNT = 0x50,     // 16-bit
    H_DEFORMER_COUNT = 0x52,        // 16-bit
    H_COLOR2_TRACK_COUNT = 0x54,    // 8-bit from here on
    H_FLOAT_TRACK_COUNT = 0x55,
    H_BYTE_TRACK_COUNT = 0x56,
    H_VEC4_TRACK_COUNT = 0x57,
};

// One section copied as it stands (count dropped), with its count.
struct Section {
    TArray<uint8_t> bytes{GROWTH};
    uint32_t count = 0;
};

// Everything read from the stored sections before the expanded chunk is
// written in its own order.
struct SkeletonParts {
    TArray<uint8_t> boneHeads{GROWTH}, boneKeys{GROWTH};
    uint32_t boneCount = 0, boneWord = 0;
    Section events;                     // n times, then n kinds
    TArray<uint8_t> sequences{GROWTH};  // 23-byte records, lineage index 0
    uint32_t sequenceCount = 0;
    Section deformers;
    TArray<uint8_t> soundRecords{GROWTH}, keyedSounds{GROWTH};
    uint32_t soundCount = 0, keyedCount = 0;
    Section colorTracks;
    TArray<uint8_t> texHeads{GROWTH}, texKeys{GROWTH};
    uint32_t texCount = 0, texWord = 0;
    Section floatTracks, byteTracks, vec4Tracks;
    TArray<uint8_t> spawns{GROWTH};
    uint32_t spawnCount = 0;
    Section visTracks, color2Tracks;
};

bool TakeU32(const uint8_t** cursor, const uint8_t* end, uint32_t* value) {
    if (end - *cursor < 4)
        return false;
    *value = ReadU32(*cursor);
    *cursor += 4;
    return true;
}

bool Copy(const uint8_t** cursor, const uint8_t* end, uint64_t bytes, TArray<uint8_t>* out) {
    if (bytes > (uint64_t)(end - *cursor))
        return false;
    out->Append(*cursor, (unsigned)bytes);
    *cursor += bytes;
    return true;
}

// n tracks of {head of headBytes bytes with its key count at keyOffset,
// then perKey bytes a key}, copied whole.  Every track takes its head, so a
// count the bytes cannot hold fails before the loop runs long.
bool CopyTracks(const uint8_t** cursor, const uint8_t* end, unsigned headBytes, unsigned keyOffset, unsigned perKey,
                Section* out) {
    uint32_t n;
    if (!TakeU32(cursor, end, &n) || (uint64_t)n * headBytes > (uint64_t)(end - *cursor))
        return false;
    for (uint32_t i = 0; i < n; ++i) {
        uint64_t keys = ReadU32(*cursor + keyOffset);
        if (!Copy(cursor, end, headBytes + keys * perKey, &out->bytes))
            return false;
    }
    out->count = n;
    return true;
}

// Event marks: n, n times, n kind bytes.
bool ReadEvents(const uint8_t** cursor, const uint8_t* end, Section* out) {
    uint32_t n;
    if (!TakeU32(cursor, end, &n) || !Copy(cursor, end, (uint64_t)n * 5, &out->bytes))
        return false;
    out->count = n;
    return true;
}

// The stored 22-byte sequences widened to 23 bytes: lineage index 0 in
// front, value and loop start swapped.
bool ReadSequences(const uint8_t** cursor, const uint8_t* end, uint32_t n, SkeletonParts* parts) {
    if (!n || (uint64_t)n * STORED_SEQUENCE_BYTES > (uint64_t)(end - *cursor))
        return false;
    uint8_t* dest = parts->sequences.Grow(n * EXPANDSKEL_SEQUENCE_BYTES);
    if (!dest)
        return false;
    for (uint32_t i = 0; i < n; ++i, dest += EXPANDSKEL_SEQUENCE_BYTES, *cursor += STORED_SEQUENCE_BYTES) {
        const uint8_t* s = *cursor;
        dest[0] = 0;
        memcpy(dest + 1, s, 14);            // id, start, end, first event, end event
        memcpy(dest + 15, s + 18, 4);       // loop start
        memcpy(dest + 19, s + 14, 4);       // value
    }
    parts->sequenceCount = n;
    return true;
}

// Deformers: n (non-zero), n records {word, sequence id, sub key, m, m bones}.
bool ReadDeformers(const uint8_t** cursor, const uint8_t* end, Section* out) {
    uint32_t n;
    if (!TakeU32(cursor, end, &n) || !n || (uint64_t)n * 16 > (uint64_t)(end - *cursor))
        return false;
    for (uint32_t i = 0; i < n; ++i) {
        uint64_t bones = ReadU32(*cursor + 12);
        if (!Copy(cursor, end, 16 + bones * 4, &out->bytes))
            return false;
    }
    out->count = n;
    return true;
}

// The stored sections after the attachment points, in their stored order.
bool ReadSections(const uint8_t** cursor, const uint8_t* end, uint32_t flags, uint32_t sequenceCount,
                  SkeletonParts* p) {
    if ((flags & MDL_SKEL_FLAG_BONES) &&
        !MdlExpandBoneTracks(cursor, end, &p->boneHeads, &p->boneKeys, &p->boneCount, &p->boneWord))
        return false;
    if ((flags & MDL_SKEL_FLAG_EVENTS) && !ReadEvents(cursor, end, &p->events))
        return false;
    if (!ReadSequences(cursor, end, sequenceCount, p))
        return false;
    if ((flags & MDL_SKEL_FLAG_DEFORMERS) && !ReadDeformers(cursor, end, &p->deformers))
        return false;
    if ((flags & MDL_SKEL_FLAG_SOUNDS) &&
        !MdlExpandSoundEvents(cursor, end, &p->soundRecords, &p->keyedSounds, &p->soundCount, &p->keyedCount))
        return false;
    if ((flags & MDL_SKEL_FLAG_COLOR_TRACKS) && !CopyTracks(cursor, end, 8, 4, 8, &p->colorTracks))
        return false;
    if ((flags & MDL_SKEL_FLAG_TEX_ANIMS) &&
        !MdlExpandTextureAnims(cursor, end, &p->texHeads, &p->texKeys, &p->texCount, &p->texWord))
        return false;
    if ((flags & MDL_SKEL_FLAG_FLOAT_TRACKS) && !CopyTracks(cursor, end, 8, 4, 8, &p->floatTracks))
        return false;
    if ((flags & MDL_SKEL_FLAG_BYTE_TRACKS) && !CopyTracks(cursor, end, 8, 4, 5, &p->byteTracks))
        return false;
    if ((flags & MDL_SKEL_FLAG_VEC4_TRACKS) && !CopyTracks(cursor, end, 8, 4, 20, &p->vec4Tracks))
        return false;
    if ((flags & MDL_SKEL_FLAG_SPAWNS) && !MdlExpandSpawnEvents(cursor, end, &p->spawns, &p->spawnCount))
        return false;
    if ((flags & MDL_SKEL_FLAG_VIS_TRACKS) && !CopyTracks(cursor, end, 12, 4, 4, &p->visTracks))
        return false;
    if ((flags & MDL_SKEL_FLAG_COLOR2_TRACKS) && !CopyTracks(cursor, end, 8, 4, 8, &p->color2Tracks))
        return false;
    return true;
}

// The expanded header keeps some counts in 16 or 8 bits: a stored file
// whose count does not fit is refused rather than cut to the low bits.
bool CountsFit(const SkeletonParts& p) {
    struct Narrow {
        uint32_t count, limit;
        const char* what;
    };
    const Narrow fields[] = {
        {p.spawnCount, 0xFFFF, "spawn events"},          {p.colorTracks.count, 0xFFFF, "colour tracks"},
        {p.deformers.count, 0xFFFF, "deformers"},        {p.color2Tracks.count, 0xFF, "second colour tracks"},
        {p.floatTracks.count, 0xFF, "float tracks"},     {p.byteTracks.count, 0xFF, "byte tracks"},
        {p.vec4Tracks.count, 0xFF, "four-float tracks"}, {p.events.count, 0xFFFF, "event marks"},
    };
    for (const Narrow& f : fields) {
        if (f.count > f.limit) {
            LogMsg(LOG_SEVERITY_WARNING, "MdlBloat: skeleton has %u %s, more than its header holds", f.count,
                   f.what);
            return false;
        }
    }
    return true;
}

void Put16(uint8_t* p, uint32_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
    p[2] = (uint8_t)(v >> 16);
    p[3] = (uint8_t)(v >> 24);
}

void AppendArray(TArray<uint8_t>* out, const TArray<uint8_t>& bytes) {
    out->Append(bytes.Ptr(), bytes.Count());
}

// The stored sound events (widened to 21 bytes) as records.
void ParseSoundEvents(const SkeletonParts& p, TArray<MdlStoredSoundEvent>* events) {
    MdlReader in(p.soundRecords.Ptr(), p.soundRecords.Count());
    for (uint32_t i = 0; i < p.soundCount; ++i) {
        MdlStoredSoundEvent e;
        MdlStoredSoundEventRead(in, true, &e);
        if (in.Failed())
            break;
        events->Add(e);
    }
}

} // namespace

bool MdlExpandSkeleton(const ChunkPass& pass, const wchar_t* modelFileName, uint32_t* classFlags,
                       TArray<uint8_t>* cylinders, unsigned* combinedCount, TArray<uint8_t>* lineageNames) {
    *classFlags = 0;
    *combinedCount = 0;
    if (pass.bytes <= 4)
        return true;
    if (pass.bytes < STORED_HEADER_BYTES)
        return false;
    const uint8_t* cursor = pass.data;
    const uint8_t* end = pass.data + pass.bytes;
    *classFlags = ReadU32(cursor + H_CLASS_FLAGS);
    const uint32_t flags = ReadU32(cursor + H_SECTION_FLAGS);
    const uint32_t sequenceCount = ReadU32(cursor + H_SEQUENCE_COUNT);
    TArray<uint8_t>* out = pass.out;
    out->Append(cursor, STORED_HEADER_BYTES);
    out->GrowZero(HEADER_BYTES - STORED_HEADER_BYTES);
    cursor += STORED_HEADER_BYTES;

    // The cylinders reach the collision file whatever becomes of the rest.
    uint64_t cylinderBytes = (uint64_t)ReadU32(pass.data + H_CYLINDER_COUNT) * CYLINDER_BYTES;
    if (cylinderBytes > (uint64_t)(end - cursor))
        return false;
    cylinders->Append(cursor, (unsigned)cylinderBytes);
    if (!Copy(&cursor, end, cylinderBytes, out))
        return false;

    uint32_t attachmentCount = 0;
    if (flags & MDL_SKEL_FLAG_ATTACHMENTS) {
        if (!TakeU32(&cursor, end, &attachmentCount) ||
            !Copy(&cursor, end, (uint64_t)attachmentCount * ATTACHMENT_BYTES, out))
            return false;
    }

    SkeletonParts p;
    if (!ReadSections(&cursor, end, flags, sequenceCount, &p) || cursor != end || !CountsFit(p))
        return false;
    TArray<MdlStoredSoundEvent> soundEvents;
    ParseSoundEvents(p, &soundEvents);

    // The model's own record, then the lineage files that fit its skeleton.
    TArray<MdlLineageRecord*> records;
    MdlLineageRecord* own = MdlLineageRecordCreate();
    own->index = 0;
    own->header = out->Ptr();
    own->boneHeads = p.boneHeads.Ptr();
    own->eventMarks = p.events.bytes.Ptr();
    own->eventCount = p.events.count;
    own->sequences = p.sequences.Ptr();
    own->sequenceCount = p.sequenceCount;
    records.Add(own);
    MdlCombineLineage(modelFileName, modelFileName, pass.source, ReadU32(pass.data + H_SKEL_SIGNATURE),
                      ReadU32(pass.data + H_VIS_SIGNATURE), p.boneCount, &records, combinedCount, lineageNames);

    // The combined lists are made while the lineage files are still open
    // (their sequences and marks are read in place).
    uint32_t eventCount = p.events.count, writtenSequences = p.sequenceCount;
    TArray<uint8_t> combinedSequences(GROWTH), combinedEvents(GROWTH);
    TArray<MdlSequenceEntry> entries;
    bool combined = records.Count() > 1 && MdlCombineSequences(records, &entries) != 0;
    if (combined) {
        writtenSequences = MdlWriteCombinedSequences(entries, &combinedSequences);
        eventCount = MdlWriteCombinedEvents(entries, &combinedEvents);
    } else if (*combinedCount) {
        // Nothing to combine after all (logged): the model keeps its own
        // sequences and names no lineage files.
        *combinedCount = 0;
        lineageNames->Truncate(0);
    }
    MdlReleaseLineage(&records);

    AppendArray(out, p.boneHeads);
    AppendArray(out, p.boneKeys);
    AppendArray(out, p.visTracks.bytes);
    AppendArray(out, combined ? combinedEvents : p.events.bytes);
    AppendArray(out, combined ? combinedSequences : p.sequences);
    AppendArray(out, p.deformers.bytes);
    MdlResolveSoundEvents(modelFileName, writtenSequences, combined ? combinedSequences.Ptr() : p.sequences.Ptr(),
                          EXPANDSKEL_SEQUENCE_BYTES, soundEvents.Ptr(), soundEvents.Count(), p.keyedSounds.Ptr(), p.keyedCount,
                          out);

    AppendArray(out, p.texHeads);
    AppendArray(out, p.texKeys);
    AppendArray(out, p.colorTracks.bytes);
    AppendArray(out, p.color2Tracks.bytes);
    AppendArray(out, p.floatTracks.bytes);
    AppendArray(out, p.byteTracks.bytes);
    AppendArray(out, p.vec4Tracks.bytes);
    AppendArray(out, p.spawns);

    uint8_t* h = out->Ptr();
    if (!h || out->Count() < HEADER_BYTES)
        return false;
    if (combined)
        Put32(h + H_SEQUENCE_COUNT, writtenSequences);
    Put32(h + H_BONE_COUNT, p.boneCount);
    Put32(h + H_BONE_WORD, p.boneWord);
    Put32(h + H_ATTACHMENT_COUNT, attachmentCount);
    Put32(h + H_VIS_TRACK_COUNT, p.visTracks.count);
    Put16(h + H_EVENT_COUNT, eventCount);
    Put16(h + H_SPAWN_COUNT, p.spawnCount);
    Put32(h + H_TEX_ANIM_COUNT, p.texCount);
    Put32(h + H_TEX_ANIM_WORD, p.texWord);
    Put16(h + H_COLOR_TRACK_COUNT, p.colorTracks.count);
    Put16(h + H_DEFORMER_COUNT, p.deformers.count);
    h[H_COLOR2_TRACK_COUNT] = (uint8_t)p.color2Tracks.count;
    h[H_FLOAT_TRACK_COUNT] = (uint8_t)p.floatTracks.count;
    h[H_BYTE_TRACK_COUNT] = (uint8_t)p.byteTracks.count;
    h[H_VEC4_TRACK_COUNT] = (uint8_t)p.vec4Tracks.count;
    return true;
}
