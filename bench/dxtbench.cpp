// DXT codec benchmark: encoding (DXT1, DXT5) and decoding speed in MB of
// pixels per second, with the RMS error of the decoded blocks against the
// source, on generated images (gradients, noise, flat areas, alpha ramps).
// Beside it, when the build found it, stb_dxt's encoder in its normal and
// high-quality modes on the same pixels, and the tests' reference decoder.
// Each encode is timed three times and the best run counts.  The codec's
// output is compared with the digest recorded in dxtvectors.h.  The codec
// runs in the widest instruction set the processor has (printed), and once
// more limited to SSE2, the form for processors without SSE4.1.  Prints its
// figures; not a test.
#include <windows.h>

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/imgfmt.h"
#include "tests/engine/gr/img/dxtref.h"
#include "tests/engine/gr/img/dxtseeded.h"
#include "tests/engine/gr/img/dxtvectors.h"

#if DXT_BENCH_STB
#define STB_DXT_IMPLEMENTATION
#include <stb_dxt.h>
#endif

namespace {

enum : unsigned { SIDE = DXT_BENCH_SIDE, BLOCKS = SIDE / 4 * (SIDE / 4) };

double Now() {
    LARGE_INTEGER c, f;
    QueryPerformanceCounter(&c);
    QueryPerformanceFrequency(&f);
    return (double)c.QuadPart / (double)f.QuadPart;
}

void GetBlock(const std::vector<uint32_t>& img, unsigned b, uint32_t* px) {
    DxtBenchBlock(img, b, px);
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
const unsigned RUNS = 3;  // each encode timed this often, the best run counts

double EncodeOurs(const std::vector<uint32_t>& img, unsigned format, const char* label) {
    unsigned alphaEnc, transform;
    ImgDxtGetSettings(format, &alphaEnc, &transform);
    const unsigned bytes = format == GR_FORMAT_DXT1 ? 8 : 16;
    std::vector<uint8_t> out((size_t)BLOCKS * bytes);
    double best = 1e30;
    for (unsigned run = 0; run < RUNS; ++run) {
        const double t0 = Now();
        for (unsigned b = 0; b < BLOCKS; ++b) {
            uint32_t px[16], words[4];
            unsigned count;
            GetBlock(img, b, px);
            ImgDxtEncodeBlock(words, &count, px, alphaEnc, transform);
            memcpy(out.data() + (size_t)b * bytes, words, bytes);
        }
        const double t = Now() - t0;
        best = t < best ? t : best;
    }
    DxtDigest digest;
    for (unsigned b = 0; b < BLOCKS; ++b) {
        uint32_t w[4];
        memcpy(w, out.data() + (size_t)b * bytes, bytes);
        for (unsigned i = 0; i < bytes / 4; ++i)
            digest.Add(w[i]);
    }
    const bool same = digest.h == kDxtBenchDigest[format == GR_FORMAT_DXT1 ? 0 : 1];
    std::vector<uint32_t> dec(16);
    const double t2 = Now();
    for (unsigned b = 0; b < BLOCKS; ++b)
        ImgDxtDecodeBlock(dec.data(), out.data() + (size_t)b * bytes, alphaEnc, transform);
    const double t3 = Now();
    for (unsigned b = 0; b < BLOCKS; ++b)
        DxtRefDecode(dec.data(), out.data() + (size_t)b * bytes, format);
    const double t4 = Now();
    printf("%-26s encode %7.2f MB/s  decode %8.1f MB/s (reference decoder %8.1f MB/s)  RMS %.3f  output %s\n",
           label, MB / best, MB / (t3 - t2), MB / (t4 - t3),
           Rms(img, out, format, format != GR_FORMAT_DXT1), same ? "as recorded" : "DIFFERS FROM THE RECORDED OUTPUT");
    return MB / best;
}

#if DXT_BENCH_STB
double EncodeStb(const std::vector<uint32_t>& img, unsigned format, int mode) {
    const unsigned bytes = format == GR_FORMAT_DXT1 ? 8 : 16;
    std::vector<uint8_t> out((size_t)BLOCKS * bytes);
    double best = 1e30;
    for (unsigned run = 0; run < RUNS; ++run) {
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
        const double t = Now() - t0;
        best = t < best ? t : best;
    }
    // stb writes opaque DXT1 blocks: its error is measured over opaque
    // source pixels only, as the codec's is.
    printf("%-26s encode %7.2f MB/s  RMS %.3f\n",
           format == GR_FORMAT_DXT1 ? (mode ? "stb_dxt DXT1 high quality" : "stb_dxt DXT1")
                                    : (mode ? "stb_dxt DXT5 high quality" : "stb_dxt DXT5"),
           MB / best, Rms(img, out, format, format != GR_FORMAT_DXT1));
    return MB / best;
}
#endif

} // namespace

int main() {
    const std::vector<uint32_t> img = DxtBenchImage();
    printf("DXT codec on %u x %u pixels (%.1f MB)\n", SIDE, SIDE, MB);
    static const char* const levels[] = {"SSE2", "SSE4.1", "AVX2"};
    const unsigned level = ImgDxtLimitEncoder(2);
    printf("colour encoder: %s\n", levels[level]);
    const double ours1 = EncodeOurs(img, GR_FORMAT_DXT1, "codec DXT1");
    const double ours5 = EncodeOurs(img, GR_FORMAT_DXT5, "codec DXT5");
    if (level > 0) {  // the form for processors without SSE4.1
        ImgDxtLimitEncoder(0);
        EncodeOurs(img, GR_FORMAT_DXT1, "codec DXT1, SSE2 only");
        EncodeOurs(img, GR_FORMAT_DXT5, "codec DXT5, SSE2 only");
        ImgDxtLimitEncoder(2);
    }
#if DXT_BENCH_STB
    const double stb1 = EncodeStb(img, GR_FORMAT_DXT1, STB_DXT_NORMAL);
    EncodeStb(img, GR_FORMAT_DXT1, STB_DXT_HIGHQUAL);
    const double stb5 = EncodeStb(img, GR_FORMAT_DXT5, STB_DXT_NORMAL);
    EncodeStb(img, GR_FORMAT_DXT5, STB_DXT_HIGHQUAL);
    printf("encode speed against stb_dxt's default mode: DXT1 %.2f, DXT5 %.2f\n", ours1 / stb1, ours5 / stb5);
#else
    (void)ours1;
    (void)ours5;
    printf("stb_dxt.h not found at build time: no comparison\n");
#endif
    return 0;
}
