// TGA files: colour-mapped, true-colour and grey images, raw or run-length
// encoded, in either row order, with or without the trailing footer.
//
// Reading: the detector checks the header, the colour map and the footer
// offsets against the data; the kind is bits 0-2 of the image type and bit
// 3 says run-length (the other bits are not looked at).  Raw files must
// hold every pixel; run-length files need no pixel bytes at all: packets
// continue across rows and stop at the last pixel, and header and pixel
// bytes at or past the end of the pixel data read as 0, so the decoder's
// ceiling is what bounds the image such a file can claim.
//
// Writing: one level, bottom-up and left to right, run-length encoded when
// that is smaller than the raw rows, always with the footer.
#include <string.h>
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "engine/gr/img/imgfile.h"
#include "engine/gr/img/imgmem.h"
#include "engine/gr/img/imgpal.h"

namespace {

// The image type holds a kind in its low three bits plus TGA_RLE, so 10 is 8 + 2, run-length true
// colour. The last two values are bits of the descriptor byte; they change only where pixelAt
// places a pixel, not the order in which the bytes are read.
enum : unsigned {
    TGA_HEADER = 18,
    TGA_FOOTER = 26,
    TGA_COLORMAPPED = 1,
    TGA_TRUECOLOR = 2,
    TGA_GREY = 3,
    TGA_RLE = 8,
    TGA_RIGHT_TO_LEFT = 0x10,
    TGA_TOP_DOWN = 0x20,
};

// Seventeen characters and the terminating zero make 18 bytes, the tail of the footer. HasFooter
// compares the zero too, and ImgTgaWrite stores it through sizeof.
const char TGA_SIGNATURE[] = "TRUEVISION-XFILE.";

// needed is the smallest size the file may have before any footer; termOffset is where pixel data
// must stop. Once TgaParse succeeds, termOffset is at or after needed.
struct TgaInfo {
    unsigned idLength, mapType, imageType, mapFirst, mapLength, mapEntryBits;
    unsigned width, height, depth, descriptor;
    uint64_t mapBytes, needed, termOffset;
};

bool TgaRefuse(const char* why) {
    LogMsg(LOG_SEVERITY_NOTE, "ImgTga: file refused (%s)", why);
    return false;
}

// With 26 bytes or fewer no footer is looked for, so the signature at bytes - 18 and the offsets
// at bytes - 26 and bytes - 22 lie inside the data.
bool HasFooter(const uint8_t* p, unsigned bytes) {
    return bytes > TGA_FOOTER && StrCmpIA(reinterpret_cast<const char*>(p + bytes - 18), TGA_SIGNATURE, 18) == 0;
}

// ImgTgaDetect and ImgTgaRead both parse through here, so they judge the same bytes alike. A
// failure can leave *t and *format already written, which is why both callers pass locals.
bool TgaParse(const uint8_t* p, unsigned bytes, TgaInfo* t, unsigned* format) {
    if (!p || bytes <= 17)
        return false;
    t->idLength = p[0];
    t->mapType = p[1];
    t->imageType = p[2];
    t->mapFirst = ImgFileLoad16(p + 3);
    t->mapLength = ImgFileLoad16(p + 5);
    t->mapEntryBits = p[7];
    t->width = ImgFileLoad16(p + 12);
    t->height = ImgFileLoad16(p + 14);
    t->depth = p[16];
    t->descriptor = p[17];
    // A kind or depth that does not match returns without a log line; the later checks go through
    // TgaRefuse and say why.
    const unsigned kind = t->imageType & 7;
    if (kind == TGA_COLORMAPPED) {
        if (!(t->mapType & 1) || t->depth != 8)
            return false;
    } else if (kind == TGA_TRUECOLOR) {
        if (t->depth != 8 && t->depth != 15 && t->depth != 16 && t->depth != 24 && t->depth != 32)
            return false;
    } else if (kind == TGA_GREY) {
        if (t->depth != 8)
            return false;
    } else {
        return false;
    }
    const unsigned alphaBits = t->descriptor & 15;
    if (alphaBits > t->depth || alphaBits > 8)
        return TgaRefuse("alpha bits");
    // These depths have at most one alpha bit, while 8-bit and 32-bit pixels may declare up to 8.
    if ((t->depth == 15 || t->depth == 16 || t->depth == 24) && alphaBits > 1)
        return TgaRefuse("alpha bits");
    t->mapBytes = 0;
    if (t->mapType & 1) {
        // Keeps the range within the 256 palette slots: first 200 with length 56 ends at 256 and
        // passes, length 57 is refused.
        if (!t->mapLength || t->mapFirst + t->mapLength > 256)
            return TgaRefuse("colour map range");
        if (t->mapEntryBits != 15 && t->mapEntryBits != 16 && t->mapEntryBits != 24 && t->mapEntryBits != 32)
            return TgaRefuse("colour map entry size");
        // Entry bits round up to whole bytes, so 256 entries of 15 bits take 512 bytes.
        t->mapBytes = (uint64_t)t->mapLength * ((t->mapEntryBits + 7) >> 3);
    }
    if (!t->width || !t->height)
        return TgaRefuse("width or height");
    const uint64_t pixels = (uint64_t)t->width * t->height;
    const unsigned pixelBytes = (t->depth + 7) >> 3;
    const uint64_t start = TGA_HEADER + t->idLength + t->mapBytes;
    // A raw 24-bit image of 100 x 50 without ID or map needs 18 + 15000 = 15018 bytes; the same
    // image run-length encoded needs only the 18.
    t->needed = start + ((t->imageType & TGA_RLE) ? 0 : pixels * pixelBytes);
    if (bytes < t->needed)
        return TgaRefuse("data shorter than the image");
    t->termOffset = bytes;
    if (HasFooter(p, bytes)) {
        const uint32_t ext = ImgFileLoad32(p + bytes - 26), dev = ImgFileLoad32(p + bytes - 22);
        // A zero offset means the area is absent. A nonzero one must not point into the header,
        // the map or the raw pixels, and the footer itself must not overlap them.
        if (bytes < t->needed + TGA_FOOTER || ext > bytes || dev > bytes || (ext && ext < t->needed) ||
            (dev && dev < t->needed))
            return TgaRefuse("footer offsets");
        t->termOffset = bytes - TGA_FOOTER;
        // Pixel data ends at the earliest of the two areas and the footer. In a 1000-byte file the
        // footer starts at 974; an ext of 900 lowers the end to 900.
        if (ext && ext < t->termOffset)
            t->termOffset = ext;
        if (dev && dev < t->termOffset)
            t->termOffset = dev;
    }
    if (kind == TGA_COLORMAPPED)
        *format = GR_FORMAT_P_8;
    else if (t->depth == 8)
        *format = alphaBits == 8 ? GR_FORMAT_A_8 : GR_FORMAT_L_8;
    else if (t->depth == 16)
        *format = alphaBits ? GR_FORMAT_ARGB_1555 : GR_FORMAT_RGB_555;
    else if (t->depth == 15)
        *format = GR_FORMAT_RGB_555;
    else if (t->depth == 24)
        *format = GR_FORMAT_RGB_888;
    else
        *format = GR_FORMAT_ARGB_8888;
    if (!ImgMemFits(*format, Coord2u{t->width, t->height}, 1))
        return TgaRefuse("image too large");
    return true;
}

// Repeats the top three bits in the low ones so that the range is filled: 0 stays 0, 16 becomes
// 132 and 31 becomes 255.
uint8_t Expand5(unsigned v) {
    return (uint8_t)((v << 3) | (v >> 2));
}

} // namespace

