// Terrain codecs.
//
// The bit streams, most significant bit first.  The height codec: per chunk
// two bases and widths, a canonical Huffman table, then 64 groups of 4 x 4
// coefficients (the first in a fixed width, the others Huffman symbols with
// an escape) turned into altitudes by an inverse transform in 32-bit
// integers.  Packed byte lists: a count, a width and the values.  The
// shadow codec, run lengths of bit rows: each row is a list of run bytes
// starting with the bit value 0: a byte b from 0 to 254 stands for b bits
// of the current value, after which the value flips; 255 stands for 254
// bits without a flip.  The runs of a row add up exactly to its width; the
// next row starts again at 0.
//
// Every length, count and width here comes from downloaded data: the
// decoders refuse what would overrun their tables or the bit reader's
// limits instead of asserting.
#include "engine/map/terrain/terraincodec.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/map/terrain/terrainint.h"

// ---- bit streams ----

void TerrainBitReader::Init(const uint8_t* from, uint32_t count) {
    data = from;
    bytes = count;
    pos = 0;
    Fill();
}

// Rebuilds the window from pos alone, so whatever moves pos must call this before the next Peek.
void TerrainBitReader::Fill() {
    const uint64_t total = (uint64_t)bytes * 8;
    const uint32_t at = (uint32_t)(pos >> 3);
    const unsigned shift = (unsigned)(pos & 7);
    uint64_t v = 0;
    // 32 bits that start inside a byte can touch five bytes: at pos 3 the window covers bits 3 to
    // 34, and bit 34 lies in byte 4.
    for (unsigned i = 0; i < 5; ++i) {
        v <<= 8;
        if (at + i < bytes)
            v |= data[at + i];
    }
    // v holds 40 bits. At pos 3 the shift by 5 drops the bits after the window, and the cast cuts
    // off the 3 consumed bits above it.
    window = (uint32_t)(v >> (8 - shift));
    // Reading past the end gives zeros and no error, so a 0 here is how the decoders notice that
    // the data has run out.
    bitsLeft = pos >= total ? 0 : (total - pos >= 32 ? 32 : (uint32_t)(total - pos));
}

uint32_t TerrainBitReader::Peek(unsigned n) const {
    ASSERT_MSG(n && n <= 32, "bitCount");
    return n == 32 ? window : window >> (32 - n);
}

void TerrainBitReader::Skip(unsigned n) {
    // Read passes through here, so its limit is 31 bits although Peek can give 32.
    ASSERT_MSG(n < 32, "bitCount < 8 * sizeof(dword)");
    pos += n;
    Fill();
}

uint32_t TerrainBitReader::Read(unsigned n) {
    ASSERT_MSG(n, "bitCount");
    const uint32_t v = Peek(n);
    Skip(n);
    return v;
}

void TerrainBitReader::AlignToByte() {
    if (pos & 7) {
        // A pos of 13 becomes 16; one already on a byte boundary does not get here.
        pos = (pos + 7) & ~(uint64_t)7;
        Fill();
    }
}

void TerrainBitWriter::Init(uint8_t* to, uint32_t bytesAvailable) {
    out = to;
    capacity = bytesAvailable;
    count = 0;
    acc = 0;
    accBits = 0;
}

void TerrainBitWriter::Put(uint8_t b) {
    if (count < capacity)
        out[count] = b;
    ++count;
}

void TerrainBitWriter::Write(unsigned n, uint32_t value) {
    ASSERT_MSG(n < 32, "bitCount < 8 * sizeof(dword)");
    ASSERT_MSG(!(value & ~((1u << n) - 1)), "!(value & ~((1 << bitCount) - 1))");
    // Bits leave from the top down: the value 5 in 3 bits goes out as 1, 0, 1. A byte is stored as
    // soon as eight are gathered.
    for (unsigned i = n; i-- > 0;) {
        acc = acc << 1 | ((value >> i) & 1);
        if (++accBits == 8) {
            Put((uint8_t)acc);
            acc = 0;
            accBits = 0;
        }
    }
}

void TerrainBitWriter::Flush() {
    if (accBits) {
        // Pads on the right with zeros: pending bits 101 become the byte 10100000. Without a final
        // Flush they would be lost.
        Put((uint8_t)(acc << (8 - accBits)));
        acc = 0;
        accBits = 0;
    }
}

