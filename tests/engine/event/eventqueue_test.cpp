// Posted queues: blocks, readers, posting from other threads, limits.
#include <windows.h>
#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"

namespace {

const unsigned QUEUE_TEST_ID = 21;

// Holds a copy of the payload, so a record can still be checked after its block has gone back to
// the queue.
struct Read {
    unsigned id;
    unsigned bytes;
    bool live;
    std::vector<uint8_t> data;
};

// Drains the queue through one reader. Take moves the blocks to the reader, Next returns null only
// when no record is left (a record of zero bytes still gives a pointer), and Finish hands the
// blocks back. The payload must be copied before Finish, because the block can be reused or
// released afterwards.
std::vector<Read> ReadAll(EventQueue* queue) {
    std::vector<Read> out;
    EventQueueReader reader;
    EventQueueTake(queue, &reader);
    unsigned id, bytes;
    bool live;
    while (const void* data = EventQueueNext(&reader, &id, &bytes, &live)) {
        const uint8_t* p = (const uint8_t*)data;
        out.push_back({id, bytes, live, std::vector<uint8_t>(p, p + bytes)});
    }
    EventQueueFinish(&reader);
    return out;
}

// Returns the post's own result, 1 when the record was queued and 0 when it was refused, and marks
// the record as not live.
unsigned PostBytes(EventQueue* queue, unsigned bytes, uint8_t fill) {
    std::vector<uint8_t> data(bytes, fill);
    return EventQueuePost(queue, QUEUE_TEST_ID, bytes, data.data(), 0, nullptr, false);
}

}  // namespace

TEST(EventQueue, BlocksFillToTheBoundaryAndAreReused) {
    EventQueue queue;
    // 4 + 8188 bytes fill a standard block exactly; the next record needs a
    // second block.
    ASSERT_EQ(PostBytes(&queue, 8188, 1), 1u);
    EXPECT_EQ(queue.blocks.Count(), 1u);
    EXPECT_EQ(queue.blocks.Head()->dataSize, 8192u);
    EXPECT_EQ(queue.blocks.Head()->term - queue.blocks.Head()->Data(), 8192);
    ASSERT_EQ(PostBytes(&queue, 0, 0), 1u);
    EXPECT_EQ(queue.blocks.Count(), 2u);
    // The empty record still costs its 4-byte header: 8192 + 4 = 8196.
    EXPECT_EQ(EventQueueUnreadBytes(&queue), 8196u);

    // A record larger than a standard block gets a block of its size rounded
    // up to 1 KiB.
    ASSERT_EQ(PostBytes(&queue, 9000, 2), 1u);
    // 4 + 9000 = 9004 bytes, rounded up to 9 * 1024 = 9216.
    EXPECT_EQ(queue.blocks.Tail()->dataSize, 9216u);

    std::vector<Read> reads = ReadAll(&queue);
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_EQ(reads[0].bytes, 8188u);
    EXPECT_EQ(reads[1].bytes, 0u);
    EXPECT_EQ(reads[2].bytes, 9000u);
    EXPECT_EQ(reads[2].data[8999], 2);
    EXPECT_TRUE(EventQueueIsEmpty(&queue));
    // Finish keeps the blocks it has emptied as spares, so all three are here.
    EXPECT_EQ(queue.spare.Count(), 3u);

    // A small record reuses the first spare block that fits.
    EventQueueNode* firstSpare = queue.spare.Head();
    ASSERT_EQ(PostBytes(&queue, 100, 3), 1u);
    EXPECT_EQ(queue.blocks.Head(), firstSpare);
    EXPECT_EQ(queue.spare.Count(), 2u);
    // Taking a queue that holds blocks releases the other spare blocks.
    reads = ReadAll(&queue);
    ASSERT_EQ(reads.size(), 1u);
    // The two unused spares went when the queue was taken; the one left is the block just read,
    // returned by Finish.
    EXPECT_EQ(queue.spare.Count(), 1u);
}

