// Expansion of the skeleton section: a stored skeleton (chunk 3001) becomes
// the chunk 4001 the loader reads, its lineage files lend their sequences
// (chunk 4008 names them), a broken working form is mended by one rebloat,
// and damaged stored skeletons fail their chunk without an assertion.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <functional>

#include "base/os/win32/exe/exeheap.h"
#include "engine/gr/grmat.h"
#include "engine/model/mdldecomp.h"
#include "tests/engine/model/mdltest.h"

namespace {

class MdlBloatSkeleton : public MdlTest {
protected:
    void SetUp() override {
        MdlTest::SetUp();
        if (!m_archive.available())
            GTEST_SKIP() << "no default archive";
    }
    void TearDown() override {
        for (const std::wstring& name : m_loaded)
            for (unsigned kind : {MODEL_DATA_SKELETON, MODEL_DATA_GEOMETRY}) {
                ModelFileData* r = ModelDataFind(kind, name.c_str());
                if (r && !r->m_instanceCount)
                    Drop(r);
            }
        MdlTest::TearDown();
    }
    static std::vector<uint8_t> Stream(unsigned fileId, unsigned stream) {
        std::vector<uint8_t> bytes;
        HFile file = FileOpenInArchive(nullptr, fileId, stream, FILE_OPEN_READ, nullptr);
        if (!file)
            return bytes;
        unsigned size = 0;
        const void* data = FileReadLock(file, &size);
        if (data)
            bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        FileReadRelease(file, data);
        HandleClose(file);
        return bytes;
    }
    static std::vector<uint8_t> Chunk(const std::vector<uint8_t>& file, uint32_t id) {
        uint32_t size = 0;
        long at = TestMdlChunkOffset(file, id, &size);
        if (at < 0)
            return {};
        return std::vector<uint8_t>(file.begin() + at, file.begin() + at + size);
    }
    // A stored file of the skeleton (with the sound and spawn files its
    // events name) and the given lineage list.
    static std::vector<uint8_t> StoredFile(const TestMdlStoredSkeleton& skel,
                                           const std::vector<std::wstring>& lineage = {}) {
        TestMdlFile f;
        f.hasGeometry = false;
        for (unsigned i = 0; i < 5; ++i) {
            f.sounds.push_back(TestMdlArchivePath(0x2100 + i));
            f.spawnFiles.push_back(TestMdlArchivePath(0x2200 + i));
        }
        f.rawChunks[3001] = skel.Chunk();
        if (!lineage.empty()) {
            TestBytes list;
            list.U32(1).Raw(TestMdlNameList(lineage));
            f.rawChunks[3005] = list.b;
        }
        return f.StoredBytes();
    }
    static bool Bloat(unsigned fileId, const std::vector<uint8_t>& stored) {
        return MdlBloat(fileId, (unsigned)stored.size(), stored.data(), nullptr);
    }
    ModelSkeleton* LoadSkeleton(const std::wstring& name) {
        ModelSkeleton* s = nullptr;
        ModelLoad(name.c_str(), nullptr, &s, nullptr);
        m_loaded.push_back(name);
        return s;
    }
    std::vector<std::wstring> m_loaded;
};

// The expanded rotations of a track of angle codes (3 a key): the
// quaternions of their matrices, the first with w >= 0 and each later one
// on the side of the one before.
std::vector<float> Rotations(const std::vector<uint16_t>& codes) {
    std::vector<float> out;
    for (size_t k = 0; k + 2 < codes.size(); k += 3) {
        float m[9], q[4];
        MdlRotationMatrixFromCodes(codes[k], codes[k + 1], codes[k + 2], m);
        MdlQuatFromMatrix(m, q);
        float dot = out.empty() ? q[3]
                                : q[0] * out[out.size() - 4] + q[1] * out[out.size() - 3] +
                                      q[2] * out[out.size() - 2] + q[3] * out[out.size() - 1];
        for (float c : q)
            out.push_back(dot < 0 ? -c : c);
    }
    return out;
}

TestMdlTrack Track(std::vector<int32_t> times, size_t valueBytes, uint32_t word0) {
    TestMdlTrack t;
    t.word0 = word0;
    t.times = times;
    for (size_t i = 0; i < times.size() * valueBytes; ++i)
        t.values.push_back((uint8_t)(i * 7 + word0));
    return t;
}

// The writer's sample with every section filled: three sequences (two of
// one id), sound events on each and one on no sequence, keyed sounds,
// deformers, a texture animation and every kind of track.
TestMdlStoredSkeleton RichSkeleton() {
    TestMdlStoredSkeleton stored;
    TestMdlSkeleton& s = stored.skeleton;
    s = TestMdlFile::Sample().skeleton;
    s.classFlags = 0x40;
    s.fileKey = 0x1234;
    s.bones[0].rTimes = {0, 30000, 90000};
    stored.rotationCodes = {{32768, 32768, 32768, 32768, 32768, 49151, 10000, 60000, 20000}};
    s.bones[0].rotations = Rotations(stored.rotationCodes[0]);
    s.bones[1].sTimes = {5, 10, 400000};
    s.bones[1].scales.resize(3);
    s.bones[1].scales[2].v[0] = 2;
    s.boneWord2 = 0x80000001u;
    s.eventTimes = {50000, 60000};
    s.eventKinds = {1, 2};
    TestMdlSequence run;
    run.id = 2;
    run.start = 300000;
    run.end = 400000;
    run.loopStart = 310000;
    run.value = 0.5f;
    run.firstEvent = 1;
    run.endEvent = 2;
    s.sequences.push_back(run);
    s.sequences[0].value = 1.5f;
    s.sequences[0].loopStart = 7;
    s.soundEvents.clear();
    const uint32_t soundIndexes[] = {0, 1, 2, 2, 0x10000};
    for (size_t i = 0; i < 5; ++i) {
        TestMdlSoundEvent e;
        e.sequenceIndex = soundIndexes[i];
        e.time = soundIndexes[i] == 0x10000 ? 0 : (int32_t)(1000 * (i + 1));
        e.sound = (uint32_t)i;
        e.volume = 0.25f * (float)i;
        e.x = (int16_t)-i;
        e.z = 300;
        s.soundEvents.push_back(e);
    }
    s.keyedSounds = {{1, 2, 3}, {4, 5, 6}};
    TestMdlDeformer d;
    d.sequenceId = 1;
    d.bones = {1, 2};
    s.deformers = {d, TestMdlDeformer()};
    s.deformers[1].sequenceId = 2;
    TestMdlTexAnim anim;
    anim.flags = 3;
    anim.tTimes = {0, 10, 20};
    anim.tValues.resize(3);
    anim.tValues[1].v[1] = 0.5f;
    anim.sTimes = {7};
    anim.sValues.resize(1);
    s.texAnims = {anim, TestMdlTexAnim()};
    s.texAnimWord2 = 9;
    s.colorTracks = {Track({0, 10}, 4, 1)};
    s.secondColorTracks = {Track({5}, 4, 2), Track({}, 4, 3)};
    s.floatTracks = {Track({1, 2, 3}, 4, 4)};
    s.byteTracks = {Track({1, 2}, 1, 5)};
    s.vec4Tracks = {Track({9}, 16, 6)};
    s.spawns.push_back(TestMdlSpawn{0x7FFFFFFF, 0, 3});     // spawned when the model is built
    s.visTracks.push_back(TestMdlVisTrack{2, 1, {7}});
    return stored;
}

} // namespace

