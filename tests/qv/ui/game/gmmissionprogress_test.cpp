// Mission progress bars: the meter position of a value (clamped, rounded),
// mission 467's spring, the items that the mission client's progress
// entries (fed its own server records) make, update and fade away, their
// stacking from the screen edge the element is nearest to, and an entry
// gone before it is read taking its item away instead of asserting.  The
// picture "hud_mission.bmp" shows the clock panel, score boxes and bars.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "engine/controls/ctlprogress.h"
#include "engine/controls/ctlsend.h"
#include "engine/frame/framecontent.h"
#include "engine/text/text.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/mission/cli/missionclimsg.h"
#include "qv/mission/cli/missionclock.h"
#include "qv/mission/cli/missionteam.h"
#include "qv/ui/game/gmmissionprogress.h"
#include "qv/ui/game/gmmissionstatus.h"
#include "support/screentest.h"
#include "support/testloginsrv.h"
#include "support/testsupport.h"
#include "support/testuidata.h"

namespace {

uint32_t ProgressTestFloat(float f) {
    uint32_t u;
    memcpy(&u, &f, 4);
    return u;
}

// Fixture that feeds the mission client through its own record handlers and then looks at the
// frames the progress element built. Entries live in the client's context and items live under
// m_element, so each test creates the element first and then sends records.
class QvUiMissionProgress : public ScreenTest {
protected:
    // Set in the constructor because SetUp sizes the string table from it. It has to exceed the
    // highest index written there, 31896.
    QvUiMissionProgress() { m_stringsPerFile = 32000; }
    void SetUp() override {
        ScreenTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so this one has to
        // stop by itself.
        if (HasFatalFailure())
            return;
        std::vector<std::wstring> strings(m_stringsPerFile);
        strings[700] = L"Shrines held";
        strings[701] = L"Gate strength";
        strings[702] = L"Mission time";
        strings[703] = L"Red";
        strings[704] = L"Flags";
        strings[705] = L"Blue";
        strings[31895] = L"%str1%:%str2%:%str3%";
        strings[31896] = L"%str2%:%str3%";
        SetStrings(0, strings);
        ASSERT_TRUE(TestUiWriteMissionHudArt(TestWriteCellArt));
        ASSERT_TRUE(TestUiWriteDialogArt());
        MissionCliGetContext()->mapKind = MISSION_MAP_GAME;
        // Any mission but 467 makes bars jump straight to their value. Clearing the entries as
        // well gives each test an empty list to start from.
        MissionCliGetContext()->missionId = 0;
        MsnBarClear(MissionCliGetContext());
    }
    void TearDown() override {
        // The element may never have been created, or may already be gone, so both are checked
        // before it is destroyed. It goes before the entries it shows are cleared.
        if (m_element && FrameIsValid(m_element))
            FrameDestroy(m_element);
        MsnBarClear(MissionCliGetContext());
        MsnScoreClear(MissionCliGetContext());
        MissionCliGetContext()->missionId = 0;
        ScreenTest::TearDown();
    }
    // Adds an entry with record 422. The text is coded text from TextEncodeId, not plain
    // characters, and the second text stays empty. The field order must match the handler's
    // layout, with fill as the second of the two floats.
    static void Bar(uint32_t id, const std::wstring& text, float fill, uint32_t fillColour = 0xFF30A040u) {
        TestRecord r(422);
        r.U32(id).Text(122, text.c_str()).Text(122, L"").U32(0).U32(ProgressTestFloat(0));
        r.U32(ProgressTestFloat(fill)).U32(fillColour).U32(0xFFE0E0E0u);
        EXPECT_EQ(1, MissionCliRecv422(r.bytes.data(), nullptr));
    }
    // Updates an existing entry with record 424, which has no texts. Both colours are sent again
    // with Bar's defaults, so an entry made with another fill colour would be sent the default one
    // here.
    static void Values(uint32_t id, float fill) {
        TestRecord r(424);
        r.U32(id).U32(0).U32(ProgressTestFloat(0)).U32(ProgressTestFloat(fill)).U32(0xFF30A040u).U32(0xFFE0E0E0u);
        EXPECT_EQ(1, MissionCliRecv424(r.bytes.data(), nullptr));
    }
    // Walks from element to item to bar to meter. An item's child id is its entry id. A missing
    // item or bar gives 0 instead of a lookup under frame 0.
    unsigned Meter(unsigned entry) const {
        const unsigned item = FrameGetChild(m_element, entry);
        const unsigned bar = item ? FrameGetChild(item, MISSION_PROGRESS_ITEM_CHILD_BAR) : 0;
        return bar ? FrameGetChild(bar, MISSION_PROGRESS_BAR_CHILD_METER) : 0;
    }
    unsigned m_element = 0;
};

}  // namespace

