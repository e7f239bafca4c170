// Material files: header check, chunk search, the "GRMT" and "GRSN"
// readers and the "DX9S" validation.  Everything reads the bytes in place
// and checks each offset's target with its whole extent against the chunk
// before touching it.
#include "engine/gr/grmatfile.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "engine/gr/grmat.h"

namespace {

// Each pass clears the lowest set bit, so the loop runs once per set bit: 0xC becomes 0x8, then 0,
// and gives 2. The validators below use it to work out how many words must follow a mask.
int BitCount(uint32_t value) {
    int count = 0;
    for (; value; value &= value - 1)
        ++count;
    return count;
}

} // namespace

unsigned ZmatCheckHeader(const void* data, unsigned bytes) {
    // The length test comes first because the two reads below touch bytes 0 to 7.
    if (!data || bytes < ZMAT_HEADER_BYTES)
        return ZMAT_HEADER_NO_DATA;
    const uint8_t* at = static_cast<const uint8_t*>(data);
    if (ZmatU32(at) != ZMAT_SIGNATURE)
        return ZMAT_HEADER_SIGNATURE;
    if (ZmatU32(at + 4) != ZMAT_VERSION)
        return ZMAT_HEADER_VERSION;
    return ZMAT_HEADER_OK;
}

const char* ZmatHeaderMessage(unsigned result) {
    switch (result) {
        case ZMAT_HEADER_NO_DATA:
            return "No or insufficient data";
        case ZMAT_HEADER_SIGNATURE:
            return "Incorrect signature";
        case ZMAT_HEADER_VERSION:
            return "Incorrect version";
        // ZMAT_HEADER_OK and unknown codes both give an empty string, so a caller never gets null.
        default:
            return "";
    }
}

ZmatChunk ZmatFindChunk(const void* data, unsigned bytes, uint32_t chunkId) {
    ZmatChunk chunk;
    if (!data || bytes < ZMAT_HEADER_BYTES + ZMAT_CHUNK_HEADER_BYTES)
        return chunk;
    const uint8_t* base = static_cast<const uint8_t*>(data);
    // Offsets are 64-bit so that a huge stored size cannot wrap. At offset 8, a size of 0xFFFFFFFF
    // gives end 0x10000000F, which fails the bounds test; in 32 bits it would be 15 and could
    // pass.
    uint64_t offset = ZMAT_HEADER_BYTES;
    while (offset + ZMAT_CHUNK_HEADER_BYTES <= bytes) {
        uint64_t size = ZmatU32(base + offset + 4);
        uint64_t end = offset + ZMAT_CHUNK_HEADER_BYTES + size;
        if (end > bytes)
            break;
        if (ZmatU32(base + offset) == chunkId) {
            chunk.base = base + offset;
            // The size kept here includes the 8-byte chunk header, so payload fields start at
            // offset 8 in every reader.
            chunk.bytes = (uint32_t)(end - offset);
            return chunk;
        }
        // The step is at least the 8 header bytes, so an empty payload still moves the scan
        // forward and the loop ends.
        offset = end;
    }
    return chunk;
}

// ---- GRMT ----

unsigned ZmatSortOrder(unsigned sortCode) {
    // Indexed by sort code: 4 gives 7 and 11 gives 9. A code past the table gets 2, the same order
    // as code 1.
    static const unsigned s_order[12] = {1, 2, 3, 4, 7, 5, 6, 10, 11, 15, 16, 9};
    return sortCode < 12 ? s_order[sortCode] : 2;
}

unsigned ZmatShaderFlags(unsigned fileFlags) {
    unsigned flags = 0;
    if (fileFlags & 0x1)
        flags |= GR_SHADERFLAG_BUMP;
    // Either of two file bits turns on lighting, so the mapping cannot be reversed.
    if (fileFlags & 0x6)
        flags |= GR_SHADERFLAG_LIT;
    // Bit 3 sets both texgen flags, while bit 6 further down sets only the plain one.
    if (fileFlags & 0x8)
        flags |= GR_SHADERFLAG_TEXGEN | GR_SHADERFLAG_TEXGEN_EX;
    if (fileFlags & 0x10)
        flags |= GR_SHADERFLAG_WIREFRAME;
    if (fileFlags & 0x20)
        flags |= GR_SHADERFLAG_CONSTANT_COLOR;
    if (fileFlags & 0x40)
        flags |= GR_SHADERFLAG_TEXGEN;
    if (fileFlags & 0x80)
        flags |= GR_SHADERFLAG_TRANSLUCENT;
    if (fileFlags & 0x100)
        flags |= GR_SHADERFLAG_BLEND_CUSTOM;
    return flags;
}

