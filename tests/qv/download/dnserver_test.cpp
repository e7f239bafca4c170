// The download manager over the whole file client and a test file server
// on 127.0.0.2: requests queued before the dependency table arrives reach
// the server in the order of their mapped priorities (files alone where
// asked), the tracked set moves from waiting to 100 %, and the waiters run
// once each when the files are on hand and when the client is done (after
// the parked low priority request is cancelled).
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "base/compress/cmpapi.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/services/riff.h"
#include "engine/map/mapdata.h"
#include "net/filecli/fcapi.h"
#include "qv/download/dnapi.h"
#include "support/testmapwriter.h"
#include "tests/engine/event/eventtest.h"
#include "tests/net/filecli/fcsrvfixture.h"

namespace {

int s_received, s_done;
void OnReceived() { ++s_received; }
void OnDone() { ++s_done; }

std::vector<uint8_t> Content(unsigned seed, unsigned bytes) {
    std::string s;
    for (unsigned i = 0; s.size() < bytes; ++i)
        s += "block " + std::to_string(i % 29) + " of " + std::to_string(seed) + ";";
    return std::vector<uint8_t>(s.begin(), s.begin() + bytes);
}

class QvDownloadServer : public FcSrvFixture {
protected:
    void TearDown() override {
        DownloadCancelCallback(OnReceived);
        DownloadCancelCallback(OnDone);
        DownloadTrackReset();
        if (m_cliStarted)
            FileCliStop();
        if (m_cliArchive)
            HandleClose(m_cliArchive);
        FcSrvFixture::TearDown();
    }
    void Serve(TestFileServer& srv, unsigned fileId, const std::vector<uint8_t>& data) {
        std::vector<uint8_t> packed(data.size());
        unsigned bytes = (unsigned)data.size();
        CmpCompress(packed.data(), &bytes, data.data(), (unsigned)data.size(), nullptr, 0, 0);
        packed.resize(bytes);
        uint8_t id[4] = {(uint8_t)fileId, (uint8_t)(fileId >> 8), (uint8_t)(fileId >> 16),
                         (uint8_t)(fileId >> 24)};
        srv.AddFile(fileId, packed, (uint32_t)data.size(), Crc32(Crc32(0, data.data(), (unsigned)data.size()), id, 4));
    }
    bool Holds(unsigned id) {
        unsigned error = 0;
        HFile file = FileOpenInArchive(m_cliArchive, id, 0, FILE_OPEN_READ, &error);
        if (file)
            HandleClose(file);
        return file != nullptr;
    }

    HArchive m_cliArchive = nullptr;
    bool m_cliStarted = false;
};

}  // namespace

TEST_F(QvDownloadServer, PrioritiesTrackingAndWaiters) {
    const unsigned DEP_FILE = 0x1003;
    // 0x5000 needs 0x7000.
    std::vector<uint8_t> table = WordBytes({0, 0x4001, 0x4000, 0, 0x5001, 0x5000, 0x7000, 0, 0x6001, 0x6000, 0,
                                        0x7001, 0x7000, 0});
    TestFileServer srv(2, Ports());
    srv.SetInfo(7, DEP_FILE, 0x5001);
    Serve(srv, DEP_FILE, table);
    for (unsigned id : {0x4001u, 0x5001u, 0x6001u, 0x7001u})
        Serve(srv, id, Content(id, 30000));
    Use(0, srv);
    TempDir dir;
    unsigned error = 0;
    m_cliArchive = ArchiveOpen(dir.file(L"cli.dat").c_str(), FILE_OPEN_WRITE, &error, nullptr);
    ASSERT_NE(m_cliArchive, nullptr);

    EventTestContext client;
    DownloadEnable(true);
    DownloadSetGameState(0);
    FileCliStart(m_cliArchive, 0);
    m_cliStarted = true;
    s_received = s_done = 0;

    // Tracked from before the requests: frozen until the last one says the
    // set is complete.
    DownloadTrackUpdate(true, false);
    uint32_t ids[] = {0x6000, 0x5000, 0x4000};
    uint32_t low = DownloadRequestFiles(1, &ids[0], DOWNLOAD_FLAG_CANCELABLE | DOWNLOAD_FLAG_LOW_PRIORITY);
    uint32_t alone = DownloadRequestFiles(1, &ids[1], DOWNLOAD_FLAG_NO_DEPENDENCIES);
    uint32_t high = DownloadRequestFiles(1, &ids[2], DOWNLOAD_FLAG_HIGH_PRIORITY | DOWNLOAD_FLAG_TRACK_READY);
    EXPECT_TRUE(low && alone && high);
    EXPECT_TRUE(DownloadIsBusy());
    DownloadCallWhenDone(OnReceived, false);
    DownloadCallWhenDone(OnReceived, false);
    DownloadCallWhenDone(OnDone, true);

    uint32_t signature = 0, percent = 0, phase = 0, bytes = 0, rate = 0, lastPercent = 0;
    int32_t remaining = 0;
    unsigned stepMs = 1000;
    auto runUntil = [&](const std::function<bool()>& cond) {
        for (int i = 0; i < 600 && !cond(); ++i) {
            FakeTime::Run(5);
            client.Step(stepMs += 16);
            DownloadGetProgressEx(&signature, &percent, &phase, &bytes, &rate, &remaining);
            EXPECT_GE(percent, lastPercent);
            lastPercent = percent;
            TestSleepMs(2);
        }
    };
    // Every file on hand: the received-waiter runs, once.  The low
    // priority file is only parked at this work level, so the set is not
    // done yet.
    runUntil([] { return s_received > 0; });
    EXPECT_EQ(s_received, 1);
    EXPECT_EQ(s_done, 0);
    EXPECT_LT(percent, 100u);
    EXPECT_GT(bytes, 0u);
    // On hand means received: the archive layer writes the files in its
    // own passes, which under load may come a few steps later.
    runUntil([&] { return Holds(0x4000) && Holds(0x5000); });
    EXPECT_EQ(s_done, 0);
    for (unsigned id : {0x4000u, 0x5000u})
        EXPECT_TRUE(Holds(id)) << id;
    EXPECT_FALSE(Holds(0x7000));

    // The files went out high, normal, low; the normal one without its
    // dependency.
    std::vector<uint32_t> asked;
    for (const TestFilePacket& p : srv.Packets())
        if (p.type == T_REQUEST)
            for (unsigned at = 0; at + 8 <= p.body.size(); at += 8)
                if (p.U32(at) != DEP_FILE)
                    asked.push_back(p.U32(at));
    EXPECT_EQ(asked, (std::vector<uint32_t>{0x4001, 0x5001, 0x6001}));

    // Cancelling the low priority request lets the file client finish: the
    // done-waiter runs and the tracker shows 100 %.
    DownloadCancelAll();
    runUntil([&] { return s_done && phase == DOWNLOAD_PHASE_DONE; });
    EXPECT_EQ(s_received, 1);
    EXPECT_EQ(s_done, 1);
    EXPECT_FALSE(DownloadIsBusy());
    EXPECT_EQ(percent, 100u);
    EXPECT_EQ(phase, (uint32_t)DOWNLOAD_PHASE_DONE);
    EXPECT_EQ(remaining, 0);

    // Nothing busy now: a new waiter runs at once.
    DownloadCallWhenDone(OnReceived, true);
    EXPECT_EQ(s_received, 2);
}

