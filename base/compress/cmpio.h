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
        : m_start((const uint8_t*)data), m_pos(m_start), m_end(m_start + (bytes & ~3u)) {}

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

    // Bits taken from the start of the data so far; only while no bit past
    // the end has been taken in (HasWords(1) holds then).
    size_t BitPosition() const { return 8 * (size_t)(m_pos - m_start) - m_count; }
    // Goes on at bit bitPos of the data (at most the bits of its whole
    // words), as if that many bits had been read.
    void Seek(size_t bitPos) {
        m_pos = m_start + 4 * (bitPos >> 5);
        m_bits = 0;
        m_count = 0;
        m_pastEnd = 0;
        if (bitPos & 31) {
            Refill();
            Consume(bitPos & 31);
        }
    }

private:
    const uint8_t* m_start;
    const uint8_t* m_pos;
    const uint8_t* m_end;
    uint64_t m_bits = 0;
    unsigned m_count = 0;
    unsigned m_pastEnd = 0;
};

// The same bit stream for the decoder's fast path, taken in a byte at a
// time rather than a word: each refill leaves 56 to 63 bits in the buffer,
// enough for a whole match (length, distance and their extra bits).  Its
// refills read no checks: a refill reads the 12 bytes from the start of the
// word holding the next byte to take in, and takes in at most 7 bytes, so
// the caller keeps HasBytes(12 + 7 k) before k more refills.
class CmpWideReader {
public:
    // Reads the bytes whole words of data from bit bitPos on; HasBytes(19)
    // must hold for bitPos / 8.
    CmpWideReader(const void* data, unsigned bytes, size_t bitPos)
        : m_data((const uint8_t*)data), m_size(bytes & ~3u), m_byte(bitPos >> 3) {
        Refill();
        Consume(bitPos & 7);
        Refill();
    }

    // True when at least n bytes of whole words are left from the next
    // byte to take in.
    bool HasBytes(size_t n) const { return m_byte + n <= m_size; }

    // Afterwards at least 56 bits are available.  The 64 bits from the next
    // byte on are those of the word holding it and the two words after it,
    // shifted by the byte's place in its word; below the bits already
    // counted they are the bits the buffer may hold already.
    void Refill() {
        const uint8_t* w = m_data + (m_byte & ~(size_t)3);
        const unsigned shift = 8 * (unsigned)(m_byte & 3);
        const uint64_t v = ((uint64_t)CmpLoadWord(w) << 32 | CmpLoadWord(w + 4)) << shift |
                           (uint64_t)CmpLoadWord(w + 8) >> (32 - shift);
        m_bits |= v >> m_count;
        m_byte += (63 - m_count) >> 3;
        m_count |= 56;
    }

    uint64_t Bits() const { return m_bits; }
    // Takes the number of bits in the low 6 bits of field (the bits above
    // them are ignored): the shift takes the field as it is, with no mask
    // on the way from a table entry to the next lookup.
    void Consume(uint32_t field) {
        m_bits <<= field & 63;
        m_count -= field & 63;
    }
    // Next `bits` bits (0..32) of those available.
    uint32_t Take(unsigned bits) {
        uint32_t v = (uint32_t)((m_bits >> 1) >> (63 - bits));
        Consume(bits);
        return v;
    }

    // Bits taken from the start of the data so far.
    size_t BitPosition() const { return 8 * m_byte - m_count; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_byte;        // the next byte to take in
    uint64_t m_bits = 0;  // left-aligned; m_count of them taken in
    unsigned m_count = 0;
};
