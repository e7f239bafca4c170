// Archive manager: layout of the archive file, loading, creating, and the
// directory of file ids.
#include "base/rtl/exe/archive.h"

#include <string.h>
#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/exe/archiveint.h"
#include "base/rtl/file.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"

// Keeps the tables of an archive file in memory: the MFT, whose entries place each stream in the
// file, and a directory that maps file ids to MFT entries. ArchiveMgrOpen reads the header, then
// the MFT it points to, then the directory, whose place is known from the MFT; when a step fails,
// ArchiveRepair is tried, and a writable manager finally falls back to creating an empty archive.
// The queries go from a file id through a hash to its first MFT entry and from there along the
// chain of streams. File access goes through the caller's procedures in m_io.
static int CompareBySize(const void* a, const void* b, uintptr_t) {
    const ArchiveExtent* x = (const ArchiveExtent*)a;
    const ArchiveExtent* y = (const ArchiveExtent*)b;
    if (x->size != y->size)
        return x->size < y->size ? -1 : 1;
    // The offset breaks ties, so two free extents of equal size still differ and a removal from
    // the size tree hits exactly the intended one.
    if (x->offset != y->offset)
        return x->offset < y->offset ? -1 : 1;
    return 0;
}

// Orders extents by their place in the file, with the size as tie-break. The fields are compared
// rather than subtracted, since a difference of offsets need not fit the int result.
static int CompareByOffset(const void* a, const void* b, uintptr_t) {
    const ArchiveExtent* x = (const ArchiveExtent*)a;
    const ArchiveExtent* y = (const ArchiveExtent*)b;
    if (x->offset != y->offset)
        return x->offset < y->offset ? -1 : 1;
    if (x->size != y->size)
        return x->size < y->size ? -1 : 1;
    return 0;
}

ArchiveMgr::ArchiveMgr()
    : m_entryArray(10), m_freeEntries(16), m_pairs(32), m_emptySlots(64), m_mftArray(64),
      m_nodes(64), m_freeNodes(64), m_buckets(16), m_pendingFree(16), m_awaiting(16) {
    memset(&m_io, 0, sizeof(m_io));
    ArchiveHeaderInit(&m_header);
    // Both trees store copies of the same record type and differ just in the order, one for
    // looking up by size and one by position.
    BTreeInit(&m_sizeTree, CompareBySize, sizeof(ArchiveExtent));
    BTreeInit(&m_offsetTree, CompareByOffset, sizeof(ArchiveExtent));
}

ArchiveMgr::~ArchiveMgr() {}

// ---- layout -------------------------------------------------------------------------

void ArchiveHeaderInit(ArchiveHeader* header) {
    // The first byte depends on the program: id 1 gives 0x33. ForeignHeader uses this to recognise
    // the archives of other programs.
    header->signature[0] = (uint8_t)(0x32 + AppGetProgramId());
    header->signature[1] = 'O';
    header->signature[2] = 'V';
    header->signature[3] = 0x1A;
    header->headerSize = ARCHIVE_HEADER_BYTES;
    header->blockSize = ARCHIVE_BLOCK_SIZE;
    // Needs the signature and both sizes to be set already. The fields below aren't covered, so
    // the MFT's place and the flags can change later without a new CRC.
    header->crc = ArchiveHeaderCrc(*header);
    header->mftOffset = 0;
    header->mftSize = 0;
    header->flags = 0;
}

// Writes field by field at fixed positions, so padding in the struct can't reach the file.
// ArchiveHeaderRead must use the same positions.
void ArchiveHeaderWrite(const ArchiveHeader& header, uint8_t bytes[ARCHIVE_HEADER_BYTES]) {
    memcpy(bytes, header.signature, 4);
    ArchivePut32(bytes + 4, header.headerSize);
    ArchivePut32(bytes + 8, header.blockSize);
    ArchivePut32(bytes + 12, header.crc);
    ArchivePut64(bytes + 16, header.mftOffset);
    ArchivePut32(bytes + 24, header.mftSize);
    ArchivePut32(bytes + 28, header.flags);
}

void ArchiveHeaderRead(ArchiveHeader* header, const uint8_t bytes[ARCHIVE_HEADER_BYTES]) {
    memcpy(header->signature, bytes, 4);
    header->headerSize = ArchiveGet32(bytes + 4);
    header->blockSize = ArchiveGet32(bytes + 8);
    header->crc = ArchiveGet32(bytes + 12);
    header->mftOffset = ArchiveGet64(bytes + 16);
    header->mftSize = ArchiveGet32(bytes + 24);
    header->flags = ArchiveGet32(bytes + 28);
}

uint32_t ArchiveHeaderCrc(const ArchiveHeader& header) {
    uint8_t bytes[ARCHIVE_HEADER_BYTES];
    ArchiveHeaderWrite(header, bytes);
    // 12 bytes are the signature, the header size and the block size, 4 each. The CRC itself
    // follows at byte 12 and has to stay outside.
    return Crc32(0, bytes, 12);
}

// The fields fill 24 bytes without a gap: 8 + 4 + 2 + 1 + 1 + 4 + 4. ArchiveEntryRead is the exact
// counterpart.
void ArchiveEntryWrite(const ArchiveMftEntry& entry, uint8_t bytes[MFT_ENTRY_BYTES]) {
    ArchivePut64(bytes, entry.alloc.offset);
    ArchivePut32(bytes + 8, entry.alloc.size);
    ArchivePut16(bytes + 12, entry.alloc.extraBytes);
    bytes[14] = entry.alloc.flags;
    bytes[15] = entry.alloc.stream;
    ArchivePut32(bytes + 16, entry.alloc.nextStream);
    ArchivePut32(bytes + 20, entry.crc);
}

