// Model file expansion.
//
// MdlBloat reads the stored form (chunks 3000-3009) and writes the expanded
// file (stream 2) and the collision file (stream 11), each serialised and
// written with one write; a type-5 file also gets its interface images
// (streams 1 and 12).  A chunk that fails to expand is left out of the
// output with a log line and a checksum of its stored bytes, and the rest of
// the file is still expanded.
//
// The geometry (3000) and skeleton (3001) sections have files of their own
// (mdlexpandgeo.cpp, mdlexpandskel.cpp).
#include "engine/model/mdldecomp.h"
#include <windows.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/services/riff.h"
#include "engine/model/mdlchunk.h"
#include "engine/model/mdldecompint.h"
#include "engine/services/meshreduce/meshreduce.h"

// Expands one stored model container into separate working streams, chunk by chunk, and holds the
// codecs those chunks use. MdlBloat drives a small state machine kept in this struct: the first
// call opens the files and containers, expands and writes them, and for a type-5 file a later call
// with the same work pointer writes the interface images and frees the struct. Each chunk goes
// through BeginPass, an expander and EndPass, sharing one ChunkPass that is refilled each time.
// The track and event expanders take a cursor into the stored bytes and advance it as they read.
// The source container lies over the caller's data, so that data must stay valid until the work is
// closed.
struct MdlBloatWork {
    unsigned type;                      // container type of the stored data, 2 or 5
    HRiff source;                       // over the caller's data, not copied
    HFile expandedFile;                 // stream 2
    HRiff expanded;
    TArray<uint8_t>* expandedBytes;
    HFile collisionFile;                // stream 11
    HRiff collision;
    TArray<uint8_t>* collisionBytes;
    wchar_t name[4];                    // archive pseudo-path of the file id
    bool failed;
};

namespace {

enum : unsigned {
    BLOAT_GROWTH = 256,
    FAILURE_CHECKSUM_START = 0xA20B56F5u,
};

// Mesh reduction keeps state of its own between calls, and downloads expand
// on the timer thread while the loader expands on the game thread: one
// expansion runs at a time.
CRITICAL_SECTION* BloatLock() {
    struct Section {
        CRITICAL_SECTION cs;
        Section() { InitializeCriticalSection(&cs); }
    };
    static Section section;
    return &section.cs;
}

// Scope guard: MdlBloat leaves through more than one return, and the destructor releases the
// section on each of them. Copying is disabled because a copy would leave the section twice for
// one entry.
class BloatLockHold {
public:
    BloatLockHold() { EnterCriticalSection(BloatLock()); }
    ~BloatLockHold() { LeaveCriticalSection(BloatLock()); }
    BloatLockHold(const BloatLockHold&) = delete;
    BloatLockHold& operator=(const BloatLockHold&) = delete;
};

} // namespace

namespace MdlDecomp {

// Opens the output chunk and then locks the stored one. An inId of 0 means that the output has no
// stored source. With no source or an absent chunk, data is null and bytes is forced to 0, so
// expanders can test bytes alone before reading. Pair each call with EndPass before the same
// ChunkPass is used again.
void BeginPass(ChunkPass* pass, HRiff source, unsigned inId, HRiff dest, unsigned outId) {
    pass->source = source;
    pass->dest = dest;
    pass->inId = inId;
    pass->outId = outId;
    pass->bytes = 0;
    pass->out = RiffChunkWriteBegin(dest, outId);
    pass->data = inId ? static_cast<const uint8_t*>(RiffChunkLockRead(source, inId, &pass->bytes)) : nullptr;
    if (!pass->data)
        pass->bytes = 0;
}

// Undoes just what BeginPass managed to get: the read lock is dropped if data was obtained, and
// the output is closed if it was opened. After this pass.data must not be read.
void EndPass(ChunkPass* pass) {
    if (pass->data)
        RiffChunkUnlockRead(pass->source, pass->inId);
    if (pass->out)
        RiffChunkWriteEnd(pass->dest, pass->outId);
}

} // namespace MdlDecomp

using namespace MdlDecomp;

// Folds the stored bytes into 32 bits so that a log line can identify the failing data. With no
// bytes the start value is returned and data is not touched, so null is allowed there. For a
// single byte 1 the mix is 1 ^ 4 = 5, and (0xA20B56F5 ^ 5) << 1 wraps to 0x4416ADE0.
static uint32_t MdlFailureChecksum(const void* data, unsigned bytes) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint32_t h = FAILURE_CHECKSUM_START;
    for (unsigned i = 0; i < bytes; ++i) {
        uint32_t c = p[i];
        h = (h ^ (c ^ (c << 2))) << 1;
    }
    return h;
}

// Must run while the stored chunk is still locked, since the checksum reads it. It also empties
// the output, so bytes appended before the failure do not reach the written file; out may be null
// when the output chunk could not be opened.
static void MdlLogChunkFailure(const wchar_t* fileName, unsigned storedId, TArray<uint8_t>* out, unsigned storedSize,
                               const void* storedData, unsigned flags) {
    // An archive file is named by its id.
    wchar_t printable[16];
    const wchar_t* shown = fileName;
    if (unsigned id = ExtractArchiveFileId(fileName, nullptr)) {
        char narrow[16];
        // The width of 8 includes the 0x prefix, so id 0x1234 prints as 0x001234. The longest
        // 32-bit id takes ten characters and fits both buffers.
        snprintf(narrow, sizeof(narrow), "%#08x", id);
        unsigned i = 0;
        for (; narrow[i] && i + 1 < 16; ++i)
            printable[i] = (wchar_t)narrow[i];
        printable[i] = 0;
        shown = printable;
    }
    LogMsg(LOG_SEVERITY_WARNING, "Model Decomp failed on '%S' chunk %u size %u flags %x", shown, storedId, storedSize,
           flags);
    LogMsg(LOG_SEVERITY_WARNING, "checksum %x", MdlFailureChecksum(storedData, storedSize));
    if (out)
        out->Truncate(0);
}

