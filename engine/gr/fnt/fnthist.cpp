// Coverage histograms: see fnthist.h.
#include "engine/gr/fnt/fnthist.h"
#include <string.h>
#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/gr/fnt/fntrle.h"

// Tallies coverage values over back-to-back records, then picks levels from the tally. Build must
// run before Mode or Percentile, which only read the counts.
bool FontHistogram::Build(const uint8_t* data, uint32_t bytes) {
    memset(m_count, 0, sizeof(m_count));
    uint32_t offset = 0;
    while (offset < bytes) {
        FontRle rle;
        if (!rle.Open(data, bytes, offset))
            return false;
        uint8_t value;
        uint32_t count;
        while (rle.NextSpan(&value, &count))
            m_count[value] += count;
        // NextSpan answers false both at the normal end and on a fault, so the two are told apart
        // here.
        if (rle.Failed())
            return false;
        offset = rle.End();
    }
    return true;
}

unsigned FontHistogram::Mode(unsigned first, unsigned last) const {
    if (!(first <= last) || last > 255) {
        AssertFail("first <= last", __FILE__, __LINE__);
        return first;
    }
    unsigned best = first;
    for (unsigned v = first + 1; v <= last; ++v)
        if (m_count[v] > m_count[best])
            best = v;
    return best;
}

unsigned FontHistogram::Percentile(unsigned first, unsigned last, unsigned p) const {
    if (first > last || last > 255)
        return first;
    uint32_t total = 0;
    for (unsigned v = first; v <= last; ++v)
        total += m_count[v];
    if (!total)
        return first;
    // Dividing first keeps the product within 32 bits for large totals. For counts 60, 100, 40 and
    // p 50 the target is 100; the first value leaves 40, so the second is returned.
    uint32_t target = total >= 42949672u ? (total / 100) * p : total * p / 100;
    for (unsigned v = first; v <= last; ++v) {
        if (m_count[v] > target)
            return v;
        target -= m_count[v];
    }
    return last;
}