void ArchiveEntryRead(ArchiveMftEntry* entry, const uint8_t bytes[MFT_ENTRY_BYTES]) {
    entry->alloc.offset = ArchiveGet64(bytes);
    entry->alloc.size = ArchiveGet32(bytes + 8);
    entry->alloc.extraBytes = ArchiveGet16(bytes + 12);
    entry->alloc.flags = bytes[14];
    entry->alloc.stream = bytes[15];
    entry->alloc.nextStream = ArchiveGet32(bytes + 16);
    entry->crc = ArchiveGet32(bytes + 20);
}

// The buffer must have room for m_entryArray.Count() entries. Place 0 holds no entry but the MFT's
// own header with signature, sequence and count, so the entries start at index 1.
void ArchiveMftSerialize(const ArchiveMgr* mgr, uint8_t* bytes) {
    unsigned count = mgr->m_entryArray.Count();
    memset(bytes, 0, MFT_ENTRY_BYTES);
    ArchivePut32(bytes, MFT_SIGNATURE);
    ArchivePut32(bytes + 4, mgr->m_sequence);
    ArchivePut32(bytes + 8, 0);
    ArchivePut32(bytes + 12, count);
    for (unsigned i = 1; i < count; ++i)
        ArchiveEntryWrite(mgr->m_entryArray[i], bytes + (size_t)i * MFT_ENTRY_BYTES);
}

// Leaves out the MFT's own entry, because that is where this CRC is stored. The bytes before and
// after it are chained into one value, and size must reach at least up to that entry.
uint32_t ArchiveMftCrc(const uint8_t* bytes, unsigned size) {
    uint32_t crc = Crc32(0, bytes, INDEX_MFT * MFT_ENTRY_BYTES);
    unsigned from = (INDEX_MFT + 1) * MFT_ENTRY_BYTES;
    return size > from ? Crc32(crc, bytes + from, size - from) : crc;
}

// Skips 0 on wrap-around: 0xFFFFFFFF is followed by 1.
uint32_t ArchiveNextSequence(uint32_t seq) {
    return seq + 1 ? seq + 1 : 1;
}

// Works for block sizes that are powers of two, which ValidHeader ensures for loaded headers. With
// blocks of 512, a size of 513 becomes 1024, while 512 and 0 stay as they are. The mask is 64 bits
// wide so that its complement keeps the upper half of the size.
uint64_t ArchiveRoundUp(const ArchiveMgr* mgr, uint64_t size) {
    uint64_t mask = mgr->m_blockSize - 1;
    return (size + mask) & ~mask;
}

static bool ValidHeader(const ArchiveHeader& header) {
    ArchiveHeader expected;
    ArchiveHeaderInit(&expected);
    if (memcmp(header.signature, expected.signature, 4))
        return false;
    if (header.headerSize < ARCHIVE_HEADER_BYTES)
        return false;
    // A power of two shares no bit with its predecessor: 512 & 511 is 0, but 768 & 767 is 512 and
    // is refused. Zero would pass that test, hence the separate check.
    if (!header.blockSize || header.blockSize > ARCHIVE_MAX_BLOCK_SIZE ||
        (header.blockSize & (header.blockSize - 1)))
        return false;
    return header.crc == ArchiveHeaderCrc(header);
}

// The intact header of another program's archive (a program id other than
// ours in the first byte): such an archive is never taken over.
static bool ForeignHeader(const ArchiveHeader& header) {
    ArchiveHeader expected;
    ArchiveHeaderInit(&expected);
    return header.signature[0] != expected.signature[0] &&
           header.signature[0] >= 0x32 && !memcmp(header.signature + 1, expected.signature + 1, 3) &&
           header.crc == ArchiveHeaderCrc(header);
}

// The fixed entries are single streams with number 0, without extra bytes or a successor.
static bool ValidFixedEntry(const ArchiveMftEntry& entry) {
    return !entry.alloc.extraBytes &&
           (entry.alloc.flags & (FLAG_ENTRY_USED | FLAG_FIRST_STREAM)) ==
               (FLAG_ENTRY_USED | FLAG_FIRST_STREAM) &&
           !entry.alloc.stream && !entry.alloc.nextStream;
}

// Checks the range before it touches the array, so any index may be passed, including 0 and the
// fixed entries, which are no files.
static bool IsUsedFile(const ArchiveMgr* mgr, unsigned index) {
    return index >= INDEX_FIRST_FILE && index < mgr->m_entryArray.Count() &&
           (mgr->m_entryArray[index].alloc.flags & FLAG_ENTRY_USED);
}

// ---- loading the MFT ----------------------------------------------------------------

