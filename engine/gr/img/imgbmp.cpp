// Windows bitmap files: uncompressed, with bit-field masks, and 8-bit run
// length encoded (RLE8).
//
// Reading: the detector checks the two headers against the data and picks
// the pixel format (masks when the file has them, else by bits per pixel;
// 32-bit files without masks load as RGB 888).  Everything it accepts can
// be read within the data: header, palette and masks lie inside the file,
// sides are positive, the image fits one block, and every row the reader
// copies stops at the data's end.  Rows are stored bottom-up.
//
// Writing: XRGB 8888, RGB 888, RGB 565, RGB 555 and P 8 with a 40-byte
// info header; the raw bits start on a 4-byte boundary after the headers
// (56, 68 or 1080).  The "rle" writer codes a P 8 image right after its
// palette and keeps the coded form only when it is smaller than the raw one.
#include <string.h>
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "engine/gr/img/imgfile.h"
#include "engine/gr/img/imgmem.h"

namespace {

enum : unsigned {
    BMP_FILE_HEADER = 14,
    RGB_ALIGNMENT = 4,
    BMP_RLE8 = 1,
    BMP_BITFIELDS = 3,
};

struct BmpInfo {
    uint32_t fileSize, offsetBits, headerSize;
    int32_t width, height;
    unsigned planes, bitCount, compression;
    uint32_t imageSize, colorsUsed;
    bool masks;          // the format came from the bit-field masks
};

// A header field when it lies inside the info header, else 0.
uint32_t Field32(const uint8_t* p, uint32_t headerSize, unsigned offset) {
    return offset + 4 <= BMP_FILE_HEADER + headerSize ? ImgFileLoad32(p + offset) : 0;
}

uint64_t RowBytes(uint64_t width, unsigned bitCount) {
    return (width * bitCount / 8 + RGB_ALIGNMENT - 1) & ~(uint64_t)(RGB_ALIGNMENT - 1);
}

bool Refuse(const char* why) {
    LogMsg(LOG_SEVERITY_NOTE, "ImgBmp: file refused (%s)", why);
    return false;
}

bool ParseHeaders(const uint8_t* p, unsigned bytes, BmpInfo* info, unsigned* format) {
    if (bytes < 30)
        return false;
    info->headerSize = ImgFileLoad32(p + 14);
    if (p[0] != 'B' || p[1] != 'M')
        return false;
    if (info->headerSize < 16 || (uint64_t)BMP_FILE_HEADER + info->headerSize > bytes)
        return Refuse("info header");
    info->fileSize = ImgFileLoad32(p + 2);
    info->offsetBits = ImgFileLoad32(p + 10);
    if (info->fileSize != bytes || ImgFileLoad32(p + 6) != 0)
        return Refuse("file size or reserved field");
    if ((uint64_t)info->offsetBits < (uint64_t)info->headerSize + BMP_FILE_HEADER)
        return Refuse("bits offset");
    info->width = (int32_t)ImgFileLoad32(p + 18);
    info->height = (int32_t)ImgFileLoad32(p + 22);
    info->planes = ImgFileLoad16(p + 26);
    info->bitCount = ImgFileLoad16(p + 28);
    if (info->planes != 1)
        return Refuse("planes");
    if (info->bitCount != 8 && info->bitCount != 16 && info->bitCount != 24 && info->bitCount != 32)
        return Refuse("bits per pixel");
    info->compression = info->headerSize >= 40 ? ImgFileLoad32(p + 30) : 0;
    if (info->compression != 0 && info->compression != BMP_BITFIELDS &&
        !(info->compression == BMP_RLE8 && info->bitCount == 8))
        return Refuse("compression");
    // Rows stored top-down (negative height) and empty images are not read.
    if (info->width <= 0 || info->height <= 0)
        return Refuse("width or height");
    info->imageSize = Field32(p, info->headerSize, 34);
    info->colorsUsed = Field32(p, info->headerSize, 46);

    info->masks = false;
    if (info->compression == BMP_BITFIELDS && info->headerSize >= 40 && bytes > 65) {
        ImgFmtMasks masks;
        masks.blue = ImgFileLoad32(p + 62);
        masks.green = ImgFileLoad32(p + 58);
        masks.red = ImgFileLoad32(p + 54);
        masks.alpha = info->headerSize >= 56 ? ImgFileLoad32(p + 66) : 0;
        info->masks = true;
        if (info->bitCount == 8 && info->colorsUsed && !masks.blue && !masks.green && !masks.red && !masks.alpha) {
            *format = GR_FORMAT_P_8;
        } else {
            *format = ImgFmtFromMasks(masks, 0);
            if (*format >= GR_FORMATS || info->bitCount < ImgFmtGetBitsPerPixel(*format))
                return Refuse("masks");
        }
    } else {
        *format = info->bitCount == 8    ? GR_FORMAT_P_8
                  : info->bitCount == 16 ? GR_FORMAT_RGB_555
                                         : GR_FORMAT_RGB_888;
    }
    if (*format == GR_FORMAT_P_8) {
        const uint64_t paletteStart =
            (uint64_t)BMP_FILE_HEADER + info->headerSize + (info->headerSize == 40 && info->masks ? 12 : 0);
        if (info->headerSize < 40 || info->offsetBits < paletteStart ||
            info->offsetBits - paletteStart < (uint64_t)info->colorsUsed * 4)
            return Refuse("palette");
    }
    if ((uint64_t)info->offsetBits + info->imageSize > info->fileSize)
        return Refuse("image size");
    if (info->compression != BMP_RLE8 && info->imageSize &&
        info->imageSize < (uint64_t)info->height * RowBytes((uint64_t)info->width, info->bitCount))
        return Refuse("image size below its rows");
    // The decoder allocates the whole mip chain.
    if (!ImgMemFits(*format, Coord2u{(unsigned)info->width, (unsigned)info->height}, 0))
        return Refuse("image too large");
    return true;
}

} // namespace

