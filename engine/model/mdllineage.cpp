// Skeleton lineage combination.
//
// The walk is depth first: every accepted file is followed by the files of
// its own lineage list, read from its stored form, while its expanded form
// stays open with its chunk 4001 read-locked until the skeleton is written.
// The model and every accepted file count as visited, so a list naming
// itself or an ancestor ends there, and at most MDL_LINEAGE_MAX_FILES files
// are accepted (lineage indices are one byte).
#include "engine/model/mdllineage.h"
#include <string.h>
#include <algorithm>
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/ospath.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"
#include "engine/gr/grmat.h"

namespace {

// The stored sequence form is one byte shorter than the expanded one, which SequenceId depends on.
// A sound event of 18 bytes follows a separate 4-byte index, and together they make the 22 bytes
// per event that MdlCheckPartialSkeleton steps over.
enum : unsigned {
    LINEAGE_LIST_VERSION = 1,
    SEQUENCE_BYTES = 23,
    SEQUENCE_STORED_BYTES = 22,
    SOUND_EVENT_BYTES = 18,
    KEYED_SOUND_BYTES = 12,
    HEADER_SOUND_EVENT_COUNT = 0x40,
    HEADER_KEYED_SOUND_COUNT = 0x44,
    EVENT_INDEX_LIMIT = 0xFF,   // first and end event are one byte
};

// The format must hold exactly one %S, which receives the file name without its folder.
// FileNameFromPath hands back an allocated string, freed here; when it gives null, an empty name
// is logged.
void LogPath(const char* format, const wchar_t* path) {
    wchar_t* printable = FileNameFromPath(path);
    LogMsg(LOG_SEVERITY_WARNING, format, printable ? printable : L"");
    MemFree(printable);
}

// Same file: archive names by id, disk paths (full, as ResolveName makes
// them) ignoring case.
bool SameFile(const wchar_t* a, const wchar_t* b) {
    // A null name equals nothing, not even another null, so the model's own nameless record cannot
    // match in Visited; the model is compared there by its file name instead.
    if (!a || !b)
        return false;
    unsigned idA = ExtractArchiveFileId(a, nullptr), idB = ExtractArchiveFileId(b, nullptr);
    // One archive name is enough to decide by id: id 0x12 against a disk path compares 0x12 with 0
    // and differs, so a pseudo-path is not compared as text with a disk path.
    if (idA || idB)
        return idA == idB;
    return StrCmpI(a, b) == 0;
}

// Path buffers of one step of the walk, kept off the stack: the walk may
// go 255 files deep on a thread with a small stack.
struct WalkNames {
    // CombineOne allocates one set per lineage name and keeps it until the walk below that file
    // has returned. The path buffer holds the resolved name, relative the one for chunk 4008, and
    // model the top model's name as Visited prepares it.
    wchar_t path[PATH_CHARS];
    wchar_t relative[PATH_CHARS];
    wchar_t model[PATH_CHARS];
};

// Expects w->path to be resolved already and fills w->model as a side effect; CombineOne later
// hands that buffer to NameFor4008, so this call has to come first.
bool Visited(WalkNames* w, const wchar_t* modelFileName, const TArray<MdlLineageRecord*>& records) {
    // A disk name gets the same spelling treatment as ResolveName gives lineage paths, otherwise
    // the comparison could miss the model itself. An archive name, or one that cannot be
    // converted, is used as it stands.
    if (ExtractArchiveFileId(modelFileName, nullptr) || !PathFromString(w->model, modelFileName, PATH_CHARS))
        StrCopy(w->model, modelFileName, PATH_CHARS);
    if (SameFile(w->path, w->model))
        return true;
    for (const MdlLineageRecord* r : records)
        if (r && SameFile(w->path, r->name))
            return true;
    return false;
}

// Undoes the opening steps in reverse: the chunk lock goes before its container, and the container
// before the file data it lies over. Each step is tested, so a half-opened record is accepted, and
// the final clearing lets a second call find nothing to release. The record's own memory stays
// with the caller.
void ReleaseRecord(MdlLineageRecord* record) {
    if (record->chunkLocked && record->riff)
        RiffChunkUnlockRead(record->riff, MDL_CHUNK_SKELETON);
    if (record->riff)
        HandleClose(record->riff);
    if (record->file) {
        if (record->data)
            FileReadRelease(record->file, record->data);
        HandleClose(record->file);
    }
    MemFree(record->name);
    memset(record, 0, sizeof(*record));
}

// Opens path (pseudo-path: the given stream) and read-locks its data into a
// container.  Logs and fails as the walk reports it.
bool OpenContainer(const wchar_t* path, unsigned stream, HFile* file, const void** data, HRiff* riff) {
    *file = nullptr;
    *data = nullptr;
    *riff = nullptr;
    // The outputs were cleared first because a failure below closes nothing: whatever was opened
    // stays in them, and the caller releases it with ReleaseRecord or CloseContainer. The stream
    // number matters only for an archive id; a disk path opens the same file for either form.
    unsigned fileId = ExtractArchiveFileId(path, nullptr);
    if (fileId) {
        *file = FileOpenInArchive(nullptr, fileId, stream, FILE_OPEN_READ, nullptr);
        if (!*file) {
            LogMsg(LOG_SEVERITY_WARNING, "MdlBloat: unable to find anim file 0x%x", fileId);
            return false;
        }
    } else {
        *file = FileOpen(path, FILE_OPEN_READ, nullptr);
        if (!*file) {
            LogMsg(LOG_SEVERITY_WARNING, "MdlBloat: unable to find anim file %S", path);
            return false;
        }
    }
    unsigned bytes = 0;
    *data = FileReadLock(*file, &bytes);
    // An empty file counts as a failed lock. For a disk path the id in this message is 0.
    if (!*data || !bytes) {
        LogMsg(LOG_SEVERITY_WARNING, "MdlBloat: unable to lock file %x", fileId);
        return false;
    }
    *riff = RiffOpenData(RIFF_OPEN_IN_PLACE, bytes, *data);
    if (!*riff) {
        LogMsg(LOG_SEVERITY_WARNING, "failed to create riff");
        return false;
    }
    return true;
}

// Takes the partial results of a failed OpenContainer as well as a full set. The container must
// close while its data is still locked, and the data must be released before its file closes.
void CloseContainer(HFile file, const void* data, HRiff riff) {
    if (riff)
        HandleClose(riff);
    if (file) {
        if (data)
            FileReadRelease(file, data);
        HandleClose(file);
    }
}

// The path a lineage name stands for, or false (logged) when it cannot be
// resolved: a disk name must be relative and the listing file's name an
// absolute disk path, whose folder it is taken from.
bool ResolveName(const wchar_t* name, const wchar_t* fileName, wchar_t* path) {
    // An archive name needs no folder, so it passes unchanged whatever file lists it.
    if (ExtractArchiveFileId(name, nullptr)) {
        StrCopy(path, name, PATH_CHARS);
        return true;
    }
    if (!PathIsRelative(name)) {
        LogMsg(LOG_SEVERITY_WARNING, "MdlBloat: lineage name %S is not relative, skipped", name);
        return false;
    }
    if (ExtractArchiveFileId(fileName, nullptr) || PathIsRelative(fileName)) {
        wchar_t* printable = FileNameFromPath(fileName);
        LogMsg(LOG_SEVERITY_WARNING, "MdlBloat: lineage name %S under %S has no folder, skipped", name,
               printable ? printable : L"");
        MemFree(printable);
        return false;
    }
    // The folder comes from the listing file, not from the top model, so nested lists resolve
    // against their own place: ..\c\x listed by a file in C:\a\b becomes C:\a\c\x. The path buffer
    // must hold PATH_CHARS characters, as it is both input and output of these calls.
    PathRemoveFilename(path, fileName, PATH_CHARS);
    PathAppend(path, path, name, PATH_CHARS);
    // One spelling per file (".." parts folded away), so that the visited set
    // knows a file however a list names it.
    if (!PathFromString(path, path, PATH_CHARS)) {
        LogMsg(LOG_SEVERITY_WARNING, "MdlBloat: lineage name %S unusable, skipped", name);
        return false;
    }
    return true;
}

// The name chunk 4008 keeps for path: a pseudo-path as it stands, a disk
// path relative to the top model.
bool NameFor4008(const wchar_t* path, const wchar_t* modelFileName, wchar_t* out) {
    if (ExtractArchiveFileId(path, nullptr)) {
        StrCopy(out, path, PATH_CHARS);
        return true;
    }
    // A relative name needs an absolute model path to start from. When none can be formed,
    // CombineOne rejects the lineage file altogether, so that no accepted file lacks a name that
    // chunk 4008 can hold.
    if (!modelFileName || PathIsRelative(modelFileName) ||
        !PathMakeRelative(out, 0, modelFileName, 0, path, PATH_CHARS)) {
        LogMsg(LOG_SEVERITY_WARNING, "MdlBloat: lineage file %S cannot be named relative to the model", path);
        return false;
    }
    return true;
}

// Writes 16-bit units with the terminator included, so a name of 2 characters takes 6 bytes. The
// names follow one another without lengths, and the terminator is what separates them.
void AppendName(TArray<uint8_t>* bytes, const wchar_t* name) {
    unsigned chars = StrLen(name) + 1;
    uint8_t* p = bytes->Grow(chars * 2);
    if (!p)
        return;
    for (unsigned i = 0; i < chars; ++i)
        MdlPut16(p + 2 * i, (uint16_t)name[i]);
}

// Tries one lineage name of fileName's list: accepted files are walked in turn.
void CombineOne(const wchar_t* name, const wchar_t* fileName, const wchar_t* modelFileName, uint32_t skelSignature,
                uint32_t visSignature, uint32_t boneCount, TArray<MdlLineageRecord*>* records,
                unsigned* combinedCount, TArray<uint8_t>* nameBytes) {
    // The buffers are not cleared: ResolveName fills path, Visited fills model and NameFor4008
    // fills relative, in that order. Every way out of this function has to free them.
    WalkNames* w = static_cast<WalkNames*>(MemAlloc(sizeof(WalkNames), 0, __FILE__, __LINE__));
    const wchar_t* path = w->path;
    if (!ResolveName(name, fileName, w->path)) {
        MemFree(w);
        return;
    }
    // Looks at accepted files and the model only. A file that was rejected leaves no record, so
    // another list naming it makes the walk try it again.
    if (Visited(w, modelFileName, *records)) {
        LogPath("MdlBloat: lineage file %S already combined, skipped", path);
        MemFree(w);
        return;
    }
    // With the model's record at index 0, the 255th accepted file gets index 255, the last that
    // fits the one-byte lineage field of a sequence.
    if (*combinedCount >= MDL_LINEAGE_MAX_FILES) {
        LogPath("MdlBloat: more than 255 lineage files, %S skipped", path);
        MemFree(w);
        return;
    }
    MdlLineageRecord* record = MdlLineageRecordCreate();
    wchar_t* relative = w->relative;
    // A failed open has already released and cleared the record, so the shared failure path below
    // can call ReleaseRecord again without closing anything twice.
    bool ok = MdlOpenLineageExpanded(path, modelFileName, record);
    if (ok) {
        const uint8_t* h = record->header;
        // The file may lend sequences only if its two signatures and its bone count equal the
        // values handed down from the top of the walk. The same three values go to every level, so
        // a nested file is measured against them and not against the file that lists it.
        if (MdlGet32(h + 0x0c) != skelSignature) {
            LogMsg(LOG_SEVERITY_WARNING, "MdlBloat: Model signatures differ");
            ok = false;
        } else if (MdlGet32(h + 0x2c) != boneCount) {
            LogMsg(LOG_SEVERITY_WARNING, "MdlBloat: Animation counts differ");
            ok = false;
        } else if (MdlGet32(h + 0x10) != visSignature) {
            LogMsg(LOG_SEVERITY_WARNING, "MdlBloat: Vis signatures differ");
            ok = false;
        }
    }
    // The 4008 name is formed before the record is added, so a file that cannot be named is turned
    // away while there is still nothing to undo in the list, the count or the name bytes.
    if (ok)
        ok = NameFor4008(path, w->model, relative);
    if (!ok) {
        LogPath("failed to combine skeleton %S", path);
        ReleaseRecord(record);
        MemFree(record);
        MemFree(w);
        return;
    }
    // The record needs its own copy because the path buffer is freed at the end of this call,
    // while Visited goes on comparing against the name for the rest of the walk.
    record->name = StrDup(path);
    // Taken before Add, so the index equals the record's position in the list. With the model
    // already at 0, the first accepted file gets 1.
    record->index = records->Count();
    records->Add(record);
    ++*combinedCount;
    AppendName(nameBytes, relative);

    HFile file;
    HRiff riff;
    const void* data;
    // The record is in the list before its own lineage is walked, which is what stops a file that
    // names itself or an ancestor. If the stored form cannot be opened, the file stays accepted
    // and only the files below it are lost.
    if (MdlOpenLineageStored(path, modelFileName, &file, &riff, &data)) {
        // Passes this file's path as the listing file, so its names resolve against its folder.
        // The path buffer and the stored container must both outlive the call.
        MdlCombineLineage(path, modelFileName, riff, skelSignature, visSignature, boneCount, records, combinedCount,
                          nameBytes);
        CloseContainer(file, data, riff);
    }
    MemFree(w);
}

// Section walker of MdlCheckPartialSkeleton: count records of the given
// fixed size, checked in 64 bits against the bytes left.
bool Skip(MdlReader& in, uint64_t count, uint64_t size) {
    // The product is formed in 64 bits: 0x10000000 records of 16 bytes give 0x100000000, which
    // would be 0 in 32 bits. A count of 0 passes, whatever Take returns for no bytes, as long as
    // the reader has not failed earlier.
    return in.Take(count * size) != nullptr || (count == 0 && in.Ok());
}

// count tracks of {head bytes, with its key count at keyOffset} plus
// perKey bytes a key.
bool SkipTracks(MdlReader& in, unsigned count, unsigned headBytes, unsigned keyOffset, unsigned perKey,
                unsigned maxKeys) {
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t* head = in.Take(headBytes);
        if (!head)
            return false;
        uint32_t keys = MdlGet32(head + keyOffset);
        // A limit of UINT32_MAX switches this test off; the keys must still fit the bytes left. A
        // visibility track with a 12-byte head and 3 keys of 4 bytes moves the reader on by 24.
        if (keys > maxKeys) {
            LogMsg(LOG_SEVERITY_WARNING, "PartialSkeleton decomp error");
            return false;
        }
        if (!Skip(in, keys, perKey))
            return false;
    }
    return true;
}

