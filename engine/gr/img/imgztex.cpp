// ZTEX and ZTTX texture files: the blocks of one DXT format per level,
// coded so that the blocks a texture repeats most cost a few bits.
//
// A level is up to four stages over one MSB-first bit stream, each a run
// length code picking out one kind of easy block: transparent DXT1 blocks
// (0x01), uniform explicit alpha (0x02), uniform interpolated alpha (0x04),
// one common solid colour (0x08).  Two masks, alpha and colour, record
// which block parts are known; a stage counts only blocks its mask does not
// hold yet.  Whatever no stage describes follows the stream as raw words:
// alpha halves, then endpoint words, then index words.  A writer uses a
// stage only when it costs fewer bits than the words it replaces.
//
// ZTTX carries 256 x 256 terrain textures of four tiles whose 8-pixel
// borders mirror the pixels inside them: level 0 leaves those border blocks
// out (0x10) and the reader rebuilds them.
//
// The files come from downloads: the detector accepts only files whose
// level heads and sizes lie within the data and whose image fits one
// block, and the reader reads zeros past the end of a level's stream and
// raw part, so no file can make it read outside the data.
#include <string.h>
#include <algorithm>
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "engine/gr/grimage.h"
#include "engine/gr/img/imgcalc.h"
#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/imgfile.h"
#include "engine/gr/img/imgmem.h"

