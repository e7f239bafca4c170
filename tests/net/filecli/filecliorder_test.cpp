// Lock order under load: four threads, each in a property context of its
// own, request and release overlapping base ids (with dependencies) while
// the socket thread delivers files, the timers run the archive layer and
// the dependency load, and the test thread polls.  Every file client lock
// checks its rank on each acquisition, so one out-of-order take fails the
// run even when it does not deadlock; at the end every file is present with
// its bytes and the counters agree, with one well-behaved server and with
// three faulty ones.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/compress/cmpapi.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/prop.h"
#include "net/filecli/fcapi.h"
#include "tests/engine/event/eventtest.h"
#include "tests/net/filecli/fcsrvfixture.h"

namespace {

std::vector<uint8_t> OrderContent(unsigned seed) {
    std::string s;
    for (unsigned i = 0; s.size() < 1500 + seed * 37; ++i)
        s += "chunk " + std::to_string(i % 19) + " of " + std::to_string(seed) + "|";
    return std::vector<uint8_t>(s.begin(), s.end());
}

void Serve(TestFileServer& srv, unsigned fileId, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> packed(data.size());
    unsigned bytes = (unsigned)data.size();
    CmpCompress(packed.data(), &bytes, data.data(), (unsigned)data.size(), nullptr, 0, 0);
    packed.resize(bytes);
    uint8_t id[4] = {(uint8_t)fileId, (uint8_t)(fileId >> 8), (uint8_t)(fileId >> 16), (uint8_t)(fileId >> 24)};
    srv.AddFile(fileId, packed, (uint32_t)data.size(),
                Crc32(Crc32(0, data.data(), (unsigned)data.size()), id, 4));
}

class FileCliLockOrder : public FcSrvFixture {
protected:
    static constexpr unsigned FILES = 40, DEP_FILE = 0x1003;

    // Every server holds the files and the table.  File i (base 0x4000 +
    // 16 i) needs files i-1 and i/2.
    void Fill(TestFileServer& srv) {
        std::vector<uint32_t> words = {0};
        for (unsigned i = 0; i < FILES; ++i) {
            unsigned base = 0x4000 + i * 16;
            words.insert(words.end(), {base + 1, base});
            if (i)
                words.insert(words.end(), {base - 16, 0x4000 + (i / 2) * 16});
            words.push_back(0);
            Serve(srv, base + 1, OrderContent(i));
        }
        std::vector<uint8_t> table;
        for (uint32_t w : words)
            for (int k = 0; k < 4; ++k)
                table.push_back((uint8_t)(w >> (8 * k)));
        srv.SetInfo(7, DEP_FILE, 0x5001);
        Serve(srv, DEP_FILE, table);
    }