TEST(QvUiMissionProgressMath, PositionAndSpring) {
    const struct {
        // The scale is 2048 steps. 0.0608 x 2048 = 124.5, which must round to 125 where truncation
        // would give 124. 1e30 shows that the clamp has to come before the conversion to an
        // integer, which could not hold it.
        float value;
        unsigned position;
    } cases[] = {{-0.5f, 0}, {0, 0}, {0.5f, 1024}, {0.0608f, 125}, {1, 2048}, {1.7f, 2048}, {1e30f, 2048}};
    for (const auto& k : cases)
        EXPECT_EQ(k.position, GmMissionProgressPosition(k.value)) << k.value;
    double shown = 0, velocity = 0;
    // One 0.1 s step from rest. The expected value is that of a critically damped 0.5 s spring,
    // rate 2 / 0.5 = 4 and x = 0.4, with the exponential as a cubic series: 1 - 1.4 / (1 + 0.4 +
    // 0.08 + 0.010667) = 0.060823. The exact exponential would give 0.061552, outside the
    // tolerance.
    GmMissionProgressSmooth(&shown, &velocity, 1.0, 0.1);
    EXPECT_NEAR(0.060823, shown, 1e-6);
    EXPECT_EQ(125u, GmMissionProgressPosition((float)shown));
    // On to the target without overshoot.
    double last = shown;
    // The velocity carries over between calls. 100 steps of 0.05 s are 5 s, ten times the spring
    // time.
    for (unsigned i = 0; i < 100; ++i) {
        GmMissionProgressSmooth(&shown, &velocity, 1.0, 0.05);
        EXPECT_GE(shown, last);
        EXPECT_LE(shown, 1.0);
        last = shown;
    }
    EXPECT_NEAR(1.0, shown, 1e-3);
}

// Upper-right quarter of the screen, wider than tall: horizontal bars
// stacked downward from the top, right-aligned.
TEST_F(QvUiMissionProgress, EntriesMakeItemsStackedFromTheNearestEdge) {
    m_element = Create("Progress", GmMissionProgressProc, {600, 560, 1000, 720});
    Step();
    // Ids 3 and 5 leave gaps on purpose of the check: items are found by entry id, not by
    // position.
    Bar(3, TextEncodeId(700), 0.25f);
    Bar(5, TextEncodeId(701), 0.75f);
    Step();
    const unsigned first = FrameGetChild(m_element, 3), second = FrameGetChild(m_element, 5);
    ASSERT_NE(0u, first);
    ASSERT_NE(0u, second);
    EXPECT_LT(FrameGetOpacity(first), 0.5f) << "fading in";
    // 400 ms, enough for the fade in to finish.
    for (unsigned i = 0; i < 20; ++i)
        Step(20);
    EXPECT_FLOAT_EQ(1.0f, FrameGetOpacity(first));
    const FrameRectF a = RectOf(first), b = RectOf(second);
    // Frame y grows upward, so y1 is the top edge. The first item touches the element's top at 720
    // and the second starts 3 below the first one's bottom.
    EXPECT_NEAR(720.0f, a.y1, 0.5f);
    EXPECT_NEAR(a.y0 - 3.0f, b.y1, 0.5f);
    EXPECT_NEAR(1000.0f, a.x1, 0.5f);
    EXPECT_NEAR(1000.0f, b.x1, 0.5f);
    EXPECT_NE(0u, FrameGetChild(first, MISSION_PROGRESS_ITEM_CHILD_TEXT));
    // 0.25 x 2048 = 512 and 0.75 x 2048 = 1536.
    EXPECT_EQ(512u, CtlGetValueOrZero70(Meter(3)));
    EXPECT_EQ(1536u, CtlGetValueOrZero70(Meter(5)));
    EXPECT_EQ(2048u, CtlGetValue71(Meter(3)));
    // A change moves the bar at once outside mission 467.
    Values(3, 1.0f);
    Step();
    EXPECT_EQ(2048u, CtlGetValueOrZero70(Meter(3)));
    // A removal fades the item out and lets it go.
    TestRecord remove(423);
    remove.U32(5);
    EXPECT_EQ(1, MissionCliRecv423(remove.bytes.data(), nullptr));
    // The item outlives its entry while it fades, so the frame is looked for only after 600 ms.
    // Item 3 must stay.
    for (unsigned i = 0; i < 30; ++i)
        Step(20);
    EXPECT_EQ(0u, FrameGetChild(m_element, 5));
    EXPECT_NE(0u, FrameGetChild(m_element, 3));
}