// Every section of a stored skeleton comes out where the loader looks for
// it: the expanded chunk equals the writer's, with 20- and 21-byte sound
// events alike, and the loader takes it.
TEST_F(MdlBloatSkeleton, StoredSkeletonExpandsToTheExpandedForm) {
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "21-byte sound events" : "20-byte sound events");
        const unsigned id = wide ? 0x4702 : 0x4701;
        TestMdlStoredSkeleton stored = RichSkeleton();
        stored.wideSoundEvents = wide;
        TestLogLines log;
        EXPECT_TRUE(Bloat(id, StoredFile(stored)));
        EXPECT_FALSE(log.Saw(L"Model Decomp failed"));
        const std::vector<uint8_t> expanded = Stream(id, 2);
        EXPECT_EQ(Chunk(expanded, 4001), stored.skeleton.Chunk());
        EXPECT_LT(TestMdlChunkOffset(expanded, 4008), 0);
        TestMdlFile expect;
        expect.hasGeometry = false;
        expect.skeleton = stored.skeleton;
        EXPECT_EQ(Stream(id, 11), expect.CollisionBytes());

        ModelSkeleton* s = LoadSkeleton(TestMdlArchivePath(id));
        ASSERT_TRUE(s);
        EXPECT_TRUE(s->IsValid());
        EXPECT_EQ(s->m_sequenceCount, 3u);
        EXPECT_EQ(s->m_attachmentCount, 1u);
        EXPECT_FALSE(log.Saw(L"Model: load failed"));
    }
    // The near-identity codes give about (0, 0, 0, 1); a quarter turn about
    // one axis gives a component of about 0.7071 beside w.
    std::vector<float> q = Rotations({32768, 32768, 32768, 32768, 32768, 49151});
    EXPECT_NEAR(q[3], 1.0f, 1e-4f);
    EXPECT_NEAR(fabsf(q[6]), 0.70711f, 1e-3f);
    EXPECT_NEAR(q[7], 0.70711f, 1e-3f);
}