// Chunks whose stored form is {1, the rest}: an absent or empty input gives
// nothing; otherwise the value 1 must lead.  keepVersion: the output keeps
// the leading value.
static bool ExpandVersioned(const ChunkPass& pass, bool keepVersion) {
    if (!pass.bytes)
        return true;
    if (pass.bytes < 4 || ReadU32(pass.data) != 1)
        return false;
    if (keepVersion)
        PutU32(pass.out, 1);
    pass.out->Append(pass.data + 4, pass.bytes - 4);
    return true;
}

// 3002 -> 4004: {2, n} and n 16-byte records.
static bool ExpandCollisionRecords(const ChunkPass& pass) {
    if (pass.bytes < 8)
        return true;
    if (ReadU32(pass.data) != 2)
        return false;
    uint64_t n = ReadU32(pass.data + 4);
    if (n * 16 > pass.bytes - 8)
        return false;
    PutU32(pass.out, 2);
    PutU32(pass.out, (uint32_t)n);
    pass.out->Append(pass.data + 8, (unsigned)(n * 16));
    return true;
}

// 3007 -> 4011: {1, n} and n plane sets {kind, m, m 16-byte planes}.
static bool ExpandPlaneSets(const ChunkPass& pass) {
    if (pass.bytes <= 4)
        return true;
    if (pass.bytes < 8 || ReadU32(pass.data) != 1)
        return false;
    uint32_t n = ReadU32(pass.data + 4);
    if (!n)
        return false;
    uint64_t at = 8;
    for (uint32_t s = 0; s < n; ++s) {
        if (pass.bytes - at < 8)
            return false;
        uint64_t m = ReadU32(pass.data + at + 4);
        at += 8;
        if (m * 16 > pass.bytes - at)
            return false;
        // With n = 1 and m = 6, at goes from 8 to 16 past the set header and then to 112 past the
        // planes, so 104 bytes are copied after the two leading words.
        at += m * 16;
    }
    PutU32(pass.out, 1);
    PutU32(pass.out, n);
    pass.out->Append(pass.data + 8, (unsigned)(at - 8));
    return true;
}

// ---- bone tracks ----

// Key times of one track: count values in the delta-of-delta code, appended
// as 32-bit words.  Every value takes at least one byte.
static bool ExpandKeyTimes(const uint8_t** cursor, const uint8_t* end, unsigned count, TArray<uint8_t>* out) {
    if (!count)
        return true;
    // The byte-per-value minimum bounds the allocation by the input size: a corrupt count fails
    // here, before Grow is asked for it. The decoder moves the caller's cursor itself when it
    // succeeds.
    if ((uint64_t)count > (uint64_t)(end - *cursor))
        return false;
    TArray<uint32_t> times(BLOAT_GROWTH);
    uint32_t* dest = times.Grow(count);
    if (!dest || !ExpandUnsignedDeltaDeltaVLEToDword(&dest, cursor, end, count))
        return false;
    for (unsigned i = 0; i < count; ++i)
        PutU32(out, times[i]);
    return true;
}

// count raw records of `size` bytes.
static bool CopyRecords(const uint8_t** cursor, const uint8_t* end, unsigned count, unsigned size,
                        TArray<uint8_t>* out) {
    // The product is formed in 64 bits, so a large count cannot wrap and pass the bounds test.
    // Once the test holds, the size fits the remaining input and the cursor moves by exactly that
    // much.
    uint64_t bytes = (uint64_t)count * size;
    if (bytes > (uint64_t)(end - *cursor))
        return false;
    out->Append(*cursor, (unsigned)bytes);
    *cursor += bytes;
    return true;
}

// Reads the times first, then per key three angle codes, each a delta from the same angle in the
// previous key, starting at 0. The codes become a matrix and then a quaternion, appended as four
// float words x, y, z, w. On failure, times and keys already appended stay in out, so the caller
// must discard it.
bool MdlExpandRotationKeys(const uint8_t** cursor, const uint8_t* end, unsigned count, TArray<uint8_t>* out) {
    if (!ExpandKeyTimes(cursor, end, count, out))
        return false;
    // Each key takes at least three bytes.
    if ((uint64_t)count * 3 > (uint64_t)(end - *cursor))
        return false;
    uint16_t codes[3] = {0, 0, 0};
    float previous[4] = {0, 0, 0, 0};
    for (unsigned k = 0; k < count; ++k) {
        for (uint16_t& code : codes)
            if (!ExpandSignedDeltaVLEToWord(cursor, end, &code, code))
                return false;
        float m[9], q[4];
        MdlRotationMatrixFromCodes(codes[0], codes[1], codes[2], m);
        MdlQuatFromMatrix(m, q);
        float magSq = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
        // Written as a negated comparison so that a NaN magnitude fails too. The tolerance accepts
        // squared lengths from about 0.9 to 1.1.
        if (!(fabsf(1.0f - magSq) <= 0.1f))
            return false;
        // The first key has w >= 0; each later one lies on the side of the
        // one before, so that blending takes the short way.
        bool negate = k == 0 ? q[3] < 0.0f
                             : q[0] * previous[0] + q[1] * previous[1] + q[2] * previous[2] + q[3] * previous[3] < 0.0f;
        // previous takes the value after any sign change, so each key is compared with what was
        // really written. If (0, 0, 0.8, 0.6) is followed by (0, 0, -0.8, -0.6), the dot product
        // is -1 and the second is written as the first, which is the same rotation.
        for (unsigned i = 0; i < 4; ++i) {
            if (negate)
                q[i] = -q[i];
            previous[i] = q[i];
            uint32_t bits;
            memcpy(&bits, &q[i], 4);
            PutU32(out, bits);
        }
    }
    return true;
}

