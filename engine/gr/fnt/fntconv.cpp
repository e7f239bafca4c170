// Converters and their registry: see fntconv.h.
#include "engine/gr/fnt/fntconv.h"
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/hashtable.h"
#include "base/rtl/log.h"
#include "engine/gr/fnt/fntcolor.h"

// The effects a converter can be chosen by (the text flags that change
// texels); the others act during layout.
enum : unsigned { FONT_EFFECTS_MASK = 0x7D };

namespace {

struct ConverterKey {
    unsigned bytes;
    unsigned effects;
};

class CConverterKey {
public:
    typedef ConverterKey Lookup;
    bool Equals(const ConverterKey& key) const { return m_bytes == key.bytes && m_effects == key.effects; }
    // Must stay the same formula as KeyHash, or lookups would miss registered converters.
    static unsigned Hash(const ConverterKey& key) { return (key.effects << 2) ^ key.bytes; }
    unsigned KeyHash() const { return (m_effects << 2) ^ m_bytes; }
    unsigned m_bytes;
    unsigned m_effects;
};

struct FontConverter : THashTableNode<FontConverter, CConverterKey> {
    FontConvertProc m_proc;
};

// The table is constructed before Registration's constructor finishes, so it is destroyed after
// s_registration, whose destructor still unlinks entries from it.
THashTable<FontConverter, CConverterKey>& Registry() {
    static THashTable<FontConverter, CConverterKey> s_registry;
    return s_registry;
}

// Only 1, 2 and 4 bytes are specialised; a converter for another size does not compile.
template <unsigned BYTES>
struct Texel;
template <>
struct Texel<1> {
    typedef uint8_t T;
};
template <>
struct Texel<2> {
    typedef uint16_t T;
};
template <>
struct Texel<4> {
    typedef uint32_t T;
};

// Walks the band, writing entry pick(row, column) for every texel.
template <unsigned BYTES, class Pick>
inline void Convert(void* dest, unsigned destPitch, unsigned width, unsigned height, const uint32_t* ramp,
                    Pick pick) {
    typedef typename Texel<BYTES>::T T;
    T* row = static_cast<T*>(dest);
    // The pitch counts texels, not bytes, because row is a T pointer. Ramp entries are truncated
    // to T, so the texel must sit in their low bits.
    for (unsigned r = 0; r < height; ++r, row += destPitch)
        for (unsigned c = 0; c < width; ++c)
            row[c] = (T)ramp[pick(r, c)];
}

// Table index of a blended-over-black table t (1..16) for coverage p.
inline unsigned Blended(unsigned t, unsigned p) {
    // Table t holds shadow step t - 1 of FontRampBuild. The highest index is 256 * 16 + 255 =
    // 4351, the ramp's last entry.
    return 256 * t + p;
}

template <unsigned BYTES>
void ConvertPlain(void* dest, unsigned pitch, const uint8_t* band, unsigned w, unsigned h, const uint32_t* ramp) {
    Convert<BYTES>(dest, pitch, w, h, ramp, [&](unsigned r, unsigned c) { return band[r * w + c]; });
}

// Takes the stronger of a texel and its left neighbour, which widens strokes by one texel to the
// right. Reading the band rather than the output keeps the widening from running on.
template <unsigned BYTES>
void ConvertBold(void* dest, unsigned pitch, const uint8_t* band, unsigned w, unsigned h, const uint32_t* ramp) {
    Convert<BYTES>(dest, pitch, w, h, ramp, [&](unsigned r, unsigned c) {
        unsigned p = band[r * w + c];
        unsigned left = c ? band[r * w + c - 1] : 0;
        return p > left ? p : left;
    });
}

// Flips coverage before the ramp applies, so an empty texel gets the entry for 255.
template <unsigned BYTES>
void ConvertInverse(void* dest, unsigned pitch, const uint8_t* band, unsigned w, unsigned h, const uint32_t* ramp) {
    Convert<BYTES>(dest, pitch, w, h, ramp, [&](unsigned r, unsigned c) { return 255u - band[r * w + c]; });
}

// The coverage sum of the 3 x 3 block, centre included, picks how strong the black behind the
// texel is. An empty texel beside a single full one has s = 255 and uses table 255 / 32 + 1 = 8.
template <unsigned BYTES>
void ConvertOutline(void* dest, unsigned pitch, const uint8_t* band, unsigned w, unsigned h, const uint32_t* ramp) {
    Convert<BYTES>(dest, pitch, w, h, ramp, [&](unsigned r, unsigned c) {
        unsigned s = 0;
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                int rr = (int)r + dr, cc = (int)c + dc;
                // Neighbours outside the band count as empty; the indices are signed so that -1
                // can be tested.
                if (rr >= 0 && cc >= 0 && rr < (int)h && cc < (int)w)
                    s += band[rr * w + cc];
            }
        unsigned p = band[r * w + c];
        // A sum of 511 gives 511 / 32 + 1 = 16, the last table, so larger sums are held there to
        // stay inside the ramp.
        if (s >= 512)
            return Blended(16, p);
        if (s > 1)
            return Blended(s / 32 + 1, p);
        return p;
    });
}

