// Loading whole model files written by the fixture writer: from the
// archive's expanded stream and from disk; the load codes of the whole-file
// steps; the impostor rule, applied only when both records were parsed in
// one call; names of an archive model that are no archive files; lineage
// skeletons, their failure and the one rebloat it causes; models on the
// loaded data; a parent's children losing their link when it goes.
#include "engine/model/mdlapi.h"

#include <math.h>

#include "base/os/win32/exe/exeheap.h"
#include "engine/gr/grmat.h"

#include "tests/engine/model/mdltest.h"
#include "tests/support/testmdlwriter.h"

namespace {

class MdlLoadFile : public MdlTest {
protected:
    // Loads both records of a file put into stream 2 of fileId (or onto disk
    // when the archive is not available); returns the name.
    std::wstring Put(unsigned fileId, const TestMdlFile& file) {
        if (m_archive.available() && TestMdlPutArchive(fileId, 2, file.Bytes()))
            return TestMdlArchivePath(fileId);
        wchar_t name[32];
        swprintf(name, 32, L"m%x.mdl", fileId);
        return WriteDisk(name, file.Bytes());
    }
    void Load(const std::wstring& name, ModelGeometry** g, ModelSkeleton** s) {
        ModelLoad(name.c_str(), g, s, nullptr);
        m_loaded.push_back(name);
    }
    // Records loaded without a model go (a record may already be gone).
    void TearDown() override {
        for (const std::wstring& name : m_loaded)
            for (unsigned kind : {MODEL_DATA_SKELETON, MODEL_DATA_GEOMETRY}) {
                ModelFileData* r = ModelDataFind(kind, name.c_str());
                if (r && !r->m_instanceCount)
                    Drop(r);
            }
        MdlTest::TearDown();
    }
    std::vector<std::wstring> m_loaded;
};

TestMdlFile WithLowDetail(std::vector<unsigned> counts, float c1, float c2) {
    TestMdlFile f;
    f.skeleton.flags = 0x2;                         // may be drawn as an impostor
    f.skeleton.cylinders = {{0, 36, c1, c2}};
    for (unsigned n : counts) {
        TestMdlGeoset g = TestMdlGeoset::Triangle(0);
        g.lod2.assign(n, 0);
        f.geometry.geosets.push_back(g);
    }
    f.geometry.layered.push_back(TestMdlLayeredMtl());
    f.geometry.layered[0].layers.push_back(TestMdlLayer());
    f.textures = {TestMdlArchivePath(0x2001)};
    return f;
}

} // namespace

TEST_F(MdlLoadFile, SampleLoadsAndModelsUseIt) {
    TestLogLines log;
    const TestMdlFile sample = TestMdlFile::Sample();
    std::wstring name = Put(0x3301, sample);
    ModelGeometry* g = nullptr;
    ModelSkeleton* s = nullptr;
    HFile file = nullptr;
    ModelLoad(name.c_str(), &g, &s, &file);
    m_loaded = {name};
    ASSERT_TRUE(g && s);
    EXPECT_TRUE(file);                               // left open for the caller
    HandleCloseSafe(file);
    EXPECT_EQ(g->m_geosetCount, 1u);
    EXPECT_EQ(g->m_sClouds.cloudCount, 1u);
    EXPECT_EQ(g->m_texFileCount, 1u);
    EXPECT_TRUE(s->IsValid());
    EXPECT_EQ(s->m_sequenceCount, 2u);
    EXPECT_EQ(s->m_attachmentCount, 1u);
    EXPECT_EQ(s->boundingCylinders[1][0], 20.0f);
    EXPECT_EQ(!!(g->m_geometryFlags & MODEL_GEOMETRY_FLAG_DISK_FILE), !m_archive.available());
    EXPECT_FALSE(log.Saw(L"Model: "));

    // A model on the data: sequence slot A on the first sequence, one
    // attachment state per point, not posed.
    const MathVec3 pos = {0, 0, 0};
    HModel h = ModelCreateBasic(name.c_str(), &pos);
    CModel* m = ModelResolve(h);
    EXPECT_EQ(m->m_geom, g);
    EXPECT_EQ(m->m_seqA.sequence, &s->m_sequences[0]);
    ASSERT_TRUE(m->m_attach);
    EXPECT_EQ(m->m_attach[0].key, 7u);
    EXPECT_EQ(m->m_attach[0].on, 1u);
    EXPECT_TRUE(isinf(m->m_attach[0].position.x));
    // The sample's cloud has no particle lifetime, which the renderer
    // refuses: the model is drawn as the placeholder.
    EXPECT_FALSE(m->m_state & MODEL_STATE_READY);
    EXPECT_TRUE(log.Saw(L"particle cloud refused"));
    HandleClose(h);
}

