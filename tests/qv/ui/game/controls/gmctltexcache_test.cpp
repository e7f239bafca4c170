// UI texture cache: one record and one texture per file id however many
// references, handles the caller closes, preloads that keep the use order,
// trims that free only unreferenced records oldest first, and a conversion
// that applies to later loads of files present only.
#include <vector>

#include "base/rtl/handle.h"
#include "engine/gr/grtex.h"
#include "qv/ui/game/controls/gmctltexcache.h"
#include "tests/engine/gr/grtextest.h"

namespace {

class QvUiTexCache : public GrTextureTest {
protected:
    void SetUp() override {
        GrTextureTest::SetUp();
        m_cache = TextureCacheCreate();
        ASSERT_NE(m_cache, nullptr);
    }
    void TearDown() override {
        TextureCacheDestroy(m_cache);
        GrTextureTest::TearDown();
    }
    std::vector<unsigned> Order() const {
        std::vector<unsigned> ids(TextureCacheGetCount(m_cache));
        TextureCacheGetOrder(m_cache, ids.data(), (unsigned)ids.size());
        return ids;
    }
    UiTextureCache* m_cache = nullptr;
};

TEST_F(QvUiTexCache, OneRecordPerFileAndHandlesForTheCaller) {
    HGrTexture a = nullptr, b = nullptr;
    TextureCacheAddRef(m_cache, 0x101, &a);
    TextureCacheAddRef(m_cache, 0x101, &b);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);                                        // two handles ...
    EXPECT_EQ(IGrTextureFromHandle(a), IGrTextureFromHandle(b));   // ... of one texture
    EXPECT_EQ(TextureCacheGetCount(m_cache), 1u);
    EXPECT_EQ(TextureCacheGetReferenceCount(m_cache, 0x101), 2u);
    HandleClose(a);
    HandleClose(b);
    // Releasing keeps the record, unreferenced.
    TextureCacheRelease(m_cache, 0x101);
    TextureCacheRelease(m_cache, 0x101);
    EXPECT_EQ(TextureCacheGetReferenceCount(m_cache, 0x101), 0u);
    EXPECT_EQ(TextureCacheGetCount(m_cache), 1u);
    EXPECT_EQ(TextureCacheGetReferenceCount(m_cache, 0x999), ~0u);
}

TEST_F(QvUiTexCache, UseOrderPreloadAndTrim) {
    for (unsigned id : {1u, 2u, 3u})
        TextureCachePreload(m_cache, id);
    EXPECT_EQ(Order(), (std::vector<unsigned>{1, 2, 3}));
    // A preload of a cached file leaves its place; a reference without a
    // handle too; a handle moves the record to the end.
    TextureCachePreload(m_cache, 1);
    TextureCacheAddRef(m_cache, 2, nullptr);
    EXPECT_EQ(Order(), (std::vector<unsigned>{1, 2, 3}));
    HGrTexture t = nullptr;
    TextureCacheAcquire(m_cache, 2, &t);
    HandleClose(t);
    EXPECT_EQ(Order(), (std::vector<unsigned>{1, 3, 2}));
    TextureCacheAddRef(m_cache, 1, &t);
    HandleClose(t);
    EXPECT_EQ(Order(), (std::vector<unsigned>{3, 2, 1}));
    TextureCachePreload(m_cache, 4);
    TextureCachePreload(m_cache, 5);
    // A limit at or above the count does nothing.
    TextureCacheTrim(m_cache, 5);
    TextureCacheTrim(m_cache, 9);
    EXPECT_EQ(Order(), (std::vector<unsigned>{3, 2, 1, 4, 5}));
    // Trimming to 3 frees two: the unreferenced 3 and 4, oldest first,
    // passing the held 2 and 1.
    TextureCacheTrim(m_cache, 3);
    EXPECT_EQ(Order(), (std::vector<unsigned>{2, 1, 5}));
    // Held records stay even when that leaves more than the limit.
    TextureCacheTrim(m_cache, 0);
    EXPECT_EQ(Order(), (std::vector<unsigned>{2, 1}));
    TextureCacheRelease(m_cache, 1);
    TextureCacheRelease(m_cache, 2);
    TextureCacheTrim(m_cache, 1);
    EXPECT_EQ(Order(), (std::vector<unsigned>{1}));
}

TEST_F(QvUiTexCache, ConversionAppliesToLaterLoads) {
    const std::string bmp = GrTestSolidBmp(32, 32, 0x00C08040u);
    for (unsigned id : {7u, 8u}) {
        HFile file = FileOpenDefaultArchive(id, FILE_OPEN_WRITE, nullptr);
        ASSERT_NE(file, nullptr);
        FileWrite(file, bmp.data(), (unsigned)bmp.size());
        HandleClose(file);
    }
    HGrTexture before = nullptr, after = nullptr;
    TextureCacheAddRef(m_cache, 7, &before);
    const UiTextureConversion dxt = {GR_FORMAT_DXT1, 64, 64};
    TextureCacheSetConversion(m_cache, &dxt);
    TextureCacheAddRef(m_cache, 8, &after);
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    Coord2u dims = {0, 0};
    unsigned levels = 0, flags = 0;
    IGrTextureFromHandle(after)->m_data->GetDesc(&dims, &levels, &flags);
    EXPECT_EQ(dims.x, 64u);
    EXPECT_EQ(dims.y, 64u);
    EXPECT_EQ(IGrTextureFromHandle(after)->m_data->GetFormat(), (unsigned)GR_FORMAT_DXT1);
    // The texture loaded before the conversion is the file's own.
    ASSERT_TRUE(FramesUntilReady(before));
    IGrTextureFromHandle(before)->m_data->GetDesc(&dims, &levels, &flags);
    EXPECT_EQ(dims.x, 32u);
    TextureCacheSetConversion(m_cache, nullptr);
    HandleClose(before);
    HandleClose(after);
    TextureCacheRelease(m_cache, 7);
    TextureCacheRelease(m_cache, 8);
}

// A file still downloading when its texture is made under a conversion
// (the skill bar's icons, fetched late): the texture is the file's own and
// shows the file's image once it arrives, where a converted copy taken
// before would have stayed empty.
TEST_F(QvUiTexCache, FileStillDownloadingShowsOnceItArrives) {
    const UiTextureConversion dxt = {GR_FORMAT_DXT1, 64, 64};
    TextureCacheSetConversion(m_cache, &dxt);
    HGrTexture late = nullptr;
    TextureCacheAddRef(m_cache, 9, &late);
    ASSERT_NE(late, nullptr);
    Frames(3);
    EXPECT_FALSE(IGrTextureIsReady(IGrTextureFromHandle(late)));
    Arrive(9, GrTestSolidBmp(32, 32, 0x00C08040u));
    ASSERT_TRUE(FramesUntilReady(late));
    Coord2u dims = {0, 0};
    unsigned levels = 0, flags = 0;
    GrTestData(late)->GetDesc(&dims, &levels, &flags);
    ASSERT_EQ(dims.x, 32u);
    ASSERT_NE(GrTestData(late)->m_bits, nullptr);
    EXPECT_EQ(GrTestPixel(late, 5, 5) & 0xFFFFFFu, 0xC08040u);
    TextureCacheSetConversion(m_cache, nullptr);
    HandleClose(late);
    TextureCacheRelease(m_cache, 9);
}

}  // namespace
