// DXT block codec: 16 pixels of a 4 x 4 square into one compressed block
// and back, for DXT1 to DXT5 and the system's own DXTA, DXTL and DXTN.
//
// Blocks are little-endian 32-bit words.  A colour block is two words: c0 |
// c1 << 16 (RGB 565 each) and the index word (pixel i in bits 2i, 2i + 1);
// it is four-colour when c0 > c1, three-colour otherwise, in every format.
// An explicit alpha half holds 4 bits per pixel (pixel 0 lowest); an
// interpolated alpha half holds a0, a1 and a 3-bit code per pixel from bit
// 16 of word 0 on.  Pixels are ARGB 8888 in pixel-number order (4y + x).
//
// The encoder measures colour in a fixed-point luma/chroma space, fits a
// line through the block along its widest axis (the one floating-point
// step, in double precision), then moves single endpoint fields while the
// block's error falls.  Every step is defined to the bit: stored textures
// and the texture files depend on the exact bytes.
#pragma once
#include <stdint.h>

enum : unsigned {
    DXT_BLOCK_CX = 4,
    DXT_BLOCK_CY = 4,
};

enum DxtAlphaEnc : unsigned {
    DXT_ALPHA_NONE = 0,          // colour block only, every pixel opaque (encoder only)
    DXT_ALPHA_1BIT = 1,          // colour block only, alpha below 128 transparent
    DXT_ALPHA_EXPLICIT = 2,      // explicit alpha half, then colour block
    DXT_ALPHA_INTERPOLATED = 3,  // interpolated alpha half, then colour block
};

enum DxtTransform : unsigned {
    DXT_TRANSFORM_NONE = 0,
    DXT_TRANSFORM_PREMULTIPLY = 1,  // colour stored multiplied by alpha
    DXT_TRANSFORM_LUMINANCE = 2,    // alpha = brightest channel, colour divided by it
    DXT_TRANSFORM_ALPHA_ONLY = 3,   // the alpha half alone
};

// The codec settings of a block format (15 DXT1 to 22 DXTN); false for
// other formats.
bool ImgDxtGetSettings(unsigned format, unsigned* alphaEnc, unsigned* transform);

// Encodes one block into out (up to 4 words) and sets *wordCount.  The
// pixels are changed in place by the transforms: pass a scratch copy.
void ImgDxtEncodeBlock(uint32_t* out, unsigned* wordCount, uint32_t* pixels, unsigned alphaEnc, unsigned transform);
// Decodes one block (alphaEnc 1 to 3) into 16 pixels.
void ImgDxtDecodeBlock(uint32_t* pixels, const void* block, unsigned alphaEnc, unsigned transform);
// The interpolated alpha half of the pixels' alpha bytes.
void ImgDxtEncodeAlphaBlock(uint32_t* half, const uint32_t* pixels);
// Replaces each pixel's alpha by the decoded value of the half.
void ImgDxtDecodeAlphaBlock(uint32_t* pixels, const uint32_t* half);
// A colour block of one index for all pixels decoding close to color
// (alpha ignored); three-colour only when allowed (DXT1).
void ImgDxtEncodeSolid(uint32_t* block, uint32_t color, bool threeColorAllowed);
// An interpolated alpha half of one value; asserts "alpha <= 0xff".
void ImgDxtEncodeAlphaSolid(uint32_t* half, unsigned alpha);
// The colour encoder runs in the widest instruction set the processor has:
// level 0 SSE2, 1 SSE4.1, 2 AVX2, the same bytes in each.  Limits it to
// the given level (lowered to what the processor has) and returns the level
// in use; for the tests and the benchmark that compare the levels.
unsigned ImgDxtLimitEncoder(unsigned level);

// Palettes shared with the block blits and the texture-file coder.
// Colour entries of the colour block's first word; with oneBitAlpha the
// entries carry alpha 255 and entry 3 of a three-colour block alpha 0,
// otherwise every entry has alpha 0.
void ImgDxtColorPalette(uint32_t* palette4, uint32_t endpoints, bool oneBitAlpha);
// The eight alpha values of an interpolated half's first word.
void ImgDxtAlphaPalette(unsigned* palette8, uint32_t word0);
