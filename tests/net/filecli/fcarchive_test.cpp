// File client archive layer on a real archive in a temporary folder: a
// received file is decompressed, checked and written under its file id with
// its base id linked; bad data (a wrong CRC, data that does not decompress,
// a CRC made for another file id, a bad parked trailer) never reaches the
// archive and leaves the record waiting for a new download; older versions
// become saved ids and the delta base of the update; data parked below the
// work level survives a stop and is taken up in the next run.
#include <gtest/gtest.h>

#include <windows.h>
#include <string>
#include <vector>

#include "base/compress/cmpapi.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/exe/exefile.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "net/filecli/fcarchive.h"
#include "net/filecli/fcdep.h"
#include "tests/engine/event/eventtest.h"
#include "tests/support/testsupport.h"

namespace {

const unsigned SAVED = FCARCHIVE_SAVED_ID;

std::string Content(unsigned seed, unsigned bytes = 3000) {
    std::string s;
    for (unsigned i = 0; s.size() < bytes; ++i)
        s += "line " + std::to_string(i % 37) + " of file " + std::to_string(seed) + "\n";
    s.resize(bytes);
    return s;
}

// The CRC a server sends: CRC-32 of the data followed by the file id.
uint32_t ServerCrc(const std::string& data, unsigned fileId) {
    uint8_t id[4] = {(uint8_t)fileId, (uint8_t)(fileId >> 8), (uint8_t)(fileId >> 16), (uint8_t)(fileId >> 24)};
    return Crc32(Crc32(0, data.data(), (unsigned)data.size()), id, 4);
}

class FcArcTest : public ::testing::Test {
protected:
    void SetUp() override {
        FcDepClear();
        Open();
    }
    void TearDown() override {
        FcArchiveSetMode(1, false);     // a test's level must not outlive it
        Close();
        FcDepClear();
    }
    void Open() {
        unsigned error = 0;
        m_archive = ArchiveOpen(m_dir.file(L"fc.dat").c_str(), FILE_OPEN_WRITE, &error, nullptr);
        ASSERT_NE(m_archive, nullptr);
        FcArchiveStart(m_archive);
        FcArchiveSetMode(1, false);
    }
    void Close() {
        if (!m_archive)
            return;
        FcArchiveStop();
        HandleClose(m_archive);
        m_archive = nullptr;
    }
    CArchive* Arc() { return (CArchive*)FileGetArchive(m_archive); }

    void Write(unsigned id, const std::string& data, unsigned stream = 0) {
        unsigned error = 0;
        HFile file = FileOpenInArchive(m_archive, id, stream, FILE_OPEN_WRITE, &error);
        ASSERT_NE(file, nullptr);
        FileWrite(file, data.data(), (unsigned)data.size());
        HandleClose(file);
    }
    std::string Read(unsigned id, unsigned stream = 0) {
        unsigned error = 0;
        HFile file = FileOpenInArchive(m_archive, id, stream, FILE_OPEN_READ, &error);
        if (!file)
            return "<missing>";
        unsigned bytes = 0;
        const void* data = FileReadLock(file, &bytes);
        std::string result = data ? std::string((const char*)data, bytes) : "<null>";
        if (data)
            FileReadRelease(file, data);
        HandleClose(file);
        return result;
    }
    // Queries a file at priority 2; returns the proposed delta base.
    unsigned Query(unsigned fileId, unsigned baseId, unsigned priority = 2, bool* onHand = nullptr) {
        FcDepScratch* scratch = nullptr;
        unsigned delta = ~0u;
        bool held = false;
        EXPECT_FALSE(FcArchiveQuery(&scratch, priority, fileId, baseId, &delta, &held));
        FcDepFree(scratch);
        if (onHand)
            *onHand = held;
        return delta;
    }
    bool Complete(unsigned fileId, unsigned baseId) {
        FcDepScratch* scratch = nullptr;
        unsigned delta;
        bool held;
        bool complete = FcArchiveQuery(&scratch, 2, fileId, baseId, &delta, &held);
        FcDepFree(scratch);
        return complete;
    }
    // Sends data compressed (against old when given), with the server's CRC
    // unless crc is given.
    void Submit(unsigned fileId, const std::string& data, const std::string* old = nullptr,
                unsigned deltaBase = 0, const uint32_t* crc = nullptr) {
        std::vector<uint8_t> packed(data.size());
        unsigned bytes = (unsigned)data.size();
        CmpCompress(packed.data(), &bytes, data.data(), (unsigned)data.size(), old ? old->data() : nullptr,
                    old ? (unsigned)old->size() : 0, 0);
        SubmitRaw(fileId, std::string((const char*)packed.data(), bytes), (unsigned)data.size(),
                  crc ? *crc : ServerCrc(data, fileId), deltaBase);
    }
    void SubmitRaw(unsigned fileId, const std::string& packed, unsigned outputBytes, uint32_t crc,
                   unsigned deltaBase = 0) {
        void* block = ALLOCCOPY(packed.data(), packed.size(), 0);
        FcArchiveSubmit(fileId, deltaBase, crc, outputBytes, (unsigned)packed.size(), block);
    }
    // Runs background passes until the record of fileId is gone or nothing
    // moves any more.
    void Pump(unsigned fileId) {
        DWORD start = GetTickCount();
        while (FcArchiveIsPending(fileId) && GetTickCount() - start < 3000) {
            unsigned result = FcArchiveWork(FCARCHIVE_THREAD_BG, false);
            if (!(result & (FCARCHIVE_WORK_MORE | FCARCHIVE_WORK_BUSY)) && GetTickCount() - start > 300)
                break;
            TestSleepMs(1);
        }
    }

