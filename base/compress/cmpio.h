// Bit streams of the compressed form: 32-bit words stored little-endian,
// bits taken from each word from bit 31 down to bit 0.  A value of n bits is
// the next n bits, most significant first.
#pragma once
#include <stddef.h>
#include <stdint.h>

static inline uint32_t CmpLoadWord(const uint8_t* p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

static inline void CmpStoreWord(uint8_t* p, uint32_t w) {
    p[0] = (uint8_t)w;
    p[1] = (uint8_t)(w >> 8);
    p[2] = (uint8_t)(w >> 16);
    p[3] = (uint8_t)(w >> 24);
}

// Writer: fills words and stores each when it is full; the last partial word
// is stored by Flush with its remaining low bits zero.  Words that do not fit
// the buffer are dropped and the writer reports Overflowed().
class CmpBitWriter {
public:
    CmpBitWriter(void* buffer, unsigned capacityWords)
        : m_out((uint8_t*)buffer), m_capacityWords(capacityWords) {}

    // Writes the low `bits` bits of value (bits 0..32), most significant first.
    void Write(uint32_t value, unsigned bits) {
        Put(bits < 32 ? (value & ((1u << bits) - 1)) : value, bits);
    }

    // As Write, for a value below 2^bits (0 when bits is 0).  The pending
    // bits sit at the bottom of a 64-bit register, fewer than 32 of them
    // between calls, so a whole word leaves it at most once per call.
    void Put(uint32_t value, unsigned bits) {
        m_acc = (m_acc << bits) | value;
        m_count += bits;
        if (m_count >= 32) {
            m_count -= 32;
            StoreWord((uint32_t)(m_acc >> m_count));
        }
    }

    void Flush() {
        if (m_count) {
            StoreWord((uint32_t)(m_acc << (32 - m_count)));
            m_count = 0;
        }
    }

    bool Overflowed() const { return m_overflow; }
    unsigned WordsWritten() const { return m_words; }

private:
    void StoreWord(uint32_t w) {
        if (m_words < m_capacityWords)
            CmpStoreWord(m_out + 4 * (size_t)m_words++, w);
        else
            m_overflow = true;
    }

    uint8_t* m_out;
    unsigned m_capacityWords;
    unsigned m_words = 0;
    uint64_t m_acc = 0;
    unsigned m_count = 0;
    bool m_overflow = false;
};

// Reader over the whole words of a buffer; reading past the last whole word
// yields zero bits, and Overrun() tells afterwards whether any such bit was
// consumed.  The next bits sit left-aligned in a 64-bit buffer.
class CmpBitReader {
public:
    CmpBitReader(const void* data, unsigned bytes)
        : m_pos((const uint8_t*)data), m_end((const uint8_t*)data + (bytes & ~3u)) {}

    // Afterwards at least 32 bits are available (and never more than 63).
    void Refill() {
        if (m_count < 32) {
            uint32_t w = 0;
            if (m_pos < m_end) {
                w = CmpLoadWord(m_pos);
                m_pos += 4;
            } else {
                ++m_pastEnd;
            }
            m_bits |= (uint64_t)w << (32 - m_count);
            m_count += 32;
        }
    }

    // True when at least `words` whole words are left beyond the bits
    // already taken in: RefillFast() may then be called words - 1 times.
    bool HasWords(unsigned words) const { return (size_t)(m_end - m_pos) >= 4 * (size_t)words; }

    // As Refill, without a branch, when HasWords(2).  The bits of the next
    // word may also enter the buffer below the counted ones: they are the
    // same bits a later refill puts there.
    void RefillFast() {
        uint64_t w = (uint64_t)CmpLoadWord(m_pos) << 32 | CmpLoadWord(m_pos + 4);
        m_bits |= w >> m_count;
        unsigned words = (63 - m_count) >> 5;
        m_pos += 4 * words;
        m_count += 32 * words;
    }

    // Top bits, valid after Refill().
    uint64_t Bits() const { return m_bits; }
    void Consume(unsigned bits) {
        m_bits <<= bits;
        m_count -= bits;
    }

    // Next `bits` bits (0..32) of those available, without a refill.
    uint32_t Take(unsigned bits) {
        uint32_t v = (uint32_t)((m_bits >> 1) >> (63 - bits));
        Consume(bits);
        return v;
    }

    // Next `bits` bits (0..32).
    uint32_t Read(unsigned bits) {
        Refill();
        uint32_t v = (uint32_t)((m_bits >> 1) >> (63 - bits));
        Consume(bits);
        return v;
    }

    // True when bits past the end of the data were consumed.
    bool Overrun() const { return (uint64_t)m_pastEnd * 32 > m_count; }

private:
    const uint8_t* m_pos;
    const uint8_t* m_end;
    uint64_t m_bits = 0;
    unsigned m_count = 0;
    unsigned m_pastEnd = 0;
};
