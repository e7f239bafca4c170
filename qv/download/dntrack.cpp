// Download manager, progress tracker.
//
// A tracking period (DownloadTrackUpdate to DownloadTrackReset) takes the
// file client's progress record as its baseline and turns every later
// record into a smooth fraction in 1/4096, a transfer rate and counts.
//
// The fraction is paid for in bytes: each unit costs the bytes still to
// spend (received but unspent, plus what the files still to come are
// expected to weigh) shared over the units left, so that it moves at an even
// pace whatever the mix of file sizes.  A cap from the files finished keeps
// it from running ahead of the expansion; files that finish faster than one
// per 10 ms (found on hand, tiny) earn a credit that keeps the cap from
// jumping.  Only a finished run shows 4096.
//
// The rate is taken over a ring of 8 samples {bytes, tick}; a stall longer
// than twice the average sample span counts toward the span, so the rate
// falls while nothing arrives.
//
// Everything runs in unsigned 32-bit arithmetic (wrapping where the file
// client's counters do), except the rate's byte sum, whose thousandfold would
// wrap after 4 MB between the oldest and newest samples.
#include "qv/download/dntrack.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/rtltime.h"
#include "net/filecli/fcapi.h"
#include "qv/download/dnapi.h"
#include "qv/download/dnarchive.h"

namespace {

enum : unsigned {
    TRACK_FLAG_WAITING = 0x1,
    TRACK_FLAG_LOADING_SCREEN = 0x2,

    RATE_SAMPLES = 8,
    FLUSH_INTERVAL_MS = 5000,
    DEFAULT_FILE_BYTES = 15360,
    BLEND_FILES = 32,
    RESERVE_BYTES = 131072,
    INSTANT_FILE_MS = 10,
    PROGRESS_LAST_UNIT = DOWNLOAD_FRACTION_ONE - 1,
};

struct RateSample {
    uint32_t bytes;
    uint32_t tick;
};

struct Tracker {
    unsigned flags;
    FileCliProgress base;
    uint32_t lastBloatIndex;
    uint32_t lastLook;
    uint32_t credit;
    uint32_t spent;
    uint32_t progress;
    uint32_t flushTime;
    RateSample samples[RATE_SAMPLES];
    unsigned newest;
    unsigned next;
};

Tracker s_track = {0, {}, 0, 0, 0, 0, 0, 0, {}, RATE_SAMPLES - 1, 0};

uint32_t BytesSoFar(const FileCliProgress& p) { return p.runBytes - s_track.base.runBytes; }

// The client archive holds its header back during a tracking period; with
// no archive open (downloading never started) there is nothing to hold.
void SetArchiveAutoFlush(bool on) {
    if (DnArchiveGetHandle())
        DnArchiveSetAutoFlush(on);
}

// The fraction in 1/4096 for the record p.
uint32_t Estimate(const FileCliProgress& p) {
    Tracker& t = s_track;
    const FileCliProgress& b = t.base;
    if ((t.flags & TRACK_FLAG_WAITING) || p.waiting)
        return t.progress;
    if (t.progress == DOWNLOAD_FRACTION_ONE || p.bloatIndex == p.totalFileCount) {
        t.progress = DOWNLOAD_FRACTION_ONE;
        return t.progress;
    }

    // The file in transfer, and what the files still to come should weigh.
    uint32_t inTransfer = p.downloadIndex != p.totalFileCount && p.fileTotal ? 1 : 0;
    if (!(p.downloadIndex + inTransfer <= p.totalFileCount)) {
        AssertFail("progress.downloadIndex + downloadingFile <= progress.totalFileCount", __FILE__, __LINE__);
        return t.progress;
    }
    uint32_t bytes = BytesSoFar(p);
    uint32_t files = (p.downloadIndex - p.skipped) - (b.downloadIndex - b.skipped);
    uint32_t expected = ITrackExpectedFileBytes(files, bytes, inTransfer ? p.fileBytes : 0);
    uint32_t remaining = p.totalFileCount - p.downloadIndex - inTransfer;
    uint32_t toCome = remaining * expected;
    if (remaining)
        toCome += RESERVE_BYTES;
    if (inTransfer)
        toCome += p.fileTotal - p.fileBytes;

    // Files finished faster than one per 10 ms earn a credit.
    uint32_t now = TimeGetMs();
    uint32_t ticks = (now - t.lastLook) / INSTANT_FILE_MS;
    uint32_t finished = p.bloatIndex - t.lastBloatIndex;
    if (finished > ticks)
        t.credit += finished - ticks;
    t.lastLook = now;
    t.lastBloatIndex = p.bloatIndex;

    uint32_t m = p.totalFileCount - t.credit - b.bloatIndex;
    uint32_t cap = DOWNLOAD_FRACTION_ONE;
    if (m)
        cap = ((p.bloatIndex - t.credit - b.bloatIndex + 1) * DOWNLOAD_FRACTION_ONE + m / 2) / m;

    while (t.progress < PROGRESS_LAST_UNIT && t.progress < cap) {
        uint32_t unspent = bytes - t.spent;
        uint32_t owed = unspent + toCome;
        uint32_t units = PROGRESS_LAST_UNIT - t.progress;
        uint32_t cost = owed / units + (owed % units ? 1 : 0);
        if (unspent < cost)
            break;
        ++t.progress;
        t.spent += cost;
    }
    return t.progress;
}

uint32_t UpdateRate(uint32_t bytes) {
    Tracker& t = s_track;
    uint32_t now = TimeGetMs();
    if (bytes > t.samples[t.newest].bytes) {
        t.samples[t.next] = RateSample{bytes, now};
        t.newest = t.next;
        t.next = (t.next + 1) % RATE_SAMPLES;
    }
    uint64_t byteSum = 0;
    uint32_t spanSum = 0;
    unsigned pairs = 0;
    for (unsigned i = t.next; i % RATE_SAMPLES != t.newest; ++i) {
        const RateSample& older = t.samples[i % RATE_SAMPLES];
        const RateSample& newer = t.samples[(i + 1) % RATE_SAMPLES];
        if (!older.bytes)
            continue;
        byteSum += newer.bytes - older.bytes;
        spanSum += newer.tick - older.tick;
        ++pairs;
    }
    if (!pairs)
        return 0;
    uint32_t stallLimit = 2 * spanSum / pairs;
    uint32_t sinceNewest = now - t.samples[t.newest].tick;
    if (sinceNewest > stallLimit)
        spanSum += sinceNewest - stallLimit;
    if (!spanSum)
        return 0;
    uint64_t rate = (byteSum * 1000 + spanSum / 2) / spanSum;
    return rate > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)rate;
}

}  // namespace