// ---- canonical Huffman codes ----

bool TerrainHuffmanReadTable(TerrainHuffman* huff, TerrainBitReader* reader, unsigned countBits) {
    memset(huff, 0, sizeof(*huff));
    const uint32_t c = reader->Read(countBits);
    // Counts wider than the reader's window cannot be read.
    if (c + 1 > 31)
        return false;
    uint32_t total = 0;
    for (unsigned L = 1; L <= TERRAIN_HUFF_MAX_LEN; ++L) {
        huff->counts[L] = reader->Read(c + 1);
        total += huff->counts[L];
        // Tested inside the loop, where total is at most 1024 plus one count below 2^31 and so
        // cannot wrap. It also keeps the symbols within their array.
        if (total > TERRAIN_HUFF_MAX_SYMBOLS)
            return false;
    }
    if (!reader->bitsLeft)
        return false;
    huff->total = total;
    for (uint32_t i = 0; i < total; ++i)
        huff->symbols[i] = (uint16_t)reader->Read(10);
    return true;
}

bool TerrainHuffmanBuild(TerrainHuffman* huff) {
    memset(huff->fast, 0, sizeof(huff->fast));
    // Codes of one length are consecutive, and the next length goes on from the doubled next code.
    // One code of length 1 and two of length 2 come out as 0, 10 and 11.
    uint32_t code = 0, index = 0;
    for (unsigned L = 1; L <= TERRAIN_HUFF_MAX_LEN; ++L) {
        const uint32_t n = huff->counts[L];
        // -1 marks a length without codes, which TerrainHuffmanDecode passes over.
        huff->lastCode[L] = -1;
        huff->firstCode[L] = (int32_t)code;
        huff->firstIndex[L] = index;
        // Lengths that more than fill the code space would give codes of
        // L + 1 bits (and fast entries past the table).
        if (n > (1u << L) - code)
            return false;
        for (uint32_t i = 0; i < n; ++i, ++index, ++code) {
            if (L <= 8) {
                // A short code owns all the entries that begin with its bits. Code 10 has L = 2
                // and a span of 64, so it fills entries 128 to 191 and any eight bits starting
                // with 10 find it in one look-up.
                const unsigned span = 1u << (8 - L);
                for (unsigned k = 0; k < span; ++k) {
                    huff->fast[code * span + k].symbol = huff->symbols[index];
                    huff->fast[code * span + k].length = (uint8_t)L;
                }
            }
        }
        if (n)
            huff->lastCode[L] = (int32_t)code - 1;
        code <<= 1;
    }
    return true;
}

// A fast entry of length 0 means that no code of up to 8 bits matches. Further bits are then added
// one by one until the value falls among the codes of some length. False comes after 18 bits
// without a match.
bool TerrainHuffmanDecode(const TerrainHuffman* huff, TerrainBitReader* reader, uint32_t* symbol) {
    uint32_t v = reader->Peek(8);
    if (huff->fast[v].length) {
        // Eight bits were looked at, but just the code's own bits are consumed.
        reader->Skip(huff->fast[v].length);
        *symbol = huff->fast[v].symbol;
        return true;
    }
    reader->Skip(8);
    for (unsigned L = 9; L <= TERRAIN_HUFF_MAX_LEN; ++L) {
        v = v * 2 + reader->Read(1);
        // No lower bound is needed: v already lies above the codes of the shorter lengths, which
        // in canonical order puts it at firstCode[L] or higher.
        if (huff->lastCode[L] != -1 && (int32_t)v <= huff->lastCode[L]) {
            *symbol = huff->symbols[huff->firstIndex[L] + v - (uint32_t)huff->firstCode[L]];
            return true;
        }
    }
    return false;
}

void TerrainHuffmanFree(TerrainHuffman* huff) {
    huff->total = 0;
}

// ---- height codec ----

