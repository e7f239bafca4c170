// DXT codec benchmark: encoding (DXT1, DXT5) and decoding speed in MB of
// pixels per second, with the RMS error of the decoded blocks against the
// source, on generated images (gradients, noise, flat areas, alpha ramps).
// Beside it, when the build found it, stb_dxt's encoder in its normal and
// high-quality modes on the same pixels, and the tests' reference decoder.
// Prints its figures; not a test.
#include <windows.h>

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/imgfmt.h"
#include "tests/engine/gr/img/dxtref.h"

#if DXT_BENCH_STB
#define STB_DXT_IMPLEMENTATION
#include <stb_dxt.h>
#endif

namespace {

enum : unsigned { SIDE = 1024, BLOCKS = SIDE / 4 * (SIDE / 4) };

double Now() {
    LARGE_INTEGER c, f;
    QueryPerformanceCounter(&c);
    QueryPerformanceFrequency(&f);
    return (double)c.QuadPart / (double)f.QuadPart;
}

// Four quadrants: colour gradients, noise, flat areas with edges, and an
// alpha ramp over a gradient.
std::vector<uint32_t> MakeImage() {
    std::vector<uint32_t> px(SIDE * SIDE);
    uint32_t seed = 1;
    for (unsigned y = 0; y < SIDE; ++y) {
        for (unsigned x = 0; x < SIDE; ++x) {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            const unsigned q = (y >= SIDE / 2) * 2 + (x >= SIDE / 2);
            uint32_t p;
            switch (q) {
            case 0: p = 0xFF000000 | (x & 255) << 16 | (y & 255) << 8 | ((x + y) & 255); break;
            case 1: p = 0xFF000000 | (seed & 0xFFFFFF); break;
            case 2: p = ((x / 24 + y / 40) & 1) ? 0xFF3060A0 : 0xFFE0C020; break;
            default: p = (uint32_t)((x * 7 + y) & 255) << 24 | (y & 255) << 16 | 0x8000 | (x & 255); break;
            }
            px[y * SIDE + x] = p;
        }
    }
    return px;
}

void GetBlock(const std::vector<uint32_t>& img, unsigned b, uint32_t* px) {
    const unsigned bx = b % (SIDE / 4), by = b / (SIDE / 4);
    for (unsigned y = 0; y < 4; ++y)
        for (unsigned x = 0; x < 4; ++x)
            px[4 * y + x] = img[(by * 4 + y) * SIDE + bx * 4 + x];
}

double Rms(const std::vector<uint32_t>& img, const std::vector<uint8_t>& blocks, unsigned format, bool withAlpha) {
    const unsigned bytes = format == GR_FORMAT_DXT1 ? 8 : 16;
    double sum = 0;
    uint64_t n = 0;
    for (unsigned b = 0; b < BLOCKS; ++b) {
        uint32_t src[16], dec[16];
        GetBlock(img, b, src);
        DxtRefDecode(dec, blocks.data() + (size_t)b * bytes, format);
        for (unsigned i = 0; i < 16; ++i) {
            if (format == GR_FORMAT_DXT1 && (src[i] >> 24) < 128)
                continue;
            for (unsigned ch = 0; ch < (withAlpha ? 32u : 24u); ch += 8) {
                const double d = (double)((src[i] >> ch) & 255) - (double)((dec[i] >> ch) & 255);
                sum += d * d;
                ++n;
            }
        }
    }
    return n ? sqrt(sum / (double)n) : 0;
}

const double MB = SIDE * SIDE * 4 / 1048576.0;

void EncodeOurs(const std::vector<uint32_t>& img, unsigned format) {
    unsigned alphaEnc, transform;
    ImgDxtGetSettings(format, &alphaEnc, &transform);
    const unsigned bytes = format == GR_FORMAT_DXT1 ? 8 : 16;
    std::vector<uint8_t> out((size_t)BLOCKS * bytes);
    const double t0 = Now();
    for (unsigned b = 0; b < BLOCKS; ++b) {
        uint32_t px[16], words[4];
        unsigned count;
        GetBlock(img, b, px);
        ImgDxtEncodeBlock(words, &count, px, alphaEnc, transform);
        memcpy(out.data() + (size_t)b * bytes, words, bytes);
    }
    const double t1 = Now();
    std::vector<uint32_t> dec(16);
    const double t2 = Now();
    for (unsigned b = 0; b < BLOCKS; ++b)
        ImgDxtDecodeBlock(dec.data(), out.data() + (size_t)b * bytes, alphaEnc, transform);
    const double t3 = Now();
    for (unsigned b = 0; b < BLOCKS; ++b)
        DxtRefDecode(dec.data(), out.data() + (size_t)b * bytes, format);
    const double t4 = Now();
    printf("%-26s encode %7.2f MB/s  decode %8.1f MB/s (reference decoder %8.1f MB/s)  RMS %.3f\n",
           format == GR_FORMAT_DXT1 ? "codec DXT1" : "codec DXT5", MB / (t1 - t0), MB / (t3 - t2), MB / (t4 - t3),
           Rms(img, out, format, format != GR_FORMAT_DXT1));
}

#if DXT_BENCH_STB
void EncodeStb(const std::vector<uint32_t>& img, unsigned format, int mode) {
    const unsigned bytes = format == GR_FORMAT_DXT1 ? 8 : 16;
    std::vector<uint8_t> out((size_t)BLOCKS * bytes);
    const double t0 = Now();
    for (unsigned b = 0; b < BLOCKS; ++b) {
        uint32_t px[16];
        uint8_t rgba[64];
        GetBlock(img, b, px);
        for (unsigned i = 0; i < 16; ++i) {
            rgba[4 * i] = (uint8_t)(px[i] >> 16);
            rgba[4 * i + 1] = (uint8_t)(px[i] >> 8);
            rgba[4 * i + 2] = (uint8_t)px[i];
            rgba[4 * i + 3] = (uint8_t)(px[i] >> 24);
        }
        stb_compress_dxt_block(out.data() + (size_t)b * bytes, rgba, format != GR_FORMAT_DXT1, mode);
    }
    const double t1 = Now();
    // stb writes opaque DXT1 blocks: its error is measured over opaque
    // source pixels only, as the codec's is.
    printf("%-26s encode %7.2f MB/s  RMS %.3f\n",
           format == GR_FORMAT_DXT1 ? (mode ? "stb_dxt DXT1 high quality" : "stb_dxt DXT1")
                                    : (mode ? "stb_dxt DXT5 high quality" : "stb_dxt DXT5"),
           MB / (t1 - t0), Rms(img, out, format, format != GR_FORMAT_DXT1));
}
#endif

} // namespace

int main() {
    const std::vector<uint32_t> img = MakeImage();
    printf("DXT codec on %u x %u pixels (%.1f MB)\n", SIDE, SIDE, MB);
    EncodeOurs(img, GR_FORMAT_DXT1);
    EncodeOurs(img, GR_FORMAT_DXT5);
#if DXT_BENCH_STB
    EncodeStb(img, GR_FORMAT_DXT1, STB_DXT_NORMAL);
    EncodeStb(img, GR_FORMAT_DXT1, STB_DXT_HIGHQUAL);
    EncodeStb(img, GR_FORMAT_DXT5, STB_DXT_NORMAL);
    EncodeStb(img, GR_FORMAT_DXT5, STB_DXT_HIGHQUAL);
#else
    printf("stb_dxt.h not found at build time: no comparison\n");
#endif
    return 0;
}
