// Archive manager: the repair scan.  Finds the newest MFT that loads (when
// none is loaded), then checks every stream against its CRC and drops every
// file with a damaged stream, under all its ids.
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/exe/archiveint.h"
#include "base/rtl/file.h"
#include "base/rtl/log.h"

namespace {

// Reporting state of one repair: numer counts the steps already reported, denom is the fixed
// total. Callers report first and then advance numer, so it must never pass denom.
struct Progress {
    ArchiveMgr* mgr;
    unsigned numer;
    unsigned denom;
    void Report() {
        ASSERT_MSG(numer <= denom, "progressNumer <= progressDenom");
        if (mgr->m_progress)
            mgr->m_progress(numer, denom);
    }
};

// The entry whose link leads to each entry (0: none), built once per scan.
void BuildPrevious(ArchiveMgr* mgr, TArray<unsigned>* previous) {
    unsigned count = mgr->m_entryArray.Count();
    // GrowZero fills the table with 0, which stands for "no predecessor"; entry 0 is the
    // descriptor, so it cannot be a real one.
    if (!previous->GrowZero(count))
        return;
    for (unsigned i = INDEX_FIRST_FILE; i < count; ++i) {
        const ArchiveAlloc& alloc = mgr->m_entryArray[i].alloc;
        // When two entries link to the same stream, the one with the higher index stays in the
        // table.
        if ((alloc.flags & FLAG_ENTRY_USED) && alloc.nextStream && alloc.nextStream < count)
            (*previous)[alloc.nextStream] = i;
    }
}

// The first entry of the chain that holds index, or 0 when no chain
// reaches it.
unsigned ChainHead(ArchiveMgr* mgr, const TArray<unsigned>& previous, unsigned index) {
    // Walks backwards from index through the predecessor table until it meets an entry flagged as
    // first stream. The guard allows at most one step per entry, so a ring of links ends the walk
    // with 0.
    unsigned count = mgr->m_entryArray.Count();
    for (unsigned guard = count; guard-- && index < count;) {
        const ArchiveAlloc& alloc = mgr->m_entryArray[index].alloc;
        if (!(alloc.flags & FLAG_ENTRY_USED))
            return 0;
        if (alloc.flags & FLAG_FIRST_STREAM)
            return index;
        unsigned prev = index < previous.Count() ? previous[index] : 0;
        // The table is not updated while files are dropped, so each step is checked against the
        // live entry. A freed predecessor is zeroed, its nextStream is 0, and the stale link is
        // refused.
        if (!prev || prev >= count || mgr->m_entryArray[prev].alloc.nextStream != index)
            return 0;
        index = prev;
    }
    return 0;
}

// Drops the file whose chain holds index: every id that maps to it and
// every stream.  A stream no chain reaches is dropped alone.
void DropFile(ArchiveMgr* mgr, const TArray<unsigned>& previous, unsigned index) {
    unsigned head = ChainHead(mgr, previous, index);
    if (!head) {
        ArchiveFreeEntry(mgr, index);
        return;
    }
    // Each ArchiveDirRemove takes one id off the list of this entry, so the loop runs until no id
    // is left. The id is logged first because the node is given up by the removal.
    while (head < mgr->m_mftArray.Count() && mgr->m_mftArray[head].refCount) {
        unsigned n = mgr->m_mftArray[head].head;
        LogMsg(LOG_SEVERITY_WARNING, "Archive: file 0x%x is damaged and was removed",
               mgr->m_nodes[n].fileId);
        ArchiveDirRemove(mgr, n);
    }
    ArchiveDeleteChain(mgr, head);
}

// Further streams that no chain reaches hold space and nothing else.
void DropUnreachable(ArchiveMgr* mgr) {
    unsigned count = mgr->m_entryArray.Count();
    TArray<uint8_t> reached;
    if (!reached.GrowZero(count))
        return;
    for (unsigned i = INDEX_FIRST_FILE; i < count; ++i) {
        const ArchiveAlloc& alloc = mgr->m_entryArray[i].alloc;
        if ((alloc.flags & (FLAG_ENTRY_USED | FLAG_FIRST_STREAM)) != (FLAG_ENTRY_USED | FLAG_FIRST_STREAM))
            continue;
        // Stopping at a stream already marked also ends the walk when the links form a ring.
        for (unsigned next = alloc.nextStream; next && next < count && !reached[next];
             next = mgr->m_entryArray[next].alloc.nextStream)
            reached[next] = 1;
    }
    // Going downwards lets a run of orphans at the end shrink the array instead of filling the
    // free list: with 22 entries, freeing 21 and then 20 leaves a count of 20.
    for (unsigned i = count; i-- > INDEX_FIRST_FILE;) {
        if (i >= mgr->m_entryArray.Count())
            continue;
        const ArchiveAlloc& alloc = mgr->m_entryArray[i].alloc;
        if ((alloc.flags & FLAG_ENTRY_USED) && !(alloc.flags & FLAG_FIRST_STREAM) && !reached[i]) {
            LogMsg(LOG_SEVERITY_WARNING, "Archive: entry %u belongs to no file and was removed", i);
            ArchiveFreeEntry(mgr, i);
        }
    }
}

}  // namespace

