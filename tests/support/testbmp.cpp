// Test support: 24-bit BMP writer and reader.
#include "support/testbmp.h"

#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

// Rows are requested from the bottom up; row must fill width * 3 bytes of out in blue, green, red
// order from the top-based row y. A failed write or close returns false but leaves the file on
// disk.
bool WriteRows(const std::string& path, unsigned width, unsigned height,
               void (*row)(const void* source, unsigned y, unsigned width, uint8_t* out), const void* source) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        return false;
    // BMP rows are padded to a multiple of four bytes: width 5 needs 15, so 16 are written.
    unsigned rowBytes = (width * 3 + 3) & ~3u;
    BITMAPFILEHEADER fileHeader = {};
    BITMAPINFOHEADER info = {};
    fileHeader.bfType = 0x4D42;
    fileHeader.bfOffBits = sizeof(fileHeader) + sizeof(info);
    fileHeader.bfSize = fileHeader.bfOffBits + rowBytes * height;
    info.biSize = sizeof(info);
    info.biWidth = (LONG)width;
    info.biHeight = (LONG)height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    bool ok = fwrite(&fileHeader, sizeof(fileHeader), 1, file) == 1 && fwrite(&info, sizeof(info), 1, file) == 1;
    // Callbacks never touch the padding, so it keeps these zeros.
    std::vector<uint8_t> out(rowBytes, 0);
    for (unsigned y = height; ok && y-- > 0;) {
        row(source, y, width, out.data());
        ok = fwrite(out.data(), rowBytes, 1, file) == 1;
    }
    // fclose comes first so that the file is closed even after a failed write, and so that an
    // error flushing buffered data counts too.
    return fclose(file) == 0 && ok;
}

struct BgrSource {
    const uint8_t* pixels;
    unsigned stride;
};

}  // namespace

bool TestBmpWriteArgb(const std::string& path, const uint32_t* pixels, unsigned width, unsigned height) {
    struct Source {
        const uint32_t* pixels;
    } source = {pixels};
    return WriteRows(path, width, height,
                     [](const void* s, unsigned y, unsigned w, uint8_t* out) {
                         const uint32_t* p = static_cast<const Source*>(s)->pixels + (size_t)y * w;
                         for (unsigned x = 0; x < w; ++x) {
                             // 0xFF102030 is stored as 30 20 10; the alpha byte is dropped.
                             out[x * 3] = (uint8_t)p[x];
                             out[x * 3 + 1] = (uint8_t)(p[x] >> 8);
                             out[x * 3 + 2] = (uint8_t)(p[x] >> 16);
                         }
                     },
                     &source);
}

bool TestBmpWriteBgr(const std::string& path, const uint8_t* pixels, unsigned width, unsigned height,
                     unsigned stride) {
    BgrSource source = {pixels, stride};
    return WriteRows(path, width, height,
                     [](const void* s, unsigned y, unsigned w, uint8_t* out) {
                         const BgrSource* src = static_cast<const BgrSource*>(s);
                         // stride counts bytes and may exceed w * 3; the surplus of each source
                         // row is not copied.
                         memcpy(out, src->pixels + (size_t)y * src->stride, (size_t)w * 3);
                     },
                     &source);
}

// When the header is rejected the outputs stay untouched. When a row is cut short the size is
// still set, and the rows not read remain zero.
bool TestBmpRead(const std::string& path, std::vector<uint32_t>* pixels, unsigned* width, unsigned* height) {
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return false;
    BITMAPFILEHEADER fileHeader;
    BITMAPINFOHEADER info;
    // The order matters: fields are tested only once both headers have been read, and the seek
    // then skips whatever lies between them and the pixels.
    bool ok = fread(&fileHeader, sizeof(fileHeader), 1, file) == 1 && fread(&info, sizeof(info), 1, file) == 1 &&
              fileHeader.bfType == 0x4D42 && info.biBitCount == 24 && info.biCompression == BI_RGB &&
              info.biWidth > 0 && info.biHeight != 0 && fseek(file, (long)fileHeader.bfOffBits, SEEK_SET) == 0;
    if (ok) {
        unsigned w = (unsigned)info.biWidth, h = (unsigned)abs(info.biHeight);
        unsigned rowBytes = (w * 3 + 3) & ~3u;
        std::vector<uint8_t> row(rowBytes);
        pixels->assign((size_t)w * h, 0);
        for (unsigned i = 0; ok && i < h; ++i) {
            ok = fread(row.data(), rowBytes, 1, file) == 1;
            // A positive height means the bottom row comes first: with h = 3, file row 0 lands in
            // y = 2. A negative height is stored top-down.
            unsigned y = info.biHeight > 0 ? h - 1 - i : i;
            for (unsigned x = 0; ok && x < w; ++x)
                (*pixels)[(size_t)y * w + x] =
                    (uint32_t)row[x * 3] | ((uint32_t)row[x * 3 + 1] << 8) | ((uint32_t)row[x * 3 + 2] << 16);
        }
        *width = w;
        *height = h;
    }
    fclose(file);
    return ok;
}

// Returns an empty string when the environment variable is unset or empty.
std::string TestBmpPath(const char* name) {
    const char* bin = getenv("QV_TEST_BIN");
    if (!bin || !*bin)
        return std::string();
    return std::string(bin) + "\\" + name;
}

// Compares the three low bytes separately and ignores the top one, so pixels read back with a zero
// alpha can match opaque ones. The tolerance is inclusive: 0x10 and 0x14 match at 4, not at 3.
bool TestColourNear(uint32_t a, uint32_t b, int tolerance) {
    for (unsigned shift = 0; shift < 24; shift += 8) {
        const int d = (int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance)
            return false;
    }
    return true;
}
