// Mip-map generation: the filter registry and the level loop.
//
// Each level is made from the one above by a two-to-one reduction in every
// direction that still halves: reduce-both, or reduce-width / reduce-height
// once a side has reached 1.  The filter of each format comes from the mip
// registry, a function-local static so that it exists before the first
// entry of any file registers.
#include "engine/gr/img/imgmip.h"
#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/gr/img/imgdxt.h"
#include <string.h>

namespace {

// Entries are linked into the table themselves and keyed by format number. The table holds
// pointers to the static filter objects below and makes no copies of them.
typedef THashTable<ImgMipEntry, THashKeyVal<unsigned>> ImgMipTable;

// The static is built inside the constructor of the first entry to register, so its construction
// ends before that entry's does. Statics are destroyed in reverse order, so the table outlives the
// entries that registered with it while being built, and their destructors can still unlink.
ImgMipTable& MipTable() {
    static ImgMipTable s_mipTable;
    return s_mipTable;
}

} // namespace

// Takes the entry out of the table's links before its memory goes, so that a later lookup cannot
// walk into a destroyed filter.
ImgMipEntry::~ImgMipEntry() {
    Unlink();
}

// Called from the filters' constructors. The key has to be set before Add, because Find compares
// it. The format number serves as both hash and key.
void ImgMipRegisterEntry(ImgMipEntry* entry, unsigned format) {
    entry->m_format = format;
    entry->SetValue(format);
    MipTable().Add(entry, format);
}

// Null when no filter is registered for the format; ImgMipGenerate tests for that before it starts
// its loop.
const ImgMipEntry* ImgMipFindEntry(unsigned format) {
    return MipTable().Find(format, format);
}

// Fills levels levelsProvided to levelsRequested - 1 of levelTable, reading each from the level
// before it, so the provided levels must already hold pixels and every requested level must have
// memory. A null pitches means tightly packed rows; otherwise it needs an entry for each requested
// level. When both counts are equal nothing is written. A failed check inside the loop returns
// with the levels made so far left in place.
void ImgMipGenerate(void* const* levelTable, unsigned format, const Coord2u& dims, const unsigned* pitches,
                    unsigned levelsProvided, unsigned levelsRequested) {
    if (ImgFmtClassify(format) & IMG_FMT_PALETTED) {
        AssertFail("!(ImgFmtClassify(format) & IMG_FMT_PALETTED)", __FILE__, __LINE__);
        return;
    }
    if (!levelsProvided) {
        AssertFail("levelsProvided", __FILE__, __LINE__);
        return;
    }
    if (!(levelsProvided <= levelsRequested)) {
        AssertFail("levelsProvided <= levelsRequested", __FILE__, __LINE__);
        return;
    }
    const ImgMipEntry* shrink = ImgMipFindEntry(format);
    if (!shrink) {
        AssertFail("shrink", __FILE__, __LINE__);
        return;
    }
    // Works out the size of the last provided level, each side stopping at 1. For 16 x 4 with two
    // levels provided, shift is 1 and the size is 8 x 2. The test against 32 avoids a shift by the
    // full width of the type, which C++ leaves undefined.
    unsigned shift = levelsProvided - 1;
    Coord2u prevDims = {shift < 32 && dims.x >> shift ? dims.x >> shift : 1,
                        shift < 32 && dims.y >> shift ? dims.y >> shift : 1};
    // A pitch of 0 tells the filter to work out the packed pitch from the dimensions itself.
    unsigned sourcePitch = pitches ? pitches[levelsProvided - 1] : 0;
    for (unsigned level = levelsProvided; level < levelsRequested; ++level) {
        // The filters read exactly two source pixels per halved direction, so an odd side other
        // than 1 has no exact half. A 12 x 12 image gives 6 x 6 and 3 x 3, then stops here.
        if (!((prevDims.x == 1) || !(prevDims.x & 1))) {
            AssertFail("(prevDims.x == 1) || !(prevDims.x & 1)", __FILE__, __LINE__);
            return;
        }
        if (!((prevDims.y == 1) || !(prevDims.y & 1))) {
            AssertFail("(prevDims.y == 1) || !(prevDims.y & 1)", __FILE__, __LINE__);
            return;
        }
        Coord2u nextDims = {prevDims.x / 2 ? prevDims.x / 2 : 1, prevDims.y / 2 ? prevDims.y / 2 : 1};
        unsigned destPitch = pitches ? pitches[level] : 0;
        // Continuing 16 x 4 from its 8 x 2 level: 4 x 1 comes from ReduceBoth, then 2 x 1 and 1 x
        // 1 from ReduceWidth, because the height no longer shrinks.
        if (nextDims.x < prevDims.x) {
            if (nextDims.y < prevDims.y)
                shrink->ReduceBoth(levelTable[level], destPitch, nextDims, levelTable[level - 1], sourcePitch);
            else
                shrink->ReduceWidth(levelTable[level], destPitch, nextDims, levelTable[level - 1], sourcePitch);
        } else {
            // Neither side shrinks once the level above is 1 x 1, so asking for more levels than
            // the full chain ends here. For 16 x 4 that is a sixth level.
            if (!(prevDims.y > nextDims.y)) {
                AssertFail("prevDims.y > nextDims.y", __FILE__, __LINE__);
                return;
            }
            shrink->ReduceHeight(levelTable[level], destPitch, nextDims, levelTable[level - 1], sourcePitch);
        }
        prevDims = nextDims;
        sourcePitch = destPitch;
    }
}

