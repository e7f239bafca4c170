// File client dependency table: the file format and its load errors, the
// order of resolved files, and server data that would have stopped the
// client before: duplicate base ids, missing dependencies, cycles and
// malformed files all come back as error results with a log line, never as
// assertions.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "net/filecli/fcdep.h"
#include "tests/support/testsupport.h"

namespace {

// A table file: the 0 header, then each record (file id, base id, deps..., 0).
std::vector<uint32_t> Table(std::initializer_list<std::vector<uint32_t>> records) {
    std::vector<uint32_t> words{0};
    for (const std::vector<uint32_t>& r : records) {
        words.insert(words.end(), r.begin(), r.end());
        words.push_back(0);
    }
    return words;
}

unsigned Load(const std::vector<uint32_t>& words, unsigned bytes = ~0u) {
    return FcDepLoad(bytes == ~0u ? (unsigned)words.size() * 4 : bytes, words.data());
}

// Base ids of the resolved files, in order.
std::vector<uint32_t> Resolve(std::initializer_list<uint32_t> baseIds, bool alone = false,
                              bool* ok = nullptr) {
    TArray<FcDepPair> pairs;
    for (uint32_t b : baseIds)
        pairs.Add(FcDepPair{0, b});
    FcDepScratch* scratch = nullptr;
    bool result = FcDepResolve(&pairs, &scratch, alone);
    if (ok)
        *ok = result;
    FcDepFree(scratch);
    std::vector<uint32_t> out;
    for (const FcDepPair& p : pairs)
        out.push_back(p.baseId);
    return out;
}

unsigned TableCount() {
    TArray<FcDepPair> pairs;
    FcDepListAll(&pairs);
    return pairs.Count();
}

class FcDepTest : public ::testing::Test {
protected:
    void SetUp() override { FcDepClear(); }
    void TearDown() override { FcDepClear(); }
};

TEST_F(FcDepTest, LoadErrorsKeepTheRecordsBefore) {
    AssertCapture asserts;
    struct Case {
        const char* what;
        std::vector<uint32_t> words;
        unsigned bytes;              // ~0: all the words
        unsigned error;
        unsigned kept;
    } cases[] = {
        {"empty table", {0}, ~0u, FCDEP_OK, 0},
        {"record without dependencies", Table({{0x2001, 0x2000}}), ~0u, FCDEP_OK, 1},
        {"three bytes", {0}, 3, FCDEP_ERROR_SHORT, 0},
        {"under 8 bytes at a record", {0, 0x2001}, ~0u, FCDEP_ERROR_SHORT, 0},
        {"header not 0", {1, 0x2001, 0x2000, 0}, ~0u, FCDEP_ERROR_HEADER, 0},
        {"file id 0", Table({{0x2001, 0x2000}, {0, 0x2002}}), ~0u, FCDEP_ERROR_FILE_ID, 1},
        {"base id 0", Table({{0x2001, 0x2000}, {0x2003, 0}}), ~0u, FCDEP_ERROR_BASE_ID, 1},
        {"cut in a dependency list", {0, 0x2001, 0x2000, 0, 0x2003, 0x2002, 0x2000}, ~0u,
         FCDEP_ERROR_UNTERMINATED, 1},
        {"cut inside the final word", Table({{0x2001, 0x2000}, {0x2003, 0x2002, 0x2000}}), 26,
         FCDEP_ERROR_UNTERMINATED, 1},
        {"duplicate base id", Table({{0x2001, 0x2000}, {0x2005, 0x2000}, {0x2007, 0x2006}}), ~0u,
         FCDEP_ERROR_DUPLICATE, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FcDepClear();
        TestLogLines log;
        EXPECT_EQ(Load(c.words, c.bytes), c.error);
        EXPECT_EQ(TableCount(), c.kept);
        if (c.error) {
            EXPECT_TRUE(log.Saw(L"FcDep"));
        }
        if (c.error == FCDEP_ERROR_DUPLICATE) {
            EXPECT_TRUE(log.Saw(L"base id 0x2000 listed twice"));
        }
    }
    EXPECT_EQ(asserts.count(), 0u);
}

TEST_F(FcDepTest, ResolveOrdersDependenciesFirstEachOnce) {
    // A(0x2000) needs C; B(0x2100) needs C; D needs B and A; C needs E.
    ASSERT_EQ(Load(Table({{0x2001, 0x2000, 0x2200},
                          {0x2101, 0x2100, 0x2200},
                          {0x2201, 0x2200, 0x2300},
                          {0x2301, 0x2300},
                          {0x2401, 0x2400, 0x2100, 0x2000}})),
              FCDEP_OK);
    bool ok = false;
    EXPECT_EQ(Resolve({0x2000, 0x2100}, false, &ok), (std::vector<uint32_t>{0x2300, 0x2200, 0x2000, 0x2100}));
    EXPECT_TRUE(ok);
    // The last dependency is expanded first.
    EXPECT_EQ(Resolve({0x2400}), (std::vector<uint32_t>{0x2300, 0x2200, 0x2000, 0x2100, 0x2400}));
    // Alone: request order, each once; base ids the table lacks are dropped.
    EXPECT_EQ(Resolve({0x2400, 0x9999, 0x2000, 0x2400}, true), (std::vector<uint32_t>{0x2400, 0x2000}));
    EXPECT_EQ(Resolve({0x9999}), std::vector<uint32_t>{});

    // The file ids come along, and one scratch serves several resolves.
    TArray<FcDepPair> pairs;
    pairs.Add(FcDepPair{0, 0x2200});
    FcDepScratch* scratch = nullptr;
    EXPECT_TRUE(FcDepResolve(&pairs, &scratch, false));
    ASSERT_EQ(pairs.Count(), 2u);
    EXPECT_EQ(pairs[0].fileId, 0x2301u);
    EXPECT_EQ(pairs[1].fileId, 0x2201u);
    pairs.Clear();
    pairs.Add(FcDepPair{0, 0x2300});
    EXPECT_TRUE(FcDepResolve(&pairs, &scratch, false));
    EXPECT_EQ(pairs.Count(), 1u);
    FcDepFree(scratch);
    FcDepFree(nullptr);
}

TEST_F(FcDepTest, MissingDependenciesAndCyclesAreCutAndLogged) {
    AssertCapture asserts;
    ASSERT_EQ(Load(Table({{0x2001, 0x2000, 0x5000, 0x2100},   // 0x5000 is not in the table
                          {0x2101, 0x2100},
                          {0x3001, 0x3000, 0x3100},           // 0x3000 -> 0x3100 -> 0x3200 -> 0x3000
                          {0x3101, 0x3100, 0x3200},
                          {0x3201, 0x3200, 0x3000},
                          {0x4001, 0x4000, 0x4000}})),        // needs itself
              FCDEP_OK);
    struct Case {
        uint32_t request;
        std::vector<uint32_t> result;
        const wchar_t* logged;
    } cases[] = {
        {0x2000, {0x2100, 0x2000}, L"FcDep (0x5000, 0x2001:0x2000)"},
        {0x3000, {0x3200, 0x3100, 0x3000}, L"dependency cycle, 0x3201:0x3200 needs 0x3000"},
        {0x3100, {0x3000, 0x3200, 0x3100}, L"dependency cycle, 0x3001:0x3000 needs 0x3100"},
        {0x4000, {0x4000}, L"dependency cycle, 0x4001:0x4000 needs 0x4000"},
    };
    for (const Case& c : cases) {
        TestLogLines log;
        bool ok = true;
        EXPECT_EQ(Resolve({c.request}, false, &ok), c.result) << std::hex << c.request;
        EXPECT_FALSE(ok);
        EXPECT_TRUE(log.Saw(c.logged)) << std::hex << c.request;
    }
    // The cut leaves no state behind: a later resolve of a sound part is clean.
    bool ok = false;
    EXPECT_EQ(Resolve({0x2100}, false, &ok), std::vector<uint32_t>{0x2100});
    EXPECT_TRUE(ok);
    EXPECT_EQ(asserts.count(), 0u);
}

TEST_F(FcDepTest, ReadPairsLeavesTheTableAlone) {
    AssertCapture asserts;
    std::vector<uint32_t> good = Table({{0x2001, 0x2000, 0x2100}, {0x2101, 0x2100}});
    TArray<FcDepPair> pairs;
    EXPECT_EQ(FcDepReadPairs((unsigned)good.size() * 4, good.data(), &pairs), FCDEP_OK);
    ASSERT_EQ(pairs.Count(), 2u);
    EXPECT_EQ(pairs[0].fileId, 0x2001u);
    EXPECT_EQ(pairs[0].baseId, 0x2000u);
    EXPECT_EQ(pairs[1].baseId, 0x2100u);
    EXPECT_EQ(TableCount(), 0u);

    // A malformed file is an error result and a log line.
    TestLogLines log;
    std::vector<uint32_t> cut = {0, 0x2001, 0x2000, 0x2100};
    pairs.Clear();
    EXPECT_EQ(FcDepReadPairs((unsigned)cut.size() * 4, cut.data(), &pairs), FCDEP_ERROR_UNTERMINATED);
    EXPECT_TRUE(log.Saw(L"FcDep2: malformed dependency table (251)"));
    EXPECT_EQ(asserts.count(), 0u);

    // Load order is list order.
    ASSERT_EQ(Load(Table({{0x2301, 0x2300}, {0x2001, 0x2000}})), FCDEP_OK);
    pairs.Clear();
    FcDepListAll(&pairs);
    ASSERT_EQ(pairs.Count(), 2u);
    EXPECT_EQ(pairs[0].baseId, 0x2300u);
    EXPECT_EQ(pairs[1].baseId, 0x2000u);
}

} // namespace
