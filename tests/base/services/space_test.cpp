// Scratch-space pool: reuse order, growth, the 65536-byte rule.
#include <gtest/gtest.h>

#include <string.h>
#include <thread>
#include <vector>

#include "base/services/space.h"
#include "support/testsupport.h"

// Drives a scratch-buffer pool through allocation, release and its counters, first on a private
// CSpacePool in one thread, then through SpaceAlloc and SpaceFree from four threads. The
// private-pool tests compare pointers to show which pooled buffer a request took, so the order of
// their Free and Alloc calls is part of the check. Assertions are recorded by an AssertCapture,
// and the one raised as a pool is destroyed is provoked in a child process that answers through
// its exit code.
TEST(SvcSpace, ReleasedBufferIsReused) {
    CSpacePool pool;
    void* a = pool.Alloc(100, false);
    ASSERT_NE(nullptr, a);
    pool.Free(a);
    EXPECT_EQ(a, pool.Alloc(50, false));        // the same 100-byte buffer
    EXPECT_EQ(100u, pool.BufferBytes(a));
    // Dirties the buffer so that the zeroed request below cannot pass on memory that happened to
    // be 0.
    memset(a, 0x5A, 100);
    pool.Free(a);
    unsigned char* zeroed = (unsigned char*)pool.Alloc(80, true);
    ASSERT_EQ(a, zeroed);
    for (unsigned i = 0; i < 80; ++i)
        ASSERT_EQ(0, zeroed[i]);
    pool.Free(a);
}

TEST(SvcSpace, LargestReleasedFirstAndGrownWhenTooSmall) {
    CSpacePool pool;
    void* small = pool.Alloc(200, false);
    void* large = pool.Alloc(1000, false);
    void* medium = pool.Alloc(600, false);
    pool.Free(small);
    pool.Free(large);
    pool.Free(medium);
    EXPECT_EQ(3u, pool.Released());

    // The releases went 200, 1000, 600, yet 1000 comes back first and 600 second: size decides,
    // not recency.
    EXPECT_EQ(large, pool.Alloc(300, false));   // largest on top
    EXPECT_EQ(medium, pool.Alloc(300, false));
    // Only the 200-byte buffer is left: it grows to the request.
    void* grown = pool.Alloc(5000, false);
    EXPECT_EQ(5000u, pool.BufferBytes(grown));
    EXPECT_EQ(0u, pool.Released());
    EXPECT_EQ(3u, pool.Buffers());
    // Growing may keep the address, and then small is still a live buffer of 5000 bytes.
    if (grown != small) {
        EXPECT_EQ(0u, pool.BufferBytes(small));     // moved: the old block is gone
    }
    memset(grown, 1, 5000);

    pool.Free(large);
    pool.Free(medium);
    pool.Free(grown);
    EXPECT_EQ(grown, pool.Alloc(1, false));      // 5000 is now the largest
    pool.Free(grown);
}

TEST(SvcSpace, BuffersOver65536BytesAreNotPooled) {
    CSpacePool pool;
    void* big = pool.Alloc(70000, false);
    ASSERT_NE(nullptr, big);
    pool.Free(big);
    EXPECT_EQ(0u, pool.Buffers());
    EXPECT_EQ(0u, pool.Released());

    // Exactly 65536 bytes still counts as poolable.
    void* edge = pool.Alloc(65536, false);
    pool.Free(edge);
    EXPECT_EQ(1u, pool.Released());
    // A request above the limit never takes a pooled buffer.
    void* big2 = pool.Alloc(70000, false);
    EXPECT_NE(edge, big2);
    EXPECT_EQ(1u, pool.Released());
    EXPECT_EQ(70000u, pool.BufferBytes(big2));
    pool.Free(big2);
    EXPECT_EQ(1u, pool.Buffers());
    EXPECT_EQ(edge, pool.Alloc(65536, false));
    pool.Free(edge);
}

TEST(SvcSpace, MisuseIsCaught) {
    CSpacePool pool;
    AssertCapture capture;
    int local;
    pool.Free(&local);
    EXPECT_TRUE(capture.saw("space"));
    EXPECT_EQ(nullptr, pool.Alloc(0, false));
    EXPECT_TRUE(capture.saw("bytes > 0"));
    void* a = pool.Alloc(10, false);
    pool.Free(a);
    // The repeated release must leave the count at 1, not list the buffer twice.
    pool.Free(a);                               // twice
    EXPECT_TRUE(capture.saw("!priority->IsLinked()"));
    EXPECT_EQ(1u, pool.Released());
}

CHILD_SCENARIO(SvcSpaceLeak) {
    (void)argc;
    (void)argv;
    // Outlives the inner scope, so it still records when the pool's destructor runs.
    AssertCapture capture;
    {
        CSpacePool pool;
        // Never released, unlike the next buffer; only this one may raise the single expected
        // assertion.
        pool.Alloc(10, false);
        pool.Free(pool.Alloc(20, false));
    }
    return capture.count() == 1 && capture.saw("spaceReleased") ? 0 : 1;
}

TEST(SvcSpace, UnreleasedBufferIsReportedWhenThePoolGoes) {
    ChildResult result = RunChild("SvcSpaceLeak");
    EXPECT_EQ(0u, result.exitCode) << result.output;
}

TEST(SvcSpace, SharedPoolFromSeveralThreads) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 500; ++i) {
                // Sizes stay within 1 to 3000: t = 2, i = 10 gives 572 + 1 = 573.
                size_t bytes = 1 + (size_t)((i * 37 + t * 101) % 3000);
                unsigned char* p = (unsigned char*)SpaceAlloc(bytes, true);
                ASSERT_NE(nullptr, p);
                for (size_t k = 0; k < bytes; ++k)
                    ASSERT_EQ(0, p[k]);
                // Leaves 0xFF behind, so a reused buffer that was not cleared fails the zero check
                // in whichever thread gets it.
                memset(p, 0xFF, bytes);
                SpaceFree(p);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
}