// ---- filters ------------------------------------------------------------------
namespace {

enum MipRule : unsigned {
    MIP_AVERAGE,   // rounded average of every field
    MIP_WEIGHTED,  // colour fields weighted by the alpha field
    MIP_ONE_BIT,   // count of opaque pixels
};

// Position and width of one field within a pixel value, counted from the lowest bit. A width of 0
// marks a field the format lacks: it reads as 0 and writes nothing.
struct MipField {
    unsigned shift, bits;
};

// A pixel split into its colour fields and its alpha field.
struct MipPixel {
    unsigned c[3];
    unsigned a;
};

// Combines n pixels (2 or 4) by the rule.  colours is the number of colour
// fields; alphaMax is the value of an opaque pixel for the one-bit rule.
MipPixel MipCombine(const MipPixel* p, unsigned n, unsigned colours, bool hasAlpha, MipRule rule,
                    unsigned alphaMax) {
    // The colours from the count upwards stay 0, so a format with one colour field gets a fully
    // defined pixel back.
    MipPixel out = {{0, 0, 0}, 0};
    bool alike = true;
    for (unsigned i = 1; i < n; ++i)
        if (p[i].a != p[0].a)
            alike = false;
    // Equal alphas give every pixel the same weight, so the plain average serves for the other
    // rules too. This also takes the case where every alpha is 0, which would otherwise make the
    // weighted rule divide by zero.
    if (rule == MIP_AVERAGE || !hasAlpha || alike) {
        for (unsigned k = 0; k < colours; ++k) {
            unsigned sum = 0;
            for (unsigned i = 0; i < n; ++i)
                sum += p[i].c[k];
            // Adding n / 2 rounds to nearest, with halves going up: 10 and 11 give (21 + 1) / 2 =
            // 11.
            out.c[k] = (sum + n / 2) / n;
        }
        if (rule == MIP_AVERAGE) {
            unsigned sum = 0;
            for (unsigned i = 0; i < n; ++i)
                sum += p[i].a;
            out.a = (sum + n / 2) / n;
        } else {
            out.a = p[0].a;
        }
        return out;
    }
    if (rule == MIP_WEIGHTED) {
        unsigned total = 0;
        for (unsigned i = 0; i < n; ++i)
            total += p[i].a;
        if (!total) {
            AssertFail("a", __FILE__, __LINE__);
            return out;
        }
        for (unsigned k = 0; k < colours; ++k) {
            unsigned sum = 0;
            for (unsigned i = 0; i < n; ++i)
                sum += p[i].c[k] * p[i].a;
            // Truncates, unlike the plain average. Colour 200 at alpha 255 with colour 100 at
            // alpha 85 gives 59500 / 340 = 175, and alpha 340 / 2 = 170. A pixel of alpha 0 adds
            // nothing, so its hidden colour does not bleed into the smaller level.
            out.c[k] = sum / total;
        }
        out.a = total / n;
        return out;
    }
    // One bit: the pixels differ, so some are opaque and some are not.
    if (n == 2)
        return p[0].a ? p[0] : p[1];
    // Only groups of four get here, with one to three opaque pixels, so the division below never
    // meets a zero count.
    unsigned opaque = 0;
    for (unsigned i = 0; i < n; ++i)
        if (p[i].a)
            ++opaque;
    for (unsigned k = 0; k < colours; ++k) {
        unsigned sum = 0;
        for (unsigned i = 0; i < n; ++i)
            if (p[i].a)
                sum += p[i].c[k];
        out.c[k] = sum / opaque;
    }
    // Half or more opaque makes the result opaque. With one opaque pixel of four the alpha is 0,
    // though the colour is still that pixel's.
    out.a = opaque >= 2 ? alphaMax : 0;
    return out;
}

// Filters of the plain formats: pixels of 1 to 4 little-endian bytes split
// into up to three colour fields and an alpha field.
class MipPlain : public ImgMipEntry {
public:
    // The field descriptions are copied, so the arrays passed in need not outlive the call. fields
    // must hold at least colours entries, and a null alpha means the format has no alpha field.
    // Registration comes last, when the members are filled in.
    MipPlain(unsigned format, MipRule rule, unsigned bytes, unsigned colours, const MipField* fields,
             const MipField* alpha)
        : m_rule(rule), m_bytes(bytes), m_colours(colours), m_hasAlpha(alpha != nullptr) {
        for (unsigned k = 0; k < 3; ++k)
            m_fields[k] = k < colours ? fields[k] : MipField{0, 0};
        m_alpha = alpha ? *alpha : MipField{0, 0};
        ImgMipRegisterEntry(this, format);
    }

