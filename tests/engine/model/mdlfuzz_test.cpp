// Whole model files cut at every length and with bits flipped (a fixed
// seed, a bounded number of rounds) through ModelLoad: every file gives
// records, valid or empty, and never an assertion, a crash or a hang.  The
// chunk parsers and the effects reader have loops of their own over their
// bytes; this one covers the container, the name lists, the lineage step and
// the rebloat path around them.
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
