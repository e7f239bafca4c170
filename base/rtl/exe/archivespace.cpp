// Archive manager: space of the archive file, streams, files and links, and
// the order in which a change reaches the disk.
//
// Nothing that the MFT on disk, or the one before it, refers to is ever
// overwritten: new data, a new directory and a new MFT go to free space;
// space given up becomes free only after the MFT that no longer refers to it
// and the header that names that MFT are flushed; the replaced directory and
// MFT wait one cycle longer.
#include <stdlib.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/exe/archiveint.h"
#include "base/rtl/file.h"
#include "base/rtl/log.h"

// ---- free space -----------------------------------------------------------------------

namespace {

// Best fit: the smallest extent of at least key->size (lowest offset among
// equals).  Every record the search visits that is large enough is a
// candidate; the search always goes on towards smaller candidates.
struct FitSearch {
    // size is the rounded request; best points at a record held by the tree and must be copied
    // before that record is removed.
    uint64_t size;
    const ArchiveExtent* best;
};
// Never returns 0, so BTreeFind walks down to a leaf and the answer is left in the FitSearch
// passed as user. Searching for 1024 among 512, 1024 and 4096 can visit 4096 first, but still
// moves on to 1024.
int FitCompare(const void* key, const void* record, uintptr_t user) {
    FitSearch* search = (FitSearch*)user;
    const ArchiveExtent* extent = (const ArchiveExtent*)record;
    (void)key;
    if (extent->size < search->size)
        return 1;
    if (!search->best || extent->size < search->best->size ||
        (extent->size == search->best->size && extent->offset < search->best->offset))
        search->best = extent;
    return -1;
}

// The extent with the highest offset below `offset`, or the lowest at or
// above it.
struct OffsetSearch {
    uint64_t offset;
    bool below;
    const ArchiveExtent* found;
};
// Steers the search to the boundary at search->offset and, like FitCompare, never reports a match.
// The side that does not fit the wanted direction guides the descent without being recorded.
int OffsetCompare(const void* key, const void* record, uintptr_t user) {
    OffsetSearch* search = (OffsetSearch*)user;
    const ArchiveExtent* extent = (const ArchiveExtent*)record;
    (void)key;
    if (extent->offset < search->offset) {
        if (search->below && (!search->found || extent->offset > search->found->offset))
            search->found = extent;
        return 1;
    }
    if (!search->below && (!search->found || extent->offset < search->found->offset))
        search->found = extent;
    return -1;
}

// Copies the extent out, so the caller may change the trees afterwards. False means no free extent
// lies on that side.
bool FindByOffset(ArchiveMgr* mgr, uint64_t offset, bool below, ArchiveExtent* out) {
    OffsetSearch search = {offset, below, nullptr};
    BTreeFind(&mgr->m_offsetTree, &search, OffsetCompare, (uintptr_t)&search);
    if (!search.found)
        return false;
    *out = *search.found;
    return true;
}

// Both trees hold the same set of extents, one ordered for fitting and one for finding neighbours.
// Every change has to go through this pair of helpers, or the trees drift apart and the assertion
// in RemoveFree fails.
void InsertFree(ArchiveMgr* mgr, const ArchiveExtent& extent) {
    BTreeAdd(&mgr->m_sizeTree, &extent);
    BTreeAdd(&mgr->m_offsetTree, &extent);
}

void RemoveFree(ArchiveMgr* mgr, const ArchiveExtent& extent) {
    bool a = BTreeRemove(&mgr->m_sizeTree, &extent);
    bool b = BTreeRemove(&mgr->m_offsetTree, &extent);
    ASSERT_MSG(a && b, "space");
}

// Space given up is parked here and not put in the trees, so ArchiveSetEntry cannot hand it out
// while an MFT on disk may still refer to it. Whole blocks are recorded: with 512-byte blocks, 700
// bytes free 1024.
void PendingFree(ArchiveMgr* mgr, uint64_t offset, uint32_t size) {
    ArchiveExtent extent = {offset, ArchiveRoundUp(mgr, size)};
    mgr->m_pendingFree.Add(extent);
}

// Occupied range of one entry; end is exclusive and rounded up to a whole block.
struct Span {
    uint64_t offset;
    uint64_t end;
};
int CompareSpan(const void* a, const void* b) {
    const Span* x = (const Span*)a;
    const Span* y = (const Span*)b;
    // Compared rather than subtracted, because a 64-bit difference does not fit the int result.
    if (x->offset != y->offset)
        return x->offset < y->offset ? -1 : 1;
    return 0;
}

}  // namespace