bool ArchiveLoadMft(ArchiveMgr* mgr, uint64_t offset, uint64_t size, uint64_t fileSize) {
    // Starts from empty tables, so a failed load leaves no entries of an earlier one. m_blockSize
    // must already be set, because the alignment check further down uses it.
    mgr->m_entryArray.Truncate(0);
    mgr->m_freeEntries.Truncate(0);
    ArchiveEmptyDirectory(mgr, 0);
    ArchiveClearSpace(mgr);

    if (size % MFT_ENTRY_BYTES || size / MFT_ENTRY_BYTES < MFT_FIXED_ENTRIES)
        return false;
    // Comparing with the space left after offset avoids the sum offset + size, which could
    // overflow. The upper limit lets the size be used as an unsigned later on.
    if (offset > fileSize || size > fileSize - offset || size > 0xFFFFFFF0u)
        return false;
    unsigned count = (unsigned)(size / MFT_ENTRY_BYTES);

    // The fixed entries first: only an MFT whose own entry names this very
    // extent is read whole (a damaged count never sizes an allocation).
    const unsigned fixedBytes = MFT_FIXED_ENTRIES * MFT_ENTRY_BYTES;
    uint8_t head[MFT_FIXED_ENTRIES * MFT_ENTRY_BYTES];
    if (!mgr->m_io.read(mgr->m_user, offset, head, fixedBytes))
        return false;
    // The count stored in the MFT has to agree with the size the caller passed in, and the third
    // field must be 0, as ArchiveMftSerialize writes it.
    if (ArchiveGet32(head) != MFT_SIGNATURE || ArchiveGet32(head + 8) || ArchiveGet32(head + 12) != count)
        return false;
    ArchiveMftEntry fixed[INDEX_MFT + 1];
    for (unsigned i = INDEX_HEADER; i <= INDEX_MFT; ++i)
        ArchiveEntryRead(&fixed[i], head + i * MFT_ENTRY_BYTES);
    const ArchiveMftEntry& header = fixed[INDEX_HEADER];
    const ArchiveMftEntry& directory = fixed[INDEX_DIRECTORY];
    const ArchiveMftEntry& mft = fixed[INDEX_MFT];
    // The header's entry must describe the very start of the file with the fixed header length.
    if (!ValidFixedEntry(header) || header.alloc.offset || header.alloc.size != ARCHIVE_HEADER_BYTES)
        return false;
    if (!ValidFixedEntry(directory) || !ValidFixedEntry(mft))
        return false;
    if (mft.alloc.offset != offset || mft.alloc.size != size)
        return false;
    uint32_t sequence = ArchiveGet32(head + 4);

    uint8_t* bytes = (uint8_t*)ALLOC((size_t)size, 0);
    if (!bytes)
        return false;
    // Failures from here on leave the block by break, so the buffer is freed and the half-filled
    // tables are emptied in one place.
    bool ok = false;
    do {
        memcpy(bytes, head, fixedBytes);
        if (count > MFT_FIXED_ENTRIES &&
            !mgr->m_io.read(mgr->m_user, offset + fixedBytes, bytes + fixedBytes,
                            (unsigned)size - fixedBytes))
            break;
        if (!mgr->m_entryArray.SetCount(count))
            break;
        // Place 0 held the MFT's header, not an entry, so its bytes must not be read as one.
        memset(&mgr->m_entryArray[0], 0, sizeof(ArchiveMftEntry));
        for (unsigned i = 1; i < count; ++i)
            ArchiveEntryRead(&mgr->m_entryArray[i], bytes + (size_t)i * MFT_ENTRY_BYTES);
        // Nothing from the entries is used before this check. The expected value comes from the
        // MFT's own entry, which the CRC leaves out.
        if (ArchiveMftCrc(bytes, (unsigned)size) != mft.crc)
            break;

        // Reserved entries and free file entries carry nothing.
        for (unsigned i = INDEX_MFT + 1; i < INDEX_FIRST_FILE; ++i)
            memset(&mgr->m_entryArray[i], 0, sizeof(ArchiveMftEntry));
        // Clearing gives free entries a size of 0, so the extent check below passes over whatever
        // they still contained.
        for (unsigned i = INDEX_FIRST_FILE; i < count; ++i)
            if (!(mgr->m_entryArray[i].alloc.flags & FLAG_ENTRY_USED))
                memset(&mgr->m_entryArray[i], 0, sizeof(ArchiveMftEntry));

        bool extentsOk = true;
        for (unsigned i = 1; i < count && extentsOk; ++i) {
            const ArchiveAlloc& alloc = mgr->m_entryArray[i].alloc;
            if (!alloc.size)
                continue;
            // The low 32 bits of the offset are enough for the alignment test, since the block
            // size is itself a 32-bit power of two.
            if ((uint32_t)alloc.offset & (mgr->m_blockSize - 1))
                extentsOk = false;
            else if (alloc.offset > fileSize || alloc.size > fileSize - alloc.offset)
                extentsOk = false;
            else if (alloc.extraBytes > alloc.size)
                extentsOk = false;
        }
        if (!extentsOk)
            break;

        // Chains: every link goes to a used further stream (never a first
        // entry), no entry is reached twice, no chain loops and no chain
        // holds a stream number twice.
        TArray<uint8_t> reached;
        if (!reached.GrowZero(count))
            break;
        bool chainsOk = true;
        for (unsigned i = INDEX_FIRST_FILE; i < count && chainsOk; ++i) {
            const ArchiveAlloc& first = mgr->m_entryArray[i].alloc;
            if (!(first.flags & FLAG_ENTRY_USED) || !(first.flags & FLAG_FIRST_STREAM))
                continue;
            // One bit for each possible stream number of a chain: number 10 is bit 2 of byte 1.
            uint8_t streams[256 / 8] = {};
            streams[first.stream >> 3] |= (uint8_t)(1 << (first.stream & 7));
            // A loop reaches an entry a second time, or the first entry.
            for (unsigned next = first.nextStream; next; next = mgr->m_entryArray[next].alloc.nextStream) {
                // The range is checked before the entry is read; the loop's step then uses an
                // index that has passed this test.
                if (next < INDEX_FIRST_FILE || next >= count) {
                    chainsOk = false;
                    break;
                }
                const ArchiveAlloc& alloc = mgr->m_entryArray[next].alloc;
                // The first-stream flag catches a link back to the start of a chain, and reached
                // catches both a loop further along and an entry shared by two chains.
                if (!(alloc.flags & FLAG_ENTRY_USED) || (alloc.flags & FLAG_FIRST_STREAM) ||
                    reached[next] || (streams[alloc.stream >> 3] & (1 << (alloc.stream & 7)))) {
                    chainsOk = false;
                    break;
                }
                reached[next] = 1;
                streams[alloc.stream >> 3] |= (uint8_t)(1 << (alloc.stream & 7));
            }
        }
        if (!chainsOk)
            break;
        for (unsigned i = INDEX_FIRST_FILE; i < count; ++i)
            if (!(mgr->m_entryArray[i].alloc.flags & FLAG_ENTRY_USED))
                mgr->m_freeEntries.Add(i);

        // Comes after the checks because it works from the extents of the entries, which are known
        // by now to be aligned and inside the file.
        if (!ArchiveBuildFreeList(mgr, fileSize))
            break;
        // Set on success alone, so an attempt with an unusable MFT leaves the sequence number
        // untouched.
        mgr->m_sequence = sequence;
        ok = true;
    } while (false);
    FREE(bytes);
    if (!ok) {
        mgr->m_entryArray.Truncate(0);
        mgr->m_freeEntries.Truncate(0);
        ArchiveClearSpace(mgr);
    }
    return ok;
}

