// Image front of the renderer: thin wrappers over the image library that
// apply the renderer's rules (level counts cut to the chain, palettes
// removed from decoded images nobody asked the palette of, writers chosen
// by extension).
#include "engine/gr/grimage.h"
#include <string.h>
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "engine/gr/img/imgblt.h"
#include "engine/gr/img/imgcalc.h"
#include "engine/gr/img/imgfile.h"
#include "engine/gr/img/imgmem.h"
#include "engine/gr/img/imgscale.h"

namespace {

// Pairs the detector of a file kind with its reader. What detect reports about the data (format,
// size, level count) is handed on to read, so the two must belong together; name only appears in
// log lines.
struct FileKind {
    const char* name;
    ImgFileDetectProc detect;
    ImgFileReadProc read;
};

// Tried in this order; the first detector that accepts wins.
const FileKind s_fileKinds[] = {
    {"ztex", ImgZtexDetect, ImgZtexRead},
    {"dds", ImgDdsDetect, ImgDdsRead},
    {"bmp", ImgBmpDetect, ImgBmpRead},
    {"dcx", ImgDcxDetect, ImgDcxRead},
    {"pcx", ImgPcxDetect, ImgPcxRead},
    {"psd", ImgPsdDetect, ImgPsdRead},
    {"tga", ImgTgaDetect, ImgTgaRead},
};

// Maps a file extension to the encoder behind it. Unlike reading, where the content decides,
// writing has only the name to go by.
struct WriterKind {
    const char* extension;
    ImgFileWriteProc write;
};

// Order does not matter here, as the extensions are distinct and compared whole. zttx, jpg, raw
// and rle have no entry of their own in s_fileKinds.
const WriterKind s_imageWriters[] = {
    {"ztex", ImgZtexWrite}, {"zttx", ImgZttxWrite}, {"bmp", ImgBmpWrite}, {"dcx", ImgDcxWrite},
    {"dds", ImgDdsWrite},   {"jpg", ImgJpegWrite},  {"pcx", ImgPcxWrite}, {"psd", ImgPsdWrite},
    {"raw", ImgRawWrite},   {"rle", ImgRleWrite},   {"tga", ImgTgaWrite},
};

// Folds only the letters A to Z, independent of locale. Neither string may be null.
bool SameNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        char x = *a, y = *b;
        x = x >= 'A' && x <= 'Z' ? (char)(x + 32) : x;
        y = y >= 'A' && y <= 'Z' ? (char)(y + 32) : y;
        if (x != y)
            return false;
    }
    // The loop ends at the shorter string, so the two are equal only if both stand at their
    // terminator here: "dd" against "dds" compares 0 with 's' and fails.
    return *a == *b;
}

// The one log line of an image refused for the ceiling of decoded images.
void LogCeiling(const char* kind, unsigned format, const Coord2u& dims) {
    LogMsg(LOG_SEVERITY_WARNING, "GrImage: %s image of %u x %u %ls refused (over %u texels a side or %u bytes)", kind,
           dims.x, dims.y, ImgFmtGetName(format), (unsigned)IMG_FILE_MAX_SIDE, (unsigned)IMG_FILE_MAX_BYTES);
}

// Turns a requested level count into a usable one: 0 or too many means the whole chain. With a
// chain of 4, requests of 0, 2 and 9 give 4, 2 and 4. An image with a zero side has no levels, and
// ImgCalcLevelCount is not asked about it.
unsigned CutLevels(const Coord2u& dims, unsigned levels) {
    const unsigned chain = dims.x && dims.y ? ImgCalcLevelCount(dims) : 0;
    return levels && levels < chain ? levels : chain;
}

} // namespace

void** GrImageAlloc(unsigned format, const Coord2u& dims, unsigned levels, uint32_t** palette) {
    uint32_t* pal = nullptr;
    void** image = ImgMemAlloc(format, dims, levels, &pal);
    // Written on failure too, so the caller never keeps an old palette pointer beside a null
    // image.
    if (palette)
        *palette = image ? pal : nullptr;
    return image;
}

