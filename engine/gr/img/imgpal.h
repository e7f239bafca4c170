// Inverse palettes: for a 256-entry ARGB 8888 palette, the entry that best
// shows each RGB 565 colour, so that conversions into P 8 map a pixel with
// one lookup.
#pragma once
#include <stdint.h>

enum : unsigned {
    IMG_PAL_INVERSE_TRANSPARENT = 0x10000,    // byte of the transparent entry
    IMG_PAL_INVERSE_BYTES = 0x10001,
};

// Builds the 65537-byte table: bytes 0 to 65535 hold, for each RGB 565
// value, the index of the chosen entry of alpha 128 or more; byte 65536 the
// first entry of least alpha, where transparent pixels go.  The caller owns
// the table and frees it with ImgPalFreeInverse.
uint8_t* ImgPalCreateInverse(const uint32_t* palette);
// Asserts "inverse" for null.
void ImgPalFreeInverse(uint8_t* inverse);
// Whether any of the 256 entries has an alpha other than 255.
bool ImgPalHasAlpha(const uint32_t* palette);