// Splits each bone's 22-byte head: 16 bytes go to heads, and the three 16-bit key counts go to
// keys ahead of the key data they describe. The order in the input is move times, 12-byte records,
// rotation keys, then times and 12-byte records of the third track. On failure both arrays keep
// what was appended so far.
bool MdlExpandBoneTracks(const uint8_t** cursor, const uint8_t* end, TArray<uint8_t>* heads, TArray<uint8_t>* keys,
                         uint32_t* boneCount, uint32_t* secondWord) {
    if (end - *cursor < 8)
        return false;
    uint32_t n = ReadU32(*cursor);
    *secondWord = ReadU32(*cursor + 4);
    *cursor += 8;
    // Rejects an impossible bone count early. It does not replace the test inside the loop,
    // because each bone's keys use up further bytes between the heads.
    if ((uint64_t)n * 22 > (uint64_t)(end - *cursor))
        return false;
    *boneCount = n;
    for (uint32_t b = 0; b < n; ++b) {
        if (end - *cursor < 22)
            return false;
        const uint8_t* head = *cursor;
        heads->Append(head, 16);
        unsigned nT = head[16] | (head[17] << 8), nR = head[18] | (head[19] << 8), nS = head[20] | (head[21] << 8);
        keys->Append(head + 16, 6);
        *cursor += 22;
        if (!ExpandKeyTimes(cursor, end, nT, keys) || !CopyRecords(cursor, end, nT, 12, keys) ||
            !MdlExpandRotationKeys(cursor, end, nR, keys) || !ExpandKeyTimes(cursor, end, nS, keys) ||
            !CopyRecords(cursor, end, nS, 12, keys))
            return false;
    }
    return true;
}

// Same layout idea as the bone tracks, with a 24-byte head: 20 bytes to heads, then two 16-bit
// counts to keys, followed by two tracks of times and 12-byte records.
bool MdlExpandTextureAnims(const uint8_t** cursor, const uint8_t* end, TArray<uint8_t>* heads, TArray<uint8_t>* keys,
                           uint32_t* count, uint32_t* secondWord) {
    if (end - *cursor < 8)
        return false;
    uint32_t n = ReadU32(*cursor);
    *secondWord = ReadU32(*cursor + 4);
    *cursor += 8;
    if ((uint64_t)n * 24 > (uint64_t)(end - *cursor))
        return false;
    *count = n;
    for (uint32_t a = 0; a < n; ++a) {
        if (end - *cursor < 24)
            return false;
        const uint8_t* head = *cursor;
        heads->Append(head, 20);
        unsigned nT = head[20] | (head[21] << 8), nS = head[22] | (head[23] << 8);
        keys->Append(head + 20, 4);
        *cursor += 24;
        if (!ExpandKeyTimes(cursor, end, nT, keys) || !CopyRecords(cursor, end, nT, 12, keys) ||
            !ExpandKeyTimes(cursor, end, nS, keys) || !CopyRecords(cursor, end, nS, 12, keys))
            return false;
    }
    return true;
}

// The low 16 bits of the first word are the event count, and bit 16 tells whether records are
// already 21 bytes wide. Both forms leave 21-byte records in events, so readers of the output need
// not know which was stored. A first word of 0x10003 means three wide records.
bool MdlExpandSoundEvents(const uint8_t** cursor, const uint8_t* end, TArray<uint8_t>* events,
                          TArray<uint8_t>* keyed, uint32_t* count, uint32_t* keyedCount) {
    if (end - *cursor < 8)
        return false;
    uint32_t w = ReadU32(*cursor), m = ReadU32(*cursor + 4);
    *cursor += 8;
    uint32_t n = w & 0xFFFF;
    bool wide = (w & 0x10000) != 0;
    if (wide) {
        if (!CopyRecords(cursor, end, n, 21, events))
            return false;
    } else {
        if ((uint64_t)n * 20 > (uint64_t)(end - *cursor))
            return false;
        for (uint32_t e = 0; e < n; ++e) {
            // The sub-index (byte 8) is widened to 16 bits.
            const uint8_t* r = *cursor;
            const uint8_t zero = 0;
            // 9 bytes, a zero and the remaining 11 make 21. The zero lands at byte 9 as the high
            // half of the little-endian 16-bit value, which keeps the sub-index unchanged.
            events->Append(r, 9);
            events->Append(&zero, 1);
            events->Append(r + 9, 11);
            *cursor += 20;
        }
    }
    if (!CopyRecords(cursor, end, m, 12, keyed))
        return false;
    *count = n;
    *keyedCount = m;
    return true;
}

// The input holds three arrays one after another: n words, n bytes and n more bytes. The words are
// copied as they are, then the two byte arrays are interleaved as pairs of words, so 6 stored
// bytes per event become 12. With n = 2 and bytes 5, 6, 7, 8 the pairs are 5, 7 and 6, 8.
bool MdlExpandSpawnEvents(const uint8_t** cursor, const uint8_t* end, TArray<uint8_t>* out, uint32_t* count) {
    if (end - *cursor < 4)
        return false;
    uint32_t n = ReadU32(*cursor);
    *cursor += 4;
    if ((uint64_t)n * 6 > (uint64_t)(end - *cursor))
        return false;
    const uint8_t* kinds = *cursor + (size_t)n * 4;
    out->Append(*cursor, n * 4);
    for (uint32_t e = 0; e < n; ++e) {
        PutU32(out, kinds[e]);
        PutU32(out, kinds[n + e]);
    }
    *cursor += (size_t)n * 6;
    *count = n;
    return true;
}

// ---- geoset detail levels ----