// ---- the directory ------------------------------------------------------------------

static unsigned BucketOf(const ArchiveMgr* mgr, unsigned fileId) {
    // The mask replaces a modulo and needs a bucket count that is a power of two; SizeHash picks
    // no other.
    return fileId & (mgr->m_buckets.Count() - 1);
}

// Sizes the hash for a pair count: the largest power of two not above
// count + 512, at least 16; a larger bucket count rehashes every node.
static void SizeHash(ArchiveMgr* mgr, unsigned pairCount) {
    unsigned want = 16;
    // For 0 pairs the limit is 512 and gives 512 buckets; for 600 pairs it is 1112 and gives 1024.
    // The first condition keeps want * 2 from overflowing.
    while (want <= 0x40000000u && want * 2 <= pairCount + 512u)
        want *= 2;
    if (want <= mgr->m_buckets.Count())
        return;
    if (!mgr->m_buckets.SetCount(want))
        return;
    // A new bucket count changes the mask, so ids can move to other buckets and every chain is
    // built anew. The lists by MFT index don't depend on it and stay as they are.
    for (unsigned b = 0; b < want; ++b)
        mgr->m_buckets[b] = ARCHIVE_NIL;
    for (unsigned n = 0; n < mgr->m_nodes.Count(); ++n) {
        ArchiveIdNode& node = mgr->m_nodes[n];
        // Id 0 marks a node that ArchiveDirRemove has cleared and put on the free list; it belongs
        // in no bucket.
        if (!node.fileId)
            continue;
        unsigned b = BucketOf(mgr, node.fileId);
        node.nextInBucket = mgr->m_buckets[b];
        mgr->m_buckets[b] = n;
    }
}

void ArchiveEmptyDirectory(ArchiveMgr* mgr, unsigned pairCount) {
    mgr->m_pairs.Truncate(0);
    mgr->m_emptySlots.Truncate(0);
    mgr->m_mftArray.Truncate(0);
    mgr->m_nodes.Truncate(0);
    mgr->m_freeNodes.Truncate(0);
    // SizeHash returns early when enough buckets exist. Dropping them first makes it fill new ones
    // with ARCHIVE_NIL; otherwise old heads would refer to nodes that are gone.
    mgr->m_buckets.Truncate(0);
    SizeHash(mgr, pairCount);
}

unsigned ArchiveIdFind(const ArchiveMgr* mgr, unsigned fileId) {
    // Without buckets the mask in BucketOf would wrap to all ones and index past the array.
    if (!mgr->m_buckets.Count())
        return ARCHIVE_NIL;
    for (unsigned n = mgr->m_buckets[BucketOf(mgr, fileId)]; n != ARCHIVE_NIL;
         n = mgr->m_nodes[n].nextInBucket)
        if (mgr->m_nodes[n].fileId == fileId)
            return n;
    return ARCHIVE_NIL;
}

// Adds an id to the hash and to the list of its MFT index.
static bool IdAdd(ArchiveMgr* mgr, unsigned fileId, unsigned pairIndex, unsigned mftIndex) {
    if (mftIndex >= mgr->m_mftArray.Count()) {
        unsigned old = mgr->m_mftArray.Count();
        if (!mgr->m_mftArray.GrowToIndex(mftIndex))
            return false;
        // New places need an explicit end mark, because 0 is a valid node number.
        for (unsigned i = old; i <= mftIndex; ++i)
            mgr->m_mftArray[i].head = ARCHIVE_NIL;
    }
    unsigned n;
    if (mgr->m_freeNodes.Count()) {
        n = mgr->m_freeNodes.Pop();
    } else {
        // Grows the hash at an average of two nodes per bucket: with 512 buckets and 1024 nodes
        // the limit becomes 1536 and the result 1024 buckets. It has to happen before the new node
        // exists, since rehashing links every node that has an id.
        if (mgr->m_nodes.Count() >= 2 * mgr->m_buckets.Count())
            SizeHash(mgr, mgr->m_nodes.Count());
        n = mgr->m_nodes.Count();
        if (!mgr->m_nodes.Grow(1))
            return false;
    }
    // The reference is taken after Grow, which may move the array.
    ArchiveIdNode& node = mgr->m_nodes[n];
    node.fileId = fileId;
    node.pairIndex = pairIndex;
    node.mftIndex = mftIndex;
    unsigned b = BucketOf(mgr, fileId);
    node.nextInBucket = mgr->m_buckets[b];
    mgr->m_buckets[b] = n;
    ArchiveMftRef& ref = mgr->m_mftArray[mftIndex];
    // The node goes to the front of a doubly linked list, so ArchiveDirRemove can unlink it there
    // without a search.
    node.prevInMft = ARCHIVE_NIL;
    node.nextInMft = ref.head;
    if (ref.head != ARCHIVE_NIL)
        mgr->m_nodes[ref.head].prevInMft = n;
    ref.head = n;
    ++ref.refCount;
    return true;
}

// Several ids may map to the same MFT index, but each id may be added once. The function returns
// nothing: if memory runs out the pair is simply absent, which a caller can see with
// ArchiveIdFind.
void ArchiveDirAdd(ArchiveMgr* mgr, unsigned fileId, unsigned mftIndex) {
    ASSERT_MSG(ArchiveIdFind(mgr, fileId) == ARCHIVE_NIL, "curr->fileId != fileId");
    unsigned slot;
    if (mgr->m_emptySlots.Count()) {
        // Reuses the place of a removed pair before the array grows, so the other pairs keep the
        // positions their nodes refer to.
        slot = mgr->m_emptySlots.Pop();
    } else {
        slot = mgr->m_pairs.Count();
        if (!mgr->m_pairs.Grow(1))
            return;
    }
    mgr->m_pairs[slot].fileId = fileId;
    mgr->m_pairs[slot].mftIndex = mftIndex;
    if (!IdAdd(mgr, fileId, slot, mftIndex)) {
        // Undoes the pair when the hash couldn't take it, so that the pairs and the nodes keep
        // matching.
        mgr->m_pairs[slot].fileId = mgr->m_pairs[slot].mftIndex = 0;
        mgr->m_emptySlots.Add(slot);
    }
}