bool ZmatReadParams(const void* data, unsigned bytes, ZmatParams* params) {
    ZmatChunk chunk = ZmatFindChunk(data, bytes, ZMAT_CHUNK_GRMT);
    // The required 32 bytes cover every read below; the last one, texUseMask[3], takes bytes 28 to
    // 31.
    if (!chunk.IsValid() || chunk.bytes < ZMAT_CHUNK_HEADER_BYTES + ZMAT_GRMT_PAYLOAD_BYTES)
        return false;
    const uint8_t* p = chunk.base;
    // Filled locally and copied out only after the range checks, so a false return leaves the
    // caller's params untouched.
    ZmatParams out;
    out.texArrayRange = p[8];
    out.textureCount = p[9];
    out.texTransformRange = p[10];
    out.sortCode = p[11];
    out.flags = ZmatU16(p + 12);
    out.cubeMask = ZmatU16(p + 14);
    for (unsigned level = 0; level < 4; ++level)
        out.texUseMask[level] = ZmatU32(p + 16 + 4 * level);
    if (out.texArrayRange > ZMAT_RANGE_MAX) {
        LogMsgOnceA(0, __FILE__, __LINE__, "Material texArrayRange %u invalid.", out.texArrayRange);
        return false;
    }
    if (out.texTransformRange > ZMAT_RANGE_MAX) {
        LogMsgOnceA(0, __FILE__, __LINE__, "Material texTransformRange %u invalid.", out.texTransformRange);
        return false;
    }
    out.sortOrder = ZmatSortOrder(out.sortCode);
    out.shaderFlags = ZmatShaderFlags(out.flags);
    *params = out;
    return true;
}

// ---- GRSN ----

unsigned ZmatLayerOp(uint32_t code) {
    // Codes 0 to 5 map to themselves, 6 to 14 move up by one, and 15 takes the freed value 6.
    static const unsigned s_op[16] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 6};
    return code < 16 ? s_op[code] : 0;
}

int ZmatTexArray(int32_t texArray) {
    // Only values below -3 change, so -7 becomes -2. Large positive values pass through with no
    // upper limit.
    if (texArray < -3)
        return -2;
    return texArray;
}

uint32_t ZmatLayerFlags(uint32_t file) {
    // Bits 0 and 1 stay in place and file bit 21 becomes bit 2, which is why the bits from 2
    // upward shift by one: file 0x200005 gives 0xD. File bits not picked up here or below are
    // dropped.
    uint32_t flags = file & 0x3;
    if (file & (1u << 21))
        flags |= 0x4;
    flags |= (file & 0x7FFC) << 1;              // bits 2-14 → 3-15
    flags |= (file & 0x30000) << 1;             // bits 16, 17 → 17, 18
    if (file & (1u << 20))
        flags |= GR_TEXFLAG_TEXTURE_IDENTITY;   // bit 20 → 21

    // The normalising steps depend on their order, since each later test sees what the earlier
    // ones cleared. The value ANDed with itself minus one is non-zero when more than one argument
    // bit is set, and such a choice is dropped whole.
    uint32_t opArg = flags & GR_TEXFLAG_OP_ARG_MASK;
    if (opArg & (opArg - 1))
        flags &= ~GR_TEXFLAG_OP_ARG_MASK;
    // Having all the colour bits set counts as no selection; the alpha bits get the same treatment
    // next.
    if ((flags & GR_TEXFLAG_ARG_COLOR_MASK) == GR_TEXFLAG_ARG_COLOR_MASK)
        flags &= ~GR_TEXFLAG_ARG_COLOR_MASK;
    if ((flags & GR_TEXFLAG_ARG_ALPHA_MASK) == GR_TEXFLAG_ARG_ALPHA_MASK)
        flags &= ~GR_TEXFLAG_ARG_ALPHA_MASK;
    // An argument that applies to neither colour nor alpha is dropped. This must follow the two
    // clears above, which can leave both masks empty.
    if ((flags & GR_TEXFLAG_OP_ARG_MASK) && !(flags & (GR_TEXFLAG_ARG_COLOR_MASK | GR_TEXFLAG_ARG_ALPHA_MASK)))
        flags &= ~GR_TEXFLAG_OP_ARG_MASK;
    // Without an argument the low seven bits go too. This comes last because any of the steps
    // above may have removed the argument.
    if (!(flags & GR_TEXFLAG_OP_ARG_MASK))
        flags &= ~0x7Fu;
    return flags;
}

