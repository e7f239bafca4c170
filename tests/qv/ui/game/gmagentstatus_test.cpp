// The fill of a status bar from a stat record: the numbers, fills and
// arrows a compact bar shows, the minimum number, the hidden number, the
// scaled bar, and records that are not numbers or out of range, which are
// clamped so that the bar never fills past its end.
#include <gtest/gtest.h>

#include <math.h>

#include "qv/agentview/avchardata.h"
#include "qv/ui/game/gmagentstatus.h"

namespace {

TEST(QvUiGmAgentStatusFill, BarFills) {
    struct {
        AvStatRecord record;
        bool compact;
        float unit, minimum, scale;
        unsigned fill, reachable, number;
        int arrows;
    } cases[] = {
        // Health of 480 at 0.5, reachable 0.75, rate 4/480: 240 shown, 2 arrows.
        {{0.5f, 480, 4.0f / 480, 0.75f, 0}, true, 2, 1, 0, 1024, 1536, 240, 2},
        // Energy 0.004 of 25 shows 0 (minimum 0); health 0.001 of 480 shows 1.
        {{0.004f, 25, 0, 1, 0}, true, 0.33f, 0, 0, 8, 2048, 0, 0},
        {{0.001f, 480, 0, 1, 0}, true, 2, 1, 0, 2, 2048, 1, 0},
        // A hidden number shows 0; degeneration gives negative arrows.
        {{0.5f, 480, -6.0f / 480, 1, 0x10}, true, 2, 1, 0, 1024, 2048, 0, -3},
        // The current fraction never passes the reachable one.
        {{0.9f, 100, 0, 0.5f, 0}, true, 2, 1, 0, 1024, 1024, 50, 0},
        // Scaled to 0.8: the whole scaled bar is reachable.
        {{0.5f, 480, 0, 1, 0}, false, 2, 1, 0.8f, 819, 1638, 0, 0},
        // Other styles: no number, no arrows.
        {{0.5f, 480, 4.0f / 480, 0.75f, 0}, false, 2, 1, 0, 1024, 1536, 0, 0},
        // Out of range and not-a-number fractions are clamped.
        {{1.5f, 100, 0, 2.0f, 0}, true, 2, 1, 0, 2048, 2048, 100, 0},
        {{-0.5f, 100, 0, 1, 0}, true, 2, 1, 0, 0, 2048, 1, 0},
        {{NAN, 100, NAN, NAN, 0}, true, 2, 1, 0, 0, 0, 1, 0},
    };
    for (auto& k : cases) {
        const GmAgentStatusFill f = GmAgentStatusFillBar(k.record, k.compact, k.unit, k.minimum, k.scale);
        SCOPED_TRACE(testing::Message() << k.record.fraction << " of " << k.record.maximum);
        EXPECT_EQ(k.fill, f.fill);
        EXPECT_EQ(k.reachable, f.reachable);
        EXPECT_EQ(k.compact, f.hasNumber);
        EXPECT_EQ(k.number, f.number);
        EXPECT_EQ(k.arrows, f.arrows);
        EXPECT_LE(f.fill, f.reachable);
    }
}

}  // namespace