namespace {

// The smallest file is the 12-byte header plus one 8-byte level head. The stage bits 0x01 to 0x10
// fill five bits, hence the limit of 32 on flags. TERRAIN_BORDERS has bits 0, 1, 30 and 31 set:
// the two outer blocks, 8 pixels, on either side of a tile 32 blocks wide.
enum : unsigned {
    ZTEX_HEADER_BYTES = 12,
    ZTEX_LEVEL_HEAD = 8,       // sizeof(ZtexLevel): bytes, flags
    ZTEX_MIN_FILE = 20,
    ZTEX_FLAGS_LIMIT = 32,
    STAGE_TRANSPARENT = 0x01,
    STAGE_EXPLICIT_ALPHA = 0x02,
    STAGE_INTERP_ALPHA = 0x04,
    STAGE_COLOR = 0x08,
    STAGE_TERRAIN = 0x10,
    TERRAIN_BORDERS = 0xC0000003,
    RUN_MAX = 18,
};

// The order must match the GR_FORMAT values from GR_FORMAT_DXT1 on, because the reader adds the
// index to that value and the writer subtracts it.
const char s_fourCc[8][5] = {"DXT1", "DXT2", "DXT3", "DXT4", "DXT5", "DXTA", "DXTL", "DXTN"};

bool HasAlphaPart(unsigned format) {
    return format != GR_FORMAT_DXT1;
}
bool HasColorPart(unsigned format) {
    return format != GR_FORMAT_DXTA;
}
// Formats with both parts take 16 bytes a block; DXT1, without an alpha part, and DXTA, without a
// colour part, take 8.
unsigned BlockWords(unsigned format) {
    return HasAlphaPart(format) && HasColorPart(format) ? 4 : 2;
}

// Reader and writer both ask this, so a flag for a stage that does not suit the format is ignored
// on reading and not produced on writing.
bool StageApplies(unsigned stage, unsigned format) {
    switch (stage) {
    case STAGE_TRANSPARENT: return format == GR_FORMAT_DXT1;
    case STAGE_EXPLICIT_ALPHA: return format == GR_FORMAT_DXT2 || format == GR_FORMAT_DXT3;
    case STAGE_INTERP_ALPHA:
        return format == GR_FORMAT_DXT4 || format == GR_FORMAT_DXT5 || format == GR_FORMAT_DXTA ||
               format == GR_FORMAT_DXTL;
    case STAGE_COLOR: return HasColorPart(format);
    default: return false;
    }
}

// Limited to the explicit-alpha formats because RebuildBorders mirrors alpha as 4-bit values.
bool IsTerrainLevel(unsigned format, unsigned w, unsigned h) {
    return w == 256 && h == 256 && (format == GR_FORMAT_DXT2 || format == GR_FORMAT_DXT3);
}

// Works for block columns and rows alike. The position is taken within its tile: 33 is 1 in the
// second tile and a border, 37 is 5 and not.
bool IsBorder(unsigned v) {
    return (1u << (v & 31)) & TERRAIN_BORDERS;
}

// One bit per block.
struct Mask {
    TArray<uint32_t> bits;
    // Called for each level, since the marks of one level mean nothing for the next. The size
    // rounds up to whole words, so 33 blocks take 2, and the bits start cleared.
    bool Reset(unsigned count) {
        if (!bits.SetCount((count + 31) / 32))
            return false;
        MemZero(bits.Ptr(), bits.Bytes());
        return true;
    }
    bool Get(unsigned i) const { return (bits.Ptr()[i >> 5] >> (i & 31)) & 1; }
    void Set(unsigned i) { bits.Ptr()[i >> 5] |= 1u << (i & 31); }
};

// Marks both parts, so that neither the stages nor the raw part count these blocks. Of 64
// positions per axis 56 are inside, which leaves 4096 - 56 * 56 = 960 blocks marked.
void MarkBorders(Mask* alpha, Mask* color) {
    for (unsigned y = 0; y < 64; ++y) {
        for (unsigned x = 0; x < 64; ++x) {
            if (IsBorder(x) || IsBorder(y)) {
                alpha->Set(y * 64 + x);
                color->Set(y * 64 + x);
            }
        }
    }
}

// ---- bit streams ----
class BitReader {
public:
    BitReader(const uint8_t* start, unsigned words) : m_data(start), m_words(words) {}
    // Takes bits from the top of each little-endian word downwards. Past the last word the bits
    // read as 0, but the position still moves on, so WordsUsed can exceed the words there are.
    uint32_t Read(unsigned count) {
        if (!(count < 32)) {
            AssertFail("bitCount < 8 * sizeof(m_rackData0)", __FILE__, __LINE__);
            return 0;
        }
        uint32_t value = 0;
        for (unsigned i = 0; i < count; ++i, ++m_bitsRead) {
            const unsigned word = m_bitsRead / 32;
            const uint32_t w = word < m_words ? ImgFileLoad32(m_data + 4 * word) : 0;
            value = value << 1 | ((w >> (31 - m_bitsRead % 32)) & 1);
        }
        return value;
    }
    // Rounds up to the word where the raw part begins: 33 bits read mean 2 words.
    unsigned WordsUsed() const { return (m_bitsRead + 31) / 32; }

private:
    const uint8_t* m_data;
    unsigned m_words;
    unsigned m_bitsRead = 0;
};

class BitWriter {
public:
    explicit BitWriter(TArray<uint32_t>* words) : m_words(words) {}
    // A value with bits above count is refused, since they would be dropped and the reader would
    // see another number.
    void Write(uint32_t value, unsigned count) {
        if (!(count < 32)) {
            AssertFail("bitCount < 8 * sizeof(value)", __FILE__, __LINE__);
            return;
        }
        if (value & ~((1u << count) - 1)) {
            AssertFail("!(value & ~((1 << bitCount) - 1))", __FILE__, __LINE__);
            return;
        }
        for (unsigned i = count; i-- > 0;) {
            m_rack = m_rack << 1 | ((value >> i) & 1);
            if (++m_pending == 32) {
                m_words->Add(m_rack);
                m_rack = 0;
                m_pending = 0;
            }
        }
    }
    // Moves the leftover bits to the top of a last word, where BitReader looks first: 5 pending
    // bits shift up by 27. With nothing pending no word is added, which also avoids a shift by 32.
    void Flush() {
        if (m_pending) {
            m_words->Add(m_rack << (32 - m_pending));
            m_rack = 0;
            m_pending = 0;
        }
    }

private:
    TArray<uint32_t>* m_words;
    uint32_t m_rack = 0;
    unsigned m_pending = 0;
};

// Three codes: 1 is a run of 1, 01 is a run of 18, and 00 with four bits n is 17 - n, from 17 down
// to 2. Zeros past the end of the stream therefore read as runs of 17, so ReadStage still reaches
// the last block.
unsigned ReadRun(BitReader* in) {
    if (in->Read(1))
        return 1;
    if (in->Read(1))
        return RUN_MAX;
    return 17 - in->Read(4);
}

// Mirrors ReadRun. For runs of 2 to 17 the value 17 - r is at most 15, so the top two of its six
// bits are the 00 prefix; a run of 5 is written as 001100.
void WriteRun(BitWriter* out, unsigned r) {
    if (r == 1)
        out->Write(1, 1);
    else if (r == RUN_MAX)
        out->Write(1, 2);
    else
        out->Write(17 - r, 6);
}

// Must agree with WriteRun bit for bit, because WriteStage decides from these lengths whether a
// stage pays.
unsigned RunBits(unsigned r) {
    return r == 1 ? 1 : r == RUN_MAX ? 2 : 6;
}

// ---- block parts ----
// Kinds of a block in a stage.
enum : unsigned { KIND_RAW = 0, KIND_CLEAR = 1, KIND_COMMON = 2, KIND_MARKED = 3 };

// A view of one level's blocks; it does not own the memory. In formats with both parts the alpha
// half comes first and the colour half 8 bytes later.
struct Level {
    uint8_t* bits;
    unsigned format;
    unsigned blocks;
    unsigned blockBytes;
    uint8_t* Alpha(unsigned i) const { return bits + (size_t)i * blockBytes; }
    uint8_t* Color(unsigned i) const { return bits + (size_t)i * blockBytes + (HasAlphaPart(format) ? 8 : 0); }
};

void Put2(uint8_t* p, uint32_t w0, uint32_t w1) {
    ImgFileStore32(p, w0);
    ImgFileStore32(p + 4, w1);
}

// The value of a uniform explicit alpha half (0..15), or -1.
int UniformExplicit(const uint8_t* half) {
    const uint64_t v = ImgFileLoad32(half) | (uint64_t)ImgFileLoad32(half + 4) << 32;
    const unsigned n = v & 15;
    // Multiplying copies the lowest nibble into all 16 places, so only a half with 16 equal values
    // matches.
    return v == n * 0x1111111111111111ull ? (int)n : -1;
}

// The alpha of a uniform interpolated half (all codes equal), or -1.
int UniformInterpolated(const uint8_t* half) {
    const uint32_t w0 = ImgFileLoad32(half);
    // The 16 three-bit codes are the 48 bits above the two endpoint bytes.
    const uint64_t codes = (w0 >> 16) | (uint64_t)ImgFileLoad32(half + 4) << 16;
    const unsigned code = codes & 7;
    // The constant has a 1 at each third bit, so the product repeats one code 16 times. A half
    // with equal endpoints but mixed codes does not match and counts as not uniform.
    if (codes != code * 0x249249249249ull)
        return -1;
    unsigned palette[8];
    ImgDxtAlphaPalette(palette, w0);
    return (int)palette[code];
}

// A DXT1 block whose first endpoint is not above the second uses the three-colour mode, where
// index 3 is transparent. With all indices 3 the endpoints no longer matter, and one common block
// can stand for them all.
bool TransparentColor(const uint8_t* color) {
    const uint32_t e = ImgFileLoad32(color);
    return ImgFileLoad32(color + 4) == 0xFFFFFFFF && (e >> 16) >= (e & 0xFFFF);
}

// A candidate solid colour (RGB) of a colour part, or -1.
int64_t SolidColor(const uint8_t* color) {
    const uint32_t indices = ImgFileLoad32(color + 4);
    // The four accepted words are index 0, 1, 2 or 3 repeated over all 16 pixels.
    if (indices != 0 && indices != 0x55555555 && indices != 0xAAAAAAAA && indices != 0xFFFFFFFF)
        return -1;
    uint32_t palette[4];
    ImgDxtColorPalette(palette, ImgFileLoad32(color), true);
    const uint32_t c = palette[indices & 3];
    // A palette entry with zero alpha is not a colour, so such a block is no candidate.
    return (c >> 24) ? (int64_t)(c & 0xFFFFFF) : -1;
}

// The colour a solid block of `color` decodes to.
uint32_t SolidDecoded(uint32_t color, bool dxt1) {
    // Encodes and decodes the way a reader would, which shows the colour that ends up on screen
    // for a given stage header.
    uint32_t block[2], palette[4];
    ImgDxtEncodeSolid(block, color, dxt1);
    ImgDxtColorPalette(palette, block[0], true);
    return palette[block[1] & 3] & 0xFFFFFF;
}

// Repeats the round trip until the colour comes back unchanged, for at most 8 rounds. Once it
// does, blocks read from a file give this same colour as their candidate when they are written
// again.
uint32_t SolidFixedPoint(uint32_t color, bool dxt1) {
    for (unsigned i = 0; i < 8; ++i) {
        const uint32_t next = SolidDecoded(color, dxt1);
        if (next == color)
            break;
        color = next;
    }
    return color;
}

// ---- reading ----
void ReadStage(unsigned stage, BitReader* in, const Level& level, Mask* alphaMask, Mask* colorMask) {
    Mask* mask = stage == STAGE_EXPLICIT_ALPHA || stage == STAGE_INTERP_ALPHA ? alphaMask : colorMask;
    uint32_t common[2] = {0, 0};
    switch (stage) {
    case STAGE_TRANSPARENT:
        // The first endpoint is 0xFFFE and the second 0xFFFF, which selects the three-colour mode;
        // the index word is all 3, transparent.
        common[0] = 0xFFFFFFFE;
        common[1] = 0xFFFFFFFF;
        break;
    case STAGE_EXPLICIT_ALPHA:
        // Spreads the 4-bit value over the eight nibbles of a word: 9 becomes 0x99999999.
        common[0] = common[1] = in->Read(4) * 0x11111111u;
        break;
    case STAGE_INTERP_ALPHA: {
        const uint32_t a = in->Read(8);
        // Both endpoints get the same alpha and the codes stay 0, which select the first endpoint.
        common[0] = a | a << 8;
        break;
    }
    case STAGE_COLOR:
        ImgDxtEncodeSolid(common, in->Read(24), level.format == GR_FORMAT_DXT1);
        break;
    }
    unsigned i = 0;
    // Marked blocks are skipped before a run is read. A stage with no unmarked block left has no
    // run in the stream, and reading one would take bits that belong to the next stage.
    while (i < level.blocks && mask->Get(i))
        ++i;
    while (i < level.blocks) {
        const unsigned r = ReadRun(in);
        unsigned kind = KIND_RAW;
        // Transparent and colour stages have one kind bit. Alpha stages use 0 for raw, 10 for
        // alpha zero and 11 for the common value.
        if (stage == STAGE_TRANSPARENT || stage == STAGE_COLOR)
            kind = in->Read(1) ? KIND_COMMON : KIND_RAW;
        else if (in->Read(1))
            kind = in->Read(1) ? KIND_COMMON : KIND_CLEAR;
        // The run counts only unmarked blocks; marked ones on the way are passed over without
        // using it up. A run longer than the rest of the level stops at its last block.
        for (unsigned counted = 0; counted < r && i < level.blocks; ++i) {
            if (mask->Get(i))
                continue;
            ++counted;
            if (kind == KIND_RAW)
                continue;
            // Two zero words decode to alpha 0 in explicit and in interpolated form alike.
            const uint32_t w0 = kind == KIND_CLEAR ? 0 : common[0], w1 = kind == KIND_CLEAR ? 0 : common[1];
            if (stage == STAGE_TRANSPARENT || stage == STAGE_COLOR) {
                Put2(level.Color(i), w0, w1);
                // The mark keeps the later colour stage and the raw part away from this block. Raw
                // kinds set no mark and so remain for those.
                colorMask->Set(i);
                if (stage == STAGE_TRANSPARENT)
                    alphaMask->Set(i);
            } else {
                Put2(level.Alpha(i), w0, w1);
                alphaMask->Set(i);
            }
        }
        // The same skipping after a run, so that marked blocks at the end of the level do not
        // cause one more read.
        while (i < level.blocks && mask->Get(i))
            ++i;
    }
}

// Reverses the four 2-bit indices of one pixel row: 0x1B, the indices 3 2 1 0 from the low end,
// becomes 0xE4.
uint8_t MirrorIndexByte(uint8_t b) {
    return (uint8_t)((b & 3) << 6 | ((b >> 2) & 3) << 4 | ((b >> 4) & 3) << 2 | (b >> 6));
}

// Reverses the four alpha values of one pixel row: 0x1234 becomes 0x4321.
uint16_t MirrorNibbleRow(uint16_t r) {
    return (uint16_t)((r & 15) << 12 | ((r >> 4) & 15) << 8 | ((r >> 8) & 15) << 4 | (r >> 12));
}

// Must run after the raw part, when the inner blocks are complete. Sources are inner blocks only,
// so the order of the loop does not matter. Corner blocks are mirrored in both directions.
void RebuildBorders(const Level& level) {
    for (unsigned y = 0; y < 64; ++y) {
        for (unsigned x = 0; x < 64; ++x) {
            const bool bx = IsBorder(x), by = IsBorder(y);
            if (!bx && !by)
                continue;
            // Flipping the low two bits mirrors across the border line: 0 takes from 3, 1 from 2,
            // 30 from 29 and 31 from 28. None of these sources is itself a border.
            const unsigned sx = bx ? x ^ 3 : x, sy = by ? y ^ 3 : y;
            if (IsBorder(sx) || IsBorder(sy)) {
                AssertFail("!(1 << (xSource & 31) & TERRAIN_BORDERS)", __FILE__, __LINE__);
                continue;
            }
            uint8_t* d = level.Alpha(y * 64 + x);
            // The copy brings alpha, endpoints and indices; the endpoint word at byte 8 stays as
            // it is, since mirroring only moves pixels.
            MemCopy(d, level.Alpha(sy * 64 + sx), 16);
            uint32_t a0 = ImgFileLoad32(d), a1 = ImgFileLoad32(d + 4), idx = ImgFileLoad32(d + 12);
            if (bx) {
                a0 = MirrorNibbleRow((uint16_t)a0) | (uint32_t)MirrorNibbleRow((uint16_t)(a0 >> 16)) << 16;
                a1 = MirrorNibbleRow((uint16_t)a1) | (uint32_t)MirrorNibbleRow((uint16_t)(a1 >> 16)) << 16;
                idx = MirrorIndexByte((uint8_t)idx) | (uint32_t)MirrorIndexByte((uint8_t)(idx >> 8)) << 8 |
                      (uint32_t)MirrorIndexByte((uint8_t)(idx >> 16)) << 16 |
                      (uint32_t)MirrorIndexByte((uint8_t)(idx >> 24)) << 24;
            }
            if (by) {
                // Each alpha word holds two rows of 16 bits. Rows 0 1 2 3 become 3 2 1 0, so the
                // words change places and each swaps its halves. The index word has one byte per
                // row and is reversed bytewise.
                const uint32_t t = a0;
                a0 = a1 >> 16 | a1 << 16;
                a1 = t >> 16 | t << 16;
                idx = (idx >> 24) | ((idx >> 8) & 0xFF00) | ((idx << 8) & 0xFF0000) | idx << 24;
            }
            ImgFileStore32(d, a0);
            ImgFileStore32(d + 4, a1);
            ImgFileStore32(d + 12, idx);
        }
    }
}

bool FormatFromFourCc(const uint8_t* p, unsigned* format) {
    for (unsigned i = 0; i < 8; ++i) {
        if (!memcmp(p, s_fourCc[i], 4)) {
            *format = GR_FORMAT_DXT1 + i;
            return true;
        }
    }
    return false;
}

} // namespace