// Counts the event marks an entry can really supply. The section walk checks sizes but not the
// event range inside each sequence, so an empty, reversed or overlong range is turned into 0 here:
// first 2, end 5 in a record of 4 events gives none.
unsigned EntryEvents(const MdlSequenceEntry& e) {
    const MdlLineageRecord* r = e.record;
    if (!r || !r->eventMarks || e.endEvent <= e.firstEvent || e.endEvent > r->eventCount)
        return 0;
    return (unsigned)(e.endEvent - e.firstEvent);
}

// The events an entry brings into the combined list, given the marks
// written before it: none when its slice would end past what a one-byte
// event index can name.
unsigned EntryEventsAt(const MdlSequenceEntry& e, unsigned total) {
    // With 250 marks written, a slice of 5 ends at 255 and is taken, while one of 6 is left out
    // whole. A later, shorter slice may still fit. Both writers must call this with the same
    // running total, or the indices in the sequences stop matching the marks.
    unsigned n = EntryEvents(e);
    return total + n > EVENT_INDEX_LIMIT ? 0 : n;
}

// The 23-byte form has one byte in front of the id, the 22-byte form starts with it. The caller
// must have ruled out other record sizes.
uint32_t SequenceId(const uint8_t* table, unsigned recordBytes, unsigned i) {
    return MdlGet32(table + (size_t)i * recordBytes + (recordBytes == SEQUENCE_BYTES ? 1 : 0));
}