// A Stripped map that comes down from the file server is expanded in the
// client's context and lands, Bloated, in stream 1 of its file in the
// default archive.
TEST_F(QvDownloadServer, DownloadedStrippedMapLandsBloated) {
    const unsigned DEP_FILE = 0x1003, BASE = 0x4000, FILE_ID = 0x4001;
    TempDir dir;
    unsigned error = 0;
    m_cliArchive = ArchiveOpen(dir.file(L"Qv.dat").c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
    ASSERT_NE(m_cliArchive, nullptr);
    FileSetDefaultArchive(m_cliArchive);       // given up when it closes
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(FILE_ID, path);        // the name its parameters are masked for
    const std::vector<uint8_t> stripped = TestMapFile::Minimal(MAP_STAGE_STRIP, path).Bytes();
    // The header chunk's id names its stage.
    auto holdsHeaderOf = [](unsigned stage, const void* data, unsigned bytes) {
        const uint32_t tag = TestMapChunkId(MAP_LAYER_HEADER, stage);
        const uint8_t* p = (const uint8_t*)data;
        for (unsigned at = 0; at + 4 <= bytes; ++at)
            if (!memcmp(p + at, &tag, 4))
                return true;
        return false;
    };
    ASSERT_TRUE(holdsHeaderOf(MAP_STAGE_STRIP, stripped.data(), (unsigned)stripped.size()));
    TestFileServer srv(2, Ports());
    srv.SetInfo(7, DEP_FILE, 0x5001);
    Serve(srv, DEP_FILE, WordBytes({0, FILE_ID, BASE, 0}));
    Serve(srv, FILE_ID, stripped);
    Use(0, srv);

    TestLogLines log;
    EventTestContext client;
    DownloadEnable(true);
    DownloadSetGameState(0);
    FileCliStart(m_cliArchive, 0);
    m_cliStarted = true;
    s_received = 0;
    uint32_t id = BASE;
    ASSERT_TRUE(DownloadRequestFiles(1, &id, DOWNLOAD_FLAG_HIGH_PRIORITY));
    DownloadCallWhenDone(OnReceived, false);
    unsigned stepMs = 1000;
    auto bloated = [&] {
        HFile file = FileOpenInArchive(m_cliArchive, BASE, 1, FILE_OPEN_READ, nullptr);
        if (!file)
            return false;
        unsigned bytes = 0;
        const void* data = FileReadLock(file, &bytes);
        const bool ok = data && RiffGetType(bytes, data) == 3 && holdsHeaderOf(MAP_STAGE_BLOAT, data, bytes) &&
                        !holdsHeaderOf(MAP_STAGE_STRIP, data, bytes);
        if (data)
            FileReadRelease(file, data);
        HandleClose(file);
        return ok;
    };
    for (int i = 0; i < 3000 && !(s_received && bloated()); ++i) {
        FakeTime::Run(5);
        client.Step(stepMs += 16);
        // The game's progress query polls the file client (the map is
        // expanded in the client's context) and runs the waiters.
        uint32_t signature, percent, phase, bytes, rate;
        int32_t remaining;
        DownloadGetProgressEx(&signature, &percent, &phase, &bytes, &rate, &remaining);
        TestSleepMs(2);
    }
    EXPECT_EQ(1, s_received);
    EXPECT_TRUE(bloated());
    EXPECT_FALSE(log.Saw(L"could not be expanded"));
}