namespace {
enum : unsigned {
    MDLEXP_GEOSET_MAX_TRIS = 0xFFFF,    // a reduced list stays below this many indices
    MDL_GEOSET_NO_LEVEL1 = 0x2,
    MDL_GEOSET_NO_LEVEL2 = 0x4,
};
const float DETAIL_KEEP_RATIO = 0.9f;
const float DETAIL_ADJACENCY_TOLERANCE = 0.1f;
const float DETAIL_WEIGHT = 100.0f;

// One reduced level: its count when it keeps fewer than 0.9 x the indices,
// else `previous`.  A list too long for 16-bit counts keeps the full mesh.
unsigned ReduceLevel(const MdlDetailMesh& mesh, const MeshAdjacency& adjacency, float error, unsigned previous,
                     TArray<uint16_t>* list) {
    MeshReduceToError(mesh.fvf, mesh.vertexCount, mesh.vertices, mesh.indexCount, mesh.indices, mesh.lockCount,
                      mesh.locks, adjacency, error, DETAIL_WEIGHT, DETAIL_WEIGHT, list);
    unsigned k = list->Count();
    if (!k) {
        // Nothing came back: the mesh could not be reduced (the reduction
        // logged why).  A level of no indices would not load.
        return previous;
    }
    if (k >= MDLEXP_GEOSET_MAX_TRIS) {
        LogMsg(LOG_SEVERITY_WARNING, "MdlBloat: reduced geoset of %u indices kept whole", k);
        list->Truncate(0);
        return previous;
    }
    return (float)k < DETAIL_KEEP_RATIO * (float)mesh.indexCount ? k : previous;
}
} // namespace

// Produces two optional index lists over the same vertices. counts always ends up with usable
// values: a level that is barred, has zero error or gains too little repeats the count before it
// and has an empty list, so equal counts tell the reader to use the previous level's indices.
void MdlBuildDetailLevels(const MdlDetailMesh& mesh, float error1, float error2, unsigned geosetFlags,
                          unsigned counts[2], TArray<uint16_t>* level1, TArray<uint16_t>* level2) {
    float e1 = (geosetFlags & MDL_GEOSET_NO_LEVEL1) ? 0.0f : error1;
    float e2 = (geosetFlags & MDL_GEOSET_NO_LEVEL2) ? 0.0f : error2;
    counts[0] = counts[1] = mesh.indexCount;
    level1->Truncate(0);
    level2->Truncate(0);
    // Adjacency is needed by the reduction alone, so it is not built when neither level is wanted.
    if (e1 == 0.0f && e2 == 0.0f)
        return;
    MeshAdjacency adjacency;
    MeshReduceAdjacency(mesh.vertexSize, mesh.vertexCount, mesh.vertices, mesh.indexCount, mesh.indices,
                        DETAIL_ADJACENCY_TOLERANCE, &adjacency);
    if (e1 != 0.0f)
        counts[0] = ReduceLevel(mesh, adjacency, e1, mesh.indexCount, level1);
    // Level 2 is reduced from the full mesh, not from level 1, but falls back to level 1's count.
    // From 1200 indices with level 1 at 600, a refused level 2 records 600 and stores no list.
    counts[1] = counts[0];
    if (e2 != 0.0f)
        counts[1] = ReduceLevel(mesh, adjacency, e2, counts[0], level2);
    // A level's list is kept only when its count differs from the level
    // before it.
    if (counts[0] == mesh.indexCount)
        level1->Truncate(0);
    if (counts[1] == counts[0])
        level2->Truncate(0);
}

// Runs the passes in an order that matters: the geometry and skeleton passes yield the flags for
// the class-flags chunk, and the skeleton pass also yields the cylinders and lineage names. One
// failing pass makes the result false but does not stop the others.
static bool MdlExpandChunks(const wchar_t* fileName, HRiff source, HRiff expanded, HRiff collision) {
    bool ok = true;
    ChunkPass pass;
    // Closes the current pass whether or not it succeeded. A missing output chunk counts as a
    // failure, and logging comes before EndPass because it reads pass.data, which EndPass unlocks.
    auto finish = [&](bool passed, unsigned flags) {
        if (!passed || !pass.out) {
            ok = false;
            MdlLogChunkFailure(fileName, pass.inId, pass.out, pass.bytes, pass.data, flags);
        }
        EndPass(&pass);
    };

    uint32_t geometryFlags = 0;
    BeginPass(&pass, source, MDL_CHUNK_GEOMETRY_PACKED, expanded, MDL_CHUNK_GEOMETRY);
    bool passed = pass.out && MdlExpandGeometry(pass, &geometryFlags);
    finish(passed, geometryFlags);

    // These four drop the leading version word on output; the payload chunk after them goes
    // through the same check but keeps it.
    static const unsigned versioned[][2] = {
        {MDL_CHUNK_TEXTURES_PACKED, MDL_CHUNK_TEXTURES},
        {MDL_CHUNK_SOUNDS_PACKED, MDL_CHUNK_SOUNDS},
        {MDL_CHUNK_MATERIALS_PACKED, MDL_CHUNK_MATERIALS},
        {MDL_CHUNK_SPAWNS_PACKED, MDL_CHUNK_SPAWNS},
    };
    for (const unsigned* ids : versioned) {
        BeginPass(&pass, source, ids[0], expanded, ids[1]);
        finish(pass.out && ExpandVersioned(pass, false), 0);
    }
    BeginPass(&pass, source, MDL_CHUNK_PAYLOAD_PACKED, expanded, MDL_CHUNK_PAYLOAD);
    finish(pass.out && ExpandVersioned(pass, true), 0);

    uint32_t skeletonFlags = 0;
    TArray<uint8_t> cylinders(BLOAT_GROWTH);
    BeginPass(&pass, source, MDL_CHUNK_SKELETON_PACKED, expanded, MDL_CHUNK_SKELETON);
    unsigned combinedCount = 0;
    TArray<uint8_t> lineageNames(BLOAT_GROWTH);
    passed = pass.out && MdlExpandSkeleton(pass, fileName, &skeletonFlags, &cylinders, &combinedCount, &lineageNames);
    finish(passed, skeletonFlags);

    // The lineage files combined into a skeleton that was written.
    if (passed && combinedCount) {
        // Uses names gathered by the skeleton pass, and is skipped if that pass failed, so the
        // list never describes a skeleton whose output was discarded.
        if (TArray<uint8_t>* out = RiffChunkWriteBegin(expanded, MDL_CHUNK_LINEAGE)) {
            PutU32(out, combinedCount);
            out->Append(lineageNames.Ptr(), lineageNames.Count());
            RiffChunkWriteEnd(expanded, MDL_CHUNK_LINEAGE);
        }
    }

    // Written even if geometry or skeleton expansion failed; the flags start at 0 and hold
    // whatever those passes stored.
    if (TArray<uint8_t>* out = RiffChunkWriteBegin(collision, MDL_CHUNK_CLASS_FLAGS)) {
        PutU32(out, 1);
        PutU32(out, geometryFlags);
        PutU32(out, skeletonFlags);
        RiffChunkWriteEnd(collision, MDL_CHUNK_CLASS_FLAGS);
    }

    BeginPass(&pass, source, MDL_CHUNK_COLLISION_PACKED, collision, MDL_CHUNK_COLLISION);
    finish(pass.out && ExpandCollisionRecords(pass), 0);

    // The skeleton pass delivers the cylinders as 16-byte records, hence the division. With none
    // there is no chunk, not one with a count of 0.
    if (cylinders.Count()) {
        if (TArray<uint8_t>* out = RiffChunkWriteBegin(collision, MDL_CHUNK_CYLINDERS)) {
            PutU32(out, 1);
            PutU32(out, cylinders.Count() / 16);
            out->Append(cylinders.Ptr(), cylinders.Count());
            RiffChunkWriteEnd(collision, MDL_CHUNK_CYLINDERS);
        }
    }

    BeginPass(&pass, source, MDL_CHUNK_PLANES_PACKED, collision, MDL_CHUNK_PLANES);
    finish(pass.out && ExpandPlaneSets(pass), 0);
    return ok;
}