bool ImgBmpDetect(const void* data, unsigned bytes, unsigned* format, Coord2u* dims, unsigned* levels) {
    BmpInfo info;
    unsigned fmt = GR_FORMATS;
    if (!data || !ParseHeaders(static_cast<const uint8_t*>(data), bytes, &info, &fmt))
        return false;
    *format = fmt;
    *dims = Coord2u{(unsigned)info.width, (unsigned)info.height};
    *levels = 1;
    return true;
}

void ImgBmpReadRle8(uint8_t* dest, const uint8_t* data, const uint8_t* dataEnd, const Coord2u& dims) {
    const uint64_t total = (uint64_t)dims.x * dims.y;
    uint64_t pos = 0;            // pixels from the bottom row's start
    bool dropping = false;       // a full row wrapped since the last end of line
    auto at = [&](uint64_t n) -> uint8_t& {
        const uint64_t row = n / dims.x, col = n % dims.x;
        return dest[(dims.y - 1 - row) * dims.x + col];
    };
    auto put = [&](uint8_t v) {
        if (dropping || pos >= total)
            return;
        at(pos++) = v;
        if (pos % dims.x == 0)
            dropping = true;
    };
    auto next = [&]() -> uint8_t { return data < dataEnd ? *data++ : 0; };
    while (pos < total) {
        if (data >= dataEnd)
            break;  // the rest as at the end of the bitmap
        const uint8_t n = next(), c = next();
        if (n) {
            for (unsigned i = 0; i < n; ++i)
                put(c);
            continue;
        }
        if (c == 0) {
            // End of line: a started row is finished with 255; a second end
            // of line at a row start leaves a whole row of 255; after a full
            // row wrapped it only ends the dropping.
            if (pos % dims.x || !dropping) {
                do {
                    at(pos++) = 255;
                } while (pos % dims.x && pos < total);
            }
            dropping = false;
        } else if (c == 1) {
            break;
        } else if (c == 2) {
            const unsigned dx = next(), dy = next();
            const uint64_t skip = dx + (uint64_t)dy * dims.x;
            // The skipped pixels are 0; skipping is a move, not a row
            // of data, so it never starts the dropping.
            for (uint64_t i = 0; i < skip && pos < total; ++i)
                at(pos++) = 0;
        } else {
            for (unsigned i = 0; i < c; ++i)
                put(next());
            if (c & 1)
                next();
        }
    }
    while (pos < total)
        at(pos++) = 255;
}