    TempDir m_dir;
    HArchive m_archive = nullptr;
};

TEST_F(FcArcTest, ReceivedFileIsWrittenAndLinked) {
    std::string data = Content(1);
    EXPECT_EQ(Query(0x2001, 0x2000), 0u);
    EXPECT_TRUE(FcArchiveIsPending(0x2001));
    Submit(0x2001, data);
    Pump(0x2001);
    EXPECT_FALSE(FcArchiveIsPending(0x2001));
    EXPECT_EQ(Read(0x2001), data);
    EXPECT_EQ(Read(0x2000), data);
    EXPECT_TRUE(Complete(0x2001, 0x2000));
    // A file sent again when nobody waits for it is dropped.
    TestLogLines log;
    Submit(0x2001, data);
    EXPECT_TRUE(log.Saw(L"file 0x2001 not expected"));
}

// A file is compressed once, by the server: what it sent is stored as the
// archive's compressed form (through the receiving thread's check or the
// record's own step), the same size as the archive's own compression of
// the data; data that does not compress is stored plain.  Either way the
// stream reads back as the data.
TEST_F(FcArcTest, ReceivedFormIsStoredAsTheCompressedForm) {
    std::string noise(5000, '\0');
    uint32_t x = 7;
    for (char& c : noise) {
        x = x * 1103515245u + 12345u;
        c = (char)(x >> 24);
    }
    struct {
        const char* name;
        std::string data;
        bool checked;               // decompressed by FcArchiveCheck before the submit
    } cases[] = {
        {"text, step", Content(21, 20000), false},
        {"text, check", Content(22, 20000), true},
        {"noise, step", noise, false},
        {"noise, check", noise, true},
    };
    unsigned fileId = 0x6001;
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        Query(fileId, fileId - 1);
        std::vector<uint8_t> packed(k.data.size());
        unsigned bytes = (unsigned)k.data.size();
        CmpCompress(packed.data(), &bytes, k.data.data(), (unsigned)k.data.size(), nullptr, 0, 0);
        uint32_t crc = ServerCrc(k.data, fileId);
        unsigned outputBytes = (unsigned)k.data.size();
        void* block = ALLOCCOPY(packed.data(), bytes, 0);
        if (k.checked) {
            void* received = nullptr;
            ASSERT_TRUE(FcArchiveCheck(fileId, crc, outputBytes, bytes, &block, &received));
            ASSERT_NE(received, nullptr);
            FcArchiveSubmit(fileId, 0, crc, outputBytes, 0, block, received, bytes);
        } else {
            FcArchiveSubmit(fileId, 0, crc, outputBytes, bytes, block);
        }
        Pump(fileId);
        EXPECT_EQ(Read(fileId), k.data);
        Write(fileId + 0x1000, k.data);
        unsigned weight = 0, ownWeight = 0;
        TArray<ArchiveFileRecord> files;
        ArchiveListFiles(Arc(), &files);
        for (const ArchiveFileRecord& file : files) {
            if (file.stream == 0 && file.highestId == fileId)
                weight = file.weight;
            if (file.stream == 0 && file.highestId == fileId + 0x1000)
                ownWeight = file.weight;
        }
        EXPECT_NE(weight, 0u);
        EXPECT_EQ(weight, ownWeight);
        fileId += 2;
    }
}