// A stored skeleton that does not hold together fails its chunk alone, with
// its class flags in the failure line; its cylinders still reach the
// collision file.
TEST_F(MdlBloatSkeleton, DamagedSkeletonsFailTheirChunk) {
    using Skel = TestMdlStoredSkeleton;
    using Bytes = std::vector<uint8_t>;
    struct Case {
        const char* what;
        std::function<void(Skel&)> content;     // changes the skeleton
        std::function<void(Bytes&)> bytes;      // then its stored bytes
    };
    const Case cases[] = {
        {"no sequences", [](Skel& s) { s.skeleton.sequences.clear(); }, nullptr},
        {"one byte short", nullptr, [](Bytes& b) { b.pop_back(); }},
        {"one byte too many", nullptr, [](Bytes& b) { b.push_back(0); }},
        {"key times going back",
         [](Skel& s) {
             s.skeleton.bones[1].tTimes = {100, 50};
             s.skeleton.bones[1].translations.resize(2);
         },
         nullptr},
        {"256 float tracks for an 8-bit count",     // refused, not cut to 0
         [](Skel& s) { s.skeleton.floatTracks.assign(256, TestMdlTrack()); }, nullptr},
        {"a cylinder count past the end", nullptr, [](Bytes& b) { memset(&b[0x14], 0xFF, 4); }},
        {"a bone count past the end", [](Skel& s) { s.skeleton.attachments.clear(); },
         [](Bytes& b) { memset(&b[44 + 3 * 16], 0xFF, 4); }},
    };
    unsigned id = 0x4710;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++id;
        Skel stored = RichSkeleton();
        stored.skeleton.classFlags = 0x21;
        if (c.content)
            c.content(stored);
        Bytes bytes = stored.Chunk();
        if (c.bytes)
            c.bytes(bytes);
        TestMdlFile f;
        f.hasGeometry = false;
        f.rawChunks[3001] = bytes;
        TestLogLines log;
        AssertCapture asserts;
        EXPECT_FALSE(Bloat(id, f.StoredBytes()));
        EXPECT_EQ(asserts.count(), 0u);
        wchar_t line[96];
        swprintf(line, 96, L"Model Decomp failed on '0x%06x' chunk 3001 size %u flags 21", id, (unsigned)bytes.size());
        EXPECT_TRUE(log.Saw(line));
        EXPECT_EQ(strstr(c.what, "8-bit") != nullptr,
                  log.Saw(L"MdlBloat: skeleton has 256 float tracks, more than its header holds"));
        EXPECT_LT(TestMdlChunkOffset(Stream(id, 2), 4001), 0);
        TestBytes flags;
        flags.U32(1).U32(0).U32(0x21);
        EXPECT_EQ(Chunk(Stream(id, 11), 4012), flags.b);
    }
}

