// Block compression: data shaped to hit the encoder's shortcuts (chain
// limits, the skipping over data without matches, long matches that enter
// the chains only at their ends, tables sized to small inputs).  Each must
// still round-trip, and still find the matches a reader would expect.
#include <gtest/gtest.h>

#include <stdint.h>

#include <string>
#include <vector>

#include "base/compress/cmpapi.h"

namespace {

typedef std::vector<uint8_t> Bytes;

struct SearchRng {
    uint32_t x;
    explicit SearchRng(uint32_t seed) : x(seed ? seed : 1) {}
    uint32_t Next() {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    }
};

Bytes Random(size_t n, uint32_t seed) {
    SearchRng rng(seed);
    Bytes b(n);
    for (auto& c : b)
        c = (uint8_t)rng.Next();
    return b;
}

// Text of a small vocabulary: long chains of equal prefixes.
Bytes Words(size_t n, uint32_t seed) {
    static const char* const words[] = {"the ", "then ", "there ", "other ", "these ", "theme ", "ether ",
                                        "thee ", "oth ", "he ", "her ", "here "};
    SearchRng rng(seed);
    std::string s;
    while (s.size() < n)
        s += words[rng.Next() % (sizeof(words) / sizeof(words[0]))];
    return Bytes(s.begin(), s.begin() + n);
}

Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A record repeated with one byte changed in every copy: long matches.
Bytes Records(size_t n, size_t record, uint32_t seed) {
    Bytes one = Random(record, seed);
    Bytes b;
    SearchRng rng(seed + 1);
    while (b.size() < n) {
        one[rng.Next() % record] ^= 0x40;
        b.insert(b.end(), one.begin(), one.end());
    }
    b.resize(n);
    return b;
}

// Compressed size, after checking the round trip.
size_t RoundTrip(const Bytes& src, const Bytes* old = nullptr) {
    Bytes packed(src.size());
    unsigned size = 0;
    CmpCompress(packed.data(), &size, src.data(), (unsigned)src.size(), old ? old->data() : nullptr,
                old ? (unsigned)old->size() : 0, 0);
    EXPECT_LE(size, src.size());
    Bytes back(src.size() + 1, 0xCD);
    EXPECT_TRUE(CmpDecompress(back.data(), (unsigned)src.size(), packed.data(), size, old ? old->data() : nullptr,
                              old ? (unsigned)old->size() : 0));
    EXPECT_EQ(0xCD, back.back());
    back.pop_back();
    EXPECT_TRUE(back == src);
    return size;
}

}  // namespace

TEST(CmpSearch, ShapesRoundTripAndFindTheirMatches) {
    Bytes noise = Random(20000, 3);
    struct {
        const char* name;
        Bytes data;
        size_t most;  // compressed size at most
    } cases[] = {
        // A copy of data without matches, after the search has long been
        // skipping through the first: the copy costs next to nothing.
        {"noise twice", Cat(noise, noise), 20000 + 600},
        // Text right after a long stretch of noise still compresses.
        {"noise then words", Cat(Random(60000, 4), Words(40000, 5)), 60000 + 40000 / 3},
        // Long matches (their middles not entered) one record apart.
        {"records of 300", Records(200000, 300, 6), 200000 / 20},
        {"records of 40", Records(100000, 40, 7), 100000 / 4},
        // Chains far longer than any walk.
        {"words", Words(200000, 8), 200000 / 3},
        {"zeros then words", Cat(Bytes(70000, 0), Words(30000, 9)), 30000 / 3 + 200},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_LE(RoundTrip(k.data), k.most);
    }
}

TEST(CmpSearch, SizesAroundTheTableSizes) {
    // The head tables grow with the input up to the window's; the chain
    // table covers the input or the window.
    const size_t sizes[] = {1023, 1024, 1025, 2047, 2049, 32767, 32768, 32769, 40000};
    for (size_t n : sizes) {
        SCOPED_TRACE(n);
        RoundTrip(Words(n, (uint32_t)n));
        RoundTrip(Records(n, 77, (uint32_t)n));
        Bytes mixed = Cat(Random(n / 2, (uint32_t)n), Words(n - n / 2, 1));
        RoundTrip(mixed);
        RoundTrip(mixed, &mixed);
    }
}