namespace {

// The casts carry the sign: 0xFFFE becomes -2.
inline int32_t SignedBits16(uint32_t v) {
    return (int32_t)(int16_t)(uint16_t)v;
}

// One step of the inverse transform.
inline void HeightStep(int32_t a, int32_t b, int32_t c, int32_t d, int32_t* o0, int32_t* o1, int32_t* o2,
                       int32_t* o3) {
    *o0 = a - b - c;
    *o1 = a - b + c;
    *o2 = a + b - d;
    *o3 = a + b + d;
}

// Fills block row by row from 8 x 8 groups. On false the block may be partly written, and
// TerrainHeightDecode does not copy it.
bool HeightDecodeChunk(TerrainBitReader* r, TerrainHuffman* huff, float* block) {
    const int32_t base0 = SignedBits16(r->Read(16));
    // The width is stored less one, so 0 to 15 stand for 1 to 16 bits and Read is not asked for 0.
    const unsigned width0 = r->Read(4) + 1;
    const int32_t base1 = SignedBits16(r->Read(16));
    const unsigned width1 = r->Read(4) + 1;
    r->AlignToByte();
    if (!TerrainHuffmanReadTable(huff, r) || !TerrainHuffmanBuild(huff))
        return false;
    for (unsigned gy = 0; gy < 8; ++gy) {
        for (unsigned gx = 0; gx < 8; ++gx) {
            int32_t C[16], T[16], R[16];
            if (!r->bitsLeft)
                return false;
            C[0] = (int32_t)r->Read(width0) + base0;
            for (unsigned k = 1; k < 16; ++k) {
                uint32_t s;
                if (!r->bitsLeft || !TerrainHuffmanDecode(huff, r, &s))
                    return false;
                // Symbol 1023 says that the value follows in width1 bits. Other symbols carry the
                // value plus 512: 500 gives -12 and 1022 gives 510.
                C[k] = s == 1023 ? (int32_t)r->Read(width1) + base1 : (int32_t)s - 512;
            }
            // Columns first, then rows. With C[0] = 100 and the rest 0, all sixteen results are
            // 100; with C[4] = 10 as well, the first two rows become 90 and the last two 110.
            for (unsigned k = 0; k < 4; ++k)
                HeightStep(C[k], C[4 + k], C[8 + k], C[12 + k], &T[k], &T[4 + k], &T[8 + k], &T[12 + k]);
            for (unsigned j = 0; j < 4; ++j)
                HeightStep(T[4 * j], T[4 * j + 1], T[4 * j + 2], T[4 * j + 3], &R[4 * j], &R[4 * j + 1],
                           &R[4 * j + 2], &R[4 * j + 3]);
            // The results are sums of nine coefficients of at most 98302 in size, so they stay
            // below 900000 and a float holds them exactly.
            for (unsigned j = 0; j < 4; ++j)
                for (unsigned i = 0; i < 4; ++i)
                    block[(4 * gy + j) * CHUNK_SIZE + 4 * gx + i] = (float)R[4 * j + i];
        }
    }
    // The next chunk's record starts on a whole byte.
    r->AlignToByte();
    TerrainHuffmanFree(huff);
    return true;
}

}  // namespace

bool TerrainHeightDecode(const uint32_t dims[2], const uint8_t** cursor, const uint8_t* end, TArray<uint8_t>* out) {
    ASSERT_MSG(dims[0] % CHUNK_SIZE == 0, "dims.x % CHUNK_SIZE == 0");
    ASSERT_MSG(dims[1] % CHUNK_SIZE == 0, "dims.y % CHUNK_SIZE == 0");
    const uint64_t values = (uint64_t)dims[0] * dims[1];
    if (!dims[0] || !dims[1] || values * 4 > 0xFFFFFFFFu - out->Count() || end < *cursor)
        return false;
    // Remembered so that a failure can cut out back to what the caller had in it.
    const unsigned before = out->Count();
    if (!out->Grow((unsigned)(values * 4)))
        return false;
    TerrainBitReader r;
    r.Init(*cursor, (uint32_t)(end - *cursor));
    TerrainHuffman* huff = new TerrainHuffman;
    const uint32_t chunks = dims[0] / CHUNK_SIZE * (dims[1] / CHUNK_SIZE);
    bool ok = true;
    for (uint32_t c = 0; c < chunks && ok; ++c) {
        float block[CHUNK_SIZE * CHUNK_SIZE];
        ok = HeightDecodeChunk(&r, huff, block);
        if (ok)
            memcpy(out->Ptr() + before + (size_t)c * sizeof(block), block, sizeof(block));
    }
    delete huff;
    // A failure leaves the cursor where it was. On success the step is capped at the bytes
    // available, because pos keeps growing when reads pass the end.
    if (!ok) {
        out->Truncate(before);
        return false;
    }
    *cursor += r.BytesUsed() < (uint32_t)(end - *cursor) ? r.BytesUsed() : (uint32_t)(end - *cursor);
    return true;
}