    void ReduceBoth(void* dest, unsigned destPitch, const Coord2u& destDims, const void* source,
                    unsigned sourcePitch) const override {
        Reduce(dest, destPitch, destDims, source, sourcePitch, 2, 2);
    }
    void ReduceWidth(void* dest, unsigned destPitch, const Coord2u& destDims, const void* source,
                     unsigned sourcePitch) const override {
        Reduce(dest, destPitch, destDims, source, sourcePitch, 2, 1);
    }
    void ReduceHeight(void* dest, unsigned destPitch, const Coord2u& destDims, const void* source,
                      unsigned sourcePitch) const override {
        Reduce(dest, destPitch, destDims, source, sourcePitch, 1, 2);
    }

private:
    // Builds the value byte by byte, so it needs no alignment and reads no byte beyond a 3-byte
    // pixel.
    uint32_t Load(const uint8_t* p) const {
        uint32_t v = 0;
        for (unsigned i = 0; i < m_bytes; ++i)
            v |= (uint32_t)p[i] << (8 * i);
        return v;
    }
    void Store(uint8_t* p, uint32_t v) const {
        for (unsigned i = 0; i < m_bytes; ++i)
            p[i] = (uint8_t)(v >> (8 * i));
    }
    static unsigned Get(uint32_t v, const MipField& f) { return f.bits ? (v >> f.shift) & ((1u << f.bits) - 1) : 0; }
    // Does not mask, so the value must already fit its field. An average cannot exceed its largest
    // input, and the one-bit rule writes at most alphaMax.
    static uint32_t Put(unsigned value, const MipField& f) { return f.bits ? (uint32_t)value << f.shift : 0; }

