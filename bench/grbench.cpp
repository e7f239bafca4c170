// Renderer benchmark: vertices per second of every fast-path vertex
// conversion beside the generic path on the same data, with a block copy of
// the destination bytes as the ceiling, and frustum tests per second of
// GrBoundTestFrustum over a mix of visible, culled and straddling bounds.
// Prints its figures; not a test.
#include <windows.h>

#include <stdint.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "engine/gr/grbound.h"
#include "engine/gr/grfvf.h"
#include "benchclock.h"

namespace {

// Xorshift generator over 32 bits. From a non-zero state it can never reach zero, where it would
// stick. The seed is fixed, so each instance replays the same sequence and separate runs measure
// the same data.
struct Rng {
    uint32_t x = 2463534242u;
    uint32_t Next() {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    }
    // Takes the low 16 bits and maps them to -1 to 1, both ends included: 0 gives -1, 65535 /
    // 32767.5 - 1 gives 1.
    float Unit() { return (float)(Next() & 0xFFFF) / 32767.5f - 1.0f; }
};

// Runs body repeatedly for about 0.2 s; returns items per second.
template <class F>
double Rate(unsigned itemsPerRun, F body) {
    body();                                            // warm the caches
    unsigned runs = 0;
    double start = Now(), elapsed = 0;
    do {
        // Eight runs go between clock reads, so the timer's cost stays small beside a short body.
        // The last batch may overshoot 0.2 s, which does no harm because the rate divides by the
        // time really taken.
        for (unsigned i = 0; i < 8; ++i)
            body();
        runs += 8;
        elapsed = Now() - start;
    } while (elapsed < 0.2);
    return (double)itemsPerRun * runs / elapsed;
}

// Vertex format pairs to time. The transform value goes unchanged to both converters, and the
// printed row number is the index here plus one.
const struct {
    unsigned dest, source;
    int transform;
} s_paths[] = {
    {0x001, 0x005, 0}, {0x005, 0x001, 0}, {0x005, 0x007, 1}, {0x101, 0x105, 0}, {0x105, 0x101, 0},
    {0x105, 0x105, 1}, {0x101, 0x103, 1}, {0x105, 0x107, 1}, {0x301, 0x305, 0}, {0x305, 0x301, 0},
    {0x305, 0x305, 1}, {0x305, 0x307, 1}, {0x701, 0x705, 0}, {0x705, 0x701, 0}, {0x705, 0x705, 1},
    {0x705, 0x707, 1}, {0xF01, 0xF05, 0}, {0xF05, 0xF01, 0}, {0xF05, 0xF05, 1}, {0xF05, 0xF07, 1},
    {0x005, 0x105, 0}, {0x005, 0x305, 0}, {0x005, 0x705, 0}, {0x005, 0xF05, 0}, {0x005, 0x107, 1},
    {0x005, 0x307, 1}, {0x005, 0x707, 1}, {0x005, 0xF07, 1}, {0x705, 0x105, 0}, {0x705, 0x305, 0},
    {0x105, 0x305, 0}, {0x705, 0x105, 1}, {0x705, 0x305, 1}, {0x105, 0x305, 1}, {0x141, 0x135, 0},
    {0x341, 0x335, 0}, {0x341, 0x337, 1}, {0x343, 0x337, 0}, {0x741, 0x735, 0}, {0x741, 0x737, 1},
    {0x743, 0x737, 0}, {0xF41, 0xF37, 1}, {0xF43, 0xF37, 0}, {0xF41, 0xF35, 0},
};

void BenchConversions() {
    const unsigned count = 4096;
    Rng rng;
    GrMatrix matrices[4];
    for (GrMatrix& m : matrices) {
        for (auto& row : m.m)
            for (float& f : row)
                f = rng.Unit();
        m.flags = 0xF;
    }
    printf("%-4s %-6s %-6s %-2s %14s %14s %14s %8s\n", "row", "dest", "source", "xf", "fast vert/s", "generic vert/s",
           "memcpy vert/s", "fast/gen");
    double worst = 1e30;
    for (unsigned row = 0; row < sizeof(s_paths) / sizeof(s_paths[0]); ++row) {
        const auto& k = s_paths[row];
        unsigned sourceSize = GrFvfGetVertexSize(k.source), destSize = GrFvfGetVertexSize(k.dest);
        std::vector<uint8_t> source((size_t)sourceSize * count), dest((size_t)destSize * count),
            copy((size_t)destSize * count);
        // Every whole 4-byte word of the source becomes a float from -1 to 1, whatever field it
        // falls in, so the group field has to be overwritten afterwards.
        for (size_t i = 0; i + 4 <= source.size(); i += 4) {
            float f = rng.Unit();
            memcpy(&source[i], &f, 4);
        }
        // Vertices are stored group after group, as in geosets.
        if (k.source & GR_FVF_GROUP)
            for (unsigned v = 0; v < count; ++v) {
                // Gives an even split over the four matrices: with 4096 vertices, 0 to 1023 get
                // group 0 and 4095 gets 16380 / 4096 = 3. Multiplying before dividing matters, as
                // v / count alone would be 0 throughout.
                uint32_t group = v * 4 / count;
                memcpy(&source[(size_t)v * sourceSize + 12], &group, 4);
            }
        // Both converters read the same source and write the same destination buffer, so their
        // memory footprint is equal and the ratio compares only the conversion work.
        double fast = Rate(count, [&] {
            ConvertFvf(dest.data(), 0, k.dest, source.data(), k.source, count, matrices, k.transform);
        });
        double generic = Rate(count, [&] {
            IGrFvfConvertGeneric(dest.data(), k.dest, source.data(), k.source, count, matrices, k.transform);
        });
        double ceiling = Rate(count, [&] { memcpy(copy.data(), dest.data(), dest.size()); });
        double ratio = fast / generic;
        if (ratio < worst)
            worst = ratio;
        printf("%-4u 0x%03X  0x%03X  %-2d %14.0f %14.0f %14.0f %7.1fx\n", row + 1, k.dest, k.source, k.transform, fast,
               generic, ceiling, ratio);
    }
    printf("smallest fast/generic ratio: %.1fx (target 3x)\n", worst);
}

// Scales the normal to unit length, and d with it so the plane stays where it was: (2, 0, -1, 0)
// becomes about (0.894, 0, -0.447, 0). The normal must not be zero.
MathPlane Plane(float x, float y, float z, float d) {
    float k = 1.0f / sqrtf(x * x + y * y + z * z);
    return {x * k, y * k, z * k, d * k};
}

void BenchFrustum() {
    // Four sides through the origin at 45 degrees and an end plane at z = 1000. Taking distance as
    // normal times point plus d, (0, 0, 500) is negative for all five: about -354 for the sides,
    // -500 for the end.
    const MathPlane planes[5] = {Plane(-1, 0, -1, 0), Plane(0, -1, -1, 0), Plane(1, 0, -1, 0), Plane(0, 1, -1, 0),
                                 {0, 0, 1, -1000}};
    // With the same sign rule, the volume negative for all five lies beyond z = 10 and within half
    // of z to either side in x and y.
    const MathPlane occluder[5] = {{0, 0, -1, 10}, Plane(2, 0, -1, 0), Plane(-2, 0, -1, 0), Plane(0, 2, -1, 0),
                                   Plane(0, -2, -1, 0)};
    const unsigned count = 4096;
    std::vector<GrBound> bounds(count);
    Rng rng;
    for (GrBound& b : bounds) {
        // Centres spread over -1200 to 1200 on each axis, with half sizes from 0.1 to 40.1 (half
        // that in y). Braced initialisers are evaluated left to right, so the order of the draws
        // is fixed.
        MathVec3 c = {rng.Unit() * 1200, rng.Unit() * 1200, rng.Unit() * 1200};
        float e = (rng.Unit() + 1.0f) * 20 + 0.1f;
        MathVec3 lo = {c.x - e, c.y - e * 0.5f, c.z - e}, hi = {c.x + e, c.y + e * 0.5f, c.z + e};
        GrBoundFromBox(&b, &lo, &hi);
    }
    unsigned visible = 0;
    float keys = 0;
    double plain = Rate(count, [&] {
        // Rate calls this body many times, so the count restarts on each run and ends as the
        // figure for one pass over the bounds.
        visible = 0;
        for (const GrBound& b : bounds) {
            float key;
            visible += GrBoundTestFrustum(&b, planes, 1000, 0, nullptr, &key);
            keys += key;
        }
    });
    double occluded = Rate(count, [&] {
        for (const GrBound& b : bounds) {
            float key;
            GrBoundTestFrustum(&b, planes, 1000, 5, occluder, &key);
            keys += key;
        }
    });
    printf("GrBoundTestFrustum: %.0f tests/s (%u of %u visible), %.0f tests/s with one occluder%s\n", plain, visible,
           count, occluded, keys < 0 ? "" : "");
}

} // namespace

int main() {
    BenchConversions();
    BenchFrustum();
    return 0;
}