// Keeps a resolved sequence index beside its event so that sorting moves them together; they are
// written out as two separate arrays.
struct KeptSound {
    uint32_t index;
    MdlSoundEvent event;
};

}  // namespace

// The cleared memory matters: ReleaseRecord decides by null handles and the lock flag what there
// is to undo. MdlReleaseLineage frees the records with MemFree, so records put in the list should
// come from here.
MdlLineageRecord* MdlLineageRecordCreate() {
    return static_cast<MdlLineageRecord*>(MemAlloc(sizeof(MdlLineageRecord), MEM_FLAG_ZERO, __FILE__, __LINE__));
}

// Recurses through CombineOne, which calls back for each accepted file. The list chunk stays
// locked during that descent, since the next name is read from it afterwards.
void MdlCombineLineage(const wchar_t* fileName, const wchar_t* modelFileName, HRiff riff, uint32_t skelSignature,
                       uint32_t visSignature, uint32_t boneCount, TArray<MdlLineageRecord*>* records,
                       unsigned* combinedCount, TArray<uint8_t>* nameBytes) {
    if (!riff || !records || !combinedCount || !nameBytes)
        return;
    unsigned bytes = 0;
    const uint8_t* list = static_cast<const uint8_t*>(RiffChunkLockRead(riff, MDL_CHUNK_LINEAGE_PACKED, &bytes));
    // A file without this chunk has no lineage, which is normal and not logged. A list that is too
    // short or has another version is also passed over silently, but its chunk still gets unlocked
    // below.
    if (!list)
        return;
    if (bytes >= 8 && MdlGet32(list) == LINEAGE_LIST_VERSION) {
        uint32_t count = MdlGet32(list + 4);
        const uint8_t* p = list + 8;
        const uint8_t* end = list + bytes;
        for (uint32_t n = 0; n < count; ++n) {
            // The next whole name; a list cut short ends at the last one.
            const uint8_t* q = p;
            // Steps over one 16-bit unit at a time and reads it only if both bytes lie before the
            // end, so a stray last byte is not read.
            while (q + 2 <= end && MdlGet16(q))
                q += 2;
            if (q + 2 > end) {
                wchar_t* printable = FileNameFromPath(fileName);
                LogMsg(LOG_SEVERITY_WARNING, "MdlBloat: lineage list of %S holds %u of %u names",
                       printable ? printable : L"", n, count);
                MemFree(printable);
                break;
            }
            unsigned chars = (unsigned)(q - p) / 2;
            // The limit leaves room for the terminator. An empty or overlong name is logged and
            // passed over, and the list goes on with the next one.
            if (chars && chars < PATH_CHARS) {
                // Allocated rather than local for the same reason as WalkNames: it stays alive
                // while the walk descends below this name.
                wchar_t* name = static_cast<wchar_t*>(MemAlloc(PATH_CHARS * sizeof(wchar_t), 0, __FILE__, __LINE__));
                for (unsigned i = 0; i < chars; ++i)
                    name[i] = (wchar_t)MdlGet16(p + 2 * i);
                name[chars] = 0;
                CombineOne(name, fileName, modelFileName, skelSignature, visSignature, boneCount, records,
                           combinedCount, nameBytes);
                MemFree(name);
            } else {
                LogMsg(LOG_SEVERITY_WARNING, "MdlBloat: lineage name %u unusable (%u characters)", n, chars);
            }
            // Skips the terminator: for a 2-character name q is 4 bytes past p, and the next name
            // begins 6 bytes past it.
            p = q + 2;
        }
    }
    RiffChunkUnlockRead(riff, MDL_CHUNK_LINEAGE_PACKED);
}