    // Four threads, each in a context of its own, request and release
    // overlapping base ids while the test thread steps the clock, the client
    // (by clockMs a turn) and fault (called with the loop's count); then the test's own context
    // asks for everything.  Ends with every file checked byte for byte.
    void Run(const std::function<void(unsigned)>& fault, unsigned clockMs = 5) {
        TempDir dir;
        unsigned error = 0;
        HArchive archive = ArchiveOpen(dir.file(L"cli.dat").c_str(), FILE_OPEN_WRITE, &error, nullptr);
        ASSERT_NE(archive, nullptr);
        {
            EventTestContext client;
            FileCliStart(archive, 0);
            std::atomic<unsigned> running{4};
            std::vector<std::thread> threads;
            for (unsigned t = 0; t < 4; ++t) {
                threads.emplace_back([t, &running] {
                    PropContext* prop = PropContextCreate(0);
                    PropContextSet(prop);
                    uint32_t seed = 12345 + t;
                    for (unsigned round = 0; round < 12; ++round) {
                        uint32_t bases[4];
                        for (uint32_t& b : bases) {
                            seed = seed * 1103515245 + 12345;
                            b = 0x4000 + ((seed >> 16) % FILES) * 16;
                        }
                        uint32_t id = FileCliRequest(bases, 4, round % 3);
                        if ((round + t) % 3 == 0) {
                            FileCliRelease(id);
                        } else {
                            for (int i = 0; i < 2000 && FileCliGetStatus(id) != FILECLI_STATE_DONE; ++i)
                                TestSleepMs(2);
                        }
                    }
                    PropContextDestroy(prop);
                    --running;
                });
            }
            // The clock moves for as long as a thread still waits, under a
            // deadline of real time (generous: a loaded machine is slow).
            unsigned stepMs = 1000, loop = 0;
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
            while (running && std::chrono::steady_clock::now() < deadline) {
                fault(loop++);
                FakeTime::Run(clockMs);
                FileCliPoll();
                client.Step(stepMs += 16);
                TestSleepMs(1);
            }
            for (std::thread& th : threads)
                th.join();
            // Everything, from the test's own context.
            std::vector<uint32_t> all;
            for (unsigned i = 0; i < FILES; ++i)
                all.push_back(0x4000 + i * 16);
            uint32_t task = FileCliRequest(all.data(), FILES, 2);
            bool done = false;
            while (!done && std::chrono::steady_clock::now() < deadline) {
                fault(loop++);
                FakeTime::Run(clockMs);
                FileCliPoll();
                client.Step(stepMs += 16);
                done = FileCliGetStatus(task) == FILECLI_STATE_DONE;
                TestSleepMs(1);
            }
            EXPECT_TRUE(done);
            FileCliProgress progress = {};
            for (int i = 0; i < 500 && FileCliGetProgress(&progress) != FILECLI_STATE_DONE; ++i) {
                FakeTime::Run(5);
                TestSleepMs(1);
            }
            EXPECT_EQ(progress.downloadIndex, progress.totalFileCount);
            EXPECT_EQ(progress.bloatIndex, progress.totalFileCount);
            for (unsigned i = 0; i < FILES; ++i) {
                HFile file = FileOpenInArchive(archive, 0x4000 + i * 16, 0, FILE_OPEN_READ, &error);
                EXPECT_NE(file, nullptr) << i;
                if (!file)
                    continue;
                unsigned bytes = 0;
                const uint8_t* data = (const uint8_t*)FileReadLock(file, &bytes);
                std::vector<uint8_t> want = OrderContent(i);
                EXPECT_TRUE(data && std::vector<uint8_t>(data, data + bytes) == want) << i;
                if (data)
                    FileReadRelease(file, data);
                HandleClose(file);
            }
            FileCliStop();
        }
        HandleClose(archive);
    }
};

TEST_F(FileCliLockOrder, ManyThreadsKeepTheRankOrder) {
    AssertCapture asserts;
    TestFileServer srv(2, Ports());
    Fill(srv);
    Use(0, srv);
    Run([](unsigned) {});
    EXPECT_FALSE(asserts.saw("lock order"));
    EXPECT_EQ(asserts.count(), 0u);
}

// The same load against three servers that misbehave: each sends every
// third, fourth or fifth file with a wrong CRC or a wrong size; one also
// stalls now and then, another drops its connection now and then.  The client moves between
// them, fetches bad files again and still ends with every file right.
TEST_F(FileCliLockOrder, FaultyServersKeepTheRankOrder) {
    AssertCapture asserts;
    TestFileServer bad(2, Ports()), staller(3, Ports()), dropper(4, Ports());
    for (TestFileServer* srv : {&bad, &staller, &dropper})
        Fill(*srv);
    bad.SetFaultEvery(3);
    staller.SetFaultEvery(4);
    dropper.SetFaultEvery(5);
    Use(0, bad);
    Use(1, staller);
    Use(2, dropper);
    Run([&](unsigned loop) {
        if (loop >= 1200) {                 // a fixed number of fault rounds
            staller.SetStall(false);
            return;
        }
        if (loop % 150 == 40)
            staller.SetStall(true);
        if (loop % 150 == 100)
            staller.SetStall(false);
        if (loop % 200 == 120)
            dropper.CloseConnection();
    }, 20);
    staller.SetStall(false);
    // The faults did reach the client.
    EXPECT_GT(bad.Faults() + staller.Faults() + dropper.Faults(), 0u);
    EXPECT_FALSE(asserts.saw("lock order"));
    EXPECT_EQ(asserts.count(), 0u);
}

} // namespace
