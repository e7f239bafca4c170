// Expansion of the geometry section: the stored form the writer packs
// expands to the writer's own expanded form, detail levels come from the
// header's thresholds, cloth goes through the cloth expansion, and damaged
// sections fail their chunk with a log line instead of reaching past their
// bytes or an assertion.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include "engine/model/mdldecomp.h"
#include "engine/model/mdldecompcloth.h"
#include "tests/engine/model/mdltest.h"

namespace {

class MdlBloatGeometry : public MdlTest {
protected:
    void SetUp() override {
        MdlTest::SetUp();
        if (!m_archive.available())
            GTEST_SKIP() << "no default archive";
    }
    static bool Bloat(unsigned fileId, const std::vector<uint8_t>& stored) {
        return MdlBloat(fileId, (unsigned)stored.size(), stored.data(), nullptr);
    }
    // Chunk 4000 of the file's stream 2 (empty when it is not there).
    static std::vector<uint8_t> Geometry4000(unsigned fileId) {
        std::vector<uint8_t> bytes;
        HFile file = FileOpenInArchive(nullptr, fileId, 2, FILE_OPEN_READ, nullptr);
        if (!file)
            return bytes;
        unsigned size = 0;
        const uint8_t* data = static_cast<const uint8_t*>(FileReadLock(file, &size));
        std::vector<uint8_t> whole(data, data + size);
        FileReadRelease(file, data);
        HandleClose(file);
        uint32_t chunkSize = 0;
        long at = TestMdlChunkOffset(whole, 4000, &chunkSize);
        if (at >= 0)
            bytes.assign(whole.begin() + at, whole.begin() + at + chunkSize);
        return bytes;
    }
    static std::vector<uint8_t> StoredFile(const TestMdlGeometry& g) {
        return TestRiffBytes(2, {{3000, TestMdlStoredGeometry(g)}});
    }
};

TestVec3 V3(float x, float y, float z) {
    TestVec3 v;
    v.v[0] = x;
    v.v[1] = y;
    v.v[2] = z;
    return v;
}

// Every section of the geometry in use; the second geoset has tangents,
// bitangents, two coordinate sets whose integer parts change within a set,
// two groups and a locked vertex.
TestMdlGeometry RichGeometry() {
    TestMdlGeometry g = TestMdlFile::Sample().geometry;
    TestMdlLightAnim anim;
    anim.colorTimes = {0.5f};
    anim.colors = {0x102030};
    anim.intensityTimes = {0.f, 1.f};
    anim.intensities = {1.f, 0.5f};
    g.lightAnims.push_back(anim);
    TestMdlBinaryMtl bin;
    bin.textures.push_back(TestMdlBinTexture());
    bin.constants = {{1, 2, "glow"}, {3, 4, ""}};
    bin.transforms = {{5, 6}};
    g.binary.push_back(bin);
    TestMdlLightning bolt;
    bolt.sources.resize(1);
    bolt.ends.resize(2);
    g.lightnings.push_back(bolt);

    TestMdlGeoset quad;
    quad.material = 1;
    quad.flags = 1;
    quad.indices = {0, 1, 2, 2, 1, 3};
    quad.positions = {V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), V3(1, 1, 0)};
    quad.normals = {V3(0, 0, 1), V3(0.6f, 0.8f, 0), V3(0, 0, -1), V3(-0.6f, 0, -0.8f)};
    quad.tangents = {V3(1, 0, 0), V3(1, 0, 0), V3(0, 1, 0), V3(0, -1, 0)};
    quad.bitangents = {V3(0, 1, 0), V3(0, 0, 1), V3(0, 0, -1), V3(-1, 0, 0)};
    quad.texcoords = {{{-1.25f, 0.5f}, {2.75f, 0.5f}, {3.0f, -0.125f}, {3.5f, 7.0f}},
                      {{0.f, 0.f}, {0.f, 1.f}, {1.f, 1.f}, {0.999f, 0.001f}}};
    quad.groupOfVertex = {0, 0, 1, 1};
    quad.groupMatrixCounts = {1, 2};
    quad.groupMatrices = {0, 1, 2};
    std::vector<uint8_t> lock(12, 0);
    lock[0] = 1;
    lock[4] = 0xAB;
    quad.locked = {lock};
    g.geosets.push_back(quad);

