// Explored map: one bit per cell of the world map, set once the character
// has been near it.  The server sends the whole map compressed when the
// character enters the world (a header, then data messages) and single
// explored points afterwards; the map survives map changes.
#pragma once
#include <stdint.h>

enum : uint32_t {
    CHAR_UI_MAP_EXPLORED = 0x1000008E,
    // Largest explored map accepted from the server: 2^22 words of bits
    // (16 MB, 128 M cells), and as many bytes of compressed data.
    CHAR_MAP_MAX_WORDS = 1u << 22,
    CHAR_MAP_MAX_DATA_BYTES = 1u << 24,
};

// Start of a transfer: the map's width (a multiple of 32) and height in
// cells and the byte count of the compressed data that follows (0: decode
// at once).  Refused with a log line: a width that is no multiple of 32, a
// map or a byte count past the caps.
void CharCliMapInitHeader(uint32_t x, uint32_t y, uint32_t bytes);
// A data message of count words; copies at most the bytes still missing,
// and decodes once all have come.  Refused with a log line when no bytes
// are missing.
void CharCliMapInitData(uint32_t count, const uint32_t* words);
// Builds mapDims and mapBits from the received bytes.
void CharCliMapDecode();
// Sets count bits of row y from column x (asserted inside the map).
void CharCliMarkMapSpan(uint32_t x, uint32_t y, uint32_t count);
// Marks the 3 x 3 cells around (x, y) that lie inside the map; nothing
// before a map arrived.
void CharCliMapMarkPoint(uint32_t x, uint32_t y);