// Also forgets extents still waiting for a commit; they belong to the entry table that is being
// replaced.
void ArchiveClearSpace(ArchiveMgr* mgr) {
    BTreeClear(&mgr->m_sizeTree);
    BTreeClear(&mgr->m_offsetTree);
    mgr->m_pendingFree.Truncate(0);
    mgr->m_awaiting.Truncate(0);
    mgr->m_end = 0;
}

// Derives the free space from the entries: whatever lies between two occupied spans is free, and
// m_end is set behind the last one. Spans 0 to 512 and 1024 to 2048 give one free extent of 512
// bytes at 512 and an m_end of 2048. False means a stream reaches past the file, two spans
// overlap, or memory ran out.
bool ArchiveBuildFreeList(ArchiveMgr* mgr, uint64_t fileSize) {
    ArchiveClearSpace(mgr);
    unsigned count = mgr->m_entryArray.Count();
    TArray<Span> spans(64);
    for (unsigned i = 1; i < count; ++i) {
        const ArchiveAlloc& alloc = mgr->m_entryArray[i].alloc;
        // Header, directory and MFT count without a look at their flags; the indices between
        // INDEX_MFT and INDEX_FIRST_FILE own no space here.
        bool counts = i <= INDEX_MFT || (i >= INDEX_FIRST_FILE && (alloc.flags & FLAG_ENTRY_USED));
        if (!counts || !alloc.size)
            continue;
        // Written as a subtraction so that a huge offset cannot wrap the sum. The unrounded size
        // is tested, since the last block of the file may be incomplete.
        if (alloc.offset > fileSize || alloc.size > fileSize - alloc.offset)
            return false;
        Span span = {alloc.offset, alloc.offset + ArchiveRoundUp(mgr, alloc.size)};
        if (spans.Add(span) == 0xFFFFFFFFu)
            return false;
    }
    if (spans.Count())
        qsort(spans.Ptr(), spans.Count(), sizeof(Span), CompareSpan);
    uint64_t end = 0;
    for (const Span& span : spans) {
        if (span.offset < end)
            return false;       // two extents overlap
        if (span.offset > end) {
            uint64_t gap = span.offset - end;
            ASSERT_MSG(!(gap & (mgr->m_blockSize - 1)), "!(gap & (blockSize - 1))");
            ArchiveExtent extent = {end, gap};
            InsertFree(mgr, extent);
        }
        end = span.end;
    }
    mgr->m_end = end;
    return true;
}

// Gives one extent back to the free space and joins it with its neighbours, so that two free
// extents never touch and none ends at m_end. Freeing 1024 bytes at 1024 between free extents of
// 512 at 512 and 512 at 2048 leaves a single extent of 2048 at 512.
void ArchiveMergeFreeSpace(ArchiveMgr* mgr, const ArchiveExtent& freed) {
    ArchiveExtent extent = freed;
    uint64_t end = extent.offset + extent.size;
    if (end < mgr->m_end) {
        ArchiveExtent f1, f2;
        if (FindByOffset(mgr, extent.offset, true, &f1)) {
            ASSERT_MSG(f1.offset + f1.size <= extent.offset, "end <= f1.offset");
            if (f1.offset + f1.size == extent.offset) {
                RemoveFree(mgr, f1);
                extent.offset = f1.offset;
                extent.size += f1.size;
            }
        }
        // end still describes the freed extent itself, so the upper neighbour is found correctly
        // even after the lower one has been joined.
        if (FindByOffset(mgr, freed.offset, false, &f2)) {
            ASSERT_MSG(end <= f2.offset, "end <= f2.offset");
            if (f2.offset == end) {
                RemoveFree(mgr, f2);
                extent.size += f2.size;
            }
        }
        InsertFree(mgr, extent);
        return;
    }
    ASSERT_MSG(end == mgr->m_end, "end == m_end");
    // An extent at the end is not kept as free space; m_end moves down instead, and later
    // allocations start there.
    mgr->m_end = extent.offset;
    CBTreeIter iter;
    BTreeIterInit(&iter, false);
    const ArchiveExtent* last = (const ArchiveExtent*)BTreeIterLast(&iter, &mgr->m_offsetTree);
    ArchiveExtent top = {0, 0};
    // The free extent below may now touch the new end. One check is enough because free extents
    // never touch each other. With m_end lowered to 4096, a free extent of 1024 at 3072 takes it
    // on to 3072.
    bool merge = last && last->offset + last->size == mgr->m_end;
    // Copied because last points into the tree, and the iterator has to be released before the
    // tree is changed.
    if (merge)
        top = *last;
    BTreeIterRelease(&iter);
    if (merge) {
        RemoveFree(mgr, top);
        mgr->m_end = top.offset;
    }
}

