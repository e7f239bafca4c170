// Blit registry, conversion front end and the plain-format blit routines.
//
// Every conversion or copy of pixels between two images goes through the
// blit registry: an entry, keyed by (destination format, source format,
// blit flags), carries one routine.  The entries are static objects; each
// enters the registry before the program's main function runs and leaves it
// at exit, and callers look a routine up at the moment of use.  The table is
// a function-local static, so it exists before the first entry of any file
// registers, whatever order the files' initialisers run in, and it goes
// after the last entry has left.
//
// ImgBltLevels converts whole images level by level; ImgBlt converts a
// rectangle on every level and rebuilds, with the mip filters, the lower
// level blocks that the copy covers only in part.  A pair of formats without
// a direct routine converts in two passes through a temporary ARGB 8888
// image, allocated once per call.  Conversions into P 8 map colours through
// the inverse palette of the destination palette, built once per call.
//
// The routines of this file cover the formats that are not stored in 4 x 4
// blocks (and the block copies): plain copies, decoders into ARGB 8888,
// encoders out of it, the palette conversions and three direct shortcuts
// that give exactly the pixels of the two passes.  Channels widen and narrow
// through the precision table; luminance is (14443 r + 46649 g + 4701 b)
// >> 16, the weights adding up to 65793 so that a grey stays itself.
#include "engine/gr/img/imgblt.h"
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "base/rtl/mem.h"
#include "engine/gr/img/imgalpha.h"
#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/imgmip.h"
#include "engine/gr/img/imgpal.h"
#include "engine/gr/img/imgprec.h"

// ---- registry ---------------------------------------------------------------
namespace {

// Converts, copies and blends pixels between image formats. ImgBltLevels and ImgBlt check their
// arguments, let a BltCall choose one or two registered entries and prepare what those need, and
// then run it once per level. Levels go from the largest down, because ImgBltRebuildRect makes
// blocks of one level from the level above. Most entries wrap a function assembled from templates:
// a decoder brings a pixel or block to ARGB 8888 and an encoder takes it from there. Constructing
// the entry tables registers them, so no lookup can succeed before static initialisation has
// reached them.
typedef THashTable<ImgBltEntry, THashKeyVal<unsigned>> ImgBltTable;

ImgBltTable& BltTable() {
    static ImgBltTable s_bltTable;
    return s_bltTable;
}

// The exact key: destination in bits 0 to 7, source in bits 8 to 15, flags above. It is unique as
// long as format numbers stay below 256. Destination 3, source 5 and flags 1 give 0x00010503.
unsigned BltKey(unsigned destFormat, unsigned sourceFormat, unsigned bltFlags) {
    return destFormat | (sourceFormat << 8) | (bltFlags << 16);
}

// The fields overlap after shifts of only 3 bits, so different triples can share a hash:
// destination 8 with source 0 and destination 0 with source 1 both give 64. That is why lookups
// pass the full key along with it.
unsigned BltHash(unsigned destFormat, unsigned sourceFormat, unsigned bltFlags) {
    return (((sourceFormat << 3) | destFormat) << 3) | bltFlags;
}

} // namespace

ImgBltEntry::~ImgBltEntry() {
    Unlink();
}

// The three parts are stored beside the packed key because a routine may need them later;
// CBltPaletteBlend reads m_sourceFormat to tell its two sources apart. The entry object itself is
// linked into the table, so it must not move afterwards.
void ImgBltRegisterEntry(ImgBltEntry* entry, unsigned destFormat, unsigned sourceFormat, unsigned bltFlags) {
    entry->m_destFormat = destFormat;
    entry->m_sourceFormat = sourceFormat;
    entry->m_bltFlags = bltFlags;
    entry->SetValue(BltKey(destFormat, sourceFormat, bltFlags));
    BltTable().Add(entry, BltHash(destFormat, sourceFormat, bltFlags));
}

const ImgBltEntry* ImgBltFindEntry(unsigned destFormat, unsigned sourceFormat, unsigned bltFlags) {
    return BltTable().Find(BltHash(destFormat, sourceFormat, bltFlags), BltKey(destFormat, sourceFormat, bltFlags));
}

// Tries the direct routine first and then a route through ARGB 8888. On failure *passOne tells
// what was missing: null means the source has no decoder, otherwise the second step was not found.
bool ImgBltLookupRoutines(unsigned destFormat, unsigned sourceFormat, unsigned bltFlags, bool palettesEqual,
                          const ImgBltEntry** passOne, const ImgBltEntry** passTwo) {
    *passTwo = nullptr;
    // The direct route is skipped only for a plain copy within one format whose palettes differ,
    // since copied indices would then name other colours. A blend may still go direct, because the
    // P 8 blend looks at both palettes.
    if (destFormat != sourceFormat || (bltFlags & GR_BLT_BLEND) || palettesEqual) {
        *passOne = ImgBltFindEntry(destFormat, sourceFormat, bltFlags);
        if (*passOne)
            return true;
    }
    *passOne = ImgBltFindEntry(GR_FORMAT_ARGB_8888, sourceFormat, 0);
    // The first pass fills a fresh temporary image and therefore takes no flags. Blending and
    // preserving concern the real destination and belong to the second pass.
    if (!*passOne)
        return false;
    *passTwo = ImgBltFindEntry(destFormat, GR_FORMAT_ARGB_8888, bltFlags);
    return *passTwo != nullptr;
}

// The asserting form of the lookup. It clears *passOne when only the second step is missing, so a
// caller has to test just that one pointer.
void ImgBltFindRoutines(unsigned destFormat, unsigned sourceFormat, unsigned bltFlags, bool palettesEqual,
                        const ImgBltEntry** passOne, const ImgBltEntry** passTwo) {
    if (ImgBltLookupRoutines(destFormat, sourceFormat, bltFlags, palettesEqual, passOne, passTwo))
        return;
    if (!*passOne) {
        AssertFail("*passOne", __FILE__, __LINE__);
        return;
    }
    AssertFail("*passTwo", __FILE__, __LINE__);
    *passOne = nullptr;
}

// Pitches are in bytes per row of blocks, which for formats with 1 x 1 blocks is a row of pixels.
// After a failed check the array is left unwritten.
void ImgBltCalcPitches(unsigned format, unsigned width, unsigned levels, unsigned* pitches) {
    Coord2u block = ImgFmtGetBlockSize(format);
    unsigned multiple = block.x;
    if (!multiple) {
        AssertFail("multiple", __FILE__, __LINE__);
        return;
    }
    // The rounding below works by masking and is right only for powers of two.
    if (!MathIsPow2(multiple)) {
        AssertFail("MathIsPow2(multiple)", __FILE__, __LINE__);
        return;
    }
    uint64_t bits = ImgFmtGetBitsPerPixel(format);
    for (unsigned level = 0; level < levels && level < MAX_LEVEL_COUNT; ++level) {
        uint64_t w = width >> level;
        if (!w)
            w = 1;
        // Rounds the width up to whole blocks. With 4 x 4 blocks at 4 bits per pixel, a width of
        // 10 becomes 12 and the pitch 12 x 4 x 4 / 8 = 24 bytes, three blocks; at level 2 the
        // width 2 becomes 4 and the pitch 8.
        w = (w + multiple - 1) & ~(uint64_t)(multiple - 1);
        pitches[level] = (unsigned)(w * block.y * bits / 8);
    }
}

// ---- conversion front end ---------------------------------------------------
namespace {

// What ImgBlt and ImgBltLevels hold for one call: the routines, the
// temporary ARGB 8888 image of the two-pass path and the inverse palette.
struct BltCall {
    // The entries belong to the registry and are only borrowed, while temp and inverse are owned
    // and released by the destructor, whichever way the caller returns. A null passTwo means the
    // direct route.
    const ImgBltEntry* passOne = nullptr;
    const ImgBltEntry* passTwo = nullptr;
    void* temp = nullptr;
    uint8_t* inverse = nullptr;

    ~BltCall() {
        if (inverse)
            ImgPalFreeInverse(inverse);
        MemFree(temp);
    }

    // Routines, the temporary image (dims of the largest level) and the
    // inverse palette; false after an assertion.
    bool Prepare(unsigned destFormat, const uint32_t* destPalette, unsigned sourceFormat,
                 const uint32_t* sourcePalette, unsigned bltFlags, const Coord2u& dims) {
        // Palettes are compared by address, not by content. TakePalette has already nulled the
        // palette of a format that uses none, so two plain formats count as equal here.
        ImgBltFindRoutines(destFormat, sourceFormat, bltFlags, destPalette == sourcePalette, &passOne, &passTwo);
        if (!passOne)
            return false;
        // dims.x x dims.y x 4 passes 32 bits long before it passes the heap.
        uint64_t tempBytes = (uint64_t)dims.x * dims.y * 4;
        // The temporary image exists only for two passes over a non-empty area. For an empty one
        // it stays null and Prepare still succeeds; Run then does nothing.
        if (passTwo && tempBytes) {
            if (!(tempBytes < MAX_ALLOC)) {
                AssertFail("bytes < MAX_ALLOC", __FILE__, __LINE__);
                return false;
            }
            temp = MemAlloc((size_t)tempBytes, 0, __FILE__, __LINE__);
            if (!temp)
                return false;
        }
        // After TakePalette a destination palette is present only for a paletted destination, the
        // one case in which an encoder looks colours up in the inverse palette.
        if (destPalette) {
            inverse = ImgPalCreateInverse(destPalette);
            if (!inverse)
                return false;
        }
        return true;
    }

    // Carries out one level. Prepare must have succeeded, and dims must not exceed those given to
    // it, because the temporary image was sized by them.
    void Run(void* dest, const uint32_t* destPalette, unsigned destPitch, const void* source,
             const uint32_t* sourcePalette, unsigned sourcePitch, const Coord2u& dims) const {
        if (!passTwo) {
            passOne->Blt(dest, destPalette, inverse, destPitch, source, sourcePalette, sourcePitch, dims);
            return;
        }
        if (!temp)
            return;                                 // an empty image
        // The temporary rows are packed at the width of the current level, so smaller levels reuse
        // the front of the same buffer. ARGB 8888 has no palette, hence the nulls on its side of
        // both passes.
        passOne->Blt(temp, nullptr, nullptr, dims.x * 4, source, sourcePalette, sourcePitch, dims);
        passTwo->Blt(dest, destPalette, inverse, destPitch, temp, nullptr, dims.x * 4, dims);
    }