// Taller than wide in the lower-left quarter: vertical bars side by side
// from the left, no texts.
TEST_F(QvUiMissionProgress, TallElementLaysVerticalBarsSideBySide) {
    m_element = Create("Progress", GmMissionProgressProc, {20, 40, 120, 360});
    Step();
    Bar(1, TextEncodeId(700), 0.5f);
    Bar(2, TextEncodeId(701), 0.5f);
    Step();
    Step();
    const FrameRectF a = RectOf(FrameGetChild(m_element, 1)), b = RectOf(FrameGetChild(m_element, 2));
    // Bars are 16 wide with a gap of 2, so the first covers x 20 to 36 and the second starts at
    // 38. Both stand on the element's bottom edge, y 40.
    EXPECT_NEAR(20.0f, a.x0, 0.5f);
    EXPECT_NEAR(16.0f, a.x1 - a.x0, 0.5f);
    EXPECT_NEAR(a.x1 + 2.0f, b.x0, 0.5f);
    EXPECT_NEAR(40.0f, a.y0, 0.5f);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(FrameGetChild(m_element, 1), MISSION_PROGRESS_ITEM_CHILD_TEXT)));
}

// An entry gone before the item reads it removes the item (logged).
TEST_F(QvUiMissionProgress, EntryGoneBeforeItIsReadRemovesItsItem) {
    m_element = Create("Progress", GmMissionProgressProc, {600, 560, 1000, 720});
    Step();
    Bar(4, TextEncodeId(700), 0.5f);
    Step();
    ASSERT_NE(0u, FrameGetChild(m_element, 4));
    TestLogLines log;
    MsnBarClear(MissionCliGetContext());
    const uint32_t changed[1] = {4};
    // The message names entry 4, which the client no longer holds. The item's lookup finds
    // nothing, and the item has to go instead of showing old values.
    FrameBroadcastMessage(MISSION_PROGRESS_UI_CHANGED, 0, (uintptr_t)changed);
    Step();
    EXPECT_EQ(0u, FrameGetChild(m_element, 4));
    EXPECT_TRUE(log.Saw(L"is gone"));
    // Added and gone at once: no item survives either.
    const uint32_t added[1] = {6};
    // Entry 6 was never sent, which looks to the element just like one added and removed before it
    // could be read.
    FrameBroadcastMessage(MISSION_PROGRESS_UI_ADDED, 0, (uintptr_t)added);
    Step();
    EXPECT_EQ(0u, FrameGetChild(m_element, 6));
}

// Mission 467: the bar follows its value on the 0.5 s spring.
TEST_F(QvUiMissionProgress, MissionFourSixtySevenMovesSmoothly) {
    // Set before the entry arrives, so that its bar is on the spring from the start.
    MissionCliGetContext()->missionId = MISSION_PROGRESS_SMOOTH_MISSION;
    m_element = Create("Progress", GmMissionProgressProc, {600, 560, 1000, 720});
    Step();
    Bar(2, TextEncodeId(700), 1.0f);
    // Read without a Step in between: the item and its meter are built while the record is being
    // handled, and no time has moved the spring yet.
    const unsigned meter = Meter(2);
    ASSERT_NE(0u, meter);
    EXPECT_EQ(0u, CtlGetValueOrZero70(meter)) << "starts from 0";
    Step(100);
    unsigned last = CtlGetValueOrZero70(meter);
    EXPECT_GT(last, 0u);
    // A single 0.1 s step would reach about 125 of 2048. The bound leaves room for other frame
    // timing but still catches a jump to the full value.
    EXPECT_LT(last, 400u) << "no jump";
    for (unsigned i = 0; i < 40; ++i) {
        Step(50);
        const unsigned now = CtlGetValueOrZero70(meter);
        EXPECT_GE(now, last);
        EXPECT_LE(now, 2048u);
        last = now;
    }
    // After 2.1 s the spring has x = 8.4 and (1 + 8.4) x e^-8.4 = 0.002 left to go, about 4 of
    // 2048 steps, so 2040 is within reach.
    EXPECT_GE(last, 2040u);
}

