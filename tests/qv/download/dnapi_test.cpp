// The download manager in front of the file client's request layer (no
// file server): which requests become file-client tasks and when (batches
// in game states 1-4, flushed by every public operation), the cancelable
// and extra lists under cancel, suspend, resume and boost, waiters that
// wait while nothing is counted yet, and the callers' faults that assert.
#include <gtest/gtest.h>

#include <vector>

#include "base/rtl/prop.h"
#include "net/filecli/fcapi.h"
#include "qv/download/dnapi.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"

namespace {

const uint32_t SUSPENDED = 0xFFFFFFFFu;

int s_calls;
void Callback() { ++s_calls; }

class QvDownloadRequest : public testing::Test {
protected:
    void SetUp() override {
        DownloadEnable(true);
        DownloadSetBatchMode(false);
        DownloadSetGameState(0);
    }
    void TearDown() override {
        DownloadCancelCallback(Callback);
        DownloadSetGameState(0);
        DownloadSetBatchMode(false);
        DownloadCancelAll();
        DownloadTrackReset();
        DownloadEnable(true);
        FileCliReleaseContext();
    }
    // The last file-client task id of the client context.
    uint32_t LastTask() const { return (uint32_t)PropGet(FILECLI_PROP_SLOT_TASK_ID); }
    uint32_t Request(uint32_t flags, uint32_t base = 0x3000) { return DownloadRequestFiles(1, &base, flags); }
    // Without a server the file client answers 4 (no server reachable) for
    // the tasks it holds, 3 for the others.
    bool Alive(uint32_t task) const { return FileCliGetStatus(task) != FILECLI_STATE_DONE; }

    EventTestContext m_client;
};

}  // namespace

TEST_F(QvDownloadRequest, BatchesInGameStatesBecomeOneTask) {
    enum Op { STATE, REQUEST, PUMP, PROGRESS, CANCEL_CALLBACK };
    struct Step {
        Op op;
        uint32_t value;          // the state or the flags
        uint32_t tasks;          // tasks made so far in this case
    };
    struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        // Two requests with flags 16 travel as one task; one with flags 20
        // sends them at once and starts a batch of its own.
        {"flags change", {{STATE, 2, 0}, {REQUEST, 16, 0}, {REQUEST, 16, 0}, {REQUEST, 20, 1}, {STATE, 0, 2}}},
        {"progress call", {{STATE, 1, 0}, {REQUEST, 17, 0}, {REQUEST, 17, 0}, {PROGRESS, 0, 1}}},
        {"pump", {{STATE, 4, 0}, {REQUEST, 16, 0}, {PUMP, 0, 1}, {PUMP, 0, 1}}},
        {"other operation", {{STATE, 3, 0}, {REQUEST, 0x10000, 0}, {CANCEL_CALLBACK, 0, 1}}},
        {"state 0", {{REQUEST, 16, 1}, {REQUEST, 16, 2}, {STATE, 2, 2}, {STATE, 0, 2}}},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        DownloadSetGameState(0);
        unsigned state = 0;
        uint32_t start = LastTask();
        for (const Step& s : k.steps) {
            uint32_t bytes;
            switch (s.op) {
                case STATE:
                    DownloadSetGameState(state = s.value);
                    break;
                case REQUEST: {
                    // A batched request has no task id of its own.
                    uint32_t id = Request(s.value);
                    EXPECT_EQ(id, state ? 0u : start + s.tasks);
                    break;
                }
                case PUMP:
                    DownloadPump();
                    break;
                case PROGRESS:
                    DownloadGetProgress(&bytes);
                    break;
                case CANCEL_CALLBACK:
                    DownloadCancelCallback(Callback);
                    break;
            }
            EXPECT_EQ(LastTask() - start, s.tasks) << "step " << (&s - k.steps.data());
        }
        DownloadCancelAll();
        FileCliReleaseContext();
    }
}

TEST_F(QvDownloadRequest, CancelReleasesOnlyTheListedTasks) {
    uint32_t cancelable = Request(DOWNLOAD_FLAG_CANCELABLE);
    uint32_t extra = Request(DOWNLOAD_FLAG_CANCELABLE_EXTRA | DOWNLOAD_FLAG_LOW_PRIORITY);
    uint32_t plain = Request(DOWNLOAD_FLAG_HIGH_PRIORITY);
    ASSERT_TRUE(Alive(cancelable) && Alive(extra) && Alive(plain));
    DownloadCancelAll();
    EXPECT_FALSE(Alive(cancelable));
    EXPECT_FALSE(Alive(extra));
    EXPECT_TRUE(Alive(plain));
    // The lists are empty now: a second cancel touches nothing.
    uint32_t later = Request(DOWNLOAD_FLAG_HIGH_PRIORITY);
    DownloadCancelAll();
    EXPECT_TRUE(Alive(later));
}

