// Compression benchmark: speed and ratio of the block compression format on
// a generated corpus (text, binary records, a mix), beside zlib's deflate
// (level 6) and inflate on the same data, and the ratios of the two, in
// processor time.  The decoder runs in the widest form the processor has
// (printed), and once more without BMI2, the form for older processors.
// Prints its figures; not a test.
#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/compress/cmpapi.h"
#include "base/compress/cmpdict.h"

#if CMP_BENCH_ZLIB
#include <zlib.h>
#endif

namespace {

typedef std::vector<uint8_t> Bytes;

struct Rng {
    uint32_t x;
    explicit Rng(uint32_t seed) : x(seed) {}
    uint32_t Next() {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    }
    uint32_t Below(uint32_t n) { return Next() % n; }
};

// Text: sentences from a vocabulary with a skewed word frequency, numbers
// and markup-like lines, as the program's text and profile files hold.
Bytes MakeText(size_t n, uint32_t seed) {
    static const char* const words[] = {
        "the", "of", "and", "to", "a", "in", "is", "you", "that", "it", "for", "your", "with", "on", "as",
        "are", "be", "this", "from", "at", "by", "or", "can", "will", "guild", "party", "mission",
        "outpost", "district", "skill", "armor", "weapon", "travel", "merchant", "character", "account",
        "attribute", "profession", "experience", "reward", "quest", "dungeon", "alliance", "faction",
        "Halcyra", "northern", "southern", "ancient", "crystal", "shadow", "storm", "river", "mountain",
        "village", "temple", "fortress", "collector", "trader", "material", "inventory", "storage",
    };
    const unsigned count = sizeof(words) / sizeof(words[0]);
    Rng rng(seed);
    std::string s;
    s.reserve(n + 64);
    while (s.size() < n) {
        unsigned r = rng.Below(100);
        if (r < 3) {
            char line[64];
            snprintf(line, sizeof(line), "\r\n[Section%u]\r\nValue%u=%u,%u\r\n", rng.Below(200), rng.Below(50),
                     rng.Below(100000), rng.Below(1000));
            s += line;
            continue;
        }
        // Skewed choice: low indices far more often.
        unsigned a = rng.Below(count), b = rng.Below(count);
        s += words[a < b ? a : b];
        unsigned p = rng.Below(24);
        s += p == 0 ? ". " : p == 1 ? ", " : p == 2 ? ".\r\n" : " ";
    }
    s.resize(n);
    return Bytes(s.begin(), s.end());
}

// Binary: records of ids, flags, coordinates and floats, as table and map
// files hold, with some noise.
Bytes MakeBinary(size_t n, uint32_t seed) {
    Rng rng(seed);
    Bytes b;
    b.reserve(n + 64);
    uint32_t id = 100000;
    float x = 0, y = 0;
    while (b.size() < n) {
        struct {
            uint32_t id;
            uint16_t type, flags;
            float x, y, z;
            uint32_t color;
            uint8_t level, count, pad[2];
        } rec;
        rec.id = id += 1 + rng.Below(3);
        rec.type = (uint16_t)rng.Below(12);
        rec.flags = (uint16_t)(rng.Below(4) ? 0 : 1 << rng.Below(16));
        x += (float)rng.Below(100) * 0.25f;
        y += (float)rng.Below(100) * 0.25f - 12.0f;
        rec.x = x;
        rec.y = y;
        rec.z = (float)rng.Below(8);
        rec.color = rng.Below(3) ? 0xFFFFFFFF : 0xFF000000 | rng.Next();
        rec.level = (uint8_t)rng.Below(20);
        rec.count = (uint8_t)rng.Below(250);
        rec.pad[0] = rec.pad[1] = 0;
        b.insert(b.end(), (uint8_t*)&rec, (uint8_t*)&rec + sizeof(rec));
    }
    b.resize(n);
    return b;
}

// Mix: pieces of text, records, noise (already compressed data) and runs.
Bytes MakeMix(size_t n, uint32_t seed) {
    Rng rng(seed);
    Bytes b;
    b.reserve(n + 65536);
    while (b.size() < n) {
        Bytes piece;
        size_t len = 4096 + rng.Below(60000);
        switch (rng.Below(4)) {
            case 0: piece = MakeText(len, rng.Next()); break;
            case 1: piece = MakeBinary(len, rng.Next()); break;
            case 2:
                piece.resize(len / 4);
                for (auto& c : piece)
                    c = (uint8_t)rng.Next();
                break;
            default: piece.assign(len / 2, (uint8_t)rng.Below(256)); break;
        }
        b.insert(b.end(), piece.begin(), piece.end());
    }
    b.resize(n);
    return b;
}

// Processor time of this thread, in seconds.  The machine the benchmark
// runs on is often shared with builds: time spent waiting for a processor
// is not the codec's.
double ThreadSeconds() {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    ULARGE_INTEGER k, u;
    k.LowPart = kernel.dwLowDateTime;
    k.HighPart = kernel.dwHighDateTime;
    u.LowPart = user.dwLowDateTime;
    u.HighPart = user.dwHighDateTime;
    return (double)(k.QuadPart + u.QuadPart) * 1e-7;
}

// Time of one run of proc: the processor time of as many runs as take at
// least minSeconds of it (the clock ticks coarsely), divided by their count.
template <typename Proc>
double MeanTime(Proc proc, double minSeconds) {
    double start = ThreadSeconds(), used = 0;
    int runs = 0;
    do {
        proc();
        ++runs;
        used = ThreadSeconds() - start;
    } while (used < minSeconds || runs < 3);
    return used / runs;
}

struct Figures {
    double compressMBs = 0, decompressMBs = 0, ratio = 0;
    bool ok = true;
};

const double MB = 1024.0 * 1024.0;

Figures BenchCmp(const Bytes& data, const Bytes* old) {
    Figures f;
    Bytes packed(data.size()), back(data.size());
    unsigned size = 0;
    const uint8_t* oldData = old ? old->data() : nullptr;
    unsigned oldBytes = old ? (unsigned)old->size() : 0;
    double tc = MeanTime([&] { CmpCompress(packed.data(), &size, data.data(), (unsigned)data.size(), oldData, oldBytes, 0); },
                         1.0);
    double td = MeanTime([&] {
        f.ok &= CmpDecompress(back.data(), (unsigned)back.size(), packed.data(), size, oldData, oldBytes);
    }, 1.0);
    f.ok &= back == data;
    f.compressMBs = data.size() / MB / tc;
    f.decompressMBs = data.size() / MB / td;
    f.ratio = (double)size / (double)data.size();
    return f;
}

#if CMP_BENCH_ZLIB
// Raw deflate streams (no zlib header or checksum), so that only the codec
// is measured.
Figures BenchZlib(const Bytes& data) {
    Figures f;
    Bytes packed(compressBound((uLong)data.size()) + 64), back(data.size());
    size_t size = 0;
    double tc = MeanTime([&] {
        z_stream z = {};
        deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        z.next_in = (Bytef*)data.data();
        z.avail_in = (uInt)data.size();
        z.next_out = packed.data();
        z.avail_out = (uInt)packed.size();
        f.ok &= deflate(&z, Z_FINISH) == Z_STREAM_END;
        size = z.total_out;
        deflateEnd(&z);
    }, 1.0);
    double td = MeanTime([&] {
        z_stream z = {};
        inflateInit2(&z, -15);
        z.next_in = packed.data();
        z.avail_in = (uInt)size;
        z.next_out = back.data();
        z.avail_out = (uInt)back.size();
        f.ok &= inflate(&z, Z_FINISH) == Z_STREAM_END;
        inflateEnd(&z);
    }, 1.0);
    f.ok &= back == data;
    f.compressMBs = data.size() / MB / tc;
    f.decompressMBs = data.size() / MB / td;
    f.ratio = (double)size / (double)data.size();
    return f;
}
#endif

void Print(const char* corpus, const char* codec, const Figures& f) {
    printf("%-14s %-16s %9.1f %11.1f %8.3f%s\n", corpus, codec, f.compressMBs, f.decompressMBs, f.ratio,
           f.ok ? "" : "  ROUND TRIP FAILED");
}

}  // namespace

