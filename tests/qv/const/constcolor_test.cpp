// Team colour records: ids above 7 read as grey, 0 is refused, and the
// info record of team 1 is the documented tint.
#include <gtest/gtest.h>

#include "qv/const/constcolor.h"
#include "support/testsupport.h"

// Walks a small table of ids through the team getters, then repeats the calls with id 0 under an
// assert capture.
TEST(QvConstColor, TeamRecords) {
    struct {
        unsigned id;
        uint32_t argb, light;
        unsigned textId;
    } cases[] = {
        {1, 0xFF0000FFu, 0xFF99CCFFu, 2174},
        {5, 0xFFFF00FFu, 0xFFFF99FFu, 2178},
        {7, 0xFF606060u, 0xFFCCCCCCu, 2180},
        {12, 0xFF606060u, 0xFFCCCCCCu, 2180},
    };
    for (auto& k : cases) {
        uint32_t out = 0;
        // The colour comes back twice, as the return value and through the pointer; the light
        // getter accepts nullptr for that pointer.
        EXPECT_EQ(k.argb, ConstColorGetTeamArgb(&out, k.id)) << k.id;
        EXPECT_EQ(k.argb, out);
        EXPECT_EQ(k.light, ConstColorGetTeamArgbLight(nullptr, k.id)) << k.id;
        EXPECT_EQ(k.textId, ConstColorGetTeamTextId(k.id)) << k.id;
        ASSERT_NE(nullptr, ConstColorGetTeamInfo(k.id));
        EXPECT_EQ(0.0f, ConstColorGetTeamInfo(k.id)->offset);
    }
    const ConstColorTransform* blue = ConstColorGetTeamInfo(1);
    EXPECT_FLOAT_EQ(1.0f, blue->contrast);
    EXPECT_FLOAT_EQ(3.89f, blue->hue);
    EXPECT_FLOAT_EQ(0.59f, blue->saturation);
    EXPECT_FLOAT_EQ(1.0f, blue->luminance);

    AssertCapture capture;
    // Starts at 1 so that the 0 read back below proves the refused call writes its output too.
    uint32_t out = 1;
    EXPECT_EQ(0u, ConstColorGetTeamArgb(&out, 0));
    EXPECT_EQ(0u, out);
    EXPECT_EQ(nullptr, ConstColorGetTeamInfo(0));
    EXPECT_TRUE(capture.saw("colorId"));
}