void GrImageFree(void* image) {
    if (image)
        MemFree(image);
}

unsigned GrImageCalcLevelCount(const Coord2u& dims) {
    return ImgCalcLevelCount(dims);
}

void GrImageBlt(void* const* destBits, const uint32_t* destPalette, unsigned destFormat, const void* const* sourceBits,
                const uint32_t* sourcePalette, unsigned sourceFormat, const Coord2u& dims, unsigned levels,
                unsigned bltFlags) {
    // AssertFail may return, so each failed check also leaves the function before a missing
    // palette can be used.
    if (!(destPalette || !(ImgFmtClassify(destFormat) & IMG_FMT_PALETTED))) {
        AssertFail("destPalette || !(ImgFmtClassify(destFormat) & IMG_FMT_PALETTED)", __FILE__, __LINE__);
        return;
    }
    if (!(sourcePalette || !(ImgFmtClassify(sourceFormat) & IMG_FMT_PALETTED))) {
        AssertFail("sourcePalette || !(ImgFmtClassify(sourceFormat) & IMG_FMT_PALETTED)", __FILE__, __LINE__);
        return;
    }
    unsigned passes = 1;
    // The level count is cut to the chain first, so a caller may pass 0 or a count larger than the
    // image has. passes reports how much work the conversion took.
    ImgBltLevels(destBits, destPalette, destFormat, nullptr, sourceBits, sourcePalette, sourceFormat, nullptr, dims,
                 CutLevels(dims, levels), bltFlags, &passes);
    if (passes > 1)
        LogMsgOnceA(LOG_SEVERITY_NOTE, __FILE__, __LINE__, "GrImage: slow conversion from %ls to %ls",
                    ImgFmtGetName(sourceFormat), ImgFmtGetName(destFormat));
}

// Brings the source to ARGB 8888, scales there, then converts the result to the destination
// format. Either conversion is skipped when that side is ARGB 8888 already, in which case ImgScale
// works directly on the caller's memory.
void GrImageScale(void* destBits, const uint32_t* destPalette, unsigned destFormat, const Coord2u& destDims,
                  const void* sourceBits, const uint32_t* sourcePalette, unsigned sourceFormat,
                  const Coord2u& sourceDims, float sharpness) {
    // Every argument is checked before leaving, so one bad call reports all of its faults at once.
    bool ok = true;
    if (!(destFormat < GR_FORMATS)) { AssertFail("destFormat < GR_FORMATS", __FILE__, __LINE__); ok = false; }
    if (!destDims.x) { AssertFail("destDims.x", __FILE__, __LINE__); ok = false; }
    if (!destDims.y) { AssertFail("destDims.y", __FILE__, __LINE__); ok = false; }
    if (!(sourceFormat < GR_FORMATS)) { AssertFail("sourceFormat < GR_FORMATS", __FILE__, __LINE__); ok = false; }
    if (!sourceDims.x) { AssertFail("sourceDims.x", __FILE__, __LINE__); ok = false; }
    if (!sourceDims.y) { AssertFail("sourceDims.y", __FILE__, __LINE__); ok = false; }
    if (!ok)
        return;
    void** sourceTemp = nullptr;
    void** destTemp = nullptr;
    const uint32_t* source = static_cast<const uint32_t*>(sourceBits);
    uint32_t* dest = static_cast<uint32_t*>(destBits);
    if (sourceFormat != GR_FORMAT_ARGB_8888) {
        sourceTemp = ImgMemAlloc(GR_FORMAT_ARGB_8888, sourceDims, 1, nullptr);
        if (!sourceTemp)
            return;
        // GrImageBlt takes tables of level pointers while this function takes the bits of one
        // level, hence the table of a single entry; the write back below does the same.
        const void* from[1] = {sourceBits};
        GrImageBlt(sourceTemp, nullptr, GR_FORMAT_ARGB_8888, from, sourcePalette, sourceFormat, sourceDims, 1, 0);
        source = static_cast<const uint32_t*>(sourceTemp[0]);
    }
    if (destFormat != GR_FORMAT_ARGB_8888) {
        destTemp = ImgMemAlloc(GR_FORMAT_ARGB_8888, destDims, 1, nullptr);
        if (!destTemp) {
            // The destination has not been written yet, so running out of memory here leaves it as
            // it was.
            GrImageFree(sourceTemp);
            return;
        }
        dest = static_cast<uint32_t*>(destTemp[0]);
    }
    ImgScale(dest, destDims, source, sourceDims, sharpness);
    // A temporary destination exists only when the wanted format is not ARGB 8888; otherwise
    // ImgScale has already written the result in place.
    if (destTemp) {
        void* to[1] = {destBits};
        GrImageBlt(to, destPalette, destFormat, destTemp, nullptr, GR_FORMAT_ARGB_8888, destDims, 1, 0);
    }
    GrImageFree(sourceTemp);
    GrImageFree(destTemp);
}