    unsigned Passes() const { return passTwo ? 2 : 1; }
};

// A palette is used only for a paletted format, which must have one.
bool TakePalette(unsigned format, const uint32_t** palette, const char* expression) {
    // Nulls the caller's pointer when the format is not paletted, so that later code can use the
    // pointer itself as the sign of a palette. The expression is only the text for the assertion.
    if (!(ImgFmtClassify(format) & IMG_FMT_PALETTED)) {
        *palette = nullptr;
        return true;
    }
    if (!*palette) {
        AssertFail(expression, __FILE__, __LINE__);
        return false;
    }
    return true;
}

bool CheckFormats(unsigned destFormat, unsigned sourceFormat) {
    if (!((int)destFormat < (int)GR_FORMATS)) {
        AssertFail("destFormat < GR_FORMATS", __FILE__, __LINE__);
        return false;
    }
    if (!((int)sourceFormat < (int)GR_FORMATS)) {
        AssertFail("sourceFormat < GR_FORMATS", __FILE__, __LINE__);
        return false;
    }
    return true;
}

// Asserts and then leaves the enclosing function, so it fits only functions returning void. The
// do-while makes it one statement, and the return still runs destructors, which frees what a
// BltCall holds.
#define BLT_CHECK(expr)                                  \
    do {                                                 \
        if (!(expr)) {                                   \
            AssertFail(#expr, __FILE__, __LINE__);       \
            return;                                      \
        }                                                \
    } while (0)

// Multiplies before dividing, so formats below 8 bits per pixel come out right: 4 bits x 4 x 4 / 8
// is 8 bytes.
unsigned BlockBytes(unsigned format) {
    Coord2u block = ImgFmtGetBlockSize(format);
    return ImgFmtGetBitsPerPixel(format) * block.x * block.y / 8;
}

// A start coordinate in blocks of the current level: p + n / d.
struct Start {
    // p is the whole part and n / d a fraction below 1, with d a power of two. Integers keep the
    // position exact through all halvings; n is 0 only while d is still 1.
    unsigned p, n, d;
};

// Halves p + n / d exactly. An odd p leaves half a block, which joins the fraction as (n + d) /
// 2d. A start of 5 becomes 2 + 1/2, then 1 + 1/4, then 0 + 5/8.
void HalveStart(Start* s) {
    if (s->p & 1) {
        s->n += s->d;
        s->d *= 2;
    } else if (s->n) {
        s->d *= 2;
    }
    s->p >>= 1;
}

} // namespace

void ImgBltLevels(void* const* destBits, const uint32_t* destPalette, unsigned destFormat,
                  const unsigned* destPitches, const void* const* sourceBits, const uint32_t* sourcePalette,
                  unsigned sourceFormat, const unsigned* sourcePitches, const Coord2u& dims, unsigned levels,
                  unsigned bltFlags, unsigned* passes) {
    if (!CheckFormats(destFormat, sourceFormat))
        return;
    // Palettes are settled before anything else looks at them, since Prepare compares the two
    // pointers.
    if (!TakePalette(destFormat, &destPalette, "destPalette") ||
        !TakePalette(sourceFormat, &sourcePalette, "sourcePalette"))
        return;
    BLT_CHECK(levels < MAX_LEVEL_COUNT);
    unsigned destPitchTable[MAX_LEVEL_COUNT];
    unsigned sourcePitchTable[MAX_LEVEL_COUNT];
    // Without pitches from the caller, rows are taken as packed, at the width dims.x halved per
    // level.
    if (!destPitches) {
        ImgBltCalcPitches(destFormat, dims.x, levels, destPitchTable);
        destPitches = destPitchTable;
    }
    if (!sourcePitches) {
        ImgBltCalcPitches(sourceFormat, dims.x, levels, sourcePitchTable);
        sourcePitches = sourcePitchTable;
    }

    BltCall call;
    // Routines, temporary image and inverse palette are prepared once for the largest level and
    // serve all the smaller ones.
    if (!call.Prepare(destFormat, destPalette, sourceFormat, sourcePalette, bltFlags, dims))
        return;
    Coord2u size = dims;
    for (unsigned level = 0; level < levels; ++level) {
        // Pointers are checked level by level, so a null at level 2 ends the call after levels 0
        // and 1 have been written, with *passes left unset.
        BLT_CHECK(destBits[level]);
        BLT_CHECK(sourceBits[level]);
        call.Run(destBits[level], destPalette, destPitches[level], sourceBits[level], sourcePalette,
                 sourcePitches[level], size);
        size.x = size.x > 1 ? size.x >> 1 : 1;
        size.y = size.y > 1 ? size.y >> 1 : 1;
    }
    if (passes)
        *passes = call.Passes();
}

void ImgBlt(void* const* destBits, const uint32_t* destPalette, unsigned destFormat, const Coord2u& destPos,
            const Coord2u& destDims, const unsigned* destPitches, const void* const* sourceBits,
            const uint32_t* sourcePalette, unsigned sourceFormat, const Rect2u& sourceRect,
            const Coord2u& sourceDims, const unsigned* sourcePitches, unsigned levels, unsigned bltFlags,
            unsigned* passes) {
    if (!CheckFormats(destFormat, sourceFormat))
        return;
    if (!TakePalette(destFormat, &destPalette, "destPalette") ||
        !TakePalette(sourceFormat, &sourcePalette, "sourcePalette"))
        return;
    // Powers of two halve exactly from level to level; ImgBltRebuildRect asserts the same of the
    // destination.
    BLT_CHECK(MathIsPow2(destDims.x));
    BLT_CHECK(MathIsPow2(destDims.y));
    BLT_CHECK(MathIsPow2(sourceDims.x));
    BLT_CHECK(MathIsPow2(sourceDims.y));
    // These bounds come first because the unsigned subtractions in the clipping below would wrap
    // without them. A position equal to the size passes and leaves no room to copy.
    BLT_CHECK(destPos.x <= destDims.x);
    BLT_CHECK(destPos.y <= destDims.y);
    BLT_CHECK(sourceRect.x0 <= sourceDims.x);
    BLT_CHECK(sourceRect.y0 <= sourceDims.y);
    BLT_CHECK(sourceRect.x1 >= sourceRect.x0);
    BLT_CHECK(sourceRect.y1 >= sourceRect.y0);
    // Keeping both colour and alpha would leave nothing to write, and keeping either makes sense
    // only in a destination that stores it.
    BLT_CHECK(!(bltFlags & GR_BLT_PRESERVE_DEST_RGB) || !(bltFlags & GR_BLT_PRESERVE_DEST_ALPHA));
    BLT_CHECK(!(bltFlags & GR_BLT_PRESERVE_DEST_RGB) || (ImgFmtClassify(destFormat) & IMG_FMT_COLOR));
    BLT_CHECK(!(bltFlags & GR_BLT_PRESERVE_DEST_ALPHA) || (ImgFmtClassify(destFormat) & IMG_FMT_ALPHA));

    // Block geometry of both sides.
    const Coord2u destBlock = ImgFmtGetBlockSize(destFormat);
    const Coord2u sourceBlock = ImgFmtGetBlockSize(sourceFormat);
    // Block sides as powers of two, 2 for a side of 4, so that pixel coordinates turn into block
    // coordinates by a shift.
    const unsigned destLog[2] = {MathHighBitPos(destBlock.x), MathHighBitPos(destBlock.y)};
    const unsigned sourceLog[2] = {MathHighBitPos(sourceBlock.x), MathHighBitPos(sourceBlock.y)};
    const unsigned destBlockBytes = BlockBytes(destFormat);
    const unsigned sourceBlockBytes = BlockBytes(sourceFormat);
    const unsigned destBlockMaskX = destBlock.x - 1, destBlockMaskY = destBlock.y - 1;
    const unsigned sourceBlockMaskX = sourceBlock.x - 1, sourceBlockMaskY = sourceBlock.y - 1;
    BLT_CHECK(!(destDims.x & destBlockMaskX));
    BLT_CHECK(!(destDims.y & destBlockMaskY));
    BLT_CHECK(!(sourceDims.x & sourceBlockMaskX));
    BLT_CHECK(!(sourceDims.y & sourceBlockMaskY));

    // Clip to the space left in the destination.
    unsigned w = sourceRect.x1 - sourceRect.x0, h = sourceRect.y1 - sourceRect.y0;
    // The subtraction form cannot overflow, unlike comparing destPos.x + w with the width.
    if (w > destDims.x - destPos.x)
        w = destDims.x - destPos.x;
    if (h > destDims.y - destPos.y)
        h = destDims.y - destPos.y;
    const Rect2u destRect = {destPos.x, destPos.y, destPos.x + w, destPos.y + h};

    BLT_CHECK(levels);
    // Checked after clipping, on the rectangle really used. At level 0 both rectangles must
    // consist of whole blocks, since blocks can only be moved complete; what falls inside a block
    // on smaller levels is left to the mip filters.
    BLT_CHECK(!(destRect.x0 & destBlockMaskX));
    BLT_CHECK(!(destRect.y0 & destBlockMaskY));
    BLT_CHECK(!(destRect.x1 & destBlockMaskX));
    BLT_CHECK(!(destRect.y1 & destBlockMaskY));
    BLT_CHECK(!(sourceRect.x0 & sourceBlockMaskX));
    BLT_CHECK(!(sourceRect.y0 & sourceBlockMaskY));
    BLT_CHECK(!(sourceRect.x1 & sourceBlockMaskX));
    BLT_CHECK(!(sourceRect.y1 & sourceBlockMaskY));

    BltCall call;
    if (!call.Prepare(destFormat, destPalette, sourceFormat, sourcePalette, bltFlags, Coord2u{w, h}))
        return;
    BLT_CHECK(levels < MAX_LEVEL_COUNT);
    unsigned destPitchTable[MAX_LEVEL_COUNT];
    unsigned sourcePitchTable[MAX_LEVEL_COUNT];
    if (!destPitches) {
        ImgBltCalcPitches(destFormat, destDims.x, levels, destPitchTable);
        destPitches = destPitchTable;
    }
    if (!sourcePitches) {
        ImgBltCalcPitches(sourceFormat, sourceDims.x, levels, sourcePitchTable);
        sourcePitches = sourcePitchTable;
    }

    // From here on in blocks.  Each start (destination x, y, source x, y) is
    // p + n / d blocks of the current level: the exact start divided by 2^l.
    Start start[4] = {{destRect.x0 >> destLog[0], 0, 1},
                      {destRect.y0 >> destLog[1], 0, 1},
                      {sourceRect.x0 >> sourceLog[0], 0, 1},
                      {sourceRect.y0 >> sourceLog[1], 0, 1}};
    // Two ends are tracked per axis. endX and endY round down and stop before the first block the
    // copy covers only in part, while outerX and outerY round up and include it. An end of 5
    // becomes 2 and 3 on the next level, so block 2 is a partial one.
    unsigned endX = destRect.x1 >> destLog[0], endY = destRect.y1 >> destLog[1];
    unsigned outerX = endX, outerY = endY;

    unsigned level = 0;
    for (;;) {
        // Inner starts: the first whole block of each side.
        unsigned inner[4], rest[4];
        // When a start has a fraction, its first whole block is the next one. rest is the distance
        // up to it, in units of 1 / d of a block.
        for (unsigned c = 0; c < 4; ++c) {
            inner[c] = start[c].p + (start[c].n ? 1 : 0);
            rest[c] = start[c].n ? start[c].d - start[c].n : 0;
        }
        // The finer side moves up to the coarser side's first whole block.
        for (unsigned a = 0; a < 2; ++a) {
            const Start& ds = start[a];
            const Start& ss = start[2 + a];
            // Both sides must skip the same number of pixels, but their blocks may differ in size,
            // so the side with the smaller blocks moves further until it meets the other.
            if (sourceLog[a] < destLog[a]) {
                unsigned k = destLog[a] - sourceLog[a];
                // The destination's skipped distance in source blocks, less what the source has
                // skipped already, over a common denominator. Take a 4 x 4 destination starting at
                // block 1/2 and a plain source at pixel 2: the addition is 1 x 1 x 4 / 2 = 2, so
                // the source starts at pixel 4, where destination block 1 begins. The division
                // leaves no remainder because both starts were found aligned before this level was
                // entered.
                inner[2 + a] += (rest[a] * ss.d * (1u << k) - rest[2 + a] * ds.d) / (ss.d * ds.d);
            } else if (destLog[a] < sourceLog[a]) {
                unsigned k = sourceLog[a] - destLog[a];
                // The mirror case: the source has the larger blocks and the destination moves.
                inner[a] += (rest[2 + a] * ds.d * (1u << k) - rest[a] * ss.d) / (ss.d * ds.d);
            }
        }
        // No whole block is left to copy. Below level 0 this hands the remaining levels to the
        // rebuild loop; at level 0 it means an empty rectangle, which asserts and returns.
        if (endX <= inner[0] || endY <= inner[1]) {
            BLT_CHECK(level);
            break;
        }
        BLT_CHECK(destBits[level]);
        BLT_CHECK(sourceBits[level]);
        uint8_t* dest = static_cast<uint8_t*>(destBits[level]) + (size_t)inner[0] * destBlockBytes +
                        (size_t)inner[1] * destPitches[level];
        const uint8_t* source = static_cast<const uint8_t*>(sourceBits[level]) +
                                (size_t)inner[3] * sourcePitches[level] + (size_t)inner[2] * sourceBlockBytes;
        // The size is passed in pixels, counted in destination blocks, so it is always a multiple
        // of the destination block.
        Coord2u dims = {(endX - inner[0]) * destBlock.x, (endY - inner[1]) * destBlock.y};
        call.Run(dest, destPalette, destPitches[level], source, sourcePalette, sourcePitches[level], dims);

        // Level 0 begins and ends on whole blocks, so only smaller levels have partly covered
        // edges.
        if (level) {
            // The blocks of the outer rectangle that the copy covered only in
            // part: top, bottom, left, right.
            const unsigned px = start[0].p, py = start[1].p;
            // The top and bottom strips take the full width, the left and right ones only the rows
            // between them, so no corner is rebuilt twice.
            const Rect2u strips[4] = {{px, py, outerX, inner[1]},
                                      {px, endY, outerX, outerY},
                                      {px, inner[1], inner[0], endY},
                                      {endX, inner[1], outerX, endY}};
            for (const Rect2u& strip : strips) {
                // A side without a partial block gives an empty strip, and ImgBltRebuildRect
                // asserts on empty rectangles.
                if (strip.x1 > strip.x0 && strip.y1 > strip.y0)
                    ImgBltRebuildRect(destBits, destFormat, destDims, destPitches, destBlock, destBlockBytes, strip,
                                      level);
            }
        }

        if (++level == levels) {
            if (passes)
                *passes = call.Passes();
            return;
        }
        for (Start& s : start)
            HalveStart(&s);
        endX >>= 1;
        endY >>= 1;
        outerX = (outerX + 1) >> 1;
        outerY = (outerY + 1) >> 1;

        // Copy on only while something is left and both starts lie at the
        // same pixel fraction, in units of the finer block too.
        if (!(endX > start[0].p && endY > start[1].p))
            break;
        bool aligned = true;
        for (unsigned a = 0; a < 2 && aligned; ++a) {
            const Start& ds = start[a];
            const Start& ss = start[2 + a];
            unsigned modulus = ss.d * ds.d;
            // Compares the pixel fractions of both starts, multiplied out so that no division is
            // needed. In plain formats, destination x 1 and source x 2 become 1/2 and 1 on the
            // next level: 1 mod 2 against 0, so copying stops and the filters make the rest.
            if ((ds.n * (1u << destLog[a]) * ss.d) % modulus != (ss.n * (1u << sourceLog[a]) * ds.d) % modulus)
                aligned = false;
            // Equal pixel fractions are not enough for blocks. With 4 x 4 blocks on both sides,
            // starts at blocks 1 and 2 become 1/2 and 1. Both lie on whole pixels, yet one is
            // inside a block, so the second comparison, in units of the smaller block, rejects the
            // pair.
            if (aligned && (destLog[a] || sourceLog[a])) {
                unsigned destShift = destLog[a] > sourceLog[a] ? destLog[a] - sourceLog[a] : 0;
                unsigned sourceShift = sourceLog[a] > destLog[a] ? sourceLog[a] - destLog[a] : 0;
                if ((ss.d * ds.n * (1u << destShift)) % modulus != (ss.n * ds.d * (1u << sourceShift)) % modulus)
                    aligned = false;
            }
        }
        if (!aligned)
            break;
    }

    // Every level left is rebuilt over its whole outer rectangle.
    unsigned px = start[0].p, py = start[1].p;
    // Order matters here: each rebuild reads the level above, which the copy or the previous round
    // has just completed.
    for (; level < levels; ++level) {
        ImgBltRebuildRect(destBits, destFormat, destDims, destPitches, destBlock, destBlockBytes,
                          Rect2u{px, py, outerX, outerY}, level);
        // Starts round down and ends round up, so the rectangle keeps covering each block touched
        // by the changed area.
        px >>= 1;
        py >>= 1;
        outerX = (outerX + 1) >> 1;
        outerY = (outerY + 1) >> 1;
    }
    if (passes)
        *passes = call.Passes();
}

void ImgBltRebuildRect(void* const* destBits, unsigned destFormat, const Coord2u& destDims,
                       const unsigned* destPitches, const Coord2u& blockSize, unsigned blockBytes, const Rect2u& rect,
                       unsigned level) {
    BLT_CHECK(MathIsPow2(destDims.x));
    BLT_CHECK(MathIsPow2(destDims.y));
    BLT_CHECK(rect.x1 > rect.x0);
    BLT_CHECK(rect.y1 > rect.y0);
    // Level 0 has no level above it to filter from.
    BLT_CHECK(level);
    // The region and its counterpart one level up, at twice the block coordinates, are presented
    // as a small two-level image, with the pitches of the real levels.
    void* table[2] = {
        static_cast<uint8_t*>(destBits[level - 1]) + (size_t)(2 * rect.x0) * blockBytes +
            (size_t)(2 * rect.y0) * destPitches[level - 1],
        static_cast<uint8_t*>(destBits[level]) + (size_t)rect.x0 * blockBytes + (size_t)rect.y0 * destPitches[level],
    };
    const unsigned pitches[2] = {destPitches[level - 1], destPitches[level]};
    // The size in pixels of the upper region; the 64-bit factor keeps the product and the shift
    // below from wrapping.
    uint64_t dimX = 2ull * (rect.x1 - rect.x0) * blockSize.x;
    uint64_t dimY = 2ull * (rect.y1 - rect.y0) * blockSize.y;
    // A rectangle wider than the level (a level narrower than a block)
    // takes the level's own side.
    if ((dimX << (level - 1)) > destDims.x) {
        // In an 8 x 8 image with 4 x 4 blocks, level 2 is 2 x 2 pixels but still one block. The
        // region above it would be 8 wide while level 1 is only 4, so 8 >> 1 = 4 is used.
        dimX = destDims.x >> (level - 1);
        if (!dimX)
            dimX = 1;
    }
    if ((dimY << (level - 1)) > destDims.y) {
        dimY = destDims.y >> (level - 1);
        if (!dimY)
            dimY = 1;
    }
    ImgMipGenerate(table, destFormat, Coord2u{(unsigned)dimX, (unsigned)dimY}, pitches, 1, 2);
}

// ---- plain-format routines --------------------------------------------------
namespace {

// The destination palette is not part of this signature. A routine that must read colours out of a
// paletted destination needs an entry class of its own, as CBltPaletteBlend is.
typedef void (*BltProc)(uint8_t* dest, const uint8_t* inverse, unsigned destPitch, const uint8_t* source,
                        const uint32_t* sourcePalette, unsigned sourcePitch, const Coord2u& dims);

// A registry entry whose routine is a plain function.
class CBltProcEntry : public ImgBltEntry {
public:
    // Not explicit, so the tables can list entries as brace groups. Each one is constructed in
    // place in its array, and that address is what the registry links.
    CBltProcEntry(unsigned destFormat, unsigned sourceFormat, unsigned bltFlags, BltProc proc) {
        ImgBltRegisterEntry(this, destFormat, sourceFormat, bltFlags);
        m_proc = proc;
    }
    void Blt(void* destBits, const uint32_t*, const uint8_t* inversePalette, unsigned destPitch,
             const void* sourceBits, const uint32_t* sourcePalette, unsigned sourcePitch,
             const Coord2u& dims) const override {
        m_proc(static_cast<uint8_t*>(destBits), inversePalette, destPitch, static_cast<const uint8_t*>(sourceBits),
               sourcePalette, sourcePitch, dims);
    }

private:
    BltProc m_proc;
};

// The loads and stores here work byte by byte, so pixels need no alignment and are little-endian
// in memory on any machine.
uint32_t Load16(const uint8_t* p) {
    return p[0] | (uint32_t)p[1] << 8;
}

uint32_t Load32(const uint8_t* p) {
    // The casts come before the shifts because a byte promoted to int would run into the sign bit
    // when shifted by 24.
    return p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

void Store16(uint8_t* p, uint32_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}

void Store32(uint8_t* p, uint32_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
    p[2] = (uint8_t)(v >> 16);
    p[3] = (uint8_t)(v >> 24);
}

// Nothing is masked: an argument above 255 would spill into the next channel, so callers limit
// their values first.
uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

uint32_t Grey(uint32_t a, uint32_t v) {
    return Argb(a, v, v, v);
}

// Alpha is ignored. Pure green gives 46649 x 255 >> 16 = 181, pure red 56 and pure blue 18.
unsigned Luminance(uint32_t argb) {
    return (14443 * ((argb >> 16) & 0xFF) + 46649 * ((argb >> 8) & 0xFF) + 4701 * (argb & 0xFF)) >> 16;
}

// Drops alpha and narrows through the precision table. The 16-bit result is both a stored pixel
// and the index ToP8 uses in the inverse palette.
unsigned Rgb565(uint32_t argb) {
    return EQ_DN(5, 8, (argb >> 16) & 0xFF) << 11 | EQ_DN(6, 8, (argb >> 8) & 0xFF) << 5 |
           EQ_DN(5, 8, argb & 0xFF);
}

// -- copies --
// Rows of bytes; one copy when both sides are packed.
void CopyRows(uint8_t* dest, unsigned destPitch, const uint8_t* source, unsigned sourcePitch, size_t rowBytes,
              unsigned rows) {
    // Only when both pitches equal the row size is the area one unbroken run. Otherwise rows are
    // copied singly, which leaves the bytes between rows alone.
    if (destPitch == rowBytes && sourcePitch == rowBytes) {
        MemCopy(dest, source, rowBytes * rows);
        return;
    }
    for (unsigned y = 0; y < rows; ++y)
        MemCopy(dest + (size_t)y * destPitch, source + (size_t)y * sourcePitch, rowBytes);
}

// The element size is all that a copy within one format depends on, so one template serves formats
// of equal size. A palette plays no part, since indices are copied as they are.
template <unsigned Bytes>
void CopyPixels(uint8_t* dest, const uint8_t*, unsigned destPitch, const uint8_t* source, const uint32_t*,
                unsigned sourcePitch, const Coord2u& dims) {
    CopyRows(dest, destPitch, source, sourcePitch, (size_t)dims.x * Bytes, dims.y);
}

// Blocks of 4 x 4 pixels covering the rectangle.
template <unsigned BlockBytes>
void CopyBlocks(uint8_t* dest, const uint8_t*, unsigned destPitch, const uint8_t* source, const uint32_t*,
                unsigned sourcePitch, const Coord2u& dims) {
    // The pitch counts rows of blocks, so both counts round up: 6 x 6 pixels are 2 rows of 2
    // blocks.
    CopyRows(dest, destPitch, source, sourcePitch, (size_t)((dims.x + 3) / 4) * BlockBytes, (dims.y + 3) / 4);
}

// -- decoders into ARGB 8888 --
uint32_t FromXrgb8888(const uint8_t* p, const uint32_t*) {
    // The fourth byte carries no alpha here, so it is replaced by 255 whatever it holds.
    return Load32(p) | 0xFF000000;
}
uint32_t FromArgb4444(const uint8_t* p, const uint32_t*) {
    uint32_t v = Load16(p);
    return Argb(EQ_UP(8, 4, v >> 12), EQ_UP(8, 4, (v >> 8) & 0xF), EQ_UP(8, 4, (v >> 4) & 0xF), EQ_UP(8, 4, v & 0xF));
}
// The single alpha bit becomes 0 or 255, with nothing between.
uint32_t FromArgb1555(const uint8_t* p, const uint32_t*) {
    uint32_t v = Load16(p);
    return Argb(v & 0x8000 ? 255 : 0, EQ_UP(8, 5, (v >> 10) & 0x1F), EQ_UP(8, 5, (v >> 5) & 0x1F),
                EQ_UP(8, 5, v & 0x1F));
}
// The bytes lie in memory as blue, green, red.
uint32_t FromRgb888(const uint8_t* p, const uint32_t*) {
    return Argb(255, p[2], p[1], p[0]);
}
uint32_t FromRgb565(const uint8_t* p, const uint32_t*) {
    uint32_t v = Load16(p);
    return Argb(255, EQ_UP(8, 5, v >> 11), EQ_UP(8, 6, (v >> 5) & 0x3F), EQ_UP(8, 5, v & 0x1F));
}
uint32_t FromRgb555(const uint8_t* p, const uint32_t*) {
    uint32_t v = Load16(p);
    return Argb(255, EQ_UP(8, 5, (v >> 10) & 0x1F), EQ_UP(8, 5, (v >> 5) & 0x1F), EQ_UP(8, 5, v & 0x1F));
}
uint32_t FromR32f(const uint8_t* p, const uint32_t*) {
    uint32_t bits = Load32(p);
    float value;
    // Copying the bytes turns the bit pattern into a float without reading the integer through a
    // pointer of another type.
    MemCopy(&value, &bits, sizeof(value));
    float scaled = (float)((double)value * 255.0);
    // Samples come from files too: one below 0 (or not a number) or beyond
    // the converter's range is limited instead of reaching its assertions.
    if (!(scaled >= 0.0f) || scaled > (float)0x003FFFFF) {
        LogMsgOnceA(2, __FILE__, __LINE__, "R 32F sample out of range, limited");
        // The upper limit has a low byte of 255, so a sample far above the range comes out white,
        // while a negative one or one that is not a number comes out black. The warning is logged
        // once, not per pixel.
        scaled = scaled > 0.0f ? (float)0x003FFFFF : 0.0f;
    }
    // Rounds down: 0.5 gives 127.5 and is stored as 127.
    unsigned v = MathFloorToUnsigned(scaled) & 0xFF;
    return Grey(255, v);
}
uint32_t FromAl88(const uint8_t* p, const uint32_t*) {
    return Grey(p[1], p[0]);
}
uint32_t FromAl44(const uint8_t* p, const uint32_t*) {
    return Grey(EQ_UP(8, 4, p[0] >> 4), EQ_UP(8, 4, p[0] & 0xF));
}
// One byte serves as luminance and alpha alike.
uint32_t FromAl8(const uint8_t* p, const uint32_t*) {
    return Grey(p[0], p[0]);
}
uint32_t FromL8(const uint8_t* p, const uint32_t*) {
    return Grey(255, p[0]);
}
// Alpha alone decodes as white with that alpha.
uint32_t FromA8(const uint8_t* p, const uint32_t*) {
    return Grey(p[0], 255);
}
// Palette entries are already ARGB 8888 values, so the lookup is the whole decoding; the palette
// must cover each index the image uses.
uint32_t FromP8(const uint8_t* p, const uint32_t* palette) {
    return palette[p[0]];
}
// The two bytes are signed. Flipping the top bit maps -128 to 0, 0 to 128 and 127 to 255. The
// first byte goes to red and the second to green, with blue a constant 255; ToVu88 flips the bits
// back and drops blue.
uint32_t FromVu88(const uint8_t* p, const uint32_t*) {
    return Argb(255, p[0] ^ 0x80u, p[1] ^ 0x80u, 255);
}
uint32_t FromArgb8888(const uint8_t* p, const uint32_t*) {
    return Load32(p);
}

// -- encoders out of ARGB 8888 --
void ToArgb8888(uint8_t* p, uint32_t c, const uint8_t*) {
    Store32(p, c);
}
void ToArgb4444(uint8_t* p, uint32_t c, const uint8_t*) {
    Store16(p, EQ_DN(4, 8, c >> 24) << 12 | EQ_DN(4, 8, (c >> 16) & 0xFF) << 8 | EQ_DN(4, 8, (c >> 8) & 0xFF) << 4 |
                   EQ_DN(4, 8, c & 0xFF));
}
// Keeps only the top bit of alpha, so 128 and above counts as opaque, the same threshold ToP8
// uses.
void ToArgb1555(uint8_t* p, uint32_t c, const uint8_t*) {
    Store16(p, (c >> 31) << 15 | EQ_DN(5, 8, (c >> 16) & 0xFF) << 10 | EQ_DN(5, 8, (c >> 8) & 0xFF) << 5 |
                   EQ_DN(5, 8, c & 0xFF));
}
void ToRgb888(uint8_t* p, uint32_t c, const uint8_t*) {
    p[0] = (uint8_t)c;
    p[1] = (uint8_t)(c >> 8);
    p[2] = (uint8_t)(c >> 16);
}
void ToRgb565(uint8_t* p, uint32_t c, const uint8_t*) {
    Store16(p, Rgb565(c));
}
void ToRgb555(uint8_t* p, uint32_t c, const uint8_t*) {
    Store16(p, EQ_DN(5, 8, (c >> 16) & 0xFF) << 10 | EQ_DN(5, 8, (c >> 8) & 0xFF) << 5 | EQ_DN(5, 8, c & 0xFF));
}
// Luminance goes into the first byte and alpha into the second, the order FromAl88 reads.
void ToAl88(uint8_t* p, uint32_t c, const uint8_t*) {
    p[0] = (uint8_t)Luminance(c);
    p[1] = (uint8_t)(c >> 24);
}
void ToAl44(uint8_t* p, uint32_t c, const uint8_t*) {
    p[0] = (uint8_t)(EQ_DN(4, 8, c >> 24) << 4 | EQ_DN(4, 8, Luminance(c)));
}
// AL 8 and L 8 alike: the luminance, alpha not stored.
void ToL8(uint8_t* p, uint32_t c, const uint8_t*) {
    p[0] = (uint8_t)Luminance(c);
}
void ToA8(uint8_t* p, uint32_t c, const uint8_t*) {
    p[0] = (uint8_t)(c >> 24);
}
// Opaque colours through the inverse palette by their RGB 565 value, the
// others to its transparent entry.
void ToP8(uint8_t* p, uint32_t c, const uint8_t* inverse) {
    // An alpha of 127 already goes to the transparent entry and its colour is lost.
    p[0] = inverse[(c >> 24) >= 128 ? Rgb565(c) : IMG_PAL_INVERSE_TRANSPARENT];
}
void ToVu88(uint8_t* p, uint32_t c, const uint8_t*) {
    p[0] = (uint8_t)(((c >> 16) & 0xFF) ^ 0x80);
    p[1] = (uint8_t)(((c >> 8) & 0xFF) ^ 0x80);
}

// One pixel loop for decoders, encoders and the direct shortcuts, which
// are an encoder applied to a decoder.
template <unsigned DestBytes, unsigned SourceBytes, uint32_t (*Decode)(const uint8_t*, const uint32_t*),
          void (*Encode)(uint8_t*, uint32_t, const uint8_t*)>
void Convert(uint8_t* dest, const uint8_t* inverse, unsigned destPitch, const uint8_t* source,
             const uint32_t* sourcePalette, unsigned sourcePitch, const Coord2u& dims) {
    // Rows are found from the base and the pitch, so padding is neither read nor written. The
    // inverse palette is handed through to the encoder, and only ToP8 uses it.
    for (unsigned y = 0; y < dims.y; ++y) {
        uint8_t* d = dest + (size_t)y * destPitch;
        const uint8_t* s = source + (size_t)y * sourcePitch;
        for (unsigned x = 0; x < dims.x; ++x, d += DestBytes, s += SourceBytes)
            Encode(d, Decode(s, sourcePalette), inverse);
    }
}

// Fixes the destination side to ARGB 8888, so a new source format needs only its pixel size and
// one decode function.
template <unsigned SourceBytes, uint32_t (*Decode)(const uint8_t*, const uint32_t*)>
void Decoder(uint8_t* dest, const uint8_t* inverse, unsigned destPitch, const uint8_t* source,
             const uint32_t* sourcePalette, unsigned sourcePitch, const Coord2u& dims) {
    Convert<4, SourceBytes, Decode, ToArgb8888>(dest, inverse, destPitch, source, sourcePalette, sourcePitch, dims);
}

// The counterpart for the way out: the source is ARGB 8888 and only the encode function varies.
template <unsigned DestBytes, void (*Encode)(uint8_t*, uint32_t, const uint8_t*)>
void Encoder(uint8_t* dest, const uint8_t* inverse, unsigned destPitch, const uint8_t* source,
             const uint32_t* sourcePalette, unsigned sourcePitch, const Coord2u& dims) {
    Convert<DestBytes, 4, FromArgb8888, Encode>(dest, inverse, destPitch, source, sourcePalette, sourcePitch, dims);
}

// -- blends of plain pixels --
// The source's alpha level: 16 steps of its 8-bit alpha.
unsigned AlphaLevel(unsigned alpha) {
    // Rounds to the nearest of 16 levels: 128 gives 2048 / 255 = 8 and 255 gives 15. Alphas from 0
    // to 8 fall to level 0, where the source colour adds nothing, and those from 247 on reach 15,
    // where it replaces the destination.
    return (15 * alpha + 128) / 255;
}

// Source over destination, both ARGB 8888: red, green and blue mixed by the
// source's level through the blend table, alpha the larger of the two.
uint32_t BlendArgb(uint32_t source, uint32_t dest) {
    // Rows l and 15 - l add up to the full value, so a channel can never pass 255 and carry into
    // the next one. Source 255 over 0 at level 8 gives 136 + 0.
    const unsigned l = AlphaLevel(source >> 24);
    uint32_t out = 0;
    for (unsigned shift = 0; shift < 24; shift += 8)
        out |= (g_alphaBlendTable[l][(source >> shift) & 0xFF] + g_alphaBlendTable[15 - l][(dest >> shift) & 0xFF])
               << shift;
    // The larger alpha is taken whole rather than mixed, so drawing never makes a destination more
    // transparent.
    const uint32_t a = source >> 24 > dest >> 24 ? source >> 24 : dest >> 24;
    return out | a << 24;
}

template <unsigned DestBytes, unsigned SourceBytes, uint32_t (*DecodeSource)(const uint8_t*, const uint32_t*),
          uint32_t (*DecodeDest)(const uint8_t*, const uint32_t*), void (*Encode)(uint8_t*, uint32_t, const uint8_t*)>
void Blend(uint8_t* dest, const uint8_t* inverse, unsigned destPitch, const uint8_t* source,
           const uint32_t* sourcePalette, unsigned sourcePitch, const Coord2u& dims) {
    // Like Convert, but the destination pixel is decoded first and mixed in. Its decoder gets no
    // palette, so a paletted destination cannot use this template.
    for (unsigned y = 0; y < dims.y; ++y) {
        uint8_t* d = dest + (size_t)y * destPitch;
        const uint8_t* s = source + (size_t)y * sourcePitch;
        for (unsigned x = 0; x < dims.x; ++x, d += DestBytes, s += SourceBytes)
            Encode(d, BlendArgb(DecodeSource(s, sourcePalette), DecodeDest(d, nullptr)), inverse);
    }
}

// ARGB 1555 over itself: the source pixel where its alpha bit is set.
void BlendArgb1555(uint8_t* dest, const uint8_t*, unsigned destPitch, const uint8_t* source, const uint32_t*,
                   unsigned sourcePitch, const Coord2u& dims) {
    for (unsigned y = 0; y < dims.y; ++y) {
        uint8_t* d = dest + (size_t)y * destPitch;
        const uint8_t* s = source + (size_t)y * sourcePitch;
        for (unsigned x = 0; x < dims.x; ++x, d += 2, s += 2)
            if (s[1] & 0x80) {
                d[0] = s[0];
                d[1] = s[1];
            }
    }
}

// P 8 blends: the colour found from both palettes goes back through the
// destination's inverse palette, so every pixel is rewritten.
class CBltPaletteBlend : public ImgBltEntry {
public:
    // Both instances share one Blt and differ only in the source format that registration stores
    // in the entry.
    explicit CBltPaletteBlend(unsigned sourceFormat) {
        ImgBltRegisterEntry(this, GR_FORMAT_P_8, sourceFormat, GR_BLT_BLEND);
    }
    void Blt(void* destBits, const uint32_t* destPalette, const uint8_t* inversePalette, unsigned destPitch,
             const void* sourceBits, const uint32_t* sourcePalette, unsigned sourcePitch,
             const Coord2u& dims) const override {
        const bool fromArgb = m_sourceFormat == GR_FORMAT_ARGB_8888;
        for (unsigned y = 0; y < dims.y; ++y) {
            uint8_t* d = static_cast<uint8_t*>(destBits) + (size_t)y * destPitch;
            const uint8_t* s = static_cast<const uint8_t*>(sourceBits) + (size_t)y * sourcePitch;
            for (unsigned x = 0; x < dims.x; ++x, ++d, s += fromArgb ? 4 : 1) {
                uint32_t color;
                if (fromArgb) {
                    // A true mix by alpha level, with the destination colour read through its own
                    // palette.
                    color = BlendArgb(Load32(s), destPalette[*d]);
                } else {
                    color = sourcePalette[*s];
                    // A paletted source is drawn all or nothing at the threshold of 128; below it
                    // the destination's own colour is taken.
                    if ((color >> 24) < 128)
                        color = destPalette[*d];
                }
                // The result is matched again through the inverse palette, so even an undrawn
                // pixel may get another index that stands for the same RGB 565 colour.
                ToP8(d, color, inversePalette);
            }
        }
    }
};

const CBltPaletteBlend s_paletteBlendP8(GR_FORMAT_P_8);
const CBltPaletteBlend s_paletteBlendArgb(GR_FORMAT_ARGB_8888);

enum : unsigned { ARGB = GR_FORMAT_ARGB_8888 };

// Registered in this order when the program starts.
CBltProcEntry s_plainEntries[] = {
    // The same format, no flags: the copy of its element size.
    {GR_FORMAT_ARGB_8888, GR_FORMAT_ARGB_8888, 0, CopyPixels<4>},
    {GR_FORMAT_XRGB_8888, GR_FORMAT_XRGB_8888, 0, CopyPixels<4>},
    {GR_FORMAT_ARGB_4444, GR_FORMAT_ARGB_4444, 0, CopyPixels<2>},
    {GR_FORMAT_ARGB_1555, GR_FORMAT_ARGB_1555, 0, CopyPixels<2>},
    {GR_FORMAT_RGB_888, GR_FORMAT_RGB_888, 0, CopyPixels<3>},
    {GR_FORMAT_RGB_565, GR_FORMAT_RGB_565, 0, CopyPixels<2>},
    {GR_FORMAT_RGB_555, GR_FORMAT_RGB_555, 0, CopyPixels<2>},
    {GR_FORMAT_R_32F, GR_FORMAT_R_32F, 0, CopyPixels<4>},
    {GR_FORMAT_AL_88, GR_FORMAT_AL_88, 0, CopyPixels<2>},
    {GR_FORMAT_AL_44, GR_FORMAT_AL_44, 0, CopyPixels<1>},
    {GR_FORMAT_AL_8, GR_FORMAT_AL_8, 0, CopyPixels<1>},
    {GR_FORMAT_L_8, GR_FORMAT_L_8, 0, CopyPixels<1>},
    {GR_FORMAT_A_8, GR_FORMAT_A_8, 0, CopyPixels<1>},
    {GR_FORMAT_P_8, GR_FORMAT_P_8, 0, CopyPixels<1>},
    {GR_FORMAT_VU_88, GR_FORMAT_VU_88, 0, CopyPixels<2>},
    {GR_FORMAT_DXT1, GR_FORMAT_DXT1, 0, CopyBlocks<8>},
    {GR_FORMAT_DXT2, GR_FORMAT_DXT2, 0, CopyBlocks<16>},
    {GR_FORMAT_DXT3, GR_FORMAT_DXT3, 0, CopyBlocks<16>},
    {GR_FORMAT_DXT4, GR_FORMAT_DXT4, 0, CopyBlocks<16>},
    {GR_FORMAT_DXT5, GR_FORMAT_DXT5, 0, CopyBlocks<16>},
    {GR_FORMAT_DXTA, GR_FORMAT_DXTA, 0, CopyBlocks<8>},
    {GR_FORMAT_DXTL, GR_FORMAT_DXTL, 0, CopyBlocks<16>},
    {GR_FORMAT_DXTN, GR_FORMAT_DXTN, 0, CopyBlocks<16>},
    // Blending within a format without alpha is a copy.
    {GR_FORMAT_RGB_888, GR_FORMAT_RGB_888, GR_BLT_BLEND, CopyPixels<3>},
    {GR_FORMAT_RGB_565, GR_FORMAT_RGB_565, GR_BLT_BLEND, CopyPixels<2>},
    {GR_FORMAT_RGB_555, GR_FORMAT_RGB_555, GR_BLT_BLEND, CopyPixels<2>},
    {GR_FORMAT_L_8, GR_FORMAT_L_8, GR_BLT_BLEND, CopyPixels<1>},
    {GR_FORMAT_VU_88, GR_FORMAT_VU_88, GR_BLT_BLEND, CopyPixels<2>},
    {GR_FORMAT_DXTA, GR_FORMAT_DXTA, GR_BLT_BLEND, CopyBlocks<8>},
    {GR_FORMAT_DXTL, GR_FORMAT_DXTL, GR_BLT_BLEND, CopyBlocks<16>},
    // Decoders into ARGB 8888.
    {ARGB, GR_FORMAT_XRGB_8888, 0, Decoder<4, FromXrgb8888>},
    {ARGB, GR_FORMAT_ARGB_4444, 0, Decoder<2, FromArgb4444>},
    {ARGB, GR_FORMAT_ARGB_1555, 0, Decoder<2, FromArgb1555>},
    {ARGB, GR_FORMAT_RGB_888, 0, Decoder<3, FromRgb888>},
    {ARGB, GR_FORMAT_RGB_565, 0, Decoder<2, FromRgb565>},
    {ARGB, GR_FORMAT_RGB_555, 0, Decoder<2, FromRgb555>},
    {ARGB, GR_FORMAT_R_32F, 0, Decoder<4, FromR32f>},
    {ARGB, GR_FORMAT_AL_88, 0, Decoder<2, FromAl88>},
    {ARGB, GR_FORMAT_AL_44, 0, Decoder<1, FromAl44>},
    {ARGB, GR_FORMAT_AL_8, 0, Decoder<1, FromAl8>},
    {ARGB, GR_FORMAT_L_8, 0, Decoder<1, FromL8>},
    {ARGB, GR_FORMAT_A_8, 0, Decoder<1, FromA8>},
    {ARGB, GR_FORMAT_P_8, 0, Decoder<1, FromP8>},
    {ARGB, GR_FORMAT_VU_88, 0, Decoder<2, FromVu88>},
    // Encoders out of ARGB 8888 (XRGB 8888 keeps the alpha byte).
    {GR_FORMAT_XRGB_8888, ARGB, 0, CopyPixels<4>},
    {GR_FORMAT_ARGB_4444, ARGB, 0, Encoder<2, ToArgb4444>},
    {GR_FORMAT_ARGB_1555, ARGB, 0, Encoder<2, ToArgb1555>},
    {GR_FORMAT_RGB_888, ARGB, 0, Encoder<3, ToRgb888>},
    {GR_FORMAT_RGB_565, ARGB, 0, Encoder<2, ToRgb565>},
    {GR_FORMAT_RGB_555, ARGB, 0, Encoder<2, ToRgb555>},
    {GR_FORMAT_AL_88, ARGB, 0, Encoder<2, ToAl88>},
    {GR_FORMAT_AL_44, ARGB, 0, Encoder<1, ToAl44>},
    {GR_FORMAT_AL_8, ARGB, 0, Encoder<1, ToL8>},
    {GR_FORMAT_L_8, ARGB, 0, Encoder<1, ToL8>},
    {GR_FORMAT_A_8, ARGB, 0, Encoder<1, ToA8>},
    {GR_FORMAT_P_8, ARGB, 0, Encoder<1, ToP8>},
    {GR_FORMAT_VU_88, ARGB, 0, Encoder<2, ToVu88>},
    // Direct shortcuts, equal to the two passes.
    {GR_FORMAT_ARGB_4444, GR_FORMAT_A_8, 0, Convert<2, 1, FromA8, ToArgb4444>},
    {GR_FORMAT_RGB_565, GR_FORMAT_L_8, 0, Convert<2, 1, FromL8, ToRgb565>},
    {GR_FORMAT_RGB_888, GR_FORMAT_P_8, 0, Convert<3, 1, FromP8, ToRgb888>},
    // Blends of plain pixels (the fourth byte of XRGB 8888 blends as alpha).
    {GR_FORMAT_ARGB_8888, GR_FORMAT_ARGB_8888, GR_BLT_BLEND, Blend<4, 4, FromArgb8888, FromArgb8888, ToArgb8888>},
    {GR_FORMAT_XRGB_8888, GR_FORMAT_XRGB_8888, GR_BLT_BLEND, Blend<4, 4, FromArgb8888, FromArgb8888, ToArgb8888>},
    {GR_FORMAT_XRGB_8888, ARGB, GR_BLT_BLEND, Blend<4, 4, FromArgb8888, FromArgb8888, ToArgb8888>},
    {GR_FORMAT_ARGB_4444, GR_FORMAT_ARGB_4444, GR_BLT_BLEND, Blend<2, 2, FromArgb4444, FromArgb4444, ToArgb4444>},
    {GR_FORMAT_ARGB_4444, ARGB, GR_BLT_BLEND, Blend<2, 4, FromArgb8888, FromArgb4444, ToArgb4444>},
    {GR_FORMAT_ARGB_1555, GR_FORMAT_ARGB_1555, GR_BLT_BLEND, BlendArgb1555},
    {GR_FORMAT_ARGB_1555, ARGB, GR_BLT_BLEND, Blend<2, 4, FromArgb8888, FromArgb1555, ToArgb1555>},
    {GR_FORMAT_RGB_888, ARGB, GR_BLT_BLEND, Blend<3, 4, FromArgb8888, FromRgb888, ToRgb888>},
    {GR_FORMAT_RGB_565, ARGB, GR_BLT_BLEND, Blend<2, 4, FromArgb8888, FromRgb565, ToRgb565>},
    {GR_FORMAT_RGB_555, ARGB, GR_BLT_BLEND, Blend<2, 4, FromArgb8888, FromRgb555, ToRgb555>},
    {GR_FORMAT_AL_88, GR_FORMAT_AL_88, GR_BLT_BLEND, Blend<2, 2, FromAl88, FromAl88, ToAl88>},
    {GR_FORMAT_AL_44, GR_FORMAT_AL_44, GR_BLT_BLEND, Blend<1, 1, FromAl44, FromAl44, ToAl44>},
    {GR_FORMAT_AL_88, ARGB, GR_BLT_BLEND, Blend<2, 4, FromArgb8888, FromAl88, ToAl88>},
    {GR_FORMAT_AL_44, ARGB, GR_BLT_BLEND, Blend<1, 4, FromArgb8888, FromAl44, ToAl44>},
    {GR_FORMAT_AL_8, GR_FORMAT_AL_8, GR_BLT_BLEND, Blend<1, 1, FromAl8, FromAl8, ToL8>},
    {GR_FORMAT_AL_8, ARGB, GR_BLT_BLEND, Blend<1, 4, FromArgb8888, FromAl8, ToL8>},
    {GR_FORMAT_L_8, ARGB, GR_BLT_BLEND, Blend<1, 4, FromArgb8888, FromL8, ToL8>},
    {GR_FORMAT_A_8, GR_FORMAT_A_8, GR_BLT_BLEND, Blend<1, 1, FromA8, FromA8, ToA8>},
    {GR_FORMAT_A_8, ARGB, GR_BLT_BLEND, Blend<1, 4, FromArgb8888, FromA8, ToA8>},
};

} // namespace

// ---- block-format routines --------------------------------------------------
// Decoders build a block's palettes once and write only the pixels inside
// the rectangle; encoders gather 16 pixels with the fill rule (a position
// outside the rectangle repeats the pixel read last) and hand them to the
// block codec.  The shortcuts between block formats move whole halves
// where the formats share them and recode only what differs.
namespace {

// Alpha tests shared by the block routines.
bool ExplicitOpaque(const uint8_t* half) {
    return Load32(half) == 0xFFFFFFFF && Load32(half + 4) == 0xFFFFFFFF;
}
bool ExplicitClear(const uint8_t* half) {
    return Load32(half) == 0 && Load32(half + 4) == 0;
}
// The 48 code bits follow the two endpoint bytes: the upper half of the first word and the whole
// second word. Pixel i has its 3 bits at position 3 i.
uint64_t InterpCodes(const uint8_t* half) {
    return (Load32(half) >> 16) | (uint64_t)Load32(half + 4) << 16;
}
bool InterpOpaque(const uint8_t* half) {
    const uint64_t codes = InterpCodes(half);
    // Code 0 is the first endpoint. When the second endpoint is not below the first, code 7 means
    // a fixed 255, so all ones are opaque too. Other encodings of an opaque block give false, and
    // the callers then take their longer route.
    return (half[0] == 255 && codes == 0) || (half[1] >= half[0] && codes == 0xFFFFFFFFFFFFull);
}
bool InterpClear(const uint8_t* half) {
    const uint64_t codes = InterpCodes(half);
    // The constant is code 1, the second endpoint, repeated 16 times. As with the opaque test,
    // only the simple encodings are recognised and false just means more work.
    return (half[1] == 0 && codes == 0x249249249249ull) || (half[0] == 0 && codes == 0);
}

// Meant for DXT1 colour halves only. There this order of endpoints selects three colours and a
// transparent index 3, so a block for which it is false is opaque throughout.
bool ThreeColour(uint32_t endpoints) {
    return (endpoints & 0xFFFF) <= (endpoints >> 16);
}

// The 16 pixels of one block as the blit decoders define them (DXTA white,
// DXTN red from the alpha half).
void DecodeBlockPixels(unsigned format, const uint8_t* block, uint32_t* px) {
    uint32_t colours[4] = {0, 0, 0, 0};
    // DXT1 consists of the colour half alone; elsewhere it follows 8 bytes of alpha. DXTA has no
    // colour half, so for it the pointer is never read through.
    const uint8_t* colour = format == GR_FORMAT_DXT1 ? block : block + 8;
    uint32_t indices = 0;
    if (format != GR_FORMAT_DXTA) {
        // The last argument is true for DXT1 only, the one format in which the endpoint order can
        // select a transparent entry.
        ImgDxtColorPalette(colours, Load32(colour), format == GR_FORMAT_DXT1);
        indices = Load32(colour + 4);
    }
    unsigned alphas[8];
    // Relies on the order of the format constants: those from DXT4 on store 3-bit interpolated
    // codes, while DXT2 and DXT3 store 4-bit alphas. A block format added to the list must respect
    // that.
    const bool interpolated = format >= GR_FORMAT_DXT4;
    if (interpolated)
        ImgDxtAlphaPalette(alphas, Load32(block));
    const uint64_t bits = format == GR_FORMAT_DXT1 ? 0
                          : interpolated          ? InterpCodes(block)
                                                  : Load32(block) | (uint64_t)Load32(block + 4) << 32;
    for (unsigned i = 0; i < 16; ++i) {
        uint32_t c = colours[(indices >> (2 * i)) & 3];
        unsigned r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF, a = c >> 24;
        // A 4-bit alpha widens by a factor of 17, so 8 becomes 136 and 15 becomes 255.
        if (format == GR_FORMAT_DXT2 || format == GR_FORMAT_DXT3)
            a = g_alphaExpandTable[(bits >> (4 * i)) & 15] >> 24;
        else if (interpolated)
            a = alphas[(bits >> (3 * i)) & 7];
        switch (format) {
        case GR_FORMAT_DXT2:
        case GR_FORMAT_DXT4:
            // The stored colours are already multiplied by alpha and are divided back with
            // rounding: 64 at alpha 128 gives 128. Alpha 0 is left out to avoid a division by
            // zero.
            if (a) {
                r = (r * 255 + a / 2) / a;
                g = (g * 255 + a / 2) / a;
                b = (b * 255 + a / 2) / a;
                // A stored colour above its alpha divides to more than 255, for instance 200 at
                // alpha 128 to 398, and would otherwise spill into the next channel in Argb.
                r = r < 255 ? r : 255;
                g = g < 255 ? g : 255;
                b = b < 255 ? b : 255;
            }
            break;
        case GR_FORMAT_DXTA:
            r = g = b = 255;
            break;
        // Alpha acts as a brightness factor here: the colour is multiplied by it and the result is
        // opaque. A value of 200 at 128 becomes 100.
        case GR_FORMAT_DXTL:
            r = (r * a + 128) / 255;
            g = (g * a + 128) / 255;
            b = (b * a + 128) / 255;
            a = 255;
            break;
        // Red is taken from the alpha half and the pixel is made opaque; EncodeWithSettings does
        // the reverse when writing.
        case GR_FORMAT_DXTN:
            r = a;
            a = 255;
            break;
        default:
            break;
        }
        px[i] = Argb(a, r, g, b);
    }
}

unsigned BlockBytesOf(unsigned format) {
    return format == GR_FORMAT_DXT1 || format == GR_FORMAT_DXTA ? 8 : 16;
}

// Block decoder into a plain format: the pixels inside the rectangle.
template <unsigned Format, unsigned DestBytes, void (*Encode)(uint8_t*, uint32_t, const uint8_t*)>
void BlockDecoder(uint8_t* dest, const uint8_t* inverse, unsigned destPitch, const uint8_t* source, const uint32_t*,
                  unsigned sourcePitch, const Coord2u& dims) {
    // The pitch covers a row of blocks on the source side and a row of pixels on the destination
    // side.
    const unsigned blockBytes = BlockBytesOf(Format);
    for (unsigned by = 0; by * 4 < dims.y; ++by) {
        const uint8_t* s = source + (size_t)by * sourcePitch;
        for (unsigned bx = 0; bx * 4 < dims.x; ++bx, s += blockBytes) {
            uint32_t px[16];
            DecodeBlockPixels(Format, s, px);
            // The whole block is decoded, but only positions inside the rectangle are written. At
            // a width of 6 the second block of a row supplies two columns.
            for (unsigned y = 0; y < 4 && by * 4 + y < dims.y; ++y) {
                uint8_t* d = dest + (size_t)(by * 4 + y) * destPitch + (size_t)bx * 4 * DestBytes;
                for (unsigned x = 0; x < 4 && bx * 4 + x < dims.x; ++x, d += DestBytes)
                    Encode(d, px[4 * y + x], inverse);
            }
        }
    }
}

// Gathers the 16 pixels of block (bx, by) with the fill rule; Load gives
// the pixel at (x, y) of the rectangle.
template <class Load>
void Gather(uint32_t* px, unsigned bx, unsigned by, const Coord2u& dims, Load load) {
    // Both callers visit only blocks whose first pixel lies inside the rectangle, so the initial 0
    // is always replaced. At a width of 6 the second block reads columns 4, 5, 5, 5, and rows
    // below the edge repeat the last pixel read.
    uint32_t last = 0;
    for (unsigned y = 0; y < 4; ++y) {
        for (unsigned x = 0; x < 4; ++x) {
            const unsigned px_ = bx * 4 + x, py = by * 4 + y;
            if (px_ < dims.x && py < dims.y)
                last = load(px_, py);
            px[4 * y + x] = last;
        }
    }
}

// Asks the codec's settings for the format and encodes 16 ARGB 8888 pixels; count receives the
// number of 32-bit words. For DXTN the caller's px array is changed on the way.
void EncodeWithSettings(unsigned format, uint32_t* px, uint32_t* words, unsigned* count) {
    unsigned alphaEnc = DXT_ALPHA_1BIT, transform = DXT_TRANSFORM_NONE;
    ImgDxtGetSettings(format, &alphaEnc, &transform);
    if (format == GR_FORMAT_DXTN) {
        // Moves red into alpha, where DecodeBlockPixels looks for it, and puts a constant 0x80
        // into the red field: 0xFF204060 becomes 0x20804060.
        for (unsigned i = 0; i < 16; ++i)
            px[i] = ((px[i] >> 16) & 0xFF) << 24 | 0x800000 | (px[i] & 0xFFFF);
    }
    ImgDxtEncodeBlock(words, count, px, alphaEnc, transform);
}

void StoreWords(uint8_t* d, const uint32_t* words, unsigned count) {
    for (unsigned i = 0; i < count; ++i)
        Store32(d + 4 * i, words[i]);
}

// Encoder out of ARGB 8888 (or ARGB 4444 widened), flags 0, or with the
// destination's colour half kept (PreserveRgb, DXT3 and DXT5).
template <unsigned Format, unsigned SourceBytes, uint32_t (*Decode)(const uint8_t*, const uint32_t*),
          bool PreserveRgb = false>
void BlockEncoder(uint8_t* dest, const uint8_t*, unsigned destPitch, const uint8_t* source,
                  const uint32_t* sourcePalette, unsigned sourcePitch, const Coord2u& dims) {
    // Writes whole blocks even at the edges; positions past the rectangle hold the repeated pixels
    // of Gather.
    const unsigned blockBytes = BlockBytesOf(Format);
    for (unsigned by = 0; by * 4 < dims.y; ++by) {
        uint8_t* d = dest + (size_t)by * destPitch;
        for (unsigned bx = 0; bx * 4 < dims.x; ++bx, d += blockBytes) {
            uint32_t px[16], words[4];
            Gather(px, bx, by, dims, [&](unsigned x, unsigned y) {
                return Decode(source + (size_t)y * sourcePitch + (size_t)x * SourceBytes, sourcePalette);
            });
            unsigned count = 0;
            EncodeWithSettings(Format, px, words, &count);
            // The first two words are the alpha half. Storing only those leaves the destination's
            // colour half as it was. A result of two words would have no alpha half, hence the
            // check for four before cutting the count.
            if (PreserveRgb) {
                if (count != 4) {
                    AssertFail("resultCount == 4", __FILE__, __LINE__);
                    continue;
                }
                count = 2;
            }
            StoreWords(d, words, count);
        }
    }
}

// DXT1 from ARGB 8888 keeping the destination's colour (PreserveAlpha
// false: the source's alpha on the destination's RGB) or its alpha.
template <bool KeepAlpha>
void Dxt1Preserve(uint8_t* dest, const uint8_t*, unsigned destPitch, const uint8_t* source, const uint32_t*,
                  unsigned sourcePitch, const Coord2u& dims) {
    for (unsigned by = 0; by * 4 < dims.y; ++by) {
        uint8_t* d = dest + (size_t)by * destPitch;
        for (unsigned bx = 0; bx * 4 < dims.x; ++bx, d += 8) {
            uint32_t old[16], px[16], words[2];
            // DXT1 keeps alpha in the same indices as colour, so neither can be replaced alone.
            // The old block is decoded, one part exchanged pixel by pixel, and the whole encoded
            // again.
            DecodeBlockPixels(GR_FORMAT_DXT1, d, old);
            Gather(px, bx, by, dims, [&](unsigned x, unsigned y) {
                const uint32_t s = Load32(source + (size_t)y * sourcePitch + (size_t)x * 4);
                // Gather passes coordinates within the rectangle; taking off the block's origin
                // turns them into an index into the 16 old pixels.
                const uint32_t o = old[4 * (y - by * 4) + (x - bx * 4)];
                return KeepAlpha ? (o & 0xFF000000) | (s & 0x00FFFFFF) : (s & 0xFF000000) | (o & 0x00FFFFFF);
            });
            unsigned count = 0;
            ImgDxtEncodeBlock(words, &count, px, DXT_ALPHA_1BIT, DXT_TRANSFORM_NONE);
            if (count != 2) {
                AssertFail("resultCount == 2", __FILE__, __LINE__);
                continue;
            }
            StoreWords(d, words, 2);
        }
    }
}

// Block-to-block routines: one function per block pair.
typedef void (*BlockPairProc)(uint8_t* d, const uint8_t* s);

// Hands over complete blocks without regard to how many of their pixels lie inside the rectangle.
// The block function also sees the destination's old content, which the alpha transfers and blends
// depend on.
template <unsigned DestBytes, unsigned SourceBytes, BlockPairProc Proc>
void BlockPairs(uint8_t* dest, const uint8_t*, unsigned destPitch, const uint8_t* source, const uint32_t*,
                unsigned sourcePitch, const Coord2u& dims) {
    for (unsigned by = 0; by * 4 < dims.y; ++by) {
        uint8_t* d = dest + (size_t)by * destPitch;
        const uint8_t* s = source + (size_t)by * sourcePitch;
        for (unsigned bx = 0; bx * 4 < dims.x; ++bx, d += DestBytes, s += SourceBytes)
            Proc(d, s);
    }
}

void Dxt3FromDxt1(uint8_t* d, const uint8_t* s) {
    const uint32_t endpoints = Load32(s), indices = Load32(s + 4);
    // Sixteen nibbles of 15 are fully opaque, the right answer for a four-colour block. Only a
    // three-colour block can have transparent pixels, and there index 3 becomes 0.
    uint64_t nibbles = ~0ull;
    if (ThreeColour(endpoints)) {
        nibbles = 0;
        for (unsigned i = 0; i < 16; ++i)
            nibbles |= (uint64_t)(((indices >> (2 * i)) & 3) == 3 ? 0 : 15) << (4 * i);
    }
    Store32(d, (uint32_t)nibbles);
    Store32(d + 4, (uint32_t)(nibbles >> 32));
    // The colour half moves over unchanged, so its colours are not quantised a second time.
    MemCopy(d + 8, s, 8);
}

void Dxt5FromDxt1(uint8_t* d, const uint8_t* s) {
    const uint32_t endpoints = Load32(s), indices = Load32(s + 4);
    // All ones mean both endpoints 255 and code 7 everywhere, which decodes to 255. The alpha
    // encoder is needed only when the source may contain transparent pixels.
    uint32_t half[2] = {0xFFFFFFFF, 0xFFFFFFFF};
    if (ThreeColour(endpoints)) {
        uint32_t alphas[16];
        // The alpha encoder is given whole pixels, so the value sits in the top byte.
        for (unsigned i = 0; i < 16; ++i)
            alphas[i] = ((indices >> (2 * i)) & 3) == 3 ? 0 : 0xFF000000;
        ImgDxtEncodeAlphaBlock(half, alphas);
    }
    StoreWords(d, half, 2);
    MemCopy(d + 8, s, 8);
}

void Dxt1FromDxt3(uint8_t* d, const uint8_t* s) {
    // An opaque block needs no alpha, so its colour half is used as it stands.
    if (ExplicitOpaque(s)) {
        MemCopy(d, s + 8, 8);
        return;
    }
    if (ExplicitClear(s)) {
        const uint32_t c0 = Load16(s + 8);
        // Equal endpoints select three-colour mode, and index 3 in all 16 places makes the block
        // transparent.
        Store32(d, c0 | c0 << 16);
        Store32(d + 4, 0xFFFFFFFF);
        return;
    }
    uint32_t px[16], words[2];
    // Mixed alpha cannot be carried over bit by bit, so the pixels are decoded and encoded again
    // with 1-bit alpha.
    DecodeBlockPixels(GR_FORMAT_DXT3, s, px);
    unsigned count = 0;
    ImgDxtEncodeBlock(words, &count, px, DXT_ALPHA_1BIT, DXT_TRANSFORM_NONE);
    if (count != 2) {
        AssertFail("resultCount == 2", __FILE__, __LINE__);
        return;
    }
    StoreWords(d, words, 2);
}

// The explicit alpha half of an interpolated one: (15 a + 128) / 255.
void ExplicitFromInterpolated(uint8_t* d, const uint8_t* s) {
    unsigned alphas[8];
    ImgDxtAlphaPalette(alphas, Load32(s));
    const uint64_t codes = InterpCodes(s);
    uint64_t nibbles = 0;
    // Looks up each pixel's interpolated alpha and rounds it to 4 bits with the same formula as
    // AlphaLevel: 128 gives 8.
    for (unsigned i = 0; i < 16; ++i)
        nibbles |= (uint64_t)((15 * alphas[(codes >> (3 * i)) & 7] + 128) / 255) << (4 * i);
    Store32(d, (uint32_t)nibbles);
    Store32(d + 4, (uint32_t)(nibbles >> 32));
}

void Dxt3FromDxt5(uint8_t* d, const uint8_t* s) {
    ExplicitFromInterpolated(d, s);
    MemCopy(d + 8, s + 8, 8);
}

void Dxt1FromDxtl(uint8_t* d, const uint8_t* s) {
    // With alpha 255 everywhere the multiplication changes nothing, so the stored colours are the
    // final ones.
    if (InterpOpaque(s)) {
        MemCopy(d, s + 8, 8);
        return;
    }
    if (InterpClear(s)) {
        // Alpha 0 multiplies to opaque black. The first endpoint 1 is above the second, 0, which
        // keeps four-colour mode, and index 1 everywhere selects the 0.
        Store32(d, 0x00000001);
        Store32(d + 4, 0x55555555);
        return;
    }
    uint32_t colours[4], px[16], words[2];
    unsigned alphas[8];
    ImgDxtColorPalette(colours, Load32(s + 8), false);
    ImgDxtAlphaPalette(alphas, Load32(s));
    const uint32_t indices = Load32(s + 12);
    const uint64_t codes = InterpCodes(s);
    // Pairs the unmultiplied colours with their alphas and leaves the multiplication to the
    // encoder's premultiply transform; the result carries no alpha.
    for (unsigned i = 0; i < 16; ++i)
        px[i] = (colours[(indices >> (2 * i)) & 3] & 0x00FFFFFF) | (uint32_t)alphas[(codes >> (3 * i)) & 7] << 24;
    unsigned count = 0;
    ImgDxtEncodeBlock(words, &count, px, DXT_ALPHA_NONE, DXT_TRANSFORM_PREMULTIPLY);
    if (count != 2) {
        AssertFail("resultCount == 2", __FILE__, __LINE__);
        return;
    }
    StoreWords(d, words, 2);
}

void Dxt5FromDxta(uint8_t* d, const uint8_t* s) {
    MemCopy(d, s, 8);
    // A white colour half: the first endpoint is 0xFFFF, the second 0xFFFE just below it, and all
    // indices are 0. The alpha half has the same layout in both formats and is copied.
    Store32(d + 8, 0xFFFEFFFF);
    Store32(d + 12, 0);
}

// Alpha transfers (GR_BLT_PRESERVE_DEST_RGB between block formats).
void AlphaHalfCopy(uint8_t* d, const uint8_t* s) {
    // Touches only the first 8 bytes, so the destination's colours stay.
    MemCopy(d, s, 8);
}

void Dxt3AlphaFromDxta(uint8_t* d, const uint8_t* s) {
    ExplicitFromInterpolated(d, s);
}

bool AllTransparent(uint32_t endpoints, uint32_t indices) {
    return (endpoints & 0xFFFF) < (endpoints >> 16) && indices == 0xFFFFFFFF;
}

void Dxt1AlphaFromDxt1(uint8_t* d, const uint8_t* s) {
    const uint32_t se = Load32(s), si = Load32(s + 4), de = Load32(d), di = Load32(d + 4);
    // Two wholly transparent blocks already agree, so the destination keeps its bits.
    if (AllTransparent(se, si) && AllTransparent(de, di))
        return;
    // Two four-colour blocks are both opaque, so there is no alpha to transfer.
    if (!ThreeColour(se) && !ThreeColour(de))
        return;
    const unsigned d0 = de & 0xFFFF, d1 = de >> 16;
    // Storing the smaller endpoint first selects three-colour mode, without which index 3 would
    // not be transparent.
    const unsigned lo = d0 < d1 ? d0 : d1, hi = d0 < d1 ? d1 : d0;
    uint32_t indices = 0;
    const bool sThree = ThreeColour(se);
    for (unsigned i = 0; i < 16; ++i) {
        if (sThree && ((si >> (2 * i)) & 3) == 3)
            indices |= 3u << (2 * i);
    }
    Store32(d, lo | hi << 16);
    Store32(d + 4, indices);
}

// Blend into a block format: each destination block is decoded, the
// source drawn over the pixels inside the rectangle, and the whole block
// encoded again.  PreserveAlpha keeps the decoded pixels' alpha.
template <unsigned Format, unsigned SourceBytes, uint32_t (*Decode)(const uint8_t*, const uint32_t*),
          bool PreserveAlpha>
void BlockBlend(uint8_t* dest, const uint8_t*, unsigned destPitch, const uint8_t* source,
                const uint32_t* sourcePalette, unsigned sourcePitch, const Coord2u& dims) {
    const unsigned blockBytes = BlockBytesOf(Format);
    for (unsigned by = 0; by * 4 < dims.y; ++by) {
        uint8_t* d = dest + (size_t)by * destPitch;
        for (unsigned bx = 0; bx * 4 < dims.x; ++bx, d += blockBytes) {
            uint32_t px[16];
            // Pixels of the block outside the rectangle keep their decoded values and are encoded
            // again with the rest.
            DecodeBlockPixels(Format, d, px);
            for (unsigned y = 0; y < 4 && by * 4 + y < dims.y; ++y) {
                const uint8_t* s = source + (size_t)(by * 4 + y) * sourcePitch + (size_t)bx * 4 * SourceBytes;
                for (unsigned x = 0; x < 4 && bx * 4 + x < dims.x; ++x, s += SourceBytes) {
                    uint32_t& p = px[4 * y + x];
                    const uint32_t blended = BlendArgb(Decode(s, sourcePalette), p);
                    // The colour is mixed by the source's alpha in either case; with PreserveAlpha
                    // just the alpha byte goes back to what it was.
                    p = PreserveAlpha ? (blended & 0xFFFFFF) | (p & 0xFF000000u) : blended;
                }
            }
            uint32_t words[4];
            unsigned count = 0;
            EncodeWithSettings(Format, px, words, &count);
            StoreWords(d, words, count);
        }
    }
}

enum : unsigned { A4444 = GR_FORMAT_ARGB_4444, BLEND_KEEP_ALPHA = GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_ALPHA };

// Sum of two colours without alpha bits, each channel limited to 255.
uint32_t SaturatingAdd(uint32_t a, uint32_t b) {
    // Alpha bits are reported and then removed, so the loop and its callers still get a clean
    // 24-bit colour.
    if (a & ~0xFFFFFFu) {
        AssertFail("!(a & ~0xffffff)", __FILE__, __LINE__);
        a &= 0xFFFFFF;
    }
    if (b & ~0xFFFFFFu) {
        AssertFail("!(b & ~0xffffff)", __FILE__, __LINE__);
        b &= 0xFFFFFF;
    }
    uint32_t out = 0;
    for (unsigned shift = 0; shift < 24; shift += 8) {
        // Sums are limited channel by channel: 200 + 100 gives 255 and carries nothing into the
        // neighbour.
        const unsigned sum = ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF);
        out |= (uint32_t)(sum < 255 ? sum : 255) << shift;
    }
    return out;
}

// Each channel of a colour scaled by the blend table row l.
uint32_t ScaleColour(unsigned l, uint32_t c) {
    // l must be 0 to 15. The top byte of the result is 0, as SaturatingAdd demands of its
    // arguments.
    uint32_t out = 0;
    for (unsigned shift = 0; shift < 24; shift += 8)
        out |= g_alphaBlendTable[l][(c >> shift) & 0xFF] << shift;
    return out;
}

bool Premultiplied(unsigned format) {
    return format == GR_FORMAT_DXT2 || format == GR_FORMAT_DXT4;
}

// Valid for DXT2 to DXT5 only, where formats up to DXT3 have explicit 4-bit alphas and the later
// ones interpolated codes.
bool AlphaHalfOpaque(unsigned format, const uint8_t* block) {
    return format <= GR_FORMAT_DXT3 ? ExplicitOpaque(block) : InterpOpaque(block);
}
bool AlphaHalfClear(unsigned format, const uint8_t* block) {
    return format <= GR_FORMAT_DXT3 ? ExplicitClear(block) : InterpClear(block);
}

// The stored colours (no alpha) and the alphas of a DXT2 to DXT5 block.
void SplitBlock(unsigned format, const uint8_t* block, uint32_t* colours, unsigned* alphas) {
    uint32_t palette[4];
    // False as the last argument, because these formats use four colours whatever the endpoint
    // order.
    ImgDxtColorPalette(palette, Load32(block + 8), false);
    const uint32_t indices = Load32(block + 12);
    unsigned interp[8];
    const bool interpolated = format >= GR_FORMAT_DXT4;
    if (interpolated)
        ImgDxtAlphaPalette(interp, Load32(block));
    const uint64_t bits = interpolated ? InterpCodes(block) : Load32(block) | (uint64_t)Load32(block + 4) << 32;
    for (unsigned i = 0; i < 16; ++i) {
        // Unlike DecodeBlockPixels this leaves premultiplied colours undivided, since SourcePart
        // adds them to the blend as they are stored.
        colours[i] = palette[(indices >> (2 * i)) & 3] & 0xFFFFFF;
        alphas[i] = interpolated ? interp[(bits >> (3 * i)) & 7] : 17 * (unsigned)((bits >> (4 * i)) & 15);
    }
}

// The source part of a blended pixel: premultiplied colours as stored,
// straight ones scaled by the level.
uint32_t SourcePart(unsigned format, uint32_t colour, unsigned l) {
    return Premultiplied(format) ? colour : ScaleColour(l, colour);
}

// A block of DXT2 to DXT5 over one of the same kind.  Flags 1 mix colour
// and take the larger alpha, flags 3 keep the destination's alpha, flags 5
// keep its colour.
template <unsigned DestFormat, unsigned SourceFormat, unsigned Flags>
void BlockOverBlock(uint8_t* d, const uint8_t* s) {
    // At full alpha nothing of the destination shows through, so halves are copied by flag. The
    // colour halves of premultiplied and straight formats agree at alpha 255, so DXT2 over DXT3
    // may take this route too.
    if (AlphaHalfOpaque(SourceFormat, s)) {
        // The table instantiates this with the numbers 1, 3 and 5, which have to equal the GR_BLT_
        // combinations compared here; a number matching neither test is treated as the alpha-only
        // transfer.
        if (Flags == GR_BLT_BLEND)
            MemCopy(d, s, 16);
        else if (Flags == BLEND_KEEP_ALPHA)
            MemCopy(d + 8, s + 8, 8);
        else
            MemCopy(d, s, 8);
        return;
    }
    // A wholly transparent source draws nothing, and returning here also spares the destination
    // another lossy encoding.
    if (AlphaHalfClear(SourceFormat, s))
        return;
    uint32_t sc[16], dc[16], px[16];
    unsigned sa[16], da[16];
    SplitBlock(SourceFormat, s, sc, sa);
    SplitBlock(DestFormat, d, dc, da);
    for (unsigned i = 0; i < 16; ++i) {
        uint32_t dcol = dc[i];
        // A premultiplied destination is divided back to straight colour before mixing, as
        // DecodeBlockPixels does; alpha 0 is skipped because of the division.
        if (Premultiplied(DestFormat) && da[i]) {
            uint32_t straight = 0;
            for (unsigned shift = 0; shift < 24; shift += 8) {
                const unsigned c = (((dcol >> shift) & 0xFF) * 255 + da[i] / 2) / da[i];
                straight |= (uint32_t)(c < 255 ? c : 255) << shift;
            }
            dcol = straight;
        }
        const unsigned l = AlphaLevel(sa[i]);
        // The sum has to saturate because a premultiplied source part is not scaled by the table:
        // 200 at alpha 128 over 255 adds 200 + 119 and is limited to 255.
        const uint32_t colour =
            Flags == (GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_RGB)
                ? dcol
                : SaturatingAdd(SourcePart(SourceFormat, sc[i], l), ScaleColour(15 - l, dcol));
        const unsigned alpha = Flags == BLEND_KEEP_ALPHA ? da[i] : sa[i] > da[i] ? sa[i] : da[i];
        px[i] = (uint32_t)alpha << 24 | colour;
    }
    uint32_t words[4];
    unsigned count = 0;
    EncodeWithSettings(DestFormat, px, words, &count);
    StoreWords(d, words, count);
}

// DXT1 over DXT1: transparent source pixels leave the destination's.
template <bool KeepAlpha>
void Dxt1OverDxt1(uint8_t* d, const uint8_t* s) {
    const uint32_t endpoints = Load32(s);
    // Index 3 everywhere in three-colour mode means no visible pixel, so the destination stays bit
    // for bit.
    if (ThreeColour(endpoints) && Load32(s + 4) == 0xFFFFFFFF)
        return;
    // A four-colour source covers every pixel and can be copied whole. When the destination's
    // alpha must survive this is not possible, because the indices hold both.
    if (!KeepAlpha && !ThreeColour(endpoints)) {
        MemCopy(d, s, 8);
        return;
    }
    uint32_t sp[16], dp[16];
    DecodeBlockPixels(GR_FORMAT_DXT1, s, sp);
    DecodeBlockPixels(GR_FORMAT_DXT1, d, dp);
    // DXT1 alpha is either 0 or 255, so a test for nonzero decides and no mixing is needed.
    for (unsigned i = 0; i < 16; ++i)
        if (sp[i] >> 24)
            dp[i] = KeepAlpha ? (sp[i] & 0xFFFFFF) | (dp[i] & 0xFF000000u) : sp[i];
    uint32_t words[4];
    unsigned count = 0;
    EncodeWithSettings(GR_FORMAT_DXT1, dp, words, &count);
    StoreWords(d, words, count);
}

// DXT1 under a block with an alpha half.
template <unsigned SourceFormat, bool KeepAlpha>
void Dxt1UnderBlock(uint8_t* d, const uint8_t* s) {
    // An opaque source may replace the whole block unless the destination's alpha has to be kept
    // and it may contain transparent pixels, which only three-colour mode allows.
    if (AlphaHalfOpaque(SourceFormat, s) && (!KeepAlpha || !ThreeColour(Load32(d)))) {
        MemCopy(d, s + 8, 8);
        return;
    }
    if (AlphaHalfClear(SourceFormat, s))
        return;
    uint32_t sc[16], dp[16];
    unsigned sa[16];
    SplitBlock(SourceFormat, s, sc, sa);
    DecodeBlockPixels(GR_FORMAT_DXT1, d, dp);
    for (unsigned i = 0; i < 16; ++i) {
        const unsigned l = AlphaLevel(sa[i]);
        // The destination's alpha byte is masked off first; SaturatingAdd would assert on it.
        const uint32_t colour =
            SaturatingAdd(SourcePart(SourceFormat, sc[i], l), ScaleColour(15 - l, dp[i] & 0xFFFFFF));
        const unsigned da = dp[i] >> 24;
        // Without KeepAlpha an opaque destination pixel stays opaque, and a transparent one takes
        // the source's alpha.
        const unsigned alpha = KeepAlpha ? da : da == 255 ? 255 : sa[i];
        dp[i] = (uint32_t)alpha << 24 | colour;
    }
    uint32_t words[4];
    unsigned resultCount = 0;
    EncodeWithSettings(GR_FORMAT_DXT1, dp, words, &resultCount);
    // The words array has room for four, but a DXT1 block is two. Storing more would run into the
    // next block.
    if (resultCount != 2) {
        AssertFail("resultCount == 2", __FILE__, __LINE__);
        return;
    }
    StoreWords(d, words, resultCount);
}


// A pair missing here and in the plain table goes through ARGB 8888 in two passes, if both steps
// exist with the flags on the second. The byte sizes in the template arguments must match the
// formats beside them, because the loops step by those alone.
CBltProcEntry s_blockEntries[] = {
    // Decoders into ARGB 8888.
    {ARGB, GR_FORMAT_DXT1, 0, BlockDecoder<GR_FORMAT_DXT1, 4, ToArgb8888>},
    {ARGB, GR_FORMAT_DXT2, 0, BlockDecoder<GR_FORMAT_DXT2, 4, ToArgb8888>},
    {ARGB, GR_FORMAT_DXT3, 0, BlockDecoder<GR_FORMAT_DXT3, 4, ToArgb8888>},
    {ARGB, GR_FORMAT_DXT4, 0, BlockDecoder<GR_FORMAT_DXT4, 4, ToArgb8888>},
    {ARGB, GR_FORMAT_DXT5, 0, BlockDecoder<GR_FORMAT_DXT5, 4, ToArgb8888>},
    {ARGB, GR_FORMAT_DXTA, 0, BlockDecoder<GR_FORMAT_DXTA, 4, ToArgb8888>},
    {ARGB, GR_FORMAT_DXTL, 0, BlockDecoder<GR_FORMAT_DXTL, 4, ToArgb8888>},
    {ARGB, GR_FORMAT_DXTN, 0, BlockDecoder<GR_FORMAT_DXTN, 4, ToArgb8888>},
    // Encoders out of ARGB 8888.
    {GR_FORMAT_DXT1, ARGB, 0, BlockEncoder<GR_FORMAT_DXT1, 4, FromArgb8888>},
    {GR_FORMAT_DXT2, ARGB, 0, BlockEncoder<GR_FORMAT_DXT2, 4, FromArgb8888>},
    {GR_FORMAT_DXT3, ARGB, 0, BlockEncoder<GR_FORMAT_DXT3, 4, FromArgb8888>},
    {GR_FORMAT_DXT4, ARGB, 0, BlockEncoder<GR_FORMAT_DXT4, 4, FromArgb8888>},
    {GR_FORMAT_DXT5, ARGB, 0, BlockEncoder<GR_FORMAT_DXT5, 4, FromArgb8888>},
    {GR_FORMAT_DXTA, ARGB, 0, BlockEncoder<GR_FORMAT_DXTA, 4, FromArgb8888>},
    {GR_FORMAT_DXTL, ARGB, 0, BlockEncoder<GR_FORMAT_DXTL, 4, FromArgb8888>},
    {GR_FORMAT_DXTN, ARGB, 0, BlockEncoder<GR_FORMAT_DXTN, 4, FromArgb8888>},
    // Encodes that keep part of the destination.
    {GR_FORMAT_DXT1, ARGB, GR_BLT_PRESERVE_DEST_ALPHA, Dxt1Preserve<true>},
    {GR_FORMAT_DXT1, ARGB, GR_BLT_PRESERVE_DEST_RGB, Dxt1Preserve<false>},
    {GR_FORMAT_DXT3, ARGB, GR_BLT_PRESERVE_DEST_RGB, BlockEncoder<GR_FORMAT_DXT3, 4, FromArgb8888, true>},
    {GR_FORMAT_DXT5, ARGB, GR_BLT_PRESERVE_DEST_RGB, BlockEncoder<GR_FORMAT_DXT5, 4, FromArgb8888, true>},
    // Direct conversions into plain formats.
    {GR_FORMAT_RGB_565, GR_FORMAT_DXT1, 0, BlockDecoder<GR_FORMAT_DXT1, 2, ToRgb565>},
    {GR_FORMAT_RGB_565, GR_FORMAT_DXTL, 0, BlockDecoder<GR_FORMAT_DXTL, 2, ToRgb565>},
    {GR_FORMAT_L_8, GR_FORMAT_DXT1, 0, BlockDecoder<GR_FORMAT_DXT1, 1, ToL8>},
    {GR_FORMAT_A_8, GR_FORMAT_DXT1, 0, BlockDecoder<GR_FORMAT_DXT1, 1, ToA8>},
    {GR_FORMAT_ARGB_1555, GR_FORMAT_DXT1, 0, BlockDecoder<GR_FORMAT_DXT1, 2, ToArgb1555>},
    {A4444, GR_FORMAT_DXT2, 0, BlockDecoder<GR_FORMAT_DXT2, 2, ToArgb4444>},
    {A4444, GR_FORMAT_DXT3, 0, BlockDecoder<GR_FORMAT_DXT3, 2, ToArgb4444>},
    {A4444, GR_FORMAT_DXT4, 0, BlockDecoder<GR_FORMAT_DXT4, 2, ToArgb4444>},
    {A4444, GR_FORMAT_DXT5, 0, BlockDecoder<GR_FORMAT_DXT5, 2, ToArgb4444>},
    {A4444, GR_FORMAT_DXTA, 0, BlockDecoder<GR_FORMAT_DXTA, 2, ToArgb4444>},
    // Direct conversions between block formats.
    {GR_FORMAT_DXT3, GR_FORMAT_DXT1, 0, BlockPairs<16, 8, Dxt3FromDxt1>},
    {GR_FORMAT_DXT5, GR_FORMAT_DXT1, 0, BlockPairs<16, 8, Dxt5FromDxt1>},
    {GR_FORMAT_DXT1, GR_FORMAT_DXT3, 0, BlockPairs<8, 16, Dxt1FromDxt3>},
    {GR_FORMAT_DXT3, GR_FORMAT_DXT5, 0, BlockPairs<16, 16, Dxt3FromDxt5>},
    {GR_FORMAT_DXT1, GR_FORMAT_DXTL, 0, BlockPairs<8, 16, Dxt1FromDxtl>},
    {GR_FORMAT_DXT5, GR_FORMAT_DXTA, 0, BlockPairs<16, 8, Dxt5FromDxta>},
    {GR_FORMAT_DXT5, A4444, 0, BlockEncoder<GR_FORMAT_DXT5, 2, FromArgb4444>},
    // Alpha transfers.
    {GR_FORMAT_DXT3, GR_FORMAT_DXT3, GR_BLT_PRESERVE_DEST_RGB, BlockPairs<16, 16, AlphaHalfCopy>},
    {GR_FORMAT_DXT5, GR_FORMAT_DXT5, GR_BLT_PRESERVE_DEST_RGB, BlockPairs<16, 16, AlphaHalfCopy>},
    {GR_FORMAT_DXT5, GR_FORMAT_DXTA, GR_BLT_PRESERVE_DEST_RGB, BlockPairs<16, 8, AlphaHalfCopy>},
    {GR_FORMAT_DXT3, GR_FORMAT_DXTA, GR_BLT_PRESERVE_DEST_RGB, BlockPairs<16, 8, Dxt3AlphaFromDxta>},
    {GR_FORMAT_DXT1, GR_FORMAT_DXT1, GR_BLT_PRESERVE_DEST_RGB, BlockPairs<8, 8, Dxt1AlphaFromDxt1>},
    // Blends drawn over decoded destination blocks.
    {GR_FORMAT_DXT1, ARGB, GR_BLT_BLEND, BlockBlend<GR_FORMAT_DXT1, 4, FromArgb8888, false>},
    {GR_FORMAT_DXT2, ARGB, GR_BLT_BLEND, BlockBlend<GR_FORMAT_DXT2, 4, FromArgb8888, false>},
    {GR_FORMAT_DXT3, ARGB, GR_BLT_BLEND, BlockBlend<GR_FORMAT_DXT3, 4, FromArgb8888, false>},
    {GR_FORMAT_DXT4, ARGB, GR_BLT_BLEND, BlockBlend<GR_FORMAT_DXT4, 4, FromArgb8888, false>},
    {GR_FORMAT_DXT5, ARGB, GR_BLT_BLEND, BlockBlend<GR_FORMAT_DXT5, 4, FromArgb8888, false>},
    {GR_FORMAT_DXTA, ARGB, GR_BLT_BLEND, BlockBlend<GR_FORMAT_DXTA, 4, FromArgb8888, false>},
    {GR_FORMAT_DXTL, ARGB, GR_BLT_BLEND, BlockBlend<GR_FORMAT_DXTL, 4, FromArgb8888, false>},
    {GR_FORMAT_DXT1, ARGB, BLEND_KEEP_ALPHA, BlockBlend<GR_FORMAT_DXT1, 4, FromArgb8888, true>},
    {GR_FORMAT_DXT2, ARGB, BLEND_KEEP_ALPHA, BlockBlend<GR_FORMAT_DXT2, 4, FromArgb8888, true>},
    {GR_FORMAT_DXT3, ARGB, BLEND_KEEP_ALPHA, BlockBlend<GR_FORMAT_DXT3, 4, FromArgb8888, true>},
    {GR_FORMAT_DXT4, ARGB, BLEND_KEEP_ALPHA, BlockBlend<GR_FORMAT_DXT4, 4, FromArgb8888, true>},
    {GR_FORMAT_DXT5, ARGB, BLEND_KEEP_ALPHA, BlockBlend<GR_FORMAT_DXT5, 4, FromArgb8888, true>},
    {GR_FORMAT_DXTA, ARGB, BLEND_KEEP_ALPHA, BlockBlend<GR_FORMAT_DXTA, 4, FromArgb8888, true>},
    {GR_FORMAT_DXTL, ARGB, BLEND_KEEP_ALPHA, BlockBlend<GR_FORMAT_DXTL, 4, FromArgb8888, true>},
    {GR_FORMAT_DXT5, A4444, GR_BLT_BLEND, BlockBlend<GR_FORMAT_DXT5, 2, FromArgb4444, false>},
    // Blends between blocks.
    {GR_FORMAT_DXT2, GR_FORMAT_DXT2, GR_BLT_BLEND, BlockPairs<16, 16, BlockOverBlock<GR_FORMAT_DXT2, GR_FORMAT_DXT2, 1>>},
    {GR_FORMAT_DXT3, GR_FORMAT_DXT3, GR_BLT_BLEND, BlockPairs<16, 16, BlockOverBlock<GR_FORMAT_DXT3, GR_FORMAT_DXT3, 1>>},
    {GR_FORMAT_DXT4, GR_FORMAT_DXT4, GR_BLT_BLEND, BlockPairs<16, 16, BlockOverBlock<GR_FORMAT_DXT4, GR_FORMAT_DXT4, 1>>},
    {GR_FORMAT_DXT5, GR_FORMAT_DXT5, GR_BLT_BLEND, BlockPairs<16, 16, BlockOverBlock<GR_FORMAT_DXT5, GR_FORMAT_DXT5, 1>>},
    {GR_FORMAT_DXT3, GR_FORMAT_DXT2, GR_BLT_BLEND, BlockPairs<16, 16, BlockOverBlock<GR_FORMAT_DXT3, GR_FORMAT_DXT2, 1>>},
    {GR_FORMAT_DXT2, GR_FORMAT_DXT2, BLEND_KEEP_ALPHA, BlockPairs<16, 16, BlockOverBlock<GR_FORMAT_DXT2, GR_FORMAT_DXT2, 3>>},
    {GR_FORMAT_DXT3, GR_FORMAT_DXT3, BLEND_KEEP_ALPHA, BlockPairs<16, 16, BlockOverBlock<GR_FORMAT_DXT3, GR_FORMAT_DXT3, 3>>},
    {GR_FORMAT_DXT4, GR_FORMAT_DXT4, BLEND_KEEP_ALPHA, BlockPairs<16, 16, BlockOverBlock<GR_FORMAT_DXT4, GR_FORMAT_DXT4, 3>>},
    {GR_FORMAT_DXT5, GR_FORMAT_DXT5, BLEND_KEEP_ALPHA, BlockPairs<16, 16, BlockOverBlock<GR_FORMAT_DXT5, GR_FORMAT_DXT5, 3>>},
    {GR_FORMAT_DXT3, GR_FORMAT_DXT2, BLEND_KEEP_ALPHA, BlockPairs<16, 16, BlockOverBlock<GR_FORMAT_DXT3, GR_FORMAT_DXT2, 3>>},
    {GR_FORMAT_DXT5, GR_FORMAT_DXT5, GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_RGB,
     BlockPairs<16, 16, BlockOverBlock<GR_FORMAT_DXT5, GR_FORMAT_DXT5, 5>>},
    {GR_FORMAT_DXT1, GR_FORMAT_DXT1, GR_BLT_BLEND, BlockPairs<8, 8, Dxt1OverDxt1<false>>},
    {GR_FORMAT_DXT1, GR_FORMAT_DXT1, BLEND_KEEP_ALPHA, BlockPairs<8, 8, Dxt1OverDxt1<true>>},
    {GR_FORMAT_DXT1, GR_FORMAT_DXT2, GR_BLT_BLEND, BlockPairs<8, 16, Dxt1UnderBlock<GR_FORMAT_DXT2, false>>},
    {GR_FORMAT_DXT1, GR_FORMAT_DXT3, GR_BLT_BLEND, BlockPairs<8, 16, Dxt1UnderBlock<GR_FORMAT_DXT3, false>>},
    {GR_FORMAT_DXT1, GR_FORMAT_DXT5, BLEND_KEEP_ALPHA, BlockPairs<8, 16, Dxt1UnderBlock<GR_FORMAT_DXT5, true>>},
};

} // namespace
