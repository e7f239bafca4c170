// Coverage histograms of a range's glyph data, from which a font with
// automatic levels derives its alpha, colour and highlight levels.
#pragma once
#include <stdint.h>

struct FontHistogram {
    uint32_t m_count[256];

    // Counts every span of every record in data[0, bytes); false (the
    // records before the fault counted) when a record is malformed.
    bool Build(const uint8_t* data, uint32_t bytes);
    // The value in [first, last] with the largest count, ties to the lowest.
    unsigned Mode(unsigned first, unsigned last) const;
    // The value below which p percent of the counts in [first, last] lie.
    unsigned Percentile(unsigned first, unsigned last, unsigned p) const;
};