// Takes a node number as returned by ArchiveIdFind. Returns the MFT index when its last id has
// gone, so that the caller can release the file, and 0 while other ids still use it; 0 is never
// the index of a file.
unsigned ArchiveDirRemove(ArchiveMgr* mgr, unsigned n) {
    // A copy, because the node is cleared before its MFT index is returned.
    ArchiveIdNode node = mgr->m_nodes[n];
    // The bucket chain.
    unsigned b = BucketOf(mgr, node.fileId);
    if (mgr->m_buckets[b] == n) {
        mgr->m_buckets[b] = node.nextInBucket;
    } else {
        // Bucket chains are singly linked, so the predecessor has to be searched for from the
        // head.
        unsigned p = mgr->m_buckets[b];
        while (p != ARCHIVE_NIL && mgr->m_nodes[p].nextInBucket != n)
            p = mgr->m_nodes[p].nextInBucket;
        ASSERT_MSG(p != ARCHIVE_NIL, "node");
        if (p != ARCHIVE_NIL)
            mgr->m_nodes[p].nextInBucket = node.nextInBucket;
    }
    // The list of its MFT index.
    ArchiveMftRef& ref = mgr->m_mftArray[node.mftIndex];
    if (node.prevInMft != ARCHIVE_NIL)
        mgr->m_nodes[node.prevInMft].nextInMft = node.nextInMft;
    else
        ref.head = node.nextInMft;
    if (node.nextInMft != ARCHIVE_NIL)
        mgr->m_nodes[node.nextInMft].prevInMft = node.prevInMft;
    ASSERT_MSG(ref.refCount, "mft.refCount");
    if (ref.refCount)
        --ref.refCount;
    // The pair.
    mgr->m_pairs[node.pairIndex].fileId = 0;
    mgr->m_pairs[node.pairIndex].mftIndex = 0;
    // The last pair is cut off and any other leaves a hole to be reused. The cut place is never on
    // the list of holes, so that list keeps to positions inside the array.
    if (node.pairIndex + 1 == mgr->m_pairs.Count())
        mgr->m_pairs.Truncate(node.pairIndex);
    else
        mgr->m_emptySlots.Add(node.pairIndex);
    // Clearing sets the id to 0, by which SizeHash recognises a free node.
    memset(&mgr->m_nodes[n], 0, sizeof(ArchiveIdNode));
    mgr->m_freeNodes.Add(n);
    return ref.refCount ? 0 : node.mftIndex;
}

// Removes every id that maps to an MFT index.
static void RemoveIdsOf(ArchiveMgr* mgr, unsigned mftIndex) {
    // Each removal takes the head off the list and lowers the count, so the loop ends when the
    // last id is gone.
    while (mftIndex < mgr->m_mftArray.Count() && mgr->m_mftArray[mftIndex].refCount)
        ArchiveDirRemove(mgr, mgr->m_mftArray[mftIndex].head);
}

