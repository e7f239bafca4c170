// Id sets.
#include "base/services/idset.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"

namespace {

// Smallest power of two of at least value (value <= 2^31).
unsigned RoundUpPow2(unsigned value) {
    // 5 gives 8, and 0 gives 1. Above 2^31 no 32-bit power of two is large enough and the loop
    // would not end, so callers cap their counts at 0x40000000 before doubling them.
    unsigned size = 1;
    while (size < value)
        size <<= 1;
    return size;
}

} // namespace

void IdSet::IdSetInit(unsigned n) {
    if (m_count)
        return;
    if (n > 0x40000000u) {
        AssertFail("n <= 0x40000000", __FILE__, __LINE__);
        return;
    }
    // n = 100 asks for 200 slots and gets 256, with a mask of 255.
    unsigned size = n ? RoundUpPow2(2 * n) : 0;
    m_table.Clear();
    m_mask = 0;
    if (size && (!m_table.SetAlloc(size) || !m_table.SetCount(size)))
        return;
    if (size)
        memset(m_table.Ptr(), 0, size * sizeof(uint32_t));
    m_mask = size ? size - 1 : 0;
}

// Needs a nonzero id and a table with slots. With 8 slots the ids 5 and 13 both start at slot 5,
// so the second to arrive goes to slot 6.
void IdSet::Insert(uint32_t id) {
    uint32_t* slots = m_table.Ptr();
    unsigned start = id & m_mask;
    unsigned index = start;
    for (;;) {
        if (!slots[index]) {
            slots[index] = id;
            ++m_count;
            return;
        }
        if (slots[index] == id)
            return;
        index = (index + 1) & m_mask;
        if (!(index != start)) {
            AssertFail("index != start", __FILE__, __LINE__);
            return;
        }
    }
}

void IdSet::Rebuild(unsigned count, const uint32_t* ids) {
    TArray<uint32_t> all(64);
    uint64_t total = (uint64_t)m_count + count;
    if (total > 0x40000000u) {
        AssertFail("count <= 0x40000000", __FILE__, __LINE__);
        return;
    }
    if (!all.Reserve((unsigned)total))
        return;
    // Held ids are copied out before the table is cleared. Insert then counts them afresh and
    // drops duplicates.
    for (unsigned i = 0; i < m_table.Count(); ++i) {
        if (m_table.Ptr()[i])
            all.Add(m_table.Ptr()[i]);
    }
    all.Append(ids, count);

    unsigned size = RoundUpPow2(2 * all.Count());
    m_table.Clear();
    m_count = 0;
    m_mask = 0;
    if (!m_table.SetAlloc(size) || !m_table.SetCount(size))
        return;
    memset(m_table.Ptr(), 0, size * sizeof(uint32_t));
    m_mask = size - 1;
    for (unsigned i = 0; i < all.Count(); ++i) {
        if (all.Ptr()[i])
            Insert(all.Ptr()[i]);
    }
}

void IdSet::IdSetAddMany(unsigned count, const uint32_t* ids) {
    if (!count)
        return;
    if (!ids) {
        AssertFail("ids", __FILE__, __LINE__);
        return;
    }
    // Adds in place only while the table stays under two thirds full, counting duplicates as new.
    // With 16 slots a total of 10 passes (30 < 32) and 11 rebuilds. A table without slots takes
    // the rebuild too.
    if (3 * ((uint64_t)m_count + count) < 2 * (uint64_t)m_table.Count()) {
        for (unsigned i = 0; i < count; ++i) {
            if (ids[i])                     // 0 marks an empty slot
                Insert(ids[i]);
        }
        return;
    }
    Rebuild(count, ids);
}

bool IdSet::IdSetContains(uint32_t id) const {
    // The count check also keeps a table without slots from being read.
    if (!m_count || !id)
        return false;
    const uint32_t* slots = m_table.Ptr();
    unsigned start = id & m_mask;
    unsigned index = start;
    do {
        // An empty slot may end the search because ids are never removed one by one.
        if (!slots[index])
            return false;
        if (slots[index] == id)
            return true;
        index = (index + 1) & m_mask;
    } while (index != start);
    return false;
}

void IdSet::IdSetClear() {
    if (m_table.Count())
        memset(m_table.Ptr(), 0, m_table.Count() * sizeof(uint32_t));
    m_count = 0;
}