    TestMdlMesh mesh;
    mesh.indices = {0, 1, 2};
    mesh.positions = {V3(0, 0, 0), V3(1, 0, 0), V3(0, 0, 1)};
    g.collisionMeshes.push_back(mesh);
    g.streaks.push_back(TestMdlStreak());
    g.streakEmitters.push_back(TestMdlStreakEmitter());
    g.visibilityActions = {{{0, 0}, {0, 1}}, {}};
    return g;
}

// A square grid of side x side vertices in the plane z = 0.
TestMdlGeoset Grid(unsigned side) {
    TestMdlGeoset g;
    for (unsigned y = 0; y < side; ++y)
        for (unsigned x = 0; x < side; ++x) {
            g.positions.push_back(V3((float)x, (float)y, 0));
            g.normals.push_back(V3(0, 0, 1));
        }
    for (unsigned y = 0; y + 1 < side; ++y)
        for (unsigned x = 0; x + 1 < side; ++x) {
            uint16_t a = (uint16_t)(y * side + x), b = (uint16_t)(a + 1), c = (uint16_t)(a + side),
                     d = (uint16_t)(c + 1);
            g.indices.insert(g.indices.end(), {a, b, d, a, d, c});
        }
    return g;
}

} // namespace

// The stored form expands to what the expanded writer makes of the same
// geometry once its packed values are read back; the group index part
// follows header flag 0x1 or a second group.
TEST_F(MdlBloatGeometry, StoredFormExpandsToTheWritersForm) {
    TestMdlGeometry rich = RichGeometry();
    TestMdlGeometry grouped = TestMdlFile::Sample().geometry;
    grouped.flags = 0x1;
    grouped.secondMeshFlag = true;
    struct {
        const char* name;
        TestMdlGeometry geometry;
    } cases[] = {{"every section", rich}, {"header flag 0x1", grouped}};
    unsigned fileId = 0x4701;
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestLogLines log;
        TestMdlFile f = TestMdlFile::Sample();
        f.hasSkeleton = false;
        f.geometry = c.geometry;
        f.materials = {L"m.zmat"};
        ASSERT_TRUE(Bloat(fileId, f.StoredBytes()));
        EXPECT_FALSE(log.Saw(L"Model Decomp failed"));
        std::vector<uint8_t> expected = TestMdlStoredRoundTrip(c.geometry).Chunk();
        std::vector<uint8_t> got = Geometry4000(fileId);
        ASSERT_EQ(expected.size(), got.size());
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(expected[i], got[i]) << "byte " << i;
        ++fileId;
    }
    // The two-group geoset carries a group index, the one-group triangle
    // only under flag 0x1.
    EXPECT_EQ(0x2u, TestMdlStoredRoundTrip(rich).geosets[1].FormatWord() & 0x2);
    EXPECT_EQ(0u, TestMdlStoredRoundTrip(rich).geosets[0].FormatWord() & 0x2);
    EXPECT_EQ(0x2u, TestMdlStoredRoundTrip(grouped).geosets[0].FormatWord() & 0x2);

    // The loader reads what came out.
    ModelGeometry* geom = nullptr;
    ModelLoad(ArchiveName(0x4701).c_str(), &geom, nullptr, nullptr);
    ASSERT_NE(nullptr, geom);
    EXPECT_EQ(2u, geom->m_geosetCount);
    EXPECT_EQ(1u, geom->m_collisionCount);
    Drop(geom);
}

