// The composite data file: a writer of the format builds files whose lists
// and entries are known; the load reads them back, fails on a file cut
// inside an entry, and deletes such a file from the archive so that the
// next start fetches it again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "qv/composite/composite.h"
#include "qv/const/constchar.h"
#include "support/testcompdata.h"
#include "support/testsupport.h"
#include "support/teststrings.h"

namespace {

class QvCompositeData : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_archive.Open(m_dir.file(L"test.dat"))); }
    void TearDown() override {
        CompositeParseData(nullptr, 0);
        m_archive.Close();
    }
    void Write(const std::string& bytes) {
        HFile file = FileOpenDefaultArchive(COMPOSITE_DATA_FILE_ID, FILE_OPEN_WRITE, nullptr);
        ASSERT_NE(nullptr, file);
        FileWrite(file, bytes.data(), (unsigned)bytes.size());
        HandleClose(file);
    }
    TempDir m_dir;
    TestStringArchive m_archive;
};

}  // namespace

TEST_F(QvCompositeData, ParsesListsAndEntries) {
    TestCompositeDataWriter w;
    w.races = 2;
    w.lists.resize(2 * 11 * 20);
    w.lists[(1 * 11 + 8) * 20 + 3] = {4, 9};
    w.Lists();
    const size_t listBytes = w.bytes.size();
    EXPECT_EQ(1u + 2 * 11 * 20 * 2 + 4, listBytes);
    w.Entry(0, {});                                  // id 0, never used
    w.Entry(0x3800000u | 0x1 | 0x400, {100, 110});   // files 0 and 10
    w.Entry(0x2 | 0x8, {200, 300});                  // files 1 and 3
    w.bytes += "xyz";                                // fewer than 4: ignored
    ASSERT_TRUE(CompositeParseData(w.bytes.data(), (unsigned)w.bytes.size()));
    unsigned count = 0;
    const CompositeDataEntry* entries = CompositeDataGetEntries(&count);
    ASSERT_EQ(3u, count);
    EXPECT_EQ(100u, entries[1].file[0]);
    EXPECT_EQ(110u, entries[1].file[10]);
    for (unsigned f = 1; f < 10; ++f)
        EXPECT_EQ(0u, entries[1].file[f]);
    EXPECT_EQ(200u, entries[2].file[1]);
    EXPECT_EQ(300u, entries[2].file[3]);

    struct {
        const char* what;
        std::string bytes;
        bool ok;
    } cases[] = {
        {"a list cut short", w.bytes.substr(0, listBytes - 3), false},
        {"an entry's file id cut off", w.bytes.substr(0, listBytes + 4 + 12 + 6), false},
        {"nothing at all", std::string(), false},
    };
    for (auto& k : cases) {
        EXPECT_EQ(k.ok, CompositeParseData(k.bytes.data(), (unsigned)k.bytes.size())) << k.what;
        CompositeDataGetEntries(&count);
        EXPECT_EQ(0u, count) << k.what << ": the tables stay empty";
    }

    const std::vector<uint8_t> empty = TestCompositeDataEmpty();
    EXPECT_EQ(1u + 11 * 20 * 2, empty.size());
    EXPECT_TRUE(CompositeParseData(empty.data(), (unsigned)empty.size())) << "every list empty";
}

TEST_F(QvCompositeData, LoadFromTheArchive) {
    EXPECT_FALSE(CompositeLoadData()) << "no file";

    TestCompositeDataWriter w;
    w.Lists();
    w.Entry(0, {});
    w.Entry(0x1, {77});
    Write(w.bytes);
    ASSERT_TRUE(CompositeLoadData());
    unsigned count = 0;
    EXPECT_EQ(77u, CompositeDataGetEntries(&count)[1].file[0]);

    // Cut inside the last entry: refused, and deleted so that it is
    // fetched again.
    Write(w.bytes.substr(0, w.bytes.size() - 2));
    EXPECT_FALSE(CompositeLoadData());
    CompositeDataGetEntries(&count);
    EXPECT_EQ(0u, count);
    EXPECT_FALSE(ArchiveFileExists(nullptr, COMPOSITE_DATA_FILE_ID, 0));
}

// The development data set's composite data follows the appearance tables:
// per profession, as many faces and hair styles of each sex as the chapters
// that offer the profession count, one skeleton of each kind and one of each
// base part per such chapter.
TEST_F(QvCompositeData, DevelopmentDataFollowsTheAppearanceTables) {
    const std::vector<uint8_t> data = TestCompositeDataDevelopment();
    ASSERT_TRUE(CompositeParseData(data.data(), (unsigned)data.size()));
    unsigned count = 0;
    const CompositeDataEntry* entries = CompositeDataGetEntries(&count);
    ASSERT_NE(nullptr, entries);
    unsigned found[11][20] = {};
    for (unsigned id = 1; id < count; ++id) {
        const unsigned type = entries[id].header >> 22, profession = (entries[id].header >> 18) & 0xF;
        ASSERT_LT(type, 20u);
        ASSERT_LT(profession, 11u);
        ++found[profession][type];
    }
    unsigned offeredSomewhere = 0;
    for (unsigned profession = 1; profession < 11; ++profession) {
        SCOPED_TRACE(profession);
        unsigned want[20] = {};
        for (unsigned chapter = 0; chapter < CHAR_APPEARANCE_CHAPTERS; ++chapter) {
            if (!ConstCharGetAppearanceCount(CHAR_APPEARANCE_HAIR_COLOR, chapter, profession, 0))
                continue;
            for (unsigned type = 1; type <= 6; ++type)
                ++want[type];
            for (unsigned sex = 0; sex < 2; ++sex) {
                want[sex ? 10 : 11] += ConstCharGetAppearanceCount(CHAR_APPEARANCE_FACE, chapter, profession, sex);
                want[sex ? 12 : 13] +=
                    ConstCharGetAppearanceCount(CHAR_APPEARANCE_HAIR_STYLE, chapter, profession, sex);
            }
        }
        offeredSomewhere += want[1] != 0;
        EXPECT_GT(want[10], 0u) << "a profession offered nowhere";
        for (unsigned type = 0; type < 20; ++type)
            EXPECT_EQ(want[type], found[profession][type]) << "type " << type;
    }
    EXPECT_EQ(10u, offeredSomewhere);
}