TEST_F(QvUiMissionProgress, Picture) {
    // The meter's and the tip look's art in plain colours.
    ASSERT_TRUE(TestWriteCellArt(198581, 16, 16, 16, 16, [](unsigned) { return 0xFF303030u; }));
    ASSERT_TRUE(TestWriteCellArt(198582, 16, 16, 16, 16, [](unsigned) { return 0xFFFFFFFFu; }));
    ASSERT_TRUE(TestWriteCellArt(198583, 16, 16, 16, 16, [](unsigned) { return 0xFFA0A0A0u; }));
    // An opaque border 2 pixels wide around a slightly transparent middle.
    ASSERT_TRUE(TestWriteArt(143005, 32, 32, [](unsigned x, unsigned y) {
        return x < 2 || y < 2 || x >= 30 || y >= 30 ? 0xFFA0A8B0u : 0xE0303840u;
    }));
    const unsigned status = Create("Status", GmMissionStatusProc, {212, 300, 812, 760});
    m_element = Create("Progress", GmMissionProgressProc, {700, 120, 1000, 260});
    Step();
    // MsnClockShown takes a bare pointer to the text, so the string is a named local that outlives
    // the broadcast.
    const std::wstring clock = TextEncodeId(702);
    const MsnClockShown shown = {1, 0, clock.c_str()};
    FrameBroadcastMessage(MISSION_STATUS_UI_CLOCK_SHOWN, 0, (uintptr_t)&shown);
    const struct {
        uint32_t id, icon, colour;
        unsigned top, label;
    } boxes[] = {{0, 3, 1, 703, 704}, {1, 5, 2, 705, 704}, {2, 7, 3, 703, 704}};
    for (const auto& k : boxes) {
        const std::wstring top = TextEncodeId(k.top), label = TextEncodeId(k.label);
        TestRecord r(428);
        r.U32(k.id).U32(0).U32(0).Text(122, top.c_str()).U32(0xFFFFFFFFu).Text(122, label.c_str());
        r.U32(0xFFFFFFFFu).U32(k.icon).U32(k.colour);
        EXPECT_EQ(1, MissionCliRecv428(r.bytes.data(), nullptr));
    }
    Bar(1, TextEncodeId(700), 0.3f);
    Bar(2, TextEncodeId(701), 0.8f, 0xFFC04030u);
    // The same 400 ms as in the stacking test, so that the bars are fully faded in when the screen
    // is captured.
    for (unsigned i = 0; i < 20; ++i)
        Step(20);
    const std::vector<uint32_t> screen = Screen();
    EXPECT_TRUE(SaveScreen(screen, "hud_mission.bmp"));
    // Box cells: each box 150 wide in its cell below the clock panel.
    const unsigned boxesFrame = FrameGetChild(status, MISSION_STATUS_CHILD_BOXES);
    ASSERT_NE(0u, boxesFrame);
    for (unsigned id : {0u, 1u, 2u}) {
        const unsigned box = FrameGetChild(boxesFrame, id);
        ASSERT_NE(0u, box);
        EXPECT_NEAR(150.0f, RectOf(box).x1 - RectOf(box).x0, 0.5f);
        // With y growing upward, a box below the clock has its top edge, y1, under the clock's
        // bottom edge, y0.
        EXPECT_LT(RectOf(box).y1, RectOf(FrameGetChild(status, MISSION_STATUS_CHILD_CLOCK)).y0);
    }
    // TearDown destroys only m_element, so the status frame is destroyed here.
    FrameDestroy(status);
}