// Gives an entry a new place for its contents and returns the offset; the caller writes the bytes.
// The old extent is parked, never reused in place, so the data the disk still refers to survives.
// Flags, stream number and nextStream are left alone. Size 0 takes no space and yields offset 0.
uint64_t ArchiveSetEntry(ArchiveMgr* mgr, unsigned mftIndex, uint32_t size, unsigned extraBytes,
                         uint32_t crc) {
    ASSERT_MSG(mftIndex, "mftIndex");
    ASSERT_MSG(mftIndex < mgr->m_entryArray.Count(), "mftIndex < m_entryArray.Count()");
    if (!mftIndex || mftIndex >= mgr->m_entryArray.Count())
        return 0;
    ASSERT_MSG(mgr->m_entryArray[mftIndex].alloc.flags & FLAG_ENTRY_USED,
               "entry.alloc.flags & FLAG_ENTRY_USED");
    ASSERT_MSG(extraBytes <= size, "extraBytes <= size");
    ASSERT_MSG(!IsFixedLocation(mftIndex) || !crc, "!IsFixedLocation(mftIndex) || !crc");

    ArchiveAlloc& old = mgr->m_entryArray[mftIndex].alloc;
    if (old.size)
        PendingFree(mgr, old.offset, old.size);

    uint64_t offset = 0;
    if (size) {
        uint64_t n = ArchiveRoundUp(mgr, size);
        FitSearch search = {n, nullptr};
        ArchiveExtent key = {0, n};
        BTreeFind(&mgr->m_sizeTree, &key, FitCompare, (uintptr_t)&search);
        if (!search.best) {
            // No free extent is large enough, so the used area grows at its end.
            offset = mgr->m_end;
            mgr->m_end += n;
        } else {
            // Copied first, since search.best points at a record that RemoveFree takes out.
            ArchiveExtent fit = *search.best;
            RemoveFree(mgr, fit);
            offset = fit.offset;
            if (fit.size > n) {
                // The front part is used and the rest stays free: 700 bytes need 1024, so an
                // extent of 2048 at 2048 leaves 1024 at 3072. The rest needs no joining, as the
                // extent it came from had no free neighbour.
                ArchiveExtent rest = {fit.offset + n, fit.size - n};
                ASSERT_MSG(rest.size == ArchiveRoundUp(mgr, rest.size),
                           "space.size == MathNextMultiplePow2(space.size, m_blockSize)");
                InsertFree(mgr, rest);
            }
        }
    }
    ArchiveMftEntry& entry = mgr->m_entryArray[mftIndex];
    entry.alloc.offset = offset;
    entry.alloc.size = size;
    entry.alloc.extraBytes = (uint16_t)extraBytes;
    entry.crc = crc;
    return offset;
}

// ---- entries and chains -------------------------------------------------------------