// On success the file, its data lock, the container and the chunk lock all stay open in the
// record, because its header, events and sequences are pointers into that chunk.
bool MdlOpenLineageExpanded(const wchar_t* path, const wchar_t*, MdlLineageRecord* record) {
    bool ok = OpenContainer(path, MDL_STREAM_EXPANDED, &record->file, &record->data, &record->riff);
    if (ok) {
        unsigned bytes = 0;
        const uint8_t* skel = static_cast<const uint8_t*>(RiffChunkLockRead(record->riff, MDL_CHUNK_SKELETON, &bytes));
        // Noted before the check runs, so that a skeleton failing the check has its chunk unlocked
        // by ReleaseRecord.
        record->chunkLocked = skel != nullptr;
        ok = skel && MdlCheckPartialSkeleton(skel, skel + bytes, record);
    }
    if (!ok) {
        LogMsg(LOG_SEVERITY_WARNING, "MdlBloat: Parse error");
        ReleaseRecord(record);
    }
    return ok;
}

bool MdlOpenLineageStored(const wchar_t* path, const wchar_t*, HFile* file, HRiff* riff, const void** data) {
    if (OpenContainer(path, MDL_STREAM_STORED, file, data, riff))
        return true;
    // A failed open can leave some of the three set. They are closed and then nulled, so after
    // false the caller has nothing to release.
    CloseContainer(*file, *data, *riff);
    *file = nullptr;
    *riff = nullptr;
    *data = nullptr;
    return false;
}

