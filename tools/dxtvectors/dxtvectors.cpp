// Writes tests/engine/gr/img/dxtvectors.h: the block encoder's output for
// the seeded blocks of tests/engine/gr/img/dxtseeded.h (every word of the
// first blocks of each setting, a digest per group of blocks for all of
// them) and the digests of the DXT benchmark image in DXT1 and DXT5.  The
// vectors were written once from the encoder whose output every later
// encoder must reproduce bit for bit; run again only to check that claim
// (the output must not change), never to accept a different encoder.
//
// Usage: DxtVectors.exe OUTPUT-FILE
#include <stdint.h>
#include <stdio.h>

#include <vector>

#include "engine/gr/img/imgdxt.h"
#include "tests/engine/gr/img/dxtseeded.h"

namespace {

unsigned Encode(const uint32_t* src, unsigned alphaEnc, unsigned transform, uint32_t* words) {
    uint32_t px[16];
    for (unsigned i = 0; i < 16; ++i)
        px[i] = src[i];
    unsigned count = 0;
    ImgDxtEncodeBlock(words, &count, px, alphaEnc, transform);
    return count;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: DxtVectors OUTPUT-FILE\n");
        return 2;
    }
    FILE* f = fopen(argv[1], "wb");
    if (!f) {
        fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    fprintf(f,
            "// Written by tools/dxtvectors from the block encoder: its output for the\n"
            "// seeded blocks of dxtseeded.h and the benchmark image.  Do not edit.\n"
            "#pragma once\n#include <stdint.h>\n\n");
    std::vector<unsigned> counts;
    std::vector<uint32_t> recorded;
    std::vector<uint64_t> digests;
    for (unsigned s = 0; s < DXT_SEEDED_SETTINGS; ++s) {
        const DxtSeededSetting& set = kDxtSeededSettings[s];
        DxtDigest d;
        for (unsigned b = 0; b < set.blocks; ++b) {
            uint32_t px[16], words[4];
            DxtSeededBlock(px, s, b);
            const unsigned count = Encode(px, set.alphaEnc, set.transform, words);
            if (b == 0)
                counts.push_back(count);
            d.Add(count);
            for (unsigned w = 0; w < count; ++w) {
                d.Add(words[w]);
                if (b < set.recorded)
                    recorded.push_back(words[w]);
            }
            if ((b + 1) % DXT_SEEDED_GROUP == 0) {
                digests.push_back(d.h);
                d = DxtDigest();
            }
        }
    }
    fprintf(f, "// Words per block of each setting.\nstatic const unsigned kDxtRecordedCount[] = {");
    for (size_t i = 0; i < counts.size(); ++i)
        fprintf(f, "%s%u", i ? ", " : "", counts[i]);
    fprintf(f, "};\n\n// Every word of the first recorded blocks of each setting, in order.\n"
               "static const uint32_t kDxtRecordedWords[] = {");
    for (size_t i = 0; i < recorded.size(); ++i)
        fprintf(f, "%s0x%08X,", i % 8 ? " " : "\n    ", (unsigned)recorded[i]);
    fprintf(f, "\n};\n\n// Digest of each group of blocks (count, then words) of each setting.\n"
               "static const uint64_t kDxtSeededDigests[] = {");
    for (size_t i = 0; i < digests.size(); ++i)
        fprintf(f, "%s0x%016llXull,", i % 4 ? " " : "\n    ", (unsigned long long)digests[i]);
    fprintf(f, "\n};\n\n");
    const std::vector<uint32_t> img = DxtBenchImage();
    uint64_t bench[2];
    const unsigned alphaEncs[2] = {1, 3};
    for (unsigned k = 0; k < 2; ++k) {
        DxtDigest d;
        for (unsigned b = 0; b < DXT_BENCH_SIDE / 4 * (DXT_BENCH_SIDE / 4); ++b) {
            uint32_t px[16], words[4];
            DxtBenchBlock(img, b, px);
            const unsigned count = Encode(px, alphaEncs[k], 0, words);
            for (unsigned w = 0; w < count; ++w)
                d.Add(words[w]);
        }
        bench[k] = d.h;
    }
    fprintf(f,
            "// Digest of the words of the benchmark image's blocks in DXT1 and in DXT5.\n"
            "static const uint64_t kDxtBenchDigest[2] = {0x%016llXull, 0x%016llXull};\n",
            (unsigned long long)bench[0], (unsigned long long)bench[1]);
    fclose(f);
    printf("%u words recorded, %u digests\n", (unsigned)recorded.size(), (unsigned)digests.size());
    return 0;
}
