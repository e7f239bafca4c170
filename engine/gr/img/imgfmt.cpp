// Pixel format tables and the queries built on them.
//
// Every image of the system is described by one of GR_FORMATS formats; the
// tables here (class bits, bits per pixel, alpha depth, channel layout,
// display name) are constant data consulted by the whole image library and
// the renderer.  Channels widen and narrow through the precision table.
#include "engine/gr/img/imgfmt.h"
#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/gr/img/imgprec.h"

namespace {

// Answers questions about pixel formats from one constant table and converts single packed pixels
// between formats. The format number is the direct index into the table, so the queries check it
// first and then read one field of its row. Channel masks are not stored but built by stacking the
// row's bit counts from the lowest bit up, and the reverse lookup rebuilds them for each
// candidate. Colour conversion walks the same bit counts twice, widening to 8 bits per channel on
// the way in and narrowing on the way out.
struct FormatInfo {
    const wchar_t* name;
    // A combination of IMG_FMT_ bits. 0x72 of ARGB 1555, for example, is packed colour 0x2, colour
    // 0x10, alpha 0x20 and 1-bit alpha 0x40.
    unsigned flags;
    // Bits per pixel even for the block formats: DXT1's 4 bits over a block of 16 pixels make 8
    // bytes.
    unsigned bits;
    unsigned alphaBits;
    unsigned char channels[4];        // blue, green, red, alpha bit counts
};

// The rows must stay in the order of the GR_FORMAT_ values, because nothing but the position ties
// a row to its format.
const FormatInfo s_formats[GR_FORMATS] = {
    {L"ARGB 8888", 0xB2, 32, 8, {8, 8, 8, 8}},
    {L"XRGB 8888", 0x12, 32, 8, {8, 8, 8, 0}},
    {L"ARGB 4444", 0xB2, 16, 4, {4, 4, 4, 4}},
    {L"ARGB 1555", 0x72, 16, 1, {5, 5, 5, 1}},
    {L"RGB 888", 0x12, 24, 0, {8, 8, 8, 0}},
    {L"RGB 565", 0x12, 16, 0, {5, 6, 5, 0}},
    {L"RGB 555", 0x12, 16, 0, {5, 5, 5, 0}},
    {L"R 32F", 0x100, 32, 0, {0, 0, 32, 0}},
    {L"AL 88", 0x1A4, 16, 8, {0, 0, 8, 8}},
    {L"AL 44", 0x1A4, 8, 4, {0, 0, 4, 4}},
    {L"AL 8", 0x1A4, 8, 8, {0, 0, 8, 0}},
    {L"L 8", 0x104, 8, 0, {0, 0, 8, 0}},
    {L"A 8", 0xA2, 8, 8, {0, 0, 0, 8}},
    {L"P 8", 0x78, 8, 1, {0, 0, 0, 0}},
    {L"VU 88", 0x400, 16, 0, {0, 0, 0, 0}},
    {L"DXT1", 0x71, 4, 1, {0, 0, 0, 0}},
    {L"DXT2", 0xB1, 8, 4, {0, 0, 0, 0}},
    {L"DXT3", 0xB1, 8, 4, {0, 0, 0, 0}},
    {L"DXT4", 0xB1, 8, 4, {0, 0, 0, 0}},
    {L"DXT5", 0xB1, 8, 4, {0, 0, 0, 0}},
    {L"DXTA", 0xA1, 4, 4, {0, 0, 0, 0}},
    {L"DXTL", 0x11, 8, 0, {0, 0, 0, 0}},
    {L"DXTN", 0x201, 8, 0, {0, 0, 0, 0}},
};

// Callers index the table only after this returned true. GR_FORMATS itself, which stands for no
// format, is refused.
bool FmtCheckFormat(unsigned format) {
    if (!((int)format < (int)GR_FORMATS)) {
        AssertFail("format < GR_FORMATS", __FILE__, __LINE__);
        return false;
    }
    return true;
}

// Widens a 1-, 4-, 5-, 6- or 8-bit channel value to 8 bits.
unsigned Widen(unsigned value, unsigned bits) {
    switch (bits) {
        // A single bit has just two results, 0 or 255, so it needs no precision table.
        case 1: return value ? 255 : 0;
        case 4: return EQ_UP(8, 4, value);
        case 5: return EQ_UP(8, 5, value);
        case 6: return EQ_UP(8, 6, value);
        default: return value & 0xFF;
    }
}

// Narrows an 8-bit channel value to 1, 4, 5, 6 or 8 bits.
unsigned Narrow(unsigned value, unsigned bits) {
    switch (bits) {
        // The threshold splits the range in half: 127 gives 0 and 128 gives 1.
        case 1: return value >= 128 ? 1 : 0;
        case 4: return EQ_DN(4, 8, value);
        case 5: return EQ_DN(5, 8, value);
        case 6: return EQ_DN(6, 8, value);
        default: return value & 0xFF;
    }
}

} // namespace

unsigned ImgFmtClassify(unsigned format) {
    return FmtCheckFormat(format) ? s_formats[format].flags : 0;
}

unsigned ImgFmtGetBitsPerPixel(unsigned format) {
    return FmtCheckFormat(format) ? s_formats[format].bits : 0;
}

unsigned ImgFmtGetAlphaBits(unsigned format) {
    return FmtCheckFormat(format) ? s_formats[format].alphaBits : 0;
}

Coord2u ImgFmtGetBlockSize(unsigned format) {
    if (FmtCheckFormat(format) && (s_formats[format].flags & IMG_FMT_COMPRESSED))
        return Coord2u{4, 4};
    return Coord2u{1, 1};
}