    // Shared body of the three reductions: stepX and stepY are 1 or 2 and say how many source
    // pixels each destination pixel covers in that direction. Source and destination must not
    // overlap.
    void Reduce(void* dest, unsigned destPitch, const Coord2u& destDims, const void* source, unsigned sourcePitch,
                unsigned stepX, unsigned stepY) const {
        // The source width follows from the destination because the caller only halves even sides;
        // a side that stays at 1 has step 1.
        const size_t sourceWidth = (size_t)destDims.x * stepX;
        if (!destPitch)
            destPitch = destDims.x * m_bytes;
        if (!sourcePitch)
            sourcePitch = (unsigned)(sourceWidth * m_bytes);
        const unsigned alphaMax = m_alpha.bits ? (1u << m_alpha.bits) - 1 : 0;
        for (unsigned y = 0; y < destDims.y; ++y) {
            uint8_t* out = static_cast<uint8_t*>(dest) + (size_t)y * destPitch;
            const uint8_t* row0 = static_cast<const uint8_t*>(source) + (size_t)y * stepY * sourcePitch;
            // With stepY 1 the second row is never read; pointing it at the first keeps the
            // pointer inside the level.
            const uint8_t* row1 = stepY == 2 ? row0 + sourcePitch : row0;
            for (unsigned x = 0; x < destDims.x; ++x) {
                MipPixel p[4];
                unsigned n = 0;
                const uint8_t* rows[2] = {row0, row1};
                for (unsigned j = 0; j < stepY; ++j)
                    for (unsigned i = 0; i < stepX; ++i) {
                        const uint32_t v = Load(rows[j] + ((size_t)x * stepX + i) * m_bytes);
                        for (unsigned k = 0; k < 3; ++k)
                            p[n].c[k] = Get(v, m_fields[k]);
                        p[n].a = Get(v, m_alpha);
                        ++n;
                    }
                const MipPixel r = MipCombine(p, n, m_colours, m_hasAlpha, m_rule, alphaMax);
                // The value is built from the listed fields alone, so bits outside them come out
                // as 0, such as the top bit of an RGB_555 pixel.
                uint32_t v = Put(r.a, m_alpha);
                for (unsigned k = 0; k < m_colours; ++k)
                    v |= Put(r.c[k], m_fields[k]);
                Store(out + (size_t)x * m_bytes, v);
            }
        }
    }

    MipRule m_rule;
    unsigned m_bytes;
    unsigned m_colours;
    bool m_hasAlpha;
    MipField m_fields[3];
    MipField m_alpha;
};

const MipField s_bgr8[3] = {{0, 8}, {8, 8}, {16, 8}};
const MipField s_alpha8 = {24, 8};
const MipField s_bgr4[3] = {{0, 4}, {4, 4}, {8, 4}};
const MipField s_alpha4 = {12, 4};
const MipField s_bgr5[3] = {{0, 5}, {5, 5}, {10, 5}};
const MipField s_alpha1 = {15, 1};
const MipField s_bgr565[3] = {{0, 5}, {5, 6}, {11, 5}};
const MipField s_byte[1] = {{0, 8}};
const MipField s_high8 = {8, 8};
const MipField s_nibble[1] = {{0, 4}};
const MipField s_high4 = {4, 4};

const MipPlain s_mipArgb8888(GR_FORMAT_ARGB_8888, MIP_WEIGHTED, 4, 3, s_bgr8, &s_alpha8);
const MipPlain s_mipXrgb8888(GR_FORMAT_XRGB_8888, MIP_WEIGHTED, 4, 3, s_bgr8, &s_alpha8);
const MipPlain s_mipArgb4444(GR_FORMAT_ARGB_4444, MIP_WEIGHTED, 2, 3, s_bgr4, &s_alpha4);
const MipPlain s_mipArgb1555(GR_FORMAT_ARGB_1555, MIP_ONE_BIT, 2, 3, s_bgr5, &s_alpha1);
const MipPlain s_mipRgb888(GR_FORMAT_RGB_888, MIP_AVERAGE, 3, 3, s_bgr8, nullptr);
const MipPlain s_mipRgb565(GR_FORMAT_RGB_565, MIP_AVERAGE, 2, 3, s_bgr565, nullptr);
const MipPlain s_mipRgb555(GR_FORMAT_RGB_555, MIP_AVERAGE, 2, 3, s_bgr5, nullptr);
const MipPlain s_mipAl88(GR_FORMAT_AL_88, MIP_WEIGHTED, 2, 1, s_byte, &s_high8);
const MipPlain s_mipAl44(GR_FORMAT_AL_44, MIP_WEIGHTED, 1, 1, s_nibble, &s_high4);
const MipPlain s_mipAl8(GR_FORMAT_AL_8, MIP_AVERAGE, 1, 1, s_byte, nullptr);
const MipPlain s_mipL8(GR_FORMAT_L_8, MIP_AVERAGE, 1, 1, s_byte, nullptr);
// The single byte goes through the colour slot here too, so it gets the rounded average and needs
// no alpha field.
const MipPlain s_mipA8(GR_FORMAT_A_8, MIP_AVERAGE, 1, 1, s_byte, nullptr);

// Filters of the block formats: the source blocks covering a destination
// block are decoded, combined pixel by pixel and the result encoded again.
class MipBlock : public ImgMipEntry {
public:
    MipBlock(unsigned format, MipRule rule, unsigned decodeEnc, unsigned decodeTransform, unsigned encodeEnc,
             unsigned encodeTransform, bool premultiplied)
        : m_rule(rule), m_decodeEnc(decodeEnc), m_decodeTransform(decodeTransform), m_encodeEnc(encodeEnc),
          m_encodeTransform(encodeTransform), m_premultiplied(premultiplied),
          m_blockBytes(ImgFmtGetBitsPerPixel(format) * 2) {
        ImgMipRegisterEntry(this, format);
    }