// Writes the payload of chunk `id` to stream `stream` of the file.
static void WriteImageStream(unsigned fileId, unsigned stream, const void* data, unsigned bytes) {
    if (HFile file = FileOpenInArchive(nullptr, fileId, stream, FILE_OPEN_WRITE, nullptr)) {
        FileWrite(file, data, bytes);
        HandleClose(file);
    }
}

// The first image is required and the second optional: without the first nothing is written and
// the result is false, without the second it is still true. Each chunk is unlocked after its
// write, since data points into the locked chunk.
static bool MdlWriteUiImpostor(unsigned fileId, HRiff riff) {
    unsigned bytes = 0;
    const void* data = RiffChunkLockRead(riff, MDL_CHUNK_UI_IMAGE, &bytes);
    if (!data)
        return false;
    WriteImageStream(fileId, MDL_STREAM_UI_IMAGE, data, bytes);
    RiffChunkUnlockRead(riff, MDL_CHUNK_UI_IMAGE);
    data = RiffChunkLockRead(riff, MDL_CHUNK_UI_IMAGE2, &bytes);
    if (!data)
        return true;
    WriteImageStream(fileId, MDL_STREAM_UI_IMAGE2, data, bytes);
    RiffChunkUnlockRead(riff, MDL_CHUNK_UI_IMAGE2);
    return true;
}

// Writes the interface images straight from the stored stream, with no expansion of the model. The
// container is opened in place over the locked file data, so it has to be closed before that lock
// is released.
bool IMdlDecompUnpackUiImpostor(unsigned fileId) {
    HFile stored = FileOpenInArchive(nullptr, fileId, MDL_STREAM_STORED, FILE_OPEN_READ, nullptr);
    if (!stored)
        return false;
    unsigned bytes = 0;
    const void* data = FileReadLock(stored, &bytes);
    bool ok = false;
    if (!data) {
        LogMsg(LOG_SEVERITY_WARNING, "IMdlDecompUnpackUiImpostor: unable to lock file %x", fileId);
    } else {
        if (HRiff riff = RiffOpenData(RIFF_OPEN_IN_PLACE, bytes, data)) {
            ok = MdlWriteUiImpostor(fileId, riff);
            HandleClose(riff);
        }
        FileReadRelease(stored, data);
    }
    HandleClose(stored);
    return ok;
}

// Accepts work that was set up partway: handles are tested one by one and deleting a null array
// does nothing. The struct itself is freed, so the caller must drop its pointer.
static void CloseWork(MdlBloatWork* w) {
    if (w->expanded)
        HandleClose(w->expanded);
    if (w->expandedFile)
        HandleClose(w->expandedFile);
    if (w->collision)
        HandleClose(w->collision);
    if (w->collisionFile)
        HandleClose(w->collisionFile);
    if (w->source)
        HandleClose(w->source);
    delete w->expandedBytes;
    delete w->collisionBytes;
    delete w;
}