unsigned ArchiveNewEntry(ArchiveMgr* mgr) {
    unsigned index;
    if (mgr->m_freeEntries.Count()) {
        index = mgr->m_freeEntries.Pop();
    } else {
        index = mgr->m_entryArray.Count();
        if (!mgr->m_entryArray.GrowZero(1))
            return 0;
    }
    memset(&mgr->m_entryArray[index], 0, sizeof(ArchiveMftEntry));
    return index;
}

void ArchiveFreeEntry(ArchiveMgr* mgr, unsigned index) {
    ArchiveMftEntry& entry = mgr->m_entryArray[index];
    if (entry.alloc.size)
        PendingFree(mgr, entry.alloc.offset, entry.alloc.size);
    memset(&entry, 0, sizeof(entry));
    // Just the last entry is cut off, even if free ones lie below it. Removing more would leave
    // indices in m_freeEntries that point past the array.
    if (index + 1 == mgr->m_entryArray.Count())
        mgr->m_entryArray.Truncate(index);
    else
        mgr->m_freeEntries.Add(index);
}

void ArchiveDeleteChain(ArchiveMgr* mgr, unsigned firstIndex) {
    ASSERT_MSG(firstIndex >= INDEX_FIRST_FILE, "firstMftIndex >= INDEX_FIRST_FILE");
    if (firstIndex < INDEX_FIRST_FILE || firstIndex >= mgr->m_entryArray.Count())
        return;
    ASSERT_MSG(mgr->m_entryArray[firstIndex].alloc.flags & FLAG_FIRST_STREAM,
               "entry.alloc.flags & FLAG_FIRST_STREAM");
    unsigned index = firstIndex;
    unsigned guard = mgr->m_entryArray.Count();
    while (index && index < mgr->m_entryArray.Count() && guard--) {
        // The link is read first, because ArchiveFreeEntry zeroes the entry.
        unsigned next = mgr->m_entryArray[index].alloc.nextStream;
        ArchiveFreeEntry(mgr, index);
        index = next;
    }
}

// ---- the change protocol ------------------------------------------------------------

void ArchiveWriteHeaderTail(ArchiveMgr* mgr) {
    // After a failure the header on disk must stay as it is, so every later header write ends
    // here.
    if (mgr->m_ioError)
        return;
    uint8_t bytes[ARCHIVE_HEADER_TAIL_BYTES];
    // These 16 bytes lie outside the range of the header CRC, bytes 0 to 11, so they can be
    // rewritten without touching it.
    ArchivePut64(bytes, mgr->m_header.mftOffset);
    ArchivePut32(bytes + 8, mgr->m_header.mftSize);
    ArchivePut32(bytes + 12, mgr->m_header.flags);
    mgr->m_io.write(mgr->m_user, ARCHIVE_HEADER_TAIL_OFFSET, bytes, ARCHIVE_HEADER_TAIL_BYTES);
    // Recorded when the write is issued, not when it completes.
    mgr->m_committedMftOffset = mgr->m_header.mftOffset;
    mgr->m_committedMftSize = mgr->m_header.mftSize;
}

// Marks the archive dirty and, for the first change after a quiet period, sets the modifying flag
// in the header. Callers test m_dirty first. During a running commit nothing is written, since the
// flag is cleared only when a cycle ends with no further change.
void ArchiveBeginModification(ArchiveMgr* mgr) {
    ASSERT_MSG(!mgr->m_dirty, "!m_dirty");
    mgr->m_dirty = true;
    if (mgr->m_writeState != STATE_READY)
        return;     // bit 0 is still set on disk
    ASSERT_MSG(!IsModificationInProgress(mgr->m_header), "!header.IsModificationInProgress()");
    mgr->m_header.flags |= HEADER_FLAG_MODIFYING;
    ArchiveWriteHeaderTail(mgr);
}