static bool ArchiveLoadDirectory(ArchiveMgr* mgr) {
    // A copy, so that later changes to the entry array can't affect the values used here.
    const ArchiveMftEntry dirEntry = mgr->m_entryArray[INDEX_DIRECTORY];
    unsigned count = mgr->m_entryArray.Count();
    ArchiveEmptyDirectory(mgr, 0);
    if (dirEntry.alloc.size % DIR_PAIR_BYTES)
        return false;
    unsigned pairCount = dirEntry.alloc.size / DIR_PAIR_BYTES;
    uint8_t* bytes = (uint8_t*)ALLOC(dirEntry.alloc.size, 0);
    if (!bytes)
        return false;
    // The order matters: the CRC is compared before the pair array is sized and filled, so damaged
    // bytes never become pairs.
    bool ok = mgr->m_io.read(mgr->m_user, dirEntry.alloc.offset, bytes, dirEntry.alloc.size) &&
              Crc32(0, bytes, dirEntry.alloc.size) == dirEntry.crc && mgr->m_pairs.SetCount(pairCount);
    if (ok) {
        for (unsigned i = 0; i < pairCount; ++i) {
            mgr->m_pairs[i].fileId = ArchiveGet32(bytes + (size_t)i * DIR_PAIR_BYTES);
            mgr->m_pairs[i].mftIndex = ArchiveGet32(bytes + (size_t)i * DIR_PAIR_BYTES + 4);
        }
    }
    FREE(bytes);
    if (!ok) {
        ArchiveEmptyDirectory(mgr, 0);
        return false;
    }

    ArchiveEmptyDirectory(mgr, pairCount);
    mgr->m_pairs.SetCount(pairCount);
    // Indices beyond the MFT are not kept in the per-index array: they are
    // dropped below, like any index without a first stream.
    if (!mgr->m_mftArray.GrowToIndex(count - 1))
        return false;
    for (unsigned i = 0; i < count; ++i)
        mgr->m_mftArray[i].head = ARCHIVE_NIL;
    for (unsigned i = 0; i < pairCount; ++i) {
        ArchiveDirPair pair = mgr->m_pairs[i];
        if (!pair.fileId) {
            // Holes stay at their positions, because each node stores the position of its pair.
            mgr->m_emptySlots.Add(i);
            continue;
        }
        // An index such as 0x80000001 is negative here. Its pair gets neither a node nor a place
        // among the holes, so lookups don't find it and ArchiveDirAdd doesn't overwrite it.
        if ((int32_t)pair.mftIndex <= 0)
            continue;       // kept as it is, never a file
        if (pair.mftIndex >= count) {
            LogMsg(LOG_SEVERITY_WARNING, "Entry %u exists in directory but not mft", pair.mftIndex);
            mgr->m_pairs[i].fileId = mgr->m_pairs[i].mftIndex = 0;
            mgr->m_emptySlots.Add(i);
            continue;
        }
        // One id for two files can't be resolved here, so the whole directory is refused and Load
        // turns to ArchiveRepair.
        if (ArchiveIdFind(mgr, pair.fileId) != ARCHIVE_NIL) {
            LogMsg(LOG_SEVERITY_WARNING, "Archive: file id 0x%x appears twice in the directory",
                   pair.fileId);
            ArchiveEmptyDirectory(mgr, 0);
            return false;
        }
        if (!IdAdd(mgr, pair.fileId, i, pair.mftIndex)) {
            ArchiveEmptyDirectory(mgr, 0);
            return false;
        }
    }

    // Directory and MFT must agree.
    for (unsigned i = 1; i < count; ++i) {
        const ArchiveAlloc& alloc = mgr->m_entryArray[i].alloc;
        // Fixed and reserved entries never count as files, so ids that point to them are dropped
        // by the first branch below.
        bool first = i >= INDEX_FIRST_FILE &&
                     (alloc.flags & (FLAG_ENTRY_USED | FLAG_FIRST_STREAM)) ==
                         (FLAG_ENTRY_USED | FLAG_FIRST_STREAM);
        bool referenced = mgr->m_mftArray[i].refCount != 0;
        if (referenced && !first) {
            LogMsg(LOG_SEVERITY_WARNING, "Entry %u exists in directory but not mft", i);
            RemoveIdsOf(mgr, i);
        } else if (first && !referenced) {
            // Without an id no query can reach the file, so its streams are given up.
            LogMsg(LOG_SEVERITY_WARNING, "Entry %u exists in mft but not directory", i);
            ArchiveDeleteChain(mgr, i);
        }
    }
    // Drop empty slots at the end, as removing would have.
    while (mgr->m_pairs.Count() && !mgr->m_pairs.Top().fileId && !mgr->m_pairs.Top().mftIndex) {
        unsigned last = mgr->m_pairs.Count() - 1;
        mgr->m_pairs.Truncate(last);
        for (unsigned s = 0; s < mgr->m_emptySlots.Count(); ++s)
            if (mgr->m_emptySlots[s] == last) {
                // The order of the holes doesn't matter, so the last one fills the gap. Leaving
                // the cut position in the list would make ArchiveDirAdd write beyond the end of
                // the pairs.
                mgr->m_emptySlots[s] = mgr->m_emptySlots.Top();
                mgr->m_emptySlots.Pop();
                break;
            }
    }
    return true;
}

bool ArchiveLoadTables(ArchiveMgr* mgr) {
    bool anyFile = false;
    for (unsigned i = INDEX_FIRST_FILE; i < mgr->m_entryArray.Count() && !anyFile; ++i)
        anyFile = (mgr->m_entryArray[i].alloc.flags & FLAG_ENTRY_USED) != 0;
    // An archive without files needs no stored directory, so the directory entry isn't even looked
    // at.
    if (!anyFile) {
        ArchiveEmptyDirectory(mgr, 0);
        return true;
    }
    const ArchiveMftEntry& dirEntry = mgr->m_entryArray[INDEX_DIRECTORY];
    if (!dirEntry.alloc.size || dirEntry.alloc.extraBytes)
        return false;
    return ArchiveLoadDirectory(mgr);
}

// ---- opening, creating, closing ----------------------------------------------------

static bool Load(ArchiveMgr* mgr, uint64_t fileSize) {
    // This is also the case of a new, empty file, which ArchiveMgrOpen then turns into an archive
    // if it may write.
    if (fileSize < ARCHIVE_HEADER_BYTES)
        return false;
    uint8_t bytes[ARCHIVE_HEADER_BYTES];
    if (!mgr->m_io.read(mgr->m_user, 0, bytes, ARCHIVE_HEADER_BYTES))
        return false;
    ArchiveHeaderRead(&mgr->m_header, bytes);
    if (!ValidHeader(mgr->m_header)) {
        // The block size in a damaged header can't be relied on, so the standard one is used.
        mgr->m_blockSize = ARCHIVE_BLOCK_SIZE;
        if (ForeignHeader(mgr->m_header)) {
            LogMsg(LOG_SEVERITY_WARNING, "Archive: the file holds another program's archive");
            ArchiveHeaderInit(&mgr->m_header);
            return false;
        }
        // A damaged header: look for the tables before anything is given up.
        LogMsg(LOG_SEVERITY_WARNING, "Archive: header damaged, scanning the file for its tables");
        ArchiveHeaderInit(&mgr->m_header);
        mgr->m_headerDamaged = true;
        mgr->m_sequenceSkip = true;     // what was in progress is unknown
        return ArchiveRepair(mgr, fileSize, false);
    }
    mgr->m_blockSize = mgr->m_header.blockSize;
    const ArchiveHeader& header = mgr->m_header;
    // An MFT range beyond the end of the file or the repair flag asks for a repair even if the
    // tables can be loaded.
    bool repair = header.mftOffset > fileSize || header.mftSize > fileSize - header.mftOffset ||
                  (header.flags & HEADER_FLAG_REPAIR);
    // A change that was in progress may have left a newer, never committed
    // MFT in free space: the next MFT of this session must be newer still.
    mgr->m_sequenceSkip = (header.flags & HEADER_FLAG_MODIFYING) != 0;
    // header refers to m_header, so both flags had to be evaluated above before being cleared.
    // This changes the copy in memory; the file keeps them until the header is next written.
    mgr->m_header.flags &= ~(unsigned)(HEADER_FLAG_MODIFYING | HEADER_FLAG_REPAIR);
    mgr->m_committedMftOffset = header.mftOffset;
    mgr->m_committedMftSize = header.mftSize;

    if (!header.mftSize || !ArchiveLoadMft(mgr, header.mftOffset, header.mftSize, fileSize))
        return ArchiveRepair(mgr, fileSize, false);
    if (!ArchiveLoadTables(mgr))
        return ArchiveRepair(mgr, fileSize, false);
    // The last argument is true here alone, where the MFT and the directory have already been
    // loaded.
    return repair ? ArchiveRepair(mgr, fileSize, true) : true;
}

