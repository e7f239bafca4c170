// Glyph tables: see fnthash.h.
#include "engine/gr/fnt/fnthash.h"
#include "base/os/win32/exe/errdump/ederror.h"

// Sizes the slot array and keeps its chains: 64 characters give mask 63, 100 give 127. The mask
// must be set before the first Insert, which allocates mask + 1 home slots. Find then walks from
// the home slot by index.
uint32_t FontGlyphHash::MaskFor(uint32_t n) {
    // Characters are 16-bit: a range given backwards never asks for more.
    if (n > 0x10000)
        n = 0x10000;
    if (n && !(n & (n - 1)))
        return n - 1;
    uint32_t p = 1;
    while (p <= n && p < 0x80000000u)
        p <<= 1;
    return p - 1;
}

void FontGlyphHash::Insert(uint16_t ch, const GrFontGlyph& payload) {
    if (!ch) {
        AssertFail("ch", __FILE__, __LINE__);
        return;
    }
    if (!m_slots.Count() && !m_slots.GrowZero(m_mask + 1))
        return;
    uint32_t home = ch & m_mask;
    if (m_slots[home].ch) {
        uint32_t moved = m_slots.Count();
        Slot* slot = m_slots.Grow(1);
        if (!slot)
            return;
        *slot = m_slots[home];
        // Links are indices, and an appended slot is never slot 0, so 0 can end a chain. With mask
        // 127, characters 65 and 193 share home 65.
        m_slots[home].next = moved;
    } else {
        m_slots[home].next = 0;
    }
    m_slots[home].payload = payload;
    m_slots[home].ch = ch;
}

GrFontGlyph* FontGlyphHash::Find(uint16_t ch) {
    if (!ch || !m_slots.Count())
        return nullptr;
    uint32_t index = ch & m_mask;
    for (;;) {
        Slot& slot = m_slots[index];
        if (slot.ch == ch)
            return &slot.payload;
        if (!slot.next)
            return nullptr;
        index = slot.next;
    }
}
