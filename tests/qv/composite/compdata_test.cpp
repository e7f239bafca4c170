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

// Feeds composite data built by TestCompositeDataWriter to the parser, either directly or through
// a file in a temporary archive, and checks the tables behind the lookup and manifest functions.
// Those tables are shared by the whole process: a parse replaces them and a failed one leaves them
// empty, so each test parses its own data before it queries. The writer needs its lists set first,
// then Lists(), then one Entry() per composite in id order, because an entry's position is its id.
class QvCompositeData : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_archive.Open(m_dir.file(L"test.dat"))); }
    void TearDown() override {
        // Parsing no bytes fails and empties the shared tables, so nothing from this test reaches
        // the next one.
        CompositeParseData(nullptr, 0);
        m_archive.Close();
    }
    // Replaces the data file in the default archive, where CompositeLoadData looks for it. A
    // failed open ends only this helper, not the calling test.
    void Write(const std::string& bytes) {
        HFile file = FileOpenDefaultArchive(COMPOSITE_DATA_FILE_ID, FILE_OPEN_WRITE, nullptr);
        ASSERT_NE(nullptr, file);
        FileWrite(file, bytes.data(), (unsigned)bytes.size());
        HandleClose(file);
    }
    // Declared before the archive so that it is destroyed after it: the directory has to outlive
    // the archive file inside it.
    TempDir m_dir;
    TestStringArchive m_archive;
};

}  // namespace

TEST_F(QvCompositeData, ParsesListsAndEntries) {
    TestCompositeDataWriter w;
    w.races = 2;
    w.lists.resize(2 * 11 * 20);
    // Lists are indexed (race * 11 + profession) * 20 + type, so this is race 1, profession 8,
    // type 3.
    w.lists[(1 * 11 + 8) * 20 + 3] = {2, 1};
    w.Lists();
    const size_t listBytes = w.bytes.size();
    // One byte for the race count, a 16-bit count for each of the 440 lists, and two 16-bit ids in
    // the filled one: 1 + 880 + 4 = 885.
    EXPECT_EQ(1u + 2 * 11 * 20 * 2 + 4, listBytes);
    w.Entry(0, {});                                  // id 0, never used
    // Header bits 0 to 10 tell which file slots are present, and the ids follow in slot order. 0x1
    // and 0x400 therefore put 100 in slot 0 and 110 in slot 10, and the slots between read as 0.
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
    // Three entries are loaded when the loop starts, so a count of 0 after the first case shows
    // that a failed parse drops the old tables as well as the new data.
    for (auto& k : cases) {
        EXPECT_EQ(k.ok, CompositeParseData(k.bytes.data(), (unsigned)k.bytes.size())) << k.what;
        CompositeDataGetEntries(&count);
        EXPECT_EQ(0u, count) << k.what << ": the tables stay empty";
    }

    for (const TestCompositeDataDamage& damage : TestCompositeDataDamaged()) {
        EXPECT_FALSE(CompositeParseData(damage.bytes.data(), (unsigned)damage.bytes.size())) << damage.what;
        CompositeDataGetEntries(&count);
        EXPECT_EQ(0u, count) << damage.what << ": the tables stay empty";
    }

    const std::vector<uint8_t> empty = TestCompositeDataEmpty();
    // One race whose 220 lists are each just a zero count, with no entries after them. This is
    // valid data, unlike an empty buffer.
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
    // The last entry's 4-byte file id lost two bytes. The failed load also discards the entries of
    // the successful load before it.
    EXPECT_FALSE(CompositeLoadData());
    CompositeDataGetEntries(&count);
    EXPECT_EQ(0u, count);
    EXPECT_FALSE(ArchiveFileExists(nullptr, COMPOSITE_DATA_FILE_ID, 0));
}

