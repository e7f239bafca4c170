// File client locks: taking them in rank order passes, entering the
// recursive one again passes, and any acquisition out of rank reports
// "lock order" at once, whether or not another thread would deadlock on it.
#include <gtest/gtest.h>

#include "net/filecli/fclock.h"
#include "tests/support/testsupport.h"

TEST(FcLockTest, RankOrderIsChecked) {
    CFcLock request(FCLOCK_RANK_REQUEST, true);
    CFcLock archive(FCLOCK_RANK_ARCHIVE, false);
    CFcLock server(FCLOCK_RANK_SERVER, false);
    CFcLock depend(FCLOCK_RANK_DEPEND, false);
    {
        AssertCapture asserts;
        request.Enter();
        request.Enter();            // recursive
        archive.Enter();
        server.Enter();
        depend.Enter();
        EXPECT_EQ(FcLockHeldRanks(), 0x1Eu);
        depend.Leave();
        server.Leave();
        archive.Leave();
        // Still held once: the archive lock may be taken again below it.
        archive.Enter();
        archive.Leave();
        request.Leave();
        EXPECT_TRUE(request.IsHeldByThread());
        request.Leave();
        EXPECT_FALSE(request.IsHeldByThread());
        EXPECT_EQ(FcLockHeldRanks(), 0u);
        // Skipping ranks is fine: the dependency table under the archive layer.
        archive.Enter();
        depend.Enter();
        depend.Leave();
        archive.Leave();
        EXPECT_EQ(asserts.count(), 0u);
    }
    struct Case {
        CFcLock* first;
        CFcLock* second;
    } cases[] = {
        {&server, &archive}, {&archive, &request}, {&depend, &server}, {&archive, &archive},
    };
    for (const Case& c : cases) {
        AssertCapture asserts;
        c.first->Enter();
        c.second->Enter();
        EXPECT_TRUE(asserts.saw("lock order")) << c.first->Rank() << " then " << c.second->Rank();
        c.second->Leave();
        c.first->Leave();
        EXPECT_EQ(FcLockHeldRanks(), 0u);
    }
}