    void ReduceBoth(void* dest, unsigned destPitch, const Coord2u& destDims, const void* source,
                    unsigned sourcePitch) const override {
        Reduce(dest, destPitch, destDims, source, sourcePitch, 2, 2);
    }
    void ReduceWidth(void* dest, unsigned destPitch, const Coord2u& destDims, const void* source,
                     unsigned sourcePitch) const override {
        Reduce(dest, destPitch, destDims, source, sourcePitch, 2, 1);
    }
    void ReduceHeight(void* dest, unsigned destPitch, const Coord2u& destDims, const void* source,
                      unsigned sourcePitch) const override {
        Reduce(dest, destPitch, destDims, source, sourcePitch, 1, 2);
    }

private:
    // Splits decoded ARGB pixels into the fields the rule combines.
    MipPixel Split(uint32_t v) const {
        MipPixel p;
        p.c[0] = v & 0xFF;
        p.c[1] = (v >> 8) & 0xFF;
        p.c[2] = (v >> 16) & 0xFF;
        p.a = v >> 24;
        return p;
    }

    void Reduce(void* dest, unsigned destPitch, const Coord2u& destDims, const void* source, unsigned sourcePitch,
                unsigned stepX, unsigned stepY) const {
        // Block counts round up: a level narrower than a block still has one.
        const unsigned destBlocksX = (destDims.x + 3) / 4, destBlocksY = (destDims.y + 3) / 4;
        // A destination 6 pixels wide has 2 blocks and its 12-pixel source has 3, so the last
        // destination block finds only one source block in that direction.
        const unsigned sourceBlocksX = (destDims.x * stepX + 3) / 4, sourceBlocksY = (destDims.y * stepY + 3) / 4;
        if (!destPitch)
            destPitch = destBlocksX * m_blockBytes;
        if (!sourcePitch)
            sourcePitch = sourceBlocksX * m_blockBytes;
        for (unsigned by = 0; by < destBlocksY; ++by) {
            for (unsigned bx = 0; bx < destBlocksX; ++bx) {
                // Up to 8 x 8 source pixels, row by row.
                uint32_t pixels[8][8];
                // Declared outside the loops below so that a block is still there to repeat. The
                // first source block of each group lies inside the level, so real pixels are
                // decoded before any repeat.
                uint32_t decoded[16] = {0};
                for (unsigned j = 0; j < stepY; ++j)
                    for (unsigned i = 0; i < stepX; ++i) {
                        const unsigned sx = bx * stepX + i, sy = by * stepY + j;
                        // A block outside the level repeats the one read before it.
                        if (sx < sourceBlocksX && sy < sourceBlocksY) {
                            const uint8_t* block = static_cast<const uint8_t*>(source) + (size_t)sy * sourcePitch +
                                                   (size_t)sx * m_blockBytes;
                            ImgDxtDecodeBlock(decoded, block, m_decodeEnc, m_decodeTransform);
                            if (m_premultiplied)
                                Unpremultiply(decoded);
                        }
                        // Places the 4 x 4 block at its quarter of the square: pixel 6 of the
                        // block with i = 1, j = 0 goes to row 1, column 6.
                        for (unsigned p = 0; p < 16; ++p)
                            pixels[4 * j + p / 4][4 * i + p % 4] = decoded[p];
                    }
                uint32_t result[16];
                // All 16 pixels are produced even when the level is smaller than a block, because
                // a block is encoded whole. Those outside the level are filler.
                for (unsigned p = 0; p < 16; ++p) {
                    const unsigned x = p % 4, y = p / 4;
                    MipPixel group[4];
                    unsigned n = 0;
                    for (unsigned j = 0; j < stepY; ++j)
                        for (unsigned i = 0; i < stepX; ++i)
                            group[n++] = Split(pixels[y * stepY + j][x * stepX + i]);
                    // Decoded pixels carry 8-bit alpha whatever the block format, so opaque is 255
                    // here, even for the one-bit rule.
                    const MipPixel r = MipCombine(group, n, 3, true, m_rule, 255);
                    result[p] = (uint32_t)r.a << 24 | r.c[2] << 16 | r.c[1] << 8 | r.c[0];
                }
                uint32_t words[4];
                unsigned count = 0;
                ImgDxtEncodeBlock(words, &count, result, m_encodeEnc, m_encodeTransform);
                // Copies as many words as the encoder reports, so one path serves both block
                // sizes. destPitch spans a row of blocks, not a row of pixels.
                memcpy(static_cast<uint8_t*>(dest) + (size_t)by * destPitch + (size_t)bx * m_blockBytes, words,
                       count * sizeof(uint32_t));
            }
        }
    }

