// Chunk container: read from memory, rewritten chunk by chunk, serialised.
#include "base/services/riff.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/hashmix.h"
#include "base/rtl/handle.h"
#include "base/rtl/hashtable.h"
#include "base/rtl/log.h"

namespace {

// Keeps a chunk container as a hash table of chunk records and converts it from and to its
// serialised form. Parsing points each record into the source bytes, while writing fills the
// chunk's own buffer and points the record there, so one container can mix both. CRiff::bytes is a
// running total of the header plus each chunk that has data; parsing, RiffChunkWriteBegin and
// RiffChunkWriteEnd keep it exact, because RiffWrite reserves just that much. Reading and writing
// exclude each other per chunk, so lock and unlock, begin and end must be paired.
enum : unsigned {
    CHUNK_FLAG_WRITE_LOCK = 0x1,
    RIFF_FLAG_IN_PLACE = RIFF_OPEN_IN_PLACE,
};

struct ChunkHdr {
    uint32_t id;
    uint32_t bytes;
};
// Parsing counts with the constant and writing with sizeof, so a difference would make the running
// total disagree with the bytes RiffWrite lays down.
static_assert(sizeof(ChunkHdr) == RIFF_CHUNK_HEADER_BYTES, "chunk header is 8 bytes");

// One chunk, keyed by its id. Zero bytes means no data: the chunk is new, being written or was
// written empty, and is then left out of the total and the output. The locks are a plain flag and
// counter, so a conflicting call fails at once and does not wait.
struct RiffChunk : THashTableNode<RiffChunk, THashKeyVal<unsigned>> {
    RiffChunk() : flags(0), readLock(0), data(nullptr), bytes(0), writeBuffer(256) {}
    unsigned flags;
    unsigned readLock;
    const uint8_t* data;        // into the read buffer or the write buffer
    unsigned bytes;
    TArray<uint8_t> writeBuffer;
};

class CRiff : public CRefObject {
public:
    CRiff(unsigned flags_, unsigned type_) : type(type_), flags(flags_), bytes(RIFF_HEADER_BYTES),
                                             buffer(nullptr), ownsBuffer(false) {}
    ~CRiff() override {
        // The records were built with placement new in ALLOC blocks, so each is unlinked,
        // destroyed by hand and then freed.
        while (RiffChunk* chunk = chunks.Head()) {
            chunks.Unlink(chunk);
            chunk->~RiffChunk();
            FREE(chunk);
        }
        chunks.Destroy();
        if (ownsBuffer && buffer)
            FREE(const_cast<uint8_t*>(buffer));
    }

    static unsigned IdHash(unsigned id) { return HashMix(&id, sizeof(id)); }
    RiffChunk* Find(unsigned id) const { return chunks.Find(IdHash(id), id); }
    // A new record has no data yet, so adding it leaves the container's total alone.
    RiffChunk* FindOrCreate(unsigned id) {
        RiffChunk* chunk = Find(id);
        if (chunk)
            return chunk;
        void* block = ALLOC(sizeof(RiffChunk), 0);
        if (!block)
            return nullptr;
        chunk = new (block) RiffChunk;
        chunk->SetValue(id);
        chunks.Add(chunk, IdHash(id));
        return chunk;
    }