// Each section's size depends on counts read before it, so the steps must keep the order of the
// chunk. The record is filled in only after the whole walk succeeds and keeps pointers into data,
// which must therefore outlive it.
bool MdlCheckPartialSkeleton(const uint8_t* data, const uint8_t* end, MdlLineageRecord* record) {
    if (!data || end < data)
        return false;
    MdlReader in(data, (size_t)(end - data));
    const uint8_t* header = in.Take(MDL_SKELETON_HEADER_BYTES);
    if (!header)
        return false;
    // The counts are read from a decoded copy of the header, while the raw bytes are what the
    // record keeps for the signature checks in CombineOne.
    MdlSkeletonHeader h;
    {
        MdlReader hr(header, MDL_SKELETON_HEADER_BYTES);
        MdlRecordRead(hr, &h);
    }
    if (!Skip(in, h.cylinderCount, 16) || !Skip(in, h.attachmentCount, 24))
        return false;
    const uint8_t* boneHeads = in.Pos();
    if (!Skip(in, h.boneCount, 16))
        return false;
    for (uint32_t b = 0; b < h.boneCount; ++b) {
        const uint8_t* counts = in.Take(6);
        if (!counts)
            return false;
        // Three 16-bit key counts precede each bone's keys. Counts of 2, 1 and 0 give 2 x 16 + 1 x
        // 20 = 52 bytes to step over.
        uint64_t nT = MdlGet16(counts), nR = MdlGet16(counts + 2), nS = MdlGet16(counts + 4);
        if (!Skip(in, 1, 16 * nT + 20 * nR + 16 * nS))
            return false;
    }
    if (!SkipTracks(in, h.visTrackCount, 12, 4, 4, MDL_LINEAGE_MAX_VIS_KEYS))
        return false;
    const uint8_t* events = in.Pos();
    // Five bytes an event cover both arrays at once: 3 events are 12 bytes of times followed by 3
    // kind bytes.
    if (!Skip(in, h.eventCount, 5))
        return false;
    const uint8_t* sequences = in.Pos();
    if (!Skip(in, h.sequenceCount, SEQUENCE_BYTES))
        return false;
    // Each deformer has a 16-byte head whose last word counts the 4-byte items after it.
    for (unsigned d = 0; d < h.deformerCount; ++d) {
        const uint8_t* head = in.Take(16);
        if (!head || !Skip(in, MdlGet32(head + 12), 4))
            return false;
    }
    if (!Skip(in, h.soundEventCount, 22) || !Skip(in, h.keyedSoundCount, KEYED_SOUND_BYTES))
        return false;
    if (!Skip(in, h.texAnimCount, 20))
        return false;
    // The 20-byte heads of all texture animations lie together first; then each has two 16-bit
    // counts and that many 16-byte keys.
    for (uint32_t t = 0; t < h.texAnimCount; ++t) {
        const uint8_t* counts = in.Take(4);
        if (!counts || !Skip(in, (uint64_t)MdlGet16(counts) + MdlGet16(counts + 2), 16))
            return false;
    }
    if (!SkipTracks(in, h.colorTrackCount, 8, 4, 8, UINT32_MAX) ||
        !SkipTracks(in, h.color2TrackCount, 8, 4, 8, UINT32_MAX) ||
        !SkipTracks(in, h.floatTrackCount, 8, 4, 8, UINT32_MAX) ||
        !SkipTracks(in, h.byteTrackCount, 8, 4, 5, UINT32_MAX) ||
        !SkipTracks(in, h.vec4TrackCount, 8, 4, 20, UINT32_MAX) || !Skip(in, h.spawnCount, 12))
        return false;
    // Bytes left over mean that some count did not describe the data, so the file is refused even
    // though every section fitted.
    if (!in.AtEnd())
        return false;
    record->header = header;
    record->boneHeads = h.boneCount ? boneHeads : nullptr;
    record->eventMarks = h.eventCount ? events : nullptr;
    record->eventCount = h.eventCount;
    record->sequences = sequences;
    record->sequenceCount = h.sequenceCount;
    return true;
}

