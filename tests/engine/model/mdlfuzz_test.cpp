// Whole model files cut at every length and with bits flipped (a fixed
// seed, a bounded number of rounds) through ModelLoad: every file gives
// records, valid or empty, and never an assertion, a crash or a hang.  The
// chunk parsers and the effects reader have loops of their own over their
// bytes; this one covers the container, the name lists, the lineage step and
// the rebloat path around them.
#include <windows.h>
#include <psapi.h>

#include "tests/engine/model/mdltest.h"
#include "tests/support/testmdlwriter.h"

namespace {

class MdlFuzz : public MdlTest {
protected:
    // Loads the bytes as a disk model; true when the skeleton came out valid.
    bool LoadOnce(const std::wstring& path, const std::vector<uint8_t>& bytes) {
        WriteDisk(L"fuzz.mdl", bytes);
        ModelGeometry* g = nullptr;
        ModelSkeleton* s = nullptr;
        ModelLoad(path.c_str(), &g, &s, nullptr);
        EXPECT_TRUE(g && s);
        bool valid = s && s->IsValid();
        Drop(g);
        Drop(s);
        ModelDataPurgeAll();                 // lineage records released by the drop
        return valid;
    }
};

// The writer's sample (every kind of content) with a lineage file, a
// binary material, a streak and a second mesh list added.
std::vector<uint8_t> Fixture(const std::wstring& lineage) {
    TestMdlFile rich = TestMdlFile::Sample();
    rich.lineage = {lineage};
    rich.materials = {L"m.zmat"};
    TestMdlBinaryMtl bin;
    bin.textures.push_back(TestMdlBinTexture());
    rich.geometry.binary.push_back(bin);
    TestMdlStreak streak;
    rich.geometry.streaks.push_back(streak);
    rich.geometry.streakEmitters.push_back(TestMdlStreakEmitter());
    TestMdlMesh mesh;
    mesh.indices = {0, 1, 2};
    mesh.positions.resize(3);
    rich.geometry.secondMeshes.push_back(mesh);
    return rich.Bytes();
}

} // namespace

TEST_F(MdlFuzz, CutAndFlippedFilesLoadWithoutAssertions) {
    // The lineage file the rich fixture names, beside it.
    WriteDisk(L"base.mdl", TestMdlFile::Sample().Bytes());
    std::wstring path = m_dir.file(L"fuzz.mdl");
    AssertCapture asserts;
    {
        const std::vector<uint8_t> good = Fixture(L"base.mdl");
        EXPECT_TRUE(LoadOnce(path, good));
        unsigned validCuts = 0;
        for (size_t keep = 0; keep < good.size(); ++keep)
            validCuts += LoadOnce(path, std::vector<uint8_t>(good.begin(), good.begin() + keep));
        // A cut loses the last chunk or breaks the container.
        EXPECT_LT(validCuts, good.size());
        uint32_t seed = 0x5EED;
        for (int round = 0; round < 200; ++round) {
            std::vector<uint8_t> bytes = good;
            for (int flips = 0; flips <= round % 4; ++flips) {
                seed = seed * 1664525u + 1013904223u;
                size_t bit = (seed >> 8) % (bytes.size() * 8);
                bytes[bit / 8] ^= (uint8_t)(1u << (bit % 8));
            }
            LoadOnce(path, bytes);
        }
    }
    EXPECT_EQ(asserts.count(), 0u);
    for (auto& e : asserts.entries())
        ADD_FAILURE() << e.expression << " at " << e.path << ":" << e.line;
}

// ---- seeded mutations ----------------------------------------------------------------
// One valid file of every kind of content, mutated a few thousand times with
// a fixed seed (bits flipped, bytes and words set to edge values such as
// 0xFFFFFFFF, 0x80000000, NaN and infinity, spans cut out), each loaded and,
// when it loads, built into a model: no assertion, no crash, and the
// process's peak commit stays within a bound far below what a count read
// from the file could ask for.

namespace {

struct Mutator {
    uint32_t seed;
    uint32_t Next() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    }
    void Mutate(std::vector<uint8_t>* bytes) {
        static const uint32_t words[] = {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x00010000u, 0x0000FFFFu,
                                         0x7FC00000u, 0x7F800000u, 0xFF800000u, 1000000u, 256u};
        static const uint8_t edgeBytes[] = {0x00, 0xFF, 0x7F, 0x80};
        std::vector<uint8_t>& b = *bytes;
        size_t at = Next() % b.size();
        switch (Next() % 4) {
        case 0:
            b[at] ^= (uint8_t)(1u << (Next() % 8));
            break;
        case 1:
            b[at] = edgeBytes[Next() % 4];
            break;
        case 2: {
            at &= ~(size_t)3;
            uint32_t w = words[Next() % (sizeof(words) / sizeof(words[0]))];
            for (unsigned k = 0; k < 4 && at + k < b.size(); ++k)
                b[at + k] = (uint8_t)(w >> (8 * k));
            break;
        }
        default: {
            size_t span = 1 + Next() % 16;
            if (at + span <= b.size() && b.size() > span + 16)
                b.erase(b.begin() + at, b.begin() + at + span);
            break;
        }
        }
    }
};

uint64_t PeakCommit() {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)))
        return 0;
    return counters.PeakPagefileUsage;
}

}  // namespace

TEST_F(MdlFuzz, SeededMutationsLoadAndBuildWithinBounds) {
    ASSERT_NO_FATAL_FAILURE(OpenDevice());
    WriteDisk(L"base.mdl", TestMdlFile::Sample().Bytes());
    TestMdlFile rich = TestMdlFile::Sample();
    rich.lineage = {L"base.mdl"};
    TestMdlGeoset grouped = TestMdlGeoset::Triangle(0);
    grouped.groupOfVertex = {0, 1, 1};
    grouped.groupMatrixCounts = {1, 1};
    grouped.groupMatrices = {0, 1};
    rich.geometry.geosets.push_back(grouped);
    rich.geometry.lightnings.push_back(TestMdlLightning());
    TestMdlStreak streak;
    rich.geometry.streaks.push_back(streak);
    rich.geometry.streakEmitters.push_back(TestMdlStreakEmitter());
    const std::vector<uint8_t> good = rich.Bytes();
    const std::wstring path = m_dir.file(L"mutant.mdl");
    const MathVec3 origin = {0, 0, 0};

    AssertCapture asserts;
    const uint64_t peakBefore = PeakCommit();
    Mutator m = {0x0DDBA11u};
    unsigned built = 0;
    const unsigned cases = 2000;
    for (unsigned n = 0; n < cases && asserts.count() == 0; ++n) {
        std::vector<uint8_t> bytes = good;
        for (unsigned k = 0, count = 1 + m.Next() % 3; k < count; ++k)
            m.Mutate(&bytes);
        WriteDisk(L"mutant.mdl", bytes);
        HModel model = ModelCreate(path.c_str(), &origin, MODEL_CREATE_NO_IMPOSTOR, nullptr);
        if (model) {
            ++built;
            HandleClose(model);
        }
        ModelDataPurgeAll();
        if (asserts.count())
            ADD_FAILURE() << "case " << n;
    }
    EXPECT_GT(built, cases / 10);
    EXPECT_EQ(asserts.count(), 0u);
    for (auto& e : asserts.entries())
        ADD_FAILURE() << e.expression << " at " << e.path << ":" << e.line;
    // Wine's figure is not always monotonic: only a growth counts.
    const uint64_t peakAfter = PeakCommit();
    EXPECT_LT(peakAfter > peakBefore ? peakAfter - peakBefore : 0, 256ull << 20);
}
