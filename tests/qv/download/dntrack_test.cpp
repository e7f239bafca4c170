// The download tracker's report for progress records of the file client:
// the signature and the expected file size in their exact arithmetic, the
// transfer rate and its fall during a stall, a fraction that never runs
// ahead of the expansion and shows 4096 (100 %) only when every file is
// expanded, and the disabled and failed reports.
#include <gtest/gtest.h>

#include "base/os/win32/exe/faketime.h"
#include "net/filecli/fcapi.h"
#include "qv/download/dnapi.h"
#include "qv/download/dntrack.h"
#include "support/testsupport.h"

namespace {

struct Report {
    uint32_t signature, percent, fraction, phase, bytes, rate;
    int32_t remaining;
};

class QvDownloadTrack : public testing::Test {
protected:
    void SetUp() override {
        DownloadEnable(true);
        DownloadTrackUpdate(false, false);
        FileCliGetProgress(&m_base);
    }
    void TearDown() override {
        DownloadTrackReset();
        DownloadEnable(true);
    }
    // A record relative to the baseline.
    FileCliProgress At(unsigned runBytes, unsigned downloaded, unsigned bloated, unsigned total,
                       unsigned fileBytes = 0, unsigned fileTotal = 0) const {
        FileCliProgress p = m_base;
        p.runBytes += runBytes;
        p.downloadIndex = m_base.downloadIndex + downloaded;
        p.bloatIndex = m_base.bloatIndex + bloated;
        p.totalFileCount = m_base.totalFileCount + total;
        p.fileBytes = fileBytes;
        p.fileTotal = fileTotal;
        p.waiting = 0;
        return p;
    }
    Report Get(unsigned state, const FileCliProgress& p) {
        Report r;
        DownloadTrackReport(state, p, &r.signature, &r.percent, &r.fraction, &r.phase, &r.bytes, &r.rate,
                            &r.remaining);
        return r;
    }

    FakeTime m_time{5000};
    FileCliProgress m_base{};
};

}  // namespace

TEST(QvDownloadTrackMath, SignatureAndExpectedFileSize) {
    EXPECT_EQ(ITrackSignature(2048, 2, 1000, 500, 5), 0x648005E1u);
    // 100 % and 99 % differ in the percent bits, and nothing shown is lost
    // when the sum wraps.
    EXPECT_NE(ITrackSignature(4096, 4, 0, 0, 0), ITrackSignature(4095, 4, 0, 0, 0));
    EXPECT_EQ(ITrackSignature(0, 0, 0, 0, -1), 0xFFFFFFFFu);

    struct {
        uint32_t files, bytes, inTransfer, expected;
    } cases[] = {
        {0, 0, 0, 15360},                          // nothing came yet
        {8, 320000, 0, 21520},                     // (40000 x 8 + 15360 x 24) / 32
        {8, 327000, 7000, 21520},                  // the file in transfer does not count
        {4, 4000, 0, 13565},                       // small files pull it below 15360
        {32, 32000, 0, 1000},                      // from 32 files on, the average alone
    };
    for (auto& k : cases)
        EXPECT_EQ(ITrackExpectedFileBytes(k.files, k.bytes, k.inTransfer), k.expected) << k.files << " " << k.bytes;
}

TEST_F(QvDownloadTrack, RateFromTheSamplesFallsDuringAStall) {
    // Nothing downloaded yet: rate 0, and connecting shows phase 0.
    Report r = Get(FILECLI_STATE_SERVERS_KNOWN, At(0, 0, 0, 10));
    EXPECT_EQ(r.phase, 0u);
    EXPECT_EQ(r.rate, 0u);
    r = Get(FILECLI_STATE_CONNECTED, At(0, 0, 0, 10));
    EXPECT_EQ(r.rate, 0u);
    EXPECT_EQ(r.phase, 2u);
    EXPECT_EQ(r.remaining, 10);

    // 65536 bytes a second.
    unsigned bytes = 0;
    for (int i = 0; i < 12; ++i) {
        FakeTime::AdvanceTick(250);
        bytes += 16384;
        r = Get(FILECLI_STATE_CONNECTED, At(bytes, 0, 0, 10, bytes, 2000000));
    }
    EXPECT_EQ(r.rate, 65536u);
    EXPECT_EQ(r.bytes, bytes);
    // The window shows "Downloading %uKB (%uKB/sec)" with these for 999999
    // bytes at this rate.
    EXPECT_EQ(999999u / 1024, 976u);
    EXPECT_EQ((r.rate + 512) / 1024, 64u);

    // Within twice the sample span nothing changes; a longer stall counts.
    FakeTime::AdvanceTick(500);
    EXPECT_EQ(Get(FILECLI_STATE_CONNECTED, At(bytes, 0, 0, 10, bytes, 2000000)).rate, 65536u);
    FakeTime::AdvanceTick(1750);
    // 2250 ms since the newest sample, 1750 ms beyond twice the average
    // span: the 1750 ms of the 7 pairs become 3500.
    EXPECT_EQ(Get(FILECLI_STATE_CONNECTED, At(bytes, 0, 0, 10, bytes, 2000000)).rate, 32768u);
}