// Detail levels: a level is kept when the reduction leaves fewer than 0.9 x
// the indices, and a list is stored only when its count differs from the
// level before; geoset flag 0x2 leaves level 1 at the full list.
TEST_F(MdlBloatGeometry, DetailLevelsFromTheHeaderThresholds) {
    struct {
        const char* name;
        float e1, e2;
        uint32_t levelFlags;
        bool lockAll;
        bool reduced1, reduced2;
    } cases[] = {
        {"no thresholds", 0, 0, 0, false, false, false},
        {"level 1 only", 0.5f, 0, 0, false, true, false},
        {"flag 0x2: level 2 alone", 0.5f, 0.5f, 0x2, false, false, true},
        {"every vertex locked", 2.0f, 0, 0, true, false, false},
    };
    unsigned fileId = 0x4711;
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestMdlGeometry g;
        g.layered = TestMdlFile::Sample().geometry.layered;
        g.layered[0].layers[0].flags |= 0x10;   // no texture list needed
        g.lodError1 = c.e1;
        g.lodError2 = c.e2;
        TestMdlGeoset grid = Grid(9);
        grid.storedLevelFlags = c.levelFlags;
        if (c.lockAll)
            for (uint32_t v = 0; v < grid.positions.size(); ++v) {
                std::vector<uint8_t> lock(12, 0);
                lock[0] = (uint8_t)v;
                grid.locked.push_back(lock);
            }
        g.geosets.push_back(grid);
        ASSERT_TRUE(Bloat(fileId, StoredFile(g)));
        ModelGeometry* geom = nullptr;
        ModelLoad(ArchiveName(fileId).c_str(), &geom, nullptr, nullptr);
        ASSERT_TRUE(geom && geom->m_geosetCount == 1);
        const MdlGeosetHead& h = geom->m_geosets[0].head;
        const uint32_t I = (uint32_t)grid.indices.size();
        EXPECT_EQ(I, h.indexCount[0]);
        EXPECT_EQ(c.reduced1, h.indexCount[1] < I);
        EXPECT_EQ(c.reduced2, h.indexCount[2] < h.indexCount[1]);
        for (int level : {1, 2}) {
            EXPECT_TRUE(h.indexCount[level] == h.indexCount[level - 1] ||
                        (float)h.indexCount[level] < 0.9f * (float)I);
            EXPECT_EQ(0u, h.indexCount[level] % 3);
        }
        // The chunk holds the full list and one list per reduced level.
        size_t lists = (size_t)I + (c.reduced1 ? h.indexCount[1] : 0) + (c.reduced2 ? h.indexCount[2] : 0);
        TestMdlGeometry plain = g;
        plain.lodError1 = plain.lodError2 = 0;
        EXPECT_EQ(TestMdlStoredRoundTrip(plain).Chunk().size() + 2 * (lists - I), Geometry4000(fileId).size());
        Drop(geom);
        ++fileId;
    }
}

// Cloth: the stored records go through the cloth expansion and the size
// word counts what it appended; a damaged record fails the section.
TEST_F(MdlBloatGeometry, ClothGoesThroughTheClothExpansion) {
    TestMdlStoredCloth cloth;
    cloth.positions = {V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), V3(1, 1, 0)};
    cloth.indices = {0, 1, 2, 2, 1, 3};
    cloth.lockCount = 4;
    TestMdlGeometry g;
    g.hasCloth = true;
    g.clothCount = 1;
    g.clothBytes = cloth.Bytes();
    ASSERT_TRUE(Bloat(0x4721, StoredFile(g)));
    TArray<uint8_t> expanded;
    MdlClothSection section = {(uint32_t)g.clothBytes.size(), 1};
    ASSERT_TRUE(MdlClothExpand(section, g.clothBytes.data(), &expanded));
    TestMdlGeometry want = g;
    want.clothBytes.assign(expanded.Ptr(), expanded.Ptr() + expanded.Count());
    EXPECT_EQ(want.Chunk(), Geometry4000(0x4721));
    ModelGeometry* geom = nullptr;
    ModelLoad(ArchiveName(0x4721).c_str(), &geom, nullptr, nullptr);
    ASSERT_NE(nullptr, geom);
    EXPECT_EQ(1u, geom->m_cloths.count);
    EXPECT_EQ(expanded.Count(), geom->m_cloths.bytes);
    Drop(geom);

    cloth.indices[5] = 4;
    g.clothBytes = cloth.Bytes();
    TestLogLines log;
    EXPECT_FALSE(Bloat(0x4722, StoredFile(g)));
    EXPECT_TRUE(log.Saw(L"chunk 3000"));
    EXPECT_TRUE(Geometry4000(0x4722).empty());
}

namespace {

// One stored geoset of four vertices by hand, with the knobs that break it.
struct StoredQuad {
    uint32_t texSets = 1;
    std::vector<uint16_t> uRuns = {4}, vRuns = {2, 0, 2};
    std::vector<uint16_t> groupVertices = {4};
    uint16_t normalX = 0x8000, normalY = 0x4000;
    uint16_t lastIndex = 3;
    uint32_t trailing = 0;