TEST_F(FcArcTest, BadDataNeverReachesTheArchive) {
    AssertCapture asserts;
    std::string data = Content(2);
    uint32_t wrongCrc = ServerCrc(data, 0x2001) ^ 1;
    uint32_t otherId = ServerCrc(data, 0x2002);
    std::string garbage(700, '\xff');
    struct Case {
        const char* what;
        int kind;              // 0 wrong CRC, 1 CRC of another id, 2 undecodable
        const wchar_t* logged;
    } cases[] = {
        {"wrong CRC", 0, L"failed its CRC"},
        {"CRC of another file id", 1, L"failed its CRC"},
        {"undecodable data", 2, L"FcArchive: file 0x2001:0x2000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestLogLines log;
        Query(0x2001, 0x2000);
        if (c.kind == 0)
            Submit(0x2001, data, nullptr, 0, &wrongCrc);
        else if (c.kind == 1)
            Submit(0x2001, data, nullptr, 0, &otherId);
        else
            SubmitRaw(0x2001, garbage, (unsigned)data.size(), ServerCrc(data, 0x2001));
        EXPECT_TRUE(WaitUntil([&] {
            FcArchiveWork(FCARCHIVE_THREAD_BG, false);
            return log.Saw(c.logged);
        }));
        EXPECT_EQ(Read(0x2001), "<missing>");
        EXPECT_EQ(Read(0x2000), "<missing>");
        // The record waits for the file again, and a sound copy goes through.
        bool onHand = true;
        Query(0x2001, 0x2000, 2, &onHand);
        EXPECT_FALSE(onHand);
        Submit(0x2001, data);
        Pump(0x2001);
        EXPECT_EQ(Read(0x2001), data);
        ArchiveDeleteFile(Arc(), 0x2001);
        ArchiveDeleteFile(Arc(), 0x2000);
    }
    EXPECT_EQ(asserts.count(), 0u);
}

TEST_F(FcArcTest, OlderVersionBecomesTheDeltaBase) {
    std::string v5 = Content(5), v7 = Content(5, 3100) + "seven", v9 = Content(9);
    // Version 5 current: it becomes saved ids and the delta base.
    Write(0x2005, v5);
    ASSERT_TRUE(ArchiveLinkFile(Arc(), 0x2000, 0x2005));
    EXPECT_EQ(Query(0x2007, 0x2000), 0x2005u);
    EXPECT_EQ(Read(0x2005), "<missing>");
    EXPECT_EQ(Read(0x2000), "<missing>");
    EXPECT_EQ(Read(0x2005 | SAVED), v5);
    Submit(0x2007, v7, &v5, 0x2005);
    Pump(0x2007);
    EXPECT_EQ(Read(0x2007), v7);
    EXPECT_EQ(Read(0x2000), v7);
    EXPECT_EQ(Read(0x2005 | SAVED), "<missing>");
    EXPECT_EQ(Read(0x2000 | SAVED), "<missing>");
    EXPECT_TRUE(Complete(0x2007, 0x2000));

    // A delta against the wrong base fails its check and is not written
    // (this record then waits, holding back the ones behind it).
    TestLogLines log;
    Write(0x4005, v5);
    ASSERT_TRUE(ArchiveLinkFile(Arc(), 0x4000, 0x4005));
    EXPECT_EQ(Query(0x4007, 0x4000), 0x4005u);
    Submit(0x4007, v7, &v7, 0x4005);   // coded against data the client lacks
    // The base is read by the archive's workers: work until the check ran.
    EXPECT_TRUE(WaitUntil([&] {
        FcArchiveWork(FCARCHIVE_THREAD_BG, false);
        return log.Saw(L"FcArchive: file 0x4007:0x4000");
    }));
    EXPECT_EQ(Read(0x4007), "<missing>");

    // A newer version than wanted goes.
    Write(0x3009, v9);
    ASSERT_TRUE(ArchiveLinkFile(Arc(), 0x3000, 0x3009));
    Query(0x3007, 0x3000);
    EXPECT_EQ(Read(0x3009), "<missing>");
    EXPECT_EQ(Read(0x3009 | SAVED), "<missing>");
}

TEST_F(FcArcTest, ParkedDataSurvivesARestartAndIsChecked) {
    std::string data = Content(3);
    FcArchiveSetMode(2, false);
    Query(0x2001, 0x2000, 0);
    Submit(0x2001, data);
    EXPECT_NE(Read(0x2001, FCARCHIVE_PARK_STREAM), "<missing>");
    EXPECT_EQ(Read(0x2001), "<missing>");

    // Data held in memory at stop is parked too (a file still awaited in
    // front of it holds it back from the timer).
    Query(0x2051, 0x2050, 2);
    Query(0x2101, 0x2100, 2);
    Submit(0x2101, Content(4));
    Close();
    Open();
    bool onHand = false;
    Query(0x2001, 0x2000, 0, &onHand);
    EXPECT_TRUE(onHand);
    Query(0x2101, 0x2100, 2, &onHand);
    EXPECT_TRUE(onHand);
    // Priority 0 stays parked below any work level until a query raises it.
    Query(0x2001, 0x2000, 1);
    Pump(0x2001);
    Pump(0x2101);
    EXPECT_EQ(Read(0x2001), data);
    EXPECT_EQ(Read(0x2000), data);
    EXPECT_EQ(Read(0x2101), Content(4));
    EXPECT_EQ(Read(0x2001, FCARCHIVE_PARK_STREAM), "<missing>");

    // Bad trailers: too short, counting more than precedes them, a
    // decompressed copy whose CRC does not match.
    AssertCapture asserts;
    for (unsigned k = 0; k < 3; ++k) {
        unsigned fileId = 0x3001 + k * 0x100, baseId = 0x3000 + k * 0x100;
        std::string parked;
        if (k == 0) {
            parked = std::string(10, 'x');
        } else if (k == 1) {
            uint32_t trailer[3] = {0, 5000, 4000};
            parked = std::string(16, 'x') + std::string((const char*)trailer, 12);
        } else {
            std::string plain = Content(6, 40);
            uint32_t trailer[3] = {ServerCrc(plain, fileId) ^ 0x100, (uint32_t)plain.size(), 0};
            parked = plain + std::string((const char*)trailer, 12);
        }
        SCOPED_TRACE(k);
        TestLogLines log;
        Write(fileId, parked, FCARCHIVE_PARK_STREAM);
        Query(fileId, baseId, 2, &onHand);
        EXPECT_TRUE(onHand);
        EXPECT_TRUE(WaitUntil([&] {
            FcArchiveWork(FCARCHIVE_THREAD_BG, false);
            return log.Saw(L"has bad parked data");
        }));
        EXPECT_EQ(Read(fileId, FCARCHIVE_PARK_STREAM), "<missing>");
        EXPECT_EQ(Read(fileId), "<missing>");
        Query(fileId, baseId, 2, &onHand);
        EXPECT_FALSE(onHand);
        // The new download goes through (and no longer holds back the next).
        Submit(fileId, Content(k));
        Pump(fileId);
        EXPECT_EQ(Read(fileId), Content(k));
    }
    EXPECT_EQ(asserts.count(), 0u);
}

// Rewinding drops every record to priority 0 (parked, not expanded, at any
// work level); a later query raises the file and what it depends on again.
TEST_F(FcArcTest, RewindAndRaiseWithDependencies) {
    std::vector<uint32_t> table = {0, 0x2001, 0x2000, 0x2200, 0, 0x2201, 0x2200, 0, 0x2101, 0x2100, 0};
    ASSERT_EQ(FcDepLoad((unsigned)table.size() * 4, table.data()), FCDEP_OK);
    Query(0x2201, 0x2200, 1);
    Query(0x2001, 0x2000, 1);
    Query(0x2101, 0x2100, 1);
    FcArchiveRewind();
    Submit(0x2201, Content(22));
    Submit(0x2101, Content(21));
    EXPECT_NE(Read(0x2201, FCARCHIVE_PARK_STREAM), "<missing>");
    EXPECT_NE(Read(0x2101, FCARCHIVE_PARK_STREAM), "<missing>");
    // Asking for 0x2000 again raises it and its dependency 0x2200.
    Query(0x2001, 0x2000, 2);
    Pump(0x2201);
    EXPECT_EQ(Read(0x2201), Content(22));
    EXPECT_EQ(Read(0x2200), Content(22));
    // 0x2100 stays parked.
    for (int i = 0; i < 10; ++i) {
        FcArchiveWork(FCARCHIVE_THREAD_BG, false);
        TestSleepMs(1);
    }
    EXPECT_EQ(Read(0x2101), "<missing>");
    EXPECT_NE(Read(0x2101, FCARCHIVE_PARK_STREAM), "<missing>");
}

// Once the table is known, files whose base id the table names with another
// file id become saved ids; current files and the client's own ids stay.
TEST_F(FcArcTest, CleanupTurnsOutdatedVersionsIntoSavedIds) {
    Write(0x2005, Content(5));
    ASSERT_TRUE(ArchiveLinkFile(Arc(), 0x2000, 0x2005));
    Write(0x2101, Content(21));
    ASSERT_TRUE(ArchiveLinkFile(Arc(), 0x2100, 0x2101));
    Write(1, "profile");
    std::vector<uint32_t> table = {0, 0x2007, 0x2000, 0, 0x2101, 0x2100, 0, 0x1006, 1, 0};
    ASSERT_EQ(FcDepLoad((unsigned)table.size() * 4, table.data()), FCDEP_OK);
    FcArchiveCleanup();
    EXPECT_EQ(Read(0x2005), "<missing>");
    EXPECT_EQ(Read(0x2000), "<missing>");
    EXPECT_EQ(Read(0x2005 | SAVED), Content(5));
    EXPECT_EQ(Read(0x2000 | SAVED), Content(5));
    EXPECT_EQ(Read(0x2101), Content(21));
    EXPECT_EQ(Read(0x2100), Content(21));
    EXPECT_EQ(Read(1), "profile");
    // The saved version is the delta base of the wanted one.
    EXPECT_EQ(Query(0x2007, 0x2000), 0x2005u);
}

// The client context's quit (event 6) ends its part: records met later are
// parked, and the layer stops without a leftover context.
TEST_F(FcArcTest, ClientQuitForgetsTheClientContext) {
    {
        EventTestContext client;
        FcArchiveSetClientContext();
        EXPECT_TRUE(FcArchiveHasClientContext());
        EventContextPostQuit();
        client.Step(1016);
        client.Step(1032);
    }
    EXPECT_FALSE(FcArchiveHasClientContext());
    // The background list goes on without it.
    Query(0x2001, 0x2000);
    Submit(0x2001, Content(1));
    Pump(0x2001);
    EXPECT_EQ(Read(0x2001), Content(1));
}

// A new dependency table sent as a delta against the old one: base ids the
// new table no longer lists leave the archive with their saved ids; once
// written, the table loads and the clean-up saves what it outdates.
TEST_F(FcArcTest, NewDependencyTableLoadsAndDropsRemovedFiles) {
    auto bytes = [](const std::vector<uint32_t>& words) {
        return std::string((const char*)words.data(), words.size() * 4);
    };
    std::string oldTable = bytes({0, 0x2001, 0x2000, 0, 0x2101, 0x2100, 0x2000, 0});
    std::string newTable = bytes({0, 0x2003, 0x2000, 0, 0x2201, 0x2200, 0x2000, 0});
    Write(0x10005, oldTable);
    ASSERT_TRUE(ArchiveLinkFile(Arc(), FILECLI_BASE_DEPS, 0x10005));
    Write(0x2001, Content(1));
    ASSERT_TRUE(ArchiveLinkFile(Arc(), 0x2000, 0x2001));
    Write(0x2101, Content(21));
    ASSERT_TRUE(ArchiveLinkFile(Arc(), 0x2100, 0x2101));
    ASSERT_TRUE(ArchiveLinkFile(Arc(), 0x2100 | SAVED, 0x2101));

    EXPECT_EQ(Query(0x10007, FILECLI_BASE_DEPS), 0x10005u);
    Submit(0x10007, newTable, &oldTable, 0x10005);
    Pump(0x10007);
    EXPECT_EQ(Read(0x10007), newTable);
    EXPECT_EQ(Read(FILECLI_BASE_DEPS), newTable);
    // 0x2100 is gone with its saved id; 0x2000 is outdated by 0x2003.
    EXPECT_EQ(Read(0x2101), "<missing>");
    EXPECT_EQ(Read(0x2100), "<missing>");
    EXPECT_EQ(Read(0x2100 | SAVED), "<missing>");
    EXPECT_EQ(Read(0x2000), "<missing>");
    EXPECT_EQ(Read(0x2001 | SAVED), Content(1));
    TArray<FcDepPair> pairs;
    FcDepListAll(&pairs);
    ASSERT_EQ(pairs.Count(), 2u);
    EXPECT_EQ(pairs[0].fileId, 0x2003u);
    EXPECT_EQ(pairs[1].baseId, 0x2200u);
}

} // namespace