// With a work pointer, the caller starts with *work null and calls again while it comes back
// non-null; a type-5 file then takes two calls. Without one, a type-5 file is expanded and its
// images written in a single call. A container of another type returns true with no file opened.
bool MdlBloat(unsigned fileId, unsigned bytes, const void* data, MdlBloatWork** work) {
    BloatLockHold hold;
    MdlBloatWork* w = work ? *work : nullptr;
    if (!w) {
        // The parentheses zero the struct, and both the setup test below and CloseWork rely on the
        // null members.
        w = new MdlBloatWork();
        if (work)
            *work = w;
    }
    if (!w->expandedFile) {
        w->type = RiffGetType(bytes, data);
        if (w->type != 2 && w->type != 5)
            goto done;              // not a model file: nothing to expand
        // A file that cannot take its working form is a failure: the caller
        // must not keep it as expanded.
        w->failed = true;
        w->expandedFile = FileOpenInArchive(nullptr, fileId, MDL_STREAM_EXPANDED, FILE_OPEN_WRITE, nullptr);
        if (!w->expandedFile) {
            LogMsg(LOG_SEVERITY_WARNING, "MdlBloat: file %#x stream %u cannot be written", fileId,
                   (unsigned)MDL_STREAM_EXPANDED);
            goto done;
        }
        ArchiveFileIdToPath(fileId, w->name);
        w->source = RiffOpenData(RIFF_OPEN_IN_PLACE, bytes, data);
        if (!w->source) {
            LogMsg(LOG_SEVERITY_WARNING, "MdlBloat: file %#x is damaged", fileId);
            goto done;
        }
        w->expanded = RiffCreate(w->type);
        w->collisionFile = FileOpenInArchive(nullptr, fileId, MDL_STREAM_COLLISION, FILE_OPEN_WRITE, nullptr);
        if (!w->collisionFile) {
            LogMsg(LOG_SEVERITY_WARNING, "MdlBloat: file %#x stream %u cannot be written", fileId,
                   (unsigned)MDL_STREAM_COLLISION);
            goto done;
        }
        w->collision = RiffCreate(2);
        // Cleared only once both files and containers exist, so each early exit above reports
        // failure without setting the flag itself.
        w->failed = false;
        w->expandedBytes = new TArray<uint8_t>(BLOAT_GROWTH);
        w->collisionBytes = new TArray<uint8_t>(BLOAT_GROWTH);
    }
    // An empty byte array means expansion has not run yet. On the second call for a type-5 file it
    // is already filled, and control goes on to the images.
    if (!w->expandedBytes->Count()) {
        // A failed chunk makes the result false, yet both files are still written with the chunks
        // that did expand.
        w->failed = !MdlExpandChunks(w->name, w->source, w->expanded, w->collision);
        RiffWrite(w->expanded, w->expandedBytes);
        FileWrite(w->expandedFile, w->expandedBytes->Ptr(), w->expandedBytes->Count());
        if (!w->collisionBytes->Count()) {
            RiffWrite(w->collision, w->collisionBytes);
            FileWrite(w->collisionFile, w->collisionBytes->Ptr(), w->collisionBytes->Count());
        }
        // Returns with *work still set, so the open container survives for the next call. The lock
        // is released in between, and the caller's data must remain in place.
        if (work && w->type == 5)
            return !w->failed;      // the interface images come with the next call
        if (w->type == 2)
            goto done;
    }
    if (w->type == 5)
        MdlWriteUiImpostor(fileId, w->source);
done:
    // The result is taken before CloseWork frees the struct, and the caller's pointer is then
    // nulled so that it does not refer to freed memory.
    bool ok = !w->failed;
    CloseWork(w);
    if (work)
        *work = nullptr;
    return ok;
}

// ---- variable-length codes of the stored form ----

bool ExpandUnsignedDeltaDeltaVLEToDword(uint32_t** dest, const uint8_t** source, const uint8_t* end,
                                        unsigned count) {
    const uint8_t* p = *source;
    uint32_t* out = *dest;
    uint32_t prev = 0, prev2 = 0;
    for (unsigned i = 0; i < count; ++i) {
        if (p >= end)
            return false;
        uint8_t b = *p++;
        bool add = (b & 0x40) != 0;
        uint32_t mag = b & 0x3F;
        unsigned shift = 6;
        for (int level = 0; (b & 0x80) && level < 4; ++level) {
            if (p >= end) {
                LogMsg(LOG_SEVERITY_WARNING, "ExpandUnsignedDeltaDeltaVLEToDword() parse error lvl(%d)", level);
                return false;
            }
            // 100, 200, 300 are stored as E4 01 40 40: E4 gives 36 with add and more, 01 adds 1 <<
            // 6 to make 100, and the two 40 bytes mean that the predictions 200 and 300 were
            // exact.
            b = *p++;
            if (level == 3) {
                // The fifth byte supplies bits 27 to 31, so a value above 31 would overflow the
                // word or ask for a sixth byte.
                if (b > 31) {
                    LogMsg(LOG_SEVERITY_WARNING, "ExpandUnsignedDeltaDeltaVLEToDword() parse error lvl(%d)", 4);
                    return false;
                }
                mag |= (uint32_t)b << shift;
                break;
            }
            mag |= (uint32_t)(b & 0x7F) << shift;
            shift += 7;
        }
        uint32_t predicted = 2u * prev - prev2;
        uint32_t value = add ? predicted + mag : predicted - mag;
        if (i && value < prev) {
            LogMsg(LOG_SEVERITY_WARNING, "ExpandUnsignedDeltaDeltaVLEToDword() decomp error %u %u %u %u", value, prev,
                   prev2, mag);
            LogMsg(LOG_SEVERITY_WARNING, "ExpandUnsignedDeltaDeltaVLEToDword() parse error lvl(%d)", 5);
            return false;
        }
        *out++ = value;
        prev2 = prev;
        prev = value;
    }
    *source = p;
    *dest = out;
    return true;
}

// Inverse of the expander above. A null dest just measures the size. A decreasing sequence returns
// 0, possibly after earlier values were written to dest, so dest is meaningful only with a
// non-zero result. There is no capacity argument: allow five bytes per value.
unsigned CompressUnsignedDeltaDeltaVLEFromDword(const uint32_t* values, unsigned count, uint8_t* dest) {
    unsigned written = 0;
    uint32_t prev = 0, prev2 = 0;
    for (unsigned i = 0; i < count; ++i) {
        if (i && values[i] < prev)
            return 0;
        uint32_t predicted = 2u * prev - prev2;
        uint32_t diff = values[i] - predicted;
        // Differences are taken modulo 2^32 and the shorter direction is stored, so a correction
        // of -1 costs one byte rather than five.
        bool add = diff <= 0x7FFFFFFFu;
        uint32_t mag = add ? diff : 0u - diff;
        uint8_t bytes[5];
        unsigned n = 0;
        bytes[n++] = (uint8_t)((add ? 0x40 : 0) | (mag & 0x3F));
        mag >>= 6;
        while (mag && n < 4) {
            bytes[n - 1] |= 0x80;
            bytes[n++] = (uint8_t)(mag & 0x7F);
            mag >>= 7;
        }
        if (mag) {
            bytes[n - 1] |= 0x80;
            bytes[n++] = (uint8_t)mag;    // bits 27-31
        }
        if (dest)
            for (unsigned k = 0; k < n; ++k)
                dest[written + k] = bytes[k];
        written += n;
        prev2 = prev;
        prev = values[i];
    }
    return written;
}

