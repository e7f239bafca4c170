// Id sets: open-addressing sets of nonzero 32-bit ids with linear probing.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"

class IdSet {
public:
    IdSet() : m_count(0), m_mask(0), m_table(16) {}

    // Sizes an empty set for about n ids: 2n slots rounded up to a power of
    // two (none for n = 0).  Does nothing while the set holds ids.
    void IdSetInit(unsigned n);
    // Adds the ids (0 is not an id); ids already held are not counted twice.
    void IdSetAddMany(unsigned count, const uint32_t* ids);
    bool IdSetContains(uint32_t id) const;
    // Empties every slot.
    void IdSetClear();

    unsigned Count() const { return m_count; }
    unsigned Slots() const { return m_table.Count(); }

private:
    void Insert(uint32_t id);
    void Rebuild(unsigned count, const uint32_t* ids);

    unsigned m_count;
    unsigned m_mask;
    TArray<uint32_t> m_table;
};
