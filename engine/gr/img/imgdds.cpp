// DDS files: a 128-byte header (or one of the older 124-byte form) and the
// levels as they are stored in memory, the block formats by four-character
// code, the others by their channel masks; cube files hold six faces.
#include <string.h>
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/gr/img/imgcalc.h"
#include "engine/gr/img/imgfile.h"
#include "engine/gr/img/imgmem.h"

namespace {

// DDS_HEADER counts the four magic bytes plus the 124-byte header. The DDSD bits belong to the
// word at offset 8, DDPF to offset 80, DDSCAPS to 108 and DDSCAPS2 to 112.
enum : uint32_t {
    DDS_HEADER = 128,
    DDSD_CAPS = 0x1,
    DDSD_HEIGHT = 0x2,
    DDSD_WIDTH = 0x4,
    DDSD_PITCH = 0x8,
    DDSD_PIXELFORMAT = 0x1000,
    DDSD_MIPMAPCOUNT = 0x20000,
    DDSD_LINEARSIZE = 0x80000,
    DDPF_ALPHAPIXELS = 0x1,
    DDPF_ALPHA = 0x2,
    DDPF_FOURCC = 0x4,
    DDPF_RGB = 0x40,
    DDPF_LUMINANCE = 0x20000,
    DDPF_BUMPDUDV = 0x80000,
    DDSCAPS_COMPLEX = 0x8,
    DDSCAPS_TEXTURE = 0x1000,
    DDSCAPS_MIPMAP = 0x400000,
    DDSCAPS2_CUBEMAP = 0x200,
    DDSCAPS2_ALLFACES = 0xFC00,
    DDSCAPS2_VOLUME = 0x200000,
};

// The first character lands in the lowest byte, so "DXT1" gives 0x31545844. The uint8_t casts stop
// a negative char from spreading its sign into the upper bytes.
uint32_t FourCc(const char* code) {
    return (uint8_t)code[0] | (uint32_t)(uint8_t)code[1] << 8 | (uint32_t)(uint8_t)code[2] << 16 |
           (uint32_t)(uint8_t)code[3] << 24;
}

// The order must match the formats from GR_FORMAT_DXT1 to GR_FORMAT_DXTN: detection adds the index
// to GR_FORMAT_DXT1 and the writer subtracts it again.
const char* const s_codes[] = {"DXT1", "DXT2", "DXT3", "DXT4", "DXT5", "DXTA", "DXTL", "DXTN"};

// Sums one face only, in 64 bits, so that the callers can compare it with a file length or a
// 32-bit limit before anything is cut off.
uint64_t DataSize64(unsigned format, const Coord2u& dims, unsigned levels) {
    uint64_t total = 0;
    for (unsigned l = 0; l < levels; ++l)
        total += ImgCalcLevelSize64(ImgFmtGetBitsPerPixel(format), ImgFmtGetBlockSize(format), dims, l);
    return total;
}

} // namespace

unsigned ImgDdsCalcDataSize(unsigned bitCount, const Coord2u& blockSize, const Coord2u& dims, unsigned levels) {
    // The sum is kept modulo 2^32, so it is exact only for chains whose total fits in 32 bits.
    uint32_t total = 0;
    for (unsigned l = 0; l < levels; ++l)
        total += ImgCalcLevelSize(bitCount, blockSize, dims, l);
    return total;
}

