// Chunk container of map, model and other data files.
//
// Format (little-endian): the signature "ffvo", one type byte (1 to 8), then
// chunks back to back, each {u32 id, u32 size, size bytes of data}.  A chunk
// of size 0 is never written and is dropped when read.  Containers are read
// from memory or built for writing, and are closed with HandleClose.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"

struct HRiff__;
typedef HRiff__* HRiff;

enum : unsigned {
    RIFF_SIGNATURE = 0x6F766666,    // "ffvo" in file order
    RIFF_TYPES = 9,                 // types 1 to 8; 0 is invalid
    RIFF_HEADER_BYTES = 5,
    RIFF_CHUNK_HEADER_BYTES = 8,

    // RiffOpenData flags.
    RIFF_OPEN_IN_PLACE = 0x1,       // read the caller's buffer without copying
    RIFF_CREATE_WRITE = 0x2,        // chunks may be rewritten and added
    RIFF_CREATE_APPEND = 0x4,       // chunks may be added, not rewritten
};

// The type byte of data that holds at least 5 bytes, starts with the
// signature and has a type below 9; else 0.
unsigned RiffGetType(unsigned bytes, const void* data);

// A container over the data.  With RIFF_OPEN_IN_PLACE the caller's buffer is
// used as it is and must outlive the container unchanged; otherwise it is
// copied.  Null, with a log line, when the data is no container (short,
// wrong signature or type) or is damaged: it ends inside a chunk header or
// inside a chunk's data.
HRiff RiffOpenData(unsigned flags, unsigned bytes, const void* data);
// An empty container of type 1-8 for writing (RIFF_CREATE_WRITE).
HRiff RiffCreate(unsigned type);

// The chunk's data and size, counting one read lock; null (size 0) when the
// container has no such chunk or it has no data, and for a write-locked chunk.
const void* RiffChunkLockRead(HRiff riff, unsigned id, unsigned* bytes);
void RiffChunkUnlockRead(HRiff riff, unsigned id);

// The chunk's empty write buffer, with the chunk write-locked until
// RiffChunkWriteEnd; null on misuse (container not writable, chunk locked,
// rewrite of an existing chunk in append mode).
TArray<uint8_t>* RiffChunkWriteBegin(HRiff riff, unsigned id);
// The bytes written become the chunk's data (none: the chunk has no data).
void RiffChunkWriteEnd(HRiff riff, unsigned id);

// Appends the serialised container to buffer.
void RiffWrite(HRiff riff, TArray<uint8_t>* buffer);