// Reads the upper left neighbour, so the shadow falls down and to the right. Coverage 200 there
// selects table 200 / 16 + 1 = 13, which was built from alpha[192].
template <unsigned BYTES>
void ConvertShadow(void* dest, unsigned pitch, const uint8_t* band, unsigned w, unsigned h, const uint32_t* ramp) {
    Convert<BYTES>(dest, pitch, w, h, ramp, [&](unsigned r, unsigned c) {
        unsigned p = band[r * w + c];
        unsigned n = r && c ? band[(r - 1) * w + c - 1] : 0;
        return n ? Blended(n / 16 + 1, p) : p;
    });
}

template <unsigned BYTES>
void ConvertShadowUpLeft(void* dest, unsigned pitch, const uint8_t* band, unsigned w, unsigned h,
                         const uint32_t* ramp) {
    Convert<BYTES>(dest, pitch, w, h, ramp, [&](unsigned r, unsigned c) {
        unsigned p = band[r * w + c];
        // The last row and column have no lower right neighbour and use the normal table.
        unsigned n = r + 1 < h && c + 1 < w ? band[(r + 1) * w + c + 1] : 0;
        return n ? Blended(n / 16 + 1, p) : p;
    });
}

// Works like ConvertOutline over a 5 x 5 block, with less weight per texel. A sum of 1020 selects
// table 1020 / 192 + 1 = 6, and sums below 12 use the normal table.
template <unsigned BYTES>
void ConvertSoftOutline(void* dest, unsigned pitch, const uint8_t* band, unsigned w, unsigned h,
                        const uint32_t* ramp) {
    Convert<BYTES>(dest, pitch, w, h, ramp, [&](unsigned r, unsigned c) {
        unsigned s = 0;
        for (int dr = -2; dr <= 2; ++dr)
            for (int dc = -2; dc <= 2; ++dc) {
                int rr = (int)r + dr, cc = (int)c + dc;
                if (rr >= 0 && cc >= 0 && rr < (int)h && cc < (int)w)
                    s += band[rr * w + cc];
            }
        unsigned p = band[r * w + c];
        // This means s >= 3072, the first sum for which s / 192 + 1 would reach 17.
        if (s / 12 >= 256)
            return Blended(16, p);
        if (s / 12)
            return Blended(s / 192 + 1, p);
        return p;
    });
}

// Registration in this order; the doubled 4-byte entries are twins of the
// ones before them and are never found first.
FontConverter s_converters[16];

