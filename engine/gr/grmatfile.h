// Material files: the "ZMAT" byte layout and its readers.
//
// A material file is an 8-byte header ("ZMAT", version 4) followed by
// chunks {4-character id, u32 payload size, payload}.  Three chunks are
// read: "GRMT" (material parameters), "GRSN" (fixed-function layers) and
// "DX9S" (precompiled Direct3D 9 shader techniques).  Inside a chunk every
// table and string is reached through a self-relative s32 offset, so the
// bytes are used in place, unchanged, exactly as they came from the archive
// or from the model, map or terrain data that embeds them.
//
// The bytes are outside input.  Every reader here checks that an offset's
// target and its whole extent lie inside [chunk start, chunk end) before it
// reads a byte there; a chunk that fails a check is not used.  The back end
// reads "DX9S" freely once ZmatValidateShaderChunk accepted it.
#pragma once
#include <stdint.h>
#include <string.h>

// Chunk ids and record ids: four characters in file order, read as a
// little-endian u32.
#define ZMAT_FOURCC(a, b, c, d) \
    ((uint32_t)(uint8_t)(a) | (uint32_t)(uint8_t)(b) << 8 | (uint32_t)(uint8_t)(c) << 16 | (uint32_t)(uint8_t)(d) << 24)

enum : uint32_t {
    ZMAT_SIGNATURE = ZMAT_FOURCC('Z', 'M', 'A', 'T'),
    ZMAT_VERSION = 4,
    ZMAT_HEADER_BYTES = 8,
    ZMAT_CHUNK_HEADER_BYTES = 8,
    ZMAT_CHUNK_GRMT = ZMAT_FOURCC('G', 'R', 'M', 'T'),
    ZMAT_CHUNK_GRSN = ZMAT_FOURCC('G', 'R', 'S', 'N'),
    ZMAT_CHUNK_DX9S = ZMAT_FOURCC('D', 'X', '9', 'S'),
    ZMAT_DATA_CHUNK_TECHNIQUE = ZMAT_FOURCC('T', 'E', 'C', 'H'),
    ZMAT_DATA_CHUNK_PASS = ZMAT_FOURCC('P', 'A', 'S', 'S'),

    ZMAT_GRMT_PAYLOAD_BYTES = 24,
    ZMAT_LAYERS_MAX = 32,             // GRSN layerCount
    ZMAT_RANGE_MAX = 8,               // GRMT texArrayRange, texTransformRange
    ZMAT_PASS_RECORD_BYTES = 52,
    ZMAT_TECHNIQUE_RECORD_BYTES = 28,
    ZMAT_SHADER_RECORD_BYTES = 28,
    ZMAT_SAMPLER_RECORD_BYTES = 12,
    ZMAT_PASS_TEXCOORDS_MAX = 7,
    ZMAT_PASS_SAMPLERS_MAX = 7,
    ZMAT_TEXCOORD_NONE = 0xFFFFFFFFu,
    ZMAT_SHADER_END_TOKEN = 0x0000FFFFu,
    ZMAT_PIXEL_SHADER_TYPE = 0xFFFFu,   // upper 16 bits of the version token
    ZMAT_VERTEX_SHADER_TYPE = 0xFFFEu,
};

// Result of the header check, in the order of the checks.
enum : unsigned {
    ZMAT_HEADER_OK = 0,
    ZMAT_HEADER_NO_DATA = 1,          // absent or under 8 bytes
    ZMAT_HEADER_SIGNATURE = 2,
    ZMAT_HEADER_VERSION = 3,
};
unsigned ZmatCheckHeader(const void* data, unsigned bytes);
// The loader's text for a failed check: "No or insufficient data",
// "Incorrect signature", "Incorrect version".
const char* ZmatHeaderMessage(unsigned result);

// Unaligned little-endian reads (offsets inside a chunk need not be
// aligned).
inline uint32_t ZmatU32(const uint8_t* at) {
    uint32_t value;
    memcpy(&value, at, 4);
    return value;
}
inline int32_t ZmatS32(const uint8_t* at) {
    int32_t value;
    memcpy(&value, at, 4);
    return value;
}
inline uint16_t ZmatU16(const uint8_t* at) {
    uint16_t value;
    memcpy(&value, at, 2);
    return value;
}

