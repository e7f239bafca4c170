// The whole file client against a test file server on 127.0.0.2: a request
// waits for the server and the dependency table, is expanded into the file
// and its dependency, both arrive block-compressed, are checked and written,
// and the task finishes with event 35 to the context that asked; the
// counters agree at the end.
#include <gtest/gtest.h>

#include <string.h>
#include <map>
#include <string>
#include <vector>

#include "base/compress/cmpapi.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "engine/event/event.h"
#include "net/filecli/fcapi.h"
#include "net/filecli/fcarchive.h"
#include "tests/engine/event/eventtest.h"
#include "tests/net/filecli/fcsrvfixture.h"

namespace {

uint32_t ServerCrc(const std::vector<uint8_t>& data, unsigned fileId) {
    uint8_t id[4] = {(uint8_t)fileId, (uint8_t)(fileId >> 8), (uint8_t)(fileId >> 16), (uint8_t)(fileId >> 24)};
    return Crc32(Crc32(0, data.data(), (unsigned)data.size()), id, 4);
}

std::vector<uint8_t> Packed(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out(data.size());
    unsigned bytes = (unsigned)data.size();
    CmpCompress(out.data(), &bytes, data.data(), (unsigned)data.size(), nullptr, 0, 0);
    out.resize(bytes);
    return out;
}

std::vector<uint8_t> Text(unsigned seed, unsigned bytes) {
    std::string s;
    for (unsigned i = 0; s.size() < bytes; ++i)
        s += "record " + std::to_string(i % 23) + " of " + std::to_string(seed) + ";";
    return std::vector<uint8_t>(s.begin(), s.begin() + bytes);
}

std::vector<uint32_t> s_posted;

void OnPosted(const EventHdr& hdr, const void* data) {
    if (hdr.bytes < sizeof(EventPostedRecord) + 4)
        return;
    uint32_t id;
    memcpy(&id, (const uint8_t*)data + sizeof(EventPostedRecord), 4);
    s_posted.push_back(id);
}

class FileCliTest : public FcSrvFixture {
protected:
    void TearDown() override {
        if (m_cliStarted)
            FileCliStop();
        if (m_cliArchive)
            HandleClose(m_cliArchive);
        FcSrvFixture::TearDown();
    }
    void Serve(TestFileServer& srv, unsigned fileId, const std::vector<uint8_t>& data) {
        srv.AddFile(fileId, Packed(data), (uint32_t)data.size(), ServerCrc(data, fileId));
    }
    std::vector<uint8_t> Read(unsigned id, unsigned stream = 0) {
        unsigned error = 0;
        HFile file = FileOpenInArchive(m_cliArchive, id, stream, FILE_OPEN_READ, &error);
        if (!file)
            return {};
        unsigned bytes = 0;
        const uint8_t* data = (const uint8_t*)FileReadLock(file, &bytes);
        std::vector<uint8_t> result(data, data + (data ? bytes : 0));
        if (data)
            FileReadRelease(file, data);
        HandleClose(file);
        return result;
    }
    // Runs the clocks, the client's step and the file client's poll until
    // the task is done.
    bool RunUntilDone(EventTestContext& client, uint32_t task) {
        return RunUntil(client, [&] { return FileCliGetStatus(task) == FILECLI_STATE_DONE; });
    }
    template <class Cond>
    bool RunUntil(EventTestContext& client, Cond cond) {
        for (int i = 0; i < 400; ++i) {
            FakeTime::Run(5);
            FileCliPoll();
            m_stepMs += 16;
            client.Step(m_stepMs);
            if (cond())
                return true;
            TestSleepMs(2);
        }
        return false;
    }
    // Starts the client on a new archive in dir with srv as its server.
    void StartOn(TestFileServer& srv, TempDir& dir, const std::vector<uint32_t>& words) {
        std::vector<uint8_t> table;
        for (uint32_t w : words)
            for (int k = 0; k < 4; ++k)
                table.push_back((uint8_t)(w >> (8 * k)));
        srv.SetInfo(7, 0x1003, 0x5001);
        Serve(srv, 0x1003, table);
        Use(0, srv);
        unsigned error = 0;
        m_cliArchive = ArchiveOpen(dir.file(L"cli.dat").c_str(), FILE_OPEN_WRITE, &error, nullptr);
        ASSERT_NE(m_cliArchive, nullptr);
        FileCliStart(m_cliArchive, 0);
        m_cliStarted = true;
    }