// ---- packed byte lists ----

bool TerrainPackedListDecode(const uint8_t** cursor, const uint8_t* end, uint32_t* count, uint8_t values[256]) {
    if (end <= *cursor)
        return false;
    const uint32_t payload = (uint32_t)(end - *cursor);
    TerrainBitReader r;
    r.Init(*cursor, payload);
    const uint32_t n = r.Read(8);
    *count = 0;
    // An empty list is its count byte alone, without a width.
    if (!n) {
        *cursor += 1;
        return true;
    }
    const uint32_t w = r.Read(3);
    // The list takes 8 + 3 + w * n bits, rounded up to bytes, hence 18 = 11 + 7. Three values of 5
    // bits make 26 bits, and (15 + 18) / 8 = 4 bytes.
    if (!w || payload < (w * n + 18) / 8)
        return false;
    for (uint32_t i = 0; i < n; ++i)
        values[i] = (uint8_t)r.Read(w);
    r.AlignToByte();
    *count = n;
    *cursor += r.BytesUsed();
    return true;
}

namespace {

inline unsigned RowBit(const uint8_t* row, unsigned i) {
    return (row[i >> 3] >> (7 - (i & 7))) & 1;
}

struct ShadowOut {
    uint8_t* out;
    uint32_t capacity, count;
    void Put(uint8_t b) {
        if (count < capacity)
            out[count] = b;
        ++count;
    }
    // A run of 300 goes out as 255 and 46; one of exactly 254 goes out as 254, which flips the
    // value as a finished run should.
    void Run(unsigned n) {
        ASSERT_MSG(n, "run");
        while (n > 254) {
            Put(255);
            n -= 254;
        }
        Put((uint8_t)n);
    }
};

}  // namespace

bool TerrainShadowEncode(const uint8_t* bits, uint32_t widthBits, uint32_t pitchBytes, uint32_t rows,
                         uint32_t capacity, uint8_t* out, uint32_t* outCount) {
    ShadowOut o = {out, capacity, 0};
    for (uint32_t r = 0; r < rows && widthBits; ++r) {
        const uint8_t* row = bits + (size_t)r * pitchBytes;
        // Decoding starts a row at 0, so a row that begins with 1 needs an empty run in front: the
        // bits 11000000 are coded as 0, 2, 6.
        unsigned value = RowBit(row, 0), run = 1;
        if (value)
            o.Put(0);
        for (uint32_t i = 1; i < widthBits; ++i) {
            if (RowBit(row, i) == value) {
                ++run;
            } else {
                o.Run(run);
                value = !value;
                run = 1;
            }
        }
        // The last run of a row is still open when the loop ends, and TerrainShadowDecode wants
        // the full width.
        o.Run(run);
    }
    *outCount = o.count < capacity ? o.count : capacity;
    return true;
}

bool TerrainShadowDecode(const uint8_t* coded, uint32_t codedCount, uint8_t* bits, uint32_t widthBits,
                         uint32_t pitchBytes, uint32_t rows) {
    uint32_t pos = 0;
    for (uint32_t r = 0; r < rows; ++r) {
        uint8_t* row = bits + (size_t)r * pitchBytes;
        // Runs of 1 are set with OR, so the row has to start cleared. Pitch bytes beyond the width
        // keep their content.
        memset(row, 0, (widthBits + 7) / 8);
        unsigned value = 0;
        uint32_t sum = 0;
        while (sum < widthBits && pos < codedCount) {
            const uint8_t a = coded[pos++];
            const uint32_t b = a == 255 ? 254 : a;
            // Tested before the bits are set, so a run that is too long writes nothing past the
            // row.
            if (sum + b > widthBits)
                return false;
            if (value)
                for (uint32_t i = sum; i < sum + b; ++i)
                    row[i >> 3] |= (uint8_t)(0x80 >> (i & 7));
            sum += b;
            if (a != 255)
                value = !value;
        }
        // Here the coded bytes ended inside the row. Bytes left over after the last row are not
        // looked at.
        if (sum != widthBits)
            return false;
    }
    return true;
}