TEST_F(MdlLoadFile, WholeFileLoadCodes) {
    TestLogLines log;
    TestMdlFile longer = TestMdlFile::Sample();
    longer.extra[4000] = {0};                       // one byte too many
    std::wstring name = Put(0x3311, longer);
    ModelGeometry* g = nullptr;
    ModelSkeleton* s = nullptr;
    Load(name, &g, &s);
    wchar_t* printable = FileNameFromPath(name.c_str());
    EXPECT_TRUE(log.Saw((std::wstring(L"Model: load failed on '") + printable + L"' (4)").c_str()));
    MemFree(printable);
    EXPECT_EQ(g->m_geosetCount, 0u);                 // cleared
    EXPECT_TRUE(s->IsValid());                       // the other record stands

    // The second mesh list is stepped over.
    TestMdlFile second = TestMdlFile::Sample();
    TestMdlMesh mesh;
    mesh.indices = {0, 1, 2};
    mesh.positions.resize(3);
    second.geometry.secondMeshes.push_back(mesh);
    Load(Put(0x3312, second), &g, nullptr);
    EXPECT_EQ(g->m_geosetCount, 1u);

    // Only a stored form: the geometry is expanded on the way in.
    if (m_archive.available()) {
        TestMdlFile stored = TestMdlFile::Sample();
        stored.hasSkeleton = false;
        ASSERT_TRUE(TestMdlPutArchive(0x3313, 0, stored.StoredBytes()));
        Load(TestMdlArchivePath(0x3313), &g, nullptr);
        EXPECT_EQ(g->m_geosetCount, 1u);
        EXPECT_FALSE(log.Saw(L"Model Decomp failed on '0x003313'"));
    }
}

// Model data that would reach the renderer's bounds and depth planes
// unchecked is refused where it loads: a bounding cylinder holding NaN or an
// infinity (code 19), a vertex naming a group the geoset lacks (code 14).
TEST_F(MdlLoadFile, NanBoundsAndMissingGroupsAreRefused) {
    TestLogLines log;
    for (float bad : {NAN, INFINITY}) {
        TestMdlFile f = TestMdlFile::Sample();
        f.skeleton.cylinders.push_back(TestMdlCylinder());
        f.skeleton.cylinders[1].slot = 1;
        f.skeleton.cylinders[1].b = bad;
        ModelSkeleton* s = nullptr;
        std::wstring name = Put(0x3315, f);
        Load(name, nullptr, &s);
        ASSERT_TRUE(s);
        EXPECT_FALSE(s->IsValid());
        EXPECT_TRUE(isfinite(s->boundingCylinders[1][1]));
        EXPECT_TRUE(log.Saw(L"' (19)"));
        Drop(s);
    }

    TestMdlFile f = TestMdlFile::Sample();
    TestMdlGeoset& g = f.geometry.geosets[0];
    g.groupOfVertex.assign(g.positions.size(), 0);
    g.groupOfVertex.back() = 1;                     // one group only
    ModelGeometry* geom = nullptr;
    Load(Put(0x3316, f), &geom, nullptr);
    ASSERT_TRUE(geom);
    EXPECT_EQ(geom->m_geosetCount, 0u);
    EXPECT_TRUE(log.Saw(L"' (14)"));
    g.groupOfVertex.back() = 0;
    Load(Put(0x3317, f), &geom, nullptr);
    EXPECT_EQ(geom->m_geosetCount, 1u);
}