bool ZmatReadLayers(const void* data, unsigned bytes, ZmatLayers* layers) {
    ZmatChunk chunk = ZmatFindChunk(data, bytes, ZMAT_CHUNK_GRSN);
    // A missing chunk returns false without a log line; the other failures log.
    if (!chunk.IsValid())
        return false;
    // The 24 bytes from offset 8 hold the layer count and the five array offsets at 12 to 28.
    if (!chunk.Inside(8, 24)) {
        LogMsgOnceA(0, __FILE__, __LINE__, "Material layer data too short.");
        return false;
    }
    uint32_t count = chunk.U32(8);
    // This limit also bounds the writes into the fixed-size arrays of ZmatLayers.
    if (count > ZMAT_LAYERS_MAX) {
        LogMsgOnceA(0, __FILE__, __LINE__, "Material layerCount %u invalid.", count);
        return false;
    }
    // All five arrays are checked before anything is decoded, so the unchecked U32 and S32 reads
    // in the loop stay inside the chunk. With a count of 0 each offset must still land inside it.
    int64_t at[5];
    for (unsigned array = 0; array < 5; ++array) {
        if (!chunk.Follow(12 + 4 * array, 4ull * count, &at[array])) {
            LogMsgOnceA(0, __FILE__, __LINE__, "Material layer array %u outside its chunk.", array);
            return false;
        }
    }
    // The output is written directly from here on. The identity check in the loop can still fail
    // and leave it partly filled, so use it only after a true return.
    layers->layerCount = count;
    for (uint32_t i = 0; i < count; ++i) {
        layers->op[i] = ZmatLayerOp(chunk.U32(at[0] + 4 * i));
        layers->texArray[i] = ZmatTexArray(chunk.S32(at[1] + 4 * i));
        layers->texTransform[i] = chunk.U32(at[2] + 4 * i);
        // The identity check below sees the normalised flags, so an identity layer with two
        // argument bits set has already lost both and is refused.
        layers->texFlags[i] = ZmatLayerFlags(chunk.U32(at[3] + 4 * i));
        layers->texLayer[i] = chunk.S32(at[4] + 4 * i);
        // An identity layer draws only its argument: without one it cannot
        // be packed.
        if ((layers->texFlags[i] & GR_TEXFLAG_TEXTURE_IDENTITY) && !(layers->texFlags[i] & GR_TEXFLAG_OP_ARG_MASK)) {
            LogMsgOnceA(0, __FILE__, __LINE__, "Material layer %u is an identity layer without an argument.", i);
            return false;
        }
    }
    return true;
}

// ---- DX9S ----

