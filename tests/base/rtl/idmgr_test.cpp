// The id manager: ids from 1, the most recently released id first, and the
// assertions on releasing an id that names nothing.
#include <gtest/gtest.h>

#include "base/rtl/idmgr.h"
#include "support/testsupport.h"

TEST(RtlIdMgr, IdsReusedLastReleasedFirst) {
    CIdManager ids;
    int a, b, c, d;
    EXPECT_FALSE(ids.Validate(0));
    EXPECT_EQ(1u, ids.New(&a));
    EXPECT_EQ(2u, ids.New(&b));
    EXPECT_EQ(3u, ids.New(&c));
    ids.Release(1);
    ids.Release(3);
    EXPECT_FALSE(ids.Validate(3));
    EXPECT_TRUE(ids.Validate(2));
    EXPECT_EQ(&b, IdMgrGet(&ids, 2));
    EXPECT_EQ(3u, ids.New(&d));
    EXPECT_EQ(1u, ids.New(&a));
    EXPECT_EQ(4u, ids.New(&c));
    EXPECT_EQ(5u, ids.Count());

    AssertCapture asserts;
    ids.Release(9);
    EXPECT_TRUE(asserts.saw("index < m_refArray.Count()"));
    ids.Release(2);
    ids.Release(2);
    EXPECT_TRUE(asserts.saw("m_refArray[index]"));
    EXPECT_EQ(nullptr, IdMgrGet(&ids, 2));
    ids.Release(0);
    EXPECT_EQ(2u, ids.New(&b));     // slot 0 was never handed out
}