const wchar_t* ImgFmtGetName(unsigned format) {
    return FmtCheckFormat(format) ? s_formats[format].name : nullptr;
}

// Places the channels one above the other from bit 0. RGB 565 has counts 5, 6, 5, 0 and so gives
// blue 0x1F, green 0x7E0, red 0xF800 and alpha 0.
ImgFmtMasks ImgFmtGetMasks(unsigned format) {
    ImgFmtMasks masks = {0, 0, 0, 0};
    if (!FmtCheckFormat(format))
        return masks;
    // One byte serves as both luminance and alpha here, so the two masks overlap, which stacked
    // bit counts cannot express.
    if (format == GR_FORMAT_AL_8)
        return ImgFmtMasks{0, 0, 0xFF, 0xFF};
    // The table row holds no channel counts for this format; its masks exist only here.
    if (format == GR_FORMAT_VU_88)
        return ImgFmtMasks{0, 0xFF00, 0xFF, 0};
    const unsigned char* c = s_formats[format].channels;
    uint32_t* out[4] = {&masks.blue, &masks.green, &masks.red, &masks.alpha};
    unsigned shift = 0;
    for (unsigned i = 0; i < 4; ++i) {
        // Shifting a 32-bit value by 32 is undefined, so the 32-bit red of R 32F takes its mask
        // directly, and the alpha after it, at shift 32, gets 0.
        uint32_t ones = c[i] >= 32 ? 0xFFFFFFFFu : (1u << c[i]) - 1;
        *out[i] = shift >= 32 ? 0 : ones << shift;
        shift += c[i];
    }
    return masks;
}

// Scans in format order, so of two formats with equal masks the lower number is returned: XRGB
// 8888 and RGB 888 have the same masks, and the answer is XRGB 8888.
unsigned ImgFmtFromMasks(const ImgFmtMasks& masks, unsigned luminance) {
    unsigned wanted = luminance ? IMG_FMT_PACKED_LUMINANCE : IMG_FMT_PACKED_COLOR;
    for (unsigned format = 0; format < GR_FORMATS; ++format) {
        if (!(s_formats[format].flags & wanted))
            continue;
        ImgFmtMasks m = ImgFmtGetMasks(format);
        if (m.blue == masks.blue && m.green == masks.green && m.red == masks.red && m.alpha == masks.alpha)
            return format;
    }
    return GR_FORMATS;
}

uint32_t ImgFmtConvertColor(unsigned destFormat, unsigned sourceFormat, uint32_t value) {
    const unsigned packed = IMG_FMT_PACKED_COLOR | IMG_FMT_PACKED_LUMINANCE;
    if (!((int)destFormat < (int)GR_FORMATS)) {
        AssertFail("destFormat < GR_FORMATS", __FILE__, __LINE__);
        return 0;
    }
    if (!((int)sourceFormat < (int)GR_FORMATS)) {
        AssertFail("sourceFormat < GR_FORMATS", __FILE__, __LINE__);
        return 0;
    }
    // Block, palette, float and VU formats carry neither packed bit and stop here. The channels
    // that remain are at most 8 bits wide, which keeps the shifts below in range.
    if (!(s_formats[destFormat].flags & packed)) {
        AssertFail("s_flags[destFormat] & (IMG_FMT_PACKED_COLOR | IMG_FMT_PACKED_LUMINANCE)", __FILE__, __LINE__);
        return 0;
    }
    if (!(s_formats[sourceFormat].flags & packed)) {
        AssertFail("s_flags[sourceFormat] & (IMG_FMT_PACKED_COLOR | IMG_FMT_PACKED_LUMINANCE)", __FILE__, __LINE__);
        return 0;
    }

    // Decode into 8-bit blue, green, red, alpha.
    unsigned ch[4];
    const unsigned char* sc = s_formats[sourceFormat].channels;
    unsigned shift = 0;
    for (unsigned i = 0; i < 4; ++i) {
        unsigned bits = sc[i];
        unsigned raw = bits ? (value >> shift) & ((1u << bits) - 1) : 0;
        // A channel the source lacks reads as 255: missing alpha becomes opaque, and A 8 decodes
        // as white with its own alpha.
        ch[i] = bits ? Widen(raw, bits) : 255;
        shift += bits;
    }
    // The table lists this byte as red alone, so its second role as alpha has to be restored by
    // hand.
    if (sourceFormat == GR_FORMAT_AL_8)
        ch[0] = ch[1] = ch[3] = ch[2];

    bool destLum = (s_formats[destFormat].flags & IMG_FMT_PACKED_LUMINANCE) != 0;
    bool sourceLum = (s_formats[sourceFormat].flags & IMG_FMT_PACKED_LUMINANCE) != 0;
    if (destLum && !sourceLum) {
        // The three channels weigh the same: red 90, green 60 and blue 30 give 60.
        unsigned lum = (ch[2] + ch[1] + ch[0]) / 3;
        ch[0] = ch[1] = ch[2] = lum;
    } else if (sourceLum && !destLum) {
        // Luminance travels in the red slot, so it is spread to green and blue to make a grey.
        ch[0] = ch[1] = ch[2];
    }

    // Encode.
    uint32_t result = 0;
    const unsigned char* dc = s_formats[destFormat].channels;
    shift = 0;
    for (unsigned i = 0; i < 4; ++i) {
        unsigned bits = dc[i];
        if (bits)
            result |= Narrow(ch[i], bits) << shift;
        // Advances past absent channels too, by 0, so the next one lands directly above the last
        // one written.
        shift += bits;
    }
    return result;
}