void ImgBmpRead(const void* data, unsigned bytes, unsigned format, const Coord2u& dims, unsigned levels,
                void* const* levelTable, uint32_t* palette) {
    if (levels != 1) {
        AssertFail("levels == 1", __FILE__, __LINE__);
        return;
    }
    const uint8_t* p = static_cast<const uint8_t*>(data);
    BmpInfo info;
    unsigned fileFormat = GR_FORMATS;
    uint8_t* dest = static_cast<uint8_t*>(levelTable[0]);
    const unsigned destBpp = ImgFmtGetBitsPerPixel(format) / 8;
    const size_t destRow = (size_t)dims.x * destBpp;
    if (!ParseHeaders(p, bytes, &info, &fileFormat) || fileFormat != format || (unsigned)info.width != dims.x ||
        (unsigned)info.height != dims.y) {
        // Not the file that was detected: nothing is read.
        LogMsg(LOG_SEVERITY_WARNING, "ImgBmp: read of data the detector refuses");
        MemZero(dest, destRow * dims.y);
        return;
    }
    const unsigned extra = info.headerSize == 40 && info.compression == BMP_BITFIELDS ? 12 : 0;
    if (palette) {
        // Entries between the headers and the bits; a file whose masks
        // leave no room has none (the count is never negative).
        const int64_t n = (int64_t)info.offsetBits - BMP_FILE_HEADER - info.headerSize - extra;
        const unsigned count = n <= 0 ? 0 : n < 1028 ? (unsigned)(n / 4) : 256;
        const size_t start = BMP_FILE_HEADER + info.headerSize + extra;
        for (unsigned i = 0; i < 256; ++i) {
            const size_t e = start + 4 * (size_t)i;
            palette[i] = i < count && e + 4 <= bytes ? 0xFF000000u | p[e + 2] << 16 | p[e + 1] << 8 | p[e] : 0xFF000000u;
        }
    }
    if (info.compression == BMP_RLE8) {
        if (destBpp != 1) {
            AssertFail("destBpp == 1", __FILE__, __LINE__);
            return;
        }
        ImgBmpReadRle8(dest, p + info.offsetBits, p + bytes, dims);
        return;
    }
    const unsigned sourceBpp = info.bitCount / 8;
    const uint64_t rowBytes = RowBytes(dims.x, info.bitCount);
    for (unsigned r = 0; r < dims.y; ++r) {
        uint8_t* d = dest + (size_t)(dims.y - 1 - r) * destRow;
        const uint64_t start = info.offsetBits + r * rowBytes;
        const uint64_t avail = start < bytes ? bytes - start : 0;
        // Rows the file lacks are left black.
        const unsigned pixels = (unsigned)(avail / sourceBpp < dims.x ? avail / sourceBpp : dims.x);
        if (sourceBpp == destBpp) {
            MemCopy(d, p + start, (size_t)pixels * destBpp);
        } else {
            for (unsigned x = 0; x < pixels; ++x)
                MemCopy(d + (size_t)x * destBpp, p + start + (size_t)x * sourceBpp, destBpp);
        }
        MemZero(d + (size_t)pixels * destBpp, destRow - (size_t)pixels * destBpp);
    }
}

unsigned ImgBmpEncodeRle8(uint8_t* dest, uint8_t* destEnd, const uint8_t* source, const Coord2u& dims) {
    uint8_t* out = dest;
    auto emit = [&](uint8_t v) {
        if (out < destEnd)
            *out++ = v;
    };
    for (unsigned r = 0; r < dims.y; ++r) {
        const uint8_t* row = source + (size_t)(dims.y - 1 - r) * dims.x;
        unsigned litStart = 0, litCount = 0;
        auto flush = [&]() {
            if (litCount > 2) {
                emit(0);
                emit((uint8_t)litCount);
                for (unsigned i = 0; i < litCount; ++i)
                    emit(row[litStart + i]);
                if (litCount & 1)
                    emit(0);
            } else {
                for (unsigned i = 0; i < litCount; ++i) {
                    emit(1);
                    emit(row[litStart + i]);
                }
            }
            litCount = 0;
        };
        unsigned x = 0;
        while (x < dims.x) {
            unsigned run = 1;
            while (run < 255 && x + run < dims.x && row[x + run] == row[x])
                ++run;
            if (run >= 4) {
                flush();
                emit((uint8_t)run);
                emit(row[x]);
                x += run;
                continue;
            }
            if (!litCount)
                litStart = x;
            ++litCount;
            ++x;
            if (litCount == 254)
                flush();
        }
        flush();
        emit(0);
        emit(r + 1 == dims.y ? 1 : 0);
    }
    return (unsigned)(out - dest);
}