TEST(EventQueue, PostedRecordMovesWhenItsDataDoesNotFit) {
    EventQueue queue;
    // EventQueuePostParts takes no live argument, so its records get the flag set here on the
    // queue.
    EventQueueSetLive(&queue, true);
    // Uses 8004 of 8192 bytes. The 188 left would hold the next record's 4 + 12 header bytes but
    // not its 1000 bytes of data, so the whole record has to move to a second block.
    ASSERT_EQ(PostBytes(&queue, 8000, 1), 1u);
    std::vector<uint8_t> data(1000);
    for (unsigned i = 0; i < data.size(); ++i)
        data[i] = (uint8_t)i;
    const void* datas[1] = {data.data()};
    unsigned sizes[1] = {1000};
    ASSERT_EQ(EventQueuePostParts(&queue, 9, 77, 1, sizes, datas), 1u);
    EXPECT_EQ(queue.blocks.Count(), 2u);

    std::vector<Read> reads = ReadAll(&queue);
    ASSERT_EQ(reads.size(), 2u);
    const Read& posted = reads[1];
    EXPECT_EQ(posted.id, (unsigned)EVENT_POSTED);
    EXPECT_TRUE(posted.live);
    // The queue's size counts the 12-byte EventPostedRecord as well, while rec.bytes counts the
    // data alone.
    ASSERT_EQ(posted.bytes, 12u + 1000u);
    EventPostedRecord rec;
    memcpy(&rec, posted.data.data(), sizeof(rec));
    EXPECT_EQ(rec.code, 77u);
    EXPECT_EQ(rec.word, 9u);
    EXPECT_EQ(rec.bytes, 1000u);
    EXPECT_EQ(memcmp(posted.data.data() + 12, data.data(), 1000), 0);
}

TEST(EventQueue, UnreadRecordsGoBackToTheFront) {
    EventQueue queue;
    for (uint8_t i = 0; i < 3; ++i)
        ASSERT_EQ(PostBytes(&queue, 5, i), 1u);

    EventQueueReader reader;
    EventQueueTake(&queue, &reader);
    EXPECT_TRUE(EventQueueIsEmpty(&queue));
    unsigned id, bytes;
    bool live;
    const uint8_t* data = (const uint8_t*)EventQueueNext(&reader, &id, &bytes, &live);
    ASSERT_TRUE(data);
    EXPECT_EQ(data[0], 0);
    data = (const uint8_t*)EventQueueNext(&reader, &id, &bytes, &live);
    ASSERT_TRUE(data);
    EXPECT_EQ(data[0], 1);
    // Steps back over the record just read, which needs the same id, size and live flag that Next
    // returned for it.
    EventQueueUnread(&reader, id, bytes, live);
    data = (const uint8_t*)EventQueueNext(&reader, &id, &bytes, &live);
    ASSERT_TRUE(data);
    EXPECT_EQ(data[0], 1);
    // Record 1 is given back a second time, so records 1 and 2 are both unread when the reader
    // finishes.
    EventQueueUnread(&reader, id, bytes, live);

    // Appended while the reader holds the blocks: comes after the unread ones.
    ASSERT_EQ(PostBytes(&queue, 5, 9), 1u);
    EventQueueFinish(&reader);

    std::vector<Read> reads = ReadAll(&queue);
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_EQ(reads[0].data[0], 1);
    EXPECT_EQ(reads[1].data[0], 2);
    EXPECT_EQ(reads[2].data[0], 9);
}

// The quit record itself is still delivered, but from then on both ways of posting return 0.
TEST(EventQueue, QuitClosesTheQueue) {
    EventQueue queue;
    ASSERT_EQ(EventQueuePost(&queue, EVENT_QUIT, 0, nullptr, 0, nullptr, true), 1u);
    EXPECT_EQ(PostBytes(&queue, 4, 0), 0u);
    EXPECT_EQ(EventQueuePostParts(&queue, 0, 1, 0, nullptr, nullptr), 0u);
    std::vector<Read> reads = ReadAll(&queue);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].id, (unsigned)EVENT_QUIT);
    EXPECT_TRUE(reads[0].live);
}

