// Model preloading: disk paths and files without an expanded form need no
// preload; forty requests keep the thirty-two most recent finished entries
// after the update, and an entry still waiting for its data is never
// evicted, even as the oldest.
#include "engine/model/mdlpreload.h"

#include "tests/engine/model/mdltest.h"

namespace {

HFile s_held;           // the file whose data is kept from arriving
bool s_holdNext;

bool HoldOne(HFile file) {
    if (s_holdNext && !s_held) {
        s_held = file;
        return false;
    }
    return file != s_held;
}

class MdlPreload : public MdlModelTest {
protected:
    void SetUp() override {
        MdlModelTest::SetUp();
        s_held = nullptr;
        s_holdNext = false;
        ModelPreloadSetLoadedProc(HoldOne);
    }
    void TearDown() override {
        ModelPreloadShutdown();
        ModelPreloadSetLoadedProc(nullptr);
        MdlModelTest::TearDown();
    }
};

TEST_F(MdlPreload, NothingToWaitFor) {
    unsigned models = ModelGetCount();
    EXPECT_TRUE(ModelPreload(m_dir.file(L"disk.mdl").c_str()));
    if (m_archive.available()) {
        ASSERT_TRUE(TestMdlPutArchive(0x4401, 0, Drawable().Bytes()));
        EXPECT_TRUE(ModelPreload(TestMdlArchivePath(0x4401).c_str()));    // stored form only
    }
    EXPECT_EQ(0u, ModelPreloadGetCount(nullptr));
    EXPECT_EQ(models, ModelGetCount());
}

TEST_F(MdlPreload, OldestFinishedEntriesAreEvictedPendingOnesKept) {
    if (!m_archive.available())
        GTEST_SKIP() << "no archive";
    TestMdlFile f = Drawable();
    f.textures = {TestMdlArchivePath(0x2001)};
    std::vector<uint8_t> bytes = f.Bytes();
    const unsigned first = 0x4500;
    for (unsigned i = 0; i < 40; ++i)
        ASSERT_TRUE(TestMdlPutArchive(first + i, 2, bytes));

    unsigned models = ModelGetCount();
    s_holdNext = true;
    EXPECT_FALSE(ModelPreload(TestMdlArchivePath(first).c_str()));      // pending, the oldest
    s_holdNext = false;
    for (unsigned i = 1; i < 40; ++i)
        EXPECT_TRUE(ModelPreload(TestMdlArchivePath(first + i).c_str())) << i;
    unsigned pending = 0;
    EXPECT_EQ(40u, ModelPreloadGetCount(&pending));
    EXPECT_EQ(1u, pending);
    EXPECT_EQ(models + 39, ModelGetCount());

    ModelPreloadUpdate();
    EXPECT_EQ(32u, ModelPreloadGetCount(&pending));     // 31 finished and the pending one
    EXPECT_EQ(1u, pending);
    EXPECT_EQ(models + 31, ModelGetCount());

    // A kept file answers at once, and so does an evicted one whose data
    // the cache still holds: neither makes an entry.
    EXPECT_TRUE(ModelPreload(TestMdlArchivePath(first + 39).c_str()));
    EXPECT_TRUE(ModelPreload(TestMdlArchivePath(first + 1).c_str()));
    EXPECT_EQ(32u, ModelPreloadGetCount(nullptr));

    // The held file's data arrives: its model is made by the next update.
    s_held = nullptr;
    ModelPreloadUpdate();
    EXPECT_EQ(32u, ModelPreloadGetCount(&pending));
    EXPECT_EQ(0u, pending);
    EXPECT_EQ(models + 32, ModelGetCount());

    ModelPreloadShutdown();
    EXPECT_EQ(0u, ModelPreloadGetCount(nullptr));
    EXPECT_EQ(models, ModelGetCount());
}

} // namespace
