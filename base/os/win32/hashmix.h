// Block hash: the 32-bit hash of a block of bytes, for hash tables keyed by
// raw bytes and for well-mixed seeds.
//
//   h = 0x325D1EAE
//   for each byte c: h = h + (T[h >> 24] ^ T[c] ^ (h >> 6))   (32-bit, wrapping)
//
// Keys of several fields hash by continuing the running value over each
// field's bytes in turn (16- and 32-bit fields low byte first, as they are
// stored), which equals hashing the record's bytes.  T is g_hashMixTable,
// shared with the compressor's match finder.
#pragma once
#include <stdint.h>

enum : unsigned { HASHMIX_START = 0x325D1EAE };

extern const unsigned g_hashMixTable[256];

// One mixing step: continues running value h with byte c.
inline unsigned HashMixStep(unsigned h, unsigned char c) {
    return h + (g_hashMixTable[h >> 24] ^ g_hashMixTable[c] ^ (h >> 6));
}

// Continues running value h over count bytes.
unsigned HashMixBytes(unsigned h, const void* data, unsigned count);

class HashMix {
public:
    HashMix(const void* data, unsigned count) : m_hash(HashMixBytes(HASHMIX_START, data, count)) {}
    unsigned Value() const { return m_hash; }
    operator unsigned() const { return m_hash; }
private:
    unsigned m_hash;
};
