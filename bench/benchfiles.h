// The file mix the archive and file client benchmarks share: 1-64 KB per
// file, half short repeated records (compresses), half noise (does not),
// the same bytes for the same index and round.
#pragma once
#include <windows.h>

#include <stdint.h>

#include <vector>
#include "benchclock.h"

struct BenchRng {
    uint32_t x;
    explicit BenchRng(uint32_t seed) : x(seed ? seed : 1) {}
    uint32_t Next() {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    }
};

inline std::vector<uint8_t> MakeFile(unsigned index, unsigned round) {
    BenchRng rng(index * 7919 + round * 104729 + 17);
    unsigned bytes = 1024 + rng.Next() % (63 * 1024 + 1);
    std::vector<uint8_t> data(bytes);
    unsigned half = bytes / 2;
    uint8_t record[16];
    for (unsigned i = 0; i < sizeof(record); ++i)
        record[i] = (uint8_t)rng.Next();
    for (unsigned i = 0; i < half; ++i)
        data[i] = (i % 64 < 48) ? record[i % 16] : (uint8_t)(i >> 4);
    for (unsigned i = half; i < bytes; ++i)
        data[i] = (uint8_t)rng.Next();
    return data;
}