    unsigned type;
    unsigned flags;
    unsigned bytes;             // size of the serialised form
    const uint8_t* buffer;      // the data read from
    bool ownsBuffer;
    THashTable<RiffChunk, THashKeyVal<unsigned>> chunks;
};

CRiff* RiffGet(HRiff riff) {
    return static_cast<CRiff*>(HandleGetObject(riff, 0));
}

// Works byte by byte because chunk headers can start at unaligned offsets, the first one at 5.
inline uint32_t ReadU32(const uint8_t* p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

inline void WriteU32(uint8_t* p, uint32_t value) {
    p[0] = (uint8_t)value;
    p[1] = (uint8_t)(value >> 8);
    p[2] = (uint8_t)(value >> 16);
    p[3] = (uint8_t)(value >> 24);
}

HRiff RiffMakeHandle(CRiff* riff) {
    return static_cast<HRiff>(HandleCreate(riff, "HRiff", 0));
}

// Reads the chunks of the data into riff; false when the data ends inside a
// chunk header or inside a chunk's data.
bool RiffReadChunks(CRiff* riff, const uint8_t* data, unsigned dataBytes) {
    unsigned offset = RIFF_HEADER_BYTES;
    while (offset < dataBytes) {
        unsigned left = dataBytes - offset;
        if (left < RIFF_CHUNK_HEADER_BYTES) {
            LogMsg(2, "Riff: container damaged: %u bytes of a chunk header at offset %u", left, offset);
            return false;
        }
        uint32_t id = ReadU32(data + offset);
        uint32_t bytes = ReadU32(data + offset + 4);
        // Subtracts from left because bytes + 8 could wrap for a huge size. With 20 bytes of data
        // the first chunk has left = 15 and may claim up to 7; offset then becomes 20 and the loop
        // ends.
        if (bytes > left - RIFF_CHUNK_HEADER_BYTES) {
            LogMsg(2, "Riff: container damaged: chunk %u at offset %u claims %u bytes, %u left", id,
                   offset, bytes, left - RIFF_CHUNK_HEADER_BYTES);
            return false;
        }
        const uint8_t* chunkData = data + offset + RIFF_CHUNK_HEADER_BYTES;
        offset += RIFF_CHUNK_HEADER_BYTES + bytes;
        // Tested before the lookup, so a zero-size chunk neither creates a record nor clears an
        // earlier chunk of the same id.
        if (!bytes) {
            LogMsg(1, "Riff: Discarding zero byte chunk %u", id);
            continue;
        }
        RiffChunk* chunk = riff->FindOrCreate(id);
        if (!chunk)
            return false;
        // A later chunk of the same id replaces the earlier one.
        if (chunk->bytes)
            riff->bytes -= chunk->bytes + RIFF_CHUNK_HEADER_BYTES;
        // The total starts at 5. A 10-byte chunk makes it 23; a later 4-byte chunk of the same id
        // takes off 18 and adds 12, giving 17.
        chunk->data = chunkData;
        chunk->bytes = bytes;
        riff->bytes += bytes + RIFF_CHUNK_HEADER_BYTES;
    }
    return true;
}

} // namespace

unsigned RiffGetType(unsigned bytes, const void* data) {
    if (!data || bytes < RIFF_HEADER_BYTES)
        return 0;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (ReadU32(p) != RIFF_SIGNATURE || p[4] >= RIFF_TYPES)
        return 0;
    return p[4];
}

HRiff RiffOpenData(unsigned flags, unsigned bytes, const void* data) {
    if (!data && bytes) {
        AssertFail("data", __FILE__, __LINE__);
        return nullptr;
    }
    // The header comes from a file or a server: a bad one is an error
    // result, not a failed assertion.
    if (!RiffGetType(bytes, data)) {
        // The pointer is null when the caller passed no data and 0 bytes; testing the size first
        // keeps it from being read.
        const uint8_t* p = static_cast<const uint8_t*>(data);
        if (bytes < RIFF_HEADER_BYTES)
            LogMsg(2, "Riff: not a chunk container (%u bytes)", bytes);
        else if (ReadU32(p) != RIFF_SIGNATURE)
            LogMsg(2, "Riff: not a chunk container (signature 0x%08x)", ReadU32(p));
        else
            LogMsg(2, "Riff: invalid container type %u", p[4]);
        return nullptr;
    }

    CRiff* riff = new CRiff(flags, static_cast<const uint8_t*>(data)[4]);
    // Settled before parsing, since the chunk records keep pointers into riff->buffer.
    if (flags & RIFF_FLAG_IN_PLACE) {
        riff->buffer = static_cast<const uint8_t*>(data);
    } else {
        riff->buffer = static_cast<const uint8_t*>(ALLOCCOPY(data, bytes, 0));
        riff->ownsBuffer = true;
        if (!riff->buffer) {
            // No handle refers to the object yet, so a reference is taken and dropped to dispose
            // of it.
            riff->AddRef();
            riff->Release();
            return nullptr;
        }
    }
    if (!RiffReadChunks(riff, riff->buffer, bytes)) {
        riff->AddRef();
        riff->Release();
        return nullptr;
    }
    return RiffMakeHandle(riff);
}

HRiff RiffCreate(unsigned type) {
    if (!(type >= 1 && type < RIFF_TYPES)) {
        AssertFail("type && type < RIFF_TYPES", __FILE__, __LINE__);
        return nullptr;
    }
    return RiffMakeHandle(new CRiff(RIFF_CREATE_WRITE, type));
}

// Each non-null result must be matched by one RiffChunkUnlockRead; a null result took no lock.
// While the count is above zero RiffChunkWriteBegin refuses the chunk, which keeps the returned
// pointer valid.
const void* RiffChunkLockRead(HRiff handle, unsigned id, unsigned* bytes) {
    CRiff* riff = RiffGet(handle);
    if (!riff) {
        AssertFail("riff", __FILE__, __LINE__);
        return nullptr;
    }
    if (!bytes) {
        AssertFail("bytes", __FILE__, __LINE__);
        return nullptr;
    }
    *bytes = 0;
    RiffChunk* chunk = riff->Find(id);
    if (!chunk)
        return nullptr;
    if (!(!(chunk->flags & CHUNK_FLAG_WRITE_LOCK))) {
        AssertFail("!(chunk->flags & CHUNK_FLAG_WRITE_LOCK)", __FILE__, __LINE__);
        return nullptr;
    }
    if (!chunk->bytes)
        return nullptr;
    ++chunk->readLock;
    *bytes = chunk->bytes;
    return chunk->data;
}

void RiffChunkUnlockRead(HRiff handle, unsigned id) {
    CRiff* riff = RiffGet(handle);
    if (!riff) {
        AssertFail("riff", __FILE__, __LINE__);
        return;
    }
    RiffChunk* chunk = riff->Find(id);
    if (!chunk) {
        AssertFail("chunk", __FILE__, __LINE__);
        return;
    }
    // Keeps the unsigned count from wrapping below zero, which would shut the chunk to writers.
    if (!chunk->readLock) {
        AssertFail("chunk->readLock", __FILE__, __LINE__);
        return;
    }
    if (!(!(chunk->flags & CHUNK_FLAG_WRITE_LOCK))) {
        AssertFail("!(chunk->flags & CHUNK_FLAG_WRITE_LOCK)", __FILE__, __LINE__);
        return;
    }
    --chunk->readLock;
}

TArray<uint8_t>* RiffChunkWriteBegin(HRiff handle, unsigned id) {
    CRiff* riff = RiffGet(handle);
    if (!riff) {
        AssertFail("riff", __FILE__, __LINE__);
        return nullptr;
    }
    if (!(riff->flags & (RIFF_CREATE_WRITE | RIFF_CREATE_APPEND))) {
        AssertFail("riff->flags & (RIFF_CREATE_WRITE | RIFF_CREATE_APPEND)", __FILE__, __LINE__);
        return nullptr;
    }
    RiffChunk* chunk = riff->Find(id);
    if (chunk) {
        // Append mode wins when both write flags are set, and refuses even an existing chunk that
        // has no data.
        if (!(!(riff->flags & RIFF_CREATE_APPEND))) {
            AssertFail("!(riff->flags & RIFF_CREATE_APPEND)", __FILE__, __LINE__);
            return nullptr;
        }
        if (!(!(chunk->flags & CHUNK_FLAG_WRITE_LOCK))) {
            AssertFail("!(chunk->flags & CHUNK_FLAG_WRITE_LOCK)", __FILE__, __LINE__);
            return nullptr;
        }
        if (!(!chunk->readLock)) {
            AssertFail("!chunk->readLock", __FILE__, __LINE__);
            return nullptr;
        }
        if (chunk->bytes) {
            // Holds while the total is right, since that also counts the 5 header bytes; it keeps
            // the subtraction below from wrapping.
            if (!(riff->bytes > chunk->bytes + sizeof(ChunkHdr))) {
                AssertFail("riff->bytes > chunk->bytes + sizeof(ChunkHdr)", __FILE__, __LINE__);
                return nullptr;
            }
            riff->bytes -= chunk->bytes + (unsigned)sizeof(ChunkHdr);
        }
        // Until the write ends the chunk has no data.
        chunk->data = nullptr;
        chunk->bytes = 0;
    } else {
        chunk = riff->FindOrCreate(id);
        if (!chunk)
            return nullptr;
    }
    chunk->flags |= CHUNK_FLAG_WRITE_LOCK;
    chunk->writeBuffer.SetCount(0);
    return &chunk->writeBuffer;
}

void RiffChunkWriteEnd(HRiff handle, unsigned id) {
    CRiff* riff = RiffGet(handle);
    if (!riff) {
        AssertFail("riff", __FILE__, __LINE__);
        return;
    }
    RiffChunk* chunk = riff->Find(id);
    if (!chunk) {
        AssertFail("chunk", __FILE__, __LINE__);
        return;
    }
    if (!(chunk->flags & CHUNK_FLAG_WRITE_LOCK)) {
        AssertFail("chunk->flags & CHUNK_FLAG_WRITE_LOCK", __FILE__, __LINE__);
        return;
    }
    if (!(riff->flags & (RIFF_CREATE_WRITE | RIFF_CREATE_APPEND))) {
        AssertFail("riff->flags & (RIFF_CREATE_WRITE | RIFF_CREATE_APPEND)", __FILE__, __LINE__);
        return;
    }
    chunk->flags &= ~CHUNK_FLAG_WRITE_LOCK;
    // Taken only at the end because the array may move its storage as it grows. From here the
    // chunk's data lies in the write buffer, so the caller must no longer change it.
    chunk->data = chunk->writeBuffer.Ptr();
    chunk->bytes = chunk->writeBuffer.Count();
    // The old size went off in RiffChunkWriteBegin, so the new one is added in full: rewriting a
    // lone 10-byte chunk with 3 bytes takes the total from 23 to 5 to 16.
    if (chunk->bytes)
        riff->bytes += chunk->bytes + (unsigned)sizeof(ChunkHdr);
}

void RiffWrite(HRiff handle, TArray<uint8_t>* buffer) {
    CRiff* riff = RiffGet(handle);
    if (!riff) {
        AssertFail("riff", __FILE__, __LINE__);
        return;
    }
    if (!buffer) {
        AssertFail("buffer", __FILE__, __LINE__);
        return;
    }
    // Reserved in one step, so ptr and term stay valid through the loop.
    uint8_t* ptr = buffer->Grow(riff->bytes);
    if (!ptr)
        return;
    uint8_t* term = ptr + riff->bytes;
    WriteU32(ptr, RIFF_SIGNATURE);
    ptr[4] = (uint8_t)riff->type;
    ptr += RIFF_HEADER_BYTES;
    for (RiffChunk* chunk = riff->chunks.Head(); chunk; chunk = riff->chunks.Next(chunk)) {
        // Also skips a chunk still between RiffChunkWriteBegin and RiffChunkWriteEnd, which the
        // total leaves out too.
        if (!chunk->bytes)
            continue;
        uint8_t* chunkTerm = ptr + sizeof(ChunkHdr) + chunk->bytes;
        if (!(chunkTerm <= term)) {
            AssertFail("chunkTerm <= term", __FILE__, __LINE__);
            break;
        }
        WriteU32(ptr, chunk->GetValue());
        WriteU32(ptr + 4, chunk->bytes);
        memcpy(ptr + sizeof(ChunkHdr), chunk->data, chunk->bytes);
        ptr = chunkTerm;
    }
    // A lone 3-byte chunk ends exactly at 5 + 8 + 3 = 16. On a mismatch the tail is zeroed, so no
    // uninitialised bytes reach the output.
    if (!(ptr == term)) {
        AssertFail("ptr == term", __FILE__, __LINE__);
        memset(ptr, 0, (size_t)(term - ptr));
    }
}