// Starts a commit: writes directory and MFT to new places and asks for a flush.
// ArchiveMgrIoComplete carries on from there. A change must have begun and no other cycle may be
// running.
void ArchiveFlushMft(ArchiveMgr* mgr) {
    ASSERT_MSG(mgr->m_dirty, "m_dirty");
    ASSERT_MSG(mgr->m_writeState == STATE_READY, "m_writeState == STATE_READY");
    ASSERT_MSG(IsModificationInProgress(mgr->m_header), "header.IsModificationInProgress()");
    if (!mgr->m_dirty || mgr->m_writeState != STATE_READY || mgr->m_ioError)
        return;     // after a failed write nothing more is committed
    // Cleared before the writes, so a change made while this cycle runs sets it again and leads to
    // another cycle.
    mgr->m_dirty = false;
    // Must come before the ArchiveSetEntry calls below. The old directory and MFT extents then
    // land in the emptied m_pendingFree and are not released by this cycle.
    mgr->m_awaiting.Append(mgr->m_pendingFree.Ptr(), mgr->m_pendingFree.Count());
    mgr->m_pendingFree.Truncate(0);

    // The directory.
    unsigned pairCount = mgr->m_pairs.Count();
    uint32_t dirBytes = pairCount * DIR_PAIR_BYTES;
    uint8_t* dir = dirBytes ? (uint8_t*)ALLOC(dirBytes, 0) : nullptr;
    for (unsigned i = 0; i < pairCount; ++i) {
        ArchivePut32(dir + (size_t)i * DIR_PAIR_BYTES, mgr->m_pairs[i].fileId);
        ArchivePut32(dir + (size_t)i * DIR_PAIR_BYTES + 4, mgr->m_pairs[i].mftIndex);
    }
    // The directory is placed before the MFT is serialised, because the MFT has to contain its new
    // offset, size and CRC.
    uint64_t dirOffset = ArchiveSetEntry(mgr, INDEX_DIRECTORY, dirBytes, 0, Crc32(0, dir, dirBytes));
    if (dirBytes)
        mgr->m_io.write(mgr->m_user, dirOffset, dir, dirBytes);
    FREE(dir);

    // The MFT.
    mgr->m_sequence = ArchiveNextSequence(mgr->m_sequence);
    if (mgr->m_sequenceSkip) {
        mgr->m_sequence = ArchiveNextSequence(mgr->m_sequence);
        mgr->m_sequenceSkip = false;
    }
    unsigned count = mgr->m_entryArray.Count();
    uint32_t mftBytes = count * MFT_ENTRY_BYTES;
    uint8_t* mft = (uint8_t*)ALLOC(mftBytes, 0);
    ArchiveMftSerialize(mgr, mft);
    uint64_t mftOffset = ArchiveSetEntry(mgr, INDEX_MFT, mftBytes, 0, ArchiveMftCrc(mft, mftBytes));
    // The entry for the MFT itself is known only after its space is chosen, so it is patched into
    // the serialised bytes. The MFT CRC leaves out entry 3, so the patch does not invalidate it.
    ArchiveEntryWrite(mgr->m_entryArray[INDEX_MFT], mft + INDEX_MFT * MFT_ENTRY_BYTES);
    mgr->m_io.write(mgr->m_user, mftOffset, mft, mftBytes);
    FREE(mft);

    mgr->m_header.mftOffset = mftOffset;
    mgr->m_header.mftSize = mftBytes;
    // Set before the flush is requested, because the completion handler acts according to this
    // state.
    mgr->m_writeState = STATE_MFT_WRITTEN;
    mgr->m_io.flush(mgr->m_user);
}

static void FlushIfDue(ArchiveMgr* mgr) {
    if (mgr->m_writeState == STATE_READY && mgr->m_autoFlush && mgr->m_dirty && !mgr->m_ioError)
        ArchiveFlushMft(mgr);
}

// The first failed write or flush ends committing for this session: the
// header on disk keeps naming the last MFT whose data reached the disk.
static void IoFailed(ArchiveMgr* mgr, unsigned code, unsigned error) {
    if (mgr->m_ioError)
        return;
    mgr->m_ioError = error;
    LogMsg(LOG_SEVERITY_WARNING,
           "Archive: a %s of the archive failed (error %u); no further change is committed",
           code == ARCHIVE_IO_FLUSH ? "flush" : "write", error);
}