// One delta in one to three bytes, with 6, 7 and 3 magnitude bits for 16 in total. Here 0x40 means
// subtract, the opposite of the key-time code. The sum wraps modulo 2^16, and result and source
// change only on success.
bool ExpandSignedDeltaVLEToWord(const uint8_t** source, const uint8_t* end, uint16_t* result, uint16_t previous) {
    const uint8_t* p = *source;
    if (p >= end) {
        LogMsg(LOG_SEVERITY_WARNING, "ExpandSignedDeltaVLEToWord() parse error lvl(%d)", 0);
        return false;
    }
    uint8_t b = *p++;
    bool subtract = (b & 0x40) != 0;
    unsigned mag = b & 0x3F;
    if (b & 0x80) {
        if (p >= end) {
            LogMsg(LOG_SEVERITY_WARNING, "ExpandSignedDeltaVLEToWord() parse error lvl(%d)", 1);
            return false;
        }
        b = *p++;
        mag |= (unsigned)(b & 0x7F) << 6;
        if (b & 0x80) {
            if (p >= end) {
                LogMsg(LOG_SEVERITY_WARNING, "ExpandSignedDeltaVLEToWord() parse error lvl(%d)", 2);
                return false;
            }
            b = *p++;
            if (b > 7) {
                LogMsg(LOG_SEVERITY_WARNING, "ExpandSignedDeltaVLEToWord() parse error lvl(%d)", 3);
                return false;
            }
            mag |= (unsigned)b << 13;
        }
    }
    *result = (uint16_t)(subtract ? previous - mag : previous + mag);
    *source = p;
    return true;
}

// Chooses the shorter way round the 16-bit circle. From 10 to 65530, up is 65520 and down is 16,
// so the single byte 0x50 is stored; expanding gives 10 - 16, which wraps back to 65530. A null
// dest returns the length, at most three.
unsigned CompressSignedDeltaVLEFromWord(uint16_t value, uint16_t previous, uint8_t* dest) {
    uint16_t up = (uint16_t)(value - previous);
    uint16_t down = (uint16_t)(previous - value);
    bool subtract = down < up;
    unsigned mag = subtract ? down : up;
    uint8_t bytes[3];
    unsigned n = 0;
    bytes[n++] = (uint8_t)((subtract ? 0x40 : 0) | (mag & 0x3F));
    if (mag >> 6) {
        bytes[0] |= 0x80;
        bytes[n++] = (uint8_t)((mag >> 6) & 0x7F);
        if (mag >> 13) {
            bytes[1] |= 0x80;
            bytes[n++] = (uint8_t)(mag >> 13);
        }
    }
    if (dest)
        for (unsigned k = 0; k < n; ++k)
            dest[k] = bytes[k];
    return n;
}

// ---- packed unit vectors ----
static const double UNIT_X_SCALE = 1.0 / 32768.0 + 1.0 / 2147483648.0;     // 2^-15 + 2^-31
// The small second term stretches the range so that the top code, 0x7FFF, gives 2 - 2^-29 before
// the 1 is taken off, which rounds to exactly 1.0 as a float.
static const double UNIT_Y_SCALE = 1.0 / 16384.0 + 1.0 / 536870912.0;      // 2^-14 + 2^-29

// x has 16 bits, y has 15, and the top bit of Y is the sign of z, whose size follows from unit
// length. The squared sum is capped at 1 because rounding can push it slightly over, and the
// square root would then be NaN.
void MdlUnpackUnitVector(const uint8_t packed[4], float out[3]) {
    unsigned X = (unsigned)(packed[0] | (packed[1] << 8));
    unsigned Y = (unsigned)(packed[2] | (packed[3] << 8));
    float x = (float)(X * UNIT_X_SCALE - 1.0);
    float y = (float)((Y & 0x7FFF) * UNIT_Y_SCALE - 1.0);
    float sum = (float)((double)x * x + (double)y * y);
    float z = (float)sqrt(1.0 - (sum < 1.0f ? sum : 1.0f));
    out[0] = x;
    out[1] = y;
    out[2] = (Y & 0x8000) ? -z : z;
}

// Rounds to the nearest code and clamps. The negated test sends NaN to 0 along with negative
// codes. Zero has no exact code: for x it packs to 32768, which unpacks to about 0.000015.
static unsigned PackUnitComponent(double v, double scale, unsigned maximum) {
    double code = floor((v + 1.0) / scale + 0.5);
    if (!(code >= 0.0))
        return 0;
    return code > maximum ? maximum : (unsigned)code;
}

// The input must be a unit vector, because the size of z is not stored, just its sign.
void MdlPackUnitVector(const float v[3], uint8_t packed[4]) {
    unsigned X = PackUnitComponent(v[0], UNIT_X_SCALE, 0xFFFF);
    unsigned Y = PackUnitComponent(v[1], UNIT_Y_SCALE, 0x7FFF);
    if (v[2] < 0.0f)
        Y |= 0x8000;
    packed[0] = (uint8_t)X;
    packed[1] = (uint8_t)(X >> 8);
    packed[2] = (uint8_t)Y;
    packed[3] = (uint8_t)(Y >> 8);
}

// ---- texture coordinates ----
static const double TEX_FRAC_SCALE = 1.0 / 65536.0 + 1.0 / 4294967296.0;   // 2^-16 + 2^-32

float MdlTexCoordFromParts(int16_t intPart, uint16_t frac) {
    return (float)(intPart + frac * TEX_FRAC_SCALE);
}