// The outputs are written only once every check has passed; on false they keep their old values.
// kind may be null and otherwise receives 0 for a plain image, 1 for a volume or 2 for a cube.
bool ImgDdsDetectKind(const void* data, unsigned bytes, unsigned* format, Coord2u* dims, unsigned* levels,
                      unsigned* kind) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // The length test comes first because the fixed offsets read below, up to 112, all rely on
    // these 128 bytes being there.
    if (bytes < DDS_HEADER || memcmp(p, "DDS ", 4) != 0)
        return false;
    const uint32_t headerSize = ImgFileLoad32(p + 4);
    if (headerSize < 124 && headerSize != 120)
        return false;
    const uint32_t flags = ImgFileLoad32(p + 8);
    const uint32_t required = DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    if ((flags & required) != required)
        return false;
    const uint32_t mipCount = ImgFileLoad32(p + 28);
    // A count of zero is refused only when the flag claims it is valid; without the flag the field
    // is ignored and one level is assumed.
    if ((flags & DDSD_MIPMAPCOUNT) && !mipCount)
        return false;
    if (ImgFileLoad32(p + 76) != 32)
        return false;
    const uint32_t pfFlags = ImgFileLoad32(p + 80), code = ImgFileLoad32(p + 84);
    // Flag and code must agree: a set flag with a zero code is refused, and so is a nonzero code
    // without the flag.
    if (!(pfFlags & DDPF_FOURCC) != !code)
        return false;
    const uint32_t caps2 = ImgFileLoad32(p + 112);
    unsigned k = 0;
    // The cube bit wins if both it and the volume bit are set. All six faces are required, as
    // ImgDdsReadCube always walks six.
    if (caps2 & DDSCAPS2_CUBEMAP) {
        if ((caps2 & DDSCAPS2_ALLFACES) != DDSCAPS2_ALLFACES)
            return false;
        k = 2;
    } else if (caps2 & DDSCAPS2_VOLUME) {
        k = 1;
    }
    // GR_FORMATS stands for "no match" until one of the branches finds a format.
    unsigned f = GR_FORMATS;
    const uint32_t bitCount = ImgFileLoad32(p + 88);
    if (pfFlags & DDPF_FOURCC) {
        for (unsigned i = 0; i < 8; ++i)
            if (code == FourCc(s_codes[i]))
                f = GR_FORMAT_DXT1 + i;
    } else if (pfFlags & DDPF_BUMPDUDV) {
        if (bitCount == 16 && ImgFileLoad32(p + 92) == 0xFF && ImgFileLoad32(p + 96) == 0xFF00)
            f = GR_FORMAT_VU_88;
    } else {
        ImgFmtMasks masks = {0, 0, 0, 0};
        // Luminance travels in the red mask alone, and the second argument of ImgFmtFromMasks
        // tells it apart from a red channel. An alpha-only file leaves all three colour masks at
        // 0.
        if (pfFlags & DDPF_LUMINANCE) {
            masks.red = ImgFileLoad32(p + 92);
        } else if (!(pfFlags & DDPF_ALPHA)) {
            masks.red = ImgFileLoad32(p + 92);
            masks.green = ImgFileLoad32(p + 96);
            masks.blue = ImgFileLoad32(p + 100);
        }
        if (pfFlags & (DDPF_ALPHAPIXELS | DDPF_ALPHA))
            masks.alpha = ImgFileLoad32(p + 104);
        f = ImgFmtFromMasks(masks, (pfFlags & DDPF_LUMINANCE) ? 1 : 0);
        // The stored bit count is otherwise ignored, but masks alone do not
        // tell RGB 888 from XRGB 8888 (the first match): a file that says
        // 24 bits holds three bytes a pixel.
        if (f == GR_FORMAT_XRGB_8888 && bitCount == 24)
            f = GR_FORMAT_RGB_888;
    }
    if (f >= GR_FORMATS)
        return false;
    // The header stores height (offset 12) before width (offset 16). Zero sides must be refused
    // before ImgCalcLevelCount, which asserts on them.
    const Coord2u d = {ImgFileLoad32(p + 16), ImgFileLoad32(p + 12)};
    if (!d.x || !d.y)
        return false;
    // The count is capped at the full chain before the data is fitted.
    const unsigned chain = ImgCalcLevelCount(d);
    unsigned n = (flags & DDSD_MIPMAPCOUNT) ? mipCount : 1;
    if (n > chain)
        n = chain;
    // One face is fitted (a cube's plain decode reads its first face); the
    // cube loader checks the other five.
    const uint64_t start = 4ull + headerSize;
    // Drops the smallest levels until the rest fits. At 32 bits per pixel and 1 x 1 blocks, a 4 x
    // 4 image with 3 levels needs 64 + 16 + 4 = 84 bytes; if 82 follow the header, n becomes 2 (80
    // bytes).
    while (n > 0 && (uint64_t)bytes < start + DataSize64(f, d, n))
        --n;
    if (!n)
        return false;
    if (!ImgMemFits(f, d, n))
        return false;
    *format = f;
    *dims = d;
    *levels = n;
    if (kind)
        *kind = k;
    return true;
}

// Cubes and volumes are accepted here too, and the caller isn't told which it has.
bool ImgDdsDetect(const void* data, unsigned bytes, unsigned* format, Coord2u* dims, unsigned* levels) {
    return ImgDdsDetectKind(data, bytes, format, dims, levels, nullptr);
}

namespace {

// Copies one face's levels; false (with the assertion) once a level would
// run past the data.
bool CopyLevels(const uint8_t* p, unsigned bytes, uint64_t* offset, unsigned format, const Coord2u& dims,
                unsigned levels, void* const* levelTable) {
    // The offset is shared with the caller and moves on only after a level is copied, so the next
    // face starts where this one ended. Levels copied before a failure stay in their buffers.
    for (unsigned l = 0; l < levels; ++l) {
        const uint64_t size = ImgCalcLevelSize64(ImgFmtGetBitsPerPixel(format), ImgFmtGetBlockSize(format), dims, l);
        if (*offset + size > bytes) {
            AssertFail("offset + size <= bytes", __FILE__, __LINE__);
            return false;
        }
        memcpy(levelTable[l], p + *offset, (size_t)size);
        *offset += size;
    }
    return true;
}

} // namespace

void ImgDdsRead(const void* data, unsigned bytes, unsigned format, const Coord2u& dims, unsigned levels,
                void* const* levelTable, uint32_t* palette) {
    if (palette) {
        AssertFail("!palette", __FILE__, __LINE__);
        return;
    }
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // The data start follows the stored header size: 128 for a size of 124, 124 for a size of 120.
    // The field is read without a length check, so the data should have passed detection first.
    uint64_t offset = 4ull + ImgFileLoad32(p + 4);
    CopyLevels(p, bytes, &offset, format, dims, levels, levelTable);
}