int main() {
    const size_t size = 4 * 1024 * 1024;
    struct Corpus {
        const char* name;
        Bytes data;
    };
    Corpus corpora[] = {
        {"text", MakeText(size, 1)},
        {"binary", MakeBinary(size, 2)},
        {"mix", MakeMix(size, 3)},
    };
    printf("corpus: %u MB each\n", (unsigned)(size / (1024 * 1024)));
    const unsigned level = CmpDictLimitDecoder(~0u);
    printf("decoder: %s\n", level ? "BMI2" : "plain (no BMI2)");
    printf("%-14s %-16s %9s %11s %8s\n", "data", "codec", "comp MB/s", "decomp MB/s", "ratio");
    bool ok = true;
    for (const Corpus& c : corpora) {
        Figures f = BenchCmp(c.data, nullptr);
        ok &= f.ok;
        Print(c.name, "Cmp", f);
        Figures plain;
        if (level) {  // the form for processors without BMI2
            CmpDictLimitDecoder(0);
            plain = BenchCmp(c.data, nullptr);
            CmpDictLimitDecoder(level);
            ok &= plain.ok;
            Print(c.name, "Cmp, no BMI2", plain);
        }
#if CMP_BENCH_ZLIB
        Figures z = BenchZlib(c.data);
        ok &= z.ok;
        Print(c.name, "zlib deflate-6", z);
        printf("%-14s %-16s %8.2fx %10.2fx %8.3f\n", c.name, "Cmp / zlib", f.compressMBs / z.compressMBs,
               f.decompressMBs / z.decompressMBs, f.ratio / z.ratio);
        if (level)
            printf("%-14s %-16s %9s %10.2fx\n", c.name, "no BMI2 / zlib", "", plain.decompressMBs / z.decompressMBs);
#endif
    }

    // Delta method: a new version of the mixed data with edits, against the
    // old version.
    Bytes edited = corpora[2].data;
    Rng rng(5);
    for (int i = 0; i < 2000; ++i)
        edited[rng.Below((uint32_t)edited.size())] ^= 0x21;
    edited.erase(edited.begin() + 1000000, edited.begin() + 1040000);
    Bytes ins = MakeText(60000, 9);
    edited.insert(edited.begin() + 2500000, ins.begin(), ins.end());
    Figures d = BenchCmp(edited, &corpora[2].data);
    ok &= d.ok;
    Print("mix edited", "Cmp delta", d);
    return ok ? 0 : 1;
}