// One chunk: its first byte (the id) and its whole size, header included.
struct ZmatChunk {
    const uint8_t* base = nullptr;
    uint32_t bytes = 0;

    bool IsValid() const { return base != nullptr; }
    // True when [offset, offset + extent) lies inside the chunk and offset
    // is below its end.
    bool Inside(int64_t offset, uint64_t extent) const {
        return offset >= 0 && (uint64_t)offset < bytes && extent <= (uint64_t)bytes - (uint64_t)offset;
    }
    // Follows the self-relative offset stored at fieldOffset (the field
    // itself must lie inside); true with *target set when the target and
    // extent bytes from it lie inside.
    bool Follow(int64_t fieldOffset, uint64_t extent, int64_t* target) const {
        if (!Inside(fieldOffset, 4))
            return false;
        int64_t to = fieldOffset + ZmatS32(base + fieldOffset);
        if (!Inside(to, extent))
            return false;
        *target = to;
        return true;
    }
    uint32_t U32(int64_t offset) const { return ZmatU32(base + offset); }
    int32_t S32(int64_t offset) const { return ZmatS32(base + offset); }
};

// The first chunk with that id.  The data must hold the header and one
// chunk header (16 bytes); a chunk whose header or payload would reach past
// the end of the data ends the scan without a match.
ZmatChunk ZmatFindChunk(const void* data, unsigned bytes, uint32_t chunkId);

// ---- GRMT ----

struct ZmatParams {
    unsigned texArrayRange;           // 0-8
    unsigned textureCount;
    unsigned texTransformRange;       // 0-8
    unsigned sortCode;
    unsigned flags;                   // file flags (u16)
    unsigned cubeMask;
    uint32_t texUseMask[4];           // by shader quality level
    unsigned sortOrder;               // mapped from the sort code
    unsigned shaderFlags;             // mapped from the flags
};

// Sort code → sort order: 0-11 by the table, 12 and above give 2.
unsigned ZmatSortOrder(unsigned sortCode);
// File flags → GR_SHADERFLAG_ bits.
unsigned ZmatShaderFlags(unsigned fileFlags);
// Reads "GRMT".  False when the chunk is missing, its payload is under 24
// bytes, or a range is above 8 (logged once per 10 s at severity 0).
bool ZmatReadParams(const void* data, unsigned bytes, ZmatParams* params);

// ---- GRSN ----

// The layers of a "GRSN" chunk, decoded: ops as GR_TEXOP values, layer
// flags remapped and normalised, texArray normalised (negatives other than
// -1, -2, -3 read as -2), texTransform and texLayer as stored.
struct ZmatLayers {
    unsigned layerCount;
    unsigned op[ZMAT_LAYERS_MAX];
    int texArray[ZMAT_LAYERS_MAX];
    uint32_t texTransform[ZMAT_LAYERS_MAX];   // 0xFFFFFFFF none, else bits 0-7 an index
    uint32_t texFlags[ZMAT_LAYERS_MAX];
    int texLayer[ZMAT_LAYERS_MAX];            // -1 none
};

// File op code → layer op (codes of 16 and more read as 0).
unsigned ZmatLayerOp(uint32_t code);
int ZmatTexArray(int32_t texArray);
// File layer flags → GR_TEXFLAG_ bits, normalised.
uint32_t ZmatLayerFlags(uint32_t fileFlags);
// Reads and decodes "GRSN".  False, with a log line, when it is missing, has
// more than 32 layers, an array outside the chunk, or a layer that cannot
// be packed (an identity layer without an argument).
bool ZmatReadLayers(const void* data, unsigned bytes, ZmatLayers* layers);

// ---- DX9S ----

// Checks a "DX9S" chunk (as ZmatFindChunk returned it) before the back end
// uses it: every table, record, state block, token stream and name lies
// inside the chunk; counts and indices are within their tables; coordinate
// sources 14 and 15 are refused.
bool ZmatValidateShaderChunk(const ZmatChunk& chunk);