// Lineage files lend the sequences of ids the model lacks; chunk 4008 names
// them, and the loader finds them through it.  A file that does not fit
// the skeleton is skipped and no 4008 is written.
TEST_F(MdlBloatSkeleton, LineageFilesLendTheirSequences) {
    // The lineage file, already expanded: sequences 2 and 3, one event.
    TestMdlFile base = TestMdlFile::Sample();
    base.hasGeometry = false;
    base.skeleton.sequences[0].id = 3;
    std::swap(base.skeleton.sequences[0], base.skeleton.sequences[1]);
    base.skeleton.sequences[0].firstEvent = base.skeleton.sequences[0].endEvent = 0;
    base.skeleton.sequences[1].firstEvent = 0;
    base.skeleton.sequences[1].endEvent = 1;
    ASSERT_TRUE(TestMdlPutArchive(0x4731, 2, base.Bytes()));
    TestMdlFile other = base;
    other.skeleton.skeletonSig = 0xBAD;
    ASSERT_TRUE(TestMdlPutArchive(0x4732, 2, other.Bytes()));

    TestMdlStoredSkeleton top;
    top.skeleton = TestMdlFile::Sample().skeleton;
    top.skeleton.bones[0].rTimes.clear();
    top.skeleton.soundEvents[0].sequenceIndex = 1;
    TestLogLines log;
    EXPECT_TRUE(Bloat(0x4733, StoredFile(top, {TestMdlArchivePath(0x4732), TestMdlArchivePath(0x4731)})));
    EXPECT_TRUE(log.Saw(L"MdlBloat: Model signatures differ"));
    EXPECT_TRUE(log.Saw(L"failed to combine skeleton"));
    const std::vector<uint8_t> expanded = Stream(0x4733, 2);
    TestBytes names;
    names.U32(1).WideZ(TestMdlArchivePath(0x4731));
    EXPECT_EQ(Chunk(expanded, 4008), names.b);

    // Ids 1 and 2 of the model (2 wins over the lineage's), 3 from file 1;
    // the model's event, then the lineage sequence's.
    TestMdlSkeleton want = top.skeleton;
    TestMdlSequence lent = base.skeleton.sequences[1];
    lent.lineage = 1;
    lent.firstEvent = 1;
    lent.endEvent = 2;
    want.sequences.push_back(lent);
    want.eventTimes = {50000, 50000};
    want.eventKinds = {1, 1};
    EXPECT_EQ(Chunk(expanded, 4001), want.Chunk());

    ModelSkeleton* s = LoadSkeleton(TestMdlArchivePath(0x4733));
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->IsValid());
    EXPECT_EQ(s->m_sequenceCount, 3u);
    EXPECT_EQ(s->m_lineageCount, 1u);
    m_loaded.push_back(TestMdlArchivePath(0x4731));

    // Only the mismatching file: the model keeps its own sequences, no 4008.
    EXPECT_TRUE(Bloat(0x4734, StoredFile(top, {TestMdlArchivePath(0x4732)})));
    const std::vector<uint8_t> alone = Stream(0x4734, 2);
    EXPECT_LT(TestMdlChunkOffset(alone, 4008), 0);
    EXPECT_EQ(Chunk(alone, 4001), top.skeleton.Chunk());
}

// A working form whose skeleton is broken beside a sound stored form loads
// valid after one rebloat.
TEST_F(MdlBloatSkeleton, BrokenWorkingSkeletonLoadsAfterOneRebloat) {
    const unsigned id = 0x4741;
    TestMdlStoredSkeleton stored = RichSkeleton();
    ASSERT_TRUE(TestMdlPutArchive(id, 0, StoredFile(stored)));
    TestMdlFile broken;
    broken.hasGeometry = false;
    broken.skeleton = stored.skeleton;
    broken.extra[4001] = {0};                       // one byte too many
    ASSERT_TRUE(TestMdlPutArchive(id, 2, broken.Bytes()));
    TestLogLines log;
    ModelSkeleton* s = LoadSkeleton(TestMdlArchivePath(id));
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->IsValid());
    EXPECT_EQ(s->m_sequenceCount, 3u);
    wchar_t* printable = FileNameFromPath(TestMdlArchivePath(id).c_str());
    EXPECT_TRUE(log.Saw((std::wstring(L"Model: rebloating '") + printable + L"'").c_str()));
    MemFree(printable);
    EXPECT_EQ(Chunk(Stream(id, 2), 4001), stored.skeleton.Chunk());
}

// Stored skeletons cut short and with bits flipped (a fixed seed): the
// expansion and the load that follows never assert, and a cut never
// expands as a whole skeleton.
TEST_F(MdlBloatSkeleton, DamagedStoredSkeletonsNeverAssert) {
    const std::vector<uint8_t> good = RichSkeleton().Chunk();
    AssertCapture asserts;
    unsigned id = 0x4800;
    auto run = [&](const std::vector<uint8_t>& skel) {
        TestMdlFile f;
        f.hasGeometry = false;
        f.rawChunks[3001] = skel;
        ++id;
        bool ok = Bloat(id, f.StoredBytes());
        LoadSkeleton(TestMdlArchivePath(id));
        return ok;
    };
    unsigned wholeCuts = 0;
    for (size_t keep = 5; keep < good.size(); keep += 3)
        wholeCuts += run(std::vector<uint8_t>(good.begin(), good.begin() + keep));
    EXPECT_EQ(wholeCuts, 0u);
    uint32_t seed = 0x5EED;
    for (int round = 0; round < 150; ++round) {
        std::vector<uint8_t> bytes = good;
        for (int flips = 0; flips <= round % 4; ++flips) {
            seed = seed * 1664525u + 1013904223u;
            size_t bit = (seed >> 8) % (bytes.size() * 8);
            bytes[bit / 8] ^= (uint8_t)(1u << (bit % 8));
        }
        run(bytes);
    }
    EXPECT_EQ(asserts.count(), 0u);
    for (auto& e : asserts.entries())
        ADD_FAILURE() << e.expression << " at " << e.path << ":" << e.line;
}
