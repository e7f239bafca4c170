// Channel precision: the one table through which every routine of the image
// library widens or narrows a 4-, 5- or 6-bit colour channel.
//
// EQ_UP(to, from, a) widens a from-bit value by repeating its top bits;
// EQ_DN(to, from, a) narrows with rounding.  Narrowing a widened value gives
// back the value that was widened.  The table is constant data, proven
// against its formulas when the program starts.
#pragma once
#include <stdint.h>

enum : unsigned { IMG_PREC_TABLE_SIZE = 1104 };

extern const uint32_t g_imgPrecTable[IMG_PREC_TABLE_SIZE];

// Twelve sub-tables grouped by source width (4, 5, 6, 8 starting at 0, 48,
// 144, 336); inside a group the three other widths follow in increasing
// order, each with 2^from entries.
constexpr unsigned ImgPrecOffset(unsigned to, unsigned from) {
    return (from == 4 ? 0u : from == 5 ? 48u : from == 6 ? 144u : 336u) +
           ((4 < to && from != 4 ? 1u : 0u) + (5 < to && from != 5 ? 1u : 0u) + (6 < to && from != 6 ? 1u : 0u)) *
               (1u << from);
}

#define EQ_UP(to, from, a) (g_imgPrecTable[ImgPrecOffset((to), (from)) + (a)])
#define EQ_DN(to, from, a) (g_imgPrecTable[ImgPrecOffset((to), (from)) + (a)])

// Compares every entry with its formula, asserting on each mismatch; true
// when all match.  Runs once at start-up.
bool ImgPrecCheckTable();