static bool Create(ArchiveMgr* mgr) {
    mgr->m_blockSize = ARCHIVE_BLOCK_SIZE;
    mgr->m_freeEntries.Truncate(0);
    mgr->m_entryArray.Truncate(0);
    if (!mgr->m_entryArray.GrowZero(MFT_FIXED_ENTRIES))
        return false;
    mgr->m_sequence = 0;
    mgr->m_sequenceSkip = false;
    static const unsigned fixed[] = {INDEX_HEADER, INDEX_MFT, INDEX_DIRECTORY};
    // Gives the fixed entries the flags that ValidFixedEntry demands when the archive is loaded
    // again.
    for (unsigned index : fixed)
        mgr->m_entryArray[index].alloc.flags = FLAG_ENTRY_USED | FLAG_FIRST_STREAM;
    // The free space must exist before ArchiveSetEntry below can place the header in it.
    ArchiveBuildFreeList(mgr, 0);

    ArchiveHeaderInit(&mgr->m_header);
    // The first header on disk names no MFT yet. If work stops before one is committed, the next
    // open finds an MFT size of 0 and goes to ArchiveRepair.
    mgr->m_header.flags = HEADER_FLAG_MODIFYING;
    mgr->m_committedMftOffset = 0;
    mgr->m_committedMftSize = 0;
    uint64_t offset = ArchiveSetEntry(mgr, INDEX_HEADER, ARCHIVE_HEADER_BYTES, 0, 0);
    // The header has to be the first extent placed in the empty file, since loading expects it at
    // offset 0.
    ASSERT_MSG(!offset, "!offset");
    uint8_t bytes[ARCHIVE_HEADER_BYTES];
    ArchiveHeaderWrite(mgr->m_header, bytes);
    if (!mgr->m_io.writeSync(mgr->m_user, 0, bytes, ARCHIVE_HEADER_BYTES)) {
        LogMsg(LOG_SEVERITY_WARNING, "Archive: the header of a new archive could not be written");
        return false;
    }
    ArchiveEmptyDirectory(mgr, 0);
    // Marks the tables as changed so that the flush has a first MFT to write.
    mgr->m_dirty = true;
    mgr->m_created = true;
    ArchiveFlushMft(mgr);
    return true;
}

// Returns a manager to be closed with ArchiveMgrClose, or null. A read-only open fails when
// nothing can be loaded; a writable one then starts a new archive.
ArchiveMgr* ArchiveMgrOpen(uint64_t fileSize, bool writable, const ArchiveMgrIo* io,
                           ArchiveMgrProgressProc progress, void* user) {
    ASSERT(io && io->read);
    if (!io || !io->read)
        return nullptr;
    void* block = ALLOC(sizeof(ArchiveMgr), 0);
    if (!block)
        return nullptr;
    // Constructed in a block from ALLOC, so it must be ended by an explicit destructor call and
    // FREE, never by delete.
    ArchiveMgr* mgr = new (block) ArchiveMgr();
    // The procedure table is copied, so the caller's struct need not outlive this call.
    mgr->m_io = *io;
    mgr->m_user = user;
    mgr->m_progress = progress;
    // Writing needs all four of these procedures; if one is missing, the archive is opened
    // read-only.
    mgr->m_writable = writable && io->write && io->writeSync && io->flush && io->marker;
    if (writable && !mgr->m_writable) {
        ASSERT_MSG(false, "io->write && io->writeSync && io->flush && io->marker");
        writable = false;
    }
    if (!Load(mgr, fileSize)) {
        if (!writable) {
            ArchiveMgrClose(mgr);
            return nullptr;
        }
        if (mgr->m_headerDamaged)
            LogMsg(LOG_SEVERITY_WARNING, "Archive: nothing could be recovered; creating a new archive");
        // Nothing of the old content stays in memory.
        mgr->m_entryArray.Truncate(0);
        ArchiveEmptyDirectory(mgr, 0);
        ArchiveClearSpace(mgr);
        // Load may have set these two before it failed; they don't apply to the new archive.
        mgr->m_repaired = false;
        mgr->m_headerDamaged = false;
        if (!Create(mgr)) {
            ArchiveMgrClose(mgr);
            return nullptr;
        }
    }
    return mgr;
}

// Writes nothing: changes not yet flushed are lost, so ask ArchiveMgrIsIdle first. The end
// position is read before the object is destroyed.
uint64_t ArchiveMgrClose(ArchiveMgr* mgr) {
    ASSERT_MSG(mgr, "archive");
    if (!mgr)
        return 0;
    uint64_t end = mgr->m_end;
    mgr->~ArchiveMgr();
    FREE(mgr);
    return end;
}

// ---- queries ----------------------------------------------------------------------

static bool CheckId(const ArchiveMgr* mgr, unsigned fileId) {
    ASSERT_MSG(mgr, "archive");
    ASSERT_MSG(fileId != FILE_ID_UNUSED, "fileId != FILE_ID_UNUSED");
    return mgr && fileId != FILE_ID_UNUSED;
}

unsigned ArchiveMgrFindStream(ArchiveMgr* mgr, unsigned fileId, unsigned stream) {
    // Stream numbers take one byte in an entry, so larger ones can't exist.
    if (!CheckId(mgr, fileId) || stream > 255)
        return 0;
    unsigned n = ArchiveIdFind(mgr, fileId);
    if (n == ARCHIVE_NIL)
        return 0;
    // Follows the links from the file's first stream. Index 0 ends the chain and is also the
    // result for "not found", since no file ever has it.
    for (unsigned i = mgr->m_nodes[n].mftIndex; i; i = mgr->m_entryArray[i].alloc.nextStream) {
        if (!IsUsedFile(mgr, i))
            return 0;
        if (mgr->m_entryArray[i].alloc.stream == stream)
            return i;
    }
    return 0;
}

