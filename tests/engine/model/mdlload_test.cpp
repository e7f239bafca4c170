// Model loading and the data cache: files that cannot be opened or are no
// model files still give cached (empty) records that later loads find
// without touching the file; names share records whatever their letter
// case; released records wait 1000 ms on the controlled clock before a
// purge takes them; the log lines name archive files by their id.
#include "tests/engine/model/mdltest.h"

#include "base/rtl/rtltime.h"

namespace {

class MdlLoad : public MdlTest {};

std::vector<uint8_t> Word(uint32_t value, size_t extra = 0) {
    std::vector<uint8_t> out(4 + extra);
    memcpy(out.data(), &value, 4);
    return out;
}

} // namespace

TEST_F(MdlLoad, UnreadableFilesStayCachedAndEmpty) {
    TestLogLines log;
    const std::wstring missing = ArchiveName(0xABCD);
    ModelGeometry* geom = nullptr;
    ModelSkeleton* skel = nullptr;
    HFile file = reinterpret_cast<HFile>(1);
    ModelLoad(missing.c_str(), &geom, &skel, &file);
    ASSERT_TRUE(geom && skel);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(geom->m_kind, MODEL_DATA_GEOMETRY);
    EXPECT_EQ(skel->m_kind, MODEL_DATA_SKELETON);
    EXPECT_FALSE(skel->IsValid());
    EXPECT_EQ(geom->m_instanceCount, 0);
    EXPECT_TRUE(log.Saw(L"Model: file '0x00abcd' could not be opened ("));

    // Found again without a second attempt (no second log line).
    log.Saw(L"");
    size_t lines = log.lines.size();
    ModelGeometry* geom2 = nullptr;
    ModelSkeleton* skel2 = nullptr;
    ModelLoad(missing.c_str(), &geom2, &skel2, nullptr);
    EXPECT_EQ(geom2, geom);
    EXPECT_EQ(skel2, skel);
    log.Saw(L"");
    EXPECT_EQ(log.lines.size(), lines);
    EXPECT_TRUE(ModelDataIsLoaded(MODEL_DATA_GEOMETRY, missing.c_str()));
    EXPECT_EQ(ModelDataFind(MODEL_DATA_SKELETON, missing.c_str()), skel);

    // Files that are no model containers.
    struct {
        const wchar_t* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {L"plain.mdl", {'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'd', 'e', 'l'}},
        {L"type3.mdl", MdlTestRiff(3, {{4000, Word(38)}})},
        {L"torn.mdl", {'f', 'f', 'v', 'o', 2, 0xA0, 0x0F, 0, 0, 0xFF, 0, 0, 0}},
    };
    for (auto& k : cases) {
        std::wstring path = WriteDisk(k.name, k.bytes);
        ModelGeometry* g = nullptr;
        ModelLoad(path.c_str(), &g, nullptr, nullptr);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->m_geosetCount, 0u);
        EXPECT_TRUE(log.Saw((L"Model: invalid model file '" + path + L"'").c_str())) << k.name;
        Drop(g);
    }
    Drop(geom);
    Drop(skel);
    EXPECT_FALSE(ModelDataIsLoaded(MODEL_DATA_GEOMETRY, missing.c_str()));
}

// The kinds are cached apart; the names compare without ASCII case.
TEST_F(MdlLoad, NamesShareRecordsWhateverTheirCase) {
    std::wstring lower = WriteDisk(L"shared.mdl", MdlTestRiff(2, {}));
    std::wstring upper = lower;
    for (wchar_t& c : upper)
        if (c >= 'a' && c <= 'z')
            c = (wchar_t)(c - 'a' + 'A');
    ModelGeometry *g1 = nullptr, *g2 = nullptr;
    ModelSkeleton *s1 = nullptr, *s2 = nullptr;
    ModelLoad(lower.c_str(), &g1, nullptr, nullptr);
    ModelLoad(upper.c_str(), &g2, &s1, nullptr);
    ModelLoad(upper.c_str(), nullptr, &s2, nullptr);
    EXPECT_EQ(g1, g2);
    EXPECT_EQ(s1, s2);
    EXPECT_NE(static_cast<ModelFileData*>(g1), static_cast<ModelFileData*>(s1));
    // A disk model is marked as such.
    EXPECT_TRUE(g1->m_geometryFlags & MODEL_GEOMETRY_FLAG_DISK_FILE);
    EXPECT_EQ(std::wstring(g1->m_name), lower);
    // Other names, and a file of another kind, are other records.
    EXPECT_EQ(ModelDataFind(MODEL_DATA_GEOMETRY, (lower + L"x").c_str()), nullptr);
    Drop(g1);
    Drop(s1);
}

TEST_F(MdlLoad, ReleasedRecordsWaitOnTheClock) {
    ModelGeometry *a = nullptr, *b = nullptr;
    const std::wstring nameA = ArchiveName(0x7701), nameB = ArchiveName(0x7702);
    ModelLoad(nameA.c_str(), &a, nullptr, nullptr);
    ModelLoad(nameB.c_str(), &b, nullptr, nullptr);
    ModelDataAddRef(a);
    ModelDataAddRef(a);
    ModelDataAddRef(b);
    ModelDataRelease(a, false);
    EXPECT_FALSE(a->m_unusedLink.IsLinked());        // still held once
    ModelDataRelease(a, false);
    EXPECT_TRUE(a->m_unusedLink.IsLinked());
    TimeAdvance(500);
    ModelDataRelease(b, false);

    // Due means more than 1000 ms after the release.
    TimeAdvance(500);
    ModelDataPurge();
    EXPECT_TRUE(ModelDataIsLoaded(MODEL_DATA_GEOMETRY, nameA.c_str()));
    TimeAdvance(1);
    ModelDataPurge();
    EXPECT_FALSE(ModelDataIsLoaded(MODEL_DATA_GEOMETRY, nameA.c_str()));
    EXPECT_TRUE(ModelDataIsLoaded(MODEL_DATA_GEOMETRY, nameB.c_str()));

    // Taken again before it is due: off the list, and the purge spares it.
    ModelDataAddRef(b);
    EXPECT_FALSE(b->m_unusedLink.IsLinked());
    TimeAdvance(5000);
    ModelDataPurge();
    EXPECT_TRUE(ModelDataIsLoaded(MODEL_DATA_GEOMETRY, nameB.c_str()));

    // Destroyed at once when asked; the clock wrapping is no release.
    ModelDataRelease(b, true);
    EXPECT_FALSE(ModelDataIsLoaded(MODEL_DATA_GEOMETRY, nameB.c_str()));

    // Releasing more than was taken is a fault of the caller.
    ModelGeometry* c = ModelGeometryCreate(L"loose");
    AssertCapture capture;
    ModelDataRelease(c, false);
    EXPECT_TRUE(capture.saw("node->m_instanceCount"));
    ModelDataDestroy(c);
}

// The expanded chunks must carry the version of this loader.
TEST_F(MdlLoad, WrongVersionGivesCodeSix) {
    TestLogLines log;
    std::wstring path = WriteDisk(L"v37.mdl", MdlTestRiff(2, {{4000, Word(37, 80)}, {4001, Word(37, 84)}}));
    ModelGeometry* g = nullptr;
    ModelSkeleton* s = nullptr;
    ModelLoad(path.c_str(), &g, &s, nullptr);
    EXPECT_TRUE(log.Saw((L"Model: load failed on '" + path + L"' (6)").c_str()));
    EXPECT_TRUE(log.Saw((L"Model: rebloating '" + path + L"'").c_str()));
    EXPECT_FALSE(s->IsValid());
    for (auto& c : s->boundingCylinders) {
        EXPECT_EQ(c[0], 36.0f);
        EXPECT_EQ(c[1], 72.0f);
        EXPECT_EQ(c[2], 0.0f);
    }
    EXPECT_EQ(g->m_geosetCount, 0u);
    Drop(g);
    Drop(s);
}

TEST_F(MdlLoad, OpenFileAndCollisionFile) {
    TestLogLines log;
    const std::wstring missing = ArchiveName(0x5501);
    EXPECT_EQ(ModelOpenFile(missing.c_str(), MODEL_OPEN_NO_EXPAND), nullptr);
    log.Saw(L"");
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(ModelOpenFile(missing.c_str(), 0), nullptr);
    EXPECT_TRUE(log.Saw(L"Model: file '0x005501' could not be opened ("));

    unsigned error = 0;
    EXPECT_EQ(ModelOpenCollisionFile(missing.c_str(), &error), nullptr);
    EXPECT_NE(error, 0u);
    EXPECT_TRUE(log.Saw(L"Model: collision data for model file '0x005501' could not be opened ("));

    if (m_archive.available()) {
        const std::vector<uint8_t> expanded = MdlTestRiff(2, {});
        const std::vector<uint8_t> collision = MdlTestRiff(2, {{4012, Word(1, 8)}});
        std::wstring name = WriteArchive(0x5502, 2, expanded);
        WriteArchive(0x5502, 11, collision);
        HFile file = ModelOpenFile(name.c_str(), 0);
        ASSERT_TRUE(file);
        unsigned size = 0;
        const void* data = FileReadLock(file, &size);
        EXPECT_EQ(size, expanded.size());
        FileReadRelease(file, data);
        HandleClose(file);
        file = ModelOpenCollisionFile(name.c_str(), &error);
        ASSERT_TRUE(file);
        EXPECT_EQ(error, 0u);
        data = FileReadLock(file, &size);
        EXPECT_EQ(size, collision.size());
        FileReadRelease(file, data);
        HandleClose(file);
    }

    // A disk model's collision data is the file itself.
    std::wstring disk = WriteDisk(L"collide.mdl", MdlTestRiff(2, {}));
    HFile file = ModelOpenCollisionFile(disk.c_str(), nullptr);
    EXPECT_TRUE(file);
    HandleCloseSafe(file);
}