    std::vector<uint8_t> Bytes() const {
        TestBytes b;
        b.U32(38).U32(0).U32(0x8).U32(0).U32(0).U32(0);
        b.U8(1).U8(0).U16(0).U8(1).U8(0).U16(0).U32(0).U32(0).F32(0).F32(0);
        b.U8(0).U8(0).U32(0).U8(0).U8(1).U16(0x10).U8(0).U32(0).U8(0).U8(0);  // one material, one layer
        b.U32(1);
        b.U32(0).U16(0).U16(0).U32(6).U32(4).U32(texSets).U32((uint32_t)groupVertices.size()).U32(1).U32(0);
        for (uint16_t i : {0, 1, 2, 2, 1})
            b.U16(i);
        b.U16(lastIndex);
        for (int v = 0; v < 4; ++v)
            b.F32((float)(v & 1)).F32((float)(v >> 1)).F32(0);
        for (int v = 0; v < 4; ++v)
            b.U16(normalX).U16(normalY);
        b.U16((uint32_t)uRuns.size()).U16((uint32_t)vRuns.size());
        for (uint16_t n : uRuns)
            b.U16(n);
        for (uint16_t n : vRuns)
            b.U16(n);
        for (size_t k = 0; k < uRuns.size() + vRuns.size(); ++k)
            b.U16((uint32_t)k);
        for (uint32_t i = 0; i < 4 * texSets; ++i)
            b.U16(0x8000).U16(0x4000);
        for (uint16_t n : groupVertices)
            b.U16(n);
        for (size_t g = 0; g < groupVertices.size(); ++g)
            b.U8(g ? 0 : 1);
        b.U8(0);
        b.Zeros(trailing);
        return b.b;
    }
};

} // namespace

// Damaged sections fail the chunk with its log lines and leave no 4000;
// nothing reaches an assertion or reads past the section.
TEST_F(MdlBloatGeometry, DamagedSectionsFailTheChunk) {
    AssertCapture asserts;
    StoredQuad good;
    ASSERT_TRUE(Bloat(0x4730, TestRiffBytes(2, {{3000, good.Bytes()}})));
    ModelGeometry* geom = nullptr;
    ModelLoad(ArchiveName(0x4730).c_str(), &geom, nullptr, nullptr);
    ASSERT_TRUE(geom && geom->m_geosetCount == 1);
    Drop(geom);
    StoredQuad bare;
    bare.texSets = 0;
    bare.uRuns = bare.vRuns = {};
    EXPECT_TRUE(Bloat(0x472F, TestRiffBytes(2, {{3000, bare.Bytes()}})));

    struct Case {
        const char* name;
        std::vector<uint8_t> stored;
    };
    std::vector<Case> cases;
    auto quad = [&](const char* name, void (*change)(StoredQuad&)) {
        StoredQuad q;
        change(q);
        cases.push_back({name, q.Bytes()});
    };
    quad("u runs short of the coordinates", [](StoredQuad& q) { q.uRuns = {3}; });
    quad("u runs past the coordinates", [](StoredQuad& q) { q.uRuns = {4, 1}; });
    quad("only a run of 0", [](StoredQuad& q) { q.vRuns = {0}; });
    quad("runs without coordinate sets", [](StoredQuad& q) {
        q.texSets = 0;
        q.vRuns = {};
    });
    quad("nine coordinate sets", [](StoredQuad& q) {
        q.texSets = 9;
        q.uRuns = q.vRuns = {36};
    });
    quad("group counts short of the vertices", [](StoredQuad& q) { q.groupVertices = {3}; });
    quad("group counts past the vertices", [](StoredQuad& q) { q.groupVertices = {2, 3}; });
    quad("packed normal off the unit sphere", [](StoredQuad& q) {
        q.normalX = 0xFFFF;
        q.normalY = 0x7FFF;
    });
    quad("index past the vertices", [](StoredQuad& q) { q.lastIndex = 4; });
    quad("bytes behind the last section", [](StoredQuad& q) { q.trailing = 1; });

    auto writer = [&](const char* name, void (*change)(TestMdlGeometry&)) {
        TestMdlGeometry g = TestMdlFile::Sample().geometry;
        change(g);
        cases.push_back({name, TestMdlStoredGeometry(g)});
    };
    writer("five lights", [](TestMdlGeometry& g) { g.lights.resize(5); });
    writer("33 streaks", [](TestMdlGeometry& g) {
        g.streaks.resize(33);
        g.streakEmitters.resize(1);
    });
    writer("streaks without emitters", [](TestMdlGeometry& g) { g.streaks.resize(1); });
    writer("lightning without points", [](TestMdlGeometry& g) { g.lightnings.resize(1); });
    writer("layer count over 127", [](TestMdlGeometry& g) { g.layered[0].layers.resize(128); });
    writer("constant name without its end", [](TestMdlGeometry& g) {
        TestMdlBinaryMtl bin;
        bin.constants = {{0, 0, "x"}};
        g.binary.push_back(bin);
        g.geosets.clear();
        g.clouds.clear();
    });
    cases.back().stored.pop_back();     // the name's zero
    // Counts too wide for their 16-bit header fields, refused before any
    // record is read.
    for (uint32_t section : {0x10u, 0x40u}) {
        TestBytes b;
        b.U32(38).U32(0).U32(section).Zeros(36).U32(0x10000);
        cases.push_back({section == 0x10 ? "65536 collision meshes" : "65536 light animations", b.b});
    }

    unsigned fileId = 0x4731;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestLogLines log;
        EXPECT_FALSE(Bloat(fileId, TestRiffBytes(2, {{3000, c.stored}})));
        wchar_t line[96];
        swprintf(line, 96, L"Model Decomp failed on '0x%06x' chunk 3000 size %u", fileId, (unsigned)c.stored.size());
        EXPECT_TRUE(log.Saw(line));
        EXPECT_TRUE(Geometry4000(fileId).empty());
        ++fileId;
    }
    EXPECT_EQ(0u, asserts.count());
}