// The entries point at the records, so they may be used only until MdlReleaseLineage. Dropped
// entries stay in the array, and both writers have to skip them.
unsigned MdlCombineSequences(const TArray<MdlLineageRecord*>& records, TArray<MdlSequenceEntry>* entries) {
    entries->Clear();
    for (const MdlLineageRecord* r : records) {
        if (!r || !r->sequences)
            continue;
        for (unsigned i = 0; i < r->sequenceCount; ++i) {
            // The sequences are packed at 23 bytes, so each is decoded through a reader instead of
            // being addressed as a struct.
            MdlReader in(r->sequences + (size_t)i * SEQUENCE_BYTES, SEQUENCE_BYTES);
            MdlSequence s;
            MdlRecordRead(in, &s);
            if (s.lineage)
                continue;   // taken from the file's own lineage: that file is in the list itself
            if (!s.id) {
                LogPath("MdlBloat: sequence with id 0 in %S left out of the combination", r->name ? r->name : L"");
                continue;
            }
            MdlSequenceEntry e = {r, s.id, s.start, s.end, s.loopStart, s.value, s.firstEvent, s.endEvent};
            entries->Add(e);
        }
    }
    if (!entries->Count()) {
        LogMsg(LOG_SEVERITY_WARNING, "MdlBloat: no sequences to combine");
        return 0;
    }
    // By id, then by record; one record's sequences of an id keep their order.
    std::stable_sort(entries->begin(), entries->end(), [](const MdlSequenceEntry& a, const MdlSequenceEntry& b) {
        if (a.id != b.id)
            return a.id < b.id;
        return a.record->index < b.record->index;
    });
    unsigned kept = 0;
    // Within one id the lowest record index comes first and wins with all its sequences of that
    // id. Id 7 from records 0, 0 and 2 keeps the first two and drops the third; the model thus
    // takes precedence over its lineage files, and earlier files over later ones.
    for (unsigned i = 0; i < entries->Count();) {
        const MdlLineageRecord* first = (*entries)[i].record;
        uint32_t id = (*entries)[i].id;
        for (; i < entries->Count() && (*entries)[i].id == id; ++i) {
            if ((*entries)[i].record == first)
                ++kept;
            else
                (*entries)[i].id = MDL_SEQUENCE_DROPPED;
        }
    }
    if (kept > MDL_LINEAGE_MAX_SEQUENCES) {
        LogMsg(LOG_SEVERITY_WARNING, "skeleton exceeds maximum sequences after combination");
        // The cut counts dropped entries too, so fewer than 65535 sequences may remain and the
        // kept ones have to be counted again.
        entries->Truncate(MDL_LINEAGE_MAX_SEQUENCES);
        kept = 0;
        for (const MdlSequenceEntry& e : *entries)
            kept += e.id != MDL_SEQUENCE_DROPPED;
    }
    return kept;
}