// Finds the file kind, reads the image into a new block and, if the caller takes no palette,
// converts a paletted image to plain colour. The outs are filled only at the end, so any failure
// after they are cleared leaves them cleared. On success the caller owns *bits and frees it with
// GrImageFree.
bool GrImageDecode(unsigned bytes, const void* data, void*** bits, uint32_t** palette, unsigned* format,
                   Coord2u* dims, unsigned* levels) {
    // The palette belongs to the image block, which is freed below when bits is null, so a palette
    // alone could not be handed out. This refusal comes before the outs are cleared and leaves
    // them untouched.
    if (!(bits || !palette)) {
        AssertFail("bits || !palette", __FILE__, __LINE__);
        return false;
    }
    if (bits)
        *bits = nullptr;
    if (palette)
        *palette = nullptr;
    if (format)
        *format = GR_FORMATS;
    if (dims)
        *dims = Coord2u{0, 0};
    if (levels)
        *levels = 0;
    // Must follow the clearing of the outs: GrImageLoadFile passes no data for a file it cannot
    // open and relies on getting cleared outs back.
    if (!data || !bytes)
        return false;
    const FileKind* kind = nullptr;
    unsigned fmt = GR_FORMATS, count = 0;
    Coord2u size{0, 0};
    for (const FileKind& k : s_fileKinds) {
        if (k.detect(data, bytes, &fmt, &size, &count)) {
            kind = &k;
            break;
        }
    }
    if (!kind)
        return false;
    const bool paletted = (ImgFmtClassify(fmt) & IMG_FMT_PALETTED) != 0;
    void** image = nullptr;
    uint32_t* pal = nullptr;
    // A caller that asks for the format but not the bits still needs a paletted image decoded,
    // because the format reported for it depends on the alpha values in its palette. For other
    // formats the detector's answer is enough and nothing is allocated.
    if (bits || (format && paletted)) {
        // Sizes come from the file: a block past the ceiling of decoded
        // images, or one the heap cannot give, is a failed decode, not an
        // out-of-memory report.
        // A P 8 image nobody wants the palette of becomes at least RGB 888:
        // that block answers to the ceiling as well, before either is had.
        const unsigned largest = paletted && !palette ? GR_FORMAT_RGB_888 : fmt;
        if (!ImgMemWithinCeiling(fmt, size, 0, false) || !ImgMemWithinCeiling(largest, size, 0, false)) {
            LogCeiling(kind->name, largest, size);
            return false;
        }
        image = ImgMemTryAlloc(fmt, size, 0, paletted ? &pal : nullptr);
        if (!image) {
            LogMsg(LOG_SEVERITY_WARNING, "GrImage: no memory for a %u x %u image", size.x, size.y);
            return false;
        }
        // The block has room for the full chain, but the file provides only count levels. The
        // caller learns that number through levels and can have GrImageBuildMips make the rest.
        kind->read(data, bytes, fmt, size, count, image, pal);
        if (paletted && !palette) {
            // Nobody wants the palette: the image loses it.
            bool alpha = false;
            // One entry that is not fully opaque is enough for ARGB 8888: 0x80FFFFFF has alpha
            // 0x80 and sets the flag, 0xFF102030 does not. All 256 entries count, even those no
            // texel uses.
            for (unsigned i = 0; i < 256; ++i)
                alpha |= (pal[i] >> 24) != 0xFF;
            const unsigned plain = alpha ? GR_FORMAT_ARGB_8888 : GR_FORMAT_RGB_888;
            // The earlier check covered RGB 888 only, since the palette was not known then. ARGB
            // 8888 is larger and has to pass on its own.
            if (!ImgMemWithinCeiling(plain, size, 0, false)) {
                LogCeiling(kind->name, plain, size);
                GrImageFree(image);
                return false;
            }
            void** converted = ImgMemTryAlloc(plain, size, 0, nullptr);
            if (!converted) {
                LogMsg(LOG_SEVERITY_WARNING, "GrImage: no memory for a %u x %u image", size.x, size.y);
                GrImageFree(image);
                return false;
            }
            // Only the levels the file provided are converted. The old image must stay until this
            // is done, because pal came with it.
            GrImageBlt(converted, nullptr, plain, image, pal, fmt, size, count, 0);
            GrImageFree(image);
            image = converted;
            pal = nullptr;
            fmt = plain;
        }
    }
    // The block goes to the caller or is freed here; image is null when nothing was decoded, which
    // GrImageFree accepts.
    if (bits)
        *bits = image;
    else
        GrImageFree(image);
    if (palette)
        *palette = pal;
    if (format)
        *format = fmt;
    if (dims)
        *dims = size;
    if (levels)
        *levels = count;
    return true;
}