// The outputs are written only on success.
bool ImgTgaDetect(const void* data, unsigned bytes, unsigned* format, Coord2u* dims, unsigned* levels) {
    TgaInfo t;
    unsigned fmt = GR_FORMATS;
    if (!TgaParse(static_cast<const uint8_t*>(data), bytes, &t, &fmt))
        return false;
    *format = fmt;
    *dims = Coord2u{t.width, t.height};
    *levels = 1;
    return true;
}

// Fills all 256 entries whatever the map covers; those outside it become opaque black. With first
// 16 and length 32, entries 16 to 47 come from the map, and entry 20 is read at 4 * entryBytes.
void ImgTgaReadPalette(uint32_t* palette, const uint8_t* map, unsigned first, unsigned length, unsigned entryBits) {
    const unsigned entryBytes = (entryBits + 7) >> 3;
    if (entryBits != 15 && entryBits != 16 && entryBits != 24 && entryBits != 32) {
        AssertFail("No valid case for switch variable 'depth'", __FILE__, __LINE__);
        return;
    }
    for (unsigned i = 0; i < 256; ++i) {
        // The test against first comes before the subtraction, which would wrap for smaller i.
        if (i < first || i - first >= length) {
            palette[i] = 0xFF000000u;
            continue;
        }
        const uint8_t* e = map + (size_t)(i - first) * entryBytes;
        if (entryBits <= 16) {
            const unsigned v = ImgFileLoad16(e);
            // With 15 bits the top bit is ignored and the entry is opaque; with 16 bits it is the
            // alpha, fully on or off.
            const uint32_t alpha = entryBits == 15 || (v & 0x8000) ? 0xFF000000u : 0;
            palette[i] = alpha | (uint32_t)Expand5((v >> 10) & 31) << 16 | (uint32_t)Expand5((v >> 5) & 31) << 8 |
                         Expand5(v & 31);
        } else if (entryBits == 24) {
            palette[i] = 0xFF000000u | (uint32_t)e[2] << 16 | (uint32_t)e[1] << 8 | e[0];
        } else {
            palette[i] = ImgFileLoad32(e);
        }
    }
}

