// DXT block codec: decoding checked against a reference decoder written
// here from the block layouts alone (nothing shared with the codec), on
// seeded random blocks and the corner cases of every format; the encoder's
// defined blocks (solid colours, alpha halves, transparent blocks); and
// properties of encoded random blocks seen through the reference decoder:
// nearest indices by the codec's distance, transparency only as index 3 of
// a three-colour block.
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/imgfmt.h"
#include "support/testsupport.h"
#include "tests/engine/gr/img/dxtref.h"

namespace {

// Linear congruential generator whose fixed seeds give the same blocks on every run. Multiplier
// and increment are both odd, so bit 0 of s simply alternates; the xor with the high bits hides
// that from callers that keep only the low byte.
struct DxtRng {
    uint32_t s;
    uint32_t Next() {
        s = s * 1664525u + 1013904223u;
        return s ^ (s >> 15);
    }
};

// Runs codec and reference over the same bytes for each format from DXT1 to DXTN, which relies on
// these constants being consecutive. The generator is not reseeded per format, so changing one
// format's draws changes the blocks of all later formats.
TEST(GrImgDxt, DecoderMatchesReferenceOnRandomAndCornerBlocks) {
    DxtRng rng{12345};
    for (unsigned format = GR_FORMAT_DXT1; format <= GR_FORMAT_DXTN; ++format) {
        unsigned alphaEnc, transform;
        ASSERT_TRUE(ImgDxtGetSettings(format, &alphaEnc, &transform));
        for (unsigned n = 0; n < 3000; ++n) {
            uint8_t block[16];
            for (auto& b : block)
                b = (uint8_t)rng.Next();
            // Random bytes almost never give equal endpoints, so three of every six blocks are
            // bent into those cases: 500 of 3000 for each. Remainders 0, 4 and 5 stay purely
            // random.
            switch (n % 6) {
            case 1:  // c0 == c1
                // The colour half starts at byte 0 of a one-bit-alpha block and at byte 8 of the
                // others, c0 in the first two bytes and c1 in the next two. Copying c0 over c1
                // hits the boundary of the c0 > c1 test that selects the block mode.
                block[alphaEnc == DXT_ALPHA_1BIT ? 2 : 10] = block[alphaEnc == DXT_ALPHA_1BIT ? 0 : 8];
                block[alphaEnc == DXT_ALPHA_1BIT ? 3 : 11] = block[alphaEnc == DXT_ALPHA_1BIT ? 1 : 9];
                break;
            case 2:  // a0 <= a1
                // With interpolated alpha, bytes 0 and 1 are the two ends, and a0 <= a1 selects
                // six values plus exact 0 and 255. In a DXT1 block the same bytes are the halves
                // of c0, so the swap merely yields another valid block.
                if (block[0] > block[1]) {
                    uint8_t t = block[0];
                    block[0] = block[1];
                    block[1] = t;
                }
                break;
            case 3:  // a0 == a1
                block[1] = block[0];
                break;
            default:
                break;
            }
            uint32_t got[16], want[16];
            // The decoder takes the pair of settings where the reference takes the format number,
            // so a wrong row in ImgDxtGetSettings also shows up here as a pixel mismatch.
            ImgDxtDecodeBlock(got, block, alphaEnc, transform);
            DxtRefDecode(want, block, format);
            for (unsigned i = 0; i < 16; ++i)
                ASSERT_EQ(want[i], got[i]) << "format " << format << " block " << n << " pixel " << i;
        }
    }
}

TEST(GrImgDxt, DecoderCornerCases) {
    // DXT1 c0 == c1: index 3 transparent with the colour, index 2 opaque.
    const uint8_t dxt1[8] = {0x1F, 0x00, 0x1F, 0x00, 0xB0, 0, 0, 0};  // pixels 0..3: 0,0,3,2
    uint32_t px[16];
    ImgDxtDecodeBlock(px, dxt1, DXT_ALPHA_1BIT, DXT_TRANSFORM_NONE);
    EXPECT_EQ(0xFF0000FFu, px[0]);
    EXPECT_EQ(0x000000FFu, px[2]);
    EXPECT_EQ(0xFF0000FFu, px[3]);
    // DXT5 with c0 <= c1: index 3 is the opaque average, not transparent.
    uint8_t dxt5[16] = {0xFF, 0x00, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x1F, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
    // The colour ends are 0 and blue 0x1F with all indices 3. The average of 0 and 255 rounds up
    // to 0x80, while a four-colour block would give two thirds, 0xAA; the expected value therefore
    // pins the three-colour palette.
    ImgDxtDecodeBlock(px, dxt5, DXT_ALPHA_INTERPOLATED, DXT_TRANSFORM_NONE);
    EXPECT_EQ(0xFF000080u, px[5]);
    // DXT4: a pixel of alpha 0 keeps its colour; DXTL always alpha 255.
    uint8_t dxt4[16] = {0x00, 0x00, 0, 0, 0, 0, 0, 0, 0x1F, 0x00, 0x1F, 0x00, 0, 0, 0, 0};
    // Both alpha ends and all codes are 0, so the stored alpha is 0 and dividing the colour by it
    // is impossible. Blue has to come back unscaled.
    ImgDxtDecodeBlock(px, dxt4, DXT_ALPHA_INTERPOLATED, DXT_TRANSFORM_PREMULTIPLY);
    EXPECT_EQ(0x000000FFu, px[0]);
    // The same bytes under the luminance transform: blue is multiplied by the stored alpha 0 and
    // becomes black, and the output alpha is 255 whatever was stored.
    ImgDxtDecodeBlock(px, dxt4, DXT_ALPHA_INTERPOLATED, DXT_TRANSFORM_LUMINANCE);
    EXPECT_EQ(0xFF000000u, px[0]);
    // An alphaEnc outside 1..3 asserts and yields zeros.
    AssertCapture capture;
    ImgDxtDecodeBlock(px, dxt1, DXT_ALPHA_NONE, DXT_TRANSFORM_NONE);
    EXPECT_TRUE(capture.saw("No valid case for switch variable 'alphaEnc'"));
    EXPECT_EQ(0u, px[0]);
}

// Checks exact words, since a solid colour is encoded by choosing an endpoint pair and one index
// repeated for all sixteen pixels.
TEST(GrImgDxt, SolidEncoderDefinedBlocks) {
    struct {
        uint32_t color;
        bool three;
        // word0 holds c0 in its low half and c1 in its high half; word1 holds sixteen two-bit
        // indices. Black is stored as c0 = 1, c1 = 0 with index 1 throughout (0x55555555), because
        // c0 = c1 = 0 would select three-colour mode.
        uint32_t word0, word1;
    } cases[] = {
        {0xFFFFFF, false, 0xFFFEFFFF, 0x00000000},
        {0x000000, false, 0x00000001, 0x55555555},
        {0x808080, true, 0x84107BEF, 0xAAAAAAAA},
    };
    for (auto& k : cases) {
        uint32_t block[2];
        ImgDxtEncodeSolid(block, k.color, k.three);
        EXPECT_EQ(k.word0, block[0]) << std::hex << k.color;
        EXPECT_EQ(k.word1, block[1]) << std::hex << k.color;
    }
    uint32_t block[2], px[16];
    ImgDxtEncodeSolid(block, 0x808080, true);
    ImgDxtDecodeBlock(px, block, DXT_ALPHA_1BIT, DXT_TRANSFORM_NONE);
    // Grey 0x80 has no exact 565 value. The ends 0x7BEF and 0x8410 widen to 123 and 132 in red and
    // blue and to 125 and 130 in green; each pair averages 127.5, which index 2 decodes as 128.
    EXPECT_EQ(0xFF808080u, px[7]);
    // Without three-colour mode every colour gives a four-colour block.
    DxtRng rng{7};
    for (unsigned n = 0; n < 20000; ++n) {
        ImgDxtEncodeSolid(block, rng.Next() & 0xFFFFFF, false);
        // The comparison is strict because equal endpoints already mean three-colour mode, where
        // index 3 is transparent.
        ASSERT_GT(block[0] & 0xFFFF, block[0] >> 16);
    }
}

TEST(GrImgDxt, AlphaEncoderDefinedHalves) {
    // Builds a block from the leading alphas and repeats the last one up to sixteen pixels, with
    // colour 0. The list needs one to sixteen entries, as the fill reads the pixel before it.
    auto make = [](std::initializer_list<unsigned> alphas) {
        std::vector<uint32_t> px(16, 0);
        unsigned i = 0;
        for (unsigned a : alphas)
            px[i++] = a << 24;
        for (; i < 16; ++i)
            px[i] = px[i - 1];
        return px;
    };
    struct {
        std::vector<uint32_t> px;
        // The order of the ends selects the range. For {30, 200, 90}, a0 = 200 > a1 = 30 gives
        // eight interpolated values. For {0, 255, 100, 140}, a0 = 100 <= a1 = 140 gives six, and 0
        // and 255 are left out of the ends because codes 6 and 7 hold them exactly.
        unsigned a0, a1;
        int allCode;  // -1: mixed
    } cases[] = {
        {make({0}), 254, 255, 6},
        {make({255}), 254, 255, 7},
        {make({77}), 77, 78, 0},
        {make({0, 255, 100, 140}), 100, 140, -1},
        {make({30, 200, 90}), 200, 30, -1},
    };
    for (auto& k : cases) {
        uint32_t half[2];
        ImgDxtEncodeAlphaBlock(half, k.px.data());
        EXPECT_EQ(k.a0, half[0] & 0xFF);
        EXPECT_EQ(k.a1, (half[0] >> 8) & 0xFF);
        if (k.allCode >= 0) {
            // The 48 code bits follow the two end bytes: 16 in the first word, 32 in the second.
            // They are joined first because a code can straddle the words, as pixel 5 does with
            // bits 15 to 17.
            const uint64_t codes = (half[0] >> 16) | (uint64_t)half[1] << 16;
            for (unsigned i = 0; i < 16; ++i)
                EXPECT_EQ((uint64_t)k.allCode, (codes >> (3 * i)) & 7);
        }
    }
    // {0, 255, 100, 140}: 0 and 255 keep their exact codes, the others the
    // ends of the six-value range.
    uint32_t half[2], px[16];
    auto k4 = make({0, 255, 100, 140});
    ImgDxtEncodeAlphaBlock(half, k4.data());
    memcpy(px, k4.data(), sizeof px);
    ImgDxtDecodeAlphaBlock(px, half);
    EXPECT_EQ(0u, px[0] >> 24);
    EXPECT_EQ(255u, px[1] >> 24);
    EXPECT_EQ(100u, px[2] >> 24);
    EXPECT_EQ(140u, px[3] >> 24);

    // The solid encoder repeats the alpha in both ends with all codes 0, unlike the block encoder,
    // which stores a uniform 77 as 77 and 78.
    ImgDxtEncodeAlphaSolid(half, 0x40);
    EXPECT_EQ(0x4040u, half[0]);
    EXPECT_EQ(0u, half[1]);
    AssertCapture capture;
    ImgDxtEncodeAlphaSolid(half, 0x100);
    EXPECT_TRUE(capture.saw("alpha <= 0xff"));
}

TEST(GrImgDxt, TransparentAndEqualBlocks) {
    uint32_t px[16], out[4];
    unsigned count;
    // Every pixel below 128: c0 = q - 1, c1 = q from pixel 0, all index 3.
    for (auto& p : px)
        p = 0x7F00FF00;
    // The count is in 32-bit words, so 2 means an eight-byte block. Green 0xFF quantises to q =
    // 0x07E0, giving c0 = 0x07DF below c1; that order is what makes index 3 transparent.
    ImgDxtEncodeBlock(out, &count, px, DXT_ALPHA_1BIT, DXT_TRANSFORM_NONE);
    EXPECT_EQ(2u, count);
    EXPECT_EQ(0x07E007DFu, out[0]);
    EXPECT_EQ(0xFFFFFFFFu, out[1]);
    for (auto& p : px)
        p = 0x10000000;
    ImgDxtEncodeBlock(out, &count, px, DXT_ALPHA_1BIT, DXT_TRANSFORM_NONE);
    // Here q is 0 and q - 1 would wrap to 0xFFFF, above c1, turning the block opaque. The pair
    // becomes c0 = 0, c1 = 1 instead.
    EXPECT_EQ(0x00010000u, out[0]);
    uint32_t dec[16];
    ImgDxtDecodeBlock(dec, out, DXT_ALPHA_1BIT, DXT_TRANSFORM_NONE);
    EXPECT_EQ(0x00000000u, dec[0] & 0xFF000000u);
    // Sixteen white pixels: both roundings give 0xFFFF, so c0 drops by one.
    for (auto& p : px)
        p = 0xFFFFFFFF;
    ImgDxtEncodeBlock(out, &count, px, DXT_ALPHA_1BIT, DXT_TRANSFORM_NONE);
    EXPECT_EQ(0xFFFEFFFFu, out[0]);
    EXPECT_EQ(0u, out[1]);
    // Alpha-only writes the half alone.
    for (auto& p : px)
        p = 0x40123456;
    ImgDxtEncodeBlock(out, &count, px, DXT_ALPHA_INTERPOLATED, DXT_TRANSFORM_ALPHA_ONLY);
    EXPECT_EQ(2u, count);
    // A uniform alpha 0x40 gives ends 0x40 and 0x41 with code 0; the colour 0x123456 leaves no
    // trace in the output.
    EXPECT_EQ(0x4140u, out[0]);
}

TEST(GrImgDxt, EncodedRandomBlocksHaveNearestIndicesAndTransparencyRules) {
    DxtRng rng{99};
    for (unsigned n = 0; n < 4000; ++n) {
        // src stays as the yardstick for all checks below, and the encoder works on the copy in
        // px.
        uint32_t src[16], px[16], out[4];
        // Mix gradients, noise and flat blocks.
        const uint32_t base = rng.Next(), step = rng.Next() & 0x0F0F0F0F;
        for (unsigned i = 0; i < 16; ++i) {
            switch (n % 3) {
            case 0: src[i] = rng.Next(); break;
            // The mask limits the step of each byte to 15. Sums may carry into the next channel,
            // alpha included, so some gradients cross the 128 threshold and mix clear with opaque
            // pixels.
            case 1: src[i] = base + step * i; break;
            default: src[i] = (i & 4) ? base : base ^ 0x00808080; break;
            }
        }
        memcpy(px, src, sizeof px);
        unsigned count;
        ImgDxtEncodeBlock(out, &count, px, DXT_ALPHA_1BIT, DXT_TRANSFORM_NONE);
        ASSERT_EQ(2u, count);
        bool anyClear = false;
        for (unsigned i = 0; i < 16; ++i)
            anyClear |= (src[i] >> 24) < 128;
        const unsigned c0 = out[0] & 0xFFFF, c1 = out[0] >> 16;
        if (anyClear)
            ASSERT_LE(c0, c1) << n;
        else
            ASSERT_GT(c0, c1) << n;
        uint32_t palette[4];
        // The palette comes from the endpoints the encoder chose, so this tests the choice of
        // indices for those endpoints and says nothing about how good the endpoints are.
        DxtRefColorPalette(palette, (const uint8_t*)out, true);
        // In a block with a clear pixel, entry 3 is transparent and must not be offered to an
        // opaque pixel, even if its colour is nearest.
        const unsigned entries = anyClear ? 3 : 4;
        bool allClear = true;
        for (unsigned i = 0; i < 16; ++i)
            allClear &= (src[i] >> 24) < 128;
        for (unsigned i = 0; i < 16; ++i) {
            const unsigned index = (out[1] >> (2 * i)) & 3;
            if ((src[i] >> 24) < 128) {
                ASSERT_EQ(3u, index) << n;
                continue;
            }
            unsigned best = 0;
            for (unsigned k = 1; k < entries; ++k) {
                // Strictly less keeps the lowest index on a tie, for example when two palette
                // entries are equal. The encoder has to break ties the same way.
                if (DxtRefDistance(src[i], palette[k]) < DxtRefDistance(src[i], palette[best]))
                    best = k;
            }
            ASSERT_EQ(best, index) << n << " pixel " << i;
        }
        (void)allClear;
    }
}

TEST(GrImgDxt, TransformsScaleByTheStoredAlpha) {
    // Premultiplied and luminance blocks decode close to their source.
    DxtRng rng{5};
    for (unsigned format : {GR_FORMAT_DXT2, GR_FORMAT_DXT4, GR_FORMAT_DXTL, GR_FORMAT_DXT5}) {
        unsigned alphaEnc, transform;
        ImgDxtGetSettings(format, &alphaEnc, &transform);
        uint32_t src[16], px[16], out[4], dec[16];
        // Alpha is forced to 255, the value DXTL decodes to in any case, so one comparison of all
        // four channels suits every format listed.
        const uint32_t c = rng.Next() | 0xFF000000;
        for (auto& p : src)
            p = c;
        memcpy(px, src, sizeof px);
        unsigned count;
        ImgDxtEncodeBlock(out, &count, px, alphaEnc, transform);
        ASSERT_EQ(4u, count);
        ImgDxtDecodeBlock(dec, out, alphaEnc, transform);
        for (unsigned ch = 0; ch < 32; ch += 8)
            EXPECT_NEAR((int)((c >> ch) & 0xFF), (int)((dec[0] >> ch) & 0xFF), 10) << format;
    }
}

} // namespace

#include "tests/engine/gr/img/dxtgolden.h"

namespace {

// Blocks of every format encoded by tools/dxtgolden.py, a second encoder
// written apart from the codec: the same words, bit for bit.
TEST(GrImgDxt, EncoderMatchesSecondImplementation) {
    // Iterates by reference because the failure message gets the block number from the address of
    // k within kDxtGolden.
    for (const DxtGoldenCase& k : kDxtGolden) {
        unsigned alphaEnc, transform, count = 0;
        ASSERT_TRUE(ImgDxtGetSettings(k.format, &alphaEnc, &transform));
        uint32_t px[16], words[4] = {0, 0, 0, 0};
        memcpy(px, k.pixels, sizeof px);
        ImgDxtEncodeBlock(words, &count, px, alphaEnc, transform);
        ASSERT_EQ(k.count, count) << "format " << k.format;
        for (unsigned i = 0; i < count; ++i)
            ASSERT_EQ(k.words[i], words[i]) << "format " << k.format << " word " << i << " block "
                                            << (&k - kDxtGolden);
    }
}

} // namespace

#include "tests/engine/gr/img/dxtseeded.h"
#include "tests/engine/gr/img/dxtvectors.h"

namespace {

// The encoder's output is fixed to the bit (stored textures and texture
// files depend on it): every seeded block of every setting, and the
// benchmark image, must encode exactly as recorded in dxtvectors.h, in each
// instruction set the encoder has (those the processor lacks are skipped).
void DxtCheckRecordedVectors() {
    // Both indices run on across all settings, since the recorded words and digests lie end to end
    // in flat arrays. A wrong word count would shift everything after it, which is why the count
    // is asserted before any word is compared.
    size_t word = 0, group = 0;
    unsigned mismatches = 0;
    for (unsigned s = 0; s < DXT_SEEDED_SETTINGS; ++s) {
        const DxtSeededSetting& set = kDxtSeededSettings[s];
        DxtDigest d;
        for (unsigned b = 0; b < set.blocks; ++b) {
            uint32_t px[16], words[4] = {0, 0, 0, 0};
            unsigned count = 0;
            DxtSeededBlock(px, s, b);
            ImgDxtEncodeBlock(words, &count, px, set.alphaEnc, set.transform);
            ASSERT_EQ(kDxtRecordedCount[s], count) << "setting " << s;
            // The digest covers every block, including those past set.recorded whose words are not
            // stored one by one. Count and words must be added in this order to reproduce the
            // recorded value.
            d.Add(count);
            for (unsigned w = 0; w < count; ++w) {
                d.Add(words[w]);
                if (b < set.recorded) {
                    // The increment runs only on a mismatch, so the first ten are printed and the
                    // rest merely counted; the final check on mismatches still fails.
                    if (kDxtRecordedWords[word] != words[w] && ++mismatches <= 10)
                        ADD_FAILURE() << "setting " << s << " block " << b << " word " << w << ": 0x" << std::hex
                                      << words[w] << ", recorded 0x" << kDxtRecordedWords[word];
                    ++word;
                }
            }
            // A digest is compared and restarted only at the end of a full group, so a setting's
            // block count has to be a multiple of DXT_SEEDED_GROUP for its last blocks to be
            // compared.
            if ((b + 1) % DXT_SEEDED_GROUP == 0) {
                if (kDxtSeededDigests[group] != d.h && ++mismatches <= 10)
                    ADD_FAILURE() << "setting " << s << " blocks " << b + 1 - DXT_SEEDED_GROUP << " to " << b
                                  << ": digest differs";
                ++group;
                d = DxtDigest();
            }
        }
    }
    // Both tables must be used up exactly; otherwise a setting dropped or shortened would leave
    // recorded data unchecked.
    EXPECT_EQ(sizeof kDxtRecordedWords / sizeof kDxtRecordedWords[0], word);
    EXPECT_EQ(sizeof kDxtSeededDigests / sizeof kDxtSeededDigests[0], group);
    EXPECT_EQ(0u, mismatches);

    const std::vector<uint32_t> img = DxtBenchImage();
    const unsigned alphaEncs[2] = {DXT_ALPHA_1BIT, DXT_ALPHA_INTERPOLATED};
    for (unsigned k = 0; k < 2; ++k) {
        DxtDigest d;
        for (unsigned b = 0; b < DXT_BENCH_SIDE / 4 * (DXT_BENCH_SIDE / 4); ++b) {
            uint32_t px[16], words[4];
            unsigned count = 0;
            DxtBenchBlock(img, b, px);
            ImgDxtEncodeBlock(words, &count, px, alphaEncs[k], DXT_TRANSFORM_NONE);
            // Only the words enter this digest, not the count as in the seeded groups.
            for (unsigned w = 0; w < count; ++w)
                d.Add(words[w]);
        }
        EXPECT_EQ(kDxtBenchDigest[k], d.h) << (k ? "DXT5" : "DXT1") << " benchmark image";
    }
}

TEST(GrImgDxt, EncoderReproducesRecordedVectors) {
    static const char* const levels[] = {"SSE2", "SSE4.1", "AVX2"};
    for (unsigned level = 0; level < 3; ++level) {
        // The call returns the level really in force; a different one means the processor lacks
        // the one asked for. The loop then goes on, so the other levels are still tested.
        if (ImgDxtLimitEncoder(level) != level) {
            printf("  %s: not on this processor\n", levels[level]);
            continue;
        }
        SCOPED_TRACE(levels[level]);
        // A failed ASSERT inside returns from the helper alone, so later levels and the reset
        // below still run.
        DxtCheckRecordedVectors();
    }
    // The limit outlives the call, so it is raised to the top level again for the tests that
    // follow.
    ImgDxtLimitEncoder(2);
}

} // namespace