// A model with little to draw, or a flat one, is never drawn as an impostor.
TEST_F(MdlLoadFile, ImpostorRule) {
    ASSERT_NO_FATAL_FAILURE(OpenDevice());      // the models are built
    struct {
        std::vector<unsigned> lowDetail;
        float c1, c2;
        bool impostor;
    } cases[] = {
        {{298}, 72, 0, false},
        {{300}, 72, 0, true},
        {{100, 100}, 72, 0, true},
        {{100, 100}, 1.5f, 0, false},
        {{100, 100}, 0, 1.9f, false},
        {{100, 100}, 10, 12, true},
    };
    unsigned id = 0x3320;
    for (auto& k : cases) {
        SCOPED_TRACE(id);
        ModelGeometry* g = nullptr;
        ModelSkeleton* s = nullptr;
        Load(Put(++id, WithLowDetail(k.lowDetail, k.c1, k.c2)), &g, &s);
        ASSERT_EQ(g->m_geosetCount, k.lowDetail.size());
        EXPECT_EQ(!!(s->m_skeletonFlags & MODEL_SKELETON_FLAG_IMPOSTOR), k.impostor);
    }
    // Records parsed in separate calls keep the file's flag.
    std::wstring name = Put(++id, WithLowDetail({3}, 72, 0));
    ModelGeometry* g = nullptr;
    ModelSkeleton* s = nullptr;
    Load(name, &g, nullptr);
    Load(name, &g, &s);
    EXPECT_TRUE(s->m_skeletonFlags & MODEL_SKELETON_FLAG_IMPOSTOR);

    // Such a model gets an impostor, shown beyond the skeleton's draw
    // distance.
    const MathVec3 pos = {0, 0, 0};
    HModel h = ModelCreateBasic(name.c_str(), &pos);
    CModel* m = ModelResolve(h);
    EXPECT_NE(m->m_impostor, 0u);
    EXPECT_TRUE(m->m_state & MODEL_STATE_IMPOSTOR);
    EXPECT_FLOAT_EQ(m->m_drawDistanceSq, s->m_drawDistance * s->m_drawDistance);
    HandleClose(h);
}

TEST_F(MdlLoadFile, ArchiveModelsNameOnlyArchiveFiles) {
    if (!m_archive.available())
        GTEST_SKIP() << "no archive";
    TestLogLines log;
    TestMdlFile f = TestMdlFile::Sample();
    f.textures = {L"C:\\Windows\\win.ini", TestMdlArchivePath(0x2001)};
    ModelGeometry* g = nullptr;
    Load(Put(0x3331, f), &g, nullptr);
    ASSERT_EQ(g->m_texFileCount, 2u);
    EXPECT_EQ(g->m_texFiles[0][0], 0);               // dropped, its place kept
    EXPECT_EQ(std::wstring(g->m_texFiles[1]), TestMdlArchivePath(0x2001));
    EXPECT_TRUE(log.Saw(L"is not an archive file; skipped"));

    // A disk model names files beside itself.
    f.textures = {L"skin.dds"};
    Load(WriteDisk(L"disk.mdl", f.Bytes()), &g, nullptr);
    ASSERT_EQ(g->m_texFileCount, 1u);
    EXPECT_EQ(std::wstring(g->m_texFiles[0]), L"skin.dds");
}

TEST_F(MdlLoadFile, LineageSkeletons) {
    if (!m_archive.available())
        GTEST_SKIP() << "no archive";
    TestLogLines log;
    TestMdlFile base = TestMdlFile::Sample();
    std::wstring baseName = Put(0x3342, base);
    TestMdlFile top = TestMdlFile::Sample();
    top.lineage = {baseName};
    std::wstring topName = Put(0x3341, top);

    ModelSkeleton* s = nullptr;
    Load(topName, nullptr, &s);
    ASSERT_TRUE(s->IsValid());
    ASSERT_EQ(s->m_lineageCount, 1u);
    ModelSkeleton* cachedBase = static_cast<ModelSkeleton*>(ModelDataFind(MODEL_DATA_SKELETON, baseName.c_str()));
    EXPECT_EQ(s->m_lineage[0], cachedBase);
    EXPECT_EQ(cachedBase->m_instanceCount, 1);

    // Composite models copy the lineage too: each copy holds the cached one.
    const MathVec3 pos = {0, 0, 0};
    HModel h = ModelCreateFromSkeleton(topName.c_str(), &pos, 0, nullptr);
    CModel* m = ModelResolve(h);
    ASSERT_TRUE(m->m_skel->m_lineage && m->m_skel->m_lineage != s->m_lineage);
    EXPECT_EQ(m->m_skel->m_lineage[0]->m_parent, cachedBase);
    EXPECT_EQ(m->m_skel->m_sequenceCount, s->m_sequenceCount);
    EXPECT_EQ(cachedBase->m_instanceCount, 2);
    HandleClose(h);

    // A lineage file without sequences (missing, a disk path, or the file
    // itself): code 2, one rebloat, and the skeleton stays invalid.
    const std::wstring bad[] = {TestMdlArchivePath(0x3399), L"other.mdl", L""};
    unsigned id = 0x3343;
    for (const std::wstring& lineage : bad) {
        TestMdlFile f = TestMdlFile::Sample();
        f.lineage = {lineage.empty() ? TestMdlArchivePath(id) : lineage};
        std::wstring name = Put(id++, f);
        ModelSkeleton* failed = nullptr;
        Load(name, nullptr, &failed);
        EXPECT_FALSE(failed->IsValid()) << id;
        wchar_t* printable = FileNameFromPath(name.c_str());
        EXPECT_TRUE(log.Saw((std::wstring(L"Model: load failed on '") + printable + L"' (2)").c_str()));
        EXPECT_TRUE(log.Saw((std::wstring(L"Model: rebloating '") + printable + L"'").c_str()));
        MemFree(printable);
    }
}

