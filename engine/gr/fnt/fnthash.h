// Glyph tables: one per character range, mapping characters to their glyph
// records.  Open hashing into a slot array: the home slot of a character
// is ch & mask; a collision moves the occupant to a slot appended at the
// end and chains it behind the home slot, so the newest entry always heads
// its chain in its home slot.  Entries are never removed; the table goes as
// a whole when its range is purged.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "engine/gr/fnt/fntgeo.h"

struct GrFontGlyph {
    uint32_t m_offset;          // byte offset of the record in the range's glyph data
    GrFontProfile m_profile;
    uint32_t m_rangeIndex;      // position of the range in its font
};

enum : uint32_t { FONT_GLYPH_HASH_DEFAULT_MASK = 2047 };

class FontGlyphHash {
public:
    struct Slot {
        GrFontGlyph payload;
        uint16_t ch;            // 0: empty
        uint32_t next;          // 0: end of chain
    };

    FontGlyphHash() : m_slots(4), m_mask(FONT_GLYPH_HASH_DEFAULT_MASK) {}

    // Mask for a range of n characters: n - 1 for a power of two, else the
    // next power of two above n, minus 1.
    static uint32_t MaskFor(uint32_t n);
    void SetMask(uint32_t mask) { m_mask = mask; }
    uint32_t Mask() const { return m_mask; }

    void Insert(uint16_t ch, const GrFontGlyph& payload);
    GrFontGlyph* Find(uint16_t ch);
    void Clear() { m_slots.Clear(); }
    bool Empty() const { return !m_slots.Count(); }

    // Every filled slot in array order.
    template <class F>
    void ForEach(F&& visit) {
        for (Slot& slot : m_slots)
            if (slot.ch)
                visit(slot.payload, slot.ch);
    }

private:
    TArray<Slot> m_slots;
    uint32_t m_mask;
};
