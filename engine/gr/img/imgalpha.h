// Alpha tables of the blending routines: a channel mixed by a 4-bit alpha
// level, and a 4-bit alpha widened into the top byte of an ARGB 8888 value.
#pragma once
#include <stdint.h>

// [alpha][value]: (value x alpha + 8) / 15 for alpha 0 to 7, and
// value - [15 - alpha][value] for alpha 8 to 15, so that
// [a][v] + [15 - a][v] == v exactly and row 15 is v.
extern const uint32_t g_alphaBlendTable[16][256];
// 0x11000000 x alpha.
extern const uint32_t g_alphaExpandTable[16];

// Compares both tables with their formulas, asserting on each mismatch;
// true when all match.  Runs once at start-up.
bool ImgAlphaCheckTables();
