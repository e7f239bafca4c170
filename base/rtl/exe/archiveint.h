// Archive manager internals, shared by archive.cpp (layout, loading,
// creating, directory), archivespace.cpp (space and the change protocol)
// and archiverepair.cpp (the repair scan).
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/btree.h"
#include "base/rtl/exe/archive.h"

enum : unsigned {
    ARCHIVE_HEADER_BYTES = 32,
    ARCHIVE_HEADER_TAIL_OFFSET = 16,        // MFT offset, MFT size, flags
    ARCHIVE_HEADER_TAIL_BYTES = 16,
    ARCHIVE_BLOCK_SIZE = 512,
    ARCHIVE_MAX_BLOCK_SIZE = 65536,

    HEADER_FLAG_MODIFYING = 0x1,            // a change is not yet committed
    HEADER_FLAG_REPAIR = 0x2,               // repair at the next load

    MFT_ENTRY_BYTES = 24,
    MFT_SIGNATURE = 0x1A74664D,             // "Mft" 0x1A
    MFT_FIXED_ENTRIES = 16,

    INDEX_DESCRIPTOR = 0,
    INDEX_HEADER = 1,
    INDEX_DIRECTORY = 2,
    INDEX_MFT = 3,
    INDEX_FIRST_FILE = 16,

    FLAG_ENTRY_USED = 0x1,
    FLAG_FIRST_STREAM = 0x2,

    DIR_PAIR_BYTES = 8,

    STATE_READY = 0,
    STATE_MFT_WRITTEN = 1,
    STATE_HEADER_WRITTEN = 2,

    ARCHIVE_NIL = 0xFFFFFFFFu,
    REPAIR_BUFFER_BYTES = 1u << 20,
};

struct ArchiveHeader {
    uint8_t signature[4];
    uint32_t headerSize;
    uint32_t blockSize;
    uint32_t crc;               // of bytes 0 to 11
    uint64_t mftOffset;
    uint32_t mftSize;
    uint32_t flags;
};

struct ArchiveAlloc {
    uint64_t offset;
    uint32_t size;
    uint16_t extraBytes;
    uint8_t flags;
    uint8_t stream;
    uint32_t nextStream;
};

// One MFT entry.  Entry 0 is the descriptor; it is kept apart (m_sequence)
// and laid out by the serialiser.
struct ArchiveMftEntry {
    ArchiveAlloc alloc;
    uint32_t crc;
};

// A directory pair, as stored.
struct ArchiveDirPair {
    uint32_t fileId;
    uint32_t mftIndex;
};

// A free or freed extent (offset and size multiples of the block size).
struct ArchiveExtent {
    uint64_t offset;
    uint64_t size;
};
static_assert(sizeof(ArchiveExtent) == 16, "extent records are 16 bytes");

// A file id of the directory: in the list of its bucket and of its MFT index.
struct ArchiveIdNode {
    unsigned fileId;
    unsigned pairIndex;
    unsigned mftIndex;
    unsigned nextInBucket;      // node index or ARCHIVE_NIL
    unsigned prevInMft;
    unsigned nextInMft;
};

struct ArchiveMftRef {
    unsigned head;              // first node of the ids of this index
    unsigned refCount;
};

class ArchiveMgr {
public:
    ArchiveMgr();
    ~ArchiveMgr();

    // I/O.
    ArchiveMgrIo m_io;
    void* m_user = nullptr;
    ArchiveMgrProgressProc m_progress = nullptr;
    bool m_writable = false;

    // Header held in memory, and the MFT the header on disk names.
    ArchiveHeader m_header;
    uint64_t m_committedMftOffset = 0;
    uint32_t m_committedMftSize = 0;
    unsigned m_blockSize = ARCHIVE_BLOCK_SIZE;

    // MFT.
    TArray<ArchiveMftEntry> m_entryArray;
    TArray<unsigned> m_freeEntries;
    uint32_t m_sequence = 0;
    bool m_sequenceSkip = false;    // the next flush skips one number

    // Directory.
    TArray<ArchiveDirPair> m_pairs;
    TArray<unsigned> m_emptySlots;
    TArray<ArchiveMftRef> m_mftArray;
    TArray<ArchiveIdNode> m_nodes;
    TArray<unsigned> m_freeNodes;
    TArray<unsigned> m_buckets;

    // Space.
    uint64_t m_end = 0;
    CBTree m_sizeTree;
    CBTree m_offsetTree;
    TArray<ArchiveExtent> m_pendingFree;
    TArray<ArchiveExtent> m_awaiting;