namespace {

// A table of count self-relative offsets at the field tableField; each
// entry must lead to a record of recordBytes inside the chunk.
bool FollowTable(const ZmatChunk& c, int64_t tableField, uint32_t count, int64_t* table) {
    return c.Follow(tableField, 4ull * count, table);
}

// The offset counts from the entry itself, not from the table start: with the table at 40, entry 2
// sits at 48, and a stored 100 leads to 148.
bool FollowEntry(const ZmatChunk& c, int64_t table, uint32_t index, uint64_t recordBytes, int64_t* record) {
    return c.Follow(table + 4ll * index, recordBytes, record);
}

// A zero-terminated name whose terminator lies before limit.
bool NameInside(const ZmatChunk& c, int64_t field, int64_t limit) {
    int64_t name;
    if (!c.Follow(field, 1, &name))
        return false;
    // Reads go straight through base, so limit must not exceed the chunk size. A name starting at
    // or past limit fails.
    for (int64_t at = name; at < limit; ++at)
        if (!c.base[at])
            return true;
    return false;
}

bool ValidateSampler(const ZmatChunk& c, int64_t record) {
    uint32_t length = c.U32(record + 4);
    // An empty state block is accepted without looking at its offset.
    if (!length)
        return true;
    int64_t block;
    if (!c.Follow(record + 8, 4ull * length, &block))
        return false;
    // The first word is a mask with one word following per set bit, so mask 0x5 needs a length of
    // 3. The non-zero length guarantees that the mask itself was covered by Follow.
    return length == 1u + (unsigned)BitCount(c.U32(block));
}

// The version type (upper 16 bits of the first token) of a valid shader,
// 0 for one that fails.
uint32_t ValidateShader(const ZmatChunk& c, int64_t record) {
    // Fields up to record + 27 are readable because the caller's FollowEntry checked the fixed
    // record size; this extent, taken from the stored size, may be shorter or longer.
    uint64_t extent = 8ull + c.U32(record + 4);
    if (!c.Inside(record, extent))
        return 0;
    int64_t end = record + (int64_t)extent;
    // The base stays the chunk's, so offsets keep their meaning, but Follow now stops at the
    // record's end. The comparisons with record below supply the lower bound, keeping each target
    // within this record.
    ZmatChunk r = {c.base, (uint32_t)end};          // the copied record's bytes
    uint32_t tokenCount = r.U32(record + 8);
    int64_t tokens;
    // A zero count is refused here because the end-token check reads index tokenCount - 1, which
    // would wrap.
    if (!tokenCount || !r.Follow(record + 12, 4ull * tokenCount, &tokens) || tokens < record)
        return 0;
    // A first token of 0xFFFF0200 gives 0xFFFF, a pixel shader. Both accepted types are non-zero,
    // which leaves 0 free to mean failure.
    uint32_t type = r.U32(tokens) >> 16;
    if (type != ZMAT_PIXEL_SHADER_TYPE && type != ZMAT_VERTEX_SHADER_TYPE)
        return 0;
    if (r.U32(tokens + 4ll * (tokenCount - 1)) != ZMAT_SHADER_END_TOKEN)
        return 0;
    uint32_t constants = r.U32(record + 16);
    if (constants) {
        int64_t registers, names;
        if (!r.Follow(record + 20, 4ull * constants, &registers) || registers < record)
            return 0;
        if (!r.Follow(record + 24, 4ull * constants, &names) || names < record)
            return 0;
        for (uint32_t i = 0; i < constants; ++i) {
            // Each register word must have something in its upper 16 bits.
            if (!(r.U32(registers + 4ll * i) >> 16))
                return 0;
            int64_t name;
            if (!r.Follow(names + 4ll * i, 1, &name) || name < record || !NameInside(r, names + 4ll * i, end))
                return 0;
        }
    }
    return type;
}

bool ValidatePass(const ZmatChunk& c, int64_t pass, uint32_t samplerCount, uint32_t shaderCount,
                  const uint32_t* shaderType) {
    uint32_t stateCount = c.U32(pass + 8);
    if (stateCount) {
        int64_t block;
        // Fewer than two words is refused because both mask words, at block and block + 4, are
        // read next.
        if (!c.Follow(pass + 12, 4ull * stateCount, &block) || stateCount < 2)
            return false;
        // Two mask words come first, then one word per bit set in either: masks 0x3 and 0x1 need a
        // count of 5.
        if (stateCount != 2u + (unsigned)BitCount(c.U32(block)) + (unsigned)BitCount(c.U32(block + 4)))
            return false;
    }
    uint32_t samplers = c.U32(pass + 16);
    if (samplers > ZMAT_PASS_SAMPLERS_MAX)
        return false;
    if (samplers) {
        int64_t list;
        if (!c.Follow(pass + 20, 4ull * samplers, &list))
            return false;
        for (uint32_t i = 0; i < samplers; ++i)
            if (c.U32(list + 4ll * i) >= samplerCount)
                return false;
    }
    uint32_t pixelShader = c.U32(pass + 24);
    // A pixel shader is required, so any pass fails when the chunk has no shaders. The index test
    // must come first, as it guards the read of shaderType.
    if (pixelShader >= shaderCount || shaderType[pixelShader] != ZMAT_PIXEL_SHADER_TYPE)
        return false;
    uint32_t vertexShader = c.U32(pass + 28);
    // Only an index inside the table has its type checked; one at or past shaderCount is accepted.
    if (vertexShader < shaderCount && shaderType[vertexShader] != ZMAT_VERTEX_SHADER_TYPE)
        return false;
    uint32_t coords = c.U32(pass + 32);
    if (coords > ZMAT_PASS_TEXCOORDS_MAX)
        return false;
    if (coords) {
        int64_t sources, transforms;
        if (!c.Follow(pass + 36, 4ull * coords, &sources) || !c.Follow(pass + 40, 4ull * coords, &transforms))
            return false;
        for (uint32_t i = 0; i < coords; ++i) {
            uint32_t source = c.U32(sources + 4ll * i);
            // ZMAT_TEXCOORD_NONE needs its own exemption, as its low four bits are 15 and would be
            // refused. The transforms are checked only for extent, not for their values.
            if (source != ZMAT_TEXCOORD_NONE && (source & 0xF) >= 14)
                return false;
        }
    }
    return true;
}

} // namespace