TEST(EventQueue, RecordTooLargeForItsSizeFieldIsRefused) {
    // Opened before the posts so that it collects the lines they log.
    LogQueue* log = LogQueueOpen(0);
    EventTestContext context;
    std::vector<uint8_t> big(70000, 5);

    // Largest record: 12 header bytes + 65523 bytes of data.
    EXPECT_EQ(EventPost(context.Get(), 1, 2, big.data(), 65535 - 12), 1u);
    // 12 + 65524 = 65536, one more than a 16-bit size can hold.
    EXPECT_EQ(EventPost(context.Get(), 1, 2, big.data(), 65535 - 11), 0u);
    // Each part fits by itself; only the sum, 70000, is too large, so the limit has to be checked
    // on the total.
    EXPECT_EQ(EventQueuePost(&context->m_posted, QUEUE_TEST_ID, 40000, big.data(), 30000, big.data(), true), 0u);

    int refusals = 0;
    int severity;
    while (const wchar_t* line = LogQueueRead(log, &severity)) {
        if (wcsstr(line, L"too large"))
            ++refusals;
    }
    LogQueueClose(log);
    EXPECT_EQ(refusals, 2);

    std::vector<Read> reads = ReadAll(&context->m_posted);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].bytes, 65535u);
}

namespace {

const unsigned POSTER_EVENTS = 2000;

struct Poster {
    EventContext* context;
    unsigned word;
};

// Numbers its events 0 to 1999 in the code and fills the data with the low byte of that number. A
// refused post ends the thread with exit code 1.
DWORD WINAPI PosterThread(void* param) {
    Poster* poster = (Poster*)param;
    for (unsigned i = 0; i < POSTER_EVENTS; ++i) {
        uint8_t data[37];
        memset(data, (uint8_t)i, sizeof(data));
        if (!EventPost(poster->context, poster->word, i, data, sizeof(data)))
            return 1;
    }
    return 0;
}

// Next code expected from each poster, indexed by its word (1 or 2).
unsigned s_next[3];
unsigned s_received;
bool s_orderBroken;

void CountPosted(const EventHdr& hdr, const void* data) {
    EventPostedRecord rec;
    memcpy(&rec, data, sizeof(rec));
    // The word is checked before it indexes s_next. A lost, repeated or swapped event leaves
    // s_next where it was, so s_orderBroken stays set for the rest of the run.
    if (hdr.bytes != sizeof(rec) + 37 || rec.word > 2 || rec.code != s_next[rec.word] ||
        ((const uint8_t*)data)[sizeof(rec) + 36] != (uint8_t)rec.code)
        s_orderBroken = true;
    else
        ++s_next[rec.word];
    ++s_received;
}

}  // namespace

// Order is promised per poster only; the two streams may interleave in any way.
TEST(EventQueue, PostsFromOtherThreadsArriveInOrder) {
    EventTestContext context;
    EventSetHandler(EVENT_POSTED, CountPosted, 0);
    s_next[1] = s_next[2] = 0;
    s_received = 0;
    s_orderBroken = false;

    Poster posters[2] = {{context.Get(), 1}, {context.Get(), 2}};
    HANDLE threads[2];
    for (int i = 0; i < 2; ++i)
        threads[i] = CreateThread(nullptr, 0, PosterThread, &posters[i], 0, nullptr);
    unsigned now = 1000;
    // The zero timeout only polls, so the context is stepped while both threads are still posting.
    while (WaitForMultipleObjects(2, threads, TRUE, 0) == WAIT_TIMEOUT)
        ASSERT_TRUE(context.Step(now += 5));
    // Picks up events posted after the last step in the loop took the queue.
    ASSERT_TRUE(context.Step(now += 5));
    for (HANDLE thread : threads) {
        // Starts as a failure, so a failed GetExitCodeThread does not pass as success.
        DWORD code = 1;
        GetExitCodeThread(thread, &code);
        EXPECT_EQ(code, 0u);
        CloseHandle(thread);
    }
    EXPECT_FALSE(s_orderBroken);
    EXPECT_EQ(s_received, 2 * POSTER_EVENTS);
    EXPECT_EQ(s_next[1], POSTER_EVENTS);
    EXPECT_EQ(s_next[2], POSTER_EVENTS);
}