// Keeps the ascending id order of the entries, which the binary search in MdlResolveSoundEvents
// needs.
unsigned MdlWriteCombinedSequences(const TArray<MdlSequenceEntry>& entries, TArray<uint8_t>* sequenceBytes) {
    unsigned written = 0, total = 0;
    for (const MdlSequenceEntry& e : entries) {
        if (e.id == MDL_SEQUENCE_DROPPED)
            continue;
        unsigned n = EntryEventsAt(e, total);
        // The sequence itself is still written, with an empty slice whose first and end event are
        // equal; only its events are lost.
        if (!n && EntryEvents(e))
            LogMsg(LOG_SEVERITY_WARNING, "MdlBloat: events of sequence %u left out, more than %u in the combination",
                   e.id, (unsigned)EVENT_INDEX_LIMIT);
        MdlSequence s;
        s.lineage = (uint8_t)e.record->index;
        s.id = e.id;
        s.start = e.start;
        s.end = e.end;
        // Renumbers the slice into the combined list: with 10 marks written before it, a slice of
        // 3 becomes 10 to 13, the end being exclusive.
        s.firstEvent = (uint8_t)total;
        s.endEvent = (uint8_t)(total + n);
        s.loopStart = e.loopStart;
        s.value = e.value;
        uint8_t* dest = sequenceBytes->Grow(SEQUENCE_BYTES);
        if (!dest)
            break;
        MdlRecordWrite(s, dest);
        total += n;
        ++written;
    }
    return written;
}

// Goes through the entries with the same skips and running total as MdlWriteCombinedSequences, so
// the marks land where the renumbered slices point. Times and kinds are gathered apart because all
// times must precede all kinds.
unsigned MdlWriteCombinedEvents(const TArray<MdlSequenceEntry>& entries, TArray<uint8_t>* eventBytes) {
    TArray<uint8_t> times, kinds;
    unsigned total = 0;
    for (const MdlSequenceEntry& e : entries) {
        if (e.id == MDL_SEQUENCE_DROPPED)
            continue;
        unsigned n = EntryEventsAt(e, total);
        if (!n)
            continue;
        const MdlLineageRecord* r = e.record;
        // In a record of 10 events, a slice of 3 from event 2 copies time bytes 8 to 19 and kind
        // bytes 42 to 44, the kinds starting after 10 x 4 bytes of times.
        times.Append(r->eventMarks + 4u * e.firstEvent, 4 * n);
        kinds.Append(r->eventMarks + 4u * r->eventCount + e.firstEvent, n);
        total += n;
    }
    eventBytes->Append(times.Ptr(), times.Count());
    eventBytes->Append(kinds.Ptr(), kinds.Count());
    return total;
}