void ImgTgaRead(const void* data, unsigned bytes, unsigned format, const Coord2u& dims, unsigned levels,
                void* const* levelTable, uint32_t* palette) {
    if (levels != 1) {
        AssertFail("levels == 1", __FILE__, __LINE__);
        return;
    }
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint8_t* dest = static_cast<uint8_t*>(levelTable[0]);
    const unsigned bpp = ImgFmtGetBitsPerPixel(format) / 8;
    const size_t rowBytes = (size_t)dims.x * bpp;
    TgaInfo t;
    unsigned fileFormat = GR_FORMATS;
    // Parsed again instead of trusting the arguments: dest is laid out from format and dims, so a
    // mismatch with the file would put pixels outside the rows. A refused file leaves a zeroed
    // image.
    if (!TgaParse(p, bytes, &t, &fileFormat) || fileFormat != format || t.width != dims.x || t.height != dims.y) {
        LogMsg(LOG_SEVERITY_WARNING, "ImgTga: read of data the detector refuses");
        MemZero(dest, rowBytes * dims.y);
        return;
    }
    uint64_t offset = TGA_HEADER + t.idLength;
    if (t.mapType & 1) {
        if (palette)
            ImgTgaReadPalette(palette, p + offset, t.mapFirst, t.mapLength, t.mapEntryBits);
        // The map is skipped even when the caller wants no palette, since the pixels start after
        // it.
        offset += t.mapBytes;
    }
    const uint64_t end = t.termOffset;
    const uint64_t total = (uint64_t)dims.x * dims.y;
    // Turns a pixel's number in file order into its address. In a bottom-up image 4 wide and 3
    // high, pixel 5 has r = 1 and c = 1 and lands in row 1, while pixel 0 lands in row 2, the
    // last.
    auto pixelAt = [&](uint64_t n) -> uint8_t* {
        const uint64_t r = n / dims.x, c = n % dims.x;
        const uint64_t row = (t.descriptor & TGA_TOP_DOWN) ? r : dims.y - 1 - r;
        const uint64_t col = (t.descriptor & TGA_RIGHT_TO_LEFT) ? dims.x - 1 - c : c;
        return dest + row * rowBytes + col * bpp;
    };
    if (!(t.imageType & TGA_RLE)) {
        if (offset + (uint64_t)dims.y * rowBytes > end) {
            AssertFail("offset + dims.y * bytesPerScanLine <= termOffset", __FILE__, __LINE__);
            return;
        }
        for (uint64_t n = 0; n < total; ++n)
            MemCopy(pixelAt(n), p + offset + n * bpp, bpp);
        return;
    }
    auto readPixel = [&](uint8_t* out) {
        for (unsigned b = 0; b < bpp; ++b, ++offset)
            out[b] = offset < end ? p[offset] : 0;
    };
    uint64_t n = 0;
    while (n < total) {
        // Past the end the header reads as 0, a raw packet of one zero pixel. Each packet covers
        // at least one pixel, so the loop ends even without data.
        const unsigned header = offset < end ? p[offset] : 0;
        ++offset;
        uint64_t count = (header & 0x7F) + 1;
        if (count > total - n)
            count = total - n;   // packets stop at the last pixel
        // Header 0x83 repeats one stored pixel 4 times; 0x02 is followed by 3 separate pixels.
        if (header & 0x80) {
            uint8_t px[4];
            readPixel(px);
            for (uint64_t i = 0; i < count; ++i)
                MemCopy(pixelAt(n++), px, bpp);
        } else {
            for (uint64_t i = 0; i < count; ++i)
                readPixel(pixelAt(n++));
        }
    }
}

