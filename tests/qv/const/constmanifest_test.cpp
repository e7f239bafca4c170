// The download manifests: their sizes, order and separation, and the id of
// the program file.
#include <gtest/gtest.h>

#include <set>

#include "qv/const/constmanifest.h"
#include "support/testsupport.h"

TEST(QvConstManifest, ListsAreAscendingDisjointAndOutsideTheReservedIds) {
    const unsigned sizes[CONST_MANIFESTS] = {4711, 3659, 109};
    std::set<uint32_t> seen;
    for (unsigned m = 0; m < CONST_MANIFESTS; ++m) {
        SCOPED_TRACE(m);
        unsigned count = 0;
        const uint32_t* ids = ConstManifestGet(m, &count);
        ASSERT_EQ(count, sizes[m]);
        for (unsigned i = 0; i < count; ++i) {
            // The client's own files and the file client's tables lie below
            // 0x2000; bit 31 names saved and temporary files.
            EXPECT_GE(ids[i], 0x2000u);
            EXPECT_EQ(ids[i] & 0x80000000u, 0u);
            if (i) {
                EXPECT_LT(ids[i - 1], ids[i]);
            }
            EXPECT_TRUE(seen.insert(ids[i]).second) << ids[i];
        }
    }
    EXPECT_EQ(ConstManifestGetDefault(), 381229u);
}

TEST(QvConstManifest, UnknownManifestIsEmpty) {
    AssertCapture capture;
    unsigned count = 7;
    EXPECT_EQ(ConstManifestGet(3, &count), nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(capture.saw("No valid case for switch variable 'manifest'"));
}