bool ZmatValidateShaderChunk(const ZmatChunk& c) {
    // Covers three pairs of count and table offset, at 8, 16 and 24. Samplers and shaders are
    // checked before techniques because the passes refer to both by index.
    if (!c.IsValid() || !c.Inside(8, 24))
        return false;
    uint32_t samplerCount = c.U32(8);
    uint32_t shaderCount = c.U32(16);
    uint32_t techniqueCount = c.U32(24);
    int64_t samplerTable, shaderTable = 0, techniqueTable;
    if (!FollowTable(c, 12, samplerCount, &samplerTable))
        return false;
    // Without shaders the table offset is ignored, whereas the sampler and technique offsets must
    // lead inside the chunk even when their counts are 0.
    if (shaderCount && !FollowTable(c, 20, shaderCount, &shaderTable))
        return false;
    if (!FollowTable(c, 28, techniqueCount, &techniqueTable))
        return false;

    for (uint32_t i = 0; i < samplerCount; ++i) {
        int64_t record;
        if (!FollowEntry(c, samplerTable, i, ZMAT_SAMPLER_RECORD_BYTES, &record) || !ValidateSampler(c, record))
            return false;
    }

    // Shader types, for the passes' pixel and vertex shader indices.  The
    // table lies inside the chunk, so its count is bounded by the chunk.
    TArray<uint32_t> shaderType;
    if (shaderCount && !shaderType.Grow(shaderCount))
        return false;
    for (uint32_t i = 0; i < shaderCount; ++i) {
        int64_t record;
        if (!FollowEntry(c, shaderTable, i, ZMAT_SHADER_RECORD_BYTES, &record))
            return false;
        uint32_t type = ValidateShader(c, record);
        if (!type)
            return false;
        // Every slot is filled before the technique loop starts, so ValidatePass can look up any
        // index below shaderCount.
        shaderType.Ptr()[i] = type;
    }

    for (uint32_t t = 0; t < techniqueCount; ++t) {
        int64_t technique;
        if (!FollowEntry(c, techniqueTable, t, ZMAT_TECHNIQUE_RECORD_BYTES, &technique))
            return false;
        // A technique name may end anywhere in the chunk, unlike a shader constant's name, which
        // must end within its own record.
        if (!NameInside(c, technique + 8, c.bytes))
            return false;
        uint32_t passCount = c.U32(technique + 16);
        int64_t passTable;
        if (!FollowTable(c, technique + 20, passCount, &passTable))
            return false;
        for (uint32_t p = 0; p < passCount; ++p) {
            int64_t pass;
            if (!FollowEntry(c, passTable, p, ZMAT_PASS_RECORD_BYTES, &pass))
                return false;
            if (!ValidatePass(c, pass, samplerCount, shaderCount, shaderType.Ptr()))
                return false;
        }
    }
    return true;
}