namespace {

// Encodes with the writer of an extension (compared without case).
int SaveByExtension(TArray<uint8_t>* fileData, const char* extension, const void* const* bits,
                    const uint32_t* palette, unsigned format, const Coord2u& dims, unsigned levels) {
    for (const WriterKind& w : s_imageWriters) {
        if (!SameNoCase(extension, w.extension))
            continue;
        // The caller's old contents move into fresh and go with it on return. This happens only
        // once a writer is found, so an unknown extension leaves fileData as it was.
        TArray<uint8_t> fresh(65536);
        fileData->Swap(fresh);
        return w.write(bits, palette, format, dims, CutLevels(dims, levels), fileData);
    }
    return 0;
}

// A null palette is fine for every format that is not paletted.
bool CheckPalette(const uint32_t* palette, unsigned format) {
    if (!(palette || !(ImgFmtClassify(format) & IMG_FMT_PALETTED))) {
        AssertFail("palette || !(ImgFmtClassify(format) & IMG_FMT_PALETTED)", __FILE__, __LINE__);
        return false;
    }
    return true;
}

// Clearing the lowest set bit leaves 0 only for a power of two: 8 & 7 is 0, but 12 & 11 is 8. Zero
// is refused separately, as it would pass that test.
bool ImageIsPow2(unsigned v) {
    return v && !(v & (v - 1));
}

} // namespace

// The name only selects the writer and no file is opened. It may be a path, a file name or a bare
// extension: "art.v2/wall.dds" and "dds" both choose the dds writer. A null name matches none and
// gives 0.
int GrImageSaveMemory(TArray<uint8_t>* fileData, const char* name, const void* const* bits, const uint32_t* palette,
                      unsigned format, const Coord2u& dims, unsigned levels) {
    if (!fileData) {
        AssertFail("fileData", __FILE__, __LINE__);
        return 0;
    }
    if (!CheckPalette(palette, format))
        return 0;
    // The text after the last dot of the file-name part, or all of it.
    const char* base = name ? name : "";
    // Directories are cut off first, so that a dot in one of them is not taken for the start of
    // the extension: "art.v2/bmp" gives "bmp", not "v2/bmp".
    for (const char* p = base; *p; ++p)
        if (*p == '/' || *p == '\\')
            base = p + 1;
    const char* dot = strrchr(base, '.');
    return SaveByExtension(fileData, dot ? dot + 1 : base, bits, palette, format, dims, levels);
}