// Lineage files load their own lineage in turn: a loop of files, or a chain
// deeper than the 255 files a lineage index can name, stops with a log line
// and leaves the skeleton invalid, without running away.
TEST_F(MdlLoadFile, LineageLoopsAndDeepChainsStop) {
    AssertCapture asserts;
    TestLogLines log;
    TestMdlFile a = TestMdlFile::Sample(), b = TestMdlFile::Sample();
    a.lineage = {L"loopb.mdl"};
    b.lineage = {L"loopa.mdl"};
    WriteDisk(L"loopb.mdl", b.Bytes());
    ModelSkeleton* s = nullptr;
    Load(WriteDisk(L"loopa.mdl", a.Bytes()), nullptr, &s);
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->IsValid());
    EXPECT_TRUE(log.Saw(L"loopb.mdl' loops back to a file being loaded"));
    EXPECT_FALSE(ModelDataFind(MODEL_DATA_SKELETON, m_dir.file(L"loopb.mdl").c_str()));

    // c0 names c1, ..., c255 names c256: one file more than the indices reach.
    const unsigned files = 257;
    for (unsigned i = 0; i < files; ++i) {
        TestMdlFile f = TestMdlFile::Sample();
        wchar_t name[32], next[32];
        swprintf(name, 32, L"c%u.mdl", i);
        swprintf(next, 32, L"c%u.mdl", i + 1);
        if (i + 1 < files)
            f.lineage = {next};
        WriteDisk(name, f.Bytes());
    }
    s = nullptr;
    Load(m_dir.file(L"c0.mdl"), nullptr, &s);
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->IsValid());
    EXPECT_TRUE(log.Saw(L"\\c255.mdl'") && log.Saw(L"Model: lineage chain deeper than 255 files at '"));
    EXPECT_FALSE(ModelDataFind(MODEL_DATA_SKELETON, m_dir.file(L"c1.mdl").c_str()));

    // A chain within the bound loads whole.
    s = nullptr;
    Load(m_dir.file(L"c250.mdl"), nullptr, &s);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->IsValid());
    EXPECT_EQ(s->m_lineageCount, 1u);
    EXPECT_EQ(asserts.count(), 0u);
}

// Destroying a parent: its children lose the link and the reference it held.
TEST_F(MdlLoadFile, ChildrenLoseTheirLinkWithTheParent) {
    std::wstring name = Put(0x3351, TestMdlFile::Sample());
    const MathVec3 pos = {0, 0, 0};
    HModel parent = ModelCreateBasic(name.c_str(), &pos);
    HModel child = ModelCreateBasic(name.c_str(), &pos);
    CModel* p = ModelResolve(parent);
    CModel* c = ModelResolve(child);
    ASSERT_TRUE(p->m_attach);
    p->m_attach[0].children = new TArray<CModel*>(64);
    p->m_attach[0].children->Add(c);
    c->AddRef();
    c->m_state |= MODEL_STATE_LINKED;
    p->m_linkedChildCount = 1;
    EXPECT_EQ(c->m_refCount, 2);
    HandleClose(parent);
    EXPECT_FALSE(c->m_state & MODEL_STATE_LINKED);
    EXPECT_EQ(c->m_refCount, 1);
    HandleClose(child);
}