// Walks the level heads without decoding any blocks. The outputs are written only when the whole
// walk succeeds.
bool ImgZtexDetect(const void* data, unsigned bytes, unsigned* format, Coord2u* dims, unsigned* levels) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (!p || bytes < ZTEX_MIN_FILE || (memcmp(p, "ZTEX", 4) && memcmp(p, "ZTTX", 4)))
        return false;
    unsigned fmt;
    if (!FormatFromFourCc(p + 4, &fmt))
        return false;
    const Coord2u size{ImgFileLoad16(p + 8), ImgFileLoad16(p + 10)};
    if (!size.x || !size.y) {
        LogMsg(LOG_SEVERITY_NOTE, "ImgZtex: file refused (zero width or height)");
        return false;
    }
    uint64_t offset = ZTEX_HEADER_BYTES;
    unsigned count = 0;
    // Stops at the exact end of the data or when both sides have shifted to 0, so 256 x 256 gives
    // at most 9 levels and bytes after the last one are ignored. With at least 20 bytes the walk
    // enters at least once, so an accepted file has a level.
    while (offset != bytes && ((size.x >> count) || (size.y >> count))) {
        // A level head cut short ends the file as malformed.
        if (offset + ZTEX_LEVEL_HEAD > bytes) {
            LogMsg(LOG_SEVERITY_NOTE, "ImgZtex: file refused (level head past the data)");
            return false;
        }
        const uint32_t levelBytes = ImgFileLoad32(p + offset), flags = ImgFileLoad32(p + offset + 4);
        // A level must be longer than its own head, which also moves offset on. The sum is taken
        // in 64 bits, so a huge levelBytes cannot wrap past the comparison.
        if (levelBytes <= ZTEX_LEVEL_HEAD || offset + levelBytes > bytes || flags >= ZTEX_FLAGS_LIMIT) {
            LogMsg(LOG_SEVERITY_NOTE, "ImgZtex: file refused (level %u)", count);
            return false;
        }
        ++count;
        offset += levelBytes;
    }
    // The decoder allocates the whole mip chain.
    if (!ImgMemFits(fmt, size, 0)) {
        LogMsg(LOG_SEVERITY_NOTE, "ImgZtex: file refused (image too large)");
        return false;
    }
    *format = fmt;
    *dims = size;
    *levels = count;
    return true;
}