// Drives the commit by its completions. When the flush behind the MFT is done, the header is
// written, followed by a flush and a marker; when the marker arrives, the waiting space is
// released. In the second state a flush completion moves nothing on, but its error is still
// recorded and stops the release.
void ArchiveMgrIoComplete(ArchiveMgr* mgr, unsigned code, unsigned error) {
    ASSERT_MSG(mgr, "archive");
    if (!mgr)
        return;
    if (error && code != ARCHIVE_IO_MARKER)
        IoFailed(mgr, code, error);
    if (mgr->m_writeState == STATE_MFT_WRITTEN && code == ARCHIVE_IO_FLUSH) {
        if (mgr->m_ioError)
            return;     // the cycle stops; the header still names the old MFT
        // Cleared just before the header write, so the repair request leaves the disk together
        // with the MFT that needed it.
        if (mgr->m_clearRepairOnCommit) {
            mgr->m_header.flags &= ~(unsigned)HEADER_FLAG_REPAIR;
            mgr->m_clearRepairOnCommit = false;
        }
        ArchiveWriteHeaderTail(mgr);
        mgr->m_writeState = STATE_HEADER_WRITTEN;
        mgr->m_io.flush(mgr->m_user);
        mgr->m_io.marker(mgr->m_user);
    } else if (mgr->m_writeState == STATE_HEADER_WRITTEN && code == ARCHIVE_IO_MARKER) {
        if (mgr->m_ioError)
            return;     // the header may not have reached the disk
        // The header naming the new MFT is flushed by now, so the extents parked before that MFT
        // was written may be overwritten.
        for (const ArchiveExtent& extent : mgr->m_awaiting)
            ArchiveMergeFreeSpace(mgr, extent);
        mgr->m_awaiting.Truncate(0);
        mgr->m_writeState = STATE_READY;
        // Changes came in during the cycle. They keep the modifying flag set, and without
        // automatic flushing they stay dirty until a later call commits them.
        if (mgr->m_dirty) {
            FlushIfDue(mgr);
        } else {
            mgr->m_header.flags &= ~(unsigned)HEADER_FLAG_MODIFYING;
            ArchiveWriteHeaderTail(mgr);
        }
    }
}

// ---- changes ------------------------------------------------------------------------

static bool CheckWrite(ArchiveMgr* mgr, unsigned fileId) {
    ASSERT_MSG(mgr, "archive");
    if (!mgr)
        return false;
    ASSERT_MSG(fileId != FILE_ID_UNUSED, "fileId != FILE_ID_UNUSED");
    ASSERT_MSG(mgr->m_writable, "archive->m_writable");
    return fileId != FILE_ID_UNUSED && mgr->m_writable;
}

// Writes or replaces one stream and returns its MFT index, or 0 on refusal. Ids linked to the same
// file share the chain, so all of them see the change. An unknown id gets a new chain, whose first
// entry is this stream whatever its number.
unsigned ArchiveMgrWriteStream(ArchiveMgr* mgr, unsigned fileId, unsigned stream, const void* data,
                               unsigned bytes, unsigned extraBytes) {
    if (!CheckWrite(mgr, fileId))
        return 0;
    ASSERT_MSG(stream <= 255, "stream <= 255");
    ASSERT_MSG(data || !bytes, "data || !bytes");
    ASSERT_MSG(extraBytes <= bytes && extraBytes <= 0xFFFF, "extraBytes <= size");
    // The limits match the entry's fields: the stream number is stored in 8 bits, extraBytes in
    // 16.
    if (stream > 255 || (!data && bytes) || extraBytes > bytes || extraBytes > 0xFFFF)
        return 0;
    if (!mgr->m_dirty)
        ArchiveBeginModification(mgr);

    unsigned index;
    unsigned n = ArchiveIdFind(mgr, fileId);
    if (n == ARCHIVE_NIL) {
        index = ArchiveNewEntry(mgr);
        if (!index)
            return 0;
        ArchiveAlloc& alloc = mgr->m_entryArray[index].alloc;
        alloc.flags = FLAG_ENTRY_USED | FLAG_FIRST_STREAM;
        alloc.stream = (uint8_t)stream;
        alloc.nextStream = 0;
        ArchiveDirAdd(mgr, fileId, index);
    } else {
        unsigned first = mgr->m_nodes[n].mftIndex;
        index = ArchiveMgrFindStream(mgr, fileId, stream);
        if (!index) {
            index = ArchiveNewEntry(mgr);
            if (!index)
                return 0;
            ArchiveAlloc& alloc = mgr->m_entryArray[index].alloc;
            alloc.flags = FLAG_ENTRY_USED;
            alloc.stream = (uint8_t)stream;
            // Inserted right behind the first stream, so the chain first, A becomes first, new, A.
            // The head stays the same, and with it the index the directory holds.
            alloc.nextStream = mgr->m_entryArray[first].alloc.nextStream;
            mgr->m_entryArray[first].alloc.nextStream = index;
        }
    }
    uint64_t offset = ArchiveSetEntry(mgr, index, bytes, extraBytes, Crc32(0, data, bytes));
    if (bytes)
        mgr->m_io.write(mgr->m_user, offset, data, bytes);
    FlushIfDue(mgr);
    return index;
}