void MdlResolveSoundEvents(const wchar_t* modelFileName, unsigned sequenceCount, const uint8_t* sequences,
                           unsigned sequenceBytes, const MdlStoredSoundEvent* events, unsigned eventCount,
                           const uint8_t* keyedSounds, unsigned keyedCount, TArray<uint8_t>* chunk4001) {
    // A table of unknown record size, or none at all, is treated as empty: only events marked as
    // having no sequence then survive.
    if (sequenceBytes != SEQUENCE_BYTES && sequenceBytes != SEQUENCE_STORED_BYTES)
        sequenceCount = 0;
    if (!sequences)
        sequenceCount = 0;
    TArray<KeptSound> kept;
    for (unsigned i = 0; i < eventCount; ++i) {
        const MdlStoredSoundEvent& ev = events[i];
        unsigned lo = 0, hi = sequenceCount;
        // Finds the first sequence whose id is not below the event's; subIndex then picks among
        // those sharing the id. For ids 3, 5, 5, 9 an event for 5 with subIndex 1 gets index 2,
        // while subIndex 2 reaches id 9 and is dropped.
        while (lo < hi) {
            unsigned mid = lo + (hi - lo) / 2;
            if (SequenceId(sequences, sequenceBytes, mid) < ev.sequenceId)
                lo = mid + 1;
            else
                hi = mid;
        }
        // Added in 64 bits so that a large subIndex cannot wrap round to a valid index.
        uint64_t index = (uint64_t)lo + ev.subIndex;
        KeptSound k;
        k.event.time = ev.time;
        if (index < sequenceCount && SequenceId(sequences, sequenceBytes, (unsigned)index) == ev.sequenceId) {
            k.index = (uint32_t)index;
        } else if (ev.sequenceId == MDL_SOUND_NO_SEQUENCE) {
            // This index lies above those of a combination, at most 0xFFFE, so these events sort
            // after them. Their time is set to 0, which makes them all equal, and the stable sort
            // keeps their stored order.
            k.index = MDL_SOUND_EVENT_NO_SEQUENCE_INDEX;
            k.event.time = 0;
        } else {
            wchar_t* printable = FileNameFromPath(modelFileName ? modelFileName : L"");
            LogMsg(LOG_SEVERITY_WARNING, "Model (%S): Sound effect missing sequence %u:%u", printable ? printable : L"",
                   ev.sequenceId, (unsigned)ev.subIndex);
            MemFree(printable);
            continue;
        }
        k.event.soundIndex = ev.soundIndex;
        k.event.volume = ev.volume;
        k.event.x = ev.x;
        k.event.y = ev.y;
        k.event.z = ev.z;
        kept.Add(k);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const KeptSound& a, const KeptSound& b) {
        if (a.index != b.index)
            return a.index < b.index;
        return a.event.time < b.event.time;
    });
    // All indices are written first, then all events in the same order, so the nth index belongs
    // to the nth event.
    for (const KeptSound& k : kept) {
        if (uint8_t* p = chunk4001->Grow(4))
            MdlPut32(p, k.index);
    }
    for (const KeptSound& k : kept) {
        if (uint8_t* p = chunk4001->Grow(SOUND_EVENT_BYTES))
            MdlRecordWrite(k.event, p);
    }
    // The limit keeps the byte size keyedCount x 12 within 32 bits; a larger count, or no data,
    // writes no keyed sounds and puts 0 in the header.
    if (!keyedSounds || keyedCount > UINT32_MAX / KEYED_SOUND_BYTES)
        keyedCount = 0;
    if (keyedCount)
        chunk4001->Append(keyedSounds, keyedCount * KEYED_SOUND_BYTES);
    // Patched last, when the number of kept events is known, and through a fresh Ptr() since
    // growing the array may have moved it. A chunk shorter than a header is left unpatched.
    if (chunk4001->Count() >= MDL_SKELETON_HEADER_BYTES) {
        MdlPut32(chunk4001->Ptr() + HEADER_SOUND_EVENT_COUNT, kept.Count());
        MdlPut32(chunk4001->Ptr() + HEADER_KEYED_SOUND_COUNT, keyedCount);
    }
}

// Ends the life of every pointer into the lineage chunks, including those in the sequence entries,
// so it must come after the combined data has been written. For the model's record only the record
// is freed; the chunk it points into belongs to the caller.
void MdlReleaseLineage(TArray<MdlLineageRecord*>* records) {
    if (!records)
        return;
    for (MdlLineageRecord* r : *records) {
        if (!r)
            continue;
        ReleaseRecord(r);
        MemFree(r);
    }
    records->Clear();
}