uint32_t ITrackExpectedFileBytes(uint32_t files, uint32_t bytes, uint32_t inTransferBytes) {
    if (!files)
        return DEFAULT_FILE_BYTES;
    uint32_t average = (bytes - inTransferBytes) / files;
    if (files >= BLEND_FILES)
        return average;
    // Until 32 files came, the default weighs for the ones still missing.
    return ((average - DEFAULT_FILE_BYTES) * files + DEFAULT_FILE_BYTES * BLEND_FILES) >> 5;
}

uint32_t ITrackSignature(uint32_t fraction, uint32_t phase, uint32_t bytes, uint32_t rate, int32_t remaining) {
    // The percent sits in bits 25-31: any change of what is shown changes
    // the sum.
    return ((fraction * 819200u) & 0xFE000000u) + phase * 0x400000u + bytes + rate + (uint32_t)remaining;
}

bool ITrackIsLoadingScreenActive() { return (s_track.flags & TRACK_FLAG_LOADING_SCREEN) != 0; }

void ITrackClearWaiting() { s_track.flags &= ~TRACK_FLAG_WAITING; }

uint32_t ITrackGetBytes(const FileCliProgress& progress) { return BytesSoFar(progress); }

void DownloadTrackUpdate(bool waitForRequests, bool loadingScreen) {
    DownloadFlushBatch();
    SetArchiveAutoFlush(false);
    Tracker& t = s_track;
    t.flags = (waitForRequests ? (unsigned)TRACK_FLAG_WAITING : 0u) | (loadingScreen ? (unsigned)TRACK_FLAG_LOADING_SCREEN : 0u);
    FileCliPoll();
    FileCliGetProgress(&t.base);
    uint32_t now = TimeGetMs();
    t.lastBloatIndex = t.base.bloatIndex;
    t.lastLook = now;
    t.credit = t.spent = t.progress = 0;
    t.flushTime = now;
    for (RateSample& sample : t.samples)
        sample = RateSample{0, 0};
    t.newest = RATE_SAMPLES - 1;
    t.next = 0;
}

void DownloadTrackReset() {
    DownloadFlushBatch();
    SetArchiveAutoFlush(true);
    s_track.flags = 0;
}

bool DownloadIsLoadingScreenActive() { return ITrackIsLoadingScreenActive(); }

void DownloadTrackReport(unsigned state, const FileCliProgress& p, uint32_t* signature, uint32_t* percent,
                         uint32_t* fraction, uint32_t* phase, uint32_t* bytes, uint32_t* rate, int32_t* remaining) {
    Tracker& t = s_track;
    *bytes = 0;
    *rate = 0;
    *remaining = -1;
    if (!DownloadIsEnabled()) {
        bool waiting = (t.flags & TRACK_FLAG_WAITING) != 0;
        if (percent)
            *percent = waiting ? 0 : 100;
        if (fraction)
            *fraction = waiting ? 0u : (uint32_t)DOWNLOAD_FRACTION_ONE;
        *signature = waiting ? 0 : 100;
        *phase = DOWNLOAD_PHASE_DONE;
        return;
    }

    uint32_t now = TimeGetMs();
    if (now - t.flushTime >= FLUSH_INTERVAL_MS) {
        // Setting the auto-flush off again writes a modified header.
        SetArchiveAutoFlush(false);
        t.flushTime = now;
    }
    uint32_t f = Estimate(p);
    uint32_t newRate = UpdateRate(BytesSoFar(p));
    uint32_t ph = DOWNLOAD_PHASE_CONNECTING;
    switch (state) {
        case FILECLI_STATE_CONNECTED:
        case FILECLI_STATE_DONE:
            *bytes = BytesSoFar(p);
            *rate = newRate;
            if (p.downloadIndex < p.totalFileCount)
                ph = DOWNLOAD_PHASE_DOWNLOADING;
            else if (p.bloatIndex < p.totalFileCount)
                ph = DOWNLOAD_PHASE_EXPANDING;
            else if (f == DOWNLOAD_FRACTION_ONE)
                ph = DOWNLOAD_PHASE_DONE;
            if (!(t.flags & TRACK_FLAG_WAITING) && !p.waiting)
                *remaining = (int32_t)(p.totalFileCount - p.bloatIndex);
            break;
        case FILECLI_STATE_CONNECT_FAILURE:
            ph = DOWNLOAD_PHASE_FAILED;
            break;
        default:
            break;
    }
    *phase = ph;
    if (percent)
        *percent = f * 100 / DOWNLOAD_FRACTION_ONE;
    if (fraction)
        *fraction = f;
    *signature = ITrackSignature(f, ph, *bytes, *rate, *remaining);
}