bool ArchiveMgrDeleteFile(ArchiveMgr* mgr, unsigned fileId) {
    if (!CheckWrite(mgr, fileId))
        return false;
    unsigned n = ArchiveIdFind(mgr, fileId);
    if (n == ARCHIVE_NIL)
        return false;
    // Streams go with the last id: if ids 5 and 9 share entry 20, removing 5 returns 0 and keeps
    // them, and removing 9 then returns 20.
    unsigned deleteIndex = ArchiveDirRemove(mgr, n);
    if (deleteIndex)
        ArchiveDeleteChain(mgr, deleteIndex);
    // Has to precede FlushIfDue, which does nothing unless the archive is dirty.
    if (!mgr->m_dirty)
        ArchiveBeginModification(mgr);
    FlushIfDue(mgr);
    return true;
}

bool ArchiveMgrLinkFile(ArchiveMgr* mgr, unsigned linkId, unsigned existingId) {
    if (!CheckWrite(mgr, linkId) || !CheckWrite(mgr, existingId))
        return false;
    unsigned existing = ArchiveIdFind(mgr, existingId);
    if (existing == ARCHIVE_NIL)
        return false;
    // Linking a file to itself changes nothing; going on would remove the id, and perhaps the
    // streams, that the link needs.
    if (linkId == existingId)
        return true;
    unsigned mftIndex = mgr->m_nodes[existing].mftIndex;
    unsigned old = ArchiveIdFind(mgr, linkId);
    if (old != ARCHIVE_NIL) {
        // An id in use is moved to the new file. If it already shares the target's chain,
        // existingId still holds that chain, so 0 comes back and no stream is deleted.
        unsigned deleteIndex = ArchiveDirRemove(mgr, old);
        if (deleteIndex)
            ArchiveDeleteChain(mgr, deleteIndex);
    }
    ArchiveDirAdd(mgr, linkId, mftIndex);
    if (!mgr->m_dirty)
        ArchiveBeginModification(mgr);
    FlushIfDue(mgr);
    return true;
}

void ArchiveMgrSetAutoFlush(ArchiveMgr* mgr, bool on) {
    ASSERT_MSG(mgr, "archive");
    if (!mgr)
        return;
    mgr->m_autoFlush = on;
    // Changes collected so far are committed at once, whether the mode is turned on or off. During
    // a running cycle they wait; ArchiveMgrIoComplete picks them up if the mode is then on.
    if (mgr->m_dirty && mgr->m_writeState == STATE_READY && !mgr->m_ioError)
        ArchiveFlushMft(mgr);
}

void ArchiveMgrMarkCorrupt(ArchiveMgr* mgr) {
    ASSERT_MSG(mgr, "archive");
    if (!mgr || !mgr->m_writable)
        return;
    mgr->m_header.flags |= HEADER_FLAG_REPAIR;
    // Keeps a repair commit that is still under way from clearing the new request.
    mgr->m_clearRepairOnCommit = false;
    // While a cycle runs, m_header may already name an MFT that is not flushed, so the write is
    // left to the cycle's next header write, which carries the flag along.
    if (mgr->m_writeState == STATE_READY)
        ArchiveWriteHeaderTail(mgr);
}