// Lookups: lists by race, profession and type with the fallback to the
// race of the profession's chapter; the header's type and profession.
TEST_F(QvCompositeData, LookupsAndTheRaceFallback) {
    const unsigned professionWarrior = 1, professionLate = 8, professionMid = 3;
    TestCompositeDataWriter w;
    w.races = 2;
    w.lists.resize(2 * 11 * 20);
    // Type 4 for the late profession exists only under race 1, so a query for race 0 can find it
    // only through the fallback.
    w.lists[(1 * 11 + professionLate) * 20 + 4] = {2};
    w.lists[(0 * 11 + professionWarrior) * 20 + 4] = {1, 2};
    w.Lists();
    w.Entry(0, {});
    w.Entry(4u << 22 | professionWarrior << 18 | 0x1, {100});
    w.Entry(15u << 22 | professionLate << 18 | 0x1, {200});
    ASSERT_TRUE(CompositeParseData(w.bytes.data(), (unsigned)w.bytes.size()));

    struct {
        unsigned type, race, profession;
        std::vector<uint16_t> ids;
    } cases[] = {
        {4, 0, professionWarrior, {1, 2}},
        {4, 0, professionLate, {2}},      // empty for race 0: race 1 (chapter 2)
        {4, 1, professionLate, {2}},
        {4, 0, professionMid, {}},        // chapter 0: race 0 again, empty
        {5, 0, professionWarrior, {}},
        {4, 2, professionWarrior, {}},    // past the races
        {4, 255, professionLate, {}},
    };
    // The fallback applies to an empty list of a valid race. Race 255 gets nothing for the late
    // profession although race 1 has a list, so a race number past the file's count ends the
    // lookup.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " race " << c.race << " profession " << c.profession);
        // Starts at a value no case expects, so a lookup that leaves the count unset is noticed.
        unsigned count = 99;
        const uint16_t* ids = CompositeDataGetFiles(c.type, c.race, c.profession, &count);
        ASSERT_EQ(c.ids.size(), count);
        EXPECT_EQ(c.ids.empty(), ids == nullptr);
        if (ids) {
            EXPECT_EQ(c.ids, std::vector<uint16_t>(ids, ids + count));
        }
    }

    EXPECT_EQ(4u, CompositeDataGetType(1));
    EXPECT_EQ(15u, CompositeDataGetType(2));
    // Type 20, one past the last real type, is the answer for id 0 and for an id past the three
    // entries.
    EXPECT_EQ(20u, CompositeDataGetType(0));
    EXPECT_EQ(20u, CompositeDataGetType(3));
    EXPECT_FALSE(CompositeIsItemComposite(1));
    EXPECT_TRUE(CompositeIsItemComposite(2));
    EXPECT_FALSE(CompositeIsItemComposite(3));
    EXPECT_TRUE(CompositeTestDataEntry(2, professionLate, 15));
    EXPECT_FALSE(CompositeTestDataEntry(2, professionWarrior, 15));
    EXPECT_FALSE(CompositeTestDataEntry(2, professionLate, 4));
    // Entry 0 has an all-zero header that would match profession 0 and type 0; id 0 is refused all
    // the same.
    EXPECT_FALSE(CompositeTestDataEntry(0, 0, 0));
    EXPECT_EQ(200u, CompositeDataGetEntry(2)->file[0]);

    // Caller faults assert and give empty answers.
    {
        AssertCapture asserts;
        unsigned count = 99;
        EXPECT_EQ(nullptr, CompositeDataGetFiles(4, 0, 11, &count));
        EXPECT_EQ(0u, count);
        EXPECT_EQ(nullptr, CompositeDataGetFiles(20, 0, 1, &count));
        // A bad id yields an entry of zeros, not null, so the result can be read directly. Id 0
        // asserts even though the table holds an entry there.
        EXPECT_EQ(0u, CompositeDataGetEntry(0)->header);
        EXPECT_EQ(0u, CompositeDataGetEntry(3)->file[0]);
        ASSERT_EQ(4u, asserts.count());
        // The order of the four calls matters: the last captured assertion belongs to id 3, which
        // is past the table.
        EXPECT_EQ("id < s_items.Count()", asserts.entries()[3].expression);
    }

    wchar_t path[4] = {L'x'};
    // Four characters are just enough for the path with its terminator; the same id with room for
    // three is refused below. An id with bit 31 set is refused too.
    EXPECT_TRUE(CompositeDataFilePath(200, path, 4));
    EXPECT_EQ(200u, ExtractArchiveFileId(path, nullptr));
    {
        AssertCapture asserts;
        EXPECT_FALSE(CompositeDataFilePath(0x80000000u | 200, path, 4));
        EXPECT_FALSE(CompositeDataFilePath(200, path, 3));
        EXPECT_EQ(2u, asserts.count());
    }
    // Covers the rest of the test: finding nothing in sparse data is a normal answer and must not
    // assert, unlike the caller faults above.
    AssertCapture asserts;

    // Every list empty (1 + 11 x 20 x 2 = 441 bytes): nothing found.
    const std::vector<uint8_t> empty = TestCompositeDataEmpty();
    ASSERT_TRUE(CompositeParseData(empty.data(), (unsigned)empty.size()));
    unsigned count = 99;
    // The late profession falls back to race 1, which this one-race file does not have, so the
    // fallback race has to be checked against the race count as well.
    EXPECT_EQ(nullptr, CompositeDataGetFiles(4, 0, professionLate, &count));
    EXPECT_EQ(0u, count);
    // No races at all: the fallback finds nothing either.
    const std::vector<uint8_t> noRaces = TestCompositeDataNoRaces();
    ASSERT_TRUE(CompositeParseData(noRaces.data(), (unsigned)noRaces.size()));
    EXPECT_EQ(nullptr, CompositeDataGetFiles(4, 0, professionLate, &count));
    EXPECT_EQ(0u, count);
    EXPECT_EQ(0u, asserts.count());
}