    // Premultiplied colour back to straight colour, truncating.
    static void Unpremultiply(uint32_t* pixels) {
        // Alpha 0 is skipped to avoid dividing by zero, and that pixel keeps its value. At alpha
        // 128 a stored 64 becomes 16320 / 128 = 127. A stored 200 would give 398 and is held at
        // 255, since lossy blocks can hold colour above alpha.
        for (unsigned p = 0; p < 16; ++p) {
            const unsigned a = pixels[p] >> 24;
            if (!a)
                continue;
            uint32_t v = pixels[p] & 0xFF000000u;
            for (unsigned shift = 0; shift < 24; shift += 8) {
                const unsigned c = 255 * ((pixels[p] >> shift) & 0xFF) / a;
                v |= (uint32_t)(c < 255 ? c : 255) << shift;
            }
            pixels[p] = v;
        }
    }

    MipRule m_rule;
    unsigned m_decodeEnc, m_decodeTransform, m_encodeEnc, m_encodeTransform;
    bool m_premultiplied;
    unsigned m_blockBytes;
};

const MipBlock s_mipDxt1(GR_FORMAT_DXT1, MIP_ONE_BIT, DXT_ALPHA_1BIT, DXT_TRANSFORM_NONE, DXT_ALPHA_1BIT,
                         DXT_TRANSFORM_NONE, false);
// Colours are made straight after decoding because the weighted rule multiplies by alpha itself;
// premultiplied input would be weighted twice. The encoder is then asked to premultiply again.
// DXT4 below works the same way.
const MipBlock s_mipDxt2(GR_FORMAT_DXT2, MIP_WEIGHTED, DXT_ALPHA_EXPLICIT, DXT_TRANSFORM_NONE, DXT_ALPHA_EXPLICIT,
                         DXT_TRANSFORM_PREMULTIPLY, true);
const MipBlock s_mipDxt3(GR_FORMAT_DXT3, MIP_WEIGHTED, DXT_ALPHA_EXPLICIT, DXT_TRANSFORM_NONE, DXT_ALPHA_EXPLICIT,
                         DXT_TRANSFORM_NONE, false);
const MipBlock s_mipDxt4(GR_FORMAT_DXT4, MIP_WEIGHTED, DXT_ALPHA_INTERPOLATED, DXT_TRANSFORM_NONE,
                         DXT_ALPHA_INTERPOLATED, DXT_TRANSFORM_PREMULTIPLY, true);
const MipBlock s_mipDxt5(GR_FORMAT_DXT5, MIP_WEIGHTED, DXT_ALPHA_INTERPOLATED, DXT_TRANSFORM_NONE,
                         DXT_ALPHA_INTERPOLATED, DXT_TRANSFORM_NONE, false);
// MIP_AVERAGE takes alpha as a field of its own, averaged with rounding and never used as a
// weight.
const MipBlock s_mipDxta(GR_FORMAT_DXTA, MIP_AVERAGE, DXT_ALPHA_INTERPOLATED, DXT_TRANSFORM_ALPHA_ONLY,
                         DXT_ALPHA_INTERPOLATED, DXT_TRANSFORM_ALPHA_ONLY, false);
const MipBlock s_mipDxtl(GR_FORMAT_DXTL, MIP_AVERAGE, DXT_ALPHA_INTERPOLATED, DXT_TRANSFORM_NONE,
                         DXT_ALPHA_INTERPOLATED, DXT_TRANSFORM_NONE, false);

} // namespace