TEST_F(QvDownloadRequest, SuspendReleasesAndResumeSubmitsAgain) {
    uint32_t cancelable = Request(DOWNLOAD_FLAG_CANCELABLE);
    uint32_t extra = Request(DOWNLOAD_FLAG_CANCELABLE_EXTRA);
    DownloadSetBatchMode(true);
    EXPECT_FALSE(Alive(cancelable));
    EXPECT_FALSE(Alive(extra));

    // While suspended a cancelable request waits without a task; others go.
    uint32_t start = LastTask();
    EXPECT_EQ(Request(DOWNLOAD_FLAG_CANCELABLE), SUSPENDED);
    EXPECT_EQ(LastTask(), start);
    uint32_t plain = Request(0);
    EXPECT_EQ(plain, start + 1);

    // Resuming submits the three waiting records once.
    DownloadSetBatchMode(false);
    EXPECT_EQ(LastTask(), start + 4);
    DownloadSetBatchMode(false);
    EXPECT_EQ(LastTask(), start + 4);
    for (uint32_t task = start + 2; task <= start + 4; ++task)
        EXPECT_TRUE(Alive(task));

    // A second suspension releases the new tasks, and cancel frees the
    // records: resuming then asks for nothing.
    DownloadSetBatchMode(true);
    for (uint32_t task = start + 2; task <= start + 4; ++task)
        EXPECT_FALSE(Alive(task));
    DownloadCancelAll();
    DownloadSetBatchMode(false);
    EXPECT_EQ(LastTask(), start + 4);
    EXPECT_TRUE(Alive(plain));
}

TEST_F(QvDownloadRequest, BoostReplacesTheExtraList) {
    uint32_t start = LastTask();
    DownloadBoostAll();
    EXPECT_EQ(LastTask(), start + 2);    // manifests 1 and 2
    EXPECT_TRUE(Alive(start + 1) && Alive(start + 2));
    DownloadBoostAll();
    EXPECT_FALSE(Alive(start + 1) || Alive(start + 2));
    EXPECT_EQ(LastTask(), start + 4);
    DownloadBoostPriority();
    EXPECT_FALSE(Alive(start + 3) || Alive(start + 4));
    EXPECT_EQ(LastTask(), start + 5);
    EXPECT_TRUE(Alive(start + 5));
    // Manifest 1 at normal priority is in no list: it stays.
    DownloadCancelAll();
    EXPECT_TRUE(Alive(start + 5));
}

// Right after a request the file client has counted nothing yet (it waits
// for its server and the dependency table): the waiters keep waiting.
TEST_F(QvDownloadRequest, WaitersWaitWhileNothingIsCounted) {
    s_calls = 0;
    Request(DOWNLOAD_FLAG_HIGH_PRIORITY);
    EXPECT_TRUE(DownloadIsBusy());
    DownloadCallWhenDone(Callback, false);
    DownloadCallWhenDone(Callback, true);
    uint32_t bytes = 7;
    EXPECT_EQ(DownloadGetProgress(&bytes), &bytes);
    EXPECT_EQ(bytes, 0u);
    EXPECT_EQ(s_calls, 0);
    EXPECT_TRUE(DownloadIsBusy());
}

TEST_F(QvDownloadRequest, CallerFaultsAssertAndSubmitNothing) {
    uint32_t base = 0x3000;
    AssertCapture capture;
    uint32_t start = LastTask();
    struct {
        uint32_t flags;
        bool loadingScreen;
        const char* expression;
    } cases[] = {
        {DOWNLOAD_FLAG_LOW_PRIORITY, false,
         "!(flags & DOWNLOAD_FLAG_LOW_PRIORITY) || "
         "(flags & (DOWNLOAD_FLAG_CANCELABLE | DOWNLOAD_FLAG_CANCELABLE_EXTRA))"},
        {DOWNLOAD_FLAG_LOW_PRIORITY | DOWNLOAD_FLAG_CANCELABLE, true,
         "!(flags & DOWNLOAD_FLAG_LOW_PRIORITY) || !ITrackIsLoadingScreenActive()"},
    };
    for (auto& k : cases) {
        capture.clear();
        DownloadTrackUpdate(false, k.loadingScreen);
        EXPECT_EQ(DownloadIsLoadingScreenActive(), k.loadingScreen);
        EXPECT_EQ(DownloadRequestNow(1, &base, k.flags), 0u);
        EXPECT_TRUE(capture.saw(k.expression)) << k.expression;
        DownloadTrackReset();
    }
    EXPECT_FALSE(DownloadIsLoadingScreenActive());

    capture.clear();
    DownloadSetGameState(5);
    EXPECT_TRUE(capture.saw("No valid case for switch variable 'mode'"));
    capture.clear();
    EXPECT_EQ(DownloadRequestNow(0, &base, 0), 0u);
    EXPECT_TRUE(capture.saw("count && DownloadIsEnabled()"));

    // Requests of nothing, or while disabled, are no faults: they do nothing.
    capture.clear();
    EXPECT_EQ(DownloadRequestFiles(0, &base, 0), 0u);
    DownloadEnable(false);
    EXPECT_FALSE(DownloadIsEnabled());
    EXPECT_EQ(DownloadRequestFiles(1, &base, 0), 0u);
    EXPECT_EQ(capture.count(), 0u);
    EXPECT_EQ(LastTask(), start);
}