bool ArchiveMgrGetStreamInfo(ArchiveMgr* mgr, unsigned fileId, unsigned stream, unsigned* mftIndex,
                             unsigned* bytes, unsigned* extraBytes) {
    // For a missing stream the results are set to 0 as well; pointers the caller has no use for
    // may be null.
    unsigned index = ArchiveMgrFindStream(mgr, fileId, stream);
    const ArchiveAlloc* alloc = index ? &mgr->m_entryArray[index].alloc : nullptr;
    if (mftIndex)
        *mftIndex = index;
    if (bytes)
        *bytes = alloc ? alloc->size : 0;
    if (extraBytes)
        *extraBytes = alloc ? alloc->extraBytes : 0;
    return index != 0;
}

// Expects an index from ArchiveMgrFindStream and a buffer of at least the stream's stored size.
// The result is the CRC kept in the entry, not one computed from the data, so the comparison is
// left to the caller. With a null buffer just the CRC is returned.
uint32_t ArchiveMgrReadStream(ArchiveMgr* mgr, unsigned mftIndex, void* buffer) {
    ASSERT_MSG(mgr, "archive");
    if (!mgr)
        return 0;
    ASSERT_MSG(IsUsedFile(mgr, mftIndex), "entry.alloc.flags & FLAG_ENTRY_USED");
    if (!IsUsedFile(mgr, mftIndex))
        return 0;
    const ArchiveMftEntry& entry = mgr->m_entryArray[mftIndex];
    ASSERT_MSG(entry.alloc.size, "entry.alloc.size");
    if (entry.alloc.size && buffer)
        mgr->m_io.readBuffer(mgr->m_user, entry.alloc.offset, buffer, entry.alloc.size);
    return entry.crc;
}

// Covers the ids that share the file's MFT entry: for 5, 9 and 12 the result is 5 and 12. Ids in
// between need not belong to the file.
bool ArchiveMgrGetLinkedIdRange(ArchiveMgr* mgr, unsigned fileId, unsigned* lowest,
                                unsigned* highest) {
    *lowest = *highest = 0;
    if (!CheckId(mgr, fileId))
        return false;
    unsigned n = ArchiveIdFind(mgr, fileId);
    if (n == ARCHIVE_NIL)
        return false;
    unsigned low = fileId, high = fileId;
    for (unsigned m = mgr->m_mftArray[mgr->m_nodes[n].mftIndex].head; m != ARCHIVE_NIL;
         m = mgr->m_nodes[m].nextInMft) {
        unsigned id = mgr->m_nodes[m].fileId;
        if (id < low)
            low = id;
        if (id > high)
            high = id;
    }
    *lowest = low;
    *highest = high;
    return true;
}

// Appends one record per stream to the list without clearing it. All streams of a file carry the
// same lowest and highest id.
void ArchiveMgrListFiles(ArchiveMgr* mgr, TArray<ArchiveFileRecord>* files) {
    ASSERT_MSG(mgr, "archive");
    if (!mgr)
        return;
    for (unsigned index = 0; index < mgr->m_mftArray.Count(); ++index) {
        const ArchiveMftRef& ref = mgr->m_mftArray[index];
        if (!ref.refCount)
            continue;
        // Start values that the first id replaces in both directions; a nonzero refCount means
        // there is at least one.
        unsigned low = 0xFFFFFFFFu, high = 0;
        for (unsigned m = ref.head; m != ARCHIVE_NIL; m = mgr->m_nodes[m].nextInMft) {
            unsigned id = mgr->m_nodes[m].fileId;
            if (id < low)
                low = id;
            if (id > high)
                high = id;
        }
        ASSERT_MSG(mgr->m_entryArray[index].alloc.flags & FLAG_FIRST_STREAM,
                   "m_entryArray[mftIndex].alloc.flags & FLAG_FIRST_STREAM");
        for (unsigned i = index; i && IsUsedFile(mgr, i); i = mgr->m_entryArray[i].alloc.nextStream) {
            const ArchiveAlloc& alloc = mgr->m_entryArray[i].alloc;
            ArchiveFileRecord record;
            record.offset = alloc.offset;
            record.weight = alloc.size + alloc.extraBytes;
            record.stream = alloc.stream;
            record.copyFlags = 0;
            record.reserved = 0;
            record.lowestId = low;
            record.highestId = high;
            files->Add(record);
        }
    }
}

void ArchiveMgrGetState(const ArchiveMgr* mgr, ArchiveMgrState* state) {
    memset(state, 0, sizeof(*state));
    state->end = mgr->m_end;
    state->mftOffset = mgr->m_header.mftOffset;
    state->committedMftOffset = mgr->m_committedMftOffset;
    state->mftSize = mgr->m_header.mftSize;
    state->headerFlags = mgr->m_header.flags;
    state->writeState = mgr->m_writeState;
    state->sequence = mgr->m_sequence;
    // Both counts are array sizes: entries include the fixed, reserved and free ones, and pairs
    // include the holes of removed files.
    state->entryCount = mgr->m_entryArray.Count();
    state->pairCount = mgr->m_pairs.Count();
    state->blockSize = mgr->m_blockSize;
    state->ioError = mgr->m_ioError;
    state->dirty = mgr->m_dirty;
    state->repaired = mgr->m_repaired;
    state->created = mgr->m_created;
}

unsigned ArchiveMgrGetIoError(const ArchiveMgr* mgr) {
    return mgr->m_ioError;
}

// Requires both: no change waiting to be written, and no write sequence still in progress.
bool ArchiveMgrIsIdle(const ArchiveMgr* mgr) {
    return !mgr->m_dirty && mgr->m_writeState == STATE_READY;
}
