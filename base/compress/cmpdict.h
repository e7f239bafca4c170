// LZ layer of the compressed form: match finders, block writer and the
// decoder of the coded form.
#pragma once
#include <stdint.h>

enum : unsigned {
    MIN_LENGTH = 3,              // shortest window match the encoder sends
    MIN_LENGTH_DELTA = 6,        // shortest delta match the encoder sends
    CMP_MAX_LENGTH_OFFSET = 255, // length - minimum
    CMP_WINDOW_SIZE = 32768,
    CMP_LENGTH_CODES = 29,
    CMP_LITLEN_PLAIN = 256 + CMP_LENGTH_CODES,          // 285
    CMP_LITLEN_DELTA = 256 + 2 * CMP_LENGTH_CODES,      // 314
    CMP_DISTANCE_CODES = 32,     // alphabet size; codes 30 and 31 never occur
    CMP_DISTANCE_CODES_USED = 30,
    CMP_DELTA_DISTANCE_CODES = 124,
    CMP_BLOCK_UNIT = 4096,       // symbols per units-field step
    CMP_BLOCK_MAX = 16 * CMP_BLOCK_UNIT,
};

// Extra bits and bases of the length and distance codes.
extern const uint8_t s_extraBitsLength[CMP_LENGTH_CODES];
extern const uint8_t s_lengthBase[CMP_LENGTH_CODES];
extern const uint8_t s_extraBitsDistance[CMP_DISTANCE_CODES];

// Base of distance class m (window distance codes 0-29, delta classes 0-61).
static inline uint32_t CmpDistanceBase(unsigned m) {
    return m < 4 ? m : (2u + (m & 1)) << ((m >> 1) - 1);
}

// Class of a distance or offset magnitude: d itself below 4, else twice the
// position of its highest bit plus the bit below it.
static inline unsigned CmpDistanceClass(uint32_t d) {
    if (d < 4)
        return d;
    unsigned b = 31 - (unsigned)__builtin_clz(d);
    return 2 * b + ((d >> (b - 1)) & 1);
}

// Codes src (n bytes) in the plain method into out, using at most
// capacityBytes (rounded down to whole words).  Returns the coded size, or 0
// when the coded form does not fit.
unsigned CmpDictCompress(uint8_t* out, unsigned capacityBytes, const uint8_t* src, unsigned n);

// As CmpDictCompress, in the delta method against old data.
unsigned CmpDictCompressDelta(uint8_t* out, unsigned capacityBytes, const uint8_t* src, unsigned n,
                              const uint8_t* old, unsigned oldBytes);

// Decodes the coded form (both methods) into exactly outBytes bytes.  False
// for data that cannot be decoded.
bool CmpDictDecompress(uint8_t* out, unsigned outBytes, const uint8_t* data, unsigned dataBytes,
                       const uint8_t* old, unsigned oldBytes);

// The decoder runs in the widest form the processor has: 1 with BMI2's
// shifts, 0 without (both read every stream alike).  Limits it to at most
// level (for tests and benchmarks) and returns the form now in use.
unsigned CmpDictLimitDecoder(unsigned level);