// Decodes level by level, following the sizes in the level heads. A failed check leaves the
// remaining levels as the caller passed them.
void ImgZtexRead(const void* data, unsigned bytes, unsigned format, const Coord2u& dims, unsigned levels,
                 void* const* levelTable, uint32_t* palette) {
    if (palette)
        AssertFail("!palette", __FILE__, __LINE__);
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (format < GR_FORMAT_DXT1 || format > GR_FORMAT_DXTN) {
        AssertFail("No valid case for switch variable 'format'", __FILE__, __LINE__);
        return;
    }
    const unsigned blockBytes = BlockWords(format) * 4;
    Mask alphaMask, colorMask;
    uint64_t offset = ZTEX_HEADER_BYTES;
    for (unsigned l = 0; l < levels; ++l) {
        // A side that has shifted to 0 counts as 1, and sides then round up to whole blocks: 6 x 1
        // pixels are 2 blocks.
        const unsigned w = dims.x >> l ? dims.x >> l : 1, h = dims.y >> l ? dims.y >> l : 1;
        const Level level{static_cast<uint8_t*>(levelTable[l]), format, ((w + 3) / 4) * ((h + 3) / 4), blockBytes};
        if (!(offset + ZTEX_LEVEL_HEAD < bytes)) {
            AssertFail("offset + sizeof(ZtexLevel) < bytes", __FILE__, __LINE__);
            return;
        }
        const uint32_t levelBytes = ImgFileLoad32(p + offset), flags = ImgFileLoad32(p + offset + 4);
        if (!(levelBytes > ZTEX_LEVEL_HEAD)) {
            AssertFail("levelInfo.bytes > sizeof(ZtexLevel)", __FILE__, __LINE__);
            return;
        }
        if (!(offset + levelBytes <= bytes)) {
            AssertFail("offset + levelInfo.bytes <= bytes", __FILE__, __LINE__);
            return;
        }
        // Clears the marks of the level before; the masks keep their memory between levels where
        // they can.
        if (!alphaMask.Reset(level.blocks) || !colorMask.Reset(level.blocks)) {
            LogMsg(LOG_SEVERITY_WARNING, "ImgZtex: out of memory");
            return;
        }
        MemZero(level.bits, (size_t)level.blocks * blockBytes);
        const uint8_t* payload = p + offset + ZTEX_LEVEL_HEAD;
        const unsigned payloadBytes = levelBytes - ZTEX_LEVEL_HEAD;
        BitReader in(payload, payloadBytes / 4);
        // The flag counts only at the size and formats RebuildBorders is built for; elsewhere it
        // is ignored.
        const bool terrain = (flags & STAGE_TERRAIN) && IsTerrainLevel(format, w, h);
        if (terrain)
            MarkBorders(&alphaMask, &colorMask);
        // Runs the stages from the lowest bit up, as the writer does. Another order would change
        // which blocks are already marked, and so what each run counts.
        for (unsigned stage = STAGE_TRANSPARENT; stage <= STAGE_COLOR; stage <<= 1) {
            if ((flags & stage) && StageApplies(stage, format))
                ReadStage(stage, &in, level, &alphaMask, &colorMask);
        }
        // The raw part: whole words after the stream, zeros past its end.
        const unsigned rawStart = flags ? in.WordsUsed() * 4 : 0;
        // The raw part starts on a word boundary. If the stages read 70 bits, they used 3 words,
        // so raw data starts at byte 12, and a 100-byte payload leaves 22 words.
        const unsigned rawWords = rawStart < payloadBytes ? (payloadBytes - rawStart) / 4 : 0;
        unsigned next = 0;
        // Hands out raw words in order for the three loops below, which share the counter. Words
        // past the end are 0.
        auto word = [&]() -> uint32_t {
            const uint32_t v = next < rawWords ? ImgFileLoad32(payload + rawStart + 4 * next) : 0;
            ++next;
            return v;
        };
        if (HasAlphaPart(format)) {
            for (unsigned i = 0; i < level.blocks; ++i) {
                if (!alphaMask.Get(i)) {
                    // The first word is kept in a local because C++ does not fix the order in
                    // which arguments are evaluated; two calls in one argument list could swap the
                    // halves.
                    const uint32_t w0 = word();
                    Put2(level.Alpha(i), w0, word());
                }
            }
        }
        if (HasColorPart(format)) {
            // Two passes, since the file holds the endpoints of all raw blocks before any of their
            // indices.
            for (unsigned i = 0; i < level.blocks; ++i) {
                if (!colorMask.Get(i))
                    ImgFileStore32(level.Color(i), word());
            }
            for (unsigned i = 0; i < level.blocks; ++i) {
                if (!colorMask.Get(i))
                    ImgFileStore32(level.Color(i) + 4, word());
            }
        }
        if (terrain)
            RebuildBorders(level);
        offset += levelBytes;
    }
}