// Stored geometry cut and bit-flipped (a fixed seed, a bounded number of
// rounds) through the expansion and the loader: false with a log line or a
// partial expansion, never an assertion, a crash or a hang.
TEST_F(MdlBloatGeometry, DamagedStoredGeometryFuzz) {
    AssertCapture asserts;
    TestMdlGeometry g = RichGeometry();
    g.lodError1 = 1e6f;
    g.lodError2 = 1e6f;
    g.geosets.push_back(Grid(4));
    TestMdlFile f = TestMdlFile::Sample();
    f.geometry = g;
    f.materials = {L"m.zmat"};
    TestMdlStoredSkeleton skeleton;
    skeleton.skeleton = f.skeleton;
    f.rawChunks[3001] = skeleton.Chunk();
    const std::vector<uint8_t> stored = f.StoredBytes();
    ASSERT_TRUE(Bloat(0x4760, stored));
    uint32_t seed = 0x6E0;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (unsigned round = 0; round < 120; ++round) {
        std::vector<uint8_t> damaged = stored;
        if (round % 3 == 0)
            damaged.resize(next() % damaged.size());
        for (unsigned flips = next() % 4 + 1; flips && !damaged.empty(); --flips)
            damaged[next() % damaged.size()] ^= (uint8_t)(1u << (next() % 8));
        Bloat(0x4761, damaged);
        ModelGeometry* geom = nullptr;
        ModelSkeleton* skel = nullptr;
        ModelLoad(ArchiveName(0x4761).c_str(), &geom, &skel, nullptr);
        Drop(geom);
        Drop(skel);
        ModelDataPurgeAll();
    }
    EXPECT_EQ(0u, asserts.count());
    for (auto& e : asserts.entries())
        ADD_FAILURE() << e.expression << " at " << e.path << ":" << e.line;
}

namespace {

class MdlBloatModel : public MdlModelTest {
protected:
    void SetUp() override {
        MdlModelTest::SetUp();
        if (!m_archive.available())
            GTEST_SKIP() << "no default archive";
    }
};

} // namespace

// An archive model that has only its stored form is expanded when it is
// first opened and comes out ready to draw.
TEST_F(MdlBloatModel, StoredFormAloneGivesADrawableModel) {
    TestMdlFile f = Drawable();
    f.textures.clear();
    f.geometry.layered[0].layers[0].flags |= 0x10;     // no texture file
    TestMdlStoredSkeleton skeleton;
    skeleton.skeleton = f.skeleton;
    f.rawChunks[3001] = skeleton.Chunk();
    ASSERT_TRUE(TestMdlPutArchive(0x4781, 0, f.StoredBytes()));
    TestLogLines log;
    const MathVec3 origin = {0, 0, 0};
    HModel h = ModelCreate(ArchiveName(0x4781).c_str(), &origin, MODEL_CREATE_NO_IMPOSTOR, nullptr);
    CModel* m = ModelResolve(h);
    ASSERT_NE(nullptr, m);
    EXPECT_TRUE(m->m_state & MODEL_STATE_READY);
    ASSERT_TRUE(m->m_geom && m->m_geom->m_geosetCount == 1);
    EXPECT_EQ(3u, m->m_geom->m_geosets[0].head.vertexCount);
    EXPECT_FALSE(log.Saw(L"Model Decomp failed"));
    HandleClose(h);
}