// Floor makes the fraction non-negative for negative input too: -0.25 becomes whole part -1 and
// fraction code 49151, which reads back as about -0.250004. If the whole part does not fit 16 bits
// the result is false and the outputs are left alone.
bool MdlTexCoordToParts(float u, int16_t* intPart, uint16_t* frac) {
    double whole = floor((double)u);
    double f = floor(((double)u - whole) / TEX_FRAC_SCALE + 0.5);
    if (f > 65535.0) {
        whole += 1.0;
        f = 0.0;
    }
    if (whole < -32768.0 || whole > 32767.0)
        return false;
    *intPart = (int16_t)whole;
    *frac = (uint16_t)f;
    return true;
}

bool MdlExpandTexCoordAxis(unsigned count, unsigned runCount, const uint16_t* runLength, const int16_t* intPart,
                           const uint16_t* fracs, unsigned fracStride, float* out, unsigned outStride) {
    // The runs must cover the coordinates exactly: more would leave a run
    // unused, fewer would leave coordinates without an integer part.
    uint64_t covered = 0;
    for (unsigned k = 0; k < runCount; ++k)
        covered += runLength[k];
    if (covered != count)
        return false;
    unsigned run = 0, given = 0;
    for (unsigned i = 0; i < count; ++i) {
        // The exact-cover test above guarantees that run stays below runCount here. With run
        // lengths 2, 0, 3 and five coordinates, the first two use run 0, and the loop then steps
        // over run 1 to run 2 for the rest.
        while (given == runLength[run]) {   // a run of length 0 covers nothing
            ++run;
            given = 0;
        }
        out[(size_t)i * outStride] = MdlTexCoordFromParts(intPart[run], fracs[(size_t)i * fracStride]);
        ++given;
    }
    return true;
}

// ---- rotation keys ----
static const double ANGLE_STEP = 9.587526437826455e-05;     // float(2pi / 65535)
static const double ANGLE_BASE = 3.1415927410125732;        // float(pi)

float MdlAngleFromCode(uint16_t code) {
    return (float)(code * ANGLE_STEP - ANGLE_BASE);
}

// Angles outside -pi to pi are clamped, not wrapped: 4.0 gives 65535, the code for pi. NaN gives
// 0.
uint16_t MdlAngleToCode(float angle) {
    double code = floor(((double)angle + ANGLE_BASE) / ANGLE_STEP + 0.5);
    if (!(code >= 0.0))
        return 0;
    return code > 65535.0 ? 65535 : (uint16_t)code;
}

// The product is built in t first, because m is both an input and the destination.
static void MatMul3(float m[9], const float r[9]) {
    float t[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            t[i * 3 + j] = m[i * 3 + 0] * r[0 * 3 + j] + m[i * 3 + 1] * r[1 * 3 + j] + m[i * 3 + 2] * r[2 * 3 + j];
    for (int i = 0; i < 9; ++i)
        m[i] = t[i];
}

// Multiplies the x, y and z rotations in that order; rotations do not commute, so changing it
// would change the decoded pose. The matrices are in row-vector form, where a positive first angle
// turns y towards z.
void MdlRotationMatrixFromCodes(uint16_t a, uint16_t b, uint16_t c, float m[9]) {
    static const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        m[i] = identity[i];
    float ca = cosf(MdlAngleFromCode(a)), sa = sinf(MdlAngleFromCode(a));
    float cb = cosf(MdlAngleFromCode(b)), sb = sinf(MdlAngleFromCode(b));
    float cc = cosf(MdlAngleFromCode(c)), sc = sinf(MdlAngleFromCode(c));
    const float rx[9] = {1, 0, 0, 0, ca, sa, 0, -sa, ca};
    const float ry[9] = {cb, 0, -sb, 0, 1, 0, sb, 0, cb};
    const float rz[9] = {cc, sc, 0, -sc, cc, 0, 0, 0, 1};
    MatMul3(m, rx);
    MatMul3(m, ry);
    MatMul3(m, rz);
}

// Expects the row-vector form built above and writes x, y, z, w. A positive trace gives w
// directly; otherwise the largest diagonal element picks the component to take from the root,
// which keeps the divisor away from zero. A half turn about x has diagonal 1, -1, -1, so s = 2 and
// x = 1. The sign of w is not normalised here; MdlExpandRotationKeys handles that.
void MdlQuatFromMatrix(const float m[9], float q[4]) {
    float t = (m[4] + m[0]) + m[8];
    float x, y, z, w;
    if (t > 0.0f) {
        float s = sqrtf(t + 1.0f);
        w = s / 2.0f;
        float k = 0.5f / s;
        x = (m[5] - m[7]) * k;
        y = (m[6] - m[2]) * k;
        z = (m[1] - m[3]) * k;
    } else if (m[0] > m[4] && m[0] > m[8]) {
        float s = sqrtf(m[0] - (m[4] + m[8]) + 1.0f);
        x = s / 2.0f;
        float k = s != 0.0f ? 0.5f / s : s;
        w = (m[5] - m[7]) * k;
        y = (m[3] + m[1]) * k;
        z = (m[6] + m[2]) * k;
    } else if (m[4] > m[8]) {
        float s = sqrtf(m[4] - (m[0] + m[8]) + 1.0f);
        y = s / 2.0f;
        float k = s != 0.0f ? 0.5f / s : s;
        w = (m[6] - m[2]) * k;
        z = (m[7] + m[5]) * k;
        x = (m[3] + m[1]) * k;
    } else {
        float s = sqrtf(m[8] - (m[0] + m[4]) + 1.0f);
        z = s / 2.0f;
        float k = s != 0.0f ? 0.5f / s : s;
        w = (m[1] - m[3]) * k;
        x = (m[6] + m[2]) * k;
        y = (m[7] + m[5]) * k;
    }
    q[0] = x;
    q[1] = y;
    q[2] = z;
    q[3] = w;
}