// Its object must stay declared after s_converters: statics in one file are destroyed in reverse
// order, so the entries still exist when they are unlinked.
struct Registration {
    Registration() {
        static const struct {
            unsigned bytes, effects;
            FontConvertProc proc;
        } table[16] = {
            {1, 0, ConvertPlain<1>},          {2, 0, ConvertPlain<2>},         {4, 0, ConvertPlain<4>},
            {4, 0, ConvertPlain<4>},          {2, 0x1, ConvertBold<2>},        {1, 0x4, ConvertInverse<1>},
            {2, 0x4, ConvertInverse<2>},      {4, 0x4, ConvertInverse<4>},     {4, 0x4, ConvertInverse<4>},
            {2, 0x8, ConvertOutline<2>},      {1, 0x10, ConvertShadow<1>},     {2, 0x10, ConvertShadow<2>},
            {4, 0x10, ConvertShadow<4>},      {4, 0x10, ConvertShadow<4>},     {2, 0x20, ConvertShadowUpLeft<2>},
            {2, 0x40, ConvertSoftOutline<2>},
        };
        for (unsigned i = 0; i < 16; ++i) {
            s_converters[i].m_bytes = table[i].bytes;
            s_converters[i].m_effects = table[i].effects;
            s_converters[i].m_proc = table[i].proc;
            Registry().Add(&s_converters[i]);
        }
    }
    ~Registration() {
        for (FontConverter& converter : s_converters)
            converter.Unlink();
    }
} s_registration;

}  // namespace

// Effects must match exactly; flags 0x1 and 0x4 together find nothing.
FontConvertProc FontConverterFind(unsigned bytesPerTexel, unsigned effects) {
    ConverterKey key = {bytesPerTexel, effects};
    FontConverter* converter = Registry().Find(key);
    return converter ? converter->m_proc : nullptr;
}

// Widths and origin are in texels, and the band placed at origin must fit the destination. ramp
// needs all FONT_RAMP_ENTRIES texels, since the shadow and outline converters index past the
// normal table.
bool FontConvert(void* const* destLevels, const Coord2u& origin, unsigned destWidth, uint8_t* const* bandLevels,
                 const Coord2u& bandDims, unsigned levelCount, unsigned effects, const uint32_t* ramp,
                 unsigned bytesPerTexel) {
    if (!(destWidth >= bandDims.x)) {
        AssertFail("destWidth >= bandDims.x", __FILE__, __LINE__);
        return false;
    }
    effects &= FONT_EFFECTS_MASK;
    FontConvertProc proc = FontConverterFind(bytesPerTexel, effects);
    // Bold at 4 bytes, for example, has no entry and is drawn plain. Plain converters exist for 1,
    // 2 and 4 bytes, so the second lookup fails only for other sizes.
    if (!proc) {
        LogMsg(2, "FontConvert(): No converter available for effects 0x%x\n", effects);
        proc = FontConverterFind(bytesPerTexel, 0);
    }
    if (!proc) {
        AssertFail("conv", __FILE__, __LINE__);
        return false;
    }
    for (unsigned i = 0; i < levelCount; ++i) {
        // FontBand fills in level 0 alone, so its higher levels are passed over here.
        if (!destLevels[i] || !bandLevels[i])
            continue;
        // The floor of 1 covers the shorter side, which shifts down to 0 before the longer one
        // does.
        unsigned width = destWidth >> i ? destWidth >> i : 1;
        unsigned bw = bandDims.x >> i ? bandDims.x >> i : 1;
        unsigned bh = bandDims.y >> i ? bandDims.y >> i : 1;
        // Rows are packed width texels apart. Origin (0, 64) on a 256-wide page of 2-byte texels
        // starts at 64 * 256 * 2 = 32768 bytes in level 0 and 32 * 128 * 2 = 8192 in level 1.
        uint8_t* dest = static_cast<uint8_t*>(destLevels[i]) +
                        ((size_t)(origin.y >> i) * width + (origin.x >> i)) * bytesPerTexel;
        proc(dest, width, bandLevels[i], bw, bh, ramp);
    }
    return true;
}