// ---- writing ----
namespace {

// What PlanStage decides and WriteStage then prices and writes: a kind per block and the value all
// common blocks share.
struct StagePlan {
    TArray<uint8_t> kinds;     // per block: KIND_*
    uint32_t header = 0;
    unsigned headerBits = 0;
};

// Decides the kinds of the stage's blocks; false when there are none.
void PlanStage(unsigned stage, const Level& level, const Mask& alphaMask, const Mask& colorMask, StagePlan* plan) {
    // Transparent and colour stages look at the colour mask, the alpha stages at the alpha mask,
    // matching ReadStage.
    const Mask& mask = stage == STAGE_EXPLICIT_ALPHA || stage == STAGE_INTERP_ALPHA ? alphaMask : colorMask;
    plan->kinds.SetCount(level.blocks);
    uint8_t* kinds = plan->kinds.Ptr();
    switch (stage) {
    case STAGE_TRANSPARENT:
        plan->headerBits = 0;
        for (unsigned i = 0; i < level.blocks; ++i)
            kinds[i] = mask.Get(i) ? KIND_MARKED : TransparentColor(level.Color(i)) ? KIND_COMMON : KIND_RAW;
        break;
    case STAGE_EXPLICIT_ALPHA:
    case STAGE_INTERP_ALPHA: {
        const bool explicitAlpha = stage == STAGE_EXPLICIT_ALPHA;
        // Indexed by alpha: explicit values use the first 16 places, interpolated ones up to 255.
        unsigned counts[256] = {};
        int best = 0;
        unsigned bestCount = 0;
        for (unsigned i = 0; i < level.blocks; ++i) {
            if (mask.Get(i))
                continue;
            const int v = explicitAlpha ? UniformExplicit(level.Alpha(i)) : UniformInterpolated(level.Alpha(i));
            // Zero is left out because it has its own kind and needs no header, and -1 means not
            // uniform. Among equals the value that reaches the count first wins: for 5 9 9 5 it is
            // 9.
            if (v > 0 && ++counts[v] > bestCount) {
                bestCount = counts[v];
                best = v;
            }
        }
        for (unsigned i = 0; i < level.blocks; ++i) {
            if (mask.Get(i)) {
                kinds[i] = KIND_MARKED;
                continue;
            }
            const int v = explicitAlpha ? UniformExplicit(level.Alpha(i)) : UniformInterpolated(level.Alpha(i));
            // A uniform value other than zero or the chosen one stays raw, since the header has
            // room for one value.
            kinds[i] = v == 0 ? KIND_CLEAR : (v > 0 && v == best) ? KIND_COMMON : KIND_RAW;
        }
        plan->header = (uint32_t)best;
        plan->headerBits = explicitAlpha ? 4 : 8;
        break;
    }
    case STAGE_COLOR: {
        TArray<uint32_t> colors;
        for (unsigned i = 0; i < level.blocks; ++i) {
            const int64_t c = mask.Get(i) ? -1 : SolidColor(level.Color(i));
            if (c >= 0)
                colors.Add((uint32_t)c);
        }
        // The most frequent candidate, the smallest value among equals.
        uint32_t* v = colors.Ptr();
        const unsigned n = colors.Count();
        // Sorting puts equal colours side by side, so the loop below can count them without a
        // table of all colours.
        std::sort(v, v + n);
        uint32_t common = 0;
        unsigned bestCount = 0;
        for (unsigned i = 0; i < n;) {
            unsigned j = i;
            while (j < n && v[j] == v[i])
                ++j;
            if (j - i > bestCount) {
                bestCount = j - i;
                common = v[i];
            }
            i = j;
        }
        for (unsigned i = 0; i < level.blocks; ++i) {
            if (mask.Get(i)) {
                kinds[i] = KIND_MARKED;
                continue;
            }
            const int64_t c = SolidColor(level.Color(i));
            // Without a candidate common is 0, which is also black; testing bestCount keeps the
            // two cases apart.
            kinds[i] = bestCount && c == (int64_t)common ? KIND_COMMON : KIND_RAW;
        }
        // Blocks are matched against the colour they decode to, but the header carries its fixed
        // point, which the reader passes to ImgDxtEncodeSolid.
        plan->header = SolidFixedPoint(common, level.format == GR_FORMAT_DXT1);
        plan->headerBits = 24;
        break;
    }
    }
}

// The length of the kind code that WriteStage emits after each run.
unsigned KindBits(unsigned stage, unsigned kind) {
    if (stage == STAGE_TRANSPARENT || stage == STAGE_COLOR)
        return 1;
    return kind == KIND_RAW ? 1 : 2;
}

// Runs of equal kind over the unmarked blocks, at most 18 long.
template <class Visit>
void ForEachRun(const StagePlan& plan, unsigned blocks, Visit visit) {
    const uint8_t* kinds = plan.kinds.Ptr();
    unsigned i = 0;
    while (i < blocks) {
        // Marked blocks before a run are dropped without a visit, as ReadStage skips them before
        // it reads.
        if (kinds[i] == KIND_MARKED) {
            ++i;
            continue;
        }
        const unsigned kind = kinds[i];
        unsigned r = 0;
        // A marked block inside a run is passed over without adding to r or ending it. Kinds
        // common, marked, common, common, raw give a run of 3 common and a run of 1 raw.
        while (i < blocks && r < RUN_MAX && (kinds[i] == KIND_MARKED || kinds[i] == kind)) {
            if (kinds[i] == kind)
                ++r;
            ++i;
        }
        visit(r, kind);
    }
}

// Plans a stage, compares its cost with its gain, and only then writes. Blocks it describes are
// marked, which removes them from later stages and from the raw part.
void WriteStage(unsigned stage, const Level& level, Mask* alphaMask, Mask* colorMask, BitWriter* out,
                unsigned* flags) {
    if (!level.blocks) {
        AssertFail("blockCount", __FILE__, __LINE__);
        return;
    }
    StagePlan plan;
    PlanStage(stage, level, *alphaMask, *colorMask, &plan);
    // Costs are in bits, and each described block saves a 64-bit half. For 4096 blocks of one
    // solid colour there are 227 runs of 18 and one of 10: 24 + 227 * 3 + 7 = 712 bits against
    // 262144.
    uint64_t bits = plan.headerBits, saved = 0;
    ForEachRun(plan, level.blocks, [&](unsigned r, unsigned kind) {
        bits += RunBits(r) + KindBits(stage, kind);
        if (kind != KIND_RAW)
            saved += 64 * (uint64_t)r;
    });
    // Leaves before the flag, the stream or the masks have changed, so to the reader and the later
    // stages this one does not exist.
    if (!(bits < saved))
        return;
    *flags |= stage;
    if (plan.headerBits)
        out->Write(plan.header, plan.headerBits);
    // The second walk over the same plan yields the same runs, so the bits written are the bits
    // counted above.
    ForEachRun(plan, level.blocks, [&](unsigned r, unsigned kind) {
        WriteRun(out, r);
        if (stage == STAGE_TRANSPARENT || stage == STAGE_COLOR)
            out->Write(kind == KIND_COMMON ? 1 : 0, 1);
        else if (kind == KIND_RAW)
            out->Write(0, 1);
        else
            out->Write(kind == KIND_COMMON ? 3 : 2, 2);
    });
    const uint8_t* kinds = plan.kinds.Ptr();
    for (unsigned i = 0; i < level.blocks; ++i) {
        if (kinds[i] != KIND_CLEAR && kinds[i] != KIND_COMMON)
            continue;
        if (stage == STAGE_TRANSPARENT || stage == STAGE_COLOR) {
            colorMask->Set(i);
            if (stage == STAGE_TRANSPARENT)
                alphaMask->Set(i);
        } else {
            alphaMask->Set(i);
        }
    }
}

// Writes the header, then for each level the head, the stage stream and the raw words. The level's
// size is known only afterwards, so the head's 8 bytes are skipped first and filled in last.
int ZtexWriteImpl(const void* const* levelTable, unsigned format, const Coord2u& dims, unsigned levels,
              const char* signature, TArray<uint8_t>* out) {
    if (format >= GR_FORMATS || !(ImgFmtClassify(format) & IMG_FMT_COMPRESSED) || dims.x >= 65536 ||
        dims.y >= 65536 || !dims.x || !dims.y || !levels || !levelTable)
        return 0;
    if (format < GR_FORMAT_DXT1 || format > GR_FORMAT_DXTN) {
        AssertFail("No valid case for switch variable 'format'", __FILE__, __LINE__);
        return 0;
    }
    const unsigned bitCount = ImgFmtGetBitsPerPixel(format);
    uint64_t size = ZTEX_HEADER_BYTES;
    // Reserves the size of each level with no stage used, plus its head. The final Truncate gives
    // back what the stages saved.
    for (unsigned l = 0; l < levels; ++l)
        size += ZTEX_LEVEL_HEAD + ImgCalcLevelSize64(bitCount, Coord2u{4, 4}, dims, l);
    if (size > 0x7FFFFFFF || !out->SetCount((unsigned)size))
        return 0;
    uint8_t* p = out->Ptr();
    memcpy(p, signature, 4);
    memcpy(p + 4, s_fourCc[format - GR_FORMAT_DXT1], 4);
    ImgFileStore16(p + 8, dims.x);
    ImgFileStore16(p + 10, dims.y);
    const unsigned blockBytes = BlockWords(format) * 4;
    Mask alphaMask, colorMask;
    TArray<uint32_t> stream;
    unsigned offset = ZTEX_HEADER_BYTES;
    for (unsigned l = 0; l < levels; ++l) {
        const unsigned w = dims.x >> l ? dims.x >> l : 1, h = dims.y >> l ? dims.y >> l : 1;
        // The const is cast away only because Level is shared with the reader; the writer reads
        // blocks through it and does not change them.
        const Level level{static_cast<uint8_t*>(const_cast<void*>(levelTable[l])), format,
                          ((w + 3) / 4) * ((h + 3) / 4), blockBytes};
        if (!alphaMask.Reset(level.blocks) || !colorMask.Reset(level.blocks))
            return 0;
        unsigned flags = 0;
        // Only level 0 of a ZTTX file leaves borders out. They are marked before any stage is
        // planned, as the reader marks them before any stage is read.
        if (l == 0 && !memcmp(signature, "ZTTX", 4) && IsTerrainLevel(format, w, h)) {
            flags |= STAGE_TERRAIN;
            MarkBorders(&alphaMask, &colorMask);
        }
        stream.SetCount(0);
        BitWriter bitsOut(&stream);
        for (unsigned stage = STAGE_TRANSPARENT; stage <= STAGE_COLOR; stage <<= 1) {
            if (StageApplies(stage, format))
                WriteStage(stage, level, &alphaMask, &colorMask, &bitsOut, &flags);
        }
        // The last partial word must be in the stream before it is copied, because the raw words
        // follow on the next word boundary.
        bitsOut.Flush();
        uint8_t* d = p + offset + ZTEX_LEVEL_HEAD;
        for (unsigned i = 0; i < stream.Count(); ++i, d += 4)
            ImgFileStore32(d, stream.Ptr()[i]);
        if (HasAlphaPart(format)) {
            // The raw order must match ImgZtexRead: whole alpha halves, then the endpoint words,
            // then the index words, of unmarked blocks only.
            for (unsigned i = 0; i < level.blocks; ++i) {
                if (!alphaMask.Get(i)) {
                    MemCopy(d, level.Alpha(i), 8);
                    d += 8;
                }
            }
        }
        if (HasColorPart(format)) {
            for (unsigned i = 0; i < level.blocks; ++i) {
                if (!colorMask.Get(i)) {
                    MemCopy(d, level.Color(i), 4);
                    d += 4;
                }
            }
            for (unsigned i = 0; i < level.blocks; ++i) {
                if (!colorMask.Get(i)) {
                    MemCopy(d, level.Color(i) + 4, 4);
                    d += 4;
                }
            }
        }
        const unsigned levelBytes = (unsigned)(d - (p + offset));
        // Holds because each stage used costs fewer bits than it saves and savings come in steps
        // of 64. Rounding the stream up to a 32-bit word therefore cannot make the level longer
        // than its plain blocks.
        if (!(levelBytes <= 2 * 4 + ImgCalcLevelSize(bitCount, Coord2u{4, 4}, dims, l)))
            AssertFail("levelInfo->bytes <= 2 * sizeof(dword) + ImgCalcLevelSize(bitCount, "
                       "Coord2u(DXT_BLOCK_CX, DXT_BLOCK_CY), dims, level)",
                       __FILE__, __LINE__);
        ImgFileStore32(p + offset, levelBytes);
        ImgFileStore32(p + offset + 4, flags);
        offset += levelBytes;
    }
    out->Truncate(offset);
    return 1;
}

} // namespace