// The image is encoded completely in memory before the file is opened, so an unknown extension or
// a failed encoding never touches a file already at path.
bool GrImageSaveFile(const wchar_t* path, const void* const* bits, const uint32_t* palette, unsigned format,
                     const Coord2u& dims, unsigned levels) {
    if (!path || !CheckPalette(palette, format))
        return false;
    const wchar_t* base = path;
    for (const wchar_t* p = path; *p; ++p)
        if (*p == L'/' || *p == L'\\')
            base = p + 1;
    const wchar_t* dot = wcsrchr(base, L'.');
    const wchar_t* wideExtension = dot ? dot + 1 : base;
    // Extensions are plain ASCII; anything else matches no writer.
    char extension[16];
    unsigned i = 0;
    // Stops at 15 characters to keep room for the terminator.
    for (; wideExtension[i] && i + 1 < sizeof(extension); ++i) {
        // Without this test the cast would drop the high bits, and a character such as 0x0162
        // would turn into 0x62, 'b', and could match "bmp".
        if (wideExtension[i] > 0x7F)
            return false;
        extension[i] = (char)wideExtension[i];
    }
    // A character left over means the extension did not fit; it is refused rather than cut short.
    if (wideExtension[i])
        return false;
    extension[i] = 0;
    TArray<uint8_t> data;
    if (!SaveByExtension(&data, extension, bits, palette, format, dims, levels) || !data.Count())
        return false;
    unsigned error = 0;
    HFile file = FileOpen(path, FILE_OPEN_WRITE, &error);
    if (!file)
        return false;
    FileWrite(file, data.Ptr(), data.Count());
    HandleClose(file);
    return true;
}

bool GrImageLoadFile(const wchar_t* path, void*** bits, uint32_t** palette, unsigned* format, Coord2u* dims,
                     unsigned* levels) {
    HFile file = path ? FileOpen(path, FILE_OPEN_READ, nullptr) : nullptr;
    if (!file)
        return GrImageDecode(0, nullptr, bits, palette, format, dims, levels);
    unsigned bytes = 0;
    const void* data = FileReadLock(file, &bytes);
    // The decoder reads straight from the locked file data, so the lock is held until it returns.
    // The image has a block of its own and does not need the lock afterwards.
    bool ok = GrImageDecode(data ? bytes : 0, data, bits, palette, format, dims, levels);
    if (data)
        FileReadRelease(file, data);
    HandleClose(file);
    return ok;
}

// Works like GrImageDecode, but for DDS data alone and without a palette. With bits null it still
// makes every check and reports format, size and levels.
bool GrImageDecodeCube(unsigned bytes, const void* data, void**** bits, unsigned* format, Coord2u* dims,
                       unsigned* levels) {
    if (bits)
        *bits = nullptr;
    if (format)
        *format = GR_FORMATS;
    if (dims)
        *dims = Coord2u{0, 0};
    if (levels)
        *levels = 0;
    unsigned fmt = GR_FORMATS, count = 0, kind = 0;
    Coord2u size{0, 0};
    if (!data || !bytes || !ImgDdsDetectKind(data, bytes, &fmt, &size, &count, &kind) || kind != 2)
        return false;
    // The real level count is passed, not 0 as in GrImageDecode: a cube block holds just the
    // levels of the file, so no room is left for building more.
    if (!ImgMemWithinCeiling(fmt, size, count, true)) {
        LogCeiling("cube", fmt, size);
        return false;
    }
    // The detector fits one face's levels to the data; a cube needs six.
    uint64_t faceBytes = 0;
    // Summed in 64 bits, so that sizes taken from the file cannot wrap round and pass the test
    // below.
    for (unsigned l = 0; l < count; ++l)
        faceBytes += ImgCalcLevelSize64(ImgFmtGetBitsPerPixel(fmt), ImgFmtGetBlockSize(fmt), size, l);
    // The texels follow the 4-byte magic and the header, whose size is stored at offset 4: 4 + 124
    // = 128. Six 64 x 64 DXT1 faces of one level take 6 * 2048 = 12288 bytes, so the file needs at
    // least 12416. Starting from 4ull keeps a huge header size from wrapping.
    const uint64_t start = 4ull + ImgFileLoad32(static_cast<const uint8_t*>(data) + 4);
    if (start + 6 * faceBytes > bytes) {
        LogMsg(LOG_SEVERITY_WARNING, "GrImage: cube file of %u bytes holds fewer than six faces", bytes);
        return false;
    }
    if (bits) {
        void*** cube = ImgMemTryAllocCube(fmt, size, count);
        if (!cube) {
            LogMsg(LOG_SEVERITY_WARNING, "GrImage: no memory for a %u x %u cube", size.x, size.y);
            return false;
        }
        ImgDdsReadCube(data, bytes, fmt, size, count, cube);
        *bits = cube;
    }
    if (format)
        *format = fmt;
    if (dims)
        *dims = size;
    if (levels)
        *levels = count;
    return true;
}

