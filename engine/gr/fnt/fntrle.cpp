// Glyph records: see fntrle.h for the coding.
#include "engine/gr/fnt/fntrle.h"

// Decodes one glyph record at a time from a stream of 4-bit units. Open reads the header and loads
// the first span; NextPixel, NextSpan and Skip consume the current span and load the next as soon
// as it is used up. Any fault goes through Fail, which ends the record for good.
const uint8_t FONT_RLE_LEVELS[16] = {0, 102, 121, 141, 151, 165, 175, 189, 198, 206, 214, 222, 231, 239, 247, 255};

void FontRle::Fail() {
    m_failed = true;
    // With no pixels remaining, later reads stop at their first check.
    m_remaining = 0;
    m_spanCount = 0;
}

uint32_t FontRle::ReadUnit() {
    if (m_failed || m_cursor >= m_bytes) {
        Fail();
        return 0;
    }
    uint32_t unit;
    if (!m_phase) {
        unit = m_data[m_cursor] & 0xF;
        m_phase = 1;
    } else {
        unit = m_data[m_cursor] >> 4;
        m_phase = 0;
        ++m_cursor;
    }
    return unit;
}

uint32_t FontRle::ReadSmall() {
    uint32_t n = ReadUnit();
    if (n < 8)
        return n;
    // Units 9 and 2 give 1 | 16 = 17. The largest result is 127, so width and height stay within
    // 128 and their product cannot overflow.
    return (n & 7) | ReadUnit() << 3;
}

uint32_t FontRle::ReadRun() {
    uint32_t unit = ReadUnit();
    uint32_t run = unit + 1;
    // A run longer than the pixels left is malformed; stopping there also
    // keeps the sum from wrapping on a long tail of 15s.
    while (unit == 15 && !m_failed && run <= m_remaining) {
        unit = ReadUnit();
        // Units 15, 15, 3 give 16 + 15 + 3 = 34.
        run += unit;
    }
    return run;
}

void FontRle::ReadSpan() {
    if (m_rleType == FONT_RLE_TYPE_LEVELS) {
        uint32_t code = ReadUnit();
        m_value = FONT_RLE_LEVELS[code];
        m_spanCount = (code == 0 || code == 15) ? ReadRun() : 1;
    } else {
        // Runs alternate by complement, so no value is stored for them.
        m_value = (uint8_t)~m_value;
        m_spanCount = ReadRun();
    }
    if (!m_failed && m_spanCount > m_remaining)
        Fail();         // a span never crosses the record's last pixel
}

bool FontRle::Open(const uint8_t* data, uint32_t bytes, uint32_t offset) {
    m_data = data;
    m_bytes = data ? bytes : 0;
    m_cursor = offset;
    m_phase = 0;
    m_failed = false;
    m_value = 0;
    m_spanCount = 0;
    m_top = ReadSmall();
    m_width = ReadSmall() + 1;
    m_height = ReadSmall() + 1;
    m_rleType = ReadUnit();
    m_remaining = m_width * m_height;
    if (m_failed)
        return false;
    if (m_rleType != FONT_RLE_TYPE_RUNS_BLANK && m_rleType != FONT_RLE_TYPE_RUNS_SOLID &&
        m_rleType != FONT_RLE_TYPE_LEVELS) {
        Fail();
        return false;
    }
    if (m_rleType != FONT_RLE_TYPE_LEVELS)
        m_value = (uint8_t)~FONT_RLE_LEVELS[m_rleType];
    ReadSpan();
    return !m_failed;
}

bool FontRle::NextPixel(uint8_t* value) {
    if (!m_remaining)
        return false;
    *value = m_value;
    --m_spanCount;
    --m_remaining;
    // The next span is read ahead, so a fault in it already makes this call answer false.
    if (!m_spanCount && m_remaining)
        ReadSpan();
    return !m_failed;
}

bool FontRle::NextSpan(uint8_t* value, uint32_t* count) {
    if (!m_remaining)
        return false;
    *value = m_value;
    *count = m_spanCount;
    m_remaining -= m_spanCount;
    m_spanCount = 0;
    if (m_remaining)
        ReadSpan();
    return !m_failed;
}

bool FontRle::Skip(uint32_t n) {
    if (n == FONT_RLE_SKIP_ALL)
        n = m_remaining;
    while (n) {
        if (!m_remaining)
            return false;
        uint32_t advance = n < m_spanCount ? n : m_spanCount;
        m_spanCount -= advance;
        m_remaining -= advance;
        n -= advance;
        if (!m_spanCount && m_remaining)
            ReadSpan();
        if (m_failed)
            return false;
    }
    return !m_failed;
}

bool FontRleRecordLength(const uint8_t* data, uint32_t bytes, uint32_t offset, uint32_t* length) {
    FontRle rle;
    if (!rle.Open(data, bytes, offset) || !rle.Skip(FONT_RLE_SKIP_ALL))
        return false;
    *length = rle.End() - offset;
    return true;
}
