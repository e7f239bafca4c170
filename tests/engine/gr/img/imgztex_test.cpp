// Texture files: the exact bytes of small levels (a transparent block,
// runs split at 18), stage order and masks seen through round trips
// compared on decoded pixels, ZTTX terrain borders left out and mirrored
// back, the detector's refusals of short and inconsistent files, and the
// expansion of a stored one-level file into every level.
#include <gtest/gtest.h>
#include <string.h>
#include <vector>

#include "engine/gr/grimage.h"
#include "engine/gr/img/imgblt.h"
#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/imgfile.h"
#include "engine/gr/img/imgmem.h"
#include "support/testsupport.h"
#include "tests/engine/gr/img/imgdecode.h"

namespace {

// Repeatable random words. The lowest bit of the state simply alternates from call to call, so the
// upper bits are folded in; callers take Next() % 4 and need usable low bits.
struct ZtexRng {
    uint32_t s;
    uint32_t Next() {
        s = s * 1664525u + 1013904223u;
        return s ^ (s >> 15);
    }
};

// Owns a level array and frees it at scope end, also when an ASSERT leaves the test early. Don't
// copy one: both copies would free the same array.
struct Image {
    void** bits = nullptr;
    ~Image() { GrImageFree(bits); }
};

// The extension in the name picks the container, ZTTX or ZTEX. A level count of 0 asks for the
// full chain, as it does for GrImageAlloc. A failed save is reported but doesn't stop the test;
// the returned bytes are then whatever was written.
std::vector<uint8_t> Write(unsigned format, Coord2u dims, unsigned levels, void** bits, bool zttx = false) {
    TArray<uint8_t> out;
    EXPECT_EQ(1, GrImageSaveMemory(&out, zttx ? "t.zttx" : "t.ztex", bits, nullptr, format, dims, levels));
    return std::vector<uint8_t>(out.Ptr(), out.Ptr() + out.Count());
}

// Decoded ARGB pixels of level 0 of a file.
std::vector<uint32_t> DecodePixels(const std::vector<uint8_t>& file, unsigned* format = nullptr,
                                   unsigned* levels = nullptr, Coord2u* dimsOut = nullptr) {
    // The Image frees the decoded levels on return, so only the ARGB copy outlives this call.
    Image img;
    unsigned f = 0, n = 0;
    Coord2u dims{0, 0};
    EXPECT_TRUE(GrImageDecode((unsigned)file.size(), file.data(), &img.bits, nullptr, &f, &dims, &n));
    if (format)
        *format = f;
    if (levels)
        *levels = n;
    if (dimsOut)
        *dimsOut = dims;
    std::vector<uint32_t> px((size_t)dims.x * dims.y);
    // A failed decode has been reported above but execution goes on, so the conversion runs only
    // when there are levels to read.
    if (img.bits) {
        void* to[1] = {px.data()};
        GrImageBlt(to, nullptr, GR_FORMAT_ARGB_8888, img.bits, nullptr, f, dims, 1, 0);
    }
    return px;
}

// The in-memory counterpart of DecodePixels, through the same conversion. Comparing the two checks
// colours rather than block bits, which may differ where a block is stored as a plain colour or a
// run.
std::vector<uint32_t> LevelPixels(void** bits, unsigned format, Coord2u dims) {
    std::vector<uint32_t> px((size_t)dims.x * dims.y);
    void* to[1] = {px.data()};
    GrImageBlt(to, nullptr, GR_FORMAT_ARGB_8888, bits, nullptr, format, dims, 1, 0);
    return px;
}

uint32_t Load(const std::vector<uint8_t>& v, size_t at) {
    return ImgFileLoad32(v.data() + at);
}

TEST(GrImgZtex, TransparentBlockAndRunsByTheByte) {
    Image img;
    img.bits = GrImageAlloc(GR_FORMAT_DXT1, Coord2u{4, 4}, 1, nullptr);
    // The low half, endpoint 1, isn't greater than the high half, endpoint 2, which selects the
    // DXT1 mode where index 3 is transparent. The index word of all ones then makes all 16 texels
    // clear.
    ImgFileStore32(static_cast<uint8_t*>(img.bits[0]), 0x00020001);
    ImgFileStore32(static_cast<uint8_t*>(img.bits[0]) + 4, 0xFFFFFFFF);
    auto file = Write(GR_FORMAT_DXT1, Coord2u{4, 4}, 1, img.bits);
    ASSERT_EQ(24u, file.size());
    EXPECT_EQ(0, memcmp(file.data(), "ZTEXDXT1\x04\x00\x04\x00", 12));
    // A level's size counts its own 8-byte head: 4 for the size, 4 for the flags and 4 for one
    // word of codes make 12, and the 12-byte file header brings the file to 24.
    EXPECT_EQ(12u, Load(file, 12));
    EXPECT_EQ(1u, Load(file, 16));
    // Codes are read from the top bit down. Here 1 is a run of one block and the next 1 says that
    // the run is transparent; the remaining bits are padding.
    EXPECT_EQ(0xC0000000u, Load(file, 20));
    // The block's endpoints 1 and 2 aren't in the file, so only its transparency can be expected
    // back.
    auto px = DecodePixels(file);
    EXPECT_EQ(0u, px[0] >> 24);

    // 40 transparent blocks in a row: runs of 18, 18 and 4.
    Image row;
    row.bits = GrImageAlloc(GR_FORMAT_DXT1, Coord2u{160, 4}, 1, nullptr);
    for (unsigned i = 0; i < 40; ++i) {
        ImgFileStore32(static_cast<uint8_t*>(row.bits[0]) + 8 * i, 0xFFFFFFFE);
        ImgFileStore32(static_cast<uint8_t*>(row.bits[0]) + 8 * i + 4, 0xFFFFFFFF);
    }
    file = Write(GR_FORMAT_DXT1, Coord2u{160, 4}, 1, row.bits);
    ASSERT_EQ(24u, file.size());
    // A run of 18 has the short code 01, and a run of 4 takes 00 and four more bits. Each is
    // followed by its flag, 13 bits in all: 0110 1100 1101 1.
    EXPECT_EQ(0x6CD80000u, Load(file, 20));  // 01 1, 01 1, 00 1101 1

    // Stage 0x08 counts only what stage 0x01 left: a transparent block and
    // a white one give 1 1, 1 0, then white in 24 bits and 1 1.
    Image two;
    two.bits = GrImageAlloc(GR_FORMAT_DXT1, Coord2u{8, 4}, 1, nullptr);
    uint32_t* w = static_cast<uint32_t*>(two.bits[0]);
    w[0] = 0xFFFFFFFE;
    w[1] = 0xFFFFFFFF;
    ImgDxtEncodeSolid(w + 2, 0xFFFFFF, true);
    file = Write(GR_FORMAT_DXT1, Coord2u{8, 4}, 1, two.bits);
    ASSERT_EQ(24u, file.size());
    EXPECT_EQ(0x09u, Load(file, 16));
    // Read from the top: 11 for the transparent block, 10 for a block left to later stages, 24
    // ones for the colour, 11 for the one remaining block, and two bits of padding. Neither block
    // needs raw words.
    EXPECT_EQ(0xEFFFFFFCu, Load(file, 20));
    Image back;
    unsigned f, n;
    Coord2u d;
    ASSERT_TRUE(GrImageDecode((unsigned)file.size(), file.data(), &back.bits, nullptr, &f, &d, &n));
    EXPECT_EQ(0, memcmp(back.bits[0], two.bits[0], 16));

    // A clear explicit alpha block is of the clear kind with common value 0.
    Image dxt3;
    dxt3.bits = GrImageAlloc(GR_FORMAT_DXT3, Coord2u{4, 4}, 1, nullptr);
    w = static_cast<uint32_t*>(dxt3.bits[0]);
    w[0] = w[1] = 0;
    w[2] = 0x1234ABCD;
    w[3] = 0x0F1E2D3C;
    file = Write(GR_FORMAT_DXT3, Coord2u{4, 4}, 1, dxt3.bits);
    // 12 bytes of header, 8 of level head, one word of codes and the 8-byte colour half, which no
    // stage takes and which follows unchanged. The alpha half has no words of its own.
    ASSERT_EQ(32u, file.size());
    EXPECT_EQ(20u, Load(file, 12));
    EXPECT_EQ(0x02u, Load(file, 16));
    EXPECT_EQ(0x0C000000u, Load(file, 20));  // 0000, 1 10
    EXPECT_EQ(0x1234ABCDu, Load(file, 24));
    EXPECT_EQ(0x0F1E2D3Cu, Load(file, 28));
}

TEST(GrImgZtex, RoundTripsOnDecodedPixels) {
    ZtexRng rng{4};
    // The loop relies on the DXT formats having consecutive values from GR_FORMAT_DXT1 to
    // GR_FORMAT_DXTN.
    for (unsigned format = GR_FORMAT_DXT1; format <= GR_FORMAT_DXTN; ++format) {
        const Coord2u dims{32, 16};
        Image img;
        img.bits = GrImageAlloc(format, dims, 0, nullptr);
        const unsigned levels = GrImageCalcLevelCount(dims);
        const unsigned blockBytes = format == GR_FORMAT_DXT1 || format == GR_FORMAT_DXTA ? 8 : 16;
        const bool alpha = format != GR_FORMAT_DXT1, colour = format != GR_FORMAT_DXTA;
        for (unsigned l = 0; l < levels; ++l) {
            // Sides stop at 1 and block counts round up: level 5 of 32 x 16 is 1 x 1 and still
            // fills one whole block.
            const unsigned w = dims.x >> l ? dims.x >> l : 1, h = dims.y >> l ? dims.y >> l : 1;
            const unsigned blocks = ((w + 3) / 4) * ((h + 3) / 4);
            uint8_t* b = static_cast<uint8_t*>(img.bits[l]);
            for (unsigned i = 0; i < blocks; ++i, b += blockBytes) {
                uint32_t words[4];
                for (auto& x : words)
                    x = rng.Next();
                // Blocks the stages pick out: uniform alphas, solid colours,
                // transparent DXT1 blocks.
                const unsigned kind = rng.Next() % 4;
                if (alpha && kind == 0) {
                    // Explicit alpha has 4 bits per texel, so the factor 0x11111111 repeats one
                    // value over eight texels. Odd blocks are clear and even ones hold a common
                    // non-zero alpha, so both kinds of uniform block occur.
                    if (format == GR_FORMAT_DXT2 || format == GR_FORMAT_DXT3)
                        words[0] = words[1] = (i % 2 ? 0 : 9) * 0x11111111u;
                    else
                        ImgDxtEncodeAlphaSolid(words, i % 2 ? 0 : 200);
                }
                uint32_t* c = alpha ? words + 2 : words;
                if (colour && kind == 1) {
                    // A solid block of a colour its own solid block decodes to.
                    uint32_t pal[4], solid[2];
                    // Two rounds of encoding and decoding settle on a colour that encodes to
                    // itself, as SolidColourFixedPointWithinTwoSteps checks. With any other
                    // colour, a block rebuilt from its stored 24-bit colour could decode to a
                    // slightly different one, and the pixel comparison would fail.
                    ImgDxtEncodeSolid(solid, 0x4080C0, format == GR_FORMAT_DXT1);
                    ImgDxtColorPalette(pal, solid[0], true);
                    ImgDxtEncodeSolid(solid, pal[solid[1] & 3] & 0xFFFFFF, format == GR_FORMAT_DXT1);
                    ImgDxtColorPalette(pal, solid[0], true);
                    ImgDxtEncodeSolid(c, pal[solid[1] & 3] & 0xFFFFFF, format == GR_FORMAT_DXT1);
                }
                if (format == GR_FORMAT_DXT1 && kind == 2) {
                    c[0] = 0xFFFFFFFE;
                    c[1] = 0xFFFFFFFF;
                }
                for (unsigned k = 0; k < blockBytes / 4; ++k)
                    ImgFileStore32(b + 4 * k, words[k]);
            }
        }
        const auto file = Write(format, dims, 0, img.bits);
        // Offset 16 holds the flags of level 0. Without this check the round trip would also pass
        // for a writer that stored every block raw.
        EXPECT_NE(0u, Load(file, 16)) << "no stage used, format " << format;
        unsigned f = 0, n = 0;
        Coord2u d{0, 0};
        const auto px = DecodePixels(file, &f, &n, &d);
        EXPECT_EQ(format, f);
        EXPECT_EQ(levels, n);
        EXPECT_EQ(dims.x, d.x);
        // Only level 0 is compared by pixel; the smaller levels are checked through their count.
        EXPECT_EQ(px, LevelPixels(img.bits, format, dims)) << "format " << format;
    }
}

TEST(GrImgZtex, TerrainBordersLeftOutAndMirroredBack) {
    const Coord2u dims{256, 256};
    Image img;
    img.bits = GrImageAlloc(GR_FORMAT_DXT3, dims, 2, nullptr);
    ZtexRng rng{77};
    for (unsigned i = 0; i < 64 * 64 * 4; ++i)
        ImgFileStore32(static_cast<uint8_t*>(img.bits[0]) + 4 * i, rng.Next());
    for (unsigned i = 0; i < 32 * 32 * 4; ++i)
        ImgFileStore32(static_cast<uint8_t*>(img.bits[1]) + 4 * i, rng.Next());
    const auto file = Write(GR_FORMAT_DXT3, dims, 2, img.bits, true);
    EXPECT_EQ(0, memcmp(file.data(), "ZTTX", 4));
    EXPECT_EQ(0x10u, Load(file, 16) & 0x10);
    const uint32_t level0 = Load(file, 12);
    // Each 128 x 128 tile is 32 x 32 blocks with a border two blocks wide. The inner part is 28 x
    // 28 = 784 blocks, so 240 are left out per tile and 960 over the four tiles. The 8 is the
    // level head.
    EXPECT_EQ(8u + (4096u - 960u) * 16u, level0);  // random blocks: no stage pays
    // The second level's head starts at 12 + level0 and its flags lie 4 bytes further. Bit 0x10
    // must be clear there: only level 0 drops its borders.
    EXPECT_EQ(0u, Load(file, 12 + level0 + 4) & 0x10);
    const auto px = DecodePixels(file);
    const auto want = LevelPixels(img.bits, GR_FORMAT_DXT3, dims);
    // Inner pixels as written; each border pixel mirrors its inner one.
    auto inner = [](unsigned v) {
        // Maps a coordinate to the one its pixel is copied from, tile by tile. In a tile, 0 takes
        // 15, 7 takes 8, 120 takes 119 and 127 takes 112, while 8 to 119 stay. Corners mirror on
        // both axes.
        const unsigned t = v % 128, base = v - t;
        return t < 8 ? base + 15 - t : t >= 120 ? base + 239 - t : v;
    };
    for (unsigned y = 0; y < 256; ++y) {
        for (unsigned x = 0; x < 256; ++x) {
            const unsigned sx = inner(x), sy = inner(y);
            ASSERT_EQ(want[sy * 256 + sx], px[y * 256 + x]) << x << "," << y;
        }
    }
}

TEST(GrImgZtex, DetectorRefusesShortAndInconsistentFiles) {
    Image img;
    img.bits = GrImageAlloc(GR_FORMAT_DXT5, Coord2u{8, 8}, 0, nullptr);
    for (unsigned l = 0; l < 4; ++l)
        memset(img.bits[l], 0x5A, l ? 16 : 64);
    const auto good = Write(GR_FORMAT_DXT5, Coord2u{8, 8}, 0, img.bits);
    unsigned format, levels;
    Coord2u dims;
    ASSERT_TRUE(ImgZtexDetect(good.data(), (unsigned)good.size(), &format, &dims, &levels));
    EXPECT_EQ(4u, levels);
    AssertCapture capture;
    // Each case damages one thing in a copy of the good file. A non-zero size cuts the file to
    // that length; otherwise value overwrites the word at offset at. The last case is picked by
    // its name, because its cut depends on the size of level 0.
    struct {
        const char* what;
        size_t at;
        uint32_t value;
        size_t size;
    } cases[] = {
        {"19 bytes", 0, 0, 19},
        {"other signature", 0, 0x58455457, 0},
        {"other four-CC", 4, 0x31545844 + 0x08000000, 0},
        {"zero width", 8, 0x00080000, 0},
        {"flags 32", 16, 32, 0},
        {"level of 8 bytes", 12, 8, 0},
        {"level past the data", 12, 0x7FFFFFFF, 0},
        {"level size wrapping 32 bits", 12, 0xFFFFFFF8, 0},
        {"level head cut short", 0, 0, 0},
    };
    for (auto& k : cases) {
        std::vector<uint8_t> bad = good;
        if (k.size)
            bad.resize(k.size);
        else if (!strcmp(k.what, "level head cut short"))
            bad.resize(12 + Load(good, 12) + 4);
        else
            ImgFileStore32(bad.data() + k.at, k.value);
        EXPECT_FALSE(ImgZtexDetect(bad.data(), (unsigned)bad.size(), &format, &dims, &levels)) << k.what;
    }
    // Bad input is an ordinary refusal for the detector and must not raise an assertion.
    EXPECT_EQ(0u, capture.count());
    // Writer refusals.
    TArray<uint8_t> out;
    // The file holds each side in 16 bits, so 65536 doesn't fit. The other two calls pass a format
    // that isn't block-compressed and a level count of 0, which GrImageSaveMemory accepts but this
    // function doesn't.
    EXPECT_EQ(0, ImgZtexWrite(img.bits, nullptr, GR_FORMAT_DXT5, Coord2u{65536, 8}, 1, &out));
    EXPECT_EQ(0, ImgZtexWrite(img.bits, nullptr, GR_FORMAT_ARGB_8888, Coord2u{8, 8}, 1, &out));
    EXPECT_EQ(0, ImgZtexWrite(img.bits, nullptr, GR_FORMAT_DXT5, Coord2u{8, 8}, 0, &out));
}

TEST(GrImgZtex, ZeroFlagLevelsAreRaw) {
    // Flags 0: alpha halves of all blocks, then endpoints, then indices.
    std::vector<uint8_t> file = {'Z', 'T', 'E', 'X', 'D', 'X', 'T', '5', 8, 0, 4, 0};
    // The first word is the level size, 8 for the head plus 32 for two 16-byte blocks, and the
    // second the flags. The data is grouped by part: both alpha halves, both endpoint words, then
    // both index words. Decoding must interleave it, so block 0 becomes 0x11, 0x12, 0xE1,
    // 0x11111111.
    const uint32_t words[] = {8 + 32, 0, 0x11, 0x12, 0x21, 0x22, 0xE1, 0xE2, 0x11111111, 0x22222222};
    for (uint32_t w : words) {
        file.resize(file.size() + 4);
        ImgFileStore32(file.data() + file.size() - 4, w);
    }
    file.resize(12 + 8 + 32);  // one level: 2 blocks x 16 bytes of raw words
    Image img;
    unsigned format, levels;
    Coord2u dims;
    ASSERT_TRUE(GrImageDecode((unsigned)file.size(), file.data(), &img.bits, nullptr, &format, &dims, &levels));
    const uint8_t* b = static_cast<const uint8_t*>(img.bits[0]);
    const uint32_t want[8] = {0x11, 0x12, 0xE1, 0x11111111, 0x21, 0x22, 0xE2, 0x22222222};
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_EQ(want[i], ImgFileLoad32(b + 4 * i)) << i;
}

TEST(GrImgZtex, SolidColourFixedPointWithinTwoSteps) {
    auto decoded = [](uint32_t c, bool dxt1) {
        // Gives the colour that a solid block of c really shows, read through the index of texel
        // 0.
        uint32_t block[2], pal[4];
        ImgDxtEncodeSolid(block, c, dxt1);
        ImgDxtColorPalette(pal, block[0], true);
        return pal[block[1] & 3] & 0xFFFFFF;
    };
    // The odd step of 61 keeps the loop short and still takes the low byte through all 256 values.
    for (uint32_t c = 0; c < 0x1000000; c += 61) {
        for (bool dxt1 : {false, true}) {
            const uint32_t f = decoded(decoded(c, dxt1), dxt1);
            ASSERT_EQ(f, decoded(f, dxt1)) << std::hex << c << " " << dxt1;
        }
    }
}

TEST(GrImgZtex, BloatBuildsEveryLevel) {
    const Coord2u dims{256, 128};
    std::vector<uint32_t> argb(256 * 128);
    for (unsigned y = 0; y < 128; ++y)
        for (unsigned x = 0; x < 256; ++x)
            argb[y * 256 + x] = (x ^ y) << 24 | x << 16 | y << 8 | ((x + y) & 0xFF);
    Image img;
    img.bits = GrImageAlloc(GR_FORMAT_DXT5, dims, 1, nullptr);
    const void* from[1] = {argb.data()};
    GrImageBlt(img.bits, nullptr, GR_FORMAT_DXT5, from, nullptr, GR_FORMAT_ARGB_8888, dims, 1, 0);
    const auto stored = Write(GR_FORMAT_DXT5, dims, 1, img.bits, true);
    AssertCapture capture;
    // All at once.
    TArray<uint8_t> whole;
    // A null state pointer asks for the whole expansion in one call. The input is a one-level ZTTX
    // file, and the result must be a ZTEX file with all nine levels, 256 x 128 down to 1 x 1.
    ASSERT_EQ(1, ImgZtexBloat((unsigned)stored.size(), stored.data(), &whole, nullptr));
    unsigned format, levels;
    Coord2u d;
    ASSERT_TRUE(ImgZtexDetect(whole.Ptr(), whole.Count(), &format, &d, &levels));
    EXPECT_EQ(0, memcmp(whole.Ptr(), "ZTEX", 4));
    EXPECT_EQ((unsigned)GR_FORMAT_DXT5, format);
    EXPECT_EQ(9u, levels);
    // Step by step gives the same bytes.
    TArray<uint8_t> stepped;
    void* state = nullptr;
    unsigned calls = 0;
    int r;
    // With a state pointer each call does one step. A result of 1 with a live state means there is
    // more to do, and 1 with a null state means finished. A failure returns 0 and ends the loop as
    // well.
    while ((r = ImgZtexBloat((unsigned)stored.size(), stored.data(), &stepped, &state)) == 1 && state)
        ++calls;
    EXPECT_EQ(nullptr, state);
    EXPECT_EQ(1, r);
    EXPECT_GT(calls, 9u);
    ASSERT_EQ(whole.Count(), stepped.Count());
    EXPECT_EQ(0, memcmp(whole.Ptr(), stepped.Ptr(), whole.Count()));
    // Data that does not decode: 0, and the state is gone.
    state = nullptr;
    // The state must be null again after a failure too, since the caller has no further call in
    // which to release it.
    EXPECT_EQ(0, ImgZtexBloat(5, "ZTEX!", &stepped, &state));
    EXPECT_EQ(nullptr, state);
    // A stored file of two levels keeps them and gets the rest built.
    Image two;
    two.bits = GrImageAlloc(GR_FORMAT_DXT5, dims, 2, nullptr);
    // DXT5 takes 16 bytes per 4 x 4 block, one byte per pixel, so the byte counts equal the pixel
    // counts of the two levels.
    memcpy(two.bits[0], img.bits[0], 256 * 128);
    memset(two.bits[1], 0, 128 * 64);
    const auto twoFile = Write(GR_FORMAT_DXT5, dims, 2, two.bits);
    ASSERT_EQ(1, ImgZtexBloat((unsigned)twoFile.size(), twoFile.data(), &whole, nullptr));
    ASSERT_TRUE(ImgZtexDetect(whole.Ptr(), whole.Count(), &format, &d, &levels));
    EXPECT_EQ(9u, levels);
    EXPECT_EQ(0u, capture.count());
}

// A 24-byte texture file: header, one level head of flags 0 and one word.
std::vector<uint8_t> Tiny(const char* code, unsigned width, unsigned height) {
    // The vector starts as zeros, so the flags at offset 16 and the single data word at 20 need no
    // store. The level size of 12 covers the 8-byte head and that word, however large the sides
    // claimed.
    std::vector<uint8_t> f(24, 0);
    memcpy(&f[0], "ZTEX", 4);
    memcpy(&f[4], code, 4);
    ImgFileStore16(&f[8], width);
    ImgFileStore16(&f[10], height);
    ImgFileStore32(&f[12], 12);
    return f;
}

// Texture files name their sides in 16 bits: a 24-byte file can ask for
// close to 2 GB.  The decoder's ceiling refuses that before allocating;
// the expansion's ARGB working copy answers to it too.
TEST(GrImgZtex, CeilingRefusesHugeTextures) {
    const struct {
        const char* why;
        std::vector<uint8_t> file;
    } cases[] = {
        {"DXT1 53000 x 53000 (1.9 GB)", Tiny("DXT1", 53000, 53000)},
        {"DXT5 65535 x 8", Tiny("DXT5", 65535, 8)},
        {"DXTN 8192 x 16384", Tiny("DXTN", 8192, 16384)},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(imgtest::RefusedByCeiling(c.file)) << c.why;
        TArray<uint8_t> out;
        EXPECT_EQ(0, GrImageIsZtex((unsigned)c.file.size(), c.file.data(), &out, nullptr)) << c.why;
    }
    // 8192 x 8192 DXT1 decodes (42 MB with its levels), but its ARGB working
    // copy would pass the ceiling: the expansion fails with a log line.
    const std::vector<uint8_t> big = Tiny("DXT1", 8192, 8192);
    AssertCapture capture;
    TestLogLines log;
    TArray<uint8_t> out;
    // DXT1 takes half a byte per pixel and ARGB four, so 32 MB of blocks in level 0 would become a
    // 256 MB working copy. The failure must show as a 0 result and a log line, not as an
    // assertion.
    EXPECT_EQ(0, GrImageIsZtex((unsigned)big.size(), big.data(), &out, nullptr));
    EXPECT_TRUE(log.Saw(L"ImgZtex: no room to build the levels"));
    EXPECT_EQ(0u, capture.count());
}

} // namespace