    HArchive m_cliArchive = nullptr;
    bool m_cliStarted = false;
    unsigned m_stepMs = 1000;
};

TEST_F(FileCliTest, RequestFetchesTheFileAndItsDependency) {
    const unsigned DEP_FILE = 0x1003;
    std::vector<uint8_t> table = WordBytes({0, 0x2001, 0x2000, 0x2100, 0, 0x2101, 0x2100, 0});
    std::vector<uint8_t> a = Text(1, 5000), b = Text(2, 9000);
    // A stored table that does not load is logged, deleted and fetched
    // again, never the crash dialog.
    for (bool storedCorrupt : {false, true}) {
        SCOPED_TRACE(storedCorrupt);
        TempDir dir;
        TestFileServer srv(2, Ports());
        srv.SetInfo(7, DEP_FILE, 0x5001);
        Serve(srv, DEP_FILE, table);
        Serve(srv, 0x2001, a);
        Serve(srv, 0x2101, b);
        Use(0, srv);

        unsigned error = 0;
        m_cliArchive = ArchiveOpen(dir.file(L"cli.dat").c_str(), FILE_OPEN_WRITE, &error, nullptr);
        ASSERT_NE(m_cliArchive, nullptr);
        if (storedCorrupt) {
            HFile file = FileOpenInArchive(m_cliArchive, DEP_FILE, 0, FILE_OPEN_WRITE, &error);
            ASSERT_NE(file, nullptr);
            FileWrite(file, "\1\0\0\0\5\0\0\0", 8);
            HandleClose(file);
        }
        TestLogLines log;
        {
            EventTestContext client;
            s_posted.clear();
            EventSetHandler(EVENT_POSTED, OnPosted, 0);
            // Task ids go on from 0xFFFFFFFF to 1.
            PropSet(FILECLI_PROP_SLOT_TASK_ID, 0xFFFFFFFFu);
            FileCliStart(m_cliArchive, 0);
            m_cliStarted = true;

            uint32_t base = 0x2000;
            uint32_t task = FileCliRequest(&base, 1, 2 | FILECLI_REQUEST_POST_EVENT);
            EXPECT_EQ(task, 1u);
            ASSERT_TRUE(RunUntilDone(client, task));
            EXPECT_EQ(Read(0x2001), a);
            EXPECT_EQ(Read(0x2000), a);
            EXPECT_EQ(Read(0x2101), b);
            EXPECT_EQ(Read(0x2100), b);
            EXPECT_EQ(Read(FILECLI_BASE_DEPS), table);
            for (int i = 0; i < 5 && s_posted.empty(); ++i)
                client.Step(m_stepMs += 16);
            ASSERT_EQ(s_posted.size(), 1u);
            EXPECT_EQ(s_posted[0], task);
            EXPECT_EQ(log.Saw(L"File 0x1003:0x1001 corrupt (2)"), storedCorrupt);

            FileCliProgress progress;
            EXPECT_EQ(FileCliGetProgress(&progress), (unsigned)FILECLI_STATE_DONE);
            EXPECT_EQ(progress.downloadIndex, progress.totalFileCount);
            EXPECT_EQ(progress.bloatIndex, progress.totalFileCount);
            EXPECT_EQ(progress.waiting, 0u);

            // Asked again, the files are complete: done at once, without a
            // transfer.
            unsigned requests = srv.Count(T_REQUEST);
            uint32_t again = FileCliRequest(&base, 1, 2);
            EXPECT_TRUE(RunUntilDone(client, again));
            EXPECT_EQ(srv.Count(T_REQUEST), requests);
            FileCliStop();
            m_cliStarted = false;
        }
        HandleClose(m_cliArchive);
        m_cliArchive = nullptr;
    }
}

// Releasing the only task while 20 files are requested sends one cancel;
// the server's reply un-requests what it will not send, and whatever still
// arrives is taken, so the counters end in agreement.
TEST_F(FileCliTest, ReleaseCancelsOutstandingRequests) {
    const unsigned DEP_FILE = 0x1003;
    std::vector<uint32_t> words = {0};
    std::vector<uint32_t> bases;
    TestFileServer srv(2, Ports());
    for (unsigned i = 0; i < 20; ++i) {
        unsigned base = 0x3000 + i * 0x10;
        words.insert(words.end(), {base + 1, base, 0});
        bases.push_back(base);
        Serve(srv, base + 1, Text(100 + i, 2000));
    }
    std::vector<uint8_t> table;
    for (uint32_t w : words)
        for (int k = 0; k < 4; ++k)
            table.push_back((uint8_t)(w >> (8 * k)));
    srv.SetInfo(7, DEP_FILE, 0x5001);
    Serve(srv, DEP_FILE, table);
    Use(0, srv);
    TempDir dir;
    unsigned error = 0;
    m_cliArchive = ArchiveOpen(dir.file(L"cli.dat").c_str(), FILE_OPEN_WRITE, &error, nullptr);
    ASSERT_NE(m_cliArchive, nullptr);
    EventTestContext client;
    FileCliStart(m_cliArchive, 0);
    m_cliStarted = true;

    // The table first, then the stall keeps the 20 files outstanding.
    uint32_t first = bases[0];
    ASSERT_TRUE(RunUntilDone(client, FileCliRequest(&first, 1, 2)));
    srv.SetStall(true);
    unsigned before = srv.Count(T_REQUEST);
    uint32_t task = FileCliRequest(bases.data() + 1, 19, 1);
    ASSERT_TRUE(WaitUntil([&] { return srv.Count(T_REQUEST) >= before + 2; }));
    FileCliRelease(task);
    ASSERT_TRUE(WaitUntil([&] { return srv.Count(T_CANCEL) >= 1; }));
    EXPECT_EQ(srv.Count(T_CANCEL), 1u);
    srv.SetStall(false);
    FileCliProgress progress = {};
    bool done = false;
    for (int i = 0; i < 400 && !done; ++i) {
        FakeTime::Run(5);
        FileCliPoll();
        done = FileCliGetProgress(&progress) == FILECLI_STATE_DONE;
        TestSleepMs(2);
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(progress.downloadIndex, progress.totalFileCount);
    EXPECT_EQ(progress.bloatIndex, progress.totalFileCount);
    EXPECT_EQ(FileCliGetStatus(0), (unsigned)FILECLI_STATE_DONE);
}

// Two tasks of different priorities share half of their 70 files: files
// arrive faster than the archive writes them, the scans after each receipt
// and each write find the written ones, every shared file is requested
// once, and both tasks finish with every file stored.
TEST_F(FileCliTest, OverlappingTasksFinishWithEveryFileWritten) {
    const unsigned DEP_FILE = 0x1003, FILES = 70;
    std::vector<uint32_t> words = {0};
    std::vector<uint32_t> bases;
    std::vector<std::vector<uint8_t>> data;
    TestFileServer srv(2, Ports());
    for (unsigned i = 0; i < FILES; ++i) {
        unsigned base = 0x4000 + i * 0x10;
        words.insert(words.end(), {base + 1, base, 0});
        bases.push_back(base);
        data.push_back(Text(300 + i, 3000 + 50 * i));
        Serve(srv, base + 1, data.back());
    }
    std::vector<uint8_t> table;
    for (uint32_t w : words)
        for (int k = 0; k < 4; ++k)
            table.push_back((uint8_t)(w >> (8 * k)));
    srv.SetInfo(7, DEP_FILE, 0x5001);
    Serve(srv, DEP_FILE, table);
    Use(0, srv);
    TempDir dir;
    unsigned error = 0;
    m_cliArchive = ArchiveOpen(dir.file(L"cli.dat").c_str(), FILE_OPEN_WRITE, &error, nullptr);
    ASSERT_NE(m_cliArchive, nullptr);
    EventTestContext client;
    FileCliStart(m_cliArchive, 0);
    m_cliStarted = true;

    uint32_t first = bases[0];
    ASSERT_TRUE(RunUntilDone(client, FileCliRequest(&first, 1, 2)));
    srv.SetStall(true);
    uint32_t low = FileCliRequest(bases.data() + 35, FILES - 35, 1);
    uint32_t high = FileCliRequest(bases.data() + 1, 44, 2);
    srv.SetStall(false);
    ASSERT_TRUE(RunUntilDone(client, high));
    ASSERT_TRUE(RunUntilDone(client, low));
    for (unsigned i = 0; i < FILES; ++i)
        EXPECT_EQ(Read(bases[i]), data[i]) << i;
    FileCliProgress progress = {};
    EXPECT_EQ(FileCliGetProgress(&progress), (unsigned)FILECLI_STATE_DONE);
    EXPECT_EQ(progress.downloadIndex, progress.totalFileCount);
    EXPECT_EQ(progress.bloatIndex, progress.totalFileCount);
    std::map<uint32_t, unsigned> asked;
    for (const TestFilePacket& packet : srv.Packets())
        if (packet.type == T_REQUEST)
            for (unsigned k = 0; k + 8 <= packet.body.size(); k += 8)
                ++asked[packet.U32(k)];
    for (unsigned i = 0; i < FILES; ++i)
        EXPECT_EQ(asked[bases[i] + 1], 1u) << i;
}

// A dependency table that names one file id under two base ids: the task
// lists the file once, and finishes once it and the other file are written.
TEST_F(FileCliTest, AFileUnderTwoBaseIdsFinishesItsTask) {
    TestFileServer srv(2, Ports());
    TempDir dir;
    std::vector<uint8_t> a = Text(11, 6000), c = Text(12, 7000);
    Serve(srv, 0x2001, a);
    Serve(srv, 0x2021, c);
    EventTestContext client;
    ASSERT_NO_FATAL_FAILURE(StartOn(srv, dir, {0, 0x2001, 0x2000, 0, 0x2001, 0x2010, 0, 0x2021, 0x2020, 0}));
    uint32_t bases[3] = {0x2000, 0x2010, 0x2020};
    ASSERT_TRUE(RunUntilDone(client, FileCliRequest(bases, 3, 2)));
    EXPECT_EQ(Read(0x2000), a);
    EXPECT_EQ(Read(0x2021), c);
    FileCliProgress progress = {};
    EXPECT_EQ(FileCliGetProgress(&progress), (unsigned)FILECLI_STATE_DONE);
    EXPECT_EQ(progress.downloadIndex, progress.totalFileCount);
    EXPECT_EQ(progress.bloatIndex, progress.totalFileCount);
}

// Received files go through their check (decompression and CRC) on the
// receiving thread only when they will be written: one that arrives below
// the work level is parked as it came, packed, and written from its parked
// copy once the level falls.
TEST_F(FileCliTest, AFileBelowTheWorkLevelIsParkedPacked) {
    TestFileServer srv(2, Ports());
    TempDir dir;
    std::vector<uint8_t> a = Text(21, 9000);
    Serve(srv, 0x2001, a);
    EventTestContext client;
    ASSERT_NO_FATAL_FAILURE(StartOn(srv, dir, {0, 0x2001, 0x2000, 0}));
    FileCliSetMode(2);
    uint32_t base = 0x2000;
    uint32_t task = FileCliRequest(&base, 1, 1);
    ASSERT_TRUE(RunUntil(client, [&] { return Read(0x2001, FCARCHIVE_PARK_STREAM).size() > 12; }));
    std::vector<uint8_t> parked = Read(0x2001, FCARCHIVE_PARK_STREAM);
    uint32_t trailer[3];
    memcpy(trailer, parked.data() + parked.size() - 12, sizeof(trailer));
    EXPECT_EQ(trailer[0], ServerCrc(a, 0x2001));
    EXPECT_EQ(trailer[1], a.size());
    EXPECT_EQ(trailer[2], Packed(a).size());
    EXPECT_TRUE(Read(0x2001).empty());
    FileCliSetMode(1);
    ASSERT_TRUE(RunUntilDone(client, task));
    EXPECT_EQ(Read(0x2000), a);
}

} // namespace
