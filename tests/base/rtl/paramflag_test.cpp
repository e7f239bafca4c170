// Command-line parameter flags: set, read back, ids out of range.
#include <gtest/gtest.h>

#include "base/rtl/param.h"
#include "support/testsupport.h"

TEST(QvParamFlag, SetAndGetWithinRange) {
    EXPECT_EQ(ParamGetFlag(PARAM_FLAG_FQDN), 0u);
    EXPECT_TRUE(ParamSetFlag(PARAM_FLAG_FQDN, 1));
    EXPECT_EQ(ParamGetFlag(PARAM_FLAG_FQDN), 1u);
    EXPECT_EQ(ParamGetFlag(PARAM_FLAG_NOFQDN), 0u);
    // 38 is the last id accepted and 39 is refused. A flag keeps the whole number, not just 0 or
    // 1.
    EXPECT_TRUE(ParamSetFlag(38, 7));
    EXPECT_EQ(ParamGetFlag(38), 7u);
    // The flags belong to the process, so they are cleared for the tests that follow.
    ParamSetFlag(PARAM_FLAG_FQDN, 0);
    ParamSetFlag(38, 0);

    AssertCapture capture;
    EXPECT_EQ(ParamGetFlag(39), 0u);
    EXPECT_FALSE(ParamSetFlag(39, 1));
    EXPECT_EQ(capture.count(), 2u);
    EXPECT_TRUE(capture.saw("flag - PARAM_FLAG_FIRST < (sizeof(s_flags) / sizeof((s_flags)[0]))"));
}