void GrImageBltRect(void* const* destBits, const uint32_t* destPalette, unsigned destFormat, const Coord2u& destPos,
                    const Coord2u& destDims, const void* const* sourceBits, const uint32_t* sourcePalette,
                    unsigned sourceFormat, const Rect2u& sourceRect, const Coord2u& sourceDims, unsigned levels,
                    unsigned bltFlags) {
    if (!(destPalette || !(ImgFmtClassify(destFormat) & IMG_FMT_PALETTED))) {
        AssertFail("destPalette || !(ImgFmtClassify(destFormat) & IMG_FMT_PALETTED)", __FILE__, __LINE__);
        return;
    }
    if (!(sourcePalette || !(ImgFmtClassify(sourceFormat) & IMG_FMT_PALETTED))) {
        AssertFail("sourcePalette || !(ImgFmtClassify(sourceFormat) & IMG_FMT_PALETTED)", __FILE__, __LINE__);
        return;
    }
    const Coord2u destBlock = ImgFmtGetBlockSize(destFormat);
    bool ok = true;
    // Block sides are powers of two, so side - 1 masks the part inside a block, and the OR tests
    // both values at once. With blocks of 4 the mask is 3: position 8 and size 64 pass, position 6
    // leaves 2 and fails.
    if ((destPos.x | destDims.x) & (destBlock.x - 1)) {
        AssertFail("!((destPos.x | destDims.x) & (destBlock.x - 1))", __FILE__, __LINE__);
        ok = false;
    }
    if ((destPos.y | destDims.y) & (destBlock.y - 1)) {
        AssertFail("!((destPos.y | destDims.y) & (destBlock.y - 1))", __FILE__, __LINE__);
        ok = false;
    }
    if ((sourceRect.x0 | sourceRect.x1 | sourceDims.x) & (destBlock.x - 1)) {
        AssertFail("!((sourceRect.x0 | sourceRect.x1 | sourceDims.x) & (destBlock.x - 1))", __FILE__, __LINE__);
        ok = false;
    }
    if ((sourceRect.y0 | sourceRect.y1 | sourceDims.y) & (destBlock.y - 1)) {
        AssertFail("!((sourceRect.y0 | sourceRect.y1 | sourceDims.y) & (destBlock.y - 1))", __FILE__, __LINE__);
        ok = false;
    }
    if (!ImageIsPow2(destDims.x)) { AssertFail("MathIsPow2(destDims.x)", __FILE__, __LINE__); ok = false; }
    if (!ImageIsPow2(destDims.y)) { AssertFail("MathIsPow2(destDims.y)", __FILE__, __LINE__); ok = false; }
    if (!ImageIsPow2(sourceDims.x)) { AssertFail("MathIsPow2(sourceDims.x)", __FILE__, __LINE__); ok = false; }
    if (!ImageIsPow2(sourceDims.y)) { AssertFail("MathIsPow2(sourceDims.y)", __FILE__, __LINE__); ok = false; }
    if (!ok)
        return;
    const unsigned destChain = ImgCalcLevelCount(destDims);
    const unsigned sourceChain = ImgCalcLevelCount(sourceDims);
    // Each converted level must exist in both images. A 256 x 256 destination has 9 levels and a
    // 64 x 64 source 7, so at most 7 are converted.
    const unsigned chain = destChain < sourceChain ? destChain : sourceChain;
    if (!levels || levels > chain)
        levels = chain;
    ImgBlt(destBits, destPalette, destFormat, destPos, destDims, nullptr, sourceBits, sourcePalette, sourceFormat,
           sourceRect, sourceDims, nullptr, levels, bltFlags, nullptr);
}