int ImgZtexWrite(const void* const* levelTable, const uint32_t*, unsigned format, const Coord2u& dims,
                 unsigned levels, TArray<uint8_t>* out) {
    return ZtexWriteImpl(levelTable, format, dims, levels, "ZTEX", out);
}

int ImgZttxWrite(const void* const* levelTable, const uint32_t*, unsigned format, const Coord2u& dims,
                 unsigned levels, TArray<uint8_t>* out) {
    return ZtexWriteImpl(levelTable, format, dims, levels, "ZTTX", out);
}

// ---- expansion of stored files ----
namespace {

// Carries the work between calls of ImgZtexBloat. nextBuild and nextConvert both start at the
// first missing level and run up to levelsTotal.
struct BloatState {
    void** image = nullptr;
    void** argb = nullptr;
    unsigned format = GR_FORMATS;
    Coord2u dims{0, 0};
    unsigned levelsProvided = 0, levelsTotal = 0;
    unsigned nextBuild = 0, nextConvert = 0;
    unsigned step = 0;   // 0 decode, 1 to ARGB, 2 build levels, 3 convert back, 4 write
};

// argb is the same table as image when the file was ARGB already, and must then be freed once.
void FreeState(BloatState* s) {
    GrImageFree(s->image);
    if (s->argb != s->image)
        GrImageFree(s->argb);
    delete s;
}

Coord2u LevelDims(const Coord2u& dims, unsigned l) {
    return Coord2u{dims.x >> l ? dims.x >> l : 1, dims.y >> l ? dims.y >> l : 1};
}

// One step; 1 while steps remain, else the final result in *result.
bool BloatStep(BloatState* s, unsigned bytes, const void* data, TArray<uint8_t>* out, int* result) {
    switch (s->step) {
    case 0: {
        void** image = nullptr;
        unsigned format = GR_FORMATS, levels = 0;
        Coord2u dims{0, 0};
        if (!GrImageDecode(bytes, data, &image, nullptr, &format, &dims, &levels)) {
            *result = 0;
            return false;
        }
        s->image = image;
        s->format = format;
        s->dims = dims;
        s->levelsProvided = levels;
        s->levelsTotal = GrImageCalcLevelCount(dims);
        // Stored files carry one level (DXTN all of them); a file with more
        // keeps the levels it has and gets the rest built.
        if (levels != 1 && format != GR_FORMAT_DXTN)
            LogMsg(LOG_SEVERITY_NOTE, "ImgZtex: stored file with %u levels", levels);
        if (s->levelsProvided > s->levelsTotal)
            s->levelsProvided = s->levelsTotal;
        s->nextBuild = s->nextConvert = s->levelsProvided;
        // With no level missing the conversion to ARGB and back is skipped and the file is written
        // at once.
        s->step = s->levelsProvided < s->levelsTotal ? 1 : 4;
        return true;
    }
    case 1:
        if (s->format == GR_FORMAT_ARGB_8888) {
            // An ARGB image is its own working copy: new levels are built straight into image.
            s->argb = s->image;
        } else {
            // The working copy is four times a block level's bytes: it
            // answers to the ceiling of decoded images too.
            s->argb = ImgMemTryAlloc(GR_FORMAT_ARGB_8888, s->dims, s->levelsTotal, nullptr);
            if (!s->argb) {
                LogMsg(LOG_SEVERITY_WARNING, "ImgZtex: no room to build the levels of a %u x %u texture", s->dims.x,
                       s->dims.y);
                *result = 0;
                return false;
            }
            // Only the levels the file brought are converted; the rest of the working copy is
            // filled by the next step.
            GrImageBlt(s->argb, nullptr, GR_FORMAT_ARGB_8888, s->image, nullptr, s->format, s->dims,
                       s->levelsProvided, 0);
        }
        s->step = 2;
        return true;
    case 2: {
        // One level per step, each scaled from the one just above it, so they must be built in
        // rising order.
        const unsigned l = s->nextBuild++;
        GrImageScale(s->argb[l], nullptr, GR_FORMAT_ARGB_8888, LevelDims(s->dims, l), s->argb[l - 1], nullptr,
                     GR_FORMAT_ARGB_8888, LevelDims(s->dims, l - 1), 1.0f);
        // When argb is image the new levels are already in place and there is nothing to convert
        // back.
        if (s->nextBuild == s->levelsTotal)
            s->step = s->argb == s->image ? 4 : 3;
        return true;
    }
    case 3: {
        // Converts only the levels that were built; those from the file keep their blocks and lose
        // nothing by a second encoding. With 1 level of 9 present, steps 2 and 3 take 8 calls
        // each.
        const unsigned l = s->nextConvert++;
        const Coord2u d = LevelDims(s->dims, l);
        // Tables of one entry let GrImageBlt treat level l as a whole image with that level's own
        // dimensions.
        void* destLevel[1] = {s->image[l]};
        void* sourceLevel[1] = {s->argb[l]};
        GrImageBlt(destLevel, nullptr, s->format, sourceLevel, nullptr, GR_FORMAT_ARGB_8888, d, 1, 0);
        if (s->nextConvert == s->levelsTotal)
            s->step = 4;
        return true;
    }
    default:
        *result = GrImageSaveMemory(out, "ztex", s->image, nullptr, s->format, s->dims, s->levelsTotal);
        return false;
    }
}

} // namespace

// With a state pointer each call does one step and returns 1 while work remains; without one the
// loop runs to the end. *state must be null on the first call. On the last call it becomes null
// again, and that, not the return value alone, tells the caller the work is over.
int ImgZtexBloat(unsigned bytes, const void* data, TArray<uint8_t>* out, void** state) {
    BloatState* s = state ? static_cast<BloatState*>(*state) : nullptr;
    if (!s) {
        s = new BloatState;
        if (state)
            *state = s;
    }
    int result = 0;
    for (;;) {
        if (!BloatStep(s, bytes, data, out, &result))
            break;
        if (state)
            return 1;
    }
    // Reached only after the final step, whether it succeeded or failed, so the images are
    // released in both cases.
    FreeState(s);
    if (state)
        *state = nullptr;
    return result;
}