// Manifests: every composite's files (a texture by its reduced companion),
// and an item composite's files in full; development composites add none.
TEST_F(QvCompositeData, ManifestFiles) {
    TestCompositeDataWriter w;
    w.Lists();
    w.Entry(0, {});
    w.Entry(0x1 | 0x2 | 0x8, {100, 200, 300});
    w.Entry(15u << 22 | 0x20000 | 0x1, {400});                          // development item
    w.Entry(15u << 22 | 0x1 | 0x40 | 0x400, {500, 600, 700});            // item: files 0, 6, 10
    w.Entry(0x1 | 0x20, {0x80000000u | 800, 900});                      // reserved id: skipped
    ASSERT_TRUE(CompositeParseData(w.bytes.data(), (unsigned)w.bytes.size()));

    TArray<uint32_t> files;
    // Already in the array to show that collecting appends and keeps what the caller put there.
    files.Add(7);
    {
        TestLogLines log;
        CompositeCollectFiles(&files);
        EXPECT_TRUE(log.Saw(L"reserved id"));
    }
    // Slots 1, 3 and 6 are listed as id + 1, the reduced file (200 becomes 201), while slots 0, 5
    // and 10 keep their id. The reserved id drops only itself: 900 from the same entry is still
    // listed.
    EXPECT_EQ((std::vector<uint32_t>{7, 100, 201, 301, 500, 601, 700, 900}),
              std::vector<uint32_t>(files.begin(), files.end()));

    struct {
        const char* what;
        std::vector<uint32_t> ids;
        unsigned room;
        std::vector<uint32_t> files;
        const wchar_t* logged;
    } cases[] = {
        {"an item", {3}, 16, {500, 600, 700}, nullptr},
        {"a development item", {2}, 16, {}, nullptr},
        {"a body part, still collected", {1}, 16, {100, 200, 300}, L"Non-item composite 1"},
        {"ids outside the data", {0, 5, 3}, 16, {500, 600, 700}, L"not in the composite data"},
        {"more files than room", {3, 1}, 4, {500, 600, 700, 100}, L"rest dropped"},
    };
    // Here the ids stay as stored, 600 and not 601. An id outside the data is skipped and the next
    // one still handled; with room for 4, composite 3 takes three places and composite 1 adds only
    // its first file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestLogLines log;
        uint32_t out[16] = {};
        unsigned n = 0;
        CompositeCollectItemFiles((unsigned)c.ids.size(), c.ids.data(), out, c.room, &n);
        EXPECT_EQ(c.files, std::vector<uint32_t>(out, out + n));
        if (c.logged) {
            EXPECT_TRUE(log.Saw(c.logged));
        }
    }

    // Fewer than two entries: no composite to collect.
    const std::vector<uint8_t> empty = TestCompositeDataEmpty();
    ASSERT_TRUE(CompositeParseData(empty.data(), (unsigned)empty.size()));
    // Removes the earlier results, since collecting would not, so the count of 0 speaks for this
    // call alone.
    files.Clear();
    CompositeCollectFiles(&files);
    EXPECT_EQ(0u, files.Count());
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
    // Starts at 1 because entry 0 is the unused placeholder.
    for (unsigned id = 1; id < count; ++id) {
        const unsigned type = entries[id].header >> 22, profession = (entries[id].header >> 18) & 0xF;
        // Both values index the found table below. The header fields can hold more (type has 10
        // bits, profession 4), so a bad entry has to end the test before the increment.
        ASSERT_LT(type, 20u);
        ASSERT_LT(profession, 11u);
        ++found[profession][type];
    }
    unsigned offeredSomewhere = 0;
    for (unsigned profession = 1; profession < 11; ++profession) {
        SCOPED_TRACE(profession);
        unsigned want[20] = {};
        for (unsigned chapter = 0; chapter < CHAR_APPEARANCE_CHAPTERS; ++chapter) {
            // A chapter offers a profession if it has any hair colours for it, tested with sex 0.
            if (!ConstCharGetAppearanceCount(CHAR_APPEARANCE_HAIR_COLOR, chapter, profession, 0))
                continue;
            for (unsigned type = 1; type <= 6; ++type)
                ++want[type];
            for (unsigned sex = 0; sex < 2; ++sex) {
                // Sex 1 counts towards type 10 for faces and 12 for hair styles, sex 0 towards 11
                // and 13. Counts add up over the chapters, so a profession offered by two chapters
                // wants two of each type from 1 to 6.
                want[sex ? 10 : 11] += ConstCharGetAppearanceCount(CHAR_APPEARANCE_FACE, chapter, profession, sex);
                want[sex ? 12 : 13] +=
                    ConstCharGetAppearanceCount(CHAR_APPEARANCE_HAIR_STYLE, chapter, profession, sex);
            }
        }
        offeredSomewhere += want[1] != 0;
        EXPECT_GT(want[10], 0u) << "a profession offered nowhere";
        // Every type is compared, so an entry of a type that was never counted, such as 0 or 15,
        // fails against a wanted 0.
        for (unsigned type = 0; type < 20; ++type)
            EXPECT_EQ(want[type], found[profession][type]) << "type " << type;
    }
    // Professions 1 to 10 must each be offered by at least one chapter; otherwise wanted and found
    // could agree on zero for one of them.
    EXPECT_EQ(10u, offeredSomewhere);
}