// Encodes in the order the file stores pixels, last row first, with packets free to cross rows.
// The pixels A A A B C become 82 A 01 B C. Returns the bytes written, which stop at the capacity
// of dest when it fills up.
unsigned ImgTgaEncodeRle(uint8_t* dest, uint8_t* destEnd, const uint8_t* source, unsigned bytesPerPixel,
                         const Coord2u& dims) {
    uint8_t* out = dest;
    uint8_t* rawHeader = nullptr;
    const uint64_t total = (uint64_t)dims.x * dims.y;
    const size_t rowBytes = (size_t)dims.x * bytesPerPixel;
    auto at = [&](uint64_t n) -> const uint8_t* {
        const uint64_t r = n / dims.x, c = n % dims.x;
        return source + (dims.y - 1 - r) * rowBytes + c * bytesPerPixel;
    };
    // Returns the address of the stored byte so that a raw packet's header can be raised later, or
    // null when dest is full.
    auto emit = [&](uint8_t v) -> uint8_t* {
        if (out >= destEnd)
            return nullptr;
        *out = v;
        return out++;
    };
    auto emitPixel = [&](const uint8_t* px) {
        for (unsigned b = 0; b < bytesPerPixel; ++b)
            emit(px[b]);
    };
    uint64_t n = 0;
    while (n < total) {
        const uint8_t* px = at(n);
        unsigned count = 0;
        // Counts the repeats after px, at most 127, which gives packets of up to 128 pixels.
        while (count < 127 && n + 1 + count < total && memcmp(at(n + 1 + count), px, bytesPerPixel) == 0)
            ++count;
        if (count) {
            emit((uint8_t)(0x80 | count));
            emitPixel(px);
            // A run closes the open raw packet; the next single pixel must start a new header, or
            // it would be counted in a packet that lies before the run.
            rawHeader = nullptr;
            n += count + 1;
            continue;
        }
        // The header holds the pixel count less one, so 127 is a full packet of 128.
        if (rawHeader && *rawHeader < 127)
            ++*rawHeader;
        else
            rawHeader = emit(0);
        emitPixel(px);
        ++n;
    }
    return (unsigned)(out - dest);
}

