// Writes glyph records for tests, from the format's description: 4-bit
// units, low half of a byte first; top, width - 1 and height - 1 as small
// numbers; the coding type; spans; padding to the next byte.  Coverage
// values must be among the coded levels for type 1, 0 or 255 for types 0
// and 15.
#pragma once
#include <stdint.h>
#include <vector>

class GlyphWriter {
public:
    static constexpr uint8_t kLevels[16] = {0, 102, 121, 141, 151, 165, 175, 189, 198, 206, 214, 222, 231, 239, 247, 255};

    // pixels: width x height, row major.  type: 0, 1 or 15 (0 or 15 are
    // chosen by the first pixel when twoLevel is asked for with type 0).
    void Glyph(unsigned top, unsigned width, unsigned height, const std::vector<uint8_t>& pixels, unsigned type = 1) {
        Small(top);
        Small(width - 1);
        Small(height - 1);
        Unit(type);
        size_t i = 0;
        while (i < pixels.size()) {
            size_t j = i;
            while (j < pixels.size() && pixels[j] == pixels[i])
                ++j;
            if (type == 1) {
                unsigned k = 0;
                while (kLevels[k] != pixels[i])
                    ++k;
                if (k == 0 || k == 15) {
                    Unit(k);
                    Run((unsigned)(j - i));
                } else {
                    for (size_t n = i; n < j; ++n)
                        Unit(k);
                }
            } else {
                Run((unsigned)(j - i));
            }
            i = j;
        }
        m_high = false;     // the next record starts on a byte
    }
    // A glyph of width x height with every pixel at value.
    void Solid(unsigned top, unsigned width, unsigned height, uint8_t value) {
        Glyph(top, width, height, std::vector<uint8_t>(width * height, value), value == 255 ? 15 : value ? 1 : 0);
    }
    void Unit(unsigned unit) {
        if (!m_high)
            m_bytes.push_back((uint8_t)(unit & 15));
        else
            m_bytes.back() = (uint8_t)(m_bytes.back() | (unit & 15) << 4);
        m_high = !m_high;
    }
    void Small(unsigned n) {
        if (n < 8) {
            Unit(n);
        } else {
            Unit(8 | (n & 7));
            Unit(n >> 3);
        }
    }
    void Run(unsigned n) {
        unsigned unit = n - 1 < 15 ? n - 1 : 15;
        Unit(unit);
        n -= unit + 1;
        while (unit == 15) {
            unit = n < 15 ? n : 15;
            Unit(unit);
            n -= unit;
        }
    }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    bool m_high = false;
};