void ImgDdsReadCube(const void* data, unsigned bytes, unsigned format, const Coord2u& dims, unsigned levels,
                    void* const* const* faceTables) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint64_t offset = 4ull + ImgFileLoad32(p + 4);
    // Each face stores its whole level chain before the next face begins. The first face that runs
    // short ends the loop and leaves the later tables untouched.
    for (unsigned face = 0; face < 6; ++face)
        if (!CopyLevels(p, bytes, &offset, format, dims, levels, faceTables[face]))
            return;
}

// Returns 1 on success and 0 on failure. The palette argument is ignored, and paletted formats are
// turned away before out is touched.
int ImgDdsWrite(const void* const* levelTable, const uint32_t*, unsigned format, const Coord2u& dims,
                unsigned levels, TArray<uint8_t>* out) {
    const unsigned cls = ImgFmtClassify(format);
    if (cls & IMG_FMT_PALETTED)
        return 0;
    unsigned code = 0;
    if (cls & IMG_FMT_COMPRESSED) {
        if (format < GR_FORMAT_DXT1 || format > GR_FORMAT_DXTN) {
            AssertFail("No valid case for switch variable 'format'", __FILE__, __LINE__);
            return 0;
        }
        code = FourCc(s_codes[format - GR_FORMAT_DXT1]);
    }
    const uint64_t dataSize = DataSize64(format, dims, levels);
    // The limit keeps header plus data within a 32-bit count, so the cast can't wrap. On failure
    // out is left empty rather than half written.
    if (dataSize > 0xFFFFFFFFull - DDS_HEADER || !out->SetCount((unsigned)(DDS_HEADER + dataSize))) {
        LogMsg(LOG_SEVERITY_WARNING, "ImgDdsWrite: no room for %u x %u", dims.x, dims.y);
        out->SetCount(0);
        return 0;
    }
    uint8_t* p = out->Ptr();
    // Fields not stored below, such as the second caps word, must read as 0. With one level the
    // count stays 0 and its flag clear, which detection takes as a single level.
    memset(p, 0, DDS_HEADER);
    memcpy(p, "DDS ", 4);
    uint32_t flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    uint32_t caps = DDSCAPS_TEXTURE;
    const unsigned bpp = ImgFmtGetBitsPerPixel(format);
    if (cls & IMG_FMT_COMPRESSED) {
        flags |= DDSD_LINEARSIZE;
        ImgFileStore32(p + 20, ImgCalcFormatLevelSize(format, dims, 0));
    } else {
        flags |= DDSD_PITCH;
        // The product is widened first, as width times bits can pass 32 bits. A row of 3 pixels at
        // 24 bits gives 9 bytes.
        ImgFileStore32(p + 20, (uint32_t)(((uint64_t)dims.x * bpp) >> 3));
    }
    if (levels > 1) {
        flags |= DDSD_MIPMAPCOUNT;
        caps |= DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
        ImgFileStore32(p + 28, levels);
    }
    ImgFileStore32(p + 4, 124);
    ImgFileStore32(p + 8, flags);
    ImgFileStore32(p + 12, dims.y);
    ImgFileStore32(p + 16, dims.x);
    ImgFileStore32(p + 76, 32);
    const ImgFmtMasks masks = ImgFmtGetMasks(format);
    if (cls & IMG_FMT_COMPRESSED) {
        ImgFileStore32(p + 80, DDPF_FOURCC);
        ImgFileStore32(p + 84, code);
    } else {
        uint32_t pf;
        if (format == GR_FORMAT_VU_88) {
            pf = DDPF_BUMPDUDV;
        } else {
            pf = 0;
            if (cls & IMG_FMT_COLOR)
                pf |= DDPF_RGB;
            if (cls & IMG_FMT_ALPHA)
                pf |= DDPF_ALPHAPIXELS;
            if (cls & IMG_FMT_LUMINANCE)
                pf |= DDPF_LUMINANCE;
            // Alpha without colour or luminance replaces DDPF_ALPHAPIXELS by DDPF_ALPHA, the flag
            // that makes detection skip the colour masks.
            if ((cls & IMG_FMT_ALPHA) && !(cls & (IMG_FMT_COLOR | IMG_FMT_LUMINANCE)))
                pf = DDPF_ALPHA;
        }
        ImgFileStore32(p + 80, pf);
        ImgFileStore32(p + 88, bpp);
        ImgFileStore32(p + 92, masks.red);
        ImgFileStore32(p + 96, masks.green);
        ImgFileStore32(p + 100, masks.blue);
        ImgFileStore32(p + 104, masks.alpha);
    }
    ImgFileStore32(p + 108, caps);
    uint8_t* d = p + DDS_HEADER;
    // Levels follow one another without padding, largest first, the order in which CopyLevels
    // reads them back.
    for (unsigned l = 0; l < levels; ++l) {
        const uint32_t size = ImgCalcFormatLevelSize(format, dims, l);
        memcpy(d, levelTable[l], size);
        d += size;
    }
    return 1;
}
