// Glyph records: the reader of one run-length coded coverage bitmap.
//
// A glyph file is the glyphs of one character range, back to back with no
// header, one record per character from the range's first.  A record is a
// stream of 4-bit units, low half of each byte first:
//   top (small number), width - 1 (small number), height - 1 (small number),
//   coding type (one unit), then spans covering width x height pixels row by
//   row, top row first; the record ends at the next byte boundary.
// A small number is one unit n < 8, or n >= 8 followed by m: (n & 7) | m << 3.
// A run length is a unit a giving a + 1, extended while a unit read is 15.
// Types 0 and 15 are runs alternating between coverage 0 and 255 (starting
// with 0 or 255); type 1 codes each span with a unit k: coverage
// FONT_RLE_LEVELS[k], a run for k = 0 or 15, else one pixel.
//
// Glyph files come from the data archive, so every unit read is checked
// against the end of the data; a record that runs past it, has an unknown
// coding type or a span that crosses its last pixel makes the reader fail
// (Failed()), and every operation then answers false.
#pragma once
#include <stdint.h>

extern const uint8_t FONT_RLE_LEVELS[16];

enum : uint32_t {
    FONT_RLE_TYPE_RUNS_BLANK = 0,       // runs starting with coverage 0
    FONT_RLE_TYPE_LEVELS = 1,           // anti-aliased spans
    FONT_RLE_TYPE_RUNS_SOLID = 15,      // runs starting with coverage 255
    FONT_RLE_SKIP_ALL = 0xFFFFFFFFu,
};

struct FontRle {
    const uint8_t* m_data;      // the range's glyph data
    uint32_t m_bytes;           // its size: no unit is read at or past it
    uint32_t m_cursor;          // byte of the next unit
    uint32_t m_phase;           // 0: low half of the cursor byte next; 1: high half
    uint32_t m_width;
    uint32_t m_height;
    uint32_t m_top;
    uint32_t m_remaining;       // pixels not yet delivered
    uint32_t m_spanCount;       // pixels left in the current span
    uint8_t m_value;            // coverage of the current span
    uint32_t m_rleType;
    bool m_failed;

    // Reads the record's header and first span; false for a record that is
    // cut short or malformed.
    bool Open(const uint8_t* data, uint32_t bytes, uint32_t offset);
    bool NextPixel(uint8_t* value);
    bool NextSpan(uint8_t* value, uint32_t* count);
    // Skips n pixels (FONT_RLE_SKIP_ALL: to the end of the record); false
    // when the record ends first (or is malformed).
    bool Skip(uint32_t n);
    // Start of the next record.
    uint32_t End() const { return m_cursor + m_phase; }
    bool Failed() const { return m_failed; }

private:
    uint32_t ReadUnit();
    uint32_t ReadSmall();
    uint32_t ReadRun();
    void ReadSpan();
    void Fail();
};

// Byte length of the record at offset; false when it is malformed or runs
// past the data.
bool FontRleRecordLength(const uint8_t* data, uint32_t bytes, uint32_t offset, uint32_t* length);