namespace {

int WriteImpl(const void* const* levelTable, const uint32_t* palette, unsigned format, const Coord2u& dims,
              unsigned levels, bool rle, TArray<uint8_t>* out) {
    if (format >= GR_FORMATS || levels != 1 || !levelTable || !levelTable[0] || !dims.x || !dims.y)
        return 0;
    const unsigned cls = ImgFmtClassify(format);
    if (!(cls & (IMG_FMT_PACKED_COLOR | IMG_FMT_PALETTED)) || ((cls & IMG_FMT_PACKED_COLOR) && (cls & IMG_FMT_ALPHA)))
        return 0;
    const bool paletted = (cls & IMG_FMT_PALETTED) != 0;
    if (paletted && !palette)
        return 0;
    const bool bitFields = (cls & IMG_FMT_PACKED_COLOR) && format != GR_FORMAT_RGB_888 && format != GR_FORMAT_RGB_555;
    const unsigned bitCount = ImgFmtGetBitsPerPixel(format);
    const unsigned paletteBytes = paletted ? 1024 : 0;
    const unsigned headerBytes = 54 + (bitFields ? 12 : 0) + paletteBytes;
    const unsigned offset = (headerBytes + 3) & ~3u;
    const uint64_t rowBytes = RowBytes(dims.x, bitCount);
    const uint64_t rawSize = offset + rowBytes * dims.y;
    if (rawSize > 0x7FFFFFFF)
        return 0;
    if (!out->SetCount((unsigned)rawSize))
        return 0;
    uint8_t* p = out->Ptr();
    MemZero(p, offset);
    p[0] = 'B';
    p[1] = 'M';
    ImgFileStore32(p + 14, 40);
    ImgFileStore32(p + 18, dims.x);
    ImgFileStore32(p + 22, dims.y);
    ImgFileStore16(p + 26, 1);
    ImgFileStore16(p + 28, bitCount);
    if (paletted) {
        ImgFileStore32(p + 46, 256);
        ImgFileStore32(p + 50, 256);
    }
    if (bitFields) {
        const ImgFmtMasks masks = ImgFmtGetMasks(format);
        ImgFileStore32(p + 54, masks.red);
        ImgFileStore32(p + 58, masks.green);
        ImgFileStore32(p + 62, masks.blue);
    }
    if (paletted) {
        uint8_t* e = p + 54;
        for (unsigned i = 0; i < 256; ++i, e += 4) {
            e[0] = (uint8_t)palette[i];
            e[1] = (uint8_t)(palette[i] >> 8);
            e[2] = (uint8_t)(palette[i] >> 16);
            e[3] = 0;
        }
    }
    const uint8_t* source = static_cast<const uint8_t*>(levelTable[0]);
    const size_t sourceRow = (size_t)dims.x * (bitCount / 8);
    unsigned compression = bitFields ? (unsigned)BMP_BITFIELDS : 0u;
    unsigned bitsOffset = offset;
    bool coded = false;
    if (rle && paletted && !bitFields) {
        if (headerBytes != 54 + paletteBytes) {
            AssertFail("offset == imageOffsetCompressed", __FILE__, __LINE__);
            return 0;
        }
        const unsigned written = ImgBmpEncodeRle8(p + headerBytes, p + rawSize, source, dims);
        if (headerBytes + (uint64_t)written < rawSize) {
            out->Truncate(headerBytes + written);
            compression = BMP_RLE8;
            bitsOffset = headerBytes;
            coded = true;
        }
        p = out->Ptr();
    }
    if (!coded) {
        MemZero(p + headerBytes, offset - headerBytes);
        for (unsigned r = 0; r < dims.y; ++r) {
            uint8_t* d = p + offset + r * rowBytes;
            MemCopy(d, source + (size_t)(dims.y - 1 - r) * sourceRow, sourceRow);
            MemZero(d + sourceRow, (size_t)(rowBytes - sourceRow));
        }
    }
    const unsigned fileSize = out->Count();
    ImgFileStore32(p + 2, fileSize);
    ImgFileStore32(p + 10, bitsOffset);
    ImgFileStore32(p + 30, compression);
    ImgFileStore32(p + 34, fileSize - bitsOffset);
    return 1;
}

} // namespace

int ImgBmpWrite(const void* const* levelTable, const uint32_t* palette, unsigned format, const Coord2u& dims,
                unsigned levels, TArray<uint8_t>* out) {
    return WriteImpl(levelTable, palette, format, dims, levels, false, out);
}

int ImgRleWrite(const void* const* levelTable, const uint32_t* palette, unsigned format, const Coord2u& dims,
                unsigned levels, TArray<uint8_t>* out) {
    return WriteImpl(levelTable, palette, format, dims, levels, true, out);
}