// Works in two passes: without a loaded MFT it first looks for one at every block start, then it
// checks the streams. False means nothing usable was found and m_repaired stays unset. A writable
// archive also starts a commit of the result; a read-only one is repaired in memory alone.
bool ArchiveRepair(ArchiveMgr* mgr, uint64_t fileSize, bool mftLoaded) {
    LogMsg(LOG_SEVERITY_NOTE, "Repairing corrupt archive");
    const unsigned bufferSize = REPAIR_BUFFER_BYTES;
    // Chunks start at multiples of the buffer size, so this divisibility is what makes every block
    // start of the file fall on a step of off in the scan below.
    ASSERT_MSG(!(bufferSize % mgr->m_blockSize), "!(bufferSize % blockSize)");
    if (bufferSize % mgr->m_blockSize)
        return false;
    uint8_t* buffer = (uint8_t*)ALLOC(bufferSize, 0);
    if (!buffer)
        return false;

    uint64_t chunks64 = (fileSize + bufferSize - 1) / bufferSize;
    // The cap keeps the sum of both progress parts within 32 bits. It limits the reporting alone;
    // the scan still runs over chunks64.
    unsigned chunks = chunks64 > 0x10000000u ? 0x10000000u : (unsigned)chunks64;
    unsigned denomForScanMft = mftLoaded ? 0 : chunks;
    unsigned denomForScanFiles = chunks > 10 ? chunks : 10;
    Progress progress = {mgr, 0, denomForScanMft + denomForScanFiles};

    bool ok = true;
    if (!mftLoaded) {
        bool found = false;
        uint64_t bestOffset = 0, bestSize = 0;
        bool bestLoaded = false;     // the tables in memory are the best candidate's
        uint32_t bestSequence = 0;
        unsigned blockSize = mgr->m_blockSize;
        for (uint64_t chunk = 0; chunk < chunks64; ++chunk) {
            if (progress.numer < denomForScanMft) {
                progress.Report();
                ++progress.numer;
            }
            uint64_t start = chunk * bufferSize;
            // The last chunk may be short: a file of 2621440 bytes gives 3 chunks, the third with
            // 524288 bytes.
            unsigned bytes = (unsigned)(fileSize - start < bufferSize ? fileSize - start : bufferSize);
            if (!mgr->m_io.read(mgr->m_user, start, buffer, bytes))
                continue;
            for (unsigned off = 0; off + MFT_ENTRY_BYTES <= bytes; off += blockSize) {
                const uint8_t* p = buffer + off;
                if (ArchiveGet32(p) != MFT_SIGNATURE || ArchiveGet32(p + 8) ||
                    ArchiveGet32(p + 12) < MFT_FIXED_ENTRIES)
                    continue;
                uint64_t offset = start + off;
                // The field at byte 12 is the entry count, so 100 entries make a table of 2400
                // bytes.
                uint64_t size = (uint64_t)ArchiveGet32(p + 12) * MFT_ENTRY_BYTES;
                // Each attempt loads into the manager's own tables, so even a failed one may
                // replace the best candidate's data. That is why bestLoaded is cleared on both
                // paths.
                if (!ArchiveLoadMft(mgr, offset, size, fileSize) || !ArchiveLoadTables(mgr)) {
                    bestLoaded = false;
                    continue;
                }
                bestLoaded = false;
                // The signed difference orders sequence numbers across the wrap: 1 after
                // 0xFFFFFFFF gives 2 and counts as newer. An equal number gives 0, so the
                // candidate at the lower offset is kept.
                if (!found || (int32_t)(mgr->m_sequence - bestSequence) >= 1) {
                    bestLoaded = true;
                    found = true;
                    bestOffset = offset;
                    bestSize = size;
                    bestSequence = mgr->m_sequence;
                }
            }
        }
        if (!found) {
            LogMsg(LOG_SEVERITY_WARNING, "Archive: the repair found no intact MFT");
            ok = false;
        } else if (!bestLoaded) {
            // A later candidate has overwritten the tables, so the best one is loaded again from
            // its remembered place.
            bool result = ArchiveLoadMft(mgr, bestOffset, bestSize, fileSize) && ArchiveLoadTables(mgr);
            ASSERT_MSG(result, "result");
            ok = result;
        }
        if (ok) {
            LogMsg(LOG_SEVERITY_NOTE, "Archive: using the MFT at %I64u (sequence %u)", bestOffset,
                   bestSequence);
            // The header is rewritten to name it (below, or by the next
            // header write of a writable archive).
            mgr->m_header.mftOffset = bestOffset;
            mgr->m_header.mftSize = (uint32_t)bestSize;
        }
    }

    if (ok) {
        // Every stream of every file against its CRC.
        progress.numer = denomForScanMft;
        unsigned count = mgr->m_entryArray.Count();
        TArray<unsigned> previous(64);
        BuildPrevious(mgr, &previous);
        unsigned steps = 0;
        for (unsigned index = INDEX_FIRST_FILE; index < mgr->m_entryArray.Count(); ++index) {
            // Reports keep pace with index / count. With 32 entries and 10 steps, index 16 gives
            // 32768, which steps 0 to 5 do not exceed, so six reports come at once. count stays
            // the starting value although drops can shorten the array.
            while (steps < denomForScanFiles &&
                   (uint64_t)index * 65536 / count >= (uint64_t)steps * 65536 / denomForScanFiles) {
                progress.Report();
                ++progress.numer;
                ++steps;
            }
            // A copy, because DropFile can clear or cut off the entry. Streams dropped along with
            // an earlier one have no used flag left and are skipped.
            const ArchiveMftEntry entry = mgr->m_entryArray[index];
            if (!(entry.alloc.flags & FLAG_ENTRY_USED))
                continue;
            uint32_t crc = 0;
            bool readOk = true;
            // An empty stream reads nothing, so crc stays 0 and is compared as such.
            if (entry.alloc.size && entry.alloc.offset <= fileSize &&
                entry.alloc.size <= fileSize - entry.alloc.offset) {
                for (uint32_t done = 0; done < entry.alloc.size && readOk;) {
                    unsigned piece = entry.alloc.size - done < bufferSize ? entry.alloc.size - done : bufferSize;
                    readOk = mgr->m_io.read(mgr->m_user, entry.alloc.offset + done, buffer, piece);
                    // The CRC is carried from piece to piece. After a failed read its value has no
                    // meaning, and readOk decides.
                    crc = Crc32(crc, buffer, piece);
                    done += piece;
                }
            }
            if (!readOk || crc != entry.crc)
                DropFile(mgr, previous, index);
        }
        // Must follow the CRC pass, since dropping a stream alone can leave the streams behind it
        // without a chain.
        DropUnreachable(mgr);
        progress.numer = progress.denom;
        progress.Report();
    }
    FREE(buffer);
    if (!ok)
        return false;

    mgr->m_repaired = true;
    if (mgr->m_writable) {
        // Until the repaired MFT is committed, the header asks for another
        // repair.
        mgr->m_header.flags |= HEADER_FLAG_REPAIR;
        // ArchiveMgrIoComplete removes the repair flag in the same header write that names the new
        // MFT.
        mgr->m_clearRepairOnCommit = true;
        // The change protocol writes just the last 16 header bytes, so damaged leading fields need
        // this full write, done synchronously before the commit starts.
        if (mgr->m_headerDamaged) {
            ArchiveHeader header = mgr->m_header;
            uint8_t bytes[ARCHIVE_HEADER_BYTES];
            ArchiveHeaderWrite(header, bytes);
            if (!mgr->m_io.writeSync(mgr->m_user, 0, bytes, ARCHIVE_HEADER_BYTES)) {
                LogMsg(LOG_SEVERITY_WARNING, "Archive: the repaired header could not be written");
                // A nonzero m_ioError makes the calls below skip their writes, so nothing is
                // committed, yet the function still returns true with the repaired tables in
                // memory.
                mgr->m_ioError = 3;
            } else {
                LogMsg(LOG_SEVERITY_NOTE, "Archive: header rewritten");
            }
        }
        ArchiveBeginModification(mgr);
        ASSERT_MSG(mgr->m_writeState == STATE_READY, "m_writeState == STATE_READY");
        ArchiveFlushMft(mgr);
    }
    return true;
}