    // Change protocol.
    bool m_dirty = false;
    bool m_autoFlush = true;
    unsigned m_writeState = STATE_READY;
    unsigned m_ioError = 0;
    bool m_clearRepairOnCommit = false;

    // How the load went.
    bool m_repaired = false;
    bool m_created = false;
    bool m_headerDamaged = false;
};

// The header's extent is the only one that never moves.
inline bool IsFixedLocation(unsigned mftIndex) { return mftIndex == INDEX_HEADER; }
inline bool IsModificationInProgress(const ArchiveHeader& header) {
    return (header.flags & HEADER_FLAG_MODIFYING) != 0;
}

// Little-endian fields.
inline uint32_t ArchiveGet32(const uint8_t* p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
inline uint16_t ArchiveGet16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }
inline uint64_t ArchiveGet64(const uint8_t* p) {
    return (uint64_t)ArchiveGet32(p) | ((uint64_t)ArchiveGet32(p + 4) << 32);
}
inline void ArchivePut32(uint8_t* p, uint32_t v) {
    p[0] = (uint8_t)v; p[1] = (uint8_t)(v >> 8); p[2] = (uint8_t)(v >> 16); p[3] = (uint8_t)(v >> 24);
}
inline void ArchivePut16(uint8_t* p, uint16_t v) { p[0] = (uint8_t)v; p[1] = (uint8_t)(v >> 8); }
inline void ArchivePut64(uint8_t* p, uint64_t v) {
    ArchivePut32(p, (uint32_t)v);
    ArchivePut32(p + 4, (uint32_t)(v >> 32));
}

// Layout (archive.cpp).
void ArchiveHeaderInit(ArchiveHeader* header);
void ArchiveHeaderWrite(const ArchiveHeader& header, uint8_t bytes[ARCHIVE_HEADER_BYTES]);
void ArchiveHeaderRead(ArchiveHeader* header, const uint8_t bytes[ARCHIVE_HEADER_BYTES]);
uint32_t ArchiveHeaderCrc(const ArchiveHeader& header);
void ArchiveEntryWrite(const ArchiveMftEntry& entry, uint8_t bytes[MFT_ENTRY_BYTES]);
void ArchiveEntryRead(ArchiveMftEntry* entry, const uint8_t bytes[MFT_ENTRY_BYTES]);
// Serialises the whole MFT (descriptor from m_sequence) into bytes
// (entry count x 24).
void ArchiveMftSerialize(const ArchiveMgr* mgr, uint8_t* bytes);
// The MFT CRC of serialised bytes: entries 0-2 and 4 to the end.
uint32_t ArchiveMftCrc(const uint8_t* bytes, unsigned size);
// The sequence number after seq (0 is skipped).
uint32_t ArchiveNextSequence(uint32_t seq);

bool ArchiveLoadMft(ArchiveMgr* mgr, uint64_t offset, uint64_t size, uint64_t fileSize);
bool ArchiveLoadTables(ArchiveMgr* mgr);   // the directory, after ArchiveLoadMft
void ArchiveEmptyDirectory(ArchiveMgr* mgr, unsigned pairCount);

// Directory.
unsigned ArchiveIdFind(const ArchiveMgr* mgr, unsigned fileId);   // node index or ARCHIVE_NIL
void ArchiveDirAdd(ArchiveMgr* mgr, unsigned fileId, unsigned mftIndex);
// Removes the id; returns its MFT index when that lost its last id, else 0.
unsigned ArchiveDirRemove(ArchiveMgr* mgr, unsigned node);

// Space and chains (archivespace.cpp).
bool ArchiveBuildFreeList(ArchiveMgr* mgr, uint64_t fileSize);
uint64_t ArchiveSetEntry(ArchiveMgr* mgr, unsigned mftIndex, uint32_t size, unsigned extraBytes,
                         uint32_t crc);
void ArchiveMergeFreeSpace(ArchiveMgr* mgr, const ArchiveExtent& extent);
void ArchiveClearSpace(ArchiveMgr* mgr);
unsigned ArchiveNewEntry(ArchiveMgr* mgr);
void ArchiveDeleteChain(ArchiveMgr* mgr, unsigned firstIndex);
void ArchiveFreeEntry(ArchiveMgr* mgr, unsigned index);
void ArchiveBeginModification(ArchiveMgr* mgr);
void ArchiveFlushMft(ArchiveMgr* mgr);
void ArchiveWriteHeaderTail(ArchiveMgr* mgr);
uint64_t ArchiveRoundUp(const ArchiveMgr* mgr, uint64_t size);

// Repair (archiverepair.cpp).
bool ArchiveRepair(ArchiveMgr* mgr, uint64_t fileSize, bool mftLoaded);