// The level table in bits must already have memory for every level up to the target, as the
// full-chain blocks of GrImageAlloc and GrImageDecode do. Levels below levelsProvided are read and
// never changed.
void GrImageBuildMips(void* const* bits, const uint32_t* palette, unsigned format, const Coord2u& dims,
                      unsigned levelsProvided, unsigned levelsWanted, float sharpness) {
    if (!(format < GR_FORMATS)) {
        AssertFail("format < GR_FORMATS", __FILE__, __LINE__);
        return;
    }
    if (!levelsProvided) {
        AssertFail("levelsProvided", __FILE__, __LINE__);
        return;
    }
    if (!CheckPalette(palette, format))
        return;
    const unsigned target = CutLevels(dims, levelsWanted);
    // Nothing is missing, so no temporary image is made.
    if (levelsProvided >= target)
        return;
    // The work is done in ARGB 8888: in place, or in a temporary image.
    void** work = const_cast<void**>(bits);
    void** temp = nullptr;
    if (format != GR_FORMAT_ARGB_8888) {
        temp = ImgMemAlloc(GR_FORMAT_ARGB_8888, dims, target, nullptr);
        if (!temp)
            return;
        // Only the provided levels are converted; the rest of the temporary image is filled by the
        // scaling loop.
        ImgBltLevels(temp, nullptr, GR_FORMAT_ARGB_8888, nullptr, bits, palette, format, nullptr, dims,
                     levelsProvided, 0, nullptr);
        work = temp;
    }
    // Must run upwards, because each level is the source of the next. levelsProvided is at least 1
    // here, so i - 1 is never below 0.
    for (unsigned i = levelsProvided; i < target; ++i) {
        // A side that shifts down to 0 stays at 1. For a 16 x 2 image and i = 3 this scales 4 x 1
        // to 2 x 1.
        const Coord2u from = {dims.x >> (i - 1) ? dims.x >> (i - 1) : 1, dims.y >> (i - 1) ? dims.y >> (i - 1) : 1};
        const Coord2u to = {dims.x >> i ? dims.x >> i : 1, dims.y >> i ? dims.y >> i : 1};
        ImgScale(static_cast<uint32_t*>(work[i]), to, static_cast<const uint32_t*>(work[i - 1]), from, sharpness);
    }
    if (temp) {
        // Only the new levels are written back, so the provided ones are spared a round trip
        // through ARGB 8888 that could alter them.
        for (unsigned i = levelsProvided; i < target; ++i) {
            const Coord2u to = {dims.x >> i ? dims.x >> i : 1, dims.y >> i ? dims.y >> i : 1};
            // Each level is passed as an image of one level with its own dimensions, so the tables
            // hold a single pointer.
            void* dest[1] = {bits[i]};
            const void* source[1] = {temp[i]};
            ImgBltLevels(dest, palette, format, nullptr, source, nullptr, GR_FORMAT_ARGB_8888, nullptr, to, 1, 0,
                         nullptr);
        }
        GrImageFree(temp);
    }
}

// Does more than test: data that starts with the magic is expanded into out, and the result is
// that of ImgZtexBloat.
int GrImageIsZtex(unsigned bytes, const void* data, TArray<uint8_t>* out, void** state) {
    // The length is tested first, because memcmp reads four bytes.
    if (bytes <= 3 || !data || memcmp(data, "ZTEX", 4))
        return 0;
    return ImgZtexBloat(bytes, data, out, state);
}