TEST_F(QvDownloadTrack, FractionFollowsTheExpansionAndEndsAtOneHundred) {
    // Every byte arrived but nothing is expanded: the cap keeps the
    // fraction near one file's share.
    Report r = Get(FILECLI_STATE_CONNECTED, At(500000, 10, 0, 10));
    EXPECT_EQ(r.phase, 3u);
    EXPECT_LE(r.fraction, (4096u + 5) / 10);
    EXPECT_GT(r.fraction, 0u);
    uint32_t last = r.fraction;
    uint32_t lastSignature = r.signature;
    for (unsigned bloated = 1; bloated < 10; ++bloated) {
        FakeTime::AdvanceTick(1000);
        r = Get(FILECLI_STATE_CONNECTED, At(500000, 10, bloated, 10));
        EXPECT_GE(r.fraction, last);
        EXPECT_LE(r.fraction, ((bloated + 1) * 4096 + 5) / 10);
        EXPECT_NE(r.signature, lastSignature);
        EXPECT_EQ(r.remaining, (int32_t)(10 - bloated));
        last = r.fraction;
        lastSignature = r.signature;
    }
    // One file left to expand: 4095 at most, which shows 99 %.
    EXPECT_EQ(r.fraction, 4095u);
    EXPECT_EQ(r.percent, 99u);
    EXPECT_EQ(r.phase, 3u);

    FakeTime::AdvanceTick(1000);
    r = Get(FILECLI_STATE_DONE, At(500000, 10, 10, 10));
    EXPECT_EQ(r.fraction, 4096u);
    EXPECT_EQ(r.percent, 100u);
    EXPECT_EQ(r.phase, 4u);
    EXPECT_EQ(r.remaining, 0);
    EXPECT_EQ(r.signature, ITrackSignature(4096, 4, 500000, r.rate, 0));
    // It stays there until tracking begins again.
    r = Get(FILECLI_STATE_CONNECTED, At(500000, 10, 10, 12));
    EXPECT_EQ(r.fraction, 4096u);
}

// Bytes move the fraction: no byte, no progress, however many files are
// expanded; an instant burst of files finished from the archive earns a
// credit, so it does not push the fraction either.
TEST_F(QvDownloadTrack, FilesFoundOnHandDoNotJumpTheFraction) {
    Report r = Get(FILECLI_STATE_CONNECTED, At(0, 0, 0, 100));
    EXPECT_EQ(r.fraction, 0u);
    FakeTime::AdvanceTick(20);
    r = Get(FILECLI_STATE_CONNECTED, At(0, 50, 50, 100));
    EXPECT_EQ(r.fraction, 0u);
    FakeTime::AdvanceTick(1000);
    r = Get(FILECLI_STATE_CONNECTED, At(200000, 60, 60, 100));
    EXPECT_GT(r.fraction, 0u);
    // 48 of the 50 instant files are credited: the cap is one file's
    // worth above the 12 expanded of the 52 counted.
    EXPECT_LE(r.fraction, (13u * 4096 + 26) / 52);
}

TEST_F(QvDownloadTrack, WaitingDisabledAndFailedReports) {
    // While the tracked set is not requested, or the file client waits,
    // progress is frozen and nothing counts as remaining.
    DownloadTrackUpdate(true, false);
    FileCliGetProgress(&m_base);
    Report r = Get(FILECLI_STATE_CONNECTED, At(300000, 10, 10 - 1, 10));
    EXPECT_EQ(r.fraction, 0u);
    EXPECT_EQ(r.remaining, -1);
    DownloadTrackUpdate(false, false);
    FileCliGetProgress(&m_base);
    FileCliProgress waiting = At(300000, 5, 5, 10);
    waiting.waiting = 1;
    r = Get(FILECLI_STATE_CONNECTED, waiting);
    EXPECT_EQ(r.fraction, 0u);
    EXPECT_EQ(r.remaining, -1);

    r = Get(FILECLI_STATE_CONNECT_FAILURE, At(0, 0, 0, 10));
    EXPECT_EQ(r.phase, 5u);
    EXPECT_EQ(r.bytes, 0u);
    EXPECT_EQ(r.remaining, -1);

    // Downloading disabled: done at once, unless still waiting.
    DownloadEnable(false);
    r = Get(FILECLI_STATE_CONNECTED, At(0, 0, 0, 10));
    EXPECT_EQ(r.percent, 100u);
    EXPECT_EQ(r.fraction, 4096u);
    EXPECT_EQ(r.signature, 100u);
    EXPECT_EQ(r.phase, 4u);
    DownloadTrackUpdate(true, false);
    r = Get(FILECLI_STATE_CONNECTED, At(0, 0, 0, 10));
    EXPECT_EQ(r.percent, 0u);
    EXPECT_EQ(r.signature, 0u);
}