int ImgTgaWrite(const void* const* levelTable, const uint32_t* palette, unsigned format, const Coord2u& dims,
                unsigned levels, TArray<uint8_t>* out) {
    if (levels != 1)
        return 0;
    if (format != GR_FORMAT_ARGB_8888 && format != GR_FORMAT_ARGB_1555 && format != GR_FORMAT_RGB_888 &&
        format != GR_FORMAT_RGB_555 && format != GR_FORMAT_L_8 && format != GR_FORMAT_A_8 && format != GR_FORMAT_P_8)
        return 0;
    // Sides beyond the 16-bit header fields cannot be stored.
    if (!levelTable || !levelTable[0] || !dims.x || !dims.y || dims.x > 0xFFFF || dims.y > 0xFFFF)
        return 0;
    const bool paletted = format == GR_FORMAT_P_8;
    if (paletted && !palette)
        return 0;
    const bool mapAlpha = paletted && ImgPalHasAlpha(palette);
    const unsigned mapBytes = paletted ? (mapAlpha ? 1024 : 768) : 0;
    const unsigned bits = ImgFmtGetBitsPerPixel(format);
    const uint64_t rowBytes = (uint64_t)bits * dims.x / 8;
    const uint64_t pixelBytes = rowBytes * dims.y;
    const uint64_t size = TGA_HEADER + mapBytes + pixelBytes + TGA_FOOTER;
    // The buffer is sized for raw rows plus footer and cut down at the end.
    if (size > 0x7FFFFFFF || !out->SetCount((unsigned)size))
        return 0;
    uint8_t* p = out->Ptr();
    MemZero(p, TGA_HEADER);
    ImgFileStore16(p + 12, dims.x);
    ImgFileStore16(p + 14, dims.y);
    p[16] = (uint8_t)bits;
    if (paletted) {
        p[1] = 1;
        p[2] = TGA_COLORMAPPED;
        ImgFileStore16(p + 5, 256);
        p[7] = mapAlpha ? 32 : 24;
        // Alpha depth 8, with both order bits clear: bottom-up and left to right.
        p[17] = 8;
        uint8_t* e = p + TGA_HEADER;
        for (unsigned i = 0; i < 256; ++i) {
            *e++ = (uint8_t)palette[i];
            *e++ = (uint8_t)(palette[i] >> 8);
            *e++ = (uint8_t)(palette[i] >> 16);
            if (mapAlpha)
                *e++ = (uint8_t)(palette[i] >> 24);
        }
    } else {
        p[2] = bits <= 8 ? TGA_GREY : TGA_TRUECOLOR;
        p[17] = (uint8_t)ImgFmtGetAlphaBits(format);
    }
    const uint64_t offset = TGA_HEADER + mapBytes;
    const uint8_t* source = static_cast<const uint8_t*>(levelTable[0]);
    // The encoder may also use the 26 footer bytes. Output that fills the buffer is thus longer
    // than pixelBytes, and the raw rows below overwrite it.
    const unsigned written = ImgTgaEncodeRle(p + offset, p + size, source, bits / 8, dims);
    uint64_t end;
    if (written < pixelBytes) {
        p[2] |= TGA_RLE;
        end = offset + written;
    } else {
        if (offset + pixelBytes > size) {
            AssertFail("offset + dims.y * bytesPerScanLine <= fileSize", __FILE__, __LINE__);
            return 0;
        }
        for (unsigned r = 0; r < dims.y; ++r)
            MemCopy(p + offset + r * rowBytes, source + (uint64_t)(dims.y - 1 - r) * rowBytes, (size_t)rowBytes);
        end = offset + pixelBytes;
    }
    // The footer's first 8 bytes stay zero, meaning neither area exists; the 18 signature bytes
    // complete the 26.
    MemZero(p + end, TGA_FOOTER);
    memcpy(p + end + 8, TGA_SIGNATURE, sizeof TGA_SIGNATURE);
    out->Truncate((unsigned)(end + TGA_FOOTER));
    return 1;
}
